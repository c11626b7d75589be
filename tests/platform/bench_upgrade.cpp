// The upgrade of an office server from an earlier release, run by hand (not a test). For each size
// it makes once a database of the earlier release's schema (its migrations, from a folder) with that
// many generated applications, the program's groups, an administrator and a clerk, as that release
// left it; then, on a fresh copy for each run, upgrades it as the owner's upgrade does (the
// migrations in one transaction, as the superuser) while a clerk of the earlier program, signed in
// before, reads applications one after the other. Prints per run:
//   - the upgrade's time (the migrations' transaction, the grants and the ending of sessions);
//   - how long it held a table of the schema against every read (ACCESS EXCLUSIVE) and against
//     writes (any lock that keeps a writer out), the longest of any table, as the server's list of
//     locks shows it (asked every few milliseconds); the earlier release's record of its migrations
//     (vek_schema_version), which the upgrade replaces and only the first release's programs read,
//     is left out;
//   - the clerk's longest read meanwhile, and how many of his reads the server refused (a read
//     waits for a lock 5 seconds at most, as every session of the program does);
//   - the statements of the upgrade that took longest.
//
//   bench_upgrade FOLDER [applications=50000,100000] [runs=3]
//
// FOLDER holds the earlier release's migrations; for the release of commit 39f6422:
//   git archive 39f6422 db/migrations | tar -x -C /tmp/earlier   (FOLDER: /tmp/earlier/db/migrations)
// VEK_TEST_PG names the PostgreSQL server and a superuser of it
// (postgresql://vektest@127.0.0.1:PORT/postgres). The database bench_upgrade_N_earlier of each size
// is kept for later runs, and the roles of bench_upgrade_N with it; each run's copy is
// bench_upgrade_N, dropped at the end of the run.

#include "Generator.h"
#include "access/RoleStore.h"
#include "db/Schema.h"
#include "platform/db/Migrator.h"
#include "platform/db/ServerRoles.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QMap>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace vek;

namespace {

using Clock = std::chrono::steady_clock;

// The clerk of the database of `applications` (a login role belongs to the whole server).
QString clerkOf(int applications)
{
    return QStringLiteral("benchclerk_%1").arg(applications);
}
const QString kClerkPassword = QStringLiteral("bench-clerk-password");
const QString kLocation = QStringLiteral("HQ");

[[noreturn]] void fail(const QString& what, const DbError& e = DbError())
{
    std::fprintf(stderr, "bench_upgrade: %s%s\n", qPrintable(what),
                 e ? qPrintable(QStringLiteral(": ") + e.message()) : "");
    std::exit(1);
}

void run(Connection& cn, const QString& sql, const QVariantList& values = {})
{
    DbError e;
    if (!cn.exec(sql, values, &e))
        fail(sql, e);
}

double secondsSince(Clock::time_point start, Clock::time_point end = Clock::now())
{
    return std::chrono::duration<double>(end - start).count();
}

DataSource server()
{
    QString why;
    const auto ds = DataSource::parse(qEnvironmentVariable("VEK_TEST_PG"), &why);
    if (!ds || ds->engine != Engine::PostgreSQL) {
        std::fprintf(stderr, "Set VEK_TEST_PG to a PostgreSQL address of a superuser: %s\n", qPrintable(why));
        std::exit(2);
    }
    return *ds;
}

DataSource database(const QString& name)
{
    DataSource ds = server();
    ds.dbName = name;
    return ds;
}

// Runs a statement on the server's own database (creating, copying, dropping databases).
void onServer(const QString& sql)
{
    Connection cn(QStringLiteral("bench-server"), server());
    run(cn, QStringLiteral("SET statement_timeout = 0"));
    run(cn, sql);
}

bool databaseExists(const QString& name)
{
    Connection cn(QStringLiteral("bench-server"), server());
    DbError e;
    bool found = false;
    cn.scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name}, &e, &found);
    if (e)
        fail(QStringLiteral("read the databases"), e);
    return found;
}

// The database as the earlier release leaves it: its migrations applied, `applications` generated,
// the groups set up with an administrator and a clerk, and the migrations recorded the way that
// release records them (the table vek_schema_version, no mark), under the name `kept`.
void makeEarlierDatabase(const QString& folder, const QString& name, const QString& kept, int applications)
{
    onServer(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    onServer(QStringLiteral("CREATE DATABASE %1").arg(name));
    {
        Connection cn(QStringLiteral("bench-earlier"), database(name));
        run(cn, QStringLiteral("SET statement_timeout = 0"));
        DbError e;
        if (!Migrator(QStringList{folder}, 1).migrate(cn, &e))
            fail(QStringLiteral("apply the earlier release's migrations"), e);
        const auto start = Clock::now();
        GeneratorOptions options;
        options.applications = applications;
        options.location = kLocation;
        Generator generator(cn, options);
        GeneratorCounts counts;
        if (!generator.run(&counts, &e))
            fail(QStringLiteral("generate"), e);
        std::printf("  generated %d applications in %.0f s\n", applications, secondsSince(start));
        access::RoleStore roles(cn);
        access::RoleStore::SetUpReport report;
        if (!roles.setUp(access::NewUser{QStringLiteral("benchboss_%1").arg(applications), kLocation, {}, {}},
                         QStringLiteral("bench-boss-password"), &report, &e) ||
            !roles.addUser(
                access::NewUser{clerkOf(applications), kLocation, {}, {access::kRegistrationModule}},
                kClerkPassword, &e))
            fail(QStringLiteral("set the users up"), e);
        const auto g = roles::groups(cn, &e);
        if (!g)
            fail(QStringLiteral("read the groups"), e);
        for (const QString& step :
             {QStringLiteral("DROP VIEW vek_schema_version"),
              QStringLiteral(
                  "CREATE TABLE vek_schema_version (version INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                  "applied TEXT NOT NULL)"),
              QStringLiteral("INSERT INTO vek_schema_version (version, name, applied) SELECT version, name, "
                             "applied FROM vek_migrations"),
              QStringLiteral("DROP TABLE vek_migrations"), QStringLiteral("DROP TABLE vek_oldest_release"),
              QStringLiteral("DROP FUNCTION vek_schema_state()"),
              QStringLiteral(
                  "CREATE OR REPLACE FUNCTION vek_schema_versions() RETURNS SETOF integer "
                  "LANGUAGE sql STABLE SECURITY DEFINER AS 'SELECT version FROM vek_schema_version'"),
              QStringLiteral("ALTER TABLE vek_schema_version OWNER TO %1").arg(g->owner),
              QStringLiteral("ALTER FUNCTION vek_schema_versions() OWNER TO %1").arg(g->owner),
              QStringLiteral("GRANT SELECT ON vek_schema_version TO %1, %2").arg(g->users, g->admins),
              QStringLiteral("VACUUM ANALYZE")})
            run(cn, step);
    }
    onServer(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(name, kept));
}

// The references of the clerk's location, which his reads search for.
QStringList references(const QString& name)
{
    Connection cn(QStringLiteral("bench-references"), database(name));
    QSqlQuery q;
    DbError e;
    if (!cn.exec(q, QStringLiteral("SELECT vCtrRefNo FROM regProcessing WHERE cpLocCode = ? ORDER BY 1"),
                 {kLocation}, &e))
        fail(QStringLiteral("read the references"), e);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    if (out.isEmpty())
        fail(QStringLiteral("no application at %1").arg(kLocation));
    return out;
}

struct Hold
{
    double longest = 0;
    QString table;
};

// What one run measured.
struct Outcome
{
    double upgrade = 0;
    Hold againstReads, againstWrites;
    double longestRead = 0;
    int reads = 0;
    int refusedReads = 0;
    QList<std::pair<double, QString>> slowest;
};

// Watches the server's locks of the session `pid` on the tables of the schema until `done`: the
// longest time a table was held in a mode that keeps readers out, and in one that keeps writers out.
void watchLocks(const DataSource& source, qint64 pid, std::atomic<int>& ready, const std::atomic<bool>& done,
                Hold* reads, Hold* writes)
{
    Connection cn(QStringLiteral("bench-locks"), source);
    QMap<QString, std::pair<Clock::time_point, Clock::time_point>> readers, writers;
    QSqlQuery q;
    DbError e;
    while (!done) {
        if (!cn.exec(
                q,
                QStringLiteral(
                    "SELECT c.relname::text, l.mode = 'AccessExclusiveLock' FROM pg_locks l JOIN pg_class c "
                    "ON c.oid = l.relation WHERE l.pid = ? AND l.locktype = 'relation' AND l.granted AND "
                    "l.mode IN ('ShareLock', 'ShareRowExclusiveLock', 'ExclusiveLock', "
                    "'AccessExclusiveLock') AND c.relnamespace = current_schema()::regnamespace AND "
                    "c.relkind IN ('r', 'p') AND c.relname <> 'vek_schema_version'"),
                {pid}, &e))
            fail(QStringLiteral("read the locks"), e);
        const auto now = Clock::now();
        while (q.next()) {
            const QString table = q.value(0).toString();
            for (auto* held : {&writers, q.value(1).toBool() ? &readers : nullptr}) {
                if (!held)
                    continue;
                auto it = held->find(table);
                if (it == held->end())
                    held->insert(table, {now, now});
                else
                    it->second = now;
            }
        }
        q.finish();
        if (ready == 0)
            ++ready;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (auto [held, out] : {std::pair{&readers, reads}, std::pair{&writers, writes}})
        for (auto it = held->cbegin(); it != held->cend(); ++it)
            if (const double s = secondsSince(it->first, it->second); s > out->longest)
                *out = Hold{s, it.key()};
}

// The clerk's reads, one after the other until `done`: an application found by its reference at
// his location, with its statuses.
void clerkReads(const DataSource& source, const QString& clerk, const QStringList& refs,
                std::atomic<int>& ready, const std::atomic<bool>& started, const std::atomic<bool>& done,
                Outcome* out)
{
    DataSource asClerk = source;
    asClerk.user = roles::roleName(clerk);
    Connection cn(QStringLiteral("bench-clerk"), asClerk);
    cn.setPassword(kClerkPassword);
    DbError e;
    if (!cn.open(&e))
        fail(QStringLiteral("sign the clerk in"), e);
    QRandomGenerator random(42);
    while (!done) {
        const QString ref = refs.at(random.bounded(int(refs.size())));
        const auto start = Clock::now();
        QSqlQuery q;
        const bool ok =
            cn.exec(q,
                    QStringLiteral(
                        "SELECT p.npCtrId, p.npRegProcId, p.vAppName, (SELECT COUNT(*) FROM regAppStatuses "
                        "s WHERE s.npCtrId = p.npCtrId AND s.npRegProcId = p.npRegProcId) FROM "
                        "regProcessing p WHERE p.cpLocCode = ? AND p.vCtrRefNo = ?"),
                    {kLocation, ref}, &e);
        while (ok && q.next()) {
        }
        q.finish();
        const double took = secondsSince(start);
        if (!started) {
            if (ok)
                ready |= 2;
            continue;
        }
        if (!ok && e.kind == DbErrorKind::LostConnection)
            break; // the upgrade ended his session once it had committed
        ++out->reads;
        if (!ok)
            ++out->refusedReads;
        out->longestRead = std::max(out->longestRead, took);
    }
}

Outcome upgradeOnce(const QString& name, const QString& clerk)
{
    const QStringList refs = references(name);
    const DataSource source = database(name);
    Connection up(QStringLiteral("bench-upgrade"), source);
    DbError e;
    if (!up.open(&e))
        fail(QStringLiteral("open"), e);
    const qint64 pid = up.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    Outcome out;
    std::atomic<bool> started = false, done = false;
    std::atomic<int> watching = 0, reading = 0;
    std::thread locks(watchLocks, source, pid, std::ref(watching), std::cref(done), &out.againstReads,
                      &out.againstWrites);
    std::thread reader(clerkReads, source, clerk, refs, std::ref(reading), std::cref(started),
                       std::cref(done), &out);
    // The statements of the upgrade, each timed to the start of the next.
    QList<std::pair<double, QString>> statements;
    Clock::time_point last;
    QString lastSql;
    up.setStatementHook([&](const QString& sql) {
        const auto now = Clock::now();
        if (!lastSql.isEmpty())
            statements.append({secondsSince(last, now), lastSql});
        last = now;
        lastSql = sql;
    });
    // The watch has read the locks once and the clerk has read once: both are under way.
    while (watching == 0 || reading == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    started = true;
    const auto start = Clock::now();
    MigrationRun migrated;
    const bool ok = Migrator(schema::migrationFolders()).migrate(up, &e, &migrated);
    const auto end = Clock::now();
    if (!lastSql.isEmpty())
        statements.append({secondsSince(last, end), lastSql});
    up.setStatementHook({});
    done = true;
    locks.join();
    reader.join();
    if (!ok)
        fail(QStringLiteral("upgrade"), e);
    out.upgrade = secondsSince(start, end);
    std::sort(statements.begin(), statements.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    out.slowest = statements.mid(0, 5);
    return out;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_upgrade FOLDER [applications=50000,100000] [runs=3]\n");
        return 2;
    }
    const QString folder = args.at(0);
    QList<int> sizes;
    for (const QString& n : args.value(1, QStringLiteral("50000,100000")).split(QLatin1Char(',')))
        sizes << n.toInt();
    const int runs = std::max(1, args.value(2, QStringLiteral("3")).toInt());
    std::printf("upgrade from the migrations of %s (%lld of them) to this release's, %d run(s) a size\n",
                qPrintable(folder), static_cast<long long>(Migrator(QStringList{folder}).migrations().size()),
                runs);
    for (const int n : sizes) {
        const QString name = QStringLiteral("bench_upgrade_%1").arg(n);
        const QString kept = name + QStringLiteral("_earlier");
        if (!databaseExists(kept))
            makeEarlierDatabase(folder, name, kept, n);
        std::printf("%d applications:\n", n);
        std::printf("  %-4s %10s %26s %26s %13s %9s\n", "run", "upgrade", "held against reads",
                    "held against writes", "longest read", "refused");
        for (int r = 1; r <= runs; ++r) {
            onServer(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
            onServer(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, kept));
            const Outcome o = upgradeOnce(name, clerkOf(n));
            std::printf("  %-4d %8.2f s %8.2f s %-15s %8.2f s %-15s %11.2f s %4d of %d\n", r, o.upgrade,
                        o.againstReads.longest, qPrintable(o.againstReads.table), o.againstWrites.longest,
                        qPrintable(o.againstWrites.table), o.longestRead, o.refusedReads, o.reads);
            for (const auto& [s, sql] : o.slowest)
                std::printf("         %6.2f s  %s\n", s, qPrintable(sql.simplified().left(100)));
            std::fflush(stdout);
            onServer(QStringLiteral("DROP DATABASE %1").arg(name));
        }
    }
    return 0;
}
