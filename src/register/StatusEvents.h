#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ReadCheck.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace vek {

// Texts of the status-event windows that the store gives back in its refusals.
namespace statustext {
inline const QString kNoContractor = QStringLiteral("Row %1: pick the contractor from the list.");
inline const QString kNoLongerRegistered =
    QStringLiteral("Row %1: the contractor %2 is no longer in the register of this location; the row "
                   "cannot be saved.");
inline const QString kNoLongerApplied =
    QStringLiteral("Row %1: the temporary registration %2 is no longer an application of this location; "
                   "the row cannot be saved.");
// A contractor of a changed or deleted event whose register entry no longer carries the number the
// list read: another user changed the number or removed the entry meanwhile.
inline const QString kGoneFromRegister =
    QStringLiteral("The contractor %1 is no longer in the register under this number: another user changed "
                   "it or removed him meanwhile. Nothing was saved.");
inline const QString kDuplicate =
    QStringLiteral("Row %1: the contractor %2 has this event on this date at this location already.");
inline const QString kOtherLocation =
    QStringLiteral("This event was recorded at another location; it can be viewed here, not changed.");
// An event in words, for a refusal: the kind, the date and the contractor's name and number.
inline QString eventWords(const QString& kind, const QDate& date, const QString& name, const QString& regNo)
{
    return QStringLiteral("the %1 event of %2 of the contractor %3 (%4)")
        .arg(kind, date.toString(QStringLiteral("dd/MM/yyyy")), name.trimmed(), regNo.trimmed());
}
} // namespace statustext

// A kind of status event (CtrStatusCode) as the kind combo offers it.
struct StatusKind
{
    QString text;
    int code = 0;
};

// The four kinds in the order of the combo: SUSPENDED 15, Re-INSTATED 20, DELETION(VOLUNTARY) 25,
// DELETION 30.
const QList<StatusKind>& statusKinds();
// The code of a combo text, compared trimmed and without regard to case; 0 for none.
int statusKindCode(const QString& text);

// One recorded event of a contractor, as the active-flag rule reads it.
struct DatedStatus
{
    QDate date;
    int code = 0;
};

// The status rule of the register: the latest event is the one of the latest date, and of two on
// one day the one with the higher code. Nothing for no events.
std::optional<int> latestStatusCode(const QList<DatedStatus>& events);
// A registered contractor's bActive after his latest remaining event: 0 after a suspension (15)
// or a deletion (25, 30), 1 after a reinstatement (20) or with no event at all.
int activeFlagAfter(std::optional<int> latestCode);

// Who the events of a window belong to: registered contractors (a regContractors row, the
// registration number) or temporary registrations (a type-13 application, its reference number).
enum class EventSource
{
    Registered,
    Temporary
};

// A grid row that Save writes: a new row (no key), or a stored event of the user's location whose
// remarks, or whose contractor (a new pick), changed.
struct StatusEventRow
{
    int gridRow = -1;     // for the refusal's text (shown 1-based)
    QVariant key;         // npCtrStatusSno; null for a new row
    QVariant ctrId;       // from the pick
    QString regNo;        // from the pick
    QString remarks;      // stored trimmed
    QVariant storedCtrId; // a stored row: the contractor it was read with
    QString storedRegNo;
    QVariantMap read; // a stored row: the listed row as the window read it (raw, by field name)
};

// The events of one kind and date of either source, and their writing.
class StatusEventStore
{
public:
    StatusEventStore(Connection& connection, EventSource source) : m_cn(connection), m_source(source) {}

    // The list: every location's events of the kind (second value) on the date (first value), the
    // contractor or application joined, the code tables by outer join. Fields in grid order:
    // vCtrName, vCatDesc, vTypeDesc, vClassDesc, VRemarks, npCtrStatusID, vpRegNoId, npCtrId, then
    // the key npCtrStatusSno and the event's cpLocCode.
    static QString listSql(EventSource source);
    // The pick list (Reg.No., Name) of the location (first value): active contractors, or for a
    // reinstatement those an event made inactive; for the temporary source the type-13
    // applications by applicant name.
    static QString pickSql(EventSource source, int kind);
    // The cells a pick fills, by registration or reference number at the location: vCtrName,
    // vCatDesc, vTypeDesc, vClassDesc, vpRegNoId, and the id npCtrId. Empty when none.
    QVariantMap pickedDetails(const QString& regNo, const QString& loc, DbError* error = nullptr) const;

    // Writes, in one transaction, with the contractors the save touches locked first (on the
    // server their register rows and temporary registrations, whatever their location, in one
    // statement: row locks, which take none of the server's lock table however many), so that two
    // saves that touch one contractor go in turn and saves of other contractors, at his location or
    // another, go on beside it. A rename of a number the rows name takes the same locks: one that
    // came first has landed before the rows are checked, and one that comes later waits for the
    // commit and then carries the events written. Then, in that order:
    // new rows (and stored rows picked for another contractor) as new events of `kind` on `date`
    // with "NA", 0, `user` and today; changed stored rows of `loc` by their own key (date,
    // remarks, user, today); the events of `deleted` (listed rows as read) at `loc`; then, for
    // registered contractors, each touched contractor's bActive from his latest remaining event.
    // Refused (Invalid, the text naming the row, `failedRow` set to its grid row) for a row without
    // a picked contractor or whose register row or application at `loc` no longer carries the number
    // picked (read under the locks: in the same words whether the rename landed before the save or
    // while it waited), and for a second event of one contractor, kind, location and date. A
    // contractor of a changed or deleted event whose register entry no longer carries the number read
    // refuses the save as a Conflict (statustext::kGoneFromRegister) rather than set the flag of no
    // register row. A changed or deleted event is written only while it is stored as the list read it
    // (StatusEventRow::read): one another user changed or deleted since is refused as a Conflict
    // naming the event and its contractor. A refusal or failure writes nothing.
    bool save(int kind, const QDate& date, const QList<StatusEventRow>& rows,
              const QList<QVariantMap>& deleted, const QString& loc, const QString& user,
              DbError* error = nullptr, int* failedRow = nullptr);

private:
    // Every row names a picked contractor (id and number); else Invalid naming the first row without.
    bool checkPicked(const QList<StatusEventRow>& rows, DbError* error, int* failedRow);
    // In the save's transaction, under the contractors' locks: each row's number is carried by a
    // register row (or a temporary registration) of `loc` and the row's contractor.
    bool checkSources(const QList<StatusEventRow>& rows, const QString& loc, DbError* error, int* failedRow);
    bool writeRow(int kind, const QDate& date, const StatusEventRow& row, const QString& loc,
                  const QString& user, DbError* error, int* failedRow);
    // Each contractor's bActive from his latest remaining event, in one statement per flag; a
    // contractor (number, id) without a register row refuses the save (Conflict).
    bool updateActiveFlags(const QList<QPair<QString, qint64>>& contractors, DbError* error);
    // In the save's transaction: the stored event `listed` (a row of the list as read) is still
    // stored so; else a Conflict naming the event of `kind` on `date`. An event of another location
    // than `loc` is refused (Invalid).
    bool stillAsListed(int kind, const QDate& date, const QVariantMap& listed, const QString& loc,
                       DbError* error);

    Connection& m_cn;
    EventSource m_source;
};

} // namespace vek
