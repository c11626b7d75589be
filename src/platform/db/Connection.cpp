#include "Connection.h"

#include "StatementObserver.h"

#include "KeyRule.h"
#include "LockHolders.h"
#include "QueryStream.h"
#include "SchemaInfo.h"
#include "ServerErrors.h"
#include "ServerRoles.h"
#include "SqlValues.h"
#include "StorableText.h"
#include "platform/sys/DatabaseFiles.h"
#include "platform/sys/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlRecord>
#include <algorithm>
#include <libpq-fe.h>
#include <poll.h>
#include <vector>

namespace vek {

namespace {

struct Login
{
    QString user;
    QString password;
    bool session = false; // the signed-in user's login
};

// The signed-in user's login, and what the server answered when it stopped taking it (his user
// was disabled or his password changed since he signed in). A refused password is final: every
// later open fails at once with that answer, so that the old password does not reach the server
// again and again. A user who may not log in is asked for again (an administrator may enable him);
// a session that opens ends the withdrawal.
struct SessionLogin
{
    Login login;
    DbError withdrawn;
    bool final = false;
};

SessionLogin& sessionLogin()
{
    static SessionLogin login;
    return login;
}

// Who logs in on PostgreSQL: the signed-in user of the session where the data source names no
// other and the connection has no password of its own, else the data source's user.
Login loginOf(const DataSource& source, const QString& ownPassword)
{
    const Login& session = sessionLogin().login;
    if (!session.user.isEmpty() && (source.user.isEmpty() || source.user == session.user) &&
        ownPassword.isEmpty())
        return Login{session.user, session.password, true};
    return Login{source.user, ownPassword};
}

// The client library's options of a session: the program's own, then the data source's (which may
// replace the time-out). A client library that can (libpq 16 on) is told to send a password only
// in a SCRAM exchange, never to a server that asks for it in clear or as an MD5 hash. The session
// states `release` (none where it is 0) in its start-up packet, so that it holds from the session's
// first statement and a RESET ALL leaves it.
using ServerKeyword = QPair<QByteArray, QByteArray>;

QList<ServerKeyword> sessionOptions(const DataSource& source, int release = kProgramRelease)
{
    QList<ServerKeyword> options{{"connect_timeout", "15"}, {"application_name", "vekreg"}};
    if (release > 0)
        options.append(ServerKeyword{"options", "-c vek.program_release=" + QByteArray::number(release)});
    if (PQlibVersion() >= 160000)
        options.append(ServerKeyword{"require_auth", "scram-sha-256,none"});
    QString mode;
    bool socket = source.host.startsWith(QLatin1Char('/'));
    for (const auto& [name, value] : source.options) {
        const QByteArray key = name.toUtf8();
        const auto same = std::find_if(options.begin(), options.end(),
                                       [&](const ServerKeyword& o) { return o.first == key; });
        if (same != options.end())
            same->second = value.toUtf8();
        else
            options.append(ServerKeyword{key, value.toUtf8()});
        if (name == QLatin1String("sslmode"))
            mode = value;
        if (name == QLatin1String("host"))
            socket = value.startsWith(QLatin1Char('/'));
    }
    // With "prefer" (the library's default) or "allow" the library tries the other way when the
    // server refuses the login, sending the password a second time, then without TLS. Such a
    // session asks for TLS exactly when the server offers it, and tries once.
    if (!socket && (mode.isEmpty() || mode == QLatin1String("prefer") || mode == QLatin1String("allow")))
        if (const auto offered = tlsOffered(source)) {
            const QByteArray chosen = *offered ? "require" : "disable";
            const auto same = std::find_if(options.begin(), options.end(),
                                           [](const ServerKeyword& o) { return o.first == "sslmode"; });
            if (same != options.end())
                same->second = chosen;
            else
                options.append(ServerKeyword{"sslmode", chosen});
        }
    return options;
}

// The session options as the Qt driver takes them: key='value' pairs separated by ';' (a data
// source's values hold no ';').
QString driverOptions(const DataSource& source, int release)
{
    QStringList pairs;
    for (const auto& [name, value] : sessionOptions(source, release)) {
        QString quoted = QString::fromUtf8(value);
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('\''), QStringLiteral("\\'"));
        pairs << QStringLiteral("%1='%2'").arg(QString::fromUtf8(name), quoted);
    }
    return pairs.join(QLatin1Char(';'));
}

// Runs `call` with the client library's keywords and values for the data source as `user`
// (with `password` when one is given; `noPasswordFile` keeps the library from taking one from a
// password file).
template <typename Call>
auto withServerKeywords(const DataSource& source, const QString& user, const QString& password, Call call,
                        bool noPasswordFile = false)
{
    QList<ServerKeyword> pairs{{"host", source.host.toUtf8()},
                               {"port", QByteArray::number(source.port)},
                               {"dbname", source.dbName.toUtf8()}};
    if (!user.isEmpty())
        pairs.append(ServerKeyword{"user", user.toUtf8()});
    if (!password.isEmpty())
        pairs.append(ServerKeyword{"password", password.toUtf8()});
    pairs += sessionOptions(source);
    // A file that cannot exist: the library looks for it, finds none and sends no password.
    if (noPasswordFile)
        pairs.append(ServerKeyword{"passfile", "/dev/null/no-password-file"});
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const auto& [k, v] : std::as_const(pairs)) {
        keys.push_back(k.constData());
        values.push_back(v.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    auto result = call(keys.data(), values.data());
    for (auto& [k, v] : pairs)
        v.fill('\0');
    return result;
}

// True when a PostgreSQL server answers at the address, so that a failed open was the server's
// refusal of the login rather than an unreachable server.
bool serverAnswers(const DataSource& source, const QString& user)
{
    return withServerKeywords(source, user, QString(),
                              [](const char* const* keys, const char* const* values) {
                                  return PQpingParams(keys, values, 0) == PQPING_OK;
                              });
}

// Asks the server, without any password (neither one given nor one of a password file), where it
// stops a login of `user`: its error code (SQLSTATE) where it refuses before a password is asked or
// after none was needed, and whether it asked for a password. So a refused password reaches the
// server once per attempt, as when psql first tries without one.
OpenFailure probeWithoutPassword(const DataSource& source, const QString& user)
{
    return withServerKeywords(
        source, user, QString(),
        [](const char* const* keys, const char* const* values) {
            OpenFailure out;
            PGconn* probe = PQconnectStartParams(keys, values, 0);
            if (!probe)
                return out;
            // Only the severity and the code: the code is read from the message, not the words.
            PQsetErrorVerbosity(probe, PQERRORS_SQLSTATE);
            PostgresPollingStatusType state =
                PQstatus(probe) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
            while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
                pollfd fd{PQsocket(probe), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
                if (fd.fd < 0 || ::poll(&fd, 1, 20000) <= 0)
                    break;
                state = PQconnectPoll(probe);
            }
            const QString text = QString::fromUtf8(PQerrorMessage(probe)).trimmed();
            // "... failed: FATAL:  28P01": the severity (in the server's language) and the code.
            static const QRegularExpression code(QStringLiteral(":\\s+([0-9A-Z]{5})$"),
                                                 QRegularExpression::MultilineOption);
            out.sqlState = code.match(text).captured(1);
            out.passwordAsked = PQconnectionNeedsPassword(probe) == 1;
            PQfinish(probe);
            return out;
        },
        true);
}

// True when the server answers but no longer takes the login: the user's role was disabled.
bool loginWithdrawn(const DataSource& source, const QString& user, const QString& password)
{
    const bool accepted =
        withServerKeywords(source, user, password, [](const char* const* keys, const char* const* values) {
            PGconn* probe = PQconnectdbParams(keys, values, 0);
            const bool ok = PQstatus(probe) == CONNECTION_OK;
            PQfinish(probe);
            return ok;
        });
    return !accepted && serverAnswers(source, user);
}

// True when PostgreSQL's refusal `serverText` of a duplicate key is one of a table's identity
// column that its counter gave: the counter is behind the keys stored (rows were written with keys
// of their own). The server names the constraint and the key ("... unique constraint \"t_pkey\"
// DETAIL: Key (id)=(7) already exists."); a key past the counter's last one was given by the
// statement itself, a plain duplicate. The catalog is read on a session of its own, since the
// refused statement's transaction takes no more statements.
bool identityKeyRefused(const QString& connectionName, const DataSource& source, const QString& password,
                        const QString& serverText)
{
    static const QRegularExpression constraintName(QStringLiteral("unique constraint \"([^\"]+)\""));
    static const QRegularExpression keyValue(QStringLiteral("Key \\(([^,()]+)\\)=\\((\\d+)\\)"));
    const QString constraint = constraintName.match(serverText).captured(1);
    const QRegularExpressionMatch key = keyValue.match(serverText);
    if (constraint.isEmpty() || !key.hasMatch())
        return false;
    Connection side(connectionName + QStringLiteral("-keycheck"), source);
    side.setPassword(password);
    DbError e;
    bool found = false;
    const QVariant table = side.scalar(
        QStringLiteral("SELECT c.relname FROM pg_constraint k JOIN pg_class c ON c.oid = k.conrelid "
                       "WHERE k.conname = ? AND pg_table_is_visible(c.oid)"),
        {constraint}, &e, &found);
    if (e || !found)
        return false;
    const std::optional<TableInfo> info = tableInfo(side, table.toString());
    if (!info || info->identityColumn.compare(key.captured(1).trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    // The counter's last key, which its user may see (null before its first).
    const QVariant last = side.scalar(
        QStringLiteral("SELECT s.last_value FROM pg_sequences s WHERE format('%I.%I', s.schemaname, "
                       "s.sequencename)::regclass = pg_get_serial_sequence(quote_ident(?), ?)::regclass"),
        {info->name, info->identityColumn}, &e, &found);
    return !e && found && !last.isNull() && key.captured(2).toLongLong() <= last.toLongLong();
}

// What a wait for a row that ran out (`e`, 55P03, whose context names the row) on the session of
// the server's process `waiter` is told once the server has said who holds the row: its holder is
// asked on a session of its own, since the waiting statement's transaction takes no more
// statements; the words stay as they were where the server tells nobody.
void nameRowHolders(const QString& connectionName, const DataSource& source, const QString& password,
                    int waiter, DbError& e)
{
    const QString table = lockedTable(e.databaseText);
    if (table.isEmpty() || isCatalogue(table) || !namedLockHolders(e.databaseText).isEmpty())
        return;
    Connection side(connectionName + QStringLiteral("-lockholders"), source);
    side.setPassword(password);
    const QStringList holders = rowLockHolders(side, table, lockedTuple(e.databaseText), waiter);
    if (!holders.isEmpty())
        e.text = lockWaitText(dbtext::kLockedRecords, holders);
}

} // namespace

pg_conn* serverSessionOf(const Connection& connection)
{
    if (connection.engine() != Engine::PostgreSQL || !connection.isOpen())
        return nullptr;
    const QVariant handle = connection.database().driver()->handle();
    // The driver's handle names the client library's type by its typedef or by its struct.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

void Connection::setSessionLogin(const QString& user, const QString& password)
{
    sessionLogin() = SessionLogin{Login{user, password, true}, DbError(), false};
}

void Connection::clearSessionLogin()
{
    sessionLogin() = SessionLogin{};
}

QString Connection::sessionUser()
{
    return sessionLogin().login.user;
}

bool Connection::sessionLoginWithdrawn()
{
    return sessionLogin().withdrawn.isError();
}

Connection::Connection(const QString& name) : m_name(name) {}

Connection::Connection(const QString& name, const DataSource& source) : m_name(name), m_source(source) {}

Connection::~Connection()
{
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

void Connection::setDataSource(const DataSource& source)
{
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    m_source = source;
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

void Connection::setTransactionDepth(int depth)
{
    m_txDepth = depth;
    if (depth == 0)
        m_txLost = false;
}

void Connection::transactionEnded(int level, bool committed)
{
    if (m_workTablesOpen != m_openCount || m_workTablesLevel < level)
        return;
    if (committed)
        m_workTablesLevel = level - 1;
    else
        m_workTablesOpen = -1;
}

bool Connection::useWorkTables(DbError* error)
{
    if (!m_workTablesMaker)
        return true;
    if (!open(error))
        return false;
    if (m_workTablesOpen == m_openCount)
        return true;
    if (!m_workTablesMaker(*this, error))
        return false;
    m_workTablesOpen = m_openCount;
    m_workTablesLevel = m_txDepth;
    return true;
}

void Connection::close()
{
    settleQueryStreams(*this, true);
    if (m_txDepth > 0)
        m_txLost = true;
    m_txDepth = 0;
    m_transactionQueries.clear();
    m_kept.clear();
    // Closed even when it no longer counts as open (a session the client library found gone), so
    // that the session's handle is freed.
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = database();
        if (db.isOpen() && m_source.engine == Engine::SQLite)
            noteEmbeddedDatabaseClosed(m_source.path);
        db.close();
    }
}

bool Connection::open(DbError* error)
{
    if (isOpen())
        return true;
    // The client library may find the session gone after a statement that succeeded (the server
    // went down as it answered), so that no statement failed: that session ends here as a lost
    // one does. Its statements are dropped before a new session could free them by their names
    // (inside the next transaction, where that would abort it), and a transaction open on it is
    // lost rather than carried on, outside any transaction, on a new session.
    if (m_openCount > 0)
        close();
    if (m_txLost)
        return setError(error, DbError::make(DbErrorKind::LostConnection, dbtext::kConnectionLost));
    if (!m_source.isUsable())
        return setError(error, DbError::make(DbErrorKind::Invalid, m_source.problem));
    if (const QString problem = optionFileProblem(m_source); !problem.isEmpty())
        return setError(error, DbError::make(DbErrorKind::Invalid, problem));
    const QString driver =
        m_source.engine == Engine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    QSqlDatabase db;
    if (QSqlDatabase::contains(m_name)) {
        db = database();
    } else {
        if (!QSqlDatabase::isDriverAvailable(driver))
            return setError(
                error, DbError::make(DbErrorKind::LostConnection,
                                     QStringLiteral("The database driver %1 is not installed.").arg(driver)));
        db = QSqlDatabase::addDatabase(driver, m_name);
    }
    if (m_source.engine == Engine::SQLite) {
        // A new database is private to its user; SQLite gives its WAL and shared-memory files
        // the database file's mode.
        const QFileInfo info(m_source.path);
        if (!makePrivateFolder(info.absolutePath()) || !makePrivateFile(info.absoluteFilePath()))
            return setError(error,
                            DbError::make(DbErrorKind::LostConnection,
                                          QStringLiteral("The database file %1 cannot be created.")
                                              .arg(QDir::toNativeSeparators(info.absoluteFilePath()))));
        db.setDatabaseName(m_source.path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    } else {
        const Login login = loginOf(m_source, m_password);
        if (login.session && sessionLogin().final)
            return setError(error, sessionLogin().withdrawn);
        const QString& user = login.user;
        const QString& password = login.password;
        db.setDatabaseName(m_source.dbName);
        db.setHostName(m_source.host);
        db.setPort(m_source.port);
        db.setUserName(user);
        db.setPassword(password);
        db.setConnectOptions(driverOptions(m_source, m_programRelease));
    }
    if (!db.open()) {
        DbError e = DbError::fromSql(db.lastError(), m_source.engine);
        if (e.kind == DbErrorKind::None) {
            // The server took the login and ended the session at once (it is stopping): the
            // driver reports no error, and it was no refusal of the login.
            e = DbError::make(DbErrorKind::LostConnection, dbtext::kClosedOnOpening);
        } else if (m_source.engine == Engine::PostgreSQL) {
            // The driver passes on the client library's words without the server's error code: the
            // server is asked again for its code, and only where it sent none are the library's own
            // refusals told by their words.
            // The server's words for a refused login decide where they are its (English) ones;
            // otherwise the server is asked again, without a password, where it stops. Either way
            // the password reached the server once.
            OpenFailure failure = serverRefusal(e.text);
            failure.libraryText = e.text;
            if (failure.sqlState.isEmpty() && !failure.passwordAsked && !isUnreachable(e.text)) {
                const OpenFailure probe = probeWithoutPassword(m_source, db.userName());
                failure.sqlState = probe.sqlState;
                failure.passwordAsked = probe.passwordAsked;
            }
            if (failure.sqlState.isEmpty() && e.text.contains(QLatin1String("certificate verify failed")))
                failure.certificateReason = certificateFailure(m_source);
            e = openFailureError(m_source, db.userName(), failure);
            if (e.kind == DbErrorKind::LoginRefused && loginOf(m_source, m_password).session) {
                sessionLogin().withdrawn = DbError::make(DbErrorKind::LoginRefused, dbtext::kLoginWithdrawn);
                sessionLogin().final = e.number != QLatin1String("28000");
            }
        } else if (e.kind == DbErrorKind::Other) {
            e.kind = DbErrorKind::LostConnection;
        }
        db.setPassword(QString());
        db.close();
        return setError(error, e);
    }
    if (!configure(error)) {
        db.close();
        return false;
    }
    if (m_openHook && !m_openHook(*this, error)) {
        db.close();
        return false;
    }
    if (m_source.engine == Engine::PostgreSQL && loginOf(m_source, m_password).session)
        sessionLogin().withdrawn = DbError();
    m_txDepth = 0;
    ++m_openCount;
    if (m_source.engine == Engine::SQLite)
        noteEmbeddedDatabaseOpened(m_source.path);
    return true;
}

bool Connection::configure(DbError* error)
{
    QStringList statements;
    if (m_source.engine == Engine::SQLite) {
        statements << QStringLiteral("PRAGMA foreign_keys = ON")
                   << QStringLiteral("PRAGMA journal_mode = WAL")
                   << QStringLiteral("PRAGMA synchronous = NORMAL");
    } else {
        // No statement waits for another session's lock longer than kLockWaitSeconds, nor runs
        // longer than kStatementSeconds: the user is told in words (DbError), and nothing changed.
        statements << QStringLiteral("SET DateStyle = 'ISO, YMD'")
                   << QStringLiteral("SET statement_timeout = %1").arg(dbtext::kStatementSeconds * 1000)
                   << QStringLiteral("SET lock_timeout = %1").arg(dbtext::kLockWaitSeconds * 1000)
                   << QStringLiteral("SET client_min_messages = WARNING");
    }
    QSqlQuery q(database());
    for (const QString& sql : statements) {
        if (!q.exec(sql))
            return setError(error, takeError(q.lastError()));
    }
    // The keys a clerk reads compare on SQLite by the program's own rule, as the server's do.
    if (m_source.engine == Engine::SQLite && !addSqliteKeyFunctions(database()))
        return setError(error, DbError::make(DbErrorKind::Invalid,
                                             QStringLiteral("The database did not take the function "
                                                            "vek_reference_key.")));
    return true;
}

DbError Connection::takeError(const QSqlError& sqlError)
{
    DbError e = DbError::fromSql(sqlError, m_source.engine);
    // A session that an administrator ended: when the server no longer takes the login, the user
    // was disabled, and is told so rather than asked to try again.
    if (m_source.engine == Engine::PostgreSQL &&
        (e.number == QLatin1String("57P01") ||
         e.text.contains(QLatin1String("terminating connection due to administrator command")))) {
        const Login login = loginOf(m_source, m_password);
        if (loginWithdrawn(m_source, login.user, login.password)) {
            e = DbError::make(DbErrorKind::LostConnection, roles::kSignedOut);
            if (login.session)
                sessionLogin().withdrawn = e;
        }
    }
    // A statement refused because its session had gone (closed under it) failed for the lost
    // connection, whatever the driver calls it.
    if (e.kind == DbErrorKind::Other && sqlError.type() == QSqlError::ConnectionError && !isOpen())
        e.kind = DbErrorKind::LostConnection;
    // The driver runs nothing, and reports nothing, on a session it has found gone.
    if (e.kind == DbErrorKind::None)
        e = isOpen() ? DbError::make(DbErrorKind::Other, QStringLiteral("The statement failed."))
                     : DbError::make(DbErrorKind::LostConnection, dbtext::kConnectionLost);
    if (e.kind == DbErrorKind::DuplicateKey && m_source.engine == Engine::PostgreSQL &&
        identityKeyRefused(m_name, m_source, m_password, e.databaseText))
        e.kind = DbErrorKind::KeyCounterBehind;
    if (e.number == QLatin1String("55P03") && m_source.engine == Engine::PostgreSQL)
        nameRowHolders(m_name, m_source, m_password, PQbackendPID(serverSessionOf(*this)), e);
    if (e.kind == DbErrorKind::LostConnection)
        close();
    return e;
}

namespace {

StatementObserver& statementObserver()
{
    static StatementObserver observer;
    return observer;
}

void observe(const Connection& connection, const QString& sql, const QVariantList& values)
{
    if (const StatementObserver& o = statementObserver())
        o(connection, sql, values);
}

} // namespace

void setStatementObserver(StatementObserver observer)
{
    statementObserver() = std::move(observer);
}

bool Connection::exec(QSqlQuery& query, const QString& sql, const QVariantList& values, DbError* error)
{
    settleQueryStreams(*this);
    if (!open(error))
        return false;
    const auto policy = query.numericalPrecisionPolicy();
    query = QSqlQuery(database());
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(policy);
    announce(sql, values);
    observe(*this, sql, values);
    if (values.isEmpty()) {
        if (!query.exec(sql))
            return fail(query, error);
        return true;
    }
    if (!query.prepare(sql))
        return fail(query, error);
    return execPrepared(query, values, error);
}

bool Connection::execPrepared(QSqlQuery& query, const QVariantList& values, DbError* error)
{
    settleQueryStreams(*this);
    for (const QVariant& v : values)
        if (v.typeId() == QMetaType::QString && !storableText(v.toString()))
            return setError(error, DbError::make(DbErrorKind::Invalid, dbtext::kUnstorableText));
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, bindable(values.at(i)));
    if (!query.exec())
        return fail(query, error);
    // A read the caller still holds when a later statement fails would free its prepared
    // statement while the transaction is aborted, which the server refuses: the statement would
    // stay for the session's life. Held until the transaction ends, it is freed after it.
    if (m_txDepth > 0 && m_source.engine == Engine::PostgreSQL)
        m_transactionQueries.append(query);
    return true;
}

bool Connection::fail(QSqlQuery& query, DbError* error)
{
    DbError e = takeError(query.lastError());
    e.onDelete = query.lastQuery().trimmed().startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive);
    if (m_txDepth > 0 && m_source.engine == Engine::PostgreSQL)
        m_transactionQueries.append(query);
    return setError(error, e);
}

bool Connection::exec(const QString& sql, const QVariantList& values, DbError* error)
{
    QSqlQuery q;
    return exec(q, sql, values, error);
}

QVariant Connection::scalar(const QString& sql, const QVariantList& values, DbError* error, bool* found)
{
    if (found)
        *found = false;
    QSqlQuery q;
    if (!exec(q, sql, values, error))
        return {};
    if (!q.next()) {
        if (q.lastError().isValid()) {
            setError(error, takeError(q.lastError()));
        }
        return {};
    }
    if (found)
        *found = true;
    return q.value(0);
}

std::shared_ptr<QSqlQuery> Connection::runKept(const QString& sql, const QVariantList& values, DbError* error)
{
    settleQueryStreams(*this);
    if (!open(error))
        return nullptr;
    if (m_keptOpenCount != m_openCount) {
        m_kept.clear();
        m_keptOpenCount = m_openCount;
    }
    std::shared_ptr<QSqlQuery>& kept = m_kept[sql];
    if (!kept) {
        auto prepared = std::make_shared<QSqlQuery>(database());
        prepared->setForwardOnly(true);
        if (!prepared->prepare(sql)) {
            m_kept.erase(sql);
            setError(error, takeError(prepared->lastError()));
            return nullptr;
        }
        kept = prepared;
    }
    std::shared_ptr<QSqlQuery> query = kept;
    announce(sql, values);
    observe(*this, sql, values);
    if (!execPrepared(*query, values, error)) {
        query->finish();
        return nullptr;
    }
    return query;
}

QVariantList Connection::firstRowKept(const QString& sql, const QVariantList& values, DbError* error,
                                      bool* found)
{
    if (found)
        *found = false;
    const std::shared_ptr<QSqlQuery> q = runKept(sql, values, error);
    if (!q)
        return {};
    QVariantList row;
    if (q->next()) {
        for (int i = 0; i < q->record().count(); ++i)
            row << q->value(i);
        if (found)
            *found = true;
    } else if (q->lastError().isValid()) {
        setError(error, takeError(q->lastError()));
    }
    q->finish();
    return row;
}

bool Connection::execKept(const QString& sql, const QVariantList& values, DbError* error, int* rowsAffected)
{
    const std::shared_ptr<QSqlQuery> q = runKept(sql, values, error);
    if (!q)
        return false;
    if (rowsAffected)
        *rowsAffected = q->numRowsAffected();
    q->finish();
    return true;
}

} // namespace vek
