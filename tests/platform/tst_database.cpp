#include "LostReply.h"
#include "ReadmeSetup.h"
#include "TestSupport.h"

#include "platform/db/Amounts.h"
#include "platform/db/CommitOutcome.h"
#include "platform/db/Dialect.h"
#include "platform/db/Keys.h"
#include "platform/db/Migrator.h"
#include "platform/db/NumberText.h"
#include "platform/db/SchemaInfo.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "shell/VEKDatEnv.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <latch>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace vek;

class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addEngines(); }
    void init() { test::useFreshDatabase(); }

    void dataSourceParsing_data();
    void aRefusedDataSourceNeverShowsItsPassword_data();
    void aRefusedDataSourceNeverShowsItsPassword();
    void dataSourceParsing();
    void serverOptionsReachTheClientLibrary_data();
    void serverOptionsReachTheClientLibrary();
    void dataSourceResolution();
    void statementSplitting();
    void leadingNumbers_data();
    void leadingNumbers();
    void aChangeTheServerRefusesThisUserIsToldInWords_data();
    void aChangeTheServerRefusesThisUserIsToldInWords();
    void aTypedNumberTakesCommasOnlyBetweenThousands_data();
    void aTypedNumberTakesCommasOnlyBetweenThousands();
    void numbersShowInFullAndReadBack_data();
    void numbersShowInFullAndReadBack();
    void amountsKeepWholeCentsAsTheServerDoes_data();
    void amountsKeepWholeCentsAsTheServerDoes();
    void migrationsAreRecordedOnce();
    void anUpToDateDatabaseIsCheckedInAFewStatements();
    void aPendingMigrationIsAppliedOnceByProgramsStartingAtOnce();
    void aMissingVersionFunctionIsMadeAgain();
    void aProgramOlderThanItsDatabaseRefusesItAndWritesNothing_data();
    void aProgramOlderThanItsDatabaseRefusesItAndWritesNothing();
    void aFailedUpgradeAppliesNothingAndWritesItsStatementWholeToAFile();
    void anUpgradeTheDatabaseRefusesSaysThatNothingWasApplied_data();
    void anUpgradeTheDatabaseRefusesSaysThatNothingWasApplied();
    void aDatabaseOfTheFirstReleaseIsCarriedOverAndRefusesItsPrograms();
    void connectionWorkTablesAreMadeAtTheirFirstUseInOneStatement();
    void workTablesMadeInATransactionGoWithItsRollback_data();
    void workTablesMadeInATransactionGoWithItsRollback();
    void aSessionOpenedAgainMakesItsWorkTablesAgain();
    void newEmbeddedDatabaseIsPrivate();
    void datesRoundTrip();
    void transactionCommitsOrRollsBackWhole();
    void nestedTransactionRollsBackOnlyItsPart();
    void errorsAreClassified();
    void aKeyCounterBehindTheStoredKeysIsNoDuplicate_data();
    void aKeyCounterBehindTheStoredKeysIsNoDuplicate();
    void theCountersOfTheNamedTablesAloneAreMovedPastTheirKeys();
    void lostConnectionIsReportedOnceThenReconnects();
    void nextKeyRetriesOnlyOnKeyClash();
    void scopedKeyRetriesOnlyOnAClashWithinItsScope();
    void namedLockHoldsUntilTheTransactionEnds();
    void keptStatementsRunAgainAndHoldNothingBetweenCalls();
    void concurrentMaxPlusOneKeys();
    void aSessionLostDuringAKeyRetryLeavesNoPhantomTransaction_data();
    void aSessionLostDuringAKeyRetryLeavesNoPhantomTransaction();
    void aSessionLostMidTransactionFailsItWhole();
    void aSessionFoundGoneBetweenStatementsEndsAsALostOne();
    void aFailedClashCheckIsReportedAsItself();
    void refusedStatementsLeaveNoPreparedStatementsBehind();
    void readsHeldPastARefusalLeaveNoPreparedStatementsBehind();
    void aCommitWhoseReplyIsLostIsReportedAsPerhapsStored_data();
    void aCommitWhoseReplyIsLostIsReportedAsPerhapsStored();
    void textsThatCannotBeStoredAreRefused_data();
    void textsThatCannotBeStoredAreRefused();
    void aTextTooLongForItsIndexGetsAClearMessage();
    void aServerRefusingForItsStateIsNoRefusedLogin_data();
    void aServerRefusingForItsStateIsNoRefusedLogin();
    void aRefusedPasswordReachesTheServerOnce_data();
    void aRefusedPasswordReachesTheServerOnce();
    void aServerThatGivesUpIsToldInWords_data();
    void aServerThatGivesUpIsToldInWords();
};

namespace {

// Runs `work` (given its number) on `count` threads at once and waits for them all.
void onThreadsAtOnce(int count, const std::function<void(int)>& work)
{
    QList<QThread*> threads;
    for (int i = 0; i < count; ++i)
        threads << QThread::create(work, i);
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
}

// Ends the server session of `cn` from the administrator connection and waits until it is gone.
void terminateSession(int pid)
{
    DbError e;
    QVERIFY2(test::postgresAdmin()->exec(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"), {pid}, &e),
             qPrintable(e.message()));
}

// Ends the session of cnVEK just before the first statement that starts with `prefix` runs.
void terminateBefore(Connection& cn, const QString& prefix)
{
    const int pid = cn.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    auto fired = std::make_shared<bool>(false);
    cn.setStatementHook([pid, prefix, fired](const QString& sql) {
        if (!*fired && sql.startsWith(prefix)) {
            *fired = true;
            terminateSession(pid);
        }
    });
}

// Inserts a row into tKeys under a new key; on its first attempt another user takes that key
// first, so the insert clashes and is retried.
std::optional<qint64> insertAfterAClash(Connection& cn, Connection& other, DbError* error)
{
    bool first = true;
    return insertWithNextKey(
        cn, QStringLiteral("tKeys"), QStringLiteral("npId"),
        [&](qint64 k, DbError* err) {
            if (first) {
                first = false;
                other.exec(QStringLiteral("INSERT INTO tKeys (npId, vName) VALUES (?, ?)"),
                           {k, QStringLiteral("other")});
            }
            return cn.exec(QStringLiteral("INSERT INTO tKeys (npId, vName) VALUES (?, ?)"),
                           {k, QStringLiteral("mine")}, err);
        },
        error);
}

// A stand-in for a PostgreSQL server on a free local port: the first login gets a refusal with
// the given state and text (a refusal of the login itself, class 28, every login gets); every later
// one is asked for a password, as a server that has come up meanwhile does (a client that only checks whether
// the server answers stops there). Without a state, every login is taken and its session ended at once, as a
// server that is stopping may.
class RefusingServer
{
public:
    // `askFirst`: every login is asked for its password in clear first and refused after it (as a
    // server refuses a wrong password), the passwords received counted; a login that sends none
    // is not answered further.
    RefusingServer(const QByteArray& state, const QByteArray& text, bool askFirst = false)
        : m_state(state), m_text(text), m_askFirst(askFirst)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(m_listener, 8) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~RefusingServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        if (m_thread.joinable())
            m_thread.join();
    }
    int port() const { return m_port; }
    int logins() const { return m_logins; }
    int passwords() const { return m_passwords; }
    // The server as the data source of the user "clerk" on its database "vek".
    DataSource source() const
    {
        DataSource ds;
        ds.engine = Engine::PostgreSQL;
        ds.host = QStringLiteral("127.0.0.1");
        ds.port = m_port;
        ds.user = QStringLiteral("clerk");
        ds.dbName = QStringLiteral("vek");
        return ds;
    }

private:
    static bool readAll(int fd, char* into, size_t size)
    {
        while (size > 0) {
            const ssize_t got = ::read(fd, into, size);
            if (got <= 0)
                return false;
            into += got;
            size -= size_t(got);
        }
        return true;
    }
    static QByteArray int32(quint32 value)
    {
        const quint32 net = htonl(value);
        return QByteArray(reinterpret_cast<const char*>(&net), 4);
    }
    void serve()
    {
        for (;;) {
            const int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                return;
            // Requests for an encrypted session are declined; the start-up message is answered.
            for (;;) {
                char head[8];
                if (!readAll(fd, head, sizeof head))
                    break;
                quint32 length = 0, code = 0;
                std::memcpy(&length, head, 4);
                std::memcpy(&code, head + 4, 4);
                length = ntohl(length);
                code = ntohl(code);
                if (code == 80877103 || code == 80877104) {
                    (void)!::write(fd, "N", 1);
                    continue;
                }
                QByteArray rest(int(length) - 8, '\0');
                if (length < 8 || length > 10000 || !readAll(fd, rest.data(), size_t(rest.size())))
                    break;
                QByteArray reply;
                if (m_askFirst) {
                    ++m_logins;
                    const QByteArray ask = "R" + int32(8) + int32(3); // a password, in clear text
                    char type = 0;
                    char size[4];
                    if (::write(fd, ask.constData(), size_t(ask.size())) != ask.size() ||
                        !readAll(fd, &type, 1) || type != 'p' || !readAll(fd, size, 4))
                        break;
                    ++m_passwords;
                    const QByteArray fields = "SFATAL" + QByteArray(1, '\0') + "VFATAL" +
                                              QByteArray(1, '\0') + "C" + m_state + QByteArray(1, '\0') +
                                              "M" + m_text + QByteArray(2, '\0');
                    reply = "E" + int32(quint32(fields.size() + 4)) + fields;
                } else if (m_state.isEmpty()) {
                    ++m_logins;
                    reply = "R" + int32(8) + int32(0) + "Z" + int32(5) + "I"; // taken; ready
                } else if (m_logins++ == 0 || m_state.startsWith("28")) {
                    const QByteArray fields = "SFATAL" + QByteArray(1, '\0') + "VFATAL" +
                                              QByteArray(1, '\0') + "C" + m_state + QByteArray(1, '\0') +
                                              "M" + m_text + QByteArray(2, '\0');
                    reply = "E" + int32(quint32(fields.size() + 4)) + fields;
                } else {
                    reply = "R" + int32(8) + int32(3); // a password, in clear text
                }
                (void)!::write(fd, reply.constData(), size_t(reply.size()));
                break;
            }
            ::close(fd);
        }
    }

    QByteArray m_state;
    QByteArray m_text;
    int m_listener = -1;
    bool m_askFirst = false;
    int m_port = 0;
    std::atomic<int> m_logins{0};
    std::atomic<int> m_passwords{0};
    std::thread m_thread;
};

} // namespace

void TestDatabase::dataSourceParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("normalised");
    QTest::newRow("sqlite path") << "sqlite:/var/lib/vek/VEK.db" << true << "sqlite:/var/lib/vek/VEK.db";
    QTest::newRow("sqlite url form") << "sqlite:///tmp/a.db" << true << "sqlite:/tmp/a.db";
    QTest::newRow("sqlite no file") << "sqlite:" << false << "";
    QTest::newRow("postgres full") << "postgresql://clerk@db.office:5433/VEK" << true
                                   << "postgresql://clerk@db.office:5433/VEK";
    QTest::newRow("postgres default port")
        << "postgresql://clerk@db/VEK" << true << "postgresql://clerk@db:5432/VEK";
    QTest::newRow("postgres socket") << "postgresql://clerk@localhost:5432/VEK?host=/run/postgresql" << true
                                     << "postgresql://clerk@localhost:5432/VEK?host=/run/postgresql";
    QTest::newRow("password refused") << "postgresql://clerk:secret@db/VEK" << false << "";
    QTest::newRow("no database") << "postgresql://clerk@db" << false << "";
    QTest::newRow("unknown scheme") << "odbc:VEK" << false << "";
    // Invalid rows: the last column is what the reason names.
    QTest::newRow("postgres TLS options kept in order")
        << "postgresql://clerk@db/VEK?sslmode=verify-full&sslrootcert=/etc/vek/"
           "root.crt&channel_binding=require"
        << true
        << "postgresql://clerk@db:5432/VEK?sslmode=verify-full&sslrootcert=/etc/vek/"
           "root.crt&channel_binding=require";
    QTest::newRow("postgres socket and a time-out")
        << "postgresql://clerk@localhost:5432/VEK?host=/run/postgresql&connect_timeout=5" << true
        << "postgresql://clerk@localhost:5432/VEK?host=/run/postgresql&connect_timeout=5";
    QTest::newRow("option names in any case") << "postgresql://clerk@db/VEK?SSLMode=require" << true
                                              << "postgresql://clerk@db:5432/VEK?sslmode=require";
    QTest::newRow("unknown option named")
        << "postgresql://clerk@db/VEK?sslmod=require" << false << "\"sslmod\"";
    QTest::newRow("option value not in its list")
        << "postgresql://clerk@db/VEK?sslmode=maybe" << false << "verify-full";
    QTest::newRow("time-out not a number")
        << "postgresql://clerk@db/VEK?connect_timeout=soon" << false << "connect_timeout";
    QTest::newRow("a path with a semicolon")
        << "postgresql://clerk@db/VEK?sslrootcert=/a%3Bb.crt" << false << "sslrootcert";
    QTest::newRow("password as an option")
        << "postgresql://clerk@db/VEK?password=Sup3rS3cret" << false << "password";
    QTest::newRow("key password as an option")
        << "postgresql://clerk@db/VEK?sslpassword=Sup3rS3cret" << false << "password";
    QTest::newRow("a service file, which may hold a password")
        << "postgresql://clerk@db/VEK?service=office" << false << "\"service\"";
    QTest::newRow("what the program sets itself")
        << "postgresql://clerk@db/VEK?application_name=other" << false << "\"application_name\"";
    QTest::newRow("an option given twice: the later one would undo the first")
        << "postgresql://clerk@db/VEK?sslmode=verify-full&sslrootcert=/etc/vek/root.crt&sslmode=disable"
        << false << "sslmode";
    QTest::newRow("an option given twice in other cases")
        << "postgresql://clerk@db/VEK?SSLMode=require&sslmode=require" << false << "sslmode";
    QTest::newRow("the socket given twice")
        << "postgresql://clerk@localhost/VEK?host=/run/postgresql&host=/tmp" << false << "host";
    QTest::newRow("an item without a value is not repeated back")
        << "postgresql://clerk@db/VEK?sslmode=require&Sup3rS3cret" << false << "name=value";
}

void TestDatabase::dataSourceParsing()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, normalised);
    QString why;
    const auto ds = DataSource::parse(text, &why);
    QCOMPARE(ds.has_value(), valid);
    if (valid) {
        QCOMPARE(ds->toString(), normalised);
        QCOMPARE(DataSource::parse(ds->toString()), ds);
    } else {
        QVERIFY(!why.isEmpty());
        QVERIFY2(why.contains(normalised), qPrintable(why));
        QVERIFY2(!why.contains(QLatin1String("Sup3rS3cret"), Qt::CaseInsensitive), qPrintable(why));
    }
}

// Options of the data source reach the client library: the test server has no TLS, so a source
// that requires it (or channel binding, which needs it) is refused, where dropping the option would
// connect.
void TestDatabase::serverOptionsReachTheClientLibrary_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("refusal"); // what the refusal names; empty: the connection opens
    QTest::newRow("TLS required") << "sslmode=require"
                                  << "does not offer TLS";
    QTest::newRow("channel binding required") << "channel_binding=require"
                                              << "without channel binding";
    QTest::newRow("options the server satisfies")
        << "sslmode=prefer&target_session_attrs=read-write&connect_timeout=5"
        << "";
}

void TestDatabase::serverOptionsReachTheClientLibrary()
{
    QFETCH(QString, options);
    QFETCH(QString, refusal);
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("Connection options are PostgreSQL's.");
    QString why;
    const auto source = DataSource::parse(test::currentDataSource().toString() +
                                              (test::currentDataSource().toString().contains(QLatin1Char('?'))
                                                   ? QLatin1Char('&')
                                                   : QLatin1Char('?')) +
                                              options,
                                          &why);
    QVERIFY2(source, qPrintable(why));
    Connection cn(QStringLiteral("with_options"), *source);
    DbError e;
    const bool opened = cn.open(&e);
    if (refusal.isEmpty()) {
        QVERIFY2(opened, qPrintable(e.message()));
        QCOMPARE(cn.scalar(QStringLiteral("SELECT current_setting('application_name')")).toString(),
                 QStringLiteral("vekreg"));
        return;
    }
    QVERIFY2(!opened, "the option was dropped");
    QVERIFY2(e.text.contains(refusal, Qt::CaseInsensitive), qPrintable(e.message()));
    QVERIFY(e.kind != DbErrorKind::LoginRefused);
}

void TestDatabase::aRefusedDataSourceNeverShowsItsPassword_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("mistyped scheme") << "postgressql://clerk:Sup3rS3cret@db.office/VEK";
    QTest::newRow("scheme with one slash") << "postgresql:/clerk:Sup3rS3cret@db.office/VEK";
    QTest::newRow("no scheme") << "clerk:Sup3rS3cret@db.office/VEK";
    QTest::newRow("a server's address under the SQLite scheme") << "sqlite://clerk:Sup3rS3cret@db.office/VEK";
    QTest::newRow("invalid port") << "postgresql://clerk:Sup3rS3cret@db.office:54x/VEK";
    QTest::newRow("invalid host") << "postgresql://clerk:Sup3rS3cret@db office/VEK";
}

void TestDatabase::aRefusedDataSourceNeverShowsItsPassword()
{
    QFETCH(QString, text);
    QString why;
    QVERIFY(!DataSource::parse(text, &why));
    QVERIFY(!why.isEmpty());
    QVERIFY2(!why.contains(QLatin1String("Sup3rS3cret")), qPrintable(why));
}

void TestDatabase::dataSourceResolution()
{
    const QByteArray saved = qgetenv("VEK_DATA_SOURCE");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QDir().mkpath(config.filePath(QStringLiteral("VEK")));
    {
        QSettings s(config.filePath(QStringLiteral("VEK/datasource.conf")), QSettings::IniFormat);
        s.setValue(QStringLiteral("DataSource"), QStringLiteral("sqlite:/srv/vek/from-config.db"));
    }
    QString origin;
    qputenv("VEK_DATA_SOURCE", "sqlite:/srv/vek/from-env.db");
    QCOMPARE(DataSource::resolve(&origin).path, QStringLiteral("/srv/vek/from-env.db"));
    QCOMPARE(origin, QStringLiteral("VEK_DATA_SOURCE"));
    qunsetenv("VEK_DATA_SOURCE");
    QCOMPARE(DataSource::resolve(&origin).path, QStringLiteral("/srv/vek/from-config.db"));
    QFile::remove(config.filePath(QStringLiteral("VEK/datasource.conf")));
    const DataSource fallback = DataSource::resolve(&origin);
    QCOMPARE(origin, QStringLiteral("embedded"));
    QCOMPARE(fallback.engine, Engine::SQLite);
    QVERIFY(fallback.path.endsWith(QStringLiteral("/VEK.db")));
    if (!saved.isEmpty())
        qputenv("VEK_DATA_SOURCE", saved);
    qunsetenv("XDG_CONFIG_HOME");
}

void TestDatabase::statementSplitting()
{
    const QString script = QStringLiteral("-- heading; with a semicolon\n"
                                          "CREATE TABLE a (x TEXT DEFAULT 'a;b');\n"
                                          "--@postgresql\nCREATE EXTENSION IF NOT EXISTS citext;\n"
                                          "--@sqlite\nPRAGMA user_version = 1;\n"
                                          "INSERT INTO a VALUES ('it''s; fine');\n"
                                          "-- only a comment;\n"
                                          "--@sqlite\n-- a trigger's body holds statements\n"
                                          "CREATE TRIGGER t AFTER UPDATE ON a BEGIN\n"
                                          "    UPDATE a SET x = 'y' WHERE x = 'z';\n"
                                          "    DELETE FROM a WHERE x = 'legend';\nEND;\n"
                                          "--@postgresql\nCREATE TRIGGER t AFTER UPDATE ON a "
                                          "FOR EACH ROW EXECUTE FUNCTION f();\n"
                                          "DELETE FROM a;\n");
    const QStringList sqlite = Migrator::statements(script, Engine::SQLite);
    QCOMPARE(sqlite.size(), 5);
    QVERIFY(sqlite.at(0).endsWith(QStringLiteral("DEFAULT 'a;b')")));
    QVERIFY(sqlite.at(1).contains(QStringLiteral("PRAGMA")));
    QVERIFY(sqlite.at(2).endsWith(QStringLiteral("('it''s; fine')")));
    QVERIFY(sqlite.at(3).contains(QStringLiteral("WHERE x = 'z';\n    DELETE")));
    QVERIFY(sqlite.at(3).endsWith(QStringLiteral("'legend';\nEND")));
    QVERIFY(sqlite.at(4).endsWith(QStringLiteral("DELETE FROM a")));
    const QStringList pg = Migrator::statements(script, Engine::PostgreSQL);
    QCOMPARE(pg.size(), 5);
    QVERIFY(pg.at(1).contains(QStringLiteral("citext")));
    QVERIFY(pg.at(3).endsWith(QStringLiteral("EXECUTE FUNCTION f()")));
    QVERIFY(pg.at(4).endsWith(QStringLiteral("DELETE FROM a")));
}

void TestDatabase::aChangeTheServerRefusesThisUserIsToldInWords_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a rule of the program's: its reason, without the server's context")
        << "42501"
        << "ERROR:  Only the sender of a movement may remove it.\nCONTEXT:  PL/pgSQL function "
           "vek_file_movement_rights() line 22 at RAISE"
        << dbtext::kNoRight + QStringLiteral("\n\nOnly the sender of a movement may remove it.");
    QTest::newRow("the server's own refusal: no reason")
        << "42501"
        << "ERROR:  permission denied for table regprocessing" << dbtext::kNoRight;
    QTest::newRow("any other refusal names the server's words, without its severity, and number")
        << "22P02"
        << "ERROR:  invalid input syntax for type bigint: \"x\""
        << dbtext::kDatabaseFault.arg(QStringLiteral("invalid input syntax for type bigint: \"x\""),
                                      QStringLiteral("22P02"));
}

void TestDatabase::aChangeTheServerRefusesThisUserIsToldInWords()
{
    QFETCH(QString, number);
    QFETCH(QString, server);
    QFETCH(QString, shown);
    DbError e;
    e.kind = DbErrorKind::Other;
    e.number = number;
    e.text = server;
    e.databaseText = server;
    QCOMPARE(e.userText(), shown);
}

void TestDatabase::leadingNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("years") << "7 yrs" << 7.0;
    QTest::newRow("blank inside") << "7 5" << 75.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("tabs and line feeds") << "\t1\n2" << 12.0;
    QTest::newRow("thousands") << "1,500,000" << 1500000.0;
    QTest::newRow("decimal") << "12.75 m" << 12.75;
    QTest::newRow("negative") << "-3" << -3.0;
    QTest::newRow("trailing comma") << "5," << 5.0;
}

void TestDatabase::leadingNumbers()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(leadingNumber(text), value);
}

void TestDatabase::aTypedNumberTakesCommasOnlyBetweenThousands_data()
{
    using Shape = TypedNumber::Shape;
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("shape");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("tail");
    QTest::newRow("a thousand") << "1,500" << int(Shape::Number) << 1500.0 << "";
    QTest::newRow("millions and cents") << "1,500,000.25" << int(Shape::Number) << 1500000.25 << "";
    QTest::newRow("no separators") << "1500000" << int(Shape::Number) << 1500000.0 << "";
    QTest::newRow("blanks dropped") << " 1 500 " << int(Shape::Number) << 1500.0 << "";
    QTest::newRow("a fraction without its whole") << ".5" << int(Shape::Number) << 0.5 << "";
    QTest::newRow("a point at the end") << "12." << int(Shape::Number) << 12.0 << "";
    QTest::newRow("a sign") << "-1,500" << int(Shape::Number) << -1500.0 << "";
    QTest::newRow("years after the number") << "7 yrs" << int(Shape::Number) << 7.0 << "yrs";
    QTest::newRow("a decimal comma") << "12,5" << int(Shape::BadComma) << 0.0 << "";
    QTest::newRow("a comma after four digits") << "5000,5" << int(Shape::BadComma) << 0.0 << "";
    QTest::newRow("a group of two") << "1,50" << int(Shape::BadComma) << 0.0 << "";
    QTest::newRow("a group of four") << "1,5000" << int(Shape::BadComma) << 0.0 << "";
    QTest::newRow("a short group among full ones") << "1,50,000" << int(Shape::BadComma) << 0.0 << "";
    QTest::newRow("a comma at the end") << "5," << int(Shape::BadComma) << 0.0 << "";
    QTest::newRow("a decimal comma before a point") << "12,5.3" << int(Shape::BadComma) << 0.0 << ".3";
    QTest::newRow("a comma before any digit") << ",5" << int(Shape::NoNumber) << 0.0 << ",5";
    QTest::newRow("letters") << "abc" << int(Shape::NoNumber) << 0.0 << "abc";
    QTest::newRow("a point alone") << "." << int(Shape::NoNumber) << 0.0 << "";
    QTest::newRow("blanks") << "  " << int(Shape::Empty) << 0.0 << "";
}

// The one rule of typed numbers: "," separates thousands and nothing else; what the rule takes as a
// number, leadingNumber reads as the same number, so every reader of a box or cell agrees.
void TestDatabase::aTypedNumberTakesCommasOnlyBetweenThousands()
{
    QFETCH(QString, text);
    QFETCH(int, shape);
    QFETCH(double, value);
    QFETCH(QString, tail);
    const TypedNumber n = readTypedNumber(text);
    QCOMPARE(int(n.shape), shape);
    QCOMPARE(n.value, value);
    QCOMPARE(n.tail, tail);
    if (n.isNumber())
        QCOMPARE(leadingNumber(text), value);
}

void TestDatabase::numbersShowInFullAndReadBack_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("seven digits, no exponent") << 1234567.0 << "1,234,567";
    QTest::newRow("seven digits and a half") << 1234567.5 << "1,234,567.5";
    QTest::newRow("cents of millions") << 98765432.01 << "98,765,432.01";
    QTest::newRow("a fraction") << 2.25 << "2.25";
    QTest::newRow("under a thousand") << 999.0 << "999";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative") << -1500.0 << "-1,500";
}

void TestDatabase::numbersShowInFullAndReadBack()
{
    QFETCH(double, value);
    QFETCH(QString, shown);
    QCOMPARE(fullNumberText(value), shown);
    QCOMPARE(leadingNumber(fullNumberText(value)), value);
}

// An amount rounded to cents as PostgreSQL rounds it into a column of two decimals (halves away
// from zero, from the decimal the number is written as), so that SQLite, which keeps what it is
// given, stores the same.
void TestDatabase::amountsKeepWholeCentsAsTheServerDoes_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("cents");
    QTest::newRow("a half cent goes up") << 12.345 << 12.35;
    QTest::newRow("less than a half cent goes down") << 12.344 << 12.34;
    QTest::newRow("a half cent written so, though the double is below it") << 1.005 << 1.01;
    QTest::newRow("a half cent of a negative amount goes away from zero") << -2.675 << -2.68;
    QTest::newRow("only a half cent") << 0.005 << 0.01;
    QTest::newRow("a half cent of billions") << 123456789012.125 << 123456789012.13;
    QTest::newRow("whole cents stay") << 1500.5 << 1500.5;
    QTest::newRow("the largest amount") << 999999999999999.0 << 999999999999999.0;
}

void TestDatabase::amountsKeepWholeCentsAsTheServerDoes()
{
    QFETCH(double, value);
    QFETCH(double, cents);
    QCOMPARE(roundedToCents(value), cents);
    Connection& cn = cnVEK();
    if (cn.engine() == Engine::PostgreSQL)
        QCOMPARE(cn.scalar(QStringLiteral("SELECT CAST(? AS NUMERIC(18,2))"), {value}).toDouble(), cents);
    QVERIFY(cn.exec(QStringLiteral("INSERT INTO acCashierReceipts (vReceiptNo, nAmount) VALUES ('RC-1', ?)"),
                    {roundedToCents(value)}));
    QCOMPARE(cn.scalar(QStringLiteral("SELECT nAmount FROM acCashierReceipts")).toDouble(), cents);
}

void TestDatabase::migrationsAreRecordedOnce()
{
    Connection& cn = cnVEK();
    const Migrator migrator(QStringList{QStringLiteral(":/db/migrations")});
    QVERIFY(migrator.latestVersion() >= 1);
    QCOMPARE(Migrator::currentVersion(cn), migrator.latestVersion());
    const QVariant before = cn.scalar(QStringLiteral("SELECT COUNT(*) FROM vek_migrations"));
    DbError e;
    QVERIFY2(migrator.migrate(cn, &e), qPrintable(e.message()));
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM vek_migrations")), before);
}

namespace {

// A folder of extra migrations: file name and text of each.
std::unique_ptr<QTemporaryDir> migrationFolder(const QList<QPair<QString, QString>>& files)
{
    auto dir = std::make_unique<QTemporaryDir>();
    for (const auto& [name, text] : files) {
        QFile f(dir->filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
            vek::test::failSetUp(QStringLiteral("Cannot write a test migration"));
    }
    return dir;
}

} // namespace

void TestDatabase::anUpToDateDatabaseIsCheckedInAFewStatements()
{
    Connection& cn = cnVEK();
    // Recorded already: the statement would fail if it ran again.
    const auto dir = migrationFolder({{QStringLiteral("9001_recorded_already.sql"),
                                       QStringLiteral("INSERT INTO tNoSuchTable VALUES (1);")}});
    QVERIFY(cn.exec(
        QStringLiteral("INSERT INTO vek_migrations (version, name, applied, program_release) "
                       "VALUES (?, ?, ?, ?)"),
        {9001, QStringLiteral("recorded_already"), QStringLiteral("2026-01-01 00:00:00"), kProgramRelease}));
    const Migrator migrator(QStringList{QStringLiteral(":/db/migrations"), dir->path()});
    QVERIFY(migrator.migrations().size() > 10);
    QStringList ran;
    cn.setStatementHook([&ran](const QString& sql) { ran << sql; });
    DbError e;
    const bool ok = migrator.migrate(cn, &e);
    cn.setStatementHook({});
    QVERIFY2(ok, qPrintable(e.message()));
    // The recorded versions are read once, not one transaction per migration: on a server each
    // statement is a round trip, and this runs at every start.
    QVERIFY2(ran.size() <= 4, qPrintable(ran.join(QLatin1Char('\n'))));
    for (const QString& sql : std::as_const(ran)) {
        QVERIFY2(!sql.startsWith(QLatin1String("BEGIN")), qPrintable(sql));
        QVERIFY2(!sql.contains(QLatin1String("tNoSuchTable")), qPrintable(sql));
    }
}

void TestDatabase::aPendingMigrationIsAppliedOnceByProgramsStartingAtOnce()
{
    // The migration takes a moment between its table and its row, so that the programs that read
    // it as pending meet while the first applies it.
    const auto dir = migrationFolder(
        {{QStringLiteral("9002_applied_once.sql"),
          QStringLiteral("CREATE TABLE tAppliedOnce (nRun INTEGER);\n"
                         "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200000) "
                         "SELECT COUNT(*) FROM c;\n"
                         "INSERT INTO tAppliedOnce (nRun) VALUES (1);\n")}});
    const Migrator migrator(QStringList{QStringLiteral(":/db/migrations"), dir->path()});
    const DataSource ds = test::currentDataSource();
    constexpr int programs = 4;
    std::latch opened(programs);
    QStringList errors;
    QMutex errorsLock;
    onThreadsAtOnce(programs, [&](int p) {
        Connection cn(QStringLiteral("program_%1").arg(p), ds);
        DbError e;
        const bool open = cn.open(&e);
        opened.arrive_and_wait();
        if (!open || !migrator.migrate(cn, &e)) {
            const QMutexLocker lock(&errorsLock);
            errors << e.message();
        }
        cn.close();
    });
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    Connection& cn = cnVEK();
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tAppliedOnce")).toInt(), 1);
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM vek_migrations WHERE version = 9002")).toInt(),
             1);
}

void TestDatabase::aMissingVersionFunctionIsMadeAgain()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("The function that tells other users the versions is the server's.");
    Connection& cn = cnVEK();
    QVERIFY(cn.exec(QStringLiteral("DROP FUNCTION vek_schema_state()")));
    DbError e;
    QVERIFY2(Migrator(QStringList{QStringLiteral(":/db/migrations")}).migrate(cn, &e),
             qPrintable(e.message()));
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM vek_schema_state()")).toInt(),
             cn.scalar(QStringLiteral("SELECT COUNT(*) FROM vek_migrations")).toInt());
}

namespace {

const QString kOwnMigrations = QStringLiteral(":/db/migrations");

// The migrations a database records (version, name, the release that applied each) and its mark,
// to compare before and after.
QStringList migrationRecords(Connection& cn)
{
    QStringList out;
    QSqlQuery q(cn.database());
    DbError e;
    if (!cn.exec(q,
                 QStringLiteral("SELECT version, name, program_release FROM vek_migrations ORDER BY version"),
                 {}, &e))
        return {e.message()};
    while (q.next())
        out << QStringLiteral("%1 %2 %3")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    out << QStringLiteral("mark ") +
               cn.scalar(QStringLiteral("SELECT release_no FROM vek_oldest_release")).toString();
    return out;
}

} // namespace

// A program of an earlier release than its database: one that meets a migration a later release
// applied, one below the database's mark, and one that meets the migrations of two later releases
// (the first of which raised the mark). Each stops at its start, in words that name the latest
// release the database needs, and writes nothing: not even a migration of its own that is still
// pending.
void TestDatabase::aProgramOlderThanItsDatabaseRefusesItAndWritesNothing_data()
{
    QTest::addColumn<int>("laterReleases"); // how many later releases applied a migration of their own
    QTest::addColumn<bool>("markRaised");   // to the first later release
    QTest::addColumn<QString>("told");
    const int later = kProgramRelease + 1;
    QTest::newRow("a migration the program does not know")
        << 1 << false
        << dbtext::kUnknownMigration.arg(later).arg(QStringLiteral("9010_later_table")).arg(kProgramRelease);
    QTest::newRow("the database's mark above the program's release")
        << 0 << true << dbtext::kLaterReleaseNeeded.arg(later).arg(kProgramRelease);
    QTest::newRow("migrations of two later releases, the first raising the mark: the latest is named")
        << 2 << true
        << dbtext::kUnknownMigration.arg(later + 1)
               .arg(QStringLiteral("9011_later_still"))
               .arg(kProgramRelease);
}

void TestDatabase::aProgramOlderThanItsDatabaseRefusesItAndWritesNothing()
{
    QFETCH(int, laterReleases);
    QFETCH(bool, markRaised);
    QFETCH(QString, told);
    Connection& cn = cnVEK();
    DbError e;
    const auto later = migrationFolder(
        {{QStringLiteral("9010_later_table.sql"), QStringLiteral("CREATE TABLE tLater (nLater INTEGER);")}});
    const auto laterStill = migrationFolder({{QStringLiteral("9011_later_still.sql"),
                                              QStringLiteral("CREATE TABLE tLaterStill (nLater INTEGER);")}});
    QStringList folders{kOwnMigrations};
    for (int n = 1; n <= laterReleases; ++n) {
        folders << (n == 1 ? later : laterStill)->path();
        QVERIFY2(Migrator(folders, kProgramRelease + n).migrate(cn, &e), qPrintable(e.message()));
        if (n == 1 && markRaised)
            QVERIFY2(cn.exec(QStringLiteral("UPDATE vek_oldest_release SET release_no = ?"),
                             {kProgramRelease + 1}, &e),
                     qPrintable(e.message()));
    }
    if (laterReleases == 0 && markRaised)
        QVERIFY2(cn.exec(QStringLiteral("UPDATE vek_oldest_release SET release_no = ?"),
                         {kProgramRelease + 1}, &e),
                 qPrintable(e.message()));
    const QStringList before = migrationRecords(cn);

    // A program's start: every program opens its connections so.
    Connection program(QStringLiteral("older_program"), test::currentDataSource());
    program.setOpenHook(&VEKDatEnv::prepareConnection);
    QVERIFY(!program.open(&e));
    QCOMPARE(e.kind, DbErrorKind::ProgramOutdated);
    QCOMPARE(e.userText(), told);
    QVERIFY(!program.isOpen());

    const auto own = migrationFolder(
        {{QStringLiteral("9005_own_table.sql"), QStringLiteral("CREATE TABLE tOwn (nOwn INTEGER);")}});
    e = DbError();
    QVERIFY(!Migrator(QStringList{kOwnMigrations, own->path()}).migrate(cn, &e));
    QCOMPARE(e.userText(), told);
    QCOMPARE(migrationRecords(cn), before);
    QVERIFY(!tableNames(cn).contains(QStringLiteral("town")));
}

// An upgrade whose second migration fails applies neither: the words, one line, name the migration
// and give the database's reason, and the file they name holds the statement whole, however long;
// the database records what it recorded before.
void TestDatabase::aFailedUpgradeAppliesNothingAndWritesItsStatementWholeToAFile()
{
    Connection& cn = cnVEK();
    const QString statement = QStringLiteral(
        "INSERT INTO tNoSuchTable (nFirstColumnOfTheRow, nSecondColumnOfTheRow, nThirdColumnOfTheRow, "
        "vFourthColumnOfTheRow, vFifthColumnOfTheRow, vSixthColumnOfTheRow) VALUES (1, 2, 3, 'the fourth "
        "value of the row', 'the fifth value of the row', 'the sixth and last value of the row, which ends "
        "well after three hundred characters')");
    QVERIFY(statement.size() > 300);
    const auto dir = migrationFolder(
        {{QStringLiteral("9020_first_applies.sql"),
          QStringLiteral(
              "CREATE TABLE tFirstApplies (nRun INTEGER);\nINSERT INTO tFirstApplies (nRun) VALUES (1);\n")},
         {QStringLiteral("9021_second_fails.sql"), statement + QStringLiteral(";\n")}});
    const QStringList before = migrationRecords(cn);
    DbError e;
    QVERIFY(!Migrator(QStringList{kOwnMigrations, dir->path()}).migrate(cn, &e));
    const QString words = e.userText();
    const QStringList around =
        dbtext::kMigrationFailed.arg(QStringLiteral("9021_second_fails"), QStringLiteral("<reason>"))
            .split(QStringLiteral("<reason>"));
    QCOMPARE(around.size(), 2);
    const QString beforeFile = around.last().section(QStringLiteral("%3"), 0, 0);
    QVERIFY2(words.startsWith(around.first()) && words.contains(beforeFile) && !words.contains(u'\n') &&
                 !words.contains(QLatin1String("nSecondColumnOfTheRow")),
             qPrintable(words));
    const QString file = test::failedMigrationFile(words);
    QVERIFY2(file.contains(statement + QLatin1Char(';')), qPrintable(words + QLatin1Char('\n') + file));
    QCOMPARE(migrationRecords(cn), before);
    QVERIFY(!tableNames(cn).contains(QStringLiteral("tfirstapplies")));
}

void TestDatabase::anUpgradeTheDatabaseRefusesSaysThatNothingWasApplied_data()
{
    QTest::addColumn<QString>("refused"); // where the database refuses the upgrade
    QTest::addColumn<QString>("migration");
    QTest::newRow("the disk is full in a migration's statement (SQLite)")
        << "statement"
        << "CREATE TABLE tRefusedUpgrade (vText TEXT);\n";
    QTest::newRow("the record of an applied migration is refused")
        << "record"
        << "CREATE TABLE tRefusedUpgrade (vText TEXT);\n";
    QTest::newRow("the rows checked before the commit name a missing row (SQLite)")
        << "check"
        << "CREATE TABLE tRefusedUpgrade (nCountry BIGINT REFERENCES Country (CountryCode));\n"
           "INSERT INTO tRefusedUpgrade (nCountry) VALUES (987654);\n";
}

// An upgrade that the database refuses, wherever it refuses it (in a migration's statement, when it
// records a migration applied, when it checks the rows before the commit), says that no migration of
// it was applied, and none is.
void TestDatabase::anUpgradeTheDatabaseRefusesSaysThatNothingWasApplied()
{
    QFETCH(QString, refused);
    QFETCH(QString, migration);
    Connection& cn = cnVEK();
    if (cn.engine() != Engine::SQLite && refused != QLatin1String("record"))
        QSKIP("SQLite's refusal: the disk's room is the server's, and a server checks a row's keys at once.");
    const auto dir = migrationFolder({{QStringLiteral("9030_refused_upgrade.sql"), migration}});
    const QStringList before = migrationRecords(cn);
    // A database that may not grow by a page: full, as its disk would be.
    const QVariant pages = cn.scalar(QStringLiteral("PRAGMA max_page_count"));
    if (refused == QLatin1String("statement"))
        QVERIFY(cn.exec(QStringLiteral("PRAGMA max_page_count = %1")
                            .arg(cn.scalar(QStringLiteral("PRAGMA page_count")).toLongLong())));
    const auto room = [&] {
        if (refused == QLatin1String("statement"))
            cn.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.toLongLong()));
    };
    auto roomAtTheEnd = qScopeGuard(room);
    if (refused == QLatin1String("record"))
        test::refuseInserts(QStringLiteral("vek_migrations"));
    DbError e;
    QVERIFY(!Migrator(QStringList{kOwnMigrations, dir->path()}).migrate(cn, &e));
    QVERIFY2(e.userText().contains(dbtext::kNothingApplied), qPrintable(e.userText()));
    if (refused == QLatin1String("statement"))
        QVERIFY2(test::failedMigrationFile(e.userText()).contains(QLatin1String("database or disk is full")),
                 qPrintable(e.userText()));
    roomAtTheEnd.dismiss();
    room();
    QCOMPARE(migrationRecords(cn), before);
    QVERIFY(!tableNames(cn).contains(QStringLiteral("trefusedupgrade")));
}

// A database as the first release left it (its migrations in the table vek_schema_version, no mark)
// is carried over by the upgrade: what it recorded stays recorded, as applied by release 1, the
// upgrade's migrations by this release, and this release's rules raise the mark to this release.
// From then on what the first release's programs read first refuses them, naming the release to
// install (on a server in words; on SQLite in the name of a function none of them knows), and the
// table they would make stays what it is.
void TestDatabase::aDatabaseOfTheFirstReleaseIsCarriedOverAndRefusesItsPrograms()
{
    Connection& cn = cnVEK();
    const bool pg = cn.engine() == Engine::PostgreSQL;
    constexpr int kFirstOfThisRelease = 430;
    DbError e;
    QStringList back{
        QStringLiteral("DROP VIEW vek_schema_version"),
        QStringLiteral("CREATE TABLE vek_schema_version (version INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                       "applied TEXT NOT NULL)"),
        QStringLiteral(
            "INSERT INTO vek_schema_version (version, name, applied) SELECT version, name, applied "
            "FROM vek_migrations WHERE version < %1")
            .arg(kFirstOfThisRelease),
        QStringLiteral("DROP TABLE vek_migrations"), QStringLiteral("DROP TABLE vek_oldest_release")};
    if (pg)
        back << QStringLiteral("DROP FUNCTION vek_schema_state()")
             << QStringLiteral(
                    "CREATE OR REPLACE FUNCTION vek_schema_versions() RETURNS SETOF integer LANGUAGE sql "
                    "STABLE SECURITY DEFINER AS 'SELECT version FROM vek_schema_version'");
    for (const QString& step : std::as_const(back))
        QVERIFY2(cn.exec(step, {}, &e), qPrintable(e.message()));
    const int firstRelease = cn.scalar(QStringLiteral("SELECT COUNT(*) FROM vek_schema_version")).toInt();
    const Migrator migrator(QStringList{kOwnMigrations});

    MigrationRun run;
    QVERIFY2(migrator.migrate(cn, &e, &run), qPrintable(e.message()));
    QVERIFY2(!run.applied.isEmpty() && run.applied.first().startsWith(QLatin1String("0430_")),
             qPrintable(run.applied.join(u' ')));
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM vek_migrations WHERE program_release = 1 AND "
                                      "version < ?"),
                       {kFirstOfThisRelease})
                 .toInt(),
             firstRelease);
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM vek_migrations WHERE program_release = ? AND "
                                      "version >= ?"),
                       {kProgramRelease, kFirstOfThisRelease})
                 .toInt(),
             run.applied.size());
    QCOMPARE(Migrator::currentVersion(cn), migrator.latestVersion());
    QCOMPARE(cn.scalar(QStringLiteral("SELECT release_no FROM vek_oldest_release")).toInt(), kProgramRelease);

    // What the first release's programs run first: it makes the table it records in when there is
    // none, then reads it (a server's users ask the function instead).
    QVERIFY2(cn.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS vek_schema_version (version INTEGER PRIMARY "
                                    "KEY, name TEXT NOT NULL, applied TEXT NOT NULL)"),
                     {}, &e),
             qPrintable(e.message()));
    QStringList reads{QStringLiteral("SELECT version FROM vek_schema_version")};
    if (pg)
        reads << QStringLiteral("SELECT v FROM vek_schema_versions() AS v");
    for (const QString& read : std::as_const(reads)) {
        e = DbError();
        QVERIFY2(!cn.exec(read, {}, &e), qPrintable(read));
        const QString said = e.serverMessage();
        QVERIFY2(pg ? said.contains(QStringLiteral("install release %1 or later").arg(kProgramRelease))
                    : said.contains(QStringLiteral("this_database_needs_release_%1_or_later_of_the_program")
                                        .arg(kProgramRelease)),
                 qPrintable(said));
        // The README quotes what the first release's program shows.
        QFile readme(test::newOfficeReadmePath());
        QVERIFY(readme.open(QIODevice::ReadOnly | QIODevice::Text));
        QVERIFY2(QString::fromUtf8(readme.readAll()).simplified().contains(e.userText().simplified()),
                 qPrintable(e.userText()));
    }
    QVERIFY2(migrator.migrate(cn, &e), qPrintable(e.message()));
    QCOMPARE(migrationRecords(cn).size(), firstRelease + run.applied.size() + 1);
}

namespace {

// Whether a statement makes work tables: the owner's function on a server, CREATE TEMP TABLE on an
// embedded database.
bool makesWorkTables(const QString& sql)
{
    return sql.contains(QLatin1String("CREATE TEMP TABLE"), Qt::CaseInsensitive) ||
           sql.contains(QLatin1String("vek_session_work_tables()"));
}

} // namespace

void TestDatabase::connectionWorkTablesAreMadeAtTheirFirstUseInOneStatement()
{
    // Opening a connection to an up-to-date database: the migration check alone, no work table.
    Connection cn(QStringLiteral("work_tables"), test::currentDataSource());
    cn.setOpenHook(&VEKDatEnv::prepareConnection);
    int createStatements = 0, statements = 0;
    cn.setStatementHook([&](const QString& sql) {
        ++statements;
        if (makesWorkTables(sql))
            ++createStatements;
    });
    DbError e;
    QVERIFY2(cn.open(&e), qPrintable(e.message()));
    QCOMPARE(createStatements, 0);
    if (test::currentEngine() == Engine::PostgreSQL)
        QVERIFY2(statements <= 4, qPrintable(QString::number(statements)));
    cn.setStatementHook({});
    QCOMPARE(test::temporaryTablesOf(cn), 0);
    QVERIFY(!cn.hasWorkTables());

    // The first use makes them: on a server one call of the owner's function that makes every work
    // table, one round trip (SQLite has no round trips; it runs the tables one by one). A second use
    // on the same session makes nothing.
    cn.setStatementHook([&](const QString& sql) {
        ++statements;
        if (makesWorkTables(sql))
            ++createStatements;
    });
    statements = 0;
    QVERIFY2(cn.useWorkTables(&e), qPrintable(e.message()));
    if (test::currentEngine() == Engine::PostgreSQL)
        QCOMPARE(statements, 1);
    QVERIFY(createStatements >= 1);
    statements = 0;
    QVERIFY2(cn.useWorkTables(&e), qPrintable(e.message()));
    QCOMPARE(statements, 0);
    cn.setStatementHook({});
    QVERIFY(cn.hasWorkTables());
    QCOMPARE(test::temporaryTablesOf(cn), 13);

    // The work tables are there and private to the connection.
    QVERIFY(cn.exec(QStringLiteral("INSERT INTO tmpRepPageNum (vKey, PageNum) VALUES ('a', 1)")));
    QVERIFY(cn.exec(QStringLiteral("INSERT INTO tmpWkOppQRSe (ClassId, TypeDesc) VALUES (1, 'b')")));
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tmpRepPageNum")).toInt(), 1);
    QVERIFY2(cnVEK().useWorkTables(&e), qPrintable(e.message()));
    QCOMPARE(cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM tmpRepPageNum")).toInt(), 0);
    cn.close();
}

// Work tables made inside a transaction are made in it: they go when it (or the savepoint that made
// them) is rolled back, and the session's next use makes them again; a commit keeps them.
void TestDatabase::workTablesMadeInATransactionGoWithItsRollback_data()
{
    QTest::addColumn<int>("madeAt");         // 0: before any transaction, 1: in it, 2: in a savepoint of it
    QTest::addColumn<bool>("savepointKept"); // the savepoint released, else rolled back
    QTest::addColumn<bool>("committed");     // the transaction committed, else rolled back
    QTest::addColumn<bool>("madeAgain");     // the next use makes them again
    QTest::newRow("made before a transaction that is rolled back") << 0 << true << false << false;
    QTest::newRow("made in a transaction that is committed") << 1 << true << true << false;
    QTest::newRow("made in a transaction that is rolled back") << 1 << true << false << true;
    QTest::newRow("made in a savepoint released, its transaction committed") << 2 << true << true << false;
    QTest::newRow("made in a savepoint released, its transaction rolled back") << 2 << true << false << true;
    QTest::newRow("made in a savepoint rolled back, its transaction committed") << 2 << false << true << true;
}

void TestDatabase::workTablesMadeInATransactionGoWithItsRollback()
{
    QFETCH(int, madeAt);
    QFETCH(bool, savepointKept);
    QFETCH(bool, committed);
    QFETCH(bool, madeAgain);
    Connection& cn = cnVEK();
    DbError e;
    if (madeAt == 0)
        QVERIFY2(cn.useWorkTables(&e), qPrintable(e.message()));
    {
        Transaction tx(cn);
        QVERIFY2(tx, qPrintable(tx.error().message()));
        if (madeAt == 1)
            QVERIFY2(cn.useWorkTables(&e), qPrintable(e.message()));
        {
            Transaction savepoint(cn);
            QVERIFY2(savepoint, qPrintable(savepoint.error().message()));
            if (madeAt == 2)
                QVERIFY2(cn.useWorkTables(&e), qPrintable(e.message()));
            QVERIFY(cn.exec(QStringLiteral("INSERT INTO tmpRepPageNum (vKey, PageNum) VALUES ('a', 1)")));
            if (savepointKept)
                QVERIFY2(savepoint.commit(&e), qPrintable(e.message()));
            else
                savepoint.rollback();
        }
        if (committed)
            QVERIFY2(tx.commit(&e), qPrintable(e.message()));
        else
            tx.rollback();
    }
    int made = 0;
    cn.setStatementHook([&](const QString& sql) { made += makesWorkTables(sql) ? 1 : 0; });
    const bool used = cn.useWorkTables(&e);
    cn.setStatementHook({});
    QVERIFY2(used, qPrintable(e.message()));
    QCOMPARE(made > 0, madeAgain);
    // What the next report writes finds its table.
    QVERIFY2(cn.exec(QStringLiteral("INSERT INTO tmpRepPageNum (vKey, PageNum) VALUES ('b', 2)"), {}, &e),
             qPrintable(e.message()));
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tmpRepPageNum WHERE vKey = 'a'")).toInt(),
             savepointKept && committed ? 1 : 0);
}

// A session opened again (after the last was lost on a server, or closed) has no work tables: the
// next use makes them on it.
void TestDatabase::aSessionOpenedAgainMakesItsWorkTablesAgain()
{
    Connection& cn = cnVEK();
    DbError e;
    QVERIFY2(cn.useWorkTables(&e), qPrintable(e.message()));
    QVERIFY(cn.exec(QStringLiteral("INSERT INTO tmpRepPageNum (vKey, PageNum) VALUES ('a', 1)")));
    const int opens = cn.openCount();
    if (test::currentEngine() == Engine::PostgreSQL) {
        const int pid = cn.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        QVERIFY(test::postgresAdmin()->exec(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}));
        QVERIFY(!cn.exec(QStringLiteral("SELECT 1"), {}, &e));
        QCOMPARE(e.kind, DbErrorKind::LostConnection);
    } else {
        cn.close();
    }
    QVERIFY(!cn.hasWorkTables());
    QVERIFY2(cn.useWorkTables(&e), qPrintable(e.message()));
    QCOMPARE(cn.openCount(), opens + 1);
    QVERIFY2(cn.exec(QStringLiteral("INSERT INTO tmpRepPageNum (vKey, PageNum) VALUES ('b', 2)"), {}, &e),
             qPrintable(e.message()));
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tmpRepPageNum")).toInt(), 1);
}

void TestDatabase::newEmbeddedDatabaseIsPrivate()
{
    if (test::currentEngine() != Engine::SQLite)
        QSKIP("A file of the embedded database.");
    QTemporaryDir dir;
    DataSource ds;
    ds.engine = Engine::SQLite;
    ds.path = dir.filePath(QStringLiteral("new/VEK/VEK.db"));
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const mode_t previous = ::umask(022);
    Connection cn(QStringLiteral("private_files"), ds);
    const bool opened = cn.open();
    const bool written = opened && cn.exec(QStringLiteral("CREATE TABLE t (a INTEGER)")) &&
                         cn.exec(QStringLiteral("INSERT INTO t (a) VALUES (1)"));
    ::umask(previous);
    QVERIFY(written);
    auto mode = [](const QString& path) {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    QCOMPARE(mode(dir.filePath(QStringLiteral("new"))), 0700);
    QCOMPARE(mode(dir.filePath(QStringLiteral("new/VEK"))), 0700);
    QCOMPARE(mode(ds.path), 0600);
    QCOMPARE(mode(ds.path + QStringLiteral("-wal")), 0600);
    QCOMPARE(mode(ds.path + QStringLiteral("-shm")), 0600);
    QCOMPARE(mode(dir.path()), 0755); // a folder that existed keeps its mode
}

void TestDatabase::datesRoundTrip()
{
    test::createTable(
        QStringLiteral("CREATE TABLE tDates (npId BIGINT PRIMARY KEY, dDay DATE, dStamp TIMESTAMP(0))"));
    Connection& cn = cnVEK();
    const QDate day(1999, 12, 31);
    const QDateTime stamp(QDate(2004, 3, 5), QTime(13, 45, 10));
    DbError e;
    QVERIFY2(cn.exec(QStringLiteral("INSERT INTO tDates VALUES (?, ?, ?)"), {1, day, stamp}, &e),
             qPrintable(e.message()));
    QVERIFY(cn.exec(QStringLiteral("INSERT INTO tDates VALUES (?, ?, ?)"), {2, QDate(2000, 1, 1), QVariant()},
                    &e));
    QCOMPARE(toDate(cn.scalar(QStringLiteral("SELECT dDay FROM tDates WHERE npId = 1"))), day);
    QCOMPARE(toDateTime(cn.scalar(QStringLiteral("SELECT dStamp FROM tDates WHERE npId = 1"))), stamp);
    // Dates compare and sort as dates on both engines.
    QCOMPARE(
        cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tDates WHERE dDay < ?"), {QDate(2000, 1, 1)}).toInt(),
        1);
    QCOMPARE(toDate(cn.scalar(QStringLiteral("SELECT MAX(dDay) FROM tDates"))), QDate(2000, 1, 1));
    QVERIFY(cn.scalar(QStringLiteral("SELECT dStamp FROM tDates WHERE npId = 2")).isNull());
}

void TestDatabase::transactionCommitsOrRollsBackWhole()
{
    test::createTable(QStringLiteral("CREATE TABLE tTx (npId BIGINT PRIMARY KEY, vText {{CITEXT}})"));
    Connection& cn = cnVEK();
    {
        Transaction tx(cn);
        QVERIFY(tx);
        QVERIFY(cn.exec(QStringLiteral("INSERT INTO tTx VALUES (1, 'a')")));
        QVERIFY(cn.exec(QStringLiteral("INSERT INTO tTx VALUES (2, 'b')")));
        // no commit: the guard rolls back
    }
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tTx")).toInt(), 0);
    QCOMPARE(cn.transactionDepth(), 0);
    {
        Transaction tx(cn);
        QVERIFY(cn.exec(QStringLiteral("INSERT INTO tTx VALUES (1, 'a')")));
        QVERIFY(cn.exec(QStringLiteral("INSERT INTO tTx VALUES (2, 'b')")));
        QVERIFY(tx.commit());
    }
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tTx")).toInt(), 2);
}

void TestDatabase::nestedTransactionRollsBackOnlyItsPart()
{
    test::createTable(QStringLiteral("CREATE TABLE tNest (npId BIGINT PRIMARY KEY)"));
    Connection& cn = cnVEK();
    Transaction outer(cn);
    QVERIFY(cn.exec(QStringLiteral("INSERT INTO tNest VALUES (1)")));
    {
        Transaction inner(cn);
        QVERIFY(inner);
        QCOMPARE(cn.transactionDepth(), 2);
        QVERIFY(cn.exec(QStringLiteral("INSERT INTO tNest VALUES (2)")));
        DbError e;
        QVERIFY(!cn.exec(QStringLiteral("INSERT INTO tNest VALUES (1)"), {}, &e)); // fails, inner rolls back
        QCOMPARE(e.kind, DbErrorKind::DuplicateKey);
    }
    QCOMPARE(cn.transactionDepth(), 1);
    QVERIFY(cn.exec(QStringLiteral("INSERT INTO tNest VALUES (3)")));
    QVERIFY(outer.commit());
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tNest")).toInt(), 2);
    QCOMPARE(cn.scalar(QStringLiteral("SELECT SUM(npId) FROM tNest")).toInt(), 4);
}

void TestDatabase::errorsAreClassified()
{
    test::createTable(QStringLiteral(
        "CREATE TABLE tParent (npId BIGINT PRIMARY KEY, vName {{CITEXT}} NOT NULL UNIQUE);"
        "CREATE TABLE tChild (npId BIGINT PRIMARY KEY, nfkParent BIGINT REFERENCES tParent(npId))"));
    Connection& cn = cnVEK();
    QVERIFY(cn.exec(QStringLiteral("INSERT INTO tParent VALUES (1, 'Alpha')")));
    QVERIFY(cn.exec(QStringLiteral("INSERT INTO tChild VALUES (1, 1)")));
    struct Case
    {
        const char* sql;
        DbErrorKind kind;
    };
    const Case cases[] = {
        {"INSERT INTO tParent VALUES (1, 'Beta')", DbErrorKind::DuplicateKey},
        {"INSERT INTO tParent VALUES (2, 'ALPHA')",
         DbErrorKind::DuplicateKey}, // unique without regard to case
        {"INSERT INTO tParent VALUES (3, NULL)", DbErrorKind::NotNull},
        {"INSERT INTO tChild VALUES (2, 99)", DbErrorKind::ForeignKey},
        {"DELETE FROM tParent WHERE npId = 1", DbErrorKind::ForeignKey},
        {"SELECT * FROM tNoSuchTable", DbErrorKind::Other},
    };
    for (const Case& c : cases) {
        DbError e;
        QVERIFY2(!cn.exec(QString::fromLatin1(c.sql), {}, &e), c.sql);
        QVERIFY2(e.kind == c.kind,
                 qPrintable(QStringLiteral("%1 -> %2").arg(QString::fromLatin1(c.sql), e.message())));
        QVERIFY(!e.text.isEmpty());
    }
}

void TestDatabase::aKeyCounterBehindTheStoredKeysIsNoDuplicate_data()
{
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("alone") << false;
    QTest::newRow("in a transaction") << true;
}

// Rows written with keys of their own (as a restore does) leave an identity column's counter
// behind them: the next row that takes its key from the counter is refused, and that is told
// apart from a duplicate the user typed. Moving the counters on mends it, and never moves one
// back.
void TestDatabase::aKeyCounterBehindTheStoredKeysIsNoDuplicate()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("SQLite gives a new row a key past the largest stored.");
    QFETCH(bool, inTransaction);
    test::createTable(
        QStringLiteral("CREATE TABLE tCounter (npId {{IDENTITY}}, vName {{CITEXT}} NOT NULL UNIQUE)"));
    Connection& cn = cnVEK();
    QVERIFY(cn.exec(QStringLiteral("INSERT INTO tCounter (npId, vName) VALUES (1, 'a'), (2, 'b')")));
    auto refusal = [&](const QString& sql) {
        DbError e;
        std::optional<Transaction> tx;
        if (inTransaction)
            tx.emplace(cn);
        if (cn.exec(sql, {}, &e))
            e = DbError::make(DbErrorKind::None, QString());
        return e;
    };
    // A key given by the statement, before and after the counter's first.
    const QString ownKey = QStringLiteral("INSERT INTO tCounter (npId, vName) VALUES (2, 'x')");
    DbError e = refusal(ownKey);
    QCOMPARE(e.kind, DbErrorKind::DuplicateKey);
    QCOMPARE(e.userText(), dbtext::kDuplicate);
    const QString counted = QStringLiteral("INSERT INTO tCounter (vName) VALUES ('c')");
    e = refusal(counted);
    QCOMPARE(e.kind, DbErrorKind::KeyCounterBehind);
    QCOMPARE(e.userText(), dbtext::kKeyCounterBehind);
    QCOMPARE(refusal(ownKey).kind, DbErrorKind::DuplicateKey);
    // A name typed twice stays a duplicate.
    QCOMPARE(refusal(QStringLiteral("INSERT INTO tCounter (npId, vName) VALUES (9, 'A')")).kind,
             DbErrorKind::DuplicateKey);
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tCounter")).toInt(), 2);

    DbError synced;
    QVERIFY2(Migrator::syncIdentities(cn, &synced), qPrintable(synced.message()));
    QCOMPARE(refusal(counted).kind, DbErrorKind::None);
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tCounter")).toInt(), inTransaction ? 2 : 3);
    // The row with the counter's last key deleted, the counter stays past it: a key it gave may
    // belong to a row not yet committed.
    QVERIFY(cn.exec(QStringLiteral("INSERT INTO tCounter (vName) VALUES ('d')")));
    const qint64 given =
        cn.scalar(QStringLiteral("SELECT npId FROM tCounter WHERE vName = 'd'")).toLongLong();
    QVERIFY(cn.exec(QStringLiteral("DELETE FROM tCounter WHERE vName = 'd'")));
    QVERIFY(Migrator::syncIdentities(cn));
    QVERIFY(cn.exec(QStringLiteral("INSERT INTO tCounter (vName) VALUES ('e')")));
    QCOMPARE(cn.scalar(QStringLiteral("SELECT npId FROM tCounter WHERE vName = 'e'")).toLongLong(),
             given + 1);
}

// A fixture's keys moved past in the tables it names, and in them alone; a name that is no plain
// identifier moves nothing.
void TestDatabase::theCountersOfTheNamedTablesAloneAreMovedPastTheirKeys()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("SQLite's keys follow the stored maximum by themselves.");
    test::createTable(QStringLiteral("CREATE TABLE tMoved (npId {{IDENTITY}}, vName {{CITEXT}});"
                                     "CREATE TABLE tKept (npId {{IDENTITY}}, vName {{CITEXT}})"));
    Connection& cn = cnVEK();
    QVERIFY(cn.exec(QStringLiteral("INSERT INTO tMoved (npId, vName) VALUES (1, 'a'), (2, 'b')")));
    QVERIFY(cn.exec(QStringLiteral("INSERT INTO tKept (npId, vName) VALUES (1, 'a'), (2, 'b')")));
    DbError e;
    QVERIFY(!Migrator::syncIdentities(cn, {QStringLiteral("tMoved"), QStringLiteral("tKept') OR ('1")}, &e));
    QCOMPARE(e.kind, DbErrorKind::Invalid);
    QVERIFY(!cn.exec(QStringLiteral("INSERT INTO tMoved (vName) VALUES ('c')"), {}, &e));
    QCOMPARE(e.kind, DbErrorKind::KeyCounterBehind);

    QVERIFY2(Migrator::syncIdentities(cn, {QStringLiteral("TMOVED")}, &e), qPrintable(e.message()));
    QVERIFY2(cn.exec(QStringLiteral("INSERT INTO tMoved (vName) VALUES ('c')"), {}, &e),
             qPrintable(e.message()));
    QCOMPARE(cn.scalar(QStringLiteral("SELECT npId FROM tMoved WHERE vName = 'c'")).toInt(), 3);
    QVERIFY(!cn.exec(QStringLiteral("INSERT INTO tKept (vName) VALUES ('c')"), {}, &e));
    QCOMPARE(e.kind, DbErrorKind::KeyCounterBehind);
}

void TestDatabase::lostConnectionIsReportedOnceThenReconnects()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("Only a server can drop a connection.");
    Connection& cn = cnVEK();
    const int pid = cn.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    const int opens = cn.openCount();
    QVERIFY(test::postgresAdmin()->exec(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}));
    DbError e;
    QVERIFY(!cn.exec(QStringLiteral("SELECT 1"), {}, &e));
    QCOMPARE(e.kind, DbErrorKind::LostConnection);
    QVERIFY(!cn.isOpen());
    // The next call opens the connection again and works.
    DbError again;
    QCOMPARE(cn.scalar(QStringLiteral("SELECT 41 + 1"), {}, &again).toInt(), 42);
    QVERIFY2(!again, qPrintable(again.message()));
    QCOMPARE(cn.openCount(), opens + 1);
    QVERIFY(cn.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt() != pid);
}

void TestDatabase::nextKeyRetriesOnlyOnKeyClash()
{
    test::createTable(
        QStringLiteral("CREATE TABLE tKeys (npId BIGINT PRIMARY KEY, vName {{CITEXT}} UNIQUE)"));
    Connection& cn = cnVEK();
    auto insert = [&](const QString& name) {
        DbError e;
        const auto key = insertWithNextKey(
            cn, QStringLiteral("tKeys"), QStringLiteral("npId"),
            [&](qint64 k, DbError* err) {
                return cn.exec(QStringLiteral("INSERT INTO tKeys VALUES (?, ?)"), {k, name}, err);
            },
            &e);
        return std::make_pair(key, e);
    };
    QCOMPARE(insert(QStringLiteral("a")).first.value_or(-1), 1);
    QCOMPARE(insert(QStringLiteral("b")).first.value_or(-1), 2);
    // A duplicate of another unique value is not retried: it is the caller's error.
    const auto dup = insert(QStringLiteral("B"));
    QVERIFY(!dup.first);
    QCOMPARE(dup.second.kind, DbErrorKind::DuplicateKey);
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tKeys")).toInt(), 2);
}

void TestDatabase::scopedKeyRetriesOnlyOnAClashWithinItsScope()
{
    test::createTable(QStringLiteral("CREATE TABLE tSerials (npParent BIGINT, npSerial BIGINT, vName "
                                     "{{CITEXT}} UNIQUE, PRIMARY KEY (npParent, "
                                     "npSerial))"));
    Connection& cn = cnVEK();
    auto insert = [&](qint64 parent, const QString& name) {
        DbError e;
        const auto key =
            insertWithNextKey(cn, QStringLiteral("tSerials"), QStringLiteral("npSerial"),
                              [&](qint64 k, DbError* err) {
                                  return cn.exec(QStringLiteral("INSERT INTO tSerials VALUES (?, ?, ?)"),
                                                 {parent, k, name}, err);
                              },
                              &e, QStringLiteral("npParent = ?"), {parent});
        return std::make_pair(key, e);
    };
    QCOMPARE(insert(1, QStringLiteral("a")).first.value_or(-1), 1);
    QCOMPARE(insert(2, QStringLiteral("b")).first.value_or(-1), 1);
    // Serial 1 is taken under another parent: the duplicate name is the caller's error, at once.
    const auto dup = insert(2, QStringLiteral("A"));
    QVERIFY(!dup.first);
    QCOMPARE(dup.second.kind, DbErrorKind::DuplicateKey);
    QCOMPARE(insert(2, QStringLiteral("c")).first.value_or(-1), 2);
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tSerials")).toInt(), 3);
}

void TestDatabase::namedLockHoldsUntilTheTransactionEnds()
{
    Connection& a = cnVEK();
    DbError e;
    QVERIFY(!lockName(a, QStringLiteral("intake:LOC1"), &e));
    QCOMPARE(e.kind, DbErrorKind::Invalid);

    auto b = test::extraConnection(QStringLiteral("second_user"));
    QVERIFY(b->open(&e));
    // The second user waits no longer than a moment, so that a held lock shows as a refusal.
    if (test::currentEngine() == Engine::SQLite)
        QVERIFY(b->exec(QStringLiteral("PRAGMA busy_timeout = 200")));
    else
        QVERIFY(b->exec(QStringLiteral("SET lock_timeout = 200")));
    auto lockOnB = [&](const QString& name) {
        Transaction tx(*b);
        DbError be;
        return tx && lockName(*b, name, &be) && tx.commit(&be);
    };
    {
        Transaction tx(a);
        QVERIFY2(lockName(a, QStringLiteral("intake:LOC1"), &e), qPrintable(e.message()));
        QVERIFY(!lockOnB(QStringLiteral("intake:LOC1")));
        if (test::currentEngine() == Engine::PostgreSQL)
            QVERIFY(lockOnB(QStringLiteral("intake:LOC2")));
        QVERIFY(tx.commit());
    }
    QVERIFY(lockOnB(QStringLiteral("intake:LOC1")));
    {
        Transaction tx(a);
        QVERIFY(lockName(a, QStringLiteral("intake:LOC1")));
        tx.rollback();
    }
    QVERIFY(lockOnB(QStringLiteral("intake:LOC1")));
}

void TestDatabase::keptStatementsRunAgainAndHoldNothingBetweenCalls()
{
    test::createTable(QStringLiteral("CREATE TABLE tKept (npId BIGINT PRIMARY KEY, vName {{CITEXT}})"));
    Connection& cn = cnVEK();
    const QString insert = QStringLiteral("INSERT INTO tKept VALUES (?, ?)");
    const QString count = QStringLiteral("SELECT COUNT(*), MAX(vName) FROM tKept WHERE npId > ?");
    DbError e;
    int changed = 0;
    QVERIFY2(cn.execKept(insert, {1, QStringLiteral("a")}, &e, &changed), qPrintable(e.message()));
    QCOMPARE(changed, 1);
    QVERIFY(cn.execKept(insert, {2, QStringLiteral("b")}, &e));
    bool found = false;
    QCOMPARE(cn.firstRowKept(count, {0}, &e, &found), (QVariantList{2, QStringLiteral("b")}));
    QVERIFY(found);
    QVERIFY(
        cn.firstRowKept(QStringLiteral("SELECT npId FROM tKept WHERE npId > ?"), {5}, &e, &found).isEmpty());
    QVERIFY(!found);

    // A refusal inside a transaction that is rolled back leaves the statements usable.
    {
        Transaction tx(cn);
        QVERIFY(cn.execKept(insert, {3, QStringLiteral("c")}, &e));
        QVERIFY(!cn.execKept(insert, {3, QStringLiteral("c")}, &e));
        QCOMPARE(e.kind, DbErrorKind::DuplicateKey);
    }
    QVERIFY2(cn.execKept(insert, {3, QStringLiteral("c")}, &e), qPrintable(e.message()));

    // Between calls a kept query holds no read: another user's rows show at once.
    auto other = test::extraConnection(QStringLiteral("other_user"));
    QVERIFY(other->exec(QStringLiteral("INSERT INTO tKept VALUES (4, 'd')")));
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tKept")).toInt(), 4);
    QCOMPARE(cn.firstRowKept(count, {0}, &e).value(0).toInt(), 4);

    // Closed and opened again, the statements are prepared anew.
    cn.close();
    e = DbError();
    QCOMPARE(cn.firstRowKept(count, {1}, &e).value(0).toInt(), 3);
    QVERIFY2(!e, qPrintable(e.message()));
}

void TestDatabase::concurrentMaxPlusOneKeys()
{
    test::createTable(
        QStringLiteral("CREATE TABLE tConc (npId BIGINT PRIMARY KEY, nWorker INTEGER, nSeq INTEGER)"));
    constexpr int workers = 8;
    constexpr int perWorker = 125;
    const DataSource ds = test::currentDataSource();
    std::atomic<int> failures{0};
    QStringList errors;
    QMutex errorsLock;
    onThreadsAtOnce(workers, [&](int w) {
        Connection cn(QStringLiteral("worker_%1").arg(w), ds);
        DbError e;
        if (!cn.open(&e)) {
            ++failures;
            return;
        }
        for (int i = 0; i < perWorker; ++i) {
            const auto key = insertWithNextKey(
                cn, QStringLiteral("tConc"), QStringLiteral("npId"),
                [&](qint64 k, DbError* err) {
                    return cn.exec(QStringLiteral("INSERT INTO tConc VALUES (?, ?, ?)"), {k, w, i}, err);
                },
                &e);
            if (!key) {
                ++failures;
                const QMutexLocker lock(&errorsLock);
                errors << e.message();
            }
        }
        cn.close();
    });
    QVERIFY2(failures == 0, qPrintable(errors.join(QLatin1Char('\n'))));
    Connection& cn = cnVEK();
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tConc")).toInt(), workers * perWorker);
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(DISTINCT npId) FROM tConc")).toInt(),
             workers * perWorker);
    QCOMPARE(cn.scalar(QStringLiteral("SELECT MAX(npId) FROM tConc")).toInt(), workers * perWorker);
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT nWorker, nSeq FROM tConc) x"))
                 .toInt(),
             workers * perWorker);
}

void TestDatabase::aSessionLostDuringAKeyRetryLeavesNoPhantomTransaction_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("lost before the rollback to the savepoint") << "ROLLBACK TO SAVEPOINT";
    QTest::newRow("lost between rollback and release") << "RELEASE SAVEPOINT";
}

void TestDatabase::aSessionLostDuringAKeyRetryLeavesNoPhantomTransaction()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("Only a server can drop a connection.");
    QFETCH(QString, before);
    test::createTable(QStringLiteral("CREATE TABLE tKeys (npId BIGINT PRIMARY KEY, vName {{CITEXT}})"));
    Connection& cn = cnVEK();
    auto other = test::extraConnection(QStringLiteral("other_user"));
    terminateBefore(cn, before);
    DbError e;
    QVERIFY(!insertAfterAClash(cn, *other, &e));
    cn.setStatementHook({});
    QCOMPARE(e.kind, DbErrorKind::LostConnection);
    QVERIFY(!e.text.isEmpty());
    QCOMPARE(cn.transactionDepth(), 0);

    // The next save runs on a new session and lands.
    const int opens = cn.openCount();
    DbError again;
    const auto key = insertAfterAClash(cn, *other, &again);
    QVERIFY2(key, qPrintable(again.message()));
    QCOMPARE(cn.openCount(), opens + 1);
    QCOMPARE(cn.transactionDepth(), 0);
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tKeys WHERE vName = 'mine'")).toInt(), 1);
    QCOMPARE(cn.scalar(QStringLiteral("SELECT npId FROM tKeys WHERE vName = 'mine'")).toLongLong(), *key);
}

void TestDatabase::aSessionLostMidTransactionFailsItWhole()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("Only a server can drop a connection.");
    test::createTable(QStringLiteral("CREATE TABLE tKeys (npId BIGINT PRIMARY KEY, vName {{CITEXT}})"));
    Connection& cn = cnVEK();
    const QString insert = QStringLiteral("INSERT INTO tKeys (npId, vName) VALUES (?, ?)");
    {
        Transaction tx(cn);
        QVERIFY(tx);
        QVERIFY(cn.exec(insert, {1, QStringLiteral("first")}));
        terminateSession(cn.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt());
        DbError e;
        QVERIFY(!cn.exec(insert, {2, QStringLiteral("second")}, &e));
        QCOMPARE(e.kind, DbErrorKind::LostConnection);
        // The rest of the transaction never runs on a new session, where it would land on its own.
        for (int id : {3, 4}) {
            DbError later;
            QVERIFY(!cn.exec(insert, {id, QStringLiteral("later")}, &later));
            QCOMPARE(later.kind, DbErrorKind::LostConnection);
            QVERIFY(!later.text.isEmpty());
        }
        Transaction inner(cn);
        QVERIFY(!inner);
        QCOMPARE(inner.error().kind, DbErrorKind::LostConnection);
        QVERIFY(!cn.isOpen());
        DbError commit;
        QVERIFY(!tx.commit(&commit));
        QCOMPARE(commit.kind, DbErrorKind::LostConnection);
    }
    QCOMPARE(cn.transactionDepth(), 0);
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tKeys")).toInt(), 0);
    {
        Transaction tx(cn);
        QVERIFY2(tx, qPrintable(tx.error().message()));
        QVERIFY(cn.exec(insert, {5, QStringLiteral("next")}));
        QVERIFY(tx.commit());
    }
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tKeys")).toInt(), 1);
}

// The server ends the session of `cn` after its last statement succeeded, and the client library
// reads the farewell before the program runs another statement: nothing failed, yet the session
// is gone. False when that could not be brought about: the server's farewell (the session's
// socket readable, then closed) did not come within test::kWaitMs.
bool dropSessionQuietly(Connection& cn)
{
    const QVariant handle = cn.database().driver()->handle();
    if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return false;
    PGconn* pg = *static_cast<PGconn* const*>(handle.constData());
    terminateSession(cn.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt());
    const QDeadlineTimer deadline(test::kWaitMs);
    while (PQstatus(pg) == CONNECTION_OK && !deadline.hasExpired()) {
        pollfd socket{PQsocket(pg), POLLIN, 0};
        ::poll(&socket, 1, int(std::min<qint64>(deadline.remainingTime(), 1000)));
        PQconsumeInput(pg);
    }
    if (PQstatus(pg) == CONNECTION_OK)
        qWarning("The server's farewell to the ended session did not come within %d s", test::kWaitMs / 1000);
    return !cn.isOpen();
}

void TestDatabase::aSessionFoundGoneBetweenStatementsEndsAsALostOne()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("Only a server can drop a connection.");
    test::createTable(QStringLiteral("CREATE TABLE tKeys (npId BIGINT PRIMARY KEY, vName {{CITEXT}})"));
    Connection& cn = cnVEK();
    const QString insert = QStringLiteral("INSERT INTO tKeys (npId, vName) VALUES (?, ?)");
    const QString count = QStringLiteral("SELECT COUNT(*) FROM tKeys");

    // Inside a transaction: the rest of it does not run on a new session, where it would land on
    // its own.
    {
        Transaction tx(cn);
        QVERIFY(tx);
        QVERIFY(cn.exec(insert, {1, QStringLiteral("first")}));
        QVERIFY(dropSessionQuietly(cn));
        DbError e;
        QVERIFY(!cn.exec(insert, {2, QStringLiteral("second")}, &e));
        QCOMPARE(e.kind, DbErrorKind::LostConnection);
        QVERIFY(!tx.commit(&e));
        QCOMPARE(e.kind, DbErrorKind::LostConnection);
    }
    QCOMPARE(cn.transactionDepth(), 0);
    QCOMPARE(cn.scalar(count).toInt(), 0);

    // Between transactions: the kept statements of the gone session are not freed on the new one,
    // inside the next transaction, where freeing them would abort it.
    for (int round = 0; round < 2; ++round) {
        Transaction tx(cn);
        QVERIFY2(tx, qPrintable(tx.error().message()));
        DbError e;
        QVERIFY2(lockName(cn, QStringLiteral("key:tkeys"), &e), qPrintable(e.message()));
        QVERIFY2(nextKey(cn, QStringLiteral("tKeys"), QStringLiteral("npId"), &e), qPrintable(e.message()));
        QVERIFY2(cn.exec(insert, {10 + round, QStringLiteral("next")}, &e), qPrintable(e.message()));
        QVERIFY2(tx.commit(&e), qPrintable(e.message()));
        if (round == 0)
            QVERIFY(dropSessionQuietly(cn));
    }
    QCOMPARE(cn.scalar(count).toInt(), 2);

    // What the driver answers on a session it has found gone (a query it does not run, and no
    // error) is the lost connection, with a text.
    QVERIFY(dropSessionQuietly(cn));
    QSqlQuery q(cn.database());
    QVERIFY(!q.exec(QStringLiteral("SELECT 1")));
    const DbError e = cn.takeError(q.lastError());
    QCOMPARE(e.kind, DbErrorKind::LostConnection);
    QVERIFY(!e.text.isEmpty());
}

void TestDatabase::aFailedClashCheckIsReportedAsItself()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("Only a server can drop a connection.");
    test::createTable(QStringLiteral("CREATE TABLE tKeys (npId BIGINT PRIMARY KEY, vName {{CITEXT}})"));
    Connection& cn = cnVEK();
    auto other = test::extraConnection(QStringLiteral("other_user"));
    terminateBefore(cn, QStringLiteral("SELECT 1 FROM tKeys WHERE npId"));
    DbError e;
    QVERIFY(!insertAfterAClash(cn, *other, &e));
    cn.setStatementHook({});
    QVERIFY2(e.kind == DbErrorKind::LostConnection, qPrintable(e.message()));
    QVERIFY(!e.text.contains(QStringLiteral("duplicate"), Qt::CaseInsensitive));
    QVERIFY(insertAfterAClash(cn, *other, &e));

    // An error the driver leaves without a text still says something.
    const DbError blank =
        DbError::fromSql(QSqlError(QString(), QString(), QSqlError::StatementError), Engine::SQLite);
    QVERIFY(blank.isError());
    QVERIFY(!blank.text.isEmpty());
}

void TestDatabase::refusedStatementsLeaveNoPreparedStatementsBehind()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("Prepared statements live on the server.");
    test::createTable(
        QStringLiteral("CREATE TABLE tKeys (npId BIGINT PRIMARY KEY, vName {{CITEXT}} UNIQUE)"));
    Connection& cn = cnVEK();
    QVERIFY(cn.exec(QStringLiteral("INSERT INTO tKeys VALUES (1, 'taken')")));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements");
    // The first round prepares the statements the connection keeps (the key's maximum, the lock);
    // from then on nothing may be left behind.
    int before = -1;
    for (int i = 0; i < 41; ++i) {
        if (i == 1)
            before = cn.scalar(count).toInt();
        // Refused inside a savepoint of a key retry, and refused in a plain transaction.
        DbError e;
        QVERIFY(!insertWithNextKey(
            cn, QStringLiteral("tKeys"), QStringLiteral("npId"),
            [&](qint64 k, DbError* err) {
                return cn.exec(QStringLiteral("INSERT INTO tKeys VALUES (?, ?)"),
                               {k, QStringLiteral("TAKEN")}, err);
            },
            &e));
        QCOMPARE(e.kind, DbErrorKind::DuplicateKey);
        Transaction tx(cn);
        QVERIFY(!cn.exec(QStringLiteral("INSERT INTO tKeys VALUES (?, ?)"), {1, QStringLiteral("again")}));
        QVERIFY(!cn.exec(QStringLiteral("SELECT npId FROM tKeys WHERE npId = ?"),
                         {1})); // the transaction is aborted
    }
    QCOMPARE(cn.transactionDepth(), 0);
    QCOMPARE(cn.scalar(count).toInt(), before);
}

void TestDatabase::readsHeldPastARefusalLeaveNoPreparedStatementsBehind()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("Prepared statements live on the server.");
    test::createTable(QStringLiteral("CREATE TABLE tKeys (npId BIGINT PRIMARY KEY, vName {{CITEXT}})"));
    Connection& cn = cnVEK();
    QVERIFY(cn.exec(QStringLiteral("INSERT INTO tKeys VALUES (1, 'taken')")));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements");
    const int before = cn.scalar(count).toInt();
    for (int i = 0; i < 5; ++i) {
        // A save that reads, then is refused at its last step: the read goes out of scope while
        // the transaction is aborted, before the guard rolls it back.
        Transaction tx(cn);
        QVERIFY(tx);
        QSqlQuery read;
        QVERIFY(cn.exec(read, QStringLiteral("SELECT vName FROM tKeys WHERE npId = ?"), {1}));
        QVERIFY(read.next());
        {
            QSqlQuery inner;
            QVERIFY(cn.exec(inner, QStringLiteral("SELECT npId FROM tKeys WHERE vName = ?"),
                            {QStringLiteral("taken")}));
        }
        QVERIFY(!cn.exec(QStringLiteral("INSERT INTO tKeys VALUES (?, ?)"), {1, QStringLiteral("again")}));
    }
    {
        // A savepoint refused after its read: the transaction goes on and commits.
        Transaction tx(cn);
        DbError e;
        QVERIFY(!withSavepoint(
            cn,
            [&cn](DbError* err) {
                QSqlQuery read;
                return cn.exec(read, QStringLiteral("SELECT vName FROM tKeys WHERE npId = ?"), {1}, err) &&
                       cn.exec(QStringLiteral("INSERT INTO tKeys VALUES (?, ?)"), {1, QStringLiteral("x")},
                               err);
            },
            &e));
        QCOMPARE(e.kind, DbErrorKind::DuplicateKey);
        QVERIFY(tx.commit());
    }
    QCOMPARE(cn.transactionDepth(), 0);
    QCOMPARE(cn.scalar(count).toInt(), before);
}

void TestDatabase::aCommitWhoseReplyIsLostIsReportedAsPerhapsStored_data()
{
    QTest::addColumn<QString>("lost");
    QTest::addColumn<bool>("ranFirst"); // the server ran the statement before the session ended
    QTest::addColumn<bool>("perhapsStored");
    QTest::addColumn<int>("stored");
    QTest::newRow("the reply of COMMIT") << "COMMIT" << true << true << 1;
    QTest::newRow("the session gone before COMMIT ran") << "COMMIT" << false << true << 0;
    QTest::newRow("the session gone before the insert ran") << "INSERT" << false << false << 0;
}

void TestDatabase::aCommitWhoseReplyIsLostIsReportedAsPerhapsStored()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("Only a server can drop a connection.");
    QFETCH(QString, lost);
    QFETCH(bool, ranFirst);
    QFETCH(bool, perhapsStored);
    QFETCH(int, stored);
    test::createTable(QStringLiteral("CREATE TABLE tKeys (npId BIGINT PRIMARY KEY, vName {{CITEXT}})"));
    Connection& cn = cnVEK();
    const int unknownBefore = commitsOfUnknownOutcome();
    if (ranFirst)
        test::loseTheReplyOf(cn, lost);
    else
        terminateBefore(cn, lost);
    DbError e;
    {
        Transaction tx(cn);
        QVERIFY(tx);
        if (cn.exec(QStringLiteral("INSERT INTO tKeys VALUES (?, ?)"), {1, QStringLiteral("one")}, &e))
            QVERIFY(!tx.commit(&e));
    }
    cn.setStatementHook({});
    QCOMPARE(e.kind, DbErrorKind::LostConnection);
    QCOMPARE(e.text == dbtext::kCommitUnknown, perhapsStored);
    QCOMPARE(commitsOfUnknownOutcome() - unknownBefore, perhapsStored ? 1 : 0);
    QCOMPARE(cn.transactionDepth(), 0);
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tKeys")).toInt(), stored);
}

void TestDatabase::textsThatCannotBeStoredAreRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    QTest::newRow("a NUL inside") << QStringLiteral("abc") + QChar(0) + QStringLiteral("def") << false;
    QTest::newRow("only a NUL") << QString(QChar(0)) << false;
    QTest::newRow("a lone high surrogate at the end") << QStringLiteral("abc") + QChar(0xD83D) << false;
    QTest::newRow("a lone low surrogate") << QString(QChar(0xDE00)) + QStringLiteral("abc") << false;
    QTest::newRow("a pair the wrong way round") << QString(QChar(0xDE00)) + QChar(0xD83D) << false;
    QTest::newRow("a whole pair is a character") << QStringLiteral("ok \U0001F600") << true;
    QTest::newRow("other scripts") << QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u4F60\u597D") << true;
}

void TestDatabase::textsThatCannotBeStoredAreRefused()
{
    QFETCH(QString, text);
    QFETCH(bool, stored);
    test::createTable(QStringLiteral("CREATE TABLE tTexts (npId BIGINT PRIMARY KEY, vText {{CITEXT}})"));
    Connection& cn = cnVEK();
    Transaction tx(cn);
    DbError e;
    QCOMPARE(cn.exec(QStringLiteral("INSERT INTO tTexts VALUES (?, ?)"), {1, text}, &e), stored);
    if (!stored) {
        QCOMPARE(e.kind, DbErrorKind::Invalid);
        QCOMPARE(e.text, dbtext::kUnstorableText);
    }
    // The transaction goes on: nothing reached the server.
    QVERIFY2(cn.exec(QStringLiteral("INSERT INTO tTexts VALUES (?, ?)"), {2, QStringLiteral("next")}, &e),
             qPrintable(e.message()));
    QVERIFY(tx.commit());
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tTexts")).toInt(), stored ? 2 : 1);
    if (stored)
        QCOMPARE(cn.scalar(QStringLiteral("SELECT vText FROM tTexts WHERE npId = 1")).toString(), text);
}

// The width windows check indexed texts against, and what the server's refusal of a longer text
// becomes when one gets past them.
void TestDatabase::aTextTooLongForItsIndexGetsAClearMessage()
{
    test::createTable(
        QStringLiteral("CREATE TABLE tWide (npId BIGINT PRIMARY KEY, vName {{CITEXT}}, vNote {{CITEXT}}, "
                       "vCode VARCHAR(12));\nCREATE UNIQUE INDEX ux_twide_vname ON tWide (vName);"));
    Connection& cn = cnVEK();
    QCOMPARE(textWidth(cn, QStringLiteral("tWide"), QStringLiteral("vName")), kIndexedTextWidth);
    QCOMPARE(textWidth(cn, QStringLiteral("TWIDE"), QStringLiteral("VNAME")), kIndexedTextWidth);
    QCOMPARE(textWidth(cn, QStringLiteral("tWide"), QStringLiteral("vNote")), 0); // in no index
    QCOMPARE(textWidth(cn, QStringLiteral("tWide"), QStringLiteral("vCode")), 12);
    QCOMPARE(textWidth(cn, QStringLiteral("regDocTypes"), QStringLiteral("vDocDesc")), kIndexedTextWidth);
    QCOMPARE(textWidth(cn, QStringLiteral("tNoSuchTable"), QStringLiteral("vName")), 0);

    // Characters of three bytes each, in no order that compresses.
    QRandomGenerator random(13);
    auto text = [&](int length) {
        QString out;
        for (int i = 0; i < length; ++i)
            out += QChar(char16_t(0x4E00 + random.bounded(0x5000)));
        return out;
    };
    // The widest text a window lets through fits the index.
    const QString widest = text(kIndexedTextWidth);
    DbError e;
    QVERIFY2(cn.exec(QStringLiteral("INSERT INTO tWide (npId, vName) VALUES (1, ?)"), {widest}, &e),
             qPrintable(e.message()));
    QCOMPARE(cn.scalar(QStringLiteral("SELECT vName FROM tWide WHERE npId = 1")).toString(), widest);

    const bool stored =
        cn.exec(QStringLiteral("INSERT INTO tWide (npId, vName) VALUES (2, ?)"), {text(4000)}, &e);
    if (cn.engine() == Engine::SQLite) {
        QVERIFY2(stored, qPrintable(e.message())); // SQLite's indexes take any length
        return;
    }
    QVERIFY(!stored);
    QCOMPARE(e.number, QStringLiteral("54000"));
    QCOMPARE(e.text, dbtext::kTooLongToIndex);
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tWide")).toInt(), 1);
}

VEK_TEST_MAIN(TestDatabase)
#include "tst_database.moc"

void TestDatabase::aServerRefusingForItsStateIsNoRefusedLogin_data()
{
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<DbErrorKind>("kind");
    QTest::newRow("starting up") << QByteArray("57P03") << QByteArray("the database system is starting up")
                                 << DbErrorKind::LostConnection;
    QTest::newRow("not yet accepting")
        << QByteArray("57P03") << QByteArray("the database system is not yet accepting connections")
        << DbErrorKind::LostConnection;
    QTest::newRow("shutting down") << QByteArray("57P03")
                                   << QByteArray("the database system is shutting down")
                                   << DbErrorKind::LostConnection;
    QTest::newRow("in recovery") << QByteArray("57P03")
                                 << QByteArray("the database system is in recovery mode")
                                 << DbErrorKind::LostConnection;
    QTest::newRow("out of connections")
        << QByteArray("53300") << QByteArray("sorry, too many clients already")
        << DbErrorKind::LostConnection;
    QTest::newRow("taken, then the session ended")
        << QByteArray() << QByteArray() << DbErrorKind::LostConnection;
    QTest::newRow("a wrong password")
        << QByteArray("28P01") << QByteArray("password authentication failed for user \"clerk\"")
        << DbErrorKind::LoginRefused;
    // Told by the code, not the words: a connection turned away before any password is asked.
    QTest::newRow("pg_hba.conf turns the workstation away")
        << QByteArray("28000") << QByteArray("connection refused by the rules for hosts")
        << DbErrorKind::Other;
}

// A server that is restarting refuses every login for a moment; that is no refusal of the user's
// password, even when the server answers by the time the program asks.
void TestDatabase::aServerRefusingForItsStateIsNoRefusedLogin()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("A refused login is a server's answer.");
    QFETCH(QByteArray, state);
    QFETCH(QByteArray, text);
    QFETCH(DbErrorKind, kind);
    RefusingServer server(state, text);
    QVERIFY(server.port() > 0);
    Connection cn(QStringLiteral("refused_login"), server.source());
    cn.setPassword(QStringLiteral("secret"));
    DbError e;
    QVERIFY(!cn.open(&e));
    QVERIFY2(e.kind == kind, qPrintable(e.message()));
    if (kind == DbErrorKind::Other)
        QVERIFY2(e.userText().contains(QLatin1String("pg_hba.conf")), qPrintable(e.userText()));
    else
        QVERIFY2(e.databaseText.contains(QString::fromLatin1(text)), qPrintable(e.message()));
    QVERIFY(!e.text.trimmed().isEmpty());
    QVERIFY(!cn.isOpen());
}

// A password the server refuses is sent to it once: what the refusal was is read from the server's
// words where they are English, else from a second login that sends no password, so in any
// language. A login that had no password to give is told so.
void TestDatabase::aRefusedPasswordReachesTheServerOnce_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("passwords"); // the passwords the server received
    QTest::addColumn<DbErrorKind>("kind");
    QTest::newRow("a wrong password, the server's words in English")
        << QByteArray("password authentication failed for user \"clerk\"") << "wrong-password" << 1
        << DbErrorKind::LoginRefused;
    QTest::newRow("a wrong password, the server's words in another language")
        << QByteArray("Passwort-Authentifizierung f\xc3\xbcr Benutzer \xc2\xbb"
                      "clerk\xc2\xab fehlgeschlagen")
        << "wrong-password" << 1 << DbErrorKind::LoginRefused;
    QTest::newRow("no password to give") << QByteArray("never reached") << "" << 0 << DbErrorKind::Other;
}

void TestDatabase::aRefusedPasswordReachesTheServerOnce()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("A refused login is a server's answer.");
    QFETCH(QByteArray, text);
    QFETCH(QString, password);
    QFETCH(int, passwords);
    QFETCH(DbErrorKind, kind);
    RefusingServer server("28P01", text, true);
    QVERIFY(server.port() > 0);
    const test::NoPasswordFile none; // no password file of the tester's gives one either
    Connection cn(QStringLiteral("refused_once"), server.source());
    cn.setPassword(password);
    DbError e;
    QVERIFY(!cn.open(&e));
    QVERIFY2(e.kind == kind, qPrintable(e.message()));
    QCOMPARE(server.passwords(), passwords);
    if (kind == DbErrorKind::Other)
        QCOMPARE(e.userText(), dbtext::kNoPassword.arg(QStringLiteral("clerk")));
    else
        QCOMPARE(e.userText(), dbtext::kLoginWithdrawn);
}

// A statement that waits too long for another session's lock, or runs too long, is stopped by the
// server; the user is told in words what it waited for and that nothing was changed, never the
// server's text.
void TestDatabase::aServerThatGivesUpIsToldInWords_data()
{
    QTest::addColumn<QString>("holder");    // run by another session in its open transaction
    QTest::addColumn<QString>("limit");     // the program's own limit, set first in its transaction
    QTest::addColumn<QString>("statement"); // then run by the program
    QTest::addColumn<QString>("told");
    QTest::newRow("a table another session locked")
        << "LOCK TABLE tGiveUp IN ACCESS EXCLUSIVE MODE"
        << ""
        << "SELECT COUNT(*) FROM tGiveUp"
        << dbtext::kLockWait.arg(dbtext::kLockWaitSeconds).arg(dbtext::kLockedAnything);
    // The row's holder is named, as the server tells him (%HOLDER%: the other session's user), and
    // its table is not: a clerk is told of records, never of a table.
    QTest::newRow("a row another session is changing")
        << "UPDATE tGiveUp SET label = 'held' WHERE id = 1"
        << ""
        << "UPDATE tGiveUp SET label = 'mine' WHERE id = 1"
        << lockWaitText(dbtext::kLockedRecords, {QStringLiteral("%HOLDER%")});
    QTest::newRow("a record of the server's own catalogue, which is not named")
        << "GRANT SELECT ON tGiveUp TO PUBLIC"
        << ""
        << "GRANT UPDATE ON tGiveUp TO PUBLIC"
        << dbtext::kLockWait.arg(dbtext::kLockWaitSeconds).arg(dbtext::kLockedAnything);
    QTest::newRow("a statement that runs too long")
        << "SELECT 1"
        << "SET LOCAL statement_timeout = 300"
        << "UPDATE tGiveUp SET label = 'mine' WHERE pg_sleep(2) IS NOT NULL"
        << dbtext::kTimedOut.arg(dbtext::kStatementSeconds);
}

void TestDatabase::aServerThatGivesUpIsToldInWords()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("The waits are the server's; SQLite's busy time-out is a Conflict.");
    QFETCH(QString, holder);
    QFETCH(QString, limit);
    QFETCH(QString, statement);
    QFETCH(QString, told);
    test::createTable(QStringLiteral("CREATE TABLE tGiveUp (id INTEGER PRIMARY KEY, label VARCHAR(20))"));
    test::sql(QStringLiteral("INSERT INTO tGiveUp (id, label) VALUES (1, 'stored')"));
    auto other = test::extraConnection(QStringLiteral("give_up_holder"));
    Transaction held(*other);
    QVERIFY(held);
    DbError e;
    QVERIFY2(other->exec(holder, {}, &e), qPrintable(e.message()));
    told.replace(QLatin1String("%HOLDER%"), other->scalar(QStringLiteral("SELECT session_user")).toString());
    QElapsedTimer waited;
    waited.start();
    {
        Transaction tx(cnVEK());
        QVERIFY(limit.isEmpty() || cnVEK().exec(limit));
        QVERIFY(!cnVEK().exec(statement, {}, &e));
    }
    QVERIFY2(waited.elapsed() < dbtext::kStatementSeconds * 1000,
             qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(e.kind, DbErrorKind::TimedOut);
    QCOMPARE(e.userText(), told);
    held.rollback();
    QCOMPARE(test::sql(QStringLiteral("SELECT label FROM tGiveUp WHERE id = 1")).toString(),
             QStringLiteral("stored"));
}
