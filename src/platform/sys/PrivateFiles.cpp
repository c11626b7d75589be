/*
 * Creates folders from the topmost missing one down, by recursion on the parent, and files by a
 * single exclusive open.
 */
#include "PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vek {

bool makePrivateFolder(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(absolute).isDir())
        return true;
    const QString parent = QFileInfo(absolute).absolutePath();
    // The root is its own parent, which ends the recursion.
    if (parent != absolute && !makePrivateFolder(parent))
        return false;
    const QByteArray native = QFile::encodeName(absolute);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // mkdir's mode passes through the umask; a created folder gets exactly 0700.
    ::chmod(native.constData(), 0700);
    // mkdir also reports EEXIST for a plain file of that name, so the type decides.
    return QFileInfo(absolute).isDir();
}

bool makePrivateFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes check and creation one step: of two processes, one creates the file and the
    // other gets EEXIST.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST;
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

} // namespace vek
