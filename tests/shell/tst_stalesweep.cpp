// The stale-application sweep on a fixture of applications that covers each rule.

#include "TestSupport.h"

#include "platform/db/SqlValues.h"
#include "shell/StaleApplications.h"
#include "shell/VEKDatEnv.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QSqlQuery>
#include <QThread>

using namespace vek;

namespace {

const QDate kToday(2024, 6, 15);

struct Application
{
    qint64 ctrId;
    qint64 procId;
    const char* loc;
    const char* refNo; // nullptr: Null
    const char* name;
    int daysAgo; // -1: no date of receipt
    int applType;
    qint64 classApplied;
    qint64 classApproved; // 0: Null
    QList<int> statuses;  // status rows already recorded (vDocRefNo "CHK")
};

// Which application is which, and whether the sweep marks it.
const Application kApplications[] = {
    {1, 1, "LOC2", "REF/001", "Alpha Builders", 366, 11, 1, 0, {11}},       // marked, in its own location
    {2, 1, "LOC1", "REF/002", "Beta Works", 365, 11, 1, 0, {11}},           // one day short
    {3, 1, "LOC1", "REF/003", "Gamma", 400, 11, 1, 2, {11}},                // approved class
    {4, 1, "LOC1", "REF/004", "Delta", 400, 13, 1, 0, {11}},                // temporary registration
    {5, 1, "LOC1", "REF/005", "Epsilon", 400, 11, 1, 0, {45}},              // only a stale row
    {6, 1, "LOC1", "REF/006", " o'brien & sons ", 900, 12, 1, 0, {11, 15}}, // registered contractor
    {7, 1, "LOC1", "REF/007", "O'Brien & Sons", 900, 11, 1, 0, {11}}, // registered, but in another class
    {8, 1, "LOC1", "REF/008", "Eta", 800, 11, 1, 0, {11}},            // marked at an earlier start
    {9, 1, "LOC1", "REF/009  ", "Theta", 500, 15, 2, 0, {11}},        // reference with trailing blanks
    {10, 1, "LOC1", "REF/010", "Iota", -1, 11, 1, 0, {11}},           // no date of receipt
    {11, 1, "LOC1", nullptr, "Kappa", 700, 11, 1, 0, {11}},           // no reference number
    {12, 1, "LOC3", "REF/012", "Lambda", 700, 11, 1, 1, {11}},        // first registration, approved
    {12, 2, "LOC3", "REF/012", "Lambda", 450, 12, 2, 0, {11}},        // its upgrading, undecided
    {14, 1, "LOC1", "REF/014", "Mu", 3000, 11, 1, 0, {}},             // no status row at all
    {16, 1, "LOC1", "REF/016", "Xi", 600, 11, 1, 0, {11}}, // its reference on a status row other than 45
};

} // namespace

class TestStaleSweep : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addEngines(); }
    void init();

    void marksExactlyTheStaleApplications();
    void theRowWrittenFieldByField();
    void aSecondRunAddsNothingAndTheBoundaryMovesWithTheDate();
    void theSweepKeepsSQLiteStatisticsCurrent();
    void aLaterSweepWalksTheApplicationsInKeyOrderWithoutSorting();
    void aFailureIsReportedAndWritesNothing();
    void aFailureHalfWayThroughTheInsertWritesNothing();
    void twoCopiesSweepingAtOnceWriteEachRowOnce();

private:
    QSet<QPair<qint64, qint64>> staleRows();
    int count(const QString& sql);
};

void TestStaleSweep::init()
{
    test::useFreshDatabase();
    test::signIn(QStringLiteral("LOC1"), QStringLiteral("sweeper"));
    Connection& cn = cnVEK();
    auto exec = [&cn](const QString& sql, const QVariantList& values) {
        DbError e;
        if (!cn.exec(sql, values, &e))
            vek::test::failSetUp(QStringLiteral("fixture: %1").arg(e.message()));
    };
    exec(QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc) VALUES (?, ?)"),
         {1, QStringLiteral("building")});
    exec(QStringLiteral("INSERT INTO regContrClass (npClassId, vClassDesc) VALUES (?, ?)"),
         {1, QStringLiteral("C1")});
    exec(QStringLiteral("INSERT INTO regContrClass (npClassId, vClassDesc) VALUES (?, ?)"),
         {2, QStringLiteral("C2")});
    const QVariant nullId(QMetaType::fromType<qint64>());
    for (const Application& a : kApplications) {
        exec(
            QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                           "dAppRecptDate, nTypeId, npApplTypeId, nClassApplied, nClassApproved) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QString::fromLatin1(a.loc), a.ctrId, a.procId,
             a.refNo ? QVariant(QString::fromLatin1(a.refNo)) : QVariant(QMetaType::fromType<QString>()),
             QString::fromLatin1(a.name),
             a.daysAgo < 0 ? sqlDate(QDate()) : sqlDate(kToday.addDays(-a.daysAgo)), 1, a.applType,
             a.classApplied, a.classApproved ? QVariant(a.classApproved) : nullId});
        for (const int status : a.statuses)
            exec(QStringLiteral(
                     "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
                     "dStatus_date, vDocRefNo) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {QString::fromLatin1(a.loc), a.ctrId, a.applType, a.procId, status,
                  sqlDate(kToday.addDays(-300)), QStringLiteral("CHK")});
    }
    // Application 8 carries its stale row from an earlier start (in other letter case).
    exec(QStringLiteral(
             "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
             "dStatus_date, vDocRefNo) VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {QStringLiteral("LOC9"), 8, 11, 1, 45, sqlDate(kToday.addDays(-20)), QStringLiteral("ref/008")});
    // Application 16 carries its reference number (other case, a trailing blank) on a status row
    // other than the stale one.
    exec(QStringLiteral(
             "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
             "dStatus_date, vDocRefNo) VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {QStringLiteral("LOC1"), 16, 11, 1, 20, sqlDate(kToday.addDays(-200)), QStringLiteral("ref/016 ")});
    // The register: 6 is registered under its name (other case and blanks), type and applied class;
    // 7 only in another class; 12 under its first registration's class.
    exec(QStringLiteral("INSERT INTO regContractors (vpRegNoId, npCtrId, vCtrName, nfkTypeId, nfkClassId) "
                        "VALUES (?, ?, ?, ?, ?)"),
         {QStringLiteral("R-6"), 6, QStringLiteral("O'Brien & Sons"), 1, 1});
    exec(QStringLiteral("INSERT INTO regContractors (vpRegNoId, npCtrId, vCtrName, nfkTypeId, nfkClassId) "
                        "VALUES (?, ?, ?, ?, ?)"),
         {QStringLiteral("R-7"), 7, QStringLiteral("O'Brien & Sons"), 1, 2});
    exec(QStringLiteral("INSERT INTO regContractors (vpRegNoId, npCtrId, vCtrName, nfkTypeId, nfkClassId) "
                        "VALUES (?, ?, ?, ?, ?)"),
         {QStringLiteral("R-12"), 12, QStringLiteral("Lambda"), 1, 1});
}

QSet<QPair<qint64, qint64>> TestStaleSweep::staleRows()
{
    QSet<QPair<qint64, qint64>> out;
    QSqlQuery q(cnVEK().database());
    if (!cnVEK().exec(
            q, QStringLiteral("SELECT npCtrId, npRegProcId FROM regAppStatuses WHERE npStatusCode = 45 "
                              "AND vfkUserId = 'sweeper'")))
        vek::test::failSetUp(QStringLiteral("cannot read the stale rows"));
    while (q.next())
        out.insert({q.value(0).toLongLong(), q.value(1).toLongLong()});
    return out;
}

int TestStaleSweep::count(const QString& sql)
{
    return cnVEK().scalar(sql).toInt();
}

void TestStaleSweep::marksExactlyTheStaleApplications()
{
    test::Messages messages;
    QCOMPARE(MarkStaleApplications(kToday), 4);
    QCOMPARE(messages.count(), 0);
    const QSet<QPair<qint64, qint64>> expected{{1, 1}, {7, 1}, {9, 1}, {12, 2}};
    QCOMPARE(staleRows(), expected);
}

void TestStaleSweep::theRowWrittenFieldByField()
{
    QCOMPARE(MarkStaleApplications(kToday), 4);
    QSqlQuery q(cnVEK().database());
    QVERIFY(cnVEK().exec(
        q, QStringLiteral("SELECT cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, dStatus_date, "
                          "vDocRefNo, nAmount, vRemarks, vfkUserId, dLast_Update_date "
                          "FROM regAppStatuses WHERE npStatusCode = 45 AND vfkUserId = 'sweeper' "
                          "ORDER BY npCtrId")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("LOC2")); // the application's location, not the user's
    QCOMPARE(q.value(1).toLongLong(), 1);
    QCOMPARE(q.value(2).toLongLong(), 11);
    QCOMPARE(q.value(3).toLongLong(), 1);
    QCOMPARE(q.value(4).toLongLong(), 45);
    QCOMPARE(toDate(q.value(5)), kToday);
    QCOMPARE(q.value(6).toString(), QStringLiteral("REF/001"));
    QCOMPARE(q.value(7).toDouble(), 0.0);
    QCOMPARE(q.value(8).toString(), QStringLiteral("N/A"));
    QCOMPARE(q.value(9).toString(), QStringLiteral("sweeper"));
    QCOMPARE(toDateTime(q.value(10)), kToday.startOfDay());

    QVERIFY(q.next()); // application 7: its own type, not that of another application
    QCOMPARE(q.value(1).toLongLong(), 7);
    QVERIFY(q.next()); // application 9: the reference number as stored (the office server stores it
                       // without the blanks at its ends)
    QCOMPARE(q.value(2).toLongLong(), 15);
    QCOMPARE(q.value(6).toString(), test::currentEngine() == Engine::SQLite ? QStringLiteral("REF/009  ")
                                                                            : QStringLiteral("REF/009"));
    QVERIFY(q.next()); // the upgrading of 12: its own class decides, not its first registration's
    QCOMPARE(q.value(0).toString(), QStringLiteral("LOC3"));
    QCOMPARE(q.value(2).toLongLong(), 12);
    QCOMPARE(q.value(3).toLongLong(), 2);
    QVERIFY(!q.next());
}

void TestStaleSweep::aSecondRunAddsNothingAndTheBoundaryMovesWithTheDate()
{
    QCOMPARE(MarkStaleApplications(kToday), 4);
    const int rows = count(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses"));
    QCOMPARE(MarkStaleApplications(kToday), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses")), rows);

    // A day later application 2 has waited 366 days; nothing else changes.
    QCOMPARE(MarkStaleApplications(kToday.addDays(1)), 1);
    QCOMPARE(staleRows().size(), 5);
    QVERIFY(staleRows().contains({2, 1}));
    QCOMPARE(MarkStaleApplications(kToday.addYears(3)), 0);
}

// SQLite plans the sweep from its statistics: a database never analysed has them for the tables
// the sweep reads once it has run, and they follow a table that has grown well past them.
void TestStaleSweep::theSweepKeepsSQLiteStatisticsCurrent()
{
    if (test::currentEngine() != Engine::SQLite)
        QSKIP("PostgreSQL keeps its planner statistics itself (autovacuum).");
    // The rows the statistics of the sweep's index were taken from; 0 when there are none.
    auto analysedRows = [this] {
        if (count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'")) == 0)
            return 0;
        return count(QStringLiteral("SELECT CAST(stat AS INTEGER) FROM sqlite_stat1 WHERE lower(idx) = "
                                    "'ix_regappstatuses_npctrid_npregprocid_npstatuscode_vdocrefno'"));
    };
    QCOMPARE(analysedRows(), 0);
    QCOMPARE(MarkStaleApplications(kToday), 4);
    const int rows = count(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses"));
    QCOMPARE(analysedRows(), rows);
    QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM sqlite_stat1 WHERE lower(tbl) = 'regprocessing'")) >
            0);

    // A start that finds the table much as it was leaves the statistics alone...
    QVERIFY(
        cnVEK().exec(QStringLiteral("INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, "
                                    "npRegProcId, npStatusCode, dStatus_date, vDocRefNo) "
                                    "SELECT cpLocCode, npCtrId, nfkApplID, npRegProcId, 25, dStatus_date, "
                                    "'COPY' FROM regAppStatuses WHERE npStatusCode <> 45")));
    QCOMPARE(MarkStaleApplications(kToday), 0);
    QCOMPARE(analysedRows(), rows);
    // ...one that finds it grown many times over takes them again.
    DbError e;
    QVERIFY2(
        cnVEK().exec(QStringLiteral(
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                         "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, "
                         "npStatusCode, dStatus_date, vDocRefNo) SELECT s.cpLocCode, s.npCtrId, s.nfkApplID, "
                         "s.npRegProcId, 25, s.dStatus_date, 'BULK' FROM regAppStatuses s, n"),
                     {}, &e),
        qPrintable(e.message()));
    QCOMPARE(MarkStaleApplications(kToday), 0);
    QCOMPARE(analysedRows(), count(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses")));
}

// At every start the sweep passes over all undecided applications again, nearly all of them marked
// already. The database must answer that from its indexes in key order: reading the applications
// in another order (on SQLite, along their date of receipt) or sorting the status rows makes the
// later start several times slower at 100,000 applications.
void TestStaleSweep::aLaterSweepWalksTheApplicationsInKeyOrderWithoutSorting()
{
    Connection& cn = cnVEK();
    const bool pg = cn.engine() == Engine::PostgreSQL;
    // 6,000 more applications, one in four decided, each with two status rows.
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) ");
    DbError e;
    QVERIFY2(
        cn.exec(numbers + QStringLiteral(
                              "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, "
                              "vAppName, dAppRecptDate, nTypeId, npApplTypeId, nClassApplied, "
                              "nClassApproved) SELECT 'LOC1', 1000 + i, 1, 'G/' || i, 'Firm ' || i, ?, 1, "
                              "11, 1, CASE WHEN i % 4 = 0 THEN 1 END FROM n"),
                {sqlDate(kToday.addDays(-800))}, &e),
        qPrintable(e.message()));
    for (const int status : {11, 20})
        QVERIFY2(
            cn.exec(numbers + QStringLiteral("INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, "
                                             "npRegProcId, npStatusCode, dStatus_date, vDocRefNo) "
                                             "SELECT 'LOC1', 1000 + i, 11, 1, ?, ?, 'CHK' FROM n"),
                    {status, sqlDate(kToday.addDays(-700))}, &e),
            qPrintable(e.message()));
    QCOMPARE(MarkStaleApplications(kToday), 4 + 4500);
    if (pg) {
        // The index-only scans are costed on the pages VACUUM marks all-visible. It marks none whose
        // rows are newer than a snapshot still held in the database (an autovacuum worker
        // analysing another table holds one for a moment), and none that keeps the slots of the
        // rows the test before deleted, which it leaves when they are few unless told to clean
        // the indexes. Only the sweep's tables are vacuumed: a whole database's VACUUM also takes
        // the server's shared catalogs, which other databases' work may hold. The plan is read
        // once the marks cover both tables.
        QElapsedTimer waited;
        waited.start();
        int notVisible = -1;
        while (notVisible != 0 && waited.elapsed() < test::kWaitMs) {
            if (notVisible > 0)
                QThread::msleep(100);
            QVERIFY2(cn.exec(QStringLiteral("VACUUM (ANALYZE, INDEX_CLEANUP ON) regProcessing, "
                                            "regAppStatuses, regContractors"),
                             {}, &e),
                     qPrintable(e.message()));
            notVisible =
                count(QStringLiteral("SELECT count(*) FROM pg_class WHERE relname IN "
                                     "('regprocessing', 'regappstatuses') AND relallvisible < relpages"));
        }
        QVERIFY2(notVisible == 0,
                 qPrintable(QStringLiteral("VACUUM could not mark the applications' and statuses' pages "
                                           "all-visible in %1 s")
                                .arg(test::kWaitMs / 1000)));
    } else {
        QVERIFY(cn.exec(QStringLiteral("ANALYZE")));
    }

    // The later sweep's statement, its values written in.
    QString sweep;
    cn.setStatementHook([&sweep](const QString& sql) {
        if (sql.startsWith(QLatin1String("INSERT INTO regAppStatuses")))
            sweep = sql;
    });
    QCOMPARE(MarkStaleApplications(kToday), 0);
    cn.setStatementHook({});
    QVERIFY(!sweep.isEmpty());
    const QStringList values{QStringLiteral("'2024-06-15'"), QStringLiteral("'sweeper'"),
                             QStringLiteral("'2024-06-15 00:00:00'"), QStringLiteral("'2023-06-16'")};
    for (const QString& value : values)
        sweep.replace(sweep.indexOf(QLatin1Char('?')), 1, value);
    QVERIFY(!sweep.contains(QLatin1Char('?')));

    // PostgreSQL reads tables this small whole and hashes them; told not to, as it chooses by itself
    // at 100,000 applications, it must find both sides in key order in the indexes.
    if (pg)
        QVERIFY(cn.exec(QStringLiteral("SET enable_seqscan = off; SET enable_hashjoin = off")));
    QSqlQuery q(cn.database());
    QVERIFY2(
        cn.exec(q, (pg ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + sweep, {}, &e),
        qPrintable(e.message()));
    QStringList plan;
    while (q.next())
        plan << q.value(pg ? 0 : 3).toString();
    const QString text = plan.join(QLatin1Char('\n'));
    if (pg) {
        QVERIFY(cn.exec(QStringLiteral("RESET enable_seqscan; RESET enable_hashjoin")));
        QVERIFY2(!text.contains(QLatin1String("Sort")), qPrintable(text));
        for (const char* index : {"ix_regprocessing_undecided", "ix_regappstatuses_stale"})
            QVERIFY2(text.contains(QLatin1String("Index Only Scan using %1").arg(QLatin1String(index))),
                     qPrintable(text));
        for (const char* table : {"regprocessing", "regappstatuses"}) {
            QVERIFY2(!text.contains(QLatin1String("Seq Scan on %1").arg(QLatin1String(table))),
                     qPrintable(text));
            QVERIFY2(!text.contains(QLatin1String("Heap Scan on %1").arg(QLatin1String(table))),
                     qPrintable(text));
        }
    } else {
        QVERIFY2(text.contains(QLatin1String("SCAN a USING COVERING INDEX ix_regprocessing_undecided"),
                               Qt::CaseInsensitive),
                 qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("TEMP B-TREE")), qPrintable(text));
    }
}

void TestStaleSweep::aFailureIsReportedAndWritesNothing()
{
    QVERIFY(cnVEK().exec(QStringLiteral("ALTER TABLE regContractors RENAME TO regContractorsGone")));
    test::Messages messages;
    QCOMPARE(MarkStaleApplications(kToday), -1);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().icon, int(vb::Critical));
    QCOMPARE(messages.last().title, kApplicationTitle);
    QVERIFY(messages.last().text.contains(QLatin1String("regcontractors"), Qt::CaseInsensitive));
    QVERIFY(staleRows().isEmpty());
}

void TestStaleSweep::aFailureHalfWayThroughTheInsertWritesNothing()
{
    // The database refuses the sweep's second stale row: the first one has been taken by then.
    const QString written = QStringLiteral(
        "(SELECT COUNT(*) FROM regAppStatuses WHERE npStatusCode = 45 AND vfkUserId = 'sweeper')");
    Connection& cn = cnVEK();
    if (cn.engine() == Engine::SQLite) {
        QVERIFY(cn.exec(QStringLiteral("CREATE TRIGGER tr_refuse_stale BEFORE INSERT ON regAppStatuses "
                                       "WHEN NEW.npStatusCode = 45 AND %1 >= 1 "
                                       "BEGIN SELECT RAISE(ABORT, 'stale row refused'); END")
                            .arg(written)));
    } else {
        QVERIFY(cn.exec(QStringLiteral("CREATE FUNCTION refuse_stale() RETURNS trigger AS $$ BEGIN "
                                       "IF NEW.npStatusCode = 45 AND %1 >= 1 THEN "
                                       "RAISE EXCEPTION 'stale row refused'; END IF; "
                                       "RETURN NEW; END $$ LANGUAGE plpgsql VOLATILE")
                            .arg(written)));
        QVERIFY(cn.exec(QStringLiteral("CREATE TRIGGER tr_refuse_stale BEFORE INSERT ON regAppStatuses "
                                       "FOR EACH ROW EXECUTE FUNCTION refuse_stale()")));
    }
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses"));
    test::Messages messages;
    QCOMPARE(MarkStaleApplications(kToday), -1);
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.last().text.contains(QLatin1String("stale row refused")),
             qPrintable(messages.last().text));
    // Nothing of the sweep stays, not even the row taken before the refusal.
    QVERIFY(staleRows().isEmpty());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses")), before);
}

void TestStaleSweep::twoCopiesSweepingAtOnceWriteEachRowOnce()
{
    // Two copies of the program start at the same moment, each on its own connection.
    const DataSource source = test::currentDataSource();
    for (int round = 0; round < 5; ++round) {
        QVERIFY(cnVEK().exec(QStringLiteral("DELETE FROM regAppStatuses WHERE vfkUserId = 'sweeper'")));
        QSemaphore ready;
        QSemaphore go;
        QMutex mutex;
        int written = 0;
        QStringList errors;
        QList<QThread*> copies;
        for (int copy = 0; copy < 2; ++copy) {
            copies << QThread::create([&, copy] {
                Connection conn(QStringLiteral("sweep_copy_%1_%2").arg(round).arg(copy), source);
                DbError e;
                const bool opened = conn.open(&e);
                ready.release();
                go.acquire();
                const std::optional<int> n =
                    opened ? markStaleApplications(conn, kToday, QStringLiteral("sweeper"), &e)
                           : std::nullopt;
                const QMutexLocker lock(&mutex);
                if (n)
                    written += *n;
                else
                    errors << e.message();
            });
        }
        for (QThread* t : copies)
            t->start();
        ready.acquire(2);
        go.release(2);
        for (QThread* t : copies) {
            QVERIFY(t->wait(120000));
            delete t;
        }
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(written, 4);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses WHERE npStatusCode = 45 "
                                      "AND vfkUserId = 'sweeper'")),
                 4);
        QCOMPARE(staleRows().size(), 4);
    }
}

VEK_TEST_MAIN(TestStaleSweep)
#include "tst_stalesweep.moc"
