#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ReadCheck.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace vek {

// The criteria groups and items whose ids carry a fixed meaning elsewhere in the system (the
// evaluation scores groups 32 and 45 by items 28-30 and 37-39); the windows never delete them.
namespace criteria {
inline const QList<qint64> kFixedGroupIds = {32, 34, 35, 37, 39, 45};
inline const QList<qint64> kFixedItemIds = {28, 29, 30, 37, 38, 39};
} // namespace criteria

// One row of a group's points distribution.
struct DistributionRow
{
    qint64 sno = 0;
    QString desc;
    QVariant points; // Null when the row holds no points
};

// What a distribution row's points may hold: a number of at least 0. A row never stores empty
// points: the group's marks are their sum, and the evaluation scores the row with them.
enum class PointsCheck
{
    Ok,
    Blank,     // empty, blanks only, or Null
    NotNumber, // not a finite number
    Negative,  // below 0
};
// Checks a typed text or a stored value; `points` receives the number when it is Ok.
PointsCheck checkPoints(const QVariant& value, double* points = nullptr);

// An id with the text a list shows for it.
struct IdText
{
    qint64 id = 0;
    QString text;
};

// The points distributions of the criteria groups and the items of a group.
class CriteriaGroupStore
{
public:
    explicit CriteriaGroupStore(Connection& connection) : m_connection(connection) {}

    // The distribution rows of a group, in the order of their serial numbers.
    std::optional<QList<DistributionRow>> distribution(qint64 groupId, DbError* error = nullptr) const;

    // The distribution rows of a group as a window reads and shows them (npSno, vDistDesc, fMarks
    // in the order of the serials), named in words by the group's name: what a write of its points
    // is checked against.
    static StoredSet distributionSet(qint64 groupId, const QString& groupName);

    // Writes the points of `rows` (rows of `groupId`) and sets the group's marks to the sum the
    // table then holds, under a lock on the group's row, so that two users saving one group's
    // points at once leave marks equal to the stored sum. A group without distribution rows keeps
    // its marks. Refused (an Invalid error, nothing written) when a row's points do not pass
    // checkPoints. The distribution is written only while it is stored as `read` (the rows of
    // distributionSet() as the window read them): one another user saved since is refused as a
    // Conflict naming the group, and neither the points nor the marks are written. Runs in the
    // caller's transaction (or one of its own); on failure nothing is written.
    bool writeDistribution(qint64 groupId, const QString& groupName, const SetAsRead& read,
                           const QList<DistributionRow>& rows, DbError* error = nullptr);

    // Whether a text is already an item of the group for the type (the items without a type
    // count for every type); `exceptId` is the item being changed (0 for a new one).
    std::optional<bool> itemExists(qint64 groupId, qint64 typeId, const QString& text, qint64 exceptId,
                                   DbError* error = nullptr) const;

    // The active main contractor types, by description.
    std::optional<QList<IdText>> activeMainTypes(DbError* error = nullptr) const;

private:
    Connection& m_connection;
};

// An experience condition: one or two comparisons of a symbol (a tblFormulaConsts id) and a
// value. A second symbol of 0 means there is no second comparison.
struct Condition
{
    qint64 sno = 0; // 0 for a condition not stored yet
    qint64 symbol1 = 0;
    double value1 = 0;
    qint64 symbol2 = 0;
    double value2 = 0;

    bool operator==(const Condition&) const = default;
};

// A stored condition with the texts of its symbols.
struct ConditionRow
{
    Condition condition;
    QString symbol1Text;
    QString symbol2Text;
    RowAsRead read; // the stored row's own columns as read
};

// A number as plain decimal text: 5 is "5", 2.5 is "2.5".
QString plainNumber(double value);

// The text of a condition: the first symbol, a blank and the first value; with a second
// comparison " and", a blank, the second symbol, a blank and the second value ("> 5 and < 10").
QString ConditionLabel(const QString& symbol1, double value1, const QString& symbol2, double value2,
                       bool hasSecond);
QString ConditionLabel(const ConditionRow& row);

// The experience conditions (regIndExp) and their symbols.
class ConditionStore
{
public:
    explicit ConditionStore(Connection& connection) : m_connection(connection) {}

    // The comparison symbols (the 'SYMBOL' rows of tblFormulaConsts), by id.
    std::optional<QList<IdText>> symbols(DbError* error = nullptr) const;

    // The conditions of location `locCode`, or of every location when it is empty, by serial
    // number, with their symbols' texts.
    std::optional<QList<ConditionRow>> conditions(const QString& locCode, DbError* error = nullptr) const;

    // Writes new conditions (sno 0; they get the location) and changed ones (by sno) in one
    // transaction, stamping user and date. On failure nothing is written. A changed condition whose
    // row as read is in `asRead` (by sno) is written only while it is stored so: another user's
    // save or delete since refuses the save as a Conflict naming the condition.
    bool save(const QList<Condition>& rows, const QString& locCode, const QString& userId, const QDate& today,
              DbError* error = nullptr, const QHash<qint64, RowAsRead>& asRead = {});

    // Deletes a condition, only while it is stored as `read` (when known) holds it: another user's
    // save or delete since refuses it as a Conflict naming the condition. A weight set that still
    // uses it refuses (ForeignKey).
    bool remove(qint64 sno, const RowAsRead& read, DbError* error = nullptr);

private:
    // A stored condition as the two-clerk check finds and names it.
    static StoredRecord storedCondition(qint64 sno);

    Connection& m_connection;
};

} // namespace vek
