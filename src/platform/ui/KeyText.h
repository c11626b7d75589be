#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class QAbstractItemView;
class QHeaderView;
class QLineEdit;
class QWidget;

namespace vek {

// Keys are the values a clerk reads off a grid or a box to find a record again: reference and
// registration numbers and dates. A key is never shown cut, whatever width a window gives its
// column or box: the column or box is at least as wide as the longest value the key's format
// allows, in the font it is shown in.

// The longest values of each key format: a temporary registration's number with the widest letter
// and digits, a two-digit day of September in a four-digit year, the last second of a day.
namespace keytext {
inline const QString kLongestReference = QStringLiteral("WHQ/REG/2028/888888/12/28");
inline const QDate kLongestDate = QDate(2028, 9, 28);
inline const QDateTime kLongestDateTime = QDateTime(QDate(2028, 9, 28), QTime(23, 58, 58));
} // namespace keytext

enum class KeyKind
{
    None,
    Date,      // dd/MM/yyyy
    DateTime,  // dd/MM/yyyy hh:mm:ss
    Reference, // reference or registration number: parts joined by "/", with digits
};

// The kind of key a shown text is, read from the text itself; None for any other text.
KeyKind keyKindOfText(const QString& text);
// The longest text of a kind, as grids show it (dates as dd/MM/yyyy).
QString longestKeyText(KeyKind kind);
// The width in whole pixels that `text` takes in the widget's font, its fraction of a pixel
// rounded up: a cell or box that holds it whole never elides or scrolls it.
int keyTextAdvance(const QWidget* widget, const QString& text);
// The width in pixels a column of `view` needs to show the longest value of `kind` whole in the
// view's font: the text, the cell's margins on both sides and the grid line. 0 for None.
int keyColumnWidth(const QAbstractItemView* view, KeyKind kind);
// The width in pixels a column of `view` needs to show `text` whole in the view's font, as a cell
// lays it out (keyColumnWidth's margins and grid line).
int cellTextWidth(const QAbstractItemView* view, const QString& text);
// The width in pixels a column needs to show `text` whole in its heading `header`: the text in
// the heading's font and the section's margins.
int headingTextWidth(const QHeaderView* header, const QString& text);
// How many letters of a name, an address or an amount a column that widens to its values shows at
// most: a typical value reads whole, a long one is cut there.
inline constexpr int kTypicalValueLetters = 40;
// The width in pixels kTypicalValueLetters letters take in a cell of `view`.
int typicalValueWidth(const QAbstractItemView* view);
// A column set narrower than this (in pixels) carries a value unseen on purpose and is left so.
inline constexpr int kUnseenColumnWidth = 8;

// Makes a text box that holds a reference or registration number at least as wide as the longest
// one needs in the box's font, so that no part of a reference scrolls out of view.
void fitReferenceBox(QLineEdit* box);

} // namespace vek
