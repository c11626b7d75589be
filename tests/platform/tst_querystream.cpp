// Rows read forward in slices while the query runs: what a list leaves behind on the database
// once it has ended (no transaction, no lock), and a second list replacing one still arriving.

#include "SlowRelay.h"
#include "TestSupport.h"

#include "platform/db/Dialect.h"
#include "platform/db/QueryStream.h"
#include "platform/db/Transaction.h"
#include "shell/VEKDatEnv.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

using namespace vek;

namespace {

constexpr int kQueryStreamRows = 3000;

// A table qsRows of kQueryStreamRows numbered rows, and an empty one qsSaved.
void queryStreamTables()
{
    test::createTable(QStringLiteral("CREATE TABLE qsRows (npId BIGINT PRIMARY KEY, vName {{CITEXT}})"));
    test::createTable(QStringLiteral("CREATE TABLE qsSaved (npId BIGINT PRIMARY KEY)"));
    DbError e;
    if (!cnVEK().exec(
            QStringLiteral("INSERT INTO qsRows (npId, vName) "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "SELECT i, 'Name ' || i FROM n"),
            {kQueryStreamRows}, &e))
        vek::test::failSetUp(e.message());
}

const QString kQueryStreamAll = QStringLiteral("SELECT npId, vName FROM qsRows ORDER BY npId");

// The other sessions of the current PostgreSQL database: "state:locks on qsrows" for each.
QStringList queryStreamOtherSessions()
{
    QSqlQuery q;
    DbError e;
    if (!cnVEK().exec(
            q,
            QStringLiteral(
                "SELECT a.state, (SELECT COUNT(*) FROM pg_locks l JOIN pg_class c ON c.oid = l.relation "
                "WHERE l.pid = a.pid AND c.relname = 'qsrows') FROM pg_stat_activity a "
                "WHERE a.datname = current_database() AND a.pid <> pg_backend_pid() "
                "AND a.backend_type = 'client backend' ORDER BY a.pid"),
            {}, &e))
        vek::test::failSetUp(e.message());
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1:%2").arg(q.value(0).toString()).arg(q.value(1).toLongLong());
    return out;
}

// The first column of `rows`, as numbers.
QList<qint64> queryStreamIds(const std::vector<QVariantList>& rows)
{
    QList<qint64> out;
    for (const QVariantList& row : rows)
        out << row.value(0).toLongLong();
    return out;
}

QList<qint64> queryStreamRange(qint64 first, qint64 last)
{
    QList<qint64> out;
    for (qint64 i = first; i <= last; ++i)
        out << i;
    return out;
}

// A table qsTies of kQueryStreamRows rows whose order by nGrp has runs of 50 equal values, and
// whose names come in pairs that differ in case alone ("Name 7", "NAME 7"); both are indexed. The
// heap holds the rows in another order than the indexes, and each row is wide: PostgreSQL reads
// the first rows through an index but sorts the table to read every row, and the two orders put
// the rows of a run, and the name of a pair, differently.
void queryStreamTiesTable()
{
    test::createTable(QStringLiteral("CREATE TABLE qsTies (npId BIGINT PRIMARY KEY, nGrp BIGINT, "
                                     "vName {{CITEXT}}, vPad {{CITEXT}})"));
    test::createTable(QStringLiteral("CREATE INDEX ix_qsties_ngrp ON qsTies (nGrp, npId DESC)"));
    test::createTable(QStringLiteral("CREATE INDEX ix_qsties_vname ON qsTies ({{NOCASE:vName}})"));
    DbError e;
    if (!cnVEK().exec(
            QStringLiteral("INSERT INTO qsTies (npId, nGrp, vName, vPad) "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "SELECT i, (i * 37 % ?) / 50, CASE WHEN i * 37 % ? % 2 = 0 THEN 'Name ' "
                           "ELSE 'NAME ' END || (i * 37 % ? / 2), ? FROM n"),
            {kQueryStreamRows, kQueryStreamRows, kQueryStreamRows, kQueryStreamRows,
             QString(200, QLatin1Char('x'))},
            &e) ||
        !cnVEK().exec(QStringLiteral("ANALYZE qsTies"), {}, &e))
        vek::test::failSetUp(e.message());
}

// The first `slice` rows of `sql` on PostgreSQL, read through a cursor planned for `fraction` of
// its rows, each row's values joined.
QStringList queryStreamCursorSlice(const QString& sql, const char* fraction, int slice)
{
    QStringList out;
    DbError e;
    QSqlQuery q;
    const bool read =
        cnVEK().exec(QStringLiteral("BEGIN"), {}, &e) &&
        cnVEK().exec(QStringLiteral("SET LOCAL cursor_tuple_fraction = %1").arg(QLatin1String(fraction)), {},
                     &e) &&
        cnVEK().exec(QStringLiteral("DECLARE qs_slice NO SCROLL CURSOR FOR ") + sql, {}, &e) &&
        cnVEK().exec(q, QStringLiteral("FETCH FORWARD %1 FROM qs_slice").arg(slice), {}, &e);
    while (read && q.next())
        out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
    q.finish();
    cnVEK().exec(QStringLiteral("ROLLBACK"));
    if (!read)
        vek::test::failSetUp(e.message());
    out.sort();
    return out;
}

// A table qsTyped of kQueryStreamRows rows of every kind of value a report reads, Nulls among
// them, and a temporary table qsTemp of the session holding three of its rows.
void queryStreamTypedTables()
{
    test::createTable(QStringLiteral("CREATE TABLE qsTyped (npId BIGINT PRIMARY KEY, nSmall INTEGER, "
                                     "nAmount NUMERIC(12, 2), dDay DATE, dAt TIMESTAMP, vName {{CITEXT}}, "
                                     "vNote VARCHAR(40), bFlag BOOLEAN)"));
    DbError e;
    if (!cnVEK().exec(
            QStringLiteral(
                "INSERT INTO qsTyped (npId, nSmall, nAmount, vName, vNote, bFlag) "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "SELECT i, CASE WHEN i % 7 = 0 THEN NULL ELSE i % 300 - 150 END, i * 1.25, "
                "'Name ' || i, CASE WHEN i % 5 = 0 THEN NULL ELSE 'Ré ' || i END, i % 2 = 0 FROM n"),
            {kQueryStreamRows}, &e) ||
        !cnVEK().exec(QStringLiteral("UPDATE qsTyped SET dDay = ?, dAt = ? WHERE npId % 11 <> 0"),
                      {QDate(2024, 2, 29), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58))}, &e) ||
        !cnVEK().exec(QStringLiteral("CREATE TEMPORARY TABLE qsTemp AS SELECT * FROM qsTyped WHERE npId "
                                     "IN (3, 1500, 2999)"),
                      {}, &e))
        vek::test::failSetUp(e.message());
}

// Every row of `sql` as the driver gives it, each a list of its values.
QList<QVariantList> queryStreamDriverRows(const QString& sql, const QVariantList& values)
{
    QSqlQuery q;
    DbError e;
    if (!cnVEK().exec(q, sql, values, &e))
        vek::test::failSetUp(e.message());
    QList<QVariantList> out;
    while (q.next()) {
        QVariantList row;
        for (int c = 0; c < q.record().count(); ++c)
            row << q.value(c);
        out << row;
    }
    return out;
}

// Whether the connection's session is outside any transaction (on SQLite, always).
bool queryStreamSessionIdle()
{
    if (test::currentEngine() == Engine::SQLite)
        return true;
    return cnVEK().scalar(QStringLiteral("SELECT now() = statement_timestamp()")).toBool();
}
} // namespace

class TestQueryStream : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addEngines(); }
    void init()
    {
        test::useFreshDatabase();
        test::signIn();
        queryStreamTables();
    }

    // While a list arrives the window saves in a transaction of its own, which the list never
    // joins; once the list has ended nothing of it is left on the database: no transaction, no
    // lock, and the rows it handed out are every row in order.
    void aListLeavesNoTransactionOrLockBehind()
    {
        const bool pg = test::currentEngine() == Engine::PostgreSQL;
        QueryStream stream(cnVEK());
        DbError e;
        QVERIFY2(stream.open(kQueryStreamAll, {}, &e), qPrintable(e.message()));
        std::vector<QVariantList> rows;
        QVERIFY(stream.read(20, &rows, &e));
        QCOMPARE(stream.fieldCount(), 2);

        if (pg) {
            // The list reads in a transaction of its own session, holding its table for reading.
            QCOMPARE(queryStreamOtherSessions(), QStringList{QStringLiteral("idle in transaction:1")});
        }
        QCOMPARE(cnVEK().transactionDepth(), 0);
        {
            Transaction save(cnVEK());
            QVERIFY2(cnVEK().exec(QStringLiteral("INSERT INTO qsSaved (npId) VALUES (?)"), {1}, &e),
                     qPrintable(e.message()));
            QVERIFY2(cnVEK().exec(QStringLiteral("UPDATE qsRows SET vName = 'Changed' WHERE npId = ?"),
                                  {kQueryStreamRows}, &e),
                     qPrintable(e.message()));
            save.rollback();
        }
        // Another user writes the list's table meanwhile, and is not kept waiting.
        auto other = test::extraConnection(QStringLiteral("qs_other"));
        QVERIFY2(other->exec(QStringLiteral("INSERT INTO qsSaved (npId) VALUES (?)"), {2}, &e),
                 qPrintable(e.message()));

        while (stream.read(500, &rows, &e)) {
        }
        QVERIFY2(!e.isError(), qPrintable(e.message()));
        QCOMPARE(queryStreamIds(rows), queryStreamRange(1, kQueryStreamRows));
        QCOMPARE(rows.back().value(1).toString(), QStringLiteral("Name %1").arg(kQueryStreamRows));
        QVERIFY(stream.atEnd());
        QCOMPARE(cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM qsSaved"), {}, &e).toInt(), 1);
        if (pg) {
            // The list's session waits for the next list, outside any transaction. The other
            // user's connection is the second session.
            QCOMPARE(queryStreamOtherSessions(),
                     (QStringList{QStringLiteral("idle:0"), QStringLiteral("idle:0")}));
        }
        other.reset();

        // A list closed before its end leaves nothing either.
        QueryStream cut(cnVEK());
        QVERIFY2(cut.open(kQueryStreamAll, {}, &e), qPrintable(e.message()));
        rows.clear();
        QVERIFY(cut.read(20, &rows, &e));
        cut.close();
        QVERIFY(cut.atEnd());
        QVERIFY(!cut.read(20, &rows, &e));
        QCOMPARE(rows.size(), size_t(20));
        // (The other user's session ends on the server a moment after its connection closes.)
        if (pg)
            VEK_TRY_COMPARE(queryStreamOtherSessions(), QStringList{QStringLiteral("idle:0")});
        // Every table of the list is free for a change of its own.
        QVERIFY2(cnVEK().exec(QStringLiteral("ALTER TABLE qsRows ADD nExtra BIGINT"), {}, &e),
                 qPrintable(e.message()));
    }

    // A list runs its statement once, whatever its plan: the statement goes to the database one
    // time, and on PostgreSQL every slice, the first and the rest, is fetched from the one cursor
    // in the one transaction (a cursor declared again for the rest would run it a second time).
    void aListRunsItsStatementOnce_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("copies");    // of each row of its table
        QTest::addColumn<bool>("byGroup");  // in the order of nGrp
        QTest::addColumn<bool>("twoPlans"); // PostgreSQL plans its first rows otherwise than all
        // Sorted whole before its first row.
        QTest::newRow("sorted") << QStringLiteral("SELECT r.npId, r.vName FROM qsRows r CROSS JOIN qsRows g "
                                                  "WHERE g.npId <= 20 ORDER BY r.vName, g.npId")
                                << 20 << false << false;
        // In the table's order, the first rows at once.
        QTest::newRow("streaming")
            << QStringLiteral("SELECT r.npId, r.vName FROM qsRows r CROSS JOIN qsRows g WHERE g.npId <= 20")
            << 20 << false << false;
        // Planned for its first rows it walks an index, planned for every row it sorts.
        QTest::newRow("by index") << QStringLiteral("SELECT npId, nGrp FROM qsTies ORDER BY nGrp") << 1
                                  << true << true;
    }
    void aListRunsItsStatementOnce()
    {
        QFETCH(QString, sql);
        QFETCH(int, copies);
        QFETCH(bool, byGroup);
        QFETCH(bool, twoPlans);
        const bool pg = test::currentEngine() == Engine::PostgreSQL;
        queryStreamTiesTable();
        QVERIFY(cnVEK().exec(QStringLiteral("ANALYZE qsRows")));
        if (pg && twoPlans) {
            QVERIFY(queryStreamCursorSlice(sql, QueryStream::kQuickFraction, 125) !=
                    queryStreamCursorSlice(sql, "1.0", 125));
        }
        int runs = 0;
        cnVEK().setStatementHook([&runs, sql](const QString& statement) {
            if (statement.contains(sql))
                ++runs;
        });
        const auto unhook = qScopeGuard([] { cnVEK().setStatementHook({}); });
        // The list session's last statement and the start of its transaction.
        const auto listSession = [] {
            QSqlQuery q;
            DbError e;
            if (!cnVEK().exec(q,
                              QStringLiteral("SELECT a.query, a.xact_start::text FROM pg_stat_activity a "
                                             "WHERE a.datname = current_database() AND a.pid <> "
                                             "pg_backend_pid() AND a.backend_type = 'client backend'"),
                              {}, &e))
                vek::test::failSetUp(e.message());
            QStringList out;
            while (q.next())
                out << q.value(0).toString() << q.value(1).toString();
            return out;
        };
        static const QRegularExpression fetch(QStringLiteral("^FETCH FORWARD [0-9]+ FROM (\\w+)$"));
        QueryStream stream(cnVEK());
        DbError e;
        QVERIFY2(stream.open(sql, {}, &e), qPrintable(e.message()));
        std::vector<QVariantList> rows;
        QString cursor;
        QString began;
        for (const int slice : {100, 200, 500, 1000}) {
            QVERIFY(stream.read(slice, &rows, &e));
            if (!pg)
                continue;
            const QStringList session = listSession();
            QCOMPARE(session.size(), 2);
            const QRegularExpressionMatch fetched = fetch.match(session.at(0));
            QVERIFY2(fetched.hasMatch(), qPrintable(session.at(0)));
            if (cursor.isEmpty()) {
                cursor = fetched.captured(1);
                began = session.at(1);
            }
            QCOMPARE(fetched.captured(1), cursor);
            QCOMPARE(session.at(1), began);
        }
        while (stream.read(5000, &rows, &e)) {
        }
        QVERIFY2(!e.isError(), qPrintable(e.message()));
        QCOMPARE(runs, 1);
        QCOMPARE(rows.size(), size_t(kQueryStreamRows * copies));
        if (byGroup) {
            for (size_t i = 1; i < rows.size(); ++i)
                QVERIFY2(rows[i - 1].value(1).toLongLong() <= rows[i].value(1).toLongLong(),
                         qPrintable(QStringLiteral("row %1").arg(i)));
        }
        QList<qint64> ids = queryStreamIds(rows);
        std::sort(ids.begin(), ids.end());
        for (qsizetype i = 0; i < ids.size(); ++i)
            QCOMPARE(ids[i], qint64(i / copies + 1));
    }

    // A list opened while another is still arriving on the same connection replaces it: the
    // first ends at once, its query stopped on the server, and the second is not kept waiting
    // for it. On SQLite both lists run on the program's connection, which reads the first one's
    // rest before it runs the second: nothing is still arriving there.
    void aSecondListEndsTheOneStillArriving()
    {
        const bool pg = test::currentEngine() == Engine::PostgreSQL;
        // On PostgreSQL the first list's rows take a minute to come.
        const QString slow = pg ? QStringLiteral("SELECT npId, vName FROM qsRows, pg_sleep(60) ORDER BY npId")
                                : kQueryStreamAll;
        QueryStream first(cnVEK());
        DbError e;
        QVERIFY2(first.open(slow, {}, &e), qPrintable(e.message()));
        std::vector<QVariantList> firstRows;
        // The first FETCH goes out and its rows are not waited for.
        QVERIFY(first.read(20, &firstRows, &e, QueryStream::Wait::ArrivedOnly));
        QCOMPARE(firstRows.size(), size_t(pg ? 0 : 20));

        QElapsedTimer timer;
        timer.start();
        QueryStream second(cnVEK());
        QVERIFY2(second.open(QStringLiteral("SELECT npId, vName FROM qsRows WHERE npId <= ? ORDER BY npId"),
                             {5}, &e),
                 qPrintable(e.message()));
        std::vector<QVariantList> secondRows;
        QVERIFY(!second.read(100, &secondRows, &e));
        QVERIFY2(!e.isError(), qPrintable(e.message()));
        QCOMPARE(queryStreamIds(secondRows), queryStreamRange(1, 5));
        QVERIFY2(timer.elapsed() < QueryStream::kStopBoundMs + 8000,
                 qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));

        if (pg) {
            QVERIFY(first.atEnd());
            QVERIFY(!first.read(20, &firstRows, &e));
            QVERIFY(firstRows.empty());
            QCOMPARE(queryStreamOtherSessions(), QStringList{QStringLiteral("idle:0")});
        } else {
            while (first.read(500, &firstRows, &e)) {
            }
            QCOMPARE(queryStreamIds(firstRows), queryStreamRange(1, kQueryStreamRows));
        }
        QVERIFY2(!e.isError(), qPrintable(e.message()));
    }

    // A list ended while its FETCH is still on its way to the server (held by a slow link): the
    // cancel it sends at once reaches the server before the statement has begun there, and is
    // dropped. The list asks again until the statement has stopped, and leaves the session ready
    // for the next list; a statement that has not begun within the bound is left to its session,
    // which closes. Either way the program waits at most the bound, never for the statement.
    void aListEndedBeforeItsStatementBeganStopsIt_data()
    {
        QTest::addColumn<int>("heldMs");       // how late what the list sends reaches the server
        QTest::addColumn<bool>("sessionKept"); // the list's session waits for the next list
        QTest::newRow("the statement begins after the first cancel: a cancel sent again stops it")
            << 700 << true;
        QTest::newRow("the statement begins only past the bound: its session closes")
            << QueryStream::kStopBoundMs + 3000 << false;
    }
    void aListEndedBeforeItsStatementBeganStopsIt()
    {
        if (test::currentEngine() != Engine::PostgreSQL)
            QSKIP("Only on PostgreSQL does a list run its statement on a session of its own.");
        QFETCH(int, heldMs);
        QFETCH(bool, sessionKept);
        const DataSource direct = test::currentDataSource();
        test::SlowRelay relay(direct.port);
        QVERIFY(relay.port() != 0);
        DataSource relayed = direct;
        relayed.host = QStringLiteral("127.0.0.1");
        relayed.port = relay.port();
        Connection cn(QStringLiteral("qs_relayed"), relayed);
        DbError e;
        QVERIFY2(cn.open(&e), qPrintable(e.message()));
        // The sessions of the test's database other than cnVEK's in `state` ("any": all of them).
        const auto sessions = [](const QString& state) {
            return cnVEK()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                       "current_database() AND pid <> pg_backend_pid() AND backend_type = "
                                       "'client backend' AND (? = 'any' OR state = ?)"),
                        {state, state})
                .toInt();
        };

        QueryStream first(cn);
        QVERIFY2(
            first.open(QStringLiteral("SELECT npId, vName FROM qsRows, pg_sleep(60) ORDER BY npId"), {}, &e),
            qPrintable(e.message()));
        relay.hold(heldMs);
        std::vector<QVariantList> rows;
        QVERIFY(first.read(20, &rows, &e, QueryStream::Wait::ArrivedOnly));
        QVERIFY(rows.empty());
        QElapsedTimer timer;
        timer.start();
        first.close();
        const qint64 took = timer.elapsed();
        QVERIFY(first.atEnd());
        QVERIFY2(took < QueryStream::kStopBoundMs + 3000,
                 qPrintable(QStringLiteral("the list took %1 ms to end").arg(took)));
        // Nothing of the list runs on the server; its session waits for the next list, or is gone.
        VEK_TRY_COMPARE(sessions(QStringLiteral("active")), 0);
        VEK_TRY_COMPARE(sessions(QStringLiteral("any")), sessionKept ? 2 : 1);

        QueryStream second(cn);
        QVERIFY2(second.open(QStringLiteral("SELECT npId, vName FROM qsRows WHERE npId <= ? ORDER BY npId"),
                             {5}, &e),
                 qPrintable(e.message()));
        rows.clear();
        QVERIFY(!second.read(100, &rows, &e));
        QVERIFY2(!e.isError(), qPrintable(e.message()));
        QCOMPARE(queryStreamIds(rows), queryStreamRange(1, 5));
    }

    // A long list read in slices, where the order has ties across the end of the first slice or a
    // list takes one row of several that differ in case alone (a plan for the first rows and one
    // for every row disagree on which rows the slice holds): every row comes once, in the query's
    // order, as the list's query saw them at its start.
    // A report's rows, read forward once on the connection's own session, are the driver's rows
    // value for value, across the fetches of a cursor, whether the session is idle (a cursor of
    // its own on PostgreSQL) or busy (through the driver); the session is left as it was.
    void aForwardQueryGivesTheDriversRows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("session"); // idle, in a transaction, or reading another statement
        const QString all = QStringLiteral(
            "SELECT npId, nSmall, nAmount, dDay, dAt, vName, vNote, bFlag FROM qsTyped ORDER BY npId");
        QTest::newRow("every row and kind of value, across fetches") << all << QVariantList() << "idle";
        QTest::newRow("bound values")
            << QStringLiteral("SELECT npId, vName FROM qsTyped WHERE npId > ? AND vNote <> ? AND dDay = ? "
                              "ORDER BY vName DESC")
            << QVariantList{1990, QStringLiteral("Ré 2001"), QDate(2024, 2, 29)} << "idle";
        QTest::newRow("a temporary table of the session")
            << QStringLiteral("SELECT npId, vName, dDay FROM qsTemp ORDER BY npId") << QVariantList()
            << "idle";
        QTest::newRow("no rows") << QStringLiteral("SELECT npId FROM qsTyped WHERE npId < 0")
                                 << QVariantList() << "idle";
        QTest::newRow("inside the caller's transaction") << all << QVariantList() << "transaction";
        QTest::newRow("while another statement's rows come") << all << QVariantList() << "reading";
    }
    void aForwardQueryGivesTheDriversRows()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(QString, session);
        queryStreamTypedTables();
        const QList<QVariantList> expected = queryStreamDriverRows(sql, values);
        DbError e;
        std::optional<Transaction> tx;
        if (session == QLatin1String("transaction"))
            tx.emplace(cnVEK());
        QSqlQuery other;
        if (session == QLatin1String("reading")) {
            QVERIFY(cnVEK().exec(other, QStringLiteral("SELECT npId FROM qsTyped ORDER BY npId"), {}, &e));
            QVERIFY(other.next());
        }

        QList<QVariantList> got;
        bool cursor = false;
        {
            ForwardQuery rows(cnVEK());
            QVERIFY2(rows.exec(sql, values, &e), qPrintable(e.message()));
            cursor = rows.isCursor();
            while (rows.next()) {
                QVariantList row;
                for (int c = 0; c < expected.value(0).size(); ++c)
                    row << rows.value(c);
                got << row;
            }
            QVERIFY2(!rows.failed(&e), qPrintable(e.message()));
        }
        QCOMPARE(got.size(), expected.size());
        for (qsizetype r = 0; r < got.size(); ++r) {
            for (qsizetype c = 0; c < got.at(r).size(); ++c) {
                const QVariant& a = got.at(r).at(c);
                const QVariant& b = expected.at(r).at(c);
                QVERIFY2(a.isNull() == b.isNull() && (b.isNull() || a.toString() == b.toString()),
                         qPrintable(QStringLiteral("row %1 column %2: %3 for %4")
                                        .arg(r)
                                        .arg(c)
                                        .arg(a.toString(), b.toString())));
                // The driver gives a 64-bit whole number without sign as unsigned; the reader
                // gives every one signed.
                const auto whole = [](const QVariant& v) {
                    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::ULongLong;
                };
                QVERIFY2(b.isNull() || a.metaType() == b.metaType() || (whole(a) && whole(b)),
                         qPrintable(QStringLiteral("column %1: %2 for %3")
                                        .arg(c)
                                        .arg(QLatin1String(a.metaType().name()),
                                             QLatin1String(b.metaType().name()))));
            }
        }
        QCOMPARE(cursor, test::currentEngine() == Engine::PostgreSQL && session == QLatin1String("idle"));
        other.finish();
        if (tx) {
            QVERIFY2(tx->commit(&e), qPrintable(e.message()));
            tx.reset();
        }
        QVERIFY(queryStreamSessionIdle());
    }

    // A statement that fails after some of its rows have been read ends the rows with its reason:
    // the rows never end as if there were no more. The session is left idle and runs the next
    // statement.
    void aForwardQueryReportsAFailureOnItsWay()
    {
        queryStreamTypedTables();
        // The absolute value of the smallest whole number overflows, at row 2500 only.
        const QString sql = QStringLiteral(
            "SELECT npId, abs(CASE WHEN npId = 2500 THEN -9223372036854775807 - 1 ELSE npId END) "
            "FROM qsTyped ORDER BY npId");
        ForwardQuery rows(cnVEK());
        DbError e;
        QVERIFY2(rows.exec(sql, {}, &e), qPrintable(e.message()));
        int read = 0;
        while (rows.next())
            ++read;
        QVERIFY(rows.failed(&e));
        QVERIFY(e.isError());
        QVERIFY2(read < 2500, qPrintable(QString::number(read)));
        QVERIFY(queryStreamSessionIdle());
        QCOMPARE(cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM qsTyped"), {}, &e).toLongLong(),
                 qint64(kQueryStreamRows));
    }

    void theRowsAfterTheFirstSliceComeOnceInOrder_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::newRow("ties in the order across the end of the slice") << false;
        QTest::newRow("one name of each pair, whichever its case") << true;
    }
    void theRowsAfterTheFirstSliceComeOnceInOrder()
    {
        QFETCH(bool, byName);
        const Engine engine = test::currentEngine();
        queryStreamTiesTable();
        const QString sql =
            byName
                ? dialect::distinctCaseInsensitive(engine, {QStringLiteral("vName"), QStringLiteral("nGrp")},
                                                   QStringLiteral("FROM qsTies"), {QStringLiteral("vName")})
                : QStringLiteral("SELECT npId, nGrp FROM qsTies ORDER BY nGrp");
        // Not a run of equal values nor a pair ends with the slice.
        constexpr int slice = 125;
        if (engine == Engine::PostgreSQL) {
            // The fixture does what it is for: the plans disagree on the slice.
            QVERIFY(queryStreamCursorSlice(sql, QueryStream::kQuickFraction, slice) !=
                    queryStreamCursorSlice(sql, "1.0", slice));
        }

        QueryStream stream(cnVEK());
        DbError e;
        QVERIFY2(stream.open(sql, {}, &e), qPrintable(e.message()));
        std::vector<QVariantList> rows;
        QVERIFY(stream.read(slice, &rows, &e));
        QCOMPARE(rows.size(), size_t(slice));
        if (engine == Engine::PostgreSQL) {
            // A row another user adds meanwhile, first in either order, is not in this list.
            auto other = test::extraConnection(QStringLiteral("qs_adding"));
            QVERIFY2(
                other->exec(QStringLiteral("INSERT INTO qsTies (npId, nGrp, vName) VALUES (?, 0, 'AAA')"),
                            {kQueryStreamRows + 1}, &e),
                qPrintable(e.message()));
        }
        while (stream.read(500, &rows, &e)) {
        }
        QVERIFY2(!e.isError(), qPrintable(e.message()));
        if (byName) {
            // Each name once, by name without regard to case.
            QCOMPARE(rows.size(), size_t(kQueryStreamRows / 2));
            for (size_t i = 1; i < rows.size(); ++i) {
                const QString before = rows[i - 1].value(0).toString().toLower();
                const QString name = rows[i].value(0).toString().toLower();
                QVERIFY2(before < name,
                         qPrintable(QStringLiteral("row %1: %2 after %3").arg(i).arg(name, before)));
            }
        } else {
            // Every row once, by group.
            QList<qint64> ids = queryStreamIds(rows);
            for (size_t i = 1; i < rows.size(); ++i)
                QVERIFY2(rows[i - 1].value(1).toLongLong() <= rows[i].value(1).toLongLong(),
                         qPrintable(QStringLiteral("row %1").arg(i)));
            std::sort(ids.begin(), ids.end());
            QCOMPARE(ids, queryStreamRange(1, kQueryStreamRows));
        }
    }
};

VEK_TEST_MAIN(TestQueryStream)
#include "tst_querystream.moc"
