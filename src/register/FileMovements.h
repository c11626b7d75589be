#pragma once

#include "applicant/AppDetailTables.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <optional>

namespace vek {

namespace filetext {
inline const QString kCaption = QStringLiteral("File Movement Register");
inline const QString kSystemTitle = QStringLiteral("VEK Registration System");
inline const QString kNotFound = QStringLiteral("Reference Number not found");
inline const QString kSearchFirst = QStringLiteral("Click the search button before proceeding");
inline const QString kNoDocument = QStringLiteral("Document name cannot be empty");
inline const QString kSelectSender = QStringLiteral("Select Sender Name from the list");
inline const QString kSenderRemarksBlank = QStringLiteral("Sender's Remarks cannot be blank");
inline const QString kSentDateBlank = QStringLiteral("Sent Date cannot be blank");
inline const QString kSenderBlank = QStringLiteral("Sender Name cannot be blank");
inline const QString kSenderRemarksEmpty = QStringLiteral("Sender Remarks cannot be blank");
inline const QString kReceiverBlank = QStringLiteral("Receiver Name cannot be blank");
inline const QString kPickCaption = QStringLiteral("Select the Name");
inline const QString kPickTitle = QStringLiteral("Name");
inline const QString kNoEmployee = QStringLiteral(
    "No employee is recorded for your user ID, so a movement cannot be sent in your name. Ask the "
    "administrator to record your employee code.");
inline const QString kNoEmployeeToEdit = QStringLiteral(
    "No employee is recorded for your user ID, so no movement can be changed in your name. Ask the "
    "administrator to record your employee code.");
inline const QString kNothingSaved =
    QStringLiteral("Nothing was saved: no movement was added, changed or removed.");
inline const QString kNotYourMovement = QStringLiteral("Only the sender of a movement may remove it.");
inline const QString kBadDate = QStringLiteral("Enter the date as DD/MM/YYYY.");
inline const QString kDiscard =
    QStringLiteral("The movements have not been saved. Do you want to discard them and show the other list?");
} // namespace filetext

// The grid's columns by index: 0 date sent, 1 sent by, 2 sender's remarks, 3 to/received by,
// 4 date received, 5 remarks.
namespace filecol {
inline const QStringList kFields = {QStringLiteral("dSent_Date"),     QStringLiteral("Sender"),
                                    QStringLiteral("vSenderRemarks"), QStringLiteral("Receiver"),
                                    QStringLiteral("dRecd_Date"),     QStringLiteral("vRemarks")};
// The column of a field; -1 for a hidden one.
int indexOf(const QString& field);
} // namespace filecol

// Who works in the register: the supervisor right, and the employee of his security_users row
// (null when none is recorded) with that employee's surname.
struct MovementUser
{
    bool supervisor = false;
    QVariant employee;
    QString surname;
};

// A movement as the rights see it: a row not yet stored, or a stored one with its sender and
// receiver codes.
struct MovementParties
{
    bool stored = false;
    QVariant sender;
    QVariant receiver;
};

// The columns (0-5) of a row the user may type into: the supervisor every column of every row;
// another user, on a new row, the date sent, his remarks and the receiver (the sender is himself),
// and on a stored row the receipt columns (4, 5) of a movement he received and the sending columns
// (0, 2, 3) of one he sent. A user without an employee types nothing.
QSet<int> editableColumns(const MovementUser& user, const MovementParties& row);
// Whether the user may remove the row: the supervisor any, another user a new row or one he sent.
bool mayRemove(const MovementUser& user, const MovementParties& row);

// The values of a grid row that Save writes, and the first failing test of the checks before
// Save, in their order (date sent, sender, sender's remarks, receiver; a value of empty text
// passes): the message, or nothing.
struct MovementValues
{
    QVariant sentDate;
    QVariant sender; // employee code
    QVariant senderRemarks;
    QVariant receiver; // employee code
    QVariant receivedDate;
    QVariant remarks;
};
std::optional<QString> CheckFileMovement(const MovementValues& values);

// A new or changed row of the grid (no id: new), with the values it was read with.
struct MovementChange
{
    int gridRow = -1;
    QVariant id;
    MovementValues values;
    MovementValues stored;
};
// A stored row removed in the grid, with the values it was read with.
struct MovementRemoval
{
    QVariant id;
    MovementValues stored;
};

// The application a reference number names at a location, as the search bound it.
struct FileApplication
{
    AppDetailKey key; // location, contractor, serial, reference (as stored) and type
    QString refNo;
    QString firmName;
};

// The movements of one reference number and document kind, and their writing.
class FileMovementStore
{
public:
    explicit FileMovementStore(Connection& connection) : m_cn(connection) {}

    // The user's rights and employee.
    MovementUser user(const QString& userId, DbError* error = nullptr);
    // The application of the reference at the location (the first by its key); nothing when none.
    std::optional<FileApplication> search(const QString& refNo, const QString& loc, DbError* error = nullptr);
    // The application of `app`'s location, contractor and serial as stored now, under the reference it
    // carries now; nothing when it is gone.
    std::optional<FileApplication> applicationOf(const AppDetailKey& app, DbError* error = nullptr);
    // The list of the reference (first value), location and document kind, employees by outer
    // join, by date sent then id; fields in grid order, then npFileMvmtId, nfkSenderId, nfkSentto.
    static QString listSql();
    // The pick list of employees: "surname other name", code.
    static QString employeesSql();
    QString surnameOf(const QVariant& employee, DbError* error = nullptr);

    // Writes in one transaction the movements of `app`'s reference at its location: new rows (the
    // received date only where one was typed; "NA" for empty remarks), changed rows and removals,
    // each stamped with `user` and today. First the reference is checked under the application's
    // lock (lockLoadedReferences): when another user renamed it or removed the application since
    // the search, nothing is written (Conflict naming the reference). A stored row that another
    // user changed, moved to another document or removed since it was read refuses the save
    // (Conflict naming the movement; `failedRow` set for a changed row), and is never inserted
    // again. A failure writes nothing.
    bool save(const AppDetailKey& app, const QVariant& documentId, const QList<MovementChange>& changes,
              const QList<MovementRemoval>& removals, const QString& user, DbError* error = nullptr,
              int* failedRow = nullptr);

private:
    // The two-clerk check of a stored row (checkStillAsRead): locks it and compares it, its
    // document too, with the values it was read with; another user's save or delete since is a
    // Conflict naming the movement by its reference and date sent (and its grid row, when >= 0).
    bool stillAsRead(const QVariant& id, const QString& refNo, const QString& loc, const QVariant& documentId,
                     const MovementValues& read, int gridRow, DbError* error);

    Connection& m_cn;
};

} // namespace vek
