/*
 * Turns a pipeline stage into the SQL that fills the work table tmpAppQueryRep and into the
 * request for the report that prints it. The stage steers three separate switches, for the status
 * code, the extra conditions and the report, so a new stage needs a case in each. stageRequest()
 * does not touch the table: the caller has to refill it for the same stage first, or the heading
 * will not match the rows.
 */
#include "ApplicantQuery.h"

#include "board/BoardStatus.h"

namespace vek {

namespace appquery {

int stageCode(Stage stage)
{
    switch (stage) {
    case Stage::ChecklistComplete:
        return 15;
    case Stage::BoardPaperGenerated:
        return appstatus::kEvaluated;
    case Stage::SubmittedToManagement:
        return appstatus::kSubmittedToManagement;
    case Stage::SubmittedToBoard:
        return appstatus::kSubmittedToBoard;
    case Stage::ApprovedNotRegistered:
        return appstatus::kBoardDecision;
    }
    // Reached only by a value outside the enum; refillStatements() would then look for status code
    // 0.
    return 0;
}

namespace {

// The candidates of a stage, beyond their current status.
QString candidates(Stage stage)
{
    // Each fragment starts with " AND" because it is appended straight after the status condition.
    // An empty one adds nothing, so that stage is chosen by its status alone.
    switch (stage) {
    case Stage::ChecklistComplete:
        return QStringLiteral(" AND (p.nClassApproved IS NULL OR p.nClassApproved = 0)");
    case Stage::BoardPaperGenerated:
    case Stage::SubmittedToManagement:
        return QStringLiteral(" AND p.dApprovedDate IS NULL");
    case Stage::SubmittedToBoard:
        return {};
    // OFFSET 1 skips the earliest meeting. With meetings M then B the subquery gives 'B' and the
    // application is listed; with a single meeting it gives NULL, which equals nothing, and the
    // application is left out.
    case Stage::ApprovedNotRegistered:
        // The application's meetings are those of its own location: a decision row stored at another
        // location for it (as an earlier version wrote) is no meeting of it.
        return QStringLiteral(" AND (SELECT m.cpMeetType FROM regMBMeetDtls m WHERE m.cpLocCode = p.cpLocCode"
                              " AND m.nCtrId = p.npCtrId AND m.nRegProcID = p.npRegProcId"
                              " ORDER BY m.dMeetDate, m.npSNo LIMIT 1 OFFSET 1) = 'B'");
    }
    return {};
}

} // namespace

// The && stops at the first failure, so the delete is not tried unless the work tables are ready.
bool ClearAppQueryRep(Connection& connection, DbError* error)
{
    return connection.useWorkTables(error) &&
           connection.exec(QStringLiteral("DELETE FROM tmpAppQueryRep"), {}, error);
}

QList<Statement> refillStatements(Stage stage)
{
    // Both places are filled by one arg() call, so a percent sign inside the inserted SQL is not
    // replaced in turn. The status code is bound as a parameter: ChecklistComplete binds 15 and
    // adds the test for no approved class. A NULL approved class matches no registration row, so
    // NOT EXISTS keeps such an application.
    const QString insert =
        QStringLiteral("INSERT INTO tmpAppQueryRep (npCtrId, npRegProcId, vCtrRefNo)"
                       " SELECT p.npCtrId, p.npRegProcId, p.vCtrRefNo FROM regProcessing p"
                       " JOIN %1 cur ON cur.npCtrId = p.npCtrId AND cur.npRegProcId = p.npRegProcId"
                       " WHERE p.npCtrId <> 0 AND cur.code = ?%2"
                       " AND NOT EXISTS (SELECT 1 FROM regContractors c WHERE c.npCtrId = p.npCtrId"
                       " AND c.nfkTypeId = p.nTypeId AND c.nfkClassId = p.nClassApproved"
                       " AND c.nfkApplID = p.npApplTypeId)")
            .arg(currentStatusTable(), candidates(stage));
    return {{QStringLiteral("DELETE FROM tmpAppQueryRep"), {}}, {insert, {stageCode(stage)}}};
}

bool RefillAppQueryRep(Connection& connection, Stage stage, DbError* error)
{
    return connection.useWorkTables(error) && runInOneTransaction(connection, refillStatements(stage), error);
}

// The last three stages share one template and differ in heading and selection. The first two set
// no selection, so the work table alone limits their rows.
misreports::Request stageRequest(Stage stage)
{
    misreports::Request r;
    r.windowOptions = QStringLiteral("BED");
    switch (stage) {
    case Stage::ChecklistComplete:
        r.templateFile = QStringLiteral("\\Reports\\rptAppDet.rpt");
        r.formulas << QStringLiteral("Head='Applicant(s) who has completed the CheckList Entry'");
        break;
    case Stage::BoardPaperGenerated:
        r.templateFile = QStringLiteral("\\Reports\\rptBrdPapGen.rpt");
        r.formulas << QStringLiteral("Head='Applicant(s) for whom Board Paper is Generated'");
        break;
    case Stage::SubmittedToManagement:
        r.templateFile = QStringLiteral("\\Reports\\rptWaitMgmtApp.rpt");
        r.formulas << QStringLiteral("Head='Applications waiting for Management Approval'");
        r.selection = QStringLiteral("{regMBMeetDtls.cpMeetType}='M'");
        break;
    case Stage::SubmittedToBoard:
        r.templateFile = QStringLiteral("\\Reports\\rptWaitMgmtApp.rpt");
        r.formulas << QStringLiteral("Head='Applications waiting for Board Approval'");
        r.selection = QStringLiteral("{regMBMeetDtls.cpMeetType}='B'");
        break;
    case Stage::ApprovedNotRegistered:
        r.templateFile = QStringLiteral("\\Reports\\rptWaitMgmtApp.rpt");
        r.formulas << QStringLiteral("Head='Applications waiting for Registration'");
        r.selection = QStringLiteral("{regMBMeetDtls.cpMeetType}='B' and {regMBMeetDtls.nDecision}=1");
        break;
    }
    return r;
}

} // namespace appquery

} // namespace vek
