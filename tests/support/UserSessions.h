#pragma once

// Sessions of the server's users as the database's own client opens them: a login as a user, and a
// user's route of statements typed one after the other, as in psql.

#include "TestSupport.h"

#include <QStringList>
#include <memory>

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

} // namespace vek::test
