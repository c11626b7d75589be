#include "TestSupport.h"

#include "platform/db/QueryStream.h"
#include "platform/db/Transaction.h"
#include "shell/ComMod.h"
#include "shell/VEKDatEnv.h"
#include "shell/clsLOV.h"
#include "shell/frmLOV.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>
#include <memory>

using namespace vek;

namespace {

// Mixed case, a Null in a shown column, a quote.
const char* kPicklistFixture =
    "CREATE TABLE lovNames (npId BIGINT PRIMARY KEY, vRefNo {{CITEXT}}, vName {{CITEXT}}, vExtra {{CITEXT}});"
    "INSERT INTO lovNames VALUES (1, 'R-001', 'alpha Builders', 'x1');"
    "INSERT INTO lovNames VALUES (2, 'abc-17', 'Beta Works', 'x2');"
    "INSERT INTO lovNames VALUES (3, NULL, 'Null Ref', 'x3');"
    "INSERT INTO lovNames VALUES (4, 'ABD-9', 'abcon Ltd', 'x4');"
    "INSERT INTO lovNames VALUES (5, 'Abc-20', 'O''Brien', 'x5')";

const QString kTwoColumns =
    QStringLiteral("SELECT vRefNo, vName, vExtra FROM lovNames WHERE npId > ? ORDER BY npId");

void setupTwoColumns(int returnField = 1)
{
    SetupLOV(kTwoColumns, QStringLiteral("Select the Contractor"), QStringLiteral("Ref.No."),
             QStringLiteral("Name"), 1500, 3000, 2, returnField, {0});
}

// A table lovBig of `rows` contractors REF-1.. in order, set up as the list; false (and `error`)
// when the rows cannot be written.
bool setupBigList(int rows, DbError* error)
{
    test::createTable(
        QStringLiteral("CREATE TABLE lovBig (npId BIGINT PRIMARY KEY, vRefNo {{CITEXT}}, vName {{CITEXT}})"));
    if (!cnVEK().exec(
            QStringLiteral("INSERT INTO lovBig (npId, vRefNo, vName) "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "SELECT i, 'REF-' || i, 'Contractor ' || i FROM n"),
            {rows}, error))
        return false;
    SetupLOV(QStringLiteral("SELECT vRefNo, vName FROM lovBig ORDER BY npId"), QStringLiteral("Big"),
             QStringLiteral("Ref.No."), QStringLiteral("Name"), 1500, 3000, 2, 1);
    return true;
}

// Opens the list for `target` and lets `act` work on it before the window closes by itself or
// by the close box.
std::optional<QString> pick(QLineEdit* target, const std::function<void(frmLOV*)>& act)
{
    test::Dialogs dialogs;
    dialogs.then([&](QDialog* d) {
        act(static_cast<frmLOV*>(d));
        if (d->isVisible())
            d->close(); // the close box
        return d->result();
    });
    return ShowLOV(nullptr, target);
}

void find(frmLOV* lov, const QString& text)
{
    lov->ListOfValues1->txtFind->setText(text);
    lov->ListOfValues1->cmdFind->click();
}

} // namespace

class TestPickList : public QObject
{
    Q_OBJECT

private slots:
    void findTextPicksColumnAndKey_data();
    void findTextPicksColumnAndKey();

    void initTestCase_data() { test::addEngines(); }
    void init()
    {
        test::useFreshDatabase();
        test::createTable(QString::fromLatin1(kPicklistFixture));
        gintLOVRow = 0;
    }

    void opensWithCaptionHeaderAndOneRowPerRecord();
    void findSelectsTheFirstPrefixMatch_data();
    void findSelectsTheFirstPrefixMatch();
    void theFindBoxNeverShowsAWildcard();
    void selectingARowPaintsItAndUnpaintsTheLast();
    void returnsTheChosenRowsField_data();
    void returnsTheChosenRowsField();
    void returnsNothingWithoutAChosenDataRow();
    void enterChoosesTheHighlightedRowAndFindsOnlyInTheFindBox_data();
    void enterChoosesTheHighlightedRowAndFindsOnlyInTheFindBox();
    void downFromTheFindBoxChoosesARowThatAltOTakes_data();
    void downFromTheFindBoxChoosesARowThatAltOTakes();
    void whatWasTypedToOpenTheListStaysAheadOfTheNextKeys();
    void hiddenIdColumnIsReturnedWithReturnField2();
    void thirdFieldIsShownButNeverSearchedOrReturned();
    void emptyQueryShowsAnEmptyListAndWritesNothing();
    void queryValuesAreBoundNeverSpliced();
    void aFailingQueryIsReportedAndReturnsNothing();
    void theFirstColumnStaysInViewWhenTheListScrollsSideways();
    void hundredThousandRowsOpenAndFindAtOnce();
    void otherStatementsRunWhileTheListIsLoading();
    void firstRowsShowWhileTheQueryIsStillRunning();
    void aCheckedListRunsItsQueryOnce_data();
    void aCheckedListRunsItsQueryOnce();
    void theCheckReportsEmptyAndFailingQueries();
    void theWindowAnswersWhileALongListArrives();
};

void TestPickList::findTextPicksColumnAndKey_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("key");
    QTest::newRow("percent alone") << "%" << 0 << "";
    QTest::newRow("key before percent: first column") << "abc%" << 0 << "abc";
    QTest::newRow("key after percent: second column") << "%abc" << 1 << "abc";
    QTest::newRow("percent in the middle") << "ab%c" << 0 << "";
    QTest::newRow("blanks before the percent") << "  %x" << 0 << "";
    QTest::newRow("one blank before the percent") << " %x" << 0 << "";
    QTest::newRow("one blank before a key and percent") << " ab%" << 0 << "";
    QTest::newRow("a later percent is part of the key") << "%ab%c" << 1 << "ab%c";
    QTest::newRow("trailing blank after the percent") << "abc% " << 0 << "abc";
    QTest::newRow("two percents") << "%%" << 1 << "%";
    QTest::newRow("key, percent, more") << "abc%d" << 0 << "";
    QTest::newRow("no percent: the start of the first column") << " abc " << 0 << "abc";
    QTest::newRow("nothing typed: every row") << "" << 0 << "";
}

void TestPickList::findTextPicksColumnAndKey()
{
    QFETCH(QString, typed);
    QFETCH(int, column);
    QFETCH(QString, key);
    QCOMPARE(ParseLOVFindText(typed), (LOVFindKey{column, key}));
}

void TestPickList::opensWithCaptionHeaderAndOneRowPerRecord()
{
    setupTwoColumns();
    frmLOV lov;
    FlexGrid* grid = lov.ListOfValues1->msfLOV;
    QCOMPARE(lov.windowTitle(), QStringLiteral("Select the Contractor"));
    QCOMPARE(lov.ListOfValues1->txtFind->text(), QString());
    QCOMPARE(grid->rows(), 6); // header + 5 records, the Null one included
    QCOMPARE(grid->cols(), 2);
    QCOMPARE(grid->fixedRows(), 1);
    QCOMPARE(grid->fixedCols(), 1);
    QCOMPARE(grid->textMatrix(0, 0), QStringLiteral("Ref.No."));
    QCOMPARE(grid->textMatrix(0, 1), QStringLiteral("Name"));
    QCOMPARE(grid->colWidth(0), 1500);
    QCOMPARE(grid->colWidth(1), 3000);
    QCOMPARE(grid->textMatrix(1, 0), QStringLiteral("R-001"));
    QCOMPARE(grid->textMatrix(2, 1), QStringLiteral("Beta Works"));
    // A Null in a shown column leaves the row blank, at its place.
    QCOMPARE(grid->textMatrix(3, 0), QString());
    QCOMPARE(grid->textMatrix(3, 1), QString());
    QCOMPARE(grid->textMatrix(4, 0), QStringLiteral("ABD-9"));
    // Nothing is chosen until the user selects a row or a find succeeds.
    QCOMPARE(grid->row(), 0);
}

void TestPickList::findSelectsTheFirstPrefixMatch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("row"); // -1: "No Data Found"
    QTest::addColumn<int>("col");
    QTest::newRow("percent alone finds the first row") << "%" << 1 << 0;
    QTest::newRow("nothing typed finds the first row") << "" << 1 << 0;
    QTest::newRow("a key without a percent: first column") << "abd" << 4 << 0;
    QTest::newRow("first column, any case") << "ABC%" << 2 << 0;
    QTest::newRow("first column, longer key") << "abd%" << 4 << 0;
    QTest::newRow("second column") << "%ABcon" << 4 << 1;
    QTest::newRow("second column, quote") << "%o'b" << 5 << 1;
    QTest::newRow("percent in the middle: empty key") << "zz%c" << 1 << 0;
    QTest::newRow("blanks before the percent: empty key") << "   %zz" << 1 << 0;
    QTest::newRow("no such prefix") << "zzz%" << -1 << 0;
    QTest::newRow("the blank Null row never matches a key") << "%Null" << -1 << 0;
    QTest::newRow("prefix only, not inside") << "%Works" << -1 << 0;
}

void TestPickList::findSelectsTheFirstPrefixMatch()
{
    QFETCH(QString, typed);
    QFETCH(int, row);
    QFETCH(int, col);
    setupTwoColumns();
    test::Messages messages;
    frmLOV lov;
    FlexGrid* grid = lov.ListOfValues1->msfLOV;
    find(&lov, typed);
    if (row < 0) {
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().text, QStringLiteral("No Data Found for the given Criteria"));
        QCOMPARE(messages.last().title, QStringLiteral("No Data Found"));
        QCOMPARE(messages.last().icon, int(vb::Critical));
        QCOMPARE(messages.last().buttons, int(vb::OKOnly));
        QCOMPARE(grid->row(), 0);
        return;
    }
    QCOMPARE(messages.count(), 0);
    QCOMPARE(grid->row(), row);
    QCOMPARE(grid->col(), col);
    QCOMPARE(grid->rowSel(), row);
    QCOMPARE(gintLOVRow, row);
    // The found cell is blue; the rest of the row is painted as selected.
    QCOMPARE(grid->cellBackColor(row, col), QColor(0, 0, 255));
    const QColor selected = grid->palette().color(QPalette::Active, QPalette::Highlight);
    QCOMPARE(grid->cellBackColor(row, 1 - col), selected);
    QCOMPARE(grid->cellForeColor(row, 1 - col), QColor(255, 255, 255));
    QCOMPARE(grid->highLight(), FlexGrid::HighLight::WithFocus);

    // Finding again first resets the marks of the earlier find.
    find(&lov, QStringLiteral("R-0%"));
    QCOMPARE(grid->row(), 1);
    if (row != 1) {
        QCOMPARE(grid->cellBackColor(row, 0), QColor());
        QCOMPARE(grid->cellBackColor(row, 1), QColor(255, 255, 255));
        QCOMPARE(grid->cellForeColor(row, 0), QColor());
    }
    QCOMPARE(grid->cellBackColor(1, 0), QColor(0, 0, 255));
}

// The find box opens empty and keeps what the user typed: no "%" is put into it, neither at the
// opening nor when the user empties it or types a key without one.
void TestPickList::theFindBoxNeverShowsAWildcard()
{
    setupTwoColumns();
    frmLOV lov;
    QLineEdit* box = lov.ListOfValues1->txtFind;
    QCOMPARE(box->text(), QString());
    QTest::keyClicks(box, QStringLiteral("ab"));
    QCOMPARE(box->text(), QStringLiteral("ab"));
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->text(), QString());
    box->setText(QStringLiteral("abc"));
    QCOMPARE(box->text(), QStringLiteral("abc"));
    // Typing in the find box removes the painted selection.
    find(&lov, QStringLiteral("ab"));
    const int found = lov.ListOfValues1->msfLOV->row();
    QCOMPARE(gintLOVRow, found);
    QTest::keyClick(box, Qt::Key_D);
    QCOMPARE(gintLOVRow, 0);
    QCOMPARE(lov.ListOfValues1->msfLOV->cellForeColor(found, 1), QColor());
}

void TestPickList::selectingARowPaintsItAndUnpaintsTheLast()
{
    setupTwoColumns();
    frmLOV lov;
    lov.show();
    FlexGrid* grid = lov.ListOfValues1->msfLOV;
    const QColor selected = grid->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor white(255, 255, 255);
    auto clickRow = [&](int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->cellRect(row, 1).center() - grid->viewport()->pos());
    };
    clickRow(2);
    QCOMPARE(grid->row(), 2);
    QCOMPARE(grid->col(), 0); // the painting moves to the first column
    QCOMPARE(gintLOVRow, 2);
    for (int c = 0; c < 2; ++c) {
        QCOMPARE(grid->cellBackColor(2, c), selected);
        QCOMPARE(grid->cellForeColor(2, c), white);
    }
    clickRow(4);
    QCOMPARE(gintLOVRow, 4);
    for (int c = 0; c < 2; ++c) {
        QCOMPARE(grid->cellBackColor(2, c), white); // the fixed cell too
        QCOMPARE(grid->cellForeColor(2, c), QColor());
        QCOMPARE(grid->cellBackColor(4, c), selected);
    }
}

void TestPickList::returnsTheChosenRowsField_data()
{
    QTest::addColumn<int>("returnField");
    QTest::addColumn<QString>("close"); // ok, close box, double-click, cancel, escape
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("OK returns the first column") << 1 << "ok"
                                                 << "old"
                                                 << "ABD-9";
    QTest::newRow("OK returns the second column") << 2 << "ok"
                                                  << "old"
                                                  << "abcon Ltd";
    QTest::newRow("the close box acts as OK") << 1 << "close box"
                                              << "old"
                                              << "ABD-9";
    QTest::newRow("double-click acts as OK") << 2 << "double-click"
                                             << "old"
                                             << "abcon Ltd";
    QTest::newRow("any other return field empties the target") << 3 << "ok"
                                                               << "old"
                                                               << "";
    QTest::newRow("Cancel keeps the target") << 1 << "cancel"
                                             << "old"
                                             << "old";
    QTest::newRow("Cancel keeps an emptied target empty") << 1 << "cancel"
                                                          << ""
                                                          << "";
    QTest::newRow("Esc cancels") << 1 << "escape"
                                 << "old"
                                 << "old";
}

void TestPickList::returnsTheChosenRowsField()
{
    QFETCH(int, returnField);
    QFETCH(QString, close);
    QFETCH(QString, before);
    QFETCH(QString, after);
    setupTwoColumns(returnField);
    QLineEdit target(before);
    const std::optional<QString> picked = pick(&target, [&](frmLOV* lov) {
        find(lov, QStringLiteral("abd%"));
        ListOfValues* list = lov->ListOfValues1;
        if (close == QStringLiteral("ok"))
            list->cmdOK->click();
        else if (close == QStringLiteral("cancel"))
            list->cmdCancel->click();
        else if (close == QStringLiteral("escape"))
            QTest::keyClick(lov, Qt::Key_Escape);
        else if (close == QStringLiteral("double-click")) {
            FlexGrid* grid = list->msfLOV;
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                               grid->cellRect(4, 1).center() - grid->viewport()->pos());
        }
    });
    QCOMPARE(target.text(), after);
    const bool cancelled = close == QStringLiteral("cancel") || close == QStringLiteral("escape");
    QCOMPARE(picked.has_value(), !cancelled);
}

void TestPickList::returnsNothingWithoutAChosenDataRow()
{
    // No row chosen, an empty list, and a chosen row that was a Null record.
    QLineEdit target(QStringLiteral("kept"));
    setupTwoColumns();
    QCOMPARE(pick(&target, [](frmLOV* lov) { lov->ListOfValues1->cmdOK->click(); }), std::nullopt);
    QCOMPARE(target.text(), QStringLiteral("kept"));

    SetupLOV(kTwoColumns, QStringLiteral("Empty"), QStringLiteral("Ref.No."), QStringLiteral("Name"), 1500,
             3000, 2, 1, {99});
    test::Messages messages;
    QCOMPARE(pick(&target,
                  [](frmLOV* lov) {
                      QCOMPARE(lov->ListOfValues1->msfLOV->rows(), 1);
                      find(lov, QStringLiteral("%"));
                      lov->ListOfValues1->cmdOK->click();
                  }),
             std::nullopt);
    QCOMPARE(messages.texts(), QStringList{lovtext::kNoData});
    QCOMPARE(target.text(), QStringLiteral("kept")); // never the header caption

    setupTwoColumns();
    QCOMPARE(pick(&target,
                  [](frmLOV* lov) {
                      lov->ListOfValues1->msfLOV->setRow(3);
                      lov->ListOfValues1->cmdOK->click();
                  }),
             std::optional<QString>(QString()));
    QCOMPARE(target.text(), QString());
}

void TestPickList::enterChoosesTheHighlightedRowAndFindsOnlyInTheFindBox_data()
{
    QTest::addColumn<QString>("where"); // where Enter is pressed
    QTest::addColumn<bool>("closes");   // Enter closes the list
    QTest::addColumn<QString>("after"); // the target afterwards
    // "abd%" found ABD-9 (row 4), then the user highlights Beta Works (row 2).
    QTest::newRow("in the list: the highlighted row") << "list" << true << "abc-17";
    QTest::newRow("on OK: the highlighted row") << "ok" << true << "abc-17";
    QTest::newRow("on Cancel: nothing") << "cancel" << true << "old";
    QTest::newRow("in the find box: Find again") << "find box" << false << "ABD-9";
}

void TestPickList::enterChoosesTheHighlightedRowAndFindsOnlyInTheFindBox()
{
    QFETCH(QString, where);
    QFETCH(bool, closes);
    QFETCH(QString, after);
    setupTwoColumns();
    QLineEdit target(QStringLiteral("old"));
    bool closedByEnter = false;
    pick(&target, [&](frmLOV* lov) {
        QApplication::setActiveWindow(lov);
        ListOfValues* list = lov->ListOfValues1;
        find(lov, QStringLiteral("abd%"));
        list->msfLOV->setCurrentCell(2, 0);
        QCOMPARE(gintLOVRow, 2);
        QWidget* receiver = list->txtFind;
        if (where == QLatin1String("list"))
            receiver = list->msfLOV;
        else if (where == QLatin1String("ok"))
            receiver = list->cmdOK;
        else if (where == QLatin1String("cancel"))
            receiver = list->cmdCancel;
        receiver->setFocus();
        QTest::keyClick(receiver, Qt::Key_Return);
        closedByEnter = !lov->isVisible();
    });
    QCOMPARE(closedByEnter, closes);
    QCOMPARE(target.text(), after);
}

void TestPickList::downFromTheFindBoxChoosesARowThatAltOTakes_data()
{
    QTest::addColumn<QString>("before"); // what the user did before Down in the find box
    QTest::addColumn<int>("downs");      // Down pressed in the find box, then in the list
    QTest::addColumn<QString>("after");  // the target once Alt+O has closed the list
    QTest::newRow("nothing found: the first row") << "" << 1 << "R-001";
    QTest::newRow("a row found: that row") << "find abd%" << 1 << "ABD-9";
    QTest::newRow("a row clicked: that row") << "click 2" << 1 << "abc-17";
    QTest::newRow("Down again goes on down the list") << "" << 2 << "abc-17";
    QTest::newRow("an empty list: nothing to take") << "empty" << 1 << "old";
}

// The keyboard's road through the list: Down leaves the find box for the list with a row chosen,
// and OK's access key takes it.
void TestPickList::downFromTheFindBoxChoosesARowThatAltOTakes()
{
    QFETCH(QString, before);
    QFETCH(int, downs);
    QFETCH(QString, after);
    if (before == QLatin1String("empty"))
        SetupLOV(kTwoColumns, QStringLiteral("Empty"), QStringLiteral("Ref.No."), QStringLiteral("Name"),
                 1500, 3000, 2, 1, {99});
    else
        setupTwoColumns();
    QLineEdit target(QStringLiteral("old"));
    bool closedByAltO = false;
    QString focusAfterDown;
    pick(&target, [&](frmLOV* lov) {
        QApplication::setActiveWindow(lov);
        ListOfValues* list = lov->ListOfValues1;
        if (before.startsWith(QLatin1String("find ")))
            find(lov, before.mid(5));
        else if (before.startsWith(QLatin1String("click ")))
            list->msfLOV->setCurrentCell(before.mid(6).toInt(), 1);
        list->txtFind->setFocus();
        QTest::keyClick(list->txtFind, Qt::Key_Down);
        focusAfterDown = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        for (int i = 1; i < downs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // An access key presses its button and clicks it once the press has shown.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
        VEK_TRY_VERIFY(!lov->isVisible());
        closedByAltO = true;
    });
    QVERIFY(closedByAltO);
    QCOMPARE(target.text(), after);
    if (before != QLatin1String("empty"))
        QCOMPARE(focusAfterDown, QStringLiteral("msfLOV"));
}

// A list opened by typing in a cell starts its find box with that key: the keys typed next go on
// after it, whichever way the box took the focus as the list came up.
void TestPickList::whatWasTypedToOpenTheListStaysAheadOfTheNextKeys()
{
    setupTwoColumns();
    QString typed;
    test::Dialogs dialogs;
    dialogs.then([&](QDialog* d) {
        ListOfValues* list = static_cast<frmLOV*>(d)->ListOfValues1;
        QTest::keyClicks(list->txtFind, QStringLiteral("c-"));
        typed = list->txtFind->text();
        list->cmdFind->click();
        list->cmdOK->click();
        return d->result();
    });
    const std::optional<QStringList> row = ShowLOVRow(nullptr, QStringLiteral("ab"));
    QCOMPARE(typed, QStringLiteral("abc-"));
    QVERIFY(row);
    QCOMPARE(row->value(0), QStringLiteral("abc-17"));
    // A Tab into the box later selects its text, as a find box does.
    dialogs.then([&](QDialog* d) {
        ListOfValues* list = static_cast<frmLOV*>(d)->ListOfValues1;
        QFocusEvent tab(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(list->txtFind, &tab);
        typed = list->txtFind->selectedText();
        list->cmdCancel->click();
        return d->result();
    });
    ShowLOVRow(nullptr, QStringLiteral("ab"));
    QCOMPARE(typed, QStringLiteral("ab"));
}

void TestPickList::hiddenIdColumnIsReturnedWithReturnField2()
{
    SetupLOV(QStringLiteral("SELECT vName, npId FROM lovNames ORDER BY vName"), QStringLiteral("Contractor"),
             QStringLiteral("Name"), QString(), 3000, 0, 2, 2);
    QLineEdit target;
    const auto picked = pick(&target, [](frmLOV* lov) {
        QCOMPARE(lov->ListOfValues1->msfLOV->colWidth(1), 0);
        QVERIFY(lov->ListOfValues1->msfLOV->isColumnHidden(1));
        find(lov, QStringLiteral("beta%"));
        lov->ListOfValues1->cmdOK->click();
    });
    QCOMPARE(picked, std::optional<QString>(QStringLiteral("2")));
    QCOMPARE(target.text(), QStringLiteral("2"));
}

void TestPickList::thirdFieldIsShownButNeverSearchedOrReturned()
{
    SetupLOV(kTwoColumns, QStringLiteral("Three"), QStringLiteral("Ref.No."), QStringLiteral("Name"), 1500,
             3000, 3, 2, {0});
    test::Messages messages;
    QLineEdit target;
    pick(&target, [&](frmLOV* lov) {
        FlexGrid* grid = lov->ListOfValues1->msfLOV;
        QCOMPARE(grid->cols(), 3);
        QCOMPARE(grid->textMatrix(0, 2), QString());
        QCOMPARE(grid->colWidth(2), FlexGrid::kDefaultColWidth);
        QCOMPARE(grid->textMatrix(5, 2), QStringLiteral("x5"));
        find(lov, QStringLiteral("%x5"));
        QCOMPARE(messages.count(), 1);
        find(lov, QStringLiteral("%O'"));
        lov->ListOfValues1->cmdOK->click();
    });
    QCOMPARE(target.text(), QStringLiteral("O'Brien"));
}

void TestPickList::emptyQueryShowsAnEmptyListAndWritesNothing()
{
    SetupLOV(QString(), QStringLiteral("Ignored"), QStringLiteral("A"), QStringLiteral("B"), 1000, 1000, 2,
             1);
    QLineEdit target(QStringLiteral("kept"));
    const auto picked = pick(&target, [](frmLOV* lov) {
        QCOMPARE(lov->windowTitle(), QStringLiteral("List Of Values"));
        QCOMPARE(lov->ListOfValues1->msfLOV->textMatrix(0, 0), QString());
        lov->ListOfValues1->msfLOV->setRow(1);
        lov->ListOfValues1->cmdOK->click();
    });
    QCOMPARE(picked, std::nullopt);
    QCOMPARE(target.text(), QStringLiteral("kept"));
}

void TestPickList::queryValuesAreBoundNeverSpliced()
{
    const QString query =
        QStringLiteral("SELECT vRefNo, vName FROM lovNames WHERE vName LIKE ? ORDER BY npId");
    for (const auto& [value, rows] :
         {std::pair{QStringLiteral("O'B%"), 2}, std::pair{QStringLiteral("x' OR '1'='1"), 1}}) {
        SetupLOV(query, QStringLiteral("Bound"), QStringLiteral("Ref.No."), QStringLiteral("Name"), 1500,
                 3000, 2, 1, {value});
        test::Messages messages;
        frmLOV lov;
        QCOMPARE(lov.ListOfValues1->msfLOV->rows(), rows);
        QCOMPARE(messages.count(), 0);
    }
}

void TestPickList::aFailingQueryIsReportedAndReturnsNothing()
{
    SetupLOV(QStringLiteral("SELECT vRefNo, vName FROM lovNoSuchTable"), QStringLiteral("Broken"),
             QStringLiteral("Ref.No."), QStringLiteral("Name"), 1500, 3000, 2, 1);
    test::Messages messages;
    QLineEdit target(QStringLiteral("kept"));
    // The error is shown and no empty list opens.
    test::Dialogs dialogs;
    dialogs.then([](QDialog* d) {
        d->close();
        return int(QDialog::Rejected);
    });
    const auto picked = ShowLOV(nullptr, &target);
    QCOMPARE(dialogs.shown(), 0);
    QCOMPARE(picked, std::nullopt);
    QCOMPARE(target.text(), QStringLiteral("kept"));
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.last().text.contains(QStringLiteral("lovnosuchtable"), Qt::CaseInsensitive),
             qPrintable(messages.last().text));
    QCOMPARE(messages.last().title, kApplicationTitle);
}

void TestPickList::theFirstColumnStaysInViewWhenTheListScrollsSideways()
{
    // A name column wider than the screen: the list, as wide as the screen allows, scrolls.
    SetupLOV(kTwoColumns, QStringLiteral("Select the Contractor"), QStringLiteral("Ref.No."),
             QStringLiteral("Name"), 1500, 20000, 3, 1, {0});
    frmLOV lov;
    lov.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lov, test::kWaitMs));
    FlexGrid* grid = lov.ListOfValues1->msfLOV;
    const QRect ref = grid->cellRect(2, 0);
    QScrollBar* sideways = grid->horizontalScrollBar();
    QVERIFY(sideways->maximum() > 0);
    sideways->setValue(sideways->maximum());
    QCOMPARE(grid->cellRect(2, 0), ref);
    QCOMPARE(grid->cellRect(0, 0).left(), ref.left());
    // What the user sees there is the reference, not a scrolled name.
    find(&lov, QStringLiteral("abc-17%"));
    QCOMPARE(grid->row(), 2);
    QCOMPARE(grid->cellRect(2, 0).left(), ref.left());
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    QVERIFY(lov.grab().save(dir + QStringLiteral("/frmLOV-scrolled.png")));
    lov.ListOfValues1->cmdCancel->click();
}

void TestPickList::hundredThousandRowsOpenAndFindAtOnce()
{
    constexpr int kRows = 100000;
    DbError e;
    QVERIFY2(setupBigList(kRows, &e), qPrintable(e.message()));
    test::Messages messages;

    // Opening shows the first rows at once.
    QElapsedTimer timer;
    timer.start();
    auto lov = std::make_unique<frmLOV>();
    lov->show();
    FlexGrid* grid = lov->ListOfValues1->msfLOV;
    // Opened, the window holds the first slice only: the rest comes later.
    QCOMPARE(grid->rows(), ListOfValues::kFirstRows + 1);
    QVERIFY(!lov->ListOfValues1->isLoaded());
    QCoreApplication::processEvents();
    const qint64 openMs = timer.elapsed();
    QCOMPARE(grid->textMatrix(1, 0), QStringLiteral("REF-1"));

    // A find right away takes the rest of the rows first.
    timer.restart();
    find(lov.get(), QStringLiteral("%Contractor 100000"));
    QCoreApplication::processEvents();
    const qint64 findAtOnceMs = timer.elapsed();
    QVERIFY(lov->ListOfValues1->isLoaded());
    QCOMPARE(grid->rows(), kRows + 1);
    QCOMPARE(grid->row(), kRows);
    QVERIFY(grid->rowIsVisible(kRows));

    // Left alone, the list takes the rest in slices while it answers.
    lov = std::make_unique<frmLOV>();
    lov->show();
    grid = lov->ListOfValues1->msfLOV;
    timer.restart();
    qint64 longestTurnMs = 0;
    // Between two slices the event loop takes what else is waiting: an event posted before a turn
    // runs with at most one slice taken ahead of it.
    int mostRowsAheadOfAnEvent = 0;
    int turnsAnswered = 0;
    while (!lov->ListOfValues1->isLoaded()) {
        const int before = grid->rows();
        auto seen = std::make_shared<int>(-1);
        QTimer::singleShot(0, grid, [seen, grid] { *seen = grid->rows(); });
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents();
        longestTurnMs = std::max(longestTurnMs, turn.elapsed());
        if (*seen >= 0) {
            mostRowsAheadOfAnEvent = std::max(mostRowsAheadOfAnEvent, *seen - before);
            ++turnsAnswered;
        }
    }
    const qint64 backgroundMs = timer.elapsed();
    QVERIFY2(mostRowsAheadOfAnEvent <= ListOfValues::kSliceRows,
             qPrintable(QString::number(mostRowsAheadOfAnEvent)));
    QVERIFY2(turnsAnswered >= (kRows - ListOfValues::kFirstRows) / ListOfValues::kSliceRows - 1,
             qPrintable(QString::number(turnsAnswered)));
    QCOMPARE(grid->rows(), kRows + 1);
    QCOMPARE(grid->textMatrix(kRows, 1), QStringLiteral("Contractor 100000"));

    timer.restart();
    find(lov.get(), QStringLiteral("%Contractor 100000"));
    QCoreApplication::processEvents();
    const qint64 findLastMs = timer.elapsed();
    QCOMPARE(grid->row(), kRows);

    timer.restart();
    find(lov.get(), QStringLiteral("REF-5000%"));
    QCoreApplication::processEvents();
    const qint64 findAgainMs = timer.elapsed();
    QCOMPARE(grid->row(), 5000);
    QCOMPARE(grid->topRow(), 5000);

    timer.restart();
    find(lov.get(), QStringLiteral("nothing%"));
    const qint64 findNoneMs = timer.elapsed();
    QCOMPARE(messages.count(), 1);

    qInfo("%d rows on %s: open and show %lld ms; find at once (loads the rest) %lld ms; rest loaded in the "
          "background in "
          "%lld ms, longest event-loop turn %lld ms; then find last row %lld ms, find row 5000 %lld ms, find "
          "none %lld ms",
          kRows, test::currentEngine() == Engine::SQLite ? "SQLite" : "PostgreSQL", openMs, findAtOnceMs,
          backgroundMs, longestTurnMs, findLastMs, findAgainMs, findNoneMs);
}

void TestPickList::otherStatementsRunWhileTheListIsLoading()
{
    constexpr int kRows = 20000;
    DbError e;
    QVERIFY2(setupBigList(kRows, &e), qPrintable(e.message()));
    test::Messages messages;
    frmLOV lov;
    QVERIFY(!lov.ListOfValues1->isLoaded());
    // Other work on the connection meanwhile neither fails nor cuts the list short.
    bool found = false;
    QCOMPARE(cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM lovNames"), {}, &e, &found).toInt(), 5);
    QVERIFY2(found, qPrintable(e.message()));
    QVERIFY2(cnVEK().exec(QStringLiteral("UPDATE lovNames SET vExtra = 'y' WHERE npId = 1"), {}, &e),
             qPrintable(e.message()));
    lov.ListOfValues1->loadAll();
    QCOMPARE(lov.ListOfValues1->msfLOV->rows(), kRows + 1);
    QCOMPARE(lov.ListOfValues1->msfLOV->textMatrix(kRows, 0), QStringLiteral("REF-%1").arg(kRows));
    QCOMPARE(messages.count(), 0);
}

void TestPickList::firstRowsShowWhileTheQueryIsStillRunning()
{
    // The server makes the rows one by one and takes a while over the last one (a long count
    // between row kShown and the final row), so a list that waits for the whole result shows
    // nothing until the count has run.
    constexpr int kShown = ListOfValues::kFirstRows + ListOfValues::kSliceRows + 500;
    constexpr int kCount = 3000000;
    SetupLOV(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                            "SELECT 'REF-' || i, 'Contractor ' || i FROM n WHERE i <= ? OR i = ?"),
             QStringLiteral("Slow"), QStringLiteral("Ref.No."), QStringLiteral("Name"), 1500, 3000, 2, 1,
             {kCount, kShown, kCount});
    test::Messages messages;
    QElapsedTimer timer;
    timer.start();
    frmLOV lov;
    lov.show();
    const qint64 shownMs = timer.elapsed();
    FlexGrid* grid = lov.ListOfValues1->msfLOV;
    QCOMPARE(grid->rows(), ListOfValues::kFirstRows + 1);
    QVERIFY(!lov.ListOfValues1->isLoaded());

    // The window answers meanwhile: a click on a row chooses it.
    const QRect third = grid->visualRect(grid->model()->index(2, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, third.center());
    QCOMPARE(grid->row(), 3);
    QCOMPARE(lov.ListOfValues1->returnValue(), std::optional<QString>(QStringLiteral("REF-3")));

    // On PostgreSQL the rows come from the server a slice at a time as it makes them: the event
    // loop takes in the slices that have arrived and never waits for the final row. (SQLite
    // makes its rows in the program's own thread, so a slice there waits for them.)
    qint64 longestTurnMs = 0;
    if (test::currentEngine() == Engine::PostgreSQL) {
        constexpr int kQuickSlices = ListOfValues::kFirstRows + ListOfValues::kSliceRows;
        int turnsAtTheLastQuickSlice = 0;
        while (turnsAtTheLastQuickSlice < 5 && !lov.ListOfValues1->isLoaded()) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents();
            longestTurnMs = std::max(longestTurnMs, turn.elapsed());
            turnsAtTheLastQuickSlice += grid->rows() == kQuickSlices + 1 ? 1 : 0;
        }
        QVERIFY(!lov.ListOfValues1->isLoaded());
        QCOMPARE(grid->rows(), kQuickSlices + 1);
    }

    lov.ListOfValues1->loadAll();
    const qint64 allMs = timer.elapsed();
    QCOMPARE(grid->rows(), kShown + 2);
    QCOMPARE(grid->textMatrix(kShown, 0), QStringLiteral("REF-%1").arg(kShown));
    QCOMPARE(grid->textMatrix(kShown + 1, 1), QStringLiteral("Contractor %1").arg(kCount));
    QCOMPARE(grid->row(), 3);
    QCOMPARE(messages.count(), 0);
    qInfo("first rows shown after %lld ms, every row after %lld ms, longest turn meanwhile %lld ms", shownMs,
          allMs, longestTurnMs);
    QVERIFY2(shownMs * 4 < allMs, qPrintable(QStringLiteral("%1 of %2 ms").arg(shownMs).arg(allMs)));
    QVERIFY2(longestTurnMs * 4 < allMs,
             qPrintable(QStringLiteral("%1 of %2 ms").arg(longestTurnMs).arg(allMs)));
}

void TestPickList::aCheckedListRunsItsQueryOnce_data()
{
    QTest::addColumn<QString>("between");
    QTest::addColumn<int>("listRuns");
    QTest::addColumn<QString>("secondName");
    QTest::newRow("nothing between: the check's rows are listed") << QString() << 1 << "Beta Works";
    QTest::newRow("a change between: the list reads afresh")
        << "UPDATE lovNames SET vName = 'Gamma Works' WHERE npId = 2" << 2 << "Gamma Works";
    QTest::newRow("a read between: the list reads afresh")
        << "SELECT COUNT(*) FROM lovBig" << 2 << "Beta Works";
}

void TestPickList::aCheckedListRunsItsQueryOnce()
{
    QFETCH(QString, between);
    QFETCH(int, listRuns);
    QFETCH(QString, secondName);
    test::createTable(QStringLiteral("CREATE TABLE lovBig (npId BIGINT PRIMARY KEY)"));
    test::Messages messages;
    const int runsBefore = QueryStream::queriesRun();
    DbError e;
    QVERIFY2(LOVHasRows(cnVEK(), kTwoColumns, {0}, &e), qPrintable(e.message()));
    if (!between.isEmpty())
        QVERIFY2(cnVEK().exec(between, {}, &e), qPrintable(e.message()));
    setupTwoColumns();
    frmLOV lov;
    lov.ListOfValues1->loadAll();
    FlexGrid* grid = lov.ListOfValues1->msfLOV;
    QCOMPARE(QueryStream::queriesRun() - runsBefore, listRuns);
    QCOMPARE(grid->rows(), 6);
    QCOMPARE(grid->textMatrix(1, 0), QStringLiteral("R-001"));
    QCOMPARE(grid->textMatrix(2, 1), secondName);
    QCOMPARE(grid->textMatrix(5, 1), QStringLiteral("O'Brien"));
    QCOMPARE(messages.count(), 0);

    // The rows are taken once: the next list runs the query again.
    const int runsAgain = QueryStream::queriesRun();
    frmLOV again;
    QCOMPARE(QueryStream::queriesRun() - runsAgain, 1);
    QCOMPARE(again.ListOfValues1->msfLOV->rows(), 6);
}

void TestPickList::theCheckReportsEmptyAndFailingQueries()
{
    DbError e;
    QVERIFY(!LOVHasRows(cnVEK(), kTwoColumns, {5}, &e));
    QVERIFY2(!e.isError(), qPrintable(e.message()));
    QVERIFY(!LOVHasRows(cnVEK(), QStringLiteral("SELECT vRefNo FROM lovNothing"), {}, &e));
    QVERIFY(e.isError());
    // A later check replaces the rows an earlier one kept: the list reads its own.
    DbError fine;
    QVERIFY2(LOVHasRows(cnVEK(), kTwoColumns, {0}, &fine), qPrintable(fine.message()));
    QVERIFY(!LOVHasRows(cnVEK(), kTwoColumns, {5}, &fine));
    const int runsBefore = QueryStream::queriesRun();
    setupTwoColumns();
    frmLOV lov;
    lov.ListOfValues1->loadAll();
    QCOMPARE(QueryStream::queriesRun() - runsBefore, 1);
    QCOMPARE(lov.ListOfValues1->msfLOV->rows(), 6);
}

void TestPickList::theWindowAnswersWhileALongListArrives()
{
    // Small slices, so that a small list arrives over many turns of the event loop.
    ListOfValues::setSliceRows(20, 20);
    const auto slices =
        qScopeGuard([] { ListOfValues::setSliceRows(ListOfValues::kFirstRows, ListOfValues::kSliceRows); });
    constexpr int kRows = 4000;
    DbError e;
    QVERIFY2(setupBigList(kRows, &e), qPrintable(e.message()));
    test::createTable(QStringLiteral("CREATE TABLE lovSaved (npId BIGINT PRIMARY KEY)"));
    test::Messages messages;
    frmLOV lov;
    lov.show();
    ListOfValues* list = lov.ListOfValues1;
    FlexGrid* grid = list->msfLOV;
    QCOMPARE(grid->rows(), 21);
    QVERIFY(!list->isLoaded());

    // A click on a row is handled at once, the list still arriving.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(2, 0)).center());
    QCOMPARE(grid->row(), 3);
    QCOMPARE(list->returnValue(), std::optional<QString>(QStringLiteral("REF-3")));
    VEK_TRY_VERIFY(grid->rows() > 21);

    // The window saves meanwhile in a transaction of its own, which the list never joins, and the
    // save does not wait for the list's rows to be shown. On PostgreSQL the list goes on arriving
    // on a session of its own. On SQLite every statement runs on the program's connection: before
    // the save's first statement the connection reads the rest of the list into memory (no read is
    // left open inside the save), and the grid goes on taking those rows a slice per turn.
    const int shownBeforeSave = grid->rows();
    QCOMPARE(cnVEK().transactionDepth(), 0);
    {
        Transaction save(cnVEK());
        QVERIFY2(cnVEK().exec(QStringLiteral("INSERT INTO lovSaved (npId) VALUES (?)"), {7}, &e),
                 qPrintable(e.message()));
        QVERIFY2(save.commit(&e), qPrintable(e.message()));
    }
    QCOMPARE(cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM lovSaved"), {}, &e).toInt(), 1);
    QCOMPARE(grid->rows(), shownBeforeSave);
    QVERIFY(!list->isLoaded());
    QCOMPARE(grid->row(), 3);

    VEK_TRY_VERIFY(list->isLoaded());
    QCOMPARE(grid->rows(), kRows + 1);
    for (int r = 1; r <= kRows; ++r)
        QCOMPARE(grid->textMatrix(r, 0), QStringLiteral("REF-%1").arg(r));
    QCOMPARE(grid->row(), 3);
    QCOMPARE(messages.count(), 0);
}

VEK_TEST_MAIN(TestPickList)
#include "tst_picklist.moc"
