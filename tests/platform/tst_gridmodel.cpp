// The editable grid model over a recordset: row states and stored keys under each action, the
// two delete kinds, refused checks, the new-row line over a long list, and the columns.

#include "TestSupport.h"

#include "platform/db/Recordset.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/GridModel.h"
#include "shell/VEKDatEnv.h"

#include <QHeaderView>
#include <QSqlQuery>

using namespace vek;

namespace {

// Class 2 is used by another table, so the database refuses to delete it.
const char* kGridmodelFixture =
    "CREATE TABLE regTestClass (npClassID BIGINT PRIMARY KEY, vClassDesc {{CITEXT}} NOT NULL UNIQUE, "
    "dLast_Update_date TIMESTAMP(0));"
    "CREATE TABLE regTestUse (npUseId BIGINT PRIMARY KEY, nfkClassId BIGINT REFERENCES "
    "regTestClass(npClassID));"
    "INSERT INTO regTestClass (npClassID, vClassDesc) VALUES (1, 'One');"
    "INSERT INTO regTestClass (npClassID, vClassDesc) VALUES (2, 'Two');"
    "INSERT INTO regTestClass (npClassID, vClassDesc) VALUES (3, 'Three');"
    "INSERT INTO regTestUse VALUES (1, 2)";

// "id:desc" of the stored classes, by id.
QString storedClasses()
{
    // The query goes to the database itself and not through the recordset, so changes still
    // pending in a batch do not show here. An empty table gives an empty string.
    QSqlQuery q;
    DbError e;
    if (!cnVEK().exec(q, QStringLiteral("SELECT npClassID, vClassDesc FROM regTestClass ORDER BY npClassID"),
                      {}, &e))
        vek::test::failSetUp(e.message());
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1:%2").arg(q.value(0).toLongLong()).arg(q.value(1).toString());
    return out.join(u' ');
}

// A text lets the data table name the expected state and makes a failed comparison readable. The
// "?" is reached only by a value outside the four states.
const char* statusName(Recordset::RowStatus s)
{
    switch (s) {
    case Recordset::RowStatus::Unchanged:
        return "unchanged";
    case Recordset::RowStatus::Modified:
        return "modified";
    case Recordset::RowStatus::New:
        return "new";
    case Recordset::RowStatus::Deleted:
        return "deleted";
    }
    return "?";
}

// The model as a window configures it: id and description shown, the key kept, unlocked.
struct Grid
{
    // Both callbacks capture this, so a Grid has to stay where it was built: a copy or a moved one
    // would call back into the old object.
    Grid() : rs(cnVEK())
    {
        DbError e;
        // BatchOptimistic holds edits in the recordset until updateBatch or cancelBatch; the tests
        // compare the table before and after that step.
        if (!rs.open(QStringLiteral("SELECT * FROM regTestClass ORDER BY npClassID"), {},
                     Recordset::Lock::BatchOptimistic, &e))
            vek::test::failSetUp(e.message());
        rs.setUpdateTable(QStringLiteral("regTestClass"), {QStringLiteral("npClassID")});
        model.setKeyField(QStringLiteral("npClassID"));
        model.setColumns({QStringLiteral("npClassID"), QStringLiteral("vClassDesc")},
                         {QStringLiteral("Id"), QStringLiteral("Class")});
        // The check gets the value by reference and may rewrite it before it is stored: "third"
        // arrives in the grid as "THIRD". Returning false refuses the edit, which happens for
        // "bad" in any letter case, because the comparison follows the upper-casing.
        model.setCellCheck([this](int, const QString& field, QVariant& value) {
            ++cellChecks;
            // Other fields pass as they are, so the key cell can be edited to 7 without being
            // turned into text.
            if (field.compare(QStringLiteral("vClassDesc"), Qt::CaseInsensitive) != 0)
                return true;
            value = value.toString().toUpper();
            return value.toString() != QLatin1String("BAD");
        });
        // Runs when typing in the new-row line makes a row, and gives it a key before it is saved.
        // Field 0 is npClassID, the first column of the table; row 3 gets 10 + 3 = 13, the id
        // expected in the table after Save.
        model.setRowPrimer([this](int row) {
            primed << row;
            rs.setValueAt(row, 0, 10 + row);
        });
        model.setRecordset(&rs);
    }

    // Column 1 is vClassDesc. The result is that of setData, so it is false when the cell check
    // refuses the text.
    bool typeDesc(int row, const QString& text) { return model.setData(model.index(row, 1), text); }
    // Counts the recordset's rows and not the model's, so the empty new-row line is left out:
    // after an add the model has 5 rows while this lists 4 texts.
    QString shown() const
    {
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r)
            out << model.index(r, 1).data().toString();
        return out.join(u' ');
    }

    // Declared before the model, which holds a pointer to it: members are destroyed in reverse
    // order, so the recordset outlives the model.
    Recordset rs;
    GridModel model;
    int cellChecks = 0;
    QList<int> primed;
};

} // namespace

class TestGridModel : public QObject
{
    Q_OBJECT

private slots:
    // Rows added here are global data: Qt Test runs each test function, with each of its own data
    // rows, once for every one of them.
    void initTestCase_data() { test::addEngines(); }
    // Runs before each data row as well as each test function, so a delete or a save in one case
    // cannot change the ids and texts the next one expects.
    void init()
    {
        test::useFreshDatabase();
        test::createTable(QString::fromLatin1(kGridmodelFixture));
    }

    void rowStatesUnderEachAction_data();
    void rowStatesUnderEachAction();
    void aRefusedDeleteAtOnceLeavesTheRow();
    void theNewRowLineFollowsEveryRowOfALongList();
    void columnsCaptionsFormatsAndTheLock();
    void aCellLeftWithTheTextItShowsKeepsWhatItHolds();
    void theHeaderIsAsHighAsTheCaptionWithTheMostLines();
};

// Each row describes two moments: the grid and the table right after the action, then both again
// after Save or Cancel. The grid's end state is compared only after Cancel, so saved rows leave
// shownEnd empty.
void TestGridModel::rowStatesUnderEachAction_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("row");            // the row acted on
    QTest::addColumn<QString>("shown");      // the grid after the action
    QTest::addColumn<QString>("status");     // the status of `row` afterwards ("" when it left)
    QTest::addColumn<QVariant>("storedKey"); // the stored key of `row` afterwards
    QTest::addColumn<QString>("storedNow");  // the table right after the action
    QTest::addColumn<bool>("save");          // then UpdateBatch, else CancelBatch
    QTest::addColumn<QString>("storedEnd");  // the table at the end
    QTest::addColumn<QString>("shownEnd");   // the grid at the end (after Cancel)

    const QString all = QStringLiteral("1:One 2:Two 3:Three");
    // An invalid QVariant is the expected stored key of a row that the table does not hold yet.
    // Rows that left the grid carry it too, but there it is not compared.
    const QVariant none;
    QTest::newRow("edit, saved: the key stays the stored one")
        << "edit" << 2 << "One Two THIRD"
        << "modified" << QVariant(qlonglong(3)) << all << true << "1:One 2:Two 3:THIRD"
        << "";
    QTest::newRow("edit, cancelled: the stored text returns")
        << "edit" << 2 << "One Two THIRD"
        << "modified" << QVariant(qlonglong(3)) << all << false << all << "One Two Three";
    // The cell changes to 7 while the stored key stays 1, since the table still knows the row by
    // 1. The shown texts do not change because they hold only descriptions.
    QTest::newRow("edit of the key cell keeps the stored key")
        << "editKey" << 0 << "One Two Three"
        << "modified" << QVariant(qlonglong(1)) << all << false << all << "One Two Three";
    QTest::newRow("add through the new-row line, saved")
        << "add" << 3 << "One Two Three FOUR"
        << "new" << none << all << true << "1:One 2:Two 3:Three 13:FOUR"
        << "";
    QTest::newRow("add, cancelled: the row goes") << "add" << 3 << "One Two Three FOUR"
                                                  << "new" << none << all << false << all << "One Two Three";
    // Cancel follows to prove that it cannot bring the row back: the delete has already reached
    // the table, so the grid stays at two rows.
    QTest::newRow("delete at once: gone from the table now, nothing pending")
        << "deleteAtOnce" << 0 << "Two Three"
        << "" << none << "2:Two 3:Three" << false << "2:Two 3:Three"
        << "Two Three";
    QTest::newRow("delete at Save: stays stored until Save") << "deleteAtSave" << 0 << "Two Three"
                                                             << "" << none << all << true << "2:Two 3:Three"
                                                             << "";
    QTest::newRow("delete at Save, cancelled: the row returns")
        << "deleteAtSave" << 0 << "Two Three"
        << "" << none << all << false << all << "One Two Three";
    // The row exists only in the recordset, so deleting it leaves no pending change, and the Save
    // that follows must succeed with nothing to write.
    QTest::newRow("delete at once of a row not yet stored: only the grid loses it")
        << "addThenDeleteAtOnce" << 3 << "One Two Three"
        << "" << none << all << true << all << "";
    QTest::newRow("refused cell check: nothing changes")
        << "refused" << 1 << "One Two Three"
        << "unchanged" << QVariant(qlonglong(2)) << all << true << all << "";
}

void TestGridModel::rowStatesUnderEachAction()
{
    QFETCH(QString, action);
    QFETCH(int, row);
    QFETCH(QString, shown);
    QFETCH(QString, status);
    QFETCH(QVariant, storedKey);
    QFETCH(QString, storedNow);
    QFETCH(bool, save);
    QFETCH(QString, storedEnd);
    QFETCH(QString, shownEnd);

    Grid g;
    DbError e;
    if (action == QLatin1String("edit")) {
        QVERIFY(g.typeDesc(row, QStringLiteral("third")));
    } else if (action == QLatin1String("editKey")) {
        QVERIFY(g.model.setData(g.model.index(row, 0), 7));
        // The cell shows the new key at once; the comparison of storedKey further down still
        // expects 1.
        QCOMPARE(g.model.index(row, 0).data().toString(), QStringLiteral("7"));
    } else if (action == QLatin1String("add") || action == QLatin1String("addThenDeleteAtOnce")) {
        g.model.setAllowAddNew(true);
        // Three stored rows and the new-row line, which therefore has index 3.
        QCOMPARE(g.model.rowCount(), 4);
        QVERIFY(g.model.isNewRowLine(3));
        QVERIFY(g.typeDesc(3, QStringLiteral("four")));
        // One call, for the row that the typing created; a second call would overwrite a key
        // already given.
        QCOMPARE(g.primed, QList<int>{3});
        QCOMPARE(g.model.rowCount(), 5); // the row, and a new line after it
        if (action == QLatin1String("addThenDeleteAtOnce")) {
            g.model.setDeleteKind(GridModel::DeleteKind::AtOnce);
            QVERIFY2(g.model.deleteRecord(row, &e), qPrintable(e.message()));
        }
    } else if (action == QLatin1String("deleteAtOnce")) {
        g.model.setDeleteKind(GridModel::DeleteKind::AtOnce);
        QVERIFY2(g.model.deleteRecord(row, &e), qPrintable(e.message()));
    } else if (action == QLatin1String("deleteAtSave")) {
        // No delete kind is set here, so this case also fixes the model's default: the delete
        // waits for Save.
        QVERIFY2(g.model.deleteRecord(row, &e), qPrintable(e.message()));
    } else if (action == QLatin1String("refused")) {
        QVERIFY(!g.typeDesc(row, QStringLiteral("bad")));
        // The model remembers which cell was refused, so that a caller can go back to it after
        // setData returned false.
        QCOMPARE(g.model.takeRefusedEdit(), g.model.index(row, 1));
        QVERIFY(!g.model.takeRefusedEdit().isValid()); // taken once
    }

    QCOMPARE(g.shown(), shown);
    // Once the row has left, its index means something else: after deleting row 0, index 0 is
    // "Two", and after deleting the added row 3, index 3 is the new-row line. Status and key are
    // then not compared.
    const bool present = !status.isEmpty();
    if (present) {
        QCOMPARE(QString::fromLatin1(statusName(g.model.rowStatus(row))), status);
        QCOMPARE(g.model.storedKey(row), storedKey);
    }
    // A delete waiting for Save is a pending change that no visible row shows, so it is recognised
    // by the action and not by a status. Deletes at once and refused edits must leave nothing
    // pending.
    QCOMPARE(g.rs.hasChanges(), status == QLatin1String("modified") || status == QLatin1String("new") ||
                                    action == QLatin1String("deleteAtSave"));
    // Compared before Save or Cancel, so an edit that reached the table too early is caught here.
    QCOMPARE(storedClasses(), storedNow);

    if (save) {
        QVERIFY2(g.rs.updateBatch(&e), qPrintable(e.message()));
    } else {
        g.rs.cancelBatch();
        QCOMPARE(g.shown(), shownEnd);
    }
    QCOMPARE(storedClasses(), storedEnd);
}

void TestGridModel::aRefusedDeleteAtOnceLeavesTheRow()
{
    Grid g;
    g.model.setDeleteKind(GridModel::DeleteKind::AtOnce);
    DbError e;
    // Class 2 is still used.
    QVERIFY(!g.model.deleteRecord(1, &e));
    // The caller can tell a row still in use from other failures by the kind, without reading the
    // database's message.
    QCOMPARE(e.kind, DbErrorKind::ForeignKey);
    QCOMPARE(g.shown(), QStringLiteral("One Two Three"));
    QCOMPARE(g.model.rowCount(), 3);
    QCOMPARE(storedClasses(), QStringLiteral("1:One 2:Two 3:Three"));

    // A deleter of the window's own decides instead of the plain delete by key.
    QList<qint64> asked;
    // The deleter gets the stored key and reports its refusal through the error pointer. It
    // captures the list by reference, so the list must live as long as the deleter can be called.
    g.model.setDeleter([&](int, const QVariant& key, DbError* error) {
        asked << key.toLongLong();
        return setError(error, DbError::make(DbErrorKind::Conflict, QStringLiteral("no")));
    });
    QVERIFY(!g.model.deleteRecord(2, &e));
    // Row 2 holds key 3, and the deleter is asked exactly once.
    QCOMPARE(asked, QList<qint64>{3});
    QCOMPARE(e.kind, DbErrorKind::Conflict);
    QCOMPARE(g.shown(), QStringLiteral("One Two Three"));
}

void TestGridModel::theNewRowLineFollowsEveryRowOfALongList()
{
    Connection& cn = cnVEK();
    // Each engine builds the numbers 1 to 5000 in its own way: SQLite by a recursive query, the
    // other by generate_series.
    const QString series =
        cn.engine() == Engine::SQLite
            ? QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s "
                             "WHERE n < 5000) SELECT n FROM s")
            : QStringLiteral("SELECT generate_series(1, 5000) AS n");
    Recordset rs(cn);
    QVERIFY(rs.open(series, {}, Recordset::Lock::BatchOptimistic));
    GridModel model;
    model.setRecordset(&rs);
    // At first the model reports only one slice of the rows; a view gets the others through
    // fetchMore.
    QCOMPARE(model.rowCount(), GridModel::kSlice);
    model.setAllowAddNew(true);
    // Allowing new rows brings in the whole list, 5000 rows and the line. Otherwise the line would
    // stand after the first slice, in the middle of the data.
    QCOMPARE(model.rowCount(), 5001);
    QVERIFY(model.isNewRowLine(5000));
    QVERIFY(!model.canFetchMore(QModelIndex()));
    QCOMPARE(model.index(4999, 0).data().toString(), QStringLiteral("5000"));
    QCOMPARE(model.headerData(5000, Qt::Vertical).toString(), QStringLiteral("*"));
}

void TestGridModel::columnsCaptionsFormatsAndTheLock()
{
    Recordset rs(cnVEK());
    QVERIFY(rs.open(QStringLiteral("SELECT * FROM regTestClass ORDER BY npClassID")));
    // Written straight into the recordset, which marks row 0 as modified. The check for an
    // unchanged row at the end therefore uses row 1.
    QVERIFY(rs.setValueAt(0, rs.fieldIndex(QStringLiteral("dLast_Update_date")),
                          QDateTime(QDate(2026, 1, 31), QTime(14, 5, 9))));
    GridModel model;
    model.setCaptionedOnly(true);
    // The field name is given in other letters than the table's on purpose: captions are found
    // without regard to case.
    model.setCaption(QStringLiteral("VCLASSDESC"), QStringLiteral("Class"));
    model.setCaption(QStringLiteral("dLast_Update_date"), QStringLiteral("Updated"));
    model.setColumnWidthTwips(QStringLiteral("vClassDesc"), 3000);
    model.setColumnReadOnly(QStringLiteral("dLast_Update_date"), true);
    // Captions, widths and locks are set by field name before there is a recordset, and must take
    // effect once it is attached.
    model.setRecordset(&rs);

    // Every field is a column; only the captioned ones show, and only they can be edited.
    QCOMPARE(model.columnCount(), 3);
    const int id = model.columnOfField(QStringLiteral("npClassID"));
    const int desc = model.columnOfField(QStringLiteral("vClassDesc"));
    const int date = model.columnOfField(QStringLiteral("dLast_Update_date"));
    QVERIFY(model.isColumnHidden(id));
    QVERIFY(!model.isColumnHidden(desc));
    QCOMPARE(model.headerData(desc, Qt::Horizontal).toString(), QStringLiteral("Class"));
    QCOMPARE(model.columnWidthTwips(desc), 3000);
    QVERIFY(!(model.flags(model.index(0, id)) & Qt::ItemIsEditable));
    QVERIFY(model.flags(model.index(0, desc)) & Qt::ItemIsEditable);
    // This column has a caption and is shown, but its own read-only mark still keeps it from being
    // edited.
    QVERIFY(!(model.flags(model.index(0, date)) & Qt::ItemIsEditable));

    // Dates show as the window says.
    QCOMPARE(model.index(0, date).data().toString(), QStringLiteral("31/01/2026"));
    // A new format applies to the next read of a cell; the recordset need not be attached again.
    model.setDateTimeFormat(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    QCOMPARE(model.index(0, date).data().toString(), QStringLiteral("31/01/2026 14:05:09"));
    model.setFormat(QStringLiteral("vClassDesc"), [](const QVariant& v) { return v.toString().toLower(); });
    QCOMPARE(model.index(0, desc).data().toString(), QStringLiteral("one"));

    // Locked, nothing can be edited; an edit that changes nothing is no edit.
    model.setLocked(true);
    QVERIFY(!(model.flags(model.index(0, desc)) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(model.index(1, desc), QStringLiteral("x")));
    model.setLocked(false);
    // Blanks around the text do not count as a change. setData still returns true, because the
    // input was accepted and not refused.
    QVERIFY(model.setData(model.index(1, desc), QStringLiteral("  Two ")));
    QCOMPARE(rs.status(1), Recordset::RowStatus::Unchanged);
}

// A cell shows less than it holds (a time of day under a date, a name in other letters): left with
// the text it shows, it keeps what it holds and its row stays unchanged; a text it does not show is
// written.
void TestGridModel::aCellLeftWithTheTextItShowsKeepsWhatItHolds()
{
    const QDateTime held(QDate(2026, 1, 31), QTime(14, 5, 9));
    DbError e;
    // There is no WHERE, so all three rows hold the time; row 0 and row 1 are both used below. It
    // runs before the recordset is opened, so the recordset reads it.
    QVERIFY2(cnVEK().exec(QStringLiteral("UPDATE regTestClass SET dLast_Update_date = ?"), {held}, &e),
             qPrintable(e.message()));
    Recordset rs(cnVEK());
    QVERIFY(rs.open(QStringLiteral("SELECT * FROM regTestClass ORDER BY npClassID")));
    const int date = rs.fieldIndex(QStringLiteral("dLast_Update_date"));
    GridModel model;
    model.setCaptionedOnly(true);
    model.setCaption(QStringLiteral("vClassDesc"), QStringLiteral("Class"));
    model.setCaption(QStringLiteral("dLast_Update_date"), QStringLiteral("Updated"));
    model.setFormat(QStringLiteral("vClassDesc"), [](const QVariant& v) { return v.toString().toLower(); });
    model.setRecordset(&rs);
    const int dateColumn = model.columnOfField(QStringLiteral("dLast_Update_date"));
    const int desc = model.columnOfField(QStringLiteral("vClassDesc"));
    QCOMPARE(model.index(0, dateColumn).data().toString(), QStringLiteral("31/01/2026"));

    QVERIFY(model.setData(model.index(0, dateColumn), QStringLiteral("31/01/2026")));
    // Had the shown text been parsed and written back, the time 14:05:09 would be lost.
    QCOMPARE(rs.valueAt(0, date).toDateTime(), held);
    QVERIFY(model.setData(model.index(0, desc), QStringLiteral("one")));
    QCOMPARE(rs.valueAt(0, QStringLiteral("vClassDesc")).toString(), QStringLiteral("One"));
    QCOMPARE(statusName(rs.status(0)), "unchanged");

    // A day earlier than the one shown, so this text is written. It goes to row 1 because row 0
    // has to stay unchanged.
    QVERIFY(model.setData(model.index(1, dateColumn), QStringLiteral("30/01/2026")));
    QCOMPARE(statusName(rs.status(1)), "modified");
}

// A grid of wrapped captions: they break at blanks to fit their columns, and the header is as high as the
// caption with the most lines: it grows when a column narrows, shrinks when it widens again, and follows a
// change of the header's font.
void TestGridModel::theHeaderIsAsHighAsTheCaptionWithTheMostLines()
{
    Recordset rs(cnVEK());
    QVERIFY(rs.open(QStringLiteral("SELECT * FROM regTestClass ORDER BY npClassID")));
    GridModel model;
    model.setCaptionedOnly(true);
    model.setCaption(QStringLiteral("vClassDesc"),
                     QStringLiteral("Class of the contractor as first registered"));
    model.setCaption(QStringLiteral("dLast_Update_date"), QStringLiteral("Updated"));
    model.setRecordset(&rs);
    DataGrid grid;
    grid.setWrappedHeader();
    grid.setGridModel(&model);
    grid.resize(1200, 300);
    grid.show();
    // Measuring waits until the window is on screen, so that sizes and fonts are those of a shown
    // grid.
    QVERIFY(QTest::qWaitForWindowExposed(&grid, test::kWaitMs));
    QHeaderView* header = grid.horizontalHeader();
    const int desc = model.columnOfField(QStringLiteral("vClassDesc"));
    const int lineHeight = header->fontMetrics().lineSpacing();

    header->resizeSection(desc, 900);
    // At 900 pixels the caption fits on one line; this height is the base for the comparisons
    // below.
    const int oneLine = header->sizeHint().height();
    header->resizeSection(desc, 60);
    const int narrow = header->sizeHint().height();
    // At least three lines more than the base, so four or more in all. With a line of 16 pixels
    // and a base of 22, the header must reach 70. The bound is lower than one line per word, as
    // short words may share a line.
    QVERIFY2(
        narrow >= oneLine + 3 * lineHeight,
        qPrintable(QStringLiteral("a caption of six words in a narrow column: %1 px high, on one line %2")
                       .arg(narrow)
                       .arg(oneLine)));
    header->resizeSection(desc, 900);
    QCOMPARE(header->sizeHint().height(), oneLine);

    // Back to the narrow width first, so that the height in the larger font is compared with
    // narrow at the same column width.
    header->resizeSection(desc, 60);
    QFont larger = header->font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    header->setFont(larger);
    // Only "higher" is asked and no exact factor, since larger letters can also change where the
    // caption breaks.
    QVERIFY2(header->sizeHint().height() > narrow,
             qPrintable(QStringLiteral("in a font twice as large: %1 px high, before %2")
                            .arg(header->sizeHint().height())
                            .arg(narrow)));
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it, below.
VEK_TEST_MAIN(TestGridModel)
#include "tst_gridmodel.moc"
