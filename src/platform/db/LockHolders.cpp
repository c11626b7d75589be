#include "LockHolders.h"

#include "Dialect.h"

#include <QSqlQuery>

namespace vek {

namespace {

// The users of the sessions (pg_stat_activity) whose pids `pids` (a query yielding them) gives,
// with its values: the asking session and the server's workers left out.
QStringList usersOf(Connection& cn, const QString& pids, const QVariantList& values)
{
    QStringList users;
    QSqlQuery q(cn.database());
    DbError asked;
    if (!cn.exec(q,
                 QStringLiteral("SELECT DISTINCT a.usename::text FROM pg_catalog.pg_stat_activity a "
                                "WHERE a.pid IN (%1) AND a.pid <> pg_catalog.pg_backend_pid() "
                                "AND a.usename IS NOT NULL ORDER BY 1")
                     .arg(pids),
                 values, &asked))
        return users;
    while (q.next())
        users << q.value(0).toString();
    return users;
}

// This database, in pg_locks: an advisory lock and a lock of one of the schema's tables are one
// database's; another database's may have the same numbers.
const QString kThisDatabase = QStringLiteral(
    "(SELECT d.oid FROM pg_catalog.pg_database d WHERE d.datname = pg_catalog.current_database())");

} // namespace

QStringList tableLockHolders(Connection& cn, const QString& table)
{
    if (table.isEmpty())
        return {};
    // Only users' sessions: the server's own workers (autovacuum on the record of the login roles,
    // which many role changes wake) have no user and keep no change waiting. The server's shared
    // records are in no database (0).
    return usersOf(cn,
                   QStringLiteral("SELECT l.pid FROM pg_catalog.pg_locks l WHERE l.locktype = 'relation' "
                                  "AND l.granted AND l.mode <> 'AccessShareLock' "
                                  "AND l.relation = pg_catalog.to_regclass(pg_catalog.quote_ident(?)) "
                                  "AND l.database IN (0, %1)")
                       .arg(kThisDatabase),
                   {table});
}

QStringList advisoryLockHolders(Connection& cn, qint64 key)
{
    return usersOf(cn,
                   QStringLiteral("SELECT l.pid FROM pg_catalog.pg_locks l WHERE l.locktype = 'advisory' "
                                  "AND l.granted AND l.objsubid = 1 AND l.classid = ?::oid "
                                  "AND l.objid = ?::oid AND l.database = %1")
                       .arg(kThisDatabase),
                   {qint64(quint64(key) >> 32), qint64(key & 0xffffffffLL)});
}

QStringList rowLockHolders(Connection& cn, const QString& table, const QString& tuple)
{
    if (!isPlainIdentifier(table) || tuple.isEmpty())
        return {};
    // The row's xmax is the transaction that locked or changed it. Where several transactions share
    // a lock of the row, xmax is a multixact, which no transaction's lock matches: nobody is named
    // rather than a wrong user.
    const QString xmax = QStringLiteral("(SELECT x.xmax FROM %1 x WHERE x.ctid = ?::tid)").arg(table);
    const QStringList holders = usersOf(cn,
                                        QStringLiteral("SELECT l.pid FROM pg_catalog.pg_locks l WHERE "
                                                       "l.locktype = 'transactionid' AND l.granted AND "
                                                       "l.transactionid = %1")
                                            .arg(xmax),
                                        {tuple});
    if (!holders.isEmpty())
        return holders;
    // A savepoint's transaction (a subtransaction) that locked or changed the row has handed its
    // lock to its top transaction when it was released, and the server does not tell whose it was:
    // its holder is among the open transactions begun before it (a smaller id) that lock or change
    // rows of the table, the one that waited (its transaction now failed) apart; named where they
    // are one user.
    const QStringList candidates = usersOf(
        cn,
        QStringLiteral("SELECT a.pid FROM pg_catalog.pg_stat_activity a WHERE a.backend_xid IS NOT NULL "
                       "AND a.state <> 'idle in transaction (aborted)' "
                       "AND a.backend_xid::text::bigint <= %1::text::bigint AND EXISTS (SELECT 1 FROM "
                       "pg_catalog.pg_locks l WHERE l.pid = a.pid AND l.locktype = 'relation' AND l.granted "
                       "AND l.mode IN ('RowShareLock', 'RowExclusiveLock') "
                       "AND l.relation = pg_catalog.to_regclass(pg_catalog.quote_ident(?)))")
            .arg(xmax),
        {tuple, table});
    return candidates.size() == 1 ? candidates : QStringList();
}

} // namespace vek
