/*
 * Explains why a PostgreSQL session could not be opened. serverRefusal reads the client library's
 * text into an OpenFailure, and openFailureError turns that into the reported error: by the
 * server's code where there is one, otherwise through clientRefusalText, which knows the library's
 * own complaints. optionFileProblem looks at local files only, while tlsOffered and
 * certificateFailure reach the server over sockets of their own, opened by askForTls, and give no
 * reason when it does not answer. Texts are recognised by fixed English phrases, so the order of
 * the tests matters throughout. The only state kept between calls is the table of answers in
 * tlsOffered, guarded by its mutex.
 */
#include "ServerErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>
#include <netdb.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace vek {

namespace {

// The first option of that name wins. An absent option and one set to nothing both come back
// empty, so callers treat them alike.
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

// Shared by clientRefusalText and isUnreachable, so a phrase added here changes both. The former
// looks at these words only after all its other tests, the latter at nothing else.
const char* const kUnreachable[] = {"Connection refused",     "could not translate host name",
                                    "timeout expired",        "No route to host",
                                    "Network is unreachable", "could not connect to server"};

// The client library's own refusal in plain words; empty when the text is none of them.
QString clientRefusalText(const DataSource& source, const QString& text, const QString& certificateReason)
{
    // The tests run from the particular to the general and the first match returns. "SSL error:
    // certificate verify failed" also contains "SSL", so with the bare "SSL" test in front it
    // would be reported as a failed TLS set-up and the certificate's reason would be lost.
    const QString& tell = dbtext::kTellAdministrator;
    if (says(text, "root certificate file") && says(text, "does not exist"))
        return dbtext::kCaFileMissing.arg(quotedName(text), tell);
    if (says(text, "could not read root certificate file") || says(text, "could not load root certificate"))
        return dbtext::kCaFileUnreadable.arg(quotedName(text), tell);
    if (says(text, "does not match host name") || says(text, "no subject alternative name"))
        return dbtext::kCertificateWrongName.arg(source.host, tell);
    if (says(text, "certificate verify failed") || says(text, "certificate has expired") ||
        says(text, "certificate revoked")) {
        // The reason read from a handshake of our own (certificateReason) goes before any guess
        // from the library's text; when neither tells, the general wording stays.
        QString reason = dbtext::kCertificateNoReason;
        if (!certificateReason.isEmpty())
            reason = certificateReason;
        else if (says(text, "certificate has expired"))
            reason = dbtext::kCertificateExpired;
        else if (says(text, "certificate is not yet valid"))
            reason = dbtext::kCertificateNotYetValid;
        else if (says(text, "certificate revoked"))
            reason = dbtext::kCertificateRevoked;
        else if (says(text, "unable to get local issuer") || says(text, "self-signed certificate") ||
                 says(text, "self signed certificate") || says(text, "unable to get issuer"))
            reason = dbtext::kCertificateUnknownCa;
        // The text has its %1 directly after "CA file", so the name brings its own leading space;
        // with no sslrootcert set the sentence closes up to "CA file: ...".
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
    // "certificate file" is also part of "root certificate file", so this test must stay below the
    // ones for the CA file, or a missing CA would be blamed on the workstation's own certificate.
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

// Stops at the first file with a problem, in the order of the list below; further problems show
// only once that one is mended. Other engines have no such options and pass at once.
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
        // QFileInfo answers for directories as well, which sslcrldir needs, and follows symbolic
        // links, so a link whose target is gone counts as missing.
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

namespace {

// Connects to the server's address and asks it for TLS, as a session starts (length 8, code
// 80877103); `answer` gets its reply, 'S' when it offers TLS, 'N' when it does not. The socket, which
// the caller closes, or -1 when no server answered.
int askForTls(const DataSource& source, char* answer)
{
    *answer = 0;
    // A hostaddr option replaces the name for connecting, as in the client library; the host name
    // then serves only for the TLS server name that the callers set.
    const QString address =
        optionValue(source, "hostaddr").isEmpty() ? source.host : optionValue(source, "hostaddr");
    // The address family stays unspecified, so IPv4 and IPv6 addresses are both tried. Naming the
    // socket type keeps each address from being listed once per type.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(address.toUtf8().constData(), QByteArray::number(source.port).constData(), &hints,
                      &found) != 0 ||
        !found)
        return -1;
    // Each address of the name in turn, as the client library tries them.
    int fd = -1;
    for (const addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        // Five seconds for each wait. The limits are set before connect because on Linux the send
        // timeout bounds connecting too; a name with two silent addresses thus takes about ten
        // seconds. They stay on the socket and also bound the waits of the caller's handshake.
        const timeval wait{5, 0};
        if (fd >= 0 && (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0 ||
                        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait) != 0 ||
                        ::connect(fd, a->ai_addr, a->ai_addrlen) != 0)) {
            ::close(fd);
            // Back to -1, which keeps the loop going to the next address and, after the last one,
            // says that none took the connection.
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    // Two big-endian 32-bit numbers: the length 8, then 0x04d2162f, which is 1234 * 65536 + 5679 =
    // 80877103.
    const unsigned char request[8] = {0, 0, 0, 8, 0x04, 0xd2, 0x16, 0x2f};
    // Exactly one byte is read, so whatever follows on the socket is left for the TLS library. A
    // server that closes without replying gives a read of 0 and counts as no answer.
    if (fd < 0 || ::write(fd, request, sizeof request) != sizeof request || ::read(fd, answer, 1) != 1) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// Only a clear 'S' or 'N' is remembered. No answer, or any other reply, gives nothing and is asked
// again at the next call.
std::optional<bool> tlsOffered(const DataSource& source)
{
    static QMutex mutex;
    static QHash<QString, bool> known;
    // The parts that decide which server is reached: host "db", no hostaddr and port 5432 give
    // "db||5432".
    const QString key =
        QStringLiteral("%1|%2|%3").arg(source.host, optionValue(source, "hostaddr")).arg(source.port);
    {
        // Held for the lookup only, not while the network is waited for. Two threads may therefore
        // ask the same server at once; each then stores its own answer, the later one replacing
        // the earlier.
        const QMutexLocker lock(&mutex);
        if (const auto it = known.constFind(key); it != known.constEnd())
            return *it;
    }
    char answer = 0;
    const int fd = askForTls(source, &answer);
    if (fd < 0)
        return std::nullopt;
    // Offered: the handshake is made and closed in order, so that the server, which then finds the
    // session ended before it began, has nothing to complain of in its log. Nothing is sent over it.
    if (answer == 'S') {
        SSL_CTX* context = SSL_CTX_new(TLS_client_method());
        if (context) {
            // No certificate is checked here: the question is only whether TLS is offered, and a
            // failed handshake does not change the answer.
            SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
            if (SSL* ssl = SSL_new(context)) {
                // SSL_set_fd does not hand over ownership: SSL_free leaves the socket open, so it
                // is closed separately below on every path.
                SSL_set_fd(ssl, fd);
                SSL_set_tlsext_host_name(ssl, source.host.toUtf8().constData());
                // The closing notice may be sent only after a finished handshake; OpenSSL does not
                // allow SSL_shutdown after a failed one.
                if (SSL_connect(ssl) == 1)
                    SSL_shutdown(ssl);
                SSL_free(ssl);
            }
            SSL_CTX_free(context);
        }
    }
    ::close(fd);
    // Another byte, such as the start of an error message, tells nothing about TLS, so it must not
    // enter the table.
    if (answer != 'S' && answer != 'N')
        return std::nullopt;
    const QMutexLocker lock(&mutex);
    known.insert(key, answer == 'S');
    return answer == 'S';
}

// Makes a second connection, with the CA file and revocation list loaded, and translates OpenSSL's
// verdict. The host name is not compared here; a certificate for another name is recognised from
// the library's text in clientRefusalText. A host starting with '/' is a Unix socket directory,
// where PostgreSQL uses no TLS.
QString certificateFailure(const DataSource& source)
{
    if (source.engine != Engine::PostgreSQL || source.host.startsWith(QLatin1Char('/')))
        return {};
    QString ca = optionValue(source, "sslrootcert");
    // The client library's default place for the CA file on Unix.
    if (ca.isEmpty())
        ca = QDir::homePath() + QStringLiteral("/.postgresql/root.crt");
    char answer = 0;
    const int fd = askForTls(source, &answer);
    // X509_V_OK is also the starting value, so `handshaken` tells whether a verdict was really
    // read.
    long verdict = X509_V_OK;
    bool handshaken = false;
    if (fd >= 0 && answer == 'S') {
        SSL_CTX* context = SSL_CTX_new(TLS_client_method());
        // Without a CA file that loads, every chain would fail for want of an issuer and the
        // reason would be misleading, so no handshake is made.
        if (context &&
            SSL_CTX_load_verify_locations(context, QFile::encodeName(ca).constData(), nullptr) == 1) {
            const QString crl = optionValue(source, "sslcrl");
            X509_STORE* store = SSL_CTX_get_cert_store(context);
            // Checking is switched on only once a list has loaded: with the flags set and no list,
            // OpenSSL fails the certificate for the missing list instead of its real fault. The
            // second flag extends the check from the server's certificate to the whole chain.
            if (!crl.isEmpty() &&
                X509_load_crl_file(X509_STORE_add_lookup(store, X509_LOOKUP_file()),
                                   QFile::encodeName(crl).constData(), X509_FILETYPE_PEM) > 0)
                X509_STORE_set_flags(store, X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL);
            // The handshake is finished whatever the check finds, so that its verdict can be read.
            SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
            if (SSL* ssl = SSL_new(context)) {
                SSL_set_fd(ssl, fd);
                SSL_set_tlsext_host_name(ssl, source.host.toUtf8().constData());
                if (SSL_connect(ssl) == 1) {
                    verdict = SSL_get_verify_result(ssl);
                    handshaken = true;
                }
                SSL_free(ssl);
            }
        }
        SSL_CTX_free(context);
    }
    if (fd >= 0)
        ::close(fd);
    if (!handshaken)
        return {};
    // Verdicts outside this list, a passed check among them, give an empty text; clientRefusalText
    // then looks for the reason in the library's words.
    switch (verdict) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return dbtext::kCertificateExpired;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return dbtext::kCertificateNotYetValid;
    case X509_V_ERR_CERT_REVOKED:
        return dbtext::kCertificateRevoked;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        return dbtext::kCertificateUnknownCa;
    default:
        return {};
    }
}

bool isUnreachable(const QString& libraryText)
{
    return std::any_of(std::begin(kUnreachable), std::end(kUnreachable),
                       [&](const char* words) { return says(libraryText, words); });
}

namespace {

// An error whose text the program gave in place of the server's (kept as databaseText).
DbError inPlaceOf(const OpenFailure& failure, DbErrorKind kind, const QString& text)
{
    // The code goes along with the new text, so callers can still tell the cases apart after the
    // wording has been replaced.
    DbError e = DbError::make(kind, text, failure.sqlState);
    e.databaseText = failure.libraryText;
    return e;
}

} // namespace

OpenFailure serverRefusal(const QString& libraryText)
{
    struct Words
    {
        const char* words;
        const char* state;
        // Whether the refusal comes after the password exchange. Code 28000 stands in the table
        // with both values, and openFailureError needs this flag to tell a role that may not log
        // in from a host that is not admitted.
        bool afterPassword;
    };
    static const Words refusals[] = {{"password authentication failed for user", "28P01", true},
                                     {"is not permitted to log in", "28000", true},
                                     {"no pg_hba.conf entry for", "28000", false},
                                     {"pg_hba.conf rejects connection", "28000", false},
                                     {"does not exist", "3D000", false}, // database "x" does not exist
                                     {"the database system is starting up", "57P03", false},
                                     {"the database system is shutting down", "57P03", false},
                                     {"the database system is not yet accepting connections", "57P03", false},
                                     {"the database system is in recovery mode", "57P03", false},
                                     {"too many connections for role", "53300", true},
                                     {"sorry, too many clients already", "53300", false},
                                     {"remaining connection slots are reserved", "53300", false}};
    OpenFailure out;
    // The library gave up by itself here, so no server code is set; openFailureError goes by
    // passwordMissing.
    if (says(libraryText, "no password supplied")) {
        out.passwordAsked = true;
        out.passwordMissing = true;
        return out;
    }
    // "does not exist" alone is too common: a text about a missing root certificate file holds it
    // too. The 3D000 row therefore also needs `database "`; without that the search goes on, the
    // code stays empty and clientRefusalText gets to judge the text.
    for (const Words& w : refusals)
        if (says(libraryText, w.words) &&
            (qstrcmp(w.state, "3D000") != 0 || libraryText.contains(QLatin1String("database \"")))) {
            out.sqlState = QString::fromLatin1(w.state);
            out.passwordAsked = w.afterPassword;
            return out;
        }
    return out;
}

DbError openFailureError(const DataSource& source, const QString& user, const OpenFailure& failure)
{
    const QString& state = failure.sqlState;
    // Must come first: passwordAsked is set as well and the code is empty, which the next test
    // would take for a refused login.
    if (failure.passwordMissing)
        return inPlaceOf(failure, DbErrorKind::Other, dbtext::kNoPassword.arg(user));
    if (state == QLatin1String("28P01") || (state == QLatin1String("28000") && failure.passwordAsked) ||
        (state.isEmpty() && failure.passwordAsked))
        return inPlaceOf(failure, DbErrorKind::LoginRefused, failure.libraryText);
    if (state == QLatin1String("28000"))
        return inPlaceOf(
            failure, DbErrorKind::Other,
            dbtext::kHostNotAllowed.arg(serverName(source), user, source.dbName, dbtext::kTellAdministrator));
    if (state == QLatin1String("3D000"))
        return inPlaceOf(
            failure, DbErrorKind::Other,
            dbtext::kNoSuchDatabase.arg(serverName(source), source.dbName, dbtext::kTellAdministrator));
    // Shares code 53300 with the general shortage of connections below, so it has to be picked out
    // by its words first. Waiting does not help here as long as the user's own sessions stay open.
    if (state == QLatin1String("53300") && says(failure.libraryText, "too many connections for role"))
        return inPlaceOf(failure, DbErrorKind::Other,
                         dbtext::kOwnConnectionsInUse.arg(serverName(source), user));
    // The prefix takes in all codes that begin with 57P, not just the 57P03 that serverRefusal
    // yields.
    if (state.startsWith(QLatin1String("57P")) || state == QLatin1String("53300"))
        return inPlaceOf(failure, DbErrorKind::LostConnection,
                         dbtext::kServerNotReady.arg(serverName(source)));
    // A code without a text of its own here keeps the server's words, both as the message and as
    // databaseText.
    if (!state.isEmpty()) {
        DbError e = DbError::make(DbErrorKind::Other, failure.libraryText, state);
        e.databaseText = failure.libraryText;
        return e;
    }
    // Only failures without a code get this far, so the library's text is all there is to go by.
    const QString refusal = clientRefusalText(source, failure.libraryText, failure.certificateReason);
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
