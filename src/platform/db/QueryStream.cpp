#include "QueryStream.h"

#include "SqlValues.h"
#include "StorableText.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <libpq-fe.h>
#include <limits>
#include <map>
#include <poll.h>

namespace vek {

namespace {

// The streams with rows not yet handed out (on their way or read ahead), with their connections.
std::vector<QueryStream*>& runningStreams()
{
    static std::vector<QueryStream*> streams;
    return streams;
}

// The list sessions kept open between lists, by the connection they serve: none of them in a
// transaction.
std::map<const Connection*, std::unique_ptr<Connection>>& idleListSessions()
{
    static std::map<const Connection*, std::unique_ptr<Connection>> sessions;
    return sessions;
}

void forgetRunningStream(QueryStream* stream)
{
    auto& streams = runningStreams();
    streams.erase(std::remove(streams.begin(), streams.end(), stream), streams.end());
}

// The client library's session behind an open PostgreSQL connection; null otherwise.
PGconn* streamSessionOf(const Connection& connection)
{
    return serverSessionOf(connection);
}

// `sql` with its "?" placeholders numbered as the server takes them ($1, $2...); a "?" inside
// quotes or a comment stays.
QByteArray streamNumberedPlaceholders(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int number = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('-') && sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? sql.size() : end;
            out += sql.mid(i, stop - i);
            i = stop - 1;
            continue;
        } else if (c == QLatin1Char('?')) {
            out += QStringLiteral("$%1").arg(++number);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

// A whole number written in decimal, as the server writes integers; false for anything else.
bool decimalNumber(const char* text, int length, qlonglong* value)
{
    const auto [end, failure] = std::from_chars(text, text + length, *value);
    return failure == std::errc() && end == text + length;
}

// A date as the server writes it in ISO style (yyyy-MM-dd); false for anything else (a date
// before the year 1000 or after 9999, infinity, an era).
bool isoDate(const char* t, int length, QDate* date)
{
    const auto digit = [t](int i) { return t[i] >= '0' && t[i] <= '9' ? t[i] - '0' : -100; };
    if (length != 10 || t[4] != '-' || t[7] != '-')
        return false;
    const int year = digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3);
    const int month = digit(5) * 10 + digit(6);
    const int day = digit(8) * 10 + digit(9);
    if (year < 1000 || month < 1 || day < 1)
        return false;
    *date = QDate(year, month, day);
    return date->isValid();
}

// A value of a FETCH's result as the driver would give it: by the column's type. Whole numbers
// and dates are read from the server's text at once; every other value goes through a string.
QVariant streamValueOf(const PGresult* result, int row, int column)
{
    if (PQgetisnull(result, row, column))
        return QVariant();
    const char* raw = PQgetvalue(result, row, column);
    const int length = PQgetlength(result, row, column);
    const Oid type = PQftype(result, column);
    if (type == 20 || type == 21 || type == 23 || type == 26) { // int8, int2, int4, oid
        qlonglong number = 0;
        if (decimalNumber(raw, length, &number))
            return type == 21 || type == 23 ? QVariant(int(number)) : QVariant(number);
    } else if (type == 1082) { // date
        QDate date;
        if (isoDate(raw, length, &date))
            return QVariant(date);
    } else if (type == 25 || type == 1043) { // text, varchar
        return QVariant(QString::fromUtf8(raw, length));
    }
    const QString text = QString::fromUtf8(raw, length);
    switch (type) {
    case 16: // bool
        return QVariant(text == QLatin1String("t"));
    case 21: // int2
    case 23: // int4
        return QVariant(text.toInt());
    case 20: // int8
    case 26: // oid
        return QVariant(text.toLongLong());
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
        return QVariant(text.toDouble());
    case 1082: // date
        return QVariant(QDate::fromString(text, Qt::ISODate));
    case 1083: // time
        return QVariant(QTime::fromString(text, Qt::ISODateWithMs));
    case 1114: // timestamp
        return QVariant(QDateTime::fromString(text, Qt::ISODateWithMs));
    case 1184: // timestamptz
        return QVariant(QDateTime::fromString(text, Qt::ISODateWithMs).toLocalTime());
    default:
        return QVariant(text);
    }
}

// Stops the statement running on `session` and drains its answer: asks the server to cancel it
// and waits for the answer, asking again after each pause while none has come, since a cancel that
// reaches the server before the statement has begun (the statement still on its way there) is
// dropped. True once the answer is in; false when none came within kStopBoundMs (the statement
// may still run, and the session is not fit for another).
bool stopStatement(PGconn* session)
{
    PGcancel* cancel = PQgetCancel(session);
    QElapsedTimer waited;
    waited.start();
    int pause = QueryStream::kFirstCancelPauseMs;
    bool answered = false;
    for (;;) {
        if (cancel) {
            char why[256];
            PQcancel(cancel, why, int(sizeof why));
        }
        const qint64 left = QueryStream::kStopBoundMs - waited.elapsed();
        pollfd socket{PQsocket(session), POLLIN, 0};
        poll(&socket, 1, int(std::clamp<qint64>(left, 0, pause)));
        if (PQconsumeInput(session) == 0)
            break;
        while (!PQisBusy(session)) {
            PGresult* result = PQgetResult(session);
            if (!result) {
                answered = true;
                break;
            }
            PQclear(result);
        }
        if (answered || waited.elapsed() >= QueryStream::kStopBoundMs)
            break;
        pause = std::min(pause * 2, QueryStream::kLastCancelPauseMs);
    }
    PQfreeCancel(cancel);
    return answered;
}

const QString kStreamUnread = QStringLiteral("The list could not be read.");

DbError streamSessionGone()
{
    return DbError::make(DbErrorKind::LostConnection, kStreamUnread);
}

// A statement's failure on `connection`'s session as the driver would report it: `text` over the
// server's message (that of the session when there is no result) and its SQLSTATE.
QSqlError sessionError(Connection& connection, const PGresult* result, const QString& text,
                       QSqlError::ErrorType type)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    PGconn* session = streamSessionOf(connection);
    const QString message = QString::fromUtf8(result    ? PQresultErrorMessage(result)
                                              : session ? PQerrorMessage(session)
                                                        : "")
                                .trimmed();
    return QSqlError(text, message, type, QString::fromLatin1(state ? state : ""));
}

// The failure of a statement on the list session, as the connection classifies it.
DbError streamFailure(Connection& lists, const PGresult* result)
{
    return lists.takeError(sessionError(lists, result, kStreamUnread, QSqlError::StatementError));
}

} // namespace

void closeListSession(const Connection& connection)
{
    for (QueryStream* stream : std::vector<QueryStream*>(runningStreams()))
        if (&stream->m_connection == &connection && stream->m_session)
            stream->close();
    idleListSessions().erase(&connection);
}

void settleQueryStreams(const Connection& connection, bool closing)
{
    if (closing)
        idleListSessions().erase(&connection);
    for (QueryStream* stream : std::vector<QueryStream*>(runningStreams()))
        if (&stream->m_connection == &connection)
            stream->settle(closing);
    if (closing)
        idleListSessions().erase(&connection);
}

QueryStream::QueryStream(Connection& connection) : m_connection(connection) {}

QueryStream::~QueryStream()
{
    close();
}

bool QueryStream::open(const QString& sql, const QVariantList& values, DbError* error)
{
    close();
    if (m_connection.engine() == Engine::PostgreSQL)
        return openCursor(sql, values, error);
    auto query = std::make_unique<QSqlQuery>();
    ++s_queriesRun;
    if (!m_connection.exec(*query, sql, values, error))
        return false;
    m_fields = query->record().count();
    m_query = std::move(query);
    runningStreams().push_back(this);
    return true;
}

bool QueryStream::readQuery(int maxRows, std::vector<QVariantList>* rows)
{
    int taken = 0;
    while (taken < maxRows) {
        if (!m_query->next()) {
            if (m_query->lastError().isValid())
                m_failure = m_query->lastError();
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

bool QueryStream::openCursor(const QString& sql, const QVariantList& values, DbError* error)
{
    // The main connection first: a failure to reach the database shows as it always does.
    if (!m_connection.open(error))
        return false;
    // One list session at a time for a connection: a list still arriving there ends.
    for (QueryStream* other : std::vector<QueryStream*>(runningStreams()))
        if (other != this && &other->m_connection == &m_connection && other->m_session)
            other->close();
    // The session the last list left, when it still serves this database; a new one otherwise.
    auto& idle = idleListSessions();
    if (auto kept = idle.find(&m_connection); kept != idle.end()) {
        if (kept->second->dataSource() == m_connection.dataSource() && kept->second->isOpen())
            m_session = std::move(kept->second);
        idle.erase(kept);
    }
    if (!m_session)
        m_session = std::make_unique<Connection>(m_connection.name() + QStringLiteral("_list"),
                                                 m_connection.dataSource());
    Connection& lists = *m_session;
    if (!lists.open(error)) {
        m_session.reset();
        return false;
    }
    PGconn* session = streamSessionOf(lists);
    if (!session) {
        m_session.reset();
        return setError(error, streamSessionGone());
    }
    m_cursorSql = streamNumberedPlaceholders(sql);
    m_cursorValues.clear();
    m_cursorNulls.clear();
    for (const QVariant& v : values) {
        const QVariant b = bindable(v);
        m_cursorNulls.push_back(b.isNull());
        m_cursorValues.push_back(b.isNull() ? QByteArray() : b.toString().toUtf8());
    }
    // The list reads one snapshot from its first row to its last. No plan is compiled to machine
    // code, which would delay the first slice by a tenth of a second.
    PGresult* begun = PQexec(session, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SET LOCAL jit = off");
    const bool inTransaction = PQresultStatus(begun) == PGRES_COMMAND_OK;
    if (!inTransaction) {
        const DbError e = streamFailure(lists, begun);
        PQclear(begun);
        endCursor();
        return setError(error, e);
    }
    PQclear(begun);
    ++s_queriesRun;
    PGresult* declared = declareCursor();
    if (PQresultStatus(declared) != PGRES_COMMAND_OK) {
        const DbError e = streamFailure(lists, declared);
        PQclear(declared);
        endCursor();
        return setError(error, e);
    }
    PQclear(declared);
    m_cursorOpen = true;
    m_nextFetch = kFetchRows;
    m_firstTaken = false;
    runningStreams().push_back(this);
    return true;
}

PGresult* QueryStream::declareCursor()
{
    PGconn* session = streamSessionOf(*m_session);
    if (!session)
        return nullptr;
    // The planner reads the fraction when the cursor is declared.
    const QByteArray set = QByteArray("SET LOCAL cursor_tuple_fraction = ") + kQuickFraction;
    PGresult* fractionSet = PQexec(session, set.constData());
    if (PQresultStatus(fractionSet) != PGRES_COMMAND_OK)
        return fractionSet;
    PQclear(fractionSet);
    std::vector<const char*> params;
    params.reserve(m_cursorValues.size());
    for (size_t i = 0; i < m_cursorValues.size(); ++i)
        params.push_back(m_cursorNulls[i] ? nullptr : m_cursorValues[i].constData());
    const QByteArray text = "DECLARE vek_list NO SCROLL CURSOR FOR " + m_cursorSql;
    m_connection.reportStatement(QString::fromUtf8(text));
    return PQexecParams(session, text.constData(), int(params.size()), nullptr, params.data(), nullptr,
                        nullptr, 0);
}

bool QueryStream::sendFetch(int rows)
{
    PGconn* session = m_session ? streamSessionOf(*m_session) : nullptr;
    const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(rows) + " FROM vek_list";
    if (!session || !PQsendQuery(session, fetch.constData())) {
        m_cursorError = m_session ? streamFailure(*m_session, nullptr) : streamSessionGone();
        endCursor();
        return false;
    }
    m_fetching = true;
    m_fetchAsked = rows;
    return true;
}

bool QueryStream::takeFetch(bool wait)
{
    PGconn* session = streamSessionOf(*m_session);
    if (!session) {
        m_cursorError = streamSessionGone();
        endCursor();
        return true;
    }
    if (!wait && (PQconsumeInput(session) == 0 || PQisBusy(session) != 0)) {
        if (PQstatus(session) != CONNECTION_OK) {
            m_cursorError = streamFailure(*m_session, nullptr);
            endCursor();
            return true;
        }
        return false;
    }
    m_fetching = false;
    PGresult* rows = nullptr;
    bool failed = false;
    while (PGresult* result = PQgetResult(session)) {
        if (!rows && PQresultStatus(result) == PGRES_TUPLES_OK) {
            rows = result;
            continue;
        }
        if (!failed && PQresultStatus(result) != PGRES_TUPLES_OK) {
            failed = true;
            m_cursorError = streamFailure(*m_session, result);
        }
        PQclear(result);
    }
    // Fewer rows than asked for: the cursor has given its last.
    const bool ended = failed || !rows || PQntuples(rows) < m_fetchAsked;
    if (ended)
        endCursor();
    else if (m_firstTaken)
        sendFetch(m_nextFetch); // the server reads the next rows while these are taken in
    m_firstTaken = true;
    if (rows) {
        takeRows(rows);
        PQclear(rows);
    }
    return true;
}

void QueryStream::takeRows(const PGresult* result)
{
    const int got = PQntuples(result);
    m_fields = PQnfields(result);
    for (int r = 0; r < got; ++r) {
        QVariantList row;
        row.reserve(m_fields);
        for (int c = 0; c < m_fields; ++c)
            row.append(streamValueOf(result, r, c));
        m_settled.push_back(std::move(row));
    }
}

void QueryStream::readCursor(int wanted, Wait wait)
{
    while (m_cursorOpen && int(m_settled.size()) < wanted) {
        if (!m_fetching && !sendFetch(std::max(wanted - int(m_settled.size()), m_nextFetch)))
            return;
        if (!takeFetch(wait == Wait::ForRows))
            return;
        if (wait == Wait::ArrivedOnly) {
            // The next FETCH is on its way while the reader shows these rows.
            if (m_cursorOpen && !m_fetching)
                sendFetch(m_nextFetch);
            return;
        }
    }
}

void QueryStream::endCursor()
{
    m_cursorOpen = false;
    if (!m_session)
        return;
    bool stopped = true;
    if (PGconn* session = streamSessionOf(*m_session); session && m_fetching)
        stopped = stopStatement(session);
    m_fetching = false;
    std::unique_ptr<Connection> ended = std::move(m_session);
    // A statement the server did not stop in time is left to end on a session of its own: the
    // session closes, and the next list opens another.
    if (!stopped)
        return;
    // The list's transaction ends with it, and its read locks with it; the session waits for the
    // next list (a session in doubt closes).
    PGconn* session = streamSessionOf(*ended);
    PGresult* rolledBack = session ? PQexec(session, "ROLLBACK") : nullptr;
    const bool clean = PQresultStatus(rolledBack) == PGRES_COMMAND_OK && PQstatus(session) == CONNECTION_OK &&
                       PQtransactionStatus(session) == PQTRANS_IDLE;
    PQclear(rolledBack);
    if (clean)
        idleListSessions()[&m_connection] = std::move(ended);
}

bool QueryStream::read(int maxRows, std::vector<QVariantList>* rows, DbError* error, Wait wait)
{
    if (m_cursorOpen && maxRows > 0) {
        m_nextFetch = std::min(maxRows, 100000);
        readCursor(maxRows, wait);
    }
    int taken = 0;
    while (taken < maxRows && !m_settled.empty()) {
        rows->push_back(std::move(m_settled.front()));
        m_settled.pop_front();
        ++taken;
    }
    if (taken < maxRows && m_query)
        readQuery(maxRows - taken, rows);
    if (!atEnd())
        return true;
    forgetRunningStream(this);
    if (m_failure.isValid()) {
        setError(error, m_connection.takeError(m_failure));
        m_failure = QSqlError();
    }
    if (m_cursorError.isError())
        setError(error, std::exchange(m_cursorError, DbError()));
    return false;
}

bool QueryStream::hasRow(DbError* error)
{
    if (m_settled.empty() && m_cursorOpen)
        readCursor(1, Wait::ForRows);
    if (m_cursorError.isError())
        return setError(error, std::exchange(m_cursorError, DbError()));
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

void QueryStream::settle(bool closing)
{
    if (m_dropWhenInterrupted) {
        close();
        return;
    }
    if (m_cursorOpen) {
        if (closing)
            readCursor(std::numeric_limits<int>::max(), Wait::ForRows);
        return;
    }
    if (!m_query)
        return;
    std::vector<QVariantList> rest;
    while (readQuery(4096, &rest)) {
    }
    for (QVariantList& row : rest)
        m_settled.push_back(std::move(row));
}

void QueryStream::close()
{
    forgetRunningStream(this);
    if (m_query) {
        m_query->finish();
        m_query.reset();
    }
    if (m_cursorOpen)
        endCursor();
    m_settled.clear();
    m_failure = QSqlError();
    m_cursorError = DbError();
    m_fields = 0;
}

ForwardQuery::ForwardQuery(Connection& connection) : m_connection(connection) {}

ForwardQuery::~ForwardQuery()
{
    end();
}

bool ForwardQuery::exec(const QString& sql, const QVariantList& values, DbError* error)
{
    end();
    m_error = DbError();
    if (m_connection.engine() == Engine::PostgreSQL) {
        settleQueryStreams(m_connection);
        if (!m_connection.open(error))
            return false;
        PGconn* session = streamSessionOf(m_connection);
        if (session && PQtransactionStatus(session) == PQTRANS_IDLE && m_connection.transactionDepth() == 0) {
            std::vector<QByteArray> texts;
            std::vector<const char*> params;
            texts.reserve(size_t(values.size()));
            for (const QVariant& v : values) {
                if (v.typeId() == QMetaType::QString && !storableText(v.toString()))
                    return setError(error, DbError::make(DbErrorKind::Invalid, dbtext::kUnstorableText));
                const QVariant b = bindable(v);
                texts.push_back(b.isNull() ? QByteArray() : b.toString().toUtf8());
                params.push_back(b.isNull() ? nullptr : texts.back().constData());
            }
            m_connection.reportStatement(sql);
            // Planned for every row, as the statement alone is; no plan compiled to machine code.
            PGresult* begun = PQexec(session, "BEGIN READ ONLY; SET LOCAL cursor_tuple_fraction = 1; "
                                              "SET LOCAL jit = off");
            const bool inTransaction = PQresultStatus(begun) == PGRES_COMMAND_OK;
            PQclear(begun);
            m_cursor = inTransaction;
            PGresult* declared = nullptr;
            if (inTransaction) {
                const QByteArray text =
                    "DECLARE vek_rows NO SCROLL CURSOR FOR " + streamNumberedPlaceholders(sql);
                declared = PQexecParams(session, text.constData(), int(params.size()), nullptr, params.data(),
                                        nullptr, nullptr, 0);
            }
            if (!inTransaction || PQresultStatus(declared) != PGRES_COMMAND_OK) {
                fail(declared);
                PQclear(declared);
                end();
                return setError(error, m_error);
            }
            PQclear(declared);
            if (!sendFetch()) {
                end();
                return setError(error, m_error);
            }
            return true;
        }
    }
    m_query = std::make_unique<QSqlQuery>();
    if (!m_connection.exec(*m_query, sql, values, error)) {
        m_query.reset();
        return false;
    }
    return true;
}

bool ForwardQuery::sendFetch()
{
    PGconn* session = streamSessionOf(m_connection);
    const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(kFetchRows) + " FROM vek_rows";
    if (!session || !PQsendQuery(session, fetch.constData())) {
        fail(nullptr);
        return false;
    }
    m_fetching = true;
    return true;
}

bool ForwardQuery::takeFetch()
{
    PGconn* session = streamSessionOf(m_connection);
    if (!session) {
        fail(nullptr);
        return false;
    }
    PGresult* rows = nullptr;
    bool failed = false;
    while (PGresult* result = PQgetResult(session)) {
        if (!rows && !failed && PQresultStatus(result) == PGRES_TUPLES_OK) {
            rows = result;
            continue;
        }
        if (!failed && PQresultStatus(result) != PGRES_TUPLES_OK) {
            failed = true;
            fail(result);
        }
        PQclear(result);
    }
    m_fetching = false;
    if (failed || !rows) {
        if (!failed)
            fail(nullptr);
        PQclear(rows);
        return false;
    }
    PQclear(m_rows);
    m_rows = rows;
    m_row = -1;
    // The next FETCH goes out before these rows are taken in; a short batch is the last.
    m_lastFetch = PQntuples(rows) < kFetchRows;
    return m_lastFetch || sendFetch();
}

bool ForwardQuery::next()
{
    if (m_query) {
        if (m_query->next())
            return true;
        if (m_query->lastError().isValid())
            m_error = m_connection.takeError(m_query->lastError());
        m_query.reset();
        return false;
    }
    if (!m_cursor)
        return false;
    if (m_rows && m_row + 1 < PQntuples(m_rows)) {
        ++m_row;
        return true;
    }
    if (m_lastFetch || !m_fetching || !takeFetch() || PQntuples(m_rows) == 0) {
        end();
        return false;
    }
    m_row = 0;
    return true;
}

QVariant ForwardQuery::value(int column) const
{
    if (m_query)
        return m_query->value(column);
    if (!m_rows || m_row < 0 || column < 0 || column >= PQnfields(m_rows))
        return QVariant();
    return streamValueOf(m_rows, m_row, column);
}

bool ForwardQuery::failed(DbError* error) const
{
    if (error)
        *error = m_error;
    return m_error.isError();
}

void ForwardQuery::fail(const PGresult* result)
{
    if (m_error.isError())
        return;
    // A session found gone closes the connection, which then opens again at its next statement.
    PGconn* session = streamSessionOf(m_connection);
    const bool lost = !session || PQstatus(session) != CONNECTION_OK;
    m_error =
        m_connection.takeError(sessionError(m_connection, result, QStringLiteral("The statement failed."),
                                            lost ? QSqlError::ConnectionError : QSqlError::StatementError));
}

void ForwardQuery::end()
{
    m_query.reset();
    PQclear(m_rows);
    m_rows = nullptr;
    m_row = -1;
    if (!m_cursor)
        return;
    m_cursor = false;
    PGconn* session = streamSessionOf(m_connection);
    if (!session)
        return;
    if (m_fetching) {
        // A FETCH still on its way is waited for: the session takes no statement before it.
        while (PGresult* result = PQgetResult(session))
            PQclear(result);
        m_fetching = false;
    }
    // The cursor goes with its transaction; nothing was written in it.
    PQclear(PQexec(session, "ROLLBACK"));
}

} // namespace vek
