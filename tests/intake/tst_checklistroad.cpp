// A clerk's road through the checklists, driven through the main window's menus and the windows'
// controls: a checklist defined, two applications received, one completed and one with a
// shortfall letter, and the after-inspection checklist opened for it. Pictures of the windows are
// kept when VEK_SCREENSHOT_DIR names a folder.

#include "ChecklistFixture.h"
#include "ReportTestSupport.h"
#include "TestSupport.h"

#include "intake/ApplicationReceipts.h"
#include "intake/frmCheckListAfterInsp.h"
#include "intake/frmCheckListEntry.h"
#include "intake/frmChecklistGroupDetail.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/crptVekReg.h"
#include "platform/ui/FlexGrid.h"
#include "shell/EffDatePicker.h"
#include "shell/MDIVekReg.h"
#include "shell/ReportControl.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

namespace vek {
void registerIntake();
} // namespace vek

using namespace vek;
using namespace vek::test::intake;

namespace {

void snapshot(QWidget* w, const QString& name)
{
    if (qEnvironmentVariableIsSet("VEK_SCREENSHOT_DIR"))
        w->grab().save(qEnvironmentVariable("VEK_SCREENSHOT_DIR") + QLatin1Char('/') + name +
                       QStringLiteral(".png"));
}

// A click of the mouse on a cell of a flex grid.
void clickCell(FlexGrid* grid, int row, int col)
{
    grid->scrollTo(grid->indexOfCell(row, col));
    const QRect cell = grid->visualRect(grid->indexOfCell(row, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(grid->row(), row);
    QCOMPARE(grid->col(), col);
}

QString receive(const QString& receipt, const QString& name)
{
    ApplicationReceipt a = entry(receipt, name);
    a.classId = 2;
    a.classText = QStringLiteral("Class 2");
    a.receivedOn = QDate::currentDate();
    IntakeRefusal refusal = IntakeRefusal::None;
    DbError e;
    if (!ReceiptStore(cnVEK(), QStringLiteral("LOC1"))
             .addApplication(a, QStringLiteral("tester"), QDate::currentDate(), &refusal, &e))
        vek::test::failSetUp(QStringLiteral("not received: %1").arg(e.message()));
    return a.refNo;
}

int rowOf(FlexGrid* grid, const QString& text)
{
    for (int r = 1; r < grid->rows(); ++r)
        if (grid->textMatrix(r, 1) == text || grid->textMatrix(r, 0) == text)
            return r;
    return -1;
}

// Keeps the whole screen, window manager's frames included, when VEK_SCREENSHOT_DIR names a folder,
// once `on` is shown and, under a window manager, framed by it.
void checklistRoadShootScreen(QWidget* on, const QString& name)
{
    if (!qEnvironmentVariableIsSet("VEK_SCREENSHOT_DIR"))
        return;
    QWidget* top = on->window();
    static_cast<void>(QTest::qWaitForWindowExposed(top, test::kWaitMs));
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        static_cast<void>(QTest::qWaitFor([top] { return top->frameGeometry() != top->geometry(); }, 5000));
    QCoreApplication::processEvents();
    on->screen()->grabWindow(0).save(qEnvironmentVariable("VEK_SCREENSHOT_DIR") + QLatin1Char('/') + name +
                                     QStringLiteral(".png"));
}

// The preview the report control shows now, wherever it stands.
report::ReportPreview* checklistRoadPreview()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<report::ReportPreview*>(top); p && p->isVisible())
            return p;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* p = top->findChild<report::ReportPreview*>(); p && p->isVisible())
            return p;
    return nullptr;
}

} // namespace

class TestChecklistRoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerIntake();
        QVERIFY(m_dir.isValid());
    }
    void initTestCase_data() { test::addEngines(); }
    void init()
    {
        test::useFreshDatabase();
        test::signIn();
        seedChecklistItems();
    }

    void defineReceiveCheckAndWriteTheShortfallLetter();
    void aPreviewStandsInFrontOfItsWindowAndAWindowOpenedAfterItShowsWhole();

private:
    QTemporaryDir m_dir;
};

void TestChecklistRoad::defineReceiveCheckAndWriteTheShortfallLetter()
{
    QList<QPointer<QWidget>> previews;
    test::catchPreviews(previews);
    test::Messages messages;
    MDIVekReg main;
    main.resize(1280, 860);
    main.show();

    // 1. The checklist of first registrations of local applicants, group "Documents", class 2:
    //    Bank reference listed ("N"), Company registration and Tax certificate required ("Y").
    test::Dialogs dialogs;
    dialogs.then([&](QDialog* d) {
        auto* w = qobject_cast<frmChecklistGroupDetail*>(d);
        if (!w)
            return int(QDialog::Rejected);
        w->show();
        w->dcbApplType->setCurrentIndex(w->dcbApplType->findData(11));
        w->dcbContCat->setCurrentIndex(w->dcbContCat->findData(1));
        w->cbGrpName->setCurrentIndex(w->cbGrpName->findText(QStringLiteral("Documents")));
        w->cbGrpName_Click();
        w->cmdEdit->click();
        const int bank = rowOf(w->msfGrid, QStringLiteral("Bank reference"));
        const int company = rowOf(w->msfGrid, QStringLiteral("Company registration"));
        clickCell(w->msfGrid, bank, 2);
        clickCell(w->msfGrid, bank, 2); // Y, then N
        clickCell(w->msfGrid, company, 2);
        clickCell(w->msfGrid, company + 1, 2);
        snapshot(w, QStringLiteral("frmChecklistGroupDetail"));
        w->cmdSave->click();
        w->reject();
        return int(QDialog::Rejected);
    });
    main.findChild<QAction*>(QStringLiteral("mnuChkLstGrpDtl"))->trigger();
    QCOMPARE(dialogs.shown(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("Transaction completed successfuly"));
    QCOMPARE(count(QStringLiteral("regCheckListDtl")), 3);

    // 2. Two applications received.
    const QString first = receive(QStringLiteral("C-1"), QStringLiteral("Acme Builders"));
    const QString second = receive(QStringLiteral("C-2"), QStringLiteral("Beta Works"));

    // 3. The first: every listed item handed in.
    main.menuItem(QStringLiteral("mnuTrans"), 5)->trigger();
    auto* w = main.mdiArea->findChild<frmCheckListEntry*>();
    QVERIFY(w);
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    QVERIFY(sub);
    QCOMPARE(sub->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint),
             Qt::WindowFlags());
    w->txtRefNo->setText(first);
    w->cmdSearch->click();
    QCOMPARE(w->txtFirmName->text(), QStringLiteral("Acme Builders"));
    w->cmdEdit->click();
    FlexGrid* g = w->msfGrid;
    QCOMPARE(g->rows(), 5); // the group and its three items
    for (int r = 2; r <= 4; ++r) {
        clickCell(g, r, ChecklistAnswerGrid::kSubmitted);
        clickCell(g, r, ChecklistAnswerGrid::kDate);
        QVERIFY(w->dtpHidden->isVisible());
        w->dtpHidden->setDate(QDate(2026, 3, 20 + r));
        clickCell(g, r, ChecklistAnswerGrid::kDetails);
        QVERIFY(w->txtHidden->isVisible());
        w->txtHidden->setText(QStringLiteral("copy %1").arg(r));
    }
    clickCell(g, 2, ChecklistAnswerGrid::kSubmitted);
    QCOMPARE(g->textMatrix(4, ChecklistAnswerGrid::kDate), QStringLiteral("24/03/2026"));
    QCOMPARE(g->textMatrix(4, ChecklistAnswerGrid::kDetails), QStringLiteral("copy 4"));
    clickCell(g, 2, ChecklistAnswerGrid::kSubmitted); // back to "Y"
    snapshot(w, QStringLiteral("frmCheckListEntry"));
    w->cmdSave->click();
    QCOMPARE(messages.last().text, QStringLiteral("Transaction completed successfuly"));
    QCOMPARE(count(QStringLiteral("regAppStatuses"), QStringLiteral("npStatusCode = 15")), 1);

    // 4. The second: the first Tax certificate missing; its letter lists it.
    w->txtRefNo->setText(second);
    w->cmdEdit->click();
    QCOMPARE(w->txtFirmName->text(), QStringLiteral("Beta Works"));
    for (int r = 2; r <= 4; ++r) {
        clickCell(g, r, ChecklistAnswerGrid::kSubmitted);
        if (r == 4) {
            clickCell(g, r, ChecklistAnswerGrid::kSubmitted);
            continue;
        }
        clickCell(g, r, ChecklistAnswerGrid::kDate);
    }
    clickCell(g, 2, ChecklistAnswerGrid::kItem);
    w->cmdSave->click();
    QCOMPARE(messages.last().text, QStringLiteral("Transaction completed successfuly"));
    QCOMPARE(count(QStringLiteral("regAppStatuses"), QStringLiteral("npStatusCode = 15")), 1);
    messages.clear();
    w->cmdGenerate->click();
    QCOMPARE(messages.count(), 0);
    QCOMPARE(previews.size(), 1);
    const QString pdf =
        qEnvironmentVariable("VEK_REPORT_OUTPUT_DIR", m_dir.path()) +
        QStringLiteral("/CheckLis-%1.pdf")
            .arg(test::currentEngine() == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("pg"));
    QString error;
    QVERIFY2(mainReportControl().lastDocument().writePdf(pdf, &error), qPrintable(error));
    const QString text = test::squeezed(test::pdfText(pdf));
    QVERIFY2(text.contains(QStringLiteral("Beta Works")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("1. Tax certificate Documents")));
    QVERIFY(!text.contains(QStringLiteral("Company registration")));
    QVERIFY(!text.contains(QStringLiteral("2.")));
    test::closePreviews(previews);

    // 5. The after-inspection checklist, as the inspection window opens it.
    frmCheckListAfterInsp* after = frmCheckListAfterInsp::openFor(second);
    QVERIFY(after);
    QCOMPARE(after->txtFirmName->text(), QStringLiteral("Beta Works"));
    QCOMPARE(after->msfGrid->rows(), 7); // every location's four items under their two groups
    QCOMPARE(frmCheckListAfterInsp::openFor(first), after);
    QCOMPARE(after->txtFirmName->text(), QStringLiteral("Acme Builders"));
    snapshot(after, QStringLiteral("frmCheckListAfterInsp"));
    snapshot(&main, QStringLiteral("MDIVekReg-checklists"));
}

// Print Report of the modal checklist definitions: the preview opens in front of the window that
// asked, modal to it, and answers at once. A maximised preview in the work area leaves the receipt
// window, opened after it, at its own size.
void TestChecklistRoad::aPreviewStandsInFrontOfItsWindowAndAWindowOpenedAfterItShowsWhole()
{
    insertHeader(3, QStringLiteral("LOC1"), 11, 1, 101, QDate(2026, 3, 1));
    insertMark(3, 1, 1001, 2, QStringLiteral("Y"));
    crptVekReg::setPreviewHost(nullptr);
    test::Messages messages;
    MDIVekReg main;
    main.resize(1280, 900);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main, test::kWaitMs));

    test::Dialogs dialogs;
    bool inFront = false;
    dialogs.then([&](QDialog* d) {
        auto* w = qobject_cast<frmChecklistGroupDetail*>(d);
        if (!w)
            return int(QDialog::Rejected);
        // As exec() shows it.
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        if (!QTest::qWaitForWindowActive(w, test::kWaitMs))
            return int(QDialog::Rejected);
        w->dtpEffDate->setPickedDate(QDate(2026, 3, 1));
        w->PrintChecklistDefinition();
        report::ReportPreview* preview = checklistRoadPreview();
        const QPointer<report::ReportPreview> alive(preview);
        // Owned by the window that asked, modal to it and the modal window now: its buttons answer.
        inFront = preview && preview->isWindow() && preview->isVisible() && preview->parentWidget() == w &&
                  preview->windowModality() == Qt::WindowModal &&
                  QGuiApplication::modalWindow() == preview->windowHandle();
        checklistRoadShootScreen(preview ? static_cast<QWidget*>(preview) : w,
                                 QStringLiteral("preview-over-checklist-definitions"));
        if (preview)
            preview->actClose->trigger();
        static_cast<void>(QTest::qWaitFor([&alive] { return alive.isNull(); }));
        w->hide();
        return int(QDialog::Rejected);
    });
    main.findChild<QAction*>(QStringLiteral("mnuChkLstGrpDtl"))->trigger();
    QCOMPARE(dialogs.shown(), 1);
    QVERIFY(inFront);
    QCOMPARE(messages.count(), 0);

    // A maximised preview in the work area (asked for by a window that is not modal).
    frmChecklistGroupDetail plain;
    plain.dtpEffDate->setPickedDate(QDate(2026, 3, 1));
    plain.PrintChecklistDefinition();
    QMdiSubWindow* previewSub = main.mdiArea->activeSubWindow();
    QVERIFY(previewSub);
    QVERIFY(qobject_cast<report::ReportPreview*>(previewSub->widget()));
    QVERIFY(previewSub->isMaximized());

    main.menuItem(QStringLiteral("mnuTrans"), 1)->trigger();
    QMdiSubWindow* receiptSub = main.mdiArea->activeSubWindow();
    QVERIFY(receiptSub && receiptSub != previewSub);
    QWidget* receipt = receiptSub->widget();
    QCOMPARE(receipt->objectName(), QStringLiteral("frmReceiveApplForm"));
    // A window of no fixed size shows as the work area shows its windows, whole: never smaller than
    // its layout needs, its commands in the work area.
    QCoreApplication::processEvents();
    QVERIFY(receipt->width() >= receipt->minimumSizeHint().width() &&
            receipt->height() >= receipt->minimumSizeHint().height());
    const QRect area(main.mdiArea->viewport()->mapToGlobal(QPoint(0, 0)), main.mdiArea->viewport()->size());
    for (const char* command : {"cmdNew", "cmdSave", "cmdCancel"}) {
        auto* button = receipt->findChild<QPushButton*>(QLatin1String(command));
        QVERIFY(button && button->isVisible());
        QVERIFY2(area.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())), command);
    }
    checklistRoadShootScreen(&main, QStringLiteral("receipt-after-a-preview"));
    previewSub->close();
}

VEK_TEST_MAIN(TestChecklistRoad)
#include "tst_checklistroad.moc"
