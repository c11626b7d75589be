#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <optional>

namespace vek {

// The status the Board Paper writes once an application is evaluated; the codes below it are
// those of its way to the evaluation (received, checklist complete).
inline constexpr int kEvaluatedStatus = 20;

// Where an application stands in its status history (regAppStatuses, by contractor and serial;
// location and type are not matched): the date of its latest status rows and the highest code
// among the rows of that date, its current status.
struct LatestStatus
{
    QDate date;
    int code = 0;
};

// The latest status of an application among its rows of codes below `belowCode` (every row when
// 0), read in the caller's transaction. Nullopt when it has no such row with a date, and on a
// database error (then in `error`).
std::optional<LatestStatus> latestStatus(Connection& connection, qint64 ctrId, qint64 regProcId,
                                         int belowCode = 0, DbError* error = nullptr);

} // namespace vek
