/*
 * Exercises the application evaluation engine with Qt Test, against a database that is set up anew
 * before each run of a test. Tests write their rows through the fixture helpers and then either
 * build a Loaded and call one scoring method directly, or call evaluate() for the whole run from
 * scoring to the recommended class. An engine collects its availability rows, points and warnings
 * across calls, so expected lists follow the order of the calls. After changing the database,
 * tests build another engine before they score again.
 */
#include "EvaluationFixture.h"

#include "inspection/Evaluation.h"

using namespace vek;
using namespace vek::test;
using namespace vek::test::evaluation;

namespace {

// The engine of an application, loaded.
struct Loaded
{
    // Loading happens in the constructor body, after the engine and the two result members have
    // been initialised. The tests therefore write their rows before they declare a Loaded; the
    // error text is kept so that QVERIFY2 can print why a load failed.
    explicit Loaded(const EvaluationInput& in) : engine(cnVEK(), in)
    {
        DbError e;
        loaded = engine.load(&e);
        error = e.message();
    }
    EvaluateApplication engine;
    bool loaded = false;
    QString error;
};

EvaluationResult evaluate(const EvaluationInput& in)
{
    // A failed run is only logged, and the result object is returned all the same. Such a failure
    // shows up in the caller's comparisons, with the reason in the warning above them.
    EvaluateApplication engine(cnVEK(), in);
    EvaluationResult r;
    DbError e;
    if (!engine.run(&r, &e))
        qWarning("evaluation failed: %s", qPrintable(e.message()));
    return r;
}

// Group 34 scored by availability alone: one distribution row of `marks`, and the weight set
// `set` of `cls` with the engineer required once at pro-rata weight `value`.
void keyStaffOnly(qint64 set, qint64 cls, double value, double marks = 100)
{
    weightSet(set, 34, cls);
    weight(set, kEngineer, 1, value);
    // Distribution row 341 is shared by the weight sets of several classes, so a second call in
    // the same test adds only its set and weight. The marks of the first call stay in force: with
    // the default of 100, a value of 0.5 for one class and 0.7 for the next give 50 and 70 points.
    if (number(QStringLiteral("SELECT COUNT(*) FROM regCritDist WHERE npSno = 341")) == 0) {
        scoredGroup(34, marks, QStringLiteral("key staff"));
        distRow(341, 34, QStringLiteral("availability of key staff"), marks);
    }
}

} // namespace

// Rows added in initTestCase_data() are global in Qt Test: a test function, with each of its own
// data rows, is repeated for each global row. init() runs before each repetition, which lets tests
// reuse ids such as weight set 1 or condition 1.
class TestEvaluation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngines(); }
    void init()
    {
        // The database has to come first, because the code rows seeded at the end are written into
        // it.
        useFreshDatabase();
        signIn();
        seedCodes();
    }

    // The worked example: two positions, P1 (2 required, 0.6) and P2 (1 required, 0.4).
    void availabilityCreditsAtMostTheRequiredNumber_data()
    {
        QTest::addColumn<int>("engineers");
        QTest::addColumn<double>("result");
        QTest::newRow("three engineers against two required: the full weight") << 3 << 0.6;
        // One of two required engineers earns 1 / 2 × 0.6 = 0.3. With three, the credit stops at
        // two, so 2 / 2 × 0.6 = 0.6 and not 0.9.
        QTest::newRow("one engineer against two required: half") << 1 << 0.3;
        QTest::newRow("no engineer: nothing") << 0 << 0.0;
    }
    void availabilityCreditsAtMostTheRequiredNumber()
    {
        QFETCH(int, engineers);
        QFETCH(double, result);
        const EvaluationInput app = application(900001, QStringLiteral("REF/1"), 11, 3);
        weightSet(1, 34, 3);
        weight(1, kEngineer, 2, 0.6);
        weight(1, kForeman, 1, 0.4);
        for (int i = 0; i < engineers; ++i)
            staff(app, {.sno = 10 + i});
        Loaded l(app);
        QVERIFY2(l.loaded, qPrintable(l.error));
        QCOMPARE(l.engine.ScoreAvailability(1, 34, 3), result);
        // No foreman exists, yet his row is expected with the same figure as the engineers' row:
        // with one engineer, both rows end in 0.3. The second-last column holds the number found
        // (three engineers are written as 3), not the number credited.
        const QList<AvailabilityRow> expected = {{3, kEngineer, double(engineers), result},
                                                 {3, kForeman, 0, result}};
        QCOMPARE(l.engine.rows().avail, expected);
        QVERIFY(l.engine.rows().availSeven.isEmpty());
    }

    void officeAndEquipmentAvailability()
    {
        const EvaluationInput app = application(900002, QStringLiteral("REF/2"), 11, 7);
        weightSet(1, 39, 7);
        // Office space passes or fails as a whole. 80 of 100 earns the full 0.5, not 80 % of it,
        // and 79.99 earns 0.
        weight(1, kOfficeSpace, 100, 0.5);
        weightSet(2, 35, 7);
        weight(2, kExcavator, 5, 1);
        weight(2, kHelmets, 0, 1); // required 0: measured, nothing added
        weightSet(3, 37, 7);
        weight(3, kForeman, 1, 1); // no equipment rows of the item: no row
        weight(3, kHelmets, 10, 1);
        // Quantities of one item are added over its rows: 2 + 1, with the null row adding nothing,
        // makes 3. Against 5 required that is 3 / 5 × 1 = 0.6.
        equipment(app, 1, kExcavator, 2);
        equipment(app, 2, kExcavator, 1);
        equipment(app, 3, kExcavator, null()); // an empty quantity adds nothing
        equipment(app, 4, kHelmets, 4);
        office(app, kOfficeSpace, 80);
        {
            Loaded l(app);
            QVERIFY2(l.loaded, qPrintable(l.error));
            QCOMPARE(l.engine.ScoreAvailability(1, 39, 7), 0.5); // exactly 80 % of the size passes
            QCOMPARE(l.engine.ScoreAvailability(2, 35, 7), 0.6); // 3 of 5 required
            QCOMPARE(l.engine.ScoreAvailability(3, 37, 7), 0.4);
            // Class 7 keeps its availability rows apart.
            const QList<AvailabilityRow> expected = {{7, kOfficeSpace, 80, 0.5},
                                                     {7, kExcavator, 3, 0.6},
                                                     {7, kHelmets, 4, 0},
                                                     {7, kHelmets, 4, 0.4}};
            // The list gathers the rows of all three calls in order. Helmets appear twice because
            // two sets ask for them: required 0 gives no marks, and required 10 gives 4 / 10 =
            // 0.4. The foreman of set 3 has no row at all.
            QCOMPARE(l.engine.rows().availSeven, expected);
            QVERIFY(l.engine.rows().avail.isEmpty());
        }
        // The statement has no WHERE because this test stores a single office row. The engine
        // built after it starts with empty row lists, so the expected list below holds just the
        // one new measurement.
        sql(QStringLiteral("UPDATE regFUOffNService SET nActualSize = 79.99"));
        Loaded l(app);
        QCOMPARE(l.engine.ScoreAvailability(1, 39, 7), 0.0);
        // A measure that fails is still recorded, with its size and a mark of 0.
        const QList<AvailabilityRow> below = {{7, kOfficeSpace, 79.99, 0}};
        QCOMPARE(l.engine.rows().availSeven, below);
        // Another group's call, and a set without rows, give 0 and write nothing.
        QCOMPARE(l.engine.ScoreAvailability(1, 50, 7), 0.0);
        QCOMPARE(l.engine.ScoreAvailability(99, 34, 7), 0.0);
        QCOMPARE(l.engine.rows().availSeven.size(), 1);
    }

    // The figures are set against the class 4 requirement written in finance(): turnover
    // 5,000,000, cash 1,000,000 and assets 300. A measure passes from 80 % of the figure, that is
    // from 4,000,000, 800,000 and 240. A pass earns 15 for type 11 and 10 for type 12.
    void finance_data()
    {
        QTest::addColumn<qint64>("applType");
        QTest::addColumn<qint64>("item");
        QTest::addColumn<QVariant>("cash");
        QTest::addColumn<QList<double>>("assets");
        QTest::addColumn<QList<double>>("turnovers");
        QTest::addColumn<double>("marks");
        QTest::addColumn<double>("measured"); // -1: no row
        const QList<double> none;
        QTest::newRow("cash at 80 % passes, first registration 15")
            << qint64(11) << qint64(38) << QVariant(800000.0) << none << none << 15.0 << 800000.0;
        QTest::newRow("cash just below fails")
            << qint64(11) << qint64(38) << QVariant(799999.99) << none << none << 0.0 << 799999.99;
        QTest::newRow("cash at 80 %, upgrading 10")
            << qint64(12) << qint64(38) << QVariant(800000.0) << none << none << 10.0 << 800000.0;
        // An invalid QVariant means that finance() writes no firm profile. The missing cash counts
        // as a measure of 0, so a row is expected, unlike in the cases marked -1.
        QTest::newRow("no firm profile: cash 0, compared and written")
            << qint64(11) << qint64(38) << QVariant() << none << none << 0.0 << 0.0;
        QTest::newRow("fixed assets are averaged: 100 and 300 give 200 (below 240)")
            << qint64(11) << qint64(39) << QVariant() << QList<double>{100, 300} << none << 0.0 << 200.0;
        QTest::newRow("average assets at 80 %: 200 and 400 give 300")
            << qint64(12) << qint64(39) << QVariant() << QList<double>{200, 400} << none << 10.0 << 300.0;
        // The turnovers average (4,000,000 + 6,000,000) / 2 = 5,000,000, which is above the
        // 4,000,000 needed.
        QTest::newRow("turnover of an upgrading averaged")
            << qint64(12) << qint64(37) << QVariant() << none << QList<double>{4000000, 6000000} << 10.0
            << 5000000.0;
        // Missing turnovers are measured as 0 and leave a row here. Experience differs: an item
        // with nothing to divide by leaves none.
        QTest::newRow("upgrading without turnover rows: 0, failed")
            << qint64(15) << qint64(37) << QVariant() << none << none << 0.0 << 0.0;
        QTest::newRow("turnover of a first registration is not scored")
            << qint64(11) << qint64(37) << QVariant() << none << QList<double>{9000000} << 0.0 << -1.0;
        QTest::newRow("another item is not scored")
            << qint64(11) << qint64(29) << QVariant(5000000.0) << none << none << 0.0 << -1.0;
    }
    void finance()
    {
        QFETCH(qint64, applType);
        QFETCH(qint64, item);
        QFETCH(QVariant, cash);
        QFETCH(QList<double>, assets);
        QFETCH(QList<double>, turnovers);
        QFETCH(double, marks);
        QFETCH(double, measured);
        const EvaluationInput app = application(900003, QStringLiteral("REF/3"), applType, 4);
        // The requirement of class 4 for this type; a newer set for another type must not hide it.
        requirement(1, 4, QDate(2025, 1, 1), 5000000, 1000000, 300);
        // Contract type 6 is stored first so that the newer requirement set has a type to refer
        // to.
        sql(QStringLiteral(
            "INSERT INTO regContrTypes (npTypeId, vTypeDesc, bSubtype, nMaxClasses, cActive, nMainTypeId)"
            " VALUES (6, 'Roads', 0, 8, 'Y', 0)"));
        // All figures of this set are 1, so picking it by its later date would let failing cases
        // through: cash of 799,999.99 or average assets of 200 would easily exceed 80 % of 1.
        requirement(1, 4, QDate(2026, 2, 1), 1, 1, 1, 6);
        // Only the rows a case asks for are written: no profile for an invalid cash value, and no
        // asset or turnover rows for empty lists. That is how the cases without data come about.
        if (cash.isValid())
            profile(app, cash);
        for (double a : assets)
            asset(app, a, applType);
        for (double t : turnovers)
            turnover(app, t, applType);
        Loaded l(app);
        QVERIFY2(l.loaded, qPrintable(l.error));
        QCOMPARE(l.engine.ScoreFinance(4, item), marks);
        // The sentinel -1 cannot be mistaken for a measurement, since 0 is itself an expected
        // measure in some cases.
        if (measured < 0) {
            QVERIFY(l.engine.rows().avail.isEmpty());
        } else {
            const QList<AvailabilityRow> expected = {{4, item, measured, marks}};
            QCOMPARE(l.engine.rows().avail, expected);
        }
    }

    void financeWithoutRequirementPassesAndANullRequirementFails()
    {
        const EvaluationInput app = application(900004, QStringLiteral("REF/4"), 11, 4);
        // The cash of 10 stays the same in both halves of the test, so the change from 15 to 0
        // comes from the requirement row alone.
        profile(app, 10.0);
        {
            Loaded l(app);
            QCOMPARE(l.engine.ScoreFinance(4, 38), 15.0);
        }
        // The row exists but its cash figure is null. That is not treated like a missing row:
        // without a row the item passes, with a null figure it fails. The engine below is built
        // after the insert so that it works with the new row.
        requirement(1, 4, QDate(2025, 1, 1), 1, nullNumber(), 1);
        Loaded l(app);
        QCOMPARE(l.engine.ScoreFinance(4, 38), 0.0);
    }

    void registrationYear_data()
    {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<int>("year");
        QTest::newRow("four digits") << "VEK/B/1998" << 1998;
        QTest::newRow("two digits of the last century") << "VEK/B/98" << 1998;
        QTest::newRow("two digits of this century") << "VEK/B/05" << 2005;
        // A two-digit year is placed by comparing it with the server's year, here 26. 60 is later
        // and becomes 1960, while 05 and 26 itself are not later and become 2005 and 2026.
        QTest::newRow("two digits later than the server's year are 19xx") << "VEK/B/60" << 1960;
        QTest::newRow("the server's own year") << "VEK/B/26" << 2026;
        // A reference without a year at its end yields 0, so callers have to treat 0 as "no year"
        // and not as a date.
        QTest::newRow("no number at the end") << "VEK/B/AB" << 0;
    }
    void registrationYear()
    {
        QFETCH(QString, ref);
        QFETCH(int, year);
        // The current year is passed in as 2026, which keeps these cases independent of the clock.
        QCOMPARE(EvaluateApplication::registrationYear(ref, 2026), year);
    }

    void experienceOfAnUpgrading_data()
    {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<qint64>("item");
        QTest::addColumn<double>("measured");
        QTest::addColumn<double>("marks");
        // The expected years are counted from 2026: 2026 - 1998 = 28, 2026 - 1960 = 66 and 2026 -
        // 2005 = 21.
        QTest::newRow("28 years against 25 required") << "VEK/U/1998" << qint64(29) << 28.0 << 2.0;
        QTest::newRow("/60 is 1960, not a negative age") << "VEK/U/60" << qint64(29) << 66.0 << 2.0;
        // Years are held to the full requirement. 21 would pass at 80 % of 25, which is 20, but is
        // expected to fail; the 80 % allowance shows only in the two project items below.
        QTest::newRow("21 years against 25 fail") << "VEK/U/05" << qint64(29) << 21.0 << 0.0;
        QTest::newRow("average of the projects with a sum: 15 against 80 % of 18.75")
            << "VEK/U/1998" << qint64(30) << 15.0 << 5.0;
        // Both project cases sit exactly on their limits: 0.8 × 18.75 = 15 and 0.8 × 25 = 20. They
        // therefore check that reaching the limit is enough.
        QTest::newRow("largest project 20 against 80 % of 25") << "VEK/U/1998" << qint64(28) << 20.0 << 3.0;
    }
    void experienceOfAnUpgrading()
    {
        QFETCH(QString, ref);
        QFETCH(qint64, item);
        QFETCH(double, measured);
        QFETCH(double, marks);
        const EvaluationInput app = application(900005, ref, 12, 5);
        project(app, 1, 10);
        project(app, 2, 20);
        // A project without a sum is left out of the divisor as well. The average is (10 + 20) / 2
        // = 15; dividing by three projects would give 10 and fail.
        project(app, 3, nullNumber());
        // This older set must lose to the one of 2025. With 99 in force, 28 years, an average of
        // 15 and a largest project of 20 would all fail.
        requirement(2, 5, QDate(2024, 1, 1), 99, 99, 99);
        requirement(2, 5, QDate(2025, 1, 1), 25, 18.75, 25);
        Loaded l(app);
        QVERIFY2(l.loaded, qPrintable(l.error));
        QCOMPARE(l.engine.ScoreExperience(5, item), marks);
        const QList<AvailabilityRow> expected = {{5, item, measured, marks}};
        QCOMPARE(l.engine.rows().avail, expected);
    }

    void experienceOfAFirstRegistrationAveragesOverTheKeyStaff()
    {
        const EvaluationInput app = application(900006, QStringLiteral("REF/6"), 11, 2);
        // Three staff members are stored but only the first two get figures. The third still
        // counts in the divisor.
        for (int sno = 1; sno <= 3; ++sno)
            staff(app, {.sno = sno});
        // The figures are added up and divided by three: (10 + 5) / 3 = 5 for item 29, (300 + 0) /
        // 3 = 100 for item 30 and (900 + 0) / 3 = 300 for item 28.
        staffFigures(app, 1, 10, 300, 900);
        staffFigures(app, 2, 5, 0, 0);
        Loaded l(app);
        // No requirement for the class: every item passes with its measure.
        QCOMPARE(l.engine.ScoreExperience(2, 29), 2.0);
        QCOMPARE(l.engine.ScoreExperience(2, 30), 5.0);
        QCOMPARE(l.engine.ScoreExperience(2, 28), 3.0);
        QCOMPARE(l.engine.ScoreExperience(2, 45), 0.0);
        // Rows appear in the order of the calls, not by item number. Item 45 is not an experience
        // item here, so it scores 0 and adds no row.
        const QList<AvailabilityRow> expected = {{2, 29, 5, 2}, {2, 30, 100, 5}, {2, 28, 300, 3}};
        QCOMPARE(l.engine.rows().avail, expected);
    }

    // Nothing to divide by: the item scores 0 and leaves no row (and no error).
    void experienceWithoutAMeasureScoresNothing()
    {
        const EvaluationInput first = application(900007, QStringLiteral("REF/7"), 11, 2);
        const EvaluationInput upgrade = application(900008, QStringLiteral("REF/8/2001"), 12, 2);
        // The reference ends in a year, but the only project has no sum, and item 29 is still
        // expected to score nothing. The first registration gets there another way: it has no
        // staff to average over.
        project(upgrade, 1, nullNumber());
        for (const EvaluationInput& app : {first, upgrade}) {
            Loaded l(app);
            QVERIFY2(l.loaded, qPrintable(l.error));
            QCOMPARE(l.engine.ScoreExperience(2, 29), 0.0);
            QVERIFY(l.engine.rows().avail.isEmpty());
            QVERIFY(l.engine.warnings().isEmpty());
        }
    }

    void experiencePath_data()
    {
        QTest::addColumn<qint64>("applType");
        QTest::addColumn<qint64>("category");
        QTest::addColumn<qint64>("cls");
        QTest::addColumn<bool>("bands");
        // In these cases bands apply to first registrations (type 11) of class 4 and 7 in category
        // 1, and of class 1 only in category 2. Category 2 alone is not enough, as class 3 shows,
        // and types 12 and 15 stay with the items.
        QTest::newRow("foreign first registration, class 1") << qint64(11) << qint64(2) << qint64(1) << true;
        QTest::newRow("local first registration, class 1") << qint64(11) << qint64(1) << qint64(1) << false;
        QTest::newRow("first registration, class 3") << qint64(11) << qint64(2) << qint64(3) << false;
        QTest::newRow("first registration, class 4") << qint64(11) << qint64(1) << qint64(4) << true;
        QTest::newRow("first registration, class 7") << qint64(11) << qint64(1) << qint64(7) << true;
        QTest::newRow("upgrading, class 5") << qint64(12) << qint64(1) << qint64(5) << false;
        QTest::newRow("review, class 1 foreign") << qint64(15) << qint64(2) << qint64(1) << false;
    }
    void experiencePath()
    {
        QFETCH(qint64, applType);
        QFETCH(qint64, category);
        QFETCH(qint64, cls);
        QFETCH(bool, bands);
        QCOMPARE(EvaluateApplication::experienceByBands(applType, category, cls), bands);
    }

    // Group 32 is scored by one call, under row 29, for the band paths of classes 1 (foreign) and
    // 4 to 6; every other class item by item, class 7 (whose items all take the band sum) too.
    void groupThirtyTwoRows_data()
    {
        QTest::addColumn<qint64>("applType");
        QTest::addColumn<qint64>("category");
        QTest::addColumn<qint64>("cls");
        QTest::addColumn<QList<qint64>>("rows");
        QTest::addColumn<double>("marks");
        // The lists name the distribution rows that should receive points. Row 29 stands alone
        // where one call covers the group; otherwise each of the three rows gets its own entry, in
        // ascending order.
        const QList<qint64> one = {29}, each = {28, 29, 30};
        // One band sum: 1 × 4 × 1 / 1; the items without a requirement: 3 + 2 + 5.
        QTest::newRow("foreign first registration, class 1: one band sum")
            << qint64(11) << qint64(2) << qint64(1) << one << 4.0;
        QTest::newRow("first registration, class 4: one band sum")
            << qint64(11) << qint64(1) << qint64(4) << one << 4.0;
        QTest::newRow("first registration, class 6: one band sum")
            << qint64(11) << qint64(1) << qint64(6) << one << 4.0;
        QTest::newRow("first registration, class 7: the band sum for each item")
            << qint64(11) << qint64(1) << qint64(7) << each << 12.0;
        QTest::newRow("local first registration, class 1: each item")
            << qint64(11) << qint64(1) << qint64(1) << each << 10.0;
        QTest::newRow("first registration, class 3: each item")
            << qint64(11) << qint64(2) << qint64(3) << each << 10.0;
        QTest::newRow("upgrading, class 5: each item")
            << qint64(12) << qint64(1) << qint64(5) << each << 10.0;
    }
    void groupThirtyTwoRows()
    {
        QFETCH(qint64, applType);
        QFETCH(qint64, category);
        QFETCH(qint64, cls);
        QFETCH(QList<qint64>, rows);
        QFETCH(double, marks);
        const EvaluationInput app =
            application(900009, QStringLiteral("REF/9/1998"), applType, cls, category);
        experienceAndFinanceRows();
        weightSet(1, 32, cls);
        weight(1, 28, 1, 1);
        weight(1, 29, 1, 1);
        weight(1, 30, 1, 1);
        // Set 1 holds the experience items of group 32, but the band sum is worked out from the
        // key staff weights and bands of group 34. Set 2 supplies those, so both sets are needed
        // for the band cases.
        weightSet(2, 34, cls);
        weight(2, kEngineer, 1, 1);
        // The one engineer has 12 years, so "> 5" holds and band value 4 applies. For class 7 the
        // sum of 4 is taken once per item, which makes 12.
        condition(1, kGreater, 5);
        band(2, kEngineer, 1, 4);
        staff(app, {.sno = 1, .years = 12});
        // These figures give the items of a first registration something to measure. The upgrading
        // gets its measures from the project below and the year 1998 in its reference.
        staffFigures(app, 1, 12, 10, 10);
        project(app, 1, 10);
        Loaded l(app);
        QVERIFY2(l.loaded, qPrintable(l.error));
        // For group 32 this call also writes the points rows, which is why they can be read
        // straight after it without a full run.
        const double x = l.engine.ScoreAvailability(1, 32, cls);
        QList<qint64> written;
        for (const PointsRow& p : l.engine.rows().points)
            written.append(p.distId);
        QCOMPARE(written, rows);
        QCOMPARE(x, marks);
        // The band paths leave no availability row; the item paths one per item.
        QCOMPARE(l.engine.rows().avail.size(),
                 EvaluateApplication::experienceByBands(applType, category, cls) ? 0 : rows.size());
    }

    // The class-7 first registration: each experience item takes the band sum (34.5 of 36), so
    // class 7 passes; one call would have left the group weak (11.5 below 18).
    void classSevenExperienceIsScoredItemByItem()
    {
        const EvaluationInput app = classSevenApplication();
        const EvaluationResult r = evaluate(app);
        QCOMPARE(r.classesTried, QList<qint64>{7});
        QCOMPARE(r.recommendedClass, 7);
        QVERIFY(r.weakness.isEmpty());
        double experience = 0, total = 0;
        QList<qint64> experienceRows;
        for (const PointsRow& p : r.rows.points) {
            QCOMPARE(p.classId, 7);
            // The total takes in every row, before the group filter below. Experience contributes
            // 3 × 11.5 = 34.5 of the 79, so the other groups make up 44.5.
            total += p.points;
            if (p.groupId != 32)
                continue;
            experience += p.points;
            experienceRows.append(p.distId);
            QCOMPARE(p.points, 11.5);
        }
        QCOMPARE(experienceRows, (QList<qint64>{28, 29, 30}));
        QCOMPARE(experience, 34.5);
        QCOMPARE(total, 79.0);
    }

    void bands_data()
    {
        QTest::addColumn<QList<double>>("years");
        QTest::addColumn<qint64>("symbol");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("marks");
        const QList<double> twelveAndThree = {12, 3};
        // Once one member meets the condition, all staff of the position are credited up to the
        // required number. Two are credited although only one has more than 10 years: 2 × 2 × 0.5
        // / 2 = 1.
        QTest::newRow("> 10 holds through the best member") << twelveAndThree << kGreater << 10.0 << 1.0;
        QTest::newRow("< 5 holds through the second member") << twelveAndThree << kLess << 5.0 << 1.0;
        QTest::newRow("> 15 holds for nobody") << twelveAndThree << kGreater << 15.0 << 0.0;
        // A single engineer is stored here, so the credit is 1 × 2 × 0.5 / 2 = 0.5.
        QTest::newRow("the best value is not rounded: 12.6 > 10 holds")
            << QList<double>{12.6} << kGreater << 10.0 << 0.5;
    }
    void bands()
    {
        QFETCH(QList<double>, years);
        QFETCH(qint64, symbol);
        QFETCH(double, value);
        QFETCH(double, marks);
        const EvaluationInput app = application(900010, QStringLiteral("REF/10"), 11, 5);
        weightSet(1, 34, 5);
        weight(1, kEngineer, 2, 0.5);
        condition(1, symbol, value);
        band(1, kEngineer, 1, 2);
        int sno = 1;
        for (double y : years)
            staff(app, {.sno = sno++, .years = y});
        Loaded l(app);
        QVERIFY2(l.loaded, qPrintable(l.error));
        QCOMPARE(l.engine.ScoreByBands(1, 34), marks); // credited × band × item value / required
        QVERIFY(l.engine.warnings().isEmpty());
    }

    // Bands of a position are tried in the order of their condition ids, whatever order they were
    // stored in. The first that holds decides, and the sums of the positions are added.
    void bandsCreditAndOrder()
    {
        const EvaluationInput app = application(900011, QStringLiteral("REF/11"), 11, 5);
        weightSet(1, 34, 5);
        weight(1, kEngineer, 3, 0.6);
        weight(1, kForeman, 3, 0.3);
        weightSet(2, 35, 5);
        weight(2, kExcavator, 5, 1);
        condition(1, kLess, 5);
        condition(2, kGreater, 1);
        condition(3, kGreater, 100, 0, 0);
        // Had this band been taken, the engineers would earn 3 × 2 × 0.6 / 3 = 1.2 and the result
        // below would be 1.4.
        band(1, kEngineer, 2, 2); // holds too, but condition 1 comes first by id
        band(1, kEngineer, 3, 9); // holds for nobody
        band(1, kEngineer, 1, 5); // < 5 holds: 3 credited of 3 × 5 × 0.6 / 3 = 3
        band(1, kForeman, 1, 0);  // a band of value 0 is never tried
        band(1, kForeman, 2, 1);  // two foremen of three: 2 × 1 × 0.3 / 3
        // Five engineers are stored against three required, so the credit has to stop at three.
        // With 4 years each they meet both "< 5" and "> 1".
        for (int sno = 1; sno <= 5; ++sno)
            staff(app, {.sno = sno, .years = 4});
        staff(app, {.sno = 6, .position = kForeman, .years = 2});
        staff(app, {.sno = 7, .position = kForeman, .years = 3});
        // Equipment: quantities 2 and 3 of one item make the 5 required.
        band(2, kExcavator, 1, 1);
        // The rows have ages 3 and 4, so "< 5" holds. The quantities are credited together: 5 × 1
        // × 1 / 5 = 1.
        equipment(app, 1, kExcavator, 2, 3);
        equipment(app, 2, kExcavator, 3, 4);
        Loaded l(app);
        QVERIFY2(l.loaded, qPrintable(l.error));
        // Engineers bring 3 and foremen 2 × 1 × 0.3 / 3 = 0.2. The foremen also meet "< 5", but
        // their band for it has value 0 and is skipped in favour of "> 1".
        QCOMPARE(storedPoints(l.engine.ScoreByBands(1, 34)), 3.2);
        QCOMPARE(l.engine.ScoreByBands(2, 35), 1.0);
        // Groups other than 34 and 35 have no bands.
        QCOMPARE(l.engine.ScoreByBands(2, 37), 0.0);
    }

    // A second symbol of 0 stands for a condition with a single comparison. The cases cover
    // operators that are refused in the last or the first place, and a symbol id that has no row.
    void aBadOperatorScoresTheCallNothingAndSaysWhy_data()
    {
        QTest::addColumn<qint64>("symbol1");
        QTest::addColumn<qint64>("symbol2");
        QTest::addColumn<QString>("named");
        QTest::newRow(">= as the last operator") << kGreaterEq << qint64(0) << ">=";
        QTest::newRow("= as the last operator") << kEqual << qint64(0) << "=";
        QTest::newRow("<> as the second operator") << kGreater << kNotEqual << "<>";
        QTest::newRow("no comparison at all") << kBang << qint64(0) << "!";
        QTest::newRow("a symbol that is not stored") << qint64(77) << qint64(0) << "";
        QTest::newRow("a first operator that is no comparison") << kBang << kGreater << "!";
    }
    void aBadOperatorScoresTheCallNothingAndSaysWhy()
    {
        QFETCH(qint64, symbol1);
        QFETCH(qint64, symbol2);
        QFETCH(QString, named);
        const EvaluationInput app = application(900012, QStringLiteral("REF/12"), 11, 5);
        weightSet(1, 34, 5);
        weight(1, kForeman, 1, 1);
        weight(1, kEngineer, 1, 1);
        condition(1, kGreater, 1);
        condition(2, symbol1, 1, symbol2, 100);
        band(1, kForeman, 1, 3); // scored first, then dropped with the whole call
        // Only the engineer's band uses the faulty condition 2, so the warning has to name
        // condition 2 and the engineer, not the foreman.
        band(1, kEngineer, 2, 1);
        staff(app, {.sno = 1, .years = 10});
        staff(app, {.sno = 2, .position = kForeman, .years = 10});
        Loaded l(app);
        QVERIFY2(l.loaded, qPrintable(l.error));
        // The foreman alone would have earned 1 × 3 × 1 / 1 = 3. Expecting 0 shows that a faulty
        // condition cancels the whole call and leaves no partial sum behind.
        QCOMPARE(l.engine.ScoreByBands(1, 34), 0.0);
        QCOMPARE(l.engine.warnings(), QStringList{evaltext::badOperator(named, 2, kEngineer)});
    }

    void aDeletedConditionIsPassedOver()
    {
        const EvaluationInput app = application(900013, QStringLiteral("REF/13"), 11, 5);
        weightSet(1, 34, 5);
        weight(1, kEngineer, 1, 1);
        condition(1, kGreater, 1);
        condition(2, kGreater, 1);
        band(1, kEngineer, 1, 5);
        band(1, kEngineer, 2, 2);
        staff(app, {.sno = 1, .years = 10});
        // The condition table is kept outside the system; a condition may vanish under its bands.
        if (currentEngine() == Engine::SQLite) {
            sql(QStringLiteral("PRAGMA foreign_keys = OFF"));
            sql(QStringLiteral("DELETE FROM regIndExp WHERE npSno = 1"));
            sql(QStringLiteral("PRAGMA foreign_keys = ON"));
        } else {
            sql(QStringLiteral("ALTER TABLE regMinCritWtExp DROP CONSTRAINT regmincritwtexp_nfkexpid_fkey"));
            sql(QStringLiteral("DELETE FROM regIndExp WHERE npSno = 1"));
        }
        Loaded l(app);
        QVERIFY2(l.loaded, qPrintable(l.error));
        // The band of value 5 has lost its condition and must not count as met. The next one holds
        // with 10 years and gives 1 × 2 × 1 / 1 = 2.
        QCOMPARE(l.engine.ScoreByBands(1, 34), 2.0);
    }

    void qualifications_data()
    {
        QTest::addColumn<double>("required");
        QTest::addColumn<QList<qint64>>("held");
        QTest::addColumn<double>("marks");
        // Position value 0.8; degree valued 1, diploma 0.5, certificate (id 3) valued 0.
        QTest::newRow("two of two, degree and diploma: value × 1.5")
            << 2.0 << QList<qint64>{kDegree, kDiploma} << 1.2;
        QTest::newRow("two of two, one degree: value × 1") << 2.0 << QList<qint64>{kDegree, 0} << 0.8;
        // One of three required is present, so 1 / 3 × 0.8 × 1 = 0.2667 after rounding.
        QTest::newRow("one of three with a degree: a third") << 3.0 << QList<qint64>{kDegree} << 0.2667;
        QTest::newRow("no staff of the position") << 2.0 << QList<qint64>{} << 0.0;
        // A required number of 0 would otherwise be a divisor, so such a position must give 0 even
        // when staff with a degree exist.
        QTest::newRow("required 0: not read") << 0.0 << QList<qint64>{kDegree} << 0.0;
    }
    void qualifications()
    {
        QFETCH(double, required);
        QFETCH(QList<qint64>, held);
        QFETCH(double, marks);
        const EvaluationInput app = application(900014, QStringLiteral("REF/14"), 11, 5);
        weightSet(1, 34, 5);
        weight(1, kEngineer, required, 0.8);
        qualValue(1, kEngineer, kDegree, 1);
        qualValue(1, kEngineer, kDiploma, 0.5);
        int sno = 1;
        // A held value of 0 stores a staff member with a null qualification. He adds no
        // qualification value but still counts towards the number required, which is why one
        // degree among two staff gives the full 0.8 and not 0.4.
        for (qint64 q : held)
            staff(app, {.sno = sno++, .qualification = q ? QVariant(q) : null()});
        Loaded l(app);
        QVERIFY2(l.loaded, qPrintable(l.error));
        // storedPoints() brings the result to stored precision first; the raw 0.8 / 3 is 0.26666…
        // and would not equal the expected 0.2667.
        QCOMPARE(storedPoints(l.engine.ScoreQualifications(1)), marks);
    }

    void passMark_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("recommended");
        QTest::newRow("60 passes") << 0.6 << qint64(5);
        QTest::newRow("59.99 fails, and no class is left") << 0.5999 << qint64(0);
    }
    void passMark()
    {
        QFETCH(double, value);
        QFETCH(qint64, recommended);
        const EvaluationInput app = application(900015, QStringLiteral("REF/15"), 11, 5);
        // Higher classes are switched off so that a failure of class 5 ends the search. Otherwise
        // the next class would be tried and classesTried would hold more than 5.
        sql(QStringLiteral("UPDATE regContrClass SET bActive = 'N' WHERE npClassId > 5"));
        // With 100 marks on the one row, the value is the percentage scored: 0.6 gives 60 points
        // and 0.5999 gives 59.99.
        keyStaffOnly(1, 5, value);
        staff(app, {.sno = 1});
        const EvaluationResult r = evaluate(app);
        QCOMPARE(r.recommendedClass, recommended);
        QCOMPARE(r.noClass, recommended == 0);
        QVERIFY(!r.nothingScored); // the key staff were scored, below the mark or not
        QCOMPARE(r.classesTried, QList<qint64>{5});
    }
    // Class 5 fails with 50 points, class 6 passes with 70.
    void aHigherClassIsRecommendedAndThePointsFolded()
    {
        const EvaluationInput app = application(900016, QStringLiteral("REF/16"), 12, 5);
        keyStaffOnly(5, 5, 0.5);
        keyStaffOnly(6, 6, 0.7);
        weightSet(66, 37, 6); // availability rows of class 6 only
        weight(66, kHelmets, 2, 1);
        // The group carries 0 marks, so the helmets leave an availability row for class 6 without
        // moving its total from 70.
        scoredGroup(37, 0);
        distRow(371, 37, QStringLiteral("safety gear"), 0);
        sql(QStringLiteral("INSERT INTO regCritGrpMstr (npCritGrpId, vCritGrpName) VALUES (50, 'unscored')"));
        distRow(999, 50, QStringLiteral("a row of a group no class scores"), 5);
        // The staff row is given type 12 to match the application. Tests of type 11 leave the
        // field out.
        staff(app, {.sno = 1, .applType = 12});
        equipment(app, 1, kHelmets, 2);
        const EvaluationResult r = evaluate(app);
        QCOMPARE(r.recommendedClass, 6);
        QCOMPARE(r.classesTried, (QList<qint64>{5, 6}));
        // The applied class's rows with class 6's points; every distribution row listed.
        const QList<PointsRow> expected = {{5, 34, 341, 50, 70}, {5, 37, 371, 0, 0}, {5, 50, 999, 0, 0}};
        QCOMPARE(r.rows.points, expected);
        // Availability is kept per class: the recommended class has its own list, while the list
        // checked below holds rows of the applied class 5 alone.
        const QList<AvailabilityRow> recommended = {{6, kEngineer, 1, 0.7}, {6, kHelmets, 2, 1}};
        QCOMPARE(r.rows.availRecommended, recommended);
        for (const AvailabilityRow& a : r.rows.avail)
            QCOMPARE(a.classId, 5);
    }

    // The applied class passes: nothing is folded, its points are also the recommended points, and
    // only the added rows carry 0.
    void theAppliedClassPasses()
    {
        const EvaluationInput app = application(900017, QStringLiteral("REF/17"), 11, 6);
        keyStaffOnly(6, 6, 0.75);
        sql(QStringLiteral("INSERT INTO regCritGrpMstr (npCritGrpId, vCritGrpName) VALUES (50, 'unscored')"));
        distRow(999, 50, QStringLiteral("not scored"), 5);
        staff(app, {.sno = 1});
        const EvaluationResult r = evaluate(app);
        QCOMPARE(r.recommendedClass, 6);
        QVERIFY(!r.noClass);
        const QList<PointsRow> expected = {{6, 34, 341, 75, 75}, {6, 50, 999, 0, 0}};
        QCOMPARE(r.rows.points, expected);
        // One list serves both checks, since the applied class is also the recommended one and its
        // rows must appear in both places.
        const QList<AvailabilityRow> avail = {{6, kEngineer, 1, 0.75}};
        QCOMPARE(r.rows.availRecommended, avail);
        QCOMPARE(r.rows.avail, avail);
    }

    // Below class 5 a permanent staff member with a professional registration is needed.
    void theKeyStaffRuleBelowClassFive_data()
    {
        QTest::addColumn<qint64>("cls");
        QTest::addColumn<QString>("regNo");
        QTest::addColumn<QString>("permanent");
        QTest::addColumn<bool>("passes");
        // The lower-case "y" checks that the permanent flag is read without regard to case.
        QTest::newRow("class 3, registered and permanent") << qint64(3) << "PR-1"
                                                           << "y" << true;
        // A dash in the registration field counts as having no registration, although the field is
        // not empty.
        QTest::newRow("class 3, no registration") << qint64(3) << "-"
                                                  << "Y" << false;
        QTest::newRow("class 3, not permanent") << qint64(3) << "PR-1"
                                                << "N" << false;
        QTest::newRow("class 4, registered and permanent") << qint64(4) << "PR-1"
                                                           << "Y" << true;
        QTest::newRow("class 4, no registration") << qint64(4) << "-"
                                                  << "Y" << false;
        QTest::newRow("class 4, not permanent") << qint64(4) << "PR-1"
                                                << "N" << false;
        QTest::newRow("class 5 needs none") << qint64(5) << "-"
                                            << "N" << true;
    }
    void theKeyStaffRuleBelowClassFive()
    {
        QFETCH(qint64, cls);
        QFETCH(QString, regNo);
        QFETCH(QString, permanent);
        QFETCH(bool, passes);
        const EvaluationInput app = application(900018, QStringLiteral("REF/18"), 12, cls);
        // With the higher classes inactive, a class that fails the rule leads to no recommendation
        // at all instead of a higher class.
        sql(QStringLiteral("UPDATE regContrClass SET bActive = 'N' WHERE npClassId > ?"), {cls});
        // A value of 0.8 gives 80 points, well above the pass mark, so only the key staff rule can
        // make the class fail.
        keyStaffOnly(cls, cls, 0.8);
        staff(app, {.sno = 1, .profRegNo = regNo, .permanent = permanent, .applType = 12});
        const EvaluationResult r = evaluate(app);
        QCOMPARE(r.recommendedClass, passes ? cls : 0);
        QCOMPARE(r.weakness, QString()); // the rule names no group
    }

    // Inactive classes up to the highest active id are tried; none above it.
    void inactiveClassesAreTriedUpToTheHighestActive()
    {
        const EvaluationInput app = application(900019, QStringLiteral("REF/19"), 12, 4);
        sql(QStringLiteral("UPDATE regContrClass SET bActive = 'N' WHERE npClassId IN (5, 7)"));
        // Class 4 gets 40 points, which misses the pass mark of 60. It is also below half of the
        // group's 100 marks, so "key staff" is named as the weakness.
        keyStaffOnly(4, 4, 0.4);
        keyStaffOnly(7, 7, 1); // above the highest active class (6): never tried
        // Class 4 needs a permanent, registered staff member. Supplying one leaves the low score
        // as the reason for the failure. The helper is given no application type, so the next
        // statement sets type 12 on the staff row.
        registeredEngineer(app, 1);
        sql(QStringLiteral("UPDATE regFUStaff SET nfkApplID = 12"));
        EvaluationResult r = evaluate(app);
        QCOMPARE(r.classesTried, (QList<qint64>{4, 5, 6}));
        QVERIFY(r.noClass);
        QCOMPARE(r.recommendedClass, 0);
        QCOMPARE(r.weakness, QStringLiteral("key staff"));
        // No class: only the applied class's rows stay.
        for (const PointsRow& p : r.rows.points)
            QCOMPARE(p.classId, 4);
        QVERIFY(r.rows.availRecommended.isEmpty());

        // Row 341 exists already, so this adds just the set and weight of class 5. It scores 90
        // and is recommended although the class is inactive.
        keyStaffOnly(5, 5, 0.9); // the inactive class 5 passes
        r = evaluate(app);
        QCOMPARE(r.recommendedClass, 5);
    }

    // A group without its weight set or without its distribution rows scores nothing: with no other
    // group, no class is suggested and the result says that the rules are missing, not the
    // application's details. Once one group has both, it is scored (here to 0).
    void withoutTheRulesNoGroupIsScored()
    {
        const EvaluationInput app = application(900021, QStringLiteral("REF/21"), 12, 5);
        sql(QStringLiteral("UPDATE regContrClass SET bActive = 'N' WHERE npClassId > 5"));
        scoredGroup(39, 30, QStringLiteral("office"));
        distRow(391, 39, QStringLiteral("office"), 30); // no weight set
        scoredGroup(37, 10, QStringLiteral("safety"));
        weightSet(3, 37, 5); // no distribution rows
        weight(3, kHelmets, 1, 1);
        staff(app, {.sno = 1, .applType = 12});
        EvaluationResult r = evaluate(app);
        QVERIFY(r.noClass);
        QVERIFY(r.nothingScored);
        // The set has no weights in it, yet together with the distribution row it is enough for
        // group 39 to count as scored. Its 0 points still recommend no class, so only
        // nothingScored changes.
        weightSet(1, 39, 5);
        r = evaluate(app);
        QVERIFY(r.noClass);
        QVERIFY(!r.nothingScored);
    }

    // The first weak group found, highest id first, names the weakness; a group at half its marks
    // clears a weak row; a group without weight set or rows cannot make the class weak.
    void groupPass()
    {
        const EvaluationInput app = application(900020, QStringLiteral("REF/20"), 12, 5);
        sql(QStringLiteral("UPDATE regContrClass SET bActive = 'N' WHERE npClassId > 5"));
        scoredGroup(34, 60, QStringLiteral("key staff"));
        distRow(341, 34, QStringLiteral("availability"), 40);
        distRow(342, 34, QStringLiteral("experience bands"), 20);
        weightSet(1, 34, 5);
        // Group 34 reaches 40 of its 60 marks, above the 30 that make half. That clears the weak
        // bands row, which has 0 of 20. With 20 for the plant the total is exactly 60.
        weight(1, kEngineer, 1, 1); // 40 points; the bands give 0 (< 10: a weak row)
        scoredGroup(35, 20, QStringLiteral("plant"));
        distRow(351, 35, QStringLiteral("plant"), 20);
        weightSet(2, 35, 5);
        weight(2, kExcavator, 1, 1); // 20 points
        scoredGroup(39, 30, QStringLiteral("office"));
        distRow(391, 39, QStringLiteral("office"), 30); // no weight set: skipped
        scoredGroup(37, 10, QStringLiteral("safety"));
        weightSet(3, 37, 5); // no distribution rows: skipped
        weight(3, kHelmets, 1, 1);
        staff(app, {.sno = 1, .applType = 12});
        equipment(app, 1, kExcavator, 1);
        EvaluationResult r = evaluate(app);
        QCOMPARE(r.recommendedClass, 5); // 60 points; the weak bands row is cleared by the group pass
        QVERIFY(r.weakness.isEmpty());

        // The plant below half and the key staff below half: the plant (higher id) is named.
        sql(QStringLiteral("UPDATE regMinCritWghtDtls SET nValue = 0.2"));
        // With each weight at 0.2 the plant has 4 of 20 and the key staff 8 of 60, both below
        // half, and the total of 12 misses the pass mark. Group 35 is looked at before group 34,
        // so the plant is reported.
        r = evaluate(app);
        QCOMPARE(r.recommendedClass, 0);
        QCOMPARE(r.weakness, QStringLiteral("plant"));
    }
};

// The test class is declared in a source file and uses Q_OBJECT, so its moc output has to be
// included here, after the full class definition.
VEK_TEST_MAIN(TestEvaluation)
#include "tst_evaluation.moc"
