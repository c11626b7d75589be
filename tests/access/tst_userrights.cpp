// The rights of the users' groups on a PostgreSQL server: the program's one list of them
// (platform/db/UserRights.h), granted exactly so whichever way the database got there, and every
// route around the program's own statements refused to a clerk.

#include "RightsRecord.h"
#include "TestSupport.h"
#include "UserSessions.h"
#include "WindowsThatSave.h"

#include "access/RoleStore.h"
#include "access/UserStore.h"
#include "db/Schema.h"
#include "platform/db/Migrator.h"
#include "platform/db/OwnerFunctions.h"
#include "platform/db/ServerRoles.h"
#include "platform/db/UserRights.h"
#include "shell/VEKDatEnv.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

using namespace vek;
using namespace vek::access;

namespace {

QString rightsGrantee(roles::Grantee grantee)
{
    switch (grantee) {
    case roles::Grantee::Users:
        return QStringLiteral("users");
    case roles::Grantee::Administrators:
        return QStringLiteral("admins");
    case roles::Grantee::RoleKeeper:
        return QStringLiteral("keeper");
    }
    return QString();
}

// Every right the server holds for PUBLIC and the program's groups on the schema's tables, views
// and sequences, one a line: "grantee PRIVILEGE table" or "grantee PRIVILEGE table.column"; the
// groups by their part of the list ("users", "admins", "keeper", "fmsupervisor"), any other
// grantee but the owner by its name.
QSet<QString> rightsOnTheServer()
{
    const auto g = roles::groups(cnVEK());
    const QString lines =
        test::sql(
            QStringLiteral(
                "WITH c AS (SELECT oid, relname, relowner, relacl FROM pg_class "
                "WHERE relnamespace = current_schema()::regnamespace AND relkind IN ('r', 'p', 'v', 'm', "
                "'f', 'S')), "
                "r AS (SELECT a.grantee, a.privilege_type, c.relname::text AS item FROM c, "
                "aclexplode(c.relacl) a "
                "WHERE a.grantee <> c.relowner UNION ALL SELECT a.grantee, a.privilege_type, "
                "c.relname || '.' || t.attname FROM c JOIN pg_attribute t ON t.attrelid = c.oid AND t.attnum "
                "> 0 "
                "AND NOT t.attisdropped, aclexplode(t.attacl) a WHERE a.grantee <> c.relowner) "
                "SELECT string_agg(concat_ws(' ', CASE r.grantee WHEN 0 THEN 'PUBLIC' ELSE "
                "CASE (SELECT rolname FROM pg_roles WHERE oid = r.grantee) WHEN ? THEN 'users' WHEN ? THEN "
                "'admins' WHEN ? THEN 'keeper' WHEN ? THEN 'fmsupervisor' ELSE (SELECT rolname FROM pg_roles "
                "WHERE oid = r.grantee) END END, r.privilege_type, lower(r.item)), E'\\n') FROM r"),
            {g->users, g->admins, g->roleKeeper, g->fileSupervisors})
            .toString();
    const QStringList list = lines.split(u'\n', Qt::SkipEmptyParts);
    return QSet<QString>(list.cbegin(), list.cend());
}

// What the list grants the groups that exist, in the form of rightsOnTheServer().
QSet<QString> rightsOfTheList()
{
    const auto g = roles::groups(cnVEK());
    const bool keeper =
        test::number(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = ?"), {g->roleKeeper}) > 0;
    QSet<QString> out;
    for (const roles::TableRight& r : roles::tableRights()) {
        if (r.grantee == roles::Grantee::RoleKeeper && !keeper)
            continue;
        const QString head = rightsGrantee(r.grantee) + u' ' + roles::privilegeName(r.privilege) + u' ';
        if (r.columns.isEmpty())
            out.insert(head + r.table);
        for (const QString& c : r.columns)
            out.insert(head + r.table + u'.' + c);
        // The counter of the keys of a table the group adds rows to, which the program reads.
        const QString counter =
            test::sql(QStringLiteral("SELECT string_agg(c.relname::text, ' ') FROM pg_attribute a "
                                     "JOIN pg_class c ON c.oid = pg_get_serial_sequence(?, "
                                     "a.attname)::regclass WHERE a.attrelid = to_regclass(?) "
                                     "AND a.attnum > 0 AND a.attidentity <> ''"),
                      {r.table, r.table})
                .toString();
        if (r.privilege == roles::Privilege::Insert && !counter.isEmpty())
            out.insert(rightsGrantee(r.grantee) + QStringLiteral(" SELECT ") + counter.toLower());
    }
    return out;
}

// What a release before this one may have granted, and more: every right on every table, view and
// sequence of the schema to PUBLIC and to each of the program's groups, and column rights besides.
void grantWhatAnEarlierReleaseMayHave()
{
    const auto g = roles::groups(cnVEK());
    QVERIFY(roles::ensureGroup(cnVEK(), g->fileSupervisors));
    for (const QString& grantee :
         {QStringLiteral("PUBLIC"), g->users, g->admins, g->fileSupervisors, g->roleKeeper}) {
        const QString to = grantee == QLatin1String("PUBLIC") ? grantee : u'"' + grantee + u'"';
        QVERIFY(cnVEK().exec(QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO %1").arg(to)));
        QVERIFY(cnVEK().exec(QStringLiteral("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO %1").arg(to)));
        QVERIFY(cnVEK().exec(
            QStringLiteral("GRANT UPDATE (npCtrId, cpLocCode, npApplTypeId) ON regProcessing TO %1")
                .arg(to)));
        QVERIFY(cnVEK().exec(QStringLiteral("GRANT UPDATE (npCtrId) ON vApplSub TO %1").arg(to)));
    }
}

// Every right to run a function of the schema that the server holds for anyone but the function's
// owner, one a line: "grantee function", the grantee PUBLIC, a group by its part of the list
// ("users", "admins", "keeper", "fmsupervisor") or any other role by its name. An extension's
// functions (citext's) are left out.
QSet<QString> functionRightsOnTheServer()
{
    const auto g = roles::groups(cnVEK());
    const QStringList list =
        test::sql(
            QStringLiteral(
                "SELECT string_agg(concat_ws(' ', CASE a.grantee WHEN 0 THEN 'PUBLIC' ELSE CASE r.rolname "
                "WHEN ? THEN 'users' WHEN ? THEN 'admins' WHEN ? THEN 'keeper' WHEN ? THEN 'fmsupervisor' "
                "ELSE r.rolname::text END END, p.proname), E'\\n') "
                "FROM pg_proc p CROSS JOIN LATERAL aclexplode(COALESCE(p.proacl, acldefault('f', "
                "p.proowner))) a LEFT JOIN pg_roles r ON r.oid = a.grantee "
                "WHERE p.pronamespace = current_schema()::regnamespace AND a.grantee <> p.proowner "
                "AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass "
                "AND d.objid = p.oid AND d.deptype = 'e')"),
            {g->users, g->admins, g->roleKeeper, g->fileSupervisors})
            .toString()
            .split(u'\n', Qt::SkipEmptyParts);
    return QSet<QString>(list.cbegin(), list.cend());
}

// What the list of functions lets run, in the form of functionRightsOnTheServer().
QSet<QString> functionRightsOfTheList()
{
    QSet<QString> out;
    for (const roles::OwnerFunction& f : roles::ownerFunctions()) {
        if (f.runner == roles::Runner::Everyone)
            out.insert(QStringLiteral("PUBLIC ") + f.name);
        else if (f.runner == roles::Runner::Users)
            out.insert(QStringLiteral("users ") + f.name);
        else if (f.runner == roles::Runner::Administrators)
            out.insert(QStringLiteral("admins ") + f.name);
    }
    return out;
}

// What a release before this one left, and more: every function of the schema (an extension's
// apart) runnable by PUBLIC and by each of the program's groups; the role keeper's too where
// `keepers`, which only a superuser's set-up or upgrade makes anew.
void grantEveryFunctionAsAnEarlierReleaseMayHave(bool keepers)
{
    const auto g = roles::groups(cnVEK());
    QVERIFY(roles::ensureGroup(cnVEK(), g->fileSupervisors));
    QVERIFY(roles::execGenerated(
        cnVEK(),
        QStringLiteral(
            "SELECT format('GRANT EXECUTE ON ROUTINE %s TO PUBLIC, %I, %I, %I, %I', p.oid::regprocedure, "
            "?::text, ?::text, ?::text, ?::text) FROM pg_proc p "
            "WHERE p.pronamespace = current_schema()::regnamespace "
            "AND (?::integer = 1 OR p.proowner <> (SELECT oid FROM pg_roles WHERE rolname = ?)) "
            "AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass "
            "AND d.objid = p.oid AND d.deptype = 'e')"),
        {g->users, g->admins, g->fileSupervisors, g->roleKeeper, keepers ? 1 : 0, g->roleKeeper}));
    QVERIFY(functionRightsOnTheServer() != functionRightsOfTheList());
}

} // namespace

class TestUserRights : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void initTestCase_data();
    void init();
    void cleanup();

    void everyTableHasItsRightsListedWithTheirReasons();
    void theServerGrantsTheListAndNothingElse_data();
    void theServerGrantsTheListAndNothingElse();
    void everyFunctionOfTheSchemaIsListedWithWhoRunsIt();
    void theServerLetsRunTheListedFunctionsAndNoOthers_data();
    void theServerLetsRunTheListedFunctionsAndNoOthers();
    void aClerkTakesNoRouteAroundTheProgramsStatements_data();
    void aClerkTakesNoRouteAroundTheProgramsStatements();
    void theToolUsesEveryRightOfTheAdministrators();
    void theKeepersFunctionsUseEveryRightOfTheKeeper();
    void onlyWhatTheProgramSendsAsTheClerkIsAUseOfARight_data();
    void onlyWhatTheProgramSendsAsTheClerkIsAUseOfARight();
    // Last: it runs the set-up of other suites, which sign in users of their own.
    void everySuiteNamedAsProofChecksTheRightsAsAClerk();

private:
    test::ServerUsers m_users;
};

void TestUserRights::initTestCase()
{
    if (const QString why =
            test::serverUsersUnavailable(QStringLiteral("The users' rights are a PostgreSQL server's"));
        !why.isEmpty())
        QSKIP(qPrintable(why));
}

void TestUserRights::initTestCase_data()
{
    test::addServerEngineOnly();
}

void TestUserRights::init()
{
    Connection::clearSessionLogin();
    m_users = test::useServerUsersDatabase();
}

void TestUserRights::cleanup()
{
    Connection::clearSessionLogin();
    schema::setExtraMigrationFolder(QString());
}

// Each table and view of the schema has its rights in the list, or is listed as one no group holds
// a right on, and each right says why it is there: the table and the columns it names exist, a
// write is proven by a recorded run of its own grantee (the users' by the walk, a window's suite or
// the property that changes every control of a window, all as a clerk; the administrators' by the
// tool; the keeper's by its functions) and names its columns, and no view is written.
void TestUserRights::everyTableHasItsRightsListedWithTheirReasons()
{
    const QStringList tables = test::schemaTables();
    const QStringList views =
        test::sql(
            QStringLiteral("SELECT string_agg(lower(relname::text), ' ') FROM pg_class "
                           "WHERE relnamespace = current_schema()::regnamespace AND relkind IN ('v', 'm')"))
            .toString()
            .split(u' ', Qt::SkipEmptyParts);
    QStringList suites;
    for (const test::Suite& s : test::suites())
        suites << s.name;
    QStringList changed; // the windows whose controls the property changes
    for (const test::WindowThatSaves& w : test::windowsThatSave())
        if (w.notEdited.isEmpty())
            changed << roles::proof::controls(w.window);
    QStringList faults;
    QSet<QString> listed, rights;
    for (const roles::TableRight& r : roles::tableRights()) {
        const QString named = QStringLiteral("%1 %2 ON %3 (%4)")
                                  .arg(rightsGrantee(r.grantee), roles::privilegeName(r.privilege), r.table,
                                       r.columns.join(QStringLiteral(", ")));
        listed.insert(r.table);
        if (!tables.contains(r.table)) {
            faults << named + QStringLiteral(": no such table or view");
            continue;
        }
        if (r.why.trimmed().isEmpty())
            faults << named + QStringLiteral(": no reason given");
        const bool writes = r.privilege != roles::Privilege::Select;
        if (writes && views.contains(r.table))
            faults << named + QStringLiteral(": a view is only read");
        const bool columns =
            r.privilege == roles::Privilege::Insert || r.privilege == roles::Privilege::Update;
        if (columns == r.columns.isEmpty())
            faults << named +
                          (columns ? QStringLiteral(": names no column") : QStringLiteral(": names columns"));
        if (!writes && !r.proof.isEmpty())
            faults << named + QStringLiteral(": a read is proven by nothing a run writes");
        // A right is proven by a run of its own grantee: the users' by what the program writes as a
        // clerk (the walk, a window's suite, the property over a window's controls), the
        // administrators' by the tool, the keeper's by its functions.
        const bool known =
            r.grantee == roles::Grantee::Users
                ? r.proof == QLatin1String(roles::proof::kWalk) ||
                      (r.proof.startsWith(QLatin1String("suite:")) && suites.contains(r.proof.mid(6))) ||
                      changed.contains(r.proof)
                : r.proof == QLatin1String(r.grantee == roles::Grantee::Administrators
                                               ? roles::proof::kTool
                                               : roles::proof::kKeeper);
        if (writes && !known)
            faults << named +
                          QStringLiteral(": its proof \"%1\" is no recorded run of its grantee").arg(r.proof);
        for (const QString& c : r.columns) {
            if (test::number(
                    QStringLiteral("SELECT COUNT(*) FROM pg_attribute WHERE attrelid = "
                                   "to_regclass(?) AND attname = ? AND attnum > 0 AND NOT attisdropped"),
                    {r.table, c}) == 0)
                faults << named + QStringLiteral(": no column %1").arg(c);
            const QString right =
                QStringLiteral("%1 %2 %3.%4")
                    .arg(rightsGrantee(r.grantee), roles::privilegeName(r.privilege), r.table, c);
            if (rights.contains(right))
                faults << named + QStringLiteral(": %1 is listed twice").arg(c);
            rights.insert(right);
        }
    }
    for (const roles::UnlistedTable& t : roles::tablesWithoutRights()) {
        if (listed.contains(t.table))
            faults << t.table + QStringLiteral(": listed as without rights, and has rights");
        if (t.why.trimmed().isEmpty())
            faults << t.table + QStringLiteral(": listed as without rights with no reason");
        listed.insert(t.table);
    }
    for (const QString& t : tables)
        if (!listed.contains(t))
            faults << t + QStringLiteral(
                              ": no group's rights are listed, nor is it listed as without rights");
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void TestUserRights::theServerGrantsTheListAndNothingElse_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("set up") << "setup";
    QTest::newRow("the superuser's upgrade over what an earlier release granted") << "upgrade";
    QTest::newRow("the owner's upgrade to a newer version over what an earlier release granted") << "newer";
    QTest::newRow("set up again over what an earlier release granted") << "setup again";
}

// Whichever way the database came to its version, the server holds for PUBLIC and the program's
// groups exactly the rights of the list: nothing an earlier release granted is left, on a table,
// a view, a sequence or a column, and nothing the list gives is missing.
void TestUserRights::theServerGrantsTheListAndNothingElse()
{
    QFETCH(QString, how);
    std::unique_ptr<QTemporaryDir> newer;
    if (how != QLatin1String("setup")) {
        grantWhatAnEarlierReleaseMayHave();
        if (QTest::currentTestFailed())
            return;
    }
    if (how == QLatin1String("upgrade")) {
        const test::ToolRun r =
            test::runTool(QStringLiteral("vekreg-admin"),
                          {QStringLiteral("--data-source"), test::currentDataSource().toString(),
                           QStringLiteral("upgrade")},
                          {});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    } else if (how == QLatin1String("newer")) {
        newer = test::newerProgram();
        const auto g = roles::groups(cnVEK());
        const QString ownerId = test::serverUserId(QStringLiteral("owner"));
        QVERIFY(roles::execFormatted(
            cnVEK(), QStringLiteral("CREATE ROLE %I LOGIN PASSWORD 'owner-password' IN ROLE %I"),
            {ownerId, g->owner}));
        DbError e;
        QVERIFY2(test::logInAs(ownerId, QStringLiteral("owner-password"), &e), qPrintable(e.message()));
        QVERIFY(test::number(
                    QStringLiteral("SELECT COUNT(*) FROM pg_class WHERE relname = 'reglatetable'")) == 1);
    } else if (how == QLatin1String("setup again")) {
        RoleStore store(cnVEK());
        DbError e;
        QVERIFY2(store.setUp(NewUser{m_users.chief.id, QStringLiteral("HQ1"), QString(), {}},
                             m_users.chief.password, nullptr, &e),
                 qPrintable(e.message()));
    }
    const QSet<QString> server = rightsOnTheServer(), list = rightsOfTheList();
    QStringList extra = (server - list).values(), missing = (list - server).values();
    extra.sort();
    missing.sort();
    QVERIFY2(extra.isEmpty(), qPrintable(QStringLiteral("granted, not listed: ") + extra.join(u'\n')));
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("listed, not granted: ") + missing.join(u'\n')));
}

// Each function of the schema (an extension's apart) is in the list of functions with a reason,
// and each of the list is on the server: a trigger's function is run by nobody, the administrators
// run only the role keeper's functions, and the keeper's are run by nobody else.
void TestUserRights::everyFunctionOfTheSchemaIsListedWithWhoRunsIt()
{
    const auto g = roles::groups(cnVEK());
    QSqlQuery q(cnVEK().database());
    QVERIFY(cnVEK().exec(
        q,
        QStringLiteral("SELECT p.proname, p.prorettype = 'trigger'::regtype, r.rolname = ? FROM pg_proc p "
                       "JOIN pg_roles r ON r.oid = p.proowner "
                       "WHERE p.pronamespace = current_schema()::regnamespace AND NOT EXISTS (SELECT 1 "
                       "FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid "
                       "AND d.deptype = 'e') ORDER BY 1"),
        {g->roleKeeper}));
    QStringList faults;
    QSet<QString> onTheServer, listed;
    for (const roles::OwnerFunction& f : roles::ownerFunctions()) {
        if (listed.contains(f.name))
            faults << f.name + QStringLiteral(": listed twice");
        listed.insert(f.name);
        if (f.why.trimmed().isEmpty())
            faults << f.name + QStringLiteral(": no reason given");
    }
    while (q.next()) {
        const QString name = q.value(0).toString();
        const bool trigger = q.value(1).toBool(), keepers = q.value(2).toBool();
        onTheServer.insert(name);
        if (!listed.contains(name)) {
            faults << name + QStringLiteral(": not listed");
            continue;
        }
        const roles::Runner runner = roles::runnerOf(name);
        if (trigger && runner != roles::Runner::Owner)
            faults << name + QStringLiteral(": a trigger's function that someone may run");
        if (runner == roles::Runner::Administrators && !keepers)
            faults << name + QStringLiteral(": the administrators' but not the keeper's");
        if (keepers && runner != roles::Runner::Administrators && runner != roles::Runner::Owner)
            faults << name + QStringLiteral(": the keeper's, run by others than the administrators");
    }
    for (const QString& name : std::as_const(listed))
        if (!onTheServer.contains(name))
            faults << name + QStringLiteral(": listed, and no function of the schema");
    faults.sort();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void TestUserRights::theServerLetsRunTheListedFunctionsAndNoOthers_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("set up") << "setup";
    QTest::newRow("the superuser's upgrade over what an earlier release granted") << "upgrade";
    QTest::newRow("the owner's upgrade to a newer version over what an earlier release granted") << "newer";
    QTest::newRow("set up again over what an earlier release granted") << "setup again";
}

// Whichever way the database came to its version, PUBLIC and the program's groups may run the
// functions of the schema exactly as the list says: what an earlier release left (every function
// runnable by everyone, as the server makes a new function) is gone, and nothing is missing. The
// owner's upgrade renews the rights on the owner's functions; the keeper's are the superuser's.
void TestUserRights::theServerLetsRunTheListedFunctionsAndNoOthers()
{
    QFETCH(QString, how);
    std::unique_ptr<QTemporaryDir> newer;
    if (how != QLatin1String("setup")) {
        grantEveryFunctionAsAnEarlierReleaseMayHave(how != QLatin1String("newer"));
        if (QTest::currentTestFailed())
            return;
    }
    if (how == QLatin1String("upgrade")) {
        const test::ToolRun r =
            test::runTool(QStringLiteral("vekreg-admin"),
                          {QStringLiteral("--data-source"), test::currentDataSource().toString(),
                           QStringLiteral("upgrade")},
                          {});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    } else if (how == QLatin1String("newer")) {
        newer = test::newerProgram();
        const auto g = roles::groups(cnVEK());
        const QString ownerId = test::serverUserId(QStringLiteral("owner"));
        QVERIFY(roles::execFormatted(
            cnVEK(), QStringLiteral("CREATE ROLE %I LOGIN PASSWORD 'owner-password' IN ROLE %I"),
            {ownerId, g->owner}));
        DbError e;
        QVERIFY2(test::logInAs(ownerId, QStringLiteral("owner-password"), &e), qPrintable(e.message()));
        QVERIFY(test::number(
                    QStringLiteral("SELECT COUNT(*) FROM pg_class WHERE relname = 'reglatetable'")) == 1);
    } else if (how == QLatin1String("setup again")) {
        DbError e;
        QVERIFY2(RoleStore(cnVEK()).setUp(NewUser{m_users.chief.id, QStringLiteral("HQ1"), QString(), {}},
                                          m_users.chief.password, nullptr, &e),
                 qPrintable(e.message()));
    }
    const QSet<QString> server = functionRightsOnTheServer(), list = functionRightsOfTheList();
    QStringList extra = (server - list).values(), missing = (list - server).values();
    extra.sort();
    missing.sort();
    QVERIFY2(extra.isEmpty(), qPrintable(QStringLiteral("may run, not listed: ") + extra.join(u'\n')));
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("listed, may not run: ") + missing.join(u'\n')));
}

// Routes a clerk might take in his own session around what the program writes, each refused by the
// server for want of a right, with nothing changed: a write through a view (which would pass the
// column rights of the table it shows), a delete no window sends, a column no window writes.
void TestUserRights::aClerkTakesNoRouteAroundTheProgramsStatements_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("an application's contractor and location written through vApplSub")
        << "UPDATE vApplSub SET npCtrId = 77, cpLocCode = 'BR2' WHERE npCtrId = 901";
    QTest::newRow("an application made an upgrading through vApplicationSub")
        << "UPDATE vApplicationSub SET npApplTypeId = 12 WHERE npCtrId = 901";
    QTest::newRow("an application's serial written through vApplicationSub")
        << "UPDATE vApplicationSub SET npRegProcId = 7 WHERE npCtrId = 902";
    QTest::newRow("a temporary registration's contractor written through vTempRegCtr")
        << "UPDATE vTempRegCtr SET npCtrId = 77 WHERE npCtrId = 903";
    QTest::newRow("a temporary registration's name written through vTempRegCtr")
        << "UPDATE vTempRegCtr SET vAppName = 'renamed' WHERE npCtrId = 903";
    QTest::newRow("an application added through vApplSub")
        << "INSERT INTO vApplSub (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, npApplTypeId) VALUES ('BR1', "
           "906, 1, "
           "'REF-6', 12)";
    QTest::newRow("an application removed through vApplicationSub")
        << "DELETE FROM vApplicationSub WHERE npCtrId = 902";
    QTest::newRow("a registered contractor removed, which no window does")
        << "DELETE FROM regContractors WHERE npCtrId = 901";
    QTest::newRow("a meeting removed, which no window does") << "DELETE FROM regMBMeet";
    QTest::newRow("a status of an application given the key of the clerk's choosing")
        << "INSERT INTO regAppStatuses (npAppStatusSno, cpLocCode, npCtrId, npRegProcId, npStatusCode) "
           "VALUES "
           "(9001, 'BR1', 901, 1, 20)";
    QTest::newRow("an application's receipt date written, which no window does")
        << "UPDATE regProcessing SET bManualRecpt = 1 WHERE npCtrId = 901";
    QTest::newRow("an application's key written over in its table")
        << "UPDATE regProcessing SET npCtrId = 77 WHERE npCtrId = 901";
}

void TestUserRights::aClerkTakesNoRouteAroundTheProgramsStatements()
{
    QFETCH(QString, statement);
    const QString application =
        QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, "
                       "vCtrRefNo, vAppName, npApplTypeId) VALUES (?, ?, ?, ?, ?, ?)");
    for (const auto& [ctr, ref, type] :
         {std::tuple{901, "REF-1", 11}, std::tuple{902, "REF-2", 11}, std::tuple{903, "REF-3", 13}})
        test::sql(application,
                  {QStringLiteral("BR1"), ctr, 1, QString::fromLatin1(ref), QStringLiteral("Firm"), type});
    test::sql(QStringLiteral("INSERT INTO regContractors (vpRegNoId, cpLocCode, npCtrId, vCtrName) VALUES "
                             "('REG-1', 'BR1', 901, 'Firm')"));
    test::sql(QStringLiteral("INSERT INTO regMBMeet (cpLocCode, cpMeetType, dMeetDate) VALUES ('BR1', 'M', "
                             "'2024-03-01')"));
    const auto stored = [] {
        return test::sql(QStringLiteral(
                             "SELECT concat_ws(' | ', (SELECT string_agg(concat_ws(',', cpLocCode, npCtrId, "
                             "npRegProcId, npApplTypeId, vAppName, bManualRecpt), ';' ORDER BY npCtrId) FROM "
                             "regProcessing), (SELECT COUNT(*) FROM regContractors), (SELECT COUNT(*) FROM "
                             "regMBMeet), (SELECT COUNT(*) FROM regAppStatuses))"))
            .toString();
    };
    const QString before = stored();
    DbError e;
    auto clerk = test::logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(clerk, qPrintable(e.message()));
    QVERIFY2(!clerk->exec(statement, {}, &e), "the server let the clerk do it");
    QVERIFY2(e.number == QLatin1String("42501"), qPrintable(e.message()));
    QCOMPARE(stored(), before);
}

// Every command of the administrators' tool, run by an administrator who may not use the program,
// writes only what the administrators' rights allow and uses each of those rights.
void TestUserRights::theToolUsesEveryRightOfTheAdministrators()
{
    const test::ServerUser boss{test::serverUserId(QStringLiteral("boss")), QStringLiteral("boss-password")};
    QVERIFY(RoleStore(cnVEK()).addUser(
        NewUser{boss.id, QStringLiteral("HQ1"), QString(), {kAdministrationModule}}, boss.password));
    test::sql(QStringLiteral("INSERT INTO Employee (Emp_Code, SurName) VALUES (77, 'Seventy')"));
    DbError e;
    auto admin = test::logInAs(boss.id, boss.password, &e);
    QVERIFY2(admin, qPrintable(e.message()));
    RoleStore store(*admin);
    UserStore rows(*admin);
    const QString by = roles::roleName(boss.id);
    const QString newcomer = test::serverUserId(QStringLiteral("newcomer"));
    // The commands, as the tool runs them.
    QVERIFY2(rows.addLocation(QStringLiteral("BR7"), QStringLiteral("Branch seven"), by, &e),
             qPrintable(e.message()));
    QVERIFY2(store.addUser(NewUser{newcomer, QStringLiteral("BR7"), QString(), {kRegistrationModule}},
                           QStringLiteral("newcomer-password"), &e),
             qPrintable(e.message()));
    QVERIFY2(store.setPassword(newcomer, QStringLiteral("another-password"), &e), qPrintable(e.message()));
    QVERIFY2(rows.setEmployeeCode(newcomer, QStringLiteral("77"), by, &e), qPrintable(e.message()));
    QVERIFY2(store.grant(newcomer, kFileMovementSupervisorModule, &e), qPrintable(e.message()));
    QVERIFY2(store.revoke(newcomer, kFileMovementSupervisorModule, &e), qPrintable(e.message()));
    QVERIFY2(store.setActive(newcomer, false, &e), qPrintable(e.message()));
    QVERIFY2(store.setActive(newcomer, true, &e), qPrintable(e.message()));
    QVERIFY2(!store.users(&e).isEmpty(), qPrintable(e.message()));
    Receipt receipt;
    receipt.receiptNo = QStringLiteral("RC-77");
    receipt.locationCode = QStringLiteral("BR7");
    receipt.amount = 1500;
    receipt.paidBy = QStringLiteral("Firm");
    QVERIFY2(rows.recordReceipt(receipt, by, &e), qPrintable(e.message()));

    const QList<test::WriteWatcher::RightUse> written = test::programWrites(admin->name());
    const QStringList refused =
        test::writesNotAllowed(roles::Grantee::Administrators, written, test::schemaTables());
    const QStringList unused =
        test::rightsUnused(roles::Grantee::Administrators, QLatin1String(roles::proof::kTool), written);
    QVERIFY2(refused.isEmpty(), qPrintable(QStringLiteral("not allowed: ") + refused.join(u'\n')));
    QVERIFY2(unused.isEmpty(), qPrintable(QStringLiteral("not used: ") + unused.join(u'\n')));
}

// The statements of the role keeper's functions, as the server holds them, write only what the
// keeper's rights allow and use each of them.
void TestUserRights::theKeepersFunctionsUseEveryRightOfTheKeeper()
{
    const auto g = roles::groups(cnVEK());
    const QString bodies =
        test::sql(QStringLiteral("SELECT string_agg(p.prosrc, E'\\n;\\n' ORDER BY p.proname) FROM pg_proc p "
                                 "JOIN pg_roles r ON r.oid = p.proowner WHERE r.rolname = ? "
                                 "AND p.pronamespace = current_schema()::regnamespace"),
                  {g->roleKeeper})
            .toString();
    QVERIFY(!bodies.isEmpty());
    QList<test::WriteWatcher::RightUse> written;
    static const QRegularExpression statement(
        QStringLiteral("\\b(INSERT\\s+INTO|UPDATE\\s+\\w+\\s+SET|DELETE\\s+FROM)\\b[^;]*"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = statement.globalMatch(bodies); it.hasNext();)
        written += test::WriteWatcher::rightsUsedBy(it.next().captured(0), {});
    QVERIFY(!written.isEmpty());
    const QStringList refused =
        test::writesNotAllowed(roles::Grantee::RoleKeeper, written, test::schemaTables());
    const QStringList unused =
        test::rightsUnused(roles::Grantee::RoleKeeper, QLatin1String(roles::proof::kKeeper), written);
    QVERIFY2(refused.isEmpty(), qPrintable(QStringLiteral("not allowed: ") + refused.join(u'\n')));
    QVERIFY2(unused.isEmpty(), qPrintable(QStringLiteral("not used: ") + unused.join(u'\n')));
}

// What proves a right of the users is a write that the program's own code sends on a session of the
// clerk it signed in as (test::clerksWrites): one statement, sent by the program's code or by the
// test's, as the clerk or as the database's owner, counts only the first way.
void TestUserRights::onlyWhatTheProgramSendsAsTheClerkIsAUseOfARight_data()
{
    QTest::addColumn<bool>("byTheProgram"); // else by the test's own code
    QTest::addColumn<bool>("asTheClerk");   // else on a session of the database's owner
    QTest::addColumn<bool>("counted");
    QTest::newRow("the program's statement on the clerk's session") << true << true << true;
    QTest::newRow("a test's own statement on the clerk's session") << false << true << false;
    QTest::newRow("the program's statement on the owner's session") << true << false << false;
    QTest::newRow("a test's own statement on the owner's session") << false << false << false;
}

void TestUserRights::onlyWhatTheProgramSendsAsTheClerkIsAUseOfARight()
{
    QFETCH(bool, byTheProgram);
    QFETCH(bool, asTheClerk);
    QFETCH(bool, counted);
    test::useFreshDatabase();
    test::signInAsAClerk(QStringLiteral("LOC1"));
    test::sql(QStringLiteral(
        "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (7, 'Seven', 'Y')"));
    Connection& cn = asTheClerk ? cnVEK() : test::testStatementsConnection();
    const QString update =
        QStringLiteral("UPDATE regContrClass SET vClassDesc = 'SEVEN' WHERE npClassId = 7");
    const qsizetype before = test::clerksWrites().size();
    DbError e;
    // The program's code that runs a statement it is handed: the migrations' runner.
    QVERIFY2(byTheProgram ? Migrator::runScript(cn, update, &e) : cn.exec(update, {}, &e),
             qPrintable(e.message()));
    QCOMPARE(test::number(QStringLiteral("SELECT COUNT(*) FROM regContrClass WHERE vClassDesc = 'SEVEN'")),
             1);
    const QList<test::WriteWatcher::RightUse> written = test::clerksWrites().mid(before);
    const bool used =
        std::any_of(written.cbegin(), written.cend(), [](const test::WriteWatcher::RightUse& w) {
            return w.table == QLatin1String("regcontrclass") && w.operation == QLatin1String("UPDATE") &&
                   w.columns.contains(QLatin1String("vclassdesc"));
        });
    QCOMPARE(used, counted);
}

// A suite named as the proof of a right proves it by what its tests make the program write as a
// clerk on the server, where a missing right is refused: its init() signs the program in as a clerk
// of the test's database (a login role that is a member of the users' group, and of no group that
// owns or administers the database, nor a superuser), and its last test function,
// theRightsItsPathsNeedAreUsed, finds each right the suite proves used by those writes. Each such
// suite's init() is run here as Qt Test runs it before a test function on the server, and the
// program's session it leaves is asked who it is.
void TestUserRights::everySuiteNamedAsProofChecksTheRightsAsAClerk()
{
    QMap<QString, QStringList> proven; // suite -> the rights it proves, in words
    for (const roles::TableRight& r : roles::tableRights())
        if (r.proof.startsWith(QLatin1String("suite:")))
            proven[r.proof.mid(6)] << QStringLiteral("%1 (%2) ON %3")
                                          .arg(roles::privilegeName(r.privilege),
                                               r.columns.join(QStringLiteral(", ")), r.table);
    QVERIFY(!proven.isEmpty());
    QStringList faults;
    for (auto it = proven.cbegin(); it != proven.cend(); ++it) {
        const QString named =
            QStringLiteral("%1, the proof of %2").arg(it.key(), it.value().join(QStringLiteral("; ")));
        const auto suite = std::find_if(test::suites().cbegin(), test::suites().cend(),
                                        [&](const test::Suite& s) { return s.name == it.key(); });
        if (suite == test::suites().cend()) {
            faults << named + QStringLiteral(": no such suite");
            continue;
        }
        const std::unique_ptr<QObject> object = suite->make(nullptr);
        const QList<QByteArray> functions = test::testFunctions(object->metaObject());
        if (functions.isEmpty() || functions.constLast() != "theRightsItsPathsNeedAreUsed")
            faults << named + QStringLiteral(": its last test function is not theRightsItsPathsNeedAreUsed, "
                                             "which checks that its tests used the rights it proves");
        if (object->metaObject()->indexOfMethod("init()") < 0) {
            faults << named + QStringLiteral(": it has no init() that signs the program in");
            continue;
        }
        for (const char* step : {"initTestCase", "init"})
            if (object->metaObject()->indexOfMethod(QByteArray(step) + "()") >= 0)
                QMetaObject::invokeMethod(object.get(), step, Qt::DirectConnection);
        if (QTest::currentTestFailed())
            return;
        const auto g = roles::groups(cnVEK());
        QVERIFY(g);
        QSqlQuery q(cnVEK().database());
        QVERIFY(cnVEK().exec(
            q,
            QStringLiteral("SELECT r.rolname, NOT r.rolsuper AND pg_has_role(r.oid, ?, 'MEMBER') AND NOT "
                           "pg_has_role(r.oid, ?, 'MEMBER') AND NOT pg_has_role(r.oid, ?, 'MEMBER') FROM "
                           "pg_roles r WHERE r.rolname = session_user"),
            {g->users, g->owner, g->admins}));
        QVERIFY(q.next());
        if (!q.value(1).toBool())
            faults << named +
                          QStringLiteral(": its init() leaves the program signed in as %1, not as a clerk")
                              .arg(q.value(0).toString());
        q.finish();
        for (const char* step : {"cleanup", "cleanupTestCase"})
            if (object->metaObject()->indexOfMethod(QByteArray(step) + "()") >= 0)
                QMetaObject::invokeMethod(object.get(), step, Qt::DirectConnection);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

VEK_TEST_MAIN(TestUserRights)
#include "tst_userrights.moc"
