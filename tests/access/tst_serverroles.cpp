// The access-control component on a PostgreSQL server: each user signs in as his own login role,
// the server enforces what users may do, the admin tool manages the roles, and only the schema's
// owner migrates.

#include "TestSupport.h"

#include "access/AccessControl.h"
#include "access/AccessTexts.h"
#include "access/RoleStore.h"
#include "access/SignInDialog.h"
#include "db/Schema.h"
#include "platform/db/Migrator.h"
#include "platform/db/ServerRoles.h"
#include "shell/VEKDatEnv.h"

using namespace vek;
using namespace vek::access;

namespace {

using Run = test::ToolRun;

// A connection that logs in as the user with the password, or nothing when the server refuses.
std::unique_ptr<Connection> logInAs(const QString& userId, const QString& password, DbError* error = nullptr)
{
    static int counter = 0;
    DataSource ds = test::userlessDataSource();
    ds.user = roles::roleName(userId);
    auto c = std::make_unique<Connection>(QStringLiteral("roles_%1").arg(++counter), ds);
    c->setPassword(password);
    c->setOpenHook(
        [](Connection& cn, DbError* e) { return Migrator(schema::migrationFolders()).migrate(cn, e); });
    DbError e;
    if (!c->open(&e)) {
        setError(error, e);
        return nullptr;
    }
    return c;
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
    void onlyTheOwnerUpgradesAndTheUpgradeGrantsItsTables();
    void usersAlreadyRecordedAreCarriedOver();

private:
    Run admin(const QStringList& args, const QStringList& stdinLines, bool asSuperuser = false);
    SessionRecord signIn(const QList<test::ServerUser>& attempts, qint16* status, int* messages = nullptr);

    test::ServerUsers m_users;
    std::shared_ptr<AccessConnection> m_connection;
    std::unique_ptr<AccessControl> m_control;
};

void TestServerRoles::initTestCase()
{
    if (!test::postgresAvailable())
        QSKIP("The server's roles need a PostgreSQL test server (VEK_TEST_PG).");
    if (!test::serverChecksPasswords())
        QSKIP("The test server does not check the passwords of the roles tests create (scripts/test sets it "
              "so).");
}

void TestServerRoles::initTestCase_data()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

void TestServerRoles::init()
{
    test::useFreshDatabase();
    Connection::clearSessionLogin();
    if (QByteArray(QTest::currentTestFunction()) != "usersAlreadyRecordedAreCarriedOver")
        m_users = test::setUpServerUsers();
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
    test::dropServerRoles();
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
        << "INSERT INTO regStatus (vStatusDesc, vfkUserId) VALUES ('Clerk wrote this', 'clerk')"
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
    QTest::newRow("read the migration table") << "SELECT * FROM vek_schema_version"
                                              << "refused";
    QTest::newRow("forget a migration") << "DELETE FROM vek_schema_version"
                                        << "refused";
    QTest::newRow("a report work table of the session") << "CREATE TEMPORARY TABLE tmpClerkWork (a INTEGER)"
                                                        << "none";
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
    QVERIFY(store.setActive(m_users.viewer.id, false, QStringLiteral("test")));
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
    QVERIFY(RoleStore(cnVEK()).setActive(m_users.clerk.id, false, QStringLiteral("test")));
    QCOMPARE(rightOf(m_users.clerk.id, kRegistrationModule), qint16(0));
}

void TestServerRoles::adminTool()
{
    const QStringList asChief{QStringLiteral("--admin"), m_users.chief.id};
    const QString chiefPassword = m_users.chief.password;
    const QString clerk2 = test::serverUserId(QStringLiteral("clerk2"));

    // add-user: a login role of his own, the right to the program, his row.
    Run r =
        admin(asChief + QStringList{QStringLiteral("add-user"), clerk2, QStringLiteral("--location"),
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

    // Who may administer.
    const QList<QPair<QStringList, QString>> outsiders{
        {{QStringLiteral("--admin"), m_users.chief.id}, QStringLiteral("wrong-password")},
        {{QStringLiteral("--admin"), m_users.clerk.id}, m_users.clerk.password},
        {{QStringLiteral("--admin"), QStringLiteral("nobody-at-all")}, QStringLiteral("any-password")}};
    for (const auto& [who, password] : outsiders) {
        r = admin(who + QStringList{QStringLiteral("add-user"),
                                    test::serverUserId(QStringLiteral("intruder")),
                                    QStringLiteral("--location"), QStringLiteral("HQ1")},
                  {password, QStringLiteral("intruder-password")});
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err.trimmed(), texts::kSignInFailed);
    }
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

    // Receipts: written by an administrator, found by CheckReceiptNo of a signed-in user.
    r = admin(asChief + QStringList{QStringLiteral("add-receipt"), QStringLiteral("RC-9"),
                                    QStringLiteral("--amount"), QStringLiteral("120.50"),
                                    QStringLiteral("--date"), QStringLiteral("2024-02-29")},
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

    // The owner's start upgrades it: the new table belongs to the owner group and users may use it.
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
    QVERIFY2(
        clerk->exec(QStringLiteral("INSERT INTO regLateTable (vLateDesc) VALUES ('by the clerk')"), {}, &e),
        qPrintable(e.message()));
    QVERIFY(!clerk->exec(QStringLiteral("DROP TABLE regLateTable"), {}, &e));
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

VEK_TEST_MAIN(TestServerRoles)
#include "tst_serverroles.moc"
