// The biodata store without a window: the grid checks, finding the application and its persons,
// saving a person with the grids in one transaction, deleting, and two users saving at once.

#include "BiodataFixture.h"
#include "RightsRecord.h"
#include "TestSupport.h"

#include "biodata/BiodataStore.h"
#include "biodata/BiodataTexts.h"
#include "platform/db/Transaction.h"
#include "shell/clsLOV.h"

#include <QMutex>
#include <QSqlQuery>
#include <QThread>

using namespace vek;
using namespace vek::test::biodata;
namespace t = vek::xtext::biodata;

namespace {

// The reference, location and centre number are fixed, so only the person's number varies between
// keys. The key carries no person kind: the delete test builds staff keys with it too, passing 201
// and 202, and the store's PersonKind decides which tables are meant.
BiodataKey directorKey(qint64 sno = 101)
{
    return {QStringLiteral("LOC1"), 7, QStringLiteral("REF/1"), sno};
}

// Birth place, telephone, passport number, permit number and issue place are deliberately not set
// here, because the double-save test checks what an unset text and an unset city turn into. The
// spaces around the house number serve the trimming check there, which expects "12" in the table.
// Filling in any of these fields would empty those checks of meaning.
DirectorBiodata director()
{
    DirectorBiodata d;
    d.birthDate = QDate(1970, 3, 4);
    d.countryId = kArland;
    d.houseNo = QStringLiteral(" 12 ");
    d.street = QStringLiteral("Main Street");
    d.raCountryId = kArland;
    d.raCityId = kArlandHill;
    d.poBoxNo = QStringLiteral("PO 9");
    d.poCountryId = kBorland;
    d.poCityId = kBorlandPort;
    d.passIssue = QDate(2020, 1, 1);
    d.passValid = QDate(2030, 1, 1);
    d.qualified = true;
    return d;
}

// The missing row number marks the row as new, so a save inserts it; rows that come from loadGrid
// carry their number and are updated instead. The default dates are in order, so a test that does
// not care about dates gets a row that passes checkGridRow.
BiodataGridRow gridRow(const QStringList& texts, const QDate& from = QDate(2001, 1, 1),
                       const QDate& to = QDate(2002, 1, 1))
{
    return {std::nullopt, from, to, texts};
}

} // namespace

class TestBiodataStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addEngines(); }
    // Qt Test calls this before each test function and before each data row, so every test starts
    // from the seeded rows alone. The exact row counts in the tests rely on that, and no test may
    // build on what another has stored.
    void init()
    {
        test::useFreshDatabase();
        m_clerk = test::signInAsAClerk(QStringLiteral("LOC1"));
        seed();
    }

    void gridRowChecks_data();
    void gridRowChecks();
    void theApplicationIsFoundAtTheLocationWhateverTheCase();
    void theReferenceListOffersTheLocationsLocalApplications();
    void personsJoinTheirNonNullNameParts();
    void aDirectorSavedTwiceIsOneRowWithNAForEmptyOptionalTexts();
    void newGridRowsGetTheKeyAndAuditAndLoadedRowsKeepTheirKeys();
    void aRefusedWorkRowLeavesNothingOfTheSaveStored();
    void deleteRemovesTheThreeKindsOfRowsOfThatPersonOnly();
    void aGridRowDeleteTakesThatRowOnly();
    void twoUsersSavingTheSameNewPersonLeaveOneRow();
    // Last: what the suite's tests made the program write uses each right it proves.
    void theRightsItsPathsNeedAreUsed();

private:
    QString m_clerk; // the user id the program is signed in as, which his saves carry
};

void TestBiodataStore::gridRowChecks_data()
{
    // The grid travels as an int and is cast back in gridRowChecks, which spares the enum a
    // metatype declaration.
    QTest::addColumn<int>("grid");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("message"); // empty: the row passes
    // Columns count across the whole grid row: 0 is the from date, 1 the to date, and the texts
    // start at 2. A blank institution, the first text, is therefore expected at 2, and blank
    // duties, the third text of a work row, at 4. For a passing row the value is a filler that is
    // not compared.
    QTest::addColumn<int>("column");

    const QDate a(2001, 1, 1), b(2002, 1, 1);
    const int tr = int(BiodataGrid::Training), wk = int(BiodataGrid::Work);
    const QStringList fullTr{QStringLiteral("Poly"), QStringLiteral("Diploma")};
    const QStringList fullWk{QStringLiteral("Acme"), QStringLiteral("Foreman"), QStringLiteral("Sites")};
    QTest::newRow("from before to passes") << tr << a << b << fullTr << QString() << 0;
    // The from date must be strictly earlier than the to date; a row that starts and ends on the
    // same day is refused, and the to column is the one reported.
    QTest::newRow("equal dates are refused") << tr << a << a << fullTr << t::kDatesOrder << 1;
    QTest::newRow("from after to is refused") << wk << b << a << fullWk << t::kDatesOrder << 1;
    QTest::newRow("an empty from skips the comparison") << tr << QDate() << a << fullTr << QString() << 0;
    QTest::newRow("an empty to skips the comparison") << wk << b << QDate() << fullWk << QString() << 0;
    // Both texts are empty here as well, yet only the date order is expected, which pins the dates
    // as the first check.
    QTest::newRow("dates come before the texts")
        << tr << b << a << QStringList{QString(), QString()} << t::kDatesOrder << 1;
    // Institution and certificate are both blank, and the expected answer names the certificate
    // alone, at column 3. The last text is thus checked before the earlier ones. Its two spaces
    // also show that whitespace counts as blank.
    QTest::newRow("a blank certificate is listed first")
        << tr << a << b << QStringList{QString(), QStringLiteral("  ")}
        << t::kFieldsBlank + QStringLiteral("\n\n") + t::kCertificateField << 3;
    QTest::newRow("a blank institution")
        << tr << a << b << QStringList{QStringLiteral(" "), QStringLiteral("D")} << t::kInstitutionBlank << 2;
    // All three work texts are blank, but only the duties are reported, at column 4. The employer
    // and position messages appear only when the duties are filled, as in the next two rows.
    QTest::newRow("blank duties are listed first")
        << wk << a << b << QStringList{QString(), QString(), QString()}
        << t::kFieldsBlank + QStringLiteral("\n\n") + t::kDutiesField << 4;
    QTest::newRow("a blank employer")
        << wk << a << b << QStringList{QString(), QStringLiteral("P"), QStringLiteral("D")}
        << t::kEmployerBlank << 2;
    QTest::newRow("a blank position")
        << wk << a << b << QStringList{QStringLiteral("E"), QString(), QStringLiteral("D")}
        << t::kPositionBlank << 3;
}

void TestBiodataStore::gridRowChecks()
{
    QFETCH(int, grid);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, texts);
    QFETCH(QString, message);
    QFETCH(int, column);
    const auto problem = checkGridRow(BiodataGrid(grid), {std::nullopt, from, to, texts});
    // No problem is mapped to an empty string, so passing and failing rows share one comparison. A
    // row that is unexpectedly refused, or unexpectedly accepted, already stops here, before its
    // column is looked at.
    QCOMPARE(problem ? problem->message : QString(), message);
    if (problem) {
        QCOMPARE(problem->column, column);
        // The list of blank fields shows under the program's title, the other checks under the window's.
        QCOMPARE(problem->titled, !message.startsWith(t::kFieldsBlank));
    }
}

void TestBiodataStore::theApplicationIsFoundAtTheLocationWhateverTheCase()
{
    BiodataStore store(cnVEK(), PersonKind::Director);
    // The search text has surrounding spaces and lower case. The checks below expect the reference
    // as it is stored, "REF/1", and not as it was typed.
    const auto found = store.findApplication(QStringLiteral("LOC1"), QStringLiteral(" ref/1 "));
    QVERIFY(found);
    QCOMPARE(found->ctrId, 7);
    QCOMPARE(found->refNo, QStringLiteral("REF/1"));
    QCOMPARE(found->appName, QStringLiteral("Acme Builders"));
    DbError e;
    // An empty result can mean no such application or a failed query. The error object tells them
    // apart, so it has to stay unset when the reference is simply not found.
    QVERIFY(!store.findApplication(QStringLiteral("LOC1"), QStringLiteral("REF/3"), &e));
    QVERIFY(!e);
    // A temporary registration is not offered in the list but is found when searched.
    QVERIFY(store.findApplication(QStringLiteral("LOC1"), QStringLiteral("REF/2")));
}

void TestBiodataStore::theReferenceListOffersTheLocationsLocalApplications()
{
    QSqlQuery q(cnVEK().database());
    DbError e;
    QVERIFY(cnVEK().exec(q, BiodataStore::referenceListSql(), {QStringLiteral("LOC1")}, &e));
    QStringList refs;
    while (q.next())
        refs << q.value(0).toString();
    QCOMPARE(refs, QStringList{QStringLiteral("REF/1")});
}

void TestBiodataStore::personsJoinTheirNonNullNameParts()
{
    BiodataStore store(cnVEK(), PersonKind::Director);
    const BoundApplication app{QStringLiteral("LOC1"), 7, QStringLiteral("REF/1"), QString()};
    QList<PersonRow> persons;
    QVERIFY(store.listPersons(app, &persons));
    QCOMPARE(persons.size(), 2);
    QCOMPARE(persons.at(0).name, QStringLiteral("Ada B Cole"));
    // The name has a single space between its two parts: a part that is missing must not leave a
    // second separator behind.
    QCOMPARE(persons.at(1).name, QStringLiteral("Dan Eve"));
    QVERIFY(persons.at(0).techDir); // " y " counts
    QVERIFY(!persons.at(1).techDir);
    QCOMPARE(persons.at(0).perShares, QStringLiteral("60"));
    QCOMPARE(persons.at(1).countryId, kBorland);
    // The pick list reads the same names.
    QSqlQuery q(cnVEK().database());
    QVERIFY(cnVEK().exec(q, store.personListSql(), BiodataStore::personListValues(app)));
    // Two steps forward land on the second person, so the columns read next are his: the name
    // first, then his number.
    QVERIFY(q.next() && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Dan Eve"));
    QCOMPARE(q.value(1).toLongLong(), 102);

    BiodataStore staff(cnVEK(), PersonKind::Staff);
    // The list still holds the two directors from the call above. The expected size of 2 holds
    // only if listPersons replaces the contents of the list; appending would give 4.
    QVERIFY(staff.listPersons(app, &persons));
    QCOMPARE(persons.size(), 2);
    QCOMPARE(persons.at(1).name, QStringLiteral("Gus Hall"));
}

void TestBiodataStore::aDirectorSavedTwiceIsOneRowWithNAForEmptyOptionalTexts()
{
    // Another clerk saved the director first; the clerk signed in saves him again.
    DbError e;
    // The first save goes through a separate connection and under another user id. The store used
    // for the second save has never loaded this person, so the save itself has to cope with a row
    // that already exists.
    QVERIFY2(BiodataStore(test::testStatementsConnection(), PersonKind::Director)
                 .saveDirector(directorKey(), director(), {}, {}, QStringLiteral("CLERK0"), &e),
             qPrintable(e.message()));
    BiodataStore store(cnVEK(), PersonKind::Director);
    DirectorBiodata second = director();
    second.street = QStringLiteral("Second Street");
    second.qualified = false;
    QVERIFY2(store.saveDirector(directorKey(), second, {}, {}, m_clerk, &e), qPrintable(e.message()));
    QCOMPARE(rows(QStringLiteral("regPBDtls")), 1);
    // The row carries the id of whoever saved last, so CLERK0 must be gone after the second save.
    QCOMPARE(sql(QStringLiteral("SELECT vfkUserId FROM regPBDtls")).toString(), m_clerk);
    QCOMPARE(sql(QStringLiteral("SELECT vHouseNo FROM regPBDtls")).toString(), QStringLiteral("12"));

    DirectorBiodata back;
    bool found = false;
    QVERIFY(store.loadDirector(directorKey(), &back, &found));
    QVERIFY(found);
    QCOMPARE(back.street, QStringLiteral("Second Street"));
    QCOMPARE(back.birthPlace, t::kNA);
    QCOMPARE(back.telNo, t::kNA);
    QCOMPARE(back.passportNo, t::kNA);
    QCOMPARE(back.permitNo, t::kNA);
    QCOMPARE(back.birthDate, QDate(1970, 3, 4));
    QCOMPARE(back.poCityId, kBorlandPort);
    QVERIFY(!back.issuePlace); // none chosen: NULL, not 0
    QVERIFY(sql(QStringLiteral("SELECT nIssuePlace FROM regPBDtls")).isNull());
    // The flag is stored as a letter. The first save had it true, so reading N also shows that the
    // second save replaced it.
    QCOMPARE(sql(QStringLiteral("SELECT cQualified FROM regPBDtls")).toString(), QStringLiteral("N"));
}

void TestBiodataStore::newGridRowsGetTheKeyAndAuditAndLoadedRowsKeepTheirKeys()
{
    // A training row of the staff member stored under another reference shows in the staff grid.
    sql(QStringLiteral(
        "INSERT INTO regStaffTrgDet (cpLocCode, npCtrId, vfkRefNo, nfkShareID, dFromDate, dToDate,"
        " vInstName, vCertAward, vfkUserId) VALUES ('LOC1', 7, 'OLD/9', 201, '1990-01-01',"
        " '1991-01-01', 'Old School', 'Old Cert', 'old')"));
    BiodataStore store(cnVEK(), PersonKind::Staff);
    const BiodataKey key{QStringLiteral("LOC1"), 7, QStringLiteral("REF/1"), 201};
    QList<BiodataGridRow> loaded;
    QVERIFY(store.loadGrid(BiodataGrid::Training, key, &loaded));
    QCOMPARE(loaded.size(), 1);
    // Only the text changes; the row number from the load stays in place, and that is what makes
    // the save update this row and not add another.
    loaded[0].texts[1] = QStringLiteral("New Cert");

    // One change list mixes both cases: the loaded row is updated by its number, and the new row,
    // which has none, is inserted with the key of the save.
    BiodataStore::GridChanges training{
        {loaded.at(0), gridRow({QStringLiteral(" Poly "), QStringLiteral("Dip")})}};
    BiodataStore::GridChanges work{{gridRow(
        {QStringLiteral("Acme"), QStringLiteral("Foreman"), QStringLiteral("Sites")}, QDate(), QDate())}};
    StaffBiodata s;
    s.yrsExp = 12;
    DbError e;
    QVERIFY2(store.saveStaff(key, s, training, work, m_clerk, &e), qPrintable(e.message()));

    // The save runs under REF/1, but the loaded row must keep OLD/9. An update that rewrote the
    // key columns would move old rows to the current application.
    QCOMPARE(
        sql(QStringLiteral("SELECT vfkRefNo FROM regStaffTrgDet WHERE vInstName = 'Old School'")).toString(),
        QStringLiteral("OLD/9"));
    QCOMPARE(sql(QStringLiteral("SELECT vCertAward FROM regStaffTrgDet WHERE vInstName = 'Old School'"))
                 .toString(),
             QStringLiteral("New Cert"));
    QSqlQuery q(cnVEK().database());
    QVERIFY(cnVEK().exec(
        q, QStringLiteral("SELECT cpLocCode, npCtrId, vfkRefNo, nfkShareID, vfkUserId,"
                          " dLast_Update_date, vInstName FROM regStaffTrgDet WHERE vInstName = 'Poly'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("LOC1"));
    QCOMPARE(q.value(1).toLongLong(), 7);
    QCOMPARE(q.value(2).toString(), QStringLiteral("REF/1"));
    QCOMPARE(q.value(3).toLongLong(), 201);
    QCOMPARE(q.value(4).toString(), m_clerk);
    // The audit value is a plain date: it reads back as today at midnight, with no time of day.
    QCOMPARE(toDateTime(q.value(5)), QDateTime(QDate::currentDate(), QTime(0, 0)));
    // Empty dates are stored as no date.
    QVERIFY(sql(QStringLiteral("SELECT dFromDate FROM regStaffWrkExp WHERE vEmployer = 'Acme'")).isNull());
    QCOMPARE(
        rows(QStringLiteral("regStaffWrkExp"), QStringLiteral("vfkRefNo = 'REF/1' AND nfkShareID = 201")), 1);
}

void TestBiodataStore::aRefusedWorkRowLeavesNothingOfTheSaveStored()
{
    // Only inserts into the directors' work table are refused, so the failure comes from the work
    // rows while the person and training rows of the same save are acceptable by themselves.
    refuseInserts(QStringLiteral("regPBWorkexp"));
    BiodataStore store(cnVEK(), PersonKind::Director);
    BiodataStore::GridChanges training{{gridRow({QStringLiteral("Poly"), QStringLiteral("Dip")})}};
    BiodataStore::GridChanges work{
        {gridRow({QStringLiteral("Acme"), QStringLiteral("Boss"), QStringLiteral("All")})}};
    DbError e;
    QVERIFY(!store.saveDirector(directorKey(), director(), training, work, m_clerk, &e));
    // The text comes from the refusal set up above, which shows that the save failed for that
    // reason and not for some other.
    QVERIFY(e.text.contains(QStringLiteral("refused by the test")));
    // Both counts are zero because the person and both grids share one transaction: a failure in
    // any of them undoes the rest.
    QCOMPARE(rows(QStringLiteral("regPBDtls")), 0);
    QCOMPARE(rows(QStringLiteral("regPBTrgDtls")), 0);
    // The same save without work rows lands.
    QVERIFY2(store.saveDirector(directorKey(), director(), training, {}, m_clerk, &e),
             qPrintable(e.message()));
    QCOMPARE(rows(QStringLiteral("regPBTrgDtls")), 1);
}

void TestBiodataStore::deleteRemovesTheThreeKindsOfRowsOfThatPersonOnly()
{
    // Both kinds run in the same database without a reset between them. That works because each
    // kind has its own tables, taken from biodataTables.
    for (PersonKind kind : {PersonKind::Director, PersonKind::Staff}) {
        const BiodataTables& tb = biodataTables(kind);
        // Person a is deleted and person b, saved with the same kinds of rows under the same
        // application, is the control that must survive.
        const qint64 a = kind == PersonKind::Director ? 101 : 201;
        const qint64 b = kind == PersonKind::Director ? 102 : 202;
        BiodataStore store(cnVEK(), kind);
        DbError e;
        // Nobody has been saved for this kind yet, so the delete reports NoRow, an outcome of its
        // own beside Deleted.
        QCOMPARE(store.deletePerson(directorKey(a), {}, {}, &e), BiodataStore::DeleteOutcome::NoRow);
        for (qint64 sno : {a, b}) {
            const BiodataKey key{QStringLiteral("LOC1"), 7, QStringLiteral("REF/1"), sno};
            BiodataStore::GridChanges training{{gridRow({QStringLiteral("Poly"), QStringLiteral("Dip")})}};
            BiodataStore::GridChanges work{
                {gridRow({QStringLiteral("Acme"), QStringLiteral("Boss"), QStringLiteral("All")})}};
            const bool saved =
                kind == PersonKind::Director
                    ? store.saveDirector(key, director(), training, work, m_clerk, &e)
                    : store.saveStaff(key, StaffBiodata{.yrsExp = 5}, training, work, m_clerk, &e);
            QVERIFY2(saved, qPrintable(e.message()));
        }
        // The person is read as a window reads him before his Delete.
        const BiodataKey first{QStringLiteral("LOC1"), 7, QStringLiteral("REF/1"), a};
        bool found = false;
        DirectorBiodata d;
        StaffBiodata s;
        QVERIFY(kind == PersonKind::Director ? store.loadDirector(first, &d, &found)
                                             : store.loadStaff(first, &s, &found));
        QVERIFY(found);
        QCOMPARE(store.deletePerson(first, {}, {}, &e), BiodataStore::DeleteOutcome::Deleted);
        for (const QString& table : {tb.biodata, tb.training, tb.work}) {
            // The person's number sits in npSno in the main table but in nfkShareID in the two
            // grid tables, so the column has to follow the table.
            const QString column =
                table == tb.biodata ? QStringLiteral("npSno") : QStringLiteral("nfkShareID");
            QCOMPARE(rows(table, column + QStringLiteral(" = ?"), {a}), 0);
            QCOMPARE(rows(table, column + QStringLiteral(" = ?"), {b}), 1);
        }
    }
}

void TestBiodataStore::aGridRowDeleteTakesThatRowOnly()
{
    BiodataStore store(cnVEK(), PersonKind::Director);
    BiodataStore::GridChanges training{{gridRow({QStringLiteral("One"), QStringLiteral("A")}),
                                        gridRow({QStringLiteral("Two"), QStringLiteral("B")})}};
    DbError e;
    QVERIFY2(store.saveDirector(directorKey(), director(), training, {}, m_clerk, &e),
             qPrintable(e.message()));
    QList<BiodataGridRow> loaded;
    QVERIFY(store.loadGrid(BiodataGrid::Training, directorKey(), &loaded));
    QCOMPARE(loaded.size(), 2);
    // Another person's key does not reach the row.
    QVERIFY(store.deleteGridRow(BiodataGrid::Training, directorKey(102), *loaded.at(0).rowNo, &e));
    QCOMPARE(rows(QStringLiteral("regPBTrgDtls")), 2);
    QVERIFY(store.deleteGridRow(BiodataGrid::Training, directorKey(), *loaded.at(0).rowNo, &e));
    QVERIFY(store.loadGrid(BiodataGrid::Training, directorKey(), &loaded));
    QCOMPARE(loaded.size(), 1);
    // The rows load in the order they were saved, so the first one, deleted above, was "One" and
    // "Two" is left.
    QCOMPARE(loaded.at(0).texts.at(0), QStringLiteral("Two"));
}

void TestBiodataStore::twoUsersSavingTheSameNewPersonLeaveOneRow()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("Two users at once: PostgreSQL only");
    const DataSource source = test::currentDataSource();
    // Guards the error list, which both threads append to. Failures are collected as text and
    // checked after the threads end, since the QVERIFY macros belong in the test function itself.
    QMutex mutex;
    QStringList errors;
    QList<QThread*> threads;
    for (int u = 0; u < 2; ++u) {
        // The user number is copied because the loop variable changes while the threads live.
        // Everything else is captured by reference, so the mutex, the list and the data source
        // must outlive both threads.
        threads << QThread::create([&, u] {
            // Each thread opens a connection of its own under its own name, "biodata_user_0" and
            // "biodata_user_1", because a Qt SQL connection may be used only in the thread that
            // created it.
            Connection conn(QStringLiteral("biodata_user_%1").arg(u), source);
            DbError e;
            if (!conn.open(&e)) {
                const QMutexLocker lock(&mutex);
                errors << e.message();
                return;
            }
            BiodataStore store(conn, PersonKind::Staff);
            BiodataStore directors(conn, PersonKind::Director);
            // Only the first saves of a person can compete to insert him; the later rounds compete
            // on updating the same rows. Each thread makes 25 times 3 saves, 75 in all.
            for (int round = 0; round < 25; ++round) {
                StaffBiodata s;
                s.yrsExp = u;
                for (qint64 sno : {201, 202})
                    if (!store.saveStaff({QStringLiteral("LOC1"), 7, QStringLiteral("REF/1"), sno}, s, {}, {},
                                         QStringLiteral("user%1").arg(u), &e)) {
                        const QMutexLocker lock(&mutex);
                        errors << e.message();
                    }
                // The remainder alternates between the two directors: round 0 saves 101, round 1
                // saves 102, round 2 saves 101 again.
                if (!directors.saveDirector(directorKey(101 + round % 2), director(), {}, {},
                                            QStringLiteral("user%1").arg(u), &e)) {
                    const QMutexLocker lock(&mutex);
                    errors << e.message();
                }
            }
        });
    }
    for (QThread* th : threads)
        th->start();
    for (QThread* th : threads) {
        QVERIFY(th->wait(120000));
        delete th;
    }
    // No lock is needed here, as both threads have finished. Every save of both users must have
    // succeeded: losing the race to insert is not allowed to surface as an error.
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    // Two persons of each kind were saved many times by two users, and one row for each person may
    // remain.
    QCOMPARE(rows(QStringLiteral("regStaffPbDtls")), 2);
    QCOMPARE(rows(QStringLiteral("regPBDtls")), 2);
}

// The rights the users' list gives for paths this suite drives (and the walk does not) are used by
// what its tests made the program write on the server.
void TestBiodataStore::theRightsItsPathsNeedAreUsed()
{
    // Qt Test runs the slots in the order they are declared, so a new test has to be declared
    // above this one for its writes to count.
    vek::test::verifyTheSuiteUsesItsRights(QStringLiteral("tst_biodatastore"));
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included here for
// its meta-object code to be built.
VEK_TEST_MAIN(TestBiodataStore)
#include "tst_biodatastore.moc"
