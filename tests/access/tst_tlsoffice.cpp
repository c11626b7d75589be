// An office server that takes connections only over TLS: a connection that pg_hba.conf turns away
// is told from a refused password by the server's error code; the client library's TLS refusals
// reach the user in plain words that say what failed and never advise weakening the settings; the
// files the data source names are checked before anyone types a password.
#include "TestSupport.h"
#include "TlsCluster.h"
#include "access/AccessConnection.h"
#include "access/AccessControl.h"
#include "access/AccessTexts.h"
#include "platform/db/Connection.h"
#include "platform/db/ServerErrors.h"

#include <QRegularExpression>

using namespace vek;

namespace {

DbError openAs(const DataSource& source, const QString& password)
{
    static int counter = 0;
    Connection cn(QStringLiteral("tls_%1").arg(++counter), source);
    cn.setPassword(password);
    DbError e;
    if (cn.open(&e))
        return DbError{};
    return e;
}

// A text a clerk may be shown: no code in front, no advice to weaken the settings.
void checkPlain(const QString& text)
{
    static const QRegularExpression codeInFront(QStringLiteral("^\\w+: "));
    QVERIFY2(!codeInFront.match(text).hasMatch(), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("sslmode"), Qt::CaseInsensitive), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("disable"), Qt::CaseInsensitive), qPrintable(text));
}

} // namespace

class TestTlsOffice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addEngines(); }
    void init();

    void aHostRefusalIsToldFromARefusedPassword_data();
    void aHostRefusalIsToldFromARefusedPassword();
    void tlsFailuresAreToldInPlainWords_data();
    void tlsFailuresAreToldInPlainWords();
    void optionFilesAreCheckedBeforeThePassword_data();
    void optionFilesAreCheckedBeforeThePassword();
    void everySessionIsEncrypted();
    void anAttemptToSignInReachesTheServerOnce_data();
    void anAttemptToSignInReachesTheServerOnce();

private:
    test::TlsCluster* m_server = nullptr;
};

void TestTlsOffice::init()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("TLS is the office server's.");
    QString why;
    m_server = test::TlsCluster::get(&why);
    if (!m_server && why.contains(QLatin1String("not provided")))
        QSKIP(qPrintable(why));
    QVERIFY2(m_server, qPrintable(why));
}

void TestTlsOffice::aHostRefusalIsToldFromARefusedPassword_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<bool>("loginRefused");
    QTest::newRow("a workstation without TLS: pg_hba.conf turns it away, no password asked")
        << "clerk"
        << "sslmode=disable" << true << false;
    QTest::newRow("a wrong password over TLS") << "clerk"
                                               << "sslmode=verify-full&sslrootcert=%1" << false << true;
    QTest::newRow("a user who may not log in, after the right password")
        << "gone"
        << "sslmode=verify-full&sslrootcert=%1" << true << true;
}

void TestTlsOffice::aHostRefusalIsToldFromARefusedPassword()
{
    QFETCH(QString, user);
    QFETCH(QString, options);
    QFETCH(bool, rightPassword);
    QFETCH(bool, loginRefused);
    const DataSource source =
        m_server->source(user, QString(options).replace(QLatin1String("%1"), m_server->caFile()));
    const DbError e =
        openAs(source, rightPassword ? test::TlsCluster::password() : QStringLiteral("wrong-1234"));
    QVERIFY(e.isError());
    QCOMPARE(e.kind == DbErrorKind::LoginRefused, loginRefused);
    if (!loginRefused) {
        QCOMPARE(e.number, QStringLiteral("28000"));
        QCOMPARE(e.userText(),
                 dbtext::kHostNotAllowed.arg(QStringLiteral("localhost:%1").arg(source.port), user,
                                             QStringLiteral("postgres"), dbtext::kTellAdministrator));
        checkPlain(e.userText());
    }
}

void TestTlsOffice::tlsFailuresAreToldInPlainWords_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("host");     // empty: the name the certificate is made out to
    QTest::addColumn<bool>("plainServer"); // the tests' own server, which offers no TLS
    QTest::addColumn<bool>("expired");     // the server shows a certificate that has expired
    QTest::addColumn<QString>("expected");
    const QString tell = dbtext::kTellAdministrator;
    QTest::newRow("a certificate no CA of the office signed")
        << "clerk"
        << "sslmode=verify-full&sslrootcert=%2"
        << "" << false << false
        << dbtext::kCertificateRefused.arg(QStringLiteral(" %2"), dbtext::kCertificateUnknownCa, tell);
    QTest::newRow("the office's certificate, expired")
        << "clerk"
        << "sslmode=verify-full&sslrootcert=%1"
        << "" << false << true
        << dbtext::kCertificateRefused.arg(QStringLiteral(" %1"), dbtext::kCertificateExpired, tell);
    QTest::newRow("a certificate made out to another name")
        << "clerk"
        << "sslmode=verify-full&sslrootcert=%1"
        << "127.0.0.1" << false << false
        << dbtext::kCertificateWrongName.arg(QStringLiteral("127.0.0.1"), tell);
    QTest::newRow("the password asked in clear, channel binding required")
        << "plain"
        << "sslmode=verify-full&sslrootcert=%1&channel_binding=require"
        << "" << false << false << dbtext::kPasswordWayRefused.arg(tell);
    QTest::newRow("a server that offers no TLS")
        << "vektest"
        << "sslmode=require"
        << "" << true << false << dbtext::kServerWithoutTls.arg(QStringLiteral("%3"), tell);
}

void TestTlsOffice::tlsFailuresAreToldInPlainWords()
{
    QFETCH(QString, user);
    QFETCH(QString, options);
    QFETCH(QString, host);
    QFETCH(bool, plainServer);
    QFETCH(bool, expired);
    QFETCH(QString, expected);
    options.replace(QLatin1String("%1"), m_server->caFile())
        .replace(QLatin1String("%2"), m_server->foreignCaFile());
    DataSource source = m_server->source(user, options, host.isEmpty() ? QStringLiteral("localhost") : host);
    if (plainServer) {
        const auto tests = DataSource::parse(qEnvironmentVariable("VEK_TEST_PG"));
        QVERIFY(tests);
        source.host = tests->host;
        source.port = tests->port;
    }
    QString why;
    if (expired)
        QVERIFY2(m_server->serveExpiredCertificate(true, &why), qPrintable(why));
    const DbError e = openAs(source, test::TlsCluster::password());
    if (expired)
        QVERIFY2(m_server->serveExpiredCertificate(false, &why), qPrintable(why));
    QVERIFY(e.isError());
    QVERIFY2(e.kind != DbErrorKind::LoginRefused, qPrintable(e.message()));
    QCOMPARE(e.userText(),
             QString(expected)
                 .replace(QLatin1String("%1"), m_server->caFile())
                 .replace(QLatin1String("%2"), m_server->foreignCaFile())
                 .replace(QLatin1String("%3"), QStringLiteral("%1:%2").arg(source.host).arg(source.port)));
    checkPlain(e.userText());
    QVERIFY(e.userText().endsWith(dbtext::kTellAdministrator));
}

void TestTlsOffice::optionFilesAreCheckedBeforeThePassword_data()
{
    QTest::addColumn<QString>("option");
    for (const char* option : {"sslrootcert", "sslcert", "sslkey", "sslcrl"})
        QTest::newRow(option) << QString::fromLatin1(option);
}

// The data source names a file that is not there: the access control's connection refuses to
// open, naming the option and the file, before the sign-in asks for a password; a session opened
// later says the same without reaching the server.
void TestTlsOffice::optionFilesAreCheckedBeforeThePassword()
{
    QFETCH(QString, option);
    const QString missing = QDir::tempPath() + QStringLiteral("/vek-no-such-dir/office file.pem");
    QString options = QStringLiteral("sslmode=verify-full&%1=%2")
                          .arg(option, QString(missing).replace(u' ', QStringLiteral("%20")));
    if (option != QLatin1String("sslrootcert"))
        options += QStringLiteral("&sslrootcert=") + m_server->caFile();
    DataSource source = m_server->source(QString(), options);
    const QString expected = dbtext::kOptionFileMissing.arg(missing, option, dbtext::kTellAdministrator);
    AccessConnection access;
    try {
        access.OpenConnection(source.toString());
        QFAIL("the connection opened with a missing file");
    } catch (const AccessError& error) {
        QCOMPARE(error.message(), expected);
    }
    // The admin tool says the same before it asks for the administrator's password (none is given).
    const test::ToolRun tool =
        test::runTool(QStringLiteral("vekreg-admin"),
                      {QStringLiteral("--data-source"), source.toString(), QStringLiteral("--password-stdin"),
                       QStringLiteral("--admin"), QStringLiteral("boss"), QStringLiteral("list-users")},
                      {});
    QCOMPARE(tool.exitCode, 3);
    QCOMPARE(tool.err.trimmed(), expected);
    source.user = QStringLiteral("clerk");
    const DbError e = openAs(source, test::TlsCluster::password());
    QCOMPARE(e.userText(), expected);
}

// What the README asks an office to check: every session of the program over TLS, and no password
// ever asked in clear by the server.
void TestTlsOffice::everySessionIsEncrypted()
{
    Connection cn(
        QStringLiteral("tls_check"),
        m_server->source(QStringLiteral("clerk"),
                         QStringLiteral("sslmode=verify-full&sslrootcert=%1").arg(m_server->caFile())));
    cn.setPassword(test::TlsCluster::password());
    DbError e;
    QVERIFY2(cn.open(&e), qPrintable(e.message()));
    QCOMPARE(cn.scalar(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")).toBool(),
             true);
    QFile log(m_server->serverLog());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY(text.contains(QLatin1String("method=scram-sha-256")));
    QVERIFY(!text.contains(QLatin1String("method=password")));
}

// Each attempt to sign in reaches the server once, whether it comes from a bare connection, the
// program's sign-in or the tool's: a refused password is neither sent again to learn why the
// server refused it, nor again without TLS (as the client library does by itself when it would
// only prefer TLS); the right one makes one session.
void TestTlsOffice::anAttemptToSignInReachesTheServerOnce_data()
{
    QTest::addColumn<QString>("route"); // "connection", "sign-in" (the program's) or "tool"
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("rightPassword");
    const QString office = QStringLiteral("sslmode=verify-full&sslrootcert=%1");
    QTest::newRow("no TLS options, a server that asks for the password in clear") << "connection"
                                                                                  << "twice"
                                                                                  << "" << false;
    QTest::newRow("no TLS options, the right password") << "connection"
                                                        << "twice"
                                                        << "" << true;
    QTest::newRow("the office's TLS options") << "connection"
                                              << "clerk" << office << false;
    QTest::newRow("the program's sign-in without TLS options") << "sign-in"
                                                               << "twice"
                                                               << "" << false;
    QTest::newRow("the program's sign-in with the office's options") << "sign-in"
                                                                     << "clerk" << office << false;
    QTest::newRow("the tool's sign-in without TLS options") << "tool"
                                                            << "twice"
                                                            << "" << false;
    QTest::newRow("the tool's sign-in with the office's options") << "tool"
                                                                  << "clerk" << office << false;
}

void TestTlsOffice::anAttemptToSignInReachesTheServerOnce()
{
    QFETCH(QString, route);
    QFETCH(QString, user);
    QFETCH(QString, options);
    QFETCH(bool, rightPassword);
    const DataSource source =
        m_server->source(QString(), QString(options).replace(QLatin1String("%1"), m_server->caFile()));
    const QString password = rightPassword ? test::TlsCluster::password() : QStringLiteral("wrong-1234");
    // What the server logs of each attempt: its refusal of the password, or the session it took.
    const QString logged = rightPassword
                               ? QStringLiteral("connection authorized: user=%1 ").arg(user)
                               : QStringLiteral("password authentication failed for user \"%1\"").arg(user);
    auto count = [&] {
        QFile log(m_server->serverLog());
        return log.open(QIODevice::ReadOnly) ? int(QString::fromUtf8(log.readAll()).count(logged)) : -1;
    };
    const int before = count();
    QVERIFY(before >= 0);
    if (route == QLatin1String("connection")) {
        DataSource as = source;
        as.user = user;
        QCOMPARE(openAs(as, password).kind, rightPassword ? DbErrorKind::None : DbErrorKind::LoginRefused);
    } else if (route == QLatin1String("sign-in")) {
        auto connection = std::make_shared<AccessConnection>();
        connection->OpenConnection(source.toString());
        AccessControl control;
        control.SetConnection(connection);
        test::Messages boxes;
        test::Dialogs dialogs;
        dialogs.then(test::answerSignIn({{user, password}}));
        SessionRecord session;
        qint32 value = 0;
        qint16 status = -1;
        control.SignIn(session, value, status);
        QCOMPARE(status, qint16(AccessControl::Refused));
        QCOMPARE(boxes.texts(), QStringList{access::texts::kSignInFailed});
    } else {
        const test::ToolRun r = test::runTool(QStringLiteral("vekreg-admin"),
                                              {QStringLiteral("--data-source"), source.toString(),
                                               QStringLiteral("--password-stdin"), QStringLiteral("--admin"),
                                               user, QStringLiteral("list-users")},
                                              {password});
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err.trimmed(), access::texts::kSignInFailed);
    }
    // The server writes an attempt's line before it answers it, and a second attempt would have come
    // before the answer: once the answer is here, every attempt is in the log.
    VEK_TRY_VERIFY2(count() - before >= 1, qPrintable(logged));
    QCOMPARE(count() - before, 1);
}

VEK_TEST_MAIN(TestTlsOffice)
#include "tst_tlsoffice.moc"
