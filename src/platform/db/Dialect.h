#pragma once

#include "DataSource.h"

#include <QString>

namespace vek {

// The few places where SQLite and PostgreSQL differ. SQL written for the system is otherwise
// the same text on both engines.
namespace dialect {

// Replaces the schema tokens of a migration:
//   {{IDENTITY}}  a database-assigned 64-bit primary key column type
//   {{CITEXT}}    text that compares without regard to letter case
//   {{BLOB}}      binary data
//   {{NOW}}       the server's current date and time
//   {{TODAY}}     the server's current date
//   {{NOCASE:x}}  caseInsensitiveOrder of column x: an index key that serves that order
QString translate(const QString& sql, Engine engine);

// An expression for the server's current date and time.
QString now(Engine engine);

// `column` equals the next bound value, Null equal to Null.
QString nullSafeEquals(Engine engine, const QString& column);

// The code points a reference loses at its ends before it is compared: those QString::trimmed takes
// (QChar::isSpace: blanks, tabs, line breaks, the no-break and the other wide spaces). The office
// server's vek_reference_trimmed takes the same.
const QList<char32_t>& referenceBlanks();

// `column` (a reference or a registration number) equals the next bound value as a clerk reads
// them: by their keys (foldedKey, KeyRule.h), both engines through vek_reference_key, the program's
// own function on SQLite (addSqliteKeyFunctions) and the office server's, which agree. On
// PostgreSQL an index of regProcessing's references and one of the register's numbers serve it;
// SQLite reads every row.
QString referenceEquals(Engine engine, const QString& column);

// An ORDER BY key that sorts a text expression without regard to letter case, in the same order on
// both engines: ASCII letters fold to lower case, every other character compares by its code point
// ("a" < "B" < "z" < "É" < "é"). SQLite compares with its NOCASE collation, so an index on a
// case-insensitive column still serves the order; PostgreSQL sorts on the folded text under the
// "C" collation, several times faster than sorting citext by its linguistic rules. Texts that
// differ only in the case of ASCII letters tie: follow the key with another one where the order
// must be total.
QString caseInsensitiveOrder(Engine engine, const QString& expression);

// A sort key on `column` that no index may serve. SQLite would otherwise walk a whole index in the
// key's order to skip the sort, filtering every row of a location to find a few; with this key it
// finds them by its best filtering index and sorts only those (the column keeps its collation).
// PostgreSQL's planner weighs the two itself.
QString sortOnlyKey(Engine engine, const QString& column);

// A SELECT of the text `columns` `from` (the FROM clause and what follows it, up to the order),
// each combination of their values once without regard to letter case, ordered by `order` (the same
// columns, in the order's turn) with caseInsensitiveOrder. An index on the same keys ({{NOCASE:x}})
// hands the rows over in order, with no sort of the whole result before the first row. Rows whose
// texts differ only in the case of ASCII letters count as one; which of them is shown is not fixed.
QString distinctCaseInsensitive(Engine engine, const QStringList& columns, const QString& from,
                                const QStringList& order);

// Begins a write transaction: SQLite takes the write lock at once, so two writers never
// deadlock half-way through a save.
QString beginTransaction(Engine engine);

} // namespace dialect

// A plain SQL name (table or column): letters, digits and underscores, not starting with a digit.
// Names that callers pass in are checked with this before they reach SQL text.
bool isPlainIdentifier(const QString& name);

} // namespace vek
