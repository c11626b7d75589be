// The rights of the users' groups on a PostgreSQL server: the program's one list of them
// (platform/db/UserRights.h), granted exactly so whichever way the database got there, and every
// route around the program's own statements refused to a clerk.

#include "RightsRecord.h"
#include "TestSupport.h"
#include "WindowsThatSave.h"

#include "access/RoleStore.h"
#include "access/UserStore.h"
#include "db/Schema.h"
#include "platform/db/Migrator.h"
#include "platform/db/ServerRoles.h"
#include "platform/db/UserRights.h"
#include "shell/VEKDatEnv.h"

#include <QRegularExpression>
#include <QSet>

using namespace vek;
using namespace vek::access;

namespace {

// A connection that logs in as the user with the password, or nothing when the server refuses.
std::unique_ptr<Connection> logInAsUser(const QString& userId, const QString& password, DbError* error)
{
    static int counter = 0;
    DataSource ds = test::userlessDataSource();
    ds.user = roles::roleName(userId);
    auto c = std::make_unique<Connection>(QStringLiteral("rights_%1").arg(++counter), ds);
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
    void aClerkTakesNoRouteAroundTheProgramsStatements_data();
    void aClerkTakesNoRouteAroundTheProgramsStatements();
    void theToolUsesEveryRightOfTheAdministrators();
    void theKeepersFunctionsUseEveryRightOfTheKeeper();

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
    QTest::addColumn<QString>("engine");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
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
// write is proven by a recorded run of the program (the walk, the tool, the keeper's functions, a
// window's suite, or the property that changes every control of a window) and names its columns,
// and no view is written.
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
        const bool known = r.proof == QLatin1String(roles::proof::kWalk) ||
                           r.proof == QLatin1String(roles::proof::kTool) ||
                           r.proof == QLatin1String(roles::proof::kKeeper) ||
                           (r.proof.startsWith(QLatin1String("suite:")) && suites.contains(r.proof.mid(6))) ||
                           changed.contains(r.proof);
        if (writes && !known)
            faults << named + QStringLiteral(": its proof \"%1\" is no recorded run").arg(r.proof);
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
        QVERIFY2(logInAsUser(ownerId, QStringLiteral("owner-password"), &e), qPrintable(e.message()));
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
    auto clerk = logInAsUser(m_users.clerk.id, m_users.clerk.password, &e);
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
    auto admin = logInAsUser(boss.id, boss.password, &e);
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

VEK_TEST_MAIN(TestUserRights)
#include "tst_userrights.moc"
