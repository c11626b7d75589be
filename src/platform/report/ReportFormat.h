#pragma once

#include "ReportFields.h"

#include <QString>
#include <QVariant>

namespace vek::report {

// Text formats of printed values. Month and day names are English whatever the machine's locale.
//   dates and times  Qt's patterns: "dd/MM/yyyy", "dd MMM yyyy", "MMMM yyyy", "dd/MM/yyyy HH:mm:ss"
//   numbers          "#,##0.00" (grouped, two decimals), "0" (whole), "#,##0.##" (up to two
//                    decimals); text before and after the pattern is kept ("(#,##0.00 shares)")
//   flags            "yes text;no text" ("Yes;No", "Y;N")
// An empty format uses the type's default: dd/MM/yyyy for dates, dd/MM/yyyy HH:mm for times,
// plain digits for whole numbers, #,##0.## for numbers, Yes;No for 0/1 flags and Y;N for 'Y'/'N'
// flags. Null prints as an empty text.
QString formatValue(const QVariant& value, FieldType type, const QString& format = QString());

// A number with a pattern as above.
QString formatNumber(double value, const QString& pattern);

} // namespace vek::report
