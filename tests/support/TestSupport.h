#pragma once

#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QImage>
#include <QList>
#include <QQueue>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>

class QProcess;
class QScreen;

namespace vek::test {

// The engines a database test runs on: SQLite always, PostgreSQL when VEK_TEST_PG names a
// server (an administrator address such as postgresql://vektest@127.0.0.1:55432/postgres).
// Call from initTestCase_data(): every test function then runs once per engine. Without a server
// the suite says once that PostgreSQL is skipped.
void addEngines();
// The engine column of a suite whose tests are the PostgreSQL server's alone: its one row.
void addServerEngineOnly();
Engine currentEngine();
bool postgresAvailable();

// Gives the current test a fresh, migrated database of the current engine and points cnVEK at
// it; the previous test's database is dropped.
DataSource useFreshDatabase();
// useFreshDatabase, on PostgreSQL a database whose locale is "C" (its letters sort and fold by the
// "C" rules alone: lower() folds ASCII letters only), made for the test alone.
DataSource useFreshCLocaleDatabase();
// Gives the current test a fresh database of the current engine that holds what `fill` wrote into a
// fresh, migrated one. `fill` runs once per process and engine, for the first test that asks for
// `name` (a lower-case word), on that test's database; every later test gets a copy of the
// database as `fill` left it (a copy of the file, or a database made with it as the template), so
// that it sees nothing another test did. A `fill` that fails the test keeps nothing.
DataSource usePreparedDatabase(const QString& name, const std::function<void()>& fill);
// A folder of this test process's own, removed when the process ends: a file a test writes (a PDF,
// a picture) goes there, never under a fixed name into a folder that other tests share.
QString privateFolder();
// The data source of the current test's database.
DataSource currentDataSource();
// Another connection to the current test's database (for tests of several users at once).
std::unique_ptr<Connection> extraConnection(const QString& name);
// A superuser connection to the PostgreSQL server (nullptr without one).
Connection* postgresAdmin();

// Server roles (PostgreSQL): role names belong to the whole server, not to one database, so a
// test names its users with serverUserId, which is unique to this test process. The group roles
// of a test database start with the same prefix.
QString serverUserId(const QString& base);
// The current test database without a user in its address: a program on it logs in as the user
// who signs in.
DataSource userlessDataSource();
// Drops the current test database, then every role this process has created on the server.
void dropServerRoles();
// True when the test server checks the passwords of the roles that tests create (SCRAM).
bool serverChecksPasswords();
// Why a suite of the server's users cannot run here (`what` needs a PostgreSQL test server, or the
// server checks no passwords), or empty when it can: `if (const QString why = …; !why.isEmpty())
// QSKIP(qPrintable(why));`
QString serverUsersUnavailable(const QString& what);

// While it lives, the client library of this process and of the programs it starts finds no
// password file (PGPASSFILE names one that cannot exist), as on a machine without ~/.pgpass.
class NoPasswordFile
{
public:
    NoPasswordFile() : m_before(qgetenv("PGPASSFILE"))
    {
        qputenv("PGPASSFILE", "/dev/null/no-password-file");
    }
    ~NoPasswordFile()
    {
        if (m_before.isNull())
            qunsetenv("PGPASSFILE");
        else
            qputenv("PGPASSFILE", m_before);
    }
    NoPasswordFile(const NoPasswordFile&) = delete;
    NoPasswordFile& operator=(const NoPasswordFile&) = delete;

private:
    QByteArray m_before;
};

// Users of a test database set up for sign-in by the server (setUpServerUsers): chief administers
// and may use the program (office HQ1), clerk may use the program (office BR1, employee 42),
// viewer may not.
struct ServerUser
{
    QString id;
    QString password;
};
struct ServerUsers
{
    ServerUser chief, clerk, viewer;
};
ServerUsers setUpServerUsers(const QString& clerkLocation = QStringLiteral("BR1"));
// The clerk of setUpServerUsers: one user id for every database of the process.
ServerUser serverClerk();
// The administrator of setUpServerUsers (and so of signInAsAClerk's database): one user id for
// every database of the process.
ServerUser serverChief();
// Records the user of `userId` at the office `location` (recording the office when it is new), as
// if an administrator had moved him there: on the server his writes are then that office's.
void placeServerUser(const QString& userId, const QString& location);
// Gives the current test the database of setUpServerUsers under one name for the whole process,
// as the set-up left it, and the process's roles as the set-up left them (PostgreSQL). The first
// call sets the users up and keeps a copy of the database and a snapshot of the roles. Every later
// call drops the database and the roles made since, gives the set-up's roles their powers,
// passwords, expiry, connection limits and memberships again, and makes the database anew from the
// copy; when the roles then differ from the snapshot in anything (one dropped and made again, a
// setting), it drops every role of the process and sets the users up anew.
ServerUsers useServerUsersDatabase();

// How long a test waits at most for what the window system, the event loop or another process does
// (a window shown, framed, stacked or activated; a server started): a bound that load does not
// reach, never the time the thing is expected to take. A wait that reaches it has failed.
constexpr int kWaitMs = 60000;
// Waits, handling events, until `condition` holds or `ms` have passed; whether it holds then.
bool waitUntil(const std::function<bool()>& condition, int ms = kWaitMs);
// Waits as waitUntil does; "" once `condition` holds, else which wait ran out and what it saw last:
// "<what>: not within N s; last seen: <seen()>" (`seen` is asked once the wait has run out).
QString waitFor(const QString& what, const std::function<bool()>& condition,
                const std::function<QString()>& seen, int ms = kWaitMs);
// Qt's QTRY_ checks bounded by kWaitMs rather than by Qt's five seconds.
#define VEK_TRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, ::vek::test::kWaitMs)
#define VEK_TRY_VERIFY2(expr, message) QTRY_VERIFY2_WITH_TIMEOUT(expr, message, ::vek::test::kWaitMs)
#define VEK_TRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, ::vek::test::kWaitMs)

// The whole of `screen` once two pictures taken 100 ms apart are the same: what a person sees once
// the program and the window manager have drawn what they were asked to. A null image when it keeps
// changing for kWaitMs, with what changed last (how many pixels, where) in `why`, or in a warning
// of the test's log when `why` is null.
QImage stillScreen(QScreen* screen, QString* why = nullptr);
// Says what ran out, in `why` when it is given, else in a warning of the test's log.
void sayWhatRanOut(const QString& what, QString* why);

// From now on a window that the program shows over another (a window whose parent is a widget) but
// does not declare to the window system as belonging to it fails the running test, named with its
// owner: on X such a window has no WM_TRANSIENT_FOR, and the window manager may stack it below the
// window it was opened over. The test program calls it for every suite.
void failOnUnownedWindows();

// Delivers the events already posted and those they post in turn (zero-time timers included), so
// that a test can check that something did not happen without waiting a fixed time.
void settle();

// Sets the sign-in values as start-up would.
void signIn(const QString& locationCode = QStringLiteral("LOC1"),
            const QString& userId = QStringLiteral("tester"));

// Answers every message box while it lives, recording each one. Scripted answers are used in
// order; a box with no scripted answer gets its default button.
class Messages
{
public:
    Messages();
    ~Messages();
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;

    void answer(int result); // vb::Yes, vb::No, vb::OK, vb::Cancel...
    // Answers the next box with `result` after running `meanwhile` while it is open (another
    // clerk's work between what the window read and what it writes).
    void answer(int result, std::function<void()> meanwhile);
    void answerInput(const QString& text); // an input box answered with OK and this text
    void cancelInput();

    const QList<MessageRecord>& records() const { return m_records; }
    // The answer each box of records() was given, in the same order.
    const QList<int>& results() const { return m_results; }
    int count() const { return int(m_records.size()); }
    MessageRecord last() const { return m_records.isEmpty() ? MessageRecord() : m_records.constLast(); }
    QStringList texts() const;
    void clear()
    {
        m_records.clear();
        m_results.clear();
    }

private:
    struct Answer
    {
        int result;
        QString text;
        std::function<void()> meanwhile = {};
    };
    QList<MessageRecord> m_records;
    QList<int> m_results;
    QQueue<Answer> m_answers;
};

// Handles modal dialogs while it lives: each dialog opened goes to the next handler in order,
// which sets it up and returns QDialog::Accepted or Rejected. One made while another lives (in a
// handler of it) answers until it ends, then the other answers again.
class Dialogs
{
public:
    using Handler = std::function<int(QDialog*)>;
    Dialogs();
    ~Dialogs();
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;
    void then(Handler handler) { m_handlers.enqueue(std::move(handler)); }
    int shown() const { return m_shown; }

private:
    void answer();

    QQueue<Handler> m_handlers;
    int m_shown = 0;
};

// Stands for a newer version of the program while the folder lives: one more migration, which
// creates the table regLateTable (npLateId, vLateDesc).
std::unique_ptr<QTemporaryDir> newerProgram();

// Runs a program of the build folder (vekreg-admin) with the arguments, writes the lines to its
// standard input, and waits for its end.
struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};
ToolRun runTool(const QString& program, const QStringList& args, const QStringList& stdinLines);
// Starts that program and writes the lines to its standard input, without waiting for its end.
std::unique_ptr<QProcess> startTool(const QString& program, const QStringList& args,
                                    const QStringList& stdinLines);

// Answers the sign-in dialog with each user id and password in turn until it closes (accepted,
// or rejected after the refusals); rejects it when the attempts run out first.
std::function<int(QDialog*)> answerSignIn(const QList<ServerUser>& attempts);

// Creates a table for a test from dialect-neutral text (schema tokens allowed).
void createTable(const QString& sql);

// A trigger named refuse_<table> that refuses every insert into `table` (or another event, such as
// DELETE) with the text "refused by the test".
void refuseInserts(const QString& table, const QString& event = QStringLiteral("INSERT"));

// A step of a test's set-up (a statement, a table, a sign-in, a connection) that failed: fails the
// running test function in words that say what failed and why, and lets it go on to its next check,
// which ends it; its later rows and the functions after it run. A failure after the first of the
// same row is logged as a warning. In initTestCase, whose failure leaves the suite's functions
// unrun, the words also name them. Outside a test function it ends the program as endRun does.
void failSetUp(const QString& what);
// Ends the test program where the rest of the run cannot go on (no test server, no template),
// saying what failed and which rows and functions were not run: the running function's rows from
// the current one on, and the functions after it.
[[noreturn]] void endRun(const QString& what);
// The test functions the test program runs, in order (from its arguments), which failSetUp and
// endRun name. Set by the test program before the suite runs.
void setPlannedFunctions(const QList<QByteArray>& functions);

// A statement of a test's set-up or check runs on PostgreSQL under this bound rather than the
// program's bound on one statement (dbtext::kStatementSeconds): far above what a set-up takes on a
// slow, busy machine, and below the bound the test program sets on one test function
// (kTestFunctionMs), so that one that never ends fails its test function in words and the functions
// after it run.
constexpr int kSetUpStatementMs = 300000;
// The test program's bound on one test function (Qt Test's QTEST_FUNCTION_TIMEOUT, which the test
// program sets where the environment does not): past it Qt Test ends the whole program. Above the
// set-up's bound on a statement, and below the time the test command gives a suite.
constexpr int kTestFunctionMs = 720000;
static_assert(kSetUpStatementMs < kTestFunctionMs);
#ifdef VEK_SUITE_TIMEOUT_S
static_assert(kTestFunctionMs < VEK_SUITE_TIMEOUT_S * 1000);
#endif
// Runs `work`, statements of a test's own on `cn` (its set-up, its checks), with the session's
// bound on one statement raised to kSetUpStatementMs, and puts the session's bound back afterwards:
// the program's statements on the same session keep the program's bound. Inside a transaction the
// bound is the transaction's own, as SET LOCAL sets it. On SQLite it runs `work` alone.
void withoutProgramsStatementBound(Connection& cn, const std::function<void()>& work);

// Runs a statement of a test's set-up or check on cnVEK (or on `connection`, or on the connection
// runTestStatementsOn names), without the program's bound on one statement
// (withoutProgramsStatementBound), and returns the first column of its first row. A statement that
// fails fails the test function (failSetUp) and gives a null value.
QVariant sql(const QString& statement, const QVariantList& values = {}, Connection* connection = nullptr);
// From now on sql() and number() run what names no connection on `connection` (nullptr: cnVEK):
// a test whose program signs in as a user of the server with fewer rights (a clerk) sets its rows
// up and reads them as the database's own user.
void runTestStatementsOn(Connection* connection);
// The connection sql() runs a statement on that names none.
Connection& testStatementsConnection();
inline qint64 number(const QString& statement, const QVariantList& values = {})
{
    return sql(statement, values).toLongLong();
}

// Signs the program in for a test whose runs prove the users' rights. On PostgreSQL as a clerk of
// the current database, as the sign-in does: a login role of his own with the registration right
// alone (serverClerk()), recorded at `location` (where the rows the test works on live), whose
// login the program's connections take (Connection::setSessionLogin on the database's address
// without a user, userlessDataSource()), so that the server holds each statement of the program to
// the users' rights and refuses, in its own words, what they do not give; the sign-in values name
// him and `location`. The test's own statements (sql(), number()) run meanwhile as the user who
// made the database, on a connection of their own, and so does extraConnection(). The first call
// on a database sets its users up (setUpServerUsers, the clerk at `location`), after dropping the
// users of the process's earlier databases; a later call on it signs in again (every call on one
// database names one location). It lasts until the test takes another database. On SQLite the
// program signs in as `sqliteUserId` at `location`. Returns the user id signed in.
QString signInAsAClerk(const QString& location, const QString& sqliteUserId = QStringLiteral("tester"));
// The number of temporary tables of the connection's session (its work tables among them).
int temporaryTablesOf(Connection& cn);
// Another connection of the program to the current test database as the program's own is made: on
// PostgreSQL, while signInAsAClerk holds, another session of the clerk (a second clerk at work).
std::unique_ptr<Connection> clerksConnection(const QString& name);
// Signs the program in as a clerk of `location`, for a test of an office of several locations in
// which each location's clerk signs in with his own role. The clerk of the first location a test
// database is signed in at is signInAsAClerk's; on PostgreSQL the clerk of each other location is a
// login role of his own with the registration right alone, recorded at that location (made on the
// first call for it on the database, and recorded there again when a reset of the database took
// his row). The program's connection is opened afresh as him; the test's own statements run as
// signInAsAClerk says. On SQLite the program signs in as `sqliteUserId` at `location`. Returns the
// user id signed in.
QString signInAsAClerkOf(const QString& location, const QString& sqliteUserId);
// Signs the program in as `user` at `location`, a user an administrator made on the current
// database (with vekreg-admin, as the README's steps make him), after signInAsAClerk on it: on
// PostgreSQL the program's connection is opened afresh with his login role and password, and the
// test's own statements run as signInAsAClerk says; on SQLite the program signs in as his user id.
void signInAsUser(const ServerUser& user, const QString& location);

// Runs `work` on `count` connections of their own to the current test database at once, each
// in a thread of its own (its index from 0); returns the texts of the failures that the work
// reported (a non-empty text) or that opening a connection gave.
QStringList atOnce(int count, const std::function<QString(Connection&, int)>& work);

// Makes the database refuse every row of `table` inserted or updated with `column` = `value`, so
// that a test can fail a save half-way.
void refuseRows(const QString& table, const QString& column, qint64 value);

// What the file holds that the words of a failed migration name (dbtext::kMigrationFailed: the
// database's whole answer and the statement), or a null text where they name none; the file is
// removed.
QString failedMigrationFile(const QString& words);

} // namespace vek::test

namespace vek::test {

// A suite of the test program: a test object made on demand, named after its source file's base
// name (tests/intake/tst_receiptform.cpp is the suite tst_receiptform).
// A suite that needs a real X display gets the program's XSession (VEK_X_TEST_MAIN); a suite that
// checks what fits a clerk's screen runs headless on a screen of its own (VEK_SCREEN_TEST_MAIN).
class XSession;
// The one screen of a suite that runs on a screen of its own: its size in pixels and the dots per
// inch its fonts are drawn at, pixels staying pixels (no scaling of the windows): 96 draws a font
// at its standard size, 144 one and a half times as large, as a desktop set to larger text does.
struct SuiteScreen
{
    QSize size;
    int fontDpi = 96;
};
struct Suite
{
    using Make = std::function<std::unique_ptr<QObject>(XSession*)>;
    QString name;
    const char* sourceFile;
    bool needsDisplay;
    Make make;
    std::optional<SuiteScreen> screen;
};
// Makes a suite known to the test program; VEK_TEST_MAIN, VEK_X_TEST_MAIN and VEK_SCREEN_TEST_MAIN
// call it.
struct SuiteRegistration
{
    SuiteRegistration(const char* sourceFile, bool needsDisplay, Suite::Make make,
                      std::optional<SuiteScreen> screen = std::nullopt);
};
// The suites of the test program, in the order they were made known.
const QList<Suite>& suites();
// The test functions of a test object as Qt Test finds them (private slots without parameters that
// return nothing, less the set-up functions and the data functions), in the order declared.
QList<QByteArray> testFunctions(const QMetaObject* meta);

} // namespace vek::test

// Makes the file's test object a suite of the test program. The program runs it headless at
// 96 dpi: `vek_tests tst_x [Qt Test options]`.
#define VEK_TEST_MAIN(TestObject)                                                                            \
    namespace {                                                                                              \
    const ::vek::test::SuiteRegistration vekSuiteRegistration_##TestObject(                                  \
        __FILE__, false, [](::vek::test::XSession*) { return std::make_unique<TestObject>(); });             \
    }

// Makes the file's test object a suite that the program runs headless on one screen of
// `width` x `height` pixels with its fonts at `fontDpi` dots per inch (SuiteScreen).
#define VEK_SCREEN_TEST_MAIN(TestObject, width, height, fontDpi)                                             \
    namespace {                                                                                              \
    const ::vek::test::SuiteRegistration vekSuiteRegistration_##TestObject(                                  \
        __FILE__, false, [](::vek::test::XSession*) { return std::make_unique<TestObject>(); },              \
        ::vek::test::SuiteScreen{QSize(width, height), fontDpi});                                            \
    }
