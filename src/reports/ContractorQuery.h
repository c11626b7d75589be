#pragma once

#include "MisReports.h"

#include <QDate>
#include <QDateTime>
#include <optional>

namespace vek {

// The registered-contractors query: lists of the active registrations up to a year, grouped one
// way, the list of every active registration as of today, and the list narrowed by the selection
// criteria. Each button's run is built here from its answers alone.
namespace ctrquery {

enum class Grouping
{
    Category,    // chkContCat
    Type,        // chkContType
    Class,       // chkContClass
    Region,      // chkContRegion
    Application, // optContAppl
    AsOfDate     // OptGenCtrLst: every active registration, as of the workstation's date
};

// The List tab's run: the grouping's template and heading over the active registrations whose
// registration year is `year` or earlier. AsOfDate heads the list with `today` (the workstation's
// date) and selects on the active flag alone.
misreports::Request listRequest(Grouping grouping, int year, const QDate& today, const QDateTime& serverTime);

// The Selection Criteria tab's answers: each id is empty for "All".
struct Criteria
{
    int year = 2003;
    std::optional<qint64> classId;
    std::optional<qint64> typeId;
    std::optional<qint64> categoryId;
    std::optional<qint64> regionId;
    std::optional<qint64> applTypeId;
};

misreports::Request criteriaRequest(const Criteria& criteria, const QDateTime& serverTime);

inline const QString kAll = QStringLiteral("All");

} // namespace ctrquery

} // namespace vek
