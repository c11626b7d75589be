#pragma once

#include "Requirements.h"
#include "platform/db/ReadCheck.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace vek {

namespace classlimittext {
// A limit whose derived requirement does not fit the requirement's column: %1 the type, %2 the
// class, %3 the requirement, %4 the amount derived, %5 the digits the column holds before the point.
inline const QString kRequirementTooLarge = QStringLiteral(
    "The limit of %1 for class %2 gives a requirement \"%3\" of %4, more than a requirement holds (at most "
    "%5 digits before the decimal point). Nothing was saved: enter a smaller limit, or correct the "
    "factors of the class.");
// The requirements of tag 1 (financial) and 2 (experience), by parameter.
inline const QStringList kFinancial{QStringLiteral("Average Annual Turnover"), QStringLiteral("Liquidity"),
                                    QStringLiteral("Fixed Asset")};
inline const QStringList kExperience{QStringLiteral("Years of Practice"),
                                     QStringLiteral("Average Size of atleast3 Projects"),
                                     QStringLiteral("Max.size of any single project")};
} // namespace classlimittext

// One cell of a class-limit set: the largest contract value, in millions of the set's currency,
// that a contractor of the class may take on for the main type.
struct ClassLimitCell
{
    qint64 typeId = 0;
    qint64 classId = 0;
    double amount = 0; // the window saves whole numbers; a stored set may hold fractions
};

// The set of one date and location.
struct ClassLimitSet
{
    QString currency; // empty when the set has no row
    QList<ClassLimitCell> cells;
};

// The class limits per contract (regClassLimit): one set per location and effective date, one
// row per main type and class. Saving a set also derives the financial and experience
// requirements (regFinExpReq, tags 1 and 2) at the same date from the limits just saved.
class ClassLimitStore
{
public:
    explicit ClassLimitStore(Connection& connection) : m_connection(connection) {}

    // Every main type, active or not, by id; the currency ids of regCurrMast, trimmed, in order.
    QList<TypeRow> mainTypes(DbError* error = nullptr);
    QStringList currencies(DbError* error = nullptr);

    // The set of the location at `date`, cells by type and class id. The store keeps the set as
    // read: the next save of that date and location writes only while it is stored so.
    std::optional<ClassLimitSet> load(const QDate& date, const QString& locCode, DbError* error = nullptr);
    // Whether the location has rows at `date` (New's existence check).
    std::optional<bool> existsAt(const QDate& date, const QString& locCode, DbError* error = nullptr);

    // Writes the cells as the location's set at `date` and derives the requirements, in one
    // transaction. Each cell is upserted on (location, type, class, date) with `currency`
    // (trimmed); rows of other locations are not touched and no row is removed. When at least one
    // cell was written, both requirement tags are then derived from the location's limits at that
    // date (deriveRequirements). On failure nothing of either is written. A set another user saved
    // (changed, added to or emptied) since load() read it is refused as a Conflict naming the set.
    bool save(const QDate& date, const QString& locCode, const QString& currency,
              const QList<ClassLimitCell>& cells, const QString& userId, const QDate& today,
              DbError* error = nullptr);

    // Deletes the location's set at `date`; the requirements derived from it stay. Returns the
    // rows removed. A set another user saved since load() read it is refused as a Conflict naming
    // it; nothing is deleted.
    std::optional<int> deleteSet(const QDate& date, const QString& locCode, DbError* error = nullptr);

    // Derives the requirements of both tags at `date` from the class limits of `locCode` at that
    // date, in the caller's transaction: for every limit row and every factor row of
    // regFinExpCal of its class and the tag, one regFinExpReq row of the limit's type and class,
    // upserted on (type, class, tag, date) with the limit's currency; an insert is stamped with
    // `locCode`. The amounts are factor x 1,000,000 x limit / 100; the experience years are the
    // factor itself. A factor row with an empty factor is passed over; of several factor rows of
    // one class and tag the last in the order of their factors wins. One statement per tag. A value
    // that does not fit its column (the digits before the point that the schema declares for it,
    // at most the kAmountDigits an amount keeps exactly) writes nothing: an Invalid error naming
    // the type, the class and the requirement (classlimittext::kRequirementTooLarge), the same on
    // both engines.
    bool deriveRequirements(const QDate& date, const QString& locCode, const QString& userId,
                            const QDate& today, DbError* error = nullptr);

private:
    // Whether every parameter of the derived requirement rows (as deriveRequirements builds them)
    // fits its column; false with the refusal in `error` otherwise.
    bool derivedFit(const QList<QVariantList>& rows, DbError* error);
    // The rows of the location's set at `date`, as load() reads them and save() checks them.
    static StoredSet storedSet(const QDate& date, const QString& locCode);

    Connection& m_connection;
    QDate m_readDate;
    QString m_readLoc;
    SetAsRead m_read;
};

} // namespace vek
