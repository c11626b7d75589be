#include "TestSupport.h"

#include "access/RoleStore.h"
#include "access/SignInDialog.h"
#include "db/Schema.h"
#include "platform/db/DbError.h"
#include "platform/db/Migrator.h"
#include "platform/db/QueryStream.h"
#include "platform/db/ServerRoles.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>

#include <libpq-fe.h>

namespace vek::test {

namespace {

// How a PostgreSQL test database is put back as the template left it (see resetPgDatabase). Built
// once per process from the first test database, before its test runs.
struct PgResetPlan
{
    // One row: the state of the session and of the schema, the number of other sessions, the
    // sequences that differ from the template's (comma-separated), and
    // the server's counts of rows written into each table of the schema.
    QString check;
    // The tables of the schema, each compared by its rows when its count of rows written moved.
    QStringList tables;
    // False when the server keeps no counts of rows written (track_counts off, or a server before
    // PostgreSQL 15, which cannot be made to count a session's writes at once): every table is
    // then compared by its rows on every check.
    bool countsKept = false;
    // One row: the statement that drops the relations a test made in the schema, or null.
    QString extras;
    // Each table's and sequence's ("seq:" name) part of the check.
    QHash<QString, QString> itemChecks;
    QHash<QString, QString> seedRows;         // table -> statement that writes its template rows
    QHash<QString, QStringList> referencedBy; // table -> every table whose key refers to it, at any depth
    QHash<QString, QString> sequenceValues;   // sequence -> setval() arguments of the template
};

// The rows a set-up wrote into a test database over the template's (when it held the template's
// rows before): each table's check of its rows and the statement that writes them again, which a
// reset of that database compares and writes instead of the template's.
struct KeptRows
{
    QString database;
    QHash<QString, QString> checks;
    QHash<QString, QString> seeds;
};

struct State
{
    std::unique_ptr<QTemporaryDir> sqliteDir;
    int counter = 0;
    DataSource current;
    QString currentPgDb;
    DataSource pgSource; // the current PostgreSQL test database, kept while SQLite tests run
    QString pgExpected;  // its session and schema state as the template left them
    // The counts of rows written into each table of the current PostgreSQL test database when its
    // tables were last found as the template left them; a table whose count has not moved since
    // holds the template's rows. Not kept while the database holds rows of its own (a prepared one).
    std::optional<QHash<QString, qint64>> pgTemplateCounts;
    std::optional<PgResetPlan> pgPlan;
    std::unique_ptr<Connection> pgAdmin;
    bool cleanupRegistered = false;
    // The prepared databases of usePreparedDatabase by name and engine: an SQLite file, or a
    // PostgreSQL database that the copies are made from.
    QHash<QString, QString> prepared;
    // The server users' database of useServerUsersDatabase, while its copy and the snapshot of the
    // process's roles hold: the users, the copy of the database as the set-up left it, the state
    // of the roles, their object ids, the statements that put back their attributes, and their
    // memberships.
    std::optional<ServerUsers> serverUsers;
    QString serverUsersCopy;
    QString rolesState;
    QString roleOids;
    QString copyDependencies;
    QStringList roleAttributes;
    QString roleMemberships;
    // The rows of the server users' database that its users' set-up wrote, which its reset keeps.
    KeptRows serverUsersRows;
    // Where sql() runs a statement that names no connection; null: the program's.
    Connection* testStatements = nullptr;
    // The clerk the program signs in as (signInAsAClerk): the database whose users were set up for
    // him, his location there, and a session of the database's own user on it, which runs the
    // test's own statements while the program is signed in as him and puts the database back for
    // the next test (a reset on a session kept open reuses its prepared check).
    QString clerkDatabase;
    QString clerkLocation;
    std::unique_ptr<Connection> clerkOwner;
    // The rows of the clerk's database that its users' set-up wrote, which its reset keeps.
    KeptRows clerkRows;
    // The catalog state (kPgCatalogSql) last read of a test database, and the catalogs' write counts
    // (kPgCatalogWritesSql, which name the database) when it was read.
    QString catalogWrites;
    QString catalogState;
    // The current PostgreSQL test database is made for a test of its own (useFreshCLocaleDatabase):
    // the next test gets another, never this one reset.
    bool pgOfItsOwn = false;
};

State& state()
{
    static State s;
    return s;
}

QString migrationsHash()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString& folder : schema::migrationFolders()) {
        const QDir dir(folder);
        for (const QString& f : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(f));
            if (file.open(QIODevice::ReadOnly)) {
                hash.addData(f.toUtf8());
                hash.addData(file.readAll());
            }
        }
    }
    return QString::fromLatin1(hash.result().toHex().left(12));
}

// A step of the run that the rest cannot do without failed: the program ends (endRun).
[[noreturn]] void fatal(const QString& what, const DbError& e)
{
    endRun(QStringLiteral("%1: %2").arg(what, e.message()));
}

// A step of a test's set-up failed: the test function fails (failSetUp).
void setUpFailed(const QString& what, const DbError& e)
{
    failSetUp(QStringLiteral("%1: %2").arg(what, e.message()));
}

bool migrateInto(const DataSource& ds, const QString& name, DbError* error)
{
    Connection c(name, ds);
    c.setOpenHook(&VEKDatEnv::prepareConnection);
    const bool ok = c.open(error);
    c.close();
    return ok;
}

// The migrated SQLite database that every SQLite test database is a copy of, made once for the
// build's migrations and kept in the build's folder: the suites of the build share it (each made
// under a name of its own process and renamed whole), and no other build's program can stand in.
QString sqliteTemplate()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/test-templates");
    QDir().mkpath(dir);
    path = dir + QStringLiteral("/tpl_%1.db").arg(migrationsHash());
    if (QFile::exists(path))
        return path;
    const QString building = path + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    QFile::remove(building);
    DataSource ds;
    ds.engine = Engine::SQLite;
    ds.path = building;
    DbError e;
    if (!migrateInto(ds, QStringLiteral("vek_test_template"), &e))
        fatal(QStringLiteral("Cannot build the SQLite test template"), e);
    QFile::remove(building + QStringLiteral("-wal"));
    QFile::remove(building + QStringLiteral("-shm"));
    if (!QFile::rename(building, path))
        QFile::remove(building); // another test built it at the same moment
    return path;
}

DataSource pgAddress()
{
    QString why;
    auto ds = DataSource::parse(qEnvironmentVariable("VEK_TEST_PG"), &why);
    if (!ds || ds->engine != Engine::PostgreSQL)
        endRun(QStringLiteral("VEK_TEST_PG is not a PostgreSQL address: ") + why);
    return *ds;
}

void dropPgDatabase(const QString& name)
{
    State& s = state();
    if (name.isEmpty() || !s.pgAdmin)
        return;
    s.pgAdmin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

void dropCurrentPgDatabase()
{
    dropPgDatabase(std::exchange(state().currentPgDb, QString()));
}

QString rolePrefix()
{
    return QStringLiteral("vek_t_%1_").arg(QCoreApplication::applicationPid());
}

void dropProcessRoles()
{
    State& s = state();
    if (!s.pgAdmin)
        return;
    QSqlQuery q(s.pgAdmin->database());
    if (!s.pgAdmin->exec(q,
                         QStringLiteral("SELECT format('DROP ROLE %I', rolname) FROM pg_roles WHERE "
                                        "starts_with(rolname, ?) ORDER BY rolname DESC"),
                         {rolePrefix()}))
        return;
    QStringList drops;
    while (q.next())
        drops << q.value(0).toString();
    q.finish();
    for (const QString& drop : std::as_const(drops))
        s.pgAdmin->exec(drop);
}

// The one database of useServerUsersDatabase in this process (no test database is numbered 0).
QString serverUsersDatabaseName()
{
    return QStringLiteral("vek_t_%1_0").arg(QCoreApplication::applicationPid());
}

// Forgets the copy and the snapshot of useServerUsersDatabase and drops the copy.
void forgetServerUsers()
{
    State& s = state();
    s.serverUsers.reset();
    dropPgDatabase(std::exchange(s.serverUsersCopy, QString()));
    s.rolesState.clear();
    s.roleOids.clear();
    s.copyDependencies.clear();
    s.roleAttributes.clear();
    s.roleMemberships.clear();
    s.serverUsersRows = KeptRows{};
}

// The program and the test's own statements back on the database's own user, when the program was
// signed in as the clerk of signInAsAClerk; with `closed`, the owner's session of the clerk's
// database ends too.
void endClerkSignIn(bool closed)
{
    State& s = state();
    if (!s.clerkOwner)
        return;
    if (s.testStatements == s.clerkOwner.get()) {
        s.testStatements = nullptr;
        Connection::clearSessionLogin();
        closeListSession(VEKDatEnv::instance().cnVEK());
        VEKDatEnv::instance().setDataSource(s.current);
    }
    if (closed)
        s.clerkOwner.reset();
}

void cleanup()
{
    endClerkSignIn(true);
    VEKDatEnv::instance().cnVEK().close();
    dropCurrentPgDatabase();
    forgetServerUsers();
    for (auto it = state().prepared.cbegin(); it != state().prepared.cend(); ++it)
        if (it.key().endsWith(QLatin1String("/postgresql")))
            dropPgDatabase(it.value());
    dropProcessRoles();
    state().pgAdmin.reset();
}

// The migrated template of the PostgreSQL test databases, made once for every test process (under
// the name `tpl`) with `create` ("CREATE DATABASE %1" and what follows it).
QString builtTemplate(const QString& tpl, const QString& create)
{
    Connection* admin = postgresAdmin();
    if (!admin)
        endRun(QStringLiteral("A PostgreSQL test database was asked for, but VEK_TEST_PG names no server"));
    DbError e;
    // Another test process may be building the template: it is waited for as long as the migrations
    // take on a slow machine with every suite of the test command waiting for them (ten times
    // kWaitMs), not within the program's own bound on a lock wait, which a build on a busy machine
    // outlasts, nor within its bound on a statement.
    bool locked = false;
    withoutProgramsStatementBound(*admin, [&] {
        locked =
            admin->exec(QStringLiteral("SET lock_timeout = %1").arg(10 * kWaitMs), {}, &e) &&
            admin->exec(QStringLiteral("SELECT pg_advisory_lock(4711)"), {}, &e) &&
            admin->exec(QStringLiteral("SET lock_timeout = %1").arg(dbtext::kLockWaitSeconds * 1000), {}, &e);
    });
    if (!locked)
        fatal(QStringLiteral("Cannot lock the PostgreSQL test template"), e);
    bool exists = false;
    admin->scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {tpl}, &e, &exists);
    if (!exists) {
        const QString building = tpl + QStringLiteral("_build");
        if (!admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(building), {}, &e) ||
            !admin->exec(create.arg(building), {}, &e))
            fatal(QStringLiteral("Cannot create the PostgreSQL test template"), e);
        DataSource ds = pgAddress();
        ds.dbName = building;
        if (!migrateInto(ds, QStringLiteral("vek_test_template"), &e))
            fatal(QStringLiteral("Cannot migrate the PostgreSQL test template"), e);
        QSqlDatabase::removeDatabase(QStringLiteral("vek_test_template"));
        if (!admin->exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, tpl), {}, &e))
            fatal(QStringLiteral("Cannot finish the PostgreSQL test template"), e);
    }
    admin->exec(QStringLiteral("SELECT pg_advisory_unlock(4711)"));
    return tpl;
}

QString pgTemplate()
{
    static const QString name = builtTemplate(QStringLiteral("vek_tpl_%1").arg(migrationsHash()),
                                              QStringLiteral("CREATE DATABASE %1"));
    return name;
}

// The template of a test database whose letters sort and fold by the "C" rules alone.
QString pgCLocaleTemplate()
{
    static const QString name =
        builtTemplate(QStringLiteral("vek_tpl_%1_c").arg(migrationsHash()),
                      QStringLiteral("CREATE DATABASE %1 LOCALE 'C' ENCODING 'UTF8' TEMPLATE template0"));
    return name;
}

// Runs a statement of the test support on a test database and returns its first row.
QVariantList firstRow(Connection& cn, const QString& sql)
{
    QSqlQuery q(cn.database());
    if (!q.exec(sql))
        endRun(QStringLiteral("%1: %2").arg(sql.left(200), q.lastError().text()));
    QVariantList row;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
    return row;
}

QList<QVariantList> allRows(Connection& cn, const QString& sql)
{
    QSqlQuery q(cn.database());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        endRun(QStringLiteral("%1: %2").arg(sql.left(200), q.lastError().text()));
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        rows << row;
    }
    return rows;
}

// The state of the session and of the database that a reused database must share with the
// template: the user and the settings of the session, no transaction left open (the statement is
// the first of its transaction), no advisory lock, the session's own temporary tables, the
// database's row and its settings.
const QString kPgSessionStateSql =
    QStringLiteral(R"(concat_ws('/', current_user, now() = statement_timestamp(),
 (SELECT string_agg(name || '=' || setting, ',' ORDER BY name) FROM pg_settings WHERE source = 'session'),
 (SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid()),
 (SELECT count(*) FROM pg_class WHERE relnamespace = pg_my_temp_schema()),
 (SELECT count(*) || ':' || max(xmin::text::bigint) FROM pg_db_role_setting
   WHERE setdatabase = (SELECT oid FROM pg_database WHERE datname = current_database())),
 (SELECT xmin::text FROM pg_database WHERE datname = current_database()))
)");

// The catalogs of the database's schema that kPgCatalogSql reads.
const QString kPgSchemaCatalogs = QStringLiteral(
    "pg_class, pg_attribute, pg_type, pg_constraint, pg_trigger, pg_index, pg_attrdef, pg_rewrite, "
    "pg_sequence, "
    "pg_proc, pg_namespace, pg_policy, pg_description, pg_extension, pg_event_trigger, pg_default_acl");

// Every catalog row of the schema (tables, columns, keys, triggers, functions, rights) by count and
// by the newest transaction that wrote one; a table made, a trigger added or a right granted
// changes it. Reading it scans every catalog.
const QString kPgCatalogSql = QStringLiteral(R"(
 (WITH tmp AS (SELECT oid FROM pg_namespace WHERE nspname LIKE 'pg\_temp\_%' OR nspname LIKE 'pg\_toast\_temp\_%'),
       rels AS (SELECT oid, xmin FROM pg_class WHERE relnamespace NOT IN (SELECT oid FROM tmp))
  SELECT concat_ws(',',
   (SELECT count(*) || ':' || max(xmin::text::bigint) FROM rels),
   (SELECT count(*) || ':' || max(xmin::text::bigint) FROM pg_attribute WHERE attrelid IN (SELECT oid FROM rels)),
   (SELECT count(*) || ':' || max(xmin::text::bigint) FROM pg_type WHERE typnamespace NOT IN (SELECT oid FROM tmp)),
   (SELECT count(*) || ':' || max(xmin::text::bigint) FROM pg_constraint WHERE connamespace NOT IN (SELECT oid FROM tmp)),
   (SELECT count(*) || ':' || max(xmin::text::bigint) FROM pg_trigger WHERE tgrelid IN (SELECT oid FROM rels)),
   (SELECT count(*) || ':' || max(xmin::text::bigint) FROM pg_index WHERE indrelid IN (SELECT oid FROM rels)),
   (SELECT count(*) || ':' || max(xmin::text::bigint) FROM pg_attrdef WHERE adrelid IN (SELECT oid FROM rels)),
   (SELECT count(*) || ':' || max(xmin::text::bigint) FROM pg_rewrite WHERE ev_class IN (SELECT oid FROM rels)),
   (SELECT count(*) || ':' || max(xmin::text::bigint) FROM pg_sequence WHERE seqrelid IN (SELECT oid FROM rels)),
   (SELECT count(*) || ':' || max(xmin::text::bigint) FROM pg_proc WHERE pronamespace NOT IN (SELECT oid FROM tmp)),
   (SELECT count(*) || ':' || max(xmin::text::bigint) FROM pg_namespace WHERE oid NOT IN (SELECT oid FROM tmp)),
   (SELECT count(*) || ':' || max(xmin::text::bigint) FROM pg_policy),
   (SELECT count(*) || ':' || max(xmin::text::bigint) FROM pg_description),
   (SELECT count(*) || ':' || max(xmin::text::bigint) FROM pg_extension),
   (SELECT count(*) || ':' || max(xmin::text::bigint) FROM pg_event_trigger),
   (SELECT count(*) || ':' || max(xmin::text::bigint) FROM pg_default_acl)))
)");

// The server's counts of rows inserted, updated and deleted in each catalog kPgCatalogSql reads,
// since the database was made (with its object id): every row written into them counts, a
// rolled-back one too, and so does a row of a session's temporary tables. While they stay the
// same, no catalog row was written and kPgCatalogSql reads what it read before.
const QString kPgCatalogWritesSql =
    QStringLiteral(
        "(SELECT (SELECT oid FROM pg_database WHERE datname = current_database()) || ':' || "
        "string_agg(pg_stat_get_tuples_inserted(c) || '/' || pg_stat_get_tuples_updated(c) || '/' || "
        "pg_stat_get_tuples_deleted(c), ',' ORDER BY c) FROM unnest('{%1}'::regclass[]) c)")
        .arg(kPgSchemaCatalogs);

// Sessions of other connections to the current database.
const QString kPgOtherSessionsSql = QStringLiteral(
    "(SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() "
    "AND backend_type = 'client backend')");

QString sqlText(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}

// The server's counts of rows inserted, updated and deleted in each table of the schema since the
// database was made, as table=count, comma-separated. Every write counts, a rolled-back one too, and
// a session's counts reach the server when it ends or is told to send them (flushWriteCounts).
const QString kPgWriteCountsSql = QStringLiteral(
    "(SELECT string_agg(quote_ident(relname) || '=' || (n_tup_ins + n_tup_upd + n_tup_del), ',' ORDER BY "
    "relname) FROM pg_stat_user_tables WHERE schemaname = current_schema())");

// The check of the session's state, of the given items, of the write counts and of the catalogs'
// write counts.
QString pgCheckSql(const QStringList& itemChecks)
{
    return QStringLiteral("SELECT %1, %2, array_to_string(ARRAY[%3]::text[], ','), %4, %5")
        .arg(kPgSessionStateSql, kPgOtherSessionsSql, itemChecks.join(QStringLiteral(",\n")),
             kPgWriteCountsSql, kPgCatalogWritesSql);
}

// The check of the given items alone (the differing ones, comma-separated) and of the write counts.
QString pgItemsCheckSql(const QStringList& itemChecks)
{
    return QStringLiteral("SELECT array_to_string(ARRAY[%1]::text[], ','), %2")
        .arg(itemChecks.isEmpty() ? QStringLiteral("NULL") : itemChecks.join(QStringLiteral(",\n")),
             kPgWriteCountsSql);
}

// A table of at most this many rows that differs from the template's is emptied with DELETE, which
// leaves its files and the catalog as they are; a larger one is emptied with TRUNCATE.
constexpr int kRowByRowLimit = 200;

// A table's rows as they stand: the check that names the table when its rows differ from them (with
// a star when it holds more rows than a reset empties row by row), and the statement that writes
// them again in the same order (empty for an empty table). Rows are compared in physical order.
struct TableRows
{
    QString check;
    QString seed;
};
TableRows tableRows(Connection& cn, const QString& table)
{
    const QString digest =
        QStringLiteral("(SELECT md5(string_agg(x::text, '|' ORDER BY x.ctid)) FROM %1 x)").arg(table);
    const QVariant rows = firstRow(cn, QStringLiteral("SELECT %1").arg(digest)).value(0);
    TableRows out;
    out.check =
        QStringLiteral("(SELECT CASE WHEN md5(string_agg(x::text, '|' ORDER BY x.ctid)) IS DISTINCT "
                       "FROM %2 THEN %3 || CASE WHEN count(*) > %4 THEN '*' ELSE '' END END FROM %1 x)")
            .arg(table, rows.isNull() ? QStringLiteral("NULL") : sqlText(rows.toString()), sqlText(table))
            .arg(kRowByRowLimit);
    if (rows.isNull())
        return out;
    out.seed = firstRow(cn, QStringLiteral("SELECT format('INSERT INTO %1 (%2) OVERRIDING SYSTEM VALUE "
                                           "SELECT %2 FROM json_populate_recordset(NULL::%1, %3)', cols, "
                                           "cols, (SELECT json_agg(x ORDER BY x.ctid) FROM %4 x)) FROM "
                                           "(SELECT string_agg(quote_ident(attname), ', ' ORDER BY attnum) "
                                           "FROM pg_attribute WHERE attrelid = %5::regclass AND attnum > 0 "
                                           "AND NOT attisdropped AND attgenerated = '') c(cols)")
                                .arg(QString(table).replace(QLatin1Char('\''), QLatin1String("''")),
                                     QStringLiteral("%s"), QStringLiteral("%L"), table, sqlText(table)))
                   .value(0)
                   .toString();
    return out;
}

// The rows of the current test database that a reset keeps over the template's (the clerk's or the
// server users' database), or null.
const KeptRows* keptRows()
{
    const State& s = state();
    for (const KeptRows* kept : {&s.clerkRows, &s.serverUsersRows})
        if (!kept->checks.isEmpty() && kept->database == s.currentPgDb)
            return kept;
    return nullptr;
}

// The check of an item of the reset plan for the current test database.
QString itemCheck(const QString& item)
{
    if (const KeptRows* kept = keptRows(); kept && kept->checks.contains(item))
        return kept->checks.value(item);
    return state().pgPlan->itemChecks.value(item);
}

// The statement that writes a table's rows again after a reset of the current test database
// (empty: the table stays empty).
QString seedRowsOf(const QString& table)
{
    if (const KeptRows* kept = keptRows(); kept && kept->checks.contains(table))
        return kept->seeds.value(table);
    return state().pgPlan->seedRows.value(table);
}

// Builds the reset plan from a test database as the template made it.
PgResetPlan buildPgResetPlan(Connection& cn)
{
    PgResetPlan plan;
    // The tables of the schema, compared by their rows in physical order (no rows for an empty
    // table); a table with rows gets the statement that writes them again, in the same order.
    const auto tables =
        allRows(cn, QStringLiteral("SELECT quote_ident(relname) FROM pg_class WHERE relnamespace = "
                                   "current_schema()::regnamespace AND relkind = 'r' ORDER BY 1"));
    for (const QVariantList& t : tables) {
        const QString table = t.value(0).toString();
        plan.tables << table;
        const TableRows rows = tableRows(cn, table);
        plan.itemChecks.insert(table, rows.check);
        if (!rows.seed.isEmpty())
            plan.seedRows.insert(table, rows.seed);
    }
    // A table emptied takes with it, in one TRUNCATE, every table whose key refers to it.
    const auto references =
        allRows(cn, QStringLiteral(
                        "WITH RECURSIVE r(target, source) AS (SELECT confrelid, conrelid FROM pg_constraint "
                        "WHERE contype = 'f' AND connamespace = current_schema()::regnamespace UNION "
                        "SELECT r.target, c.conrelid FROM r JOIN pg_constraint c ON c.contype = 'f' AND "
                        "c.confrelid = r.source) SELECT quote_ident(a.relname), quote_ident(b.relname) FROM "
                        "r JOIN pg_class a ON a.oid = r.target JOIN pg_class b ON b.oid = r.source"));
    for (const QVariantList& r : references)
        plan.referencedBy[r.value(0).toString()] << r.value(1).toString();
    // Every sequence of the schema, at the template's value.
    const auto sequences =
        allRows(cn, QStringLiteral("SELECT quote_ident(sequencename) FROM pg_sequences WHERE "
                                   "schemaname = current_schema() ORDER BY 1"));
    for (const QVariantList& q : sequences) {
        const QString sequence = q.value(0).toString();
        const QVariantList state =
            firstRow(cn, QStringLiteral("SELECT last_value, is_called FROM %1").arg(sequence));
        const QString value = state.value(0).toString() + QLatin1Char(',') +
                              (state.value(1).toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        plan.sequenceValues.insert(sequence, value);
        plan.itemChecks.insert(
            QStringLiteral("seq:") + sequence,
            QStringLiteral("CASE WHEN (SELECT last_value || ',' || is_called FROM %1) <> %2 THEN %3 END")
                .arg(sequence, sqlText(value), sqlText(QStringLiteral("seq:") + sequence)));
    }
    // Relations a test makes get object ids above every one of the template's: they are dropped
    // before the schema is compared, views before tables before sequences.
    const QString maxOid =
        firstRow(cn, QStringLiteral("SELECT max(oid::bigint) FROM pg_class")).value(0).toString();
    plan.extras =
        QStringLiteral(
            "SELECT string_agg(format('DROP %s IF EXISTS %s CASCADE', CASE relkind WHEN 'v' THEN 'VIEW' "
            "WHEN 'm' THEN 'MATERIALIZED VIEW' WHEN 'S' THEN 'SEQUENCE' ELSE 'TABLE' END, "
            "oid::regclass), ';' ORDER BY CASE relkind WHEN 'v' THEN 0 WHEN 'm' THEN 0 WHEN 'S' THEN 2 ELSE "
            "1 END, oid DESC) FROM "
            "pg_class WHERE relnamespace = current_schema()::regnamespace AND oid::bigint > %1 AND "
            "relkind IN ('r', 'p', 'f', 'v', 'm', 'S')")
            .arg(maxOid);
    QStringList quickChecks;
    for (auto it = plan.itemChecks.cbegin(); it != plan.itemChecks.cend(); ++it)
        if (!plan.tables.contains(it.key()))
            quickChecks << it.value();
    plan.check = pgCheckSql(quickChecks);
    plan.countsKept = firstRow(cn, QStringLiteral("SELECT current_setting('track_counts')::bool AND "
                                                  "current_setting('server_version_num')::int >= 150000"))
                          .value(0)
                          .toBool();
    return plan;
}

// The session and schema state of the current test database, the items that differ from the
// template's, and the write counts of its tables.
struct PgCheck
{
    bool ok = false; // false when a test changed the schema so that the check cannot run
    QString state;
    int otherSessions = 0;
    QStringList differing;
    QHash<QString, qint64> writeCounts;
};

QStringList splitList(const QString& list)
{
    return list.isEmpty() ? QStringList() : list.split(QLatin1Char(','));
}

QHash<QString, qint64> readWriteCounts(const QString& list)
{
    QHash<QString, qint64> counts;
    for (const QString& entry : splitList(list)) {
        const qsizetype at = entry.lastIndexOf(QLatin1Char('='));
        counts.insert(entry.left(at), entry.mid(at + 1).toLongLong());
    }
    return counts;
}

// Has the session send the server its counts of rows written, which it otherwise sends at most once
// a second: they reach the server before the next statement is read.
void flushWriteCounts(Connection& cn)
{
    if (state().pgPlan->countsKept)
        QSqlQuery(cn.database()).exec(QStringLiteral("SELECT pg_stat_force_next_flush()"));
}

// The tables that differ from the template's among the given items, and the write counts, or
// nullopt when the check cannot run.
struct PgItems
{
    QStringList differing;
    QHash<QString, qint64> writeCounts;
};
std::optional<PgItems> differingItems(Connection& cn, const QStringList& items)
{
    QStringList checks;
    for (const QString& item : items)
        checks << itemCheck(item);
    QSqlQuery q(cn.database());
    if (!q.exec(pgItemsCheckSql(checks)) || !q.next())
        return std::nullopt;
    return PgItems{splitList(q.value(0).toString()), readWriteCounts(q.value(1).toString())};
}

// Runs the statement prepared on the session under `name`, preparing it from `sql` first on a new
// session; its first row, or nullopt when it cannot run.
std::optional<QVariantList> executePrepared(Connection& cn, const QString& name, const QString& sql)
{
    const QString execute = QStringLiteral("EXECUTE ") + name;
    QSqlQuery q(cn.database());
    if (!q.exec(execute) &&
        (!QSqlQuery(cn.database()).exec(QStringLiteral("PREPARE %1 AS %2").arg(name, sql)) ||
         !q.exec(execute)))
        return std::nullopt;
    if (!q.next())
        return std::nullopt;
    QVariantList row;
    for (int i = 0; i < q.record().count(); ++i)
        row << q.value(i);
    return row;
}

// The catalog state of the current test database (kPgCatalogSql), read again only when a catalog row
// was written since it was last read: when `writes` (kPgCatalogWritesSql's count now) differs from
// the count when it was, or the server keeps no counts.
std::optional<QString> catalogState(Connection& cn, const QString& writes)
{
    State& s = state();
    if (s.pgPlan->countsKept && !writes.isEmpty() && writes == s.catalogWrites)
        return s.catalogState;
    const std::optional<QVariantList> row =
        executePrepared(cn, QStringLiteral("vek_test_catalog"), QStringLiteral("SELECT ") + kPgCatalogSql);
    if (!row)
        return std::nullopt;
    s.catalogWrites = writes;
    s.catalogState = row->value(0).toString();
    return s.catalogState;
}

// Checks the current test database: the session's and the schema's state, the sequences, and with `tables`
// the rows of the tables that may differ from the template's: every table while the database is not known to
// hold the template's rows, otherwise those whose write count moved since they were last found so. The check
// of the state is prepared once per session: planning it reads the catalog entries of every sequence, which
// costs more than running it. The schema's catalogs are read only when a row of them was written since
// they were last read (catalogState).
PgCheck checkPgDatabase(Connection& cn, bool tables)
{
    State& s = state();
    const PgResetPlan& plan = *s.pgPlan;
    flushWriteCounts(cn);
    const std::optional<QVariantList> row = executePrepared(cn, QStringLiteral("vek_test_check"), plan.check);
    if (!row)
        return {};
    const std::optional<QString> catalog = catalogState(cn, row->value(4).toString());
    if (!catalog)
        return {};
    PgCheck check{true, row->value(0).toString() + QLatin1Char('/') + *catalog, row->value(1).toInt(),
                  splitList(row->value(2).toString()), readWriteCounts(row->value(3).toString())};
    if (!tables)
        return check;
    QStringList compared;
    for (const QString& table : plan.tables)
        if (!plan.countsKept || !s.pgTemplateCounts ||
            s.pgTemplateCounts->value(table) != check.writeCounts.value(table))
            compared << table;
    if (compared.isEmpty())
        return check;
    const std::optional<PgItems> items = differingItems(cn, compared);
    if (!items)
        return {};
    check.differing << items->differing;
    return check;
}

// Waits until no other session is on the current database: another test's connection that has
// just been closed may still be ending on the server. False when one stays.
bool othersHaveLeft(Connection& cn)
{
    for (int wait = 0; wait < 50; ++wait) {
        QSqlQuery q(cn.database());
        if (!q.exec(QStringLiteral("SELECT ") + kPgOtherSessionsSql) || !q.next())
            return false;
        if (q.value(0).toInt() == 0)
            return true;
        QThread::msleep(10);
    }
    return false;
}

// Empties the tables and gives them the template's rows again and sets the sequences back, in one transaction
// with the tables' triggers and key checks off. The tables in `deleted` lose their rows by DELETE, those in
// `truncated` by TRUNCATE (which must name every table whose key refers to one of them).
bool emptyAndSeed(Connection& cn, const QStringList& deleted, const QStringList& truncated,
                  const QStringList& sequenceStatements)
{
    QStringList script{QStringLiteral("BEGIN"),
                       QStringLiteral("SET LOCAL session_replication_role = replica")};
    for (const QString& table : deleted)
        script << QStringLiteral("DELETE FROM %1").arg(table);
    if (!truncated.isEmpty())
        script << QStringLiteral("TRUNCATE %1").arg(truncated.join(QStringLiteral(", ")));
    for (const QStringList* tables : {&deleted, &truncated})
        for (const QString& table : *tables)
            if (const QString seed = seedRowsOf(table); !seed.isEmpty())
                script << seed;
    script << sequenceStatements << QStringLiteral("COMMIT");
    QSqlQuery q(cn.database());
    if (q.exec(script.join(QStringLiteral(";\n"))))
        return true;
    QSqlQuery(cn.database()).exec(QStringLiteral("ROLLBACK"));
    return false;
}

// The tables and every table whose key refers to one of them: what one TRUNCATE must name.
QStringList withReferringTables(const QStringList& tables)
{
    const PgResetPlan& plan = *state().pgPlan;
    QStringList all;
    for (const QString& table : tables)
        all << table << plan.referencedBy.value(table);
    all.removeDuplicates();
    return all;
}

// Puts the current PostgreSQL test database back as the template left it, through cnVEK, when
// the previous test left it so that this is exact: its session open or openable on it as the test
// user with no transaction, no other session, and the schema and session state unchanged. Only
// the tables whose rows differ get the template's rows again (a small one emptied by DELETE, a
// large one by TRUNCATE with the tables that refer to it), the sequences that moved are set back
// and the session's work tables dropped; what was reset is then checked again, rows in their physical order
// included. False when the database cannot be reused; the caller then makes a new one. The server
// users' database is reset only for the next test that asks for it (`serverUsers`), never as a
// fresh database.
bool resetPgDatabase(Connection& cn, bool serverUsers = false)
{
    State& s = state();
    if (s.currentPgDb.isEmpty() || s.pgOfItsOwn || !s.pgPlan || cn.transactionDepth() > 0 ||
        cn.transactionLost() || (s.currentPgDb == serverUsersDatabaseName()) != serverUsers)
        return false;
    if (!cn.isOpen() || !(cn.dataSource() == s.pgSource)) {
        cn.close();
        VEKDatEnv::instance().setDataSource(s.pgSource);
        if (!cn.open())
            return false;
    }
    {
        QSqlQuery q(cn.database());
        if (!q.exec(s.pgPlan->extras) || !q.next())
            return false;
        if (!q.value(0).isNull() && !QSqlQuery(cn.database()).exec(q.value(0).toString()))
            return false;
    }
    // The work tables the test's reports made: a fresh database's session has none until it needs
    // them.
    if (cn.hasWorkTables()) {
        if (!QSqlQuery(cn.database()).exec(QStringLiteral("DISCARD TEMP")))
            return false;
        cn.forgetWorkTables();
    }
    // A list's own session is another session of the database.
    closeListSession(cn);
    if (!othersHaveLeft(cn))
        return false;
    const PgCheck check = checkPgDatabase(cn, true);
    if (!check.ok || check.otherSessions > 0 || check.state != s.pgExpected)
        return false;
    if (check.differing.isEmpty()) {
        s.pgTemplateCounts = check.writeCounts;
        return true;
    }

    const PgResetPlan& plan = *s.pgPlan;
    QStringList deleted, large, statements;
    for (QString item : check.differing) {
        const bool isLarge = item.endsWith(QLatin1Char('*'));
        if (isLarge)
            item.chop(1);
        if (item.startsWith(QLatin1String("seq:"))) {
            const QString sequence = item.mid(4);
            statements << QStringLiteral("SELECT setval(%1, %2)")
                              .arg(sqlText(sequence), plan.sequenceValues.value(sequence));
        } else {
            (isLarge ? large : deleted) << item;
        }
    }
    QStringList truncated = large.isEmpty() ? QStringList() : withReferringTables(large);
    for (const QString& table : std::as_const(truncated))
        deleted.removeAll(table);
    if (!emptyAndSeed(cn, deleted, truncated, statements))
        return false;

    // What was reset is now as the template left it, rows in their physical order included: rows
    // written again after DELETE fill the table's free space first, in the order of its slots.
    QStringList resetItems = deleted + truncated;
    for (const QString& item : check.differing)
        if (item.startsWith(QLatin1String("seq:")))
            resetItems << item;
    flushWriteCounts(cn);
    const std::optional<PgItems> left = differingItems(cn, resetItems);
    if (!left)
        endRun(QStringLiteral("The test database could not be checked after its reset"));
    for (QString item : left->differing) {
        if (item.endsWith(QLatin1Char('*')))
            item.chop(1);
        // Rows written again after DELETE that went into free space of the table in another order:
        // the test gets a new database.
        if (deleted.contains(item))
            return false;
        endRun(QStringLiteral("The test database was not reset: %1 differs").arg(item));
    }
    s.pgTemplateCounts = left->writeCounts;
    // Emptying a table by TRUNCATE gives it new files, a change of the catalog.
    if (!truncated.isEmpty()) {
        const PgCheck after = checkPgDatabase(cn, false);
        if (!after.ok || !after.differing.isEmpty())
            endRun(QStringLiteral("The test database was not reset: %1 differ")
                       .arg(after.differing.join(QStringLiteral(", "))));
        s.pgExpected = after.state;
    }
    return true;
}

// Runs `setUp` on the current PostgreSQL test database and keeps the rows it writes (`kept`, of this
// database) when the database held the template's rows before it and only rows of the schema's
// tables differ after it: a reset of the database then gives them back instead of the template's,
// and later tests reuse it. False when they are not kept (a reset then refuses the database).
bool keepRowsOfSetUp(Connection& cn, KeptRows& kept, const std::function<void()>& setUp)
{
    State& s = state();
    const PgCheck before = s.pgPlan && s.pgTemplateCounts ? checkPgDatabase(cn, true) : PgCheck();
    const bool reused = before.ok && before.differing.isEmpty() && before.state == s.pgExpected;
    kept = KeptRows{};
    setUp();
    const PgCheck after = reused ? checkPgDatabase(cn, true) : PgCheck();
    KeptRows rows{s.currentPgDb, {}, {}};
    for (const QString& item : after.differing) {
        const QString table = item.endsWith(QLatin1Char('*')) ? item.chopped(1) : item;
        if (!s.pgPlan->tables.contains(table))
            return false;
        const TableRows written = tableRows(cn, table);
        rows.checks.insert(table, written.check);
        rows.seeds.insert(table, written.seed);
    }
    if (!after.ok || rows.checks.isEmpty())
        return false;
    kept = rows;
    s.pgExpected = after.state;
    s.pgTemplateCounts = after.writeCounts;
    return true;
}

int defaultResult(const MessageRecord& rec)
{
    QList<int> results;
    switch (rec.buttons) {
    case vb::OKCancel:
        results = {vb::OK, vb::Cancel};
        break;
    case vb::AbortRetryIgnore:
        results = {vb::Abort, vb::Retry, vb::Ignore};
        break;
    case vb::YesNoCancel:
        results = {vb::Yes, vb::No, vb::Cancel};
        break;
    case vb::YesNo:
        results = {vb::Yes, vb::No};
        break;
    case vb::RetryCancel:
        results = {vb::Retry, vb::Cancel};
        break;
    default:
        results = {vb::OK};
        break;
    }
    return results.value(rec.defaultButton, results.first());
}

} // namespace

bool postgresAvailable()
{
    return !qEnvironmentVariableIsEmpty("VEK_TEST_PG");
}

void addEngines()
{
    QTest::addColumn<QString>("engine");
    const QString only = qEnvironmentVariable("VEK_TEST_ENGINES");
    if (only.isEmpty() || only.contains(QLatin1String("sqlite")))
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
    if (!postgresAvailable())
        qInfo("PostgreSQL skipped: VEK_TEST_PG names no server, so the suite runs on SQLite alone.");
    else if (only.isEmpty() || only.contains(QLatin1String("postgresql")))
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

void addServerEngineOnly()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

Engine currentEngine()
{
    const QString engine = *static_cast<QString*>(QTest::qGlobalData("engine", qMetaTypeId<QString>()));
    return engine == QLatin1String("postgresql") ? Engine::PostgreSQL : Engine::SQLite;
}

Connection* postgresAdmin()
{
    if (!postgresAvailable())
        return nullptr;
    State& s = state();
    if (!s.pgAdmin) {
        s.pgAdmin = std::make_unique<Connection>(QStringLiteral("vek_test_admin"), pgAddress());
        // The test server's administrator makes and drops the test databases, which waits for the
        // server's checkpoints on a busy machine: each of its sessions works under the bound of a
        // test's set-up, not the program's.
        s.pgAdmin->setOpenHook([](Connection& cn, DbError* error) {
            return cn.exec(QStringLiteral("SET statement_timeout = %1").arg(kSetUpStatementMs), {}, error);
        });
        DbError e;
        if (!s.pgAdmin->open(&e))
            fatal(QStringLiteral("Cannot reach the PostgreSQL test server"), e);
    }
    return s.pgAdmin.get();
}

namespace {

// Makes the PostgreSQL database `copy` as a copy of `from`'s files: far cheaper for a small
// database than copying it page by page through the write-ahead log.
void copyPgDatabase(Connection& admin, const QString& copy, const QString& from, const char* failure)
{
    DbError e;
    if (!admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(copy, from), {},
                    &e))
        fatal(QString::fromLatin1(failure), e);
}

// Gives the test a database of its own, a copy of `source`, an SQLite file or a PostgreSQL
// database by the current engine, and opens the program's connection on it. The database it
// replaces is dropped once its sessions have ended.
DataSource openCopyOf(const QString& source)
{
    State& s = state();
    Connection& cn = VEKDatEnv::instance().cnVEK();
    DataSource ds;
    QString dropped;
    s.pgOfItsOwn = false;
    if (currentEngine() == Engine::SQLite) {
        if (!s.sqliteDir)
            s.sqliteDir = std::make_unique<QTemporaryDir>();
        ds.engine = Engine::SQLite;
        ds.path = s.sqliteDir->filePath(QStringLiteral("test_%1.db").arg(++s.counter));
        if (!QFile::copy(source, ds.path))
            endRun(QStringLiteral("Cannot copy the SQLite test database ") + source);
        QFile::setPermissions(ds.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } else {
        const QString name =
            QStringLiteral("vek_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++s.counter);
        copyPgDatabase(*postgresAdmin(), name, source, "Cannot create a PostgreSQL test database");
        dropped = std::exchange(s.currentPgDb, name);
        ds = pgAddress();
        ds.dbName = name;
        s.pgSource = ds;
    }
    dropPgDatabase(dropped);
    s.current = ds;
    VEKDatEnv::instance().setDataSource(ds);
    DbError e;
    if (!cn.open(&e))
        fatal(QStringLiteral("Cannot open the test database"), e);
    if (ds.engine == Engine::PostgreSQL) {
        if (!s.pgPlan)
            s.pgPlan = buildPgResetPlan(cn);
        const PgCheck opened = checkPgDatabase(cn, false);
        s.pgExpected = opened.state;
        // A copy of the template holds its rows; a copy of a prepared database, rows of its own.
        s.pgTemplateCounts.reset();
        if (source == pgTemplate())
            s.pgTemplateCounts = opened.writeCounts;
    }
    return ds;
}

// Drops the process's test databases and roles when the program ends.
void registerCleanup()
{
    State& s = state();
    if (!s.cleanupRegistered) {
        qAddPostRoutine(cleanup);
        s.cleanupRegistered = true;
    }
}

} // namespace

DataSource useFreshDatabase()
{
    State& s = state();
    registerCleanup();
    endClerkSignIn(false);
    Connection& cn = VEKDatEnv::instance().cnVEK();
    if (currentEngine() == Engine::PostgreSQL && s.clerkOwner) {
        // The clerk's database is put back on its owner's session, the program's closed.
        closeListSession(cn);
        cn.close();
        VEKDatEnv::instance().setDataSource(s.pgSource);
        if (resetPgDatabase(*s.clerkOwner)) {
            s.current = s.pgSource;
            return s.current;
        }
        s.clerkOwner.reset();
    }
    if (currentEngine() == Engine::PostgreSQL && resetPgDatabase(cn)) {
        s.current = s.pgSource;
        return s.current;
    }
    cn.close();
    return openCopyOf(currentEngine() == Engine::PostgreSQL ? pgTemplate() : sqliteTemplate());
}

DataSource useFreshCLocaleDatabase()
{
    if (currentEngine() != Engine::PostgreSQL)
        return useFreshDatabase();
    State& s = state();
    registerCleanup();
    endClerkSignIn(false);
    Connection& cn = VEKDatEnv::instance().cnVEK();
    closeListSession(cn);
    cn.close();
    s.clerkOwner.reset();
    const DataSource ds = openCopyOf(pgCLocaleTemplate());
    s.pgOfItsOwn = true;
    return ds;
}

DataSource usePreparedDatabase(const QString& name, const std::function<void()>& fill)
{
    State& s = state();
    endClerkSignIn(true);
    const bool pg = currentEngine() == Engine::PostgreSQL;
    const QString key = name + (pg ? QStringLiteral("/postgresql") : QStringLiteral("/sqlite"));
    Connection& cn = VEKDatEnv::instance().cnVEK();
    DbError e;
    if (!s.prepared.contains(key)) {
        useFreshDatabase();
        fill();
        if (QTest::currentTestFailed())
            return s.current;
        // What the filling left is kept with no session on it: the SQLite file whole (its log
        // written back into it), the PostgreSQL database copied as a template.
        closeListSession(cn);
        cn.close();
        QString kept;
        if (!pg) {
            kept = s.sqliteDir->filePath(QStringLiteral("prepared_%1.db").arg(name));
            if (QFile::exists(s.current.path + QStringLiteral("-wal")) || !QFile::copy(s.current.path, kept))
                endRun(QStringLiteral("Cannot keep the prepared SQLite database ") + name);
        } else {
            kept = QStringLiteral("vek_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(name);
            copyPgDatabase(*postgresAdmin(), kept, s.currentPgDb,
                           "Cannot keep the prepared PostgreSQL database");
        }
        s.prepared.insert(key, kept);
        if (!cn.open(&e))
            fatal(QStringLiteral("Cannot open the test database"), e);
        if (pg) {
            s.pgExpected = checkPgDatabase(cn, false).state;
            s.pgTemplateCounts.reset();
        }
        return s.current;
    }
    closeListSession(cn);
    cn.close();
    return openCopyOf(s.prepared.value(key));
}

QString privateFolder()
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        endRun(QStringLiteral("Cannot make a temporary folder: ") + folder.errorString());
    return folder.path();
}

DataSource currentDataSource()
{
    return state().current;
}

std::unique_ptr<Connection> extraConnection(const QString& name)
{
    auto c = std::make_unique<Connection>(name, state().current);
    // Another user's program prepares its connection as this one's does (its work tables made when
    // first needed).
    c->setOpenHook(&VEKDatEnv::prepareConnection);
    DbError e;
    if (!c->open(&e))
        setUpFailed(QStringLiteral("Cannot open a second connection"), e);
    return c;
}

QString serverUserId(const QString& base)
{
    return rolePrefix() + base;
}

DataSource userlessDataSource()
{
    DataSource ds = state().current;
    ds.user.clear();
    return ds;
}

void dropServerRoles()
{
    VEKDatEnv::instance().cnVEK().close();
    dropCurrentPgDatabase();
    forgetServerUsers();
    dropProcessRoles();
}

bool serverChecksPasswords()
{
    Connection* admin = postgresAdmin();
    if (!admin)
        return false;
    bool found = false;
    admin->scalar(
        QStringLiteral("SELECT 1 FROM pg_hba_file_rules WHERE type = 'host' AND 'all' = ANY(user_name) "
                       "AND auth_method = 'scram-sha-256'"),
        {}, nullptr, &found);
    return found;
}

QString serverUsersUnavailable(const QString& what)
{
    if (!postgresAvailable())
        return what + QStringLiteral(" (VEK_TEST_PG).");
    if (!serverChecksPasswords())
        return QStringLiteral(
            "The test server does not check the passwords of the roles tests create (scripts/test "
            "sets it so).");
    return {};
}

ServerUser serverClerk()
{
    return {serverUserId(QStringLiteral("Clerk")), QStringLiteral("clerk-password")};
}

ServerUser serverChief()
{
    return {serverUserId(QStringLiteral("chief")), QStringLiteral("chief-password")};
}

ServerUsers setUpServerUsers(const QString& clerkLocation)
{
    using namespace access;
    const ServerUsers users{serverChief(),
                            serverClerk(),
                            {serverUserId(QStringLiteral("viewer")), QStringLiteral("viewer-password")}};
    RoleStore store(VEKDatEnv::instance().cnVEK());
    DbError e;
    if (!store.setUp(NewUser{users.chief.id, QStringLiteral("HQ1"), QString(), {}}, users.chief.password,
                     nullptr, &e) ||
        !store.addUser(NewUser{users.clerk.id, clerkLocation, QStringLiteral("42"), {kRegistrationModule}},
                       users.clerk.password, &e) ||
        !store.addUser(NewUser{users.viewer.id, QStringLiteral("BR1"), QString(), {}}, users.viewer.password,
                       &e))
        setUpFailed(QStringLiteral("Cannot set the server's users up"), e);
    return users;
}

void placeServerUser(const QString& userId, const QString& location)
{
    if (number(QStringLiteral("SELECT COUNT(*) FROM acLocations WHERE cpLocCode = ?"), {location}) == 0)
        sql(QStringLiteral("INSERT INTO acLocations (cpLocCode, vLocName) VALUES (?, ?)"),
            {location, location});
    sql(QStringLiteral("UPDATE security_users SET cpLocCode = ? WHERE name = ?"), {location, userId});
}

namespace {

// The state of the process's roles that a test may change: each role by object id with its powers,
// connection limit, password verifier and expiry, every membership that names one of them (its
// grantor and admin option too), and their settings.
const QString kRolesStateSql =
    QStringLiteral(R"(WITH r AS (SELECT * FROM pg_authid WHERE starts_with(rolname, ?))
SELECT concat_ws(' | ',
 (SELECT string_agg(format('%s %s %s %s %s %s %s %s %s %s %s %s', oid, rolname, rolsuper, rolinherit,
   rolcreaterole, rolcreatedb, rolcanlogin, rolreplication, rolbypassrls, rolconnlimit, rolpassword,
   rolvaliduntil), ';' ORDER BY oid) FROM r),
 (SELECT string_agg(format('%s>%s %s %s', roleid, member, grantor, admin_option), ';' ORDER BY roleid, member)
   FROM pg_auth_members WHERE roleid IN (SELECT oid FROM r) OR member IN (SELECT oid FROM r)),
 (SELECT string_agg(format('%s %s %s', setdatabase, setrole, setconfig), ';' ORDER BY setdatabase, setrole)
   FROM pg_db_role_setting WHERE setrole IN (SELECT oid FROM r))))");

// The statements that give each of the process's roles its present powers, connection limit,
// password verifier and expiry again.
const QString kRoleAttributesSql = QStringLiteral(
    "SELECT format('ALTER ROLE %I WITH %s %s %s %s %s %s %s CONNECTION LIMIT %s PASSWORD %L%s', rolname, "
    "CASE WHEN rolsuper THEN 'SUPERUSER' ELSE 'NOSUPERUSER' END, "
    "CASE WHEN rolinherit THEN 'INHERIT' ELSE 'NOINHERIT' END, "
    "CASE WHEN rolcreaterole THEN 'CREATEROLE' ELSE 'NOCREATEROLE' END, "
    "CASE WHEN rolcreatedb THEN 'CREATEDB' ELSE 'NOCREATEDB' END, "
    "CASE WHEN rolcanlogin THEN 'LOGIN' ELSE 'NOLOGIN' END, "
    "CASE WHEN rolreplication THEN 'REPLICATION' ELSE 'NOREPLICATION' END, "
    "CASE WHEN rolbypassrls THEN 'BYPASSRLS' ELSE 'NOBYPASSRLS' END, rolconnlimit, rolpassword, "
    "CASE WHEN rolvaliduntil IS NULL THEN '' ELSE format(' VALID UNTIL %L', rolvaliduntil) END) "
    "FROM pg_authid WHERE starts_with(rolname, ?) UNION ALL "
    // ALTER ROLE sets an expiry but cannot take it away.
    "SELECT format('UPDATE pg_authid SET rolvaliduntil = NULL WHERE oid = %s AND rolvaliduntil IS NOT NULL', "
    "oid) "
    "FROM pg_authid WHERE starts_with(rolname, ?) AND rolvaliduntil IS NULL");

// The memberships that name one of the process's roles, one a line: group, member, grantor and
// admin option, tab-separated.
const QString kRoleMembershipsCte = QStringLiteral(
    "c(g, m, gr, a) AS (SELECT g.rolname::text, m.rolname::text, gr.rolname::text, a.admin_option FROM "
    "pg_auth_members a JOIN pg_roles g ON g.oid = a.roleid JOIN pg_roles m ON m.oid = a.member LEFT JOIN "
    "pg_roles gr ON gr.oid = a.grantor WHERE starts_with(g.rolname, ?) OR starts_with(m.rolname, ?))");
const QString kRoleMembershipsSql =
    QStringLiteral("WITH %1 SELECT string_agg(concat_ws(E'\\t', g, m, gr, a), E'\\n' ORDER BY g, m) FROM c")
        .arg(kRoleMembershipsCte);
// The snapshot's lines as rows, for the statements that revoke the memberships it does not hold and
// grant those it holds that are missing.
const QString kSnapshotMembershipsCte = QStringLiteral(
    "s(g, m, gr, a) AS (SELECT split_part(l, E'\\t', 1), split_part(l, E'\\t', 2), split_part(l, E'\\t', 3), "
    "split_part(l, E'\\t', 4)::bool FROM unnest(string_to_array(?, E'\\n')) l)");
const QString kRevokeMembershipsSql =
    QStringLiteral("WITH %1, %2 SELECT format('REVOKE %I FROM %I', g, m) FROM (SELECT * FROM c EXCEPT "
                   "SELECT * FROM s) x ORDER BY g, m")
        .arg(kRoleMembershipsCte, kSnapshotMembershipsCte);
const QString kGrantMembershipsSql =
    QStringLiteral("WITH %1, %2 SELECT format('GRANT %I TO %I%s GRANTED BY %I', g, m, CASE WHEN a THEN "
                   "' WITH ADMIN OPTION' ELSE '' END, gr) FROM (SELECT * FROM s EXCEPT SELECT * FROM c) x "
                   "ORDER BY g, m")
        .arg(kRoleMembershipsCte, kSnapshotMembershipsCte);

// The records of a database's objects that name roles (owners, rights, policies) as JSON.
const QString kCopyDependenciesSql = QStringLiteral(
    "SELECT json_agg(json_build_object('classid', classid, 'objid', objid, 'objsubid', objsubid, "
    "'refclassid', "
    "refclassid, 'refobjid', refobjid, 'deptype', deptype)) FROM pg_shdepend WHERE dbid = (SELECT oid FROM "
    "pg_database WHERE datname = ?)");
// Records them for the database of the name.
const QString kRestoreDependenciesSql = QStringLiteral(
    "INSERT INTO pg_shdepend (dbid, classid, objid, objsubid, refclassid, refobjid, deptype) SELECT (SELECT "
    "oid FROM pg_database WHERE datname = ?), classid, objid, objsubid, refclassid, refobjid, deptype FROM "
    "json_to_recordset(?::json) AS x(classid oid, objid oid, objsubid int, refclassid oid, refobjid oid, "
    "deptype \"char\")");

QString rolesState(Connection& admin)
{
    return admin.scalar(kRolesStateSql, {rolePrefix()}).toString();
}

// Puts the process's roles back as the snapshot holds them: drops the roles made since, gives the
// snapshot's roles their attributes again, revokes and grants memberships. True when the roles are
// then exactly as the snapshot holds them.
bool resetServerRoles(Connection& admin)
{
    const State& s = state();
    const QString prefix = rolePrefix();
    QSqlQuery q(admin.database());
    if (!admin.exec(q,
                    QStringLiteral("SELECT format('DROP ROLE %I', rolname) FROM pg_authid WHERE "
                                   "starts_with(rolname, ?) AND oid <> ALL(string_to_array(?, ',')::oid[]) "
                                   "ORDER BY rolname DESC"),
                    {prefix, s.roleOids}))
        return false;
    QStringList statements;
    while (q.next())
        statements << q.value(0).toString();
    q.finish();
    statements << s.roleAttributes;
    for (const QString& statement : std::as_const(statements))
        if (!admin.exec(statement))
            return false;
    return roles::execGenerated(admin, kRevokeMembershipsSql, {prefix, prefix, s.roleMemberships}) &&
           roles::execGenerated(admin, kGrantMembershipsSql, {prefix, prefix, s.roleMemberships}) &&
           rolesState(admin) == s.rolesState;
}

} // namespace

ServerUsers useServerUsersDatabase()
{
    State& s = state();
    registerCleanup();
    endClerkSignIn(true);
    Connection* admin = postgresAdmin();
    Connection& cn = VEKDatEnv::instance().cnVEK();
    closeListSession(cn);
    const QString name = serverUsersDatabaseName();
    // The previous test's database is reused when the roles are as the set-up left them again and a
    // reset puts the database back exactly as its set-up left it (its schema, rights and settings
    // unchanged, no other session): a test that changed more gets a new copy.
    if (s.serverUsers && s.currentPgDb == name && resetServerRoles(*admin) && resetPgDatabase(cn, true)) {
        s.current = s.pgSource;
        return *s.serverUsers;
    }
    cn.close();
    DbError e;
    // The previous test's database goes first: with it go its sessions and what its roles held in it.
    if (s.currentPgDb != name)
        dropCurrentPgDatabase();
    if (!admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name), {}, &e))
        fatal(QStringLiteral("Cannot drop the server users' database"), e);
    s.currentPgDb.clear();
    DataSource ds = pgAddress();
    ds.dbName = name;
    const bool reset = s.serverUsers && resetServerRoles(*admin);
    if (!reset) {
        forgetServerUsers();
        dropProcessRoles();
    }
    copyPgDatabase(*admin, name, reset ? s.serverUsersCopy : pgTemplate(),
                   "Cannot create the server users' database");
    if (reset && !admin->exec(kRestoreDependenciesSql, {name, s.copyDependencies}, &e))
        fatal(QStringLiteral("Cannot record what the server users' roles own"), e);
    s.currentPgDb = name;
    s.pgSource = ds;
    s.current = ds;
    VEKDatEnv::instance().setDataSource(ds);
    if (reset) {
        if (!cn.open(&e))
            fatal(QStringLiteral("Cannot open the server users' database"), e);
        // A database made from another takes none of its rights on the database itself (its
        // temporary tables): they are kept from the users again, as the set-up kept them.
        const auto groups = roles::groups(cn, &e);
        if (!groups || !roles::keepServerResources(cn, *groups, &e))
            fatal(QStringLiteral("Cannot keep the server's resources from the users"), e);
        // The copy holds the rows its set-up wrote.
        if (!s.serverUsersRows.checks.isEmpty()) {
            const PgCheck opened = checkPgDatabase(cn, false);
            s.serverUsersRows.database = name;
            s.pgExpected = opened.state;
            s.pgTemplateCounts = opened.writeCounts;
        }
        return *s.serverUsers;
    }
    if (!cn.open(&e))
        fatal(QStringLiteral("Cannot open the server users' database"), e);
    // The database holds the template's rows, which the set-up's are kept over.
    if (!s.pgPlan)
        s.pgPlan = buildPgResetPlan(cn);
    const PgCheck opened = checkPgDatabase(cn, false);
    s.pgExpected = opened.state;
    s.pgTemplateCounts = opened.writeCounts;
    ServerUsers users;
    keepRowsOfSetUp(cn, s.serverUsersRows, [&] { users = setUpServerUsers(); });
    // The copy is taken with no session on the database.
    closeListSession(cn);
    cn.close();
    const QString copy = name + QStringLiteral("_copy");
    if (!admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(copy), {}, &e))
        fatal(QStringLiteral("Cannot copy the server users' database"), e);
    copyPgDatabase(*admin, copy, name, "Cannot copy the server users' database");
    s.serverUsersCopy = copy;
    // The server's records of what the set-up's roles own and may use in the copy are kept aside,
    // so that a test may drop such a role as on a server without the copy; the database made from
    // the copy gets them back.
    s.copyDependencies = admin->scalar(kCopyDependenciesSql, {copy}).toString();
    if (!admin->exec(QStringLiteral("DELETE FROM pg_shdepend WHERE dbid = (SELECT oid FROM pg_database "
                                    "WHERE datname = ?)"),
                     {copy}, &e))
        fatal(QStringLiteral("Cannot set aside what the server users' roles own"), e);
    s.rolesState = rolesState(*admin);
    QSqlQuery q(admin->database());
    if (!admin->exec(q, kRoleAttributesSql, {rolePrefix(), rolePrefix()}, &e))
        fatal(QStringLiteral("Cannot read the server users' roles"), e);
    while (q.next())
        s.roleAttributes << q.value(0).toString();
    s.roleMemberships = admin->scalar(kRoleMembershipsSql, {rolePrefix(), rolePrefix()}).toString();
    s.roleOids = admin
                     ->scalar(QStringLiteral("SELECT string_agg(oid::text, ',') FROM pg_authid WHERE "
                                             "starts_with(rolname, ?)"),
                              {rolePrefix()})
                     .toString();
    s.serverUsers = users;
    if (!cn.open(&e))
        fatal(QStringLiteral("Cannot open the server users' database"), e);
    // The copy's own state (its rights on the database included) is what a reset compares with.
    if (!s.serverUsersRows.checks.isEmpty())
        s.pgExpected = checkPgDatabase(cn, false).state;
    return users;
}

std::unique_ptr<QTemporaryDir> newerProgram()
{
    auto folder = std::make_unique<QTemporaryDir>();
    QFile late(folder->filePath(QStringLiteral("0044_late_table.sql")));
    if (!late.open(QIODevice::WriteOnly))
        failSetUp(QStringLiteral("Cannot write a test migration: ") + late.errorString());
    late.write("CREATE TABLE regLateTable (npLateId {{IDENTITY}}, vLateDesc VARCHAR(20));\n");
    late.close();
    schema::setExtraMigrationFolder(folder->path());
    return folder;
}

std::unique_ptr<QProcess> startTool(const QString& program, const QStringList& args,
                                    const QStringList& stdinLines)
{
    auto p = std::make_unique<QProcess>();
    p->setProgram(QCoreApplication::applicationDirPath() + QLatin1Char('/') + program);
    p->setArguments(args);
    p->start();
    p->write((stdinLines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    p->closeWriteChannel();
    return p;
}

ToolRun runTool(const QString& program, const QStringList& args, const QStringList& stdinLines)
{
    const std::unique_ptr<QProcess> p = startTool(program, args, stdinLines);
    if (!p->waitForFinished(kWaitMs)) {
        failSetUp(QStringLiteral("%1 %2 did not finish within %3 s")
                      .arg(program, args.join(u' '))
                      .arg(kWaitMs / 1000));
        p->kill();
        p->waitForFinished();
        return ToolRun{-1, QString::fromUtf8(p->readAllStandardOutput()),
                       QString::fromUtf8(p->readAllStandardError())};
    }
    ToolRun run{p->exitCode(), QString::fromUtf8(p->readAllStandardOutput()),
                QString::fromUtf8(p->readAllStandardError())};
    // The checker of undefined behaviour stops a tool that meets it: its report, not the exit
    // status the test then finds, says what went wrong.
    const qsizetype report = run.err.indexOf(QLatin1String("runtime error:"));
    if (report >= 0) {
        const qsizetype start = run.err.lastIndexOf(QLatin1Char('\n'), report) + 1;
        const qsizetype end = run.err.indexOf(QLatin1Char('\n'), report);
        failSetUp(QStringLiteral("%1 %2 met undefined behaviour: %3")
                      .arg(program, args.join(u' '), run.err.mid(start, end < 0 ? -1 : end - start)));
    }
    return run;
}

std::function<int(QDialog*)> answerSignIn(const QList<ServerUser>& attempts)
{
    return [attempts](QDialog* d) {
        auto* dialog = qobject_cast<access::SignInDialog*>(d);
        if (!dialog) {
            qWarning("expected the sign-in dialog, got %s", qPrintable(d->objectName()));
            return int(QDialog::Rejected);
        }
        for (const ServerUser& a : attempts) {
            dialog->txtUserId->setText(a.id);
            dialog->txtPassword->setText(a.password);
            dialog->cmdOK->click();
            if (!dialog->isVisible())
                return dialog->result();
        }
        return int(QDialog::Rejected);
    };
}

namespace {

// A window's name for a message: its object name, else its class.
QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// See failOnUnownedWindows.
class UnownedWindowWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        // On X a window names its owner (WM_TRANSIENT_FOR) only as a dialog, never as a plain
        // window, whatever its parent.
        if (w->isWindow() && w->parentWidget() && w->windowType() == Qt::Window) {
            const QByteArray message =
                QStringLiteral("The window %1 was shown over %2 without being declared to "
                               "belong to it: the window manager may stack it below")
                    .arg(nameOf(w), nameOf(w->parentWidget()->window()))
                    .toUtf8();
            if (QTest::currentTestFunction())
                QTest::qFail(message.constData(), __FILE__, __LINE__);
            else
                qWarning("%s", message.constData());
        }
        return false;
    }
};

} // namespace

void failOnUnownedWindows()
{
    static UnownedWindowWatch* watch = nullptr;
    if (!watch) {
        watch = new UnownedWindowWatch(qApp);
        qApp->installEventFilter(watch);
    }
}

bool waitUntil(const std::function<bool()>& condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

QString waitFor(const QString& what, const std::function<bool()>& condition,
                const std::function<QString()>& seen, int ms)
{
    if (waitUntil(condition, ms))
        return QString();
    return QStringLiteral("%1: not within %2 s; last seen: %3").arg(what).arg(ms / 1000.0).arg(seen());
}

void sayWhatRanOut(const QString& what, QString* why)
{
    if (why)
        *why = what;
    else
        qWarning("%s", qPrintable(what));
}

namespace {

// Where two pictures of one size differ: the count of pixels and the rectangle that holds them.
QString differenceOf(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return QStringLiteral("the screen's size changed from %1 x %2 to %3 x %4")
            .arg(a.width())
            .arg(a.height())
            .arg(b.width())
            .arg(b.height());
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 pixels = 0;
    QRect within;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if (p[col] != q[col]) {
                ++pixels;
                within |= QRect(col, row, 1, 1);
            }
    }
    return QStringLiteral("%1 pixels differed within %2 x %3 at (%4, %5)")
        .arg(pixels)
        .arg(within.width())
        .arg(within.height())
        .arg(within.x())
        .arg(within.y());
}

} // namespace

QImage stillScreen(QScreen* screen, QString* why)
{
    QImage before = screen->grabWindow(0).toImage();
    QImage now;
    QImage last;
    const bool still = waitUntil([&] {
        QTest::qWait(100);
        now = screen->grabWindow(0).toImage();
        last = std::exchange(before, now);
        return last == now;
    });
    if (!still)
        sayWhatRanOut(QStringLiteral("The screen never held still within %1 s: of its last two pictures, "
                                     "100 ms apart, %2")
                          .arg(kWaitMs / 1000)
                          .arg(differenceOf(last, now)),
                      why);
    return still ? now : QImage();
}

void settle()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void signIn(const QString& locationCode, const QString& userId)
{
    session::setSignInValues(userId, locationCode);
}

void runTestStatementsOn(Connection* connection)
{
    state().testStatements = connection;
}

QString signInAsAClerk(const QString& location, const QString& sqliteUserId)
{
    if (currentEngine() != Engine::PostgreSQL) {
        signIn(location, sqliteUserId);
        return sqliteUserId;
    }
    State& s = state();
    const ServerUser clerk = serverClerk();
    if (s.clerkDatabase != s.currentPgDb || s.clerkLocation != location) {
        endClerkSignIn(true);
        if (s.clerkDatabase == s.currentPgDb) {
            failSetUp(QStringLiteral("The clerk of %1 is recorded at %2 already, not at %3")
                          .arg(s.currentPgDb, s.clerkLocation, location));
            return clerk.id;
        }
        // A database that holds the template's rows as the set-up begins keeps the users' rows it
        // writes through the resets that let the tests after this one reuse it.
        keepRowsOfSetUp(VEKDatEnv::instance().cnVEK(), s.clerkRows, [&] {
            // The users of the process's earlier databases hold the users' names: they go with them.
            forgetServerUsers();
            dropProcessRoles();
            setUpServerUsers(location);
            s.clerkDatabase = s.currentPgDb;
            s.clerkLocation = location;
        });
    }
    if (!s.clerkOwner)
        s.clerkOwner = extraConnection(QStringLiteral("clerk_database_owner"));
    Connection::setSessionLogin(roles::roleName(clerk.id), clerk.password);
    VEKDatEnv::instance().setDataSource(userlessDataSource());
    runTestStatementsOn(s.clerkOwner.get());
    signIn(location, clerk.id);
    // The program's connection is open as it is after a sign-in.
    DbError e;
    if (!VEKDatEnv::instance().cnVEK().open(&e))
        setUpFailed(QStringLiteral("Cannot sign the program in as the clerk"), e);
    return clerk.id;
}

int temporaryTablesOf(Connection& cn)
{
    return cn
        .scalar(cn.engine() == Engine::PostgreSQL
                    ? QStringLiteral("SELECT count(*) FROM pg_class WHERE relnamespace = pg_my_temp_schema()")
                    : QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table'"))
        .toInt();
}

std::unique_ptr<Connection> clerksConnection(const QString& name)
{
    auto c = std::make_unique<Connection>(name, VEKDatEnv::instance().cnVEK().dataSource());
    c->setOpenHook(&VEKDatEnv::prepareConnection);
    DbError e;
    if (!c->open(&e))
        setUpFailed(QStringLiteral("Cannot open another session of the clerk"), e);
    return c;
}

QString signInAsAClerkOf(const QString& location, const QString& sqliteUserId)
{
    State& s = state();
    if (currentEngine() != Engine::PostgreSQL) {
        signIn(location, sqliteUserId);
        return sqliteUserId;
    }
    closeListSession(VEKDatEnv::instance().cnVEK());
    if (s.clerkDatabase != s.currentPgDb || s.clerkLocation.compare(location, Qt::CaseInsensitive) == 0)
        return signInAsAClerk(location, sqliteUserId);
    if (!s.clerkOwner)
        s.clerkOwner = extraConnection(QStringLiteral("clerk_database_owner"));
    Connection& owner = *s.clerkOwner;
    const ServerUser clerk{serverUserId(QStringLiteral("Clerk_") + location),
                           QStringLiteral("clerk-of-") + location.toLower()};
    const access::NewUser user{clerk.id, location, QString(), {access::kRegistrationModule}};
    access::RoleStore store(owner);
    DbError e;
    const bool made = owner
                          .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = ?"),
                                  {roles::roleName(clerk.id)}, &e)
                          .toInt() > 0;
    if (e)
        setUpFailed(QStringLiteral("Cannot look the clerk's role up"), e);
    if (!made) {
        if (!store.addUser(user, clerk.password, &e))
            setUpFailed(QStringLiteral("Cannot add the clerk of ") + location, e);
    } else if (owner.scalar(QStringLiteral("SELECT COUNT(*) FROM security_users WHERE name = ?"), {clerk.id},
                            &e)
                       .toInt() == 0 &&
               (e || !access::UserStore(owner).ensureLocation(location, QString(), &e) ||
                !store.recordRow(user, &e))) {
        setUpFailed(QStringLiteral("Cannot record the clerk of ") + location, e);
    }
    Connection::setSessionLogin(roles::roleName(clerk.id), clerk.password);
    VEKDatEnv::instance().setDataSource(userlessDataSource());
    runTestStatementsOn(&owner);
    signIn(location, clerk.id);
    if (!VEKDatEnv::instance().cnVEK().open(&e))
        setUpFailed(QStringLiteral("Cannot sign the program in as the clerk of ") + location, e);
    return clerk.id;
}

void signInAsUser(const ServerUser& user, const QString& location)
{
    if (currentEngine() != Engine::PostgreSQL) {
        signIn(location, user.id);
        return;
    }
    State& s = state();
    if (s.clerkDatabase != s.currentPgDb)
        return failSetUp(
            QStringLiteral("signInAsUser(%1) needs signInAsAClerk on the database first").arg(user.id));
    closeListSession(VEKDatEnv::instance().cnVEK());
    if (!s.clerkOwner)
        s.clerkOwner = extraConnection(QStringLiteral("clerk_database_owner"));
    Connection::setSessionLogin(roles::roleName(user.id), user.password);
    VEKDatEnv::instance().setDataSource(userlessDataSource());
    runTestStatementsOn(s.clerkOwner.get());
    signIn(location, user.id);
    DbError e;
    if (!VEKDatEnv::instance().cnVEK().open(&e))
        setUpFailed(QStringLiteral("Cannot sign the program in as ") + user.id, e);
}

namespace {

QList<QByteArray>& plannedFunctions()
{
    static QList<QByteArray> planned;
    return planned;
}

// The functions of plannedFunctions() after `function` (all of them when it is not among them).
QStringList functionsAfter(const QByteArray& function)
{
    const QList<QByteArray>& planned = plannedFunctions();
    const qsizetype at = planned.lastIndexOf(function);
    QStringList after;
    for (qsizetype i = at < 0 ? 0 : at + 1; i < planned.size(); ++i)
        after << QString::fromLatin1(planned.at(i));
    return after;
}

// The running row in words: "f", or "f row 'tag'" for a row of data (Qt Test's log names its
// engine).
QString runningRow()
{
    QString row = QString::fromLatin1(QTest::currentTestFunction());
    if (const char* tag = QTest::currentDataTag(); tag && *tag)
        row += QStringLiteral(" row '%1'").arg(QString::fromUtf8(tag));
    return row;
}

QString listed(const QStringList& names)
{
    return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
}

// The statements that begin or end a transaction or a savepoint: they run as they are, since a
// bound set around them would be rolled back or committed with it.
bool endsOrBeginsATransaction(const QString& statement)
{
    static const QRegularExpression control(
        QStringLiteral(
            "^\\s*(BEGIN|START|COMMIT|END|ROLLBACK|ABORT|SAVEPOINT|RELEASE|PREPARE\\s+TRANSACTION)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return control.match(statement).hasMatch();
}

} // namespace

void setPlannedFunctions(const QList<QByteArray>& functions)
{
    plannedFunctions() = functions;
}

void failSetUp(const QString& what)
{
    const char* function = QTest::currentTestFunction();
    if (!function)
        endRun(what);
    QString words = QStringLiteral("The test's set-up failed: %1").arg(what);
    if (qstrcmp(function, "initTestCase") == 0)
        words += QStringLiteral(" (initTestCase failed, so these functions do not run: %1)")
                     .arg(listed(functionsAfter(QByteArray())));
    const QByteArray text = words.toUtf8();
    if (QTest::currentTestFailed())
        qWarning("After the failure above, %s", text.constData());
    else
        QTest::qFail(text.constData(), nullptr, 0);
}

void endRun(const QString& what)
{
    QString notRun;
    if (const char* function = QTest::currentTestFunction()) {
        const QByteArray name(function);
        const bool suiteWide = name == "initTestCase" || name == "initTestCase_data";
        QStringList rest = functionsAfter(suiteWide ? QByteArray() : name);
        if (!suiteWide && name != "cleanupTestCase")
            rest.prepend(QStringLiteral("%1 from this row on").arg(runningRow()));
        notRun = QStringLiteral(" The run ends in %1; not run: %2.").arg(runningRow(), listed(rest));
    }
    qFatal("%s%s", qPrintable(what), qPrintable(notRun));
}

void withoutProgramsStatementBound(Connection& cn, const std::function<void()>& work)
{
    if (cn.engine() != Engine::PostgreSQL || (!cn.isOpen() && !cn.open())) {
        work();
        return;
    }
    pg_conn* session = serverSessionOf(cn);
    const PGTransactionStatusType before = session ? PQtransactionStatus(session) : PQTRANS_UNKNOWN;
    if (before != PQTRANS_IDLE && before != PQTRANS_INTRANS) {
        work();
        return;
    }
    // Inside a transaction the bound is set as SET LOCAL sets it, so that the transaction's end
    // takes it away whatever becomes of the work.
    const QString local = before == PQTRANS_INTRANS ? QStringLiteral("true") : QStringLiteral("false");
    const int opened = cn.openCount();
    QString bound;
    {
        QSqlQuery q(cn.database());
        if (!q.exec(QStringLiteral("SELECT current_setting('statement_timeout'), "
                                   "set_config('statement_timeout', '%1', %2)")
                        .arg(kSetUpStatementMs)
                        .arg(local)) ||
            !q.next()) {
            work();
            return;
        }
        bound = q.value(0).toString();
    }
    work();
    // A session opened anew meanwhile has the program's bound from its opening; a transaction that
    // failed takes its own bound with it.
    if (!cn.isOpen() || cn.openCount() != opened || PQtransactionStatus(session) == PQTRANS_INERROR)
        return;
    QSqlQuery(cn.database())
        .exec(QStringLiteral("SELECT set_config('statement_timeout', %1, %2)").arg(sqlText(bound), local));
}

QVariant sql(const QString& statement, const QVariantList& values, Connection* connection)
{
    Connection& cn = connection ? *connection : testStatementsConnection();
    DbError e;
    QVariant v;
    const auto run = [&] { v = cn.scalar(statement, values, &e); };
    if (endsOrBeginsATransaction(statement))
        run();
    else
        withoutProgramsStatementBound(cn, run);
    if (e) {
        failSetUp(QStringLiteral("%1: %2").arg(statement, e.message()));
        return QVariant();
    }
    return v;
}

QStringList atOnce(int count, const std::function<QString(Connection&, int)>& work)
{
    const DataSource source = currentDataSource();
    QMutex mutex;
    QStringList errors;
    QList<QThread*> threads;
    for (int w = 0; w < count; ++w)
        threads << QThread::create([&, w] {
            Connection connection(QStringLiteral("at_once_%1").arg(w), source);
            DbError e;
            const QString failure = connection.open(&e) ? work(connection, w) : e.message();
            if (!failure.isEmpty()) {
                const QMutexLocker lock(&mutex);
                errors << failure;
            }
        });
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    return errors;
}

QString failedMigrationFile(const QString& words)
{
    static const QRegularExpression named(QStringLiteral(" are in the file (.+)\\.$"));
    const QString path = named.match(words).captured(1);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    file.remove();
    return text;
}

void refuseRows(const QString& table, const QString& column, qint64 value)
{
    const QString name = QStringLiteral("refuse_%1").arg(table.toLower());
    if (currentEngine() == Engine::SQLite) {
        for (const char* when : {"INSERT", "UPDATE"})
            test::sql(QStringLiteral("CREATE TRIGGER %1_%2 BEFORE %2 ON %3 WHEN NEW.%4 = %5 BEGIN SELECT "
                                     "RAISE(ABORT, 'refused by the test'); END")
                          .arg(name, QLatin1String(when), table, column)
                          .arg(value));
        return;
    }
    test::sql(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger AS $$ BEGIN IF NEW.%2 = %3 THEN RAISE "
                             "EXCEPTION 'refused by the test'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                  .arg(name, column)
                  .arg(value));
    test::sql(
        QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT OR UPDATE ON %2 FOR EACH ROW EXECUTE FUNCTION %1()")
            .arg(name, table));
}

Connection& testStatementsConnection()
{
    return state().testStatements ? *state().testStatements : VEKDatEnv::instance().cnVEK();
}

void createTable(const QString& sql)
{
    // The generators of the tables the script adds rows to are moved past the keys it wrote: those
    // of the other tables have not moved.
    static const QRegularExpression insert(QStringLiteral("\\bINSERT\\s+INTO\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (auto it = insert.globalMatch(sql); it.hasNext();)
        tables << it.next().captured(1).toLower();
    tables.removeDuplicates();
    DbError e;
    Connection& cn = testStatementsConnection();
    withoutProgramsStatementBound(cn, [&] {
        if (!Migrator::runScript(cn, sql, &e) || !Migrator::syncIdentities(cn, tables, &e))
            setUpFailed(QStringLiteral("Cannot create a test table"), e);
    });
}

void refuseInserts(const QString& table, const QString& event)
{
    Connection& cn = testStatementsConnection();
    DbError e;
    if (cn.engine() == Engine::SQLite) {
        cn.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %2 ON %1"
                               " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                    .arg(table, event),
                {}, &e);
    } else {
        cn.exec(
            QStringLiteral("CREATE OR REPLACE FUNCTION refuse_insert() RETURNS trigger LANGUAGE plpgsql AS"
                           " $$ BEGIN RAISE EXCEPTION 'refused by the test'; END $$"),
            {}, &e);
        if (!e)
            cn.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %2 ON %1"
                                   " FOR EACH ROW EXECUTE FUNCTION refuse_insert()")
                        .arg(table, event),
                    {}, &e);
    }
    if (e)
        setUpFailed(QStringLiteral("Cannot create the trigger on %1").arg(table), e);
}

Messages::Messages()
{
    setMessageResponder([this](const MessageRecord& rec, QString* input) {
        m_records.append(rec);
        if (!m_answers.isEmpty()) {
            const Answer a = m_answers.dequeue();
            if (a.meanwhile)
                a.meanwhile();
            if (input && a.result == vb::OK)
                *input = a.text;
            m_results.append(a.result);
            return a.result;
        }
        m_results.append(defaultResult(rec));
        return m_results.constLast();
    });
}

Messages::~Messages()
{
    setMessageResponder(nullptr);
}

void Messages::answer(int result)
{
    m_answers.enqueue({result, QString()});
}

void Messages::answer(int result, std::function<void()> meanwhile)
{
    m_answers.enqueue({result, QString(), std::move(meanwhile)});
}

void Messages::answerInput(const QString& text)
{
    m_answers.enqueue({vb::OK, text});
}

void Messages::cancelInput()
{
    m_answers.enqueue({vb::Cancel, QString()});
}

QStringList Messages::texts() const
{
    QStringList out;
    for (const MessageRecord& r : m_records)
        out << r.text;
    return out;
}

namespace {
// The Dialogs alive, the newest last: it answers the dialogs.
QList<Dialogs*>& livingDialogs()
{
    static QList<Dialogs*> living;
    return living;
}
} // namespace

Dialogs::Dialogs()
{
    livingDialogs().append(this);
    answer();
}

Dialogs::~Dialogs()
{
    // One made inside a handler of another hands the dialogs back to it.
    QList<Dialogs*>& living = livingDialogs();
    const bool answering = !living.isEmpty() && living.constLast() == this;
    living.removeOne(this);
    if (!answering)
        return;
    if (living.isEmpty())
        setDialogResponder(nullptr);
    else
        living.constLast()->answer();
}

void Dialogs::answer()
{
    setDialogResponder([this](QDialog* dialog) {
        ++m_shown;
        if (m_handlers.isEmpty())
            return int(QDialog::Rejected);
        return m_handlers.dequeue()(dialog);
    });
}

} // namespace vek::test

namespace vek::test {

namespace {
QList<Suite>& registeredSuites()
{
    static QList<Suite> all;
    return all;
}
} // namespace

QList<QByteArray> testFunctions(const QMetaObject* meta)
{
    static const QList<QByteArray> setUp{"initTestCase", "initTestCase_data", "cleanupTestCase", "init",
                                         "cleanup"};
    QList<QByteArray> names;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() != QMetaMethod::Slot || m.access() != QMetaMethod::Private ||
            m.parameterCount() != 0 || m.returnType() != QMetaType::Void)
            continue;
        const QByteArray name = m.name();
        if (!setUp.contains(name) && !name.endsWith("_data"))
            names << name;
    }
    return names;
}

SuiteRegistration::SuiteRegistration(const char* sourceFile, bool needsDisplay, Suite::Make make,
                                     std::optional<SuiteScreen> screen)
{
    registeredSuites().append(Suite{QFileInfo(QString::fromUtf8(sourceFile)).completeBaseName(), sourceFile,
                                    needsDisplay, std::move(make), screen});
}

const QList<Suite>& suites()
{
    return registeredSuites();
}

} // namespace vek::test
