// Nothing of the owner's is a user's on an office server: no user runs a function of the owner's
// that the program does not call as him, makes a relation (a temporary one neither) or a large
// object, or holds the program's named locks without the program's right; a trigger's function
// runs for its own table only; the sessions' work tables come from the owner; a wait for a lock
// that runs out names who holds it; and a user disabled while he signs in keeps no session.

#include "TestSupport.h"
#include "UserSessions.h"

#include "access/AccessConnection.h"
#include "access/AccessControl.h"
#include "access/AccessTexts.h"
#include "access/RoleStore.h"
#include "db/Schema.h"
#include "inspection/StaffDetailText.h"
#include "platform/db/Keys.h"
#include "platform/db/Migrator.h"
#include "platform/db/OwnerFunctions.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/SchemaInfo.h"
#include "platform/db/ServerRoles.h"
#include "platform/db/StatementObserver.h"
#include "platform/db/Transaction.h"
#include "reports/ApplicantQuery.h"
#include "reports/MisReports.h"
#include "reports/QueryReports.h"
#include "shell/VEKDatEnv.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStandardPaths>

using namespace vek;
using namespace vek::access;

namespace {

// A session of the program signed in as the user: the schema checked, as the program's own
// connection does; its work tables are made by its first use of them.
std::unique_ptr<Connection> programSessionOf(const test::ServerUser& user, DbError* error)
{
    static int counter = 0;
    DataSource ds = test::userlessDataSource();
    ds.user = roles::roleName(user.id);
    auto c = std::make_unique<Connection>(QStringLiteral("resources_program_%1").arg(++counter), ds);
    c->setPassword(user.password);
    c->setOpenHook(&VEKDatEnv::prepareConnection);
    if (!c->open(error))
        return nullptr;
    return c;
}

// The temporary tables of a session, with their columns and types: "table: column type, ...", one
// table a line, in order.
QStringList workTablesOf(Connection& cn)
{
    QSqlQuery q(cn.database());
    if (!cn.exec(q,
                 QStringLiteral(
                     "SELECT lower(c.relname::text) || ': ' || string_agg(lower(a.attname::text) || ' ' || "
                     "format_type(a.atttypid, a.atttypmod), ', ' ORDER BY a.attnum) FROM pg_class c "
                     "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
                     "WHERE c.relnamespace = pg_my_temp_schema() AND c.relkind = 'r' "
                     "GROUP BY c.relname ORDER BY 1")))
        return {QStringLiteral("unreadable")};
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// What a user may not change of the office, read as the superuser: the applications' files, the
// movements' files and the large objects stored.
QString officeFiles()
{
    return test::sql(
               QStringLiteral("SELECT concat_ws(' | ', (SELECT string_agg(format('%s/%s %s %s', npCtrId, "
                              "npRegProcId, cpLocCode, vCtrRefNo), ',' ORDER BY npCtrId, npRegProcId) FROM "
                              "regProcessing), (SELECT string_agg(cpLocCode || ' ' || vRefNo, ',' ORDER BY "
                              "npFileMvmtId) FROM regFileMvmtDtls), (SELECT count(*) FROM "
                              "pg_largeobject_metadata))"))
        .toString();
}

// An application 901/1 under REF-1 at BR1, with a movement filed under it.
void addApplicationWithItsFile()
{
    test::sql(QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, "
                             "npApplTypeId) VALUES ('BR1', 901, 1, 'REF-1', 11)"));
    test::sql(QStringLiteral("INSERT INTO regFileMvmtDtls (cpLocCode, vRefNo, dSent_Date, nfkSenderId, "
                             "nfkSentto) VALUES ('BR1', 'REF-1', '2024-03-01', 7, 8)"));
}

} // namespace

class TestServerResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void initTestCase_data();
    void init();
    void cleanup();

    void noUserAttachesTheOwnersTriggerFunctionToATableOfHisOwn_data();
    void noUserAttachesTheOwnersTriggerFunctionToATableOfHisOwn();
    void everyTriggerFunctionRunsForItsOwnTableOnly();
    void noUserMakesARelationALargeObjectOrTakesANamedLock_data();
    void noUserMakesARelationALargeObjectOrTakesANamedLock();
    void aUserWithoutRightsMayRunOnlyWhatHisSignInCalls();
    void noUserHoldsTheRightToMakeARelation_data();
    void noUserHoldsTheRightToMakeARelation();
    void aClerksSessionHasTheProgramsWorkTablesAndNoOthers();
    void theProgramsWorkTablesAreFilledAsAClerk_data();
    void theProgramsWorkTablesAreFilledAsAClerk();
    void aLockWaitThatRunsOutNamesWhoHoldsTheLock_data();
    void aLockWaitThatRunsOutNamesWhoHoldsTheLock();
    void aSessionBegunDuringADisablingIsEnded();
    void aSessionStillStartingWhenTheDisablingEndsSessionsIsEnded();
    void theUpgradeRemovesWhatUsersLeftUnderAnEarlierRelease();
    void theSessionsAClerkMayOpenReadEveryRelationAndNobodyIsRefused();

private:
    void disablingTheClerkHeldUp(std::unique_ptr<Connection>* superuser, std::unique_ptr<QProcess>* tool);

    test::ServerUsers m_users;
};

void TestServerResources::initTestCase()
{
    if (const QString why = test::serverUsersUnavailable(
            QStringLiteral("The server's resources need a PostgreSQL test server"));
        !why.isEmpty())
        QSKIP(qPrintable(why));
}

void TestServerResources::initTestCase_data()
{
    test::addServerEngineOnly();
}

void TestServerResources::init()
{
    Connection::clearSessionLogin();
    m_users = test::useServerUsersDatabase();
}

void TestServerResources::cleanup()
{
    Connection::clearSessionLogin();
}

// A user re-files another's movements with the owner's trigger function: a table of his own shaped
// as the applications' table (whose owner the function trusts), a copy of the application's row,
// the function attached, and the copy renamed. No step of it passes, whatever rights he holds, and
// the movement stays under its application's reference.
void TestServerResources::noUserAttachesTheOwnersTriggerFunctionToATableOfHisOwn_data()
{
    QTest::addColumn<bool>("clerk"); // else the user without rights
    QTest::addColumn<QStringList>("route");
    const QStringList route{
        QStringLiteral("CREATE TEMP TABLE fake (%COLUMNS%)"),
        QStringLiteral("INSERT INTO fake (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, npApplTypeId) "
                       "VALUES ('BR1', 901, 1, 'REF-1', 11)"),
        QStringLiteral(
            "CREATE TRIGGER fake_changed AFTER UPDATE ON fake REFERENCING OLD TABLE AS old_rows "
            "NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION vek_applications_changed()"),
        QStringLiteral("UPDATE fake SET vCtrRefNo = 'C-1'")};
    QTest::newRow("a user without rights") << false << route;
    QTest::newRow("a clerk") << true << route;
    QTest::newRow("a clerk, in one transaction")
        << true << (QStringList{QStringLiteral("BEGIN")} + route + QStringList{QStringLiteral("COMMIT")});
}

void TestServerResources::noUserAttachesTheOwnersTriggerFunctionToATableOfHisOwn()
{
    QFETCH(bool, clerk);
    QFETCH(QStringList, route);
    addApplicationWithItsFile();
    const QString columns =
        test::sql(QStringLiteral("SELECT string_agg(quote_ident(attname) || ' ' || format_type(atttypid, "
                                 "atttypmod), ', ' ORDER BY attnum) FROM pg_attribute WHERE attrelid = "
                                 "'regprocessing'::regclass AND attnum > 0 AND NOT attisdropped"))
            .toString();
    for (QString& sql : route)
        sql.replace(QLatin1String("%COLUMNS%"), columns);
    const QString before = officeFiles();
    const QStringList refused = test::userRoute(clerk ? m_users.clerk : m_users.viewer, route);
    QCOMPARE(officeFiles(), before);
    QVERIFY2(!refused.isEmpty() && refused.first().startsWith(QLatin1String("CREATE TEMP TABLE fake")) &&
                 refused.first().contains(QLatin1String(": 42501 ")),
             qPrintable(refused.join(u'\n')));
}

// Each trigger of the schema whose function is the schema's, made as it is (less its condition) on a
// copy of its table elsewhere (by the superuser, whom every function trusts most): each of its
// events refuses there before it does anything, saying that the function runs for its own table only.
void TestServerResources::everyTriggerFunctionRunsForItsOwnTableOnly()
{
    addApplicationWithItsFile();
    test::sql(QStringLiteral("CREATE SCHEMA vek_elsewhere"));
    QSqlQuery q(cnVEK().database());
    QVERIFY(cnVEK().exec(
        q,
        QStringLiteral("SELECT c.relname::text, t.tgname::text, pg_get_triggerdef(t.oid), t.tgtype::integer, "
                       "p.proname::text FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                       "JOIN pg_proc p ON p.oid = t.tgfoid WHERE NOT t.tgisinternal "
                       "AND c.relnamespace = current_schema()::regnamespace "
                       "AND p.pronamespace = current_schema()::regnamespace ORDER BY 1, 2")));
    struct Trigger
    {
        QString table, name, definition, function;
        int type;
    };
    QList<Trigger> triggers;
    while (q.next())
        triggers << Trigger{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(4).toString(), q.value(3).toInt()};
    q.finish();
    QStringList functions;
    for (const Trigger& t : std::as_const(triggers)) {
        if (!functions.contains(t.function))
            functions << t.function;
        const QString copy = QStringLiteral("vek_elsewhere.") + t.table;
        // A copy without the table's NOT NULL constraints, so that a table the fixture leaves empty
        // gives its copy a row of nulls: every row trigger then has a row to fire for.
        test::sql(
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 AS SELECT * FROM %2 LIMIT 1").arg(copy, t.table));
        if (test::number(QStringLiteral("SELECT count(*) FROM %1").arg(copy)) == 0)
            test::sql(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(copy));
        QString definition = t.definition;
        definition.replace(QRegularExpression(QStringLiteral(" ON (\\S+\\.)?%1 ").arg(t.table)),
                           QStringLiteral(" ON %1 ").arg(copy));
        // A trigger's condition spares its function the rows it need not judge: the copy calls it for
        // every row, so that each event reaches it.
        definition.replace(QRegularExpression(QStringLiteral(" WHEN \\(.*\\) EXECUTE FUNCTION ")),
                           QStringLiteral(" EXECUTE FUNCTION "));
        QVERIFY2(definition.contains(copy), qPrintable(definition));
        test::sql(definition);
        const QString columns =
            test::sql(QStringLiteral("SELECT string_agg(format('%I = %I', attname, attname), ', ') FROM "
                                     "pg_attribute WHERE attrelid = ?::regclass AND attnum > 0 AND NOT "
                                     "attisdropped"),
                      {copy})
                .toString();
        // The event bits of pg_trigger.tgtype: insert 4, delete 8, update 16.
        QList<std::pair<int, QString>> events{
            {4, QStringLiteral("INSERT INTO %1 SELECT * FROM %1 LIMIT 1").arg(copy)},
            {16, QStringLiteral("UPDATE %1 SET %2").arg(copy, columns)},
            {8, QStringLiteral("DELETE FROM %1").arg(copy)}};
        int fired = 0;
        for (const auto& [bit, statement] : events) {
            if (!(t.type & bit))
                continue;
            ++fired;
            DbError e;
            const bool ran = cnVEK().exec(statement, {}, &e);
            QVERIFY2(!ran, qPrintable(t.name + QStringLiteral(" ran for ") + copy + QStringLiteral(": ") +
                                      statement));
            QCOMPARE(e.number, QStringLiteral("42501"));
            QVERIFY2(e.text.contains(QStringLiteral("%1 runs for the table").arg(t.function)),
                     qPrintable(e.message()));
        }
        QVERIFY2(fired > 0, qPrintable(t.name));
        test::sql(QStringLiteral("DROP TRIGGER %1 ON %2").arg(t.name, copy));
    }
    // The schema's trigger functions, each of them tried.
    QCOMPARE(functions.size(), int(test::number(QStringLiteral(
                                   "SELECT count(*) FROM pg_proc WHERE prorettype = 'trigger'::regtype "
                                   "AND pronamespace = current_schema()::regnamespace"))));
    QVERIFY(functions.contains(QLatin1String("vek_applications_changed")));
}

// A user's one statement that would make something of his own that outlives his statement (a
// relation, a schema, a large object, a prepared transaction) or take the program's named locks
// without the program's right: refused, with nothing of his left in the database or the lock
// table while his session lives.
void TestServerResources::noUserMakesARelationALargeObjectOrTakesANamedLock_data()
{
    QTest::addColumn<bool>("clerk"); // else the user without rights
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("state"); // the refusal's SQLSTATE
    const QString denied = QStringLiteral("42501");
    for (const bool clerk : {true, false}) {
        const char* who = clerk ? "a clerk" : "a user without rights";
        const auto row = [&](const char* what, const char* sql, const QString& state) {
            QTest::addRow("%s: %s", who, what) << clerk << QString::fromLatin1(sql) << state;
        };
        row("a temporary table", "CREATE TEMP TABLE tmpHisOwn (a INTEGER)", denied);
        row("a temporary table of a work table's name", "CREATE TEMP TABLE tmpRepPageNum (a INTEGER)",
            denied);
        row("a temporary table from a query", "SELECT 1 AS a INTO TEMP TABLE tmpFromQuery", denied);
        row("a temporary view", "CREATE TEMP VIEW vHisOwn AS SELECT 1 AS a", denied);
        row("a temporary sequence", "CREATE TEMP SEQUENCE sHisOwn", denied);
        row("a table of the schema", "CREATE TABLE hisOwn (a INTEGER)", denied);
        row("a schema", "CREATE SCHEMA hisOwn", denied);
        row("a large object", "SELECT lo_create(0)", denied);
        row("a large object of the old kind", "SELECT lo_creat(-1)", denied);
        row("a large object from bytes", "SELECT lo_from_bytea(0, 'kept after him')", denied);
        row("a prepared transaction, which outlives his session", "PREPARE TRANSACTION 'his own'",
            QStringLiteral("55000"));
        row("the owner's trigger function run by itself", "SELECT vek_applications_changed()", denied);
        row("the owner's lock of each name", "SELECT vek_named_lock('key:regprocessing', 1)", denied);
        row("the migration lock", "SELECT vek_migration_lock()", denied);
    }
    QTest::newRow("a user without rights: the receipts' named lock")
        << false << "SELECT vek_lock_name('key:regprocessing')" << denied;
    QTest::newRow("a user without rights: the named locks of a file")
        << false << "SELECT vek_lock_names(ARRAY['file:br1/ref-1'])" << denied;
    QTest::newRow("a user without rights: the work tables")
        << false << "SELECT vek_session_work_tables()" << denied;
}

void TestServerResources::noUserMakesARelationALargeObjectOrTakesANamedLock()
{
    QFETCH(bool, clerk);
    QFETCH(QString, sql);
    QFETCH(QString, state);
    const test::ServerUser& user = clerk ? m_users.clerk : m_users.viewer;
    const QString role = roles::roleName(user.id);
    const QString before = officeFiles();
    DbError e;
    auto session = test::logInAs(user.id, user.password, &e);
    QVERIFY2(session, qPrintable(e.message()));
    QVERIFY(session->exec(QStringLiteral("BEGIN")));
    const bool ran = session->exec(sql, {}, &e);
    QVERIFY2(!ran, "the server let him do it");
    QCOMPARE(e.number, state);
    QVERIFY(session->exec(QStringLiteral("ROLLBACK")));
    // Nothing of his, while his session still lives.
    QCOMPARE(
        test::number(QStringLiteral("SELECT (SELECT count(*) FROM pg_class c JOIN pg_roles r ON r.oid = "
                                    "c.relowner WHERE r.rolname = ?) + (SELECT count(*) FROM "
                                    "pg_namespace n JOIN pg_roles r ON r.oid = n.nspowner WHERE r.rolname "
                                    "= ?) + (SELECT count(*) FROM pg_largeobject_metadata m JOIN pg_roles "
                                    "r ON r.oid = m.lomowner WHERE r.rolname = ?) + (SELECT count(*) FROM "
                                    "pg_prepared_xacts WHERE owner = ?) + (SELECT count(*) FROM pg_locks "
                                    "l JOIN pg_stat_activity a ON a.pid = l.pid WHERE a.usename = ? AND "
                                    "l.locktype = 'advisory')"),
                     {role, role, role, role, role}),
        0);
    QCOMPARE(officeFiles(), before);
}

// A user without the program's right signs in through the program, which refuses him at the right:
// the functions of the schema he may run are those the program called as him on the way (the
// schema's versions, his own row), and no other. The program's named locks and work tables are
// its users' only.
void TestServerResources::aUserWithoutRightsMayRunOnlyWhatHisSignInCalls()
{
    QStringList called;
    setStatementObserver([&called](const Connection&, const QString& sql, const QVariantList&) {
        static const QRegularExpression function(QStringLiteral("\\b(vek_\\w+)\\s*\\("));
        for (auto it = function.globalMatch(sql); it.hasNext();) {
            const QString name = it.next().captured(1).toLower();
            if (!called.contains(name))
                called << name;
        }
    });
    auto stopWatching = qScopeGuard([] { setStatementObserver({}); });
    {
        auto connection = std::make_shared<AccessConnection>();
        connection->OpenConnection(test::userlessDataSource().toString());
        AccessControl control;
        control.SetConnection(connection);
        test::Messages boxes;
        test::Dialogs dialogs;
        dialogs.then(test::answerSignIn({m_users.viewer}));
        SessionRecord session;
        qint32 value = 0;
        qint16 status = 0;
        control.SignIn(session, value, status);
    }
    setStatementObserver({});
    QVERIFY2(called.contains(QLatin1String("vek_signed_in_user")), qPrintable(called.join(u' ')));
    const QStringList mayRun =
        test::sql(QStringLiteral("SELECT string_agg(p.proname, ' ' ORDER BY p.proname) FROM pg_proc p "
                                 "WHERE p.pronamespace = current_schema()::regnamespace "
                                 "AND has_function_privilege(?, p.oid, 'EXECUTE') AND NOT EXISTS (SELECT 1 "
                                 "FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid "
                                 "AND d.deptype = 'e')"),
                  {roles::roleName(m_users.viewer.id)})
            .toString()
            .split(u' ', Qt::SkipEmptyParts);
    // The first release's sign-in calls the function that told it the schema's versions: it refuses
    // him in words, whoever he is, and tells nothing else.
    const QString firstReleaseCheck = QStringLiteral("vek_schema_versions");
    QStringList uncalled;
    for (const QString& name : mayRun)
        if (!called.contains(name) && name != firstReleaseCheck)
            uncalled << name;
    QVERIFY2(uncalled.isEmpty(),
             qPrintable(QStringLiteral("a user without rights may run, and his sign-in does not call: ") +
                        uncalled.join(QStringLiteral(", "))));
    QVERIFY(mayRun.contains(firstReleaseCheck));
    DataSource as = test::userlessDataSource();
    as.user = roles::roleName(m_users.viewer.id);
    Connection viewer(QStringLiteral("resources_first_release_viewer"), as);
    viewer.setPassword(m_users.viewer.password);
    DbError e;
    QVERIFY2(viewer.open(&e), qPrintable(e.message()));
    QVERIFY(!viewer.exec(QStringLiteral("SELECT v FROM vek_schema_versions() AS v"), {}, &e));
    QCOMPARE(e.number, QStringLiteral("0A000"));
}

void TestServerResources::noUserHoldsTheRightToMakeARelation_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("set up") << "setup";
    QTest::newRow("the superuser's upgrade over what an earlier release left") << "upgrade";
    QTest::newRow("set up again over what an earlier release left") << "setup again";
}

// Whichever way the database came to its version, no user (a clerk, an administrator, a user
// without rights) may make temporary tables in the office's database, nor anything in it (CREATE)
// or in any of its schemas; the owner group may make temporary tables, which the sessions' work
// tables are. An earlier release left TEMP to PUBLIC; here more besides, to PUBLIC and the groups.
void TestServerResources::noUserHoldsTheRightToMakeARelation()
{
    QFETCH(QString, how);
    const auto g = roles::groups(cnVEK());
    QVERIFY(g.has_value());
    const QString database = test::currentDataSource().dbName;
    if (how != QLatin1String("setup")) {
        test::sql(QStringLiteral("CREATE SCHEMA vek_extra"));
        for (const QString& grantee :
             {QStringLiteral("PUBLIC"), g->users, g->admins, g->fileSupervisors, g->roleKeeper}) {
            const QString to = grantee == QLatin1String("PUBLIC") ? grantee : u'"' + grantee + u'"';
            test::sql(QStringLiteral("GRANT TEMPORARY, CREATE ON DATABASE \"%1\" TO %2").arg(database, to));
            test::sql(QStringLiteral("GRANT CREATE ON SCHEMA public, vek_extra TO %1").arg(to));
        }
        test::sql(QStringLiteral("GRANT TEMPORARY ON DATABASE \"%1\" TO \"%2\"")
                      .arg(database, roles::roleName(m_users.clerk.id)));
        QVERIFY(test::sql(QStringLiteral("SELECT has_database_privilege(?, current_database(), 'TEMP')"),
                          {roles::roleName(m_users.viewer.id)})
                    .toBool());
    }
    if (how == QLatin1String("upgrade")) {
        const test::ToolRun r =
            test::runTool(QStringLiteral("vekreg-admin"),
                          {QStringLiteral("--data-source"), test::currentDataSource().toString(),
                           QStringLiteral("upgrade")},
                          {});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    } else if (how == QLatin1String("setup again")) {
        DbError e;
        QVERIFY2(RoleStore(cnVEK()).setUp(NewUser{m_users.chief.id, QStringLiteral("HQ1"), QString(), {}},
                                          m_users.chief.password, nullptr, &e),
                 qPrintable(e.message()));
    }
    const QString rights = QStringLiteral(
        "SELECT concat_ws(' ', has_database_privilege(?, current_database(), 'TEMP'), "
        "has_database_privilege(?, current_database(), 'CREATE'), (SELECT string_agg(n.nspname, ',' ORDER BY "
        "n.nspname) FROM pg_namespace n WHERE has_schema_privilege(?, n.oid, 'CREATE')))");
    for (const test::ServerUser& user : {m_users.clerk, m_users.chief, m_users.viewer}) {
        const QString role = roles::roleName(user.id);
        // TEMP on the database, CREATE on it, and the schemas he may create in (none).
        QCOMPARE(test::sql(rights, {role, role, role}).toString(), QStringLiteral("f f"));
    }
    QVERIFY(
        test::sql(QStringLiteral("SELECT has_database_privilege(?, current_database(), 'TEMP')"), {g->owner})
            .toBool());
}

// A clerk's program session on the server has no work table when it opens (his sign-in makes none);
// its first use makes the program's work tables, as an embedded database makes them from the
// session scripts (the same tables, columns and types), and no others; the clerk reads, adds,
// changes and removes their rows, and has their figures refreshed, but for no table outside the set.
void TestServerResources::aClerksSessionHasTheProgramsWorkTablesAndNoOthers()
{
    // The set as the session scripts make it, run in a session of the superuser's.
    auto scripted = test::extraConnection(QStringLiteral("resources_scripted"));
    DbError e;
    QVERIFY2(scripted->exec(QStringLiteral("DISCARD TEMP"), {}, &e), qPrintable(e.message()));
    QVERIFY2(Migrator::runBatch(*scripted, schema::sessionScripts(), &e), qPrintable(e.message()));
    const QStringList expected = workTablesOf(*scripted);
    QVERIFY(expected.size() > 10);

    auto clerk = programSessionOf(m_users.clerk, &e);
    QVERIFY2(clerk, qPrintable(e.message()));
    QCOMPARE(workTablesOf(*clerk), QStringList());
    QVERIFY2(clerk->useWorkTables(&e), qPrintable(e.message()));
    QCOMPARE(workTablesOf(*clerk), expected);
    QStringList faults;
    for (const QString& line : expected) {
        const QString table = line.section(QLatin1Char(':'), 0, 0);
        const QString column = line.section(QLatin1String(": "), 1).section(QLatin1Char(' '), 0, 0);
        for (QString sql :
             {QStringLiteral("INSERT INTO %T DEFAULT VALUES"),
              QStringLiteral("INSERT INTO %T DEFAULT VALUES"), QStringLiteral("UPDATE %T SET %C = %C"),
              QStringLiteral("SELECT count(*) FROM %T"),
              QStringLiteral("DELETE FROM %T WHERE ctid = (SELECT min(ctid) FROM %T)")})
            if (!clerk->exec(sql.replace(QLatin1String("%T"), table).replace(QLatin1String("%C"), column), {},
                             &e))
                faults << table + QStringLiteral(": ") + e.message();
        const QString rows = QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = ?::regclass");
        const QString temp = QStringLiteral("pg_temp.") + table;
        if (!analyseWorkTable(*clerk, table, &e))
            faults << table + QStringLiteral(": ") + e.message();
        else if (clerk->scalar(rows, {temp}).toInt() != 1)
            faults << table +
                          QStringLiteral(": figures of %1 rows").arg(clerk->scalar(rows, {temp}).toString());
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    for (const QString& table : {QStringLiteral("regProcessing"), QStringLiteral("tmpHisOwn")}) {
        QVERIFY2(!clerk->exec(QStringLiteral("SELECT vek_work_table_analyse(?)"), {table}, &e),
                 qPrintable(table));
        QCOMPARE(e.number, QStringLiteral("42501"));
    }
    // Made again, the set stays itself, its rows too.
    QVERIFY(clerk->exec(QStringLiteral("INSERT INTO tmpRepPageNum (vKey, PageNum) VALUES ('kept', 1)")));
    QVERIFY2(clerk->exec(QStringLiteral("SELECT vek_session_work_tables()"), {}, &e),
             qPrintable(e.message()));
    QCOMPARE(workTablesOf(*clerk), expected);
    QCOMPARE(clerk->scalar(QStringLiteral("SELECT count(*) FROM tmpRepPageNum WHERE vKey = 'kept'")).toInt(),
             1);
}

// The program's fills of the report work tables, each as a clerk's program runs it on the server.
void TestServerResources::theProgramsWorkTablesAreFilledAsAClerk_data()
{
    using Fill = std::function<bool(Connection&, DbError*)>;
    QTest::addColumn<Fill>("fill");
    QTest::addColumn<QString>("table");
    QTest::newRow("the registrations' sample (query reports)") << Fill([](Connection& cn, DbError* e) {
        return queryrep::RefillRegSamp(cn, queryrep::Grouping::Region, e);
    }) << "tRegSamp";
    QTest::newRow("the work opportunities (query reports)") << Fill([](Connection& cn, DbError* e) {
        return queryrep::RefillWorkOpportunityTables(cn, queryrep::WorkOpportunity{}, e);
    }) << "tmpWkOppQRSe";
    QTest::newRow("the applications at a stage (applicant query)") << Fill([](Connection& cn, DbError* e) {
        return appquery::RefillAppQueryRep(cn, appquery::Stage::ChecklistComplete, e);
    }) << "tmpAppQueryRep";
    QTest::newRow("the board's submission (MIS reports)") << Fill([](Connection& cn, DbError* e) {
        return misreports::RefillBrdSubDet(cn, QStringLiteral("REF-1"), e);
    }) << "tmpBrdSubDet";
    QTest::newRow("the key staff's details (inspection)") << Fill([](Connection& cn, DbError* e) {
        return writeStaffDetails(cn, 901, QStringLiteral("REF-1"), e);
    }) << "tmpStaffDetPRN";
}

void TestServerResources::theProgramsWorkTablesAreFilledAsAClerk()
{
    using Fill = std::function<bool(Connection&, DbError*)>;
    QFETCH(Fill, fill);
    QFETCH(QString, table);
    addApplicationWithItsFile();
    DbError e;
    auto clerk = programSessionOf(m_users.clerk, &e);
    QVERIFY2(clerk, qPrintable(e.message()));
    QVERIFY2(fill(*clerk, &e), qPrintable(e.message()));
    QVERIFY2(clerk->exec(QStringLiteral("SELECT count(*) FROM %1").arg(table), {}, &e),
             qPrintable(e.message()));
}

// A wait for a lock that another user's open work holds runs out after the program's bound; the
// refusal names him where the server tells (the program's named locks, taken by a window's save or
// a trigger, and rows a save has locked, told as records, never by their table) and tells to ask
// him or an administrator. A table locked whole is told as before: the server does not say which
// lock the statement waited for.
void TestServerResources::aLockWaitThatRunsOutNamesWhoHoldsTheLock_data()
{
    QTest::addColumn<QString>("held");    // the holder's statement, in his open transaction
    QTest::addColumn<bool>("byChief");    // the holder is the administrator, else the clerk
    QTest::addColumn<QString>("waiting"); // what the other one's work does: "name", "row", "check", or SQL
    QTest::addColumn<QString>("what");    // what the refusal says was waited for
    QTest::addColumn<bool>("named");      // whether it names the holder
    // A third user's statement in his open transaction ("": none), run before the holder's or after.
    QTest::addColumn<QString>("third");
    QTest::addColumn<bool>("thirdFirst");
    QTest::newRow("the receipts' named lock of a clerk's open save")
        << "SELECT vek_lock_name('key:regprocessing')" << false << "name" << dbtext::kLockedName << true
        << QString() << false;
    QTest::newRow("a file's lock held by an administrator's open rename, for a clerk's movement")
        << "UPDATE regProcessing SET vCtrRefNo = 'REF-7' WHERE npCtrId = 901" << true
        << "INSERT INTO regFileMvmtDtls (cpLocCode, vRefNo, dSent_Date, nfkSenderId, nfkSentto) VALUES "
           "('BR1', "
           "'REF-1', '2024-03-02', 42, 8)"
        << dbtext::kLockedName << true << QString() << false;
    QTest::newRow("a row a clerk's open save locked, for another save's check")
        << "SELECT 1 FROM regApplTypes WHERE npApplTypeId = 13 FOR UPDATE" << false << "check"
        << dbtext::kLockedRecords << true << QString() << false;
    QTest::newRow("a row a clerk's open save changed, for another save's lock")
        << "UPDATE regApplTypes SET vApplTypeDesc = vApplTypeDesc WHERE npApplTypeId = 13" << false << "row"
        << dbtext::kLockedRecords << true << QString() << false;
    QTest::newRow("a row a clerk's open save locked in a savepoint, for another save's lock")
        << "SAVEPOINT held; SELECT 1 FROM regApplTypes WHERE npApplTypeId = 13 FOR UPDATE" << false << "row"
        << dbtext::kLockedRecords << true << QString() << false;
    QTest::newRow("a row a clerk locked in a savepoint he released, for another save's lock")
        << "SAVEPOINT held; SELECT 1 FROM regApplTypes WHERE npApplTypeId = 13 FOR UPDATE; RELEASE held"
        << false << "row" << dbtext::kLockedRecords << true << QString() << false;
    QTest::newRow("a row a clerk changed in a savepoint, for another save's check")
        << "SAVEPOINT held; UPDATE regApplTypes SET vApplTypeDesc = vApplTypeDesc WHERE npApplTypeId = 13"
        << false << "check" << dbtext::kLockedRecords << true << QString() << false;
    QTest::newRow("a row a clerk shared, then locked in a savepoint, for another save's lock")
        << "SELECT 1 FROM regApplTypes WHERE npApplTypeId = 13 FOR SHARE; SAVEPOINT held; SELECT 1 FROM "
           "regApplTypes WHERE npApplTypeId = 13 FOR UPDATE"
        << false << "row" << dbtext::kLockedRecords << true << QString() << false;
    QTest::newRow("a row locked in a savepoint of an administrator's, who locked another row before")
        << "SELECT 1 FROM regApplTypes WHERE npApplTypeId = 11 FOR UPDATE; SAVEPOINT held; SELECT 1 FROM "
           "regApplTypes WHERE npApplTypeId = 13 FOR UPDATE"
        << true << "row" << dbtext::kLockedRecords << true << QString() << false;
    // Another clerk holds another row of the table in his open transaction: he is not named. Where the
    // server tells the row's holder, the holder is named; where it must be told from the transactions
    // begun before the holder's released savepoint and there are two, nobody is.
    const QString another = QStringLiteral("SELECT 1 FROM regApplTypes WHERE npApplTypeId = 11 FOR UPDATE");
    QTest::newRow("a row a clerk's open save locked, another clerk holding another row")
        << "SELECT 1 FROM regApplTypes WHERE npApplTypeId = 13 FOR UPDATE" << false << "row"
        << dbtext::kLockedRecords << true << another << true;
    QTest::newRow("a row a clerk locked in a savepoint he released, another clerk holding another row since")
        << "SAVEPOINT held; SELECT 1 FROM regApplTypes WHERE npApplTypeId = 13 FOR UPDATE; RELEASE held"
        << false << "row" << dbtext::kLockedRecords << true << another << false;
    QTest::newRow("a row a clerk locked in a savepoint he released, another clerk holding another row before")
        << "SAVEPOINT held; SELECT 1 FROM regApplTypes WHERE npApplTypeId = 13 FOR UPDATE; RELEASE held"
        << false << "row" << dbtext::kLockedRecords << false << another << true;
    QTest::newRow("a table an administrator locked whole")
        << "LOCK TABLE regApplTypes IN ACCESS EXCLUSIVE MODE" << true << "SELECT count(*) FROM regApplTypes"
        << dbtext::kLockedAnything << false << QString() << false;
}

void TestServerResources::aLockWaitThatRunsOutNamesWhoHoldsTheLock()
{
    QFETCH(QString, held);
    QFETCH(bool, byChief);
    QFETCH(QString, waiting);
    QFETCH(QString, what);
    QFETCH(bool, named);
    QFETCH(QString, third);
    QFETCH(bool, thirdFirst);
    addApplicationWithItsFile();
    const test::ServerUser& holder = byChief ? m_users.chief : m_users.clerk;
    const test::ServerUser& waiter = byChief ? m_users.clerk : m_users.chief;
    DbError e;
    std::unique_ptr<Connection> thirds;
    if (!third.isEmpty()) {
        auto chief = test::logInAs(m_users.chief.id, m_users.chief.password, &e);
        QVERIFY2(chief, qPrintable(e.message()));
        const test::ServerUser other{test::serverUserId(QStringLiteral("clerk3")),
                                     QStringLiteral("clerk3-pw")};
        QVERIFY2(RoleStore(*chief).addUser(
                     NewUser{other.id, QStringLiteral("BR1"), QString(), {kRegistrationModule}},
                     other.password, &e),
                 qPrintable(e.message()));
        thirds = test::logInAs(other.id, other.password, &e);
        QVERIFY2(thirds, qPrintable(e.message()));
        QVERIFY(thirds->exec(QStringLiteral("BEGIN")));
    }
    if (thirds && thirdFirst)
        QVERIFY2(thirds->exec(third, {}, &e), qPrintable(e.message()));
    auto holding = test::logInAs(holder.id, holder.password, &e);
    QVERIFY2(holding, qPrintable(e.message()));
    QVERIFY(holding->exec(QStringLiteral("BEGIN")));
    for (const QString& statement : held.split(QStringLiteral("; ")))
        QVERIFY2(holding->exec(statement, {}, &e), qPrintable(e.message()));
    if (thirds && !thirdFirst)
        QVERIFY2(thirds->exec(third, {}, &e), qPrintable(e.message()));

    auto other = programSessionOf(waiter, &e);
    QVERIFY2(other, qPrintable(e.message()));
    const QString before = officeFiles();
    bool done = false;
    {
        Transaction tx(*other);
        if (waiting == QLatin1String("name"))
            done = lockName(*other, QStringLiteral("key:regprocessing"), &e);
        else if (waiting == QLatin1String("row"))
            done =
                lockRow(*other, QStringLiteral("regApplTypes"), QStringLiteral("npApplTypeId = ?"), {13}, &e);
        else if (waiting == QLatin1String("check"))
            done = checkStillAsRead(*other,
                                    StoredRecord{QStringLiteral("regApplTypes"),
                                                 QStringLiteral("npApplTypeId = ?"),
                                                 {13},
                                                 QStringLiteral("the application type"),
                                                 QString(),
                                                 QString()},
                                    RowAsRead::of({}), &e);
        else
            done = other->exec(waiting, {}, &e);
    }
    QVERIFY2(!done, "the wait did not run out");
    QCOMPARE(e.number, QStringLiteral("55P03"));
    QCOMPARE(e.userText(),
             lockWaitText(what, named ? QStringList{roles::roleName(holder.id)} : QStringList()));
    if (named)
        QVERIFY2(e.userText().contains(QLatin1String("ask that user")), qPrintable(e.userText()));
    QVERIFY(holding->exec(QStringLiteral("ROLLBACK")));
    QCOMPARE(officeFiles(), before);
}

// disable-user of the clerk started by the chief and held up before it bars him: it waits for the
// superuser's open change of the clerk's login role (`superuser`, whose ROLLBACK lets it go on).
void TestServerResources::disablingTheClerkHeldUp(std::unique_ptr<Connection>* superuser,
                                                  std::unique_ptr<QProcess>* tool)
{
    *superuser = test::extraConnection(QStringLiteral("resources_holding_his_role"));
    QVERIFY((*superuser)->exec(QStringLiteral("BEGIN")));
    QVERIFY(roles::execFormatted(**superuser, QStringLiteral("ALTER ROLE %I VALID UNTIL 'infinity'"),
                                 {roles::roleName(m_users.clerk.id)}));
    *tool = test::startTool(QStringLiteral("vekreg-admin"),
                            {QStringLiteral("--data-source"), test::userlessDataSource().toString(),
                             QStringLiteral("--password-stdin"), QStringLiteral("--admin"), m_users.chief.id,
                             QStringLiteral("disable-user"), m_users.clerk.id},
                            {m_users.chief.password});
    QVERIFY2(test::waitUntil([&] {
                 return test::number(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = ? "
                                                    "AND wait_event_type = 'Lock'"),
                                     {roles::roleName(m_users.chief.id)}) > 0 ||
                        (*tool)->state() == QProcess::NotRunning;
             }),
             "disable-user never waited");
    QVERIFY2((*tool)->state() != QProcess::NotRunning,
             qPrintable(QString::fromUtf8((*tool)->readAllStandardError())));
}

// The clerk signs in while an administrator disables him: the disabling waits (here for the
// superuser's open change of the clerk's login role) before it bars him, and the clerk's session
// begins meanwhile. Once disable-user has ended, that session is ended too (his program is told he
// was signed out), no session of his is left, and none begins.
void TestServerResources::aSessionBegunDuringADisablingIsEnded()
{
    const QString clerkRole = roles::roleName(m_users.clerk.id);
    std::unique_ptr<Connection> superuser;
    std::unique_ptr<QProcess> tool;
    disablingTheClerkHeldUp(&superuser, &tool);
    if (QTest::currentTestFailed())
        return;
    DbError e;
    auto late = test::logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(late,
             qPrintable(QStringLiteral("the clerk could not sign in during the disabling: ") + e.message()));
    QVERIFY(superuser->exec(QStringLiteral("ROLLBACK")));
    QVERIFY(tool->waitForFinished(test::kWaitMs));
    QVERIFY2(tool->exitCode() == 0, qPrintable(QString::fromUtf8(tool->readAllStandardError())));

    QVERIFY2(!late->exec(QStringLiteral("SELECT count(*) FROM regStatus"), {}, &e),
             "a session begun during the disabling still works");
    QCOMPARE(e.text, roles::kSignedOut);
    QVERIFY2(test::waitUntil([&] {
                 return test::number(
                            QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = ?"),
                            {clerkRole}) == 0;
             }),
             "a session of the clerk is left");
    QVERIFY(!test::logInAs(m_users.clerk.id, m_users.clerk.password, &e));
    QCOMPARE(e.kind, DbErrorKind::LoginRefused);
}

// The clerk's session passes the server's check of his login while disable-user waits to bar him,
// and is still starting when the disabling, barred, looks for his sessions: the server's list of
// sessions does not show it yet. A slow machine or network holds a session there; here a catalog
// the test keeps locked holds it, which a starting session reads, when asked to, only after the
// check of its login. disable-user waits for it; the test lets it go on once the disabling waits,
// and the disabling ends it: once the tool has finished no session of his is left.
void TestServerResources::aSessionStillStartingWhenTheDisablingEndsSessionsIsEnded()
{
    const QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
    if (psql.isEmpty())
        QSKIP("The database's own client, psql, is not installed.");
    const QString clerkRole = roles::roleName(m_users.clerk.id);
    std::unique_ptr<Connection> superuser;
    std::unique_ptr<QProcess> tool;
    disablingTheClerkHeldUp(&superuser, &tool);
    if (QTest::currentTestFailed())
        return;

    // The text search configurations, which a session starting on the database reads after the
    // check of its login when it is told to take one (and no other session here reads).
    auto catalog = test::extraConnection(QStringLiteral("resources_holding_a_catalog"));
    QVERIFY(catalog->exec(QStringLiteral("BEGIN")));
    QVERIFY(catalog->exec(QStringLiteral("LOCK TABLE pg_catalog.pg_ts_config IN ACCESS EXCLUSIVE MODE")));

    // The late sign-in, with its password, through the database's own client.
    const DataSource ds = test::userlessDataSource();
    QProcess late;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGOPTIONS"),
               QStringLiteral("-c default_text_search_config=pg_catalog.simple"));
    env.insert(QStringLiteral("PGPASSWORD"), m_users.clerk.password);
    late.setProcessEnvironment(env);
    late.start(psql, {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), ds.host,
                      QStringLiteral("-p"), QString::number(ds.port), QStringLiteral("-U"), clerkRole,
                      QStringLiteral("-d"), ds.dbName});
    auto endLate = qScopeGuard([&] {
        late.kill();
        late.waitForFinished();
    });
    // Past the check of his login, held on the catalog, and not in the list of sessions.
    const QString held =
        QStringLiteral("SELECT count(*) FROM pg_locks l WHERE l.locktype = 'relation' AND l.relation = "
                       "'pg_catalog.pg_ts_config'::regclass AND NOT l.granted AND NOT EXISTS (SELECT 1 FROM "
                       "pg_stat_activity a WHERE a.pid = l.pid)");
    QVERIFY2(test::waitUntil([&] { return test::number(held) > 0 || late.state() == QProcess::NotRunning; }),
             "the clerk's session never got past the check of his login to the catalog held");
    QVERIFY2(late.state() != QProcess::NotRunning,
             qPrintable(QStringLiteral("the clerk's session ended before it got past the check of his "
                                       "login: ") +
                        QString::fromUtf8(late.readAllStandardError())));
    // The bar committed; the disabling finds his session starting and waits for it (pausing between
    // its looks), for at most a second.
    QVERIFY(superuser->exec(QStringLiteral("ROLLBACK")));
    QVERIFY2(test::waitUntil([&] {
                 return test::number(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = ? "
                                                    "AND wait_event = 'PgSleep'"),
                                     {roles::roleName(m_users.chief.id)}) > 0 ||
                        tool->state() == QProcess::NotRunning;
             }),
             "the disabling never waited for the session starting");
    QVERIFY2(tool->state() != QProcess::NotRunning,
             qPrintable(QStringLiteral("the disabling ended without being seen to wait for the session "
                                       "starting (%1): %2")
                            .arg(late.state() == QProcess::NotRunning
                                     ? QStringLiteral("the late session ended: ") +
                                           QString::fromUtf8(late.readAllStandardError()).trimmed()
                                     : QStringLiteral("the late session is still held starting"),
                                 QString::fromUtf8(tool->readAllStandardError()))));
    QVERIFY(catalog->exec(QStringLiteral("ROLLBACK")));
    QVERIFY(tool->waitForFinished(test::kWaitMs));
    QVERIFY2(tool->exitCode() == 0, qPrintable(QString::fromUtf8(tool->readAllStandardError())));
    QVERIFY2(test::number(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = ?"),
                          {clerkRole}) == 0,
             "the session that was starting while the disabling ended his sessions is left");
    late.write("SELECT 1;\n");
    late.closeWriteChannel();
    QVERIFY(late.waitForFinished(test::kWaitMs));
    const QString said = QString::fromUtf8(late.readAllStandardError());
    QVERIFY2(!said.contains(QLatin1String("not permitted to log in")),
             qPrintable(QStringLiteral("the late session was refused at its start, not ended: ") + said));
    QVERIFY2(said.contains(QLatin1String("terminating connection")), qPrintable(said));
}

// What an earlier release let users do, and the superuser's upgrade undoes: a clerk and a user
// without rights each stored a large object (the release left lo_from_bytea to PUBLIC), and the
// guard rows of the fixed codes were deleted. After the upgrade no large object of theirs is left
// (the owner group's stays), and every fixed code has its guard again, so that a clerk's delete of
// a fixed category is refused.
void TestServerResources::theUpgradeRemovesWhatUsersLeftUnderAnEarlierRelease()
{
    const auto g = roles::groups(cnVEK());
    QVERIFY(g);
    const QString guards = QStringLiteral("SELECT COUNT(*) FROM vekFixedCodes");
    const qint64 guarded = test::number(guards);
    QVERIFY(guarded > 0);
    test::sql(QStringLiteral("GRANT EXECUTE ON FUNCTION lo_from_bytea(oid, bytea) TO PUBLIC"));
    for (const test::ServerUser& user : {m_users.clerk, m_users.viewer}) {
        DbError e;
        auto session = test::logInAs(user.id, user.password, &e);
        QVERIFY2(session, qPrintable(e.message()));
        QVERIFY2(session->exec(QStringLiteral("SELECT lo_from_bytea(0, 'kept after him')"), {}, &e),
                 qPrintable(e.message()));
    }
    test::sql(QStringLiteral("SELECT lo_from_bytea(4242, 'the owner''s')"));
    QVERIFY(roles::execFormatted(cnVEK(), QStringLiteral("ALTER LARGE OBJECT 4242 OWNER TO %I"), {g->owner}));
    test::sql(QStringLiteral("DELETE FROM vekFixedCodes"));
    const QString users = QStringLiteral(
        "SELECT COUNT(*) FROM pg_largeobject_metadata m JOIN pg_roles r ON r.oid = m.lomowner WHERE "
        "r.rolname IN (?, ?)");
    const QVariantList roles{roles::roleName(m_users.clerk.id), roles::roleName(m_users.viewer.id)};
    QCOMPARE(test::number(users, roles), 2);

    const test::ToolRun r = test::runTool(
        QStringLiteral("vekreg-admin"),
        {QStringLiteral("--data-source"), test::currentDataSource().toString(), QStringLiteral("upgrade")},
        {});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(test::number(users, roles) == 0, "a user's large object outlived the upgrade");
    QCOMPARE(test::number(QStringLiteral("SELECT COUNT(*) FROM pg_largeobject_metadata WHERE oid = 4242")),
             1);
    QCOMPARE(test::number(guards), guarded);
    QCOMPARE(
        test::userRoute(m_users.clerk, {QStringLiteral("DELETE FROM regContrCat WHERE npCategoryId = 2")})
            .value(0)
            .section(QLatin1String(": "), 1, 1)
            .left(5),
        QStringLiteral("23503"));
}

// A clerk opens every session his login role is allowed, and in each one transaction reads every
// relation he may read (the schema's tables and views, the server's catalogues, his work tables),
// holding their locks. The server is sized as README says: what one such session locks at most,
// with the program's named locks one transaction may take, fits the share of the lock table each
// session is sized for (max_locks_per_transaction). Nobody is refused: each read runs, the
// superuser begins a session and works, and the administrator disables the clerk.
void TestServerResources::theSessionsAClerkMayOpenReadEveryRelationAndNobodyIsRefused()
{
    const QString role = roles::roleName(m_users.clerk.id);
    const int allowed =
        int(test::number(QStringLiteral("SELECT rolconnlimit FROM pg_roles WHERE rolname = ?"), {role}));
    QVERIFY(allowed > 0);
    const QString readEverything = QStringLiteral(
        "DO 'DECLARE r regclass; BEGIN FOR r IN SELECT c.oid::regclass FROM pg_class c WHERE c.relkind IN "
        "(''r'', ''v'', ''m'', ''p'', ''f'') AND has_table_privilege(c.oid, ''SELECT'') AND "
        "has_schema_privilege(c.relnamespace, ''USAGE'') AND (c.relpersistence <> ''t'' OR c.relnamespace = "
        "pg_my_temp_schema()) ORDER BY c.oid LOOP "
        "EXECUTE format(''SELECT 1 FROM %s LIMIT 0'', r); END LOOP; END'");
    std::vector<std::unique_ptr<Connection>> sessions;
    qint64 most = 0;
    for (int i = 0; i < allowed; ++i) {
        DbError e;
        auto session = programSessionOf(m_users.clerk, &e);
        QVERIFY2(session, qPrintable(QStringLiteral("session %1: %2").arg(i + 1).arg(e.message())));
        // A session that has run a report reads its work tables too.
        QVERIFY2(session->useWorkTables(&e),
                 qPrintable(QStringLiteral("session %1: %2").arg(i + 1).arg(e.message())));
        QVERIFY(session->exec(QStringLiteral("BEGIN")));
        QVERIFY2(session->exec(readEverything, {}, &e),
                 qPrintable(QStringLiteral("session %1: %2").arg(i + 1).arg(e.message())));
        most = std::max(most, session
                                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = "
                                                          "pg_backend_pid()"))
                                  .toLongLong());
        sessions.push_back(std::move(session));
    }
    const qint64 perSession =
        test::number(QStringLiteral("SELECT current_setting('max_locks_per_transaction')::integer"));
    qInfo("one session's read of every relation locks %lld; the server sizes %lld a session", most,
          perSession);
    QVERIFY2(most + kNamedLocksPerTransaction <= perSession,
             qPrintable(
                 QStringLiteral("a session locks %1 relations and may take %2 named locks; the server sizes "
                                "%3 a session (README's sizing rule)")
                     .arg(most)
                     .arg(kNamedLocksPerTransaction)
                     .arg(perSession)));
    auto superuser = test::extraConnection(QStringLiteral("resources_superuser_after_reads"));
    DbError e;
    QVERIFY2(superuser->exec(QStringLiteral("SELECT COUNT(*) FROM regProcessing"), {}, &e),
             qPrintable(e.message()));
    const test::ToolRun r =
        test::runTool(QStringLiteral("vekreg-admin"),
                      {QStringLiteral("--data-source"), test::userlessDataSource().toString(),
                       QStringLiteral("--password-stdin"), QStringLiteral("--admin"), m_users.chief.id,
                       QStringLiteral("disable-user"), m_users.clerk.id},
                      {m_users.chief.password});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(test::waitUntil([&] {
        return test::number(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE usename = ?"),
                            {role}) == 0;
    }));
}

VEK_TEST_MAIN(TestServerResources)
#include "tst_serverresources.moc"
