// The temporary-registration store: the gate, the file's rows found by their own key (the
// shareholders of the contractor elsewhere stay out, a second application keeps its own project),
// the profile written by key with its ids and empty date, one transaction over the whole file,
// the save refused when the application is gone, and clerks saving at once.

#include "TempRegFixture.h"
#include "TestSupport.h"

#include "tempreg/TempRegStore.h"

#include <QSqlQuery>

namespace {

// Only the representative's name varies between calls, so a test can tell whose profile landed.
// The fields not set here keep their defaults; among them is certCompDate, which the profile test
// expects back as an invalid date. The apostrophe in the address has to survive saving and
// loading, because that test compares the whole profile with what was saved.
TempProfile someProfile(const QString& rep)
{
    TempProfile p;
    p.postalAddHO = QStringLiteral("PO Box 7, O'Hara Street");
    p.countryHO = 901;
    p.regionHO = 902;
    p.physicalAddLO = QStringLiteral("Plot 4");
    p.regionLO = 901;
    p.repName = rep;
    p.certIncNo = QStringLiteral("INC-1");
    p.countryInc = 902;
    p.townHO = QStringLiteral("NA");
    return p;
}

DetailRow newRow(const QVariantMap& values)
{
    // The New state makes a save write the row without the row ever having been loaded, so tests
    // can hand values straight to the store.
    DetailRow r;
    r.state = DetailRowState::New;
    r.values = values;
    return r;
}

// A complete shareholder that differs only in the first name. The share of 25 matters to the
// refusal test, which sets 66 on one copy so that just that copy is turned down.
DetailRow shareholder(const QString& first)
{
    return newRow({{QStringLiteral("vFname"), first},
                   {QStringLiteral("vSurName"), QStringLiteral("Doe")},
                   {QStringLiteral("nfkQualifId"), 901},
                   {QStringLiteral("nfkCountryId"), 901},
                   {QStringLiteral("nPerShares"), 25},
                   {QStringLiteral("cTechDir"), QStringLiteral("N")},
                   {QStringLiteral("nNoOfShares"), 0}});
}

DetailRow banker(const QString& name)
{
    return newRow(
        {{QStringLiteral("vBankName"), name}, {QStringLiteral("vBankAdd1"), QStringLiteral("Main St")}});
}

// Reads one column of a grid's rows through the same load the store's users call, in the order it
// returns them, so expected lists depend on that order. A null value comes out as an empty string.
// A load error is reported instead of passing for a file with no rows.
QStringList loaded(DetailTable table, const AppDetailKey& key, const QString& field)
{
    QList<DetailRow> rows;
    DbError e;
    if (!AppDetailTables(cnVEK()).load(table, key, &rows, &e))
        vek::test::failSetUp(e.message());
    QStringList out;
    for (const DetailRow& r : rows)
        out << r.value(field).toString();
    return out;
}

bool save(const AppDetailKey& key, const TempProfile& profile, const QList<DetailChanges>& grids,
          TempSaveRefusal* refusal = nullptr, DbError* e = nullptr)
{
    // The fixed user name is what the profile test later reads back from vfkUserId. Both out
    // parameters may be left out when a test has no use for the reason.
    return TempRegStore(cnVEK()).save(key, profile, grids, {QStringLiteral("tester"), {}}, refusal, e);
}

} // namespace

// Several tests count the rows of whole tables without a condition, so each of them relies on
// starting with no rows left by another test.
class TestTempRegStore : public TempRegTest
{
    Q_OBJECT

private slots:
    void gate_data();
    void gate();
    void theProfileKeepsIdsQuotesAndAnEmptyDateAndIsOnePerContractor();
    void theFileFindsOnlyItsOwnRows();
    void aSecondApplicationOfTheContractorKeepsItsOwnProject();
    void aRefusedShareholderLeavesNothingAndASecondSaveInsertsNothing();
    void aSaveForAnApplicationThatIsGoneIsRefused();
    void concurrentSavesLeaveOneProfileAndDistinctSerials();
};

// Each row is one reference as a user would type it and whether the search at LOC1 may find it.
// The two found rows must lead to the same application; the others differ from it in location,
// category, type or the reference itself.
void TestTempRegStore::gate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");
    QTest::newRow("a foreign temporary application at the location") << QStringLiteral("TMP-1") << true;
    QTest::newRow("typed in other letter case, with blanks") << QStringLiteral("  tmp-1 ") << true;
    QTest::newRow("unknown reference") << QStringLiteral("NOPE") << false;
    QTest::newRow("another location") << QStringLiteral("TMP-OTHER") << false;
    QTest::newRow("a local contractor (category 1)") << QStringLiteral("TMP-LOCAL") << false;
    QTest::newRow("first registration (type 11)") << QStringLiteral("FIRST") << false;
    QTest::newRow("upgrading (type 12)") << QStringLiteral("UPGRADE") << false;
    QTest::newRow("review (type 15)") << QStringLiteral("REVIEW") << false;
    QTest::newRow("blank") << QStringLiteral("  ") << false;
}

void TestTempRegStore::gate()
{
    QFETCH(QString, typed);
    QFETCH(bool, found);
    seedGate();
    DbError e;
    // The location is passed apart from the reference, so a reference can be refused for belonging
    // to another location and not only for being unknown.
    const auto header = TempRegStore(cnVEK()).search(typed, QStringLiteral("LOC1"), &e);
    // Finding nothing is no error: the header stays empty and e stays unset. Without this check a
    // failed query would satisfy each row that expects no match.
    QVERIFY2(!e, qPrintable(e.message()));
    QCOMPARE(header.has_value(), found);
    if (found) {
        // The reference in the key is the stored TMP-1 even when "  tmp-1 " was typed. Later loads
        // and saves take this key, so it must not carry the user's blanks and lower case.
        QCOMPARE(header->key, (AppDetailKey{QStringLiteral("LOC1"), 1, QStringLiteral("TMP-1"), 13, 1}));
        QCOMPARE(header->firmName, QStringLiteral("Overseas Works"));
        QCOMPARE(header->type, QStringLiteral("Test Building"));
        QCOMPARE(header->classApplied, QStringLiteral("Test Class C"));
        // QString equality treats null and empty alike, so either one satisfies this line.
        QCOMPARE(header->subType, QString());
    }
}

void TestTempRegStore::theProfileKeepsIdsQuotesAndAnEmptyDateAndIsOnePerContractor()
{
    // Both applications belong to contractor 1 and differ in process id and reference. That is the
    // setting in which a profile kept per application would show up as two rows.
    const AppDetailKey first = addApplication(1, 1, QStringLiteral("TMP-1"));
    const AppDetailKey second = addApplication(1, 2, QStringLiteral("TMP-2"));
    TempRegStore store(cnVEK());
    DbError e;
    // A contractor without a profile gives an empty result and no error, so a caller can tell
    // "nothing saved yet" from a failed read.
    QVERIFY(!store.loadProfile(first, &e).has_value());
    QVERIFY(!e);

    TempProfile p = someProfile(QStringLiteral("Ann O'Neil"));
    QVERIFY2(save(first, p, {}, nullptr, &e), qPrintable(e.message()));
    std::optional<TempProfile> back = store.loadProfile(first, &e);
    QVERIFY(back.has_value());
    QCOMPARE(*back, p);
    QVERIFY(!back->certCompDate.isValid());
    QVERIFY(sql(QStringLiteral("SELECT dCertCompDate FROM regTempregprofile")).isNull());
    QCOMPARE(sql(QStringLiteral("SELECT vRepName FROM regTempregprofile")).toString(),
             QStringLiteral("Ann O'Neil"));

    // The contractor's second temporary application reads and writes the same row.
    QCOMPARE(store.loadProfile(second, &e)->repName, QStringLiteral("Ann O'Neil"));
    // The second save goes through the other application's key, fills the date that was empty and
    // clears a region that was set. Both directions must overwrite the stored row.
    p.certCompDate = QDate(2024, 2, 29);
    p.regionHO = QVariant();
    QVERIFY2(save(second, p, {}, nullptr, &e), qPrintable(e.message()));
    // One row after two saves under two keys: the second save updated the contractor's profile
    // instead of adding another.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTempregprofile")), 1);
    back = store.loadProfile(first, &e);
    QCOMPARE(back->certCompDate, QDate(2024, 2, 29));
    // The region held 902 after the first save. It must now be NULL, so a cleared value is written
    // and not skipped as if it were unchanged.
    QVERIFY(back->regionHO.isNull());
    QVERIFY(sql(QStringLiteral("SELECT nRegionId_HO FROM regTempregprofile")).isNull());
    QCOMPARE(sql(QStringLiteral("SELECT vfkUserId FROM regTempregprofile")).toString(),
             QStringLiteral("tester"));
}

void TestTempRegStore::theFileFindsOnlyItsOwnRows()
{
    const AppDetailKey key = addApplication(1, 1, QStringLiteral("TMP-1"));
    // The same contractor also has an application at LOC2, so contractor number alone cannot
    // separate the two locations' rows.
    addApplication(1, 2, QStringLiteral("TMP-1B"), QStringLiteral("Overseas Works"), 13, 2,
                   QStringLiteral("LOC2"));
    addShareholder(10, key, QStringLiteral("Here"));
    // This row has the contractor, reference and type of the first one and differs in the location
    // alone.
    addShareholder(11, key, QStringLiteral("Elsewhere"), QStringLiteral("LOC2"));
    AppDetailKey upgrade = key;
    upgrade.applTypeId = 12;
    // Same location, contractor and reference as the file, but type 12 instead of 13, so the type
    // has to take part in the match.
    sql(QStringLiteral(
        "INSERT INTO regTFURegShareholders (npSno, cpLocCode, npCtrId, vfkRefNo, nApplTypeID, vFname) "
        "VALUES (12, 'LOC1', 1, 'TMP-1', 12, 'Upgrade')"));
    // A shareholder whose codes are gone still shows.
    sql(QStringLiteral(
        "INSERT INTO regTFURegShareholders (npSno, cpLocCode, npCtrId, vfkRefNo, nApplTypeID, vFname) "
        "VALUES (13, 'LOC1', 1, 'OLD-REF', 13, 'NoCodes')"));
    // Of the four rows, 10 matches, 11 falls out by location and 12 by type. Row 13 is listed
    // although its reference is OLD-REF, so shareholders are matched by location, contractor and
    // type and not by reference.
    QCOMPARE(loaded(DetailTable::TempShareholders, key, QStringLiteral("vFname")),
             (QStringList{QStringLiteral("Here"), QStringLiteral("NoCodes")}));

    // Two Saves with the rows loaded copy nothing from the other location.
    for (int i = 0; i < 2; ++i) {
        DbError e;
        // Each round adds one new shareholder, which leaves two rows named New. The counts after
        // the loop look at the LOC2 row, which must still be there exactly once.
        QVERIFY2(save(key, someProfile(QStringLiteral("Rep")),
                      {{DetailTable::TempShareholders, {shareholder("New")}}}, nullptr, &e),
                 qPrintable(e.message()));
        QList<DetailRow> rows;
        QVERIFY(AppDetailTables(cnVEK()).load(DetailTable::TempShareholders, key, &rows, &e));
    }
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFURegShareholders WHERE vFname = 'Elsewhere'")),
             1);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFURegShareholders WHERE cpLocCode = 'LOC2'")),
             1);
    // Two rows are named New by now, so the lowest serial picks the one from the first save. It
    // must carry the reference of the key it was saved under, not the OLD-REF of its neighbour.
    QCOMPARE(sql(QStringLiteral("SELECT vfkRefNo FROM regTFURegShareholders WHERE vFname = 'New' AND npSno = "
                                "(SELECT MIN(npSno) FROM regTFURegShareholders WHERE vFname = 'New')"))
                 .toString(),
             QStringLiteral("TMP-1"));
}

void TestTempRegStore::aSecondApplicationOfTheContractorKeepsItsOwnProject()
{
    const AppDetailKey first = addApplication(1, 1, QStringLiteral("TMP-1"));
    const AppDetailKey second = addApplication(1, 2, QStringLiteral("TMP-2"));
    Connection& cn = cnVEK();
    const auto project = [](const QString& name) {
        return newRow({{QStringLiteral("vProjName"), name}, {QStringLiteral("nfkLocCode"), 901}});
    };
    const auto staff = [](const QString& name) { return newRow({{QStringLiteral("vStaffName"), name}}); };
    DbError e;
    // The project and staff rows go in with one save. The second application then does the same
    // with other names, so any mix-up between the two shows in the loaded lists.
    QVERIFY2(save(first, someProfile(QStringLiteral("Rep")),
                  {{DetailTable::TempProject, {project(QStringLiteral("Bridge"))}},
                   {DetailTable::TempStaff, {staff(QStringLiteral("Ann"))}}},
                  nullptr, &e),
             qPrintable(e.message()));
    QVERIFY2(save(second, someProfile(QStringLiteral("Rep")),
                  {{DetailTable::TempProject, {project(QStringLiteral("Dam"))}},
                   {DetailTable::TempStaff, {staff(QStringLiteral("Bob"))}}},
                  nullptr, &e),
             qPrintable(e.message()));
    // Saving the first again updates its own project only.
    QVERIFY2(save(first, someProfile(QStringLiteral("Rep")),
                  {{DetailTable::TempProject, {project(QStringLiteral("Bridge II"))}}}, nullptr, &e),
             qPrintable(e.message()));
    // "Bridge II" replaced "Bridge" although it was handed over as a new row, so an application
    // holds one project and a further one updates it.
    QCOMPARE(loaded(DetailTable::TempProject, first, QStringLiteral("vProjName")), QStringList{"Bridge II"});
    QCOMPARE(loaded(DetailTable::TempProject, second, QStringLiteral("vProjName")), QStringList{"Dam"});
    // The last save named no staff grid, and Ann is still there: a grid left out of the save keeps
    // its rows.
    QCOMPARE(loaded(DetailTable::TempStaff, first, QStringLiteral("vStaffName")), QStringList{"Ann"});
    QCOMPARE(loaded(DetailTable::TempStaff, second, QStringLiteral("vStaffName")), QStringList{"Bob"});
    // Three saves with a project leave two rows, one for each application.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTempregCtrprj")), 2);
    Q_UNUSED(cn);
}

void TestTempRegStore::aRefusedShareholderLeavesNothingAndASecondSaveInsertsNothing()
{
    const AppDetailKey key = addApplication(1, 1, QStringLiteral("TMP-1"));
    // From here on a shareholder row with 66 in nPerShares is refused by the database itself, so
    // the failure comes in the middle of the save and not from a check before it.
    test::refuseRows(QStringLiteral("regTFURegShareholders"), QStringLiteral("nPerShares"), 66);
    DetailRow refused = shareholder(QStringLiteral("Refused"));
    refused.values.insert(QStringLiteral("nPerShares"), 66);
    TempSaveRefusal why = TempSaveRefusal::None;
    DbError e;
    // The refused shareholder stands behind a banker and a shareholder that are fine on their own.
    // If the parts were committed one by one, those two and the profile would stay behind.
    QVERIFY(!save(key, someProfile(QStringLiteral("Rep")),
                  {{DetailTable::TempBankers, {banker(QStringLiteral("First Bank"))}},
                   {DetailTable::TempShareholders, {shareholder(QStringLiteral("Fine")), refused}}},
                  &why, &e));
    QCOMPARE(why, TempSaveRefusal::Database);
    QVERIFY(e);
    // Zero in all three tables shows that the whole file shares one transaction, the profile
    // included.
    for (const char* table : {"regTempregprofile", "regTFUregBank", "regTFURegShareholders"})
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0);

    // Without the refusal the same save lands once, and saving the reloaded rows again adds none.
    QVERIFY2(save(key, someProfile(QStringLiteral("Rep")),
                  {{DetailTable::TempBankers, {banker(QStringLiteral("First Bank"))}},
                   {DetailTable::TempShareholders, {shareholder(QStringLiteral("Fine"))}}},
                  &why, &e),
             qPrintable(e.message()));
    // The variable still held Database from the failed save, so this also shows that a successful
    // save sets the reason back to None.
    QCOMPARE(why, TempSaveRefusal::None);
    // With no grids given, only the profile is written. The counts below must stay at one banker
    // and one shareholder.
    QVERIFY2(save(key, someProfile(QStringLiteral("Rep")), {}, &why, &e), qPrintable(e.message()));
    QCOMPARE(number(QStringLiteral(
                 "SELECT COUNT(*) FROM regTFUregBank WHERE npApplTypeID = 13 AND vfkRefNo = 'TMP-1'")),
             1);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFURegShareholders")), 1);
    QCOMPARE(number(QStringLiteral("SELECT nNoOfShares FROM regTFURegShareholders")), 0);
}

void TestTempRegStore::aSaveForAnApplicationThatIsGoneIsRefused()
{
    const AppDetailKey key = addApplication(1, 1, QStringLiteral("TMP-1"));
    // The key was taken while the application existed and is used after it has gone, as happens
    // when a file stays open while someone else deletes it.
    sql(QStringLiteral("DELETE FROM regProcessing"));
    TempSaveRefusal why = TempSaveRefusal::None;
    DbError e;
    QVERIFY(!save(key, someProfile(QStringLiteral("Rep")),
                  {{DetailTable::TempShareholders, {shareholder("A")}}}, &why, &e));
    // The reason is its own value, apart from Database, so a caller can tell a vanished
    // application from a failed statement.
    QCOMPARE(why, TempSaveRefusal::ApplicationGone);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTempregprofile")), 0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFURegShareholders")), 0);
}

void TestTempRegStore::concurrentSavesLeaveOneProfileAndDistinctSerials()
{
    // The test needs several connections writing at the same moment, so it is skipped on any
    // engine but PostgreSQL.
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("several users at once need the server");
    constexpr int kFiles = 4;
    constexpr int kRounds = 4;
    QList<AppDetailKey> keys;
    // Each clerk gets a contractor of its own, 100 to 103, so these saves meet only in the tables
    // and in the handing out of serials.
    for (int w = 0; w < kFiles; ++w)
        keys << addApplication(100 + w, 1, QStringLiteral("TMP-%1").arg(w));
    const AppDetailKey shared = addApplication(200, 1, QStringLiteral("SHARED"));
    // Each worker builds its store on the connection it is given. Errors are collected as text and
    // checked afterwards, since QVERIFY returns without a value and cannot be used in a lambda
    // that returns a string.
    const QStringList failures = test::atOnce(kFiles, [&](Connection& connection, int w) {
        TempRegStore store(connection);
        QStringList out;
        for (int round = 0; round < kRounds; ++round) {
            const QString name = QStringLiteral("P%1-%2").arg(w).arg(round);
            DbError e;
            if (!store.save(keys.at(w), someProfile(name),
                            {{DetailTable::TempShareholders, {shareholder(name)}},
                             {DetailTable::TempStaff, {newRow({{QStringLiteral("vStaffName"), name}})}}},
                            {QStringLiteral("c"), {}}, nullptr, &e))
                out << e.message();
        }
        // Two of the clerks save one new file at once, each with shareholders of its own.
        if (w < 2 &&
            !store.save(shared, someProfile(QStringLiteral("S%1").arg(w)),
                        {{DetailTable::TempShareholders, {shareholder(QStringLiteral("S%1").arg(w))}}},
                        {QStringLiteral("c"), {}}, nullptr, nullptr))
            out << QStringLiteral("the shared file was refused");
        return out.join(u'\n');
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    // Four clerks with four rounds make 16 shareholders, and the shared file adds one from each of
    // two clerks: 18 rows. The next check wants 18 different serials, so no two clerks were given
    // the same number.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFURegShareholders")), kFiles * kRounds + 2);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT npSno) FROM regTFURegShareholders")),
             kFiles * kRounds + 2);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT npSno) FROM regTempregStaffreq")),
             kFiles * kRounds);
    // Both clerks found no profile for contractor 200 when they started or met the other's; either
    // way one row remains, while the shareholders of both are kept.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTempregprofile WHERE npCtrId = 200")), 1);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFURegShareholders WHERE npCtrId = 200")), 2);
    // Four contractors of their own plus the shared one give five profiles, however many rounds
    // were saved.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTempregprofile")), kFiles + 1);
}

VEK_TEST_MAIN(TestTempRegStore)
#include "tst_tempregstore.moc"
