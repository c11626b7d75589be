#include "DatabaseFiles.h"

#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

QString embeddedDatabaseFolder()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return dir.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share/VEK") : dir;
}

namespace {

// Whether a log that is not empty lies beside the database name `name`: work committed through
// that name and not yet copied into the file.
bool hasLogBeside(const QString& name)
{
    struct stat log = {};
    return statPath(name + QStringLiteral("-wal"), &log) && S_ISREG(log.st_mode) && log.st_size > 0;
}

// The names the file `file` has in the folders `folders` (a symbolic link is no name of it), each
// folder searched once however it is spelled.
QStringList namesOf(const struct stat& file, const QStringList& folders)
{
    QStringList names;
    std::vector<struct stat> searched;
    for (const QString& folder : folders) {
        struct stat node = {};
        if (!statPath(folder, &node) || std::any_of(searched.begin(), searched.end(),
                                                    [&](const struct stat& s) { return sameNode(s, node); }))
            continue;
        searched.push_back(node);
        const QDir dir(folder);
        for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            const QString name = QDir::cleanPath(dir.absoluteFilePath(entry));
            struct stat other = {};
            if (::lstat(QFile::encodeName(name).constData(), &other) == 0 && sameNode(other, file) &&
                !names.contains(name))
                names << name;
        }
    }
    return names;
}

QString shownNames(const QStringList& names)
{
    QStringList shown;
    for (const QString& name : names)
        shown << QDir::toNativeSeparators(name);
    return shown.join(QStringLiteral(", "));
}

} // namespace

QString secondNameRefusal(const QString& path, qulonglong names)
{
    const QString given = absoluteDatabasePath(path);
    QStringList found{given};
    struct stat file = {};
    if (statPath(given, &file))
        for (const QString& name : namesOf(file, {QFileInfo(given).absolutePath(), embeddedDatabaseFolder()}))
            if (!found.contains(name))
                found << name;
    QStringList withLog;
    for (const QString& name : std::as_const(found))
        if (hasLogBeside(name))
            withLog << name;
    const bool everyName = qulonglong(found.size()) >= names;
    const auto native = [](const QString& name) { return QDir::toNativeSeparators(name); };
    QString advice;
    if (withLog.size() > 1) {
        advice = filetext::kLogsBesideSeveralNames.arg(shownNames(withLog));
    } else if (withLog.size() == 1) {
        const QString keep = withLog.constFirst();
        QStringList others = found;
        others.removeAll(keep);
        advice = everyName ? filetext::kKeepTheNameWithTheLog.arg(
                                 native(keep), native(keep + QStringLiteral("-wal")), shownNames(others))
                           : filetext::kKeepTheNameWithTheLogFindTheOthers.arg(
                                 native(keep), native(keep + QStringLiteral("-wal")));
    } else {
        advice = everyName ? filetext::kKeepAnyName.arg(native(given), shownNames(found.mid(1)))
                           : filetext::kFindTheNameWithTheLog.arg(native(given));
    }
    return filetext::kSecondName.arg(native(given)).arg(names) + QStringLiteral("\n\n") + advice;
}

namespace {

// The claim locks bytes of the database file itself, so that every name of the file (a symbolic or
// hard link, another spelling of its path) reaches the same claim. The locks are open-file-
// description locks: they belong to the claim's own descriptor, so no close() of another
// descriptor cancels them, and they end with the process. They lie far past the bytes SQLite locks
// (1 GiB and the 510 bytes after it), so SQLite and other readers of the database never meet them:
// the first byte marks the program, the second a tool, so that a refused claim can say who holds it.
constexpr off_t kProgramByte = off_t(1) << 62;
constexpr off_t kToolByte = kProgramByte + 1;

bool lockBytes(int fd, short type, off_t start, off_t length)
{
    struct flock range = {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    return ::fcntl(fd, F_OFD_SETLK, &range) == 0;
}

// Who holds the claim that refused `fd`'s; a program when the holder cannot be told.
EmbeddedDatabaseClaim::Holder holderOf(int fd)
{
    struct flock range = {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = kProgramByte;
    range.l_len = 2;
    const bool tool =
        ::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK && range.l_start == kToolByte;
    return tool ? EmbeddedDatabaseClaim::Holder::Tool : EmbeddedDatabaseClaim::Holder::Program;
}

// Descriptors of released claims whose database a connection of this process still has open:
// closing one would cancel SQLite's own locks on the file (they belong to the process), so they
// stay open, unlocked, to the end of the process.
std::vector<int>& parkedDescriptors()
{
    static std::vector<int> parked;
    return parked;
}

// Whether a connection of this process has the database of descriptor `fd` open.
bool heldByAConnection(int fd)
{
    struct stat claimed = {};
    if (::fstat(fd, &claimed) != 0)
        return true;
    HeldDatabases& held = heldDatabases();
    QMutexLocker lock(&held.mutex);
    for (const auto& [database, connections] : held.count) {
        struct stat open = {};
        if (statPath(database, &open) && sameNode(open, claimed))
            return true;
    }
    return false;
}

} // namespace

EmbeddedDatabaseClaim::~EmbeddedDatabaseClaim()
{
    release();
}

bool EmbeddedDatabaseClaim::take(const QString& databasePath, Holder holder, QString* error)
{
    release();
    const QString path = absoluteDatabasePath(databasePath);
    const QString shown = QDir::toNativeSeparators(path);
    makePrivateFolder(QFileInfo(path).absolutePath());
    // A database not made yet is made empty here (an empty file is an empty SQLite database), so
    // that it has a file to claim; links to it can only come after.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = filetext::kClaimUnavailable.arg(shown, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // SQLite keeps its log and shared memory beside the name it opened: through a second name of the
    // file, committed work in the first name's log is not seen, and a save made there is later
    // overwritten. A file with more than one name is refused, whoever would hold it.
    struct stat opened = {};
    if (::fstat(fd, &opened) == 0 && opened.st_nlink > 1) {
        ::close(fd);
        if (error)
            *error = secondNameRefusal(path, qulonglong(opened.st_nlink));
        return false;
    }
    const off_t other = holder == Holder::Tool ? kProgramByte : kToolByte;
    // Both bytes at once, so that two takers never each hold one; then the other is let go.
    if (!lockBytes(fd, F_WRLCK, kProgramByte, 2)) {
        const int why = errno;
        const bool held = why == EAGAIN || why == EACCES;
        const Holder holding = held ? holderOf(fd) : Holder::Program;
        ::close(fd);
        if (error) {
            if (!held)
                *error = filetext::kClaimUnavailable.arg(shown, QString::fromLocal8Bit(std::strerror(why)));
            else if (holding == Holder::Tool)
                *error = filetext::kHeldByTool.arg(shown);
            else
                *error =
                    (holder == Holder::Program ? filetext::kHeldByOtherProgram : filetext::kHeldByProgram)
                        .arg(shown);
        }
        return false;
    }
    lockBytes(fd, F_UNLCK, other, 1);
    m_fd = fd;
    return true;
}

void EmbeddedDatabaseClaim::release()
{
    if (m_fd < 0)
        return;
    lockBytes(m_fd, F_UNLCK, kProgramByte, 2);
    if (heldByAConnection(m_fd))
        parkedDescriptors().push_back(m_fd);
    else
        ::close(m_fd);
    m_fd = -1;
}

} // namespace vek
