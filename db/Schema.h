#pragma once

#include <QStringList>

namespace vek::schema {

// The resource folders that hold the ordered migrations and the per-connection scripts.
QStringList migrationFolders();
QStringList sessionScripts();

// A further folder of migrations after the program's own, so that a test can stand for a newer
// version of the program; an empty text removes it.
void setExtraMigrationFolder(const QString& folder);

} // namespace vek::schema
