/*
 * Checks how rows of the applicant detail tables are described, loaded, written and deleted,
 * against a real database that is made fresh for each test. Each test stores applications first,
 * then sends rows through the two helpers below, which open a transaction to write and read the
 * rows back by key. Writes go over the program's own connection as the clerk signed in; rows that
 * belong to another clerk or another office go over the test's connection instead. Results are
 * judged three ways: by the rows loaded for a key, by counts over the whole table, and by the kind
 * of error returned.
 */
#include "RightsRecord.h"
#include "TestSupport.h"
#include "applicant/AppDetailTables.h"
#include "platform/db/SchemaInfo.h"
#include "platform/db/SqlValues.h"
#include "tests/applicant/ApplicantFixture.h"

using namespace vek;
using namespace vek::test;
using namespace vek::test::applicant;

// Lets a DetailTable travel through QTest::addColumn and QFETCH, which store their values in a
// QVariant. It has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(vek::DetailTable)

namespace {

// A time in whole seconds, so comparing it with what a table gives back does not depend on
// fractions of a second being stored.
const QDateTime kStampTime(QDate(2026, 3, 5), QTime(10, 11, 12));
// Another clerk, whose rows the test writes itself.
const QString kOtherClerk = QStringLiteral("CLERK0");

// The id of the clerk the program is signed in as (set by init), which his writes carry.
QString& clerkId()
{
    // Returned by reference so that init can assign the id of each new sign-in; every later stamp
    // reads the current value.
    static QString id;
    return id;
}

// As the default argument of writeRows this is evaluated at each call, so a write carries the id
// that init set for the running test, not one fixed at start-up.
DetailStamp clerkStamp()
{
    return DetailStamp{clerkId(), kStampTime};
}

// Writes the rows in a transaction of their own, over the program's connection unless another is
// given. `serials` may be null when the caller has no use for the ids. The result is true only
// when both the write and the commit succeed; otherwise `e` holds the reason.
bool writeRows(DetailTable table, const AppDetailKey& key, const QList<DetailRow>& rows,
               QList<qint64>* serials, DbError* e, Connection* connection = nullptr,
               const DetailStamp& stamp = clerkStamp())
{
    Connection& cn = connection ? *connection : cnVEK();
    AppDetailTables tables(cn);
    Transaction tx(cn);
    // Leaving here drops the transaction uncommitted, so rows accepted before the refused one do
    // not stay. The refusal tests rely on this when they count 0 rows afterwards.
    if (!tables.write(tx, table, key, rows, stamp, serials, e))
        return false;
    return tx.commit(e);
}

// A failed load is reported as a failed set-up, so a caller does not take the empty list for a key
// without rows.
QList<DetailRow> loadRows(DetailTable table, const AppDetailKey& key,
                          LocationScope scope = LocationScope::KeyLocation)
{
    QList<DetailRow> rows;
    DbError e;
    if (!AppDetailTables(cnVEK()).load(table, key, &rows, &e, {}, scope))
        vek::test::failSetUp(QStringLiteral("load: %1").arg(e.message()));
    return rows;
}

// Counts the rows of every key and location. A row written under a wrong key, which loadRows would
// miss, shows up here.
qint64 countOf(const DetailTableSpec& spec)
{
    return number(QStringLiteral("SELECT COUNT(*) FROM ") + spec.table);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and init before each data row, so
// no test sees rows of an earlier one. The order matters only for the last slot, which judges what
// the others wrote.
class TestAppDetailTables : public QObject
{
    Q_OBJECT

private slots:
    // Global data: every test function, with each of its own data rows, is repeated for each
    // engine added here.
    void initTestCase_data() { addEngines(); }
    void init()
    {
        // The order counts: the sign-in and the criteria items belong to the new database, and
        // clerkId must be set before a test asks for a stamp.
        useFreshDatabase();
        clerkId() = signInAsAClerk(QStringLiteral("LOC1"));
        seedItems();
    }

    void everySpecNamesTheTablesOwnColumnsAndSerial();
    void aReferenceTurnsIntoOneApplication_data();
    void aReferenceTurnsIntoOneApplication();
    void rowsRoundTripUnderTheKeyWithSerialsAndStamp_data();
    void rowsRoundTripUnderTheKeyWithSerialsAndStamp();
    void loadsAndDeletesReachOnlyTheKeysRows();
    void twoNewProfilesOfOneKeyLeaveOneRow();
    void aChangedOfficeItemIsUpdatedWhereItWasStored();
    void aChangedRowWrittenBackAsReadKeepsItsStamp_data();
    void aChangedRowWrittenBackAsReadKeepsItsStamp();
    void refusedWritesNameTheirReason_data();
    void refusedWritesNameTheirReason();
    void aFailureLaterInTheTransactionLeavesNothingWritten();
    void concurrentWritersTakeDistinctSerialsAndLoseNothing();
    // Last: what the suite's tests made the program write uses each right it proves.
    void theRightsItsPathsNeedAreUsed();
};

void TestAppDetailTables::everySpecNamesTheTablesOwnColumnsAndSerial()
{
    // A fixed number, so a table added to or dropped from the list fails here until the test is
    // looked at again.
    QCOMPARE(AppDetailTables::all().size(), 20);
    for (const DetailTableSpec& spec : AppDetailTables::all()) {
        // Looking a spec up by its own id must lead back to the same table; two specs sharing an
        // id, or a lookup that is out of step with the list, fail here.
        QCOMPARE(AppDetailTables::spec(spec.id).table, spec.table);
        DbError e;
        const auto info = tableInfo(cnVEK(), spec.table, &e);
        QVERIFY2(info, qPrintable(spec.table));
        // Every column the spec spells is the table's, and every column of the table is in the spec.
        for (const QString& c : spec.allColumns())
            QVERIFY2(info->hasColumn(c), qPrintable(spec.table + QLatin1Char('.') + c));
        // With every spelled name found above, equal counts mean that no table column is left out.
        // This holds as long as the spec lists no column twice.
        QCOMPARE(spec.allColumns().size(), info->columns.size());
        const bool identity = spec.serialKind == SerialKind::Identity;
        // Compared both ways: a spec that claims an identity the table lacks fails, and so does a
        // table with an identity whose spec is of another kind.
        QVERIFY2(identity == !info->identityColumn.isEmpty(), qPrintable(spec.table));
        if (identity)
            QCOMPARE(info->identityColumn.toLower(), spec.serialColumn.toLower());
        // The key columns are joined before comparing, so a key of two columns gives "a,b" and
        // fails: a serial taken as the highest plus one must be the whole primary key by itself.
        if (spec.serialKind == SerialKind::MaxPlusOne)
            QCOMPARE(QStringList(info->primaryKey).join(',').toLower(), spec.serialColumn.toLower());
    }
}

void TestAppDetailTables::aReferenceTurnsIntoOneApplication_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("anyLocation");
    QTest::addColumn<qint64>("ctrId"); // 0: none found
    QTest::addColumn<qint64>("regProcId");
    QTest::addColumn<QString>("location");
    // Seeded: REF/1 of contractor 7 twice at LOC1 (serials 3 and 2) and once at LOC2 (contractor 8,
    // serial 1); REF/T a temporary registration; REF/S stale; REF/N of contractor 9 at LOC2 only.
    QTest::newRow("own location, the lowest serial wins")
        << "REF/1" << false << qint64(7) << qint64(2) << "LOC1";
    QTest::newRow("blanks and letter case do not matter")
        << "  ref/1 " << false << qint64(7) << qint64(2) << "LOC1";
    QTest::newRow("another location's application is not found")
        << "REF/N" << false << qint64(0) << qint64(0) << "";
    // The same reference as the row before, with only the location flag changed, so the two rows
    // together show what the flag does.
    QTest::newRow("any location: found with its own contractor")
        << "REF/N" << true << qint64(9) << qint64(1) << "LOC2";
    // The LOC2 application has serial 1, lower than the 2 expected here. The user's location must
    // therefore be weighed before the serial; ordering by serial alone would give contractor 8.
    QTest::newRow("any location: the user's location first")
        << "REF/1" << true << qint64(7) << qint64(2) << "LOC1";
    QTest::newRow("a temporary registration is not found")
        << "REF/T" << false << qint64(0) << qint64(0) << "";
    QTest::newRow("a stale application is not found") << "REF/S" << false << qint64(0) << qint64(0) << "";
    // Three blanks trim to nothing. Any location is allowed here, so the location cannot be the
    // reason that nothing is found.
    QTest::newRow("an empty reference finds nothing") << "   " << true << qint64(0) << qint64(0) << "";
    QTest::newRow("an unknown reference finds nothing") << "REF/404" << true << qint64(0) << qint64(0) << "";
}

void TestAppDetailTables::aReferenceTurnsIntoOneApplication()
{
    QFETCH(QString, typed);
    QFETCH(bool, anyLocation);
    QFETCH(qint64, ctrId);
    QFETCH(qint64, regProcId);
    QFETCH(QString, location);
    // Serial 3 goes in before serial 2, so taking the first row inserted would give the wrong
    // application.
    addApplication(7, 3, QStringLiteral("REF/1"), 12);
    addApplication(7, 2, QStringLiteral("REF/1"), 11);
    addApplication(8, 1, QStringLiteral("REF/1"), 11, QStringLiteral("LOC2"));
    addApplication(9, 1, QStringLiteral("REF/N"), 15, QStringLiteral("LOC2"));
    addApplication(10, 1, QStringLiteral("REF/T"), 13);
    addApplication(11, 1, QStringLiteral("REF/S"), 11);
    // The status spells the reference in small letters while the application has REF/S, so the
    // stale check must ignore letter case too.
    addStatus(11, 1, 45, QStringLiteral("ref/s"));
    addStatus(10, 1, 45); // a stale status without a reference names nothing stale

    DbError e;
    ApplicationMatch match;
    match.locCode = QStringLiteral("LOC1");
    match.anyLocation = anyLocation;
    const auto key = findApplication(cnVEK(), typed, match, &e);
    // Checked before the "none found" rows are judged: a failed query also gives no key and would
    // otherwise pass for a reference that does not exist.
    QVERIFY2(!e, qPrintable(e.message()));
    if (ctrId == 0) {
        QVERIFY(!key);
        return;
    }
    QVERIFY(key);
    QCOMPARE(key->ctrId, ctrId);
    QCOMPARE(key->regProcId, regProcId);
    QCOMPARE(key->locCode, location);
    // The key carries the reference in its stored form, not as typed: "  ref/1 " comes back as
    // "REF/1".
    QCOMPARE(key->refNo, typed.trimmed().toUpper());
    // The type is read from the application row itself. Contractor and serial are enough to find
    // it because no two seeded applications share both, whatever their location.
    QCOMPARE(key->applTypeId,
             number(QStringLiteral("SELECT npApplTypeId FROM regProcessing WHERE npCtrId = ? AND "
                                   "npRegProcId = ?"),
                    {ctrId, regProcId}));
}

void TestAppDetailTables::rowsRoundTripUnderTheKeyWithSerialsAndStamp_data()
{
    QTest::addColumn<DetailTable>("table");
    for (const DetailTableSpec& spec : AppDetailTables::all())
        QTest::newRow(qPrintable(spec.table)) << spec.id;
}

void TestAppDetailTables::rowsRoundTripUnderTheKeyWithSerialsAndStamp()
{
    QFETCH(DetailTable, table);
    const DetailTableSpec& spec = AppDetailTables::spec(table);
    const QString text = textColumn(spec);
    // newRow stores its text under this column, so a table without one would get a value under an
    // empty name and the comparisons below would prove nothing.
    QVERIFY(!text.isEmpty());
    const AppDetailKey a = addApplication(1, 1, QStringLiteral("REF/1"), 12);
    const AppDetailKey b = addApplication(2, 1, QStringLiteral("REF/2"), 12);
    // Another application's row, written by the test itself; a table-wide serial stands at 40.
    DbError e;
    QVERIFY2(writeRows(table, b, {newRow(spec, QStringLiteral("other"))}, nullptr, &e,
                       &testStatementsConnection(), DetailStamp{QStringLiteral("other"), kStampTime}),
             qPrintable(e.message()));
    // There is no WHERE because b's row is the only one so far. With a second row the update would
    // break the primary key, which is this same serial.
    if (spec.serialKind == SerialKind::MaxPlusOne)
        sql(QStringLiteral("UPDATE %1 SET %2 = 40").arg(spec.table, spec.serialColumn));
    // Taken after b's row is in, so that row is part of the count used at the end.
    const qint64 before = countOf(spec);

    // Two new rows; a quote and blank padding arrive as typed.
    QList<qint64> serials;
    // The second row names item 502 because the office table refuses the same item twice under one
    // key.
    QVERIFY2(writeRows(table, a,
                       {newRow(spec, QStringLiteral("first")),
                        newRow(spec, QStringLiteral(" it's 'quoted' "), 502)},
                       &serials, &e),
             qPrintable(e.message()));
    QList<DetailRow> rows = loadRows(table, a);
    if (spec.onePerKey()) {
        QCOMPARE(rows.size(), 1); // one profile per key: the second write updated it
        QCOMPARE(rows.at(0).value(text).toString(), QStringLiteral(" it's 'quoted' "));
        QCOMPARE(serials, (QList<qint64>{0, 0}));
    } else {
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value(text).toString(), QStringLiteral("first"));
        QCOMPARE(rows.at(1).value(text).toString(), QStringLiteral(" it's 'quoted' "));
        if (spec.serialKind == SerialKind::KeyOnly) {
            QCOMPARE(serials, (QList<qint64>{0, 0}));
        } else {
            // The ids handed back must be those stored, in the order the rows were given, so a
            // caller can match each new row with its serial by position.
            QCOMPARE(serials, (QList<qint64>{rows.at(0).serial(spec), rows.at(1).serial(spec)}));
            QVERIFY(serials.at(0) != 0 && serials.at(0) < serials.at(1));
            // The highest serial in the table is b's 40, so a's rows get 41 and 42. Numbering
            // within the key alone would have started at 1.
            if (spec.serialKind == SerialKind::MaxPlusOne)
                QCOMPARE(serials, (QList<qint64>{41, 42}));
        }
    }
    for (const DetailRow& r : rows) {
        QCOMPARE(r.state, DetailRowState::Stored);
        const QStringList keyColumns = spec.keyColumns();
        QVERIFY(keyColumns.contains(spec.locColumn) && keyColumns.contains(spec.ctrColumn));
        // keyColumns and keyValues run in parallel, so position k names a column in one and its
        // value in the other. Both sides are compared as text because engines may return different
        // number types.
        for (int k = 0; k < keyColumns.size(); ++k)
            QCOMPARE(r.value(keyColumns.at(k)).toString(), spec.keyValues(a).at(k).toString());
        QCOMPARE(r.value(spec.userColumn).toString(), clerkId());
        // Some tables keep only the day of the stamp, so there the time 10:11:12 is lost and just
        // the date can be compared.
        if (spec.stampIsDate)
            QCOMPARE(toDate(r.value(spec.stampColumn)), kStampTime.date());
        else
            QCOMPARE(toDateTime(r.value(spec.stampColumn)), kStampTime);
    }

    // The first row changed, the second deleted: one row left, changed where it was stored.
    rows[0].state = DetailRowState::Changed;
    rows[0].values.insert(text, QStringLiteral("changed"));
    // A table with one row per key has no second row to delete; its single row is only changed.
    if (rows.size() > 1)
        rows[1].state = DetailRowState::Deleted;
    QVERIFY2(writeRows(table, a, rows, &serials, &e), qPrintable(e.message()));
    const QList<DetailRow> after = loadRows(table, a);
    QCOMPARE(after.size(), 1);
    QCOMPARE(after.at(0).value(text).toString(), QStringLiteral("changed"));
    // The same serial as before shows that the row was updated in place and not deleted and added
    // again.
    QCOMPARE(after.at(0).serial(spec), rows.at(0).serial(spec));
    // Two rows added and one deleted is a gain of one; in a one-per-key table the single row
    // stored is the same gain. With only b's row before, the count is 2.
    QCOMPARE(countOf(spec), before + 1);
    QCOMPARE(loadRows(table, b).size(), 1); // the other application's row is untouched
}

void TestAppDetailTables::loadsAndDeletesReachOnlyTheKeysRows()
{
    const DetailTable table = DetailTable::Staff;
    const DetailTableSpec& spec = AppDetailTables::spec(table);
    const AppDetailKey a = addApplication(1, 1, QStringLiteral("REF/1"));
    // Each of the three keys differs from `a` in exactly one part, so a load or delete that
    // forgets that part reaches one row too many.
    AppDetailKey elsewhere = a;
    elsewhere.locCode = QStringLiteral("LOC2");
    AppDetailKey otherType = a;
    otherType.applTypeId = 12;
    AppDetailKey otherContractor = a;
    otherContractor.ctrId = 3;
    // The applications the other keys' rows are of: a row is added only for a stored application.
    addApplication(1, 2, QStringLiteral("REF/1"), 12);
    addApplication(3, 1, QStringLiteral("REF/1"));
    DbError e;
    for (const AppDetailKey& k : {a, elsewhere, otherType, otherContractor}) {
        // The row at another location is that office's work: the test writes it itself.
        Connection* writer = k.locCode == a.locCode ? nullptr : &testStatementsConnection();
        QVERIFY2(writeRows(table, k, {newRow(spec, k.locCode)}, nullptr, &e, writer),
                 qPrintable(e.message()));
    }

    QCOMPARE(loadRows(table, a).size(), 1);
    // Any location drops only the location from the match: the LOC2 row joins in, while the rows
    // of the other type and the other contractor stay out.
    QCOMPARE(loadRows(table, a, LocationScope::AnyLocation).size(), 2);

    AppDetailTables tables(cnVEK());
    int deleted = -1;
    {
        Transaction tx(cnVEK());
        QVERIFY(tables.deleteAll(tx, table, a, &deleted, &e));
        QVERIFY(tx.commit(&e));
    }
    QCOMPARE(deleted, 1);
    // Four rows were written, one under each key, and one is gone.
    QCOMPARE(countOf(spec), 3);
    {
        // A clerk removes only his own location's rows; every location's, a user the rule of the
        // location does not hold: the test's own connection.
        Connection& anywhere = testStatementsConnection();
        Transaction tx(anywhere);
        QVERIFY2(AppDetailTables(anywhere).deleteAll(tx, table, a, &deleted, &e, LocationScope::AnyLocation),
                 qPrintable(e.message()));
        QVERIFY(tx.commit(&e));
    }
    // The key's own LOC1 row is already deleted, so the one row removed here is the one at LOC2.
    QCOMPARE(deleted, 1);
    QCOMPARE(loadRows(table, otherType).size(), 1);
    QCOMPARE(loadRows(table, otherContractor).size(), 1);

    // Deleting chosen serials leaves the others.
    QList<qint64> serials;
    QVERIFY(writeRows(table, a, {newRow(spec, "x"), newRow(spec, "y"), newRow(spec, "z")}, &serials, &e));
    {
        Transaction tx(cnVEK());
        // The third number is a contractor id, 1, passed as if it were a serial. It must remove
        // nothing: the final count allows for two deletions only.
        QVERIFY(tables.deleteRows(tx, table, a, {serials.at(0), serials.at(2), otherType.ctrId}, &e));
        QVERIFY(tx.commit(&e));
    }
    const QList<DetailRow> left = loadRows(table, a);
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.at(0).serial(spec), serials.at(1));
    // Two rows were left of the first four, three were added and two deleted: 2 + 3 - 2 = 3.
    QCOMPARE(countOf(spec), 3);
}

// The second clerk also sends a new profile, not knowing of the first. The write must turn into an
// update of the stored row instead of adding another or failing.
void TestAppDetailTables::twoNewProfilesOfOneKeyLeaveOneRow()
{
    const AppDetailKey a = addApplication(1, 1, QStringLiteral("REF/1"));
    auto other = extraConnection(QStringLiteral("second_clerk"));
    DetailRow first;
    first.state = DetailRowState::New;
    first.values.insert(QStringLiteral("vPostalAdd"), QStringLiteral("P.O. Box 1"));
    first.values.insert(QStringLiteral("nRegCap"), 1500000);
    DetailRow second;
    second.state = DetailRowState::New;
    // nRegCap is left out on purpose, to show that the update touches only the columns the row
    // holds.
    second.values.insert(QStringLiteral("vPostalAdd"), QStringLiteral("P.O. Box 2"));
    DbError e;
    QVERIFY2(writeRows(DetailTable::Profile, a, {first}, nullptr, &e), qPrintable(e.message()));
    QVERIFY2(writeRows(DetailTable::Profile, a, {second}, nullptr, &e, other.get()), qPrintable(e.message()));
    const QList<DetailRow> rows = loadRows(DetailTable::Profile, a);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).value("vPostalAdd").toString(), QStringLiteral("P.O. Box 2"));
    QCOMPARE(rows.at(0).value("nRegCap").toLongLong(), 1500000); // a column the second did not hold stays

    DetailRow gone = rows.at(0);
    gone.state = DetailRowState::Deleted;
    QVERIFY(writeRows(DetailTable::Profile, a, {gone}, nullptr, &e));
    QCOMPARE(countOf(AppDetailTables::spec(DetailTable::Profile)), 0);
}

void TestAppDetailTables::aChangedOfficeItemIsUpdatedWhereItWasStored()
{
    const AppDetailKey a = addApplication(1, 1, QStringLiteral("REF/1"));
    const DetailTableSpec& spec = AppDetailTables::spec(DetailTable::Office);
    DetailRow office = newRow(spec, "good", 501);
    office.values.insert(QStringLiteral("nSize"), 40);
    DbError e;
    QVERIFY(writeRows(DetailTable::Office, a, {office}, nullptr, &e));
    QList<DetailRow> rows = loadRows(DetailTable::Office, a);
    QCOMPARE(rows.size(), 1);
    rows[0].state = DetailRowState::Changed;
    // The item is part of what identifies an office row. The update must look for the row under
    // 501 while storing 502; searching for 502 would match nothing.
    rows[0].values.insert(QStringLiteral("nCritGrpDtlID"), 502);
    QVERIFY2(writeRows(DetailTable::Office, a, rows, nullptr, &e), qPrintable(e.message()));
    rows = loadRows(DetailTable::Office, a);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).value("nCritGrpDtlID").toLongLong(), 502);
    // The size was not touched, so 40 must survive the change of item.
    QCOMPARE(rows.at(0).value("nSize").toInt(), 40);

    // A second row of the same item is refused by the table's key.
    QVERIFY(!writeRows(DetailTable::Office, a, {newRow(spec, "twice", 502)}, nullptr, &e));
    QCOMPARE(e.kind, DbErrorKind::DuplicateKey);
    QCOMPARE(loadRows(DetailTable::Office, a).size(), 1);
}

void TestAppDetailTables::aChangedRowWrittenBackAsReadKeepsItsStamp_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<bool>("changes");
    QTest::newRow("the name written back as read") << "vBankName" << QVariant("Bank") << false;
    QTest::newRow("a blank line's placeholder written back empty") << "vBankAdd2" << QVariant("") << false;
    // A null QVariant, unlike the empty string in the row before; both count as blank.
    QTest::newRow("nothing written over a blank line's placeholder") << "vBankAdd2" << QVariant() << false;
    QTest::newRow("the name changed") << "vBankName" << QVariant("Other Bank") << true;
    // NAIROBI begins with the placeholder NA, so a test of the first letters alone would take it
    // for a blank and lose the change.
    QTest::newRow("NAIROBI typed over a blank line's placeholder")
        << "vBankAdd2" << QVariant("NAIROBI") << true;
}

// A row a grid marks changed whose values are written back as they were read (the same value, or
// another form of a blank) is not written: it keeps who saved it and when. A row really changed is
// written with the stamp of the clerk who saves it.
void TestAppDetailTables::aChangedRowWrittenBackAsReadKeepsItsStamp()
{
    QFETCH(QString, column);
    QFETCH(QVariant, written);
    QFETCH(bool, changes);
    const AppDetailKey a = addApplication(1, 1, QStringLiteral("REF/1"));
    const DetailTableSpec& spec = AppDetailTables::spec(DetailTable::Bankers);
    DetailRow banker;
    banker.state = DetailRowState::New;
    banker.values = {{QStringLiteral("vBankName"), QStringLiteral("Bank")},
                     {QStringLiteral("vBankAdd1"), QStringLiteral("Street")},
                     {QStringLiteral("vBankAdd2"), QStringLiteral("NA")}};
    // Another clerk saved the row; the clerk signed in writes it back.
    DbError e;
    QVERIFY2(writeRows(DetailTable::Bankers, a, {banker}, nullptr, &e, &testStatementsConnection(),
                       DetailStamp{kOtherClerk, kStampTime}),
             qPrintable(e.message()));
    QList<DetailRow> rows = loadRows(DetailTable::Bankers, a);
    QCOMPARE(rows.size(), 1);
    // The values as read are what the write compares against, so they must be taken before the new
    // value goes in below; taken afterwards, old and new would look the same.
    rows[0].read = RowAsRead::of(rows.at(0).values);
    rows[0].state = DetailRowState::Changed;
    rows[0].values.insert(column, written);
    // Differs from the first stamp, so the stored time tells which of the two saves wrote the row.
    const QDateTime later(QDate(2026, 4, 1), QTime(9, 0));
    QVERIFY2(writeRows(DetailTable::Bankers, a, rows, nullptr, &e, nullptr, DetailStamp{clerkId(), later}),
             qPrintable(e.message()));

    // If the row is gone, value(0) gives an empty row, and the comparisons fail instead of
    // indexing past the end.
    const DetailRow stored = loadRows(DetailTable::Bankers, a).value(0);
    const QString stamp = QStringLiteral("%1 at %2")
                              .arg(stored.value(spec.userColumn).toString(),
                                   toDateTime(stored.value(spec.stampColumn)).toString(Qt::ISODate));
    if (changes) {
        QCOMPARE(stored.value(column).toString(), written.toString());
        QCOMPARE(stamp, clerkId() + QStringLiteral(" at ") + later.toString(Qt::ISODate));
        return;
    }
    QVERIFY2(stamp == kOtherClerk + QStringLiteral(" at ") + kStampTime.toString(Qt::ISODate),
             qPrintable(QStringLiteral("the row written back as read was restamped: ") + stamp));
    // The stored text must equal what was read, not `written`: an empty text sent over the
    // placeholder leaves the column as it was.
    QCOMPARE(stored.value(column).toString(), rows.at(0).read.values.value(column).toString());
}

void TestAppDetailTables::refusedWritesNameTheirReason_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("kind");
    QTest::newRow("contractor 0") << 0 << int(DbErrorKind::Invalid);
    QTest::newRow("type 0") << 1 << int(DbErrorKind::Invalid);
    QTest::newRow("a column the table lacks") << 2 << int(DbErrorKind::Invalid);
    QTest::newRow("a name that is not a plain name") << 3 << int(DbErrorKind::Invalid);
    QTest::newRow("a changed row another user deleted") << 4 << int(DbErrorKind::Conflict);
}

void TestAppDetailTables::refusedWritesNameTheirReason()
{
    QFETCH(int, fault);
    QFETCH(int, kind);
    AppDetailKey key = addApplication(1, 1, QStringLiteral("REF/1"));
    const DetailTableSpec& spec = AppDetailTables::spec(DetailTable::Places);
    DetailRow row = newRow(spec, "Main Street");
    // The application itself is stored properly; each case spoils just one thing in the key or the
    // row, so the error can come from nothing else.
    switch (fault) {
    case 0:
        key.ctrId = 0;
        break;
    case 1:
        key.applTypeId = 0;
        break;
    case 2:
        row.values.insert(QStringLiteral("vNoSuchColumn"), 1);
        break;
    case 3:
        // Column names become part of the statement's text and cannot be bound like values. This
        // one would change the statement's meaning, so it has to be refused as a name.
        row.values.insert(QStringLiteral("vLocAdd1 = 'x' --"), 1);
        break;
    case 4:
        // The table is empty, so no row has serial 999. An update that finds no row is reported as
        // a conflict and not as a success.
        row.state = DetailRowState::Changed;
        row.values.insert(spec.serialColumn, 999);
        break;
    }
    DbError e;
    QVERIFY(!writeRows(DetailTable::Places, key, {row}, nullptr, &e));
    QCOMPARE(int(e.kind), kind);
    QVERIFY(!e.text.isEmpty());
    QCOMPARE(countOf(spec), 0);
}

void TestAppDetailTables::aFailureLaterInTheTransactionLeavesNothingWritten()
{
    const AppDetailKey a = addApplication(1, 1, QStringLiteral("REF/1"));
    AppDetailTables tables(cnVEK());
    DbError e;
    {
        Transaction tx(cnVEK());
        QVERIFY(tables.write(tx, DetailTable::Places, a,
                             {newRow(AppDetailTables::spec(DetailTable::Places), "kept?")}, clerkStamp(),
                             nullptr, &e));
        DetailRow bad = newRow(AppDetailTables::spec(DetailTable::Shareholders), "Ann");
        bad.values.insert(QStringLiteral("nfkQualifId"), 987654); // no such qualification
        // The first write has succeeded by now and is still uncommitted. The block then ends
        // without a commit, which must undo it as well.
        QVERIFY(!tables.write(tx, DetailTable::Shareholders, a, {bad}, clerkStamp(), nullptr, &e));
        QCOMPARE(e.kind, DbErrorKind::ForeignKey);
    }
    // Counted after the block, because the transaction is rolled back only when it goes out of
    // scope.
    QCOMPARE(countOf(AppDetailTables::spec(DetailTable::Places)), 0);
    QCOMPARE(countOf(AppDetailTables::spec(DetailTable::Shareholders)), 0);
}

void TestAppDetailTables::concurrentWritersTakeDistinctSerialsAndLoseNothing()
{
    constexpr int kUsers = 4;
    constexpr int kSaves = 6;
    // The applications exist before the workers start, since rows are added only for a stored one.
    // Contractor ids do not collide while a user has fewer than 100 saves: user 1, save 3 is
    // contractor 203.
    for (int t = 0; t < kUsers; ++t)
        for (int i = 0; i < kSaves; ++i)
            addApplication(100 * (t + 1) + i, 1, QStringLiteral("REF/%1-%2").arg(t).arg(i));
    // Workers hand back their error as text, and the check is made on the main thread: Qt's check
    // macros end a function without a value, which does not suit a lambda returning a string.
    const QStringList errors = atOnce(kUsers, [&](Connection& cn, int t) {
        AppDetailTables tables(cn);
        for (int i = 0; i < kSaves; ++i) {
            const AppDetailKey key{QStringLiteral("LOC1"), 100 * (t + 1) + i,
                                   QStringLiteral("REF/%1-%2").arg(t).arg(i), 11, 1};
            DbError e;
            Transaction tx(cn);
            if (!tx)
                return tx.error().message();
            // Every worker writes the two tables in the same order. Opposite orders could leave
            // two transactions each waiting for the other's locks.
            for (DetailTable table : {DetailTable::Places, DetailTable::Shareholders}) {
                const DetailTableSpec& spec = AppDetailTables::spec(table);
                if (!tables.write(tx, table, key, {newRow(spec, "one"), newRow(spec, "two")},
                                  {QStringLiteral("u%1").arg(t), {}}, nullptr, &e))
                    return e.message();
            }
            if (!tx.commit(&e))
                return e.message();
        }
        return QString();
    });
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    // 4 users times 6 saves times 2 rows makes 48 rows in each table.
    constexpr int kRows = kUsers * kSaves * 2;
    for (DetailTable table : {DetailTable::Places, DetailTable::Shareholders}) {
        const DetailTableSpec& spec = AppDetailTables::spec(table);
        QCOMPARE(countOf(spec), kRows);
        QCOMPARE(
            number(QStringLiteral("SELECT COUNT(DISTINCT %1) FROM %2").arg(spec.serialColumn, spec.table)),
            kRows);
        // With 48 rows and 48 distinct serials, a highest serial of 48 means that they run from 1
        // without a gap.
        QCOMPARE(number(QStringLiteral("SELECT MAX(%1) FROM %2").arg(spec.serialColumn, spec.table)), kRows);
        // Each application holds its own two rows, written by its own user.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM (SELECT %1, %2 FROM %3 GROUP BY %1, %2 HAVING "
                                       "COUNT(*) = 2) x")
                            .arg(spec.ctrColumn, spec.refColumn, spec.table)),
                 kUsers * kSaves);
    }
}

// The rights the users' list gives for paths this suite drives (and the walk does not) are used by
// what its tests made the program write on the server.
void TestAppDetailTables::theRightsItsPathsNeedAreUsed()
{
    vek::test::verifyTheSuiteUsesItsRights(QStringLiteral("tst_appdetailtables"));
}

// The class with Q_OBJECT is defined in this source file, so the generated moc code is included
// after it, where it can see the definition.
VEK_TEST_MAIN(TestAppDetailTables)
#include "tst_appdetailtables.moc"
