// The applicant-details store: the search and its exclusions, the open-applications list, the
// profile written by key, one transaction over the profile and the grids, and clerks saving at once.

#include "ApplicantFixture.h"
#include "TestSupport.h"

#include "applicant/ApplicantDetailsStore.h"

#include <QSqlQuery>

using namespace vek;
using namespace vek::test::applicant;

namespace {

// The references and names the open list shows at `loc`, in its order.
QList<QPair<QString, QString>> openApplications(const QString& loc)
{
    // Runs the store's own query text with the location as its one bound value. A failed query
    // ends in failSetUp, so an empty list is not mistaken for an error. Column 0 is the reference
    // and column 1 the name; a NULL reference would read here as an empty string.
    QSqlQuery q(cnVEK().database());
    DbError e;
    if (!cnVEK().exec(q, ApplicantDetailsStore::openApplicationsQuery(cnVEK().engine()), {loc}, &e))
        vek::test::failSetUp(e.message());
    QList<QPair<QString, QString>> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString()});
    return rows;
}

// Drops the names and keeps the query's order, which the comparisons rely on.
QStringList openReferences(const QString& loc = QStringLiteral("LOC1"))
{
    QStringList refs;
    for (const auto& [ref, name] : openApplications(loc))
        refs << ref;
    return refs;
}

// Only the town varies, so a test can tell by it which save was stored last. The capital of
// 1500000 is read back by the save test, and no issue date is set, which that test expects to find
// as NULL.
FirmProfile someProfile(const QString& town)
{
    FirmProfile p;
    p.postalAdd = QStringLiteral("PO Box 1");
    p.town = town;
    p.certIncNo = QStringLiteral("C-1");
    p.regStatus = QStringLiteral("Limited");
    p.regCapital = 1500000;
    return p;
}

// Builds a grid row as the store gets it for an insert: the state New, and the values keyed by
// database column name.
DetailRow newRow(const QVariantMap& values)
{
    DetailRow r;
    r.state = DetailRowState::New;
    r.values = values;
    return r;
}

} // namespace

// Drives the store against a real database. The rows made in initTestCase_data are Qt Test's
// global data, so each test runs once for each of them, and init gives every run a fresh database
// with the same lookup rows. A test therefore counts whole tables without seeing what another one
// stored. Most tests build applications with addApplication and addStatus, call the store, and
// then read the tables directly with SQL, so that a wrong write is not hidden by an equally wrong
// read.
class TestApplicantStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addEngines(); }
    // Runs before every test and every data row. Signing in and the lookup rows must follow the
    // fresh database, since they belong to it. The number 901 stands for a type, a country, a
    // region and a qualification at once, each in its own table.
    void init()
    {
        test::useFreshDatabase();
        test::signIn();
        sql(QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc) VALUES (901, 'Test Building')"));
        sql(QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc) VALUES (902, 'Test Roads')"));
        sql(QStringLiteral(
            "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (903, 'Test Class C', 'Y')"));
        sql(QStringLiteral("INSERT INTO regContrCat (npCategoryId, vCatDesc) VALUES (904, 'Test Local')"));
        sql(QStringLiteral("INSERT INTO Country (CountryCode, CountryName) VALUES (901, 'Testland')"));
        sql(QStringLiteral(
            "INSERT INTO Region (Region_Code, Region_Name, Country_Code) VALUES (901, 'North', 901)"));
        // The second region lets the concurrent test store two places for one application type, as
        // a region may appear only once there.
        sql(QStringLiteral(
            "INSERT INTO Region (Region_Code, Region_Name, Country_Code) VALUES (902, 'South', 901)"));
        sql(QStringLiteral("INSERT INTO regProfessional_Qualif (npProf_Qualify_Code, vProf_Qualify_Name, "
                           "cpLocCode) VALUES (901, 'Test Engineer', 'LOC1')"));
    }

    void search_data();
    void search();
    void theOpenListKeepsOnlyOpenApplications();
    void everyApplicationTheOpenListOffersIsTheOneTheSearchFinds();
    void anApplicationWithoutAReferenceStaysOnTheOpenList();
    void oneSaveWritesProfileAndGridsOnceAndASecondInsertsNothing();
    void aFailureOfTheLastTableLeavesNothingStored();
    void concurrentClerksTakeDistinctSerialsAndLeaveOneProfile();
};

void TestApplicantStore::search_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("found"); // "name/type/subtype" or "" when none
    QTest::addColumn<bool>("multiReg"); // the contractor has a serial above 1

    QTest::newRow("own location, the lowest serial wins") << "upgrade"
                                                          << "Acme First/11/Test Building" << true;
    // The search finds nothing at LOC1, yet several applications are still reported: contractor
    // 100 has serial 2, although under another reference and at LOC2.
    QTest::newRow("another location only") << "otherLocation"
                                           << "" << true;
    QTest::newRow("a temporary registration") << "temporary"
                                              << "" << false;
    QTest::newRow("a stale application") << "stale"
                                         << "" << false;
    // The type id is set in this case too, so an empty last part shows that the type does not
    // stand in for a missing sub-type.
    QTest::newRow("no sub-type shows empty") << "noSubType"
                                             << "Acme First/11/" << false;
}

void TestApplicantStore::search()
{
    QFETCH(QString, setup);
    QFETCH(QString, found);
    QFETCH(bool, multiReg);

    if (setup == QLatin1String("upgrade")) {
        // Serial 2 goes in before serial 1, so a search that simply took the first row stored
        // would return Acme Upgrade with type 12 and fail.
        addApplication(100, 2, QStringLiteral("R-1"), 12, QStringLiteral("LOC1"),
                       QStringLiteral("Acme Upgrade"));
        addApplication(100, 1, QStringLiteral("R-1"), 11, QStringLiteral("LOC1"),
                       QStringLiteral("Acme First"));
    } else if (setup == QLatin1String("otherLocation")) {
        addApplication(100, 1, QStringLiteral("R-1"), 11, QStringLiteral("LOC2"),
                       QStringLiteral("Acme First"));
        addApplication(100, 2, QStringLiteral("R-2"), 12, QStringLiteral("LOC2"), QStringLiteral("Acme Up"));
    } else if (setup == QLatin1String("temporary")) {
        addApplication(100, 1, QStringLiteral("R-1"), 13, QStringLiteral("LOC1"),
                       QStringLiteral("Acme First"));
    } else if (setup == QLatin1String("stale")) {
        addApplication(100, 1, QStringLiteral("R-1"), 11, QStringLiteral("LOC1"),
                       QStringLiteral("Acme First"));
        addStatus(100, 1, 45, QStringLiteral("R-1"));
    } else {
        addApplication(100, 1, QStringLiteral("R-1"), 11, QStringLiteral("LOC1"),
                       QStringLiteral("Acme First"));
    }
    // Without a WHERE clause this reaches every application just added, so in the upgrade case
    // both serials carry the same class and category and only the name and type tell them apart.
    sql(QStringLiteral("UPDATE regProcessing SET nTypeId = 901, nClassApplied = 903, nCategoryId = 904"));
    if (setup != QLatin1String("noSubType"))
        sql(QStringLiteral("UPDATE regProcessing SET nSubTypeId = 901"));

    ApplicantDetailsStore store(cnVEK());
    DbError e;
    // The reference is typed in small letters with blanks around it, while R-1 is stored: the
    // search has to trim it and ignore case.
    const auto h = store.search(QStringLiteral(" r-1 "), QStringLiteral("LOC1"), &e);
    // Checked before the result, because in the rows that expect nothing a failed query could
    // otherwise pass for an application not found.
    QVERIFY2(!e, qPrintable(e.message()));
    // Joins name, type id and sub-type into one text, such as Acme First/11/Test Building, so that
    // one column covers both a hit and a miss, which gives an empty text.
    QCOMPARE(h ? QStringLiteral("%1/%2/%3").arg(h->firmName).arg(h->key.applTypeId).arg(h->subType)
               : QString(),
             found);
    if (h) {
        QCOMPARE(h->key.ctrId, 100);
        QCOMPARE(h->key.regProcId, 1);
        QCOMPARE(h->classApplied, QStringLiteral("Test Class C"));
        QCOMPARE(h->category, QStringLiteral("Test Local"));
    }
    QCOMPARE(store.hasSeveralApplications(QStringLiteral("R-1"), QStringLiteral("LOC1"), &e), multiReg);
}

// Each application but OPEN-1 and OPEN-2 breaks one condition: no status row, a status 45 under
// its reference, type 13, or a contractor status of 10 or 30. If one of them turns up in the list,
// its reference names the condition that failed.
void TestApplicantStore::theOpenListKeepsOnlyOpenApplications()
{
    addApplication(1, 1, QStringLiteral("OPEN-1"), 11, QStringLiteral("LOC1"), QStringLiteral("Beta"));
    addStatus(1, 1, 11);
    addApplication(2, 1, QStringLiteral("OPEN-2"), 12, QStringLiteral("LOC2"), QStringLiteral("Alpha"));
    addStatus(2, 1, 11);
    addApplication(3, 1, QStringLiteral("NOSTATUS"), 11);
    addApplication(4, 1, QStringLiteral("STALE"), 11);
    addStatus(4, 1, 45, QStringLiteral("STALE"));
    addApplication(5, 1, QStringLiteral("TEMP"), 13);
    addStatus(5, 1, 11);
    addApplication(6, 1, QStringLiteral("STOP10"), 11);
    addStatus(6, 1, 11);
    addApplication(7, 1, QStringLiteral("STOP30"), 11);
    addStatus(7, 1, 11);
    sql(QStringLiteral(
        "INSERT INTO regCtrStatusMaster (npCtrStausID, vCtrStatusDesc) VALUES (10, 'registered')"));
    const QString ctr = QStringLiteral("INSERT INTO regCtrStatuses (vpRegNoID, npCtrStatusID) VALUES (?, ?)");
    sql(ctr, {QStringLiteral("STOP10"), 10});
    sql(ctr, {QStringLiteral("STOP30"), 30});
    // A contractor status as such does not close an application: 20 leaves OPEN-1 on the list,
    // while 10 and 30 take theirs off.
    sql(ctr, {QStringLiteral("OPEN-1"), 20});
    // Each location lists its own.
    QCOMPARE(openReferences(), QStringList{QStringLiteral("OPEN-1")});
    QCOMPARE(openReferences(QStringLiteral("LOC2")), QStringList{QStringLiteral("OPEN-2")});

    // Status rows without a reference do not empty the list.
    addStatus(1, 1, 45);
    // In SQL, NOT IN against a list that holds a NULL is never true, so an exclusion written that
    // way would drop every application as soon as this row exists.
    sql(QStringLiteral("INSERT INTO regCtrStatuses (vpRegNoID, npCtrStatusID) VALUES (NULL, 10)"));
    QCOMPARE(openReferences(), QStringList{QStringLiteral("OPEN-1")});
    QCOMPARE(openReferences(QStringLiteral("LOC2")), QStringList{QStringLiteral("OPEN-2")});
}

// The open list offers a location's clerk only what the search finds there: each row it shows,
// searched by its reference at that location, is an application of the name the row shows. Other
// offices' applications stay off it, also under a name or a reference this office uses too.
void TestApplicantStore::everyApplicationTheOpenListOffersIsTheOneTheSearchFinds()
{
    // The two 11s differ in meaning: the first is the application type, the second the status that
    // puts the application on the open list. Each application made here has serial 1.
    const auto received = [](qint64 ctr, const QString& ref, const QString& loc, const QString& name) {
        addApplication(ctr, 1, ref, 11, loc, name);
        addStatus(ctr, 1, 11);
    };
    received(1, QStringLiteral("0001"), QStringLiteral("LOC1"), QStringLiteral("Kilima"));
    received(2, QStringLiteral("0002"), QStringLiteral("LOC1"), QStringLiteral("Baraka"));
    // The same firm at the other office under a number of its own.
    received(3, QStringLiteral("BR/0001"), QStringLiteral("LOC2"), QStringLiteral("Kilima"));
    // Another firm at the other office under a number this office has given too.
    received(4, QStringLiteral("0002"), QStringLiteral("LOC2"), QStringLiteral("Chui"));
    // An upgrade here under the other office's number.
    addApplication(1, 2, QStringLiteral("BR/0001"), 12, QStringLiteral("LOC1"), QStringLiteral("Kilima"));
    addStatus(1, 2, 11);
    const QList<QPair<QString, QString>> listed = openApplications(QStringLiteral("LOC1"));
    // The order is part of the check: by name first, so Baraka leads, then by reference among the
    // two Kilima rows. Chui shares the number 0002 but belongs to LOC2 and must not appear.
    QCOMPARE(listed, (QList<QPair<QString, QString>>{{QStringLiteral("0002"), QStringLiteral("Baraka")},
                                                     {QStringLiteral("0001"), QStringLiteral("Kilima")},
                                                     {QStringLiteral("BR/0001"), QStringLiteral("Kilima")}}));
    // Both offices are tried because 0002 and BR/0001 exist at each. Searching 0002 has to give
    // Baraka at LOC1 and Chui at LOC2, so a search that ignored the location would fail on one of
    // them.
    for (const QString& loc : {QStringLiteral("LOC1"), QStringLiteral("LOC2")}) {
        for (const auto& [ref, name] : openApplications(loc)) {
            DbError e;
            const auto found = ApplicantDetailsStore(cnVEK()).search(ref, loc, &e);
            QVERIFY2(!e, qPrintable(e.message()));
            // QVERIFY2 leaves the test when nothing was found, so the lines below may dereference
            // the result.
            QVERIFY2(found,
                     qPrintable(QStringLiteral("%1 %2 listed at %3, not found there").arg(ref, name, loc)));
            QCOMPARE(found->key.locCode, loc);
            QCOMPARE(found->firmName, name);
        }
    }
}

// The open list shuts applications out by their reference: nothing shuts out one without a
// reference, not even a closing status or contractor status without one.
void TestApplicantStore::anApplicationWithoutAReferenceStaysOnTheOpenList()
{
    addApplication(1, 1, QStringLiteral("OPEN-1"), 11, QStringLiteral("LOC1"), QStringLiteral("Beta"));
    addStatus(1, 1, 11);
    // Written with plain SQL so that vCtrRefNo is a true NULL and not an empty string.
    sql(QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "npApplTypeId) VALUES ('LOC1', 2, 1, NULL, 'Alpha', 11)"));
    addStatus(2, 1, 11);
    // This closing status has no reference, so it must shut out neither OPEN-1, whose ids it
    // carries, nor Alpha, whose reference is missing as well.
    addStatus(1, 1, 45);
    sql(QStringLiteral(
        "INSERT INTO regCtrStatusMaster (npCtrStausID, vCtrStatusDesc) VALUES (10, 'registered')"));
    sql(QStringLiteral("INSERT INTO regCtrStatuses (vpRegNoID, npCtrStatusID) VALUES (NULL, 10)"));
    // The query is run here and not through openApplications, which turns a NULL reference into an
    // empty string. The test needs the difference and writes (none) for a NULL.
    QSqlQuery q(cnVEK().database());
    DbError e;
    QVERIFY2(cnVEK().exec(q, ApplicantDetailsStore::openApplicationsQuery(cnVEK().engine()),
                          {QStringLiteral("LOC1")}, &e),
             qPrintable(e.message()));
    QStringList listed;
    while (q.next())
        listed << (q.value(0).isNull() ? QStringLiteral("(none)") : q.value(0).toString()) +
                      QLatin1Char('/') + q.value(1).toString();
    // Alpha comes before Beta because the list goes by name, so a missing reference does not move
    // a row to either end.
    QCOMPARE(listed, (QStringList{QStringLiteral("(none)/Alpha"), QStringLiteral("OPEN-1/Beta")}));
}

void TestApplicantStore::oneSaveWritesProfileAndGridsOnceAndASecondInsertsNothing()
{
    const AppDetailKey key = addApplication(100, 1, QStringLiteral("R-1"));
    ApplicantDetailsStore store(cnVEK());
    // One row in each of two grids is enough to show that a single save call reaches the profile
    // and several tables.
    const QList<DetailChanges> grids{
        {DetailTable::Bankers,
         {newRow({{QStringLiteral("vBankName"), QStringLiteral("Bank")},
                  {QStringLiteral("vBankAdd1"), QStringLiteral("Street")}})}},
        {DetailTable::Places,
         {newRow({{QStringLiteral("nLocId"), 901}, {QStringLiteral("vLocAdd1"), QStringLiteral("A")}})}}};
    DbError e;
    QVERIFY2(
        store.save(key, someProfile(QStringLiteral("Nairobi")), grids, {QStringLiteral("tester"), {}}, &e),
        qPrintable(e.message()));
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regfUDtls")), 1);
    // Read as a double, so the comparison does not depend on the type in which the database driver
    // returns the column.
    QCOMPARE(sql(QStringLiteral("SELECT nRegCap FROM regfUDtls")).toDouble(), 1500000.0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFUregBank")), 1);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUBusLocDtls")), 1);
    // An empty date is stored as no date.
    QVERIFY(sql(QStringLiteral("SELECT dIssue_date FROM regfUDtls")).isNull());

    // The profile saved again is updated; the grids, reloaded, hold nothing new.
    QVERIFY2(store.save(key, someProfile(QStringLiteral("Mombasa")), {}, {QStringLiteral("tester"), {}}, &e),
             qPrintable(e.message()));
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regfUDtls")), 1);
    QCOMPARE(sql(QStringLiteral("SELECT vTownVill FROM regfUDtls")).toString(), QStringLiteral("Mombasa"));
    // Reads the town through the store as well, so that loading is checked against the value just
    // confirmed by SQL.
    QCOMPARE(store.loadProfile(key)->town, QStringLiteral("Mombasa"));
}

// Everything ahead of the refused row is valid and would be stored if saved alone: the profile,
// the banker and the first place. All three counts must still be 0, which holds only if the whole
// save is rolled back.
void TestApplicantStore::aFailureOfTheLastTableLeavesNothingStored()
{
    const AppDetailKey key = addApplication(100, 1, QStringLiteral("R-1"));
    ApplicantDetailsStore store(cnVEK());
    // Two places in one region: the second place, written last, is refused by the unique index.
    const QList<DetailChanges> grids{
        {DetailTable::Bankers,
         {newRow({{QStringLiteral("vBankName"), QStringLiteral("Bank")},
                  {QStringLiteral("vBankAdd1"), QStringLiteral("Street")}})}},
        {DetailTable::Places,
         {newRow({{QStringLiteral("nLocId"), 901}, {QStringLiteral("vLocAdd1"), QStringLiteral("A")}}),
          newRow({{QStringLiteral("nLocId"), 901}, {QStringLiteral("vLocAdd1"), QStringLiteral("B")}})}}};
    DbError e;
    QVERIFY(
        !store.save(key, someProfile(QStringLiteral("Nairobi")), grids, {QStringLiteral("tester"), {}}, &e));
    // Pins down the reason for the failure. Without this, a save refused for another cause, such
    // as a bad column name, would also leave the tables empty and pass.
    QCOMPARE(e.kind, DbErrorKind::DuplicateKey);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regfUDtls")), 0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFUregBank")), 0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUBusLocDtls")), 0);
}

void TestApplicantStore::concurrentClerksTakeDistinctSerialsAndLeaveOneProfile()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("several users at once need the server");
    constexpr int kClerks = 4;
    constexpr int kRounds = 5;
    QList<AppDetailKey> keys;
    // All applications are stored before the clerks start, so the clerks compete only over what
    // save writes. Clerks 0 to 3 get contractors 100 to 103, and contractor 200 is common to all.
    for (int w = 0; w < kClerks; ++w)
        keys << addApplication(100 + w, 1, QStringLiteral("R-%1").arg(w));
    const AppDetailKey shared = addApplication(200, 1, QStringLiteral("SHARED"));
    // Each clerk works on the connection handed to it, with a store of its own. Errors are
    // gathered as text because the QVERIFY macros return without a value, which a lambda returning
    // a string does not allow. The shared key list is only read here.
    const QStringList failures = test::atOnce(kClerks, [&](Connection& connection, int w) {
        ApplicantDetailsStore store(connection);
        QStringList out;
        for (int round = 0; round < kRounds; ++round) {
            const QList<DetailChanges> grids{
                {DetailTable::Places,
                 {newRow({{QStringLiteral("nLocId"), 901 + round % 2},
                          {QStringLiteral("vLocAdd1"), QStringLiteral("%1-%2").arg(w).arg(round)}})}},
                {DetailTable::Shareholders,
                 {newRow({{QStringLiteral("vFname"), QStringLiteral("P%1-%2").arg(w).arg(round)},
                          {QStringLiteral("nfkQualifId"), 901},
                          {QStringLiteral("nfkCountryId"), 901},
                          {QStringLiteral("cTechDir"), QStringLiteral("N")}})}}};
            // Each clerk's places go to applications of its own: one place per region and type.
            AppDetailKey key = keys.at(w);
            key.applTypeId = 11 + round / 2;
            DbError e;
            if (!store.save(key, someProfile(QStringLiteral("T")), grids, {QStringLiteral("c"), {}}, &e))
                out << e.message();
            // Every clerk saves the same new profile as well.
            if (!store.save(shared, someProfile(QStringLiteral("S%1").arg(w)), {}, {QStringLiteral("c"), {}},
                            &e))
                out << e.message();
        }
        return out.join(u'\n');
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    // 4 clerks times 5 rounds make 20 saves, each adding one place and one shareholder.
    constexpr int kSaves = kClerks * kRounds;
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUBusLocDtls")), kSaves);
    // Serials are counted over the whole table, not per contractor: 20 rows with 20 different
    // serials mean that no two clerks were given the same one.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT npSno) FROM regFUBusLocDtls")), kSaves);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFURegShareholders")), kSaves);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT npSno) FROM regTFURegShareholders")), kSaves);
    // Limited to contractor 200, since the clerks' own applications store profiles too. Which town
    // remains depends on who saved last, so only the number of rows is checked.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regfUDtls WHERE npCtrId = 200")), 1);
}

VEK_TEST_MAIN(TestApplicantStore)
#include "tst_applicantstore.moc"
