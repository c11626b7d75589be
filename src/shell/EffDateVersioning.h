#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <QVariantList>

namespace vek {

// The rule of every dated rule table: a save writes the set of the picked effective date and
// leaves the sets of every other date as they are; a window opens on the latest date stored at
// the signed-in location (today when there is none); New and Edit are refused while the location
// holds a set of that table, whatever its type, class or group, with a strictly later date; readers
// take the set of the latest date.
//
// This header holds the rule without widgets; EffDatePicker.h holds the picker and the window
// states that the windows of the rule share.

// Where a window's later-date check looks: the table, its date column and a condition of the
// window's own (code text with `?` marks, never user text; empty for none), with its values.
struct EffDateTable
{
    QString table;
    QString dateColumn;
    QString extraCondition;
    QVariantList extraValues;
};

// What a window does after its later-date check refused.
enum class LaterDateRefusal
{
    MovePickerAndReload, // the picker takes the latest date and the date change runs
    MovePickerOnly,      // the picker takes the latest date; nothing is reloaded
    Nothing              // the picker and the grid stay as they are
};

// One window's later-date check: where it looks, its message and title, and what a refusal does.
struct LaterDateRule
{
    EffDateTable where;
    QString message;
    QString title;
    LaterDateRefusal refusal = LaterDateRefusal::Nothing;
};

namespace effdate {
inline const QString kSystemTitle = QStringLiteral("VEK Registration System");
inline const QString kAlreadyExists = QStringLiteral("Data Already exist.New record creation fails");

// The six windows of the rule.
LaterDateRule expReq();
LaterDateRule finReq();
LaterDateRule classLimit();
LaterDateRule dirMinTechQlf();
LaterDateRule checklistGroupDetail();
LaterDateRule criteriaWeights();
} // namespace effdate

// The latest effective date of `where` among the rows of location `locCode`; invalid when the
// location has no row. On a database error `error` is filled and the result is invalid.
QDate GetLatestEffDate(Connection& connection, const EffDateTable& where, const QString& locCode,
                       DbError* error = nullptr);

// The outcome of a later-date check: refused when the location's latest date is strictly later
// than the picked date; `latest` is that date (invalid when the location has no row).
struct EffDateCheck
{
    bool passed = true;
    QDate latest;
    DbError error; // set when the latest date could not be read (then `passed` is false)
};

// Reads the location's latest date and compares it with `picked` (as whole days).
EffDateCheck LaterEffDateCheck(Connection& connection, const EffDateTable& where, const QString& locCode,
                               const QDate& picked);

// The date a window of the rule opens on: the location's latest date, else `today`.
QDate openingEffDate(Connection& connection, const EffDateTable& where, const QString& locCode,
                     const QDate& today, DbError* error = nullptr);

} // namespace vek
