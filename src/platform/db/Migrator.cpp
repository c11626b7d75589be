#include "Migrator.h"

#include "Dialect.h"
#include "LockHolders.h"
#include "ServerRoles.h"
#include "SqlValues.h"
#include "Transaction.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <algorithm>

namespace vek {

namespace {

// The migration runner's lock (vek_migration_lock, migration 0320): a key of the single-number
// form, which no named lock reaches; earlier versions held it for the whole run.
constexpr qint64 kMigrationLock = 0x56454b5245470001LL;

// "ALTER TABLE t ADD [CONSTRAINT c] FOREIGN KEY ...": SQLite cannot add a constraint to a table,
// so there the table is built again with it.
const QRegularExpression& addForeignKey()
{
    static const QRegularExpression re(
        QStringLiteral(
            "^ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+(?:CONSTRAINT\\s+\\w+\\s+)?(FOREIGN\\s+KEY\\b.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re;
}

QString withoutLeadingComments(const QString& statement)
{
    QStringList lines = statement.split(QLatin1Char('\n'));
    while (!lines.isEmpty() &&
           (lines.first().trimmed().isEmpty() || lines.first().trimmed().startsWith(QLatin1String("--"))))
        lines.removeFirst();
    return lines.join(QLatin1Char('\n'));
}

// Whether `statement`, read up to a semicolon, is an SQLite trigger whose BEGIN ... END body has not
// ended yet: the semicolons of the body's statements belong to it.
bool inTriggerBody(const QString& statement)
{
    static const QRegularExpression head(
        QStringLiteral("^CREATE\\s+(?:TEMP\\s+|TEMPORARY\\s+)?TRIGGER\\b.*\\bBEGIN\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression ended(QStringLiteral("\\bEND$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString text = withoutLeadingComments(statement).trimmed();
    return head.match(text).hasMatch() && !ended.match(text).hasMatch();
}

// Builds the SQLite table `table` again with `clause` added to its constraints: a new table from
// the stored definition, the rows copied, the old table dropped and the new one renamed; its
// indexes and triggers, and every view, are created again from their stored text. Runs inside
// the migration's transaction with the foreign keys switched off (see Migrator::migrate).
bool rebuildWithConstraint(Connection& cn, const QString& table, const QString& clause, DbError* error)
{
    QSqlQuery q;
    if (!cn.exec(q,
                 QStringLiteral(
                     "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"),
                 {table}, error))
        return false;
    if (!q.next())
        return setError(error,
                        DbError::make(DbErrorKind::Invalid, QStringLiteral("No table named %1.").arg(table)));
    const QString name = q.value(0).toString();
    QString create = q.value(1).toString();
    const qsizetype close = create.lastIndexOf(QLatin1Char(')'));
    static const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\"?\\w+\"?)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = head.match(create);
    if (close < 0 || !m.hasMatch())
        return setError(error, DbError::make(DbErrorKind::Invalid,
                                             QStringLiteral("Cannot read the definition of %1.").arg(name)));
    create.insert(close, QStringLiteral(",\n    ") + clause.trimmed());
    const QString temp = QStringLiteral("vek_rebuild_") + name.toLower();
    create.replace(m.capturedStart(1), m.capturedLength(1), temp);

    QStringList dependants; // indexes and triggers of the table
    if (!cn.exec(q,
                 QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') "
                                "AND lower(tbl_name) = lower(?) AND sql IS NOT NULL ORDER BY rowid"),
                 {name}, error))
        return false;
    while (q.next())
        dependants << q.value(0).toString();
    QStringList viewNames, views;
    if (!cn.exec(q, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'view' ORDER BY rowid"),
                 {}, error))
        return false;
    while (q.next()) {
        viewNames << q.value(0).toString();
        views << q.value(1).toString();
    }
    q.finish();

    QStringList steps;
    for (const QString& v : viewNames)
        steps << QStringLiteral("DROP VIEW \"%1\"").arg(v);
    steps << create << QStringLiteral("INSERT INTO %1 SELECT * FROM \"%2\"").arg(temp, name)
          << QStringLiteral("DROP TABLE \"%1\"").arg(name)
          << QStringLiteral("ALTER TABLE %1 RENAME TO \"%2\"").arg(temp, name);
    steps += dependants;
    steps += views;
    for (const QString& step : steps)
        if (!cn.exec(step, {}, error))
            return false;
    return true;
}

// Every row of the database names an existing row through its foreign keys (SQLite checks them
// here after a migration that ran with the checks switched off).
bool checkForeignKeys(Connection& cn, DbError* error)
{
    QSqlQuery q;
    if (!cn.exec(q, QStringLiteral("PRAGMA foreign_key_check"), {}, error))
        return false;
    if (!q.next())
        return true;
    return setError(error, DbError::make(DbErrorKind::ForeignKey,
                                         QStringLiteral("Rows of %1 name missing rows of %2.")
                                             .arg(q.value(0).toString(), q.value(2).toString())));
}

// The name of an SQLite function that no program defines, naming the release to install (the
// database's mark): the stand-in for the first release's table reads it, so that the first
// release's programs, which read that table before anything else, stop with its name for words.
QString laterReleaseFunction(int release)
{
    return QStringLiteral("this_database_needs_release_%1_or_later_of_the_program").arg(release);
}

// The migration's file name without its extension: "0430_oldest_release".
QString label(int version, const QString& name)
{
    return QStringLiteral("%1_%2").arg(version, 4, 10, QLatin1Char('0')).arg(name);
}

// Runs `sql` and moves to its one row; an error where there is none.
bool execOneRow(Connection& cn, QSqlQuery& q, const QString& sql, const QVariantList& values, DbError* error)
{
    if (!cn.exec(q, sql, values, error))
        return false;
    if (q.next())
        return true;
    return setError(error, DbError::make(DbErrorKind::Other, QStringLiteral("No row from: ") + sql));
}

} // namespace

// What the database records of its migrations, read by the schema's owner (on SQLite, by anyone)
// or, on a server, through vek_schema_state() by its users.
struct SchemaState
{
    QMap<int, int> recorded;   // version: the release of the program that applied it
    QMap<int, QString> names;  // version: the migration's name
    int oldestRelease = 1;     // the mark
    QString firstReleaseTable; // how vek_schema_version stands: "table" (the first release's), "view"
    bool migrationsTable = false;
    bool markTable = false;
    bool functions = false;       // vek_schema_state() and vek_schema_versions() (PostgreSQL)
    bool upgradeUnderWay = false; // another session holds the migration lock (PostgreSQL)

    // Everything the runner keeps is in place (the mark, the first release's stand-in, the
    // functions a server's users ask).
    bool complete(Engine engine) const
    {
        return migrationsTable && markTable && firstReleaseTable == QLatin1String("view") &&
               (engine != Engine::PostgreSQL || functions);
    }
};

namespace {

// Adds the rows of `read` (a migration's version, its name, the release that applied it, the mark)
// to `s`.
bool readRecords(Connection& cn, const QString& read, SchemaState* s, DbError* error)
{
    QSqlQuery q(cn.database());
    if (!cn.exec(q, read, {}, error))
        return false;
    while (q.next()) {
        s->recorded.insert(q.value(0).toInt(), q.value(2).toInt());
        s->names.insert(q.value(0).toInt(), q.value(1).toString());
        s->oldestRelease = std::max(s->oldestRelease, q.value(3).toInt());
    }
    return true;
}

// Reads the migrations recorded and the mark from the tables, as they stand: this runner's, the
// first release's table alone, or none (an empty database). Reads only. On a server it also tells
// whether another session holds the migration lock; with `notWhileUpgraded` it then reads no more
// (what an upgrade under way changes is not read while it changes it).
bool readState(Connection& cn, SchemaState* s, DbError* error, bool notWhileUpgraded = false)
{
    QSqlQuery q(cn.database());
    if (cn.engine() == Engine::PostgreSQL) {
        if (!execOneRow(
                cn, q,
                QStringLiteral(
                    "SELECT to_regclass('vek_migrations') IS NOT NULL, to_regclass('vek_oldest_release') IS "
                    "NOT NULL, COALESCE((SELECT CASE c.relkind WHEN 'v' THEN 'view' ELSE 'table' END FROM "
                    "pg_catalog.pg_class c WHERE c.oid = to_regclass('vek_schema_version')), ''), "
                    "to_regprocedure('vek_schema_state()') IS NOT NULL AND "
                    "to_regprocedure('vek_schema_versions()') IS NOT NULL, EXISTS (SELECT 1 FROM "
                    "pg_catalog.pg_locks l WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 1 "
                    "AND "
                    "l.classid = ?::oid AND l.objid = ?::oid AND l.pid <> pg_catalog.pg_backend_pid() AND "
                    "l.database = (SELECT d.oid FROM pg_catalog.pg_database d WHERE d.datname = "
                    "pg_catalog.current_database()))"),
                {qint64(quint64(kMigrationLock) >> 32), qint64(kMigrationLock & 0xffffffffLL)}, error))
            return false;
        s->migrationsTable = q.value(0).toBool();
        s->markTable = q.value(1).toBool();
        s->firstReleaseTable = q.value(2).toString();
        s->functions = q.value(3).toBool();
        s->upgradeUnderWay = q.value(4).toBool();
        if (s->upgradeUnderWay && notWhileUpgraded)
            return true;
    } else {
        if (!cn.exec(q,
                     QStringLiteral("SELECT lower(name), type FROM sqlite_master WHERE lower(name) IN "
                                    "('vek_migrations', 'vek_oldest_release', 'vek_schema_version')"),
                     {}, error))
            return false;
        while (q.next()) {
            const QString name = q.value(0).toString();
            if (name == QLatin1String("vek_migrations"))
                s->migrationsTable = true;
            else if (name == QLatin1String("vek_oldest_release"))
                s->markTable = true;
            else
                s->firstReleaseTable = q.value(1).toString();
        }
    }
    q.finish();
    QString read;
    if (s->migrationsTable)
        read = s->markTable ? QStringLiteral("SELECT version, name, program_release, (SELECT MAX(release_no) "
                                             "FROM vek_oldest_release) FROM vek_migrations")
                            : QStringLiteral("SELECT version, name, program_release, 1 FROM vek_migrations");
    else if (s->firstReleaseTable == QLatin1String("table"))
        read = QStringLiteral("SELECT version, name, 1, 1 FROM vek_schema_version");
    else
        return true;
    return readRecords(cn, read, s, error);
}

// The same as a server's user reads it, through the owner's function; false in `found` (and
// nothing read) where the schema has no such function: a database not upgraded to this runner.
bool readStateAsUser(Connection& cn, SchemaState* s, bool* found, DbError* error)
{
    DbError e;
    cn.scalar(QStringLiteral("SELECT 1 WHERE to_regprocedure('vek_schema_state()') IS NOT NULL"), {}, &e,
              found);
    if (e)
        return setError(error, e);
    if (!*found)
        return true;
    return readRecords(
        cn, QStringLiteral("SELECT version, name, program_release, oldest_release FROM vek_schema_state()"),
        s, error);
}

// Makes what the runner keeps, from whatever stands: the table of the migrations and the one row
// of the mark; the first release's table, its rows moved into this runner's (as applied by release
// 1), then its stand-in; on a server the two functions its users ask, each fixing its search path:
// vek_schema_state(), this runner's, and vek_schema_versions(), the first release's, which now
// refuses whoever asks it in words that name the release to install. Inside the migrations'
// transaction, as the owner group where there is one.
bool keepBookkeeping(Connection& cn, const SchemaState& s, DbError* error)
{
    const bool pg = cn.engine() == Engine::PostgreSQL;
    QStringList steps{
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS vek_migrations (version INTEGER PRIMARY KEY, name TEXT NOT "
            "NULL, applied TEXT NOT NULL, program_release INTEGER NOT NULL)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS vek_oldest_release (id INTEGER PRIMARY KEY CHECK (id = 1), "
            "release_no INTEGER NOT NULL)"),
        QStringLiteral("INSERT INTO vek_oldest_release (id, release_no) SELECT 1, 1 "
                       "WHERE NOT EXISTS (SELECT 1 FROM vek_oldest_release)")};
    if (s.firstReleaseTable == QLatin1String("table"))
        steps << QStringLiteral("INSERT INTO vek_migrations (version, name, applied, program_release) "
                                "SELECT version, name, applied, 1 FROM vek_schema_version")
              << QStringLiteral("DROP TABLE vek_schema_version");
    for (const QString& step : std::as_const(steps))
        if (!cn.exec(step, {}, error))
            return false;
    if (pg) {
        DbError e;
        const QString schemaName = cn.scalar(QStringLiteral("SELECT current_schema()"), {}, &e).toString();
        if (e)
            return setError(error, e);
        if (!roles::execFormatted(
                cn,
                QStringLiteral(
                    "CREATE OR REPLACE FUNCTION %1$I.vek_schema_state() RETURNS TABLE (version "
                    "integer, name text, program_release integer, oldest_release integer) LANGUAGE "
                    "sql STABLE SECURITY DEFINER SET search_path = pg_catalog, %1$I, pg_temp AS %2$L"),
                {schemaName,
                 QStringLiteral("SELECT m.version, m.name, m.program_release, (SELECT MAX(o.release_no) FROM "
                                "vek_oldest_release o) FROM vek_migrations m")},
                error) ||
            !roles::execFormatted(
                cn,
                QStringLiteral("CREATE OR REPLACE FUNCTION %1$I.vek_schema_versions() RETURNS SETOF integer "
                               "LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, %1$I, "
                               "pg_temp AS %2$L"),
                {schemaName,
                 QStringLiteral(
                     "DECLARE\n    v_release integer;\nBEGIN\n    SELECT GREATEST(MAX(m.program_release), "
                     "(SELECT MAX(o.release_no) FROM vek_oldest_release o)) INTO v_release FROM "
                     "vek_migrations m;\n"
                     "    RAISE EXCEPTION 'This database was upgraded for release % of the VEK Registration "
                     "System, and this program is of an earlier release, which may no longer use it. Nothing "
                     "was changed. Please close it and install release % or later (ask the office''s "
                     "administrator).', v_release, v_release USING ERRCODE = '0A000';\nEND")},
                error))
            return false;
    }
    if (s.firstReleaseTable == QLatin1String("view") || !pg)
        return true;
    return cn.exec(
        QStringLiteral(
            "CREATE VIEW vek_schema_version AS SELECT v AS version FROM vek_schema_versions() AS v"),
        {}, error);
}

// The SQLite stand-in for the first release's table, made anew where it does not name the release
// the database's mark names (once the migrations have raised it). Inside the migrations' transaction.
bool keepFirstReleaseView(Connection& cn, DbError* error)
{
    DbError e;
    const int mark =
        cn.scalar(QStringLiteral("SELECT MAX(release_no) FROM vek_oldest_release"), {}, &e).toInt();
    if (e)
        return setError(error, e);
    const QString function = laterReleaseFunction(mark);
    bool named = false;
    cn.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'view' AND lower(name) = "
                             "'vek_schema_version' AND instr(sql, ?) > 0"),
              {function}, &e, &named);
    if (e)
        return setError(error, e);
    return named ||
           (cn.exec(QStringLiteral("DROP VIEW IF EXISTS vek_schema_version"), {}, error) &&
            cn.exec(QStringLiteral("CREATE VIEW vek_schema_version AS SELECT %1() AS version").arg(function),
                    {}, error));
}

// The table a try to take the schema's tables found held, as its refusal names it; empty when it
// names none.
QString busyTableOf(const DbError& e)
{
    static const QRegularExpression busy(QStringLiteral("^DETAIL:\\s+Busy table: (\\S+)$"),
                                         QRegularExpression::MultilineOption);
    return e.number == QLatin1String("55P03") ? busy.match(e.databaseText).captured(1) : QString();
}

// How an upgrade takes the schema's tables: from their writers, the users' reads going on meanwhile
// (a statement of a migration that changes a table's definition takes that table from its readers
// too, until the commit); or from everyone, for the whole transaction.
enum class TablesTaken
{
    FromWriters,
    FromEveryone,
};

// Takes every table and view of the schema that the acting role owns, for the rest of `tx`, each
// try waiting at most kUpgradeTryMilliseconds, so that the users' statements queued behind it go
// on after that at the latest. Taken from the writers only, the migrations' own statements then
// wait as briefly for a lock (a reader's open work on a table whose definition changes ends the
// try); from everyone, the session's own bound on a lock wait holds again. A table that stays held
// ends `tx` (nothing is held then) and is named in `busyTable`.
bool lockSchema(Connection& cn, Transaction& tx, TablesTaken taken, QString* busyTable, DbError* error)
{
    static const QString takeAll = QStringLiteral(R"(DO $vek$
DECLARE
    r oid;
BEGIN
    FOR r IN SELECT c.oid FROM pg_catalog.pg_class c
             WHERE c.relnamespace = pg_catalog.current_schema()::regnamespace AND c.relkind IN ('r', 'p', 'v')
               AND pg_catalog.pg_has_role(c.relowner, 'USAGE') ORDER BY c.oid LOOP
        EXECUTE pg_catalog.format('LOCK TABLE %s IN %s MODE', r::regclass, '%1');
    END LOOP;
EXCEPTION WHEN lock_not_available THEN
    RAISE EXCEPTION 'The upgrade cannot take a table of the schema yet.' USING ERRCODE = 'lock_not_available',
        DETAIL = 'Busy table: ' || (SELECT c.relname FROM pg_catalog.pg_class c WHERE c.oid = r);
END
$vek$)");
    const bool everyone = taken == TablesTaken::FromEveryone;
    const QString setBound = QStringLiteral("SELECT pg_catalog.set_config('lock_timeout', ?, true)");
    DbError e;
    if (!cn.exec(setBound, {QString::number(dbtext::kUpgradeTryMilliseconds)}, error))
        return false;
    if (!cn.exec(takeAll.arg(everyone ? QStringLiteral("ACCESS EXCLUSIVE") : QStringLiteral("EXCLUSIVE")), {},
                 &e)) {
        *busyTable = busyTableOf(e);
        if (!busyTable->isEmpty())
            tx.rollback();
        return setError(error, e);
    }
    return !everyone || cn.exec(setBound, {QString::number(dbtext::kLockWaitSeconds * 1000)}, error);
}

// Waits, outside any transaction and holding nothing, until no other session holds a lock of the
// table `table` of this database (its users' unfinished work ended; with `writersOnly`, a lock beyond
// reading) or `deadline` has passed; asks the server every 100 ms, the session sleeping on the server
// meanwhile.
bool waitForTable(Connection& cn, const QString& table, bool writersOnly, const QDeadlineTimer& deadline,
                  DbError* error)
{
    while (!deadline.hasExpired()) {
        DbError e;
        const QVariant held = cn.scalar(
            QStringLiteral(
                "SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_locks l WHERE l.locktype = 'relation' AND "
                "l.granted AND l.pid <> pg_catalog.pg_backend_pid() AND l.relation = "
                "pg_catalog.to_regclass(pg_catalog.quote_ident(?)) AND (?::integer = 0 OR l.mode <> "
                "'AccessShareLock') "
                "AND l.database = (SELECT d.oid FROM pg_catalog.pg_database d WHERE d.datname = "
                "pg_catalog.current_database())) FROM pg_catalog.pg_sleep(0.1)"),
            {table, writersOnly ? 1 : 0}, &e);
        if (e)
            return setError(error, e);
        if (!held.toBool())
            return true;
    }
    return true;
}

// Ends every session of the program's users on this database (the login roles of its users',
// administrators' and file supervisors' groups; no superuser, nobody of the owner group) but the
// caller's: a program of an earlier release still running meets the check of its next session.
// Each user whose sessions were ended, and each whose session could not be ended (only a superuser,
// or a member of the user's role, ends it), is named in `run`.
void endUsersSessions(Connection& cn, MigrationRun* run)
{
    DbError e;
    const auto exist = roles::groupsExist(cn, &e);
    if (!exist || !*exist)
        return;
    const auto g = roles::groups(cn, &e);
    if (!g)
        return;
    QSqlQuery q(cn.database());
    if (!cn.exec(
            q,
            QStringLiteral(
                "SELECT a.pid, a.usename::text FROM pg_catalog.pg_stat_activity a JOIN pg_catalog.pg_roles "
                "r ON r.oid = a.usesysid WHERE a.datname = pg_catalog.current_database() AND a.pid <> "
                "pg_catalog.pg_backend_pid() AND NOT r.rolsuper AND NOT EXISTS (SELECT 1 FROM "
                "pg_catalog.pg_roles o WHERE o.rolname = ? AND pg_catalog.pg_has_role(r.oid, o.oid, "
                "'MEMBER')) AND EXISTS (SELECT 1 FROM pg_catalog.pg_roles u WHERE u.rolname IN (?, ?, ?) "
                "AND pg_catalog.pg_has_role(r.oid, u.oid, 'MEMBER')) ORDER BY 2, 1"),
            {g->owner, g->users, g->admins, g->fileSupervisors}, &e))
        return;
    QList<std::pair<int, QString>> sessions;
    while (q.next())
        sessions.append({q.value(0).toInt(), q.value(1).toString()});
    q.finish();
    for (const auto& [pid, user] : std::as_const(sessions)) {
        DbError refused;
        cn.scalar(QStringLiteral("SELECT pg_catalog.pg_terminate_backend(?)"), {pid}, &refused);
        QStringList& named = refused ? run->sessionsLeft : run->sessionsEnded;
        if (!named.contains(user))
            named << user;
    }
}

// What an upgrade that gave up waiting for the migration lock (`e`, 55P03) is told: who holds the
// lock, as the server's list of locks and sessions names him (asked once the waiting transaction
// has ended), or another session where it does not tell.
DbError migrationLockWait(Connection& cn, const DbError& e)
{
    DbError out = e;
    out.text = dbtext::kUpgradeLockWait.arg(dbtext::kLockWaitSeconds)
                   .arg(lockHolderWords(advisoryLockHolders(cn, kMigrationLock)));
    return out;
}

// Takes the migration lock for the rest of `tx`: through the owner's function where the schema has
// it, directly on a schema older than that function (the upgrade's first migrations). A wait that
// runs out ends `tx` and is told in the words of migrationLockWait.
bool takeMigrationLock(Connection& cn, Transaction& tx, DbError* error)
{
    DbError e;
    bool owned = false;
    cn.scalar(QStringLiteral("SELECT 1 WHERE to_regprocedure('vek_migration_lock()') IS NOT NULL"), {}, &e,
              &owned);
    if (e)
        return setError(error, e);
    if (owned ? cn.exec(QStringLiteral("SELECT vek_migration_lock()"), {}, &e)
              : cn.exec(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kMigrationLock}, &e))
        return true;
    if (e.number != QLatin1String("55P03"))
        return setError(error, e);
    tx.rollback();
    return setError(error, migrationLockWait(cn, e));
}

} // namespace

const QString& schemaOutdatedText()
{
    static const QString text =
        QStringLiteral("The database must be upgraded by the administrator before this version can be used.");
    return text;
}

Migrator::Migrator(QStringList folders, int release) : m_release(release)
{
    static const QRegularExpression fileName(QStringLiteral("^(\\d+)_([A-Za-z0-9_]+)\\.sql$"));
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        for (const QString& f : files) {
            const auto m = fileName.match(f);
            if (!m.hasMatch())
                continue;
            QFile file(dir.filePath(f));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            m_migrations.append({m.captured(1).toInt(), m.captured(2), QString::fromUtf8(file.readAll())});
        }
    }
    std::sort(m_migrations.begin(), m_migrations.end(),
              [](const Migration& a, const Migration& b) { return a.version < b.version; });
}

int Migrator::latestVersion() const
{
    return m_migrations.isEmpty() ? 0 : m_migrations.constLast().version;
}

int Migrator::currentVersion(Connection& cn, DbError* error)
{
    SchemaState state;
    if (!readState(cn, &state, error))
        return -1;
    return state.recorded.isEmpty() ? 0 : state.recorded.lastKey();
}

QStringList Migrator::statements(const QString& script, Engine engine)
{
    QStringList out;
    QString current;
    auto flush = [&]() {
        const QString stmt = current.trimmed();
        current.clear();
        if (stmt.isEmpty())
            return;
        // The engine tag is one of the comment lines that lead the statement.
        for (const QString& line : stmt.split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            if (!t.isEmpty() && !t.startsWith(QLatin1String("--")))
                break;
            if (!t.startsWith(QLatin1String("--@")))
                continue;
            const QString tag = t.mid(3).trimmed().toLower();
            if ((tag == QLatin1String("sqlite") && engine != Engine::SQLite) ||
                (tag == QLatin1String("postgresql") && engine != Engine::PostgreSQL))
                return;
        }
        // Drop statements that hold nothing but comments.
        bool onlyComments = true;
        for (const QString& line : stmt.split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            if (!t.isEmpty() && !t.startsWith(QLatin1String("--"))) {
                onlyComments = false;
                break;
            }
        }
        if (!onlyComments)
            out << stmt;
    };
    const int n = script.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = script.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int start = i++;
            while (i < n) {
                if (script.at(i) == c) {
                    if (i + 1 < n && script.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            current += script.mid(start, i - start + 1);
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            const int end = script.indexOf(QLatin1Char('\n'), i);
            const int stop = end < 0 ? n : end;
            current += script.mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c == QLatin1Char(';')) {
            if (inTriggerBody(current))
                current += c;
            else
                flush();
            continue;
        }
        current += c;
    }
    flush();
    return out;
}

namespace {

// Runs the script's statements (dialect tokens replaced) one by one; the one that failed, whole,
// goes to `failed`.
bool runStatements(Connection& cn, const QString& script, QString* failed, DbError* error)
{
    const QString text = dialect::translate(script, cn.engine());
    for (const QString& stmt : Migrator::statements(text, cn.engine())) {
        const auto fk = cn.engine() == Engine::SQLite ? addForeignKey().match(withoutLeadingComments(stmt))
                                                      : QRegularExpressionMatch();
        if (fk.hasMatch() ? !rebuildWithConstraint(cn, fk.captured(1), fk.captured(2), error)
                          : !cn.exec(stmt, {}, error)) {
            *failed = stmt;
            return false;
        }
    }
    return true;
}

// A reason as the middle of a sentence: without the full stop that may end it.
QString withoutFullStop(const QString& reason)
{
    QString out = reason.trimmed();
    while (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    return out;
}

// Writes the statement of a migration that failed, after the database's whole answer as comments, to
// a new file of the temporary folder that only its user may read; its path, or empty where none
// could be written.
QString failedStatementFile(const QString& migration, const DbError& e, const QString& statement)
{
    QTemporaryFile file(
        QDir::temp().filePath(QStringLiteral("vek-failed-migration-%1-XXXXXX.sql").arg(migration)));
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    QString text = QStringLiteral("-- Migration %1 failed; the database answered:\n").arg(migration);
    const QString answer = e.databaseText.isEmpty() ? e.userText() : e.databaseText;
    for (const QString& line : answer.split(QLatin1Char('\n')))
        text += QStringLiteral("--   ") + line + QLatin1Char('\n');
    text += QStringLiteral("-- The statement that failed:\n") + statement + QStringLiteral(";\n");
    if (file.write(text.toUtf8()) < 0 || !file.flush()) {
        file.remove();
        return {};
    }
    return file.fileName();
}

// Whether an upgrade's try gives way for `e`: a statement of it waited for a user's work (a lock) past
// its bound, or met the user's transaction in a deadlock.
bool givesWay(const DbError& e)
{
    return e.number == QLatin1String("55P03") || e.number == QLatin1String("40P01");
}

// Runs a migration's script; a failure is told in one sentence that names the migration and gives
// the database's reason, and the statement whole is written to a file the words name (quoted after
// the words where no file can be written). `what` stands after the migration's name. With
// `mayGiveWay`, a failure for which the try gives way is left as the database gave it: the upgrade
// tries again.
bool runMigration(Connection& cn, const Migrator::Migration& m, const QString& what, bool mayGiveWay,
                  DbError* error)
{
    QString failed;
    DbError e;
    if (runStatements(cn, m.text, &failed, &e))
        return true;
    if (mayGiveWay && givesWay(e))
        return setError(error, e);
    // The administrator who upgrades reads the database's own words (a migration's refusal names what
    // to do), where it gave any: its first line, the lines of detail and context going to the file.
    const QString reason = withoutFullStop(e.databaseText.isEmpty() ? e.userText() : e.serverMessage());
    const QString name = label(m.version, m.name);
    const QString file = failedStatementFile(name, e, failed);
    e.text = file.isEmpty()
                 ? dbtext::kMigrationFailedInline.arg(name + what, reason, failed)
                 : dbtext::kMigrationFailed.arg(name + what, reason, QDir::toNativeSeparators(file));
    return setError(error, e);
}

// The words of an upgrade the database refused elsewhere than in a migration's statement.
bool upgradeRefused(DbError e, DbError* error)
{
    e.text = dbtext::kUpgradeFailed.arg(withoutFullStop(e.userText()));
    return setError(error, e);
}

} // namespace

bool Migrator::runScript(Connection& cn, const QString& script, DbError* error)
{
    QString failed;
    DbError e;
    if (runStatements(cn, script, &failed, &e))
        return true;
    e.text += QStringLiteral("\nIn statement: ") + failed;
    return setError(error, e);
}

bool Migrator::runBatch(Connection& cn, const QStringList& scripts, DbError* error)
{
    const Engine engine = cn.engine();
    static const QString tag = QStringLiteral("$vek_batch$");
    QStringList all;
    for (const QString& script : scripts)
        all += statements(dialect::translate(script, engine), engine);
    const bool quotable =
        std::none_of(all.cbegin(), all.cend(), [](const QString& s) { return s.contains(tag); });
    if (engine != Engine::PostgreSQL || !quotable) {
        for (const QString& script : scripts)
            if (!runScript(cn, script, error))
                return false;
        return true;
    }
    if (all.isEmpty())
        return true;
    // Each statement ends on a line of its own, so that a comment that ends one cannot swallow
    // the semicolon after it.
    return cn.exec(QStringLiteral("DO %1 BEGIN\n%2\n;\nEND %1").arg(tag, all.join(QStringLiteral("\n;\n"))),
                   {}, error);
}

namespace {

// Moves the generators of the schema's identity columns that the condition on the table's name
// (`c.relname`) picks.
bool syncIdentitiesWhere(Connection& cn, const QString& tableCondition, DbError* error)
{
    return cn.exec(
        QStringLiteral(
            "DO $$ DECLARE r record; BEGIN "
            "FOR r IN SELECT c.relname AS tbl, a.attname AS col, "
            "pg_get_serial_sequence(quote_ident(n.nspname) || '.' || quote_ident(c.relname), a.attname) AS "
            "seq "
            "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = "
            "c.relnamespace "
            "WHERE a.attidentity <> '' AND NOT a.attisdropped AND n.nspname = current_schema() AND %1 LOOP "
            "EXECUTE format('SELECT setval(%L, GREATEST(COALESCE((SELECT MAX(%I) FROM %I), 0) + 1, "
            "(SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END FROM %s)), false)', r.seq, "
            "r.col, r.tbl, r.seq); "
            "END LOOP; END $$")
            .arg(tableCondition),
        {}, error);
}

} // namespace

bool Migrator::syncIdentities(Connection& cn, DbError* error)
{
    if (cn.engine() != Engine::PostgreSQL)
        return true;
    return syncIdentitiesWhere(cn, QStringLiteral("true"), error);
}

bool Migrator::syncIdentities(Connection& cn, const QStringList& tables, DbError* error)
{
    if (cn.engine() != Engine::PostgreSQL || tables.isEmpty())
        return true;
    QStringList names;
    for (const QString& table : tables) {
        if (!isPlainIdentifier(table))
            return setError(
                error, DbError::make(DbErrorKind::Invalid, QStringLiteral("Not a table name: ") + table));
        names << QLatin1Char('\'') + table.toLower() + QLatin1Char('\'');
    }
    return syncIdentitiesWhere(cn, QStringLiteral("c.relname IN (%1)").arg(names.join(QLatin1Char(','))),
                               error);
}

bool Migrator::fits(const SchemaState& state, DbError* error) const
{
    QSet<int> known;
    for (const Migration& m : m_migrations)
        known.insert(m.version);
    // Of the migrations the program does not know, the first that the latest release among them
    // applied: the refusal names the latest release the database needs, its mark's or that one.
    int unknownRelease = 0;
    int unknownVersion = -1;
    for (auto it = state.recorded.cbegin(); it != state.recorded.cend(); ++it)
        if (!known.contains(it.key()) && it.value() > unknownRelease) {
            unknownRelease = it.value();
            unknownVersion = it.key();
        }
    if (state.oldestRelease > m_release && state.oldestRelease > unknownRelease)
        return setError(error,
                        DbError::make(DbErrorKind::ProgramOutdated,
                                      dbtext::kLaterReleaseNeeded.arg(state.oldestRelease).arg(m_release)));
    if (unknownVersion >= 0)
        return setError(error,
                        DbError::make(DbErrorKind::ProgramOutdated,
                                      dbtext::kUnknownMigration.arg(unknownRelease)
                                          .arg(label(unknownVersion, state.names.value(unknownVersion)))
                                          .arg(m_release)));
    return true;
}

bool Migrator::pending(const SchemaState& state) const
{
    return std::any_of(m_migrations.cbegin(), m_migrations.cend(),
                       [&state](const Migration& m) { return !state.recorded.contains(m.version); });
}

bool Migrator::checkRecorded(Connection& cn, DbError* error) const
{
    SchemaState state;
    bool found = false;
    if (!readStateAsUser(cn, &state, &found, error) || (found && !fits(state, error)))
        return false;
    if (pending(state))
        return setError(error, DbError::make(DbErrorKind::SchemaOutdated, schemaOutdatedText()));
    return true;
}

bool Migrator::isRunByEveryUpgrade(const Migration& migration)
{
    static const QRegularExpression marker(QStringLiteral("^--@every upgrade\\s*$"),
                                           QRegularExpression::MultilineOption);
    return marker.match(migration.text).hasMatch();
}

bool Migrator::runEveryUpgrade(Connection& cn, const QSet<int>& among, bool mayGiveWay, DbError* error) const
{
    for (const Migration& m : m_migrations)
        if (among.contains(m.version) && isRunByEveryUpgrade(m) &&
            !runMigration(cn, m, QStringLiteral(", which every upgrade runs,"), mayGiveWay, error))
            return false;
    return true;
}

bool Migrator::runEveryUpgrade(Connection& cn, DbError* error) const
{
    if (!cn.open(error))
        return false;
    Transaction tx(cn);
    if (!tx)
        return setError(error, tx.error());
    SchemaState state;
    if ((cn.engine() == Engine::PostgreSQL && !takeMigrationLock(cn, tx, error)) ||
        !readState(cn, &state, error))
        return false;
    const QList<int> recorded = state.recorded.keys();
    return runEveryUpgrade(cn, QSet<int>(recorded.cbegin(), recorded.cend()), false, error) &&
           tx.commit(error);
}

bool Migrator::applyOnce(Connection& cn, bool fromEveryone, MigrationRun* run, QString* busyTable, bool* told,
                         DbError* error) const
{
    const bool pg = cn.engine() == Engine::PostgreSQL;
    Transaction tx(cn);
    if (!tx)
        return upgradeRefused(tx.error(), error);
    // Under the migration lock (on SQLite, the transaction's hold on the file) the database is read
    // again: another program may have applied what was pending meanwhile.
    SchemaState state;
    DbError e;
    if (pg && !takeMigrationLock(cn, tx, error))
        return false;
    if (!readState(cn, &state, &e))
        return upgradeRefused(e, error);
    if (!fits(state, error))
        return false;
    if (!pending(state) && state.complete(cn.engine()))
        return tx.commit(&e) || upgradeRefused(e, error);
    if (pg && !lockSchema(cn, tx, fromEveryone ? TablesTaken::FromEveryone : TablesTaken::FromWriters,
                          busyTable, &e))
        return busyTable->isEmpty() ? upgradeRefused(e, error) : setError(error, e);
    if (!keepBookkeeping(cn, state, &e))
        return upgradeRefused(e, error);
    QStringList applying;
    for (const Migration& m : m_migrations)
        if (!state.recorded.contains(m.version))
            applying << label(m.version, m.name);
    if (!applying.isEmpty() && m_progress && !std::exchange(*told, true))
        m_progress(dbtext::kUpgradeApplies.arg(applying.size() == 1
                                                   ? applying.first()
                                                   : QStringLiteral("%1 migrations, %2 to %3")
                                                         .arg(applying.size())
                                                         .arg(applying.first(), applying.last())));
    for (const Migration& m : m_migrations) {
        if (state.recorded.contains(m.version))
            continue;
        if (!runMigration(cn, m, QString(), pg && !fromEveryone, error))
            return false;
        if (!syncIdentities(cn, &e) ||
            !cn.exec(QStringLiteral("INSERT INTO vek_migrations (version, name, applied, program_release) "
                                    "VALUES (?, ?, ?, ?)"),
                     {m.version, m.name, sqlDateTime(QDateTime::currentDateTime()), m_release}, &e))
            return upgradeRefused(e, error);
    }
    // An upgrade runs again what every upgrade runs, the migrations it applied apart.
    const QList<int> before = state.recorded.keys();
    if (!applying.isEmpty() &&
        !runEveryUpgrade(cn, QSet<int>(before.cbegin(), before.cend()), pg && !fromEveryone, error))
        return false;
    if ((!pg && (!checkForeignKeys(cn, &e) || !keepFirstReleaseView(cn, &e))) ||
        (pg && !roles::applyGrants(cn, &e)) || !tx.commit(&e))
        return upgradeRefused(e, error);
    run->applied = applying;
    return true;
}

void Migrator::tellUpgradeUnderWay(Connection& cn) const
{
    if (!m_progress)
        return;
    const QStringList upgrading = advisoryLockHolders(cn, kMigrationLock);
    if (!upgrading.isEmpty())
        m_progress(
            dbtext::kUpgradeWaitsForUpgrade.arg(lockHolderWords(upgrading)).arg(dbtext::kLockWaitSeconds));
}

bool Migrator::holdMigrationLock(Connection& cn, Transaction& tx, DbError* error) const
{
    tellUpgradeUnderWay(cn);
    return takeMigrationLock(cn, tx, error);
}

bool Migrator::applyPending(Connection& cn, MigrationRun* run, DbError* error) const
{
    const bool pg = cn.engine() == Engine::PostgreSQL;
    const QDeadlineTimer deadline(std::chrono::seconds(dbtext::kUpgradeWaitSeconds));
    if (pg)
        tellUpgradeUnderWay(cn);
    // The first try takes the tables from their writers only, so that the users' reads go on while it
    // applies; a try that then meets a user's work (a statement of a migration waiting for a lock, or
    // a deadlock with a user's transaction) gives way, and the next tries take the tables from
    // everyone before they apply anything.
    bool fromEveryone = false;
    bool toldApplying = false;
    QStringList toldTables;
    for (;;) {
        QString busy;
        DbError e;
        if (applyOnce(cn, fromEveryone, run, &busy, &toldApplying, &e))
            return true;
        if (busy.isEmpty()) {
            if (!pg || fromEveryone || !givesWay(e))
                return setError(error, e);
            // Taken from everyone, the tables are waited for as long as the bound allows, and named.
            fromEveryone = true;
            continue;
        }
        // A user's unfinished work holds a table: it is waited for outside the transaction, so that
        // no statement of the other users queues behind the upgrade meanwhile, and taken again.
        if (m_progress && !toldTables.contains(busy)) {
            toldTables << busy;
            m_progress(dbtext::kUpgradeWaitsForTable
                           .arg(busy, lockHolderWords(tableLockHolders(cn, busy, fromEveryone)))
                           .arg(dbtext::kUpgradeWaitSeconds));
        }
        if (!deadline.hasExpired() && !waitForTable(cn, busy, !fromEveryone, deadline, error))
            return false;
        if (deadline.hasExpired()) {
            e = DbError::make(DbErrorKind::TimedOut,
                              dbtext::kUpgradeTableWait.arg(dbtext::kUpgradeWaitSeconds)
                                  .arg(busy, lockHolderWords(tableLockHolders(cn, busy, fromEveryone))));
            return setError(error, e);
        }
    }
}

bool Migrator::migrate(Connection& cn, DbError* error, MigrationRun* run) const
{
    if (!cn.open(error))
        return false;
    const bool pg = cn.engine() == Engine::PostgreSQL;
    if (pg) {
        // Only the schema's owner changes it; anyone else works on a schema that is up to date.
        const auto owner = roles::ownsSchema(cn, error);
        if (!owner)
            return false;
        if (!*owner)
            return checkRecorded(cn, error);
    }
    // What the database records, read once: a start on an up-to-date database ends here after a few
    // statements. A program older than the database stops before it writes anything. On a server an
    // upgrade under way is not read while it changes what it records (the read could meet a table it
    // has replaced), and a read that fails for that is no answer either: the upgrade below waits for
    // the migration lock and reads again under it.
    SchemaState state;
    DbError e;
    const bool read = readState(cn, &state, &e, pg);
    if (!read && !pg) {
        e.text = dbtext::kMigrationsUnread.arg(withoutFullStop(e.userText()));
        return setError(error, e);
    }
    if (read && !state.upgradeUnderWay) {
        if (!fits(state, error))
            return false;
        if (!pending(state) && state.complete(cn.engine()))
            return true;
    }
    // The migrations run as the owner group.
    bool asOwner = false;
    if (pg && !roles::actAsOwner(cn, &asOwner, &e))
        return upgradeRefused(e, error);
    // SQLite builds a table again to add a constraint; its foreign keys are switched off meanwhile
    // (outside a transaction, where SQLite allows it) and checked before the migrations commit.
    if (!pg && !cn.exec(QStringLiteral("PRAGMA foreign_keys = OFF"), {}, &e))
        return upgradeRefused(e, error);
    MigrationRun done;
    bool ok = applyPending(cn, &done, error);
    if (asOwner)
        roles::resetRole(cn);
    if (!pg && cn.isOpen() && !cn.exec(QStringLiteral("PRAGMA foreign_keys = ON"), {}, ok ? error : nullptr))
        ok = false;
    if (ok && pg && !done.applied.isEmpty())
        endUsersSessions(cn, &done);
    if (run)
        *run = done;
    return ok;
}

} // namespace vek
