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
// name it opened, so work committed through one name is not seen through the other; the refusal
// names the name that has the log beside it and never advises removing that one (secondNameRefusal).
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

// The folder the embedded database lies in when no data source names another (not made here).
QString embeddedDatabaseFolder();

// The refusal of a database file `path` that has `names` names: why, then which name to keep. The
// other names are looked for (by device and inode, with stat() only) in the file's folder and in
// embeddedDatabaseFolder(); a name holds saved work when a log that is not empty lies beside it
// (its name followed by "-wal"). The name with the log is the one to keep; when names lie
// elsewhere, the advice tells how to find them and still never removes a name with a log.
QString secondNameRefusal(const QString& path, qulonglong names);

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
// %1: the database, %2: how many names its file has. One of the advices below follows it, after a
// blank line.
inline const QString kSecondName = QStringLiteral(
    "The database %1 has %2 names (hard links) on this disk. SQLite keeps its log (the name followed by "
    "-wal) beside the name it opened, so work saved through one name is not seen through another, and "
    "removing the name that has the log loses that work.");
// Every name was found, and a log lies beside one: %1 that name, %2 its log, %3 the other names.
inline const QString kKeepTheNameWithTheLog =
    QStringLiteral("The saved work is in the log %2: keep the name %1 and its log, remove %3, then start "
                   "with %1.");
// Every name was found, and none has a log beside it: %1 the name given, %2 the other names.
inline const QString kKeepAnyName =
    QStringLiteral("No name has a log beside it: keep %1, remove %2, then try again.");
// A log lies beside one of the names found, and some names lie elsewhere: %1 that name, %2 its log.
inline const QString kKeepTheNameWithTheLogFindTheOthers = QStringLiteral(
    "The saved work is in the log %2: keep the name %1 and its log. Its other names lie elsewhere "
    "(find / -samefile %1 lists them): remove each one that has no log beside it, then start with %1. "
    "If another one has a log too, remove none of them: each log holds work the other has not seen.");
// No log beside the names found, and some names lie elsewhere: %1 the name given.
inline const QString kFindTheNameWithTheLog = QStringLiteral(
    "No log lies beside %1. Its other names lie elsewhere (find / -samefile %1 lists them): keep the one "
    "that has a log beside it and remove the others, this one included, then start with the one kept. If "
    "none has a log, keep any one; if more than one has, remove none of them: each log holds work the "
    "others have not seen.");
// Logs lie beside several names: %1 those names.
inline const QString kLogsBesideSeveralNames = QStringLiteral(
    "Logs lie beside %1: each holds work the others have not seen, and removing any of these names loses "
    "its work. Remove none of them; keep a copy of each with its log and ask whoever looks after the "
    "database.");
inline const QString kClaimUnavailable = QStringLiteral("The database %1 cannot be claimed: %2");
} // namespace filetext

} // namespace vek
