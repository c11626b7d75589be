// What a new office sets up outside the windows, as the README tells it: every table the README
// lists exists with the columns it names, and its examples fill a fresh database as written.

#include "ReadmeSetup.h"
#include "TestSupport.h"

#include "platform/db/Dialect.h"
#include "platform/db/QueryStream.h"
#include "platform/db/ServerRoles.h"
#include "shell/VEKDatEnv.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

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
// gets its rows, and the firm the Board approved its row of the register; a clerk is refused them.
void TestNewOffice::theReadmeStepsRunInTheDatabasesOwnClient()
{
    QString problem;
    const QList<NewOfficeReadmeRow> rows = newOfficeReadmeRows(&problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QString registerRow = registerReadmeStatement(&problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QStringList statements;
    for (const NewOfficeReadmeRow& row : rows)
        if (!row.example.isEmpty())
            statements << row.example;
    statements << registerRow;

    const bool pg = currentEngine() == Engine::PostgreSQL;
    const ServerUsers users = pg ? useServerUsersDatabase() : ServerUsers();
    // The codes the README has entered first in the windows, and the application the Board approved
    // under the reference its register statement names.
    sql(QStringLiteral(
        "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (1, 'Class 1', 'Y')"));
    sql(QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc, bSubtype, nMaxClasses, cActive, "
                       "nMainTypeId) VALUES (1, 'Building', 0, 8, 'Y', 0)"));
    sql(QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "dAppRecptDate, nTypeId, npApplTypeId, nClassApplied, nClassApproved, nCategoryId, "
                       "dApprovedDate, vReceiptNo) VALUES ('HQ', 900, 1, 'HQ/REG/2024/000123', 'Beta Works', "
                       "'2024-05-02', 1, 11, 1, 1, 1, '2024-09-30', 'R900')"));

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
    QCOMPARE(sql(QStringLiteral("SELECT vCtrName FROM regContractors WHERE vpRegNoId = 'HQ/REG/2024/001'"))
                 .toString()
                 .trimmed(),
             QStringLiteral("Beta Works"));
}

} // namespace vek::test

using vek::test::TestNewOffice;
VEK_TEST_MAIN(TestNewOffice)
#include "tst_newoffice.moc"
