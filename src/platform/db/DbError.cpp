#include "DbError.h"

#include <QRegularExpression>

namespace vek {

namespace {

bool containsAny(const QString& text, std::initializer_list<const char*> needles)
{
    for (const char* needle : needles)
        if (text.contains(QLatin1String(needle), Qt::CaseInsensitive))
            return true;
    return false;
}

DbErrorKind classifySqlite(const QString& code, const QString& text)
{
    if (containsAny(text, {"UNIQUE constraint failed", "PRIMARY KEY must be unique", "is not unique"}))
        return DbErrorKind::DuplicateKey;
    if (containsAny(text, {"FOREIGN KEY constraint failed"}))
        return DbErrorKind::ForeignKey;
    if (containsAny(text, {"NOT NULL constraint failed"}))
        return DbErrorKind::NotNull;
    if (code == QLatin1String("5") || code == QLatin1String("6") ||
        containsAny(text, {"database is locked", "database table is locked"}))
        return DbErrorKind::Conflict;
    if (containsAny(text, {"readonly database", "read-only"}))
        return DbErrorKind::ReadOnly;
    return DbErrorKind::Other;
}

DbErrorKind classifyPostgres(const QString& state, const QString& text)
{
    if (state == QLatin1String("23505"))
        return DbErrorKind::DuplicateKey;
    if (state == QLatin1String("23503"))
        return DbErrorKind::ForeignKey;
    if (state == QLatin1String("23502"))
        return DbErrorKind::NotNull;
    if (state == QLatin1String("40001") || state == QLatin1String("40P01"))
        return DbErrorKind::Conflict;
    if (state == QLatin1String("55P03") || state == QLatin1String("57014"))
        return DbErrorKind::TimedOut;
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
        state == QLatin1String("57P02") || state == QLatin1String("57P03"))
        return DbErrorKind::LostConnection;
    if (state == QLatin1String("25006"))
        return DbErrorKind::ReadOnly;
    if (state.isEmpty() &&
        containsAny(text, {"server closed the connection", "no connection to the server",
                           "could not send data", "could not receive data", "connection not open",
                           "terminating connection", "connection to server", "SSL connection has been closed",
                           "Unable to connect", "could not connect"}))
        return DbErrorKind::LostConnection;
    return DbErrorKind::Other;
}

// What a lock wait that ran out waited for and who holds it, as far as the server's words tell:
// one of the program's named locks, whose holders the server names; or records of the schema's
// tables where the server's context names a row of one, in words that name no table (not one of
// the server's own catalogues either, pg_authid: a user's login role).
QString serverLockWaitText(const QString& serverText)
{
    const QStringList holders = namedLockHolders(serverText);
    if (!holders.isEmpty())
        return lockWaitText(dbtext::kLockedName, holders);
    const QString table = lockedTable(serverText);
    return lockWaitText(
        table.isEmpty() || isCatalogue(table) ? dbtext::kLockedAnything : dbtext::kLockedRecords, {});
}

} // namespace

namespace {

const QRegularExpression& lockedRow()
{
    static const QRegularExpression relation(
        QStringLiteral("tuple (\\([0-9]+,[0-9]+\\)) in relation \"([^\"]+)\""));
    return relation;
}

} // namespace

QString lockedTable(const QString& serverText)
{
    return lockedRow().match(serverText).captured(2);
}

QString lockedTuple(const QString& serverText)
{
    return lockedRow().match(serverText).captured(1);
}

QStringList namedLockHolders(const QString& serverText)
{
    static const QRegularExpression held(QStringLiteral("^DETAIL:\\s+Held by: (.+)$"),
                                         QRegularExpression::MultilineOption);
    const QString names = held.match(serverText).captured(1).trimmed();
    return names.isEmpty() ? QStringList() : names.split(QStringLiteral(", "));
}

QString lockHolderWords(const QStringList& users)
{
    if (users.isEmpty())
        return dbtext::kLockHolderUnknown;
    return users.size() == 1 ? dbtext::kLockHolderUser.arg(users.first())
                             : dbtext::kLockHolderUsers.arg(users.join(QStringLiteral(", ")));
}

QString lockWaitText(const QString& what, const QStringList& holders)
{
    return holders.isEmpty()
               ? dbtext::kLockWait.arg(dbtext::kLockWaitSeconds).arg(what)
               : dbtext::kLockWaitHeld.arg(dbtext::kLockWaitSeconds).arg(what, lockHolderWords(holders));
}

bool isCatalogue(const QString& table)
{
    return table.startsWith(QLatin1String("pg_"), Qt::CaseInsensitive);
}

DbError DbError::fromSql(const QSqlError& error, Engine engine)
{
    DbError out;
    if (error.type() == QSqlError::NoError)
        return out;
    out.number = error.nativeErrorCode().trimmed();
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("The database reported an error without a description.");
    out.text = text;
    out.databaseText = text;
    const QString all = error.databaseText() + QLatin1Char(' ') + error.driverText();
    out.kind = engine == Engine::SQLite ? classifySqlite(out.number, all) : classifyPostgres(out.number, all);
    // A text too long for its index (program_limit_exceeded): the server's text speaks of bytes and
    // index rows, which tells the user nothing.
    if (engine == Engine::PostgreSQL && out.number == QLatin1String("54000") &&
        containsAny(all, {"index row"}))
        out.text = dbtext::kTooLongToIndex;
    // A lock wait or a statement the server gave up on, in words that say what it waited for.
    if (out.kind == DbErrorKind::TimedOut)
        out.text = out.number == QLatin1String("55P03") ? serverLockWaitText(all)
                                                        : dbtext::kTimedOut.arg(dbtext::kStatementSeconds);
    if (out.kind == DbErrorKind::Other && error.type() == QSqlError::ConnectionError &&
        engine == Engine::PostgreSQL)
        out.kind = DbErrorKind::LostConnection;
    if (out.number.isEmpty())
        out.number = QStringLiteral("0");
    return out;
}

DbError DbError::make(DbErrorKind kind, const QString& text, const QString& number)
{
    DbError out;
    out.kind = kind;
    out.text = text;
    out.number = number;
    return out;
}

QString DbError::message() const
{
    return number + QStringLiteral(": ") + text;
}

QString DbError::serverMessage() const
{
    if (databaseText.isEmpty())
        return text;
    // libpq writes "SEVERITY:  message" and then DETAIL, HINT and CONTEXT lines; the driver adds
    // "(SQLSTATE)" at the end.
    static const QRegularExpression severity(QStringLiteral("^\\S+:  "));
    static const QRegularExpression code(QStringLiteral("\\s*\\([0-9A-Z]{5}\\)\\s*$"));
    QString first = databaseText.section(QLatin1Char('\n'), 0, 0).trimmed();
    first.remove(severity);
    first.remove(code);
    return first.trimmed();
}

QString DbError::userText() const
{
    // The program's own error: its text, after the number of a run-time error where it has one.
    if (databaseText.isEmpty())
        return number.isEmpty() || number == QLatin1String("0") ? text : number + QStringLiteral(": ") + text;
    // A text the program put in place of the database's stands as it is.
    if (text != databaseText)
        return text;
    switch (kind) {
    case DbErrorKind::None:
        return {};
    case DbErrorKind::DuplicateKey:
        return dbtext::kDuplicate;
    case DbErrorKind::KeyCounterBehind:
        return dbtext::kKeyCounterBehind;
    case DbErrorKind::ForeignKey:
        return onDelete ? dbtext::kRelatedRecords : dbtext::kMissingReference;
    case DbErrorKind::NotNull:
        return dbtext::kRequiredMissing;
    case DbErrorKind::LostConnection:
        return dbtext::kConnectionLost;
    case DbErrorKind::Conflict:
        return dbtext::kBusy;
    case DbErrorKind::ReadOnly:
        return dbtext::kReadOnlyDatabase;
    case DbErrorKind::TimedOut:
        return dbtext::kTimedOut.arg(dbtext::kStatementSeconds);
    case DbErrorKind::LoginRefused:
        return dbtext::kLoginWithdrawn;
    case DbErrorKind::Invalid:
    case DbErrorKind::SchemaOutdated:
    case DbErrorKind::ProgramOutdated:
    case DbErrorKind::Other:
        break;
    }
    if (number == QLatin1String("42501")) {
        // The server's own refusal ("permission denied for table …") is no reason to a user; a
        // rule of the program's (a trigger's message) is written for him: its first line, without
        // the server's "ERROR:" and context lines.
        QString reason = text.section(QLatin1Char('\n'), 0, 0).trimmed();
        if (reason.startsWith(QLatin1String("ERROR:")))
            reason = reason.mid(6).trimmed();
        if (reason.isEmpty() || reason.startsWith(QLatin1String("permission denied"), Qt::CaseInsensitive))
            return dbtext::kNoRight;
        // The server's row security names the table it refused a row of; the clerk is told why.
        if (reason.contains(QLatin1String("row-level security"), Qt::CaseInsensitive))
            return dbtext::kNoRight + QStringLiteral("\n\n") + dbtext::kOtherLocationsRecord;
        return dbtext::kNoRight + QStringLiteral("\n\n") + reason;
    }
    if (number.isEmpty() || number == QLatin1String("0"))
        return text;
    return dbtext::kDatabaseFault.arg(serverMessage(), number);
}

} // namespace vek
