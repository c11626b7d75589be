#pragma once

#include "platform/db/DbError.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace vek {

class crptVekReg;

// The Master Reports menu (control array mnu_MstRep of the main window's Reports menu): printed
// lists of the code tables and of the latest registration rules.
namespace masterreports {

struct Entry
{
    int index;
    QString caption;       // the menu item
    QString heading;       // the destination dialog's heading
    QString templateFile;  // as the reports name it, under the program's folder
    QString latestDateSql; // the rule tables: the query for the latest effective date
    QString selection;     // the rule tables: the selection, %1 standing for that date
    bool refillsWorkTable = false;
};

// The entries that print, by menu index (separators and hidden entries have none).
const QVector<Entry>& entries();
const Entry* entry(int index);

// "Date (2003, 07, 01)" style: the date as the selections of these reports write it.
QString selectionDate(const QDate& date);

// Refills tmpContrTypesRep: every active main type with each of its sub-types (active or not),
// and a main type without sub-types once with a single-blank sub-type. One transaction.
bool RefillContrTypesRep(DbError* error);

enum class RunResult
{
    Ran,
    NoData,
    Failed
};

// Runs entry `index` on `rpt` at `destination`: formulas, template, selection, destination and
// window state 2. A rule table without any row gives NoData and runs nothing.
RunResult runEntry(crptVekReg& rpt, const Entry& entry, int destination, DbError* error);

// The texts of the menu, in one place.
inline const QString kNoRules = QStringLiteral("No Data found");
inline const QString kMessageTitle = QStringLiteral("VEK Registration System");

} // namespace masterreports

// The Click handler of the Master Reports menu: asks for the destination and prints the entry's
// report on the main window's report control.
void mnu_MstRep_Click(int Index);

} // namespace vek
