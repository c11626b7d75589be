/*
 * Reads declared column types from the SQLite statement behind a Qt query.
 */
#include "SqliteColumns.h"

#include <QSqlResult>
#include <sqlite3.h>

namespace vek {

QStringList sqliteDeclaredTypes(const QSqlQuery& query)
{
    QStringList out;
    const QSqlResult* result = query.result();
    if (!result)
        return out;
    const QVariant handle = result->handle();
    // The cast below is unchecked, so the type name must match first.
    if (qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return out;
    sqlite3_stmt* stmt = *static_cast<sqlite3_stmt* const*>(handle.constData());
    if (!stmt)
        return out;
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
        const char* decl = sqlite3_column_decltype(stmt, i);
        // An expression adds an empty string, keeping list positions equal to column positions.
        out << (decl ? QString::fromUtf8(decl) : QString());
    }
    return out;
}

} // namespace vek
