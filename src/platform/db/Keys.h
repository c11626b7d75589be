#pragma once

#include "Connection.h"

#include <optional>

namespace vek {

// New keys that keep the table-wide maximum plus one. The key is taken inside the caller's
// transaction and guarded by the primary key: when another user took the same key first, the
// insert is retried with the next one, so two users saving at once never collide and nothing
// is lost.
//
// `insert` runs the INSERT with the given key and reports its error. `scopeSql` (code text, never
// user text) limits the maximum to the rows of one parent, e.g. "npCtrId = ?" with `scopeValues`;
// it is empty for a table-wide key.
std::optional<qint64> insertWithNextKey(Connection& connection, const QString& table, const QString& keyColumn,
                                        const std::function<bool(qint64 key, DbError*)>& insert,
                                        DbError* error = nullptr, const QString& scopeSql = QString(),
                                        const QVariantList& scopeValues = {});

// The largest value of a column plus one (the key a new row would take now). Reserves nothing.
std::optional<qint64> nextKey(Connection& connection, const QString& table, const QString& keyColumn,
                              DbError* error = nullptr, const QString& scopeSql = QString(),
                              const QVariantList& scopeValues = {});

// Locks a parent row for the rest of the transaction, so serial numbers within it are taken one
// user at a time. SQLite's write transaction already excludes other writers.
bool lockRow(Connection& connection, const QString& table, const QString& whereSql, const QVariantList& values,
             DbError* error = nullptr);

} // namespace vek
