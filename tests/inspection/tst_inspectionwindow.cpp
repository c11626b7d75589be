// The inspection window driven through its controls: the states of each event, the search and the
// bound application, the header and workshop checks, the grids' cells and button cells, the row
// menu, Save (checked first, one transaction, a refused save keeps everything), Delete, Board Paper,
// CheckList Entry and closing, and a user's road from the main window.

#include "AppWindowDriver.h"
#include "InspectionFixture.h"
#include "TestSupport.h"

#include "inspection/BoardPaper.h"
#include "inspection/frmInspectionDetails.h"
#include "intake/frmCheckListAfterInsp.h"
#include "shell/MDIVekReg.h"
#include "shell/frmLOV.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace vek;
using namespace vek::test::inspection;
namespace t = vek::inspectiontext;

namespace vek {
void registerInspection();
void registerIntake();
} // namespace vek

namespace {

const QString kWindow = QStringLiteral("frmInspectionDetails");

struct Window : test::AppWindowDriver<frmInspectionDetails>
{
    explicit Window(frmInspectionDetails* existing = nullptr) : AppWindowDriver(kWindow, existing) {}
    // A header and workshop that pass every check.
    void fillTabs()
    {
        f()->txtTeamMem1->setText(QStringLiteral("INSPECTOR ONE"));
        f()->txtTeamMem2->setText(QStringLiteral("INSPECTOR TWO"));
        f()->txtApplTmName1->setText(QStringLiteral("OWNER"));
        f()->txtApplTmPos1->setText(QStringLiteral("DIRECTOR"));
        f()->txtApplTmName2->clear();
        f()->txtApplTmPos2->clear();
        f()->txtOLStreet->setText(QStringLiteral("MAIN STREET"));
        f()->txtOLHNo->setText(QStringLiteral("HOUSE 4"));
        f()->txtOLDesc->setText(QStringLiteral("BLUE DOOR"));
        f()->txtOLProfOwn->setText(QStringLiteral("DEED"));
        f()->dcbOLTown->setBoundValue(kPortTown);
        f()->dtpInspDt->setDate(QDate(2026, 3, 4));
        f()->txtLocAddrL1->setText(QStringLiteral("YARD 1"));
        f()->txtLocAddrL2->setText(QStringLiteral("RIVER ROAD"));
        f()->txtLocProofOwn->setText(QStringLiteral("LEASE"));
        f()->txtOtherInfo->setPlainText(QStringLiteral("NONE"));
    }
    // Fills every inspection cell of the declared rows of REF/11.
    void inspectRows()
    {
        for (int row = 0; row < 2; ++row) {
            type(f()->office->model(), row, "nActualSize", "12");
            type(f()->office->model(), row, "nActualRooms", "2");
            type(f()->office->model(), row, "vEqpcond", "G");
            for (const char* field : {"vEmpProof", "vPresDep", "vWPNo", "vRegProof"})
                type(f()->staff->model(), row, field, QStringLiteral("X"));
            for (const char* field : {"vSP", "vWP", "cWPSO"})
                type(f()->staff->model(), row, field, QStringLiteral("Y"));
        }
        EditableDetailGrid* e = f()->equipment->model();
        type(e, 0, "nActualQty", "2");
        type(e, 0, "vEqpCond", "G");
        for (const char* field : {"cSeen", "cOrigCard", "cVerified"})
            type(e, 0, field, "Y");
        type(e, 0, "nEqpActage", "3");
        type(e, 0, "nEqpEstage", "5");
        type(e, 0, "cWorkGrd", "W");
        type(f()->safetyGear->model(), 0, "nActualQty", "10");
        type(f()->safetyGear->model(), 0, "nEqpActage", "1");
    }
    void menu(QWidget* grid, bool add)
    {
        f()->gridMenu->activate(static_cast<DetailGridView*>(grid));
        (add ? f()->gridMenu->mnuAdd : f()->gridMenu->mnuDel)->trigger();
    }
    // Buttons NEDSC, the four frames, the office grid and the project grid unlocked.
    QString state() const
    {
        const auto on = [](bool b) { return b ? QLatin1Char('1') : QLatin1Char('0'); };
        return commandButtons() + QLatin1Char(' ') + on(f()->framITD->isEnabled()) +
               on(f()->framATDI->isEnabled()) + on(f()->framOL->isEnabled()) +
               on(f()->frLocationOIWS->isEnabled()) + QLatin1Char(' ') +
               on(!f()->office->model()->isLocked()) + on(!f()->projectModel->isLocked());
    }
};

} // namespace

class TestInspectionWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerInspection();
        registerIntake();
    }
    void initTestCase_data() { test::addEngines(); }
    void init()
    {
        test::useFreshDatabase();
        test::signIn();
        seed();
        declareRows();
        declareRows(8, QStringLiteral("REF/12"), 12);
        for (const auto& [ctr, ref] :
             QList<std::pair<int, QString>>{{7, "REF/11"}, {8, "REF/12"}, {9, "REF/15"}})
            sql(QStringLiteral("INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, "
                               "npStatusCode, vDocRefNo) VALUES ('LOC1', ?, 11, 1, 11, ?)"),
                {ctr, ref});
        sql(QStringLiteral(
            "INSERT INTO regFUProjInsp (npSno, cpLocCode, npCtrId, vfkRefNo, nfkProjID, nLocId, "
            "vGenWkDes, vProjStatus) VALUES (1, 'LOC1', 8, 'REF/12', 801, 1, 'WORKS', 'C')"));
    }
    void cleanup() { setBoardPaperHandler({}); }

    void statesOfEachEvent_data();
    void statesOfEachEvent();
    void aRefusedSearchKeepsTheLoadedApplication_data();
    void aRefusedSearchKeepsTheLoadedApplication();
    void headerAndWorkshopChecks_data();
    void headerAndWorkshopChecks();
    void aTownTypedOutsideTheListIsRefused();
    void gridsRefuseBadCellsAndStampSafetyGear();
    void declaredCellsTakeValuesOnlyOnAddedRows();
    void buttonCellsOutsideEntry();
    void theRowMenuObeysTheMode();
    void saveChecksEveryRowFirst();
    void aFailedSaveKeepsTheScreenAndASecondSaveWritesOnce();
    void deleteAsksAndKeepsTheDeclaredRows();
    void boardPaper();
    void checkListEntryOpensTheChecklistOnTheReference();
    void aUsersRoadFromTheMainWindow();
};

void TestInspectionWindow::statesOfEachEvent_data()
{
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("state"); // NEDSC frames(4) grids(office, projects unlocked)
    QTest::addColumn<QString>("flags"); // adding, editing, found

    QTest::newRow("opens viewing") << "REF/11"
                                   << ""
                                   << "11100 0000 00"
                                   << "000";
    QTest::newRow("search while viewing") << "REF/11"
                                          << "search"
                                          << "11100 0000 00"
                                          << "001";
    QTest::newRow("new") << "REF/11"
                         << "new"
                         << "00011 1111 10"
                         << "101";
    QTest::newRow("edit, upgrading: projects open") << "REF/12"
                                                    << "edit"
                                                    << "00011 1111 11"
                                                    << "011";
    QTest::newRow("edit, review without projects") << "REF/15"
                                                   << "edit"
                                                   << "00011 1111 10"
                                                   << "011";
    QTest::newRow("edit refused") << "REF/OL"
                                  << "edit"
                                  << "11100 0000 00"
                                  << "000";
    QTest::newRow("edit then cancel clears the flag") << "REF/12"
                                                      << "edit cancel"
                                                      << "11100 0000 00"
                                                      << "001";
    QTest::newRow("new then save clears the flag") << "REF/11"
                                                   << "new fill save"
                                                   << "11100 0000 00"
                                                   << "001";
    QTest::newRow("edit then search stays editing") << "REF/11"
                                                    << "edit search"
                                                    << "00011 1111 10"
                                                    << "011";
    QTest::newRow("close while editing is refused") << "REF/11"
                                                    << "edit close"
                                                    << "00011 1111 10"
                                                    << "011";
}

void TestInspectionWindow::statesOfEachEvent()
{
    QFETCH(QString, ref);
    QFETCH(QString, events);
    QFETCH(QString, state);
    QFETCH(QString, flags);
    Window w;
    test::Messages boxes;
    for (const QString& e : events.split(u' ', Qt::SkipEmptyParts)) {
        if (e == QLatin1String("search"))
            w.search(ref);
        else if (e == QLatin1String("new")) {
            w.f()->txtRefNo->setText(ref);
            w.click("cmdNew");
        } else if (e == QLatin1String("edit"))
            w.edit(ref);
        else if (e == QLatin1String("cancel"))
            w.click("cmdCancel");
        else if (e == QLatin1String("fill")) {
            w.fillTabs();
            w.inspectRows();
        } else if (e == QLatin1String("save"))
            w.click("cmdSave");
        else if (e == QLatin1String("close")) {
            w.f()->close();
            QVERIFY(w.f()->isVisible());
            QCOMPARE(boxes.last().text, QStringLiteral("Click Save/Cancel before proceeding"));
        }
    }
    QCOMPARE(w.state(), state);
    const auto on = [](bool b) { return b ? QLatin1Char('1') : QLatin1Char('0'); };
    QCOMPARE(QString() + on(w.f()->blnAdding()) + on(w.f()->blnEditing()) + on(w.f()->blnRefFound()), flags);
}

void TestInspectionWindow::aRefusedSearchKeepsTheLoadedApplication_data()
{
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("message");
    QTest::newRow("another location") << "REF/OL" << t::kNotFound;
    QTest::newRow("temporary") << "REF/13" << t::kNotFound;
    QTest::newRow("stale") << "REF/ST" << t::kNotFound;
    QTest::newRow("no technical director") << "REF/ND" << t::kTechDirNotMet;
    QTest::newRow("named director, no middle name")
        << "REF/NQ"
        << "The Technical Director \r\nADA  COLE\r\n have not fulfilled the Qualification Meet\r\n"
           "Cannot Proceed";
}

void TestInspectionWindow::aRefusedSearchKeepsTheLoadedApplication()
{
    QFETCH(QString, ref);
    QFETCH(QString, message);
    Window w;
    test::Messages boxes;
    w.search(QStringLiteral("REF/12"));
    QCOMPARE(w.f()->txtFirmName->text(), QStringLiteral("UPCO"));
    w.search(ref);
    QCOMPARE(boxes.last().text, message);
    QCOMPARE(boxes.last().title, t::kTitle);
    QVERIFY(!w.f()->blnRefFound());
    QCOMPARE(w.f()->txtRefNo->text(), QStringLiteral("REF/12"));
    QCOMPARE(w.f()->txtFirmName->text(), QStringLiteral("UPCO"));
    QCOMPARE(w.f()->boundKey().ctrId, 8);
    QCOMPARE(w.f()->projectRows()->recordCount(), 1);
    // Delete and Board Paper act on the bound application only; nothing bound: they focus the box.
    Window empty;
    empty.search(ref);
    int calls = 0;
    setBoardPaperHandler([&](const BoardPaperRequest&) { ++calls; });
    boxes.clear();
    empty.click("cmdDelete");
    empty.click("cmdGenerate");
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(calls, 0);
}

void TestInspectionWindow::headerAndWorkshopChecks_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("tab");
    QTest::newRow("1 team member i") << "txtTeamMem1" << t::kTeamMem1 << 0;
    QTest::newRow("2 team member ii") << "txtTeamMem2" << t::kTeamMem2 << 0;
    QTest::newRow("3 applicant's name") << "txtApplTmName1" << t::kApplTmName1 << 0;
    QTest::newRow("4 applicant's position") << "txtApplTmPos1" << t::kApplTmPos1 << 0;
    QTest::newRow("6 street") << "txtOLStreet" << t::kStreet << 0;
    QTest::newRow("7 house, two blanks") << "txtOLHNo"
                                         << "House No./Building/Floor  cannot be blank" << 0;
    QTest::newRow("8 description") << "txtOLDesc" << t::kDescription << 0;
    QTest::newRow("9 proof of ownership") << "txtOLProfOwn" << t::kProofOfOwn << 0;
    QTest::newRow("10 town") << "dcbOLTown" << t::kTown << 0;
    QTest::newRow("11 inspection date") << "dtpInspDt" << t::kInspDate << 0;
    QTest::newRow("workshop address 1") << "txtLocAddrL1" << t::kAddress1 << 1;
    QTest::newRow("workshop address 2") << "txtLocAddrL2" << t::kAddress2 << 1;
    QTest::newRow("workshop proof") << "txtLocProofOwn" << t::kWorkshopProof << 1;
    QTest::newRow("workshop other information") << "txtOtherInfo" << t::kOtherInfo << 1;
}

void TestInspectionWindow::headerAndWorkshopChecks()
{
    QFETCH(QString, box);
    QFETCH(QString, message);
    QFETCH(int, tab);
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("REF/11"));
    w.fillTabs();
    w.inspectRows();
    QWidget* control = w.control(box);
    if (auto* e = qobject_cast<QLineEdit*>(control))
        e->setText(QStringLiteral("   "));
    else if (auto* p = qobject_cast<QPlainTextEdit*>(control))
        p->setPlainText(QStringLiteral(" "));
    else if (auto* c = qobject_cast<DataCombo*>(control))
        c->setEditText(QString());
    else if (auto* d = qobject_cast<QDateEdit*>(control))
        d->setDate(d->minimumDate());
    w.f()->SSTabEvalInspAppDetails->setCurrentIndex(4);
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, message);
    QCOMPARE(boxes.last().title, t::kTitle);
    QCOMPARE(w.f()->SSTabEvalInspAppDetails->currentIndex(), tab);
    QVERIFY(w.focusIsIn(control));
    QVERIFY(w.f()->cmdSave->isEnabled());
    QCOMPARE(rows("regAppInspection"), 0);
    // Check 5 has filled the second person's boxes before any later check.
    if (tab == 1 || message == t::kStreet) {
        QCOMPARE(w.f()->txtApplTmName2->text(), QStringLiteral("NA"));
        QCOMPARE(w.f()->txtApplTmPos2->text(), QStringLiteral("NA"));
    }
}

void TestInspectionWindow::aTownTypedOutsideTheListIsRefused()
{
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("REF/11"));
    w.fillTabs();
    w.inspectRows();
    w.f()->dcbOLTown->setEditText(QStringLiteral("NOWHERE"));
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kFromList);
    QCOMPARE(rows("regAppInspection"), 0);
    w.f()->dcbOLTown->setEditText(QStringLiteral("hill town"));
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    QCOMPARE(number("SELECT nLocId FROM regAppInspection"), 12);
}

void TestInspectionWindow::gridsRefuseBadCellsAndStampSafetyGear()
{
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("REF/11"));
    EditableDetailGrid* e = w.f()->equipment->model();
    QVERIFY(!Window::type(e, 0, "nActualQty", "-1"));
    QCOMPARE(boxes.last().text, QStringLiteral("Actual Quantity cannot be less than zero"));
    QVERIFY(w.f()->equipment->recordset()->valueAt(0, "nActualQty").isNull());
    QVERIFY(Window::type(e, 0, "nActualQty", "12abc"));
    QCOMPARE(w.f()->equipment->recordset()->valueAt(0, "nActualQty").toDouble(), 12.0);
    QVERIFY(!Window::type(w.f()->office->model(), 0, "vEqpcond", "g"));
    QCOMPARE(boxes.last().text, QStringLiteral("Enter (B)ad/(G)ood only"));
    // Safety gear: an accepted actual age stamps the hidden columns; a refused one stamps nothing.
    EditableDetailGrid* g = w.f()->safetyGear->model();
    Recordset* rs = w.f()->safetyGear->recordset();
    QVERIFY(!Window::type(g, 0, "nEqpActage", "-2"));
    QVERIFY(rs->valueAt(0, "vEqpCond").isNull());
    QVERIFY(Window::type(g, 0, "nEqpActage", "4"));
    QStringList stamped;
    for (const char* field : {"vEqpCond", "cSeen", "cOrigCard", "cVerified", "nEqpEstage", "cWorkGrd"})
        stamped << rs->valueAt(0, field).toString();
    QCOMPARE(stamped, QStringList({"G", "Y", "Y", "Y", "0", "Y"}));
}

void TestInspectionWindow::declaredCellsTakeValuesOnlyOnAddedRows()
{
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("REF/11"));
    EditableDetailGrid* s = w.f()->staff->model();
    QVERIFY(!Window::type(s, 0, "vStaffName", "RENAMED"));
    QVERIFY(!w.pick(s, 0, "vCritDetlDesc", 0));
    QCOMPARE(w.f()->staff->recordset()->valueAt(0, "vStaffName").toString(), QStringLiteral("FAY"));
    w.menu(w.f()->staff->view(), true);
    QVERIFY(Window::type(s, 2, "vStaffName", "NEW MAN"));
    QVERIFY(w.pick(s, 2, "vCritDetlDesc", 1));
    QCOMPARE(w.f()->staff->recordset()->valueAt(2, "nfkPosition").toLongLong(), kEngineer);
}

void TestInspectionWindow::buttonCellsOutsideEntry()
{
    Window w;
    test::Messages boxes;
    w.search(QStringLiteral("REF/11"));
    QVERIFY(!w.f()->equipment->model()->pressButton(0, QStringLiteral("vCritDetlDesc"), w.f()));
    QCOMPARE(boxes.last().text, QStringLiteral("Click New/Edit before proceeding"));
    boxes.clear();
    QVERIFY(!w.f()->staff->model()->pressButton(0, QStringLiteral("vProf_Qualify_Name"), w.f()));
    QCOMPARE(boxes.count(), 0);
    // While editing, the qualification list of the location confirms another qualification.
    w.edit(QStringLiteral("REF/11"));
    QVERIFY(w.pick(w.f()->staff->model(), 1, "vProf_Qualify_Name", 2));
    QCOMPARE(w.f()->staff->recordset()->valueAt(1, "nConfQlfId").toLongLong(), kMsc);
}

void TestInspectionWindow::theRowMenuObeysTheMode()
{
    Window w;
    test::Messages boxes;
    w.search(QStringLiteral("REF/11"));
    w.menu(w.f()->staff->view(), true);
    QCOMPARE(boxes.last().text, QStringLiteral("Please click New or Edit before proceeding"));
    boxes.clear();
    w.f()->staff->view()->setCurrentIndex(w.f()->staff->model()->index(0, 1));
    w.menu(w.f()->staff->view(), false);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(rows("regFUStaff", "npCtrId = 7"), 2);
    // After an edit and a cancel the flags are cleared: the menu refuses again.
    w.edit(QStringLiteral("REF/11"));
    w.click("cmdCancel");
    w.menu(w.f()->staff->view(), false);
    QCOMPARE(rows("regFUStaff", "npCtrId = 7"), 2);
    // Editing: No keeps the row, Yes deletes the stored row at once.
    w.edit(QStringLiteral("REF/11"));
    w.f()->staff->view()->setCurrentIndex(w.f()->staff->model()->index(1, 1));
    boxes.answer(vb::No);
    w.menu(w.f()->staff->view(), false);
    QCOMPARE(boxes.last().text, t::kConfirmDelete);
    QCOMPARE(rows("regFUStaff", "npCtrId = 7"), 2);
    boxes.answer(vb::Yes);
    w.menu(w.f()->staff->view(), false);
    QCOMPARE(rows("regFUStaff", "npCtrId = 7"), 1);
    QCOMPARE(w.f()->staff->recordset()->recordCount(), 1);
    // The project grid of a first registration refuses its menu.
    w.menu(w.f()->dgdFirmExp, true);
    QCOMPARE(boxes.last().text, t::kProjectsOnlyUpgrading);
    QCOMPARE(w.f()->strActiveGrid(), QStringLiteral("dgdFirmExp"));
}

void TestInspectionWindow::saveChecksEveryRowFirst()
{
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("REF/11"));
    w.fillTabs();
    w.inspectRows();
    // A stored row never touched still needs its inspection.
    Window::type(w.f()->staff->model(), 1, "vPresDep", QString());
    w.f()->staff->recordset()->setValueAt(1, w.f()->staff->recordset()->fieldIndex("vWPNo"), QVariant());
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, QStringLiteral("Work Permit Number cannot be blank"));
    QCOMPARE(w.f()->SSTabEvalInspAppDetails->currentIndex(), 2);
    QCOMPARE(w.f()->staff->view()->currentIndex().row(), 1);
    QCOMPARE(w.f()->staff->model()->fieldOfColumn(w.f()->staff->view()->currentIndex().column()).toLower(),
             QStringLiteral("vWPNo").toLower());
    QCOMPARE(rows("regAppInspection"), 0);
    QVERIFY(w.f()->blnEditing());
}

void TestInspectionWindow::aFailedSaveKeepsTheScreenAndASecondSaveWritesOnce()
{
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("REF/11"));
    w.fillTabs();
    w.inspectRows();
    w.menu(w.f()->staff->view(), true);
    EditableDetailGrid* s = w.f()->staff->model();
    Window::type(s, 2, "vStaffName", "NEW MAN");
    QVERIFY(w.pick(s, 2, "vCritDetlDesc", 1));
    QVERIFY(w.pick(s, 2, "vProf_Qualify_Name", 1));
    for (const char* field : {"vEmpProof", "vPresDep", "vWPNo", "vRegProof"})
        Window::type(s, 2, field, "Z");
    for (const char* field : {"vSP", "vWP", "cWPSO"})
        Window::type(s, 2, field, "N");
    test::refuseRows(QStringLiteral("regFUEquip"), QStringLiteral("nEqpEstage"), 5);
    w.click("cmdSave");
    QVERIFY(boxes.last().text.contains(QLatin1String("refused by the test")));
    QVERIFY(!boxes.texts().contains(t::kSaved));
    QVERIFY(w.f()->blnEditing());
    QVERIFY(w.f()->cmdSave->isEnabled());
    QCOMPARE(w.f()->txtTeamMem1->text(), QStringLiteral("INSPECTOR ONE"));
    QCOMPARE(w.f()->staff->recordset()->recordCount(), 3);
    QCOMPARE(rows("regAppInspection"), 0);
    QCOMPARE(rows("regFUStaff"), 4);
    // The user corrects the refused value and saves again: each row is written once.
    Window::type(w.f()->equipment->model(), 0, "nEqpEstage", "6");
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    QCOMPARE(rows("regAppInspection"), 1);
    QCOMPARE(rows("regFUStaff"), 5);
    QCOMPARE(rows("regFUStaff", "vStaffName = 'NEW MAN' AND nQualifId = ?", {kBsc}), 1);
    QVERIFY(!w.f()->staff->model()->storedKey(2).isNull());
    QCOMPARE(w.f()->txtApplTmName2->text(), QStringLiteral("NA"));
    // Saving once more updates; nothing is inserted.
    w.click("cmdEdit");
    w.click("cmdSave");
    QCOMPARE(rows("regFUStaff"), 5);
    QCOMPARE(rows("regAppInspection"), 1);
}

void TestInspectionWindow::deleteAsksAndKeepsTheDeclaredRows()
{
    Window w;
    test::Messages boxes;
    w.search(QStringLiteral("REF/11"));
    w.click("cmdDelete");
    QCOMPARE(boxes.last().text, t::kNoRecordsToDelete);
    w.edit(QStringLiteral("REF/11"));
    w.fillTabs();
    w.inspectRows();
    w.click("cmdSave");
    QCOMPARE(rows("regAppInspection"), 1);
    boxes.answer(vb::No);
    w.click("cmdDelete");
    QCOMPARE(boxes.last().text, t::kConfirmDelete);
    QCOMPARE(rows("regAppInspection"), 1);
    boxes.answer(vb::Yes);
    w.click("cmdDelete");
    QCOMPARE(boxes.last().text, t::kDeleted);
    QCOMPARE(rows("regAppInspection"), 0);
    QCOMPARE(rows("regFUStaff", "npCtrId = 7"), 2);
    QCOMPARE(w.f()->staff->recordset()->recordCount(), 2);
    QVERIFY(w.f()->staff->recordset()->valueAt(0, "vEmpProof").isNull());
    QCOMPARE(w.f()->txtTeamMem1->text(), QString());
}

void TestInspectionWindow::boardPaper()
{
    Window w;
    test::Messages boxes;
    QList<BoardPaperRequest> calls;
    setBoardPaperHandler([&](const BoardPaperRequest& r) { calls << r; });
    w.edit(QStringLiteral("REF/12"));
    w.click("cmdGenerate");
    QCOMPARE(boxes.last().text, t::kSaveBeforeLetter);
    QVERIFY(calls.isEmpty());
    w.click("cmdCancel");
    // A refused search afterwards leaves the bound application the one evaluated.
    w.search(QStringLiteral("REF/OL"));
    w.click("cmdGenerate");
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().key.refNo, QStringLiteral("REF/12"));
    QCOMPARE(calls.first().classApplied, QStringLiteral("CLASS THREE"));
}

void TestInspectionWindow::checkListEntryOpensTheChecklistOnTheReference()
{
    MDIVekReg main;
    main.show();
    test::Messages boxes;
    Window w;
    w.search(QStringLiteral("REF/11"));
    w.click("cmdCheckListEntry");
    frmCheckListAfterInsp* list = main.findChild<frmCheckListAfterInsp*>();
    QVERIFY(list);
    QCOMPARE(list->txtRefNo->text(), QStringLiteral("REF/11"));
}

void TestInspectionWindow::aUsersRoadFromTheMainWindow()
{
    MDIVekReg main;
    main.show();
    test::Messages boxes;
    test::Dialogs dialogs;
    // The pick list of open applications, then the grids' lists: an added staff row's position and
    // qualification.
    dialogs.then([](QDialog* d) -> int {
        auto* lov = static_cast<frmLOV*>(d);
        for (int row = 1; row < lov->ListOfValues1->msfLOV->rows(); ++row) {
            if (lov->ListOfValues1->msfLOV->textMatrix(row, 0) == QLatin1String("REF/11"))
                lov->ListOfValues1->msfLOV->setRow(row);
        }
        d->close();
        return d->result();
    });
    main.menuItem(QStringLiteral("mnuTrans"), 16)->trigger();
    auto* f = main.findChild<frmInspectionDetails*>();
    QVERIFY(f);
    Window w(f);
    w.click("cmdList");
    QCOMPARE(f->txtRefNo->text(), QStringLiteral("REF/11"));
    QCOMPARE(f->txtFirmName->text(), QStringLiteral("ACME BUILDERS"));
    w.click("cmdNew");
    w.fillTabs();
    w.inspectRows();
    w.menu(f->staff->view(), true);
    Window::type(f->staff->model(), 2, "vStaffName", "NEW MAN");
    QVERIFY(w.pick(f->staff->model(), 2, "vCritDetlDesc", 1));
    QVERIFY(w.pick(f->staff->model(), 2, "vProf_Qualify_Name", 2));
    for (const char* field : {"vEmpProof", "vPresDep", "vWPNo", "vRegProof"})
        Window::type(f->staff->model(), 2, field, "Z");
    for (const char* field : {"vSP", "vWP", "cWPSO"})
        Window::type(f->staff->model(), 2, field, "N");
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    f->close();
    QTRY_VERIFY(!main.findChild<frmInspectionDetails*>());

    main.menuItem(QStringLiteral("mnuTrans"), 16)->trigger();
    f = main.findChild<frmInspectionDetails*>();
    QVERIFY(f);
    Window again(f);
    again.search(QStringLiteral("REF/11"));
    QCOMPARE(f->txtTeamMem1->text(), QStringLiteral("INSPECTOR ONE"));
    QCOMPARE(f->txtApplTmName2->text(), QStringLiteral("NA"));
    QCOMPARE(f->dcbOLTown->currentText(), QStringLiteral("PORT TOWN"));
    QCOMPARE(f->dtpInspDt->date(), QDate(2026, 3, 4));
    QCOMPARE(f->txtOtherInfo->toPlainText(), QStringLiteral("NONE"));
    QCOMPARE(f->office->recordset()->valueAt(0, "vEqpcond").toString(), QStringLiteral("G"));
    QCOMPARE(f->staff->recordset()->recordCount(), 3);
    QCOMPARE(f->staff->recordset()->valueAt(2, "vProf_Qualify_Name").toString(), QStringLiteral("MSC"));
    QCOMPARE(f->safetyGear->recordset()->valueAt(0, "cWorkGrd").toString(), QStringLiteral("Y"));
    again.click("cmdCheckListEntry");
    auto* list = main.findChild<frmCheckListAfterInsp*>();
    QVERIFY(list);
    QCOMPARE(list->txtRefNo->text(), QStringLiteral("REF/11"));
}

VEK_TEST_MAIN(TestInspectionWindow)
#include "tst_inspectionwindow.moc"
