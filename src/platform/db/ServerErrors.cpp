#include "ServerErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>

namespace vek {

namespace {

QString optionValue(const DataSource& source, const char* name)
{
    for (const auto& [option, value] : source.options)
        if (option == QLatin1String(name))
            return value;
    return {};
}

QString serverName(const DataSource& source)
{
    return QStringLiteral("%1:%2").arg(source.host).arg(source.port);
}

// The first quoted file name in the client library's text.
QString quotedName(const QString& text)
{
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    return quoted.match(text).captured(1);
}

// The client library's and the system's words, in their own letter case: a server's message
// (lower case) that happens to hold such words does not read as one.
bool says(const QString& text, const char* words)
{
    return text.contains(QLatin1String(words));
}

const char* const kUnreachable[] = {"Connection refused",     "could not translate host name",
                                    "timeout expired",        "No route to host",
                                    "Network is unreachable", "could not connect to server"};

// The client library's own refusal in plain words; empty when the text is none of them.
QString clientRefusalText(const DataSource& source, const QString& text)
{
    const QString& tell = dbtext::kTellAdministrator;
    if (says(text, "root certificate file") && says(text, "does not exist"))
        return dbtext::kCaFileMissing.arg(quotedName(text), tell);
    if (says(text, "could not read root certificate file") || says(text, "could not load root certificate"))
        return dbtext::kCaFileUnreadable.arg(quotedName(text), tell);
    if (says(text, "does not match host name") || says(text, "no subject alternative name"))
        return dbtext::kCertificateWrongName.arg(source.host, tell);
    if (says(text, "certificate verify failed") || says(text, "certificate has expired") ||
        says(text, "certificate revoked")) {
        QString reason = dbtext::kCertificateNoReason;
        if (says(text, "certificate has expired"))
            reason = dbtext::kCertificateExpired;
        else if (says(text, "certificate is not yet valid"))
            reason = dbtext::kCertificateNotYetValid;
        else if (says(text, "certificate revoked"))
            reason = dbtext::kCertificateRevoked;
        else if (says(text, "unable to get local issuer") || says(text, "self-signed certificate") ||
                 says(text, "self signed certificate") || says(text, "unable to get issuer"))
            reason = dbtext::kCertificateUnknownCa;
        const QString ca = optionValue(source, "sslrootcert");
        return dbtext::kCertificateRefused.arg(ca.isEmpty() ? QString() : QStringLiteral(" ") + ca, reason,
                                               tell);
    }
    if (says(text, "server does not support SSL"))
        return dbtext::kServerWithoutTls.arg(serverName(source), tell);
    if (says(text, "channel binding") || says(text, "authentication method requirement") ||
        says(text, "server requested a cleartext password") ||
        says(text, "server requested a hashed password"))
        return dbtext::kPasswordWayRefused.arg(tell);
    if (says(text, "certificate file") || says(text, "private key file") ||
        says(text, "certificate revocation list") || says(text, "SSL certificate"))
        return dbtext::kClientFileUnreadable.arg(quotedName(text), tell);
    if (says(text, "SSL"))
        return dbtext::kTlsFailed.arg(serverName(source), tell);
    for (const char* words : kUnreachable)
        if (says(text, words))
            return dbtext::kServerUnreachable.arg(serverName(source));
    return {};
}

} // namespace

QString optionFileProblem(const DataSource& source)
{
    if (source.engine != Engine::PostgreSQL)
        return {};
    for (const char* option : {"sslrootcert", "sslcert", "sslkey", "sslcrl", "sslcrldir", "passfile"}) {
        const QString value = optionValue(source, option);
        // "system" is the client library's word for the system's own CA store, not a file.
        if (value.isEmpty() ||
            (QLatin1String(option) == QLatin1String("sslrootcert") && value == QLatin1String("system")))
            continue;
        const QFileInfo info(value);
        const QString shown = QDir::toNativeSeparators(value);
        if (!info.exists())
            return dbtext::kOptionFileMissing.arg(shown, QLatin1String(option), dbtext::kTellAdministrator);
        if (!info.isReadable())
            return dbtext::kOptionFileUnreadable.arg(shown, QLatin1String(option),
                                                     dbtext::kTellAdministrator);
    }
    return {};
}

bool isUnreachable(const QString& libraryText)
{
    return std::any_of(std::begin(kUnreachable), std::end(kUnreachable),
                       [&](const char* words) { return says(libraryText, words); });
}

DbError openFailureError(const DataSource& source, const QString& user, const OpenFailure& failure)
{
    const QString& state = failure.sqlState;
    if (state == QLatin1String("28P01") || (state == QLatin1String("28000") && failure.passwordAsked))
        return DbError::make(DbErrorKind::LoginRefused, failure.libraryText, state);
    if (state == QLatin1String("28000"))
        return DbError::make(
            DbErrorKind::Other,
            dbtext::kHostNotAllowed.arg(serverName(source), user, source.dbName, dbtext::kTellAdministrator),
            state);
    if (state == QLatin1String("3D000"))
        return DbError::make(
            DbErrorKind::Other,
            dbtext::kNoSuchDatabase.arg(serverName(source), source.dbName, dbtext::kTellAdministrator),
            state);
    if (state.startsWith(QLatin1String("57P")) || state == QLatin1String("53300"))
        return DbError::make(DbErrorKind::LostConnection, dbtext::kServerNotReady.arg(serverName(source)),
                             state);
    if (!state.isEmpty()) {
        DbError e = DbError::make(DbErrorKind::Other, failure.libraryText, state);
        e.databaseText = failure.libraryText;
        return e;
    }
    const QString refusal = clientRefusalText(source, failure.libraryText);
    if (refusal.startsWith(dbtext::kServerUnreachable.section(QLatin1Char('%'), 0, 0)))
        return DbError::make(DbErrorKind::LostConnection, refusal);
    if (!refusal.isEmpty())
        return DbError::make(DbErrorKind::Other, refusal);
    // The session ended as it opened, or the server refused whoever logs in for a moment (it was
    // starting or stopping) and answered otherwise when asked again.
    DbError e = DbError::make(DbErrorKind::LostConnection, failure.libraryText);
    e.databaseText = failure.libraryText;
    return e;
}

} // namespace vek
