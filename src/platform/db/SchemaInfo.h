#pragma once

#include "Connection.h"

#include <QStringList>
#include <optional>

namespace vek {

// What the database says about one table: its columns in order, its primary key and the column
// that the database fills itself (identity), if any. Names as the engine reports them.
struct TableInfo
{
    QString name;
    QStringList columns;
    QStringList columnTypes;
    QStringList primaryKey;
    QString identityColumn;

    int indexOf(const QString& column) const; // case-insensitive, -1 when absent
    bool hasColumn(const QString& column) const { return indexOf(column) >= 0; }
};

// Reads the description of `table` (a plain name; temporary tables included). Nothing when the
// table does not exist.
std::optional<TableInfo> tableInfo(Connection& connection, const QString& table, DbError* error = nullptr);

// The longest text an indexed text column takes when it declares no width, the same on both
// engines. PostgreSQL keeps at most 2,704 bytes of an index row and a character takes up to four
// bytes, which leaves room for the other columns of the index.
constexpr int kIndexedTextWidth = 500;

// The longest text `column` of `table` takes: its declared width ("VARCHAR(50)"), else
// kIndexedTextWidth when an index holds it, else 0 (no limit).
int textWidth(Connection& connection, const QString& table, const QString& column, DbError* error = nullptr);

// The most a number column holds: `precision` digits in all, `scale` of them after the decimal
// point.
struct NumberLimit
{
    int precision = 0;
    int scale = 0;
    int wholeDigits() const { return precision - scale; }
};

// The limit of a number column of the declared type `type` ("NUMERIC(18,2)", "BIGINT"), as
// numberLimit reads it; nothing for another type.
std::optional<NumberLimit> numberLimitOfType(const QString& type);

// The limit of number column `column` of `table`: NUMERIC(p,s) or DECIMAL(p,s) as declared;
// SMALLINT 4 digits, INTEGER 9 and BIGINT 18, the widths that every number of the type takes on
// both engines. Nothing for a column of another type, or none.
std::optional<NumberLimit> numberLimit(Connection& connection, const QString& table, const QString& column,
                                       DbError* error = nullptr);

// Every table and view of the database, names in lower case.
QStringList tableNames(Connection& connection, DbError* error = nullptr);

// Brings the planner's statistics of a connection's work table (a plain name) up to date once it
// is filled. PostgreSQL never analyses temporary tables by itself and plans for a thousand rows:
// a report joining its one row to a large table then reads the whole large table. The work
// tables are the owner's (vek_session_work_tables), so the owner's vek_work_table_analyse does it.
// SQLite needs nothing.
bool analyseWorkTable(Connection& connection, const QString& table, DbError* error = nullptr);

} // namespace vek
