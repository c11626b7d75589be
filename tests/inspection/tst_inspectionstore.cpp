// The inspection store: the search and its refusals, the loads (no stored row hidden by a join),
// one save in one transaction (first insert, then update; declared columns untouched; the defaults
// of rows added in the grids; routing by application type), the delete that keeps the applicant's
// rows, and users saving at once.
#include "InspectionFixture.h"
#include "RightsRecord.h"
#include "TestSupport.h"
#include "inspection/InspectionStore.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/Recordset.h"

#include <QSqlQuery>

using namespace vek;
using namespace vek::test::inspection;

// Drives InspectionStore against a newly seeded database and reads the tables back, mostly by
// plain SQL, so a result seldom rests on the store's own loads. Helpers build an inspection as
// typed in the grids, save() writes it, and stored() with texts() turns a row into one comparable
// string. In the tests of two clerks the order is the point: both read, the other clerk writes,
// and then this clerk's step must be refused as a Conflict or go through. The metatype lets the
// search outcome be a column of a test table.
Q_DECLARE_METATYPE(vek::InspectionSearch::Outcome)

namespace {

// townName is left empty because the store finds it from townId on loading. A test comparing a
// loaded header must set it to PORT TOWN first.
InspectionHeader someHeader()
{
    InspectionHeader h;
    h.inspName1 = QStringLiteral("INSPECTOR ONE");
    h.inspName2 = QStringLiteral("INSPECTOR TWO");
    h.appName1 = QStringLiteral("OWNER");
    h.appName2 = QStringLiteral("NA");
    h.appDesg1 = QStringLiteral("DIRECTOR");
    h.appDesg2 = QStringLiteral("NA");
    h.inspDate = QDate(2026, 3, 4);
    h.townId = kPortTown;
    h.street = QStringLiteral("MAIN STREET");
    h.building = QStringLiteral("HOUSE 4");
    h.description = QStringLiteral("BLUE DOOR");
    h.proofOfOwn = QStringLiteral("DEED");
    return h;
}

WorkshopLocation someWorkshop()
{
    // Filled by position, so the texts must stay in the order of the fields of WorkshopLocation.
    return {QStringLiteral("YARD 1"), QStringLiteral("RIVER ROAD"), QStringLiteral("LEASE"),
            QStringLiteral("NONE")};
}

// The state decides what a save does with the row: New inserts it, Changed updates the stored one.
// The values are keyed by column name.
DetailRow row(DetailRowState state, const QVariantMap& values)
{
    DetailRow r;
    r.state = state;
    r.values = values;
    return r;
}

// The inspected values of the declared rows of REF/11, as the grids hold them after typing.
InspectionChanges inspectedRef11(const QString& proof = QStringLiteral("PAYSLIP"))
{
    InspectionChanges c;
    c.header = someHeader();
    c.workshop = someWorkshop();
    // The size and rooms of 99 differ from the declared 20 and 2, so a save that wrote the
    // declared columns would show when they are read back.
    c.office << row(DetailRowState::Changed, {{"nCritGrpDtlID", kOfficeRoom},
                                              {"nSize", 99},
                                              {"nRooms", 99},
                                              {"nActualSize", 18.5},
                                              {"nActualRooms", 2},
                                              {"vEqpcond", "G"}});
    // SOMEONE ELSE must not reach the table. nQualifId is the qualification the grid shows; a save
    // puts it into nConfQlfId and leaves the declared nQualifId alone. The remark without a value
    // is stored as NA.
    const QVariantMap staff{{"vStaffName", "SOMEONE ELSE"},
                            {"nQualifId", kBsc},
                            {"vEmpProof", proof},
                            {"vPresDep", "SITE A"},
                            {"vSP", "Y"},
                            {"vWP", "N"},
                            {"cWPSO", "N"},
                            {"vWPNo", "WP-1"},
                            {"vRegProof", "CERT"},
                            {"vRemarks", QVariant()}};
    QVariantMap fay = staff;
    // The serial ties these values to the stored row 201; without it an update would have no row
    // to aim at.
    fay.insert("npSno", 201);
    c.staff << row(DetailRowState::Changed, fay);
    // CHANGED is another declared column that must stay as it was, and the remark of one space is
    // stored as NA. The declared safety-gear row 302 is left out, so it has no inspection figures
    // after this save.
    c.equipment << row(DetailRowState::Changed, {{"npSNo", 301},
                                                 {"nCritGrpDtlID", kCrane},
                                                 {"vEqpType", "CHANGED"},
                                                 {"nActualQty", 2},
                                                 {"vEqpCond", "G"},
                                                 {"cSeen", "Y"},
                                                 {"cOrigCard", "Y"},
                                                 {"cVerified", "N"},
                                                 {"nEqpActage", 3},
                                                 {"nEqpEstage", 5},
                                                 {"cWorkGrd", "W"},
                                                 {"vRemarks", " "}});
    return c;
}

// Gives the first row of the result in column order. No row gives an empty list, which texts()
// turns into an empty string; a failed statement goes to failSetUp, so it is not mistaken for an
// empty result.
QVariantList stored(const QString& sqlText, const QVariantList& values = {})
{
    QSqlQuery q(cnVEK().database());
    DbError e;
    if (!cnVEK().exec(q, sqlText, values, &e))
        vek::test::failSetUp(e.message());
    QVariantList out;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out << q.value(i);
    return out;
}

// A project row of the upgrading application REF/12, inspected.
ProjectInspectionRow inspectedProject(qint64 project, DetailRowState state = DetailRowState::New,
                                      qint64 serial = 0)
{
    // The defaults describe a row to insert, with serial 0. For a stored row, the caller passes
    // the state and the npSno that the save gave it.
    ProjectInspectionRow p;
    p.state = state;
    p.serial = serial;
    p.projectId = project;
    p.countryId = kArland;
    p.genWkDes = QStringLiteral("WORKS");
    p.projStatus = QStringLiteral("C");
    p.quality = QStringLiteral("GOOD");
    p.qualityCom = QStringLiteral("FINE");
    p.safCondition = QStringLiteral("SAFE");
    p.clientOpinion = QStringLiteral("HAPPY");
    p.intName = QStringLiteral("BOB");
    p.intPos = QStringLiteral("CLERK");
    p.intOpinion = QStringLiteral("GOOD FIRM");
    return p;
}

// Joins a row into one string, such as 20|null|null, so a single comparison covers several
// columns. A null is spelled out to keep it apart from an empty text.
QString texts(const QVariantList& values)
{
    QStringList out;
    for (const QVariant& v : values)
        out << (v.isNull() ? QStringLiteral("null") : v.toString());
    return out.join(QLatin1Char('|'));
}

} // namespace

class TestInspectionStore : public QObject
{
    Q_OBJECT
private slots:
    // Data given to initTestCase_data is global in Qt Test: the test functions run once for each
    // engine listed here, on top of their own rows.
    void initTestCase_data() { test::addEngines(); }
    // Runs before each test function and again for each of its data rows, so nothing one row
    // stores can reach the next. The database comes first, because the sign-in and the seed work
    // on it.
    void init()
    {
        test::useFreshDatabase();
        m_user = test::signInAsAClerk(QStringLiteral("LOC1"));
        seed();
    }
    void search_data();
    void search();
    void theGridsShowEveryStoredRowWithTheConfirmedQualification();
    void theItemListsFilterByGroupAndTypeAtEveryLocation_data();
    void theItemListsFilterByGroupAndTypeAtEveryLocation();
    void theQualificationListIsEveryLocations();
    void aFirstSaveInsertsASecondUpdatesAndDeclaredColumnsStay();
    void rowsAddedInTheGridsTakeTheirDefaults();
    void aFailureInTheEquipmentStepLeavesNothingWritten();
    void aSaveAfterItsReferenceWasRenamedWritesNothing();
    void projectsAreSavedForUpgradingAndReviewOnly_data();
    void projectsAreSavedForUpgradingAndReviewOnly();
    void deleteKeepsTheDeclaredRowsAndClearsTheirInspection();
    void aFailedDeleteChangesNothing();
    void theRowMenuDeletesOneStoredRow();
    void aRowMenuDeleteOverAnotherClerksChangeIsRefused_data();
    void aRowMenuDeleteOverAnotherClerksChangeIsRefused();
    void usersSavingAtOnceLeaveOneHeaderAndDistinctSerials();
    void aSaveOverAnotherClerksInspectionIsRefused_data();
    void aSaveOverAnotherClerksInspectionIsRefused();
    void projectRowsOrADeleteOverAnotherClerksChangeAreRefused_data();
    void projectRowsOrADeleteOverAnotherClerksChangeAreRefused();
    void figuresChangedByAnotherClerkRefuseTheDeleteAndTheSave_data();
    void figuresChangedByAnotherClerkRefuseTheDeleteAndTheSave();
    // Last: what the suite's tests made the program write uses each right it proves.
    void theRightsItsPathsNeedAreUsed();

private:
    // The user the program signed in as: the stamp of what it writes.
    QString m_user;
};

// The rows cover three outcomes: found, not found, and a technical director who does not qualify.
// The director column is filled in just one of them, where the refusal can name the person.
void TestInspectionStore::search_data()
{
    QTest::addColumn<QString>("ref");
    QTest::addColumn<InspectionSearch::Outcome>("outcome");
    QTest::addColumn<QString>("director"); // the named director, "" for the unnamed refusal

    using O = InspectionSearch::Outcome;
    // Typed in small letters, and search() adds a space at both ends, so this row also proves that
    // the store trims the reference and ignores its case.
    QTest::newRow("own location, director qualified") << "ref/11" << O::Found << "";
    // This and the next three rows give the same outcome for different reasons: the caller cannot
    // tell a reference of another location from one that does not exist.
    QTest::newRow("another location") << "REF/OL" << O::NotFound << "";
    QTest::newRow("stale") << "REF/ST" << O::NotFound << "";
    QTest::newRow("temporary registration") << "REF/13" << O::NotFound << "";
    QTest::newRow("unknown") << "REF/XX" << O::NotFound << "";
    // A missing director and an unqualified one share the outcome; directorNamed tells them apart.
    QTest::newRow("no technical director") << "REF/ND" << O::TechDirNotQualified << "";
    // The name is first, middle and last joined by bars, so an absent middle name leaves two bars
    // together.
    QTest::newRow("director not qualified, no middle name")
        << "REF/NQ" << O::TechDirNotQualified << "ADA||COLE";
    // The director's qualification need not be recorded under the application searched for; one
    // under another application is enough.
    QTest::newRow("qualified under another application") << "REF/EL" << O::Found << "";
}

void TestInspectionStore::search()
{
    QFETCH(QString, ref);
    QFETCH(InspectionSearch::Outcome, outcome);
    QFETCH(QString, director);
    DbError e;
    const auto found = InspectionStore(cnVEK()).search(QStringLiteral(" ") + ref + QStringLiteral(" "),
                                                       QStringLiteral("LOC1"), &e);
    // A refusal is an answer, not a database error: the error stays clear and a result is returned
    // for NotFound as well.
    QVERIFY2(!e, qPrintable(e.message()));
    QVERIFY(found);
    QCOMPARE(found->outcome, outcome);
    QCOMPARE(found->directorNamed, !director.isEmpty());
    if (!director.isEmpty())
        QCOMPARE(QStringList({found->directorFirst, found->directorMiddle, found->directorLast}).join('|'),
                 director);
    // REF/EL is found too, but the figures below are those of REF/11, so the reference is checked
    // along with the outcome.
    if (outcome == InspectionSearch::Outcome::Found && ref == QLatin1String("ref/11")) {
        const InspectedApplication& a = found->application;
        // The key carries the reference as stored, REF/11, not as typed. Later saves and loads go
        // by this key.
        QCOMPARE(a.key, keyOf(7, QStringLiteral("REF/11"), 11));
        QCOMPARE(QStringList({a.firmName, a.type, a.classApplied, a.category}),
                 QStringList({"ACME BUILDERS", "BUILDING", "CLASS THREE", "local"}));
        QCOMPARE(a.contractorTypeId.toLongLong(), 1);
    }
}

void TestInspectionStore::theGridsShowEveryStoredRowWithTheConfirmedQualification()
{
    declareRows();
    // FAY declared BSC. With MSC confirmed the grid must show MSC, while the row of GUS, not
    // touched here, shows PHD.
    sql(QStringLiteral("UPDATE regFUStaff SET nConfQlfId = ? WHERE npSno = 201"), {kMsc});
    // An equipment row whose item is gone from the criteria still shows, with the plant.
    sql(QStringLiteral("INSERT INTO regFUEquip (npSNo, cpLocCode, npctrid, vfkRefNo, nfkApplId) "
                       "VALUES (303, 'LOC1', 7, 'REF/11', 11)"));
    const AppDetailKey key = keyOf(7, QStringLiteral("REF/11"), 11);
    AppDetailTables tables(cnVEK());
    // Loads a grid the way the program does, with the store's own table and query, and returns one
    // column as texts. An error goes to failSetUp, so it cannot pass for an empty grid.
    const auto column = [&](InspectionGrid grid, const QString& field) {
        QList<DetailRow> rows;
        DbError e;
        if (!tables.load(InspectionStore::gridTable(grid), key, &rows, &e, InspectionStore::gridQuery(grid)))
            vek::test::failSetUp(e.message());
        QStringList out;
        for (const DetailRow& r : rows)
            out << r.value(field).toString();
        return out;
    };
    QCOMPARE(column(InspectionGrid::Office, "vCritDetlDesc"), QStringList({"OFFICE ROOM", "STORE"}));
    QCOMPARE(column(InspectionGrid::Staff, "vStaffName"), QStringList({"FAY", "GUS"}));
    QCOMPARE(column(InspectionGrid::Staff, "vProf_Qualify_Name"), QStringList({"MSC", "PHD"}));
    QCOMPARE(column(InspectionGrid::Staff, "vCritDetlDesc"), QStringList({"ENGINEER", "ENGINEER"}));
    // Equipment and safety gear share the table regFUEquip and are told apart by their item. Row
    // 302, the helmet, belongs to the other grid; row 303, which has no item, must appear here and
    // not vanish from both.
    QCOMPARE(column(InspectionGrid::Equipment, "npSNo"), QStringList({"301", "303"}));
    QCOMPARE(column(InspectionGrid::SafetyGear, "vCritDetlDesc"), QStringList({"HELMET"}));
    // Another application's rows stay out.
    declareRows(8, QStringLiteral("REF/12"), 12);
    // The second application has staff of its own by now, so a load that did not filter by the key
    // would return more than these two.
    QCOMPARE(column(InspectionGrid::Staff, "npSno"), QStringList({"201", "202"}));
}

// The items and qualifications are the masters every location shares: an item or a qualification
// another location saved last is offered as well.
void TestInspectionStore::theItemListsFilterByGroupAndTypeAtEveryLocation_data()
{
    QTest::addColumn<qint64>("group");
    QTest::addColumn<qint64>("type");
    QTest::addColumn<QStringList>("items");
    // PUMP is expected under type 1 and under type 2, so an item is not bound to a single
    // contractor type.
    QTest::newRow("equipment of type 1, with another location's and the seeded item")
        << qint64(35) << qint64(1) << QStringList({"CRANE", "DOZER", "PUMP"});
    QTest::newRow("equipment of type 2") << qint64(35) << qint64(2) << QStringList({"MIXER", "PUMP"});
    QTest::newRow("positions of type 1, saved at another location")
        << qint64(34) << qint64(1) << QStringList({"ENGINEER"});
    QTest::newRow("office facilities") << qint64(39) << qint64(1) << QStringList({"OFFICE ROOM", "STORE"});
}

void TestInspectionStore::theItemListsFilterByGroupAndTypeAtEveryLocation()
{
    QFETCH(qint64, group);
    QFETCH(qint64, type);
    QFETCH(QStringList, items);
    QSqlQuery q(cnVEK().database());
    DbError e;
    // The values are bound by position, the group first and then the type; swapped, the query
    // would still run but filter wrongly.
    QVERIFY(cnVEK().exec(q, InspectionStore::itemListQuery(), {group, type}, &e));
    QStringList got;
    while (q.next())
        got << q.value(0).toString();
    // The lists are compared in order, so the query itself must sort by name.
    QCOMPARE(got, items);
}

void TestInspectionStore::theQualificationListIsEveryLocations()
{
    QSqlQuery q(cnVEK().database());
    DbError e;
    // The query takes no values: with no location to bind, it cannot be narrowed to the user's
    // own.
    QVERIFY(cnVEK().exec(q, InspectionStore::qualificationListQuery(), {}, &e));
    QStringList got;
    while (q.next())
        got << q.value(0).toString();
    QCOMPARE(got, QStringList({"BSC", "MSC", "PHD"}));
}

// Two clerks record one inspection: the second, whose window read it before the first saved (the
// header or the workshop changed, or the inspection entered by both), is refused and the first
// one's inspection stays.
void TestInspectionStore::aSaveOverAnotherClerksInspectionIsRefused_data()
{
    // The shape says what clerk 1 changes and whether an inspection is stored beforehand. The
    // expected text stops at "on " because the time of the save follows it.
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("said");
    QTest::newRow("the header another clerk saved")
        << "header"
        << "Another user (CLERK1) saved the inspection of REF/11 on ";
    QTest::newRow("the workshop another clerk saved")
        << "workshop"
        << "Another user (CLERK1) saved the workshop location of REF/11 on ";
    QTest::newRow("two clerks entering the same inspection")
        << "new"
        << "The inspection of REF/11 already exists: another user (CLERK1) saved it on ";
}

void TestInspectionStore::aSaveOverAnotherClerksInspectionIsRefused()
{
    QFETCH(QString, shape);
    QFETCH(QString, said);
    declareRows();
    const AppDetailKey key = keyOf(7, QStringLiteral("REF/11"), 11);
    DbError e;
    // In the shape "new" nothing is stored yet, so the loads of both clerks find no inspection and
    // both then try to enter the first one.
    if (shape != QLatin1String("new"))
        QVERIFY2(InspectionStore(cnVEK()).save(key, inspectedRef11(), {m_user, {}}, &e), qPrintable(e.text));
    // A second connection, so the two stores work as two separate sessions on one database.
    auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
    InspectionStore mine(cnVEK());
    InspectionStore theirs(*clerk1);
    // The results are dropped: the loads are made so that each store remembers what it read, which
    // its save then compares with what is stored. They must come before clerk 1 saves, or there
    // would be no conflict to find.
    mine.loadHeader(key);
    mine.loadWorkshop(key);
    theirs.loadHeader(key);
    theirs.loadWorkshop(key);
    InspectionChanges their = inspectedRef11();
    // With the grids empty, a refusal can come from the header or the workshop alone.
    their.office.clear();
    their.staff.clear();
    their.equipment.clear();
    their.safetyGear.clear();
    if (shape == QLatin1String("workshop"))
        their.workshop.otherInfo = QStringLiteral("CLERK1 INFO");
    else
        their.header.inspName1 = QStringLiteral("CLERK1 INSPECTOR");
    QVERIFY2(theirs.save(key, their, {QStringLiteral("CLERK1"), {}}, &e), qPrintable(e.text));
    // Counted after clerk 1's save, so the increase of one checked below belongs to clerk 2's
    // attempt.
    const int refusalsBefore = staleRefusals();
    InspectionChanges my = inspectedRef11();
    my.office.clear();
    my.staff.clear();
    my.equipment.clear();
    my.safetyGear.clear();
    // Clerk 2 changes a field that clerk 1 did not touch and is refused all the same: the
    // comparison is by row, not by field. In the workshop shape his own workshop is even as he
    // read it.
    my.header.appName2 = QStringLiteral("CLERK2 APPLICANT");
    QVERIFY(!mine.save(key, my, {m_user, {}}, &e));
    QCOMPARE(e.kind, DbErrorKind::Conflict);
    QVERIFY2(e.text.startsWith(said), qPrintable(e.text));
    QCOMPARE(staleRefusals(), refusalsBefore + 1);
    // Matters most in the shape "new", where a second insert that got through would leave two
    // headers.
    QCOMPARE(rows("regAppInspection"), 1);
    // Clerk 1's save stamped only the row it changed: a header it wrote back as read keeps its stamp.
    if (shape == QLatin1String("workshop")) {
        QCOMPARE(texts(stored("SELECT vOthInfo FROM regAEIWrkLoc")), QStringLiteral("CLERK1 INFO"));
        // The stamps show who wrote which row: the workshop carries CLERK1, while the header keeps
        // the user of the first save.
        QCOMPARE(texts(stored("SELECT vfkUserId FROM regAEIWrkLoc")), QStringLiteral("CLERK1"));
        QCOMPARE(texts(stored("SELECT vfkUserId FROM regAppInspection")), m_user);
    } else {
        QCOMPARE(texts(stored("SELECT vfkUserId FROM regAppInspection")), QStringLiteral("CLERK1"));
        QCOMPARE(texts(stored("SELECT vInspName1 FROM regAppInspection")),
                 QStringLiteral("CLERK1 INSPECTOR"));
    }
}

// The projects of an upgrading inspection and the whole-inspection delete: both clerks read the
// inspection with two project rows; the first changes, adds or deletes; the second's save of
// project rows, his delete of the inspection or of one row is refused and the first one's data
// stays. A save that writes no project row is not refused for them.
void TestInspectionStore::projectRowsOrADeleteOverAnotherClerksChangeAreRefused_data()
{
    // Both columns name a step that the act lambda of the test knows; a new step has to be added
    // there as well.
    QTest::addColumn<QString>("theirs"); // what clerk1 does
    QTest::addColumn<QString>("mine");   // what clerk2 then does
    QTest::addColumn<QString>("said");   // the refusal's start; empty: clerk2's step is stored
    const QString changed =
        QStringLiteral("Another user (CLERK1) saved the project inspections of REF/12 on ");
    // Both clerks change the same row here. The next row shows that an added row is enough for a
    // refusal, even when the row being changed was left alone.
    QTest::newRow("a project row changed meanwhile") << "change row"
                                                     << "change row" << changed;
    QTest::newRow("a project row added meanwhile") << "add row"
                                                   << "change row" << changed;
    // Rows gone name no user: none of the stored rows is another's.
    QTest::newRow("a project row deleted meanwhile")
        << "delete row"
        << "add row"
        << "Another user saved the project inspections of REF/12 since you opened it.";
    // The header is gone in this case, so the refusal speaks of the inspection and not of its
    // projects.
    QTest::newRow("the inspection deleted meanwhile")
        << "delete"
        << "change row"
        << "Another user deleted the inspection of REF/12 since you opened it.";
    QTest::newRow("a delete after a project row changed") << "change row"
                                                          << "delete" << changed;
    QTest::newRow("a delete after the header changed")
        << "change header"
        << "delete"
        << "Another user (CLERK1) saved the inspection of REF/12 on ";
    // Deleting a single row is refused in words about that row, where a save or a whole delete
    // speaks of the project inspections together.
    QTest::newRow("a row deleted after it changed")
        << "change row"
        << "delete row"
        << "Another user (CLERK1) saved a project inspection of REF/12 on ";
    QTest::newRow("no project row written: the header is saved") << "change row"
                                                                 << "change header"
                                                                 << "";
}

void TestInspectionStore::projectRowsOrADeleteOverAnotherClerksChangeAreRefused()
{
    QFETCH(QString, theirs);
    QFETCH(QString, mine);
    QFETCH(QString, said);
    const AppDetailKey key = keyOf(8, QStringLiteral("REF/12"), 12);
    // The inspection that both clerks will read, saved by a third user, CLERK0, so a refusal
    // naming CLERK1 can come from clerk 1's step alone.
    InspectionChanges first;
    first.header = someHeader();
    first.workshop = someWorkshop();
    first.projects << inspectedProject(kBridge) << inspectedProject(kRoad);
    DbError e;
    QVERIFY2(InspectionStore(test::testStatementsConnection())
                 .save(key, first, {QStringLiteral("CLERK0"), {}}, &e),
             qPrintable(e.text));
    // The save assigns the serials, so they are read back by project; the steps below need them to
    // aim at the stored rows.
    const qint64 bridge = number("SELECT npSno FROM regFUProjInsp WHERE nfkProjID = 801");
    const qint64 road = number("SELECT npSno FROM regFUProjInsp WHERE nfkProjID = 802");

    auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
    InspectionStore my(cnVEK());
    InspectionStore their(*clerk1);
    // Both stores read everything before either acts. loadProjects is needed here as well as the
    // other loads, since the project rows are what most of the steps are compared on.
    for (InspectionStore* s : {&my, &their}) {
        s->loadHeader(key);
        s->loadWorkshop(key);
        QVERIFY(s->loadProjects(key, &e));
    }
    // One step of a clerk: a save of the header (and of one project row), or a delete. `name` marks
    // what he types; `user` stamps it.
    const auto act = [&](InspectionStore& store, const QString& step, const QString& name,
                         const QString& user, DbError* error) {
        // The two deletes take neither a name nor a user; the steps after them build a save.
        if (step == QLatin1String("delete"))
            return store.deleteInspection(key, error);
        if (step == QLatin1String("delete row"))
            return store.deleteRow(InspectionGrid::Projects, key, bridge, error);
        InspectionChanges c;
        c.header = someHeader();
        c.workshop = someWorkshop();
        if (step == QLatin1String("change header")) {
            c.header.appName2 = name + QStringLiteral(" APPLICANT");
        } else if (step == QLatin1String("change row")) {
            // The bridge is the row to update and the road is passed as Stored, a row in the grid
            // that was not edited. projects[0] is therefore the bridge.
            c.projects << inspectedProject(kBridge, DetailRowState::Changed, bridge)
                       << inspectedProject(kRoad, DetailRowState::Stored, road);
            c.projects[0].quality = name + QStringLiteral(" QUALITY");
        } else if (step == QLatin1String("add row")) {
            // The road already has a row, so this gives the same project a second one, which the
            // store accepts.
            c.projects << inspectedProject(kRoad);
            c.projects[0].intName = name + QStringLiteral(" ADDED");
        }
        // For a step on a project row the header and workshop go back as they were read, so they
        // give no reason for a refusal of their own.
        return store.save(key, c, {user, {}}, error);
    };
    QVERIFY2(act(their, theirs, QStringLiteral("CLERK1"), QStringLiteral("CLERK1"), &e), qPrintable(e.text));
    // Taken after clerk 1's step, to be compared again after clerk 2's. After a changed row the
    // lowest quality is CLERK1 QUALITY and the highest GOOD; clerk 2 writing over it would turn
    // the lowest into CLERK2 QUALITY.
    const QString before =
        texts(stored("SELECT COUNT(*), MIN(vProjQuality), MAX(vProjQuality), MAX(vIntName) "
                     "FROM regFUProjInsp")) +
        texts(stored("SELECT COUNT(*), MAX(vAppName2) FROM regAppInspection"));
    const int refusalsBefore = staleRefusals();
    const bool done = act(my, mine, QStringLiteral("CLERK2"), m_user, &e);
    if (said.isEmpty()) {
        QVERIFY2(done, qPrintable(e.text));
        QCOMPARE(texts(stored("SELECT vAppName2 FROM regAppInspection")), QStringLiteral("CLERK2 APPLICANT"));
        // Clerk 2's save carried no project row, so clerk 1's newer text must still be there,
        // neither refused over nor written back to the old one.
        QCOMPARE(texts(stored("SELECT vProjQuality FROM regFUProjInsp WHERE npSno = ?", {bridge})),
                 QStringLiteral("CLERK1 QUALITY"));
        return;
    }
    QVERIFY(!done);
    QCOMPARE(e.kind, DbErrorKind::Conflict);
    QVERIFY2(e.text.startsWith(said), qPrintable(e.text));
    QCOMPARE(staleRefusals(), refusalsBefore + 1);
    // Nothing of clerk2's step is stored; clerk1's rows are as he left them.
    QCOMPARE(texts(stored("SELECT COUNT(*), MIN(vProjQuality), MAX(vProjQuality), MAX(vIntName) "
                          "FROM regFUProjInsp")) +
                 texts(stored("SELECT COUNT(*), MAX(vAppName2) FROM regAppInspection")),
             before);
    // After a delete by clerk 1 there is no header or workshop left to count; the snapshot above
    // covers that case.
    if (theirs != QLatin1String("delete")) {
        QCOMPARE(rows("regAppInspection"), 1);
        QCOMPARE(rows("regAEIWrkLoc"), 1);
    }
}

// The inspection figures of the applicant's office, staff and equipment rows: both clerks read
// REF/11 inspected; another clerk then changes one figure (or only an applicant's column). The
// delete of the inspection, which empties every figure, and a save of the same row are refused and
// his figure stays; a change outside the figures refuses nothing.
void TestInspectionStore::figuresChangedByAnotherClerkRefuseTheDeleteAndTheSave_data()
{
    // A statement takes its two values by position, the user and then the time, so a new one must
    // keep that order to fit the single call that runs them.
    QTest::addColumn<QString>("change"); // clerk1's statement, his user and time bound last
    QTest::addColumn<QString>("check");  // what clerk1 stored, read after clerk2's step
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("mine"); // "delete" or "save" (of the staff row 201, its names as read)
    QTest::addColumn<QString>("said"); // the refusal's start; empty: clerk2's step goes on
    const QString office = QStringLiteral("UPDATE regFUOffNService SET nActualRooms = 7, vfkUserId = ?, "
                                          "dLast_Update_Date = ? WHERE npCtrId = 7 AND nCritGrpDtlID = %1")
                               .arg(kOfficeRoom);
    // The cast makes the figure read as 7 whatever decimals the column's type would add on an
    // engine.
    const QString officeCheck =
        QStringLiteral("SELECT CAST(nActualRooms AS INTEGER) FROM regFUOffNService WHERE npCtrId = 7 AND "
                       "nCritGrpDtlID = %1")
            .arg(kOfficeRoom);
    // The user column is spelled vkfUserId in regFUStaff but vfkUserId in the other two tables, so
    // the statements cannot share their text.
    const QString staff = QStringLiteral("UPDATE regFUStaff SET vEmpProof = 'CLERK1 PROOF', vkfUserId = ?, "
                                         "dLast_Update_date = ? WHERE npSno = 201");
    const QString staffCheck = QStringLiteral("SELECT vEmpProof FROM regFUStaff WHERE npSno = 201");
    QTest::newRow("an office figure, then the delete")
        << office << officeCheck << "7"
        << "delete"
        << "Another user (CLERK1) saved the office facilities inspected for REF/11 on ";
    QTest::newRow("a staff figure, then the delete")
        << staff << staffCheck << "CLERK1 PROOF"
        << "delete"
        << "Another user (CLERK1) saved the key staff inspected for REF/11 on ";
    QTest::newRow("an equipment figure, then the delete")
        << "UPDATE regFUEquip SET cWorkGrd = 'X', vfkUserId = ?, dLast_Update_date = ? WHERE npSNo = 301"
        << "SELECT cWorkGrd FROM regFUEquip WHERE npSNo = 301"
        << "X"
        << "delete"
        << "Another user (CLERK1) saved the equipment inspected for REF/11 on ";
    // Row 302 had no figures after the first save, so the conflict is between nothing and 4. The
    // message speaks of the equipment because safety gear is kept in the same table.
    QTest::newRow("a figure on a safety-gear row that had none, then the delete")
        << "UPDATE regFUEquip SET nActualQty = 4, vfkUserId = ?, dLast_Update_date = ? WHERE npSNo = 302"
        << "SELECT CAST(nActualQty AS INTEGER) FROM regFUEquip WHERE npSNo = 302"
        << "4"
        << "delete"
        << "Another user (CLERK1) saved the equipment inspected for REF/11 on ";
    // A save compares the row it is about to write, so the refusal is about a row of the key staff
    // and not about the staff as a whole.
    QTest::newRow("a staff figure, then a save of the row")
        << staff << staffCheck << "CLERK1 PROOF"
        << "save"
        << "Another user (CLERK1) saved a row of the key staff of REF/11 on ";
    // The grid's recordset names the columns as the database does: in lower case on PostgreSQL.
    QTest::newRow("a staff figure, then a save of the row read with lower-case names")
        << staff << staffCheck << "CLERK1 PROOF"
        << "save, lower-case names"
        << "Another user (CLERK1) saved a row of the key staff of REF/11 on ";
    // The delete goes through and empties the proof of employment, hence the null, but the name
    // clerk 1 typed stays: the delete does not write declared columns.
    QTest::newRow("only the staff name, then the delete")
        << "UPDATE regFUStaff SET vStaffName = 'CLERK1 NAME', vkfUserId = ?, dLast_Update_date = ? WHERE "
           "npSno = 201"
        << "SELECT vStaffName, vEmpProof FROM regFUStaff WHERE npSno = 201"
        << "CLERK1 NAME|null"
        << "delete"
        << "";
}

void TestInspectionStore::figuresChangedByAnotherClerkRefuseTheDeleteAndTheSave()
{
    QFETCH(QString, change);
    QFETCH(QString, check);
    QFETCH(QString, kept);
    QFETCH(QString, mine);
    QFETCH(QString, said);
    declareRows();
    const AppDetailKey key = keyOf(7, QStringLiteral("REF/11"), 11);
    DbError e;
    // Saved by a third user, so the row 201 that clerk 2 reads next already has figures and the
    // stamp of neither clerk.
    QVERIFY2(InspectionStore(test::testStatementsConnection())
                 .save(key, inspectedRef11(), {QStringLiteral("CLERK0"), {}}, &e),
             qPrintable(e.text));
    InspectionStore my(cnVEK());
    my.loadHeader(key);
    my.loadWorkshop(key);
    QVERIFY(my.loadProjects(key, &e));
    // Gives the store the figures of the applicant's rows as they are now; deleteInspection
    // compares them with the stored ones before it empties them. It has to run before clerk 1's
    // statement.
    QVERIFY2(my.loadFigures(key, &e), qPrintable(e.text));
    // The staff row 201 as the grid read it, for the save.
    const QStringList staffColumns = {
        QStringLiteral("nConfQlfId"), QStringLiteral("vEmpProof"), QStringLiteral("vPresDep"),
        QStringLiteral("vSP"),        QStringLiteral("vWP"),       QStringLiteral("cWPSO"),
        QStringLiteral("vWPNo"),      QStringLiteral("vRegProof"), QStringLiteral("vRemarks")};
    // Reads just the columns an inspection writes. vStaffName is not among them, so a change of
    // the name would not be seen as a conflict on this row.
    const QVariantList staffRead =
        stored(QStringLiteral("SELECT %1 FROM regFUStaff WHERE npSno = 201").arg(staffColumns.join(", ")));
    QVariantMap readValues;
    // One case keys the values by lower-case names. The comparison must still find the columns, or
    // it would miss the change.
    for (int i = 0; i < staffColumns.size(); ++i)
        readValues.insert(mine.endsWith(QLatin1String("lower-case names")) ? staffColumns.at(i).toLower()
                                                                           : staffColumns.at(i),
                          staffRead.value(i));

    auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
    // The stamp has a fixed time, and it is passed after the user to match the order of the
    // placeholders.
    QVERIFY2(
        clerk1->exec(change, {QStringLiteral("CLERK1"), QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9))}, &e),
        qPrintable(e.text));
    const int refusalsBefore = staleRefusals();
    bool done = false;
    if (mine == QLatin1String("delete")) {
        done = my.deleteInspection(key, &e);
    } else {
        // Clerk 2 types a proof of his own, so a save that got through would replace CLERK1 PROOF
        // and fail the check below.
        InspectionChanges c = inspectedRef11(QStringLiteral("CLERK2 PROOF"));
        // With office and equipment emptied, the staff row 201 is the one grid row left in the
        // save, and the refusal must come from it.
        c.office.clear();
        c.equipment.clear();
        // Hands over the row as the grid read it before clerk 1's change. This is what the save
        // has to compare with the stored row.
        c.staff[0].read = RowAsRead::of(readValues);
        done = my.save(key, c, {m_user, {}}, &e);
    }
    if (said.isEmpty()) {
        QVERIFY2(done, qPrintable(e.text));
        QCOMPARE(texts(stored(check)), kept);
        // The header has gone, so the delete really ran and did not just report success.
        QCOMPARE(rows("regAppInspection"), 0);
        return;
    }
    QVERIFY(!done);
    QCOMPARE(e.kind, DbErrorKind::Conflict);
    QVERIFY2(e.text.startsWith(said), qPrintable(e.text));
    QCOMPARE(staleRefusals(), refusalsBefore + 1);
    // Nothing of clerk2's step is stored: the inspection and every figure are as they were.
    QCOMPARE(texts(stored(check)), kept);
    QCOMPARE(rows("regAppInspection"), 1);
    QCOMPARE(rows("regAEIWrkLoc"), 1);
    // These figures come from the first save and no statement of clerk 1 touches them. A delete
    // that emptied one table before it was refused at another, and was not undone, would show here
    // as a null.
    QCOMPARE(rows("regFUOffNService", "npCtrId = 7 AND nActualSize = 18.5"), 1);
    QCOMPARE(texts(stored("SELECT CAST(nActualQty AS INTEGER), cSeen FROM regFUEquip WHERE npSNo = 301")),
             QStringLiteral("2|Y"));
    QCOMPARE(texts(stored("SELECT vPresDep FROM regFUStaff WHERE npSno = 201")), QStringLiteral("SITE A"));
}

void TestInspectionStore::aFirstSaveInsertsASecondUpdatesAndDeclaredColumnsStay()
{
    declareRows();
    const AppDetailKey key = keyOf(7, QStringLiteral("REF/11"), 11);
    InspectionStore store(cnVEK());
    DbError e;
    QVERIFY2(store.save(key, inspectedRef11(), {m_user, {}}, &e), qPrintable(e.message()));
    QCOMPARE(rows("regAppInspection"), 1);
    QCOMPARE(rows("regAEIWrkLoc"), 1);
    // loadHeader returns an optional; value_or keeps the test from reading an empty one if the
    // save stored nothing.
    QCOMPARE(store.loadHeader(key).value_or(InspectionHeader()).townName, QStringLiteral("PORT TOWN"));
    InspectionHeader expected = someHeader();
    expected.townName = QStringLiteral("PORT TOWN");
    // Compared as whole structs, so a header field that is saved but not loaded, or the other way
    // round, fails here.
    QVERIFY(store.loadHeader(key) == expected);
    QVERIFY(store.loadWorkshop(key) == someWorkshop());
    // The first two are the declared size and rooms, still 20 and 2 although the grid row held 99;
    // the other three are the inspected values.
    QCOMPARE(texts(stored("SELECT nSize, nRooms, nActualSize, nActualRooms, vEqpcond FROM regFUOffNService "
                          "WHERE nCritGrpDtlID = 501")),
             QStringLiteral("20|2|18.5|2|G"));
    // The staff's declared name and qualification stay; the shown qualification is confirmed.
    QCOMPARE(
        texts(stored("SELECT vStaffName, nQualifId, nConfQlfId, vEmpProof, vRemarks, nTotExp, cPermanent "
                     "FROM regFUStaff WHERE npSno = 201")),
        QStringLiteral("FAY|601|601|PAYSLIP|NA|12|N"));
    // T is the declared type, not the CHANGED of the grid row, and the remark of one space has
    // become NA.
    QCOMPARE(texts(stored("SELECT vEqpType, nQty, nActualQty, cVerified, nEqpActage, cWorkGrd, vRemarks "
                          "FROM regFUEquip WHERE npSNo = 301")),
             QStringLiteral("T|2|2|N|3|W|NA"));

    // A second save updates in place and inserts nothing.
    InspectionChanges again = inspectedRef11(QStringLiteral("CONTRACT"));
    again.header.inspName1 = QStringLiteral("INSPECTOR THREE");
    again.workshop.add1 = QStringLiteral("YARD 2");
    QVERIFY2(store.save(key, again, {m_user, {}}, &e), qPrintable(e.message()));
    // The counts are those after the first save, and two staff and two equipment rows are what was
    // declared: the second save inserted nothing.
    QCOMPARE(rows("regAppInspection"), 1);
    QCOMPARE(rows("regAEIWrkLoc"), 1);
    QCOMPARE(rows("regFUStaff"), 2);
    QCOMPARE(rows("regFUEquip"), 2);
    QCOMPARE(store.loadHeader(key)->inspName1, QStringLiteral("INSPECTOR THREE"));
    QCOMPARE(store.loadWorkshop(key)->add1, QStringLiteral("YARD 2"));
    // The proof changed from PAYSLIP to CONTRACT in the same row 201.
    QCOMPARE(texts(stored("SELECT vEmpProof FROM regFUStaff WHERE npSno = 201")), QStringLiteral("CONTRACT"));
}

void TestInspectionStore::rowsAddedInTheGridsTakeTheirDefaults()
{
    declareRows();
    const AppDetailKey key = keyOf(7, QStringLiteral("REF/11"), 11);
    InspectionChanges c = inspectedRef11();
    // For an added row the size and rooms are taken from the grid, unlike those of a declared row,
    // and "7 sq" is read by its leading number as 7.
    c.office << row(DetailRowState::New, {{"nCritGrpDtlID", kStore + 0},
                                          {"nSize", "7 sq"},
                                          {"nRooms", 1},
                                          {"nActualSize", 7},
                                          {"nActualRooms", 1},
                                          {"vEqpcond", "B"}});
    // The office row of STORE is declared already; an added row needs an item of its own.
    sql(QStringLiteral("DELETE FROM regFUOffNService WHERE nCritGrpDtlID = ?"), {kStore});
    // Just the confirmed qualification is given; the save must put it into the declared column as
    // well, since an added row has no declaration of its own.
    c.staff << row(DetailRowState::New, {{"vStaffName", "NEW MAN"},
                                         {"nfkPosition", kForeman},
                                         {"nConfQlfId", kMsc},
                                         {"vEmpProof", "E"},
                                         {"vPresDep", "D"},
                                         {"vSP", "Y"},
                                         {"vWP", "Y"},
                                         {"cWPSO", "N"},
                                         {"vWPNo", "W"},
                                         {"vRegProof", "R"},
                                         {"vRemarks", "OK"}});
    // The type TYPED is given to both added rows, but a safety-gear row stores a dash in its place
    // and the equipment row keeps it.
    const QVariantMap gear{{"nCritGrpDtlID", kHelmet}, {"vEqpType", "TYPED"}, {"nActualQty", 4},
                           {"vEqpCond", "G"},          {"cSeen", "Y"},        {"cOrigCard", "Y"},
                           {"cVerified", "Y"},         {"nEqpActage", 1},     {"nEqpEstage", 0},
                           {"cWorkGrd", "Y"}};
    c.safetyGear << row(DetailRowState::New, gear);
    // The same values as an equipment row. Item, model and registration number are what differ, so
    // the two results below can be compared directly.
    QVariantMap plant = gear;
    plant.insert("nCritGrpDtlID", kCrane);
    plant.insert("vEqpModel", "MAKE");
    plant.insert("vEqpregNo", "REG");
    c.equipment << row(DetailRowState::New, plant);
    DbError e;
    // The time of the save is given here because it ends up in a stored column; Qt takes an
    // invalid time with a valid date as midnight.
    QVERIFY2(InspectionStore(cnVEK()).save(key, c, {m_user, QDateTime(QDate(2026, 5, 6), {})}, &e),
             qPrintable(e.message()));
    // 11 is the application type, which comes from the key and not from the grid row.
    QCOMPARE(texts(stored("SELECT nfkApplId, nSize, vEqpcond FROM regFUOffNService WHERE nCritGrpDtlID = ?",
                          {kStore})),
             QStringLiteral("11|7|B"));
    // The serial 203 follows the declared 201 and 202. 602 stands twice, as declared and as
    // confirmed qualification; the country stays null, the experience is 0, and the remaining
    // columns take Y, a dash and N.
    QCOMPARE(
        texts(stored(
            "SELECT npSno, nQualifId, nConfQlfId, nfkPosition, nCountryId, nTotExp, nNoYrs, "
            "cPermanent, vProfRegNo, cWkExpStatus, vRemarks FROM regFUStaff WHERE vStaffName = 'NEW MAN'")),
        QStringLiteral("203|602|602|508|null|0|0|Y|-|N|OK"));
    // The condition on the serial keeps out the declared helmet, row 302. The date is that of the
    // save and the missing remark becomes NA.
    QCOMPARE(texts(stored("SELECT vEqpType, vEqpModel, vEqpregNo, nQty, cOwned, dEqpm_date, vRemarks "
                          "FROM regFUEquip WHERE nCritGrpDtlID = ? AND npSNo > 302",
                          {kHelmet})),
             QStringLiteral("-|-|-|0|Y|2026-05-06|NA"));
    QCOMPARE(texts(stored("SELECT vEqpType, vEqpModel, vEqpregNo FROM regFUEquip WHERE nCritGrpDtlID = ? "
                          "AND npSNo > 302",
                          {kCrane})),
             QStringLiteral("TYPED|MAKE|REG"));
    // Equipment and safety gear draw from one run of serials after 302, so the first of the two
    // added rows has 303, whichever grid is written first.
    QCOMPARE(number("SELECT MIN(npSNo) FROM regFUEquip WHERE npSNo > 302"), 303);
}

void TestInspectionStore::aFailureInTheEquipmentStepLeavesNothingWritten()
{
    declareRows();
    const AppDetailKey key = keyOf(7, QStringLiteral("REF/11"), 11);
    // Makes the table refuse the value 5 in nEqpEstage, which is what inspectedRef11() puts into
    // row 301, so the save fails on that row.
    test::refuseRows(QStringLiteral("regFUEquip"), QStringLiteral("nEqpEstage"), 5);
    DbError e;
    QVERIFY(!InspectionStore(cnVEK()).save(key, inspectedRef11(), {m_user, {}}, &e));
    QVERIFY(e.isError());
    QCOMPARE(rows("regAppInspection"), 0);
    QCOMPARE(rows("regAEIWrkLoc"), 0);
    // The declared rows are still there, so it is not their number that counts but whether one of
    // them has an inspected value. None may, as the whole save is undone.
    QCOMPARE(rows("regFUStaff", "vEmpProof IS NOT NULL"), 0);
    QCOMPARE(rows("regFUOffNService", "vEqpcond IS NOT NULL"), 0);
}

void TestInspectionStore::aSaveAfterItsReferenceWasRenamedWritesNothing()
{
    declareRows();
    const AppDetailKey key = keyOf(7, QStringLiteral("REF/11"), 11);
    // Another clerk renamed the application after the search.
    test::sql(QStringLiteral(
        "UPDATE regProcessing SET vCtrRefNo = 'REF/11-R' WHERE npCtrId = 7 AND npRegProcId = 1"));
    DbError e;
    // The key still holds the old reference, so the save must check that the application goes by
    // it before writing under it.
    QVERIFY(!InspectionStore(cnVEK()).save(key, inspectedRef11(), {m_user, {}}, &e));
    // Reported as a conflict with another user's work, with a text that names the old reference,
    // rather than as a database failure.
    QCOMPARE(e.kind, DbErrorKind::Conflict);
    QCOMPARE(e.text, referencetext::kNoLongerNamed.arg(QStringLiteral("REF/11")));
    QCOMPARE(rows("regAppInspection"), 0);
    QCOMPARE(rows("regAEIWrkLoc"), 0);
    QCOMPARE(rows("regFUOffNService", "vEqpcond IS NOT NULL"), 0);
}

void TestInspectionStore::projectsAreSavedForUpgradingAndReviewOnly_data()
{
    QTest::addColumn<qint64>("ctr");
    QTest::addColumn<QString>("ref");
    QTest::addColumn<qint64>("type");
    QTest::addColumn<int>("written");
    // The save of a first registration succeeds but leaves its two project rows out; it does not
    // refuse them.
    QTest::newRow("first registration") << qint64(7) << "REF/11" << qint64(11) << 0;
    QTest::newRow("upgrading") << qint64(8) << "REF/12" << qint64(12) << 2;
    QTest::newRow("review") << qint64(9) << "REF/15" << qint64(15) << 2;
}

void TestInspectionStore::projectsAreSavedForUpgradingAndReviewOnly()
{
    QFETCH(qint64, ctr);
    QFETCH(QString, ref);
    QFETCH(qint64, type);
    QFETCH(int, written);
    const AppDetailKey key = keyOf(ctr, ref, type);
    InspectionChanges c;
    c.header = someHeader();
    c.workshop = someWorkshop();
    for (qint64 project : {kBridge, kRoad}) {
        // State and serial are left at their defaults, which must mean a new row, as the first
        // save inserts both.
        ProjectInspectionRow p;
        p.projectId = project;
        p.countryId = kArland;
        p.genWkDes = QStringLiteral("WORKS");
        p.projStatus = QStringLiteral("C");
        p.quality = QStringLiteral("GOOD");
        p.qualityCom = QStringLiteral("FINE");
        p.safCondition = QStringLiteral("SAFE");
        p.clientOpinion = QStringLiteral("HAPPY");
        p.intName = QStringLiteral("BOB");
        p.intPos = QStringLiteral("CLERK");
        p.intOpinion = QStringLiteral("GOOD FIRM");
        c.projects << p;
    }
    InspectionStore store(cnVEK());
    DbError e;
    QVERIFY2(store.save(key, c, {m_user, {}}, &e), qPrintable(e.message()));
    QCOMPARE(rows("regFUProjInsp"), written);
    if (!written)
        return;
    // The client's opinion and the interviewee's name each land in their own column; a second
    // save of the stored rows updates them.
    QString sqlText;
    QVariantList values;
    InspectionStore::projectQuery(key, &sqlText, &values);
    Recordset rs(cnVEK());
    // Opened read-only with the store's own project query, so the joined project and country names
    // are tested together with the saved columns.
    QVERIFY(rs.open(sqlText, values, Recordset::Lock::ReadOnly, &e));
    QCOMPARE(rs.recordCount(), 2);
    QCOMPARE(rs.valueAt(0, "vProjName").toString(), QStringLiteral("BRIDGE"));
    QCOMPARE(rs.valueAt(0, "CountryName").toString(), QStringLiteral("ARLAND"));
    QCOMPARE(rs.valueAt(0, "vClientOpinion").toString(), QStringLiteral("HAPPY"));
    QCOMPARE(rs.valueAt(0, "vIntName").toString(), QStringLiteral("BOB"));
    // Row i of the result is matched with projects[i]. That holds because the query returns the
    // bridge first, as it was added, which the check on vProjName above confirms.
    for (int i = 0; i < 2; ++i) {
        c.projects[i].state = DetailRowState::Changed;
        c.projects[i].serial = rs.valueAt(i, "npSno").toLongLong();
        c.projects[i].quality = QStringLiteral("POOR");
    }
    QVERIFY2(store.save(key, c, {m_user, {}}, &e), qPrintable(e.message()));
    // Still two rows: with the state Changed and their serials, the second save updated them in
    // place.
    QCOMPARE(rows("regFUProjInsp"), 2);
    QCOMPARE(rows("regFUProjInsp", "vProjQuality = 'POOR'"), 2);
}

void TestInspectionStore::deleteKeepsTheDeclaredRowsAndClearsTheirInspection()
{
    // Both applications have declared rows, so a delete that reached beyond its key would be
    // noticed.
    declareRows();
    declareRows(8, QStringLiteral("REF/12"), 12);
    const AppDetailKey key = keyOf(7, QStringLiteral("REF/11"), 11);
    const AppDetailKey other = keyOf(8, QStringLiteral("REF/12"), 12);
    InspectionStore store(cnVEK());
    DbError e;
    QVERIFY(store.save(key, inspectedRef11(), {m_user, {}}, &e));
    InspectionChanges otherChanges;
    otherChanges.header = someHeader();
    QVERIFY(store.save(other, otherChanges, {m_user, {}}, &e));
    // Written by SQL because a save stores no project rows for this application type. The delete
    // must remove such a row all the same.
    sql(QStringLiteral("INSERT INTO regFUProjInsp (npSno, cpLocCode, npCtrId, vfkRefNo, nfkProjID) "
                       "VALUES (1, 'LOC1', 7, 'REF/11', 801)"));
    QVERIFY(store.hasInspection(key));
    QVERIFY2(store.deleteInspection(key, &e), qPrintable(e.message()));
    QVERIFY(!store.hasInspection(key));
    QVERIFY(store.hasInspection(other));
    QCOMPARE(rows("regAEIWrkLoc", "npCtrId = 7"), 0);
    QCOMPARE(rows("regFUProjInsp"), 0);
    // The applicant's own rows stay, two in each table; the checks that follow show that just
    // their inspected columns were emptied.
    QCOMPARE(rows("regFUStaff", "npCtrId = 7"), 2);
    QCOMPARE(rows("regFUEquip", "npctrid = 7"), 2);
    QCOMPARE(rows("regFUOffNService", "npCtrId = 7"), 2);
    // 601 is the declared qualification, which stays, while the confirmed one goes back to null
    // with the other figures.
    QCOMPARE(
        texts(stored(
            "SELECT vStaffName, nQualifId, nConfQlfId, vEmpProof, vSP FROM regFUStaff WHERE npSno = 201")),
        QStringLiteral("FAY|601|null|null|null"));
    QCOMPARE(texts(stored("SELECT vEqpType, nQty, nActualQty, cWorkGrd FROM regFUEquip WHERE npSNo = 301")),
             QStringLiteral("T|2|null|null"));
    QCOMPARE(texts(stored("SELECT nSize, nActualSize, vEqpcond FROM regFUOffNService WHERE npCtrId = 7 AND "
                          "nCritGrpDtlID = 501")),
             QStringLiteral("20|null|null"));
}

void TestInspectionStore::aFailedDeleteChangesNothing()
{
    declareRows();
    const AppDetailKey key = keyOf(7, QStringLiteral("REF/11"), 11);
    InspectionStore store(cnVEK());
    DbError e;
    QVERIFY(store.save(key, inspectedRef11(), {m_user, {}}, &e));
    // Set up after the save, because the save itself updates row 301 and would be refused too.
    test::refuseRows(QStringLiteral("regFUEquip"), QStringLiteral("npSNo"), 301);
    QVERIFY(!store.deleteInspection(key, &e));
    QVERIFY(e.isError());
    // Header, workshop and staff figures must all be back: the failure at the equipment row has to
    // undo the whole delete, in whatever order the tables are visited.
    QVERIFY(store.hasInspection(key));
    QCOMPARE(rows("regAEIWrkLoc"), 1);
    QCOMPARE(texts(stored("SELECT vEmpProof FROM regFUStaff WHERE npSno = 201")), QStringLiteral("PAYSLIP"));
}

void TestInspectionStore::aRowMenuDeleteOverAnotherClerksChangeIsRefused_data()
{
    // The grid goes through the table as an int and is cast back in the test, so InspectionGrid
    // needs no metatype here.
    QTest::addColumn<int>("grid");
    QTest::addColumn<qint64>("rowKey");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("where");  // the row in its table
    QTest::addColumn<QString>("theirs"); // clerk1's step on it after the grid read it; empty: none
    QTest::addColumn<QString>("said");   // the refusal's start; empty: the row goes
    const QString office = QStringLiteral("nCritGrpDtlID = %1").arg(kOfficeRoom);
    // nRooms is a declared column. Removing a row takes the applicant's values with it, so here a
    // change to those counts as a conflict, whereas the delete of a whole inspection ignores them.
    QTest::newRow("an office row whose rooms another clerk changed")
        << int(InspectionGrid::Office) << kOfficeRoom << "regFUOffNService" << office
        << "UPDATE regFUOffNService SET nRooms = 5 WHERE " + office
        << "Another user saved a row of the office facilities of REF/11";
    QTest::newRow("a staff row another clerk renamed")
        << int(InspectionGrid::Staff) << qint64(202) << "regFUStaff"
        << "npSno = 202"
        << "UPDATE regFUStaff SET vStaffName = 'CLERK1' WHERE npSno = 202"
        << "Another user saved a row of the key staff of REF/11";
    // The row is already gone, which is what clerk 2 wanted, but he is still told that another
    // user deleted it.
    QTest::newRow("a safety-gear row another clerk deleted")
        << int(InspectionGrid::SafetyGear) << qint64(302) << "regFUEquip"
        << "npSNo = 302"
        << "DELETE FROM regFUEquip WHERE npSNo = 302"
        << "Another user deleted a row of the equipment of REF/11";
    // The counterpart with no change in between: the row as read must match the stored one, or no
    // row could be deleted from the menu.
    QTest::newRow("a staff row as the grid read it")
        << int(InspectionGrid::Staff) << qint64(202) << "regFUStaff"
        << "npSno = 202" << QString() << QString();
}

// The row menu deletes a declared row only while it is stored as the grid read it: another clerk's
// change or delete since refuses it, in words naming the rows, and leaves his row as he stored it.
void TestInspectionStore::aRowMenuDeleteOverAnotherClerksChangeIsRefused()
{
    QFETCH(int, grid);
    QFETCH(qint64, rowKey);
    QFETCH(QString, table);
    QFETCH(QString, where);
    QFETCH(QString, theirs);
    QFETCH(QString, said);
    declareRows();
    const AppDetailKey key = keyOf(7, QStringLiteral("REF/11"), 11);
    QSqlQuery q(cnVEK().database());
    // Takes all columns under the names the database gives them, as a grid's recordset would hold
    // them.
    QVERIFY(cnVEK().exec(q, QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where)));
    QVERIFY(q.next());
    QVariantMap read;
    for (int i = 0; i < q.record().count(); ++i)
        read.insert(q.record().fieldName(i), q.value(i));
    // Ends the read, so no open query remains on this connection when clerk 1 writes on the other.
    q.finish();
    DbError e;
    if (!theirs.isEmpty()) {
        auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
        QVERIFY2(clerk1->exec(theirs, {}, &e), qPrintable(e.text));
    }
    // Taken after clerk 1's step: 1 if he changed the row, 0 if he deleted it. The refused delete
    // must leave the same number.
    const qint64 before = rows(table, where);
    const int refusalsBefore = staleRefusals();
    const bool deleted =
        InspectionStore(cnVEK()).deleteRow(InspectionGrid(grid), key, rowKey, &e, RowAsRead::of(read));
    if (said.isEmpty()) {
        QVERIFY2(deleted, qPrintable(e.text));
        QCOMPARE(rows(table, where), 0);
        return;
    }
    QVERIFY(!deleted);
    QCOMPARE(e.kind, DbErrorKind::Conflict);
    QVERIFY2(e.text.startsWith(said), qPrintable(e.text));
    QCOMPARE(staleRefusals(), refusalsBefore + 1);
    QCOMPARE(rows(table, where), before);
}

void TestInspectionStore::theRowMenuDeletesOneStoredRow()
{
    declareRows();
    declareRows(8, QStringLiteral("REF/12"), 12);
    const AppDetailKey key = keyOf(7, QStringLiteral("REF/11"), 11);
    InspectionStore store(cnVEK());
    DbError e;
    // An office row is found by its item within the application, while staff and equipment rows go
    // by their serial.
    QVERIFY(store.deleteRow(InspectionGrid::Office, key, kOfficeRoom, &e));
    QVERIFY(store.deleteRow(InspectionGrid::Staff, key, 202, &e));
    QVERIFY(store.deleteRow(InspectionGrid::SafetyGear, key, 302, &e));
    // The facility of the contractor's other application stays.
    QCOMPARE(rows("regFUOffNService", "nCritGrpDtlID = 501"), 1);
    QCOMPARE(rows("regFUOffNService", "npCtrId = 7"), 1);
    QCOMPARE(rows("regFUStaff", "npCtrId = 7"), 1);
    QCOMPARE(rows("regFUEquip", "npctrid = 7"), 1);
    // Another application's serial is not reached through this key.
    QVERIFY(store.deleteRow(InspectionGrid::Staff, key, 211, &e));
    // Serial 211 belongs to REF/12. Called with the key of REF/11 and no row as read, the delete
    // reports success but removes nothing.
    QCOMPARE(rows("regFUStaff", "npSno = 211"), 1);
}

void TestInspectionStore::usersSavingAtOnceLeaveOneHeaderAndDistinctSerials()
{
    // On another engine the test is skipped, not passed, so the report shows that nothing was
    // proved there.
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("several users at once need the server");
    constexpr int kUsers = 8;
    const AppDetailKey key = keyOf(7, QStringLiteral("REF/11"), 11);
    // Runs the lambda for eight users, handing each a connection and a number. It returns an empty
    // text on success, so the list holds just the failures.
    const QStringList failures = test::atOnce(kUsers, [&](Connection& connection, int w) {
        InspectionChanges c;
        c.header = someHeader();
        c.header.inspName1 = QStringLiteral("USER %1").arg(w);
        c.workshop = someWorkshop();
        // Three staff and three equipment rows per user, all new, so the eight users compete for
        // the next serial in two tables at the same time.
        for (int i = 0; i < 3; ++i) {
            c.staff << row(DetailRowState::New, {{"vStaffName", QStringLiteral("S%1-%2").arg(w).arg(i)},
                                                 {"nfkPosition", kEngineer},
                                                 {"nConfQlfId", kBsc},
                                                 {"vEmpProof", "E"},
                                                 {"vPresDep", "D"},
                                                 {"vSP", "Y"},
                                                 {"vWP", "Y"},
                                                 {"cWPSO", "Y"},
                                                 {"vWPNo", "W"},
                                                 {"vRegProof", "R"}});
            c.equipment << row(DetailRowState::New, {{"nCritGrpDtlID", kCrane},
                                                     {"vEqpType", QStringLiteral("E%1-%2").arg(w).arg(i)},
                                                     {"nActualQty", 1},
                                                     {"vEqpCond", "G"},
                                                     {"cSeen", "Y"},
                                                     {"cOrigCard", "Y"},
                                                     {"cVerified", "Y"},
                                                     {"nEqpActage", 1},
                                                     {"nEqpEstage", 1},
                                                     {"cWorkGrd", "W"}});
        }
        DbError e;
        // These stores load nothing before they save. The later ones therefore write over the
        // header that is there, where a store that had read "no inspection" would be refused.
        return InspectionStore(connection).save(key, c, {QStringLiteral("u%1").arg(w), {}}, &e) ? QString()
                                                                                                : e.message();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    // One header for eight saves: those that were not first must find the row the first one made,
    // although they started together.
    QCOMPARE(rows("regAppInspection"), 1);
    QCOMPARE(rows("regAEIWrkLoc"), 1);
    QCOMPARE(rows("regFUStaff"), 3 * kUsers);
    // Two users who took the same highest serial and added one would store a duplicate. The 24
    // rows must have 24 different serials.
    QCOMPARE(number("SELECT COUNT(DISTINCT npSno) FROM regFUStaff"), 3 * kUsers);
    QCOMPARE(rows("regFUEquip"), 3 * kUsers);
    QCOMPARE(number("SELECT COUNT(DISTINCT npSNo) FROM regFUEquip"), 3 * kUsers);
}

// The rights the users' list gives for paths this suite drives (and the walk does not) are used by
// what its tests made the program write on the server.
void TestInspectionStore::theRightsItsPathsNeedAreUsed()
{
    // Qt Test runs slots in the order they are declared, so this one has to stay last in the
    // class; moved up, it would look before the later tests have written anything.
    vek::test::verifyTheSuiteUsesItsRights(QStringLiteral("tst_inspectionstore"));
}

VEK_TEST_MAIN(TestInspectionStore)
#include "tst_inspectionstore.moc"
