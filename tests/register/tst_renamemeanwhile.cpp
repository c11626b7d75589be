// Every writer a window offers, saving while another clerk's rename of what it names is open: the
// rename of the application's reference in Change of Basic Info (with the registration number, for
// the register), or of a temporary registration's reference with the database's own client (no window
// renames one). The rename is held open in its transaction until the save is seen waiting for it
// (on SQLite, whose writers take turns at the database, it lands before the save), then commits. The
// save ends refused in its own words, or written under the new reference; nothing is left under a
// reference or number nothing carries. On the server each clerk works with his own role: the
// application's clerk at BR1 saves, and another clerk of BR1, or the clerk of BR2, renames.

#include "TestSupport.h"
#include "UserSessions.h"

#include "access/RoleStore.h"
#include "applicant/ApplicantDetailsStore.h"
#include "biodata/BiodataStore.h"
#include "board/BoardStores.h"
#include "inspection/InspectionStore.h"
#include "intake/ChecklistEntries.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "register/FileMovements.h"
#include "register/StatusEvents.h"
#include "shell/ApplicationLock.h"
#include "tempreg/TempRegStore.h"
#include "tests/register/RegisterFixture.h"
#include "transfer/ContractorTransfer.h"

#include <QSqlQuery>

using namespace vek;
using namespace vek::test;
using namespace vek::test::reg;

// The suite's own names, apart from those of the suites compiled with it.
namespace vek::test::meanwhile {

const QString kHere = QStringLiteral("BR1"); // the applications' location, and their clerk's
const QString kThere = QStringLiteral("BR2");
constexpr qint64 kEmployee = 42; // the clerk's employee (setUpServerUsers), who sends a file
constexpr qint64 kReceiver = 43;

// What the application of a row is before the race.
enum class Fixture
{
    Received,    // a first registration, received
    Registered,  // a first registration, approved and registered
    Temporary,   // a temporary registration (type 13) of a foreign contractor
    WithPersons, // received, with a director (a shareholder) and a key staff member
    AtBoard,     // submitted to the Management, decided, waiting to be submitted to the Board (30)
    BeforeBoard, // submitted to the Board (35), waiting for its decision
    Transfer,    // received, and the contractor's other application with a firm profile to copy from
};

// What the other clerk renames: the application's reference (Change of Basic Info), its reference and
// the registration number (Change of Basic Info of a registered contractor), or a temporary
// registration's reference with the database's own client.
enum class Rename
{
    Reference,
    Number,
    Psql,
};

// What a save came to: whether it landed, and what it said (its refusal, or what it names as renamed).
struct Outcome
{
    bool saved = false;
    QString said;
};

// The names a row works with: the contractor, and the reference and number before and after.
struct Raced
{
    qint64 ctr = 0;
    QString ref, newRef;       // the application's reference (the temporary registration's, for Psql)
    QString number, newNumber; // the registration number (Registered only)
};

using Save = std::function<Outcome(Connection&, const QString& userId)>;

// A writer of the windows: what its application is, what is renamed, how it saves (reading first what
// its window reads before the save), what it writes under a reference (one bound value), and what its
// save must come to.
struct Writer
{
    const char* name;
    Fixture fixture;
    Rename rename;
    std::function<Save(const Raced&)> prepare;
    // Its rows under the reference (or the registration number, when `numbered`) bound, if the
    // statement binds one; %CTR stands for the contractor.
    const char* written;
    bool saved;                                // lands, under the new reference
    std::function<QString(const Raced&)> said; // (a part of) what it says
    bool serverOnly = false;                   // the database's own client: the server's rule
    bool numbered = false;                     // written under the registration number
};

Outcome refusedOrSaved(bool saved, const DbError& e)
{
    return {saved, saved ? QString() : e.text};
}

FirmProfile someProfile()
{
    FirmProfile p;
    p.postalAdd = QStringLiteral("PO Box 7");
    p.town = QStringLiteral("Tanga");
    p.certIncNo = QStringLiteral("C-7");
    p.regStatus = QStringLiteral("Limited");
    return p;
}

StatusEventRow eventOf(const QString& number, qint64 ctr)
{
    StatusEventRow r;
    r.gridRow = 0;
    r.ctrId = ctr;
    r.regNo = number;
    r.remarks = QStringLiteral("raced");
    return r;
}

AppDetailKey keyOf(const Raced& r, qint64 type = 11)
{
    return {kHere, r.ctr, r.ref, type, 1};
}

Save psqlEvent(const QString& number, qint64 ctr)
{
    return [=](Connection& cn, const QString& userId) {
        DbError e;
        const bool saved = cn.exec(
            QStringLiteral("INSERT INTO regCtrStatuses (cpLocCode, npCtrId, vpRegNoId, npCtrStatusID, "
                           "dStatus_date, vDocRefNo, nAmount, VRemarks, vfkUserId) VALUES (?, ?, ?, 15, ?, "
                           "'NA', 0, 'raced', ?)"),
            {kHere, ctr, number, sqlDate(QDate::currentDate()), userId}, &e);
        return refusedOrSaved(saved, e);
    };
}

// The applicant details' save, which a registered contractor's details window calls as well.
Save applicantDetailsSave(const Raced& r)
{
    return [=](Connection& cn, const QString& userId) {
        DbError e;
        const bool saved = ApplicantDetailsStore(cn).save(keyOf(r), someProfile(), {}, {userId, {}}, &e);
        return refusedOrSaved(saved, e);
    };
}

const QList<Writer>& writers()
{
    const auto notNamed = [](const Raced& r) { return referencetext::kNoLongerNamed.arg(r.ref); };
    const auto followed = [](const Raced& r) { return QStringLiteral("%1 (now %2)").arg(r.ref, r.newRef); };
    static const QList<Writer> list{
        {"applicant details", Fixture::Received, Rename::Reference, applicantDetailsSave,
         "SELECT COUNT(*) FROM regfUDtls WHERE npCtrId = %CTR AND vpRefNo = ?", false, notNamed},
        {"registered contractor's details", Fixture::Registered, Rename::Number, applicantDetailsSave,
         "SELECT COUNT(*) FROM regfUDtls WHERE npCtrId = %CTR AND vpRefNo = ?", false, notNamed},
        {"temporary registration's file", Fixture::Temporary, Rename::Psql,
         [](const Raced& r) -> Save {
             return [=](Connection& cn, const QString& userId) {
                 DetailRow banker;
                 banker.state = DetailRowState::New;
                 banker.values = {{QStringLiteral("vBankName"), QStringLiteral("Raced Bank")}};
                 DbError e;
                 const bool saved =
                     TempRegStore(cn).save(keyOf(r, 13), TempProfile(),
                                           {{DetailTable::TempBankers, {banker}}}, {userId, {}}, nullptr, &e);
                 return refusedOrSaved(saved, e);
             };
         },
         "SELECT COUNT(*) FROM regTFURegBank WHERE npCtrId = %CTR AND vfkRefNo = ?", false, notNamed},
        {"director's biodata", Fixture::WithPersons, Rename::Reference,
         [](const Raced& r) -> Save {
             return [=](Connection& cn, const QString& userId) {
                 DirectorBiodata d;
                 d.birthPlace = QStringLiteral("Moshi");
                 DbError e;
                 const bool saved =
                     BiodataStore(cn, PersonKind::Director)
                         .saveDirector({kHere, r.ctr, r.ref, r.ctr * 10}, d, {}, {}, userId, &e);
                 return refusedOrSaved(saved, e);
             };
         },
         "SELECT COUNT(*) FROM regPBDtls WHERE npCtrId = %CTR AND vfkRefNo = ?", false, notNamed},
        {"key staff member's biodata", Fixture::WithPersons, Rename::Reference,
         [](const Raced& r) -> Save {
             return [=](Connection& cn, const QString& userId) {
                 StaffBiodata b;
                 b.passportNo = QStringLiteral("P-71");
                 DbError e;
                 const bool saved = BiodataStore(cn, PersonKind::Staff)
                                        .saveStaff({kHere, r.ctr, r.ref, r.ctr * 10}, b, {}, {}, userId, &e);
                 return refusedOrSaved(saved, e);
             };
         },
         "SELECT COUNT(*) FROM regStaffPbDtls WHERE npCtrId = %CTR AND vfkRefNo = ?", false, notNamed},
        {"inspection", Fixture::Received, Rename::Reference,
         [](const Raced& r) -> Save {
             return [=](Connection& cn, const QString& userId) {
                 InspectionChanges c;
                 c.header.inspName1 = QStringLiteral("INSPECTOR ONE");
                 c.header.appName1 = QStringLiteral("OWNER");
                 c.header.inspDate = QDate::currentDate();
                 DbError e;
                 const bool saved = InspectionStore(cn).save(keyOf(r), c, {userId, {}}, &e);
                 return refusedOrSaved(saved, e);
             };
         },
         "SELECT COUNT(*) FROM regAppInspection WHERE npCtrId = %CTR AND vfkRefNo = ?", false, notNamed},
        {"checklist entry", Fixture::Received, Rename::Reference,
         [](const Raced& r) -> Save {
             DbError e;
             const std::optional<ChecklistApplication> app = findApplicationByRef(cnVEK(), kHere, r.ref, &e);
             if (!app)
                 failSetUp(QStringLiteral("The checklist's application %1: %2").arg(r.ref, e.message()));
             return [app = app.value_or(ChecklistApplication())](Connection& cn, const QString& userId) {
                 DbError e;
                 const bool saved = ChecklistEntryStore(cn).save(
                     app, {ChecklistLine{501, 0, true, QDate::currentDate(), QStringLiteral("seen"), {}}}, 0,
                     userId, QDate::currentDate(), nullptr, &e);
                 return refusedOrSaved(saved, e);
             };
         },
         // The answers tie to the application by its serial alone; the reference is not theirs.
         "SELECT COUNT(*) FROM regAppChkLstDtls WHERE npCtrId = %CTR", false,
         [](const Raced& r) { return QStringLiteral("the application %1").arg(r.ref); }},
        {"after-inspection answers", Fixture::Received, Rename::Reference,
         [](const Raced& r) -> Save {
             return [=](Connection& cn, const QString& userId) {
                 ChecklistApplication app;
                 app.locCode = kHere;
                 app.ctrId = r.ctr;
                 app.serial = 1;
                 app.refNo = r.ref;
                 DbError e;
                 const bool saved = AfterInspChecklistStore(cn).save(
                     app,
                     {ChecklistLine{801, 0, true, QDate::currentDate(), QStringLiteral("seen"),
                                    QStringLiteral("NA")}},
                     userId, QDate::currentDate(), &e);
                 return refusedOrSaved(saved, e);
             };
         },
         "SELECT COUNT(*) FROM regAppChkLstDtlsAfterInsp WHERE cpLocCode = 'BR1' AND vfkRefNo = ?", false,
         notNamed},
        {"file movement", Fixture::Received, Rename::Reference,
         [](const Raced& r) -> Save {
             return [=](Connection& cn, const QString& userId) {
                 const MovementValues sent{QDate::currentDate(), kEmployee, QStringLiteral("sent"), kReceiver,
                                           QVariant(),           QVariant()};
                 DbError e;
                 const bool saved = FileMovementStore(cn).save(
                     keyOf(r), 1, {MovementChange{0, QVariant(), sent, {}}}, {}, userId, &e);
                 return refusedOrSaved(saved, e);
             };
         },
         "SELECT COUNT(*) FROM regFileMvmtDtls WHERE cpLocCode = 'BR1' AND vRefNo = ?", false, notNamed},
        {"Board Paper Submission", Fixture::AtBoard, Rename::Reference,
         [](const Raced& r) -> Save {
             return [=](Connection& cn, const QString& userId) {
                 DbError e;
                 const BoardSaveOutcome out =
                     SubmissionStore(cn, kHere, userId)
                         .save(MeetingBody::Board, QDate::currentDate(),
                               {{{r.ctr, 1}, r.ref, QString(), true}}, QDateTime::currentDateTime(), &e);
                 return out.result == BoardSaveOutcome::Saved ? Outcome{true, out.renamed.join(u',')}
                                                              : Outcome{false, e.text};
             };
         },
         "SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = %CTR AND npStatusCode = 35 AND vDocRefNo = ?",
         true, followed},
        {"Board's decision", Fixture::BeforeBoard, Rename::Reference,
         [](const Raced& r) -> Save {
             return [=](Connection& cn, const QString& userId) {
                 DecisionRow row;
                 row.key = {r.ctr, 1};
                 row.appName = QStringLiteral("Firm %1").arg(r.ctr);
                 row.refNo = r.ref;
                 row.classApplied = kClassFour;
                 row.classDecided = kClassFour;
                 row.decision = Approved;
                 Meeting m;
                 m.body = MeetingBody::Board;
                 m.date = QDate::currentDate();
                 m.details = QStringLiteral("Raced");
                 DbError e;
                 const BoardSaveOutcome out =
                     DecisionStore(cn, kHere, userId).save(m, {row}, QDateTime::currentDateTime(), &e);
                 return out.result == BoardSaveOutcome::Saved ? Outcome{true, out.renamed.join(u',')}
                                                              : Outcome{false, e.text};
             };
         },
         "SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = %CTR AND npStatusCode = 40 AND vDocRefNo = ?",
         true, followed},
        {"registered contractor's status event", Fixture::Registered, Rename::Number,
         [](const Raced& r) -> Save {
             return [=](Connection& cn, const QString& userId) {
                 DbError e;
                 const bool saved =
                     StatusEventStore(cn, EventSource::Registered)
                         .save(15, QDate::currentDate(), {eventOf(r.number, r.ctr)}, {}, kHere, userId, &e);
                 return refusedOrSaved(saved, e);
             };
         },
         "SELECT COUNT(*) FROM regCtrStatuses WHERE npCtrId = %CTR AND vpRegNoId = ?", false,
         [](const Raced& r) { return statustext::kNoLongerRegistered.arg(1).arg(r.number); }, false, true},
        {"temporary registration's status event", Fixture::Temporary, Rename::Psql,
         [](const Raced& r) -> Save {
             return [=](Connection& cn, const QString& userId) {
                 DbError e;
                 const bool saved =
                     StatusEventStore(cn, EventSource::Temporary)
                         .save(30, QDate::currentDate(), {eventOf(r.ref, r.ctr)}, {}, kHere, userId, &e);
                 return refusedOrSaved(saved, e);
             };
         },
         "SELECT COUNT(*) FROM regCtrStatuses WHERE npCtrId = %CTR AND vpRegNoId = ?", false,
         [](const Raced& r) { return statustext::kNoLongerApplied.arg(1).arg(r.ref); }},
        {"Change of Basic Info", Fixture::Received, Rename::Reference,
         [](const Raced& r) -> Save {
             return [=](Connection& cn, const QString& userId) {
                 BasicInfo info;
                 info.app = keyOf(r);
                 info.name = QStringLiteral("Firm %1 Ltd").arg(r.ctr);
                 info.categoryId = kCategory;
                 info.classAppliedId = kClassFive;
                 info.userId = userId;
                 info.clerkLocation = kHere;
                 const RenameResult out = RenameReferenceNo(cn).save(info);
                 return Outcome{out.ok, out.ok ? QString() : out.message + out.error.text};
             };
         },
         // The name this clerk gives the application.
         "SELECT COUNT(*) FROM regProcessing WHERE npCtrId = %CTR AND vAppName = 'Firm %CTR Ltd'", false,
         [](const Raced&) { return renametext::kChangedMeanwhile; }},
        {"transfer of details", Fixture::Transfer, Rename::Reference,
         [](const Raced& r) -> Save {
             return [=](Connection& cn, const QString& userId) {
                 const QList<TransferStepResult> results = ContractorTransfer(cn).run(
                     {kHere, r.ctr, QStringLiteral("S-%1").arg(r.ctr), 11, 2}, keyOf(r),
                     {TransferCategory::FirmMainDetails}, userId, QDate::currentDate(),
                     [](const CategorySpec&) { return true; }, nullptr);
                 bool all = false;
                 const QString said = ContractorTransfer::closingMessage(results, &all);
                 return Outcome{all, all ? QString() : said};
             };
         },
         "SELECT COUNT(*) FROM regfUDtls WHERE npCtrId = %CTR AND vpRefNo = ?", false, notNamed},
        // What a clerk writes with the database's own client is held to the same rule by the server.
        {"registered contractor's status event with psql", Fixture::Registered, Rename::Number,
         [](const Raced& r) { return psqlEvent(r.number, r.ctr); },
         "SELECT COUNT(*) FROM regCtrStatuses WHERE npCtrId = %CTR AND vpRegNoId = ?", false,
         [](const Raced& r) {
             return QStringLiteral("nothing carries the number of contractor %1 at BR1: '%2'")
                 .arg(r.ctr)
                 .arg(r.number);
         },
         true, true},
        {"temporary registration's status event with psql", Fixture::Temporary, Rename::Psql,
         [](const Raced& r) { return psqlEvent(r.ref, r.ctr); },
         "SELECT COUNT(*) FROM regCtrStatuses WHERE npCtrId = %CTR AND vpRegNoId = ?", false,
         [](const Raced& r) {
             return QStringLiteral("nothing carries the number of contractor %1 at BR1: '%2'")
                 .arg(r.ctr)
                 .arg(r.ref);
         },
         true},
    };
    return list;
}

// The contractor of a writer's row: one of its own for each writer and renamer's location.
qint64 contractorOf(int writer, bool elsewhere)
{
    return 7000 + 2 * writer + (elsewhere ? 1 : 0);
}

Raced racedOf(const Writer& w, qint64 ctr)
{
    Raced r;
    r.ctr = ctr;
    if (w.rename == Rename::Psql) {
        r.ref = QStringLiteral("T-%1").arg(ctr);
        r.newRef = QStringLiteral("T-%1-N").arg(ctr);
        return r;
    }
    r.ref = QStringLiteral("PFour/%1/2026").arg(ctr);
    r.newRef = QStringLiteral("PFive/%1/2026").arg(ctr);
    if (w.rename == Rename::Number) {
        r.number = QStringLiteral("REG-%1").arg(ctr);
        r.newNumber = QStringLiteral("REG-%1-N").arg(ctr);
    }
    return r;
}

QVariant daysAgo(int days)
{
    return sqlDate(QDate::currentDate().addDays(-days));
}

void addApplicationOf(const Raced& r, qint64 serial, const QString& ref, qint64 type)
{
    sql(QStringLiteral(
            "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, nTypeId, "
            "npApplTypeId, nClassApplied, nCategoryId, dAppRecptDate, vReceiptNo, vfkUserId) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'gen')"),
        {kHere, r.ctr, serial, ref, QStringLiteral("Firm %1").arg(r.ctr), kType, type, kClassFour,
         type == 13 ? kOtherCategory : kCategory, daysAgo(60),
         QStringLiteral("RC-%1-%2").arg(r.ctr).arg(serial)});
    sql(QStringLiteral(
            "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
            "dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId) VALUES (?, ?, ?, ?, 11, ?, ?, 0, 'NA', "
            "'gen')"),
        {kHere, r.ctr, type, serial, daysAgo(60), QStringLiteral("RC-%1-%2").arg(r.ctr).arg(serial)});
}

void addStages(const Raced& r, const QList<int>& codes)
{
    int days = 50;
    for (int code : codes)
        sql(QStringLiteral(
                "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
                "dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId) VALUES (?, ?, 11, 1, ?, ?, 'NA', 0, "
                "'NA', 'gen')"),
            {kHere, r.ctr, code, daysAgo(days -= 5)});
}

void addFixture(const Writer& w, const Raced& r)
{
    const bool temporary = w.fixture == Fixture::Temporary;
    addApplicationOf(r, 1, r.ref, temporary ? 13 : 11);
    switch (w.fixture) {
    case Fixture::Registered:
        sql(QStringLiteral(
                "UPDATE regProcessing SET nClassApproved = ?, dApprovedDate = ? WHERE npCtrId = ?"),
            {kClassFour, daysAgo(30), r.ctr});
        sql(QStringLiteral(
                "INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkTypeId, nfkClassId, "
                "nfkCategoryId, bActive, dYearOfReg, nfkApplID) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, 11)"),
            {kHere, r.number, r.ctr, QStringLiteral("Firm %1").arg(r.ctr), kType, kClassFour, kCategory,
             daysAgo(30)});
        break;
    case Fixture::WithPersons:
        sql(QStringLiteral("INSERT INTO regTFURegShareholders (npSno, cpLocCode, npCtrId, vfkRefNo, "
                           "nApplTypeID, vFname, vSurName) VALUES (?, ?, ?, ?, 11, 'Eve', 'Mosha')"),
            {r.ctr * 10, kHere, r.ctr, r.ref});
        sql(QStringLiteral(
                "INSERT INTO regFUStaff (npSno, cpLocCode, npCtrId, vfkRefNo, nfkApplID, vStaffName, "
                "vkfUserId) VALUES (?, ?, ?, ?, 11, 'Site Agent', 'gen')"),
            {r.ctr * 10, kHere, r.ctr, r.ref});
        break;
    case Fixture::AtBoard:
        addStages(r, {20, 25, 30});
        break;
    case Fixture::BeforeBoard:
        addStages(r, {20, 25, 30, 35});
        break;
    case Fixture::Transfer:
        addApplicationOf(r, 2, QStringLiteral("S-%1").arg(r.ctr), 11);
        sql(QStringLiteral(
                "INSERT INTO regfUDtls (cpLocCode, npCtrId, vpRefNo, nfkApplID, vPostalAdd, vTownVill, "
                "vfkUserId) VALUES (?, ?, ?, 11, 'PO Box 9', 'Moshi', 'gen')"),
            {kHere, r.ctr, QStringLiteral("S-%1").arg(r.ctr)});
        break;
    case Fixture::Received:
    case Fixture::Temporary:
        break;
    }
}

// The other clerk's rename of the row's application, in his own transaction: "" once it is written.
QString renameOf(Connection& cn, const Writer& w, const Raced& r, const QString& userId,
                 const QString& location)
{
    if (w.rename == Rename::Psql) {
        DbError e;
        return cn.exec(
                   QStringLiteral("UPDATE regProcessing SET vCtrRefNo = ?, vfkUserId = ? WHERE cpLocCode = ? "
                                  "AND npCtrId = ? AND npRegProcId = 1"),
                   {r.newRef, userId, kHere, r.ctr}, &e)
                   ? QString()
                   : e.text;
    }
    BasicInfo info;
    info.app = keyOf(r);
    info.name = QStringLiteral("Firm %1").arg(r.ctr);
    info.categoryId = kCategory;
    info.classAppliedId = kClassFive;
    info.userId = userId;
    info.clerkLocation = location;
    if (w.rename == Rename::Number) {
        info.registered = true;
        info.classApprovedId = kClassFive;
        info.approvalDate = QDate::currentDate().addDays(-30);
        info.regNo = r.newNumber;
        info.oldRegNo = r.number;
    }
    const RenameResult out = RenameReferenceNo(cn).save(info);
    if (out.ok && out.newRefNo != r.newRef)
        return QStringLiteral("renamed to %1, not %2").arg(out.newRefNo, r.newRef);
    return out.ok ? QString() : out.message + out.error.text;
}

// Rows of every column that holds a reference or a registration number (the tables that hang on an
// application, the register, the status events, the file's movements, the applications) holding `value`.
qint64 rowsHoldingAnywhere(const QString& value)
{
    QStringList counts;
    for (const ReferenceColumn& c : ReferenceColumns::all())
        if (c.role != ReferenceRole::NotReference)
            counts << QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE %2 = ?)").arg(c.table, c.column);
    return number(QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + ")),
                  QVariantList(counts.size(), value));
}

} // namespace vek::test::meanwhile

class TestRenameMeanwhile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngines(); }
    void init();

    void aSaveThatMeetsAnOpenRenameEndsRefusedOrUnderTheNewReference_data();
    void aSaveThatMeetsAnOpenRenameEndsRefusedOrUnderTheNewReference();

private:
    // The office of every row, set up once for each engine: classes, the locations' reference-number
    // definitions, the file's employees and document kind, each row's contractor and application; on
    // the server the clerks of BR1 and BR2.
    void setUpOffice();

    std::optional<Engine> m_office;
    ServerUser m_clerk, m_otherClerk, m_clerkThere; // of BR1, of BR1, of BR2
};

void TestRenameMeanwhile::init()
{
    using namespace meanwhile;
    if (m_office != currentEngine()) {
        setUpOffice();
        m_office = currentEngine();
    }
}

void TestRenameMeanwhile::setUpOffice()
{
    using namespace meanwhile;
    useFreshDatabase();
    const bool server = currentEngine() == Engine::PostgreSQL;
    if (server) {
        // The clerk of BR2 is made while the program signs in as him, after the clerk of BR1, whose
        // session the program keeps.
        signInAsAClerk(kHere);
        signInAsAClerkOf(kThere, QString());
        signInAsAClerk(kHere);
        m_clerk = serverClerk();
        m_clerkThere = {serverUserId(QStringLiteral("Clerk_") + kThere), QStringLiteral("clerk-of-br2")};
        m_otherClerk = {serverUserId(QStringLiteral("Other_clerk")), QStringLiteral("other-clerk")};
        DbError e;
        if (!access::RoleStore(testStatementsConnection())
                 .addUser({m_otherClerk.id, kHere, QString(), {access::kRegistrationModule}},
                          m_otherClerk.password, &e))
            failSetUp(QStringLiteral("Cannot add the other clerk of BR1: ") + e.message());
    } else {
        signInAsAClerk(kHere, QStringLiteral("clerk_br1"));
        m_clerk = {QStringLiteral("clerk_br1"), QString()};
        m_otherClerk = {QStringLiteral("other_clerk_br1"), QString()};
        m_clerkThere = {QStringLiteral("clerk_br2"), QString()};
    }
    seedCodes();
    for (const QString& loc : {kHere, kThere})
        sql(QStringLiteral(
                "INSERT INTO tblControlId (cpLocCode, npCtrlId, cpType, vModuleID, vTblName, vPreFixVal) "
                "VALUES (?, ?, 'T', 'REG', 'regProcessing', 'P')"),
            {loc, kType});
    for (qint64 employee : {kEmployee, kReceiver})
        sql(QStringLiteral("INSERT INTO Employee (Emp_Code, SurName, Other_Name) VALUES (?, 'Clerk', 'Sam')"),
            {employee});
    sql(QStringLiteral("INSERT INTO regDocTypes (npDocumentId, vDocDesc) VALUES (1, 'Deed')"));
    for (int i = 0; i < writers().size(); ++i)
        for (bool elsewhere : {false, true})
            addFixture(writers().at(i), racedOf(writers().at(i), contractorOf(i, elsewhere)));
}

void TestRenameMeanwhile::aSaveThatMeetsAnOpenRenameEndsRefusedOrUnderTheNewReference_data()
{
    using namespace meanwhile;
    QTest::addColumn<int>("writer");
    QTest::addColumn<bool>("elsewhere"); // the rename is another location's clerk's
    for (int i = 0; i < writers().size(); ++i)
        for (bool elsewhere : {false, true})
            QTest::addRow("%s, renamed %s", writers().at(i).name, elsewhere ? "at BR2" : "at its location")
                << i << elsewhere;
}

void TestRenameMeanwhile::aSaveThatMeetsAnOpenRenameEndsRefusedOrUnderTheNewReference()
{
    using namespace meanwhile;
    QFETCH(int, writer);
    QFETCH(bool, elsewhere);
    const Writer& w = writers().at(writer);
    const bool server = currentEngine() == Engine::PostgreSQL;
    if (w.serverOnly && !server)
        QSKIP("A clerk's own statements are the office server's to judge.");
    const Raced r = racedOf(w, contractorOf(writer, elsewhere));
    const ServerUser renamer = elsewhere ? m_clerkThere : m_otherClerk;
    const QString renamerLocation = elsewhere ? kThere : kHere;
    // What the save's window read before the rename.
    const Save save = w.prepare(r);

    DbError e;
    std::unique_ptr<Connection> renaming = server ? logInAs(renamer.id, renamer.password, &e)
                                                  : extraConnection(QStringLiteral("renaming_clerk"));
    QVERIFY2(renaming, qPrintable(e.message()));
    Outcome out;
    {
        // The saving clerk's session is made before the held transaction, so that a check failing
        // half-way lets go of the rename's locks before it waits for the save to end.
        std::unique_ptr<SessionAside> saving;
        Transaction held(*renaming);
        QVERIFY(held);
        const QString renamed = renameOf(*renaming, w, r, renamer.id, renamerLocation);
        QVERIFY2(renamed.isEmpty(), qPrintable(renamed));
        if (server) {
            const QString userId = m_clerk.id;
            saving = std::make_unique<SessionAside>(QStringLiteral("saving_clerk"), m_clerk,
                                                    [save, userId, &out](Connection& cn) {
                                                        out = save(cn, userId);
                                                        return QString();
                                                    });
            if (!saving->seenWaiting())
                QFAIL(qPrintable(QStringLiteral("the save went on beside the open rename: %1")
                                     .arg(out.saved ? QStringLiteral("saved") : out.said)));
            QVERIFY2(held.commit(&e), qPrintable(e.message()));
            const QString failed = saving->outcome();
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
        } else {
            QVERIFY2(held.commit(&e), qPrintable(e.message()));
            out = save(cnVEK(), m_clerk.id);
        }
    }

    QCOMPARE(sql(QStringLiteral("SELECT vCtrRefNo FROM regProcessing WHERE npCtrId = ? AND npRegProcId = 1"),
                 {r.ctr})
                 .toString(),
             r.newRef);
    QVERIFY2(out.saved == w.saved, qPrintable(out.saved ? QStringLiteral("saved") : out.said));
    const QString said = w.said(r);
    QVERIFY2(out.said.contains(said),
             qPrintable(QStringLiteral("said \"%1\", not \"%2\"").arg(out.said, said)));
    const QString written =
        QString::fromLatin1(w.written).replace(QLatin1String("%CTR"), QString::number(r.ctr));
    const QVariantList under =
        written.contains(u'?') ? QVariantList{w.numbered ? r.newNumber : r.newRef} : QVariantList();
    QCOMPARE(number(written, under), qint64(w.saved ? 1 : 0));
    // Nothing stays under what the rename left: not the save's rows, nor any other.
    QCOMPARE(rowsHoldingAnywhere(r.ref), qint64(0));
    if (!r.number.isEmpty())
        QCOMPARE(rowsHoldingAnywhere(r.number), qint64(0));
}

VEK_TEST_MAIN(TestRenameMeanwhile)
#include "tst_renamemeanwhile.moc"
