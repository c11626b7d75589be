// The admin tool vekreg-admin, run as a user runs it, against a test database.

#include "TestSupport.h"

#include "access/AccessConnection.h"
#include "access/AccessTexts.h"
#include "access/PasswordHash.h"
#include "access/UserStore.h"
#include "platform/db/Migrator.h"
#include "shell/VEKDatEnv.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace vek;
using namespace vek::access;

namespace {

using Run = test::ToolRun;

} // namespace

class TestVekregAdmin : public QObject
{
    Q_OBJECT

private slots:
    // The tool on SQLite; on PostgreSQL it manages the server's roles (tst_serverroles).
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
    }
    void init() { test::useFreshDatabase(); }

    void firstUserNeedsNoSignInAndBecomesAdministrator();
    void everyOtherCommandNeedsAnAdministrator_data();
    void everyOtherCommandNeedsAnAdministrator();
    void administration();
    void theLastAdministratorStays_data();
    void theLastAdministratorStays();
    void theToolRefusesToRemoveTheLastAdministrator();
    void locationCodesAreStoredInCapitals();
    void withoutATerminalTheToolNamesPasswordStdin();
    void aDataSourceThatIsSetButInvalidStops_data();
    void aDataSourceThatIsSetButInvalidStops();
    void refusesInputAtTheEdges_data();
    void refusesInputAtTheEdges();
    void refusesWhatIsNotRecordedOrRecordedAlready_data();
    void refusesWhatIsNotRecordedOrRecordedAlready();
    void userIdsCompareInOneNormalForm();
    void theUpgradeOfAnEmbeddedDatabaseNeedsNoAdministrator();
    void anEmbeddedDatabaseThatCannotBeOpenedIsToldUpgradedInNothing();
    void theToolsRefuseADatabaseOfALaterRelease_data();
    void theToolsRefuseADatabaseOfALaterRelease();

private:
    Run run(const QStringList& args, const QStringList& stdinLines);
    // The first administrator "chief" (password "chief-password") at HQ.
    static void createChief(UserStore& store);
};

Run TestVekregAdmin::run(const QStringList& args, const QStringList& stdinLines)
{
    return test::runTool(QStringLiteral("vekreg-admin"),
                         QStringList{QStringLiteral("--data-source"), test::currentDataSource().toString(),
                                     QStringLiteral("--password-stdin")} +
                             args,
                         stdinLines);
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
    QTest::addColumn<QString>("told");
    QTest::newRow("wrong password") << "chief"
                                    << "wrong-password" << texts::kSignInFailed;
    QTest::newRow("unknown user") << "nobody"
                                  << "chief-password" << texts::kSignInFailed;
    QTest::newRow("not an administrator: told so") << "clerk"
                                                   << "clerk-password" << texts::kNoAdminRight;
    QTest::newRow("disabled administrator") << "deputy"
                                            << "deputy-password" << texts::kSignInFailed;
}

void TestVekregAdmin::everyOtherCommandNeedsAnAdministrator()
{
    QFETCH(QString, who);
    QFETCH(QString, password);
    QFETCH(QString, told);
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
    QCOMPARE(r.err.trimmed(), told);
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

    // A location not recorded yet is refused before the new user's password is asked, naming
    // add-location; no location and no user are made.
    Run r = run(asChief + QStringList{QStringLiteral("add-user"), QStringLiteral("clerk"),
                                      QStringLiteral("--location"), QStringLiteral("br7")},
                {chiefPassword});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err.trimmed(), texts::kUnknownLocation.arg(QStringLiteral("BR7")));
    QVERIFY(!store.user(QStringLiteral("clerk")).has_value());
    QCOMPARE(
        cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM acLocations WHERE cpLocCode = 'BR7'")).toInt(),
        0);
    QCOMPARE(
        run(asChief + QStringList{QStringLiteral("add-location"), QStringLiteral("BR2")}, {chiefPassword})
            .exitCode,
        0);

    r = run(asChief + QStringList{QStringLiteral("add-user"), QStringLiteral("clerk"),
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

    // An existing user's employee code is set (and changed) without adding him again; a code that
    // is no employee's is refused and names the code.
    test::sql(
        QStringLiteral("INSERT INTO Employee (Emp_Code, SurName, other_name) VALUES (57, 'Mwita', 'Juma')"));
    struct EmployeeCase
    {
        QString code;
        int exitCode;
        QString stored;
        QString told;
    };
    for (const EmployeeCase& c :
         {EmployeeCase{QStringLiteral("57"), 0, QStringLiteral("57"), QString()},
          EmployeeCase{QStringLiteral("abc"), 1, QStringLiteral("57"), texts::kEmployeeNotNumber},
          EmployeeCase{QStringLiteral("999"), 3, QStringLiteral("57"), texts::kNoSuchEmployee.arg(999)}}) {
        r = run(asChief + QStringList{QStringLiteral("set-employee"), QStringLiteral("clerk"), c.code},
                {chiefPassword});
        QCOMPARE(r.exitCode, c.exitCode);
        QCOMPARE(store.user(QStringLiteral("clerk"))->employeeCode, c.stored);
        if (!c.told.isEmpty())
            QVERIFY2(r.err.contains(c.told), qPrintable(r.err));
    }
    r = run(asChief +
                QStringList{QStringLiteral("set-employee"), QStringLiteral("nobody"), QStringLiteral("5")},
            {chiefPassword});
    QCOMPARE(r.exitCode, 3);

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
    r = run(asChief + QStringList{QStringLiteral("add-receipt"), QStringLiteral("RC-8"),
                                  QStringLiteral("--amount"), QStringLiteral("12.34")},
            {chiefPassword});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(store.receipt(QStringLiteral("RC-8"))->amount, 12.34); // in cents, as on the server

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
                           QStringLiteral("HQ")};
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
    QTest::newRow("amount past the program's limit of amounts")
        << QStringList{receipt, "RC-1", amount, "9999999999999997"} << "" << texts::kAmountInvalid;
    QTest::newRow("amount one more than the largest")
        << QStringList{receipt, "RC-1", amount, "1000000000000000"} << "" << texts::kAmountInvalid;
    QTest::newRow("amount in words") << QStringList{receipt, "RC-1", amount, "ten"} << ""
                                     << texts::kAmountInvalid;
    QTest::newRow("amount of a half cent")
        << QStringList{receipt, "RC-1", amount, "0.005"} << "" << texts::kAmountInvalid;
    QTest::newRow("amount with a third decimal")
        << QStringList{receipt, "RC-1", amount, "12.345"} << "" << texts::kAmountInvalid;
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
        << newUser(QStringLiteral("cl\u0007erk")) << good << texts::kUserIdBlanks;
    QTest::newRow("short user id with a control character")
        << newUser(QStringLiteral("a\u0001b")) << good << texts::kUserIdBlanks;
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

// What names a record the tool checks against what is recorded: a receipt goes only under a
// location there is, and a location is added once (its name stays; the tool renames none).
void TestVekregAdmin::refusesWhatIsNotRecordedOrRecordedAlready_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("message");
    QTest::newRow("a receipt under a location not recorded")
        << QStringList{"add-receipt", "RC-1", "--amount", "10", "--location", "ZZ"}
        << texts::kUnknownLocation.arg(QStringLiteral("ZZ"));
    QTest::newRow("a location recorded already")
        << QStringList{"add-location", "hq", "Another name"}
        << texts::kLocationExists.arg(QStringLiteral("HQ"), QStringLiteral("HQ"));
}

void TestVekregAdmin::refusesWhatIsNotRecordedOrRecordedAlready()
{
    QFETCH(QStringList, command);
    QFETCH(QString, message);
    UserStore store(cnVEK());
    createChief(store);
    const Run r = run(QStringList{QStringLiteral("--admin"), QStringLiteral("chief")} + command,
                      {QStringLiteral("chief-password")});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err.trimmed(), message);
    QCOMPARE(test::number(QStringLiteral("SELECT COUNT(*) FROM acCashierReceipts")), 0);
    QCOMPARE(test::sql(QStringLiteral("SELECT vLocName FROM acLocations")).toString(), QStringLiteral("HQ"));
    QCOMPARE(test::number(QStringLiteral("SELECT COUNT(*) FROM acLocations")), 1);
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
    QCOMPARE(r.err.trimmed(), texts::kUserIdTaken.arg(composed));
    // And typed the same way again.
    r = run({QStringLiteral("--admin"), QStringLiteral("chief"), QStringLiteral("add-user"), decomposed,
             QStringLiteral("--location"), QStringLiteral("HQ")},
            {QStringLiteral("chief-password"), QStringLiteral("other-password")});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err.trimmed(), texts::kUserIdTaken.arg(composed));
    QCOMPARE(cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM security_users")).toInt(), 2);
    QVERIFY(store.authenticate(composed, QStringLiteral("jose-password")).has_value());
}

// Settings of the data source -> the source chosen, or the error that stops the program and the
// admin tool. Home folders are temporary, so the embedded database and the configuration file
// are the test's own.
void TestVekregAdmin::aDataSourceThatIsSetButInvalidStops_data()
{
    QTest::addColumn<QVariant>("variable"); // VEK_DATA_SOURCE; null: not set
    QTest::addColumn<QVariant>("file");     // the text of VEK/datasource.conf; null: no file
    QTest::addColumn<QString>("chosen");    // "embedded", "current" (the test's database), or ""
    QTest::addColumn<QStringList>("error"); // what the message names when nothing is chosen

    const QVariant none;
    const QString current = QStringLiteral("@current");
    QTest::newRow("no setting: the embedded database") << none << none << "embedded" << QStringList();
    QTest::newRow("a valid source in the variable")
        << QVariant(current) << none << "current" << QStringList();
    QTest::newRow("a valid source in the file")
        << none << QVariant(QStringLiteral("DataSource=") + current) << "current" << QStringList();
    QTest::newRow("a valid PostgreSQL source in the file")
        << none << QVariant(QStringLiteral("DataSource=postgresql://clerk@127.0.0.1:1/nowhere")) << "refused"
        << QStringList();
    QTest::newRow("a password in the text")
        << QVariant(QStringLiteral("postgresql://clerk:secret@db.example:5432/vek")) << QVariant(current)
        << "" << QStringList{"VEK_DATA_SOURCE", "password"};
    QTest::newRow("an unknown scheme in the file")
        << none << QVariant(QStringLiteral("DataSource=mysql://db/vek")) << ""
        << QStringList{"datasource.conf", "Unknown data source"};
    QTest::newRow("a misspelt key in the file")
        << none << QVariant(QStringLiteral("DataSorce=sqlite:/tmp/x.db")) << ""
        << QStringList{"datasource.conf", "DataSource"};
    QTest::newRow("a malformed file")
        << none << QVariant(QStringLiteral("\x01[Gen\neral\n=\n")) << "" << QStringList{"datasource.conf"};
    QTest::newRow("an empty variable: the file counts")
        << QVariant(QStringLiteral("  ")) << QVariant(QStringLiteral("DataSource=") + current) << "current"
        << QStringList();
    QTest::newRow("an empty variable, no file: the embedded database")
        << QVariant(QString()) << none << "embedded" << QStringList();
}

void TestVekregAdmin::aDataSourceThatIsSetButInvalidStops()
{
    QFETCH(QVariant, variable);
    QFETCH(QVariant, file);
    QFETCH(QString, chosen);
    QFETCH(QStringList, error);
    const QString current = test::currentDataSource().toString();
    QTemporaryDir config, data;
    if (!file.isNull()) {
        QDir().mkpath(config.filePath(QStringLiteral("VEK")));
        QFile f(config.filePath(QStringLiteral("VEK/datasource.conf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file.toString().replace(QStringLiteral("@current"), current).toUtf8() + "\n");
    }
    // The program's folder of the embedded database; the tool's is VEK/VEK.
    const QString toolEmbedded = data.filePath(QStringLiteral("VEK/VEK/VEK.db"));

    // The program's start-up: the access connection opens the data source or says why not.
    const QByteArray savedVariable = qgetenv("VEK_DATA_SOURCE");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    if (variable.isNull())
        qunsetenv("VEK_DATA_SOURCE");
    else
        qputenv("VEK_DATA_SOURCE", variable.toString().replace(QStringLiteral("@current"), current).toUtf8());
    const QString embedded =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/VEK.db");
    QString origin;
    const DataSource resolved = DataSource::resolve(&origin);
    QString programError;
    try {
        AccessConnection c;
        c.OpenConnection();
    } catch (const AccessError& e) {
        programError = QString::fromStdString(e.what());
    }
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    if (savedVariable.isNull())
        qunsetenv("VEK_DATA_SOURCE");
    else
        qputenv("VEK_DATA_SOURCE", savedVariable);

    // The admin tool with the same settings.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    env.remove(QStringLiteral("VEK_DATA_SOURCE"));
    if (!variable.isNull())
        env.insert(QStringLiteral("VEK_DATA_SOURCE"),
                   variable.toString().replace(QStringLiteral("@current"), current));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vekreg-admin"),
            {QStringLiteral("list-users")});
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    const QString toolError = QString::fromUtf8(p.readAllStandardError());

    if (chosen.isEmpty()) {
        QVERIFY(!resolved.isUsable());
        for (const QString& part : error) {
            QVERIFY2(resolved.problem.contains(part), qPrintable(resolved.problem));
            QVERIFY2(programError.contains(part), qPrintable(programError));
            QVERIFY2(toolError.contains(part), qPrintable(toolError));
        }
        QCOMPARE(p.exitCode(), 1);
        // Nothing was created: no embedded database behind the user's back.
        QVERIFY(!QFile::exists(embedded));
        QVERIFY(!QFile::exists(toolEmbedded));
        return;
    }
    QVERIFY2(resolved.isUsable(), qPrintable(resolved.problem));
    if (chosen == QLatin1String("embedded")) {
        QCOMPARE(origin, QStringLiteral("embedded"));
        QCOMPARE(resolved.path, embedded);
        QVERIFY(programError.isEmpty());
        QVERIFY(QFile::exists(embedded));
        QVERIFY(QFile::exists(toolEmbedded));
    } else if (chosen == QLatin1String("current")) {
        QCOMPARE(resolved.toString(), current);
        QVERIFY2(programError.isEmpty(), qPrintable(programError));
    } else {
        // A valid address of a server that is not there: chosen, and its connection refused.
        QCOMPARE(resolved.engine, Engine::PostgreSQL);
        QVERIFY(!programError.isEmpty());
        QVERIFY(!QFile::exists(embedded));
        QVERIFY(!QFile::exists(toolEmbedded));
    }
    // The tool reached a database (an empty one has no user yet) or the server's refusal.
    if (chosen != QLatin1String("refused"))
        QVERIFY2(toolError.contains(QStringLiteral("no user yet")), qPrintable(toolError));
}

// (a change of the administrator "chief", with or without a second administrator) -> allowed.
void TestVekregAdmin::theLastAdministratorStays_data()
{
    QTest::addColumn<bool>("deputyAdministrator");
    QTest::addColumn<bool>("deputyActive");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("revoke the only administrator's right") << false << true << "revoke ADMIN" << false;
    QTest::newRow("disable the only administrator") << false << true << "disable" << false;
    QTest::newRow("disable the only active administrator") << true << false << "disable" << false;
    QTest::newRow("revoke while another administrator remains") << true << true << "revoke ADMIN" << true;
    QTest::newRow("disable while another administrator remains") << true << true << "disable" << true;
    QTest::newRow("revoke another right of the only administrator") << false << true << "revoke REG" << true;
}

void TestVekregAdmin::theLastAdministratorStays()
{
    QFETCH(bool, deputyAdministrator);
    QFETCH(bool, deputyActive);
    QFETCH(QString, change);
    QFETCH(bool, allowed);
    UserStore store(cnVEK());
    bool created = false;
    QVERIFY(store.createFirstAdministrator(QStringLiteral("chief"), QStringLiteral("HQ"),
                                           QStringLiteral("chief-password"), &created));
    const QStringList deputyRights = deputyAdministrator ? QStringList{kAdministrationModule} : QStringList();
    QVERIFY(store.addUser(NewUser{QStringLiteral("deputy"), QStringLiteral("HQ"), QString(), deputyRights},
                          QStringLiteral("deputy-password"), QStringLiteral("chief")));
    if (!deputyActive)
        QVERIFY(store.setActive(QStringLiteral("deputy"), false, QStringLiteral("chief")));

    DbError e;
    const bool done = change == QLatin1String("disable")
                          ? store.setActive(QStringLiteral("chief"), false, QStringLiteral("chief"), &e)
                          : store.revoke(QStringLiteral("chief"), change.section(u' ', 1), &e);
    QCOMPARE(done, allowed);
    const auto chief = store.user(QStringLiteral("chief"));
    QVERIFY(chief.has_value());
    if (!allowed) {
        QCOMPARE(e.text, texts::kLastAdministrator);
        // Nothing was changed.
        QVERIFY(chief->active);
        QVERIFY(chief->modules.contains(kAdministrationModule));
    } else {
        QVERIFY(!e);
        QCOMPARE(chief->active, change != QLatin1String("disable"));
    }
}

void TestVekregAdmin::theToolRefusesToRemoveTheLastAdministrator()
{
    UserStore store(cnVEK());
    bool created = false;
    QVERIFY(store.createFirstAdministrator(QStringLiteral("chief"), QStringLiteral("HQ"),
                                           QStringLiteral("chief-password"), &created));
    QVERIFY(store.addUser(
        NewUser{QStringLiteral("deputy"), QStringLiteral("HQ"), QString(), {kAdministrationModule}},
        QStringLiteral("deputy-password"), QStringLiteral("chief")));
    const QStringList asChief{QStringLiteral("--admin"), QStringLiteral("chief")};
    const QStringList password{QStringLiteral("chief-password")};

    // Disabling the only other administrator leaves the one signed in.
    Run r = run(asChief + QStringList{QStringLiteral("disable-user"), QStringLiteral("deputy")}, password);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.trimmed(), QStringLiteral("User deputy is disabled."));
    // Revoking one's own right as the last active administrator is refused.
    r = run(asChief + QStringList{QStringLiteral("revoke"), QStringLiteral("chief"), QStringLiteral("ADMIN")},
            password);
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err.trimmed(), texts::kLastAdministrator);
    QVERIFY(store.hasRight(QStringLiteral("chief"), kAdministrationModule));
    // With another active administrator it is allowed.
    QVERIFY(store.setActive(QStringLiteral("deputy"), true, QStringLiteral("chief")));
    r = run(asChief + QStringList{QStringLiteral("revoke"), QStringLiteral("chief"), QStringLiteral("ADMIN")},
            password);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.trimmed(), QStringLiteral("Revoked the right ADMIN from chief."));
    QVERIFY(!store.hasRight(QStringLiteral("chief"), kAdministrationModule));
}

void TestVekregAdmin::locationCodesAreStoredInCapitals()
{
    UserStore store(cnVEK());
    bool created = false;
    // The first-administrator dialog hands the code over as typed.
    QVERIFY(store.createFirstAdministrator(QStringLiteral("chief"), QStringLiteral(" hq "),
                                           QStringLiteral("chief-password"), &created));
    QCOMPARE(store.user(QStringLiteral("chief"))->locationCode, QStringLiteral("HQ"));
    const QStringList asChief{QStringLiteral("--admin"), QStringLiteral("chief")};
    QCOMPARE(run(asChief + QStringList{QStringLiteral("add-location"), QStringLiteral("br2")},
                 {QStringLiteral("chief-password")})
                 .exitCode,
             0);
    Run r = run(asChief + QStringList{QStringLiteral("add-user"), QStringLiteral("clerk"),
                                      QStringLiteral("--location"), QStringLiteral("br2")},
                {QStringLiteral("chief-password"), QStringLiteral("clerk-password")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.trimmed(), QStringLiteral("Added clerk at location BR2."));
    QCOMPARE(store.user(QStringLiteral("clerk"))->locationCode, QStringLiteral("BR2"));
    r = run(asChief + QStringList{QStringLiteral("add-location"), QStringLiteral("br3"),
                                  QStringLiteral("Branch 3")},
            {QStringLiteral("chief-password")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.trimmed(), QStringLiteral("Location BR3 is recorded."));
    QCOMPARE(
        cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM acLocations WHERE cpLocCode = 'BR3'")).toInt(),
        1);
    r = run(asChief + QStringList{QStringLiteral("add-receipt"), QStringLiteral("RC-1"),
                                  QStringLiteral("--location"), QStringLiteral("br2")},
            {QStringLiteral("chief-password")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(store.receipt(QStringLiteral("RC-1"))->locationCode, QStringLiteral("BR2"));
    // Stored exactly so: every code is in capitals.
    QCOMPARE(
        cnVEK()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM security_users WHERE CAST(cpLocCode AS TEXT) IN "
                                   "('HQ', 'BR2')"))
            .toInt(),
        2);
}

void TestVekregAdmin::withoutATerminalTheToolNamesPasswordStdin()
{
    UserStore store(cnVEK());
    bool created = false;
    QVERIFY(store.createFirstAdministrator(QStringLiteral("chief"), QStringLiteral("HQ"),
                                           QStringLiteral("chief-password"), &created));
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vekreg-admin"),
            {QStringLiteral("--data-source"), test::currentDataSource().toString(), QStringLiteral("--admin"),
             QStringLiteral("chief"), QStringLiteral("list-users")});
    p.write("chief-password\n");
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()).trimmed(), texts::kNoTerminal);
    QVERIFY(p.readAllStandardOutput().isEmpty());
}

VEK_TEST_MAIN(TestVekregAdmin)
// On an embedded database the program's start applies the migrations before anyone signs in, and
// so does the upgrade: it asks for no administrator, applies what is pending (here the migration
// that raised the database's mark to release 2), saying so as it begins, and says what it applied.
void TestVekregAdmin::theUpgradeOfAnEmbeddedDatabaseNeedsNoAdministrator()
{
    UserStore store(cnVEK());
    createChief(store);
    QVERIFY(cnVEK().exec(QStringLiteral("DELETE FROM vek_migrations WHERE version = 430")));
    QVERIFY(cnVEK().exec(QStringLiteral("UPDATE vek_oldest_release SET release_no = 1")));
    const Run r = run({QStringLiteral("upgrade")}, {});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QStringList said = r.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(said,
             (QStringList{dbtext::kUpgradeApplies.arg(QStringLiteral("0430_earlier_releases_refused")),
                          texts::kMigrationsApplied.arg(QStringLiteral("0430_earlier_releases_refused")),
                          texts::kUpToDate.arg(
                              Migrator(QStringList{QStringLiteral(":/db/migrations")}).latestVersion())}));
    QCOMPARE(cnVEK().scalar(QStringLiteral("SELECT release_no FROM vek_oldest_release")).toInt(), 2);
}

// An embedded database that SQLite refuses as it is opened (here a file that is no database) is not
// upgraded, and the upgrade says so after the database's words; the file is left as it was.
void TestVekregAdmin::anEmbeddedDatabaseThatCannotBeOpenedIsToldUpgradedInNothing()
{
    if (test::currentEngine() != Engine::SQLite)
        QSKIP("An embedded database's refusal.");
    const QString path = test::privateFolder() + QStringLiteral("/not-a-database/VEK.db");
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray content(8192, 'x');
    QVERIFY(file.write(content) == content.size());
    file.close();
    const Run r = test::runTool(
        QStringLiteral("vekreg-admin"),
        {QStringLiteral("--data-source"), QStringLiteral("sqlite:") + path, QStringLiteral("upgrade")}, {});
    QCOMPARE(r.exitCode, 3);
    const QString told = r.err.trimmed();
    const QString prefix = texts::kUpgradeNotOpened.arg(QString());
    QVERIFY2(told.startsWith(prefix) && told.size() > prefix.size(), qPrintable(told));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

void TestVekregAdmin::theToolsRefuseADatabaseOfALaterRelease_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("stdinLines");
    QTest::newRow("vekreg-admin upgrade")
        << "vekreg-admin" << QStringList{QStringLiteral("upgrade")} << QStringList();
    QTest::newRow("vekreg-admin grant")
        << "vekreg-admin"
        << QStringList{QStringLiteral("--admin"), QStringLiteral("chief"), QStringLiteral("grant"),
                       QStringLiteral("clerk"), QStringLiteral("ADMIN")}
        << QStringList{QStringLiteral("chief-password")};
    QTest::newRow("vekgen") << "vekgen"
                            << QStringList{QStringLiteral("--contractors"), QStringLiteral("1"),
                                           QStringLiteral("--applications"), QStringLiteral("1")}
                            << QStringList();
}

// The tools of an earlier release than the embedded database (its mark above theirs) stop before
// any command, in the words that name the release to install, and write nothing: no right, no
// applicant, no migration.
void TestVekregAdmin::theToolsRefuseADatabaseOfALaterRelease()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QStringList, stdinLines);
    UserStore store(cnVEK());
    createChief(store);
    QVERIFY(store.addUser(NewUser{QStringLiteral("clerk"), QStringLiteral("HQ"), {}, {kRegistrationModule}},
                          QStringLiteral("clerk-password"), QStringLiteral("chief")));
    const int later = kProgramRelease + 1;
    QVERIFY(cnVEK().exec(QStringLiteral("UPDATE vek_oldest_release SET release_no = ?"), {later}));
    const QString state = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM vek_migrations) || ' ' || (SELECT release_no FROM vek_oldest_release) "
        "|| "
        "' ' || (SELECT COUNT(*) FROM acModuleRights) || ' ' || (SELECT COUNT(*) FROM regProcessing)");
    const QString before = cnVEK().scalar(state).toString();
    const Run r = test::runTool(
        tool,
        QStringList{QStringLiteral("--data-source"), test::currentDataSource().toString()} +
            (tool == QLatin1String("vekreg-admin") ? QStringList{QStringLiteral("--password-stdin")}
                                                   : QStringList()) +
            args,
        stdinLines);
    QVERIFY(r.exitCode != 0);
    QVERIFY2(r.err.contains(dbtext::kLaterReleaseNeeded.arg(later).arg(kProgramRelease)), qPrintable(r.err));
    QCOMPARE(cnVEK().scalar(state).toString(), before);
    QVERIFY(!store.hasRight(QStringLiteral("clerk"), kAdministrationModule));
}

#include "tst_vekregadmin.moc"
