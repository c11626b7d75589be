#pragma once

#include <QString>

namespace vek {

// Files and folders that only their user may read: the embedded database and its folder. The
// modes are set explicitly, so the process's umask does not widen them.

// Creates the folder and every missing folder above it with mode 0700; folders that exist keep
// their mode. True when the folder exists afterwards.
bool makePrivateFolder(const QString& path);

// Creates an empty file with mode 0600 when none exists; an existing file is left as it is.
// True when the file exists afterwards.
bool makePrivateFile(const QString& path);

} // namespace vek
