#include "TempRegStore.h"

#include "platform/db/Keys.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>

namespace vek {

using detailvalue::idOf;
using detailvalue::nullIfEmpty;
using detailvalue::textOf;

std::optional<ApplicationHeader> TempRegStore::search(const QString& refNo, const QString& locCode,
                                                      DbError* error) const
{
    ApplicationMatch match;
    match.locCode = locCode;
    match.excludeTemporary = false;
    match.excludeStale = false;
    match.onlyType = appltype::kTemporary;
    match.onlyCategory = kForeignCategory;
    const std::optional<AppDetailKey> key = findApplication(m_cn, refNo, match, error);
    if (!key)
        return std::nullopt;
    return ApplicantDetailsStore(m_cn).header(*key, error);
}

bool TempRegStore::existsAtLocation(const QString& refNo, const QString& locCode, DbError* error) const
{
    return ApplicantDetailsStore(m_cn).existsAtLocation(refNo, locCode, error);
}

QString TempRegStore::pickListQuery()
{
    return QStringLiteral(
        "SELECT vCtrRefNo, vAppName FROM regProcessing WHERE cpLocCode = ? AND nCategoryId = 2 "
        "AND npApplTypeId = 13 ORDER BY vAppName, vCtrRefNo");
}

std::optional<TempProfile> TempRegStore::loadProfile(const AppDetailKey& key, DbError* error) const
{
    QList<DetailRow> rows;
    if (!key.isValid() || !m_tables.load(DetailTable::TempProfile, key, &rows, error) || rows.isEmpty())
        return std::nullopt;
    const DetailRow& r = rows.constFirst();
    TempProfile p;
    p.postalAddHO = textOf(r.value(QStringLiteral("vPostaladd_HO")));
    p.townHO = textOf(r.value(QStringLiteral("vTownVill_HO")));
    p.countryHO = idOf(r.value(QStringLiteral("nCountryId_HO")));
    p.regionHO = idOf(r.value(QStringLiteral("nRegionId_HO")));
    p.telephone = textOf(r.value(QStringLiteral("vTelePhone_HO")));
    p.telex = textOf(r.value(QStringLiteral("vTelex")));
    p.email = textOf(r.value(QStringLiteral("vEmail")));
    p.fax = textOf(r.value(QStringLiteral("vFax")));
    p.webSite = textOf(r.value(QStringLiteral("vWebSite")));
    p.physicalAddLO = textOf(r.value(QStringLiteral("vPhysicalAdd_LO")));
    p.townLO = textOf(r.value(QStringLiteral("vTownVill_LO")));
    p.postalAddLO = textOf(r.value(QStringLiteral("vPostalAdd_LO")));
    p.regionLO = idOf(r.value(QStringLiteral("nRegionID_LO")));
    p.repName = textOf(r.value(QStringLiteral("vRepName")));
    p.certIncNo = textOf(r.value(QStringLiteral("vCertIncNo")));
    p.countryInc = idOf(r.value(QStringLiteral("nCountryId")));
    p.certCompNo = textOf(r.value(QStringLiteral("vCertCompNo")));
    p.certCompDate = toDate(r.value(QStringLiteral("dCertCompDate")));
    return p;
}

DetailRow TempRegStore::profileRow(const TempProfile& p)
{
    DetailRow row;
    row.state = DetailRowState::New;
    QVariantMap& v = row.values;
    v.insert(QStringLiteral("vPostaladd_HO"), nullIfEmpty(p.postalAddHO));
    v.insert(QStringLiteral("vTownVill_HO"), nullIfEmpty(p.townHO));
    v.insert(QStringLiteral("nCountryId_HO"), idOf(p.countryHO));
    v.insert(QStringLiteral("nRegionId_HO"), idOf(p.regionHO));
    v.insert(QStringLiteral("vTelePhone_HO"), nullIfEmpty(p.telephone));
    v.insert(QStringLiteral("vTelex"), nullIfEmpty(p.telex));
    v.insert(QStringLiteral("vEmail"), nullIfEmpty(p.email));
    v.insert(QStringLiteral("vFax"), nullIfEmpty(p.fax));
    v.insert(QStringLiteral("vWebSite"), nullIfEmpty(p.webSite));
    v.insert(QStringLiteral("vPhysicalAdd_LO"), nullIfEmpty(p.physicalAddLO));
    v.insert(QStringLiteral("vTownVill_LO"), nullIfEmpty(p.townLO));
    v.insert(QStringLiteral("vPostalAdd_LO"), nullIfEmpty(p.postalAddLO));
    v.insert(QStringLiteral("nRegionID_LO"), idOf(p.regionLO));
    v.insert(QStringLiteral("vRepName"), nullIfEmpty(p.repName));
    v.insert(QStringLiteral("vCertIncNo"), nullIfEmpty(p.certIncNo));
    v.insert(QStringLiteral("nCountryId"), idOf(p.countryInc));
    v.insert(QStringLiteral("vCertCompNo"), nullIfEmpty(p.certCompNo));
    v.insert(QStringLiteral("dCertCompDate"), sqlDate(p.certCompDate));
    return row;
}

ProjectCheck checkTempProject(const TempProject& p)
{
    if (p.name.trimmed().isEmpty())
        return ProjectCheck::Name;
    if (p.scope.trimmed().isEmpty())
        return ProjectCheck::Scope;
    if (p.regionId.isNull())
        return ProjectCheck::Region;
    if (p.awardAuth.trimmed().isEmpty())
        return ProjectCheck::AwardAuth;
    if (p.client.trimmed().isEmpty())
        return ProjectCheck::Client;
    if (!p.start.isValid() || !p.expectedEnd.isValid() || p.expectedEnd <= p.start)
        return ProjectCheck::Dates;
    return ProjectCheck::Passed;
}

std::optional<TempProject> TempRegStore::loadProject(const AppDetailKey& key, DbError* error) const
{
    QList<DetailRow> rows;
    if (!key.isValid() || !m_tables.load(DetailTable::TempProject, key, &rows, error) || rows.isEmpty())
        return std::nullopt;
    const DetailRow& r = rows.constFirst();
    TempProject p;
    p.name = textOf(r.value(QStringLiteral("vProjName")));
    p.scope = textOf(r.value(QStringLiteral("vWorkScope")));
    p.regionId = idOf(r.value(QStringLiteral("nfkLocCode")));
    p.value = r.value(QStringLiteral("nContVal")).toDouble();
    p.currency = textOf(r.value(QStringLiteral("vCurrencyType")));
    p.awardAuth = textOf(r.value(QStringLiteral("vAwardAuth")));
    p.client = textOf(r.value(QStringLiteral("vClient")));
    p.start = toDate(r.value(QStringLiteral("dProjStDate")));
    p.expectedEnd = toDate(r.value(QStringLiteral("dProjExpDate")));
    return p;
}

DetailChanges TempRegStore::projectChanges(const TempProject& p)
{
    DetailRow row;
    row.state = DetailRowState::New;
    QVariantMap& v = row.values;
    v.insert(QStringLiteral("vProjName"), p.name.trimmed());
    v.insert(QStringLiteral("vWorkScope"), p.scope.trimmed());
    v.insert(QStringLiteral("nfkLocCode"), idOf(p.regionId));
    v.insert(QStringLiteral("nContVal"), p.value);
    v.insert(QStringLiteral("vCurrencyType"), p.currency.trimmed());
    v.insert(QStringLiteral("vAwardAuth"), p.awardAuth.trimmed());
    v.insert(QStringLiteral("vClient"), p.client.trimmed());
    v.insert(QStringLiteral("dProjStDate"), sqlDate(p.start));
    v.insert(QStringLiteral("dProjExpDate"), sqlDate(p.expectedEnd));
    return {DetailTable::TempProject, {row}};
}

const QList<DetailTable>& TempRegStore::fileTables()
{
    static const QList<DetailTable> tables = {DetailTable::TempProfile,      DetailTable::TempBankers,
                                              DetailTable::TempShareholders, DetailTable::TempProject,
                                              DetailTable::TempParties,      DetailTable::TempStaff,
                                              DetailTable::TempEquipment,    DetailTable::TempFirmExp};
    return tables;
}

bool TempRegStore::deleteFile(const AppDetailKey& key, int* deleted, DbError* error) const
{
    return m_tables.deleteFile(fileTables(), key, deleted, error);
}

QString TempRegStore::lockNameOf(const AppDetailKey& key)
{
    return QStringLiteral("regTempreg:%1:%2").arg(key.locCode.trimmed().toUpper()).arg(key.ctrId);
}

bool TempRegStore::save(const AppDetailKey& key, const TempProfile& profile,
                        const QList<DetailChanges>& grids, const DetailStamp& stamp, TempSaveRefusal* refusal,
                        DbError* error) const
{
    TempSaveRefusal dummy;
    TempSaveRefusal& why = refusal ? *refusal : dummy;
    why = TempSaveRefusal::Database;
    Transaction tx(m_cn);
    if (!tx)
        return setError(error, tx.error());
    if (!lockName(m_cn, lockNameOf(key), error))
        return false;
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(q,
                   QStringLiteral("SELECT 1 FROM regProcessing WHERE cpLocCode = ? AND npCtrId = ? "
                                  "AND npRegProcId = ? AND npApplTypeId = ?"),
                   {key.locCode, key.ctrId, key.regProcId, appltype::kTemporary}, error))
        return false;
    if (!key.isValid() || !q.next()) {
        why = TempSaveRefusal::ApplicationGone;
        return setError(error, DbError::make(DbErrorKind::Invalid,
                                             QStringLiteral("The application is no longer stored.")));
    }
    q.finish();
    if (!m_tables.write(tx, DetailTable::TempProfile, key, {profileRow(profile)}, stamp, nullptr, error))
        return false;
    for (const DetailChanges& g : grids) {
        if (!g.rows.isEmpty() && !m_tables.write(tx, g.table, key, g.rows, stamp, nullptr, error))
            return false;
    }
    if (!tx.commit(error))
        return false;
    why = TempSaveRefusal::None;
    return true;
}

} // namespace vek
