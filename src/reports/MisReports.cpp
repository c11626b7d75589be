/*
 * Runs the management report menus from one table of items. A click finds its item by menu and
 * index, and the item's Ask kind decides what happens next: open a window, show one of three
 * dialogs, or print at once. The answers and the server's time go to buildRequest, which turns
 * them into formulas, a selection, a template and window options without touching the database or
 * the report control. runRequest then applies that request to the control and runs it. The
 * multiple registration list and the contractor details need a database step of their own before
 * the run.
 */
#include "MisReports.h"

#include "ReportCommon.h"
#include "ReportDialogs.h"
#include "platform/db/Recordset.h"
#include "platform/db/SchemaInfo.h"
#include "platform/db/Transaction.h"
#include "platform/report/crptVekReg.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/WaitCursor.h"
#include "shell/ComMod.h"
#include "shell/MDIVekReg.h"
#include "shell/VEKDatEnv.h"

#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QSqlQuery>

namespace vek {

namespace misreports {

namespace {

// Applications Submitted uses this fixed title where the other titled reports call titleFormula().
const QString kTalvenorMixed = QStringLiteral("Title='Talvenor'");

// Makes an item that asks through the parameter dialog. An empty date label means that prepare
// does not show that picker. Each letter of `options` turns on one window option in runRequest,
// and the order of the letters does not matter.
Item mis(Menu menu, int index, const char* caption, const char* heading, const char* date1, const char* date2,
         const char* templateFile, const char* options)
{
    Item i{menu, index, QString::fromUtf8(caption), Ask::MIS, QString::fromUtf8(heading)};
    i.date1Label = QString::fromUtf8(date1);
    i.date2Label = QString::fromUtf8(date2);
    i.templateFile = QString::fromUtf8(templateFile);
    i.windowOptions = QString::fromLatin1(options);
    return i;
}

// Makes an item that asks for nothing but the destination, so its request has to be built without
// dates or a list choice.
Item master(Menu menu, int index, const char* caption, const char* heading, const char* templateFile,
            const char* options = "")
{
    Item i{menu, index, QString::fromUtf8(caption), Ask::Master, QString::fromUtf8(heading)};
    i.templateFile = QString::fromUtf8(templateFile);
    i.windowOptions = QString::fromLatin1(options);
    return i;
}

// Makes an item that opens a window and prints nothing itself; the heading field then carries the
// class name that runItem passes to openWindow.
Item window(Menu menu, int index, const char* caption, const char* className)
{
    return Item{menu, index, QString::fromUtf8(caption), Ask::Window, QString::fromUtf8(className)};
}

// Builds the table in menu order. An index must match the case of the same number in the builder
// for its menu, since that number is the only link between an item and its formulas and selection.
// Fields left unset here keep the defaults of Item.
QVector<Item> makeItems()
{
    QVector<Item> list;
    // Registered contractors.
    Item list0 = mis(Menu::RegCtr, 0, "List of &Registered Contractors", "Registered Contractors", "For ", "",
                     "\\Reports\\TCTRLIST.rpt", "BDEA");
    list0.listLabel = QStringLiteral("Region");
    list0.regions = true;
    list << list0;
    // This item shows no dialog: the contractors to print are found by a query in
    // PrintMultipleRegistration.
    Item multiple{Menu::RegCtr, 1, QStringLiteral("&Multiple Registration"), Ask::Nothing, {}};
    multiple.templateFile = QStringLiteral("\\reports\\ContMultReg.rpt");
    multiple.windowOptions = QStringLiteral("BDEA");
    list << multiple;
    list << master(Menu::RegCtr, 2, "&Certificates Issued", "Certificates Issued", "\\Reports\\Certissd.rpt");
    list << window(Menu::RegCtr, 5, "Contractors Query", "frmReport");

    // Application details.
    Item submitted = mis(Menu::MISRep1, 0, "Applications Submitted", "APPLICATIONS SUBMITTED", "From", "To",
                         "\\Reports\\TAppSub.rpt", "BAED");
    submitted.listLabel = QStringLiteral("Region");
    submitted.regions = true;
    // With noDate the pickers may be left without a date, which period() handles by testing each
    // date for validity.
    submitted.noDate = true;
    list << submitted;
    list << mis(Menu::MISRep1, 1, "Temp. Applications Submitted", "TEMPORARY APPLICATIONS SUBMITTED",
                "For the Year", "", "\\Reports\\TAppstmp.rpt", "BED");
    list << mis(Menu::MISRep1, 2, "New Applications Submitted", "FIRST APPLICATIONS SUBMITTED",
                "For the Year", "", "\\Reports\\TApplstf.rpt", "");
    list << mis(Menu::MISRep1, 3, "Upgrading Applications Submitted", "UPGRADING APPLICATIONS SUBMITTED",
                "For the Year", "", "\\Reports\\TApplstu.rpt", "");
    // Shares its template with the upgrading report above; the application type in the selection,
    // 15 here and 12 there, and the page heading tell them apart.
    list << mis(Menu::MISRep1, 4, "Review Applications", "REVIEW APPLICATIONS", "For the Year", "",
                "\\Reports\\TApplstu.rpt", "");
    list << mis(Menu::MISRep1, 6, "Category wise Applications", "CATEGORYWISE APPLICATIONS SUBMITTED",
                "For the Year", "", "\\Reports\\TApplcat.rpt", "");
    list << mis(Menu::MISRep1, 7, "Contractor Type wise Applications", "TYPEWISE APPLICATIONS SUBMITTED",
                "For the Year", "", "\\Reports\\TApplty.rpt", "");
    list << mis(Menu::MISRep1, 8, "Class wise Applications", "CLASSWISE APPLICATIONS SUBMITTED",
                "For the Year", "", "\\Reports\\TApplcls.rpt", "");
    Item multipleApps = mis(Menu::MISRep1, 9, "Multiple Applications", "MULTIPLE APPLICATIONS SUBMITTED",
                            "From", "To", "\\Reports\\rptMultAppl.rpt", "BED");
    multipleApps.listLabel = QStringLiteral("Region");
    multipleApps.regions = true;
    multipleApps.noDate = true;
    list << multipleApps;
    list << window(Menu::MISRep1, 10, "Applicant Query", "frmApplQuery");

    // Application status.
    list << master(Menu::MISRep5, 2, "Applicant Status", "Applicant Statuses", "\\Reports\\rptAppDet.rpt",
                   "BAD");
    list << mis(Menu::MISRep5, 3, "Summary Of Shortfalls", "Checklist Shortfall Summary", "Year", "",
                "\\Reports\\rptChkLstSum.rpt", "");

    // Deletion.
    Item deleted = mis(Menu::MISRep15, 2, "CONTRACTORS DELETED", "Contractors Deleted", "From Date",
                       "To Date", "\\Reports\\TCTRDelLIST.rpt", "");
    // Both pickers start at the workstation's current date.
    deleted.today = true;
    list << deleted;
    // This item and the next two share one template and differ only by the status code that
    // buildMISRep15 selects on.
    list << master(Menu::MISRep15, 3, "CONTRACTOR SUSPENDED", "Contractors Suspended",
                   "\\Reports\\TContDel.rpt");
    list << master(Menu::MISRep15, 4, "CONTRACTOR REINSTATED", "Contractors Re-InStated",
                   "\\Reports\\TContDel.rpt");
    list << master(Menu::MISRep15, 5, "CONTRACTOR VOLUNTARY DELETION", "Contractors Vouluntarily Deleted",
                   "\\Reports\\TContDel.rpt");

    // The menu's own items.
    Item stale = mis(Menu::MISRep, 16, "&Stale Applications", "Stale Applications", "From Date", "To Date",
                     "\\Reports\\rptStaleApp.rpt", "CAD");
    stale.today = true;
    list << stale;
    Item details{Menu::MISRep, 17, QStringLiteral("Contractor Details"), Ask::Reference,
                 QStringLiteral("Submission Details")};
    details.templateFile = QStringLiteral("\\Reports\\rptContractorDet.rpt");
    list << details;
    list << mis(Menu::MISRep, 18, "Contractors Report Query", "Registered Contractors", "For ", "",
                "\\Reports\\rptRegContGraph.rpt", "BDEA");
    list << mis(Menu::MISRep, 19, "Applicant Report Query", "Registered Contractors", "From ", "To ",
                "\\Reports\\rptApplSubQuery.rpt", "BDEA");
    Item files = mis(Menu::MISRep, 20, "File Movements", "File Movement Register", "From Date", "To Date",
                     "\\Reports\\TFilemov.rpt", "BCAD");
    // A list label without `regions` makes prepare show the document list in place of the region
    // list.
    files.listLabel = QStringLiteral("Document Type");
    list << files;
    list << window(Menu::MISRep, 21, "Application / Contractor Details", "frmAppCtrDet");
    Item query = window(Menu::MISRep, 22, "Query And Report Generation", "frmQuery");
    query.modeless = true;
    list << query;
    return list;
}

// Takes the time already stored in the answers, so that building a request makes no server call.
// The vek:: prefix is needed because this function hides the one of the same name outside.
QString dateTimeFormula(const Answers& a)
{
    return vek::dateTimeFormula(QStringLiteral("DateTime"), a.serverTime);
}

// " and {regfUDtls.nRegionID}=<code>" when a region is chosen; `alone` starts a selection that is
// otherwise empty.
QString regionTerm(const Answers& a, const QString& selection, const QString& alone)
{
    bool ok = false;
    const qint64 code = a.listValue.toLongLong(&ok);
    // Without a chosen text or a numeric id the selection goes back unchanged, so the report
    // covers all regions. With id 7 and a selection S the result is "S and
    // {regfUDtls.nRegionID}=7".
    if (a.listText.isEmpty() || !ok)
        return selection;
    const QString term = QStringLiteral("{regfUDtls.nRegionID}=") + QString::number(code);
    return selection.isEmpty() ? alone + term : selection + QStringLiteral(" and ") + term;
}

// Applications Submitted and Multiple Applications: the period formula and the range selection by
// which pickers hold a date. `head` is the formula's head, `field` the receipt date's field.
void period(const Answers& a, const QString& head, const QString& subject, const QString& field, Request* r)
{
    // With 1 and 31 July 2003 the heading text ends in "From 01/07/2003 To 31/07/2003" and the
    // selection runs from date(2003,7,1) to date(2003,7,31), both days included. With neither date
    // nothing is added, and the caller has to cope with an empty selection.
    if (a.date1.isValid() && a.date2.isValid()) {
        r->formulas << QStringLiteral("%1='%2 From %3 To %4'")
                           .arg(head, subject, periodDate(a.date1), periodDate(a.date2));
        r->selection =
            QStringLiteral("%1 >= %2 and %1 <= %3").arg(field, dateTerm(a.date1), dateTerm(a.date2));
    } else if (a.date2.isValid()) {
        r->formulas << QStringLiteral("%1='%2 as of %3'").arg(head, subject, periodDate(a.serverTime.date()));
        r->selection = QStringLiteral("%1 <=  %2").arg(field, dateTerm(a.date2));
    }
}

// Registered Contractors takes the active registrations up to and including the chosen day,
// narrowed by region if one is chosen. Its selection is never empty, so the `alone` text of
// regionTerm has no effect there.
void buildRegCtr(const Item& item, const Answers& a, Request* r)
{
    switch (item.index) {
    case 0:
        r->formulas << QStringLiteral("ForYear='%1'").arg(monthYear(a.date1));
        r->selection =
            regionTerm(a,
                       QStringLiteral("{regContractors.dYearOfReg}<=%1 and {regContractors.bActive}=True")
                           .arg(dateTerm(a.date1)),
                       {});
        break;
    case 1: {
        r->formulas << QStringLiteral("ForYear='%1'").arg(monthYear(a.serverTime.date()));
        // Ids 12 and 40 give "{regContractors.npCtrId}=12 or {regContractors.npCtrId}=40 ". The
        // list must not be empty, or the selection would be a lone blank that names no contractor;
        // PrintMultipleRegistration returns before this point when nothing was found.
        QStringList terms;
        terms.reserve(a.ctrIds.size());
        for (qint64 id : a.ctrIds)
            terms << QStringLiteral("{regContractors.npCtrId}=") + QString::number(id);
        r->selection = terms.join(QStringLiteral(" or ")) + QLatin1Char(' ');
        break;
    }
    case 2:
        r->formulas << titleFormula() << dateTimeFormula(a);
        r->selection = QStringLiteral("{regContractors.bActive}=true");
        break;
    }
}

// The date ranges here take both end days. These items do not set noDate, and the dates are used
// without a validity check, so an item that allows empty pickers would need one added.
void buildMISRep(const Item& item, const Answers& a, Request* r)
{
    switch (item.index) {
    case 16:
        r->formulas << titleFormula() << dateTimeFormula(a)
                    << QStringLiteral("PageHead='Staled Application Forms between %1 and %2'")
                           .arg(periodDate(a.date1), periodDate(a.date2));
        r->selection =
            QStringLiteral("{regAppStatuses.dStatus_date}>=%1 and {regAppStatuses.dStatus_date}<=%2 and "
                           "{regAppStatuses.npStatusCode}=45")
                .arg(dateTerm(a.date1), dateTerm(a.date2));
        break;
    // There is no selection here: the reference typed in the dialog is not part of the request but
    // is written to tmpBrdSubDet by runItem before the run.
    case 17:
        r->formulas << titleFormula() << dateTimeFormula(a)
                    << QStringLiteral("PageHead='Contractor Details'");
        break;
    case 18:
        r->formulas << QStringLiteral("Head = 'Query / Report of REGISTERED CONTRACTOR Till %1'")
                           .arg(monthYear(a.date1));
        r->selection = QStringLiteral("{regContractors.dYearOfReg}<=%1").arg(dateTerm(a.date1));
        break;
    case 19:
        r->formulas << QStringLiteral("Head = 'Query / Report of APPLICATIONS SUBMITTED Between %1 - %2'")
                           .arg(monthYear(a.date1), monthYear(a.date2));
        r->selection =
            QStringLiteral("{vApplicationSub.dAppRecptDate}>=%1 and {vApplicationSub.dAppRecptDate}<=%2")
                .arg(dateTerm(a.date1), dateTerm(a.date2));
        break;
    case 20: {
        r->formulas << titleFormula() << dateTimeFormula(a);
        // The two limits test different fields: the first date is compared with the day sent, the
        // second with the day received.
        r->selection = QStringLiteral("{regFileMvmtDtls.dSent_Date}>=%1 and {regFileMvmtDtls.dRecd_Date}<=%2")
                           .arg(dateTerm(a.date1), dateTerm(a.date2));
        // The document kind by the list's bound id, not by its description.
        bool ok = false;
        const qint64 id = a.listValue.toLongLong(&ok);
        // Unlike regionTerm, a text without a numeric id does not drop the condition but selects
        // on document id 0, so the report is not silently widened to all kinds.
        if (!a.listText.trimmed().isEmpty())
            r->selection +=
                QStringLiteral(" and {regFileMvmtDtls.nDocumentID}=") + QString::number(ok ? id : 0);
        break;
    }
    }
}

void buildMISRep1(const Item& item, const Answers& a, Request* r)
{
    // Computed ahead of the switch for the yearly reports. Cases 0 and 9 may have no first date,
    // but they use neither string, so the year of an invalid date does not reach a report.
    const QString year = QString::number(a.date1.year());
    const QString yearRange = QStringLiteral("year({regProcessing.dAppRecptDate})=") + year;
    switch (item.index) {
    case 0:
        r->formulas << kTalvenorMixed;
        period(a, QStringLiteral("ForYear"), QStringLiteral("Applications Submitted"),
               QStringLiteral("{regProcessing.dAppRecptDate}"), r);
        // The region term comes after period() because it extends the selection made there. If no
        // date was given, it starts the selection itself, after a single blank.
        r->selection = regionTerm(a, r->selection, QStringLiteral(" "));
        break;
    // Counts everything received up to the end of the chosen year, not just in that year; the
    // month appears in the title alone, as in "AS OF JULY 2003".
    case 1:
        r->formulas << QStringLiteral("Title='LIST OF REGISTERED TEMPORARY CONTRACTORS AS OF %1 %2'")
                           .arg(QLocale(QLocale::English).monthName(a.date1.month()).toUpper(), year);
        r->selection =
            QStringLiteral("{vTempRegCtr.npApplTypeid}=13 and year({vTempRegCtr.dAppRecptDate})<=") + year;
        break;
    // This case and the next two follow one pattern, an application type (11, 12 or 15) joined
    // with the year of receipt. For 2003 the second part reads
    // "year({regProcessing.dAppRecptDate})=2003".
    case 2:
        r->formulas << titleFormula() << QStringLiteral("ForYear='%1'").arg(year) << dateTimeFormula(a);
        r->selection = QStringLiteral("{regProcessing.npappltypeid}=11 and ") + yearRange;
        break;
    case 3:
        r->formulas << titleFormula()
                    << QStringLiteral("PageHead='UPGRADING APPLICATIONS SUBMITTED(%1)'").arg(year)
                    << dateTimeFormula(a);
        r->selection = QStringLiteral("{regProcessing.npappltypeid}=12 and ") + yearRange;
        break;
    case 4:
        r->formulas << titleFormula() << QStringLiteral("PageHead='REVIEW APPLICATIONS(%1)'").arg(year)
                    << dateTimeFormula(a);
        r->selection = QStringLiteral("{regProcessing.npappltypeid}=15 and ") + yearRange;
        break;
    // The three reports select the same applications, those of the year; the difference between
    // them lies in their templates.
    case 6:
    case 7:
    case 8:
        r->formulas << titleFormula() << QStringLiteral("ForYear='%1'").arg(year) << dateTimeFormula(a);
        r->selection = yearRange;
        break;
    case 9: {
        period(a, QStringLiteral("Head"), QStringLiteral("Multiple Applications Submitted"),
               QStringLiteral("{vApplSub.dAppRecptDate}"), r);
        // Only the applications after a contractor's first, whichever pickers hold a date.
        const QString later = QStringLiteral("{vApplSub.npRegProcId} > 1");
        // Added with or without a period, so the selection is not empty by the time the region
        // term is appended.
        r->selection = r->selection.isEmpty() ? later : r->selection + QStringLiteral(" and ") + later;
        r->selection = regionTerm(a, r->selection, {});
        break;
    }
    }
}

void buildMISRep5(const Item& item, const Answers& a, Request* r)
{
    // The other item of this menu, Applicant Status, runs with neither formulas nor a selection.
    if (item.index != 3)
        return;
    const QString year = QString::number(a.date1.year());
    r->formulas << titleFormula() << dateTimeFormula(a)
                << QStringLiteral("Head='Checklist Shortfall Summary for the year (%1)'").arg(year);
    r->selection =
        QStringLiteral("{regAppChkLstDtls.bSubmitted}=false and year({regProcessing.dAppRecptDate})=") + year;
}

void buildMISRep15(const Item& item, const Answers& a, Request* r)
{
    // The title and time come first for every item of this menu, so the heading of the deleted
    // list is the third formula.
    r->formulas << titleFormula() << dateTimeFormula(a);
    switch (item.index) {
    case 2:
        r->formulas << QStringLiteral("Head='List of Deleted Contractors between %1 and %2'")
                           .arg(periodDate(a.date1), periodDate(a.date2));
        r->selection =
            QStringLiteral("{regCtrStatuses.dStatus_date}>=%1 and {regCtrStatuses.dStatus_date}<=%2 and "
                           "{regCtrStatuses.npCtrStatusId} = 30")
                .arg(dateTerm(a.date1), dateTerm(a.date2));
        break;
    case 3:
    case 4:
    case 5: {
        // Indexed by the menu index less 3: suspended (3) takes 15, reinstated (4) takes 20 and
        // voluntary deletion (5) takes 25. A new case needs its code added here, or the lookup
        // would run past the array.
        static const int kCodes[] = {15, 20, 25};
        r->selection = QStringLiteral("{regCtrStatuses.npCtrStatusId}=%1").arg(kCodes[item.index - 3]);
        // These three runs start without ResetReport; the control keeps nothing of an earlier run.
        r->reset = false;
        break;
    }
    }
}

} // namespace

// Gives the menu's control name. The final return is reached only by a value outside the
// enumerators; having no default case lets a compiler warn when a new menu is not handled.
QString menuName(Menu menu)
{
    switch (menu) {
    case Menu::RegCtr:
        return QStringLiteral("mnuRegCtr");
    case Menu::MISRep:
        return QStringLiteral("mnu_MISRep");
    case Menu::MISRep1:
        return QStringLiteral("mnu_MISRep1");
    case Menu::MISRep5:
        return QStringLiteral("mnu_MISRep5");
    case Menu::MISRep15:
        return QStringLiteral("mnu_MISRep15");
    }
    return {};
}

// Built on the first call and not changed afterwards, so the pointers handed out by item() stay
// valid.
const QVector<Item>& items()
{
    static const QVector<Item> list = makeItems();
    return list;
}

// The menu and the index are needed together, since the same index occurs in several menus: 2 is
// Certificates Issued in RegCtr and Applicant Status in MISRep5. Returns null when no item
// matches.
const Item* item(Menu menu, int index)
{
    for (const Item& i : items())
        if (i.menu == menu && i.index == index)
            return &i;
    return nullptr;
}

// Writes a date as a term for a selection, without leading zeros: 1 July 2003 becomes
// "date(2003,7,1)".
QString dateTerm(const QDate& date)
{
    return QStringLiteral("date(%1,%2,%3)").arg(date.year()).arg(date.month()).arg(date.day());
}

// The form for headings that people read, day first: "01/07/2003". Selections use dateTerm.
QString periodDate(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// English month names whatever the workstation's language, for example "July 2003".
QString monthYear(const QDate& date)
{
    return QLocale(QLocale::English).toString(date, QStringLiteral("MMMM yyyy"));
}

// Works from its arguments alone: the caller must have filled in the server time and, for the
// multiple registration list, the contractor ids. An index that its builder does not know still
// yields a request, with template and options but no formulas or selection.
Request buildRequest(const Item& item, const Answers& answers)
{
    Request r;
    r.templateFile = item.templateFile;
    r.windowOptions = item.windowOptions;
    switch (item.menu) {
    case Menu::RegCtr:
        buildRegCtr(item, answers, &r);
        break;
    case Menu::MISRep:
        buildMISRep(item, answers, &r);
        break;
    case Menu::MISRep1:
        buildMISRep1(item, answers, &r);
        break;
    case Menu::MISRep5:
        buildMISRep5(item, answers, &r);
        break;
    case Menu::MISRep15:
        buildMISRep15(item, answers, &r);
        break;
    }
    return r;
}

// Finds contractors that have more than one registration, at least one of them active. Three rows
// with one active qualify; two inactive rows do not. A Null flag counts as not active. The ids are
// distinct because of the grouping, and the list is emptied first, so it holds no old ids after a
// failed query.
bool multipleRegistrationIds(Connection& connection, QList<qint64>* ids, DbError* error)
{
    ids->clear();
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    if (!connection.exec(
            q,
            QStringLiteral("SELECT npCtrId FROM regContractors WHERE npCtrId IS NOT NULL "
                           "GROUP BY npCtrId HAVING COUNT(*) > 1 "
                           "AND SUM(CASE WHEN bActive = 1 THEN 1 ELSE 0 END) > 0 ORDER BY npCtrId"),
            {}, error))
        return false;
    while (q.next())
        ids->append(q.value(0).toLongLong());
    return true;
}

// Leaves exactly one row in the work table: the trimmed reference and its contractor id. If
// several contractors share the reference, one id is taken by the ordering; if none has it, 0 is
// stored, so an unknown reference still gives a row and is not an error here.
bool RefillBrdSubDet(Connection& connection, const QString& refNo, DbError* error)
{
    const QString ref = refNo.trimmed();
    if (!connection.useWorkTables(error))
        return false;
    Transaction tx(connection);
    if (!tx)
        return setError(error, tx.error());
    // The chain stops at the first failure and returns before the commit, so the delete is not
    // committed without its insert.
    if (!connection.exec(QStringLiteral("DELETE FROM tmpBrdSubDet"), {}, error) ||
        !connection.exec(QStringLiteral("INSERT INTO tmpBrdSubDet (npCtrID, vfkRefNo) VALUES (COALESCE("
                                        "(SELECT npCtrId FROM regProcessing WHERE vCtrRefNo = ? "
                                        "ORDER BY npCtrId LIMIT 1), 0), ?)"),
                         {ref, ref}, error) ||
        !analyseWorkTable(connection, QStringLiteral("tmpBrdSubDet"), error))
        return false;
    return tx.commit(error);
}

bool runRequest(crptVekReg& rpt, const Request& request, int destination, DbError* error)
{
    // A request with `reset` off skips both the reset here and the window state below, leaving
    // that state as the control has it.
    if (request.reset)
        rpt.ResetReport();
    // The control numbers its formulas from 1, the list from 0. The order in which the builders
    // add formulas therefore decides their slots.
    for (int i = 0; i < request.formulas.size(); ++i)
        rpt.ReportFormula(i + 1) = request.formulas.at(i);
    rpt.ReportFile = reportTemplatePath(request.templateFile);
    rpt.ApplySelection(request.selection);
    rpt.ReportQueryVariant = request.variant;
    rpt.ReportDestination = destination;
    if (request.reset)
        rpt.ReportWindowState = 2;
    // Letters only turn options on; an option whose letter is absent is not set to false here. Any
    // other letter is ignored.
    for (const QChar option : request.windowOptions) {
        switch (option.toLatin1()) {
        case 'A':
            rpt.WindowOptionA = true;
            break;
        case 'B':
            rpt.WindowOptionB = true;
            break;
        case 'C':
            rpt.WindowOptionC = true;
            break;
        case 'D':
            rpt.WindowOptionD = true;
            break;
        case 'E':
            rpt.WindowOptionE = true;
            break;
        }
    }
    return rpt.RunReport(error);
}

// Copies what the user entered while the dialog still exists. The server time and the contractor
// ids are not among the dialog's answers; run() adds the time.
Answers answersOf(const frmMISReport& dialog)
{
    Answers a;
    a.date1 = dialog.date1();
    a.date2 = dialog.date2();
    a.listText = dialog.dcb3->currentText();
    a.listValue = dialog.dcb3->boundValue();
    return a;
}

namespace {

// Sets the parameter dialog up for `item`: heading, the pickers and the list it shows.
bool prepare(frmMISReport& d, const Item& item)
{
    d.lblLabel->setText(item.heading);
    if (!item.date1Label.isEmpty()) {
        d.lblDate1->setText(item.date1Label);
        d.lblDate1->setVisible(true);
        d.dtpDate1->setVisible(true);
        d.dtpDate1->setEnabled(true);
    }
    if (!item.date2Label.isEmpty()) {
        d.lblDate2->setText(item.date2Label);
        d.lblDate2->setVisible(true);
        d.dtpDate2->setVisible(true);
        d.dtpDate2->setEnabled(true);
    }
    if (item.today) {
        d.dtpDate1->setDate(QDate::currentDate());
        d.dtpDate2->setDate(QDate::currentDate());
    }
    d.allowNoDate(item.noDate);
    if (item.listLabel.isEmpty())
        return true;
    // The document list needs no query here and ends the setup; the code below serves the region
    // list alone.
    if (!item.regions) {
        d.showDocument();
        return true;
    }
    DbError error;
    // Namesake regions are told apart by their country.
    auto regions = std::make_unique<Recordset>(cnVEK(), &d);
    if (!regions->open(QStringLiteral("SELECT r.Region_Code, %1 AS Region_Label FROM region r"
                                      " ORDER BY Region_Label, r.Region_Code")
                           .arg(regionLabelSql(QStringLiteral("r"))),
                       {}, Recordset::Lock::ReadOnly, &error)) {
        ShowDbError(error);
        return false;
    }
    // release() gives up ownership, since the list goes on reading from the recordset after this
    // function ends. The label is what the user sees, and the region code is the bound value that
    // answersOf collects.
    d.dcb3->setRowSource(regions.release(), QStringLiteral("Region_Label"), QStringLiteral("Region_Code"));
    d.lblLabel3->setText(item.listLabel);
    d.lblLabel3->setVisible(true);
    d.dcb3->setVisible(true);
    return true;
}

// Takes the answers by value so that it can add the server time to its own copy. The time is read
// after the dialog has closed, so a long stay in the dialog does not make the printed time stale.
void run(const Item& item, Answers answers, int destination)
{
    answers.serverTime = GetServerDate();
    DbError error;
    if (!runRequest(mainReportControl(), buildRequest(item, answers), destination, &error))
        ShowDbError(error);
}

void PrintMultipleRegistration(const Item& item)
{
    Answers answers;
    {
        WaitCursor wait;
        DbError error;
        if (!multipleRegistrationIds(cnVEK(), &answers.ctrIds, &error)) {
            ShowDbError(error);
            return;
        }
    }
    if (answers.ctrIds.isEmpty()) {
        MsgBox(kNoMultiple, vb::Information, kMessageTitle);
        return;
    }
    WaitCursor wait;
    crptVekReg& rpt = mainReportControl();
    rpt.StartFlag = true;
    rpt.ReportFile.clear();
    answers.serverTime = GetServerDate();
    DbError error;
    // The destination is fixed to the window, because this item has no dialog in which to choose
    // one.
    if (!runRequest(rpt, buildRequest(item, answers), crptVekReg::Window, &error))
        ShowDbError(error);
}

// Each dialog lives on the stack of its case, so its answers and destination are read before the
// case ends. Cancelling a dialog ends the item without a run.
void runItem(Menu menu, int index)
{
    const Item* it = item(menu, index);
    if (!it)
        return;
    switch (it->ask) {
    case Ask::Window:
        // Without a main window the item does nothing. A modeless item opens free-standing, any
        // other window modally.
        if (MDIVekReg* main = mainWindow())
            main->openWindow(it->heading,
                             it->modeless ? MDIVekReg::OpenMode::FreeStanding : MDIVekReg::OpenMode::Modal);
        return;
    case Ask::Nothing:
        PrintMultipleRegistration(*it);
        return;
    case Ask::Master: {
        frmMasterReport dialog(reportOwner());
        dialog.lblLabel->setText(it->heading);
        execDialog(&dialog);
        // Runs with empty answers, so the builders of these items must not rely on dates or a list
        // choice.
        if (!dialog.blnCancelled)
            run(*it, {}, dialog.intDestination);
        return;
    }
    case Ask::Reference: {
        frmContDetrpt dialog(reportOwner());
        dialog.setWindowTitle(it->heading);
        dialog.lblLabel->setText(it->heading);
        dialog.lbl1->setText(QStringLiteral("Reference No. : "));
        dialog.lbl2->setText(QStringLiteral("Name :"));
        execDialog(&dialog);
        if (dialog.blnCancelled)
            return;
        DbError error;
        // The work table is filled after the cancel check and before the run. A failed refill
        // stops here, so the report is not printed from an earlier reference.
        if (!RefillBrdSubDet(cnVEK(), dialog.txtRefNo->text(), &error)) {
            ShowDbError(error);
            return;
        }
        run(*it, {}, dialog.intDestination);
        return;
    }
    case Ask::MIS: {
        frmMISReport dialog(reportOwner());
        if (!prepare(dialog, *it))
            return;
        execDialog(&dialog);
        if (!dialog.blnCancelled)
            run(*it, answersOf(dialog), dialog.intDestination);
        return;
    }
    }
}

} // namespace

} // namespace misreports

// The five handlers differ only in the menu they pass on; an index without an item, such as a
// separator's, is ignored by runItem.
void mnuRegCtr_Click(int Index)
{
    misreports::runItem(misreports::Menu::RegCtr, Index);
}

void mnu_MISRep_Click(int Index)
{
    misreports::runItem(misreports::Menu::MISRep, Index);
}

void mnu_MISRep1_Click(int Index)
{
    misreports::runItem(misreports::Menu::MISRep1, Index);
}

void mnu_MISRep5_Click(int Index)
{
    misreports::runItem(misreports::Menu::MISRep5, Index);
}

void mnu_MISRep15_Click(int Index)
{
    misreports::runItem(misreports::Menu::MISRep15, Index);
}

} // namespace vek
