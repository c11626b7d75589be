#pragma once

// A throw-away PostgreSQL server that takes connections only over TLS, as an office server does:
// a CA and a server certificate made with openssl for the run, `ssl = on`, and pg_hba.conf lines
// of the hostssl kind only (SCRAM for every user, a password in clear for the user "plain", so
// that a workstation that refuses it can be seen to), but for the user "twice", whom it asks for
// his password in clear with TLS or without (a server set up carelessly). Started once per test
// program; it logs every connection.

#include "platform/db/DataSource.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vek::test {

class TlsCluster
{
public:
    // The server, started at the first call; nullptr with `why` when it cannot be started.
    static TlsCluster* get(QString* why)
    {
        static std::unique_ptr<TlsCluster> cluster;
        static QString failure;
        if (!cluster && failure.isEmpty()) {
            auto made = std::unique_ptr<TlsCluster>(new TlsCluster);
            if (made->start(&failure))
                cluster = std::move(made);
        }
        *why = failure;
        return cluster.get();
    }
    ~TlsCluster()
    {
        if (m_started)
            asServer({pgBin(QStringLiteral("pg_ctl")), QStringLiteral("-D"), m_data, QStringLiteral("-m"),
                      QStringLiteral("immediate"), QStringLiteral("stop")});
    }

    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.crt")); }
    QString foreignCaFile() const { return m_dir.filePath(QStringLiteral("foreign.crt")); }
    QString serverLog() const { return m_dir.filePath(QStringLiteral("server.log")); }
    static QString password() { return QStringLiteral("tls-password-1"); }

    // A data source for `user` at the name the certificate is made out to (localhost) with the
    // given options ("sslmode=verify-full&sslrootcert=...").
    DataSource source(const QString& user, const QString& options,
                      const QString& host = QStringLiteral("localhost")) const
    {
        const QString text = QStringLiteral("postgresql://%1%2:%3/postgres%4")
                                 .arg(user.isEmpty() ? QString() : user + QLatin1Char('@'), host)
                                 .arg(m_port)
                                 .arg(options.isEmpty() ? QString() : QStringLiteral("?") + options);
        QString why;
        const auto parsed = DataSource::parse(text, &why);
        if (!parsed)
            qFatal("%s: %s", qPrintable(text), qPrintable(why));
        return *parsed;
    }

    // Serves a certificate of the office's CA that expired yesterday (true) or the good one again.
    bool serveExpiredCertificate(bool expired, QString* why)
    {
        const QString file = m_dir.filePath(QStringLiteral("expired.crt"));
        if (expired && !QFile::exists(file)) {
            if (!openssl(QStringLiteral(
                             "x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days -1 "
                             "-extfile server.ext -out expired.crt"),
                         why))
                return false;
            giveToServer(file);
        }
        const QString certificate = expired ? file : m_dir.filePath(QStringLiteral("server.crt"));
        QString out;
        if (!psql(QStringLiteral("ALTER SYSTEM SET ssl_cert_file = '%1'").arg(certificate), &out) ||
            !psql(QStringLiteral("SELECT pg_reload_conf()"), &out)) {
            *why = out;
            return false;
        }
        // The server handles the reload after it answered: it reads the settings and its certificate
        // at once, before it takes the next connection, whose session then starts with the new ones.
        const bool taken = waitUntil([&] {
            return psql(QStringLiteral("SELECT current_setting('ssl_cert_file')"), &out,
                        {QStringLiteral("-tA")}) &&
                   out.trimmed() == certificate;
        });
        if (!taken)
            *why = QStringLiteral("the server did not take the certificate %1: %2").arg(certificate, out);
        return taken;
    }

private:
    TlsCluster() = default;

    // Runs `sql` through the server's own socket in its folder, as the superuser.
    bool psql(const QString& sql, QString* output, const QStringList& options = {}) const
    {
        return run(pgBin(QStringLiteral("psql")),
                   QStringList{QStringLiteral("-h"), m_dir.path(), QStringLiteral("-p"),
                               QString::number(m_port), QStringLiteral("-U"), QStringLiteral("vektest"),
                               QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-v"),
                               QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), sql} +
                       options,
                   output);
    }
    // Whether the server that answers on the TCP port is this one: it shows the certificate of this
    // run's CA (made for it, so that no other server has one) and takes the password of its clerk.
    bool answersOnItsPort(QString* output) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), password());
        return run(pgBin(QStringLiteral("psql")),
                   {QStringLiteral("host=localhost port=%1 user=clerk dbname=postgres sslmode=verify-full "
                                   "sslrootcert=%2")
                        .arg(m_port)
                        .arg(caFile()),
                    QStringLiteral("-tA"), QStringLiteral("-c"), QStringLiteral("SELECT 1")},
                   output, env);
    }

    QString pgBin(const QString& program) const { return m_bin + QLatin1Char('/') + program; }

    // Runs a server program as the server's user (postgres when the tests run as root).
    bool asServer(QStringList command, QString* output = nullptr) const
    {
        if (::geteuid() == 0)
            command =
                QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + command;
        return run(::geteuid() == 0 ? QStringLiteral("runuser") : command.takeFirst(), command, output);
    }
    static bool run(const QString& program, const QStringList& args, QString* output = nullptr,
                    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setProcessEnvironment(env);
        p.start(program, args);
        const bool ok =
            p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (output)
            *output = QString::fromLocal8Bit(p.readAll());
        return ok;
    }
    bool openssl(const QString& args, QString* why) const
    {
        QString out;
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"), QProcess::splitCommand(args));
        if (p.waitForFinished(60000) && p.exitCode() == 0)
            return true;
        *why = QStringLiteral("openssl %1: %2").arg(args, QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    static int freePort()
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        int port = 0;
        if (::bind(s, reinterpret_cast<sockaddr*>(&a), size) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0)
            port = ntohs(a.sin_port);
        ::close(s);
        return port;
    }
    void giveToServer(const QString& path) const
    {
        if (::geteuid() != 0)
            return;
        if (const passwd* pg = ::getpwnam("postgres"))
            (void)!::chown(QFile::encodeName(path).constData(), pg->pw_uid, pg->pw_gid);
    }

    bool start(QString* why)
    {
        if (qEnvironmentVariableIsEmpty("VEK_TEST_PG")) {
            *why = QStringLiteral("PostgreSQL is not provided (VEK_TEST_PG is not set).");
            return false;
        }
        const QDir versions(QStringLiteral("/usr/lib/postgresql"));
        QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        std::sort(found.begin(), found.end(),
                  [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        if (found.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
            *why = QStringLiteral("no PostgreSQL server programs or no openssl on this machine");
            return false;
        }
        m_bin = versions.filePath(found.constLast() + QStringLiteral("/bin"));
        if (!m_dir.isValid()) {
            *why = QStringLiteral("no temporary folder");
            return false;
        }
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                                QFileDevice::ExeGroup);
        // The office's CA, a server certificate for "localhost" signed by it, and a CA of nobody's.
        QFile ext(m_dir.filePath(QStringLiteral("server.ext")));
        if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=DNS:localhost\n") < 0)
            return false;
        ext.close();
        if (!openssl(
                QStringLiteral("req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Office-CA -keyout ca.key "
                               "-out ca.crt"),
                why) ||
            !openssl(QStringLiteral("req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout server.key -out "
                                    "server.csr"),
                     why) ||
            !openssl(
                QStringLiteral("x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 "
                               "-extfile server.ext -out server.crt"),
                why) ||
            !openssl(QStringLiteral("req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Foreign-CA -keyout "
                                    "foreign.key -out foreign.crt"),
                     why))
            return false;
        QFile::setPermissions(m_dir.filePath(QStringLiteral("server.key")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        giveToServer(m_dir.path());
        giveToServer(m_dir.filePath(QStringLiteral("server.key")));
        m_data = m_dir.filePath(QStringLiteral("data"));
        QString out;
        if (!asServer({pgBin(QStringLiteral("initdb")), QStringLiteral("-N"), QStringLiteral("-D"), m_data,
                       QStringLiteral("-U"), QStringLiteral("vektest"), QStringLiteral("--auth=trust"),
                       QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")},
                      &out)) {
            *why = QStringLiteral("initdb: ") + out;
            return false;
        }
        QFile hba(m_data + QStringLiteral("/pg_hba.conf"));
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            hba.write("local all all trust\n"
                      "host all twice 127.0.0.1/32 password\n"
                      "hostssl all plain 127.0.0.1/32 password\n"
                      "hostssl all all 127.0.0.1/32 scram-sha-256\n") < 0)
            return false;
        hba.close();
        giveToServer(hba.fileName());
        // In the configuration file rather than on the command line, so that a test may change
        // the certificate with ALTER SYSTEM and a reload.
        QFile conf(m_data + QStringLiteral("/postgresql.conf"));
        if (!conf.open(QIODevice::Append) ||
            conf.write(
                QStringLiteral("ssl = on\nssl_cert_file = '%1/server.crt'\nssl_key_file = '%1/server.key'\n")
                    .arg(m_dir.path())
                    .toUtf8()) < 0)
            return false;
        conf.close();
        if (!startOnAFreePort(why))
            return false;
        const QString sql =
            QStringLiteral("CREATE ROLE clerk LOGIN PASSWORD '%1'; CREATE ROLE plain LOGIN PASSWORD '%1'; "
                           "CREATE ROLE gone NOLOGIN PASSWORD '%1'; CREATE ROLE twice LOGIN PASSWORD '%1';")
                .arg(password());
        if (!psql(sql, &out)) {
            *why = QStringLiteral("psql: ") + out;
            return false;
        }
        if (!answersOnItsPort(&out)) {
            *why = QStringLiteral("another program answers on the server's port %1: %2").arg(m_port).arg(out);
            return false;
        }
        return true;
    }

    // Starts the server on a port that no program holds. The kernel names a free port, but another
    // program may bind it before the server does: the server then ends at its start, saying the
    // address is in use, and starts again on another port.
    bool startOnAFreePort(QString* why)
    {
        for (int attempt = 1;; ++attempt) {
            m_port = freePort();
            const qint64 logged = QFileInfo(serverLog()).size();
            QString out;
            if (asServer({pgBin(QStringLiteral("pg_ctl")), QStringLiteral("-D"), m_data, QStringLiteral("-l"),
                          serverLog(), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                          QStringLiteral("-o"),
                          QStringLiteral(
                              "-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off -c log_connections=on")
                              .arg(m_port)
                              .arg(m_dir.path()),
                          QStringLiteral("start")},
                         &out)) {
                m_started = true;
                return true;
            }
            QFile log(serverLog());
            const bool portTaken = log.open(QIODevice::ReadOnly) && log.seek(qMax<qint64>(logged, 0)) &&
                                   log.readAll().contains("Address already in use");
            if (!portTaken || attempt == 20) {
                *why = QStringLiteral("pg_ctl start on port %1: %2").arg(m_port).arg(out);
                return false;
            }
        }
    }

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/vek-tls-XXXXXX")};
    QString m_bin;
    QString m_data;
    int m_port = 0;
    bool m_started = false;
};

} // namespace vek::test
