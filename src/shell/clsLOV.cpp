#include "clsLOV.h"

namespace vek {

QPointer<QWidget> gctlLOVTarget;
int gintLOVRow = 0;

clsLOV& gobjLOV()
{
    static clsLOV settings;
    return settings;
}

void SetupLOV(const QString& query, const QString& caption, const QString& col1Name, const QString& col2Name,
              int colWidth1, int colWidth2, int fields, int returnField, const QVariantList& values)
{
    clsLOV& lov = gobjLOV();
    lov.setQuery(query);
    lov.setCaption(caption);
    lov.setCol1Name(col1Name);
    lov.setCol2Name(col2Name);
    lov.setColWidth1(colWidth1);
    lov.setColWidth2(colWidth2);
    lov.setFields(fields);
    lov.setReturnField(returnField);
    lov.setQueryValues(values);
}

bool LOVHasRows(Connection& connection, const QString& query, const QVariantList& values, DbError* error)
{
    return connection.scalar(QStringLiteral("SELECT EXISTS (%1)").arg(query), values, error).toBool();
}

} // namespace vek
