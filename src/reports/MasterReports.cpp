/*
 * Prints the code tables and the latest registration rules from a fixed table of menu entries. A
 * click looks up its entry by menu index, asks for a destination, refills a work table where the
 * entry calls for it, and then sets up and runs the main window's report control. The rule entries
 * first query the latest effective date and put it into their selection, so that only the rules of
 * that date are printed. Database errors come back through DbError and are shown by the click
 * handler alone.
 */
#include "MasterReports.h"

#include "ReportCommon.h"
#include "ReportDialogs.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "platform/report/crptVekReg.h"
#include "platform/ui/MsgBox.h"
#include "shell/ComMod.h"
#include "shell/VEKDatEnv.h"

namespace vek {

namespace masterreports {

// The indexes have gaps (3 is followed by 6, then 11), so an entry is found by its index field and
// not by its position. A rule entry needs both its date query and its selection, because runEntry
// reads the selection only when there is a date query. Finance and Experience share regFinExpReq
// and differ by nReqTag, 1 or 2; the tag must be the same in the query and the selection, or the
// date of one kind would be applied to the other.
const QVector<Entry>& entries()
{
    static const QVector<Entry> list = {
        {0,
         QStringLiteral("Contractor Categories"),
         QStringLiteral("CONTRACTOR CATEGORIES"),
         QStringLiteral("\\Reports\\mctrcat.rpt"),
         {},
         {}},
        {1,
         QStringLiteral("Contractor Type"),
         QStringLiteral("CONTRACTOR TYPES"),
         QStringLiteral("\\Reports\\MCTRType.rpt"),
         {},
         {},
         true},
        {2,
         QStringLiteral("Contractor Classes"),
         QStringLiteral("CONTRACTOR CLASSES"),
         QStringLiteral("\\Reports\\mctrclas.rpt"),
         {},
         {}},
        {3,
         QStringLiteral("Qualifications"),
         QStringLiteral("PROFESSIONAL QUALIFICATION"),
         QStringLiteral("\\Reports\\mpqual.rpt"),
         {},
         {}},
        {6,
         QStringLiteral("Criteria Group && Details"),
         QStringLiteral("CRITERIA GROUP AND DETAILS"),
         QStringLiteral("\\Reports\\mCtrCGrp.rpt"),
         {},
         {}},
        {11, QStringLiteral("Directors Minimum Tech. Qualification"),
         QStringLiteral("MINIMUM DIRECTOR QUALIFICATION"), QStringLiteral("\\Reports\\MMinQlf.rpt"),
         QStringLiteral("Select max(dpWef_date) from regDirMinTechQlf"),
         QStringLiteral("{regDirMinTechQlf.dpWef_date}=%1 and {regContrTypes.nmaintypeid}=0")},
        {12, QStringLiteral("Class Limit"), QStringLiteral("CLASS LIMIT PER CONTRACTOR"),
         QStringLiteral("\\Reports\\MClsLmt.rpt"), QStringLiteral("Select max(dWef_date) from regClassLimit"),
         QStringLiteral("{regClassLimit.dWef_date}=%1 and {regContrTypes.nmaintypeid}=0")},
        {13, QStringLiteral("Finance Requirements"), QStringLiteral("FINANCIAL REQUIREMENTS"),
         QStringLiteral("\\Reports\\MFinReq.rpt"),
         QStringLiteral("Select max(dWef_date) from regFinExpReq where nReqTag=1"),
         QStringLiteral("{regfinexpReq.dWef_date}=%1 and {regfinexpReq.nReqTag}=1")},
        {14, QStringLiteral("Experience Requirements"), QStringLiteral("EXPERIENCE REQUIREMENTS"),
         QStringLiteral("\\Reports\\MExpReq.rpt"),
         QStringLiteral("Select max(dWef_date) from regFinExpReq where nReqTag=2"),
         QStringLiteral("{regfinexpReq.dWef_date}=%1 and {regfinexpReq.nReqTag}=2")},
    };
    return list;
}

// Returns null for an index without an entry. The pointer refers to the static list, so it stays
// valid after the call.
const Entry* entry(int index)
{
    for (const Entry& e : entries())
        if (e.index == index)
            return &e;
    return nullptr;
}

// Expects a valid date: an invalid one formats as empty text and would leave "Date ()", which is
// why runEntry checks first.
QString selectionDate(const QDate& date)
{
    return QStringLiteral("Date (%1)").arg(date.toString(QStringLiteral("yyyy, MM, dd")));
}

// The work table is emptied and then filled by two inserts that cannot overlap: the join gives one
// row per sub-type, and the NOT EXISTS insert gives one row to a main type that has none. A main
// type with three sub-types gets three rows, one without gets a single row.
bool RefillContrTypesRep(DbError* error)
{
    Connection& cn = cnVEK();
    if (!cn.useWorkTables(error))
        return false;
    Transaction tx(cn);
    if (!tx)
        return setError(error, tx.error());
    // By the main type's id, so that a main type whose description another type also bears still
    // gets its blank row.
    const QStringList statements = {
        QStringLiteral("DELETE FROM tmpContrTypesRep"),
        QStringLiteral("INSERT INTO tmpContrTypesRep (TypeDesc, SubType) "
                       "SELECT m.vTypeDesc, s.vTypeDesc FROM regContrTypes m "
                       "JOIN regContrTypes s ON s.nMainTypeId = m.npTypeId "
                       "WHERE m.cActive = 'Y' AND m.nMainTypeId = 0"),
        QStringLiteral("INSERT INTO tmpContrTypesRep (TypeDesc, SubType) "
                       "SELECT m.vTypeDesc, ' ' FROM regContrTypes m "
                       "WHERE m.cActive = 'Y' AND m.nMainTypeId = 0 "
                       "AND NOT EXISTS (SELECT 1 FROM regContrTypes s WHERE s.nMainTypeId = m.npTypeId)"),
    };
    // The first failing statement leaves before the commit, so the table is not left emptied or
    // half filled by a committed change.
    for (const QString& sql : statements)
        if (!cn.exec(sql, {}, error))
            return false;
    return tx.commit(error);
}

RunResult runEntry(crptVekReg& rpt, const Entry& e, int destination, DbError* error)
{
    QString selection;
    if (!e.latestDateSql.isEmpty()) {
        // A local error is used so that a failed query is noticed and kept apart from a table
        // without rules.
        DbError dbError;
        const QDate latest = toDate(cnVEK().scalar(e.latestDateSql, {}, &dbError));
        if (dbError) {
            setError(error, dbError);
            return RunResult::Failed;
        }
        // max() over no rows is Null, which gives no valid date; the run ends here, before the
        // report control is touched.
        if (!latest.isValid())
            return RunResult::NoData;
        // For Class Limit and 1 July 2003 this gives "{regClassLimit.dWef_date}=Date (2003, 07,
        // 01) and {regContrTypes.nmaintypeid}=0".
        selection = e.selection.arg(selectionDate(latest));
    }
    // The reset comes before the settings below, as they are made anew for each run on a control
    // that is shared.
    rpt.ResetReport();
    rpt.ReportFormula(1) = titleFormula();
    rpt.ReportFormula(2) = dateTimeFormula(QStringLiteral("datetime"));
    rpt.ReportFile = reportTemplatePath(e.templateFile);
    rpt.ApplySelection(selection);
    rpt.ReportDestination = destination;
    rpt.ReportWindowState = 2;
    return rpt.RunReport(error) ? RunResult::Ran : RunResult::Failed;
}

} // namespace masterreports

void mnu_MstRep_Click(int Index)
{
    using namespace masterreports;
    const Entry* e = entry(Index);
    if (!e)
        return;
    frmMasterReport dialog(reportOwner());
    dialog.lblLabel->setText(e->heading);
    execDialog(&dialog);
    DbError error;
    // The refill runs before the cancel check, so the work table is renewed even when the dialog
    // was cancelled, and a failed refill is reported in that case too.
    if (e->refillsWorkTable && !RefillContrTypesRep(&error)) {
        ShowDbError(error);
        return;
    }
    if (dialog.blnCancelled)
        return;
    switch (runEntry(mainReportControl(), *e, dialog.intDestination, &error)) {
    case RunResult::Ran:
        break;
    case RunResult::NoData:
        MsgBox(kNoRules, vb::Information, kMessageTitle);
        break;
    case RunResult::Failed:
        ShowDbError(error);
        break;
    }
}

} // namespace vek
