// A clerk at work whom an administrator disables, or whose password he changes: the program tells
// him once, in plain words, and Masters -> Exit ends it.

#include "EveryWindow.h"
#include "TestSupport.h"
#include "WindowDriver.h"
#include "tests/masters/MasterDriver.h"

#include "access/RoleStore.h"
#include "platform/db/ServerRoles.h"
#include "shell/MDIVekReg.h"
#include "shell/Main.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QTemporaryDir>

namespace vek::test {

class TestSignedOut : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addServerEngineOnly(); }
    void initTestCase()
    {
        everyWindowName();
        if (const QString why =
                serverUsersUnavailable(QStringLiteral("The server signs users in and ends their sessions"));
            !why.isEmpty())
            QSKIP(qPrintable(why));
    }
    void init();
    void cleanup();

    void aWithdrawnSignInIsToldOnceAndExitEnds_data();
    void aWithdrawnSignInIsToldOnceAndExitEnds();

private:
    ServerUsers m_users;
    std::unique_ptr<QTemporaryDir> m_lockDir;
};

void TestSignedOut::init()
{
    useFreshDatabase();
    Connection::clearSessionLogin();
    session::setSignInValues(QString(), QString());
    gudtSession = SessionRecord();
    m_users = setUpServerUsers();
    m_lockDir = std::make_unique<QTemporaryDir>();
}

void TestSignedOut::cleanup()
{
    EndProgram();
    qunsetenv("VEK_DATA_SOURCE");
    Connection::clearSessionLogin();
    dropServerRoles();
}

void TestSignedOut::aWithdrawnSignInIsToldOnceAndExitEnds_data()
{
    QTest::addColumn<QString>("change"); // the administrator's command
    QTest::newRow("disabled: his sessions end at once") << "disable-user";
    QTest::newRow("a new password: his next session is refused") << "set-password";
}

void TestSignedOut::aWithdrawnSignInIsToldOnceAndExitEnds()
{
    QFETCH(QString, change);
    // The clerk starts the program and signs in; the start-up's sweep opens its connection.
    const DataSource program = userlessDataSource();
    qputenv("VEK_DATA_SOURCE", program.toString().toUtf8());
    VEKDatEnv::instance().setDataSource(program);
    Messages boxes;
    {
        Dialogs signIn;
        signIn.then(answerSignIn({m_users.clerk}));
        StartupOptions start;
        start.lockDirectory = m_lockDir->path();
        QCOMPARE(Main(start), StartupResult::Running);
    }
    QVERIFY2(boxes.count() == 0, qPrintable(boxes.texts().join(u'\n')));
    QVERIFY(mainWindow() && mainWindow()->isVisible());

    // He types a new status in a Masters window; meanwhile the administrator changes him.
    QAction* statuses = mainWindow()->findChild<QAction*>(QStringLiteral("mnuregStatusMstr"));
    QVERIFY(statuses);
    statuses->trigger();
    auto* w = qobject_cast<frmGridMaster*>(mainWindow()->openInstance(QStringLiteral("frmRegStatus")));
    QVERIFY(w);
    MasterDriver m(w);
    m.click("cmdNew");
    QVERIFY(m.typeNew(w->config().descField, QStringLiteral("Status X")));
    const ToolRun r =
        runTool(QStringLiteral("vekreg-admin"),
                {QStringLiteral("--data-source"), program.toString(), QStringLiteral("--password-stdin"),
                 QStringLiteral("--admin"), m_users.chief.id, change, m_users.clerk.id},
                {m_users.chief.password, QStringLiteral("renewed-password")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // A new password leaves his session as it is: the change shows at his next new session, which
    // a lost connection asks for.
    if (change == QLatin1String("set-password"))
        cnVEK().close();

    // His Save: one message, in plain words; nothing stored.
    m.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{dbtext::kLoginWithdrawn});
    Connection owner(QStringLiteral("signed_out_check"), currentDataSource());
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM regStatus WHERE vStatusDesc = 'Status X'"), {}, &owner)
                 .toInt(),
             0);
    boxes.clear();
    // His next Save, a moment later, is refused in the same words.
    settle();
    m.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{dbtext::kLoginWithdrawn});
    boxes.clear();

    // Masters -> Exit ends the program: the window with the typing no longer keeps it open.
    QAction* exit = mainWindow()->findChild<QAction*>(QStringLiteral("mnuRegistrationExit"));
    QVERIFY(exit);
    exit->trigger();
    settle();
    QVERIFY2(boxes.count() == 0, qPrintable(boxes.texts().join(u'\n')));
    QVERIFY(!mainWindow() || !mainWindow()->isVisible());
}

} // namespace vek::test

using vek::test::TestSignedOut;
VEK_TEST_MAIN(TestSignedOut)
#include "tst_signedout.moc"
