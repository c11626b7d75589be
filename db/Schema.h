#pragma once

#include <QStringList>

namespace vek::schema {

// The resource folders that hold the ordered migrations and the per-connection scripts.
QStringList migrationFolders();
QStringList sessionScripts();

} // namespace vek::schema
