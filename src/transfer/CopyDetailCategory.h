#pragma once

#include "applicant/AppDetailTables.h"
#include "platform/db/ReadCheck.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace vek {

// The categories of a contractor information transfer, in the order a transfer runs them.
enum class TransferCategory
{
    FirmMainDetails,
    CashInBank,
    FixedAssets,
    AnnualTurnover,
    PhysicalAddress,
    FirmExperience,
    Shareholders,
    KeyStaff,
    Referees,
    OfficeFacilities,
    PlantAndEquipment,
};

// How a copy writes a source column.
enum class CopyForm
{
    AsStored,   // the value as it stands, Null as Null
    Trimmed,    // leading and trailing blanks removed; Null stays Null
    NAWhenNull, // trimmed; a Null becomes the text "NA"
    Zero,       // always 0, whatever the source holds
};

struct CopyColumn
{
    QString name;
    CopyForm form = CopyForm::AsStored;
};

// A table whose rows hang on a parent row's serial and are copied with it, pointing to the
// parent's copy.
struct ChildCopySpec
{
    QString table;
    QString linkColumn; // the parent's serial: npSno or nfkShareID
    QString refColumn;  // vfkRefNo
    QList<CopyColumn> columns;
    QString words; // the rows in words, e.g. "the key staff's training"
};

// One category: its table of the applicant detail tables, what it copies and how.
struct CategorySpec
{
    TransferCategory id;
    QString step;    // the step's name, e.g. "CopyPlantAndEquipment"
    QString caption; // the category as the window names it
    DetailTable table;
    QString promptLine; // the first line of the overwrite question; empty: asks nothing
    QList<CopyColumn> columns;
    bool destinationCategory = false; // nCategoryId of the copy is the destination application's
    QList<ChildCopySpec> children;

    // The columns of the table a copy leaves empty (key, serial, user and stamp columns aside).
    QStringList excludedColumns() const;
};

// What became of one step of a transfer.
struct StepOutcome
{
    enum Kind
    {
        Copied,         // the copies are stored (possibly none: the source had no rows)
        Declined,       // the user kept the destination's rows
        NotTransferred, // refused or failed: `reason` says why; the destination is as it was
    };
    Kind kind = Copied;
    QString reason;
    DbError error; // a database refusal, when that was the reason
    int rows = 0;  // parent rows copied
};

namespace xtext::transfer {
inline const QString kNoFirmRow = QStringLiteral("the destination has no firm details to take the cash");
} // namespace xtext::transfer

// The destination's rows of one category as a transfer read them when it asked about them (or
// found none to ask about): one set for the category's table, then one per child table.
struct DestinationAsRead
{
    TransferCategory category = TransferCategory::FirmMainDetails;
    QList<StoredSet> sets;
    QList<SetAsRead> rows; // in the order of `sets`

    // Whether the category's table held rows of the destination.
    bool hasRows() const { return !rows.isEmpty() && !rows.constFirst().rows.isEmpty(); }
};

// The copy steps of a contractor information transfer: one spec per category, the read of what
// the destination holds of a category, and the copy itself. No widgets: the question to overwrite
// is the caller's, asked between readDestination() and the copy, while no transaction is open.
//
// Rows belong to an application: a step reads the source's rows of its contractor, reference and
// type at every location, and reaches the destination's rows at the destination's location only
// (the rows of its key elsewhere are another location's, which the transfer never writes). Copies
// carry the destination's key (location, contractor, reference, type), the user and the stamp
// given; serials are taken by the table's serial kind, and the rows of child tables point to their
// own parent's copy.
class CopyDetailCategory
{
public:
    explicit CopyDetailCategory(Connection& connection) : m_connection(connection) {}

    static const CategorySpec& spec(TransferCategory category);
    static const QList<CategorySpec>& all(); // in the order a transfer runs them

    // Whether the destination holds rows of the category. Nullopt on an error.
    std::optional<bool> hasRows(TransferCategory category, const AppDetailKey& destination,
                                DbError* error = nullptr) const;

    // Reads what the destination holds of the category (every column of its rows and of their
    // child rows), for the question and for the check before the copy. Nullopt on an error.
    std::optional<DestinationAsRead> readDestination(TransferCategory category,
                                                     const AppDetailKey& destination,
                                                     DbError* error = nullptr) const;

    // In the caller's transaction: the destination still holds what `read` holds, under the
    // sets' locks. Rows another user changed, added or removed since are refused as a Conflict
    // naming them (counted as a stale refusal); nothing is written here.
    bool destinationStillAsRead(const DestinationAsRead& read, DbError* error = nullptr) const;

    // Copies the category from `source` to `destination` in one transaction: locks both
    // applications and checks that each still carries the reference it was chosen by
    // (lockLoadedReferences; when another user renamed or removed one meanwhile nothing is
    // written, and the reason names the reference), checks that the destination still holds what
    // `read` holds (destinationStillAsRead: what the user was asked about; otherwise nothing is
    // written and the outcome carries the Conflict), then copies as copyChecked() does.
    // `stampDate` is the date every copy carries. Any failure rolls the whole step back: the
    // destination keeps its former rows.
    StepOutcome copy(TransferCategory category, const AppDetailKey& source, const AppDetailKey& destination,
                     const DestinationAsRead& read, const QString& userId, const QDate& stampDate) const;

    // In the caller's transaction, after it locked both applications and checked what the
    // destination held (`destinationHadRows`): deletes the destination's rows (child rows first)
    // when it held some, inserts the copies, all in a savepoint of its own; a failure rolls back
    // that savepoint only. The cash step asks nothing: it writes the source's cash and stock into
    // the destination's firm row, stamped with `userId` and `stampDate`, where they change it (a row
    // that holds them already is left as it is), and is refused when the destination has none.
    StepOutcome copyChecked(TransferCategory category, const AppDetailKey& source,
                            const AppDetailKey& destination, bool destinationHadRows, const QString& userId,
                            const QDate& stampDate) const;

private:
    bool copyRows(Transaction& tx, const CategorySpec& spec, const AppDetailKey& source,
                  const AppDetailKey& destination, const DetailStamp& stamp, int* copied,
                  DbError* error) const;
    bool copyChildren(const ChildCopySpec& child, const QList<qint64>& sourceSerials,
                      const QList<qint64>& copySerials, const AppDetailKey& destination,
                      const DetailStamp& stamp, DbError* error) const;
    bool deleteDestination(Transaction& tx, const CategorySpec& spec, const AppDetailKey& destination,
                           DbError* error) const;
    StepOutcome copyCash(const AppDetailKey& source, const AppDetailKey& destination, const QString& userId,
                         const QDate& stampDate) const;

    Connection& m_connection;
};

} // namespace vek
