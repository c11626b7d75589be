#include "TestSupport.h"

#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/ServerRoles.h"
#include "shell/VEKDatEnv.h"

#include <QProcess>
#include <QSqlQuery>

using namespace vek;
using namespace vek::test;

namespace {

// What a test may change in its database and what every later test must not see of it: the rows
// of a code table that the migrations fill and of tables that refer to it, and a table, a view,
// a column and an index of the test's own.
struct DatabaseImage
{
    QString types;
    QString statuses;
    QString fixedCodes;
    bool scratchExists = false;
    bool noteColumnExists = false;
    bool scratchIndexExists = false;

    bool operator==(const DatabaseImage&) const = default;
};

QString rowsOf(const QString& sql)
{
    QSqlQuery q(VEKDatEnv::instance().cnVEK().database());
    if (!q.exec(sql))
        return QStringLiteral("error: ") + q.lastQuery();
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < 3; ++i)
            values << q.value(i).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

bool run(const QString& sql)
{
    QSqlQuery q(VEKDatEnv::instance().cnVEK().database());
    const bool ok = q.exec(sql);
    if (!ok)
        qWarning("%s", qPrintable(sql));
    return ok;
}

// Assigns a key by adding an application type (then removes the row): the key the database gave.
qint64 nextTypeKey()
{
    run(QStringLiteral("INSERT INTO regApplTypes (vApplTypeDesc) VALUES ('probe')"));
    const QString key =
        rowsOf(QStringLiteral("SELECT npApplTypeId, '', '' FROM regApplTypes WHERE vApplTypeDesc = 'probe'"));
    run(QStringLiteral("DELETE FROM regApplTypes WHERE vApplTypeDesc = 'probe'"));
    return key.section(QLatin1Char('|'), 0, 0).toLongLong();
}

bool answers(const QString& sql)
{
    QSqlQuery q(VEKDatEnv::instance().cnVEK().database());
    return q.exec(sql) && q.next();
}

DatabaseImage image()
{
    const bool postgres = currentEngine() == Engine::PostgreSQL;
    return {
        rowsOf(QStringLiteral("SELECT npApplTypeId, vApplTypeDesc, cActive FROM regApplTypes ORDER BY 1")),
        rowsOf(QStringLiteral("SELECT npAppStatusSno, nfkApplId, vRemarks FROM regAppStatuses ORDER BY 1")),
        rowsOf(
            QStringLiteral("SELECT nCategoryId, nApplTypeId, nStatusId FROM vekFixedCodes ORDER BY 1, 2, 3")),
        // Read from the catalog, so that a transaction left open is not ended by a failed read.
        answers(postgres
                    ? QStringLiteral("SELECT 1 FROM pg_class WHERE relname = 'scratch_made_by_a_test'")
                    : QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'scratch_made_by_a_test'")),
        answers(postgres ? QStringLiteral("SELECT 1 FROM information_schema.columns WHERE table_name = "
                                          "'regappltypes' AND column_name = 'scratch_note'")
                         : QStringLiteral("SELECT 1 FROM pragma_table_info('regApplTypes') WHERE name = "
                                          "'scratch_note'")),
        answers(postgres ? QStringLiteral("SELECT 1 FROM pg_class WHERE relname = 'scratch_index'")
                         : QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'scratch_index'"))};
}

} // namespace

// Every test gets a database as the migrations left it, whatever the test before it did; on
// PostgreSQL the same database is put back when that is exact, and a new one is made otherwise.
class TestTestDatabases : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngines(); }

    void aTestNeverSeesWhatTheTestBeforeItDid_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("sameDatabase");     // on PostgreSQL
        QTest::addColumn<bool>("byAnotherSession"); // made on a connection of its own, closed after
        const QString rows =
            QStringLiteral("INSERT INTO regApplTypes (vApplTypeDesc, cActive) VALUES ('extension', 'Y');"
                           "INSERT INTO regAppStatuses (nfkApplId, vRemarks) SELECT npApplTypeId, 'new' "
                           "FROM regApplTypes WHERE vApplTypeDesc = 'extension';"
                           "UPDATE regApplTypes SET cActive = 'N' WHERE npApplTypeId = 11;"
                           "DELETE FROM vekFixedCodes WHERE nApplTypeId = 12");
        QTest::newRow("rows added, changed and removed") << rows << true << false;
        QTest::newRow("rows added, changed and removed by another session") << rows << true << true;
        QTest::newRow("every row of a referenced table removed")
            << QStringLiteral("DELETE FROM vekFixedCodes; DELETE FROM regApplTypes") << true << false;
        QTest::newRow("a table and a view of the test's own")
            << QStringLiteral("CREATE TABLE scratch_made_by_a_test (id {{IDENTITY}}, name {{CITEXT}});"
                              "INSERT INTO scratch_made_by_a_test (name) VALUES ('x');"
                              "CREATE VIEW scratch_view AS SELECT name FROM scratch_made_by_a_test")
            << true << false;
        QTest::newRow("more rows than a reset removes one by one, in a table others refer to")
            << QStringLiteral(
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                   "INSERT INTO regApplTypes (vApplTypeDesc, cActive) SELECT 'many ' || i, 'Y' FROM n;"
                   "DELETE FROM vekFixedCodes WHERE nApplTypeId = 12")
            << true << false;
        QTest::newRow("rows added in a transaction left open")
            << QStringLiteral("BEGIN; INSERT INTO regApplTypes (vApplTypeDesc, cActive) VALUES ('open', 'Y')")
            << false << false;
        QTest::newRow("a column added to a table of the schema")
            << QStringLiteral("ALTER TABLE regApplTypes ADD COLUMN scratch_note {{CITEXT}}") << false
            << false;
        QTest::newRow("a column added to a table of the schema by another session")
            << QStringLiteral("ALTER TABLE regApplTypes ADD COLUMN scratch_note {{CITEXT}}") << false << true;
        // Nothing but the catalog tells of an index.
        QTest::newRow("an index made on a table of the schema")
            << QStringLiteral("CREATE INDEX scratch_index ON regApplTypes (cActive)") << false << false;
        QTest::newRow("an index made on a table of the schema by another session")
            << QStringLiteral("CREATE INDEX scratch_index ON regApplTypes (cActive)") << false << true;
        QTest::newRow("a change of the schema and of rows")
            << QStringLiteral("ALTER TABLE regApplTypes ADD COLUMN scratch_note {{CITEXT}};"
                              "INSERT INTO regAppStatuses (nfkApplId, vRemarks) VALUES (11, 'new')")
            << false << false;
    }

    void aTestNeverSeesWhatTheTestBeforeItDid()
    {
        QFETCH(QString, change);
        QFETCH(bool, sameDatabase);
        QFETCH(bool, byAnotherSession);

        const DataSource first = useFreshDatabase();
        const DatabaseImage before = image();
        const qint64 key = nextTypeKey();
        QVERIFY(!before.types.isEmpty());
        QVERIFY(!before.fixedCodes.isEmpty());
        QVERIFY(!before.scratchExists);
        QVERIFY(!before.noteColumnExists);
        QVERIFY(!before.scratchIndexExists);

        {
            std::unique_ptr<Connection> other;
            if (byAnotherSession)
                other = extraConnection(QStringLiteral("another_session"));
            Connection& cn = other ? *other : VEKDatEnv::instance().cnVEK();
            for (const QString& sql : change.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                QVERIFY2(cn.exec(dialect::translate(sql, currentEngine())), qPrintable(sql));
        }
        QVERIFY(image() != before);

        const DataSource second = useFreshDatabase();
        QCOMPARE(image(), before);
        QCOMPARE(nextTypeKey(), key);
        if (currentEngine() == Engine::PostgreSQL)
            QCOMPARE(second.dbName == first.dbName, sameDatabase);
        else
            QVERIFY(second.path != first.path);
    }

    // The next test's session has none of the work tables the test before made and filled: it makes
    // them empty when it first needs them. On PostgreSQL the database is reused all the same.
    void aTestNeverSeesTheWorkTablesOfTheTestBefore()
    {
        const DataSource first = useFreshDatabase();
        Connection& cn = VEKDatEnv::instance().cnVEK();
        DbError e;
        QVERIFY2(cn.useWorkTables(&e), qPrintable(e.message()));
        QVERIFY(run(QStringLiteral("INSERT INTO tmpRepPageNum (vKey, PageNum) VALUES ('left', 1)")));

        const DataSource second = useFreshDatabase();
        QVERIFY(!cn.hasWorkTables());
        QVERIFY(
            !answers(currentEngine() == Engine::PostgreSQL
                         ? QStringLiteral("SELECT 1 FROM pg_class WHERE relnamespace = pg_my_temp_schema()")
                         : QStringLiteral("SELECT 1 FROM sqlite_temp_master")));
        QVERIFY2(cn.useWorkTables(&e), qPrintable(e.message()));
        QCOMPARE(rowsOf(QStringLiteral("SELECT COUNT(*), '', '' FROM tmpRepPageNum")), QStringLiteral("0||"));
        if (currentEngine() == Engine::PostgreSQL)
            QCOMPARE(second.dbName, first.dbName);
    }

    // A reused PostgreSQL database holds the template's rows in the template's physical order, the
    // order of a read without ORDER BY, also when the test left free space in the table that rows
    // written again would fill first.
    void aReusedDatabaseHoldsTheRowsInTheirOrder_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("rows removed") << QStringLiteral("DELETE FROM vekFixedCodes WHERE nApplTypeId = 12");
        QTest::newRow("rows removed and their space made free")
            << QStringLiteral("DELETE FROM vekFixedCodes WHERE nApplTypeId = 12; VACUUM vekFixedCodes");
        QTest::newRow("rows written again in place")
            << QStringLiteral("UPDATE vekFixedCodes SET nStatusId = nStatusId WHERE nApplTypeId = 11");
    }

    void aReusedDatabaseHoldsTheRowsInTheirOrder()
    {
        if (currentEngine() != Engine::PostgreSQL)
            QSKIP("A copied file holds its rows as they were");
        QFETCH(QString, change);
        const auto physicalOrder = [] {
            return rowsOf(
                QStringLiteral("SELECT string_agg(concat_ws(':', nCategoryId, nApplTypeId, nStatusId), "
                               "',' ORDER BY ctid), '', '' FROM vekFixedCodes"));
        };
        const DataSource first = useFreshDatabase();
        const QString before = physicalOrder();
        for (const QString& sql : change.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            QVERIFY2(run(sql), qPrintable(sql));
        QVERIFY(physicalOrder() != before);

        const DataSource second = useFreshDatabase();
        QCOMPARE(second.dbName, first.dbName);
        QCOMPARE(physicalOrder(), before);
    }

    // A prepared database is filled once per engine; each test that asks for it gets it as the
    // filling left it, whatever the test before did to its copy, and a fresh database after it
    // holds nothing of the filling.
    void aPreparedDatabaseIsFilledOnceAndEveryTestGetsItAsFilled()
    {
        int fills = 0;
        const auto fill = [&fills] {
            ++fills;
            QVERIFY(run(QStringLiteral("INSERT INTO regApplTypes (vApplTypeDesc, cActive) VALUES "
                                       "('prepared', 'Y')")));
            QVERIFY(run(QStringLiteral("DELETE FROM vekFixedCodes WHERE nApplTypeId = 12")));
        };
        useFreshDatabase();
        const DatabaseImage fresh = image();

        // The first test of each engine fills it.
        const QString name = QStringLiteral("probe");
        const DataSource first = usePreparedDatabase(name, fill);
        QCOMPARE(fills, 1);
        const DatabaseImage filled = image();
        QVERIFY(filled.types.contains(QLatin1String("prepared")));
        QVERIFY(filled.fixedCodes != fresh.fixedCodes);
        const qint64 key = nextTypeKey();

        // What that test does to it...
        QVERIFY(run(QStringLiteral("INSERT INTO regAppStatuses (nfkApplId, vRemarks) VALUES (11, 'seen')")));
        QVERIFY(run(QStringLiteral("DELETE FROM regApplTypes WHERE vApplTypeDesc = 'prepared'")));
        QVERIFY(run(QStringLiteral("CREATE TABLE scratch_made_by_a_test (id INTEGER)")));
        QVERIFY(image() != filled);

        // ...the next test does not see: it gets the database as filled, without a second filling.
        const DataSource second = usePreparedDatabase(name, fill);
        QCOMPARE(fills, 1);
        QCOMPARE(image(), filled);
        QCOMPARE(nextTypeKey(), key);
        QVERIFY(run(QStringLiteral("UPDATE regApplTypes SET cActive = 'N'")));
        QVERIFY(!(usePreparedDatabase(name, fill) == second));
        QCOMPARE(image(), filled);
        QCOMPARE(fills, 1);
        if (currentEngine() == Engine::PostgreSQL)
            QVERIFY(second.dbName != first.dbName);
        else
            QVERIFY(second.path != first.path);

        // A fresh database after it is as the migrations left it.
        useFreshDatabase();
        QCOMPARE(image(), fresh);
    }

    // The server users' database is given to each test that asks for it as its users' set-up left it:
    // the same database put back when that is exact (rows written, the users' own among them, a
    // role's attributes changed, a table of the test's own made), a new copy otherwise (a right
    // granted).
    void aServerUsersTestNeverSeesWhatTheTestBeforeItDid_data()
    {
        QTest::addColumn<QString>("change"); // %CLERK% is the clerk's role
        QTest::addColumn<bool>("sameDatabase");
        QTest::newRow("rows of the users and of a code table written")
            << QStringLiteral("UPDATE security_users SET cpLocCode = 'HQ1' WHERE cpLocCode <> 'HQ1';"
                              "DELETE FROM acLocations WHERE cpLocCode NOT IN (SELECT cpLocCode FROM "
                              "security_users);"
                              "INSERT INTO regApplTypes (vApplTypeDesc, cActive) VALUES ('extension', 'Y')")
            << true;
        QTest::newRow("the clerk's role changed")
            << QStringLiteral("ALTER ROLE %CLERK% CONNECTION LIMIT 3") << true;
        QTest::newRow("a right granted to the clerk")
            << QStringLiteral("GRANT TRUNCATE ON regApplTypes TO %CLERK%") << false;
        QTest::newRow("a table of the test's own")
            << QStringLiteral("CREATE TABLE scratch_made_by_a_test (id INTEGER)") << true;
    }

    void aServerUsersTestNeverSeesWhatTheTestBeforeItDid()
    {
        if (currentEngine() != Engine::PostgreSQL)
            QSKIP("the server's users");
        if (const QString why = serverUsersUnavailable(QStringLiteral("The server's users")); !why.isEmpty())
            QSKIP(qPrintable(why));
        QFETCH(QString, change);
        QFETCH(bool, sameDatabase);
        const auto users = [] {
            return rowsOf(QStringLiteral("SELECT name, cpLocCode, (SELECT rolconnlimit FROM pg_roles WHERE "
                                         "lower(rolname) = lower(name)) FROM security_users ORDER BY 1")) +
                   rowsOf(QStringLiteral("SELECT cpLocCode, '', '' FROM acLocations ORDER BY 1"));
        };
        const auto databaseId = [] {
            return rowsOf(
                QStringLiteral("SELECT oid, '', '' FROM pg_database WHERE datname = current_database()"));
        };
        const ServerUsers set = useServerUsersDatabase();
        const QString clerk = roles::roleName(set.clerk.id);
        const DatabaseImage before = image();
        const QString usersBefore = users();
        const QString clerksTruncateRight =
            QStringLiteral("SELECT has_table_privilege('%1', 'regApplTypes', 'TRUNCATE')::text, '', ''")
                .arg(clerk);
        const QString rightBefore = rowsOf(clerksTruncateRight);
        const QString first = databaseId();
        QVERIFY(usersBefore.contains(set.clerk.id, Qt::CaseInsensitive));

        for (const QString& sql : change.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            QVERIFY2(run(QString(sql).replace(QLatin1String("%CLERK%"), clerk)), qPrintable(sql));
        QVERIFY(image() != before || users() != usersBefore || rowsOf(clerksTruncateRight) != rightBefore);

        const ServerUsers again = useServerUsersDatabase();
        QCOMPARE(again.clerk.id, set.clerk.id);
        QCOMPARE(image(), before);
        QCOMPARE(users(), usersBefore);
        QCOMPARE(rowsOf(clerksTruncateRight), rightBefore);
        QCOMPARE(databaseId() == first, sameDatabase);
    }

    // A suite that finds another process building the PostgreSQL test template waits for it past the
    // program's own bound on a lock wait (a build on a busy machine takes longer), then works on it.
    void aSuiteWaitsForAnotherProcessBuildingTheTemplate()
    {
        if (currentEngine() != Engine::PostgreSQL)
            QSKIP("the template of the server's test databases");
        // The template's lock, held as a process building the template holds it.
        Connection* admin = postgresAdmin();
        QVERIFY(admin->exec(QStringLiteral("SELECT pg_advisory_lock(4711)")));
        auto unlock =
            qScopeGuard([admin] { admin->exec(QStringLiteral("SELECT pg_advisory_unlock(4711)")); });
        QProcess suite;
        suite.setProcessChannelMode(QProcess::MergedChannels);
        suite.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("tst_testdatabases"),
                     QStringLiteral("aPreparedDatabaseIsFilledOnceAndEveryTestGetsItAsFilled")});
        const bool ended = suite.waitForFinished((dbtext::kLockWaitSeconds + 2) * 1000);
        QVERIFY2(!ended, qPrintable(QStringLiteral("the suite ended while the template was being built:\n") +
                                    QString::fromLocal8Bit(suite.readAll())));
        unlock.dismiss();
        QVERIFY(admin->exec(QStringLiteral("SELECT pg_advisory_unlock(4711)")));
        QVERIFY(suite.waitForFinished(10 * kWaitMs));
        const QString out = QString::fromLocal8Bit(suite.readAll());
        QVERIFY2(suite.exitStatus() == QProcess::NormalExit && suite.exitCode() == 0, qPrintable(out));
        QVERIFY2(
            out.contains(QLatin1String(
                "PASS   : "
                "TestTestDatabases::aPreparedDatabaseIsFilledOnceAndEveryTestGetsItAsFilled(postgresql)")),
            qPrintable(out));
    }

    // Without a server (VEK_TEST_PG unset) the suite's fresh and prepared databases are SQLite's
    // alone: it passes, and says once that PostgreSQL was skipped.
    void withoutAServerTheSuiteRunsOnSQLiteAloneAndSaysSo()
    {
        if (currentEngine() == Engine::PostgreSQL)
            QSKIP("the suite is run once, without a server");
        QProcess suite;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("VEK_TEST_PG"));
        suite.setProcessEnvironment(env);
        suite.setProcessChannelMode(QProcess::MergedChannels);
        suite.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("tst_testdatabases"),
                     QStringLiteral("aTestNeverSeesWhatTheTestBeforeItDid"),
                     QStringLiteral("aPreparedDatabaseIsFilledOnceAndEveryTestGetsItAsFilled")});
        QVERIFY(suite.waitForFinished(10 * kWaitMs));
        const QString out = QString::fromLocal8Bit(suite.readAll());
        QVERIFY2(suite.exitStatus() == QProcess::NormalExit && suite.exitCode() == 0, qPrintable(out));
        QCOMPARE(out.count(QStringLiteral("PostgreSQL skipped")), 1);
        QVERIFY2(out.contains(QLatin1String(
                     "PASS   : "
                     "TestTestDatabases::aPreparedDatabaseIsFilledOnceAndEveryTestGetsItAsFilled(sqlite)")),
                 qPrintable(out));
        QVERIFY2(!out.contains(QLatin1String("(postgresql")), qPrintable(out));
    }
};

VEK_TEST_MAIN(TestTestDatabases)
#include "tst_testdatabases.moc"
