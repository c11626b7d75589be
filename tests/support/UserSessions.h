#pragma once

// Sessions of the server's users as the database's own client opens them: a login as a user, and a
// user's route of statements typed one after the other, as in psql.

#include "TestSupport.h"

#include <QAtomicInteger>
#include <QStringList>
#include <functional>
#include <memory>

class QThread;

namespace vek::test {

// A connection that logs in as the user with the password (migrating the database as the program
// does), or nothing when the server refuses.
std::unique_ptr<Connection> logInAs(const QString& userId, const QString& password, DbError* error = nullptr);

// What a statement comes to in a session: its first value, "done" for a statement without rows,
// or "refused" with the SQLSTATE and the first line of the server's reason.
QString outcomeOf(Connection& cn, const QString& sql);

// Runs a COPY ... FROM STDIN statement whose rows follow it, a line each after its first line, as
// psql sends them (the driver has no way to); false with the server's reason in `error`.
bool copyFromStdin(Connection& cn, const QString& statement, DbError* error);

// A user's route in psql: his statements, one after the other, each in a savepoint of its own
// inside a transaction (a refused step spoils nothing of what he did before it), "2:" in a second
// session of his; a COPY ... FROM STDIN carries its rows on the lines after it, and %USER% in a
// statement stands for his user id (as the program stamps his rows). What the server refused, a
// line each: the statement and the first line of its reason.
QStringList userRoute(const ServerUser& user, const QStringList& statements);

// Whether the server's session `pid` is waiting for a lock now (pg_stat_activity names a lock as what
// it waits for): the sign that a test of two sessions at once waits for, never a fixed pause. With
// `orAsleep`, also while it sleeps on the server (pg_sleep: a wait between tries, holding nothing).
bool waitingForALock(qint64 pid, bool orAsleep = false);

// Another user's work on the current test database, run in a thread of its own on a connection of its
// own, while the test's session holds a transaction open: the test waits until the work is seen
// waiting for a lock (or has ended without waiting), lets go, and reads what the work came to. The
// connection is opened as the program opens its own (migrated, with its work tables), to `source`;
// `password` is the password of the user `source` names, or empty for the session's own login.
class SessionAside
{
public:
    SessionAside(const QString& name, const DataSource& source, const QString& password,
                 std::function<QString(Connection&)> work);
    // As a server's user: his login on the current test database.
    SessionAside(const QString& name, const ServerUser& user, std::function<QString(Connection&)> work);
    ~SessionAside();
    SessionAside(const SessionAside&) = delete;
    SessionAside& operator=(const SessionAside&) = delete;

    // Waits until the work is seen waiting for a lock on the server (true), or has ended (false). On
    // SQLite, whose writers take turns at the database, false once it has ended. With `orAsleep`,
    // sleeping on the server between its tries counts as waiting too.
    bool seenWaiting(bool orAsleep = false);
    // Whether the work ends within `ms`: for SQLite, whose writer waits for another inside the database
    // library, where no sign of the wait is shown.
    bool endedWithin(int ms);
    // Waits for the work's end: what it reported ("" when it went through), or why its connection
    // could not be opened.
    QString outcome();

private:
    std::unique_ptr<QThread> m_thread;
    QAtomicInteger<qint64> m_pid = 0;
    QString m_outcome;
};

} // namespace vek::test
