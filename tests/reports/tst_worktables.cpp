#include "TestSupport.h"

#include "board/BoardStores.h"
#include "inspection/StaffDetailText.h"
#include "platform/report/ReportEngine.h"
#include "reports/ApplicantQuery.h"
#include "reports/MasterReports.h"
#include "reports/MisReports.h"
#include "reports/QueryReports.h"
#include "shell/VEKDatEnv.h"

#include <functional>

using namespace vek;

namespace {

// The user the program signed in as.
QString s_user;

// Fills or reads the session's work tables on the program's connection, as a window does.
using WorkTableUse = std::function<bool(Connection&, DbError*)>;

// A main type with one sub-type, a class and one application of the clerk's location.
const char* kWorkTablesFixture =
    "INSERT INTO regContrTypes (npTypeId, vTypeDesc, cActive, nMainTypeId) VALUES (1, 'Building Works', 'Y', "
    "0), (2, 'Roads', 'Y', 1);"
    "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (1, 'One', 'Y');"
    "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, dAppRecptDate, nTypeId,"
    " npApplTypeId, nClassApplied) VALUES ('LOC1', 1, 1, 'W/1', 'Work Ltd', '2024-01-01', 1, 11, 1);";

// A report of `templateName` run on the connection.
WorkTableUse reportRun(const QString& templateName)
{
    return [templateName](Connection& cn, DbError* e) {
        report::ReportRequest request;
        request.templateName = templateName;
        report::ReportDocument document;
        return report::runReport(cn, request, &document, e);
    };
}

} // namespace

// The report work tables of a session: a clerk's sign-in makes none, and every fill and report
// that uses them finds them on a session that has not made them yet, the clerk's own on the
// server.
class TestWorkTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addEngines(); }
    void init();

    void aSignInMakesNoWorkTables();
    void everyUseFindsItsWorkTablesOnASessionThatHasNoneYet_data();
    void everyUseFindsItsWorkTablesOnASessionThatHasNoneYet();
};

void TestWorkTables::init()
{
    test::useFreshDatabase();
    test::createTable(QString::fromLatin1(kWorkTablesFixture));
    s_user = test::signInAsAClerk(QStringLiteral("LOC1"));
}

void TestWorkTables::aSignInMakesNoWorkTables()
{
    Connection& cn = cnVEK();
    QVERIFY(cn.isOpen());
    QCOMPARE(test::temporaryTablesOf(cn), 0);
    QVERIFY(!cn.hasWorkTables());
}

void TestWorkTables::everyUseFindsItsWorkTablesOnASessionThatHasNoneYet_data()
{
    QTest::addColumn<WorkTableUse>("use");
    QTest::addColumn<QString>("table"); // the work table it fills, read afterwards
    QTest::addColumn<int>("rows");      // the rows it holds then
    QTest::newRow("the registrations' sample (query reports)")
        << WorkTableUse([](Connection& cn, DbError* e) {
               return queryrep::RefillRegSamp(cn, queryrep::Grouping::Class, e);
           })
        << "tRegSamp" << 1;
    QTest::newRow("the work opportunities (query reports)") << WorkTableUse([](Connection& cn, DbError* e) {
        return queryrep::RefillWorkOpportunityTables(cn, queryrep::WorkOpportunity{}, e);
    }) << "tmpWkOppQRSe" << 1;
    QTest::newRow("the applications at a stage (applicant query)")
        << WorkTableUse([](Connection& cn, DbError* e) {
               return appquery::RefillAppQueryRep(cn, appquery::Stage::ChecklistComplete, e);
           })
        << "tmpAppQueryRep" << 0;
    QTest::newRow("the applicant query's list emptied")
        << WorkTableUse([](Connection& cn, DbError* e) { return appquery::ClearAppQueryRep(cn, e); })
        << "tmpAppQueryRep" << 0;
    QTest::newRow("the contractor details (MIS reports)") << WorkTableUse([](Connection& cn, DbError* e) {
        return misreports::RefillBrdSubDet(cn, QStringLiteral("W/1"), e);
    }) << "tmpBrdSubDet" << 1;
    QTest::newRow("the types with their sub-types (master reports)")
        << WorkTableUse([](Connection&, DbError* e) { return masterreports::RefillContrTypesRep(e); })
        << "tmpContrTypesRep" << 1;
    QTest::newRow("the key staff's details (board paper)") << WorkTableUse([](Connection& cn, DbError* e) {
        return writeStaffDetails(cn, 1, QStringLiteral("W/1"), e);
    }) << "tmpStaffDetPRN" << 0;
    QTest::newRow("the Board's letters (generate letter)") << WorkTableUse([](Connection& cn, DbError* e) {
        int letters = 0;
        QStringList noFees, noClass;
        return DecisionStore(cn, QStringLiteral("LOC1"), s_user)
            .prepareLetter(QDate(2024, 3, 1), &letters, &noFees, &noClass, e);
    }) << "tmpBrdGenLetter" << 0;
    QTest::newRow("a report of a work table no fill of the session wrote")
        << reportRun(QStringLiteral("\\Reports\\MCTRType.rpt")) << "tmpContrTypesRep" << 0;
}

void TestWorkTables::everyUseFindsItsWorkTablesOnASessionThatHasNoneYet()
{
    QFETCH(WorkTableUse, use);
    QFETCH(QString, table);
    QFETCH(int, rows);
    Connection& cn = cnVEK();
    QCOMPARE(test::temporaryTablesOf(cn), 0);
    DbError e;
    QVERIFY2(use(cn, &e), qPrintable(e.message()));
    QVERIFY2(test::temporaryTablesOf(cn) > 0, "the use made no work table");
    const QVariant count = cn.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), {}, &e);
    QVERIFY2(!e, qPrintable(e.message()));
    QCOMPARE(count.toInt(), rows);
    // Used again on the same session, it finds them as it left them.
    QVERIFY2(use(cn, &e), qPrintable(e.message()));
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), rows);
}

VEK_TEST_MAIN(TestWorkTables)
#include "tst_worktables.moc"
