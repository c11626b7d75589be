/*
 * Starts a virtual X server (Xvfb) and, when asked, the openbox window manager on it, then answers
 * questions about real windows by running xprop and xdotool against that display and parsing what
 * they print. The constructor settles the state the rest reads: m_display names the display the
 * tools are pointed at, and m_wmRunning tells whether a frame is worth waiting for. A program that
 * is not installed ends up in m_why, one that is installed but failed in m_failure. The processes
 * belong to the session, and its destructor stops them.
 */
#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace vek::test {

namespace {

// Changes only a copy of the environment, so the test process keeps its own DISPLAY while the
// child gets the session's.
QProcessEnvironment environmentFor(const QString& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    return env;
}

// A server or window manager started for the test ends with the test, even when the test dies.
// `inherited` is a descriptor the program gets open (-1: none).
void endWithTheTest(QProcess* p, int inherited = -1)
{
    // The modifier runs in the child between fork and exec, so it may make only plain system
    // calls. The death signal survives the exec. Clearing the descriptor's flags there lifts
    // close-on-exec for this one child, while other programs the test starts still do not inherit
    // it.
    p->setChildProcessModifier([inherited] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (inherited >= 0)
            ::fcntl(inherited, F_SETFD, 0);
    });
    // These are defaults: a caller that wants a log sets its error file after this call, since the
    // later setting wins.
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
}

// Does nothing for a null pointer or a process that has already ended, so it can be called for a
// session that never started one.
void stop(std::unique_ptr<QProcess>& p)
{
    if (!p || p->state() == QProcess::NotRunning)
        return;
    // Cuts the handler that sayWhenItEnds connected before the process is told to end; otherwise
    // this intended stop would be reported as an early end.
    p->disconnect();
    p->terminate();
    if (!p->waitForFinished(3000)) {
        p->kill();
        p->waitForFinished(3000);
    }
}

// The display number that Xvfb writes to `fd` (its -displayfd) once it takes connections; empty
// when it ends, or closes the descriptor, without one, or gives none within kWaitMs.
QString readDisplayNumber(int fd)
{
    QByteArray number;
    QDeadlineTimer deadline(kWaitMs);
    // The number may arrive in pieces, so only the newline marks it complete: "9" followed by
    // "9\n" is display 99, not 9.
    while (!number.endsWith('\n') && !deadline.hasExpired()) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(qMin<qint64>(deadline.remainingTime(), 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        // A poll that timed out goes back to the loop's condition, which alone decides when to
        // give up.
        if (ready <= 0)
            continue;
        char buffer[16];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // Zero bytes means that no process holds the write end any more, so no number can follow.
        if (got <= 0)
            break;
        number.append(buffer, got);
    }
    number = number.trimmed();
    bool ok = false;
    number.toInt(&ok);
    // With nothing read, the conversion fails and the result is empty; "99\n" gives "99".
    return ok ? QString::fromLatin1(number) : QString();
}

// The last lines a program wrote to its log, for a message.
QString tailOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // Keeps at most five lines: of eight, mid(3) leaves the last five; of two, the start is
    // clamped to 0 and both stay.
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    return QString::fromLocal8Bit(lines.mid(qMax<qsizetype>(0, lines.size() - 5)).join('\n'));
}

} // namespace

XSession::XSession(WindowManager manager)
{
    if (startXvfb()) {
        if (manager == WindowManager::None)
            return;
        // A false return with m_failure still empty means that openbox was not found, which is a
        // remark and not a failure.
        if (!startWindowManager() && m_failure.isEmpty())
            m_why = QStringLiteral("no window manager (openbox) is installed; titles are read without one");
        return;
    }
    // Only a missing Xvfb goes on to the inherited display. An Xvfb that is installed but did not
    // start is left as a failure and not hidden by the fallback.
    if (!m_failure.isEmpty())
        return;
    const QString inherited = qEnvironmentVariable("DISPLAY");
    if (inherited.isEmpty()) {
        if (m_why.isEmpty())
            m_why = QStringLiteral("no X server: Xvfb is not installed and DISPLAY is not set");
        return;
    }
    // Must be set before run(), which hands m_display to xprop. No window manager is started on an
    // inherited display; one that already runs there is recognised by the property it sets on the
    // root window.
    m_display = inherited;
    if (run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
            .contains(QLatin1String("window id")))
        m_wmRunning = true;
}

XSession::~XSession()
{
    // The timer goes first, because its handler looks at both processes. The window manager is
    // stopped before the server it is connected to.
    m_watch.reset();
    stop(m_wm);
    stop(m_xvfb);
}

bool XSession::startXvfb()
{
    // Returns false without setting m_failure when Xvfb is not installed; the constructor relies
    // on that to tell absence from failure.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return false;
    if (!m_files.isValid()) {
        m_failure = QStringLiteral("no temporary folder for the X server's log");
        return false;
    }
    // The server takes the first display that no other server holds (its sockets are bound at once,
    // so two servers never share one) and then writes its number into the pipe. It keeps its state
    // when its last client leaves: a server that resets then refuses the clients that connect
    // meanwhile (the window manager starting while xprop looks for it) and drops what a client left
    // on it.
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        m_failure = QStringLiteral("no pipe for the X server's display number");
        return false;
    }
    const QString log = m_files.filePath(QStringLiteral("Xvfb.log"));
    // Held locally until the display number is known, so m_xvfb is only ever set to a server that
    // can be reached.
    auto p = std::make_unique<QProcess>();
    endWithTheTest(p.get(), pipe[1]);
    // Has to follow endWithTheTest, which sends the error output to the null device.
    p->setStandardErrorFile(log);
    p->start(xvfb, {QStringLiteral("-displayfd"), QString::number(pipe[1]), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-noreset")});
    ::close(pipe[1]);
    // The test's own copy of the write end is closed by now. Were it open, a server that died
    // would never bring the pipe to its end, and the read would last until its deadline.
    const bool started = p->waitForStarted(kWaitMs);
    const QString number = started ? readDisplayNumber(pipe[0]) : QString();
    ::close(pipe[0]);
    if (number.isEmpty()) {
        // The pipe's end without a number: the server has ended, or is ending.
        m_failure = started && !p->waitForFinished(5000)
                        ? QStringLiteral("Xvfb named no display within %1 s").arg(kWaitMs / 1000)
                        : QStringLiteral("Xvfb ended at its start (exit code %1): %2")
                              .arg(p->exitCode())
                              .arg(tailOf(log));
        stop(p);
        return false;
    }
    m_xvfb = std::move(p);
    m_display = QLatin1Char(':') + number;
    sayWhenItEnds(m_xvfb.get(), QStringLiteral("X server (Xvfb %1)").arg(m_display));
    return true;
}

void XSession::watchForAnEarlyEnd()
{
    // The processes were started before the application: their ends are looked for, not signalled.
    m_watch = std::make_unique<QTimer>();
    // waitForFinished(0) does not block; it lets QProcess notice an ended child and emit finished,
    // which runs the handler from sayWhenItEnds. The timer itself fires only while an event loop
    // runs.
    QObject::connect(m_watch.get(), &QTimer::timeout, [this] {
        for (QProcess* p : {m_xvfb.get(), m_wm.get()})
            if (p && p->state() == QProcess::Running)
                p->waitForFinished(0);
    });
    m_watch->start(200);
}

void XSession::sayWhenItEnds(QProcess* p, const QString& what)
{
    // Inside a test function the end fails that test; elsewhere there is no test to fail, so it is
    // only a warning. The message reads, for example, "The suite's X server (Xvfb :99) ended while
    // the suite ran (exit code 1)".
    QObject::connect(p, &QProcess::finished, p, [what](int code, QProcess::ExitStatus status) {
        const QByteArray message = QStringLiteral("The suite's %1 ended while the suite ran (%2 %3)")
                                       .arg(what, status == QProcess::CrashExit ? QStringLiteral("signal")
                                                                                : QStringLiteral("exit code"))
                                       .arg(code)
                                       .toUtf8();
        if (QTest::currentTestFunction())
            QTest::qFail(message.constData(), __FILE__, __LINE__);
        else
            qWarning("%s", message.constData());
    });
}

// True only once openbox has announced itself. False with m_failure empty means it is not
// installed; each other false sets m_failure.
bool XSession::startWindowManager()
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty())
        return false;
    // openbox writes its messages to $XDG_CACHE_HOME/openbox/openbox.log, emptied at each start: the
    // session's own folder keeps them from the window managers of suites run beside it.
    const QString log = windowManagerLog();
    QProcessEnvironment env = environmentFor(m_display);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_files.path());
    m_wm = std::make_unique<QProcess>();
    m_wm->setProcessEnvironment(env);
    endWithTheTest(m_wm.get());
    const QString errors = m_files.filePath(QStringLiteral("openbox.err"));
    m_wm->setStandardErrorFile(errors);
    m_wm->start(openbox, {QStringLiteral("--sm-disable")});
    if (!m_wm->waitForStarted(kWaitMs)) {
        m_failure = QStringLiteral("openbox did not start: %1").arg(m_wm->errorString());
        return false;
    }
    // The manager announces itself on the root window once it runs. (Without an event loop yet, its
    // end is looked for.)
    QDeadlineTimer deadline(kWaitMs);
    // The zero wait ends the loop as soon as openbox is seen to have ended, instead of sitting out
    // the whole deadline.
    while (!deadline.hasExpired() && !m_wm->waitForFinished(0)) {
        if (run(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QLatin1String("window id"))) {
            m_wmRunning = true;
            // Connected only after the announcement, so an end during the start is told once,
            // through m_failure.
            sayWhenItEnds(m_wm.get(), QStringLiteral("window manager (openbox on %1)").arg(m_display));
            return true;
        }
        QThread::msleep(50);
    }
    // Joins openbox's own log with its error output; trimming drops the blank line that an empty
    // one would leave.
    const QString said = QStringList{tailOf(log), tailOf(errors)}.join(QLatin1Char('\n')).trimmed();
    m_failure = m_wm->state() == QProcess::Running
                    ? QStringLiteral("openbox did not announce itself on %1 within %2 s: %3")
                          .arg(m_display)
                          .arg(kWaitMs / 1000)
                          .arg(said)
                    : QStringLiteral("openbox ended at its start on %1 (exit code %2): %3")
                          .arg(m_display)
                          .arg(m_wm->exitCode())
                          .arg(said);
    return false;
}

QString XSession::windowManagerLog() const
{
    return m_files.filePath(QStringLiteral("openbox/openbox.log"));
}

// Blocks until the program ends. A program that cannot start or takes longer than kWaitMs gives an
// empty string, the same as one that printed nothing, and the exit code is not looked at. Callers
// therefore read empty as "not known or not set".
QString XSession::run(const QString& program, const QStringList& args) const
{
    QProcess p;
    p.setProcessEnvironment(environmentFor(m_display));
    p.start(program, args);
    if (!p.waitForFinished(kWaitMs))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Gives the text after " = " without its outer quotes, and empty for an unset property. A title
// printed as "say \"hi\"" comes back as say "hi"; other escapes stay as xprop wrote them.
QString XSession::property(QWidget* window, const QString& name) const
{
    // NAME(UTF8_STRING) = "text"; an unset property prints "NAME:  not found."
    const QString out =
        run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()), name});
    const qsizetype eq = out.indexOf(QLatin1String(" = "));
    if (eq < 0)
        return QString();
    QString value = out.mid(eq + 3);
    if (value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value.replace(QLatin1String("\\\""), QLatin1String("\""));
}

// The unparsed output, for properties that xprop prints without " = ", such as window ids, or over
// several lines.
QString XSession::propertyLines(QWidget* window, const QString& name) const
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()), name});
}

bool XSession::offersMinMax(QWidget* window) const
{
    const QStringList hints = property(window, QStringLiteral("_MOTIF_WM_HINTS")).split(QStringLiteral(", "));
    if (hints.size() < 2)
        return true; // no hints: the window manager's defaults
    bool ok = false;
    // The second number holds the functions the window asks for; base 16 accepts the 0x prefix.
    const uint functions = hints.at(1).toUInt(&ok, 16);
    constexpr uint kMinimise = 0x8, kMaximise = 0x10, kAll = 0x1;
    // One of the three bits is enough. 0x2e & 0x19 is 0x8, so the answer is true; 0x26 & 0x19 is
    // 0, so it is false. A number that cannot be read counts as no hints.
    return !ok || (functions & (kMinimise | kMaximise | kAll)) != 0;
}

bool XSession::isOwnedBy(QWidget* window, QWidget* owner) const
{
    // WM_TRANSIENT_FOR(WINDOW): window id # 0x1a00005
    const QString out = propertyLines(window, QStringLiteral("WM_TRANSIENT_FOR"));
    const qsizetype hash = out.indexOf(QLatin1String("# "));
    bool ok = false;
    // xprop prints the id in hexadecimal while winId() is a number, so they are compared by value.
    // Without "# " the property is unset, ok stays false and the window has no owner.
    const qulonglong id = hash < 0 ? 0 : out.mid(hash + 2).trimmed().toULongLong(&ok, 16);
    return ok && id == owner->winId();
}

QString XSession::xdotoolName(QWidget* window) const
{
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("getwindowname"), QString::number(window->winId())});
}

bool XSession::isFramed(QWidget* window) const
{
    // Tests that the property exists, not its size: extents of "0, 0, 0, 0" count as framed too.
    return !property(window, QStringLiteral("_NET_FRAME_EXTENTS")).isEmpty();
}

bool XSession::waitUntilFramed(QWidget* window, QString* why) const
{
    // Without a window manager no frame would ever come, so there is nothing to wait for.
    if (!m_wmRunning)
        return true;
    const QString ranOut = waitFor(
        QStringLiteral("%1 framed by the window manager").arg(describeWindow(window)),
        [&] { return isFramed(window); },
        [&] {
            if (!window->isVisible())
                return QStringLiteral("it is not shown");
            // Read when the wait's message is made, so it tells the window's state at that time.
            const QString state = propertyLines(window, QStringLiteral("WM_STATE"));
            return QStringLiteral("it is shown, with no frame's extents (_NET_FRAME_EXTENTS); %1")
                .arg(state.isEmpty() ? QStringLiteral("xprop read nothing of it") : state.simplified());
        });
    if (ranOut.isEmpty())
        return true;
    sayWhatRanOut(ranOut, why);
    return false;
}

// Returns when xdotool ends, without checking where the window now stands; a caller that depends
// on the position has to wait for it.
void XSession::moveWindow(QWidget* window, const QPoint& topLeft) const
{
    run(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::number(window->winId()),
                                    QString::number(topLeft.x()), QString::number(topLeft.y())});
}

bool XSession::isStackedAbove(QWidget* upper, QWidget* lower) const
{
    // _NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x1a00005, 0x1c00007
    const QString out =
        run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    // The list runs from the bottom window to the top one, so a higher index is nearer the viewer.
    // With 0x1a00005, 0x1c00007, the second (index 1) is above the first (index 0).
    const qsizetype hash = out.indexOf(QLatin1String("# "));
    if (hash < 0)
        return false;
    QList<qulonglong> ids;
    for (const QString& id : out.mid(hash + 2).split(QLatin1Char(','))) {
        bool ok = false;
        const qulonglong value = id.trimmed().toULongLong(&ok, 16);
        if (ok)
            ids << value;
    }
    const qsizetype u = ids.indexOf(qulonglong(upper->winId()));
    const qsizetype l = ids.indexOf(qulonglong(lower->winId()));
    // A window missing from the list has index -1, and the answer is then false whichever of the
    // two it is.
    return u >= 0 && l >= 0 && u > l;
}

QString describeWindow(const QWidget* window)
{
    if (!window)
        return QStringLiteral("none");
    // Both texts go into one arg() call, so a "%2" within a class name or title is not taken for a
    // place to fill.
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle());
}

// Empty when the window is above its owner. The checks run from cause to consequence (shown,
// framed, owned, stacked), so the first one that fails is the reason given.
QString XSession::whyNotAbove(QWidget* window, QWidget* owner) const
{
    const QString which = QStringLiteral("%1 over %2").arg(describeWindow(window), describeWindow(owner));
    if (!window->isVisible())
        return which + QStringLiteral(": it is not shown");
    if (!isFramed(window))
        return which + QStringLiteral(": the window manager has not framed it");
    if (!isOwnedBy(window, owner)) {
        // WM_TRANSIENT_FOR(WINDOW): window id # 0x1a00005
        const QString named = propertyLines(window, QStringLiteral("WM_TRANSIENT_FOR"));
        const qsizetype hash = named.indexOf(QLatin1String("# "));
        const qulonglong id = hash < 0 ? 0 : named.mid(hash + 2).trimmed().toULongLong(nullptr, 16);
        QString other = id ? QStringLiteral("the X window 0x%1").arg(id, 0, 16) : QStringLiteral("no window");
        // internalWinId() only reads an id, whereas winId() would create a native window for each
        // top-level widget that has none yet. The id found is turned into a widget's class and
        // title when it belongs to this application.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (id && w->internalWinId() == id)
                other = describeWindow(w);
        return which + QStringLiteral(": it names %1 as its owner (WM_TRANSIENT_FOR)").arg(other);
    }
    if (!isStackedAbove(window, owner))
        return which + QStringLiteral(": the window manager stacks it below its owner");
    return QString();
}

QString XSession::waitUntilAbove(QWidget* window, QWidget* owner) const
{
    QString why;
    // Each try overwrites the reason, so after success it is empty and after a timeout it holds
    // what the last try found.
    waitUntil([&] { return (why = whyNotAbove(window, owner)).isEmpty(); });
    return why;
}

// Returns the path of the PNG written, or an empty string with the reason passed on through `why`.
// A later shot of the same name replaces the earlier one.
QString XSession::shootScreen(QWidget* anyWindow, const QString& name, QString* why) const
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    QScreen* screen = anyWindow->screen() ? anyWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        sayWhatRanOut(QStringLiteral("No screen to shoot %1 on").arg(name), why);
        return QString();
    }
    QString still;
    const QImage shot = stillScreen(screen, &still);
    if (shot.isNull()) {
        sayWhatRanOut(QStringLiteral("No shot of %1: %2").arg(name, still), why);
        return QString();
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place only at commit(), so a failed
    // write leaves an earlier shot as it was.
    if (!file.open(QIODevice::WriteOnly) || !shot.save(&file, "PNG") || !file.commit()) {
        sayWhatRanOut(QStringLiteral("The shot of %1 could not be written to %2: %3")
                          .arg(name, path, file.errorString()),
                      why);
        return QString();
    }
    return path;
}

} // namespace vek::test
