// The checklist entry and the after-inspection checklist: the answer grid's click rules and
// mapping, the items an application lists, completion and status 15, the bound application, the
// letters and saves of several users at once.

#include "ChecklistFixture.h"
#include "OtherClerk.h"
#include "ReportTestSupport.h"
#include "RightsRecord.h"
#include "TestSupport.h"
#include "WindowDriver.h"

#include "intake/ChecklistEntries.h"
#include "intake/frmCheckListAfterInsp.h"
#include "intake/frmCheckListEntry.h"
#include "platform/db/ReadCheck.h"
#include "platform/report/crptVekReg.h"
#include "platform/ui/FlexGrid.h"
#include "shell/ReportControl.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

using namespace vek;
using namespace vek::test::intake;

namespace {

// Application (LOC1, 100, 1) "Acme Builders", REF/1: a first registration, local, type 5, class 2.
void insertApp(qint64 ctrId, qint64 serial, const QString& ref, const QDate& received, qint64 type = 5,
               qint64 classId = 2, const QVariant& subType = QVariant(), qint64 applType = 11)
{
    // The name and receipt number are built from the two keys, so contractor 100 with serial 1 is
    // "Firm 100-1", the text later tests look for in the windows and in the letter. The location
    // is fixed to LOC1 and the category to 1. A missing sub-type is bound as a typed Null of
    // LongLong, so the integer column gets NULL and not a 0 that would look like a chosen
    // sub-type.
    sql(QStringLiteral(
            "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vAppName, vReceiptNo, "
            "npApplTypeId, nCategoryId, nTypeId, nClassApplied, vCtrRefNo, dAppRecptDate, nSubTypeId, "
            "vAppAddress) VALUES ('LOC1', ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, '1 Main Street')"),
        {ctrId, serial, QStringLiteral("Firm %1-%2").arg(ctrId).arg(serial),
         QStringLiteral("R-%1-%2").arg(ctrId).arg(serial), applType, type, classId, ref, sqlDate(received),
         subType.isValid() ? subType : QVariant(QMetaType(QMetaType::LongLong))});
}

// Reads the application through the program's own lookup by reference, so the stores under test
// get the same fields a window would bind. The keys are compared because one reference can belong
// to several applications, as REG/79 does in a test below; a lookup that lands on another serial
// is reported as a failed set-up instead of a puzzling result later.
ChecklistApplication app(qint64 ctrId, qint64 serial, const QString& ref)
{
    const std::optional<ChecklistApplication> a = findApplicationByRef(cnVEK(), QStringLiteral("LOC1"), ref);
    if (!a || a->ctrId != ctrId || a->serial != serial)
        vek::test::failSetUp(QStringLiteral("application %1 not found").arg(ref));
    // An empty optional becomes a default application here, so a failed lookup is not
    // dereferenced; the failure itself has been reported above.
    return a.value_or(ChecklistApplication{});
}

// The grid's rows as "G:name" and "n text#id".
QStringList gridRows(const ChecklistAnswerGrid& g)
{
    // Flattens the grid into texts that a test can compare in one step. An item carries its number
    // within the group, its name and its id, as in "2 Tax certificate#1003"; the id is needed
    // because two items can bear the same name.
    QStringList out;
    // Row 0 is the heading, so a grid with no items has one row and gives an empty list.
    for (int r = 1; r < g.grid()->rows(); ++r)
        out << (g.isItemRow(r) ? QStringLiteral("%1 %2#%3")
                                     .arg(g.grid()->textMatrix(r, 0), g.grid()->textMatrix(r, 1))
                                     .arg(g.itemId(r))
                               : QStringLiteral("G:") + g.grid()->textMatrix(r, 1));
    return out;
}

// Builds an answer through checklistLine, so it obeys the same mapping as a line typed in the
// window: "Y" brings the date 10/03/2026, "N" has none, and the two empty texts become NA. The
// group id is 0, since the tests that use this helper look at items and answers, not at groups.
ChecklistLine line(qint64 item, bool yes)
{
    return checklistLine(item, 0,
                         {yes ? QStringLiteral("Y") : QStringLiteral("N"), yes ? QDate(2026, 3, 10) : QDate(),
                          QString(), QString()});
}

// Counts the status rows of one application, by default those of the completed checklist. A count
// rather than a yes or no is what lets the tests tell one status 15 from a second one written by
// mistake.
qint64 statuses(qint64 ctrId, qint64 serial, int code = kChecklistCompleteStatus)
{
    return count(QStringLiteral("regAppStatuses"),
                 QStringLiteral("npCtrId = ? AND npRegProcId = ? AND npStatusCode = ?"),
                 {ctrId, serial, code});
}

// A bare window hosting the answer grid, for the click rules.
struct GridHost
{
    // The order of the members matters. The window comes first because the grid and the editors
    // are created as its children and are deleted with it; the answers object comes last, so it is
    // built after the widgets it is given and is gone before they are.
    QWidget window;
    FlexGrid* grid = new FlexGrid(&window);
    QDateEdit* date = new QDateEdit(&window);
    QLineEdit* text = new QLineEdit(&window);
    bool editing = true;
    // The editing mode is handed over as a function that reads the member, not as a value, so a
    // test can set editing to false after the rows are filled and the next click already obeys it.
    ChecklistAnswerGrid answers{grid, date, text, [this] { return editing; }, &window};
    GridHost()
    {
        window.resize(900, 400);
        grid->setGeometry(0, 0, 900, 400);
        date->hide();
        text->hide();
        answers.setup();
        // Two items of one group give three rows below the heading: the group "Documents" in row
        // 1, item 1001 in row 2 and item 1002 in row 3. The tests that use this host address the
        // rows by these numbers.
        answers.showItems({{101, QStringLiteral("Documents"), 1001, QStringLiteral("Company registration")},
                           {101, QStringLiteral("Documents"), 1002, QStringLiteral("Tax certificate")}});
        // The window must be shown, since a child widget counts as visible only while its window
        // is; otherwise the checks on the editors' visibility could never find one open.
        window.show();
    }
};

} // namespace

// Every test starts from a fresh database with the seeded definitions and the application REF/1
// (LOC1, 100, 1), and runs once for each engine. The stores are tested directly for mapping,
// listing and completion, the windows through their buttons for what the clerk sees; the results
// are read back with plain SQL, so a store's own reading cannot hide a wrong write.
class TestChecklistEntry : public QObject
{
    Q_OBJECT
private slots:
    // The letters are written as PDF files into this directory unless the environment names
    // another, so the suite stops at once if it could not be created.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Data given to initTestCase is global in Qt Test: every test function is repeated for each
    // row added here, on top of its own data rows.
    void initTestCase_data() { test::addEngines(); }
    // Runs before each data row, not just once per function. The clerk is signed in after the
    // database is renewed, and his name is kept because the tests pass it to the stores and
    // compare it with the stamp on the status row.
    void init()
    {
        test::useFreshDatabase();
        m_user = test::signInAsAClerk(QStringLiteral("LOC1"));
        seedDefinitions();
        insertApp(100, 1, QStringLiteral("REF/1"), QDate(2026, 3, 5));
    }
    // Qt Test calls this after a failed row too. A QCOMPARE that fails returns from the test at
    // once, so a preview closed at the end of the test body would stay open just when a check went
    // wrong.
    void cleanup() { test::closePreviews(m_previews); }

    void clickRules_data();
    void clickRules();
    void editorsWriteBackOnFocusLossCellChangeAndScroll();
    void theKeyboardAnswersAsTheMouseDoes_data();
    void theKeyboardAnswersAsTheMouseDoes();
    void mapping_data();
    void mapping();
    void detailsAndRemarksAsStored_data();
    void detailsAndRemarksAsStored();
    void itemsOfAnApplication_data();
    void itemsOfAnApplication();
    void completion_data();
    void completion();
    void aFailingLastLineLeavesNothingAndKeepsEditing();
    void aChecklistWithoutItemsSaysWhereItemsAreDefined_data();
    void aChecklistWithoutItemsSaysWhereItemsAreDefined();
    void aSharedReferenceTouchesOnlyTheBoundApplicationAndKeepsItsSubType();
    void letterPreconditions_data();
    void letterPreconditions();
    void afterInspectionItemsAnswersAndLetter();
    void afterInspectionListsItemsOfTheFixedGroups();
    void openForWhileEditingWritesNothingUnderTheNewReference();
    void concurrentSavesOfOneChecklist();
    void aSaveOverLinesAnotherClerkSavedIsRefused_data();
    void aSaveOverLinesAnotherClerkSavedIsRefused();
    void anAfterInspectionSaveOverAnotherClerksLinesIsOneBoxOfferingToReadAgain_data();
    void anAfterInspectionSaveOverAnotherClerksLinesIsOneBoxOfferingToReadAgain();
    void afterAnAfterInspectionSaveARenameRefusedTheApplicationIsShownWhereItIsNow_data();
    void afterAnAfterInspectionSaveARenameRefusedTheApplicationIsShownWhereItIsNow();
    void aSaveOverAnApplicationAnotherClerkChangedIsRefused_data();
    void aSaveOverAnApplicationAnotherClerkChangedIsRefused();
    void theAnswerColumnsFitTheGridAndTheItemsReadWhole();

    // Last: what the suite's tests made the program write uses each right it proves.
    void theRightsItsPathsNeedAreUsed();

private:
    // One directory serves the whole run and is removed with the test object, so the PDF files in
    // it need names that differ between rows and engines.
    QTemporaryDir m_dir;
    // The previews the letter tests caught. They are held as QPointer, so one that is destroyed on
    // its own turns to null here instead of dangling. The letter tests expect exactly none or one,
    // so the list has to be empty when a row starts.
    QList<QPointer<QWidget>> m_previews;
    // The user the program signed in as: the stamp of what it writes.
    QString m_user;
};

// Item rows start with the date 01/03/2026, details "d" and remarks "r", so the column "after"
// shows both what a click changed and what it left alone. The last column names the editor that
// has to be open afterwards, empty for none.
void TestChecklistEntry::clickRules_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("submitted");
    QTest::addColumn<QString>("after"); // Submitted|Date|Details|Remarks after the click
    QTest::addColumn<QString>("editor");
    const int s = ChecklistAnswerGrid::kSubmitted, d = ChecklistAnswerGrid::kDate,
              t = ChecklistAnswerGrid::kDetails, r = ChecklistAnswerGrid::kRemarks;
    // A click on Submitted changes the answer alone: the date, details and remarks keep their
    // values, even where the answer turns to "N".
    QTest::newRow("empty Submitted becomes Y") << true << 2 << s << ""
                                               << "Y|01/03/2026|d|r"
                                               << "";
    QTest::newRow("Y becomes N") << true << 2 << s << "Y"
                                 << "N|01/03/2026|d|r"
                                 << "";
    QTest::newRow("N becomes Y") << true << 2 << s << "N"
                                 << "Y|01/03/2026|d|r"
                                 << "";
    // The click turns empty and "N" into "Y" and "Y" into "N". A text that is none of these is
    // left as it stands instead of being taken for an empty cell.
    QTest::newRow("another text stays") << true << 2 << s << "x"
                                        << "x|01/03/2026|d|r"
                                        << "";
    QTest::newRow("the date of a Y row opens the picker") << true << 2 << d << "Y"
                                                          << "Y|01/03/2026|d|r"
                                                          << "date";
    // An "N" has no date, so the click on its date cell opens no picker and empties what stood
    // there; the texts stay.
    QTest::newRow("the date of an N row empties") << true << 2 << d << "N"
                                                  << "N||d|r"
                                                  << "";
    // The details need an answer but not a "Y": an "N" row opens the text box as well, since that
    // is where the clerk says what is missing.
    QTest::newRow("details of an answered row open the text box") << true << 2 << t << "N"
                                                                  << "N|01/03/2026|d|r"
                                                                  << "text";
    // Without an answer the texts have no meaning, so a click on one of them empties details and
    // remarks together. The date cell is not touched by it.
    QTest::newRow("remarks of an unanswered row empty both") << true << 2 << r << ""
                                                             << "|01/03/2026||"
                                                             << "";
    QTest::newRow("viewing changes nothing") << false << 2 << s << "Y"
                                             << "Y|01/03/2026|d|r"
                                             << "";
    // Row 1 is the group row. The test fills no cells there, so the four empty parts of "|||" show
    // that the click wrote no "Y" into it.
    QTest::newRow("a group row changes nothing") << true << 1 << s << ""
                                                 << "|||"
                                                 << "";
}

// Calls cellClicked directly after moving the current cell, so the rules are tested without
// depending on pixel positions. The cells, the editor the grid reports as open and the visibility
// of both editors are compared, so an editor that is shown but not registered, or the reverse,
// fails too.
void TestChecklistEntry::clickRules()
{
    QFETCH(bool, editing);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, submitted);
    QFETCH(QString, after);
    QFETCH(QString, editor);
    GridHost h;
    // Group rows have no answer cells to fill.
    if (h.answers.isItemRow(row))
        h.answers.setCells(row, {submitted, QDate(2026, 3, 1), QStringLiteral("d"), QStringLiteral("r")});
    // Set after the cells are filled, so a viewing row still starts with an answer that a wrong
    // click could change.
    h.editing = editing;
    h.grid->setCurrentCell(row, col);
    h.answers.cellClicked();
    const AnswerCells c = h.answers.cells(row);
    // The date is taken from the grid's text, not from the AnswerCells, so the shown form
    // dd/MM/yyyy is checked along with the value.
    QCOMPARE(
        QStringList({c.submitted, h.grid->textMatrix(row, ChecklistAnswerGrid::kDate), c.details, c.remarks})
            .join(QLatin1Char('|')),
        after);
    const QString open = h.answers.openEditor() == h.date   ? QStringLiteral("date")
                         : h.answers.openEditor() == h.text ? QStringLiteral("text")
                                                            : QString();
    QCOMPARE(open, editor);
    QCOMPARE(h.date->isVisible(), editor == QLatin1String("date"));
    QCOMPARE(h.text->isVisible(), editor == QLatin1String("text"));
}

// An open editor holds the value until something closes it. Each part below closes it in another
// way (the current cell moves, the grid scrolls, the focus leaves) and checks that the value
// arrived in the cell the editor was opened on and that the editor is hidden.
void TestChecklistEntry::editorsWriteBackOnFocusLossCellChangeAndScroll()
{
    GridHost h;
    // Focus changes reach widgets of the active window, and the last part of this test depends on
    // the text box really gaining and losing the focus.
    QApplication::setActiveWindow(&h.window);
    h.answers.setCells(2, {QStringLiteral("Y"), QDate(2026, 3, 1), QString(), QString()});
    h.answers.setCells(3, {QStringLiteral("Y"), QDate(2026, 3, 1), QString(), QString()});
    const int date = ChecklistAnswerGrid::kDate, details = ChecklistAnswerGrid::kDetails;

    // Leaving the cell: the date goes into the cell it was opened on, kept as a date.
    h.grid->setCurrentCell(2, date);
    h.answers.cellClicked();
    // Setting the picker alone does not change the cell; the value is carried over when the
    // current cell moves in the next step.
    h.date->setDate(QDate(2026, 5, 6));
    h.grid->setCurrentCell(3, date);
    QCOMPARE(h.answers.cells(2).date, QDate(2026, 5, 6));
    // The text of the cell could look right while the value is lost, so the cell's data is also
    // read as a date.
    QCOMPARE(h.grid->cellData(2, date).toDate(), QDate(2026, 5, 6));
    // The move to row 3 must not carry the picker's date along: that row keeps its own 01/03/2026.
    QCOMPARE(h.answers.cells(3).date, QDate(2026, 3, 1));
    QVERIFY(!h.date->isVisible());

    // Scrolling.
    h.answers.cellClicked();
    // The current cell is still the date of row 3, so this second picker belongs to row 3 and
    // 08/07/2026 has to land there.
    h.date->setDate(QDate(2026, 7, 8));
    // The signal is emitted by hand because three rows in a window this high give nothing to
    // scroll.
    emit h.grid->scroll();
    QCOMPARE(h.answers.cells(3).date, QDate(2026, 7, 8));
    QVERIFY(!h.date->isVisible());

    // Losing the focus to another control (a button's click comes after the text is in the cell).
    QPushButton other(&h.window);
    other.show();
    h.grid->setCurrentCell(2, details);
    h.answers.cellClicked();
    QVERIFY(h.text->isVisible());
    h.text->setFocus();
    // The blanks around the word are typed on purpose. The cell keeps them as typed; trimming
    // happens later, when the cells are turned into a ChecklistLine.
    QTest::keyClicks(h.text, QStringLiteral(" typed "));
    // Stands for a press on a button such as Save: the text must be in the cell by the time the
    // other control has the focus, or a click handler reading the grid would miss the last typing.
    other.setFocus();
    QCOMPARE(h.grid->textMatrix(2, details), QStringLiteral(" typed "));
    QVERIFY(!h.text->isVisible());
}

// The same rules are listed for both windows. A row gives the mode, the cell, the answer before,
// the key with its modifiers, the text typed into an opened editor, and then the expected cells
// and editor.
void TestChecklistEntry::theKeyboardAnswersAsTheMouseDoes_data()
{
    QTest::addColumn<bool>("afterInspection");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("submitted"); // the Submitted cell before the key
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("typed"); // into the editor the key opened, then Enter
    QTest::addColumn<QString>("after"); // Submitted|Details after
    QTest::addColumn<QString>("editor");
    const int s = ChecklistAnswerGrid::kSubmitted, d = ChecklistAnswerGrid::kDate,
              t = ChecklistAnswerGrid::kDetails;
    const int none = Qt::NoModifier;
    for (const bool after : {false, true}) {
        // Starts a data row with the window kind already in its first column, so the lines below
        // begin with the editing flag. The window's name goes into the tag, which keeps the tags
        // of the two rounds apart.
        const auto row = [after](const char* rule) -> QTestData& {
            return QTest::newRow(
                       qPrintable((after ? QStringLiteral("after inspection: ") : QStringLiteral("entry: ")) +
                                  QLatin1String(rule)))
                   << after;
        };
        row("Y answers an empty Submitted cell") << true << s << "" << int(Qt::Key_Y) << none << ""
                                                 << "Y|d"
                                                 << "";
        row("N answers a Y") << true << s << "Y" << int(Qt::Key_N) << none << ""
                             << "N|d"
                             << "";
        // Shift with Y is just a capital letter and still answers, while Alt with Y, further down,
        // belongs to menus and access keys and must leave the cell alone.
        row("Shift and Y answer Y") << true << s << "N" << int(Qt::Key_Y) << int(Qt::ShiftModifier) << ""
                                    << "Y|d"
                                    << "";
        row("Space turns a Y into N as a click does") << true << s << "Y" << int(Qt::Key_Space) << none << ""
                                                      << "N|d"
                                                      << "";
        row("Space answers an empty cell Y") << true << s << "" << int(Qt::Key_Space) << none << ""
                                             << "Y|d"
                                             << "";
        row("Alt and Y answer nothing") << true << s << "" << int(Qt::Key_Y) << int(Qt::AltModifier) << ""
                                        << "|d"
                                        << "";
        // The letters answer in the Submitted column alone. Space, by contrast, acts on whichever
        // answer cell is current, as the rows after this one show.
        row("Y on the date cell answers nothing") << true << d << "N" << int(Qt::Key_Y) << none << ""
                                                  << "N|d"
                                                  << "";
        row("Space on the date of a Y row opens the picker")
            << true << d << "Y" << int(Qt::Key_Space) << none << ""
            << "Y|d"
            << "date";
        // The cell holds "d" already, and the typing goes behind it: "d" and " two copies" give "d
        // two copies". The editor column is empty because Enter has closed the box again.
        row("Space on the details opens the text box; Enter puts the typing in the cell")
            << true << t << "N" << int(Qt::Key_Space) << none << " two copies"
            << "N|d two copies"
            << "";
        row("viewing: Y changes nothing") << false << s << "" << int(Qt::Key_Y) << none << ""
                                          << "|d"
                                          << "";
        row("viewing: Space changes nothing") << false << s << "Y" << int(Qt::Key_Space) << none << ""
                                              << "Y|d"
                                              << "";
    }
}

// The answer cells of both checklist windows, reached from the keyboard: a key on the grid's
// current cell of the first item row (the window editing, or viewing) answers or opens its editor as
// a click does; what is typed into an editor the key opened goes into the cell with Enter, and the
// clerk is back in the grid.
void TestChecklistEntry::theKeyboardAnswersAsTheMouseDoes()
{
    QFETCH(bool, afterInspection);
    QFETCH(bool, editing);
    QFETCH(int, col);
    QFETCH(QString, submitted);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(QString, editor);
    test::Messages messages;
    std::unique_ptr<ChecklistEntryWindow> w;
    if (afterInspection) {
        // The typed pointer is needed for showFor, which is called on the after-inspection window;
        // the unique_ptr takes the ownership before that call, so a failing check later still
        // frees the window.
        auto* window = new frmCheckListAfterInsp;
        w.reset(window);
        window->showFor(QStringLiteral("REF/1"));
    } else {
        w = std::make_unique<frmCheckListEntry>();
        // The entry window is filled as a clerk would do it, with the reference typed and
        // searched.
        w->txtRefNo->setText(QStringLiteral("REF/1"));
        QVERIFY(w->cmdSearch_Click());
    }
    w->show();
    // Key events go to the widget with the focus, and a widget gets the focus only in an active
    // window, so the test waits for that before it presses anything.
    QVERIFY(QTest::qWaitForWindowActive(w.get(), test::kWaitMs));
    if (editing)
        w->cmdEdit->click();
    QCOMPARE(w->isEditing(), editing);
    ChecklistAnswerGrid* g = w->answers();
    // Looks for the first item row instead of assuming row 2, because the two windows list
    // different items and start with a group row.
    int row = 1;
    while (row < w->msfGrid->rows() && !g->isItemRow(row))
        ++row;
    QVERIFY(row < w->msfGrid->rows());
    // Written directly into the cells, in the viewing mode too, so that a key which wrongly
    // answers while viewing has something to change.
    g->setCells(row, {submitted, QDate(2026, 3, 1), QStringLiteral("d"), QString()});
    w->msfGrid->setCurrentCell(row, col);
    w->msfGrid->setFocus();
    QTest::keyClick(w->msfGrid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // This part runs for the rows that type into the text box. It also proves that the key gave
    // the box the focus, and that Enter returns it to the grid with the same cell current, so the
    // clerk can go on with the keys.
    if (!typed.isEmpty()) {
        QCOMPARE(g->openEditor(), static_cast<QWidget*>(w->txtHidden));
        QVERIFY(w->txtHidden->hasFocus());
        // The cursor goes to the end first; the expected text has the typing after what the cell
        // already held.
        QTest::keyClick(w->txtHidden, Qt::Key_End);
        QTest::keyClicks(w->txtHidden, typed);
        QTest::keyClick(w->txtHidden, Qt::Key_Return);
        QVERIFY(w->msfGrid->hasFocus());
        QCOMPARE(w->msfGrid->row(), row);
        QCOMPARE(w->msfGrid->col(), col);
    }
    const AnswerCells c = g->cells(row);
    QCOMPARE(c.submitted + u'|' + c.details, after);
    const QString open = g->openEditor() == w->dtpHidden   ? QStringLiteral("date")
                         : g->openEditor() == w->txtHidden ? QStringLiteral("text")
                                                           : QString();
    QCOMPARE(open, editor);
    QCOMPARE(w->txtHidden->isVisible(), editor == QLatin1String("text"));
    // Neither an answered nor an ignored key may put a message box in the clerk's way.
    QCOMPARE(messages.count(), 0);
    if (editing)
        w->cmdCancel->click();
}

// Each row is a stored answer and what the window shows for it. The third value decides as much as
// the others: a Null answer shows nothing at all, even where a date and a text are stored with it.
void TestChecklistEntry::mapping_data()
{
    QTest::addColumn<QVariant>("bSubmitted");
    QTest::addColumn<QDate>("stored");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("shown"); // Submitted|Date|Details
    QTest::newRow("Null shows empty") << QVariant() << QDate(2026, 1, 2) << "NA"
                                      << "||";
    QTest::newRow("true shows Y and the date") << QVariant(true) << QDate(2026, 1, 2) << "copy"
                                               << "Y|02/01/2026|copy";
    QTest::newRow("false hides the date") << QVariant(false) << QDate(2026, 1, 2) << "x"
                                          << "N||x";
    // The stored text is trimmed before it is compared with NA, so " NA " shows as an empty cell
    // too. A "Y" without a stored date is shown with an empty date and is not turned into "N".
    QTest::newRow("NA with blanks shows empty") << QVariant(true) << QDate() << " NA "
                                                << "Y||";
}

void TestChecklistEntry::mapping()
{
    QFETCH(QVariant, bSubmitted);
    QFETCH(QDate, stored);
    QFETCH(QString, details);
    QFETCH(QString, shown);
    ChecklistAnswer a;
    // An invalid QVariant stands for Null in the database. The answer is then left unset, which is
    // a third state besides true and false.
    if (bSubmitted.isValid())
        a.submitted = bSubmitted.toBool();
    a.subDate = stored;
    a.details = details;
    // Remarks are NA in every row, so the check below covers the remarks' way from NA to the empty
    // cell next to that of the details.
    a.remarks = QStringLiteral("NA");
    const AnswerCells c = answerCells(a);
    QCOMPARE(
        QStringList({c.submitted,
                     c.date.isValid() ? c.date.toString(QStringLiteral("dd/MM/yyyy")) : QString(), c.details})
            .join(QLatin1Char('|')),
        shown);
    QCOMPARE(c.remarks, QString());

    // And back: the date only for "Y", empty texts as NA, blanks trimmed (blanks only give the
    // empty text), quotes kept.
    const ChecklistLine yes = checklistLine(
        5, 7, {QStringLiteral(" y "), QDate(2026, 1, 2), QStringLiteral(" it's "), QStringLiteral("   ")});
    // The answer is read without regard to case or blanks: " y " counts as "Y". Remarks of three
    // blanks become the empty text and not NA, because NA is given for a cell that was empty
    // before trimming.
    QCOMPARE(yes, (ChecklistLine{5, 7, true, QDate(2026, 1, 2), QStringLiteral("it's"), QString()}));
    const ChecklistLine no =
        checklistLine(5, 7, {QStringLiteral("N"), QDate(2026, 1, 2), QString(), QString()});
    // The cells hold a date, but the answer is "N", so the line carries none; the two empty texts
    // become NA.
    QCOMPARE(no, (ChecklistLine{5, 7, false, QDate(), QStringLiteral("NA"), QStringLiteral("NA")}));
}

void TestChecklistEntry::detailsAndRemarksAsStored_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("stored");
    QTest::newRow("an empty cell stores NA") << QString() << QStringLiteral("NA");
    QTest::newRow("blanks only store the empty text") << QStringLiteral("   ") << QString();
    QTest::newRow("a text is stored trimmed") << QStringLiteral(" it's done ") << QStringLiteral("it's done");
    QTest::newRow("a typed NA stays NA") << QStringLiteral("NA") << QStringLiteral("NA");
}

// Saves one text as the details of item 1001 and as the remarks of item 1002, because the two
// columns are written separately and one could be right while the other is not.
void TestChecklistEntry::detailsAndRemarksAsStored()
{
    QFETCH(QString, cell);
    QFETCH(QString, stored);
    DbError e;
    // The field not under test is left empty and so stores NA, which differs from most of the
    // expected texts and would show up if the columns were swapped.
    const QList<ChecklistLine> lines{
        checklistLine(1001, 101, {QStringLiteral("Y"), QDate(2026, 3, 10), cell, QString()}),
        checklistLine(1002, 101, {QStringLiteral("N"), QDate(), QString(), cell})};
    QVERIFY2(ChecklistEntryStore(cnVEK()).save(app(100, 1, QStringLiteral("REF/1")), lines, 0, m_user,
                                               QDate(2026, 3, 12), nullptr, &e),
             qPrintable(e.message()));
    // The column name is put into the statement as text because a name cannot be bound as a
    // parameter; the item id is bound.
    const auto column = [](const char* name, qint64 item) {
        return sql(
            QStringLiteral("SELECT %1 FROM regAppChkLstDtls WHERE nfkCritDtlId = ?").arg(QLatin1String(name)),
            {item});
    };
    // The check for Null comes first since a Null also reads as an empty string, and the row with
    // blanks only would pass although nothing was stored.
    for (const QVariant& v : {column("vDetails", 1001), column("vRemarks", 1002)}) {
        QVERIFY(!v.isNull());
        QCOMPARE(v.toString(), stored);
    }
    // Shown again, NA and the empty text are both an empty cell.
    const QList<ChecklistAnswer> answers =
        ChecklistEntryStore(cnVEK()).answers(app(100, 1, QStringLiteral("REF/1")), &e);
    QCOMPARE(answers.size(), 2);
    // The first answer is that of item 1001, which carries the tested text in its details. A
    // stored NA is expected as an empty cell, the other texts as stored.
    QCOMPARE(answerCells(answers.at(0)).details, stored == QLatin1String("NA") ? QString() : stored);
}

// The variant picks a change to the seeded definitions, and the rows are what the grid then lists.
// The base has two items named "Tax certificate", 1003 in Accounts and 1002 in Documents, so
// mixing them up by name would be noticed through the id.
void TestChecklistEntry::itemsOfAnApplication_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QStringList>("rows");
    // The items and groups are every location's: 1005, saved last at LOC2, is listed.
    const QStringList base{
        "G:Accounts",          "1 Audited accounts#1006",     "2 Tax certificate#1003", "G:Documents",
        "1 Branch lease#1005", "2 Company registration#1001", "3 Tax certificate#1002"};
    QTest::newRow("Y and N listed, whichever location saved the item; unmarked and other type not")
        << 0 << base;
    QTest::newRow("another combination's later version changes nothing") << 1 << base;
    // The newer Documents version marks item 1007 alone, so the three older Documents items
    // disappear, while Accounts keeps the version it had.
    QTest::newRow("a later version of the group replaces that group only")
        << 2
        << QStringList{"G:Accounts", "1 Audited accounts#1006", "2 Tax certificate#1003", "G:Documents",
                       "1 Bank reference#1007"};
    QTest::newRow("another class lists its own marks")
        << 3 << QStringList{"G:Documents", "1 Company registration#1001"};
    QTest::newRow("no definition at the location lists nothing") << 4 << QStringList{};
    QTest::newRow("an item of no type or location belongs to every one")
        << 5
        << QStringList{"G:Accounts",
                       "1 Audited accounts#1006",
                       "2 Insurance#1009",
                       "3 Tax certificate#1003",
                       "G:Documents",
                       "1 Branch lease#1005",
                       "2 Company registration#1001",
                       "3 Tax certificate#1002"};
    QTest::newRow("a group saved last at another location is listed") << 6 << base;
    QTest::newRow("marks another location wrote into the location's checklist are listed") << 7 << base;
}

void TestChecklistEntry::itemsOfAnApplication()
{
    QFETCH(int, variant);
    QFETCH(QStringList, rows);
    if (variant == 1) {
        // This header is for application type 15, while REF/1 is of type 11. Its later date must
        // not push out the type 11 checklist.
        insertHeader(10, QStringLiteral("LOC1"), 15, 1, 101, QDate(2026, 6, 1));
        insertMark(10, 1, 1007, 2, QStringLiteral("Y"));
    } else if (variant == 2) {
        // The same header as in variant 1 apart from type 11 and the date, so now it does match
        // REF/1 and replaces the older Documents version.
        insertHeader(10, QStringLiteral("LOC1"), 11, 1, 101, QDate(2026, 5, 1));
        insertMark(10, 1, 1007, 2, QStringLiteral("Y"));
    } else if (variant == 3) {
        sql(QStringLiteral("UPDATE regProcessing SET nClassApplied = 3"));
    } else if (variant == 4) {
        sql(QStringLiteral("UPDATE regCheckList SET cpLocCode = 'LOC2'"));
    } else if (variant == 5) {
        // The row is inserted without a type and a location, so both are Null, which has to mean
        // "every one". The mark added for it is "N": items marked so are listed as well.
        sql(QStringLiteral("INSERT INTO regCritGrpDtl (npCritDtlID, nfkCritGrpId, vCritDetlDesc) VALUES "
                           "(1009, 102, 'Insurance')"));
        insertMark(2, 3, 1009, 2, QStringLiteral("N"));
    } else if (variant == 6) {
        sql(QStringLiteral("UPDATE regCritGrpMstr SET cpLocCode = 'LOC2'"));
    } else if (variant == 7) {
        sql(QStringLiteral("UPDATE regCheckListDtl SET cpLocCode = 'LOC2'"));
    }
    GridHost h;
    // GridHost starts with two items of its own, and they must not be mistaken for listed ones.
    h.answers.clearRows();
    DbError e;
    const std::optional<QList<ChecklistItem>> items =
        ChecklistEntryStore(cnVEK()).items(app(100, 1, QStringLiteral("REF/1")), &e);
    QVERIFY2(items, qPrintable(e.message()));
    h.answers.showItems(*items);
    QCOMPARE(gridRows(h.answers), rows);
    // Group names are shown in red. For the empty list both sides are false: there is no row 1 to
    // be coloured and none is expected.
    QCOMPARE(h.grid->cellForeColor(1, 1) == QColor(255, 0, 0), !rows.isEmpty());
    if (variant != 0)
        return;
    // The two items of one text keep their own answers.
    const ChecklistApplication a = app(100, 1, QStringLiteral("REF/1"));
    // Two of the five listed items are saved, with different answers under the same item name, so
    // answers matched by name instead of by id would end up in the wrong row.
    QVERIFY(ChecklistEntryStore(cnVEK()).save(a, {line(1002, true), line(1003, false)}, 0, m_user,
                                              QDate(2026, 3, 12)));
    h.answers.showAnswers(ChecklistEntryStore(cnVEK()).answers(a));
    // The rows are 1 Accounts, 2 item 1006, 3 item 1003, 4 Documents, 5 item 1005, 6 item 1001 and
    // 7 item 1002. So 1002's "Y" belongs in row 7 and 1003's "N" in row 3, and row 6, never saved,
    // stays empty.
    QCOMPARE(h.answers.cells(7),
             (AnswerCells{QStringLiteral("Y"), QDate(2026, 3, 10), QString(), QString()}));
    QCOMPARE(h.answers.cells(3), (AnswerCells{QStringLiteral("N"), QDate(), QString(), QString()}));
    QCOMPARE(h.answers.cells(6), AnswerCells{});
}

// A letter stands for one item: "YNY" is "Y" for 1001 and 1003 and "N" for 1002. "-" saves a list
// without lines, which differs from an empty second column, where no second save takes place. The
// last column is the number of status 15 rows expected in the end.
void TestChecklistEntry::completion_data()
{
    QTest::addColumn<QString>("first");  // answers of 1001, 1002, 1003 in the first save; "-" none
    QTest::addColumn<QString>("second"); // and in a second save; empty for none
    QTest::addColumn<int>("setup");      // 1: another application of the contractor has an open line,
                                         // 2: the application is already evaluated
    QTest::addColumn<int>("status15");
    QTest::newRow("all Y: lines and one status 15") << "YYY"
                                                    << "" << 0 << 1;
    QTest::newRow("one N: none") << "YNY"
                                 << "" << 0 << 0;
    QTest::newRow("fixed later: once") << "YNY"
                                       << "YYY" << 0 << 1;
    QTest::newRow("saved again: no second") << "YYY"
                                            << "YYY" << 0 << 1;
    QTest::newRow("an N after completion keeps the one row") << "YYY"
                                                             << "YNY" << 0 << 1;
    QTest::newRow("another application's open line is ignored") << "YYY"
                                                                << "" << 1 << 1;
    QTest::newRow("no items: none") << "-"
                                    << "" << 0 << 0;
    QTest::newRow("already evaluated: none") << "YYY"
                                             << "" << 2 << 0;
}

void TestChecklistEntry::completion()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, setup);
    QFETCH(int, status15);
    insertStatus(QStringLiteral("LOC1"), 100, 1, 11, QStringLiteral("REF/1"));
    if (setup == 1) {
        // The same contractor with serial 2. Its line on item 1001 is saved as "N", so a
        // completion check that looked at the contractor without the serial would find an open
        // line and hold back REF/1's status.
        insertApp(100, 2, QStringLiteral("REF/2"), QDate(2026, 1, 1));
        QVERIFY(ChecklistEntryStore(cnVEK()).save(app(100, 2, QStringLiteral("REF/2")), {line(1001, false)},
                                                  0, m_user, QDate(2026, 3, 1)));
    } else if (setup == 2) {
        // With status 20 on record the application counts as evaluated, and finished answers must
        // no longer add status 15.
        insertStatus(QStringLiteral("LOC1"), 100, 1, 20, QStringLiteral("NA"));
    }
    const ChecklistApplication a = app(100, 1, QStringLiteral("REF/1"));
    const QDate today(2026, 3, 12);
    for (const QString& answers : {first, second}) {
        if (answers.isEmpty())
            continue;
        QList<ChecklistLine> lines;
        // The place in the text gives the item: index 0 is 1001, index 2 is 1003. For "-" the
        // condition is false at once and the list stays empty, yet it is still saved.
        for (int i = 0; answers != QLatin1String("-") && i < answers.size(); ++i)
            lines << line(1001 + i, answers.at(i) == QLatin1Char('Y'));
        DbError e;
        QVERIFY2(ChecklistEntryStore(cnVEK()).save(a, lines, 0, m_user, today, nullptr, &e),
                 qPrintable(e.message()));
    }
    QCOMPARE(statuses(100, 1), status15);
    // The serial in the condition leaves out the line that setup 1 stored for the other
    // application. After two saves the count is still 3, because the second save updates the lines
    // instead of adding new ones.
    QCOMPARE(count(QStringLiteral("regAppChkLstDtls"), QStringLiteral("npRegProcId = 1")),
             first == QLatin1String("-") ? 0 : 3);
    if (status15 == 1) {
        // In these cases just one row with status 15 exists, so its values can be checked without
        // naming the application. The row takes the date given to the save, not the clock's, and
        // the application type 11 and user of the save.
        const QVariantList row = cnVEK().firstRowKept(
            QStringLiteral("SELECT dStatus_date, vDocRefNo, nAmount, vRemarks, nfkApplID, vfkUserId FROM "
                           "regAppStatuses WHERE npStatusCode = 15"),
            {});
        QCOMPARE(toDate(row.at(0)), today);
        QCOMPARE(row.at(1).toString(), QStringLiteral("NA"));
        QCOMPARE(row.at(2).toDouble(), 0.0);
        QCOMPARE(row.at(3).toString(), QStringLiteral("NA"));
        QCOMPARE(row.at(4).toLongLong(), 11);
        QCOMPARE(row.at(5).toString(), m_user);
    }
    // The second save sends item 1002 as "N" without a date. The date of the first answer must
    // survive in the table, although the window no longer shows it for an "N".
    if (first == QLatin1String("YYY") && second == QLatin1String("YNY")) {
        // The answer changed to N keeps its stored date; numbers stay as first given.
        QCOMPARE(toDate(sql(QStringLiteral("SELECT dSub_Date FROM regAppChkLstDtls WHERE npRegProcId = 1 AND "
                                           "nfkCritDtlId = 1002")))
                     .isValid(),
                 true);
        // Item 1003 was the third line of the first save and keeps number 3; the second save must
        // not number the lines anew.
        QCOMPARE(sql(QStringLiteral("SELECT npChkLstNo FROM regAppChkLstDtls WHERE npRegProcId = 1 AND "
                                    "nfkCritDtlId = 1003"))
                     .toLongLong(),
                 3);
    }
}

void TestChecklistEntry::aFailingLastLineLeavesNothingAndKeepsEditing()
{
    test::Messages messages;
    frmCheckListEntry w;
    test::WindowDriver d(&w);
    w.txtRefNo->setText(QStringLiteral("REF/1"));
    // Edit is pressed without a search before it: the window looks up the typed reference itself
    // and goes straight into the editing mode.
    d.click("cmdEdit");
    QVERIFY(w.isEditing());
    ChecklistAnswerGrid* g = w.answers();
    for (int r = 1; r < w.msfGrid->rows(); ++r)
        if (g->isItemRow(r))
            g->setCells(r, {QStringLiteral("Y"), QDate(2026, 3, 9), QStringLiteral("copy"), QString()});
    // The last item was removed from the master meanwhile: its line cannot be written.
    const int last = w.msfGrid->rows() - 1;
    // The row data hold the item flag, the item id and the group id. The flag stays true, so the
    // row is still saved as an item, but no item 999999 exists. Since it is the last row, the
    // lines before it are good ones and would remain if the save were not one transaction.
    w.msfGrid->setRowData(last, QVariantList{true, 999999, 101});
    // Drops earlier boxes, so the count below covers Save alone.
    messages.clear();
    d.click("cmdSave");
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.last().text != QLatin1String("Transaction completed successfuly"));
    QVERIFY(w.isEditing());
    QCOMPARE(d.commandButtons(), QStringLiteral("00011"));
    // What the clerk had typed is still in the grid, in the failing row as well, so he can correct
    // and save again without starting over.
    QCOMPARE(g->cells(last).details, QStringLiteral("copy"));
    // None of the good lines may remain, and no completion status either, since the two belong to
    // the same save.
    QCOMPARE(count(QStringLiteral("regAppChkLstDtls")), 0);
    QCOMPARE(statuses(100, 1), 0);
}

// Type, class and location decide why there is nothing to answer, and each cause has its own text
// after the shared opening. The last column is the window that text has to name; it is empty for
// the row with items.
void TestChecklistEntry::aChecklistWithoutItemsSaysWhereItemsAreDefined_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<qint64>("classId");
    QTest::addColumn<bool>("elsewhere"); // the checklists are another location's
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("window"); // where the clerk acts
    QTest::newRow("items defined for the class: saved")
        << qint64(5) << qint64(2) << false << entrytext::kSaved << QString();
    QTest::newRow("no checklist of the location: defined at the location, in Checklist Group Details")
        << qint64(5) << qint64(2) << true
        << entrytext::kSavedWithoutItems +
               entrytext::kNoChecklistHere.arg(QStringLiteral("LOC1"), QStringLiteral("first registration"),
                                               QStringLiteral("local"))
        << "Masters, Checklist Group Details";
    QTest::newRow("no item for the class: marked in Checklist Group Details")
        << qint64(5) << qint64(7) << false
        << entrytext::kSavedWithoutItems + entrytext::kNoItemForClass.arg(QStringLiteral("Class 7"))
        << "Masters, Checklist Group Details";
    // Class 3 does have a marked item, but it is not one for type 9. A message about missing marks
    // would send the clerk to the wrong window, so this cause is told apart from the one before
    // it.
    QTest::newRow("the items marked are another type's: made in Criteria Group Details")
        << qint64(9) << qint64(3) << false
        << entrytext::kSavedWithoutItems +
               entrytext::kNoItemOfType.arg(QStringLiteral("Class 3"), QStringLiteral("Electrical"))
        << "Masters, Criteria, Criteria Group Details";
}

// A checklist with nothing to answer is saved but can never give status 15: the user is told what
// is missing and the window where he mends it, never only that the save succeeded.
void TestChecklistEntry::aChecklistWithoutItemsSaysWhereItemsAreDefined()
{
    QFETCH(qint64, type);
    QFETCH(qint64, classId);
    QFETCH(bool, elsewhere);
    QFETCH(QString, told);
    QFETCH(QString, window);
    insertApp(400, 1, QStringLiteral("REF/400"), QDate(2026, 3, 5), type, classId);
    insertStatus(QStringLiteral("LOC1"), 400, 1, 11, QStringLiteral("REF/400"));
    if (elsewhere)
        sql(QStringLiteral("UPDATE regCheckList SET cpLocCode = 'LOC2'"));
    test::Messages messages;
    frmCheckListEntry w;
    test::WindowDriver d(&w);
    w.txtRefNo->setText(QStringLiteral("REF/400"));
    d.click("cmdEdit");
    QVERIFY(w.isEditing());
    ChecklistAnswerGrid* g = w.answers();
    // Answers every listed item with "Y". In the three cases without items there is no such row
    // and the loop changes nothing, so Save is pressed on an empty checklist.
    for (int r = 1; r < w.msfGrid->rows(); ++r)
        if (g->isItemRow(r))
            g->setCells(r, {QStringLiteral("Y"), QDate(2026, 3, 9), QString(), QString()});
    messages.clear();
    d.click("cmdSave");
    // The whole list is compared, so a second box, or the plain success text next to the
    // explanation, fails the test.
    QCOMPARE(messages.texts(), QStringList{told});
    // Status 15 is expected for the row with items alone: with no line to judge, a checklist must
    // not count as complete.
    QCOMPARE(statuses(400, 1), window.isEmpty() ? 1 : 0);
    // Guards the wording itself, since the expected text is built from the program's own constants
    // and would follow a change to them. An empty window name is contained in every text, so the
    // first row passes.
    QVERIFY(told.contains(window));
}

void TestChecklistEntry::aSharedReferenceTouchesOnlyTheBoundApplicationAndKeepsItsSubType()
{
    // An upgrading and a later review of a contractor of type 9 share the registration number.
    insertApp(300, 1, QStringLiteral("REG/79"), QDate(2026, 1, 5), 9, 2, QVariant(), 12);
    // The later of the two, with sub-type 92 and application type 15. The earlier one has no
    // sub-type, so a write to the wrong row shows in either direction: 92 lost here or a value
    // appearing there.
    insertApp(300, 2, QStringLiteral("REG/79"), QDate(2026, 2, 5), 9, 2, QVariant(92), 15);
    // The type 15 application needs a checklist of its own, or the window would list nothing for
    // it. One item, 1004, is marked for class 2.
    insertHeader(20, QStringLiteral("LOC1"), 15, 1, 101, QDate(2026, 3, 1));
    insertMark(20, 1, 1004, 2, QStringLiteral("Y"));
    test::Messages messages;
    frmCheckListEntry w;
    test::WindowDriver d(&w);
    // Typed in small letters and with a blank at the end, it still has to find REG/79.
    w.txtRefNo->setText(QStringLiteral("reg/79 "));
    d.click("cmdEdit");
    QVERIFY(w.application());
    // Two applications match the reference and the window binds the one received later, serial 2.
    QCOMPARE(w.application()->serial, 2);
    QCOMPARE(w.txtApplType->text(), QStringLiteral("review"));
    QCOMPARE(w.cmbSubType->currentText(), QStringLiteral("Lighting"));
    // While editing, the reference cannot be changed or searched by the clerk, which keeps the
    // binding fixed until Save or Cancel.
    QVERIFY(w.txtRefNo->isReadOnly());
    QVERIFY(!w.cmdSearch->isEnabled());
    QCOMPARE(gridRows(*w.answers()), (QStringList{"G:Documents", "1 Wiring licence#1004"}));
    w.answers()->setCells(2, {QStringLiteral("Y"), QDate(2026, 3, 9), QString(), QString()});
    // The box's text is never what Save uses.
    w.txtRefNo->setText(QStringLiteral("REF/1"));
    // REF/1 exists too, so a Save that looked the text up again would write to a real application
    // without an error. The counts further down would reveal it.
    d.click("cmdSave");
    QCOMPARE(messages.last().text, QStringLiteral("Transaction completed successfuly"));
    QCOMPARE(w.txtRefNo->text(), QStringLiteral("REG/79"));
    // A refused search shows the bound reference again and keeps the binding.
    w.txtRefNo->setText(QStringLiteral("NOPE"));
    d.click("cmdSearch");
    QCOMPARE(messages.last().text, QStringLiteral("Reference Number not found"));
    QCOMPARE(w.txtRefNo->text(), QStringLiteral("REG/79"));
    QCOMPARE(w.application()->serial, 2);
    QCOMPARE(count(QStringLiteral("regAppChkLstDtls"), QStringLiteral("npCtrId = 300 AND npRegProcId = 2")),
             1);
    // Together with the count before it, this shows that the one line written belongs to serial 2
    // and that neither serial 1 nor REF/1 got any.
    QCOMPARE(count(QStringLiteral("regAppChkLstDtls"), QStringLiteral("npCtrId <> 300 OR npRegProcId <> 2")),
             0);
    QCOMPARE(statuses(300, 2), 1);
    QCOMPARE(statuses(300, 1), 0);
    // Nobody touched the sub-type box, so the save has to write back the 92 it read and must not
    // clear it.
    QCOMPARE(
        sql(QStringLiteral("SELECT nSubTypeId FROM regProcessing WHERE npCtrId = 300 AND npRegProcId = 2"))
            .toLongLong(),
        92);
    QVERIFY(
        sql(QStringLiteral("SELECT nSubTypeId FROM regProcessing WHERE npCtrId = 300 AND npRegProcId = 1"))
            .isNull());
    // A sub-type chosen is saved.
    d.click("cmdEdit");
    // The box lists names while the table stores ids: "Wiring" is stored as 91.
    w.cmbSubType->setCurrentIndex(w.cmbSubType->findText(QStringLiteral("Wiring")));
    d.click("cmdSave");
    QCOMPARE(
        sql(QStringLiteral("SELECT nSubTypeId FROM regProcessing WHERE npCtrId = 300 AND npRegProcId = 2"))
            .toLongLong(),
        91);
}

// Four situations for each window: nothing saved, everything answered "Y", an open item while
// editing, and an open item after saving. The first three are refused with a text of their own;
// the last runs the letter.
void TestChecklistEntry::letterPreconditions_data()
{
    QTest::addColumn<bool>("afterInspection");
    QTest::addColumn<QString>("answers"); // of the listed items; "-" saves nothing
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("message"); // empty: the letter runs
    for (bool after : {false, true}) {
        const char* w = after ? "after inspection: " : "entry: ";
        QTest::newRow(qPrintable(QStringLiteral("%1no lines").arg(w)))
            << after << "-" << false << entrytext::kNoLines;
        // The entry lists five items, the after-inspection checklist four (Documents of every
        // location): one open of each, Tax certificate (1003) and Site photographs (2001).
        const char* all = after ? "YYYY" : "YYYYY";
        // The letters follow the grid's item rows, so the place of the "N" chooses the open item:
        // the third of four after inspection, the second of five in the entry. Both have a
        // namesake that is answered "Y", which the letter must leave out.
        const char* oneOpen = after ? "YYNY" : "YNYYY";
        QTest::newRow(qPrintable(QStringLiteral("%1no shortfalls").arg(w)))
            << after << all << false << entrytext::kNoShortfalls;
        QTest::newRow(qPrintable(QStringLiteral("%1editing").arg(w)))
            << after << oneOpen << true << entrytext::kSaveFirst;
        QTest::newRow(qPrintable(QStringLiteral("%1runs").arg(w))) << after << oneOpen << false << QString();
    }
}

void TestChecklistEntry::letterPreconditions()
{
    QFETCH(bool, afterInspection);
    QFETCH(QString, answers);
    QFETCH(bool, editing);
    QFETCH(QString, message);
    // Another application at another location with the same reference and an open line.
    sql(QStringLiteral(
        "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vAppName, vCtrRefNo, "
        "npApplTypeId, nCategoryId, nTypeId, nClassApplied) VALUES ('LOC2', 700, 1, 'Faraway', "
        "'REF/1', 11, 1, 5, 2)"));
    sql(QStringLiteral(
        "INSERT INTO regAppChkLstDtlsAfterInsp (cpLocCode, vfkRefNo, npChkLstNo, nfkCritDtlId, "
        "bSubmitted) VALUES ('LOC2', 'REF/1', 1, 2004, 0)"));
    sql(QStringLiteral(
        "INSERT INTO regAppChkLstDtls (cpLocCode, npCtrId, npRegProcId, npChkLstNo, nfkCritDtlId, "
        "bSubmitted) VALUES ('LOC2', 700, 1, 1, 1001, 0)"));
    // Has to be in place before Generate is clicked, since the preview appears during that click.
    test::catchPreviews(m_previews);
    test::Messages messages;
    std::unique_ptr<ChecklistEntryWindow> w;
    if (afterInspection)
        w = std::make_unique<frmCheckListAfterInsp>();
    else
        w = std::make_unique<frmCheckListEntry>();
    test::WindowDriver d(w.get());
    w->txtRefNo->setText(QStringLiteral("REF/1"));
    d.click("cmdEdit");
    // Counts item rows only, so the group rows between them do not use up a letter of the answers.
    int n = 0;
    for (int r = 1; r < w->msfGrid->rows(); ++r)
        if (w->answers()->isItemRow(r) && n < answers.size() && answers != QLatin1String("-"))
            w->answers()->setCells(r, {QString(answers.at(n++)), QDate(2026, 3, 9), QString(), QString()});
    // For "-" the editing is ended without saving, so the application has no stored lines at all.
    if (answers == QLatin1String("-"))
        d.click("cmdCancel");
    else
        d.click("cmdSave");
    // The lines are stored by now, so an open mode is the single reason left to refuse the letter.
    if (editing)
        d.click("cmdEdit");
    messages.clear();
    d.click("cmdGenerate");
    if (!message.isEmpty()) {
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().text, message);
        QCOMPARE(messages.last().title, QStringLiteral("VEK Registration System"));
        QCOMPARE(m_previews.size(), 0);
        return;
    }
    QCOMPARE(messages.count(), 0);
    QCOMPARE(m_previews.size(), 1);
    // The window kind and the engine are part of the name, so the PDF files of one run do not
    // overwrite each other. The environment variable lets them be kept after the run; the
    // temporary directory is removed.
    const QString pdf = qEnvironmentVariable("VEK_REPORT_OUTPUT_DIR", m_dir.path()) +
                        QStringLiteral("/letter-%1-%2.pdf")
                            .arg(afterInspection)
                            .arg(test::currentEngine() == Engine::SQLite ? "sqlite" : "pg");
    QString error;
    QVERIFY2(mainReportControl().lastDocument().writePdf(pdf, &error), qPrintable(error));
    // The PDF text is squeezed before it is searched, so the number, item and group of a line can
    // be looked for as one text although they stand in separate columns.
    const QString text = test::squeezed(test::pdfText(pdf));
    QVERIFY2(text.contains(QStringLiteral("Our reference: REF/1")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Firm 100-1")));
    QVERIFY(text.contains(QStringLiteral("Date: ") +
                          QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    // "Faraway" is the LOC2 application with the same reference. Its name would appear if the
    // letter were chosen by the reference without the location.
    QVERIFY(!text.contains(QStringLiteral("Faraway")));
    if (afterInspection) {
        // Items 2003, 2004, 2001, 2002 in grid order (Accounts, then Documents): the third, 2001, is
        // open; 2004's open line at LOC2 stays out.
        QVERIFY(text.contains(QStringLiteral("1. Site photographs Documents")));
        // Items 2001 and 2002 share this name and 2002 is answered "Y", so a count of 1 proves
        // that the letter goes by item and not by name.
        QCOMPARE(text.count(QStringLiteral("Site photographs")), 1);
        QVERIFY(!text.contains(QStringLiteral("Plant register")));
        QVERIFY(!text.contains(QStringLiteral("Remote item")));
    } else {
        // Audited accounts, Tax certificate (1003), Branch lease, Company registration, Tax
        // certificate (1002): the second, of group Accounts, is open.
        QVERIFY(text.contains(QStringLiteral("1. Tax certificate Accounts")));
        // Here the namesakes are 1003, open, and 1002, answered. One mention, under Accounts, is
        // the right one.
        QCOMPARE(text.count(QStringLiteral("Tax certificate")), 1);
        QVERIFY(!text.contains(QStringLiteral("Audited accounts")));
        QVERIFY(!text.contains(QStringLiteral("Company registration")));
    }
}

// Follows the after-inspection checklist from the listing through a save to the reload. The rows
// are 1 Accounts, 2 item 2003, 3 Documents, 4 item 2004, 5 item 2001 and 6 item 2002; the row
// numbers below refer to this order.
void TestChecklistEntry::afterInspectionItemsAnswersAndLetter()
{
    test::Messages messages;
    frmCheckListAfterInsp w;
    test::WindowDriver d(&w);
    w.showFor(QStringLiteral("REF/1"));
    QCOMPARE(w.txtFirmName->text(), QStringLiteral("Firm 100-1"));
    // Every location's items, 2004 saved last at LOC2 among them; the two "Site photographs" are two
    // rows.
    QCOMPARE(gridRows(*w.answers()),
             (QStringList{"G:Accounts", "1 Plant register#2003", "G:Documents", "1 Remote item#2004",
                          "2 Site photographs#2001", "3 Site photographs#2002"}));
    // The group id is kept in a column of width 0, so it travels with the row without being seen.
    // The save needs it, as the stored group 102 further down shows.
    QCOMPARE(w.msfGrid->textMatrix(2, frmCheckListAfterInsp::kGroupColumn), QStringLiteral("102"));
    QCOMPARE(w.msfGrid->colWidth(frmCheckListAfterInsp::kGroupColumn), 0);
    d.click("cmdEdit");
    w.answers()->setCells(5, {QStringLiteral("Y"), QDate(2026, 4, 1), QStringLiteral("front"), QString()});
    w.answers()->setCells(6, {QStringLiteral("N"), QDate(), QStringLiteral("back"), QString()});
    d.click("cmdSave");
    QCOMPARE(messages.last().text, QStringLiteral("Transaction completed successfuly"));
    // Every item row is written; an untouched one as not submitted with NA texts.
    QCOMPARE(count(QStringLiteral("regAppChkLstDtlsAfterInsp"), QStringLiteral("cpLocCode = 'LOC1'")), 4);
    // One text checks five columns of the untouched row 2: not submitted, details NA, remarks NA,
    // group 102, line number 1.
    QCOMPARE(
        sql(QStringLiteral("SELECT bSubmitted || '/' || vDetails || '/' || vRemarks || '/' || nfkCritGrpID "
                           "|| '/' || npChkLstNo FROM regAppChkLstDtlsAfterInsp WHERE nfkCritDtlId = 2003"))
            .toString(),
        QStringLiteral("0/NA/NA/102/1"));
    // Reloaded, the two rows of one text keep their own answers.
    d.click("cmdSearch");
    QCOMPARE(w.answers()->cells(5),
             (AnswerCells{QStringLiteral("Y"), QDate(2026, 4, 1), QStringLiteral("front"), QString()}));
    QCOMPARE(w.answers()->cells(6),
             (AnswerCells{QStringLiteral("N"), QDate(), QStringLiteral("back"), QString()}));
    QCOMPARE(statuses(100, 1), 0);
}

void TestChecklistEntry::afterInspectionListsItemsOfTheFixedGroups()
{
    // An item under the fixed group "key staff" (which names no location) beside the items of
    // the location's own groups.
    sql(QStringLiteral("INSERT INTO regAfterInspCritGrpDtl (npCritGrpDtlID, nfkCritGrpID, vCritGrpDtlDesc, "
                       "cpLocCode) VALUES (2005, 34, 'Staff certificates', 'LOC1')"));
    test::catchPreviews(m_previews);
    test::Messages messages;
    frmCheckListAfterInsp w;
    test::WindowDriver d(&w);
    // The new group "key staff" comes after Documents, so it takes row 7 and its item 2005 row 8.
    w.showFor(QStringLiteral("REF/1"));
    QCOMPARE(gridRows(*w.answers()),
             (QStringList{"G:Accounts", "1 Plant register#2003", "G:Documents", "1 Remote item#2004",
                          "2 Site photographs#2001", "3 Site photographs#2002", "G:key staff",
                          "1 Staff certificates#2005"}));
    d.click("cmdEdit");
    // Plant register (the location's group) and Staff certificates (the fixed group) stay open.
    for (int row : {4, 5, 6})
        w.answers()->setCells(row, {QStringLiteral("Y"), QDate(2026, 4, 1), QString(), QString()});
    w.answers()->setCells(8, {QStringLiteral("N"), QDate(), QStringLiteral("two missing"), QString()});
    d.click("cmdSave");
    QCOMPARE(messages.last().text, QStringLiteral("Transaction completed successfuly"));
    // The stored number runs on through all groups: item 2005 is shown as 1 in its group but is
    // the fifth item row, so it is stored with 5.
    QCOMPARE(sql(QStringLiteral("SELECT nfkCritGrpID || '/' || bSubmitted || '/' || vDetails || '/' || "
                                "npChkLstNo FROM regAppChkLstDtlsAfterInsp WHERE vfkRefNo = 'REF/1' AND "
                                "nfkCritDtlId = 2005"))
                 .toString(),
             QStringLiteral("34/0/two missing/5"));
    // The two open lines are item 2003, which nobody touched, and item 2005. An untouched item
    // counts as open and therefore goes into the letter.
    QCOMPARE(count(QStringLiteral("regAppChkLstDtlsAfterInsp"), QStringLiteral("bSubmitted = 0")), 2);

    messages.clear();
    d.click("cmdGenerate");
    QCOMPARE(messages.count(), 0);
    QCOMPARE(m_previews.size(), 1);
    const QString pdf = m_dir.path() + QStringLiteral("/after-inspection-fixed-group.pdf");
    QString error;
    QVERIFY2(mainReportControl().lastDocument().writePdf(pdf, &error), qPrintable(error));
    const QString text = test::squeezed(test::pdfText(pdf));
    // The letter numbers the shortfalls by themselves, so the items stored as 1 and 5 appear as 1
    // and 2, each followed by its group.
    QVERIFY2(text.contains(QStringLiteral("1. Plant register Accounts")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("2. Staff certificates key staff")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Site photographs")));
}

// Another part of the program can ask the window for a different reference while answers are being
// typed. Taking it over would save REF/1's answers under REF/B, so the request is ignored until
// the editing ends.
void TestChecklistEntry::openForWhileEditingWritesNothingUnderTheNewReference()
{
    insertApp(200, 1, QStringLiteral("REF/B"), QDate(2026, 3, 6));
    test::Messages messages;
    frmCheckListAfterInsp w;
    test::WindowDriver d(&w);
    w.showFor(QStringLiteral("REF/1"));
    d.click("cmdEdit");
    w.answers()->setCells(2, {QStringLiteral("Y"), QDate(2026, 4, 1), QString(), QString()});
    w.showFor(QStringLiteral("REF/B"));
    QCOMPARE(w.txtRefNo->text(), QStringLiteral("REF/1"));
    d.click("cmdSave");
    // The four lines, one for each listed item, are found under REF/1 alone.
    QCOMPARE(count(QStringLiteral("regAppChkLstDtlsAfterInsp"), QStringLiteral("vfkRefNo = 'REF/B'")), 0);
    QCOMPARE(count(QStringLiteral("regAppChkLstDtlsAfterInsp"), QStringLiteral("vfkRefNo = 'REF/1'")), 4);
    // Not editing: the window takes the new reference and shows it.
    w.showFor(QStringLiteral("REF/B"));
    QCOMPARE(w.txtFirmName->text(), QStringLiteral("Firm 200-1"));
    // REF/1's "Y" in this row must not be left standing when REF/B, which has no answers, is
    // shown.
    QCOMPARE(w.answers()->cells(2).submitted, QString());
}

// Four users save the same four items at once, 25 times each. The numbering and the one status row
// are read first and written afterwards, so two saves that overlap could give a number twice,
// write status 15 twice or wait for each other for good.
void TestChecklistEntry::concurrentSavesOfOneChecklist()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("several users at once: PostgreSQL");
    insertStatus(QStringLiteral("LOC1"), 100, 1, 11, QStringLiteral("REF/1"));
    const ChecklistApplication a = app(100, 1, QStringLiteral("REF/1"));
    const DataSource source = test::currentDataSource();
    constexpr int kUsers = 4;
    constexpr int kSaves = 25;
    // Guards the list of errors, the one thing the threads write in common; the application and
    // the data source are only read.
    QMutex mutex;
    QStringList errors;
    QList<QThread*> threads;
    for (int t = 0; t < kUsers; ++t)
        threads << QThread::create([&, t] {
            // Each thread opens its own connection, because a Qt database connection may be used
            // only in the thread that created it. The number in the name keeps the four apart.
            Connection conn(QStringLiteral("entry_%1").arg(t), source);
            ChecklistEntryStore store(conn);
            // A fixed seed for each user gives every thread the same sequence in each run, though
            // the way the threads interleave still varies.
            QRandomGenerator random(quint32(t + 1));
            for (int i = 0; i < kSaves; ++i) {
                QList<ChecklistLine> lines;
                // Each save lists the items in its own order; the last saves answer every item "Y".
                QList<qint64> items{1006, 1001, 1002, 1003};
                // Lines written in a different order by each save are what would let two
                // transactions hold a row each and wait for the other's, so the store has to cope
                // with any order it is given.
                std::shuffle(items.begin(), items.end(), std::mt19937(random.generate()));
                for (qint64 item : items)
                    lines << line(item, i == kSaves - 1 || random.bounded(3) > 0);
                DbError e;
                // The macros of Qt Test are not meant for failures inside such a thread, so the
                // errors are collected here and checked once all threads have ended.
                if (!store.save(a, lines, 0, QStringLiteral("u%1").arg(t), QDate(2026, 3, 12), nullptr, &e)) {
                    const QMutexLocker lock(&mutex);
                    errors << e.message();
                }
            }
        });
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        // The wait ends after 240000 ms, four minutes, so saves that block each other fail the
        // test instead of hanging it.
        QVERIFY(t->wait(240000));
        delete t;
    }
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    QCOMPARE(count(QStringLiteral("regAppChkLstDtls")), 4);
    // Four lines with four different numbers, the highest being 4: no number was given twice and
    // none was skipped.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT npChkLstNo) FROM regAppChkLstDtls")), 4);
    QCOMPARE(number(QStringLiteral("SELECT MAX(npChkLstNo) FROM regAppChkLstDtls")), 4);
    // Whichever save comes last of all is the last one of its user, and that one answers every
    // item "Y". So the final state is known although the order of the saves is not.
    QCOMPARE(count(QStringLiteral("regAppChkLstDtls"), QStringLiteral("bSubmitted = 1")), 4);
    QCOMPARE(statuses(100, 1), 1);
}

// Two clerks answer one checklist: the second, who read the lines before the first saved, is
// refused whatever the first changed or added, and the first one's lines stay as he saved them.
void TestChecklistEntry::aSaveOverLinesAnotherClerkSavedIsRefused_data()
{
    QTest::addColumn<bool>("added");
    QTest::newRow("a line another clerk answered") << false;
    QTest::newRow("a line another clerk added") << true;
}

void TestChecklistEntry::aSaveOverLinesAnotherClerkSavedIsRefused()
{
    QFETCH(bool, added);
    const ChecklistApplication a = app(100, 1, QStringLiteral("REF/1"));
    const QDate day(2026, 3, 12);
    QVERIFY(ChecklistEntryStore(cnVEK()).save(a, {line(1001, false)}, 0, m_user, day));
    auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
    // Filled while reading and handed back when saving, this is how the store can tell whether the
    // lines are still as the clerk saw them. Both clerks read before either one saves, so both
    // start from the same state.
    SetAsRead mine, theirs;
    ChecklistEntryStore(cnVEK()).answers(a, nullptr, &mine);
    ChecklistEntryStore(*clerk1).answers(a, nullptr, &theirs);
    QVERIFY(mine.known && theirs.known);
    // In one case the known line changes, in the other it stays and a second one appears. A check
    // that compared just the lines being saved would miss the second case.
    const QList<ChecklistLine> their = added ? QList<ChecklistLine>{line(1001, false), line(1002, true)}
                                             : QList<ChecklistLine>{line(1001, true)};
    DbError e;
    QVERIFY2(
        ChecklistEntryStore(*clerk1).save(a, their, 0, QStringLiteral("CLERK1"), day, nullptr, &e, &theirs),
        qPrintable(e.text));
    const int refusalsBefore = staleRefusals();
    QVERIFY(!ChecklistEntryStore(cnVEK()).save(a, {line(1001, false), line(1003, false)}, 0, m_user, day,
                                               nullptr, &e, &mine));
    QCOMPARE(e.kind, DbErrorKind::Conflict);
    QVERIFY2(e.text.startsWith(QStringLiteral("Another user (CLERK1) saved the checklist of REF/1 on ")),
             qPrintable(e.text));
    QCOMPARE(staleRefusals(), refusalsBefore + 1);
    // What remains is the first clerk's work: his two lines or his one, with exactly one "Y"
    // either way, on 1002 or on 1001.
    QCOMPARE(count(QStringLiteral("regAppChkLstDtls")), qint64(added ? 2 : 1));
    QCOMPARE(count(QStringLiteral("regAppChkLstDtls"), QStringLiteral("nfkCritDtlId = 1003")), qint64(0));
    QCOMPARE(count(QStringLiteral("regAppChkLstDtls"), QStringLiteral("bSubmitted = 1")), qint64(1));
    // The first clerk's next save over his own lands: the lines he saved are what he read.
    QVERIFY2(ChecklistEntryStore(*clerk1).save(a, {line(1003, true)}, 0, QStringLiteral("CLERK1"), day,
                                               nullptr, &e, &theirs),
             qPrintable(e.text));
    QCOMPARE(count(QStringLiteral("regAppChkLstDtls"), QStringLiteral("nfkCritDtlId = 1003")), qint64(1));
}

// Both checklist windows are narrower than the answer columns as designed: Details and Remarks
// give up width, so the grid does not scroll sideways while the clerk answers and the item names
// are never cut at their left.
// The after-inspection window reads REF/1's lines; another clerk saves a line of them; the window's
// Save is refused in one box that asks whether to read again: Yes shows his line in the viewing
// mode, No keeps what was typed. His line stays either way.
void TestChecklistEntry::anAfterInspectionSaveOverAnotherClerksLinesIsOneBoxOfferingToReadAgain_data()
{
    QTest::addColumn<bool>("readAgain");
    QTest::newRow("Yes: his lines are shown") << true;
    QTest::newRow("No: what was typed stays") << false;
}

void TestChecklistEntry::anAfterInspectionSaveOverAnotherClerksLinesIsOneBoxOfferingToReadAgain()
{
    QFETCH(bool, readAgain);
    test::Messages messages;
    frmCheckListAfterInsp w;
    test::WindowDriver d(&w);
    w.showFor(QStringLiteral("REF/1"));
    d.click("cmdEdit");
    // The first save creates the lines, so that the other clerk has something to change in row 2,
    // item 2003.
    w.answers()->setCells(2, {QStringLiteral("Y"), QDate(2026, 4, 1), QStringLiteral("mine"), QString()});
    d.click("cmdSave");
    QCOMPARE(messages.last().text, QStringLiteral("Transaction completed successfuly"));
    // The second Edit begins before the other clerk saves, so the state the window has read is out
    // of date by the time of the next Save.
    d.click("cmdEdit");

    auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
    AfterInspChecklistStore theirs(*clerk1);
    SetAsRead read;
    DbError e;
    // The other clerk reads properly before he saves, so his own save is accepted and the conflict
    // arises in the window alone.
    theirs.answers(QStringLiteral("LOC1"), QStringLiteral("REF/1"), &e, &read);
    QVERIFY(read.known);
    const std::optional<ChecklistApplication> theirApplication =
        findApplicationByRef(*clerk1, QStringLiteral("LOC1"), QStringLiteral("REF/1"), &e);
    QVERIFY2(theirApplication, qPrintable(e.text));
    QVERIFY2(theirs.save(*theirApplication,
                         {checklistLine(2003, 102,
                                        {QStringLiteral("N"), QDate(), QStringLiteral("CLERK1"), QString()})},
                         QStringLiteral("CLERK1"), QDate(2026, 4, 2), &e, &read),
             qPrintable(e.text));

    // Typed in row 5, not in the row the other clerk changed: the save is refused for the
    // checklist as a whole, not line by line.
    w.answers()->setCells(5, {QStringLiteral("Y"), QDate(2026, 4, 3), QStringLiteral("typed"), QString()});
    messages.clear();
    // The reply has to be set before the click, because the box is answered while Save is still
    // running.
    messages.answer(readAgain ? vb::Yes : vb::No);
    const int refusalsBefore = staleRefusals();
    d.click("cmdSave");
    QVERIFY2(messages.count() == 1, qPrintable(messages.texts().join(QStringLiteral(" || "))));
    const QString said = messages.last().text;
    QVERIFY2(said.startsWith(QStringLiteral("Another user (CLERK1) saved ")), qPrintable(said));
    QVERIFY2(said.endsWith(QStringLiteral("\n\n") + readchecktext::kReadAgain), qPrintable(said));
    QCOMPARE(staleRefusals(), refusalsBefore + 1);
    QCOMPARE(sql(QStringLiteral("SELECT vDetails FROM regAppChkLstDtlsAfterInsp WHERE nfkCritDtlId = 2003"))
                 .toString(),
             QStringLiteral("CLERK1"));
    QCOMPARE(count(QStringLiteral("regAppChkLstDtlsAfterInsp"), QStringLiteral("vDetails = 'typed'")),
             qint64(0));
    // After Yes the window is viewing and shows the other clerk's text; after No it is still
    // editing, with its own older "mine" in row 2 and the new typing in row 5, though neither has
    // been stored over his line.
    if (readAgain) {
        QVERIFY(!w.cmdSave->isEnabled());
        QCOMPARE(w.answers()->cells(2).details, QStringLiteral("CLERK1"));
        QVERIFY(w.answers()->cells(5).details != QLatin1String("typed"));
    } else {
        QVERIFY(w.cmdSave->isEnabled());
        QCOMPARE(w.answers()->cells(2).details, QStringLiteral("mine"));
        QCOMPARE(w.answers()->cells(5).details, QStringLiteral("typed"));
    }
}

// Each row is one statement run between Edit and Save. Changes to the application itself are
// refused; a change to another application, contractor 100, is not, and its answer 0 means that no
// question is expected.
void TestChecklistEntry::aSaveOverAnApplicationAnotherClerkChangedIsRefused_data()
{
    QTest::addColumn<QString>("theirs");  // another clerk's statement after the window's Edit
    QTest::addColumn<int>("answer");      // to the question whether to read again; 0: no refusal
    QTest::addColumn<QString>("subType"); // the sub-type stored afterwards
    QTest::addColumn<QString>("shown");   // the sub-type the window shows afterwards
    QTest::addColumn<QString>("refNo");   // the reference the window shows afterwards
    QTest::addColumn<QString>("told");    // the box after the stored data is read again
    QTest::newRow("a sub-type another clerk chose, Yes reads again")
        << "UPDATE regProcessing SET nSubTypeId = 91 WHERE npCtrId = 300" << int(vb::Yes) << "Wiring"
        << "Wiring"
        << "REG/79"
        << "";
    QTest::newRow("a sub-type another clerk chose, No keeps the typing")
        << "UPDATE regProcessing SET nSubTypeId = 91 WHERE npCtrId = 300" << int(vb::No) << "Wiring"
        << "Lighting"
        << "REG/79"
        << "";
    QTest::newRow("a category another clerk changed")
        << "UPDATE regProcessing SET nCategoryId = 2 WHERE npCtrId = 300" << int(vb::Yes) << ""
        << ""
        << "REG/79"
        << "";
    QTest::newRow("another application changed: the save lands")
        << "UPDATE regProcessing SET nCategoryId = 2 WHERE npCtrId = 100" << 0 << "Lighting"
        << "Lighting"
        << "REG/79"
        << "";
    // The reference changes as well, so reading again by the old one would find nothing. The
    // window has to show REG/80 and tell the clerk about the new name in a second box.
    QTest::newRow("renamed with a new class, Yes reads it under its new reference")
        << "UPDATE regProcessing SET vCtrRefNo = 'REG/80', nClassApplied = 3 WHERE npCtrId = 300"
        << int(vb::Yes) << ""
        << ""
        << "REG/80" << referencetext::kNowUnder.arg("REG/79", "REG/80");
    QTest::newRow("renamed with a new class, No keeps the typing")
        << "UPDATE regProcessing SET vCtrRefNo = 'REG/80', nClassApplied = 3 WHERE npCtrId = 300"
        << int(vb::No) << ""
        << "Lighting"
        << "REG/79"
        << "";
    QTest::newRow("removed, Yes empties the window")
        << "DELETE FROM regProcessing WHERE npCtrId = 300" << int(vb::Yes) << ""
        << ""
        << "" << referencetext::kGoneMeanwhile.arg("REG/79");
}

// Two clerks: the checklist entry writes the application's category and sub-type back only while
// they are stored as the window read them at Edit. Another clerk's change since refuses the Save in
// one box naming the application and asking whether to read again (Yes: the application as stored
// now, found by its location, contractor and serial whatever its reference has become, in the
// viewing mode, with nothing of the typing left; No: what was chosen stays); his change stays, and
// no line is written. Where the application is gone, Yes empties the window and says so.
void TestChecklistEntry::aSaveOverAnApplicationAnotherClerkChangedIsRefused()
{
    QFETCH(QString, theirs);
    QFETCH(int, answer);
    QFETCH(QString, subType);
    QFETCH(QString, shown);
    QFETCH(QString, refNo);
    QFETCH(QString, told);
    // Stored without a sub-type, so "Lighting", chosen below, is a real change that a wrongly
    // accepted save would leave in the table.
    insertApp(300, 1, QStringLiteral("REG/79"), QDate(2026, 2, 5), 9, 2, QVariant(), 11);
    test::Messages messages;
    frmCheckListEntry w;
    test::WindowDriver d(&w);
    w.txtRefNo->setText(QStringLiteral("REG/79"));
    d.click("cmdEdit");
    QVERIFY(w.application());
    w.cmbSubType->setCurrentIndex(w.cmbSubType->findText(QStringLiteral("Lighting")));
    w.answers()->setCells(2, {QStringLiteral("Y"), QDate(2026, 3, 9), QStringLiteral("typed"), QString()});
    w.txtRemarks->setPlainText(QStringLiteral("a remark typed"));
    auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
    DbError e;
    QVERIFY2(clerk1->exec(theirs, {}, &e), qPrintable(e.message()));
    messages.clear();
    // Where the save is expected to land, no reply is prepared, because no question should come.
    if (answer != 0)
        messages.answer(answer);
    d.click("cmdSave");
    // The first box is the refusal or the success text. Whatever follows it must be exactly the
    // one notice about the new reference or the removal, or nothing.
    QCOMPARE(messages.texts().mid(1), told.isEmpty() ? QStringList() : QStringList{told});
    // value(0) gives an empty record if no box came at all, so the test fails on the comparison
    // instead of reading past the end of the list.
    const QString said = messages.records().value(0).text;
    // The outer join keeps the application's row when it has no sub-type. The name is then Null
    // and reads as an empty text, as it does when the application itself was deleted.
    const QString subTypeStored =
        sql(QStringLiteral(
                "SELECT t.vTypeDesc FROM regProcessing p LEFT JOIN regContrTypes t ON t.npTypeId = "
                "p.nSubTypeId WHERE p.npCtrId = 300"))
            .toString();
    if (answer == 0) {
        QCOMPARE(said, QStringLiteral("Transaction completed successfuly"));
        // The line is stored with what was typed, so a change at contractor 100 did not get in the
        // way of contractor 300.
        QCOMPARE(count(QStringLiteral("regAppChkLstDtls"), QStringLiteral("vDetails = 'typed'")), qint64(1));
        QCOMPARE(subTypeStored, subType);
        return;
    }
    QVERIFY2(said.startsWith(QStringLiteral("Another user ")) && said.contains(QLatin1String("REG/79")) &&
                 said.endsWith(QStringLiteral("\n\n") + readchecktext::kReadAgain),
             qPrintable(said));
    // The refusal comes before the lines are kept: with the application changed, none of them may
    // remain either.
    QCOMPARE(count(QStringLiteral("regAppChkLstDtls")), qint64(0));
    QCOMPARE(subTypeStored, subType);
    // Save stays enabled after No, when the clerk is still editing, and is disabled after Yes,
    // when the window is viewing.
    QCOMPARE(w.cmdSave->isEnabled(), answer == vb::No);
    QCOMPARE(w.cmbSubType->currentText(), shown);
    QCOMPARE(w.txtRefNo->text(), refNo);
    if (answer == vb::No) {
        QCOMPARE(w.answers()->cells(2).details, QStringLiteral("typed"));
        QCOMPARE(w.txtRemarks->toPlainText(), QStringLiteral("a remark typed"));
        return;
    }
    // Read again: nothing typed is shown as if it were stored.
    QCOMPARE(w.txtRemarks->toPlainText(), QString());
    // The window is compared with the table as it is now, not with fixed values, so one check
    // serves the changed sub-type, the changed category and the rename. An empty row means that
    // the application was removed.
    const QVariantList stored = cnVEK().firstRowKept(
        QStringLiteral("SELECT vCtrRefNo, nCategoryId, vAppName FROM regProcessing WHERE npCtrId = 300"), {});
    if (stored.isEmpty()) {
        QVERIFY(!w.application());
        QCOMPARE(w.txtFirmName->text(), QString());
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("txtClass"))->text(), QString());
        // One row is the heading alone: the items of the removed application are gone as well.
        QCOMPARE(w.answers()->grid()->rows(), 1);
    } else {
        QVERIFY(w.application());
        QCOMPARE(w.application()->refNo, stored.value(0).toString());
        QCOMPARE(w.application()->categoryId, stored.value(1).toLongLong());
        QCOMPARE(w.txtFirmName->text(), stored.value(2).toString());
        // The grid may list other items than before, as after the change to class 3, so each item
        // row is checked for leftover typing rather than row 2 alone.
        for (int r = 1; r < w.answers()->grid()->rows(); ++r)
            if (w.answers()->isItemRow(r))
                QCOMPARE(w.answers()->cells(r).details, QString());
    }
    // A picture is saved only when the environment names a directory. The data row's tag goes into
    // the file name, with its blanks turned into hyphens.
    if (const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR"); !shots.isEmpty())
        w.grab().save(shots + QStringLiteral("/frmCheckListEntry-read-again-%1.png")
                                  .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
}

void TestChecklistEntry::afterAnAfterInspectionSaveARenameRefusedTheApplicationIsShownWhereItIsNow_data()
{
    QTest::addColumn<QString>("theirs"); // "rename" or "remove", on another clerk's connection
    QTest::addColumn<int>("beside");     // another application of the contractor (-1: none)
    QTest::newRow("renamed") << "rename" << -1;
    QTest::newRow("removed") << "remove" << -1;
    QTest::newRow("renamed, another of its type at its location under its reference")
        << "rename" << int(test::Beside::SameTypeHere);
    QTest::newRow("renamed, a later application at its location") << "rename" << int(test::Beside::LaterHere);
    QTest::newRow("renamed, another of its type at another location under its reference")
        << "rename" << int(test::Beside::SameTypeElsewhere);
}

// The after-inspection checklist offers the way back Check List Entry does. Another clerk renames or
// removes the application between the window's Edit and its Save: the save is refused in words and
// writes nothing; after OK, Cancel shows the application again where it is now, found by its
// location, contractor and serial whatever else the contractor has: under the new reference with its
// answers as stored and nothing typed (the remarks included), and says so; or, where it is gone,
// nothing of it, and says so. Edit and Save then act on it again.
void TestChecklistEntry::afterAnAfterInspectionSaveARenameRefusedTheApplicationIsShownWhereItIsNow()
{
    QFETCH(QString, theirs);
    QFETCH(int, beside);
    DbError e;
    // A line stored under REF/1 before the rename, so the test can tell whether the answers are
    // still found once the application has another reference.
    QVERIFY2(
        AfterInspChecklistStore(cnVEK()).save(
            app(100, 1, QStringLiteral("REF/1")),
            {checklistLine(2003, 102, {QStringLiteral("N"), QDate(), QStringLiteral("stored"), QString()})},
            m_user, QDate(2026, 4, 2), &e),
        qPrintable(e.text));
    // The applications added here are the ones a search by reference, type or latest date could
    // pick by mistake; -1 adds none.
    if (beside >= 0)
        test::addApplicationBeside(test::Beside(beside), QStringLiteral("LOC1"), 100, 1);
    test::Messages messages;
    frmCheckListAfterInsp w;
    test::WindowDriver d(&w);
    w.showFor(QStringLiteral("REF/1"));
    d.click("cmdEdit");
    QCOMPARE(w.answers()->cells(2).details, QStringLiteral("stored"));
    w.answers()->setCells(5, {QStringLiteral("Y"), QDate(2026, 4, 3), QStringLiteral("typed"), QString()});
    w.txtRemarks->setPlainText(QStringLiteral("a remark typed"));
    auto clerk = test::extraConnection(QStringLiteral("clerk1"));
    if (theirs == QLatin1String("rename"))
        test::renameApplication(*clerk, QStringLiteral("LOC1"), 100, 1, QStringLiteral("REF/1B"));
    else
        test::sql(
            QStringLiteral(
                "DELETE FROM regProcessing WHERE cpLocCode = 'LOC1' AND npCtrId = 100 AND npRegProcId = 1"),
            {}, clerk.get());
    // A check that fails inside a helper returns from the helper only, so the test has to stop
    // itself here. Going on would report follow-up errors instead of the cause.
    if (QTest::currentTestFailed())
        return;
    messages.clear();
    d.click("cmdSave");
    // Unlike a conflict over the lines, this refusal asks nothing: the reference no longer names
    // the application, and the window finds it again on Cancel.
    QCOMPARE(messages.texts(), QStringList{referencetext::kNoLongerNamed.arg(QStringLiteral("REF/1"))});
    QCOMPARE(count(QStringLiteral("regAppChkLstDtlsAfterInsp"), QStringLiteral("vDetails = 'typed'")),
             qint64(0));
    messages.clear();
    d.click("cmdCancel");
    QVERIFY(!w.cmdSave->isEnabled());
    QCOMPARE(w.txtRemarks->toPlainText(), QString());
    // The file name holds just "rename" or "remove", so the rows with a second application are
    // left out and do not overwrite the picture of the plain case.
    if (const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR"); !shots.isEmpty() && beside < 0)
        w.grab().save(shots + QStringLiteral("/frmCheckListAfterInsp-after-the-refusal-%1.png").arg(theirs));
    // With the application gone, the window keeps neither its reference nor its name nor its
    // items; the one remaining row is the heading.
    if (theirs == QLatin1String("remove")) {
        QCOMPARE(messages.texts(), QStringList{referencetext::kGoneMeanwhile.arg(QStringLiteral("REF/1"))});
        QVERIFY(!w.application());
        QCOMPARE(w.txtRefNo->text(), QString());
        QCOMPARE(w.txtFirmName->text(), QString());
        QCOMPARE(w.answers()->grid()->rows(), 1);
        return;
    }
    QCOMPARE(messages.texts(),
             QStringList{referencetext::kNowUnder.arg(QStringLiteral("REF/1"), QStringLiteral("REF/1B"))});
    QCOMPARE(w.txtRefNo->text(), QStringLiteral("REF/1B"));
    QVERIFY(w.application());
    // Location and serial are checked besides the reference, because a neighbouring application
    // may have been added that resembles this one in type or reference.
    QCOMPARE(w.application()->locCode, QStringLiteral("LOC1"));
    QCOMPARE(w.application()->serial, qint64(1));
    QCOMPARE(w.txtFirmName->text(), QStringLiteral("Firm 100-1"));
    // The stored answer came along to the new reference, while the refused typing in row 5 is
    // gone.
    QCOMPARE(w.answers()->cells(2).details, QStringLiteral("stored"));
    QCOMPARE(w.answers()->cells(5).details, QString());

    // Edit and Save act again, on the application under its new reference.
    d.click("cmdEdit");
    w.answers()->setCells(5, {QStringLiteral("Y"), QDate(2026, 4, 3), QStringLiteral("again"), QString()});
    messages.clear();
    d.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{entrytext::kSaved});
    // Both lines are found under the new reference: the one stored before the rename and the one
    // saved after it. So the second save continued the same checklist and did not begin another.
    QCOMPARE(count(QStringLiteral("regAppChkLstDtlsAfterInsp"),
                   QStringLiteral(
                       "cpLocCode = 'LOC1' AND vfkRefNo = 'REF/1B' AND vDetails IN ('stored', 'again')")),
             qint64(2));
}

// Adds up the real column widths and compares them with the visible part of the grid, in both
// windows. Room has to be found in the other columns, because the item column must keep its full
// width for the names to be readable.
void TestChecklistEntry::theAnswerColumnsFitTheGridAndTheItemsReadWhole()
{
    test::Messages messages;
    for (const bool afterInspection : {true, false}) {
        std::unique_ptr<ChecklistEntryWindow> w;
        if (afterInspection)
            w = std::make_unique<frmCheckListAfterInsp>();
        else
            w = std::make_unique<frmCheckListEntry>();
        w->show();
        // The sizes are final only once the window is on the screen; measured earlier, the
        // viewport could still have a width that the clerk never sees.
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), test::kWaitMs));
        FlexGrid* g = w->msfGrid;
        int shown = 0;
        for (int c = 0; c < g->cols(); ++c)
            shown += g->columnWidth(c);
        QVERIFY2(
            shown <= g->viewport()->width(),
            qPrintable(QStringLiteral("%1 px of columns in %2 px").arg(shown).arg(g->viewport()->width())));
        // The width is worked out with the grid's own font, so the check holds on machines with
        // other fonts or scaling.
        QCOMPARE(g->columnWidth(ChecklistAnswerGrid::kItem), twips(3000, g->font()));
        // A maximum of 0 means that the grid has nothing to scroll sideways, which also covers
        // room taken by anything beyond the columns.
        QCOMPARE(g->horizontalScrollBar()->maximum(), 0);
    }
}

// The rights the users' list gives for paths this suite drives (and the walk does not) are used by
// what its tests made the program write on the server.
void TestChecklistEntry::theRightsItsPathsNeedAreUsed()
{
    // Qt Test runs the slots in the order of their declaration, so this one sees what all the
    // tests before it wrote. Started by itself, it would lack their writes, and a test declared
    // after it would not be counted.
    vek::test::verifyTheSuiteUsesItsRights(QStringLiteral("tst_checklistentry"));
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included after it; without that the meta-object is undefined and the program does not
// link.
VEK_TEST_MAIN(TestChecklistEntry)
#include "tst_checklistentry.moc"
