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
// On PostgreSQL the query runs on a list session of its own (the connection's database and login
// on a second session, opened for the list) in a read-only transaction, and the window's
// statements run meanwhile on the connection's own session, never inside the list's transaction.
// The statement runs once, as it stands (the server plans it for every row, in parallel where it
// would be), and the server sends its rows as it finds them; they are taken a row at a time: read()
// with Wait::ArrivedOnly hands out only the rows that have come in, and never waits for the server.
//
// A connection has one list session at a time (a stream opening ends the one still arriving, as
// a new search replaces the last). The list's transaction ends with its stream, so that neither
// it nor its read locks outlive the list; the session itself waits, idle, for the connection's
// next list, and closes with the connection.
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
    bool atEnd() const { return !m_query && !m_listOpen && m_settled.empty(); }
    // Whether another row follows, read ahead when needed (read() hands it out next). False at
    // the end, with `error` filled when the query failed on its way.
    bool hasRow(DbError* error = nullptr);
    // Stops reading: the rows not yet read are dropped (a statement still running is cancelled).
    void close();
    // With `drop`, another statement on the connection closes the stream (as close() does)
    // instead of reading its rest into memory: for rows read ahead that may never be wanted. The
    // rows already read ahead are dropped too, even when the query has ended, since that
    // statement may have changed them.
    void setDropWhenInterrupted(bool drop) { m_dropWhenInterrupted = drop; }

    // How many queries the streams of the program have run.
    static int queriesRun() { return s_queriesRun; }

private:
    friend void settleQueryStreams(const Connection& connection, bool closing);
    friend void closeListSession(const Connection& connection);
    // Reads every row still on its way into memory, so that the connection may run another
    // statement (or close, with `closing`). The query ends here. The rows of a list
    // on its own session go on arriving while the connection runs other statements.
    void settle(bool closing);
    bool openList(const QString& sql, const QVariantList& values, DbError* error);
    // Takes the next result of the statement on the list session (waiting for it when `wait`):
    // a row into m_settled. False at the end (or failure) of the statement, and while no row has
    // arrived.
    bool takeResult(bool wait);
    void takeRows(const PGresult* result);
    // Takes in rows until `wanted` rows wait in m_settled or the statement has ended; with
    // Wait::ArrivedOnly only the rows that have arrived.
    void readList(int wanted, Wait wait);
    void endList();
    // The next rows of the query on the program's connection (SQLite), where every row counts
    // as arrived.
    bool readQuery(int maxRows, std::vector<QVariantList>* rows);

    Connection& m_connection;
    std::unique_ptr<QSqlQuery> m_query; // while rows are still on their way
    std::deque<QVariantList> m_settled; // rows read ahead by settle()
    QSqlError m_failure;                // the query's error on its way, reported at the end
    int m_fields = 0;
    bool m_dropWhenInterrupted = false;
    // The list session of PostgreSQL, with the statement, while it runs.
    std::unique_ptr<Connection> m_session;
    bool m_listOpen = false;
    bool m_fetching = false; // the statement sent, its last result not yet taken
    DbError m_listError;
    static inline int s_queriesRun = 0;
};

// Has every stream of `connection` whose query still has rows on their way read its rest (or
// close, as set): the connection calls it before each statement it runs, and before it closes
// (`closing`: the streams reading on its list session too).
void settleQueryStreams(const Connection& connection, bool closing = false);
// Ends the lists of `connection` still arriving and closes its list session: for whoever needs
// the database without other sessions of the program's.
void closeListSession(const Connection& connection);

} // namespace vek
