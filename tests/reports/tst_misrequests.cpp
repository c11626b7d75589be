/*
 * Runs the report request builder over a table of dialog answers and compares the resulting
 * template file, formulas and selection text with literals, character for character. Each table
 * row names an item by menu and index, which is looked up and passed with its answers to
 * buildRequest. Two further tests check that month names don't follow the default locale and that
 * the item table holds the expected number of reports. The server's time is a fixed constant in
 * the answers, so expected texts don't depend on the day the tests run.
 */
#include "TestSupport.h"
#include "reports/MisReports.h"

#include <QtTest>

using namespace vek;
using namespace vek::misreports;

// QTest::addColumn and QFETCH carry these types through Qt's meta-type system, which must know
// them first. The macro has to stand at global scope, so the names are fully qualified despite the
// using directives above.
Q_DECLARE_METATYPE(vek::misreports::Menu)
Q_DECLARE_METATYPE(vek::misreports::Answers)

namespace {

// Day and month differ, so a swapped order would show in the texts. The date also lies outside the
// from and to range used below, so a row shows whether a text took its date from the server or
// from the dialog.
const QDateTime kServer(QDate(2004, 3, 7), QTime(14, 5, 9));
const QString kTitle = QStringLiteral("Title='TALVENOR'");
// The blank after the seconds and the one after the closing quote are part of the expected text.
// QCOMPARE on strings is exact, so trimming either one fails every row that lists this formula.
const QString kDateTime = QStringLiteral("DateTime='07/03/2004 14:05:09 ' ");

// Builds the answers of one dialog run. A date passed as {} is a null QDate and an omitted region
// is an invalid QVariant, which is how the rows express an unanswered field. ctrIds is not set
// here; the row that needs it fills it in afterwards.
Answers dates(QDate d1, QDate d2 = {}, const QString& regionText = {}, QVariant region = {})
{
    Answers a;
    a.date1 = d1;
    a.date2 = d2;
    a.listText = regionText;
    a.listValue = region;
    a.serverTime = kServer;
    return a;
}

} // namespace

// The request of every printing item of the M&IS menus, from the dialog's answers: the texts are
// written out here as the reports have always received them.
class TestMisRequests : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the table by the _data suffix: it calls this slot first, then runs
    // everyItemBuildsItsRequest once for each row. Renaming one without the other breaks the pair.
    void everyItemBuildsItsRequest_data();
    void everyItemBuildsItsRequest();
    void monthNamesAreEnglishWhateverTheLocale();
    void everyPrintingItemNamesATemplate();
};

void TestMisRequests::everyItemBuildsItsRequest_data()
{
    // The values streamed into each row must follow these six columns in order and type. The names
    // must also match the QFETCH variables in the test body.
    QTest::addColumn<Menu>("menu");
    QTest::addColumn<int>("index");
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<QString>("templateFile");
    QTest::addColumn<QStringList>("formulas");
    QTest::addColumn<QString>("selection");

    // The same date appears in two forms: headings pad it, as in 10/01/2003, while selections
    // write date(2003,1,10) without leading zeros.
    const QDate jan31(2003, 1, 31), mar7(2004, 3, 7), apr5(2002, 4, 5);
    const QDate from(2003, 1, 10), to(2003, 2, 28);

    // Registered contractors.
    QTest::newRow("list of registered contractors, 31 January 2003")
        << Menu::RegCtr << 0 << dates(jan31) << "\\Reports\\TCTRLIST.rpt"
        << QStringList{"ForYear='January 2003'"}
        << "{regContractors.dYearOfReg}<=date(2003,1,31) and {regContractors.bActive}=True";
    // The region adds one more term joined by " and ", and that term is built from the value 7.
    // The text "Northern" appears nowhere in the expected request.
    QTest::newRow("list of registered contractors of a region")
        << Menu::RegCtr << 0 << dates(apr5, {}, "Northern", 7) << "\\Reports\\TCTRLIST.rpt"
        << QStringList{"ForYear='April 2002'"}
        << "{regContractors.dYearOfReg}<=date(2002,4,5) and {regContractors.bActive}=True and "
           "{regfUDtls.nRegionID}=7";
    // No date is answered here, so the expected month, March 2004, comes from the server's time.
    // The two ids become terms joined by "or", and the blank after the last one is part of the
    // expected text.
    Answers ids = dates({});
    ids.ctrIds = {12, 40};
    QTest::newRow("multiple registration, ids 12 and 40")
        << Menu::RegCtr << 1 << ids << "\\reports\\ContMultReg.rpt" << QStringList{"ForYear='March 2004'"}
        << "{regContractors.npCtrId}=12 or {regContractors.npCtrId}=40 ";
    // The lower-case true differs from the True of the list rows above, and the comparison is
    // case-sensitive, so the two spellings can't be merged without changing the expectations.
    QTest::newRow("certificates issued") << Menu::RegCtr << 2 << dates({}) << "\\Reports\\Certissd.rpt"
                                         << QStringList{kTitle, kDateTime} << "{regContractors.bActive}=true";

    // The menu's own items.
    QTest::newRow("stale applications")
        << Menu::MISRep << 16 << dates(from, to) << "\\Reports\\rptStaleApp.rpt"
        << QStringList{kTitle, kDateTime,
                       "PageHead='Staled Application Forms between 10/01/2003 and 28/02/2003'"}
        << "{regAppStatuses.dStatus_date}>=date(2003,1,10) and "
           "{regAppStatuses.dStatus_date}<=date(2003,2,28) and "
           "{regAppStatuses.npStatusCode}=45";
    QTest::newRow("contractor details")
        << Menu::MISRep << 17 << dates({}) << "\\Reports\\rptContractorDet.rpt"
        << QStringList{kTitle, kDateTime, "PageHead='Contractor Details'"} << "";
    // With one date the heading reads "Till" and the selection has only an upper bound; the next
    // row has two dates and gets both bounds. "Head = " has blanks around the equals sign here,
    // unlike the "Head=" formulas further down.
    QTest::newRow("contractors report query")
        << Menu::MISRep << 18 << dates(jan31) << "\\Reports\\rptRegContGraph.rpt"
        << QStringList{"Head = 'Query / Report of REGISTERED CONTRACTOR Till January 2003'"}
        << "{regContractors.dYearOfReg}<=date(2003,1,31)";
    QTest::newRow("applicant report query")
        << Menu::MISRep << 19 << dates(from, to) << "\\Reports\\rptApplSubQuery.rpt"
        << QStringList{"Head = 'Query / Report of APPLICATIONS SUBMITTED Between January 2003 - February "
                       "2003'"}
        << "{vApplicationSub.dAppRecptDate}>=date(2003,1,10) and "
           "{vApplicationSub.dAppRecptDate}<=date(2003,2,28)";
    // A blank list text with an invalid value adds no document term, whereas the next row's value
    // 4 does. The two bounds test different fields: the first date applies to dSent_Date, the
    // second to dRecd_Date.
    QTest::newRow("file movements of every kind")
        << Menu::MISRep << 20 << dates(from, to, " ", {}) << "\\Reports\\TFilemov.rpt"
        << QStringList{kTitle, kDateTime}
        << "{regFileMvmtDtls.dSent_Date}>=date(2003,1,10) and {regFileMvmtDtls.dRecd_Date}<=date(2003,2,28)";
    QTest::newRow("file movements of one kind, by its id")
        << Menu::MISRep << 20 << dates(from, to, "Certificate", 4) << "\\Reports\\TFilemov.rpt"
        << QStringList{kTitle, kDateTime}
        << "{regFileMvmtDtls.dSent_Date}>=date(2003,1,10) and {regFileMvmtDtls.dRecd_Date}<=date(2003,2,28) "
           "and "
           "{regFileMvmtDtls.nDocumentID}=4";

    // Applications submitted: both dates, To only, none; each with and without a region.
    const QString sub = QStringLiteral("\\Reports\\TAppSub.rpt");
    // Mixed case, unlike kTitle, and the submitted rows carry no DateTime formula, so kTitle can't
    // stand in for this text.
    const QString talvenor = QStringLiteral("Title='Talvenor'");
    QTest::newRow("submitted, both dates")
        << Menu::MISRep1 << 0 << dates(from, to) << sub
        << QStringList{talvenor, "ForYear='Applications Submitted From 10/01/2003 To "
                                 "28/02/2003'"}
        << "{regProcessing.dAppRecptDate} >= date(2003,1,10) and "
           "{regProcessing.dAppRecptDate} <= date(2003,2,28)";
    QTest::newRow("submitted, both dates, a region")
        << Menu::MISRep1 << 0 << dates(from, to, "Coastal", 2) << sub
        << QStringList{talvenor, "ForYear='Applications Submitted From 10/01/2003 To 28/02/2003'"}
        << "{regProcessing.dAppRecptDate} >= date(2003,1,10) and {regProcessing.dAppRecptDate} <= "
           "date(2003,2,28) and {regfUDtls.nRegionID}=2";
    // Two dates meet in this row: the heading shows the server's 07/03/2004, while the selection
    // is bounded by the dialog's 28 February 2003. The double blank after <= belongs to the
    // one-bound form; the both-dates form has a single blank.
    QTest::newRow("submitted, To only: as of the server's date")
        << Menu::MISRep1 << 0 << dates({}, to) << sub
        << QStringList{talvenor, "ForYear='Applications Submitted as of 07/03/2004'"}
        << "{regProcessing.dAppRecptDate} <=  date(2003,2,28)";
    QTest::newRow("submitted, To only, a region")
        << Menu::MISRep1 << 0 << dates({}, to, "Coastal", 2) << sub
        << QStringList{talvenor, "ForYear='Applications Submitted as of 07/03/2004'"}
        << "{regProcessing.dAppRecptDate} <=  date(2003,2,28) and {regfUDtls.nRegionID}=2";
    // A From date without a To date counts as no date at all: the 10 January passed here reaches
    // neither the formulas nor the selection, and ForYear is left out.
    QTest::newRow("submitted, no date")
        << Menu::MISRep1 << 0 << dates(from, {}) << sub << QStringList{talvenor} << "";
    QTest::newRow("submitted, no date, a region: the term alone after a blank")
        << Menu::MISRep1 << 0 << dates({}, {}, "Coastal", 2) << sub << QStringList{talvenor}
        << " {regfUDtls.nRegionID}=2";

    // The month is in capitals in the title, but the selection uses only the year, and with <=
    // rather than the = of the yearly lists below, so earlier years are included.
    QTest::newRow("temporary applications")
        << Menu::MISRep1 << 1 << dates(jan31) << "\\Reports\\TAppstmp.rpt"
        << QStringList{"Title='LIST OF REGISTERED TEMPORARY CONTRACTORS AS OF JANUARY 2003'"}
        << "{vTempRegCtr.npApplTypeid}=13 and year({vTempRegCtr.dAppRecptDate})<=2003";
    QTest::newRow("first applications")
        << Menu::MISRep1 << 2 << dates(jan31) << "\\Reports\\TApplstf.rpt"
        << QStringList{kTitle, "ForYear='2003'", kDateTime}
        << "{regProcessing.npappltypeid}=11 and year({regProcessing.dAppRecptDate})=2003";
    // This item and the next share one template file; what tells them apart is the page heading
    // and the application type, 12 here and 15 there.
    QTest::newRow("upgrading applications")
        << Menu::MISRep1 << 3 << dates(mar7) << "\\Reports\\TApplstu.rpt"
        << QStringList{kTitle, "PageHead='UPGRADING APPLICATIONS SUBMITTED(2004)'", kDateTime}
        << "{regProcessing.npappltypeid}=12 and year({regProcessing.dAppRecptDate})=2004";
    QTest::newRow("review applications")
        << Menu::MISRep1 << 4 << dates(mar7) << "\\Reports\\TApplstu.rpt"
        << QStringList{kTitle, "PageHead='REVIEW APPLICATIONS(2004)'", kDateTime}
        << "{regProcessing.npappltypeid}=15 and "
           "year({regProcessing.dAppRecptDate})=2004";
    // Shared by the three yearly lists that follow, which differ only in their template. The order
    // matters because lists are compared element by element: ForYear stands before DateTime here.
    const QStringList yearly = {kTitle, "ForYear='2003'", kDateTime};
    const QString inYear = QStringLiteral("year({regProcessing.dAppRecptDate})=2003");
    QTest::newRow("categorywise") << Menu::MISRep1 << 6 << dates(jan31) << "\\Reports\\TApplcat.rpt" << yearly
                                  << inYear;
    QTest::newRow("typewise") << Menu::MISRep1 << 7 << dates(jan31) << "\\Reports\\TApplty.rpt" << yearly
                              << inYear;
    QTest::newRow("classwise") << Menu::MISRep1 << 8 << dates(jan31) << "\\Reports\\TApplcls.rpt" << yearly
                               << inYear;

    // Multiple applications keep the later-application term in every branch.
    const QString mult = QStringLiteral("\\Reports\\rptMultAppl.rpt");
    QTest::newRow("multiple applications, both dates")
        << Menu::MISRep1 << 9 << dates(from, to) << mult
        << QStringList{"Head='Multiple Applications Submitted From 10/01/2003 To 28/02/2003'"}
        << "{vApplSub.dAppRecptDate} >= date(2003,1,10) and {vApplSub.dAppRecptDate} <= date(2003,2,28) and "
           "{vApplSub.npRegProcId} > 1";
    QTest::newRow("multiple applications, both dates, a region")
        << Menu::MISRep1 << 9 << dates(from, to, "Coastal", 2) << mult
        << QStringList{"Head='Multiple Applications Submitted From 10/01/2003 To 28/02/2003'"}
        << "{vApplSub.dAppRecptDate} >= date(2003,1,10) and {vApplSub.dAppRecptDate} <= date(2003,2,28) and "
           "{vApplSub.npRegProcId} > 1 and {regfUDtls.nRegionID}=2";
    QTest::newRow("multiple applications, To only")
        << Menu::MISRep1 << 9 << dates({}, to) << mult
        << QStringList{"Head='Multiple Applications Submitted as of 07/03/2004'"}
        << "{vApplSub.dAppRecptDate} <=  date(2003,2,28) and {vApplSub.npRegProcId} > 1";
    QTest::newRow("multiple applications, To only, a region")
        << Menu::MISRep1 << 9 << dates({}, to, "Coastal", 2) << mult
        << QStringList{"Head='Multiple Applications Submitted as of 07/03/2004'"}
        << "{vApplSub.dAppRecptDate} <=  date(2003,2,28) and {vApplSub.npRegProcId} > 1 and "
           "{regfUDtls.nRegionID}=2";
    // The date terms drop out as in the submitted list, but the selection is never empty, and the
    // formula list is empty because these rows have no Title. Since a term always comes first, a
    // region is joined with " and " and needs no leading blank.
    QTest::newRow("multiple applications, no date")
        << Menu::MISRep1 << 9 << dates(from, {}) << mult << QStringList{} << "{vApplSub.npRegProcId} > 1";
    QTest::newRow("multiple applications, no date, a region: still only later applications")
        << Menu::MISRep1 << 9 << dates({}, {}, "Coastal", 2) << mult << QStringList{}
        << "{vApplSub.npRegProcId} > 1 and {regfUDtls.nRegionID}=2";

    // Application status and deletion.
    QTest::newRow("applicant status: the work table as the last query left it")
        << Menu::MISRep5 << 2 << dates({}) << "\\Reports\\rptAppDet.rpt" << QStringList{} << "";
    // Only the year of 30 November 2004 is used, in both the heading and the selection.
    QTest::newRow("summary of shortfalls")
        << Menu::MISRep5 << 3 << dates(QDate(2004, 11, 30)) << "\\Reports\\rptChkLstSum.rpt"
        << QStringList{kTitle, kDateTime, "Head='Checklist Shortfall Summary for the year (2004)'"}
        << "{regAppChkLstDtls.bSubmitted}=false and year({regProcessing.dAppRecptDate})=2004";
    // The blanks around "= 30" are expected here, while the three status rows below write the code
    // without them, as in "=15".
    QTest::newRow("contractors deleted")
        << Menu::MISRep15 << 2 << dates(from, to) << "\\Reports\\TCTRDelLIST.rpt"
        << QStringList{kTitle, kDateTime,
                       "Head='List of Deleted Contractors between 10/01/2003 and 28/02/2003'"}
        << "{regCtrStatuses.dStatus_date}>=date(2003,1,10) and "
           "{regCtrStatuses.dStatus_date}<=date(2003,2,28) and "
           "{regCtrStatuses.npCtrStatusId} = 30";
    QTest::newRow("suspended") << Menu::MISRep15 << 3 << dates({}) << "\\Reports\\TContDel.rpt"
                               << QStringList{kTitle, kDateTime} << "{regCtrStatuses.npCtrStatusId}=15";
    QTest::newRow("reinstated") << Menu::MISRep15 << 4 << dates({}) << "\\Reports\\TContDel.rpt"
                                << QStringList{kTitle, kDateTime} << "{regCtrStatuses.npCtrStatusId}=20";
    QTest::newRow("voluntary deletion")
        << Menu::MISRep15 << 5 << dates({}) << "\\Reports\\TContDel.rpt" << QStringList{kTitle, kDateTime}
        << "{regCtrStatuses.npCtrStatusId}=25";
}

void TestMisRequests::everyItemBuildsItsRequest()
{
    QFETCH(Menu, menu);
    QFETCH(int, index);
    QFETCH(Answers, answers);
    QFETCH(QString, templateFile);
    QFETCH(QStringList, formulas);
    QFETCH(QString, selection);
    // The row's menu and index must lead to an entry in the item table. The check on the next line
    // ends the row before a null pointer could be dereferenced.
    const Item* it = item(menu, index);
    QVERIFY(it);
    const Request r = buildRequest(*it, answers);
    // A failing QCOMPARE returns at once, so a row reports only its first difference: template,
    // then formulas, then selection, then reset.
    QCOMPARE(r.templateFile, templateFile);
    QCOMPARE(r.formulas, formulas);
    QCOMPARE(r.selection, selection);
    // The status lists of one code start without a reset; every other run starts with one.
    QCOMPARE(r.reset, !(menu == Menu::MISRep15 && index >= 3));
}

void TestMisRequests::monthNamesAreEnglishWhateverTheLocale()
{
    // A default-constructed QLocale takes the current default, so this keeps the setting to be put
    // back.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const Request temp = buildRequest(*item(Menu::MISRep1, 1), dates(QDate(2003, 3, 2)));
    const Request list = buildRequest(*item(Menu::RegCtr, 0), dates(QDate(2003, 3, 2)));
    // The default locale is process-wide. It is restored before the comparisons because a failing
    // QCOMPARE leaves the function, and German would then stay in force for later tests. March is
    // "März" in German, so a localized name would not match.
    QLocale::setDefault(before);
    QCOMPARE(temp.formulas, QStringList{"Title='LIST OF REGISTERED TEMPORARY CONTRACTORS AS OF MARCH 2003'"});
    QCOMPARE(list.formulas, QStringList{"ForYear='March 2003'"});
}

void TestMisRequests::everyPrintingItemNamesATemplate()
{
    // The windows the menus open, and the items that print without a template, are not reports.
    int printing = 0;
    for (const Item& i : items()) {
        // Entries that open a window have no template and hold a name starting with "frm" in their
        // heading. They are skipped before the counter, so the total covers only entries with an
        // .rpt file.
        if (i.ask == Ask::Window) {
            QVERIFY(i.templateFile.isEmpty());
            QVERIFY2(i.heading.startsWith(QLatin1String("frm")), qPrintable(i.caption));
            continue;
        }
        QVERIFY2(i.templateFile.endsWith(QLatin1String(".rpt")), qPrintable(i.caption));
        ++printing;
    }
    // 2 + 1 registered-contractor reports, 5 of the menu's own, 9 application lists, 2 status lists
    // and 4 deletion lists.
    QCOMPARE(printing, 3 + 5 + 9 + 2 + 4);
}

// The class with Q_OBJECT is defined in this source file, so the moc output must be included after
// it; otherwise its meta-object code is missing at link time.
VEK_TEST_MAIN(TestMisRequests)
#include "tst_misrequests.moc"
