/*
 * Drives grid cell editing from outside: an editor is placed over the current cell and filled from
 * it, its value is written back, and a popup month view can supply a date instead. The placers and
 * CommitCellEditor are given no row or column, so the grid's current cell is the state they share
 * and has to be set before each call. Tests that expect messages or dialogs create the recording
 * object before the action it is to catch. Tests that vary the locale set the process default
 * first and expect the same ids and dates under each.
 */
#include "TestSupport.h"

#include "platform/ui/DataCombo.h"
#include "shell/GridEditors.h"
#include "shell/frmdtpMonthView.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardItemModel>
#include <QTableView>

using namespace vek;

namespace {

// A data window as the placers expect it: three grids, each with its editors beside it.
class EditWindow : public QWidget
{
public:
    // Passing false leaves cmb2 null and creates no child of that name, which is how the error
    // test gets a window that lacks the editor its placer wants.
    explicit EditWindow(bool withCmb2 = true)
    {
        resize(480, 470);
        // The grids end at 210, 330 and 450 pixels and the next ones start at 220 and 340, so they
        // don't overlap and a position identifies one grid.
        msfGrid = makeGrid(QStringLiteral("msfGrid"), 10, 200);
        msfGridQual = makeGrid(QStringLiteral("msfGridQual"), 220, 110);
        msfGridExp = makeGrid(QStringLiteral("msfGridExp"), 340, 110);
        // The object names matter as much as the pointers: the placer test looks up grids and
        // editors with findChild by these strings.
        txtHidden = CreateTextEditor(this, QStringLiteral("txtHidden"));
        txtHiddenQual = CreateTextEditor(this, QStringLiteral("txtHiddenQual"));
        txtHiddenExp = CreateTextEditor(this, QStringLiteral("txtHiddenExp"));
        cmb1 = CreateListEditor(this, QStringLiteral("cmb1"));
        cmb3 = CreateListEditor(this, QStringLiteral("cmb3"));
        if (withCmb2)
            cmb2 = CreateListEditor(this, QStringLiteral("cmb2"));
        // cmb2 may be null here, so the loop has to check before it fills the list.
        for (QComboBox* c : {cmb1, cmb3, cmb2}) {
            if (!c)
                continue;
            // The same text twice, under two ids (as in two groups): the id decides.
            c->addItem(QStringLiteral("Metre"), qint64(7));
            // Index 1 and index 3 both read "Year", with ids 9 and 13. A search by text from the
            // top stops at 9, so only a lookup by id can reach 13.
            c->addItem(QStringLiteral("Year"), qint64(9));
            c->addItem(QStringLiteral("Percent"), qint64(11));
            c->addItem(QStringLiteral("Year"), qint64(13));
        }
        // This combo is built directly, so its name and its hidden state are set here too. Its ids
        // 101 and 102 don't occur in the other lists.
        dcb1 = new DataCombo(this);
        dcb1->setObjectName(QStringLiteral("dcb1"));
        dcb1->setItems({{QStringLiteral("Civil"), qint64(101)}, {QStringLiteral("Electrical"), qint64(102)}});
        // Without this the combo would appear as soon as the window is shown, and the check that
        // the other editors stay hidden would fail.
        dcb1->hide();
        dtpHidden = CreateDateEditor(this, QStringLiteral("dtpHidden"));
    }

    // Forty rows are more than the grid's height can show, so a test can scroll to row 20 and
    // beyond. Row 0 serves as the heading row in the tests.
    FlexGrid* makeGrid(const QString& name, int top, int height)
    {
        auto* g = new FlexGrid(this);
        g->setObjectName(name);
        g->setGeometry(10, top, 440, height);
        g->setRows(40);
        g->setCols(4);
        return g;
    }

    FlexGrid* msfGrid;
    FlexGrid* msfGridQual;
    FlexGrid* msfGridExp;
    QLineEdit* txtHidden;
    QLineEdit* txtHiddenQual;
    QLineEdit* txtHiddenExp;
    QComboBox* cmb1;
    QComboBox* cmb3;
    // The one editor pointer that can stay null; the constructor sets all the others.
    QComboBox* cmb2 = nullptr;
    DataCombo* dcb1;
    QDateEdit* dtpHidden;
};

using Placer = void (*)(QWidget*);

// Sets the default locale for the life of the guard.
class LocaleGuard
{
public:
    // The default applies to QLocale objects made afterwards, so the guard has to come before the
    // window under test.
    explicit LocaleGuard(const QString& name) { QLocale::setDefault(QLocale(name)); }
    // Goes back to the C locale, whatever was the default before. A guard inside another one would
    // therefore end the outer one's effect early.
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

// Clicks a day of the month the calendar shows, as a user would.
bool clickDay(QCalendarWidget* calendar, int day)
{
    // The clickable days live in a table view inside the calendar widget, found by its type.
    // Without one the function answers false.
    auto* view = calendar->findChild<QTableView*>();
    if (!view)
        return false;
    QAbstractItemModel* model = view->model();
    // Row 0 holds the weekday names. Days of the neighbouring months are shown too and the first
    // match wins: a 30 may belong to the month before, but a 15 can't, as the six weeks shown
    // reach at most the 14th of the next month and no earlier than the 22nd of the last.
    for (int r = 1; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex i = model->index(r, c);
            // Text that is no number converts to 0 and so never matches a day.
            if (i.data().toInt() == day) {
                // visualRect gives viewport coordinates, so the click has to go to the viewport
                // and not to the view itself.
                const QPoint at = view->visualRect(i).center();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                return true;
            }
        }
    return false;
}

} // namespace

// QTest columns hold their values by meta type, so the function pointer type has to be declared as
// one. The macro specialises a template and must stand at global scope, before the first addColumn
// that uses the type.
Q_DECLARE_METATYPE(Placer)

class TestGridEditors : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first and then calls the slot of the same name once for
    // each row it added.
    void eachPlacerPutsItsEditorOverItsGridsCell_data();
    void eachPlacerPutsItsEditorOverItsGridsCell();
    void editorFollowsTheCellOfAScrolledGrid();
    void placersWorkOnTheActiveChildWindowAndFocusTheEditor();
    void placingErrorsAreReportedAndStop_data();
    void placingErrorsAreReportedAndStop();
    void listEditorKeepsTheChosenId_data();
    void listEditorKeepsTheChosenId();
    void dateEditorRoundTripsDates_data();
    void dateEditorRoundTripsDates();
    void aDateEditorsRefusalNamesTheColumnItStandsIn();
    void calendarWritesTheClickedDateIntoItsTarget_data();
    void calendarWritesTheClickedDateIntoItsTarget();
    void calendarTakesTheFocusedControlAndOpensAtItsDate();
    void calendarClosedWithEscWritesNothing();
};

// Each row ties a placer to the grid whose current cell it reads and to the editor it moves.
// textBox is true for the three line edits, whose height follows the cell.
void TestGridEditors::eachPlacerPutsItsEditorOverItsGridsCell_data()
{
    QTest::addColumn<Placer>("placer");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("textBox");
    QTest::newRow("PlaceTxtHidden") << Placer(&PlaceTxtHidden) << "msfGrid"
                                    << "txtHidden" << true;
    QTest::newRow("PlaceCmb1") << Placer(&PlaceCmb1) << "msfGrid"
                               << "cmb1" << false;
    QTest::newRow("PlaceTxtHiddenQual") << Placer(&PlaceTxtHiddenQual) << "msfGridQual"
                                        << "txtHiddenQual" << true;
    QTest::newRow("PlaceCmb3") << Placer(&PlaceCmb3) << "msfGridQual"
                               << "cmb3" << false;
    QTest::newRow("PlaceTxtHiddenExp") << Placer(&PlaceTxtHiddenExp) << "msfGridExp"
                                       << "txtHiddenExp" << true;
    QTest::newRow("PlaceCmb2") << Placer(&PlaceCmb2) << "msfGridExp"
                               << "cmb2" << false;
    QTest::newRow("PlaceDcb1") << Placer(&PlaceDcb1) << "msfGrid"
                               << "dcb1" << false;
    QTest::newRow("PlaceDtpHidden") << Placer(&PlaceDtpHidden) << "msfGrid"
                                    << "dtpHidden" << false;
}

// Compares the editor's rectangle with the cell's after one placement. Cell (3, 2) is away from
// the first row and column, so an offset left out would show.
void TestGridEditors::eachPlacerPutsItsEditorOverItsGridsCell()
{
    QFETCH(Placer, placer);
    QFETCH(QString, grid);
    QFETCH(QString, editor);
    QFETCH(bool, textBox);
    EditWindow window;
    window.show();
    auto* g = window.findChild<FlexGrid*>(grid);
    QWidget* e = window.findChild<QWidget*>(editor);
    // Row heights are in twips: 600 at 15 twips to the pixel make the 40 pixels expected below.
    g->setRowHeight(3, 600); // a tall row: only text boxes take its height
    // The natural height of the editor, against which the lists and the date editor are measured
    // after placing.
    const int ownHeight = e->sizeHint().height();
    g->setCurrentCell(3, 2);
    test::Messages messages;
    placer(&window);
    QCOMPARE(messages.count(), 0);
    // The rectangle is relative to the grid. Grid and editor are children of the same window, so
    // adding the grid's position gives the editor's coordinates.
    const QRect cell = g->cellRect(3, 2);
    QVERIFY(e->isVisible());
    QVERIFY(e->isEnabled());
    QCOMPARE(e->x(), g->x() + cell.x());
    QCOMPARE(e->y(), g->y() + cell.y() - 2); // 35 twips above the cell
    QCOMPARE(e->width(), cell.width());
    QCOMPARE(e->height(), textBox ? cell.height() : ownHeight);
    // Guards the test itself: if the cell were as high as the editor's own hint, the height check
    // above could not tell the two cases apart.
    QVERIFY(cell.height() >= 38 &&
            cell.height() != ownHeight); // the row is 40 pixels, its grid line included
    // The other editors stay hidden.
    for (const char* other :
         {"txtHidden", "cmb1", "txtHiddenQual", "cmb3", "txtHiddenExp", "cmb2", "dcb1", "dtpHidden"})
        if (editor != QLatin1String(other))
            QVERIFY2(!window.findChild<QWidget*>(QLatin1String(other))->isVisible(), other);
}

void TestGridEditors::editorFollowsTheCellOfAScrolledGrid()
{
    EditWindow window;
    window.show();
    // With row 20 on top, row 22 is the third scrolled row shown, though it is far down in the
    // grid's numbering.
    window.msfGrid->setTopRow(20);
    window.msfGrid->setCurrentCell(22, 1);
    window.msfGrid->setTextMatrix(22, 1, QStringLiteral("7 yrs"));
    PlaceTxtHidden(&window);
    const QRect cell = window.msfGrid->cellRect(22, 1);
    // Shows that the grid did scroll. Unscrolled, row 22 would lie some 22 row heights down and
    // fail this bound.
    QVERIFY(cell.y() < 3 * cell.height() + window.msfGrid->viewport()->y());
    QCOMPARE(window.txtHidden->pos(), window.msfGrid->pos() + cell.topLeft() - QPoint(0, 2));
    QCOMPARE(window.txtHidden->text(), QStringLiteral("7 yrs"));
    // The window writes the edited text back.
    window.txtHidden->setText(QStringLiteral("8"));
    // The cell isn't passed: the text goes to the grid's current cell, still (22, 1), and the
    // editor is hidden again.
    CommitCellEditor(window.msfGrid, window.txtHidden);
    QCOMPARE(window.msfGrid->textMatrix(22, 1), QStringLiteral("8"));
    QVERIFY(window.txtHidden->isHidden());
}

void TestGridEditors::placersWorkOnTheActiveChildWindowAndFocusTheEditor()
{
    QMainWindow main;
    main.setObjectName(QStringLiteral("MDIVekReg"));
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    // Created without a parent because addSubWindow wraps the widget in a sub-window, which then
    // owns it.
    auto* first = new EditWindow;
    auto* second = new EditWindow;
    area->addSubWindow(first);
    area->addSubWindow(second);
    main.resize(1000, 700);
    main.show();
    main.activateWindow();
    // hasFocus() can only be true in an active window, so the test waits for activation before it
    // places anything.
    QVERIFY(QTest::qWaitForWindowActive(&main, test::kWaitMs));
    // The parent of an added widget is its QMdiSubWindow, which is what the work area activates.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second->parentWidget()));
    QCOMPARE(ActiveChildWindow(), second);
    second->msfGrid->setCurrentCell(2, 1);
    second->msfGrid->setTextMatrix(2, 1, QStringLiteral("abc"));
    PlaceTxtHidden();
    QVERIFY(second->txtHidden->isVisible());
    // Both windows have a txtHidden, so this shows that the placer searched the active child and
    // not the first match.
    QVERIFY(!first->txtHidden->isVisible());
    QVERIFY(second->txtHidden->hasFocus());
    QCOMPARE(second->txtHidden->text(), QStringLiteral("abc"));
}

void TestGridEditors::placingErrorsAreReportedAndStop_data()
{
    // The situation text is the key the test branches on. A text that matches no branch falls into
    // the last one, the cell that is no date.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("no active child window") << "no window"
                                            << "91: Object variable or With block variable not set";
    QTest::newRow("window without the editor") << "no cmb2"
                                               << "438: Object doesn't support this property or method";
    QTest::newRow("current cell in the header") << "header"
                                                << "30009: Invalid Row value";
    QTest::newRow("list without the cell's text") << "not in list"
                                                  << "383: 'Text' property is read-only";
    QTest::newRow("cell text that is no date") << "no date"
                                               << "13: Type mismatch";
}

void TestGridEditors::placingErrorsAreReportedAndStop()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    EditWindow window(situation != QStringLiteral("no cmb2"));
    window.show();
    // Both grids get a valid current cell first, so that each situation has just one thing wrong
    // with it.
    window.msfGrid->setCurrentCell(2, 1);
    window.msfGridExp->setCurrentCell(2, 1);
    test::Messages messages;
    // Stays null where the window has no such editor; the final check for a hidden editor is then
    // left out.
    QWidget* editor = nullptr;
    if (situation == QStringLiteral("no window")) {
        // No main window with child windows exists in this test, so a call without an argument
        // finds no active child even though the data window is shown.
        PlaceTxtHidden();
        editor = window.txtHidden;
    } else if (situation == QStringLiteral("no cmb2")) {
        PlaceCmb2(&window);
    } else if (situation == QStringLiteral("header")) {
        window.msfGrid->setRow(0);
        PlaceTxtHidden(&window);
        editor = window.txtHidden;
    } else if (situation == QStringLiteral("not in list")) {
        window.msfGrid->setTextMatrix(2, 1, QStringLiteral("Furlong"));
        PlaceCmb1(&window);
        editor = window.cmb1;
    } else {
        // Apart from the trailing letter this is a full date, so it must not be accepted by
        // reading only its beginning.
        window.msfGrid->setTextMatrix(2, 1, QStringLiteral("31.12.1999x"));
        PlaceDtpHidden(&window);
        editor = window.dtpHidden;
        // Moved over the cell, but not shown.
        QCOMPARE(editor->x(), window.msfGrid->x() + window.msfGrid->cellRect(2, 1).x());
    }
    // Comparing whole lists checks the count as well: one error gives one message, and the placer
    // goes no further.
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.last().title, kApplicationTitle);
    QCOMPARE(messages.last().icon, int(vb::Critical));
    if (editor)
        QVERIFY(editor->isHidden());
}

void TestGridEditors::listEditorKeepsTheChosenId_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("de_DE") << "de_DE";
    QTest::newRow("en_US") << "en_US";
}

void TestGridEditors::listEditorKeepsTheChosenId()
{
    QFETCH(QString, locale);
    const LocaleGuard guard(locale);
    EditWindow window;
    window.show();
    FlexGrid* g = window.msfGrid;
    // Every placement and commit in this test works on this one cell, so each step starts from
    // what the one before left in it.
    g->setCurrentCell(2, 1);

    // A cell that holds an id chooses that entry, even where another entry has the same text.
    SetCellChoice(g, 2, 1, QStringLiteral("Year"), qint64(13));
    PlaceCmb1(&window);
    // The text "Year" alone would give 9, the first entry of that name.
    QCOMPARE(window.cmb1->currentData().toLongLong(), 13);
    // Index 2 is "Percent" with id 11. The commit has to store both, since the next placement
    // chooses by the id.
    window.cmb1->setCurrentIndex(2);
    CommitCellEditor(g, window.cmb1);
    QCOMPARE(g->textMatrix(2, 1), QStringLiteral("Percent"));
    QCOMPARE(CellId(g, 2, 1).toLongLong(), 11);
    QVERIFY(window.cmb1->isHidden());
    PlaceCmb1(&window);
    QCOMPARE(window.cmb1->currentData().toLongLong(), 11);

    // A cell filled with text only chooses by its text, without regard to case.
    g->setTextMatrix(2, 1, QStringLiteral("metre"));
    PlaceCmb1(&window);
    // The cell held id 11 until its text was overwritten. Getting 7 shows that the old id no
    // longer counts once new text is set.
    QCOMPARE(window.cmb1->currentData().toLongLong(), 7);
    CommitCellEditor(g, window.cmb1);
    // The commit writes the entry's own spelling, so "metre" becomes "Metre", and the cell gains
    // the id it lacked.
    QCOMPARE(g->textMatrix(2, 1), QStringLiteral("Metre"));
    QCOMPARE(CellId(g, 2, 1).toLongLong(), 7);

    // An empty cell chooses nothing, and nothing chosen empties the cell.
    g->setTextMatrix(2, 1, QString());
    PlaceCmb1(&window);
    QCOMPARE(window.cmb1->currentIndex(), -1);
    CommitCellEditor(g, window.cmb1);
    QCOMPARE(g->textMatrix(2, 1), QString());
    QVERIFY(CellId(g, 2, 1).isNull());

    // The data-bound combo keeps its bound value.
    SetCellChoice(g, 2, 1, QStringLiteral("Electrical"), qint64(102));
    PlaceDcb1(&window);
    // The same round trip as for the plain lists, with boundValue in place of the item data: 102
    // comes in from the cell and 101 goes out.
    QCOMPARE(window.dcb1->boundValue().toLongLong(), 102);
    window.dcb1->setBoundValue(qint64(101));
    CommitCellEditor(g, window.dcb1);
    QCOMPARE(g->textMatrix(2, 1), QStringLiteral("Civil"));
    QCOMPARE(CellId(g, 2, 1).toLongLong(), 101);
}

void TestGridEditors::dateEditorRoundTripsDates_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QDate>("shown"); // invalid: today
    QTest::newRow("de_DE, a date") << "de_DE"
                                   << "31/12/1999" << QDate(1999, 12, 31);
    QTest::newRow("en_US, a date") << "en_US"
                                   << "31/12/1999" << QDate(1999, 12, 31);
    // 01/02/2003 is valid in either order. It must be read as 1 February in both locales, not as 2
    // January.
    QTest::newRow("de_DE, day before month") << "de_DE"
                                             << "01/02/2003" << QDate(2003, 2, 1);
    QTest::newRow("en_US, day before month") << "en_US"
                                             << "01/02/2003" << QDate(2003, 2, 1);
    QTest::newRow("a date from the database") << "de_DE"
                                              << "1999-12-31" << QDate(1999, 12, 31);
    QTest::newRow("short day and month") << "en_US"
                                         << "1/2/2003" << QDate(2003, 2, 1);
    QTest::newRow("empty cell") << "de_DE"
                                << "" << QDate();
    // Blanks count as an empty cell, not as text that is no date, so no message is expected.
    QTest::newRow("cell of blanks") << "en_US"
                                    << "   " << QDate();
}

void TestGridEditors::dateEditorRoundTripsDates()
{
    QFETCH(QString, locale);
    QFETCH(QString, cell);
    QFETCH(QDate, shown);
    const LocaleGuard guard(locale);
    EditWindow window;
    window.show();
    FlexGrid* g = window.msfGrid;
    g->setCurrentCell(4, 3);
    g->setTextMatrix(4, 3, cell);
    test::Messages messages;
    PlaceDtpHidden(&window);
    QCOMPARE(messages.count(), 0);
    QVERIFY(window.dtpHidden->isVisible());
    // An invalid date in the row stands for today, the date the editor takes for a cell without
    // one.
    const QDate expected = shown.isValid() ? shown : QDate::currentDate();
    QCOMPARE(window.dtpHidden->date(), expected);
    QCOMPARE(window.dtpHidden->displayFormat(), QStringLiteral("dd/MM/yyyy"));
    CommitCellEditor(g, window.dtpHidden);
    // The text is normalised on the way back: "1/2/2003" returns as "01/02/2003", and an empty
    // cell now holds today's date.
    QCOMPARE(g->textMatrix(4, 3), expected.toString(QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(CellDate(g, 4, 3), expected);
    // Placed again, the cell's own date comes back, not a re-reading of its text.
    PlaceDtpHidden(&window);
    QCOMPARE(window.dtpHidden->date(), expected);
    // The year 2000 is a leap year, so 29 February is a real date.
    window.dtpHidden->setDate(QDate(2000, 2, 29));
    CommitCellEditor(g, window.dtpHidden);
    QCOMPARE(g->textMatrix(4, 3), QStringLiteral("29/02/2000"));
    QCOMPARE(g->cellData(4, 3).toDate(), QDate(2000, 2, 29));
}

// A date typed into a cell's editor that is no date is refused in words that name the column the
// editor stands in, as its heading shows it, whichever column that is.
void TestGridEditors::aDateEditorsRefusalNamesTheColumnItStandsIn()
{
    EditWindow window;
    window.show();
    window.activateWindow();
    // Focus and typed keys reach the editor only while its window is active.
    QVERIFY(QTest::qWaitForWindowActive(&window, test::kWaitMs));
    FlexGrid* g = window.msfGrid;
    g->setTextMatrix(0, 2, QStringLiteral("Date Sent"));
    g->setTextMatrix(0, 3, QStringLiteral("Date Received"));
    test::Messages messages;
    // The same editor is placed in column 3 and then in column 2. A heading kept from the first
    // placement would show up as wrong in the second round.
    for (const int col : {3, 2}) {
        g->setCurrentCell(4, col);
        PlaceDtpHidden(&window);
        QVERIFY(window.dtpHidden->hasFocus());
        messages.clear();
        // Selects the whole date so that the typed text replaces it.
        QTest::keyClick(window.dtpHidden, Qt::Key_A, Qt::ControlModifier);
        // Day 31 and month 2 are each possible alone; only together are they no date.
        QTest::keyClicks(window.dtpHidden, QStringLiteral("31/02/2026"));
        CellEditorDate(window.dtpHidden);
        const QString heading = g->textMatrix(0, col);
        QVERIFY2(messages.count() >= 1, qPrintable(heading));
        // The number of messages is left open, but each one has to begin with the heading and must
        // not show the control's name.
        for (const QString& said : messages.texts())
            QVERIFY2(said.startsWith(heading) && !said.contains(QLatin1String("dtpHidden")),
                     qPrintable(said));
        window.dtpHidden->hide();
    }
}

void TestGridEditors::calendarWritesTheClickedDateIntoItsTarget_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("flex grid cell") << "flex grid";
    QTest::newRow("data grid cell") << "data grid";
    QTest::newRow("date picker") << "date picker";
    QTest::newRow("text box") << "text box";
}

void TestGridEditors::calendarWritesTheClickedDateIntoItsTarget()
{
    QFETCH(QString, target);
    const LocaleGuard guard(QStringLiteral("de_DE"));
    // The window is declared before its children on the stack, so they are destroyed first and it
    // never tries to delete them. The model likewise outlives the view that uses it.
    QWidget window;
    FlexGrid grid(&window);
    grid.setRows(4);
    grid.setCols(3);
    grid.setCurrentCell(2, 1);
    SetCellDate(&grid, 2, 1, QDate(1999, 12, 31));
    QStandardItemModel model(3, 2);
    // Stored as a date, not as text; the type is checked again after the click.
    model.setData(model.index(1, 1), QDate(1999, 12, 31));
    QTableView dataGrid(&window);
    dataGrid.setModel(&model);
    dataGrid.setCurrentIndex(model.index(1, 1));
    QDateEdit picker(QDate(1999, 12, 31), &window);
    QLineEdit text(QStringLiteral("31/12/1999"), &window);

    // The casts give the branches of the conditional one common type. The last branch takes any
    // target text not named before it.
    QWidget* control = target == QStringLiteral("flex grid")     ? static_cast<QWidget*>(&grid)
                       : target == QStringLiteral("data grid")   ? static_cast<QWidget*>(&dataGrid)
                       : target == QStringLiteral("date picker") ? static_cast<QWidget*>(&picker)
                                                                 : static_cast<QWidget*>(&text);
    frmdtpMonthView calendar(&window);
    calendar.setTarget(control);
    // It opens at the target's date.
    QCOMPARE(calendar.dtpMonView->selectedDate(), QDate(1999, 12, 31));
    test::Dialogs dialogs;
    bool frameless = false;
    // This runs while showAt is waiting for the popup, so the window flags are read and the day is
    // clicked before the call returns.
    dialogs.then([&](QDialog* d) -> int {
        auto* popup = static_cast<frmdtpMonthView*>(d);
        frameless = popup->windowFlags().testFlag(Qt::FramelessWindowHint);
        if (!clickDay(popup->dtpMonView, 15))
            return QDialog::Rejected;
        return popup->result();
    });
    // The calendar opened in December 1999, so day 15 gives 15 December. The date is both returned
    // and written to the target.
    QCOMPARE(calendar.showAt(QPoint(100, 100)), QDate(1999, 12, 15));
    QCOMPARE(dialogs.shown(), 1);
    QVERIFY(frameless);
    QVERIFY(!calendar.isVisible());
    const QDate expected(1999, 12, 15);
    if (control == &grid) {
        QCOMPARE(grid.textMatrix(2, 1), QStringLiteral("15/12/1999"));
        QCOMPARE(grid.cellData(2, 1).toDate(), expected);
    } else if (control == &dataGrid) {
        // The cell has to keep holding a date; text that merely converts to one would not pass.
        QCOMPARE(model.data(model.index(1, 1)).typeId(), QMetaType::QDate);
        QCOMPARE(model.data(model.index(1, 1)).toDate(), expected);
    } else if (control == &picker) {
        QCOMPARE(picker.date(), expected);
    } else {
        QCOMPARE(text.text(), QStringLiteral("15/12/1999"));
    }
}

void TestGridEditors::calendarTakesTheFocusedControlAndOpensAtItsDate()
{
    QWidget window;
    auto* other = new QLineEdit(QStringLiteral("01/01/2001"), &window);
    auto* grid = new FlexGrid(&window);
    grid->setGeometry(0, 40, 300, 100);
    grid->setRows(3);
    grid->setCurrentCell(1, 1);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window, test::kWaitMs));
    grid->setFocus();
    {
        // No target is set here: the calendar takes the control that has the focus when it is
        // made. The block destroys it before the second one is built.
        frmdtpMonthView calendar(&window);
        QCOMPARE(calendar.target(), grid);
        QCOMPARE(calendar.dtpMonView->selectedDate(), QDate::currentDate()); // an empty cell: today
    }
    other->setFocus();
    frmdtpMonthView calendar(&window);
    QCOMPARE(calendar.target(), other);
    QCOMPARE(calendar.dtpMonView->selectedDate(), QDate(2001, 1, 1));
    // At least 2715 x 2355 twips, and never smaller than the month needs.
    QVERIFY(calendar.width() >= 181 && calendar.height() >= 157);
    // Pixel sizes again come from 15 twips each: 2715 / 15 = 181 and 2355 / 15 = 157. The size
    // hint can ask for more.
    QVERIFY(calendar.width() >= calendar.dtpMonView->sizeHint().width());
}

void TestGridEditors::calendarClosedWithEscWritesNothing()
{
    QLineEdit text(QStringLiteral("31/12/1999"));
    frmdtpMonthView calendar;
    calendar.setTarget(&text);
    test::Dialogs dialogs;
    dialogs.then([](QDialog* d) {
        // A QDialog turns Esc into a rejection, and showAt then answers with a null date and
        // leaves the text as it was.
        QTest::keyClick(d, Qt::Key_Escape);
        return d->result();
    });
    QCOMPARE(calendar.showAt(QPoint(0, 0)), QDate());
    QCOMPARE(text.text(), QStringLiteral("31/12/1999"));
}

// The class with Q_OBJECT is defined in this source file, so its generated meta-object code has to
// be included here, after the class.
VEK_TEST_MAIN(TestGridEditors)
#include "tst_grideditors.moc"
