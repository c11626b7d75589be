/*
 * Exercises how reference numbers are laid out, previewed and reserved. Data-driven rows feed
 * definitions straight to the layout functions, while the remaining tests insert rows into
 * tblControlId and go through the signed-in location and user. A number is the start number plus
 * the count already issued, so a stored 41 with start 0001 gives 42 next. Previewing leaves that
 * count alone, whereas reserving raises it inside a transaction the caller owns. The last test
 * runs reservations from several threads, each on its own connection, and checks for gaps and
 * repeats.
 */
#include "TestSupport.h"

#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "shell/ComMod.h"
#include "shell/RefNo.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QMutex>
#include <QSet>
#include <QThread>
#include <limits>

using namespace vek;

// QFETCH and addColumn need their column types known to the meta-type system, and the
// invalid-definition table uses optional columns to tell an absent value from an empty or zero
// one.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A definition row of the location LOC1 unless told otherwise.
struct Row
{
    qint64 typeId = 5;
    QString module = QStringLiteral("REG");
    // The mode, start and issued fields are variants rather than plain values so that a test can
    // assign QVariant() and store Null in that column.
    QVariant mode = 1;
    QString prefix = QStringLiteral("AB/");
    QString postfix;
    int year = 1;
    QVariant start = QStringLiteral("0001");
    // The count already issued, not the next number: with start 0001 this default yields 0042.
    QVariant issued = 41;
    QString loc = QStringLiteral("LOC1");
};

// Stores one definition, adding the contractor type first only if it is absent, so several
// definitions can share a type, such as REG and TMP for type 5. A failing QVERIFY2 leaves just
// this helper: the failure is recorded, but the calling test carries on.
void insertDefinition(const Row& r)
{
    const QString table =
        r.module == QStringLiteral("TMP") ? QStringLiteral("regTemporary") : QStringLiteral("regProcessing");
    DbError e;
    // A definition names a stored contractor type.
    QVERIFY2(cnVEK().exec(QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc, nMainTypeId) "
                                         "SELECT ?, ?, 0 WHERE NOT EXISTS (SELECT 1 FROM regContrTypes "
                                         "WHERE npTypeId = ?)"),
                          {r.typeId, QStringLiteral("TYPE %1").arg(r.typeId), r.typeId}, &e),
             qPrintable(e.message()));
    // The user 'setup' and the 2004 date are deliberately different from the signed-in user and
    // today, which lets a test see that a reservation has overwritten both.
    const bool ok = cnVEK().exec(
        QStringLiteral(
            "INSERT INTO tblControlId (cpLocCode, npCtrlId, cpType, vModuleID, vTblName, nPrePostFix, "
            "vPreFixVal, vPostFixVal, bDateIncluded, nSqStartNo, nLastIncreNo, vfkUserId, dLast_Update_date) "
            "VALUES (?, ?, 'T', ?, ?, ?, ?, ?, ?, ?, ?, 'setup', ?)"),
        {r.loc, r.typeId, r.module, table, r.mode, r.prefix, r.postfix, r.year, r.start, r.issued,
         sqlDate(QDate(2004, 1, 1))},
        &e);
    QVERIFY2(ok, qPrintable(e.message()));
}

// Reads the stored count directly, bypassing the functions under test. The location is fixed to
// LOC1, so rows inserted for another location are not seen here.
qint64 counter(Connection& c, qint64 typeId = 5, const QString& module = QStringLiteral("REG"))
{
    return c
        .scalar(QStringLiteral("SELECT nLastIncreNo FROM tblControlId WHERE npCtrlId = ? AND cpLocCode = "
                               "'LOC1' AND vModuleID = ?"),
                {typeId, module})
        .toLongLong();
}

// Expected years and months come from the server's date because the generated numbers use it too;
// the test machine's clock could differ.
QDate serverToday()
{
    return GetServerDate().date();
}

} // namespace

// Qt Test runs the private slots in the order declared and pairs each slot with the _data slot of
// the same name. Rows from initTestCase_data apply to the whole class, so the slots run once for
// each engine added there.
class TestRefNo : public QObject
{
    Q_OBJECT

private slots:
    // The layout, without a database.
    void format_data();
    void format();
    void invalidDefinitionsLayOutNothing_data();
    void invalidDefinitionsLayOutNothing();

    // Reading and reserving, on every engine.
    void initTestCase_data() { test::addEngines(); }
    // Runs before every test function and every data row, so no definition, counter or signed-in
    // location carries over from one to the next. The sign-in has to be repeated because one test
    // switches to another location.
    void init()
    {
        test::useFreshDatabase();
        test::signIn(QStringLiteral("LOC1"), QStringLiteral("clerk1"));
    }
    void generateReadsTheDefinitionOfTypeLocationAndModule();
    void generateReportsOnlyAMissingDefinitionAsMissing();
    void generateReadsOnly();
    void reserveAdvancesTheCounterInsideTheCallersTransaction();
    void reserveRefusesWithoutATransactionAndChangesNothingOnFailure();
    void concurrentReservationsGetConsecutiveDistinctNumbers();
};

// Each row holds a definition, the class text, the application type, a date and the exact text
// expected. With mode 1, AB/ and class IV come first, then 1 + 41 = 42 padded to the four
// characters of 0001, then the year: AB/IV/0042/2005.
void TestRefNo::format_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("postfix");
    QTest::addColumn<bool>("year");
    QTest::addColumn<QString>("start");
    QTest::addColumn<qint64>("issued");
    QTest::addColumn<QString>("classText");
    QTest::addColumn<int>("applType");
    QTest::addColumn<QDate>("serverDate");
    QTest::addColumn<QString>("expected");

    const QDate march2005(2005, 3, 15);
    // The four worked examples.
    QTest::newRow("prefix, class and year")
        << 1 << "AB/"
        << "" << true << "0001" << qint64(41) << "IV" << 11 << march2005 << "AB/IV/0042/2005";
    // Mode 2 leaves the class text out altogether; only the number and the postfix appear.
    QTest::newRow("postfix") << 2 << ""
                             << "XY" << false << "0001" << qint64(0) << "any" << 11 << march2005 << "0001/XY";
    // The postfix goes after the year, not directly after the number. Here 1 + 9 = 10 already
    // fills the two characters of 01.
    QTest::newRow("prefix and postfix")
        << 3 << "AB/"
        << "XY" << true << "01" << qint64(9) << "II" << 11 << march2005 << "AB/II/10/2005/XY";
    // Application type 13 appends the month without a leading zero and the year as two digits,
    // even though the definition's own year flag is off.
    QTest::newRow("temporary registration")
        << 0 << ""
        << "" << false << "001" << qint64(6) << "any" << 13 << march2005 << "007/3/05";
    // The width of the start number is a minimum, never a cut.
    QTest::newRow("9999 keeps four digits")
        << 0 << ""
        << "" << false << "0001" << qint64(9998) << "" << 11 << march2005 << "9999";
    // The sum 1 + 9999 = 10000 outgrows the four-character width and must come out whole, since a
    // cut number would repeat one issued earlier.
    QTest::newRow("then five") << 0 << ""
                               << "" << false << "0001" << qint64(9999) << "" << 11 << march2005 << "10000";
    // The start value is itself the first number issued: with nothing issued, 100 + 0 gives 100,
    // not 101.
    QTest::newRow("start 100") << 0 << ""
                               << "" << false << "100" << qint64(0) << "" << 11 << march2005 << "100";
    QTest::newRow("start 1, 1234 issued")
        << 0 << ""
        << "" << false << "1" << qint64(1234) << "" << 11 << march2005 << "1235";
    // Text that is not a number counts as zero, so the result is 0 + 41 = 41, but its four
    // characters still set the padding.
    QTest::newRow("start of letters sets the width only")
        << 0 << ""
        << "" << false << "ABCD" << qint64(41) << "" << 11 << march2005 << "0041";
    QTest::newRow("empty start: no padding")
        << 0 << ""
        << "" << false << "" << qint64(41) << "" << 11 << march2005 << "41";
    QTest::newRow("empty prefix: class before the first /")
        << 1 << ""
        << "" << false << "0001" << qint64(0) << "IV" << 11 << march2005 << "IV/0001";
    QTest::newRow("prefix and postfix trimmed")
        << 3 << "  AB/ "
        << " XY  " << false << "01" << qint64(0) << "II" << 11 << march2005 << "AB/II/01/XY";
    // A mode outside the known ones is laid out as the bare number, ignoring prefix, postfix and
    // class, and is not treated as an invalid definition.
    QTest::newRow("unknown mode is number only")
        << 7 << "AB/"
        << "XY" << false << "01" << qint64(0) << "II" << 11 << march2005 << "01";
    QTest::newRow("temporary in November")
        << 0 << ""
        << "" << false << "001" << qint64(6) << "" << 13 << QDate(2005, 11, 2) << "007/11/05";
    // The year flag and the temporary suffix are independent, so both appear: 1999 from the flag,
    // then 12/99 from type 13, both taken from the same date.
    QTest::newRow("temporary with year, one date")
        << 1 << "T-"
        << "" << true << "0001" << qint64(4) << "I" << 13 << QDate(1999, 12, 31) << "T-I/0005/1999/12/99";
    // The two-digit year keeps its leading zero, so 2000 becomes 00 rather than 0.
    QTest::newRow("temporary in January 2000")
        << 0 << ""
        << "" << false << "01" << qint64(0) << "" << 13 << QDate(2000, 1, 1) << "01/1/00";
    QTest::newRow("upgrading takes no month")
        << 0 << ""
        << "" << false << "01" << qint64(0) << "" << 12 << march2005 << "01";
}

// Checks that the definition is judged usable before comparing the layout, so a row that fails can
// be told apart as a refused definition or a wrong layout.
void TestRefNo::format()
{
    QFETCH(int, mode);
    QFETCH(QString, prefix);
    QFETCH(QString, postfix);
    QFETCH(bool, year);
    QFETCH(QString, start);
    QFETCH(qint64, issued);
    QFETCH(QString, classText);
    QFETCH(int, applType);
    QFETCH(QDate, serverDate);
    QFETCH(QString, expected);
    RefNoDefinition d;
    d.prePostFix = mode;
    d.preFix = prefix;
    d.postFix = postfix;
    d.dateIncluded = year;
    d.sqStartNo = start;
    d.lastIncreNo = issued;
    QCOMPARE(RefNoDefinitionProblem(d), QString());
    QCOMPARE(RefNoFormat(d, classText, applType, serverDate), expected);
}

// Rows for definitions that must be refused, with the problem text expected. The range rows sit on
// the limits of a signed 64-bit integer, where an unchecked addition would overflow.
void TestRefNo::invalidDefinitionsLayOutNothing_data()
{
    QTest::addColumn<std::optional<int>>("mode");
    QTest::addColumn<std::optional<QString>>("start");
    QTest::addColumn<qint64>("issued");
    QTest::addColumn<QString>("problem");
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    const QString tooLarge = QStringLiteral("a start number or last increment number too large to count on");
    QTest::newRow("no mode") << std::optional<int>() << std::optional<QString>(QStringLiteral("0001"))
                             << qint64(3) << "no prefix/postfix mode";
    QTest::newRow("no start number") << std::optional<int>(1) << std::optional<QString>() << qint64(3)
                                     << "no start number";
    QTest::newRow("start text with an exponent past 64 bits")
        << std::optional<int>(0) << std::optional<QString>(QStringLiteral("1e58")) << qint64(3) << tooLarge;
    // Twenty nines exceed the largest 64-bit signed value, which has nineteen digits, so the start
    // cannot be held even though nothing has been issued.
    QTest::newRow("start of twenty digits")
        << std::optional<int>(0) << std::optional<QString>(QStringLiteral("99999999999999999999"))
        << qint64(0) << tooLarge;
    // The sum 0 + top still fits, but reserving would have to store top + 1, so the definition is
    // refused before that point.
    QTest::newRow("counter at the top cannot advance")
        << std::optional<int>(0) << std::optional<QString>(QStringLiteral("0")) << top << tooLarge;
    // The counter alone could still advance from top - 1 to top. It is the sum that fails: 2 +
    // (top - 1) is top + 1.
    QTest::newRow("start plus counter past the top")
        << std::optional<int>(0) << std::optional<QString>(QStringLiteral("0002")) << qint64(top - 1)
        << tooLarge;
    QTest::newRow("counter at the bottom")
        << std::optional<int>(0) << std::optional<QString>(QStringLiteral("0"))
        << std::numeric_limits<qint64>::min() << tooLarge;
}

// The reason and the layout are checked together, because a refused definition must give an empty
// text and never a partly built number.
void TestRefNo::invalidDefinitionsLayOutNothing()
{
    QFETCH(std::optional<int>, mode);
    QFETCH(std::optional<QString>, start);
    QFETCH(qint64, issued);
    QFETCH(QString, problem);
    RefNoDefinition d;
    d.prePostFix = mode;
    d.sqStartNo = start;
    d.lastIncreNo = issued;
    QCOMPARE(RefNoDefinitionProblem(d), problem);
    QCOMPARE(RefNoFormat(d, QStringLiteral("IV"), 11, QDate(2005, 3, 1)), QString());
}

// The four definitions differ from the first in module, type or location, and each has its own
// prefix or width. Picking the wrong row would therefore show in the text: AB/ for type 5, CD/ for
// type 6, ZZ/ for LOC2, and three digits for TMP.
void TestRefNo::generateReadsTheDefinitionOfTypeLocationAndModule()
{
    insertDefinition({}); // type 5, REG: mode 1, AB/, year, 0001, 41 issued
    Row tmp;
    tmp.module = QStringLiteral("TMP");
    tmp.mode = 0;
    tmp.year = 0;
    tmp.start = QStringLiteral("001");
    tmp.issued = 6;
    insertDefinition(tmp);
    Row otherType;
    otherType.typeId = 6;
    otherType.prefix = QStringLiteral("CD/");
    insertDefinition(otherType);
    Row otherLocation;
    otherLocation.loc = QStringLiteral("LOC2");
    otherLocation.prefix = QStringLiteral("ZZ/");
    insertDefinition(otherLocation);

    test::Messages messages;
    const QDate today = serverToday();
    // Starts as a value the call is not expected to return, so the later check for Ok proves that
    // the status was written.
    RefNoStatus status = RefNoStatus::Failed;
    QCOMPARE(GenerateRefNo(5, QStringLiteral("IV"), 11, &status),
             QStringLiteral("AB/IV/0042/%1").arg(today.year()));
    QCOMPARE(status, RefNoStatus::Ok);
    QCOMPARE(GenerateRefNo(6, QStringLiteral("II"), 15), QStringLiteral("CD/II/0042/%1").arg(today.year()));
    // Type 13 reads the TMP definition and carries the server's month and two-digit year.
    QCOMPARE(GenerateRefNo(5, QStringLiteral("IV"), 13),
             QStringLiteral("007/%1/%2").arg(today.month()).arg(today.year() % 100, 2, 10, QLatin1Char('0')));
    // The location's code compares without regard to case, as every code does.
    test::signIn(QStringLiteral("loc2"), QStringLiteral("clerk1"));
    QCOMPARE(GenerateRefNo(5, QStringLiteral("IV"), 11), QStringLiteral("ZZ/IV/0042/%1").arg(today.year()));
    QCOMPARE(messages.count(), 0);
}

// Separates two outcomes that both return an empty text. With no matching row, GenerateRefNo stays
// silent and leaves the message to its caller; with a row that has a Null in a needed column, it
// reports the invalid definition itself.
void TestRefNo::generateReportsOnlyAMissingDefinitionAsMissing()
{
    insertDefinition({}); // REG only, for type 5
    Row tmpOnly;
    tmpOnly.typeId = 8;
    tmpOnly.module = QStringLiteral("TMP");
    insertDefinition(tmpOnly); // TMP only, for type 8
    Row noStart;
    noStart.typeId = 9;
    noStart.start = QVariant();
    insertDefinition(noStart);
    Row noMode;
    noMode.typeId = 10;
    noMode.mode = QVariant();
    insertDefinition(noMode);
    Row noCounter;
    noCounter.typeId = 11;
    noCounter.issued = QVariant();
    insertDefinition(noCounter);

    struct Case
    {
        qint64 type;
        int applType;
        RefNoStatus status;
        const char* what;
    };
    // The first two cases show that there is no falling back between modules: type 5 has only a
    // REG row and type 8 only a TMP row, and each is asked for the other.
    const Case cases[] = {
        {5, 13, RefNoStatus::NoDefinition, "a REG-only definition for a temporary registration"},
        {8, 11, RefNoStatus::NoDefinition, "a TMP-only definition for a first registration"},
        {77, 11, RefNoStatus::NoDefinition, "no definition at all"},
        {9, 11, RefNoStatus::InvalidDefinition, "a Null start number"},
        {10, 11, RefNoStatus::InvalidDefinition, "a Null mode"},
        {11, 11, RefNoStatus::InvalidDefinition, "a Null counter"},
    };
    for (const Case& c : cases) {
        // A new recorder for each case keeps the counts below from including messages of an
        // earlier case.
        test::Messages messages;
        RefNoStatus status = RefNoStatus::Ok;
        QVERIFY2(GenerateRefNo(c.type, QStringLiteral("IV"), c.applType, &status).isEmpty(), c.what);
        QVERIFY2(status == c.status, c.what);
        if (c.status == RefNoStatus::NoDefinition) {
            // Nothing reported here: the caller names the type.
            QCOMPARE(messages.count(), 0);
            // The caller's half of the work: the preview supplies the failed result and
            // ShowRefNoProblem words it. The spaces around the type name check that it is trimmed
            // before going into the message.
            ShowRefNoProblem(PreviewRefNo(cnVEK(), c.type, gstrLocCode, QStringLiteral("IV"), c.applType),
                             QStringLiteral(" Civil Works "));
            QCOMPARE(messages.count(), 1);
            // The message names the type, then where reference numbers are defined.
            QCOMPARE(messages.last().text,
                     QStringLiteral("Control Number does not exist for the Type - Civil Works\nReference "
                                    "numbers are defined for each contractor type of the location in "
                                    "Masters, Control Number."));
            QCOMPARE(messages.last().title, QStringLiteral("VEK Registration System"));
            QCOMPARE(messages.last().icon, int(vb::Critical));
        } else {
            QCOMPARE(messages.count(), 1);
            QVERIFY2(messages.last().text.contains(QStringLiteral("Invalid Control Number definition")),
                     qPrintable(messages.last().text));
            QVERIFY(!messages.last().text.contains(QStringLiteral("does not exist")));
        }
    }
}

// Two previews in a row must agree and leave the stored count at 41; a preview that advanced it
// would use up a number each time one was shown.
void TestRefNo::generateReadsOnly()
{
    insertDefinition({});
    test::Messages messages;
    const QString first = GenerateRefNo(5, QStringLiteral("IV"), 11);
    QCOMPARE(GenerateRefNo(5, QStringLiteral("IV"), 11), first);
    QCOMPARE(counter(cnVEK()), 41);
    QCOMPARE(messages.count(), 0);
}

// Follows the count through a rolled-back and a committed save. In the first, 41 becomes 42 and
// then 43, and the rollback returns it to 41. The second save therefore gets 0042 again, leaving
// no gap, and its commit makes 42 permanent.
void TestRefNo::reserveAdvancesTheCounterInsideTheCallersTransaction()
{
    insertDefinition({});
    Connection& c = cnVEK();
    const int year = serverToday().year();
    {
        Transaction save(c);
        QVERIFY(save);
        const RefNoResult a = ReserveRefNo(c, 5, gstrLocCode, QStringLiteral("IV"), 11, gstrUserId);
        QVERIFY2(a.ok(), qPrintable(a.error.message()));
        QCOMPARE(a.refNo, QStringLiteral("AB/IV/0042/%1").arg(year));
        QCOMPARE(a.issuedBefore, 41);
        // The second reservation must see the first one's uncommitted increase, so it gives 1 + 42
        // = 43.
        const RefNoResult b = ReserveRefNo(c, 5, gstrLocCode, QStringLiteral("IV"), 11, gstrUserId);
        QCOMPARE(b.refNo, QStringLiteral("AB/IV/0043/%1").arg(year));
        QCOMPARE(counter(c), 43);
        // The preview inside the save shows what the next save would get.
        QCOMPARE(GenerateRefNo(5, QStringLiteral("IV"), 11), QStringLiteral("AB/IV/0044/%1").arg(year));
        // A failed save gives its numbers back.
        save.rollback();
    }
    QCOMPARE(counter(c), 41);
    {
        Transaction save(c);
        const RefNoResult a = ReserveRefNo(c, 5, gstrLocCode, QStringLiteral("IV"), 11, gstrUserId);
        QCOMPARE(a.refNo, QStringLiteral("AB/IV/0042/%1").arg(year));
        QVERIFY(save.commit());
    }
    QCOMPARE(counter(c), 42);
    // Both values were set to something else on insertion, so finding the signed-in user and the
    // server's date shows that the reservation wrote them.
    const QVariantList stamp = {
        c.scalar(QStringLiteral("SELECT vfkUserId FROM tblControlId WHERE npCtrlId = 5")),
        toDate(c.scalar(QStringLiteral("SELECT dLast_Update_date FROM tblControlId WHERE npCtrlId = 5")))};
    QCOMPARE(stamp.at(0).toString(), QStringLiteral("clerk1"));
    QCOMPARE(stamp.at(1).toDate(), serverToday());
}

// Covers a call with no transaction open, a missing definition and an unusable one. In each case
// the refusal must leave the stored count at 41.
void TestRefNo::reserveRefusesWithoutATransactionAndChangesNothingOnFailure()
{
    insertDefinition({});
    Row noStart;
    noStart.typeId = 9;
    noStart.start = QVariant();
    insertDefinition(noStart);
    Connection& c = cnVEK();

    // No Transaction exists yet, so the call must fail before touching the count: without one, the
    // caller could not give the number back if its save failed.
    RefNoResult r = ReserveRefNo(c, 5, gstrLocCode, QStringLiteral("IV"), 11, gstrUserId);
    QCOMPARE(r.status, RefNoStatus::Failed);
    QVERIFY(r.refNo.isEmpty());
    QCOMPARE(counter(c), 41);

    // One transaction spans both refusals, which also shows that a refused reservation leaves it
    // fit to commit.
    Transaction save(c);
    r = ReserveRefNo(c, 5, gstrLocCode, QStringLiteral("IV"), 13, gstrUserId);
    QCOMPARE(r.status, RefNoStatus::NoDefinition);
    r = ReserveRefNo(c, 9, gstrLocCode, QStringLiteral("IV"), 11, gstrUserId);
    QCOMPARE(r.status, RefNoStatus::InvalidDefinition);
    QVERIFY(r.refNo.isEmpty());
    // Even when the caller commits, an unusable definition was not advanced.
    QVERIFY(save.commit());
    QCOMPARE(counter(c, 9), 41);
    QCOMPARE(counter(c, 5), 41);
}

// Eight threads reserve 500 numbers from one definition. If two read the same count before either
// raised it, a number would repeat, and if a count were raised without a committed save, one would
// be skipped; the checks at the end catch both.
void TestRefNo::concurrentReservationsGetConsecutiveDistinctNumbers()
{
    Row r;
    // Mode 0 without a year leaves only the padded digits, so the texts can be compared and sorted
    // as they are.
    r.mode = 0;
    r.year = 0;
    r.start = QStringLiteral("0001");
    r.issued = 0;
    insertDefinition(r);
    const DataSource source = test::currentDataSource();
    constexpr int kConnections = 8;
    constexpr int kNumbers = 500;

    QMutex mutex;
    QStringList numbers;
    QStringList errors;
    QList<QThread*> threads;
    for (int t = 0; t < kConnections; ++t) {
        // Spreads the remainder over the first threads: 500 / 8 is 62 with 4 left over, so four
        // threads take 63 and four take 62, which makes 500.
        const int share = kNumbers / kConnections + (t < kNumbers % kConnections ? 1 : 0);
        // The loop's own values are captured by copy because they change or go out of scope before
        // the thread runs. The lists, the mutex and the source are captured by reference and must
        // outlive the threads.
        threads << QThread::create([&, t, share] {
            Connection conn(QStringLiteral("refno_worker_%1").arg(t), source);
            DbError e;
            if (!conn.open(&e)) {
                const QMutexLocker lock(&mutex);
                errors << e.message();
                return;
            }
            for (int i = 0; i < share; ++i) {
                // One transaction for each number, so that the threads keep taking turns on the
                // same row instead of one holding it for its whole share.
                Transaction save(conn);
                const RefNoResult res =
                    ReserveRefNo(conn, 5, QStringLiteral("LOC1"), QString(), 11, QStringLiteral("w"));
                DbError ce;
                // A number counts as issued only once its commit succeeds; after a failed
                // reservation, commit is not attempted.
                const bool committed = res.ok() && save.commit(&ce);
                // Taken only after the database work, so the threads compete in the database
                // itself and the mutex guards nothing but the two lists.
                const QMutexLocker lock(&mutex);
                if (committed)
                    numbers << res.refNo;
                else
                    errors << (res.ok() ? ce.message() : res.error.message());
            }
        });
    }
    for (QThread* t : threads)
        t->start();
    // Waits for the threads, up to 240 seconds each, before the lists are read below without the
    // lock.
    for (QThread* t : threads) {
        QVERIFY(t->wait(240000));
        delete t;
    }
    // Checked first, so that a database error shows its own text rather than just a wrong count of
    // numbers.
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    QCOMPARE(numbers.size(), kNumbers);
    QCOMPARE(QSet<QString>(numbers.cbegin(), numbers.cend()).size(), kNumbers);
    // Text order matches number order here because 0001 to 0500 all have four digits. Comparing
    // each position then proves that the run has no gaps.
    numbers.sort();
    for (int i = 0; i < kNumbers; ++i)
        QCOMPARE(numbers.at(i), QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')));
    QCOMPARE(counter(cnVEK()), kNumbers);
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in a source file,
// not in a header.
VEK_TEST_MAIN(TestRefNo)
#include "tst_refno.moc"
