// The inspection window driven through its controls: the states of each event, the search and the
// bound application, the header and workshop checks, the grids' cells and button cells, the row
// menu, Save (checked first, one transaction, a refused save keeps everything), Delete, Board Paper,
// CheckList Entry and closing, and a user's roads from the main window: the inspection, and the
// board paper of a saved inspection up to the list of papers to submit.

#include "AppWindowDriver.h"
#include "InspectionFixture.h"
#include "InspectionWindowDriver.h"
#include "OtherClerk.h"
#include "ReportTestSupport.h"
#include "TestSupport.h"
#include "platform/db/ReadCheck.h"

#include "board/frmMBSub.h"
#include "inspection/BoardPaper.h"
#include "inspection/BoardPaperSeries.h"
#include "inspection/frmInspectionDetails.h"
#include "intake/frmCheckListAfterInsp.h"
#include "platform/db/SqlValues.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/FlexGrid.h"
#include "shell/MDIVekReg.h"
#include "shell/ReportControl.h"
#include "shell/frmLOV.h"

#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QWindow>

using namespace vek;
using namespace vek::test::inspection;
namespace t = vek::inspectiontext;

namespace vek {
void registerBoard();
void registerInspection();
void registerIntake();
} // namespace vek

class TestInspectionWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerBoard();
        registerInspection();
        registerIntake();
    }
    void initTestCase_data() { test::addEngines(); }
    void init()
    {
        test::useFreshDatabase();
        test::signIn();
        seedInspectionRoads();
    }
    // A test that answers the Board Paper button itself leaves the registered work behind it.
    void cleanup() { registerInspection(); }

    void statesOfEachEvent_data();
    void statesOfEachEvent();
    void everyActionInEveryMode_data();
    void everyActionInEveryMode();
    void aRefusedSearchKeepsTheLoadedApplication_data();
    void aRefusedSearchKeepsTheLoadedApplication();
    void theListGivesTheReasonSearchGives_data();
    void theListGivesTheReasonSearchGives();
    void everyApplicationTheListOffersIsTheOneSearchFinds();
    void headerAndWorkshopChecks_data();
    void headerAndWorkshopChecks();
    void aTownTypedOutsideTheListIsRefused();
    void theTownListNamesTheCountryOfNamesakes_data();
    void theTownListNamesTheCountryOfNamesakes();
    void gridsRefuseBadCellsAndStampSafetyGear();
    void declaredCellsTakeValuesOnlyOnAddedRows();
    void buttonCellsOutsideEntry();
    void theRowMenuObeysTheMode();
    void saveChecksEveryRowFirst();
    void theWorkPermitNumberTakesTypingWhateverThePermitsSay_data();
    void theWorkPermitNumberTakesTypingWhateverThePermitsSay();
    void aFailedSaveKeepsTheScreenAndASecondSaveWritesOnce();
    void deleteAsksAndKeepsTheDeclaredRows();
    void aDeleteOverAnotherClerksSaveIsOneBoxOfferingToReadAgain_data();
    void aDeleteOverAnotherClerksSaveIsOneBoxOfferingToReadAgain();
    void afterARefusedSaveTheApplicationIsReadWhereItIsNow_data();
    void afterARefusedSaveTheApplicationIsReadWhereItIsNow();
    void boardPaper();
    void aFailedBoardPaperSaysSoAndWritesNothing_data();
    void aFailedBoardPaperSaysSoAndWritesNothing();
    void aBackDatedInspectionIsRefusedAndTheBoardPaperSaysWhy();
    void everyGridCaptionReadsWhole();
    void checkListEntryOpensTheChecklistOnTheReference();
    void aUsersRoadFromTheMainWindow();
    void theBoardPaperOfASavedInspectionFromTheMainWindow();
    void whatTheInspectionWindowOpensComesUpInFrontOfIt();
    void withoutAClassTheWindowQuotesThePapersReasonBeforeThePreviews_data();
    void withoutAClassTheWindowQuotesThePapersReasonBeforeThePreviews();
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

void TestInspectionWindow::everyActionInEveryMode_data()
{
    // Each action in each mode on REF/11 (no inspection stored yet; in adding and editing mode
    // every box and cell filled so that Save passes). The row menu and the button cell act on
    // the staff grid's first (stored) row, Delete row answering No; the button cell is the confirmed
    // qualification, which outside entry does nothing and says nothing.
    // state: NEDSC frames(4) grids; flags: adding, editing, found;
    // effects: staff rows on screen, inspections stored, board papers asked for, window shown.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("effects");
    const QString viewing = QStringLiteral("11100 0000 00"), entering = QStringLiteral("00011 1111 10");
    const QString none, stays = QStringLiteral("staff=2 insp=0 paper=0 shown=1");
    const struct
    {
        const char* mode;
        const char* action;
        QString message, state, flags, effects;
    } rows[] = {
        {"viewing", "new", none, entering, "101", stays},
        {"viewing", "edit", none, entering, "011", stays},
        {"viewing", "cancel", none, viewing, "001", stays},
        {"viewing", "save", none, viewing, "001", stays},
        {"viewing", "delete", t::kNoRecordsToDelete, viewing, "001", stays},
        {"viewing", "add row", detailgridtext::kClickNewOrEdit, viewing, "001", stays},
        {"viewing", "delete row", none, viewing, "001", stays},
        {"viewing", "button cell", none, viewing, "001", stays},
        {"viewing", "board paper", none, viewing, "001", "staff=2 insp=0 paper=1 shown=1"},
        {"viewing", "close", none, viewing, "001", "staff=2 insp=0 paper=0 shown=0"},
        {"adding", "new", none, entering, "101", stays},
        {"adding", "edit", none, entering, "101", stays},
        {"adding", "cancel", none, viewing, "001", stays},
        {"adding", "save", t::kSaved, viewing, "001", "staff=2 insp=1 paper=0 shown=1"},
        {"adding", "delete", none, entering, "101", stays},
        {"adding", "add row", none, entering, "101", "staff=3 insp=0 paper=0 shown=1"},
        {"adding", "delete row",
         detailgridtext::confirmDeleteAtOnce(
             detailgridtext::confirmDeleteOf(t::kConfirmDelete, QStringLiteral("Name: FAY"))),
         entering, "101", stays},
        {"adding", "button cell", none, entering, "101", stays},
        {"adding", "board paper", t::kSaveBeforeLetter, entering, "101", stays},
        {"adding", "close", QStringLiteral("Click Save/Cancel before proceeding"), entering, "101", stays},
        {"editing", "new", none, entering, "011", stays},
        {"editing", "edit", none, entering, "011", stays},
        {"editing", "cancel", none, viewing, "001", stays},
        {"editing", "save", t::kSaved, viewing, "001", "staff=2 insp=1 paper=0 shown=1"},
        {"editing", "delete", none, entering, "011", stays},
        {"editing", "add row", none, entering, "011", "staff=3 insp=0 paper=0 shown=1"},
        {"editing", "delete row",
         detailgridtext::confirmDeleteAtOnce(
             detailgridtext::confirmDeleteOf(t::kConfirmDelete, QStringLiteral("Name: FAY"))),
         entering, "011", stays},
        {"editing", "button cell", none, entering, "011", stays},
        {"editing", "board paper", t::kSaveBeforeLetter, entering, "011", stays},
        {"editing", "close", QStringLiteral("Click Save/Cancel before proceeding"), entering, "011", stays},
    };
    for (const auto& r : rows)
        QTest::addRow("%s, %s", r.mode, r.action)
            << QString::fromLatin1(r.mode) << QString::fromLatin1(r.action) << r.message << r.state << r.flags
            << r.effects;
}

void TestInspectionWindow::everyActionInEveryMode()
{
    QFETCH(QString, mode);
    QFETCH(QString, action);
    QFETCH(QString, message);
    QFETCH(QString, state);
    QFETCH(QString, flags);
    QFETCH(QString, effects);
    Window w;
    w.f()->show();
    test::Messages boxes;
    int papers = 0;
    setBoardPaperHandler([&](const BoardPaperRequest&) { ++papers; });
    w.f()->txtRefNo->setText(QStringLiteral("REF/11"));
    w.click(mode == QLatin1String("adding")    ? "cmdNew"
            : mode == QLatin1String("editing") ? "cmdEdit"
                                               : "cmdSearch");
    if (mode != QLatin1String("viewing")) {
        w.fillTabs();
        w.inspectRows();
    }
    boxes.clear();
    boxes.answer(vb::No);
    EditableDetailGrid* staff = w.f()->staff->model();
    if (action == QLatin1String("add row") || action == QLatin1String("delete row")) {
        w.f()->staff->view()->setCurrentIndex(staff->index(0, 1));
        w.menu(w.f()->staff->view(), action == QLatin1String("add row"));
    } else if (action == QLatin1String("button cell")) {
        test::Dialogs dialogs;
        dialogs.then([](QDialog* d) -> int {
            d->close();
            return d->result();
        });
        staff->pressButton(0, QStringLiteral("vProf_Qualify_Name"), w.f());
    } else if (action == QLatin1String("close")) {
        w.f()->close();
    } else {
        const QString button = action == QLatin1String("board paper")
                                   ? QStringLiteral("cmdGenerate")
                                   : QStringLiteral("cmd") + action.left(1).toUpper() + action.mid(1);
        w.click(button);
    }
    QCOMPARE(boxes.last().text, message);
    QCOMPARE(w.state(), state);
    const auto on = [](bool b) { return b ? QLatin1Char('1') : QLatin1Char('0'); };
    QCOMPARE(QString() + on(w.f()->blnAdding()) + on(w.f()->blnEditing()) + on(w.f()->blnRefFound()), flags);
    QCOMPARE(QStringLiteral("staff=%1 insp=%2 paper=%3 shown=%4")
                 .arg(staff->rowCount())
                 .arg(rows("regAppInspection"))
                 .arg(papers)
                 .arg(w.f()->isVisible() ? 1 : 0),
             effects);
}

void TestInspectionWindow::aRefusedSearchKeepsTheLoadedApplication_data()
{
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("message");
    QTest::newRow("another location") << "REF/OL" << t::kNotFound;
    QTest::newRow("temporary") << "REF/13" << t::kNotFound;
    QTest::newRow("stale") << "REF/ST" << t::kNotFound;
    // The refusals for the technical director say what is missing and where it is set, after the
    // window's own text.
    const QString guidance = QStringLiteral(
        "\r\n\r\nTo proceed, the applicant needs a technical director (TechDir(Y/N) = Y among the directors "
        "in New Reg. / Upgrade Data Entry) whose \"Meet Qualifications(Y/N)\" box is ticked in Personal "
        "Biodata(Dir/Part), both on the Transaction menu.");
    QTest::newRow("no technical director") << "REF/ND" << t::kTechDirNotMet + guidance;
    QTest::newRow("named director, no middle name")
        << "REF/NQ"
        << QStringLiteral("The Technical Director \r\nADA  COLE\r\n have not fulfilled the Qualification "
                          "Meet\r\nCannot Proceed") +
               guidance;
}

// An application that cannot be inspected yet (no technical director found qualified), picked from
// the "..." list of open applications, gives the reason Search gives for its reference, and the
// window binds nothing.
void TestInspectionWindow::theListGivesTheReasonSearchGives_data()
{
    QTest::addColumn<qint64>("ctrId");
    QTest::addColumn<QString>("ref");
    QTest::newRow("no technical director") << qint64(13) << "REF/ND";
    QTest::newRow("a technical director not qualified") << qint64(12) << "REF/NQ";
}

void TestInspectionWindow::theListGivesTheReasonSearchGives()
{
    QFETCH(qint64, ctrId);
    QFETCH(QString, ref);
    // Received and its checklist done: the list of open applications shows it.
    sql(QStringLiteral(
            "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
            "vDocRefNo) VALUES ('LOC1', ?, 11, 1, 15, ?)"),
        {ctrId, ref});
    test::Messages boxes;
    Window typed;
    typed.search(ref);
    QCOMPARE(boxes.count(), 1);
    const QString searched = boxes.last().text;
    QVERIFY2(searched.startsWith(QLatin1String("The Technical Director")), qPrintable(searched));

    Window listed;
    test::Dialogs dialogs;
    bool shown = false;
    dialogs.then([&](QDialog* d) -> int {
        auto* lov = static_cast<frmLOV*>(d);
        for (int row = 1; row < lov->ListOfValues1->msfLOV->rows(); ++row)
            if (lov->ListOfValues1->msfLOV->textMatrix(row, 0) == ref) {
                lov->ListOfValues1->msfLOV->setRow(row);
                shown = true;
            }
        lov->ListOfValues1->cmdOK->click();
        return d->result();
    });
    boxes.clear();
    listed.click("cmdList");
    QVERIFY2(shown, "the list does not show the application");
    QCOMPARE(boxes.texts(), QStringList{searched});
    QVERIFY(!listed.f()->blnRefFound());
}

// What the "..." list offers is what Search finds at the clerk's location. Beside the seeded
// applications the list could show: REF/NQ and REF/ND received, FARCO's REF/OL at the other office,
// and TWINCO there under REF/11, a number this office has given ACME BUILDERS. The list shows the
// office's own open applications alone, and each of its rows, picked, does what typing its
// reference and Search does: the same boxes, the same application bound, showing the row's firm;
// none is "Reference Number not found".
void TestInspectionWindow::everyApplicationTheListOffersIsTheOneSearchFinds()
{
    const QString received = QStringLiteral(
        "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, vDocRefNo) "
        "VALUES (?, ?, 11, 1, 11, ?)");
    sql(received, {QStringLiteral("LOC1"), 12, QStringLiteral("REF/NQ")});
    sql(received, {QStringLiteral("LOC1"), 13, QStringLiteral("REF/ND")});
    sql(received, {QStringLiteral("LOC2"), 14, QStringLiteral("REF/OL")});
    sql(QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "npApplTypeId, nTypeId, nClassApplied, nCategoryId) VALUES ('LOC2', 16, 1, 'REF/11', "
                       "'TWINCO', 11, 1, 3, 1)"));
    sql(received, {QStringLiteral("LOC2"), 16, QStringLiteral("REF/11")});

    // The list's rows (reference, name), and row `pick` chosen (none: cancelled).
    const auto listOf = [](Window& w, int pick) {
        QList<QPair<QString, QString>> rows;
        test::Dialogs dialogs;
        dialogs.then([&](QDialog* d) -> int {
            ListOfValues* lov = static_cast<frmLOV*>(d)->ListOfValues1;
            lov->loadAll();
            for (int row = lov->msfLOV->fixedRows(); row < lov->msfLOV->rows(); ++row)
                rows.append({lov->msfLOV->textMatrix(row, 0), lov->msfLOV->textMatrix(row, 1)});
            if (pick < 0) {
                lov->cmdCancel->click();
            } else {
                lov->msfLOV->setRow(lov->msfLOV->fixedRows() + pick);
                lov->cmdOK->click();
            }
            return d->result();
        });
        w.click("cmdList");
        return rows;
    };
    const QList<QPair<QString, QString>> listed = [&] {
        Window w;
        return listOf(w, -1);
    }();
    QCOMPARE(listed,
             (QList<QPair<QString, QString>>{{QStringLiteral("REF/11"), QStringLiteral("ACME BUILDERS")},
                                             {QStringLiteral("REF/ND"), QStringLiteral("NODIRCO")},
                                             {QStringLiteral("REF/NQ"), QStringLiteral("NOQUALCO")},
                                             {QStringLiteral("REF/15"), QStringLiteral("REVCO")},
                                             {QStringLiteral("REF/12"), QStringLiteral("UPCO")}}));

    // What a window shows after a search: its boxes, the application bound and its firm.
    struct Outcome
    {
        QStringList boxes;
        AppDetailKey bound;
        QString firm;
        bool operator==(const Outcome&) const = default;
    };
    const auto outcome = [](Window& w, const test::Messages& boxes) {
        return Outcome{boxes.texts(), w.f()->boundKey(), w.f()->txtFirmName->text()};
    };
    for (int pick = 0; pick < listed.size(); ++pick) {
        const auto& [ref, name] = listed.at(pick);
        const QByteArray row = (ref + QStringLiteral(" ") + name).toUtf8();
        Outcome picked, typed;
        {
            Window w;
            test::Messages boxes;
            listOf(w, pick);
            picked = outcome(w, boxes);
        }
        {
            Window w;
            test::Messages boxes;
            w.search(ref);
            typed = outcome(w, boxes);
        }
        QVERIFY2(picked == typed, row.constData());
        QVERIFY2(!picked.boxes.contains(t::kNotFound), row.constData());
        if (picked.bound.isValid()) {
            QVERIFY2(picked.boxes.isEmpty(), row.constData());
            QCOMPARE(picked.bound.locCode, QStringLiteral("LOC1"));
            QCOMPARE(picked.firm, name);
        } else {
            QVERIFY2(picked.boxes.size() == 1, row.constData());
        }
    }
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

// The office's Town (Region) list names the country of each region whose name another region
// bears, a local firm's list leads with the board's own country (the country of the local
// currency), and the town picked is the one stored, whatever town shares its name.
void TestInspectionWindow::theTownListNamesTheCountryOfNamesakes_data()
{
    QTest::addColumn<qint64>("category");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("a local firm: its own country first")
        << qint64(1) << QStringList{"HILL TOWN", "PORT TOWN (ARLAND)", "BAY TOWN", "PORT TOWN (BORLAND)"};
    QTest::newRow("a foreign firm: by name")
        << qint64(2) << QStringList{"BAY TOWN", "HILL TOWN", "PORT TOWN (ARLAND)", "PORT TOWN (BORLAND)"};
}

void TestInspectionWindow::theTownListNamesTheCountryOfNamesakes()
{
    QFETCH(qint64, category);
    QFETCH(QStringList, listed);
    sql(QStringLiteral(
        "INSERT INTO Region (Region_Code, Region_Name, Country_Code) VALUES (13, 'Port Town', 2),"
        " (14, 'BAY TOWN', 2)"));
    sql(QStringLiteral(
        "UPDATE Country SET CurrencyCode = CASE CountryCode WHEN 1 THEN 'ARD' ELSE 'BRD' END"));
    sql(QStringLiteral("INSERT INTO Country_Currency (Currency_Code, Country_Curr_Code) VALUES ('ARD', 1)"));
    sql(QStringLiteral("UPDATE regProcessing SET nCategoryId = ? WHERE vCtrRefNo = 'REF/11'"), {category});
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("REF/11"));
    QStringList items;
    for (int i = 0; i < w.f()->dcbOLTown->count(); ++i)
        items << w.f()->dcbOLTown->itemText(i).toUpper();
    QCOMPARE(items, listed);
    w.fillTabs();
    w.inspectRows();
    w.f()->dcbOLTown->setCurrentIndex(w.f()->dcbOLTown->findText(QStringLiteral("Port Town (BORLAND)")));
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    QCOMPARE(number("SELECT nLocId FROM regAppInspection"), 13);
    Window again;
    again.search(QStringLiteral("REF/11"));
    QCOMPARE(again.f()->dcbOLTown->currentText(), QStringLiteral("Port Town (BORLAND)"));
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
    QCOMPARE(boxes.last().text, detailgridtext::confirmDeleteAtOnce(detailgridtext::confirmDeleteOf(
                                    t::kConfirmDelete, QStringLiteral("Name: GUS"))));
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

void TestInspectionWindow::theWorkPermitNumberTakesTypingWhateverThePermitsSay_data()
{
    QTest::addColumn<QString>("opening"); // the button that opens the inspection
    QTest::addColumn<QString>("reach");   // how the clerk reaches the cell
    QTest::addColumn<QString>("permits");
    QTest::addColumn<QString>("typed");
    for (const char* permits : {"N", "Y"}) {
        QTest::addRow("a click on it, permits %s", permits) << "cmdEdit"
                                                            << "click" << permits << "na-77";
        QTest::addRow("a double-click on it, permits %s", permits) << "cmdEdit"
                                                                   << "double-click" << permits << "na-77";
        QTest::addRow("Tab from the permit before it, permits %s", permits) << "cmdEdit"
                                                                            << "tab" << permits << "na-77";
    }
    // "NA" is a value the clerk types like any other, not a field left blank.
    QTest::newRow("NA on a new inspection, a click on it, permits N") << "cmdNew"
                                                                      << "click"
                                                                      << "N"
                                                                      << "na";
    QTest::newRow("NA on a new inspection, Tab from the permit before it, permits Y") << "cmdNew"
                                                                                      << "tab"
                                                                                      << "Y"
                                                                                      << "na";
    QTest::newRow("NA on Edit, a double-click on it, permits N") << "cmdEdit"
                                                                 << "double-click"
                                                                 << "N"
                                                                 << "na";
}

// A key staff member who needs no work permit (a citizen: both permit columns N) has his row
// saved once the clerk types something in Work Permit No., as Save asks. The cell takes the
// typing as the grid's other text cells do, however the clerk reaches it, at once: after Save's
// refusal the cell is the grid's current one, and a click on it followed by typing at once must
// not lose the keys while the grid waits to see whether a second click follows. What was typed
// is what is stored, and what the inspection shows when it is opened again.
void TestInspectionWindow::theWorkPermitNumberTakesTypingWhateverThePermitsSay()
{
    QFETCH(QString, opening);
    QFETCH(QString, reach);
    QFETCH(QString, permits);
    QFETCH(QString, typed);
    const QString stored = typed.toUpper();
    Window w;
    test::Messages boxes;
    w.f()->show();
    w.f()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.f(), test::kWaitMs));
    w.f()->txtRefNo->setText(QStringLiteral("REF/11"));
    w.click(opening);
    w.fillTabs();
    w.inspectRows();
    EditableDetailGrid* m = w.f()->staff->model();
    Recordset* rs = w.f()->staff->recordset();
    int row = -1;
    for (int r = 0; r < rs->recordCount(); ++r)
        if (rs->valueAt(r, "vStaffName").toString() == QLatin1String("FAY"))
            row = r;
    QVERIFY(row >= 0);
    for (const char* field : {"vWP", "cWPSO"})
        QVERIFY(Window::type(m, row, field, permits));
    rs->setValueAt(row, rs->fieldIndex("vWPNo"), QVariant());
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Work Permit Number cannot be blank")});

    DetailGridView* view = w.f()->staff->view();
    QWindow* window = w.f()->windowHandle();
    const auto at = [&](const char* field) {
        const QModelIndex cell = m->index(row, m->columnOfField(QLatin1String(field)));
        view->scrollTo(cell);
        return view->viewport()->mapTo(w.f(), view->visualRect(cell).center());
    };
    if (reach == QLatin1String("click")) {
        QTest::mouseClick(window, Qt::LeftButton, {}, at("vWPNo"));
    } else if (reach == QLatin1String("double-click")) {
        QTest::mouseDClick(window, Qt::LeftButton, {}, at("vWPNo"));
    } else {
        QTest::mouseClick(window, Qt::LeftButton, {}, at("cWPSO"));
        QTest::keyClick(window, Qt::Key_Tab);
    }
    // Each key goes where the focus is, as the keyboard's do.
    for (const QChar c : typed)
        QTest::keyClick(window, c.toLatin1());
    QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(rs->valueAt(row, "vWPNo").toString(), stored);
    boxes.clear();
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    QCOMPARE(rows("regFUStaff", "vStaffName = 'FAY' AND vWPNo = ? AND vWP = ? AND cWPSO = ?",
                  {stored, permits, permits}),
             1);

    // Opened again, the cell shows what was typed, and a Save of it unchanged is taken.
    w.edit(QStringLiteral("REF/11"));
    rs = w.f()->staff->recordset();
    QCOMPARE(rs->valueAt(row, "vStaffName").toString(), QStringLiteral("FAY"));
    QCOMPARE(rs->valueAt(row, "vWPNo").toString(), stored);
    if (const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR"); !shots.isEmpty())
        w.f()->grab().save(shots +
                           QStringLiteral("/frmInspectionDetails-work-permit-%1.png")
                               .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
    boxes.clear();
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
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

// The inspection another clerk saved since the window read it is not deleted: one box says why and
// asks whether to read again; Yes shows his inspection, No leaves the screen as it was.
void TestInspectionWindow::aDeleteOverAnotherClerksSaveIsOneBoxOfferingToReadAgain_data()
{
    QTest::addColumn<bool>("readAgain");
    QTest::newRow("Yes: his inspection is shown") << true;
    QTest::newRow("No: the screen stays") << false;
}

void TestInspectionWindow::aDeleteOverAnotherClerksSaveIsOneBoxOfferingToReadAgain()
{
    QFETCH(bool, readAgain);
    Window w;
    test::Messages boxes;
    w.saveInspected();
    QCOMPARE(boxes.last().text, t::kSaved);
    auto other = test::extraConnection(QStringLiteral("clerk1"));
    DbError e;
    QVERIFY2(other->exec(QStringLiteral("UPDATE regAppInspection SET vInspName1 = ?, vfkUserId = ?"),
                         {QStringLiteral("CLERK1 INSPECTOR"), QStringLiteral("CLERK1")}, &e),
             qPrintable(e.text));
    boxes.clear();
    boxes.answer(vb::Yes); // the delete's question
    boxes.answer(readAgain ? vb::Yes : vb::No);
    w.click("cmdDelete");
    QCOMPARE(boxes.count(), 2);
    const QString said = boxes.last().text;
    QVERIFY2(said.startsWith(QStringLiteral("Another user (CLERK1) saved the inspection of REF/11 on ")),
             qPrintable(said));
    QVERIFY2(said.endsWith(QStringLiteral("\n\n") + readchecktext::kReadAgain), qPrintable(said));
    QCOMPARE(rows("regAppInspection", "vInspName1 = 'CLERK1 INSPECTOR'"), 1);
    QCOMPARE(rows("regAEIWrkLoc"), 1);
    QCOMPARE(w.f()->txtTeamMem1->text(),
             readAgain ? QStringLiteral("CLERK1 INSPECTOR") : QStringLiteral("INSPECTOR ONE"));
    QVERIFY(!w.f()->cmdSave->isEnabled());
    // Read again, the delete goes through.
    if (readAgain) {
        boxes.answer(vb::Yes);
        w.click("cmdDelete");
        QCOMPARE(boxes.last().text, t::kDeleted);
        QCOMPARE(rows("regAppInspection"), 0);
    }
}

void TestInspectionWindow::afterARefusedSaveTheApplicationIsReadWhereItIsNow_data()
{
    QTest::addColumn<QString>("theirs"); // what another clerk did meanwhile: "rename" or "remove"
    QTest::addColumn<int>("beside");     // another application of the contractor (-1: none)
    QTest::newRow("renamed: read under its new reference") << "rename" << -1;
    QTest::newRow("removed: the window is emptied") << "remove" << -1;
    QTest::newRow("renamed, another of its type at its location under its reference")
        << "rename" << int(test::Beside::SameTypeHere);
    QTest::newRow("renamed, a later application at its location") << "rename" << int(test::Beside::LaterHere);
    QTest::newRow("renamed, another of its type at another location under its reference")
        << "rename" << int(test::Beside::SameTypeElsewhere);
}

// A save refused because another clerk renamed or removed the application meanwhile writes
// nothing; Cancel then reads the stored data again where the application is now, by its location,
// contractor and serial whatever else the contractor has: under its new reference, saying so, with
// nothing typed left; or, where it is gone, an empty window that says so. Nothing is shown as stored
// that is not.
void TestInspectionWindow::afterARefusedSaveTheApplicationIsReadWhereItIsNow()
{
    QFETCH(QString, theirs);
    QFETCH(int, beside);
    if (beside >= 0)
        test::addApplicationBeside(test::Beside(beside), QStringLiteral("LOC1"), 7, 1);
    Window w;
    test::Messages boxes;
    w.saveInspected();
    QCOMPARE(boxes.last().text, t::kSaved);
    w.click("cmdEdit");
    w.f()->txtTeamMem1->setText(QStringLiteral("TYPED NOT SAVED"));
    auto other = test::extraConnection(QStringLiteral("clerk1"));
    if (theirs == QLatin1String("rename")) {
        test::renameApplication(*other, QStringLiteral("LOC1"), 7, 1, QStringLiteral("REF/11B"));
    } else {
        for (const char* table : {"regAppInspection", "regAEIWrkLoc"})
            sql(QStringLiteral("DELETE FROM %1 WHERE npCtrId = 7").arg(QLatin1String(table)));
        sql(QStringLiteral("DELETE FROM regProcessing WHERE npCtrId = 7 AND npRegProcId = 1"));
    }
    if (QTest::currentTestFailed())
        return;
    boxes.clear();
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{referencetext::kNoLongerNamed.arg(QStringLiteral("REF/11"))});
    QCOMPARE(rows("regAppInspection", "vInspName1 = 'TYPED NOT SAVED'"), 0);
    boxes.clear();
    w.click("cmdCancel");
    QVERIFY(!w.f()->cmdSave->isEnabled());
    if (theirs == QLatin1String("rename")) {
        QCOMPARE(boxes.texts(), QStringList{referencetext::kNowUnder.arg("REF/11", "REF/11B")});
        QCOMPARE(w.f()->txtRefNo->text(), QStringLiteral("REF/11B"));
        QCOMPARE(w.f()->boundKey().refNo, QStringLiteral("REF/11B"));
        QCOMPARE(w.f()->boundKey().locCode, QStringLiteral("LOC1"));
        QCOMPARE(w.f()->boundKey().regProcId, qint64(1));
        QCOMPARE(w.f()->txtFirmName->text(), QStringLiteral("ACME BUILDERS"));
        QCOMPARE(w.f()->txtTeamMem1->text(), QStringLiteral("INSPECTOR ONE"));
        QCOMPARE(rows("regAppInspection", "vfkRefNo = 'REF/11B' AND vInspName1 = 'INSPECTOR ONE'"), 1);
    } else {
        QCOMPARE(boxes.texts(), QStringList{referencetext::kGoneMeanwhile.arg("REF/11")});
        QVERIFY(!w.f()->boundKey().isValid());
        for (QLineEdit* box :
             {w.f()->txtRefNo, w.f()->txtFirmName, w.f()->txtClassApplied, w.f()->txtTeamMem1})
            QCOMPARE(box->text(), QString());
        QCOMPARE(w.f()->staff->recordset()->recordCount(), 0);
    }
    if (const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR"); !shots.isEmpty() && beside < 0)
        w.f()->grab().save(shots + QStringLiteral("/frmInspectionDetails-read-again-%1.png").arg(theirs));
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

void TestInspectionWindow::aFailedBoardPaperSaysSoAndWritesNothing_data()
{
    // Where the run is refused: at the status row (before any report), or at the page count after
    // the first report printed (the class and status written by then).
    QTest::addColumn<QString>("refused");
    QTest::newRow("status row") << "regAppStatuses";
    QTest::newRow("page count after report 1") << "tmpRepPageNum";
}

void TestInspectionWindow::aFailedBoardPaperSaysSoAndWritesNothing()
{
    QFETCH(QString, refused);
    boardPaperRules();
    QList<QPointer<QWidget>> previews;
    test::catchPreviews(previews);
    Window w;
    test::Messages boxes;
    w.enterNew();
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    // A work table is refused on the session that has it, as after an earlier run.
    if (refused.startsWith(QLatin1String("tmp")))
        QVERIFY(cnVEK().useWorkTables());
    test::refuseInserts(refused);
    boxes.clear();
    w.click("cmdGenerate");
    // No preview of the series opens, not even report 1's when the run fails after it.
    const qsizetype shown = previews.size();
    test::closePreviews(previews);
    crptVekReg::setPreviewHost({});
    QCOMPARE(shown, 0);
    QCOMPARE(boxes.texts(), QStringList{xtext::boardpaper::kError});
    QCOMPARE(boxes.last().icon, int(vb::Critical));
    QCOMPARE(boxes.last().title, xtext::boardpaper::kTitle);
    QVERIFY(classApproved(7).isNull());
    QCOMPARE(rows("regAppStatuses", "npCtrId = 7 AND npStatusCode = 20"), 0);
    QCOMPARE(rows("tmpInspPts"), 0);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// REF/11 was received on 1 March. The inspection may not be dated before its latest status: Save
// refuses it and names that date. When a later status (the checklist completed on 8 March) comes
// after a saved inspection, Board Paper prints but cannot record the evaluated status and says why;
// the date corrected and saved, the next Board Paper records it.
void TestInspectionWindow::aBackDatedInspectionIsRefusedAndTheBoardPaperSaysWhy()
{
    boardPaperRules();
    sql(QStringLiteral("UPDATE regAppStatuses SET dStatus_date = ? WHERE npCtrId = 7"),
        {sqlDate(QDate(2026, 3, 1))});
    sql(QStringLiteral("INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode,"
                       " dStatus_date, vDocRefNo) VALUES ('LOC1', 7, 11, 1, 15, ?, 'NA')"),
        {sqlDate(QDate(2026, 3, 6))});
    QList<QPointer<QWidget>> previews;
    test::catchPreviews(previews);
    test::PreviewsClosedAtEnd restore{previews};
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("REF/11"));
    w.fillTabs(); // inspected on 4 March
    w.inspectRows();
    w.f()->SSTabEvalInspAppDetails->setCurrentIndex(3);
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::inspectionBeforeStatus(QDate(2026, 3, 6)));
    QVERIFY(boxes.last().text.contains(QLatin1String("06/03/2026")));
    QCOMPARE(boxes.last().icon, int(vb::Critical));
    QCOMPARE(boxes.last().title, t::kTitle);
    QCOMPARE(w.f()->SSTabEvalInspAppDetails->currentIndex(), 0);
    QVERIFY(w.focusIsIn(w.f()->dtpInspDt));
    QVERIFY(w.f()->cmdSave->isEnabled());
    QCOMPARE(rows("regAppInspection"), 0);
    // On the day of the latest status it is saved.
    w.f()->dtpInspDt->setDate(QDate(2026, 3, 6));
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);

    // The checklist is completed afterwards, on 8 March.
    sql(QStringLiteral("UPDATE regAppStatuses SET dStatus_date = ? WHERE npCtrId = 7 AND npStatusCode = 15"),
        {sqlDate(QDate(2026, 3, 8))});
    boxes.clear();
    w.click("cmdGenerate");
    QCOMPARE(previews.size(), 4);
    QCOMPARE(boxes.texts(),
             QStringList{xtext::boardpaper::statusBackdated(QDate(2026, 3, 6), QDate(2026, 3, 8))});
    QCOMPARE(boxes.last().icon, int(vb::Exclamation));
    QCOMPARE(boxes.last().title, xtext::boardpaper::kTitle);
    QCOMPARE(rows("regAppStatuses", "npCtrId = 7 AND npStatusCode = 20"), 0);

    // The date corrected and saved, the evaluated status is recorded on it.
    w.click("cmdEdit");
    w.f()->dtpInspDt->setDate(QDate(2026, 3, 8));
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    boxes.clear();
    w.click("cmdGenerate");
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(previews.size(), 8);
    QCOMPARE(toDate(sql(QStringLiteral(
                 "SELECT dStatus_date FROM regAppStatuses WHERE npCtrId = 7 AND npStatusCode = 20"))),
             QDate(2026, 3, 8));
}

void TestInspectionWindow::everyGridCaptionReadsWhole()
{
    Window w;
    w.f()->resize(1000, 640);
    w.f()->show();
    w.search(QStringLiteral("REF/12"));
    QStringList cut;
    for (DataGrid* grid :
         {static_cast<DataGrid*>(w.f()->office->view()), static_cast<DataGrid*>(w.f()->staff->view()),
          static_cast<DataGrid*>(w.f()->equipment->view()), static_cast<DataGrid*>(w.f()->safetyGear->view()),
          static_cast<DataGrid*>(w.f()->dgdFirmExp)}) {
        QHeaderView* header = grid->horizontalHeader();
        for (int c = 0; c < header->count(); ++c)
            if (!grid->isColumnHidden(c) && header->sectionSize(c) < header->sectionSizeHint(c))
                cut << grid->objectName() + QLatin1Char(':') +
                           grid->model()->headerData(c, Qt::Horizontal).toString();
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'|')));
    // Pictures of the tabs, for a look, when asked for.
    const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR");
    for (int tab = 0; !shots.isEmpty() && tab < w.f()->SSTabEvalInspAppDetails->count(); ++tab) {
        w.f()->SSTabEvalInspAppDetails->setCurrentIndex(tab);
        QVERIFY(w.f()->grab().save(shots + QStringLiteral("/frmInspectionDetails-tab%1.png").arg(tab)));
    }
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
    VEK_TRY_VERIFY(!main.findChild<frmInspectionDetails*>());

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

void TestInspectionWindow::theBoardPaperOfASavedInspectionFromTheMainWindow()
{
    boardPaperRules();
    MDIVekReg main;
    main.show();
    test::Messages boxes;
    main.menuItem(QStringLiteral("mnuTrans"), 16)->trigger();
    auto* f = main.findChild<frmInspectionDetails*>();
    QVERIFY(f);
    Window w(f);

    // Each preview's document kept as a PDF: report 1 as the window's own control laid it out (the
    // only report it runs), the others as their previews show them.
    QList<QPointer<QWidget>> previews;
    QStringList pdfs;
    bool maximised = true;
    crptVekReg::setPreviewHost([&](QWidget* preview, bool max) {
        previews.append(preview);
        maximised = maximised && max;
        const report::ReportDocument& document =
            previews.size() == 1 ? f->crptVekRegControl->lastDocument()
                                 : static_cast<report::ReportPreview*>(preview)->document();
        const QString path = test::reportPdfPath(test::privateFolder(),
                                                 QStringLiteral("boardpaper-road-%1").arg(previews.size()));
        QString why;
        if (document.writePdf(path, &why))
            pdfs.append(path);
    });
    test::PreviewsClosedAtEnd restore{previews};

    // While the inspection is being entered, Board Paper refuses and writes nothing.
    w.enterNew();
    w.click("cmdGenerate");
    QCOMPARE(boxes.last().text, t::kSaveBeforeLetter);
    QCOMPARE(boxes.last().icon, int(vb::Critical));
    QVERIFY(previews.isEmpty());
    QCOMPARE(rows("regAppStatuses", "npStatusCode = 20"), 0);
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);

    boxes.clear();
    w.click("cmdGenerate");
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(previews.size(), 4);
    QVERIFY(maximised);
    QCOMPARE(classApproved(7).toLongLong(), 5);
    QCOMPARE(
        sql(QStringLiteral("SELECT dStatus_date FROM regAppStatuses WHERE npCtrId = 7 AND npStatusCode = 20"))
            .toDate(),
        QDate(2026, 3, 4));
    QCOMPARE(pdfs.size(), 4);
    const QString paper = test::squeezed(test::pdfText(pdfs[0]));
    for (const QString& text :
         {QStringLiteral(
              "The firm does not qualify for registration in CLASS THREE due to weak Key Staff (absence of"
              " Registered Professional Engineer in Permanent terms). Register in CLASS FIVE"),
          QStringLiteral("ACME BUILDERS"), QStringLiteral("REF/11"), QStringLiteral("engineers on the staff"),
          QStringLiteral("office space")})
        QVERIFY2(paper.contains(text), qPrintable(text + QStringLiteral(" in ") + paper));
    const QString recommended = test::squeezed(test::pdfText(pdfs[2]));
    QVERIFY2(recommended.contains(QStringLiteral("Recommended class: CLASS FIVE")), qPrintable(recommended));
    QVERIFY2(recommended.contains(QStringLiteral("ENGINEER 2 1.00 2 1.00")), qPrintable(recommended));

    // A second run prints again and keeps the one status row.
    w.click("cmdGenerate");
    QCOMPARE(previews.size(), 8);
    QCOMPARE(rows("regAppStatuses", "npCtrId = 7 AND npStatusCode = 20"), 1);

    // The application waits for submission to the Management with its recommended class.
    main.menuItem(QStringLiteral("mnuTrans"), 18)->trigger();
    auto* sub = main.findChild<frmMBSub*>();
    QVERIFY(sub);
    QVERIFY(sub->optMgmt->isChecked());
    sub->cmdSearch->click();
    QCOMPARE(sub->msfGrid->rows(), 2);
    QCOMPARE(sub->msfGrid->textMatrix(1, 0), QStringLiteral("ACME BUILDERS"));
    QCOMPARE(sub->msfGrid->textMatrix(1, 1), QStringLiteral("REF/11"));
    QCOMPARE(sub->msfGrid->textMatrix(1, 2), QStringLiteral("CLASS THREE"));
    QCOMPARE(sub->msfGrid->textMatrix(1, 3), QStringLiteral("CLASS FIVE"));
}

// The inspection window stands over the main window (a window of its own, owned by it): what it
// opens cannot come up in the main window's work area, which lies behind it. The Board Paper's
// four previews come up as windows of their own owned by it, in front with the focus, each with its
// whole toolbar; the after-inspection checklist comes up as a window of its own in front of it, also
// when it was open in the work area already.
void TestInspectionWindow::whatTheInspectionWindowOpensComesUpInFrontOfIt()
{
    crptVekReg::setPreviewHost({}); // the previews go where the program puts them
    boardPaperRules();
    MDIVekReg main;
    main.resize(1100, 800);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main, test::kWaitMs));
    test::Messages boxes;
    main.menuItem(QStringLiteral("mnuTrans"), 16)->trigger();
    auto* f = main.findChild<frmInspectionDetails*>();
    QVERIFY(f);
    QVERIFY(f->isWindow());
    QVERIFY(QTest::qWaitForWindowActive(f, test::kWaitMs));
    Window w(f);
    w.enterNew();
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);

    // The clerk clicks Board Paper in the inspection window, which is active then.
    f->activateWindow();
    VEK_TRY_COMPARE(QApplication::activeWindow(), f);
    boxes.clear();
    w.click("cmdGenerate");
    QCOMPARE(boxes.texts(), QStringList());
    const QList<report::ReportPreview*> previews = f->findChildren<report::ReportPreview*>();
    QCOMPARE(previews.size(), 4);
    QVERIFY(main.mdiArea->subWindowList().isEmpty());
    for (report::ReportPreview* p : previews) {
        QVERIFY(p->isWindow());
        QVERIFY(p->isVisible());
        QCOMPARE(p->parentWidget(), f);
        QVERIFY(p->actPrint->isVisible());
        QVERIFY(p->tbrPreview->widgetForAction(p->actPrint)->isVisible());
    }
    VEK_TRY_VERIFY(qobject_cast<report::ReportPreview*>(QApplication::activeWindow()));
    for (report::ReportPreview* p : previews)
        p->actClose->trigger();
    VEK_TRY_VERIFY(f->findChildren<report::ReportPreview*>().isEmpty());
    f->activateWindow();
    VEK_TRY_COMPARE(QApplication::activeWindow(), f);

    QTest::mouseClick(f->cmdCheckListEntry, Qt::LeftButton);
    auto* list = main.findChild<frmCheckListAfterInsp*>();
    QVERIFY(list);
    QCOMPARE(list->txtRefNo->text(), QStringLiteral("REF/11"));
    QVERIFY(list->isWindow());
    QVERIFY(list->isVisible());
    VEK_TRY_COMPARE(QApplication::activeWindow(), list);

    // Open in the work area first (from the main window's menu), it leaves the work area when the
    // inspection window asks for it.
    list->close();
    VEK_TRY_VERIFY(!main.findChild<frmCheckListAfterInsp*>());
    main.activateWindow();
    VEK_TRY_COMPARE(QApplication::activeWindow(), &main);
    QVERIFY(main.openWindow(QStringLiteral("frmCheckListAfterInsp"), MDIVekReg::OpenMode::Child));
    QCOMPARE(main.mdiArea->subWindowList().size(), 1);
    f->activateWindow();
    VEK_TRY_COMPARE(QApplication::activeWindow(), f);
    QTest::mouseClick(f->cmdCheckListEntry, Qt::LeftButton);
    list = main.findChild<frmCheckListAfterInsp*>();
    QVERIFY(list);
    QVERIFY(list->isWindow());
    VEK_TRY_COMPARE(QApplication::activeWindow(), list);
    VEK_TRY_VERIFY(main.mdiArea->subWindowList().isEmpty());
    list->close();
}

void TestInspectionWindow::withoutAClassTheWindowQuotesThePapersReasonBeforeThePreviews_data()
{
    QTest::addColumn<bool>("rules"); // the rules of the inspection roads, with class 5's weights gone
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing could be scored: what is missing") << false << xtext::boardpaper::kNoRules;
    QTest::newRow("no class passes") << true << xtext::boardpaper::kNoClass;
}

// No class could be suggested for REF/11: the window says so, and why in the words the Board Paper
// prints (one blank between words), before the previews come up; they then stand in front of it
// and stay open when the window is closed with Esc.
void TestInspectionWindow::withoutAClassTheWindowQuotesThePapersReasonBeforeThePreviews()
{
    QFETCH(bool, rules);
    QFETCH(QString, message);
    crptVekReg::setPreviewHost({}); // the previews go where the program puts them
    if (rules) {
        boardPaperRules();
        sql(QStringLiteral("DELETE FROM regMinCritWghtDtls WHERE nfkMinCrtrWtID IN (534, 539)"));
        sql(QStringLiteral("DELETE FROM regMinCritWghts WHERE nfkClassId = 5"));
    }
    MDIVekReg main;
    main.resize(1100, 800);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main, test::kWaitMs));
    main.menuItem(QStringLiteral("mnuTrans"), 16)->trigger();
    QPointer<frmInspectionDetails> f = main.findChild<frmInspectionDetails*>();
    QVERIFY(f);
    QVERIFY(QTest::qWaitForWindowActive(f, test::kWaitMs));
    Window w(f);
    {
        test::Messages boxes;
        w.enterNew();
        w.click("cmdSave");
        QCOMPARE(boxes.last().text, t::kSaved);
    }
    f->activateWindow();
    VEK_TRY_COMPARE(QApplication::activeWindow(), f.data());

    QStringList shown;
    QList<qsizetype> previewsShown;
    setMessageResponder([&](const MessageRecord& rec, QString*) {
        shown << rec.text;
        previewsShown << f->findChildren<report::ReportPreview*>().size();
        return int(vb::OK);
    });
    const auto noResponder = qScopeGuard([] { setMessageResponder(nullptr); });
    w.click("cmdGenerate");
    QCOMPARE(shown.size(), 1);
    QCOMPARE(previewsShown, QList<qsizetype>{0});
    const QString reads = QStringLiteral("\r\n\r\nThe Board Paper reads: ");
    QVERIFY2(shown.first().startsWith(message + reads), qPrintable(shown.first()));
    const QString reason = shown.first().mid(message.size() + reads.size());
    QVERIFY2(
        reason.startsWith(QStringLiteral("The firm does not qualify for registration in CLASS THREE due to "
                                         "weak ")),
        qPrintable(reason));
    QVERIFY2(reason.endsWith(QStringLiteral(". No Class could be recommended")), qPrintable(reason));
    QVERIFY2(!reason.contains(QStringLiteral("  ")) && !reason.contains(QStringLiteral(" .")),
             qPrintable(reason));
    QVERIFY(classApproved(7).isNull());
    const QString pdf = test::reportPdfPath(test::privateFolder(), QStringLiteral("boardpaper-no-class"));
    QString why;
    QVERIFY2(f->crptVekRegControl->lastDocument().writePdf(pdf, &why), qPrintable(why));
    const QString paper = test::squeezed(test::pdfText(pdf));
    QVERIFY2(paper.contains(reason), qPrintable(reason + QStringLiteral(" in ") + paper));

    const QList<QPointer<report::ReportPreview>> previews = [&] {
        QList<QPointer<report::ReportPreview>> list;
        for (report::ReportPreview* p : f->findChildren<report::ReportPreview*>())
            list << p;
        return list;
    }();
    QCOMPARE(previews.size(), 4);
    VEK_TRY_VERIFY(qobject_cast<report::ReportPreview*>(QApplication::activeWindow()));

    // Esc on the inspection window closes it; its previews stay to be read.
    f->activateWindow();
    VEK_TRY_COMPARE(QApplication::activeWindow(), f.data());
    QTest::keyClick(f, Qt::Key_Escape);
    VEK_TRY_VERIFY(!f || !f->isVisible());
    for (const QPointer<report::ReportPreview>& p : previews) {
        QVERIFY(p);
        QVERIFY(p->isVisible());
        QCOMPARE(p->parentWidget(), &main);
    }
    for (const QPointer<report::ReportPreview>& p : previews)
        p->actClose->trigger();
    VEK_TRY_VERIFY(std::all_of(previews.cbegin(), previews.cend(), [](const auto& p) { return p.isNull(); }));
}

VEK_TEST_MAIN(TestInspectionWindow)
#include "tst_inspectionwindow.moc"
