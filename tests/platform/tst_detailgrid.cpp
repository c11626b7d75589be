// The detail grid's row model without widgets: the row menu under each mode and policy, the two
// delete kinds, refusals of the cell and row rules, button cells writing id and description or a
// date; then its view (the right button, the button cell) and the shell's two pickers.

#include "TestSupport.h"

#include "platform/db/Recordset.h"
#include "platform/ui/DetailGridView.h"
#include "platform/ui/EditableDetailGrid.h"
#include "shell/GridPickers.h"
#include "shell/VEKDatEnv.h"
#include "shell/frmLOV.h"
#include "shell/frmdtpMonthView.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace vek;

namespace {

// Person 2 has a row in regTestBio, so the database refuses to delete it.
const char* kDetailgridFixture =
    "CREATE TABLE regTestQual (npQualId BIGINT PRIMARY KEY, vQualName {{CITEXT}} NOT NULL);"
    "CREATE TABLE regTestPerson (npSno BIGINT PRIMARY KEY, vName {{CITEXT}}, nfkQualId BIGINT, "
    "vQualName {{CITEXT}}, dBirth DATE);"
    "CREATE TABLE regTestBio (npBioId BIGINT PRIMARY KEY, nfkSno BIGINT REFERENCES regTestPerson(npSno));"
    "INSERT INTO regTestQual VALUES (7, 'Engineer');"
    "INSERT INTO regTestQual VALUES (8, 'Surveyor');"
    "INSERT INTO regTestPerson (npSno, vName) VALUES (1, 'Abe');"
    "INSERT INTO regTestPerson (npSno, vName) VALUES (2, 'Ben');"
    "INSERT INTO regTestBio VALUES (1, 2)";

QString storedPeople()
{
    QSqlQuery q;
    DbError e;
    if (!cnVEK().exec(q, QStringLiteral("SELECT npSno, vName FROM regTestPerson ORDER BY npSno"), {}, &e))
        vek::test::failSetUp(e.message());
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1:%2").arg(q.value(0).toLongLong()).arg(q.value(1).toString());
    return out.join(u' ');
}

// A grid as a detail window configures it: serial hidden, name typed, qualification from a list
// (its id hidden), birth date from the calendar; names must not be blank or "X"; a row needs a
// qualification.
struct DetailGridFixture
{
    explicit DetailGridFixture(EditableDetailGrid::DeleteKind kind = EditableDetailGrid::DeleteKind::AtOnce)
        : rs(cnVEK())
    {
        DbError e;
        if (!rs.open(QStringLiteral("SELECT npSno, vName, nfkQualId, vQualName, dBirth FROM regTestPerson "
                                    "ORDER BY npSno"),
                     {}, Recordset::Lock::BatchOptimistic, &e))
            vek::test::failSetUp(e.message());
        rs.setUpdateTable(QStringLiteral("regTestPerson"), {QStringLiteral("npSno")});
        rs.setNewKeyColumn(QStringLiteral("npSno"));
        using C = EditableDetailGrid::Column;
        using B = EditableDetailGrid::ButtonKind;
        model.setDetailColumns(
            {C{QStringLiteral("npSno"), {}, 0, true},
             C{QStringLiteral("vName"), QStringLiteral("Name"), 2000},
             C{QStringLiteral("nfkQualId"), {}, 0, true},
             C{QStringLiteral("vQualName"),
               QStringLiteral("Qualification"),
               2500,
               false,
               false,
               {},
               B::PickList,
               QStringLiteral("nfkQualId")},
             C{QStringLiteral("dBirth"), QStringLiteral("Born"), 1200, false, false, {}, B::Calendar}});
        model.setKeyField(QStringLiteral("npSno"));
        model.setDeleteKind(kind);
        model.setModeSource([this] { return mode; });
        model.setCellRule([](int, const QString& field, QVariant& v) -> std::optional<Refusal> {
            if (field.compare(QStringLiteral("vName"), Qt::CaseInsensitive) == 0 &&
                (v.toString().isEmpty() || v.toString() == QLatin1String("X")))
                return Refusal{QStringLiteral("Name cannot be blank"),
                               QStringLiteral("VEK Registration System")};
            return std::nullopt;
        });
        model.setRowRule([this](int row) -> std::optional<Refusal> {
            if (rs.valueAt(row, QStringLiteral("nfkQualId")).isNull())
                return Refusal{QStringLiteral("Select the qualification"), QStringLiteral("Qual"),
                               vb::Exclamation};
            return std::nullopt;
        });
        model.setPicker(QStringLiteral("vQualName"), [this](const EditableDetailGrid::PickRequest& r) {
            requests << r.row;
            return pick;
        });
        model.setPicker(QStringLiteral("dBirth"),
                        [this](const EditableDetailGrid::PickRequest&) { return pick; });
        model.setRecordset(&rs);
    }

    int col(const char* field) const { return model.columnOfField(QLatin1String(field)); }
    QString names() const
    {
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r)
            out << rs.valueAt(r, QStringLiteral("vName")).toString();
        return out.join(u' ');
    }

    Recordset rs;
    EditableDetailGrid model;
    EditMode mode = EditMode::Viewing;
    std::optional<EditableDetailGrid::Pick> pick;
    QList<int> requests;
};

EditMode modeNamed(const QString& name)
{
    return name == QLatin1String("adding")    ? EditMode::Adding
           : name == QLatin1String("editing") ? EditMode::Editing
                                              : EditMode::Viewing;
}

} // namespace

class TestDetailGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addEngines(); }
    void init()
    {
        test::useFreshDatabase();
        test::createTable(QString::fromLatin1(kDetailgridFixture));
    }

    void rowMenuUnderEachModeAndAction_data();
    void rowMenuUnderEachModeAndAction();
    void aRowNeverStoredLeavesWithoutAStatement();
    void aDeleteKeptUntilSaveLeavesItsStoredKey();
    void aRefusedDeleteShowsTheReasonAndKeepsTheRow();
    void aDeleteRefusedOrLostIsToldInPlainWords_data();
    void aDeleteRefusedOrLostIsToldInPlainWords();
    void aPolicyRefusalStopsAddAndDelete();
    void refusalsOfCellAndRowRules();
    void aRefusedCellKeepsTheFocusAndStaysCurrent_data();
    void aRefusedCellKeepsTheFocusAndStaysCurrent();
    void leavingTheGridChecksUnlessForCancelOrTheFrame_data();
    void leavingTheGridChecksUnlessForCancelOrTheFrame();
    void twoRefusedRowsKeepTheClerkOnTheRowHeLeft();
    void buttonCellsWriteIdAndDescriptionOrADate_data();
    void buttonCellsWriteIdAndDescriptionOrADate();
    void theViewOpensTheMenuAsTheRightButtonGoesDown();
    void addMakesTheNewRowLineCurrentSoNoStoredRowIsChanged();
    void theShellPickersAnswerWithIdAndDescriptionOrDate();
};

void TestDetailGrid::rowMenuUnderEachModeAndAction_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("action");   // add, delete (answered Yes), deleteNo, deleteNone
    QTest::addColumn<QString>("messages"); // texts shown, in order, joined by |
    QTest::addColumn<bool>("newRowLine");  // afterwards
    QTest::addColumn<bool>("locked");      // afterwards
    QTest::addColumn<QString>("stored");   // the table afterwards
    QTest::addColumn<int>("current");      // the row the view is asked to make current (-1 none)

    const QString both = QStringLiteral("1:Abe 2:Ben");
    // The fixture deletes at once: the question names the row by its first shown cell and says that
    // Cancel does not bring the row back.
    const QString ask = detailgridtext::confirmDeleteAtOnce(
        detailgridtext::confirmDeleteOf(detailgridtext::kConfirmDelete, QStringLiteral("Name: Abe")));
    QTest::newRow("viewing: Add refused")
        << "viewing"
        << "add" << detailgridtext::kClickNewOrEdit << false << true << both << -1;
    QTest::newRow("viewing: Delete does nothing, silently") << "viewing"
                                                            << "delete"
                                                            << "" << false << true << both << -1;
    QTest::newRow("adding: Add makes the new-row line current") << "adding"
                                                                << "add"
                                                                << "" << true << false << both << 2;
    QTest::newRow("editing: Add makes the new-row line current") << "editing"
                                                                 << "add"
                                                                 << "" << true << false << both << 2;
    QTest::newRow("adding: Delete asks, deletes at once, unlocks")
        << "adding"
        << "delete" << ask << false << false << "2:Ben" << -1;
    QTest::newRow("editing: Delete answered No changes nothing")
        << "editing"
        << "deleteNo" << ask << false << true << both << -1;
    QTest::newRow("editing: no current row")
        << "editing"
        << "deleteNone" << detailgridtext::kNoRecordsToDelete << false << true << both << -1;
}

void TestDetailGrid::rowMenuUnderEachModeAndAction()
{
    QFETCH(QString, mode);
    QFETCH(QString, action);
    QFETCH(QString, messages);
    QFETCH(bool, newRowLine);
    QFETCH(bool, locked);
    QFETCH(QString, stored);
    QFETCH(int, current);

    DetailGridFixture g;
    g.mode = modeNamed(mode);
    QList<int> asked;
    connect(&g.model, &EditableDetailGrid::currentRowRequested, this, [&](int row) { asked << row; });
    test::Messages boxes;
    if (action == QLatin1String("deleteNo"))
        boxes.answer(vb::No);
    else
        boxes.answer(vb::Yes);
    if (action == QLatin1String("add"))
        g.model.menuAdd();
    else
        g.model.menuDelete(action == QLatin1String("deleteNone") ? -1 : 0);

    QCOMPARE(boxes.texts().join(u'|'), messages);
    if (action == QLatin1String("add") && !messages.isEmpty()) {
        QCOMPARE(boxes.last().title, detailgridtext::kCheckTitle);
        QCOMPARE(boxes.last().icon, int(vb::Critical));
    }
    if (messages.startsWith(detailgridtext::kConfirmDelete)) {
        QCOMPARE(boxes.last().buttons, int(vb::YesNo));
        QCOMPARE(boxes.last().icon, int(vb::Question));
    }
    QCOMPARE(g.model.allowAddNew(), newRowLine);
    QCOMPARE(g.model.isLocked(), locked);
    QCOMPARE(storedPeople(), stored);
    QCOMPARE(asked, current < 0 ? QList<int>{} : QList<int>{current});
}

void TestDetailGrid::aRowNeverStoredLeavesWithoutAStatement()
{
    DetailGridFixture g;
    g.mode = EditMode::Editing;
    int statements = 0;
    g.model.setDeleter([&](int, const QVariant&, DbError*) {
        ++statements;
        return true;
    });
    g.model.menuAdd();
    QVERIFY(g.model.setData(g.model.index(2, g.col("vName")), QStringLiteral("Cid")));
    QCOMPARE(g.names(), QStringLiteral("Abe Ben Cid"));
    test::Messages boxes;
    boxes.answer(vb::Yes);
    QVERIFY(g.model.menuDelete(2));
    QCOMPARE(statements, 0);
    QCOMPARE(g.names(), QStringLiteral("Abe Ben"));
    QVERIFY(!g.rs.hasChanges());

    // A stored row goes through the deleter, by its stored key even after its key cell changed.
    QVariant key;
    g.model.setDeleter([&](int, const QVariant& k, DbError*) {
        ++statements;
        key = k;
        return true;
    });
    QVERIFY(g.rs.setValueAt(0, 0, 99));
    boxes.answer(vb::Yes);
    QVERIFY(g.model.menuDelete(0));
    QCOMPARE(statements, 1);
    QCOMPARE(key.toLongLong(), 1);
    QCOMPARE(g.names(), QStringLiteral("Ben"));
}

void TestDetailGrid::aDeleteKeptUntilSaveLeavesItsStoredKey()
{
    DetailGridFixture g(EditableDetailGrid::DeleteKind::AtSave);
    g.mode = EditMode::Adding;
    test::Messages boxes;
    boxes.answer(vb::Yes);
    QVERIFY(g.model.menuDelete(0));
    QCOMPARE(g.names(), QStringLiteral("Ben"));
    QCOMPARE(storedPeople(), QStringLiteral("1:Abe 2:Ben"));
    QCOMPARE(g.model.deletedKeys(), QVariantList{QVariant(qlonglong(1))});
    QVERIFY(!g.model.isLocked());
    g.rs.cancelBatch();
    QCOMPARE(g.names(), QStringLiteral("Abe Ben"));
    QVERIFY(g.model.deletedKeys().isEmpty());
}

void TestDetailGrid::aRefusedDeleteShowsTheReasonAndKeepsTheRow()
{
    DetailGridFixture g;
    g.mode = EditMode::Editing;
    test::Messages boxes;
    boxes.answer(vb::Yes);
    QVERIFY(!g.model.menuDelete(1)); // Ben has biodata
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.last().icon, int(vb::Critical));
    QVERIFY(!boxes.last().text.isEmpty());
    QCOMPARE(g.names(), QStringLiteral("Abe Ben"));
    QCOMPARE(storedPeople(), QStringLiteral("1:Abe 2:Ben"));
    QVERIFY(g.model.isLocked()); // only a delete carried out unlocks

    // The window may report the error its own way.
    QList<DbErrorKind> reported;
    g.model.setErrorReporter([&](const DbError& e) { reported << e.kind; });
    boxes.answer(vb::Yes);
    QVERIFY(!g.model.menuDelete(1));
    QCOMPARE(reported, QList<DbErrorKind>{DbErrorKind::ForeignKey});
}

void TestDetailGrid::aDeleteRefusedOrLostIsToldInPlainWords_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("lose"); // the session ends as the DELETE is sent
    QTest::addColumn<QString>("expected");
    QTest::newRow("a row still in use reads as the whole-file Delete")
        << 1 << false << dbtext::kRelatedRecords;
    QTest::newRow("a connection lost during the delete: nothing saved, try again")
        << 0 << true << dbtext::kConnectionLost;
}

// The row menu's Delete shows the one mapping of the database's refusals: no code in front, no
// driver's words, the application title.
void TestDetailGrid::aDeleteRefusedOrLostIsToldInPlainWords()
{
    QFETCH(int, row);
    QFETCH(bool, lose);
    QFETCH(QString, expected);
    DetailGridFixture g;
    g.mode = EditMode::Editing;
    if (lose) {
        const int pid = test::currentEngine() == Engine::PostgreSQL
                            ? cnVEK().scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt()
                            : 0;
        cnVEK().setStatementHook([pid](const QString& sql) {
            if (!sql.startsWith(QLatin1String("DELETE")))
                return;
            if (pid)
                test::postgresAdmin()->exec(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"), {pid});
            else
                cnVEK().close();
        });
    }
    test::Messages boxes;
    boxes.answer(vb::Yes);
    QVERIFY(!g.model.menuDelete(row));
    cnVEK().setStatementHook({});
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.last().text, expected);
    QCOMPARE(boxes.last().title, kApplicationTitle);
    QCOMPARE(storedPeople(), QStringLiteral("1:Abe 2:Ben"));
}

void TestDetailGrid::aPolicyRefusalStopsAddAndDelete()
{
    DetailGridFixture g;
    g.mode = EditMode::Editing;
    EditableDetailGrid::Policy policy;
    bool refuse = true;
    policy.menuRefusal = [&]() -> std::optional<Refusal> {
        if (refuse)
            return Refusal{QStringLiteral("Only for upgrading"), detailgridtext::kCheckTitle};
        return std::nullopt;
    };
    g.model.setPolicy(policy);
    test::Messages boxes;
    QVERIFY(!g.model.menuAdd());
    QVERIFY(!g.model.menuDelete(0));
    QCOMPARE(boxes.texts(),
             (QStringList{QStringLiteral("Only for upgrading"), QStringLiteral("Only for upgrading")}));
    QVERIFY(!g.model.allowAddNew());
    QCOMPARE(storedPeople(), QStringLiteral("1:Abe 2:Ben"));
    refuse = false;
    QVERIFY(g.model.menuAdd());

    // A grid without a menu (a window that only shows rows) ignores both.
    policy.menu = false;
    g.model.setPolicy(policy);
    g.model.endEntry();
    boxes.clear();
    QVERIFY(!g.model.menuAdd());
    QVERIFY(!g.model.menuDelete(0));
    QCOMPARE(boxes.count(), 0);
}

void TestDetailGrid::refusalsOfCellAndRowRules()
{
    DetailGridFixture g;
    g.mode = EditMode::Editing;
    g.model.enterEditing();
    QVERIFY(!g.model.allowAddNew());
    QVERIFY(!g.model.isLocked());
    test::Messages boxes;

    // A refused cell keeps its value; the refusal shows text, title and icon.
    QVERIFY(!g.model.setData(g.model.index(0, g.col("vName")), QStringLiteral("  ")));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("Name cannot be blank"));
    QCOMPARE(boxes.last().title, QStringLiteral("VEK Registration System"));
    QCOMPARE(boxes.last().icon, int(vb::Critical));
    QCOMPARE(g.names(), QStringLiteral("Abe Ben"));

    // The row rule judges new and changed rows only: stored rows without a qualification pass.
    QVERIFY(g.model.checkRow(0));
    QCOMPARE(g.model.firstRefusedRow(), -1);
    QVERIFY(g.model.setData(g.model.index(1, g.col("vName")), QStringLiteral("Bob")));
    Refusal r;
    QCOMPARE(g.model.firstRefusedRow(&r), 1);
    QCOMPARE(r,
             (Refusal{QStringLiteral("Select the qualification"), QStringLiteral("Qual"), vb::Exclamation}));
    QCOMPARE(boxes.count(), 1); // firstRefusedRow shows nothing
    QVERIFY(!g.model.checkRow(1));
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.last().icon, int(vb::Exclamation));

    // A window whose policy has no checks takes every value and row.
    EditableDetailGrid::Policy noChecks;
    noChecks.checks = false;
    g.model.setPolicy(noChecks);
    QVERIFY(g.model.checkRow(1));
    QCOMPARE(g.model.firstRefusedRow(), -1);
    QVERIFY(g.model.setData(g.model.index(0, g.col("vName")), QStringLiteral("X")));
    QCOMPARE(boxes.count(), 2);

    // Cancel and the end of a save lock the grid again.
    g.model.endEntry();
    QVERIFY(g.model.isLocked());
    QVERIFY(!(g.model.flags(g.model.index(0, g.col("vName"))) & Qt::ItemIsEditable));
}

void TestDetailGrid::aRefusedCellKeepsTheFocusAndStaysCurrent_data()
{
    QTest::addColumn<int>("key"); // the key that ends the edit of the refused text
    QTest::newRow("Tab") << int(Qt::Key_Tab);
    QTest::newRow("Enter") << int(Qt::Key_Return);
}

// The message box of a refusal takes the focus; when it closes the focus went on to the next
// control (Save, then Cancel one Tab later). The refused cell stays current and selected and the
// grid has the focus again, whatever had it while the box showed.
void TestDetailGrid::aRefusedCellKeepsTheFocusAndStaysCurrent()
{
    QFETCH(int, key);
    DetailGridFixture g;
    g.mode = EditMode::Editing;
    g.model.enterEditing();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new DetailGridView(&window);
    view->setDetailModel(&g.model);
    auto* save = new QPushButton(QStringLiteral("Save"), &window);
    layout->addWidget(view);
    layout->addWidget(save);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window, test::kWaitMs));

    QStringList shown;
    setMessageResponder([&](const MessageRecord& r, QString*) {
        shown << r.text;
        save->setFocus(); // where the focus went as the box closed
        return int(vb::OK);
    });
    const QModelIndex name = g.model.index(0, g.col("vName"));
    view->setCurrentIndex(name);
    view->setFocus();
    view->edit(name);
    QWidget* editor = view->openEditor();
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("X"));
    QTest::keyClick(editor, Qt::Key(key));
    // Enter ends the edit once the editor has seen the key.
    VEK_TRY_COMPARE(shown, QStringList{QStringLiteral("Name cannot be blank")});
    setMessageResponder({});
    QCOMPARE(view->currentIndex(), name);
    QVERIFY(view->selectionModel()->isSelected(name));
    QVERIFY(view->hasFocus());
    QCoreApplication::processEvents();
    QCOMPARE(view->currentIndex(), name);
    QVERIFY(view->hasFocus());
    QCOMPARE(g.names(), QStringLiteral("Abe Ben"));
}

void TestDetailGrid::leavingTheGridChecksUnlessForCancelOrTheFrame_data()
{
    QTest::addColumn<bool>("openCell"); // the name cell open with a refused text, else a new row refused
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("back"); // the grid has the focus again once the refusal is answered
    const QStringList row{QStringLiteral("Select the qualification")};
    const QStringList cell{QStringLiteral("Name cannot be blank")};
    QTest::newRow("a refused row, to a text box") << false << "box" << row << true;
    QTest::newRow("a refused row, to Cancel") << false << "cancel" << QStringList() << false;
    QTest::newRow("a refused row, to the window's frame") << false << "frame" << QStringList() << false;
    QTest::newRow("a refused cell, to a text box") << true << "box" << cell << true;
    QTest::newRow("a refused cell, to Cancel") << true << "cancel" << QStringList() << false;
}

// The focus leaves the grid as a click gives it away. For another control the refused row or cell
// answers with its message and brings the clerk back to it, the grid focused on the refused row;
// Cancel (exempt from the window's checks) and the window's own frame (its title bar and close box)
// take the focus without a word, and nothing of the open cell is written.
void TestDetailGrid::leavingTheGridChecksUnlessForCancelOrTheFrame()
{
    QFETCH(bool, openCell);
    QFETCH(QString, target);
    QFETCH(QStringList, shown);
    QFETCH(bool, back);
    DetailGridFixture g;
    g.mode = EditMode::Editing;
    g.model.enterEditing();
    QWidget window;
    window.setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(&window);
    auto* view = new DetailGridView(&window);
    view->setCheckOnLeaving(true);
    view->setDetailModel(&g.model);
    auto* box = new QLineEdit(&window);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &window);
    layout->addWidget(view);
    layout->addWidget(box);
    layout->addWidget(cancel);
    EditGuard guard(&window);
    guard.setButtons({cancel});
    guard.exempt(cancel);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window, test::kWaitMs));

    test::Messages boxes;
    view->setFocus();
    if (openCell) {
        const QModelIndex name = g.model.index(0, g.col("vName"));
        view->setCurrentIndex(name);
        view->edit(name);
        QWidget* editor = view->openEditor();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("X"));
    } else {
        g.model.openNewRow();
        QVERIFY(g.model.setData(view->currentIndex(), QStringLiteral("Cid")));
        QCOMPARE(g.model.rowRefusal(2)->text, QStringLiteral("Select the qualification"));
    }
    QVERIFY(boxes.texts().isEmpty());
    QWidget* next = target == QLatin1String("box")      ? box
                    : target == QLatin1String("cancel") ? cancel
                                                        : &window;
    const int refusedRow = view->currentIndex().row();
    next->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    QCOMPARE(boxes.texts(), shown);
    QCOMPARE(g.names(), openCell ? QStringLiteral("Abe Ben") : QStringLiteral("Abe Ben Cid"));
    QCOMPARE(storedPeople(), QStringLiteral("1:Abe 2:Ben"));
    if (back) {
        VEK_TRY_VERIFY(view->hasFocus());
        QCOMPARE(view->currentIndex().row(), refusedRow);
    } else {
        QVERIFY(!view->hasFocus());
    }
}

// Two changed rows that the row rule both refuses: leaving the first for the second refuses the
// first once and brings the clerk back to it. The way back checks nothing, so the second row does
// not refuse in turn and send him on to it again, back and forth.
void TestDetailGrid::twoRefusedRowsKeepTheClerkOnTheRowHeLeft()
{
    DetailGridFixture g;
    g.mode = EditMode::Editing;
    g.model.enterEditing();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new DetailGridView(&window);
    view->setCheckOnRowChange(true);
    view->setDetailModel(&g.model);
    layout->addWidget(view);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window, test::kWaitMs));
    const int name = g.col("vName");
    QVERIFY(g.model.setData(g.model.index(0, name), QStringLiteral("Abel")));
    QVERIFY(g.model.setData(g.model.index(1, name), QStringLiteral("Benny")));
    view->setCurrentIndex(g.model.index(0, name));
    view->setFocus();
    test::Messages boxes;
    view->setCurrentIndex(g.model.index(1, name));
    VEK_TRY_COMPARE(view->currentIndex().row(), 0);
    // However often the grid's queued work runs, no further refusal comes and the row stays.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Select the qualification")});
    QCOMPARE(view->currentIndex().row(), 0);
    QVERIFY(view->hasFocus());
}

void TestDetailGrid::buttonCellsWriteIdAndDescriptionOrADate_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("openOutsideEntry"); // the policy lets the list open while viewing
    QTest::addColumn<QString>("cell");          // "qual" or "date"
    QTest::addColumn<bool>("cancelled");        // the picker chose nothing
    QTest::addColumn<int>("row");               // 2 is the new-row line
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("pickerCalls");

    QTest::newRow("editing: the pick writes id and description into a stored row")
        << "editing" << false << "qual" << false << 0 << true << "" << 1;
    QTest::newRow("editing: a pick on the new-row line makes the row")
        << "editing" << false << "qual" << false << 2 << true << "" << 1;
    QTest::newRow("editing: a cancelled list leaves the cell")
        << "editing" << false << "qual" << true << 0 << false << "" << 1;
    QTest::newRow("editing: the calendar writes its date")
        << "editing" << false << "date" << false << 1 << true << "" << 1;
    QTest::newRow("viewing: the list refuses before it opens")
        << "viewing" << false << "qual" << false << 0 << false << detailgridtext::kClickNewEditPick << 0;
    QTest::newRow("viewing: a list that opens while viewing writes nothing into the locked grid")
        << "viewing" << true << "qual" << false << 0 << false << "" << 1;
}

void TestDetailGrid::buttonCellsWriteIdAndDescriptionOrADate()
{
    QFETCH(QString, mode);
    QFETCH(bool, openOutsideEntry);
    QFETCH(QString, cell);
    QFETCH(bool, cancelled);
    QFETCH(int, row);
    QFETCH(bool, written);
    QFETCH(QString, message);
    QFETCH(int, pickerCalls);

    DetailGridFixture g;
    g.mode = modeNamed(mode);
    EditableDetailGrid::Policy policy;
    policy.buttonsOutsideEntry = openOutsideEntry;
    g.model.setPolicy(policy);
    if (g.mode == EditMode::Editing) {
        g.model.enterEditing();
        g.model.menuAdd();
    }
    const bool date = cell == QLatin1String("date");
    if (!cancelled)
        g.pick = date ? EditableDetailGrid::Pick{QDate(1980, 2, 29), {}}
                      : EditableDetailGrid::Pick{QVariant(qlonglong(8)), QStringLiteral("Surveyor")};
    int calls = 0;
    g.model.setPicker(date ? QStringLiteral("dBirth") : QStringLiteral("vQualName"),
                      [&](const EditableDetailGrid::PickRequest&) {
                          ++calls;
                          return g.pick;
                      });
    test::Messages boxes;
    QCOMPARE(g.model.pressButton(row, date ? QStringLiteral("dBirth") : QStringLiteral("vQualName")),
             written);
    QCOMPARE(calls, pickerCalls);
    QCOMPARE(boxes.texts().join(u'|'), message);
    // A pick-list cell is never typed into.
    QVERIFY(!(g.model.flags(g.model.index(0, g.col("vQualName"))) & Qt::ItemIsEditable));
    if (!written) {
        QVERIFY(!g.rs.hasChanges());
        return;
    }
    QCOMPARE(g.model.rowStatus(row), row == 2 ? Recordset::RowStatus::New : Recordset::RowStatus::Modified);
    if (date) {
        QCOMPARE(g.rs.valueAt(row, QStringLiteral("dBirth")).toDate(), QDate(1980, 2, 29));
        QCOMPARE(g.model.index(row, g.col("dBirth")).data().toString(), QStringLiteral("29/02/1980"));
    } else {
        QCOMPARE(g.rs.valueAt(row, QStringLiteral("vQualName")).toString(), QStringLiteral("Surveyor"));
        QCOMPARE(g.rs.valueAt(row, QStringLiteral("nfkQualId")).toLongLong(), 8);
        QCOMPARE(g.model.rowRefusal(row), std::nullopt);
    }
    DbError e;
    QVERIFY2(g.rs.updateBatch(&e), qPrintable(e.message()));
}

void TestDetailGrid::addMakesTheNewRowLineCurrentSoNoStoredRowIsChanged()
{
    DetailGridFixture g;
    g.mode = EditMode::Adding;
    QWidget window;
    DetailGridView view(&window);
    view.resize(600, 200);
    view.setDetailModel(&g.model);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, test::kWaitMs));
    view.setCurrentIndex(g.model.index(1, g.col("vName")));

    // What is typed into the current cell after Add makes a new row.
    QVERIFY(g.model.menuAdd());
    QCOMPARE(view.currentIndex(), g.model.index(2, g.col("vName")));
    QVERIFY(g.model.setData(view.currentIndex(), QStringLiteral("Cid")));
    QCOMPARE(g.names(), QStringLiteral("Abe Ben Cid"));

    // A window's Add Row names the column it starts in; what is picked there makes a new row.
    g.model.openNewRow(QStringLiteral("vQualName"));
    QCOMPARE(view.currentIndex(), g.model.index(3, g.col("vQualName")));
    g.pick = EditableDetailGrid::Pick{QVariant(qlonglong(7)), QStringLiteral("Engineer")};
    QVERIFY(view.pressCurrentButton());
    QCOMPARE(g.requests, QList<int>{3});
    QCOMPARE(g.rs.recordCount(), 4);
    QCOMPARE(g.rs.valueAt(3, QStringLiteral("nfkQualId")).toLongLong(), 7);
    for (int r = 0; r < 3; ++r)
        QVERIFY(g.rs.valueAt(r, QStringLiteral("nfkQualId")).isNull());
    // A hidden column: the first shown one.
    g.model.openNewRow(QStringLiteral("npSno"));
    QCOMPARE(view.currentIndex(), g.model.index(4, g.col("vName")));
    QCOMPARE(storedPeople(), QStringLiteral("1:Abe 2:Ben"));
}

void TestDetailGrid::theViewOpensTheMenuAsTheRightButtonGoesDown()
{
    DetailGridFixture g;
    g.mode = EditMode::Editing;
    QWidget window;
    DetailGridView view(&window);
    view.setObjectName(QStringLiteral("dgdTest"));
    view.resize(600, 200);
    view.setDetailModel(&g.model);
    GridMenu menu(&window);
    menu.attach(&view, QStringLiteral("dgdtest"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, test::kWaitMs));

    // Hidden columns stay hidden, widths come in twips.
    QVERIFY(view.isColumnHidden(g.col("npSno")));
    QVERIFY(view.isColumnHidden(g.col("nfkQualId")));
    QCOMPARE(view.columnWidth(g.col("vName")), twips(2000, view.font()));

    // The left button opens nothing; the right one opens the menu as it goes down.
    const QPoint cell = view.visualRect(g.model.index(0, g.col("vName"))).center();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, cell);
    QVERIFY(!menu.mnuGrid->isVisible());
    QTest::mousePress(view.viewport(), Qt::RightButton, {}, cell);
    QVERIFY(menu.mnuGrid->isVisible());
    QCOMPARE(menu.activeGrid(), QStringLiteral("dgdtest"));
    QCOMPARE(menu.mnuGrid->title(), QStringLiteral("Grid"));
    menu.mnuAdd->trigger();
    menu.mnuGrid->hide();
    QVERIFY(g.model.allowAddNew());
    QCOMPARE(view.currentIndex().row(), 2);

    // A click on the button of a button cell runs its picker for that row.
    g.pick = EditableDetailGrid::Pick{QVariant(qlonglong(7)), QStringLiteral("Engineer")};
    const QModelIndex qual = g.model.index(0, g.col("vQualName"));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.buttonRect(qual).center());
    QCOMPARE(g.requests, QList<int>{0});
    QCOMPARE(g.rs.valueAt(0, QStringLiteral("nfkQualId")).toLongLong(), 7);
    // Elsewhere in the cell, no list opens.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(qual).topLeft() + QPoint(2, 2));
    QCOMPARE(g.requests, QList<int>{0});

    // Delete through the menu acts on the current row of the active grid.
    test::Messages boxes;
    boxes.answer(vb::No);
    view.setCurrentIndex(g.model.index(1, g.col("vName")));
    menu.mnuDel->trigger();
    QCOMPARE(boxes.count(), 1);

    // Leaving a changed row runs its row rule when the window asks for it.
    view.setCheckOnRowChange(true);
    QVERIFY(g.model.setData(g.model.index(1, g.col("vName")), QStringLiteral("Bob")));
    boxes.clear();
    view.setCurrentIndex(g.model.index(0, g.col("vName")));
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Select the qualification")});
    VEK_TRY_COMPARE(view.currentIndex().row(), 1);
}

void TestDetailGrid::theShellPickersAnswerWithIdAndDescriptionOrDate()
{
    // The list: two columns of the query, the description returned with the row's id.
    const auto list =
        listPicker(QStringLiteral("SELECT vQualName, npQualId FROM regTestQual WHERE npQualId > ? "
                                  "ORDER BY npQualId"),
                   QStringLiteral("Qualifications"), QStringLiteral("Qualification"), 3000,
                   [] { return QVariantList{0}; });
    {
        test::Dialogs dialogs;
        int rows = 0;
        int width = 0;
        dialogs.then([&](QDialog* d) -> int {
            auto* lov = static_cast<frmLOV*>(d);
            rows = lov->ListOfValues1->msfLOV->rows() - 1;
            width = lov->ListOfValues1->msfLOV->colWidth(0);
            lov->ListOfValues1->msfLOV->setRow(2);
            d->close();
            return d->result();
        });
        const auto pick = list({});
        QCOMPARE(rows, 2);
        QCOMPARE(width, 3000);
        QVERIFY(pick.has_value());
        QCOMPARE(pick->text, QStringLiteral("Surveyor"));
        QCOMPARE(pick->id.toLongLong(), 8);
    }
    {
        test::Dialogs dialogs;
        dialogs.then([](QDialog* d) -> int {
            static_cast<frmLOV*>(d)->ListOfValues1->cmdCancel->click();
            return d->result();
        });
        QVERIFY(!list({}).has_value());
    }
    // The calendar opens at the cell's date and answers the day clicked.
    {
        test::Dialogs dialogs;
        QDate shownAt;
        dialogs.then([&](QDialog* d) -> int {
            auto* cal = static_cast<frmdtpMonthView*>(d);
            shownAt = cal->dtpMonView->selectedDate();
            cal->dtpMonView_DateClick(QDate(1975, 6, 3));
            return d->result();
        });
        const auto pick = calendarPicker()({0, QStringLiteral("dBirth"), QDate(1975, 6, 1)});
        QCOMPARE(shownAt, QDate(1975, 6, 1));
        QVERIFY(pick.has_value());
        QCOMPARE(pick->id.toDate(), QDate(1975, 6, 3));
    }
}

VEK_TEST_MAIN(TestDetailGrid)
#include "tst_detailgrid.moc"
