/*
 * Checks the query window's report runs at three levels. Requests are first compared as plain
 * data, with no database behind them. Then the window itself is filled in and its buttons clicked,
 * and the test reads back the work tables and the first page of the preview. Last, requests go
 * straight to PDF files whose text is searched. Tests that use a database start from the same
 * fixture rows, loaded anew by init, so the expected lists hold only as long as those rows stand.
 * Previews are caught from initTestCase on and closed by cleanup.
 */
#include "QueryFixture.h"
#include "ReportTestSupport.h"
#include "TestSupport.h"

#include "platform/ui/DataCombo.h"
#include "reports/ApplicantQuery.h"
#include "reports/ContractorQuery.h"
#include "reports/QueryReports.h"
#include "reports/frmQuery.h"
#include "shell/ReportControl.h"
#include "shell/VEKDatEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace vek;
using queryrep::ApplicationAnswers;
using queryrep::Grouping;

// A type used as a data column must be known to Qt's metatype system before addColumn and QFETCH
// can carry it. The macro has to stand at global scope, hence the full names ahead of the unnamed
// namespace.
Q_DECLARE_METATYPE(vek::queryrep::ApplicationAnswers)
Q_DECLARE_METATYPE(vek::queryrep::Grouping)
Q_DECLARE_METATYPE(vek::misreports::Request)

namespace {

// A fixed server time keeps the datetime formula constant. Day 6 and month 5 differ, so the
// expected '06/05/2024 07:08:09 ' would also show the two being swapped.
const QDateTime kQueryRepServer(QDate(2024, 5, 6), QTime(7, 8, 9));

// The rows of a query as "a|b|c" texts.
QStringList rowsOf(Connection& connection, const QString& sql)
{
    // A query that fails gives the single row "<failed>", so a comparison can tell it from a table
    // that is merely empty.
    QSqlQuery q(connection.database());
    QStringList out;
    if (!connection.exec(q, sql))
        return {QStringLiteral("<failed>")};
    while (q.next()) {
        QStringList cells;
        // NULL is written as "-" while an empty text stays empty, so the expected rows can tell
        // the two apart. Trimming drops any padding blanks around a value.
        for (int c = 0; c < q.record().count(); ++c)
            cells << (q.value(c).isNull() ? QStringLiteral("-") : q.value(c).toString().trimmed());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The two work tables are joined on the class, so a class missing from either one drops out. A row
// count of 3 therefore says that both tables hold the same three classes. The columns are the
// class, then the four carried-over values, then the four secured ones.
QStringList workRows(Connection& connection)
{
    return rowsOf(
        connection,
        QStringLiteral("SELECT c.ClassId, c.CarLocal, c.CarFor, c.TypeID, c.TypeDesc, e.CarLocal, e.CarFor,"
                       " e.TypeID, e.TypeDesc FROM tmpWkOppQRCar c JOIN tmpWkOppQRSe e"
                       " ON e.ClassId = c.ClassId ORDER BY c.ClassId"));
}

// Ordering by contractor and then by application puts the three rows of contractor 100 first,
// which the checks on mid(0, 3) and first() rely on.
QStringList sampleRows(Connection& connection)
{
    return rowsOf(connection, QStringLiteral("SELECT npCtrID, npRegProcId, nExp, nRegionId FROM tRegSamp"
                                             " ORDER BY npCtrID, npRegProcId"));
}

} // namespace

// The query window: its three runs, decided without a window, the work tables they refill, and
// every template of the query windows printed to a PDF.
class TestQueryReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Rows added here are global data: QtTest runs each test function again for each of them, on
    // top of the function's own data rows.
    void initTestCase_data() { test::addEngines(); }
    void init();
    // QtTest calls this after a failed test too, so a preview left open by an early return does
    // not stay on into the next test.
    void cleanup() { test::closePreviews(m_previews); }

    void applicationRuns_data();
    void applicationRuns();
    void groupedRuns_data();
    void groupedRuns();
    void workOpportunityRun();
    void applicationsOfTheYearPrint_data();
    void applicationsOfTheYearPrint();
    void anUnknownStatusIsRefused();
    void threeApplicationsOfOneContractorKeepTheirOwnLabels_data();
    void threeApplicationsOfOneContractorKeepTheirOwnLabels();
    void namesakeRegionsAreGroupedApart();
    void workOpportunityCounts_data();
    void workOpportunityCounts();
    void aRefusedRefillKeepsTheEarlierRowsAndPrintsNothing_data();
    void aRefusedRefillKeepsTheEarlierRowsAndPrintsNothing();
    void everyTemplatePrintsToAPdf();
    void twoConnectionsRefillTheirOwnTables();

private:
    // True for the tests that only build requests and compare them, which lets init leave the
    // database alone.
    static bool noDatabase();
    // Reads the shared report control, so call it straight after the run it is meant to check.
    // Only page 0 is taken: text that moves to a second page would no longer be found.
    QString lastText() const
    {
        return test::squeezed(mainReportControl().lastDocument().pageTexts(0).join(QLatin1Char(' ')));
    }
    QTemporaryDir m_dir;
    QList<QPointer<QWidget>> m_previews;
};

bool TestQueryReports::noDatabase()
{
    // QByteArray makes == compare the characters and not the pointers. The match is by function
    // name, so a renamed test must be renamed here as well, or init builds a database for it
    // again.
    const QByteArray f = QTest::currentTestFunction();
    return f == "applicationRuns" || f == "groupedRuns" || f == "workOpportunityRun";
}

void TestQueryReports::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The list is handed over once for the whole run, and the tests then read their preview counts
    // from it.
    test::catchPreviews(m_previews);
}

void TestQueryReports::init()
{
    if (noDatabase())
        return;
    // The database is replaced first, so that the sign-in and the fixture rows both meet the new
    // one.
    test::useFreshDatabase();
    test::signIn();
    test::createTable(QString::fromLatin1(kQueryFixture));
}

// Each row pairs a set of answers with the exact selection text. The single-answer cases start
// again from none, so an answer from the case before cannot slip into the next.
void TestQueryReports::applicationRuns_data()
{
    QTest::addColumn<ApplicationAnswers>("answers");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("selection");
    // No year is set in none, so the 2003 expected here has to come from the default of
    // ApplicationAnswers.
    const QString base =
        QStringLiteral("{regContrTypes.nMainTypeId}=0 and year({regProcessing.dAppRecptDate})=2003");
    ApplicationAnswers none;
    QTest::newRow("nothing chosen") << none << "\\Reports\\QueryRep.rpt" << base;
    ApplicationAnswers a = none;
    a.categoryId = 2;
    QTest::newRow("category") << a << "\\Reports\\QueryRep.rpt" << base + " and {regContrCat.npCategoryId}=2";
    a = none;
    // This id does not fit in 32 bits: cut down to them it would read 1705032704, and the
    // selection text would differ.
    a.classId = 6000000000LL;
    QTest::newRow("class, a 64-bit id")
        << a << "\\Reports\\QueryRep.rpt" << base + " and {regContrClass.npClassId}=6000000000";
    a = none;
    a.applTypeId = 12;
    QTest::newRow("application type")
        << a << "\\Reports\\QueryRep.rpt" << base + " and {regApplTypes.npApplTypeId}=12";
    a = none;
    // The answers are set in another order than the clauses are expected in: the status comes
    // first here and last in the text. The order belongs to the request builder and not to the
    // caller.
    a.statusCode = 15;
    a.categoryId = 1;
    a.classId = 3;
    a.applTypeId = 11;
    a.year = 2004;
    QTest::newRow("every id and a status, in order")
        << a << "\\Reports\\QueryRep.rpt"
        << "{regContrTypes.nMainTypeId}=0 and year({regProcessing.dAppRecptDate})=2004 and "
           "{regContrCat.npCategoryId}=1 and {regContrClass.npClassId}=3 and {regApplTypes.npApplTypeId}=11 "
           "and "
           "{regAppStatuses.npStatusCode}=15";
    // All the ids and the status of the case before are still set in a. Only the year may reach
    // the selection, and even the main type clause goes, which is why the printed status list can
    // hold applications that the other report leaves out.
    a.statusList = true;
    QTest::newRow("status list ticked: the rest ignored") << a << "\\Reports\\QueryRepStatus.rpt"
                                                          << "year({regProcessing.dAppRecptDate})=2004";
}

void TestQueryReports::applicationRuns()
{
    QFETCH(ApplicationAnswers, answers);
    QFETCH(QString, file);
    QFETCH(QString, selection);
    const misreports::Request r = queryrep::applicationsRequest(answers);
    QCOMPARE(r.templateFile, file);
    QCOMPARE(r.selection, selection);
    QCOMPARE(r.formulas, QStringList{"Title='TALVENOR'"});
    QVERIFY(!r.reset);
}

// Formulas are compared as a list, so their order counts: grpId leads when a grouping is chosen
// and is absent otherwise. Without a grouping PageHead is still sent, but empty, and the year
// appears nowhere.
void TestQueryReports::groupedRuns_data()
{
    QTest::addColumn<Grouping>("grouping");
    QTest::addColumn<QStringList>("formulas");
    QTest::addColumn<QString>("variant");
    const QString title = QStringLiteral("Title='TALVENOR'");
    // The blank before the closing quote and the one after it are both part of the exact text
    // compared.
    const QString at = QStringLiteral("datetime='06/05/2024 07:08:09 ' ");
    QTest::newRow("none") << Grouping::None << QStringList{title, at, "PageHead=''"} << "";
    QTest::newRow("category")
        << Grouping::Category
        << QStringList{"grpId='Category'", title, at,
                       "PageHead='LIST OF REGISTERED CONTRACTORS BY CATEGORY AS OF 2005'"}
        << "Category";
    // Region is expected with the empty variant, just as no grouping is, while category and class
    // each name their own. The grpId formula and the heading are what set the region run apart
    // from the ungrouped one.
    QTest::newRow("region") << Grouping::Region
                            << QStringList{"grpId='Region'", title, at,
                                           "PageHead='LIST OF REGISTERED CONTRACTORS BY REGION AS OF 2005'"}
                            << "";
    QTest::newRow("class") << Grouping::Class
                           << QStringList{"grpId='Class'", title, at,
                                          "PageHead='LIST OF REGISTERED CONTRACTORS BY CLASS AS OF 2005'"}
                           << "Class";
}

void TestQueryReports::groupedRuns()
{
    QFETCH(Grouping, grouping);
    QFETCH(QStringList, formulas);
    QFETCH(QString, variant);
    const misreports::Request r = queryrep::groupedRequest(grouping, 2005, kQueryRepServer);
    QCOMPARE(r.templateFile, QStringLiteral("\\Reports\\RQRegCon.rpt"));
    QCOMPARE(r.formulas, formulas);
    QCOMPARE(r.variant, variant);
    // The run carries no filter of its own, so the work table must have been refilled for the same
    // grouping before it is printed.
    QVERIFY(r.selection.isEmpty());
}

// The two years differ, so a request that swapped them would fail: 2002 must arrive as fromYr and
// 2004 as InYr, both as quoted texts.
void TestQueryReports::workOpportunityRun()
{
    queryrep::WorkOpportunity w;
    w.fromYear = 2002;
    w.inYear = 2004;
    const misreports::Request r = queryrep::workOpportunityRequest(w, kQueryRepServer);
    QCOMPARE(r.templateFile, QStringLiteral("\\Reports\\QRWkOpp.rpt"));
    QCOMPARE(r.formulas, (QStringList{"Title='TALVENOR'", "datetime='06/05/2024 07:08:09 ' ", "fromYr='2002'",
                                      "InYr='2004'"}));
    QVERIFY(r.selection.isEmpty());
}

void TestQueryReports::applicationsOfTheYearPrint_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("statusList");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("shown");
    // 2003: A/100/1 (status 40), A/100/2 (15), D/600/1 (11) of main types; X/500/1's type 2 is a
    // main type too; the Electrical sub type is no main type, so D/600/1 (type 3) is out.
    QTest::newRow("nothing chosen") << ""
                                    << "" << false << QStringList{"A/100/1", "A/100/2", "X/500/1"}
                                    << QStringList{"board decision recorded", "checklist complete"};
    QTest::newRow("category local") << "LOCAL"
                                    << "" << false << QStringList{"A/100/1", "A/100/2"} << QStringList{};
    // The leading blank and the capitals must not matter: the text still has to find "checklist
    // complete", which leaves A/100/2 alone on the list.
    QTest::newRow("current status, typed in another case")
        << ""
        << " Checklist Complete" << false << QStringList{"A/100/2"} << QStringList{};
    // With the list ticked, the typed category and status must neither narrow the result nor be
    // refused. D/600/1 comes in because this run has no main type clause.
    QTest::newRow("status list") << "foreign"
                                 << "stale" << true << QStringList{"A/100/1", "A/100/2", "X/500/1", "D/600/1"}
                                 << QStringList{"Statuses: 10"};
}

void TestQueryReports::applicationsOfTheYearPrint()
{
    QFETCH(QString, category);
    QFETCH(QString, status);
    QFETCH(bool, statusList);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, shown);
    frmQuery w;
    // The status list holds the status table's own descriptions.
    QVERIFY(w.cmbAppStatus->findText(QStringLiteral("checklist complete")) >= 0);
    // Only the year should count. The last day of December is a sharp choice, since a slip of one
    // day would ask for 2004.
    w.dtpYear->setDate(QDate(2003, 12, 31));
    w.dcbCntrctCat->setEditText(category);
    w.cmbAppStatus->setEditText(status);
    w.chkAppStatus->setChecked(statusList);
    test::Messages messages;
    w.cmdPrint->click();
    QCOMPARE(messages.count(), 0);
    QCOMPARE(m_previews.size(), 1);
    const QString text = lastText();
    // Each reference is checked both ways: it must be on the page if listed and missing if not.
    // A/100/3 and O/300/1 are listed in no case, so they must stay out every time. The search is
    // for plain substrings, so a fixture reference such as A/100/10 would be taken for A/100/1.
    for (const char* ref : {"A/100/1", "A/100/2", "A/100/3", "X/500/1", "D/600/1", "O/300/1"})
        QVERIFY2(text.contains(QLatin1String(ref)) == listed.contains(QLatin1String(ref)),
                 qPrintable(QLatin1String(ref) + QStringLiteral(" in: ") + text));
    for (const QString& s : shown)
        QVERIFY2(text.contains(s), qPrintable(text));
}

// A typed text that matches no entry must stop the run with a message naming the field, and no
// preview may open.
void TestQueryReports::anUnknownStatusIsRefused()
{
    frmQuery w;
    w.cmbAppStatus->setEditText(QStringLiteral("APPROVED BY THE BOARD"));
    test::Messages messages;
    w.cmdPrint->click();
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.last().text.contains(QStringLiteral("Applicant Status")),
             qPrintable(messages.last().text));
    QVERIFY(m_previews.isEmpty());
    // The status is emptied first, so the second refusal can only come from the application type.
    // Messages add up in the same object, which is why 2 are expected.
    w.cmbAppStatus->setEditText(QString());
    w.dcbApplType->setEditText(QStringLiteral("nonsense"));
    w.cmdPrint->click();
    QCOMPARE(messages.count(), 2);
    QVERIFY(messages.last().text.contains(QStringLiteral("Application Type")));
    QVERIFY(m_previews.isEmpty());
}

void TestQueryReports::threeApplicationsOfOneContractorKeepTheirOwnLabels_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("order");
    // A row reads contractor, application, label, region id. The label follows the chosen
    // grouping, while the region id stays 1, 2, 2 for contractor 100 whatever is chosen.
    QTest::newRow("categorywise") << "chkContCat"
                                  << QStringList{"100|1|local|1", "100|2|local|2", "100|3|foreign|2"}
                                  << QStringList{"Category: foreign", "A/100/3", "O/300/1",
                                                 "Category: local",   "A/100/1", "A/100/2"};
    // Groups are expected in the order of their names and not of their ids: One, Three, Two.
    QTest::newRow("classwise") << "chkContClass" << QStringList{"100|1|One|1", "100|2|Two|2", "100|3|Three|2"}
                               << QStringList{"Class: One", "A/100/1",    "Class: Three",
                                              "A/100/3",    "Class: Two", "A/100/2"};
    QTest::newRow("regionwise") << "chkContRegion"
                                << QStringList{"100|1|Northern|1", "100|2|Coastal|2", "100|3|Coastal|2"}
                                << QStringList{"Region: Coastal", "A/100/2", "A/100/3", "Region: Northern",
                                               "A/100/1"};
    // With no grouping the label is NULL, shown as "-". The order list is empty, so only the rows
    // and the number of references are checked.
    QTest::newRow("none chosen") << "" << QStringList{"100|1|-|1", "100|2|-|2", "100|3|-|2"} << QStringList{};
}

void TestQueryReports::threeApplicationsOfOneContractorKeepTheirOwnLabels()
{
    QFETCH(QString, option);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, order);
    frmQuery w;
    if (!option.isEmpty())
        w.findChild<QRadioButton*>(option)->setChecked(true);
    test::Messages messages;
    w.cmdContPrint->click();
    QCOMPARE(messages.count(), 0);
    QCOMPARE(m_previews.size(), 1);
    // One row per application of every location, each under its own label.
    const QStringList all = sampleRows(cnVEK());
    QCOMPARE(all.size(), 7);
    QCOMPARE(all.mid(0, 3), rows);
    const QString text = lastText();
    // Each search starts where the last text was found, so the texts must appear in the given
    // order. Classwise, "Class: Three" has to come after A/100/1, and A/100/3 after that heading;
    // a row printed under the wrong heading breaks the chain.
    int at = 0;
    for (const QString& s : order) {
        const int found = text.indexOf(s, at);
        QVERIFY2(found >= 0, qPrintable(s + QStringLiteral(" not after ") + QString::number(at) +
                                        QLatin1String(": ") + text));
        at = found;
    }
    // Exactly three references mean that none of the applications is repeated under a second
    // label.
    QCOMPARE(text.count(QStringLiteral("A/100/")), 3);
}

// Two regions of one name in two countries: two groups, each heading naming its country, the
// applications of each under their own region.
void TestQueryReports::namesakeRegionsAreGroupedApart()
{
    test::sql(QStringLiteral("INSERT INTO Country (CountryCode, CountryName) VALUES (2, 'Kenya')"));
    test::sql(QStringLiteral(
        "INSERT INTO region (Region_Code, Region_Name, Country_Code) VALUES (3, 'Coastal', 2)"));
    // Only application O/300/2 moves to the Kenyan region. A/100/2 and A/100/3 stay in the
    // Tanzanian one, so each of the two groups has something to print.
    test::sql(QStringLiteral("UPDATE regfUDtls SET nRegionID = 3 WHERE vpRefNo = 'O/300/2'"));
    frmQuery w;
    w.chkContRegion->setChecked(true);
    w.cmdContPrint->click();
    QCOMPARE(m_previews.size(), 1);
    // The label takes the country because the name is now shared. Northern is expected below
    // without one, and in the earlier test Coastal stood alone too.
    QVERIFY(sampleRows(cnVEK()).contains(QStringLiteral("300|2|Coastal (Kenya)|3")));
    const QString text = lastText();
    QCOMPARE(text.count(QStringLiteral("Region: ")), 4); // and the applications without a region
    int at = 0;
    for (const char* s : {"Region: Coastal (Kenya)", "O/300/2", "Region: Coastal (Tanzania)", "A/100/2",
                          "A/100/3", "Region: Northern", "A/100/1", "O/300/1"}) {
        const int found = text.indexOf(QLatin1String(s), at);
        QVERIFY2(found >= 0, qPrintable(QLatin1String(s) + QStringLiteral(" not after ") +
                                        QString::number(at) + QLatin1String(": ") + text));
        at = found;
    }
}

void TestQueryReports::workOpportunityCounts_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("in");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("rows");
    // Class, carried over local, foreign, mark; secured local, foreign, mark. The inactive class
    // Old is not listed; contractor 800 has no registration and counts nowhere.
    QTest::newRow("2003, no type") << 2003 << 2003 << ""
                                   << QStringList{"1|1|0|-|-|1|0|-|-", "2|0|0|-|-|0|0|-|-",
                                                  "3|0|0|-|-|0|1|-|-"};
    // The counts are those of the case before: a type does not filter the projects, it only marks
    // the matching class with its id and name, in both tables. The other classes keep NULL there.
    QTest::newRow("2003, Building Works marks class One")
        << 2003 << 2003 << "building works"
        << QStringList{"1|1|0|1|Building Works|1|0|1|Building Works", "2|0|0|-|-|0|0|-|-",
                       "3|0|0|-|-|0|1|-|-"};
    // Theta is local and foreign: its project counts once in each column.
    QTest::newRow("2004, local and foreign")
        << 2004 << 2004 << "Civil Works"
        << QStringList{"1|0|0|-|-|0|0|-|-", "2|1|1|2|Civil Works|1|1|2|Civil Works", "3|0|0|-|-|0|0|-|-"};
    // Each half follows its own year. The secured columns equal those of the 2003 case, while the
    // carried-over ones are all zero for 2002.
    QTest::newRow("carried over from 2002, secured in 2003")
        << 2002 << 2003 << "" << QStringList{"1|0|0|-|-|1|0|-|-", "2|0|0|-|-|0|0|-|-", "3|0|0|-|-|0|1|-|-"};
}

void TestQueryReports::workOpportunityCounts()
{
    QFETCH(int, from);
    QFETCH(int, in);
    QFETCH(QString, type);
    QFETCH(QStringList, rows);
    frmQuery w;
    // Day and month are arbitrary, as the expected rows and the heading depend on the years alone.
    w.dtpWkOppFrom->setDate(QDate(from, 6, 1));
    w.dtpWkOppIn->setDate(QDate(in, 6, 1));
    w.dcbWkContType->setEditText(type);
    test::Messages messages;
    w.cmdGen->click();
    QCOMPARE(messages.count(), 0);
    QCOMPARE(workRows(cnVEK()), rows);
    QCOMPARE(m_previews.size(), 1);
    const QString text = lastText();
    QVERIFY2(text.contains(QStringLiteral("CARRIED OVER FROM %1, SECURED IN %2").arg(from).arg(in)),
             qPrintable(text));
    // Classes without any project still count here: in the 2004 case only class 2 has projects,
    // yet three classes are expected.
    QVERIFY2(text.contains(QStringLiteral("Classes: 3")), qPrintable(text));
}

void TestQueryReports::aRefusedRefillKeepsTheEarlierRowsAndPrintsNothing_data()
{
    QTest::addColumn<bool>("work");
    QTest::newRow("work opportunities") << true;
    QTest::newRow("grouped applications") << false;
}

// The first click fills the tables, the second is made to fail part of the way through. The old
// rows must then come back whole, so clearing and filling have to stand or fall together. For work
// opportunities that spans two tables, since the refusal strikes the second one.
void TestQueryReports::aRefusedRefillKeepsTheEarlierRowsAndPrintsNothing()
{
    QFETCH(bool, work);
    frmQuery w;
    w.chkContCat->setChecked(true);
    w.dtpWkOppFrom->setDate(QDate(2003, 1, 1));
    w.dtpWkOppIn->setDate(QDate(2003, 1, 1));
    QPushButton* button = work ? w.cmdGen : w.cmdContPrint;
    button->click();
    const QStringList before = work ? workRows(cnVEK()) : sampleRows(cnVEK());
    QVERIFY(!before.isEmpty());
    // The first run's preview is removed here, so the later check for an empty list speaks of the
    // second click only.
    test::closePreviews(m_previews);
    m_previews.clear();
    // The second table's third row (or O'Hara's second application) is refused half-way.
    if (work)
        test::refuseRows(QStringLiteral("tmpWkOppQRSe"), QStringLiteral("ClassId"), 3);
    else
        test::refuseRows(QStringLiteral("tRegSamp"), QStringLiteral("npCtrID"), 300);
    // The second run asks for another year and another grouping. Were the answers the same, a
    // refill that went through would leave equal rows, and the comparison at the end would prove
    // nothing.
    w.dtpWkOppIn->setDate(QDate(2004, 1, 1));
    w.chkContRegion->setChecked(true);
    test::Messages messages;
    button->click();
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.last().text.contains(QStringLiteral("refused by the test")),
             qPrintable(messages.last().text));
    QVERIFY(m_previews.isEmpty());
    QCOMPARE(work ? workRows(cnVEK()) : sampleRows(cnVEK()), before);
}

// The work tables are filled by direct calls here, without the window, and before any template is
// printed. Their contents must suit the requests below: the class grouping for RQRegCon and the
// year 2003 for QRWkOpp.
void TestQueryReports::everyTemplatePrintsToAPdf()
{
    DbError e;
    QVERIFY2(queryrep::RefillRegSamp(cnVEK(), Grouping::Class, &e), qPrintable(e.message()));
    queryrep::WorkOpportunity wk;
    wk.fromYear = wk.inYear = 2003;
    QVERIFY2(queryrep::RefillWorkOpportunityTables(cnVEK(), wk, &e), qPrintable(e.message()));
    // A/100/1's history ends at 40 after a board meeting that approved it.
    QVERIFY(cnVEK().exec(
        QStringLiteral("INSERT INTO regMBMeetDtls (cpLocCode, dMeetDate, cpMeetType, nCtrId,"
                       " nDecision, npSNo, nRegProcID) VALUES ('LOC1', '2003-03-20', 'M', 100, 1,"
                       " 1, 1), ('LOC1', '2003-04-20', 'B', 100, 1, 2, 1)")));
    // The approval has to be in place before the refill that follows, which can only pick up what
    // is there when it runs.
    QVERIFY(cnVEK().exec(QStringLiteral("UPDATE regProcessing SET nClassApproved = 2 WHERE npCtrId = 100"
                                        " AND npRegProcId = 1")));
    QVERIFY2(appquery::RefillAppQueryRep(cnVEK(), appquery::Stage::ApprovedNotRegistered, &e),
             qPrintable(e.message()));
    // One template run: the name serves for the PDF path and the failure text, and shown holds
    // texts that must all be found in the file.
    struct Case
    {
        const char* name;
        misreports::Request request;
        QStringList shown;
    };
    ctrquery::Criteria criteria;
    criteria.classId = 3;
    queryrep::ApplicationAnswers apps;
    apps.year = 2003;
    // Copied after the year is set, so both application reports ask for 2003 and differ only in
    // the tick.
    queryrep::ApplicationAnswers statuses = apps;
    statuses.statusList = true;
    const QList<Case> cases = {
        {"RegConCat",
         ctrquery::listRequest(ctrquery::Grouping::Category, 2003, QDate(2024, 1, 1), kQueryRepServer),
         {"TALVENOR", "BY CATEGORY AS OF 2003", "Category: local", "R/100/A", "Category: foreign", "R/300"}},
        {"RegConClass",
         ctrquery::listRequest(ctrquery::Grouping::Class, 2003, QDate(2024, 1, 1), kQueryRepServer),
         {"BY CLASS AS OF 2003", "Class: One", "Class: Three"}},
        {"RegConRegion",
         ctrquery::listRequest(ctrquery::Grouping::Region, 2003, QDate(2024, 1, 1), kQueryRepServer),
         {"BY REGION AS OF 2003", "Region: Coastal", "R/300"}},
        {"RegConType",
         ctrquery::listRequest(ctrquery::Grouping::Type, 2003, QDate(2024, 1, 1), kQueryRepServer),
         {"BY TYPE AS OF 2003", "Type: Building Works", "Type: Civil Works"}},
        {"RegConAppl",
         ctrquery::listRequest(ctrquery::Grouping::Application, 2003, QDate(2024, 1, 1), kQueryRepServer),
         {"BY Application AS OF 2003", "Application type: upgrading"}},
        {"RegConSelCrit",
         ctrquery::criteriaRequest(criteria, kQueryRepServer),
         {"REGISTERED CONTRACTORS", "R/300", "Number of registered contractors: 1"}},
        {"rptAppDet",
         appquery::stageRequest(appquery::Stage::ChecklistComplete),
         {"A/100/1", "Applications: 1"}},
        {"rptBrdPapGen", appquery::stageRequest(appquery::Stage::BoardPaperGenerated), {"A/100/1"}},
        {"rptWaitMgmtApp",
         appquery::stageRequest(appquery::Stage::ApprovedNotRegistered),
         {"Applications waiting for Registration", "A/100/1", "approved"}},
        {"QueryRep",
         queryrep::applicationsRequest(apps),
         {"APPLICATIONS SUBMITTED", "A/100/2", "checklist complete"}},
        {"QueryRepStatus", queryrep::applicationsRequest(statuses), {"A/100/1", "board decision recorded"}},
        {"RQRegCon",
         queryrep::groupedRequest(Grouping::Class, 2003, kQueryRepServer),
         {"BY CLASS AS OF 2003", "Class: Three", "A/100/3", "P.O. Box 1"}},
        {"QRWkOpp",
         queryrep::workOpportunityRequest(wk, kQueryRepServer),
         {"WORK OPPORTUNITIES", "One", "Classes: 3"}},
    };
    // A case lost from the list fails here and does not go unnoticed.
    QCOMPARE(cases.size(), 13);
    for (const Case& c : cases) {
        const QString path = test::reportPdfPath(m_dir.path(), QLatin1String(c.name));
        test::Messages messages;
        test::Dialogs dialogs;
        // The answer to the save dialog is queued before the run starts, because the dialog opens
        // inside runRequest.
        test::saveReportAs(dialogs, path);
        // A new report object for each case keeps the formulas and selection of one request from
        // reaching the next.
        crptVekReg rpt(cnVEK());
        QVERIFY2(misreports::runRequest(rpt, c.request, crptVekReg::File, &e),
                 qPrintable(QLatin1String(c.name) + QStringLiteral(": ") + e.message()));
        const QString text = test::squeezed(test::pdfText(path));
        for (const QString& s : c.shown)
            QVERIFY2(text.contains(s), qPrintable(QLatin1String(c.name) + QStringLiteral(": ") + s +
                                                  QStringLiteral(" not in ") + text));
    }
}

void TestQueryReports::twoConnectionsRefillTheirOwnTables()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("two users share one server only on PostgreSQL");
    // Each clerk refills its own work tables again and again while the other does, and always reads
    // back its own rows.
    const QStringList failures = test::atOnce(2, [](Connection& c, int clerk) {
        DbError err;
        if (!VEKDatEnv::prepareConnection(c, &err))
            return err.message();
        queryrep::WorkOpportunity work;
        // The clerks use different years and groupings, so rows of one that turned up in the
        // tables of the other would be noticed at once.
        work.fromYear = work.inYear = clerk == 0 ? 2003 : 2004;
        const QString sample =
            clerk == 0 ? QStringLiteral("100|1|local|1") : QStringLiteral("100|1|Northern|1");
        // Clerk 0 expects class 1 with its 2003 counts, clerk 1 class 2 with its 2004 counts. Rows
        // are sorted by class, so the clerk's number is also the index of the row to compare.
        const QString counts =
            clerk == 0 ? QStringLiteral("1|1|0|-|-|1|0|-|-") : QStringLiteral("2|1|1|-|-|1|1|-|-");
        for (int round = 0; round < 10; ++round) {
            if (!queryrep::RefillRegSamp(c, clerk == 0 ? Grouping::Category : Grouping::Region, &err) ||
                !queryrep::RefillWorkOpportunityTables(c, work, &err))
                return err.message();
            const QStringList samples = sampleRows(c);
            const QStringList works = workRows(c);
            // The sizes are tested first: the condition stops there on a short list, and first()
            // and at() are not reached.
            if (samples.size() != 7 || samples.first() != sample || works.size() != 3 ||
                works.at(clerk) != counts)
                return QStringLiteral("clerk %1 read %2 / %3")
                    .arg(clerk)
                    .arg(samples.join(QLatin1Char(',')), works.join(QLatin1Char(',')));
        }
        return QString();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

VEK_TEST_MAIN(TestQueryReports)
#include "tst_queryreports.moc"
