#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ReadCheck.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace vek {

// Application types whose reference number is the applicant's registration number.
inline constexpr int kUpgradingApplication = 12;
inline constexpr int kReviewApplication = 15;
// Contractor main types from this id on are told apart by their sub-type in the duplicate test.
inline constexpr qint64 kSubTypeTestedFromType = 10;
// The status every received application starts with, and the status of a stale one.
inline constexpr int kReceivedStatus = 11;
inline constexpr int kStaleStatus = 45;

// The applicant pick list: every application of every location, by name.
inline const QString kApplicantListSql =
    QStringLiteral("SELECT vAppName, vCtrRefNo FROM regProcessing ORDER BY vAppName, npCtrId, npRegProcId");

// Whether an application of this type takes the registration number of the registered contractor
// as its reference number (upgrading, review) instead of a number of the type's definition.
bool takesRegistrationNumber(int applicationTypeId);

// One row of a code list: the id and the text shown.
struct CodeItem
{
    qint64 id = 0;
    QString text;
};

// Every sub-type of a main type, in the order of their ids: the rows every location shares, whichever
// location saved them last (the receipt and the checklist entry offer them alike).
QList<CodeItem> subTypesOf(Connection& connection, qint64 mainTypeId, DbError* error = nullptr);

// One application as the receipt window shows and saves it. The key (location, contractor id,
// serial) is filled by a search or by the adding save; code ids are 0 when none is chosen.
struct ApplicationReceipt
{
    QString locCode;
    qint64 ctrId = 0;  // npCtrId
    qint64 serial = 0; // npRegProcId
    QString receiptNo;
    std::optional<bool> manualReceipt; // Null in an old row
    qint64 applTypeId = 0;
    qint64 categoryId = 0;
    qint64 typeId = 0;    // the contractor main type
    qint64 subTypeId = 0; // the sub-type chosen at receipt (nSubTypeId); 0: none, stored as Null
    qint64 classId = 0;
    QString refNo;
    QString name;
    QString address;
    QString remarks;
    QDate receivedOn; // the date of submission
    // The descriptions of the codes: read by a search (also of codes no longer active); the
    // class text also lays out a new reference number.
    QString applTypeText;
    QString categoryText;
    QString typeText;
    QString classText;
    // The stored row as the search read it: an edit writes only while it is still stored so.
    RowAsRead read;
};

// What the reference-number step decided: the number to show, or why there is none.
struct ReferenceStep
{
    enum Status
    {
        Ok,
        ReceiptBlank,      // no receipt number
        NoContractorType,  // no contractor type chosen
        ReceiptUsed,       // the receipt already has an application at the location
        DetailsMissing,    // category, class, name or application type missing
        ApplicantNotFound, // upgrading/review: no active registration of that type and name here
        NoDefinition,      // the contractor type has no reference-number definition here
        Failed,            // the database refused (error says why)
    };
    Status status = Failed;
    QString refNo;
    DbError error;
};

// Why an adding save wrote nothing although the database accepted every statement.
enum class IntakeRefusal
{
    None,
    ReceiptUsed,                 // another application took the receipt number at the location meanwhile
    ReceiptUsedElsewhere,        // the cashier's receipt opened an application at another location
    ReferenceUsed,               // a manual receipt's reference number is already used at the location
    ReferenceOfAnotherApplicant, // an application of another contractor carries the number at the location
    Duplicate,                   // an earlier, live application of the same applicant and choices exists
    NoDefinition,                // the contractor type lost its reference-number definition meanwhile
};

// The applications received at one location: finding one by its receipt, the reference-number
// step, the adding and editing saves and the delete. Every save runs in one transaction and
// leaves nothing behind when it fails. Names and receipts compare trimmed and without regard to
// case; stored texts are trimmed.
class ReceiptStore
{
public:
    ReceiptStore(Connection& connection, const QString& locCode)
        : m_connection(connection), m_locCode(locCode)
    {}

    // The code lists of the window: active main types by description, every sub-type of a main
    // type in the order of their ids.
    QList<CodeItem> mainTypes(DbError* error = nullptr);
    QList<CodeItem> subTypes(qint64 mainTypeId, DbError* error = nullptr);

    // The application recorded under the receipt at the location (with the descriptions of its
    // codes, active or not); nothing when there is none or on an error (`error` tells which).
    std::optional<ApplicationReceipt> findByReceipt(const QString& receiptNo, DbError* error = nullptr);

    // Whether the receipt already has an application at the location.
    std::optional<bool> receiptUsed(const QString& receiptNo, DbError* error = nullptr);
    // The location (the first by code) of an application of another location that the cashier's
    // receipt opened already (one not marked as manual); the empty text when there is none.
    std::optional<QString> receiptUsedElsewhere(const QString& receiptNo, DbError* error = nullptr);

    // The reference-number step, its checks in order: receipt, contractor type, receipt unused,
    // the other choices and the name; then for upgrading and review the registration number of
    // the active registered contractor of that main type and name at the location, for every
    // other type the number the next save of the type's definition would get. Reserves nothing.
    ReferenceStep referenceNumber(const ApplicationReceipt& entry);

    // The registration number of the active registered contractor of the main type whose name is
    // `name` at the location; the empty text when there is none.
    std::optional<QString> registrationNumber(qint64 typeId, const QString& name, DbError* error = nullptr);

    // Saves a new application in one transaction, under the location's intake lock: the receipt
    // must still be unused at the location, and a cashier's receipt (not manual) at every other
    // location too; the number is the registration number of `entry` for upgrading and review,
    // otherwise reserved from the type's definition (whose counter advances for every type,
    // upgrading and review included, when the location has one); a manual receipt's number must be
    // unused at the location, and any number unused there by an application of another contractor
    // (the name's contractor at the location, or a new one); the duplicate test; then the
    // contractor id (the id of the name at the location; else, for upgrading and review, that of
    // the register entry whose number it carries; else one above every contractor id of the
    // applications and of the register, so that no two firms share one) and the
    // serial (the contractor's largest at any location + 1), the application row (with the
    // sub-type chosen) and its status-11 row. On success fills the key and the saved number into
    // `entry`. On a refusal (`refusal`) or an error (`error`) nothing is written and `entry` is
    // unchanged.
    bool addApplication(ApplicationReceipt& entry, const QString& userId, const QDate& today,
                        IntakeRefusal* refusal, DbError* error = nullptr);

    // Whether a live application of the location already has the entry's type, category,
    // contractor type, class and name (and sub-type from kSubTypeTestedFromType on). An
    // application with its own stale status row does not count.
    std::optional<bool> isDuplicate(const ApplicationReceipt& entry, DbError* error = nullptr);

    // Corrects the name, address, date of submission and remarks of the application with the
    // entry's key, in one transaction. The status-11 row keeps its date and remarks. Fails with a
    // Conflict, writing nothing, when the application was deleted meanwhile or another user saved
    // it since the search read it (`entry.read`). On success `entry.read` holds what was written.
    bool updateApplication(ApplicationReceipt& entry, const QString& userId, const QDate& today,
                           DbError* error = nullptr);

    // Deletes the application with the key and its status-11 row, in one transaction. Refused
    // with a ForeignKey error, deleting nothing, while the application has a status other than
    // 11 or any row of its own in a table of ApplicationRows (details, biodata, inspection,
    // checklists...) that no other application shares; a Conflict when it was deleted meanwhile.
    bool deleteApplication(qint64 ctrId, qint64 serial, DbError* error = nullptr);
    // The same for the application as the window read it: refused as a Conflict naming it,
    // deleting nothing, when another user saved or deleted it since (`shown.read`; not read: not
    // checked).
    bool deleteApplication(const ApplicationReceipt& shown, DbError* error = nullptr);

    // Whether any application is recorded at any location (the applicant pick list's rows).
    std::optional<bool> anyApplication(DbError* error = nullptr);

    // The name of the intake lock of a location.
    static QString lockNameOf(const QString& locCode);

private:
    // The first application of this location that `where` (on `p`, regProcessing) finds.
    std::optional<ApplicationReceipt> findWhere(const QString& where, const QVariantList& values,
                                                DbError* error);
    // Reads a new `entry`'s row as now stored into `entry.read`.
    bool readBack(ApplicationReceipt& entry, DbError* error);
    bool addUnderLock(ApplicationReceipt& entry, const QString& userId, const QDate& today,
                      IntakeRefusal* refusal, DbError* error);
    // The registration number of registrationNumber(), and in `ctrId` the contractor id its
    // register entry carries (null where it names none, or where there is no entry).
    std::optional<QString> registerEntry(qint64 typeId, const QString& name, QVariant* ctrId, DbError* error);
    // The contractor id of the applicant in `ctrId`, and in `known` whether he has one: the id of
    // the location's first application of the name (by key); where there is none, for an
    // upgrading or a review, the id of the register entry whose number the application carries
    // (a firm registered before this office received its applications). False on an error.
    bool knownContractor(const ApplicationReceipt& entry, bool* known, qint64* ctrId, DbError* error);
    // Inserts the application under the known contractor's next serial, else under a new
    // contractor id with serial 1: one that no application and no register entry holds.
    bool insertApplication(ApplicationReceipt& entry, bool known, qint64 knownCtrId, const QString& userId,
                           const QDate& today, DbError* error);

    Connection& m_connection;
    QString m_locCode;
};

} // namespace vek
