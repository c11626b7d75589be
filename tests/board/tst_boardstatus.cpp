/*
 * Checks, on each configured engine, which pending list an application lands on, given its dated
 * status rows and the contractor's own events. Tests write rows through the fixture helpers, then
 * read them back through the list query and through the single-application functions, so both
 * routes have to agree. Every data row starts from a fresh, signed-in and seeded database, which
 * lets the tests reuse application number 1 and reference REF1.
 */
#include "BoardFixture.h"
#include "TestSupport.h"

#include "board/BoardStatus.h"

using namespace vek;
using namespace vek::test::board;

namespace {

// A history entry: status code, day of March, application type written on the row.
struct Entry
{
    int code;
    int day;
    // Rows that give only code and day get type 11; a third value, as in {20, 1, 12}, overrides
    // it.
    qint64 applType = 11;
};

// The order fixes the digit positions in the expected strings: "0100" means the second list,
// BoardSubmission. Reordering it would invalidate the data tables.
const QList<PendingList> kLists{PendingList::ManagementSubmission, PendingList::BoardSubmission,
                                PendingList::ManagementDecision, PendingList::BoardDecision};

// "1000": on the first list only, and so on; each list holding the key counts once.
QString membership(const AppKey& key)
{
    QString flags;
    for (PendingList list : kLists) {
        QList<PendingApplication> rows;
        DbError e;
        if (!listPending(cnVEK(), list, &rows, &e))
            vek::test::failSetUp(e.message());
        // Appends a count rather than a yes/no flag, so an application returned twice by one list
        // gives "2" and fails the comparison.
        flags += QString::number(std::count_if(rows.cbegin(), rows.cend(),
                                               [&](const PendingApplication& a) { return a.key == key; }));
    }
    return flags;
}

// Location and contractor number are fixed; only the reference, code and date vary between events.
void addEvent(const QString& ref, int code, const QDate& date)
{
    sql(QStringLiteral(
            "INSERT INTO regCtrStatuses (cpLocCode, vpRegNoId, npCtrId, npCtrStatusID, dStatus_date)"
            " VALUES ('LOC1', ?, 1, ?, ?)"),
        {ref, code, sqlDate(date)});
}

} // namespace

// Lets the test data table carry a whole history as one column; it has to stand outside the
// anonymous namespace.
Q_DECLARE_METATYPE(QList<Entry>)

class TestBoardStatus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addEngines(); }
    // Qt Test runs this before each data row, not just once per test function, so no history leaks
    // into the next row.
    void init()
    {
        test::useFreshDatabase();
        test::signIn();
        seedCodes();
        sql(QStringLiteral(
            "INSERT INTO regCtrStatusMaster (npCtrStausID, vCtrStatusDesc) VALUES (10, 'blacklisted')"));
    }

    void currentStatusDecidesTheList_data()
    {
        QTest::addColumn<QList<Entry>>("history");
        QTest::addColumn<QString>("lists");
        QTest::addColumn<int>("current");
        QTest::newRow("20 and 25 on one day: waiting for the management")
            << QList<Entry>{{20, 1}, {25, 1}} << "0010" << 25;
        // The date outranks the code: day 5 holds only the 20, so the higher 25 from day 1 is
        // ignored.
        QTest::newRow("a 25 dated before the 20 leaves it evaluated")
            << QList<Entry>{{20, 5}, {25, 1}} << "1000" << 20;
        QTest::newRow("the latest date holds other codes only")
            << QList<Entry>{{25, 1}, {15, 3}} << "0000" << 15;
        // A query that joined both 25 rows would give "0020" here.
        QTest::newRow("two rows of the wanted code: listed once")
            << QList<Entry>{{20, 1}, {25, 2}, {25, 3}} << "0010" << 25;
        QTest::newRow("stale") << QList<Entry>{{20, 1}, {45, 2}} << "0000" << 45;
        // -1 stands for an empty result from GetCurrentAppStatus.
        QTest::newRow("no status at all") << QList<Entry>{} << "0000" << -1;
        // The type 12 row still supplies the current status, 20, although it puts the application
        // on no list.
        QTest::newRow("a row of another application type is no candidate")
            << QList<Entry>{{20, 1, 12}} << "0000" << 20;
        QTest::newRow("management decision recorded: waiting for the board submission")
            << QList<Entry>{{20, 1}, {25, 2}, {30, 3}} << "0100" << 30;
        QTest::newRow("submitted to the board: waiting for its decision")
            << QList<Entry>{{20, 1}, {25, 2}, {30, 3}, {35, 4}} << "0001" << 35;
        // Both codes fall on day 2, so 30 wins over 25 and selects the second list.
        QTest::newRow("the highest code of the latest day counts")
            << QList<Entry>{{25, 2}, {30, 2}} << "0100" << 30;
        QTest::newRow("board decision recorded: on no list")
            << QList<Entry>{{35, 2}, {40, 3}} << "0000" << 40;
    }
    void currentStatusDecidesTheList()
    {
        QFETCH(QList<Entry>, history);
        QFETCH(QString, lists);
        QFETCH(int, current);
        const AppKey key = addApplication(1, QStringLiteral("Alpha Builders"));
        for (const Entry& e : history)
            addStatus(key, e.code, day(e.day), e.applType);
        QCOMPARE(membership(key), lists);
        DbError e;
        QCOMPARE(GetCurrentAppStatus(cnVEK(), key, &e).value_or(-1), current);
        // Separates "no status" from a failed query, which could also yield -1 above.
        QVERIFY(!e);
    }

    void listsShowEveryLocationByNameWithDescriptions()
    {
        // Zulu is added first and has the lower number, yet is expected second. The lower-case
        // "alpha" also rules out a case-sensitive sort, which would put "Z" before "a".
        const AppKey zulu = addApplication(1, QStringLiteral("Zulu Works"), QStringLiteral("LOC1"), 3);
        const AppKey alpha = addApplication(2, QStringLiteral("alpha builders"), QStringLiteral("LOC2"));
        addStatus(zulu, 20, day(1));
        addStatus(alpha, 20, day(1), 11, QStringLiteral("LOC2"));
        QList<PendingApplication> rows;
        QVERIFY(listPending(cnVEK(), PendingList::ManagementSubmission, &rows));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).key, alpha);
        QCOMPARE(rows.at(0).locCode, QStringLiteral("LOC2"));
        QCOMPARE(rows.at(0).classApprovedText, QString()); // no class recommended
        QVERIFY(!rows.at(0).classApproved);
        QCOMPARE(rows.at(1).appName, QStringLiteral("Zulu Works"));
        QCOMPARE(rows.at(1).refNo, QStringLiteral("REF1"));
        QCOMPARE(rows.at(1).typeText, QStringLiteral("Building"));
        QCOMPARE(rows.at(1).classAppliedText, QStringLiteral("Class 2"));
        QCOMPARE(rows.at(1).classApprovedText, QStringLiteral("Class 3"));
    }

    void contractorStatusKeepsOffTheDecisionList_data()
    {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QStringList>("events"); // "reference code day"
        QTest::addColumn<bool>("listed");
        QTest::newRow("no events") << "REF1" << QStringList{} << true;
        // The 10 is neither the highest code nor the last one inserted on day 5; its presence on
        // the latest day is enough.
        QTest::newRow("code 10 among the latest events")
            << "REF1" << QStringList{"REF1 15 5", "REF1 10 5", "REF1 20 5"} << false;
        QTest::newRow("code 10 on an earlier day") << "REF1" << QStringList{"REF1 10 1", "REF1 15 5"} << true;
        QTest::newRow("events only under a longer reference") << "REF1" << QStringList{"REF1/A 10 5"} << true;
        // Unlike the row above, REF1 has an event of its own here, and the 10 under REF1/A falls
        // on that same day 5.
        QTest::newRow("a longer reference's 10 on the latest day counts")
            << "REF1" << QStringList{"REF1 15 5", "REF1/A 10 5"} << false;
        QTest::newRow("letter case does not matter") << "REF1" << QStringList{"ref1 10 5"} << false;
        // Read as a LIKE pattern, the underscore in A_1 would also match AX1 and A%1, whose code
        // 10 would wrongly take the application off the list.
        QTest::newRow("a wildcard in the reference matches only itself")
            << "A_1" << QStringList{"A_1 15 5", "AX1 10 5", "A%1 10 5"} << true;
    }
    void contractorStatusKeepsOffTheDecisionList()
    {
        QFETCH(QString, ref);
        QFETCH(QStringList, events);
        QFETCH(bool, listed);
        const AppKey key = addApplication(1, QStringLiteral("Alpha Builders"));
        // There is no WHERE clause, so this relies on the test having added a single application.
        sql(QStringLiteral("UPDATE regProcessing SET vCtrRefNo = ?"), {ref});
        addStatus(key, 20, day(1));
        // With 25 as the current status the application qualifies for the management decision
        // list, leaving the contractor events to decide the outcome.
        addStatus(key, 25, day(2));
        for (const QString& event : events) {
            // Splitting on spaces means a reference in the event strings can't contain one.
            const QStringList p = event.split(QLatin1Char(' '));
            addEvent(p.at(0), p.at(1).toInt(), day(p.at(2).toInt()));
        }
        QCOMPARE(membership(key), listed ? QStringLiteral("0010") : QStringLiteral("0000"));
        DbError e;
        QCOMPARE(CheckContractorStatus(cnVEK(), key, &e), listed);
        QVERIFY(!e);
    }

    // An unknown key gives a plain false with no error set, so a caller can't tell it from a
    // contractor that is held back.
    void anApplicationWithoutItsRowFailsTheContractorCheck()
    {
        DbError e;
        QVERIFY(!CheckContractorStatus(cnVEK(), AppKey{99, 1}, &e));
        QVERIFY(!e);
    }
};

VEK_TEST_MAIN(TestBoardStatus)
#include "tst_boardstatus.moc"
