#pragma once

#include "Connection.h"

#include <QSqlError>
#include <QVariantList>
#include <deque>
#include <memory>

namespace vek {

// The rows of one query, read forward in slices while the query still runs, for lists that show
// their first rows before the last has arrived. On PostgreSQL the server hands the rows over one
// by one as it makes them; on SQLite each slice steps on through the result.
//
// The stream shares its connection with every other statement of the program. A PostgreSQL
// session runs one statement at a time, and a new statement would drop the rows still on their
// way: so before any other statement runs on the connection (and before it closes), the
// connection has the stream read the rest of its rows into memory (settle()), and the slices that
// follow come from there. The stream writes nothing and holds no transaction of its own.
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
    bool atEnd() const { return !m_query && m_settled.empty(); }
    // Whether another row follows, read ahead when needed (read() hands it out next). False at
    // the end, with `error` filled when the query failed on its way.
    bool hasRow(DbError* error = nullptr);
    // Stops reading: the rows not yet read are dropped.
    void close();
    // With `drop`, another statement on the connection closes the stream (as close() does)
    // instead of reading its rest into memory: for rows read ahead that may never be wanted.
    void setDropWhenInterrupted(bool drop) { m_dropWhenInterrupted = drop; }

private:
    friend void settleQueryStreams(const Connection& connection);
    // Reads every row still on its way into memory, so that the connection may run another
    // statement. The query ends here.
    void settle();
    bool readQuery(int maxRows, std::vector<QVariantList>* rows, Wait wait = Wait::ForRows);
    // Whether the query's next row (or its end) can be read without waiting for the server.
    bool rowArrived() const;

    Connection& m_connection;
    std::unique_ptr<QSqlQuery> m_query; // while rows are still on their way
    std::deque<QVariantList> m_settled; // rows read ahead by settle()
    QSqlError m_failure;                // the query's error on its way, reported at the end
    int m_fields = 0;
    bool m_dropWhenInterrupted = false;
};

// Has every stream of `connection` whose query still has rows on their way read its rest (or
// close, as set): the connection calls it before each statement it runs and before it closes.
void settleQueryStreams(const Connection& connection);

} // namespace vek
