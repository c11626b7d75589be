#pragma once

#include "platform/db/ReadCheck.h"

#include "platform/db/Connection.h"
#include "shell/EffDateVersioning.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace vek {

// The requirement tags of regFinExpReq.
enum class ReqTag
{
    Financial = 1,
    Experience = 2
};

// The three requirement values of one class: for a financial row turnover, liquidity and fixed
// assets; for an experience row the years of practice and the two project sizes.
struct RequirementValues
{
    double param1 = 0;
    double param2 = 0;
    double param3 = 0;
};

// One class's row of a set being saved.
struct RequirementRow
{
    qint64 classId = 0;
    RequirementValues values;
};

// The latest set of one contractor type and tag over all locations.
struct RequirementSet
{
    QDate date; // invalid when the type has no row of the tag
    QString currency;
    QHash<qint64, RequirementValues> byClass;
};

// A class of the grid: every row of regContrClass, by id.
struct ClassRow
{
    qint64 id = 0;
    QString desc;
};

// An active main contractor type, by id.
struct TypeRow
{
    qint64 id = 0;
    QString desc;
};

// Numbers typed into the requirement and limit cells: amounts are whole numbers (halves away
// from zero), the thousands separators the grid shows belong to the number, an empty cell is 0.
qint64 wholeAmount(const QString& text);
// Years of practice: the number at the start of the text, its fraction kept; empty is 0.
double yearsValue(const QString& text);
// An amount as the grids show it: digit groups and two decimals ("1,500.00").
QString amountText(double value);
// Years as the grids show them: a plain number without groups ("10", "2.5").
QString yearsText(double value);

// Writes requirement rows on their key (type, class, tag, date) in the caller's transaction, one
// statement: each row gives cpLocCode, nfkCntrClassId, dWef_date, nReqTag, nfkTypeId,
// vfkCurrency, nParam1 to nParam3, vfkUserId and dLast_Update_date. A stored row keeps its location
// and, unless `updateCurrency`, its currency; no two rows may share a key.
bool upsertRequirements(Connection& connection, const QList<QVariantList>& rows, bool updateCurrency,
                        DbError* error = nullptr);

// The experience and financial requirements of regFinExpReq: one row per contractor main type,
// class, tag and effective date, whatever location wrote it. Saves and deletes treat that key as
// the row's identity; the location is stamped on insert only.
class RequirementStore
{
public:
    explicit RequirementStore(Connection& connection) : m_connection(connection) {}

    // Every class, by id; the active main types by id; the currency codes of Country_Currency
    // listed for the financial window (Country_Curr_Code 1), trimmed, in code order.
    QList<ClassRow> classes(DbError* error = nullptr);
    QList<TypeRow> activeMainTypes(DbError* error = nullptr);
    QStringList currencies(DbError* error = nullptr);

    // The set of the type's latest date of the tag over all locations. The store keeps the set as
    // read: the next save or delete of that tag and type writes only while the set of its date is
    // stored as read (the set read at that date, none at a later date: DatedSetRead).
    std::optional<RequirementSet> latestSet(ReqTag tag, qint64 typeId, DbError* error = nullptr);
    // Editing of the type's set of the tag begins at `date` (New and Edit may have moved it): when
    // what latestSet() read says nothing of that date's set, the set stored there now is kept as
    // read, for the save to be checked against.
    bool beginEditing(ReqTag tag, qint64 typeId, const QDate& date, DbError* error = nullptr);

    // Whether any row of the tag is dated `date` (any type, any location): New's existence check.
    std::optional<bool> anyAtDate(ReqTag tag, const QDate& date, DbError* error = nullptr);
    // Whether the type has rows of the tag dated `date` (any location).
    std::optional<bool> typeHasSetAt(ReqTag tag, qint64 typeId, const QDate& date, DbError* error = nullptr);

    // Writes the rows as the type's set of the tag at `date`, in one transaction: a class with a
    // row at that date is updated, the others are inserted (stamped with `locCode`). A financial
    // row takes `currency` (trimmed) on insert and on update; an experience row is inserted with
    // 'NA' and keeps its currency and location on update. Amounts are stored as given (the caller
    // rounds them). On failure nothing is written. A set another user saved (changed, added to or
    // emptied) at `date` since latestSet() read (or beginEditing() kept) it is refused as a Conflict
    // naming the set.
    bool save(ReqTag tag, qint64 typeId, const QDate& date, const QString& currency,
              const QList<RequirementRow>& rows, const QString& locCode, const QString& userId,
              const QDate& today, DbError* error = nullptr);

    // Deletes the type's set of the tag at `date` (every location); returns the rows removed. A set
    // another user saved since it was read is refused as a Conflict naming it; nothing is deleted.
    std::optional<int> deleteSet(ReqTag tag, qint64 typeId, const QDate& date, DbError* error = nullptr);

private:
    // The rows of the type's set of the tag at `date` (every location), as save() checks them.
    static StoredSet storedSet(ReqTag tag, qint64 typeId, const QDate& date);
    // The scope of a type's sets of one tag, for DatedSetRead.
    static QString scope(ReqTag tag, qint64 typeId);

    Connection& m_connection;
    DatedSetRead m_read;
};

} // namespace vek
