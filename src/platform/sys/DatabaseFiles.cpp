#include "DatabaseFiles.h"

#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vek {

namespace {

// Open embedded databases: absolute path -> connections holding it.
struct HeldDatabases
{
    QMutex mutex;
    std::map<QString, int> count;
};

HeldDatabases& heldDatabases()
{
    static HeldDatabases held;
    return held;
}

QString absoluteDatabasePath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool statPath(const QString& path, struct stat* info)
{
    const QByteArray native = QFile::encodeName(path);
    return ::stat(native.constData(), info) == 0;
}

bool sameNode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder `path` is written into: the path's own folder; for a path whose folder does not
// exist, the nearest folder above it that does.
QString existingFolderOf(const QString& path)
{
    QString folder = QFileInfo(absoluteDatabasePath(path)).absolutePath();
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder)
            break;
        folder = up;
    }
    return folder;
}

} // namespace

void noteEmbeddedDatabaseOpened(const QString& path)
{
    HeldDatabases& held = heldDatabases();
    QMutexLocker lock(&held.mutex);
    ++held.count[absoluteDatabasePath(path)];
}

void noteEmbeddedDatabaseClosed(const QString& path)
{
    HeldDatabases& held = heldDatabases();
    QMutexLocker lock(&held.mutex);
    const auto it = held.count.find(absoluteDatabasePath(path));
    if (it != held.count.end() && --it->second <= 0)
        held.count.erase(it);
}

bool isInEmbeddedDatabaseFolder(const QString& path)
{
    QStringList databases;
    {
        HeldDatabases& held = heldDatabases();
        QMutexLocker lock(&held.mutex);
        for (const auto& [database, connections] : held.count)
            databases << database;
    }
    if (databases.isEmpty() || path.isEmpty())
        return false;
    struct stat folder = {};
    const bool folderKnown = statPath(existingFolderOf(path), &folder);
    struct stat file = {};
    const bool fileExists = statPath(absoluteDatabasePath(path), &file);
    for (const QString& database : std::as_const(databases)) {
        struct stat databaseFolder = {};
        if (folderKnown && statPath(QFileInfo(database).absolutePath(), &databaseFolder) &&
            sameNode(folder, databaseFolder))
            return true;
        if (!fileExists)
            continue;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            struct stat databaseFile = {};
            if (statPath(database + QLatin1String(suffix), &databaseFile) && sameNode(file, databaseFile))
                return true;
        }
    }
    return false;
}

namespace {

const QByteArray kProgramMark = QByteArrayLiteral("program\n");
const QByteArray kToolMark = QByteArrayLiteral("tool\n");

// Who holds the claim of `fd`, as its holder wrote it; a program when it has not written yet.
EmbeddedDatabaseClaim::Holder holderOf(int fd)
{
    char buffer[16] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    const bool tool = n > 0 && QByteArray(buffer, int(n)) == kToolMark;
    return tool ? EmbeddedDatabaseClaim::Holder::Tool : EmbeddedDatabaseClaim::Holder::Program;
}

} // namespace

EmbeddedDatabaseClaim::~EmbeddedDatabaseClaim()
{
    release();
}

bool EmbeddedDatabaseClaim::take(const QString& databasePath, Holder holder, QString* error)
{
    release();
    const QString shown = QDir::toNativeSeparators(absoluteDatabasePath(databasePath));
    makePrivateFolder(QFileInfo(absoluteDatabasePath(databasePath)).absolutePath());
    const QByteArray native =
        QFile::encodeName(absoluteDatabasePath(databasePath) + QStringLiteral(".claim"));
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (error)
            *error = filetext::kClaimUnavailable.arg(shown, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        const Holder other = why == EWOULDBLOCK ? holderOf(fd) : Holder::Program;
        ::close(fd);
        if (error) {
            if (why != EWOULDBLOCK)
                *error = filetext::kClaimUnavailable.arg(shown, QString::fromLocal8Bit(std::strerror(why)));
            else if (other == Holder::Tool)
                *error = filetext::kHeldByTool.arg(shown);
            else
                *error =
                    (holder == Holder::Program ? filetext::kHeldByOtherProgram : filetext::kHeldByProgram)
                        .arg(shown);
        }
        return false;
    }
    const QByteArray& mark = holder == Holder::Tool ? kToolMark : kProgramMark;
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, mark.constData(), size_t(mark.size()), 0) != mark.size()) {
        const int why = errno;
        ::close(fd);
        if (error)
            *error = filetext::kClaimUnavailable.arg(shown, QString::fromLocal8Bit(std::strerror(why)));
        return false;
    }
    m_fd = fd;
    return true;
}

void EmbeddedDatabaseClaim::release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}

} // namespace vek
