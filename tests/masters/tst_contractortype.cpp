// Contractor main types with their sub-types: the window driven by its controls, and the store
// under several users at once.

#include "ContractorTypeDriver.h"
#include "MasterSql.h"
#include "RightsRecord.h"
#include "TestSupport.h"

#include "masters/ContractorTypes.h"
#include "masters/GridMaster.h"
#include "masters/frmContractorType.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/Recordset.h"
#include "platform/db/SchemaInfo.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/GridModel.h"
#include "shell/VEKDatEnv.h"
#include "shell/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMutex>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QThread>

using namespace vek;
using namespace vek::test;
using namespace vek::test::mastersql;
namespace text = vek::contractortypetext;

namespace {

// The default condition "1 = 1" counts the whole table, main types and sub-types together. A main
// type stored with two sub-types therefore adds 3 to the result.
int countRows(const QString& where = QStringLiteral("1 = 1"), const QVariantList& values = {})
{
    return countWhere(QStringLiteral("regContrTypes"), where, values);
}

// A stored type; a sub-type when mainId is not 0.
void seedType(qint64 id, const QString& desc, qint64 mainId = 0, const QString& active = QStringLiteral("Y"),
              int hasSubTypes = 0, int classes = 3, const QString& loc = QStringLiteral("LOC1"))
{
    // The bound values follow the column list, not the order of the function's parameters: the
    // location comes first, and active comes before mainId. The user 'seed' and the date
    // 2004-01-01 differ from what a save in a test writes, so a row a save has stamped can be told
    // from one that is only seeded.
    exec(QStringLiteral(
             "INSERT INTO regContrTypes (cpLoccode, npTypeId, vTypeDesc, bSubtype, nMaxClasses, cActive, "
             "nMainTypeId, vfkUserId, dLast_update_date) VALUES (?, ?, ?, ?, ?, ?, ?, 'seed', ?)"),
         {loc, id, desc, hasSubTypes, classes, active, mainId, sqlDate(QDate(2004, 1, 1))});
}

// One row of regContrTypes as it is stored, read past the window so that a test compares with the
// table and not with what the window believes. The numeric defaults are -1 because 0 is a real
// value in these columns: a main type has mainId 0 and a type without sub-types has subtype 0.
struct TypeRow
{
    // Stays false when no row has the id. Tests of a deletion read only this field, as the others
    // then hold their defaults.
    bool found = false;
    QString loc;
    QString desc;
    int subtype = -1;
    int classes = -1;
    QString active;
    qint64 mainId = -1;
    QString user;
    QDate date;
};

// Looks a type up by its id alone, whatever its location. A query that fails goes to failSetUp
// with the database's message, while an id that is not stored is an ordinary result: the struct
// comes back with found false.
TypeRow typeRow(qint64 id)
{
    QSqlQuery q;
    DbError e;
    TypeRow r;
    if (!cnVEK().exec(
            q,
            QStringLiteral("SELECT cpLoccode, vTypeDesc, bSubtype, nMaxClasses, cActive, nMainTypeId, "
                           "vfkUserId, dLast_update_date FROM regContrTypes WHERE npTypeId = ?"),
            {id}, &e))
        vek::test::failSetUp(e.message());
    // An absent row is what a deletion test expects, so it is returned and not reported.
    if (!q.next())
        return r;
    r.found = true;
    r.loc = q.value(0).toString();
    r.desc = q.value(1).toString();
    r.subtype = q.value(2).toInt();
    r.classes = q.value(3).toInt();
    r.active = q.value(4).toString();
    r.mainId = q.value(5).toLongLong();
    r.user = q.value(6).toString();
    r.date = toDate(q.value(7));
    return r;
}

// "id:desc" of the sub-types of a main type, by id.
QStringList storedSubTypes(qint64 mainId)
{
    // ORDER BY sorts the ids as numbers, so the list can be compared whole: 9:ROADS comes before
    // 10:BRIDGES, which a sort of the finished strings would turn round. No location is asked for,
    // so sub-types written elsewhere are listed too.
    QSqlQuery q;
    DbError e;
    if (!cnVEK().exec(
            q,
            QStringLiteral(
                "SELECT npTypeId, vTypeDesc FROM regContrTypes WHERE nMainTypeId = ? ORDER BY npTypeId"),
            {mainId}, &e))
        vek::test::failSetUp(e.message());
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1:%2").arg(q.value(0).toLongLong()).arg(q.value(1).toString());
    return out;
}

// Makes inserts of a sub-type named REFUSED fail in the database.
void refuseInsertsOf(const QString& desc)
{
    // The two engines need different SQL. SQLite takes the condition and the action in the trigger
    // itself; PostgreSQL wants a function that the trigger calls. The description is pasted into
    // the statement text, so it must hold no apostrophe.
    if (currentEngine() == Engine::SQLite) {
        // ABORT undoes only the failing insert and leaves the transaction open, with the rows
        // written before it. Those go only if the store rolls back, which is what a test using
        // this trigger can then see.
        exec(QStringLiteral(
                 "CREATE TRIGGER tr_refuse BEFORE INSERT ON regContrTypes WHEN NEW.vTypeDesc = '%1' "
                 "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                 .arg(desc));
    } else {
        // The function has to exist before the trigger that names it. RETURN NEW lets every other
        // row through; a BEFORE trigger that returned NULL would drop the row silently.
        exec(QStringLiteral("CREATE FUNCTION tr_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                            "IF NEW.vTypeDesc = '%1' THEN RAISE EXCEPTION 'refused by the test'; END IF; "
                            "RETURN NEW; END $$")
                 .arg(desc));
        exec(QStringLiteral("CREATE TRIGGER tr_refuse BEFORE INSERT ON regContrTypes FOR EACH ROW "
                            "EXECUTE FUNCTION tr_refuse()"));
    }
}

using Driver = ContractorTypeDriver;

} // namespace

// Every slot drives a real window, or the store itself, against a database made for it, and then
// reads the table back. A slot whose name ends in _data supplies the rows for the slot of the same
// name without that ending.
class TestContractorType : public QObject
{
    Q_OBJECT

private slots:
    // Rows added here are global data in Qt Test: each test function, with each of its own rows,
    // is run once for each of them.
    void initTestCase_data() { addEngines(); }
    // Qt Test calls this before each test and each data row, so nothing one of them stores reaches
    // the next. The tests rely on this when they expect exact row counts and exact new ids.
    void init()
    {
        useFreshDatabase();
        // The name is handed over with blanks round it, while m_user keeps it trimmed. The tests
        // compare stored stamps with m_user, so a save that wrote the blanks into vfkUserId would
        // fail them.
        m_user = signInAsAClerk(QStringLiteral("LOC1"), QStringLiteral(" clerk1 ")).trimmed();
    }

    void opensOnTheFirstMainTypeWithItsSubTypes();
    void navigationStaysWithinTheMainTypes();
    void addingAMainTypeWithTwoSubTypesStoresIdsAndInheritance();
    void newOpensTheActiveBoxAndStoresWhatItShows_data();
    void newOpensTheActiveBoxAndStoresWhatItShows();
    void aFailureOnTheSecondSubTypeLeavesNothingSaved();
    void editingUpdatesSubTypesByIdAndInsertsNewOnesOnce();
    void clearingHasSubTypeKeepsTheStoredSubTypes();
    void duplicateDescriptionsAreRefused_data();
    void duplicateDescriptionsAreRefused();
    void theUniqueIndexRefusesADuplicateThatSlipsPastTheCheck();
    void descriptionsSwappedInOneSaveAreStored_data();
    void descriptionsSwappedInOneSaveAreStored();
    void aStoredDescriptionIsWarnedAboutWhenAllowedClassesIsEntered();
    void headerChecksStopSave_data();
    void headerChecksStopSave();
    void typedTextIsCapitalsAndAllowedClassesDigits();
    void subTypeNamesCannotBeBlank();
    void descriptionsLongerThanTheIndexTakesAreRefused();
    void anEmptySubTypeListSaysHowToAddOne();
    void popUpMenuOnlyWhileEntering();
    void popUpDeleteRemovesAStoredSubTypeAtOnce();
    void deletingMainTypesRemovesTheirSubTypesFirst();
    void aMainTypeInUseDeletesNothing_data();
    void aMainTypeInUseDeletesNothing();
    void deleteThenCancelBringsTheMainTypeBack();
    void cancelStaysOnTheTypeTheClerkWasOn_data();
    void cancelStaysOnTheTypeTheClerkWasOn();
    void aDeleteOfWhatAnotherClerkChangedIsRefusedAndReadsAgain_data();
    void aDeleteOfWhatAnotherClerkChangedIsRefusedAndReadsAgain();
    void closingWithUnsavedChangesIsRefused_data();
    void closingWithUnsavedChangesIsRefused();
    void concurrentSavesTakeDistinctKeys();
    // Last: what the suite's tests made the program write uses each right it proves.
    void theRightsItsPathsNeedAreUsed();

private:
    // The user the program is signed in as, as a stamp names him.
    QString m_user;
};

// The seeds are chosen to tell causes apart: CIVIL has 5 classes where the seed default is 3, one
// sub-type belongs to another location, and a second main type is inactive and has the higher id.
void TestContractorType::opensOnTheFirstMainTypeWithItsSubTypes()
{
    seedType(4, QStringLiteral("CIVIL"), 0, QStringLiteral("Y"), 1, 5);
    seedType(5, QStringLiteral("ROADS"), 4);
    seedType(6, QStringLiteral("BRIDGES"), 4, QStringLiteral("Y"), 0, 5, QStringLiteral("LOC2"));
    seedType(9, QStringLiteral("ELECTRICAL"), 0, QStringLiteral("N"));
    // Created before the driver so that a box raised while the window opens is counted as well;
    // the count of 0 below covers the opening.
    Messages boxes;
    Driver d;
    QVERIFY(d.w);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(d.w->windowTitle(), text::kCaption);
    QCOMPARE(d.desc(), QStringLiteral("CIVIL"));
    QCOMPARE(d.control<QLineEdit>(QStringLiteral("txtMaxClasses"))->text(), QStringLiteral("5"));
    QVERIFY(d.active());
    QVERIFY(d.control<QCheckBox>(QStringLiteral("chkSubType"))->isChecked());
    // Sub-types of every location, each with its id.
    QCOMPARE(d.subNames(), (QStringList{QStringLiteral("ROADS"), QStringLiteral("BRIDGES")}));
    // The id travels with the grid row although the clerk does not see it. A later save needs it
    // to update the stored row and not insert a second one.
    QCOMPARE(d.subId(0), 5);
    QCOMPARE(d.subId(1), 6);
    // Viewing: header locked, grid locked, only the sub-type names shown.
    QCOMPARE(d.buttons(), QStringLiteral("111001111"));
    QVERIFY(d.control<QLineEdit>(QStringLiteral("txtCntrctType"))->isReadOnly());
    QVERIFY(!d.control<QCheckBox>(QStringLiteral("chkActive"))->isEnabled());
    QVERIFY(!(d.model()->flags(d.model()->index(0, d.descColumn())) & Qt::ItemIsEditable));
    QCOMPARE(d.model()->headerData(d.descColumn(), Qt::Horizontal).toString(), text::kSubTypeColumn);
    // Counts the columns left visible instead of checking hidden ones by name, so a column added
    // to the model later and not hidden makes the count 2 and fails the test.
    int shown = 0;
    for (int c = 0; c < d.model()->columnCount(); ++c)
        shown += d.grid()->isColumnHidden(c) ? 0 : 1;
    QCOMPARE(shown, 1);
}

// The main types have ids 1, 3 and 7 with sub-types 2 and 8 between and after them. A move that
// simply took the next row of the table would land on HOUSES or PLUMBING.
void TestContractorType::navigationStaysWithinTheMainTypes()
{
    seedType(1, QStringLiteral("BUILDING"), 0, QStringLiteral("Y"), 1);
    seedType(2, QStringLiteral("HOUSES"), 1);
    seedType(3, QStringLiteral("ELECTRICAL"), 0, QStringLiteral("N"));
    seedType(7, QStringLiteral("MECHANICAL"), 0, QStringLiteral("Y"), 1);
    seedType(8, QStringLiteral("PLUMBING"), 7);
    Driver d;
    struct Step
    {
        // Index of the navigation button: 0 goes to the first main type, 1 to the previous, 2 to
        // the next and 3 to the last.
        int button;
        const char* desc;
        bool active;
        QStringList subs;
    };
    // This is one continuous walk: each step starts where the one before ended, so steps cannot be
    // reordered or dropped on their own. ELECTRICAL has no sub-types and comes straight after
    // types that have some, which shows that the old list is emptied and not left standing.
    const Step steps[] = {
        {1, "BUILDING", true, {QStringLiteral("HOUSES")}}, // Previous on the first stays
        {2, "ELECTRICAL", false, {}},
        {2, "MECHANICAL", true, {QStringLiteral("PLUMBING")}},
        {2, "MECHANICAL", true, {QStringLiteral("PLUMBING")}}, // Next on the last stays
        {0, "BUILDING", true, {QStringLiteral("HOUSES")}},
        {3, "MECHANICAL", true, {QStringLiteral("PLUMBING")}},
        {1, "ELECTRICAL", false, {}},
    };
    for (const Step& s : steps) {
        d.navigate(s.button);
        QCOMPARE(d.desc(), QString::fromLatin1(s.desc));
        QCOMPARE(d.active(), s.active);
        QCOMPARE(d.subNames(), s.subs);
    }
}

// Stores a main type and two sub-types in one save and checks each column. The seeded id 7 is the
// highest, so the new main type must become 8 and its sub-types 9 and 10, in the order they were
// typed.
void TestContractorType::addingAMainTypeWithTwoSubTypesStoresIdsAndInheritance()
{
    seedType(7, QStringLiteral("BUILDING"));
    Messages boxes;
    Driver d;
    d.click(QStringLiteral("cmdNew"));
    QCOMPARE(d.w->state(), frmContractorType::State::Adding);
    QCOMPARE(d.buttons(), QStringLiteral("000110000"));
    QCOMPARE(d.desc(), QString());
    QCOMPARE(d.subRows(), 0);
    // Typed in small letters on purpose: the stored text below is expected as CIVIL WORKS.
    d.typeHeader(QStringLiteral("civil works"), QStringLiteral("5"));
    d.control<QCheckBox>(QStringLiteral("chkActive"))->click();
    // The grid takes new rows only for a type that has sub-types, so the box is ticked before the
    // first one is typed.
    d.control<QCheckBox>(QStringLiteral("chkSubType"))->click();
    QVERIFY(d.action(QStringLiteral("mnudbgEdit"))->isEnabled());
    QVERIFY(d.addSub(QStringLiteral("ROADS")));
    // The row number one past the last row is the new-row line. With one sub-type present
    // subRows() is 1, so typing at row 1 adds BRIDGES and leaves ROADS, in row 0, alone.
    QVERIFY(d.typeSub(d.subRows(), QStringLiteral("BRIDGES")));
    d.click(QStringLiteral("cmdSave"));

    // Compares the full list of boxes, so an additional question or warning during the entry fails
    // here too.
    QCOMPARE(boxes.texts(), QStringList{text::kSaved});
    QCOMPARE(boxes.last().icon, int(vb::Information));
    const TypeRow main = typeRow(8);
    QVERIFY(main.found);
    QCOMPARE(main.desc, QStringLiteral("CIVIL WORKS"));
    QCOMPARE(main.mainId, 0);
    QCOMPARE(main.subtype, 1);
    QCOMPARE(main.classes, 5);
    QCOMPARE(main.active, QStringLiteral("Y"));
    QCOMPARE(main.loc, QStringLiteral("LOC1"));
    QCOMPARE(main.user, m_user);
    QCOMPARE(main.date, QDate::currentDate());
    QCOMPARE(storedSubTypes(8), (QStringList{QStringLiteral("9:ROADS"), QStringLiteral("10:BRIDGES")}));
    // The grid asks only for a name. The active flag, the 5 allowed classes and the location come
    // from the main type, and the user and date are those of the save.
    for (qint64 id : {9, 10}) {
        const TypeRow sub = typeRow(id);
        QCOMPARE(sub.subtype, 0);
        QCOMPARE(sub.active, QStringLiteral("Y"));
        QCOMPARE(sub.classes, 5);
        QCOMPARE(sub.loc, QStringLiteral("LOC1"));
        QCOMPARE(sub.user, m_user);
        QCOMPARE(sub.date, QDate::currentDate());
    }
    // Back to viewing on the saved type, its sub-types read again with their ids.
    QCOMPARE(d.w->state(), frmContractorType::State::Viewing);
    QCOMPARE(d.buttons(), QStringLiteral("111001111"));
    QCOMPARE(d.desc(), QStringLiteral("CIVIL WORKS"));
    QCOMPARE(d.subId(0), 9);
    QCOMPARE(d.subId(1), 10);
    QVERIFY(!d.action(QStringLiteral("mnudbgEdit"))->isEnabled());
}

// New opens "Active ?" whatever type was shown before (none on a new office): a click ticks it, and
// the new type is stored active or not as the box shows it at Save.
void TestContractorType::newOpensTheActiveBoxAndStoresWhatItShows_data()
{
    QTest::addColumn<QString>("shown"); // the type shown before New: "" none, "Y" active, "N" inactive
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("before"); // what the clerk did before New (see the test)
    // An empty shown seeds nothing, so the window opens on an empty table.
    QTest::newRow("a new office's first type, ticked") << "" << 1 << "Y"
                                                       << "";
    QTest::newRow("after an active type, ticked") << "Y" << 1 << "Y"
                                                  << "";
    QTest::newRow("after an inactive type, ticked") << "N" << 1 << "Y"
                                                    << "";
    // Two clicks tick the box and clear it again. The type must then be stored as N although an
    // active type was shown before New.
    QTest::newRow("ticked and cleared again") << "Y" << 2 << "N"
                                              << "";
    QTest::newRow("after a first type saved") << "" << 1 << "Y"
                                              << "save";
    QTest::newRow("after New and Cancel") << "N" << 1 << "Y"
                                          << "cancel";
    QTest::newRow("after Edit and Cancel") << "N" << 1 << "Y"
                                           << "edit cancel";
    QTest::newRow("after Delete and Cancel") << "Y" << 1 << "Y"
                                             << "delete cancel";
    QTest::newRow("after moving to the last type") << "N" << 1 << "Y"
                                                   << "navigate";
}

// Brings the window back to viewing by the path named in before, then starts New and checks that
// the box is open, unticked and stored as shown.
void TestContractorType::newOpensTheActiveBoxAndStoresWhatItShows()
{
    QFETCH(QString, shown);
    QFETCH(int, clicks);
    QFETCH(QString, stored);
    QFETCH(QString, before);
    if (!shown.isEmpty())
        seedType(3, QStringLiteral("ELECTRICAL"), 0, shown);
    Messages boxes;
    Driver d;
    // Each branch ends in viewing, and the two checks after the branches confirm it: the state is
    // Viewing and the box is locked again. An empty before skips them all.
    if (before == QLatin1String("save")) {
        d.click(QStringLiteral("cmdNew"));
        d.typeHeader(QStringLiteral("civil"), QStringLiteral("2"));
        d.click(QStringLiteral("cmdSave"));
    } else if (before == QLatin1String("cancel")) {
        d.click(QStringLiteral("cmdNew"));
        d.click(QStringLiteral("cmdCancel"));
    } else if (before == QLatin1String("edit cancel")) {
        d.click(QStringLiteral("cmdEdit"));
        d.click(QStringLiteral("cmdCancel"));
    } else if (before == QLatin1String("delete cancel")) {
        // The answer is queued ahead of the click, because the question is asked and answered
        // while the click is still being handled.
        boxes.answer(vb::Yes);
        d.click(QStringLiteral("cmdDelete"));
        d.click(QStringLiteral("cmdCancel"));
    } else if (before == QLatin1String("navigate")) {
        d.click(QStringLiteral("cmdNavigate(3)"));
    }
    QCOMPARE(d.w->state(), frmContractorType::State::Viewing);
    QVERIFY(!d.control<QCheckBox>(QStringLiteral("chkActive"))->isEnabled());
    // The saving and deleting branches have raised boxes of their own. Clearing them lets the last
    // check expect only the one box of the save that follows.
    boxes.clear();
    d.click(QStringLiteral("cmdNew"));
    auto* active = d.control<QCheckBox>(QStringLiteral("chkActive"));
    QVERIFY(active->isEnabled());
    // A new type starts unticked even when the type shown before was active, so the old value is
    // not carried over.
    QVERIFY(!active->isChecked());
    d.typeHeader(QStringLiteral("roads"), QStringLiteral("3"));
    // A mouse press on a disabled box changes nothing, so these clicks also prove that the box can
    // be used, beyond what isEnabled() reports.
    for (int i = 0; i < clicks; ++i)
        QTest::mouseClick(active, Qt::LeftButton);
    QCOMPARE(active->isChecked(), stored == QLatin1String("Y"));
    d.click(QStringLiteral("cmdSave"));
    QCOMPARE(boxes.texts(), QStringList{text::kSaved});
    // The id depends on the data row, so it is looked up by description. ROADS becomes 4 after the
    // seeded type 3, 2 after a first type saved here, and 1 in an empty table.
    const qint64 id = number(QStringLiteral("SELECT npTypeId FROM regContrTypes WHERE vTypeDesc = 'ROADS'"));
    QCOMPARE(typeRow(id).active, stored);
    QCOMPARE(d.active(), stored == QLatin1String("Y"));
}

// The failure comes on the third insert, after CIVIL and ROADS have gone in. That is the case
// where a save without a single transaction round it would leave a main type with half its
// sub-types.
void TestContractorType::aFailureOnTheSecondSubTypeLeavesNothingSaved()
{
    seedType(3, QStringLiteral("BUILDING"));
    refuseInsertsOf(QStringLiteral("REFUSED"));
    Messages boxes;
    Driver d;
    d.click(QStringLiteral("cmdNew"));
    d.typeHeader(QStringLiteral("CIVIL"), QStringLiteral("4"));
    d.control<QCheckBox>(QStringLiteral("chkSubType"))->click();
    QVERIFY(d.addSub(QStringLiteral("ROADS")));
    QVERIFY(d.typeSub(d.subRows(), QStringLiteral("REFUSED")));
    d.click(QStringLiteral("cmdSave"));

    // The database's reason, and no success.
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("refused by the test")),
             qPrintable(boxes.last().text));
    QCOMPARE(boxes.last().icon, int(vb::Critical));
    // Only the seeded BUILDING is left: the main type and ROADS, both accepted by the database,
    // were taken back with the refused row.
    QCOMPARE(countRows(), 1);
    // The entry stays as typed, so it can be corrected and saved.
    QCOMPARE(d.w->state(), frmContractorType::State::Adding);
    QCOMPARE(d.desc(), QStringLiteral("CIVIL"));
    QCOMPARE(d.subNames(), (QStringList{QStringLiteral("ROADS"), QStringLiteral("REFUSED")}));
    // ROADS must still have id 0. If it had kept the id from the failed attempt, the second save
    // would treat it as stored and update a row that does not exist.
    QCOMPARE(d.subId(0), 0);

    boxes.clear();
    QVERIFY(d.typeSub(1, QStringLiteral("BRIDGES")));
    d.click(QStringLiteral("cmdSave"));
    QCOMPARE(boxes.texts(), QStringList{text::kSaved});
    // The failed save used up no ids: the highest stored one is still 3, so the second save gives
    // out 4, 5 and 6.
    QCOMPARE(typeRow(4).desc, QStringLiteral("CIVIL"));
    QCOMPARE(storedSubTypes(4), (QStringList{QStringLiteral("5:ROADS"), QStringLiteral("6:BRIDGES")}));
}

// Sub-types with an id are updated in place and those without one are inserted. The test then
// saves repeatedly to show that a row, once inserted, is known by its id and not inserted again.
void TestContractorType::editingUpdatesSubTypesByIdAndInsertsNewOnesOnce()
{
    seedType(1, QStringLiteral("BUILDING"), 0, QStringLiteral("Y"), 1, 4);
    seedType(2, QStringLiteral("HOUSES"), 1);
    // A sub-type written at another location is still this main type's sub-type.
    seedType(3, QStringLiteral("OFFICES"), 1, QStringLiteral("Y"), 0, 4, QStringLiteral("LOC2"));
    seedType(4, QStringLiteral("ROADS"));
    Messages boxes;
    Driver d;
    d.click(QStringLiteral("cmdEdit"));
    QCOMPARE(d.w->state(), frmContractorType::State::Editing);
    QCOMPARE(d.buttons(), QStringLiteral("000110000"));
    QVERIFY(d.action(QStringLiteral("mnudbgDel"))->isEnabled());
    // Grid rows 0 and 1 are the stored sub-types 2 and 3, in id order.
    QVERIFY(d.typeSub(0, QStringLiteral("HOMES")));
    QVERIFY(d.typeSub(1, QStringLiteral("OFFICE BLOCKS")));
    QVERIFY(d.addSub(QStringLiteral("SCHOOLS")));
    d.click(QStringLiteral("cmdSave"));
    QCOMPARE(boxes.texts(), QStringList{text::kSaved});
    // SCHOOLS gets 5 and not 4, because keys are shared with the main types and ROADS already
    // holds 4.
    QCOMPARE(storedSubTypes(1), (QStringList{QStringLiteral("2:HOMES"), QStringLiteral("3:OFFICE BLOCKS"),
                                             QStringLiteral("5:SCHOOLS")}));
    // Updated in place: the stored row keeps its location, takes the new stamp.
    QCOMPARE(typeRow(3).loc, QStringLiteral("LOC2"));
    QCOMPARE(typeRow(3).user, m_user);
    QCOMPARE(typeRow(1).desc, QStringLiteral("BUILDING"));

    // Saving again adds nothing; a row typed in a later edit is inserted once.
    d.click(QStringLiteral("cmdEdit"));
    d.click(QStringLiteral("cmdSave"));
    d.click(QStringLiteral("cmdEdit"));
    QVERIFY(d.addSub(QStringLiteral("SHOPS")));
    d.click(QStringLiteral("cmdSave"));
    d.click(QStringLiteral("cmdEdit"));
    d.click(QStringLiteral("cmdSave"));
    // One box for the first save and one for each of the three that followed, so none of them
    // warned or failed.
    QCOMPARE(boxes.count(), 4);
    QCOMPARE(storedSubTypes(1), (QStringList{QStringLiteral("2:HOMES"), QStringLiteral("3:OFFICE BLOCKS"),
                                             QStringLiteral("5:SCHOOLS"), QStringLiteral("6:SHOPS")}));
    // The 4 seeded rows plus SCHOOLS and SHOPS. A sub-type inserted again by one of the later
    // saves would make it 7 or more.
    QCOMPARE(countRows(), 6);
    // An untouched sub-type keeps its stamp.
    QCOMPARE(typeRow(5).date, QDate::currentDate());
}

// The flag on the main type and the rows of its sub-types are separate. Clearing the box stores
// bSubtype 0 and closes the menu for adding, but HOUSES still points to main type 1; removing it
// takes a delete.
void TestContractorType::clearingHasSubTypeKeepsTheStoredSubTypes()
{
    seedType(1, QStringLiteral("BUILDING"), 0, QStringLiteral("Y"), 1, 4);
    seedType(2, QStringLiteral("HOUSES"), 1);
    Messages boxes;
    Driver d;
    d.click(QStringLiteral("cmdEdit"));
    d.control<QCheckBox>(QStringLiteral("chkSubType"))->click();
    QVERIFY(!d.action(QStringLiteral("mnudbgEdit"))->isEnabled());
    d.click(QStringLiteral("cmdSave"));
    QCOMPARE(boxes.texts(), QStringList{text::kSaved});
    QCOMPARE(typeRow(1).subtype, 0);
    QCOMPARE(storedSubTypes(1), QStringList{QStringLiteral("2:HOUSES")});
}

void TestContractorType::duplicateDescriptionsAreRefused_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("mainDesc");
    QTest::addColumn<QStringList>("subs"); // typed into new rows
    QTest::addColumn<int>("renameSub");    // a stored sub-type renamed to the first of subs (-1: none)

    QTest::addColumn<QString>("message"); // a refused sub-type is named

    // A refused main type gets a general message, while a refused sub-type is named, since several
    // may have been typed in one entry.
    const QString mainRefused = text::kAlreadyExists;
    QTest::newRow("new main type as a stored main type")
        << true << "electrical" << QStringList() << -1 << mainRefused;
    QTest::newRow("new main type as a stored sub-type")
        << true << "HOUSES" << QStringList() << -1 << mainRefused;
    QTest::newRow("new sub-type as a stored main type")
        << true << "CIVIL" << QStringList{"ELECTRICAL"} << -1 << text::subTypeExists("ELECTRICAL");
    // The comparison ignores case, and the message gives the name as typed: ROADS is accepted as
    // the first of the pair and the refusal names roads. Sub-type names are thus not turned into
    // capitals as the header text is.
    QTest::newRow("two new sub-types alike")
        << true << "CIVIL" << QStringList{"ROADS", "roads"} << -1 << text::subTypeExists("roads");
    QTest::newRow("sub-type as its own main type")
        << true << "CIVIL" << QStringList{"CIVIL"} << -1 << text::subTypeExists("CIVIL");
    QTest::newRow("edited main type as another")
        << false << "ELECTRICAL" << QStringList() << -1 << mainRefused;
    // The header keeps its own stored text BUILDING, which must not count as a duplicate of
    // itself; only the renamed sub-type is refused.
    QTest::newRow("stored sub-type renamed as another type")
        << false << "BUILDING" << QStringList{"ELECTRICAL"} << 0 << text::subTypeExists("ELECTRICAL");
}

// Runs each case against the same three stored types and checks that the refusal leaves them as
// they were and the entry open for correction.
void TestContractorType::duplicateDescriptionsAreRefused()
{
    QFETCH(bool, adding);
    QFETCH(QString, mainDesc);
    QFETCH(QStringList, subs);
    QFETCH(int, renameSub);
    QFETCH(QString, message);
    seedType(1, QStringLiteral("BUILDING"), 0, QStringLiteral("Y"), 1, 4);
    seedType(2, QStringLiteral("HOUSES"), 1);
    seedType(3, QStringLiteral("ELECTRICAL"));
    Messages boxes;
    Driver d;
    d.click(adding ? QStringLiteral("cmdNew") : QStringLiteral("cmdEdit"));
    d.typeHeader(mainDesc, QStringLiteral("4"));
    // BUILDING is already stored with the box ticked, so a click while editing would clear it.
    // Only a new type needs the click.
    if (adding && !subs.isEmpty())
        d.control<QCheckBox>(QStringLiteral("chkSubType"))->click();
    if (renameSub >= 0)
        QVERIFY(d.typeSub(renameSub, subs.first()));
    else
        for (const QString& s : subs)
            QVERIFY(d.addSub(s));
    d.click(QStringLiteral("cmdSave"));

    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, message);
    QCOMPARE(boxes.last().title, text::kDataError);
    QCOMPARE(boxes.last().icon, int(vb::Critical));
    // In the adding cases 4 or more would mean that the main type was written before its sub-type
    // was refused.
    QCOMPARE(countRows(), 3);
    QCOMPARE(typeRow(1).desc, QStringLiteral("BUILDING"));
    QCOMPARE(typeRow(2).desc, QStringLiteral("HOUSES"));
    QCOMPARE(d.w->state(), adding ? frmContractorType::State::Adding : frmContractorType::State::Editing);
    QVERIFY(d.control<QPushButton>(QStringLiteral("cmdSave"))->isEnabled());
}

// Calls the store directly, because the window's own check would stop the duplicate first. What is
// tested is the last defence, the unique index, and how the store reports it.
void TestContractorType::theUniqueIndexRefusesADuplicateThatSlipsPastTheCheck()
{
    // Another user stores the description between the window's check and its save.
    seedType(1, QStringLiteral("BUILDING"));
    ContractorTypeStore store(cnVEK());
    ContractorMainType main;
    main.desc = QStringLiteral("CIVIL");
    main.maxClasses = 3;
    // The first sub-type is acceptable and the second matches BUILDING in small letters, so the
    // index must compare without regard to case, and the refusal arrives after other rows have
    // been written.
    QList<ContractorSubType> subs{{0, QStringLiteral("ROADS"), false},
                                  {0, QStringLiteral("building"), false}};
    DbError e;
    QVERIFY(!store.save(main, subs, true, QStringLiteral("LOC1"), m_user, QDate::currentDate(), &e));
    // The failure has its own kind, so a caller can tell a duplicate from other database errors
    // without reading the message text.
    QCOMPARE(e.kind, DbErrorKind::DuplicateKey);
    // Save writes new ids back into the main type and the list it is given, but only when it
    // succeeds. After a failure they are 0 as before, and the same objects can be saved again.
    QCOMPARE(main.id, 0);
    QCOMPARE(subs.at(0).id, 0);
    QCOMPARE(countRows(), 1);
}

// Each row ends with no two descriptions alike but passes through a clash if the rows are updated
// one by one with their final texts: HOUSES cannot become OFFICES while row 3 still holds that
// name.
void TestContractorType::descriptionsSwappedInOneSaveAreStored_data()
{
    QTest::addColumn<QString>("mainDesc");
    QTest::addColumn<QStringList>("subDescs"); // the new texts of the two stored sub-types
    QTest::addColumn<QStringList>("stored");   // "id:desc" of the three rows afterwards

    QTest::newRow("two sub-types swap their names") << "BUILDING" << QStringList{"OFFICES", "HOUSES"}
                                                    << QStringList{"1:BUILDING", "2:OFFICES", "3:HOUSES"};
    // Only one name changes hands here. The new text of row 3 is still stored under row 2 when the
    // save begins, so a check against the table as it stands must allow for names given up in the
    // same save.
    QTest::newRow("a sub-type takes the name another gives up")
        << "BUILDING" << QStringList{"FLATS", "HOUSES"} << QStringList{"1:BUILDING", "2:FLATS", "3:HOUSES"};
    // The swap crosses from a main type to a sub-type, as both share one column and one index.
    QTest::newRow("the main type and a sub-type swap their names")
        << "HOUSES" << QStringList{"BUILDING", "OFFICES"}
        << QStringList{"1:HOUSES", "2:BUILDING", "3:OFFICES"};
}

void TestContractorType::descriptionsSwappedInOneSaveAreStored()
{
    QFETCH(QString, mainDesc);
    QFETCH(QStringList, subDescs);
    QFETCH(QStringList, stored);
    seedType(1, QStringLiteral("BUILDING"), 0, QStringLiteral("Y"), 1, 4);
    seedType(2, QStringLiteral("HOUSES"), 1);
    seedType(3, QStringLiteral("OFFICES"), 1);
    Messages boxes;
    Driver d;
    d.click(QStringLiteral("cmdEdit"));
    d.typeHeader(mainDesc, QStringLiteral("4"));
    QVERIFY(d.typeSub(0, subDescs.at(0)));
    QVERIFY(d.typeSub(1, subDescs.at(1)));
    d.click(QStringLiteral("cmdSave"));

    QCOMPARE(boxes.texts(), QStringList{text::kSaved});
    QStringList rows;
    // Reads the three rows by id, which shows that each kept its key and only the texts moved.
    for (qint64 id : {1, 2, 3})
        rows << QStringLiteral("%1:%2").arg(id).arg(typeRow(id).desc);
    QCOMPARE(rows, stored);
    QCOMPARE(d.w->state(), frmContractorType::State::Viewing);
}

// The warning comes as soon as the clerk moves on to the allowed classes, before Save. HOUSES is a
// sub-type and is typed in small letters, so the check covers both kinds of type and ignores case.
void TestContractorType::aStoredDescriptionIsWarnedAboutWhenAllowedClassesIsEntered()
{
    seedType(1, QStringLiteral("BUILDING"), 0, QStringLiteral("Y"), 1);
    seedType(2, QStringLiteral("HOUSES"), 1);
    Messages boxes;
    Driver d;
    d.click(QStringLiteral("cmdNew"));
    QTest::keyClicks(d.control<QLineEdit>(QStringLiteral("txtCntrctType")), QStringLiteral("houses"));
    // The handler is called directly, so the test does not depend on whether the platform gives
    // the window keyboard focus.
    d.w->txtMaxClasses_GotFocus();
    QCOMPARE(boxes.texts(), QStringList{text::kAlreadyExists});
    QCOMPARE(boxes.last().title, text::kDataError);
    boxes.clear();
    d.control<QLineEdit>(QStringLiteral("txtCntrctType"))->setText(QStringLiteral("CIVIL"));
    d.w->txtMaxClasses_GotFocus();
    QCOMPARE(boxes.count(), 0);
}

// Each row breaks one rule of the header and leaves the rest valid, so the single box expected can
// only come from that rule.
void TestContractorType::headerChecksStopSave_data()
{
    QTest::addColumn<QString>("desc");
    QTest::addColumn<QString>("classes");
    QTest::addColumn<bool>("hasSubTypes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");

    QTest::newRow("sub-types ticked, none entered")
        << "CIVIL"
        << "4" << true << text::kEnterSubTypes << text::kDataAccessError;
    QTest::newRow("allowed classes blank")
        << "CIVIL"
        << "" << false << text::kMaxClassesBlank << text::kDataInsufficient;
    QTest::newRow("description blank") << ""
                                       << "4" << false << text::kTypeBlank << text::kDataInsufficient;
    // Blanks alone count as no description and get the same message as an empty field.
    QTest::newRow("description of blanks") << "   "
                                           << "4" << false << text::kTypeBlank << text::kDataInsufficient;
}

// Save is left enabled and checks when pressed: it raises one box, writes nothing and stays in
// adding, so the clerk can complete the entry.
void TestContractorType::headerChecksStopSave()
{
    QFETCH(QString, desc);
    QFETCH(QString, classes);
    QFETCH(bool, hasSubTypes);
    QFETCH(QString, message);
    QFETCH(QString, title);
    Messages boxes;
    Driver d;
    d.click(QStringLiteral("cmdNew"));
    d.typeHeader(desc, classes);
    if (hasSubTypes)
        d.control<QCheckBox>(QStringLiteral("chkSubType"))->click();
    d.click(QStringLiteral("cmdSave"));
    QCOMPARE(boxes.texts(), QStringList{message});
    QCOMPARE(boxes.last().title, title);
    QCOMPARE(boxes.last().icon, int(vb::Critical));
    QCOMPARE(countRows(), 0);
    QCOMPARE(d.w->state(), frmContractorType::State::Adding);
}

void TestContractorType::typedTextIsCapitalsAndAllowedClassesDigits()
{
    Messages boxes;
    Driver d;
    d.click(QStringLiteral("cmdNew"));
    auto* classes = d.control<QLineEdit>(QStringLiteral("txtMaxClasses"));
    // The capitals appear while typing, before the save, so the clerk sees the text that will be
    // stored.
    QTest::keyClicks(d.control<QLineEdit>(QStringLiteral("txtCntrctType")), QStringLiteral("Civil o'brien"));
    QCOMPARE(d.desc(), QStringLiteral("CIVIL O'BRIEN"));
    // A letter is refused with a box and does not reach the field.
    QTest::keyClicks(classes, QStringLiteral("a"));
    QCOMPARE(boxes.texts(), QStringList{text::kOnlyNumbers});
    QCOMPARE(boxes.last().title, text::kDataError);
    QCOMPARE(classes->text(), QString());
    QTest::keyClicks(classes, QStringLiteral("123"));
    // The field takes two digits. The 3 is dropped without a box, as the unchanged count in the
    // next check shows.
    QCOMPARE(classes->text(), QStringLiteral("12"));
    QCOMPARE(boxes.count(), 1);
    // Backspace and the arrows are no letters.
    QTest::keyClick(classes, Qt::Key_Left);
    // The cursor stands between 1 and 2 after the arrow key, so Backspace removes the 1 and leaves
    // 2. That is the text checked after Enter and the number stored at the end.
    QTest::keyClick(classes, Qt::Key_Backspace);
    QCOMPARE(boxes.count(), 1);
    // Enter is no character: it moves on.
    QTest::keyClick(classes, Qt::Key_Return);
    QCOMPARE(classes->text(), QStringLiteral("2"));

    // An apostrophe is stored as typed.
    d.control<QCheckBox>(QStringLiteral("chkSubType"))->click();
    QVERIFY(d.addSub(QStringLiteral("O'NEILL WORKS")));
    d.click(QStringLiteral("cmdSave"));
    QCOMPARE(boxes.last().text, text::kSaved);
    QCOMPARE(typeRow(1).desc, QStringLiteral("CIVIL O'BRIEN"));
    QCOMPARE(typeRow(1).classes, 2);
    QCOMPARE(typeRow(2).desc, QStringLiteral("O'NEILL WORKS"));
}

// A sub-type name is checked when the cell is left, not at Save. Clearing a stored name is refused
// with a box and the old name comes back.
void TestContractorType::subTypeNamesCannotBeBlank()
{
    seedType(1, QStringLiteral("BUILDING"), 0, QStringLiteral("Y"), 1);
    seedType(2, QStringLiteral("HOUSES"), 1);
    Messages boxes;
    Driver d;
    d.click(QStringLiteral("cmdEdit"));
    QVERIFY(!d.typeSub(0, QStringLiteral("   ")));
    QCOMPARE(boxes.texts(), QStringList{text::kSubTypeEmpty});
    QCOMPARE(boxes.last().title, text::kInsufficientData);
    QCOMPARE(d.subNames(), QStringList{QStringLiteral("HOUSES")});
    // A blank name typed into the new-row line adds no row.
    d.addSub(QStringLiteral("  "));
    QCOMPARE(d.subRows(), 1);
    // Names are kept trimmed.
    QVERIFY(d.typeSub(0, QStringLiteral("  HOMES ")));
    // The blanks before and after HOMES are removed when the name is taken into the grid, so the
    // clerk sees the text as it will be saved.
    QCOMPARE(d.subNames(), QStringList{QStringLiteral("HOMES")});
}

// The description's width is what its index holds (the column declares none): one character more,
// in the header or a sub-type, is refused with the window's message and nothing is written.
void TestContractorType::descriptionsLongerThanTheIndexTakesAreRefused()
{
    // Builds two texts of exactly the greatest width. The second is shifted by one letter, ABC...
    // against BCD..., so they differ and the check for duplicates does not get in the way of the
    // check for length.
    QString widest, sub;
    for (int i = 0; i < kIndexedTextWidth; ++i) {
        widest += QChar(u'A' + i % 26);
        sub += QChar(u'A' + (i + 1) % 26);
    }
    // The width is spelled out as 500 here, so a change of kIndexedTextWidth that alters the
    // message fails this test and has to be made knowingly.
    const QString tooLong = text::kTooLong + QStringLiteral("500") + text::kCharacters;
    Messages boxes;
    Driver d;
    d.click(QStringLiteral("cmdNew"));
    d.typeHeader(widest + QStringLiteral("Z"), QStringLiteral("4"));
    d.click(QStringLiteral("cmdSave"));
    QCOMPARE(boxes.texts(), QStringList{tooLong});
    QCOMPARE(boxes.last().title, kApplicationTitle);
    QCOMPARE(boxes.last().icon, int(vb::Critical));
    QCOMPARE(countRows(), 0);
    QCOMPARE(d.w->state(), frmContractorType::State::Adding);
    QCOMPARE(d.desc().size(), kIndexedTextWidth + 1); // the typed text stays to be shortened

    boxes.clear();
    d.typeHeader(widest, QStringLiteral("4"));
    d.control<QCheckBox>(QStringLiteral("chkSubType"))->click();
    // A sub-type that is too long is refused as it is entered and adds no row, whereas the header
    // text is measured at Save.
    QVERIFY(!d.addSub(sub + QStringLiteral("Z")));
    QCOMPARE(boxes.texts(), QStringList{tooLong});
    QCOMPARE(d.subRows(), 0);
    // Three blanks take the typed text over the width, yet it is accepted: the name is trimmed
    // before it is measured, and what is stored is exactly sub.
    QVERIFY(d.addSub(QStringLiteral("  ") + sub + QStringLiteral(" ")));
    d.click(QStringLiteral("cmdSave"));
    QCOMPARE(boxes.last().text, text::kSaved);
    // Both texts come back complete, so the width the window allows is one the index really takes.
    QCOMPARE(typeRow(1).desc, widest);
    QCOMPARE(typeRow(2).desc, sub);
}

// Follows the hint through each event that changes the number of sub-types shown: moving between
// types, typing the first one and cancelling.
void TestContractorType::anEmptySubTypeListSaysHowToAddOne()
{
    seedType(1, QStringLiteral("BUILDING"), 0, QStringLiteral("Y"), 1);
    seedType(2, QStringLiteral("HOUSES"), 1);
    seedType(3, QStringLiteral("ELECTRICAL"));
    Driver d;
    auto* hint = d.control<QLabel>(QStringLiteral("lblSubTypeHint"));
    QCOMPARE(hint->text(), text::kSubTypeHint);
    // isVisibleTo() asks whether the label would show inside its window, so the answer does not
    // depend on the window being on the screen.
    QVERIFY(!hint->isVisibleTo(d.w.get()));
    d.navigate(3);
    QVERIFY(hint->isVisibleTo(d.w.get()));
    // The first sub-type typed hides it; deleting it again brings it back.
    d.click(QStringLiteral("cmdEdit"));
    // ELECTRICAL was stored without sub-types, so the box has to be ticked before the grid accepts
    // WIRING.
    d.control<QCheckBox>(QStringLiteral("chkSubType"))->click();
    QVERIFY(d.addSub(QStringLiteral("WIRING")));
    QVERIFY(!hint->isVisibleTo(d.w.get()));
    // Cancel shows the type the clerk was on again, as stored: without sub-types.
    d.click(QStringLiteral("cmdCancel"));
    QCOMPARE(d.desc(), QStringLiteral("ELECTRICAL"));
    QVERIFY(hint->isVisibleTo(d.w.get()));
    d.navigate(0);
    QVERIFY(!hint->isVisibleTo(d.w.get()));
}

// The menu and its items follow two conditions: the window must be in an entry, and the main type
// must have Has Sub-Type ticked. The steps change one condition at a time.
void TestContractorType::popUpMenuOnlyWhileEntering()
{
    seedType(1, QStringLiteral("BUILDING"), 0, QStringLiteral("Y"), 1);
    seedType(2, QStringLiteral("HOUSES"), 1);
    seedType(3, QStringLiteral("ELECTRICAL"));
    Driver d;
    auto* menu = d.w->findChild<QMenu*>(QStringLiteral("mnuPopUp"));
    QVERIFY(menu);
    // The mouse handler is called directly with a point in the grid. In viewing it must open
    // nothing.
    d.w->dgdCntrctType_MouseDown(QPoint(5, 5));
    QVERIFY(!menu->isVisible());
    QVERIFY(!d.action(QStringLiteral("mnudbgEdit"))->isEnabled());
    // Adding in viewing does nothing.
    d.action(QStringLiteral("mnudbgEdit"))->trigger();
    // The new-row line stays closed, so triggering the item in viewing did not open the grid for
    // typing.
    QVERIFY(!d.w->subTypeModel()->allowAddNew());

    d.click(QStringLiteral("cmdEdit"));
    d.w->dgdCntrctType_MouseDown(QPoint(5, 5));
    QVERIFY(menu->isVisible());
    // The menu is closed before going on, so that it is not left open over the clicks that follow.
    menu->hide();
    QVERIFY(d.action(QStringLiteral("mnudbgEdit"))->isEnabled());
    d.click(QStringLiteral("cmdCancel"));

    // A main type without sub-types: the items stay off until Has Sub-Type is ticked.
    d.navigate(2);
    d.click(QStringLiteral("cmdEdit"));
    QVERIFY(!d.action(QStringLiteral("mnudbgEdit"))->isEnabled());
    d.control<QCheckBox>(QStringLiteral("chkSubType"))->click();
    QVERIFY(d.action(QStringLiteral("mnudbgEdit"))->isEnabled());
    QVERIFY(d.action(QStringLiteral("mnudbgDel"))->isEnabled());
}

// Deleting from the row menu has two outcomes. A row not yet stored only leaves the grid, while a
// stored one is deleted from the table immediately, without waiting for Save.
void TestContractorType::popUpDeleteRemovesAStoredSubTypeAtOnce()
{
    seedType(1, QStringLiteral("BUILDING"), 0, QStringLiteral("Y"), 1);
    seedType(2, QStringLiteral("HOUSES"), 1);
    seedType(3, QStringLiteral("OFFICES"), 1, QStringLiteral("Y"), 0, 3, QStringLiteral("LOC2"));
    Messages boxes;
    Driver d;
    d.click(QStringLiteral("cmdEdit"));
    QVERIFY(d.addSub(QStringLiteral("SHOPS")));

    // A row typed since the list was read leaves only the grid.
    d.makeSubCurrent(2);
    boxes.answer(vb::Yes);
    d.action(QStringLiteral("mnudbgDel"))->trigger();
    // The question names the sub-type it deletes.
    QCOMPARE(boxes.last().text, text::kConfirmDelete + QStringLiteral("\n\n") + text::kSubTypeColumn +
                                    QStringLiteral(": SHOPS"));
    QCOMPARE(boxes.last().buttons, int(vb::YesNo));
    QCOMPARE(d.subNames(), (QStringList{QStringLiteral("HOUSES"), QStringLiteral("OFFICES")}));
    QCOMPARE(countRows(), 3);

    // No leaves everything; Yes deletes the stored row at once, whatever its location.
    d.makeSubCurrent(1);
    boxes.answer(vb::No);
    d.action(QStringLiteral("mnudbgDel"))->trigger();
    QCOMPARE(countRows(), 3);
    // The row is made current again before the second attempt, so the test does not rely on where
    // the refused delete left the cursor.
    d.makeSubCurrent(1);
    boxes.answer(vb::Yes);
    d.action(QStringLiteral("mnudbgDel"))->trigger();
    QCOMPARE(storedSubTypes(1), QStringList{QStringLiteral("2:HOUSES")});
    d.click(QStringLiteral("cmdCancel"));
    // Cancel does not bring OFFICES back. The delete was final when it was confirmed, so the list
    // read again holds only HOUSES.
    QCOMPARE(d.subNames(), QStringList{QStringLiteral("HOUSES")});

    // Without a current row.
    d.click(QStringLiteral("cmdEdit"));
    // An invalid index leaves the grid without a current row. The delete must then say so and not
    // ask for a confirmation.
    d.grid()->setCurrentIndex(QModelIndex());
    boxes.clear();
    d.action(QStringLiteral("mnudbgDel"))->trigger();
    QCOMPARE(boxes.texts(), QStringList{text::kNoRecords});
}

// Several main types can be marked for deletion before one Save carries them all out. Each takes
// its sub-types with it, including OFFICES at another location, and unrelated types stay.
void TestContractorType::deletingMainTypesRemovesTheirSubTypesFirst()
{
    seedType(1, QStringLiteral("BUILDING"), 0, QStringLiteral("Y"), 1);
    seedType(2, QStringLiteral("HOUSES"), 1);
    seedType(3, QStringLiteral("OFFICES"), 1, QStringLiteral("Y"), 0, 3, QStringLiteral("LOC2"));
    seedType(4, QStringLiteral("CIVIL"), 0, QStringLiteral("Y"), 1);
    seedType(5, QStringLiteral("ROADS"), 4);
    seedType(6, QStringLiteral("ELECTRICAL"));
    Messages boxes;
    Driver d;
    boxes.answer(vb::Yes);
    d.click(QStringLiteral("cmdDelete"));
    QCOMPARE(d.w->state(), frmContractorType::State::Deleting);
    QCOMPARE(d.buttons(), QStringLiteral("001111111"));
    // The marked type leaves the window at once and the next main type is shown, ready to be
    // marked as well.
    QCOMPARE(d.desc(), QStringLiteral("CIVIL"));
    boxes.answer(vb::Yes);
    d.click(QStringLiteral("cmdDelete"));
    // This list holds the main types waiting to be deleted, one entry each. Their sub-types are
    // not listed.
    QCOMPARE(d.control<QComboBox>(QStringLiteral("cmbCntrct"))->count(), 2);
    QCOMPARE(countRows(), 6); // nothing deleted before Save
    d.click(QStringLiteral("cmdSave"));

    // One question for each main type and one message for the whole save; the sub-types are not
    // asked about separately.
    QCOMPARE(boxes.texts(), (QStringList{text::kConfirmDelete, text::kConfirmDelete, text::kDeleted}));
    // Rows 1 to 5 are gone, two main types and three sub-types, and only ELECTRICAL is left.
    QCOMPARE(countRows(), 1);
    QVERIFY(typeRow(6).found);
    QCOMPARE(d.w->state(), frmContractorType::State::Viewing);
    QCOMPARE(d.desc(), QStringLiteral("ELECTRICAL"));
    QCOMPARE(d.control<QComboBox>(QStringLiteral("cmbCntrct"))->count(), 0);
}

void TestContractorType::aMainTypeInUseDeletesNothing_data()
{
    // The type that another table refers to. The id is bound into useSql, so each row can point
    // the same kind of reference at a main type or at a sub-type.
    QTest::addColumn<qint64>("usedId");
    QTest::addColumn<QString>("useSql");
    const QString item = QStringLiteral(
        "INSERT INTO regCritGrpDtl (cpLocCode, vCritDetlDesc, nfkTypeID) VALUES ('LOC1', 'ITEM', ?)");
    QTest::newRow("the main type is used") << qint64(1) << item;
    // Id 3 is OFFICES. A sub-type in use protects its main type too, because the main type cannot
    // go without its sub-types.
    QTest::newRow("one of its sub-types is used") << qint64(3) << item;
    QTest::newRow("a reference-number definition names the main type")
        << qint64(1)
        << QStringLiteral("INSERT INTO tblControlId (cpLocCode, npCtrlId, cpType, vModuleID, vTblName) "
                          "VALUES ('LOC1', ?, 'T', 'REG', 'regProcessing')");
    QTest::newRow("a registered contractor has the sub-type")
        << qint64(2)
        << QStringLiteral("INSERT INTO regContractors (vpRegNoId, nfkSubTypeId) VALUES ('R1', ?)");
}

// Marks a type that is in use together with ELECTRICAL, which is not. All 4 rows must remain, so
// the whole save stands or falls as one and the harmless deletion is not carried out either.
void TestContractorType::aMainTypeInUseDeletesNothing()
{
    QFETCH(qint64, usedId);
    QFETCH(QString, useSql);
    seedType(1, QStringLiteral("BUILDING"), 0, QStringLiteral("Y"), 1);
    seedType(2, QStringLiteral("HOUSES"), 1);
    seedType(3, QStringLiteral("OFFICES"), 1);
    seedType(4, QStringLiteral("ELECTRICAL"));
    // The reference is stored before the window opens, so the refusal comes from a use that
    // already existed.
    exec(useSql, {usedId});
    Messages boxes;
    Driver d;
    boxes.answer(vb::Yes);
    d.click(QStringLiteral("cmdDelete")); // BUILDING
    boxes.answer(vb::Yes);
    d.click(QStringLiteral("cmdDelete")); // ELECTRICAL
    d.click(QStringLiteral("cmdSave"));

    QCOMPARE(boxes.last().text, gridmaster::kRelatedRecords);
    QCOMPARE(boxes.last().title, kApplicationTitle);
    QCOMPARE(boxes.last().icon, int(vb::Critical));
    QCOMPARE(countRows(), 4);
    // The deletions stay pending, to be saved again or cancelled.
    QCOMPARE(d.w->state(), frmContractorType::State::Deleting);
    // Both main types are out of the list shown but are still held as pending. Cancel below moves
    // them back, from 0 and 2 to 2 and 0.
    QCOMPARE(d.w->mainTypes()->recordCount(), 0);
    QCOMPARE(d.control<QComboBox>(QStringLiteral("cmbCntrct"))->count(), 2);
    d.click(QStringLiteral("cmdCancel"));
    QCOMPARE(d.w->state(), frmContractorType::State::Viewing);
    QCOMPARE(d.desc(), QStringLiteral("BUILDING"));
    QCOMPARE(d.subNames(), (QStringList{QStringLiteral("HOUSES"), QStringLiteral("OFFICES")}));
    QCOMPARE(d.w->mainTypes()->recordCount(), 2);
    QCOMPARE(d.control<QComboBox>(QStringLiteral("cmbCntrct"))->count(), 0);
}

void TestContractorType::deleteThenCancelBringsTheMainTypeBack()
{
    seedType(1, QStringLiteral("BUILDING"));
    seedType(2, QStringLiteral("CIVIL"));
    Messages boxes;
    Driver d;
    // Answering No leaves the window in viewing with nothing marked.
    boxes.answer(vb::No);
    d.click(QStringLiteral("cmdDelete"));
    QCOMPARE(d.w->state(), frmContractorType::State::Viewing);
    QCOMPARE(d.desc(), QStringLiteral("BUILDING"));
    boxes.answer(vb::Yes);
    d.click(QStringLiteral("cmdDelete"));
    boxes.answer(vb::Yes);
    d.click(QStringLiteral("cmdDelete"));
    // With both main types marked nothing is left to show, so the header is blank.
    QCOMPARE(d.desc(), QString());
    boxes.clear();
    d.click(QStringLiteral("cmdDelete"));
    // With no type left to mark, the clerk gets a plain message and not a question.
    QCOMPARE(boxes.texts(), QStringList{text::kNoRecords});
    d.click(QStringLiteral("cmdCancel"));
    QCOMPARE(d.desc(), QStringLiteral("BUILDING"));
    QCOMPARE(d.buttons(), QStringLiteral("111001111"));
    QCOMPARE(d.w->mainTypes()->recordCount(), 2);
    // A later delete and save deletes only what it was told.
    d.navigate(3);
    // Moves to CIVIL and deletes for real. BUILDING was marked before the Cancel, so it would
    // disappear here if Cancel had not emptied the pending list.
    boxes.answer(vb::Yes);
    d.click(QStringLiteral("cmdDelete"));
    d.click(QStringLiteral("cmdSave"));
    QCOMPARE(boxes.last().text, text::kDeleted);
    QVERIFY(typeRow(1).found);
    QVERIFY(!typeRow(2).found);
    QCOMPARE(d.desc(), QStringLiteral("BUILDING"));
}

void TestContractorType::cancelStaysOnTheTypeTheClerkWasOn_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("Edit with a changed description") << "cmdEdit";
    QTest::newRow("New") << "cmdNew";
    QTest::newRow("Delete answered Yes") << "cmdDelete";
}

// Cancel shows the type the clerk was on when the entry began, so that his next Edit and Save
// change that type and no other.
void TestContractorType::cancelStaysOnTheTypeTheClerkWasOn()
{
    // The clerk is put on the middle one of three types, so a Cancel that fell back to the first
    // or the last would be noticed.
    QFETCH(QString, entry);
    seedType(1, QStringLiteral("BUILDING"));
    seedType(2, QStringLiteral("CIVIL"));
    seedType(3, QStringLiteral("ROADS"));
    Messages boxes;
    // Only the Delete row raises a question that uses this answer; for Edit and New it waits
    // unused.
    boxes.answer(vb::Yes);
    Driver d;
    d.navigate(2);
    QCOMPARE(d.desc(), QStringLiteral("CIVIL"));
    d.click(entry);
    if (entry != QLatin1String("cmdDelete"))
        d.typeHeader(QStringLiteral("TYPED"), QStringLiteral("4"));
    d.click(QStringLiteral("cmdCancel"));
    QCOMPARE(d.desc(), QStringLiteral("CIVIL"));
    QCOMPARE(d.buttons(), QStringLiteral("111001111"));

    // Showing CIVIL again is not enough. This second entry proves that the position behind the
    // header is right too: the change must land in row 2 and leave rows 1 and 3 untouched.
    d.click(QStringLiteral("cmdEdit"));
    d.typeHeader(QStringLiteral("CIVIL WORKS"), QStringLiteral("3"));
    d.click(QStringLiteral("cmdSave"));
    QCOMPARE(boxes.last().text, text::kSaved);
    QCOMPARE(typeRow(2).desc, QStringLiteral("CIVIL WORKS"));
    QCOMPARE(typeRow(1).desc, QStringLiteral("BUILDING"));
    QCOMPARE(typeRow(3).desc, QStringLiteral("ROADS"));
    QCOMPARE(countRows(), 3);
}

void TestContractorType::aDeleteOfWhatAnotherClerkChangedIsRefusedAndReadsAgain_data()
{
    QTest::addColumn<bool>("subType");     // the row menu's delete of HOUSES, else Delete of BUILDING
    QTest::addColumn<QString>("theirs");   // the other clerk's change, stored after the window read
    QTest::addColumn<QString>("named");    // the record the refusal names
    QTest::addColumn<QString>("shown");    // the main type shown after reading again
    QTest::addColumn<QStringList>("subs"); // and its sub-types
    // The other clerk's statements also set the user and the date, as a save does. The refusal can
    // therefore name CLERK1.
    const QString renameMain =
        QStringLiteral("UPDATE regContrTypes SET vTypeDesc = 'BUILDINGS', vfkUserId = 'CLERK1', "
                       "dLast_update_date = CURRENT_DATE WHERE npTypeId = 1");
    const QString renameSub = QStringLiteral("UPDATE regContrTypes SET vTypeDesc = 'VILLAS', vfkUserId = "
                                             "'CLERK1', dLast_update_date = CURRENT_DATE WHERE npTypeId = 2");
    const QString addSub = QStringLiteral(
        "INSERT INTO regContrTypes (cpLoccode, npTypeId, vTypeDesc, bSubtype, nMaxClasses, cActive, "
        "nMainTypeId, vfkUserId, dLast_update_date) VALUES ('LOC1', 9, 'SHOPS', 0, 3, 'Y', 1, 'CLERK1', "
        "CURRENT_DATE)");
    // The refusal names the record by the text the window shows, BUILDING, while reading again
    // shows the new text BUILDINGS.
    QTest::newRow("Delete of a type another clerk renamed")
        << false << renameMain << "the contractor type BUILDING"
        << "BUILDINGS" << QStringList{"HOUSES", "OFFICES"};
    // The new row has id 9 and was never read by this window. The delete must notice it, or SHOPS
    // would go without the clerk having seen it, or stay behind without a main type.
    QTest::newRow("Delete of a type another clerk gave a sub-type")
        << false << addSub << "the sub-types of the contractor type BUILDING"
        << "BUILDING" << QStringList{"HOUSES", "OFFICES", "SHOPS"};
    QTest::newRow("Delete of a type whose sub-type another clerk renamed")
        << false << renameSub << "the sub-types of the contractor type BUILDING"
        << "BUILDING" << QStringList{"VILLAS", "OFFICES"};
    QTest::newRow("row-menu delete of a sub-type another clerk renamed")
        << true << renameSub << "the sub-type HOUSES"
        << "BUILDING" << QStringList{"VILLAS", "OFFICES"};
}

// A delete is checked against what the window shows, as a save is: a type or sub-type another
// clerk changed since is refused in one box naming it and the clerk, with the offer to read
// again; nothing is deleted, and Yes shows what is stored, in viewing.
void TestContractorType::aDeleteOfWhatAnotherClerkChangedIsRefusedAndReadsAgain()
{
    QFETCH(bool, subType);
    QFETCH(QString, theirs);
    QFETCH(QString, named);
    QFETCH(QString, shown);
    QFETCH(QStringList, subs);
    seedType(1, QStringLiteral("BUILDING"), 0, QStringLiteral("Y"), 1);
    seedType(2, QStringLiteral("HOUSES"), 1);
    seedType(3, QStringLiteral("OFFICES"), 1);
    seedType(4, QStringLiteral("CIVIL"));
    Messages boxes;
    Driver d;
    // A second connection plays the other clerk, so the change comes from a session the window's
    // own connection knows nothing about.
    auto clerk1 = extraConnection(QStringLiteral("clerk1"));
    // Two answers are queued in the order of the boxes: this one for the question whether to
    // delete, the later one for the offer to read again.
    boxes.answer(vb::Yes); // delete it
    if (subType) {
        d.click(QStringLiteral("cmdEdit"));
        d.makeSubCurrent(0);
        // The change has to come after the window has read the list and before the delete. Made
        // earlier it would simply be read, and nothing would be refused.
        test::sql(theirs, {}, clerk1.get());
        boxes.answer(vb::Yes); // read again
        d.action(QStringLiteral("mnudbgDel"))->trigger();
    } else {
        d.click(QStringLiteral("cmdDelete"));
        // Stored after the type was marked: marking writes nothing, and the comparison is made at
        // Save.
        test::sql(theirs, {}, clerk1.get());
        boxes.answer(vb::Yes); // read again
        d.click(QStringLiteral("cmdSave"));
    }
    QCOMPARE(boxes.count(), 2);
    const QString refusal = boxes.last().text;
    // The start and the end of the text are checked separately, which leaves the wording between
    // them free.
    QVERIFY2(refusal.startsWith(QStringLiteral("Another user (CLERK1) saved ") + named), qPrintable(refusal));
    QVERIFY2(refusal.endsWith(QStringLiteral("\n\n") + readchecktext::kReadAgain), qPrintable(refusal));
    // The condition joins both tests before choosing: a rename leaves the 4 seeded rows, and only
    // the added sub-type makes 5. No case loses a row.
    QCOMPARE(countRows(), subType || theirs.startsWith(QLatin1String("UPDATE")) ? 4 : 5);
    QCOMPARE(d.w->state(), frmContractorType::State::Viewing);
    QCOMPARE(d.desc(), shown);
    QCOMPARE(d.subNames(), subs);
    // Reading again also drops the pending delete, so BUILDING is back in the list beside CIVIL.
    QCOMPARE(d.w->mainTypes()->recordCount(), 2);

    // What was read again is what the next delete is checked against: it lands.
    boxes.clear();
    boxes.answer(vb::Yes);
    if (subType) {
        d.click(QStringLiteral("cmdEdit"));
        d.makeSubCurrent(0);
        d.action(QStringLiteral("mnudbgDel"))->trigger();
        // The question now names VILLAS, the text read again, so the clerk confirms what is really
        // stored.
        QCOMPARE(boxes.texts(), QStringList{text::kConfirmDelete + QStringLiteral("\n\n") +
                                            text::kSubTypeColumn + QStringLiteral(": VILLAS")});
        QVERIFY(!typeRow(2).found);
    } else {
        d.click(QStringLiteral("cmdDelete"));
        d.click(QStringLiteral("cmdSave"));
        QCOMPARE(boxes.texts(), (QStringList{text::kConfirmDelete, text::kDeleted}));
        // Only CIVIL remains. In the case with the added sub-type SHOPS goes too, since the window
        // has read it by now.
        QCOMPARE(countRows(), 1);
        QCOMPARE(d.desc(), QStringLiteral("CIVIL"));
    }
}

void TestContractorType::closingWithUnsavedChangesIsRefused_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("adding") << "cmdNew";
    QTest::newRow("editing") << "cmdEdit";
    QTest::newRow("deleting") << "cmdDelete";
}

// In each kind of entry the window must refuse to close, stay visible and give one message. After
// Cancel it closes normally.
void TestContractorType::closingWithUnsavedChangesIsRefused()
{
    QFETCH(QString, button);
    seedType(1, QStringLiteral("BUILDING"));
    Messages boxes;
    Driver d;
    // Needed only by the Delete row, where the type is not marked until the question is answered
    // Yes. The box it raises is cleared afterwards.
    boxes.answer(vb::Yes);
    d.click(button);
    boxes.clear();
    // close() returns false when the window refuses the close event.
    QVERIFY(!d.w->close());
    QVERIFY(d.w->isVisible());
    QCOMPARE(boxes.texts(), QStringList{text::kCloseRefused});
    // Escape is tried as well because it is another way to dismiss a window; it must not get round
    // the refusal.
    QTest::keyClick(d.w.get(), Qt::Key_Escape);
    QVERIFY(d.w->isVisible());
    d.click(QStringLiteral("cmdCancel"));
    QVERIFY(d.w->close());
    QVERIFY(!d.w->isVisible());
}

// Four threads each make 8 saves of a main type with two sub-types: 32 saves and 96 rows. Two
// saves that took the same next key would collide or mix up their rows, so the checks compare ids,
// names and parents.
void TestContractorType::concurrentSavesTakeDistinctKeys()
{
    // Several users add main types with sub-types at the same moment.
    const DataSource source = currentDataSource();
    constexpr int kUsers = 4;
    constexpr int kSaves = 8;
    QMutex mutex;
    QStringList errors;
    QStringList saved; // "id:desc" as each save reported its new ids
    QList<QThread*> threads;
    for (int t = 0; t < kUsers; ++t) {
        // The loop variable t is captured by value, since it changes while the threads run and
        // gives each connection its own name. The rest is shared by reference, so this function
        // has to outlive the threads.
        threads << QThread::create([&, t] {
            Connection conn(QStringLiteral("types_user_%1").arg(t), source);
            ContractorTypeStore store(conn);
            for (int i = 0; i < kSaves; ++i) {
                ContractorMainType main;
                main.desc = QStringLiteral("TYPE %1-%2").arg(t).arg(i);
                main.maxClasses = 2;
                main.hasSubTypes = true;
                QList<ContractorSubType> subs{{0, main.desc + QStringLiteral(" A"), false},
                                              {0, main.desc + QStringLiteral(" B"), false}};
                DbError e;
                const bool ok = store.save(main, subs, true, QStringLiteral("LOC1"), QStringLiteral("u"),
                                           QDate::currentDate(), &e);
                // Taken only after the save, so the saves themselves overlap. The lock protects
                // the two shared lists and is released at the end of each round, also when
                // continue is reached.
                const QMutexLocker lock(&mutex);
                if (!ok) {
                    errors << e.message();
                    continue;
                }
                // Uses the ids that save wrote back into its arguments. They are compared with the
                // table later, because a save might store its rows correctly and still report
                // wrong ids.
                saved << QStringLiteral("%1:%2").arg(main.id).arg(main.desc);
                for (const ContractorSubType& s : subs)
                    saved << QStringLiteral("%1:%2").arg(s.id).arg(s.desc);
            }
        });
    }
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        // Waits up to 240000 ms, four minutes, for each thread, so saves that block one another
        // end in a failure and not in a hang.
        QVERIFY(t->wait(240000));
        delete t;
    }
    // Comes before the counts, so that a failed save shows the database's own reason and not just
    // a wrong number of rows.
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    QCOMPARE(countRows(), kUsers * kSaves * 3);
    // The ids each save reported are the ids its rows were stored under.
    QStringList stored;
    QSqlQuery q;
    DbError e;
    QVERIFY(cnVEK().exec(q, QStringLiteral("SELECT npTypeId, vTypeDesc FROM regContrTypes"), {}, &e));
    while (q.next())
        stored << QStringLiteral("%1:%2").arg(q.value(0).toLongLong()).arg(q.value(1).toString());
    // Both lists are sorted because the threads finish in no fixed order and the query asks for
    // none. Any common order will do for the comparison.
    saved.sort();
    stored.sort();
    QCOMPARE(saved, stored);
    // With 96 rows under distinct ids and 96 as the highest, the keys run from 1 to 96 without
    // gaps.
    QCOMPARE(int(scalar(QStringLiteral("SELECT MAX(npTypeId) FROM regContrTypes")).toLongLong()),
             kUsers * kSaves * 3);
    // Every sub-type hangs under the main type of its own name.
    QCOMPARE(scalar(QStringLiteral(
                        "SELECT COUNT(*) FROM regContrTypes s JOIN regContrTypes m ON m.npTypeId = "
                        "s.nMainTypeId AND m.nMainTypeId = 0 WHERE s.vTypeDesc = m.vTypeDesc || ' A' OR "
                        "s.vTypeDesc = m.vTypeDesc || ' B'"))
                 .toLongLong(),
             qint64(kUsers * kSaves * 2));
}

// The rights the users' list gives for paths this suite drives (and the walk does not) are used by
// what its tests made the program write on the server.
void TestContractorType::theRightsItsPathsNeedAreUsed()
{
    // Qt Test runs the slots in the order they are declared, so this one must stay the last in the
    // class. Placed higher, it would judge before the later tests had done their writing.
    vek::test::verifyTheSuiteUsesItsRights(QStringLiteral("tst_contractortype"));
}

// The class with Q_OBJECT is defined in a source file, so its generated code has to be included
// here as a .moc file. Without that line its meta-object would be undefined at link time.
VEK_TEST_MAIN(TestContractorType)
#include "tst_contractortype.moc"
