#pragma once

#include "CopyDetailCategory.h"
#include "shell/RefNo.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace vek {

// The texts of the transfer window and its steps, in one place.
namespace xtext::transfer {
inline const QString kTitle = QStringLiteral("VEK Registration System");
inline const QString kCaption = QStringLiteral("Transfer of Contractor Details");
inline const QString kSourceFrame = QStringLiteral("Exisiting Data");
inline const QString kDestinationFrame = QStringLiteral("To be Transfered To");
inline const QString kDetailsFrame = QStringLiteral("Details to be Transfered");
inline const QString kNoData = QStringLiteral("No Data found");
inline const QString kSourceListCaption = QStringLiteral("Select the Applicant");
inline const QString kDestinationListCaption = QStringLiteral("Select the Transfer Applicant");
inline const QString kVerifyReferences = QStringLiteral("Please verify Reference numbers");
inline const QString kEmptyReferences = QStringLiteral("Reference Number(s) cannot be empty");
inline const QString kSameReferences =
    QStringLiteral("The source and destination Reference Numbers are the same\nTransfer Data fails");
inline const QString kReferenceNotFound = refnotext::kNumberNotFound;
// A destination that names an application of another location: the transfer writes only the
// user's location's rows.
inline const QString kDestinationElsewhere =
    QStringLiteral("The reference number %1 is an application of %2: details are transferred only to an "
                   "application of your location.");
inline const QString kOtherContractor =
    QStringLiteral("The Contractor ID are not the same\nThe contractor name may be different\nDo You really "
                   "want to proceed ?");
inline const QString kSameContractor =
    QStringLiteral("You are about to Transfer the Contractor Details\n"
                   " from one Type to the another \nDo you want to proceed ?");
inline const QString kOverwrite = QStringLiteral("Do you want to overwrite it ? ");
inline const QString kSucceeded = QStringLiteral("Data Transfered successfully");
inline const QString kNotTransferred = QStringLiteral("The following details were not transferred:");
// Every ticked category's destination already held details and the user kept them all (No).
inline const QString kNothingTransferred =
    QStringLiteral("Nothing was transferred: the details already recorded under the destination were kept.");
inline const QString kNothingTicked = QStringLiteral("Please tick the details to be transferred");
} // namespace xtext::transfer

// The verdict on the two references of a transfer: a refusal (its text, and the box that gets
// the focus), or the question to ask before the transfer, with the two applications.
struct ReferenceVerdict
{
    enum Focus
    {
        NoFocus,
        SourceBox,
        DestinationBox
    };
    bool refused = true;
    QString message; // the refusal, or the question
    Focus focus = NoFocus;
    AppDetailKey source;
    AppDetailKey destination;
};

// Checks the two references as typed: neither blank, not the same (trimmed, without regard to
// case), the source naming an application (the rule of the applicant windows, at any location,
// the user's own first) and the destination an application of the user's location (one of
// another location is refused in words); the question then depends on whether the two
// contractors are one. Nullopt on a database error.
std::optional<ReferenceVerdict> checkTransferReferences(Connection& connection, const QString& source,
                                                        const QString& destination, const QString& locCode,
                                                        DbError* error = nullptr);

// The name and address of the application a reference names (any location, the user's own
// first). False when none has it, or on an error (`error` then set).
bool applicantNameAndAddress(Connection& connection, const QString& refNo, const QString& locCode,
                             QString* name, QString* address, DbError* error = nullptr);

// The rows of the transfer's pick lists: every application of the location, by name.
QString transferListSql(Engine engine);

// The overwrite question of a category: its first line and "Do you want to overwrite it ? ".
QString overwriteQuestion(const CategorySpec& spec);

// One run of a transfer: the ticked categories in the order of the steps. First each category's
// destination rows are read and, where it holds some, `askOverwrite` asks its question (no
// transaction is open meanwhile) and answers whether to overwrite. Then one transaction locks both
// applications, checks that the destination still holds what was read of every category to be
// written, and runs those steps, each in a savepoint: a step that fails is rolled back alone and
// the run goes on. When another user changed, added or removed rows the user was asked about (or
// the check found none of) since they were read, nothing is written and every such step carries
// that Conflict, counted as a stale refusal. `showDbError` reports each database failure once,
// after the transaction has ended.
struct TransferStepResult
{
    TransferCategory category;
    StepOutcome outcome;
};

class ContractorTransfer
{
public:
    explicit ContractorTransfer(Connection& connection) : m_connection(connection) {}

    QList<TransferStepResult> run(const AppDetailKey& source, const AppDetailKey& destination,
                                  const QList<TransferCategory>& ticked, const QString& userId,
                                  const QDate& stampDate,
                                  const std::function<bool(const CategorySpec&)>& askOverwrite,
                                  const std::function<void(const DbError&)>& showDbError) const;

    // The closing message: one line per category that failed, with its reason; else, when the
    // user kept the destination's details of every category (No to each question), that nothing
    // was transferred; else success. `allTransferred` is true only for success.
    static QString closingMessage(const QList<TransferStepResult>& results, bool* allTransferred = nullptr);

private:
    Connection& m_connection;
};

} // namespace vek
