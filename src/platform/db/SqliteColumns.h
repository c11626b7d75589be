#pragma once

#include <QSqlQuery>
#include <QStringList>

namespace vek {

// The declared types of the result columns of an active SQLite query ("DATE", "TIMESTAMP", ...;
// empty for a column that is an expression). Empty list for other engines.
QStringList sqliteDeclaredTypes(const QSqlQuery& query);

} // namespace vek
