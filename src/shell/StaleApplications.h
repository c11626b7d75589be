#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <optional>

namespace vek {

// Gives every stalled application one status row 45 (stale) in regAppStatuses. Stalled: still
// undecided (no approved class), not a temporary registration (type 13), with at least one status
// row other than 45, received more than 365 days ago, not (yet) a registered contractor under its
// contractor id, name, type and applied class, and without a status row that carries its
// reference number as document reference. The row carries the application's own location, the
// signed-in user and today's date; being stored with the reference number, it is written once
// only. All applications of every location are looked at, in one transaction; an error is
// reported with ShowDbError and writes nothing.
void MarkStaleApplications();

// The same, as on `today`. Returns the number of rows written, or -1 after a reported error.
int MarkStaleApplications(const QDate& today);

// The sweep on `connection` as on `today`, stamped with `userId`, in one transaction: the number
// of rows written, or nothing (with `error`) after a failure, which leaves nothing written. Two
// copies sweeping at once write each stale row once.
std::optional<int> markStaleApplications(Connection& connection, const QDate& today, const QString& userId,
                                         DbError* error = nullptr);

} // namespace vek
