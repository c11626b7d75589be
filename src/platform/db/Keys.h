#pragma once

#include "Connection.h"

#include <optional>

namespace vek {

// New keys that keep the table-wide maximum plus one. The key is taken inside the caller's
// transaction, after a transaction-level lock on the table's keys (PostgreSQL; SQLite's write
// transaction already serialises writers), so users saving at once take their keys in turn
// instead of clashing. The primary key stays the guard: when another user took the same key
// first, the insert is retried with the next one, so nothing collides and nothing is lost.
// When the check for such a clash fails itself, that failure is reported.
//
// `insert` runs the INSERT with the given key and reports its error. `scopeSql` (code text, never
// user text) limits the maximum to the rows of one parent, e.g. "npCtrId = ?" with `scopeValues`;
// it is empty for a table-wide key. `alsoHeldBy` names tables whose rows carry the same key in a
// column of the same name without being rows of `table` (a contractor id that the register's rows
// carry as well): their largest value counts too, whatever the scope, so that the new key is none
// of theirs either.
std::optional<qint64> insertWithNextKey(Connection& connection, const QString& table,
                                        const QString& keyColumn,
                                        const std::function<bool(qint64 key, DbError*)>& insert,
                                        DbError* error = nullptr, const QString& scopeSql = QString(),
                                        const QVariantList& scopeValues = {},
                                        const QStringList& alsoHeldBy = {});

// The largest value of a column plus one (the key a new row would take now), over `table` (within
// the scope) and the tables of `alsoHeldBy`. Reserves nothing.
std::optional<qint64> nextKey(Connection& connection, const QString& table, const QString& keyColumn,
                              DbError* error = nullptr, const QString& scopeSql = QString(),
                              const QVariantList& scopeValues = {}, const QStringList& alsoHeldBy = {});

// Locks a parent row for the rest of the transaction, so serial numbers within it are taken one
// user at a time. SQLite's write transaction already excludes other writers.
bool lockRow(Connection& connection, const QString& table, const QString& whereSql,
             const QVariantList& values, DbError* error = nullptr);

// A text that a row holds for a moment in a unique column while the texts of several rows are
// swapped in one transaction: made from the table and the row's key, so it is unique and no
// user types it.
QString uniquePlaceholder(const QString& table, const QVariantList& key);

// How many of the program's named locks one transaction of a user holds at most on the server
// (vek_lock_names refuses a new one beyond, in words): a share of the lock table apart from the
// relations a session may read, which README's sizing of the server adds it to.
inline constexpr int kNamedLocksPerTransaction = 64;

// Locks a name for the rest of the caller's transaction: every other transaction that locks the
// same name waits until this one ends. A save that decides by reading other rows (a duplicate
// test, an id found by name) locks the name of what it decides on before it reads. PostgreSQL
// takes it through the owner's vek_lock_name (migration 0320): a transaction-level lock on a
// 64-bit hash of the name (names compare exactly), of which one user's transaction holds a bounded
// number; SQLite's write transaction already excludes other writers. Refused outside a
// transaction, where the lock would end at once.
bool lockName(Connection& connection, const QString& name, DbError* error = nullptr);

} // namespace vek
