// Two clerks, one record: every shape of a save or delete over what another user stored after the
// window read it is refused, names the record in words, and leaves the other user's data as he
// stored it.

#include "RightsRecord.h"
#include "TestSupport.h"

#include "applicant/AppDetailTables.h"
#include "applicant/ApplicantDetailsStore.h"
#include "criteria/CriteriaStores.h"
#include "masters/ContractorTypes.h"
#include "masters/ControlIds.h"
#include "masters/RegionStore.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "requirements/ClassLimits.h"
#include "requirements/DirectorQualifications.h"
#include "requirements/Requirements.h"
#include "shell/VEKDatEnv.h"
#include "tempreg/TempRegStore.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace vek;
using test::sql;

namespace {

// The insert in seed() spells LOC1, 100, 11 and the process number 1 as literals and binds just
// the reference number from here, so a change to one of those values has to be made in both
// places.
const AppDetailKey kKey{QStringLiteral("LOC1"), 100, QStringLiteral("HQ/REG/2022/000060"), 11, 1};

// Leaves exactly one class, number 3, and one processing row. The tests lean on that: their
// updates and deletes of regContrClass carry no WHERE, a recordset opened on it stands on Class C,
// and a count of 0 after clerk 1's delete means that his delete held.
void seed()
{
    sql(QStringLiteral(
        "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (3, 'Class C', 'Y')"));
    sql(QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName,"
                       " npApplTypeId) VALUES ('LOC1', 100, 1, ?, 'Acme', 11)"),
        {kKey.refNo});
}

// The postal address is the same for everyone, so two profiles made here differ in the telex alone
// unless the caller sets more.
FirmProfile profileWithTelex(const QString& telex)
{
    FirmProfile p;
    p.postalAdd = QStringLiteral("PO Box 1");
    p.telex = telex;
    return p;
}

// A fixed moment, because the expected refusals print its day: 4 March 2026 must come out as
// 04/03/2026.
const DetailStamp clerk1Stamp{QStringLiteral("CLERK1"), QDateTime(QDate(2026, 3, 4), QTime(9, 30))};
// Clerk 2 is the clerk the program is signed in as (init): his id, which his writes carry.
QString& clerk2()
{
    // The id is known only after the sign-in, so it cannot be a constant like clerk 1's. The
    // function returns a reference to one string, which init() assigns again before each test row.
    static QString id;
    return id;
}

// Built at each call, so it carries the id of the current sign-in. The time is left invalid; no
// expected text depends on when clerk 2 wrote.
DetailStamp clerk2Stamp()
{
    return DetailStamp{clerk2(), QDateTime()};
}

} // namespace

// One process plays both clerks: clerk 2 works through cnVEK(), clerk 1 through an extra
// connection opened in the test. Each stale shape runs in the same order, clerk 2 reads, clerk 1
// stores, clerk 2 writes, and the checks at the end of the method are shared by its shapes.
class TestTwoClerks : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global data to Qt Test: every test below runs once for each of them,
    // multiplied by the test's own rows.
    void initTestCase_data() { test::addEngines(); }
    // Runs before every data row, so no row sees what another stored. The database comes first,
    // since both the sign-in and the seed need it, and clerk2() must be filled before a test asks
    // for a stamp.
    void init()
    {
        test::useFreshDatabase();
        clerk2() = test::signInAsAClerk(QStringLiteral("LOC1"));
        seed();
    }
    void aStaleWriteIsRefusedAndTheOtherUsersDataStays_data();
    void aStaleWriteIsRefusedAndTheOtherUsersDataStays();
    void aWriteOverWhatWasReadLands();
    void aStaleSetIsRefusedAndTheOtherUsersRowsStay_data();
    void aStaleSetIsRefusedAndTheOtherUsersRowsStay();
    void aStaleMasterWriteIsRefusedAndTheOtherUsersRowStays_data();
    void aStaleMasterWriteIsRefusedAndTheOtherUsersRowStays();
    // Last: what the suite's tests made the program write uses each right it proves.
    void theRightsItsPathsNeedAreUsed();
};

// The masters: clerk 2 read a row (or a set), clerk 1 saved it meanwhile on his own connection;
// clerk 2's save or delete is refused, names the row in words, and clerk 1's data stays.
void TestTwoClerks::aStaleMasterWriteIsRefusedAndTheOtherUsersRowStays_data()
{
    // The shape picks the branch in the test. The said column is the start of the refusal, not the
    // whole text, and check is a select of one value that is compared as text with expected.
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");
    // The words name the region as clerk 2 read it, Port Town, not the PORT CITY that is stored by
    // then. Clerk 1's update here sets no user or date, and the expected text names neither.
    QTest::newRow("region: a rename over another user's rename")
        << "region rename"
        << "Another user saved the region Port Town since you opened it"
        << "SELECT Region_Name FROM region WHERE Region_Code = 11"
        << "PORT CITY";
    QTest::newRow("region: a Del Row after another user's rename")
        << "region delete"
        << "Another user saved the region Port Town since you opened it"
        << "SELECT Region_Name FROM region WHERE Region_Code = 11"
        << "PORT CITY";
    // The expected text stops at "on " because the date follows it. CLERK1 is also the prefix
    // value that clerk 1 stores, so the check proves both that the row still exists and that it is
    // his.
    QTest::newRow("number definition: a delete after another user's change")
        << "control delete"
        << "Another user (CLERK1) saved the number definition of Roads, module REG on "
        << "SELECT vPreFixVal FROM tblControlId"
        << "CLERK1";
    QTest::newRow("contractor type: a save over another user's change")
        << "type save"
        << "Another user saved the contractor type Roads since you opened it"
        << "SELECT nMaxClasses FROM regContrTypes WHERE npTypeId = 1"
        << "7";
    // The cast makes the value a whole number, so the comparison with the text 7 does not hang on
    // how an engine returns the column.
    QTest::newRow("experience condition: a save over another user's change")
        << "condition"
        << "Another user (CLERK1) saved the experience condition 1 on "
        << "SELECT CAST(nSymbolVal1 AS INTEGER) FROM regIndExp"
        << "7";
    // Clerk 1 saves qualification 2 and clerk 2 tries to save qualification 1, so a stored 2 shows
    // whose set survived.
    QTest::newRow("directors' qualifications: a set another user saved")
        << "directors"
        << "Another user (CLERK1) saved the directors' minimum qualifications dated 01/02/2026 on "
        << "SELECT nfkQlfId FROM regDirMinTechQlf"
        << "2";
}

void TestTwoClerks::aStaleMasterWriteIsRefusedAndTheOtherUsersRowStays()
{
    QFETCH(QString, shape);
    QFETCH(QString, said);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
    // The count is compared as a difference, so refusals from earlier rows do not matter; each row
    // must add exactly one.
    const int refusalsBefore = staleRefusals();
    DbError e;
    // Starts as true so that a shape whose branch never assigns it fails at the check below
    // instead of passing as a refusal.
    bool written = true;
    // Reads the first row of a select on clerk 2's connection into a map of column name to value,
    // for example Region_Code 11 and Region_Name Port Town. If the query fails or finds nothing,
    // the map stays empty, so the row must be inserted before this is called.
    const auto rowOf = [](const QString& select) {
        QSqlQuery q(cnVEK().database());
        QVariantMap row;
        if (q.exec(select) && q.next())
            for (int i = 0; i < q.record().count(); ++i)
                row.insert(q.record().fieldName(i), q.value(i));
        return RowAsRead::of(row);
    };
    if (shape.startsWith(QLatin1String("region"))) {
        sql(QStringLiteral("INSERT INTO Country (CountryCode, CountryName) VALUES (1, 'Arland')"));
        sql(QStringLiteral(
            "INSERT INTO region (Region_Code, Region_Name, Country_Code) VALUES (11, 'Port Town', 1)"));
        // Has to be read before clerk 1's update. Taken afterwards it would hold PORT CITY, match
        // the stored row, and leave nothing to refuse.
        const RowAsRead read = rowOf(QStringLiteral("SELECT * FROM region WHERE Region_Code = 11"));
        sql(QStringLiteral("UPDATE region SET Region_Name = 'PORT CITY'"), {}, clerk1.get());
        RegionStore store(cnVEK());
        written =
            shape == QLatin1String("region rename")
                ? store.save(1, {RegionRow{11, QStringLiteral("HARBOUR"), clerk2(), QVariant(), read}}, &e)
                : store.remove(11, read, &e);
    } else if (shape.startsWith(QLatin1String("control"))) {
        // The refusal speaks of the number definition of Roads, and that name comes from this
        // type: its npTypeId 3 is the npCtrlId of the definition inserted next.
        sql(QStringLiteral(
            "INSERT INTO regContrTypes (cpLoccode, npTypeId, vTypeDesc, bSubtype, nMaxClasses, "
            "cActive, nMainTypeId) VALUES ('LOC1', 3, 'Roads', 0, 5, 'Y', 0)"));
        sql(QStringLiteral(
            "INSERT INTO tblControlId (cpLocCode, npCtrlId, cpType, vModuleID, vTblName, vPreFixVal) "
            "VALUES ('LOC1', 3, 'T', 'REG', 'regProcessing', 'OLD')"));
        ControlIdStore store(cnVEK());
        // The listed row carries both its key and its values as read. It is kept across clerk 1's
        // update, so the delete below brings the prefix OLD while CLERK1 is stored.
        const QList<ControlListRow> listed = store.list(QStringLiteral("LOC1"));
        QCOMPARE(listed.size(), 1);
        sql(QStringLiteral("UPDATE tblControlId SET vPreFixVal = 'CLERK1', vfkUserId = 'CLERK1', "
                           "dLast_Update_date = ?"),
            {sqlDate(QDate(2026, 3, 4))}, clerk1.get());
        written = store.remove(listed.constFirst().key, listed.constFirst().read, &e);
    } else if (shape == QLatin1String("condition")) {
        // A seeded comparison symbol.
        const QVariant symbol =
            sql(QStringLiteral("SELECT MIN(npConstId) FROM tblFormulaConsts WHERE vType = 'SYMBOL'"));
        sql(QStringLiteral(
                "INSERT INTO regIndExp (npSno, cpLocCode, nSymbolID1, nSymbolVal1) VALUES (1, 'LOC1', ?, 5)"),
            {symbol});
        ConditionStore store(cnVEK());
        const std::optional<QList<ConditionRow>> rows = store.conditions(QString());
        QVERIFY(rows && rows->size() == 1);
        sql(QStringLiteral(
                "UPDATE regIndExp SET nSymbolVal1 = 7, vfkUserID = 'CLERK1', dLast_Update_Date = ?"),
            {sqlDate(QDate(2026, 3, 4))}, clerk1.get());
        // Clerk 2's edit starts from the condition he read, so just the value differs: 5 was read,
        // 7 is stored by clerk 1, 9 is what he tries to save. The last argument of save pairs the
        // condition's number 1 with its row as read.
        Condition mine = rows->constFirst().condition;
        mine.value1 = 9;
        written = store.save({mine}, QStringLiteral("LOC1"), clerk2(), QDate(2026, 3, 5), &e,
                             {{1, rows->constFirst().read}});
    } else if (shape.startsWith(QLatin1String("type"))) {
        sql(QStringLiteral(
            "INSERT INTO regContrTypes (cpLoccode, npTypeId, vTypeDesc, bSubtype, nMaxClasses, cActive, "
            "nMainTypeId) VALUES ('LOC1', 1, 'Roads', 0, 5, 'Y', 0)"));
        // Clerk 2 changes the description and keeps the maximum of 5 that he read. Clerk 1 changes
        // the maximum to 7, so a save let through would put 5 back over it, although the two
        // clerks edited different fields.
        ContractorMainType main;
        main.id = 1;
        main.desc = QStringLiteral("Roads and Bridges");
        main.maxClasses = 5;
        main.active = true;
        main.read = rowOf(QStringLiteral("SELECT * FROM regContrTypes WHERE npTypeId = 1"));
        sql(QStringLiteral("UPDATE regContrTypes SET nMaxClasses = 7"), {}, clerk1.get());
        QList<ContractorSubType> subs;
        written = ContractorTypeStore(cnVEK()).save(main, subs, false, QStringLiteral("LOC1"), clerk2(),
                                                    QDate(2026, 3, 5), &e);
    } else {
        sql(QStringLiteral(
            "INSERT INTO regContrTypes (cpLoccode, npTypeId, vTypeDesc, bSubtype, nMaxClasses, cActive, "
            "nMainTypeId) VALUES ('LOC1', 1, 'Roads', 0, 5, 'Y', 0)"));
        sql(QStringLiteral(
            "INSERT INTO regProfessional_Qualif (npProf_Qualify_Code, vProf_Qualify_Name, cpLocCode) "
            "VALUES (1, 'Degree', 'LOC1'), (2, 'Diploma', 'LOC1')"));
        const QDate date(2026, 2, 1);
        // These saves are given no row as read, so what a clerk saw has to come from the load on
        // the same store object. That is why each clerk has a store of his own, and why both load
        // before clerk 1 saves.
        DirectorQualificationStore mine(cnVEK());
        DirectorQualificationStore theirs(*clerk1);
        QVERIFY(mine.load(date, QStringLiteral("LOC1")));
        QVERIFY(theirs.load(date, QStringLiteral("LOC1")));
        QVERIFY(
            theirs.save(date, QStringLiteral("LOC1"), {{1, 2}}, QStringLiteral("CLERK1"), QDate(2026, 2, 3)));
        written = mine.save(date, QStringLiteral("LOC1"), {{1, 1}}, clerk2(), QDate(2026, 2, 3), &e);
    }
    QVERIFY(!written);
    QCOMPARE(e.kind, DbErrorKind::Conflict);
    QVERIFY2(e.text.startsWith(said), qPrintable(e.text));
    // Catches a table name in the message: a word that starts with reg and has a capital later,
    // such as regContrTypes, or tblControl. Ordinary words such as region, written in small
    // letters, pass.
    QVERIFY2(!e.text.contains(QRegularExpression(QStringLiteral("\\breg[A-Za-z]*[A-Z]|tblControl"))),
             qPrintable(e.text));
    QCOMPARE(staleRefusals(), refusalsBefore + 1);
    QCOMPARE(sql(check).toString().trimmed(), expected);
}

// The effective-dated grids are written back whole: clerk 2 read the set (and clicked Edit without
// reading again), clerk 1 saved the same date's set meanwhile; clerk 2's save is refused and clerk
// 1's rows stay as he saved them.
void TestTwoClerks::aStaleSetIsRefusedAndTheOtherUsersRowsStay_data()
{
    // There is no column for the stored value here: what must remain is a set of rows, which the
    // test compares itself for each shape.
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("said");
    // A set is named by its date as a whole, so a changed cell, an added row and a delete expect
    // the same words.
    QTest::newRow("class limits: a cell another clerk saved")
        << "limit changed"
        << "Another user (CLERK1) saved the class limits per contract dated 01/02/2026 on ";
    QTest::newRow("class limits: a row another clerk added")
        << "limit added"
        << "Another user (CLERK1) saved the class limits per contract dated 01/02/2026 on ";
    QTest::newRow("class limits: a delete of a set another clerk changed")
        << "limit deleted"
        << "Another user (CLERK1) saved the class limits per contract dated 01/02/2026 on ";
    QTest::newRow("financial requirements: a class another clerk added")
        << "requirement added"
        << "Another user (CLERK1) saved the financial requirements of this contractor type dated 01/02/2026 "
           "on ";
}

void TestTwoClerks::aStaleSetIsRefusedAndTheOtherUsersRowsStay()
{
    QFETCH(QString, shape);
    QFETCH(QString, said);
    // Class 4 joins the seeded class 3, so that clerk 1 can add a row which clerk 2 never read.
    sql(QStringLiteral(
        "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (4, 'Class D', 'Y')"));
    sql(QStringLiteral(
        "INSERT INTO regContrTypes (cpLoccode, npTypeId, vTypeDesc, bSubtype, nMaxClasses, cActive, "
        "nMainTypeId) VALUES ('LOC1', 1, 'Roads', 0, 5, 'Y', 0)"));
    // The date of the set is the one in the expected text, where 1 February 2026 reads 01/02/2026.
    // The other date is passed as the day of saving, and the expected text stops before it.
    const QDate date(2026, 2, 1);
    const QDate today(2026, 2, 3);
    auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
    const int refusalsBefore = staleRefusals();
    DbError e;
    bool written = true;
    QString stored;
    if (shape.startsWith(QLatin1String("limit"))) {
        ClassLimitStore mine(cnVEK());
        ClassLimitStore theirs(*clerk1);
        QVERIFY(
            mine.save(date, QStringLiteral("LOC1"), QStringLiteral("KES"), {{1, 3, 10}}, clerk2(), today));
        // Both clerks load the same set, class 3 at 10, before clerk 1 writes, and clerk 2 does
        // not load again.
        QVERIFY(mine.load(date, QStringLiteral("LOC1")));
        QVERIFY(theirs.load(date, QStringLiteral("LOC1")));
        // In the added shape class 3 stays at 10, so the cell clerk 2 read is untouched and the
        // new class 4 row is the sole difference. The changed and deleted shapes both store 20 for
        // class 3.
        const QList<ClassLimitCell> cells = shape == QLatin1String("limit added")
                                                ? QList<ClassLimitCell>{{1, 3, 10}, {1, 4, 30}}
                                                : QList<ClassLimitCell>{{1, 3, 20}};
        QVERIFY(theirs.save(date, QStringLiteral("LOC1"), QStringLiteral("KES"), cells,
                            QStringLiteral("CLERK1"), today));
        // deleteSet returns an optional; an empty one counts as not written.
        if (shape == QLatin1String("limit deleted"))
            written = mine.deleteSet(date, QStringLiteral("LOC1"), &e).has_value();
        else
            written = mine.save(date, QStringLiteral("LOC1"), QStringLiteral("KES"), {{1, 3, 10}, {1, 4, 5}},
                                clerk2(), today, &e);
        QSqlQuery q(cnVEK().database());
        // Joins the rows into one text, such as "3=10 4=30", so that one comparison covers both
        // the number of rows and their amounts. The order by class keeps the text stable, and
        // going through a double prints 10.00 as 10.
        q.exec(QStringLiteral("SELECT nfkCntrClassId, nLimitAmt FROM regClassLimit ORDER BY nfkCntrClassId"));
        while (q.next())
            stored += q.value(0).toString() + QLatin1Char('=') + QString::number(q.value(1).toDouble()) +
                      QLatin1Char(' ');
        QCOMPARE(stored.trimmed(), shape == QLatin1String("limit added") ? QStringLiteral("3=10 4=30")
                                                                         : QStringLiteral("3=20"));
    } else {
        RequirementStore mine(cnVEK());
        RequirementStore theirs(*clerk1);
        QVERIFY(mine.save(ReqTag::Financial, 1, date, QStringLiteral("KES"), {{3, {1, 2, 3}}},
                          QStringLiteral("LOC1"), clerk2(), today));
        QVERIFY(mine.latestSet(ReqTag::Financial, 1));
        QVERIFY(theirs.latestSet(ReqTag::Financial, 1));
        QVERIFY(theirs.save(ReqTag::Financial, 1, date, QStringLiteral("KES"),
                            {{3, {1, 2, 3}}, {4, {7, 8, 9}}}, QStringLiteral("LOC1"),
                            QStringLiteral("CLERK1"), today));
        // Clerk 2's set has class 3 alone, with new figures. Written back whole it would drop
        // clerk 1's class 4 and turn 1 into 5, so the checks below ask for two rows and for 1 in
        // class 3.
        written = mine.save(ReqTag::Financial, 1, date, QStringLiteral("KES"), {{3, {5, 5, 5}}},
                            QStringLiteral("LOC1"), clerk2(), today, &e);
        QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM regFinExpReq")).toInt(), 2);
        QCOMPARE(sql(QStringLiteral("SELECT nParam1 FROM regFinExpReq WHERE nfkCntrClassId = 3")).toDouble(),
                 1.0);
    }
    QVERIFY(!written);
    QCOMPARE(e.kind, DbErrorKind::Conflict);
    QVERIFY2(e.text.startsWith(said), qPrintable(e.text));
    QCOMPARE(staleRefusals(), refusalsBefore + 1);
}

// Each row: what clerk 2 read, what clerk 1 stored meanwhile on his own connection, clerk 2's write,
// the start of the refusal and the stored value that must be clerk 1's.
void TestTwoClerks::aStaleWriteIsRefusedAndTheOtherUsersDataStays_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");
    // The clerks touch different columns, clerk 1 the active flag and clerk 2 the description, and
    // the save is still refused: the row counts as changed, not just the edited column.
    QTest::newRow("code row: another column saved meanwhile")
        << "recordset update"
        << "Another user saved the class Class C since you opened it"
        << "SELECT bActive FROM regContrClass WHERE npClassId = 3"
        << "N";
    QTest::newRow("code row: Del Row after another user's rename")
        << "recordset delete"
        << "Another user saved the class Class C since you opened it"
        << "SELECT vClassDesc FROM regContrClass WHERE npClassId = 3"
        << "Class CC";
    QTest::newRow("code row: Del Row of a row deleted meanwhile")
        << "recordset delete gone"
        << "Another user deleted the class Class C since you opened it"
        << "SELECT COUNT(*) FROM regContrClass"
        << "0";
    QTest::newRow("record: a field saved meanwhile (whole record written back)")
        << "profile changed"
        << "Another user (CLERK1) saved the firm profile of HQ/REG/2022/000060 on 04/03/2026"
        << "SELECT vTelex FROM regfUDtls"
        << "CLERK1-TELEX";
    // The count of 0 shows that the refused save did not insert the record afresh.
    QTest::newRow("record: a stale save does not bring back a deleted record")
        << "profile deleted"
        << "Another user deleted the firm profile of HQ/REG/2022/000060 since you opened it"
        << "SELECT COUNT(*) FROM regfUDtls"
        << "0";
    QTest::newRow("record: two clerks entering the same new record")
        << "profile added"
        << "The firm profile of HQ/REG/2022/000060 already exists: another user (CLERK1) saved it on "
           "04/03/2026"
        << "SELECT vTelex FROM regfUDtls"
        << "CLERK1-TELEX";
    QTest::newRow("temporary registration: a profile saved meanwhile")
        << "temp profile changed"
        << "Another user (CLERK1) saved the temporary registration profile of TMP/0001/2026 on 04/03/2026"
        << "SELECT vTelex FROM regTempregprofile"
        << "CLERK1-TELEX";
    // Clerk 1's statement sets his id but no date, so the expected text ends before the date.
    QTest::newRow("grid row: changed meanwhile")
        << "banker changed"
        << "Another user (CLERK1) saved a row of the bankers of HQ/REG/2022/000060 on "
        << "SELECT vBankName FROM regTFUregBank"
        << "CLERK1 BANK";
    QTest::newRow("grid row: a Delete of a row changed meanwhile")
        << "banker deleted after change"
        << "Another user (CLERK1) saved a row of the bankers of HQ/REG/2022/000060 on "
        << "SELECT vBankName FROM regTFUregBank"
        << "CLERK1 BANK";
}

void TestTwoClerks::aStaleWriteIsRefusedAndTheOtherUsersDataStays()
{
    QFETCH(QString, shape);
    QFETCH(QString, said);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
    Connection& mine = cnVEK();
    const int refusalsBefore = staleRefusals();
    DbError e;
    bool written = true;

    if (shape.startsWith(QLatin1String("recordset"))) {
        Recordset rs(mine);
        // The recordset must be open before clerk 1 writes, since its values are what clerk 2
        // read.
        QVERIFY(rs.open(QStringLiteral("SELECT npClassId, vClassDesc, bActive FROM regContrClass")));
        rs.setUpdateTable(QStringLiteral("regContrClass"), {QStringLiteral("npClassId")});
        // These words make up the name in the refusal: "the class" followed by the row's
        // vClassDesc, which gives "the class Class C".
        rs.setRecordWords(QStringLiteral("the class"), QStringLiteral("vClassDesc"));
        if (shape == QLatin1String("recordset update")) {
            sql(QStringLiteral("UPDATE regContrClass SET bActive = 'N'"), {}, clerk1.get());
            QVERIFY(rs.setValue(QStringLiteral("vClassDesc"), QStringLiteral("Class D")));
        } else if (shape == QLatin1String("recordset delete")) {
            sql(QStringLiteral("UPDATE regContrClass SET vClassDesc = 'Class CC'"), {}, clerk1.get());
            QVERIFY(rs.deleteCurrent());
        } else {
            sql(QStringLiteral("DELETE FROM regContrClass"), {}, clerk1.get());
            QVERIFY(rs.deleteCurrent());
        }
        // Setting a value or deleting the current row succeeds even when the stored row has
        // changed or gone; the conflict shows here. The check after it requires that a refused
        // batch keeps its changes pending.
        written = rs.updateBatch(&e);
        QVERIFY(rs.hasChanges());
    } else if (shape.startsWith(QLatin1String("profile"))) {
        ApplicantDetailsStore theirs(*clerk1);
        ApplicantDetailsStore store(mine);
        // For the shape in which both clerks enter a new record nothing is saved beforehand, and
        // the load that follows must find nothing. The other shapes start from a stored telex of
        // OLD.
        if (shape != QLatin1String("profile added"))
            QVERIFY(store.save(kKey, profileWithTelex(QStringLiteral("OLD")), {}, clerk2Stamp()));
        QVERIFY(store.loadProfile(kKey).has_value() == (shape != QLatin1String("profile added")));
        if (shape == QLatin1String("profile deleted")) {
            QVERIFY(theirs.deleteFile(kKey, {}));
        } else {
            // The result is ignored because in the new-record shape there is nothing to load. In
            // the changed shape this read lets clerk 1's save count as one over current data.
            theirs.loadProfile(kKey);
            QVERIFY(theirs.save(kKey, profileWithTelex(QStringLiteral("CLERK1-TELEX")), {}, clerk1Stamp));
        }
        // Clerk 2 edits the fax alone, but the whole record is written back, so his telex of OLD
        // would wipe out CLERK1-TELEX if the save went through.
        FirmProfile mineNow = profileWithTelex(QStringLiteral("OLD"));
        mineNow.fax = QStringLiteral("CLERK2-FAX");
        written = store.save(kKey, mineNow, {}, clerk2Stamp(), &e);
    } else if (shape.startsWith(QLatin1String("temp"))) {
        // The seed covers the other key alone, so this one gets its own processing row, with the
        // same location, number, reference and type.
        const AppDetailKey temp{QStringLiteral("LOC1"), 200, QStringLiteral("TMP/0001/2026"), 13, 1};
        sql(QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName,"
                           " npApplTypeId) VALUES ('LOC1', 200, 1, ?, 'Overseas', 13)"),
            {temp.refNo});
        TempRegStore store(mine);
        TempRegStore theirs(*clerk1);
        TempProfile p;
        p.telex = QStringLiteral("OLD");
        QVERIFY(store.save(temp, p, {}, clerk2Stamp()));
        QVERIFY(store.loadProfile(temp));
        QVERIFY(theirs.loadProfile(temp));
        TempProfile their = p;
        their.telex = QStringLiteral("CLERK1-TELEX");
        QVERIFY(theirs.save(temp, their, {}, clerk1Stamp));
        p.fax = QStringLiteral("CLERK2-FAX");
        written = store.save(temp, p, {}, clerk2Stamp(), nullptr, &e);
    } else {
        AppDetailTables tables(mine);
        DetailRow banker;
        banker.state = DetailRowState::New;
        banker.values.insert(QStringLiteral("vBankName"), QStringLiteral("FIRST BANK"));
        {
            // The first banker is committed in a block of its own: clerk 1's connection could not
            // change an uncommitted row, and this transaction must be over before clerk 2's next
            // one begins.
            Transaction tx(mine);
            QVERIFY(tables.write(tx, DetailTable::Bankers, kKey, {banker}, clerk2Stamp()));
            QVERIFY(tx.commit());
        }
        QList<DetailRow> read;
        QVERIFY(tables.load(DetailTable::Bankers, kKey, &read));
        QCOMPARE(read.size(), 1);
        DetailRow row = read.constFirst();
        // Taken before the address is put into the values below; otherwise the row as read would
        // contain clerk 2's own edit.
        row.read = RowAsRead::of(row.values);
        sql(QStringLiteral("UPDATE regTFUregBank SET vBankName = 'CLERK1 BANK', vfkUserID = 'CLERK1'"), {},
            clerk1.get());
        row.state =
            shape == QLatin1String("banker changed") ? DetailRowState::Changed : DetailRowState::Deleted;
        row.values.insert(QStringLiteral("vBankAdd1"), QStringLiteral("CLERK2 STREET"));
        Transaction tx(mine);
        written = tables.write(tx, DetailTable::Bankers, kKey, {row}, clerk2Stamp(), nullptr, &e);
    }

    QVERIFY(!written);
    QCOMPARE(e.kind, DbErrorKind::Conflict);
    QVERIFY2(e.text.startsWith(said), qPrintable(e.text));
    // Never a table's name (regfUDtls, regTFUregBank, regContrClass...), never a "0: ".
    QVERIFY2(!e.text.contains(QRegularExpression(QStringLiteral("\\breg[A-Za-z]*[A-Z]"))),
             qPrintable(e.text));
    QVERIFY(!e.text.startsWith(QStringLiteral("0")));
    // One refusal counts once, whichever store or recordset made it.
    QCOMPARE(staleRefusals(), refusalsBefore + 1);
    QCOMPARE(sql(check).toString(), expected);
}

// What was read and is still stored is written: the check refuses nothing of one clerk alone.
void TestTwoClerks::aWriteOverWhatWasReadLands()
{
    ApplicantDetailsStore store(cnVEK());
    QVERIFY(!store.loadProfile(kKey).has_value());
    QVERIFY(store.save(kKey, profileWithTelex(QStringLiteral("ONE")), {}, clerk2Stamp()));
    // Reads again what the first save stored, so the second save goes over current data and must
    // land.
    QVERIFY(store.loadProfile(kKey).has_value());
    DbError e;
    QVERIFY2(store.save(kKey, profileWithTelex(QStringLiteral("TWO")), {}, clerk2Stamp(), &e),
             qPrintable(e.text));
    QCOMPARE(sql(QStringLiteral("SELECT vTelex FROM regfUDtls")).toString(), QStringLiteral("TWO"));

    Recordset rs(cnVEK());
    QVERIFY(rs.open(QStringLiteral("SELECT npClassId, vClassDesc, bActive FROM regContrClass")));
    rs.setUpdateTable(QStringLiteral("regContrClass"), {QStringLiteral("npClassId")});
    QVERIFY(rs.setValue(QStringLiteral("vClassDesc"), QStringLiteral("Class D")));
    QVERIFY2(rs.updateBatch(&e), qPrintable(e.text));
    // The recordset is not reopened between the two batches. The second must be measured against
    // the Class D that the first one stored, not the Class C read at the opening, or a clerk would
    // be refused over his own save. Both changes then show in one text: "Class D" and "N" give
    // "Class DN".
    QVERIFY(rs.setValue(QStringLiteral("bActive"), QStringLiteral("N")));
    QVERIFY2(rs.updateBatch(&e), qPrintable(e.text));
    QCOMPARE(sql(QStringLiteral("SELECT vClassDesc || bActive FROM regContrClass")).toString(),
             QStringLiteral("Class DN"));
}

// The rights the users' list gives for paths this suite drives (and the walk does not) are used by
// what its tests made the program write on the server.
void TestTwoClerks::theRightsItsPathsNeedAreUsed()
{
    // Qt Test runs the slots in the order they are declared, so the writes of the tests above have
    // happened by now. A new test that writes belongs above this slot in the class.
    vek::test::verifyTheSuiteUsesItsRights(QStringLiteral("tst_twoclerks"));
}

VEK_TEST_MAIN(TestTwoClerks)
#include "tst_twoclerks.moc"
