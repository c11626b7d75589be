// The training and work-experience grids of the biodata windows driven through the window: the
// cell checks, the row checks at Save over every pending row, the calendar button and the row
// menu, Cancel, a refused save that keeps every edit, and a road through the main window.

#include "BiodataDriver.h"
#include "BiodataFixture.h"
#include "TestSupport.h"

#include "biodata/BiodataGrids.h"
#include "biodata/BiodataTexts.h"
#include "biodata/frmPerBioDataStaff.h"
#include "biodata/frmPersonalBioData.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DetailGridView.h"
#include "platform/ui/EditableDetailGrid.h"
#include "platform/ui/FlexGrid.h"
#include "shell/MDIVekReg.h"
#include "shell/frmLOV.h"
#include "shell/frmdtpMonthView.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolBar>

using namespace vek;
using namespace vek::test::biodata;
namespace t = vek::xtext::biodata;

namespace vek {
// Declared by hand, since no header included here is shown to offer it. initTestCase calls it
// before the first window is opened, because BiodataDriver opens its window by a registered name.
void registerBiodata();
}

namespace {

// A window with its grids: rows are typed through the grid's model as the cell editors write them.
struct GridsWindow : BiodataDriver
{
    using BiodataDriver::BiodataDriver;
    // Any value other than Training gives the work grid, so a third grid added to the enum would
    // silently land there.
    BiodataGridPane* pane(BiodataGrid g) const
    {
        return g == BiodataGrid::Training ? w->trainingGrid() : w->workGrid();
    }
    EditableDetailGrid* model(BiodataGrid g) const { return pane(g)->model(); }
    // The row menu's Add on a grid (as the right button and the menu give it).
    void add(BiodataGrid g)
    {
        // One row menu serves both grids, so activate must come first: it tells the menu which
        // view the triggered action works on.
        w->mnugrid->activate(pane(g)->view());
        w->mnugrid->mnuAdd->trigger();
    }
    // Deletes through the row menu, which takes its row from the view's current index. The result
    // depends on the window: outside editing nothing happens, and while editing the answer queued
    // in Messages decides.
    void remove(BiodataGrid g, int row)
    {
        DetailGridView* view = pane(g)->view();
        // The row is what counts here. The column is reckoned from vfkRefNo, three to its right,
        // so it moves along if columns are put in front of that field.
        view->setCurrentIndex(
            view->model()->index(row, model(g)->columnOfField(QStringLiteral("vfkRefNo")) + 3));
        w->mnugrid->activate(view);
        w->mnugrid->mnuDel->trigger();
    }
    // Writes a cell as its editor does; false when the cell check refused it.
    bool set(BiodataGrid g, int row, const QString& field, const QVariant& value)
    {
        // The field is looked up by name, so the tests do not depend on the column order. A false
        // result can mean a refused value or a grid that is locked, as when the window is only
        // viewing.
        EditableDetailGrid* m = model(g);
        return m->setData(m->index(row, m->columnOfField(field)), value);
    }
    // Reads the value held by the recordset, pending edits included, and not the text the grid
    // displays. A cell without a value therefore comes back as a null variant.
    QVariant cell(BiodataGrid g, int row, const QString& field) const
    {
        return model(g)->recordset()->valueAt(row, field);
    }
    // The empty new-row line is not counted, so this number is also the index of that line: with
    // no records it is row 0, and with two stored rows it is row 2.
    int rows(BiodataGrid g) const { return model(g)->recordset()->recordCount(); }
    // A whole training row typed into the new-row line.
    void typeTraining(const QDate& from, const QDate& to, const QString& inst, const QString& cert)
    {
        // Taken once, before the first write. That write turns the new-row line into a record and
        // raises the count by one, so asking again would send the other cells to the next line.
        const int row = rows(BiodataGrid::Training);
        set(BiodataGrid::Training, row, QStringLiteral("dFromDate"), from);
        set(BiodataGrid::Training, row, QStringLiteral("dToDate"), to);
        // A null string skips the cell and leaves it as the new row has it. The test is isNull and
        // not isEmpty, so an empty but non-null string would still be written and go through the
        // cell check.
        if (!inst.isNull())
            set(BiodataGrid::Training, row, QStringLiteral("vInstName"), inst);
        if (!cert.isNull())
            set(BiodataGrid::Training, row, QStringLiteral("vCertAward"), cert);
    }
};

// Stored training rows of person 101: "Stored One" and "Stored Two".
void storeTwoTrainingRows()
{
    // The rows are complete and carry the user 'old', so they pass for rows of an earlier session.
    // Their order of insertion is the order the tests count on: row 0 is "Stored One" and row 1 is
    // "Stored Two".
    for (const char* inst : {"Stored One", "Stored Two"})
        sql(QStringLiteral(
                "INSERT INTO regPBTrgDtls (cpLocCode, npCtrId, vfkRefNo, nfkShareID, dFromDate, dToDate,"
                " vInstName, vCertAward, vfkUserId) VALUES ('LOC1', 7, 'REF/1', 101, '2000-01-01',"
                " '2001-01-01', ?, 'Cert', 'old')"),
            {QString::fromLatin1(inst)});
}

// Asks the database and not the grid, so pending edits do not show up here. The tests compare this
// list with the grid's cells to tell what is stored from what is merely typed.
QStringList storedInstitutions()
{
    QSqlQuery q(cnVEK().database());
    cnVEK().exec(q, QStringLiteral("SELECT vInstName FROM regPBTrgDtls ORDER BY npSNo"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    // Ordered by npSNo, so that a comparison with a list of names does not depend on the order in
    // which an engine happens to return rows.
    return names;
}

} // namespace

// Qt Test runs init before each test function and each of its data rows, so no test sees rows left
// by another. The class is defined in a .cpp file with Q_OBJECT, which is why its moc output is
// included at the end of the file.
class TestBiodataGrids : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerBiodata(); }
    // Qt Test treats these rows as global data: the whole set of test functions is repeated for
    // each row, here once per database engine. SQL written in the tests must therefore suit all of
    // them.
    void initTestCase_data() { test::addEngines(); }
    void init()
    {
        // The order matters: the database must be there before seed can fill it. The signed-in
        // user is "tester", the name the audit checks later look for in vfkUserId.
        test::useFreshDatabase();
        test::signIn();
        seed();
    }

    void theDateToCellIsCheckedAgainstDateFrom_data();
    void theDateToCellIsCheckedAgainstDateFrom();
    void aTypedDateIsReadAsDayMonthYear();
    void aRefusedDateKeepsTheFocusOnItsCell();
    void oneClickOnSaveAnswersAfterARefusedDate();
    void requiredTextCellsRefuseBlanks_data();
    void requiredTextCellsRefuseBlanks();
    void theGridsHaveTheirColumnsWithKeysHidden();
    void addAndTheCalendarAnswerOutsideEditing();
    void theCalendarWritesTheClickedDate();
    void aPendingRowThatIsNotCurrentIsCheckedAtSave();
    void newRowsAreSavedWithTheKeyAndTheAudit();
    void aValueTypedOverAStoredBlankIsSavedAsTheRowsOnlyChange_data();
    void aValueTypedOverAStoredBlankIsSavedAsTheRowsOnlyChange();
    void cancelDropsAddsAndEdits();
    void aRowDeleteLeavesTheOtherPendingRowsUnsaved();
    void aRefusedWorkInsertLeavesNothingStoredAndEveryEdit();
    void deleteTakesTheGridRowsOfThePerson();
    void aRoadThroughTheMainWindow();
};

void TestBiodataGrids::theDateToCellIsCheckedAgainstDateFrom_data()
{
    // With from on 1 June 2010, to is tried on 2 June, 1 June and 31 May, which covers both sides
    // of the limit and the limit itself.
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("taken");
    const QDate d(2010, 6, 1);
    QTest::newRow("to after from") << d << d.addDays(1) << true;
    // The comparison is strict: a course or job that begins and ends on the same day is refused.
    QTest::newRow("to equal to from") << d << d << false;
    QTest::newRow("to before from") << d << d.addDays(-1) << false;
    // With Date From blank there is nothing to compare with, so any date is taken.
    QTest::newRow("no from") << QDate() << d << true;
}

void TestBiodataGrids::theDateToCellIsCheckedAgainstDateFrom()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, taken);
    for (BiodataGrid g : {BiodataGrid::Training, BiodataGrid::Work}) {
        // Messages and window are made anew for each grid, so the second round does not count a
        // message from the first.
        test::Messages messages;
        GridsWindow w(kDirector);
        w.search(QStringLiteral("REF/1"));
        w.click("cmdEdit");
        w.add(g);
        // Add opens the new-row line without creating a record. The first cell written creates it,
        // which is why the count goes from 0 here to 1 after the next write.
        QCOMPARE(w.rows(g), 0);
        // A text cell goes first so that the record exists before the dates are tried. The first
        // text field is vInstName or vEmployer depending on the grid, hence the lookup.
        w.set(g, 0, gridTextFields(g).at(0), QStringLiteral("x"));
        QCOMPARE(w.rows(g), 1);
        // An invalid date stands for a blank Date From and is not written at all.
        if (from.isValid())
            QVERIFY(w.set(g, 0, QStringLiteral("dFromDate"), from));
        QCOMPARE(w.set(g, 0, QStringLiteral("dToDate"), to), taken);
        QCOMPARE(messages.texts(), taken ? QStringList() : QStringList{t::kDatesOrder});
        if (!taken)
            QCOMPARE(messages.last().title, t::kTitle);
        // A refused date must leave the cell as it was, which is blank here; toDate turns that
        // blank into an invalid QDate, equal to QDate().
        QCOMPARE(toDate(w.cell(g, 0, QStringLiteral("dToDate"))), taken ? to : QDate());
    }
}

// The refusal's box takes the focus, and as it closes the focus went on to Save; a space there
// would save, one Tab later on Cancel drop the whole entry. The refused cell keeps the focus instead,
// so the next key goes to the grid.
void TestBiodataGrids::aRefusedDateKeepsTheFocusOnItsCell()
{
    test::Messages messages; // answers the boxes of the search and Edit
    GridsWindow w(kDirector);
    w->show();
    w->activateWindow();
    // Keyboard focus is real only in the active window, so without this wait the focus checks
    // below would depend on the speed of the window system.
    QVERIFY(QTest::qWaitForWindowActive(w.w.get(), test::kWaitMs));
    w.search(QStringLiteral("REF/1"));
    w.click("cmdEdit");
    w.add(BiodataGrid::Training);
    QVERIFY(w.set(BiodataGrid::Training, 0, QStringLiteral("vInstName"), QStringLiteral("Poly")));
    QVERIFY(w.set(BiodataGrid::Training, 0, QStringLiteral("dFromDate"), QDate(2010, 6, 1)));
    // The test types through the view and its editor from here on, because the focus is handled
    // there; writing through the model as set does would bypass it.
    DetailGridView* view = w.pane(BiodataGrid::Training)->view();
    // The grid's own tab in front, where the clerk types.
    for (QTabWidget* tabs : w->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(view))
                tabs->setCurrentIndex(i);
    auto* save = w.control<QPushButton>("cmdSave");
    QStringList shown;
    // Takes over the answering of boxes for the rest of the test. Moving the focus to Save inside
    // the responder recreates the unwanted state, so the focus check below cannot pass merely
    // because the focus never left the grid.
    setMessageResponder([&](const MessageRecord& r, QString*) {
        shown << r.text;
        save->setFocus(); // where the focus stood as the box closed
        return int(vb::OK);
    });
    const QModelIndex to =
        view->model()->index(0, w.model(BiodataGrid::Training)->columnOfField(QStringLiteral("dToDate")));
    // The cell must be current and the view focused before the editor opens, as when the clerk
    // works in it; openEditor then hands back the widget that receives the keys.
    view->setCurrentIndex(to);
    view->setFocus();
    view->edit(to);
    QWidget* editor = view->openEditor();
    QVERIFY(editor);
    // 1 January 2009 lies before the Date From of 1 June 2010, so the Tab that commits the editor
    // runs into the date order check.
    QTest::keyClicks(editor, QStringLiteral("01/01/2009"));
    QTest::keyClick(editor, Qt::Key_Tab);
    // Both checks are retried for a while, because the box and the return of the focus may need
    // further turns of the event loop.
    VEK_TRY_COMPARE(shown, QStringList{t::kDatesOrder});
    VEK_TRY_VERIFY(view->hasFocus());
    // Tab would normally move on to the next cell. After a refusal the same cell stays current and
    // selected, ready to be typed into again.
    QCOMPARE(view->currentIndex(), to);
    QVERIFY(view->selectionModel()->isSelected(to));
    QVERIFY(w.cell(BiodataGrid::Training, 0, QStringLiteral("dToDate")).isNull());
    test::shootWindow(w.w.get(), QStringLiteral("biodata-after-a-refused-cell"));
    // The next key goes to the grid: the entry stays, Save still offered.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Had the space reached Save it would have pressed the button. The entry still pending and the
    // button still enabled show that it went elsewhere.
    QVERIFY(save->isEnabled());
    QCOMPARE(w.rows(BiodataGrid::Training), 1);
}

// Date To before Date From, typed and left with Tab: once the refusal is answered, the next click
// on Save is a new act that saves the row as it stands (or says why not); it is not swallowed by the
// refusal already shown.
void TestBiodataGrids::oneClickOnSaveAnswersAfterARefusedDate()
{
    test::Messages messages;
    GridsWindow w(kDirector);
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.w.get(), test::kWaitMs));
    w.search(QStringLiteral("REF/1"));
    w.click("cmdEdit");
    // The address fields are required at Save, so they are filled here; otherwise the click would
    // be answered by a message about them and not by the saved notice.
    fillRequired(w);
    w.add(BiodataGrid::Training);
    QVERIFY(w.set(BiodataGrid::Training, 0, QStringLiteral("vInstName"), QStringLiteral("Poly")));
    // Institution and certificate are both given, so that the refused date is the sole thing wrong
    // with the row.
    QVERIFY(w.set(BiodataGrid::Training, 0, QStringLiteral("vCertAward"), QStringLiteral("Diploma")));
    QVERIFY(w.set(BiodataGrid::Training, 0, QStringLiteral("dFromDate"), QDate(2010, 6, 1)));
    DetailGridView* view = w.pane(BiodataGrid::Training)->view();
    for (QTabWidget* tabs : w->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(view))
                tabs->setCurrentIndex(i);
    const QModelIndex to =
        view->model()->index(0, w.model(BiodataGrid::Training)->columnOfField(QStringLiteral("dToDate")));
    view->setCurrentIndex(to);
    view->setFocus();
    view->edit(to);
    QWidget* editor = view->openEditor();
    QVERIFY(editor);
    // Drops whatever the search and Edit may have reported, so the next comparison sees the
    // refusal alone.
    messages.clear();
    QTest::keyClicks(editor, QStringLiteral("01/01/2009"));
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(messages.texts(), QStringList{t::kDatesOrder});
    // Lets work queued by the refusal, such as handing the focus back, run before the click, as it
    // would have by the time a person moves the mouse.
    QCoreApplication::processEvents(); // the clerk reads the box and reaches for the mouse

    messages.clear();
    // A real mouse click and not click(): pressing the mouse also takes the focus from the grid to
    // the button, and that is the moment at which a click could get lost.
    QTest::mouseClick(w.control<QPushButton>("cmdSave"), Qt::LeftButton);
    QVERIFY2(!messages.texts().isEmpty(), "the click on Save was swallowed");
    // The refused date never reached the cell, so the row is complete apart from a blank Date To,
    // and Save takes it that way.
    QCOMPARE(messages.texts(), QStringList{t::kSaved});
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regPBTrgDtls WHERE vInstName = ?"),
                    {QStringLiteral("Poly")}),
             1);
}

void TestBiodataGrids::aTypedDateIsReadAsDayMonthYear()
{
    test::Messages messages;
    GridsWindow w(kDirector);
    w.search(QStringLiteral("REF/1"));
    w.click("cmdEdit");
    w.add(BiodataGrid::Work);
    // Blanks around the text are dropped, and day comes first: 05/06/2010 gives 5 June, where a
    // month-first reading would give 6 May. The day is kept below 13 so that the two readings
    // differ without either failing.
    QVERIFY(w.set(BiodataGrid::Work, 0, QStringLiteral("dFromDate"), QStringLiteral(" 05/06/2010 ")));
    QCOMPARE(toDate(w.cell(BiodataGrid::Work, 0, QStringLiteral("dFromDate"))), QDate(2010, 6, 5));
    // 31 February has the right form but is no date; "soon" lacks even the form. Both get the same
    // message, and neither leaves anything in the cell.
    QVERIFY(!w.set(BiodataGrid::Work, 0, QStringLiteral("dToDate"), QStringLiteral("31/02/2011")));
    QVERIFY(!w.set(BiodataGrid::Work, 0, QStringLiteral("dToDate"), QStringLiteral("soon")));
    QCOMPARE(messages.texts(), (QStringList{t::kDateOnly, t::kDateOnly}));
    QVERIFY(w.cell(BiodataGrid::Work, 0, QStringLiteral("dToDate")).isNull());
    // An empty text empties the cell.
    QVERIFY(w.set(BiodataGrid::Work, 0, QStringLiteral("dFromDate"), QString()));
    QVERIFY(!toDate(w.cell(BiodataGrid::Work, 0, QStringLiteral("dFromDate"))).isValid());
}

void TestBiodataGrids::requiredTextCellsRefuseBlanks_data()
{
    // The grid travels as an int and is cast back to BiodataGrid in the test.
    QTest::addColumn<int>("grid");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("institution") << int(BiodataGrid::Training) << "vInstName" << t::kInstitutionBlank;
    QTest::newRow("certificate") << int(BiodataGrid::Training) << "vCertAward" << t::kCertificateBlank;
    QTest::newRow("employer") << int(BiodataGrid::Work) << "vEmployer" << t::kEmployerBlank;
    QTest::newRow("position") << int(BiodataGrid::Work) << "vPosition" << t::kPositionBlank;
    QTest::newRow("duties") << int(BiodataGrid::Work) << "vDuties" << t::kDutiesBlank;
}

void TestBiodataGrids::requiredTextCellsRefuseBlanks()
{
    QFETCH(int, grid);
    QFETCH(QString, field);
    QFETCH(QString, message);
    const auto g = BiodataGrid(grid);
    test::Messages messages;
    GridsWindow w(kStaff);
    w.search(QStringLiteral("REF/1"));
    w.click("cmdEdit");
    w.add(g);
    // A good value goes in first, so that the last check can show that a refusal keeps the former
    // content and does not empty the cell.
    QVERIFY(w.set(g, 0, field, QStringLiteral("something")));
    // Three spaces count as blank: the check looks at the text without its surrounding blanks.
    QVERIFY(!w.set(g, 0, field, QStringLiteral("   ")));
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(w.cell(g, 0, field).toString(), QStringLiteral("something"));
}

void TestBiodataGrids::theGridsHaveTheirColumnsWithKeysHidden()
{
    // No search is made, so the columns must be there before a person has been chosen.
    GridsWindow w(kDirector);
    for (BiodataGrid g : {BiodataGrid::Training, BiodataGrid::Work}) {
        EditableDetailGrid* m = w.model(g);
        QStringList shown;
        QStringList hidden;
        for (int c = 0; c < m->columnCount(); ++c)
            (m->isColumnHidden(c) ? hidden : shown) << m->headerData(c, Qt::Horizontal).toString();
        // The totals are the shown columns plus seven hidden ones: 4 + 7 = 11 for training and 5 +
        // 7 = 12 for work. A new column changes the total and one of the two lists.
        QCOMPARE(m->columnCount(), g == BiodataGrid::Training ? 11 : 12);
        QCOMPARE(hidden.size(), 7);
        QCOMPARE(shown,
                 g == BiodataGrid::Training
                     ? QStringList({t::kDateFrom, t::kDateTo, t::kInstitution, t::kCertificate})
                     : QStringList({t::kDateFrom, t::kDateTo, t::kEmployer, t::kPosition, t::kDuties}));
        QCOMPARE(m->buttonKind(m->columnOfField(QStringLiteral("dToDate"))),
                 EditableDetailGrid::ButtonKind::Calendar);
    }
    // Each grid must be a direct child of its tab page, since just the immediate parent is
    // compared.
    QCOMPARE(w.control<DetailGridView>("dgdTrgAssc")->parentWidget()->objectName(),
             QStringLiteral("tabTraining"));
    QCOMPARE(w.control<DetailGridView>("dgdWorkExp")->parentWidget()->objectName(),
             QStringLiteral("tabWork"));
}

void TestBiodataGrids::addAndTheCalendarAnswerOutsideEditing()
{
    storeTwoTrainingRows();
    test::Messages messages;
    test::Dialogs dialogs;
    GridsWindow w(kDirector);
    w.search(QStringLiteral("REF/1"));
    // Edit has not been clicked, so Add answers with a message and opens no new-row line.
    w.add(BiodataGrid::Training);
    QCOMPARE(messages.texts(), QStringList{t::kAddRefused});
    QCOMPARE(messages.last().title, t::kTitle);
    // Outside editing the button reports failure and explains itself before any calendar opens,
    // hence the count of zero dialogs.
    QVERIFY(!w.model(BiodataGrid::Training)->pressButton(0, QStringLiteral("dFromDate"), w.w.get()));
    QCOMPARE(messages.texts().last(), t::kClickEdit);
    QCOMPARE(dialogs.shown(), 0);
    // Delete outside editing does nothing.
    messages.clear();
    // Unlike Add, Delete stays silent here: there is no question and no refusal, and both stored
    // rows remain.
    w.remove(BiodataGrid::Training, 0);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(storedInstitutions().size(), 2);
    // Viewing: the cells take nothing.
    QVERIFY(!w.set(BiodataGrid::Training, 0, QStringLiteral("vInstName"), QStringLiteral("Changed")));
}

void TestBiodataGrids::theCalendarWritesTheClickedDate()
{
    test::Messages messages;
    test::Dialogs dialogs;
    // The handler is queued before the button is pressed, because the press opens the dialog and
    // waits for it. A dialog of another kind is rejected, which leaves the date unset and fails
    // the test.
    dialogs.then([](QDialog* d) {
        auto* calendar = qobject_cast<frmdtpMonthView*>(d);
        if (!calendar)
            return int(QDialog::Rejected);
        calendar->dtpMonView_DateClick(QDate(2012, 3, 4));
        // Hands back the result the calendar gave itself on the click, so the test also covers
        // that a click on a date accepts the dialog.
        return d->result();
    });
    GridsWindow w(kDirector);
    w.search(QStringLiteral("REF/1"));
    w.click("cmdEdit");
    w.add(BiodataGrid::Training);
    // Creates the record first, so that the calendar's date goes to an existing row 0.
    QVERIFY(w.set(BiodataGrid::Training, 0, QStringLiteral("vInstName"), QStringLiteral("Poly")));
    QVERIFY(w.model(BiodataGrid::Training)->pressButton(0, QStringLiteral("dFromDate"), w.w.get()));
    QCOMPARE(dialogs.shown(), 1);
    QCOMPARE(toDate(w.cell(BiodataGrid::Training, 0, QStringLiteral("dFromDate"))), QDate(2012, 3, 4));
}

void TestBiodataGrids::aPendingRowThatIsNotCurrentIsCheckedAtSave()
{
    test::Messages messages;
    GridsWindow w(kDirector);
    w.search(QStringLiteral("REF/1"));
    w.click("cmdEdit");
    fillRequired(w);
    w.add(BiodataGrid::Training);
    // The null certificate leaves the first row incomplete. It is not caught while typing, since
    // the cell check runs on a cell that is written and this one is skipped.
    w.typeTraining(QDate(2001, 1, 1), QDate(2002, 1, 1), QStringLiteral("First"), QString());
    w.typeTraining(QDate(2003, 1, 1), QDate(2004, 1, 1), QStringLiteral("Second"), QStringLiteral("Cert"));
    // Makes the complete second row current, so a check limited to the current row would let the
    // save through.
    w.pane(BiodataGrid::Training)->showRow(1);
    w.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{t::kFieldsBlank + QStringLiteral("\n\n") + t::kCertificateField});
    // The check at Save uses the application's title, while the cell checks use t::kTitle.
    QCOMPARE(messages.last().title, kApplicationTitle);
    // The window leads the clerk to the fault: the training tab, index 1, comes to the front and
    // the incomplete row 0 becomes current, although row 1 was current before.
    QCOMPARE(w.control<QTabWidget>("SSTabBioData")->currentIndex(), 1);
    QCOMPARE(w.pane(BiodataGrid::Training)->view()->currentIndex().row(), 0);
    QVERIFY(w.button("cmdSave")->isEnabled());
    // The row checks come before the first write, so not even the person's own details are stored.
    QCOMPARE(rows(QStringLiteral("regPBDtls")), 0);
    QCOMPARE(rows(QStringLiteral("regPBTrgDtls")), 0);
    // Completed, both rows land.
    QVERIFY(w.set(BiodataGrid::Training, 0, QStringLiteral("vCertAward"), QStringLiteral("Diploma")));
    w.click("cmdSave");
    QCOMPARE(messages.texts().last(), t::kSaved);
    QCOMPARE(storedInstitutions(), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
}

void TestBiodataGrids::newRowsAreSavedWithTheKeyAndTheAudit()
{
    test::Messages messages;
    GridsWindow w(kStaff);
    w.search(QStringLiteral("REF/1"), QStringLiteral("202"));
    w.click("cmdEdit");
    w.add(BiodataGrid::Work);
    // Same rule as in typeTraining: the index is taken before the first write creates the record.
    // The dates are left out on purpose, as Save accepts a work row without them.
    const int row = w.rows(BiodataGrid::Work);
    w.set(BiodataGrid::Work, row, QStringLiteral("vEmployer"), QStringLiteral("Acme"));
    w.set(BiodataGrid::Work, row, QStringLiteral("vPosition"), QStringLiteral("Foreman"));
    w.set(BiodataGrid::Work, row, QStringLiteral("vDuties"), QStringLiteral("Sites"));
    w.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{t::kSaved});
    QSqlQuery q(cnVEK().database());
    // No WHERE is needed: the database is fresh and seed puts nothing into this table, so the row
    // found is the one just saved.
    QVERIFY(cnVEK().exec(q, QStringLiteral("SELECT cpLocCode, npCtrId, vfkRefNo, nfkShareID, vfkUserId,"
                                           " dLast_Update_date, npSNo FROM regStaffWrkExp")));
    QVERIFY(q.next());
    // None of these values was typed into the grid. The key comes from the application found and
    // the person chosen, 202, and the user from the sign-in.
    QCOMPARE(q.value(0).toString(), QStringLiteral("LOC1"));
    QCOMPARE(q.value(1).toLongLong(), 7);
    QCOMPARE(q.value(2).toString(), QStringLiteral("REF/1"));
    QCOMPARE(q.value(3).toLongLong(), 202);
    QCOMPARE(q.value(4).toString(), QStringLiteral("tester"));
    QCOMPARE(toDate(q.value(5)), QDate::currentDate());
    // The grid shows the stored row, with its number, locked.
    QCOMPARE(w.rows(BiodataGrid::Work), 1);
    // The number is given when the row is stored, so finding it in the grid shows that the grid
    // was brought up to date after the save.
    QCOMPARE(w.cell(BiodataGrid::Work, 0, QStringLiteral("npSNo")).toLongLong(), q.value(6).toLongLong());
    QVERIFY(w.model(BiodataGrid::Work)->isLocked());
}

void TestBiodataGrids::aValueTypedOverAStoredBlankIsSavedAsTheRowsOnlyChange_data()
{
    QTest::addColumn<int>("grid");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("blank"); // as stored before the typing
    // A variant of string type without a value, to be stored as nothing in the column.
    const QVariant nothing(QMetaType(QMetaType::QString));
    QTest::newRow("training: NA over nothing in the certificate")
        << int(BiodataGrid::Training) << "vCertAward" << nothing;
    QTest::newRow("training: NA over an empty certificate")
        << int(BiodataGrid::Training) << "vCertAward" << QVariant(QString());
    QTest::newRow("work: NA over nothing in the duties") << int(BiodataGrid::Work) << "vDuties" << nothing;
}

// A stored row whose text cell holds no value (an earlier release, another window): "NA" typed into
// it is a value typed, saved though it is the row's only change, and the saved notice is true.
void TestBiodataGrids::aValueTypedOverAStoredBlankIsSavedAsTheRowsOnlyChange()
{
    QFETCH(int, grid);
    QFETCH(QString, field);
    QFETCH(QVariant, blank);
    const bool training = BiodataGrid(grid) == BiodataGrid::Training;
    // The staff window keeps its rows in tables of its own, apart from the regPBTrgDtls and
    // regPBWorkexp used for directors.
    const QString table = training ? QStringLiteral("regStaffTrgDet") : QStringLiteral("regStaffWrkExp");
    if (training)
        sql(QStringLiteral("INSERT INTO regStaffTrgDet (cpLocCode, npCtrId, vfkRefNo, nfkShareID, dFromDate, "
                           "dToDate, vInstName, vCertAward, vfkUserId) VALUES ('LOC1', 7, 'REF/1', 202, "
                           "'2000-01-01', '2001-01-01', 'Polytechnic', ?, 'old')"),
            {blank});
    else
        sql(QStringLiteral(
                "INSERT INTO regStaffWrkExp (cpLocCode, npCtrId, vfkRefNo, nfkShareID, dFromDate, "
                "dToDate, vEmployer, vPosition, vDuties, vfkUserId) VALUES ('LOC1', 7, 'REF/1', 202, "
                "'2000-01-01', '2001-01-01', 'Acme', 'Foreman', ?, 'old')"),
            {blank});
    test::Messages messages;
    GridsWindow w(kStaff);
    w.search(QStringLiteral("REF/1"), QStringLiteral("202"));
    w.click("cmdEdit");
    // Row 0 is the stored row of person 202, so this is an edit and not an added row. The rest of
    // the row is complete, which leaves this cell as the single difference Save has to notice.
    QVERIFY(w.set(BiodataGrid(grid), 0, field, QStringLiteral("NA")));
    w.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{t::kSaved});
    QCOMPARE(sql(QStringLiteral("SELECT %1 FROM %2").arg(field, table)).toString(), QStringLiteral("NA"));
    // The user changes from 'old' to 'tester', so the row was really written and the saved notice
    // did not merely follow a save that found nothing to do.
    QCOMPARE(sql(QStringLiteral("SELECT vfkUserId FROM %1").arg(table)).toString(), QStringLiteral("tester"));
}

void TestBiodataGrids::cancelDropsAddsAndEdits()
{
    storeTwoTrainingRows();
    test::Messages messages;
    GridsWindow w(kDirector);
    w.search(QStringLiteral("REF/1"));
    // No serial was given, yet the rows of person 101 are shown: the search alone settles on the
    // first director.
    QCOMPARE(w.rows(BiodataGrid::Training), 2);
    w.click("cmdEdit");
    // One edit of a stored row and one added row are both left pending, since Cancel has to undo
    // the two kinds of change.
    QVERIFY(w.set(BiodataGrid::Training, 0, QStringLiteral("vInstName"), QStringLiteral("Edited")));
    w.add(BiodataGrid::Training);
    w.typeTraining(QDate(2005, 1, 1), QDate(2006, 1, 1), QStringLiteral("Added"), QStringLiteral("Cert"));
    QCOMPARE(w.rows(BiodataGrid::Training), 3);
    w.click("cmdCancel");
    // The added row is gone and the edited cell shows its stored text again, while the database
    // still holds what it held at the start.
    QCOMPARE(w.rows(BiodataGrid::Training), 2);
    QCOMPARE(w.cell(BiodataGrid::Training, 0, QStringLiteral("vInstName")).toString(),
             QStringLiteral("Stored One"));
    QCOMPARE(storedInstitutions(), (QStringList{QStringLiteral("Stored One"), QStringLiteral("Stored Two")}));
    QVERIFY(w.model(BiodataGrid::Training)->isLocked());
    QVERIFY(!w.model(BiodataGrid::Training)->allowAddNew());
}

void TestBiodataGrids::aRowDeleteLeavesTheOtherPendingRowsUnsaved()
{
    storeTwoTrainingRows();
    test::Messages messages;
    GridsWindow w(kDirector);
    w.search(QStringLiteral("REF/1"));
    w.click("cmdEdit");
    // The edit is made in row 1 because row 0 is going to be deleted; together with the added row
    // it gives two pending changes that the delete must neither store nor lose.
    QVERIFY(w.set(BiodataGrid::Training, 1, QStringLiteral("vInstName"), QStringLiteral("Edited Two")));
    w.add(BiodataGrid::Training);
    w.typeTraining(QDate(2005, 1, 1), QDate(2006, 1, 1), QStringLiteral("Added"), QStringLiteral("Cert"));
    // The answer has to be set before the menu is triggered, as the question is asked during that
    // call.
    messages.answer(vb::No);
    w.remove(BiodataGrid::Training, 0);
    // The row is named by where the person trained.
    QCOMPARE(messages.texts(),
             QStringList{detailgridtext::confirmDeleteAtOnce(detailgridtext::confirmDeleteOf(
                 t::kConfirmDelete, t::kInstitution + QStringLiteral(": Stored One\n") + t::kCertificate +
                                        QStringLiteral(": Cert")))});
    QCOMPARE(storedInstitutions().size(), 2);
    messages.answer(vb::Yes);
    w.remove(BiodataGrid::Training, 0);
    // After Yes the row leaves the database at once, without Save. The other row still reads
    // "Stored Two" there, so its pending edit was not carried along.
    QCOMPARE(storedInstitutions(), QStringList{QStringLiteral("Stored Two")});
    // Three rows less the deleted one. The edited row moves up from index 1 to 0 and keeps its
    // typed text.
    QCOMPARE(w.rows(BiodataGrid::Training), 2);
    QCOMPARE(w.cell(BiodataGrid::Training, 0, QStringLiteral("vInstName")).toString(),
             QStringLiteral("Edited Two"));
    // Cancel then drops the other edits, which the delete did not store.
    w.click("cmdCancel");
    // Back to what is stored: the added row and the edit are dropped, but the deleted row does not
    // return, because Cancel does not reach a delete already carried out.
    QCOMPARE(w.rows(BiodataGrid::Training), 1);
    QCOMPARE(w.cell(BiodataGrid::Training, 0, QStringLiteral("vInstName")).toString(),
             QStringLiteral("Stored Two"));
}

void TestBiodataGrids::aRefusedWorkInsertLeavesNothingStoredAndEveryEdit()
{
    // Just the work table refuses. The training row and the person's details are valid, so the
    // save has other writes that must not remain when this one fails.
    refuseInserts(QStringLiteral("regPBWorkexp"));
    test::Messages messages;
    GridsWindow w(kDirector);
    w.search(QStringLiteral("REF/1"));
    w.click("cmdEdit");
    fillRequired(w);
    w.add(BiodataGrid::Training);
    w.typeTraining(QDate(2001, 1, 1), QDate(2002, 1, 1), QStringLiteral("Poly"), QStringLiteral("Dip"));
    w.add(BiodataGrid::Work);
    w.set(BiodataGrid::Work, 0, QStringLiteral("vEmployer"), QStringLiteral("Acme"));
    w.set(BiodataGrid::Work, 0, QStringLiteral("vPosition"), QStringLiteral("Boss"));
    w.set(BiodataGrid::Work, 0, QStringLiteral("vDuties"), QStringLiteral("All"));
    w.click("cmdSave");
    // A single message, holding the trigger's own text: the reason reaches the clerk, and no saved
    // notice follows it.
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.last().text.contains(QStringLiteral("refused by the test")));
    QVERIFY(!messages.texts().contains(t::kSaved));
    // Details, training and work are stored as one unit, so the refusal of one leaves none of them
    // behind, while the grids and fields keep what was typed.
    QCOMPARE(rows(QStringLiteral("regPBDtls")), 0);
    QCOMPARE(rows(QStringLiteral("regPBTrgDtls")), 0);
    QVERIFY(w.button("cmdSave")->isEnabled());
    QCOMPARE(w.rows(BiodataGrid::Training), 1);
    QCOMPARE(w.rows(BiodataGrid::Work), 1);
    QCOMPARE(w.control<QLineEdit>("txtRAHno")->text(), QStringLiteral("12"));
    // Without the trigger the same save lands whole.
    sql(QStringLiteral("DROP TRIGGER refuse_regPBWorkexp") +
        (test::currentEngine() == Engine::PostgreSQL ? QStringLiteral(" ON regPBWorkexp") : QString()));
    // Nothing is typed again: the second save works from the edits kept after the failure, and one
    // row in each of the three tables shows that none was lost or doubled.
    w.click("cmdSave");
    QCOMPARE(messages.texts().last(), t::kSaved);
    QCOMPARE(rows(QStringLiteral("regPBDtls")), 1);
    QCOMPARE(rows(QStringLiteral("regPBTrgDtls")), 1);
    QCOMPARE(rows(QStringLiteral("regPBWorkexp")), 1);
}

void TestBiodataGrids::deleteTakesTheGridRowsOfThePerson()
{
    storeTwoTrainingRows();
    // A row of director 102 under the same application. It shares the location, contractor and
    // reference with the rows of 101, so a delete that left out the person's serial would take it
    // too.
    sql(QStringLiteral(
        "INSERT INTO regPBTrgDtls (cpLocCode, npCtrId, vfkRefNo, nfkShareID, vInstName, vCertAward)"
        " VALUES ('LOC1', 7, 'REF/1', 102, 'Other Person', 'Cert')"));
    test::Messages messages;
    GridsWindow w(kDirector);
    w.search(QStringLiteral("REF/1"));
    w.click("cmdEdit");
    fillRequired(w);
    // Stores the details of person 101 first, so that Delete meets a saved record along with its
    // two training rows.
    w.click("cmdSave");
    // Set after the save and before Delete, whose question it answers.
    messages.answer(vb::Yes);
    w.click("cmdDelete");
    QCOMPARE(messages.texts().last(), t::kDeleted);
    QCOMPARE(storedInstitutions(), QStringList{QStringLiteral("Other Person")});
    QCOMPARE(w.rows(BiodataGrid::Training), 0);
}

// Opens the windows as a user does, from the menu and toolbar, and runs each window's work inside
// a dialog handler. The update below replaces the seeded mark " y " with 'Y', because the join
// near the end compares it exactly.
void TestBiodataGrids::aRoadThroughTheMainWindow()
{
    // The applicant-details rows, as the applicant window saves them.
    sql(QStringLiteral("UPDATE regTFURegShareholders SET cTechDir = 'Y' WHERE npSno = 101"));
    test::Messages messages;
    test::Dialogs dialogs;
    MDIVekReg main;
    main.show();

    // Item 12: the reference, the person from the pick list, Edit, the address, Meet
    // Qualifications, a training row with its dates from the calendar, Save.
    auto pickRow = [](int row) {
        // The row is captured by value, as the handler runs long after pickRow has returned.
        return [row](QDialog* d) {
            auto* lov = qobject_cast<frmLOV*>(d);
            if (!lov)
                return int(QDialog::Rejected);
            // Row 1 is the first entry to choose: with one application on offer, picking it has to
            // give REF/1, which is checked afterwards.
            lov->ListOfValues1->msfLOV->setRow(row);
            lov->ListOfValues1->cmdOK->click();
            return d->result();
        };
    };
    auto clickDate = [](const QDate& date) {
        return [date](QDialog* d) {
            auto* calendar = qobject_cast<frmdtpMonthView*>(d);
            if (!calendar)
                return int(QDialog::Rejected);
            calendar->dtpMonView_DateClick(date);
            return d->result();
        };
    };
    // Set at the end of the handler, so a window of the wrong kind, or none at all, fails the test
    // at this flag and not at some later query.
    bool drove = false;
    QString pickedRef;
    // Handlers are used up in the order the dialogs open. This one is still running while the two
    // pick lists and the two calendars open from within it, so the queue below must match the
    // order of its clicks.
    dialogs.then([&](QDialog* d) {
        auto* window = qobject_cast<frmPersonalBioData*>(d);
        if (!window)
            return int(QDialog::Rejected);
        // The plain driver is enough, since the main window has already opened this window;
        // BiodataDriver would open another one.
        test::WindowDriver w(window);
        w.click("cmdListRef"); // the one local application of the location, then its search
        pickedRef = w.control<QLineEdit>("txtRefNo")->text();
        w.click("cmdList"); // Ada B Cole
        w.click("cmdEdit");
        fillRequired(w);
        window->chkQlfMeet->setChecked(true);
        window->SSTabBioData->setCurrentIndex(1);
        window->mnugrid->activate(window->trainingGrid()->view());
        window->mnugrid->mnuAdd->trigger();
        EditableDetailGrid* m = window->trainingGrid()->model();
        // Creates the row before the calendars write to it.
        m->setData(m->index(0, m->columnOfField(QStringLiteral("vInstName"))), QStringLiteral("Polytechnic"));
        // Date From goes before Date To, as the queue holds 1 September 2001 first and 1 July 2003
        // second. Swapped, From would get 2003 and the earlier To would be refused.
        m->pressButton(0, QStringLiteral("dFromDate"), window);
        m->pressButton(0, QStringLiteral("dToDate"), window);
        m->setData(m->index(0, m->columnOfField(QStringLiteral("vCertAward"))), QStringLiteral("Diploma"));
        window->cmdSave->click();
        drove = true;
        window->close();
        return int(QDialog::Accepted);
    });
    // For the reference list. Of the seeded applications, REF/3 belongs to another location, REF/2
    // is a temporary registration and REF/4 is foreign, which leaves REF/1. The next handler
    // serves the list of persons, where row 1 is Ada B Cole.
    dialogs.then(pickRow(1));
    dialogs.then(pickRow(1));
    dialogs.then(clickDate(QDate(2001, 9, 1)));
    dialogs.then(clickDate(QDate(2003, 7, 1)));
    // All handlers must be queued by now: the call opens the window, runs them and returns when
    // the window has closed, so the checks can follow directly.
    main.menuItem(QStringLiteral("mnuTrans"), 12)->trigger();
    QVERIFY(drove);
    QCOMPARE(pickedRef, QStringLiteral("REF/1"));
    // The saved notice is the one message of the whole road, so no step on the way raised a
    // refusal or a question.
    QCOMPARE(messages.texts(), QStringList{t::kSaved});
    QCOMPARE(sql(QStringLiteral("SELECT vHouseNo FROM regPBDtls WHERE npSno = 101")).toString(),
             QStringLiteral("12"));
    QCOMPARE(toDate(sql(QStringLiteral("SELECT dToDate FROM regPBTrgDtls WHERE nfkShareID = 101"))),
             QDate(2003, 7, 1));

    // Reopened through the toolbar, everything shows.
    QStringList shown;
    dialogs.then([&](QDialog* d) {
        auto* window = qobject_cast<frmPersonalBioData*>(d);
        if (!window)
            return int(QDialog::Rejected);
        // Typed in lower case on purpose: the search must still find REF/1.
        window->txtRefNo->setText(QStringLiteral("ref/1"));
        window->cmdSearch->click();
        EditableDetailGrid* m = window->trainingGrid()->model();
        // The texts are taken as displayed, so the stored date has to come back day first, as
        // 01/09/2001, and the name as the three stored parts joined by blanks.
        shown << window->txtFName->text() << window->txtRAHno->text() << window->dcbRACity->currentText()
              << (window->chkQlfMeet->isChecked() ? QStringLiteral("qualified") : QStringLiteral("-"))
              << m->data(m->index(0, m->columnOfField(QStringLiteral("dFromDate")))).toString()
              << m->data(m->index(0, m->columnOfField(QStringLiteral("vInstName")))).toString();
        window->close();
        return int(QDialog::Accepted);
    });
    // The toolbar leads to the same kind of window as menu item 12; the handler's cast would
    // reject another.
    main.toolbarButton(main.tbrActivities, QStringLiteral("PerBio"))->trigger();
    QCOMPARE(shown, (QStringList{QStringLiteral("Ada B Cole"), QStringLiteral("12"),
                                 QStringLiteral("Port Town"), QStringLiteral("qualified"),
                                 QStringLiteral("01/09/2001"), QStringLiteral("Polytechnic")}));
    // The inspection's search reads the technical director's mark.
    QCOMPARE(
        number(QStringLiteral("SELECT COUNT(*) FROM regTFURegShareholders a JOIN regPBDtls b"
                              " ON a.npCtrId = b.npCtrId AND a.vfkRefNo = b.vfkRefNo AND a.npSno = b.npSno"
                              " WHERE a.cTechDir = 'Y' AND b.cQualified = 'Y' AND a.npCtrId = 7")),
        1);

    // Item 13 stores the three figures.
    dialogs.then([&](QDialog* d) {
        // Expects the staff window this time. No person is chosen after the search, and the
        // figures are later looked up under 201, the first of the two staff.
        auto* window = qobject_cast<frmPerBioDataStaff*>(d);
        if (!window)
            return int(QDialog::Rejected);
        window->txtRefNo->setText(QStringLiteral("REF/1"));
        window->cmdSearch->click();
        window->cmdEdit->click();
        // The figures are typed as people write them and must be stored as numbers: "12 yrs" gives
        // 12, "1,500" gives 1500 with the comma taken as a thousands mark, and "2500.5" keeps its
        // fraction.
        window->txtYrExp->setText(QStringLiteral("12 yrs"));
        window->txtAvgSize->setText(QStringLiteral("1,500"));
        window->txtMaxSize->setText(QStringLiteral("2500.5"));
        window->cmdSave->click();
        window->close();
        return int(QDialog::Accepted);
    });
    main.menuItem(QStringLiteral("mnuTrans"), 13)->trigger();
    QCOMPARE(messages.texts().last(), t::kSaved);
    QSqlQuery q(cnVEK().database());
    QVERIFY(cnVEK().exec(
        q, QStringLiteral("SELECT nYrsExp, nAvgSize, nMaxSize FROM regStaffPbDtls WHERE npSno = 201")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 12.0);
    QCOMPARE(q.value(1).toDouble(), 1500.0);
    QCOMPARE(q.value(2).toDouble(), 2500.5);
}

VEK_TEST_MAIN(TestBiodataGrids)
#include "tst_biodatagrids.moc"
