/*
 * Works out where applications stand from their dated status rows and lists those waiting at a
 * given stage. listPending asks wantedStatus for the stage's code and pendingListSql for the
 * statement, then turns each result row into a PendingApplication. The decision lists add the
 * contractor condition that CheckContractorStatus applies to a single application. The rule
 * "latest date, then highest code" is written out in the pending statement, in GetCurrentAppStatus
 * and in currentStatusTable, so a change to it must be made in all three. Everything here only
 * reads the database.
 */
#include "BoardStatus.h"

#include <QSqlQuery>

namespace vek {

namespace {

// True when a contractor status event of code 10 stands among the events of the latest date of the
// application's exact reference (`p.vCtrRefNo`), counting events of longer references that begin
// with it. The prefix is compared as text, so '%' or '_' in a reference match only themselves.
const QString kBlockedByContractorStatus =
    QStringLiteral("EXISTS (SELECT 1 FROM regCtrStatuses e"
                   " WHERE e.npCtrStatusID = %1"
                   " AND e.dStatus_date = (SELECT MAX(x.dStatus_date) FROM regCtrStatuses x WHERE "
                   "x.vpRegNoId = p.vCtrRefNo)"
                   " AND LOWER(SUBSTR(e.vpRegNoId, 1, LENGTH(p.vCtrRefNo))) = LOWER(p.vCtrRefNo))")
        .arg(kBlockingContractorStatus);

// Candidates: applications with a status row of the wanted code recorded for their own type; then
// the latest status date of each and the highest code of that date.
const QString kPendingSql = QStringLiteral(
    "WITH cand AS ("
    " SELECT DISTINCT a.npCtrId, a.npRegProcId FROM regAppStatuses a JOIN regProcessing b"
    " ON a.npCtrId = b.npCtrId AND a.nfkApplId = b.npApplTypeId AND a.npRegProcId = b.npRegProcId"
    " WHERE a.npStatusCode = ?),"
    " latest AS ("
    " SELECT s.npCtrId, s.npRegProcId, MAX(s.dStatus_date) AS d FROM regAppStatuses s"
    " JOIN cand c ON c.npCtrId = s.npCtrId AND c.npRegProcId = s.npRegProcId"
    " GROUP BY s.npCtrId, s.npRegProcId),"
    " cur AS ("
    " SELECT s.npCtrId, s.npRegProcId, MAX(s.npStatusCode) AS code FROM regAppStatuses s"
    " JOIN latest l ON l.npCtrId = s.npCtrId AND l.npRegProcId = s.npRegProcId AND s.dStatus_date = l.d"
    " GROUP BY s.npCtrId, s.npRegProcId)"
    " SELECT p.npCtrId, p.npRegProcId, p.cpLocCode, p.npApplTypeId, p.vCtrRefNo, p.vAppName, p.nTypeId,"
    " t.vTypeDesc, p.nClassApplied, ca.vClassDesc, p.nClassApproved, cr.vClassDesc"
    " FROM cur JOIN regProcessing p ON p.npCtrId = cur.npCtrId AND p.npRegProcId = cur.npRegProcId"
    " LEFT JOIN regContrTypes t ON t.npTypeId = p.nTypeId"
    " LEFT JOIN regContrClass ca ON ca.npClassId = p.nClassApplied"
    " LEFT JOIN regContrClass cr ON cr.npClassId = p.nClassApproved"
    " WHERE cur.code = ?%1"
    " ORDER BY p.vAppName, p.npCtrId, p.npRegProcId");

// Treats 0 like NULL, as no class: 0 gives nullopt and 3 gives 3.
std::optional<qint64> optionalId(const QVariant& v)
{
    if (v.isNull() || v.toLongLong() == 0)
        return std::nullopt;
    return v.toLongLong();
}

} // namespace

// With code 30 on 1 March and code 25 on 5 March the answer is 25; with both on 5 March it is 30.
// The key is bound twice, for the outer query and for the latest date.
std::optional<int> GetCurrentAppStatus(Connection& connection, const AppKey& key, DbError* error)
{
    DbError e;
    const QVariant v = connection.scalar(
        QStringLiteral(
            "SELECT MAX(s.npStatusCode) FROM regAppStatuses s WHERE s.npCtrId = ? AND s.npRegProcId = ?"
            " AND s.dStatus_date = (SELECT MAX(m.dStatus_date) FROM regAppStatuses m"
            " WHERE m.npCtrId = ? AND m.npRegProcId = ?)"),
        {key.ctrId, key.regProcId, key.ctrId, key.regProcId}, &e);
    if (e) {
        if (error)
            *error = e;
        return std::nullopt;
    }
    // MAX over no rows still returns one row, holding NULL, so an application without history ends
    // here and not as an error.
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}

// Say the reference is "C/12" and its latest event is dated 5 March. A code 10 event of "C/123" on
// 5 March blocks it, since the first four characters match; one on 6 March does not, because the
// date is taken from the exact reference. A database error also returns false, so a caller who
// must tell the two apart has to pass `error`.
bool CheckContractorStatus(Connection& connection, const AppKey& key, DbError* error)
{
    DbError e;
    bool found = false;
    // The inserted condition refers to p.vCtrRefNo, so regProcessing must keep the alias p here.
    const QVariant v =
        connection.scalar(QStringLiteral("SELECT CASE WHEN %1 THEN 0 ELSE 1 END FROM regProcessing p"
                                         " WHERE p.npCtrId = ? AND p.npRegProcId = ?")
                              .arg(kBlockedByContractorStatus),
                          {key.ctrId, key.regProcId}, &e, &found);
    if (e) {
        if (error)
            *error = e;
        return false;
    }
    // `found` separates a missing application from a blocked one; both are refused.
    return found && v.toInt() == 1;
}

// Each list waits for the code of the step before it: evaluated (20) leads to the management
// submission, submitted (25) to the management decision, and so on through 30 and 35 for the
// board.
int wantedStatus(PendingList list)
{
    switch (list) {
    case PendingList::ManagementSubmission:
        return appstatus::kEvaluated;
    case PendingList::BoardSubmission:
        return appstatus::kManagementDecision;
    case PendingList::ManagementDecision:
        return appstatus::kSubmittedToManagement;
    case PendingList::BoardDecision:
        return appstatus::kSubmittedToBoard;
    }
    // Reached only by a value outside the enumeration; 0 is none of the appstatus codes.
    return 0;
}

bool isDecisionList(PendingList list)
{
    return list == PendingList::ManagementDecision || list == PendingList::BoardDecision;
}

QString emptyListMessage(PendingList list)
{
    switch (list) {
    case PendingList::ManagementSubmission:
        return QStringLiteral("There are no Applications pending to be submitted to the Management");
    case PendingList::BoardSubmission:
        return QStringLiteral("There are no Applications pending to be submitted to the Board");
    case PendingList::ManagementDecision:
        return QStringLiteral("There are no Applications pending to be Approved by the Management");
    case PendingList::BoardDecision:
        return QStringLiteral("There are no Applications pending to be Approved by the Board");
    }
    return {};
}

// Finds each application's latest date first, then the highest code on that date. The text is a
// bracketed subquery without an alias, which the caller must add, and it takes no bound values.
QString currentStatusTable()
{
    return QStringLiteral(
        "(SELECT s.npCtrId, s.npRegProcId, MAX(s.npStatusCode) AS code FROM regAppStatuses s"
        " JOIN (SELECT npCtrId, npRegProcId, MAX(dStatus_date) AS d FROM regAppStatuses"
        " GROUP BY npCtrId, npRegProcId) l"
        " ON l.npCtrId = s.npCtrId AND l.npRegProcId = s.npRegProcId AND s.dStatus_date = l.d"
        " GROUP BY s.npCtrId, s.npRegProcId)");
}

QString pendingListSql(PendingList list)
{
    // The condition lands between the status test and ORDER BY. It contains no placeholder of its
    // own, so every list takes the same two values.
    return kPendingSql.arg(isDecisionList(list) ? QStringLiteral(" AND NOT ") + kBlockedByContractorStatus
                                                : QString());
}

// `rows` must not be null and is cleared first, so a failed statement leaves it empty rather than
// holding an earlier list.
bool listPending(Connection& connection, PendingList list, QList<PendingApplication>* rows, DbError* error)
{
    rows->clear();
    const int code = wantedStatus(list);
    QSqlQuery q(connection.database());
    // Qt needs this before the statement is executed; the rows are read once from first to last,
    // so no result cache is needed.
    q.setForwardOnly(true);
    // The first value picks applications that have the code anywhere in their history, the second
    // keeps those where it is current. One that had 25 but now stands at 30 is a candidate for the
    // management decision and then drops out.
    if (!connection.exec(q, pendingListSql(list), {code, code}, error))
        return false;
    while (q.next()) {
        PendingApplication a;
        // Columns are read by position, so these indexes must follow the SELECT order of
        // kPendingSql. A description missing from its LEFT JOIN is NULL and becomes an empty text.
        a.key = {q.value(0).toLongLong(), q.value(1).toLongLong()};
        a.locCode = q.value(2).toString().trimmed();
        a.applTypeId = q.value(3).toLongLong();
        a.refNo = q.value(4).toString().trimmed();
        a.appName = q.value(5).toString().trimmed();
        a.typeId = q.value(6).toLongLong();
        a.typeText = q.value(7).toString().trimmed();
        a.classApplied = optionalId(q.value(8));
        a.classAppliedText = q.value(9).toString().trimmed();
        a.classApproved = optionalId(q.value(10));
        a.classApprovedText = q.value(11).toString().trimmed();
        rows->append(a);
    }
    return true;
}

} // namespace vek
