// The admin tool vekreg-admin, run as a user runs it, against a test database.

#include "TestSupport.h"

#include "access/AccessTexts.h"
#include "access/PasswordHash.h"
#include "access/UserStore.h"
#include "shell/VEKDatEnv.h"

#include <QProcess>

using namespace vek;
using namespace vek::access;

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class TestVekregAdmin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addEngines(); }
    void init() { test::useFreshDatabase(); }

    void firstUserNeedsNoSignInAndBecomesAdministrator();
    void everyOtherCommandNeedsAnAdministrator_data();
    void everyOtherCommandNeedsAnAdministrator();
    void administration();
    void refusesInputAtTheEdges_data();
    void refusesInputAtTheEdges();
    void userIdsCompareInOneNormalForm();

private:
    Run run(const QStringList& args, const QStringList& stdinLines);
    // The first administrator "chief" (password "chief-password") at HQ.
    static void createChief(UserStore& store);
};

Run TestVekregAdmin::run(const QStringList& args, const QStringList& stdinLines)
{
    QProcess p;
    p.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/vekreg-admin"));
    p.setArguments(QStringList{QStringLiteral("--data-source"), test::currentDataSource().toString(),
                               QStringLiteral("--password-stdin")} +
                   args);
    p.start();
    p.write((stdinLines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        qFatal("vekreg-admin did not finish");
    return Run{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
               QString::fromUtf8(p.readAllStandardError())};
}

void TestVekregAdmin::createChief(UserStore& store)
{
    bool created = false;
    QVERIFY(store.createFirstAdministrator(QStringLiteral("chief"), QStringLiteral("HQ"),
                                           QStringLiteral("chief-password"), &created));
    QVERIFY(created);
}

void TestVekregAdmin::firstUserNeedsNoSignInAndBecomesAdministrator()
{
    Run r = run({QStringLiteral("list-users")}, {});
    QCOMPARE(r.exitCode, 3);
    r = run({QStringLiteral("add-user"), QStringLiteral("chief"), QStringLiteral("--location"),
             QStringLiteral("HQ")},
            {QStringLiteral("short")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(texts::kPasswordTooShort), qPrintable(r.err));

    r = run({QStringLiteral("add-user"), QStringLiteral("chief"), QStringLiteral("--location"),
             QStringLiteral("HQ")},
            {QStringLiteral("chief-password")});
    QCOMPARE(r.exitCode, 0);
    UserStore store(cnVEK());
    const auto chief = store.user(QStringLiteral("chief"));
    QVERIFY(chief.has_value());
    QCOMPARE(chief->locationCode, QStringLiteral("HQ"));
    QVERIFY(chief->modules.contains(kRegistrationModule));
    QVERIFY(chief->modules.contains(kAdministrationModule));
    QVERIFY(store.authenticate(QStringLiteral("chief"), QStringLiteral("chief-password")).has_value());

    r = run({QStringLiteral("list-users")}, {});
    QCOMPARE(r.exitCode, 1); // from now on only with --admin
}

void TestVekregAdmin::everyOtherCommandNeedsAnAdministrator_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password") << "chief"
                                    << "wrong-password";
    QTest::newRow("unknown user") << "nobody"
                                  << "chief-password";
    QTest::newRow("not an administrator") << "clerk"
                                          << "clerk-password";
    QTest::newRow("disabled administrator") << "deputy"
                                            << "deputy-password";
}

void TestVekregAdmin::everyOtherCommandNeedsAnAdministrator()
{
    QFETCH(QString, who);
    QFETCH(QString, password);
    UserStore store(cnVEK());
    bool created = false;
    QVERIFY(store.createFirstAdministrator(QStringLiteral("chief"), QStringLiteral("HQ"),
                                           QStringLiteral("chief-password"), &created));
    QVERIFY(store.addUser(NewUser{QStringLiteral("clerk"), QStringLiteral("HQ"), {}, {kRegistrationModule}},
                          QStringLiteral("clerk-password"), QStringLiteral("chief")));
    QVERIFY(
        store.addUser(NewUser{QStringLiteral("deputy"), QStringLiteral("HQ"), {}, {kAdministrationModule}},
                      QStringLiteral("deputy-password"), QStringLiteral("chief")));
    QVERIFY(store.setActive(QStringLiteral("deputy"), false, QStringLiteral("chief")));

    const Run r = run({QStringLiteral("--admin"), who, QStringLiteral("add-user"), QStringLiteral("intruder"),
                       QStringLiteral("--location"), QStringLiteral("HQ")},
                      {password, QStringLiteral("intruder-password")});
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.err.trimmed(), texts::kSignInFailed);
    QVERIFY(!store.user(QStringLiteral("intruder")).has_value());
}

void TestVekregAdmin::administration()
{
    UserStore store(cnVEK());
    bool created = false;
    QVERIFY(store.createFirstAdministrator(QStringLiteral("chief"), QStringLiteral("HQ"),
                                           QStringLiteral("chief-password"), &created));
    const QStringList asChief{QStringLiteral("--admin"), QStringLiteral("CHIEF")};
    const QString chiefPassword = QStringLiteral("chief-password");

    Run r = run(asChief + QStringList{QStringLiteral("add-user"), QStringLiteral("clerk"),
                                      QStringLiteral("--location"), QStringLiteral("BR2"),
                                      QStringLiteral("--employee"), QStringLiteral("42")},
                {chiefPassword, QStringLiteral("clerk-password")});
    QCOMPARE(r.exitCode, 0);
    auto clerk = store.user(QStringLiteral("clerk"));
    QVERIFY(clerk.has_value());
    QCOMPARE(clerk->locationCode, QStringLiteral("BR2"));
    QCOMPARE(clerk->employeeCode, QStringLiteral("42"));
    QCOMPARE(clerk->modules, QStringList{kRegistrationModule});
    QVERIFY(store.authenticate(QStringLiteral("clerk"), QStringLiteral("clerk-password")).has_value());

    r = run(asChief + QStringList{QStringLiteral("add-user"), QStringLiteral("clerk"),
                                  QStringLiteral("--location"), QStringLiteral("BR2")},
            {chiefPassword, QStringLiteral("other-password")});
    QCOMPARE(r.exitCode, 3); // a user id is taken once

    r = run(asChief + QStringList{QStringLiteral("set-password"), QStringLiteral("clerk")},
            {chiefPassword, QStringLiteral("new-clerk-password")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(!store.authenticate(QStringLiteral("clerk"), QStringLiteral("clerk-password")).has_value());
    QVERIFY(store.authenticate(QStringLiteral("clerk"), QStringLiteral("new-clerk-password")).has_value());

    r = run(asChief + QStringList{QStringLiteral("disable-user"), QStringLiteral("clerk")}, {chiefPassword});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(!store.authenticate(QStringLiteral("clerk"), QStringLiteral("new-clerk-password")).has_value());
    r = run(asChief + QStringList{QStringLiteral("enable-user"), QStringLiteral("clerk")}, {chiefPassword});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(store.authenticate(QStringLiteral("clerk"), QStringLiteral("new-clerk-password")).has_value());
    r = run(asChief + QStringList{QStringLiteral("disable-user"), QStringLiteral("chief")}, {chiefPassword});
    QCOMPARE(r.exitCode, 3); // the last way in stays open

    r = run(asChief + QStringList{QStringLiteral("revoke"), QStringLiteral("clerk")}, {chiefPassword});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(!store.hasRight(QStringLiteral("clerk"), kRegistrationModule));
    r = run(asChief + QStringList{QStringLiteral("grant"), QStringLiteral("clerk"), QStringLiteral("admin")},
            {chiefPassword});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(store.hasRight(QStringLiteral("clerk"), kAdministrationModule));
    r = run(asChief + QStringList{QStringLiteral("grant"), QStringLiteral("nobody")}, {chiefPassword});
    QCOMPARE(r.exitCode, 3);

    r = run(asChief + QStringList{QStringLiteral("add-receipt"), QStringLiteral("RC-7"),
                                  QStringLiteral("--amount"), QStringLiteral("1500.50"),
                                  QStringLiteral("--date"), QStringLiteral("2024-02-29")},
            {chiefPassword});
    QCOMPARE(r.exitCode, 0);
    const auto receipt = store.receipt(QStringLiteral("rc-7"));
    QVERIFY(receipt.has_value());
    QCOMPARE(receipt->amount, 1500.50);
    QCOMPARE(receipt->date, QDate(2024, 2, 29));
    QCOMPARE(receipt->locationCode, QStringLiteral("HQ")); // the administrator's office by default

    r = run(asChief + QStringList{QStringLiteral("list-users")}, {chiefPassword});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("chief\tHQ\tactive\tADMIN,REG"),
                          QStringLiteral("clerk\tBR2\tactive\tADMIN")}));
    QVERIFY(!r.out.contains(QLatin1String("argon2")));

    const QVariant hash =
        cnVEK().scalar(QStringLiteral("SELECT vPasswordHash FROM security_users WHERE name = 'clerk'"));
    QVERIFY(hash.toString().startsWith(QLatin1String("$argon2id$")));
}

void TestVekregAdmin::refusesInputAtTheEdges_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("password"); // the new user's, for add-user
    QTest::addColumn<QString>("message");
    const QString receipt = QStringLiteral("add-receipt");
    const QString amount = QStringLiteral("--amount");
    auto newUser = [](const QString& id) {
        return QStringList{QStringLiteral("add-user"), id, QStringLiteral("--location"),
                           QStringLiteral("BR2")};
    };
    const QString good = QStringLiteral("clerk-password");
    QTest::newRow("amount not a number")
        << QStringList{receipt, "RC-1", amount, "nan"} << "" << texts::kAmountInvalid;
    QTest::newRow("amount infinite") << QStringList{receipt, "RC-1", amount, "inf"} << ""
                                     << texts::kAmountInvalid;
    QTest::newRow("amount negative") << QStringList{receipt, "RC-1", amount, "-0.01"} << ""
                                     << texts::kAmountInvalid;
    QTest::newRow("amount past the column")
        << QStringList{receipt, "RC-1", amount, "1e16"} << "" << texts::kAmountInvalid;
    QTest::newRow("amount in words") << QStringList{receipt, "RC-1", amount, "ten"} << ""
                                     << texts::kAmountInvalid;
    QTest::newRow("receipt number too long")
        << QStringList{receipt, QString(31, QLatin1Char('R'))} << "" << texts::kReceiptNoRequired;
    QTest::newRow("receipt number with a line feed")
        << QStringList{receipt, "RC\n1"} << "" << texts::kReceiptNoRequired;
    QTest::newRow("payer too long") << QStringList{receipt, "RC-1", "--paid-by",
                                                   QString(101, QLatin1Char('p'))}
                                    << "" << texts::kTextTooLong.arg(QStringLiteral("payer's name")).arg(100);
    QTest::newRow("location name too long")
        << QStringList{"add-location", "BR9", QString(101, QLatin1Char('n'))} << ""
        << texts::kTextTooLong.arg(QStringLiteral("location name")).arg(100);
    QTest::newRow("user id with a zero-width space")
        << newUser(QStringLiteral("cl\u200Berk")) << good << texts::kUserIdCharacters;
    QTest::newRow("user id with a bidirectional override")
        << newUser(QStringLiteral("\u202Ekrelc")) << good << texts::kUserIdCharacters;
    QTest::newRow("user id with a control character")
        << newUser(QStringLiteral("cl\u0007erk")) << good << texts::kUserIdRequired;
    QTest::newRow("user id too long")
        << newUser(QString(65, QLatin1Char('u'))) << good << texts::kUserIdRequired;
    QTest::newRow("blank password") << newUser(QStringLiteral("clerk")) << QString(10, QLatin1Char(' '))
                                    << texts::kPasswordBlank;
}

void TestVekregAdmin::refusesInputAtTheEdges()
{
    QFETCH(QStringList, command);
    QFETCH(QString, password);
    QFETCH(QString, message);
    UserStore store(cnVEK());
    createChief(store);
    QStringList input{QStringLiteral("chief-password")};
    if (!password.isEmpty())
        input << password;
    const Run r = run(QStringList{QStringLiteral("--admin"), QStringLiteral("chief")} + command, input);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err.trimmed(), message);
    // Nothing was written.
    Connection& cn = cnVEK();
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM acCashierReceipts")).toInt(), 0);
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM security_users")).toInt(), 1);
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM acLocations")).toInt(), 1);
}

void TestVekregAdmin::userIdsCompareInOneNormalForm()
{
    UserStore store(cnVEK());
    createChief(store);
    const QString decomposed = QStringLiteral("jose\u0301");
    const QString composed = QStringLiteral("jos\u00E9");
    Run r = run({QStringLiteral("--admin"), QStringLiteral("chief"), QStringLiteral("add-user"), decomposed,
                 QStringLiteral("--location"), QStringLiteral("HQ")},
                {QStringLiteral("chief-password"), QStringLiteral("jose-password")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(
        cnVEK().scalar(QStringLiteral("SELECT name FROM security_users WHERE name <> 'chief'")).toString(),
        composed);
    QVERIFY(store.authenticate(composed, QStringLiteral("jose-password")).has_value());
    QVERIFY(store.authenticate(decomposed, QStringLiteral("jose-password")).has_value());
    // The same id typed the other way is taken already.
    r = run({QStringLiteral("--admin"), QStringLiteral("chief"), QStringLiteral("add-user"), composed,
             QStringLiteral("--location"), QStringLiteral("HQ")},
            {QStringLiteral("chief-password"), QStringLiteral("other-password")});
    QCOMPARE(r.exitCode, 3);
}

VEK_TEST_MAIN(TestVekregAdmin)
#include "tst_vekregadmin.moc"
