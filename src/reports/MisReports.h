#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace vek {

class crptVekReg;
class frmMISReport;

// The management reports of the M&IS Reports menu: registered contractors (mnuRegCtr), the menu's
// own items (mnu_MISRep), application details (mnu_MISRep1), application status (mnu_MISRep5) and
// deletions (mnu_MISRep15). Each printing item is an entry of items(); buildRequest turns an entry
// and the answers of its dialog into the template, the formulas and the selection of its run, so
// that what a report prints is decided without a window.
namespace misreports {

enum class Menu
{
    RegCtr,  // mnuRegCtr
    MISRep,  // mnu_MISRep
    MISRep1, // mnu_MISRep1
    MISRep5, // mnu_MISRep5
    MISRep15 // mnu_MISRep15
};

// The control array of a menu ("mnu_MISRep1").
QString menuName(Menu menu);

// How an item asks before it prints.
enum class Ask
{
    Master,    // frmMasterReport: the destination only
    MIS,       // frmMISReport: dates, a list, the destination
    Reference, // frmContDetrpt: a reference number and the destination
    Nothing,   // runs at once (multiple registration)
    Window     // opens a window of the reports by its class name, modally
};

struct Item
{
    Menu menu;
    int index;
    QString caption;
    Ask ask;
    QString heading;       // the dialog's heading, or the class name of the window an item opens
    QString date1Label;    // lblDate1 ("" keeps dtpDate1 hidden)
    QString date2Label;    // lblDate2 ("" keeps dtpDate2 hidden)
    QString listLabel;     // lblLabel3 with dcb3 ("" keeps them hidden)
    bool regions = false;  // dcb3 lists the regions (else, with a label, the document kinds)
    bool today = false;    // both pickers start at today's date
    bool noDate = false;   // the From and To pickers may be left without a date
    QString templateFile;  // as the reports name it, under the program's folder
    QString windowOptions; // the window options set, in order ("BDEA")
    bool modeless = false; // the window opens as one of its own beside the main window
};

// Every item of the five menus that prints or opens a window, in menu order.
const QVector<Item>& items();
const Item* item(Menu menu, int index);

// What the dialog answered, and what the run adds of its own.
struct Answers
{
    QDate date1;          // dtpDate1; invalid when the picker holds no date
    QDate date2;          // dtpDate2; invalid when the picker holds no date
    QString listText;     // the text of dcb3
    QVariant listValue;   // the bound value of dcb3 (a region's code, a document kind's id)
    QDateTime serverTime; // the database server's time of the run
    QList<qint64> ctrIds; // multiple registration: the contractors found
};

// One run of the report control: set in this order after ResetReport.
struct Request
{
    QString templateFile;
    QStringList formulas; // formula 1, 2, ... as the texts "Name='value'"
    QString selection;
    QString windowOptions;
    QString variant;   // a named data variant of the template, "" for its own data
    bool reset = true; // ResetReport first, and window state 2
    bool operator==(const Request&) const = default;
};

Request buildRequest(const Item& item, const Answers& answers);

// The texts the requests are made of.
QString dateTerm(const QDate& date);   // "date(2003,1,31)"
QString periodDate(const QDate& date); // "31/01/2003"
QString monthYear(const QDate& date);  // "January 2003", English whatever the locale

// The contractors that hold an active registration and more than one registration, active or
// not, by id. One statement.
bool multipleRegistrationIds(Connection& connection, QList<qint64>* ids, DbError* error);

// Refills this connection's tmpBrdSubDet with the one application the Contractor Details report
// prints: the reference (trimmed) and its contractor (0 when no application bears it). One
// transaction; after a failure the previous rows stay.
bool RefillBrdSubDet(Connection& connection, const QString& refNo, DbError* error);

// Runs `request` on `rpt` at `destination`, with window state 2.
bool runRequest(crptVekReg& rpt, const Request& request, int destination, DbError* error);

// The answers of a parameter dialog after OK.
Answers answersOf(const frmMISReport& dialog);

inline const QString kNoMultiple = QStringLiteral("No Contractors with Multiple Registration");
inline const QString kMessageTitle = QStringLiteral("VEK Registration System");

} // namespace misreports

// The Click handlers of the five menus: each asks, then prints on the main window's report control
// or opens its window; a failed run is shown through ShowDbError.
void mnuRegCtr_Click(int Index);
void mnu_MISRep_Click(int Index);
void mnu_MISRep1_Click(int Index);
void mnu_MISRep5_Click(int Index);
void mnu_MISRep15_Click(int Index);

} // namespace vek
