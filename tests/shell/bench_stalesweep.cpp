// Benchmark of the stale-application sweep: builds an SQLite database of 100,000 applications,
// runs the sweep and, on a copy of the same database, the same work as one hand-written SQL
// statement in the sqlite3 shell; prints both times. Not a test: run it by hand.
//
//   bench_stalesweep [applications] [work folder]

#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "platform/ui/MsgBox.h"
#include "shell/Session.h"
#include "shell/StaleApplications.h"
#include "shell/VEKDatEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

using namespace vek;

namespace {

// Times the sweep of old applications against one SQL statement on equal data. main points the
// shared connection at a new SQLite file and generate fills it in one transaction. The connection
// is then closed and the file copied, so both runs start from the same rows. MarkStaleApplications
// works on the first file through the reopened connection, while the sqlite3 shell runs the text
// from rawStatement on the copy. A database error during generation ends the program with exit
// code 1.
void fail(const QString& what, const DbError& e)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(e.message()));
    std::exit(1);
}

// The remainders of i decide each application's fate, so the data is the same for a given count
// apart from the dates. The patterns repeat after 1,000: 634 are older than 365 days, and of these
// 63 are approved, 31 have type 13, 12 are already marked and 25 are registered. These groups do
// not overlap, which leaves 503 for rawStatement to select, or 50,300 of 100,000. Changing a
// remainder changes that workload.
void generate(int applications, const QDate& today)
{
    Connection& cn = cnVEK();
    DbError e;
    // One transaction spans all inserts; otherwise SQLite would commit after each statement and
    // generation would take far longer.
    Transaction tx(cn);
    if (!tx)
        fail(QStringLiteral("begin"), tx.error());
    cn.exec(QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc) VALUES (1, 'building')"), {}, &e);
    for (int c = 1; c <= 7; ++c)
        cn.exec(QStringLiteral("INSERT INTO regContrClass (npClassId, vClassDesc) VALUES (?, ?)"),
                {c, QStringLiteral("Class %1").arg(c)}, &e);
    if (e)
        fail(QStringLiteral("masters"), e);

    QSqlQuery app(cn.database());
    QSqlQuery status(cn.database());
    QSqlQuery contractor(cn.database());
    app.prepare(
        QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "dAppRecptDate, nTypeId, npApplTypeId, nClassApplied, nClassApproved) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    status.prepare(QStringLiteral("INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, "
                                  "npStatusCode, dStatus_date, vDocRefNo) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    contractor.prepare(QStringLiteral("INSERT INTO regContractors (vpRegNoId, npCtrId, vCtrName, nfkTypeId, "
                                      "nfkClassId) VALUES (?, ?, ?, ?, ?)"));
    // A typed null, bound as SQL NULL, marks an application as not yet approved; rawStatement
    // looks for exactly that with IS NULL.
    const QVariant nullId(QMetaType::fromType<qint64>());
    for (int i = 1; i <= applications; ++i) {
        const QString loc = QStringLiteral("LOC%1").arg(i % 5 + 1);
        const QString ref = QStringLiteral("REF/%1").arg(i, 6, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("Contractor %1 Ltd").arg(i);
        const int applType = i % 20 == 1 ? 13 : (i % 3 == 0 ? 12 : 11);
        const int classApplied = i % 7 + 1;
        // Ages run from 0 to 999 days. Number 365 is exactly 365 days old and stays out, because
        // the cutoff comparison is strict; number 366 is the first one old enough.
        const QDate received = today.addDays(-(i % 1000));
        if (!cn.execPrepared(app,
                             {loc, i, 1, ref, name, sqlDate(received), 1, applType, classApplied,
                              i % 10 == 0 ? QVariant(classApplied) : nullId},
                             &e) ||
            !cn.execPrepared(status, {loc, i, applType, 1, 11, sqlDate(received), QStringLiteral("RCPT")},
                             &e))
            fail(QStringLiteral("applications"), e);
        // Numbers 3, 53, 103 and so on already have a status 45 row carrying their own reference,
        // so the statement's last NOT EXISTS skips them.
        if (i % 50 == 3 &&
            !cn.execPrepared(status, {loc, i, applType, 1, 45, sqlDate(today.addDays(-30)), ref}, &e))
            fail(QStringLiteral("stale rows"), e);
        // Numbers 2, 27, 52 and so on get a register entry with the same name, type and class; all
        // three must match for the application to be left out.
        if (i % 25 == 2 &&
            !cn.execPrepared(contractor, {QStringLiteral("R-%1").arg(i), i, name, 1, classApplied}, &e))
            fail(QStringLiteral("register"), e);
    }
    if (!tx.commit(&e))
        fail(QStringLiteral("commit"), e);
    // Gathers the query planner's statistics before the file is copied, so both runs plan with the
    // same figures.
    cn.exec(QStringLiteral("ANALYZE"));
}

// The same work, written by hand for the sqlite3 shell.
QString rawStatement(const QDate& today)
{
    // The first date appears twice, as status date and as update time, and arg fills both places.
    // ON CONFLICT DO NOTHING skips a row whose key exists instead of aborting the whole insert.
    return QStringLiteral(
               "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
               "dStatus_date, "
               "vDocRefNo, nAmount, vRemarks, vfkUserId, dLast_Update_date) "
               "SELECT a.cpLocCode, a.npCtrId, a.npApplTypeId, a.npRegProcId, 45, '%1', a.vCtrRefNo, 0, "
               "'N/A', "
               "'bench', '%1 00:00:00' FROM regProcessing a "
               "WHERE a.nClassApproved IS NULL AND a.npApplTypeId <> 13 AND a.vCtrRefNo IS NOT NULL "
               "AND a.dAppRecptDate < '%2' "
               "AND EXISTS (SELECT 1 FROM regAppStatuses b WHERE b.npCtrId = a.npCtrId "
               "AND b.npRegProcId = a.npRegProcId AND b.npStatusCode <> 45) "
               "AND NOT EXISTS (SELECT 1 FROM regContractors c WHERE c.npCtrId = a.npCtrId "
               "AND upper(trim(c.vCtrName)) = upper(trim(a.vAppName)) "
               "AND c.nfkTypeId = COALESCE(a.nTypeId, 0) AND c.nfkClassId = COALESCE(a.nClassApplied, 0)) "
               "AND NOT EXISTS (SELECT 1 FROM regAppStatuses d WHERE d.npCtrId = a.npCtrId "
               "AND d.npRegProcId = a.npRegProcId AND upper(trim(d.vDocRefNo)) = upper(trim(a.vCtrRefNo))) "
               "ON CONFLICT DO NOTHING;")
        .arg(today.toString(Qt::ISODate), today.addDays(-365).toString(Qt::ISODate));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    setMessageResponder([](const MessageRecord& m, QString*) {
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        return int(vb::OK);
    });
    // Text that is not a number becomes 0, which gives a database without applications.
    const int applications = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir tmp;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    const QString sweepDb = folder + QStringLiteral("/sweep.db");
    const QString rawDb = folder + QStringLiteral("/raw.db");
    // A given work folder may still hold files of an earlier run, and QFile::copy refuses to
    // overwrite an existing target.
    QFile::remove(sweepDb);
    QFile::remove(rawDb);
    const QDate today = QDate::currentDate();

    DataSource ds;
    ds.engine = Engine::SQLite;
    ds.path = sweepDb;
    VEKDatEnv::instance().setDataSource(ds);
    QElapsedTimer t;
    t.start();
    generate(applications, today);
    std::printf("generated %d applications in %.1f s\n", applications, t.elapsed() / 1000.0);
    // Must come before the copy, which takes the main file alone: SQLite moves the contents of a
    // write-ahead log into it when the last connection closes.
    cnVEK().close();
    QFile::remove(sweepDb + QStringLiteral("-wal"));
    QFile::remove(sweepDb + QStringLiteral("-shm"));
    if (!QFile::copy(sweepDb, rawDb))
        return 1;

    session::setSignInValues(QStringLiteral("bench"), QStringLiteral("LOC1"));
    DbError e;
    cnVEK().open(&e); // connecting (and checking the schema) is not part of the sweep
    t.restart();
    const int marked = MarkStaleApplications(today);
    const double sweepSeconds = t.nsecsElapsed() / 1e9;
    std::printf("MarkStaleApplications: %d rows in %.3f s\n", marked, sweepSeconds);
    cnVEK().close();

    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {rawDb});
    // The timer covers BEGIN, the insert and COMMIT, so the cost of writing to disk counts too. It
    // is off before the row count, which is printed last.
    sqlite.write(QStringLiteral(".timer on\nBEGIN IMMEDIATE;\n%1\nCOMMIT;\n.timer off\nSELECT changes();\n"
                                "SELECT COUNT(*) FROM regAppStatuses WHERE vfkUserId = 'bench';\n")
                     .arg(rawStatement(today))
                     .toUtf8());
    // End of input makes the shell exit; without it the wait below would last its full ten
    // minutes.
    sqlite.closeWriteChannel();
    sqlite.waitForFinished(600000);
    const QString out = QString::fromUtf8(sqlite.readAllStandardOutput());
    double rawSeconds = 0;
    const QRegularExpression timer(QStringLiteral("Run Time: real ([0-9.]+)"));
    // Adds up one time per timed statement, for example 0.001 + 0.400 + 0.020 = 0.421 seconds.
    for (auto it = timer.globalMatch(out); it.hasNext();)
        rawSeconds += it.next().captured(1).toDouble();
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::printf("sqlite3 shell, one statement: %s rows in %.3f s\n",
                qPrintable(lines.value(lines.size() - 1)), rawSeconds);
    // Without timer output, as when the shell could not start, there is nothing to divide by. A
    // ratio of 2.00 means the sweep took twice as long.
    if (rawSeconds > 0)
        std::printf("ratio: %.2f\n", sweepSeconds / rawSeconds);
    return 0;
}
