#pragma once

#include "TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

class QScreen;
class QWidget;

namespace vek::test {

// A private X display with a window manager, for tests that read what the window manager sees
// (titles). Starts Xvfb, which picks a display no other server holds and names it once it takes
// connections, and openbox on it; without Xvfb it uses $DISPLAY when that names a reachable
// server. `available()` is false (with `why()` telling the reason) when neither works: such tests
// skip. A server or window manager of the session that ends while the suite runs fails the running
// test, saying so.
class XSession
{
public:
    // Whether the session starts a window manager on its X server.
    enum class WindowManager
    {
        Started,
        None
    };
    explicit XSession(WindowManager manager = WindowManager::Started);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool available() const { return !m_display.isEmpty(); }
    QString why() const { return m_why; }
    // Why the X server or the window manager that this machine has did not start ("" when they
    // did, or when the machine has none): a suite then fails rather than skips.
    QString failure() const { return m_failure; }
    QString display() const { return m_display; }
    bool hasWindowManager() const { return m_wmRunning; }
    // Where the window manager the session starts writes its messages.
    QString windowManagerLog() const;
    // Runs `program` with `args` against the session's display; its output ("" when it does not end
    // within kWaitMs).
    QString run(const QString& program, const QStringList& args) const;
    // Why a test that needs the window manager cannot run here ("" when it can).
    QString whyNotManaged() const
    {
        if (!available())
            return QStringLiteral("No X server: ") + m_why;
        return m_wmRunning ? QString() : QStringLiteral("No window manager: ") + m_why;
    }

    // From now on (the application made) a server or window manager of the session that ends fails
    // the running test, saying so; the test program calls it.
    void watchForAnEarlyEnd();

    // A property of a window as the X server holds it, read with xprop ("" when unset).
    QString property(QWidget* window, const QString& name) const;
    // xprop's whole output for a property that it prints over several lines (WM_NORMAL_HINTS).
    QString propertyLines(QWidget* window, const QString& name) const;
    // Whether the window asks the window manager for minimise and maximise (the functions of its
    // _MOTIF_WM_HINTS: flags, functions, decorations, ...).
    bool offersMinMax(QWidget* window) const;
    // Whether the window manager holds the window as a window of `owner` (WM_TRANSIENT_FOR), as
    // the owned dialogs that have no entry of their own in a task bar.
    bool isOwnedBy(QWidget* window, QWidget* owner) const;
    // The window's name as xdotool reads it.
    QString xdotoolName(QWidget* window) const;
    // Whether the window manager has framed the window and told the frame's extents.
    bool isFramed(QWidget* window) const;
    // Waits (handling events, up to kWaitMs) until the window manager has framed the window; true at
    // once without a window manager. When the wait runs out, what it saw of the window last (shown,
    // its frame's extents, its state as the window manager holds it) goes to `why`, or to a warning
    // of the test's log when `why` is null.
    bool waitUntilFramed(QWidget* window, QString* why = nullptr) const;
    // Moves the window as another program would (the window manager moves its frame).
    void moveWindow(QWidget* window, const QPoint& topLeft) const;
    // Whether the window manager stacks `upper` above `lower` (_NET_CLIENT_LIST_STACKING, bottom to
    // top); false when it does not list both.
    bool isStackedAbove(QWidget* upper, QWidget* lower) const;
    // What keeps `window` from standing as a window of `owner` above it, as the window manager holds
    // them now: shown, framed, naming `owner` as its owner (WM_TRANSIENT_FOR) and stacked above it,
    // in that order. "" when nothing does; else the window and the owner (class and title) and the
    // first check failed.
    QString whyNotAbove(QWidget* window, QWidget* owner) const;
    // Waits (handling events, up to kWaitMs) until `window` stands above `owner` as whyNotAbove
    // checks; "" then, else what whyNotAbove said last.
    QString waitUntilAbove(QWidget* window, QWidget* owner) const;
    // The whole screen as the X server shows it (window frames and title bars included), once it
    // has stopped changing, saved as a PNG under the test program's folder,
    // screenshots/<name>.png (written whole: a suite run beside another of its kind writes the same
    // names); the path. "" when the screen never held still or the file could not be written, with
    // which in `why` (or in a warning of the test's log when `why` is null).
    QString shootScreen(QWidget* anyWindow, const QString& name, QString* why = nullptr) const;

private:
    bool startXvfb();
    bool startWindowManager();
    // Fails the running test (else warns) when `p`, the session's `what`, ends before the session.
    void sayWhenItEnds(QProcess* p, const QString& what);

    QTemporaryDir m_files;
    std::unique_ptr<QTimer> m_watch;
    std::unique_ptr<QProcess> m_xvfb;
    std::unique_ptr<QProcess> m_wm;
    QString m_display;
    QString m_why;
    QString m_failure;
    bool m_wmRunning = false;
};

// A window for a failure's message: its class and title, "none" for none.
QString describeWindow(const QWidget* window);

// The modal window of type T that a running event loop shows; null when none shows within kWaitMs,
// with what was the active modal window and the active window last in `why` (or in a warning of
// the test's log when `why` is null).
template <typename T> T* waitForModal(QString* why = nullptr)
{
    T* shown = nullptr;
    const QString ranOut = waitFor(
        QStringLiteral("a modal %1 shown").arg(QString::fromLatin1(T::staticMetaObject.className())),
        [&] { return (shown = qobject_cast<T*>(QApplication::activeModalWidget())) != nullptr; },
        [] {
            return QStringLiteral("the active modal window %1, the active window %2")
                .arg(describeWindow(QApplication::activeModalWidget()),
                     describeWindow(QApplication::activeWindow()));
        });
    if (!ranOut.isEmpty())
        sayWhatRanOut(ranOut, why);
    return shown;
}

} // namespace vek::test

// Makes the file's test object, made with the test program's XSession, a suite that needs a real
// X display: the program starts the session before the application and runs headless (the suite
// then skips) when there is none.
#define VEK_X_TEST_MAIN(TestObject)                                                                          \
    namespace {                                                                                              \
    const ::vek::test::SuiteRegistration vekSuiteRegistration_##TestObject(                                  \
        __FILE__, true, [](::vek::test::XSession* x) { return std::make_unique<TestObject>(x); });           \
    }

// Fails the test function when the X server or window manager of `x` (an XSession*) failed to start.
#define VEK_FAIL_IF_X_FAILED(x)                                                                              \
    do {                                                                                                     \
        if (const QString vekFailure = (x)->failure(); !vekFailure.isEmpty())                                \
            QFAIL(qPrintable(vekFailure));                                                                   \
    } while (false)

// Skips the test function unless `x` (an XSession*) has an X server with a window manager; fails it
// when one that the machine has failed to start.
#define VEK_SKIP_UNLESS_MANAGED(x)                                                                           \
    do {                                                                                                     \
        VEK_FAIL_IF_X_FAILED(x);                                                                             \
        if (const QString vekWhyNot = (x)->whyNotManaged(); !vekWhyNot.isEmpty())                            \
            QSKIP(qPrintable(vekWhyNot));                                                                    \
    } while (false)
