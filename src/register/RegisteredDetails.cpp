/*
 * Finds an application and joins it to its register row in two steps: search turns a typed
 * reference into a key, and header reads everything from that key, so both entry points give the
 * same result.
 */
#include "RegisteredDetails.h"

#include "platform/db/SqlValues.h"

#include <QSqlQuery>

namespace vek {

using detailvalue::textOf;

QString RegisteredDetailsStore::pickListQuery()
{
    // The name and reference are grouped, so the main type can order the lines only through MIN;
    // EXISTS keeps several register rows from multiplying them.
    return QStringLiteral("SELECT a.vCtrRefNo, COALESCE(a.vAppName, '') AS vAppName FROM regProcessing a "
                          "WHERE a.cpLocCode = ? AND a.nClassApproved IS NOT NULL AND a.npApplTypeId <> 13 "
                          "AND EXISTS (SELECT 1 FROM regContractors b WHERE b.npCtrId = a.npCtrId "
                          "AND b.nfkTypeId = a.nTypeId AND b.bActive = 1) "
                          "GROUP BY a.vCtrRefNo, a.vAppName "
                          "ORDER BY COALESCE(a.vAppName, ''), MIN(a.nTypeId), a.vCtrRefNo");
}

std::optional<RegisteredHeader> RegisteredDetailsStore::search(const QString& refNo, const QString& locCode,
                                                               DbError* error) const
{
    ApplicationMatch match;
    match.locCode = locCode;
    match.excludeStale = false;
    const std::optional<AppDetailKey> key = findApplication(m_cn, refNo, match, error);
    if (!key)
        return std::nullopt;
    return header(*key, error);
}

std::optional<RegisteredHeader> RegisteredDetailsStore::header(const AppDetailKey& key, DbError* error) const
{
    const std::optional<ApplicationHeader> application = ApplicantDetailsStore(m_cn).header(key, error);
    if (!application)
        return std::nullopt;
    RegisteredHeader h{*application, {}, {}};
    const ApplicationHeader& a = h.application;
    // An equality test against NULL matches no row, so without a main type or approved class the
    // register query is skipped and the number stays empty.
    if (a.mainTypeId.isNull() || a.approvedClassId.isNull())
        return h;
    QString sql = QStringLiteral("SELECT vpRegNoId, dYearOfReg FROM regContractors "
                                 "WHERE npCtrId = ? AND vCtrName = ? AND nfkTypeId = ? AND nfkClassId = ?");
    QVariantList values{key.ctrId, a.firmName, a.mainTypeId, a.approvedClassId};
    // The condition and its value are added together to keep placeholders and bindings in step:
    // four values without a sub-type, five with one. Without one, register rows of any sub-type
    // match.
    if (!a.subTypeId.isNull()) {
        sql += QStringLiteral(" AND nfkSubTypeId = ?");
        values << a.subTypeId;
    }
    sql += QStringLiteral(" ORDER BY vpRegNoId");
    QSqlQuery q(m_cn.database());
    // A failed read gives no header at all, so it cannot pass for an application without a
    // register row.
    if (!m_cn.exec(q, sql, values, error))
        return std::nullopt;
    if (q.next()) {
        h.regNo = textOf(q.value(0));
        h.dateOfReg = toDate(q.value(1));
    }
    return h;
}

} // namespace vek
