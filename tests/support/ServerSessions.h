#pragma once

#include "TestSupport.h"

#include <QStringList>
#include <memory>

// Sessions of the server's users (setUpServerUsers) on the current test database, as a user would
// open them with the server's own client: for tests of what the server lets a user do.
namespace vek::test {

// A connection that logs in as the user with the password (its open checks that the schema is up to
// date, as the program's does), or nothing when the server refuses, with its reason in `error`.
std::unique_ptr<Connection> logInAs(const QString& userId, const QString& password, DbError* error = nullptr);

// Runs a COPY ... FROM STDIN statement whose rows follow it, a line each after its first line, as
// psql sends them (the driver has no way to); false with the server's reason in `error`.
bool copyFromStdin(Connection& cn, const QString& statement, DbError* error);

// A user's route in psql: his statements, one after the other, each in a savepoint of its own
// inside a transaction (a refused step spoils nothing of what he did before it), "2:" in a second
// session of his; a COPY ... FROM STDIN carries its rows on the lines after it. What the server
// refused, a line each: the statement and the first line of its reason.
QStringList userRoute(const ServerUser& user, const QStringList& statements);

} // namespace vek::test
