/*
 * Holds the pick list's settings and passes an already opened query from a row check to the list.
 * LOVHasRows opens the query and keeps it when it has a row; takeLOVRows gives it up once to a
 * request that matches. This state is shared by the whole program, so only one use can be prepared
 * at a time.
 */
#include "clsLOV.h"

#include "platform/db/QueryStream.h"

namespace vek {

// Becomes null by itself when the target widget is destroyed.
QPointer<QWidget> gctlLOVTarget;
int gintLOVRow = 0;

clsLOV& gobjLOV()
{
    static clsLOV settings;
    return settings;
}

// A call without values stores an empty list, which clears those of the previous use.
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

namespace {

// The query the last check left open.
struct KeptLOVRows
{
    Connection* connection = nullptr;
    QString query;
    QVariantList values;
    std::unique_ptr<QueryStream> rows;
};

KeptLOVRows& keptLOVRows()
{
    static KeptLOVRows kept;
    return kept;
}

} // namespace

bool LOVHasRows(Connection& connection, const QString& query, const QVariantList& values, DbError* error)
{
    KeptLOVRows& kept = keptLOVRows();
    // Dropped before the new query opens, so a failed or empty check leaves nothing to take.
    kept.rows.reset();
    auto rows = std::make_unique<QueryStream>(connection);
    if (!rows->open(query, values, error))
        return false;
    const bool any = rows->hasRow(error);
    if (any) {
        // Kept only while nothing else runs on the connection: after another statement the rows
        // may be out of date, and the list reads them afresh.
        rows->setDropWhenInterrupted(true);
        kept.connection = &connection;
        kept.query = query;
        kept.values = values;
        kept.rows = std::move(rows);
    }
    return any;
}

std::unique_ptr<QueryStream> takeLOVRows(Connection& connection, const QString& query,
                                         const QVariantList& values)
{
    KeptLOVRows& kept = keptLOVRows();
    if (!kept.rows || kept.rows->atEnd() || kept.connection != &connection || kept.query != query ||
        kept.values != values)
        return nullptr;
    kept.rows->setDropWhenInterrupted(false);
    // The move leaves the kept pointer null, so a second request gets nothing.
    return std::move(kept.rows);
}

} // namespace vek
