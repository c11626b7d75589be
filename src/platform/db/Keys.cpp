/*
 * Hands out integer keys as the largest value plus one and takes the locks that keep concurrent
 * writers apart. insertWithNextKey runs the whole sequence: it opens a transaction, locks the
 * table's key name, lets nextKey and the caller's insert work inside one savepoint per attempt,
 * and commits after the first success. The locks are taken on PostgreSQL only; on SQLite lockRow
 * and lockName run no statement. scopeSql and whereSql enter the SQL as they come, so they must be
 * code text.
 */
#include "Keys.h"

#include "Dialect.h"
#include "Transaction.h"

#include <QThread>

#include <algorithm>

namespace vek {

std::optional<qint64> nextKey(Connection& connection, const QString& table, const QString& keyColumn,
                              DbError* error, const QString& scopeSql, const QVariantList& scopeValues,
                              const QStringList& alsoHeldBy)
{
    const bool plain = std::all_of(alsoHeldBy.cbegin(), alsoHeldBy.cend(),
                                   [](const QString& name) { return isPlainIdentifier(name); });
    if (!plain || !isPlainIdentifier(table) || !isPlainIdentifier(keyColumn)) {
        setError(error, DbError::make(DbErrorKind::Invalid, QStringLiteral("Invalid table or column name.")));
        return std::nullopt;
    }
    const QString scope = scopeSql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + scopeSql;
    // COALESCE makes an empty table or scope yield 0 + 1, so its first key is 1.
    QString sql =
        QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 AS k FROM %2%3").arg(keyColumn, table, scope);
    // The scope and its bound values apply to the first SELECT alone. With 7 as the largest value
    // in the table and 11 in another, the rows are 8 and 12, and 12 is the key.
    if (!alsoHeldBy.isEmpty()) {
        // Each table's largest value through its own index, then the largest of them.
        for (const QString& other : alsoHeldBy)
            sql += QStringLiteral(" UNION ALL SELECT COALESCE(MAX(%1), 0) + 1 FROM %2").arg(keyColumn, other);
        sql = QStringLiteral("SELECT MAX(k) FROM (%1) held").arg(sql);
    }
    DbError e;
    bool found = false;
    const QVariantList row = connection.firstRowKept(sql, scopeValues, &e, &found);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    return found ? row.value(0).toLongLong() : 1;
}

std::optional<qint64> insertWithNextKey(Connection& connection, const QString& table,
                                        const QString& keyColumn,
                                        const std::function<bool(qint64, DbError*)>& insert, DbError* error,
                                        const QString& scopeSql, const QVariantList& scopeValues,
                                        const QStringList& alsoHeldBy)
{
    Transaction tx(connection);
    if (!tx) {
        setError(error, tx.error());
        return std::nullopt;
    }
    // Taken before the maximum is first read; lower case makes differently written names of one
    // table share the lock.
    if (!lockName(connection, QStringLiteral("key:") + table.toLower(), error))
        return std::nullopt;
    constexpr int maxAttempts = 200;
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        std::optional<qint64> key;
        DbError failure;
        bool clash = false;
        // On PostgreSQL a failed statement blocks the transaction until it goes back to a
        // savepoint, so each attempt has its own. The insert may run many times, once per key
        // tried.
        const bool ok = withSavepoint(
            connection,
            [&](DbError* e) {
                key = nextKey(connection, table, keyColumn, e, scopeSql, scopeValues, alsoHeldBy);
                if (!key)
                    return false;
                return insert(*key, e);
            },
            &failure);
        if (ok) {
            if (!tx.commit(error))
                return std::nullopt;
            return key;
        }
        if (failure.kind == DbErrorKind::Conflict) {
            clash = true;
        } else if (failure.kind == DbErrorKind::DuplicateKey && key) {
            // Only a clash on the new key is retried; a duplicate of another unique value is the caller's.
            QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, keyColumn);
            if (!scopeSql.isEmpty())
                sql += QStringLiteral(" AND ") + scopeSql;
            // If key 8 was refused for a duplicate in another column, no row holds 8, taken stays
            // false and the caller gets the original error.
            bool taken = false;
            DbError check;
            connection.scalar(sql, QVariantList{*key} + scopeValues, &check, &taken);
            if (check) {
                setError(error, check);
                return std::nullopt;
            }
            clash = taken;
        }
        if (!clash) {
            setError(error, failure);
            return std::nullopt;
        }
        // The first five retries follow at once; later ones wait 200 to 1600 microseconds,
        // starting with 1200 after the sixth failure.
        if (attempt > 4)
            QThread::usleep(200 * (attempt % 8 + 1));
    }
    setError(error,
             DbError::make(
                 DbErrorKind::Conflict,
                 QStringLiteral("No free key could be taken for %1 after repeated attempts.").arg(table)));
    return std::nullopt;
}

bool lockRow(Connection& connection, const QString& table, const QString& whereSql,
             const QVariantList& values, DbError* error)
{
    if (connection.engine() == Engine::SQLite)
        return true;
    if (!isPlainIdentifier(table))
        return setError(error, DbError::make(DbErrorKind::Invalid, QStringLiteral("Invalid table name.")));
    return connection.exec(QStringLiteral("SELECT 1 FROM %1 WHERE %2 FOR UPDATE").arg(table, whereSql),
                           values, error);
}

QString uniquePlaceholder(const QString& table, const QVariantList& key)
{
    QStringList parts;
    for (const QVariant& v : key)
        parts << v.toString();
    // The separator keeps the parts apart: keys (1, 23) and (12, 3) would otherwise both read 123.
    return QStringLiteral("\u0001%1\u0001%2").arg(table.toLower(), parts.join(QLatin1Char('\u0001')));
}

bool lockName(Connection& connection, const QString& name, DbError* error)
{
    // Tested before the engine, so a call outside a transaction fails on SQLite too.
    if (connection.transactionDepth() < 1)
        return setError(error,
                        DbError::make(DbErrorKind::Invalid,
                                      QStringLiteral("A named lock is taken only inside a transaction.")));
    if (connection.engine() == Engine::SQLite)
        return true;
    return connection.execKept(QStringLiteral("SELECT vek_lock_name(?)"), {name}, error);
}

} // namespace vek
