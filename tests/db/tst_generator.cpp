#include "TestSupport.h"

#include "EvaluationRules.h"
#include "Generator.h"
#include "inspection/Evaluation.h"
#include "platform/db/Transaction.h"
#include "shell/VEKDatEnv.h"

#include <QSqlQuery>

using namespace vek;

class TestGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addEngines(); }
    void init() { test::useFreshDatabase(); }

    void fillsConsistentData();
    void refusesADatabaseWithApplications();
    void givesTheNewestTemporaryRegistrationsTheirMissingProfiles();
    void eachSectionIsFoundUnderItsOwnItemsAndSomeApplicationsPass();
    void theDataPassTheWindowsChecksAndNewRowsTakeFreeKeys_data();
    void theDataPassTheWindowsChecksAndNewRowsTakeFreeKeys();
    void anotherDatabaseOfTheServerHoldsNothingUp();
};

namespace {

qint64 count(const QString& sql)
{
    DbError e;
    const QVariant v = cnVEK().scalar(sql, {}, &e);
    if (e.isError())
        qWarning("%s", qPrintable(e.message()));
    return v.toLongLong();
}

qint64 indexCount()
{
    return count(test::currentEngine() == Engine::SQLite
                     ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index'")
                     : QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema()"));
}

// The temporary registrations' profiles whose codes their first Save accepts: a head-office
// country with a region of that country, a local-office region and a country of incorporation.
qint64 generatorProfilesASaveAccepts()
{
    return count(QStringLiteral(
        "SELECT COUNT(*) FROM regTempregprofile t JOIN Country h ON h.CountryCode = t.nCountryId_HO "
        "JOIN region hr ON hr.Region_Code = t.nRegionId_HO AND hr.Country_Code = t.nCountryId_HO "
        "JOIN region lr ON lr.Region_Code = t.nRegionID_LO JOIN Country i ON i.CountryCode = t.nCountryId"));
}

// Generates `applications` applications of `contractors` contractors into the test database.
bool generate(int contractors, int applications, DbError* e)
{
    GeneratorOptions options;
    options.contractors = contractors;
    options.applications = applications;
    return Generator(cnVEK(), options).run(nullptr, e);
}

// Gives the test a copy of an office of 20 contractors and 120 applications, generated once per
// engine into the first test's database that asks for it: the tests that read it see the same
// rows (the generator's seed is fixed), and each may write into its own copy.
void useGeneratedOffice()
{
    test::usePreparedDatabase(QStringLiteral("generated"), [] {
        DbError e;
        QVERIFY2(generate(20, 120, &e), qPrintable(e.message()));
    });
}

} // namespace

void TestGenerator::fillsConsistentData()
{
    const qint64 indexes = indexCount();
    GeneratorOptions options;
    options.contractors = 40;
    options.applications = 333; // not a multiple of the batch or statement size
    options.batchSize = 150;
    GeneratorCounts counts;
    DbError e;
    QVERIFY2(Generator(cnVEK(), options).run(&counts, &e), qPrintable(e.message()));

    QCOMPARE(counts.applications, 333);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regProcessing")), 333);
    // A contractor's first upgrading and first review carry its registration number: one
    // reference then serves both, each application still has its own firm row.
    QCOMPARE(count(QStringLiteral(
                 "SELECT COUNT(*) FROM (SELECT DISTINCT vCtrRefNo, npApplTypeId FROM regProcessing) "
                 "x")),
             333);
    QVERIFY(
        count(QStringLiteral("SELECT COUNT(*) FROM regProcessing p JOIN regContractors c ON c.vpRegNoId = "
                             "p.vCtrRefNo AND c.npCtrId = p.npCtrId WHERE p.npApplTypeId IN (12, 15)")) > 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regContractors")), counts.registrations);
    QCOMPARE(counts.registrations, 48); // every fifth contractor registered twice
    QVERIFY(count(QStringLiteral(
                "SELECT COUNT(*) FROM regContractors WHERE vpRegNoId LIKE '%/2' AND bActive = 0")) > 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses")), counts.statuses);
    // Every application was received once, and its history belongs to an application.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses WHERE npStatusCode = 11")), 333);
    QCOMPARE(
        count(QStringLiteral(
            "SELECT COUNT(*) FROM regAppStatuses s WHERE NOT EXISTS (SELECT 1 FROM regProcessing p "
            "WHERE p.cpLocCode = s.cpLocCode AND p.npCtrId = s.npCtrId AND p.npRegProcId = s.npRegProcId)")),
        0);
    // A contractor's first application is a first registration; only decided applications have a class.
    QCOMPARE(count(QStringLiteral(
                 "SELECT COUNT(*) FROM regProcessing WHERE npRegProcId = 1 AND npApplTypeId <> 11")),
             0);
    QCOMPARE(
        count(QStringLiteral(
            "SELECT COUNT(*) FROM regProcessing p WHERE nClassApproved IS NOT NULL AND NOT EXISTS "
            "(SELECT 1 FROM regAppStatuses s WHERE s.npCtrId = p.npCtrId AND s.npRegProcId = p.npRegProcId "
            "AND s.npStatusCode = 40)")),
        0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regFUStaff f JOIN regProcessing p ON p.vCtrRefNo = "
                                  "f.vfkRefNo AND p.npCtrId = f.npCtrId AND p.npApplTypeId = f.nfkApplID")),
             666);
    // What the management reports read: firm rows in regions, checklist answers with shortfalls,
    // file movements some not yet received, contractor status events, meetings matching the
    // decisions, and work opportunities.
    QCOMPARE(count(QStringLiteral(
                 "SELECT COUNT(*) FROM regfUDtls f JOIN region r ON r.Region_Code = f.nRegionID")),
             333);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regAppChkLstDtls")), counts.checklist);
    QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM regAppChkLstDtls WHERE bSubmitted = 0")) > 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regFileMvmtDtls")), counts.movements);
    QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM regFileMvmtDtls WHERE dRecd_Date IS NULL")) > 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regFileMvmtDtls m JOIN Employee e ON e.Emp_Code = "
                                  "m.nfkSentto JOIN regDocTypes d ON d.npDocumentId = m.nDocumentID")),
             counts.movements);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT npCtrStatusID) FROM regCtrStatuses")), 4);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regCtrStatuses")), counts.statusEvents);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM rndarfWkopp")), counts.opportunities);
    QVERIFY(counts.opportunities > 0);
    // A meeting row for each decision at 30 (management) and 40 (board), on the decision's date,
    // and the meeting it names.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regMBMeetDtls")), counts.meetings);
    QCOMPARE(count(QStringLiteral(
                 "SELECT COUNT(*) FROM regAppStatuses s WHERE s.npStatusCode IN (30, 40) AND NOT "
                 "EXISTS (SELECT 1 FROM regMBMeetDtls m WHERE m.nCtrId = s.npCtrId AND "
                 "m.nRegProcID = s.npRegProcId AND m.dMeetDate = s.dStatus_date AND m.cpMeetType = "
                 "CASE s.npStatusCode WHEN 30 THEN 'M' ELSE 'B' END)")),
             0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses WHERE npStatusCode IN (30, 40)")),
             counts.meetings);
    QCOMPARE(count(QStringLiteral(
                 "SELECT COUNT(*) FROM regMBMeetDtls d WHERE NOT EXISTS (SELECT 1 FROM regMBMeet m "
                 "WHERE m.cpLocCode = d.cpLocCode AND m.dMeetDate = d.dMeetDate AND m.cpMeetType = "
                 "d.cpMeetType)")),
             0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regFUEquip")),
             999); // two of plant, one of safety gear
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regfUDtls")), 333);
    // Every detail table holds rows of every application, under its key.
    for (const auto& [table, ref, type] : QList<std::tuple<QString, QString, QString>>{
             {QStringLiteral("regTFUregBank"), QStringLiteral("vfkRefNo"), QStringLiteral("npApplTypeID")},
             {QStringLiteral("regFUBusLocDtls"), QStringLiteral("vRefNo"), QStringLiteral("nfkApplID")},
             {QStringLiteral("regFUFinStatus"), QStringLiteral("vfkRefNo"), QStringLiteral("nfkApplId")},
             {QStringLiteral("regFUFAssets"), QStringLiteral("vfkRefNo"), QStringLiteral("nfkApplID")},
             {QStringLiteral("regFUOffNService"), QStringLiteral("vfkRefNo"), QStringLiteral("nfkApplId")},
             {QStringLiteral("regFUReferees"), QStringLiteral("vfkRefNo"), QStringLiteral("nfkApplId")},
             {QStringLiteral("regFUSemDtls"), QStringLiteral("vfkRefNo"), QStringLiteral("nfkApplId")},
             {QStringLiteral("regFUFirmexp"), QStringLiteral("vpRefNo"), QStringLiteral("nfkApplId")}})
        QVERIFY2(
            count(QStringLiteral("SELECT COUNT(*) FROM regProcessing p WHERE NOT EXISTS (SELECT 1 FROM %1 d "
                                 "WHERE d.cpLocCode = p.cpLocCode AND d.%2 = p.vCtrRefNo AND d.%3 = "
                                 "p.npApplTypeId)")
                      .arg(table, ref, type)) == 0,
            qPrintable(table));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regFUFinStatus")), 666);
    // A foreign contractor's temporary registration has its company profile, one per contractor;
    // no other contractor has one.
    QVERIFY(counts.tempProfiles > 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regTempregprofile")), counts.tempProfiles);
    QCOMPARE(generatorProfilesASaveAccepts(), counts.tempProfiles);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT npCtrId) FROM regProcessing WHERE npApplTypeId = "
                                  "13 AND nCategoryId = 2")),
             counts.tempProfiles);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regTempregprofile t WHERE NOT EXISTS (SELECT 1 FROM "
                                  "regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId "
                                  "AND p.npApplTypeId = 13 AND p.nCategoryId = 2)")),
             0);
    // Every director of a temporary application has the biodata its window asks for, the technical
    // director of every other application his, found qualified; no other shareholder has any.
    const qint64 tempDirectors =
        count(QStringLiteral("SELECT COUNT(*) FROM regTFURegShareholders WHERE nApplTypeID = 13"));
    QVERIFY(tempDirectors > 0);
    QCOMPARE(
        count(QStringLiteral("SELECT COUNT(*) FROM regPBDtls b JOIN regTFURegShareholders s ON s.npSno = "
                             "b.npSno AND s.vfkRefNo = b.vfkRefNo AND s.nApplTypeID = 13 WHERE "
                             "b.vHouseNo IS NOT NULL AND b.vStreet IS NOT NULL AND b.vPoBoxNo IS NOT NULL "
                             "AND b.nRACity IS NOT NULL AND b.nPoCityId IS NOT NULL")),
        tempDirectors);
    const qint64 localDirectors = count(QStringLiteral(
        "SELECT COUNT(*) FROM regTFURegShareholders WHERE nApplTypeID <> 13 AND cTechDir = 'Y'"));
    QCOMPARE(count(QStringLiteral(
                 "SELECT COUNT(*) FROM regPBDtls b JOIN regTFURegShareholders s ON s.npSno = "
                 "b.npSno AND s.vfkRefNo = b.vfkRefNo AND s.nApplTypeID <> 13 AND s.cTechDir = 'Y' "
                 "WHERE b.cQualified = 'Y' AND b.nRACity IS NOT NULL AND b.nPoCityId IS NOT NULL")),
             localDirectors);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regPBDtls")), tempDirectors + localDirectors);
    QCOMPARE(counts.otherDetails, 9 * 333 + tempDirectors + localDirectors);
    // The tables kept outside the system: currencies and a factor row of each tag per class.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regCurrMast")), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Country_Currency WHERE Country_Curr_Code = 1")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regFinExpCal f JOIN regContrClass c ON c.npClassId = "
                                  "f.nfkClassId")),
             2 * count(QStringLiteral("SELECT COUNT(*) FROM regContrClass")));
    // The indexes set aside for the load are all back.
    QCOMPARE(indexCount(), indexes);
    // The planner has statistics of the loaded tables.
    QVERIFY(
        count(cnVEK().engine() == Engine::SQLite
                  ? QStringLiteral("SELECT COUNT(*) FROM sqlite_stat1 WHERE lower(tbl) = 'regappstatuses'")
                  : QStringLiteral("SELECT COUNT(*) FROM pg_stats WHERE tablename = 'regappstatuses'")) > 0);
}

void TestGenerator::refusesADatabaseWithApplications()
{
    DbError e;
    QVERIFY2(generate(5, 10, &e), qPrintable(e.message()));
    QVERIFY(!generate(5, 10, &e));
    QCOMPARE(e.kind, DbErrorKind::Invalid);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regProcessing")), 10);
}

void TestGenerator::givesTheNewestTemporaryRegistrationsTheirMissingProfiles()
{
    DbError e;
    QVERIFY2(generate(40, 333, &e), qPrintable(e.message()));
    const QString foreign = QStringLiteral(
        "SELECT DISTINCT npCtrId FROM regProcessing WHERE cpLocCode = 'HQ' AND npApplTypeId = 13 AND "
        "nCategoryId = 2 ORDER BY npCtrId DESC");
    QList<qint64> contractors;
    {
        QSqlQuery q(cnVEK().database());
        QVERIFY(cnVEK().exec(q, foreign));
        while (q.next())
            contractors << q.value(0).toLongLong();
    }
    QVERIFY2(contractors.size() >= 4, qPrintable(QString::number(contractors.size())));
    // A database generated before the profiles were written, but for the newest contractor's.
    QVERIFY(cnVEK().exec(QStringLiteral("DELETE FROM regTempregprofile WHERE npCtrId <> ?"),
                         {contractors.at(0)}));
    const auto profiled = [](qint64 ctr) {
        return count(
            QStringLiteral("SELECT COUNT(*) FROM regTempregprofile WHERE cpLocCode = 'HQ' AND npCtrId = %1")
                .arg(ctr));
    };

    int written = -1;
    QVERIFY2(
        Generator::addTempProfiles(cnVEK(), QStringLiteral("HQ"), QStringLiteral("bench"), 2, &written, &e),
        qPrintable(e.message()));
    QCOMPARE(written, 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regTempregprofile")), 3);
    // The newest two without one, each once; the one that had a profile keeps it alone.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(profiled(contractors.at(i)), 1);
    QCOMPARE(profiled(contractors.at(3)), 0);
    // Shaped as the generator writes them: a foreign head office and a local office in a region.
    QCOMPARE(
        count(QStringLiteral(
                  "SELECT COUNT(*) FROM regTempregprofile t JOIN Region r ON r.Region_Code = t.nRegionID_LO "
                  "WHERE t.npCtrId = %1 AND t.nCountryId_HO = 2 AND t.nCountryId = 2 AND t.vRepName = "
                  "'Representative %1' AND t.vfkUserId = 'bench' AND t.dCertCompDate IS NOT NULL "
                  "AND t.dLast_Update_date IS NOT NULL")
                  .arg(contractors.at(1))),
        1);

    // The rest, and then nothing more to give.
    QVERIFY2(Generator::addTempProfiles(cnVEK(), QStringLiteral("HQ"), QStringLiteral("bench"), 1000,
                                        &written, &e),
             qPrintable(e.message()));
    QCOMPARE(written, int(contractors.size()) - 3);
    QVERIFY2(Generator::addTempProfiles(cnVEK(), QStringLiteral("HQ"), QStringLiteral("bench"), 1000,
                                        &written, &e),
             qPrintable(e.message()));
    QCOMPARE(written, 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regTempregprofile")), qint64(contractors.size()));
    QCOMPARE(generatorProfilesASaveAccepts(), qint64(contractors.size()));
}

// The findings of every application are under the items of their own sections (staff under
// positions, plant, safety gear and office space under theirs), so the evaluation measures them:
// some applications are recommended a class, the others fail for what they lack.
void TestGenerator::eachSectionIsFoundUnderItsOwnItemsAndSomeApplicationsPass()
{
    useGeneratedOffice();
    if (QTest::currentTestFailed())
        return;
    DbError e;
    const auto under = [](const QString& table, const QString& column, int group) {
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 x JOIN regCritGrpDtl i ON i.npCritDtlID = x.%2"
                                    " WHERE i.nfkCritGrpId = %3")
                         .arg(table, column)
                         .arg(group));
    };
    QCOMPARE(under(QStringLiteral("regFUStaff"), QStringLiteral("nfkPosition"), 34), 240);
    QCOMPARE(under(QStringLiteral("regFUEquip"), QStringLiteral("nCritGrpDtlID"), 35), 240);
    QCOMPARE(under(QStringLiteral("regFUEquip"), QStringLiteral("nCritGrpDtlID"), 37), 120);
    QCOMPARE(
        count(QStringLiteral("SELECT COUNT(*) FROM regFUEquip WHERE vEqpType = '%1'").arg(kSafetyGearType)),
        120);
    QCOMPARE(under(QStringLiteral("regFUOffNService"), QStringLiteral("nCritGrpDtlID"), 39), 120);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM regFUOffNService WHERE nActualSize = nSize")), 120);

    QSqlQuery q(cnVEK().database());
    QVERIFY(cnVEK().exec(
        q,
        QStringLiteral("SELECT cpLocCode, npCtrId, npRegProcId, vCtrRefNo, npApplTypeId, nCategoryId,"
                       " nClassApplied, nTypeId FROM regProcessing WHERE npApplTypeId IN (11, 12, 15)"),
        {}, &e));
    QList<EvaluationInput> inputs;
    while (q.next())
        inputs.append({q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                       q.value(3).toString().trimmed(), q.value(4).toLongLong(), q.value(5).toLongLong(),
                       q.value(6).toLongLong(), q.value(7).toLongLong(), 2026});
    q.finish();
    QVERIFY(inputs.size() > 50);
    int recommended = 0;
    for (const EvaluationInput& in : std::as_const(inputs)) {
        EvaluateApplication engine(cnVEK(), in);
        EvaluationResult r;
        QVERIFY2(engine.run(&r, &e), qPrintable(e.message()));
        recommended += r.recommendedClass != 0;
    }
    QVERIFY2(recommended * 4 >= inputs.size() && recommended < inputs.size(),
             qPrintable(QStringLiteral("%1 of %2 recommended a class").arg(recommended).arg(inputs.size())));
}

void TestGenerator::theDataPassTheWindowsChecksAndNewRowsTakeFreeKeys_data()
{
    QTest::addColumn<QString>("offending"); // a count of generated rows a window would refuse
    QTest::newRow("an application named otherwise than its registered firm")
        << "SELECT COUNT(*) FROM regProcessing a JOIN regContractors c ON c.npCtrId = a.npCtrId "
           "WHERE a.vAppName <> c.vCtrName";
    QTest::newRow("key staff without nationality")
        << "SELECT COUNT(*) FROM regFUStaff WHERE nCountryId IS NULL";
    QTest::newRow("a region without a country") << "SELECT COUNT(*) FROM region WHERE Country_Code IS NULL";
    QTest::newRow("a company profile without status, certificate or date")
        << "SELECT COUNT(*) FROM regfUDtls WHERE vCompRegStatus IS NULL OR vCertIncNo IS NULL OR "
           "dDateOfIncorp IS NULL";
    QTest::newRow("an upgrading or review without its class, licence or place")
        << "SELECT COUNT(*) FROM regfUDtls p JOIN regProcessing a ON a.npCtrId = p.npCtrId AND "
           "a.vCtrRefNo = p.vpRefNo AND a.npApplTypeId = p.nfkApplID WHERE a.npApplTypeId IN (12, 15) AND "
           "(p.nUpgrdClass IS NULL OR p.vBusLicNo IS NULL OR p.vPlaceissued IS NULL)";
    QTest::newRow("a temporary registration without its project")
        << "SELECT COUNT(*) FROM regProcessing a WHERE a.npApplTypeId = 13 AND NOT EXISTS (SELECT 1 FROM "
           "regTempregCtrprj p WHERE p.cpLocCode = a.cpLocCode AND p.npCtrId = a.npCtrId AND "
           "p.npRegProcId = a.npRegProcId AND p.vProjName IS NOT NULL AND p.dProjExpDate > p.dProjStDate)";
    QTest::newRow("a temporary registration of a local contractor")
        << "SELECT COUNT(*) FROM regProcessing WHERE npApplTypeId = 13 AND nCategoryId <> 2";
}

// What a clerk meets first in a generated office: the rows each window loads pass its checks, and
// the first new experience condition, criteria item and qualification take keys of their own
// (the generator gives keys of its own to tables whose keys the database counts).
void TestGenerator::theDataPassTheWindowsChecksAndNewRowsTakeFreeKeys()
{
    QFETCH(QString, offending);
    useGeneratedOffice();
    if (QTest::currentTestFailed())
        return;
    DbError e;
    QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM regProcessing WHERE npApplTypeId = 13")) > 0);
    QCOMPARE(count(offending), qint64(0));

    const QList<std::pair<QString, QVariantList>> firstRows = {
        {QStringLiteral("INSERT INTO regIndExp (cpLocCode, nSymbolID1, nSymbolVal1) VALUES (?, 1, 3)"),
         {QStringLiteral("HQ")}},
        {QStringLiteral(
             "INSERT INTO regCritGrpDtl (cpLocCode, nfkCritGrpId, vCritDetlDesc) VALUES (?, 34, ?)"),
         {QStringLiteral("HQ"), QStringLiteral("Planner")}},
        {QStringLiteral("INSERT INTO regProfessional_Qualif (cpLocCode, vProf_Qualify_Name) VALUES (?, "
                        "'Degree in Law')"),
         {QStringLiteral("HQ")}}};
    for (const auto& [sql, values] : firstRows)
        QVERIFY2(cnVEK().exec(sql, values, &e), qPrintable(e.message()));
}

VEK_TEST_MAIN(TestGenerator)
// A session of another database of the server that holds the server's shared catalogs (as an
// ANALYZE or VACUUM there does) does not hold a generation up past the time the program waits for
// a lock: the office's own tables are analyzed at the end, and only they.
void TestGenerator::anotherDatabaseOfTheServerHoldsNothingUp()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("the server's shared catalogs are PostgreSQL's");
    Connection* other = test::postgresAdmin(); // on the server's own database
    const Transaction holding(*other);
    QVERIFY(holding.isActive());
    DbError e;
    QVERIFY2(
        other->exec(QStringLiteral("LOCK TABLE pg_catalog.pg_authid IN SHARE UPDATE EXCLUSIVE MODE"), {}, &e),
        qPrintable(e.message()));
    QVERIFY2(generate(5, 20, &e), qPrintable(e.message()));
    QVERIFY(count(QStringLiteral("SELECT reltuples FROM pg_class WHERE relname = 'regprocessing' AND "
                                 "relnamespace = current_schema()::regnamespace")) > 0);
}

#include "tst_generator.moc"
