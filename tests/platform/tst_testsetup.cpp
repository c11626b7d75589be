// What a test's own statements and set-up do: a set-up that fails fails its test function in
// words and lets the rows and functions after it run, naming in initTestCase the functions that do
// not; the test's statements run without the program's bound on one statement, which the program's
// statements on the same session keep.

#include "TestSupport.h"

#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "shell/VEKDatEnv.h"

#include <QProcess>
#include <QRegularExpression>

using namespace vek;
using namespace vek::test;

namespace {

// A statement that fails on every engine.
const QString kFailingStatement = QStringLiteral("SELECT nothing_of_the_kind FROM regApplTypes");

// The environment variable that plants a failure in the probe's initTestCase.
const char* const kFailInInit = "VEK_PROBE_FAIL_IN_INIT";

// A suite run by the tests below in a process of its own, with a failure planted in its set-up:
// the first row of its first function fails a statement of its set-up and goes on to its check.
class ProbeTestSetUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet(kFailInInit))
            return;
        // A database of its own, before any test database: it holds no tables.
        DataSource empty;
        empty.engine = Engine::SQLite;
        empty.path = privateFolder() + QStringLiteral("/probe.db");
        Connection cn(QStringLiteral("probe_empty"), empty);
        sql(kFailingStatement, {}, &cn);
    }
    void initTestCase_data() { addEngines(); }
    void init() { useFreshDatabase(); }

    void aRowsSetUpFails_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("first fails") << true;
        QTest::newRow("second runs") << false;
    }
    void aRowsSetUpFails()
    {
        QFETCH(bool, fails);
        sql(QStringLiteral("INSERT INTO regApplTypes (vApplTypeDesc) VALUES ('probe')"));
        if (fails)
            sql(kFailingStatement);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regApplTypes WHERE vApplTypeDesc = 'probe'")),
                 1);
    }
    void theNextFunctionRuns() { QCOMPARE(number(QStringLiteral("SELECT 6 * 7")), 42); }
};

const SuiteRegistration probeRegistration("probe_testsetup.cpp", false,
                                          [](XSession*) { return std::make_unique<ProbeTestSetUp>(); });

struct ProbeRun
{
    int exitCode = -1;
    QString out;
};

ProbeRun runProbe(const QStringList& functions, bool failInInit)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (failInInit)
        env.insert(QString::fromLatin1(kFailInInit), QStringLiteral("1"));
    else
        env.remove(QString::fromLatin1(kFailInInit));
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("probe_testsetup")} + functions);
    ProbeRun run;
    if (!probe.waitForFinished(10 * kWaitMs)) {
        probe.kill();
        probe.waitForFinished();
        run.out = QStringLiteral("the probe did not end within %1 s\n").arg(10 * kWaitMs / 1000);
    } else if (probe.exitStatus() == QProcess::NormalExit) {
        run.exitCode = probe.exitCode();
    }
    run.out += QString::fromLocal8Bit(probe.readAll());
    return run;
}

// The engines the suites of this process run on.
QStringList probeEngines()
{
    QStringList out{QStringLiteral("sqlite")};
    if (postgresAvailable())
        out << QStringLiteral("postgresql");
    return out;
}

} // namespace

class TestTestSetUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngines(); }
    void init() { useFreshDatabase(); }

    // A planted failure in a suite's set-up, run as the test command runs a suite: what its log says
    // (each line with %E for each engine), what it does not say, and how many of its rows failed
    // (the program's exit code).
    void aFailedSetUpFailsItsTestInWordsAndTheRestRuns_data()
    {
        QTest::addColumn<QStringList>("functions"); // named on the command line (none: all)
        QTest::addColumn<bool>("failInInit");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QStringList>("unsaid");
        QTest::addColumn<int>("failedPerEngine");
        const QString failed =
            QStringLiteral(
                "FAIL!  : ProbeTestSetUp::aRowsSetUpFails(%E:first fails) The test's set-up failed: ") +
            kFailingStatement + QStringLiteral(": ");
        QTest::newRow("a row's statement: that row fails in words, the next row and function run")
            << QStringList{} << false
            << QStringList{failed, QStringLiteral("PASS   : ProbeTestSetUp::aRowsSetUpFails(%E:second runs)"),
                           QStringLiteral("PASS   : ProbeTestSetUp::theNextFunctionRuns(%E)")}
            << QStringList{QStringLiteral("QFATAL"),
                           QStringLiteral("FAIL!  : ProbeTestSetUp::theNextFunctionRuns")}
            << 1;
        const QString notRun =
            QStringLiteral("The test's set-up failed: ") + kFailingStatement +
            QStringLiteral(": %1 (initTestCase failed, so these functions do not run: %2)");
        QTest::newRow("initTestCase: its failure names every function that does not run")
            << QStringList{} << true
            << QStringList{QStringLiteral("FAIL!  : ProbeTestSetUp::initTestCase("),
                           notRun.arg(QStringLiteral("*"),
                                      QStringLiteral("aRowsSetUpFails, theNextFunctionRuns"))}
            << QStringList{QStringLiteral("QFATAL"),
                           QStringLiteral("PASS   : ProbeTestSetUp::aRowsSetUpFails"),
                           QStringLiteral("PASS   : ProbeTestSetUp::theNextFunctionRuns")}
            << 0;
        QTest::newRow("initTestCase of a run of one function: it names that one")
            << QStringList{QStringLiteral("theNextFunctionRuns")} << true
            << QStringList{notRun.arg(QStringLiteral("*"), QStringLiteral("theNextFunctionRuns"))}
            << QStringList{QStringLiteral("QFATAL"), QStringLiteral("aRowsSetUpFails")} << 0;
    }
    void aFailedSetUpFailsItsTestInWordsAndTheRestRuns()
    {
        if (currentEngine() != Engine::SQLite)
            QSKIP("the probe runs once, on every engine");
        QFETCH(QStringList, functions);
        QFETCH(bool, failInInit);
        QFETCH(QStringList, said);
        QFETCH(QStringList, unsaid);
        QFETCH(int, failedPerEngine);
        const ProbeRun run = runProbe(functions, failInInit);
        const auto lineOf = [](QString line, const QString& engine) {
            // "*" stands for the words of a refusal, which the driver gives.
            line.replace(QLatin1String("%E"), engine);
            return QRegularExpression(
                QRegularExpression::escape(line).replace(QLatin1String("\\*"), QLatin1String(".*")));
        };
        for (const QString& engine : probeEngines()) {
            for (const QString& line : std::as_const(said))
                QVERIFY2(lineOf(line, engine).match(run.out).hasMatch(),
                         qPrintable(QStringLiteral("not said: %1\n%2").arg(line, run.out)));
            for (const QString& line : std::as_const(unsaid))
                QVERIFY2(!lineOf(line, engine).match(run.out).hasMatch(),
                         qPrintable(QStringLiteral("said: %1\n%2").arg(line, run.out)));
        }
        // An initTestCase that fails is counted once, whatever the engines.
        QCOMPARE(run.exitCode, failInInit ? 1 : failedPerEngine * int(probeEngines().size()));
    }

    // The test's own statements are not held to the program's bound on one statement, on the
    // program's own session too, which keeps that bound for its statements: outside a transaction,
    // inside one, inside one with a bound of its own (which ends with it), and after a set-up step
    // whose statement failed.
    // The program's bound is lowered here below what the statement takes.
    void aSetUpStatementRunsWithoutTheProgramsBound_data()
    {
        QTest::addColumn<QString>("inside");  // "": no transaction; "program": the program's; "own bound"
        QTest::addColumn<bool>("failedStep"); // a set-up step failed on the session first
        QTest::newRow("outside a transaction") << "" << false;
        QTest::newRow("inside the program's transaction") << "program" << false;
        QTest::newRow("inside a transaction with a bound of its own") << "own bound" << false;
        QTest::newRow("after a step whose statement failed") << "" << true;
    }
    void aSetUpStatementRunsWithoutTheProgramsBound()
    {
        if (currentEngine() != Engine::PostgreSQL)
            QSKIP("SQLite has no bound on a statement");
        QFETCH(QString, inside);
        QFETCH(bool, failedStep);
        Connection& cn = cnVEK();
        const QString bound = QStringLiteral("SELECT current_setting('statement_timeout')");
        const QString slow = QStringLiteral("SELECT pg_sleep(0.5) IS NULL");
        QVERIFY(cn.exec(QStringLiteral("SET statement_timeout = 200")));
        // The program's own bound again for the next test, as the program sets it.
        const auto programsBound = qScopeGuard([&cn] {
            cn.exec(QStringLiteral("SET statement_timeout = %1").arg(dbtext::kStatementSeconds * 1000));
        });
        std::optional<Transaction> tx;
        QString programs = QStringLiteral("200ms");
        if (!inside.isEmpty()) {
            tx.emplace(cn);
            QVERIFY(*tx);
            if (inside == QLatin1String("own bound")) {
                QVERIFY(cn.exec(QStringLiteral("SET LOCAL statement_timeout = 300")));
                programs = QStringLiteral("300ms");
            }
        }
        if (failedStep) {
            DbError failure;
            withoutProgramsStatementBound(cn, [&] { cn.exec(kFailingStatement, {}, &failure); });
            QVERIFY(failure);
        }
        QCOMPARE(sql(slow).toBool(), false);
        QCOMPARE(sql(bound).toString(), QStringLiteral("%1min").arg(kSetUpStatementMs / 60000));
        QCOMPARE(cn.scalar(bound).toString(), programs);
        if (tx) {
            // Committed, so that a bound the set-up left as the session's would outlive it.
            QVERIFY(tx->commit());
            tx.reset();
        }
        QCOMPARE(cn.scalar(bound).toString(), QStringLiteral("200ms"));
        DbError e;
        QVERIFY2(!cn.exec(slow, {}, &e), "the program's statement ran past the program's bound");
        QCOMPARE(e.kind, DbErrorKind::TimedOut);
    }
};

VEK_TEST_MAIN(TestTestSetUp)
#include "tst_testsetup.moc"
