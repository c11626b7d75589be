// The stores of the class requirements: the requirement sets, the class limits with the
// requirements derived from them, and the directors' minimum qualification.

#include "RequirementsFixture.h"
#include "RightsRecord.h"

#include "requirements/ClassLimits.h"
#include "requirements/DirectorQualifications.h"
#include "requirements/Requirements.h"
#include "shell/VEKDatEnv.h"

#include <QMutex>
#include <QThread>

using namespace vek;
using namespace vek::test;
using namespace vek::test::requirements;

namespace {

// Runs the requirement, class limit and director qualification stores against a database that is
// rebuilt before each test. A typical test seeds rows, calls a store and compares the whole table,
// read back as lines of text, so a row that should have stayed untouched is checked along with the
// changed ones. Failure tests take a snapshot first, make the database or the store refuse one
// value and expect the snapshot back. The concurrency tests run the same save from several
// threads, each with its own connection. The two label and number tests need no store at all.
const QDate kD1(2024, 1, 1);
// Must stay later than kD1: the tests of the latest set and of the derivation rely on that order.
const QDate kD2(2024, 6, 1);
// A fixed date handed to the saves as their update stamp, so that a test can count the rows a save
// wrote without depending on the real day.
const QDate kToday(2025, 5, 5);
const QString kLoc = QStringLiteral("LOC1");

// The clerk the program is signed in as (init): the stamp of what the stores save.
QString& clerk()
{
    // Assigned in init() before each test and only read afterwards, which is why the worker
    // threads of saveAtOnce may read it without a lock.
    static QString user;
    return user;
}

// Each array is {class id, param1, param2, param3}. The id travels as a double and is turned back
// into an integer, which is exact for the small ids used here.
QList<RequirementRow> rowsOf(const QList<std::array<double, 4>>& rows)
{
    QList<RequirementRow> out;
    for (const auto& r : rows)
        out.append(RequirementRow{qint64(r[0]), {r[1], r[2], r[3]}});
    return out;
}

// Runs `save` on `users` connections of their own at once, `rounds` times each; returns the errors.
QStringList saveAtOnce(int users, int rounds,
                       const std::function<bool(Connection&, int user, DbError*)>& save)
{
    // Taken on the test's own thread before any worker exists; the workers then only read it.
    const DataSource source = currentDataSource();
    // Guards `errors`, the one object that several workers change.
    QMutex mutex;
    QStringList errors;
    QList<QThread*> threads;
    // The locals are captured by reference, which holds because the function waits for all threads
    // before it returns. `u` is captured by value, since the loop changes it while earlier threads
    // still need their own number.
    for (int u = 0; u < users; ++u)
        threads << QThread::create([&, u] {
            // Made inside the thread that uses it and under a name of its own, clerk_0 to clerk_3
            // for four users.
            Connection conn(QStringLiteral("clerk_%1").arg(u), source);
            for (int i = 0; i < rounds; ++i) {
                // A new error object each round, so a message belongs to the save that failed and
                // not to an earlier one.
                DbError e;
                // A failed save does not end the worker: the remaining rounds still run, so 4
                // users with 6 rounds make 24 saves and can report up to 24 errors.
                if (!save(conn, u, &e)) {
                    const QMutexLocker lock(&mutex);
                    errors << e.message();
                }
            }
        });
    // Started only after all of them are created, so that the saves overlap as much as possible.
    for (QThread* t : threads)
        t->start();
    // A QThread must not be destroyed while it runs, so each is waited for before it is deleted.
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    // No lock is needed here, as no worker is left.
    return errors;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and the last slot depends on
// that because it looks at what the others wrote. Slots ending in _data supply the rows for the
// slot of the same name; init() runs again before every test and every row.
class TestRequirementStores : public QObject
{
    Q_OBJECT
private slots:
    // Global test data: Qt Test runs each test once for every row added here.
    void initTestCase_data() { addEngines(); }
    void init()
    {
        // Comes first, because the sign-in and the codes go into the new database. Tests that
        // expect names such as C1 or MSc without seeding them rely on this set-up.
        useFreshDatabase();
        clerk() = signInAsAClerk(QStringLiteral("LOC1"));
        seedCodes();
    }

    // Requirement sets.
    void typedNumbers_data();
    void typedNumbers();
    void theLatestSetOfTheTypeOverAllLocations();
    void aSaveUpdatesStoredClassesAndInsertsTheOthers();
    void aFailingSaveStoresNothing();
    void aFinancialSaveLeavesTheExperienceRowsAloneAndTheReverse();
    void deleteRemovesTheTypesSetOfTheTagAndDateOnly();

    // Class limits and their derivation.
    void limitsLoadExactlyTheDateAndLocation();
    void aLimitSaveWritesItsOwnLocationOnly();
    void derivedAmounts_data();
    void derivedAmounts();
    void derivationFollowsTheSavedSetNotALaterOneElsewhere();
    void derivationOverwritesTheRequirementAtTheDateAndKeepsItsLocation();
    void ofSeveralFactorRowsTheLastInFactorOrderWinsAndEmptyOnesArePassedOver();
    void aSaveThatWritesNoLimitDerivesNothing();
    void aFailingDerivationLeavesNeitherLimitsNorRequirements();
    void aLimitWhoseRequirementsDoNotFitIsRefusedInWords_data();
    void aLimitWhoseRequirementsDoNotFitIsRefusedInWords();
    void deletingLimitsLeavesTheDerivedRequirements();

    // Directors' qualification.
    void numberedLabels();
    void typeRowsListEachMainTypeFollowedByItsSubTypes();
    void qualificationSaveInsertsUpdatesAndDeletes();
    void aFailingQualificationSaveStoresNothing();

    // Several clerks at once.
    void clerksSavingOneRequirementSetAtOnceBothLand();
    void clerksSavingOneClassLimitSetAtOnceBothLand();
    // Last: what the suite's tests made the program write uses each right it proves.
    void theRightsItsPathsNeedAreUsed();
};

// One text feeds two conversions: `amount` is what wholeAmount gives, rounded to a whole number,
// and `years` what yearsValue gives, with the fraction kept.
void TestRequirementStores::typedNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<double>("years");
    QTest::newRow("separators belong to the number, halves away from zero")
        << "1,500.50" << qint64(1501) << 1500.5;
    QTest::newRow("an amount as the grid shows it") << "1,500.00" << qint64(1500) << 1500.0;
    // Tells the two usual roundings apart: rounding halves to the even neighbour would give 12.
    QTest::newRow("12.5 rounds up") << "12.5" << qint64(13) << 12.5;
    QTest::newRow("below a half rounds down") << "0.49" << qint64(0) << 0.49;
    QTest::newRow("millions with separators") << "1,500,000" << qint64(1500000) << 1500000.0;
    QTest::newRow("years keep their fraction") << "2.5" << qint64(3) << 2.5;
    QTest::newRow("the leading number of a text") << "7 yrs" << qint64(7) << 7.0;
    QTest::newRow("an emptied cell is 0") << "" << qint64(0) << 0.0;
    // Text without a number is not reported as an error; both conversions simply give 0.
    QTest::newRow("no number is 0") << "abc" << qint64(0) << 0.0;
}

void TestRequirementStores::typedNumbers()
{
    QFETCH(QString, text);
    QFETCH(qint64, amount);
    QFETCH(double, years);
    // The integers are compared exactly. QCOMPARE allows doubles a tiny relative difference, yet
    // an expected 0.0 still has to be 0.
    QCOMPARE(wholeAmount(text), amount);
    QCOMPARE(yearsValue(text), years);
}

// The set shown for a type is the one with its latest date, whatever the location. The test goes
// from no rows, to experience rows among decoys, to the financial tag.
void TestRequirementStores::theLatestSetOfTheTypeOverAllLocations()
{
    RequirementStore store(cnVEK());
    DbError e;
    // A type without rows: no date, no values.
    std::optional<RequirementSet> set = store.latestSet(ReqTag::Experience, 1, &e);
    // An empty optional would mean that the query failed. Finding no rows is a success with an
    // invalid date.
    QVERIFY(set);
    QVERIFY(!set->date.isValid());
    QVERIFY(set->byClass.isEmpty());

    seedRequirement(kLoc, 1, 1, 2, kD1, 5, 100, 200, QStringLiteral("NA"));
    seedRequirement(kLoc, 1, 2, 2, kD1, 6, 300, 400, QStringLiteral("NA"));
    // The latest set of the type is another location's and holds class 1 only.
    seedRequirement(QStringLiteral("LOC2"), 1, 1, 2, kD2, 7, 500, 600, QStringLiteral("NA"));
    // Neither the other tag nor another type counts.
    seedRequirement(kLoc, 1, 1, 1, kD2.addDays(9), 1, 1, 1);
    // Counting this row or the one before it would move the latest date to kD2 plus nine days,
    // 2024-06-10, and break the comparison below.
    seedRequirement(kLoc, 2, 1, 2, kD2.addDays(9), 1, 1, 1);
    set = store.latestSet(ReqTag::Experience, 1, &e);
    QVERIFY2(set, qPrintable(e.message()));
    QCOMPARE(set->date, kD2);
    // Class 2 has a row at kD1 only. It is not carried over, since a set is made of the rows of
    // one date.
    QCOMPARE(set->byClass.keys(), QList<qint64>{1});
    QCOMPARE(set->byClass.value(1).param1, 7.0);
    QCOMPARE(set->byClass.value(1).param3, 600.0);

    // Older than the financial row seeded above at kD2 plus nine days, so neither its date nor its
    // EUR may appear in the result.
    seedRequirement(kLoc, 1, 2, 1, kD1, 10, 20, 30, QStringLiteral("EUR "));
    set = store.latestSet(ReqTag::Financial, 1, &e);
    QCOMPARE(set->date, kD2.addDays(9));
    QCOMPARE(set->currency, QStringLiteral("LKR"));
}

// A stored requirement is found by type, class, tag and date; its location plays no part in the
// match. What is found is updated in place and what is not found is inserted at the saving
// location.
void TestRequirementStores::aSaveUpdatesStoredClassesAndInsertsTheOthers()
{
    // Class 1 has a row at the date, written at another location; class 2 has none.
    seedRequirement(QStringLiteral("LOC2"), 1, 1, 1, kD1, 1, 1, 1, QStringLiteral("USD"));
    // The same type, class and tag at another date: the save at kD1 must leave its USD and its 8 8
    // 8 alone.
    seedRequirement(kLoc, 1, 1, 1, kD2, 8, 8, 8, QStringLiteral("USD"));
    RequirementStore store(cnVEK());
    DbError e;
    QVERIFY2(store.save(ReqTag::Financial, 1, kD1, QStringLiteral(" LKR "),
                        rowsOf({{1, 1501, 2, 3}, {2, 4, 5, 6}}), kLoc, clerk(), kToday, &e),
             qPrintable(e.message()));
    // The first row takes the new values and the trimmed currency but stays at LOC2; only the new
    // class 2 row gets LOC1.
    QCOMPARE(requirementRows(), (QStringList{QStringLiteral("LOC2 1/1/1/2024-01-01 LKR 1501 2 3"),
                                             QStringLiteral("LOC1 1/1/1/2024-06-01 USD 8 8 8"),
                                             QStringLiteral("LOC1 1/2/1/2024-01-01 LKR 4 5 6")}));
    // Two rows carry the clerk and the day: the updated one and the inserted one. The row at kD2
    // was not written, so it is not stamped.
    QCOMPARE(scalar(QStringLiteral(
                        "SELECT COUNT(*) FROM regFinExpReq WHERE vfkUserId = ? AND dLast_Update_date = ?"),
                    {clerk(), sqlDate(kToday)})
                 .toInt(),
             2);
}

// A set is saved as a whole or not at all.
void TestRequirementStores::aFailingSaveStoresNothing()
{
    seedRequirement(kLoc, 1, 1, 2, kD1, 1, 1, 1, QStringLiteral("NA"));
    const QStringList before = requirementRows();
    // Makes the database refuse class 9. It is the last row of the save below, after one that
    // would update class 1 and one that would insert class 2, so both of these have to be undone.
    refuseRows(QStringLiteral("regFinExpReq"), QStringLiteral("nfkCntrClassId"), 9);
    RequirementStore store(cnVEK());
    DbError e;
    QVERIFY(!store.save(ReqTag::Experience, 1, kD1, QString(),
                        rowsOf({{1, 5, 5, 5}, {2, 6, 6, 6}, {9, 7, 7, 7}}), kLoc, clerk(), kToday, &e));
    QVERIFY(e.isError());
    QCOMPARE(requirementRows(), before);
}

// The two tags share one table, so a type and class can have a financial row (tag 1) and an
// experience row (tag 2) at the same date. A save must touch its own tag only.
void TestRequirementStores::aFinancialSaveLeavesTheExperienceRowsAloneAndTheReverse()
{
    seedRequirement(QStringLiteral("LOC2"), 1, 1, 2, kD1, 5, 100, 200, QStringLiteral("USD"));
    seedRequirement(QStringLiteral("LOC2"), 1, 1, 1, kD1, 10, 20, 30, QStringLiteral("USD"));
    RequirementStore store(cnVEK());
    DbError e;
    QVERIFY(store.save(ReqTag::Financial, 1, kD1, QStringLiteral("LKR"), rowsOf({{1, 11, 21, 31}}), kLoc,
                       clerk(), kToday, &e));
    QCOMPARE(requirementRows(), (QStringList{QStringLiteral("LOC2 1/1/1/2024-01-01 LKR 11 21 31"),
                                             QStringLiteral("LOC2 1/1/2/2024-01-01 USD 5 100 200")}));
    // The experience save keeps the row's currency and location.
    QVERIFY(store.save(ReqTag::Experience, 1, kD1, QStringLiteral("EUR"),
                       rowsOf({{1, 2.5, 101, 201}, {2, 1, 2, 3}}), kLoc, clerk(), kToday, &e));
    // The EUR passed in is stored nowhere: the updated experience row keeps USD and the inserted
    // one gets NA. The 2.5 years keep their fraction.
    QCOMPARE(requirementRows(), (QStringList{QStringLiteral("LOC2 1/1/1/2024-01-01 LKR 11 21 31"),
                                             QStringLiteral("LOC2 1/1/2/2024-01-01 USD 2.5 101 201"),
                                             QStringLiteral("LOC1 1/2/2/2024-01-01 NA 1 2 3")}));
}

// Of the five rows, the first two match and go although they belong to different locations. Each
// of the others differs in exactly one part of the key: the date, the type or the tag.
void TestRequirementStores::deleteRemovesTheTypesSetOfTheTagAndDateOnly()
{
    seedRequirement(kLoc, 1, 1, 2, kD1, 1, 1, 1);
    seedRequirement(QStringLiteral("LOC2"), 1, 2, 2, kD1, 1, 1, 1);
    seedRequirement(kLoc, 1, 1, 2, kD2, 1, 1, 1);
    seedRequirement(kLoc, 2, 1, 2, kD1, 1, 1, 1);
    seedRequirement(kLoc, 1, 1, 1, kD1, 1, 1, 1);
    RequirementStore store(cnVEK());
    DbError e;
    QCOMPARE(store.typeHasSetAt(ReqTag::Experience, 1, kD1, &e), std::optional<bool>(true));
    // The result is the number of rows removed, which here spans LOC1 and LOC2.
    QCOMPARE(store.deleteSet(ReqTag::Experience, 1, kD1, &e), std::optional<int>(2));
    QCOMPARE(requirementRows(), (QStringList{QStringLiteral("LOC1 1/1/1/2024-01-01 LKR 1 1 1"),
                                             QStringLiteral("LOC1 1/1/2/2024-06-01 LKR 1 1 1"),
                                             QStringLiteral("LOC1 2/1/2/2024-01-01 LKR 1 1 1")}));
    // Rows of the tag at the date remain for another type: New stays refused there, Delete finds
    // nothing more of this type.
    QCOMPARE(store.typeHasSetAt(ReqTag::Experience, 1, kD1, &e), std::optional<bool>(false));
    QCOMPARE(store.anyAtDate(ReqTag::Experience, kD1, &e), std::optional<bool>(true));
    // An experience row does exist at kD2, so this shows that the tag is part of the question.
    QCOMPARE(store.anyAtDate(ReqTag::Financial, kD2, &e), std::optional<bool>(false));
}

// Unlike requirement sets, limits belong to a location: of the four rows seeded, one fails on the
// date and one on the location, which leaves two cells.
void TestRequirementStores::limitsLoadExactlyTheDateAndLocation()
{
    // Stored with a trailing blank, which load must trim: the currency is expected as plain USD.
    seedLimit(kLoc, 1, 1, kD1, 500, QStringLiteral("USD "));
    seedLimit(kLoc, 2, 2, kD1, 12.5, QStringLiteral("USD "));
    seedLimit(kLoc, 1, 1, kD2, 900);
    seedLimit(QStringLiteral("LOC2"), 1, 2, kD1, 700, QStringLiteral("EUR"));
    ClassLimitStore store(cnVEK());
    DbError e;
    const std::optional<ClassLimitSet> set = store.load(kD1, kLoc, &e);
    QVERIFY2(set, qPrintable(e.message()));
    QCOMPARE(set->currency, QStringLiteral("USD"));
    QCOMPARE(set->cells.size(), 2);
    QCOMPARE(set->cells.at(0).typeId, qint64(1));
    QCOMPARE(set->cells.at(0).classId, qint64(1));
    QCOMPARE(set->cells.at(0).amount, 500.0);
    QCOMPARE(set->cells.at(1).typeId, qint64(2));
    QCOMPARE(set->cells.at(1).amount, 12.5);
    QCOMPARE(store.existsAt(kD1, kLoc, &e), std::optional<bool>(true));
    QCOMPARE(store.existsAt(kD1.addDays(1), kLoc, &e), std::optional<bool>(false));
    // A day without limits gives a set without cells, not an empty optional, so that the caller
    // can tell it from a failed query.
    QVERIFY(store.load(kD1.addDays(1), kLoc, &e)->cells.isEmpty());
}

// LOC2 already has a limit for type 1, class 1 at the date. Because the location is part of a
// limit's key, LOC1 gets a row of its own and the 700 EUR stay.
void TestRequirementStores::aLimitSaveWritesItsOwnLocationOnly()
{
    seedLimit(QStringLiteral("LOC2"), 1, 1, kD1, 700, QStringLiteral("EUR"));
    seedLimit(kLoc, 2, 2, kD1, 50, QStringLiteral("EUR"));
    ClassLimitStore store(cnVEK());
    DbError e;
    QVERIFY2(store.save(kD1, kLoc, QStringLiteral(" USD "), {{1, 1, 1500}, {1, 2, 0}, {2, 2, 13}}, clerk(),
                        kToday, &e),
             qPrintable(e.message()));
    // A limit of 0 is stored like any other, and the row of type 2, class 2 changes from 50 EUR to
    // 13 USD.
    QCOMPARE(limitRows(), (QStringList{QStringLiteral("LOC1 1/1/2024-01-01 USD 1500"),
                                       QStringLiteral("LOC1 1/2/2024-01-01 USD 0"),
                                       QStringLiteral("LOC1 2/2/2024-01-01 USD 13"),
                                       QStringLiteral("LOC2 1/1/2024-01-01 EUR 700")}));
}

void TestRequirementStores::derivedAmounts_data()
{
    QTest::addColumn<double>("limit");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QList<double>>("factors");
    QTest::addColumn<QString>("derived"); // "p1 p2 p3"
    // An amount is factor x 10,000 x limit, which is the factor as a percentage of 1,000,000 x the
    // limit: 10 x 10,000 x 500 = 50,000,000.
    QTest::newRow("financial: 500 with 10/20/30")
        << 500.0 << 1 << QList<double>{10, 20, 30} << QStringLiteral("50000000 100000000 150000000");
    // The first experience value is the factor itself, 5. The other two are amounts: 40 x 10,000 x
    // 500 = 200,000,000 and 25 x 10,000 x 500 = 125,000,000.
    QTest::newRow("experience: 500 with 5/40/25, the years as given")
        << 500.0 << 2 << QList<double>{5, 40, 25} << QStringLiteral("5 200000000 125000000");
    // The fraction of a factor must not be dropped before multiplying: 2.5 x 10,000 x 3 = 75,000,
    // where a factor cut to 2 would give 60,000.
    QTest::newRow("2.5 percent of a limit of 3")
        << 3.0 << 1 << QList<double>{2.5, 2.5, 2.5} << QStringLiteral("75000 75000 75000");
    QTest::newRow("a limit of 0: amounts 0, years still from the factor")
        << 0.0 << 2 << QList<double>{5, 40, 25} << QStringLiteral("5 0 0");
}

void TestRequirementStores::derivedAmounts()
{
    QFETCH(double, limit);
    QFETCH(int, tag);
    QFETCH(QList<double>, factors);
    QFETCH(QString, derived);
    // Factors are kept by class and tag, without a type. This one is for class 1 and is applied
    // below to a limit of type 2.
    seedFactor(1, tag, factors.at(0), factors.at(1), factors.at(2));
    ClassLimitStore store(cnVEK());
    DbError e;
    QVERIFY2(store.save(kD1, kLoc, QStringLiteral("USD"), {{2, 1, limit}}, clerk(), kToday, &e),
             qPrintable(e.message()));
    // Just one row is expected: the other tag has no factors, so nothing is derived for it.
    QCOMPARE(requirementRows(),
             QStringList{QStringLiteral("LOC1 2/1/%1/2024-01-01 USD %2").arg(tag).arg(derived)});
}

// The derivation must work from the date and location just saved. Working from the latest set
// instead would use 1000 or 2000 and give a first amount of 100,000,000 or 200,000,000 instead of
// 50,000,000.
void TestRequirementStores::derivationFollowsTheSavedSetNotALaterOneElsewhere()
{
    seedFactor(1, 1, 10, 20, 30);
    seedFactor(1, 2, 5, 40, 25);
    // Another location holds a later set, and this location a later one too.
    seedLimit(QStringLiteral("LOC2"), 1, 1, kD2, 1000);
    seedLimit(kLoc, 1, 1, kD2.addDays(1), 2000);
    ClassLimitStore store(cnVEK());
    DbError e;
    QVERIFY2(store.save(kD1, kLoc, QStringLiteral("USD"), {{1, 1, 500}}, clerk(), kToday, &e),
             qPrintable(e.message()));
    QCOMPARE(requirementRows(),
             (QStringList{QStringLiteral("LOC1 1/1/1/2024-01-01 USD 50000000 100000000 150000000"),
                          QStringLiteral("LOC1 1/1/2/2024-01-01 USD 5 200000000 125000000")}));
}

void TestRequirementStores::derivationOverwritesTheRequirementAtTheDateAndKeepsItsLocation()
{
    seedFactor(1, 1, 10, 20, 30);
    seedFactor(1, 2, 5, 40, 25);
    // Entered through the requirement windows: at the date (another location), at another date,
    // and for another class at the date.
    seedRequirement(QStringLiteral("LOC2"), 1, 1, 2, kD1, 9, 9, 9, QStringLiteral("NA"));
    seedRequirement(kLoc, 1, 1, 1, kD2, 8, 8, 8);
    seedRequirement(kLoc, 1, 2, 1, kD1, 7, 7, 7);
    ClassLimitStore store(cnVEK());
    DbError e;
    QVERIFY2(store.save(kD1, kLoc, QStringLiteral("USD"), {{1, 1, 500}}, clerk(), kToday, &e),
             qPrintable(e.message()));
    // The LOC2 row is overwritten where it stands and its currency goes from NA to USD, whereas an
    // experience save through RequirementStore keeps the currency. Class 2 stays as entered,
    // because no limit of that class was saved.
    QCOMPARE(requirementRows(),
             (QStringList{QStringLiteral("LOC1 1/1/1/2024-01-01 USD 50000000 100000000 150000000"),
                          QStringLiteral("LOC1 1/1/1/2024-06-01 LKR 8 8 8"),
                          QStringLiteral("LOC2 1/1/2/2024-01-01 USD 5 200000000 125000000"),
                          QStringLiteral("LOC1 1/2/1/2024-01-01 LKR 7 7 7")}));
}

// When a class and tag have several factor rows, the one that sorts last by its factors, compared
// from the first to the third, is used.
void TestRequirementStores::ofSeveralFactorRowsTheLastInFactorOrderWinsAndEmptyOnesArePassedOver()
{
    seedFactor(1, 1, 5, 50, 50);
    seedFactor(1, 1, 10, 20, 30);
    seedFactor(1, 1, 10, 20, 30); // the same row twice
    // Seeded after 10/20/30 but sorting before it, since the first factors are equal and 10 is
    // less than 20. This shows that the order of insertion does not decide.
    seedFactor(1, 1, 10, 10, 90);
    // Would sort last by its first factor of 20, so it would win if rows with a missing factor
    // were not left out.
    seedFactor(1, 1, 20, QVariant(), 1); // an empty factor: passed over
    seedFactor(2, 2, QVariant(), 1, 1);  // class 2's only row is empty: no requirement
    ClassLimitStore store(cnVEK());
    DbError e;
    QVERIFY2(store.save(kD1, kLoc, QStringLiteral("USD"), {{1, 1, 500}, {1, 2, 100}}, clerk(), kToday, &e),
             qPrintable(e.message()));
    // The winner is 10/20/30. The limit of class 2 is saved without any requirement, and that is
    // not an error.
    QCOMPARE(requirementRows(),
             QStringList{QStringLiteral("LOC1 1/1/1/2024-01-01 USD 50000000 100000000 150000000")});
}

// A factor and a stored limit are both there, so a derivation that read the table instead of the
// cells handed in would produce a row here.
void TestRequirementStores::aSaveThatWritesNoLimitDerivesNothing()
{
    seedFactor(1, 1, 10, 20, 30);
    seedLimit(kLoc, 1, 1, kD1, 500);
    ClassLimitStore store(cnVEK());
    DbError e;
    QVERIFY(store.save(kD1, kLoc, QStringLiteral("USD"), {}, clerk(), kToday, &e));
    QVERIFY(requirementRows().isEmpty());
}

// Limits and derived requirements are written as one unit: an error in the second part takes back
// the first.
void TestRequirementStores::aFailingDerivationLeavesNeitherLimitsNorRequirements()
{
    seedFactor(1, 1, 10, 20, 30);
    seedFactor(9, 1, 10, 20, 30);
    seedLimit(kLoc, 1, 1, kD1, 100);
    seedRequirement(kLoc, 1, 1, 1, kD1, 1, 2, 3);
    const QStringList limits = limitRows();
    const QStringList requirements = requirementRows();
    // The refusal is on the requirements table, not on the limits, so the save fails only in the
    // derivation for class 9.
    refuseRows(QStringLiteral("regFinExpReq"), QStringLiteral("nfkCntrClassId"), 9);
    ClassLimitStore store(cnVEK());
    DbError e;
    QVERIFY(!store.save(kD1, kLoc, QStringLiteral("USD"), {{1, 1, 500}, {1, 9, 500}}, clerk(), kToday, &e));
    QVERIFY(e.isError());
    // The limit of type 1, class 1 is still 100 and class 9 has none.
    QCOMPARE(limitRows(), limits);
    QCOMPARE(requirementRows(), requirements);
}

// A limit whose derived requirement does not fit the requirement's column (the digits before the
// point its declared size gives, at most the 15 an amount keeps exactly) is refused in words naming
// the type, the class and the requirement, the same on both engines; neither the limits nor the
// requirements of the day (entered before in the requirement windows) change. Up to the bound the
// value is stored exactly. Each of the six requirements is checked: the factor of the one over its
// size is large, the others' are small enough to fit.
void TestRequirementStores::aLimitWhoseRequirementsDoNotFitIsRefusedInWords_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QList<double>>("factors");
    QTest::addColumn<double>("limit");
    // An empty name marks a row whose save must succeed. `amount` is then the three values stored;
    // otherwise it is the one value as the message words it, with separators and two decimals.
    QTest::addColumn<QString>("requirement"); // refused: the requirement named; else the row stored
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("digits");
    // A factor of 0.0001 gives 0.0001 x 10,000 x limit, which is the limit itself, while 100 gives
    // a million times the limit. So one requirement passes its bound while the other two stay far
    // below theirs.
    const QList<double> first{100, 0.0001, 0.0001}, second{0.0001, 100, 0.0001}, third{0.0001, 0.0001, 100};
    // A financial requirement is its factor in % of 10,000 x the limit.
    QTest::newRow("the turnover at the column's last value")
        << 1 << first << 99999999.0 << QString() << QStringLiteral("99999999000000 99999999 99999999") << 14;
    // 100 x 10,000 x 100,000,000 is 1 followed by 14 zeros, a number of 15 digits. The row above,
    // with a limit lower by one, still has 14.
    QTest::newRow("the turnover one past its 14 digits")
        << 1 << first << 100000000.0 << classlimittext::kFinancial.at(0)
        << QStringLiteral("100,000,000,000,000.00") << 14;
    QTest::newRow("the liquidity one past its 15 digits")
        << 1 << second << 1000000000.0 << classlimittext::kFinancial.at(1)
        << QStringLiteral("1,000,000,000,000,000.00") << 15;
    QTest::newRow("the fixed assets one past their 15 digits")
        << 1 << third << 1000000000.0 << classlimittext::kFinancial.at(2)
        << QStringLiteral("1,000,000,000,000,000.00") << 15;
    // 10 x 10,000 x 9,999,999,999 = 999,999,999,900,000, which has exactly 15 digits and must be
    // stored without losing any.
    QTest::newRow("the fixed assets at 15 digits")
        << 1 << QList<double>{0.0001, 0.0001, 10} << 9999999999.0 << QString()
        << QStringLiteral("9999999999 9999999999 999999999900000") << 15;
    // The experience's years are the factor itself; its project sizes are amounts as above.
    QTest::newRow("the years of practice one past their 14 digits")
        << 2 << QList<double>{1.0e14, 0.0001, 0.0001} << 7.0 << classlimittext::kExperience.at(0)
        << QStringLiteral("100,000,000,000,000.00") << 14;
    // 40 x 10,000 x 2,500,000,000 is 1 followed by 15 zeros, a number of 16 digits.
    QTest::newRow("the average project size one past its 15 digits")
        << 2 << QList<double>{5, 40, 0.0001} << 2500000000.0 << classlimittext::kExperience.at(1)
        << QStringLiteral("1,000,000,000,000,000.00") << 15;
    // 40 x 10,000 x 9.0e14 = 3.6e20, more than a 64-bit integer can hold, so the size has to be
    // judged before any conversion to one.
    QTest::newRow("the average project size far past any number")
        << 2 << QList<double>{5, 40, 0.0001} << 9.0e14 << classlimittext::kExperience.at(1)
        << QStringLiteral("360,000,000,000,000,000,000.00") << 15;
    QTest::newRow("the largest single project one past its 15 digits")
        << 2 << QList<double>{5, 0.0001, 40} << 2500000000.0 << classlimittext::kExperience.at(2)
        << QStringLiteral("1,000,000,000,000,000.00") << 15;
}

void TestRequirementStores::aLimitWhoseRequirementsDoNotFitIsRefusedInWords()
{
    QFETCH(int, tag);
    QFETCH(QList<double>, factors);
    QFETCH(double, limit);
    QFETCH(QString, requirement);
    QFETCH(QString, amount);
    QFETCH(int, digits);
    DbError e;
    // Inserted with an error to inspect, because the engine may refuse the factor before the store
    // ever sees it.
    if (!testStatementsConnection().exec(QStringLiteral("INSERT INTO regFinExpCal (nfkClassId, nCalTag, "
                                                        "nparam1, nparam2, nparam3) VALUES (1, ?, ?, ?, ?)"),
                                         {tag, factors.at(0), factors.at(1), factors.at(2)}, &e)) {
        // Years of 15 digits: PostgreSQL keeps the factor to the size of the requirement already.
        QVERIFY2(cnVEK().engine() == Engine::PostgreSQL && tag == 2 && factors.at(0) >= 1.0e14,
                 qPrintable(e.message()));
        // Without its factor row the case cannot arise on this engine, so the test ends here as
        // passed.
        return;
    }
    // The limit of 7 and the requirement 1 2 3 stand for the day's earlier entries: an accepted
    // save overwrites them and a refused one must leave them.
    seedLimit(kLoc, 1, 1, kD1, 7);
    seedRequirement(kLoc, 1, 1, tag, kD1, 1, 2, 3);
    const QStringList limits = limitRows();
    const QStringList requirements = requirementRows();
    ClassLimitStore store(cnVEK());
    const bool saved = store.save(kD1, kLoc, QStringLiteral("USD"), {{1, 1, limit}}, clerk(), kToday, &e);
    if (requirement.isEmpty()) {
        QVERIFY2(saved, qPrintable(e.message()));
        QCOMPARE(requirementRows(),
                 QStringList{QStringLiteral("LOC1 1/1/%1/2024-01-01 USD %2").arg(tag).arg(amount)});
        return;
    }
    // Checked before the error, so that a save wrongly accepted shows the rows it stored. The
    // first arg() fills the name and the amount in one step, and the later ones the digits and the
    // rows.
    QVERIFY2(!saved,
             qPrintable(QStringLiteral("the requirement \"%1\" of %2 (more than %3 digits) was saved: "
                                       "the requirements are now %4")
                            .arg(requirement, amount)
                            .arg(digits)
                            .arg(requirementRows().join(QStringLiteral("; ")))));
    QCOMPARE(e.kind, DbErrorKind::Invalid);
    // The whole sentence is compared, which is what holds the wording equal on both engines.
    QCOMPARE(e.text,
             classlimittext::kRequirementTooLarge.arg(QStringLiteral("BUILDING"), QStringLiteral("C1"),
                                                      requirement, amount, QString::number(digits)));
    QCOMPARE(limitRows(), limits);
    QCOMPARE(requirementRows(), requirements);
}

// Requirements outlive the limits they came from; deleteSet works on the limits of one date and
// location only.
void TestRequirementStores::deletingLimitsLeavesTheDerivedRequirements()
{
    seedFactor(1, 1, 10, 20, 30);
    ClassLimitStore store(cnVEK());
    DbError e;
    QVERIFY(store.save(kD1, kLoc, QStringLiteral("USD"), {{1, 1, 500}, {2, 1, 5}}, clerk(), kToday, &e));
    seedLimit(kLoc, 1, 1, kD2, 1);
    seedLimit(QStringLiteral("LOC2"), 1, 1, kD1, 1);
    const QStringList requirements = requirementRows();
    // Makes sure that there is something to keep: two empty lists would also be equal at the end.
    QCOMPARE(requirements.size(), 2);
    QCOMPARE(store.deleteSet(kD1, kLoc, &e), std::optional<int>(2));
    QCOMPARE(limitRows(), (QStringList{QStringLiteral("LOC1 1/1/2024-06-01 USD 1"),
                                       QStringLiteral("LOC2 1/1/2024-01-01 USD 1")}));
    QCOMPARE(requirementRows(), requirements);
}

void TestRequirementStores::numberedLabels()
{
    // Each row is id, name and whether it is a main type. The sub-types must directly follow their
    // main type, in the order that typeRows gives.
    const QList<QualificationTypeRow> rows{{1, QStringLiteral("BUILDING"), true},
                                           {4, QStringLiteral("Roads"), false},
                                           {5, QStringLiteral("Bridges"), false},
                                           {2, QStringLiteral("CIVIL"), true},
                                           {6, QStringLiteral("Dams"), false}};
    // The number is the place under the main type, not the id: Roads has id 4 and gets 1. Counting
    // starts again at each main type, so Dams is 1 as well.
    QCOMPARE(numberedTypeLabels(rows), (QStringList{QStringLiteral("BUILDING"), QStringLiteral("  1 ) Roads"),
                                                    QStringLiteral("  2 ) Bridges"), QStringLiteral("CIVIL"),
                                                    QStringLiteral("  1 ) Dams")}));
}

// Main types are ordered by id, and so are the sub-types under each. By name, BUILDING (10) would
// come before CIVIL (5) and Lifts (4) before Wiring (3), so the expected list rules that order
// out.
void TestRequirementStores::typeRowsListEachMainTypeFollowedByItsSubTypes()
{
    // Sub-types stored before their main type and between other main types.
    exec(QStringLiteral("DELETE FROM regContrTypes"));
    seedType(20, QStringLiteral("ELECTRICAL"));
    seedType(3, QStringLiteral("Wiring"), 20);
    seedType(10, QStringLiteral("BUILDING"));
    seedType(30, QStringLiteral("Roofs"), 10);
    seedType(4, QStringLiteral("Lifts"), 20);
    seedType(5, QStringLiteral("CIVIL"), 0, QStringLiteral("N"));
    DirectorQualificationStore store(cnVEK());
    DbError e;
    const QList<QualificationTypeRow> rows = store.typeRows(&e);
    QStringList ids;
    // A minus sign before the id marks a sub-type, which lets one list check both the order and
    // the kind of each row.
    for (const QualificationTypeRow& r : rows)
        ids << QStringLiteral("%1%2").arg(r.isMain ? QString() : QStringLiteral("-")).arg(r.id);
    QCOMPARE(ids, (QStringList{QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("-30"),
                               QStringLiteral("20"), QStringLiteral("-3"), QStringLiteral("-4")}));
}

// A qualification is kept by location, type and date. In the list to save, each pair is a type and
// a qualification id, where 0 stands for none.
void TestRequirementStores::qualificationSaveInsertsUpdatesAndDeletes()
{
    seedType(4, QStringLiteral("DREDGING"));
    seedDirQualification(kLoc, 1, kD1, 1);
    seedDirQualification(kLoc, 2, kD1, 1);
    seedDirQualification(kLoc, 2, kD2, 1);
    seedDirQualification(QStringLiteral("LOC2"), 2, kD1, 1);
    DirectorQualificationStore store(cnVEK());
    DbError e;
    // 1 updated, 2 cleared, 3 added, 4 left blank.
    QVERIFY2(store.save(kD1, kLoc, {{1, 2}, {2, 0}, {3, 1}, {4, 0}}, clerk(), kToday, &e),
             qPrintable(e.message()));
    // Type 2 loses its row at LOC1 and kD1 only; its rows at kD2 and at LOC2 stay. Type 4 gets no
    // row, as 0 is never stored.
    QCOMPARE(dirQualificationRows(),
             (QStringList{QStringLiteral("LOC1 1/2024-01-01 2"), QStringLiteral("LOC1 2/2024-06-01 1"),
                          QStringLiteral("LOC1 3/2024-01-01 1"), QStringLiteral("LOC2 2/2024-01-01 1")}));
    const std::optional<QHash<qint64, Qualification>> set = store.load(kD1, kLoc, &e);
    QVERIFY(set);
    // Only types 1 and 3 have an entry; the cleared type is missing from the hash rather than
    // present with an empty value.
    QCOMPARE(set->keys().size(), 2);
    QCOMPARE(set->value(1).id, qint64(2));
    QCOMPARE(set->value(1).name, QStringLiteral("MSc"));
    QCOMPARE(set->value(3).name, QStringLiteral("BSc"));
    // Saving again without changes rewrites the same rows.
    QVERIFY(store.save(kD1, kLoc, {{1, 2}, {3, 1}}, clerk(), kToday, &e));
    // Still four rows in the whole table, so the second save found its rows and did not insert
    // them again.
    QCOMPARE(dirQualificationRows().size(), 4);
}

void TestRequirementStores::aFailingQualificationSaveStoresNothing()
{
    seedDirQualification(kLoc, 1, kD1, 1);
    seedDirQualification(kLoc, 2, kD1, 1);
    const QStringList before = dirQualificationRows();
    // Type 3 is the last of the list, after an update of type 1 and a removal of type 2. The
    // removal has to be taken back as well.
    refuseRows(QStringLiteral("regDirMinTechQlf"), QStringLiteral("npfkTypeId"), 3);
    DirectorQualificationStore store(cnVEK());
    DbError e;
    QVERIFY(!store.save(kD1, kLoc, {{1, 2}, {2, 0}, {3, 1}}, clerk(), kToday, &e));
    QCOMPARE(dirQualificationRows(), before);
}

// Four clerks at four locations save the same type, date and classes, starting from an empty
// table. If two of them found no row and both inserted one, there would be an error or a row too
// many.
void TestRequirementStores::clerksSavingOneRequirementSetAtOnceBothLand()
{
    const QStringList errors = saveAtOnce(4, 6, [](Connection& conn, int user, DbError* e) {
        RequirementStore store(conn);
        return store.save(ReqTag::Financial, 1, kD1, QStringLiteral("LKR"),
                          rowsOf({{1, double(user), 1, 1}, {2, double(user), 2, 2}, {9, double(user), 9, 9}}),
                          QStringLiteral("LOC%1").arg(user), clerk(), kToday, e);
    });
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    // One row for each of the classes 1, 2 and 9. Their values are not checked, because which
    // clerk saves last is left to chance.
    QCOMPARE(countWhere(QStringLiteral("regFinExpReq"), QStringLiteral("nfkTypeId = 1"), {}), 3);
}

// All clerks use the same location here, since limits of different locations would never meet.
// Only the first limit differs between them.
void TestRequirementStores::clerksSavingOneClassLimitSetAtOnceBothLand()
{
    seedFactor(1, 1, 10, 20, 30);
    seedFactor(2, 2, 5, 40, 25);
    const QStringList errors = saveAtOnce(4, 6, [](Connection& conn, int user, DbError* e) {
        ClassLimitStore store(conn);
        return store.save(kD1, kLoc, QStringLiteral("USD"),
                          {{1, 1, double(100 + user)}, {1, 2, 200}, {2, 1, 300}}, clerk(), kToday, e);
    });
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    QCOMPARE(limitRows().size(), 3);
    // Class 1 has financial factors and a limit under types 1 and 2, which gives two rows; class 2
    // has experience factors and a limit under type 1, which gives the third.
    QCOMPARE(requirementRows().size(), 3);
}

// The rights the users' list gives for paths this suite drives (and the walk does not) are used by
// what its tests made the program write on the server.
void TestRequirementStores::theRightsItsPathsNeedAreUsed()
{
    // Judges the statements of the tests before it, so it belongs at the end and says little when
    // run alone.
    vek::test::verifyTheSuiteUsesItsRights(QStringLiteral("tst_requirementstores"));
}

VEK_TEST_MAIN(TestRequirementStores)
#include "tst_requirementstores.moc"
