#pragma once

#include <QString>
#include <memory>

namespace vek {

// The files of the embedded (SQLite) databases that connections of this process hold open.
//
// SQLite's locks on a database are POSIX advisory locks, which belong to the process: closing
// any descriptor of the database, its log or its shared memory cancels all of them at once, and
// the next program that opens the database then takes itself for its only user, checkpoints and
// deletes the log under this one. So nothing of the program but SQLite may open those files: a
// path a user chooses (a report to save, a file to attach) is checked here first, and refused
// when it lies in a database's folder.

// Connections note the database file they open and forget it when they close (counted: several
// connections may hold one database).
void noteEmbeddedDatabaseOpened(const QString& path);
void noteEmbeddedDatabaseClosed(const QString& path);

// True when `path` lies in the folder of an embedded database held open, or is another name (a
// hard or symbolic link) of one of its files. Folders are compared by device and inode, with
// stat() only: nothing is opened. A path that does not exist yet is judged by its folder.
bool isInEmbeddedDatabaseFolder(const QString& path);

// The claim on an embedded database that gives it to one program at a time: the program holds
// it for as long as it runs, a tool that writes to it (vekreg-admin, vekgen) for its run. A
// second copy of the program (another user's, or one started under another home, which the
// one-copy-per-user lock does not see) is refused as a tool is. A claim already held is refused at
// once, never waited for, with a message that names the database and who holds it. It is a lock on
// the database file itself (on bytes SQLite never locks), so every name of the file reaches it: a
// symbolic link, or another spelling of the path. It ends with the process that holds it. A file
// with more than one name (a hard link) is refused, held or not: SQLite keeps its log beside the
// name it opened, so work committed through one name is not seen through the other.
// Taking it makes a database that does not exist yet as an empty file.
class EmbeddedDatabaseClaim
{
public:
    enum class Holder
    {
        Program,
        Tool
    };
    EmbeddedDatabaseClaim() = default;
    ~EmbeddedDatabaseClaim();
    EmbeddedDatabaseClaim(const EmbeddedDatabaseClaim&) = delete;
    EmbeddedDatabaseClaim& operator=(const EmbeddedDatabaseClaim&) = delete;

    // Takes the claim on the database at `databasePath`; false (with `error` naming who holds it,
    // or why the file is refused) when it is held, the file has a second name, or it cannot be
    // made.
    bool take(const QString& databasePath, Holder holder, QString* error);
    void release();
    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

namespace filetext {
inline const QString kHeldByProgram =
    QStringLiteral("The database %1 is open in the VEK Registration System. Close the program first, "
                   "then try again.");
inline const QString kHeldByOtherProgram = QStringLiteral(
    "The database %1 is already open in another copy of the VEK Registration System (perhaps another "
    "user's). Only one copy may use it at a time: close the other copy first.");
inline const QString kHeldByTool =
    QStringLiteral("The database %1 is being changed by an administration tool. Please try again when "
                   "it has finished.");
// %1: the database, %2: how many names its file has.
inline const QString kSecondName = QStringLiteral(
    "The database %1 has %2 names (hard links) on this disk. SQLite keeps its log beside the name it "
    "opened, so work saved through one name is not seen through another and may be lost. Remove the "
    "other names of the file (keep one, and use that one path), then try again.");
inline const QString kClaimUnavailable = QStringLiteral("The database %1 cannot be claimed: %2");
} // namespace filetext

} // namespace vek
