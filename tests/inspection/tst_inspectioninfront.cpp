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
#include <QScopeGuard>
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
        QString unframed;
        QVERIFY2(m_x->waitUntilFramed(m_main.get(), &unframed), qPrintable(unframed));
    }
    void cleanup() { m_main.reset(); }

    void thePreviewsAndTheChecklistStandAboveTheInspectionWindow();
    void withoutAClassTheMessageComesFirstAndThePreviewsStay();
    void aRefusedTechnicalDirectorSaysWhereTheTickIsSet();

private:
    // What a message box shown while a click runs said and how it stood, once it was answered.
    struct BoxSeen
    {
        bool answered = false;
        QString text;  // "" when the box was not seen
        QString above; // what kept it from standing above its owner ("" when nothing did)
        QString shot;  // the screenshot's path
        QString why;   // what kept it from being seen or shot
        qsizetype previewsMeanwhile = -1;
    };
    // Watches for the next modal box (start it just before the click): once it is exposed and
    // framed, keeps its text, what keeps it from standing above `owner`, the previews `owner` holds
    // meanwhile, and a shot of the screen as `name`; then accepts it.
    void watchNextBox(BoxSeen* seen, QWidget* owner, const QString& name)
    {
        QTimer::singleShot(0, this, [this, seen, owner, name] {
            const auto answered = qScopeGuard([seen] { seen->answered = true; });
            auto* box = waitForModal<QMessageBox>(&seen->why);
            if (!box)
                return;
            if (!QTest::qWaitForWindowExposed(box, kWaitMs))
                seen->why = QStringLiteral("the box \"%1\" was not exposed within %2 s")
                                .arg(box->text())
                                .arg(kWaitMs / 1000);
            else if (m_x->waitUntilFramed(box, &seen->why)) {
                seen->text = box->text();
                seen->previewsMeanwhile = owner->findChildren<report::ReportPreview*>().size();
                seen->above = m_x->waitUntilAbove(box, owner);
                seen->shot = m_x->shootScreen(box, name, &seen->why);
            }
            box->accept();
        });
    }
    // The inspection window opened from the Transaction menu, framed and active; null with what was
    // not so in `why`.
    frmInspectionDetails* openInspection(QString* why)
    {
        m_main->menuItem(QStringLiteral("mnuTrans"), 16)->trigger();
        auto* f = m_main->findChild<frmInspectionDetails*>();
        if (!f) {
            *why = QStringLiteral("the Transaction menu opened no inspection window");
            return nullptr;
        }
        if (!QTest::qWaitForWindowExposed(f, kWaitMs)) {
            *why = QStringLiteral("the inspection window was not exposed within %1 s").arg(kWaitMs / 1000);
            return nullptr;
        }
        if (!m_x->waitUntilFramed(f, why))
            return nullptr;
        f->activateWindow();
        if (!QTest::qWaitForWindowActive(f, kWaitMs)) {
            *why = QStringLiteral("the inspection window did not become active within %1 s; the active "
                                  "window: %2")
                       .arg(kWaitMs / 1000)
                       .arg(describeWindow(QApplication::activeWindow()));
            return nullptr;
        }
        return f;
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
    // The previews the inspection window owns, once there are four (else those there are).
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
        return QStringLiteral("previews: %1; active window: %2")
            .arg(where.isEmpty() ? QStringLiteral("none") : where.join(QStringLiteral(", ")),
                 describeWindow(QApplication::activeWindow()));
    }

    // Brings `preview` in front and shoots the screen as the user sees it over `owner`; the
    // shot's path (logged). Empty when the preview did not become the active window (`why` then
    // names the window that was active last) or the screen never held still (`why` then says what
    // changed last).
    QString shootInFront(QWidget* preview, QWidget* owner, const QString& name, QString* why)
    {
        preview->raise();
        preview->activateWindow();
        *why = waitFor(
            QStringLiteral("%1 the active window").arg(describeWindow(preview)),
            [&] { return QApplication::activeWindow() == preview; }, [] { return wherePreviewsAre(); });
        if (!why->isEmpty())
            return {};
        const QString shot = m_x->shootScreen(owner, name, why);
        if (!shot.isEmpty())
            qInfo("%s", qPrintable(shot));
        return shot;
    }
    // "" once a preview is the active window, else what was active last and where the previews were.
    static QString waitUntilAPreviewIsActive()
    {
        return waitFor(
            QStringLiteral("a preview the active window"),
            [] { return qobject_cast<report::ReportPreview*>(QApplication::activeWindow()) != nullptr; },
            [] { return wherePreviewsAre(); });
    }

    XSession* m_x;
    std::unique_ptr<MDIVekReg> m_main;
};

void TestInspectionInFront::thePreviewsAndTheChecklistStandAboveTheInspectionWindow()
{
    QString why;
    frmInspectionDetails* f = openInspection(&why);
    QVERIFY2(f, qPrintable(why));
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
    why = waitUntilAPreviewIsActive();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    const QString previewsShot = m_x->shootScreen(f, QStringLiteral("inspection-board-paper-previews"), &why);
    QVERIFY2(!previewsShot.isEmpty(), qPrintable(why));
    qInfo("%s", qPrintable(previewsShot));
    // The main paper in front: its recommendation as the Board reads it.
    QVERIFY2(!shootInFront(previews.first(), f, QStringLiteral("inspection-board-paper-recommended"), &why)
                  .isEmpty(),
             qPrintable(why));

    for (report::ReportPreview* p : previews)
        p->actClose->trigger();
    why = waitFor(
        QStringLiteral("the previews closed"),
        [&] { return f->findChildren<report::ReportPreview*>().isEmpty(); },
        [] { return wherePreviewsAre(); });
    QVERIFY2(why.isEmpty(), qPrintable(why));
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f, kWaitMs));

    QTest::mouseClick(f->cmdCheckListEntry, Qt::LeftButton);
    QPointer<frmCheckListAfterInsp> list = m_main->findChild<frmCheckListAfterInsp*>();
    QVERIFY(list);
    QVERIFY(QTest::qWaitForWindowExposed(list, kWaitMs));
    const QString listAbove = m_x->waitUntilAbove(list, f);
    QVERIFY2(listAbove.isEmpty(), qPrintable(listAbove));
    why = waitFor(
        QStringLiteral("the after-inspection checklist the active window"),
        [&] { return QApplication::activeWindow() == list; },
        [] {
            return QStringLiteral("the active window %1").arg(describeWindow(QApplication::activeWindow()));
        });
    QVERIFY2(why.isEmpty(), qPrintable(why));
    const QString listShot = m_x->shootScreen(f, QStringLiteral("inspection-checklist-entry"), &why);
    QVERIFY2(!listShot.isEmpty(), qPrintable(why));
    qInfo("%s", qPrintable(listShot));

    // The inspection window closed, the checklist stays open as it was, now above the main window.
    const QRect listPlace = list->geometry();
    QVERIFY(f->close());
    why = waitFor(
        QStringLiteral("the inspection window gone"),
        [&] { return !m_main->findChild<frmInspectionDetails*>(); },
        [&] {
            const auto* left = m_main->findChild<frmInspectionDetails*>();
            return QStringLiteral("it is still a child of the main window, %1")
                .arg(left && left->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
        });
    QVERIFY2(why.isEmpty(), qPrintable(why));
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
    QString why;
    frmInspectionDetails* f = openInspection(&why);
    QVERIFY2(f, qPrintable(why));
    {
        Messages boxes;
        Window w(f);
        w.enterNew();
        w.click("cmdSave");
        QCOMPARE(boxes.last().text, t::kSaved);
    }
    BoxSeen box;
    watchNextBox(&box, f, QStringLiteral("inspection-no-class-message"));
    QTest::mouseClick(f->cmdGenerate, Qt::LeftButton);
    QVERIFY(waitUntil([&] { return box.answered; }));
    QVERIFY2(!box.text.isEmpty(), qPrintable(box.why));
    QVERIFY2(box.above.isEmpty(), qPrintable(box.above));
    QCOMPARE(box.previewsMeanwhile, 0);
    QVERIFY2(box.text.startsWith(xtext::boardpaper::kNoRules), qPrintable(box.text));
    QVERIFY2(box.text.contains(
                 QStringLiteral("The Board Paper reads: The firm does not qualify for registration in "
                                "CLASS THREE due to weak Key Staff")),
             qPrintable(box.text));
    QVERIFY2(!box.shot.isEmpty(), qPrintable(box.why));
    qInfo("%s", qPrintable(box.shot));

    QList<QPointer<report::ReportPreview>> previews = fourPreviews(f);
    QVERIFY2(previews.size() == 4, qPrintable(wherePreviewsAre()));
    const QString previewsAbove = waitUntilAbove(previews, f);
    QVERIFY2(previewsAbove.isEmpty(), qPrintable(previewsAbove));
    why = waitUntilAPreviewIsActive();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    // The main paper in front, as the clerk reads it.
    QVERIFY2(
        !shootInFront(previews.first(), f, QStringLiteral("inspection-no-class-previews"), &why).isEmpty(),
        qPrintable(why));

    // Esc, where the clerk is now, closes the preview in front only.
    QWidget* front = QApplication::activeWindow();
    QVERIFY(qobject_cast<report::ReportPreview*>(front));
    QTest::keyClick(front, Qt::Key_Escape);
    why = waitFor(
        QStringLiteral("three previews left shown"),
        [&] {
            return std::count_if(previews.begin(), previews.end(),
                                 [](const auto& p) { return p && p->isVisible(); }) == 3;
        },
        [] { return wherePreviewsAre(); });
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QVERIFY(f->isVisible());
    // The inspection window closed (its close box), the other three stay where they are, above the
    // main window.
    previews.removeIf([](const QPointer<report::ReportPreview>& p) { return !p || !p->isVisible(); });
    QList<QRect> places;
    for (const QPointer<report::ReportPreview>& p : std::as_const(previews))
        places << p->geometry();
    QVERIFY(f->close());
    why = waitFor(
        QStringLiteral("the inspection window closed"),
        [&] { return !m_main->findChild<frmInspectionDetails*>() || !f->isVisible(); },
        [] { return QStringLiteral("it is still shown"); });
    QVERIFY2(why.isEmpty(), qPrintable(why));
    const QString keptAbove = waitUntilAbove(previews, m_main.get());
    QVERIFY2(keptAbove.isEmpty(), qPrintable(keptAbove));
    for (qsizetype i = 0; i < previews.size(); ++i)
        VEK_TRY_COMPARE(previews.at(i)->geometry(), places.at(i));
    const QString keptShot =
        m_x->shootScreen(m_main.get(), QStringLiteral("inspection-closed-previews-stay"), &why);
    QVERIFY2(!keptShot.isEmpty(), qPrintable(why));
    qInfo("%s", qPrintable(keptShot));
    for (const QPointer<report::ReportPreview>& p : std::as_const(previews))
        if (p)
            p->actClose->trigger();
}

// REF/ND has no technical director found qualified: the refusal names the box to tick and the
// window it is in. The box is shown as the user sees it, over the inspection window.
void TestInspectionInFront::aRefusedTechnicalDirectorSaysWhereTheTickIsSet()
{
    QString why;
    frmInspectionDetails* f = openInspection(&why);
    QVERIFY2(f, qPrintable(why));
    BoxSeen box;
    watchNextBox(&box, f, QStringLiteral("inspection-technical-director-refused"));
    f->txtRefNo->setText(QStringLiteral("REF/ND"));
    QTest::mouseClick(f->cmdSearch, Qt::LeftButton);
    QVERIFY(waitUntil([&] { return box.answered; }));
    QVERIFY2(!box.text.isEmpty(), qPrintable(box.why));
    QVERIFY2(box.above.isEmpty(), qPrintable(box.above));
    QVERIFY2(box.text.startsWith(
                 QString(t::kTechDirNotMet).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))) ||
                 box.text.startsWith(t::kTechDirNotMet),
             qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("\"Meet Qualifications(Y/N)\" box is ticked in")),
             qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("Personal Biodata(Dir/Part)")), qPrintable(box.text));
    QVERIFY2(!box.shot.isEmpty(), qPrintable(box.why));
    qInfo("%s", qPrintable(box.shot));
    f->close();
}

VEK_X_TEST_MAIN(TestInspectionInFront)
#include "tst_inspectioninfront.moc"
