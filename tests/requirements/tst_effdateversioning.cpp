// The effective-dated rule: the later-date check of each window, the opening date, and what a
// refused check does to the picker.

#include "RequirementsFixture.h"

#include "shell/EffDatePicker.h"
#include "shell/EffDateVersioning.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

using namespace vek;
using namespace vek::test;
using namespace vek::test::requirements;

namespace {

// Three dates in ascending order: tests mostly pick March, with January as the earlier set and
// June as the later one.
const QDate kJan(2024, 1, 1);
const QDate kMar(2024, 3, 1);
const QDate kJun(2024, 6, 1);

// Maps a window name from the data rows to its rule. A name not listed gets the criteria weights
// rule, which is how frmRegCriteriaWeights is served, so a new window needs its own branch here
// and in seedSet().
LaterDateRule ruleNamed(const QString& name)
{
    if (name == QLatin1String("frmExpReq"))
        return effdate::expReq();
    if (name == QLatin1String("frmFinReq"))
        return effdate::finReq();
    if (name == QLatin1String("frmTypeClassAmountLimitPerContract"))
        return effdate::classLimit();
    if (name == QLatin1String("frmMinTechQlfDirector"))
        return effdate::dirMinTechQlf();
    return effdate::criteriaWeights();
}

// A row of the window's table at a location and date; `otherKey` gives it another type.
void seedSet(const QString& window, const QString& loc, const QDate& date, bool otherKey = false)
{
    // The key that varies is the contractor type, with the class fixed at 1. The weights rows
    // carry no type, so the flag has no effect on them; their id is the row count plus one, giving
    // 1 and then 2.
    const qint64 type = otherKey ? 2 : 1;
    // Experience and financial sets share one table and differ by tag, 2 and 1. The tag must match
    // the condition in the rule that ruleNamed() returns, or the check would not see the row.
    if (window == QLatin1String("frmExpReq"))
        seedRequirement(loc, type, 1, 2, date, 1, 2, 3);
    else if (window == QLatin1String("frmFinReq"))
        seedRequirement(loc, type, 1, 1, date, 1, 2, 3);
    else if (window == QLatin1String("frmTypeClassAmountLimitPerContract"))
        seedLimit(loc, type, 1, date, 10);
    else if (window == QLatin1String("frmMinTechQlfDirector"))
        seedDirQualification(loc, type, date, 1);
    else
        exec(QStringLiteral(
                 "INSERT INTO regMinCritWghts (npMinCrtrWtID, cpLocCode, dwef_date) VALUES (?, ?, ?)"),
             {int(scalar(QStringLiteral("SELECT COUNT(*) FROM regMinCritWghts")).toInt() + 1), loc,
              sqlDate(date)});
}

// The criteria weights window isn't in this list; it is covered by the refusal test, which names
// its windows itself.
const QStringList kWindows{QStringLiteral("frmExpReq"), QStringLiteral("frmFinReq"),
                           QStringLiteral("frmTypeClassAmountLimitPerContract"),
                           QStringLiteral("frmMinTechQlfDirector")};

} // namespace

// Qt runs a test once for each row of its _data slot, and repeats that for each row of the global
// table filled by initTestCase_data(), here the database engines.
class TestEffDateVersioning : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngines(); }
    void init()
    {
        // This runs before each data row too, so sets seeded by one row can't hold back the dates
        // of the next. The codes need the fresh tables, so they go in last.
        useFreshDatabase();
        signIn();
        seedCodes();
    }

    void laterDateCheck_data();
    void laterDateCheck();
    void theRequirementChecksCountTheirOwnTagOnly();
    void openingDateIsTheLocationsLatestElseToday();
    void aRefusalMovesThePickerAsTheWindowsRuleSays_data();
    void aRefusalMovesThePickerAsTheWindowsRuleSays();
    void whatASaveOfADateIsCheckedAgainst_data();
    void whatASaveOfADateIsCheckedAgainst();
};

// What a window read of a scope's dated sets says of the set a save or delete of a date writes:
// the rows read at that date; none after the latest date read; nothing it can tell (not checked)
// before it or in another scope, until a read of that date is kept. The read is of March, whose
// set holds one row; "none" read means the scope had no set at all.
void TestEffDateVersioning::whatASaveOfADateIsCheckedAgainst_data()
{
    QTest::addColumn<bool>("none");     // the read found no set in the scope
    QTest::addColumn<QString>("steps"); // keepAt: a read of January kept; saved: June saved with two rows
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("rows"); // -1: not known
    QTest::newRow("the date read: its rows") << false << ""
                                             << "type 1" << kMar << 1;
    QTest::newRow("a later date: no set") << false << ""
                                          << "type 1" << kJun << 0;
    // March is the latest date read, so a set of January may exist without having been seen; -1
    // stands for that, where 0 would claim there is none.
    QTest::newRow("an earlier date: not known") << false << ""
                                                << "type 1" << kJan << -1;
    QTest::newRow("another scope: not known") << false << ""
                                              << "type 2" << kJun << -1;
    QTest::newRow("no set read at all: none at an earlier date either") << true << ""
                                                                        << "type 1" << kJan << 0;
    // The same question as the earlier-date row above, but keepAt has recorded one row for
    // January, so the answer turns from -1 to 1.
    QTest::newRow("an earlier date read when editing began") << false << "keepAt"
                                                             << "type 1" << kJan << 1;
    QTest::newRow("a date saved: its rows as saved") << false << "saved"
                                                     << "type 1" << kJun << 2;
    QTest::newRow("after a later save: March still as read") << false << "saved"
                                                             << "type 1" << kMar << 1;
    // Once June is saved it is the latest known date, so September has no set, just as June had
    // none before the save.
    QTest::newRow("after a later save: a date after it, no set") << false << "saved"
                                                                 << "type 1" << QDate(2024, 9, 1) << 0;
}

void TestEffDateVersioning::whatASaveOfADateIsCheckedAgainst()
{
    QFETCH(bool, none);
    QFETCH(QString, steps);
    QFETCH(QString, scope);
    QFETCH(QDate, date);
    QFETCH(int, rows);
    const SetAsRead one{true, {{1, QStringLiteral("a")}}};
    const SetAsRead two{true, {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}}};
    DatedSetRead read;
    // A known set without rows, kept with null dates, stands for a scope that was read and found
    // empty. That differs from a scope never read, for which nothing is known.
    if (none)
        read.keep(QStringLiteral("type 1"), QDate(), SetAsRead{true, {}}, QDate());
    else
        read.keep(QStringLiteral("type 1"), kMar, one, kMar);
    if (steps == QLatin1String("keepAt"))
        read.keepAt(QStringLiteral("type 1"), kJan, one);
    if (steps == QLatin1String("saved"))
        read.saved(QStringLiteral("type 1"), kJun, two);
    const SetAsRead at = read.at(scope, date);
    // Folds the two parts of the answer into one number, so that "known to be empty" (0) and "not
    // known" (-1) can't be mistaken for each other.
    QCOMPARE(at.known ? int(at.rows.size()) : -1, rows);
}

void TestEffDateVersioning::laterDateCheck_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("seeds"); // "LOC date other" per row
    QTest::addColumn<QDate>("picked");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QDate>("latest");
    for (const QString& w : kWindows) {
        const QByteArray n = w.toLatin1();
        // With no set at the location there is no latest date either, so the check hands back a
        // null date and passes.
        QTest::newRow(n + ": no set at the location passes") << w << QStringList() << kMar << true << QDate();
        QTest::newRow(n + ": the latest date itself passes")
            << w << QStringList{QStringLiteral("LOC1 2024-03-01 0")} << kMar << true << kMar;
        // The limit is strict: picking 1 March against a latest set of 1 March passes, while 29
        // February is refused.
        QTest::newRow(n + ": a day before the latest is refused")
            << w << QStringList{QStringLiteral("LOC1 2024-03-01 0")} << kMar.addDays(-1) << false << kMar;
        // The check goes by location and not by contractor type: type 1 ends in January, yet the
        // June set of type 2 refuses a pick of March.
        QTest::newRow(n + ": a later set of another key here is refused")
            << w << QStringList{QStringLiteral("LOC1 2024-01-01 0"), QStringLiteral("LOC1 2024-06-01 1")}
            << kMar << false << kJun;
        // The June set belongs to LOC2, so the latest date reported is January and March passes.
        QTest::newRow(n + ": a later set at another location passes")
            << w << QStringList{QStringLiteral("LOC1 2024-01-01 0"), QStringLiteral("LOC2 2024-06-01 0")}
            << kMar << true << kJan;
    }
}

void TestEffDateVersioning::laterDateCheck()
{
    QFETCH(QString, window);
    QFETCH(QStringList, seeds);
    QFETCH(QDate, picked);
    QFETCH(bool, passes);
    QFETCH(QDate, latest);
    for (const QString& s : seeds) {
        // A seed such as "LOC1 2024-06-01 1" splits into the location, the ISO date and the flag
        // for another type.
        const QStringList p = s.split(QLatin1Char(' '));
        seedSet(window, p.at(0), QDate::fromString(p.at(1), Qt::ISODate), p.at(2) == QLatin1String("1"));
    }
    const EffDateCheck check = LaterEffDateCheck(cnVEK(), ruleNamed(window).where, gstrLocCode, picked);
    // A failed query is ruled out first, so that a refusal expected by the data can't be met by a
    // database error.
    QVERIFY2(!check.error, qPrintable(check.error.message()));
    QCOMPARE(check.passed, passes);
    QCOMPARE(check.latest, latest);
}

void TestEffDateVersioning::theRequirementChecksCountTheirOwnTagOnly()
{
    // A later financial set does not hold back the experience requirements, and the reverse.
    seedRequirement(QStringLiteral("LOC1"), 1, 1, 1, kJun, 1, 2, 3);
    seedRequirement(QStringLiteral("LOC1"), 1, 1, 2, kJan, 1, 2, 3);
    QVERIFY(LaterEffDateCheck(cnVEK(), effdate::expReq().where, gstrLocCode, kMar).passed);
    QVERIFY(!LaterEffDateCheck(cnVEK(), effdate::finReq().where, gstrLocCode, kMar).passed);
    QCOMPARE(GetLatestEffDate(cnVEK(), effdate::expReq().where, gstrLocCode), kJan);
}

void TestEffDateVersioning::openingDateIsTheLocationsLatestElseToday()
{
    // A fixed day later than all three set dates, so a result of today can't be confused with a
    // date found in the table.
    const QDate today(2025, 2, 3);
    // The database isn't emptied between windows. The financial window still opens on today after
    // the experience sets are seeded in the same table, because its condition leaves their tag
    // out.
    for (const QString& w : kWindows) {
        DbError e;
        QCOMPARE(openingEffDate(cnVEK(), ruleNamed(w).where, gstrLocCode, today, &e), today);
        QVERIFY(!e);
        seedSet(w, QStringLiteral("LOC1"), kJan);
        // The March set belongs to another type and still decides the opening date, while the
        // later June set of LOC2 must not.
        seedSet(w, QStringLiteral("LOC1"), kMar, true);
        seedSet(w, QStringLiteral("LOC2"), kJun);
        QCOMPARE(openingEffDate(cnVEK(), ruleNamed(w).where, gstrLocCode, today, &e), kMar);
        QVERIFY(!e);
    }
}

void TestEffDateVersioning::aRefusalMovesThePickerAsTheWindowsRuleSays_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QDate>("pickerAfter");
    // The number of times the reload callback must run during the refusal.
    QTest::addColumn<int>("reloads");
    QTest::addColumn<QString>("title");
    QTest::newRow("requirements: picker to the latest date, then the reload")
        << QStringLiteral("frmExpReq") << kJun << 1 << effdate::kSystemTitle;
    QTest::newRow("directors: picker to the latest date, then the reload")
        << QStringLiteral("frmMinTechQlfDirector") << kJun << 1 << effdate::kSystemTitle;
    // The one window here whose picker stays on the refused date, March, instead of moving to
    // June.
    QTest::newRow("class limits: picker and grid stay")
        << QStringLiteral("frmTypeClassAmountLimitPerContract") << kMar << 0 << effdate::kSystemTitle;
    QTest::newRow("weights: picker to the latest date, nothing reloaded")
        << QStringLiteral("frmRegCriteriaWeights") << kJun << 0 << effdate::kSystemTitle;
}

// Seeds June, picks March and expects one critical box with the rule's own message. What happens
// to the picker and the reload then depends on the rule.
void TestEffDateVersioning::aRefusalMovesThePickerAsTheWindowsRuleSays()
{
    QFETCH(QString, window);
    QFETCH(QDate, pickerAfter);
    QFETCH(int, reloads);
    QFETCH(QString, title);
    seedSet(window, QStringLiteral("LOC1"), kJun);
    EffDatePicker picker;
    picker.setPickedDate(kMar);
    int reloaded = 0;
    // The spy is made after the picker is set, so any signal it catches would come from the check
    // itself.
    QSignalSpy changes(&picker, &EffDatePicker::userChanged);
    Messages boxes;
    const LaterDateRule rule = ruleNamed(window);
    QVERIFY(!runLaterDateCheck(rule, &picker, [&] { ++reloaded; }));
    QCOMPARE(boxes.texts(), QStringList{rule.message});
    QCOMPARE(boxes.last().title, title);
    QCOMPARE(boxes.last().icon, int(vb::Critical));
    QCOMPARE(picker.date(), pickerAfter);
    QCOMPARE(reloaded, reloads);
    // The program's own move of the picker is no user change.
    QCOMPARE(changes.count(), 0);

    // At the latest date the check passes quietly and changes nothing.
    picker.setPickedDate(kJun);
    boxes.clear();
    QVERIFY(runLaterDateCheck(rule, &picker, [&] { ++reloaded; }));
    QCOMPARE(boxes.count(), 0);
    // The count is unchanged from the refusal, so passing the check did not call the reload again.
    QCOMPARE(reloaded, reloads);
}

VEK_TEST_MAIN(TestEffDateVersioning)
#include "tst_effdateversioning.moc"
