// The PostgreSQL server of the test command (scripts/common.sh, start_test_cluster), started as the
// command starts it: two runs of the tests on one machine at once each get a server of their own,
// on ports of their own; a port named by VEK_TEST_PG_PORT that another server holds fails the start,
// and a start that fails leaves no folder behind.

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

namespace {

// scripts/common.sh beside the sources: this file's path is relative to the build folder, one above
// the program's, unless the compiler was given it whole.
QString commonScript()
{
    QString source = QString::fromUtf8(__FILE__);
    if (QDir::isRelativePath(source))
        source = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).filePath(source);
    return QDir::cleanPath(QFileInfo(source).absolutePath() + QStringLiteral("/../../scripts/common.sh"));
}

struct ScriptRun
{
    int status = -1;
    QStringList lines; // what it printed, a line each
    QString errors;    // the last lines it wrote on its errors
};

// Runs `script` in bash, strict, with common.sh read first and VEK_TEST_PG_PORT unset (as a plain
// run of the test command has it).
ScriptRun runWithCommon(const QString& script)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VEK_TEST_PG_PORT"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"),
            {QStringLiteral("-c"), QStringLiteral("set -euo pipefail; source \"$0\"; ") + script,
             commonScript()});
    ScriptRun run;
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        run.errors = QStringLiteral("the script did not end within five minutes");
        return run;
    }
    run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // The end of what it said on its errors: why the last start failed.
    const QStringList errors = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    run.errors = errors.mid(std::max<qsizetype>(0, errors.size() - 8)).join(u'\n');
    return run;
}

// Why the server cannot be started here ("" when it can).
QString whyNoServer()
{
    if (!QFileInfo::exists(commonScript()))
        return QStringLiteral("No scripts/common.sh at ") + commonScript();
    if (QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        return QStringLiteral("No PostgreSQL server programs under /usr/lib/postgresql");
    return {};
}

} // namespace

class TestTestServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (const QString why = whyNoServer(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void twoRunsAtOnceEachStartAServerOfTheirOwn();
    void aNamedPortAnotherServerHoldsFailsTheStartAndLeavesNothing();
};

// The first run's server keeps running while the second run starts its own.
void TestTestServer::twoRunsAtOnceEachStartAServerOfTheirOwn()
{
    const ScriptRun run = runWithCommon(QStringLiteral(R"(
start_test_cluster >/dev/null
first=$PGPORT firstdir=$PGDIR
trap 'PGDIR=$firstdir; stop_test_cluster' EXIT
start_test_cluster >/dev/null
echo "ports $first $PGPORT"
for port in "$first" "$PGPORT"; do
    if "$PGBIN/pg_isready" -q -h 127.0.0.1 -p "$port"; then echo "serving $port"; fi
done
stop_test_cluster
if [ -e "$PGDIR" ]; then echo "left $PGDIR"; fi
)"));
    QVERIFY2(run.status == 0, qPrintable(QStringLiteral("the two servers did not both start (status %1):\n%2")
                                             .arg(run.status)
                                             .arg(run.errors)));
    const QStringList ports = run.lines.value(0).split(u' ').mid(1);
    QCOMPARE(ports.size(), 2);
    QVERIFY2(ports.at(0) != ports.at(1), qPrintable(run.lines.join(u'\n')));
    QCOMPARE(run.lines.mid(1), (QStringList{QStringLiteral("serving ") + ports.at(0),
                                            QStringLiteral("serving ") + ports.at(1)}));
}

void TestTestServer::aNamedPortAnotherServerHoldsFailsTheStartAndLeavesNothing()
{
    const ScriptRun run = runWithCommon(QStringLiteral(R"(
start_test_cluster >/dev/null
first=$PGPORT firstdir=$PGDIR
trap 'PGDIR=$firstdir; stop_test_cluster' EXIT
if VEK_TEST_PG_PORT=$first start_test_cluster >/dev/null 2>&1; then
    echo "started on $PGPORT"
    stop_test_cluster
else
    echo "refused"
fi
if [ -e "$PGDIR" ]; then echo "left $PGDIR"; fi
if "$PGBIN/pg_isready" -q -h 127.0.0.1 -p "$first"; then echo "the first still serves"; fi
)"));
    QVERIFY2(run.status == 0, qPrintable(run.errors));
    QCOMPARE(run.lines.join(u'\n'), QStringLiteral("refused\nthe first still serves"));
}

VEK_TEST_MAIN(TestTestServer)
#include "tst_testserver.moc"
