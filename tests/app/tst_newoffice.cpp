// What a new office sets up outside the windows, as the README tells it: every table the README
// lists exists with the columns it names, and its examples fill a fresh database as written.

#include "AppWindowDriver.h"
#include "ReadmeSetup.h"
#include "ReportTestSupport.h"
#include "TestSupport.h"
#include "tests/intake/IntakeFixture.h"

#include "platform/db/Dialect.h"
#include "platform/db/QueryStream.h"
#include "platform/db/ServerRoles.h"
#include "register/frmRegContDet.h"
#include "reports/MisReports.h"
#include "reports/ReportDialogs.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"
#include "shell/WindowRegistry.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace vek {
void registerRegister();
void registerReports();
} // namespace vek

namespace vek::test {

class TestNewOffice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        signIn();
    }

    void everyListedTableHasTheColumnsTheReadmeNames();
    void theReadmeExamplesFillAFreshDatabase();
    void theReadmeStepsRunInTheDatabasesOwnClient();
    void theReadmeRegisterRowsTieEachFirmToItsOwnApplications();
    void theOfficePasswordLineServesTheDatabaseCreatedAndTheServersOwn();
    void theOfficeUsersBlockRunWholeAddsAnActiveClerkOfTheProgramAlone();
};

// The tables a new office fills, the employee codes of its users, its letter fees and its register
// among them, each with columns the schema has. The rules no window and no tool but vekgen writes
// (the evaluation's points distribution, for class 7 too) come with an example of their own.
void TestNewOffice::everyListedTableHasTheColumnsTheReadmeNames()
{
    QString problem;
    const QList<NewOfficeReadmeRow> rows = newOfficeReadmeRows(&problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QStringList tables;
    for (const NewOfficeReadmeRow& row : rows)
        tables << row.tables;
    for (const char* needed : {"Employee", "tblFeeMaster", "regContractors"})
        QVERIFY2(tables.contains(QLatin1String(needed)), needed);
    for (const char* needed :
         {"Employee", "tblFeeMaster", "regContractors", "regCritDist", "regCritDistCls7"}) {
        const auto documented =
            std::find_if(rows.cbegin(), rows.cend(), [needed](const NewOfficeReadmeRow& row) {
                return row.tables.constFirst() == QLatin1String(needed) && !row.columns.isEmpty() &&
                       row.example.startsWith(QStringLiteral("INSERT INTO %1 ").arg(QLatin1String(needed)));
            });
        QVERIFY2(documented != rows.cend(), needed);
    }
    for (const NewOfficeReadmeRow& row : rows) {
        for (const QString& table : row.tables) {
            QVERIFY2(isPlainIdentifier(table), qPrintable(table));
            const QStringList columns =
                row.columns.isEmpty() ? QStringList{QStringLiteral("*")} : row.columns;
            for (const QString& column : columns)
                QVERIFY2(column == QLatin1String("*") || isPlainIdentifier(column), qPrintable(column));
            DbError e;
            const bool read = cnVEK().exec(
                QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(columns.join(u','), table), {}, &e);
            QVERIFY2(read, qPrintable(table + QStringLiteral(": ") + e.message()));
        }
    }
}

// Each example as the README prints it, one after another on a fresh database with the codes the
// README says to enter first.
void TestNewOffice::theReadmeExamplesFillAFreshDatabase()
{
    QString problem;
    const QList<NewOfficeReadmeRow> rows = newOfficeReadmeRows(&problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The first type and class, as the README says to enter them first in Masters.
    sql(QStringLiteral(
        "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (1, 'Class 1', 'Y')"));
    if (number(QStringLiteral("SELECT COUNT(*) FROM regContrTypes WHERE npTypeId = 1")) == 0)
        sql(QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc, bSubtype, nMaxClasses, cActive, "
                           "nMainTypeId) VALUES (1, 'Building', 0, 8, 'Y', 0)"));
    int examples = 0;
    for (const NewOfficeReadmeRow& row : rows) {
        if (row.example.isEmpty())
            continue;
        ++examples;
        DbError e;
        QVERIFY2(cnVEK().exec(row.example, {}, &e),
                 qPrintable(row.example + QStringLiteral(": ") + e.message()));
        QVERIFY(number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(row.tables.constFirst())) > 0);
    }
    QVERIFY(examples >= 3);
    // The fees of one category, class and type: a registration and an annual fee.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT nFeeHdId) FROM tblFeeMaster WHERE nCategoryID = 1 "
                                   "AND nClassID = 1 AND nTypeID = 1")),
             2);
}

namespace {

// A statement run by the database's own client as a person at the keyboard runs it: true when the
// client took it; `said` is what the client printed.
using OwnClient = std::function<bool(const QString& statement, QString* said)>;

OwnClient runningClient(const QString& name, const QStringList& arguments,
                        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    const QString program = QStandardPaths::findExecutable(name);
    return [=](const QString& statement, QString* said) {
        if (program.isEmpty()) {
            *said = name + QStringLiteral(" is not installed: the test command installs it");
            return false;
        }
        QProcess client;
        client.setProcessEnvironment(environment);
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(program, arguments + QStringList{statement});
        const bool ran = client.waitForFinished(kWaitMs);
        *said = QString::fromUtf8(client.readAll()).trimmed();
        // sqlite3 says why it refused a statement and may still end with 0.
        return ran && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0 &&
               !said->contains(QLatin1String("Error"), Qt::CaseInsensitive);
    };
}

// psql on the current test database as `role`, with `password`.
OwnClient psqlAs(const QString& role, const QString& password)
{
    const DataSource ds = currentDataSource();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), password);
    return runningClient(QStringLiteral("psql"),
                         {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                          QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), ds.host,
                          QStringLiteral("-p"), QString::number(ds.port), QStringLiteral("-U"), role,
                          QStringLiteral("-d"), ds.dbName, QStringLiteral("-c")},
                         environment);
}

} // namespace

// The README's steps outside the windows, each statement as the README prints it, run by the
// database's own client as the README says: sqlite3 on the database file while the program is
// closed; on PostgreSQL psql as the owner the README names (a member of the group that owns the
// tables, as `setup` makes the user who runs it, and no superuser). Every table the README lists
// gets its rows, the firm the Board approved its row of the register, and its upgrading the Board
// approved since changes the row's class; a clerk is refused them.
void TestNewOffice::theReadmeStepsRunInTheDatabasesOwnClient()
{
    QString problem;
    const QList<NewOfficeReadmeRow> rows = newOfficeReadmeRows(&problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QString registerRow = registerReadmeStatement(&problem);
    const QString upgradeRow = registerUpgradeReadmeStatement(&problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QStringList statements;
    for (const NewOfficeReadmeRow& row : rows)
        if (!row.example.isEmpty())
            statements << row.example;
    statements << registerRow << upgradeRow;

    const bool pg = currentEngine() == Engine::PostgreSQL;
    const ServerUsers users = pg ? useServerUsersDatabase() : ServerUsers();
    // The codes the README has entered first in the windows, the application the Board approved
    // under the reference its register statement names, and the upgrading under the receipt its
    // upgrade statement names.
    sql(QStringLiteral(
        "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (1, 'Class 1', 'Y'), "
        "(2, 'Class 2', 'Y')"));
    sql(QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc, bSubtype, nMaxClasses, cActive, "
                       "nMainTypeId) VALUES (1, 'Building', 0, 8, 'Y', 0)"));
    sql(QStringLiteral(
        "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
        "dAppRecptDate, nTypeId, npApplTypeId, nClassApplied, nClassApproved, nCategoryId, "
        "dApprovedDate, vReceiptNo) VALUES ('HQ', 900, 1, 'HQ/REG/2024/000123', 'Beta Works', "
        "'2024-05-02', 1, 11, 1, 1, 1, '2024-09-30', 'R900'), ('HQ', 900, 2, "
        "'HQ/REG/2024/001', 'Beta Works', '2026-01-05', 1, 12, 2, 2, 1, '2026-03-02', 'RC-2042')"));

    OwnClient owner;
    if (pg) {
        const std::optional<roles::Groups> groups = roles::groups(cnVEK());
        QVERIFY(groups);
        const QString role = serverUserId(QStringLiteral("tables"));
        DbError e;
        QVERIFY2(roles::execFormatted(*postgresAdmin(), QStringLiteral("CREATE ROLE %I LOGIN PASSWORD %L"),
                                      {role, QStringLiteral("tables-password")}, &e) &&
                     roles::execFormatted(*postgresAdmin(), QStringLiteral("GRANT %I TO %I"),
                                          {groups->owner, role}, &e),
                 qPrintable(e.message()));
        owner = psqlAs(role, QStringLiteral("tables-password"));
        // A clerk's data rights reach none of them, nor an administrator's.
        for (const ServerUser& user : {users.clerk, users.chief}) {
            const OwnClient refused = psqlAs(roles::roleName(user.id), user.password);
            for (const QString& statement : std::as_const(statements)) {
                QString said;
                QVERIFY2(
                    !refused(statement, &said) && said.contains(QLatin1String("permission denied")),
                    qPrintable(user.id + QStringLiteral(": ") + statement + QStringLiteral("\n") + said));
            }
        }
    } else {
        // The program is closed meanwhile.
        closeListSession(cnVEK());
        cnVEK().close();
        owner = runningClient(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), currentDataSource().path});
    }
    for (const QString& statement : std::as_const(statements)) {
        QString said;
        QVERIFY2(owner(statement, &said), qPrintable(statement + QStringLiteral("\n") + said));
    }

    DbError e;
    QVERIFY2(cnVEK().open(&e), qPrintable(e.message()));
    for (const NewOfficeReadmeRow& row : rows)
        if (!row.example.isEmpty())
            QVERIFY2(number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(row.tables.constFirst())) > 0,
                     qPrintable(row.tables.constFirst()));
    QCOMPARE(
        sql(QStringLiteral("SELECT vCtrName || ' ' || nfkClassId || ' ' || nfkApplID FROM regContractors "
                           "WHERE vpRegNoId = 'HQ/REG/2024/001'"))
            .toString()
            .trimmed(),
        QStringLiteral("Beta Works 2 12"));
}

namespace {

// Receives `a` at HQ under the cashier's receipt it names, as the receipt window saves it (an
// upgrading or a review under the number its reference step finds); its reference then.
QString receive(ApplicationReceipt a)
{
    intake::recordReceipt(QStringLiteral("HQ"), a.receiptNo);
    ReceiptStore store(cnVEK(), QStringLiteral("HQ"));
    if (takesRegistrationNumber(int(a.applTypeId))) {
        const ReferenceStep step = store.referenceNumber(a);
        if (step.status != ReferenceStep::Ok) {
            qWarning("no registration number for %s", qPrintable(a.name));
            return QString();
        }
        a.refNo = step.refNo;
    }
    IntakeRefusal refusal = IntakeRefusal::None;
    DbError e;
    if (!store.addApplication(a, gstrUserId, QDate::currentDate(), &refusal, &e)) {
        qWarning("%s not received: refusal %d, %s", qPrintable(a.name), int(refusal),
                 qPrintable(e.message()));
        return QString();
    }
    return a.refNo;
}

// The Board's approval of the application received under `receipt`, in class `cls` on `day`, as
// Management and Board Entry records it on the application.
void approve(const QString& receipt, qint64 cls, const QDate& day)
{
    sql(QStringLiteral(
            "UPDATE regProcessing SET nClassApproved = ?, dApprovedDate = ? WHERE cpLocCode = 'HQ' "
            "AND vReceiptNo = ?"),
        {cls, sqlDate(day), receipt});
}

// List of Registered Contractors as a clerk prints it: registered up to `day`, no region, saved as a
// PDF in `folder`; its text with the blanks squeezed.
QString registeredContractorsList(const QString& folder, const QString& name, const QDate& day)
{
    const QString path = reportPdfPath(folder, name);
    Dialogs dialogs;
    dialogs.then([&](QDialog* d) {
        auto* dlg = qobject_cast<frmMISReport*>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->dtpDate1->setDate(day);
        dlg->cboDestination->setCurrentIndex(dlg->cboDestination->findText(QStringLiteral("Text File")));
        dlg->cmdOK->click();
        return dlg->result();
    });
    saveReportAs(dialogs, path);
    Messages boxes;
    reportMenuHandler(misreports::menuName(misreports::Menu::RegCtr))(0);
    if (boxes.count() > 0)
        qWarning() << boxes.texts();
    return squeezed(pdfText(path));
}

// What Registered Contractors Details shows of the application `ref`: its registration number, date
// of registration and class, one after another.
QString registeredDetails(const QString& ref)
{
    Messages boxes;
    AppWindowDriver<frmRegContDet> w(QStringLiteral("frmRegContDet"), nullptr);
    w.search(ref);
    if (const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR"); !shots.isEmpty())
        w.f()->grab().save(shots + QStringLiteral("/frmRegContDet-") + QString(ref).replace(u'/', u'-') +
                           QStringLiteral(".png"));
    if (boxes.count() > 0)
        return boxes.texts().join(u'\n');
    return QStringList{w.f()->txtRegNo->text(), w.f()->txtDateOfReg->text(), w.f()->txtClassApplied->text()}
        .join(QStringLiteral(" | "));
}

} // namespace

// The register rows a new office enters as the README writes them, each firm's its own: the row of
// a firm registered before the office existed (README's table), entered between the office's
// first two applicants, one of whom is approved and entered with README's statement; then an upgrading
// of each registered firm approved and written into its row with README's statement for it. List
// of Registered Contractors prints each firm with its own address and class, and Registered
// Contractors Details finds each firm's application with its number, date and class.
void TestNewOffice::theReadmeRegisterRowsTieEachFirmToItsOwnApplications()
{
    registerRegister();
    registerReports();
    QList<QPointer<QWidget>> previews;
    catchPreviews(previews);
    const auto closing = qScopeGuard([&] { closePreviews(previews); });
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    signInAsAClerk(QStringLiteral("HQ"));
    QString problem;
    const QList<NewOfficeReadmeRow> rows = newOfficeReadmeRows(&problem);
    const QString registerRow = registerReadmeStatement(&problem);
    const QString upgradeRow = registerUpgradeReadmeStatement(&problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The codes the README has entered first in the windows, the office's reference numbers.
    sql(QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc, bSubtype, nMaxClasses, cActive, "
                       "nMainTypeId) VALUES (1, 'Building', 0, 8, 'Y', 0)"));
    sql(QStringLiteral(
        "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (1, 'Class 1', 'Y'), "
        "(2, 'Class 2', 'Y')"));
    sql(QStringLiteral(
        "INSERT INTO tblControlId (cpLocCode, npCtrlId, cpType, vModuleID, vTblName, nPrePostFix, "
        "vPreFixVal, vPostFixVal, bDateIncluded, nSqStartNo, nLastIncreNo) VALUES ('HQ', 1, 'T', "
        "'REG', 'regProcessing', 0, 'HQ/', '', 0, '0001', 0)"));
    const auto firstRegistration = [](const QString& receipt, const QString& name, const QString& address) {
        ApplicationReceipt a = intake::entry(receipt, name);
        a.typeId = 1;
        a.address = address;
        return a;
    };
    const QString gamma = receive(firstRegistration(
        QStringLiteral("RC-1"), QStringLiteral("Gamma Construction"), QStringLiteral("Box 45, Nairobi")));
    // The README's examples as printed, by the database's own user, once the office has received
    // its first application: Alpha Builders, registered long before, is entered in the register.
    for (const NewOfficeReadmeRow& row : rows)
        if (!row.example.isEmpty())
            sql(row.example);
    const QString kilima =
        receive(firstRegistration(QStringLiteral("RC-2"), QStringLiteral("Kilima Builders"),
                                  QStringLiteral("P.O. Box 12, Dar es Salaam")));
    QVERIFY(!gamma.isEmpty() && !kilima.isEmpty());
    // Gamma is approved and entered in the register as the README says, under the number given.
    approve(QStringLiteral("RC-1"), 1, QDate(2024, 9, 30));
    sql(QString(registerRow).replace(QStringLiteral("HQ/REG/2024/000123"), gamma));

    const QDate listed(2026, 12, 31);
    QString list = registeredContractorsList(folder.path(), QStringLiteral("register-new-office"), listed);
    for (const QString& row :
         {QStringLiteral("HQ/REG/2016/001 Alpha Builders Building Class 1"),
          QStringLiteral("HQ/REG/2024/001 Gamma Construction Box 45, Nairobi Building Class 1")})
        QVERIFY2(list.contains(row), qPrintable(row + QStringLiteral(" not in: ") + list));
    QVERIFY2(!list.contains(QStringLiteral("Dar es Salaam")), qPrintable(list));
    QCOMPARE(registeredDetails(gamma), QStringLiteral("HQ/REG/2024/001 | 30/09/2024 | Class 1"));

    // Each registered firm's upgrading to class 2, received, approved and written into its row.
    const auto upgrading = [](const QString& receipt, const QString& name, const QString& address) {
        ApplicationReceipt a = intake::entry(receipt, name);
        a.typeId = 1;
        a.applTypeId = 12;
        a.classId = 2;
        a.classText = QStringLiteral("Class 2");
        a.address = address;
        return a;
    };
    const QList<std::tuple<QString, QString, QString, QString>> upgrades = {
        {QStringLiteral("RC-3"), QStringLiteral("Gamma Construction"), QStringLiteral("Box 45, Nairobi"),
         QStringLiteral("HQ/REG/2024/001")},
        {QStringLiteral("RC-4"), QStringLiteral("Alpha Builders"), QStringLiteral("Plot 7, Arusha"),
         QStringLiteral("HQ/REG/2016/001")}};
    for (const auto& [receipt, name, address, number] : upgrades) {
        QCOMPARE(receive(upgrading(receipt, name, address)), number);
        approve(receipt, 2, QDate(2026, 3, 2));
        sql(QString(upgradeRow)
                .replace(QStringLiteral("RC-2042"), receipt)
                .replace(QStringLiteral("HQ/REG/2024/001"), number));
    }
    list = registeredContractorsList(folder.path(), QStringLiteral("register-upgraded"), listed);
    for (const QString& row :
         {QStringLiteral("HQ/REG/2016/001 Alpha Builders Plot 7, Arusha Building Class 2"),
          QStringLiteral("HQ/REG/2024/001 Gamma Construction Box 45, Nairobi Building Class 2")})
        QVERIFY2(list.contains(row), qPrintable(row + QStringLiteral(" not in: ") + list));
    QVERIFY2(!list.contains(QStringLiteral("Dar es Salaam")), qPrintable(list));
    QCOMPARE(registeredDetails(QStringLiteral("HQ/REG/2024/001")),
             QStringLiteral("HQ/REG/2024/001 | 30/09/2024 | Class 2"));
    QCOMPARE(registeredDetails(QStringLiteral("HQ/REG/2016/001")),
             QStringLiteral("HQ/REG/2016/001 | 13/11/2016 | Class 2"));
}

namespace {

const QString kOfficeSection = QStringLiteral("## An office server");

// The code blocks of item `n` of the README's office steps; fails the test when there are none.
QList<QStringList> officeStepBlocks(int n)
{
    QString problem;
    const QList<QStringList> blocks = readmeCodeBlocks(readmeNumberedItem(kOfficeSection, n, &problem));
    if (!problem.isEmpty())
        qWarning("%s", qPrintable(problem));
    return blocks;
}

// A program of the server's client run as the README runs it, with `environment` and the lines of
// `input` on its standard input (in a session of its own: a password it asks for is read from that
// input, never from the terminal the tests run in); false with what it said in `said` when it does
// not end well.
bool runClient(const QString& name, const QStringList& arguments, const QProcessEnvironment& environment,
               QString* said, const QStringList& input = {})
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) {
        *said = name + QStringLiteral(" is not installed: the test command installs it");
        return false;
    }
    QProcess client;
    client.setProcessEnvironment(environment);
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.setChildProcessModifier([] { ::setsid(); });
    client.start(program, arguments);
    for (const QString& l : input)
        client.write(l.toUtf8() + '\n');
    client.closeWriteChannel();
    const bool ran = client.waitForFinished(kWaitMs);
    *said = QString::fromUtf8(client.readAll()).trimmed();
    return ran && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
}

} // namespace

// Step 2 of the office's set-up as the README prints it: the superuser made with the server's own
// createuser by its system user, the superuser's line of ~/.pgpass, and createdb with it. createdb
// connects to the server's own database "postgres", setup to the database created: the one line
// serves both, with no password asked. The test server stands in for db.office (its address and
// port, and its own superuser for the postgres system user), a role of the test's own for the
// superuser "owner", and a database of the test's own for "vek"; the TLS settings are left out, as
// the test server takes plain connections (the office's TLS has a suite of its own).
void TestNewOffice::theOfficePasswordLineServesTheDatabaseCreatedAndTheServersOwn()
{
    if (currentEngine() != Engine::PostgreSQL)
        QSKIP("The office server's steps are PostgreSQL's.");
    if (const QString why = serverUsersUnavailable(QStringLiteral("A server is needed")); !why.isEmpty())
        QSKIP(qPrintable(why));
    const QList<QStringList> blocks = officeStepBlocks(2);
    QStringList createuser, line, createdb;
    for (const QStringList& block : blocks)
        for (const QString& command : block) {
            QStringList words = shellWords(command);
            while (!words.isEmpty() && words.first().contains(u'='))
                words.removeFirst(); // the TLS settings of its environment
            if (words.mid(0, 3) ==
                QStringList{QStringLiteral("sudo"), QStringLiteral("-u"), QStringLiteral("postgres")})
                words = words.mid(3);
            if (words.value(0) == QLatin1String("createuser"))
                createuser = words;
            else if (words.value(0) == QLatin1String("createdb"))
                createdb = words;
            else if (words.size() == 1 && command.count(u':') == 4)
                line = command.split(u':');
        }
    QVERIFY2(createuser.size() >= 2, "the README's step 2 makes no superuser with createuser");
    QCOMPARE(line.size(), 5);
    QVERIFY2(createdb.size() == 6 && createdb.at(1) == QLatin1String("-h") &&
                 createdb.at(3) == QLatin1String("-U"),
             qPrintable(createdb.join(u' ')));
    QCOMPARE(createdb.at(2), line.at(0));
    QCOMPARE(createdb.at(4), line.at(3));
    QCOMPARE(createuser.last(), line.at(3));

    const DataSource ds = currentDataSource();
    const QString role = serverUserId(QStringLiteral("readme_owner"));
    const QString password = QStringLiteral("owner-password-1");
    const QString created = ds.dbName + QStringLiteral("_readme");
    Connection* admin = postgresAdmin();
    QVERIFY(admin);
    const auto cleanup = qScopeGuard([&] {
        roles::execFormatted(*admin, QStringLiteral("DROP DATABASE IF EXISTS %I WITH (FORCE)"), {created});
        roles::execFormatted(*admin, QStringLiteral("DROP ROLE IF EXISTS %I"), {role});
    });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"PGPASSWORD", "PGSERVICE", "PGDATABASE", "PGUSER", "PGHOST", "PGPORT"})
        environment.remove(QLatin1String(variable));
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("30"));
    // The superuser as the README makes him, the test server's own superuser in place of the postgres
    // system user; the password asked twice is given on the input (no terminal of its own). He is a
    // superuser who logs in with a SCRAM password.
    QString said;
    QVERIFY2(runClient(QStringLiteral("createuser"),
                       QStringList{QStringLiteral("-h"), ds.host, QStringLiteral("-p"),
                                   QString::number(ds.port), QStringLiteral("-U"), ds.user} +
                           createuser.mid(1, createuser.size() - 2) + QStringList{role},
                       environment, &said, {password, password}),
             qPrintable(QStringLiteral("createuser as the README gives it: ") + said));
    QCOMPARE(
        sql(QStringLiteral("SELECT concat_ws(' ', CASE WHEN rolsuper THEN 'superuser' ELSE 'no superuser' "
                           "END, CASE WHEN rolcanlogin THEN 'login' ELSE 'no login' END, "
                           "COALESCE(split_part(rolpassword, '$', 1), 'no password')) FROM pg_authid WHERE "
                           "rolname = ?"),
            {role})
            .toString(),
        QStringLiteral("superuser login SCRAM-SHA-256"));
    // The line as printed, the server's address and the role standing in for db.office and owner.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QFile pgpass(home.filePath(QStringLiteral(".pgpass")));
    QVERIFY(pgpass.open(QIODevice::WriteOnly));
    pgpass.write(
        QStringList{ds.host, QString::number(ds.port), line.at(2), role, password}.join(u':').toUtf8() +
        '\n');
    pgpass.close();
    QVERIFY(pgpass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(line.at(4), QStringLiteral("PASSWORD"));
    environment.insert(QStringLiteral("PGPASSFILE"), pgpass.fileName());
    // -w: a password the line does not give is asked of nobody, and fails.
    QVERIFY2(runClient(QStringLiteral("createdb"),
                       {QStringLiteral("-w"), QStringLiteral("-h"), ds.host, QStringLiteral("-p"),
                        QString::number(ds.port), QStringLiteral("-U"), role, created},
                       environment, &said),
             qPrintable(QStringLiteral("createdb with the README's line: ") + said));
    // setup's connection, to the database created.
    QVERIFY2(
        runClient(QStringLiteral("psql"),
                  {QStringLiteral("-w"), QStringLiteral("-X"), QStringLiteral("-h"), ds.host,
                   QStringLiteral("-p"), QString::number(ds.port), QStringLiteral("-U"), role,
                   QStringLiteral("-d"), created, QStringLiteral("-c"), QStringLiteral("SELECT 1")},
                  environment, &said),
        qPrintable(QStringLiteral("a connection to the database created with the README's line: ") + said));
}

// Step 3 of the office's set-up as the README prints it, its block run whole by the administrator:
// the location, the clerk and the receipt are added, and the clerk is an active user of the
// program alone, no administrator. The test server's data source stands in for db.office's, its
// administrator for boss, a user id and a location code of the test's own for clerk1 and BR1 (the
// server's roles are shared by every database of the test run).
void TestNewOffice::theOfficeUsersBlockRunWholeAddsAnActiveClerkOfTheProgramAlone()
{
    if (currentEngine() != Engine::PostgreSQL)
        QSKIP("The office server's steps are PostgreSQL's.");
    if (const QString why = serverUsersUnavailable(QStringLiteral("A server is needed")); !why.isEmpty())
        QSKIP(qPrintable(why));
    const ServerUsers users = useServerUsersDatabase();
    const QList<QStringList> blocks = officeStepBlocks(3);
    QCOMPARE(blocks.size(), 1);
    const QString clerk = serverUserId(QStringLiteral("clerk1"));
    const QString location = QStringLiteral("BRX");
    const QString clerkPassword = QStringLiteral("clerk1-password-1");
    int commands = 0;
    for (const QString& command : blocks.first()) {
        QStringList words = shellWords(command);
        QCOMPARE(words.value(0), QStringLiteral("vekreg-admin"));
        words.removeFirst();
        for (int i = 0; i < words.size(); ++i) {
            if (i > 0 && words.at(i - 1) == QLatin1String("--data-source"))
                words[i] = userlessDataSource().toString();
            else if (i > 0 && words.at(i - 1) == QLatin1String("--admin"))
                words[i] = users.chief.id;
            else if (words.at(i) == QLatin1String("clerk1"))
                words[i] = clerk;
            else if (words.at(i) == QLatin1String("BR1"))
                words[i] = location;
        }
        QStringList input{users.chief.password};
        if (words.contains(QLatin1String("add-user")))
            input << clerkPassword << clerkPassword;
        const ToolRun run = runTool(QStringLiteral("vekreg-admin"),
                                    QStringList{QStringLiteral("--password-stdin")} + words, input);
        QVERIFY2(run.exitCode == 0, qPrintable(command + QStringLiteral("\n") + run.out + run.err));
        ++commands;
    }
    QVERIFY(commands >= 3);
    const ToolRun list = runTool(QStringLiteral("vekreg-admin"),
                                 {QStringLiteral("--data-source"), userlessDataSource().toString(),
                                  QStringLiteral("--password-stdin"), QStringLiteral("--admin"),
                                  users.chief.id, QStringLiteral("list-users")},
                                 {users.chief.password});
    QCOMPARE(list.exitCode, 0);
    QStringList row;
    for (const QString& l : list.out.split(u'\n'))
        if (l.section(u'\t', 0, 0).compare(clerk, Qt::CaseInsensitive) == 0)
            row = l.split(u'\t');
    QCOMPARE(row.mid(1, 3), (QStringList{location, QStringLiteral("active"), QStringLiteral("REG")}));
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM acCashierReceipts WHERE vReceiptNo = 'RC-1' AND "
                                   "nAmount = 1500 AND cpLocCode = ?"),
                    {location}),
             1);
    // He signs in with the password given.
    Connection::setSessionLogin(roles::roleName(clerk), clerkPassword);
    const auto back = qScopeGuard([] { Connection::clearSessionLogin(); });
    Connection signedIn(QStringLiteral("readme_clerk"), userlessDataSource());
    DbError e;
    QVERIFY2(signedIn.open(&e), qPrintable(e.message()));
    signedIn.close();
}

} // namespace vek::test

using vek::test::TestNewOffice;
VEK_TEST_MAIN(TestNewOffice)
#include "tst_newoffice.moc"
