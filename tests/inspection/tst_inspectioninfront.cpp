// The inspection window as the window manager shows it: a window of its own that belongs to the
// main window. What it opens (the Board Paper's previews, the after-inspection checklist, its
// message boxes) belongs to it, so that the window manager keeps it above the inspection window,
// and passes to the main window when the inspection window closes; a refused search tells where the
// missing tick is set. Each state is saved as a screenshot of the whole screen.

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
        VEK_SKIP_UNLESS_MANAGED(m_x);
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
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get(), kWaitMs));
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
        if (!f || !QTest::qWaitForWindowExposed(f, kWaitMs) || !m_x->waitUntilFramed(f))
            return nullptr;
        f->activateWindow();
        return QTest::qWaitForWindowActive(f, kWaitMs) ? f : nullptr;
    }
    // Waits until each of `windows` stands above `owner` (XSession::whyNotAbove); "" then, else
    // what keeps each that does not, a line each.
    QString waitUntilAbove(const QList<QPointer<report::ReportPreview>>& windows, QWidget* owner) const
    {
        QStringList why;
        waitUntil([&] {
            why.clear();
            for (const QPointer<report::ReportPreview>& w : windows)
                if (const QString fault = w ? m_x->whyNotAbove(w, owner) : QStringLiteral("a preview closed");
                    !fault.isEmpty())
                    why << fault;
            return why.isEmpty();
        });
        return why.join(QLatin1Char('\n'));
    }
    // The previews the inspection window owns, once there are four.
    QList<QPointer<report::ReportPreview>> fourPreviews(QWidget* f) const
    {
        QList<QPointer<report::ReportPreview>> previews;
        waitUntil([&] { return f->findChildren<report::ReportPreview*>().size() == 4; });
        for (report::ReportPreview* p : f->findChildren<report::ReportPreview*>())
            previews << p;
        return previews;
    }
    // Where the previews of the program are, and which window is active, for a failure's message.
    static QString wherePreviewsAre()
    {
        QStringList where;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* p = qobject_cast<report::ReportPreview*>(w))
                where << QStringLiteral("\"%1\" in %2 (%3)")
                             .arg(p->windowTitle(),
                                  p->parentWidget()
                                      ? QString::fromLatin1(p->parentWidget()->metaObject()->className())
                                      : QStringLiteral("no window"),
                                  p->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
        const QWidget* active = QApplication::activeWindow();
        return QStringLiteral("previews: %1; active window: %2")
            .arg(where.isEmpty() ? QStringLiteral("none") : where.join(QStringLiteral(", ")),
                 active ? QString::fromLatin1(active->metaObject()->className()) : QStringLiteral("none"));
    }

    // Brings `preview` in front and shoots the screen as the user sees it over `owner`; the
    // shot's path (logged), empty when the preview did not come in front or nothing was shot.
    QString shootInFront(QWidget* preview, QWidget* owner, const QString& name)
    {
        preview->raise();
        preview->activateWindow();
        if (!waitUntil([&] { return QApplication::activeWindow() == preview; }))
            return {};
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
    const QString inspectionAbove = m_x->waitUntilAbove(f, m_main.get());
    QVERIFY2(inspectionAbove.isEmpty(), qPrintable(inspectionAbove));
    {
        Messages boxes;
        Window w(f);
        w.enterNew();
        w.click("cmdSave");
        QCOMPARE(boxes.last().text, t::kSaved);
    }

    QTest::mouseClick(f->cmdGenerate, Qt::LeftButton);
    const QList<QPointer<report::ReportPreview>> previews = fourPreviews(f);
    QVERIFY2(previews.size() == 4, qPrintable(wherePreviewsAre()));
    QVERIFY(m_main->mdiArea->subWindowList().isEmpty());
    const QString previewsAbove = waitUntilAbove(previews, f);
    QVERIFY2(previewsAbove.isEmpty(), qPrintable(previewsAbove));
    for (report::ReportPreview* p : previews)
        QVERIFY(p->tbrPreview->widgetForAction(p->actPrint)->isVisible());
    QVERIFY(waitUntil([] { return qobject_cast<report::ReportPreview*>(QApplication::activeWindow()); }));
    const QString previewsShot = m_x->shootScreen(f, QStringLiteral("inspection-board-paper-previews"));
    QVERIFY(!previewsShot.isEmpty());
    qInfo("%s", qPrintable(previewsShot));
    // The main paper in front: its recommendation as the Board reads it.
    QVERIFY(
        !shootInFront(previews.first(), f, QStringLiteral("inspection-board-paper-recommended")).isEmpty());

    for (report::ReportPreview* p : previews)
        p->actClose->trigger();
    QVERIFY(waitUntil([&] { return f->findChildren<report::ReportPreview*>().isEmpty(); }));
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f, kWaitMs));

    QTest::mouseClick(f->cmdCheckListEntry, Qt::LeftButton);
    QPointer<frmCheckListAfterInsp> list = m_main->findChild<frmCheckListAfterInsp*>();
    QVERIFY(list);
    QVERIFY(QTest::qWaitForWindowExposed(list, kWaitMs));
    const QString listAbove = m_x->waitUntilAbove(list, f);
    QVERIFY2(listAbove.isEmpty(), qPrintable(listAbove));
    QVERIFY(waitUntil([&] { return QApplication::activeWindow() == list; }));
    const QString listShot = m_x->shootScreen(f, QStringLiteral("inspection-checklist-entry"));
    QVERIFY(!listShot.isEmpty());
    qInfo("%s", qPrintable(listShot));

    // The inspection window closed, the checklist stays open as it was, now above the main window.
    const QRect listPlace = list->geometry();
    QVERIFY(f->close());
    QVERIFY(waitUntil([&] { return !m_main->findChild<frmInspectionDetails*>(); }));
    QVERIFY(list);
    const QString listStays = m_x->waitUntilAbove(list, m_main.get());
    QVERIFY2(listStays.isEmpty(), qPrintable(listStays));
    VEK_TRY_COMPARE(list->geometry(), listPlace);
    list->close();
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
    QString shown, shot, above;
    qsizetype previewsMeanwhile = -1;
    QTimer::singleShot(0, this, [&] {
        auto* box = waitForModal<QMessageBox>();
        if (!box)
            return;
        if (QTest::qWaitForWindowExposed(box, kWaitMs) && m_x->waitUntilFramed(box)) {
            shown = box->text();
            previewsMeanwhile = f->findChildren<report::ReportPreview*>().size();
            above = m_x->waitUntilAbove(box, f);
            shot = m_x->shootScreen(box, QStringLiteral("inspection-no-class-message"));
        }
        box->accept();
    });
    QTest::mouseClick(f->cmdGenerate, Qt::LeftButton);
    QVERIFY(waitUntil([&] { return !shown.isEmpty(); }));
    QVERIFY2(above.isEmpty(), qPrintable(above));
    QCOMPARE(previewsMeanwhile, 0);
    QVERIFY2(shown.startsWith(xtext::boardpaper::kNoRules), qPrintable(shown));
    QVERIFY2(
        shown.contains(QStringLiteral("The Board Paper reads: The firm does not qualify for registration in "
                                      "CLASS THREE due to weak Key Staff")),
        qPrintable(shown));
    QVERIFY(!shot.isEmpty());
    qInfo("%s", qPrintable(shot));

    QList<QPointer<report::ReportPreview>> previews = fourPreviews(f);
    QVERIFY2(previews.size() == 4, qPrintable(wherePreviewsAre()));
    const QString previewsAbove = waitUntilAbove(previews, f);
    QVERIFY2(previewsAbove.isEmpty(), qPrintable(previewsAbove));
    QVERIFY(waitUntil([] { return qobject_cast<report::ReportPreview*>(QApplication::activeWindow()); }));
    // The main paper in front, as the clerk reads it.
    QVERIFY(!shootInFront(previews.first(), f, QStringLiteral("inspection-no-class-previews")).isEmpty());

    // Esc, where the clerk is now, closes the preview in front only.
    QWidget* front = QApplication::activeWindow();
    QVERIFY(qobject_cast<report::ReportPreview*>(front));
    QTest::keyClick(front, Qt::Key_Escape);
    QVERIFY(waitUntil([&] {
        return std::count_if(previews.begin(), previews.end(),
                             [](const auto& p) { return p && p->isVisible(); }) == 3;
    }));
    QVERIFY(f->isVisible());
    // The inspection window closed (its close box), the other three stay where they are, above the
    // main window.
    previews.removeIf([](const QPointer<report::ReportPreview>& p) { return !p || !p->isVisible(); });
    QList<QRect> places;
    for (const QPointer<report::ReportPreview>& p : std::as_const(previews))
        places << p->geometry();
    QVERIFY(f->close());
    QVERIFY(waitUntil([&] { return !m_main->findChild<frmInspectionDetails*>() || !f->isVisible(); }));
    const QString keptAbove = waitUntilAbove(previews, m_main.get());
    QVERIFY2(keptAbove.isEmpty(), qPrintable(keptAbove));
    for (qsizetype i = 0; i < previews.size(); ++i)
        VEK_TRY_COMPARE(previews.at(i)->geometry(), places.at(i));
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
    QString above;
    QTimer::singleShot(0, this, [&] {
        auto* box = waitForModal<QMessageBox>();
        if (!box)
            return;
        if (QTest::qWaitForWindowExposed(box, kWaitMs) && m_x->waitUntilFramed(box)) {
            shown = box->text();
            above = m_x->waitUntilAbove(box, f);
            shot = m_x->shootScreen(box, QStringLiteral("inspection-technical-director-refused"));
        }
        box->accept();
    });
    f->txtRefNo->setText(QStringLiteral("REF/ND"));
    QTest::mouseClick(f->cmdSearch, Qt::LeftButton);
    QVERIFY(waitUntil([&] { return !shown.isEmpty(); }));
    QVERIFY2(above.isEmpty(), qPrintable(above));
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
