#pragma once

#include "DataSource.h"
#include "DbError.h"
#include "ProgramRelease.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>

struct pg_conn;

namespace vek {

namespace dbtext {
inline const QString kUnstorableText =
    QStringLiteral("A text holds a character that the database cannot take (a NUL character or half of a "
                   "character pair). Please remove it and try again.");
inline const QString kClosedOnOpening =
    QStringLiteral("The database server closed the connection as soon as it was opened. Please try again.");
} // namespace dbtext

// One named database connection with the open-if-closed rule: whoever needs it calls open(),
// which opens the connection when it is closed and does nothing when it is open. A statement
// that fails because the connection was lost closes it, so the next call opens it again.
//
// Inside a transaction the rule stops: when the session is lost while a Transaction guard is
// open, the connection stays closed and every statement fails with the lost-connection error
// until the outermost guard has ended, so no statement of the transaction runs on a new session
// outside it. The next transaction starts fresh on a new session.
//
// A connection belongs to the thread that created it.
class Connection
{
public:
    explicit Connection(const QString& name);
    Connection(const QString& name, const DataSource& source);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& name() const { return m_name; }

    // Points the connection at another database; an open connection is closed first.
    void setDataSource(const DataSource& source);
    const DataSource& dataSource() const { return m_source; }
    Engine engine() const { return m_source.engine; }

    // The PostgreSQL password of this connection's user, kept in memory only; empty: the client
    // library's password file.
    void setPassword(const QString& password) { m_password = password; }

    // The release a PostgreSQL session of this connection states as it opens (the session's setting
    // vek.program_release, which the server's check of every write compares with the database's
    // mark): the program's own. A test may stand for a program of another release, or for one that
    // states none (0); it holds from the next open.
    void setProgramRelease(int release) { m_programRelease = release; }

    // The signed-in user's server login: a PostgreSQL data source that names no user logs in as
    // this user, with this password. Set by the sign-in, held in memory for the program's life.
    static void setSessionLogin(const QString& user, const QString& password);
    static void clearSessionLogin();
    static QString sessionUser();
    // True once the server no longer takes the signed-in user's login (an administrator disabled
    // him or changed his password): no session of his opens again, and nothing more is saved.
    static bool sessionLoginWithdrawn();

    // Runs once after every successful open, before the connection is used: the schema
    // migrations and the per-connection set-up hang here.
    using OpenHook = std::function<bool(Connection&, DbError*)>;
    void setOpenHook(OpenHook hook) { m_openHook = std::move(hook); }

    // The session's work tables (the temporary tables that reports fill), made by `maker` when the
    // session first needs them rather than at every open, so that a session that runs no report
    // never pays for them. Set by the open hook of a connection to the registration database.
    void setWorkTablesMaker(OpenHook maker) { m_workTablesMaker = std::move(maker); }
    // Opens the connection when it is closed and makes its session's work tables unless this
    // session has them already: made by an earlier call on the same session whose transaction was
    // not rolled back (a savepoint rolled back or a new session after a lost one makes them again).
    // Every statement that fills or reads a work table runs after it. True without a maker. Inside
    // a transaction the tables are made in it; a failure leaves the transaction as a failed
    // statement does.
    bool useWorkTables(DbError* error = nullptr);
    // Whether this session has made its work tables (and they were not rolled back).
    bool hasWorkTables() const { return m_workTablesOpen == m_openCount && m_openCount > 0 && isOpen(); }
    // Forgets them: their session dropped them (DISCARD TEMP), so the next use makes them again.
    void forgetWorkTables() { m_workTablesOpen = -1; }

    bool isOpen() const;
    bool open(DbError* error = nullptr);
    void close();

    QSqlDatabase database() const;

    // Prepares `sql` into `query`, binds `values` in order and runs it. On failure fills
    // `error` (classified); a lost connection is closed so that the next call reopens it.
    // A text value with a NUL character or half a surrogate pair is refused (Invalid,
    // dbtext::kUnstorableText) before anything reaches the database.
    // The query keeps the numerical precision policy the caller gave it.
    bool exec(QSqlQuery& query, const QString& sql, const QVariantList& values = {},
              DbError* error = nullptr);
    // Runs a statement whose rows nobody reads.
    bool exec(const QString& sql, const QVariantList& values = {}, DbError* error = nullptr);
    // Runs an already prepared query again with new values.
    bool execPrepared(QSqlQuery& query, const QVariantList& values, DbError* error = nullptr);

    // The first column of the first row; `found` tells whether there was a row.
    QVariant scalar(const QString& sql, const QVariantList& values = {}, DbError* error = nullptr,
                    bool* found = nullptr);

    // Statements a save repeats, kept: prepared once per connection and kept while it stays open,
    // so that running one again costs one round trip to the server. Each call reads what it
    // returns and resets the statement at once, so a kept statement holds no rows and no read
    // lock between calls. The first row's values (all columns), `found` telling whether there
    // was a row; or the rows a change affected.
    QVariantList firstRowKept(const QString& sql, const QVariantList& values, DbError* error = nullptr,
                              bool* found = nullptr);
    bool execKept(const QString& sql, const QVariantList& values, DbError* error = nullptr,
                  int* rowsAffected = nullptr);

    // Classifies an error of a statement run on this connection and closes the connection when
    // it was lost.
    DbError takeError(const QSqlError& error);

    // Transaction nesting, kept by Transaction. Depth 0 also ends a transaction whose session
    // was lost, so that the connection may open again.
    int transactionDepth() const { return m_txDepth; }
    void setTransactionDepth(int depth);
    // True while the guards of a transaction whose session was lost are still open.
    bool transactionLost() const { return m_txLost; }
    // Called by Transaction when the transaction or savepoint of `level` (1 the outermost) has
    // ended, committed or rolled back: what it made (the work tables) goes with a rollback.
    void transactionEnded(int level, bool committed);

    // Frees, on PostgreSQL, the prepared statements of the queries run inside the transaction: the
    // server refuses to free a statement while the transaction is aborted, and a failed statement,
    // or a read whose caller still holds it when a later one fails, would then stay for the
    // session's life. They are kept until the transaction or its savepoint has ended. Called by
    // Transaction.
    void releaseTransactionStatements() { m_transactionQueries.clear(); }

    // Called with the text of every statement before it runs: lets tests fail the server at a
    // chosen point. Empty by default.
    using StatementHook = std::function<void(const QString& sql)>;
    void setStatementHook(StatementHook hook) { m_statementHook = std::move(hook); }
    // Called, like the hook, with every statement and the values bound to it: lets tests watch
    // what a save writes. Empty by default.
    using StatementWatcher = std::function<void(const QString& sql, const QVariantList& values)>;
    void setStatementWatcher(StatementWatcher watcher) { m_statementWatcher = std::move(watcher); }
    // Hands the hook a statement run for this connection on another session (a list's cursor).
    void reportStatement(const QString& sql) const { announce(sql, {}); }

    // Counts successful opens: lets callers and tests see a reconnection.
    int openCount() const { return m_openCount; }

private:
    void announce(const QString& sql, const QVariantList& values) const
    {
        if (m_statementHook)
            m_statementHook(sql);
        if (m_statementWatcher)
            m_statementWatcher(sql, values);
    }
    bool configure(DbError* error);
    bool fail(QSqlQuery& query, DbError* error);
    // Runs a kept statement; the caller reads the result and resets it. Null on failure. The
    // caller's share outlives a close() that a lost connection causes meanwhile.
    std::shared_ptr<QSqlQuery> runKept(const QString& sql, const QVariantList& values, DbError* error);

    QString m_name;
    DataSource m_source;
    QString m_password;
    int m_programRelease = kProgramRelease;
    OpenHook m_openHook;
    OpenHook m_workTablesMaker;
    int m_workTablesOpen = -1; // the open (openCount) whose session made the work tables
    int m_workTablesLevel = 0; // the transaction level they were made in; 0 once committed
    int m_txDepth = 0;
    bool m_txLost = false;
    int m_openCount = 0;
    QList<QSqlQuery> m_transactionQueries; // run inside the transaction (PostgreSQL), see above
    StatementHook m_statementHook;
    StatementWatcher m_statementWatcher;
    std::map<QString, std::shared_ptr<QSqlQuery>> m_kept; // by statement text; emptied by close()
    int m_keptOpenCount = 0;                              // the open they were prepared in
};

// The client library's session behind an open PostgreSQL connection; null otherwise.
pg_conn* serverSessionOf(const Connection& connection);

} // namespace vek
