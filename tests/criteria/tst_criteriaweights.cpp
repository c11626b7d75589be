// The minimum criteria weights window: the grids it shows for a choice, its layouts, the
// later-date check, the editing and the save of a set, the row deletes and the printing.

#include "CriteriaFixture.h"
#include "ReportTestSupport.h"
#include "WindowDriver.h"

#include "criteria/CriteriaWeights.h"
#include "criteria/frmRegCriteriaWeights.h"
#include "platform/db/ReadCheck.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/EditableDetailGrid.h"
#include "platform/ui/FlexGrid.h"
#include "shell/EffDatePicker.h"
#include "shell/GridEditors.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMutex>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

using namespace vek;
using namespace vek::test;
using namespace vek::test::criteria;

namespace {

// Both dates lie in the past, so a picker showing today can't be mistaken for one showing a seeded
// set. March comes before June, which the later-date tests rely on.
const QDate kMarch(2024, 3, 1);
const QDate kJune(2024, 6, 1);

// Group 60 has three distribution rows; its items for type 1 are MASON and WELDER, saved last at
// LOC1, and PLUMBER, saved last at LOC2 (CARPENTER is type 2's). Condition "> 5" is LOC1's, "< 3"
// LOC2's. The set 7 of type 1, class 1, group 60 on 1 March was stored by LOC2.
struct Fixture
{
    qint64 mine = 0;   // "> 5"
    qint64 theirs = 0; // "< 3"
};

// Leaves one header, two item rows, one condition value and one qualification value, and tests
// count on these numbers. In set 7 MASON has 2 required and weight 10, WELDER 1 and 5.5, while
// PLUMBER has no row, so its column shows empty cells.
Fixture seedWeights()
{
    seedCodes();
    seedGroup(60, QStringLiteral("ADEQUACY"));
    seedDist(11, 60, QStringLiteral("Adequacy of staff"), 10);
    seedDist(12, 60, QStringLiteral("Experience of staff"), 10);
    seedDist(13, 60, QStringLiteral("Qualification of staff"), 10);
    seedItem(200, 60, 1, QStringLiteral("MASON"));
    seedItem(201, 60, 1, QStringLiteral("WELDER"));
    seedItem(202, 60, 1, QStringLiteral("PLUMBER"), QStringLiteral("LOC2"));
    seedItem(203, 60, 2, QStringLiteral("CARPENTER"));
    Fixture f;
    f.mine = seedCondition(QStringLiteral("LOC1"), kGreater, 5);
    f.theirs = seedCondition(QStringLiteral("LOC2"), kLess, 3);
    // The set comes after the group, items and conditions because its rows refer to them by key.
    // Storing it for LOC2 lets the tests see whether a clerk at LOC1 is shown, and may change,
    // another location's set.
    seedSet(7, QStringLiteral("LOC2"), 1, 1, 60, kMarch);
    seedWeight(7, 200, 2, 10, 1, QStringLiteral("LOC2"));
    seedWeight(7, 201, 1, 5.5, 2, QStringLiteral("LOC2"));
    seedExpValue(7, 200, f.theirs, 4, QStringLiteral("LOC2"));
    seedQualValue(7, 201, 1, 3, QStringLiteral("LOC2"));
    return f;
}

// Both ends are included, and a negative `to` means the last column: cells(g, 1, 0, 2) gives three
// texts, while cells(g, 1) gives the whole row, hidden columns too.
QStringList cells(const FlexGrid* g, int row, int from = 0, int to = -1)
{
    QStringList out;
    const int last = to < 0 ? g->cols() - 1 : to;
    for (int c = from; c <= last; ++c)
        out << g->textMatrix(row, c);
    return out;
}

// An id of 0 clears the choice. An id the list does not hold clears it as well, since findData
// then returns -1.
void choose(QComboBox* combo, qint64 id)
{
    combo->setCurrentIndex(id == 0 ? -1 : combo->findData(id));
}

// These are three separate changes, so the window passes through partial or mixed choices before
// it reaches the one wanted. Tests that expect no message cover those steps too.
void chooseSet(frmRegCriteriaWeights* w, qint64 type, qint64 cls, qint64 group)
{
    choose(w->dcbContractorType, type);
    choose(w->dcbContrClass, cls);
    choose(w->dcbCriteriaGroup, group);
}

// Right-clicks a lower grid over its current row (its top when it has none) and picks a command of
// its menu.
void gridMenu(frmRegCriteriaWeights* w, FlexGrid* g, QAction* command)
{
    // The click goes to the middle of the current cell, so the menu opens over the row the test
    // means. The fixed point near the corner serves a grid with no current cell, such as one that
    // holds just its header.
    const QModelIndex current = g->indexOfCell(g->row(), g->col());
    QTest::mouseClick(g->viewport(), Qt::RightButton, {},
                      current.isValid() ? g->visualRect(current).center() : QPoint(5, 5));
    // Both lower grids share one menu, and the window remembers which of them was clicked.
    // Checking this before the command runs keeps an Add or Delete from silently landing in the
    // other grid.
    QCOMPARE(w->strActiveGrid(), g->objectName());
    command->trigger();
    w->mnuGrid->hide();
}

// The Delete question of a lower grid over its current row: it names the row's condition or
// qualification under the grid's caption.
QString deleteQuestion(FlexGrid* g, const QString& question)
{
    // The row's text is read from the grid, so this has to be called before the Delete, while the
    // row is still there and still current.
    return detailgridtext::confirmDeleteOf(question, g->textMatrix(0, 0) + QStringLiteral(": ") +
                                                         g->textMatrix(g->row(), 0));
}

// Without a condition it counts the whole table, since 1 = 1 holds for every row. Values in v are
// bound to the question marks in `where`, in order.
int rowsOf(const QString& table, const QString& where = QStringLiteral("1 = 1"), const QVariantList& v = {})
{
    return countWhere(table, where, v);
}

} // namespace

// Each test starts from an empty sign-in state and seeds what it needs, then drives the real
// window and checks three things against each other: the cells shown, the boxes caught by Messages
// and the rows stored. Tests of clerks working at the same time also use CriteriaWeightStore
// directly, on connections of their own, to play the other clerk.
class TestCriteriaWeights : public QObject
{
    Q_OBJECT
private slots:
    // Global data for Qt Test: each test below runs once per engine row, and tests with data of
    // their own run once for each pair.
    void initTestCase_data() { addEngines(); }
    void init()
    {
        // The database comes before the sign-in, and both before a test opens its window. The
        // default sign-in is at LOC1, as the location stamped on saved rows shows.
        useFreshDatabase();
        signIn();
    }
    // Qt Test calls this after a failed test as well, so previews left open by one test don't
    // reach the next.
    void cleanup() { closePreviews(m_previews); }

    void theGridsShowTheLatestSetOfAnyLocation()
    {
        const Fixture f = seedWeights();
        auto w = openCriteriaWindow<frmRegCriteriaWeights>(QStringLiteral("frmRegCriteriaWeights"));
        QVERIFY(w);
        // LOC1 has no set: nothing chosen, today, the empty grids.
        QCOMPARE(w->dcbCriteriaGroup->currentIndex(), -1);
        QCOMPARE(w->dtpEffDate->date(), QDate::currentDate());
        // With no set and no choice the grids hold their fixed part alone: one caption column in
        // the upper grid and one header row in the lower one.
        QCOMPARE(w->msfGrid->cols(), 1);
        QCOMPARE(w->msfGridExp->rows(), 1);
        chooseSet(w.get(), 1, 1, 60);
        QCOMPARE(w->dtpEffDate->date(), kMarch);
        // The items are every location's, PLUMBER saved last at LOC2 among them.
        QCOMPARE(cells(w->msfGrid, 0), (QStringList{"Weight", "MASON", "PLUMBER", "WELDER"}));
        QCOMPARE(cells(w->msfGrid, 1), (QStringList{"Number Required", "2", "", "1"}));
        QCOMPARE(cells(w->msfGrid, 2), (QStringList{"Prorata Weight", "10", "", "5.5"}));
        // LOC2's condition is shown with its id, and the list offers every location's conditions.
        QCOMPARE(cells(w->msfGridExp, 1), (QStringList{"< 3", "4", "", "", ""}));
        QCOMPARE(CellId(w->msfGridExp, 1, 0).toLongLong(), f.theirs);
        // The last column has no width: it is part of the row's texts, which is why five cells are
        // compared for a condition and three items.
        QCOMPARE(w->msfGridExp->colWidth(4), 0);
        // The value 3 stands in the fourth cell because WELDER is the third item by name, after
        // MASON and PLUMBER; the first cell holds the qualification.
        QCOMPARE(cells(w->msfGridQual, 1), (QStringList{"BSc", "", "", "3", ""}));
        QCOMPARE(w->cmb2->count(), 2);
        QCOMPARE(w->cmb2->itemText(0), QStringLiteral("> 5"));
        QCOMPARE(w->cmb2->itemText(1), QStringLiteral("< 3"));

        // Its editor shows it and keeps its id through a save.
        Messages m;
        w->cmdEdit->click();
        w->msfGridExp->setCurrentCell(1, 0);
        QVERIFY(w->cmb2->isVisible());
        QCOMPARE(w->cmb2->currentText(), QStringLiteral("< 3"));
        // Column 3 is WELDER's, so this adds a value for an item that had none under this
        // condition. The next line changes MASON's number required from 2 to 3.
        typeIntoCell(w->msfGridExp, w->txtHiddenExp, 1, 3, QStringLiteral("6"));
        typeIntoCell(w->msfGrid, w->txtHidden, 1, 1, QStringLiteral("3"));
        w->cmdSave->click();
        QCOMPARE(m.texts(), QStringList{weighttext::kSaved});
        // Still one header: a save at LOC1 over a set stored by LOC2 updates that set and does not
        // make a second one for LOC1.
        QCOMPARE(rowsOf(QStringLiteral("regMinCritWghts")), 1);
        // The column nWeight holds the grid's first row, the number required, while the prorata
        // weight of the second row is in nValue. The names alone suggest the opposite.
        QCOMPARE(scalar(QStringLiteral("SELECT nWeight FROM regMinCritWghtDtls WHERE nfkMinCrtrWtID = 7 AND "
                                       "npfkCrtrGrpDtlID = 200"))
                     .toDouble(),
                 3.0);
        // One row per item is stored for a condition, with or without a value. The set began with
        // MASON's row alone and now has three, PLUMBER's among them.
        QCOMPARE(rowsOf(QStringLiteral("regMinCritWtExp"),
                        QStringLiteral("nfkExpId = ? AND nfkMinCrtrWtID = 7"), {f.theirs}),
                 3);
        // WELDER's row is new, so it carries the location of the clerk who saved and not that of
        // the set's first author.
        QCOMPARE(scalar(QStringLiteral("SELECT cpLocCode FROM regMinCritWtExp WHERE npfkCrtrGrpDtlID = 201"))
                     .toString(),
                 QStringLiteral("LOC1"));
        // PLUMBER now has a stored row for this condition, yet its cell still reads as empty.
        QCOMPARE(cells(w->msfGridExp, 1), (QStringList{"< 3", "4", "", "6", ""}));
        QCOMPARE(w->cmdEdit->isEnabled(), true);
    }

    void theOpeningTakesTheLocationsLatestSetWithTheLowestKey()
    {
        seedWeights();
        seedGroup(61, QStringLiteral("BETA"));
        seedDist(21, 61, QStringLiteral("Beta"), 5);
        // Sets 9 and 8 share LOC1's latest date, so the key decides: 8 wins, giving type 1, class
        // 2, group 60. Set 9 is stored first, so taking the first row found would give the wrong
        // answer. Set 3 is older, and set 7 belongs to LOC2.
        seedSet(9, QStringLiteral("LOC1"), 2, 2, 61, kJune);
        seedSet(8, QStringLiteral("LOC1"), 1, 2, 60, kJune);
        seedSet(3, QStringLiteral("LOC1"), 2, 1, 60, kMarch);
        auto w = openCriteriaWindow<frmRegCriteriaWeights>(QStringLiteral("frmRegCriteriaWeights"));
        QCOMPARE(w->dcbContractorType->currentData().toLongLong(), 1);
        QCOMPARE(w->dcbContrClass->currentData().toLongLong(), 2);
        QCOMPARE(w->dcbCriteriaGroup->currentData().toLongLong(), 60);
        QCOMPARE(w->dtpEffDate->date(), kJune);
        QCOMPARE(cells(w->msfGrid, 0), (QStringList{"Weight", "MASON", "PLUMBER", "WELDER"}));
        // The window's own move of the picker to an earlier set runs no later-date check.
        Messages m;
        // Type 2 with class 2 has no set for group 60; changing the class to 1 then reaches set 3,
        // dated 1 March. That is earlier than LOC1's sets of June, so a date picked by hand would
        // have been refused.
        choose(w->dcbContractorType, 2);
        choose(w->dcbContrClass, 1);
        QCOMPARE(w->dtpEffDate->date(), kMarch);
        QCOMPARE(m.count(), 0);
    }

    void theLayoutFollowsTheDistributionRows_data()
    {
        // The number of distribution rows given to the group that is chosen second; the other
        // columns say what the window should look like afterwards.
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("shown"); // lblAdq msfGrid lblExp msfGridExp lblQualif msfGridQual
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("height");
        // A hidden grid's label keeps the text of the group before.
        QTest::newRow("one row") << 1 << "110000"
                                 << QStringList{"D1", "Experience of staff", "Qualification of staff"}
                                 << 4185;
        QTest::newRow("two rows") << 2 << "111100" << QStringList{"D1", "D2", "Qualification of staff"}
                                  << 5445;
        QTest::newRow("three rows") << 3 << "111111" << QStringList{"D1", "D2", "D3"} << 6900;
        // Without rows, or with more than three, the last layout stays.
        QTest::newRow("no rows") << 0 << "111111"
                                 << QStringList{"Adequacy of staff", "Experience of staff",
                                                "Qualification of staff"}
                                 << 6900;
        QTest::newRow("four rows") << 4 << "111111"
                                   << QStringList{"Adequacy of staff", "Experience of staff",
                                                  "Qualification of staff"}
                                   << 6900;
    }
    void theLayoutFollowsTheDistributionRows()
    {
        QFETCH(int, rows);
        QFETCH(QString, shown);
        QFETCH(QStringList, labels);
        QFETCH(int, height);
        seedWeights();
        seedGroup(70, QStringLiteral("ZETA"));
        // With rows = 0 the loop adds nothing, which gives a group without any distribution.
        for (int i = 1; i <= rows; ++i)
            seedDist(70 + i, 70, QStringLiteral("D%1").arg(i), 1);
        auto w = openCriteriaWindow<frmRegCriteriaWeights>(QStringLiteral("frmRegCriteriaWeights"));
        // Before a choice is made no layout has been applied, so the height is still 0 and the
        // third grid is hidden.
        QCOMPARE(w->layoutHeightTwips(), 0);
        QVERIFY(!w->msfGridQual->isVisible());
        // Group 60 is shown first so that all three grids are up. The group under test must then
        // hide what it doesn't need, or leave the full layout alone when it has no rows or four.
        chooseSet(w.get(), 1, 1, 60);
        choose(w->dcbCriteriaGroup, 70);
        QString seen;
        // The order of these controls is the order of the digits in `shown`: each label comes
        // right before its grid, so "111100" means the first two pairs.
        for (QWidget* c : std::initializer_list<QWidget*>{w->lblAdq, w->msfGrid, w->lblExp, w->msfGridExp,
                                                          w->lblQualif, w->msfGridQual})
            seen += c->isVisible() ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(seen, shown);
        QCOMPARE((QStringList{w->lblAdq->text(), w->lblExp->text(), w->lblQualif->text()}), labels);
        QCOMPARE(w->layoutHeightTwips(), height);
    }

    void theListsTakeNoTypedText()
    {
        seedWeights();
        auto w = openCriteriaWindow<frmRegCriteriaWeights>(QStringLiteral("frmRegCriteriaWeights"));
        // Conditions, qualifications and the choice are picked from their lists, which keep the ids.
        for (QComboBox* list :
             {w->cmb2, w->cmb3, w->dcbContractorType, w->dcbContrClass, w->dcbCriteriaGroup})
            QVERIFY2(!list->isEditable(), qPrintable(list->objectName()));
    }

    void theFixedItemsAreListedForAnyType_data()
    {
        QTest::addColumn<qint64>("type");
        QTest::newRow("building") << qint64(1);
        QTest::newRow("civil") << qint64(2);
    }
    void theFixedItemsAreListedForAnyType()
    {
        QFETCH(qint64, type);
        seedCodes();
        // No group 32 is seeded by this test, so the row must already be there for the update to
        // have an effect. Its distribution flag is set before the window opens and reads the
        // groups.
        exec(QStringLiteral("UPDATE regCritGrpMstr SET cDistCrit = 'Y' WHERE npCritGrpId = 32"));
        seedDist(1, 32, QStringLiteral("Experience"), 10);
        auto w = openCriteriaWindow<frmRegCriteriaWeights>(QStringLiteral("frmRegCriteriaWeights"));
        chooseSet(w.get(), type, 1, 32);
        // No item was seeded for this group, and the same three names are expected for type 1 and
        // type 2.
        QCOMPARE(cells(w->msfGrid, 0), (QStringList{"Weight", "average project value",
                                                    "largest project value", "years of experience"}));
    }

    void theFirstSaveInsertsAndASecondOneUpdates()
    {
        seedWeights();
        auto w = openCriteriaWindow<frmRegCriteriaWeights>(QStringLiteral("frmRegCriteriaWeights"));
        Messages m;
        chooseSet(w.get(), 1, 2, 60);
        // This choice has no set at any location, so the picker falls back to today, and the save
        // below stores a set under that date.
        QCOMPARE(w->dtpEffDate->date(), QDate::currentDate());
        w->cmdEdit->click();
        // The letters are dropped on the way to the database: "12ab" ends up as the number 12,
        // checked below.
        typeIntoCell(w->msfGrid, w->txtHidden, 1, 1, QStringLiteral("12ab"));
        typeIntoCell(w->msfGrid, w->txtHidden, 2, 1, QStringLiteral("4"));
        w->cmdSave->click();
        QCOMPARE(m.texts(), QStringList{weighttext::kSaved});
        const qint64 set =
            scalar(QStringLiteral("SELECT npMinCrtrWtID FROM regMinCritWghts WHERE nfkClassId = 2"))
                .toLongLong();
        QCOMPARE(set, 8); // the largest key plus one
        QCOMPARE(scalar(QStringLiteral("SELECT cpLocCode FROM regMinCritWghts WHERE npMinCrtrWtID = 8"))
                     .toString(),
                 QStringLiteral("LOC1"));
        // All three items get a row although only MASON's cells were filled, so a later save finds
        // a row to update for each of them.
        QCOMPARE(rowsOf(QStringLiteral("regMinCritWghtDtls"), QStringLiteral("nfkMinCrtrWtID = 8")), 3);
        QCOMPARE(scalar(QStringLiteral("SELECT nWeight FROM regMinCritWghtDtls WHERE nfkMinCrtrWtID = 8 AND "
                                       "npfkCrtrGrpDtlID = 200"))
                     .toDouble(),
                 12.0);
        // The empty cells of the other item are stored as 0.
        QCOMPARE(scalar(QStringLiteral("SELECT nValue FROM regMinCritWghtDtls WHERE nfkMinCrtrWtID = 8 AND "
                                       "npfkCrtrGrpDtlID = 201"))
                     .toDouble(),
                 0.0);
        // The sum of the row keys stands for their identity. If the second save deleted and
        // inserted the rows again, new keys would change the sum even with the number of rows
        // unchanged.
        const QVariant firstKeys =
            scalar(QStringLiteral("SELECT SUM(npMinWghtDtlsId) FROM regMinCritWghtDtls"));

        w->cmdEdit->click();
        typeIntoCell(w->msfGrid, w->txtHidden, 2, 1, QStringLiteral("7"));
        w->cmdSave->click();
        // Two headers: the seeded set 7 and the set 8 made by the first save. The second save
        // added none.
        QCOMPARE(rowsOf(QStringLiteral("regMinCritWghts")), 2);
        QCOMPARE(rowsOf(QStringLiteral("regMinCritWghtDtls"), QStringLiteral("nfkMinCrtrWtID = 8")), 3);
        QCOMPARE(scalar(QStringLiteral("SELECT SUM(npMinWghtDtlsId) FROM regMinCritWghtDtls")), firstKeys);
        QCOMPARE(scalar(QStringLiteral("SELECT nValue FROM regMinCritWghtDtls WHERE nfkMinCrtrWtID = 8 AND "
                                       "npfkCrtrGrpDtlID = 200"))
                     .toDouble(),
                 7.0);
    }

    // The grid menu's Add makes the added row current, whichever row was current before.
    void theGridMenusAddMakesTheAddedRowCurrent()
    {
        seedWeights();
        auto w = openCriteriaWindow<frmRegCriteriaWeights>(QStringLiteral("frmRegCriteriaWeights"));
        Messages m;
        chooseSet(w.get(), 1, 2, 60);
        w->cmdEdit->click();
        // After two Adds the grid has rows 1 and 2. The current row is put back to row 1, and the
        // third Add must move it to the new row 3, not leave it where it was or go to the row
        // below it.
        for (FlexGrid* grid : {w->msfGridExp, w->msfGridQual}) {
            gridMenu(w.get(), grid, w->mnuGridAdd);
            gridMenu(w.get(), grid, w->mnuGridAdd);
            grid->setCurrentCell(grid->fixedRows(), 1);
            gridMenu(w.get(), grid, w->mnuGridAdd);
            QCOMPARE(grid->row(), grid->rows() - 1);
        }
        QCOMPARE(m.count(), 0);
    }

    void aFailureInTheQualificationStepStoresNothing()
    {
        seedWeights();
        // Makes the server refuse a row for qualification 1, so the save fails after the window
        // has accepted all that was typed.
        refuseRows(QStringLiteral("regMinCritWtQual"), QStringLiteral("nfkQualifID"), 1);
        auto w = openCriteriaWindow<frmRegCriteriaWeights>(QStringLiteral("frmRegCriteriaWeights"));
        Messages m;
        chooseSet(w.get(), 1, 2, 60);
        w->cmdEdit->click();
        typeIntoCell(w->msfGrid, w->txtHidden, 1, 1, QStringLiteral("3"));
        typeIntoCell(w->msfGrid, w->txtHidden, 2, 1, QStringLiteral("4"));
        w->msfGrid->setCurrentCell(1, 2);
        gridMenu(w.get(), w->msfGridExp, w->mnuGridAdd);
        w->msfGridExp->setCurrentCell(1, 0);
        w->cmb2->setCurrentIndex(0);
        typeIntoCell(w->msfGridExp, w->txtHiddenExp, 1, 1, QStringLiteral("9"));
        // This row is the one the server will refuse. The items and the condition above it are
        // valid, so if they were stored on their own the counts below would give it away.
        gridMenu(w.get(), w->msfGridQual, w->mnuGridAdd);
        w->msfGridQual->setCurrentCell(1, 0);
        w->cmb3->setCurrentIndex(w->cmb3->findData(1));
        typeIntoCell(w->msfGridQual, w->txtHiddenQual, 1, 1, QStringLiteral("2"));
        w->cmdSave->click();
        QCOMPARE(m.count(), 1);
        QVERIFY(m.last().text != weighttext::kSaved);
        // These are the seed's own numbers: one header, two item rows, one condition value. The
        // save is one transaction, so the parts written before the failing step are gone too.
        QCOMPARE(rowsOf(QStringLiteral("regMinCritWghts")), 1);
        QCOMPARE(rowsOf(QStringLiteral("regMinCritWghtDtls")), 2);
        QCOMPARE(rowsOf(QStringLiteral("regMinCritWtExp")), 1);
        // The window stays in edit mode with the typed cells in place, so the clerk can correct
        // the entry and save again without typing it anew.
        QVERIFY(w->blnEdit());
        QVERIFY(w->cmdSave->isEnabled());
        QCOMPARE(cells(w->msfGridExp, 1, 0, 2), (QStringList{"> 5", "9", ""}));
    }

    void checkProrataWeights_data()
    {
        QTest::addColumn<QStringList>("required");
        QTest::addColumn<QStringList>("prorata");
        QTest::addColumn<bool>("passes");
        QTest::newRow("both empty") << QStringList{"", ""} << QStringList{"", ""} << true;
        QTest::newRow("both filled") << QStringList{"2", "1"} << QStringList{"10", "5"} << true;
        // The test is on the text, not on the number: a typed 0 counts as filled, so it asks for a
        // weight just as a 5 would.
        QTest::newRow("0 required, no weight") << QStringList{"", "0"} << QStringList{"", ""} << false;
        QTest::newRow("the first column is tested") << QStringList{"5", ""} << QStringList{"", ""} << false;
        // The rule runs one way: a number required needs a weight, but a weight without a number
        // required passes.
        QTest::newRow("a weight alone") << QStringList{"", ""} << QStringList{"", "3"} << true;
    }
    void checkProrataWeights()
    {
        QFETCH(QStringList, required);
        QFETCH(QStringList, prorata);
        QFETCH(bool, passes);
        seedWeights();
        auto w = openCriteriaWindow<frmRegCriteriaWeights>(QStringLiteral("frmRegCriteriaWeights"));
        Messages m;
        chooseSet(w.get(), 1, 2, 60);
        for (int c = 0; c < 2; ++c) {
            // The cells are set directly, since the check reads the grid and needs no edit mode.
            // Column 0 holds the row captions, hence c + 1; the third item stays empty and so
            // passes.
            w->msfGrid->setTextMatrix(1, c + 1, required.at(c));
            w->msfGrid->setTextMatrix(2, c + 1, prorata.at(c));
        }
        QCOMPARE(w->CheckProrataWeights(), passes);
        // One box is expected even where two columns could be tested, and none when the check
        // passes.
        QCOMPARE(m.texts(), passes ? QStringList{} : QStringList{weighttext::kProrataEmpty});
    }

    void theLaterDateCheck_data()
    {
        QTest::addColumn<QString>("loc");
        QTest::addColumn<qint64>("group");
        QTest::addColumn<QDate>("picked");
        QTest::addColumn<bool>("refused");
        QTest::newRow("no set at the location") << "" << qint64(60) << kMarch << false;
        // A date equal to the latest stored one is accepted: the check looks for dates strictly
        // later than the one picked.
        QTest::newRow("the latest date") << "LOC1" << qint64(60) << kJune << false;
        QTest::newRow("a day earlier") << "LOC1" << qint64(60) << kJune.addDays(-1) << true;
        QTest::newRow("later only elsewhere") << "LOC2" << qint64(60) << kJune.addDays(-1) << false;
        // The later set is of another group, and its type and class differ from the choice as
        // well, yet it still causes a refusal. The check goes by the location alone.
        QTest::newRow("later of another group here") << "LOC1" << qint64(61) << kJune.addDays(-1) << true;
    }
    void theLaterDateCheck()
    {
        QFETCH(QString, loc);
        QFETCH(qint64, group);
        QFETCH(QDate, picked);
        QFETCH(bool, refused);
        seedCodes();
        seedGroup(60, QStringLiteral("ADEQUACY"));
        seedGroup(61, QStringLiteral("BETA"));
        seedDist(1, 60, QStringLiteral("D1"), 1);
        if (!loc.isEmpty())
            seedSet(5, loc, 1, 1, group, kJune);
        auto w = openCriteriaWindow<frmRegCriteriaWeights>(QStringLiteral("frmRegCriteriaWeights"));
        Messages m;
        // Type 2 and class 2 never match the stored set, which is of type 1 and class 1. A refusal
        // can therefore not come from the set of the current choice.
        chooseSet(w.get(), 2, 2, 60);
        QCOMPARE(m.count(), 0); // the window's own settings of the date run no check
        // Setting the date this way acts like the clerk's own pick and runs the check, unlike the
        // moves the window makes itself.
        w->dtpEffDate->setDate(picked);
        QCOMPARE(m.texts(),
                 refused ? QStringList{QStringLiteral("Details for later dates exist")} : QStringList{});
        // A refused date does not stay in the picker: 31 May goes back to 1 June, the date of the
        // stored set. An accepted one stays as picked.
        QCOMPARE(w->dtpEffDate->date(), refused ? kJune : picked);
    }

    void editingKeepsTheChoice()
    {
        seedWeights();
        auto w = openCriteriaWindow<frmRegCriteriaWeights>(QStringLiteral("frmRegCriteriaWeights"));
        Messages m;
        // The class is left out on purpose. Edit must then ask for the full choice and leave the
        // window out of edit mode.
        choose(w->dcbContractorType, 1);
        choose(w->dcbCriteriaGroup, 60);
        w->cmdEdit->click();
        QCOMPARE(m.texts(), QStringList{weighttext::kSelectAll});
        QVERIFY(!w->cmdSave->isEnabled());
        choose(w->dcbContrClass, 1);
        w->cmdEdit->click();
        QVERIFY(w->blnEdit());
        typeIntoCell(w->msfGrid, w->txtHidden, 1, 3, QStringLiteral("8"));
        w->msfGrid->setCurrentCell(2, 3);
        m.clear();
        for (QComboBox* combo : {w->dcbContractorType, w->dcbContrClass, w->dcbCriteriaGroup}) {
            const int before = combo->currentIndex();
            // Picks an entry that surely differs from the current one: the second if the first is
            // chosen, otherwise the first. Setting the same index again would change nothing and
            // prove nothing.
            combo->setCurrentIndex(before == 0 ? 1 : 0);
            QCOMPARE(combo->currentIndex(), before);
        }
        // One box for each of the three lists, and each list is back at its old entry, so the
        // typed cells still belong to the choice on screen.
        QCOMPARE(m.texts(), QStringList(3, weighttext::kClickCancel));
        QCOMPARE(w->msfGrid->textMatrix(1, 3), QStringLiteral("8"));
        // Closing is refused while editing, which protects typed cells that are not saved yet.
        // Cancel brings back the stored 1 for WELDER, and then the window closes.
        QVERIFY(!w->close());
        w->cmdCancel->click();
        QCOMPARE(w->msfGrid->textMatrix(1, 3), QStringLiteral("1"));
        QVERIFY(w->close());
    }

    void aRowDeleteDropsOnlyItsRow()
    {
        const Fixture f = seedWeights();
        // Gives the set a second condition, so a Delete that took all of the set's conditions
        // would be noticed. The grid now has a header and two rows.
        seedExpValue(7, 201, f.mine, 2, QStringLiteral("LOC2"));
        auto w = openCriteriaWindow<frmRegCriteriaWeights>(QStringLiteral("frmRegCriteriaWeights"));
        Messages m;
        chooseSet(w.get(), 1, 1, 60);
        QCOMPARE(w->msfGridExp->rows(), 3);
        // Outside edit mode the Delete gives one box that points to Edit; the question is not even
        // asked.
        gridMenu(w.get(), w->msfGridExp, w->mnuGridDel);
        QCOMPARE(m.texts(), QStringList{weighttext::kClickEdit});
        m.clear();
        w->cmdEdit->click();
        typeIntoCell(w->msfGrid, w->txtHidden, 1, 1, QStringLiteral("9"));
        QCOMPARE(CellId(w->msfGridExp, 2, 0).toLongLong(), f.theirs);
        w->msfGridExp->setCurrentCell(2, 1);
        {
            const QString asked = deleteQuestion(w->msfGridExp, weighttext::kDeleteCondition);
            gridMenu(w.get(), w->msfGridExp, w->mnuGridDel);
            // The question comes first and the confirmation after it. The row is removed from the
            // database at once, without a Save.
            QCOMPARE(m.texts(), (QStringList{asked, weighttext::kDeleted}));
        }
        // Every location's rows of the condition in the set are gone; the other stays.
        QCOMPARE(rowsOf(QStringLiteral("regMinCritWtExp"), QStringLiteral("nfkExpId = ?"), {f.theirs}), 0);
        QCOMPARE(rowsOf(QStringLiteral("regMinCritWtExp"), QStringLiteral("nfkExpId = ?"), {f.mine}), 1);
        QCOMPARE(w->msfGridExp->rows(), 2);
        QCOMPARE(w->msfGridExp->textMatrix(1, 0), QStringLiteral("> 5"));
        // The 9 typed into the upper grid is still there, so a row's Delete does not read the
        // whole window again and lose unsaved typing.
        QCOMPARE(w->msfGrid->textMatrix(1, 1), QStringLiteral("9"));

        // No set at the picked date: nothing stored is touched.
        m.clear();
        // The choice has no set dated 1 June, while the grids still show the one of 1 March. A
        // Delete must follow the picked date, not the set that happens to be on screen.
        w->dtpEffDate->setPickedDate(kJune);
        w->msfGridExp->setCurrentCell(1, 1);
        {
            const QString asked = deleteQuestion(w->msfGridExp, weighttext::kDeleteCondition);
            gridMenu(w.get(), w->msfGridExp, w->mnuGridDel);
            QCOMPARE(m.texts(), (QStringList{asked, weighttext::kDeleted}));
        }
        // The stored row is still counted, while the grid has lost it and is down to its header.
        QCOMPARE(rowsOf(QStringLiteral("regMinCritWtExp"), QStringLiteral("nfkExpId = ?"), {f.mine}), 1);
        QCOMPARE(w->msfGridExp->rows(), 1);
        m.clear();
        w->msfGridQual->setCurrentCell(1, 1);
        {
            const QString asked = deleteQuestion(w->msfGridQual, weighttext::kDeleteQualification);
            gridMenu(w.get(), w->msfGridQual, w->mnuGridDel);
            QCOMPARE(m.texts(), (QStringList{asked, weighttext::kDeleted}));
        }
        QCOMPARE(rowsOf(QStringLiteral("regMinCritWtQual")), 1);
        m.clear();
        // The grid has no rows left after the Delete above, so there is nothing to ask about and a
        // single box says so.
        gridMenu(w.get(), w->msfGridQual, w->mnuGridDel);
        QCOMPARE(m.texts(), QStringList{weighttext::kNoRecords});
    }

    // The grid is written back whole: a clerk who read the set before another clerk saved a
    // weight of it (or deleted a condition row) is refused, and the other clerk's weight stays.
    void aSaveOverASetAnotherClerkSavedIsRefused()
    {
        seedWeights();
        const WeightChoice choice{1, 2, 60, kJune};
        WeightSetInput input;
        // The members are the item's key, the number required and the prorata weight, so both
        // items start with 1 and 1.
        input.items = {{200, 1, 1}, {201, 1, 1}};
        // A store remembers the state of a set as it last read or saved it, and a later save is
        // measured against that. Each clerk therefore needs a store of his own that lives through
        // the whole test.
        CriteriaWeightStore mine(cnVEK());
        qint64 set = 0;
        QVERIFY(mine.save(choice, input, QStringLiteral("LOC1"), QStringLiteral("CLERK2"), kJune, &set));
        // A second connection makes the other clerk independent of the first, as two running
        // programs would be.
        auto clerk1 = extraConnection(QStringLiteral("clerk1"));
        CriteriaWeightStore theirs(*clerk1);
        QVERIFY(theirs.load(set));
        WeightSetInput their = input;
        their.items[0].weight = 7;
        // This succeeds because the other store loaded the set just before. From here on, what
        // `mine` remembers is out of date.
        QVERIFY(theirs.save(choice, their, QStringLiteral("LOC1"), QStringLiteral("CLERK1"), kJune, &set));

        input.items[1].weight = 5; // a cell of his own; the other cell is written back as read
        DbError e;
        QVERIFY(!mine.save(choice, input, QStringLiteral("LOC1"), QStringLiteral("CLERK2"), kJune, &set, &e));
        QCOMPARE(e.kind, DbErrorKind::Conflict);
        QVERIFY2(e.text.startsWith(
                     QStringLiteral("Another user (CLERK1) saved the minimum criteria weights dated")),
                 qPrintable(e.text));
        const auto weightOf = [&set](int item) {
            return scalar(
                       QStringLiteral("SELECT nWeight FROM regMinCritWghtDtls WHERE npfkCrtrGrpDtlID = ? AND "
                                      "nfkMinCrtrWtID = ?"),
                       {item, set})
                .toDouble();
        };
        // Neither the stale 1 for item 200 nor the new 5 for item 201 was written: the refusal
        // covers the whole save, not just the cells that clash.
        QCOMPARE(weightOf(200), 7.0);
        QCOMPARE(weightOf(201), 1.0);
        // A Delete of a row is refused the same way until the set is read again.
        QVERIFY(!mine.deleteConditionRow(choice, 1, &e));
        QCOMPARE(e.kind, DbErrorKind::Conflict);
        // Loading brings the store up to date, after which the same input is accepted. It is still
        // written whole, with 1 for item 200, so reading again means that the clerk takes
        // responsibility for every cell.
        QVERIFY(mine.load(set));
        QVERIFY2(mine.save(choice, input, QStringLiteral("LOC1"), QStringLiteral("CLERK2"), kJune, &set, &e),
                 qPrintable(e.text));
        QCOMPARE(weightOf(201), 5.0);
    }

    // A choice the window showed without a set, and another clerk stores its set meanwhile: the
    // Save (or a row's Delete) is refused in one box that names the set and asks to read it again;
    // the other clerk's set stays. No keeps what was typed; Yes shows the stored set, and a save
    // made over what was read again lands.
    void aChoiceReadWithoutASetRefusesTheSetAnotherClerkStored_data()
    {
        // Two ways to run into the other clerk's set, each with both answers to the offer to read
        // again, make four cases.
        QTest::addColumn<bool>("rowDelete");
        QTest::addColumn<bool>("readAgain");
        QTest::newRow("Save, No keeps the typing") << false << false;
        QTest::newRow("Save, Yes shows the stored set") << false << true;
        QTest::newRow("a condition row's Delete, No keeps the row") << true << false;
        QTest::newRow("a condition row's Delete, Yes shows the stored set") << true << true;
    }
    void aChoiceReadWithoutASetRefusesTheSetAnotherClerkStored()
    {
        QFETCH(bool, rowDelete);
        QFETCH(bool, readAgain);
        const Fixture f = seedWeights();
        const QDate today = QDate::currentDate();
        auto w = openCriteriaWindow<frmRegCriteriaWeights>(QStringLiteral("frmRegCriteriaWeights"));
        Messages m;
        chooseSet(w.get(), 1, 2, 60);
        QCOMPARE(w->dtpEffDate->date(), today);
        // The empty cell proves that the window read the choice while no set existed. What it
        // remembers is "no set", and the refusal below depends on that.
        QCOMPARE(w->msfGrid->textMatrix(1, 1), QString());
        w->cmdEdit->click();
        // All typing is done before the other clerk saves, so that it is at stake when the box
        // comes up.
        typeIntoCell(w->msfGrid, w->txtHidden, 1, 1, QStringLiteral("5"));
        typeIntoCell(w->msfGrid, w->txtHidden, 2, 1, QStringLiteral("4"));
        gridMenu(w.get(), w->msfGridExp, w->mnuGridAdd);
        w->msfGridExp->setCurrentCell(1, 0);
        w->cmb2->setCurrentIndex(w->cmb2->findData(f.mine));
        typeIntoCell(w->msfGridExp, w->txtHiddenExp, 1, 1, QStringLiteral("9"));
        QCOMPARE(CellId(w->msfGridExp, 1, 0).toLongLong(), f.mine);

        // The other clerk stores the set of the same choice: 3 and 2, the condition at 6.
        auto clerk1 = extraConnection(QStringLiteral("clerk1"));
        WeightSetInput theirs;
        theirs.items = {{200, 3, 2}, {201, 0, 0}};
        // The condition's id, a text left empty, and then pairs of item and value: a value of 6
        // for MASON under the same condition that this window has at 9.
        theirs.conditions = {{f.mine, QString(), {{200, 6.0}}}};
        qint64 set = 0;
        QVERIFY(CriteriaWeightStore(*clerk1).save({1, 2, 60, today}, theirs, QStringLiteral("LOC1"),
                                                  QStringLiteral("CLERK1"), today, &set));
        const auto stored = [&set](const QString& select) { return scalar(select, {set}).toDouble(); };
        const QString weight = QStringLiteral(
            "SELECT nWeight FROM regMinCritWghtDtls WHERE nfkMinCrtrWtID = ? AND npfkCrtrGrpDtlID = 200");
        const QString condition = QStringLiteral(
            "SELECT nValue FROM regMinCritWtExp WHERE nfkMinCrtrWtID = ? AND npfkCrtrGrpDtlID = 200");

        m.clear();
        if (rowDelete) {
            // Answers are used in the order they are queued. A row's Delete asks its own question
            // first, so it needs a Yes here before the answer to the offer to read again.
            m.answer(vb::Yes); // delete the condition row?
            m.answer(readAgain ? vb::Yes : vb::No);
            w->msfGridExp->setCurrentCell(1, 1);
            gridMenu(w.get(), w->msfGridExp, w->mnuGridDel);
        } else {
            m.answer(readAgain ? vb::Yes : vb::No);
            w->cmdSave->click();
        }
        const QStringList said = m.texts();
        // A Save gives just the refusal; a Delete gives its question and then the refusal. No box
        // may report success.
        QVERIFY2(said.size() == (rowDelete ? 2 : 1), qPrintable(said.join(u'|')));
        const QString refusal = said.constLast();
        QVERIFY2(refusal.startsWith(
                     QStringLiteral("Another user (CLERK1) saved the minimum criteria weights dated %1")
                         .arg(today.toString(QStringLiteral("dd/MM/yyyy")))),
                 qPrintable(refusal));
        QVERIFY2(refusal.endsWith(QStringLiteral("Nothing was saved.\n\n") + readchecktext::kReadAgain),
                 qPrintable(refusal));
        // The other clerk's 3 and 6 are still stored, not the 5 and 9 typed here, and the choice
        // still has a single header.
        QCOMPARE(stored(weight), 3.0);
        QCOMPARE(stored(condition), 6.0);
        QCOMPARE(rowsOf(QStringLiteral("regMinCritWghts"), QStringLiteral("nfkClassId = 2")), 1);
        // After No the window is still in edit mode, with the typed 5 and the condition row at 9,
        // even when that row's Delete was confirmed.
        if (!readAgain) {
            QVERIFY(w->cmdSave->isEnabled());
            QCOMPARE(w->msfGrid->textMatrix(1, 1), QStringLiteral("5"));
            QCOMPARE(w->msfGridExp->rows(), 2);
            QCOMPARE(w->msfGridExp->textMatrix(1, 1), QStringLiteral("9"));
            return;
        }
        // After Yes the edit has ended and the grids show the other clerk's values, so the next
        // save needs a new Edit. It lands because the stored set has now been read.
        QVERIFY(!w->cmdSave->isEnabled());
        QCOMPARE(w->msfGrid->textMatrix(1, 1), QStringLiteral("3"));
        QCOMPARE(w->msfGridExp->textMatrix(1, 1), QStringLiteral("6"));
        m.clear();
        w->cmdEdit->click();
        typeIntoCell(w->msfGrid, w->txtHidden, 1, 1, QStringLiteral("8"));
        w->cmdSave->click();
        QCOMPARE(m.texts(), QStringList{weighttext::kSaved});
        QCOMPARE(stored(weight), 8.0);
    }

    // The window shows the set of one date and the clerk moves the date on (the date check does
    // not read the grids again); another clerk stores the set of the choice at that date
    // meanwhile: the Save is refused in one box naming that set, which stays as stored. No keeps
    // the typing; Yes shows the stored set.
    void aSaveAtADateWhoseSetWasNotShownRefusesTheSetAnotherClerkStored_data()
    {
        QTest::addColumn<bool>("readAgain");
        QTest::newRow("No keeps the typing") << false;
        QTest::newRow("Yes shows the stored set") << true;
    }
    void aSaveAtADateWhoseSetWasNotShownRefusesTheSetAnotherClerkStored()
    {
        QFETCH(bool, readAgain);
        seedWeights();
        const QDate today = QDate::currentDate();
        // The first set lies ten days back, so moving the picker on to today goes forward and
        // passes the later-date check.
        const QDate earlier = today.addDays(-10);
        WeightSetInput first;
        first.items = {{200, 1, 1}, {201, 0, 0}};
        // The set's key is not needed here, so no place to return it is given.
        QVERIFY(CriteriaWeightStore(cnVEK()).save({1, 2, 60, earlier}, first, QStringLiteral("LOC1"),
                                                  QStringLiteral("CLERK0"), earlier, nullptr));
        auto w = openCriteriaWindow<frmRegCriteriaWeights>(QStringLiteral("frmRegCriteriaWeights"));
        Messages m;
        chooseSet(w.get(), 1, 2, 60);
        QCOMPARE(w->dtpEffDate->date(), earlier);
        QCOMPARE(w->msfGrid->textMatrix(1, 1), QStringLiteral("1"));
        w->cmdEdit->click();
        typeIntoCell(w->msfGrid, w->txtHidden, 1, 1, QStringLiteral("5"));
        // The date moves while the cells keep coming from the earlier set. The window has not read
        // a set for today, so it can't know about one stored there afterwards.
        w->dtpEffDate->setDate(today);

        auto clerk1 = extraConnection(QStringLiteral("clerk1"));
        WeightSetInput theirs;
        theirs.items = {{200, 3, 2}, {201, 0, 0}};
        qint64 set = 0;
        QVERIFY(CriteriaWeightStore(*clerk1).save({1, 2, 60, today}, theirs, QStringLiteral("LOC1"),
                                                  QStringLiteral("CLERK1"), today, &set));
        m.clear();
        m.answer(readAgain ? vb::Yes : vb::No);
        w->cmdSave->click();
        const QStringList said = m.texts();
        QVERIFY2(said.size() == 1 &&
                     said.constFirst().startsWith(
                         QStringLiteral("Another user (CLERK1) saved the minimum criteria weights dated %1")
                             .arg(today.toString(QStringLiteral("dd/MM/yyyy")))) &&
                     said.constFirst().endsWith(readchecktext::kReadAgain),
                 qPrintable(said.join(u'|')));
        // Stored as the other clerk left it: 3, neither the 5 typed here nor the 1 of the earlier
        // set.
        QCOMPARE(scalar(QStringLiteral("SELECT nWeight FROM regMinCritWghtDtls WHERE nfkMinCrtrWtID = ? "
                                       "AND npfkCrtrGrpDtlID = 200"),
                        {set})
                     .toDouble(),
                 3.0);
        // Save stays enabled after No, because editing goes on, and is disabled after Yes, because
        // reading again ends the edit.
        QCOMPARE(w->cmdSave->isEnabled(), !readAgain);
        QCOMPARE(w->msfGrid->textMatrix(1, 1), readAgain ? QStringLiteral("3") : QStringLiteral("5"));
    }

    void twoClerksSavingTheFirstSetShareOneHeader()
    {
        // The test needs several writers at once, so it runs on PostgreSQL alone.
        if (currentEngine() != Engine::PostgreSQL)
            QSKIP("SQLite has one writer at a time");
        seedWeights();
        const DataSource source = currentDataSource();
        QMutex mutex;
        QStringList errors;
        QList<qint64> sets;
        QList<QThread*> clerks;
        // The captures are by reference except c, which changes with the loop while the threads
        // still run. A thread needs its own copy for its connection name and its values.
        for (int c = 0; c < 4; ++c)
            clerks << QThread::create([&, c] {
                // The connection is opened inside the thread, since a Qt SQL connection may only
                // be used by the thread that created it.
                Connection cn(QStringLiteral("clerk%1").arg(c), source);
                WeightSetInput input;
                input.items = {{200, double(c), 1}, {201, 1, double(c)}};
                qint64 set = 0;
                DbError e;
                const bool ok = CriteriaWeightStore(cn).save({1, 2, 60, kJune}, input, QStringLiteral("LOC1"),
                                                             QStringLiteral("clerk"), kJune, &set, &e);
                // The lists are shared by the four threads, so results are added under the lock.
                // The save itself runs outside it; otherwise the clerks would take turns and never
                // meet.
                const QMutexLocker lock(&mutex);
                if (ok)
                    sets << set;
                else
                    errors << e.message();
            });
        for (QThread* t : clerks)
            t->start();
        // Each thread is waited for before it is deleted and before the lists are read. The checks
        // come afterwards, on the test's own thread.
        for (QThread* t : clerks) {
            t->wait();
            delete t;
        }
        // No save may fail or be refused: these stores have not read the choice, so they hold
        // nothing that could be out of date. Those that come later must join the header made
        // first.
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(rowsOf(QStringLiteral("regMinCritWghts"), QStringLiteral("nfkClassId = 2")), 1);
        // All four saves return the same key. The two items then have two rows in all, not two for
        // each clerk.
        QCOMPARE(QSet<qint64>(sets.begin(), sets.end()).size(), 1);
        QCOMPARE(rowsOf(QStringLiteral("regMinCritWghtDtls"), QStringLiteral("nfkMinCrtrWtID = ?"),
                        {sets.first()}),
                 2);
    }

    void theThreeReportsPrintTheStoredSet()
    {
        const Fixture f = seedWeights();
        // Adds a condition with the value 0, which gives the conditions report something to leave
        // out.
        seedExpValue(7, 201, f.mine, 0, QStringLiteral("LOC2"));
        auto w = openCriteriaWindow<frmRegCriteriaWeights>(QStringLiteral("frmRegCriteriaWeights"));
        catchPreviews(m_previews);
        Messages m;
        chooseSet(w.get(), 1, 1, 60);
        w->cmdPrint->click();
        QCOMPARE(m.count(), 0);
        // Checked before the loop, which reads the list by index.
        QCOMPARE(m_previews.size(), 3);
        QStringList texts;
        for (int i = 0; i < 3; ++i) {
            auto* preview = qobject_cast<report::ReportPreview*>(m_previews.at(i).data());
            QVERIFY(preview);
            const QString pdf = m_dir.filePath(QStringLiteral("weights-%1.pdf").arg(i));
            QString error;
            QVERIFY2(preview->document().writePdf(pdf, &error), qPrintable(error));
            texts << squeezed(pdfText(pdf));
        }
        for (const QString& t : texts) {
            QVERIFY2(t.contains(QStringLiteral("TALVENOR")), qPrintable(t));
            // The stored date, 1 March 2024, is printed with the day first.
            QVERIFY2(t.contains(QStringLiteral("Effective date: 01/03/2024")), qPrintable(t));
            QVERIFY2(t.contains(QStringLiteral("Criteria Group: ADEQUACY")), qPrintable(t));
        }
        // Each line is the item, its number required and its prorata weight, as in the seeded set.
        QVERIFY2(texts.at(0).contains(QStringLiteral("MASON 2 10")), qPrintable(texts.at(0)));
        QVERIFY2(texts.at(0).contains(QStringLiteral("WELDER 1 5.5")), qPrintable(texts.at(0)));
        QVERIFY2(texts.at(1).contains(QStringLiteral("Condition < 3")), qPrintable(texts.at(1)));
        QVERIFY2(texts.at(1).contains(QStringLiteral("MASON 4")), qPrintable(texts.at(1)));
        // Values of 0 are left out.
        QVERIFY2(!texts.at(1).contains(QStringLiteral("> 5")), qPrintable(texts.at(1)));
        QVERIFY2(texts.at(2).contains(QStringLiteral("Qualification BSc")), qPrintable(texts.at(2)));
        QVERIFY2(texts.at(2).contains(QStringLiteral("WELDER 3")), qPrintable(texts.at(2)));
    }

    void noSetAtThePickedDatePrintsNothing_data()
    {
        QTest::addColumn<qint64>("cls");
        QTest::addColumn<QDate>("date");
        QTest::newRow("a day after the set") << qint64(1) << kMarch.addDays(1);
        // The id 0 makes choose clear the class, so the date matches a stored set but the choice
        // is incomplete.
        QTest::newRow("no class chosen") << qint64(0) << kMarch;
    }
    void noSetAtThePickedDatePrintsNothing()
    {
        QFETCH(qint64, cls);
        QFETCH(QDate, date);
        seedWeights();
        auto w = openCriteriaWindow<frmRegCriteriaWeights>(QStringLiteral("frmRegCriteriaWeights"));
        catchPreviews(m_previews);
        Messages m;
        chooseSet(w.get(), 1, 1, 60);
        choose(w->dcbContrClass, cls);
        // The date is set after the choice, because choosing moves the picker to the date of the
        // set found and would overwrite it.
        w->dtpEffDate->setPickedDate(date);
        w->cmdPrint->click();
        QCOMPARE(m.texts(), QStringList{weighttext::kNoData});
        QCOMPARE(m.last().title, weighttext::kSystemTitle);
        // The box takes the place of the reports: not even an empty preview is opened.
        QCOMPARE(m_previews.size(), 0);
    }

    void theSelectionsNameTheSetAndTheDate()
    {
        // Needs no window and no seeded rows: the selections are built from the date and the set's
        // key alone. January shows that the month is padded to two digits, "01".
        const QList<WeightReport> r = weightprint::reports(QDate(2024, 1, 31), 12);
        QCOMPARE(r.size(), 3);
        QCOMPARE(r.at(0).file, QStringLiteral("\\Reports\\MMinCritWts.rpt"));
        QCOMPARE(r.at(0).selection, QStringLiteral("{regMinCritWghts.dwef_date}=Date (2024, 01, 31) and "
                                                   "{regMinCritWghtDtls.nfkMinCrtrWtID}=12"));
        // The condition report also asks for values other than 0, which is how a condition stored
        // with 0 stays off the printed page. The first report has no such filter.
        QCOMPARE(r.at(1).selection, QStringLiteral("{regMinCritWghts.dwef_date}=Date (2024, 01, 31) and "
                                                   "{regMinCritWtExp.nValue}<>0 and "
                                                   "{regMinCritWtExp.nfkMinCrtrWtID}=12"));
        QCOMPARE(r.at(2).file, QStringLiteral("\\Reports\\MMinCritWtsqual.rpt"));
    }

private:
    QList<QPointer<QWidget>> m_previews;
    // Holds the PDF files written to read the reports' text, and removes them when the test object
    // is destroyed.
    QTemporaryDir m_dir;
};

VEK_TEST_MAIN(TestCriteriaWeights)
#include "tst_criteriaweights.moc"
