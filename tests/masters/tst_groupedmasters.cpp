// The code-table windows whose rows belong to a chosen parent: after-inspection checklist items
// per criteria group, and regions per country.

#include "MasterDriver.h"

#include "masters/frmAfterInspMaster.h"
#include "masters/frmRegion.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/SqlValues.h"
#include "shell/Session.h"

#include <QLabel>

using namespace vek;
using namespace vek::test;

namespace {

// Fixed criteria groups of every database.
constexpr qint64 kExperience = 32;
// Both ids serve as foreign keys in the inserted rows and as bound values of the group list, so
// both groups must already exist in the database that init() sets up.
constexpr qint64 kFinance = 45;

// Runs a query that yields a single value and returns it as a key. QVariant turns a value that is
// not a number into 0, so a lookup that finds nothing shows up as id 0 and not as an error.
qint64 idOf(const QString& sql, const QVariantList& values = {})
{
    return scalarOf(sql, values).toLongLong();
}

} // namespace

// Each test opens a window by its name, works it through MasterDriver as a user would, and then
// compares three things: the message boxes shown, the state of the window and the rows in the
// database. The buttons are compared as a string of five flags: 11100 while viewing and 10011
// while a batch is being edited.
class TestGroupedMasters : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test takes the rows added here as global data, so every test function runs once for each
    // of them.
    void initTestCase_data() { addEngines(); }
    // Runs before every test function and for every data row. Several tests count whole tables, so
    // rows left behind by an earlier test would break their totals.
    void init()
    {
        useFreshDatabase();
        // The blanks around the user name matter: the tests expect the stored stamp to be the
        // trimmed "tester".
        signIn(QStringLiteral("LOC1"), QStringLiteral(" tester "));
    }

    void afterInspectionOpensWithoutAGroup();
    void afterInspectionItemsBelongToTheChosenGroup();
    void afterInspectionBlankItemIsRefused();
    void switchingGroupsWithUnsavedItemsAsksFirst();
    void afterInspectionRefusedSaveKeepsTheBatch();

    void regionsOfTheChosenCountry();
    void savingRegionsWritesOnlyNewAndChangedRowsOnce();
    void deletingARegion();
    void regionWindowRefusesToCloseWithUnsavedRows();
    void refusedRegionSaveWritesNothing();
    void aDelRowOfARegionAnotherClerkRenamedIsRefusedAndReadsAgain();
    void aRegionNameIsUniqueWithinItsCountry();
    void addRowOrEditWithoutACountrySaysToChooseIt();
};

// ---- after-inspection checklist items ---------------------------------------------------------------

void TestGroupedMasters::afterInspectionOpensWithoutAGroup()
{
    // Declared before the window, so boxes raised while it opens are counted too, and the object
    // outlives the window because locals are destroyed in reverse order.
    Messages boxes;
    auto w = openMaster(QStringLiteral("frmAfterInspMaster"));
    auto* win = qobject_cast<frmAfterInspMaster*>(w.get());
    QVERIFY(win);
    MasterDriver d(win);
    QCOMPARE(boxes.count(), 0);
    // Without a group all five flags are off. The region window differs: it shows 11100 before a
    // country is chosen and answers the click with a message.
    QCOMPARE(d.buttons(), QStringLiteral("00000"));
    QCOMPARE(d.model()->rowCount(), 0);
    auto* combo = win->findChild<DataCombo*>(QStringLiteral("cmbCrtGroup"));
    QVERIFY(combo);
    // Index -1 is Qt's value for no selection, so no group is preselected.
    QCOMPARE(combo->currentIndex(), -1);
    // Every group, by name.
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);
    QStringList sorted = names;
    // The sorted copy ignores case, so the list must be in alphabetical order regardless of
    // capitals. The size check that follows is needed as well, since an empty list would equal its
    // own sorted copy.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QCOMPARE(names.size(), 6);
    QCOMPARE(names, sorted);
}

void TestGroupedMasters::afterInspectionItemsBelongToTheChosenGroup()
{
    // The two items are inserted against the alphabet, TAX CLEARANCE first. When the window later
    // lists AUDITED ACCOUNTS in row 0, that order comes from sorting by text and not from the
    // order of insertion.
    execSql(
        QStringLiteral(
            "INSERT INTO regAfterInspCritGrpDtl (nfkCritGrpID, vCritGrpDtlDesc) VALUES (?, 'TAX CLEARANCE')"),
        {kFinance});
    execSql(QStringLiteral("INSERT INTO regAfterInspCritGrpDtl (nfkCritGrpID, vCritGrpDtlDesc) VALUES (?, "
                           "'AUDITED ACCOUNTS')"),
            {kFinance});
    Messages boxes;
    auto w = openMaster(QStringLiteral("frmAfterInspMaster"));
    auto* win = qobject_cast<frmAfterInspMaster*>(w.get());
    MasterDriver d(win);

    // A group without items.
    QVERIFY(win->cmbCrtGroup->setBoundValue(kExperience));
    // An empty group is reported in a critical box, yet it is a valid choice: the buttons change
    // to 11100, so items can be added to it.
    QCOMPARE(boxes.texts(), QStringList{afterinsp::kNoItems});
    QCOMPARE(boxes.last().title, afterinsp::kNoItemsTitle);
    QCOMPARE(boxes.last().icon, int(vb::Critical));
    QCOMPARE(d.buttons(), QStringLiteral("11100"));
    QCOMPARE(d.records(), 0);

    // Items added there belong to it, stamped; two equal texts are both taken.
    boxes.clear();
    d.click("cmdNew");
    // The same text is typed twice on purpose. Checklist items have no uniqueness rule, unlike
    // region names, and both rows must reach the table.
    QVERIFY(d.typeNew(win->config().descField, QStringLiteral("SITE PHOTOS")));
    QVERIFY(d.typeNew(win->config().descField, QStringLiteral("SITE PHOTOS")));
    d.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{gridmaster::kSaved});
    QSqlQuery q;
    // The rows are selected by text and not by group, so an item saved under a wrong group would
    // still be read here and fail the comparison of its group id.
    QVERIFY(
        cnVEK().exec(q, QStringLiteral("SELECT nfkCritGrpID, cpLocCode, vfkUserId, dLast_Update_date FROM "
                                       "regAfterInspCritGrpDtl WHERE vCritGrpDtlDesc = 'SITE PHOTOS'")));
    // The count is needed because the loop would pass without comparing anything if the query
    // returned no rows.
    int n = 0;
    while (q.next()) {
        ++n;
        QCOMPARE(q.value(0).toLongLong(), kExperience);
        QCOMPARE(q.value(1).toString(), QStringLiteral("LOC1"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("tester"));
        QCOMPARE(toDate(q.value(3)), QDate::currentDate());
    }
    QCOMPARE(n, 2);

    // Another group shows only its own items, by text; Cancel reads that group again.
    boxes.clear();
    QVERIFY(win->cmbCrtGroup->setBoundValue(kFinance));
    // This group has items, so the notice for an empty group stays away. The batch was saved
    // before, so there is no question about discarding changes either.
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(d.records(), 2);
    QCOMPARE(d.text(0, win->config().descField), QStringLiteral("AUDITED ACCOUNTS"));
    QCOMPARE(d.text(1, win->config().descField), QStringLiteral("TAX CLEARANCE"));
    d.click("cmdEdit");
    // The new text exists only in the grid. After Cancel row 0 must show the stored text again,
    // which proves that nothing was written.
    QVERIFY(d.typeDesc(0, QStringLiteral("BANK STATEMENTS")));
    d.click("cmdCancel");
    QCOMPARE(d.records(), 2);
    QCOMPARE(d.text(0, win->config().descField), QStringLiteral("AUDITED ACCOUNTS"));
}

void TestGroupedMasters::afterInspectionBlankItemIsRefused()
{
    Messages boxes;
    auto w = openMaster(QStringLiteral("frmAfterInspMaster"));
    auto* win = qobject_cast<frmAfterInspMaster*>(w.get());
    MasterDriver d(win);
    QVERIFY(win->cmbCrtGroup->setBoundValue(kFinance));
    // Drops the notice about the empty group that the choice of kFinance has just raised, so that
    // only the refusal is compared below.
    boxes.clear();
    d.click("cmdNew");
    QVERIFY(d.typeNew(win->config().descField, QStringLiteral("FIRST ITEM")));
    // A text of blanks alone counts as empty and is refused at the moment of typing, before any
    // Save: typeDesc returns false. The trailing blank in the label below is part of the expected
    // message.
    QVERIFY(!d.typeDesc(0, QStringLiteral("   ")));
    QCOMPARE(boxes.texts(), QStringList{gridmaster::blankMessage(QStringLiteral("Group Detail Items "))});
    QCOMPARE(boxes.last().icon, int(vb::Critical));
    // The refused edit must leave the earlier text in the cell.
    QCOMPARE(d.text(0, win->config().descField), QStringLiteral("FIRST ITEM"));
}

void TestGroupedMasters::switchingGroupsWithUnsavedItemsAsksFirst()
{
    execSql(
        QStringLiteral(
            "INSERT INTO regAfterInspCritGrpDtl (nfkCritGrpID, vCritGrpDtlDesc) VALUES (?, 'TAX CLEARANCE')"),
        {kFinance});
    Messages boxes;
    auto w = openMaster(QStringLiteral("frmAfterInspMaster"));
    auto* win = qobject_cast<frmAfterInspMaster*>(w.get());
    MasterDriver d(win);
    // This group has no items, so the typed one will be row 0, which the check after the answer No
    // relies on.
    QVERIFY(win->cmbCrtGroup->setBoundValue(kExperience));
    d.click("cmdNew");
    QVERIFY(d.typeNew(win->config().descField, QStringLiteral("SITE PHOTOS")));
    boxes.clear();

    // No: the window stays on its group with the typed item.
    boxes.answer(vb::No);
    // The answer is queued first because the question is raised inside this call. The result is
    // not checked, since the list goes back to the old group after No.
    win->cmbCrtGroup->setBoundValue(kFinance);
    QCOMPARE(boxes.texts(), QStringList{gridmaster::kDiscardChanges});
    QCOMPARE(boxes.last().buttons, int(vb::YesNo));
    // The list and the window's own group id are compared separately: both must still name the old
    // group, or the screen would show one group while the window worked on another.
    QCOMPARE(win->cmbCrtGroup->boundValue().toLongLong(), kExperience);
    QCOMPARE(win->groupId().toLongLong(), kExperience);
    QCOMPARE(d.rowOf(QStringLiteral("SITE PHOTOS")), 0);
    QCOMPARE(d.buttons(), QStringLiteral("10011"));

    // Yes: the typed item is dropped and the other group's items show.
    boxes.clear();
    boxes.answer(vb::Yes);
    win->cmbCrtGroup->setBoundValue(kFinance);
    // One box only: the other group has a stored item, so the notice for an empty group does not
    // follow the question.
    QCOMPARE(boxes.texts(), QStringList{gridmaster::kDiscardChanges});
    QCOMPARE(win->groupId().toLongLong(), kFinance);
    QCOMPARE(d.records(), 1);
    QCOMPARE(d.text(0, win->config().descField), QStringLiteral("TAX CLEARANCE"));
    QCOMPARE(d.buttons(), QStringLiteral("11100"));
    // The single row left is the one inserted at the start, so the discarded item never reached
    // the table.
    QCOMPARE(scalarOf(QStringLiteral("SELECT COUNT(*) FROM regAfterInspCritGrpDtl")).toInt(), 1);

    // Without unsaved items nothing is asked.
    boxes.clear();
    // The window is in viewing now, so the switch goes straight through. The one box is the notice
    // that this group is still empty.
    win->cmbCrtGroup->setBoundValue(kExperience);
    QCOMPARE(boxes.texts(), QStringList{afterinsp::kNoItems});
}

void TestGroupedMasters::afterInspectionRefusedSaveKeepsTheBatch()
{
    // The test makes a group of its own because it deletes it later. The key is read back by name,
    // as the insert does not supply one.
    execSql(QStringLiteral("INSERT INTO regCritGrpMstr (vCritGrpName) VALUES ('TEMPORARY GROUP')"));
    const qint64 group =
        idOf(QStringLiteral("SELECT npCritGrpId FROM regCritGrpMstr WHERE vCritGrpName = 'TEMPORARY GROUP'"));
    Messages boxes;
    auto w = openMaster(QStringLiteral("frmAfterInspMaster"));
    auto* win = qobject_cast<frmAfterInspMaster*>(w.get());
    MasterDriver d(win);
    QVERIFY(win->cmbCrtGroup->setBoundValue(group));
    d.click("cmdNew");
    QVERIFY(d.typeNew(win->config().descField, QStringLiteral("ORPHAN ITEM")));
    // Another user removes the group meanwhile.
    execSql(QStringLiteral("DELETE FROM regCritGrpMstr WHERE npCritGrpId = ?"), {group});
    // Removes the notice about the empty group. The group was deleted only after the item was
    // typed, so the window still holds a batch for a parent that is gone, and the failure comes at
    // Save.
    boxes.clear();
    d.click("cmdSave");
    QCOMPARE(boxes.count(), 1);
    // The wording of the refusal is not compared, only that it is not the message of success. The
    // title and the icon are fixed.
    QVERIFY(boxes.last().text != gridmaster::kSaved);
    QCOMPARE(boxes.last().title, kApplicationTitle);
    QCOMPARE(boxes.last().icon, int(vb::Critical));
    // The window stays in editing with the typed item in place, so a failed save does not cost the
    // user the batch.
    QCOMPARE(d.buttons(), QStringLiteral("10011"));
    QCOMPARE(d.rowOf(QStringLiteral("ORPHAN ITEM")), 0);
    QCOMPARE(scalarOf(QStringLiteral("SELECT COUNT(*) FROM regAfterInspCritGrpDtl")).toInt(), 0);
    // Closing is refused until the batch is saved or cancelled.
    boxes.clear();
    // QWidget::close() returns false when the window ignores the close event.
    QVERIFY(!w->close());
    QCOMPARE(boxes.texts(), QStringList{gridmaster::kCloseRefused});
    // Cancel must end the editing even though the chosen group no longer exists. Only then does
    // the window close.
    d.click("cmdCancel");
    QVERIFY(w->close());
}

// ---- regions -----------------------------------------------------------------------------------

namespace {

// Holds the keys of the two seeded countries. They stay 0 until seedCountries() reads them back.
struct Countries
{
    qint64 alpha = 0;
    qint64 beta = 0;
};

// Seeds North and South for ALPHALAND and Coast for BETALAND, three regions in all, which the
// totals in the tests build on. The rows carry the user OLD and no update date, so a row that a
// save did not touch can be told from one it wrote. The tests call it before they open the window.
Countries seedCountries()
{
    execSql(QStringLiteral("INSERT INTO Country (CountryName) VALUES ('ALPHALAND')"));
    execSql(QStringLiteral("INSERT INTO Country (CountryName) VALUES ('BETALAND')"));
    Countries c;
    c.alpha = idOf(QStringLiteral("SELECT CountryCode FROM Country WHERE CountryName = 'ALPHALAND'"));
    c.beta = idOf(QStringLiteral("SELECT CountryCode FROM Country WHERE CountryName = 'BETALAND'"));
    for (const char* name : {"North", "South"})
        execSql(
            QStringLiteral("INSERT INTO region (Region_Name, Country_Code, User_Id) VALUES (?, ?, 'OLD')"),
            {QString::fromLatin1(name), c.alpha});
    execSql(
        QStringLiteral("INSERT INTO region (Region_Name, Country_Code, User_Id) VALUES ('Coast', ?, 'OLD')"),
        {c.beta});
    return c;
}

// The region window opened on the regions of the first seeded country.
struct RegionWindow
{
    // Members are initialised in the order of their declaration, and each line here relies on the
    // ones above: the countries are stored first, then the window opens, then the country is
    // chosen. Changing the order would use members that are not set yet.
    Countries c = seedCountries();
    std::unique_ptr<frmGridMaster> w = openMaster(QStringLiteral("frmRegion"));
    // Only a view of the window that w owns. It is null if the window is of another type.
    frmRegion* win = qobject_cast<frmRegion*>(w.get());
    // False if the cast failed or the country could not be chosen. Tests must check it before they
    // use win.
    bool countryChosen = win && win->dcbCountry->setBoundValue(c.alpha);
};

// The condition is joined into the SQL text, while the values are bound to its question marks.
// Without arguments the whole table is counted, across both countries.
int regionCount(const QString& where = QStringLiteral("1 = 1"), const QVariantList& values = {})
{
    return scalarOf(QStringLiteral("SELECT COUNT(*) FROM region WHERE ") + where, values).toInt();
}

} // namespace

void TestGroupedMasters::regionsOfTheChosenCountry()
{
    const Countries c = seedCountries();
    Messages boxes;
    auto w = openMaster(QStringLiteral("frmRegion"));
    auto* win = qobject_cast<frmRegion*>(w.get());
    QVERIFY(win);
    MasterDriver d(win);
    QCOMPARE(d.model()->rowCount(), 0);
    QCOMPARE(d.buttons(), QStringLiteral("11100"));
    // Before a country is chosen, Add Row says to choose it and Save does nothing.
    d.click("cmdNew");
    // The list of texts below holds one message for two clicks, which shows that Save stayed
    // silent.
    d.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{region::kChooseCountry});
    QCOMPARE(d.buttons(), QStringLiteral("11100"));
    boxes.clear();

    QVERIFY(win->dcbCountry->setBoundValue(c.alpha));
    QCOMPARE(d.records(), 2);
    QCOMPARE(d.text(0, QStringLiteral("Region_Name")), QStringLiteral("North"));
    // Only the names show.
    int visible = 0;
    // The model has more columns than the grid shows. The hidden ones are still needed, for
    // example Region_Code, which another test reads from the rows.
    for (int col = 0; col < d.model()->columnCount(); ++col)
        visible += win->grid()->isColumnHidden(col) ? 0 : 1;
    QCOMPARE(visible, 1);
    QVERIFY(win->dcbCountry->setBoundValue(c.beta));
    QCOMPARE(d.records(), 1);
    QCOMPARE(d.text(0, QStringLiteral("Region_Name")), QStringLiteral("Coast"));
    QCOMPARE(boxes.count(), 0);

    // Typed text keeps its case, and Enter does not move down.
    d.click("cmdNew");
    // The country is locked during editing, so the rows of a batch cannot end up under a different
    // country.
    QVERIFY(!win->dcbCountry->isEnabled());
    // Rows count from 0, so records() is the index just past the last region. With Coast as the
    // only row that is row 1, the line for a new one.
    d.makeCurrent(d.records(), QStringLiteral("Region_Name"));
    d.focusGrid();
    // The key press goes to the grid and opens the editor with the first letter, a small h since
    // Shift is not held. The remaining letters go to the editor itself, which gives "hills".
    QTest::keyClick(d.grid(), Qt::Key_H);
    QWidget* editor = static_cast<DataGrid*>(d.grid())->openEditor();
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("ills"));
    QVERIFY(static_cast<DataGrid*>(d.grid())->commitEdit());
    QCOMPARE(d.text(1, QStringLiteral("Region_Name")), QStringLiteral("hills"));
}

void TestGroupedMasters::savingRegionsWritesOnlyNewAndChangedRowsOnce()
{
    const Countries c = seedCountries();
    // Replaces the user from init() before the window opens. The stamps below must show "clerk"
    // without the blanks.
    signIn(QStringLiteral("LOC1"), QStringLiteral("  clerk  "));
    Messages boxes;
    auto w = openMaster(QStringLiteral("frmRegion"));
    auto* win = qobject_cast<frmRegion*>(w.get());
    MasterDriver d(win);
    QVERIFY(win->dcbCountry->setBoundValue(c.alpha));
    d.click("cmdNew");
    // The outer blanks must be trimmed on saving and the apostrophe must survive, so the stored
    // name is "o'neil land".
    QVERIFY(d.typeNew(QStringLiteral("Region_Name"), QStringLiteral("  o'neil land  ")));
    QVERIFY(d.typeNew(QStringLiteral("Region_Name"), QStringLiteral("East")));
    // The batch now holds two new rows and one changed row, while South stays untouched.
    QVERIFY(d.typeDesc(d.rowOf(QStringLiteral("North")), QStringLiteral("Far North")));
    d.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{region::kSaved});
    QCOMPARE(boxes.last().title, region::kSavedTitle);
    QCOMPARE(boxes.last().icon, int(vb::Information));
    QCOMPARE(d.buttons(), QStringLiteral("11100"));
    QVERIFY(win->dcbCountry->isEnabled());
    QVERIFY(d.locked());

    // Two seeded regions plus two new ones make 4. The renamed one adds none.
    QCOMPARE(regionCount(QStringLiteral("Country_Code = ?"), {c.alpha}), 4);
    QSqlQuery q;
    // Sorting by code shows that the rename was an update in place: Far North still comes first,
    // where North was. A row deleted and inserted again would have a new code.
    QVERIFY(cnVEK().exec(q,
                         QStringLiteral("SELECT Region_Name, User_Id, Last_Update_Date FROM region WHERE "
                                        "Country_Code = ? ORDER BY Region_Code"),
                         {c.alpha}));
    // Each row becomes name, user and day in one string, so a single comparison covers the order
    // and the stamps. South must read "South|OLD|-": its old user and missing date prove that the
    // save passed it by.
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') +
                    (toDate(q.value(2)) == QDate::currentDate() ? QStringLiteral("today")
                                                                : QStringLiteral("-"));
    QCOMPARE(rows,
             (QStringList{QStringLiteral("Far North|clerk|today"), QStringLiteral("South|OLD|-"),
                          QStringLiteral("o'neil land|clerk|today"), QStringLiteral("East|clerk|today")}));
    // The saved rows carry their codes now: saving again inserts nothing.
    for (int r = 0; r < d.records(); ++r)
        QVERIFY(d.value(r, QStringLiteral("Region_Code")).toLongLong() > 0);
    // Nothing is changed between Edit and Save. The total must stay at 5, four regions here and
    // Coast in the other country; inserting the two new rows again would give 7.
    d.click("cmdEdit");
    d.click("cmdSave");
    QCOMPARE(regionCount(), 5);
}

void TestGroupedMasters::deletingARegion()
{
    const Countries c = seedCountries();
    Messages boxes;
    auto w = openMaster(QStringLiteral("frmRegion"));
    auto* win = qobject_cast<frmRegion*>(w.get());
    MasterDriver d(win);

    // With no region listed there is nothing to delete.
    d.click("cmdDelete");
    // With nothing to delete, the confirmation question is not asked.
    QCOMPARE(boxes.texts(), QStringList{gridmaster::kNoRecordsToDelete});
    boxes.clear();

    QVERIFY(win->dcbCountry->setBoundValue(c.alpha));
    // A stored region goes at once, without Save; the window stays as it was.
    d.makeCurrent(d.rowOf(QStringLiteral("South")));
    // The answer has to be queued before the click, because the question is raised while the click
    // is being handled.
    boxes.answer(vb::Yes);
    d.click("cmdDelete");
    QCOMPARE(boxes.texts(), QStringList{gridmaster::kConfirmDelete});
    QCOMPARE(boxes.last().buttons, int(vb::YesNo));
    // The row is gone from the table although cmdSave was never clicked.
    QCOMPARE(regionCount(QStringLiteral("Region_Name = 'South'")), 0);
    QCOMPARE(d.rowOf(QStringLiteral("South")), -1);
    QCOMPARE(d.buttons(), QStringLiteral("11100"));
    QVERIFY(d.locked());
    // No keeps the region.
    d.makeCurrent(d.rowOf(QStringLiteral("North")));
    boxes.answer(vb::No);
    d.click("cmdDelete");
    // Of the three seeded regions only South was deleted, so North and Coast remain in the table,
    // and the grid lists North alone.
    QCOMPARE(regionCount(), 2);
    QCOMPARE(d.records(), 1);
    // Nothing waits for Save: choosing the country again asks nothing and shows the stored list.
    boxes.clear();
    // Going to the other country and back makes the window read the list anew instead of keeping
    // the rows it has. A deletion still waiting to be saved would raise a question here.
    QVERIFY(win->dcbCountry->setBoundValue(c.beta));
    QVERIFY(win->dcbCountry->setBoundValue(c.alpha));
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(d.records(), 1);
    QCOMPARE(d.text(0, QStringLiteral("Region_Name")), QStringLiteral("North"));
}

void TestGroupedMasters::regionWindowRefusesToCloseWithUnsavedRows()
{
    const Countries c = seedCountries();
    Messages boxes;
    auto w = openMaster(QStringLiteral("frmRegion"));
    auto* win = qobject_cast<frmRegion*>(w.get());
    MasterDriver d(win);
    QVERIFY(win->dcbCountry->setBoundValue(c.alpha));
    d.click("cmdEdit");
    QCOMPARE(d.buttons(), QStringLiteral("10011"));
    // Edit alone locks the country, before anything is typed.
    QVERIFY(!win->dcbCountry->isEnabled());
    QVERIFY(d.typeDesc(0, QStringLiteral("Renamed")));
    QVERIFY(!w->close());
    QCOMPARE(boxes.texts(), QStringList{gridmaster::kCloseRefused});
    // A blank name is not saved.
    QVERIFY(d.typeDesc(0, QStringLiteral("  ")));
    // Unlike the after-inspection window, this one accepts a blank while typing; the refusal comes
    // from Save. The box about closing is cleared so that only that refusal is compared.
    boxes.clear();
    d.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{gridmaster::blankMessage(region::kNameLabel)});
    // The stored name is still North, so neither "Renamed" nor the blank was written.
    QCOMPARE(regionCount(QStringLiteral("Region_Name = 'North'")), 1);
    d.click("cmdCancel");
    QVERIFY(win->dcbCountry->isEnabled());
    QCOMPARE(d.text(0, QStringLiteral("Region_Name")), QStringLiteral("North"));
    QVERIFY(w->close());
}

void TestGroupedMasters::refusedRegionSaveWritesNothing()
{
    Messages boxes;
    RegionWindow r;
    QVERIFY(r.countryChosen);
    MasterDriver d(r.win);
    d.click("cmdNew");
    QVERIFY(d.typeNew(QStringLiteral("Region_Name"), QStringLiteral("West")));
    // The batch mixes a new row with a changed one. The change will fail because its row is gone,
    // and the new row, valid in itself, must then not be written either.
    QVERIFY(d.typeDesc(d.rowOf(QStringLiteral("South")), QStringLiteral("Deep South")));
    // Another user deletes the renamed region meanwhile.
    execSql(QStringLiteral("DELETE FROM region WHERE Region_Name = 'South'"));
    // Answers the offer to read the regions again. With Yes the list would be read anew, and the
    // typed rows could not be checked below.
    boxes.answer(vb::No);
    d.click("cmdSave");
    // One box: the refusal, with the offer to read the stored regions again, declined: what was
    // typed stays in editing.
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text != region::kSaved);
    QVERIFY2(boxes.last().text.endsWith(readchecktext::kReadAgain), qPrintable(boxes.last().text));
    QCOMPARE(boxes.last().icon, int(vb::Question));
    // West could have been inserted on its own. Its absence shows that the save is all or nothing.
    QCOMPARE(regionCount(QStringLiteral("Region_Name = 'West'")), 0);
    QCOMPARE(d.buttons(), QStringLiteral("10011"));
    QVERIFY(d.rowOf(QStringLiteral("West")) >= 0);
}

// Del Row of a region another clerk renamed after the list was read: nothing is deleted, and the
// refusal is one box that offers to read the regions again; Yes shows his name, in viewing.
void TestGroupedMasters::aDelRowOfARegionAnotherClerkRenamedIsRefusedAndReadsAgain()
{
    Messages boxes;
    RegionWindow r;
    QVERIFY(r.countryChosen);
    MasterDriver d(r.win);
    // The rename runs on a second connection, as another user's would, so the window learns
    // nothing of it and still lists South.
    auto clerk1 = extraConnection(QStringLiteral("clerk1"));
    test::sql(QStringLiteral("UPDATE region SET Region_Name = 'Far South', User_Id = 'CLERK1' WHERE "
                             "Region_Name = 'South'"),
              {}, clerk1.get());
    d.makeCurrent(d.rowOf(QStringLiteral("South")));
    // The answers are used in the order they are queued: the first confirms the deletion, the
    // second accepts the offer in the refusal.
    boxes.answer(vb::Yes); // delete it
    boxes.answer(vb::Yes); // read again
    d.click("cmdDelete");
    QCOMPARE(boxes.count(), 2);
    const QString refusal = boxes.last().text;
    // The refusal names the region as the window listed it, South, and not by its new name.
    QVERIFY2(refusal.startsWith(QStringLiteral("Another user")) &&
                 refusal.contains(QStringLiteral("the region South")),
             qPrintable(refusal));
    QVERIFY2(refusal.endsWith(QStringLiteral("\n\n") + readchecktext::kReadAgain), qPrintable(refusal));
    QCOMPARE(regionCount(QStringLiteral("Region_Name = 'Far South'")), 1);
    // The old name is gone from the grid and the new one is there, so the list was read again
    // after the second Yes.
    QCOMPARE(d.rowOf(QStringLiteral("South")), -1);
    QVERIFY(d.rowOf(QStringLiteral("Far South")) >= 0);
    QCOMPARE(d.buttons(), QStringLiteral("11100"));
}

void TestGroupedMasters::aRegionNameIsUniqueWithinItsCountry()
{
    Messages boxes;
    RegionWindow r;
    QVERIFY(r.countryChosen);
    MasterDriver d(r.win);
    const Countries& c = r.c;

    // A name the country has already, in other letters, is refused before anything is written.
    d.click("cmdNew");
    QVERIFY(d.typeNew(QStringLiteral("Region_Name"), QStringLiteral("West")));
    // Differs from the stored North by blanks and capitals only. It is trimmed and compared
    // without regard to case, and the message quotes the trimmed "NORTH".
    QVERIFY(d.typeNew(QStringLiteral("Region_Name"), QStringLiteral(" NORTH ")));
    d.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{region::kDuplicate.arg(QStringLiteral("NORTH"))});
    QCOMPARE(boxes.last().title, region::kDuplicateTitle);
    QCOMPARE(boxes.last().icon, int(vb::Critical));
    // Still the two seeded regions: West, typed in the same batch, was held back together with the
    // duplicate.
    QCOMPARE(regionCount(QStringLiteral("Country_Code = ?"), {c.alpha}), 2);
    QCOMPARE(d.buttons(), QStringLiteral("10011"));

    // Another country's name is free.
    QVERIFY(d.typeDesc(d.records() - 1, QStringLiteral("Coast")));
    // Another user saves "East" meanwhile: the unique index refuses the copy, and nothing of
    // the batch is written.
    QVERIFY(d.typeNew(QStringLiteral("Region_Name"), QStringLiteral("east")));
    // Inserted after the window read its list, so this East is not among the rows on screen. The
    // typed "east" clashes with it although the capitals differ.
    execSql(QStringLiteral("INSERT INTO region (Region_Name, Country_Code, User_Id) VALUES ('East', ?, 'B')"),
            {c.alpha});
    boxes.clear();
    d.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{region::kDuplicate.arg(QStringLiteral("east"))});
    // Two seeded regions and the other user's East make 3. The batch added none, not even West.
    QCOMPARE(regionCount(QStringLiteral("Country_Code = ?"), {c.alpha}), 3);
    QCOMPARE(regionCount(QStringLiteral("Region_Name = 'West'")), 0);

    // With another name the batch lands.
    QVERIFY(d.typeDesc(d.rowOf(QStringLiteral("east")), QStringLiteral("Lake")));
    boxes.clear();
    d.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{region::kSaved});
    // The 3 stored regions plus West, Coast and Lake make 6.
    QCOMPARE(regionCount(QStringLiteral("Country_Code = ?"), {c.alpha}), 6);
    // One Coast in each country: the name must be unique within a country, not across the table.
    QCOMPARE(regionCount(QStringLiteral("Region_Name = 'Coast'")), 2);
}

// Before a country is chosen there are no regions to add to: Add Row and Edit say to choose the
// country and give the list the focus, instead of doing nothing.
void TestGroupedMasters::addRowOrEditWithoutACountrySaysToChooseIt()
{
    const Countries c = seedCountries();
    Messages boxes;
    auto w = openMaster(QStringLiteral("frmRegion"));
    auto* win = qobject_cast<frmRegion*>(w.get());
    QVERIFY(win);
    // A widget reports focus only while its window is active, so the window is activated and
    // waited for before hasFocus() is checked.
    win->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win, kWaitMs));
    MasterDriver d(win);
    for (const char* button : {"cmdNew", "cmdEdit"}) {
        // Cleared on each pass, so each button must raise the message by itself.
        boxes.clear();
        d.mouseClick(button);
        QCOMPARE(boxes.texts(), QStringList{region::kChooseCountry});
        QVERIFY(win->dcbCountry->hasFocus());
        QCOMPARE(d.buttons(), QStringLiteral("11100"));
    }
    // Chosen, Add Row opens the new-row line at once.
    QVERIFY(win->dcbCountry->setBoundValue(c.alpha));
    boxes.clear();
    d.mouseClick("cmdNew");
    QCOMPARE(boxes.count(), 0);
    QVERIFY(d.newRowLine());
}

// The class uses Q_OBJECT inside a .cpp file, so the code that moc generates for it has to be
// included here, after the class is declared.
VEK_TEST_MAIN(TestGroupedMasters)
#include "tst_groupedmasters.moc"
