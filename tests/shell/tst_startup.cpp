// Start-up: the single copy, the sign-in sequence through the access-control component, the
// sign-in values, the main window and the sweep at the end.

#include "TestSupport.h"
#include "XSession.h"

#include "access/AccessTexts.h"
#include "access/FirstAdminDialog.h"
#include "access/PasswordHash.h"
#include "access/SignInDialog.h"
#include "access/UserStore.h"
#include "db/Schema.h"
#include "platform/db/Migrator.h"
#include "platform/sys/DatabaseFiles.h"
#include "platform/sys/SingleInstance.h"
#include "platform/ui/HelpViewer.h"
#include "shell/MDIVekReg.h"
#include "shell/Main.h"
#include "shell/Session.h"
#include "shell/StaleApplications.h"
#include "shell/VEKDatEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <unistd.h>

using namespace vek;

namespace {

// What the scripted component answers, and what was asked of it.
struct Script
{
    // Both statuses start at 1, the one value with which start-up goes on, so a test sets only the
    // step it wants refused.
    qint16 signInStatus = 1;
    qint16 rightsStatus = 1;
    QString userId;
    QString locationCode;
    // Makes OpenConnection throw, after the call has been recorded, as if the component could not
    // be reached.
    bool failOpen = false;
    // One log for both scripted classes, their destructors included, so a single comparison proves
    // the order of calls and of releases across the two objects.
    QStringList calls;
    // Counts the objects the two factories have made. A refused start that leaves it at 0 ended
    // before the component was asked for anything.
    int created = 0;
};

// The scripted objects and the captureless factories reach the test's script through this pointer.
// Their destructors write to it too, so it must stay set until the last of them is gone; cleanup()
// ends the program before it sets the pointer to null.
Script* g_script = nullptr;

// Stands in for the access connection: it opens nothing, writes each call to the script's log, and
// either agrees or throws.
class ScriptedConnection : public AccessConnection
{
public:
    ~ScriptedConnection() override { g_script->calls << QStringLiteral("release AccessConnection"); }
    QVariant OpenConnection(const QVariant& dataSource, const QVariant& options) override
    {
        // A null variant is logged as "omitted", so the expected "OpenConnection(omitted,omitted)"
        // proves that start-up names no data source and no options of its own.
        g_script->calls << QStringLiteral("OpenConnection(%1,%2)")
                               .arg(dataSource.isNull() ? QStringLiteral("omitted") : dataSource.toString(),
                                    options.isNull() ? QStringLiteral("omitted") : options.toString());
        if (g_script->failOpen)
            throw AccessError(QStringLiteral("The access control is not installed."));
        return true;
    }
    QVariant CloseConnection() override
    {
        g_script->calls << QStringLiteral("CloseConnection");
        return true;
    }
};

// Stands in for the access control. It shows no dialog: the script decides the statuses and who
// has signed in.
class ScriptedControl : public AccessControl
{
public:
    ~ScriptedControl() override
    {
        // The state of the main window is read at the moment of release. A successful start must
        // let go of the control only once the window is on the screen, a refused one without any
        // window, and the two log entries differ accordingly.
        g_script->calls << (mainWindow() && mainWindow()->isVisible()
                                ? QStringLiteral("release AccessControl (main shown)")
                                : QStringLiteral("release AccessControl"));
    }
    void SetConnection(std::shared_ptr<AccessConnection>& connection) override
    {
        // Compares the pointers themselves: start-up must have put the connection into the global
        // before it hands it to the control, and must hand over that same object.
        g_script->calls << QStringLiteral("SetConnection(%1)")
                               .arg(connection == gobjAccessConnection ? "the global" : "another");
    }
    void SignIn(SessionRecord& session, qint32& value, qint16& status) override
    {
        // Logged before the arguments are overwritten, so "SignIn(0,0)" shows that start-up passes
        // both in as zero.
        g_script->calls << QStringLiteral("SignIn(%1,%2)").arg(value).arg(status);
        // A mark to be recognised again: start-up has to pass the same variable on, so the next
        // call is expected as "CheckModuleRights(U1,77,1)", where the 1 is the status that SignIn
        // left behind.
        value = 77;
        status = g_script->signInStatus;
        session.UserId = g_script->userId;
        session.LocationCode = g_script->locationCode;
        session.LocationName = QStringLiteral("not read");
    }
    void CheckModuleRights(SessionRecord& session, qint32& value, qint16& status) override
    {
        // The user id comes from the session record that SignIn filled, so the log also proves
        // that both calls share one record.
        g_script->calls
            << QStringLiteral("CheckModuleRights(%1,%2,%3)").arg(session.UserId).arg(value).arg(status);
        status = g_script->rightsStatus;
    }
};

// Puts the scripted classes in the place of the real component until cleanup() takes the factories
// away again. The script is held by address, so it must outlive the program's objects; the tests
// pass the fixture's member, not a local.
void useScriptedComponent(Script& script)
{
    g_script = &script;
    setAccessControlFactory([] {
        ++g_script->created;
        return std::make_unique<ScriptedControl>();
    });
    setAccessConnectionFactory([] {
        ++g_script->created;
        return std::make_shared<ScriptedConnection>();
    });
}

// Builds a handler that signs in through the real dialog's fields and button. It captures by value
// because it runs later, inside Main, when the caller's arguments may be gone.
test::Dialogs::Handler answerSignIn(const QString& user, const QString& password)
{
    return [=](QDialog* d) {
        // Any other dialog is dismissed, so an unexpected one ends the sequence and does not get
        // typed into.
        auto* dialog = qobject_cast<access::SignInDialog*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->txtUserId->setText(user);
        dialog->txtPassword->setText(password);
        dialog->cmdOK->click();
        // A dialog still visible after the click has not accepted the sign-in. Rejected is
        // returned then, because its own result is not settled while it is open.
        return dialog->isVisible() ? int(QDialog::Rejected) : dialog->result();
    };
}

// Counts the paint events that reach the main window or any of its widgets.
class PaintCounter : public QObject
{
public:
    // Read by the test while the program is still starting, to learn whether the window had been
    // drawn by then.
    int painted = 0;

protected:
    // Installed on the application object, so it sees the events of all objects in the main
    // thread, whichever window they belong to. It returns false so that the events it counts still
    // reach their widgets.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // isWidgetType() comes first because the cast to QWidget is valid only for widgets.
        // window() then climbs to the top-level window, so the painting of a child deep inside the
        // main window counts as well.
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            qobject_cast<MDIVekReg*>(static_cast<QWidget*>(watched)->window()))
            ++painted;
        return false;
    }
};

} // namespace

// Runs the program's Main inside the test process, mostly with a scripted access component and
// partly with the real one, and checks the result, the messages and the global state it leaves. Qt
// Test runs each slot once for each engine row, multiplied by the rows of the slot's own data
// function, with init() and cleanup() around each run. The exceptions to running in-process are
// the tests that need an exit status or printed output: they start the built program as a child
// process.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    // Hashing a password is slow by design. The tests check who gets in, not how strong the hash
    // is, so the lowest cost is set once before the first of them.
    void initTestCase() { access::setHashCost(access::HashCost::Minimal); }
    void initTestCase_data() { test::addEngines(); }
    void init();
    void cleanup();

    void statusOtherThanOneEndsSilently_data();
    void statusOtherThanOneEndsSilently();
    void signInValuesAreCopiedExactly();
    void secondCopyIsRefused();
    void aSecondCopyEndsWithANonZeroStatus();
    void aSecondCopyOnTheSameEmbeddedDatabaseIsRefused_data();
    void aSecondCopyOnTheSameEmbeddedDatabaseIsRefused();
    void anEmbeddedDatabaseWithASecondNameIsRefused_data();
    void anEmbeddedDatabaseWithASecondNameIsRefused();
    void lockOfACrashedCopyDoesNotBlock();
    void componentErrorEndsWithItsMessage();
    void realComponentFromEmptyDatabaseToMainWindow();
    void realComponentWithoutTheModuleRightEndsWithItsReason();
    void failingSweepIsReportedAndTheProgramGoesOn();
    void mainWindowIsPaintedBeforeTheSweepUnderTheWaitCursor();
    void serverSignIn_data();
    void serverSignIn();
    void outdatedSchemaEndsWithTheUpgradeMessage();
    void aDatabaseOfALaterReleaseEndsTheStartInWords_data();
    void aDatabaseOfALaterReleaseEndsTheStartInWords();
    void helpAndVersionAnswerAndEnd_data();
    void helpAndVersionAnswerAndEnd();

private:
    StartupOptions options();
    std::optional<test::ServerUsers> useServerSignIn();
    // A lock folder for each run, so that neither a copy of the program in use on the machine nor
    // the run before can hold the lock that Main wants.
    std::unique_ptr<QTemporaryDir> m_lockDir;
    // A member and not a local, because the access connection can outlive the test function and
    // still logs its release when cleanup() ends the program.
    Script script;
    // One entry for each call of the replaced sweep, telling whether the main window was visible.
    // An empty list proves that no sweep was started.
    QStringList m_sweeps;
};

void TestStartup::init()
{
    test::useFreshDatabase();
    // The real component reaches the test's database through the program's data source.
    qputenv("VEK_DATA_SOURCE", test::currentDataSource().toString().toUtf8());
    m_lockDir = std::make_unique<QTemporaryDir>();
    // Qt Test uses one object for all the slots, so members keep their values from run to run
    // unless they are reset here.
    m_sweeps.clear();
    script = Script();
    // These values belong to the process, not to the test. Without the reset, a check that a
    // refused start leaves the user id empty could fail on what an earlier sign-in left.
    session::setSignInValues(QString(), QString());
    gudtSession = SessionRecord();
}

// Runs after a failed or skipped test as well, so no test has to undo these settings itself.
// EndProgram comes first, while the script can still take the log entries of scripted objects
// destroyed by it.
void TestStartup::cleanup()
{
    EndProgram();
    setAccessControlFactory(nullptr);
    setAccessConnectionFactory(nullptr);
    g_script = nullptr;
    qunsetenv("VEK_DATA_SOURCE");
    // The login a test has signed in with must not serve the connections of the next one.
    Connection::clearSessionLogin();
    schema::setExtraMigrationFolder(QString());
    // PostgreSQL keeps roles for the whole server, not in one database, so making a fresh database
    // does not remove them.
    if (test::currentEngine() == Engine::PostgreSQL)
        test::dropServerRoles();
}

// Sets the test database up for sign-in by the server and points the program at it with no user
// in its address, so that it signs in as the user who types his id and password. Nothing (the
// test skips) on SQLite.
std::optional<test::ServerUsers> TestStartup::useServerSignIn()
{
    if (test::currentEngine() != Engine::PostgreSQL || !test::serverChecksPasswords())
        return std::nullopt;
    const test::ServerUsers users = test::setUpServerUsers();
    // Both places that name the data source are switched: the environment variable that init() has
    // set and the program's own object. One left as it was would still carry the test's user.
    qputenv("VEK_DATA_SOURCE", test::userlessDataSource().toString().toUtf8());
    VEKDatEnv::instance().setDataSource(test::userlessDataSource());
    return users;
}

// The options most tests start with: a private lock folder, and a sweep that only notes when it
// was called. Tests of the sweep itself replace the second part.
StartupOptions TestStartup::options()
{
    StartupOptions o;
    o.lockDirectory = m_lockDir->path();
    o.markStaleApplications = [this] {
        m_sweeps << (mainWindow() && mainWindow()->isVisible() ? QStringLiteral("after the main window")
                                                               : QStringLiteral("without the main window"));
    };
    return o;
}

void TestStartup::statusOtherThanOneEndsSilently_data()
{
    QTest::addColumn<int>("signIn");
    QTest::addColumn<int>("rights");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("result"); // a StartupResult
    // The calls common to all rows. A refused sign-in adds only the two releases, five calls in
    // all; refused rights add CheckModuleRights before them, six in all. The control is released
    // before the connection it was given.
    const QStringList opening{QStringLiteral("OpenConnection(omitted,omitted)"),
                              QStringLiteral("SetConnection(the global)"), QStringLiteral("SignIn(0,0)")};
    const QStringList release{QStringLiteral("release AccessControl"),
                              QStringLiteral("release AccessConnection")};
    // A sign-in refused three times (2) has said that the program closes: it ends as failed.
    for (const int s : {0, 2, -1, 100})
        QTest::addRow("sign-in %d", s)
            << s << 1 << opening + release
            << int(s == AccessControl::TooManyAttempts ? StartupResult::Failed : StartupResult::Ended);
    // The sign-in status is 1 in these rows, so only the rights can stop the start. Zero, a
    // negative and a larger number are tried in both groups because start-up has to test for
    // exactly 1, not for "not zero".
    for (const int r : {0, 2, -1})
        QTest::addRow("rights %d", r)
            << 1 << r << opening + QStringList{QStringLiteral("CheckModuleRights(U1,77,1)")} + release
            << int(StartupResult::Ended);
}

void TestStartup::statusOtherThanOneEndsSilently()
{
    QFETCH(int, signIn);
    QFETCH(int, rights);
    QFETCH(QStringList, calls);
    QFETCH(int, result);
    script.signInStatus = qint16(signIn);
    script.rightsStatus = qint16(rights);
    // The component does supply a user and a location even when it refuses. The empty globals
    // checked below therefore prove that the values are not taken over from a refused sign-in.
    script.userId = QStringLiteral("U1");
    script.locationCode = QStringLiteral("L1");
    useScriptedComponent(script);
    test::Messages messages;

    QCOMPARE(Main(options()), StartupResult(result));
    QCOMPARE(script.calls, calls); // no CheckModuleRights after a failed SignIn, no CloseConnection
    QCOMPARE(messages.count(), 0);
    QVERIFY(!mainWindow());
    QVERIFY(!gblnMainLoaded);
    QVERIFY(!gobjAccessControl);
    QVERIFY(!gobjAccessConnection);
    QVERIFY(gstrUserId.isEmpty());
    QVERIFY(gstrLocCode.isEmpty());
    QVERIFY(m_sweeps.isEmpty());
}

void TestStartup::signInValuesAreCopiedExactly()
{
    // Blanks at the ends and mixed case, so that any trimming or change of case on the way to the
    // globals shows.
    script.userId = QStringLiteral(" Clerk.One ");
    script.locationCode = QStringLiteral("br1 ");
    useScriptedComponent(script);
    test::Messages messages;
    // Emptied first, so that the path checked at the end can only have been set by this start.
    help::setHelpFile(QString());

    QCOMPARE(Main(options()), StartupResult::Running);
    // The release of the connection is missing from the list because the global still holds it; it
    // has only been closed. The control, by contrast, goes once the main window is visible.
    QCOMPARE(
        script.calls,
        (QStringList{QStringLiteral("OpenConnection(omitted,omitted)"),
                     QStringLiteral("SetConnection(the global)"), QStringLiteral("SignIn(0,0)"),
                     QStringLiteral("CheckModuleRights( Clerk.One ,77,1)"), QStringLiteral("CloseConnection"),
                     QStringLiteral("release AccessControl (main shown)")}));
    QCOMPARE(gstrUserId, QStringLiteral(" Clerk.One "));
    QCOMPARE(gstrLocCode, QStringLiteral("br1 "));
    QCOMPARE(messages.count(), 0);
    QVERIFY(!gobjAccessControl);
    QVERIFY(gobjAccessConnection); // kept, closed
    QVERIFY(gblnMainLoaded);
    QVERIFY(mainWindow()->isVisible());
    QVERIFY(mainWindow()->isMaximized());
    QCOMPARE(m_sweeps, QStringList{QStringLiteral("after the main window")});
    QCOMPARE(help::helpFile(), QCoreApplication::applicationDirPath() + QStringLiteral("/help/index.html"));
}

void TestStartup::aSecondCopyOnTheSameEmbeddedDatabaseIsRefused_data()
{
    QTest::addColumn<QString>("link"); // how the other copy names the database
    QTest::newRow("by the same path") << QString();
    QTest::newRow("through a symbolic link") << QStringLiteral("symbolic");
}

// Another copy of the program, started under another home (so another lock directory), holds
// the embedded database, by whatever name reaches its file: this one ends at once with a failure,
// saying which database is taken.
void TestStartup::aSecondCopyOnTheSameEmbeddedDatabaseIsRefused()
{
    QFETCH(QString, link);
    const DataSource& source = cnVEK().dataSource();
    if (source.engine != Engine::SQLite)
        QSKIP("The claim belongs to an embedded database; the server serves every copy.");
    // Only a user id is needed: the scripted statuses let the start through, so the claim on the
    // database file is the one thing that can refuse it.
    script.userId = QStringLiteral("U1");
    useScriptedComponent(script);
    QTemporaryDir elsewhere;
    QString othersName = source.path;
    if (!link.isEmpty()) {
        othersName = elsewhere.filePath(QStringLiteral("Other.db"));
        // The system call takes bytes, so both names go through Qt's file name encoding. They are
        // kept in variables for the pointers to stay valid during the call.
        const QByteArray target = QFile::encodeName(source.path);
        const QByteArray name = QFile::encodeName(othersName);
        QCOMPARE(::symlink(target.constData(), name.constData()), 0);
    }
    // Taken in this same process but as another holder. The lock folder is left free, so the
    // refusal below comes from the claim on the file and not from the lock that keeps the program
    // to one copy.
    EmbeddedDatabaseClaim otherCopy;
    QString why;
    QVERIFY2(otherCopy.take(othersName, EmbeddedDatabaseClaim::Holder::Program, &why), qPrintable(why));

    test::Messages messages;
    QCOMPARE(Main(options()), StartupResult::Failed);
    // The message names the database by the path this copy was started with, also when the other
    // holder reached the file through the link.
    QCOMPARE(messages.texts(),
             QStringList{filetext::kHeldByOtherProgram.arg(QFileInfo(source.path).absoluteFilePath())});
    QCOMPARE(messages.last().icon, int(vb::Critical));
    QCOMPARE(script.created, 0);
    QVERIFY(!mainWindow());

    // With the claim given up, the same process can start. This also proves that the refused
    // attempt kept neither the lock nor a claim of its own.
    otherCopy.release();
    QCOMPARE(Main(options()), StartupResult::Running);
}

void TestStartup::anEmbeddedDatabaseWithASecondNameIsRefused_data()
{
    QTest::addColumn<bool>("startedByTheOtherName");
    QTest::newRow("started by its own name") << false;
    QTest::newRow("started by the other name") << true;
}

// The embedded database's file has a second name (a hard link): the program ends at once, saying
// why and what to do, whichever name it is started by, and changes nothing; with one name again
// it starts.
void TestStartup::anEmbeddedDatabaseWithASecondNameIsRefused()
{
    QFETCH(bool, startedByTheOtherName);
    // A copy, not a reference: the data source is replaced further down, and the original is
    // needed afterwards to restore it.
    const DataSource source = cnVEK().dataSource();
    if (source.engine != Engine::SQLite)
        QSKIP("A second name belongs to an embedded database's file.");
    script.userId = QStringLiteral("U1");
    useScriptedComponent(script);
    QTemporaryDir elsewhere;
    const QString otherName = elsewhere.filePath(QStringLiteral("Other.db"));
    // A hard link can be made only within one file system, so this check fails if the temporary
    // folder and the test's database lie on different ones.
    QCOMPARE(::link(QFile::encodeName(source.path).constData(), QFile::encodeName(otherName).constData()), 0);
    DataSource started = source;
    if (startedByTheOtherName) {
        started.path = otherName;
        qputenv("VEK_DATA_SOURCE", started.toString().toUtf8());
        VEKDatEnv::instance().setDataSource(started);
    }
    // A failed check returns from the function at once, so the restoring is left to a guard that
    // runs on each way out. Later tests would otherwise be pointed at a file in a deleted folder.
    const auto restore = qScopeGuard([&] { VEKDatEnv::instance().setDataSource(source); });
    // Compared after the refusal, to show that the refused start has not written to the file.
    const QDateTime modified = QFileInfo(source.path).lastModified();

    test::Messages messages;
    QCOMPARE(Main(options()), StartupResult::Failed);
    // The 2 is the number of names the file has. The text is expected to speak of the name the
    // program was started by, not of the file's first name.
    QCOMPARE(messages.texts(), QStringList{secondNameRefusal(started.path, 2)});
    QVERIFY(messages.last().text.startsWith(
        filetext::kSecondName.arg(QFileInfo(started.path).absoluteFilePath()).arg(2)));
    QCOMPARE(messages.last().icon, int(vb::Critical));
    QCOMPARE(script.created, 0);
    QVERIFY(!mainWindow());
    QCOMPARE(QFileInfo(source.path).lastModified(), modified);

    QVERIFY(QFile::remove(otherName));
    // In the other row the data source still names the link just removed, so only the row started
    // by the file's own name can start again.
    if (!startedByTheOtherName)
        QCOMPARE(Main(options()), StartupResult::Running);
}

void TestStartup::secondCopyIsRefused()
{
    script.userId = QStringLiteral("U1");
    useScriptedComponent(script);
    // Takes the lock that Main will ask for: the same instance name in the same folder.
    SingleInstance firstCopy(kInstanceName, m_lockDir->path());
    QVERIFY(firstCopy.tryLock());

    test::Messages messages;
    QCOMPARE(Main(options()), StartupResult::Failed);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("Already this program is running!"));
    QCOMPARE(messages.last().title, QStringLiteral("Warning"));
    QCOMPARE(messages.last().icon, int(vb::Critical));
    QCOMPARE(messages.last().buttons, int(vb::OKOnly));
    QCOMPARE(script.created, 0); // nothing else has happened
    QVERIFY(script.calls.isEmpty());
    QVERIFY(!mainWindow());
    QVERIFY(firstCopy.isLocked()); // the first copy is not disturbed

    // Once the first copy has ended, the program starts; and now it holds the lock itself.
    firstCopy.unlock();
    QCOMPARE(Main(options()), StartupResult::Running);
    // A further attempt on the same folder must fail now, which shows that the running program
    // keeps the lock and did not just test it.
    SingleInstance thirdCopy(kInstanceName, m_lockDir->path());
    QVERIFY(!thirdCopy.tryLock());
}

// The program started as a second copy of the same system user, under a home folder and a data
// source of its own: its refusal, answered on a real display as the user answers it, ends the
// program with a non-zero status, as every refused start does.
void TestStartup::aSecondCopyEndsWithANonZeroStatus()
{
    test::XSession x;
    // Two different outcomes: a display that should have worked and did not is a failure, while a
    // machine that offers none skips the test.
    if (!x.failure().isEmpty())
        QFAIL(qPrintable(x.failure()));
    if (!x.available())
        QSKIP(qPrintable(x.why()));
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // The program is started without options, so it has to find its lock folder by itself, through
    // XDG_RUNTIME_DIR. That folder must be open to its owner only, hence the permissions.
    const QString runtime = home.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    SingleInstance firstCopy(kInstanceName, runtime);
    QVERIFY(firstCopy.tryLock());

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The copy gets a database of its own, so the shared lock folder is the only thing the two
    // copies have in common. That the file does not exist at the end proves the refusal came
    // before any database was opened.
    env.insert(QStringLiteral("VEK_DATA_SOURCE"),
               QStringLiteral("sqlite:") + home.filePath(QStringLiteral("own.db")));
    env.insert(QStringLiteral("DISPLAY"), x.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vekreg"), QStringList());
    QVERIFY(p.waitForStarted());
    // Ends the child when a check below returns early. It is declared after the process and the
    // home folder, so it runs before either of them is destroyed.
    const auto killed = qScopeGuard([&] {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
    });
    // The refusal's box, found by its title and answered with Enter.
    const QString box =
        x.run(QStringLiteral("xdotool"),
              {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
               QStringLiteral("--name"), QStringLiteral("^%1$").arg(kAlreadyRunningTitle)});
    // If no box was found, what the child wrote to its error output becomes the failure message.
    QVERIFY2(!box.isEmpty(), qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
    // The search prints one window number on a line and may find several; the first is used. The
    // window is activated before the key is sent, so that Enter goes to the box.
    x.run(QStringLiteral("xdotool"),
          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), box.section(QLatin1Char('\n'), 0, 0),
           QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY2(p.waitForFinished(test::kWaitMs), "the refused copy did not end once its box was answered");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() != 0, "the refused second copy ended with status 0");
    QVERIFY(firstCopy.isLocked());
    QVERIFY(!QFile::exists(home.filePath(QStringLiteral("own.db"))));
}

void TestStartup::lockOfACrashedCopyDoesNotBlock()
{
    script.userId = QStringLiteral("U1");
    useScriptedComponent(script);
    // The lock file of a copy whose process no longer exists.
    QFile stale(m_lockDir->filePath(kInstanceName + QStringLiteral(".lock")));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    // Three lines: process id, program name and host name. The id is 2147483647 - 7 = 2147483640,
    // far above the highest id Linux gives out, so no such process can exist. The host must be
    // this machine, because a process id says nothing about a process on another one.
    stale.write(QByteArray::number(std::numeric_limits<qint32>::max() - 7) + "\nvekreg\n" +
                QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();

    test::Messages messages;
    QCOMPARE(Main(options()), StartupResult::Running);
    QCOMPARE(messages.count(), 0);
}

void TestStartup::componentErrorEndsWithItsMessage()
{
    script.failOpen = true;
    useScriptedComponent(script);
    test::Messages messages;

    QCOMPARE(Main(options()), StartupResult::Failed);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("The access control is not installed.")});
    QCOMPARE(messages.last().icon, int(vb::Critical));
    QCOMPARE(messages.last().title, kApplicationTitle);
    // The failed opening ends the sequence: the log may hold the opening and the releases, but no
    // attempt to sign in.
    QVERIFY(!script.calls.join(QLatin1Char(' ')).contains(QLatin1String("SignIn")));
    QVERIFY(!mainWindow());
    QVERIFY(!gobjAccessControl);
    QVERIFY(!gobjAccessConnection);
}

void TestStartup::realComponentFromEmptyDatabaseToMainWindow()
{
    if (test::currentEngine() == Engine::PostgreSQL)
        QSKIP("On PostgreSQL the server signs users in (serverSignIn).");
    test::Messages messages;
    test::Dialogs dialogs;
    QStringList shown;
    // The handlers are used in the order they are queued. The fresh database has no users, so the
    // dialog for the first administrator comes first and the ordinary sign-in second.
    dialogs.then([&shown](QDialog* d) {
        shown << d->objectName();
        auto* dialog = qobject_cast<access::FirstAdminDialog*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->txtUserId->setText(QStringLiteral("Chief"));
        dialog->txtLocationCode->setText(QStringLiteral("HQ1"));
        dialog->txtPassword->setText(QStringLiteral("chief-password"));
        dialog->txtConfirm->setText(QStringLiteral("chief-password"));
        dialog->cmdOK->click();
        return dialog->result();
    });
    dialogs.then([&shown](QDialog* d) {
        shown << d->objectName();
        // Builds the handler and calls it on this dialog at once, so the name of the dialog can be
        // noted before it is answered. The id is typed in lower case here, and the stored spelling
        // "Chief" is what must reach the global.
        return answerSignIn(QStringLiteral("chief"), QStringLiteral("chief-password"))(d);
    });

    QCOMPARE(Main(options()), StartupResult::Running);
    QCOMPARE(shown, (QStringList{QStringLiteral("frmFirstAdministrator"), QStringLiteral("frmSignIn")}));
    QCOMPARE(messages.count(), 0);
    QCOMPARE(gstrUserId, QStringLiteral("Chief"));
    QCOMPARE(gstrLocCode, QStringLiteral("HQ1"));
    QVERIFY(mainWindow() && mainWindow()->isVisible());
    QCOMPARE(mainWindow()->windowTitle(), QStringLiteral("VEK Registration System"));
    QVERIFY(gobjAccessConnection && !gobjAccessConnection->connection()); // closed after the sign-in
}

void TestStartup::realComponentWithoutTheModuleRightEndsWithItsReason()
{
    if (test::currentEngine() == Engine::PostgreSQL)
        QSKIP("On PostgreSQL the server signs users in (serverSignIn).");
    access::UserStore store(cnVEK());
    // A user who exists and whose password is right but who was given no right to the module, so
    // the start gets past the sign-in and stops at the second check.
    QVERIFY(store.addUser(access::NewUser{QStringLiteral("viewer"), QStringLiteral("HQ1"), {}, {}},
                          QStringLiteral("viewer-password"), QStringLiteral("test")));
    test::Messages messages;
    test::Dialogs dialogs;
    dialogs.then(answerSignIn(QStringLiteral("viewer"), QStringLiteral("viewer-password")));

    // Ended and not Failed: a user without the right is an orderly end of the program, unlike a
    // component that throws.
    QCOMPARE(Main(options()), StartupResult::Ended);
    QCOMPARE(dialogs.shown(), 1);
    // The component says why before the program ends; start-up itself adds nothing.
    QCOMPARE(messages.texts(), QStringList{access::texts::kNoModuleRight});
    QVERIFY(!mainWindow());
    QVERIFY(gstrUserId.isEmpty());
}

void TestStartup::failingSweepIsReportedAndTheProgramGoesOn()
{
    script.userId = QStringLiteral("U1");
    script.locationCode = QStringLiteral("L1");
    useScriptedComponent(script);
    // The sweep reads this table, so renaming it makes the sweep's statement fail while the rest
    // of start-up, which does not depend on it, goes on.
    QVERIFY(cnVEK().exec(QStringLiteral("ALTER TABLE regContractors RENAME TO regContractorsGone")));

    QStringList seen;
    // A responder of the test's own, because the point is when the message comes: it notes whether
    // the main window was visible at that moment, and answers OK.
    setMessageResponder([&seen](const MessageRecord& m, QString*) {
        seen << (mainWindow() && mainWindow()->isVisible() ? QStringLiteral("main shown: ")
                                                           : QStringLiteral("no main: ")) +
                    m.title;
        return int(vb::OK);
    });
    StartupOptions o = options();
    o.markStaleApplications = nullptr; // the real sweep
    const StartupResult result = Main(o);
    // The responder refers to a local list, so it is removed before the first check, which could
    // return from the function and leave it behind.
    setMessageResponder(nullptr);

    QCOMPARE(result, StartupResult::Running);
    QCOMPARE(seen, QStringList{QStringLiteral("main shown: ") + kApplicationTitle}); // ShowDbError's report
    QVERIFY(mainWindow()->isVisible());
    QVERIFY(mainWindow()->isEnabled());
    QCOMPARE(gstrUserId, QStringLiteral("U1"));
}

void TestStartup::mainWindowIsPaintedBeforeTheSweepUnderTheWaitCursor()
{
    script.userId = QStringLiteral("U1");
    script.locationCode = QStringLiteral("L1");
    useScriptedComponent(script);
    test::Messages messages;
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    // Stays at -1 if the sweep is not called, which the check for more than 0 also catches.
    int paintedAtSweep = -1;
    bool waitCursor = false;
    QImage shot;
    StartupOptions o = options();
    // The pointer and the paint count have to be read from inside the sweep, since both have
    // changed by the time Main returns. The count comes before grab(), because grabbing the window
    // makes it paint and would add events of its own.
    o.markStaleApplications = [&] {
        paintedAtSweep = counter.painted;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        waitCursor = cursor && cursor->shape() == Qt::WaitCursor;
        shot = mainWindow()->grab().toImage();
        MarkStaleApplications(); // the real sweep
    };
    // The result is kept and the filter removed before any check can return early, so the later
    // tests do not run with it.
    const StartupResult result = Main(o);
    qApp->removeEventFilter(&counter);

    QCOMPARE(result, StartupResult::Running);
    QVERIFY2(paintedAtSweep > 0, "the main window had not painted when the sweep started");
    QVERIFY(waitCursor);
    QVERIFY(!QGuiApplication::overrideCursor()); // the ordinary pointer once the sweep has ended
    QCOMPARE(messages.count(), 0);
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    // The picture taken during the sweep is saved beside the test program, for a person to look
    // at; the test checks only that it could be written.
    QDir().mkpath(dir);
    QVERIFY(shot.save(dir + QStringLiteral("/MDIVekReg-at-sweep.png")));
}

void TestStartup::serverSignIn_data()
{
    QTest::addColumn<QString>("who"); // the user of setUpServerUsers
    // How many wrong passwords are typed before the right one. The third closes the program, so
    // with 3 the right one is not reached.
    QTest::addColumn<int>("wrongPasswords");
    QTest::addColumn<bool>("running");
    QTest::newRow("three wrong passwords end the program") << "clerk" << 3 << false;
    QTest::newRow("a user without the right to the program is told so") << "viewer" << 0 << false;
    QTest::newRow("a user of the program, after a wrong password") << "clerk" << 1 << true;
}

void TestStartup::serverSignIn()
{
    QFETCH(QString, who);
    QFETCH(int, wrongPasswords);
    QFETCH(bool, running);
    const auto server = useServerSignIn();
    if (!server)
        QSKIP("Sign-in by the server's roles: PostgreSQL with password checks only.");
    const test::ServerUsers users = *server;
    const test::ServerUser user = who == QLatin1String("clerk") ? users.clerk : users.viewer;
    // The wrong attempts come first and the right one last, with the id in capitals. For the row
    // with 1 the list is one wrong and one right attempt; for 0 it is the right one alone.
    QList<test::ServerUser> attempts(wrongPasswords,
                                     test::ServerUser{user.id, QStringLiteral("wrong-password")});
    attempts << test::ServerUser{user.id.toUpper(), user.password};
    test::Messages messages;
    test::Dialogs dialogs;
    dialogs.then(test::answerSignIn(attempts));

    QCOMPARE(Main(options()), running               ? StartupResult::Running
                              : wrongPasswords == 3 ? StartupResult::Failed
                                                    : StartupResult::Ended);
    // The one refusal text; the third says that the program closes, a user without the right is told so.
    QStringList expected(qMin(wrongPasswords, 2), access::texts::kSignInFailed);
    if (wrongPasswords == 3)
        expected << access::texts::kSignInFailedThreeTimes;
    if (who == QLatin1String("viewer"))
        expected << access::texts::kNoModuleRight;
    QCOMPARE(messages.texts(), expected);
    QCOMPARE(bool(mainWindow()), running);
    if (!running) {
        QVERIFY(gstrUserId.isEmpty());
        return;
    }
    QCOMPARE(gstrUserId, users.clerk.id); // as stored, whatever the case typed
    QCOMPARE(gstrLocCode, QStringLiteral("BR1"));
    QCOMPARE(gudtSession.EmployeeCode, QStringLiteral("42"));
    // The program's connection works as the signed-in user's own role.
    QCOMPARE(cnVEK().scalar(QStringLiteral("SELECT current_user")).toString(), users.clerk.id.toLower());
}

void TestStartup::outdatedSchemaEndsWithTheUpgradeMessage()
{
    const auto server = useServerSignIn();
    if (!server)
        QSKIP("Sign-in by the server's roles: PostgreSQL with password checks only.");
    const test::ServerUsers users = *server;
    // Called after the database and its users have been set up, so that the program expects a
    // schema the database does not have yet. The returned object is held until the test ends.
    const auto newer = test::newerProgram();
    test::Messages messages;
    test::Dialogs dialogs;
    dialogs.then(test::answerSignIn({users.clerk}));

    QCOMPARE(Main(options()), StartupResult::Failed);
    QCOMPARE(messages.texts(), QStringList{schemaOutdatedText()});
    QCOMPARE(messages.last().icon, int(vb::Critical));
    QVERIFY(!mainWindow());
    QVERIFY(gstrUserId.isEmpty());
}

void TestStartup::aDatabaseOfALaterReleaseEndsTheStartInWords_data()
{
    QTest::addColumn<bool>("markRaised"); // else a later release's migration is recorded
    QTest::newRow("the database's mark above the program's release") << true;
    QTest::newRow("a migration the program does not know") << false;
}

// The program started on a database of a later release than its own ends with the words that name
// the release to install (on an embedded database before anyone signs in, on a server at the clerk's
// sign-in): no main window, no sweep, and the database records what it recorded before.
void TestStartup::aDatabaseOfALaterReleaseEndsTheStartInWords()
{
    QFETCH(bool, markRaised);
    // Nothing comes back on SQLite either, where the test still runs, without a sign-in. Only a
    // PostgreSQL server that does not check passwords is skipped.
    const auto server = useServerSignIn();
    if (test::currentEngine() == Engine::PostgreSQL && !server)
        QSKIP("Sign-in by the server's roles: PostgreSQL with password checks only.");
    const int later = kProgramRelease + 1;
    // A connection apart from the program's. The program's own source no longer names a user on
    // the server, and the figures must be readable after the start has failed.
    const auto owner = test::extraConnection(QStringLiteral("startup_later_release"));
    DbError e;
    QVERIFY2(markRaised
                 ? owner->exec(QStringLiteral("UPDATE vek_oldest_release SET release_no = ?"), {later}, &e)
                 : owner->exec(
                       QStringLiteral("INSERT INTO vek_migrations (version, name, applied, program_release) "
                                      "VALUES (9900, 'later_release', '2031-01-01 00:00:00', ?)"),
                       {later}, &e),
             qPrintable(e.message()));
    const QString told = markRaised ? dbtext::kLaterReleaseNeeded.arg(later).arg(kProgramRelease)
                                    : dbtext::kUnknownMigration.arg(later)
                                          .arg(QStringLiteral("9900_later_release"))
                                          .arg(kProgramRelease);
    // Packs two facts into one number: 12 migrations and release 3 would give 1203. A migration
    // added or a release changed by the refused start alters the sum.
    const QString recorded = QStringLiteral("SELECT (SELECT COUNT(*) FROM vek_migrations) * 100 + (SELECT "
                                            "release_no FROM vek_oldest_release)");
    // Read after the test's own change, so the comparison at the end covers only what the start
    // itself did.
    const int before = owner->scalar(recorded).toInt();
    test::Messages messages;
    test::Dialogs dialogs;
    // On the embedded database no handler is queued, because the start must fail before a sign-in
    // dialog is shown.
    if (server)
        dialogs.then(test::answerSignIn({server->clerk}));

    QCOMPARE(Main(options()), StartupResult::Failed);
    QCOMPARE(messages.texts(), QStringList{told});
    QCOMPARE(messages.last().icon, int(vb::Critical));
    QVERIFY(!mainWindow());
    QVERIFY(gstrUserId.isEmpty());
    QVERIFY(m_sweeps.isEmpty());
    QCOMPARE(owner->scalar(recorded).toInt(), before);
}

void TestStartup::helpAndVersionAnswerAndEnd_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("answer"); // the first line printed; empty: the program starts
    const QString usage = QStringLiteral("Usage: vekreg [--help] [--version]");
    const QString version =
        QStringLiteral("vekreg: VEK Registration System, Registration Module (1.00.00), release %1")
            .arg(kProgramRelease);
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << usage;
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << usage;
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << version;
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << version;
    // Help is given last here and still wins, so the answer does not depend on the order of the
    // arguments.
    QTest::newRow("help wins over version")
        << QStringList{QStringLiteral("--version"), QStringLiteral("--help")} << usage;
    QTest::newRow("no argument starts") << QStringList{} << QString();
    QTest::newRow("another argument starts") << QStringList{QStringLiteral("-platform")} << QString();
}

// Help and version are printed and the program ends at once: no window, and no database made in the
// user's data folder.
void TestStartup::helpAndVersionAnswerAndEnd()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, answer);
    // The function is asked directly first. Rows without an answer end there; the program is not
    // started for them, as it would go on to open its windows.
    const std::optional<QString> text = commandLineAnswer(arguments);
    QCOMPARE(text.has_value(), !answer.isEmpty());
    if (!text)
        return;
    QCOMPARE(text->section(QLatin1Char('\n'), 0, 0), answer);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no data source set, the program would fall back on its default one, and with no display
    // or platform named it cannot count on a window system. Help and version have to answer before
    // either matters.
    env.remove(QStringLiteral("VEK_DATA_SOURCE"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vekreg"), arguments);
    QVERIFY(p.waitForFinished(test::kWaitMs));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    // The output of the program must be the text of the function to the last character, not just
    // its first line.
    QCOMPARE(QString::fromLocal8Bit(p.readAllStandardOutput()), *text);
    // The data, config and runtime folders all lie below this home and were not created by the
    // test, so anything the program made there, hidden entries included, shows up.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

VEK_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
