/*
 * Drives Recordset, and GridModel and DataCombo on top of it, against live tables, with the tests
 * repeated for the engine rows that initTestCase_data adds. A typical test opens a recordset,
 * edits rows in memory, directly or through a model, calls updateBatch, and then asks the database
 * through cnVEK() what really landed. Edits stay in the recordset until that call, so the tests
 * check both sides: what the recordset holds and what the tables hold. Row positions, keys and
 * counts rest on the fixture's three classes, of which class 2 is in use, and init rebuilds that
 * start before a test runs.
 */
#include "TestSupport.h"

#include "platform/db/Recordset.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/GridModel.h"
#include "shell/VEKDatEnv.h"

#include <ctime>

using namespace vek;

// A code table spelt in mixed case, as the registration database spells its names.
static const char* kRecordsetFixture =
    "CREATE TABLE regTestClass (npClassID {{IDENTITY}}, vClassDesc {{CITEXT}} NOT "
    "NULL UNIQUE, bActive {{CITEXT}}, "
    "fAmount NUMERIC(18,2), dLast_Update_date TIMESTAMP(0), cpLocCode {{CITEXT}});"
    "CREATE TABLE regTestUse (npUseId BIGINT PRIMARY KEY, nfkClassId BIGINT "
    "REFERENCES regTestClass(npClassID));"
    "INSERT INTO regTestClass (npClassID, vClassDesc, bActive, fAmount, cpLocCode) "
    "VALUES (1, 'Class One', 'Y', 1500.50, 'LOC1');"
    "INSERT INTO regTestClass (npClassID, vClassDesc, bActive, fAmount, cpLocCode) "
    "VALUES (2, 'Class Two', 'N', 0.10, 'LOC1');"
    "INSERT INTO regTestClass (npClassID, vClassDesc, bActive, fAmount, cpLocCode) "
    "VALUES (3, 'Class Three', 'Y', NULL, 'LOC2');"
    "INSERT INTO regTestUse VALUES (1, 2)";

// Qt Test finds the tests through the private slots, and a slot ending in _data supplies the rows
// for the slot of the same name without the ending. As init runs again for each data row, no test
// may count on what another one stored.
class TestRecordset : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A zone with daylight-saving time: on 29 March 2026 the clock goes from 02:00 to 03:00,
        // on 25 October 2026 from 03:00 back to 02:00.
        qputenv("TZ", "Europe/Berlin");
        // Setting TZ changes the environment alone; tzset makes the C library read it again, so
        // that local times follow the Berlin rules which the date rows below are built on.
        tzset();
    }
    // These are global rows: Qt Test runs the test functions once for each of them, and a function
    // with rows of its own runs for each combination of the two.
    void initTestCase_data() { test::addEngines(); }
    void init()
    {
        // The order matters. The fixture uses plain CREATE TABLE statements, which fail where the
        // tables already exist, so the database has to be fresh first.
        test::useFreshDatabase();
        // The fixture goes through test::createTable because its {{IDENTITY}} and {{CITEXT}} marks
        // are not SQL that an engine takes as it stands.
        test::createTable(QString::fromLatin1(kRecordsetFixture));
    }

    void readsFieldsByNameAndMoves();
    void emptyTableIsAtEndAtOnce();
    void batchLandsWholeWithIdentityKeys();
    void failedBatchWritesNothingAndKeepsEdits();
    void rowChangedByAnotherUserIsReported();
    void readOnlyRefusesChanges();
    void filterAndCancel();
    void modelEditsOnMixedCaseNames();
    void modelHandsOutLargeResultsInSlices();
    void dataComboKeepsIds();
    void datesReadAsCalendarValues_data();
    void datesReadAsCalendarValues();
    void aRowWrittenBackAsReadIsNeitherWrittenNorRestamped_data();
    void aRowWrittenBackAsReadIsNeitherWrittenNorRestamped();
};

// Walks the cursor over the two LOC1 rows: position 0 is class 1, the first moveNext gives class
// 2, and the second steps past the end. Classes 1 and 2 match, class 3 is at LOC2.
void TestRecordset::readsFieldsByNameAndMoves()
{
    Recordset rs(cnVEK());
    DbError e;
    QVERIFY2(rs.open(QStringLiteral("SELECT * FROM regTestClass WHERE cpLocCode = ? ORDER BY npClassID"),
                     {QStringLiteral("loc1")}, Recordset::Lock::BatchOptimistic, &e),
             qPrintable(e.message()));
    QCOMPARE(rs.recordCount(), 2); // the location code matches without regard to case
    QVERIFY(!rs.bof());
    // The name is spelt differently from the table's vClassDesc on purpose: fields are found
    // without regard to letter case, as with npClassId below.
    QCOMPARE(rs.value(QStringLiteral("VCLASSDESC")).toString(), QStringLiteral("Class One"));
    QCOMPARE(rs.value(QStringLiteral("fAmount")).toDouble(), 1500.5);
    rs.moveNext();
    QCOMPARE(rs.value(QStringLiteral("npClassId")).toLongLong(), 2);
    rs.moveNext();
    QVERIFY(rs.eof());
    // Past the last row a read gives null instead of failing, so a caller has to test eof() to
    // tell this from a stored null.
    QVERIFY(rs.value(QStringLiteral("vClassDesc")).isNull());
    // The cursor stands past the end here, yet the search finds row 0 and moves there. It
    // therefore does not merely look onward from the cursor, and it compares the text without
    // regard to case.
    QVERIFY(rs.find(QStringLiteral("vClassDesc"), QStringLiteral("class one")));
    QCOMPARE(rs.position(), 0);
}

void TestRecordset::emptyTableIsAtEndAtOnce()
{
    // regTestUse is the table to empty because nothing refers to it; class 2 could not be deleted
    // while this row points at it.
    QVERIFY(cnVEK().exec(QStringLiteral("DELETE FROM regTestUse")));
    Recordset rs(cnVEK());
    QVERIFY(rs.openTable(QStringLiteral("regTestUse")));
    QCOMPARE(rs.recordCount(), 0);
    // With no rows both ends are true at once, so a loop that runs until eof() does nothing. Code
    // that tests bof() alone cannot tell an empty result from a cursor before the first row.
    QVERIFY(rs.eof());
    QVERIFY(rs.bof());
}

void TestRecordset::batchLandsWholeWithIdentityKeys()
{
    Recordset rs(cnVEK());
    QVERIFY(rs.open(QStringLiteral("SELECT * FROM regTestClass ORDER BY npClassID")));
    // The table to write to is worked out from the SELECT, without the caller naming it; the batch
    // below depends on that.
    QCOMPARE(rs.updateTable(), QStringLiteral("regTestClass"));
    // edit, delete, add, add
    QVERIFY(rs.move(0));
    QVERIFY(rs.setValue(QStringLiteral("vClassDesc"), QStringLiteral("Class I")));
    QVERIFY(rs.setValue(QStringLiteral("dLast_Update_date"), QDateTime(QDate(2026, 12, 1), QTime(0, 0))));
    // The argument is a row position, not a key: position 2 is the row with npClassID 3.
    QVERIFY(rs.deleteRow(2));
    QVERIFY(rs.addNew());
    QVERIFY(rs.setValue(QStringLiteral("vClassDesc"), QStringLiteral("Class Four")));
    // A text is accepted for a number column, as an edit box would supply it; the check at the end
    // reads it back as the number 12.25.
    QVERIFY(rs.setValue(QStringLiteral("fAmount"), QStringLiteral("12.25")));
    QVERIFY(rs.addNew());
    QVERIFY(rs.setValue(QStringLiteral("vClassDesc"), QStringLiteral("Class Five")));
    // Pending changes are counted by row, not by field: one edited row (with two fields set), one
    // deleted and two added make 4.
    QCOMPARE(rs.pendingCount(), 4);
    DbError e;
    QVERIFY2(rs.updateBatch(&e), qPrintable(e.message()));
    QVERIFY(!rs.hasChanges());
    // The database gave the new rows their keys; the recordset holds them.
    QCOMPARE(rs.valueAt(2, QStringLiteral("npClassID")).toLongLong(), 4);
    // The deleted row has left the recordset, so the new rows stand at positions 2 and 3, behind
    // classes 1 and 2. Their keys follow the fixture's highest key, 3, which is not given out
    // again although its row goes in the same batch.
    QCOMPARE(rs.valueAt(3, QStringLiteral("npClassID")).toLongLong(), 5);
    Connection& cn = cnVEK();
    QCOMPARE(cn.scalar(QStringLiteral("SELECT vClassDesc FROM regTestClass WHERE npClassID = 1")).toString(),
             QStringLiteral("Class I"));
    QCOMPARE(
        toDate(cn.scalar(QStringLiteral("SELECT dLast_Update_date FROM regTestClass WHERE npClassID = 1"))),
        QDate(2026, 12, 1));
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM regTestClass WHERE npClassID = 3")).toInt(), 0);
    QCOMPARE(cn.scalar(QStringLiteral("SELECT fAmount FROM regTestClass WHERE vClassDesc = 'class four'"))
                 .toDouble(),
             12.25);
    // Three rows at the start, less one deleted, plus two added.
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM regTestClass")).toInt(), 4);
}

// Puts a valid edit and a valid insert into one batch with a delete that must fail, to show that
// the batch is all or nothing and that a failure costs the user no typing.
void TestRecordset::failedBatchWritesNothingAndKeepsEdits()
{
    Recordset rs(cnVEK());
    QVERIFY(rs.open(QStringLiteral("SELECT * FROM regTestClass ORDER BY npClassID")));
    QVERIFY(rs.move(0));
    QVERIFY(rs.setValue(QStringLiteral("vClassDesc"), QStringLiteral("Renamed")));
    QVERIFY(rs.addNew());
    QVERIFY(rs.setValue(QStringLiteral("vClassDesc"), QStringLiteral("Brand New")));
    QVERIFY(rs.deleteRow(1)); // class two is still in use: the database refuses
    DbError e;
    QVERIFY(!rs.updateBatch(&e));
    // The row in regTestUse refers to class 2, so its delete breaks the foreign key. Callers can
    // tell this refusal from others by its kind, without reading the message.
    QCOMPARE(e.kind, DbErrorKind::ForeignKey);
    Connection& cn = cnVEK();
    QCOMPARE(cn.scalar(QStringLiteral("SELECT vClassDesc FROM regTestClass WHERE npClassID = 1")).toString(),
             QStringLiteral("Class One"));
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM regTestClass")).toInt(), 3);
    // The user's edits are still there, and a second try without the delete lands.
    QCOMPARE(rs.pendingCount(), 3);
    QCOMPARE(rs.valueAt(0, QStringLiteral("vClassDesc")).toString(), QStringLiteral("Renamed"));
    // Three rows read, one added and one deleted give 3, the same count as after the cancel below.
    // The count alone thus cannot show that the cancel worked; the description of row 0 does.
    QCOMPARE(rs.recordCount(), 3);
    // Cancelling drops all three changes, not just the delete, so the rename has to be made again
    // before the second try.
    rs.cancelBatch();
    QCOMPARE(rs.recordCount(), 3);
    QCOMPARE(rs.valueAt(0, QStringLiteral("vClassDesc")).toString(), QStringLiteral("Class One"));
    // setValueAt takes a row position and a field index, so the edit does not depend on where the
    // cursor was left.
    QVERIFY(rs.setValueAt(0, rs.fieldIndex(QStringLiteral("vClassDesc")), QStringLiteral("Renamed")));
    QVERIFY2(rs.updateBatch(&e), qPrintable(e.message()));
    QCOMPARE(cn.scalar(QStringLiteral("SELECT vClassDesc FROM regTestClass WHERE npClassID = 1")).toString(),
             QStringLiteral("Renamed"));
}

void TestRecordset::rowChangedByAnotherUserIsReported()
{
    // This has to be opened before the other connection writes: it then holds 'Class One' as the
    // value read, while the table moves on to 'Changed Elsewhere'. That difference is what
    // updateBatch must notice.
    Recordset rs(cnVEK());
    QVERIFY(rs.open(QStringLiteral("SELECT * FROM regTestClass ORDER BY npClassID")));
    auto other = test::extraConnection(QStringLiteral("other_user"));
    QVERIFY(other->exec(
        QStringLiteral("UPDATE regTestClass SET vClassDesc = 'Changed Elsewhere' WHERE npClassID = 1")));
    QVERIFY(other->exec(QStringLiteral("UPDATE regTestClass SET fAmount = 7 WHERE npClassID = 2")));
    // The second connection is let go before the batch runs, so the refusal comes from the
    // compared values and not from two connections competing for the table.
    other.reset();

    QVERIFY(rs.move(0));
    QVERIFY(rs.setValue(QStringLiteral("vClassDesc"), QStringLiteral("Mine")));
    QVERIFY(rs.addNew());
    QVERIFY(rs.setValue(QStringLiteral("vClassDesc"), QStringLiteral("Extra")));
    DbError e;
    // The conflict on row 0 takes the valid new row down with it: 'Extra' is not inserted, and the
    // table still counts three rows below.
    QVERIFY(!rs.updateBatch(&e));
    QCOMPARE(e.kind, DbErrorKind::Conflict);
    Connection& cn = cnVEK();
    QCOMPARE(cn.scalar(QStringLiteral("SELECT vClassDesc FROM regTestClass WHERE npClassID = 1")).toString(),
             QStringLiteral("Changed Elsewhere"));
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM regTestClass")).toInt(), 3);

    // A change to another column of a row that someone else changed still lands: only what
    // this user changed is compared. Exact decimals compare exactly.
    Recordset rs2(cnVEK());
    // Opened after the other connection's update, so the amount read for class 2 is 7. The first
    // save takes it from 7 to 0.20.
    QVERIFY(rs2.open(QStringLiteral("SELECT * FROM regTestClass ORDER BY npClassID")));
    QVERIFY(rs2.move(1));
    QVERIFY(rs2.setValue(QStringLiteral("fAmount"), QStringLiteral("0.20")));
    QVERIFY2(rs2.updateBatch(&e), qPrintable(e.message()));
    // The same recordset saves the row again without a requery. This works only if the first save
    // made 0.20 the value read; were 7 still held as such, the second save would be reported as a
    // conflict.
    QVERIFY(rs2.setValue(QStringLiteral("fAmount"), QStringLiteral("0.30")));
    QVERIFY2(rs2.updateBatch(&e), qPrintable(e.message()));
    QCOMPARE(cn.scalar(QStringLiteral("SELECT fAmount FROM regTestClass WHERE npClassID = 2")).toDouble(),
             0.3);
}

// Covers two kinds of refusal: a recordset opened read-only turns down the change itself, while
// rows of a join take the edit in memory and are turned down when saved.
void TestRecordset::readOnlyRefusesChanges()
{
    Recordset rs(cnVEK());
    QVERIFY(rs.open(QStringLiteral("SELECT * FROM regTestClass"), {}, Recordset::Lock::ReadOnly));
    DbError e;
    QVERIFY(!rs.setValue(QStringLiteral("vClassDesc"), QStringLiteral("x"), &e));
    QCOMPARE(e.kind, DbErrorKind::ReadOnly);
    QVERIFY(!rs.addNew(&e));
    QVERIFY(!rs.deleteCurrent(&e));
    GridModel model;
    model.setRecordset(&rs);
    // The recordset's lock has to show through the model: the cell offers no editor, and a direct
    // setData is refused as well.
    QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(model.index(0, 1), QStringLiteral("x")));

    // Rows of a join cannot be saved, and say so.
    Recordset joined(cnVEK());
    QVERIFY(joined.open(
        QStringLiteral("SELECT a.npUseId, b.vClassDesc FROM regTestUse a INNER JOIN regTestClass b ON "
                       "b.npClassID = a.nfkClassId")));
    // This edit succeeds because the default lock allows changes. Code that shows a join for
    // editing learns of the refusal at updateBatch, and not before.
    QVERIFY(joined.setValue(QStringLiteral("vClassDesc"), QStringLiteral("x")));
    QVERIFY(!joined.updateBatch(&e));
    QCOMPARE(e.kind, DbErrorKind::ReadOnly);
}

void TestRecordset::filterAndCancel()
{
    Recordset rs(cnVEK());
    QVERIFY(rs.openTable(QStringLiteral("regTestClass")));
    // 'y' finds the 'Y' of classes 1 and 3, since the filter compares without regard to case.
    rs.setFilter(QStringLiteral("bActive"), QStringLiteral("y"));
    QCOMPARE(rs.recordCount(), 2);
    QVERIFY(rs.addNew()); // a new row shows whatever the filter says
    QCOMPARE(rs.recordCount(), 3);
    // Cancelling removes the added row but leaves the filter in place, so the count goes from 3 to
    // 2. It is clearFilter that brings back class 2, which has 'N'.
    rs.cancelBatch();
    QCOMPARE(rs.recordCount(), 2);
    rs.clearFilter();
    QCOMPARE(rs.recordCount(), 3);
}

void TestRecordset::modelEditsOnMixedCaseNames()
{
    Recordset rs(cnVEK());
    QVERIFY(rs.openTable(QStringLiteral("regTestClass")));
    GridModel model;
    model.setRecordset(&rs);
    // The first list names the fields and the second their headings, in the same order. Model
    // column 2 is therefore dLast_Update_date, whatever its place in the table.
    model.setColumns(
        {QStringLiteral("vClassDesc"), QStringLiteral("bActive"), QStringLiteral("dLast_Update_date")},
        {QStringLiteral("Class"), QStringLiteral("Active"), QStringLiteral("Updated")});
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Class"));
    // The table is opened without a stated order, so the row of class 2 is looked up by its key
    // instead of being taken to stand at position 1. The recordset's position serves as the
    // model's row.
    const int row = rs.find(QStringLiteral("npClassID"), 2) ? rs.position() : -1;
    QVERIFY(row >= 0);
    QVERIFY(model.setData(model.index(row, 0), QStringLiteral("Second Class")));
    // A QDateTime made from a valid date and an empty QTime stands at midnight. The grid shows the
    // date alone, day first; 31 can only be the day, so a swapped order would be noticed.
    QVERIFY(model.setData(model.index(row, 2), QDateTime(QDate(2026, 1, 31), QTime())));
    QCOMPARE(model.data(model.index(row, 2)).toString(), QStringLiteral("31/01/2026"));
    DbError e;
    QVERIFY2(rs.updateBatch(&e), qPrintable(e.message()));
    QCOMPARE(
        cnVEK().scalar(QStringLiteral("SELECT vClassDesc FROM regTestClass WHERE npClassID = 2")).toString(),
        QStringLiteral("Second Class"));
    // Reopened, the model shows what was saved.
    QVERIFY(rs.requery());
    // The row is searched for again because a requery may return the rows in another order.
    QVERIFY(rs.find(QStringLiteral("npClassID"), 2));
    QCOMPARE(model.data(model.index(rs.position(), 0)).toString(), QStringLiteral("Second Class"));
    QCOMPARE(model.data(model.index(rs.position(), 2)).toString(), QStringLiteral("31/01/2026"));
}

void TestRecordset::modelHandsOutLargeResultsInSlices()
{
    Connection& cn = cnVEK();
    // Makes the numbers 1 to 20000 without a table. SQLite counts up with a recursive query, while
    // PostgreSQL has generate_series built in.
    const QString series =
        cn.engine() == Engine::SQLite
            ? QStringLiteral(
                  "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 20000) "
                  "SELECT n FROM s")
            : QStringLiteral("SELECT generate_series(1, 20000) AS n");
    Recordset rs(cn);
    QVERIFY(rs.open(series, {}, Recordset::Lock::ReadOnly));
    // The recordset already holds the whole result; the slices below limit only how many rows the
    // model tells the view about.
    QCOMPARE(rs.recordCount(), 20000);
    GridModel model;
    model.setRecordset(&rs);
    QCOMPARE(model.rowCount(), GridModel::kSlice);
    QVERIFY(model.canFetchMore(QModelIndex()));
    // Does what a view does while it is scrolled down. The loop ends because fetching adds rows
    // until canFetchMore turns false, so a fetchMore that added nothing would hang here.
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    QCOMPARE(model.rowCount(), 20000);
    // Rows count from 0, so row 19999 is the last and holds 20000.
    QCOMPARE(model.data(model.index(19999, 0)).toString(), QStringLiteral("20000"));
}

void TestRecordset::dataComboKeepsIds()
{
    Recordset rs(cnVEK());
    // Sorted by text, the list runs One, Three, Two. Key 3 is thus in second place, and a combo
    // that took the place in the list for the key would show the wrong class.
    QVERIFY(rs.open(QStringLiteral("SELECT npClassID, vClassDesc FROM regTestClass ORDER BY vClassDesc")));
    DataCombo combo;
    combo.setRowSource(&rs, QStringLiteral("vClassDesc"), QStringLiteral("npClassID"));
    QCOMPARE(combo.count(), 3);
    // Filling the list selects nothing. A form saved without a choice therefore gets null and not
    // the key of the first entry.
    QVERIFY(combo.boundValue().isNull());
    QVERIFY(combo.setListText(QStringLiteral("class two")));
    QCOMPARE(combo.boundValue().toLongLong(), 2);
    QVERIFY(combo.setBoundValue(3));
    QCOMPARE(combo.currentText(), QStringLiteral("Class Three"));
    // An unknown key is refused and also clears the selection. Otherwise the combo would go on
    // showing Class Three, and its key 3 could be saved for a record that holds 99.
    QVERIFY(!combo.setBoundValue(99));
    QVERIFY(combo.boundValue().isNull());
}

void TestRecordset::datesReadAsCalendarValues_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("stamp");
    // Says whether a QDateTime in the zone set by initTestCase can hold the stamp; where it
    // cannot, the test leaves out the comparisons that go through one.
    QTest::addColumn<bool>("representable"); // false: a local time the clock skips

    QTest::newRow("last moment of a year") << "2026-12-31"
                                           << "2026-12-31 23:59:59" << true;
    QTest::newRow("first moment of a year") << "2027-01-01"
                                            << "2027-01-01 00:00:00" << true;
    QTest::newRow("leap day") << "2028-02-29"
                              << "2028-02-29 12:00:00" << true;
    QTest::newRow("last second before the clock goes forward") << "2026-03-29"
                                                               << "2026-03-29 01:59:59" << true;
    QTest::newRow("first second after the clock went forward") << "2026-03-29"
                                                               << "2026-03-29 03:00:00" << true;
    // 02:30 comes twice on this day. The stored value has no offset to say which one is meant, so
    // what must survive is the calendar reading 02:30.
    QTest::newRow("hour the clock repeats") << "2026-10-25"
                                            << "2026-10-25 02:30:00" << true;
    QTest::newRow("midnight after the clock went back") << "2026-10-26"
                                                        << "2026-10-26 00:00:00" << true;
    // A clock in Berlin never shows 02:30 on this day, but the column stores it all the same. The
    // test still checks the date, the column types, SQLite's stored text and the search by stamp.
    QTest::newRow("hour the clock skips") << "2026-03-29"
                                          << "2026-03-29 02:30:00" << false;
}

// Dates and times are calendar values: each reads back as written, as a date or a date and time,
// on both engines, and a row saved for another column leaves them exactly as they were.
void TestRecordset::datesReadAsCalendarValues()
{
    QFETCH(QString, day);
    QFETCH(QString, stamp);
    QFETCH(bool, representable);
    Connection& cn = cnVEK();
    test::createTable(QStringLiteral("CREATE TABLE regTestDates (npId BIGINT PRIMARY KEY, dDay DATE, "
                                     "dStamp TIMESTAMP(0), dNone DATE, vNote {{CITEXT}})"));
    DbError e;
    // Both values are bound as text, so the test itself makes no local time on the way in that
    // could shift them.
    QVERIFY2(cn.exec(QStringLiteral("INSERT INTO regTestDates (npId, dDay, dStamp) VALUES (1, ?, ?)"),
                     {day, stamp}, &e),
             qPrintable(e.message()));

    Recordset rs(cn);
    QVERIFY2(rs.open(QStringLiteral("SELECT * FROM regTestDates"), {}, Recordset::Lock::BatchOptimistic, &e),
             qPrintable(e.message()));
    const QDate expectedDay = QDate::fromString(day, Qt::ISODate);
    const QVariant readDay = rs.value(QStringLiteral("dDay"));
    // The type is checked before the value because toDate() would also turn a text into a date,
    // and a column read as text would pass unnoticed.
    QCOMPARE(readDay.typeId(), int(QMetaType::QDate));
    QCOMPARE(readDay.toDate(), expectedDay);
    QVERIFY(rs.value(QStringLiteral("dNone")).isNull());
    // A null keeps the column's type, so code that picks an editor or a format by type works for
    // an empty date too.
    QCOMPARE(rs.value(QStringLiteral("dNone")).typeId(), int(QMetaType::QDate));
    const QVariant readStamp = rs.value(QStringLiteral("dStamp"));
    QCOMPARE(readStamp.typeId(), int(QMetaType::QDateTime));
    if (representable) {
        QCOMPARE(readStamp.toDateTime().date(), expectedDay);
        // The first eleven characters are the date and the blank after it: "2026-12-31 23:59:59"
        // leaves "23:59:59".
        QCOMPARE(readStamp.toDateTime().time(), QTime::fromString(stamp.mid(11), Qt::ISODate));
        QCOMPARE(sqlDateTime(readStamp.toDateTime()).toString(), stamp);
    }

    // Only the note is changed, so the update must leave dDay and dStamp out. Writing dStamp back
    // from its QDateTime could alter the 02:30 that the clock skips.
    QVERIFY(rs.setValue(QStringLiteral("vNote"), QStringLiteral("seen")));
    QVERIFY2(rs.updateBatch(&e), qPrintable(e.message()));
    QCOMPARE(toDate(cn.scalar(QStringLiteral("SELECT dDay FROM regTestDates"))), expectedDay);
    const QVariant stored = cn.scalar(QStringLiteral("SELECT dStamp FROM regTestDates"));
    // SQLite hands back the stored text, which can be compared for the skipped hour as well. The
    // other engine's value goes through a QDateTime, so it is compared only where that can hold
    // the time.
    if (cn.engine() == Engine::SQLite)
        QCOMPARE(stored.toString(), stamp); // the text itself, untouched
    else if (representable)
        QCOMPARE(sqlDateTime(toDateTime(stored)).toString(), stamp);
    // Here the database does the comparing, without any local time in between, so the check holds
    // for the skipped hour too.
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM regTestDates WHERE dStamp = ?"), {stamp}).toInt(),
             1);
}

// A row as a grid saves it: the stored row of one clerk, with its stamp (who saved it last and when),
// and a text and a number he left without a value.
static const char* kStampedFixture =
    "CREATE TABLE regTestStamped (npId BIGINT PRIMARY KEY, vDesc {{CITEXT}}, vRemarks {{CITEXT}}, "
    "nAmount NUMERIC(18,4), nCount NUMERIC(18,2), vNote {{CITEXT}}, nSpare NUMERIC(18,2), "
    "vfkUserId {{CITEXT}}, dLast_Update_date DATE);"
    "INSERT INTO regTestStamped VALUES (1, 'Road Works', 'NA', 1500.5, 0, NULL, NULL, 'first', '2020-01-02')";

void TestRecordset::aRowWrittenBackAsReadIsNeitherWrittenNorRestamped_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("typed"); // typed into the cell through the grid's model, in order
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("stored"); // what the cell stores afterwards, as text
    // Two entries in a row: the first really changes the cell, the second restores what was read.
    // The save has to compare with the value read, since having been edited proves nothing.
    QTest::newRow("a text edited and typed back")
        << "vDesc" << QStringList{"Bridge Works", "Road Works"} << false << "Road Works";
    QTest::newRow("an amount typed back as the grid shows it")
        << "nAmount" << QStringList{"2000", "1500.5"} << false << "1500.5";
    QTest::newRow("an amount typed back with its zeros")
        << "nAmount" << QStringList{"2000", "1500.50"} << false << "1500.5";
    QTest::newRow("an amount shown and committed as it stands")
        << "nAmount" << QStringList{"1500.5"} << false << "1500.5";
    // Emptying the cell puts one blank over another, so nothing is written and the stored "NA"
    // stays.
    QTest::newRow("the placeholder of a blank remark emptied")
        << "vRemarks" << QStringList{""} << false << "NA";
    QTest::newRow("a zero emptied") << "nCount" << QStringList{""} << false << "0";
    QTest::newRow("a zero typed as 0.00") << "nCount" << QStringList{"0.00"} << false << "0";
    QTest::newRow("a text changed") << "vDesc" << QStringList{"Bridge Works"} << true << "Bridge Works";
    QTest::newRow("a remark typed over its placeholder")
        << "vRemarks" << QStringList{"NAIROBI"} << true << "NAIROBI";
    QTest::newRow("an amount changed") << "nAmount" << QStringList{"1500.25"} << true << "1500.25";
    QTest::newRow("a zero changed") << "nCount" << QStringList{"3"} << true << "3";
    // An emptied number is no value: not a text in a number column, nor a save the server refuses.
    QTest::newRow("an amount emptied") << "nAmount" << QStringList{""} << true << "(null)";
    // Blanks count as empty. 1500.5 is a value, so removing it is a real change and null is
    // stored, unlike the emptied zero above.
    QTest::newRow("an amount blanked") << "nAmount" << QStringList{"  "} << true << "(null)";
    // A value typed where nothing is stored is stored, even the one a save writes for a blank.
    QTest::newRow("NA typed where no text is stored") << "vNote" << QStringList{"NA"} << true << "NA";
    QTest::newRow("0 typed where no number is stored") << "nSpare" << QStringList{"0"} << true << "0";
    QTest::newRow("a text emptied where none is stored") << "vNote" << QStringList{""} << false << "(null)";
}

// A row that a grid holds as changed and stamps with the clerk who saves it, but whose values are
// written back as they were read (the same value typed again, or a blank's placeholder emptied), is
// neither written nor restamped: it keeps who saved it last and when. A row really changed is
// written with the stamp of the clerk who saved it.
void TestRecordset::aRowWrittenBackAsReadIsNeitherWrittenNorRestamped()
{
    QFETCH(QString, field);
    QFETCH(QStringList, typed);
    QFETCH(bool, written);
    QFETCH(QString, stored);
    test::createTable(QString::fromLatin1(kStampedFixture));
    Recordset rs(cnVEK());
    QVERIFY(rs.open(QStringLiteral("SELECT * FROM regTestStamped")));
    GridModel model;
    model.setRecordset(&rs);
    model.setColumns({QStringLiteral("vDesc"), QStringLiteral("vRemarks"), QStringLiteral("nAmount"),
                      QStringLiteral("nCount"), QStringLiteral("vNote"), QStringLiteral("nSpare")},
                     {QStringLiteral("Work"), QStringLiteral("Remarks"), QStringLiteral("Amount"),
                      QStringLiteral("Count"), QStringLiteral("Note"), QStringLiteral("Spare")});
    // The column is found by field name, so the data rows need not know the order given to
    // setColumns.
    const int column = model.columnOfField(field);
    QVERIFY(column >= 0);
    for (const QString& text : std::as_const(typed))
        QVERIFY2(model.setData(model.index(0, column), text), qPrintable(text));
    // As a grid's save does: every row it holds as changed takes the stamp of the clerk who saves.
    const QDate today = QDate::currentDate();
    // The model may still list a row whose values were typed back, and the stamp then makes it
    // differ from the stored row: 'first' becomes 'clerk'. updateBatch must see that nothing but
    // the stamp differs and skip the row.
    for (int row : model.changedRows()) {
        // The stamp columns are not shown in the grid, so they are set through the recordset by
        // field index and not through the model.
        QVERIFY(rs.setValueAt(row, rs.fieldIndex(QStringLiteral("vfkUserId")), QStringLiteral("clerk")));
        QVERIFY(rs.setValueAt(row, rs.fieldIndex(QStringLiteral("dLast_Update_date")), today));
    }
    DbError e;
    // A batch in which no row is left to write must still report success.
    QVERIFY2(rs.updateBatch(&e), qPrintable(e.message()));

    QSqlQuery q;
    // A column name cannot be bound as a parameter, so it is put into the text; it comes from the
    // rows above. The result is read from the database because the recordset would show the edits
    // whether or not they were saved.
    QVERIFY(cnVEK().exec(
        q, QStringLiteral("SELECT vfkUserId, dLast_Update_date, %1 FROM regTestStamped WHERE npId = 1")
               .arg(field)));
    QVERIFY(q.next());
    const QVariant value = q.value(2);
    const QString text = value.isNull()                       ? QStringLiteral("(null)")
                         : field.startsWith(QLatin1Char('n')) ? QString::number(value.toDouble(), 'g', 15)
                                                              : value.toString();
    const QString stamp =
        QStringLiteral("%1 on %2").arg(q.value(0).toString(), toDate(q.value(1)).toString(Qt::ISODate));
    if (written) {
        QCOMPARE(text, stored);
        // The date is the one taken before the save, so a run that passes midnight still compares
        // like with like.
        QCOMPARE(stamp, QStringLiteral("clerk on ") + today.toString(Qt::ISODate));
        return;
    }
    // Stamp and value are checked together: a row written with its old values would still show the
    // right text, and the new stamp alone would give it away.
    QVERIFY2(
        stamp == QLatin1String("first on 2020-01-02") && text == stored,
        qPrintable(QStringLiteral("the row written back as read was written: %1 \"%2\", stamped %3")
                       .arg(field, value.isNull() ? QStringLiteral("(null)") : value.toString(), stamp)));
}

// The test class is declared in this .cpp file, so its moc output has to be included below;
// without it the class has no meta-object and the program does not link.
VEK_TEST_MAIN(TestRecordset)
#include "tst_recordset.moc"
