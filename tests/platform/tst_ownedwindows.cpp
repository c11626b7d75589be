// Windows opened over others: the window a new window belongs to is the one the user works in, even
// before the window system has made it the active one, and a window that belongs to another passes
// to that one's owner, where it stands, when its owner closes.

#include "TestSupport.h"

#include "platform/ui/MsgBox.h"
#include "platform/ui/OwnedWindows.h"

#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace vek;
using namespace vek::test;

namespace {

// A window of the test with a button, named as the steps name it.
std::unique_ptr<QWidget> windowNamed(const QString& name)
{
    auto w = std::make_unique<QWidget>();
    w->setObjectName(name);
    w->setWindowTitle(name);
    auto* button = new QPushButton(QStringLiteral("Go"), w.get());
    button->setObjectName(QStringLiteral("cmdGo"));
    w->resize(300, 200);
    return w;
}

} // namespace

class TestOwnedWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void theWorkingWindowIsWhereTheUserLastWorked_data();
    void theWorkingWindowIsWhereTheUserLastWorked();
    void aBoxAskedForByAClickBelongsToTheWindowClicked();
    void theOpenWindowsOfAClosedOwnerPassToItsOwnerWhereTheyStand();

private:
    QWidget* window(const QString& name) const
    {
        for (QWidget* w : {m_main.get(), m_side.get(), m_dialog.data()})
            if (w && w->objectName() == name)
                return w;
        return nullptr;
    }
    // Activates `w` as the window system does and waits until it is the active window.
    static bool activate(QWidget* w)
    {
        w->activateWindow();
        return QTest::qWaitForWindowActive(w, kWaitMs);
    }

    // main and side: windows of their own; dialog: a window that belongs to main.
    std::unique_ptr<QWidget> m_main, m_side;
    QPointer<QWidget> m_dialog;
};

void TestOwnedWindows::init()
{
    m_main = windowNamed(QStringLiteral("main"));
    m_side = windowNamed(QStringLiteral("side"));
    m_dialog = windowNamed(QStringLiteral("dialog")).release();
    setWindowOwner(m_dialog, m_main.get());
    for (QWidget* w : {m_main.get(), m_side.get(), m_dialog.data()}) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w, kWaitMs));
    }
}

void TestOwnedWindows::cleanup()
{
    delete m_dialog.data();
    m_main.reset();
    m_side.reset();
}

void TestOwnedWindows::theWorkingWindowIsWhereTheUserLastWorked_data()
{
    QTest::addColumn<QStringList>("steps"); // what the window system and the user do, in order
    QTest::addColumn<QString>("active");    // the window the window system holds active then
    QTest::addColumn<QString>("expected");  // the working window then
    QTest::newRow("a click in a window the window system has not activated yet")
        << QStringList{"activate side", "click dialog"} << "side"
        << "dialog";
    QTest::newRow("a key pressed in a window not activated yet")
        << QStringList{"activate side", "key main"} << "side"
        << "main";
    QTest::newRow("an activation after the click") << QStringList{"click dialog", "activate side"} << "side"
                                                   << "side";
    QTest::newRow("a click in a menu popped up from a window: the window")
        << QStringList{"activate side", "click the menu of dialog"} << "side"
        << "dialog";
    QTest::newRow("the window clicked closed since: the window it belonged to")
        << QStringList{"activate side", "click dialog", "close dialog"} << "side"
        << "main";
}

void TestOwnedWindows::theWorkingWindowIsWhereTheUserLastWorked()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, active);
    QFETCH(QString, expected);
    std::unique_ptr<QMenu> menu;
    for (const QString& step : std::as_const(steps)) {
        QWidget* w = window(step.section(QLatin1Char(' '), -1));
        if (step.startsWith(QLatin1String("activate"))) {
            QVERIFY2(activate(w), qPrintable(step));
        } else if (step.startsWith(QLatin1String("click the menu"))) {
            menu = std::make_unique<QMenu>(w);
            menu->addAction(QStringLiteral("Item"));
            menu->popup(w->mapToGlobal(QPoint(10, 10)));
            QVERIFY(QTest::qWaitForWindowExposed(menu.get(), kWaitMs));
            QTest::mouseClick(menu.get(), Qt::LeftButton, {}, QPoint(5, 5));
        } else if (step.startsWith(QLatin1String("click"))) {
            QTest::mouseClick(w->findChild<QPushButton*>(), Qt::LeftButton);
        } else if (step.startsWith(QLatin1String("key"))) {
            QTest::keyClick(w->findChild<QPushButton*>(), Qt::Key_A);
        } else if (step.startsWith(QLatin1String("close"))) {
            QVERIFY(w->close());
        }
    }
    QVERIFY(QApplication::activeWindow());
    QCOMPARE(QApplication::activeWindow()->objectName(), active);
    QWidget* working = workingWindow();
    QVERIFY(working);
    QCOMPARE(working->objectName(), expected);
}

// A message box asked for by a click in a window that the window system has not made the active one
// yet belongs to the window clicked: the window manager keeps it above that window.
void TestOwnedWindows::aBoxAskedForByAClickBelongsToTheWindowClicked()
{
    QVERIFY(activate(m_side.get()));
    QWidget* parent = nullptr;
    QString text;
    connect(m_dialog->findChild<QPushButton*>(), &QPushButton::clicked, this,
            [] { MsgBox(QStringLiteral("Asked for by the dialog")); });
    QTimer::singleShot(0, this, [&] {
        waitUntil([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; });
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            parent = box->parentWidget();
            text = box->text();
            box->accept();
        }
    });
    QTest::mouseClick(m_dialog->findChild<QPushButton*>(), Qt::LeftButton);
    QCOMPARE(text, QStringLiteral("Asked for by the dialog"));
    QVERIFY(parent);
    QCOMPARE(parent->objectName(), QStringLiteral("dialog"));
}

// The window's windows go on as they were: shown, where they stood, maximised or not, now belonging
// to the window that owned it; one that was not opened as belonging to it (a hidden one, a plain
// child window) is not handed on.
void TestOwnedWindows::theOpenWindowsOfAClosedOwnerPassToItsOwnerWhereTheyStand()
{
    auto* placed = windowNamed(QStringLiteral("placed")).release();
    auto* maximised = windowNamed(QStringLiteral("maximised")).release();
    auto* hidden = windowNamed(QStringLiteral("hidden")).release();
    QPointer<QWidget> guards[] = {placed, maximised, hidden};
    for (QWidget* w : {placed, maximised, hidden})
        setWindowOwner(w, m_dialog);
    handOnOwnedWindows(m_dialog);
    placed->setGeometry(40, 50, 320, 210);
    placed->show();
    maximised->showMaximized();
    for (QWidget* w : {placed, maximised})
        QVERIFY(QTest::qWaitForWindowExposed(w, kWaitMs));
    const QRect where = placed->geometry();

    QVERIFY(m_dialog->close());
    for (QWidget* w : {placed, maximised}) {
        QVERIFY2(guards[w == placed ? 0 : 1], qPrintable(w->objectName()));
        QCOMPARE(w->parentWidget(), m_main.get());
        QVERIFY(w->isWindow());
        VEK_TRY_VERIFY(w->isVisible());
    }
    QCOMPARE(placed->geometry(), where);
    QVERIFY(maximised->isMaximized());
    QCOMPARE(hidden->parentWidget(), m_dialog.data());
    delete m_dialog.data();
    QVERIFY(!guards[2]);
    delete placed;
    delete maximised;
}

VEK_TEST_MAIN(TestOwnedWindows)
#include "tst_ownedwindows.moc"
