#pragma once

// What the program writes on a PostgreSQL server, against the rights the groups of users are
// granted (platform/db/UserRights.h): each right the list proves by a recorded run must be used by
// a write of that run, and each write of a run as a user must be one his rights allow.

#include "WriteWatcher.h"

#include "platform/db/UserRights.h"

#include <QList>
#include <QStringList>

namespace vek::test {

// From now on, what the program writes and the rows it locks on PostgreSQL, through any connection
// of the test process and from any thread, are recorded, each statement as WriteWatcher::rightsUsedBy
// reads it, with the server user its connection logged in as. A statement is the program's when the
// code that hands it to the connection is the program's (a store, a window, the tools' code), not a
// test's own (sql(), a fixture, the generator that fills an office). The test program starts it for
// every suite.
void recordProgramWrites();

// What the program wrote since the test program started: through every connection, or through the
// connection named `connection`.
QList<WriteWatcher::RightUse> programWrites(const QString& connection = QString());

// What the program wrote since the test program started on the sessions of the clerk of
// signInAsAClerk, signed in as him: the writes that prove a right of the users.
QList<WriteWatcher::RightUse> clerksWrites();

// The rights of `grantee` that the list proves by `proof` and that no write of `written` uses, in
// words (the privilege, the column, the table and why the list has it): an INSERT or UPDATE column
// no write names, a DELETE no write sends.
QStringList rightsUnused(roles::Grantee grantee, const QString& proof,
                         const QList<WriteWatcher::RightUse>& written);

// The writes of `written` on the schema's tables `tables` (a session's temporary tables are none of
// them) that the rights of `grantee` do not allow, in words, with the statement: a column the list
// does not give, a delete it does not give, a row lock on a table of which no column may be updated
// (PostgreSQL asks that right of a lock), a statement whose writes cannot be read.
QStringList writesNotAllowed(roles::Grantee grantee, const QList<WriteWatcher::RightUse>& written,
                             const QStringList& tables);

// The schema's tables and views, in lower case, as the current test database has them.
QStringList schemaTables();

// For the last test function of a suite that proves rights of the users (roles::proof "suite:NAME"):
// fails the test, naming them, when what the program wrote in the suite's tests on PostgreSQL as
// the clerk of signInAsAClerk (clerksWrites()) leaves such a right unused, and when the program
// wrote there only as another user (the database's owner proves no right: the server lets him do
// anything); skips it when the program wrote nothing there (the suite ran on SQLite alone, or this
// function alone).
void verifyTheSuiteUsesItsRights(const QString& suite);

} // namespace vek::test
