#pragma once

#include "CriteriaStores.h"
#include "platform/db/ReadCheck.h"

#include <QHash>

namespace vek {

// What a weight set belongs to: contractor main type, class, criteria group and effective date.
// An id of 0 is a choice not made.
struct WeightChoice
{
    qint64 typeId = 0;
    qint64 classId = 0;
    qint64 groupId = 0;
    QDate date;

    bool isComplete() const { return typeId != 0 && classId != 0 && groupId != 0 && date.isValid(); }
};

// A stored weight-set header.
struct WeightHeader
{
    qint64 setId = 0;
    qint64 typeId = 0;
    qint64 classId = 0;
    qint64 groupId = 0;
    QDate date;
};

// The values of one condition or qualification row of a weight set, by item id.
struct WeightRow
{
    qint64 id = 0;
    QString label; // the condition's label or the qualification's name
    QHash<qint64, double> values;
};

// A stored weight set as the window shows it: per item the number required and the pro-rata
// weight (Null when not stored), and its condition and qualification rows.
struct WeightSet
{
    qint64 setId = 0; // 0: no set at the date
    QHash<qint64, QPair<QVariant, QVariant>> weights;
    QList<WeightRow> conditions;
    QList<WeightRow> qualifications;
};

// What a save writes: the weights of every item column and the rows of the two lower grids.
struct WeightSetInput
{
    struct Item
    {
        qint64 itemId = 0;
        double weight = 0;
        double prorata = 0;
    };
    QList<Item> items;
    QList<WeightRow> conditions;
    QList<WeightRow> qualifications;
};

// The minimum criteria weights: the lists of the weights window, the reading of a set and its
// save. Headers, dates and values are found among the sets of every location; items and the
// condition and qualification lists are the user's location's. Detail rows are keyed by set and
// item (and condition or qualification) without the location, as the evaluation reads them.
class CriteriaWeightStore
{
public:
    explicit CriteriaWeightStore(Connection& connection) : m_connection(connection) {}

    // The main contractor types, by description; the groups scored through a distribution, by
    // name; the active classes, by id.
    std::optional<QList<IdText>> mainTypes(DbError* error = nullptr) const;
    std::optional<QList<IdText>> distributionGroups(DbError* error = nullptr) const;
    std::optional<QList<IdText>> activeClasses(DbError* error = nullptr) const;
    // The conditions, labelled, by serial number; the qualifications, by name: every location's, as
    // the weight sets they go into are every location's.
    std::optional<QList<IdText>> conditionList(DbError* error = nullptr) const;
    std::optional<QList<IdText>> qualificationList(DbError* error = nullptr) const;

    // The header the window opens on: the lowest key among the location's sets at its latest
    // date; none when the location has no set.
    std::optional<std::optional<WeightHeader>> openingHeader(const QString& locCode,
                                                             DbError* error = nullptr) const;

    // The items of a group for a type, every location's, by text; items stored without a type (the
    // fixed ones) belong to every type.
    std::optional<QList<IdText>> items(qint64 groupId, qint64 typeId, DbError* error = nullptr) const;

    // The latest date of the sets of a type, class and group at any location; invalid when none.
    std::optional<QDate> latestDate(qint64 typeId, qint64 classId, qint64 groupId,
                                    DbError* error = nullptr) const;
    // The set of a choice at its date (the lowest key among the locations' headers); 0 when none.
    std::optional<qint64> setAt(const WeightChoice& choice, DbError* error = nullptr) const;
    // A stored set's values; one query per table. The store keeps the set's rows as read: the next
    // save of that set writes only while they are stored so.
    std::optional<WeightSet> load(qint64 setId, DbError* error = nullptr) const;
    // The set of `choice` at its date as the window shows it: load() of the set, or an empty set
    // (setId 0) when the choice has none. Either is kept as read: a set stored for the choice by
    // another user after it was read as absent refuses the next save or row delete of the choice.
    std::optional<WeightSet> loadChoice(const WeightChoice& choice, DbError* error = nullptr) const;

    // Writes the set of `choice` in one transaction: the header when the choice has none at its
    // date (a new key, table-wide maximum plus one; a header that another clerk stored meanwhile
    // is reused), then the item weights, the condition values and the qualification values,
    // updating stored rows and inserting the others with the user's location. `setId` receives
    // the set's key. On failure nothing is written. A set another user saved (a weight, a
    // condition or a qualification value changed, added or removed) since load() read it, or
    // stored for a choice that the store read without a set or did not read (the set of another
    // date is shown), is refused as a Conflict naming the set. A store that read nothing checks
    // nothing.
    bool save(const WeightChoice& choice, const WeightSetInput& input, const QString& locCode,
              const QString& userId, const QDate& today, qint64* setId, DbError* error = nullptr);

    // Deletes, in one transaction, the values of a condition (or a qualification) in the set of
    // `choice`, for every item and every location. Without a set at the date nothing is touched.
    bool deleteConditionRow(const WeightChoice& choice, qint64 conditionId, DbError* error = nullptr);
    bool deleteQualificationRow(const WeightChoice& choice, qint64 qualificationId, DbError* error = nullptr);

private:
    bool deleteRow(const WeightChoice& choice, const QString& table, const QString& column, qint64 id,
                   DbError* error);
    std::optional<qint64> headerFor(const WeightChoice& choice, const QString& locCode, const QString& userId,
                                    const QDate& today, DbError* error);
    // The rows of a set's three value tables, as load() keeps them and save() checks them.
    static QList<StoredSet> storedSets(qint64 setId, const QString& lockName, const QDate& date);
    bool readSets(qint64 setId, const QString& lockName, const QDate& date, QList<SetAsRead>* read,
                  DbError* error) const;
    // In the caller's transaction: the rows of `setId` (the set of `choice`) are still as this
    // store read them; a set it did not read (absent when read, or of another choice than the
    // one read) must have no rows. True when nothing was read.
    bool checkAsRead(const WeightChoice& choice, qint64 setId, DbError* error);

    Connection& m_connection;
    mutable qint64 m_readSetId = 0;
    mutable QList<SetAsRead> m_read;
    // Whether anything was read: a set, or a choice without one.
    mutable bool m_readAny = false;
};

// The minimum criteria weights printed: the three templates in order, with the selection of each.
struct WeightReport
{
    QString file;      // "\Reports\MMinCritWts.rpt"
    QString selection; // the record-selection formula
};
namespace weightprint {
// The date term and the set of the three reports of a set printed at `date`.
QList<WeightReport> reports(const QDate& date, qint64 setId);
} // namespace weightprint

} // namespace vek
