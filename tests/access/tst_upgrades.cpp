// The owner's upgrade of an office server while the office is at work: what the sessions of the
// programs of earlier releases may still do once it has applied, what the clerks at work meanwhile
// may do, and what a second upgrade started meanwhile is told.

#include "TestSupport.h"
#include "UserSessions.h"

#include "access/AccessTexts.h"
#include "platform/db/Migrator.h"
#include "platform/db/ServerRoles.h"

#include <QProcess>
#include <QScopeGuard>
#include <QThread>

using namespace vek;
using namespace vek::access;

namespace {

using Run = test::ToolRun;

// vekreg-admin on the current test database: as the superuser of the test server, or as the user
// its arguments' --admin names, with the passwords of `stdinLines`.
Run admin(const QStringList& args, const QStringList& stdinLines = {}, bool asSuperuser = false)
{
    const DataSource ds = asSuperuser ? test::currentDataSource() : test::userlessDataSource();
    return test::runTool(
        QStringLiteral("vekreg-admin"),
        QStringList{QStringLiteral("--data-source"), ds.toString(), QStringLiteral("--password-stdin")} +
            args,
        stdinLines);
}

// The database as the previous release left it, for this release's upgrade to apply again: the
// server's check of every write against the release its session states is gone with its triggers,
// neither it nor the mark's raise is recorded, and the mark is release 2's.
void asThePreviousReleaseLeftIt()
{
    test::sql(QStringLiteral("DROP FUNCTION vek_release_stated() CASCADE"));
    test::sql(QStringLiteral("DELETE FROM vek_migrations WHERE version IN (460, 461)"));
    test::sql(QStringLiteral("UPDATE vek_oldest_release SET release_no = 2"));
}

// A session of the user at the current test database, as a client opens it that stated `release`
// (0: none) and checked nothing: a program of that release signed in before the upgrade, or psql.
std::unique_ptr<Connection> sessionOf(const test::ServerUser& user, int release, const QString& name)
{
    DataSource ds = test::userlessDataSource();
    ds.user = roles::roleName(user.id);
    auto cn = std::make_unique<Connection>(name, ds);
    cn->setPassword(user.password);
    cn->setProgramRelease(release);
    DbError e;
    if (!cn->open(&e))
        test::failSetUp(QStringLiteral("Cannot open a session of %1: %2").arg(user.id, e.message()));
    return cn;
}

// The server's words for a write of a session that states no release, on a database kept for
// `release` or later.
QString noReleaseRefused(int release)
{
    return QStringLiteral(
               "This database is kept for release %1 or later of the VEK Registration System, and this "
               "program is of an earlier release, which may no longer use it. Nothing was changed. "
               "Please close it and install release %1 or later (ask the office's administrator).")
        .arg(release);
}

} // namespace

class TestUpgrades : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (const QString why =
                test::serverUsersUnavailable(QStringLiteral("The upgrades of an office server"));
            !why.isEmpty())
            QSKIP(qPrintable(why));
    }
    void initTestCase_data() { test::addServerEngineOnly(); }
    void init()
    {
        Connection::clearSessionLogin();
        m_users = test::useServerUsersDatabase();
    }

    void anEarlierReleasesSessionWritesNothingOnceAnOwnerHasUpgraded_data();
    void anEarlierReleasesSessionWritesNothingOnceAnOwnerHasUpgraded();
    void everyWriteAUserMayMakeIsRefusedToAnEarlierRelease();
    void aSecondUpgradeMeetingTheFirstIsToldInTheMigrationLocksWords_data();
    void aSecondUpgradeMeetingTheFirstIsToldInTheMigrationLocksWords();
    void anUpgradeHoldsTheMigrationLockThroughItsLaterSteps();

private:
    test::ServerUsers m_users;
};

void TestUpgrades::anEarlierReleasesSessionWritesNothingOnceAnOwnerHasUpgraded_data()
{
    QTest::addColumn<int>("stated");      // the release the session states; 0: none
    QTest::addColumn<QString>("refusal"); // the server's words; empty: the writes are stored
    QTest::newRow("a session that states no release (release 2's program, psql): refused")
        << 0 << noReleaseRefused(kProgramRelease);
    QTest::newRow("a session of release 2: refused")
        << 2 << dbtext::kLaterReleaseNeeded.arg(kProgramRelease).arg(2);
    QTest::newRow("a session of this release: stored") << kProgramRelease << QString();
}

// An owner who is no superuser upgrades to this release while a clerk's session, opened before by a
// program of an earlier release (or psql), is at work but holds nothing: the upgrade cannot end it
// and names the clerk. That session's next writes, a new region and a change of an application, are
// refused in the release's words and store nothing; a session of this release stores the same.
void TestUpgrades::anEarlierReleasesSessionWritesNothingOnceAnOwnerHasUpgraded()
{
    QFETCH(int, stated);
    QFETCH(QString, refusal);
    test::sql(
        QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, npApplTypeId, "
                       "vAppName) VALUES ('BR1', 901, 1, 'REF-1', 11, 'Alpha Works')"));
    asThePreviousReleaseLeftIt();
    const auto earlier = sessionOf(m_users.clerk, stated, QStringLiteral("upgrades_earlier_session"));
    DbError e;
    QVERIFY2(earlier->exec(QStringLiteral("SELECT COUNT(*) FROM regProcessing"), {}, &e),
             qPrintable(e.message()));

    const QString ownerId = test::serverUserId(QStringLiteral("owner"));
    const auto g = roles::groups(cnVEK());
    QVERIFY(g);
    QVERIFY(roles::execFormatted(cnVEK(),
                                 QStringLiteral("CREATE ROLE %I LOGIN PASSWORD 'owner-password' IN ROLE %I"),
                                 {ownerId, g->owner}));
    const Run r = admin({QStringLiteral("--admin"), ownerId, QStringLiteral("upgrade")},
                        {QStringLiteral("owner-password")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QStringList said = r.out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(said.contains(texts::kMigrationsApplied.arg(
                 QStringLiteral("0460_writes_of_earlier_releases_refused, 0461_later_releases_only"))),
             qPrintable(r.out));
    QVERIFY2(said.contains(texts::kSessionsLeft.arg(roles::roleName(m_users.clerk.id))), qPrintable(r.out));
    QCOMPARE(test::number(QStringLiteral("SELECT release_no FROM vek_oldest_release")), kProgramRelease);

    const QString stored = QStringLiteral(
        "SELECT concat_ws(' ', (SELECT string_agg(Region_Name::text, ',' ORDER BY Region_Code) FROM region), "
        "(SELECT vAppName FROM regProcessing WHERE npCtrId = 901 AND npRegProcId = 1))");
    const QString before = test::sql(stored).toString();
    for (const QString& write :
         {QStringLiteral("INSERT INTO region (Region_Name, User_Id, Last_Update_Date) VALUES ('North', '%1', "
                         "CURRENT_DATE)")
              .arg(m_users.clerk.id),
          QStringLiteral("UPDATE regProcessing SET vAppName = 'Changed Works' WHERE npCtrId = 901 AND "
                         "npRegProcId = 1")}) {
        e = DbError();
        const bool written = earlier->exec(write, {}, &e);
        QVERIFY2(written == refusal.isEmpty(), qPrintable(write + QStringLiteral(": ") + e.message()));
        if (!written) {
            QCOMPARE(e.number, QStringLiteral("0A000"));
            QCOMPARE(e.serverMessage(), refusal);
        }
    }
    const QString after = test::sql(stored).toString();
    if (refusal.isEmpty())
        QCOMPARE(after, QStringLiteral("North Changed Works"));
    else
        QCOMPARE(after, before);
}

// Every write a user's rights reach, on every table (an insert into a column he may fill, a change of
// a column he may change, a removal; each of no row, since the server judges the statement before its
// first row), is refused to a session that states an earlier release than the database's, or none,
// in the release's words; a session of this release makes each of them. As the chief, who holds the
// users' rights and the administrators'.
void TestUpgrades::everyWriteAUserMayMakeIsRefusedToAnEarlierRelease()
{
    const QString role = roles::roleName(m_users.chief.id);
    const QString column = QStringLiteral(
        "(SELECT a.attname FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT "
        "a.attisdropped "
        "AND a.attidentity <> 'a' AND a.attgenerated = '' AND has_column_privilege(?, c.oid, a.attnum, '%1') "
        "ORDER BY a.attnum LIMIT 1)");
    const QString type = QStringLiteral("(SELECT format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
                                        "WHERE a.attrelid = c.oid AND a.attname = "
                                        "%1)");
    const QString tables = QStringLiteral(
        "FROM pg_class c WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind IN ('r', 'p')");
    const QStringList statements =
        test::sql(QStringLiteral(
                      "SELECT string_agg(s, E'\\n' ORDER BY s) FROM ("
                      "SELECT format('DELETE FROM %I WHERE false', c.relname) AS s %1 "
                      "AND has_table_privilege(?, c.oid, 'DELETE') UNION ALL "
                      "SELECT format('INSERT INTO %I (%I) SELECT NULL::%s WHERE false', c.relname, %2, %3) "
                      "%1 AND %2 IS NOT NULL UNION ALL "
                      "SELECT format('UPDATE %I SET %I = NULL::%s WHERE false', c.relname, %4, %5) "
                      "%1 AND %4 IS NOT NULL) x")
                      .arg(tables, column.arg(QStringLiteral("INSERT")),
                           type.arg(column.arg(QStringLiteral("INSERT"))),
                           column.arg(QStringLiteral("UPDATE")),
                           type.arg(column.arg(QStringLiteral("UPDATE")))),
                  {role, role, role, role, role, role, role})
            .toString()
            .split(u'\n', Qt::SkipEmptyParts);
    // The windows' tables are among them, with each kind of write.
    for (const QString& write :
         {QStringLiteral("DELETE FROM regappstatuses WHERE false"),
          QStringLiteral("INSERT INTO regprocessing "), QStringLiteral("UPDATE regprocessing "),
          QStringLiteral("INSERT INTO region "), QStringLiteral("UPDATE security_users ")})
        QVERIFY2(std::any_of(statements.cbegin(), statements.cend(),
                             [&](const QString& s) { return s.startsWith(write); }),
                 qPrintable(write + QStringLiteral(" is not among:\n") + statements.join(u'\n')));

    const QString tooOld =
        QStringLiteral("refused 0A000 %1").arg(dbtext::kLaterReleaseNeeded.arg(kProgramRelease).arg(2));
    const QString none = QStringLiteral("refused 0A000 %1").arg(noReleaseRefused(kProgramRelease));
    QStringList wrong;
    for (const auto& [release, expected] :
         {std::pair{0, none}, std::pair{2, tooOld}, std::pair{kProgramRelease, QStringLiteral("done")}}) {
        const auto session =
            sessionOf(m_users.chief, release, QStringLiteral("upgrades_release_%1").arg(release));
        for (const QString& write : statements) {
            DbError e;
            const QString outcome = session->exec(write, {}, &e)
                                        ? QStringLiteral("done")
                                        : QStringLiteral("refused %1 %2").arg(e.number, e.serverMessage());
            if (outcome != expected)
                wrong << QStringLiteral("release %1: %2: %3").arg(release).arg(write, outcome);
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

void TestUpgrades::aSecondUpgradeMeetingTheFirstIsToldInTheMigrationLocksWords_data()
{
    QTest::addColumn<bool>("firstReleaseRecords");
    QTest::addColumn<QString>("read"); // a table the clerk reads meanwhile
    QTest::newRow("on a database of this runner's records") << false << QStringLiteral("regProcessing");
    // Here the first upgrade applies the migrations that rebuild the applications' and the register's
    // key indexes and triggers, which take those tables from their readers too until the commit; the
    // clerk reads a table whose definition none of them changes.
    QTest::newRow("on a database whose records the first upgrade replaces (the first release's table)")
        << true << QStringLiteral("country");
}

// Two upgrades at once: the first is under way, holding the migration lock while one of its migrations
// waits (for a lock the test holds); meanwhile a clerk's read of the applications goes on at once and
// his change waits. The second, the owner's tool, says that it waits for the first and, the first not
// finishing within its bound, names whose session holds the migration lock and changes nothing. Then
// the first finishes, and every migration is recorded once.
void TestUpgrades::aSecondUpgradeMeetingTheFirstIsToldInTheMigrationLocksWords()
{
    QFETCH(bool, firstReleaseRecords);
    QFETCH(QString, read);
    constexpr qint64 kGate = 4040;
    QTemporaryDir gateFolder;
    QFile gateFile(gateFolder.filePath(QStringLiteral("9040_gate.sql")));
    QVERIFY(gateFile.open(QIODevice::WriteOnly));
    gateFile.write(QStringLiteral("SET LOCAL lock_timeout = '%1ms';\nSELECT pg_advisory_xact_lock(%2);\n")
                       .arg(test::kWaitMs)
                       .arg(kGate)
                       .toUtf8());
    gateFile.close();
    // The clerk signed in before the upgrade.
    const auto clerk = sessionOf(m_users.clerk, kProgramRelease, QStringLiteral("upgrades_clerk"));
    test::sql(QStringLiteral("DELETE FROM vek_migrations WHERE version = 461"));
    if (firstReleaseRecords)
        for (const QString& step :
             {QStringLiteral("DROP VIEW vek_schema_version"),
              QStringLiteral(
                  "CREATE TABLE vek_schema_version (version INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                  "applied TEXT NOT NULL)"),
              QStringLiteral("INSERT INTO vek_schema_version (version, name, applied) SELECT version, name, "
                             "applied FROM vek_migrations WHERE version < 430"),
              QStringLiteral("DROP TABLE vek_migrations"), QStringLiteral("DROP TABLE vek_oldest_release"),
              QStringLiteral("DROP FUNCTION vek_schema_state()"),
              QStringLiteral(
                  "CREATE OR REPLACE FUNCTION vek_schema_versions() RETURNS SETOF integer LANGUAGE sql "
                  "STABLE SECURITY DEFINER AS 'SELECT version FROM vek_schema_version'")})
            test::sql(step);

    // The gate: a lock of this session, which the first upgrade's last migration waits for.
    Connection gate(QStringLiteral("upgrades_gate"), test::currentDataSource());
    DbError e;
    QVERIFY2(gate.exec(QStringLiteral("SELECT pg_advisory_lock(?)"), {kGate}, &e), qPrintable(e.message()));
    QAtomicInteger<qint64> pid = 0;
    bool upgraded = false;
    DbError refused;
    const DataSource source = test::currentDataSource();
    std::unique_ptr<QThread> first(QThread::create([&] {
        Connection cn(QStringLiteral("upgrades_first"), source);
        if (!cn.open(&refused))
            return;
        pid = cn.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        upgraded =
            Migrator(QStringList{QStringLiteral(":/db/migrations"), gateFolder.path()}).migrate(cn, &refused);
    }));
    const auto letThrough = [&] {
        gate.exec(QStringLiteral("SELECT pg_advisory_unlock_all()"));
        first->wait();
    };
    first->start();
    auto letThroughAtTheEnd = qScopeGuard(letThrough);
    QVERIFY2(test::waitUntil([&] { return first->isFinished() || test::waitingForALock(pid); }),
             "the first upgrade was not seen at its gate");
    QVERIFY2(!first->isFinished(), qPrintable(refused.message()));
    const QString upgrader = lockHolderWords({source.user});

    // The clerk reads at once; his change waits for the upgrade, and is refused at his bound.
    QVERIFY(clerk->exec(QStringLiteral("SET lock_timeout = '%1s'").arg(dbtext::kLockWaitSeconds)));
    QVERIFY2(clerk->exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(read), {}, &e),
             qPrintable(e.message()));
    QVERIFY(clerk->exec(QStringLiteral("SET lock_timeout = '200ms'")));
    QVERIFY(!clerk->exec(QStringLiteral("UPDATE regProcessing SET vAppName = vAppName WHERE false"), {}, &e));
    QCOMPARE(e.number, QStringLiteral("55P03"));

    const Run r = admin({QStringLiteral("upgrade")}, {}, true);
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err.trimmed(), dbtext::kUpgradeLockWait.arg(dbtext::kLockWaitSeconds).arg(upgrader));
    QVERIFY2(r.out.split(u'\n').contains(
                 dbtext::kUpgradeWaitsForUpgrade.arg(upgrader).arg(dbtext::kLockWaitSeconds)),
             qPrintable(r.out));

    letThroughAtTheEnd.dismiss();
    letThrough();
    QVERIFY2(upgraded, qPrintable(refused.message()));
    QCOMPARE(test::number(
                 QStringLiteral("SELECT COUNT(*) FROM (SELECT version FROM vek_migrations GROUP BY version "
                                "HAVING COUNT(*) > 1) twice")),
             0);
    QCOMPARE(test::number(QStringLiteral("SELECT COUNT(*) FROM vek_migrations WHERE version IN (461, 9040)")),
             2);
    QCOMPARE(test::number(QStringLiteral("SELECT release_no FROM vek_oldest_release")), kProgramRelease);
}

// The owner's upgrade command, once its migrations are committed, goes on to its later steps (moving
// the counters of new keys, renewing the keeper's functions, putting the users' bounds back) still
// holding the migration lock, so that a second upgrade started meanwhile waits for it as for one that
// applies migrations (above) rather than running the same steps at the same time. Here the upgrade is
// held in its first later step by the test's lock of a table, and seen holding the migration lock.
void TestUpgrades::anUpgradeHoldsTheMigrationLockThroughItsLaterSteps()
{
    Connection holder(QStringLiteral("upgrades_table_holder"), test::currentDataSource());
    DbError e;
    QVERIFY2(holder.exec(QStringLiteral("BEGIN"), {}, &e) &&
                 holder.exec(QStringLiteral("LOCK TABLE region IN ACCESS EXCLUSIVE MODE"), {}, &e),
             qPrintable(e.message()));
    const auto tool = test::startTool(QStringLiteral("vekreg-admin"),
                                      {QStringLiteral("--data-source"), test::currentDataSource().toString(),
                                       QStringLiteral("--password-stdin"), QStringLiteral("upgrade")},
                                      {});
    auto ended = qScopeGuard([&] {
        holder.exec(QStringLiteral("ROLLBACK"));
        tool->waitForFinished(test::kWaitMs);
    });
    qint64 upgrade = 0;
    QVERIFY2(test::waitUntil([&] {
                 upgrade = test::number(
                     QStringLiteral("SELECT COALESCE(MAX(pid), 0) FROM pg_stat_activity WHERE "
                                    "datname = current_database() AND wait_event_type = 'Lock'"));
                 return upgrade != 0 || tool->state() == QProcess::NotRunning;
             }),
             "the upgrade was not seen waiting");
    QVERIFY2(upgrade != 0, tool->readAllStandardError().constData());
    QCOMPARE(
        test::number(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND granted "
                                    "AND pid = ? AND objsubid = 1 AND classid = ?::oid AND objid = ?::oid"),
                     {upgrade, 0x56454b52LL, 0x45470001LL}),
        1);
    ended.dismiss();
    QVERIFY(holder.exec(QStringLiteral("ROLLBACK")));
    QVERIFY(tool->waitForFinished(test::kWaitMs));
    QCOMPARE(tool->exitCode(), 0);
}

VEK_TEST_MAIN(TestUpgrades)
#include "tst_upgrades.moc"
