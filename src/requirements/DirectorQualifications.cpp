#include "DirectorQualifications.h"

#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "platform/db/Upsert.h"

#include <QSqlQuery>
#include <algorithm>

namespace vek {

QStringList numberedTypeLabels(const QList<QualificationTypeRow>& rows)
{
    QStringList out;
    int number = 1;
    for (const QualificationTypeRow& r : rows) {
        if (r.isMain) {
            out << r.desc;
            number = 1;
        } else {
            out << QStringLiteral("  %1 ) %2").arg(number++).arg(r.desc);
        }
    }
    return out;
}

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

QList<Qualification> DirectorQualificationStore::qualifications(const QString& locCode, DbError* error)
{
    QList<Qualification> out;
    QSqlQuery q;
    if (!m_connection.exec(
            q,
            QStringLiteral("SELECT npProf_Qualify_Code, vProf_Qualify_Name FROM regProfessional_Qualif "
                           "WHERE cpLocCode = ? ORDER BY vProf_Qualify_Name, npProf_Qualify_Code"),
            {locCode}, error))
        return out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

std::optional<QHash<qint64, Qualification>>
DirectorQualificationStore::load(const QDate& date, const QString& locCode, DbError* error)
{
    QSqlQuery q;
    if (!m_connection.exec(
            q,
            QStringLiteral("SELECT d.npfkTypeId, d.nfkQlfId, q.vProf_Qualify_Name FROM regDirMinTechQlf d "
                           "LEFT JOIN regProfessional_Qualif q ON q.npProf_Qualify_Code = d.nfkQlfId "
                           "WHERE d.dpWef_date = ? AND d.cpLocCode = ? AND d.nfkQlfId IS NOT NULL"),
            {sqlDate(date), locCode}, error))
        return std::nullopt;
    QHash<qint64, Qualification> out;
    while (q.next())
        out.insert(q.value(0).toLongLong(), {q.value(1).toLongLong(), q.value(2).toString()});
    return out;
}

bool DirectorQualificationStore::save(const QDate& date, const QString& locCode,
                                      const QHash<qint64, qint64>& qualificationByType, const QString& userId,
                                      const QDate& today, DbError* error)
{
    QList<qint64> types = qualificationByType.keys();
    std::sort(types.begin(), types.end());
    QList<QVariantList> rows;
    QVariantList cleared;
    for (qint64 type : types) {
        const qint64 qualification = qualificationByType.value(type);
        if (qualification > 0)
            rows.append({locCode, type, sqlDate(date), qualification, userId, sqlDate(today)});
        else
            cleared << type;
    }

    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    if (!upsertRows(
            m_connection, QStringLiteral("regDirMinTechQlf"),
            {QStringLiteral("cpLocCode"), QStringLiteral("npfkTypeId"), QStringLiteral("dpWef_date"),
             QStringLiteral("nfkQlfId"), QStringLiteral("vfkUserId"), QStringLiteral("dLast_Update_date")},
            {QStringLiteral("cpLocCode"), QStringLiteral("npfkTypeId"), QStringLiteral("dpWef_date")},
            {QStringLiteral("nfkQlfId"), QStringLiteral("vfkUserId"), QStringLiteral("dLast_Update_date")},
            rows, error))
        return false;
    if (!cleared.isEmpty()) {
        QStringList marks;
        for (qsizetype i = 0; i < cleared.size(); ++i)
            marks << QStringLiteral("?");
        QVariantList values{sqlDate(date), locCode};
        values += cleared;
        if (!m_connection.exec(
                QStringLiteral("DELETE FROM regDirMinTechQlf WHERE dpWef_date = ? AND cpLocCode = ? AND "
                               "npfkTypeId IN (%1)")
                    .arg(marks.join(QStringLiteral(", "))),
                values, error))
            return false;
    }
    return tx.commit(error);
}

} // namespace vek
