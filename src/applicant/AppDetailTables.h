#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/Transaction.h"
#include "shell/ApplicationLock.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

class QSqlQuery;

namespace vek {

// Application types (npApplTypeId of regProcessing).
namespace appltype {
inline constexpr qint64 kFirstRegistration = 11;
inline constexpr qint64 kUpgrading = 12;
inline constexpr qint64 kTemporary = 13;
inline constexpr qint64 kReview = 15;
// An upgrading or a review: an application of a registered contractor, whose file carries his
// registration (class, year, licence) besides what a first registration's does.
inline constexpr bool isUpgrade(qint64 type)
{
    return type == kUpgrading || type == kReview;
}
} // namespace appltype

// The key of one application's detail rows: location, contractor, reference number and application
// type, as the application row gives them. `regProcId` is the application's serial within its
// contractor (0 when the key was not read from an application row).
struct AppDetailKey
{
    QString locCode;
    qint64 ctrId = 0;
    QString refNo;
    qint64 applTypeId = 0;
    qint64 regProcId = 0;

    // A key that can name stored rows: a contractor, a reference and a type. Rows are never
    // written under contractor 0 or type 0.
    bool isValid() const { return ctrId != 0 && applTypeId != 0 && !refNo.trimmed().isEmpty(); }
    friend bool operator==(const AppDetailKey&, const AppDetailKey&) = default;
};

// How the detail stores carry values between their rows and their value structs.
namespace detailvalue {
// A text as stored: trimmed, an empty one as Null.
QVariant nullIfEmpty(const QString& text);
// A stored text as shown: trimmed, Null as empty.
QString textOf(const QVariant& value);
// An id: Null and 0 are no id (Null); any other as a 64-bit integer.
QVariant idOf(const QVariant& value);
} // namespace detailvalue

// Which applications a reference may name.
struct ApplicationMatch
{
    QString locCode;              // the location whose application is found
    bool anyLocation = false;     // also applications of other locations, the user's location first
    bool excludeTemporary = true; // not a temporary registration (type 13)
    bool excludeStale = true;     // not an application whose reference carries a stale status (45)
    qint64 onlyType = 0;          // only this application type (0: any)
    qint64 onlyCategory = 0;      // only this contractor category (0: any)
};

// Turns a reference number into one application: the application row whose reference equals the
// trimmed text (without regard to case) and that fits `match`; among several, the one at
// `match.locCode` first, then the lowest serial within the contractor. The contractor id, type and
// location are that row's own, so a reference that several contractors or locations share never
// mixes them. Nullopt when no application fits (or on an error, which `error` then holds).
std::optional<AppDetailKey> findApplication(Connection& connection, const QString& refNo,
                                            const ApplicationMatch& match, DbError* error = nullptr);
// The statement findApplication runs, its rows in the same order: the key's five columns (location,
// contractor, reference, type, serial) first, then `columns` of the application row `a` and of the
// tables `joins` brings in, for a caller that reads more of the application in the same statement.
// The values it binds are appended to `values`. Empty for an empty reference.
QString applicationMatchQuery(const QString& refNo, const ApplicationMatch& match, const QString& columns,
                              const QString& joins, QVariantList* values);
// The key of the row `row` is on, read by applicationMatchQuery.
AppDetailKey matchedKey(const QSqlQuery& row);

// Whether the references a window loaded still name their applications, for a save that writes by
// reference: lockApplicationReference for each key (location, contractor, serial, reference), in the
// order of contractor and serial so that two saves over the same applications never wait for each
// other. False at the first that fails (a Conflict naming its reference when it no longer names its
// application); the caller then writes nothing. Refused outside a transaction.
bool lockLoadedReferences(Connection& connection, const QList<AppDetailKey>& keys, DbError* error = nullptr);

// The detail tables of an application, in the order a save writes them.
enum class DetailTable
{
    Profile,      // regfUDtls: one row per application
    Bankers,      // regTFUregBank
    Shareholders, // regTFURegShareholders
    Places,       // regFUBusLocDtls
    Turnover,     // regFUFinStatus
    FixedAssets,  // regFUFAssets
    Office,       // regFUOffNService: one row per facility item
    Staff,        // regFUStaff
    Equipment,    // regFUEquip: plant and safety gear
    Referees,     // regFUReferees
    Seminars,     // regFUSemDtls
    FirmExp,      // regFUFirmexp
    // The file of a temporary registration: the profile and the firm experience by the
    // contractor at the location; the bankers and shareholders as above, but by location,
    // contractor and type (the reference is only written); the project, its parties, the staff
    // required and the equipment by the application itself (its serial within the contractor).
    TempProfile,      // regTempregprofile: one row per location and contractor
    TempBankers,      // regTFUregBank, type 13
    TempShareholders, // regTFURegShareholders, type 13
    TempProject,      // regTempregCtrprj: one row per application
    TempParties,      // regTempregOthPrjcont: financiers, consultants, other contractors
    TempStaff,        // regTempregStaffreq
    TempEquipment,    // regTempregEqpdet
    TempFirmExp,      // regTempregFirmexp
};

// How a detail row is told apart from the other rows of its application.
enum class SerialKind
{
    Identity,   // a serial the database assigns
    MaxPlusOne, // a serial of the table-wide maximum plus one, taken inside the writing transaction
    KeyOnly,    // no serial: the application key, with the spec's item columns, is the row's key
};

// A detail table's rows in words, for messages ("the bankers", "the firm profile"); never the
// table's name.
QString detailWords(DetailTable table);

// One detail table: its name and the spelling of each column as the table has it. A key column
// the table lacks is empty.
struct DetailTableSpec
{
    DetailTable id;
    QString table;
    QString locColumn;   // cpLocCode
    QString ctrColumn;   // npCtrId
    QString refColumn;   // vpRefNo, vRefNo or vfkRefNo
    QString typeColumn;  // nfkApplID, npApplTypeID or nApplTypeID
    QString userColumn;  // vfkUserId, vfkUserID, nfkUserId or vkfUserId
    QString stampColumn; // dLast_Update_date
    bool stampIsDate;    // the stamp column holds a date (else a date and time)
    SerialKind serialKind;
    QString serialColumn;    // empty for KeyOnly
    QStringList itemColumns; // KeyOnly: the columns that, with the key, name one row
    QStringList columns;     // every other column, in the table's order
    QString procColumn;      // npRegProcId: the application's serial within its contractor
    QStringList stampOnly;   // key columns a new row is given but rows are not found by

    // The key columns the table has, in the order location, contractor, reference, type,
    // application serial.
    QStringList keyColumns() const;
    // The key columns that find a key's rows (keyColumns() without stampOnly).
    QStringList filterColumns() const;
    // The value `key` gives each of keyColumns() (or filterColumns()), in the same order.
    QVariantList keyValues(const AppDetailKey& key, bool filterOnly = false) const;
    // One row per key (no serial and no item columns): written by its key.
    bool onePerKey() const { return serialKind == SerialKind::KeyOnly && itemColumns.isEmpty(); }
    // Every column of the table.
    QStringList allColumns() const;
    bool hasColumn(const QString& column) const;
};

// What a detail row is, to a write.
enum class DetailRowState
{
    Stored,  // as loaded: not written
    New,     // inserted under the key
    Changed, // updated by its stored serial (or stored item)
    Deleted, // deleted by its stored serial (or stored item)
};

// One row of a detail table. `values` holds columns by their spelling in the spec (letter case
// free); the key, user and stamp columns are the write's business and are ignored there. A loaded
// row has its serial in `values[serialColumn]`; `storedItem` holds the item columns as stored
// (KeyOnly tables), so a row whose item changes is updated where it was. `read` holds the row as
// the window read it: a Changed or Deleted row (or a one-per-key row) whose `read` is known is
// written only while the stored row still holds it (checkStillAsRead), and then only the columns
// whose value it changes over `read` (changedColumns): a row that changes none is not written, so it
// keeps its user and stamp. `kept` lists columns the window shows but the clerk cannot change there
// (disabled or read-only): a stored row keeps what it holds in them, a new row is given the value.
// `typed` lists columns whose cell the clerk typed a value into (typedOver): written whenever the
// value is not the one read, so a typed "NA" or 0 over a stored blank is stored.
struct DetailRow
{
    DetailRowState state = DetailRowState::Stored;
    QVariantMap values;
    QVariantList storedItem;
    RowAsRead read;
    QStringList kept;
    QStringList typed;

    QVariant value(const QString& column) const;
    qint64 serial(const DetailTableSpec& spec) const;
};

// What a load reads besides the table's own columns: columns of joined tables (the table's alias
// is `t`), and conditions on top of the key. Code text only; values are bound.
struct DetailQuery
{
    QStringList extraColumns; // e.g. "c.CountryName"; returned in values under the name after the dot
    QString joins;            // e.g. "LEFT JOIN Country c ON c.CountryCode = t.nfkCountryId"
    QString where;            // e.g. "t.nCritGrpDtlID IN (SELECT ... WHERE nfkCritGrpId = ?)"
    QVariantList values;      // bound to the placeholders of `joins`, then of `where`
};

// Which rows of a key a load or delete reaches: those at the key's location, or the rows of the
// key's contractor, reference and type at every location.
enum class LocationScope
{
    KeyLocation,
    AnyLocation,
};

// Who writes, and when: the user column and the stamp column of every row written.
struct DetailStamp
{
    QString userId;
    QDateTime when;
};

// What a window read of one detail table of an application: the rows selectQuery() gave it with
// `query` (a grid's rows; a one-row table's row), for a write that checks them. `rows` not known:
// not read, not checked.
struct DetailAsRead
{
    DetailTable table;
    DetailQuery query;
    SetAsRead rows;
};

// The applicant detail tables: one spec per table, and the reads and writes that every window
// working on an application's details shares. No widgets; errors are returned, never shown.
class AppDetailTables
{
public:
    explicit AppDetailTables(Connection& connection) : m_connection(connection) {}

    static const DetailTableSpec& spec(DetailTable table);
    // The specs, in the order a save writes them.
    static const QList<DetailTableSpec>& all();

    // The rows of `key` (by the table's filter columns), in serial order (KeyOnly tables: in item
    // order), each Stored. Empty for an invalid key.
    bool load(DetailTable table, const AppDetailKey& key, QList<DetailRow>* rows, DbError* error = nullptr,
              const DetailQuery& query = {}, LocationScope scope = LocationScope::KeyLocation) const;

    // The query `load` runs, with its bound values, for a caller that opens the rows itself (a
    // grid's Recordset). An invalid key selects no row.
    bool selectQuery(DetailTable table, const AppDetailKey& key, const DetailQuery& query,
                     LocationScope scope, QString* sql, QVariantList* values, DbError* error = nullptr) const;

    // Writes the New, Changed and Deleted rows of `rows` under `key` in the caller's transaction:
    // deletes first, then updates, then inserts. New rows take their serial as the spec says (a
    // table-wide maximum plus one is taken under the table's key lock and retried on a clash);
    // every inserted or updated row gets the stamp's user and time. A stored row read as it is
    // (DetailRow::read) is updated in the columns it changes only, and not at all when it changes
    // none. A one-per-key row (the profiles, the temporary project) is written by its key whatever its
    // state says (inserted or updated, so two users saving one new profile leave one row). `serials`, when
    // given, receives per row the serial it is stored under (0 for a deleted row or a KeyOnly table). Refused
    // for an invalid key or a column the table does not have. On failure the caller's transaction holds a
    // partial write: roll it back.
    bool write(Transaction& transaction, DetailTable table, const AppDetailKey& key,
               const QList<DetailRow>& rows, const DetailStamp& stamp, QList<qint64>* serials = nullptr,
               DbError* error = nullptr) const;

    // Deletes every row of `key` in the table, in the caller's transaction; `deleted` receives the
    // count. A refusal (rows of other tables still pointing at a row) is returned as the
    // database's ForeignKey error.
    bool deleteAll(Transaction& transaction, DetailTable table, const AppDetailKey& key,
                   int* deleted = nullptr, DbError* error = nullptr,
                   LocationScope scope = LocationScope::KeyLocation) const;

    // Deletes every row of `key` from each of `tables`, in that order, in one transaction of its own;
    // `deleted`, when given, receives the number of rows removed. First, under their locks, what
    // the window read of the file (`read`) is compared with what is stored: rows another user
    // saved, added or deleted since refuse the whole delete as a Conflict naming them (the table's
    // own columns are compared, not the joined ones). Any refusal rolls back all of it (rows of other
    // tables still pointing at a row: the database's ForeignKey error). Nothing is deleted for an
    // invalid key.
    bool deleteFile(const QList<DetailTable>& tables, const AppDetailKey& key,
                    const QList<DetailAsRead>& read, int* deleted = nullptr, DbError* error = nullptr) const;
    // In the caller's transaction: each of `read` is still stored as read (see deleteFile).
    bool fileStillAsRead(const AppDetailKey& key, const QList<DetailAsRead>& read,
                         DbError* error = nullptr) const;
    // A one-row table's row as a load read it (RowAsRead of its values), as deleteFile compares it.
    static DetailAsRead oneRowAsRead(DetailTable table, const RowAsRead& read);

    // Deletes the rows of `key` whose serials are listed (a table without serials and with one
    // item column: whose items are listed), in the caller's transaction. A row whose `read` (in the
    // order of `serials`) is known is deleted only while it is stored as it was read: another
    // user's save or delete since refuses it as a Conflict that names the row, and nothing is
    // deleted.
    bool deleteRows(Transaction& transaction, DetailTable table, const AppDetailKey& key,
                    const QList<qint64>& serials, DbError* error = nullptr,
                    const QList<RowAsRead>& read = {}) const;

private:
    Connection& m_connection;
};

} // namespace vek
