#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "shell/RegionList.h"
#include "shell/ReportControl.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QComboBox;
class QDate;
class QDateEdit;
class QPushButton;
class QWidget;

namespace vek {

// The window that report dialogs are shown over: the main window when it is loaded, else the
// active window.
QWidget* reportOwner();

// Appends to `box` one item per row of `sql` (a statement of two columns, id then text), each
// keeping its id as the item's data. One statement; false with `error` set when it fails.
bool appendListItems(Connection& connection, QComboBox* box, const QString& sql, DbError* error);

// One statement of a refill, its values bound in order.
struct Statement
{
    QString sql;
    QVariantList values;
};

// Runs `statements` in order in one transaction: all of them land, or none (the error says why).
bool runInOneTransaction(Connection& connection, const QList<Statement>& statements, DbError* error);

// A date picker that shows the year alone, named `name`, at `stored` (the date kept with the
// window's layout).
QDateEdit* yearPicker(const char* name, const QDate& stored, QWidget* parent);

// The "&Print Report" button of the query windows, named `name`.
QPushButton* printButton(const char* name, QWidget* parent);

// What matchListText answers for a typed text that no item holds.
inline constexpr int kNoListMatch = -2;

// The item of a list that a typed text names: the text trimmed and compared without regard to
// case with each item's trimmed text. An empty text names `emptyIndex` (the "All" item, or -1 for
// a list where empty means no choice); a text no item holds gives kNoListMatch.
int matchListText(const QStringList& items, const QString& typed, int emptyIndex);

// The same on an editable combo box: chooses the matched item, so that the box shows the list's
// own spelling, and returns its index (an empty box chooses `emptyIndex`). The item picked from
// the list keeps its place while the box shows its text, even where an earlier item bears the
// same text. Returns kNoListMatch and leaves the box as it was when no item matches.
int matchComboText(QComboBox* box, int emptyIndex);

// "<caption> holds no item of its list." with the focus put on the box: the refusal of a typed
// text that no item matches.
void refuseComboText(QComboBox* box, const QString& caption);

} // namespace vek
