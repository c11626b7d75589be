// The private X display of the suites that read what the window manager shows: a server that keeps
// its state between clients, and a window manager whose words stay with the session.

#include "TestSupport.h"
#include "XSession.h"

#include <QFile>
#include <QStandardPaths>

using namespace vek::test;

namespace {

bool machineHasXvfb()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

} // namespace

class TestXSession : public QObject
{
    Q_OBJECT

private slots:
    // A server that resets when its last client leaves refuses the clients that connect while it
    // resets: the window manager starting while xprop looks for it ended "Failed to open the
    // display" in about one start in fifty with suites run side by side. A mark one client leaves on
    // the root window is still there for the next: no reset between them.
    void aMarkLeftByOneClientIsThereForTheNext()
    {
        if (!machineHasXvfb())
            QSKIP("Xvfb is not installed");
        XSession x(XSession::WindowManager::None);
        VEK_FAIL_IF_X_FAILED(&x);
        QVERIFY(x.available());
        QVERIFY(!x.hasWindowManager());
        for (const QString& mark : {QStringLiteral("first"), QStringLiteral("second")}) {
            x.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-f"),
                                            QStringLiteral("VEK_TEST_MARK"), QStringLiteral("8s"),
                                            QStringLiteral("-set"), QStringLiteral("VEK_TEST_MARK"), mark});
            const QString read =
                x.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("VEK_TEST_MARK")});
            QVERIFY2(read.contains(QLatin1Char('"') + mark + QLatin1Char('"')),
                     qPrintable(QStringLiteral("%1 read \"%2\" after another client set the mark \"%3\"")
                                    .arg(x.display(), read, mark)));
        }
    }

    // openbox writes its messages to a log under $XDG_CACHE_HOME that it empties at each start: each
    // session's is its own, so a failed start is told in its own words.
    void theWindowManagersLogIsTheSessionsOwn()
    {
        XSession x;
        VEK_SKIP_UNLESS_MANAGED(&x);
        QVERIFY2(QFile::exists(x.windowManagerLog()), qPrintable(x.windowManagerLog()));
        XSession y;
        VEK_SKIP_UNLESS_MANAGED(&y);
        QVERIFY(x.display() != y.display());
        QVERIFY(x.windowManagerLog() != y.windowManagerLog());
        QVERIFY2(QFile::exists(y.windowManagerLog()), qPrintable(y.windowManagerLog()));
    }
};

VEK_TEST_MAIN(TestXSession)
#include "tst_xsession.moc"
