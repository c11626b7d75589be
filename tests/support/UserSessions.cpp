/*
 * Opens sessions for the server's users and reports what their statements come to, as text a test
 * can compare. userRoute works in sequence: it opens two logins through logInAs and sends each
 * statement to one of them, handing COPY rows to libpq. SessionAside works at the same time as the
 * test: its thread opens a connection, publishes the backend's pid in an atomic and runs the
 * callback. The test's thread polls pg_stat_activity for that pid, and reads the plain outcome
 * string only after waiting for the thread.
 */
#include "UserSessions.h"

#include "db/Schema.h"
#include "platform/db/Migrator.h"
#include "platform/db/ServerRoles.h"
#include "shell/VEKDatEnv.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>
#include <libpq-fe.h>

namespace vek::test {

std::unique_ptr<Connection> logInAs(const QString& userId, const QString& password, DbError* error)
{
    // userRoute holds two sessions at once, so every login gets its own connection name: roles_1,
    // then roles_2. The counter has no lock, so logins belong on one thread.
    static int counter = 0;
    DataSource ds = userlessDataSource();
    ds.user = roles::roleName(userId);
    auto c = std::make_unique<Connection>(QStringLiteral("roles_%1").arg(++counter), ds);
    c->setPassword(password);
    c->setOpenHook(
        [](Connection& cn, DbError* e) { return Migrator(schema::migrationFolders()).migrate(cn, e); });
    DbError e;
    if (!c->open(&e)) {
        setError(error, e);
        return nullptr;
    }
    return c;
}

QString outcomeOf(Connection& cn, const QString& sql)
{
    QSqlQuery q(cn.database());
    DbError e;
    if (!cn.exec(q, sql, {}, &e))
        return QStringLiteral("refused %1 %2")
            .arg(e.number, e.text.section(QLatin1Char('\n'), 0, 0).trimmed());
    // A SELECT that finds no row also comes to "done"; a NULL first value comes to an empty
    // string.
    return q.isSelect() && q.next() ? q.value(0).toString() : QStringLiteral("done");
}

bool copyFromStdin(Connection& cn, const QString& statement, DbError* error)
{
    // The variant holds only a copy of the driver's pointer: the driver still owns the connection,
    // so it is not closed here.
    const QVariant handle = cn.database().driver()->handle();
    PGconn* pg = handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 ||
                                      qstrcmp(handle.typeName(), "pg_conn*") == 0)
                     ? *static_cast<PGconn* const*>(handle.data())
                     : nullptr;
    if (!pg)
        return setError(error, DbError::make(DbErrorKind::LostConnection, QStringLiteral("No connection.")));
    // "COPY t FROM STDIN\n1\n2" splits into the head "COPY t FROM STDIN" and the rows "1\n2\n";
    // the added newline ends the last row.
    const QByteArray head = statement.section(QLatin1Char('\n'), 0, 0).toUtf8();
    const QByteArray rows = (statement.section(QLatin1Char('\n'), 1) + QLatin1Char('\n')).toUtf8();
    PGresult* r = PQexec(pg, head.constData());
    if (PQresultStatus(r) == PGRES_COPY_IN) {
        PQclear(r);
        PQputCopyData(pg, rows.constData(), int(rows.size()));
        PQputCopyEnd(pg, nullptr);
        r = PQgetResult(pg);
    }
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    DbError e;
    // The error fields point into the result, so they are copied before PQclear frees it.
    if (!ok)
        e = DbError::make(DbErrorKind::Other,
                          QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)),
                          QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)));
    PQclear(r);
    // libpq takes no new command on the connection until PQgetResult has returned null.
    while ((r = PQgetResult(pg)))
        PQclear(r);
    return ok || setError(error, e);
}

QStringList userRoute(const ServerUser& user, const QStringList& statements)
{
    DbError e;
    std::unique_ptr<Connection> sessions[2];
    for (auto& session : sessions) {
        session = logInAs(user.id, user.password, &e);
        if (!session)
            return {QStringLiteral("no session: ") + e.message()};
    }
    // Follows the text of the route, not the server's state: a statement starting with BEGIN sets
    // its session's flag, one starting with COMMIT clears it.
    bool inTransaction[2] = {false, false};
    QStringList refusals;
    for (QString sql : statements) {
        sql.replace(QLatin1String("%USER%"), user.id);
        const int s = sql.startsWith(QLatin1String("2:")) ? 1 : 0;
        if (s == 1)
            sql = sql.mid(2);
        Connection& cn = *sessions[s];
        // COMMIT gets no savepoint, because it would end with the transaction and leave nothing to
        // release.
        const bool step = inTransaction[s] && !sql.startsWith(QLatin1String("COMMIT"));
        if (step)
            cn.exec(QStringLiteral("SAVEPOINT route"));
        const bool ran =
            sql.startsWith(QLatin1String("COPY ")) ? copyFromStdin(cn, sql, &e) : cn.exec(sql, {}, &e);
        if (!ran)
            refusals << sql.section(QLatin1Char('\n'), 0, 0) + QStringLiteral(": ") + e.number +
                            QLatin1Char(' ') + e.text.section(QLatin1Char('\n'), 0, 0);
        // After an error PostgreSQL refuses everything in the transaction until it is rolled back
        // to a savepoint.
        if (step)
            cn.exec(ran ? QStringLiteral("RELEASE route") : QStringLiteral("ROLLBACK TO SAVEPOINT route"));
        if (sql.startsWith(QLatin1String("BEGIN")))
            inTransaction[s] = true;
        else if (sql.startsWith(QLatin1String("COMMIT")))
            inTransaction[s] = false;
        e = DbError();
    }
    return refusals;
}

bool waitingForALock(qint64 pid, bool orAsleep)
{
    return pid != 0 &&
           number(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ? AND (wait_event_type = "
                                 "'Lock' OR (?::integer = 1 AND wait_event = 'PgSleep'))"),
                  {pid, orAsleep ? 1 : 0}) == 1;
}

SessionAside::SessionAside(const QString& name, const DataSource& source, const QString& password,
                           std::function<QString(Connection&)> work)
{
    m_thread.reset(QThread::create([this, name, source, password, work = std::move(work)] {
        // Created inside the thread, since Qt lets a database connection be used only by the
        // thread that made it.
        Connection cn(name, source);
        if (!password.isEmpty())
            cn.setPassword(password);
        cn.setOpenHook(&VEKDatEnv::prepareConnection);
        DbError e;
        if (!cn.open(&e)) {
            m_outcome = e.message();
            return;
        }
        // On other engines the pid stays 0, which waitingForALock answers with false without a
        // query.
        if (cn.engine() == Engine::PostgreSQL)
            m_pid = cn.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        m_outcome = work(cn);
    }));
    m_thread->start();
}

namespace {

DataSource loginOf(const ServerUser& user)
{
    DataSource ds = userlessDataSource();
    ds.user = roles::roleName(user.id);
    return ds;
}

} // namespace

SessionAside::SessionAside(const QString& name, const ServerUser& user,
                           std::function<QString(Connection&)> work)
    : SessionAside(name, loginOf(user), user.password, std::move(work))
{}

SessionAside::~SessionAside()
{
    // The thread writes to members of this object, so it must end first. The wait has no limit: a
    // test has to let go of the lock the work needs before this runs.
    m_thread->wait();
}

bool SessionAside::seenWaiting(bool orAsleep)
{
    bool waiting = false;
    waitUntil([&] {
        waiting = !m_thread->isFinished() && waitingForALock(m_pid.loadRelaxed(), orAsleep);
        return waiting || m_thread->isFinished();
    });
    return waiting;
}

bool SessionAside::endedWithin(int ms)
{
    return m_thread->wait(ms);
}

QString SessionAside::outcome()
{
    // On a timeout m_outcome is left unread, as the thread may still write it.
    if (!m_thread->wait(kWaitMs))
        return QStringLiteral("the other session did not end within %1 s").arg(kWaitMs / 1000);
    return m_outcome;
}

} // namespace vek::test
