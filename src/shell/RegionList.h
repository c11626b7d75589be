#pragma once

#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"

#include <QString>
#include <QVariant>

namespace vek {

class DataCombo;
class Recordset;

// The contractor category of a local firm (the other is 2, foreign).
inline constexpr qint64 kLocalCategory = 1;

// The SQL text that names the region aliased `alias` in the lists of regions: its name, and where
// another region bears the same name (regions compare without regard to case), the name with its
// country ("Arusha (Kenya)"), or with its code when it has no country ("Arusha (region 12)"). Null
// for no region. RegConRegion's template holds the same text for its alias r.
QString regionLabelSql(const QString& alias);

// The SQL text of the board's own country's code: the one country whose currency is the local
// currency (a Currency_Code of Country_Currency with Country_Curr_Code 1, the code of the board's
// own country there). Null when no country, or more than one, carries it.
QString ownCountrySql();

// The rows of a region list of the windows: Region_Code and Region_Label (regionLabelSql), by
// label without regard to case, alike on both engines. With `ownCountryFirst` (the list of a local
// firm) the regions of the board's own country come first, each part by label.
QString regionListSql(Engine engine, bool ownCountryFirst);

// Whether a firm of the contractor category `categoryId` is local.
bool isLocalCategory(const QVariant& categoryId);

// What an empty list of regions says in its box: where regions are made.
namespace regionlisttext {
inline const QString kNoRegions = QStringLiteral("No regions yet: they are made in Masters, Region");
} // namespace regionlisttext

// Lists the regions in `combo` from `regions` (opened here on regionListSql(ownCountryFirst)).
// The region chosen stays chosen; a list already in that order is not read again. While there is
// no region at all, the box says where regions are made (kNoRegions). False, the list as it was,
// when the read fails.
bool listRegions(DataCombo* combo, Recordset* regions, bool ownCountryFirst, DbError* error = nullptr);

} // namespace vek
