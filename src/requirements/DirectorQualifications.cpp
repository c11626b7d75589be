/*
 * Keeps the directors' minimum qualifications of a location and date in regDirMinTechQlf, and
 * supplies the type rows and qualification list that go with them. load() remembers the rows it
 * read together with their date and location. When save() is given that same date and location, it
 * compares the remembered rows with the table inside its transaction, then upserts, deletes and
 * reads the set again as the basis for the next save. A save for another date or location runs
 * without that comparison. Database failures reach the caller through the DbError pointer.
 */
#include "DirectorQualifications.h"

#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "platform/db/Upsert.h"

#include <QSqlQuery>
#include <algorithm>

namespace vek {

// Relies on the order typeRows() gives, with a main type ahead of its sub-types. The rows Works
// (main), Roads, Bridges, Supply (main), Pipes give "Works", "  1 ) Roads", "  2 ) Bridges",
// "Supply", "  1 ) Pipes".
QStringList numberedTypeLabels(const QList<QualificationTypeRow>& rows)
{
    QStringList out;
    int number = 1;
    for (const QualificationTypeRow& r : rows) {
        if (r.isMain) {
            out << r.desc;
            number = 1;
        } else {
            // The description is substituted last, so a "%1" inside it is not taken for a place
            // marker.
            out << QStringLiteral("  %1 ) %2").arg(number++).arg(r.desc);
        }
    }
    return out;
}

// Sorts by the main type's id, then main before sub, then own id. A main type 3 and its sub-type 1
// get the keys (3, 0, 3) and (3, 1, 1), so the main type leads although its id is higher. A failed
// query also gives an empty list; the error tells the two apart.
QList<QualificationTypeRow> DirectorQualificationStore::typeRows(DbError* error)
{
    QList<QualificationTypeRow> out;
    QSqlQuery q;
    if (!m_connection.exec(
            q,
            QStringLiteral(
                "SELECT npTypeId, vTypeDesc, COALESCE(nMainTypeId, 0) FROM regContrTypes ORDER BY CASE WHEN "
                "COALESCE(nMainTypeId, 0) = 0 THEN npTypeId ELSE nMainTypeId END, CASE WHEN "
                "COALESCE(nMainTypeId, 0) = 0 THEN 0 ELSE 1 END, npTypeId"),
            {}, error))
        return out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong() == 0});
    return out;
}

QList<Qualification> DirectorQualificationStore::qualifications(DbError* error)
{
    QList<Qualification> out;
    QSqlQuery q;
    if (!m_connection.exec(
            q,
            QStringLiteral("SELECT npProf_Qualify_Code, vProf_Qualify_Name FROM regProfessional_Qualif "
                           "ORDER BY vProf_Qualify_Name, npProf_Qualify_Code"),
            {}, error))
        return out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

// Describes the set for checkSetStillAsRead() and readSet(). The four columns and their order must
// stay the same as the first four of load(), because m_read is filled from either query. The
// location is lower-cased in the first text alone; the query gets it as given.
StoredSet DirectorQualificationStore::storedSet(const QDate& date, const QString& locCode)
{
    return StoredSet{QStringLiteral("regDirMinTechQlf:%1:%2").arg(date.toString(Qt::ISODate), locCode.toLower()),
                     QStringLiteral("SELECT npfkTypeId, nfkQlfId, vfkUserId, dLast_Update_date FROM regDirMinTechQlf "
                                    "WHERE dpWef_date = ? AND cpLocCode = ? AND nfkQlfId IS NOT NULL "
                                    "ORDER BY npfkTypeId"),
                     {sqlDate(date), locCode},
                     2,
                     true,
                     QStringLiteral("the directors' minimum qualifications dated %1")
                         .arg(date.toString(QStringLiteral("dd/MM/yyyy")))};
}

std::optional<QHash<qint64, Qualification>>
DirectorQualificationStore::load(const QDate& date, const QString& locCode, DbError* error)
{
    // Dropped before the query, so that a failed load leaves no older rows for save() to be
    // checked against.
    m_read = SetAsRead();
    // The set's rows as storedSet() reads them, each with its qualification's name (read beside,
    // by an outer join the locking read cannot take).
    QSqlQuery q;
    if (!m_connection.exec(
            q,
            QStringLiteral("SELECT d.npfkTypeId, d.nfkQlfId, d.vfkUserId, d.dLast_Update_date, q.vProf_Qualify_Name "
                           "FROM regDirMinTechQlf d LEFT JOIN regProfessional_Qualif q "
                           "ON q.npProf_Qualify_Code = d.nfkQlfId WHERE d.dpWef_date = ? AND d.cpLocCode = ? "
                           "AND d.nfkQlfId IS NOT NULL ORDER BY d.npfkTypeId"),
            {sqlDate(date), locCode}, error))
        return std::nullopt;
    QHash<qint64, Qualification> out;
    SetAsRead read;
    read.known = true;
    while (q.next()) {
        // The qualification's name is left out, so renaming a qualification does not make the set
        // look changed.
        read.rows.append({q.value(0), q.value(1), q.value(2), q.value(3)});
        // A qualification id with no row in regProfessional_Qualif stays in the result with an
        // empty name.
        out.insert(q.value(0).toLongLong(), {q.value(1).toLongLong(), q.value(4).toString()});
    }
    m_read = read;
    m_readDate = date;
    m_readLoc = locCode;
    return out;
}

bool DirectorQualificationStore::save(const QDate& date, const QString& locCode,
                                      const QHash<qint64, qint64>& qualificationByType, const QString& userId,
                                      const QDate& today, DbError* error)
{
    // QHash returns its keys in no fixed order; sorting them makes every save write its rows in
    // the same type order.
    QList<qint64> types = qualificationByType.keys();
    std::sort(types.begin(), types.end());
    QList<QVariantList> rows;
    QVariantList cleared;
    for (qint64 type : types) {
        const qint64 qualification = qualificationByType.value(type);
        // With {4: 12, 7: 0}, type 4 is written with qualification 12 and type 7 goes to the
        // cleared list.
        if (qualification > 0)
            rows.append({locCode, type, sqlDate(date), qualification, userId, sqlDate(today)});
        else
            cleared << type;
    }

    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    // The location must match exactly, case included, for the remembered rows to count as this
    // set.
    const bool wasRead = m_read.known && m_readDate == date && m_readLoc == locCode;
    if (wasRead && !checkSetStillAsRead(m_connection, storedSet(date, locCode), m_read, error))
        return false;
    if (!upsertRows(
            m_connection, QStringLiteral("regDirMinTechQlf"),
            {QStringLiteral("cpLocCode"), QStringLiteral("npfkTypeId"), QStringLiteral("dpWef_date"),
             QStringLiteral("nfkQlfId"), QStringLiteral("vfkUserId"), QStringLiteral("dLast_Update_date")},
            {QStringLiteral("cpLocCode"), QStringLiteral("npfkTypeId"), QStringLiteral("dpWef_date")},
            {QStringLiteral("nfkQlfId"), QStringLiteral("vfkUserId"), QStringLiteral("dLast_Update_date")},
            rows, error))
        return false;
    // Only the cleared types that hold a qualification are deleted.
    if (!cleared.isEmpty()) {
        // One mark per cleared type, so three types give "?, ?, ?". The values follow the marks:
        // date, location, then the types. The count and the delete share both lists.
        QStringList marks;
        for (qsizetype i = 0; i < cleared.size(); ++i)
            marks << QStringLiteral("?");
        QVariantList values{sqlDate(date), locCode};
        values += cleared;
        DbError e;
        // Rows are counted whatever their nfkQlfId, so a row that load() passes over for its null
        // qualification is deleted too.
        const qint64 held =
            m_connection
                .scalar(QStringLiteral(
                            "SELECT COUNT(*) FROM regDirMinTechQlf WHERE dpWef_date = ? AND cpLocCode = ? "
                            "AND npfkTypeId IN (%1)")
                            .arg(marks.join(QStringLiteral(", "))),
                        values, &e)
                .toLongLong();
        // Tested before the count is used, since a failed query must not pass for a set with
        // nothing to delete.
        if (e)
            return setError(error, e);
        if (held > 0 &&
            !m_connection.exec(
                QStringLiteral("DELETE FROM regDirMinTechQlf WHERE dpWef_date = ? AND cpLocCode = ? AND "
                               "npfkTypeId IN (%1)")
                    .arg(marks.join(QStringLiteral(", "))),
                values, error))
            return false;
    }
    // What the next save is checked against: the set as this save leaves it.
    SetAsRead saved;
    // Read before the commit, so the rows are those this save leaves and not a later change by
    // another user. They wait in a local variable, and a failed commit leaves m_read as it was.
    if (wasRead && !readSet(m_connection, storedSet(date, locCode), &saved, error))
        return false;
    if (!tx.commit(error))
        return false;
    if (wasRead)
        m_read = saved;
    return true;
}

} // namespace vek
