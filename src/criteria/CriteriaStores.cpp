/*
 * Reads and writes the points distribution of criteria groups and the experience conditions. The
 * list reads return std::nullopt when the query fails and an empty list when nothing matches, so
 * callers can tell the two apart. The writes open a Transaction, compare existing records with
 * what the caller read earlier, change them and commit as the last step; an early return therefore
 * commits nothing. The label functions turn a condition into the text shown for it.
 */
#include "CriteriaStores.h"

#include "platform/db/Keys.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>
#include <cmath>

namespace vek {

std::optional<QList<DistributionRow>> CriteriaGroupStore::distribution(qint64 groupId, DbError* error) const
{
    QSqlQuery q(m_connection.database());
    if (!m_connection.exec(
            q,
            QStringLiteral(
                "SELECT npSno, vDistDesc, fMarks FROM regCritDist WHERE nfkCritGrpId = ? ORDER BY npSno"),
            {groupId}, error))
        return std::nullopt;
    QList<DistributionRow> rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString(),
                     q.value(2).isNull() ? QVariant() : QVariant(q.value(2).toDouble())});
    return rows;
}

// Sorts a typed or stored value into one of five outcomes: a null or blank value is Blank, "abc"
// is NotNumber, "-1" is Negative, and " 7.5 " is Ok with 7.5. Zero is allowed. `points` may be
// null and is written just for Ok, so the caller's variable keeps its value otherwise.
PointsCheck checkPoints(const QVariant& value, double* points)
{
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    if (text.isEmpty())
        return PointsCheck::Blank;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return PointsCheck::NotNumber;
    if (number < 0)
        return PointsCheck::Negative;
    if (points)
        *points = number;
    return PointsCheck::Ok;
}

// Describes the set that writeDistribution compares with the database. The column order is part of
// the contract: writeDistribution finds the row number at position 0 and the points at position 2.
// The group's name serves the wording alone.
StoredSet CriteriaGroupStore::distributionSet(qint64 groupId, const QString& groupName)
{
    return StoredSet{
        QStringLiteral("regCritDist:%1").arg(groupId),
        QStringLiteral("SELECT npSno, vDistDesc, fMarks FROM regCritDist WHERE nfkCritGrpId = ? "
                       "ORDER BY npSno"),
        {groupId},
        3,
        false,
        QStringLiteral("the points distribution of the criteria group %1").arg(groupName.trimmed())};
}

bool CriteriaGroupStore::writeDistribution(qint64 groupId, const QString& groupName, const SetAsRead& read,
                                           const QList<DistributionRow>& rows, DbError* error)
{
    // All rows are checked before the transaction opens, so one bad value means that nothing is
    // written.
    for (const DistributionRow& row : rows)
        if (checkPoints(row.points) != PointsCheck::Ok)
            return setError(error, DbError::make(DbErrorKind::Invalid,
                                                 QStringLiteral("The points of distribution row %1 are not a "
                                                                "number of at least 0.")
                                                     .arg(row.sno)));
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    // The group's row is locked before its distribution is compared, so two saves of the same
    // group through this method take turns. Comparing first would leave a gap in which the other
    // save could change the points.
    if (!lockRow(m_connection, QStringLiteral("regCritGrpMstr"), QStringLiteral("npCritGrpId = ?"), {groupId},
                 error) ||
        !checkSetStillAsRead(m_connection, distributionSet(groupId, groupName), read, error))
        return false;
    // The rows whose points change over the set as read; none: the group's total stays too.
    bool written = false;
    // The set was just found to be as read, so comparing with read.rows needs no further query.
    // With 10, 20, 30 read and 10, 25, 30 passed in, the second row alone is updated, and the
    // total becomes 65.
    for (const DistributionRow& row : rows) {
        bool same = false;
        for (const QVariantList& stored : read.rows)
            same = same || (sameStoredValue(stored.value(0), row.sno) &&
                            sameWrittenValue(row.points, stored.value(2)));
        if (same)
            continue;
        written = true;
        if (!m_connection.execKept(
                QStringLiteral("UPDATE regCritDist SET fMarks = ? WHERE npSno = ? AND nfkCritGrpId = ?"),
                {row.points, row.sno, groupId}, error))
            return false;
    }
    // The group's total follows its points: written where it differs from their sum.
    DbError e;
    // A changed row settles the question without a query. Otherwise the query returns 1 when the
    // stored total is NULL or differs from the sum, say 60 against points adding up to 65, and 0
    // when they agree or the group has no distribution rows.
    const bool totalDiffers =
        written || m_connection
                           .scalar(QStringLiteral("SELECT COUNT(*) FROM regCritGrpMstr WHERE npCritGrpId = ? AND "
                                                  "EXISTS (SELECT 1 FROM regCritDist WHERE nfkCritGrpId = ?) AND "
                                                  "(fMarks IS NULL OR fMarks <> (SELECT SUM(fMarks) FROM regCritDist "
                                                  "WHERE nfkCritGrpId = ?))"),
                                   {groupId, groupId, groupId}, &e)
                           .toLongLong() > 0;
    // A failed query also yields 0, which would read as a total that agrees, so the error is
    // tested separately.
    if (e)
        return setError(error, e);
    // The sum is taken in the database after the updates, inside the same transaction, so it
    // includes the new points. The EXISTS test protects a group without distribution rows, whose
    // total would otherwise become NULL.
    if (totalDiffers &&
        !m_connection.exec(QStringLiteral("UPDATE regCritGrpMstr SET fMarks = (SELECT SUM(fMarks) FROM "
                                          "regCritDist WHERE nfkCritGrpId = ?) WHERE npCritGrpId = ? AND "
                                          "EXISTS (SELECT 1 FROM regCritDist WHERE nfkCritGrpId = ?)"),
                           {groupId, groupId, groupId}, error))
        return false;
    return tx.commit(error);
}

// Looks for another item of the group with the same trimmed text. An item stored without a type
// clashes with every type, and exceptId leaves out the record being edited, which would otherwise
// be reported as its own duplicate.
std::optional<bool> CriteriaGroupStore::itemExists(qint64 groupId, qint64 typeId, const QString& text,
                                                   qint64 exceptId, DbError* error) const
{
    bool found = false;
    m_connection.scalar(QStringLiteral("SELECT npCritDtlID FROM regCritGrpDtl WHERE nfkCritGrpId = ? AND "
                                       "(nfkTypeID = ? OR nfkTypeID IS NULL) AND vCritDetlDesc = ? AND "
                                       "npCritDtlID <> ?"),
                        {groupId, typeId, text.trimmed(), exceptId}, error, &found);
    if (error && error->isError())
        return std::nullopt;
    return found;
}

// Main types are the rows whose nMainTypeId is 0. The id as second sort key keeps types with equal
// descriptions in a fixed order.
std::optional<QList<IdText>> CriteriaGroupStore::activeMainTypes(DbError* error) const
{
    QSqlQuery q(m_connection.database());
    if (!m_connection.exec(
            q,
            QStringLiteral("SELECT npTypeId, vTypeDesc FROM regContrTypes WHERE nMainTypeId = 0 "
                           "AND cActive = 'Y' ORDER BY vTypeDesc, npTypeId"),
            {}, error))
        return std::nullopt;
    QList<IdText> types;
    while (q.next())
        types.append({q.value(0).toLongLong(), q.value(1).toString()});
    return types;
}

// ---- experience conditions --------------------------------------------------------------------

QString plainNumber(double value)
{
    // Up to 15 significant digits without trailing zeros: 5 gives "5", 2.5 gives "2.5", and
    // 1000000 stays in plain digits instead of turning into an exponent.
    return QString::number(value, 'g', 15);
}

// With ">=", 5, "<" and 10 the label is ">= 5 and < 10"; without a second part it is ">= 5", and
// symbol2 and value2 are ignored.
QString ConditionLabel(const QString& symbol1, double value1, const QString& symbol2, double value2,
                       bool hasSecond)
{
    QString label = symbol1 + QLatin1Char(' ') + plainNumber(value1);
    if (hasSecond)
        label += QStringLiteral(" and ") + symbol2 + QLatin1Char(' ') + plainNumber(value2);
    return label;
}

// The symbol id decides whether there is a second part, not its value: 0 as id means none, while a
// second value of 0 is shown.
QString ConditionLabel(const ConditionRow& row)
{
    return ConditionLabel(row.symbol1Text, row.condition.value1, row.symbol2Text, row.condition.value2,
                          row.condition.symbol2 != 0);
}

std::optional<QList<IdText>> ConditionStore::symbols(DbError* error) const
{
    QSqlQuery q(m_connection.database());
    if (!m_connection.exec(
            q,
            QStringLiteral("SELECT npConstId, vSymbol FROM tblFormulaConsts WHERE UPPER(vType) = "
                           "'SYMBOL' ORDER BY npConstId"),
            {}, error))
        return std::nullopt;
    QList<IdText> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

std::optional<QList<ConditionRow>> ConditionStore::conditions(const QString& locCode, DbError* error) const
{
    // The symbols are joined with LEFT JOIN so that a condition without a second symbol is still
    // listed, with an empty text for it.
    QString sql = QStringLiteral("SELECT i.npSno, i.nSymbolID1, i.nSymbolVal1, i.nSymbolID2, i.nSymbolVal2, "
                                 "s1.vSymbol, s2.vSymbol FROM regIndExp i "
                                 "LEFT JOIN tblFormulaConsts s1 ON s1.npConstId = i.nSymbolID1 "
                                 "LEFT JOIN tblFormulaConsts s2 ON s2.npConstId = i.nSymbolID2");
    QVariantList values;
    // An empty location code adds no filter and lists the conditions of all locations.
    if (!locCode.isEmpty()) {
        sql += QStringLiteral(" WHERE i.cpLocCode = ?");
        values << locCode;
    }
    sql += QStringLiteral(" ORDER BY i.npSno");
    QSqlQuery q(m_connection.database());
    if (!m_connection.exec(q, sql, values, error))
        return std::nullopt;
    QList<ConditionRow> out;
    while (q.next()) {
        ConditionRow r;
        r.condition = {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toDouble(),
                       q.value(3).toLongLong(), q.value(4).toDouble()};
        r.symbol1Text = q.value(5).toString();
        r.symbol2Text = q.value(6).toString();
        // Keeps the values as the database gave them, while r.condition holds converted numbers in
        // which NULL has become 0. The later check thus compares what was stored and not its
        // converted form.
        r.read = RowAsRead::of({{QStringLiteral("nSymbolID1"), q.value(1)},
                                {QStringLiteral("nSymbolVal1"), q.value(2)},
                                {QStringLiteral("nSymbolID2"), q.value(3)},
                                {QStringLiteral("nSymbolVal2"), q.value(4)}});
        out.append(r);
    }
    return out;
}

StoredRecord ConditionStore::storedCondition(qint64 sno)
{
    return StoredRecord{QStringLiteral("regIndExp"),
                        QStringLiteral("npSno = ?"),
                        {sno},
                        QStringLiteral("the experience condition %1").arg(sno),
                        QStringLiteral("vfkUserID"),
                        QStringLiteral("dLast_Update_Date")};
}

// Number 0 marks a new condition, which is inserted under locCode; another number is checked and
// then updated, and its location stays unchanged. For rows numbered 0 and 12, asRead needs an
// entry for 12; for a number it lacks, QHash::value supplies a default RowAsRead. The rows share
// one transaction, so a failure at the second also undoes the first.
bool ConditionStore::save(const QList<Condition>& rows, const QString& locCode, const QString& userId,
                          const QDate& today, DbError* error, const QHash<qint64, RowAsRead>& asRead)
{
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    for (const Condition& c : rows) {
        if (c.sno != 0 && !checkStillAsRead(m_connection, storedCondition(c.sno), asRead.value(c.sno), error))
            return false;
        bool ok = false;
        if (c.sno == 0)
            ok = m_connection.execKept(
                QStringLiteral("INSERT INTO regIndExp (cpLocCode, nSymbolID1, nSymbolVal1, nSymbolID2, "
                               "nSymbolVal2, vfkUserID, dLast_Update_Date) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {locCode, c.symbol1, c.value1, c.symbol2, c.value2, userId.trimmed(), sqlDate(today)}, error);
        else
            ok = m_connection.execKept(
                QStringLiteral("UPDATE regIndExp SET nSymbolID1 = ?, nSymbolVal1 = ?, nSymbolID2 = ?, "
                               "nSymbolVal2 = ?, vfkUserID = ?, dLast_Update_Date = ? WHERE npSno = ?"),
                {c.symbol1, c.value1, c.symbol2, c.value2, userId.trimmed(), sqlDate(today), c.sno}, error);
        if (!ok)
            return false;
    }
    return tx.commit(error);
}

bool ConditionStore::remove(qint64 sno, const RowAsRead& read, DbError* error)
{
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    // The order of the chain matters: the first step that fails stops it, so a condition changed
    // since it was read is not deleted, and a failed delete is not committed.
    return checkStillAsRead(m_connection, storedCondition(sno), read, error) &&
           m_connection.exec(QStringLiteral("DELETE FROM regIndExp WHERE npSno = ?"), {sno}, error) &&
           tx.commit(error);
}

} // namespace vek
