/*
 * Reads and writes the requirement sets of regFinExpReq, where a set is the group of rows sharing
 * a tag, a type and an effective date. latestSet() turns the newest set into per-class values and
 * keeps the raw rows in m_read; beginEditing() adds the rows of another date when editing moves
 * there. save() and deleteSet() compare that copy with the table inside their transaction before
 * they write, so one of the two reads has to come first. The free functions convert between cell
 * text and numbers and hold the one upsert statement that save() goes through.
 */
#include "Requirements.h"

#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "platform/db/Upsert.h"

#include <QLocale>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace vek {

qint64 wholeAmount(const QString& text)
{
    // The number has to fit a qint64, since llround leaves the result unspecified beyond that.
    return std::llround(leadingNumber(text));
}

double yearsValue(const QString& text)
{
    return leadingNumber(text);
}

QString amountText(double value)
{
    // The locale is fixed so the separators don't follow the user's regional settings: 1234567.5
    // always becomes "1,234,567.50".
    static const QLocale grouped(QLocale::English, QLocale::UnitedStates);
    return grouped.toString(value, 'f', 2);
}

QString yearsText(double value)
{
    // Fifteen significant digits hide binary rounding noise (0.1 + 0.2 shows as "0.3"), and 'g'
    // drops trailing zeros. Values from 1e15 up would switch to exponent form.
    return QString::number(value, 'g', 15);
}

bool upsertRequirements(Connection& connection, const QList<QVariantList>& rows, bool updateCurrency,
                        DbError* error)
{
    // These are the columns overwritten when the key already exists. A row must carry a currency
    // even without `updateCurrency`, because the insert list below always includes it.
    QStringList update{QStringLiteral("nParam1"), QStringLiteral("nParam2"), QStringLiteral("nParam3"),
                       QStringLiteral("vfkUserId"), QStringLiteral("dLast_Update_date")};
    if (updateCurrency)
        update.prepend(QStringLiteral("vfkCurrency"));
    // Row values are matched to these columns by position, so a change of order here must also be
    // made where save() builds its rows.
    return upsertRows(connection, QStringLiteral("regFinExpReq"),
                      {QStringLiteral("cpLocCode"), QStringLiteral("nfkCntrClassId"),
                       QStringLiteral("dWef_date"), QStringLiteral("nReqTag"), QStringLiteral("nfkTypeId"),
                       QStringLiteral("vfkCurrency"), QStringLiteral("nParam1"), QStringLiteral("nParam2"),
                       QStringLiteral("nParam3"), QStringLiteral("vfkUserId"),
                       QStringLiteral("dLast_Update_date")},
                      {QStringLiteral("nfkTypeId"), QStringLiteral("nfkCntrClassId"),
                       QStringLiteral("nReqTag"), QStringLiteral("dWef_date")},
                      update, rows, error);
}

QList<ClassRow> RequirementStore::classes(DbError* error)
{
    QList<ClassRow> out;
    QSqlQuery q;
    // A failed query returns an empty list, just as an empty table does; only `error` tells them
    // apart.
    if (!m_connection.exec(
            q, QStringLiteral("SELECT npClassId, vClassDesc FROM regContrClass ORDER BY npClassId"), {},
            error))
        return out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

QList<TypeRow> RequirementStore::activeMainTypes(DbError* error)
{
    QList<TypeRow> out;
    QSqlQuery q;
    // A main type is one whose nMainTypeId is either NULL or 0, hence the COALESCE.
    if (!m_connection.exec(
            q,
            QStringLiteral("SELECT npTypeId, vTypeDesc FROM regContrTypes WHERE COALESCE(nMainTypeId, 0) "
                           "= 0 AND cActive = 'Y' ORDER BY npTypeId"),
            {}, error))
        return out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

QStringList RequirementStore::currencies(DbError* error)
{
    QStringList out;
    QSqlQuery q;
    if (!m_connection.exec(
            q,
            QStringLiteral("SELECT DISTINCT Currency_Code FROM Country_Currency WHERE Country_Curr_Code "
                           "= 1 AND Currency_Code IS NOT NULL ORDER BY Currency_Code"),
            {}, error))
        return out;
    while (q.next()) {
        const QString code = q.value(0).toString().trimmed();
        // DISTINCT compares the raw values, so codes differing only in padding or case can still
        // arrive separately. The first in query order is kept.
        if (!code.isEmpty() && !out.contains(code, Qt::CaseInsensitive))
            out << code;
    }
    return out;
}

std::optional<RequirementSet> RequirementStore::latestSet(ReqTag tag, qint64 typeId, DbError* error)
{
    // Cleared before any query, so a failed read can't leave an older copy for the next save to be
    // checked against.
    m_read.clear();
    DbError e;
    const QDate latest =
        toDate(m_connection.scalar(QStringLiteral("SELECT MAX(dWef_date) FROM regFinExpReq WHERE nReqTag = ? "
                                                  "AND nfkTypeId = ?"),
                                   {int(tag), typeId}, &e));
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    // The rows shown are the rows kept as read.
    SetAsRead read{true, {}};
    // MAX over no rows yields NULL and so no valid date. The read is then skipped and `read` stays
    // known but empty, which records that the type has no set.
    if (latest.isValid() && !readSet(m_connection, storedSet(tag, typeId, latest), &read, error))
        return std::nullopt;
    RequirementSet set;
    // The rows can vanish between the MAX query and this read; the set then counts as absent and
    // gets no date.
    set.date = read.rows.isEmpty() ? QDate() : latest;
    for (const QVariantList& row : std::as_const(read.rows)) {
        // The positions follow the SELECT in storedSet(): class at 0, the three values at 2 to 4,
        // currency at 5. A NULL value becomes 0.
        set.byClass.insert(row.value(0).toLongLong(),
                           {row.value(2).toDouble(), row.value(3).toDouble(), row.value(4).toDouble()});
        // The set's currency: the first class's, as the rows of one set share it.
        if (set.currency.isEmpty())
            set.currency = row.value(5).toString().trimmed();
    }
    m_read.keep(scope(tag, typeId), set.date, read, set.date);
    return set;
}

bool RequirementStore::beginEditing(ReqTag tag, qint64 typeId, const QDate& date, DbError* error)
{
    // With a latest set of 1 April, 1 May is already known to be empty and needs no query, while 1
    // March has to be read.
    if (m_read.at(scope(tag, typeId), date).known)
        return true;
    SetAsRead read;
    if (!readSet(m_connection, storedSet(tag, typeId, date), &read, error))
        return false;
    m_read.keepAt(scope(tag, typeId), date, read);
    return true;
}

QString RequirementStore::scope(ReqTag tag, qint64 typeId)
{
    // The colon keeps the two numbers apart: experience requirements of type 7 give "2:7".
    return QStringLiteral("%1:%2").arg(int(tag)).arg(typeId);
}

StoredSet RequirementStore::storedSet(ReqTag tag, qint64 typeId, const QDate& date)
{
    const QString words = tag == ReqTag::Financial ? QStringLiteral("the financial requirements")
                                                   : QStringLiteral("the experience requirements");
    // latestSet() picks these columns by position, so reordering them means changing it too. The
    // ORDER BY gives the rows a fixed sequence from one read to the next.
    return StoredSet{QStringLiteral("regFinExpReq:%1:%2:%3").arg(int(tag)).arg(typeId).arg(date.toString(Qt::ISODate)),
                     QStringLiteral("SELECT nfkCntrClassId, cpLocCode, nParam1, nParam2, nParam3, vfkCurrency, "
                                    "vfkUserId, dLast_Update_date FROM regFinExpReq WHERE nReqTag = ? AND "
                                    "nfkTypeId = ? AND dWef_date = ? ORDER BY nfkCntrClassId, cpLocCode"),
                     {int(tag), typeId, sqlDate(date)},
                     6,
                     true,
                     QStringLiteral("%1 of this contractor type dated %2")
                         .arg(words, date.toString(QStringLiteral("dd/MM/yyyy")))};
}

std::optional<bool> RequirementStore::anyAtDate(ReqTag tag, const QDate& date, DbError* error)
{
    DbError e;
    bool found = false;
    m_connection.scalar(QStringLiteral("SELECT 1 FROM regFinExpReq WHERE dWef_date = ? AND nReqTag = ?"),
                        {sqlDate(date), int(tag)}, &e, &found);
    // An empty optional means the query failed, which callers must not take for "no rows".
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    return found;
}

std::optional<bool> RequirementStore::typeHasSetAt(ReqTag tag, qint64 typeId, const QDate& date,
                                                   DbError* error)
{
    DbError e;
    bool found = false;
    m_connection.scalar(
        QStringLiteral("SELECT 1 FROM regFinExpReq WHERE dWef_date = ? AND nReqTag = ? AND nfkTypeId = ?"),
        {sqlDate(date), int(tag), typeId}, &e, &found);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    return found;
}

bool RequirementStore::save(ReqTag tag, qint64 typeId, const QDate& date, const QString& currency,
                            const QList<RequirementRow>& rows, const QString& locCode, const QString& userId,
                            const QDate& today, DbError* error)
{
    const bool financial = tag == ReqTag::Financial;
    const QString cur = financial ? currency.trimmed() : QStringLiteral("NA");

    // One row per class; the rows go in class order so two savers lock them in the same order.
    QList<RequirementRow> sorted = rows;
    // The sort must be stable: rows of the same class keep the caller's order, and the loop below
    // relies on the last one being the latest. Classes 3, 1, 3 become 1, 3, 3, and the first 3 is
    // skipped.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const RequirementRow& a, const RequirementRow& b) { return a.classId < b.classId; });
    QList<QVariantList> values;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const RequirementRow& r = sorted.at(i);
        if (i + 1 < sorted.size() && sorted.at(i + 1).classId == r.classId)
            continue; // the later row of a class repeated wins
        values.append({locCode, r.classId, sqlDate(date), int(tag), typeId, cur, r.values.param1,
                       r.values.param2, r.values.param3, userId, sqlDate(today)});
    }
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    // The check runs inside the transaction and ahead of the upsert, so a conflict returns before
    // anything is written.
    if (!checkSetStillAsRead(m_connection, storedSet(tag, typeId, date), m_read.at(scope(tag, typeId), date),
                             error))
        return false;
    if (!upsertRequirements(m_connection, values, financial, error))
        return false;
    // What the next save is checked against: the set as this save leaves it.
    SetAsRead saved;
    // Read back before the commit, so the copy holds the values as the database stored them,
    // including rows of classes this save didn't touch.
    if (!readSet(m_connection, storedSet(tag, typeId, date), &saved, error))
        return false;
    if (!tx.commit(error))
        return false;
    // Replaced only after the commit succeeds; otherwise m_read would describe rows that were
    // never stored.
    m_read.saved(scope(tag, typeId), date, saved);
    return true;
}

std::optional<int> RequirementStore::deleteSet(ReqTag tag, qint64 typeId, const QDate& date, DbError* error)
{
    Transaction tx(m_connection);
    if (!tx) {
        setError(error, tx.error());
        return std::nullopt;
    }
    if (!checkSetStillAsRead(m_connection, storedSet(tag, typeId, date), m_read.at(scope(tag, typeId), date),
                             error))
        return std::nullopt;
    QSqlQuery q(m_connection.database());
    if (!m_connection.exec(
            q,
            QStringLiteral("DELETE FROM regFinExpReq WHERE dWef_date = ? AND nReqTag = ? AND nfkTypeId = ?"),
            {sqlDate(date), int(tag), typeId}, error))
        return std::nullopt;
    // Zero is a valid result and differs from the empty optional of a failure. m_read isn't
    // updated here; the next latestSet() replaces it.
    const int removed = q.numRowsAffected();
    if (!tx.commit(error))
        return std::nullopt;
    return removed;
}

} // namespace vek
