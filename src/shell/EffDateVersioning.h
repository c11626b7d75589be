#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ReadCheck.h"

#include <QDate>
#include <QMap>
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

// What a window read of the dated sets of one scope (a contractor type's requirements of one
// tag, a location's class limits), for the two-clerk rule: the set of the date it read, and the
// scope's latest date at that read. A save of a set is checked against what the read says of the
// set's date, also when New or Edit moved the date: a date after the latest one read held no set
// (the window makes a later version from the one it shows), so a set another user stored there
// since is refused like a change of the set read. A date the read says nothing of (an earlier one,
// or another scope) is not known until the window keeps a read of it (keepAt).
class DatedSetRead
{
public:
    void clear() { *this = DatedSetRead(); }
    // The set of `scope` at `date` as read, and the scope's latest date then (invalid: the scope
    // had no set at all). Forgets the reads of other dates.
    void keep(const QString& scope, const QDate& date, const SetAsRead& rows, const QDate& latest);
    // The set of `scope` at `date` as read now, beside the read kept (nothing when the scope differs).
    void keepAt(const QString& scope, const QDate& date, const SetAsRead& rows);
    // What a save or delete of `scope`'s set at `date` is checked against: the set read at that
    // date; an empty set after the latest date read; not known (`known` false) otherwise.
    SetAsRead at(const QString& scope, const QDate& date) const;
    // After a save of `scope`'s set at `date`: `rows` is the set as the window now holds it.
    void saved(const QString& scope, const QDate& date, const SetAsRead& rows);

private:
    QString m_scope;
    QMap<QDate, SetAsRead> m_sets;
    QDate m_latest;
    bool m_known = false;
};

} // namespace vek
