// Benchmark of the adding save of the receipt window: fills an empty database with generated
// applications, runs the stale sweep, then times a number of adding saves through the intake store
// and the same statements written by hand on the same connection (prepared once, no savepoints);
// prints both times and their ratio. Not a test: run it by hand.
//
//   bench_intake DATA-SOURCE [applications] [saves]
//
// DATA-SOURCE is an empty database in the program's forms (sqlite:PATH, postgresql://USER@HOST:PORT/DB).

#include "BenchStart.h"
#include "intake/ApplicationReceipts.h"
#include "platform/db/SqlValues.h"
#include "shell/Session.h"
#include "shell/StaleApplications.h"
#include "shell/VEKDatEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>

using namespace vek;

namespace {

// The generator, the sign-in, the store and the hand-written statements all work at this one
// location, so both runs step the same reference-number counter and search the same applications.
const QString kLoc = QStringLiteral("HQ");

// Doesn't return: the process ends with code 1, so callers need no path of their own for a failed
// statement.
[[noreturn]] void fail(const QString& what, const DbError& e)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(e.message()));
    std::exit(1);
}

// Failure is judged by the error alone and not by the value returned, which is why main can also
// pass an INSERT through it.
QVariant must(const QString& sql, const QVariantList& values = {})
{
    DbError e;
    const QVariant v = cnVEK().scalar(sql, values, &e);
    if (e)
        fail(sql, e);
    return v;
}

// Filled once in main and only read afterwards, so both runs save applications of the same type
// and class.
struct Choice
{
    qint64 typeId = 0;
    qint64 classId = 0;
    QString classText;
    QStringList knownNames; // names already received at the location
};

// The save's inputs: every tenth a name already known at the location (each run its own half of
// the known names, so both runs meet the same mix of new and known applicants), the others new.
ApplicationReceipt entryFor(const Choice& c, const QString& run, int half, int i)
{
    ApplicationReceipt a;
    // The run's letter and the index keep receipt numbers apart within and between the two runs.
    // They are the same at each start of the program, so RawSave refuses them as used on a
    // database that already holds them.
    a.receiptNo = QStringLiteral("BENCH-%1-%2").arg(run).arg(i);
    a.manualReceipt = false;
    a.applTypeId = 11;
    a.categoryId = 1;
    a.typeId = c.typeId;
    a.classId = c.classId;
    a.classText = c.classText;
    // With 100 known names share is 50: half 0 takes indexes 0 to 49, half 1 takes 50 to 99. Save
    // 10 of half 1 gets index 50 + 1 = 51, and save 500 is back at index 50. With fewer than two
    // names share is 0, and the test below then skips the modulo by zero and gives a new name.
    const int share = int(c.knownNames.size()) / 2;
    a.name = i % 10 == 0 && share > 0 ? c.knownNames.at(half * share + (i / 10) % share)
                                      : QStringLiteral("Bench Applicant %1 %2").arg(run).arg(i);
    a.address = QStringLiteral("1 Bench Street");
    a.remarks = QStringLiteral("NA");
    a.receivedOn = QDate::currentDate();
    return a;
}

// The same statements as the store's adding save, by hand: one transaction per save.
class RawSave
{
public:
    // Keeps a reference to the connection, which must outlive this object.
    explicit RawSave(Connection& cn) : m_cn(cn)
    {
        // Each member is first replaced by a query on this connection's database, since a
        // default-built one isn't tied to it.
        auto prepare = [&](QSqlQuery& q, const QString& sql) {
            q = QSqlQuery(cn.database());
            if (!q.prepare(sql))
                fail(sql, cn.takeError(q.lastError()));
        };
        // Under SQLite m_lock stays unprepared, so save() has to make the same engine test before
        // it executes it.
        if (cn.engine() == Engine::PostgreSQL)
            prepare(m_lock, QStringLiteral("SELECT vek_lock_name(?)"));
        prepare(m_receipt,
                QStringLiteral("SELECT 1 FROM regProcessing WHERE cpLocCode = ? AND vReceiptNo = ? LIMIT 1"));
        prepare(m_counter,
                QStringLiteral("UPDATE tblControlId SET nLastIncreNo = nLastIncreNo + 1, vfkUserId = ?, "
                               "dLast_Update_date = ? WHERE npCtrlId = ? AND cpLocCode = ? AND cpType = "
                               "'T' AND vModuleID = 'REG' AND vTblName = 'regProcessing'"));
        prepare(m_definition,
                QStringLiteral("SELECT nSqStartNo, nLastIncreNo FROM tblControlId WHERE npCtrlId = ? "
                               "AND cpLocCode = ? AND cpType = 'T' AND vModuleID = 'REG' AND "
                               "vTblName = 'regProcessing'"));
        // An application that has a status row with code 45 doesn't count as a duplicate, so the
        // same name, type and class can be received again after it.
        prepare(
            m_duplicate,
            QStringLiteral("SELECT 1 FROM regProcessing p WHERE p.cpLocCode = ? AND p.npApplTypeId = ? AND "
                           "p.nCategoryId = ? AND p.nTypeId = ? AND p.nClassApplied = ? AND p.vAppName = ? "
                           "AND NOT EXISTS (SELECT 1 FROM regAppStatuses s WHERE s.cpLocCode = p.cpLocCode "
                           "AND s.npCtrId = p.npCtrId AND s.npRegProcId = p.npRegProcId AND s.npStatusCode = "
                           "45) LIMIT 1"));
        // Where a name occurs under several npCtrId values, the ordering makes the lowest one win.
        prepare(m_known,
                QStringLiteral("SELECT npCtrId FROM regProcessing WHERE cpLocCode = ? AND vAppName = ? "
                               "ORDER BY npCtrId, npRegProcId LIMIT 1"));
        // Counts over all locations, and gives 1 on an empty table, where MAX is null.
        prepare(m_nextCtr, QStringLiteral("SELECT COALESCE(MAX(npCtrId), 0) + 1 FROM regProcessing"));
        prepare(
            m_nextSerial,
            QStringLiteral("SELECT COALESCE(MAX(npRegProcId), 0) + 1 FROM regProcessing WHERE npCtrId = ?"));
        prepare(
            m_application,
            QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npApplTypeId, nCategoryId, "
                           "npRegProcId, dAppRecptDate, vCtrRefNo, bManualRecpt, vReceiptNo, nTypeId, "
                           "nClassApplied, vAppName, vAppAddress, vRemarks, vfkUserId, dLast_Update_Date) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // Code and amount are literals, so nine values are bound for eleven columns; save() must
        // pass them in this order.
        prepare(m_status,
                QStringLiteral("INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, "
                               "npStatusCode, dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId, "
                               "dLast_Update_date) VALUES (?, ?, ?, ?, 11, ?, ?, 0, ?, ?, ?)"));
    }

    // True when saved, false when refused as a duplicate (the transaction rolled back).
    bool save(const ApplicationReceipt& a)
    {
        const bool pg = m_cn.engine() == Engine::PostgreSQL;
        // IMMEDIATE takes SQLite's write lock at once, so no other connection can write between
        // the checks below and the inserts that rely on them. A plain BEGIN would wait for the
        // first write to take it.
        run(pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
        // The name comes from the store itself, and the lock is requested before the first read of
        // the transaction.
        if (pg)
            exec(m_lock, {ReceiptStore::lockNameOf(kLoc)});
        exec(m_receipt, {kLoc, a.receiptNo});
        // The result is taken before finish(), which discards the rows and leaves the statement
        // ready for the next save.
        const bool used = m_receipt.next();
        m_receipt.finish();
        if (used)
            return rollback();
        // Stepped first and read back after, so the definition query sees the new count. A
        // duplicate found further down rolls the step back, and its number is given out again.
        exec(m_counter, {QStringLiteral("bench"), sqlDate(QDate::currentDate()), a.typeId, kLoc});
        exec(m_definition, {a.typeId, kLoc});
        m_definition.next();
        const QString start = m_definition.value(0).toString();
        // Only the length of the start number matters here: with "000001" a count of 12 becomes
        // "000012". A count longer than the start number is kept whole, not cut.
        const QString refNo = QString::number(m_definition.value(1).toLongLong())
                                  .rightJustified(start.size(), QLatin1Char('0'));
        m_definition.finish();
        exec(m_duplicate, {kLoc, a.applTypeId, a.categoryId, a.typeId, a.classId, a.name});
        const bool duplicate = m_duplicate.next();
        m_duplicate.finish();
        if (duplicate)
            return rollback();
        exec(m_known, {kLoc, a.name});
        qint64 ctrId = 0;
        // Stands for a new applicant; a known one with serials 1 and 2 gets 3 below, under the
        // npCtrId it already has.
        qint64 serial = 1;
        if (m_known.next()) {
            ctrId = m_known.value(0).toLongLong();
            m_known.finish();
            exec(m_nextSerial, {ctrId});
            m_nextSerial.next();
            serial = m_nextSerial.value(0).toLongLong();
            m_nextSerial.finish();
        } else {
            m_known.finish();
            exec(m_nextCtr, {});
            m_nextCtr.next();
            ctrId = m_nextCtr.value(0).toLongLong();
            m_nextCtr.finish();
        }
        // Midnight of the current day, so the time of the save itself is not recorded.
        const QVariant now = sqlDateTime(QDate::currentDate().startOfDay());
        exec(m_application,
             {kLoc, ctrId, a.applTypeId, a.categoryId, serial, sqlDate(a.receivedOn), refNo, 0, a.receiptNo,
              a.typeId, a.classId, a.name, a.address, a.remarks, QStringLiteral("bench"), now});
        exec(m_status, {kLoc, ctrId, a.applTypeId, serial, sqlDate(a.receivedOn), a.receiptNo, a.remarks,
                        QStringLiteral("bench"), now});
        run(QStringLiteral("COMMIT"));
        return true;
    }

private:
    void run(const QString& sql)
    {
        DbError e;
        if (!m_cn.exec(sql, {}, &e))
            fail(sql, e);
    }
    // Returns false so that save() can end with it directly when it refuses an entry.
    bool rollback()
    {
        run(QStringLiteral("ROLLBACK"));
        return false;
    }
    void exec(QSqlQuery& q, const QVariantList& values)
    {
        DbError e;
        if (!m_cn.execPrepared(q, values, &e))
            fail(q.lastQuery(), e);
    }

    Connection& m_cn;
    QSqlQuery m_lock, m_receipt, m_counter, m_definition, m_duplicate, m_known, m_nextCtr, m_nextSerial,
        m_application, m_status;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const BenchStart start = startBench(argc, argv, "bench_intake DATA-SOURCE [applications] [saves]", 1000);
    const int saves = start.count;
    Connection& cn = cnVEK();
    DbError e;
    GeneratorOptions options;
    options.applications = start.applications;
    options.location = kLoc;
    generateForBench(options, false);
    // Started after the generation, so the sweep's time leaves that out.
    QElapsedTimer t;
    t.start();
    session::setSignInValues(QStringLiteral("bench"), kLoc);
    const int stale = MarkStaleApplications(QDate::currentDate());
    std::printf("stale sweep: %d rows in %.1f s\n", stale, t.elapsed() / 1000.0);
    // Renews the planner's statistics now that the tables are filled, before either run is timed.
    cn.exec(QStringLiteral("ANALYZE"));

    Choice c;
    // A main type carries 0 in nMainTypeId, so sub-types are left out.
    c.typeId =
        must(QStringLiteral("SELECT MIN(npTypeId) FROM regContrTypes WHERE nMainTypeId = 0")).toLongLong();
    c.classId = must(QStringLiteral("SELECT MIN(npClassId) FROM regContrClass")).toLongLong();
    c.classText =
        must(QStringLiteral("SELECT vClassDesc FROM regContrClass WHERE npClassId = ?"), {c.classId})
            .toString();
    // RawSave reads its start number and count from this row, so one is added where the type has
    // none; the first reference number is then "000001".
    if (must(QStringLiteral("SELECT COUNT(*) FROM tblControlId WHERE npCtrlId = ? AND cpLocCode = ? AND "
                            "vModuleID = 'REG'"),
             {c.typeId, kLoc})
            .toInt() == 0)
        must(QStringLiteral("INSERT INTO tblControlId (cpLocCode, npCtrlId, cpType, vModuleID, vTblName, "
                            "nPrePostFix, bDateIncluded, nSqStartNo, nLastIncreNo) VALUES (?, ?, 'T', 'REG', "
                            "'regProcessing', 0, 0, '000001', 0)"),
             {kLoc, c.typeId});
    // Grouping gives each name once and the ordering makes the choice repeatable; read before the
    // saves, the list holds none of the names they add.
    QSqlQuery names;
    if (!cn.exec(names,
                 QStringLiteral("SELECT vAppName FROM regProcessing WHERE cpLocCode = ? GROUP BY vAppName "
                                "ORDER BY vAppName LIMIT 100"),
                 {kLoc}, &e))
        fail(QStringLiteral("names"), e);
    while (names.next())
        c.knownNames << names.value(0).toString();

    ReceiptStore store(cn, kLoc);
    int storeSaved = 0;
    t.restart();
    for (int i = 0; i < saves; ++i) {
        ApplicationReceipt a = entryFor(c, QStringLiteral("S"), 0, i);
        // Tells a refusal from an error: a refused entry is just not counted, while a failure with
        // None still set ends the benchmark.
        IntakeRefusal refusal = IntakeRefusal::None;
        if (store.addApplication(a, QStringLiteral("bench"), QDate::currentDate(), &refusal, &e))
            ++storeSaved;
        else if (refusal == IntakeRefusal::None)
            fail(QStringLiteral("store save"), e);
    }
    const double storeSeconds = t.nsecsElapsed() / 1e9;

    // Built before the timer restarts, so preparing the statements is not part of the measured
    // time.
    RawSave raw(cn);
    int rawSaved = 0;
    t.restart();
    for (int i = 0; i < saves; ++i) {
        // Its own letter and the other half of the names keep these entries from being refused as
        // duplicates of those the store has just saved.
        ApplicationReceipt a = entryFor(c, QStringLiteral("R"), 1, i);
        if (raw.save(a))
            ++rawSaved;
    }
    const double rawSeconds = t.nsecsElapsed() / 1e9;
    std::printf("engine %s, %d saves each\n", cn.engine() == Engine::SQLite ? "SQLite" : "PostgreSQL", saves);
    // The average divides by the saves attempted, so refused ones count in it too.
    std::printf("intake store: %d saved in %.3f s (%.2f ms a save)\n", storeSaved, storeSeconds,
                storeSeconds * 1000 / saves);
    std::printf("raw SQL:      %d saved in %.3f s (%.2f ms a save)\n", rawSaved, rawSeconds,
                rawSeconds * 1000 / saves);
    if (rawSeconds > 0)
        std::printf("ratio: %.2f\n", storeSeconds / rawSeconds);
    return 0;
}
