#pragma once

#include "MisReports.h"
#include "ReportCommon.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QDateTime>
#include <optional>

namespace vek {

// The query window's three reports: the applications received in a year (or their status
// histories), the applications grouped by category, region or class over this connection's
// tRegSamp, and the work opportunities per class over this connection's tmpWkOppQRCar and
// tmpWkOppQRSe. Each refill empties and fills its work tables in one transaction with set-based
// statements; after a failure the earlier rows stay.
namespace queryrep {

// The Applications Submitted tab's answers; an empty id adds no term.
struct ApplicationAnswers
{
    int year = 2003;
    std::optional<qint64> applTypeId;
    std::optional<qint64> categoryId;
    std::optional<qint64> classId;
    std::optional<qint64> statusCode; // the current status the applications must have
    bool statusList = false;          // chkAppStatus: the status histories of the year instead
};

misreports::Request applicationsRequest(const ApplicationAnswers& answers);

enum class Grouping
{
    None,
    Category,
    Region,
    Class
};

// Refills tRegSamp with one row per application: its contractor and serial, category and applied
// class, the region of its own firm row, and the label of `grouping` (empty for None).
bool RefillRegSamp(Connection& connection, Grouping grouping, DbError* error);
QList<Statement> regSampStatements(Grouping grouping);

// The grouped report over tRegSamp; `year` only heads the page.
misreports::Request groupedRequest(Grouping grouping, int year, const QDateTime& serverTime);

struct WorkOpportunity
{
    int fromYear = 2003;          // carried over: begun in this year, finished after it
    int inYear = 2003;            // secured: begun in this year
    std::optional<qint64> typeId; // the contractor type whose classes are marked
    QString typeText;
};

// Refills tmpWkOppQRCar and tmpWkOppQRSe with one row per active class: how many projects of the
// year its local (category 1) and foreign (category 2) contractors carried over or secured, each
// project counted for the class of the contractor's first registration of that category by
// registration number; a class where a local contractor of the chosen type counted is marked.
bool RefillWorkOpportunityTables(Connection& connection, const WorkOpportunity& answers, DbError* error);
QList<Statement> workOpportunityStatements(const WorkOpportunity& answers);

misreports::Request workOpportunityRequest(const WorkOpportunity& answers, const QDateTime& serverTime);

} // namespace queryrep

} // namespace vek
