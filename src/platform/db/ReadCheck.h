#pragma once

#include "Connection.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace vek {

// The two-clerk rule: a save or a delete writes a stored record only while it still holds what the
// window read. The save reads the record once more inside its transaction, under the record's
// lock (FOR UPDATE on PostgreSQL; SQLite's write transaction already excludes other writers),
// compares every column the window read with the values read then, and writes only when they are
// all the same. That is one read per record written, on both engines, without a version column.
namespace readchecktext {
// %1 names the record in words ("the firm profile of HQ/REG/2022/000060").
inline const QString kSavedMeanwhile =
    QStringLiteral("Another user saved %1 since you opened it. Nothing was saved.");
// %2 is the other user's id, %3 the date (and time) the table keeps of that save.
inline const QString kSavedMeanwhileBy =
    QStringLiteral("Another user (%2) saved %1 on %3 since you opened it. Nothing was saved.");
inline const QString kDeletedMeanwhile =
    QStringLiteral("Another user deleted %1 since you opened it. Nothing was saved.");
inline const QString kAddedMeanwhile =
    QStringLiteral("%1 already exists: another user saved it since you opened it. Nothing was saved.");
inline const QString kAddedMeanwhileBy =
    QStringLiteral("%1 already exists: another user (%2) saved it on %3 since you opened it. Nothing was "
                   "saved.");
// Asked after such a refusal: Yes reads the stored data again (what was typed is dropped).
inline const QString kReadAgain = QStringLiteral(
    "Do you want to read the stored data again? What you typed will be lost.\n\nAnswer No to keep "
    "what you typed on the screen.");
} // namespace readchecktext

// What a window read of one record. A record that was not read (`known` false) is not checked.
struct RowAsRead
{
    bool known = false;  // the window read the record
    bool found = false;  // a row was stored then
    QVariantMap values;  // the row's columns as read, by name (raw, as the database returned them)

    static RowAsRead missing() { return RowAsRead{true, false, {}}; }
    static RowAsRead of(const QVariantMap& values) { return RowAsRead{true, true, values}; }
};

// Where a record is stored and how the user knows it.
struct StoredRecord
{
    QString table;           // a plain name
    QString where;           // code text that finds the one row, e.g. "cpLocCode = ? AND npSno = ?"
    QVariantList values;     // bound to `where`
    QString what;            // the record in words; never a table's name
    QString userColumn;      // the column keeping who saved last (empty: none)
    QString stampColumn;     // the column keeping when (empty: none)
};

// In the caller's transaction: locks the stored row, reads it once and compares it with `read`.
// True when it is unchanged (or `read` is not known). A row changed, deleted, or stored where
// none was read is refused as a Conflict whose text names the record in words (and the other
// user and the time of his save where the table keeps them); it is counted (staleRefusals) so
// that the window offers to read its data again. Nothing is written here; on a refusal the caller
// writes nothing and rolls back. Refused outside a transaction.
bool checkStillAsRead(Connection& connection, const StoredRecord& record, const RowAsRead& read,
                      DbError* error = nullptr);

// The refusal for `record`, from the row now stored (empty when it is gone) and whether a row
// was read.
DbError savedMeanwhile(const StoredRecord& record, bool wasFound, const QVariantMap& stored);

// Whether two values a column held are the same (a date against its text, a number against its
// text; texts exactly).
bool sameStoredValue(const QVariant& a, const QVariant& b);

// Whether a value a save would write means what the column holds as read: the same stored value
// (sameStoredValue), or both a blank. A blank is no value, an empty text, the text "NA" or the number
// 0: the saves store a field left empty as one of them, so reading one and writing another is no
// change.
bool sameWrittenValue(const QVariant& written, const QVariant& read);

// Whether the clerk typed a value into a box or cell that the window loaded with `loaded`: it holds
// some text (not blank) other than the value loaded. Such a value is stored as typed: "NA" or 0
// typed over a stored blank is a value, not the blank a save writes for a field left empty.
bool typedOver(const QVariant& now, const QVariant& loaded);

// The columns of `written` whose value a save changes over `read` (the row as the window read it,
// columns by name without regard to letter case): those not sameWrittenValue of the value read,
// and those of `typed` (columns the clerk typed a value into, typedOver) whose value is not the one
// read (sameStoredValue). A column the row was not read with is a change. Empty: writing the row
// would change nothing, so it is not written (nor stamped).
QVariantMap changedColumns(const QVariantMap& written, const QVariantMap& read,
                           const QStringList& typed = {});

// In the caller's transaction, after the check of `record` (checkStillAsRead): writes the columns of
// `values` that change the row over `read` (changedColumns; all of them when the row was not read),
// with the columns of `stamp` (who saves and when), by `record.where`. Nothing is written when none
// changes. `updated`, when given, tells whether a row was written (false also when `record.where`
// found none).
bool updateChanged(Connection& connection, const StoredRecord& record, const RowAsRead& read,
                   const QVariantMap& values, const QVariantMap& stamp, bool* updated = nullptr,
                   DbError* error = nullptr);

// Whether a column keeps who saved its row last (a user id) or when (the last update's date), as
// the tables name them: the stamp of a write, which a row written back unchanged keeps.
bool isUserColumn(const QString& column);
bool isTimeColumn(const QString& column);
inline bool isStampColumn(const QString& column)
{
    return isUserColumn(column) || isTimeColumn(column);
}

// A set of rows a window reads and saves as one (the rows of an effective date): the query that
// reads them, ordered, with the columns a save compares first and then, when the table keeps them,
// the user and the time of the last save.
struct StoredSet
{
    QString lockName;   // what two saves of the set lock (e.g. the table, the date and the location)
    QString select;     // code text: "SELECT <compared...>, <user>, <stamp> FROM ... ORDER BY ..."
    QVariantList values; // bound to `select`
    int compared = 0;   // the leading columns compared
    bool stamped = false; // the two columns after them are the user and the time
    QString what;       // the set in words
    // A query that joins other tables to its own: the alias of the table whose rows PostgreSQL
    // locks (FOR UPDATE OF it; rows on the outer side of a join cannot be). Empty: every table.
    QString lockOf;
};

// The rows of a set as a window read them (`known` false: not read, not checked).
struct SetAsRead
{
    bool known = false;
    QList<QVariantList> rows;
};

// Reads the set's rows as `select` returns them (what a load keeps for the save).
bool readSet(Connection& connection, const StoredSet& set, SetAsRead* read, DbError* error = nullptr);

// In the caller's transaction: locks the set's name (and its rows on PostgreSQL), reads it once and
// compares it with `read`, row by row in order: a row changed, added or removed by another user
// since is refused as a Conflict naming the set (the user and time of the latest such save where
// the table keeps them) and counted (staleRefusals). True when unchanged or not read. Nothing is
// written here; refused outside a transaction.
bool checkSetStillAsRead(Connection& connection, const StoredSet& set, const SetAsRead& read,
                         DbError* error = nullptr);

// A check as it starts, told to the watcher of the thread (setReadCheckWatcher): the record and
// what was read of it, or the set and its rows as read. Tests watch with it that every write of a
// stored row follows the check of that row in its transaction; the program installs none.
struct ReadCheckNotice
{
    const Connection* connection = nullptr;
    const StoredRecord* record = nullptr; // a record's check, else a set's
    const RowAsRead* read = nullptr;
    const StoredSet* set = nullptr;
    const SetAsRead* setRead = nullptr;
};
using ReadCheckWatcher = void (*)(const ReadCheckNotice& notice);
// Installs the watcher of the checks this thread runs (null: none).
void setReadCheckWatcher(ReadCheckWatcher watcher);

// How many saves of this thread were refused because another user had saved or deleted what the
// window read. Grows only; a window's save flow compares it before and after a save.
int staleRefusals();
// Counts one such refusal (for a store that finds one by its own statement).
void countStaleRefusal();

} // namespace vek
