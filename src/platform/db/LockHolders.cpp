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

QStringList tableLockHolders(Connection& cn, const QString& table, bool readers)
{
    if (table.isEmpty())
        return {};
    // Only users' sessions: the server's own workers (autovacuum on the record of the login roles,
    // which many role changes wake) have no user and keep no change waiting. The server's shared
    // records are in no database (0).
    return usersOf(
        cn,
        QStringLiteral("SELECT l.pid FROM pg_catalog.pg_locks l WHERE l.locktype = 'relation' "
                       "AND l.granted %1AND l.relation = pg_catalog.to_regclass(pg_catalog.quote_ident(?)) "
                       "AND l.database IN (0, %2)")
            .arg(readers ? QString() : QStringLiteral("AND l.mode <> 'AccessShareLock' "), kThisDatabase),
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

QStringList rowLockHolders(Connection& cn, const QString& table, const QString& tuple, int waiter)
{
    if (!isPlainIdentifier(table) || tuple.isEmpty())
        return {};
    // The row's xmax is the transaction that locked or changed it (a savepoint's has an id of its own,
    // and holds the lock of it while it is open).
    const QString xmax = QStringLiteral("(SELECT x.xmax FROM %1 x WHERE x.ctid = ?::tid)").arg(table);
    // The sessions whose transaction `xid` (an expression of one value, bound first) is, while it runs;
    // `ofTable`: only where it locks or changes rows of the table too.
    const QString rowsOfTable = QStringLiteral(
        "EXISTS (SELECT 1 FROM pg_catalog.pg_locks r WHERE r.pid = l.pid AND r.locktype = 'relation' AND "
        "r.granted AND r.mode IN ('RowShareLock', 'RowExclusiveLock') AND r.relation = "
        "pg_catalog.to_regclass(pg_catalog.quote_ident(?)))");
    const auto running = [&](const QString& xid, const QVariantList& values, bool ofTable) {
        return usersOf(cn,
                       QStringLiteral("SELECT l.pid FROM pg_catalog.pg_locks l WHERE l.locktype = "
                                      "'transactionid' AND l.granted AND l.transactionid = %1%2")
                           .arg(xid, ofTable ? QStringLiteral(" AND ") + rowsOfTable : QString()),
                       ofTable ? values + QVariantList{table} : values);
    };
    // A savepoint's transaction that locked or changed the row and has ended since handed its lock to
    // its top transaction, and the server does not tell whose it was: its holder is among the open
    // transactions begun before it (whose own id, the smallest they hold, is at most its id) that lock
    // or change rows of the table, the waiter's apart; named where they are one user. The server's list
    // of sessions shows another user's transaction to nobody but its owner: the list of locks is read.
    const auto begunBefore = [&](const QString& xid, const QVariantList& values) {
        const QStringList candidates = usersOf(
            cn,
            QStringLiteral(
                "SELECT l.pid FROM pg_catalog.pg_locks l WHERE l.locktype = 'transactionid' AND l.granted "
                "AND l.mode = 'ExclusiveLock' AND l.pid <> ? AND l.transactionid::text::bigint <= "
                "%1::text::bigint AND %2")
                .arg(xid, rowsOfTable),
            QVariantList{waiter} + values + QVariantList{table});
        return candidates.size() == 1 ? candidates : QStringList();
    };
    QStringList holders = running(xmax, {tuple}, false);
    if (!holders.isEmpty())
        return holders;
    // Several transactions sharing a lock of the row (or a savepoint's lock over its transaction's):
    // xmax is a multixact, whose members are asked of the server (a number that is none is refused);
    // those still running that lock rows of the table hold it, else a savepoint's that ended.
    QSqlQuery q(cn.database());
    DbError asked;
    QVariantList members;
    if (cn.exec(q,
                QStringLiteral("SELECT m.xid::text FROM pg_catalog.pg_get_multixact_members(%1) m").arg(xmax),
                {tuple}, &asked))
        while (q.next())
            members << q.value(0);
    q.finish();
    for (const QVariant& member : std::as_const(members))
        holders << running(QStringLiteral("?::xid"), {member}, true);
    if (holders.isEmpty())
        for (const QVariant& member : std::as_const(members))
            holders << begunBefore(QStringLiteral("?::xid"), {member});
    if (members.isEmpty())
        holders = begunBefore(xmax, {tuple});
    holders.sort();
    holders.removeDuplicates();
    return holders;
}

} // namespace vek
