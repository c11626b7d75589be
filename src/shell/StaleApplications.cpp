#include "StaleApplications.h"

#include "ComMod.h"
#include "Session.h"
#include "VEKDatEnv.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>

namespace vek {

namespace {

// A value bound in a select list: PostgreSQL must be told its type there.
QString typed(Engine engine, const char* type)
{
    return engine == Engine::PostgreSQL ? QStringLiteral("CAST(? AS %1)").arg(QLatin1String(type))
                                        : QStringLiteral("?");
}

QString sweepSql(Engine engine)
{
    // An application counts as registered when a register row has its contractor id, name,
    // type and applied class; as already marked when a status row carries its reference number.
    // Both compare texts trimmed and without regard to case. ON CONFLICT keeps a second copy
    // sweeping at the same moment from writing the row twice.
    // The cheap tests come first: on a later start nearly every candidate already has its own
    // stale row (status 45 with its reference), which the index on (npCtrId, npRegProcId,
    // npStatusCode, vDocRefNo) answers alone; that test is implied by the reference test after
    // it, so it changes nothing in which rows are marked.
    // The applications are taken in key order, along the index of the undecided ones: each probe
    // of the status rows lands next to the one before (on SQLite a walk in order of receipt reads
    // both tables at random), and PostgreSQL merges them with the stale rows' own index.
    return QStringLiteral(
               "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
               "dStatus_date, "
               "vDocRefNo, nAmount, vRemarks, vfkUserId, dLast_Update_date) "
               "SELECT a.cpLocCode, a.npCtrId, a.npApplTypeId, a.npRegProcId, 45, %1, a.vCtrRefNo, 0, 'N/A', "
               "%2, %3 "
               "FROM regProcessing a "
               "WHERE a.nClassApproved IS NULL "
               "AND a.npApplTypeId <> 13 "
               "AND a.vCtrRefNo IS NOT NULL "
               "AND a.dAppRecptDate < ? "
               "AND NOT EXISTS (SELECT 1 FROM regAppStatuses s WHERE s.npCtrId = a.npCtrId "
               "AND s.npRegProcId = a.npRegProcId AND s.npStatusCode = 45 "
               "AND upper(trim(s.vDocRefNo)) = upper(trim(a.vCtrRefNo))) "
               "AND NOT EXISTS (SELECT 1 FROM regAppStatuses d WHERE d.npCtrId = a.npCtrId "
               "AND d.npRegProcId = a.npRegProcId AND upper(trim(d.vDocRefNo)) = upper(trim(a.vCtrRefNo))) "
               "AND EXISTS (SELECT 1 FROM regAppStatuses b WHERE b.npCtrId = a.npCtrId "
               "AND b.npRegProcId = a.npRegProcId AND b.npStatusCode <> 45) "
               "AND NOT EXISTS (SELECT 1 FROM regContractors c WHERE c.npCtrId = a.npCtrId "
               "AND upper(trim(c.vCtrName)) = upper(trim(a.vAppName)) "
               "AND c.nfkTypeId = COALESCE(a.nTypeId, 0) AND c.nfkClassId = COALESCE(a.nClassApplied, 0)) "
               "ORDER BY a.npCtrId, a.npRegProcId "
               "ON CONFLICT DO NOTHING")
        .arg(typed(engine, "DATE"), typed(engine, "TEXT"), typed(engine, "TIMESTAMP"));
}

} // namespace

void MarkStaleApplications()
{
    MarkStaleApplications(QDate::currentDate());
}

int MarkStaleApplications(const QDate& today)
{
    DbError error;
    const std::optional<int> written = markStaleApplications(cnVEK(), today, gstrUserId, &error);
    if (!written) {
        ShowDbError(error);
        return -1;
    }
    return *written;
}

std::optional<int> markStaleApplications(Connection& cn, const QDate& today, const QString& userId,
                                         DbError* error)
{
    if (!cn.open(error))
        return std::nullopt;
    // Received more than 365 days ago: on or before the day 366 days back.
    const QDate receivedBefore = today.addDays(-365);
    Transaction tx(cn);
    if (!tx) {
        setError(error, tx.error());
        return std::nullopt;
    }
    QSqlQuery q(cn.database());
    if (!cn.exec(q, sweepSql(cn.engine()),
                 {sqlDate(today), userId, sqlDateTime(today.startOfDay()), sqlDate(receivedBefore)}, error))
        return std::nullopt;
    const int written = q.numRowsAffected();
    q.finish();
    if (!tx.commit(error))
        return std::nullopt;
    // SQLite plans the sweep from its table statistics: bring them up to date when the tables
    // have grown well past them (nothing to do on most starts).
    if (cn.engine() == Engine::SQLite)
        cn.exec(QStringLiteral("PRAGMA optimize"));
    return written;
}

} // namespace vek
