#pragma once

#include "platform/db/SchemaInfo.h"

#include <QString>
#include <QValidator>
#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QWidget;

namespace vek {

// What a number box says when it refuses a text: %1 names the box, %2 the digits it takes before
// the decimal point, %3 those after it.
namespace numberboxtext {
inline const QString kWhole = QStringLiteral("%1 takes a whole number of at most %2 digits.");
inline const QString kDecimal =
    QStringLiteral("%1 takes a number of at most %2 digits before the decimal point and %3 after it.");
inline const QString kNotNegative = QStringLiteral("%1 takes no number below zero.");
inline const QString kAllDigits = QStringLiteral("%1 takes a number of at most %2 digits in all.");
} // namespace numberboxtext

// How far `text` is a number of `limit` by the number rule of every box and cell (readTypedNumber):
// Invalid for a character other than digits, "," and one decimal point (none where the limit has
// no scale), or for more digits before or after the point than the limit holds; Intermediate for
// a comma that separates no thousands (the typing may be on its way to "12,500"); Acceptable for
// an empty text and a number.
QValidator::State numberTextState(const QString& text, const NumberLimit& limit);
// The words of a box or a cell named `caption` that takes numbers of `limit` (numberboxtext).
QString numberRuleText(const QString& caption, const NumberLimit& limit);
// Why the box or cell named `caption`, of `limit` where it has one, refuses the typed text `typed`:
// no number by the rule (a comma that separates no thousands, an exponent, letters: notANumberText),
// a negative number, or more digits before or after the point than the limit holds (the rule's
// words). Empty when the text is taken: an empty text or a number within the limit.
QString typedNumberRefusal(const QString& caption, const QString& typed,
                           const std::optional<NumberLimit>& limit);
// Why a number cell named `caption` of the column of `column` (its declared limit, where it has
// one) would store another number than the typed text `typed` reads on one engine or the other:
// an exponent after the number ("1e3"), a negative number, more digits before the point than the
// column holds (at most kExactDigits, which a figure keeps exactly), more decimals than it holds,
// or more than kExactDigits digits in all; in the words of the number boxes, naming the column.
// Empty for every other text: no number, a number the column holds, a number followed by words
// ("7 yrs"), which the window reads by its own rule.
QString numberStoredOtherwise(const QString& caption, const QString& typed,
                              const std::optional<NumberLimit>& limit);

// A one-line text box named `name` with the tool tip `tip`.
QLineEdit* textBox(const QString& name, const QString& tip, QWidget* parent);

// Gives `box` the background of a disabled box while it is read-only, now and after each change
// of its read-only state, so that a locked box reads as locked beside disabled ones; an editable
// box is white again. While read-only the box is passed by Tab (a click still gives it the focus)
// and a text longer than the box shows its start.
void greyWhenReadOnly(QLineEdit* box);
// greyWhenReadOnly for every text box of `window` whose name begins with "txt" (the grids'
// in-cell editors left out).
void greyReadOnlyBoxes(QWidget* window);

// Makes `box` a box for a number of `limit` (a column's, numberLimit), by the number rule of every
// box and cell (readTypedNumber): it takes digits, "," only as a thousands separator between groups
// of three and, where the limit has a scale, one decimal point, with at most the limit's digits
// before and after it. A key or a paste that would make another text is refused with a message that
// names the box and what it takes (numberRule), a drop without one; the text stays as it was. A
// comma that separates no thousands ("12,5", "5000,5": the typing may be on its way to "12,500")
// is settled when the typing ends: leaving the box for another control, Enter, a shortcut, and Save
// (takeTypedNumbers) refuse it in words (notANumberText) and show again the text the box had
// before the typing.
void numberBox(QLineEdit* box, const NumberLimit& limit);
// Makes `box` take a number of at most `length` characters, its thousands separators not counted
// (its digits, and a decimal point or a sign where it takes one): a box's own maximum length counts
// the separators too, and would cut a number typed with its grouping ("1,234,567,890" in a box of
// ten digits) short. A key or a paste that would make the text longer is not taken.
void setNumberLength(QLineEdit* box, int length);
// The most characters of a number `box` takes, its thousands separators not counted: the length
// setNumberLength gave it, else its maximum length.
int numberLength(const QLineEdit* box);
// Whether a key pressed in a box is a shortcut that acts on the window (Save, an access key), not
// one that edits the box (select all, copy, paste, cut, undo, redo): a box settles its typing first.
bool isWindowShortcut(const QKeyEvent* key);
// Settles the typed text of the number box `box` as leaving it does: false after the refusal.
bool takeTypedNumber(QLineEdit* box);
// Settles the typed text of every number box of `window`: false, with the focus in the first box
// that refused, when one did.
bool takeTypedNumbers(QWidget* window);
// The most digits a figure keeps exactly on its way from a box to the database (a double).
constexpr int kExactDigits = 15;
// The limit of number column `column` of `table` as the boxes and cells take it: at most
// kExactDigits digits in all. Nothing for a column without a limit.
std::optional<NumberLimit> typedNumberLimit(Connection& connection, const QString& table,
                                            const QString& column);
// numberBox with the limit of `column` of `table` (typedNumberLimit); a column without a limit
// leaves the box as it is.
void numberBox(QLineEdit* box, Connection& connection, const QString& table, const QString& column);
// The message that names a number box and what it takes; empty for another box.
QString numberRule(const QLineEdit* box);

// Makes `box` a box for a key a clerk reads to tell records apart (a reference or a registration
// number, by the rule of KeyRule.h), which its messages name `what` (keytext::kReference …): what
// is typed, pasted or dropped into it shows its compatibility forms and dashes folded (a fullwidth
// "Ｖ" is "V"), and a key or a paste that would bring in an invisible or control character, or a
// letter of another alphabet beside Latin ones, is refused with a message that says what it is and
// where it stands, a drop without one; the text stays as it was. The blanks at its ends are the
// search's and the save's to drop.
void keyBox(QLineEdit* box, const QString& what);

// The label the user sees for `box`: the one whose buddy it is, else the one its layout places
// beside it (the label of its form row; in a grid the nearest label to its left in its row, else
// the one above it; in a row of controls the nearest label before it; in a column the one just
// above it), looked for from the layout that holds the box out through the layouts holding that,
// and on from a plain widget that only lays the box out to the layouts holding that widget.
// Nothing when there is none.
const QLabel* labelOf(const QWidget* box);
// The name a message gives `box`: the text of labelOf() (its '&' marks and a trailing colon
// dropped), else its accessible name (a cell editor's: its column's heading), else its tool tip,
// else its object name.
QString captionOf(const QWidget* box);

} // namespace vek
