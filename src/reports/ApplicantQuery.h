#pragma once

#include "MisReports.h"
#include "ReportCommon.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QString>

namespace vek {

// The applicant query: which applications stand at a stage of the pipeline and are not yet
// registered. A generation refills this connection's tmpAppQueryRep; the stage's report (and the
// Applicant Status report later) prints it.
namespace appquery {

enum class Stage
{
    ChecklistComplete,     // OptComp: current status 15, no approved class
    BoardPaperGenerated,   // optBrdPapGen: 20, not approved
    SubmittedToManagement, // OptSubToMgm: 25, not approved
    SubmittedToBoard,      // OptSubToBrd: 35
    ApprovedNotRegistered  // OptAppNotReg: 40, its second meeting a board meeting
};

// The status code an application must have as its current status to be listed at `stage`.
int stageCode(Stage stage);

// Empties tmpAppQueryRep and fills it with the applications at `stage`, in one transaction and one
// statement: the stage's candidates whose current status (highest code of the latest date) is the
// stage's code and that no registration row matches by contractor, main type, approved class and
// application type (an application without an approved class is not registered). At the last stage
// the application's second meeting by date (ties by serial) must be a board meeting. After a
// failure the previous rows stay.
bool RefillAppQueryRep(Connection& connection, Stage stage, DbError* error);

// The statements of that refill, the emptying first.
QList<Statement> refillStatements(Stage stage);

// Empties tmpAppQueryRep.
bool ClearAppQueryRep(Connection& connection, DbError* error);

// The stage's report over the work table: template, Head formula and selection.
misreports::Request stageRequest(Stage stage);

} // namespace appquery

} // namespace vek
