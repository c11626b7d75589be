#pragma once

#include "Connection.h"

#include <QStringList>

// Who holds a lock that a wait on a PostgreSQL server gave up on, as the server's lists of locks
// and sessions (pg_locks, pg_stat_activity) tell anyone: the users whose sessions hold it, each
// once and in order, the asking session's own and the server's workers (which have no user) left
// out. Asked on a session that can still run a statement (the wait's own once its transaction has
// ended, or another); in words by lockHolderWords (DbError.h). An empty list where the server tells nobody
// (the holder let go meanwhile) or cannot be asked. Each reads only; nothing is changed.
namespace vek {

// Those holding a lock beyond reading (what a change or LOCK TABLE takes) on the table `table` of
// this database, or on a catalogue the server shares between databases; with `readers`, those
// holding any lock of it, reading included (what a change of the table's definition waits for).
QStringList tableLockHolders(Connection& connection, const QString& table, bool readers = false);

// Those holding the advisory lock of the single-number key `key` in this database (the migration
// lock; the program's named locks are of the two-number form, whose holders vek_named_lock names).
QStringList advisoryLockHolders(Connection& connection, qint64 key);

// Those holding the row `tuple` ("(0,1)", as the server's context of a wait names it) of the table
// `table` of the schema, which the asking user may read, for the session of the server's process
// `waiter` (0: none known) that waited for it: the transaction that locked or changed it, a
// savepoint's (a subtransaction's) that is still open included; where several transactions share
// a lock of it, each of them (a savepoint's locking a row its own transaction locked before makes
// two); for a row a savepoint locked or changed that has ended since (released: its lock passed to
// its transaction), the one user whose open transactions, begun before that savepoint's, lock or
// change rows of the table, the waiter's apart (nobody where they are several). Only the server's
// lists of locks and of multiple lockers are read, which tell every user what the list of sessions
// tells only of his own.
QStringList rowLockHolders(Connection& connection, const QString& table, const QString& tuple,
                           int waiter = 0);

} // namespace vek
