#pragma once

#include "DataSource.h"

#include <QSqlError>
#include <QString>

namespace vek {

namespace dbtext {
// Shown for PostgreSQL's "index row requires … bytes" when a window let an over-long text through.
inline const QString kTooLongToIndex = QStringLiteral(
    "A text is longer than the database can keep in its index. Please shorten it and try again.");
} // namespace dbtext

// What went wrong, in the terms callers decide on.
enum class DbErrorKind
{
    None,
    DuplicateKey,   // a primary key or unique index refused the row
    ForeignKey,     // a row still in use, or a reference to a missing row
    NotNull,        // a required column left empty
    LostConnection, // the server or the connection went away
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
    QString number; // the database's own error code (SQLSTATE on PostgreSQL, result code on SQLite)
    QString text;   // the database's own description

    bool isError() const { return kind != DbErrorKind::None; }
    explicit operator bool() const { return isError(); }

    static DbError fromSql(const QSqlError& error, Engine engine);
    static DbError make(DbErrorKind kind, const QString& text, const QString& number = QStringLiteral("0"));

    // "number: text", as the error report shows it.
    QString message() const;
};

// Stores `error` into `*out` when out is given; returns false so callers can `return fail(...)`.
inline bool setError(DbError* out, const DbError& error)
{
    if (out)
        *out = error;
    return false;
}

} // namespace vek
