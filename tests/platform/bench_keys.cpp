// Keys under load and faults, run by hand (not a test). Needs a PostgreSQL server address with
// the right to create databases in VEK_TEST_PG (postgresql://user@127.0.0.1:PORT/postgres), or
// VEK_BENCH_SQLITE naming a SQLite file to run on instead (made afresh; keys mode only).
//
//   bench_keys keys [writers=16] [seconds=30]
//       Writers take max-plus-one keys on one table as fast as they can; prints keys per second,
//       attempts per key, and the 95th percentile and maximum time of a key.
//   bench_keys faults [clients=16] [seconds=60] [restarts=6] "restart command"
//       Clients save a batch of two rows (a parent under a new key and its child) in one
//       transaction while the command restarts the server every seconds/(restarts+1) seconds.
//       Prints stuck clients, duplicate keys, lost rows, partial batches and misreported errors:
//       every error of a failed save that is not the lost connection (the only fault of the run)
//       or has no text, and a save reported failed whose rows were stored (possible only when the
//       restart cut off the reply to COMMIT). Errors are listed by kind, text and the statement
//       that failed.
//
// A restart command for a private cluster started with pg_ctl (never a shared server):
//   bench_keys faults 8 60 6 "runuser -u postgres -- pg_ctl -D DIR -m immediate -w restart"

#include "platform/db/Dialect.h"
#include "platform/db/Keys.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>

using namespace vek;

namespace {

[[noreturn]] void fail(const QString& what, const DbError& e)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(e.message()));
    std::exit(1);
}

DataSource server()
{
    QString why;
    const auto ds = DataSource::parse(qEnvironmentVariable("VEK_TEST_PG"), &why);
    if (!ds || ds->engine != Engine::PostgreSQL) {
        std::fprintf(stderr, "Set VEK_TEST_PG to a PostgreSQL address: %s\n", qPrintable(why));
        std::exit(2);
    }
    return *ds;
}

// A fresh database with the two tables of the run.
DataSource freshDatabase()
{
    DataSource ds;
    DbError e;
    const QString sqliteFile = qEnvironmentVariable("VEK_BENCH_SQLITE");
    if (!sqliteFile.isEmpty()) {
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(sqliteFile + suffix);
        ds.engine = Engine::SQLite;
        ds.path = sqliteFile;
    } else {
        // VEK_BENCH_DB names the database the run makes afresh on a shared server.
        const QString name = qEnvironmentVariable("VEK_BENCH_DB", QStringLiteral("vek_bench_keys"));
        if (!isPlainIdentifier(name)) {
            std::fprintf(stderr, "VEK_BENCH_DB is not a plain name: %s\n", qPrintable(name));
            std::exit(2);
        }
        const DataSource admin = server();
        Connection cn(QStringLiteral("bench_admin"), admin);
        if (!cn.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name), {}, &e) ||
            !cn.exec(QStringLiteral("CREATE DATABASE %1").arg(name), {}, &e))
            fail(QStringLiteral("create the database"), e);
        ds = admin;
        ds.dbName = name;
    }
    Connection db(QStringLiteral("bench_setup"), ds);
    if (!db.exec(
            QStringLiteral("CREATE TABLE tParent (npId BIGINT PRIMARY KEY, nClient INTEGER, nSeq INTEGER)"),
            {}, &e) ||
        !db.exec(QStringLiteral("CREATE TABLE tChild (npId BIGINT PRIMARY KEY REFERENCES tParent(npId), "
                                "nClient INTEGER, nSeq INTEGER)"),
                 {}, &e))
        fail(QStringLiteral("create the tables"), e);
    return ds;
}

struct Outcome
{
    qint64 keys = 0;
    qint64 attempts = 0;
    QList<double> millis;
    QList<qint64> saved; // keys the client was told were saved
    QList<int> savedSeq; // and the sequence number each row carries
    QHash<QString, int> errors;
    QHash<int, QString> failed;   // the error shown, by the sequence number of the failed save
    qint64 misreported = 0;       // a fault shown as another error, or without a text
    qint64 lastSuccessMs = -1;    // since the start
    qint64 lastSuccessBefore = 0; // failures in a row at the end
    qint64 serverStatements = -1; // prepared statements the session held at the end
};

void runClient(int id, const DataSource& ds, const std::atomic<qint64>* stopAtMs, const QElapsedTimer& clock,
               bool batch, Outcome* out)
{
    Connection cn(QStringLiteral("bench_%1").arg(id), ds);
    QStringList trail; // the statements of the current save
    cn.setStatementHook([&trail](const QString& sql) { trail << sql.left(40); });
    int seq = 0;
    while (clock.elapsed() < stopAtMs->load()) {
        QElapsedTimer one;
        one.start();
        trail.clear();
        int attempts = 0;
        DbError e;
        std::optional<qint64> key;
        {
            Transaction tx(cn);
            if (tx) {
                key = insertWithNextKey(
                    cn, QStringLiteral("tParent"), QStringLiteral("npId"),
                    [&](qint64 k, DbError* err) {
                        ++attempts;
                        return cn.exec(QStringLiteral("INSERT INTO tParent VALUES (?, ?, ?)"), {k, id, seq},
                                       err);
                    },
                    &e);
                if (key && batch &&
                    !cn.exec(QStringLiteral("INSERT INTO tChild VALUES (?, ?, ?)"), {*key, id, seq}, &e))
                    key.reset();
                if (key && !tx.commit(&e))
                    key.reset();
            } else {
                e = tx.error();
            }
        }
        ++seq;
        if (key) {
            ++out->keys;
            out->attempts += attempts;
            out->millis << one.nsecsElapsed() / 1e6;
            out->saved << *key;
            out->savedSeq << seq - 1;
            out->lastSuccessMs = clock.elapsed();
            out->lastSuccessBefore = 0;
        } else {
            ++out->lastSuccessBefore;
            // The reason, without the server address libpq puts before it.
            QString reason = e.text.section(QLatin1Char('\n'), 0, 0);
            if (reason.contains(QLatin1String(" failed: ")))
                reason = reason.section(QLatin1String(" failed: "), 1);
            const QString shown = QStringLiteral("%1 %2 [at %3]")
                                      .arg(int(e.kind))
                                      .arg(reason.left(70), trail.value(trail.size() - 1));
            ++out->errors[shown];
            out->failed.insert(seq - 1, shown);
            if (e.text.isEmpty() || (batch && e.kind != DbErrorKind::LostConnection) ||
                e.kind == DbErrorKind::DuplicateKey) {
                ++out->misreported;
                std::fprintf(stderr, "client %d save %d misreported: %s\n  after: %s\n", id, seq - 1,
                             qPrintable(e.message()), qPrintable(trail.join(QStringLiteral(" | "))));
            }
            QThread::msleep(20);
        }
    }
    DbError e;
    bool found = false;
    const QVariant held =
        cn.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements"), {}, &e, &found);
    if (found)
        out->serverStatements = held.toLongLong();
    cn.close();
}

double percentile(QList<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.at(std::min<qsizetype>(v.size() - 1, qsizetype(p * double(v.size()))));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1, QStringLiteral("keys"));
    const bool faults = mode == QLatin1String("faults");
    const int clients = args.value(2, QStringLiteral("16")).toInt();
    const int seconds = args.value(3, faults ? QStringLiteral("60") : QStringLiteral("30")).toInt();
    const int restarts = args.value(4, QStringLiteral("6")).toInt();
    const QString restartCommand = args.value(5);
    if (faults && restartCommand.isEmpty()) {
        std::fprintf(stderr, "faults needs a restart command\n");
        return 2;
    }

    const DataSource ds = freshDatabase();
    QElapsedTimer clock;
    clock.start();
    // Clients go on for at least ten seconds after the server is back from its last restart, so
    // that one that cannot save again shows; until then they are not told when to stop.
    const qint64 runMs = qint64(seconds) * 1000;
    std::atomic<qint64> stopAt{faults ? std::numeric_limits<qint64>::max() : runMs};
    QVector<Outcome> outcomes(clients);
    QList<QThread*> threads;
    for (int c = 0; c < clients; ++c)
        threads << QThread::create(runClient, c, ds, &stopAt, std::cref(clock), faults, &outcomes[c]);
    for (QThread* t : threads)
        t->start();
    qint64 lastRestartMs = 0;
    if (faults) {
        const qint64 every = runMs / (restarts + 1);
        for (int r = 1; r <= restarts; ++r) {
            while (clock.elapsed() < every * r)
                QThread::msleep(50);
            const int rc = QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), restartCommand});
            lastRestartMs = clock.elapsed();
            std::printf("restart %d at %.1f s (exit %d)\n", r, lastRestartMs / 1000.0, rc);
        }
        stopAt = std::max(runMs, lastRestartMs + 10000);
    }
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    const double elapsed = clock.elapsed() / 1000.0;

    qint64 keys = 0, attempts = 0, misreported = 0, statements = 0;
    QList<double> millis;
    QList<qint64> saved;
    QSet<QString> savedRows; // "client/seq/key" of every save reported done
    QHash<QString, int> errors;
    int stuck = 0;
    for (const Outcome& o : outcomes) {
        keys += o.keys;
        attempts += o.attempts;
        misreported += o.misreported;
        statements += std::max<qint64>(o.serverStatements, 0);
        millis += o.millis;
        saved += o.saved;
        for (int i = 0; i < o.saved.size(); ++i)
            savedRows.insert(QStringLiteral("%1/%2/%3")
                                 .arg(&o - outcomes.data())
                                 .arg(o.savedSeq.at(i))
                                 .arg(o.saved.at(i)));
        for (auto it = o.errors.cbegin(); it != o.errors.cend(); ++it)
            errors[it.key()] += it.value();
        // A client that saved nothing once the server was back from its last restart is stuck.
        if (faults && o.lastSuccessMs < lastRestartMs)
            ++stuck;
    }
    std::printf("%s: %d clients, %.1f s\n", qPrintable(mode), clients, elapsed);
    std::printf("keys %lld, %.0f keys/s, %.2f attempts per key (%.2f retries), p95 %.1f ms, max %.1f ms\n",
                keys, keys / elapsed, keys ? double(attempts) / double(keys) : 0.0,
                keys ? double(attempts - keys) / double(keys) : 0.0, percentile(millis, 0.95),
                percentile(millis, 1.0));

    Connection check(QStringLiteral("bench_check"), ds);
    DbError e;
    const qint64 parents = check.scalar(QStringLiteral("SELECT COUNT(*) FROM tParent"), {}, &e).toLongLong();
    const qint64 children = check.scalar(QStringLiteral("SELECT COUNT(*) FROM tChild"), {}, &e).toLongLong();
    const qint64 partial =
        check
            .scalar(QStringLiteral("SELECT COUNT(*) FROM tParent p LEFT JOIN tChild c ON c.npId = p.npId "
                                   "WHERE c.npId IS NULL"),
                    {}, &e)
            .toLongLong();
    const QSet<qint64> distinct(saved.cbegin(), saved.cend());
    qint64 lost = 0;
    QHash<QString, int> storedThoughFailed; // by the error shown
    {
        QSqlQuery q;
        // A row is lost when the save was reported done but the row it wrote is not there as written.
        check.exec(q, QStringLiteral("SELECT nClient, nSeq, npId FROM tParent"), {}, &e);
        QSet<QString> stored;
        while (q.next()) {
            const int client = q.value(0).toInt();
            const int seq = q.value(1).toInt();
            stored.insert(QStringLiteral("%1/%2/%3").arg(client).arg(seq).arg(q.value(2).toLongLong()));
            const auto shown = outcomes.value(client).failed.constFind(seq);
            if (shown != outcomes.value(client).failed.cend())
                ++storedThoughFailed[*shown];
        }
        for (const QString& row : savedRows)
            if (!stored.contains(row))
                ++lost;
    }
    if (e)
        fail(QStringLiteral("check"), e);
    std::printf("stored parents %lld, children %lld; keys reported saved %lld (distinct %lld)\n", parents,
                faults ? children : parents, qint64(saved.size()), qint64(distinct.size()));
    std::printf(
        "stuck clients %d, duplicate keys %lld, lost rows %lld, partial batches %lld, misreported errors "
        "%lld\n",
        faults ? stuck : 0, qint64(saved.size() - distinct.size()), lost, faults ? partial : 0, misreported);
    qint64 storedFailed = 0;
    for (auto it = storedThoughFailed.cbegin(); it != storedThoughFailed.cend(); ++it)
        storedFailed += it.value();
    std::printf("saves reported failed but stored %lld\n", storedFailed);
    for (auto it = storedThoughFailed.cbegin(); it != storedThoughFailed.cend(); ++it)
        std::printf("  stored though shown x%d: %s\n", it.value(), qPrintable(it.key()));
    std::printf("prepared statements left on the server by the %d sessions: %lld\n", clients, statements);
    for (auto it = errors.cbegin(); it != errors.cend(); ++it)
        std::printf("  error x%d: %s\n", it.value(), qPrintable(it.key()));
    return 0;
}
