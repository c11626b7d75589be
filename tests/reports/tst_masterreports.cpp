/*
 * Drives the master report menu through its real dialogs and checks the printed result, on a
 * database that is emptied and refilled before each test. Most tests go through one helper, which
 * queues answers for the report dialog and the save dialog, clicks the menu entry and hands back
 * the path of the PDF. The data functions then list text that must and must not appear in it. The
 * remaining tests call the work table refill, the menu registration or the preview list directly.
 * Previews are collected in a list shared by all tests, so its size tells whether a report ran.
 */
#include "ReportTestSupport.h"
#include "TestSupport.h"

#include "platform/report/ReportTemplate.h"
#include "platform/report/crptVekReg.h"
#include "reports/MasterReports.h"
#include "reports/ReportCommon.h"
#include "reports/ReportDialogs.h"
#include "shell/MDIVekReg.h"
#include "shell/VEKDatEnv.h"
#include "shell/WindowRegistry.h"

#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace vek {
// Declared by hand, so the signature has to stay equal to the definition it links against.
void registerReports();
}

using namespace vek;

// Code tables and rule tables with rows the selections must leave out: older effective dates,
// sub-types, inactive types, and the other requirement kind on the same date.
static const char* kMasterreportsFixture =
    "INSERT INTO regContrTypes (npTypeId, vTypeDesc, cActive, nMainTypeId) VALUES"
    " (1, 'Building Works', 'Y', 0), (2, 'Civil Works', 'Y', 0), (3, 'Electrical Works', 'N', 0),"
    " (4, 'Roads', 'Y', 2), (5, 'Bridges', 'Y', 2), (6, 'Drainage', 'N', 2), (7, 'Substations', 'Y', 3);"
    "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES"
    " (1, 'Class One', 'Y'), (2, 'Class Two', 'Y'), (7, 'Class Seven', 'N');"
    "INSERT INTO regProfessional_Qualif (npProf_Qualify_Code, vProf_Qualify_Name) VALUES"
    " (1, 'Civil Engineer'), (2, 'Architect'), (3, 'Quantity Surveyor');"
    "INSERT INTO regCritGrpDtl (npCritDtlID, nfkCritGrpId, vCritDetlDesc, nfkTypeID) VALUES (100, 34, 'Site "
    "Engineer', 2);"
    "INSERT INTO regDirMinTechQlf (cpLocCode, npfkTypeId, dpWef_date, nfkQlfId) VALUES"
    " ('LOC1', 1, '2003-07-01', 1), ('LOC1', 2, '2003-07-01', 2), ('LOC1', 4, '2003-07-01', 3),"
    " ('LOC1', 1, '2002-01-01', 3);"
    "INSERT INTO regClassLimit (cpLocCode, nfkCntrTypeId, nfkCntrClassId, dWef_date, vfkCurrency, nLimitAmt) "
    "VALUES"
    " ('LOC1', 1, 1, '2004-01-01', 'USD', 500), ('LOC1', 1, 2, '2004-01-01', 'USD', 250.5),"
    " ('LOC1', 4, 1, '2004-01-01', 'USD', 999), ('LOC1', 2, 1, '2003-01-01', 'USD', 777);"
    "INSERT INTO regFinExpReq (cpLocCode, nfkCntrClassId, dWef_date, nReqTag, nfkTypeId, vfkCurrency, "
    "nParam1, nParam2, nParam3)"
    " VALUES ('LOC1', 1, '2005-03-01', 1, 1, 'USD', 50000000, 100000000, 150000000),"
    " ('LOC1', 2, '2005-03-01', 1, 1, 'USD', 1234567.5, 2, 3),"
    " ('LOC1', 1, '2004-03-01', 1, 2, 'USD', 11, 22, 33),"
    " ('LOC1', 1, '2004-06-15', 2, 1, 'NA', 5, 200000000, 125000000),"
    " ('LOC1', 2, '2004-06-15', 1, 2, 'USD', 444, 555, 666),"
    " ('LOC1', 1, '2003-06-15', 2, 2, 'NA', 9, 8, 7)";

// The expected counts and amounts in the tests below are worked out from the fixture above; a row
// added there can change several of them at once.
class TestMasterReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test reads this as the global data table: each test function is repeated for each row
    // added here, with init() and cleanup() around every repeat.
    void initTestCase_data() { test::addEngines(); }
    void init();
    void cleanup();

    void workTableListsMainTypesWithTheirSubTypes();
    void everyEntryPrintsItsList_data();
    void everyEntryPrintsItsList();
    void cancelPrintsNothing_data();
    void cancelPrintsNothing();
    void okWithoutDestinationPreviews();
    void ruleTableWithoutRowsRunsNoReport();
    void menuIsRegisteredByItsControlArray();
    void mainWindowCarriesTheReportControl();
    void aRuleWhoseCodeIsGoneIsPrintedWithItsId_data();
    void aRuleWhoseCodeIsGoneIsPrintedWithItsId();
    void everyPageOfALongRuleListShowsItsDate();
    void theDirectorsFooterCountsContractorTypes();

private:
    // Runs menu entry `index` through its dialog, choosing "Text File" and saving a PDF.
    QString printToPdf(int index);

    // Holds the PDFs and removes them when the test object is destroyed.
    QTemporaryDir m_dir;
    // QPointer entries turn null when a preview widget is deleted elsewhere, so the list never
    // holds a dangling pointer.
    QList<QPointer<QWidget>> m_previews;
};

void TestMasterReports::initTestCase()
{
    // A temporary directory that could not be created would otherwise show up later as missing
    // PDFs.
    QVERIFY(m_dir.isValid());
    // The templates the program ships, found beside it as the program finds them.
    QString error;
    // An empty path from find() is the failure case, and the error text explains it. Stopping here
    // keeps a missing template from failing every report test one by one.
    QVERIFY2(!report::ReportTemplate::find(QStringLiteral("\\Reports\\MCTRType.rpt"), &error).isEmpty(),
             qPrintable(error));
    // Hooked up once for the whole run; the tests only read the list and cleanup() closes what it
    // holds.
    test::catchPreviews(m_previews);
}

void TestMasterReports::init()
{
    // The database has to be renewed before the fixture goes in, since the fixture inserts fixed
    // ids that would collide with those of the previous test.
    test::useFreshDatabase();
    test::createTable(QString::fromLatin1(kMasterreportsFixture));
}

void TestMasterReports::cleanup()
{
    // Runs after failed tests too, so a preview left open by one test is not counted by the next.
    test::closePreviews(m_previews);
}

// Returns the path whether or not a PDF was written. A failed run therefore shows up in the
// caller, through the page count or the missing text.
QString TestMasterReports::printToPdf(int index)
{
    const QString path = test::reportPdfPath(m_dir.path(), QStringLiteral("entry-%1").arg(index));
    test::Dialogs dialogs;
    // Answers are used in the order they are queued: this one is for the report dialog, and the
    // one added by saveReportAs is for the file dialog that follows it.
    dialogs.then([&](QDialog* d) {
        auto* dlg = qobject_cast<frmMasterReport*>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        // Choosing by text keeps the test independent of the order of the list. A text that is not
        // found gives -1, which clears the choice.
        dlg->cboDestination->setCurrentIndex(dlg->cboDestination->findText(QStringLiteral("Text File")));
        dlg->cmdOK->click();
        return int(QDialog::Accepted);
    });
    test::saveReportAs(dialogs, path);
    test::Messages messages;
    // Both answers must already be queued here, because the click itself opens the dialogs.
    mnu_MstRep_Click(index);
    // A message does not fail the run here; it is logged so that a later failure on the PDF can be
    // explained.
    if (messages.count() > 0)
        qWarning() << messages.texts();
    return path;
}

void TestMasterReports::workTableListsMainTypesWithTheirSubTypes()
{
    // Stale rows go; a description with a quote is stored as it is.
    DbError e;
    // The work tables must be made available on this connection before the insert into one of them
    // below.
    QVERIFY2(cnVEK().useWorkTables(&e), qPrintable(e.message()));
    // A leftover row from an earlier run. It is missing from the expected list, so the refill has
    // to clear the table before filling it.
    QVERIFY(cnVEK().exec(QStringLiteral("INSERT INTO tmpContrTypesRep VALUES ('Old', 'Row')"), {}, &e));
    // The doubled quote is SQL escaping, so the stored text is Owner's Works. A refill that pasted
    // descriptions into its SQL text would break on it.
    QVERIFY(
        cnVEK().exec(QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc, cActive, nMainTypeId) "
                                    "VALUES (8, 'Owner''s Works', 'Y', 0)"),
                     {}, &e));
    QVERIFY2(masterreports::RefillContrTypesRep(&e), qPrintable(e.message()));
    QSqlQuery q;
    QVERIFY(cnVEK().exec(
        q, QStringLiteral("SELECT TypeDesc, SubType FROM tmpContrTypesRep ORDER BY TypeDesc, SubType"), {},
        &e));
    // Each row is joined with a bar, so that a sub-type of one space stays visible in the
    // comparison.
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
    // Electrical Works is inactive and drops out, taking its active sub-type Substations with it.
    // Drainage is inactive too but stays, because only the main type's flag counts. A main type
    // without sub-types gets one row whose sub-type is a single space.
    QCOMPARE(rows, (QStringList{"Building Works| ", "Civil Works|Bridges", "Civil Works|Drainage",
                                "Civil Works|Roads", "Owner's Works| "}));
}

void TestMasterReports::everyEntryPrintsItsList_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("absent");
    // "Page 1 of 1" ties every entry to a single page, so the fixture must stay small enough for
    // each list to fit.
    const QStringList common = {"TALVENOR", "Printed on", "Page 1 of 1"};
    // The fixture inserts no categories; the two counted here are already in the fresh database.
    QTest::newRow("0 categories") << 0 << common + QStringList{"CONTRACTOR CATEGORIES",
                                                               "Category Description",
                                                               "Maximum Classes",
                                                               "local",
                                                               "foreign",
                                                               "Number of categories: 2"}
                                  << QStringList{};
    // The two main types are 1 and 2, and the three sub-types are 4, 5 and 6, all under type 2.
    // Sub-type 7 goes with its inactive main type 3.
    QTest::newRow("1 types") << 1 << common + QStringList{"CONTRACTOR TYPES",
                                                          "Sub-Type",
                                                          "Building Works (no sub-types)",
                                                          "Civil Works",
                                                          "Bridges",
                                                          "Drainage",
                                                          "Roads",
                                                          "Main types: 2 Sub-types: 3"}
                             << QStringList{"Electrical Works", "Substations"};
    // Unlike the type list, this one keeps inactive rows and prints the flag: class 7 appears with
    // N and is counted.
    QTest::newRow("2 classes") << 2
                               << common + QStringList{"CONTRACTOR CLASSES", "Class Description",
                                                       "1 Class One Y", "7 Class Seven N",
                                                       "Number of classes: 3"}
                               << QStringList{};
    QTest::newRow("3 qualifications")
        << 3
        << common + QStringList{"PROFESSIONAL QUALIFICATION", "2 Architect", "1 Civil Engineer",
                                "3 Quantity Surveyor", "Number of qualifications: 3"}
        << QStringList{};
    // Only the detail line comes from the fixture: row 100 sits in group 34 and names type 2,
    // hence "Civil Works" after its text. The groups themselves come with the fresh database.
    QTest::newRow("6 criteria groups")
        << 6
        << common + QStringList{"CRITERIA GROUP AND DETAILS", "34 key staff", "Site Engineer Civil Works",
                                "45 finance", "Criteria groups: 6"}
        << QStringList{};
    // The latest date is 2003-07-01 with rows for types 1, 2 and 4. Type 4 is a sub-type and drops
    // out, leaving two. Qualification 3 is used only by that row and the 2002 one, so its name
    // must not appear.
    QTest::newRow("11 director qualification")
        << 11
        << common + QStringList{"MINIMUM DIRECTOR QUALIFICATION", "With effect from 01 July 2003",
                                "Building Works Civil Engineer LOC1", "Civil Works Architect LOC1",
                                "Number of contractor types: 2"}
        << QStringList{"Roads", "Quantity Surveyor", "2002"};
    // On the latest date, 2004-01-01, type 1 has limits of 500 and 250.5. The 999 belongs to
    // sub-type 4, and the 777 to the date a year earlier.
    QTest::newRow("12 class limit") << 12 << common + QStringList{"CLASS LIMIT PER CONTRACTOR",
                                                                  "With effect from 01 January 2004",
                                                                  "Building Works",
                                                                  "Class One LOC1 USD 500.00",
                                                                  "Class Two LOC1 USD 250.50",
                                                                  "Number of class limits: 2"}
                                    << QStringList{"Roads", "999", "777", "Civil Works"};
    // Takes the rows with nReqTag 1 at their latest date, 2005-03-01. The 11 and the 444 carry the
    // same tag but older dates, and 200,000,000 belongs to tag 2.
    QTest::newRow("13 financial") << 13
                                  << common +
                                         QStringList{
                                             "FINANCIAL REQUIREMENTS",
                                             "With effect from 01 March 2005",
                                             "Building Works",
                                             "Class One USD 50,000,000.00 100,000,000.00 150,000,000.00",
                                             "Class Two USD 1,234,567.50 2.00 3.00",
                                             "Number of requirements: 2"}
                                  << QStringList{"444", "11.00", "Civil Works", "200,000,000"};
    // The latest date has to be sought among the nReqTag 2 rows alone. Over the whole table it
    // would be 2005-03-01, where tag 2 has no row. The 444 row shares the date 2004-06-15 but has
    // tag 1.
    QTest::newRow("14 experience") << 14
                                   << common + QStringList{"EXPERIENCE REQUIREMENTS",
                                                           "With effect from 15 June 2004",
                                                           "Class One 5 200,000,000.00 125,000,000.00",
                                                           "Number of requirements: 1"}
                                   << QStringList{"444", "555", "Civil Works", "50,000,000"};
}

void TestMasterReports::everyEntryPrintsItsList()
{
    QFETCH(int, index);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, absent);
    const QString pdf = printToPdf(index);
    // Checked before the text, so a PDF that was never written fails here and not as a missing
    // word.
    QCOMPARE(test::pdfPageCount(pdf), 1);
    const QString text = test::squeezed(test::pdfText(pdf));
    for (const QString& s : shown)
        QVERIFY2(text.contains(s), qPrintable(QStringLiteral("missing \"%1\" in: %2").arg(s, text)));
    // The absent texts are chosen from rows the selection should skip, so a selection that is too
    // wide fails even though all expected lines are there.
    for (const QString& s : absent)
        QVERIFY2(!text.contains(s), qPrintable(QStringLiteral("unexpected \"%1\" in: %2").arg(s, text)));
    // The report control must report the same page count as the file it saved.
    QCOMPARE(mainReportControl().ReportPageCount(), 1);
}

void TestMasterReports::aRuleWhoseCodeIsGoneIsPrintedWithItsId_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("gone"); // the code removed behind the foreign keys' back
    QTest::addColumn<QString>("line"); // the rule's line, with the id for the code's text
    // The normal line reads "Class Two LOC1 USD 250.50"; with class 2 deleted, the id 2 takes the
    // place of its description.
    QTest::newRow("12 class limit of a gone class") << 12 << "DELETE FROM regContrClass WHERE npClassId = 2"
                                                    << "2 LOC1 USD 250.50";
    QTest::newRow("13 financial requirement of a gone class")
        << 13 << "DELETE FROM regContrClass WHERE npClassId = 2"
        << "2 USD 1,234,567.50 2.00 3.00";
    // Type 1 stands as a group heading above its line, so its id comes just before "Class One" in
    // the extracted text.
    QTest::newRow("14 experience requirement of a gone type")
        << 14 << "DELETE FROM regContrTypes WHERE npTypeId = 1"
        << "1 Class One 5 200,000,000.00";
    // Here the missing code is in the middle of the line: "Civil Works Architect LOC1" becomes
    // "Civil Works 2 LOC1".
    QTest::newRow("11 director qualification of a gone qualification")
        << 11 << "DELETE FROM regProfessional_Qualif WHERE npProf_Qualify_Code = 2"
        << "Civil Works 2 LOC1";
    // With the type row gone there is no nMainTypeId left to tell a main type from a sub-type, yet
    // the rule must still be printed.
    QTest::newRow("12 class limit of a gone type") << 12 << "DELETE FROM regContrTypes WHERE npTypeId = 1"
                                                   << "1 Class One LOC1 USD 500.00";
}

void TestMasterReports::aRuleWhoseCodeIsGoneIsPrintedWithItsId()
{
    QFETCH(int, index);
    QFETCH(QString, gone);
    QFETCH(QString, line);
    // Data written before the codes had their foreign keys.
    const bool sqlite = test::currentEngine() == Engine::SQLite;
    // Both settings belong to the session, so they must be made on the connection that then
    // deletes. In PostgreSQL the replica role keeps the foreign key triggers from firing, and
    // setting it needs a privileged user.
    QVERIFY(cnVEK().exec(sqlite ? QStringLiteral("PRAGMA foreign_keys = OFF")
                                : QStringLiteral("SET session_replication_role = replica")));
    QVERIFY(cnVEK().exec(gone));
    // Enforcement is restored before the report runs. Neither engine rechecks existing rows at
    // this point, so the orphaned rule stays in place.
    QVERIFY(cnVEK().exec(sqlite ? QStringLiteral("PRAGMA foreign_keys = ON")
                                : QStringLiteral("SET session_replication_role = DEFAULT")));
    const QString text = test::squeezed(test::pdfText(printToPdf(index)));
    QVERIFY2(text.contains(line), qPrintable(text));
}

void TestMasterReports::everyPageOfALongRuleListShowsItsDate()
{
    // Adds classes 10 to 129, clear of the fixture's ids 1, 2 and 7. With the two fixture limits
    // that makes 122 lines, all for type 1 and one date, so a single group runs across the pages.
    for (int c = 10; c < 130; ++c) {
        QVERIFY(
            cnVEK().exec(QStringLiteral("INSERT INTO regContrClass (npClassId, vClassDesc) VALUES (?, ?)"),
                         {c, QStringLiteral("Class %1").arg(c)}));
        QVERIFY(cnVEK().exec(
            QStringLiteral("INSERT INTO regClassLimit (cpLocCode, nfkCntrTypeId, nfkCntrClassId, "
                           "dWef_date, vfkCurrency, nLimitAmt) VALUES ('LOC1', 1, ?, "
                           "'2004-01-01', 'USD', ?)"),
            {c, c * 10}));
    }
    const QString pdf = printToPdf(12);
    const int pages = test::pdfPageCount(pdf);
    // Three pages at least, so that there is one in the middle, where neither the start nor the
    // end of the group supplies the heading.
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    // Pages are numbered from 1 here, and each is read alone; the text of the whole file would
    // hide a page without its heading.
    for (int p = 1; p <= pages; ++p) {
        const QString text = test::squeezed(test::pdfText(pdf, p, p));
        QVERIFY2(text.contains(QStringLiteral("With effect from 01 January 2004")),
                 qPrintable(QStringLiteral("page %1: %2").arg(p).arg(text)));
        QVERIFY2(text.contains(QStringLiteral("Building Works")),
                 qPrintable(QStringLiteral("page %1").arg(p)));
    }
}

void TestMasterReports::theDirectorsFooterCountsContractorTypes()
{
    // Two locations name the same type at the latest date: two lines, still two types.
    QVERIFY(cnVEK().exec(
        QStringLiteral("INSERT INTO regDirMinTechQlf (cpLocCode, npfkTypeId, dpWef_date, nfkQlfId) "
                       "VALUES ('LOC2', 1, '2003-07-01', 1)")));
    const QString text = test::squeezed(test::pdfText(printToPdf(11)));
    QVERIFY2(text.contains(QStringLiteral("Building Works Civil Engineer LOC2")), qPrintable(text));
    // With the added row there are three lines at the latest date, for types 1, 2 and 1 again. A
    // footer that counted lines would say 3.
    QVERIFY2(text.contains(QStringLiteral("Number of contractor types: 2")), qPrintable(text));
}

void TestMasterReports::cancelPrintsNothing_data()
{
    // One entry of each kind: a plain code table, the list with a work table, and a rule table
    // chosen by date.
    QTest::addColumn<int>("index");
    QTest::newRow("categories") << 0;
    QTest::newRow("types") << 1;
    QTest::newRow("class limit") << 12;
}

void TestMasterReports::cancelPrintsNothing()
{
    QFETCH(int, index);
    DbError e;
    QVERIFY2(cnVEK().useWorkTables(&e), qPrintable(e.message()));
    // Starts the work table empty, so the row count at the end shows whether this entry filled it.
    QVERIFY(cnVEK().exec(QStringLiteral("DELETE FROM tmpContrTypesRep"), {}, &e));
    const int runsBefore = int(m_previews.size());
    QString heading;
    test::Dialogs dialogs;
    dialogs.then([&](QDialog* d) {
        auto* dlg = qobject_cast<frmMasterReport*>(d);
        // Copied out while the dialog is open, as it may be gone once the click returns.
        heading = dlg->lblLabel->text();
        // A destination is chosen first, so that only the Cancel button can be what keeps the
        // report from running.
        dlg->cboDestination->setCurrentIndex(dlg->cboDestination->findText(QStringLiteral("Window")));
        dlg->cmdCancel->click();
        return int(QDialog::Rejected);
    });
    mnu_MstRep_Click(index);
    QCOMPARE(dialogs.shown(), 1);
    QCOMPARE(heading, masterreports::entry(index)->heading);
    QCOMPARE(int(m_previews.size()), runsBefore);
    // The type list's work table is refilled all the same.
    const int rows = cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM tmpContrTypesRep")).toInt();
    // Entry 1 leaves four rows: one for Building Works, which has no sub-types, and three for the
    // sub-types of Civil Works. The other entries must not touch the table.
    QCOMPARE(rows, index == 1 ? 4 : 0);
}

void TestMasterReports::okWithoutDestinationPreviews()
{
    test::Dialogs dialogs;
    // Presses OK with the destination list as the dialog opened it.
    dialogs.then([](QDialog* d) {
        qobject_cast<frmMasterReport*>(d)->cmdOK->click();
        return int(QDialog::Accepted);
    });
    mnu_MstRep_Click(2);
    QCOMPARE(m_previews.size(), 1);
    QCOMPARE(mainReportControl().lastDocument().title(), QStringLiteral("Contractor Classes"));
    // Pages count from 0 in pageTexts, unlike the page range given to pdfText.
    QVERIFY(mainReportControl().lastDocument().pageTexts(0).contains(QStringLiteral("Class Seven")));
}

void TestMasterReports::ruleTableWithoutRowsRunsNoReport()
{
    DbError e;
    // Removes both tag 2 rows but leaves four with tag 1, so the table itself is not empty. The
    // message must depend on the requirement kind that entry 14 prints.
    QVERIFY(cnVEK().exec(QStringLiteral("DELETE FROM regFinExpReq WHERE nReqTag = 2"), {}, &e));
    test::Dialogs dialogs;
    dialogs.then([](QDialog* d) {
        qobject_cast<frmMasterReport*>(d)->cmdOK->click();
        return int(QDialog::Accepted);
    });
    test::Messages messages;
    mnu_MstRep_Click(14);
    // Comparing the whole list also rules out a second message.
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("No Data found")});
    QCOMPARE(messages.last().title, QStringLiteral("VEK Registration System"));
    QVERIFY(m_previews.isEmpty());
}

void TestMasterReports::menuIsRegisteredByItsControlArray()
{
    // Must come before the lookup below, which finds only handlers that are already registered.
    registerReports();
    const ReportMenuHandler handler = reportMenuHandler(QStringLiteral("mnu_MstRep"));
    QVERIFY(handler);
    test::Dialogs dialogs; // the dialog is cancelled
    // Goes through the range of control array indexes, gaps included; an index without an entry
    // must be accepted quietly.
    for (int index = 0; index <= 15; ++index)
        handler(index);
    // One dialog per printing entry; separators and hidden entries do nothing.
    QCOMPARE(dialogs.shown(), int(masterreports::entries().size()));
    // The nine are 0 to 3, 6 and 11 to 14, the same indexes that the printing test has rows for.
    QCOMPARE(masterreports::entries().size(), 9);
    QVERIFY(!masterreports::entry(7) && !masterreports::entry(8) && !masterreports::entry(15));
    QCOMPARE(titleFormula(), QStringLiteral("Title='TALVENOR'"));
    // The pattern is anchored at both ends, so the blank before the closing quote and the one
    // after it are both required.
    QVERIFY(dateTimeFormula(QStringLiteral("datetime"))
                .contains(QRegularExpression(
                    QStringLiteral("^datetime='\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d ' $"))));
}

void TestMasterReports::mainWindowCarriesTheReportControl()
{
    registerReports();
    MDIVekReg main;
    // Compares addresses: the window must point at the one shared control and not hold a control
    // of its own.
    QCOMPARE(main.crptVekReg, &mainReportControl());
}

// The moc output is included below because the Q_OBJECT class is defined in a source file and not
// in a header.
VEK_TEST_MAIN(TestMasterReports)
#include "tst_masterreports.moc"
