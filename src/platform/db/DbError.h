#pragma once

#include "DataSource.h"

#include <QSqlError>
#include <QString>
#include <QStringList>

namespace vek {

namespace dbtext {
// Shown for PostgreSQL's "index row requires … bytes" when a window let an over-long text through.
inline const QString kTooLongToIndex = QStringLiteral(
    "A text is longer than the database can keep in its index. Please shorten it and try again.");

// The plain words of DbError::userText for what the database refused or lost. A delete refused for
// rows that still use the record reads as the windows' own whole-file Delete.
inline const QString kRelatedRecords = QStringLiteral("Related Records Exists.Cannot Delete");
inline const QString kMissingReference =
    QStringLiteral("The record refers to a code or a record that no longer exists (another user may have "
                   "deleted it). Nothing was saved.");
inline const QString kDuplicate =
    QStringLiteral("A record with the same code, name or number exists already. Nothing was saved.");
// A new row refused because the table's counter for new keys is behind the keys stored.
inline const QString kKeyCounterBehind =
    QStringLiteral("The database's counter for the numbers of new records of this kind is behind the "
                   "records already stored, so the new record could not be given a number. Nothing was "
                   "saved. Please tell the office's administrator to run \"vekreg-admin upgrade\", which "
                   "moves the counter past them.");
inline const QString kRequiredMissing = QStringLiteral("A required value is empty. Nothing was saved.");
inline const QString kConnectionLost =
    QStringLiteral("The connection to the database server was lost, and nothing was saved. Please try "
                   "again; if this happens again, tell the office's administrator.");
inline const QString kBusy =
    QStringLiteral("Another user was changing the same records at the same moment, and nothing was saved. "
                   "Please try again.");
inline const QString kReadOnlyDatabase =
    QStringLiteral("The database cannot be changed from this workstation. Nothing was saved.");
inline const QString kDatabaseFault = QStringLiteral("The database refused the request: %1 (error %2)");
// How long a statement waits for a lock another session holds, and how long it may run, on the
// server (Connection sets both on every session).
inline constexpr int kLockWaitSeconds = 5;
inline constexpr int kStatementSeconds = 60;
// How long the server lets a user's session sit idle inside a transaction (holding whatever it has
// locked) before it ends the session; set on every user's role with kStatementSeconds, so that it
// holds for every client he uses.
inline constexpr int kIdleTransactionSeconds = 120;
// A lock wait that ran out; what it waited for is "rows of the table x" where the server names it.
inline const QString kLockWait =
    QStringLiteral("The database waited %1 seconds for %2, which another user's work keeps locked, and "
                   "gave up. Nothing was changed. Please try again in a moment; if this goes on, tell the "
                   "office's administrator.");
// The same where the server tells whose session holds it (lockHolderWords).
inline const QString kLockWaitHeld =
    QStringLiteral("The database waited %1 seconds for %2, which %3 keeps locked, and gave up. Nothing was "
                   "changed. Please ask that user to finish or close his work, or ask the office's "
                   "administrator, and try again.");
inline const QString kLockedRows = QStringLiteral("rows of the table %1");
// Rows of the schema's tables that a user's work waited for, in a clerk's words: no table is named.
inline const QString kLockedRecords = QStringLiteral("records this work reads or changes");
inline const QString kLockedAnything = QStringLiteral("the rows or tables this needs");
// One of the program's named locks (a new record's number, a reference, a receipt, a record two
// clerks add), which its saves take in turn.
inline const QString kLockedName = QStringLiteral("the records this work changes (saves take them in turn)");
// Who holds a lock, in words (lockHolderWords); the users by their login role.
inline const QString kLockHolderUser = QStringLiteral("a session of the user %1");
inline const QString kLockHolderUsers = QStringLiteral("sessions of the users %1");
inline const QString kLockHolderUnknown = QStringLiteral("another session");
// An upgrade that waited for the migration lock another upgrade holds, and who holds it where the
// server tells.
inline const QString kUpgradeLockWait =
    QStringLiteral("The upgrade waited %1 seconds for the database's migration lock, which %2 holds while "
                   "upgrading the database, and gave up. Nothing was changed. Please try again once that "
                   "upgrade has finished.");
// How long an upgrade waits in all for the users' unfinished work on the schema's tables, and how
// long each of its tries to take them waits for one before it lets go of all of them, so that the
// users' statements queued behind it go on.
inline constexpr int kUpgradeWaitSeconds = kLockWaitSeconds;
inline constexpr int kUpgradeTryMilliseconds = 100;
// An upgrade that gave up waiting for the users' work on a table of the schema (an open
// transaction that reads or changes it), and who holds it where the server tells.
inline const QString kUpgradeTableWait =
    QStringLiteral("The upgrade waited %1 seconds for the table %2, kept in use in unfinished work by %3, "
                   "and gave up. Nothing was changed: no migration was applied. Please ask that user to "
                   "finish or close his work, and run the upgrade again.");
// A program's start that could not read which migrations the database records: it applied none.
inline const QString kMigrationsUnread = QStringLiteral(
    "The database's record of its migrations could not be read: %1. Nothing was changed: no migration was "
    "applied.");
// What an upgrade that failed applied: nothing (it runs in one transaction).
inline const QString kNothingApplied =
    QStringLiteral("No migration of this upgrade was applied: the database is as it was before it.");
// A migration that failed (its name, the database's reason): the upgrade rolled back; the
// statement and the database's whole answer are in the file named last.
inline const QString kMigrationFailed =
    QStringLiteral("Migration %1 failed: %2. ") + kNothingApplied +
    QStringLiteral(" The statement and the database's whole answer are in the file %3.");
// The same where no such file could be written: the statement whole, after the words.
inline const QString kMigrationFailedInline =
    QStringLiteral("Migration %1 failed: %2. ") + kNothingApplied + QStringLiteral("\nIn statement: %3");
// An upgrade that the database refused elsewhere than in a migration's statement (recording it,
// checking the rows, granting the rights, committing: a full disk, an I/O error).
inline const QString kUpgradeFailed = QStringLiteral("The upgrade failed: %1 ") + kNothingApplied;
// What the upgrade does while it waits and applies (the administrator's tool prints each line as it
// comes): another upgrade holding the migration lock (who, as lockHolderWords tells, and the bound);
// a user's unfinished work on a table (the table, who); the migrations it applies.
inline const QString kUpgradeWaitsForUpgrade =
    QStringLiteral("Another upgrade of this database is under way (%1 holds the migration lock); waiting "
                   "for it to finish, %2 seconds at most.");
inline const QString kUpgradeWaitsForTable =
    QStringLiteral("Waiting for the table %1, kept in use in unfinished work by %2 (the upgrade waits %3 "
                   "seconds at most in all).");
inline const QString kUpgradeApplies =
    QStringLiteral("Applying %1 in one transaction; the users' changes wait for it.");
// A program older than its database: the database's mark names a later release, or the database
// holds a migration (its version and name) that a later release applied and this program does not
// know. Nothing was changed.
inline const QString kLaterReleaseNeeded =
    QStringLiteral("This database is kept for release %1 or later of the VEK Registration System, and this "
                   "program is release %2, which may no longer use it. Nothing was changed. Please install "
                   "release %1 or later (ask the office's administrator).");
inline const QString kUnknownMigration =
    QStringLiteral("This database was upgraded by release %1 of the VEK Registration System and holds its "
                   "migration %2, which this program (release %3) does not know, so it may not use the "
                   "database. Nothing was changed. Please install release %1 or later (ask the office's "
                   "administrator).");
inline const QString kTimedOut =
    QStringLiteral("The database server stopped the request before it finished: it ran for longer than %1 "
                   "seconds, or an administrator cancelled it. Nothing was changed. Please try again; if "
                   "this goes on, tell the office's administrator.");
// The server no longer takes the signed-in user's login: an administrator disabled his user (his
// sessions end at once) or changed his password (his next new session is refused).
inline const QString kLoginWithdrawn =
    QStringLiteral("You have been signed out: an administrator has disabled your user or changed your "
                   "password, and what was not saved is lost. Close the program (Masters, Exit) and sign in "
                   "again when the administrator says so.");
// The server asks for a password and the connection has none (no password file entry).
inline const QString kNoPassword =
    QStringLiteral("The database server asks for the password of %1, and none was given: put it in the "
                   "password file ~/.pgpass (a line host:port:database:user:password, mode 600), or in "
                   "the file the data source's passfile option names.");
// A change the server refuses to this user (insufficient_privilege); the reason a rule of the
// program's own gives follows it after a blank line.
inline const QString kNoRight =
    QStringLiteral("You do not have the right to make this change. Nothing was saved.");
// The reason for a change the rows of another location refused (the server's row security).
inline const QString kOtherLocationsRecord =
    QStringLiteral("The record belongs to another location: only the users of that location add, change or "
                   "remove it.");
} // namespace dbtext

// What went wrong, in the terms callers decide on.
enum class DbErrorKind
{
    None,
    DuplicateKey,     // a primary key or unique index refused the row
    KeyCounterBehind, // the key the database gave a new row is taken: its counter lags the stored keys
    ForeignKey,       // a row still in use, or a reference to a missing row
    NotNull,          // a required column left empty
    LostConnection,   // the server or the connection went away
    Conflict,        // another user changed or deleted the row meanwhile, or a deadlock/serialisation failure
    ReadOnly,        // a change to something that cannot be changed
    Invalid,         // refused before it reached the database (a bad name, a bad value)
    LoginRefused,    // the server is up but refused this user id and password (or the user may not log in)
    SchemaOutdated,  // the database needs migrations that only the schema's owner may apply
    ProgramOutdated, // the database is kept for a later release of the program than this one
    TimedOut,        // the server gave up waiting for a lock, or stopped a statement that ran too long
    Other,
};

struct DbError
{
    DbErrorKind kind = DbErrorKind::None;
    QString number;        // the database's own error code (SQLSTATE on PostgreSQL, result code on SQLite)
    QString text;          // the database's own description, or the program's own words (make)
    QString databaseText;  // the database's or its client library's text as fromSql took it
    bool onDelete = false; // the refused statement was a DELETE

    bool isError() const { return kind != DbErrorKind::None; }
    explicit operator bool() const { return isError(); }

    static DbError fromSql(const QSqlError& error, Engine engine);
    static DbError make(DbErrorKind kind, const QString& text, const QString& number = QStringLiteral("0"));

    // "number: text", for logs and tests that compare the database's own words.
    QString message() const;
    // The server's own reason, without its severity in front, the lines of detail and context after
    // it and the code the driver appends: "ERROR:  x\nCONTEXT: ... (P0001)" gives "x". The text as
    // it is when it is none of the server's.
    QString serverMessage() const;
    // What the user is shown: the program's own words as they stand (a run-time error of the
    // program's, made with its number, as "number: text"); the database's and the client
    // library's texts in plain words by kind (a refused delete, a lost connection, a duplicate...),
    // never with the database's code or a bare "0" in front.
    QString userText() const;
};

// The table whose rows a lock wait waited for, as the server's context of the error names it
// ("while locking tuple (0,1) in relation "regprocessing""), and the row ("(0,1)"); empty when it
// names none.
QString lockedTable(const QString& serverText);
QString lockedTuple(const QString& serverText);
// The users whose sessions hold the program's named lock a wait gave up on, as the server's
// refusal names them (vek_named_lock: "DETAIL:  Held by: user, user"); empty when it names none.
QStringList namedLockHolders(const QString& serverText);
// The holders of a lock in words: a session of the user, sessions of the users, another session.
QString lockHolderWords(const QStringList& users);
// What a lock wait that ran out is told: what it waited for and, where `holders` names them, whose
// sessions hold it and whom to ask.
QString lockWaitText(const QString& what, const QStringList& holders);
// Whether a table the server names is one of its own catalogues (pg_authid, pg_class ...), not one
// of the schema's.
bool isCatalogue(const QString& table);

// Stores `error` into `*out` when out is given; returns false so callers can `return fail(...)`.
inline bool setError(DbError* out, const DbError& error)
{
    if (out)
        *out = error;
    return false;
}

} // namespace vek
