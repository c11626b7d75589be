#pragma once

#include "platform/db/DbError.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class QWidget;

namespace vek {

// The shared procedures every window uses to talk to the database and to report errors. None
// lets an error escape: each reports it with ShowDbError and returns its neutral value (false,
// 0, an empty text), so callers test results, not errors. Every value reaches SQL as a bound
// parameter; table and column names that a caller passes must be plain names.

// The one error report of the system: the error in plain words (DbError::userText; a text the
// database cannot take names its box), critical icon, the application title (showDbErrorBox).
void ShowDbError(const DbError& error);

// True when at least one row of `table` has `value` in `column` (the value as given, untrimmed).
bool ExistsInTable(const QString& table, const QString& column, const QString& value);

// The id in `column` of the first row whose `keyColumn` equals `keyText` (trimmed); 0 when there
// is none or the value is not a number. The caller's text is left as it was: the value is bound,
// so an escaped copy written back would only be stored later with its quotes doubled.
qint64 LookupIdByText(const QString& table, const QString& column, const QString& keyColumn,
                      const QString& keyText);

// The text in `column` of the row whose `keyColumn` equals `key`; empty when there is none.
QString LookupTextById(const QString& table, const QString& column, const QString& keyColumn, qint64 key);

// A date as eight digits, year, month, day ("20040305"); the time of day is ignored.
QString FormatSqlDate(const QDate& date);
inline QString FormatSqlDate(const QDateTime& date)
{
    return FormatSqlDate(date.date());
}

// A text trimmed and with every single quote doubled.
QString EscapeSqlText(const QString& text);

// The largest value of a column over the whole table; 0 when the table has none.
qint64 GetMaxValue(const QString& table, const QString& column);

// The database server's current date and time; an invalid value when it cannot be read.
QDateTime GetServerDate();

// Empties every text box, combo box, check box and flex grid of a window (headers of grids
// included; their rows and columns stay).
void ClearForm(QWidget* window);

} // namespace vek
