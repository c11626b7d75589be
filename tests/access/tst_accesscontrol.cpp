// The access-control component against a real database: first administrator, sign-in, module
// rights, receipts, and how passwords are kept.

#include "TestSupport.h"

#include "access/AccessControl.h"
#include "access/AccessTexts.h"
#include "access/FirstAdminDialog.h"
#include "access/PasswordHash.h"
#include "access/SignInDialog.h"
#include "access/UserStore.h"
#include "shell/VEKDatEnv.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace vek;
using namespace vek::access;

namespace {

// Answers the sign-in dialog with each attempt in turn until it closes; then cancels it.
const auto signInWith = test::answerSignIn;

// The handler it returns runs later, when the dialog opens inside SignIn. It fills in the four
// fields, presses OK once and reports how the dialog ended.
test::Dialogs::Handler firstAdministrator(const QString& user, const QString& location,
                                          const QString& password, const QString& confirmation)
{
    // Captured by copy: the four strings belong to the caller and may be temporaries, gone by the
    // time the dialog calls this.
    return [=](QDialog* d) {
        auto* dialog = qobject_cast<FirstAdminDialog*>(d);
        // Another dialog at this place in the queue is cancelled with a warning that names it, so
        // the test goes on to its own checks instead of waiting in an open dialog.
        if (!dialog) {
            qWarning("expected the first-administrator dialog, got %s", qPrintable(d->objectName()));
            return int(QDialog::Rejected);
        }
        // The picture is taken before the fields are filled, so it shows the empty dialog and none
        // of the test's entries. The folder is made first because saving a pixmap does not create
        // it; the result of saving is not checked, so a failed picture does not fail the test.
        const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(shots);
        dialog->grab().save(shots + QStringLiteral("/frmFirstAdministrator.png"));
        dialog->txtUserId->setText(user);
        dialog->txtLocationCode->setText(location);
        dialog->txtPassword->setText(password);
        dialog->txtConfirm->setText(confirmation);
        // click() runs the dialog's slot before it returns, so the next line can already tell the
        // outcome. Still visible means that the entries were refused, and Rejected then cancels
        // the set-up; a closed dialog passes on its own result.
        dialog->cmdOK->click();
        return dialog->isVisible() ? int(QDialog::Rejected) : dialog->result();
    };
}

// Every text of every row of the component's tables.
QStringList allStoredTexts()
{
    // Flattens the tables into one list, so that a secret can be searched for without naming
    // columns. Selecting * takes in columns added later; a new table has to be added to the list
    // by hand.
    QStringList out;
    for (const char* table : {"security_users", "acLocations", "acModuleRights", "acCashierReceipts"}) {
        QSqlQuery q(cnVEK().database());
        // A table name cannot be bound as a query parameter, so it is put into the text; the names
        // come from the fixed list above. A table that cannot be read stops the set-up, as an
        // empty list would let the search for secrets succeed without having looked.
        if (!cnVEK().exec(q, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table))))
            vek::test::failSetUp(QStringLiteral("cannot read %1").arg(QString::fromLatin1(table)));
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out << q.value(i).toString();
    }
    return out;
}

// Global because a Qt message handler is a plain function and has no object to write to. The test
// that uses it clears it first.
QStringList g_log;
// While installed it takes the place of the usual output: messages go to g_log and are not
// printed.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_log << message;
}

} // namespace

// Qt Test runs the private slots in the order declared; a slot ending in _data supplies the rows
// of the test of the same name. init and cleanup run around each row, so a row starts from a fresh
// database and may add the same users, locations and receipts as the row before.
class TestAccessControl : public QObject
{
    Q_OBJECT

private slots:
    // Hashing is slow by design, and nearly every test here makes or checks hashes; the lowest
    // cost keeps the run short. The setting outlives a test, so a test that raises it must put it
    // back.
    void initTestCase() { setHashCost(HashCost::Minimal); }
    // Rows added here are global: Qt Test repeats the test functions for each of them, and init
    // reads the current engine to decide whether the function applies.
    void initTestCase_data() { test::addEngines(); }
    void init();
    void cleanup();

    void firstStartCreatesTheAdministratorThenSignsIn();
    void firstAdministratorIsChecked_data();
    void firstAdministratorIsChecked();
    void refusedSignInsLookAlike_data();
    void refusedSignInsLookAlike();
    void threeRefusalsEndTheSignIn();
    void dummyHashIsMadeBeforeTheFirstAttempt();
    void everyRefusalPaysForTheHashOfNoUser_data();
    void everyRefusalPaysForTheHashOfNoUser();
    void moduleRights();
    void passwordsAreNeitherStoredNorLogged();
    void outdatedHashIsRenewedAtSignIn();
    void receiptCheck_data();
    void receiptCheck();
    void receiptAmountsFollowTheProgramsOneRule_data();
    void receiptAmountsFollowTheProgramsOneRule();
    void receiptsAndLocationsKeepToWhatIsRecorded_data();
    void receiptsAndLocationsKeepToWhatIsRecorded();
    void withoutConnectionTheComponentRaises();

private:
    void addUser(const QString& user, const QString& location, const QString& password,
                 const QStringList& modules = {kRegistrationModule});

    // Shared with m_control and, in moduleRights, with a second AccessControl, so that both work
    // over the same connection.
    std::shared_ptr<AccessConnection> m_connection;
    std::unique_ptr<AccessControl> m_control;
};

void TestAccessControl::init()
{
    // On PostgreSQL the server checks passwords and keeps the rights: tst_serverroles.
    static const QList<QByteArray> onEveryEngine{"receiptCheck", "receiptAmountsFollowTheProgramsOneRule",
                                                 "receiptsAndLocationsKeepToWhatIsRecorded",
                                                 "withoutConnectionTheComponentRaises"};
    // Skipping in init skips the test function as well. The list holds names as text, so a renamed
    // test must be renamed there too, or it is silently skipped on PostgreSQL; a new test runs on
    // that engine only once it is listed.
    if (test::currentEngine() == Engine::PostgreSQL && !onEveryEngine.contains(QTest::currentTestFunction()))
        QSKIP("The program's own password table serves SQLite only.");
    // The database comes first, then the connection opened on it, then the component that is given
    // the connection.
    test::useFreshDatabase();
    m_connection = std::make_shared<AccessConnection>();
    m_connection->OpenConnection(test::currentDataSource().toString());
    m_control = std::make_unique<AccessControl>();
    m_control->SetConnection(m_connection);
}

void TestAccessControl::cleanup()
{
    // The component is released before the connection it uses, the reverse of the order in init.
    m_control.reset();
    m_connection.reset();
}

// Adds a user through the store, as the administrator "test", with the registration right unless
// other modules are given; pass {} for a user without rights. A failed check in here marks the
// test as failed but returns only from this helper, so the calling test runs on.
void TestAccessControl::addUser(const QString& user, const QString& location, const QString& password,
                                const QStringList& modules)
{
    UserStore store(cnVEK());
    DbError e;
    QVERIFY2(store.addUser(NewUser{user, location, QString(), modules}, password, QStringLiteral("test"), &e),
             qPrintable(e.message()));
}

void TestAccessControl::firstStartCreatesTheAdministratorThenSignsIn()
{
    test::Messages messages;
    test::Dialogs dialogs;
    // Handlers are used up in the order queued: set-up first, sign-in second. The blanks around
    // the id are there to be trimmed, and the sign-in below types it in small letters to show that
    // case does not matter in a user id.
    dialogs.then(firstAdministrator(QStringLiteral(" Admin "), QStringLiteral("HQ"),
                                    QStringLiteral("Correct#Horse1"), QStringLiteral("Correct#Horse1")));
    // Filled by the next handler through a reference, which is valid because that handler runs
    // within SignIn, while this function is still active. It is read before signInWith presses on,
    // as the attempt overwrites the field.
    QString offered;
    dialogs.then([&offered](QDialog* d) {
        // The new administrator's id is filled in already.
        if (auto* dialog = qobject_cast<SignInDialog*>(d))
            offered = dialog->txtUserId->text();
        return signInWith({{QStringLiteral("admin"), QStringLiteral("Correct#Horse1")}})(d);
    });

    SessionRecord session;
    qint32 value = 0;
    qint16 status = 0;
    m_control->SignIn(session, value, status);

    QCOMPARE(dialogs.shown(), 2);
    QCOMPARE(offered, QStringLiteral("Admin"));
    QCOMPARE(messages.count(), 0);
    QCOMPARE(status, qint16(1));
    QCOMPARE(session.UserId, QStringLiteral("Admin")); // as stored: trimmed, its own case
    QCOMPARE(session.LocationCode, QStringLiteral("HQ"));

    // The first administrator gets two rights: the one m_control asks for by default, which opens
    // the registration module, and the administration right checked through the store.
    m_control->CheckModuleRights(session, value, status);
    QCOMPARE(status, qint16(1));
    UserStore store(cnVEK());
    QVERIFY(store.hasRight(QStringLiteral("Admin"), kAdministrationModule));
    // -1 stands for a count that could not be read, so a failed query cannot pass for a number of
    // users.
    QCOMPARE(store.userCount().value_or(-1), 1);

    // A later start goes straight to the sign-in.
    dialogs.then(signInWith({{QStringLiteral("ADMIN"), QStringLiteral("Correct#Horse1")}}));
    m_control->SignIn(session, value, status);
    QCOMPARE(dialogs.shown(), 3);
    QCOMPARE(status, qint16(1));
}

void TestAccessControl::firstAdministratorIsChecked_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    // Each row breaks one rule and keeps the others, so the one message expected can only come
    // from that rule. Here the id is two blanks, which must count as none once trimmed.
    QTest::newRow("no user id") << "  "
                                << "HQ"
                                << "longenough"
                                << "longenough" << texts::kUserIdRequired;
    QTest::newRow("blank inside user id") << "a b"
                                          << "HQ"
                                          << "longenough"
                                          << "longenough" << texts::kUserIdBlanks;
    QTest::newRow("no location") << "admin"
                                 << ""
                                 << "longenough"
                                 << "longenough" << texts::kLocationRequired;
    // A blank within the code gets the same text as a missing code; there is no separate message
    // as there is for the user id.
    QTest::newRow("blank inside location") << "admin"
                                           << "H Q"
                                           << "longenough"
                                           << "longenough" << texts::kLocationRequired;
    // Both entries agree, so only the length is wrong: "short" has 5 characters and is refused,
    // while the 10 of "longenough" pass in the other rows.
    QTest::newRow("short password") << "admin"
                                    << "HQ"
                                    << "short"
                                    << "short" << texts::kPasswordTooShort;
    // The two differ only in the case of the last letter, so the comparison must be exact.
    QTest::newRow("passwords differ") << "admin"
                                      << "HQ"
                                      << "longenough"
                                      << "longenougH" << texts::kPasswordsDiffer;
}

void TestAccessControl::firstAdministratorIsChecked()
{
    QFETCH(QString, user);
    QFETCH(QString, location);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    test::Messages messages;
    test::Dialogs dialogs;
    dialogs.then(firstAdministrator(user, location, password, confirmation)); // refused, then cancelled

    SessionRecord session;
    qint32 value = 0;
    qint16 status = 0;
    m_control->SignIn(session, value, status);

    // Comparing the whole list also shows that checking ends at the first fault: one message, not
    // one for each field.
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.last().title, texts::kFirstAdminTitle);
    QCOMPARE(dialogs.shown(), 1); // no sign-in after a cancelled set-up
    QCOMPARE(status, qint16(0));
    QCOMPARE(UserStore(cnVEK()).userCount().value_or(-1), 0);
}

void TestAccessControl::refusedSignInsLookAlike_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password") << "clerk"
                                    << "Wrong-password1";
    // Unlike the user id, the password must match in case.
    QTest::newRow("password in other case") << "clerk"
                                            << "CLERK-PASSWORD";
    QTest::newRow("unknown user") << "nobody"
                                  << "clerk-password";
    // The password is the right one, so the refusal can only come from the account being disabled.
    QTest::newRow("disabled user") << "former"
                                   << "former-password";
    QTest::newRow("empty password") << "clerk"
                                    << "";
    // Pasted into the SQL text, the quote would close the literal and the condition '1'='1' would
    // hold for every row. Taken as a plain value it is just the name of a user who does not exist.
    QTest::newRow("injection as user") << "x' OR '1'='1"
                                       << "clerk-password";
}

void TestAccessControl::refusedSignInsLookAlike()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    addUser(QStringLiteral("clerk"), QStringLiteral("BR1"), QStringLiteral("clerk-password"));
    addUser(QStringLiteral("former"), QStringLiteral("BR1"), QStringLiteral("former-password"));
    QVERIFY(UserStore(cnVEK()).setActive(QStringLiteral("former"), false, QStringLiteral("test")));

    test::Messages messages;
    test::Dialogs dialogs;
    // One attempt, then the dialog is cancelled, which is why exactly one message is expected
    // below.
    dialogs.then(signInWith({{user, password}}));
    SessionRecord session;
    qint32 value = 0;
    qint16 status = 0;
    m_control->SignIn(session, value, status);

    // All rows share these checks: whatever the reason, the text, title, icon and button are the
    // same, and the session names no user, so nothing tells a wrong password from an unknown or
    // disabled user.
    QCOMPARE(status, qint16(0));
    QVERIFY(session.UserId.isEmpty());
    QCOMPARE(messages.count(), 1);
    const MessageRecord m = messages.last();
    QCOMPARE(m.text, texts::kSignInFailed);
    QCOMPARE(m.title, texts::kSignInTitle);
    QCOMPARE(m.icon, int(vb::Critical));
    QCOMPARE(m.buttons, int(vb::OKOnly));
}

void TestAccessControl::threeRefusalsEndTheSignIn()
{
    addUser(QStringLiteral("clerk"), QStringLiteral("BR1"), QStringLiteral("clerk-password"));
    test::Messages messages;
    test::Dialogs dialogs;
    // The fourth attempt, right as it is, never comes: the dialog has closed after three.
    dialogs.then(signInWith({{QStringLiteral("clerk"), QStringLiteral("a")},
                             {QStringLiteral("clerk"), QStringLiteral("b")},
                             {QStringLiteral("clerk"), QStringLiteral("c")},
                             {QStringLiteral("clerk"), QStringLiteral("clerk-password")}}));
    SessionRecord session;
    qint32 value = 0;
    qint16 status = 0;
    m_control->SignIn(session, value, status);
    // Closing after three refusals has a status of its own, distinct from the 0 of a cancelled
    // dialog, and value carries the number of attempts.
    QCOMPARE(status, qint16(AccessControl::TooManyAttempts));
    QCOMPARE(value, 3);
    // The third refusal says that the program ends; none says which of user and password was wrong.
    QCOMPARE(messages.texts(),
             (QStringList{texts::kSignInFailed, texts::kSignInFailed, texts::kSignInFailedThreeTimes}));
    QCOMPARE(messages.last().title, texts::kSignInTitle);
    QCOMPARE(messages.last().icon, int(vb::Critical));

    // A right password after two wrong ones signs in.
    messages.clear();
    dialogs.then(signInWith({{QStringLiteral("clerk"), QStringLiteral("a")},
                             {QStringLiteral("clerk"), QStringLiteral("b")},
                             {QStringLiteral("clerk"), QStringLiteral("clerk-password")}}));
    // The same component and session are used again: the three refusals did not lock the user out,
    // and counting starts afresh. FailedAttempts is therefore 2 and not 3 + 2 = 5.
    m_control->SignIn(session, value, status);
    QCOMPARE(status, qint16(1));
    QCOMPARE(session.FailedAttempts, 2);
    QCOMPARE(session.UserId, QStringLiteral("clerk"));
    QCOMPARE(session.LocationCode, QStringLiteral("BR1"));
}

void TestAccessControl::dummyHashIsMadeBeforeTheFirstAttempt()
{
    // Made on the first unknown user's attempt, the hash of no user would make that attempt take
    // longer than a known user's and so tell that the user does not exist.
    addUser(QStringLiteral("clerk"), QStringLiteral("BR1"), QStringLiteral("clerk-password"));
    // The hash is kept for the whole process, so an earlier test may have made it already. It is
    // dropped here, and the next line makes sure of that, or the test would prove nothing.
    forgetDummyHashes();
    QVERIFY(!dummyHashReady());
    test::Messages messages;
    test::Dialogs dialogs;
    bool readyWhenAsked = false;
    dialogs.then([&readyWhenAsked](QDialog* d) {
        // Read while the dialog is open and before an attempt is made. After SignIn it would be
        // too late, since the unknown user's attempt needs the hash and would have made it by
        // then.
        readyWhenAsked = dummyHashReady();
        return signInWith({{QStringLiteral("nobody"), QStringLiteral("any-password")}})(d);
    });
    SessionRecord session;
    qint32 value = 0;
    qint16 status = 0;
    m_control->SignIn(session, value, status);
    QVERIFY(readyWhenAsked);
    QCOMPARE(messages.texts(), QStringList{texts::kSignInFailed});
}

void TestAccessControl::moduleRights()
{
    addUser(QStringLiteral("reader"), QStringLiteral("BR1"), QStringLiteral("reader-password"), {});
    addUser(QStringLiteral("clerk"), QStringLiteral("BR1"), QStringLiteral("clerk-password"));
    UserStore store(cnVEK());
    test::Messages messages;

    // The status, and " told" when the user was told that the right is missing.
    auto rightsOf = [this, &messages](const QString& user) {
        messages.clear();
        SessionRecord session;
        session.UserId = user;
        qint32 value = 0;
        // Starts at -1, which is neither answer, so a call that left the status alone would show
        // up as "-1" in the comparison.
        qint16 status = -1;
        m_control->CheckModuleRights(session, value, status);
        const bool told = messages.texts() == QStringList{texts::kNoModuleRight} &&
                          messages.last().title == texts::kSignInTitle;
        return QString::number(status) + (told ? QStringLiteral(" told") : QString());
    };
    QCOMPARE(rightsOf(QStringLiteral("reader")), QStringLiteral("0 told"));
    QCOMPARE(rightsOf(QStringLiteral("clerk")), QStringLiteral("1"));
    QCOMPARE(rightsOf(QStringLiteral("CLERK")), QStringLiteral("1"));
    QCOMPARE(rightsOf(QString()), QStringLiteral("0")); // nobody signed in: nothing to tell
    QCOMPARE(rightsOf(QStringLiteral("nobody")), QStringLiteral("0 told"));

    QVERIFY(store.grant(QStringLiteral("reader"), kRegistrationModule, QStringLiteral("test")));
    QCOMPARE(rightsOf(QStringLiteral("reader")), QStringLiteral("1"));
    QVERIFY(store.revoke(QStringLiteral("clerk"), kRegistrationModule));
    QCOMPARE(rightsOf(QStringLiteral("clerk")), QStringLiteral("0 told"));
    // Granted again after the revoke, so that the disabled account is the only reason left for the
    // refusal that follows.
    QVERIFY(store.grant(QStringLiteral("clerk"), kRegistrationModule, QStringLiteral("test")));
    QVERIFY(store.setActive(QStringLiteral("clerk"), false, QStringLiteral("test")));
    QCOMPARE(rightsOf(QStringLiteral("clerk")), QStringLiteral("0 told")); // a disabled user holds no right

    // A right of another module does not open this one.
    AccessControl adminTool(kAdministrationModule);
    adminTool.SetConnection(m_connection);
    SessionRecord session;
    // "reader" was granted the registration right above and passed with it, so the 0 here comes
    // from the other module alone.
    session.UserId = QStringLiteral("reader");
    qint32 value = 0;
    qint16 status = -1;
    adminTool.CheckModuleRights(session, value, status);
    QCOMPARE(status, qint16(0));
}

void TestAccessControl::passwordsAreNeitherStoredNorLogged()
{
    const QString adminPassword = QStringLiteral("Adm1n-Secret-%%");
    const QString clerkPassword = QStringLiteral("Cl3rk-Secret-&&");
    g_log.clear();
    // Installed before the first sign-in, so that creating the administrator, a refused attempt, a
    // successful one and two additions by the store are all captured.
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);

    test::Messages messages;
    test::Dialogs dialogs;
    dialogs.then(
        firstAdministrator(QStringLiteral("admin"), QStringLiteral("HQ"), adminPassword, adminPassword));
    // The wrong attempt comes first on purpose: a mistyped password is close to the real one and
    // must not be stored or logged either.
    dialogs.then(signInWith(
        {{QStringLiteral("admin"), QStringLiteral("typo")}, {QStringLiteral("admin"), adminPassword}}));
    SessionRecord session;
    qint32 value = 0;
    qint16 status = 0;
    m_control->SignIn(session, value, status);
    addUser(QStringLiteral("clerk"), QStringLiteral("HQ"), clerkPassword);
    // Has the same password as "clerk", so that the two hashes can be compared further down.
    addUser(QStringLiteral("twin"), QStringLiteral("HQ"), clerkPassword);
    // Put back before the first check of this function, because a failed check returns at once and
    // would leave the capture in place for the tests that follow.
    qInstallMessageHandler(previous);
    QCOMPARE(status, qint16(1));

    const QStringList stored = allStoredTexts();
    for (const QString& text : stored)
        for (const QString& secret : {adminPassword, clerkPassword, QStringLiteral("typo")})
            QVERIFY2(!text.contains(secret), qPrintable(text));
    // The log must be free of hashes as well as passwords, hence the extra "$argon2". as_const
    // keeps the loop from detaching, that is copying, the shared list.
    for (const QString& line : std::as_const(g_log))
        for (const QString& secret :
             {adminPassword, clerkPassword, QStringLiteral("typo"), QStringLiteral("$argon2")})
            QVERIFY2(!line.contains(secret), qPrintable(line));

    QSqlQuery q(cnVEK().database());
    QVERIFY(cnVEK().exec(q, QStringLiteral("SELECT name, vPasswordHash FROM security_users ORDER BY name")));
    QHash<QString, QString> hashes;
    while (q.next()) {
        QVERIFY2(q.value(1).toString().startsWith(QLatin1String("$argon2id$")),
                 qPrintable(q.value(1).toString()));
        hashes.insert(q.value(0).toString(), q.value(1).toString());
    }
    // admin, clerk and twin; "typo" belonged to an attempt and made no user.
    QCOMPARE(hashes.size(), 3);
    QVERIFY(hashes.value(QStringLiteral("clerk")) != hashes.value(QStringLiteral("twin"))); // own salt each
    QVERIFY(verifyPassword(hashes.value(QStringLiteral("twin")), clerkPassword));
    // A blank at the end counts: passwords are not trimmed as user ids are.
    QVERIFY(!verifyPassword(hashes.value(QStringLiteral("twin")), clerkPassword + QLatin1Char(' ')));
}

// The admin tool signs in through the store alone: a known user's refusal must cost what an
// unknown user's does, the making of the hash of no user (the first time in a process) included.
void TestAccessControl::everyRefusalPaysForTheHashOfNoUser_data()
{
    QTest::addColumn<QString>("user");
    QTest::newRow("a known user, wrong password") << "clerk";
    QTest::newRow("an unknown user") << "nobody-at-all";
}

void TestAccessControl::everyRefusalPaysForTheHashOfNoUser()
{
    QFETCH(QString, user);
    addUser(QStringLiteral("clerk"), QStringLiteral("BR1"), QStringLiteral("clerk-password"));
    UserStore store(cnVEK());
    // Dropped after addUser, so that nothing done while adding the user can have made it; only
    // authenticate is left to do so.
    forgetDummyHashes();
    QVERIFY(!store.authenticate(user, QStringLiteral("wrong-password")));
    QVERIFY(dummyHashReady());
}

void TestAccessControl::outdatedHashIsRenewedAtSignIn()
{
    addUser(QStringLiteral("clerk"), QStringLiteral("BR1"), QStringLiteral("clerk-password"));
    const QString before =
        cnVEK()
            .scalar(QStringLiteral("SELECT vPasswordHash FROM security_users WHERE name = 'clerk'"))
            .toString();
    // The stored hash was made at the minimal cost, so raising the setting makes it outdated.
    // authenticate must run while the higher cost applies, since the new hash is made at the cost
    // then set.
    setHashCost(HashCost::Interactive);
    QVERIFY(needsRehash(before));
    UserStore store(cnVEK());
    const auto user = store.authenticate(QStringLiteral("clerk"), QStringLiteral("clerk-password"));
    // Lowered again before the results are checked, so that a failure there does not leave the
    // later tests with the slow setting.
    setHashCost(HashCost::Minimal);
    QVERIFY(user.has_value());
    const QString after =
        cnVEK()
            .scalar(QStringLiteral("SELECT vPasswordHash FROM security_users WHERE name = 'clerk'"))
            .toString();
    QVERIFY(after != before);
    // The cost is written in the hash itself: m=65536 is memory in KiB, that is 64 MiB. The new
    // hash must carry the raised cost, and still match the same password.
    QVERIFY(after.startsWith(QLatin1String("$argon2id$v=19$m=65536")));
    QVERIFY(verifyPassword(after, QStringLiteral("clerk-password")));
}

// A receipt the cashier recorded is found for a session of the location it was recorded for (in any
// letters); for another location's session, or one recorded for no location, the check says so and
// gives no amount: the receipt opens no application there.
void TestAccessControl::receiptCheck_data()
{
    QTest::addColumn<QString>("sessionAt");
    QTest::addColumn<QString>("receiptNo");
    QTest::addColumn<qint32>("result");
    QTest::addColumn<QVariant>("amount");
    const auto found = qint32(AccessControl::ReceiptFound);
    const auto elsewhere = qint32(AccessControl::ReceiptOfAnotherLocation);
    // The number is typed with a blank in front and in small letters and still finds RC-100.
    QTest::newRow("its location: found") << "BR1"
                                         << " rc-100" << found << QVariant(2500.0);
    QTest::newRow("its location in other letters: found") << " br1 "
                                                          << "RC-100" << found << QVariant(2500.0);
    QTest::newRow("another location: issued elsewhere") << "BR2"
                                                        << "RC-100" << elsewhere << QVariant();
    QTest::newRow("a session without a location: issued elsewhere") << ""
                                                                    << "RC-100" << elsewhere << QVariant();
    QTest::newRow("recorded for no location: issued elsewhere") << "BR1"
                                                                << "RC-0" << elsewhere << QVariant();
    QTest::newRow("not recorded: not found") << "BR1"
                                             << "RC-101" << qint32(3) << QVariant();
}

void TestAccessControl::receiptCheck()
{
    QFETCH(QString, sessionAt);
    QFETCH(QString, receiptNo);
    QFETCH(qint32, result);
    QFETCH(QVariant, amount);
    UserStore store(cnVEK());
    QVERIFY(store.addLocation(QStringLiteral("BR1"), QStringLiteral("Branch 1"), QStringLiteral("admin")));
    QVERIFY(store.recordReceipt(Receipt{QStringLiteral("RC-100"), QStringLiteral("BR1"), 2500,
                                        QDate(2024, 3, 1), QStringLiteral("Builder Ltd")},
                                QStringLiteral("cashier")));
    DbError e;
    // "rc-100 " is the same receipt as RC-100 once trimmed and compared without case, so it is
    // refused as a duplicate. The amount of 1 must not replace the 2500 that the rows expect.
    QVERIFY(
        !store.recordReceipt(Receipt{QStringLiteral("rc-100 "), QStringLiteral("BR1"), 1, QDate(), QString()},
                             QStringLiteral("cashier"), &e));
    QCOMPARE(e.kind, DbErrorKind::DuplicateKey);
    // Written by SQL because the store refuses a receipt without a location; the column is left
    // null here.
    test::sql(QStringLiteral("INSERT INTO acCashierReceipts (vReceiptNo, nAmount) VALUES ('RC-0', 10)"));

    SessionRecord session;
    session.LocationCode = sessionAt;
    qint32 value = 0;
    // Starts with an amount, so that a refused receipt passes only if the check clears it to null.
    QVariant given = 1.0;
    QCOMPARE(m_control->CheckReceiptNo(session, receiptNo, value, given), result);
    QCOMPARE(given, amount);
}

// The amount typed for a receipt (as the admin tool takes it) -> the amount stored, or refused:
// the program's one limit of amounts, and cents, as both engines keep them, and no more.
void TestAccessControl::receiptAmountsFollowTheProgramsOneRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored"); // null: refused
    const QVariant refused;
    QTest::newRow("whole units") << "1500" << QVariant(1500.0);
    QTest::newRow("cents") << "1500.50" << QVariant(1500.5);
    QTest::newRow("tenths") << "0.5" << QVariant(0.5);
    QTest::newRow("a cent") << "0.01" << QVariant(0.01);
    QTest::newRow("a half cent, which the column would round up") << "0.005" << refused;
    QTest::newRow("a third decimal, which the column would round up") << "12.345" << refused;
    QTest::newRow("a third decimal, which the column would round down") << "12.344" << refused;
    // The digits typed are counted, not the value: 12.340 equals 12.34 but has three decimals.
    QTest::newRow("a third decimal that is zero") << "12.340" << refused;
    // Fifteen nines lie below 2^53 (9007199254740992), up to which a double holds every whole
    // number exactly.
    QTest::newRow("the largest amount") << "999999999999999" << QVariant(999999999999999.0);
    QTest::newRow("one more than the largest") << "1000000000000000" << refused;
    // Above 2^53 doubles here are 2 apart: 9999999999999997 would become 9999999999999996, another
    // amount than the one typed.
    QTest::newRow("past the limit, where a double loses units") << "9999999999999997" << refused;
    QTest::newRow("past the column") << "12345678901234567890" << refused;
    QTest::newRow("an exponent") << "1e3" << refused;
    QTest::newRow("a sign") << "-5" << refused;
    QTest::newRow("words") << "ten" << refused;
}

void TestAccessControl::receiptAmountsFollowTheProgramsOneRule()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    const auto amount = readAmount(typed);
    QCOMPARE(amount.has_value(), !stored.isNull());
    // For a refused amount the test ends here; there is nothing to store.
    if (!amount)
        return;
    UserStore store(cnVEK());
    DbError e;
    QVERIFY(store.addLocation(QStringLiteral("BR1"), QStringLiteral("Branch 1"), QStringLiteral("admin")));
    QVERIFY2(store.recordReceipt(
                 Receipt{QStringLiteral("RC-1"), QStringLiteral("BR1"), *amount, QDate(), QString()},
                 QStringLiteral("cashier"), &e),
             qPrintable(e.message()));
    QCOMPARE(store.receipt(QStringLiteral("RC-1"))->amount, stored.toDouble());
}

// What the store records is checked against what is recorded: a receipt only under a location
// there is and in whole cents, a location only once (its name stays), whoever asks.
void TestAccessControl::receiptsAndLocationsKeepToWhatIsRecorded_data()
{
    QTest::addColumn<QString>("what"); // "receipt" or "location"
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("refusal"); // empty: recorded
    QTest::newRow("a receipt under a recorded location") << "receipt"
                                                         << "br1" << 12.34 << "";
    QTest::newRow("a receipt under a location not recorded")
        << "receipt"
        << "ZZ" << 12.34 << texts::kUnknownLocation.arg(QStringLiteral("ZZ"));
    QTest::newRow("a receipt under no location") << "receipt"
                                                 << " " << 12.34 << texts::kReceiptLocationRequired;
    QTest::newRow("a receipt of a half cent") << "receipt"
                                              << "BR1" << 0.005 << texts::kAmountInvalid;
    // The amount reaches the store as a number, not through readAmount, so the store must check
    // the decimals itself.
    QTest::newRow("a receipt with a third decimal") << "receipt"
                                                    << "BR1" << 12.345 << texts::kAmountInvalid;
    QTest::newRow("a new location") << "location"
                                    << "BR2" << 0.0 << "";
    // The refusal names the location as recorded, BR1 and Branch 1, not the "br1" and "Renamed"
    // that were offered.
    QTest::newRow("a location recorded already, in another case")
        << "location"
        << "br1" << 0.0 << texts::kLocationExists.arg(QStringLiteral("BR1"), QStringLiteral("Branch 1"));
}

void TestAccessControl::receiptsAndLocationsKeepToWhatIsRecorded()
{
    QFETCH(QString, what);
    QFETCH(QString, code);
    QFETCH(double, amount);
    QFETCH(QString, refusal);
    UserStore store(cnVEK());
    QVERIFY(store.addLocation(QStringLiteral("BR1"), QStringLiteral("Branch 1"), QStringLiteral("admin")));
    DbError e;
    const bool done =
        what == QLatin1String("receipt")
            ? store.recordReceipt(Receipt{QStringLiteral("RC-1"), code, amount, QDate(), QString()},
                                  QStringLiteral("cashier"), &e)
            : store.addLocation(code, QStringLiteral("Renamed"), QStringLiteral("admin"), &e);
    QCOMPARE(done, refusal.isEmpty());
    if (!done)
        QCOMPARE(e.userText(), refusal);
    // One receipt if a receipt was accepted, otherwise none: a refusal must leave no row behind,
    // and a location adds none.
    QCOMPARE(test::number(QStringLiteral("SELECT COUNT(*) FROM acCashierReceipts")),
             qint64(what == QLatin1String("receipt") && done ? 1 : 0));
    // Holds for every row: even when "br1" is offered under the name "Renamed", the first name
    // stays.
    QCOMPARE(test::sql(QStringLiteral("SELECT vLocName FROM acLocations WHERE cpLocCode = 'BR1'")).toString(),
             QStringLiteral("Branch 1"));
    // The receipt was given "br1", but the location's recorded spelling is what gets stored.
    if (done && what == QLatin1String("receipt"))
        QCOMPARE(test::sql(QStringLiteral("SELECT cpLocCode FROM acCashierReceipts")).toString(),
                 QStringLiteral("BR1"));
}

void TestAccessControl::withoutConnectionTheComponentRaises()
{
    // A component of its own, as the one made by init already has an open connection. Three cases
    // follow: no connection set, a connection set but not opened, and a data source that cannot be
    // understood. Each must raise AccessError rather than return a status.
    AccessControl control;
    SessionRecord session;
    qint32 value = 0;
    qint16 status = 0;
    QVERIFY_THROWS_EXCEPTION(AccessError, control.SignIn(session, value, status));
    // The exception left the caller's status at 0, so a caller that goes on to read it does not
    // find a successful sign-in.
    QCOMPARE(status, qint16(0));
    auto closed = std::make_shared<AccessConnection>();
    control.SetConnection(closed);
    QString receipt = QStringLiteral("RC-1");
    QVariant result;
    QVERIFY_THROWS_EXCEPTION(AccessError, control.CheckReceiptNo(session, receipt, value, result));

    AccessConnection bad;
    QVERIFY_THROWS_EXCEPTION(AccessError, bad.OpenConnection(QStringLiteral("nonsense:xyz")));
}

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header; its meta-object code needs the class definition in the same unit.
VEK_TEST_MAIN(TestAccessControl)
#include "tst_accesscontrol.moc"
