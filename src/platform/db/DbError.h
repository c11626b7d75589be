#pragma once

#include "DataSource.h"

#include <QSqlError>
#include <QString>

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
// A change the server refuses to this user (insufficient_privilege); the reason a rule of the
// program's own gives follows it after a blank line.
inline const QString kNoRight =
    QStringLiteral("You do not have the right to make this change. Nothing was saved.");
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
    Conflict,       // another user changed or deleted the row meanwhile, or a deadlock/serialisation failure
    ReadOnly,       // a change to something that cannot be changed
    Invalid,        // refused before it reached the database (a bad name, a bad value)
    LoginRefused,   // the server is up but refused this user id and password (or the user may not log in)
    SchemaOutdated, // the database needs migrations that only the schema's owner may apply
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
    // What the user is shown: the program's own words as they stand (a run-time error of the
    // program's, made with its number, as "number: text"); the database's and the client
    // library's texts in plain words by kind (a refused delete, a lost connection, a duplicate...),
    // never with the database's code or a bare "0" in front.
    QString userText() const;
};

// Stores `error` into `*out` when out is given; returns false so callers can `return fail(...)`.
inline bool setError(DbError* out, const DbError& error)
{
    if (out)
        *out = error;
    return false;
}

} // namespace vek
