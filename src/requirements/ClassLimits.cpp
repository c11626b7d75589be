/*
 * Reads, saves and deletes the class limits of one location and date, and computes the contractor
 * requirements that follow from them. load() keeps a snapshot of the rows it read; save() and
 * deleteSet() compare it with the stored rows inside their transaction before they write, but only
 * when they are given the same date and location. save() then upserts the cells, brings the whole
 * set to one currency, derives the requirements from the stored rows and commits.
 * deriveRequirements() has derivedFit() check all its values before it writes the first one.
 */
#include "ClassLimits.h"

#include "platform/db/Amounts.h"
#include "platform/db/SchemaInfo.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "platform/db/Upsert.h"

#include <QMap>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace vek {

// A main type is one whose nMainTypeId is 0 or null. On failure the list comes back empty, just as
// for a table without main types, so a caller that must tell them apart has to look at the error.
QList<TypeRow> ClassLimitStore::mainTypes(DbError* error)
{
    QList<TypeRow> out;
    QSqlQuery q;
    if (!m_connection.exec(
            q,
            QStringLiteral(
                "SELECT npTypeId, vTypeDesc FROM regContrTypes WHERE COALESCE(nMainTypeId, 0) = 0 ORDER BY "
                "npTypeId"),
            {}, error))
        return out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

QStringList ClassLimitStore::currencies(DbError* error)
{
    QStringList out;
    QSqlQuery q;
    if (!m_connection.exec(q, QStringLiteral("SELECT pvCurrId FROM regCurrMast ORDER BY pvCurrId"), {},
                           error))
        return out;
    while (q.next()) {
        // Ids that differ only in case or surrounding blanks count as one, and the first in query
        // order is kept: after "USD" a later "usd " is dropped. Blank ids are skipped.
        const QString id = q.value(0).toString().trimmed();
        if (!id.isEmpty() && !out.contains(id, Qt::CaseInsensitive))
            out << id;
    }
    return out;
}

// The location is lower-cased in the key, so spellings that differ only in case share one key.
// load() reads the columns by position (type, class, amount, currency), so the SELECT list and
// load() must change together.
StoredSet ClassLimitStore::storedSet(const QDate& date, const QString& locCode)
{
    return StoredSet{QStringLiteral("regClassLimit:%1:%2").arg(date.toString(Qt::ISODate), locCode.toLower()),
                     QStringLiteral("SELECT nfkCntrTypeId, nfkCntrClassId, nLimitAmt, vfkCurrency, vfkUserId, "
                                    "dLast_Update_date FROM regClassLimit WHERE dWef_date = ? AND cpLocCode = ? "
                                    "ORDER BY nfkCntrClassId, nfkCntrTypeId"),
                     {sqlDate(date), locCode},
                     4,
                     true,
                     QStringLiteral("the class limits per contract dated %1").arg(date.toString(QStringLiteral("dd/MM/yyyy")))};
}

std::optional<ClassLimitSet> ClassLimitStore::load(const QDate& date, const QString& locCode, DbError* error)
{
    // Clears the earlier snapshot before reading, so that a failed load does not leave the
    // previous set's rows behind as if they were current.
    m_read = SetAsRead();
    if (!readSet(m_connection, storedSet(date, locCode), &m_read, error))
        return std::nullopt;
    m_readDate = date;
    m_readLoc = locCode;
    ClassLimitSet set;
    // A date without rows gives a set with no cells and an empty currency, not nullopt, which is
    // kept for a failed read. The first non-blank currency in row order stands for the set: rows
    // holding "", "EUR" and "USD" give "EUR".
    for (const QVariantList& row : std::as_const(m_read.rows)) {
        set.cells.append({row.value(0).toLongLong(), row.value(1).toLongLong(), row.value(2).toDouble()});
        if (set.currency.isEmpty())
            set.currency = row.value(3).toString().trimmed();
    }
    return set;
}

std::optional<bool> ClassLimitStore::existsAt(const QDate& date, const QString& locCode, DbError* error)
{
    // A local error is tested because the caller may pass none; otherwise a failed query could not
    // be told from a date without rows.
    DbError e;
    bool found = false;
    m_connection.scalar(QStringLiteral("SELECT 1 FROM regClassLimit WHERE dWef_date = ? AND cpLocCode = ?"),
                        {sqlDate(date), locCode}, &e, &found);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    return found;
}

bool ClassLimitStore::save(const QDate& date, const QString& locCode, const QString& currency,
                           const QList<ClassLimitCell>& cells, const QString& userId, const QDate& today,
                           DbError* error)
{
    // One row per cell, in key order, so two savers of one set lock its rows in the same order.
    QMap<std::pair<qint64, qint64>, double> byKey;
    // Two cells with the same type and class collapse into one, the later amount winning: 5
    // followed by 7 for the same pair writes 7.
    for (const ClassLimitCell& c : cells)
        byKey.insert({c.typeId, c.classId}, c.amount);
    const QString cur = currency.trimmed();
    QList<QVariantList> rows;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        rows.append({locCode, it.key().first, it.key().second, sqlDate(date), cur, it.value(), userId,
                     sqlDate(today)});

    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    // The comparison makes sense only for the set that load() read. Another date or location, such
    // as a newly started set, is written without it.
    const bool wasRead = m_read.known && m_readDate == date && m_readLoc == locCode;
    if (wasRead && !checkSetStillAsRead(m_connection, storedSet(date, locCode), m_read, error))
        return false;
    // The first column list must follow the order in which the rows were built above. The second
    // names the key that finds an existing row, the third the columns overwritten when one is
    // found.
    if (!upsertRows(m_connection, QStringLiteral("regClassLimit"),
                    {QStringLiteral("cpLocCode"), QStringLiteral("nfkCntrTypeId"),
                     QStringLiteral("nfkCntrClassId"), QStringLiteral("dWef_date"),
                     QStringLiteral("vfkCurrency"), QStringLiteral("nLimitAmt"), QStringLiteral("vfkUserId"),
                     QStringLiteral("dLast_Update_date")},
                    {QStringLiteral("cpLocCode"), QStringLiteral("nfkCntrTypeId"),
                     QStringLiteral("nfkCntrClassId"), QStringLiteral("dWef_date")},
                    {QStringLiteral("vfkCurrency"), QStringLiteral("nLimitAmt"), QStringLiteral("vfkUserId"),
                     QStringLiteral("dLast_Update_date")},
                    rows, error))
        return false;
    // The set's currency is one for all its rows, those this save did not list included.
    // Written only where a row holds another currency.
    DbError e;
    // Null is tested separately because in SQL a null compared with <> is not true, so such rows
    // would be missed. With cells saved in USD and an unlisted row still in EUR, the count is 1
    // and the update below runs.
    const bool otherCurrency =
        !rows.isEmpty() &&
        m_connection
                .scalar(
                    QStringLiteral("SELECT COUNT(*) FROM regClassLimit WHERE dWef_date = ? AND cpLocCode = ? "
                                   "AND (vfkCurrency IS NULL OR vfkCurrency <> ?)"),
                    {sqlDate(date), locCode, cur}, &e)
                .toLongLong() > 0;
    if (e)
        return setError(error, e);
    if (otherCurrency &&
        !m_connection.exec(
            QStringLiteral("UPDATE regClassLimit SET vfkCurrency = ? WHERE dWef_date = ? AND cpLocCode = ?"),
            {cur, sqlDate(date), locCode}, error))
        return false;
    // Must come after the upsert and the currency update, since it reads amounts and currency back
    // from regClassLimit, and before the commit, so that limits and requirements are stored
    // together or not at all.
    if (!rows.isEmpty() && !deriveRequirements(date, locCode, userId, today, error))
        return false;
    // What the next save is checked against: the set as this save leaves it.
    SetAsRead saved;
    // Read before the commit, so the snapshot holds this save's own result and not that of someone
    // who saves just after. It stays in a local until the commit succeeds; a failed commit leaves
    // m_read as it was.
    if (wasRead && !readSet(m_connection, storedSet(date, locCode), &saved, error))
        return false;
    if (!tx.commit(error))
        return false;
    if (wasRead)
        m_read = saved;
    return true;
}

std::optional<int> ClassLimitStore::deleteSet(const QDate& date, const QString& locCode, DbError* error)
{
    Transaction tx(m_connection);
    if (!tx) {
        setError(error, tx.error());
        return std::nullopt;
    }
    const bool wasRead = m_read.known && m_readDate == date && m_readLoc == locCode;
    // The check and the DELETE share one transaction, and a refusal returns before anything is
    // removed. A set that this store did not load is deleted without the check.
    if (wasRead && !checkSetStillAsRead(m_connection, storedSet(date, locCode), m_read, error))
        return std::nullopt;
    QSqlQuery q(m_connection.database());
    if (!m_connection.exec(q,
                           QStringLiteral("DELETE FROM regClassLimit WHERE dWef_date = ? AND cpLocCode = ?"),
                           {sqlDate(date), locCode}, error))
        return std::nullopt;
    // Zero is a valid result and means that the date had no rows; failure is reported as nullopt.
    const int removed = q.numRowsAffected();
    if (!tx.commit(error))
        return std::nullopt;
    return removed;
}

bool ClassLimitStore::derivedFit(const QList<QVariantList>& rows, DbError* error)
{
    // Each parameter's bound as the schema declares its column.
    constexpr int kFirstParam = 6; // the row's place of nParam1 (derivedRows' order)
    QList<double> bounds;
    for (const char* column : {"nParam1", "nParam2", "nParam3"}) {
        DbError e;
        const std::optional<NumberLimit> limit =
            numberLimit(m_connection, QStringLiteral("regFinExpReq"), QLatin1String(column), &e);
        if (e)
            return setError(error, e);
        // The bound is the first power of ten that no longer fits: 10 whole digits give
        // 10,000,000,000. Where the schema gives no limit, or a wider one, kAmountDigits applies.
        bounds << std::pow(10.0, limit ? std::min(limit->wholeDigits(), kAmountDigits) : kAmountDigits);
    }
    for (const QVariantList& row : rows)
        for (int p = 0; p < 3; ++p) {
            // The comparison is strict because the bound itself needs one digit more than the
            // column holds. The row positions used here (1 class, 3 tag, 4 type, 6 to 8 the
            // parameters) are those of the list built in deriveRequirements().
            const double value = row.at(kFirstParam + p).toDouble();
            if (std::isfinite(value) && std::abs(value) < bounds.at(p))
                continue;
            const qint64 classId = row.at(1).toLongLong();
            const qint64 typeId = row.at(4).toLongLong();
            const QStringList& names = row.at(3).toInt() == int(ReqTag::Experience)
                                           ? classlimittext::kExperience
                                           : classlimittext::kFinancial;
            // A code by its description, else by its id.
            const auto named = [this](const QString& sql, qint64 id) {
                const QString text = m_connection.scalar(sql, {id}).toString().trimmed();
                return text.isEmpty() ? QString::number(id) : text;
            };
            const QString type =
                named(QStringLiteral("SELECT vTypeDesc FROM regContrTypes WHERE npTypeId = ?"), typeId);
            const QString cls =
                named(QStringLiteral("SELECT vClassDesc FROM regContrClass WHERE npClassId = ?"), classId);
            // Only the first misfit is reported. The logarithm turns the bound back into its digit
            // count, 10,000,000,000 into "10". Passing all the texts in one arg() call keeps a
            // percent sign in a description from being taken for a placeholder.
            return setError(error, DbError::make(DbErrorKind::Invalid,
                                                 classlimittext::kRequirementTooLarge.arg(
                                                     type, cls,
                                                     names.at(p), amountText(value),
                                                     QString::number(std::log10(bounds.at(p)), 'f', 0))));
        }
    return true;
}

bool ClassLimitStore::deriveRequirements(const QDate& date, const QString& locCode, const QString& userId,
                                         const QDate& today, DbError* error)
{
    // Every limit of the set with every usable factor row of its class; the factor rows of one
    // class and tag in the order of their factors, so that the last one is the same on every engine.
    QSqlQuery q;
    if (!m_connection.exec(
            q,
            QStringLiteral(
                "SELECT f.nCalTag, c.nfkCntrClassId, c.nfkCntrTypeId, c.vfkCurrency, c.nLimitAmt, f.nparam1, "
                "f.nparam2, f.nparam3 FROM regClassLimit c JOIN regFinExpCal f ON f.nfkClassId = "
                "c.nfkCntrClassId WHERE c.dWef_date = ? AND c.cpLocCode = ? AND c.nLimitAmt IS NOT NULL "
                "AND f.nCalTag IN (1, 2) AND f.nparam1 IS NOT NULL AND f.nparam2 IS NOT NULL AND "
                "f.nparam3 IS NOT NULL ORDER BY f.nCalTag, c.nfkCntrClassId, c.nfkCntrTypeId, f.nparam1, "
                "f.nparam2, f.nparam3"),
            {sqlDate(date), locCode}, error))
        return false;

    using Key = std::tuple<int, qint64, qint64>; // tag, class, type
    // One entry per tag, class and type. insert() replaces an earlier entry, and this is how the
    // last factor row of the query's order wins: with first factors 10 and 20 for one class and
    // tag, the row with 20 remains.
    QMap<Key, QVariantList> derived;
    while (q.next()) {
        const int tag = q.value(0).toInt();
        const qint64 classId = q.value(1).toLongLong();
        const qint64 typeId = q.value(2).toLongLong();
        const double limit = q.value(4).toDouble();
        const double f1 = q.value(5).toDouble();
        const double f2 = q.value(6).toDouble();
        const double f3 = q.value(7).toDouble();
        // Limits are stored in millions and the factor works as a percentage: a factor of 20 on a
        // limit of 5 gives 20 x 1,000,000 x 5 / 100 = 1,000,000.
        const auto amount = [limit](double factor) { return factor * 1000000.0 * limit / 100.0; };
        // For experience the first parameter is a number of years, so it is taken over unscaled;
        // the other two are amounts under both tags.
        const double p1 = tag == int(ReqTag::Experience) ? f1 : amount(f1);
        derived.insert({tag, classId, typeId},
                       {locCode, classId, sqlDate(date), tag, typeId, q.value(3).toString().trimmed(), p1,
                        amount(f2), amount(f3), userId, sqlDate(today)});
    }
    // All rows of both tags are checked before either is written, so an oversized experience value
    // also keeps the financial rows from being stored.
    if (!derivedFit(derived.values(), error))
        return false;
    // The map is sorted by tag, class and type, so each batch goes out in a fixed order of class
    // and type.
    for (const int tag : {int(ReqTag::Financial), int(ReqTag::Experience)}) {
        QList<QVariantList> rows;
        for (auto it = derived.cbegin(); it != derived.cend(); ++it)
            if (std::get<0>(it.key()) == tag)
                rows.append(it.value());
        if (!upsertRequirements(m_connection, rows, true, error))
            return false;
    }
    return true;
}

} // namespace vek
