#pragma once

#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <optional>

namespace vek {

// The stages of an application on its way through the management and the board, as status codes
// of its history in regAppStatuses.
namespace appstatus {
inline constexpr int kEvaluated = 20;
inline constexpr int kSubmittedToManagement = 25;
inline constexpr int kManagementDecision = 30;
inline constexpr int kSubmittedToBoard = 35;
inline constexpr int kBoardDecision = 40;
} // namespace appstatus

// The contractor status event that keeps an application off the decision lists.
inline constexpr int kBlockingContractorStatus = 10;

// An application identified by its status history.
struct AppKey
{
    qint64 ctrId = 0;     // npCtrId
    qint64 regProcId = 0; // npRegProcId
    friend bool operator==(const AppKey&, const AppKey&) = default;
};

// The current status of an application: the highest status code among its status rows of the
// latest status date. A row of a higher code dated earlier does not count. Nullopt when the
// application has no status row (or on an error, which `error` then holds).
std::optional<int> GetCurrentAppStatus(Connection& connection, const AppKey& key, DbError* error = nullptr);

// Whether the application may be decided on: false when it has no regProcessing row, or when the
// contractor status events of the latest date of its exact reference number (events of longer
// references that begin with it included) hold code 10. No event at all passes.
bool CheckContractorStatus(Connection& connection, const AppKey& key, DbError* error = nullptr);

// The four pending lists of the board windows.
enum class PendingList
{
    ManagementSubmission, // current status 20
    BoardSubmission,      // current status 30
    ManagementDecision,   // current status 25, contractor status checked
    BoardDecision         // current status 35, contractor status checked
};

// The current status an application must have to be on `list`.
int wantedStatus(PendingList list);
// Whether `list` belongs to the decision window (and so checks the contractor status).
bool isDecisionList(PendingList list);
// "There are no Applications pending to be ..." of `list`.
QString emptyListMessage(PendingList list);

// One application waiting at a stage, as the board windows list it. Texts are trimmed; a code
// without a row shows as an empty description.
struct PendingApplication
{
    AppKey key;
    QString locCode;
    qint64 applTypeId = 0;
    QString refNo;
    QString appName;
    qint64 typeId = 0;
    QString typeText;
    std::optional<qint64> classApplied;
    QString classAppliedText;
    std::optional<qint64> classApproved; // the recommended class, or the class of a decision
    QString classApprovedText;
};

// The applications of every location whose current status is the one `list` waits for and that
// have a status row of that code recorded for their own application type, once each, ordered by
// applicant name (then by key, so both engines give one order). One statement, whatever the
// number of applications. False on a database error.
bool listPending(Connection& connection, PendingList list, QList<PendingApplication>* rows,
                 DbError* error = nullptr);
// The one statement of `list`; it takes wantedStatus(list) twice as its values.
QString pendingListSql(PendingList list);

// The current status of every application as a table for a FROM clause, with the columns npCtrId,
// npRegProcId and code: the highest code among its status rows of its latest status date (the rule
// of GetCurrentAppStatus, set-based). An application without status rows has no row.
QString currentStatusTable();

} // namespace vek
