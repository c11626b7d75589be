// What a user of an office server writes with the database's own client, held to what the windows
// write: his own location's rows, in his own name, an application removed only as the receipt
// window removes it and received only under the key the receipt gives it. The clerk of these tests
// works at BR1; the office keeps applications at BR2 too. The windows that write another location's
// rows (the start's stale sweep, Change of Basic Info) do so as a clerk here.

#include "TestSupport.h"
#include "UserSessions.h"

#include "access/RoleStore.h"
#include "biodata/BiodataStore.h"
#include "board/BoardStores.h"
#include "intake/ApplicationReceipts.h"
#include "intake/ApplicationRows.h"
#include "intake/ChecklistEntries.h"
#include "platform/db/RowRules.h"
#include "platform/db/ServerRoles.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "platform/db/UserRights.h"
#include "platform/ui/DataCombo.h"
#include "register/ChangeInfo.h"
#include "register/StatusEvents.h"
#include "register/frmChangeInfo.h"
#include "shell/StaleApplications.h"
#include "shell/VEKDatEnv.h"
#include "tempreg/TempRegStore.h"
#include "tests/register/RegisterFixture.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>

using namespace vek;
using namespace vek::test;
using namespace vek::test::reg;

namespace vek {
void registerRegister();
} // namespace vek

namespace {

const QString kClerkOffice = QStringLiteral("BR1");
const QString kOtherOffice = QStringLiteral("BR2");

// A day `days` before today, as the database stores it.
QVariant daysAgo(int days)
{
    return sqlDate(QDate::currentDate().addDays(-days));
}

// One application of the office with its status history (each status dated a day after the one
// before, the received one carrying the receipt number).
struct OfficeApplication
{
    const char* loc;
    qint64 ctr;
    const char* ref;
    const char* name;
    int receivedDaysAgo;
    QList<int> statuses;
};

void addOfficeApplication(const OfficeApplication& a)
{
    const QString loc = QString::fromLatin1(a.loc);
    const QString ref = QString::fromLatin1(a.ref);
    sql(QStringLiteral(
            "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, nTypeId, "
            "npApplTypeId, nClassApplied, nCategoryId, dAppRecptDate, vReceiptNo, vfkUserId) "
            "VALUES (?, ?, 1, ?, ?, ?, 11, ?, ?, ?, ?, 'gen')"),
        {loc, a.ctr, ref, QString::fromLatin1(a.name), kType, kClassFour, kCategory,
         daysAgo(a.receivedDaysAgo), QStringLiteral("RC-%1").arg(a.ctr)});
    int day = a.receivedDaysAgo;
    for (int status : a.statuses)
        sql(QStringLiteral(
                "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
                "dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId) VALUES (?, ?, 11, 1, ?, ?, ?, 0, "
                "'NA', 'gen')"),
            {loc, a.ctr, status, daysAgo(day--),
             status == 11 ? QStringLiteral("RC-%1").arg(a.ctr) : QStringLiteral("NA")});
}

void addKeyStaff(const QString& loc, qint64 ctr, const QString& ref, qint64 sno)
{
    sql(QStringLiteral("INSERT INTO regFUStaff (npSno, cpLocCode, npCtrId, vfkRefNo, nfkApplID, vStaffName, "
                       "vkfUserId) VALUES (?, ?, ?, ?, 11, 'Site Engineer', 'gen')"),
        {sno, loc, ctr, ref});
}

void addMovement(const QString& loc, const QString& ref)
{
    sql(QStringLiteral(
            "INSERT INTO regFileMvmtDtls (cpLocCode, vRefNo, dSent_Date, nfkSenderId, vSenderRemarks, "
            "nfkSentto, vRemarks, vfkUserId) VALUES (?, ?, ?, 7, 'sent', 8, 'NA', 'gen')"),
        {loc, ref, sqlDate(QDate(2024, 3, 1))});
}

// The cashier's receipts of the office: RC-2 recorded for BR2, those the routes receive at BR1
// (RC-77 to RC-82, RC-U2, RC-U3) for BR1, and RC-601 for BR1 too, though BR2's application 601 was
// received on it (as an office kept it before a receipt opened an application only at its location).
void addCashiersReceipts()
{
    sql(QStringLiteral(
        "INSERT INTO acCashierReceipts (vReceiptNo, cpLocCode, nAmount) SELECT r, 'BR1', 1500 FROM "
        "unnest(ARRAY['RC-77', 'RC-78', 'RC-79', 'RC-80', 'RC-81', 'RC-82', 'RC-U2', 'RC-U3', 'RC-601']) r "
        "UNION ALL SELECT 'RC-2', 'BR2', 1500"));
}

// The office of the routes, at BR1 (the clerk's) and BR2:
//   BR1  501 R1-A received, evaluated; key staff; a movement
//        502 R1-B received only
//        503 R1-C past the board's decision, class Four approved
//        504 R1-D received only, with key staff
//   BR2  601 PFour/0601/2026 waiting for the board; key staff; a movement; the board's meeting and its
//        decision; registered as REG-601 (class Four) with a status event; its counter
//        602 R2-S received and evaluated two years ago: stale
//   BR1  503 registered as REG-503 (class Four), with a status event
void addTwoOffices()
{
    seedCodes();
    for (const QString& loc : {kClerkOffice, kOtherOffice}) {
        if (number(QStringLiteral("SELECT COUNT(*) FROM acLocations WHERE cpLocCode = ?"), {loc}) == 0)
            sql(QStringLiteral("INSERT INTO acLocations (cpLocCode, vLocName) VALUES (?, ?)"), {loc, loc});
        sql(QStringLiteral(
                "INSERT INTO tblControlId (cpLocCode, npCtrlId, cpType, vModuleID, vTblName, vPreFixVal, "
                "nLastIncreNo) VALUES (?, ?, 'T', 'REG', 'regProcessing', 'P', 5)"),
            {loc, kType});
    }
    for (const OfficeApplication& a :
         {OfficeApplication{"BR1", 501, "R1-A", "Alpha Works", 40, {11, 20}},
          OfficeApplication{"BR1", 502, "R1-B", "Bravo Works", 30, {11}},
          OfficeApplication{"BR1", 503, "R1-C", "Charlie Works", 300, {11, 20, 25, 30, 35, 40}},
          OfficeApplication{"BR1", 504, "R1-D", "Dora Works", 20, {11}},
          OfficeApplication{"BR2", 601, "PFour/0601/2026", "Delta Works", 30, {11, 20, 35}},
          OfficeApplication{"BR2", 602, "R2-S", "Sierra Works", 730, {11, 20}}})
        addOfficeApplication(a);
    sql(QStringLiteral("UPDATE regProcessing SET nClassApproved = ?, dApprovedDate = ? WHERE npCtrId = 503"),
        {kClassFour, daysAgo(200)});
    addKeyStaff(kClerkOffice, 501, QStringLiteral("R1-A"), 1);
    addKeyStaff(kClerkOffice, 504, QStringLiteral("R1-D"), 2);
    addKeyStaff(kOtherOffice, 601, QStringLiteral("PFour/0601/2026"), 3);
    addMovement(kClerkOffice, QStringLiteral("R1-A"));
    addMovement(kOtherOffice, QStringLiteral("PFour/0601/2026"));
    sql(QStringLiteral(
        "INSERT INTO regMBMeet (cpLocCode, cpMeetType, dMeetDate, cBMMeetType, vMeetDtls, vfkUserId) "
        "VALUES ('BR2', 'B', '2026-06-01', 'G', 'June', 'gen')"));
    sql(QStringLiteral(
        "INSERT INTO regMBMeetDtls (cpLocCode, cpMeetType, dMeetDate, npSNo, nCtrId, nRegProcID, "
        "nDecision, vfkUserID) VALUES ('BR2', 'B', '2026-06-01', 1, 601, 1, 0, 'gen')"));
    sql(QStringLiteral(
            "INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkTypeId, nfkClassId, "
            "nfkCategoryId, bActive) VALUES ('BR2', 'REG-601', 601, 'Delta Works', ?, ?, ?, 1)"),
        {kType, kClassFour, kCategory});
    sql(QStringLiteral(
        "INSERT INTO regCtrStatuses (cpLocCode, npCtrId, vpRegNoId, npCtrStatusID, dStatus_date, "
        "vDocRefNo, nAmount, VRemarks, vfkUserId) VALUES ('BR2', 601, 'REG-601', 15, '2026-07-01', "
        "'NA', 0, 'suspended', 'gen')"));
    sql(QStringLiteral(
            "INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkTypeId, nfkClassId, "
            "nfkCategoryId, bActive) VALUES ('BR1', 'REG-503', 503, 'Charlie Works', ?, ?, ?, 1)"),
        {kType, kClassFour, kCategory});
    sql(QStringLiteral(
        "INSERT INTO regCtrStatuses (cpLocCode, npCtrId, vpRegNoId, npCtrStatusID, dStatus_date, "
        "vDocRefNo, nAmount, VRemarks, vfkUserId) VALUES ('BR1', 503, 'REG-503', 20, '2026-07-01', "
        "'NA', 0, 'reinstated', 'gen')"));
    addCashiersReceipts();
}

// What the office holds of the rows a route aims at, in words, one item a line.
QString officeState(const QString& state)
{
    return sql(state).toString();
}

// A row of `t` tied to the application (every tie column the table has takes the application's
// value), every other column that must hold a value filled with one of its type: written as the
// database's owner with the server's checks of foreign keys and triggers off, as a row another
// program left.
void addRowTiedTo(const ApplicationRowTable& t, const QString& loc, qint64 ctr, qint64 serial,
                  const QString& ref, qint64 type)
{
    QVariantMap values;
    const QList<std::pair<QString, QVariant>> ties{{t.locColumn, loc},
                                                   {t.ctrColumn, ctr},
                                                   {t.refColumn, ref},
                                                   {t.typeColumn, type},
                                                   {t.serialColumn, serial}};
    for (const auto& [column, value] : ties)
        if (!column.isEmpty())
            values.insert(column.toLower(), value);
    QSqlQuery q(cnVEK().database());
    DbError e;
    QVERIFY2(cnVEK().exec(q,
                          QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                                         "WHERE table_schema = current_schema() AND table_name = ? "
                                         "AND is_nullable = 'NO' AND column_default IS NULL "
                                         "AND is_identity = 'NO' ORDER BY ordinal_position"),
                          {t.table.toLower()}, &e),
             qPrintable(e.message()));
    while (q.next()) {
        const QString column = q.value(0).toString();
        const QString kind = q.value(1).toString();
        if (values.contains(column))
            continue;
        if (kind == QLatin1String("date"))
            values.insert(column, sqlDate(QDate(2024, 1, 1)));
        else if (kind.startsWith(QLatin1String("timestamp")))
            values.insert(column, sqlDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0))));
        else if (kind == QLatin1String("bigint") || kind == QLatin1String("integer") ||
                 kind == QLatin1String("smallint") || kind == QLatin1String("numeric"))
            values.insert(column, 9001);
        else
            values.insert(column, QStringLiteral("x"));
    }
    q.finish();
    sql(QStringLiteral("SET session_replication_role = replica"));
    const QStringList marks(values.size(), QStringLiteral("?"));
    sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(t.table, values.keys().join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
        values.values());
    sql(QStringLiteral("SET session_replication_role = DEFAULT"));
}

// Writes many rows into `table` with `insert`, as the database's owner loads rows in bulk: in one
// transaction with the table's triggers off (its row rules and stamps hold none of the owner group,
// and its foreign keys find the codes that `insert` writes), and its indexes other than its key
// dropped before and made again, as they were, after.
void bulkLoad(const QString& table, const QString& insert)
{
    Connection& cn = testStatementsConnection();
    Transaction load(cn);
    sql(QStringLiteral("SET LOCAL session_replication_role = replica"));
    QSqlQuery q(cn.database());
    DbError e;
    if (!cn.exec(
            q,
            QStringLiteral("SELECT indexrelid::regclass::text, pg_get_indexdef(indexrelid) FROM pg_index "
                           "WHERE indrelid = lower(?)::regclass AND NOT indisprimary ORDER BY 1"),
            {table}, &e))
        return failSetUp(QStringLiteral("the indexes of %1: %2").arg(table, e.message()));
    QStringList drops, makes;
    while (q.next()) {
        drops << QStringLiteral("DROP INDEX ") + q.value(0).toString();
        makes << q.value(1).toString();
    }
    q.finish();
    for (const QString& statement : drops + QStringList{insert} + makes)
        sql(statement);
    if (!load.commit(&e))
        failSetUp(QStringLiteral("the rows of %1: %2").arg(table, e.message()));
}

} // namespace

// BR2's application 611, decided by the Management and waiting to be submitted to the Board, with a
// director (a shareholder) whose biodata no one has entered yet; a BR1 clerk's Change of Basic Info
// renames it to class Five while BR2's clerk writes one of its rows.
const QString kRacedRef = QStringLiteral("PFour/0611/2026");
const QString kRacedNewRef = QStringLiteral("PFive/0611/2026");
constexpr qint64 kRacedCtr = 611;
constexpr qint64 kRacedPerson = 6110; // the director, and the key staff member written with psql

// Its two temporary registrations: A (serial 2) and B (serial 3), each with a banker stamped with its
// reference. A's file deleted hands A's banker to B; B is renamed (with psql: Change of Basic Info
// renames no temporary registration) to "T-0611-C".
const QString kTempRef = QStringLiteral("T-0611-A");
const QString kHeirRef = QStringLiteral("T-0611-B");
const QString kHeirNewRef = QStringLiteral("T-0611-C");

bool racesTheTemporaryFile(const QString& kind)
{
    return kind == QLatin1String("handed") || kind == QLatin1String("retied");
}

void addRacedApplication()
{
    addOfficeApplication({"BR2", kRacedCtr, "PFour/0611/2026", "Echo Works", 30, {11, 20, 25, 30}});
    sql(QStringLiteral("INSERT INTO regTFURegShareholders (npSno, cpLocCode, npCtrId, vfkRefNo, nApplTypeID, "
                       "vFname, vSurName) VALUES (?, 'BR2', ?, ?, 11, 'Eve', 'Mosha')"),
        {kRacedPerson, kRacedCtr, kRacedRef});
    for (const auto& [serial, ref] : {std::pair{2, kTempRef}, std::pair{3, kHeirRef}}) {
        sql(QStringLiteral(
                "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, nTypeId, "
                "npApplTypeId, nClassApplied, nCategoryId, dAppRecptDate, vReceiptNo, vfkUserId) "
                "VALUES ('BR2', ?, ?, ?, 'Echo Works', ?, 13, ?, ?, ?, ?, 'gen')"),
            {kRacedCtr, serial, ref, kType, kClassFour, kCategory, daysAgo(20),
             QStringLiteral("RC-611%1").arg(serial)});
        sql(QStringLiteral(
                "INSERT INTO regTFURegBank (cpLocCode, npCtrId, npApplTypeID, vfkRefNo, vBankName) "
                "VALUES ('BR2', ?, 13, ?, ?)"),
            {kRacedCtr, ref, QStringLiteral("Bank of ") + ref});
    }
}

// The application a race renames: its serial, and its reference before and after.
struct RacedApplication
{
    qint64 serial;
    QString ref;
    QString newRef;
};

RacedApplication racedApplication(const QString& kind)
{
    return racesTheTemporaryFile(kind) ? RacedApplication{3, kHeirRef, kHeirNewRef}
                                       : RacedApplication{1, kRacedRef, kRacedNewRef};
}

// The rows of the application that a save of `kind` writes, under the reference `ref`.
qint64 racedRowsUnder(const QString& kind, const QString& ref)
{
    const QMap<QString, QString> counts{
        {QStringLiteral("answers"),
         QStringLiteral("SELECT COUNT(*) FROM regAppChkLstDtlsAfterInsp WHERE "
                        "cpLocCode = 'BR2' AND nfkCritDtlId = 801 AND vfkRefNo = ?")},
        {QStringLiteral("director"), QStringLiteral("SELECT COUNT(*) FROM regPBDtls WHERE npSno = %1 AND "
                                                    "vfkRefNo = ?")
                                         .arg(kRacedPerson)},
        {QStringLiteral("staff"),
         QStringLiteral("SELECT COUNT(*) FROM regFUStaff WHERE npSno = %1 AND vfkRefNo = ?")
             .arg(kRacedPerson)},
        {QStringLiteral("submission"),
         QStringLiteral("SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = %1 "
                        "AND npStatusCode = 35 AND vDocRefNo = ?")
             .arg(kRacedCtr)},
        {QStringLiteral("handed"),
         QStringLiteral("SELECT COUNT(*) FROM regTFURegBank WHERE vBankName = 'Bank of "
                        "T-0611-A' AND vfkRefNo = ?")},
        {QStringLiteral("retied"),
         QStringLiteral("SELECT COUNT(*) FROM regTFURegBank WHERE vBankName = 'Bank of "
                        "T-0611-A' AND vfkRefNo = ?")}};
    return number(counts.value(kind), {ref});
}

// BR2's clerk writes a row of `kind` for the application under the reference his window read: the
// after-inspection answer of an item, the director's biodata, a key staff member with his own client
// (psql), the application's Board Paper Submission, the deletion of temporary registration A's file
// (which hands A's banker to B), or A's banker given B's reference with psql. What the save said: ""
// when it landed (the submission: the renames it names), else the refusal's text.
QString saveRacedRow(Connection& cn, const QString& kind, const QString& userId)
{
    DbError e;
    bool saved = false;
    if (kind == QLatin1String("answers")) {
        ChecklistApplication app;
        app.locCode = kOtherOffice;
        app.ctrId = kRacedCtr;
        app.serial = 1;
        app.refNo = kRacedRef;
        saved = AfterInspChecklistStore(cn).save(
            app,
            {ChecklistLine{801, 0, true, QDate::currentDate(), QStringLiteral("seen"), QStringLiteral("NA")}},
            userId, QDate::currentDate(), &e);
    } else if (kind == QLatin1String("director")) {
        DirectorBiodata d;
        d.birthPlace = QStringLiteral("Moshi");
        saved = BiodataStore(cn, PersonKind::Director)
                    .saveDirector({kOtherOffice, kRacedCtr, kRacedRef, kRacedPerson}, d, {}, {}, userId, &e);
    } else if (kind == QLatin1String("handed")) {
        saved = TempRegStore(cn).deleteFile({kOtherOffice, kRacedCtr, kTempRef, appltype::kTemporary, 2}, {},
                                            nullptr, &e);
    } else if (kind == QLatin1String("retied")) {
        saved =
            cn.exec(QStringLiteral("UPDATE regTFURegBank SET vfkRefNo = ?, vfkUserID = ? WHERE cpLocCode = "
                                   "'BR2' AND vfkRefNo = ?"),
                    {kHeirRef, userId, kTempRef}, &e);
    } else if (kind == QLatin1String("staff")) {
        saved =
            cn.exec(QStringLiteral("INSERT INTO regFUStaff (npSno, cpLocCode, npCtrId, vfkRefNo, nfkApplID, "
                                   "vStaffName, vkfUserId) VALUES (?, 'BR2', ?, ?, 11, 'Site Agent', ?)"),
                    {kRacedPerson, kRacedCtr, kRacedRef, userId}, &e);
    } else {
        const BoardSaveOutcome out =
            SubmissionStore(cn, kOtherOffice, userId)
                .save(MeetingBody::Board, QDate::currentDate(),
                      {{{kRacedCtr, 1}, kRacedRef, QString(), true}}, QDateTime::currentDateTime(), &e);
        if (out.result == BoardSaveOutcome::Saved)
            return out.renamed.join(u',');
    }
    return saved ? QString() : e.text.section(u'\n', 0, 0);
}

// BR1's clerk renames the application to class Five in Change of Basic Info (temporary registration B,
// with psql): "" when it landed.
QString renameRacedApplication(Connection& cn, const QString& kind, const QString& userId)
{
    if (racesTheTemporaryFile(kind)) {
        DbError e;
        return cn.exec(
                   QStringLiteral("UPDATE regProcessing SET vCtrRefNo = ?, vfkUserId = ? WHERE cpLocCode = "
                                  "'BR2' AND npCtrId = ? AND npRegProcId = 3"),
                   {kHeirNewRef, userId, kRacedCtr}, &e)
                   ? QString()
                   : e.text;
    }
    BasicInfo info;
    info.app = AppDetailKey{kOtherOffice, kRacedCtr, kRacedRef, 11, 1};
    info.name = QStringLiteral("Echo Works");
    info.categoryId = kCategory;
    info.classAppliedId = kClassFive;
    info.userId = userId;
    info.clerkLocation = kClerkOffice;
    const RenameResult r = RenameReferenceNo(cn).save(info);
    return r.ok ? QString() : r.message + r.error.message();
}

class TestLocationRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void initTestCase_data();
    void init();
    void cleanup();

    void aClerkWritesNoRowHisWindowsWouldNot_data();
    void aClerkWritesNoRowHisWindowsWouldNot();
    void whatTheWindowsWriteIsNotRefused_data();
    void whatTheWindowsWriteIsNotRefused();
    void aRemovalThatLeavesARowOfItsOwnIsRefused_data();
    void aRemovalThatLeavesARowOfItsOwnIsRefused();
    void theStartsSweepMarksAnotherLocationsStaleApplication();
    void theSweepsRowElsewhereIsOnlyTheRowTheSweepWrites_data();
    void theSweepsRowElsewhereIsOnlyTheRowTheSweepWrites();
    void aLaterApplicationUnderTheSameNumberIsRemovedAsTheReceiptWindowRemovesIt();
    void aRemovedApplicationLeavesNoRowToAnotherApplicant_data();
    void aRemovedApplicationLeavesNoRowToAnotherApplicant();
    void aClerkRenamesAnotherLocationsApplicationAsTheWindowDoes_data();
    void aClerkRenamesAnotherLocationsApplicationAsTheWindowDoes();
    void twoRenamesOntoOneReferenceGoInTurn_data();
    void twoRenamesOntoOneReferenceGoInTurn();
    void aReferenceWithBlanksAtItsEndsNamesOneApplicationAcrossTheOffice_data();
    void aReferenceWithBlanksAtItsEndsNamesOneApplicationAcrossTheOffice();
    void aTemporaryRegistrationsStatusEventsFollowItsReference_data();
    void aTemporaryRegistrationsStatusEventsFollowItsReference();
    void aBigListIsReadAsBefore();
    void aBulkWriteJudgesItsStampsOncePerStatement_data();
    void aBulkWriteJudgesItsStampsOncePerStatement();
    void aBulkSaveOfOneLocationHoldsUpOnlyTheSavesOfItsContractors();
    void theRowRulesOfTheServerAreTheListedOnes();
    void anotherLocationsRowChangesOnlyAsItsApplicationsRenameWritesIt_data();
    void anotherLocationsRowChangesOnlyAsItsApplicationsRenameWritesIt();
    void noRowOfAnotherLocationIsAddedChangedOrRemoved_data();
    void noRowOfAnotherLocationIsAddedChangedOrRemoved();
    void everyTableWithALocationIsKeptByLocationOrShared();
    void noRefusalShownToTheClerkNamesATableOrAColumn_data();
    void noRefusalShownToTheClerkNamesATableOrAColumn();
    void aRowWrittenWhileItsApplicationIsRenamedStaysWithIt_data();
    void aRowWrittenWhileItsApplicationIsRenamedStaysWithIt();

private:
    // The program's connection signs in as the clerk; the tests' own statements run as the owner.
    void signInAsTheClerk();

    ServerUsers m_users;
    std::unique_ptr<Connection> m_owner;
};

void TestLocationRows::initTestCase()
{
    registerRegister();
    if (const QString why = serverUsersUnavailable(QStringLiteral("The row rules are the server's"));
        !why.isEmpty())
        QSKIP(qPrintable(why));
}

void TestLocationRows::initTestCase_data()
{
    test::addServerEngineOnly();
}

void TestLocationRows::init()
{
    Connection::clearSessionLogin();
    m_users = useServerUsersDatabase();
    signIn(kClerkOffice, m_users.clerk.id);
    addTwoOffices();
}

void TestLocationRows::cleanup()
{
    runTestStatementsOn(nullptr);
    m_owner.reset();
    Connection::clearSessionLogin();
    VEKDatEnv::instance().setDataSource(currentDataSource());
}

void TestLocationRows::signInAsTheClerk()
{
    m_owner = extraConnection(QStringLiteral("location_rows_owner"));
    Connection::setSessionLogin(roles::roleName(m_users.clerk.id), m_users.clerk.password);
    VEKDatEnv::instance().setDataSource(userlessDataSource());
    runTestStatementsOn(m_owner.get());
    DbError e;
    QVERIFY2(cnVEK().open(&e), qPrintable(e.message()));
    QCOMPARE(cnVEK().scalar(QStringLiteral("SELECT session_user")).toString(),
             roles::roleName(m_users.clerk.id));
}

// Each route a clerk of BR1 takes with psql past what his windows write, and what the server keeps
// of the rows it aims at. A route is refused (in the server's words where the server says them);
// nothing it aimed at changes.
void TestLocationRows::aClerkWritesNoRowHisWindowsWouldNot_data()
{
    QTest::addColumn<QStringList>("route");
    QTest::addColumn<QString>("state"); // what the office holds of the rows aimed at
    QTest::addColumn<QString>("kept");  // the state before the route, and after it
    QTest::addColumn<QString>("words"); // in the server's refusal ("": refused without a word)
    const QString rls = QStringLiteral("violates row-level security policy");
    // A row's reference follows its application's rename by the server's hand alone: no user changes
    // it.
    const QString noReferenceRight = QStringLiteral("permission denied for table");

    // Another location's rows.
    QTest::newRow("he approves BR2's application")
        << QStringList{"UPDATE regProcessing SET nClassApproved = 4, dApprovedDate = '2026-12-01', "
                       "vfkUserId = '%USER%' WHERE cpLocCode = 'BR2' AND npCtrId = 601"}
        << "SELECT COALESCE(nClassApproved::text, '-') || ' ' || COALESCE(dApprovedDate::text, '-') "
           "FROM regProcessing WHERE npCtrId = 601"
        << "- -"
        << "is not a registered contractor";
    QTest::newRow("he records a meeting at BR2")
        << QStringList{"INSERT INTO regMBMeet (cpLocCode, cpMeetType, dMeetDate, cBMMeetType, vMeetDtls, "
                       "vfkUserId) "
                       "VALUES ('BR2', 'M', '2026-12-01', 'E', 'by psql', '%USER%')"}
        << "SELECT COUNT(*) FROM regMBMeet WHERE cpLocCode = 'BR2'"
        << "1" << rls;
    QTest::newRow("he records a decision at BR2")
        << QStringList{"INSERT INTO regMBMeetDtls (cpLocCode, cpMeetType, dMeetDate, npSNo, nCtrId, "
                       "nRegProcID, "
                       "nClassApproved, nDecision, vfkUserID) VALUES ('BR2', 'B', '2026-06-01', 2, 602, 1, "
                       "4, 1, "
                       "'%USER%')"}
        << "SELECT COUNT(*) FROM regMBMeetDtls WHERE cpLocCode = 'BR2'"
        << "1" << rls;
    QTest::newRow("he decides BR2's decision")
        << QStringList{"UPDATE regMBMeetDtls SET nDecision = 1, nClassApproved = 4, vfkUserID = '%USER%' "
                       "WHERE cpLocCode = 'BR2'"}
        << "SELECT nDecision FROM regMBMeetDtls WHERE cpLocCode = 'BR2'"
        << "0" << rls;
    QTest::newRow("he records a status event of BR2's firm")
        << QStringList{"INSERT INTO regCtrStatuses (cpLocCode, npCtrId, vpRegNoId, npCtrStatusID, "
                       "dStatus_date, "
                       "vDocRefNo, nAmount, VRemarks, vfkUserId) VALUES ('BR2', 601, 'REG-601', 30, "
                       "'2026-12-01', "
                       "'NA', 0, 'deleted by psql', '%USER%')"}
        << "SELECT COUNT(*) FROM regCtrStatuses WHERE cpLocCode = 'BR2'"
        << "1" << rls;
    QTest::newRow("he copies key staff into BR2's application")
        << QStringList{"INSERT INTO regFUStaff (npSno, cpLocCode, npCtrId, vfkRefNo, nfkApplID, vStaffName, "
                       "vkfUserId) SELECT npSno + 100, 'BR2', 601, 'PFour/0601/2026', 11, vStaffName, "
                       "'%USER%' FROM "
                       "regFUStaff WHERE cpLocCode = 'BR1' AND npCtrId = 501"}
        << "SELECT COUNT(*) FROM regFUStaff WHERE cpLocCode = 'BR2'"
        << "1" << rls;
    QTest::newRow("he files a movement at BR2")
        << QStringList{"INSERT INTO regFileMvmtDtls (cpLocCode, vRefNo, dSent_Date, nfkSenderId, "
                       "vSenderRemarks, "
                       "nfkSentto, vRemarks, vfkUserId) VALUES ('BR2', 'PFour/0601/2026', '2026-12-01', 42, "
                       "'by psql', 8, 'NA', "
                       "'%USER%')"}
        << "SELECT COUNT(*) FROM regFileMvmtDtls WHERE cpLocCode = 'BR2'"
        << "1" << rls;
    QTest::newRow("he receives an application at BR2")
        << QStringList{"BEGIN",
                       "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "npApplTypeId, nTypeId, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR2', 603, 1, "
                       "'R2-N', 'November Works', 11, 1, 'RC-9', '2026-12-01', '%USER%')",
                       "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, "
                       "npStatusCode, "
                       "dStatus_date, vDocRefNo, nAmount, vfkUserId) VALUES ('BR2', 603, 11, 1, 11, "
                       "'2026-12-01', "
                       "'RC-9', 0, '%USER%')",
                       "COMMIT"}
        << "SELECT COUNT(*) || ' ' || (SELECT COUNT(*) FROM regAppStatuses WHERE cpLocCode = 'BR2') "
           "FROM regProcessing WHERE cpLocCode = 'BR2'"
        << "2 5" << rls;
    QTest::newRow("he takes a number of BR2's counter")
        << QStringList{"UPDATE tblControlId SET nLastIncreNo = nLastIncreNo + 1, vfkUserId = '%USER%' "
                       "WHERE cpLocCode = 'BR2'"}
        << "SELECT nLastIncreNo FROM tblControlId WHERE cpLocCode = 'BR2'"
        << "5" << rls;
    QTest::newRow("he removes BR2's key staff")
        << QStringList{"DELETE FROM regFUStaff WHERE cpLocCode = 'BR2'"}
        << "SELECT COUNT(*) FROM regFUStaff WHERE cpLocCode = 'BR2'"
        << "1"
        << "";
    // What the two windows that write another location's rows write there, and no more.
    QTest::newRow("he marks BR2's fresh application stale")
        << QStringList{"INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, "
                       "npStatusCode, "
                       "dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId) VALUES ('BR2', 601, 11, 1, "
                       "45, "
                       "current_date, 'PFour/0601/2026', 0, 'N/A', '%USER%')"}
        << "SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = 601"
        << "3" << rls;
    QTest::newRow("he gives BR2's stale application another stage")
        << QStringList{"INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, "
                       "npStatusCode, "
                       "dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId) VALUES ('BR2', 602, 11, 1, "
                       "25, "
                       "current_date, 'R2-S', 0, 'N/A', '%USER%')"}
        << "SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = 602"
        << "2" << rls;
    QTest::newRow("he renames BR2's key staff member")
        << QStringList{"UPDATE regFUStaff SET vStaffName = 'by psql' WHERE cpLocCode = 'BR2'"}
        << "SELECT string_agg(vStaffName, ',') FROM regFUStaff WHERE cpLocCode = 'BR2'"
        << "Site Engineer" << rls;
    QTest::newRow("he changes BR2's applicant's address")
        << QStringList{"UPDATE regProcessing SET vAppAddress = 'by psql' WHERE cpLocCode = 'BR2'"}
        << "SELECT COUNT(*) FROM regProcessing WHERE vAppAddress = 'by psql'"
        << "0"
        << "only as a rename of its application";
    QTest::newRow("he files BR2's key staff under a reference no application carries")
        << QStringList{"UPDATE regFUStaff SET vfkRefNo = 'LOOSE' WHERE cpLocCode = 'BR2'"}
        << "SELECT string_agg(vfkRefNo, ',') FROM regFUStaff WHERE cpLocCode = 'BR2'"
        << "PFour/0601/2026" << noReferenceRight;
    QTest::newRow("he gives BR2's register a class its application lacks")
        << QStringList{"UPDATE regContractors SET nfkClassId = 5 WHERE cpLocCode = 'BR2'"}
        << "SELECT nfkClassId FROM regContractors WHERE vpRegNoId = 'REG-601'"
        << "4"
        << "follows an application of its contractor";
    QTest::newRow("he gives BR2's status event another register's number")
        << QStringList{"UPDATE regCtrStatuses SET vpRegNoId = 'REG-999' WHERE cpLocCode = 'BR2'"}
        << "SELECT vpRegNoId FROM regCtrStatuses WHERE cpLocCode = 'BR2'"
        << "REG-601" << noReferenceRight;
    // A status event names the number its contractor carries at the event's location, his register's
    // or his temporary registration's.
    const QString event = QStringLiteral(
        "INSERT INTO regCtrStatuses (cpLocCode, npCtrId, vpRegNoId, npCtrStatusID, dStatus_date, vDocRefNo, "
        "nAmount, VRemarks, vfkUserId) VALUES ('BR1', %1, '%2', 15, '2026-12-01', 'NA', 0, 'by psql', "
        "'%USER%')");
    const QString eventsOf =
        QStringLiteral("SELECT COUNT(*) FROM regCtrStatuses WHERE VRemarks = 'by psql' AND npCtrId = %1");
    const QString nothingCarries = QStringLiteral("nothing carries the number of contractor %1 at BR1: '%2'");
    QTest::newRow("he records a status event under a number no register row carries")
        << QStringList{event.arg(503).arg(QStringLiteral("NO-SUCH/1"))} << eventsOf.arg(503) << "0"
        << nothingCarries.arg(503).arg(QStringLiteral("NO-SUCH/1"));
    QTest::newRow("he records a status event under another contractor's number")
        << QStringList{event.arg(501).arg(QStringLiteral("REG-503"))} << eventsOf.arg(501) << "0"
        << nothingCarries.arg(501).arg(QStringLiteral("REG-503"));
    QTest::newRow("he records a status event at his location under his contractor's number at BR2")
        << QStringList{event.arg(601).arg(QStringLiteral("REG-601"))} << eventsOf.arg(601) << "0"
        << nothingCarries.arg(601).arg(QStringLiteral("REG-601"));
    QTest::newRow("he records a status event under an application's reference that is no temporary one")
        << QStringList{event.arg(501).arg(QStringLiteral("R1-A"))} << eventsOf.arg(501) << "0"
        << nothingCarries.arg(501).arg(QStringLiteral("R1-A"));
    QTest::newRow("he records a status event under his register's number and a loose one at once")
        << QStringList{event.arg(503).arg(QStringLiteral("REG-503")) +
                       QStringLiteral(", ('BR1', 503, 'NO-SUCH/1', 20, '2026-12-01', 'NA', 0, 'by psql', "
                                      "'%USER%')")}
        << eventsOf.arg(503) << "0" << nothingCarries.arg(503).arg(QStringLiteral("NO-SUCH/1"));
    QTest::newRow("he changes BR2's register's active flag")
        << QStringList{"UPDATE regContractors SET bActive = 0 WHERE cpLocCode = 'BR2'"}
        << "SELECT bActive FROM regContractors WHERE vpRegNoId = 'REG-601'"
        << "1"
        << "only as a rename of its application";
    // One reference names one application across the office.
    const QString carriers = QStringLiteral(
        "SELECT string_agg(cpLocCode || ' ' || npCtrId, ',' ORDER BY npCtrId) FROM regProcessing WHERE "
        "lower(btrim(vCtrRefNo::text)) = lower(%1)");
    QTest::newRow("he renames his application onto BR2's reference")
        << QStringList{"UPDATE regProcessing SET vCtrRefNo = 'PFour/0601/2026', vfkUserId = '%USER%' WHERE "
                       "npCtrId = 501"}
        << carriers.arg(QStringLiteral("'PFour/0601/2026'")) << "BR2 601"
        << "The reference PFour/0601/2026 names the application of \"Delta Works\" at BR2 already";
    QTest::newRow("he renames his application onto BR2's reference in other letters, with blanks")
        << QStringList{"UPDATE regProcessing SET vCtrRefNo = ' pfour/0601/2026 ', vfkUserId = '%USER%' WHERE "
                       "npCtrId = 501"}
        << carriers.arg(QStringLiteral("'PFour/0601/2026'")) << "BR2 601"
        << "names the application of \"Delta Works\" at BR2 already";
    QTest::newRow("he renames BR2's application onto his location's reference")
        << QStringList{"UPDATE regProcessing SET vCtrRefNo = 'R1-B', vfkUserId = '%USER%' WHERE npCtrId = "
                       "601"}
        << carriers.arg(QStringLiteral("'R1-B'")) << "BR1 502"
        << "The reference R1-B names the application of \"Bravo Works\" at BR1 already";
    QTest::newRow("he changes the remarks of BR2's application")
        << QStringList{"UPDATE regProcessing SET vRemarks = 'by psql', vfkUserId = '%USER%' WHERE npCtrId = "
                       "601"}
        << "SELECT COUNT(*) FROM regProcessing WHERE vRemarks = 'by psql'"
        << "0"
        << "only as a rename of its application";
    // The rule tables kept per location.
    QTest::newRow("he sets a class limit at BR2")
        << QStringList{"INSERT INTO regClassLimit (cpLocCode, nfkCntrTypeId, nfkCntrClassId, dWef_date, "
                       "nLimitAmt, vfkUserId) VALUES ('BR2', 1, 4, '2026-12-01', 5, '%USER%')"}
        << "SELECT COUNT(*) FROM regClassLimit"
        << "0" << rls;
    QTest::newRow("he sets the directors' qualification at BR2")
        << QStringList{"INSERT INTO regDirMinTechQlf (cpLocCode, npfkTypeId, dpWef_date, vfkUserId) VALUES "
                       "('BR2', 1, '2026-12-01', '%USER%')"}
        << "SELECT COUNT(*) FROM regDirMinTechQlf"
        << "0" << rls;
    QTest::newRow("he answers the checklist of BR2's application")
        << QStringList{"INSERT INTO regAppChkLstDtls (cpLocCode, npCtrId, npRegProcId, npChkLstNo, "
                       "nfkCritDtlId, bSubmitted, vfkUserId) VALUES ('BR2', 601, 1, 1, 28, 1, '%USER%')"}
        << "SELECT COUNT(*) FROM regAppChkLstDtls"
        << "0" << rls;

    // Another user's name in a stamp.
    QTest::newRow("he writes a new row in the boss's name")
        << QStringList{"INSERT INTO regMBMeet (cpLocCode, cpMeetType, dMeetDate, cBMMeetType, vMeetDtls, "
                       "vfkUserId) "
                       "VALUES ('BR1', 'M', '2026-12-01', 'E', 'by psql', 'boss')"}
        << "SELECT COUNT(*) FROM regMBMeet WHERE cpLocCode = 'BR1'"
        << "0"
        << "'boss' names another";
    QTest::newRow("he writes rows in his name and one among them in the boss's")
        << QStringList{"INSERT INTO regMBMeet (cpLocCode, cpMeetType, dMeetDate, cBMMeetType, vMeetDtls, "
                       "vfkUserId) SELECT 'BR1', 'M', DATE '2026-12-01' + g, 'E', 'by psql', CASE WHEN g = 3 "
                       "THEN 'boss' ELSE '%USER%' END FROM generate_series(1, 5) g"}
        << "SELECT COUNT(*) FROM regMBMeet WHERE cpLocCode = 'BR1'"
        << "0"
        << "'boss' names another";
    QTest::newRow("he puts the boss's name on his application")
        << QStringList{"UPDATE regProcessing SET vfkUserId = 'boss' WHERE npCtrId = 501"}
        << "SELECT vfkUserId FROM regProcessing WHERE npCtrId = 501"
        << "gen"
        << "'boss' names another";
    QTest::newRow("he stamps his location's status event in the boss's name")
        << QStringList{"UPDATE regCtrStatuses SET VRemarks = 'by psql', vfkUserId = 'boss' WHERE cpLocCode = "
                       "'BR1'"}
        << "SELECT VRemarks FROM regCtrStatuses WHERE cpLocCode = 'BR1'"
        << "reinstated"
        << "'boss' names another";
    QTest::newRow("he stamps a change with nobody's name")
        << QStringList{"UPDATE regProcessing SET vRemarks = 'by psql', vfkUserId = NULL WHERE npCtrId = 501"}
        << "SELECT COALESCE(vRemarks, '-') FROM regProcessing WHERE npCtrId = 501"
        << "-"
        << "NULL names another";

    // A removal the receipt window would not make, and a re-filing.
    QTest::newRow("he removes an application past the board's decision")
        << QStringList{"DELETE FROM regProcessing WHERE npCtrId = 503"}
        << "SELECT COUNT(*) || ' ' || (SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = 503) "
           "FROM regProcessing WHERE npCtrId = 503"
        << "1 6"
        << "keeps its statuses";
    QTest::newRow("he removes it with its statuses")
        << QStringList{"BEGIN", "DELETE FROM regAppStatuses WHERE npCtrId = 503",
                       "DELETE FROM regProcessing WHERE npCtrId = 503", "COMMIT"}
        << "SELECT COUNT(*) || ' ' || (SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = 503) "
           "FROM regProcessing WHERE npCtrId = 503"
        << "1 6"
        << "is history";
    QTest::newRow("he removes an application and leaves its received status")
        << QStringList{"DELETE FROM regProcessing WHERE npCtrId = 502"}
        << "SELECT COUNT(*) || ' ' || (SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = 502) "
           "FROM regProcessing WHERE npCtrId = 502"
        << "1 1"
        << "keeps its statuses";
    QTest::newRow("he removes a received status and leaves its application")
        << QStringList{"DELETE FROM regAppStatuses WHERE npCtrId = 502"}
        << "SELECT COUNT(*) || ' ' || (SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = 502) "
           "FROM regProcessing WHERE npCtrId = 502"
        << "1 1"
        << "goes only with the application";
    QTest::newRow("he removes an application and leaves its key staff")
        << QStringList{"BEGIN", "DELETE FROM regAppStatuses WHERE npCtrId = 504",
                       "DELETE FROM regProcessing WHERE npCtrId = 504", "COMMIT"}
        << "SELECT COUNT(*) || ' ' || (SELECT COUNT(*) FROM regFUStaff WHERE npCtrId = 504) "
           "FROM regProcessing WHERE npCtrId = 504"
        << "1 1"
        << "keeps rows of its own (key staff)";
    // A status names the reference its application carries, the receipt it was received on, or "NA":
    // not the reference of its contractor's application at another location, nor the receipt of his
    // other application (each stored by the owner first, as an office may have them).
    struct Named
    {
        const char* named;
        const char* number;
        const char* owners;
    };
    for (const Named& n :
         {Named{"a reference no application carries", "R1-Z", ""},
          Named{"another applicant's reference", "R1-B", ""},
          Named{"another application's receipt", "RC-502", ""},
          Named{"the reference of his contractor's application at BR2", "R2-A",
                "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                "npApplTypeId, nTypeId, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR2', 501, 2, 'R2-A', "
                "'Alpha Works', 11, 1, 'RC-5012', '2026-06-01', 'gen')"},
          Named{
              "the receipt of his contractor's other application", "RC-5013",
              "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
              "npApplTypeId, nTypeId, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR1', 501, 3, 'R1-A3', "
              "'Alpha Works', 11, 1, 'RC-5013', '2026-06-01', 'gen')"}}) {
        QStringList route;
        if (*n.owners)
            route << QStringLiteral("owner:") + QLatin1String(n.owners);
        route << QStringLiteral("INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, "
                                "npStatusCode, dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId) VALUES "
                                "('BR1', 501, 11, 1, 25, current_date, '%1', 0, 'NA', '%USER%')")
                     .arg(QLatin1String(n.number));
        QTest::newRow(qPrintable(
            QStringLiteral("he records a stage of his application under %1").arg(QLatin1String(n.named))))
            << route
            << "SELECT string_agg(npStatusCode::text, ',' ORDER BY npStatusCode) FROM regAppStatuses WHERE "
               "npCtrId = 501 AND npRegProcId = 1"
            << "11,20"
            << QStringLiteral("no application of contractor 501 at BR1 carries '%1'")
                   .arg(QLatin1String(n.number));
    }
    QTest::newRow("he loosens the key staff from the application first")
        << QStringList{"BEGIN", "UPDATE regFUStaff SET vfkRefNo = 'LOOSE' WHERE npCtrId = 504",
                       "DELETE FROM regAppStatuses WHERE npCtrId = 504",
                       "DELETE FROM regProcessing WHERE npCtrId = 504", "COMMIT"}
        << "SELECT COUNT(*) || ' ' || (SELECT string_agg(vfkRefNo, ',') FROM regFUStaff WHERE npCtrId = 504) "
           "FROM regProcessing WHERE npCtrId = 504"
        << "1 R1-D" << noReferenceRight;
    QTest::newRow("he re-files a received application at BR2")
        << QStringList{"BEGIN", "DELETE FROM regAppStatuses WHERE npCtrId = 502",
                       "DELETE FROM regProcessing WHERE npCtrId = 502",
                       "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "npApplTypeId, nTypeId, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR2', 502, 1, "
                       "'R1-B', 'Bravo Works', 11, 1, 'RC-502', '2026-12-01', '%USER%')",
                       "COMMIT"}
        << "SELECT COUNT(*) FROM regProcessing WHERE cpLocCode = 'BR2' AND vAppName = 'Bravo Works'"
        << "0" << rls;
    QTest::newRow("he re-files an application past its receipt under another serial and type")
        << QStringList{"BEGIN", "DELETE FROM regAppStatuses WHERE npCtrId = 503",
                       "DELETE FROM regProcessing WHERE npCtrId = 503",
                       "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "npApplTypeId, nTypeId, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR1', 503, 2, "
                       "'R1-C', 'Charlie Works', 15, 1, 'RC-5032', '2026-12-01', '%USER%')",
                       "COMMIT"}
        << "SELECT string_agg(npRegProcId || ' ' || npApplTypeId, ',') || ' ' || (SELECT COUNT(*) FROM "
           "regAppStatuses WHERE npCtrId = 503) FROM regProcessing WHERE npCtrId = 503"
        << "1 11 6"
        << "is history";

    // Rows for an application not stored: the next applicant received would be born with them.
    QTest::newRow("he approves the application the location receives next")
        << QStringList{"INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, "
                       "npStatusCode, "
                       "dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId) VALUES ('BR1', 603, 11, 1, "
                       "40, "
                       "current_date, 'NA', 0, 'NA', '%USER%')"}
        << "SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = 603"
        << "0"
        << "are added only for an application stored at their location";
    QTest::newRow("he decides the application the location receives next")
        << QStringList{"INSERT INTO regMBMeet (cpLocCode, cpMeetType, dMeetDate, cBMMeetType, vMeetDtls, "
                       "vfkUserId) VALUES ('BR1', 'B', '2026-06-01', 'G', 'June', '%USER%')",
                       "INSERT INTO regMBMeetDtls (cpLocCode, cpMeetType, dMeetDate, npSNo, nCtrId, "
                       "nRegProcID, nClassApproved, nDecision, vfkUserID) VALUES ('BR1', 'B', '2026-06-01', "
                       "3, "
                       "603, 1, 4, 1, '%USER%')"}
        << "SELECT COUNT(*) FROM regMBMeetDtls WHERE nCtrId = 603"
        << "0"
        << "Rows of an application (board decisions) are added only for an application stored at their "
           "location: none is stored as BR1/603/1";
    // Each location decides its own applications, in its own meeting.
    QTest::newRow("he records a decision at his location on BR2's application")
        << QStringList{"INSERT INTO regMBMeet (cpLocCode, cpMeetType, dMeetDate, cBMMeetType, vMeetDtls, "
                       "vfkUserId) VALUES ('BR1', 'B', '2026-06-01', 'G', 'June', '%USER%')",
                       "INSERT INTO regMBMeetDtls (cpLocCode, cpMeetType, dMeetDate, npSNo, nCtrId, "
                       "nRegProcID, nDecision, vfkUserID) VALUES ('BR1', 'B', '2026-06-01', 2, 601, 1, 2, "
                       "'%USER%')"}
        << "SELECT string_agg(cpLocCode || ' ' || nDecision, ',' ORDER BY npSNo) FROM regMBMeetDtls"
        << "BR2 0"
        << "none is stored as BR1/601/1";
    QTest::newRow("he files key staff under the reference the location gives next")
        << QStringList{"INSERT INTO regFUStaff (npSno, cpLocCode, npCtrId, vfkRefNo, nfkApplID, vStaffName, "
                       "vkfUserId) VALUES (90, 'BR1', 603, 'R1-E', 11, 'Site Engineer', '%USER%')"}
        << "SELECT COUNT(*) FROM regFUStaff WHERE npCtrId = 603"
        << "0"
        << "are added only for an application stored at their location";
    QTest::newRow("he gives an application's key staff another type of application")
        << QStringList{"INSERT INTO regFUStaff (npSno, cpLocCode, npCtrId, vfkRefNo, nfkApplID, vStaffName, "
                       "vkfUserId) VALUES (91, 'BR1', 501, 'R1-A', 12, 'Site Engineer', '%USER%')"}
        << "SELECT COUNT(*) FROM regFUStaff WHERE npCtrId = 501"
        << "1"
        << "are added only for an application stored at their location";
    // A twin received after the application, on its contractor, reference and type: the first one,
    // removed as received, would leave it its key staff, and its received status would be gone.
    QTest::newRow("he re-keys an application under a twin and removes it as received")
        << QStringList{"INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "npApplTypeId, nTypeId, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR1', 504, 2, "
                       "'R1-D', 'Dora Works', 11, 1, 'RC-82', '2026-12-01', '%USER%')",
                       "BEGIN", "DELETE FROM regAppStatuses WHERE npCtrId = 504 AND npRegProcId = 1",
                       "DELETE FROM regProcessing WHERE npCtrId = 504 AND npRegProcId = 1", "COMMIT"}
        << "SELECT COUNT(*) || ' ' || (SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = 504 AND "
           "npRegProcId = 1) FROM regProcessing WHERE npCtrId = 504 AND npRegProcId = 1"
        << "1 1"
        << "no application received after it takes them in its place";

    // A new application under a key of the clerk's choosing.
    QTest::newRow("he receives a new applicant under another applicant's contractor id")
        << QStringList{"INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "npApplTypeId, nTypeId, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR1', 501, 5, "
                       "'R1-Z', 'Zulu Works', 11, 1, 'RC-77', '2026-12-01', '%USER%')"}
        << "SELECT COUNT(*) FROM regProcessing WHERE vAppName = 'Zulu Works'"
        << "0"
        << "takes the key the receipt gives it: 603/1";
    QTest::newRow("he receives a new applicant under a contractor id of his choosing")
        << QStringList{"INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "npApplTypeId, nTypeId, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR1', 800, 1, "
                       "'R1-Z', 'Zulu Works', 11, 1, 'RC-77', '2026-12-01', '%USER%')"}
        << "SELECT COUNT(*) FROM regProcessing WHERE vAppName = 'Zulu Works'"
        << "0"
        << "takes the key the receipt gives it: 603/1";
    QTest::newRow("he receives a known applicant under BR2's contractor id")
        << QStringList{"INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "npApplTypeId, nTypeId, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR1', 601, 2, "
                       "'R1-A2', 'Alpha Works', 11, 1, 'RC-77', '2026-12-01', '%USER%')"}
        << "SELECT string_agg(npCtrId || '/' || npRegProcId, ',' ORDER BY npCtrId) FROM regProcessing "
           "WHERE vAppName = 'Alpha Works'"
        << "501/1"
        << "takes the key the receipt gives it: 501/2";
    QTest::newRow("he receives a known applicant under a serial of his choosing")
        << QStringList{"INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "npApplTypeId, nTypeId, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR1', 501, 7, "
                       "'R1-A7', 'Alpha Works', 11, 1, 'RC-77', '2026-12-01', '%USER%')"}
        << "SELECT string_agg(npRegProcId::text, ',') FROM regProcessing WHERE npCtrId = 501"
        << "1"
        << "takes the key the receipt gives it: 501/2";
    QTest::newRow("he receives an upgrading under BR2's registration number")
        << QStringList{"INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "npApplTypeId, nTypeId, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR1', 603, 1, "
                       "'REG-601', 'Delta Works', 12, 1, 'RC-78', '2026-12-01', '%USER%')"}
        << "SELECT COUNT(*) FROM regProcessing WHERE vCtrRefNo = 'REG-601'"
        << "0"
        << "carries the registration number of its applicant";
    // A known applicant's next application (his smaller contractor id) received on the reference of
    // an application received before it: the earlier one, removed as received, would leave it its
    // after-inspection answer, which ties to the reference alone.
    QTest::newRow("he receives a known applicant on another's reference and removes the other as received")
        << QStringList{"INSERT INTO regAppChkLstDtlsAfterInsp (cpLocCode, vfkRefNo, nfkCritDtlId, "
                       "bSubmitted, "
                       "vfkUserId) VALUES ('BR1', 'R1-B', 801, 1, '%USER%')",
                       "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "npApplTypeId, nTypeId, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR1', 501, 2, "
                       "'R1-B', 'Alpha Works', 11, 1, 'RC-80', '2026-12-01', '%USER%')",
                       "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, "
                       "npStatusCode, "
                       "dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId) VALUES ('BR1', 501, 11, 2, "
                       "11, "
                       "'2026-12-01', 'RC-80', 1500, 'NA', '%USER%')",
                       "BEGIN",
                       "DELETE FROM regAppStatuses WHERE cpLocCode = 'BR1' AND npCtrId = 502 AND "
                       "npStatusCode = 11",
                       "DELETE FROM regProcessing WHERE cpLocCode = 'BR1' AND npCtrId = 502",
                       "COMMIT"}
        << "SELECT COUNT(*) || ' ' || (SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = 502) || ' ' || "
           "(SELECT string_agg(npCtrId || '/' || npRegProcId, ',') FROM regProcessing WHERE vCtrRefNo = "
           "'R1-B') FROM regProcessing WHERE npCtrId = 502"
        << "1 1 502/1"
        << "takes no reference of another applicant there: R1-B";
    // A cashier's receipt opens one application, at the location it was recorded for.
    QTest::newRow("he receives an application on BR2's receipt")
        << QStringList{"INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "npApplTypeId, nTypeId, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR1', 603, 1, "
                       "'R1-E', 'Echo Works', 11, 1, 'RC-2', '2026-12-01', '%USER%')"}
        << "SELECT COUNT(*) FROM regProcessing WHERE vAppName = 'Echo Works'"
        << "0"
        << "The receipt RC-2 was issued for BR2: it opens an application there only, not at BR1";
    QTest::newRow("he receives an application on a receipt the cashier did not record")
        << QStringList{"INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "npApplTypeId, nTypeId, vReceiptNo, bManualRecpt, dAppRecptDate, vfkUserId) VALUES "
                       "('BR1', 603, 1, 'R1-E', 'Echo Works', 11, 1, 'RC-0', 0, '2026-12-01', '%USER%')"}
        << "SELECT COUNT(*) FROM regProcessing WHERE vAppName = 'Echo Works'"
        << "0"
        << "is not one the cashier recorded";
    QTest::newRow("he receives an application on a receipt that opened one at BR2")
        << QStringList{"INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "npApplTypeId, nTypeId, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR1', 603, 1, "
                       "'R1-E', 'Echo Works', 11, 1, 'rc-601', '2026-12-01', '%USER%')"}
        << "SELECT COUNT(*) FROM regProcessing WHERE vAppName = 'Echo Works'"
        << "0"
        << "opened an application at BR2 already";
    QTest::newRow("he moves his application onto BR2's receipt")
        << QStringList{"UPDATE regProcessing SET vReceiptNo = 'RC-2', vfkUserId = '%USER%' WHERE npCtrId = "
                       "502"}
        << "SELECT vReceiptNo FROM regProcessing WHERE npCtrId = 502"
        << "RC-502"
        << "permission denied";
    // Five one-row statements: a new application takes A's contractor id and reference, A goes, and
    // the new one is renamed, taking A's file with it.
    QTest::newRow("he moves A's file under a new application that carries A's contractor id")
        << QStringList{"INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "npApplTypeId, nTypeId, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR1', 501, 2, "
                       "'R1-A', 'Mallory Works', 11, 1, 'RC-79', '2026-12-01', '%USER%')",
                       "DELETE FROM regAppStatuses WHERE npCtrId = 501 AND npRegProcId = 1",
                       "DELETE FROM regFUStaff WHERE npCtrId = 501",
                       "DELETE FROM regProcessing WHERE npCtrId = 501 AND npRegProcId = 1",
                       "UPDATE regProcessing SET vCtrRefNo = 'R1-M', vfkUserId = '%USER%' WHERE npCtrId = "
                       "501 "
                       "AND npRegProcId = 2"}
        << "SELECT string_agg(vRefNo, ',') || ' ' || (SELECT string_agg(npRegProcId || ' ' || vAppName, ',') "
           "FROM regProcessing WHERE npCtrId = 501) FROM regFileMvmtDtls WHERE cpLocCode = 'BR1'"
        << "R1-A 1 Alpha Works"
        << "takes the key the receipt gives it";
}

void TestLocationRows::aClerkWritesNoRowHisWindowsWouldNot()
{
    QFETCH(QStringList, route);
    QFETCH(QString, state);
    QFETCH(QString, kept);
    QFETCH(QString, words);
    // "owner:" marks what the owner stores before the clerk's route.
    for (const QString& statement : route.filter(QRegularExpression(QStringLiteral("^owner:"))))
        sql(statement.mid(6));
    route.removeIf([](const QString& statement) { return statement.startsWith(QLatin1String("owner:")); });
    QCOMPARE(officeState(state), kept);
    const QStringList refused = userRoute(m_users.clerk, route);
    QCOMPARE(officeState(state), kept);
    if (!words.isEmpty())
        QVERIFY2(refused.join(u'\n').contains(words), qPrintable(refused.join(u'\n')));
}

// What the clerk's windows write, typed as they write it: his location's rows in his name (his id
// in any letters), a change that leaves another user's stamp as it was, a removal and a receipt as
// the receipt window makes them, a decision at his location on its application, the stale sweep's
// row at BR2. Nothing is refused, and each lands.
void TestLocationRows::whatTheWindowsWriteIsNotRefused_data()
{
    QTest::addColumn<QStringList>("route");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("landed");
    QTest::newRow("a change that leaves another user's stamp as it was")
        << QStringList{"UPDATE regProcessing SET nSubTypeId = NULL, vRemarks = 'seen' WHERE npCtrId = 501"}
        << "SELECT vRemarks || ' ' || vfkUserId FROM regProcessing WHERE npCtrId = 501"
        << "seen gen";
    QTest::newRow("his id in other letters, with blanks")
        << QStringList{"UPDATE regProcessing SET vRemarks = 'seen', vfkUserId = ' %USER% ' WHERE npCtrId = "
                       "501",
                       "UPDATE regFUStaff SET vStaffName = 'Surveyor', vkfUserId = upper('%USER%') "
                       "WHERE npCtrId = 501"}
        << "SELECT vRemarks || ' ' || (SELECT vStaffName FROM regFUStaff WHERE npCtrId = 501) FROM "
           "regProcessing "
           "WHERE npCtrId = 501"
        << "seen Surveyor";
    QTest::newRow("a received application removed as the receipt window removes it")
        << QStringList{"BEGIN",
                       "DELETE FROM regAppStatuses WHERE cpLocCode = 'BR1' AND npCtrId = 502 AND npRegProcId "
                       "= 1 "
                       "AND npStatusCode = 11",
                       "DELETE FROM regProcessing WHERE cpLocCode = 'BR1' AND npCtrId = 502 AND npRegProcId "
                       "= 1",
                       "COMMIT"}
        << "SELECT COUNT(*) || ' ' || (SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = 502) FROM "
           "regProcessing WHERE npCtrId = 502"
        << "0 0";
    QTest::newRow("new rows in his id in other letters, with blanks")
        << QStringList{"INSERT INTO regMBMeet (cpLocCode, cpMeetType, dMeetDate, cBMMeetType, vMeetDtls, "
                       "vfkUserId) SELECT 'BR1', 'M', DATE '2026-12-01' + g, 'E', 'by psql', CASE WHEN g = 1 "
                       "THEN upper('%USER%') ELSE ' %USER% ' END FROM generate_series(1, 2) g"}
        << "SELECT COUNT(*) FROM regMBMeet WHERE cpLocCode = 'BR1' AND vMeetDtls = 'by psql'"
        << "2";
    QTest::newRow("a known applicant's next application")
        << QStringList{"INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "npApplTypeId, nTypeId, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR1', 501, 2, "
                       "'R1-A2', 'alpha works', 11, 1, 'RC-80', '2026-12-01', '%USER%')"}
        << "SELECT string_agg(npCtrId || '/' || npRegProcId, ',') FROM regProcessing WHERE vCtrRefNo = "
           "'R1-A2'"
        << "501/2";
    QTest::newRow("a new applicant under the next contractor id")
        << QStringList{"INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "npApplTypeId, nTypeId, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR1', 603, 1, "
                       "'R1-E', 'Echo Works', 11, 1, 'RC-81', '2026-12-01', '%USER%')"}
        << "SELECT string_agg(npCtrId || '/' || npRegProcId, ',') FROM regProcessing WHERE vCtrRefNo = 'R1-E'"
        << "603/1";
    QTest::newRow("a decision at his location on his location's application")
        << QStringList{"INSERT INTO regMBMeet (cpLocCode, cpMeetType, dMeetDate, cBMMeetType, vMeetDtls, "
                       "vfkUserId) "
                       "VALUES ('BR1', 'B', '2026-06-01', 'G', 'June', '%USER%')",
                       "INSERT INTO regMBMeetDtls (cpLocCode, cpMeetType, dMeetDate, npSNo, nCtrId, "
                       "nRegProcID, "
                       "nDecision, vfkUserID) VALUES ('BR1', 'B', '2026-06-01', 2, 501, 1, 2, '%USER%')"}
        << "SELECT string_agg(cpLocCode || ' ' || nCtrId || ' ' || nDecision, ',' ORDER BY npSNo) FROM "
           "regMBMeetDtls"
        << "BR2 601 0,BR1 501 2";
    QTest::newRow("a new applicant received with his received status")
        << QStringList{"BEGIN",
                       "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "npApplTypeId, nTypeId, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR1', 603, 1, "
                       "'R1-E', 'Echo Works', 11, 1, 'RC-81', '2026-12-01', '%USER%')",
                       "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, "
                       "npStatusCode, "
                       "dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId) VALUES ('BR1', 603, 11, 1, "
                       "11, "
                       "'2026-12-01', 'RC-81', 0, 'NA', '%USER%')",
                       "INSERT INTO regFUStaff (npSno, cpLocCode, npCtrId, vfkRefNo, nfkApplID, vStaffName, "
                       "vkfUserId) VALUES (90, 'BR1', 603, 'r1-e', 11, 'Site Engineer', '%USER%')",
                       "COMMIT"}
        << "SELECT string_agg(npStatusCode::text, ',') || ' ' || (SELECT COUNT(*) FROM regFUStaff WHERE "
           "npCtrId = 603) FROM regAppStatuses WHERE npCtrId = 603"
        << "11 1";
    QTest::newRow("a new applicant on a manual receipt, of any number")
        << QStringList{"INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "npApplTypeId, nTypeId, vReceiptNo, bManualRecpt, dAppRecptDate, vfkUserId) VALUES "
                       "('BR1', 603, 1, 'R1-E', 'Echo Works', 11, 1, 'RC-2', 1, '2026-12-01', '%USER%')"}
        << "SELECT string_agg(npCtrId || '/' || vReceiptNo, ',') FROM regProcessing WHERE vCtrRefNo = 'R1-E'"
        << "603/RC-2";
    QTest::newRow("stages of his application under its reference in other letters, and under none")
        << QStringList{"INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, "
                       "npStatusCode, "
                       "dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId) VALUES ('BR1', 501, 11, 1, "
                       "25, "
                       "current_date, 'r1-a', 0, 'NA', '%USER%'), ('BR1', 501, 11, 1, 15, current_date, "
                       "'na', 0, "
                       "'NA', '%USER%')"}
        << "SELECT string_agg(npStatusCode || ' ' || vDocRefNo, ',' ORDER BY npStatusCode) FROM "
           "regAppStatuses "
           "WHERE npCtrId = 501"
        << "11 RC-501,15 na,20 NA,25 r1-a";
    QTest::newRow("status events under his register's number and his temporary registration's reference")
        << QStringList{"owner:INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, "
                       "vAppName, "
                       "nTypeId, npApplTypeId, nClassApplied, nCategoryId, vfkUserId) VALUES ('BR1', 504, 2, "
                       "'T-0504', 'Dora Works', 1, 13, 4, 2, 'gen')",
                       "INSERT INTO regCtrStatuses (cpLocCode, npCtrId, vpRegNoId, npCtrStatusID, "
                       "dStatus_date, vDocRefNo, nAmount, VRemarks, vfkUserId) VALUES ('BR1', 503, "
                       "'reg-503', "
                       "15, '2026-12-01', 'NA', 0, 'by psql', '%USER%'), ('BR1', 504, 't-0504', 30, "
                       "'2026-12-01', 'NA', 0, 'by psql', '%USER%')"}
        << "SELECT string_agg(npCtrId || ' ' || vpRegNoId, ',' ORDER BY npCtrId) FROM regCtrStatuses WHERE "
           "VRemarks = 'by psql'"
        << "503 reg-503,504 t-0504";
    QTest::newRow("the stale sweep's row of BR2's stale application")
        << QStringList{"INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, "
                       "npStatusCode, "
                       "dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId) VALUES ('BR2', 602, 11, 1, "
                       "45, "
                       "current_date, 'R2-S', 0, 'N/A', '%USER%')"}
        << "SELECT string_agg(cpLocCode || ' ' || npStatusCode, ',' ORDER BY npStatusCode) FROM "
           "regAppStatuses "
           "WHERE npCtrId = 602"
        << "BR2 11,BR2 20,BR2 45";
}

void TestLocationRows::whatTheWindowsWriteIsNotRefused()
{
    QFETCH(QStringList, route);
    QFETCH(QString, state);
    QFETCH(QString, landed);
    // "owner:" marks what the owner stores before the clerk's route.
    for (const QString& statement : route.filter(QRegularExpression(QStringLiteral("^owner:"))))
        sql(statement.mid(6));
    route.removeIf([](const QString& statement) { return statement.startsWith(QLatin1String("owner:")); });
    const QStringList refused = userRoute(m_users.clerk, route);
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join(u'\n')));
    QCOMPARE(officeState(state), landed);
}

// The tables of an application's own rows, one by one: a row of each, tied to a received
// application of the clerk's location and shared with no other, keeps the application from going
// as the receipt window would remove it (its received status, then itself, in one transaction):
// nothing goes. Without such a row it goes.
void TestLocationRows::aRemovalThatLeavesARowOfItsOwnIsRefused_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("no row of its own: removed") << QString();
    for (const ApplicationRowTable& t : ApplicationRows::all())
        QTest::newRow(qPrintable(QStringLiteral("a row of %1 left: refused").arg(t.table))) << t.table;
}

void TestLocationRows::aRemovalThatLeavesARowOfItsOwnIsRefused()
{
    QFETCH(QString, table);
    // The words of the refusal: the server's words of the table's rows.
    const QString words =
        table == QLatin1String("regFileMvmtDtls")
            ? QStringLiteral("the application they belong to is not removed")
            : QStringLiteral("keeps rows of its own (%1)")
                  .arg(sql(QStringLiteral("SELECT words FROM vek_application_ties WHERE tbl = lower(?)"),
                           {table})
                           .toString());
    if (!table.isEmpty())
        addRowTiedTo(*ApplicationRows::find(table), kClerkOffice, 502, 1, QStringLiteral("R1-B"), 11);
    const QStringList refused = userRoute(
        m_users.clerk,
        {"BEGIN",
         "DELETE FROM regAppStatuses WHERE cpLocCode = 'BR1' AND npCtrId = 502 AND npStatusCode = 11",
         "DELETE FROM regProcessing WHERE cpLocCode = 'BR1' AND npCtrId = 502", "COMMIT"});
    const QString left = officeState(
        QStringLiteral("SELECT COUNT(*) || ' ' || (SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = 502) "
                       "FROM regProcessing WHERE npCtrId = 502"));
    if (table.isEmpty()) {
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(u'\n')));
        QCOMPARE(left, QStringLiteral("0 0"));
    } else {
        QVERIFY2(refused.join(u'\n').contains(words), qPrintable(refused.join(u'\n')));
        QCOMPARE(left, QStringLiteral("1 1"));
    }
}

// The stale sweep of a clerk's starting program gives BR2's stale application its stale status at
// BR2, in the clerk's name; the rule's exception for the sweep lets it, and BR2's other
// applications get nothing.
void TestLocationRows::theStartsSweepMarksAnotherLocationsStaleApplication()
{
    signInAsTheClerk();
    Messages boxes;
    QCOMPARE(MarkStaleApplications(QDate::currentDate()), 1);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(officeState(QStringLiteral("SELECT string_agg(cpLocCode || ' ' || npCtrId || ' ' || vDocRefNo "
                                        "|| ' ' || lower(vfkUserId), ',' "
                                        "ORDER BY npCtrId) FROM regAppStatuses WHERE npStatusCode = 45")),
             QStringLiteral("BR2 602 R2-S %1").arg(roles::roleName(m_users.clerk.id)));
}

// The stale status of BR2's application 602 typed by a clerk of BR1 as the sweep writes it, on data
// that the owner changed first: it lands only where the sweep would write it that day, dated that
// day (the workstation's clock a day either way), and is refused otherwise.
void TestLocationRows::theSweepsRowElsewhereIsOnlyTheRowTheSweepWrites_data()
{
    QTest::addColumn<QString>("before");  // the owner's change of the office first ("": none)
    QTest::addColumn<QString>("dated");   // the status date, an SQL expression
    QTest::addColumn<QString>("stamped"); // its last update, an SQL expression
    QTest::addColumn<bool>("lands");
    const QString today = QStringLiteral("current_date");
    QTest::newRow("today: lands") << "" << today << today << true;
    QTest::newRow("without a stamp: lands") << "" << today << "NULL" << true;
    QTest::newRow("yesterday, the workstation's clock a day behind: lands") << ""
                                                                            << "current_date - 1"
                                                                            << "current_date - 1" << true;
    QTest::newRow("tomorrow, the workstation's clock a day ahead: lands") << ""
                                                                          << "current_date + 1"
                                                                          << "current_date + 1" << true;
    QTest::newRow("two days behind, past the day's leeway: refused") << ""
                                                                     << "current_date - 2"
                                                                     << "current_date - 2" << false;
    QTest::newRow("two days ahead, past the day's leeway: refused") << ""
                                                                    << "current_date + 2"
                                                                    << "current_date + 2" << false;
    QTest::newRow("a date of his choosing: refused") << ""
                                                     << "DATE '2099-01-01'"
                                                     << "DATE '2099-01-01'" << false;
    QTest::newRow("a date in the past: refused") << ""
                                                 << "current_date - 30"
                                                 << "current_date - 30" << false;
    QTest::newRow("stamped another day: refused") << "" << today << "DATE '2099-01-01'" << false;
    QTest::newRow("a status carries its reference already: refused")
        << "UPDATE regAppStatuses SET vDocRefNo = ' r2-s ' WHERE npCtrId = 602 AND npStatusCode = 20" << today
        << today << false;
    QTest::newRow("approved: refused")
        << "UPDATE regProcessing SET nClassApproved = 4 WHERE npCtrId = 602" << today << today << false;
    QTest::newRow("received 365 days before: refused")
        << "UPDATE regProcessing SET dAppRecptDate = current_date - 365 WHERE npCtrId = 602" << today << today
        << false;
    QTest::newRow("received 366 days before: lands")
        << "UPDATE regProcessing SET dAppRecptDate = current_date - 366 WHERE npCtrId = 602" << today << today
        << true;
    // The year is counted back from the status date, not from the server's: at the edges of the
    // day's leeway the receipt a year and a day before it lands, a year before it does not.
    QTest::newRow("tomorrow, received 366 days before it: lands")
        << "UPDATE regProcessing SET dAppRecptDate = current_date - 365 WHERE npCtrId = 602"
        << "current_date + 1"
        << "current_date + 1" << true;
    QTest::newRow("tomorrow, received 365 days before it: refused")
        << "UPDATE regProcessing SET dAppRecptDate = current_date - 364 WHERE npCtrId = 602"
        << "current_date + 1"
        << "current_date + 1" << false;
    QTest::newRow("yesterday, received 366 days before it: lands")
        << "UPDATE regProcessing SET dAppRecptDate = current_date - 367 WHERE npCtrId = 602"
        << "current_date - 1"
        << "current_date - 1" << true;
    QTest::newRow("yesterday, received 365 days before it: refused")
        << "UPDATE regProcessing SET dAppRecptDate = current_date - 366 WHERE npCtrId = 602"
        << "current_date - 1"
        << "current_date - 1" << false;
    QTest::newRow("a temporary registration: refused")
        << "UPDATE regProcessing SET npApplTypeId = 13 WHERE npCtrId = 602" << today << today << false;
    QTest::newRow("a registered contractor: refused")
        << "INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkTypeId, nfkClassId, "
           "bActive) VALUES ('BR2', 'REG-602', 602, ' sierra works', 1, 4, 1)"
        << today << today << false;
    QTest::newRow("no status of another stage: refused")
        << "DELETE FROM regAppStatuses WHERE npCtrId = 602" << today << today << false;
}

void TestLocationRows::theSweepsRowElsewhereIsOnlyTheRowTheSweepWrites()
{
    QFETCH(QString, before);
    QFETCH(QString, dated);
    QFETCH(QString, stamped);
    QFETCH(bool, lands);
    if (!before.isEmpty())
        sql(before);
    const QString stale = QStringLiteral("SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = 602 AND "
                                         "npStatusCode = 45");
    const QString applType =
        sql(QStringLiteral("SELECT npApplTypeId FROM regProcessing WHERE npCtrId = 602")).toString();
    const QStringList refused = userRoute(
        m_users.clerk,
        {QStringLiteral(
             "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
             "dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId, dLast_Update_date) VALUES "
             "('BR2', 602, %1, 1, 45, %2, 'R2-S', 0, 'N/A', '%USER%', %3)")
             .arg(applType, dated, stamped)});
    QVERIFY2(number(stale) == (lands ? 1 : 0),
             lands ? qPrintable(QStringLiteral("the sweep's own row was refused: ") + refused.join(u'\n'))
                   : "a stale status the sweep would not write that day landed at BR2");
    QVERIFY2(refused.isEmpty() == lands, qPrintable(refused.join(u'\n')));
    if (!lands)
        QVERIFY2(refused.join(u'\n').contains(QLatin1String("violates row-level security policy")),
                 qPrintable(refused.join(u'\n')));
}

// Two upgradings of Charlie Works (503, registered at BR1 as REG-503) received one after the
// other under its registration number, the same contractor and type, the first with its key staff:
// the receipt window removes the later one as a clerk, whose rows are the earlier one's; the
// earlier one, whose key staff the later one would take in its place, it may not remove.
void TestLocationRows::aLaterApplicationUnderTheSameNumberIsRemovedAsTheReceiptWindowRemovesIt()
{
    const QString receive = QStringLiteral(
        "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, npApplTypeId, "
        "nTypeId, nClassApplied, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR1', 503, %1, 'REG-503', "
        "'Charlie Works', 12, 1, %2, 'RC-U%1', '2026-12-01', '%USER%')");
    const QString received = QStringLiteral(
        "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, dStatus_date, "
        "vDocRefNo, nAmount, vRemarks, vfkUserId) VALUES ('BR1', 503, 12, %1, 11, '2026-12-01', 'RC-U%1', 0, "
        "'NA', '%USER%')");
    const QStringList refused = userRoute(
        m_users.clerk,
        {receive.arg(2).arg(5), received.arg(2),
         QStringLiteral("INSERT INTO regFUStaff (npSno, cpLocCode, npCtrId, vfkRefNo, nfkApplID, vStaffName, "
                        "vkfUserId) VALUES (90, 'BR1', 503, 'REG-503', 12, 'Site Engineer', '%USER%')"),
         receive.arg(3).arg(5), received.arg(3)});
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join(u'\n')));
    signInAsTheClerk();
    ReceiptStore receipts(cnVEK(), kClerkOffice);
    DbError e;
    QVERIFY2(receipts.deleteApplication(503, 3, &e), qPrintable(e.message()));
    QVERIFY2(!receipts.deleteApplication(503, 2, &e), "the earlier upgrading went, and left its key staff");
    QCOMPARE(
        officeState(QStringLiteral("SELECT string_agg(npRegProcId::text, ',' ORDER BY npRegProcId) || ' ' "
                                   "|| (SELECT COUNT(*) FROM regFUStaff WHERE npCtrId = 503) FROM "
                                   "regProcessing WHERE npCtrId = 503")),
        QStringLiteral("1,2 1"));
}

// Bravo Works (502/1, R1-B) with an after-inspection answer, which ties to its reference alone, and
// a third application on R1-B stored before (as the office kept it): Bravo, or the third, removed
// by the clerk as the receipt window removes it goes only where the answer stays with an application
// of its own contractor received before it (a smaller serial), never with another applicant's,
// whatever his key or serial.
void TestLocationRows::aRemovedApplicationLeavesNoRowToAnotherApplicant_data()
{
    QTest::addColumn<qint64>("ctr"); // the third application on R1-B
    QTest::addColumn<qint64>("serial");
    QTest::addColumn<qint64>("removedCtr"); // the application removed: Bravo's, or the third
    QTest::addColumn<qint64>("removed");
    QTest::addColumn<bool>("lands");
    QTest::newRow("Alpha's next application, received after Bravo's under a smaller key: refused")
        << qint64(501) << qint64(2) << qint64(502) << qint64(1) << false;
    QTest::newRow("a later applicant's application: refused")
        << qint64(700) << qint64(1) << qint64(502) << qint64(1) << false;
    QTest::newRow("Bravo's next application: Bravo's first is refused")
        << qint64(502) << qint64(2) << qint64(502) << qint64(1) << false;
    QTest::newRow("Bravo's next application removed: the first keeps the answer")
        << qint64(502) << qint64(2) << qint64(502) << qint64(2) << true;
    // Alpha's own first application (R1-A) ties to no answer of R1-B: Bravo's, received before under
    // a smaller serial, is another applicant's.
    QTest::newRow("Alpha's next application removed: the answer is not Bravo's to take, refused")
        << qint64(501) << qint64(2) << qint64(501) << qint64(2) << false;
}

void TestLocationRows::aRemovedApplicationLeavesNoRowToAnotherApplicant()
{
    QFETCH(qint64, ctr);
    QFETCH(qint64, serial);
    QFETCH(qint64, removedCtr);
    QFETCH(qint64, removed);
    QFETCH(bool, lands);
    sql(QStringLiteral(
            "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
            "npApplTypeId, nTypeId, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR1', ?, ?, 'R1-B', "
            "'Third Works', 11, 1, 'RC-T', '2026-12-01', 'gen')"),
        {ctr, serial});
    sql(QStringLiteral(
            "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
            "dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId) VALUES ('BR1', ?, 11, ?, 11, "
            "'2026-12-01', 'RC-T', 0, 'NA', 'gen')"),
        {ctr, serial});
    sql(QStringLiteral(
        "INSERT INTO regAppChkLstDtlsAfterInsp (cpLocCode, vfkRefNo, nfkCritDtlId, bSubmitted, "
        "vfkUserId) VALUES ('BR1', 'R1-B', 801, 1, 'gen')"));
    const QStringList refused = userRoute(
        m_users.clerk,
        {"BEGIN",
         QStringLiteral(
             "DELETE FROM regAppStatuses WHERE cpLocCode = 'BR1' AND npCtrId = %1 AND npRegProcId = %2 "
             "AND npStatusCode = 11")
             .arg(removedCtr)
             .arg(removed),
         QStringLiteral(
             "DELETE FROM regProcessing WHERE cpLocCode = 'BR1' AND npCtrId = %1 AND npRegProcId = %2")
             .arg(removedCtr)
             .arg(removed),
         "COMMIT"});
    const QString left = officeState(
        QStringLiteral(
            "SELECT COUNT(*) || ' ' || (SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = %1 AND "
            "npRegProcId = %2) || ' ' || (SELECT COUNT(*) FROM regAppChkLstDtlsAfterInsp WHERE "
            "vfkRefNo = 'R1-B') FROM regProcessing WHERE npCtrId = %1 AND npRegProcId = %2")
            .arg(removedCtr)
            .arg(removed));
    if (lands) {
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(u'\n')));
        QCOMPARE(left, QStringLiteral("0 0 1"));
    } else {
        QVERIFY2(
            refused.join(u'\n').contains(QLatin1String("keeps rows of its own (after-inspection checklist "
                                                       "answers)")),
            qPrintable(refused.join(u'\n')));
        QCOMPARE(left, QStringLiteral("1 1 1"));
    }
}

// Change of Basic Info as a clerk of BR1 on BR2's registered application, each change of the window
// alone: the save lands; the application and its register entry take what the clerk changed (the
// approved class renames the reference), every row of the application follows the reference, the
// status events follow the number (by the server's hand), and the rows keep their location and (but
// for the application and the firm profile) their stamps. The application is stamped with the clerk
// whenever its registration changes, as the server asks of a change at another location.
void TestLocationRows::aClerkRenamesAnotherLocationsApplicationAsTheWindowDoes_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("stored"); // the application | its register entry | status events | profile
    QTest::newRow("the approved class and the registration number")
        << "class"
        << "PFive/0601/2026 Delta Works 1 5 2026-06-02 %1 | REG-602 Delta Works 1 5 2026-06-02 | REG-602 gen "
           "| -";
    QTest::newRow("the registration number alone") << "number"
                                                   << "PFour/0601/2026 Delta Works 1 4 2026-06-02 %1 | "
                                                      "REG-602 Delta Works 1 4 2026-06-02 | REG-602 gen | -";
    QTest::newRow("the approval date alone") << "date"
                                             << "PFour/0601/2026 Delta Works 1 4 2026-06-20 %1 | REG-601 "
                                                "Delta Works 1 4 2026-06-20 | REG-601 gen | -";
    QTest::newRow("the name alone")
        << "name"
        << "PFour/0601/2026 Delta Works Ltd 1 4 2026-06-02 %1 | REG-601 Delta Works Ltd 1 4 2026-06-02 | "
           "REG-601 gen | -";
    QTest::newRow("the category alone") << "category"
                                        << "PFour/0601/2026 Delta Works 2 4 2026-06-02 %1 | REG-601 Delta "
                                           "Works 2 4 2026-06-02 | REG-601 gen | 2";
}

void TestLocationRows::aClerkRenamesAnotherLocationsApplicationAsTheWindowDoes()
{
    QFETCH(QString, change);
    QFETCH(QString, stored);
    const QString oldRef = QStringLiteral("PFour/0601/2026");
    addReferenceRows(kOtherOffice, 601, 1, oldRef);
    sql(QStringLiteral("UPDATE regProcessing SET nClassApproved = ?, dApprovedDate = '2026-06-02' WHERE "
                       "npCtrId = 601"),
        {kClassFour});
    sql(QStringLiteral("UPDATE regContractors SET dYearOfReg = '2026-06-02' WHERE npCtrId = 601"));
    const QMap<QString, qint64> before = rowsHolding(oldRef);
    signInAsTheClerk();
    Messages boxes;
    frmChangeInfo w;
    w.show();
    w.txtRefNo->setText(oldRef);
    w.cmdEdit->click();
    if (change == QLatin1String("class")) {
        w.dcbClassApprove->setBoundValue(kClassFive);
        w.txtChgRegNo->setText(QStringLiteral("REG-602"));
    } else if (change == QLatin1String("number")) {
        w.txtChgRegNo->setText(QStringLiteral("REG-602"));
    } else if (change == QLatin1String("date")) {
        w.dtpAppDate->setDate(QDate(2026, 6, 20));
    } else if (change == QLatin1String("name")) {
        w.txtChgName->setText(QStringLiteral("Delta Works Ltd"));
    } else {
        w.dcbCntrctCat->setBoundValue(kOtherCategory);
    }
    boxes.answer(vb::Yes);
    w.cmdSave->click();
    QVERIFY2(boxes.texts().contains(changeinfo::kChanged), qPrintable(boxes.texts().join(u'|')));
    const QString newRef = w.txtRefNo->text();
    QCOMPARE(rowsHolding(newRef), before);
    if (newRef != oldRef)
        QCOMPARE(rowsHolding(oldRef).value(QStringLiteral("regProcessing.vCtrRefNo")), 0);
    QCOMPARE(
        officeState(QStringLiteral(
            "SELECT concat_ws(' ', p.vCtrRefNo, p.vAppName, p.nCategoryId, p.nClassApproved, "
            "p.dApprovedDate, "
            "lower(p.vfkUserId)) || ' | ' || concat_ws(' ', c.vpRegNoId, c.vCtrName, c.nfkCategoryId, "
            "c.nfkClassId, c.dYearOfReg) || ' | ' || (SELECT string_agg(s.vpRegNoId || ' ' || s.vfkUserId, "
            "',') "
            "FROM regCtrStatuses s WHERE s.npCtrId = 601) || ' | ' || (SELECT string_agg(COALESCE("
            "f.nCategoryId::text, '-'), ',') FROM regfUDtls f WHERE f.npCtrId = 601) FROM regProcessing p "
            "JOIN regContractors c ON c.npCtrId = p.npCtrId WHERE p.npCtrId = 601 AND p.npRegProcId = 1")),
        stored.arg(roles::roleName(m_users.clerk.id)));
    QCOMPARE(officeState(QStringLiteral("SELECT string_agg(DISTINCT cpLocCode || ' ' || vkfUserId, ',') FROM "
                                        "regFUStaff WHERE npCtrId = 601")),
             QStringLiteral("BR2 gen"));
}

// Two sessions rename applications of BR1 and BR2 onto one new reference at once, as two clerks'
// psql would: the first holds its transaction open, the second is seen waiting on its lock, and once
// the first has ended the second is refused in words that name the first's application. One
// application carries the reference, in either order, and whatever blanks at its ends or letters the
// second gives it: both take one named lock, the reference as a clerk reads it.
void TestLocationRows::twoRenamesOntoOneReferenceGoInTurn_data()
{
    QTest::addColumn<qint64>("first"); // the contractor of the application renamed first
    QTest::addColumn<qint64>("second");
    QTest::addColumn<QString>("secondRef"); // the reference the second gives
    QTest::addColumn<QString>("carrier");   // of the reference afterwards, and named in the refusal
    const QString ref = QStringLiteral("PNew/0700/2026");
    QTest::newRow("BR1's application first") << qint64(501) << qint64(601) << ref << "\"Alpha Works\" at BR1";
    QTest::newRow("BR2's application first") << qint64(601) << qint64(501) << ref << "\"Delta Works\" at BR2";
    QTest::newRow("BR1's application first, BR2's in other letters")
        << qint64(501) << qint64(601) << ref.toLower() << "\"Alpha Works\" at BR1";
    QTest::newRow("BR1's application first, BR2's with a trailing blank")
        << qint64(501) << qint64(601) << ref + u' ' << "\"Alpha Works\" at BR1";
    QTest::newRow("BR2's application first, BR1's with a tab before it")
        << qint64(601) << qint64(501) << u'\t' + ref << "\"Delta Works\" at BR2";
}

void TestLocationRows::twoRenamesOntoOneReferenceGoInTurn()
{
    QFETCH(qint64, first);
    QFETCH(qint64, second);
    QFETCH(QString, secondRef);
    QFETCH(QString, carrier);
    const QString rename =
        QStringLiteral("UPDATE regProcessing SET vCtrRefNo = ?, vfkUserId = ? WHERE npCtrId = ?");
    DbError e;
    auto holder = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(holder, qPrintable(e.message()));
    Transaction held(*holder);
    QVERIFY(held);
    QVERIFY2(holder->exec(rename, {QStringLiteral("PNew/0700/2026"), m_users.clerk.id, first}, &e),
             qPrintable(e.message()));

    QAtomicInteger<qint64> pid = 0;
    bool landed = false;
    DbError refusal;
    const ServerUser clerk = m_users.clerk;
    std::unique_ptr<QThread> other(QThread::create([&] {
        auto session = logInAs(clerk.id, clerk.password, &refusal);
        if (!session)
            return;
        pid = session->scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        landed = session->exec(rename, {secondRef, clerk.id, second}, &refusal);
    }));
    other->start();
    const auto waiting = [&] {
        return pid.loadRelaxed() != 0 &&
               number(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ? AND "
                                     "wait_event_type = 'Lock'"),
                      {pid.loadRelaxed()}) == 1;
    };
    // The first ends whatever was seen, so that the second ends too before anything is judged.
    const bool seen = waitUntil([&] { return other->isFinished() || waiting(); });
    const bool wentOn = other->isFinished();
    const bool committed = held.commit(&e);
    QVERIFY(other->wait(kWaitMs));
    QVERIFY2(seen, "the second rename neither ended nor waited");
    QVERIFY2(committed, qPrintable(e.message()));
    QVERIFY2(!wentOn, qPrintable(QStringLiteral("the second rename went on beside the first: ") +
                                 (landed ? QStringLiteral("landed") : refusal.message())));
    QVERIFY2(!landed, "both renames landed");
    QCOMPARE(refusal.number, QStringLiteral("42501"));
    QVERIFY2(
        refusal.userText().contains(QStringLiteral("The reference %1 names the application of %2 already")
                                        .arg(secondRef.trimmed(), carrier)),
        qPrintable(refusal.userText()));
    QCOMPARE(officeState(QStringLiteral("SELECT string_agg(npCtrId::text, ',') FROM regProcessing WHERE "
                                        "vCtrRefNo = 'PNew/0700/2026'")),
             QString::number(first));
}

// A clerk of BR1 gives his application, with psql, a reference with a blank, a tab or a no-break
// space at an end, and another location's application is renamed onto that reference without it (or
// the other way round): the second rename is refused in words, the reference is stored without the
// blanks, and one location's application carries it. Change of Basic Info's search of the reference as
// the clerk typed it then finds the application that carries it, never the other.
void TestLocationRows::aReferenceWithBlanksAtItsEndsNamesOneApplicationAcrossTheOffice_data()
{
    QTest::addColumn<QString>("typed"); // his reference, as he types it
    QTest::addColumn<bool>("hisFirst"); // his rename lands first, else BR2's
    const QString ref = QStringLiteral("PShared/0800/2026");
    for (const bool hisFirst : {true, false}) {
        const char* order = hisFirst ? "his first" : "BR2's first";
        QTest::addRow("a trailing blank, %s", order) << ref + u' ' << hisFirst;
        QTest::addRow("a leading blank, %s", order) << u' ' + ref << hisFirst;
        QTest::addRow("a tab, %s", order) << ref + u'\t' << hisFirst;
        QTest::addRow("a no-break space, %s", order) << ref + QChar(0xa0) << hisFirst;
        QTest::addRow("a no-break space and other letters, %s", order)
            << QChar(0xa0) + ref.toUpper() << hisFirst;
    }
}

void TestLocationRows::aReferenceWithBlanksAtItsEndsNamesOneApplicationAcrossTheOffice()
{
    QFETCH(QString, typed);
    QFETCH(bool, hisFirst);
    const QString ref = QStringLiteral("PShared/0800/2026");
    const QString rename =
        QStringLiteral("UPDATE regProcessing SET vCtrRefNo = ?, vfkUserId = ? WHERE npCtrId = ?");
    DbError e;
    auto clerk = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(clerk, qPrintable(e.message()));
    const QVariantList his{typed, m_users.clerk.id, 501};
    const QVariantList theirs{ref, m_users.clerk.id, 601};
    QVERIFY2(clerk->exec(rename, hisFirst ? his : theirs, &e), qPrintable(e.message()));
    DbError refusal;
    QVERIFY2(!clerk->exec(rename, hisFirst ? theirs : his, &refusal), "both renames landed");
    QCOMPARE(refusal.number, QStringLiteral("42501"));
    QVERIFY2(refusal.userText().contains(QStringLiteral("names the application of %1 already")
                                             .arg(hisFirst ? QStringLiteral("\"Alpha Works\" at BR1")
                                                           : QStringLiteral("\"Delta Works\" at BR2"))),
             qPrintable(refusal.userText()));
    // Whatever the blanks at its ends and its letters, one application carries the reference, stored
    // without them.
    const QString carrier =
        hisFirst ? QStringLiteral("BR1 501 ") + typed.trimmed() : QStringLiteral("BR2 601 ") + ref;
    QCOMPARE(
        officeState(
            QStringLiteral(
                "SELECT string_agg(cpLocCode || ' ' || npCtrId || ' ' || vCtrRefNo, ',') FROM regProcessing "
                "WHERE lower(btrim(vCtrRefNo::text, ' ' || chr(9) || chr(160))) = lower('%1')")
                .arg(ref)),
        carrier);

    signInAsTheClerk();
    QString shared;
    const std::optional<LoadedBasicInfo> found = ChangeInfoStore(cnVEK()).search(typed, &e, &shared);
    QVERIFY2(!e, qPrintable(e.message()));
    QVERIFY2(found, qPrintable(shared));
    QCOMPARE(found->app.ctrId, hisFirst ? 501 : 601);
}

// A temporary registration's reference renamed with psql (no window renames one), at the clerk's
// location or at another: its status events, which Deletion of Temporary Contractors recorded under
// the reference, follow it with its bankers, keeping their stamps, and the events window lists them
// under the reference it carries now.
void TestLocationRows::aTemporaryRegistrationsStatusEventsFollowItsReference_data()
{
    QTest::addColumn<QString>("loc");
    QTest::addColumn<QString>("newRef");
    QTest::newRow("his location's") << kClerkOffice << "T-0900-B";
    QTest::newRow("BR2's") << kOtherOffice << "T-0900-B";
    QTest::newRow("his location's, in other letters") << kClerkOffice << "t-0900-a";
}

void TestLocationRows::aTemporaryRegistrationsStatusEventsFollowItsReference()
{
    QFETCH(QString, loc);
    QFETCH(QString, newRef);
    const QString ref = QStringLiteral("T-0900-A");
    const QDate day(2026, 7, 3);
    sql(QStringLiteral(
            "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, nTypeId, "
            "npApplTypeId, nClassApplied, nCategoryId, dAppRecptDate, vReceiptNo, vfkUserId) "
            "VALUES (?, 900, 1, ?, 'Foxtrot Foreign', ?, 13, ?, ?, ?, 'RC-900', 'gen')"),
        {loc, ref, kType, kClassFour, kCategory, daysAgo(20)});
    sql(QStringLiteral("INSERT INTO regTFURegBank (cpLocCode, npCtrId, npApplTypeID, vfkRefNo, vBankName) "
                       "VALUES (?, 900, 13, ?, 'Bank of Foxtrot')"),
        {loc, ref});
    sql(QStringLiteral(
            "INSERT INTO regCtrStatuses (cpLocCode, npCtrId, vpRegNoId, npCtrStatusID, dStatus_date, "
            "vDocRefNo, nAmount, VRemarks, vfkUserId) VALUES (?, 900, ?, 15, ?, 'NA', 0, 'suspended', "
            "'gen')"),
        {loc, ref, sqlDate(day)});
    // Another contractor's event under the same number stays where it is.
    sql(QStringLiteral(
            "INSERT INTO regCtrStatuses (cpLocCode, npCtrId, vpRegNoId, npCtrStatusID, dStatus_date, "
            "vDocRefNo, nAmount, VRemarks, vfkUserId) VALUES (?, 901, ?, 15, ?, 'NA', 0, 'other', "
            "'gen')"),
        {loc, ref, sqlDate(day)});

    const QStringList refused =
        userRoute(m_users.clerk,
                  {QStringLiteral("UPDATE regProcessing SET vCtrRefNo = '%1', vfkUserId = '%USER%' WHERE "
                                  "npCtrId = 900")
                       .arg(newRef)});
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join(u'\n')));
    QCOMPARE(officeState(QStringLiteral(
                 "SELECT string_agg(npCtrId || ' ' || vpRegNoId || ' ' || vfkUserId, ',' ORDER BY npCtrId) "
                 "FROM regCtrStatuses WHERE npCtrId IN (900, 901)")),
             QStringLiteral("900 %1 gen,901 %2 gen").arg(newRef, ref));
    QCOMPARE(officeState(QStringLiteral("SELECT vfkRefNo FROM regTFURegBank WHERE npCtrId = 900")), newRef);

    signInAsTheClerk();
    QSqlQuery q(cnVEK().database());
    DbError e;
    QVERIFY2(cnVEK().exec(q, StatusEventStore::listSql(EventSource::Temporary), {sqlDate(day), 15}, &e),
             qPrintable(e.message()));
    QStringList listed;
    while (q.next())
        listed << q.value(QStringLiteral("vCtrName")).toString() + u' ' +
                      q.value(QStringLiteral("vpRegNoId")).toString();
    QCOMPARE(listed, QStringList{QStringLiteral("Foxtrot Foreign ") + newRef});
}

// The lists read every location's rows as they did: a user's read of a big table is planned as
// the owner's, with no filter of the rules in it.
void TestLocationRows::aBigListIsReadAsBefore()
{
    // Half of the rows at each location, each of another contractor: in the order of every index's
    // key, which makes the indexes quick to build again.
    bulkLoad(QStringLiteral("regAppStatuses"),
             QStringLiteral(
                 "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
                 "dStatus_date, vDocRefNo, nAmount, vfkUserId) SELECT CASE WHEN g <= 100000 THEN "
                 "'BR1' ELSE 'BR2' END, 1000 + g, 11, 1, 11, current_date, 'RC', 0, 'gen' FROM "
                 "generate_series(1, 200000) g"));
    QCOMPARE(number(QStringLiteral(
                 "SELECT COUNT(*) FROM regAppStatuses WHERE cpLocCode = 'BR1' AND npCtrId > 1000")),
             100000);
    sql(QStringLiteral("ANALYZE regAppStatuses"));
    const QString list = QStringLiteral("EXPLAIN (COSTS OFF) SELECT s.npCtrId, s.dStatus_date FROM "
                                        "regAppStatuses s WHERE s.npStatusCode = 11 "
                                        "ORDER BY s.npCtrId, s.npRegProcId");
    QSqlQuery q(cnVEK().database());
    QStringList owners;
    QVERIFY(cnVEK().exec(q, list));
    while (q.next())
        owners << q.value(0).toString();
    std::unique_ptr<Connection> clerk = logInAs(m_users.clerk.id, m_users.clerk.password);
    QVERIFY(clerk);
    QSqlQuery c(clerk->database());
    QStringList clerks;
    QVERIFY(clerk->exec(c, list));
    while (c.next())
        clerks << c.value(0).toString();
    QCOMPARE(clerks, owners);
    const QString count = QStringLiteral("SELECT COUNT(*) FROM regAppStatuses WHERE npStatusCode = 11");
    QElapsedTimer took;
    took.start();
    QCOMPARE(clerk->scalar(count).toLongLong(), number(count));
    QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
}

// A write of many rows pays for their stamps once per statement, and a change that leaves a stamp
// as it was stored, or writes the writer's own id, not at all: the server's count of calls of the
// stamp's function for each statement, as the owner and as the clerk (his own id in any letters).
// A change in another's name, which the owner may make, is judged row by row.
void TestLocationRows::aBulkWriteJudgesItsStampsOncePerStatement_data()
{
    QTest::addColumn<bool>("clerk"); // else the database's owner
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("calls"); // each stamp trigger that called its function, and how often
    const QString statuses = QStringLiteral(
        "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
        "dStatus_date, vDocRefNo, nAmount, vfkUserId) SELECT 'BR1', 501, 11, 1, 11, current_date, "
        "'NA', 0, %1 FROM generate_series(1, 40) g");
    QTest::newRow("the owner adds rows in another's name")
        << false << statuses.arg(QStringLiteral("'gen'")) << "vek_stamp_names_writer 1";
    QTest::newRow("the clerk adds rows in his name")
        << true
        << statuses.arg(QStringLiteral("CASE WHEN g % 2 = 0 THEN '%USER%' ELSE upper(' %USER% ') END"))
        << "vek_stamp_names_writer 1";
    QTest::newRow("the clerk changes rows leaving another's stamp")
        << true << "UPDATE regProcessing SET vRemarks = 'seen' WHERE cpLocCode = 'BR1'"
        << "";
    QTest::newRow("the clerk changes rows stamping his id")
        << true
        << "UPDATE regProcessing SET vRemarks = 'seen', vfkUserId = lower('%USER%') WHERE cpLocCode = 'BR1'"
        << "";
    QTest::newRow("the owner stamps rows in another's name")
        << false << "UPDATE regProcessing SET vfkUserId = 'boss' WHERE cpLocCode = 'BR1'"
        << "vek_stamp_names_writer_update 4";
}

void TestLocationRows::aBulkWriteJudgesItsStampsOncePerStatement()
{
    QFETCH(bool, clerk);
    QFETCH(QString, statement);
    QFETCH(QString, calls);
    DbError e;
    std::unique_ptr<Connection> session = clerk ? logInAs(m_users.clerk.id, m_users.clerk.password, &e)
                                                : extraConnection(QStringLiteral("owner"));
    QVERIFY2(session, qPrintable(e.message()));
    Transaction tx(*session);
    QSqlQuery q(session->database());
    QVERIFY2(session->exec(q,
                           QStringLiteral("EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF) ") +
                               QString(statement).replace(QLatin1String("%USER%"), m_users.clerk.id),
                           {}, &e),
             qPrintable(e.message()));
    static const QRegularExpression trigger(
        QStringLiteral("^Trigger (vek_stamp_names_writer\\S*): .*calls=(\\d+)"));
    QStringList called;
    while (q.next())
        if (const auto m = trigger.match(q.value(0).toString()); m.hasMatch())
            called << m.captured(1) + QLatin1Char(' ') + m.captured(2);
    QCOMPARE(called.join(QStringLiteral(", ")), calls);
}

// The board of BR1 suspends 1,500 firms on one date in Contractor Status, the clerk's save held
// open, while the chief at HQ1 suspends one firm of his: the chief's save lands at once. The bulk
// save holds none of the server's lock table. At BR1 a second save of the clerk's lands at once
// where it touches none of the 1,500, and where it touches one of them it waits for the bulk save
// and is then refused in words that name the clerk who holds them and no table.
void TestLocationRows::aBulkSaveOfOneLocationHoldsUpOnlyTheSavesOfItsContractors()
{
    sql(QStringLiteral(
        "INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkTypeId, nfkClassId, "
        "nfkCategoryId, bActive) SELECT 'BR1', 'B-' || g, 10000 + g, 'Bulk Works ' || g, 1, 4, 1, 1 FROM "
        "generate_series(1, 1500) g"));
    sql(QStringLiteral(
        "INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkTypeId, nfkClassId, "
        "nfkCategoryId, bActive) VALUES ('HQ1', 'H-1', 20001, 'Head Works', 1, 4, 1, 1), "
        "('BR1', 'B-X', 20002, 'Apart Works', 1, 4, 1, 1)"));
    const QDate day(2026, 3, 2);
    const auto one = [](const QString& number, qint64 ctrId) {
        StatusEventRow r;
        r.ctrId = ctrId;
        r.regNo = number;
        r.remarks = QStringLiteral("board decision");
        return QList<StatusEventRow>{r};
    };
    QList<StatusEventRow> bulk;
    for (int g = 1; g <= 1500; ++g)
        bulk += one(QStringLiteral("B-%1").arg(g), 10000 + g);
    DbError e;
    auto clerk = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(clerk, qPrintable(e.message()));
    auto second = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(second, qPrintable(e.message()));
    auto chief = logInAs(m_users.chief.id, m_users.chief.password, &e);
    QVERIFY2(chief, qPrintable(e.message()));

    Transaction held(*clerk);
    QVERIFY(held);
    QVERIFY2(StatusEventStore(*clerk, EventSource::Registered)
                 .save(15, day, bulk, {}, kClerkOffice, m_users.clerk.id, &e),
             qPrintable(e.message()));
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = ?"),
                    {clerk->scalar(QStringLiteral("SELECT pg_backend_pid()"))}),
             0);
    QVERIFY2(StatusEventStore(*chief, EventSource::Registered)
                 .save(15, day, one(QStringLiteral("H-1"), 20001), {}, QStringLiteral("HQ1"),
                       m_users.chief.id, &e),
             qPrintable(QStringLiteral("HQ1's save of one event: ") + e.userText()));
    QVERIFY2(StatusEventStore(*second, EventSource::Registered)
                 .save(15, day, one(QStringLiteral("B-X"), 20002), {}, kClerkOffice, m_users.clerk.id, &e),
             qPrintable(QStringLiteral("BR1's save of another firm: ") + e.userText()));
    {
        // Where it waits, the wait is the behaviour: made short.
        Transaction waiting(*second);
        QVERIFY(second->exec(QStringLiteral("SET LOCAL lock_timeout = '300ms'")));
        QVERIFY2(
            !StatusEventStore(*second, EventSource::Registered)
                 .save(20, day, one(QStringLiteral("B-7"), 10007), {}, kClerkOffice, m_users.clerk.id, &e),
            "a save of a firm of the bulk save went on beside it");
    }
    QCOMPARE(e.number, QStringLiteral("55P03"));
    QCOMPARE(e.userText(), lockWaitText(dbtext::kLockedRecords, {roles::roleName(m_users.clerk.id)}));
    QVERIFY2(held.commit(&e), qPrintable(e.message()));
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regCtrStatuses WHERE dStatus_date = ?"), {day}),
             1502);
}

// The server's rules of the rows are those the lists give, each listed with its reason: the tables
// kept by location (their four policies), the stale sweep's and the rename's exceptions (the rename
// with the columns it writes at another location), the stamped tables (with the column of the
// stamp), and the ties of an application's rows (as the program lists them).
void TestLocationRows::theRowRulesOfTheServerAreTheListedOnes()
{
    QStringList faults;
    const auto reasoned = [&faults](const QString& what, const QString& why) {
        if (why.trimmed().isEmpty())
            faults << what + QStringLiteral(": listed without a reason");
    };
    QMap<QString, QStringList> policies, renamed, stamps;
    for (const roles::LocationTable& t : roles::tablesKeptByLocation()) {
        reasoned(t.table, t.why);
        policies[t.table] << QStringLiteral("vek_own_location_delete")
                          << QStringLiteral("vek_own_location_insert")
                          << QStringLiteral("vek_own_location_update") << QStringLiteral("vek_read");
    }
    policies[roles::kStaleSweepTable] << QStringLiteral("vek_stale_sweep_insert");
    for (const roles::RenamedElsewhere& r : roles::renamedElsewhere()) {
        reasoned(r.table, r.why);
        policies[r.table] << QStringLiteral("vek_renamed_elsewhere_update");
        renamed[r.table] = r.columns;
    }
    for (const roles::StampedTable& t : roles::stampedTables()) {
        reasoned(t.table, t.why);
        stamps[t.table] << t.column;
    }
    for (QStringList& l : policies)
        l.sort();
    const auto onTheServer = [](const QString& query) {
        QMap<QString, QStringList> out;
        QSqlQuery q(cnVEK().database());
        if (!cnVEK().exec(q, query))
            return out;
        while (q.next())
            out[q.value(0).toString()] =
                q.value(1).toString().split(QStringLiteral("\\000"), Qt::SkipEmptyParts);
        return out;
    };
    const QString schema = QStringLiteral("c.relnamespace = current_schema()::regnamespace");
    const QMap<QString, QMap<QString, QStringList>> compared{
        {QStringLiteral("policies"),
         onTheServer(
             QStringLiteral("SELECT c.relname, string_agg(p.polname, '\\000' ORDER BY p.polname) FROM "
                            "pg_class c JOIN pg_policy p ON p.polrelid = c.oid WHERE %1 AND "
                            "c.relrowsecurity GROUP BY c.relname")
                 .arg(schema))},
        {QStringLiteral("the rename's columns"),
         onTheServer(QStringLiteral("SELECT c.relname, encode(t.tgargs, 'escape') FROM pg_trigger t JOIN "
                                    "pg_class c ON c.oid = t.tgrelid WHERE %1 AND t.tgname = "
                                    "'vek_row_renamed_elsewhere'")
                         .arg(schema))},
        {QStringLiteral("the stamps"),
         onTheServer(QStringLiteral("SELECT c.relname, encode(t.tgargs, 'escape') FROM pg_trigger t JOIN "
                                    "pg_class c ON c.oid = t.tgrelid WHERE %1 AND t.tgname = "
                                    "'vek_stamp_names_writer'")
                         .arg(schema))},
        {QStringLiteral("the stamps of changed rows"),
         onTheServer(QStringLiteral("SELECT c.relname, encode(t.tgargs, 'escape') FROM pg_trigger t JOIN "
                                    "pg_class c ON c.oid = t.tgrelid WHERE %1 AND t.tgname = "
                                    "'vek_stamp_names_writer_update'")
                         .arg(schema))}};
    const QMap<QString, QMap<QString, QStringList>> listed{
        {QStringLiteral("policies"), policies},
        {QStringLiteral("the rename's columns"), renamed},
        {QStringLiteral("the stamps"), stamps},
        {QStringLiteral("the stamps of changed rows"), stamps}};
    for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
        const QMap<QString, QStringList>& server = compared.value(it.key());
        QStringList tables = server.keys() + it->keys();
        tables.removeDuplicates();
        for (const QString& t : std::as_const(tables))
            if (server.value(t) != it->value(t))
                faults << QStringLiteral("%1 of %2: the server's %3, the list's %4")
                              .arg(it.key(), t, server.value(t).join(u','), it->value(t).join(u','));
    }
    // The ties of an application's rows, as the server's rules read them and as the program lists them.
    for (const ApplicationRowTable& t : ApplicationRows::all()) {
        const QString listedTies =
            QStringList{t.locColumn, t.ctrColumn, t.refColumn, t.typeColumn, t.serialColumn}
                .join(u'|')
                .toLower();
        const QString serverTies =
            sql(QStringLiteral(
                    "SELECT concat_ws('|', COALESCE(loc, ''), COALESCE(ctr, ''), COALESCE(ref, ''), "
                    "COALESCE(typ, ''), COALESCE(serial, '')) || '/' || words FROM "
                    "vek_application_ties WHERE tbl = lower(?)"),
                {t.table})
                .toString();
        if (serverTies.section(u'/', 0, 0) != listedTies || serverTies.section(u'/', 1).trimmed().isEmpty())
            faults << QStringLiteral("the ties of %1: the server's %2, the program's %3")
                          .arg(t.table, serverTies, listedTies);
    }
    // Whose new rows are held to a stored application: the server's list, its triggers (and the status
    // history's), and the program's list with the reason of each table that is not.
    const QStringList held =
        sql(QStringLiteral(
                "SELECT string_agg(c.relname::text, ' ' ORDER BY c.relname::text) FROM pg_trigger t "
                "JOIN pg_class c ON c.oid = t.tgrelid WHERE %1 AND t.tgname = "
                "'vek_rows_of_a_stored_application'")
                .arg(schema))
            .toString()
            .split(u' ', Qt::SkipEmptyParts);
    QStringList listedHeld{QStringLiteral("regappstatuses")};
    for (const ApplicationRowTable& t : ApplicationRows::all()) {
        const bool checked =
            sql(QStringLiteral("SELECT added_checked FROM vek_application_ties WHERE tbl = lower(?)"),
                {t.table})
                .toBool();
        if (checked != t.notHeld.isEmpty())
            faults << QStringLiteral("the new rows of %1: the server %2 them, the program's list says %3")
                          .arg(t.table, checked ? QStringLiteral("holds") : QStringLiteral("does not hold"),
                               t.notHeld.isEmpty() ? QStringLiteral("they are held") : t.notHeld);
        if (t.notHeld.isEmpty())
            listedHeld << t.table.toLower();
    }
    listedHeld.sort();
    if (held != listedHeld)
        faults << QStringLiteral("the tables whose new rows the server holds to a stored application: %1; "
                                 "the program's list: %2")
                      .arg(held.join(u' '), listedHeld.join(u' '));
    if (number(QStringLiteral("SELECT COUNT(*) FROM vek_application_ties")) != ApplicationRows::all().size())
        faults << QStringLiteral("the server ties rows of tables the program does not list");
    // What the server carries along with a rename: its list, the program's (each with its reason),
    // and the columns the program's rename writes, with their ties; each by the table and the renamed
    // table it follows.
    QMap<QString, QString> carriedListed, carriedByRename;
    for (const roles::CarriedByTheServer& c : roles::carriedByTheServer()) {
        reasoned(c.table, c.why);
        carriedListed.insert(c.table + u'<' + c.source,
                             QStringList{c.column, c.source, c.sourceColumn, c.locColumn, c.ctrColumn,
                                         c.serialColumn, c.applType ? QString::number(c.applType) : QString()}
                                 .join(u'|'));
    }
    for (const ReferenceColumn& c : ReferenceColumns::renamed())
        carriedByRename.insert(c.table.toLower() + QStringLiteral("<regprocessing"),
                               QStringList{c.column, QStringLiteral("regprocessing"),
                                           QStringLiteral("vctrrefno"), c.locColumn, c.ctrColumn,
                                           c.serialColumn, QString()}
                                   .join(u'|')
                                   .toLower());
    carriedByRename.insert(QStringLiteral("regctrstatuses<regcontractors"),
                           QStringLiteral("vpregnoid|regcontractors|vpregnoid||npctrid||"));
    // No window renames a temporary registration; the server carries its status events all the same.
    carriedByRename.insert(QStringLiteral("regctrstatuses<regprocessing"),
                           QStringLiteral("vpregnoid|regprocessing|vctrrefno|cploccode|npctrid||13"));
    QMap<QString, QString> carriedOnTheServer;
    {
        QSqlQuery q(cnVEK().database());
        QVERIFY(cnVEK().exec(q, QStringLiteral("SELECT tbl || '<' || source, concat_ws('|', ref, source, "
                                               "source_column, COALESCE(loc, ''), COALESCE(ctr, ''), "
                                               "COALESCE(serial, ''), COALESCE(appl_type::text, '')) "
                                               "FROM vek_rename_carries")));
        while (q.next())
            carriedOnTheServer.insert(q.value(0).toString(), q.value(1).toString());
    }
    if (carriedOnTheServer != carriedListed || carriedListed != carriedByRename)
        faults << QStringLiteral("what a rename carries: the server's %1; the program's list %2; the rename "
                                 "writes %3")
                      .arg(QStringList(carriedOnTheServer.keys()).join(u' '),
                           QStringList(carriedListed.keys()).join(u' '),
                           QStringList(carriedByRename.keys()).join(u' '));
    for (auto it = carriedByRename.cbegin(); it != carriedByRename.cend(); ++it)
        if (carriedOnTheServer.value(it.key()) != it.value() || carriedListed.value(it.key()) != it.value())
            faults << QStringLiteral(
                          "what a rename carries in %1: the server's %2, the program's list %3, the "
                          "rename's %4")
                          .arg(it.key(), carriedOnTheServer.value(it.key()), carriedListed.value(it.key()),
                               it.value());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

// Another location's rows as a clerk of BR1 reaches them with psql, past what Change of Basic Info
// writes there: the rows of BR2's application follow its rename by the server's hand only, its
// register entry changes only with a change of the application in the same transaction and to the
// application's values, the approved class and date of a registered application only with its
// register entry, and BR2's checklists are BR2's alone. A refused route leaves what it aimed at as
// it was; what the window writes lands, and the rows follow.
void TestLocationRows::anotherLocationsRowChangesOnlyAsItsApplicationsRenameWritesIt_data()
{
    QTest::addColumn<QStringList>("before"); // the owner's additions to the office first
    QTest::addColumn<QStringList>("route");
    QTest::addColumn<QString>("state"); // what the office holds of the rows aimed at
    QTest::addColumn<QString>("was");   // before the route
    QTest::addColumn<QString>("then");  // after it
    QTest::addColumn<QString>("words"); // of the refusal; "": the route lands
    const QString rls = QStringLiteral("violates row-level security policy");
    const QString registered = QStringLiteral(
        "UPDATE regProcessing SET nClassApproved = 4, dApprovedDate = '2026-06-02' WHERE npCtrId = 601");
    const QString yearOfRegistration =
        QStringLiteral("UPDATE regContractors SET dYearOfReg = '2026-06-02' WHERE vpRegNoId = 'REG-601'");
    const QString upgrading = QStringLiteral(
        "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, nTypeId, "
        "npApplTypeId, dAppRecptDate, vReceiptNo, vfkUserId) VALUES ('BR2', 601, 2, 'REG-601', 'Delta "
        "Works', 1, "
        "12, '2026-07-02', 'RC-6012', 'gen')");
    const QString profile = QStringLiteral("INSERT INTO regfUDtls (cpLocCode, npCtrId, vpRefNo, nfkApplID, "
                                           "nCategoryId, vfkUserId) VALUES ('BR2', "
                                           "601, 'PFour/0601/2026', 11, %1, 'gen')");
    const QString checklist =
        QStringLiteral("INSERT INTO regCheckList (cpLocCode, npChkListId, nfkApplTypeId, nfkCategoryId, "
                       "nfkCritgrpId, dWef_date, "
                       "vfkUserId) VALUES ('BR2', 900, 11, 1, 32, '2026-01-01', 'gen')");
    const QString mark = QStringLiteral("INSERT INTO regCheckListDtl (cpLocCode, npChkListDtlId, "
                                        "nfkChkListId, nfkCritDtlId, nfkClassId, bActive, "
                                        "vfkUserId) VALUES ('BR2', 901, 900, 28, 4, 'Y', 'gen')");
    const QString registerState = QStringLiteral(
        "SELECT concat_ws(' ', vpRegNoId, vCtrName, COALESCE(dYearOfReg::text, '-'), (SELECT string_agg("
        "vpRegNoId, ',') FROM regCtrStatuses WHERE npCtrId = 601)) FROM regContractors WHERE npCtrId = 601");
    const QString stamp = QStringLiteral(
        "UPDATE regProcessing SET vfkUserId = '%USER%', dLast_Update_Date = '2026-12-01 10:00:00' WHERE "
        "npCtrId = 601 AND npRegProcId = 1");
    const QString elsewhereOnly = QStringLiteral("from another location only with its");
    // A row's reference follows its application's rename by the server's hand alone: no user changes
    // it.
    const QString noReferenceRight = QStringLiteral("permission denied for table");

    // The rows of BR2's application, re-tied without a rename.
    QTest::newRow("he takes the receipt number off BR2's received status")
        << QStringList{}
        << QStringList{"UPDATE regAppStatuses SET vDocRefNo = 'PFour/0601/2026' WHERE cpLocCode = "
                       "'BR2' AND npCtrId = 601 AND npStatusCode = 11"}
        << "SELECT vDocRefNo FROM regAppStatuses WHERE npCtrId = 601 AND npStatusCode = 11"
        << "RC-601"
        << "RC-601" << noReferenceRight;
    QTest::newRow("he ties BR2's key staff member to the contractor's upgrading")
        << QStringList{upgrading}
        << QStringList{"UPDATE regFUStaff SET vfkRefNo = 'REG-601' WHERE cpLocCode = 'BR2' AND npSno = 3"}
        << "SELECT vfkRefNo FROM regFUStaff WHERE npSno = 3"
        << "PFour/0601/2026"
        << "PFour/0601/2026" << noReferenceRight;
    QTest::newRow("he gives BR2's after-inspection answer to another contractor's application")
        << QStringList{"INSERT INTO regAppChkLstDtlsAfterInsp (cpLocCode, vfkRefNo, nfkCritDtlId, "
                       "bSubmitted, "
                       "vfkUserId) VALUES ('BR2', 'PFour/0601/2026', 801, 1, 'gen')"}
        << QStringList{"UPDATE regAppChkLstDtlsAfterInsp SET vfkRefNo = 'R2-S' WHERE cpLocCode = 'BR2' AND "
                       "vfkRefNo = 'PFour/0601/2026'"}
        << "SELECT string_agg(vfkRefNo, ',') FROM regAppChkLstDtlsAfterInsp"
        << "PFour/0601/2026"
        << "PFour/0601/2026" << noReferenceRight;
    QTest::newRow("he files BR2's firm profile under the contractor's upgrading")
        << QStringList{upgrading, profile.arg(1)}
        << QStringList{"UPDATE regfUDtls SET vpRefNo = 'REG-601' WHERE cpLocCode = 'BR2'"}
        << "SELECT vpRefNo FROM regfUDtls WHERE cpLocCode = 'BR2'"
        << "PFour/0601/2026"
        << "PFour/0601/2026" << noReferenceRight;
    QTest::newRow("he carries BR2's register number into its status events himself")
        << QStringList{}
        << QStringList{"UPDATE regCtrStatuses SET vpRegNoId = 'REG-602' WHERE cpLocCode = 'BR2'"}
        << registerState << "REG-601 Delta Works - REG-601"
        << "REG-601 Delta Works - REG-601" << noReferenceRight;

    // BR2's register entry and its application's approval, apart from a rename.
    QTest::newRow("he renumbers BR2's register under a name and year no application carries")
        << QStringList{registered}
        << QStringList{"UPDATE regContractors SET vpRegNoId = 'BR2/REG/HACK', vCtrName = 'Nobody Ltd', "
                       "dYearOfReg = "
                       "'1900-01-01' WHERE vpRegNoId = 'REG-601'"}
        << registerState << "REG-601 Delta Works - REG-601"
        << "REG-601 Delta Works - REG-601"
        << "The registration REG-601 at BR2 changes " + elsewhereOnly;
    QTest::newRow("he renumbers BR2's register without changing its application")
        << QStringList{registered}
        << QStringList{"UPDATE regContractors SET vpRegNoId = 'BR2/REG/HACK' WHERE vpRegNoId = 'REG-601'"}
        << registerState << "REG-601 Delta Works - REG-601"
        << "REG-601 Delta Works - REG-601"
        << "The registration REG-601 at BR2 changes " + elsewhereOnly;
    QTest::newRow("he gives BR2's register a name its application does not carry")
        << QStringList{registered}
        << QStringList{"BEGIN", stamp,
                       "UPDATE regContractors SET vCtrName = 'Nobody Ltd' WHERE vpRegNoId = 'REG-601'",
                       "COMMIT"}
        << "SELECT concat_ws(' ', vpRegNoId, vCtrName, (SELECT vfkUserId FROM regProcessing WHERE npCtrId = "
           "601 "
           "AND npRegProcId = 1)) FROM regContractors WHERE npCtrId = 601"
        << "REG-601 Delta Works gen"
        << "REG-601 Delta Works gen"
        << "The registration REG-601 at BR2 changes " + elsewhereOnly;
    QTest::newRow("he changes the approved date of BR2's registered application alone")
        << QStringList{registered, yearOfRegistration}
        << QStringList{"UPDATE regProcessing SET dApprovedDate = '2026-12-01', vfkUserId = '%USER%' WHERE "
                       "npCtrId "
                       "= 601"}
        << "SELECT dApprovedDate::text FROM regProcessing WHERE npCtrId = 601"
        << "2026-06-02"
        << "2026-06-02"
        << "The approved class and date of the application PFour/0601/2026 at BR2 change " + elsewhereOnly;
    QTest::newRow("he changes BR2's approved date and its registration's year apart")
        << QStringList{registered, yearOfRegistration}
        << QStringList{"BEGIN",
                       "UPDATE regProcessing SET dApprovedDate = '2026-12-01', vfkUserId = '%USER%' WHERE "
                       "npCtrId = 601",
                       "UPDATE regContractors SET dYearOfReg = '2026-12-02' WHERE vpRegNoId = 'REG-601'",
                       "COMMIT"}
        << "SELECT p.dApprovedDate || ' ' || c.dYearOfReg FROM regProcessing p JOIN regContractors c ON "
           "c.npCtrId = p.npCtrId WHERE p.npCtrId = 601"
        << "2026-06-02 2026-06-02"
        << "2026-06-02 2026-06-02" << elsewhereOnly;
    QTest::newRow("he moves BR2's approval date onto its registration's year without the registration")
        << QStringList{registered,
                       "UPDATE regContractors SET dYearOfReg = '2026-06-05' WHERE vpRegNoId = 'REG-601'"}
        << QStringList{"UPDATE regProcessing SET dApprovedDate = '2026-06-05', vfkUserId = '%USER%' WHERE "
                       "npCtrId = 601"}
        << "SELECT dApprovedDate::text FROM regProcessing WHERE npCtrId = 601"
        << "2026-06-02"
        << "2026-06-02"
        << "The approved class and date of the application PFour/0601/2026 at BR2 change " + elsewhereOnly;
    QTest::newRow("he moves BR2's approved class onto its other registration's without it")
        << QStringList{registered,
                       "INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkTypeId, "
                       "nfkClassId, nfkCategoryId, bActive) VALUES ('BR2', 'REG-601B', 601, 'Delta Works', "
                       "1, 5, "
                       "1, 1)"}
        << QStringList{"UPDATE regProcessing SET nClassApproved = 5, vfkUserId = '%USER%' WHERE npCtrId = "
                       "601"}
        << "SELECT nClassApproved FROM regProcessing WHERE npCtrId = 601"
        << "4"
        << "4"
        << "The approved class and date of the application PFour/0601/2026 at BR2 change " + elsewhereOnly;
    QTest::newRow("he gives BR2's firm profile a category its application then leaves")
        << QStringList{profile.arg(1)}
        << QStringList{"BEGIN",
                       "UPDATE regProcessing SET nCategoryId = 2, vfkUserId = '%USER%' WHERE npCtrId = 601",
                       "UPDATE regfUDtls SET nCategoryId = 2, vfkUserId = '%USER%' WHERE cpLocCode = 'BR2'",
                       "UPDATE regProcessing SET nCategoryId = 1, vfkUserId = '%USER%' WHERE npCtrId = 601",
                       "COMMIT"}
        << "SELECT (SELECT nCategoryId FROM regProcessing WHERE npCtrId = 601) || ' ' || nCategoryId FROM "
           "regfUDtls WHERE cpLocCode = 'BR2'"
        << "1 1"
        << "1 1"
        << "The firm profile of PFour/0601/2026 at BR2 changes " + elsewhereOnly + " application's rename";
    QTest::newRow("he gives BR2's firm profile its application's category without changing the application")
        << QStringList{profile.arg(2)}
        << QStringList{"UPDATE regfUDtls SET nCategoryId = 1, vfkUserId = '%USER%' WHERE cpLocCode = 'BR2'"}
        << "SELECT nCategoryId FROM regfUDtls WHERE cpLocCode = 'BR2'"
        << "2"
        << "2"
        << "The firm profile of PFour/0601/2026 at BR2 changes " + elsewhereOnly + " application's rename";

    // BR2's checklists.
    QTest::newRow("he unmarks an item of BR2's checklist")
        << QStringList{checklist, mark}
        << QStringList{"UPDATE regCheckListDtl SET bActive = 'N', vfkUserId = '%USER%' WHERE cpLocCode = "
                       "'BR2'"}
        << "SELECT string_agg(bActive, ',') FROM regCheckListDtl"
        << "Y"
        << "Y" << rls;
    QTest::newRow("he adds a dated version of BR2's checklist")
        << QStringList{checklist, mark}
        << QStringList{"INSERT INTO regCheckList (cpLocCode, npChkListId, nfkApplTypeId, nfkCategoryId, "
                       "nfkCritgrpId, dWef_date, vfkUserId) VALUES ('BR2', 902, 11, 1, 32, current_date, "
                       "'%USER%')"}
        << "SELECT COUNT(*) FROM regCheckList"
        << "1"
        << "1" << rls;
    QTest::newRow("he marks an item of BR2's checklist as his location's")
        << QStringList{checklist, mark}
        << QStringList{"INSERT INTO regCheckListDtl (cpLocCode, npChkListDtlId, nfkChkListId, nfkCritDtlId, "
                       "nfkClassId, bActive, vfkUserId) VALUES ('BR1', 903, 900, 29, 4, 'Y', '%USER%')"}
        << "SELECT COUNT(*) FROM regCheckListDtl"
        << "1"
        << "1" << rls;

    // What Change of Basic Info writes at BR2, and the rows that follow.
    QTest::newRow("his rename of BR2's application: its rows follow")
        << QStringList{}
        << QStringList{"UPDATE regProcessing SET vCtrRefNo = 'PFive/0601/2026', vfkUserId = '%USER%' WHERE "
                       "npCtrId "
                       "= 601"}
        << "SELECT vCtrRefNo || ' ' || (SELECT string_agg(vfkRefNo || ' ' || vkfUserId, ',') FROM regFUStaff "
           "WHERE npCtrId = 601) FROM regProcessing WHERE npCtrId = 601"
        << "PFour/0601/2026 PFour/0601/2026 gen"
        << "PFive/0601/2026 PFive/0601/2026 gen"
        << "";
    // A rename carries the rows of the renamed application alone: not the status history of its
    // contractor's later application written under its reference (as a stage saved the reference a
    // list showed), nor the after-inspection answer of BR1's application that BR1's definition
    // numbered alike.
    QTest::newRow("his rename of BR2's application: its contractor's later application keeps its statuses")
        << QStringList{"INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "nTypeId, npApplTypeId, dAppRecptDate, vReceiptNo, vfkUserId) VALUES ('BR2', 601, 2, "
                       "'PFour/0602/2026', 'Delta Works', 1, 11, '2026-07-02', 'RC-6012', 'gen')",
                       "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, "
                       "npStatusCode, "
                       "dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId) VALUES ('BR2', 601, 11, 2, "
                       "20, "
                       "'2026-07-03', 'PFour/0601/2026', 0, 'NA', 'gen')",
                       "UPDATE regAppStatuses SET vDocRefNo = 'PFour/0601/2026' WHERE npCtrId = 601 AND "
                       "npRegProcId = 1 AND npStatusCode = 35"}
        << QStringList{"UPDATE regProcessing SET vCtrRefNo = 'PFive/0601/2026', vfkUserId = '%USER%' WHERE "
                       "npCtrId = 601 AND npRegProcId = 1"}
        << "SELECT string_agg(npRegProcId || ' ' || npStatusCode || ' ' || vDocRefNo, ',' ORDER BY "
           "npRegProcId, npStatusCode) FROM regAppStatuses WHERE npCtrId = 601 AND vDocRefNo LIKE 'P%'"
        << "1 35 PFour/0601/2026,2 20 PFour/0601/2026"
        << "1 35 PFive/0601/2026,2 20 PFour/0601/2026"
        << "";
    QTest::newRow("his rename of BR2's application: BR1's answer under a reference alike stays")
        << QStringList{"INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "nTypeId, npApplTypeId, dAppRecptDate, vReceiptNo, vfkUserId) VALUES ('BR1', 505, 1, "
                       "'PFour/0601/2026', 'Echo Works', 1, 11, '2026-07-02', 'RC-505', 'gen')",
                       "INSERT INTO regAppChkLstDtlsAfterInsp (cpLocCode, vfkRefNo, nfkCritDtlId, "
                       "bSubmitted, "
                       "vfkUserId) VALUES ('BR1', 'PFour/0601/2026', 801, 1, 'gen'), ('BR2', "
                       "'PFour/0601/2026', 801, 1, 'gen')"}
        << QStringList{"UPDATE regProcessing SET vCtrRefNo = 'PFive/0601/2026', vfkUserId = '%USER%' WHERE "
                       "npCtrId = 601"}
        << "SELECT string_agg(cpLocCode || ' ' || vfkRefNo, ',' ORDER BY cpLocCode) FROM "
           "regAppChkLstDtlsAfterInsp"
        << "BR1 PFour/0601/2026,BR2 PFour/0601/2026"
        << "BR1 PFour/0601/2026,BR2 PFive/0601/2026"
        << "";
    QTest::newRow("his new number of BR2's register with its application stamped: its status events follow")
        << QStringList{registered}
        << QStringList{"BEGIN", stamp,
                       "UPDATE regContractors SET vpRegNoId = 'REG-602' WHERE vpRegNoId = 'REG-601'",
                       "COMMIT"}
        << registerState << "REG-601 Delta Works - REG-601"
        << "REG-602 Delta Works - REG-602"
        << "";
    QTest::newRow("his new approval date of BR2's application with its registration's year")
        << QStringList{registered, yearOfRegistration}
        << QStringList{"BEGIN",
                       "UPDATE regProcessing SET dApprovedDate = '2026-12-01', vfkUserId = '%USER%' WHERE "
                       "npCtrId = 601",
                       "UPDATE regContractors SET dYearOfReg = '2026-12-01' WHERE vpRegNoId = 'REG-601'",
                       "COMMIT"}
        << "SELECT p.dApprovedDate || ' ' || c.dYearOfReg FROM regProcessing p JOIN regContractors c ON "
           "c.npCtrId = p.npCtrId WHERE p.npCtrId = 601"
        << "2026-06-02 2026-06-02"
        << "2026-12-01 2026-12-01"
        << "";
    QTest::newRow("his new category of BR2's application with its firm profile's")
        << QStringList{profile.arg(1)}
        << QStringList{"BEGIN",
                       "UPDATE regProcessing SET nCategoryId = 2, vfkUserId = '%USER%' WHERE npCtrId = 601",
                       "UPDATE regfUDtls SET nCategoryId = 2, vfkUserId = '%USER%' WHERE cpLocCode = 'BR2'",
                       "COMMIT"}
        << "SELECT (SELECT nCategoryId FROM regProcessing WHERE npCtrId = 601) || ' ' || nCategoryId FROM "
           "regfUDtls WHERE cpLocCode = 'BR2'"
        << "1 1"
        << "2 2"
        << "";
    QTest::newRow("his own location's checklist and its mark")
        << QStringList{checklist, mark}
        << QStringList{"INSERT INTO regCheckList (cpLocCode, npChkListId, nfkApplTypeId, nfkCategoryId, "
                       "nfkCritgrpId, dWef_date, vfkUserId) VALUES ('BR1', 904, 11, 1, 32, '2026-01-01', "
                       "'%USER%')",
                       "INSERT INTO regCheckListDtl (cpLocCode, npChkListDtlId, nfkChkListId, nfkCritDtlId, "
                       "nfkClassId, bActive, vfkUserId) VALUES ('BR1', 905, 904, 28, 4, 'Y', '%USER%')"}
        << "SELECT string_agg(cpLocCode || ' ' || nfkChkListId, ',' ORDER BY npChkListDtlId) FROM "
           "regCheckListDtl"
        << "BR2 900"
        << "BR2 900,BR1 904"
        << "";
}

void TestLocationRows::anotherLocationsRowChangesOnlyAsItsApplicationsRenameWritesIt()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, route);
    QFETCH(QString, state);
    QFETCH(QString, was);
    QFETCH(QString, then);
    QFETCH(QString, words);
    for (const QString& statement : std::as_const(before))
        sql(statement);
    QCOMPARE(officeState(state), was);
    const QStringList refused = userRoute(m_users.clerk, route);
    QCOMPARE(officeState(state), then);
    if (words.isEmpty())
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(u'\n')));
    else
        QVERIFY2(refused.join(u'\n').contains(words), qPrintable(refused.join(u'\n')));
}

namespace {

// The tables of the schema with a location column, as the server's catalogue has them, each with the
// column: a column of text whose name holds "loccode" (the region of a project or a place of business,
// nfkLocCode and nLocId, is a number).
QMap<QString, QString> tablesWithALocation()
{
    QMap<QString, QString> out;
    QSqlQuery q(testStatementsConnection().database());
    DbError e;
    if (!testStatementsConnection().exec(
            q,
            QStringLiteral(
                "SELECT c.relname::text, min(a.attname::text) FROM pg_class c JOIN pg_attribute a ON "
                "a.attrelid = c.oid JOIN pg_type t ON t.oid = a.atttypid WHERE c.relnamespace = "
                "current_schema()::regnamespace AND c.relkind IN ('r', 'p') AND a.attnum > 0 AND NOT "
                "a.attisdropped AND lower(a.attname::text) LIKE '%loccode%' AND t.typcategory = 'S' "
                "GROUP BY c.relname ORDER BY 1"),
            {}, &e))
        vek::test::failSetUp(QStringLiteral("the tables with a location: %1").arg(e.message()));
    while (q.next())
        out.insert(q.value(0).toString(), q.value(1).toString());
    return out;
}

// A column of a table as the catalogue describes it.
struct CatalogueColumn
{
    QString name;
    QString type; // format_type
    bool notNull = false;
    bool generated = false; // an identity or a default the server gives
    bool unique = false;    // in the primary key or a unique index
};

QList<CatalogueColumn> columnsOf(const QString& table)
{
    QList<CatalogueColumn> out;
    QSqlQuery q(testStatementsConnection().database());
    DbError e;
    if (!testStatementsConnection().exec(
            q,
            QStringLiteral(
                "SELECT a.attname::text, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                "a.attidentity <> '' OR a.atthasdef, EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid "
                "= a.attrelid AND i.indisunique AND a.attnum = ANY (i.indkey)) FROM pg_attribute a "
                "WHERE a.attrelid = (current_schema() || '.' || ?)::regclass AND a.attnum > 0 AND NOT "
                "a.attisdropped ORDER BY a.attnum"),
            {table}, &e))
        vek::test::failSetUp(QStringLiteral("the columns of %1: %2").arg(table, e.message()));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toBool(), q.value(3).toBool(),
                    q.value(4).toBool()});
    return out;
}

// A value of the column's type: `n` picks one of several (a key made anew takes another).
QVariant valueOfType(const CatalogueColumn& c, int n)
{
    if (c.type == QLatin1String("date"))
        return sqlDate(QDate(2024, 1, 1).addDays(n));
    if (c.type.startsWith(QLatin1String("timestamp")))
        return sqlDateTime(QDateTime(QDate(2024, 1, 1).addDays(n), QTime(0, 0)));
    if (c.type == QLatin1String("smallint") || c.type == QLatin1String("boolean"))
        return n % 2;
    if (c.type == QLatin1String("bigint") || c.type == QLatin1String("integer") ||
        c.type.startsWith(QLatin1String("numeric")) || c.type.startsWith(QLatin1String("double")))
        return 9001 + n;
    return n == 0 ? QStringLiteral("x") : QStringLiteral("y");
}

} // namespace

// Every table of the schema with a location column, read from the server's catalogue, is either kept
// by location (the program's list and the server's four rules of it) or a shared master the program
// lists with its reason; a table listed that has no location column is a fault too.
void TestLocationRows::everyTableWithALocationIsKeptByLocationOrShared()
{
    const QMap<QString, QString> located = tablesWithALocation();
    QVERIFY2(located.contains(QStringLiteral("regprocessing")), qPrintable(located.keys().join(u' ')));
    QSet<QString> kept, shared;
    for (const roles::LocationTable& t : roles::tablesKeptByLocation())
        kept.insert(t.table);
    QStringList faults;
    for (const roles::SharedMaster& t : roles::sharedMasters()) {
        shared.insert(t.table);
        if (t.why.trimmed().isEmpty())
            faults << t.table + QStringLiteral(": listed as a shared master without a reason");
    }
    const QString rules = QStringLiteral("SELECT c.relrowsecurity AND (SELECT COUNT(*) FROM pg_policy p "
                                         "WHERE p.polrelid = c.oid AND p.polname IN "
                                         "('vek_read', 'vek_own_location_insert', 'vek_own_location_update', "
                                         "'vek_own_location_delete')) = 4 FROM "
                                         "pg_class c WHERE c.oid = (current_schema() || '.' || ?)::regclass");
    for (auto it = located.cbegin(); it != located.cend(); ++it) {
        const QString& t = it.key();
        const bool byLocation = sql(rules, {t}).toBool();
        if (kept.contains(t) && shared.contains(t))
            faults << t + QStringLiteral(": listed both as kept by location and as a shared master");
        else if (kept.contains(t) && !byLocation)
            faults << t + QStringLiteral(": listed as kept by location, and the server keeps no rules of its "
                                         "location (%1)")
                              .arg(it.value());
        else if (shared.contains(t) && byLocation)
            faults << t + QStringLiteral(": listed as a shared master, and the server keeps it by location");
        else if (!kept.contains(t) && !shared.contains(t))
            faults << t + QStringLiteral(
                              ": has a location (%1) and is neither kept by location nor listed as a "
                              "shared master")
                              .arg(it.value());
    }
    for (const QString& t : kept + shared)
        if (!located.contains(t))
            faults << t + QStringLiteral(": listed, and has no location column");
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

// Each table kept by location (the program's list, which the test above holds to the server's
// catalogue: a table with a location column that is neither kept nor shared fails there), and each
// way a clerk of BR1 writes a row of BR2 there with psql: he adds one beside it (its keys
// anew, tied to another application of BR2 where the table's rows tie to one, stamped with his id),
// changes a column of it that a user may change (one that Change of Basic Info does not write
// there), removes it. The server refuses the addition and the change with one of its rules (not a
// key, a foreign key or a constraint of the row), removes nothing, and the row stays as it was.
// The row of BR2 is the owner's, written with the server's triggers and foreign keys held off (each
// column filled with a value of its type, the columns that tie it to an application with BR2's
// application 601), so that one fixture serves every table.
void TestLocationRows::noRowOfAnotherLocationIsAddedChangedOrRemoved_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("action");
    for (const roles::LocationTable& t : roles::tablesKeptByLocation())
        for (const char* action : {"adds", "changes", "removes"})
            QTest::newRow(
                qPrintable(QStringLiteral("%1: he %2 a row of BR2").arg(t.table, QLatin1String(action))))
                << t.table << QString::fromLatin1(action);
}

void TestLocationRows::noRowOfAnotherLocationIsAddedChangedOrRemoved()
{
    QFETCH(QString, table);
    QFETCH(QString, action);
    const QString location = tablesWithALocation().value(table);
    QVERIFY2(!location.isEmpty(), "the table has no location column");
    const QList<CatalogueColumn> columns = columnsOf(table);
    const ApplicationRowTable* ties = ApplicationRows::find(table);
    const auto tieOf = [ties](const QString& column, qint64 ctr, const QString& ref) -> QVariant {
        if (!ties)
            return {};
        if (column.compare(ties->ctrColumn, Qt::CaseInsensitive) == 0)
            return ctr;
        if (column.compare(ties->refColumn, Qt::CaseInsensitive) == 0)
            return ref;
        if (column.compare(ties->typeColumn, Qt::CaseInsensitive) == 0)
            return 11;
        if (column.compare(ties->serialColumn, Qt::CaseInsensitive) == 0)
            return 1;
        return {};
    };
    QString stamp;
    for (const roles::StampedTable& t : roles::stampedTables())
        if (t.table == table)
            stamp = t.column;

    // BR2's row, the owner's.
    QVariantMap row;
    for (const CatalogueColumn& c : columns) {
        if (c.name == location)
            row.insert(c.name, kOtherOffice);
        else if (const QVariant tie = tieOf(c.name, 601, QStringLiteral("PFour/0601/2026")); tie.isValid())
            row.insert(c.name, tie);
        else if (!c.generated || c.unique)
            row.insert(c.name, valueOfType(c, 0));
    }
    sql(QStringLiteral("SET session_replication_role = replica"));
    sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, row.keys().join(QLatin1String(", ")),
                 QStringList(row.size(), QStringLiteral("?")).join(QLatin1String(", "))),
        row.values());
    sql(QStringLiteral("SET session_replication_role = DEFAULT"));
    const QString keyOfRow = row.keys().join(QLatin1String(" IS NOT DISTINCT FROM ? AND ")) +
                             QStringLiteral(" IS NOT DISTINCT FROM ?");
    const QString ctid =
        sql(QStringLiteral("SELECT ctid::text FROM %1 WHERE %2").arg(table, keyOfRow), row.values())
            .toString();
    QVERIFY2(!ctid.isEmpty(), "BR2's row was not written");
    const QString whole = QStringLiteral("SELECT t::text FROM %1 t WHERE ctid = ?::tid").arg(table);
    const QString stored = sql(whole, {ctid}).toString();
    const QString atBr2 = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, location);
    const qint64 rowsAtBr2 = number(atBr2, {kOtherOffice});

    QString statement;
    QVariantList values;
    if (action == QLatin1String("adds")) {
        QVariantMap added = row;
        for (const CatalogueColumn& c : columns) {
            if (c.name == location || !added.contains(c.name))
                continue;
            if (const QVariant tie = tieOf(c.name, 602, QStringLiteral("R2-S")); tie.isValid())
                added.insert(c.name, tie);
            else if (c.unique)
                added.insert(c.name, valueOfType(c, 1));
        }
        if (!stamp.isEmpty())
            added.insert(stamp, m_users.clerk.id);
        statement = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, added.keys().join(QLatin1String(", ")),
                             QStringList(added.size(), QStringLiteral("?")).join(QLatin1String(", ")));
        values = added.values();
    } else if (action == QLatin1String("changes")) {
        // A column a user may change, not the stamp, nor what Change of Basic Info writes there; of a
        // table no user changes, any column but the location.
        QStringList renamed{stamp, location, QStringLiteral("dlast_update_date")};
        for (const roles::RenamedElsewhere& r : roles::renamedElsewhere())
            if (r.table == table)
                renamed += r.columns;
        QStringList changeable;
        for (const roles::TableRight& r : roles::tableRights())
            if (r.grantee == roles::Grantee::Users && r.privilege == roles::Privilege::Update &&
                r.table == table)
                changeable += r.columns;
        if (changeable.isEmpty())
            for (const CatalogueColumn& c : columns)
                changeable << c.name;
        changeable.sort();
        QString column;
        for (const QString& c : std::as_const(changeable))
            if (!renamed.contains(c)) {
                column = c;
                break;
            }
        QVERIFY2(!column.isEmpty(), "no column to change");
        const auto it = std::find_if(columns.cbegin(), columns.cend(),
                                     [&column](const CatalogueColumn& c) { return c.name == column; });
        QVERIFY(it != columns.cend());
        statement = QStringLiteral("UPDATE %1 SET %2 = ? WHERE ctid = ?::tid").arg(table, column);
        values = {valueOfType(*it, 1), ctid};
    } else {
        statement = QStringLiteral("DELETE FROM %1 WHERE ctid = ?::tid").arg(table);
        values = {ctid};
    }

    DbError e;
    auto clerk = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(clerk, qPrintable(e.message()));
    const bool ran = clerk->exec(statement, values, &e);
    const QString what =
        statement + QStringLiteral(": ") + (ran ? QStringLiteral("done") : e.number + u' ' + e.text);
    QVERIFY2(sql(whole, {ctid}).toString() == stored,
             qPrintable(QStringLiteral("BR2's row changed: ") + what));
    QVERIFY2(number(atBr2, {kOtherOffice}) == rowsAtBr2,
             qPrintable(QStringLiteral("a row added at BR2: ") + what));
    if (action != QLatin1String("removes"))
        QVERIFY2(!ran && e.number == QLatin1String("42501"),
                 qPrintable(QStringLiteral("not refused by the server's rules: ") + what));
}

// What the program shows the clerk of each rule's refusal (DbError::userText): that he may not
// make the change and why, in words that name the location, the application, the reference or the
// user, never a table or a column of the schema.
void TestLocationRows::noRefusalShownToTheClerkNamesATableOrAColumn_data()
{
    QTest::addColumn<QStringList>("setUp"); // the owner's first
    QTest::addColumn<QStringList>("first"); // the clerk's steps before, in his transaction
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("why"); // words of the reason shown
    const QString registered = QStringLiteral(
        "UPDATE regProcessing SET nClassApproved = 4, dApprovedDate = '2026-06-02' WHERE npCtrId = 601");
    QTest::newRow("another location's row")
        << QStringList{} << QStringList{}
        << "UPDATE tblControlId SET nLastIncreNo = 9, vfkUserId = '%USER%' "
           "WHERE cpLocCode = 'BR2'"
        << dbtext::kOtherLocationsRecord;
    QTest::newRow("another location's new row")
        << QStringList{} << QStringList{}
        << "INSERT INTO regMBMeet (cpLocCode, cpMeetType, dMeetDate, vfkUserId) VALUES ('BR2', 'M', "
           "'2026-12-01', '%USER%')"
        << dbtext::kOtherLocationsRecord;
    QTest::newRow("another location's application changed past the rename")
        << QStringList{} << QStringList{}
        << "UPDATE regProcessing SET vAppAddress = 'by psql' WHERE cpLocCode = 'BR2'"
        << "only as a rename of its application";
    QTest::newRow("another location's row of an application re-tied")
        << QStringList{} << QStringList{}
        << "UPDATE regFUStaff SET vStaffName = 'by psql' WHERE cpLocCode = 'BR2'"
        << dbtext::kOtherLocationsRecord;
    QTest::newRow("another location's registration changed apart from its application")
        << QStringList{registered} << QStringList{}
        << "UPDATE regContractors SET vpRegNoId = 'REG-HACK' WHERE vpRegNoId = 'REG-601'"
        << "The registration REG-601 at BR2 changes from another location only with its application's rename";
    QTest::newRow("another location's approval changed apart from its registration")
        << QStringList{registered} << QStringList{}
        << "UPDATE regProcessing SET dApprovedDate = '2026-12-01', vfkUserId = '%USER%' WHERE npCtrId = 601"
        << "The approved class and date of the application PFour/0601/2026 at BR2 change from another "
           "location";
    QTest::newRow("another location's firm profile's category apart from its application")
        << QStringList{"INSERT INTO regfUDtls (cpLocCode, npCtrId, vpRefNo, nfkApplID, nCategoryId, "
                       "vfkUserId) "
                       "VALUES ('BR2', 601, 'PFour/0601/2026', 11, 2, 'gen')"}
        << QStringList{} << "UPDATE regfUDtls SET nCategoryId = 1 WHERE cpLocCode = 'BR2'"
        << "The firm profile of PFour/0601/2026 at BR2 changes from another location only with its "
           "application's rename";
    QTest::newRow("a row moved to another location")
        << QStringList{} << QStringList{} << "UPDATE regFUStaff SET cpLocCode = 'BR2' WHERE npCtrId = 501"
        << dbtext::kNoRight;
    QTest::newRow("an application moved to another location")
        << QStringList{} << QStringList{} << "UPDATE regProcessing SET cpLocCode = 'BR2' WHERE npCtrId = 501"
        << dbtext::kNoRight;
    QTest::newRow("a row's reference changed")
        << QStringList{} << QStringList{} << "UPDATE regFUStaff SET vfkRefNo = 'LOOSE' WHERE npCtrId = 501"
        << dbtext::kNoRight;
    QTest::newRow("a status under a reference no application carries")
        << QStringList{} << QStringList{}
        << "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
           "dStatus_date, "
           "vDocRefNo, nAmount, vRemarks, vfkUserId) VALUES ('BR1', 501, 11, 1, 25, current_date, 'R1-Z', 0, "
           "'NA', '%USER%')"
        << "no application of contractor 501 at BR1 carries 'R1-Z'";
    QTest::newRow("a status event under a number nothing carries")
        << QStringList{} << QStringList{}
        << "INSERT INTO regCtrStatuses (cpLocCode, npCtrId, vpRegNoId, npCtrStatusID, dStatus_date, "
           "vDocRefNo, nAmount, VRemarks, vfkUserId) VALUES ('BR1', 503, 'NO-SUCH/1', 15, current_date, "
           "'NA', "
           "0, 'by psql', '%USER%')"
        << "nothing carries the number of contractor 503 at BR1: 'NO-SUCH/1'";
    QTest::newRow("another user's stamp")
        << QStringList{} << QStringList{} << "UPDATE regProcessing SET vfkUserId = 'boss' WHERE npCtrId = 501"
        << "'boss' names another";
    QTest::newRow("a removal that leaves its statuses")
        << QStringList{} << QStringList{} << "DELETE FROM regProcessing WHERE npCtrId = 504"
        << "keeps its statuses";
    QTest::newRow("a removal that leaves rows of its own")
        << QStringList{}
        << QStringList{"BEGIN", "DELETE FROM regAppStatuses WHERE cpLocCode = 'BR1' AND npCtrId = 504 AND "
                                "npStatusCode = 11"}
        << "DELETE FROM regProcessing WHERE cpLocCode = 'BR1' AND npCtrId = 504"
        << "keeps rows of its own";
    QTest::newRow("a removal, with its received status, that leaves rows of its own")
        << QStringList{} << QStringList{}
        << "WITH received AS (DELETE FROM regAppStatuses WHERE npCtrId = 504 AND npStatusCode = 11 RETURNING "
           "1) "
           "DELETE FROM regProcessing WHERE npCtrId = 504"
        << "keeps rows of its own (key staff)";
    QTest::newRow("a new application on another applicant's reference")
        << QStringList{} << QStringList{}
        << "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, npApplTypeId, "
           "nTypeId, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR1', 501, 2, 'R1-B', 'Alpha Works', 11, "
           "1, "
           "'RC-80', '2026-12-01', '%USER%')"
        << "takes no reference of another applicant there";
    QTest::newRow("a new application on another location's receipt")
        << QStringList{} << QStringList{}
        << "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, npApplTypeId, "
           "nTypeId, vReceiptNo, dAppRecptDate, vfkUserId) VALUES ('BR1', 603, 1, 'R1-E', 'Echo Works', 11, "
           "1, "
           "'RC-2', '2026-12-01', '%USER%')"
        << "was issued for BR2";
    QTest::newRow("a rename onto another location's reference")
        << QStringList{} << QStringList{}
        << "UPDATE regProcessing SET vCtrRefNo = 'PFour/0601/2026', vfkUserId = '%USER%' WHERE npCtrId = 501"
        << "names the application of \"Delta Works\" at BR2 already";
    QTest::newRow("a row for an application not stored")
        << QStringList{} << QStringList{}
        << "INSERT INTO regFUStaff (npSno, cpLocCode, npCtrId, vfkRefNo, nfkApplID, vStaffName, vkfUserId) "
           "VALUES (90, 'BR1', 603, 'R1-E', 11, 'Site Engineer', '%USER%')"
        << "key staff";
}

void TestLocationRows::noRefusalShownToTheClerkNamesATableOrAColumn()
{
    QFETCH(QStringList, setUp);
    QFETCH(QStringList, first);
    QFETCH(QString, statement);
    QFETCH(QString, why);
    for (const QString& step : std::as_const(setUp))
        sql(step);
    static const QStringList names = [] {
        QStringList out;
        QSqlQuery q(cnVEK().database());
        if (cnVEK().exec(
                q, QStringLiteral("SELECT DISTINCT lower(a.attname) FROM pg_attribute a JOIN pg_class c ON "
                                  "c.oid = a.attrelid WHERE c.relnamespace = current_schema()::regnamespace "
                                  "AND c.relkind IN ('r', 'v') AND a.attnum > 0 AND length(a.attname) > 4 "
                                  "UNION SELECT lower(relname) FROM pg_class WHERE relnamespace = "
                                  "current_schema()::regnamespace AND relkind IN ('r', 'v')")))
            while (q.next())
                out << q.value(0).toString();
        return out;
    }();
    QVERIFY(names.contains(QLatin1String("regprocessing")) && names.contains(QLatin1String("vstaffname")));
    DbError e;
    auto clerk = logInAs(m_users.clerk.id, m_users.clerk.password, &e);
    QVERIFY2(clerk, qPrintable(e.message()));
    for (const QString& step : std::as_const(first))
        QVERIFY2(clerk->exec(step, {}, &e), qPrintable(step + QStringLiteral(": ") + e.message()));
    QVERIFY2(!clerk->exec(QString(statement).replace(QLatin1String("%USER%"), m_users.clerk.id), {}, &e),
             "the server let the clerk do it");
    const QString shown = e.userText();
    QVERIFY2(shown.startsWith(dbtext::kNoRight) && shown.contains(why), qPrintable(shown));
    QStringList named;
    for (const QString& name : names)
        if (QRegularExpression(QStringLiteral("\\b%1\\b").arg(name),
                               QRegularExpression::CaseInsensitiveOption)
                .match(shown)
                .hasMatch())
            named << name;
    QVERIFY2(named.isEmpty(), qPrintable(named.join(u' ') + QStringLiteral(" named in: ") + shown));
}

// BR2's clerk writes a row of his application while BR1's clerk renames it in Change of Basic Info,
// one transaction held open until the other is seen waiting for its lock: the after-inspection
// answers, the director's biodata, a key staff member written with the server's own client (psql) and
// the Board Paper Submission. Whichever comes first, no row is left under the old reference: a row
// saved first is carried by the rename, which waits for it; a save that meets an open rename waits and
// is then refused in words (the submission, whose status names the application's reference only,
// records it under the new one and says so).
void TestLocationRows::aRowWrittenWhileItsApplicationIsRenamedStaysWithIt_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("renameFirst");
    QTest::addColumn<QString>("said"); // what BR2's save said: a part of it, or "" (it landed)
    QTest::addColumn<int>("underNew"); // its rows under the new reference (none stays under the old)
    const QString notNamed = referencetext::kNoLongerNamed.arg(kRacedRef);
    QTest::newRow("after-inspection answers, saved first") << "answers" << false << "" << 1;
    QTest::newRow("after-inspection answers, renamed first") << "answers" << true << notNamed << 0;
    QTest::newRow("a director's biodata, saved first") << "director" << false << "" << 1;
    QTest::newRow("a director's biodata, renamed first") << "director" << true << notNamed << 0;
    QTest::newRow("key staff with psql, written first") << "staff" << false << "" << 1;
    QTest::newRow("key staff with psql, renamed first")
        << "staff" << true
        << "Rows of an application (key staff) are added only for an application stored at their location: "
           "none is stored as BR2/611/PFour/0611/2026"
        << 0;
    QTest::newRow("a temporary file deleted, its banker handed on first") << "handed" << false << "" << 1;
    QTest::newRow("a temporary file deleted, renamed first") << "handed" << true << "" << 1;
    QTest::newRow("a banker handed on with psql first") << "retied" << false << "" << 1;
    QTest::newRow("a banker handed on with psql, renamed first")
        << "retied" << true
        << "A record takes the reference of its application only: no application at BR2 carries 'T-0611-B'"
        << 0;
    QTest::newRow("Board Paper Submission, saved first") << "submission" << false << "" << 1;
    QTest::newRow("Board Paper Submission, renamed first")
        << "submission" << true << "PFour/0611/2026 (now PFive/0611/2026)" << 1;
}

void TestLocationRows::aRowWrittenWhileItsApplicationIsRenamedStaysWithIt()
{
    QFETCH(QString, kind);
    QFETCH(bool, renameFirst);
    QFETCH(QString, said);
    QFETCH(int, underNew);
    addRacedApplication();
    const ServerUser renamer = m_users.clerk;
    const ServerUser saver{serverUserId(QStringLiteral("Clerk_BR2")), QStringLiteral("clerk-of-br2")};
    DbError e;
    QVERIFY2(access::RoleStore(cnVEK()).addUser(
                 {saver.id, kOtherOffice, QString(), {access::kRegistrationModule}}, saver.password, &e),
             qPrintable(e.message()));
    const auto first =
        logInAs(renameFirst ? renamer.id : saver.id, renameFirst ? renamer.password : saver.password, &e);
    QVERIFY2(first, qPrintable(e.message()));
    // The other clerk's session is made before the held transaction, so that a check failing half-way
    // lets go of the lock before it waits for the other to end.
    std::unique_ptr<SessionAside> second;
    Transaction held(*first);
    QVERIFY(held);
    const QString firstSaid =
        renameFirst ? renameRacedApplication(*first, kind, renamer.id) : saveRacedRow(*first, kind, saver.id);
    QVERIFY2(firstSaid.isEmpty(), qPrintable(firstSaid));
    second = std::make_unique<SessionAside>(
        QStringLiteral("raced_second_clerk"), renameFirst ? saver : renamer, [=](Connection& cn) {
            return renameFirst ? saveRacedRow(cn, kind, saver.id)
                               : renameRacedApplication(cn, kind, renamer.id);
        });
    if (!second->seenWaiting())
        QFAIL(qPrintable(QStringLiteral("the other clerk's %1 went on beside the open %2, and said: %3")
                             .arg(renameFirst ? QStringLiteral("save") : QStringLiteral("rename"),
                                  renameFirst ? QStringLiteral("rename") : QStringLiteral("save"),
                                  second->outcome())));
    QVERIFY2(held.commit(&e), qPrintable(e.message()));
    const QString secondSaid = second->outcome();
    const QString saveSaid = renameFirst ? secondSaid : firstSaid;
    if (renameFirst)
        QVERIFY2(said.isEmpty() ? saveSaid.isEmpty() : saveSaid.contains(said), qPrintable(saveSaid));
    else
        QVERIFY2(secondSaid.isEmpty(), qPrintable(QStringLiteral("the rename: ") + secondSaid));
    const RacedApplication renamed = racedApplication(kind);
    QCOMPARE(sql(QStringLiteral("SELECT vCtrRefNo FROM regProcessing WHERE npCtrId = ? AND npRegProcId = ?"),
                 {kRacedCtr, renamed.serial})
                 .toString(),
             renamed.newRef);
    QCOMPARE(racedRowsUnder(kind, renamed.ref), 0);
    QCOMPARE(racedRowsUnder(kind, renamed.newRef), underNew);
}

VEK_TEST_MAIN(TestLocationRows)
#include "tst_locationrows.moc"
