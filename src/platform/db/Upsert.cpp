/*
 * Turns a set of rows into INSERT statements that update on a key conflict. upsertRows() checks
 * the names and asks rowsThatChange() which rows differ from what is stored, one SELECT for each
 * complete key. It sends only those rows, in chunks, with the text of upsertClause() at the end of
 * each statement. Names go into the SQL as text and so must be plain; values are bound.
 */
#include "Upsert.h"

#include "Dialect.h"
#include "ReadCheck.h"

#include <QSqlQuery>

namespace vek {

namespace {

// An empty list fails too: it would leave an empty ON CONFLICT (), SET or column list in the SQL.
bool plainNames(const QStringList& names)
{
    for (const QString& n : names)
        if (!isPlainIdentifier(n))
            return false;
    return !names.isEmpty();
}

// Ignores case, so a key or update column may be spelled in another case than in `columns`; -1
// when it is not there.
int indexOf(const QStringList& columns, const QString& name)
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The rows of `rows` a write changes: those whose key is not stored, and those that change a
// value of `updateColumns` over the stored row. One that would only stamp the stored row again
// (every other value the same, sameWrittenValue) is left out.
bool rowsThatChange(Connection& connection, const QString& table, const QStringList& columns,
                    const QStringList& keyColumns, const QStringList& updateColumns,
                    const QList<QVariantList>& rows, QList<QVariantList>* out, DbError* error)
{
    // Positions in a row: `keys` runs parallel to `where`, `compared` to `read`.
    QList<int> keys, compared;
    QStringList where, read;
    for (const QString& k : keyColumns) {
        keys << indexOf(columns, k);
        where << k + QStringLiteral(" = ?");
    }
    for (const QString& c : updateColumns)
        if (!isStampColumn(c) && indexOf(columns, c) >= 0) {
            // Both lists grow together, so value i of the SELECT belongs to row position
            // compared.at(i).
            compared << indexOf(columns, c);
            read << c;
        }
    // A key column that the rows do not carry gives no value to look up, so nothing is filtered.
    if (keys.contains(-1)) {
        *out = rows;
        return true;
    }
    // With only stamp columns to update, SELECT 1 just asks whether the key is stored, and a
    // stored row then counts as unchanged.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                            .arg(read.isEmpty() ? QStringLiteral("1") : read.join(QStringLiteral(", ")),
                                 table, where.join(QStringLiteral(" AND ")));
    QSqlQuery q(connection.database());
    for (const QVariantList& row : rows) {
        if (row.size() != columns.size()) { // refused with the others' write
            *out << row;
            continue;
        }
        QVariantList keyValues;
        bool noKey = false;
        for (int k : std::as_const(keys)) {
            keyValues << row.value(k);
            noKey = noKey || row.value(k).isNull();
        }
        // In SQL "= NULL" is never true, so a lookup would find nothing; the row goes straight to
        // the write.
        if (noKey) {
            *out << row;
            continue;
        }
        if (!connection.exec(q, sql, keyValues, error))
            return false;
        // Starts as "the key is stored"; the loop then stops at the first value that differs.
        bool same = q.next();
        for (qsizetype i = 0; same && i < compared.size(); ++i)
            same = sameWrittenValue(row.value(compared.at(i)), q.value(int(i)));
        if (!same)
            *out << row;
        // Ends this result before the same query object runs for the next row.
        q.finish();
    }
    return true;
}

} // namespace

// The text starts with a blank, ready to append: keys a, b and update c give " ON CONFLICT (a, b)
// DO UPDATE SET c = excluded.c", where excluded is the row that was to be inserted.
QString upsertClause(const QStringList& keyColumns, const QStringList& updateColumns)
{
    if (!plainNames(keyColumns) || !plainNames(updateColumns))
        return {};
    QStringList sets;
    for (const QString& c : updateColumns)
        sets << QStringLiteral("%1 = excluded.%1").arg(c);
    return QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2")
        .arg(keyColumns.join(QStringLiteral(", ")), sets.join(QStringLiteral(", ")));
}

bool upsertRows(Connection& connection, const QString& table, const QStringList& columns,
                const QStringList& keyColumns, const QStringList& updateColumns,
                const QList<QVariantList>& rows, DbError* error)
{
    if (rows.isEmpty())
        return true;
    // An empty clause is how a bad or missing key or update name is noticed below.
    const QString clause = upsertClause(keyColumns, updateColumns);
    if (!isPlainIdentifier(table) || !plainNames(columns) || clause.isEmpty())
        return setError(
            error, DbError::make(DbErrorKind::Invalid, QStringLiteral("Not a plain name in %1.").arg(table)));

    QList<QVariantList> changing;
    if (!rowsThatChange(connection, table, columns, keyColumns, updateColumns, rows, &changing, error))
        return false;
    if (changing.isEmpty())
        return true;
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString tuple = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    // Large sets go in chunks, below the engines' limits on bound values.
    const qsizetype chunk = qMax<qsizetype>(1, 20000 / columns.size());
    // With 12 columns a chunk is 20000 / 12 = 1666 rows, so 4000 rows go as 1666, 1666 and 668.
    // When a later chunk fails, only the caller's transaction can undo the earlier ones.
    for (qsizetype start = 0; start < changing.size(); start += chunk) {
        QStringList tuples;
        QVariantList values;
        for (qsizetype r = start; r < qMin(changing.size(), start + chunk); ++r) {
            const QVariantList& row = changing.at(r);
            // One short row would shift every value bound after it into the wrong column.
            if (row.size() != columns.size())
                return setError(error,
                                DbError::make(DbErrorKind::Invalid,
                                              QStringLiteral("A row for %1 has %2 values for %3 columns.")
                                                  .arg(table)
                                                  .arg(row.size())
                                                  .arg(columns.size())));
            tuples << tuple;
            values += row;
        }
        const QString sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES %3%4")
                .arg(table, columns.join(QStringLiteral(", ")), tuples.join(QStringLiteral(", ")), clause);
        if (!connection.exec(sql, values, error))
            return false;
    }
    return true;
}

} // namespace vek
