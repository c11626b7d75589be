/*
 * Builds the SQL of the region lists and loads a combo box from it. listRegions runs the text of
 * regionListSql on the caller's recordset; that text takes its labels from regionLabelSql and, for
 * a local firm, its leading group from ownCountrySql. The combo remembers the order it was filled
 * in, so asking again for the same order costs no query.
 */
#include "RegionList.h"

#include "platform/db/Dialect.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DataCombo.h"

namespace vek {

QString regionLabelSql(const QString& alias)
{
    return QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM region o WHERE o.Region_Name = %1.Region_Name AND "
                          "o.Region_Code <> %1.Region_Code) THEN CAST(%1.Region_Name AS TEXT) || ' (' || "
                          "COALESCE((SELECT CAST(n.CountryName AS TEXT) FROM Country n WHERE n.CountryCode = "
                          "%1.Country_Code), 'region ' || CAST(%1.Region_Code AS TEXT)) || ')' "
                          "ELSE CAST(%1.Region_Name AS TEXT) END")
        .arg(alias);
}

QString ownCountrySql()
{
    // MIN only satisfies the aggregate: with one match it is that country, with none or two the
    // CASE yields Null. A comparison with Null is not true, so every region then ranks 1 and the
    // list is simply by label.
    return QStringLiteral("(SELECT CASE WHEN COUNT(*) = 1 THEN MIN(h.CountryCode) END FROM Country h"
                          " WHERE h.CurrencyCode IN (SELECT u.Currency_Code FROM Country_Currency u"
                          " WHERE u.Country_Curr_Code = 1))");
}

QString regionListSql(Engine engine, bool ownCountryFirst)
{
    const QString lead =
        ownCountryFirst
            ? QStringLiteral("CASE WHEN r.Country_Code = %1 THEN 0 ELSE 1 END").arg(ownCountrySql())
            : QStringLiteral("0");
    return QStringLiteral(
               "SELECT Region_Code, Region_Label FROM (SELECT r.Region_Code, %1 AS Region_Label, %2 AS"
               " nLead FROM region r) l ORDER BY nLead, %3, Region_Code")
        .arg(regionLabelSql(QStringLiteral("r")), lead,
             dialect::caseInsensitiveOrder(engine, QStringLiteral("Region_Label")));
}

bool isLocalCategory(const QVariant& categoryId)
{
    return !categoryId.isNull() && categoryId.toLongLong() == kLocalCategory;
}

bool listRegions(DataCombo* combo, Recordset* regions, bool ownCountryFirst, DbError* error)
{
    const char* const kListed = "vekRegionsOwnCountryFirst";
    // The property is written only after a successful read, so a first call or one after a failure
    // reads the regions.
    const QVariant listed = combo->property(kListed);
    if (listed.isValid() && listed.toBool() == ownCountryFirst)
        return true;
    if (!regions->open(regionListSql(regions->connection().engine(), ownCountryFirst), {},
                       Recordset::Lock::ReadOnly, error))
        return false;
    combo->setRowSource(regions, QStringLiteral("Region_Label"), QStringLiteral("Region_Code"));
    combo->setPlaceholderText(regions->recordCount() == 0 ? regionlisttext::kNoRegions : QString());
    combo->setProperty(kListed, ownCountryFirst);
    return true;
}

} // namespace vek
