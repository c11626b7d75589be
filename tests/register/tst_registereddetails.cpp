// The reads of the registered-contractor details: which applications the pick list offers, which
// one a reference binds and what its header shows, and what the window's save leaves alone.

#include "TestSupport.h"
#include "applicant/ApplicantDetailsStore.h"
#include "platform/db/SqlValues.h"
#include "register/RegisteredDetails.h"
#include "shell/VEKDatEnv.h"

#include <QSqlQuery>

using namespace vek;
using namespace vek::test;

namespace {

// Main types 1 and 2 with sub-type 21, classes Four and Five, and applications at LOC1 (one of
// whose references other locations use too), each with the register rows its case needs.
void seedApplications()
{
    // Main types and sub-types share this table, so 21 is the number SUB/1 names as its sub-type
    // and the header check expects back as Roads.
    sql(QStringLiteral(
        "INSERT INTO regContrTypes (npTypeId, vTypeDesc) VALUES (1, 'Civil'), (2, 'Electrical'), "
        "(21, 'Roads')"));
    sql(QStringLiteral("INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (4, 'Four', 'Y'), "
                       "(5, 'Five', 'Y')"));
    // Nine values are bound, in column order from location to approved class; the category is
    // fixed at 1, as in the register insert below, so the category never makes a case differ.
    const QString app =
        QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "nTypeId, nSubTypeId,"
                       " npApplTypeId, nClassApproved, nCategoryId) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)");
    // The location is fixed too: FAR/1 gets its register row at LOC1 although its application
    // belongs to LOC2, so only the application's location can keep it out of the results.
    const QString reg = QStringLiteral(
        "INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkTypeId, nfkSubTypeId,"
        " nfkClassId, nfkCategoryId, bActive, dYearOfReg) VALUES ('LOC1', ?, ?, ?, ?, ?, ?, 1, ?, ?)");
    // A default QVariant binds as SQL NULL; it stands for a missing sub-type, class, name or date.
    const QVariant none;
    const QString loc = QStringLiteral("LOC1");
    // Two serials of one reference: the lowest binds.
    sql(app, {loc, 10, 2, "TWO/1", "Acme", 1, none, 12, 5});
    // Stored after serial 2 on purpose: a read that took rows as they were inserted would bind
    // serial 2 with class Five, where the test expects serial 1 with class Four.
    sql(app, {loc, 10, 1, "TWO/1", "Acme", 1, none, 11, 4});
    // The register spells the name ACME and the application Acme, and R-10 is still expected, so
    // the match of names must ignore case. This is the one register row with a date of
    // registration.
    sql(reg, {"R-10", 10, "ACME", 1, none, 4, 1, sqlDate(QDate(2004, 5, 6))});
    sql(app, {QStringLiteral("LOC2"), 20, 1, "FAR/1", "Far", 1, none, 11, 4});
    sql(reg, {"R-20", 20, "Far", 1, none, 4, 1, none});
    // Application type 13 is the temporary registration; search and pick list must both pass over
    // it although class and register row would fit.
    sql(app, {loc, 30, 1, "TEMP/1", "Temp", 1, none, 13, 4});
    sql(reg, {"R-30", 30, "Temp", 1, none, 4, 1, none});
    sql(app, {loc, 40, 1, "NOCLASS/1", "Noclass", 1, none, 11, none});
    sql(reg, {"R-40", 40, "Noclass", 1, none, 4, 1, none});
    // The 0 is bActive. The header still shows R-50, but the pick list must drop the reference.
    sql(app, {loc, 50, 1, "OFF/1", "Off", 1, none, 11, 4});
    sql(reg, {"R-50", 50, "Off", 1, none, 4, 0, none});
    sql(app, {loc, 60, 1, "OTHERTYPE/1", "Othertype", 1, none, 11, 4});
    sql(reg, {"R-60", 60, "Othertype", 2, none, 4, 1, none});
    // NOSUB/1 and SUB/1 are mirror images. An application without a sub-type accepts the
    // register's 21, while one with sub-type 21 is not matched by a register row that has none;
    // SUB/1 then loses its register number in the header but stays in the pick list.
    sql(app, {loc, 70, 1, "NOSUB/1", "Nosub", 1, none, 15, 4});
    sql(reg, {"R-70", 70, "Nosub", 1, 21, 4, 1, none});
    sql(app, {loc, 80, 1, "SUB/1", "Sub", 1, 21, 12, 4});
    sql(reg, {"R-80", 80, "Sub", 1, none, 4, 1, none});
    // With no name on the application the header finds no register number, yet the pick list still
    // offers the reference, so the list does not compare names.
    sql(app, {loc, 90, 1, "NONAME/1", none, 1, none, 11, 4});
    sql(reg, {"R-90", 90, "Noname", 1, none, 4, 1, none});
    // A reference of another location whose contractor sorts first.
    sql(app, {QStringLiteral("LOC2"), 1, 1, "SHARED/1", "Elsewhere", 1, none, 11, 4});
    // Contractor 110 must win over contractor 1 of LOC2; a search that settled on the lowest
    // contractor before looking at the location would bind the wrong one or none.
    sql(app, {loc, 110, 1, "SHARED/1", "Shared", 1, none, 11, 4});
    sql(reg, {"R-110", 110, "Shared", 1, none, 4, 1, none});
}

// Runs the store's own query text with LOC1 bound and returns reference and name in the order the
// database gives them, so callers can check the sorting. A null name becomes an empty string
// through toString.
QList<QStringList> pickList()
{
    QSqlQuery q(cnVEK().database());
    DbError e;
    if (!cnVEK().exec(q, RegisteredDetailsStore::pickListQuery(), {QStringLiteral("LOC1")}, &e))
        vek::test::failSetUp(QStringLiteral("pick list: %1").arg(e.message()));
    QList<QStringList> rows;
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString()};
    return rows;
}

} // namespace

// Qt Test repeats each test for every row of initTestCase_data, the database engines, and calls
// init before each data row, so no case sees what another one wrote.
class TestRegisteredDetails : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngines(); }
    void init()
    {
        // The order matters: the seeding writes fixed contractor numbers and references, so it
        // needs the empty tables first.
        useFreshDatabase();
        signIn();
        seedApplications();
    }

    void searchAndPickList_data();
    void searchAndPickList();
    void thePickListListsEachReferenceOnceByName();
    void theSaveOfThisWindowLeavesTheDateOfIncorporation();
};

// A row with ctrId 0 expects no header, and its remaining header values are then never compared;
// listed is checked in either case.
void TestRegisteredDetails::searchAndPickList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("ctrId"); // 0: not found
    QTest::addColumn<qint64>("regProcId");
    QTest::addColumn<QString>("firmName");
    QTest::addColumn<QString>("approvedClass");
    QTest::addColumn<QString>("subType");
    QTest::addColumn<QString>("regNo");
    QTest::addColumn<QDate>("dateOfReg");
    QTest::addColumn<bool>("listed");

    const QDate noDate;
    QTest::newRow("two serials at the location: the lowest, its register row")
        << "TWO/1" << qint64(10) << qint64(1) << "Acme"
        << "Four"
        << ""
        << "R-10" << QDate(2004, 5, 6) << true;
    QTest::newRow("typed in another case with blanks") << "  two/1 " << qint64(10) << qint64(1) << "Acme"
                                                       << "Four"
                                                       << ""
                                                       << "R-10" << QDate(2004, 5, 6) << true;
    QTest::newRow("another location only") << "FAR/1" << qint64(0) << qint64(0) << ""
                                           << ""
                                           << ""
                                           << "" << noDate << false;
    QTest::newRow("temporary registration") << "TEMP/1" << qint64(0) << qint64(0) << ""
                                            << ""
                                            << ""
                                            << "" << noDate << false;
    QTest::newRow("no approved class: found, no class, no register row")
        << "NOCLASS/1" << qint64(40) << qint64(1) << "Noclass"
        << ""
        << ""
        << "" << noDate << false;
    QTest::newRow("inactive register row: found, not listed") << "OFF/1" << qint64(50) << qint64(1) << "Off"
                                                              << "Four"
                                                              << ""
                                                              << "R-50" << noDate << false;
    QTest::newRow("register row of another type") << "OTHERTYPE/1" << qint64(60) << qint64(1) << "Othertype"
                                                  << "Four"
                                                  << ""
                                                  << "" << noDate << false;
    QTest::newRow("no sub-type: any register sub-type matches")
        << "NOSUB/1" << qint64(70) << qint64(1) << "Nosub"
        << "Four"
        << ""
        << "R-70" << noDate << true;
    QTest::newRow("a sub-type: the register row must carry it") << "SUB/1" << qint64(80) << qint64(1) << "Sub"
                                                                << "Four"
                                                                << "Roads"
                                                                << "" << noDate << true;
    QTest::newRow("no name: shown empty") << "NONAME/1" << qint64(90) << qint64(1) << ""
                                          << "Four"
                                          << ""
                                          << "" << noDate << true;
    QTest::newRow("a reference other locations share: this location's contractor")
        << "SHARED/1" << qint64(110) << qint64(1) << "Shared"
        << "Four"
        << ""
        << "R-110" << noDate << true;
    QTest::newRow("no such reference") << "NOPE/1" << qint64(0) << qint64(0) << ""
                                       << ""
                                       << ""
                                       << "" << noDate << false;
}

// Checks the search and the pick list against the same data row, so a difference between the two,
// such as OFF/1 being found but not listed, is stated and not accidental.
void TestRegisteredDetails::searchAndPickList()
{
    QFETCH(QString, typed);
    QFETCH(qint64, ctrId);
    QFETCH(qint64, regProcId);
    QFETCH(QString, firmName);
    QFETCH(QString, approvedClass);
    QFETCH(QString, subType);
    QFETCH(QString, regNo);
    QFETCH(QDate, dateOfReg);
    QFETCH(bool, listed);
    DbError e;
    const std::optional<RegisteredHeader> found =
        RegisteredDetailsStore(cnVEK()).search(typed, QStringLiteral("LOC1"), &e);
    QVERIFY2(!e, qPrintable(e.message()));
    QCOMPARE(found.has_value(), ctrId != 0);
    if (found) {
        const ApplicationHeader& a = found->application;
        QCOMPARE(a.key.ctrId, ctrId);
        QCOMPARE(a.key.regProcId, regProcId);
        QCOMPARE(a.key.locCode, QStringLiteral("LOC1"));
        // The expected reference is derived from the typed text: "  two/1 " becomes "TWO/1", so
        // the key must carry the stored spelling and not what was typed.
        QCOMPARE(a.key.refNo, typed.trimmed().toUpper());
        QCOMPARE(a.firmName, firmName);
        QCOMPARE(a.approvedClass, approvedClass);
        QCOMPARE(a.subType, subType);
        QCOMPARE(found->regNo, regNo);
        QCOMPARE(found->dateOfReg, dateOfReg);
    }
    // Stands outside the if above so that references the search refuses, such as FAR/1 and TEMP/1,
    // are also shown to be absent from the list.
    bool inList = false;
    for (const QStringList& row : pickList())
        inList = inList || row.first() == typed.trimmed().toUpper();
    QCOMPARE(inList, listed);
}

void TestRegisteredDetails::thePickListListsEachReferenceOnceByName()
{
    // Compared in order, so both content and sorting count: the missing name comes first, then
    // Acme, Nosub, Shared, Sub. TWO/1 has two serials but appears once.
    const QList<QStringList> expected{
        {"NONAME/1", ""}, {"TWO/1", "Acme"}, {"NOSUB/1", "Nosub"}, {"SHARED/1", "Shared"}, {"SUB/1", "Sub"}};
    QCOMPARE(pickList(), expected);
}

void TestRegisteredDetails::theSaveOfThisWindowLeavesTheDateOfIncorporation()
{
    // Names the seeded serial 1 of TWO/1, with its application type 11. Both saves use this key,
    // so the second one meets the row the first one wrote.
    const AppDetailKey key{QStringLiteral("LOC1"), 10, QStringLiteral("TWO/1"), 11, 1};
    ApplicantDetailsStore store(cnVEK());
    store.setUntouchedProfileColumns({QStringLiteral("dDateOfIncorp")});
    FirmProfile profile;
    profile.town = QStringLiteral("Kisumu");
    // A date is given although the column is declared untouched; if the save wrote it, the column
    // would hold 2001-02-03 and the null check after the first save would fail.
    profile.dateOfIncorp = QDate(2001, 2, 3);
    DbError e;
    QVERIFY2(store.save(key, profile, {}, {QStringLiteral("tester"), {}}, &e), qPrintable(e.message()));
    QVERIFY(sql(QStringLiteral("SELECT dDateOfIncorp FROM regfUDtls")).isNull());
    // Puts a date in behind the store's back, different from the profile's, so the second save
    // could spoil it either by clearing it or by writing 2001-02-03.
    sql(QStringLiteral("UPDATE regfUDtls SET dDateOfIncorp = ?"), {sqlDate(QDate(1999, 9, 9))});
    profile.town = QStringLiteral("Eldoret");
    QVERIFY2(store.save(key, profile, {}, {QStringLiteral("tester"), {}}, &e), qPrintable(e.message()));
    // The changed town proves that the second save really wrote the row; without it the unchanged
    // date would prove nothing.
    QCOMPARE(sql(QStringLiteral("SELECT vTownVill FROM regfUDtls")).toString(), QStringLiteral("Eldoret"));
    QCOMPARE(toDate(sql(QStringLiteral("SELECT dDateOfIncorp FROM regfUDtls"))), QDate(1999, 9, 9));
}

VEK_TEST_MAIN(TestRegisteredDetails)

#include "tst_registereddetails.moc"
