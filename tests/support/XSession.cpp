#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <csignal>
#include <sys/prctl.h>

namespace vek::test {

namespace {

QProcessEnvironment environmentFor(const QString& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    return env;
}

// A server or window manager started for the test ends with the test, even when the test dies.
void endWithTheTest(QProcess* p)
{
    p->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
}

void stop(std::unique_ptr<QProcess>& p)
{
    if (!p || p->state() == QProcess::NotRunning)
        return;
    p->terminate();
    if (!p->waitForFinished(3000)) {
        p->kill();
        p->waitForFinished(3000);
    }
}

} // namespace

XSession::XSession()
{
    if (startXvfb()) {
        if (!startWindowManager())
            m_why =
                QStringLiteral("no window manager (openbox) could be started; titles are read without one");
        return;
    }
    const QString inherited = qEnvironmentVariable("DISPLAY");
    if (inherited.isEmpty()) {
        if (m_why.isEmpty())
            m_why = QStringLiteral("no X server: Xvfb is not installed and DISPLAY is not set");
        return;
    }
    m_display = inherited;
    if (run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
            .contains(QLatin1String("window id")))
        m_wmRunning = true;
}

XSession::~XSession()
{
    stop(m_wm);
    stop(m_xvfb);
}

bool XSession::startXvfb()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return false;
    // A display number no other server holds; a server that loses the race for it ends at once.
    for (int n = 120 + int(QCoreApplication::applicationPid() % 200); n < 460; ++n) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        auto p = std::make_unique<QProcess>();
        endWithTheTest(p.get());
        p->start(xvfb, {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!p->waitForStarted(5000))
            return false;
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && p->state() == QProcess::Running && !QFile::exists(socket))
            QThread::msleep(20);
        if (p->state() == QProcess::Running && QFile::exists(socket)) {
            m_xvfb = std::move(p);
            m_display = QStringLiteral(":%1").arg(n);
            return true;
        }
        stop(p);
    }
    m_why = QStringLiteral("Xvfb found no free display");
    return false;
}

bool XSession::startWindowManager()
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty())
        return false;
    m_wm = std::make_unique<QProcess>();
    m_wm->setProcessEnvironment(environmentFor(m_display));
    endWithTheTest(m_wm.get());
    m_wm->start(openbox, {QStringLiteral("--sm-disable")});
    if (!m_wm->waitForStarted(5000))
        return false;
    // The manager announces itself on the root window once it runs.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && m_wm->state() == QProcess::Running) {
        if (run(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QLatin1String("window id"))) {
            m_wmRunning = true;
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

QString XSession::run(const QString& program, const QStringList& args) const
{
    QProcess p;
    p.setProcessEnvironment(environmentFor(m_display));
    p.start(program, args);
    if (!p.waitForFinished(10000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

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
    const uint functions = hints.at(1).toUInt(&ok, 16);
    constexpr uint kMinimise = 0x8, kMaximise = 0x10, kAll = 0x1;
    return !ok || (functions & (kMinimise | kMaximise | kAll)) != 0;
}

bool XSession::isOwnedBy(QWidget* window, QWidget* owner) const
{
    // WM_TRANSIENT_FOR(WINDOW): window id # 0x1a00005
    const QString out = propertyLines(window, QStringLiteral("WM_TRANSIENT_FOR"));
    const qsizetype hash = out.indexOf(QLatin1String("# "));
    bool ok = false;
    const qulonglong id = hash < 0 ? 0 : out.mid(hash + 2).trimmed().toULongLong(&ok, 16);
    return ok && id == owner->winId();
}

QString XSession::xdotoolName(QWidget* window) const
{
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("getwindowname"), QString::number(window->winId())});
}

bool XSession::waitUntilFramed(QWidget* window) const
{
    if (!m_wmRunning)
        return true;
    QDeadlineTimer deadline(10000);
    while (property(window, QStringLiteral("_NET_FRAME_EXTENTS")).isEmpty()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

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
    return u >= 0 && l >= 0 && u > l;
}

QString XSession::shootScreen(QWidget* anyWindow, const QString& name) const
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    QScreen* screen = anyWindow->screen() ? anyWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(path))
        return QString();
    return path;
}

} // namespace vek::test
