// Where the reference-data windows stand as the window manager shows them: opened from the main
// window's menu on a real X display, each is centred on the screen or placed by the system, of no
// fixed size, movable or not, owned by the main window (no task-bar entry of its own) and without
// minimise and maximise.

#include "MasterSql.h"
#include "TestSupport.h"
#include "XSession.h"

#include "platform/ui/Twips.h"
#include "shell/MDIVekReg.h"
#include "shell/Main.h"
#include "shell/WindowRegistry.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QTimer>

using namespace vek;
using namespace vek::test;

namespace {

// What the window manager was seen to hold for a window.
struct Seen
{
    QString title;
    QRect before; // client area when shown, as the X server reports it
    QRect after;  // client area after another program moved it
    bool owned = false;
    bool minMax = true;
    bool fixed = false;
    QString shot;
    QString name; // the window's class
    // How far the columns of its grids reach past their views when shown, at most (none: 0 or less).
    int gridsPastView = 0;
};

// How far the shown columns of the grids of `window` reach past their views, at most.
int gridsPastView(const QWidget* window)
{
    int past = 0;
    for (const QTableView* grid : window->findChildren<QTableView*>()) {
        bool inner = false; // a view inside another (a grid's fixed columns)
        for (const QWidget* p = grid->parentWidget(); p && p != window; p = p->parentWidget())
            inner = inner || qobject_cast<const QAbstractItemView*>(p);
        if (inner || !grid->isVisible())
            continue;
        int columns = 0;
        for (int c = 0; c < grid->horizontalHeader()->count(); ++c)
            columns += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
        past = std::max(past, columns - grid->viewport()->width());
    }
    return past;
}

// The minimum and maximum sizes the window gives the window manager (WM_NORMAL_HINTS); equal
// for a window of fixed size.
bool hintsFixTheSize(const QString& hints)
{
    static const QRegularExpression min(QStringLiteral("minimum size: (\\d+) by (\\d+)"));
    static const QRegularExpression max(QStringLiteral("maximum size: (\\d+) by (\\d+)"));
    const QRegularExpressionMatch a = min.match(hints);
    const QRegularExpressionMatch b = max.match(hints);
    return a.hasMatch() && b.hasMatch() && a.captured(1) == b.captured(1) && a.captured(2) == b.captured(2);
}

// Counts the moves of a window.
class MoveCounter : public QObject
{
public:
    explicit MoveCounter(QWidget* window) : QObject(window) { window->installEventFilter(this); }
    int moves = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        moves += event->type() == QEvent::Move ? 1 : 0;
        return false;
    }
};

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT
public:
    explicit TestWindowPlacement(XSession* x) : m_x(x) {}

private slots:
    void initTestCase()
    {
        VEK_FAIL_IF_X_FAILED(m_x);
        if (!m_x->available())
            QSKIP(qPrintable(QStringLiteral("No X server for the placement tests: ") + m_x->why()));
        if (!m_x->hasWindowManager())
            QSKIP(qPrintable(QStringLiteral("No window manager: ") + m_x->why()));
        setUpApplication();
        registerMasters();
    }
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        signIn();
        // The main window in the screen's corner, well away from its centre, so that a dialog
        // the system centres on its owner is told apart from one centred on the screen.
        m_main = std::make_unique<MDIVekReg>();
        m_main->setAttribute(Qt::WA_DeleteOnClose, false);
        m_main->setGeometry(0, 0, 760, 540);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get(), kWaitMs));
    }
    void cleanup() { m_main.reset(); }

    void modalWindowsStandAsDesigned_data();
    void modalWindowsStandAsDesigned();
    void workAreaWindowsStandAsDesigned();

private:
    // Opens the window of a menu item (or a window class, modally) and reads what the window
    // manager holds for it while it is up; then closes it.
    Seen openAndRead(const QString& item, bool movable);
    XSession* m_x;
    std::unique_ptr<MDIVekReg> m_main;
};

Seen TestWindowPlacement::openAndRead(const QString& item, bool movable)
{
    Seen seen;
    QTimer::singleShot(0, this, [&] {
        QDialog* shown = waitForModal<QDialog>();
        if (!shown)
            return;
        if (QTest::qWaitForWindowExposed(shown, kWaitMs) && m_x->waitUntilFramed(shown)) {
            seen.name = shown->objectName();
            seen.title = m_x->property(shown, QStringLiteral("WM_NAME"));
            seen.before = shown->geometry();
            seen.gridsPastView = gridsPastView(shown);
            seen.owned = m_x->isOwnedBy(shown, m_main.get());
            seen.minMax = m_x->offersMinMax(shown);
            seen.fixed = hintsFixTheSize(m_x->propertyLines(shown, QStringLiteral("WM_NORMAL_HINTS")));
            seen.shot = m_x->shootScreen(shown, QStringLiteral("placement-%1").arg(shown->objectName()));
            // Another program (or the user's drag through the window manager) moves it; a window
            // that cannot be moved goes back, any other stays.
            auto* counter = new MoveCounter(shown);
            m_x->moveWindow(shown, QPoint(40, 30));
            waitUntil([&] { return counter->moves > 0; });
            test::settle();
            waitUntil([&] {
                const int distance = (shown->geometry().topLeft() - seen.before.topLeft()).manhattanLength();
                return movable ? distance > 100 : distance <= 2;
            });
            seen.after = shown->geometry();
        }
        shown->reject();
    });
    if (item.startsWith(QLatin1String("frm")))
        m_main->openWindow(item, MDIVekReg::OpenMode::Modal);
    else
        m_main->menuItem(item)->trigger();
    return seen;
}

void TestWindowPlacement::modalWindowsStandAsDesigned_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<bool>("movable");
    QTest::addColumn<bool>("sized"); // the dialog has the size of the window shown in it
    auto row = [](const char* name, const char* item, const char* caption, bool centred, bool movable,
                  bool sized = true) {
        QTest::newRow(name) << QString::fromLatin1(item) << QString::fromLatin1(caption) << centred << movable
                            << sized;
    };
    row("contractor classes: centred", "mnuContrcClass", "Contractor Class", true, true);
    row("documents: where the system puts it", "mnuMasDoc", "Document Master", false, true);
    row("categories: centred", "mnuContracCat", "Contractor Category", true, true);
    row("countries: centred, not movable", "mnuCountry", "Country Master", true, false);
    row("qualifications: centred", "mnuQualificationMaster", "Qualification Master", true, true);
    row("company registration status: centred", "frmMRegStatus", "Company Registration Status", true, true);
    row("after-inspection items: centred", "mnuCritGrpDtlAfterInsp", "Criteria Group Detail - Inspection",
        true, true);
    row("regions: centred, not movable", "mnuRegion", "Region", true, false);
    row("contractor types: centred", "mnuContrcTypes", "Contractor Type", true, true);
    row("control numbers: centred", "mnuregCntrlMstr", "Control Form", true, true);
    row("about box: centred", "mnuVEKAbout", "About Registration Module", true, true, false);
}

void TestWindowPlacement::modalWindowsStandAsDesigned()
{
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(bool, centred);
    QFETCH(bool, movable);
    QFETCH(bool, sized);

    const Seen seen = openAndRead(item, movable);
    QVERIFY2(seen.before.isValid(), "the window did not open");
    QCOMPARE(seen.title, caption);
    QVERIFY(seen.owned);
    QVERIFY(!seen.minMax);
    // No window is of a fixed size: the clerk may make it larger.
    QVERIFY(!seen.fixed);
    // A window the main window shows in a dialog of its own keeps its designed size there (or
    // what its layout needs, when that is more), made wider where its grid needs the room to show
    // its columns whole, and by no more than that.
    QCOMPARE(seen.gridsPastView <= 0, true);
    if (sized) {
        const std::unique_ptr<QWidget> designed(windowFactory(seen.name)());
        QVERIFY(designed);
        const QSize expected = designed->size().expandedTo(designed->minimumSizeHint());
        QCOMPARE(seen.before.height(), expected.height());
        if (seen.before.width() != expected.width()) {
            QVERIFY(seen.before.width() > expected.width());
            QCOMPARE(seen.gridsPastView, 0);
        }
    }

    // Centred: the window's centre lies at the screen's (give or take half the title bar that
    // the window manager adds). Otherwise the system centres it on the main window in the corner.
    const QPoint screenCentre = m_main->screen()->geometry().center();
    const QPoint offset = seen.before.center() - screenCentre;
    const QString where = QStringLiteral("client %1,%2 %6x%7 against the screen's centre %3,%4 (%5)")
                              .arg(seen.before.x())
                              .arg(seen.before.y())
                              .arg(screenCentre.x())
                              .arg(screenCentre.y())
                              .arg(seen.shot)
                              .arg(seen.before.width())
                              .arg(seen.before.height());
    if (centred)
        QVERIFY2(qAbs(offset.x()) <= 4 && qAbs(offset.y()) <= 16, qPrintable(where));
    else
        QVERIFY2(qAbs(offset.x()) > 100 && qAbs(offset.y()) > 100, qPrintable(where));

    // A window that cannot be moved is back at its place; any other stays where it was moved.
    const QPoint moved = seen.after.topLeft() - seen.before.topLeft();
    const QString move = QStringLiteral("moved by %1,%2 from %3,%4")
                             .arg(moved.x())
                             .arg(moved.y())
                             .arg(seen.before.x())
                             .arg(seen.before.y());
    if (movable)
        QVERIFY2(moved.manhattanLength() > 100, qPrintable(move));
    else
        QVERIFY2(moved.manhattanLength() <= 2, qPrintable(move));
}

void TestWindowPlacement::workAreaWindowsStandAsDesigned()
{
    // Windows of the main window's work area: the registration statuses centred in it, the
    // application types where the work area puts a new window.
    QMdiArea* area = m_main->mdiArea;
    const QPoint middle = area->viewport()->rect().center();
    QWidget* statuses = m_main->openWindow(QStringLiteral("frmRegStatus"), MDIVekReg::OpenMode::Child);
    QVERIFY(statuses);
    auto* sub = qobject_cast<QMdiSubWindow*>(statuses->parentWidget());
    QVERIFY(sub);
    VEK_TRY_VERIFY(sub->isVisible());
    QVERIFY2(
        (sub->geometry().center() - middle).manhattanLength() <= 2,
        qPrintable(
            QStringLiteral("%1,%2").arg(sub->geometry().center().x()).arg(sub->geometry().center().y())));
    sub->close();

    QWidget* types = m_main->openWindow(QStringLiteral("frmAppLType"), MDIVekReg::OpenMode::Child);
    QVERIFY(types);
    sub = qobject_cast<QMdiSubWindow*>(types->parentWidget());
    QVERIFY(sub);
    QVERIFY((sub->geometry().center() - middle).manhattanLength() > 40);
    sub->close();
}

VEK_X_TEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
