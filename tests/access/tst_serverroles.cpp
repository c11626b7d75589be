// The access-control component on a PostgreSQL server: each user signs in as his own login role,
// the server enforces what users may do, the admin tool manages the roles, and only the schema's
// owner migrates.

#include "ReadmeSetup.h"
#include "SlowRelay.h"
#include "TestSupport.h"
#include "UserSessions.h"

#include "access/AccessControl.h"
#include "access/AccessTexts.h"
#include "access/RoleStore.h"
#include "access/SignInDialog.h"
#include "db/Schema.h"
#include "platform/db/Keys.h"
#include "platform/db/Migrator.h"
#include "platform/db/ServerErrors.h"
#include "platform/db/ServerRoles.h"
#include "platform/db/Transaction.h"
#include "shell/StaleApplications.h"
#include "shell/VEKDatEnv.h"
#include "tests/register/RegisterFixture.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <libpq-fe.h>

using namespace vek;
using namespace vek::access;

namespace {

using Run = test::ToolRun;
using test::copyFromStdin;
using test::logInAs;
using test::outcomeOf;
using test::userRoute;

// The roles of this test process, the server's own and the superusers, with their powers, password
// verifiers and memberships: what an escalation would change. The groups other test processes
// grant their superuser (as each set-up does) are left out.
QString serverRolesPowers()
{
    return cnVEK()
        .scalar(
            QStringLiteral(
                "WITH r AS (SELECT oid, rolname, rolsuper, rolcreaterole, rolcreatedb, rolcanlogin, "
                "rolbypassrls, md5(COALESCE(rolpassword, '')) AS pw FROM pg_authid "
                "WHERE starts_with(rolname, ?) OR starts_with(rolname, 'pg_') OR rolsuper) "
                "SELECT (SELECT string_agg(format('%s %s %s %s %s %s %s', rolname, rolsuper, rolcreaterole, "
                "rolcreatedb, rolcanlogin, rolbypassrls, pw), ';' ORDER BY rolname) FROM r) || ' | ' || "
                "(SELECT string_agg(format('%s>%s', g.rolname, m.rolname), ';' ORDER BY g.rolname, "
                "m.rolname) FROM pg_auth_members a JOIN pg_roles g ON g.oid = a.roleid "
                "JOIN pg_roles m ON m.oid = a.member WHERE a.roleid IN (SELECT oid FROM r WHERE NOT "
                "rolsuper) "
                "OR a.member IN (SELECT oid FROM r WHERE NOT rolsuper))"),
            {test::serverUserId(QString())})
        .toString();
}

// What a test of the server's users may change, read as the superuser: every role of this process
// with its powers, connection limit, whether it has a password, its expiry and settings, every
// membership that names one of them, and the users, rights and offices recorded and the movements
// of the file register; one item a line.
QStringList usersRolesAndRows()
{
    return cnVEK()
        .scalar(
            QStringLiteral(
                "WITH r AS (SELECT * FROM pg_authid WHERE starts_with(rolname, ?)) "
                "SELECT concat_ws(E'\\n', "
                "(SELECT string_agg(format('%s %s %s %s %s %s %s %s %s', rolname, rolsuper, rolinherit, "
                "rolcreaterole, rolcreatedb, rolcanlogin, rolconnlimit, rolpassword IS NULL, "
                "rolvaliduntil), E'\\n' ORDER BY rolname) FROM r), "
                "(SELECT string_agg(format('%s>%s %s', g.rolname, m.rolname, a.admin_option), E'\\n' "
                "ORDER BY g.rolname, m.rolname) FROM pg_auth_members a JOIN pg_roles g ON g.oid = a.roleid "
                "JOIN pg_roles m ON m.oid = a.member WHERE a.roleid IN (SELECT oid FROM r) OR a.member IN "
                "(SELECT oid FROM r)), "
                "(SELECT string_agg(format('%s %s', r.rolname, s.setconfig), E'\\n' ORDER BY r.rolname) FROM "
                "pg_db_role_setting s JOIN r ON r.oid = s.setrole), "
                "(SELECT string_agg(format('%s %s %s %s', name, cEmp_Code, cpLocCode, bActive), E'\\n' "
                "ORDER BY name) FROM security_users), "
                "(SELECT string_agg(format('%s %s', name, vModuleId), E'\\n' ORDER BY name, vModuleId) FROM "
                "acModuleRights), "
                "(SELECT string_agg(format('%s %s', cpLocCode, vLocName), E'\\n' ORDER BY cpLocCode) FROM "
                "acLocations), "
                "(SELECT count(*) FROM regFileMvmtDtls))"),
            {test::serverUserId(QString())})
        .toString()
        .split(QLatin1Char('\n'));
}

// The movements of the file register a clerk (employee 42) meets: one he sent, one he received,
// one between others.
struct ServerRolesMovements
{
    qint64 mine = 0, toMe = 0, others = 0;
};

ServerRolesMovements serverRolesMovements()
{
    ServerRolesMovements m;
    const QString insert = QStringLiteral(
        "INSERT INTO regFileMvmtDtls (cpLocCode, vRefNo, dSent_Date, nfkSenderId, vSenderRemarks, nfkSentto, "
        "vRemarks) VALUES ('BR1', 'REF-1', '2024-03-01', ?, 'sent', ?, 'NA') RETURNING npFileMvmtId");
    m.mine = cnVEK().scalar(insert, {42, 7}).toLongLong();
    m.toMe = cnVEK().scalar(insert, {7, 42}).toLongLong();
    m.others = cnVEK().scalar(insert, {7, 8}).toLongLong();
    return m;
}

QString serverRolesMovementRows()
{
    return cnVEK()
        .scalar(QStringLiteral("SELECT string_agg(format('%s %s %s %s %s %s %s', npFileMvmtId, dSent_Date, "
                               "nfkSenderId, vSenderRemarks, nfkSentto, dRecd_Date, vRemarks), ';' "
                               "ORDER BY npFileMvmtId) FROM regFileMvmtDtls"))
        .toString();
}

// The references of the movements of the file register, in the order they were sent.
QString serverRolesFiles()
{
    return cnVEK()
        .scalar(QStringLiteral("SELECT string_agg(vRefNo, ',' ORDER BY npFileMvmtId) FROM regFileMvmtDtls"))
        .toString();
}

// The names a test's SQL writes in capitals between percent signs, filled in.
QString withNames(QString sql, const QList<std::pair<QString, QString>>& names)
{
    for (const auto& [name, value] : names)
        sql.replace(QLatin1Char('%') + name + QLatin1Char('%'), value);
    return sql;
}

// Applications and files at the office for the routes of the whole-statement rule, all at BR1 but
// where said: "location reference" of each movement, and "contractor/serial location reference type"
// of each application, in the order of their keys.
//   901/1 REF-1 (two movements), 902/1 REF-2 (none); REF-9's movement, whose application was removed;
//   905/1 REG-5 and its upgrading 905/2 under the same number (one movement); 907/1 and 908/1, two
//   applications the intake gave one reference REF-S (one movement); the review 909/2 and the
//   upgrading 910/2 at BR1 of contractors registered at BR2 (909/1, 910/1).
void addRouteApplications()
{
    const QString application = QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, "
                                               "vCtrRefNo, npApplTypeId) VALUES (?, ?, ?, ?, ?)");
    for (const auto& [loc, ctr, serial, ref, type] :
         {std::tuple{"BR1", 901, 1, "REF-1", 11}, std::tuple{"BR1", 902, 1, "REF-2", 11},
          std::tuple{"BR1", 905, 1, "REG-5", 11}, std::tuple{"BR1", 905, 2, "REG-5", 12},
          std::tuple{"BR1", 907, 1, "REF-S", 11}, std::tuple{"BR1", 908, 1, "REF-S", 11},
          std::tuple{"BR2", 909, 1, "REG-9", 11}, std::tuple{"BR1", 909, 2, "REG-9", 15},
          std::tuple{"BR2", 910, 1, "REG-10", 11}, std::tuple{"BR1", 910, 2, "REG-10", 12}})
        QVERIFY(cnVEK().exec(application,
                             {QString::fromLatin1(loc), ctr, serial, QString::fromLatin1(ref), type}));
    for (const char* ref : {"REF-1", "REF-1", "REF-9", "REG-5", "REF-S"})
        QVERIFY(cnVEK().exec(QStringLiteral("INSERT INTO regFileMvmtDtls (cpLocCode, vRefNo, dSent_Date, "
                                            "nfkSenderId, nfkSentto) VALUES ('BR1', ?, '2024-03-01', 7, 8)"),
                             {QString::fromLatin1(ref)}));
}

QString routeApplications()
{
    return test::sql(QStringLiteral("SELECT string_agg(format('%s/%s %s %s %s', npCtrId, npRegProcId, "
                                    "cpLocCode, vCtrRefNo, npApplTypeId), ',' ORDER BY npCtrId, npRegProcId) "
                                    "FROM regProcessing"))
        .toString();
}

QString routeFiles()
{
    return test::sql(
               QStringLiteral("SELECT string_agg(cpLocCode || ' ' || vRefNo, ',' ORDER BY npFileMvmtId) "
                              "FROM regFileMvmtDtls"))
        .toString();
}

const QString kRouteApplications = QStringLiteral(
    "901/1 BR1 REF-1 11,902/1 BR1 REF-2 11,905/1 BR1 REG-5 11,905/2 BR1 REG-5 12,907/1 BR1 REF-S 11,"
    "908/1 BR1 REF-S 11,909/1 BR2 REG-9 11,909/2 BR1 REG-9 15,910/1 BR2 REG-10 11,910/2 BR1 REG-10 12");
const QString kRouteFiles = QStringLiteral("BR1 REF-1,BR1 REF-1,BR1 REF-9,BR1 REG-5,BR1 REF-S");

// A login role of another program on the same server.
QString makeOutsider()
{
    const QString outsider = test::serverUserId(QStringLiteral("outsider"));
    roles::execFormatted(cnVEK(), QStringLiteral("CREATE ROLE %I LOGIN PASSWORD 'outsider-password'"),
                         {outsider});
    return outsider;
}

QString passwordVerifierOf(const QString& role)
{
    return cnVEK()
        .scalar(QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = ?"), {role})
        .toString();
}

// The defaults the server keeps for a login role, one line per database they hold for ("*": every
// database), each setting as the server writes it, in order.
QString roleDefaults(const QString& role)
{
    return test::sql(
               QStringLiteral("SELECT string_agg(COALESCE(d.datname, '*') || ': ' || "
                              "array_to_string(ARRAY(SELECT c FROM unnest(s.setconfig) c ORDER BY c), ' '), "
                              "E'\\n' ORDER BY COALESCE(d.datname, '*')) FROM pg_db_role_setting s "
                              "JOIN pg_roles r ON r.oid = s.setrole LEFT JOIN pg_database d "
                              "ON d.oid = s.setdatabase WHERE r.rolname = ?"),
               {role})
        .toString();
}

// The program's bounds as a role's defaults (roleDefaults).
QString programsDefaults()
{
    return QStringLiteral("*: idle_in_transaction_session_timeout=%1 statement_timeout=%2")
        .arg(dbtext::kIdleTransactionSeconds * 1000)
        .arg(dbtext::kStatementSeconds * 1000);
}

// A user lifts the server's bounds on his own login role, as PostgreSQL lets a role do: for every
// database, and for this one, which outranks the first. False (with the server's words in
// `error`) where the server refuses him.
bool liftOwnBounds(Connection& session, const QString& role, bool everyDatabase, DbError* error)
{
    const QString database = session.scalar(QStringLiteral("SELECT current_database()")).toString();
    for (const QString& setting :
         {QStringLiteral("statement_timeout"), QStringLiteral("idle_in_transaction_session_timeout")}) {
        if (!roles::execFormatted(session, QStringLiteral("ALTER ROLE %I IN DATABASE %I SET %s = 0"),
                                  {role, database, setting}, error) ||
            (everyDatabase && !roles::execFormatted(session, QStringLiteral("ALTER ROLE %I SET %s = 0"),
                                                    {role, setting}, error)))
            return false;
    }
    return true;
}

// The bounds a new session of the user starts with, in seconds: "statement idle".
QString newSessionBounds(const test::ServerUser& user)
{
    DbError e;
    auto session = logInAs(user.id, user.password, &e);
    if (!session)
        return e.message();
    session->exec(QStringLiteral("RESET ALL"));
    return session
        ->scalar(QStringLiteral(
            "SELECT EXTRACT(EPOCH FROM current_setting('statement_timeout')::interval)::integer || ' ' || "
            "EXTRACT(EPOCH FROM current_setting('idle_in_transaction_session_timeout')::interval)::integer"))
        .toString();
}

} // namespace

class TestServerRoles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void initTestCase_data();
    void init();
    void cleanup();

    void whatAUserMayDoOnTheServer_data();
    void whatAUserMayDoOnTheServer();
    void refusedSignInsLookAlike_data();
    void refusedSignInsLookAlike();
    void signInAsTheUsersOwnRole();
    void adminTool();
    void aNewPasswordReachesTheServerAsItsUserSendsIt_data();
    void aNewPasswordReachesTheServerAsItsUserSendsIt();
    void onlyTheOwnerUpgradesAndTheUpgradeGrantsItsTables();
    void aKeyCounterBehindIsToldInWordsUntilTheOwnerUpgrades();
    void usersAlreadyRecordedAreCarriedOver();
    void anAdministratorReachesNoPowerOfTheServer_data();
    void anAdministratorReachesNoPowerOfTheServer();
    void anAdministratorStillManagesEveryRight();
    void disablingAUserEndsHisSessions();
    void disablingAUserEndsEverySessionWhateverItHolds();
    void aUsersOwnBoundsAreShownAndPutBackByEveryChange_data();
    void aUsersOwnBoundsAreShownAndPutBackByEveryChange();
    void anUpgradePutsBackTheBoundsUsersGaveThemselves();
    void theKeeperOfAnEarlierVersionIsToldToBeRenewed();
    void theReadmeSaysWhatTheServerLeavesOpen_data();
    void theReadmeSaysWhatTheServerLeavesOpen();
    void fileMovementRightsHoldOnTheServer_data();
    void fileMovementRightsHoldOnTheServer();
    void aFileFollowsItsApplicationWhateverAClerkTries_data();
    void aFileFollowsItsApplicationWhateverAClerkTries();
    void theProgramsRenameCarriesTheFileAsAClerk_data();
    void theProgramsRenameCarriesTheFileAsAClerk();
    void aClerksOpenRenameHoldsUpNoOtherRename_data();
    void aClerksOpenRenameHoldsUpNoOtherRename();
    void everyUsersSessionIsBoundedByTheServer();
    void aClerkLeftInATransactionIsEndedByTheServer_data();
    void aClerkLeftInATransactionIsEndedByTheServer();
    void aSessionsTemporaryTablesChangeNothing_data();
    void aSessionsTemporaryTablesChangeNothing();
    void everyFunctionOfTheSchemaKeepsTemporaryTablesLast();
    void anotherSetUpTakesOverNoRoleAnAdministratorNames();
    void noUserTakesTheNameOfAGroupOrOfTheServer_data();
    void noUserTakesTheNameOfAGroupOrOfTheServer();
    void aSetUpTakesNoGroupItDidNotMake_data();
    void aSetUpTakesNoGroupItDidNotMake();
    void theFirstAdministratorIsAUserLikeAnyOther_data();
    void theFirstAdministratorIsAUserLikeAnyOther();
    void aDatabaseSetUpBeforeTheKeeperKeepsItsUsers();
    void theUsersRowsGoWithTheirLoginRoles_data();
    void theUsersRowsGoWithTheirLoginRoles();
    void listUsersShowsEveryLoginRoleAndEveryRow();
    void listUsersShowsEveryRoleThatHoldsARight_data();
    void listUsersShowsEveryRoleThatHoldsARight();
    void theServerKeepsAnActiveAdministrator_data();
    void theServerKeepsAnActiveAdministrator();
    void twoAdministratorsRemovingEachOtherLeaveOne();
    void anExpiredAdministratorIsNotTheOneKept();
    void oneUsersSessionsLeaveRoomForTheOthers();
    void theKeeperWritesAUserIdAsTheToolDoes_data();
    void theKeeperWritesAUserIdAsTheToolDoes();
    void noClerkHoldsTheAdministratorsUp_data();
    void noClerkHoldsTheAdministratorsUp();
    void anAdministratorHoldingTheLockIsWaitedForBriefly();
    void aLockWaitInTheKeepersFunctionsIsToldInWords();
    void aStartingProgramWaitsBrieflyForALockedTable();
    void setUpRefusesNamesTheServerWouldCut_data();
    void setUpRefusesNamesTheServerWouldCut();
    void theToolTellsRefusalsInPlainWords_data();
    void theToolTellsRefusalsInPlainWords();
    void theToolRecordsOnlyWhatIsRecordedAndInCents_data();
    void theToolRecordsOnlyWhatIsRecordedAndInCents();
    void aReceiptNamesARecordedLocation();
    void aClerksStatementIsJudgedWholeAgainstWhatWasStored_data();
    void aClerksStatementIsJudgedWholeAgainstWhatWasStored();
    void anUpgradingsOrReviewsReferenceIsNotRenamedAlone_data();
    void anUpgradingsOrReviewsReferenceIsNotRenamedAlone();
    void aMovementFiledWhileItsReferenceIsRenamedDoesNotStayBehind_data();
    void aMovementFiledWhileItsReferenceIsRenamedDoesNotStayBehind();
    void noClerkTakesTheServersLocksOrHoldsTheProgramsKeys_data();
    void noClerkTakesTheServersLocksOrHoldsTheProgramsKeys();
    void oneTransactionOfAClerkHoldsBoundedNamedLocks();
    void anUpgradeWaitingForTheMigrationLockNamesItsHolder();
    void anUpgradeWaitsForAClerksOpenWorkAndAppliesAllOrNothing_data();
    void anUpgradeWaitsForAClerksOpenWorkAndAppliesAllOrNothing();
    void anUpgradeEndsTheSessionsOfTheFirstReleasesPrograms_data();
    void anUpgradeEndsTheSessionsOfTheFirstReleasesPrograms();
    void anOlderToolChangesNothingOnADatabaseOfALaterRelease_data();
    void anOlderToolChangesNothingOnADatabaseOfALaterRelease();
    void eachTestFindsTheUsersAsTheSetUpLeftThem();

private:
    Run admin(const QStringList& args, const QStringList& stdinLines, bool asSuperuser = false);
    SessionRecord signIn(const QList<test::ServerUser>& attempts, qint16* status, int* messages = nullptr);

    test::ServerUsers m_users;
    std::shared_ptr<AccessConnection> m_connection;
    std::unique_ptr<AccessControl> m_control;
};

void TestServerRoles::initTestCase()
{
    if (const QString why =
            test::serverUsersUnavailable(QStringLiteral("The server's roles need a PostgreSQL test server"));
        !why.isEmpty())
        QSKIP(qPrintable(why));
}

void TestServerRoles::initTestCase_data()
{
    test::addServerEngineOnly();
}

void TestServerRoles::init()
{
    Connection::clearSessionLogin();
    const QByteArray function(QTest::currentTestFunction());
    if (function != "usersAlreadyRecordedAreCarriedOver" && function != "aSetUpTakesNoGroupItDidNotMake") {
        m_users = test::useServerUsersDatabase();
    } else {
        // These set the server up themselves, on a database without groups and with no role of
        // this process.
        test::dropServerRoles();
        test::useFreshDatabase();
    }
    m_connection = std::make_shared<AccessConnection>();
    m_connection->OpenConnection(test::userlessDataSource().toString());
    m_control = std::make_unique<AccessControl>();
    m_control->SetConnection(m_connection);
}

void TestServerRoles::cleanup()
{
    m_control.reset();
    m_connection.reset();
    Connection::clearSessionLogin();
    schema::setExtraMigrationFolder(QString());
}

Run TestServerRoles::admin(const QStringList& args, const QStringList& stdinLines, bool asSuperuser)
{
    const DataSource ds = asSuperuser ? test::currentDataSource() : test::userlessDataSource();
    return test::runTool(
        QStringLiteral("vekreg-admin"),
        QStringList{QStringLiteral("--data-source"), ds.toString(), QStringLiteral("--password-stdin")} +
            args,
        stdinLines);
}

SessionRecord TestServerRoles::signIn(const QList<test::ServerUser>& attempts, qint16* status, int* messages)
{
    test::Messages boxes;
    test::Dialogs dialogs;
    dialogs.then(test::answerSignIn(attempts));
    SessionRecord session;
    qint32 value = 0;
    *status = 0;
    m_control->SignIn(session, value, *status);
    for (const MessageRecord& m : boxes.records())
        if (m.text != texts::kSignInFailed && m.text != texts::kSignInFailedThreeTimes)
            qWarning("unexpected message: %s", qPrintable(m.text));
    if (messages)
        *messages = boxes.count();
    return session;
}

void TestServerRoles::whatAUserMayDoOnTheServer_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>(
        "outcome"); // "rows": runs and finds rows, "none": runs and finds none, "refused"
    QTest::newRow("read a registration table") << "SELECT COUNT(*) FROM regStatus"
                                               << "rows";
    QTest::newRow("write a registration table")
        << "INSERT INTO regStatus (vStatusDesc, vfkUserId) VALUES ('Clerk wrote this', '%CLERK%')"
        << "none";
    QTest::newRow("read the user table") << "SELECT name, cpLocCode, bActive FROM security_users"
                                         << "rows";
    QTest::newRow("read a password hash: none is kept")
        << "SELECT vPasswordHash FROM security_users WHERE vPasswordHash IS NOT NULL"
        << "none";
    QTest::newRow("read the server's password verifiers") << "SELECT rolpassword FROM pg_authid"
                                                          << "refused";
    QTest::newRow("set another user's password") << "ALTER ROLE %CHIEF% PASSWORD 'taken-over'"
                                                 << "refused";
    QTest::newRow("enable or move a user") << "UPDATE security_users SET bActive = 1, cpLocCode = 'HQ1'"
                                           << "refused";
    QTest::newRow("insert a right")
        << "INSERT INTO acModuleRights (name, vModuleId) VALUES ('%CLERK%', 'ADMIN')"
        << "refused";
    QTest::newRow("insert a receipt")
        << "INSERT INTO acCashierReceipts (vReceiptNo, nAmount) VALUES ('FAKE-1', 1)"
        << "refused";
    QTest::newRow("grant itself ADMIN") << "GRANT %ADMINS% TO %CLERK%"
                                        << "refused";
    QTest::newRow("act as the administrators") << "SET ROLE %ADMINS%"
                                               << "refused";
    QTest::newRow("create a table") << "CREATE TABLE clerk_own (a INTEGER)"
                                    << "refused";
    QTest::newRow("drop a table") << "DROP TABLE regStatus"
                                  << "refused";
    QTest::newRow("alter a table") << "ALTER TABLE regStatus ADD COLUMN extra INTEGER"
                                   << "refused";
    QTest::newRow("read the migration table") << "SELECT * FROM vek_migrations"
                                              << "refused";
    QTest::newRow("forget a migration") << "DELETE FROM vek_migrations"
                                        << "refused";
    QTest::newRow("lower the oldest release") << "UPDATE vek_oldest_release SET release_no = 1"
                                              << "refused";
    QTest::newRow("a temporary table of his own") << "CREATE TEMPORARY TABLE tmpClerkWork (a INTEGER)"
                                                  << "refused";
    QTest::newRow("read the fixed codes") << "SELECT nApplTypeId FROM vekFixedCodes WHERE nApplTypeId = 12"
                                          << "rows";
    QTest::newRow("take a fixed code's guard away") << "DELETE FROM vekFixedCodes WHERE nApplTypeId = 12"
                                                    << "refused";
    QTest::newRow("guard a code of his choice") << "INSERT INTO vekFixedCodes (nApplTypeId) VALUES (11)"
                                                << "refused";
    QTest::newRow("rename an application") << "UPDATE regProcessing SET vCtrRefNo = 'X/1' WHERE npCtrId = 0"
                                           << "none";
    QTest::newRow("change an application's contractor") << "UPDATE regProcessing SET npCtrId = 77"
                                                        << "refused";
    QTest::newRow("change an application's serial") << "UPDATE regProcessing SET npRegProcId = 77"
                                                    << "refused";
}

void TestServerRoles::whatAUserMayDoOnTheServer()
{
    QFETCH(QString, sql);
    QFETCH(QString, outcome);
    const auto g = roles::groups(cnVEK());
    QVERIFY(g.has_value());
    sql.replace(QLatin1String("%CHIEF%"), roles::roleName(m_users.chief.id))
        .replace(QLatin1String("%CLERK%"), roles::roleName(m_users.clerk.id))
        .replace(QLatin1String("%ADMINS%"), g->admins);
    DbError e;
    auto clerk = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(clerk, qPrintable(e.message()));
    QCOMPARE(clerk->scalar(QStringLiteral("SELECT current_user")).toString(),
             roles::roleName(m_users.clerk.id));

    QSqlQuery q(clerk->database());
    const bool ran = clerk->exec(q, sql, {}, &e);
    if (outcome == QLatin1String("refused")) {
        QVERIFY2(!ran, "the server let the user do it");
        QCOMPARE(e.number, QStringLiteral("42501")); // insufficient privilege
        return;
    }
    QVERIFY2(ran, qPrintable(e.message()));
    QCOMPARE(q.isSelect() && q.next(), outcome == QLatin1String("rows"));
}

void TestServerRoles::refusedSignInsLookAlike_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password") << "%CLERK%"
                                    << "wrong-password";
    QTest::newRow("password in other case") << "%CLERK%"
                                            << "CLERK-PASSWORD";
    QTest::newRow("unknown user") << "nobody-at-all"
                                  << "clerk-password";
    QTest::newRow("disabled user") << "%DISABLED%"
                                   << "viewer-password";
    QTest::newRow("role without a user row") << "%ROWLESS%"
                                             << "rowless-password";
}

void TestServerRoles::refusedSignInsLookAlike()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    RoleStore store(cnVEK());
    QVERIFY(store.setActive(m_users.viewer.id, false));
    const QString rowless = test::serverUserId(QStringLiteral("rowless"));
    QVERIFY(roles::execFormatted(cnVEK(), QStringLiteral("CREATE ROLE %I LOGIN PASSWORD 'rowless-password'"),
                                 {rowless}));
    user.replace(QLatin1String("%CLERK%"), m_users.clerk.id)
        .replace(QLatin1String("%DISABLED%"), m_users.viewer.id)
        .replace(QLatin1String("%ROWLESS%"), rowless);

    qint16 status = -1;
    int messages = 0;
    const SessionRecord session = signIn({{user, password}}, &status, &messages);
    QCOMPARE(status, qint16(AccessControl::Refused));
    QCOMPARE(messages, 1); // the one text, checked in signIn
    QVERIFY(session.UserId.isEmpty());
    QVERIFY(Connection::sessionUser().isEmpty());
}

void TestServerRoles::signInAsTheUsersOwnRole()
{
    // Three refusals end the sign-in; the right password would have come fourth.
    qint16 status = -1;
    int messages = 0;
    const test::ServerUser wrong{m_users.clerk.id, QStringLiteral("not-the-password")};
    signIn({wrong, wrong, wrong, m_users.clerk}, &status, &messages);
    QCOMPARE(status, qint16(AccessControl::TooManyAttempts));
    QCOMPARE(messages, 3);

    // A right password after a wrong one; the user id in any case.
    SessionRecord session = signIn({wrong, {m_users.clerk.id.toUpper(), m_users.clerk.password}}, &status);
    QCOMPARE(status, qint16(AccessControl::Granted));
    QCOMPARE(session.UserId, m_users.clerk.id); // as stored
    QCOMPARE(session.LocationCode, QStringLiteral("BR1"));
    QCOMPARE(session.EmployeeCode, QStringLiteral("42"));
    QCOMPARE(session.FailedAttempts, 1);
    QCOMPARE(m_connection->connection()->scalar(QStringLiteral("SELECT current_user")).toString(),
             roles::roleName(m_users.clerk.id));
    // The program's own connection logs in as the same user.
    QCOMPARE(Connection::sessionUser(), roles::roleName(m_users.clerk.id));
    Connection program(QStringLiteral("program"), test::userlessDataSource());
    QVERIFY(program.open());
    QCOMPARE(program.scalar(QStringLiteral("SELECT current_user")).toString(),
             roles::roleName(m_users.clerk.id));

    test::Messages boxes; // "You have no right to use this program." for each refusal
    auto rightOf = [this](const QString& userId, const QString& module) {
        AccessControl control(module);
        control.SetConnection(m_connection);
        SessionRecord s;
        s.UserId = userId;
        qint32 value = 0;
        qint16 result = -1;
        control.CheckModuleRights(s, value, result);
        return result;
    };
    QCOMPARE(rightOf(m_users.clerk.id, kRegistrationModule), qint16(1));
    QCOMPARE(rightOf(m_users.clerk.id, kAdministrationModule), qint16(0));
    QCOMPARE(rightOf(m_users.chief.id, kAdministrationModule), qint16(1));
    QCOMPARE(rightOf(m_users.viewer.id, kRegistrationModule), qint16(0));
    QCOMPARE(rightOf(QStringLiteral("nobody-at-all"), kRegistrationModule), qint16(0));
    // Disabling ends the clerk's own sessions (this one's too): another user asks.
    QVERIFY(RoleStore(cnVEK()).setActive(m_users.clerk.id, false));
    auto chief = logInAs(m_users.chief.id, m_users.chief.password);
    QVERIFY(chief);
    QVERIFY(!holdsRight(*chief, m_users.clerk.id, kRegistrationModule));
}

void TestServerRoles::adminTool()
{
    const QStringList asChief{QStringLiteral("--admin"), m_users.chief.id};
    const QString chiefPassword = m_users.chief.password;
    const QString clerk2 = test::serverUserId(QStringLiteral("clerk2"));

    // add-user: an unknown location is refused, naming add-location, before the password is asked.
    Run r = admin(asChief + QStringList{QStringLiteral("add-user"), clerk2, QStringLiteral("--location"),
                                        QStringLiteral("BR7")},
                  {chiefPassword});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err.trimmed(), texts::kUnknownLocation.arg(QStringLiteral("BR7")));
    QVERIFY(!logInAs(clerk2, QStringLiteral("clerk2-password")));
    QCOMPARE(
        admin(asChief + QStringList{QStringLiteral("add-location"), QStringLiteral("BR2")}, {chiefPassword})
            .exitCode,
        0);

    // add-user: a login role of his own, the right to the program, his row.
    r = admin(asChief + QStringList{QStringLiteral("add-user"), clerk2, QStringLiteral("--location"),
                                    QStringLiteral("BR2"), QStringLiteral("--employee"), QStringLiteral("7")},
              {chiefPassword, QStringLiteral("clerk2-password")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(logInAs(clerk2, QStringLiteral("clerk2-password")));
    RoleStore store(cnVEK());
    QVERIFY(store.hasRight(clerk2, kRegistrationModule));
    // Only a verifier reaches the server, never the password.
    const QString verifier =
        cnVEK()
            .scalar(QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = ?"),
                    {roles::roleName(clerk2)})
            .toString();
    QVERIFY2(verifier.startsWith(QLatin1String("SCRAM-SHA-256$4096:")), qPrintable(verifier));
    r = admin(asChief + QStringList{QStringLiteral("add-user"), clerk2, QStringLiteral("--location"),
                                    QStringLiteral("BR2")},
              {chiefPassword, QStringLiteral("other-password")});
    QCOMPARE(r.exitCode, 3); // a user id is taken once
    QCOMPARE(r.err.trimmed(), texts::kUserIdTaken.arg(clerk2));
    // In whichever normal form it is typed: one row, one login role.
    const QString decomposed = test::serverUserId(QStringLiteral("jose\u0301"));
    const QString composed = test::serverUserId(QStringLiteral("jos\u00E9"));
    r = admin(asChief + QStringList{QStringLiteral("add-user"), decomposed, QStringLiteral("--location"),
                                    QStringLiteral("BR2")},
              {chiefPassword, QStringLiteral("jose-password")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(logInAs(composed, QStringLiteral("jose-password")));
    r = admin(asChief + QStringList{QStringLiteral("add-user"), composed, QStringLiteral("--location"),
                                    QStringLiteral("BR2")},
              {chiefPassword, QStringLiteral("other-password")});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err.trimmed(), texts::kUserIdTaken.arg(composed));
    QCOMPARE(cnVEK()
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname IN (?, ?)"),
                         {roles::roleName(composed), decomposed.toLower()})
                 .toInt(),
             1);

    // Who may administer.
    // A wrong password or user is not told apart; a clerk who signed in is told he lacks ADMIN.
    struct Outsider
    {
        QStringList who;
        QString password;
        QString told;
    };
    const QList<Outsider> outsiders{
        {{QStringLiteral("--admin"), m_users.chief.id},
         QStringLiteral("wrong-password"),
         texts::kSignInFailed},
        {{QStringLiteral("--admin"), m_users.clerk.id}, m_users.clerk.password, texts::kNoAdminRight},
        {{QStringLiteral("--admin"), QStringLiteral("nobody-at-all")},
         QStringLiteral("any-password"),
         texts::kSignInFailed}};
    for (const Outsider& o : outsiders) {
        r = admin(o.who + QStringList{QStringLiteral("add-user"),
                                      test::serverUserId(QStringLiteral("intruder")),
                                      QStringLiteral("--location"), QStringLiteral("HQ1")},
                  {o.password, QStringLiteral("intruder-password")});
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err.trimmed(), o.told);
    }
    // An existing user gets his employee code; a code that is no employee's is refused.
    const QVariant before = cnVEK().scalar(
        QStringLiteral("SELECT cEmp_Code FROM security_users WHERE name = ?"), {userKey(clerk2)});
    r = admin(asChief + QStringList{QStringLiteral("set-employee"), clerk2, QStringLiteral("77")},
              {chiefPassword});
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.contains(texts::kNoSuchEmployee.arg(77)), qPrintable(r.err));
    QCOMPARE(cnVEK().scalar(QStringLiteral("SELECT cEmp_Code FROM security_users WHERE name = ?"),
                            {userKey(clerk2)}),
             before);
    test::sql(QStringLiteral("INSERT INTO Employee (Emp_Code, SurName) VALUES (77, 'Mwita')"));
    r = admin(asChief + QStringList{QStringLiteral("set-employee"), clerk2, QStringLiteral("77")},
              {chiefPassword});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(
        cnVEK()
            .scalar(QStringLiteral("SELECT cEmp_Code FROM security_users WHERE name = ?"), {userKey(clerk2)})
            .toLongLong(),
        77);
    QVERIFY(!store.hasRight(test::serverUserId(QStringLiteral("intruder")), kRegistrationModule));

    // disable → the server refuses the login; enable → it accepts it again.
    r = admin(asChief + QStringList{QStringLiteral("disable-user"), clerk2}, {chiefPassword});
    QCOMPARE(r.exitCode, 0);
    DbError e;
    QVERIFY(!logInAs(clerk2, QStringLiteral("clerk2-password"), &e));
    QCOMPARE(e.kind, DbErrorKind::LoginRefused);
    r = admin(asChief + QStringList{QStringLiteral("enable-user"), clerk2}, {chiefPassword});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(logInAs(clerk2, QStringLiteral("clerk2-password")));

    // set-password.
    r = admin(asChief + QStringList{QStringLiteral("set-password"), clerk2},
              {chiefPassword, QStringLiteral("renewed-pw")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(!logInAs(clerk2, QStringLiteral("clerk2-password")));
    QVERIFY(logInAs(clerk2, QStringLiteral("renewed-pw")));

    // Receipts: written by an administrator for the clerk's location, found by CheckReceiptNo of the
    // signed-in clerk.
    r = admin(asChief + QStringList{QStringLiteral("add-receipt"), QStringLiteral("RC-9"),
                                    QStringLiteral("--amount"), QStringLiteral("120.50"),
                                    QStringLiteral("--date"), QStringLiteral("2024-02-29"),
                                    QStringLiteral("--location"), QStringLiteral("BR1")},
              {chiefPassword});
    QCOMPARE(r.exitCode, 0);
    qint16 status = 0;
    SessionRecord session = signIn({m_users.clerk}, &status);
    QCOMPARE(status, qint16(1));
    qint32 value = 0;
    QVariant result;
    QString receipt = QStringLiteral("rc-9 ");
    QCOMPARE(m_control->CheckReceiptNo(session, receipt, value, result), qint32(AccessControl::ReceiptFound));
    QCOMPARE(result.toDouble(), 120.50);
    receipt = QStringLiteral("RC-10");
    QCOMPARE(m_control->CheckReceiptNo(session, receipt, value, result),
             qint32(AccessControl::ReceiptNotFound));
    // The program's one limit of amounts, and cents as SQLite keeps them too.
    r = admin(asChief + QStringList{QStringLiteral("add-receipt"), QStringLiteral("RC-10"),
                                    QStringLiteral("--amount"), QStringLiteral("9999999999999997")},
              {chiefPassword});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err.trimmed(), texts::kAmountInvalid);
    r = admin(asChief + QStringList{QStringLiteral("add-receipt"), QStringLiteral("RC-11"),
                                    QStringLiteral("--amount"), QStringLiteral("12.345")},
              {chiefPassword});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err.trimmed(), texts::kAmountInvalid);
    r = admin(asChief + QStringList{QStringLiteral("add-receipt"), QStringLiteral("RC-11"),
                                    QStringLiteral("--amount"), QStringLiteral("12.34"),
                                    QStringLiteral("--location"), QStringLiteral("ZZ")},
              {chiefPassword});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err.trimmed(), texts::kUnknownLocation.arg(QStringLiteral("ZZ")));
    r = admin(asChief + QStringList{QStringLiteral("add-receipt"), QStringLiteral("RC-11"),
                                    QStringLiteral("--amount"), QStringLiteral("12.34")},
              {chiefPassword});
    QCOMPARE(r.exitCode, 0);
    // Without --location, at the administrator's own location (HQ1): another location's receipt for
    // the clerk, which opens nothing at his.
    receipt = QStringLiteral("RC-11");
    QCOMPARE(m_control->CheckReceiptNo(session, receipt, value, result),
             qint32(AccessControl::ReceiptOfAnotherLocation));
    QVERIFY(result.isNull());
    QCOMPARE(test::sql(QStringLiteral("SELECT cpLocCode FROM acCashierReceipts WHERE vReceiptNo = 'RC-11'"))
                 .toString(),
             QStringLiteral("HQ1"));
    r = admin(asChief + QStringList{QStringLiteral("add-location"), QStringLiteral("br2"),
                                    QStringLiteral("Renamed")},
              {chiefPassword});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err.trimmed(), texts::kLocationExists.arg(QStringLiteral("BR2"), QStringLiteral("BR2")));

    // grant / revoke, and the last administrator stays.
    r = admin(asChief + QStringList{QStringLiteral("disable-user"), m_users.chief.id}, {chiefPassword});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err.trimmed(), texts::kLastAdministrator);
    r = admin(asChief + QStringList{QStringLiteral("revoke"), m_users.chief.id, QStringLiteral("admin")},
              {chiefPassword});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err.trimmed(), texts::kLastAdministrator);
    r = admin(asChief + QStringList{QStringLiteral("grant"), clerk2, QStringLiteral("admin")},
              {chiefPassword});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(store.hasRight(clerk2, kAdministrationModule));
    r = admin({QStringLiteral("--admin"), clerk2, QStringLiteral("revoke"), m_users.chief.id,
               QStringLiteral("admin")},
              {QStringLiteral("renewed-pw")});
    QCOMPARE(r.exitCode, 0); // another administrator remains: clerk2
    QVERIFY(!store.hasRight(m_users.chief.id, kAdministrationModule));
    r = admin({QStringLiteral("--admin"), clerk2, QStringLiteral("revoke"), m_users.clerk.id},
              {QStringLiteral("renewed-pw")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(!store.hasRight(m_users.clerk.id, kRegistrationModule));
    r = admin({QStringLiteral("--admin"), clerk2, QStringLiteral("grant"), QStringLiteral("nobody-at-all")},
              {QStringLiteral("renewed-pw")});
    QCOMPARE(r.exitCode, 3);

    r = admin({QStringLiteral("--admin"), clerk2, QStringLiteral("list-users")},
              {QStringLiteral("renewed-pw")});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.contains(m_users.chief.id + QStringLiteral("\tHQ1\tactive\tREG")), qPrintable(r.out));
    QVERIFY2(lines.contains(clerk2 + QStringLiteral("\tBR2\tactive\tADMIN,REG")), qPrintable(r.out));
    QVERIFY2(lines.contains(m_users.clerk.id + QStringLiteral("\tBR1\tactive\t")), qPrintable(r.out));
}

// A clerk's new password, as anyone on the network between him and the server sees it (a relay
// here): the tool's set-password and psql's \password send a SCRAM verifier made on the sender's
// machine, never the password; ALTER ROLE typed with the password sends it as typed, and the server
// takes it (a log kept with log_statement = 'mod' writes it too), held to none of the tool's rules.
// Each new password signs the clerk in.
void TestServerRoles::aNewPasswordReachesTheServerAsItsUserSendsIt_data()
{
    QTest::addColumn<QString>("way"); // "tool", "verifier" or "typed"
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("onTheWire");
    QTest::newRow("the administrator's set-password: a verifier") << "tool"
                                                                  << "Renewed-Pass-41" << false;
    QTest::newRow("his own \\password: a verifier") << "verifier"
                                                    << "Renewed-Pass-42" << false;
    QTest::newRow("his own ALTER ROLE with the password, shorter than the tool allows: as typed")
        << "typed"
        << "Rp-43" << true;
}

void TestServerRoles::aNewPasswordReachesTheServerAsItsUserSendsIt()
{
    QFETCH(QString, way);
    QFETCH(QString, password);
    QFETCH(bool, onTheWire);
    test::SlowRelay relay(test::currentDataSource().port);
    QVERIFY(relay.port() != 0);
    DataSource relayed = test::userlessDataSource();
    relayed.host = QStringLiteral("127.0.0.1");
    relayed.port = relay.port();
    const QString clerkRole = roles::roleName(m_users.clerk.id);
    DbError e;
    if (way == QLatin1String("tool")) {
        const test::ToolRun r = test::runTool(
            QStringLiteral("vekreg-admin"),
            {QStringLiteral("--data-source"), relayed.toString(), QStringLiteral("--password-stdin"),
             QStringLiteral("--admin"), m_users.chief.id, QStringLiteral("set-password"), m_users.clerk.id},
            {m_users.chief.password, password});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    } else {
        relayed.user = clerkRole;
        Connection clerk(QStringLiteral("relayed_clerk"), relayed);
        clerk.setPassword(m_users.clerk.password);
        QVERIFY2(clerk.open(&e), qPrintable(e.message()));
        QString given = password;
        if (way == QLatin1String("verifier")) {
            // What psql's \password sends: the verifier the client library makes of the password.
            char* verifier = PQencryptPasswordConn(serverSessionOf(clerk), password.toUtf8().constData(),
                                                   clerkRole.toUtf8().constData(), "scram-sha-256");
            QVERIFY(verifier);
            given = QString::fromUtf8(verifier);
            PQfreemem(verifier);
        }
        QVERIFY2(
            roles::execFormatted(clerk, QStringLiteral("ALTER ROLE %I PASSWORD %L"), {clerkRole, given}, &e),
            qPrintable(e.message()));
    }
    QCOMPARE(QByteArray::fromStdString(relay.sent()).contains(password.toUtf8()), onTheWire);
    QVERIFY(!logInAs(m_users.clerk.id, m_users.clerk.password));
    QVERIFY2(logInAs(m_users.clerk.id, password), "the new password does not sign the clerk in");
    QVERIFY(test::sql(QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = ?"), {clerkRole})
                .toString()
                .startsWith(QLatin1String("SCRAM-SHA-256$")));
}

void TestServerRoles::onlyTheOwnerUpgradesAndTheUpgradeGrantsItsTables()
{
    const auto newer = test::newerProgram();

    // A user of the outdated database is told to have it upgraded; nothing is changed.
    DbError e;
    QVERIFY(!logInAs(m_users.clerk.id, m_users.clerk.password, &e));
    QCOMPARE(e.kind, DbErrorKind::SchemaOutdated);
    test::Messages boxes;
    test::Dialogs dialogs;
    dialogs.then(test::answerSignIn({m_users.clerk}));
    SessionRecord session;
    qint32 value = 0;
    qint16 status = 0;
    try {
        m_control->SignIn(session, value, status);
        QFAIL("the sign-in went on on an outdated database");
    } catch (const AccessError& error) {
        QCOMPARE(error.message(), schemaOutdatedText());
    }
    QCOMPARE(status, qint16(0));
    QCOMPARE(boxes.count(), 0);
    QVERIFY(!cnVEK().scalar(QStringLiteral("SELECT to_regclass('reglatetable') IS NOT NULL")).toBool());
    // Nor does an administrator who does not own the schema upgrade it.
    Run r = admin({QStringLiteral("--admin"), m_users.chief.id, QStringLiteral("upgrade")},
                  {m_users.chief.password});
    QCOMPARE(r.exitCode, 3);
    r = admin({QStringLiteral("upgrade")}, {}, true);
    QCOMPARE(r.exitCode, 0);

    // The owner's start upgrades it: the new table belongs to the owner group, and users get on it
    // what the list of their rights gives them, which names no such table: nothing.
    const auto g = roles::groups(cnVEK());
    const QString ownerId = test::serverUserId(QStringLiteral("owner"));
    QVERIFY(roles::execFormatted(cnVEK(),
                                 QStringLiteral("CREATE ROLE %I LOGIN PASSWORD 'owner-password' IN ROLE %I"),
                                 {ownerId, g->owner}));
    auto owner = logInAs(ownerId, QStringLiteral("owner-password"), &e);
    QVERIFY2(owner, qPrintable(e.message()));
    QCOMPARE(cnVEK()
                 .scalar(QStringLiteral(
                     "SELECT pg_get_userbyid(relowner) FROM pg_class WHERE relname = 'reglatetable'"))
                 .toString(),
             g->owner);
    auto clerk = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(clerk, qPrintable(e.message()));
    QVERIFY(
        !clerk->exec(QStringLiteral("INSERT INTO regLateTable (vLateDesc) VALUES ('by the clerk')"), {}, &e));
    QCOMPARE(e.number, QStringLiteral("42501"));
    QVERIFY(!clerk->exec(QStringLiteral("DROP TABLE regLateTable"), {}, &e));
}

// Rows written with keys of their own leave a table's counter for new keys behind them: a clerk's
// new row is refused in words that send him to the administrator, whose upgrade mends it.
void TestServerRoles::aKeyCounterBehindIsToldInWordsUntilTheOwnerUpgrades()
{
    QVERIFY(cnVEK().exec(
        QStringLiteral("INSERT INTO regDocTypes (npDocumentId, vDocDesc) VALUES (1, 'Deed'), (2, 'Plan')")));
    DbError e;
    auto clerk = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(clerk, qPrintable(e.message()));
    const QString insert = QStringLiteral(
        "INSERT INTO regDocTypes (cpLocCode, vDocDesc, vfkUserId) VALUES ('BR1', 'Survey', ?)");
    QVERIFY(!clerk->exec(insert, {m_users.clerk.id}, &e));
    QCOMPARE(e.kind, DbErrorKind::KeyCounterBehind);
    QCOMPARE(e.userText(), dbtext::kKeyCounterBehind);
    // A key the statement gives itself is a plain duplicate (no clerk may give one: the owner here).
    QVERIFY(!cnVEK().exec(
        QStringLiteral("INSERT INTO regDocTypes (npDocumentId, vDocDesc) VALUES (2, 'Map')"), {}, &e));
    QCOMPARE(e.kind, DbErrorKind::DuplicateKey);
    QCOMPARE(cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM regDocTypes")).toInt(), 2);

    const Run r = admin({QStringLiteral("upgrade")}, {}, true);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(clerk->exec(insert, {m_users.clerk.id}, &e), qPrintable(e.message()));
    QCOMPARE(cnVEK()
                 .scalar(QStringLiteral("SELECT npDocumentId FROM regDocTypes WHERE vDocDesc = 'Survey'"))
                 .toInt(),
             3);
}

void TestServerRoles::usersAlreadyRecordedAreCarriedOver()
{
    // A database whose users signed in by the program's own table before.
    const QString old = test::serverUserId(QStringLiteral("veteran"));
    const QString gone = test::serverUserId(QStringLiteral("former"));
    const QString chief = test::serverUserId(QStringLiteral("chief"));
    QVERIFY(cnVEK().exec(
        QStringLiteral("INSERT INTO acLocations (cpLocCode, vLocName) VALUES ('HQ1', 'Head office')")));
    for (const auto& [name, active] : {std::pair{old, 1}, std::pair{gone, 0}})
        QVERIFY(cnVEK().exec(
            QStringLiteral("INSERT INTO security_users (name, cpLocCode, bActive) VALUES (?, 'HQ1', ?)"),
            {name, active}));
    QVERIFY(cnVEK().exec(
        QStringLiteral("INSERT INTO acModuleRights (name, vModuleId) VALUES (?, 'REG'), (?, 'REG')"),
        {old, gone}));

    const Run r = admin({QStringLiteral("setup"), chief, QStringLiteral("--location"), QStringLiteral("HQ1")},
                        {QStringLiteral("chief-password")}, true);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(old + QStringLiteral(": give a new password")), qPrintable(r.out));

    RoleStore store(cnVEK());
    QVERIFY(store.hasRight(chief, kAdministrationModule));
    QVERIFY(store.hasRight(old, kRegistrationModule));
    QVERIFY(!store.hasRight(gone, kRegistrationModule)); // disabled: the role may not log in
    DbError e;
    QVERIFY(!logInAs(old, QString(), &e)); // no password until an administrator sets one
    QVERIFY(store.setPassword(old, QStringLiteral("veteran-password")));
    QVERIFY(logInAs(old, QStringLiteral("veteran-password")));
    QCOMPARE(cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM acModuleRights")).toInt(), 0);

    // Setting up again changes nothing that is set up.
    QCOMPARE(admin({QStringLiteral("setup"), chief, QStringLiteral("--location"), QStringLiteral("HQ1")},
                   {QStringLiteral("chief-password")}, true)
                 .exitCode,
             0);
    QVERIFY(logInAs(old, QStringLiteral("veteran-password")));
}

// An administrator signed in with his own role, as psql would: whatever he types, the server
// refuses every power beyond the admin tool's.
void TestServerRoles::anAdministratorReachesNoPowerOfTheServer_data()
{
    QTest::addColumn<bool>("asGroup"); // SET ROLE to the administrators' group first
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("state"); // the SQLSTATE of the refusal
    const QString denied = QStringLiteral("42501");
    QTest::newRow("run programs on the server")
        << true << "GRANT pg_execute_server_program TO %CHIEF%" << denied;
    QTest::newRow("read the server's files") << true << "GRANT pg_read_server_files TO %CHIEF%" << denied;
    QTest::newRow("join the schema's owners") << true << "GRANT %OWNER% TO %CHIEF%" << denied;
    QTest::newRow("become the role keeper") << true << "GRANT %KEEPER% TO %CHIEF%" << denied;
    QTest::newRow("create a role") << true << "CREATE ROLE %PREFIX%intruder LOGIN PASSWORD 'x'" << denied;
    QTest::newRow("give a user a server power") << true << "ALTER ROLE %CLERK% CREATEDB" << denied;
    QTest::newRow("set a password directly") << true << "ALTER ROLE %CLERK% PASSWORD 'taken-over'" << denied;
    QTest::newRow("a server group through the functions")
        << false << "SELECT vek_user_right('%CHIEF%', 'pg_execute_server_program', true)" << denied;
    QTest::newRow("the owners' group through the functions")
        << false << "SELECT vek_user_right('%CHIEF%', '%OWNER%', true)" << denied;
    QTest::newRow("the superuser's password through the functions")
        << false << "SELECT vek_user_password('%SUPER%', '%VERIFIER%')" << denied;
    QTest::newRow("another program's role through the functions")
        << false << "SELECT vek_user_password('%OUTSIDER%', '%VERIFIER%')" << denied;
    QTest::newRow("the keeper through the functions")
        << false << "SELECT vek_user_login('%KEEPER%', true)" << denied;
    QTest::newRow("a group through the functions")
        << false << "SELECT vek_user_right('%ADMINS%', '%ADMINS%', true)" << denied;
    QTest::newRow("a role named like a group")
        << false << "SELECT vek_user_create('%OWNER%', '%VERIFIER%', 'HQ1', NULL)" << denied;
    QTest::newRow("a role named like the server's")
        << false << "SELECT vek_user_create('pg_intruder', '%VERIFIER%', 'HQ1', NULL)" << denied;
    QTest::newRow("a password in clear through the functions")
        << false << "SELECT vek_user_create('%PREFIX%plain', 'plain-password', 'HQ1', NULL)"
        << "22023";
    QTest::newRow("end a superuser's sessions")
        << false << "SELECT vek_user_sessions_end('%SUPER%')" << denied;
    QTest::newRow("the keeper's own check") << false << "SELECT vek_user_role('%CLERK%')" << denied;
    QTest::newRow("replace a function")
        << true
        << "CREATE OR REPLACE FUNCTION vek_user_role(p_role text) RETURNS oid LANGUAGE sql AS 'SELECT 0::oid'"
        << denied;
}

void TestServerRoles::anAdministratorReachesNoPowerOfTheServer()
{
    QFETCH(bool, asGroup);
    QFETCH(QString, sql);
    QFETCH(QString, state);
    const auto g = roles::groups(cnVEK());
    QVERIFY(g.has_value());
    // A login role of another program on the same server, with a row an administrator wrote.
    const QString outsider = test::serverUserId(QStringLiteral("outsider"));
    QVERIFY(roles::execFormatted(cnVEK(), QStringLiteral("CREATE ROLE %I LOGIN PASSWORD 'outsider-password'"),
                                 {outsider}));
    QVERIFY(cnVEK().exec(
        QStringLiteral("INSERT INTO security_users (name, cpLocCode, bActive) VALUES (?, 'HQ1', 1)"),
        {outsider}));
    const QString verifier =
        cnVEK()
            .scalar(QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = ?"),
                    {roles::roleName(m_users.clerk.id)})
            .toString();
    sql.replace(QLatin1String("%CHIEF%"), roles::roleName(m_users.chief.id))
        .replace(QLatin1String("%CLERK%"), roles::roleName(m_users.clerk.id))
        .replace(QLatin1String("%OWNER%"), g->owner)
        .replace(QLatin1String("%ADMINS%"), g->admins)
        .replace(QLatin1String("%KEEPER%"), g->roleKeeper)
        .replace(QLatin1String("%SUPER%"), cnVEK().scalar(QStringLiteral("SELECT current_user")).toString())
        .replace(QLatin1String("%OUTSIDER%"), outsider)
        .replace(QLatin1String("%PREFIX%"), test::serverUserId(QString()))
        .replace(QLatin1String("%VERIFIER%"), verifier);
    const QString before = serverRolesPowers();

    DbError e;
    auto chief = logInAs(m_users.chief.id, m_users.chief.password, &e);
    QVERIFY2(chief, qPrintable(e.message()));
    if (asGroup)
        QVERIFY(roles::execFormatted(*chief, QStringLiteral("SET ROLE %I"), {g->admins}));
    QVERIFY2(!chief->exec(sql, {}, &e), "the server let the administrator do it");
    QCOMPARE(e.number, state);
    chief.reset();
    QCOMPARE(serverRolesPowers(), before);
}

// What the admin tool offers still works for an administrator's own session, through the keeper.
void TestServerRoles::anAdministratorStillManagesEveryRight()
{
    DbError e;
    auto chief = logInAs(m_users.chief.id, m_users.chief.password, &e);
    QVERIFY2(chief, qPrintable(e.message()));
    RoleStore store(*chief);
    const QString clerk2 = test::serverUserId(QStringLiteral("clerk2"));
    QVERIFY2(store.addUser(NewUser{clerk2, QStringLiteral("BR1"), QString(), {kRegistrationModule}},
                           QStringLiteral("clerk2-password"), &e),
             qPrintable(e.message()));
    for (const QString& module : {kFileMovementSupervisorModule, kAdministrationModule}) {
        QVERIFY2(store.grant(clerk2, module, &e), qPrintable(e.message()));
        QVERIFY(store.hasRight(clerk2, module));
        QVERIFY2(store.revoke(clerk2, module, &e), qPrintable(e.message()));
        QVERIFY(!store.hasRight(clerk2, module));
    }
    QVERIFY2(store.setPassword(clerk2, QStringLiteral("renewed-pw"), &e), qPrintable(e.message()));
    QVERIFY(logInAs(clerk2, QStringLiteral("renewed-pw")));
    QVERIFY2(store.setActive(clerk2, false, &e), qPrintable(e.message()));
    QVERIFY(!logInAs(clerk2, QStringLiteral("renewed-pw")));
    QVERIFY2(store.setActive(clerk2, true, &e), qPrintable(e.message()));
    QVERIFY(logInAs(clerk2, QStringLiteral("renewed-pw")));
    // The administrators' group itself may no longer create roles.
    QVERIFY(!cnVEK()
                 .scalar(QStringLiteral("SELECT rolcreaterole FROM pg_roles WHERE rolname = ?"),
                         {roles::groups(cnVEK())->admins})
                 .toBool());
}

void TestServerRoles::disablingAUserEndsHisSessions()
{
    // The clerk works in the program: its connection logs in as him.
    Connection::setSessionLogin(roles::roleName(m_users.clerk.id), m_users.clerk.password);
    Connection program(QStringLiteral("clerk_program"), test::userlessDataSource());
    DbError e;
    QVERIFY2(program.exec(QStringLiteral("SELECT COUNT(*) FROM regStatus"), {}, &e), qPrintable(e.message()));

    const Run r =
        admin({QStringLiteral("--admin"), m_users.chief.id, QStringLiteral("disable-user"), m_users.clerk.id},
              {m_users.chief.password});
    QCOMPARE(r.exitCode, 0);
    VEK_TRY_COMPARE(cnVEK()
                        .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE usename = ?"),
                                {roles::roleName(m_users.clerk.id)})
                        .toInt(),
                    0);
    // His next write is refused, and he is told he was signed out.
    QVERIFY(!program.exec(
        QStringLiteral(
            "INSERT INTO regStatus (vStatusDesc, vfkUserId) VALUES ('After his disabling', 'clerk')"),
        {}, &e));
    QCOMPARE(e.kind, DbErrorKind::LostConnection);
    QCOMPARE(e.text, roles::kSignedOut);
    QVERIFY(!program.open(&e));
    QCOMPARE(cnVEK()
                 .scalar(QStringLiteral(
                     "SELECT COUNT(*) FROM regStatus WHERE vStatusDesc = 'After his disabling'"))
                 .toInt(),
             0);
    // A session ended for another reason (the server restarting) is not taken for a disabling.
    QCOMPARE(
        admin({QStringLiteral("--admin"), m_users.chief.id, QStringLiteral("enable-user"), m_users.clerk.id},
              {m_users.chief.password})
            .exitCode,
        0);
    QVERIFY2(program.open(&e), qPrintable(e.message()));
    const int pid = program.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    QVERIFY(cnVEK().scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}).toBool());
    VEK_TRY_VERIFY(
        !cnVEK().scalar(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = ?"), {pid}).isValid());
    QVERIFY(!program.exec(QStringLiteral("SELECT 1"), {}, &e));
    QCOMPARE(e.kind, DbErrorKind::LostConnection);
    QVERIFY(e.text != roles::kSignedOut);
    Connection::clearSessionLogin();
}

// A clerk holds the office up with sessions no bound of the server ends: his bounds lifted for this
// database before they began, one idle, one holding his own login role changed in an open
// transaction (which the change of his role waits for), one holding the table of applications
// locked with its own bounds lifted too. disable-user ends the one holding a change open, bars him,
// then ends the rest, sooner than the tool would wait for any one lock, and says so; what they held
// is let go, uncommitted.
void TestServerRoles::disablingAUserEndsEverySessionWhateverItHolds()
{
    const QString clerkRole = roles::roleName(m_users.clerk.id);
    const QString verifier = passwordVerifierOf(clerkRole);
    DbError e;
    {
        auto clerk = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
        QVERIFY2(clerk, qPrintable(e.message()));
        QVERIFY2(liftOwnBounds(*clerk, clerkRole, false, &e), qPrintable(e.message()));
    }
    QCOMPARE(newSessionBounds(m_users.clerk), QStringLiteral("0 0"));
    auto idle = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    auto holdingHisRole = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    auto holdingTheTable = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(idle && holdingHisRole && holdingTheTable, qPrintable(e.message()));
    QVERIFY(holdingHisRole->exec(QStringLiteral("BEGIN")));
    QVERIFY2(roles::execFormatted(*holdingHisRole, QStringLiteral("ALTER ROLE %I PASSWORD 'held-password'"),
                                  {clerkRole}, &e),
             qPrintable(e.message()));
    for (const QString& sql :
         {QStringLiteral("SET statement_timeout = 0"),
          QStringLiteral("SET idle_in_transaction_session_timeout = 0"), QStringLiteral("BEGIN"),
          QStringLiteral("LOCK TABLE regProcessing IN ACCESS EXCLUSIVE MODE")})
        QVERIFY2(holdingTheTable->exec(sql, {}, &e), qPrintable(sql + QStringLiteral(": ") + e.message()));
    QList<int> pids;
    for (Connection* session : {idle.get(), holdingHisRole.get(), holdingTheTable.get()})
        pids << session->scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();

    // A wait for what the sessions hold would last the tool's bound on a lock wait: the command takes
    // less than that beyond what a command of the tool that meets no lock takes, on this machine now.
    QElapsedTimer took;
    took.start();
    const Run unheld = admin({QStringLiteral("--admin"), m_users.chief.id, QStringLiteral("list-users")},
                             {m_users.chief.password});
    const qint64 unheldMs = took.restart();
    QVERIFY2(unheld.exitCode == 0, qPrintable(unheld.err));
    const Run r =
        admin({QStringLiteral("--admin"), m_users.chief.id, QStringLiteral("disable-user"), m_users.clerk.id},
              {m_users.chief.password});
    const qint64 elapsed = took.elapsed();
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out.trimmed(), texts::kDisabledAfterSessions.arg(m_users.clerk.id).arg(3));
    QVERIFY2(
        elapsed < unheldMs + dbtext::kLockWaitSeconds * 1000,
        qPrintable(QStringLiteral("disable-user took %1 ms, list-users %2 ms").arg(elapsed).arg(unheldMs)));
    for (const int pid : std::as_const(pids))
        QVERIFY2(!test::sql(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = ?"), {pid}).isValid(),
                 qPrintable(QStringLiteral("session %1 still open").arg(pid)));
    QVERIFY(!logInAs(m_users.clerk.id, m_users.clerk.password, &e));
    QCOMPARE(e.kind, DbErrorKind::LoginRefused);
    QCOMPARE(passwordVerifierOf(clerkRole), verifier);
    QCOMPARE(roleDefaults(clerkRole), programsDefaults());
    auto reader = logInAs(m_users.chief.id, m_users.chief.password, &e);
    QVERIFY2(reader, qPrintable(e.message()));
    QVERIFY2(reader->exec(QStringLiteral("SELECT COUNT(*) FROM regProcessing"), {}, &e),
             qPrintable(e.message()));
}

// A user lifts the server's bounds on his own role, for every database and for this one: list-users
// shows them, with what they are; each change of him by the tool puts the program's back, and his
// next session is held by them again.
void TestServerRoles::aUsersOwnBoundsAreShownAndPutBackByEveryChange_data()
{
    QTest::addColumn<QStringList>("command"); // the tool's, %USER% the clerk's user id
    QTest::addColumn<QStringList>("answers"); // what it reads after the administrator's password
    QTest::newRow("set-password") << QStringList{"set-password", "%USER%"} << QStringList{"renewed-password"};
    QTest::newRow("disable-user") << QStringList{"disable-user", "%USER%"} << QStringList();
    QTest::newRow("enable-user") << QStringList{"enable-user", "%USER%"} << QStringList();
    QTest::newRow("grant") << QStringList{"grant", "%USER%", "FMSUPERVISOR"} << QStringList();
    QTest::newRow("revoke") << QStringList{"revoke", "%USER%", "REG"} << QStringList();
    QTest::newRow("set-employee") << QStringList{"set-employee", "%USER%", "77"} << QStringList();
}

void TestServerRoles::aUsersOwnBoundsAreShownAndPutBackByEveryChange()
{
    QFETCH(QStringList, command);
    QFETCH(QStringList, answers);
    command.replaceInStrings(QStringLiteral("%USER%"), m_users.clerk.id);
    const QString clerkRole = roles::roleName(m_users.clerk.id);
    const QString database = test::sql(QStringLiteral("SELECT current_database()")).toString();
    QCOMPARE(roleDefaults(clerkRole), programsDefaults());
    test::sql(QStringLiteral("INSERT INTO Employee (Emp_Code, SurName) VALUES (77, 'Mwita')"));
    DbError e;
    {
        auto clerk = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
        QVERIFY2(clerk, qPrintable(e.message()));
        QVERIFY2(liftOwnBounds(*clerk, clerkRole, true, &e), qPrintable(e.message()));
    }
    QCOMPARE(roleDefaults(clerkRole),
             QStringLiteral("*: idle_in_transaction_session_timeout=0 statement_timeout=0\n%1: "
                            "idle_in_transaction_session_timeout=0 statement_timeout=0")
                 .arg(database));
    QCOMPARE(newSessionBounds(m_users.clerk), QStringLiteral("0 0"));

    const QStringList asChief{QStringLiteral("--admin"), m_users.chief.id};
    const auto clerksLine = [&] {
        const Run r = admin(asChief + QStringList{QStringLiteral("list-users")}, {m_users.chief.password});
        for (const QString& line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (line.startsWith(m_users.clerk.id + QLatin1Char('\t')))
                return line;
        return QStringLiteral("no line in: ") + r.out + r.err;
    };
    QCOMPARE(
        clerksLine(),
        m_users.clerk.id + QStringLiteral("\tBR1\tactive\tREG\t") +
            texts::kOwnBounds.arg(QStringLiteral("idle_in_transaction_session_timeout=0 in database %1, "
                                                 "statement_timeout=0 in database %1, "
                                                 "idle_in_transaction_session_timeout=0, statement_timeout=0")
                                      .arg(database)));

    const Run r = admin(asChief + command, QStringList{m_users.chief.password} + answers);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(roleDefaults(clerkRole), programsDefaults());
    QCOMPARE(clerksLine().section(QLatin1Char('\t'), 4), QString());
    if (command.first() != QLatin1String("disable-user")) {
        const test::ServerUser clerk{m_users.clerk.id,
                                     answers.isEmpty() ? m_users.clerk.password : answers.first()};
        QCOMPARE(newSessionBounds(clerk),
                 QStringLiteral("%1 %2").arg(dbtext::kStatementSeconds).arg(dbtext::kIdleTransactionSeconds));
    }
}

// The superuser's upgrade puts the program's bounds back on every user who gave himself others, and
// names each with what he had; a user with the program's bounds is not named.
void TestServerRoles::anUpgradePutsBackTheBoundsUsersGaveThemselves()
{
    const QString database = test::sql(QStringLiteral("SELECT current_database()")).toString();
    DbError e;
    for (const auto& [user, everyDatabase] :
         {std::pair{m_users.clerk, true}, std::pair{m_users.viewer, false}}) {
        auto session = logInAs(user.id, user.password, &e);
        QVERIFY2(session, qPrintable(e.message()));
        QVERIFY2(liftOwnBounds(*session, roles::roleName(user.id), everyDatabase, &e),
                 qPrintable(e.message()));
    }
    QCOMPARE(newSessionBounds(m_users.clerk), QStringLiteral("0 0"));

    const Run r = admin({QStringLiteral("upgrade")}, {}, true);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString inDatabase = QStringLiteral("idle_in_transaction_session_timeout=0 in database %1, "
                                              "statement_timeout=0 in database %1")
                                   .arg(database);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line :
         {texts::kBoundsPutBack.arg(
              m_users.clerk.id,
              inDatabase + QStringLiteral(", idle_in_transaction_session_timeout=0, statement_timeout=0")),
          texts::kBoundsPutBack.arg(m_users.viewer.id, inDatabase)})
        QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" in\n") + r.out));
    QVERIFY2(!r.out.contains(m_users.chief.id), qPrintable(r.out));
    for (const test::ServerUser& user : {m_users.chief, m_users.clerk, m_users.viewer})
        QCOMPARE(roleDefaults(roles::roleName(user.id)), programsDefaults());
    QCOMPARE(newSessionBounds(m_users.clerk),
             QStringLiteral("%1 %2").arg(dbtext::kStatementSeconds).arg(dbtext::kIdleTransactionSeconds));
}

// The tool of this version on a database whose keeper's functions are an earlier version's (the
// owner has not run the upgrade): one that lacks a function the tool calls, one whose list lacks a
// column it reads. The administrator is told to have the upgrade run, nothing is changed, and after
// the superuser's upgrade the same commands work.
void TestServerRoles::theKeeperOfAnEarlierVersionIsToldToBeRenewed()
{
    QVERIFY(cnVEK().exec(QStringLiteral("DROP FUNCTION vek_user_disable(text)")));
    QVERIFY(cnVEK().exec(QStringLiteral("ALTER FUNCTION vek_user_list() RENAME TO vek_user_list_now")));
    QVERIFY(cnVEK().exec(withNames(
        QStringLiteral(
            "CREATE FUNCTION vek_user_list() RETURNS TABLE (user_id text, role_name text, location text, "
            "location_name text, employee bigint, may_log_in boolean, row_active smallint, administers "
            "boolean, registers boolean, supervises boolean, kept boolean, mend text) LANGUAGE sql STABLE "
            "SET search_path = pg_catalog, pg_temp AS 'SELECT user_id, role_name, location, location_name, "
            "employee, may_log_in, row_active, administers, registers, supervises, kept, mend "
            "FROM %SCHEMA%.vek_user_list_now()'"),
        {{QStringLiteral("SCHEMA"), cnVEK().scalar(QStringLiteral("SELECT current_schema()")).toString()}})));
    const QStringList asChief{QStringLiteral("--admin"), m_users.chief.id};
    const QList<QStringList> commands{{QStringLiteral("list-users")},
                                      {QStringLiteral("disable-user"), m_users.viewer.id}};
    for (const QStringList& command : commands) {
        const Run r = admin(asChief + command, {m_users.chief.password});
        QCOMPARE(r.exitCode, 3);
        QCOMPARE(r.err.trimmed(), texts::kKeeperOutdated);
    }
    QVERIFY(logInAs(m_users.viewer.id, m_users.viewer.password));

    const Run upgraded = admin({QStringLiteral("upgrade")}, {}, true);
    QVERIFY2(upgraded.exitCode == 0, qPrintable(upgraded.err));
    for (const QStringList& command : commands) {
        const Run r = admin(asChief + command, {m_users.chief.password});
        QVERIFY2(r.exitCode == 0, qPrintable(command.first() + QStringLiteral(": ") + r.err));
    }
    QVERIFY(!logInAs(m_users.viewer.id, m_users.viewer.password));
}

// What the README's office section says the server leaves open, and the remedy it gives; never the
// safety the server does not give.
void TestServerRoles::theReadmeSaysWhatTheServerLeavesOpen_data()
{
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QStringList>("unsaid");
    QTest::newRow("a machine no pg_hba line admits holds a slot until authentication_timeout")
        << QStringList{"the server starts a process for every connection before it reads `pg_hba.conf`",
                       "a packet filter", "`listen_addresses`",
                       "`authentication_timeout` only shortens the hold"}
        << QStringList{"holds no connection slot"};
    QTest::newRow("a session may set its own bounds for as long as it lives")
        << QStringList{"a session may still `SET` its own bounds for itself, for as long as it lives",
                       "`disable-user` bars him from new sessions and ends every open one",
                       "`list-users` shows a user whose bounds",
                       "the tool's next change of him and every `upgrade` remove them"}
        << QStringList{"is ended by the server after 120 seconds; until then", "ends his sessions first"};
    QTest::newRow("nested savepoints fill the lock table, and the superuser ends them from the machine")
        << QStringList{"a transaction of nested savepoints", "PostgreSQL bounds neither how many nor",
                       "then no session can begin, not even the superuser's",
                       "the backend of that session can be signalled"}
        << QStringList{"The report work tables are temporary tables of each session, for which a user needs"};
    QTest::newRow("a prepared transaction outlives its user's disabling")
        << QStringList{"Keep `max_prepared_transactions` at 0",
                       "nothing but that setting keeps a user from preparing one"}
        << QStringList{};
}

void TestServerRoles::theReadmeSaysWhatTheServerLeavesOpen()
{
    QFETCH(QStringList, said);
    QFETCH(QStringList, unsaid);
    QFile readme(test::newOfficeReadmePath());
    QVERIFY(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString whole = QString::fromUtf8(readme.readAll());
    const qsizetype start = whole.indexOf(QLatin1String("\n## An office server"));
    QVERIFY(start >= 0);
    const QString office =
        whole.mid(start, whole.indexOf(QLatin1String("\n## "), start + 1) - start).simplified();
    for (const QString& words : std::as_const(unsaid))
        QVERIFY2(!office.contains(words), qPrintable(QStringLiteral("the README says: ") + words));
    for (const QString& words : std::as_const(said))
        QVERIFY2(office.contains(words), qPrintable(QStringLiteral("the README does not say: ") + words));
}

// The clerk (employee 42) writes the register with SQL of his own: the server holds him to the
// register's rights, as the window does; the file movement supervisor may do all of it.
void TestServerRoles::fileMovementRightsHoldOnTheServer_data()
{
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("allowed");
    const QString send = QStringLiteral(
        "INSERT INTO regFileMvmtDtls (cpLocCode, vRefNo, dSent_Date, nfkSenderId, vSenderRemarks, "
        "nfkSentto, vRemarks, vfkUserId) VALUES ('BR1', 'REF-1', '2024-03-02', %1, 'by SQL', 8, 'NA', "
        "'%CLERK%')");
    QTest::newRow("send in his own name") << false << send.arg(42) << true;
    QTest::newRow("send in another's name") << false << send.arg(7) << false;
    QTest::newRow("send in nobody's name") << false << send.arg(QStringLiteral("NULL")) << false;
    QTest::newRow("change the sending of his own")
        << false
        << "UPDATE regFileMvmtDtls SET vSenderRemarks = 'urgent', nfkSentto = 8 WHERE npFileMvmtId = %MINE%"
        << true;
    QTest::newRow("record the receipt of what he received")
        << false
        << "UPDATE regFileMvmtDtls SET dRecd_Date = '2024-03-05', vRemarks = 'got it' WHERE npFileMvmtId = "
           "%TOME%"
        << true;
    QTest::newRow("record a receipt of what he sent")
        << false << "UPDATE regFileMvmtDtls SET dRecd_Date = '2024-03-05' WHERE npFileMvmtId = %MINE%"
        << false;
    QTest::newRow("change the sending of what he received")
        << false << "UPDATE regFileMvmtDtls SET vSenderRemarks = 'changed' WHERE npFileMvmtId = %TOME%"
        << false;
    QTest::newRow("hand his movement to another sender")
        << false << "UPDATE regFileMvmtDtls SET nfkSenderId = 7 WHERE npFileMvmtId = %MINE%" << false;
    QTest::newRow("move his movement to another file")
        << false << "UPDATE regFileMvmtDtls SET vRefNo = 'REF-2' WHERE npFileMvmtId = %MINE%" << false;
    QTest::newRow("change another's movement")
        << false << "UPDATE regFileMvmtDtls SET vRemarks = 'mine now' WHERE npFileMvmtId = %OTHERS%" << false;
    QTest::newRow("stamp another's movement")
        << false << "UPDATE regFileMvmtDtls SET vfkUserId = 'clerk' WHERE npFileMvmtId = %OTHERS%" << false;
    QTest::newRow("remove what he sent")
        << false << "DELETE FROM regFileMvmtDtls WHERE npFileMvmtId = %MINE%" << true;
    QTest::newRow("remove what he received")
        << false << "DELETE FROM regFileMvmtDtls WHERE npFileMvmtId = %TOME%" << false;
    QTest::newRow("remove another's")
        << false << "DELETE FROM regFileMvmtDtls WHERE npFileMvmtId = %OTHERS%" << false;
    QTest::newRow("the supervisor sends in another's name") << true << send.arg(7) << true;
    QTest::newRow("the supervisor changes another's movement")
        << true
        << "UPDATE regFileMvmtDtls SET nfkSenderId = 9, dRecd_Date = '2024-03-06' WHERE npFileMvmtId = "
           "%OTHERS%"
        << true;
    QTest::newRow("the supervisor removes another's")
        << true << "DELETE FROM regFileMvmtDtls WHERE npFileMvmtId = %OTHERS%" << true;
}

void TestServerRoles::fileMovementRightsHoldOnTheServer()
{
    QFETCH(bool, supervisor);
    QFETCH(QString, sql);
    QFETCH(bool, allowed);
    const ServerRolesMovements m = serverRolesMovements();
    // The application whose file the movements are: a movement is filed under an application's reference.
    QVERIFY(
        cnVEK().exec(QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, "
                                    "npApplTypeId) VALUES ('BR1', 900, 1, 'REF-1', 11)")));
    if (supervisor)
        QVERIFY(RoleStore(cnVEK()).grant(m_users.clerk.id, kFileMovementSupervisorModule));
    sql.replace(QLatin1String("%MINE%"), QString::number(m.mine))
        .replace(QLatin1String("%TOME%"), QString::number(m.toMe))
        .replace(QLatin1String("%OTHERS%"), QString::number(m.others))
        .replace(QLatin1String("%CLERK%"), m_users.clerk.id);
    const QString before = serverRolesMovementRows();

    DbError e;
    auto clerk = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(clerk, qPrintable(e.message()));
    int rows = 0;
    const bool ran = clerk->execKept(sql, {}, &e, &rows);
    if (allowed) {
        QVERIFY2(ran, qPrintable(e.message()));
        QCOMPARE(rows, 1);
        return;
    }
    QVERIFY2(!ran, "the server let the clerk do it");
    QCOMPARE(e.number, QStringLiteral("42501"));
    QCOMPARE(serverRolesMovementRows(), before);
}

// The clerk (employee 42, with the registration right, neither sender nor receiver of the "others"
// movement) in psql tries every route that re-filed a movement before: the statements run one after
// the other, each in a savepoint of its own inside a transaction (a refused step spoils nothing of
// what he did before it), "2:" in a second session of his. Whatever he tries, a file's movements
// stay with their application: they follow its renames, and nothing else moves them. At BR1 the
// applications 901 (REF-1, three movements), 902 (REF-2, one movement) and 903 (REF-3, none yet),
// the movement of REF-9 whose application was removed, and contractor 905's registration (REG-5,
// one movement) with his upgrading under the same number; at BR2 application 904, whose file (one
// movement) is REF-1 too.
void TestServerRoles::aFileFollowsItsApplicationWhateverAClerkTries_data()
{
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("told");  // a refusal among the clerk's shows these words; empty: none needed
    QTest::addColumn<QString>("apps");  // the applications' references afterwards, by contractor and serial
    QTest::addColumn<QString>("files"); // the movements' references afterwards, in the order above
    const QString apps = QStringLiteral("REF-1,REF-2,REF-3,REF-1,REG-5,REG-5");
    const QString files = QStringLiteral("REF-1,REF-1,REF-1,REF-2,REF-9,REF-1,REG-5");
    const QString a = QStringLiteral("UPDATE regProcessing SET vCtrRefNo = '%1' WHERE npCtrId = 901");
    const QString c = QStringLiteral("UPDATE regProcessing SET vCtrRefNo = '%1' WHERE npCtrId = 902");
    const QString d = QStringLiteral("UPDATE regProcessing SET vCtrRefNo = '%1' WHERE npCtrId = 903");
    const QString follow =
        QStringLiteral("UPDATE regFileMvmtDtls SET vRefNo = '%2' WHERE cpLocCode = 'BR1' AND vRefNo = '%1'");
    const QString filed = QStringLiteral("Movements are filed under the reference %1 at BR1 already");
    QTest::newRow("renamed, its file follows in the same statement, that of another location stays")
        << false << QStringList{a.arg("REF-7")} << ""
        << "REF-7,REF-2,REF-3,REF-1,REG-5,REG-5"
        << "REF-7,REF-7,REF-7,REF-2,REF-9,REF-1,REG-5";
    QTest::newRow("renamed, then a movement pointed at another file")
        << false
        << QStringList{"BEGIN", a.arg("REF-7"),
                       "UPDATE regFileMvmtDtls SET vRefNo = 'REF-2' WHERE npFileMvmtId = %OTHERS%", "COMMIT"}
        << "permission denied"
        << "REF-7,REF-2,REF-3,REF-1,REG-5,REG-5"
        << "REF-7,REF-7,REF-7,REF-2,REF-9,REF-1,REG-5";
    QTest::newRow("one movement of a file pointed at a new reference alone")
        << false << QStringList{"UPDATE regFileMvmtDtls SET vRefNo = 'REF-7' WHERE npFileMvmtId = %OTHERS%"}
        << "permission denied" << apps << files;
    QTest::newRow("renamed onto another application's file")
        << false << QStringList{a.arg("REF-2")} << filed.arg("REF-2") << apps << files;
    QTest::newRow("renamed onto another application's reference, no file yet")
        << false << QStringList{a.arg("REF-3")} << "carries the reference REF-3 already" << apps << files;
    // The routes below rename BR1's applications onto references BR1 alone carries: BR2's 904 carries
    // REF-1, which a rename at BR1 no longer takes.
    QTest::newRow("committed steps: away, another onto its reference, back with that file, back again")
        << false
        << QStringList{c.arg("REF-7"), d.arg("REF-2"), "BEGIN", d.arg("REF-3"), follow.arg("REF-2", "REF-3"),
                       "COMMIT",       c.arg("REF-2")}
        << "permission denied" << apps << files;
    QTest::newRow("a removed application's file adopted the same way")
        << false
        << QStringList{c.arg("REF-8"), c.arg("REF-9"), "BEGIN", c.arg("REF-6"), follow.arg("REF-9", "REF-6"),
                       "COMMIT"}
        << filed.arg("REF-9") << "REF-1,REF-6,REF-3,REF-1,REG-5,REG-5"
        << "REF-1,REF-1,REF-1,REF-6,REF-9,REF-1,REG-5";
    QTest::newRow("one transaction, the serial changed between the renames")
        << false
        << QStringList{"BEGIN",        c.arg("REF-7"),
                       a.arg("REF-2"), "UPDATE regProcessing SET npRegProcId = 5 WHERE npCtrId = 901",
                       a.arg("REF-8"), follow.arg("REF-2", "REF-8"),
                       "COMMIT",       c.arg("REF-2")}
        << "permission denied"
        << "REF-8,REF-2,REF-3,REF-1,REG-5,REG-5"
        << "REF-8,REF-8,REF-8,REF-2,REF-9,REF-1,REG-5";
    QTest::newRow("two sessions rename two applications onto one new reference, then split them")
        << false
        << QStringList{"2:SET lock_timeout = 1000",
                       "BEGIN",
                       c.arg("REF-5"),
                       follow.arg("REF-2", "REF-5"),
                       "2:BEGIN",
                       "2:" + a.arg("REF-5"),
                       "2:" + follow.arg("REF-1", "REF-5"),
                       "COMMIT",
                       "2:COMMIT",
                       "BEGIN",
                       a.arg("REF-1"),
                       c.arg("REF-2"),
                       follow.arg("REF-5", "REF-2"),
                       "COMMIT"}
        << "" << apps << files;
    QTest::newRow(
        "two sessions: another contractor's upgrading takes a reference an application is renamed to")
        << false
        << QStringList{"2:SET lock_timeout = 1000",
                       "BEGIN",
                       "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, npApplTypeId, "
                       "nTypeId, vAppName, vReceiptNo, bManualRecpt, vfkUserId) VALUES ('BR1', 906, 1, "
                       "'REF-5', 12, 1, 'Sixers', 'M-906', 1, '%CLERK%')",
                       "2:" + a.arg("REF-5"),
                       "COMMIT",
                       "2:" + a.arg("REF-5")}
        << "Another application at BR1 carries the reference REF-5 already" << apps + QStringLiteral(",REF-5")
        << files;
    QTest::newRow("renamed through another application's file on to a new one")
        << false
        << QStringList{"BEGIN", c.arg("REF-X"), a.arg("REF-2"), a.arg("REF-8"), follow.arg("REF-2", "REF-8"),
                       "COMMIT"}
        << ""
        << "REF-8,REF-X,REF-3,REF-1,REG-5,REG-5"
        << "REF-8,REF-8,REF-8,REF-X,REF-9,REF-1,REG-5";
    QTest::newRow("renamed through a removed application's file on to a new one")
        << false
        << QStringList{"BEGIN", a.arg("REF-9"), a.arg("REF-8"), follow.arg("REF-9", "REF-8"), "COMMIT"}
        << filed.arg("REF-9") << "REF-8,REF-2,REF-3,REF-1,REG-5,REG-5"
        << "REF-8,REF-8,REF-8,REF-2,REF-9,REF-1,REG-5";
    QTest::newRow("a removed application's movement pointed at another file")
        << false << QStringList{follow.arg("REF-9", "REF-2")} << "permission denied" << apps << files;
    QTest::newRow("an application moved to another location")
        << false << QStringList{"UPDATE regProcessing SET cpLocCode = 'BR2' WHERE npCtrId = 901"}
        << "permission denied" << apps << files;
    QTest::newRow("an application made an upgrading, which shares references")
        << false
        << QStringList{"BEGIN", "UPDATE regProcessing SET npApplTypeId = 12 WHERE npCtrId = 902",
                       c.arg("REF-1"), "COMMIT"}
        << "permission denied" << apps << files;
    QTest::newRow("an upgrading's registration number renamed by itself")
        << false
        << QStringList{"UPDATE regProcessing SET vCtrRefNo = 'REF-4' WHERE npCtrId = 905 AND npRegProcId = 2"}
        << "registration number: it is not renamed by itself" << apps << files;
    QTest::newRow("a registration renamed away from its upgrading")
        << false
        << QStringList{"UPDATE regProcessing SET vCtrRefNo = 'REF-4' WHERE npCtrId = 905 AND npRegProcId = 1"}
        << "carries the reference REG-5 too" << apps << files;
    QTest::newRow("a new application under a removed application's file")
        << false
        << QStringList{"INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, npApplTypeId, "
                       "vfkUserId) VALUES ('BR1', 906, 1, 'REF-9', 11, '%CLERK%')"}
        << "a new application does not take another's file" << apps << files;
    QTest::newRow("another contractor's upgrading under an application's reference")
        << false
        << QStringList{"INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, npApplTypeId, "
                       "vfkUserId) VALUES ('BR1', 906, 1, 'REF-1', 12, '%CLERK%')"}
        << "An application of another contractor at BR1 carries the reference REF-1" << apps << files;
    QTest::newRow("the contractor's review under his registration's reference")
        << false
        << QStringList{"INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, npApplTypeId, "
                       "nTypeId, vAppName, vReceiptNo, bManualRecpt, vfkUserId) VALUES ('BR1', 905, 3, "
                       "'REG-5', 15, 1, 'Fivers', 'M-905', 1, '%CLERK%')"}
        << "" << apps + QStringLiteral(",REG-5") << files;
    QTest::newRow("renamed where the session does not see what others filed meanwhile")
        << false << QStringList{"BEGIN ISOLATION LEVEL REPEATABLE READ", a.arg("REF-7"), "COMMIT"}
        << "only in a read committed transaction" << apps << files;
    QTest::newRow("not even the supervisor re-files a movement: no window does")
        << true << QStringList{"UPDATE regFileMvmtDtls SET vRefNo = 'REF-2' WHERE npFileMvmtId = %OTHERS%"}
        << "permission denied" << apps << files;
}

void TestServerRoles::aFileFollowsItsApplicationWhateverAClerkTries()
{
    QFETCH(bool, supervisor);
    QFETCH(QStringList, statements);
    QFETCH(QString, told);
    QFETCH(QString, apps);
    QFETCH(QString, files);
    const ServerRolesMovements m = serverRolesMovements();
    const QString application = QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, "
                                               "vCtrRefNo, npApplTypeId) VALUES (?, ?, ?, ?, ?)");
    for (const auto& [loc, ctr, serial, ref, type] :
         {std::tuple{"BR1", 901, 1, "REF-1", 11}, std::tuple{"BR1", 902, 1, "REF-2", 11},
          std::tuple{"BR1", 903, 1, "REF-3", 11}, std::tuple{"BR2", 904, 1, "REF-1", 11},
          std::tuple{"BR1", 905, 1, "REG-5", 11}, std::tuple{"BR1", 905, 2, "REG-5", 12}})
        QVERIFY(cnVEK().exec(application,
                             {QString::fromLatin1(loc), ctr, serial, QString::fromLatin1(ref), type}));
    // The register of contractor 905 (the applicant Fivers, whose review takes his registration
    // number) and of 906 (Sixers, another contractor, whose upgrading takes REF-5).
    QVERIFY(
        cnVEK().exec(QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc) VALUES (1, 'Civil')")));
    QVERIFY(cnVEK().exec(
        QStringLiteral("UPDATE regProcessing SET vAppName = 'Fivers', nTypeId = 1 WHERE npCtrId = 905")));
    for (const auto& [regNo, ctr, name] :
         {std::tuple{"REG-5", 905, "Fivers"}, std::tuple{"REF-5", 906, "Sixers"}})
        QVERIFY(cnVEK().exec(
            QStringLiteral("INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, "
                           "nfkTypeId, bActive) VALUES ('BR1', ?, ?, ?, 1, 1)"),
            {QString::fromLatin1(regNo), ctr, QString::fromLatin1(name)}));
    for (const auto& [loc, ref] : {std::pair{"BR1", "REF-2"}, std::pair{"BR1", "REF-9"},
                                   std::pair{"BR2", "REF-1"}, std::pair{"BR1", "REG-5"}})
        QVERIFY(cnVEK().exec(QStringLiteral("INSERT INTO regFileMvmtDtls (cpLocCode, vRefNo, dSent_Date, "
                                            "nfkSenderId, nfkSentto) VALUES (?, ?, '2024-03-01', 7, 8)"),
                             {QString::fromLatin1(loc), QString::fromLatin1(ref)}));
    const QString before = serverRolesFiles();
    if (supervisor)
        QVERIFY(RoleStore(cnVEK()).grant(m_users.clerk.id, kFileMovementSupervisorModule));
    const QList<std::pair<QString, QString>> names{{QStringLiteral("OTHERS"), QString::number(m.others)},
                                                   {QStringLiteral("CLERK"), m_users.clerk.id}};
    DbError e;
    std::unique_ptr<Connection> sessions[2];
    for (auto& session : sessions) {
        session = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
        QVERIFY2(session, qPrintable(e.message()));
    }
    bool inTransaction[2] = {false, false};
    QStringList refusals;
    for (QString sql : std::as_const(statements)) {
        const int s = sql.startsWith(QLatin1String("2:")) ? 1 : 0;
        if (s == 1)
            sql = sql.mid(2);
        Connection& cn = *sessions[s];
        sql = withNames(sql, names);
        const bool step = inTransaction[s] && !sql.startsWith(QLatin1String("COMMIT"));
        if (step)
            QVERIFY(cn.exec(QStringLiteral("SAVEPOINT route")));
        if (!cn.exec(sql, {}, &e))
            refusals << sql + QStringLiteral(": ") + e.text.section(QLatin1Char('\n'), 0, 0);
        if (step)
            QVERIFY(
                cn.exec(e ? QStringLiteral("ROLLBACK TO SAVEPOINT route") : QStringLiteral("RELEASE route")));
        if (sql.startsWith(QLatin1String("BEGIN")))
            inTransaction[s] = true;
        else if (sql.startsWith(QLatin1String("COMMIT")))
            inTransaction[s] = false;
        e = DbError();
    }
    for (auto& session : sessions)
        session.reset();
    // Where the files are, first: what the route was after.
    QCOMPARE(serverRolesFiles(), files);
    QCOMPARE(test::sql(QStringLiteral("SELECT string_agg(vCtrRefNo, ',' ORDER BY npCtrId, npRegProcId) FROM "
                                      "regProcessing"))
                 .toString(),
             apps);
    if (!told.isEmpty())
        QVERIFY2(refusals.join(QLatin1Char('\n')).contains(told),
                 qPrintable(refusals.join(QLatin1Char('\n'))));
    // A movement that followed its application carries the clerk and the day it moved (also one
    // that followed it there and back); one the supervisor re-filed is his to stamp.
    const QStringList was = before.split(QLatin1Char(','));
    const QStringList now = files.split(QLatin1Char(','));
    const QStringList stamps =
        test::sql(
            QStringLiteral("SELECT string_agg(CASE WHEN vfkUserId IS NULL THEN '-' WHEN dLast_Update_date = "
                           "current_date THEN lower(vfkUserId) ELSE 'another day' END, ',' ORDER BY "
                           "npFileMvmtId) FROM regFileMvmtDtls"))
            .toString()
            .split(QLatin1Char(','));
    QCOMPARE(stamps.size(), was.size());
    const QString clerkStamp = roles::roleName(m_users.clerk.id);
    for (qsizetype i = 0; i < was.size(); ++i) {
        const bool moved = was.at(i) != now.at(i) && !supervisor;
        QVERIFY2(stamps.at(i) == clerkStamp || (!moved && stamps.at(i) == QLatin1String("-")),
                 qPrintable(QStringLiteral("movement %1: %2").arg(i).arg(stamps.at(i))));
    }
}

// The change of basic information as the program makes it, in the clerk's own session: the
// application's file follows it (movements of the reference at another location stay), every
// other row of the reference is renamed by the clerk's own rights; a new reference under which
// movements are filed at the application's location is refused before anything is written.
void TestServerRoles::theProgramsRenameCarriesTheFileAsAClerk_data()
{
    QTest::addColumn<QString>("filedAt"); // a movement is filed under the new reference there; empty: none
    QTest::addColumn<bool>("renamed");
    QTest::newRow("the file follows") << "" << true;
    QTest::newRow("a file of the new reference at another location") << "LOC2" << true;
    QTest::newRow("a file of the new reference at the application's location") << "LOC1" << false;
}

void TestServerRoles::theProgramsRenameCarriesTheFileAsAClerk()
{
    QFETCH(QString, filedAt);
    QFETCH(bool, renamed);
    const QString oldRef = QStringLiteral("PFour/0042/2004");
    const QString newRef = QStringLiteral("PFive/0042/2004");
    test::reg::seedCodes();
    const AppDetailKey app = test::reg::addApplication(QStringLiteral("LOC1"), 7, 1, oldRef);
    test::reg::addReferenceRows(QStringLiteral("LOC1"), 7, 1, oldRef);
    const QString movement =
        QStringLiteral("INSERT INTO regFileMvmtDtls (cpLocCode, vRefNo, dSent_Date, nfkSenderId, "
                       "nfkSentto) VALUES (?, ?, '2024-03-01', 7, 8)");
    QVERIFY(cnVEK().exec(movement, {QStringLiteral("LOC1"), oldRef}));
    QVERIFY(cnVEK().exec(movement, {QStringLiteral("LOC2"), oldRef}));
    if (!filedAt.isEmpty())
        QVERIFY(cnVEK().exec(movement, {filedAt, newRef}));
    const QString files = QStringLiteral("SELECT string_agg(cpLocCode || ' ' || vRefNo || ' ' || "
                                         "COALESCE(lower(vfkUserId), '-'), ',' ORDER BY "
                                         "npFileMvmtId) FROM regFileMvmtDtls");
    const QString before = test::sql(files).toString();

    DbError e;
    auto clerk = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(clerk, qPrintable(e.message()));
    BasicInfo info;
    info.app = app;
    info.name = QStringLiteral("Acme Builders Ltd");
    info.categoryId = test::reg::kCategory;
    info.classAppliedId = test::reg::kClassFive;
    info.userId = m_users.clerk.id;
    const RenameResult r = RenameReferenceNo(*clerk).save(info);
    clerk.reset();
    if (!renamed) {
        QVERIFY(!r.ok);
        QCOMPARE(r.message, renametext::kReferenceFiled.arg(newRef));
        QCOMPARE(test::sql(files).toString(), before);
        QCOMPARE(
            test::number(QStringLiteral("SELECT COUNT(*) FROM regProcessing WHERE vCtrRefNo = ?"), {oldRef}),
            1);
        return;
    }
    QVERIFY2(r.ok, qPrintable(r.message + r.error.message()));
    QCOMPARE(r.newRefNo, newRef);
    const QString clerkStamp = roles::roleName(m_users.clerk.id);
    // The fixture's movement and the test's at LOC1 follow; LOC2's is another location's file.
    QString expected = QStringLiteral("LOC1 %1 %2,LOC1 %1 %2,LOC2 %3 -").arg(newRef, clerkStamp, oldRef);
    if (!filedAt.isEmpty())
        expected += QStringLiteral(",%1 %2 -").arg(filedAt, newRef);
    QCOMPARE(test::sql(files).toString(), expected);
    const auto held = test::reg::rowsHolding(oldRef);
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        QVERIFY2(it.value() == (it.key() == QLatin1String("regFileMvmtDtls.vRefNo") ? 1 : 0),
                 qPrintable(it.key()));
}

// One clerk renames an application in a transaction he leaves open: another session's rename,
// at another location or of another reference of the same one, neither waits for him nor fails. A
// rename before both, committed, left whatever a rename leaves behind.
void TestServerRoles::aClerksOpenRenameHoldsUpNoOtherRename_data()
{
    QTest::addColumn<QString>("other"); // the other session's rename
    QTest::newRow("at another location")
        << "UPDATE regProcessing SET vCtrRefNo = 'REF-33' WHERE npCtrId = 903";
    QTest::newRow("another reference at the same location")
        << "UPDATE regProcessing SET vCtrRefNo = 'REF-22' WHERE npCtrId = 902";
}

void TestServerRoles::aClerksOpenRenameHoldsUpNoOtherRename()
{
    QFETCH(QString, other);
    const QString application = QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, "
                                               "vCtrRefNo, npApplTypeId) VALUES (?, ?, 1, ?, 11)");
    for (const auto& [loc, ctr, ref] : {std::tuple{"BR1", 901, "REF-1"}, std::tuple{"BR1", 902, "REF-2"},
                                        std::tuple{"BR2", 903, "REF-3"}, std::tuple{"BR1", 904, "REF-4"}})
        QVERIFY(cnVEK().exec(application, {QString::fromLatin1(loc), ctr, QString::fromLatin1(ref)}));
    QVERIFY(cnVEK().exec(
        QStringLiteral("INSERT INTO regFileMvmtDtls (cpLocCode, vRefNo, dSent_Date, nfkSenderId, "
                       "nfkSentto) VALUES ('BR1', 'REF-1', '2024-03-01', 7, 8)")));
    DbError e;
    auto first = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(first, qPrintable(e.message()));
    auto second = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(second, qPrintable(e.message()));
    QVERIFY2(first->exec(QStringLiteral("UPDATE regProcessing SET vCtrRefNo = 'REF-44' WHERE npCtrId = 904"),
                         {}, &e),
             qPrintable(e.message()));
    Transaction open(*first);
    QVERIFY2(first->exec(QStringLiteral("UPDATE regProcessing SET vCtrRefNo = 'REF-7' WHERE npCtrId = 901"),
                         {}, &e),
             qPrintable(e.message()));
    // His transaction keeps what it holds until he commits, after the other rename: a rename that
    // waited for him would be refused at the bound of a lock wait, never land before that.
    QVERIFY2(second->exec(other, {}, &e), qPrintable(e.message()));
    QVERIFY(open.commit());
    QCOMPARE(test::sql(QStringLiteral("SELECT vRefNo FROM regFileMvmtDtls")).toString(),
             QStringLiteral("REF-7"));
}

// Every user's role carries the server's bounds of a session, whichever client he uses: a statement
// runs at most kStatementSeconds, a transaction left idle is ended after kIdleTransactionSeconds. The
// clerk's own session has them as the server gives them (the program's session keeps them). Taken
// away by the owner, they come back with the tool's next change of the user, with a set-up and with
// the superuser's upgrade.
void TestServerRoles::everyUsersSessionIsBoundedByTheServer()
{
    const QString settings = QStringLiteral(
        "SELECT string_agg(r.rolname || ' ' || array_to_string(ARRAY(SELECT c FROM unnest(s.setconfig) c "
        "WHERE c LIKE 'statement_timeout=%' OR c LIKE 'idle_in_transaction_session_timeout=%' ORDER BY c), ' "
        "'), "
        "',' ORDER BY r.rolname) FROM pg_roles r LEFT JOIN pg_db_role_setting s ON s.setrole = r.oid AND "
        "s.setdatabase = 0 WHERE r.rolname IN (?, ?, ?)");
    const QVariantList roleNames{roles::roleName(m_users.chief.id), roles::roleName(m_users.clerk.id),
                                 roles::roleName(m_users.viewer.id)};
    QStringList each;
    for (const QVariant& role : roleNames)
        each << role.toString() +
                    QStringLiteral(" idle_in_transaction_session_timeout=%1 statement_timeout=%2")
                        .arg(dbtext::kIdleTransactionSeconds * 1000)
                        .arg(dbtext::kStatementSeconds * 1000);
    each.sort();
    QCOMPARE(test::sql(settings, roleNames).toString(), each.join(u','));

    DbError e;
    auto clerk = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(clerk, qPrintable(e.message()));
    const QString seconds =
        QStringLiteral("SELECT EXTRACT(EPOCH FROM current_setting('%1')::interval)::integer");
    QCOMPARE(clerk->scalar(seconds.arg(QLatin1String("idle_in_transaction_session_timeout"))).toInt(),
             dbtext::kIdleTransactionSeconds);
    QVERIFY(clerk->exec(QStringLiteral("RESET statement_timeout")));
    QCOMPARE(clerk->scalar(seconds.arg(QLatin1String("statement_timeout"))).toInt(),
             dbtext::kStatementSeconds);
    clerk.reset();

    const auto takenAway = [&] {
        for (const QVariant& role : roleNames)
            QVERIFY(
                roles::execFormatted(cnVEK(), QStringLiteral("ALTER ROLE %I RESET ALL"), {role.toString()}));
        QVERIFY(test::sql(settings, roleNames).toString() != each.join(u','));
    };
    takenAway();
    QVERIFY(RoleStore(cnVEK()).setActive(m_users.clerk.id, true, &e));
    QVERIFY(test::sql(settings, {roleNames.at(1), roleNames.at(1), roleNames.at(1)})
                .toString()
                .endsWith(QStringLiteral("statement_timeout=%1").arg(dbtext::kStatementSeconds * 1000)));
    QVERIFY2(RoleStore(cnVEK()).setUp(NewUser{m_users.chief.id, QStringLiteral("HQ1"), QString(), {}},
                                      m_users.chief.password, nullptr, &e),
             qPrintable(e.message()));
    QCOMPARE(test::sql(settings, roleNames).toString(), each.join(u','));
    takenAway();
    const Run r = admin({QStringLiteral("upgrade")}, {}, true);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(test::sql(settings, roleNames).toString(), each.join(u','));

    // The README's office section states the figures.
    QFile readme(test::newOfficeReadmePath());
    QVERIFY(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(readme.readAll()).simplified();
    for (const auto& [setting, figure] :
         {std::pair{"statement_timeout", dbtext::kStatementSeconds},
          std::pair{"idle_in_transaction_session_timeout", dbtext::kIdleTransactionSeconds}})
        QVERIFY2(text.contains(QStringLiteral("`%1` to %2 seconds").arg(QLatin1String(setting)).arg(figure)),
                 setting);
}

// A clerk leaves a transaction open holding a lock others need: a lock of the whole table of
// applications, which every reader waits for, or his own login role, changed, which a new password
// for him waits for (his disabling does not wait: it ends the session that holds it). The server ends his
// session once it has sat idle for the bound of his role, as the set-up gave it; here the bound is
// lowered for the test, above the administrator's wait of kLockWaitSeconds. Until then the
// administrator is told whose work holds it, not the server's catalogue; the reader waits for it
// briefly (which is the program's own limit) and goes on.
void TestServerRoles::aClerkLeftInATransactionIsEndedByTheServer_data()
{
    QTest::addColumn<QString>("held");
    QTest::newRow("the table of applications locked") << "LOCK TABLE regProcessing IN ACCESS EXCLUSIVE MODE";
    QTest::newRow("his own password changed") << "ALTER ROLE %CLERK% PASSWORD '%PASSWORD%'";
}

void TestServerRoles::aClerkLeftInATransactionIsEndedByTheServer()
{
    QFETCH(QString, held);
    const QString clerkRole = roles::roleName(m_users.clerk.id);
    QCOMPARE(
        test::sql(QStringLiteral("SELECT array_to_string(s.setconfig, ' ') FROM pg_db_role_setting s JOIN "
                                 "pg_roles r ON r.oid = s.setrole WHERE r.rolname = ? AND s.setdatabase = 0"),
                  {clerkRole})
            .toString()
            .contains(QStringLiteral("idle_in_transaction_session_timeout=%1")
                          .arg(dbtext::kIdleTransactionSeconds * 1000)),
        true);
    // Above the administrator's wait by more than the tool takes to start and sign in on a loaded
    // machine (several seconds with the server suites four at a time on one core), so that his
    // change has waited its whole time before the server ends the clerk's session.
    const int bound = dbtext::kLockWaitSeconds + 10;
    QVERIFY(roles::execFormatted(cnVEK(),
                                 QStringLiteral("ALTER ROLE %I SET idle_in_transaction_session_timeout = %L"),
                                 {clerkRole, QStringLiteral("%1s").arg(bound)}));
    auto restore = qScopeGuard([&] {
        roles::execFormatted(cnVEK(),
                             QStringLiteral("ALTER ROLE %I SET idle_in_transaction_session_timeout = %L"),
                             {clerkRole, QString::number(dbtext::kIdleTransactionSeconds * 1000)});
    });
    DbError e;
    auto clerk = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(clerk, qPrintable(e.message()));
    const int pid = clerk->scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    QVERIFY(clerk->exec(QStringLiteral("BEGIN")));
    QVERIFY2(clerk->exec(withNames(held, {{QStringLiteral("CLERK"), clerkRole},
                                          {QStringLiteral("PASSWORD"), m_users.clerk.password}}),
                         {}, &e),
             qPrintable(e.message()));
    QElapsedTimer idle;
    idle.start();
    if (held.startsWith(QLatin1String("LOCK"))) {
        auto reader = logInAs(m_users.chief.id, m_users.chief.password, &e);
        QVERIFY2(reader, qPrintable(e.message()));
        QVERIFY(!reader->exec(QStringLiteral("SELECT COUNT(*) FROM regProcessing"), {}, &e));
        QCOMPARE(e.userText(), dbtext::kLockWait.arg(dbtext::kLockWaitSeconds).arg(dbtext::kLockedAnything));
        QTRY_VERIFY_WITH_TIMEOUT(reader->exec(QStringLiteral("SELECT COUNT(*) FROM regProcessing")),
                                 bound * 1000 + test::kWaitMs);
    } else {
        const auto newPassword = [&] {
            return admin({QStringLiteral("--admin"), m_users.chief.id, QStringLiteral("set-password"),
                          m_users.clerk.id},
                         {m_users.chief.password, QStringLiteral("renewed-password")});
        };
        Run r = newPassword();
        QCOMPARE(r.exitCode, 3);
        // The record of the login roles is the server's, shared by every database: a suite running
        // beside this one may hold it too at the moment the holders are asked, and is named then.
        const QString said = r.err.trimmed();
        const QStringList many = texts::kAdministratorLockWait.arg(dbtext::kLockWaitSeconds)
                                     .arg(texts::kLockedLoginRoles, dbtext::kLockHolderUsers.arg(QChar(1)))
                                     .split(QChar(1));
        const QStringList holders =
            said.startsWith(many.value(0)) && said.endsWith(many.value(1))
                ? said.mid(many.value(0).size(), said.size() - many.value(0).size() - many.value(1).size())
                      .split(QStringLiteral(", "))
                : QStringList();
        QVERIFY2(said == texts::kAdministratorLockWait.arg(dbtext::kLockWaitSeconds)
                             .arg(texts::kLockedLoginRoles, dbtext::kLockHolderUser.arg(clerkRole)) ||
                     holders.contains(clerkRole),
                 qPrintable(said));
        QVERIFY(!r.err.contains(QLatin1String("pg_")));
        QTRY_VERIFY_WITH_TIMEOUT(
            !cnVEK().scalar(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = ?"), {pid}).isValid(),
            bound * 1000 + test::kWaitMs);
        r = newPassword();
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(!logInAs(m_users.clerk.id, m_users.clerk.password));
        QVERIFY(logInAs(m_users.clerk.id, QStringLiteral("renewed-password")));
    }
    QVERIFY2(idle.elapsed() >= (bound - 1) * 1000, qPrintable(QString::number(idle.elapsed())));
    // The server lets go of what the session held before it drops the session from its list.
    QVERIFY2(test::waitUntil([&] {
                 return !cnVEK()
                             .scalar(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = ?"), {pid})
                             .isValid();
             }),
             "the ended session stays in the server's list of sessions");
}

// A user's own temporary tables of the names the server's functions, trigger and views read (PostgreSQL
// searches a session's temporary tables first unless the path names them): whatever they hold, each
// statement comes out as it does without them. No user may make temporary tables; here the user is
// given the right, as a server's administrator might, to show that the functions heed none even so.
void TestServerRoles::aSessionsTemporaryTablesChangeNothing_data()
{
    QTest::addColumn<bool>("asChief"); // the administrator's session, else the clerk's (employee 42)
    QTest::addColumn<QStringList>("shadows");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("outcome"); // without the shadows, as outcomeOf gives it
    const QString denied = QStringLiteral("refused 42501 ERROR:  ");
    const QString ownUsers =
        QStringLiteral("CREATE TEMP TABLE security_users AS SELECT * FROM %SCHEMA%.security_users");
    const QString ownRoles =
        QStringLiteral("CREATE TEMP TABLE pg_roles AS SELECT * FROM pg_catalog.pg_roles");
    const QString outsiderAsClerk =
        QStringLiteral("UPDATE pg_roles SET rolname = CASE rolname WHEN '%OUTSIDER%' "
                       "THEN 'x' || rolname ELSE '%OUTSIDER%' END "
                       "WHERE rolname IN ('%OUTSIDER%', '%CLERK%')");
    const QString movementRefused =
        denied + QStringLiteral("Only the sender changes the sending of a movement, "
                                "and only its receiver the receipt.");

    QTest::newRow("file movement rights: a user table that makes him another employee")
        << false << QStringList{ownUsers, QStringLiteral("UPDATE security_users SET cEmp_Code = 7")}
        << "INSERT INTO regFileMvmtDtls (cpLocCode, vRefNo, dSent_Date, nfkSenderId, vSenderRemarks, "
           "nfkSentto, "
           "vRemarks) VALUES ('BR1', 'REF-1', '2024-03-02', 7, 'by SQL', 8, 'NA')"
        << denied + QStringLiteral("A movement is sent in the name of the user who sends it.");
    QTest::newRow("file movement rights: a role list that makes him the supervisor")
        << false
        << QStringList{QStringLiteral(
               "CREATE TEMP TABLE pg_roles AS SELECT oid, '%FMSUPERVISORS%'::name AS rolname "
               "FROM pg_catalog.pg_roles WHERE rolname = session_user")}
        << "UPDATE regFileMvmtDtls SET vRemarks = 'mine now' WHERE npFileMvmtId = %OTHERS%"
        << movementRefused;
    QTest::newRow("file movement rights: a class list that makes him the table's owner")
        << false
        << QStringList{QStringLiteral(
               "CREATE TEMP TABLE pg_class AS SELECT c.oid, r.oid AS relowner "
               "FROM pg_catalog.pg_class c, pg_catalog.pg_roles r "
               "WHERE c.oid = '%SCHEMA%.regfilemvmtdtls'::regclass AND r.rolname = session_user")}
        << "DELETE FROM regFileMvmtDtls WHERE npFileMvmtId = %OTHERS%"
        << denied + QStringLiteral("Only the sender of a movement may remove it.");
    QTest::newRow("his own row: user and office tables of his own")
        << false
        << QStringList{ownUsers, QStringLiteral("UPDATE security_users SET cpLocCode = 'HQ1', cEmp_Code = 7"),
                       QStringLiteral("CREATE TEMP TABLE acLocations AS SELECT * FROM %SCHEMA%.acLocations"),
                       QStringLiteral("UPDATE acLocations SET vLocName = 'Shadow office'")}
        << "SELECT format('%s %s %s', cpLocCode, COALESCE(vLocName, '-'), cEmp_Code) FROM "
           "vek_signed_in_user()"
        << "BR1 BR1 42";
    QTest::newRow("the schema's versions: a migration table of his own")
        << false
        << QStringList{QStringLiteral("CREATE TEMP TABLE vek_migrations (version INTEGER, name TEXT, "
                                      "program_release INTEGER)")}
        << "SELECT COUNT(*) > 0 FROM vek_schema_state()"
        << "true";
    QTest::newRow("the views: tables of his own under their tables' names")
        << false
        << QStringList{QStringLiteral(
                           "CREATE TEMP TABLE regProcessing AS SELECT * FROM %SCHEMA%.regProcessing"),
                       QStringLiteral("INSERT INTO regProcessing (npCtrId, npRegProcId, npApplTypeId) VALUES "
                                      "(-1, -1, 13)"),
                       QStringLiteral(
                           "CREATE TEMP TABLE regCritDistCls7 AS SELECT * FROM %SCHEMA%.regCritDistCls7"),
                       QStringLiteral(
                           "INSERT INTO regCritDistCls7 (npSno, nfkCritGrpId, fMarks) VALUES (-1, -1, 5)"),
                       QStringLiteral("CREATE TEMP TABLE regFUStaff AS SELECT * FROM %SCHEMA%.regFUStaff"),
                       QStringLiteral(
                           "INSERT INTO regFUStaff (npSno, npCtrId, vStaffName) VALUES (-1, -1, 'Shadow')")}
        << "SELECT (SELECT COUNT(*) FROM vMultiApplication WHERE CtrId = -1) + "
           "(SELECT COUNT(*) FROM vApplicationSub WHERE npCtrId = -1) + "
           "(SELECT COUNT(*) FROM vApplSub WHERE npCtrId = -1) + (SELECT COUNT(*) FROM vTempRegCtr WHERE "
           "npCtrId = -1) + "
           "(SELECT COUNT(*) FROM vCritDistTot WHERE nfkCritGrpID = -1) + "
           "(SELECT COUNT(*) FROM vStaffSubDet WHERE Name = 'Shadow')"
        << "0";
    QTest::newRow("a password: a role list that makes another role a user")
        << true << QStringList{ownRoles, outsiderAsClerk}
        << "SELECT vek_user_password('%OUTSIDER%', '%VERIFIER%')"
        << denied + QStringLiteral("The role %OUTSIDER% is not a user of this database.");
    QTest::newRow("a right: a role list that makes another role a user")
        << true << QStringList{ownRoles, outsiderAsClerk}
        << "SELECT vek_user_right('%OUTSIDER%', '%USERS%', true)"
        << denied + QStringLiteral("The role %OUTSIDER% is not a user of this database.");
    QTest::newRow("a log-in: a membership list that marks another role a user")
        << true
        << QStringList{QStringLiteral(
                           "CREATE TEMP TABLE pg_auth_members AS SELECT * FROM pg_catalog.pg_auth_members"),
                       QStringLiteral("INSERT INTO pg_auth_members (roleid, member) SELECT o.oid, k.oid "
                                      "FROM pg_catalog.pg_roles o, pg_catalog.pg_roles k "
                                      "WHERE o.rolname = '%OUTSIDER%' AND k.rolname = '%KEEPER%'")}
        << "SELECT vek_user_login('%OUTSIDER%', true)"
        << denied + QStringLiteral("The role %OUTSIDER% is not a user of this database.");
    QTest::newRow("ending sessions: a role list in which a user may not log in")
        << true
        << QStringList{ownRoles,
                       QStringLiteral("UPDATE pg_roles SET rolcanlogin = false WHERE rolname = '%CLERK%'")}
        << "SELECT vek_user_sessions_end('%CLERK%')"
        << denied + QStringLiteral("The user %CLERK% may still log in.");
    QTest::newRow("a new user: a role list without the role that exists")
        << true
        << QStringList{QStringLiteral(
               "CREATE TEMP TABLE pg_roles AS SELECT * FROM pg_catalog.pg_roles WHERE false")}
        << "SELECT vek_user_create('%CLERK%', '%VERIFIER%', 'BR1', NULL)"
        << "refused 23505 ERROR:  The user ID %CLERK% is taken already; choose another.";
}

void TestServerRoles::aSessionsTemporaryTablesChangeNothing()
{
    QFETCH(bool, asChief);
    QFETCH(QStringList, shadows);
    QFETCH(QString, sql);
    QFETCH(QString, outcome);
    const auto g = roles::groups(cnVEK());
    QVERIFY(g.has_value());
    const QString outsider = makeOutsider();
    QVERIFY(cnVEK().exec(
        QStringLiteral("INSERT INTO security_users (name, cpLocCode, bActive) VALUES (?, 'HQ1', 1)"),
        {outsider}));
    const ServerRolesMovements m = serverRolesMovements();
    const QList<std::pair<QString, QString>> names{
        {QStringLiteral("SCHEMA"), cnVEK().scalar(QStringLiteral("SELECT current_schema()")).toString()},
        {QStringLiteral("CLERK"), roles::roleName(m_users.clerk.id)},
        {QStringLiteral("OUTSIDER"), outsider},
        {QStringLiteral("USERS"), g->users},
        {QStringLiteral("KEEPER"), g->roleKeeper},
        {QStringLiteral("FMSUPERVISORS"), g->fileSupervisors},
        {QStringLiteral("VERIFIER"), passwordVerifierOf(roles::roleName(m_users.clerk.id))},
        {QStringLiteral("OTHERS"), QString::number(m.others)}};
    sql = withNames(sql, names);
    outcome = withNames(outcome, names);
    const QString rows = serverRolesMovementRows();
    const QString powers = serverRolesPowers();

    const test::ServerUser& who = asChief ? m_users.chief : m_users.clerk;
    QVERIFY(roles::execFormatted(cnVEK(), QStringLiteral("GRANT TEMPORARY ON DATABASE %I TO %I"),
                                 {test::currentDataSource().dbName, roles::roleName(who.id)}));
    DbError e;
    auto session = logInAs(who.id, who.password, &e);
    QVERIFY2(session, qPrintable(e.message()));
    QCOMPARE(outcomeOf(*session, sql), outcome);
    for (const QString& shadow : std::as_const(shadows))
        QVERIFY2(session->exec(withNames(shadow, names), {}, &e), qPrintable(e.message()));
    QCOMPARE(outcomeOf(*session, sql), outcome);
    session.reset();
    QCOMPARE(serverRolesMovementRows(), rows);
    QCOMPARE(serverRolesPowers(), powers);
}

// Every function of the schema that is not an extension's (and so every trigger's function) names
// its search_path, with the session's temporary tables last and pg_catalog, where named, first; but
// one whose body is bound when it is made (SQL of the standard's form, whose names are resolved then
// and never looked up when it runs), which the planner inlines only while it names none.
void TestServerRoles::everyFunctionOfTheSchemaKeepsTemporaryTablesLast()
{
    QSqlQuery q(cnVEK().database());
    QVERIFY(cnVEK().exec(
        q, QStringLiteral("SELECT p.proname, COALESCE((SELECT substr(c, 13) FROM unnest(p.proconfig) c "
                          "WHERE c LIKE 'search_path=%'), ''), p.prosqlbody IS NOT NULL FROM pg_proc p "
                          "WHERE p.pronamespace = current_schema()::regnamespace AND NOT EXISTS (SELECT 1 "
                          "FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid "
                          "AND d.deptype = 'e') ORDER BY 1")));
    QStringList functions;
    while (q.next()) {
        const QString name = q.value(0).toString();
        functions << name;
        if (q.value(2).toBool())
            continue;
        QStringList path = q.value(1).toString().split(QLatin1Char(','));
        for (QString& entry : path)
            entry = entry.trimmed();
        QVERIFY2(path.constLast() == QLatin1String("pg_temp"),
                 qPrintable(name + QStringLiteral(": ") + path.join(u',')));
        QVERIFY2(path.indexOf(QLatin1String("pg_catalog")) <= 0,
                 qPrintable(name + QStringLiteral(": ") + path.join(u',')));
    }
    QVERIFY(functions.contains(QLatin1String("vek_file_movement_rights")));
    QVERIFY(functions.contains(QLatin1String("vek_user_create")));
    QCOMPARE(
        cnVEK()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                                   "JOIN pg_proc p ON p.oid = t.tgfoid WHERE NOT t.tgisinternal "
                                   "AND c.relnamespace = current_schema()::regnamespace "
                                   "AND p.pronamespace <> current_schema()::regnamespace"))
            .toInt(),
        0);
}

// A user row names another program's login role (an administrator may no longer write one, but
// one of an earlier version could), and the superuser sets the database up again (as after an
// upgrade): the role is still none of this database's users.
void TestServerRoles::anotherSetUpTakesOverNoRoleAnAdministratorNames()
{
    const auto g = roles::groups(cnVEK());
    const QString outsider = makeOutsider();
    const QString before = passwordVerifierOf(outsider);
    DbError e;
    auto chief = logInAs(m_users.chief.id, m_users.chief.password, &e);
    QVERIFY2(chief, qPrintable(e.message()));
    const QString row =
        QStringLiteral("INSERT INTO security_users (name, cpLocCode, bActive) VALUES (?, 'HQ1', 1)");
    QVERIFY(!chief->exec(row, {outsider}, &e));
    QCOMPARE(e.number, QStringLiteral("42501"));
    QVERIFY2(cnVEK().exec(row, {outsider}, &e), qPrintable(e.message()));
    QVERIFY2(RoleStore(cnVEK()).setUp(NewUser{m_users.chief.id, QStringLiteral("HQ1"), QString(), {}},
                                      m_users.chief.password, nullptr, &e),
             qPrintable(e.message()));

    const QString verifier = passwordVerifierOf(roles::roleName(m_users.clerk.id));
    for (const QString& sql :
         {QStringLiteral("SELECT vek_user_password('%1', '%2')").arg(outsider, verifier),
          QStringLiteral("SELECT vek_user_right('%1', '%2', true)").arg(outsider, g->users)}) {
        QVERIFY2(!chief->exec(sql, {}, &e), qPrintable(sql));
        QCOMPARE(e.number, QStringLiteral("42501"));
    }
    QCOMPARE(passwordVerifierOf(outsider), before);
    QVERIFY(logInAs(outsider, QStringLiteral("outsider-password")));
}

// The names a user's login role may not have: the program's groups of any database, and the
// server's own. An administrator asks the keeper's function directly, as psql would.
void TestServerRoles::noUserTakesTheNameOfAGroupOrOfTheServer_data()
{
    QTest::addColumn<QStringList>("names"); // each asked for on its own
    QTest::addColumn<bool>("allowed");
    const QString p = test::serverUserId(QString());
    QTest::newRow("the groups of a database set up later, or of another")
        << QStringList{p + "vekb_owner", p + "otherdb_admin", p + "otherdb_reg", p + "otherdb_fmsupervisor",
                       p + "otherdb_rolekeeper"}
        << false;
    QTest::newRow("the server's own names: its first superuser's, those that stand for a role")
        << QStringList{"postgres", "current_user", "session_user", "current_role", "public", "none"} << false;
    QTest::newRow("names that only look like a group's")
        << QStringList{p + "sysadmin", p + "reg_admins", p + "owner_x"} << true;
}

void TestServerRoles::noUserTakesTheNameOfAGroupOrOfTheServer()
{
    QFETCH(QStringList, names);
    QFETCH(bool, allowed);
    DbError e;
    auto chief = logInAs(m_users.chief.id, m_users.chief.password, &e);
    QVERIFY2(chief, qPrintable(e.message()));
    const QString verifier = passwordVerifierOf(roles::roleName(m_users.clerk.id));
    for (const QString& name : std::as_const(names)) {
        auto exists = [&name] {
            return cnVEK()
                       .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = ?"), {name})
                       .toInt() > 0;
        };
        const bool existed = exists();
        const bool created =
            chief->exec(QStringLiteral("SELECT vek_user_create(?, ?, 'HQ1', NULL)"), {name, verifier}, &e);
        const bool existsAfter = exists();
        // A role of the server's own names that the test made: gone again, whatever the outcome.
        if (!existed && existsAfter && !name.startsWith(test::serverUserId(QString())))
            roles::execFormatted(cnVEK(), QStringLiteral("DROP ROLE %I"), {name});
        QVERIFY2(created == allowed, qPrintable(name));
        if (!allowed) {
            QVERIFY2(e.number == QLatin1String("42501"),
                     qPrintable(name + QStringLiteral(": ") + e.message()));
            QVERIFY2(existsAfter == existed, qPrintable(name));
        }
    }
}

// A set-up refuses roles of its groups' names that it cannot have made or whose members it did
// not grant, names the role, and changes nothing; a migration does not act as such an owner group.
void TestServerRoles::aSetUpTakesNoGroupItDidNotMake_data()
{
    QTest::addColumn<bool>("setUpBefore");
    QTest::addColumn<QStringList>("squat"); // run by the superuser
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("reason");
    QTest::newRow("an owner group that can log in")
        << false << QStringList{"CREATE ROLE %OWNER% LOGIN PASSWORD 'squatter-password'"} << "%OWNER%"
        << texts::kGroupLogsIn;
    QTest::newRow("the three groups made by another before the set-up")
        << false << QStringList{"CREATE ROLE %OWNER%", "CREATE ROLE %USERS%", "CREATE ROLE %ADMINS%"}
        << "%ADMINS%" << texts::kGroupNotMade;
    QTest::newRow("a role keeper made by another")
        << false << QStringList{"CREATE ROLE %KEEPER%"} << "%KEEPER%" << texts::kGroupNotMade;
    QTest::newRow("a file movement supervisors' group that can log in")
        << true << QStringList{"ALTER ROLE %FMSUPERVISORS% LOGIN"} << "%FMSUPERVISORS%"
        << texts::kGroupLogsIn;
    QTest::newRow("an owner group an administrator with the old right to create roles joined")
        << true
        << QStringList{"ALTER ROLE %ADMINS% CREATEROLE", "SET ROLE %ADMINS%", "GRANT %OWNER% TO %CHIEF%",
                       "RESET ROLE"}
        << "%OWNER%" << texts::kGroupForeignMember;
}

void TestServerRoles::aSetUpTakesNoGroupItDidNotMake()
{
    QFETCH(bool, setUpBefore);
    QFETCH(QStringList, squat);
    QFETCH(QString, role);
    QFETCH(QString, reason);
    if (setUpBefore)
        m_users = test::setUpServerUsers();
    const roles::Groups g = *roles::groups(cnVEK());
    const QString chief = test::serverUserId(QStringLiteral("chief"));
    const QList<std::pair<QString, QString>> names{{QStringLiteral("OWNER"), g.owner},
                                                   {QStringLiteral("USERS"), g.users},
                                                   {QStringLiteral("ADMINS"), g.admins},
                                                   {QStringLiteral("KEEPER"), g.roleKeeper},
                                                   {QStringLiteral("FMSUPERVISORS"), g.fileSupervisors},
                                                   {QStringLiteral("CHIEF"), chief}};
    for (const QString& sql : std::as_const(squat))
        QVERIFY(cnVEK().exec(withNames(sql, names)));
    role = withNames(role, names);
    const QString powers = serverRolesPowers();

    DbError e;
    QVERIFY(!RoleStore(cnVEK()).setUp(NewUser{chief, QStringLiteral("HQ1"), QString(), {}},
                                      QStringLiteral("chief-password"), nullptr, &e));
    QCOMPARE(e.text, texts::kGroupRefused.arg(role, reason));
    QCOMPARE(serverRolesPowers(), powers);
    if (setUpBefore)
        return;
    // Nor does the next migration hand what it makes to a group of that name.
    const auto newer = test::newerProgram();
    Connection owner(QStringLiteral("squatted_upgrade"), test::currentDataSource());
    QVERIFY2(Migrator(schema::migrationFolders()).migrate(owner, &e), qPrintable(e.message()));
    QCOMPARE(
        cnVEK()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_class c JOIN pg_roles r ON r.oid = c.relowner "
                                   "WHERE c.relnamespace = current_schema()::regnamespace AND r.rolname IN "
                                   "(?, ?, ?, ?)"),
                    {g.owner, g.users, g.admins, g.roleKeeper})
            .toInt(),
        0);
    QVERIFY(!cnVEK()
                 .scalar(QStringLiteral(
                             "SELECT has_table_privilege(r.oid, 'reglatetable', 'SELECT') FROM pg_roles r "
                             "WHERE r.rolname = ?"),
                         {g.users})
                 .toBool());
    QCOMPARE(serverRolesPowers(), powers);
}

// Whoever the set-up makes the first administrator, the keeper's functions take him as a user of
// the database, as every administrator's later changes need; a role they would not take is refused
// at the set-up and left as it was.
void TestServerRoles::theFirstAdministratorIsAUserLikeAnyOther_data()
{
    QTest::addColumn<QString>("admin");
    QTest::addColumn<QStringList>("before"); // run by the superuser
    QTest::addColumn<bool>("allowed");
    QTest::newRow("a new user id") << "boss" << QStringList() << true;
    QTest::newRow("the first administrator again") << "chief" << QStringList() << true;
    QTest::newRow("a plain login role of the server")
        << "plain" << QStringList{"CREATE ROLE %ADMIN% LOGIN PASSWORD 'plain-password'"} << true;
    QTest::newRow("a user of another database")
        << "elsewhere"
        << QStringList{"CREATE ROLE %PREFIX%otherdb_rolekeeper", "CREATE ROLE %PREFIX%otherdb_reg",
                       "CREATE ROLE %ADMIN% LOGIN PASSWORD 'elsewhere-password'",
                       "GRANT %ADMIN% TO %PREFIX%otherdb_rolekeeper", "GRANT %PREFIX%otherdb_reg TO %ADMIN%"}
        << false;
    QTest::newRow("a role with a power of its own")
        << "maker" << QStringList{"CREATE ROLE %ADMIN% LOGIN CREATEDB PASSWORD 'maker-password'"} << false;
    QTest::newRow("the first administrator again, his password expired by the owner")
        << "chief" << QStringList{"ALTER ROLE %ADMIN% VALID UNTIL '2001-01-01'"} << true;
}

void TestServerRoles::theFirstAdministratorIsAUserLikeAnyOther()
{
    QFETCH(QString, admin);
    QFETCH(QStringList, before);
    QFETCH(bool, allowed);
    admin = test::serverUserId(admin);
    const QList<std::pair<QString, QString>> names{{QStringLiteral("ADMIN"), admin},
                                                   {QStringLiteral("PREFIX"), test::serverUserId(QString())}};
    for (const QString& sql : std::as_const(before))
        QVERIFY(cnVEK().exec(withNames(sql, names)));
    const QString powers = serverRolesPowers();

    DbError e;
    const bool done = RoleStore(cnVEK()).setUp(NewUser{admin, QStringLiteral("HQ1"), QString(), {}},
                                               QStringLiteral("boss-password"), nullptr, &e);
    QCOMPARE(done, allowed);
    if (!allowed) {
        QCOMPARE(e.text, texts::kRoleOfAnother.arg(admin));
        QCOMPARE(serverRolesPowers(), powers);
        return;
    }
    auto session = logInAs(admin, QStringLiteral("boss-password"), &e);
    QVERIFY2(session, qPrintable(e.message()));
    RoleStore store(*session);
    for (const QString& module : {kFileMovementSupervisorModule, kRegistrationModule}) {
        QVERIFY2(store.revoke(admin, module, &e) && !store.hasRight(admin, module), qPrintable(e.message()));
        QVERIFY2(store.grant(admin, module, &e) && store.hasRight(admin, module), qPrintable(e.message()));
    }
    QVERIFY2(store.setPassword(admin, QStringLiteral("renewed-password"), &e), qPrintable(e.message()));
    QVERIFY(logInAs(admin, QStringLiteral("renewed-password")));
}

// A database set up when its administrators still created the login roles themselves: setting it
// up again takes their users over once, and administrators then manage them through the keeper.
void TestServerRoles::aDatabaseSetUpBeforeTheKeeperKeepsItsUsers()
{
    const roles::Groups g = *roles::groups(cnVEK());
    QVERIFY(roles::execGenerated(cnVEK(),
                                 QStringLiteral("SELECT format('REVOKE %I FROM %I', r.rolname, k.rolname) "
                                                "FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.roleid "
                                                "JOIN pg_roles k ON k.oid = m.member WHERE k.rolname = ?"),
                                 {g.roleKeeper}));
    for (const QString& sql : {QStringLiteral("DROP OWNED BY %I"), QStringLiteral("DROP ROLE %I")})
        QVERIFY(roles::execFormatted(cnVEK(), sql, {g.roleKeeper}));
    QVERIFY(roles::execFormatted(cnVEK(), QStringLiteral("ALTER ROLE %I CREATEROLE"), {g.admins}));

    DbError e;
    QVERIFY2(RoleStore(cnVEK()).setUp(NewUser{m_users.chief.id, QStringLiteral("HQ1"), QString(), {}},
                                      m_users.chief.password, nullptr, &e),
             qPrintable(e.message()));
    auto chief = logInAs(m_users.chief.id, m_users.chief.password, &e);
    QVERIFY2(chief, qPrintable(e.message()));
    QVERIFY2(RoleStore(*chief).setPassword(m_users.clerk.id, QStringLiteral("renewed-password"), &e),
             qPrintable(e.message()));
    QVERIFY(logInAs(m_users.clerk.id, QStringLiteral("renewed-password")));
    QVERIFY2(RoleStore(*chief).grant(m_users.viewer.id, kRegistrationModule, &e), qPrintable(e.message()));
    QVERIFY(!cnVEK()
                 .scalar(QStringLiteral("SELECT rolcreaterole FROM pg_roles WHERE rolname = ?"), {g.admins})
                 .toBool());
}

// An administrator in psql changes the users as the tool does, through the keeper's functions, or
// not at all: every user's login role keeps its row of security_users and every row its role, the
// row active exactly while the role may log in, whatever he types.
void TestServerRoles::theUsersRowsGoWithTheirLoginRoles_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("state"); // the refusal's SQLSTATE; empty: done
    const QString denied = QStringLiteral("42501");
    QTest::newRow("a user made with the keeper's function gets his row")
        << "SELECT vek_user_create('%PREFIX%ghost', '%VERIFIER%', 'BR1', NULL)"
        << "";
    QTest::newRow("a user made without a row: no such function")
        << "SELECT vek_user_create('%PREFIX%ghost', '%VERIFIER%')"
        << "42883";
    QTest::newRow("a user whose role name the server would cut")
        << "SELECT vek_user_create('%LONG%', '%VERIFIER%', 'BR1', NULL)" << denied;
    QTest::newRow("a user at a location not recorded")
        << "SELECT vek_user_create('%PREFIX%ghost', '%VERIFIER%', 'ZZ', NULL)"
        << "23503";
    QTest::newRow("a user's row removed")
        << "DELETE FROM security_users WHERE lower(name) = '%CLERK%'" << denied;
    QTest::newRow("a row for nobody")
        << "INSERT INTO security_users (name, cpLocCode, bActive) VALUES ('%PREFIX%ghost', 'BR1', 1)"
        << denied;
    QTest::newRow("a user disabled by his row alone")
        << "UPDATE security_users SET bActive = 0 WHERE lower(name) = '%CLERK%'" << denied;
    QTest::newRow("a user renamed by his row")
        << "UPDATE security_users SET name = '%PREFIX%other' WHERE lower(name) = '%CLERK%'" << denied;
    QTest::newRow("a user's row removed with the keeper's function")
        << "SELECT vek_user_row_remove('%CLERK%')"
        << "55000";
    QTest::newRow("a user disabled with the keeper's function, his row with him")
        << "SELECT vek_user_login('%CLERK%', false)"
        << "";
    QTest::newRow("a user's employee code changed, as set-employee does")
        << "UPDATE security_users SET cEmp_Code = 7 WHERE lower(name) = '%CLERK%'"
        << "";
    QTest::newRow("a user moved to another office, which no command of the tool does")
        << "UPDATE security_users SET cpLocCode = 'HQ1' WHERE lower(name) = '%CLERK%'" << denied;
}

void TestServerRoles::theUsersRowsGoWithTheirLoginRoles()
{
    QFETCH(QString, sql);
    QFETCH(QString, state);
    const auto g = roles::groups(cnVEK());
    // 63 characters, 64 bytes: one letter takes two.
    QString longId = test::serverUserId(QStringLiteral("\u00E9"));
    longId += QString(63 - longId.size(), QLatin1Char('x'));
    sql =
        withNames(sql, {{QStringLiteral("PREFIX"), test::serverUserId(QString())},
                        {QStringLiteral("CLERK"), roles::roleName(m_users.clerk.id)},
                        {QStringLiteral("LONG"), longId},
                        {QStringLiteral("VERIFIER"), passwordVerifierOf(roles::roleName(m_users.clerk.id))}});
    DbError e;
    auto chief = logInAs(m_users.chief.id, m_users.chief.password, &e);
    QVERIFY2(chief, qPrintable(e.message()));
    const bool ran = chief->exec(sql, {}, &e);
    QVERIFY2(ran == state.isEmpty(), qPrintable(e.message()));
    if (!ran)
        QCOMPARE(e.number, state);
    QCOMPARE(
        test::number(
            QStringLiteral("SELECT COUNT(*) FROM (SELECT r.rolname::text AS rolname, r.rolcanlogin FROM "
                           "pg_auth_members m "
                           "JOIN pg_roles k ON k.oid = m.member JOIN pg_roles r ON r.oid = m.roleid WHERE "
                           "k.rolname = ?) u "
                           "FULL JOIN security_users s ON lower(s.name::text) = u.rolname "
                           "WHERE u.rolname IS NULL OR s.name IS NULL OR (s.bActive = 1) <> u.rolcanlogin"),
            {g->roleKeeper}),
        0);
    QCOMPARE(test::number(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE starts_with(rolname, ?)"),
                          {longId.left(20)}),
             0);
}

// list-users shows the users as the server has them: a user's login role without a row (a hidden
// administrator, as a superuser may leave one) and a row that names no user, each with its mend;
// the tool manages the one and mends both.
void TestServerRoles::listUsersShowsEveryLoginRoleAndEveryRow()
{
    const auto g = roles::groups(cnVEK());
    const QString ghost = test::serverUserId(QStringLiteral("ghost"));
    const QString stray = test::serverUserId(QStringLiteral("stray"));
    const QString chiefPassword = m_users.chief.password;
    QVERIFY(cnVEK().exec(QStringLiteral("SELECT vek_user_create(?, ?, 'BR1', NULL)"),
                         {ghost, passwordVerifierOf(roles::roleName(m_users.chief.id))}));
    for (const QString& group : {g->users, g->admins})
        QVERIFY(cnVEK().exec(QStringLiteral("SELECT vek_user_right(?, ?, true)"), {ghost, group}));
    QVERIFY(cnVEK().exec(QStringLiteral("DELETE FROM security_users WHERE name = ?"), {ghost}));
    QVERIFY(cnVEK().exec(
        QStringLiteral("INSERT INTO security_users (name, cpLocCode, bActive) VALUES (?, 'BR1', 1)"),
        {stray}));
    QVERIFY(RoleStore(cnVEK()).grant(m_users.clerk.id, kFileMovementSupervisorModule));

    const QStringList asChief{QStringLiteral("--admin"), m_users.chief.id};
    Run r = admin(asChief + QStringList{QStringLiteral("list-users")}, {chiefPassword});
    QCOMPARE(r.exitCode, 0);
    QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    for (const QString& line :
         {m_users.chief.id + QStringLiteral("\tHQ1\tactive\tADMIN,REG"),
          m_users.clerk.id + QStringLiteral("\tBR1\tactive\tFMSUPERVISOR,REG"),
          m_users.viewer.id + QStringLiteral("\tBR1\tactive\t"),
          ghost + QStringLiteral("\t\tactive\tADMIN,REG\t") + texts::kNoUserRow.arg(ghost),
          stray + QStringLiteral("\tBR1\tno login role\t\t") +
              texts::kNoLoginRole.arg(stray, QStringLiteral("BR1"))})
        QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" in\n") + r.out));

    // The tool finds the hidden administrator as the server does: he administers; his right is
    // revoked and he is disabled like anyone.
    r = admin({QStringLiteral("--admin"), ghost, QStringLiteral("add-location"), QStringLiteral("BR9")},
              {chiefPassword});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    for (const QStringList& command : {QStringList{QStringLiteral("revoke"), ghost, QStringLiteral("ADMIN")},
                                       QStringList{QStringLiteral("disable-user"), ghost}}) {
        r = admin(asChief + command, {chiefPassword});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    }
    RoleStore store(cnVEK());
    QVERIFY(!store.hasRight(ghost, kAdministrationModule));
    QVERIFY(!logInAs(ghost, chiefPassword));

    // Mended: the role's row is written (his password and rights stay: no password is read), the
    // row that names nobody removed; a user's row goes only with him.
    r = admin(asChief + QStringList{QStringLiteral("add-user"), ghost, QStringLiteral("--location"),
                                    QStringLiteral("BR1")},
              {chiefPassword});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    r = admin(asChief + QStringList{QStringLiteral("remove-row"), stray}, {chiefPassword});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    r = admin(asChief + QStringList{QStringLiteral("remove-row"), m_users.clerk.id}, {chiefPassword});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err.trimmed(),
             QStringLiteral("The row of %1 is that of a user of this database, which stays as long as his "
                            "login role: disable him instead.")
                 .arg(m_users.clerk.id));
    r = admin(asChief + QStringList{QStringLiteral("list-users")}, {chiefPassword});
    lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines.contains(ghost + QStringLiteral("\tBR1\tdisabled\tREG")), qPrintable(r.out));
    for (const QString& line : std::as_const(lines))
        QCOMPARE(line.count(QLatin1Char('\t')), 3);
}

// The owner gives the program's rights in psql, not through the tool: list-users shows every login
// role that holds one, directly or through another role, with the owner's mend, which works.
void TestServerRoles::listUsersShowsEveryRoleThatHoldsARight_data()
{
    QTest::addColumn<QStringList>("grants"); // the owner's
    QTest::addColumn<QString>("line");       // as list-users shows the role
    QTest::addColumn<QString>("mended");     // the role's line after the mend; empty: not listed
    QTest::newRow("a login role made a member of the users' group")
        << QStringList{"CREATE ROLE %PREFIX%bob LOGIN", "GRANT %USERS% TO %PREFIX%bob"}
        << "%PREFIX%bob\t\tactive\tREG\t%OUTSIDE:REVOKE %USERS% FROM %PREFIX%bob%"
        << "";
    QTest::newRow("a user made an administrator through a middle group")
        << QStringList{"CREATE ROLE %PREFIX%middle", "GRANT %ADMINS% TO %PREFIX%middle",
                       "GRANT %PREFIX%middle TO %CLERK%"}
        << "%CLERKID%\tBR1\tactive\tADMIN,REG\t%OUTSIDE:REVOKE %PREFIX%middle FROM %CLERK%%"
        << "%CLERKID%\tBR1\tactive\tREG";
    QTest::newRow("a login role an administrator through a middle group")
        << QStringList{"CREATE ROLE %PREFIX%middle", "GRANT %ADMINS% TO %PREFIX%middle",
                       "CREATE ROLE %PREFIX%carl LOGIN IN ROLE %PREFIX%middle"}
        << "%PREFIX%carl\t\tactive\tADMIN\t%OUTSIDE:REVOKE %ADMINS% FROM %PREFIX%middle%"
        << "";
}

void TestServerRoles::listUsersShowsEveryRoleThatHoldsARight()
{
    QFETCH(QStringList, grants);
    QFETCH(QString, line);
    QFETCH(QString, mended);
    const auto g = roles::groups(cnVEK());
    const QList<std::pair<QString, QString>> names{
        {QStringLiteral("PREFIX"), test::serverUserId(QString())},
        {QStringLiteral("USERS"), g->users},
        {QStringLiteral("ADMINS"), g->admins},
        {QStringLiteral("CLERKID"), m_users.clerk.id},
        {QStringLiteral("CLERK"), roles::roleName(m_users.clerk.id)}};
    for (const QString& sql : std::as_const(grants))
        QVERIFY(cnVEK().exec(withNames(sql, names)));
    line = withNames(line, names);
    const qsizetype outside = line.indexOf(QLatin1String("%OUTSIDE:"));
    const QString mend = line.mid(outside + 9, line.size() - outside - 10);
    line = line.left(outside) + texts::kOutsideKeeper.arg(mend);
    mended = withNames(mended, names);
    const QString user = line.section(QLatin1Char('\t'), 0, 0);

    const QStringList asChief{QStringLiteral("--admin"), m_users.chief.id};
    Run r = admin(asChief + QStringList{QStringLiteral("list-users")}, {m_users.chief.password});
    QCOMPARE(r.exitCode, 0);
    QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" in\n") + r.out));

    for (const QString& statement : mend.split(QStringLiteral("; ")))
        QVERIFY2(cnVEK().exec(statement), qPrintable(statement));
    r = admin(asChief + QStringList{QStringLiteral("list-users")}, {m_users.chief.password});
    lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList shown;
    for (const QString& l : std::as_const(lines))
        if (l.section(QLatin1Char('\t'), 0, 0) == user)
            shown << l;
    QCOMPARE(shown, mended.isEmpty() ? QStringList() : QStringList{mended});
    QVERIFY(!RoleStore(cnVEK()).hasRight(user, kAdministrationModule) || user == m_users.chief.id);
    if (!mended.isEmpty()) {
        r = admin(asChief + QStringList{QStringLiteral("revoke"), user, QStringLiteral("REG")},
                  {m_users.chief.password});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    }
}

// However an administrator asks, from the tool or psql, an active administrator remains: the
// server refuses the change that would leave none.
void TestServerRoles::theServerKeepsAnActiveAdministrator_data()
{
    QTest::addColumn<bool>("twoAdministrators"); // the clerk administers too
    QTest::addColumn<QStringList>("statements"); // the chief's in psql, one after the other
    QTest::addColumn<QString>("state");          // the last one's refusal; empty: done
    const QString revokeChief = QStringLiteral("SELECT vek_user_right('%CHIEF%', '%ADMINS%', false)");
    const QString last = QStringLiteral("55000");
    QTest::newRow("the only administrator revokes his own right")
        << false << QStringList{revokeChief} << last;
    QTest::newRow("the only administrator disables himself")
        << false << QStringList{"SELECT vek_user_login('%CHIEF%', false)"} << last;
    QTest::newRow("the other administrator's right, then his own")
        << true << QStringList{"SELECT vek_user_right('%CLERK%', '%ADMINS%', false)", revokeChief} << last;
    QTest::newRow("the other administrator disabled, then his own right")
        << true << QStringList{"SELECT vek_user_login('%CLERK%', false)", revokeChief} << last;
    QTest::newRow("both rights in one transaction")
        << true << QStringList{"BEGIN", "SELECT vek_user_right('%CLERK%', '%ADMINS%', false)", revokeChief}
        << last;
    QTest::newRow("his own right while another administrator remains")
        << true << QStringList{revokeChief} << "";
    QTest::newRow("a right neither granted nor revoked")
        << false << QStringList{"SELECT vek_user_right('%CHIEF%', '%ADMINS%', NULL)"} << "22004";
}

void TestServerRoles::theServerKeepsAnActiveAdministrator()
{
    QFETCH(bool, twoAdministrators);
    QFETCH(QStringList, statements);
    QFETCH(QString, state);
    const auto g = roles::groups(cnVEK());
    if (twoAdministrators)
        QVERIFY(RoleStore(cnVEK()).grant(m_users.clerk.id, kAdministrationModule));
    const QList<std::pair<QString, QString>> names{
        {QStringLiteral("CHIEF"), roles::roleName(m_users.chief.id)},
        {QStringLiteral("CLERK"), roles::roleName(m_users.clerk.id)},
        {QStringLiteral("ADMINS"), g->admins}};
    DbError e;
    auto chief = logInAs(m_users.chief.id, m_users.chief.password, &e);
    QVERIFY2(chief, qPrintable(e.message()));
    const QString lastStatement = withNames(statements.takeLast(), names);
    for (const QString& sql : std::as_const(statements))
        QVERIFY2(chief->exec(withNames(sql, names), {}, &e), qPrintable(e.message()));
    const bool ran = chief->exec(lastStatement, {}, &e);
    QVERIFY2(ran == state.isEmpty(), qPrintable(e.message()));
    if (!ran) {
        QCOMPARE(e.number, state);
        if (state == QLatin1String("55000"))
            QCOMPARE(e.serverMessage(), texts::kLastAdministrator);
    }
    chief.reset();
    QVERIFY(test::number(
                QStringLiteral("SELECT COUNT(*) FROM pg_auth_members m JOIN pg_roles a ON a.oid = m.roleid "
                               "JOIN pg_roles r ON r.oid = m.member WHERE a.rolname = ? AND r.rolcanlogin"),
                {g->admins}) >= 1);
}

// Two administrators take each other's right at the same moment: the second waits for the first and
// is then refused, so that one remains.
void TestServerRoles::twoAdministratorsRemovingEachOtherLeaveOne()
{
    const auto g = roles::groups(cnVEK());
    QVERIFY(RoleStore(cnVEK()).grant(m_users.clerk.id, kAdministrationModule));
    const QString revoke = QStringLiteral("SELECT vek_user_right(?, ?, false)");
    DbError e;
    auto chief = logInAs(m_users.chief.id, m_users.chief.password, &e);
    QVERIFY2(chief, qPrintable(e.message()));
    Transaction tx(*chief);
    QVERIFY2(chief->exec(revoke, {roles::roleName(m_users.clerk.id), g->admins}, &e),
             qPrintable(e.message()));
    bool clerkDone = true;
    DbError clerkError;
    const test::ServerUser clerk = m_users.clerk;
    const QString chiefRole = roles::roleName(m_users.chief.id);
    QThread* other = QThread::create([&] {
        auto session = logInAs(clerk.id, clerk.password, &clerkError);
        clerkDone = session && session->exec(revoke, {chiefRole, g->admins}, &clerkError);
    });
    other->start();
    VEK_TRY_COMPARE(test::number(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE usename = ? "
                                                "AND wait_event_type = 'Lock'"),
                                 {roles::roleName(clerk.id)}),
                    1);
    QVERIFY2(tx.commit(&e), qPrintable(e.message()));
    other->wait();
    delete other;
    QVERIFY(!clerkDone);
    QCOMPARE(clerkError.serverMessage(), texts::kLastAdministrator);
    RoleStore store(cnVEK());
    QVERIFY(store.hasRight(m_users.chief.id, kAdministrationModule));
    QVERIFY(!store.hasRight(m_users.clerk.id, kAdministrationModule));
}

// The owner let the other administrator's password expire: he logs in no more, so he is not the
// administrator who remains.
void TestServerRoles::anExpiredAdministratorIsNotTheOneKept()
{
    const auto g = roles::groups(cnVEK());
    QVERIFY(RoleStore(cnVEK()).grant(m_users.clerk.id, kAdministrationModule));
    QVERIFY(roles::execFormatted(cnVEK(), QStringLiteral("ALTER ROLE %I VALID UNTIL '2001-01-01'"),
                                 {roles::roleName(m_users.clerk.id)}));
    DbError e;
    auto chief = logInAs(m_users.chief.id, m_users.chief.password, &e);
    QVERIFY2(chief, qPrintable(e.message()));
    QVERIFY(!chief->exec(QStringLiteral("SELECT vek_user_right(?, ?, false)"),
                         {roles::roleName(m_users.chief.id), g->admins}, &e));
    QCOMPARE(e.serverMessage(), texts::kLastAdministrator);
    QVERIFY(!chief->exec(QStringLiteral("SELECT vek_user_login(?, false)"),
                         {roles::roleName(m_users.chief.id)}, &e));
    QCOMPARE(e.serverMessage(), texts::kLastAdministrator);
    // Enabled again through the keeper, he logs in and counts.
    QVERIFY2(chief->exec(QStringLiteral("SELECT vek_user_login(?, true)"),
                         {roles::roleName(m_users.clerk.id)}, &e),
             qPrintable(e.message()));
    QVERIFY(logInAs(m_users.clerk.id, m_users.clerk.password));
    QVERIFY2(chief->exec(QStringLiteral("SELECT vek_user_right(?, ?, false)"),
                         {roles::roleName(m_users.chief.id), g->admins}, &e),
             qPrintable(e.message()));
}

// A clerk opens session after session: the server stops him at the keeper's limit, in words that
// say his own sessions hold them all, and an administrator still gets in to disable him. The limit
// is on every user's role, leaves room for others, and comes back when the owner took it away: with
// the tool's next change of the user, and with a set-up.
void TestServerRoles::oneUsersSessionsLeaveRoomForTheOthers()
{
    const auto g = roles::groups(cnVEK());
    const qint64 available =
        test::number(QStringLiteral("SELECT current_setting('max_connections')::integer - "
                                    "current_setting('superuser_reserved_connections')::integer"));
    const QString limits = QStringLiteral(
        "SELECT string_agg(r.rolname || '=' || r.rolconnlimit, ',' ORDER BY r.rolname) FROM pg_roles r "
        "JOIN pg_auth_members m ON m.roleid = r.oid JOIN pg_roles k ON k.oid = m.member WHERE k.rolname = ?");
    const qint64 limit = test::number(QStringLiteral("SELECT rolconnlimit FROM pg_roles WHERE rolname = ?"),
                                      {roles::roleName(m_users.clerk.id)});
    QVERIFY2(limit >= 1 && limit * 2 <= available, qPrintable(QString::number(limit)));
    QStringList each;
    for (const test::ServerUser* u : {&m_users.chief, &m_users.clerk, &m_users.viewer})
        each << roles::roleName(u->id) + QLatin1Char('=') + QString::number(limit);
    each.sort();
    QCOMPARE(test::sql(limits, {g->roleKeeper}).toString(), each.join(u','));

    std::vector<std::unique_ptr<Connection>> sessions;
    DbError e;
    for (qint64 i = 0; i < limit; ++i) {
        sessions.push_back(logInAs(m_users.clerk.id, m_users.clerk.password, &e));
        QVERIFY2(sessions.back(), qPrintable(e.message()));
    }
    QVERIFY(!logInAs(m_users.clerk.id, m_users.clerk.password, &e));
    QVERIFY2(e.kind != DbErrorKind::LoginRefused, qPrintable(e.message()));
    QVERIFY2(e.userText().startsWith(dbtext::kOwnConnectionsInUse.section(QLatin1Char('%'), 0, 0)) &&
                 e.userText().contains(roles::roleName(m_users.clerk.id)),
             qPrintable(e.userText()));
    const Run r =
        admin({QStringLiteral("--admin"), m_users.chief.id, QStringLiteral("disable-user"), m_users.clerk.id},
              {m_users.chief.password});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    sessions.clear();

    // Taken away by the owner, the limit comes back.
    for (const test::ServerUser* u : {&m_users.clerk, &m_users.viewer})
        QVERIFY(roles::execFormatted(cnVEK(), QStringLiteral("ALTER ROLE %I CONNECTION LIMIT -1"),
                                     {roles::roleName(u->id)}));
    QVERIFY(RoleStore(cnVEK()).setActive(m_users.clerk.id, true, &e));
    QCOMPARE(test::number(QStringLiteral("SELECT rolconnlimit FROM pg_roles WHERE rolname = ?"),
                          {roles::roleName(m_users.clerk.id)}),
             limit);
    QVERIFY2(RoleStore(cnVEK()).setUp(NewUser{m_users.chief.id, QStringLiteral("HQ1"), QString(), {}},
                                      m_users.chief.password, nullptr, &e),
             qPrintable(e.message()));
    QCOMPARE(test::sql(limits, {g->roleKeeper}).toString(), each.join(u','));
}

// An administrator in psql makes a user through the keeper's function with an id the tool would
// write otherwise (a no-break space, a decomposed letter, upper case beyond ASCII in a database whose
// character type is C): the keeper writes it as the tool does, or refuses it; a user it made is
// reached by the tool through the id list-users shows.
void TestServerRoles::theKeeperWritesAUserIdAsTheToolDoes_data()
{
    QTest::addColumn<QString>("id");    // after the test's prefix
    QTest::addColumn<bool>("cType");    // in a database of its own whose character type is C
    QTest::addColumn<QString>("shown"); // as list-users shows him; empty: refused
    QTest::newRow("a trailing no-break space") << "nbsp\u00A0" << false << "nbsp";
    QTest::newRow("a trailing ideographic space") << "wide\u3000" << false << "wide";
    QTest::newRow("a decomposed letter") << "e\u0301mile" << false << "\u00E9mile";
    QTest::newRow("a no-break space inside") << "two\u00A0words" << false << "";
    QTest::newRow("a zero-width space inside") << "zero\u200Bwidth" << false << "";
    QTest::newRow("upper case beyond ASCII where the character type is C") << "\u00C9MILE" << true << "";
    QTest::newRow("lower case beyond ASCII where the character type is C")
        << "\u00E9mile" << true << "\u00E9mile";
}

void TestServerRoles::theKeeperWritesAUserIdAsTheToolDoes()
{
    QFETCH(QString, id);
    QFETCH(bool, cType);
    QFETCH(QString, shown);
    const QString prefix = test::serverUserId(QString());
    id = prefix + id;
    DataSource source = test::userlessDataSource();
    test::ServerUser boss = m_users.chief;
    QString database;
    if (cType) {
        database = test::serverUserId(QStringLiteral("ctype_c"));
        QVERIFY(test::postgresAdmin()->exec(
            QStringLiteral(
                "CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
                .arg(database)));
        DataSource owner = test::currentDataSource();
        owner.dbName = database;
        source.dbName = database;
        boss = {test::serverUserId(QStringLiteral("boss")), QStringLiteral("boss-password")};
        const Run r = test::runTool(QStringLiteral("vekreg-admin"),
                                    {QStringLiteral("--data-source"), owner.toString(),
                                     QStringLiteral("--password-stdin"), QStringLiteral("setup"), boss.id,
                                     QStringLiteral("--location"), QStringLiteral("BR1")},
                                    {boss.password});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    }
    auto dropDatabase = qScopeGuard([&] {
        if (!database.isEmpty())
            test::postgresAdmin()->exec(
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    });
    auto tool = [&](const QStringList& command) {
        return test::runTool(QStringLiteral("vekreg-admin"),
                             QStringList{QStringLiteral("--data-source"), source.toString(),
                                         QStringLiteral("--password-stdin"), QStringLiteral("--admin"),
                                         boss.id} +
                                 command,
                             {boss.password});
    };
    Run r = tool({QStringLiteral("list-users")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QStringList before = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    DbError e;
    DataSource as = source;
    as.user = roles::roleName(boss.id);
    Connection session(QStringLiteral("keeper_ids"), as);
    session.setPassword(boss.password);
    QVERIFY2(session.open(&e), qPrintable(e.message()));
    const auto g = roles::groups(session);
    const QString verifier = passwordVerifierOf(roles::roleName(boss.id));
    const bool made =
        session.exec(QStringLiteral("SELECT vek_user_create(?, ?, 'BR1', NULL)"), {id, verifier}, &e);
    QCOMPARE(made, !shown.isEmpty());
    r = tool({QStringLiteral("list-users")});
    QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : before)
        lines.removeOne(line);
    if (!made) {
        QCOMPARE(e.number, QStringLiteral("42501"));
        QCOMPARE(lines, QStringList());
        QCOMPARE(test::number(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE starts_with(rolname, ?)"),
                              {roles::roleName(id).left(prefix.size() + 3)}),
                 0);
        return;
    }
    QCOMPARE(lines.size(), 1);
    const QString listed = lines.first().section(QLatin1Char('\t'), 0, 0);
    QCOMPARE(listed, prefix + shown);
    // Made an administrator, he is reached by the id shown: his right revoked, disabled.
    QVERIFY2(session.exec(QStringLiteral("SELECT vek_user_right(?, ?, true)"),
                          {roles::roleName(listed), g->admins}, &e),
             qPrintable(e.message()));
    for (const QStringList& command : {QStringList{QStringLiteral("revoke"), listed, QStringLiteral("ADMIN")},
                                       QStringList{QStringLiteral("disable-user"), listed}}) {
        r = tool(command);
        QVERIFY2(r.exitCode == 0, qPrintable(command.join(u' ') + QStringLiteral(": ") + r.err));
    }
    QVERIFY(!RoleStore(session).hasRight(listed, kAdministrationModule));
}

// The administrators' changes go one at a time under a lock no clerk may take or hold: whatever a
// clerk holds in his session, an administrator's change does not wait for it.
void TestServerRoles::noClerkHoldsTheAdministratorsUp_data()
{
    QTest::addColumn<QString>("sql");   // the clerk's, in a transaction he keeps open
    QTest::addColumn<QString>("state"); // its refusal; empty: done
    const QString denied = QStringLiteral("42501");
    QTest::newRow("the administrators' lock") << "SELECT vek_administrators_lock()" << denied;
    QTest::newRow("its row, read for update")
        << "SELECT id FROM vek_administrators_lock FOR UPDATE" << denied;
    QTest::newRow("its table, locked") << "LOCK TABLE vek_administrators_lock IN ACCESS SHARE MODE" << denied;
    QTest::newRow("the lock key of an earlier version")
        << "SELECT pg_advisory_lock(6216457677376520194)" << denied;
}

void TestServerRoles::noClerkHoldsTheAdministratorsUp()
{
    QFETCH(QString, sql);
    QFETCH(QString, state);
    DbError e;
    auto clerk = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(clerk, qPrintable(e.message()));
    Transaction tx(*clerk);
    const bool ran = clerk->exec(sql, {}, &e);
    QVERIFY2(ran == state.isEmpty(), qPrintable(e.message()));
    if (!ran)
        QCOMPARE(e.number, state);
    // Had the change waited for the clerk, it would have given up, changing nothing.
    const Run r = admin(
        {QStringLiteral("--admin"), m_users.chief.id, QStringLiteral("disable-user"), m_users.viewer.id},
        {m_users.chief.password});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(!logInAs(m_users.viewer.id, m_users.viewer.password));
}

// An administrator in psql holds the administrators' lock: the tool waits briefly, then says so, and
// changes nothing.
void TestServerRoles::anAdministratorHoldingTheLockIsWaitedForBriefly()
{
    DbError e;
    auto chief = logInAs(m_users.chief.id, m_users.chief.password, &e);
    QVERIFY2(chief, qPrintable(e.message()));
    Transaction tx(*chief);
    QVERIFY2(chief->exec(QStringLiteral("SELECT vek_administrators_lock()"), {}, &e),
             qPrintable(e.message()));
    const Run r = admin(
        {QStringLiteral("--admin"), m_users.chief.id, QStringLiteral("disable-user"), m_users.viewer.id},
        {m_users.chief.password});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err.trimmed(), texts::kAdministratorsBusy.arg(dbtext::kLockWaitSeconds));
    tx.rollback();
    QVERIFY(logInAs(m_users.viewer.id, m_users.viewer.password));
}

// The owner holds a user's row in psql: the keeper's function that disables the user waits
// briefly for it, and the tool says in words what it waited for and whose session holds it;
// nothing changed.
void TestServerRoles::aLockWaitInTheKeepersFunctionsIsToldInWords()
{
    Transaction tx(cnVEK());
    QVERIFY(cnVEK().exec(QStringLiteral("SELECT name FROM security_users WHERE lower(name) = ? FOR UPDATE"),
                         {roles::roleName(m_users.viewer.id)}));
    const Run r = admin(
        {QStringLiteral("--admin"), m_users.chief.id, QStringLiteral("disable-user"), m_users.viewer.id},
        {m_users.chief.password});
    tx.rollback();
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err.trimmed(),
             texts::kAdministratorLockWait.arg(dbtext::kLockWaitSeconds)
                 .arg(dbtext::kLockedRows.arg(QStringLiteral("security_users")),
                      dbtext::kLockHolderUser.arg(
                          cnVEK().scalar(QStringLiteral("SELECT session_user")).toString())));
    QVERIFY(logInAs(m_users.viewer.id, m_users.viewer.password));
}

// A clerk locks a table another clerk's starting program reads (its sweep of stale applications):
// the program waits briefly and says in words what it waited for, changing nothing.
void TestServerRoles::aStartingProgramWaitsBrieflyForALockedTable()
{
    DbError e;
    auto clerk = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(clerk, qPrintable(e.message()));
    Transaction tx(*clerk);
    QVERIFY2(clerk->exec(QStringLiteral("LOCK TABLE regProcessing IN ACCESS EXCLUSIVE MODE"), {}, &e),
             qPrintable(e.message()));
    test::Messages boxes;
    QElapsedTimer took;
    took.start();
    MarkStaleApplications();
    QVERIFY2(took.elapsed() < dbtext::kStatementSeconds * 1000, qPrintable(QString::number(took.elapsed())));
    QCOMPARE(boxes.texts(),
             QStringList{dbtext::kLockWait.arg(dbtext::kLockWaitSeconds).arg(dbtext::kLockedAnything)});
}

// set-up refuses names the server would cut to its longest name (63 bytes): the groups of a
// database of a long name (the longest, ..._fmsupervisor), and the first
// administrator's user id, a letter such as é taking two bytes. Nothing is set up.
void TestServerRoles::setUpRefusesNamesTheServerWouldCut_data()
{
    QTest::addColumn<int>("databaseBytes"); // a database of its own of this name's length; 0: the test's
    QTest::addColumn<int>("idBytes");       // the administrator's id with one é; 0: chief
    QTest::addColumn<bool>("refused");
    QTest::newRow("a database whose groups the server would cut") << 51 << 0 << true;
    QTest::newRow("a database whose groups just fit") << 50 << 0 << false;
    QTest::newRow("a user id the server would cut") << 0 << 64 << true;
    QTest::newRow("a user id that just fits") << 0 << 63 << false;
}

void TestServerRoles::setUpRefusesNamesTheServerWouldCut()
{
    QFETCH(int, databaseBytes);
    QFETCH(int, idBytes);
    QFETCH(bool, refused);
    DataSource source = test::currentDataSource();
    QString database = source.dbName;
    if (databaseBytes > 0) {
        database = test::serverUserId(QStringLiteral("long_"));
        database += QString(databaseBytes - database.size(), QLatin1Char('d'));
        QVERIFY(test::postgresAdmin()->exec(QStringLiteral("CREATE DATABASE %1").arg(database)));
        source.dbName = database;
    }
    QString adminId = test::serverUserId(QStringLiteral("boss"));
    if (idBytes > 0) {
        adminId = test::serverUserId(QStringLiteral("\u00E9"));
        adminId += QString(idBytes - adminId.toUtf8().size(), QLatin1Char('a'));
    }
    const QString before = serverRolesPowers();
    const test::ToolRun r =
        test::runTool(QStringLiteral("vekreg-admin"),
                      {QStringLiteral("--data-source"), source.toString(), QStringLiteral("--password-stdin"),
                       QStringLiteral("setup"), adminId, QStringLiteral("--location"), QStringLiteral("HQ1")},
                      {QStringLiteral("boss-password")});
    const int groupsMade = int(test::number(
        QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE starts_with(rolname, ?)"), {database.left(40)}));
    if (databaseBytes > 0)
        test::postgresAdmin()->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    QCOMPARE(r.exitCode, refused ? 3 : 0);
    if (!refused)
        return;
    const QString longest = database + QStringLiteral("_fmsupervisor");
    QCOMPARE(r.err.trimmed(),
             databaseBytes > 0
                 ? texts::kDatabaseNameTooLong.arg(database, longest).arg(longest.size()).arg(63).arg(50)
                 : texts::kUserIdTooLongForServer.arg(adminId).arg(63));
    QCOMPARE(serverRolesPowers(), before);
    if (databaseBytes > 0)
        QCOMPARE(groupsMade, 0);
}

// What the tool tells an administrator or the owner when the server refuses: the rule in plain
// words, never the server's text with its context and code.
void TestServerRoles::theToolTellsRefusalsInPlainWords_data()
{
    QTest::addColumn<bool>("asOwner"); // the schema's owner without --admin, and without his password
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("told");
    QTest::newRow("the owner's upgrade without his password")
        << true << QStringList{"upgrade"} << dbtext::kNoPassword.arg(QStringLiteral("%OWNER%"));
    QTest::newRow("the owner's set-up without his password")
        << true << QStringList{"setup", "%PREFIX%boss", "--location", "HQ1"}
        << dbtext::kNoPassword.arg(QStringLiteral("%OWNER%"));
    QTest::newRow("a user id named like a group")
        << false << QStringList{"add-user", "%PREFIX%x_admin", "--location", "BR1"}
        << "The user ID %PREFIX%x_admin cannot be a login role: a login role has at most 63 bytes and no "
           "blank, "
           "and is named neither like one of the server's (pg_..., postgres, public) nor like a group of the "
           "program (..._owner, ..._reg, ..._admin, ..._fmsupervisor, ..._rolekeeper).";
    QTest::newRow("a user id the server would cut")
        << false << QStringList{"add-user", "%LONG%", "--location", "BR1"}
        << texts::kUserIdTooLongForServer.arg(QStringLiteral("%LONG%")).arg(63);
    QTest::newRow("the last administrator's right")
        << false << QStringList{"revoke", "%CHIEF%", "ADMIN"} << texts::kLastAdministrator;
}

void TestServerRoles::theToolTellsRefusalsInPlainWords()
{
    QFETCH(bool, asOwner);
    QFETCH(QStringList, command);
    QFETCH(QString, told);
    const auto g = roles::groups(cnVEK());
    const QString owner = test::serverUserId(QStringLiteral("owner"));
    QVERIFY(roles::execFormatted(cnVEK(),
                                 QStringLiteral("CREATE ROLE %I LOGIN PASSWORD 'owner-password' IN ROLE %I"),
                                 {owner, g->owner}));
    QString longId = test::serverUserId(QStringLiteral("\u00E9"));
    longId += QString(63 - longId.size(), QLatin1Char('x'));
    const QList<std::pair<QString, QString>> names{{QStringLiteral("PREFIX"), test::serverUserId(QString())},
                                                   {QStringLiteral("OWNER"), owner},
                                                   {QStringLiteral("LONG"), longId},
                                                   {QStringLiteral("CHIEF"), m_users.chief.id}};
    for (QString& word : command)
        word = withNames(word, names);
    told = withNames(told, names);
    DataSource source = test::userlessDataSource();
    QStringList input{m_users.chief.password, QStringLiteral("new-password")};
    if (asOwner) {
        source.user = owner;
        input = {QStringLiteral("boss-password")};
    } else {
        command = QStringList{QStringLiteral("--admin"), m_users.chief.id} + command;
    }
    const test::NoPasswordFile none; // no password file of the tester's gives the owner's password
    const test::ToolRun r = test::runTool(
        QStringLiteral("vekreg-admin"),
        QStringList{QStringLiteral("--data-source"), source.toString(), QStringLiteral("--password-stdin")} +
            command,
        input);
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err.trimmed(), told);
    QVERIFY(test::number(
                QStringLiteral("SELECT COUNT(*) FROM pg_auth_members m JOIN pg_roles a ON a.oid = m.roleid "
                               "JOIN pg_roles r ON r.oid = m.member WHERE a.rolname = ? AND r.rolname = ?"),
                {g->admins, roles::roleName(m_users.chief.id)}) == 1);
}

// The tool on the server keeps the store's rules for receipts and locations: an amount in whole
// cents, under a location there is; a location added once, its name kept. Nothing is recorded.
void TestServerRoles::theToolRecordsOnlyWhatIsRecordedAndInCents_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("told");
    QTest::newRow("an amount of a half cent")
        << QStringList{"add-receipt", "RC-1", "--amount", "0.005", "--location", "BR1"} << 1
        << texts::kAmountInvalid;
    QTest::newRow("an amount with a third decimal")
        << QStringList{"add-receipt", "RC-1", "--amount", "12.345", "--location", "BR1"} << 1
        << texts::kAmountInvalid;
    QTest::newRow("a receipt under a location not recorded")
        << QStringList{"add-receipt", "RC-1", "--amount", "10", "--location", "zz"} << 3
        << texts::kUnknownLocation.arg(QStringLiteral("ZZ"));
    QTest::newRow("a location recorded already, in another case")
        << QStringList{"add-location", "br1", "Renamed"} << 3
        << texts::kLocationExists.arg(QStringLiteral("BR1"), QStringLiteral("BR1"));
}

void TestServerRoles::theToolRecordsOnlyWhatIsRecordedAndInCents()
{
    QFETCH(QStringList, command);
    QFETCH(int, exitCode);
    QFETCH(QString, told);
    const QString locations = QStringLiteral("SELECT string_agg(cpLocCode || '=' || vLocName, ',' ORDER BY "
                                             "cpLocCode) FROM acLocations");
    const QString before = test::sql(locations).toString();
    const Run r =
        admin(QStringList{QStringLiteral("--admin"), m_users.chief.id} + command, {m_users.chief.password});
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.err.trimmed(), told);
    QCOMPARE(test::number(QStringLiteral("SELECT COUNT(*) FROM acCashierReceipts")), 0);
    QCOMPARE(test::sql(locations).toString(), before);
}

// An administrator in psql records a receipt at a location nobody recorded: the server refuses it.
// A receipt stored so before the key existed stays, and the upgrade names it and its mend until its
// location is recorded; then the key holds over every stored receipt.
void TestServerRoles::aReceiptNamesARecordedLocation()
{
    DbError e;
    auto chief = logInAs(m_users.chief.id, m_users.chief.password, &e);
    QVERIFY2(chief, qPrintable(e.message()));
    const QString record =
        QStringLiteral("INSERT INTO acCashierReceipts (vReceiptNo, cpLocCode, nAmount) VALUES (?, ?, 10)");
    QVERIFY(!chief->exec(record, {QStringLiteral("RC-1"), QStringLiteral("ZZ")}, &e));
    QCOMPARE(e.number, QStringLiteral("23503"));
    QVERIFY2(chief->exec(record, {QStringLiteral("RC-2"), QStringLiteral("BR1")}, &e),
             qPrintable(e.message()));
    chief.reset();

    // As an earlier version left it: a receipt at ZZ, and the key not there yet.
    QVERIFY(cnVEK().exec(
        QStringLiteral("ALTER TABLE acCashierReceipts DROP CONSTRAINT fk_accashierreceipts_location")));
    QVERIFY(cnVEK().exec(record, {QStringLiteral("RC-3"), QStringLiteral("ZZ")}));
    QVERIFY(cnVEK().exec(QStringLiteral("DELETE FROM vek_migrations WHERE version = 303")));
    const QString validated = QStringLiteral(
        "SELECT convalidated FROM pg_constraint WHERE conname = 'fk_accashierreceipts_location'");
    Run r = admin({QStringLiteral("upgrade")}, {}, true);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(
        r.out.contains(texts::kReceiptAtUnknownLocation.arg(QStringLiteral("RC-3"), QStringLiteral("ZZ"))),
        qPrintable(r.out));
    QCOMPARE(test::number(QStringLiteral("SELECT COUNT(*) FROM acCashierReceipts")), 2);
    QCOMPARE(test::sql(validated).toBool(), false);
    QVERIFY(!cnVEK().exec(record, {QStringLiteral("RC-4"), QStringLiteral("ZZ")}, &e));
    QCOMPARE(e.number, QStringLiteral("23503"));

    r = admin({QStringLiteral("--admin"), m_users.chief.id, QStringLiteral("add-location"),
               QStringLiteral("ZZ"), QStringLiteral("Found again")},
              {m_users.chief.password});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    r = admin({QStringLiteral("upgrade")}, {}, true);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(!r.out.contains(QStringLiteral("RC-3")), qPrintable(r.out));
    QCOMPARE(test::sql(validated).toBool(), true);
}

// The clerk (employee 42, registration right) in psql changes applications with one statement of
// each form that reaches several rows at once: the statement is judged as a whole against what was
// stored before it, so no application adopts a removed application's file or another's, and none
// with filed movements is left without them. At BR1 the applications and files of
// addRouteApplications.
void TestServerRoles::aClerksStatementIsJudgedWholeAgainstWhatWasStored_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("told");  // a refusal among the clerk's shows these words; empty: none needed
    QTest::addColumn<QString>("apps");  // the applications afterwards (routeApplications)
    QTest::addColumn<QString>("files"); // the movements afterwards (routeFiles)
    const QString apps = kRouteApplications;
    const QString files = kRouteFiles;
    // Each row stamped with the clerk, as the program stamps his.
    const QString columns =
        QStringLiteral("(cpLocCode, npCtrId, npRegProcId, vCtrRefNo, npApplTypeId, vfkUserId)");
    const QString insert = QStringLiteral("INSERT INTO regProcessing ") + columns;
    const QString oneAtATime = QStringLiteral("changes one application at a time");
    QTest::newRow("two new applications in one INSERT, each finding the other, adopt a removed one's file")
        << QStringList{insert +
                       " VALUES ('BR1', 906, 1, 'REF-9', 11, '%USER%'), ('BR1', 906, 2, 'REF-9', 11, "
                       "'%USER%')"}
        << oneAtATime << apps << files;
    // A user's COPY into a table of the row rules is refused whole.
    QTest::newRow("the same by COPY")
        << QStringList{"COPY regProcessing " + columns +
                       " FROM STDIN\nBR1\t906\t1\tREF-9\t11\t%USER%\nBR1\t906\t2\tREF-9\t11\t%USER%"}
        << "COPY FROM not supported with row-level security" << apps << files;
    QTest::newRow("the same by INSERT ... SELECT")
        << QStringList{insert + " SELECT 'BR1', 906, g, 'REF-9', 11, '%USER%' FROM generate_series(1, 2) g"}
        << oneAtATime << apps << files;
    QTest::newRow("the same by a writable WITH")
        << QStringList{"WITH a AS (" + insert + " VALUES ('BR1', 906, 1, 'REF-9', 11, '%USER%')) " + insert +
                       " VALUES ('BR1', 906, 2, 'REF-9', 11, '%USER%')"}
        << oneAtATime << apps << files;
    QTest::newRow("the same by MERGE")
        << QStringList{"MERGE INTO regProcessing p USING (VALUES (1), (2)) v(s) ON p.npCtrId = 906 AND "
                       "p.npRegProcId = v.s WHEN NOT MATCHED THEN INSERT " +
                       columns + " VALUES ('BR1', 906, v.s, 'REF-9', 11, '%USER%')"}
        << oneAtATime << apps << files;
    // Two applications of one new applicant, as the receipt keys them (contractor 911, serials 1 and 2),
    // each on a manual receipt of its own.
    const QString named =
        QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, "
                       "npApplTypeId, vAppName, vReceiptNo, bManualRecpt, vfkUserId)");
    QTest::newRow("the same, the second added by a function the statement calls")
        << QStringList{"CREATE FUNCTION pg_temp.another() RETURNS integer LANGUAGE sql AS '" + named +
                           " VALUES (''BR1'', 911, 2, ''REF-9'', 11, ''Niner'', ''M-2'', 1, ''%USER%'') "
                           "RETURNING 1'",
                       "WITH a AS (" + named +
                           " VALUES ('BR1', 911, 1, 'REF-9', 11, 'Niner', 'M-1', 1, '%USER%') RETURNING 1) "
                           "SELECT pg_temp.another() FROM a"}
        << "changes another already" << apps << files;
    QTest::newRow("an application with filed movements removed")
        << QStringList{"DELETE FROM regProcessing WHERE npCtrId = 901"}
        << "the application they belong to is not removed" << apps << files;
    QTest::newRow("removed and added again at another location, leaving its file, in one statement")
        << QStringList{"WITH d AS (DELETE FROM regProcessing WHERE npCtrId = 901 RETURNING *) " + insert +
                       " SELECT 'BR3', npCtrId, npRegProcId, vCtrRefNo, npApplTypeId, '%USER%' FROM d"}
        << "" << apps << files;
    QTest::newRow("the same in two statements")
        << QStringList{"BEGIN", "DELETE FROM regProcessing WHERE npCtrId = 901",
                       insert + " VALUES ('BR3', 901, 1, 'REF-1', 11, '%USER%')", "COMMIT"}
        << "the application they belong to is not removed" << apps << files;
    QTest::newRow("an upgrading removed and added again as a registration")
        << QStringList{"WITH d AS (DELETE FROM regProcessing WHERE npCtrId = 905 AND npRegProcId = 2 "
                       "RETURNING *) " +
                       insert + " SELECT cpLocCode, npCtrId, npRegProcId, vCtrRefNo, 11, '%USER%' FROM d"}
        << "changes another already" << apps << files;
    QTest::newRow("one UPDATE parts two applications that share a reference")
        << QStringList{"UPDATE regProcessing SET vCtrRefNo = CASE npCtrId WHEN 907 THEN 'REF-A' ELSE 'REF-B' "
                       "END "
                       "WHERE npCtrId IN (907, 908)"}
        << oneAtATime << apps << files;
    QTest::newRow("the later of a contractor's two applications that share a file removed: the file stays "
                  "with the earlier")
        << QStringList{"DELETE FROM regProcessing WHERE npCtrId = 905 AND npRegProcId = 2"} << ""
        << QString(apps).remove(QStringLiteral("905/2 BR1 REG-5 12,")) << files;
    // Two applicants' applications under one reference (as the receipt gave them before a new
    // application took no other applicant's reference): the file is neither's to take from the other.
    QTest::newRow("one of two applicants' applications that share a file removed: refused")
        << QStringList{"DELETE FROM regProcessing WHERE npCtrId = 908"}
        << "keeps rows of its own (file movements)" << apps << files;
    QTest::newRow("a rename alone: its file follows")
        << QStringList{"UPDATE regProcessing SET vCtrRefNo = 'REF-7' WHERE npCtrId = 901"} << ""
        << QString(apps).replace(QStringLiteral("901/1 BR1 REF-1"), QStringLiteral("901/1 BR1 REF-7"))
        << QString(files).replace(QStringLiteral("REF-1"), QStringLiteral("REF-7"));
}

void TestServerRoles::aClerksStatementIsJudgedWholeAgainstWhatWasStored()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, told);
    QFETCH(QString, apps);
    QFETCH(QString, files);
    addRouteApplications();
    if (QTest::currentTestFailed())
        return;
    // A route through a function of his own session: no user may make one on a server set up as
    // the README says; the clerk is given the right here, to show that the rule holds even so.
    if (statements.join(u'\n').contains(QLatin1String("pg_temp.")))
        QVERIFY(roles::execFormatted(cnVEK(), QStringLiteral("GRANT TEMPORARY ON DATABASE %I TO %I"),
                                     {test::currentDataSource().dbName, roles::roleName(m_users.clerk.id)}));
    const QStringList refusals = userRoute(m_users.clerk, statements);
    QCOMPARE(routeFiles(), files);
    QCOMPARE(routeApplications(), apps);
    if (!told.isEmpty())
        QVERIFY2(refusals.join(QLatin1Char('\n')).contains(told),
                 qPrintable(refusals.join(QLatin1Char('\n'))));
}

// The reference of an upgrading or a review is its contractor's registration number: the clerk's
// rename of it alone is refused by the server, also where no other application at the location
// carries it (the contractor registered at another location) and no movement is filed under either
// reference.
void TestServerRoles::anUpgradingsOrReviewsReferenceIsNotRenamedAlone_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("a review")
        << "UPDATE regProcessing SET vCtrRefNo = 'REF-90' WHERE npCtrId = 909 AND npRegProcId = 2";
    QTest::newRow("an upgrading")
        << "UPDATE regProcessing SET vCtrRefNo = 'REF-100' WHERE npCtrId = 910 AND npRegProcId = 2";
}

void TestServerRoles::anUpgradingsOrReviewsReferenceIsNotRenamedAlone()
{
    QFETCH(QString, sql);
    addRouteApplications();
    if (QTest::currentTestFailed())
        return;
    const QStringList refusals = userRoute(m_users.clerk, {sql});
    QCOMPARE(refusals.size(), 1);
    QVERIFY2(
        refusals.first().contains(QStringLiteral("42501 ")) &&
            refusals.first().contains(QStringLiteral("registration number: it is not renamed by itself")),
        qPrintable(refusals.first()));
    QCOMPARE(routeApplications(), kRouteApplications);
}

// Two clerks at BR1: one renames REF-1 (application 901) while the other files a movement under it
// (in his own name, as the file movement window does), in either order, each session waiting at
// most a second for the other. A movement filed under the old reference while the rename is open
// waits for it and is refused once it has landed; one filed first holds the rename up until it
// lands, and then follows it. No movement stays behind on REF-1.
void TestServerRoles::aMovementFiledWhileItsReferenceIsRenamedDoesNotStayBehind_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("files");
    const QString rename = QStringLiteral("UPDATE regProcessing SET vCtrRefNo = 'REF-7' WHERE npCtrId = 901");
    const QString file = QStringLiteral(
        "INSERT INTO regFileMvmtDtls (cpLocCode, vRefNo, dSent_Date, nfkSenderId, vSenderRemarks, "
        "nfkSentto, vRemarks, vfkUserId) VALUES ('BR1', 'REF-1', '2024-03-02', 42, 'sent', 7, 'NA', "
        "'%USER%')");
    const QString renamed = QString(kRouteFiles).replace(QStringLiteral("REF-1"), QStringLiteral("REF-7"));
    QTest::newRow("the rename open, then a movement filed")
        << QStringList{"2:SET lock_timeout = 1000", "BEGIN", rename, "2:" + file, "COMMIT", "2:" + file}
        << "No application at BR1 carries the reference REF-1" << renamed;
    QTest::newRow("the movement open, then the rename")
        << QStringList{"SET lock_timeout = 1000", "2:BEGIN", "2:" + file, rename, "2:COMMIT", rename} << ""
        << renamed + QStringLiteral(",BR1 REF-7");
}

void TestServerRoles::aMovementFiledWhileItsReferenceIsRenamedDoesNotStayBehind()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, told);
    QFETCH(QString, files);
    addRouteApplications();
    if (QTest::currentTestFailed())
        return;
    // A route through a function of his own session: no user may make one on a server set up as
    // the README says; the clerk is given the right here, to show that the rule holds even so.
    if (statements.join(u'\n').contains(QLatin1String("pg_temp.")))
        QVERIFY(roles::execFormatted(cnVEK(), QStringLiteral("GRANT TEMPORARY ON DATABASE %I TO %I"),
                                     {test::currentDataSource().dbName, roles::roleName(m_users.clerk.id)}));
    const QStringList refusals = userRoute(m_users.clerk, statements);
    QCOMPARE(routeFiles(), files);
    QCOMPARE(routeApplications(),
             QString(kRouteApplications)
                 .replace(QStringLiteral("901/1 BR1 REF-1"), QStringLiteral("901/1 BR1 REF-7")));
    // The first attempt waited, and gave up.
    QVERIFY2(refusals.join(QLatin1Char('\n')).contains(QStringLiteral(": 55P03 ")),
             qPrintable(refusals.join(QLatin1Char('\n'))));
    if (!told.isEmpty())
        QVERIFY2(refusals.join(QLatin1Char('\n')).contains(told),
                 qPrintable(refusals.join(QLatin1Char('\n'))));
}

// No clerk takes a lock of the server's lock table himself, nor holds one of the program's keys
// past his transaction: the server's advisory lock functions are not his, the migration lock is
// the owner's alone, and a name taken through the owner's function is held for the transaction
// only, a bounded number of them (the lock table is not filled: the refusal is shown, not the
// filling). Whatever he tried, his session holds no such lock afterwards, and a receipt's key and
// the migration lock are free for the others at once.
void TestServerRoles::noClerkTakesTheServersLocksOrHoldsTheProgramsKeys_data()
{
    QTest::addColumn<QString>("sql");   // the clerk's, outside a transaction
    QTest::addColumn<QString>("state"); // its refusal; empty: done
    const QString denied = QStringLiteral("42501");
    QTest::newRow("a key held for his session, as a rename's or every receipt's")
        << "SELECT pg_advisory_lock(4711)" << denied;
    QTest::newRow("many keys in one statement")
        << "SELECT count(pg_advisory_lock(g)) FROM generate_series(1, 10) g" << denied;
    QTest::newRow("a key of two numbers") << "SELECT pg_advisory_lock(1, 2)" << denied;
    QTest::newRow("a shared key") << "SELECT pg_advisory_lock_shared(4711)" << denied;
    QTest::newRow("a key tried") << "SELECT pg_try_advisory_lock(4711)" << denied;
    QTest::newRow("a key for his transaction") << "SELECT pg_advisory_xact_lock(4711)" << denied;
    QTest::newRow("the migration lock") << "SELECT vek_migration_lock()" << denied;
    QTest::newRow("the migration lock's key") << "SELECT pg_advisory_lock(6216457677376520193)" << denied;
    QTest::newRow("the receipts' key through the owner's function")
        << "SELECT vek_lock_name('key:regprocessing')"
        << "";
    QTest::newRow("every name of a series through the owner's function")
        << "SELECT count(vek_lock_name(g::text)) FROM generate_series(1, 200000) g"
        << "53400";
}

void TestServerRoles::noClerkTakesTheServersLocksOrHoldsTheProgramsKeys()
{
    QFETCH(QString, sql);
    QFETCH(QString, state);
    DbError e;
    auto clerk = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(clerk, qPrintable(e.message()));
    const bool ran = clerk->exec(sql, {}, &e);
    QVERIFY2(ran == state.isEmpty(), ran ? "the server let the clerk take it" : qPrintable(e.message()));
    if (!ran)
        QCOMPARE(e.number, state);
    const qint64 pid = clerk->scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    QCOMPARE(
        test::number(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = ?"),
                     {pid}),
        0);
    // Another clerk's receipt takes its key, and an upgrade the migration lock, without waiting.
    auto other = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(other, qPrintable(e.message()));
    QVERIFY(other->exec(QStringLiteral("SET lock_timeout = 500")));
    Transaction tx(*other);
    QVERIFY2(lockName(*other, QStringLiteral("key:regprocessing"), &e), qPrintable(e.message()));
    tx.rollback();
    Transaction owner(cnVEK());
    QVERIFY(cnVEK().exec(QStringLiteral("SET LOCAL lock_timeout = 500")));
    QVERIFY2(cnVEK().exec(QStringLiteral("SELECT vek_migration_lock()"), {}, &e), qPrintable(e.message()));
    owner.rollback();
}

// A clerk's transaction takes the program's named locks through the owner's function up to the
// program's bound (kNamedLocksPerTransaction, within what the server sizes per session); a name it
// holds may be taken again, a new one beyond is refused in words, and the transaction's locks end
// with it. The owner, who upgrades and fills the database, is not bounded.
void TestServerRoles::oneTransactionOfAClerkHoldsBoundedNamedLocks()
{
    const int bound = kNamedLocksPerTransaction;
    DbError e;
    auto clerk = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(clerk, qPrintable(e.message()));
    const QString take = QStringLiteral(
        "SELECT count(vek_lock_name('name ' || g)) FROM generate_series(?::integer, ?::integer) g");
    {
        Transaction tx(*clerk);
        QVERIFY2(clerk->exec(take, {1, bound}, &e), qPrintable(e.message()));
        QVERIFY2(clerk->exec(take, {1, bound}, &e), qPrintable(e.message()));
        QVERIFY2(!clerk->exec(take, {bound + 1, bound + 1}, &e), "a name beyond the bound was taken");
        QCOMPARE(e.number, QStringLiteral("53400"));
        QVERIFY2(
            e.text.contains(
                QStringLiteral("One transaction takes at most %1 of the program's named locks").arg(bound)),
            qPrintable(e.text));
    }
    Transaction tx(*clerk);
    QVERIFY2(clerk->exec(take, {bound + 1, 2 * bound}, &e), qPrintable(e.message()));
    tx.rollback();
    Transaction owner(cnVEK());
    QVERIFY2(cnVEK().exec(take, {1, 3 * bound}, &e), qPrintable(e.message()));
}

// An upgrade finds the migration lock held by another upgrade (here the superuser's session, in a
// migration's transaction it keeps open): it waits briefly and names who holds the lock, as the
// server's list of sessions tells; nothing is changed.
void TestServerRoles::anUpgradeWaitingForTheMigrationLockNamesItsHolder()
{
    const auto newer = test::newerProgram();
    Connection holder(QStringLiteral("roles_migration_holder"), test::currentDataSource());
    DbError e;
    QVERIFY2(holder.open(&e), qPrintable(e.message()));
    Transaction held(holder);
    QVERIFY2(holder.exec(QStringLiteral("SELECT vek_migration_lock()"), {}, &e), qPrintable(e.message()));
    // The same key held in another database, by another user, holds this upgrade up in nothing.
    DataSource elsewhere = test::userlessDataSource();
    elsewhere.user = roles::roleName(m_users.clerk.id);
    elsewhere.dbName = QStringLiteral("postgres");
    Connection other(QStringLiteral("roles_migration_elsewhere"), elsewhere);
    other.setPassword(m_users.clerk.password);
    QVERIFY2(other.open(&e), qPrintable(e.message()));
    Transaction otherHeld(other);
    QVERIFY2(
        other.exec(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {qint64(0x56454b5245470001LL)}, &e),
        qPrintable(e.message()));
    Connection upgrade(QStringLiteral("roles_migration_upgrade"), test::currentDataSource());
    QVERIFY2(upgrade.open(&e), qPrintable(e.message()));
    const int before = Migrator::currentVersion(upgrade);
    QVERIFY(!Migrator(schema::migrationFolders()).migrate(upgrade, &e));
    QCOMPARE(e.userText(), dbtext::kUpgradeLockWait.arg(dbtext::kLockWaitSeconds)
                               .arg(dbtext::kLockHolderUser.arg(
                                   holder.scalar(QStringLiteral("SELECT session_user")).toString())));
    QCOMPARE(Migrator::currentVersion(upgrade), before);
    held.rollback();
    QVERIFY2(Migrator(schema::migrationFolders()).migrate(upgrade, &e), qPrintable(e.message()));
}

void TestServerRoles::anUpgradeWaitsForAClerksOpenWorkAndAppliesAllOrNothing_data()
{
    QTest::addColumn<bool>("clerkFinishes");
    QTest::newRow("the clerk ends his work while the upgrade waits: every migration is applied") << true;
    QTest::newRow("the clerk keeps his work open past the upgrade's bound: none is, and he is named")
        << false;
}

// An upgrade of two migrations, the second of which changes the applications' table, meets a clerk's
// open work on that table (a transaction that read it, held until the upgrade is seen waiting). It
// waits outside its own transaction, saying for whose work, so that another user's read of the table
// meanwhile is not held behind it; then it applies both migrations (the clerk ends his work in time),
// or neither, saying which table it waited for and whose session holds it (the clerk keeps his work
// open past the upgrade's bound).
void TestServerRoles::anUpgradeWaitsForAClerksOpenWorkAndAppliesAllOrNothing()
{
    QFETCH(bool, clerkFinishes);
    QTemporaryDir folder;
    const QList<std::pair<QString, QByteArray>> files{
        {QStringLiteral("9030_late_table.sql"), "CREATE TABLE regLateFirst (npLateId {{IDENTITY}});\n"},
        {QStringLiteral("9031_applications_noted.sql"),
         "ALTER TABLE regProcessing ADD vLateNote VARCHAR(20);\n"}};
    for (const auto& [name, text] : files) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
    }
    const QString clerkRole = roles::roleName(m_users.clerk.id);
    DbError e;
    auto clerk = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(clerk, qPrintable(e.message()));
    Transaction work(*clerk);
    QVERIFY2(clerk->exec(QStringLiteral("SELECT COUNT(*) FROM regProcessing"), {}, &e),
             qPrintable(e.message()));

    bool upgraded = false;
    DbError refused;
    MigrationRun run;
    QStringList told;
    test::SessionAside upgrade(
        QStringLiteral("roles_upgrade_meets_work"), test::currentDataSource(), QString(),
        [&](Connection& cn) {
            Migrator migrator(QStringList{QStringLiteral(":/db/migrations"), folder.path()});
            migrator.setProgress([&](const QString& line) { told << line; });
            upgraded = migrator.migrate(cn, &refused, &run);
            return QString();
        });
    QVERIFY(upgrade.seenWaiting(true));
    // Another user reads the table meanwhile, waiting for a lock two seconds at most.
    auto reader = logInAs(m_users.chief.id, m_users.chief.password, &e);
    QVERIFY2(reader, qPrintable(e.message()));
    {
        Transaction read(*reader);
        QVERIFY2(reader->exec(QStringLiteral("SET LOCAL lock_timeout = '2s'"), {}, &e),
                 qPrintable(e.message()));
        QVERIFY2(reader->exec(QStringLiteral("SELECT COUNT(*) FROM regProcessing"), {}, &e),
                 qPrintable(e.userText()));
    }
    if (clerkFinishes)
        QVERIFY2(work.commit(&e), qPrintable(e.message()));
    QCOMPARE(upgrade.outcome(), QString());
    work.rollback();
    // It said whose work it waited for, as it began to wait outside its transaction: the clerk's,
    // and the reader's too where his read was still open at that moment (a busy machine).
    const QString readerRole = roles::roleName(m_users.chief.id);
    const auto waitedFor = [&](const QStringList& holders) {
        return told.contains(
            dbtext::kUpgradeWaitsForTable.arg(QStringLiteral("regprocessing"), lockHolderWords(holders))
                .arg(dbtext::kUpgradeWaitSeconds));
    };
    QVERIFY2(clerkFinishes || waitedFor({clerkRole}) || waitedFor({readerRole, clerkRole}) ||
                 waitedFor({clerkRole, readerRole}),
             qPrintable(told.join(u'\n')));

    const int recorded =
        test::number(QStringLiteral("SELECT COUNT(*) FROM vek_migrations WHERE version IN (9030, 9031)"));
    const bool noted =
        test::number(QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE "
                                    "table_schema = current_schema() AND column_name = 'vlatenote'")) == 1;
    if (clerkFinishes) {
        QVERIFY2(upgraded, qPrintable(refused.message()));
        QCOMPARE(run.applied,
                 (QStringList{QStringLiteral("9030_late_table"), QStringLiteral("9031_applications_noted")}));
        QCOMPARE(recorded, 2);
        QVERIFY(noted);
        QVERIFY2(run.sessionsEnded.contains(clerkRole), qPrintable(run.sessionsEnded.join(u' ')));
    } else {
        QVERIFY(!upgraded);
        QCOMPARE(refused.userText(),
                 dbtext::kUpgradeTableWait.arg(dbtext::kUpgradeWaitSeconds)
                     .arg(QStringLiteral("regprocessing"), dbtext::kLockHolderUser.arg(clerkRole)));
        QCOMPARE(recorded, 0);
        QVERIFY(!noted);
        QVERIFY(!test::sql(QStringLiteral("SELECT to_regclass('reglatefirst') IS NOT NULL")).toBool());
        QVERIFY(run.applied.isEmpty());
    }
}

void TestServerRoles::anUpgradeEndsTheSessionsOfTheFirstReleasesPrograms_data()
{
    QTest::addColumn<bool>("bySuperuser"); // else by a member of the owner group, who may not end them
    QTest::newRow("the superuser's upgrade ends them") << true;
    QTest::newRow("an owner's upgrade names those it could not end") << false;
}

// The owner's upgrade as README runs it, while a clerk's program of the first release is connected
// (a session of the clerk that checked the schema the first release's way), on a database whose
// migration that raised the mark to release 2 is still to apply. The upgrade applies it, prints no warning of
// the server, and says whose sessions it ended (the superuser's) or could not end (an owner's, who
// is no superuser). An ended session is gone; every new session of the first release's program
// meets the refusal of the function that program checks the schema with, in words that name the
// release to install.
void TestServerRoles::anUpgradeEndsTheSessionsOfTheFirstReleasesPrograms()
{
    QFETCH(bool, bySuperuser);
    const QString clerkRole = roles::roleName(m_users.clerk.id);
    DataSource asClerk = test::userlessDataSource();
    asClerk.user = clerkRole;
    Connection firstRelease(QStringLiteral("roles_first_release_program"), asClerk);
    firstRelease.setPassword(m_users.clerk.password);
    DbError e;
    QVERIFY2(firstRelease.exec(QStringLiteral("SELECT COUNT(*) FROM regProcessing"), {}, &e),
             qPrintable(e.message()));

    const QString ownerId = test::serverUserId(QStringLiteral("owner"));
    if (!bySuperuser) {
        const auto g = roles::groups(cnVEK());
        QVERIFY(roles::execFormatted(
            cnVEK(), QStringLiteral("CREATE ROLE %I LOGIN PASSWORD 'owner-password' IN ROLE %I"),
            {ownerId, g->owner}));
    }
    QVERIFY(cnVEK().exec(QStringLiteral("DELETE FROM vek_migrations WHERE version = 430")));
    QVERIFY(cnVEK().exec(QStringLiteral("UPDATE vek_oldest_release SET release_no = 1")));
    const Run r = bySuperuser ? admin({QStringLiteral("upgrade")}, {}, true)
                              : admin({QStringLiteral("--admin"), ownerId, QStringLiteral("upgrade")},
                                      {QStringLiteral("owner-password")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QStringList said = r.out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(said.contains(texts::kMigrationsApplied.arg(QStringLiteral("0430_earlier_releases_refused"))),
             qPrintable(r.out));
    QVERIFY2(said.contains(bySuperuser ? texts::kSessionsEnded.arg(clerkRole)
                                       : texts::kSessionsLeft.arg(clerkRole)),
             qPrintable(r.out));
    QVERIFY2(!r.err.contains(QLatin1String("WARNING")), qPrintable(r.err));
    QCOMPARE(test::number(QStringLiteral("SELECT release_no FROM vek_oldest_release")), 2);

    QCOMPARE(firstRelease.exec(QStringLiteral("SELECT COUNT(*) FROM regProcessing"), {}, &e), !bySuperuser);
    if (bySuperuser)
        QCOMPARE(e.kind, DbErrorKind::LostConnection);
    Connection again(QStringLiteral("roles_first_release_again"), asClerk);
    again.setPassword(m_users.clerk.password);
    QVERIFY(!again.exec(QStringLiteral("SELECT v FROM vek_schema_versions() AS v"), {}, &e));
    QVERIFY2(e.userText().contains(QStringLiteral("install release %1 or later").arg(kProgramRelease)),
             qPrintable(e.userText()));
    // The README quotes what that clerk is shown.
    QFile readme(test::newOfficeReadmePath());
    QVERIFY(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    QVERIFY2(QString::fromUtf8(readme.readAll()).simplified().contains(e.userText().simplified()),
             qPrintable(e.userText()));
}

void TestServerRoles::anOlderToolChangesNothingOnADatabaseOfALaterRelease_data()
{
    QTest::addColumn<bool>("markRaised"); // else a later release's migration is recorded
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("asChief"); // else the superuser runs it
    const QStringList grant{QStringLiteral("grant"), QStringLiteral("%CLERK%"), QStringLiteral("ADMIN")};
    for (const bool mark : {true, false}) {
        const char* why = mark ? "the mark above the tool's release" : "a migration the tool does not know";
        QTest::addRow("an administrator's grant, %s", why) << mark << grant << true;
        QTest::addRow("the owner's upgrade, %s", why)
            << mark << QStringList{QStringLiteral("upgrade")} << false;
    }
}

// vekreg-admin of an earlier release than the database stops before any command, whoever runs it,
// in the words that name the release to install: an administrator's grant gives no right, and the
// owner's upgrade grants nothing of its own list again and changes no migration or mark.
void TestServerRoles::anOlderToolChangesNothingOnADatabaseOfALaterRelease()
{
    QFETCH(bool, markRaised);
    QFETCH(QStringList, args);
    QFETCH(bool, asChief);
    const int later = kProgramRelease + 1;
    const QString told = markRaised ? dbtext::kLaterReleaseNeeded.arg(later).arg(kProgramRelease)
                                    : dbtext::kUnknownMigration.arg(later)
                                          .arg(QStringLiteral("9900_later_release"))
                                          .arg(kProgramRelease);
    QVERIFY(markRaised ? cnVEK().exec(QStringLiteral("UPDATE vek_oldest_release SET release_no = ?"), {later})
                       : cnVEK().exec(QStringLiteral("INSERT INTO vek_migrations (version, name, applied, "
                                                     "program_release) VALUES (9900, 'later_release', "
                                                     "'2031-01-01 00:00:00', ?)"),
                                      {later}));
    // What an upgrade would grant again: a right the list gives the users, taken away meanwhile.
    const auto g = roles::groups(cnVEK());
    QVERIFY(roles::execFormatted(cnVEK(), QStringLiteral("REVOKE SELECT ON regStatus FROM %I"), {g->users}));
    const auto state = [&] {
        return test::sql(
                   QStringLiteral(
                       "SELECT concat_ws(' ', (SELECT string_agg(version || '/' || program_release, ',' "
                       "ORDER BY version) FROM vek_migrations), (SELECT release_no FROM vek_oldest_release), "
                       "pg_has_role(?, ?, 'MEMBER'), has_table_privilege(?, 'regstatus', 'SELECT'))"),
                   {roles::roleName(m_users.clerk.id), g->admins, g->users})
            .toString();
    };
    const QString before = state();
    args.replaceInStrings(QStringLiteral("%CLERK%"), m_users.clerk.id);
    const Run r = asChief ? admin(QStringList{QStringLiteral("--admin"), m_users.chief.id} + args,
                                  {m_users.chief.password})
                          : admin(args, {}, true);
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err.trimmed(), told);
    QCOMPARE(state(), before);
}

// The users' database keeps its name from test to test, and its roles are put back rather than made
// anew: what one test changes on the server or in the database is gone for the next. Here the test
// gets the users' database again as the next test's init does, twice: after changes the reset puts
// back, then after changes that only setting the users up anew undoes.
void TestServerRoles::eachTestFindsTheUsersAsTheSetUpLeftThem()
{
    const QStringList setUp = usersRolesAndRows();
    const QString database = test::currentDataSource().dbName;
    const QString clerk = roles::roleName(m_users.clerk.id);
    const QString viewer = roles::roleName(m_users.viewer.id);
    const QString newcomer = test::serverUserId(QStringLiteral("newcomer"));
    auto asTheSetUpLeftThem = [&] {
        m_control.reset();
        m_connection.reset();
        m_users = test::useServerUsersDatabase();
        QCOMPARE(test::currentDataSource().dbName, database);
        QCOMPARE(usersRolesAndRows(), setUp);
        QVERIFY(logInAs(m_users.clerk.id, m_users.clerk.password));
        QVERIFY(!logInAs(m_users.clerk.id, QStringLiteral("changed-password")));
        QVERIFY(logInAs(m_users.viewer.id, m_users.viewer.password));
        QVERIFY(!logInAs(newcomer, QStringLiteral("newcomer-password")));
    };

    // Users and roles added, passwords, powers, expiry, connection limits, memberships and rows changed.
    const roles::Groups g = *roles::groups(cnVEK());
    RoleStore store(cnVEK());
    DbError e;
    QVERIFY2(
        store.addUser(NewUser{newcomer, QStringLiteral("BR1"), QStringLiteral("43"), {kRegistrationModule}},
                      QStringLiteral("newcomer-password"), &e),
        qPrintable(e.message()));
    QVERIFY2(store.setPassword(m_users.clerk.id, QStringLiteral("changed-password"), &e),
             qPrintable(e.message()));
    QVERIFY2(store.grant(m_users.viewer.id, kAdministrationModule, &e), qPrintable(e.message()));
    QVERIFY2(store.revoke(m_users.clerk.id, kRegistrationModule, &e), qPrintable(e.message()));
    makeOutsider();
    for (const QString& sql :
         {QStringLiteral("ALTER ROLE %I CONNECTION LIMIT 1"),
          QStringLiteral("ALTER ROLE %I VALID UNTIL '2000-01-01'"), QStringLiteral("ALTER ROLE %I CREATEDB")})
        QVERIFY(roles::execFormatted(cnVEK(), sql, {viewer}));
    QVERIFY(
        roles::execFormatted(cnVEK(), QStringLiteral("GRANT %I TO %I WITH ADMIN OPTION"), {g.users, viewer}));
    QVERIFY(cnVEK().exec(
        QStringLiteral("INSERT INTO acLocations (cpLocCode, vLocName) VALUES ('LK1', 'Left behind')")));
    serverRolesMovements();
    QVERIFY(usersRolesAndRows() != setUp);
    asTheSetUpLeftThem();
    if (QTest::currentTestFailed())
        return;

    // A user's role dropped and made again under its name, and a setting given to another.
    QVERIFY(roles::execFormatted(cnVEK(), QStringLiteral("DROP OWNED BY %I"), {clerk}));
    QVERIFY(roles::execFormatted(cnVEK(), QStringLiteral("DROP ROLE %I"), {clerk}));
    QVERIFY(roles::execFormatted(cnVEK(), QStringLiteral("CREATE ROLE %I LOGIN PASSWORD 'clerk-password'"),
                                 {clerk}));
    QVERIFY(roles::execFormatted(cnVEK(), QStringLiteral("ALTER ROLE %I SET work_mem = '8MB'"), {viewer}));
    QVERIFY(usersRolesAndRows() != setUp);
    asTheSetUpLeftThem();
}

VEK_TEST_MAIN(TestServerRoles)
#include "tst_serverroles.moc"
