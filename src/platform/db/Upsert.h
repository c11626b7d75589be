#pragma once

#include "Connection.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

namespace vek {

// Writes rows by their natural key in one statement: a row whose key is already stored gets the
// values of `updateColumns` (the other columns of the stored row stay as they are), every other
// row is inserted whole. Two users writing the same keys at once both land, row by row, without a
// duplicate-key error. Each row gives the values of `columns` in order; no two rows may share a
// key. A row whose key is stored and that changes none of its values but the stamp (who saved it and
// when) is not written: the stored row keeps its stamp. The table and column names must be plain
// names. Runs in the caller's transaction, if any.
bool upsertRows(Connection& connection, const QString& table, const QStringList& columns,
                const QStringList& keyColumns, const QStringList& updateColumns,
                const QList<QVariantList>& rows, DbError* error = nullptr);

// The " ON CONFLICT (keys) DO UPDATE SET c = excluded.c, ..." clause of such a statement, for a
// caller that inserts the rows of a query. Empty when a name is not a plain name.
QString upsertClause(const QStringList& keyColumns, const QStringList& updateColumns);

} // namespace vek
