#include "Upsert.h"

#include "Dialect.h"

namespace vek {

namespace {

bool plainNames(const QStringList& names)
{
    for (const QString& n : names)
        if (!isPlainIdentifier(n))
            return false;
    return !names.isEmpty();
}

} // namespace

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
    const QString clause = upsertClause(keyColumns, updateColumns);
    if (!isPlainIdentifier(table) || !plainNames(columns) || clause.isEmpty())
        return setError(
            error, DbError::make(DbErrorKind::Invalid, QStringLiteral("Not a plain name in %1.").arg(table)));

    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString tuple = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    // Large sets go in chunks, below the engines' limits on bound values.
    const qsizetype chunk = qMax<qsizetype>(1, 20000 / columns.size());
    for (qsizetype start = 0; start < rows.size(); start += chunk) {
        QStringList tuples;
        QVariantList values;
        for (qsizetype r = start; r < qMin(rows.size(), start + chunk); ++r) {
            const QVariantList& row = rows.at(r);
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
