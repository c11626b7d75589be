#include "QueryStream.h"

#include <QSqlDriver>
#include <QSqlRecord>
#include <algorithm>
#include <libpq-fe.h>

namespace vek {

namespace {

// The streams whose query still has rows on their way, with their connections.
std::vector<QueryStream*>& runningStreams()
{
    static std::vector<QueryStream*> streams;
    return streams;
}

void forgetRunningStream(QueryStream* stream)
{
    auto& streams = runningStreams();
    streams.erase(std::remove(streams.begin(), streams.end(), stream), streams.end());
}

} // namespace

void settleQueryStreams(const Connection& connection)
{
    // settle() takes each stream off the list.
    auto& streams = runningStreams();
    for (auto it = streams.begin(); it != streams.end();) {
        if (&(*it)->m_connection == &connection) {
            (*it)->settle();
            it = streams.begin();
        } else {
            ++it;
        }
    }
}

QueryStream::QueryStream(Connection& connection) : m_connection(connection) {}

QueryStream::~QueryStream()
{
    close();
}

bool QueryStream::open(const QString& sql, const QVariantList& values, DbError* error)
{
    close();
    auto query = std::make_unique<QSqlQuery>();
    if (!m_connection.exec(*query, sql, values, error))
        return false;
    m_fields = query->record().count();
    m_query = std::move(query);
    runningStreams().push_back(this);
    return true;
}

bool QueryStream::rowArrived() const
{
    if (m_connection.engine() != Engine::PostgreSQL)
        return true;
    const QVariant handle = m_query->driver() ? m_query->driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "PGconn*") != 0)
        return true;
    PGconn* session = *static_cast<PGconn* const*>(handle.constData());
    // Takes in what the server has sent; the driver reads the next row from there without
    // waiting once the client library no longer counts as busy.
    return !session || PQconsumeInput(session) == 0 || PQisBusy(session) == 0;
}

bool QueryStream::readQuery(int maxRows, std::vector<QVariantList>* rows, Wait wait)
{
    int taken = 0;
    while (taken < maxRows) {
        if (wait == Wait::ArrivedOnly && !rowArrived())
            return true;
        if (!m_query->next()) {
            if (m_query->lastError().isValid())
                m_failure = m_query->lastError();
            forgetRunningStream(this);
            m_query.reset();
            return false;
        }
        QVariantList row;
        row.reserve(m_fields);
        for (int i = 0; i < m_fields; ++i)
            row.append(m_query->value(i));
        rows->push_back(std::move(row));
        ++taken;
    }
    return true;
}

bool QueryStream::read(int maxRows, std::vector<QVariantList>* rows, DbError* error, Wait wait)
{
    int taken = 0;
    while (taken < maxRows && !m_settled.empty()) {
        rows->push_back(std::move(m_settled.front()));
        m_settled.pop_front();
        ++taken;
    }
    if (taken < maxRows && m_query)
        readQuery(maxRows - taken, rows, wait);
    if (!atEnd())
        return true;
    if (m_failure.isValid()) {
        setError(error, m_connection.takeError(m_failure));
        m_failure = QSqlError();
    }
    return false;
}

bool QueryStream::hasRow(DbError* error)
{
    if (!m_settled.empty())
        return true;
    std::vector<QVariantList> ahead;
    if (m_query)
        readQuery(1, &ahead);
    if (!ahead.empty()) {
        m_settled.push_back(std::move(ahead.front()));
        return true;
    }
    if (m_failure.isValid()) {
        setError(error, m_connection.takeError(m_failure));
        m_failure = QSqlError();
    }
    return false;
}

void QueryStream::settle()
{
    if (!m_query || m_dropWhenInterrupted) {
        forgetRunningStream(this);
        close();
        return;
    }
    std::vector<QVariantList> rest;
    while (readQuery(4096, &rest)) {
    }
    for (QVariantList& row : rest)
        m_settled.push_back(std::move(row));
}

void QueryStream::close()
{
    if (m_query) {
        forgetRunningStream(this);
        m_query->finish();
        m_query.reset();
    }
    m_settled.clear();
    m_failure = QSqlError();
    m_fields = 0;
}

} // namespace vek
