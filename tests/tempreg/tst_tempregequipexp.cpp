// The equipment and firm's experience tabs of the temporary-registration window: the group combo
// and the item picked within it, the cells of both grids as typed and as stored, the captions,
// every new or changed row checked at Save, and rows of another location or with unknown codes.

#include "TempRegWindowDriver.h"
#include "platform/db/NumberText.h"

#include "platform/db/SqlValues.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/TextBoxes.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"
#include "shell/frmLOV.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace {

// Checklist groups 951 "Cranes" and 952 "Lifting", group 953 "Plain" (no checklist group); the
// item name "Mobile Crane" in both checklist groups at LOC1, "Tower Crane" of Cranes saved at LOC2,
// "Boom" of Cranes for every location.
void seedGroups()
{
    // One statement serves the three groups; only the flag in the last value differs. The combo
    // lists 951 and 952 and leaves out 953, which is there to show that the flag decides.
    const QString group =
        QStringLiteral("INSERT INTO regCritGrpMstr (npCritGrpId, vCritGrpName, cChkLstGrp) VALUES (?, ?, ?)");
    sql(group, {951, QStringLiteral("Cranes"), QStringLiteral("Y")});
    sql(group, {952, QStringLiteral("Lifting"), QStringLiteral("Y")});
    sql(group, {953, QStringLiteral("Plain"), QStringLiteral("N")});
    const QString item = QStringLiteral("INSERT INTO regCritGrpDtl (npCritDtlID, nfkCritGrpId, "
                                        "vCritDetlDesc, cpLocCode) VALUES (?, ?, ?, ?)");
    // Items 961 and 962 share name and location and differ only in their group, so a test that
    // picks "Mobile Crane" has to look at the id to know which one was kept.
    sql(item, {961, 951, QStringLiteral("Mobile Crane"), QStringLiteral("LOC1")});
    sql(item, {962, 952, QStringLiteral("Mobile Crane"), QStringLiteral("LOC1")});
    sql(item, {963, 951, QStringLiteral("Tower Crane"), QStringLiteral("LOC2")});
    // An empty QVariant binds as SQL Null. "Boom" also comes first by name among the items of
    // Cranes, so the first pick in group 951 gives 964; the cell tests rely on that id.
    sql(item, {964, 951, QStringLiteral("Boom"), QVariant()});
}

// Rows of every table a save of the file writes.
qint64 equipFileRows()
{
    // Adds up the row counts of all eight tables, so 0 proves that a refused Save left nothing
    // half written. This holds only in tests that put no rows of their own in these tables
    // beforehand. A table name cannot be a bound value, hence the text is built from the fixed
    // list.
    qint64 n = 0;
    for (const char* table :
         {"regTempregprofile", "regTempregCtrprj", "regTempregOthPrjcont", "regTempregStaffreq",
          "regTempregEqpdet", "regTempregFirmexp", "regTFUregBank", "regTFURegShareholders"})
        n += number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    return n;
}

// Picks row `listRow` of the pick list the button cell opens, keeping the names the list offered.
bool pickNoting(Window& w, DetailGridSection* s, int row, const char* field, int listRow,
                QStringList* offered)
{
    // The answer to the dialog is set up before the button is pressed, because the list is open
    // only while pressButton runs. The cast in the answer requires that the dialog is a frmLOV.
    test::Dialogs dialogs;
    dialogs.then([listRow, offered](QDialog* d) -> int {
        FlexGrid* list = static_cast<frmLOV*>(d)->ListOfValues1->msfLOV;
        int name = 0;
        // The names' column is found by its heading in row 0, so the helper does not depend on the
        // order of the list's columns.
        while (name < list->cols() && list->textMatrix(0, name) != QLatin1String("Name"))
            ++name;
        // Starts below the heading rows, so `offered` receives only items, in the order shown.
        // Names are appended, so a caller that reuses the same list must clear it between two
        // picks.
        for (int r = list->fixedRows(); r < list->rows(); ++r)
            offered->append(list->textMatrix(r, name));
        // `listRow` counts from the top of the grid, headings included: with one heading row, 1 is
        // the first item. The row must be current before the dialog closes.
        list->setRow(listRow);
        d->close();
        return d->result();
    });
    // The result tells whether the cell took the choice.
    return s->model()->pressButton(row, QLatin1String(field), w.f());
}

// A new equipment row whose every cell passes: group `group`'s first item.
void addEquipmentRow(Window& w, int group = 951)
{
    // Works on an application open for editing. QVERIFY returns from this helper only, so a failed
    // step marks the test as failed while the calling test runs on; the helper must also stay void
    // for the macro to compile.
    auto* s = w.f()->equipment;
    // The group comes first: the equipment grid stays disabled until one is chosen, and the group
    // decides which items the button cell offers.
    w.f()->dcbCriteriaGrp->setBoundValue(group);
    w.add(s);
    // Records count from 0, so the record count is the index of the line after the last one: row 0
    // in an empty grid, row 1 with one row stored.
    const int row = s->recordset()->recordCount(); // the new-row line
    QVERIFY(w.pick(s, row, "vCritDetlDesc", 1));
    QVERIFY(w.type(s, row, "vEqpType", QStringLiteral("Liebherr")));
    QVERIFY(w.type(s, row, "vEqpModel", QStringLiteral("LTM 1050")));
    // Dates are typed day first: this one is read back as 2019-03-15. The remarks are left alone,
    // and Save then stores "NA" for them.
    QVERIFY(w.type(s, row, "dEqpm_date", QStringLiteral("15/03/2019")));
    QVERIFY(w.type(s, row, "vEqpregNo", QStringLiteral("T 123")));
    QVERIFY(w.type(s, row, "cOwned", QStringLiteral("Y")));
}

// A new experience row whose every cell passes (consultant, days and remarks left untouched).
void addExperienceRow(Window& w, bool withClient = true)
{
    // Fills the line after the last record, as addEquipmentRow does, but needs no group chosen
    // first. The values typed here are the `usual` ones that experienceCells expects in the cells
    // a data row does not change.
    auto* s = w.f()->firmExp;
    w.add(s);
    const int row = s->recordset()->recordCount(); // the new-row line
    QVERIFY(w.type(s, row, "vProjName", QStringLiteral("Dam")));
    QVERIFY(w.pick(s, row, "CountryName", 2)); // Testland, after Otherland
    QVERIFY(w.type(s, row, "cMainctr", QStringLiteral("N")));
    // Without the client the row still takes all its other cells, since a cell never visited
    // raises no message; only Save finds the gap.
    if (withClient)
        QVERIFY(w.type(s, row, "vClntName", QStringLiteral("Water Board")));
    QVERIFY(w.type(s, row, "vClntAdd", QStringLiteral("PO Box 1")));
    QVERIFY(w.type(s, row, "nOrigSum", QStringLiteral("500")));
    QVERIFY(w.type(s, row, "nFinSum", QStringLiteral("600")));
    // The start goes in before the completion, whose cell is compared with it: 01/02/2021 lies
    // after 01/02/2020 and passes. Both are day first, so they mean 1 February.
    QVERIFY(w.type(s, row, "dProjStDate", QStringLiteral("01/02/2020")));
    QVERIFY(w.type(s, row, "dProjEnDate", QStringLiteral("01/02/2021")));
}

// The captions of a grid's shown columns, left to right.
QStringList shownCaptions(const DetailGridSection* s)
{
    // Reads the headings from the model and the hidden state from the view, so columns that exist
    // only to carry data are left out. Hidden columns are counted through the model's columnCount
    // instead.
    QStringList out;
    const EditableDetailGrid* m = s->model();
    for (int c = 0; c < m->columnCount(); ++c) {
        if (!s->view()->isColumnHidden(c))
            out << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return out;
}

} // namespace

// The suite works mostly on application TMP-1: contractor 1, serial 1, at LOC1. Qt Test runs
// init() before each data row as well as before each plain test, so every row of the `_data`
// tables starts from a fresh database and may count table rows from zero.
class TestTempRegEquipExp : public TempRegTest
{
    Q_OBJECT

protected:
    // Runs after seedCodes() and before the test body, so a test can rely on the applications,
    // groups and items, and adds only the rows of its own case.
    void seed() override
    {
        seedGate();
        seedGroups();
    }

private slots:
    void theGridsShowTheirCaptions();
    void theEquipmentGridFollowsTheGroupAndKeepsTheItemPickedInIt();
    void equipmentCells_data();
    void equipmentCells();
    void experienceCells_data();
    void experienceCells();
    void everyNewExperienceRowIsCheckedAtSaveAndAStoredOneNeverHoldsTheFocus();
    void rowsOfAnotherLocationAreNeitherListedNorCopiedAndUnknownCodesAreListed();
    void anEmptiedConsultantOrRemarkStaysEmpty_data();
    void anEmptiedConsultantOrRemarkStaysEmpty();
};

// Checks the headings with no application opened, so they must not depend on a file being loaded.
// Each grid's tab is shown first.
void TestTempRegEquipExp::theGridsShowTheirCaptions()
{
    // The two contract sum captions expected below end in this currency code, so the row has to be
    // in the database before the window is made.
    sql(QStringLiteral("INSERT INTO Country_Currency (Currency_Code, Country_Curr_Code) VALUES ('TZS', 1)"));
    Window w;
    w.showTabOf(w.f()->equipment);
    QCOMPARE(shownCaptions(w.f()->equipment),
             (QStringList{"Name of Equipment", "Type/Make", "Model", "Manufacture Date", "Registartion No.",
                          "Owned(Y/N)", "Remarks"}));
    // Ten columns against the seven captions above: three are hidden. The count catches a column
    // added to the model but not shown.
    QCOMPARE(w.f()->equipment->model()->columnCount(), 10);
    w.showTabOf(w.f()->firmExp);
    QCOMPARE(
        shownCaptions(w.f()->firmExp),
        (QStringList{"Project Name", "Location", "Main Contractor (Y/N)", "Client Name", "Client Address",
                     "Consultant Name & Address", "Original Contract Sum(TZS)", "Final Contract Sum(TZS)",
                     "Started On", "Completed On", "Days Extended", "Remarks"}));
    // Fourteen columns against twelve captions: two are hidden.
    QCOMPARE(w.f()->firmExp->model()->columnCount(), 14);
    // The combo lists the checklist groups by name.
    QStringList groups;
    // Reads every entry, so group 953 "Plain" turning up in the combo would fail the comparison.
    for (int i = 0; i < w.f()->dcbCriteriaGrp->count(); ++i)
        groups << w.f()->dcbCriteriaGrp->itemText(i);
    QCOMPARE(groups, (QStringList{"Cranes", "Lifting"}));
}

// Follows one application from viewing through editing to a second window: when the grid is
// enabled, what the group lets the user pick, and that the id of the picked item, not just its
// name, reaches the table.
void TestTempRegEquipExp::theEquipmentGridFollowsTheGroupAndKeepsTheItemPickedInIt()
{
    // The key matches TMP-1 (LOC1, contractor 1, serial 1), and item 961 is the "Mobile Crane" of
    // Cranes, the twin of the one picked later in Lifting.
    sql(QStringLiteral(
        "INSERT INTO regTempregEqpdet (cpLocCode, npctrid, npRegProcId, npSno, nfkEqpId, vEqpType, "
        "vEqpModel, vEqpregNo, cOwned) VALUES ('LOC1', 1, 1, 80, 961, 'Old', 'M1', 'R1', 'Y')"));
    Window w;
    test::Messages boxes;
    auto* f = w.f();
    auto* s = f->equipment;
    w.search(QStringLiteral("TMP-1"));
    w.showTabOf(s);
    // The stored row shows from the start; the combo is closed in viewing, the grid waits for a group.
    QCOMPARE(s->recordset()->recordCount(), 1);
    QCOMPARE(w.cell(s, 0, "vCritDetlDesc"), QStringLiteral("Mobile Crane"));
    QVERIFY(!f->dcbCriteriaGrp->isEnabled());
    QVERIFY(!s->view()->isEnabled());

    w.edit(QStringLiteral("TMP-1"));
    // Fills the rest of the file with passing values, so that Save later has nothing but the
    // equipment to judge.
    w.fillProfile();
    QVERIFY(f->dcbCriteriaGrp->isEnabled());
    // Editing alone opens the combo but not the grid; choosing a group does, and clearing the
    // choice closes the grid again.
    QVERIFY(!s->view()->isEnabled());
    f->dcbCriteriaGrp->setBoundValue(951);
    QVERIFY(s->view()->isEnabled());
    f->dcbCriteriaGrp->clearChoice();
    QVERIFY(!s->view()->isEnabled());

    // Cranes offers its items, whichever location saved them last, by name.
    f->dcbCriteriaGrp->setBoundValue(951);
    w.add(s);
    QStringList offered;
    // Row 1 is the new line after the stored row 0. The pick takes "Boom", 964, so the next pick
    // has to replace an id already in the row.
    QVERIFY(pickNoting(w, s, 1, "vCritDetlDesc", 1, &offered));
    QCOMPARE(offered, (QStringList{"Boom", "Mobile Crane", "Tower Crane"}));
    // The same name in Lifting: the item of the group chosen is the one kept.
    f->dcbCriteriaGrp->setBoundValue(952);
    offered.clear();
    QVERIFY(pickNoting(w, s, 1, "vCritDetlDesc", 1, &offered));
    QCOMPARE(offered, QStringList{"Mobile Crane"});
    // The name alone would not tell 962 from 961, so the id is compared: it must come from
    // Lifting, the group chosen at the time of the pick.
    QCOMPARE(s->recordset()->valueAt(1, QStringLiteral("nfkEqpId")).toLongLong(), 962);
    // The name is never typed.
    QVERIFY(!w.type(s, 1, "vCritDetlDesc", QStringLiteral("Boom")));
    // Gives the row the remaining cells that Save requires; the manufacture date may stay empty.
    for (const auto& [field, value] : {std::pair{"vEqpType", "Tadano"}, std::pair{"vEqpModel", "GR-120"},
                                       std::pair{"vEqpregNo", "T 9"}, std::pair{"cOwned", "N"}})
        QVERIFY(w.type(s, 1, field, QLatin1String(value)));
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    QCOMPARE(number(QStringLiteral("SELECT nfkEqpId FROM regTempregEqpdet WHERE vEqpType = 'Tadano'")), 962);

    // A second window reads the rows back from the database, so nothing left in the first window's
    // grid can make the checks pass.
    Window again;
    again.search(QStringLiteral("TMP-1"));
    auto* shown = again.f()->equipment;
    again.showTabOf(shown);
    QCOMPARE(shown->recordset()->recordCount(), 2);
    for (int r = 0; r < 2; ++r) {
        QCOMPARE(again.cell(shown, r, "vCritDetlDesc"), QStringLiteral("Mobile Crane"));
        // Both rows show the same name, so the ids prove that neither took the other's item: the
        // stored row keeps 961 and the new one has 962.
        QCOMPARE(again.cell(shown, r, "nfkEqpId"), r == 0 ? QStringLiteral("961") : QStringLiteral("962"));
    }
}

// Each row types one value into one cell of an otherwise passing row. A refused value leaves the
// earlier one in the cell, which is why the refused rows have no `stored` value of their own and
// expect the usual one.
void TestTempRegEquipExp::equipmentCells_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("stored"); // empty: the row's usual value; "null": no value
    // A single blank counts as nothing typed, so it is refused like an empty cell and "Liebherr"
    // stays.
    QTest::newRow("make blank") << "vEqpType"
                                << " " << tt::kEquipMake << "";
    QTest::newRow("model blank") << "vEqpModel"
                                 << "" << tt::kEquipModel << "";
    QTest::newRow("registration blank") << "vEqpregNo"
                                        << "" << tt::kEquipRegNo << "";
    QTest::newRow("owned blank") << "cOwned"
                                 << " " << tt::kEquipOwnedBlank << "";
    // The blanks around the letter go, but its case is kept: " y " is stored as "y", not "Y".
    QTest::newRow("owned y kept lower case") << "cOwned"
                                             << " y "
                                             << ""
                                             << "y";
    QTest::newRow("owned Yes") << "cOwned"
                               << "Yes" << tt::kEquipOwnedYesNo << "";
    QTest::newRow("make trimmed") << "vEqpType"
                                  << "  Tadano "
                                  << ""
                                  << "Tadano";
    // The manufacture date is optional: emptying it raises no message and turns the typed
    // 15/03/2019 into SQL Null.
    QTest::newRow("no manufacture date") << "dEqpm_date"
                                         << ""
                                         << ""
                                         << "null";
    QTest::newRow("remarks typed") << "vRemarks"
                                   << " seen "
                                   << ""
                                   << "seen";
}

// Builds a passing row, retypes one cell, then saves. Save must succeed in every case, since a
// refused value never reaches the row.
void TestTempRegEquipExp::equipmentCells()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, stored);
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("TMP-1"));
    w.fillProfile();
    addEquipmentRow(w);
    auto* s = w.f()->equipment;
    // Drops the messages of the set-up, so that the next comparison sees only what this one cell
    // raises: exactly the refusal, or nothing.
    boxes.clear();
    QCOMPARE(w.type(s, 0, qPrintable(field), typed), refusal.isEmpty());
    QCOMPARE(boxes.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    QSqlQuery q(cnVEK().database());
    QVERIFY(q.exec(
        QStringLiteral("SELECT nfkEqpId, vEqpType, vEqpModel, dEqpm_date, vEqpregNo, cOwned, vRemarks, "
                       "npRegProcId FROM regTempregEqpdet")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), 964); // Boom, the first item of Cranes
    QCOMPARE(q.value(7).toLongLong(), 1);
    // The names stand in the order of the SELECT, because the position in this list is the index
    // of the value read. A column added to one has to be added to the other at the same place.
    const QStringList fields{"nfkEqpId",  "vEqpType", "vEqpModel", "dEqpm_date",
                             "vEqpregNo", "cOwned",   "vRemarks"};
    const QMap<QString, QString> usual{
        {"vEqpType", "Liebherr"}, {"vEqpModel", "LTM 1050"}, {"dEqpm_date", "2019-03-15"},
        {"vEqpregNo", "T 123"},   {"cOwned", "Y"},           {"vRemarks", "NA"}};
    const QVariant v = q.value(int(fields.indexOf(field)));
    // The Null case ends here: it is the row that emptied the date, so the date check at the end
    // would not hold for it.
    if (stored == QLatin1String("null")) {
        QVERIFY(v.isNull());
        return;
    }
    // A date is turned into a QDate first, so the comparison does not depend on the form in which
    // the engine in use returns it.
    const QString got = field == QLatin1String("dEqpm_date") ? toDate(v).toString(Qt::ISODate) : v.toString();
    QCOMPARE(got, stored.isEmpty() ? usual.value(field) : stored);
    // In all the other cases the date must be the one typed at first, whichever cell was changed.
    QCOMPARE(toDate(q.value(3)), QDate(2019, 3, 15));
}

// A value can fail at two points: in its cell (`refusal`), where the earlier value stays and Save
// goes through, or at Save (`atSave`), where the cell took it but the row as a whole does not
// pass. No row here expects both.
void TestTempRegEquipExp::experienceCells_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("atSave"); // the Save's refusal (nothing written)
    QTest::addColumn<QString>("stored"); // empty: the row's usual value
    QTest::newRow("original sum 0") << "nOrigSum"
                                    << "0" << tt::kExpOrigSum << ""
                                    << "";
    QTest::newRow("original sum abc") << "nOrigSum"
                                      << "abc" << tt::kExpOrigSum << ""
                                      << "";
    // The comma separates thousands, so the text is a number and 1000 is stored.
    QTest::newRow("original sum 1,000") << "nOrigSum"
                                        << "1,000"
                                        << ""
                                        << ""
                                        << "1000";
    QTest::newRow("final sum 0") << "nFinSum"
                                 << "0" << tt::kExpFinSum << ""
                                 << "";
    QTest::newRow("final sum abc") << "nFinSum"
                                   << "abc" << tt::kExpFinSum << ""
                                   << "";
    QTest::newRow("final sum 1,000") << "nFinSum"
                                     << "1,000"
                                     << ""
                                     << ""
                                     << "1000";
    // Completion has to be later than the start: the same day, 01/02/2020, is refused as well as
    // the day before.
    QTest::newRow("completed on the start") << "dProjEnDate"
                                            << "01/02/2020" << tt::kExpEndCell << ""
                                            << "";
    QTest::newRow("completed before the start") << "dProjEnDate"
                                                << "31/01/2020" << tt::kExpEndCell << ""
                                                << "";
    QTest::newRow("completion empty") << "dProjEnDate"
                                      << "" << tt::kExpEndBlank << ""
                                      << "";
    QTest::newRow("start empty") << "dProjStDate"
                                 << "" << tt::kExpStartBlank << ""
                                 << "";
    // The start's own cell does not compare it with the completion, so 02/02/2021 is taken
    // although the work ends on 01/02/2021. The row check at Save refuses it, and in the next case
    // the same day too.
    QTest::newRow("start after completion") << "dProjStDate"
                                            << "02/02/2021"
                                            << "" << tt::kExpEndRow << "";
    QTest::newRow("start on completion") << "dProjStDate"
                                         << "01/02/2021"
                                         << "" << tt::kExpEndRow << "";
    QTest::newRow("main contractor y") << "cMainctr"
                                       << " y "
                                       << ""
                                       << ""
                                       << "y";
    QTest::newRow("main contractor x") << "cMainctr"
                                       << "x" << tt::kExpMainCtr << ""
                                       << "";
    QTest::newRow("main contractor blank") << "cMainctr"
                                           << "" << tt::kExpMainCtr << ""
                                           << "";
    QTest::newRow("project blank") << "vProjName"
                                   << " " << tt::kExpProject << ""
                                   << "";
    QTest::newRow("client blank") << "vClntName"
                                  << "" << tt::kExpClientName << ""
                                  << "";
    QTest::newRow("client address blank") << "vClntAdd"
                                          << "" << tt::kExpClientAdd << ""
                                          << "";
    // The days are whole: a fraction is refused by the number rule of every cell, not cut to 12.
    QTest::newRow("days 12.5") << "nExtDays"
                               << "12.5" << numberRuleText(QStringLiteral("Days Extended"), NumberLimit{9, 0})
                               << ""
                               << "0";
    // A comma that separates no thousands makes the text no number: refused, nothing of it stored.
    QTest::newRow("days with a statement after")
        << "nExtDays"
        << "5, vRemarks='x'"
        << notANumberText(QStringLiteral("Days Extended"), QStringLiteral("5, vRemarks='x'")) << ""
        << "0";
    // Unlike the sums, letters in the days raise no message and the cell counts as accepted; the
    // stored value is still 0.
    QTest::newRow("days abc") << "nExtDays"
                              << "abc"
                              << ""
                              << ""
                              << "0";
    QTest::newRow("consultant typed") << "vConDtls"
                                      << " Arup "
                                      << ""
                                      << ""
                                      << "Arup";
}

// The same course as equipmentCells, with a second way out for values that only the check at Save
// refuses.
void TestTempRegEquipExp::experienceCells()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, atSave);
    QFETCH(QString, stored);
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("TMP-1"));
    w.fillProfile();
    addExperienceRow(w);
    auto* s = w.f()->firmExp;
    boxes.clear();
    QCOMPARE(w.type(s, 0, qPrintable(field), typed), refusal.isEmpty());
    QCOMPARE(boxes.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
    // Leaves the experience tab, so that a refused Save has to bring it back by itself for the
    // index check below to pass.
    w.f()->SSTabEvalInspAppDetails->setCurrentIndex(0);
    boxes.clear();
    w.click("cmdSave");
    // A refused Save shows one message, turns to the tab with the row at fault, writes to none of
    // the file's tables and stays available for another try. There is no stored row to read, so
    // the case ends here.
    if (!atSave.isEmpty()) {
        QCOMPARE(boxes.texts(), QStringList{atSave});
        QCOMPARE(w.f()->SSTabEvalInspAppDetails->currentIndex(), 4);
        QCOMPARE(equipFileRows(), 0);
        QVERIFY(w.f()->cmdSave->isEnabled());
        return;
    }
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    QSqlQuery q(cnVEK().database());
    QVERIFY(q.exec(
        QStringLiteral("SELECT vProjName, nfkLocCode, cMainctr, vClntName, vClntAdd, vConDtls, nOrigSum, "
                       "nFinSum, dProjStDate, dProjEnDate, nExtDays, vRemarks FROM regTempregFirmexp")));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toLongLong(), 901);
    // Both dates hold for every case that gets this far: a refused completion or an emptied start
    // keeps the earlier date, and the two starts that were accepted ended at the refused Save.
    QCOMPARE(toDate(q.value(8)), QDate(2020, 2, 1));
    QCOMPARE(toDate(q.value(9)), QDate(2021, 2, 1));
    // Remarks never typed: "NA"; the text of the days never reaches anything else.
    QCOMPARE(q.value(11).toString(), QStringLiteral("NA"));
    // The order must match the SELECT above, as the index in this list picks the value.
    const QStringList fields{"vProjName", "nfkLocCode", "cMainctr",    "vClntName",   "vClntAdd", "vConDtls",
                             "nOrigSum",  "nFinSum",    "dProjStDate", "dProjEnDate", "nExtDays", "vRemarks"};
    const QMap<QString, QString> usual{
        {"vProjName", "Dam"},         {"cMainctr", "N"},  {"vClntName", "Water Board"},
        {"vClntAdd", "PO Box 1"},     {"vConDtls", "NA"}, {"nOrigSum", "500"},
        {"nFinSum", "600"},           {"nExtDays", "0"},  {"dProjStDate", "2020-02-01"},
        {"dProjEnDate", "2021-02-01"}};
    const QVariant v = q.value(int(fields.indexOf(field)));
    QString got = v.toString();
    // The first letter of the field tells how to compare. Sums and days go through a double, so
    // 1000 and 1000.00 both give "1000"; dates become ISO text; the others are compared as they
    // are.
    if (field.startsWith(QLatin1Char('n')))
        got = QString::number(v.toDouble());
    else if (field.startsWith(QLatin1Char('d')))
        got = toDate(v).toString(Qt::ISODate);
    QCOMPARE(got, stored.isEmpty() ? usual.value(field) : stored);
    QVERIFY(!q.next());
}

// Covers the two moments at which a row without a client is caught: at Save, for any new row
// wherever the user is, and on leaving the grid, only when the row was changed.
void TestTempRegEquipExp::everyNewExperienceRowIsCheckedAtSaveAndAStoredOneNeverHoldsTheFocus()
{
    // A row never current and never given a client: refused at Save, nothing written.
    {
        Window w;
        test::Messages boxes;
        w.edit(QStringLiteral("TMP-1"));
        w.fillProfile();
        // The equipment row is complete, so its absence from the tables afterwards shows that one
        // bad row holds back the whole file, not just its own grid.
        addEquipmentRow(w);
        addExperienceRow(w);
        // The first experience row passes and the second lacks the client, so the check has to go
        // past the first row.
        addExperienceRow(w, false);
        w.f()->SSTabEvalInspAppDetails->setCurrentIndex(0);
        boxes.clear();
        w.click("cmdSave");
        QCOMPARE(boxes.texts(), QStringList{tt::kExpClientName});
        QCOMPARE(w.f()->SSTabEvalInspAppDetails->currentIndex(), 4);
        QCOMPARE(equipFileRows(), 0);
        QVERIFY(w.f()->cmdSave->isEnabled());
        // What was typed survives the refusal: both experience rows and the equipment row are
        // still in their grids to be corrected.
        QCOMPARE(w.f()->firmExp->recordset()->recordCount(), 2);
        QCOMPARE(w.f()->equipment->recordset()->recordCount(), 1);
    }
    // A stored row without client: viewing it and leaving the grid shows nothing; once changed in
    // editing, leaving it is refused and the focus stays.
    sql(QStringLiteral(
        "INSERT INTO regTempregFirmexp (cpLocCode, npCtrId, npProjSno, vProjName, nfkLocCode, cMainctr, "
        "vClntName, vClntAdd, nOrigSum, nFinSum, dProjStDate, dProjEnDate) "
        "VALUES ('LOC1', 1, 90, 'Old Dam', 901, 'Y', '', 'Addr', 10, 20, '2019-01-01', '2019-06-01')"));
    Window w;
    test::Messages boxes;
    w.search(QStringLiteral("TMP-1"));
    auto* view = w.f()->firmExp->view();
    w.f()->SSTabEvalInspAppDetails->setCurrentIndex(4);
    // Enters the grid, makes row 0 current, then moves to the reference box. Events are handled
    // after each move so that the focus change takes effect before it is checked. The QVERIFY
    // inside returns from the lambda only.
    const auto leaveGrid = [&] {
        view->setFocus(Qt::MouseFocusReason);
        view->setCurrentIndex(w.f()->firmExp->model()->index(0, 0));
        QApplication::processEvents();
        QVERIFY(w.focusIsIn(view));
        w.f()->txtRefNo->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    };
    // In viewing, the row's empty client is nobody's current mistake: no message appears and the
    // focus moves on freely.
    leaveGrid();
    QCOMPARE(boxes.count(), 0);
    QVERIFY(w.focusIsIn(w.f()->txtRefNo));

    w.edit(QStringLiteral("TMP-1"));
    w.f()->SSTabEvalInspAppDetails->setCurrentIndex(4);
    w.add(w.f()->firmExp);
    // The change to the project name is what makes the row subject to the check; its client is as
    // empty as before.
    QVERIFY(w.type(w.f()->firmExp, 0, "vProjName", QStringLiteral("Old Dam II")));
    boxes.clear();
    leaveGrid();
    QCOMPARE(boxes.texts(), QStringList{tt::kExpClientName});
    QVERIFY(w.focusIsIn(view));
}

// Stores the same contractor and serial at two locations and saves the file twice, so that a row
// of LOC2 that was listed, copied or overwritten would show in the counts or remarks at the end.
void TestTempRegEquipExp::rowsOfAnotherLocationAreNeitherListedNorCopiedAndUnknownCodesAreListed()
{
    for (const char* loc : {"LOC2", "LOC1"}) {
        // The fourth character tells the locations apart: "LOC1" gives serials 81 and 91, "LOC2"
        // gives 82 and 92.
        const bool here = loc[3] == '1';
        sql(QStringLiteral("INSERT INTO regTempregEqpdet (cpLocCode, npctrid, npRegProcId, npSno, nfkEqpId, "
                           "vEqpType, vEqpModel, vEqpregNo, cOwned, vRemarks) "
                           "VALUES (?, 1, 1, ?, 961, 'Make', 'M', 'R', 'Y', ?)"),
            {QLatin1String(loc), here ? 81 : 82, QStringLiteral("Eqp ") + QLatin1String(loc)});
        sql(QStringLiteral(
                "INSERT INTO regTempregFirmexp (cpLocCode, npCtrId, npProjSno, vProjName, nfkLocCode, "
                "cMainctr, vClntName, vClntAdd, nOrigSum, nFinSum, dProjStDate, dProjEnDate, vRemarks) "
                "VALUES (?, 1, ?, 'Bridge', ?, 'Y', 'C', 'A', 10, 20, '2019-01-01', '2019-06-01', ?)"),
            {QLatin1String(loc), here ? 91 : 92, here ? 902 : 901,
             QStringLiteral("Exp ") + QLatin1String(loc)});
    }
    // An equipment row of this location without an item.
    sql(QStringLiteral(
        "INSERT INTO regTempregEqpdet (cpLocCode, npctrid, npRegProcId, npSno, nfkEqpId, "
        "vEqpType, vEqpModel, vEqpregNo, cOwned) VALUES ('LOC1', 1, 1, 83, NULL, 'X', 'X', 'X', 'N')"));
    Window w;
    test::Messages boxes;
    // The second pass edits what the first one stored, so a Save that added its rows again instead
    // of replacing them would change the counts from one pass to the next.
    for (int save = 0; save < 2; ++save) {
        w.edit(QStringLiteral("TMP-1"));
        w.fillProfile();
        auto* eqp = w.f()->equipment;
        auto* exp = w.f()->firmExp;
        // Rows 81 and 83 are listed and 82 of LOC2 is not; 83 appears although it names no item.
        // Of the experience rows only 91 is listed.
        QCOMPARE(eqp->recordset()->recordCount(), 2);
        QCOMPARE(exp->recordset()->recordCount(), 1);
        // The country is shown by its name (a country code always names a country).
        QCOMPARE(w.cell(exp, 0, "CountryName"), QStringLiteral("Otherland"));
        QCOMPARE(w.cell(exp, 0, "vRemarks"),
                 save == 0 ? QStringLiteral("Exp LOC1") : QStringLiteral("seen 0"));
        w.f()->dcbCriteriaGrp->setBoundValue(951);
        // Both new-row lines are left blank, and the totals after the loop show that an untouched
        // line is not stored.
        w.add(eqp);
        w.add(exp);
        // The order of the two listed rows is not assumed: row 81 is found by its serial, so the
        // remark goes to the row that is checked at the end.
        const int stored = w.cell(eqp, 0, "npSno") == QLatin1String("81") ? 0 : 1;
        QVERIFY(w.type(eqp, stored, "vRemarks", QStringLiteral("seen %1").arg(save)));
        QVERIFY(w.type(exp, 0, "vRemarks", QStringLiteral("seen %1").arg(save)));
        w.click("cmdSave");
        QCOMPARE(boxes.last().text, t::kSaved);
    }
    // Three equipment rows (81, 82, 83) and two experience rows (91, 92): the same as before the
    // two saves.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTempregEqpdet")), 3);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTempregFirmexp")), 2);
    QCOMPARE(sql(QStringLiteral("SELECT vRemarks FROM regTempregEqpdet WHERE cpLocCode = 'LOC2'")).toString(),
             QStringLiteral("Eqp LOC2"));
    QCOMPARE(
        sql(QStringLiteral("SELECT vRemarks FROM regTempregFirmexp WHERE cpLocCode = 'LOC2'")).toString(),
        QStringLiteral("Exp LOC2"));
    // "seen 1" is the remark of the second pass, so the last Save reached the stored row itself.
    QCOMPARE(sql(QStringLiteral("SELECT vRemarks FROM regTempregEqpdet WHERE npSno = 81")).toString(),
             QStringLiteral("seen 1"));
    // The codes come through both saves unchanged: 902 is still the country, and the missing item
    // stays Null rather than becoming 0.
    QCOMPARE(number(QStringLiteral("SELECT nfkLocCode FROM regTempregFirmexp WHERE npProjSno = 91")), 902);
    QVERIFY(sql(QStringLiteral("SELECT nfkEqpId FROM regTempregEqpdet WHERE npSno = 83")).isNull());
}

void TestTempRegEquipExp::anEmptiedConsultantOrRemarkStaysEmpty_data()
{
    // The consultant and the remark of a new row, or of a stored one holding `start` in both
    // (SQL Null for "null") whose project name changes so that the row is written again.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("typed"); // typed into both cells, in turn
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("alone"); // what is typed is the row's only change (else the project too)
    QTest::newRow("new, never typed") << "new" << QStringList() << "NA" << false;
    // Compare with the row emptied before anything was typed: once "Arup" has been in the cell,
    // emptying it is a change and stores empty text; emptying an untouched cell changes nothing,
    // so it gets "NA".
    QTest::newRow("new, typed, then emptied") << "new" << QStringList{"Arup", ""} << "" << false;
    QTest::newRow("new, typed") << "new" << QStringList{" x "} << "x" << false;
    QTest::newRow("new, emptied before anything was typed") << "new" << QStringList{""} << "NA" << false;
    QTest::newRow("stored NA left as it is") << "NA" << QStringList() << "NA" << false;
    // A stored "NA", empty or Null and an emptied cell are one value: the stored one stays.
    QTest::newRow("stored NA emptied: the same value, kept") << "NA" << QStringList{""} << "NA" << false;
    QTest::newRow("stored NA, typed, emptied with blanks: kept")
        << "NA" << QStringList{"Arup", " "} << "NA" << false;
    QTest::newRow("stored empty left as it is") << "" << QStringList() << "" << false;
    QTest::newRow("stored Null left as it is: kept") << "null" << QStringList() << "null" << false;
    // "NA" typed over a stored blank is a value typed, even as the row's only change.
    QTest::newRow("stored Null, NA typed and nothing else: stored")
        << "null" << QStringList{"NA"} << "NA" << true;
    QTest::newRow("stored empty, NA typed and nothing else: stored")
        << "" << QStringList{"NA"} << "NA" << true;
}

// Runs the same texts through the consultant and the remark, then checks both in the table and in
// a new window, since the two fields follow one rule.
void TestTempRegEquipExp::anEmptiedConsultantOrRemarkStaysEmpty()
{
    QFETCH(QString, start);
    QFETCH(QStringList, typed);
    QFETCH(QString, kept);
    QFETCH(bool, alone);
    const bool stored = start != QLatin1String("new");
    if (stored) {
        // An empty QVariant binds as SQL Null while an empty string binds as text; the test needs
        // both as separate starting points.
        const QVariant text = start == QLatin1String("null") ? QVariant() : QVariant(start);
        sql(QStringLiteral(
                "INSERT INTO regTempregFirmexp (cpLocCode, npCtrId, npProjSno, vProjName, nfkLocCode, "
                "cMainctr, vClntName, vClntAdd, vConDtls, nOrigSum, nFinSum, dProjStDate, dProjEnDate, "
                "vRemarks) VALUES ('LOC1', 1, 90, 'Old Dam', 901, 'Y', 'C', 'A', ?, 10, 20, '2019-01-01', "
                "'2019-06-01', ?)"),
            {text, text});
    }
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("TMP-1"));
    w.fillProfile();
    auto* s = w.f()->firmExp;
    if (stored) {
        w.add(s);
        // Another cell changes, so the row is written again.
        if (!alone)
            QVERIFY(w.type(s, 0, "vProjName", QStringLiteral("Old Dam II")));
    } else {
        addExperienceRow(w);
    }
    // Text is typed into the cell; an empty one is emptied in the cell's editor, key by key.
    const auto enter = [&](const char* field, const QString& text) {
        if (!text.trimmed().isEmpty())
            return w.type(s, 0, field, text);
        const QModelIndex cell = s->model()->index(0, s->model()->columnOfField(QLatin1String(field)));
        s->view()->setCurrentIndex(cell);
        s->view()->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(s->view()->openEditor());
        if (!editor)
            return false;
        // Delete removes the selected text, then any blanks are typed: "" leaves the editor empty
        // and " " leaves one blank in it, which must count as emptied too.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        return s->view()->commitEdit();
    };
    // Each text goes into both cells before the next one, so with "Arup" and "" each cell is
    // filled and committed first and emptied in a second edit.
    for (const QString& text : typed) {
        QVERIFY(enter("vConDtls", text));
        QVERIFY(enter("vRemarks", text));
    }
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    QSqlQuery q(cnVEK().database());
    QVERIFY(q.exec(QStringLiteral("SELECT vConDtls, vRemarks, vProjName FROM regTempregFirmexp")));
    QVERIFY(q.next());
    // The project name tells which path was taken: "Dam" for a new row, "Old Dam" when the two
    // cells were the only change, "Old Dam II" when the project changed with them.
    QCOMPARE(q.value(2).toString(), !stored ? QStringLiteral("Dam")
                                    : alone ? QStringLiteral("Old Dam")
                                            : QStringLiteral("Old Dam II"));
    const bool null = kept == QLatin1String("null");
    for (int c = 0; c < 2; ++c) {
        // Null and empty text both read as an empty string, so isNull is compared first; without
        // it a Null turned into "" would go unnoticed.
        QVERIFY2(q.value(c).isNull() == null, c == 0 ? "consultant" : "remark");
        QCOMPARE(q.value(c).toString(), null ? QString() : kept);
    }
    QVERIFY(!q.next());
    // Shown again as stored.
    Window again;
    again.search(QStringLiteral("TMP-1"));
    again.showTabOf(again.f()->firmExp);
    // In the grid the difference is gone: a stored Null shows as an empty cell, just like stored
    // empty text.
    QCOMPARE(again.cell(again.f()->firmExp, 0, "vConDtls"), null ? QString() : kept);
    QCOMPARE(again.cell(again.f()->firmExp, 0, "vRemarks"), null ? QString() : kept);
}

// The test class is declared in a source file, so the moc output has to be included below for its
// Q_OBJECT code to be compiled.
VEK_TEST_MAIN(TestTempRegEquipExp)
#include "tst_tempregequipexp.moc"
