/*
 * Reads the latest dated status of one application with a single query, leaving the caller to tell
 * no rows from a database error.
 */
#include "StatusHistory.h"

#include "platform/db/SqlValues.h"

namespace vek {

std::optional<LatestStatus> latestStatus(Connection& connection, qint64 ctrId, qint64 regProcId,
                                         int belowCode, DbError* error)
{
    const QString rows = QStringLiteral("npCtrId = ? AND npRegProcId = ? AND dStatus_date IS NOT NULL AND"
                                        " (? = 0 OR npStatusCode < ?)");
    // The row filter stands twice in the statement, so its four values are bound twice, eight in
    // all; belowCode feeds both the zero test and the limit.
    const QVariantList key{ctrId, regProcId, belowCode, belowCode};
    bool found = false;
    DbError e;
    const QVariantList row = connection.firstRowKept(
        QStringLiteral(
            "SELECT dStatus_date, MAX(npStatusCode) FROM regAppStatuses WHERE %1 AND dStatus_date ="
            " (SELECT MAX(dStatus_date) FROM regAppStatuses WHERE %1) GROUP BY dStatus_date")
            .arg(rows),
        key + key, &e, &found);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    if (!found || row.size() < 2)
        return std::nullopt;
    return LatestStatus{toDate(row.at(0)), row.at(1).toInt()};
}

} // namespace vek
