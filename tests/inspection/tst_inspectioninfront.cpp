// The inspection window as the window manager shows it: a window of its own over the main window.
// What it opens (the Board Paper's previews, the after-inspection checklist) is stacked above it
// with the focus, and a refused search tells where the missing tick is set. Each state is saved
// as a screenshot of the whole screen.

#include "InspectionWindowDriver.h"
#include "TestSupport.h"
#include "XSession.h"

#include "inspection/BoardPaperSeries.h"
#include "intake/frmCheckListAfterInsp.h"
#include "platform/report/ReportPreview.h"
#include "shell/MDIVekReg.h"
#include "shell/Main.h"

#include <QAction>
#include <QMdiArea>
#include <QMessageBox>
#include <QTimer>

using namespace vek;
using namespace vek::test;
using namespace vek::test::inspection;
namespace t = vek::inspectiontext;

namespace vek {
void registerBoard();
void registerInspection();
void registerIntake();
} // namespace vek

class TestInspectionInFront : public QObject
{
    Q_OBJECT
public:
    explicit TestInspectionInFront(XSession* x) : m_x(x) {}

private slots:
    void initTestCase()
    {
        if (!m_x->available())
            QSKIP(qPrintable(QStringLiteral("No X server: ") + m_x->why()));
        if (!m_x->hasWindowManager())
            QSKIP(qPrintable(QStringLiteral("No window manager: ") + m_x->why()));
        setUpApplication();
        registerBoard();
        registerInspection();
        registerIntake();
    }
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        signIn();
        seedInspectionRoads();
        // Without the rules nothing can be scored: no class is recommended.
        if (QByteArray(QTest::currentTestFunction()) != "withoutAClassTheMessageComesFirstAndThePreviewsStay")
            boardPaperRules();
        m_main = std::make_unique<MDIVekReg>();
        m_main->setAttribute(Qt::WA_DeleteOnClose, false);
        m_main->setGeometry(0, 0, 1200, 860);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        QVERIFY(m_x->waitUntilFramed(m_main.get()));
    }
    void cleanup() { m_main.reset(); }

    void thePreviewsAndTheChecklistStandAboveTheInspectionWindow();
    void withoutAClassTheMessageComesFirstAndThePreviewsStay();
    void aRefusedTechnicalDirectorSaysWhereTheTickIsSet();

private:
    // The inspection window opened from the Transaction menu, framed and active.
    frmInspectionDetails* openInspection()
    {
        m_main->menuItem(QStringLiteral("mnuTrans"), 16)->trigger();
        auto* f = m_main->findChild<frmInspectionDetails*>();
        if (!f || !QTest::qWaitForWindowExposed(f) || !m_x->waitUntilFramed(f))
            return nullptr;
        f->activateWindow();
        return QTest::qWaitForWindowActive(f) ? f : nullptr;
    }
    // Waits up to ten seconds for the condition, handling events meanwhile.
    static bool waitFor(const std::function<bool()>& condition)
    {
        QDeadlineTimer deadline(10000);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(50);
        }
        return true;
    }

    // Brings `preview` in front and shoots the screen as the user sees it over `owner`; the
    // shot's path (logged), empty when the preview did not come in front or nothing was shot.
    QString shootInFront(QWidget* preview, QWidget* owner, const QString& name)
    {
        preview->raise();
        preview->activateWindow();
        if (!waitFor([&] { return QApplication::activeWindow() == preview; }))
            return {};
        QTest::qWait(200);
        const QString shot = m_x->shootScreen(owner, name);
        if (!shot.isEmpty())
            qInfo("%s", qPrintable(shot));
        return shot;
    }

    XSession* m_x;
    std::unique_ptr<MDIVekReg> m_main;
};

void TestInspectionInFront::thePreviewsAndTheChecklistStandAboveTheInspectionWindow()
{
    frmInspectionDetails* f = openInspection();
    QVERIFY(f);
    QVERIFY(m_x->isStackedAbove(f, m_main.get()));
    {
        Messages boxes;
        Window w(f);
        w.enterNew();
        w.click("cmdSave");
        QCOMPARE(boxes.last().text, t::kSaved);
    }

    QTest::mouseClick(f->cmdGenerate, Qt::LeftButton);
    QList<report::ReportPreview*> previews;
    QVERIFY(waitFor([&] {
        previews = f->findChildren<report::ReportPreview*>();
        return previews.size() == 4 && std::all_of(previews.begin(), previews.end(), [&](QWidget* p) {
                   return p->isVisible() && m_x->waitUntilFramed(p);
               });
    }));
    QVERIFY(m_main->mdiArea->subWindowList().isEmpty());
    for (report::ReportPreview* p : previews) {
        QVERIFY(waitFor([&] { return m_x->isStackedAbove(p, f); }));
        QVERIFY(p->tbrPreview->widgetForAction(p->actPrint)->isVisible());
    }
    QVERIFY(waitFor([] { return qobject_cast<report::ReportPreview*>(QApplication::activeWindow()); }));
    const QString previewsShot = m_x->shootScreen(f, QStringLiteral("inspection-board-paper-previews"));
    QVERIFY(!previewsShot.isEmpty());
    qInfo("%s", qPrintable(previewsShot));
    // The main paper in front: its recommendation as the Board reads it.
    QVERIFY(
        !shootInFront(previews.first(), f, QStringLiteral("inspection-board-paper-recommended")).isEmpty());

    for (report::ReportPreview* p : previews)
        p->actClose->trigger();
    QVERIFY(waitFor([&] { return f->findChildren<report::ReportPreview*>().isEmpty(); }));
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));

    QTest::mouseClick(f->cmdCheckListEntry, Qt::LeftButton);
    auto* list = m_main->findChild<frmCheckListAfterInsp*>();
    QVERIFY(list);
    QVERIFY(QTest::qWaitForWindowExposed(list));
    QVERIFY(m_x->waitUntilFramed(list));
    QVERIFY(waitFor([&] { return m_x->isStackedAbove(list, f); }));
    QVERIFY(waitFor([&] { return QApplication::activeWindow() == list; }));
    const QString listShot = m_x->shootScreen(f, QStringLiteral("inspection-checklist-entry"));
    QVERIFY(!listShot.isEmpty());
    qInfo("%s", qPrintable(listShot));
    list->close();
    f->close();
}

// REF/11 under no rules: no class can be suggested. The message, with the reason the paper prints,
// stands over the inspection window before any preview opens; once it is answered, the four
// previews stand above the inspection window with the focus. Esc then closes the preview in front
// only, and the inspection window closed leaves the others open.
void TestInspectionInFront::withoutAClassTheMessageComesFirstAndThePreviewsStay()
{
    frmInspectionDetails* f = openInspection();
    QVERIFY(f);
    {
        Messages boxes;
        Window w(f);
        w.enterNew();
        w.click("cmdSave");
        QCOMPARE(boxes.last().text, t::kSaved);
    }
    QString shown, shot;
    qsizetype previewsMeanwhile = -1;
    bool above = false;
    QTimer::singleShot(0, this, [&] {
        auto* box = waitForModal<QMessageBox>();
        if (!box)
            return;
        if (QTest::qWaitForWindowExposed(box) && m_x->waitUntilFramed(box)) {
            shown = box->text();
            previewsMeanwhile = f->findChildren<report::ReportPreview*>().size();
            waitFor([&] { return m_x->isStackedAbove(box, f); });
            above = m_x->isStackedAbove(box, f);
            QTest::qWait(200);
            shot = m_x->shootScreen(box, QStringLiteral("inspection-no-class-message"));
        }
        box->accept();
    });
    QTest::mouseClick(f->cmdGenerate, Qt::LeftButton);
    QVERIFY(waitFor([&] { return !shown.isEmpty(); }));
    QVERIFY(above);
    QCOMPARE(previewsMeanwhile, 0);
    QVERIFY2(shown.startsWith(xtext::boardpaper::kNoRules), qPrintable(shown));
    QVERIFY2(
        shown.contains(QStringLiteral("The Board Paper reads: The firm does not qualify for registration in "
                                      "CLASS THREE due to weak Key Staff")),
        qPrintable(shown));
    QVERIFY(!shot.isEmpty());
    qInfo("%s", qPrintable(shot));

    QList<QPointer<report::ReportPreview>> previews;
    QVERIFY(waitFor([&] {
        const QList<report::ReportPreview*> now = f->findChildren<report::ReportPreview*>();
        previews.clear();
        for (report::ReportPreview* p : now)
            previews << p;
        return now.size() == 4 && std::all_of(now.begin(), now.end(), [&](QWidget* p) {
                   return p->isVisible() && m_x->waitUntilFramed(p) && m_x->isStackedAbove(p, f);
               });
    }));
    QVERIFY(waitFor([] { return qobject_cast<report::ReportPreview*>(QApplication::activeWindow()); }));
    // The main paper in front, as the clerk reads it.
    QVERIFY(!shootInFront(previews.first(), f, QStringLiteral("inspection-no-class-previews")).isEmpty());

    // Esc, where the clerk is now, closes the preview in front only.
    QWidget* front = QApplication::activeWindow();
    QVERIFY(qobject_cast<report::ReportPreview*>(front));
    QTest::keyClick(front, Qt::Key_Escape);
    QVERIFY(waitFor([&] {
        return std::count_if(previews.begin(), previews.end(),
                             [](const auto& p) { return p && p->isVisible(); }) == 3;
    }));
    QVERIFY(f->isVisible());
    // The inspection window closed (its close box), the other three stay, above the main window.
    previews.removeIf([](const QPointer<report::ReportPreview>& p) { return !p || !p->isVisible(); });
    QVERIFY(f->close());
    QVERIFY(waitFor([&] { return !m_main->findChild<frmInspectionDetails*>() || !f->isVisible(); }));
    QVERIFY(waitFor([&] {
        return std::all_of(previews.begin(), previews.end(), [&](const QPointer<report::ReportPreview>& p) {
            return p && p->isVisible() && p->parentWidget() == m_main.get() && m_x->waitUntilFramed(p) &&
                   m_x->isStackedAbove(p, m_main.get());
        });
    }));
    QTest::qWait(200);
    const QString keptShot =
        m_x->shootScreen(m_main.get(), QStringLiteral("inspection-closed-previews-stay"));
    QVERIFY(!keptShot.isEmpty());
    qInfo("%s", qPrintable(keptShot));
    for (const QPointer<report::ReportPreview>& p : std::as_const(previews))
        if (p)
            p->actClose->trigger();
}

// REF/ND has no technical director found qualified: the refusal names the box to tick and the
// window it is in. The box is shown as the user sees it, over the inspection window.
void TestInspectionInFront::aRefusedTechnicalDirectorSaysWhereTheTickIsSet()
{
    frmInspectionDetails* f = openInspection();
    QVERIFY(f);
    QString shown;
    QString shot;
    bool above = false;
    QTimer::singleShot(0, this, [&] {
        auto* box = waitForModal<QMessageBox>();
        if (!box)
            return;
        if (QTest::qWaitForWindowExposed(box) && m_x->waitUntilFramed(box)) {
            shown = box->text();
            waitFor([&] { return m_x->isStackedAbove(box, f); });
            above = m_x->isStackedAbove(box, f);
            QTest::qWait(200);
            shot = m_x->shootScreen(box, QStringLiteral("inspection-technical-director-refused"));
        }
        box->accept();
    });
    f->txtRefNo->setText(QStringLiteral("REF/ND"));
    QTest::mouseClick(f->cmdSearch, Qt::LeftButton);
    QVERIFY(waitFor([&] { return !shown.isEmpty(); }));
    QVERIFY(above);
    QVERIFY2(
        shown.startsWith(QString(t::kTechDirNotMet).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))) ||
            shown.startsWith(t::kTechDirNotMet),
        qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("\"Meet Qualifications(Y/N)\" box is ticked in")),
             qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("Personal Biodata(Dir/Part)")), qPrintable(shown));
    QVERIFY(!shot.isEmpty());
    qInfo("%s", qPrintable(shot));
    f->close();
}

VEK_X_TEST_MAIN(TestInspectionInFront)
#include "tst_inspectioninfront.moc"
