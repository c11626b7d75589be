#pragma once

#include "BoardStores.h"

#include <QList>
#include <QSet>
#include <QString>
#include <utility>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

namespace vek {

class EditGuard;
class FlexGrid;

namespace xtext::board {
inline const QString kCheckTitle = QStringLiteral("VEK Registration System");
inline const QString kSaved = QStringLiteral("Transaction completed successfuly");
inline const QString kSelectApplicants = QStringLiteral("&Select the Applicant(s) :");
inline const QString kDate = QStringLiteral("Date :");
inline const QString kBackdated = QStringLiteral(
    "The date is earlier than the latest status of these applications, so nothing was saved:\n%1");
inline const QString kAlreadyMoved =
    QStringLiteral("These applications have already moved past this stage and were left as they are:\n%1");
inline const QString kUndecided =
    QStringLiteral("These applications have no decision and were not saved: choose Approved, Rejected or "
                   "Re-Evaluate in the Decision column and save again:\n%1");
inline const QString kApprovedWithoutClass = QStringLiteral(
    "These applications were decided Approved without a class: the decision is recorded, but they stay "
    "pending until the class approved is chosen in the Class Recommended column and saved:\n%1");
inline const QString kOtherLocationSubmission = QStringLiteral(
    "These applications belong to another location and were not recorded here: a clerk of that location "
    "submits them, and that location's own meeting decides them:\n%1");
// The line under the submission grid after a search: %1 the body ("Management", "Board"), %2 each
// location with how many of its applications wait, "BR2 (2), BR3 (1)".
inline const QString kOtherLocationsToSubmit = QStringLiteral(
    "Applications of other locations waiting to be submitted to the %1 are not listed here: a clerk of "
    "each location submits its own applications, and that location's own meeting decides them. "
    "Waiting: %2");
// The line under the decision grid after a search, naming the locations whose applications wait for
// the body and are not offered here (arguments as above).
inline const QString kOtherLocationsWaiting = QStringLiteral(
    "Applications of other locations waiting for the %1 are not listed here: each is decided by a "
    "clerk of its own location, in that location's meeting. Waiting: %2");
// After a save that met a rename: the applications whose reference another user changed since the
// list was read, each "listed (now carried)"; what the save recorded for them is under the new one.
inline const QString kRenamedMeanwhile =
    QStringLiteral("Another user changed the reference numbers of these applications since they were listed; "
                   "what was saved for them is recorded under their new numbers:\n%1");
inline const QString kManagement = QStringLiteral("Management");
inline const QString kBoard = QStringLiteral("Board");
inline const QString kOtherLocationDecision =
    QStringLiteral("These applications belong to another location and were not recorded: a clerk of that "
                   "location records their decisions, in its own meeting:\n%1");
} // namespace xtext::board

// What the two board windows share: the pending list in their grid, the date picker, the body
// options and the messages after a save.
namespace boardwindow {

// The columns a list fills in a window's grid: name, reference (or type), class applied, class
// recommended, and, for the decision window, the application key in the hidden columns 6 and 7.
// Every row also carries its key as row data.
void fillGrid(FlexGrid* grid, PendingList list, const QList<PendingApplication>& rows);
// The window's grid `msfGrid`: one heading row, a fixed first column, the columns' headings and
// widths (twips), the columns sharing the grid's width in proportion to those widths.
FlexGrid* makeGrid(QWidget* parent, const QString& toolTip, const QStringList& headings,
                   const QList<int>& widths);
// Empties the grid to its heading row.
void clearGrid(FlexGrid* grid);
// The line under a board window's grid (`lblOtherLocations`), hidden until a list names other
// locations.
QLabel* makeOtherLocationsLine(QWidget* parent);
// The applications of `all` at the location `locCode` (less those `skip` holds by contractor id and
// serial); `elsewhere` receives the other locations' waiting ones counted by location, "BR2 (2),
// BR3 (1)" in the order of the locations' codes, or nothing when none waits elsewhere.
QList<PendingApplication> atLocation(const QList<PendingApplication>& all, const QString& locCode,
                                     QString* elsewhere, const QSet<std::pair<qint64, qint64>>& skip = {});
// Shows on `line` where the applications of other locations waiting on `list` are and who acts on
// them (`elsewhere` as atLocation gives it); hides it when none waits elsewhere.
void showOtherLocations(QLabel* line, PendingList list, const QString& elsewhere);
// Runs the pending list of the signed-in location into the grid, and names on `line` the other
// locations whose applications wait on it: a database error through ShowDbError, an empty list
// with its message (when `sayEmpty`). The grid is emptied first.
void search(FlexGrid* grid, QLabel* line, PendingList list, bool sayEmpty = true);
// Reads the pending list again for `line` alone, leaving the grid as it is.
void refreshOtherLocations(QLabel* line, PendingList list);
// The key a grid row carries.
AppKey rowKey(const FlexGrid* grid, int row);

// "dd/MM/yyyy" picker with a calendar pop-up, set to today.
QDateEdit* makeDatePicker(QWidget* parent, const QString& toolTip);
// The edit guard of a board window over its buttons New, Edit, Delete, Save, Cancel (in that
// order): the states of the viewing mode and of the adding and editing modes, close and Esc refused
// while Save is enabled ("Click Save/Cancel before proceeding"), Cancel acting unchecked.
EditGuard* makeGuard(QWidget* window, const QList<QPushButton*>& buttons, const QString& viewing,
                     const QString& entering);
// A frame with the two options of the bodies; the first is selected.
QGroupBox* makeBodyFrame(QWidget* parent, const QString& caption, const QString& mgmtTip,
                         const QString& boardTip, QRadioButton** optMgmt, QRadioButton** optBoard);
// The picture button that runs the list.
QPushButton* makeSearchButton(QWidget* parent);

// Tells the user what a save left out or why it refused; after a save, "Transaction completed
// successfuly". A failure goes through ShowDbError. True when the save landed.
bool report(const BoardSaveOutcome& outcome, const DbError& error, const QString& otherLocationText);

} // namespace boardwindow

} // namespace vek
