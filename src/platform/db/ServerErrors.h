#pragma once

#include "DataSource.h"
#include "DbError.h"

#include <QString>
#include <optional>

namespace vek {

namespace dbtext {
// Why a PostgreSQL session could not be opened, in words a clerk can pass on. None advises
// weakening the data source's settings.
inline const QString kTellAdministrator = QStringLiteral("Please tell the office's administrator.");
inline const QString kHostNotAllowed = QStringLiteral(
    "The database server %1 refused the connection before asking for a password: its pg_hba.conf admits no "
    "connection of user %2 to database %3 from this workstation, or admits one only over TLS, which this "
    "workstation's data source does not ask for. %4");
inline const QString kNoSuchDatabase = QStringLiteral("The database server %1 has no database %2. %3");
inline const QString kServerNotReady = QStringLiteral(
    "The database server %1 is starting, stopping or has no free connection. Please try again in a "
    "moment.");
inline const QString kServerUnreachable = QStringLiteral(
    "The database server %1 cannot be reached. Please try again later; if this goes on, tell the office's "
    "administrator.");
// The server's limit of sessions for one login role is reached: the user's own sessions hold them.
inline const QString kOwnConnectionsInUse = QStringLiteral(
    "All the connections that the database server %1 allows user %2 at once are in use by his own sessions "
    "(the program open on other workstations, or sessions not yet ended). Close one of them and try again; "
    "if none is open, tell the office's administrator.");
inline const QString kCaFileMissing = QStringLiteral(
    "The office's CA file %1 does not exist, so the database server's certificate cannot be checked. "
    "Nothing was sent to the server. %2");
inline const QString kCaFileUnreadable = QStringLiteral(
    "The office's CA file %1 cannot be read, so the database server's certificate cannot be checked. "
    "Nothing was sent to the server. %2");
inline const QString kCertificateRefused = QStringLiteral(
    "The database server's certificate could not be checked against the office's CA file%1: %2. The "
    "password was not sent. %3");
inline const QString kCertificateExpired = QStringLiteral("the certificate has expired");
inline const QString kCertificateNotYetValid = QStringLiteral("the certificate is not valid yet");
inline const QString kCertificateRevoked = QStringLiteral("the certificate has been revoked");
inline const QString kCertificateUnknownCa =
    QStringLiteral("the certificate is not signed by the office's CA (the server may not be the office's)");
inline const QString kCertificateNoReason =
    QStringLiteral("it may have expired or been revoked, or the server may not be the office's");
inline const QString kCertificateWrongName = QStringLiteral(
    "The database server's certificate is not made out to the name %1 that this workstation's data source "
    "uses, so the server cannot be trusted. The password was not sent. %2");
inline const QString kServerWithoutTls = QStringLiteral(
    "The database server %1 does not offer TLS, which this workstation's data source requires. The "
    "password was not sent. %2");
inline const QString kPasswordWayRefused = QStringLiteral(
    "The database server asked for the password in a way this workstation refuses (in clear, as an MD5 "
    "hash, or without channel binding). The password was not sent. %1");
inline const QString kClientFileUnreadable = QStringLiteral(
    "The file %1 that the data source names for this workstation's TLS certificate or key cannot be used. "
    "The password was not sent. %2");
inline const QString kTlsFailed = QStringLiteral(
    "A secure (TLS) connection to the database server %1 could not be set up. The password was not sent. "
    "%2");
inline const QString kOptionFileMissing =
    QStringLiteral("The file %1, named by the data source's option %2, does not exist. %3");
inline const QString kOptionFileUnreadable =
    QStringLiteral("The file %1, named by the data source's option %2, cannot be read by this user. %3");
} // namespace dbtext

// Why a file that the data source's options name (sslrootcert, sslcert, sslkey, sslcrl, sslcrldir,
// passfile) is missing or unreadable, naming the option and the file; empty when each can be read
// or none is named. Checked before anyone types a password.
QString optionFileProblem(const DataSource& source);

// What a failed attempt to open a PostgreSQL session told: the client library's text, and what the
// server answered, if it answered.
struct OpenFailure
{
    QString libraryText;          // the client library's message
    QString sqlState;             // the server's error code (SQLSTATE); empty when the server sent none
    bool passwordAsked = false;   // the server asked for a password before refusing
    bool passwordMissing = false; // it asked for one and the connection had none to give
    QString certificateReason;    // why the server's certificate failed the check, where known
};

// What the client library's text of a failed open tells by the server's own words where they are
// English (the code, and whether the refusal came after a password), and whether the library found
// no password to send; nothing for other words.
OpenFailure serverRefusal(const QString& libraryText);

// Whether the server at the data source's address offers TLS, asked once per address and process:
// a session opened, asked for TLS and closed (its handshake made and ended when offered) before a
// password is ever sent. Nothing when no server answers there.
std::optional<bool> tlsOffered(const DataSource& source);

// Why the server's certificate fails the check against the CA file (and the revocation list) that
// the data source names, in the words of dbtext (expired, not valid yet, revoked, not signed by the
// office's CA); empty when that cannot be told. The client library does not pass on the reason, so
// the TLS handshake is made once more here only to read it: nothing is sent over it.
QString certificateFailure(const DataSource& source);

// The error a failed open is reported as, decided by the server's error code where it sent one:
// a refused password (28P01), or a role that may not log in after its password was taken (28000),
// is LoginRefused, and so is a refusal without a code after the server asked for the password; a
// connection that pg_hba.conf turns away before any password (28000) is not, nor one that had no
// password to give (kNoPassword).
// Failures of the client library, where the server sent no code (TLS, the certificate, the way the
// password is asked for, an unreachable server), get plain texts that say what failed; none advises weakening
// the settings.
DbError openFailureError(const DataSource& source, const QString& user, const OpenFailure& failure);

// True when the client library's text says that no server answered at the address (refused,
// unknown name, timed out): asking the server again for its error code would only wait again.
bool isUnreachable(const QString& libraryText);

} // namespace vek
