#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <optional>

namespace vek {

// Reference numbers of applications, laid out from the control-number definition of the
// applicant's contractor main type at the user's location (a row of tblControlId).
//
// The layout (RefNoFormat) is a pure function. The number itself is reserved by the save that
// uses it (ReserveRefNo): the definition's counter is advanced inside the save's transaction, so
// two clerks saving at once get two numbers. GenerateRefNo shows the number the next save would
// get; it may change when another clerk saves first.

// The texts of the reference-number messages, in one place.
namespace refnotext {
inline const QString kNoDefinition = QStringLiteral("Control Number does not exist for the Type - ");
// The second sentence of that message: where the definition is made.
inline const QString kNoDefinitionWhere =
    QStringLiteral("Reference numbers are defined for each contractor type of the location in Masters, "
                   "Control Number.");
// The whole message for the contractor type described `typeText`.
inline QString noDefinition(const QString& typeText)
{
    return kNoDefinition + typeText.trimmed() + QStringLiteral("\n") + kNoDefinitionWhere;
}
inline const QString kTitle = QStringLiteral("VEK Registration System");
// A typed reference that no application bears (the report dialogs, the transfer).
inline const QString kNumberNotFound = QStringLiteral("Reference number not found");
// Added to a save's success message when the number stored is not the one the window showed
// (another clerk's save took that one first): %1 the number shown, %2 the number stored.
inline const QString kStoredAsOther =
    QStringLiteral("Reference number %1 was taken by another user meanwhile; this application is stored as %2.");
} // namespace refnotext

// The success message of a save that hands out a number: `saved`, and the number stored when it
// differs from the one shown (letter case aside).
QString savedWithNumber(const QString& saved, const QString& shown, const QString& stored);

// Application type of temporary registrations, which are numbered by their own definition.
inline constexpr int kTemporaryRegistrationType = 13;

// The module whose definition numbers an application type: 'TMP'/'regTemporary' for temporary
// registrations, 'REG'/'regProcessing' for every other type.
struct RefNoModule
{
    QString moduleId;
    QString tableName;
};
RefNoModule RefNoModuleOf(int applicationTypeId);

// A definition as the generator reads it. Columns that may be Null in the table are optional;
// a definition without a layout mode, a start number or a counter is invalid.
struct RefNoDefinition
{
    std::optional<int> prePostFix;     // nPrePostFix: 0 number only, 1 prefix, 2 postfix, 3 both
    QString preFix;                    // vPreFixVal
    QString postFix;                   // vPostFixVal
    bool dateIncluded = false;         // bDateIncluded
    std::optional<QString> sqStartNo;  // nSqStartNo: its length is the width, its leading number the base
    std::optional<qint64> lastIncreNo; // nLastIncreNo: numbers issued so far
};

// Why a definition cannot be used; empty when it can.
QString RefNoDefinitionProblem(const RefNoDefinition& definition);

// The reference number of the next application under `definition` (whose lastIncreNo is the count
// issued before it): the running number (base + count, zero-padded to the start number's length
// at least), "/" + the year when the year is included, framed by the mode (prefix + class text,
// postfix), and for temporary registrations "/" + month (no leading zero) + "/" + two-digit year.
// Year and month both come from `serverDate`. An invalid definition gives the empty text.
QString RefNoFormat(const RefNoDefinition& definition, const QString& classText, int applicationTypeId,
                    const QDate& serverDate);

enum class RefNoStatus
{
    Ok,
    NoDefinition,      // the location has no definition for the type and module
    InvalidDefinition, // the definition lacks its mode, start number or counter
    Failed,            // the database refused (error says why)
};

struct RefNoResult
{
    RefNoStatus status = RefNoStatus::Failed;
    QString refNo;
    qint64 issuedBefore = 0; // the counter the number was laid out from
    DbError error;           // for InvalidDefinition and Failed
    bool ok() const { return status == RefNoStatus::Ok; }
};

// Reads the definition and lays out the number the next save would get; reserves nothing.
RefNoResult PreviewRefNo(Connection& connection, qint64 contractorTypeId, const QString& locCode,
                         const QString& classText, int applicationTypeId);

// Reserves the next number of the definition inside the caller's open transaction: advances
// nLastIncreNo (stamping userId and the server's date), and returns the number laid out from the
// count before the advance. The row stays locked until the caller's transaction ends, so
// concurrent saves take consecutive numbers. Nothing changes unless the result is Ok; without an
// open transaction nothing is reserved (Failed).
RefNoResult ReserveRefNo(Connection& connection, qint64 contractorTypeId, const QString& locCode,
                         const QString& classText, int applicationTypeId, const QString& userId);

// Advances the counter of the definition by one inside the caller's open transaction (stamping
// userId and the server's date) without laying out a number: the step a save takes whose number
// came from elsewhere. Ok, NoDefinition when the location has no definition (nothing changes),
// or Failed.
RefNoResult AdvanceRefNoCounter(Connection& connection, qint64 contractorTypeId, const QString& locCode,
                                int applicationTypeId, const QString& userId);

// The next reference number for the intake window, on cnVEK at the signed-in location: the
// number, or the empty text when there is no definition (status NoDefinition) or it cannot be
// read. An invalid definition or a database error is reported here (ShowDbError); `status` tells
// the caller which case it was, so that only a missing definition is reported as missing.
QString GenerateRefNo(qint64 contractorTypeId, const QString& classText, int applicationTypeId,
                      RefNoStatus* status = nullptr);

// Reports a result that is not Ok: a missing definition as "Control Number does not exist for
// the Type - " + the type's description, anything else through ShowDbError.
void ShowRefNoProblem(const RefNoResult& result, const QString& typeText);

} // namespace vek
