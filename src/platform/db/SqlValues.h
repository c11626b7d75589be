#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace vek {

// Dates travel to the database as ISO text ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss"): SQLite keeps
// that text, so it sorts and compares correctly, and PostgreSQL reads it into its DATE and
// TIMESTAMP columns. An invalid date becomes Null.
QVariant sqlDate(const QDate& date);
QVariant sqlDateTime(const QDateTime& dateTime);

// Turns what the database returned (a date, a timestamp, or ISO text) back into a date.
QDate toDate(const QVariant& value);
QDateTime toDateTime(const QVariant& value);

// Prepares a value for binding: dates and times as ISO text, booleans as 0/1.
QVariant bindable(const QVariant& value);

// A number typed as text: blanks, tabs and line feeds are dropped wherever they stand, thousands
// separators between digits belong to the number, and the number at the start of what remains is
// taken ("7 yrs" is 7, "7 5" is 75, "1,500,000" is 1500000, "abc" is 0).
double leadingNumber(const QString& text, bool* found = nullptr);

// A number as the text boxes show it: in full, with thousands separators and the decimals it has
// (1234567 is "1,234,567", 2.5 is "2.5", 0 is "0"). leadingNumber reads it back unchanged.
QString fullNumberText(double value);

} // namespace vek
