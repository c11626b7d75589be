#pragma once

#include "Connection.h"

#include <QSqlError>
#include <QVariantList>
#include <deque>
#include <memory>
#include <vector>

struct pg_result;
typedef struct pg_result PGresult;

namespace vek {

// The rows of one query, read forward in slices while the query still runs, for lists that show
// their first rows before the last has arrived.
//
// On SQLite each slice steps on through the result on the program's connection. That connection
// runs every other statement of the program too: before any other statement runs on it (and
// before it closes), the connection has the stream read the rest of its rows into memory
// (settle()), and the slices that follow come from there.
//
// On PostgreSQL the query runs as a cursor on a list session of its own (the connection's
// database and login on a second session, opened for the list) in a read-only transaction, and
// the rows come a FETCH at a time: the server hands over the first rows as soon as it has them,
// and the window's statements run meanwhile on the connection's own session, never inside the
// list's transaction. A FETCH that read() with Wait::ArrivedOnly asks for runs in the background:
// it is sent, and a later read takes its rows once they are in; past the first slice the next
// FETCH is always on its way while the rows of the last are taken in.
//
// The query runs once, as one cursor planned for its first rows: a list shows its first slice as
// soon as the server has it, and reads the rest from the same cursor in the same snapshot. A list
// whose every row is sorted before its first would wait for them all; its statement is written
// so that the server can take the rows in the list's order from an index.
//
// A connection has one list session at a time (a stream opening ends the one still arriving, as
// a new search replaces the last: the server is asked to stop its statement until it has, within
// kStopBoundMs, or else the session closes with the statement). The list's transaction ends with its stream,
// so that neither it nor its read locks outlive the list; the session itself waits, idle, for the
// connection's next list, and closes with the connection.
//
// The stream writes nothing.
class QueryStream
{
public:
    explicit QueryStream(Connection& connection);
    ~QueryStream();
    QueryStream(const QueryStream&) = delete;
    QueryStream& operator=(const QueryStream&) = delete;

    // Runs `sql` with `values` bound in order; another open of the stream ends its earlier
    // query first. False, with the reason, leaves the stream at its end.
    bool open(const QString& sql, const QVariantList& values = {}, DbError* error = nullptr);
    int fieldCount() const { return m_fields; }

    // Whether read() waits for rows still on their way, or hands out only those that have
    // arrived (on SQLite every row counts as arrived).
    enum class Wait
    {
        ForRows,
        ArrivedOnly
    };
    // Appends up to `maxRows` of the next rows (each a list of fieldCount() values) to `rows`.
    // False once the stream has reached its end, with `error` filled when the query failed on its
    // way (the rows read until then have been handed out).
    bool read(int maxRows, std::vector<QVariantList>* rows, DbError* error = nullptr,
              Wait wait = Wait::ForRows);
    bool atEnd() const { return !m_query && !m_cursorOpen && m_settled.empty(); }
    // Whether another row follows, read ahead when needed (read() hands it out next). False at
    // the end, with `error` filled when the query failed on its way.
    bool hasRow(DbError* error = nullptr);
    // Stops reading: the rows not yet read are dropped (a FETCH on its way is cancelled).
    void close();
    // With `drop`, another statement on the connection closes the stream (as close() does)
    // instead of reading its rest into memory: for rows read ahead that may never be wanted. The
    // rows already read ahead are dropped too, even when the query has ended, since that
    // statement may have changed them.
    void setDropWhenInterrupted(bool drop) { m_dropWhenInterrupted = drop; }

    // The rows each FETCH asks for when the reader asks for fewer (the cursor of PostgreSQL).
    static constexpr int kFetchRows = 1000;
    // The share of the rows the cursor is planned for. A first slice is a small part of a long
    // list, but a smaller share draws a list of a few rows among many into a walk of them all.
    static constexpr const char* kQuickFraction = "0.2";
    // How many queries the streams of the program have run.
    static int queriesRun() { return s_queriesRun; }
    // A list ended while a FETCH is on its way: the server is asked to cancel it, again after each
    // pause (the first, doubled up to the last) while its answer has not come, for at most
    // kStopBoundMs; a statement still running then is left to its session, which closes.
    static constexpr int kFirstCancelPauseMs = 10;
    static constexpr int kLastCancelPauseMs = 200;
    static constexpr int kStopBoundMs = 2000;

private:
    friend void settleQueryStreams(const Connection& connection, bool closing);
    friend void closeListSession(const Connection& connection);
    // Reads every row still on its way into memory, so that the connection may run another
    // statement (or close, with `closing`). The query ends here. A cursor runs on the list
    // session and goes on arriving while the connection runs other statements.
    void settle(bool closing);
    bool openCursor(const QString& sql, const QVariantList& values, DbError* error);
    // Declares the query as the list's cursor, planned for its first rows.
    PGresult* declareCursor();
    // Adds the rows of a FETCH's result to m_settled.
    void takeRows(const PGresult* result);
    // Takes in the rows of FETCHes until `wanted` rows wait in m_settled or the cursor has
    // ended; with Wait::ArrivedOnly only a FETCH that has already arrived, the next sent ahead.
    void readCursor(int wanted, Wait wait);
    bool sendFetch(int rows);
    // Takes the result of the FETCH on its way (waiting for it when `wait`); false while it has
    // not arrived. Past the first slice the next FETCH is sent before the rows are taken in.
    bool takeFetch(bool wait);
    void endCursor();
    // The next rows of the query on the program's connection (SQLite), where every row counts
    // as arrived.
    bool readQuery(int maxRows, std::vector<QVariantList>* rows);

    Connection& m_connection;
    std::unique_ptr<QSqlQuery> m_query; // while rows are still on their way
    std::deque<QVariantList> m_settled; // rows read ahead by settle()
    QSqlError m_failure;                // the query's error on its way, reported at the end
    int m_fields = 0;
    bool m_dropWhenInterrupted = false;
    // The list session of PostgreSQL, with the cursor, while it is open.
    std::unique_ptr<Connection> m_session;
    bool m_cursorOpen = false;
    bool m_fetching = false; // a FETCH sent, its result not yet taken
    int m_fetchAsked = 0;    // the rows that FETCH asked for
    int m_nextFetch = kFetchRows;
    // Whether the first slice has come: the next FETCH waits for the reader to ask until then, so
    // that a list closed on its first rows leaves the server nothing more to read.
    bool m_firstTaken = false;
    DbError m_cursorError;
    // The query and its values as the cursor is declared with them.
    QByteArray m_cursorSql;
    std::vector<QByteArray> m_cursorValues;
    std::vector<bool> m_cursorNulls;
    static inline int s_queriesRun = 0;
};

// The rows of one statement, read forward once on the connection's own session, so that the
// statement sees the session's temporary tables: for a reader that takes every row once, in
// order (a report).
//
// On PostgreSQL, when the session is idle (no transaction open, no other statement's rows on
// their way), the statement runs as a cursor in a read-only transaction of its own, planned for
// all its rows as the plain statement is, and the rows come straight through the client library
// a FETCH of kFetchRows at a time, the next FETCH on its way while the rows of the last are
// taken: the driver would make a result of every row and take each value through its cache. The
// transaction ends with the reader. Otherwise (SQLite, or a session inside a transaction) the
// rows come through the driver. The values are those the driver gives, by the columns' types
// (a 64-bit whole number always signed, where the driver makes one without a sign unsigned).
//
// The reader writes nothing.
class ForwardQuery
{
public:
    explicit ForwardQuery(Connection& connection);
    ~ForwardQuery();
    ForwardQuery(const ForwardQuery&) = delete;
    ForwardQuery& operator=(const ForwardQuery&) = delete;

    // Runs `sql` with `values` bound in order. False, with the reason, when it cannot run.
    bool exec(const QString& sql, const QVariantList& values, DbError* error);
    // Moves to the next row; false at the end, or when the statement failed on its way (then
    // failed() and the reason).
    bool next();
    QVariant value(int column) const;
    bool failed(DbError* error = nullptr) const;
    // Whether the rows come through the client library (a cursor of PostgreSQL).
    bool isCursor() const { return m_cursor; }

    static constexpr int kFetchRows = 1000;

private:
    bool sendFetch();
    bool takeFetch();
    void fail(const PGresult* result);
    void end();

    Connection& m_connection;
    std::unique_ptr<QSqlQuery> m_query; // through the driver
    bool m_cursor = false;              // a cursor open on the session
    bool m_fetching = false;            // a FETCH sent, its result not taken yet
    bool m_lastFetch = false;           // the cursor has no rows after the batch in hand
    PGresult* m_rows = nullptr;         // the batch in hand
    int m_row = -1;
    DbError m_error;
};

// Has every stream of `connection` whose query still has rows on their way read its rest (or
// close, as set): the connection calls it before each statement it runs, and before it closes
// (`closing`: the streams reading on its list session too).
void settleQueryStreams(const Connection& connection, bool closing = false);
// Ends the lists of `connection` still arriving and closes its list session: for whoever needs
// the database without other sessions of the program's.
void closeListSession(const Connection& connection);

} // namespace vek
