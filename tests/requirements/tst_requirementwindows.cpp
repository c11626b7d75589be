// The four class-requirement windows driven through their controls: what they show, what they
// refuse, and what their saves and deletes leave in the tables.

#include "RequirementsFixture.h"
#include "WindowDriver.h"

#include "platform/db/Amounts.h"
#include "platform/db/ReadCheck.h"
#include "platform/ui/FlexGrid.h"
#include "requirements/RequirementWindow.h"
#include "requirements/frmMinTechQlfDirector.h"
#include "requirements/frmTypeClassAmountLimitPerContract.h"
#include "shell/WindowRegistry.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <memory>

namespace vek {
// Declared by hand here; openWindow calls it so that windowFactory can find the requirement
// windows by name.
void registerRequirements();
}

using namespace vek;
using namespace vek::test;
using namespace vek::test::requirements;

namespace {

// The three dates rise in this order, and the tests lean on it: a set at kWindowsD2 is "later"
// than one at kWindowsD1, and kD3 lies after both. They also lie before today, which matters where
// Edit or New dates a set today.
const QDate kWindowsD1(2024, 1, 1);
const QDate kWindowsD2(2024, 6, 1);
const QDate kD3(2024, 9, 1);

// Makes the window through the registry by its name, as the shell would, and hands ownership to
// the caller. The result is null when the factory's widget is not a T, so a wrong name or type
// shows up as a null pointer. T can be a base class such as RequirementWindow or QWidget when one
// test drives several windows.
template <typename T> std::unique_ptr<T> openWindow(const QString& name)
{
    // A static inside a template exists once for each T, so registration runs once per window type
    // opened and not once per run. registerRequirements must therefore stand being called again.
    static const bool registered = [] {
        registerRequirements();
        return true;
    }();
    // The variable exists for its initializer alone; this keeps the compiler from warning that it
    // is not read.
    Q_UNUSED(registered);
    std::unique_ptr<T> w(qobject_cast<T*>(windowFactory(name)()));
    if (w) {
        // Focus matters to these tests: hasFocus() holds only in an active window, and the editor
        // and the lists react to focus changes. A window that does not become active in time gives
        // a warning and the test goes on, so a later focus check may be what fails.
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get(), kWaitMs))
            qWarning("the window did not become active");
    }
    return w;
}

// "NEDSC": 1 for each enabled button the window has, in the order New, Edit, Delete, Save, Cancel.
QString buttons(QWidget* w)
{
    // A button the window lacks adds no character, so the string's length depends on the window.
    // The requirement and class-limit windows give five characters, 11100 when viewing and 00011
    // when editing; the directors' window gives three, 100 and 011.
    QString s;
    // The lookup goes by object name, so renaming a button's object in a window shortens the
    // string and breaks the comparisons.
    for (const char* name : {"cmdNew", "cmdEdit", "cmdDelete", "cmdSave", "cmdCancel"})
        if (auto* b = w->findChild<QPushButton*>(QLatin1String(name)))
            s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

// A column of a grid from `firstRow` down.
QStringList column(const FlexGrid* g, int col, int firstRow)
{
    // firstRow skips the headings: the requirement grids have two heading rows, so their classes
    // start at row 2, while the class-limit and directors' grids have one and start at row 1.
    QStringList out;
    for (int r = firstRow; r < g->rows(); ++r)
        out << g->textMatrix(r, col);
    return out;
}

// A change of the picker as the user makes it (an arrow step or a calendar choice).
void pickDate(EffDatePicker* picker, const QDate& date)
{
    // The date change alone must set off the window's reload or question; the helper sends no
    // other signal and no key.
    picker->setDate(date);
}

// A choice in the list as the user makes it: the list takes the focus first.
void chooseType(QComboBox* combo, int index)
{
    // Taking the focus moves it away from the grid's editor, so a value still being typed can
    // reach its cell before the type changes.
    combo->setFocus();
    // Lets the events pending after the focus change run before the index moves.
    QCoreApplication::processEvents();
    combo->setCurrentIndex(index);
    // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so it is
    // sent by hand. It carries the index asked for, whatever the list shows by then.
    emit combo->activated(index);
}

} // namespace

// Qt Test runs each private slot below as a test, apart from init and the slots ending in _data,
// which prepare rows. A test starts from a fresh database with the common codes, seeds its own
// sets, and only then opens the window, because a window reads its set while opening. Messages
// records the boxes and answers the questions in the order the answers were given, so no test
// waits for a click.
class TestRequirementWindows : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global test data: Qt Test repeats each test, with each of its own rows,
    // for every global row.
    void initTestCase_data() { addEngines(); }
    // Runs before each test and each data row, so no row sees what another one saved.
    void init()
    {
        // The order counts: the sign-in and the codes belong to the database made in the first
        // step, and the currency rows below are added to it.
        useFreshDatabase();
        signIn();
        seedCodes();
        // The financial window lists currencies from here by country. Only the code of the board's
        // country is offered, so its list holds LKR and not USD.
        exec(QStringLiteral(
            "INSERT INTO Country_Currency (Currency_Code, Country_Curr_Code) VALUES ('LKR', 1), "
            "('USD', 2)"));
        // The class-limit window fills its list from this other table, which is why USD and EUR
        // can be chosen there and LKR cannot.
        exec(QStringLiteral("INSERT INTO regCurrMast (pvCurrId) VALUES ('USD'), ('EUR')"));
    }

    // The requirement windows.
    void theReloadShowsTheTypesLatestSetOverAllLocations();
    void newAndEditAreRefusedByALaterSetOfTheLocation();
    void newIsRefusedWhereTheTagHasRowsAtTheDate();
    void theFinancialWindowWantsACurrency();
    void newAsksForTheCurrencyFirstAndThenStartsTheSet();
    void aFinancialSaveWritesTheSetAtThePickedDate();
    void aRefusedSaveKeepsEditingWithTheValues();
    // Qt Test calls a slot ending in _data before the slot of the same name and runs that slot
    // once for each row it added.
    void anAmountCellAboveTheLimitIsRefusedByName_data();
    void anAmountCellAboveTheLimitIsRefusedByName();
    void anExperienceSaveIsDatedTodayAndReadsAnEmptiedCellAs0();
    void deleteRemovesTheChosenTypesSetOnly();
    void onlyTheClassesStoredOrGivenAValueAreSaved_data();
    void onlyTheClassesStoredOrGivenAValueAreSaved();
    void aStaleSaveOrDeleteOfASetIsOneBoxAndReadsAgainOnlyWhenAsked_data();
    void aStaleSaveOrDeleteOfASetIsOneBoxAndReadsAgainOnlyWhenAsked();
    void aTypeChangeWhileEditingAsksFirst();
    void closingWhileEditingIsRefused();
    void aSaveWithoutATypeIsRefused();
    void theKeyFilterRefusesAllButDigits_data();
    void theKeyFilterRefusesAllButDigits();

    // The class-limit window.
    void classLimitsShowTheSetOfThePickedDateByIds();
    void classLimitSaveWritesTheEnteredCells();
    void classLimitRefusals();
    void aFailingDerivationKeepsTheEdits();
    void aLimitWhoseRequirementDoesNotFitIsRefusedInWords();
    void aLimitTypedWithItsGroupingFitsTheEditor_data();
    void aLimitTypedWithItsGroupingFitsTheEditor();
    void newWithoutACurrencySaysWhatToFill();
    void classLimitDeleteShowsTheLatestRemainingSet();

    // The directors' qualification window.
    void directorsGridNumbersSubTypesAndPlacesStoredRowsByType();
    void directorsEditIsRefusedBeforeTheLatestDate();
    void directorsSaveInsertsUpdatesAndDeletes();
    void directorsDateChangeWhileEditingAsksFirst();
};

void TestRequirementWindows::theReloadShowsTheTypesLatestSetOverAllLocations()
{
    // The arguments are location, type, class, tag, date, the three figures and an optional
    // currency, LKR when left out. Tag 1 is the financial and tag 2 the experience requirements.
    // The signed-in location is LOC1, so the later set at LOC2 shows whether the search keeps to
    // one location.
    seedRequirement(QStringLiteral("LOC1"), 1, 1, 2, kWindowsD1, 5, 100, 200);
    seedRequirement(QStringLiteral("LOC2"), 1, 1, 2, kWindowsD2, 2.5, 1000, 2000);
    Messages boxes;
    auto w = openWindow<frmExpReq>(QStringLiteral("frmExpReq"));
    QVERIFY(w);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(w->windowTitle(), QStringLiteral("Experience Requirement for Registration"));
    QCOMPARE(w->cmbContType->currentText(), QStringLiteral("BUILDING"));
    QCOMPARE(w->cmbContType->count(), 2); // the active main types only
    // The local currency heads the amount columns.
    QVERIFY(w->msfGrid->textMatrix(1, 2).endsWith(QStringLiteral("(in LKR)")));
    // Classes 1, 2 and 9 stand in grid rows 2, 3 and 4. Other tests count on this when they type
    // into row 4 to give class 9 a value.
    QCOMPARE(column(w->msfGrid, 0, 2), (QStringList{"C1", "C2", "C9"}));
    // The type's latest set is another location's; a class without a row there shows 0.00.
    QCOMPARE(w->dtpEffDate->date(), kWindowsD2);
    // The years show as stored, 2.5, while the amounts in the next two columns are grouped and
    // have two decimals.
    QCOMPARE(column(w->msfGrid, 1, 2), (QStringList{"2.5", "0.00", "0.00"}));
    QCOMPARE(column(w->msfGrid, 2, 2), (QStringList{"1,000.00", "0.00", "0.00"}));
    QCOMPARE(column(w->msfGrid, 3, 2), (QStringList{"2,000.00", "0.00", "0.00"}));
    QCOMPARE(buttons(w.get()), QStringLiteral("11100"));
    // A type without rows: zeros, the picker kept.
    chooseType(w->cmbContType, 1);
    QCOMPARE(w->dtpEffDate->date(), kWindowsD2);
    QCOMPARE(column(w->msfGrid, 1, 2), (QStringList{"0.00", "0.00", "0.00"}));
    // A date the user picks is undone by the reload when the type has a set.
    chooseType(w->cmbContType, 0);
    // kWindowsD1 does have a set of this type, at LOC1, yet the reload goes to the latest one
    // again: in this window the picker does not choose which set is shown.
    pickDate(w->dtpEffDate, kWindowsD1);
    QCOMPARE(w->dtpEffDate->date(), kWindowsD2);
}

void TestRequirementWindows::newAndEditAreRefusedByALaterSetOfTheLocation()
{
    // Type 1 has its latest set at kWindowsD1; the later one belongs to type 2. The window opens
    // on type 1, so the refusal proves that the check for a later date covers the location's other
    // types too.
    seedRequirement(QStringLiteral("LOC1"), 1, 1, 2, kWindowsD1, 5, 100, 200);
    seedRequirement(QStringLiteral("LOC1"), 2, 1, 2, kWindowsD2, 6, 100, 200);
    Messages boxes;
    auto w = openWindow<frmExpReq>(QStringLiteral("frmExpReq"));
    QCOMPARE(w->dtpEffDate->date(), kWindowsD1);
    // New and Edit run the same check, and a refusal must leave the window as it was, so the
    // second button is tried without opening the window again.
    for (QPushButton* b : {w->cmdNew, w->cmdEdit}) {
        boxes.clear();
        b->click();
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("Experience requirements already defined for later date")});
        QCOMPARE(boxes.last().title, QStringLiteral("VEK Registration System"));
        // The picker went to the later date, and the reload brought it back to the type's set.
        QCOMPARE(w->dtpEffDate->date(), kWindowsD1);
        QCOMPARE(buttons(w.get()), QStringLiteral("11100"));
    }
}

void TestRequirementWindows::newIsRefusedWhereTheTagHasRowsAtTheDate()
{
    // A row of the tag dated today, of another type and location.
    seedRequirement(QStringLiteral("LOC2"), 2, 1, 1, QDate::currentDate(), 1, 1, 1);
    Messages boxes;
    auto w = openWindow<frmFinReq>(QStringLiteral("frmFinReq"));
    // A currency is chosen first, because without one New stops at the currency message and does
    // not reach the check for existing rows.
    w->dcbCurrency->setCurrentIndex(0);
    // Type 1 is shown and has no rows, so the picker stands at today. The row found there is of
    // type 2 at LOC2: the check goes by tag and date alone.
    w->cmdNew->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Data Already exist.New record creation fails")});
    QCOMPARE(w->dtpEffDate->date(), QDate::currentDate());
    QCOMPARE(buttons(w.get()), QStringLiteral("11100"));
    // Without it New starts a set dated today, with the picker off.
    exec(QStringLiteral("DELETE FROM regFinExpReq"));
    boxes.clear();
    w->cmdNew->click();
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(buttons(w.get()), QStringLiteral("00011"));
    // The date is fixed once a new set is started, and the cell editor is open at once.
    QVERIFY(!w->dtpEffDate->isEnabled());
    QVERIFY(w->txtHidden->isVisible());
}

void TestRequirementWindows::theFinancialWindowWantsACurrency()
{
    Messages boxes;
    auto w = openWindow<frmFinReq>(QStringLiteral("frmFinReq"));
    // With no set stored there is no currency to show, and the window leaves the list unselected
    // even though it has one entry.
    QCOMPARE(w->dcbCurrency->currentText(), QString());
    QCOMPARE(w->dcbCurrency->count(), 1); // the codes of the board's country
    w->cmdNew->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Please select currency before proceeding")});
    QCOMPARE(buttons(w.get()), QStringLiteral("11100"));
    // The refusal also moves the focus to the list that has to be filled.
    QVERIFY(w->dcbCurrency->hasFocus());
    boxes.clear();
    // Edit makes the same demand as New; here the title of the box is checked as well.
    w->cmdEdit->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Please select currency before proceeding")});
    QCOMPARE(boxes.last().title, QStringLiteral("Insufficient Data"));
    QCOMPARE(buttons(w.get()), QStringLiteral("11100"));
}

// New on a set stored without a currency says in words that a currency comes first and opens the
// list; once one is picked, New starts the set with Save on, and Save stores it with that currency.
void TestRequirementWindows::newAsksForTheCurrencyFirstAndThenStartsTheSet()
{
    // The empty last argument stores the set without a currency, so the reload has figures to show
    // but nothing to select in the list.
    seedRequirement(QStringLiteral("LOC1"), 1, 1, 1, kWindowsD1, 10, 20, 30, QString());
    Messages boxes;
    auto w = openWindow<frmFinReq>(QStringLiteral("frmFinReq"));
    QCOMPARE(w->dcbCurrency->currentText(), QString());
    w->cmdNew->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Please select currency before proceeding")});
    QCOMPARE(buttons(w.get()), QStringLiteral("11100"));
    QVERIFY(w->dcbCurrency->isEnabled());
    QVERIFY(w->dcbCurrency->hasFocus());
    // Found by its text, so the test does not depend on the order of the list.
    w->dcbCurrency->setCurrentIndex(w->dcbCurrency->findText(QStringLiteral("LKR")));
    boxes.clear();
    w->cmdNew->click();
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(buttons(w.get()), QStringLiteral("00011"));
    QCOMPARE(w->dcbCurrency->currentText(), QStringLiteral("LKR"));
    // Row 2, column 1 is the first figure of class 1. The other two figures are left alone to see
    // what New does with them.
    typeIntoCell(w->msfGrid, w->txtHidden, 2, 1, QStringLiteral("1500"));
    w->cmdSave->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Transaction completed successfuly")});
    // New starts from the figures on show: 10 20 30 with the first one typed over becomes 1500 20
    // 30, dated today. contains() is used because the old set of kWindowsD1 is still in the table
    // next to it.
    QVERIFY2(
        requirementRows().contains(
            QStringLiteral("LOC1 1/1/1/%1 LKR 1500 20 30").arg(QDate::currentDate().toString(Qt::ISODate))),
        qPrintable(requirementRows().join(u'|')));
}

void TestRequirementWindows::aFinancialSaveWritesTheSetAtThePickedDate()
{
    // The second row has the same type, class and date but tag 2. It must come through the
    // financial save untouched.
    seedRequirement(QStringLiteral("LOC2"), 1, 1, 1, kWindowsD1, 10, 20, 30, QStringLiteral("USD"));
    seedRequirement(QStringLiteral("LOC2"), 1, 1, 2, kWindowsD1, 5, 100, 200, QStringLiteral("NA"));
    Messages boxes;
    auto w = openWindow<frmFinReq>(QStringLiteral("frmFinReq"));
    QCOMPARE(w->dcbCurrency->currentText(), QStringLiteral("USD"));
    w->cmdEdit->click();
    QCOMPARE(w->dtpEffDate->date(), kWindowsD1); // the financial window keeps its date
    // Row 3 is class 2, which has no row in the set, so this value makes a new one. Emptying a
    // cell of class 9 in row 4 must not.
    typeIntoCell(w->msfGrid, w->txtHidden, 3, 1, QStringLiteral("1500"));
    typeIntoCell(w->msfGrid, w->txtHidden, 4, 2, QString());
    // Moving to another cell makes the editor write its text back. The financial window formats it
    // then: 1500 becomes 1,500.00 and an emptied cell becomes 0.00.
    w->msfGrid->setCurrentCell(4, 3);
    QCOMPARE(w->msfGrid->textMatrix(3, 1), QStringLiteral("1,500.00"));
    QCOMPARE(w->msfGrid->textMatrix(4, 2), QStringLiteral("0.00"));
    w->cmdSave->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Transaction completed successfuly")});
    QCOMPARE(buttons(w.get()), QStringLiteral("11100"));
    // Class 9, never stored and left at zeros, is not written.
    QCOMPARE(requirementRows(), (QStringList{QStringLiteral("LOC2 1/1/1/2024-01-01 USD 10 20 30"),
                                             QStringLiteral("LOC2 1/1/2/2024-01-01 NA 5 100 200"),
                                             QStringLiteral("LOC1 1/2/1/2024-01-01 USD 1500 0 0")}));
}

void TestRequirementWindows::aRefusedSaveKeepsEditingWithTheValues()
{
    seedRequirement(QStringLiteral("LOC1"), 1, 1, 1, kWindowsD1, 10, 20, 30, QStringLiteral("USD"));
    const QStringList before = requirementRows();
    // Makes the table refuse a row of class 9, so that the save fails in the database after the
    // window's own checks have passed.
    refuseRows(QStringLiteral("regFinExpReq"), QStringLiteral("nfkCntrClassId"), 9);
    Messages boxes;
    auto w = openWindow<frmFinReq>(QStringLiteral("frmFinReq"));
    w->cmdEdit->click();
    // Class 1 gets a change the table would accept. If the save were not one transaction, 777
    // could stay stored although class 9 was refused.
    typeIntoCell(w->msfGrid, w->txtHidden, 2, 1, QStringLiteral("777"));
    // Class 9 given a value is written, and refused.
    typeIntoCell(w->msfGrid, w->txtHidden, 4, 1, QStringLiteral("5"));
    w->cmdSave->click();
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("refused by the test")),
             qPrintable(boxes.last().text));
    // After a failed save the window is still editing and the typed figure is still in the grid,
    // so the clerk can correct it and save again.
    QCOMPARE(buttons(w.get()), QStringLiteral("00011"));
    QCOMPARE(w->msfGrid->textMatrix(2, 1), QStringLiteral("777.00"));
    // The comparison with the rows read before proves that the accepted change to class 1 was
    // undone along with the refused one.
    QCOMPARE(requirementRows(), before);
}

// The rows spread over the three amount columns, so each column's heading is seen in a message.
void TestRequirementWindows::anAmountCellAboveTheLimitIsRefusedByName_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    // 12345678901234567890 is above the largest signed 64-bit integer, 9223372036854775807, so
    // reading it as such a number would already fail.
    QTest::newRow("20 digits") << 1 << "12345678901234567890";
    // A double can still hold a number of 300 digits, so the limit has to be checked; a failed
    // conversion does not catch this one.
    QTest::newRow("300 digits") << 2 << QString(300, u'9');
    // The shortest row, 16 digits. A double cannot hold 9999999999999999 exactly and rounds it to
    // 10000000000000000.
    QTest::newRow("16 nines") << 3 << "9999999999999999";
    QTest::newRow("17 digits") << 1 << "12345678901234567";
    // Separators are part of what a clerk may type, so the grouped number has to be refused for
    // its size with the same words.
    QTest::newRow("19 digits with separators") << 2 << "1,234,567,890,123,456,789";
}

void TestRequirementWindows::anAmountCellAboveTheLimitIsRefusedByName()
{
    QFETCH(int, col);
    QFETCH(QString, typed);
    seedRequirement(QStringLiteral("LOC1"), 1, 1, 1, kWindowsD1, 10, 20, 30, QStringLiteral("USD"));
    // Kept to show at the end that the refused save wrote nothing.
    const QStringList before = requirementRows();
    Messages boxes;
    auto w = openWindow<frmFinReq>(QStringLiteral("frmFinReq"));
    w->cmdEdit->click();
    // Row 3 is class C2, the class the message has to name.
    typeIntoCell(w->msfGrid, w->txtHidden, 3, col, typed);
    w->cmdSave->click();
    // The heading of a column is split over the two heading rows. They are joined with a blank,
    // and simplified() drops the extra blanks, so the test follows the grid's own words and does
    // not repeat them.
    const QString caption =
        (w->msfGrid->textMatrix(0, col) + u' ' + w->msfGrid->textMatrix(1, col)).simplified();
    QCOMPARE(boxes.texts(), QStringList{amountTooLargeText(caption + QStringLiteral(" of class C2"))});
    QCOMPARE(boxes.last().title, QStringLiteral("VEK Registration System"));
    QCOMPARE(buttons(w.get()), QStringLiteral("00011"));
    // The cell keeps the text as typed, ungrouped and without decimals, so the clerk sees what was
    // refused.
    QCOMPARE(w->msfGrid->textMatrix(3, col), typed);
    QCOMPARE(requirementRows(), before);
}

void TestRequirementWindows::anExperienceSaveIsDatedTodayAndReadsAnEmptiedCellAs0()
{
    seedRequirement(QStringLiteral("LOC1"), 1, 1, 2, kWindowsD1, 2.5, 100, 200, QStringLiteral("NA"));
    Messages boxes;
    auto w = openWindow<frmExpReq>(QStringLiteral("frmExpReq"));
    // Edit in the experience window moves the date from that of the set, kWindowsD1, to today: the
    // save makes a new set and does not change the old one.
    w->cmdEdit->click();
    QCOMPARE(w->dtpEffDate->date(), QDate::currentDate());
    // The experience window writes back the text as typed.
    typeIntoCell(w->msfGrid, w->txtHidden, 2, 2, QString());
    // Leaving the cell writes the editor's text back. Here the cell stays blank, where the
    // financial window would show 0.00; the blank becomes 0 only when saved.
    w->msfGrid->setCurrentCell(3, 2);
    QCOMPARE(w->msfGrid->textMatrix(2, 2), QString());
    w->cmdSave->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Transaction completed successfuly")});
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // The classes the set did not store stay unwritten.
    QCOMPARE(requirementRows(QStringLiteral("dWef_date = ?"), {sqlDate(QDate::currentDate())}),
             (QStringList{QStringLiteral("LOC1 1/1/2/%1 NA 2.5 0 200").arg(today)}));
    // The set of kWindowsD1 is still there with its one row, next to the one dated today.
    QCOMPARE(requirementRows(QStringLiteral("dWef_date = ?"), {sqlDate(kWindowsD1)}).size(), 1);
}

void TestRequirementWindows::deleteRemovesTheChosenTypesSetOnly()
{
    // Three rows of one tag and date: type 1 at two locations and type 2 at one. The delete has to
    // take the first two and leave the third.
    seedRequirement(QStringLiteral("LOC1"), 1, 1, 2, kWindowsD1, 1, 1, 1);
    seedRequirement(QStringLiteral("LOC2"), 1, 2, 2, kWindowsD1, 1, 1, 1);
    seedRequirement(QStringLiteral("LOC1"), 2, 1, 2, kWindowsD1, 1, 1, 1);
    Messages boxes;
    auto w = openWindow<frmExpReq>(QStringLiteral("frmExpReq"));
    // The answer is given before the click, because the question opens and is answered while
    // click() runs.
    boxes.answer(vb::No);
    w->cmdDelete->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Do you want to delete this record?")});
    // After No all three rows are still stored, and no second box appears.
    QCOMPARE(countWhere(QStringLiteral("regFinExpReq"), QStringLiteral("1 = 1"), {}), 3);
    boxes.clear();
    boxes.answer(vb::Yes);
    w->cmdDelete->click();
    QCOMPARE(boxes.texts(), (QStringList{QStringLiteral("Do you want to delete this record?"),
                                         QStringLiteral("Record deleted successfuly")}));
    // Both rows of type 1 are gone, LOC2's too: the delete goes by type, tag and date over all
    // locations, as the reload does.
    QCOMPARE(requirementRows(), QStringList{QStringLiteral("LOC1 2/1/2/2024-01-01 LKR 1 1 1")});
    // Type 1 has nothing left at the date, though type 2 has: nothing to delete, nothing asked.
    QCOMPARE(w->cmbContType->currentIndex(), 0);
    QCOMPARE(w->dtpEffDate->date(), kWindowsD1);
    boxes.clear();
    w->cmdDelete->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("There are no records to delete")});
    QCOMPARE(requirementRows().size(), 1);
}

// A set stores the classes it stored and those given a value; a class shown at zeros because the
// set has no row of it is not written. The set of type 1 stores class 2 (grid row 3) alone.
void TestRequirementWindows::onlyTheClassesStoredOrGivenAValueAreSaved_data()
{
    QTest::addColumn<QString>("window");
    // The grid rows 2, 3 and 4 are the classes 1, 2 and 9, so "4 3 5" puts 5 into the third figure
    // of class 9.
    QTest::addColumn<QStringList>("typed");  // "row col text"
    QTest::addColumn<QStringList>("stored"); // class: the three values at the saved date
    const QString fin = QStringLiteral("frmFinReq");
    const QString exp = QStringLiteral("frmExpReq");
    QTest::newRow("financial: saved untouched") << fin << QStringList() << QStringList{"2: 1 2 3"};
    QTest::newRow("experience: saved untouched, dated today")
        << exp << QStringList() << QStringList{"2: 1 2 3"};
    QTest::newRow("financial: a value given to class 9")
        << fin << QStringList{"4 3 5"} << QStringList{"2: 1 2 3", "9: 0 0 5"};
    QTest::newRow("experience: years given to class 1")
        << exp << QStringList{"2 1 4"} << QStringList{"1: 4 0 0", "2: 1 2 3"};
    // A stored class keeps its row even when its cells are emptied. Each text ends in a blank, so
    // splitting it leaves an empty third part, which empties the cell.
    QTest::newRow("financial: the stored class emptied stays, at zeros")
        << fin << QStringList{"3 1 ", "3 2 ", "3 3 "} << QStringList{"2: 0 0 0"};
    // A 0 in a class without a row counts the same as the zero shown there, so no row is made for
    // class 1.
    QTest::newRow("financial: a zero typed into class 1 is no value")
        << fin << QStringList{"2 2 0"} << QStringList{"2: 1 2 3"};
}

void TestRequirementWindows::onlyTheClassesStoredOrGivenAValueAreSaved()
{
    QFETCH(QString, window);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, stored);
    const bool financial = window == QLatin1String("frmFinReq");
    const int tag = financial ? 1 : 2;
    // Class 2 is the only one stored, with the figures 1 2 3, for whichever tag the window under
    // test reads.
    seedRequirement(QStringLiteral("LOC1"), 1, 2, tag, kWindowsD1, 1, 2, 3, QStringLiteral("USD"));
    Messages boxes;
    auto w = openWindow<RequirementWindow>(window);
    QVERIFY(w);
    w->cmdEdit->click();
    for (const QString& t : std::as_const(typed)) {
        const QStringList p = t.split(u' ');
        // value(2) gives an empty string if there is no third part, where at(2) would stop the
        // program.
        typeIntoCell(w->msfGrid, w->txtHidden, p.at(0).toInt(), p.at(1).toInt(), p.value(2));
    }
    w->msfGrid->setCurrentCell(2, 1);
    w->cmdSave->click();
    QCOMPARE(boxes.texts(), QStringList{reqtext::kSaved});
    // The financial window saves at the date of the set and the experience window at today, so the
    // rows are looked for at a different date for each.
    const QDate saved = financial ? kWindowsD1 : QDate::currentDate();
    QStringList rows;
    QSqlQuery q(cnVEK().database());
    // Selecting by tag and date without the class brings up a row written for a class that should
    // have been left out, so the comparison catches extra rows as well as missing ones.
    q.prepare(QStringLiteral("SELECT nfkCntrClassId, nParam1, nParam2, nParam3 FROM regFinExpReq WHERE "
                             "nReqTag = ? AND dWef_date = ? ORDER BY nfkCntrClassId"));
    q.addBindValue(tag);
    q.addBindValue(sqlDate(saved));
    QVERIFY(q.exec());
    while (q.next())
        rows << QStringLiteral("%1: %2 %3 %4")
                    .arg(q.value(0).toString(), num(q.value(1)), num(q.value(2)), num(q.value(3)));
    QCOMPARE(rows, stored);
}

// Two clerks, one set: the window read type 1's set of 01/01/2024 and began editing (Edit, or New,
// which for the experience window and for New dates it today) or asked to delete it; clerk 1 saved
// the set of that date on his own connection meanwhile. Save (or Delete) is refused in one box
// that names the set and asks whether to read again; clerk 1's figures stay and no cell the clerk
// did not touch is written back. No keeps what was typed; Yes shows the stored set, viewing, and
// the clerk's saves after that land.
void TestRequirementWindows::aStaleSaveOrDeleteOfASetIsOneBoxAndReadsAgainOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("action"); // edit, new or delete
    QTest::addColumn<int>("answer");
    const QString fin = QStringLiteral("frmFinReq");
    const QString exp = QStringLiteral("frmExpReq");
    // Today's set does not exist yet when the window starts editing. The clash is a set that
    // appeared meanwhile, not one whose rows were changed.
    QTest::newRow("experience: Edit dated the set today, another clerk saved today's set, No")
        << exp << "edit" << int(vb::No);
    QTest::newRow("experience: Edit dated the set today, another clerk saved today's set, Yes")
        << exp << "edit" << int(vb::Yes);
    QTest::newRow("financial: New dated the set today, another clerk saved today's set, Yes")
        << fin << "new" << int(vb::Yes);
    // Here the set was there when the window read it, and another clerk then changed a figure in
    // it.
    QTest::newRow("financial: Edit at the set's own date, another clerk changed a cell, No")
        << fin << "edit" << int(vb::No);
    QTest::newRow("financial: Edit at the set's own date, another clerk changed a cell, Yes")
        << fin << "edit" << int(vb::Yes);
    QTest::newRow("financial: Delete of a set another clerk changed, Yes") << fin << "delete" << int(vb::Yes);
    QTest::newRow("experience: Delete of a set another clerk changed, No") << exp << "delete" << int(vb::No);
}

void TestRequirementWindows::aStaleSaveOrDeleteOfASetIsOneBoxAndReadsAgainOnlyWhenAsked()
{
    QFETCH(QString, window);
    QFETCH(QString, action);
    QFETCH(int, answer);
    const bool financial = window == QLatin1String("frmFinReq");
    const ReqTag tag = financial ? ReqTag::Financial : ReqTag::Experience;
    const QDate today = QDate::currentDate();
    // The date the clerk's save (or delete) writes: the set's own, unless Edit or New dated it today.
    const QDate date = action == QLatin1String("new") || (action == QLatin1String("edit") && !financial)
                           ? today
                           : kWindowsD1;
    // The second figure, 3500000, is the one clerk 1 raises to 3600000. The two values tell later
    // whose figure is stored and shown.
    seedRequirement(QStringLiteral("LOC1"), 1, 1, int(tag), kWindowsD1, 5, 3500000, 30,
                    QStringLiteral("USD"));
    Messages boxes;
    auto w = openWindow<RequirementWindow>(window);
    QVERIFY(w);
    // The financial window formats a cell when it is left, and the experience window keeps the
    // text as typed.
    const QString typed = financial ? QStringLiteral("777.00") : QStringLiteral("777");
    if (action != QLatin1String("delete")) {
        (action == QLatin1String("new") ? w->cmdNew : w->cmdEdit)->click();
        QCOMPARE(w->dtpEffDate->date(), date);
        // Row 3, column 3 is the third figure of class 2, which neither the stored set nor clerk
        // 1's has. A row of class 2 in the table can therefore come only from this window.
        typeIntoCell(w->msfGrid, w->txtHidden, 3, 3, QStringLiteral("777"));
        w->msfGrid->setCurrentCell(2, 1);
        QCOMPARE(w->msfGrid->textMatrix(3, 3), typed);
    }
    // Clerk 1 saves that date's set with class 1's second figure changed.
    auto clerk1 = extraConnection(QStringLiteral("clerk1"));
    RequirementStore theirs(*clerk1);
    // The other store reads the set before saving, in the order a window does, so his save is made
    // on figures he has read.
    QVERIFY(theirs.latestSet(tag, 1));
    // Only class 1 is handed over. The save runs under another location, LOC2, and the name
    // CLERK1, which the message to the first clerk has to show.
    QVERIFY(theirs.save(tag, 1, date, QStringLiteral("USD"), {{1, {5, 3600000, 30}}}, QStringLiteral("LOC2"),
                        QStringLiteral("CLERK1"), today));
    // Reads the second figure of one class at the contested date straight from the table. For a
    // class without a row it is null, which is how the test sees that class 2 was not written.
    const auto second = [&](qint64 classId) {
        return sql(QStringLiteral("SELECT nParam2 FROM regFinExpReq WHERE nReqTag = ? AND nfkTypeId = 1 AND "
                                  "nfkCntrClassId = ? AND dWef_date = ?"),
                   {int(tag), classId, sqlDate(date)});
    };

    boxes.clear();
    if (action == QLatin1String("delete")) {
        // Delete asks twice: first whether to delete at all, then whether to read again. The
        // answers are used in this order, so the Yes to the first has to come before the row's own
        // answer.
        boxes.answer(vb::Yes);
        boxes.answer(answer);
        w->cmdDelete->click();
        QCOMPARE(boxes.texts().constFirst(), reqtext::kConfirmDelete);
        QCOMPARE(boxes.count(), 2);
    } else {
        boxes.answer(answer);
        w->cmdSave->click();
        QCOMPARE(boxes.count(), 1);
    }
    const QString words = financial ? QStringLiteral("financial") : QStringLiteral("experience");
    // The text names the user, the kind of requirement, the date of the set and the day of the
    // save. arg() applies to the first part only; the closing question is added after it.
    QCOMPARE(boxes.last().text,
             QStringLiteral(
                 "Another user (CLERK1) saved the %1 requirements of this contractor type dated %2 on %3 "
                 "since you opened it. Nothing was saved.\n\n")
                     .arg(words, date.toString(QStringLiteral("dd/MM/yyyy")),
                          today.toString(QStringLiteral("dd/MM/yyyy"))) +
                 readchecktext::kReadAgain);
    QCOMPARE(boxes.last().buttons, int(vb::YesNo));
    // Clerk 1's figure is still stored, so the window's old 3500000 was not written over it, and
    // the missing row of class 2 shows that the typed 777 did not get in either.
    QCOMPARE(second(1).toDouble(), 3600000.0);
    QVERIFY(second(2).isNull());
    // After No a refused Save leaves the window editing with the typed text. A refused Delete
    // began from viewing, so viewing is what it goes back to.
    if (answer == vb::No) {
        if (action == QLatin1String("delete")) {
            QCOMPARE(buttons(w.get()), QStringLiteral("11100"));
        } else {
            QCOMPARE(buttons(w.get()), QStringLiteral("00011"));
            QCOMPARE(w->msfGrid->textMatrix(3, 3), typed);
        }
        return;
    }
    // Yes: the stored set, viewing.
    QCOMPARE(buttons(w.get()), QStringLiteral("11100"));
    QCOMPARE(w->dtpEffDate->date(), date);
    QCOMPARE(w->msfGrid->textMatrix(2, 2), QStringLiteral("3,600,000.00"));
    // Reading again drops the typed 777: class 2 has no row in the stored set and shows 0.00.
    QCOMPARE(w->msfGrid->textMatrix(3, 3), QStringLiteral("0.00"));
    // His own saves land now, one after the other.
    for (const QString& value : {QStringLiteral("777"), QStringLiteral("888")}) {
        boxes.clear();
        w->cmdEdit->click();
        // Edit goes back to each window's own rule: the financial one stays at the date it shows
        // and the experience one goes to today, which is the contested date in its Yes row.
        QCOMPARE(w->dtpEffDate->date(), financial ? date : today);
        typeIntoCell(w->msfGrid, w->txtHidden, 3, 3, value);
        w->msfGrid->setCurrentCell(2, 1);
        w->cmdSave->click();
        QCOMPARE(boxes.texts(), QStringList{reqtext::kSaved});
    }
    const QDate last = financial ? date : today;
    QCOMPARE(
        sql(QStringLiteral("SELECT nParam3 FROM regFinExpReq WHERE nReqTag = ? AND nfkCntrClassId = 2 AND "
                           "dWef_date = ?"),
            {int(tag), sqlDate(last)})
            .toDouble(),
        888.0);
    // Class 1 still has clerk 1's 3600000 after both saves, so they carried over the figures read
    // again and not those from before the clash.
    QCOMPARE(
        sql(QStringLiteral("SELECT nParam2 FROM regFinExpReq WHERE nReqTag = ? AND nfkCntrClassId = 1 AND "
                           "dWef_date = ?"),
            {int(tag), sqlDate(last)})
            .toDouble(),
        3600000.0);
}

void TestRequirementWindows::aTypeChangeWhileEditingAsksFirst()
{
    seedRequirement(QStringLiteral("LOC1"), 1, 1, 1, kWindowsD1, 10, 20, 30, QStringLiteral("USD"));
    Messages boxes;
    auto w = openWindow<frmFinReq>(QStringLiteral("frmFinReq"));
    w->cmdEdit->click();
    typeIntoCell(w->msfGrid, w->txtHidden, 2, 1, QStringLiteral("99"));
    // With No, the list goes back to the first type and editing goes on.
    boxes.answer(vb::No);
    chooseType(w->cmbContType, 1);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(w->cmbContType->currentIndex(), 0);
    // The value shows as 99.00 because the list took the focus and the editor wrote its text to
    // the cell. Refusing the change must not lose it.
    QCOMPARE(w->msfGrid->textMatrix(2, 1), QStringLiteral("99.00"));
    QCOMPARE(buttons(w.get()), QStringLiteral("00011"));
    // The boxes were not cleared, so the count reaches 2: one question for each attempt.
    boxes.answer(vb::Yes);
    chooseType(w->cmbContType, 1);
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(buttons(w.get()), QStringLiteral("11100"));
    // The second type has no rows, so the zeros show that its own figures replaced the edited
    // ones. The table still has its one row.
    QCOMPARE(column(w->msfGrid, 1, 2), (QStringList{"0.00", "0.00", "0.00"}));
    QCOMPARE(requirementRows().size(), 1);
}

void TestRequirementWindows::closingWhileEditingIsRefused()
{
    Messages boxes;
    auto w =
        openWindow<frmTypeClassAmountLimitPerContract>(QStringLiteral("frmTypeClassAmountLimitPerContract"));
    // New needs a currency; without one the window would not start editing and there would be
    // nothing to refuse.
    w->dcbCurrency->setCurrentIndex(0);
    w->cmdNew->click();
    // close() returns false when the window turns the request down, and the window must still be
    // on screen afterwards.
    QVERIFY(!w->close());
    QCOMPARE(boxes.texts(),
             QStringList{QStringLiteral("Please cancel or save changes before closing the form")});
    QVERIFY(w->isVisible());
    // Cancel ends the editing, after which the same close() goes through.
    w->cmdCancel->click();
    QVERIFY(w->close());
}

void TestRequirementWindows::aSaveWithoutATypeIsRefused()
{
    // No active main type: nothing to save the set for, and no type id 0 is written.
    exec(QStringLiteral("UPDATE regContrTypes SET cActive = 'N'"));
    Messages boxes;
    auto w = openWindow<frmExpReq>(QStringLiteral("frmExpReq"));
    QCOMPARE(w->cmbContType->count(), 0);
    // Edit is allowed without a type; the check comes at Save, which leaves the window editing.
    w->cmdEdit->click();
    w->cmdSave->click();
    QCOMPARE(boxes.texts(),
             QStringList{QStringLiteral("Please select the contractor type before proceeding")});
    QCOMPARE(buttons(w.get()), QStringLiteral("00011"));
    QVERIFY(requirementRows().isEmpty());
}

void TestRequirementWindows::theKeyFilterRefusesAllButDigits_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("key");
    // The same message comes under different titles: the financial window uses "Data Error" and
    // the other two the name of the system.
    QTest::addColumn<QString>("title"); // empty: no message
    const QString system = QStringLiteral("VEK Registration System");
    const struct
    {
        const char* name;
        const char* window;
        QString title;
    } windows[] = {{"experience", "frmExpReq", system},
                   {"financial", "frmFinReq", QStringLiteral("Data Error")},
                   {"class limits", "frmTypeClassAmountLimitPerContract", system}};
    for (const auto& w : windows) {
        const QString name = QString::fromLatin1(w.window);
        QTest::newRow(QByteArray(w.name) + ": a letter") << name << int(Qt::Key_A) << w.title;
        // The point is refused like a letter, although the cells show decimals: amounts are typed
        // as whole numbers.
        QTest::newRow(QByteArray(w.name) + ": the decimal point") << name << int(Qt::Key_Period) << w.title;
        // Shift, Home and End type no character. They must pass without a message, or ordinary
        // movement in the editor would bring up a box.
        QTest::newRow(QByteArray(w.name) + ": Shift") << name << int(Qt::Key_Shift) << QString();
        QTest::newRow(QByteArray(w.name) + ": Home") << name << int(Qt::Key_Home) << QString();
        QTest::newRow(QByteArray(w.name) + ": End") << name << int(Qt::Key_End) << QString();
    }
}

void TestRequirementWindows::theKeyFilterRefusesAllButDigits()
{
    QFETCH(QString, window);
    QFETCH(int, key);
    QFETCH(QString, title);
    Messages boxes;
    // The three windows are opened as plain QWidget, so their controls are looked up by object
    // name.
    auto w = openWindow<QWidget>(window);
    // Chosen wherever the window has the list, as Edit would otherwise stop at the currency
    // message. The test for null leaves out a window without one.
    if (auto* currency = w->findChild<QComboBox*>(QStringLiteral("dcbCurrency")))
        currency->setCurrentIndex(0);
    w->findChild<QPushButton*>(QStringLiteral("cmdEdit"))->click();
    QCOMPARE(boxes.count(), 0);
    auto* editor = w->findChild<QLineEdit*>(QStringLiteral("txtHidden"));
    QVERIFY(editor->isVisible());
    // setText() goes round the key filter and gives a known text to compare with after the key.
    editor->setText(QStringLiteral("125"));
    QTest::keyClick(editor, Qt::Key(key));
    QCOMPARE(editor->text(), QStringLiteral("125"));
    if (title.isEmpty()) {
        QCOMPARE(boxes.count(), 0);
    } else {
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Please enter only numbers")});
        QCOMPARE(boxes.last().title, title);
    }
    // Digits are taken.
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_7);
    QCOMPARE(editor->text(), QStringLiteral("1257"));
}

void TestRequirementWindows::classLimitsShowTheSetOfThePickedDateByIds()
{
    // The type seeded with N still gets a column here, where the requirement windows list only the
    // active main types.
    seedType(4, QStringLiteral("DREDGING"), 0, QStringLiteral("N"));
    seedLimit(QStringLiteral("LOC1"), 1, 1, kWindowsD1, 500, QStringLiteral("EUR"));
    seedLimit(QStringLiteral("LOC1"), 2, 2, kWindowsD1, 12.5, QStringLiteral("EUR"));
    seedLimit(QStringLiteral("LOC2"), 1, 2, kWindowsD1, 700);
    seedLimit(QStringLiteral("LOC1"), 1, 1, kWindowsD2, 900);
    Messages boxes;
    auto w =
        openWindow<frmTypeClassAmountLimitPerContract>(QStringLiteral("frmTypeClassAmountLimitPerContract"));
    QCOMPARE(boxes.count(), 0);
    FlexGrid* g = w->msfGrid;
    QCOMPARE(g->textMatrix(0, 0), QStringLiteral("CLASS"));
    QCOMPARE((QStringList{g->textMatrix(0, 1), g->textMatrix(0, 2), g->textMatrix(0, 3)}),
             (QStringList{"BUILDING", "CIVIL", "DREDGING"}));
    // The heading cell carries the type's id. DREDGING stands in column 3 but has id 4, so a
    // column number must not be taken for a type id.
    QCOMPARE(g->cellData(0, 3).toLongLong(), qint64(4));
    QCOMPARE(column(g, 0, 1), (QStringList{"C1", "C2", "C9"}));
    // The location's latest set.
    QCOMPARE(w->dtpEffDate->date(), kWindowsD2);
    // A cell without a stored limit is blank and not 0.00. The difference counts, because an
    // entered 0 is stored and a blank is not.
    QCOMPARE(column(g, 1, 1), (QStringList{"900.00", "", ""}));
    QCOMPARE(w->dcbCurrency->currentText(), QStringLiteral("USD"));
    // An older set shows as it was stored; another location's row does not show.
    pickDate(w->dtpEffDate, kWindowsD1);
    QCOMPARE(column(g, 1, 1), (QStringList{"500.00", "", ""}));
    QCOMPARE(column(g, 2, 1), (QStringList{"", "12.50", ""}));
    QCOMPARE(w->dcbCurrency->currentText(), QStringLiteral("EUR"));
    // A date without rows empties the grid and keeps the currency.
    pickDate(w->dtpEffDate, kD3);
    QCOMPARE(column(g, 1, 1), (QStringList{"", "", ""}));
    QCOMPARE(w->dcbCurrency->currentText(), QStringLiteral("EUR"));
}

void TestRequirementWindows::classLimitSaveWritesTheEnteredCells()
{
    seedFactor(1, 1, 10, 20, 30);
    // A later set at another location. It must not stop Edit at LOC1, since limits are kept for
    // each location on its own.
    seedLimit(QStringLiteral("LOC2"), 1, 1, kD3, 700);
    seedLimit(QStringLiteral("LOC1"), 2, 2, kWindowsD2, 12.5);
    Messages boxes;
    auto w =
        openWindow<frmTypeClassAmountLimitPerContract>(QStringLiteral("frmTypeClassAmountLimitPerContract"));
    FlexGrid* g = w->msfGrid;
    // The stored 12.5 is saved as 13 by Edit; the empty first cell, where the editor opened,
    // stores nothing.
    w->cmdEdit->click();
    QCOMPARE(buttons(w.get()), QStringLiteral("00011"));
    QVERIFY(!w->dtpEffDate->isEnabled());
    QVERIFY(w->txtHidden->isVisible());
    w->cmdSave->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Transaction completed successfuly")});
    QCOMPARE(g->textMatrix(1, 1), QString());
    QCOMPARE(limitRows(), (QStringList{QStringLiteral("LOC1 2/2/2024-06-01 USD 13"),
                                       QStringLiteral("LOC2 1/1/2024-09-01 USD 700")}));

    // New at a later date: an entered cell, one entered and left empty, one holding the editor
    // at Save, the rest never entered. Only the typed amount and a typed 0 are stored.
    exec(QStringLiteral("DELETE FROM regClassLimit WHERE cpLocCode = 'LOC1'"));
    exec(QStringLiteral("DELETE FROM regFinExpReq"));
    // Picking the date loads it again: LOC1 has no rows there, so the grid starts blank and the
    // currency stays.
    pickDate(w->dtpEffDate, kD3);
    boxes.clear();
    w->cmdNew->click();
    QCOMPARE(boxes.count(), 0);
    typeIntoCell(g, w->txtHidden, 1, 1, QStringLiteral("1500"));
    // Goes into cell (2,1) and leaves it again without typing. Merely passing through a cell must
    // leave it blank.
    g->setCurrentCell(2, 1);
    typeIntoCell(g, w->txtHidden, 1, 2, QStringLiteral("0"));
    g->setCurrentCell(2, 2);
    QCOMPARE(g->textMatrix(1, 1), QStringLiteral("1,500.00"));
    QCOMPARE(g->textMatrix(2, 1), QString());
    QCOMPARE(g->textMatrix(1, 2), QStringLiteral("0.00"));
    // Cell (2,2) still has the editor when Save is clicked, so Save itself has to take its text. A
    // single blank counts as nothing entered.
    w->txtHidden->setText(QStringLiteral(" "));
    w->cmdSave->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Transaction completed successfuly")});
    QCOMPARE(g->textMatrix(2, 2), QString());
    // Column 2, row 1 is type 2 with class 1, stored as 2/1. The typed 0 has its row, while the
    // two blank cells have none.
    QCOMPARE(limitRows(), (QStringList{QStringLiteral("LOC1 1/1/2024-09-01 USD 1500"),
                                       QStringLiteral("LOC1 2/1/2024-09-01 USD 0"),
                                       QStringLiteral("LOC2 1/1/2024-09-01 USD 700")}));
    // A cell showing 1,500.00 that Edit passes through keeps its amount.
    boxes.clear();
    w->cmdEdit->click();
    // Moving away and back makes the editor open on a filled cell, which is where a grouped text
    // could be misread.
    g->setCurrentCell(1, 2);
    g->setCurrentCell(1, 1);
    // The editor opens with the digits its check takes, not the grouped text the cell shows.
    QCOMPARE(w->txtHidden->text(), QStringLiteral("1500"));
    w->cmdSave->click();
    QCOMPARE(g->textMatrix(1, 1), QStringLiteral("1,500.00"));
    QCOMPARE(limitRows().first(), QStringLiteral("LOC1 1/1/2024-09-01 USD 1500"));
    // The requirements follow the limits just saved.
    QCOMPARE(requirementRows(),
             (QStringList{QStringLiteral("LOC1 1/1/1/2024-09-01 USD 150000000 300000000 450000000"),
                          QStringLiteral("LOC1 2/1/1/2024-09-01 USD 0 0 0")}));
}

void TestRequirementWindows::classLimitRefusals()
{
    seedLimit(QStringLiteral("LOC1"), 1, 1, kWindowsD2, 10, QStringLiteral("EUR"));
    Messages boxes;
    auto w =
        openWindow<frmTypeClassAmountLimitPerContract>(QStringLiteral("frmTypeClassAmountLimitPerContract"));
    // New at a date with rows.
    w->cmdNew->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Data Already exist.New record creation fails")});
    QCOMPARE(boxes.last().title, QStringLiteral("VEK Registration System"));
    // A later set at the location: the picker and the grid stay.
    pickDate(w->dtpEffDate, kWindowsD1);
    // A marker no reload would produce. If it is still there after the refusal, the grid was not
    // filled again.
    w->msfGrid->setTextMatrix(1, 1, QStringLiteral("shown"));
    // Here the picker stays where the user put it, while the requirement windows move it to the
    // later date and back.
    for (QPushButton* b : {w->cmdNew, w->cmdEdit}) {
        boxes.clear();
        b->click();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("ClassLimit already defined for later date")});
        QCOMPARE(w->dtpEffDate->date(), kWindowsD1);
        QCOMPARE(w->msfGrid->textMatrix(1, 1), QStringLiteral("shown"));
        QCOMPARE(buttons(w.get()), QStringLiteral("11100"));
    }
    // No currency.
    pickDate(w->dtpEffDate, kD3);
    w->dcbCurrency->setCurrentIndex(-1);
    for (QPushButton* b : {w->cmdNew, w->cmdEdit}) {
        boxes.clear();
        b->click();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Select the currency before proceeding")});
        QCOMPARE(buttons(w.get()), QStringLiteral("11100"));
    }
}

void TestRequirementWindows::aFailingDerivationKeepsTheEdits()
{
    seedFactor(9, 2, 5, 40, 25);
    // Nothing stops the limit from being stored; it is the requirement worked out from it that the
    // table refuses.
    refuseRows(QStringLiteral("regFinExpReq"), QStringLiteral("nfkCntrClassId"), 9);
    Messages boxes;
    auto w =
        openWindow<frmTypeClassAmountLimitPerContract>(QStringLiteral("frmTypeClassAmountLimitPerContract"));
    w->dcbCurrency->setCurrentIndex(0);
    w->cmdNew->click();
    // Row 3 is class 9 and column 2 is type 2, the pair the factor was seeded for.
    typeIntoCell(w->msfGrid, w->txtHidden, 3, 2, QStringLiteral("40"));
    w->cmdSave->click();
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("refused by the test")),
             qPrintable(boxes.last().text));
    QCOMPARE(buttons(w.get()), QStringLiteral("00011"));
    QCOMPARE(w->msfGrid->textMatrix(3, 2), QStringLiteral("40.00"));
    // The limit is gone along with its requirement: both are written in one transaction, so the
    // failure of the second takes back the first.
    QVERIFY(limitRows().isEmpty());
    QVERIFY(requirementRows().isEmpty());
}

// A limit typed key by key into the class-limit editor as the clerk writes it, with its grouping: the
// editor's length counts the digits, not the commas, so a limit of ten digits fits whole, is taken
// as a number and stored; an eleventh digit is not taken.
void TestRequirementWindows::aLimitTypedWithItsGroupingFitsTheEditor_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pasted"); // else typed key by key
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    // Ten digits and three commas make 13 characters, so an editor that stopped at ten characters
    // would cut this limit short.
    QTest::newRow("ten digits grouped") << "1,234,567,890" << false << "1,234,567,890.00"
                                        << "1234567890";
    // A paste brings the whole text in at once, so the length has to be judged on the complete
    // text and not key by key.
    QTest::newRow("ten digits grouped, pasted") << "1,234,567,890" << true << "1,234,567,890.00"
                                                << "1234567890";
    QTest::newRow("ten digits") << "1234567890" << false << "1,234,567,890.00"
                                << "1234567890";
    QTest::newRow("seven digits grouped") << "1,500,000" << false << "1,500,000.00"
                                          << "1500000";
    // The eleventh key is dropped without a box and the first ten digits stay: 12345678901 becomes
    // 1234567890.
    QTest::newRow("an eleventh digit is not taken") << "12345678901" << false << "1,234,567,890.00"
                                                    << "1234567890";
}

void TestRequirementWindows::aLimitTypedWithItsGroupingFitsTheEditor()
{
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    Messages boxes;
    auto w =
        openWindow<frmTypeClassAmountLimitPerContract>(QStringLiteral("frmTypeClassAmountLimitPerContract"));
    w->dcbCurrency->setCurrentIndex(0);
    w->cmdNew->click();
    // Making the cell current opens the editor in it.
    w->msfGrid->setCurrentCell(1, 1);
    QVERIFY(w->txtHidden->isVisible());
    w->txtHidden->setFocus();
    if (pasted) {
        // Goes through the clipboard and Ctrl+V, the way a user pastes, so the editor's own
        // handling of keys and pasted text is tested.
        QApplication::clipboard()->setText(typed);
        QTest::keyClick(w->txtHidden, Qt::Key_V, Qt::ControlModifier);
    } else {
        // Typed one key at a time, the text passes through halfway forms such as "1,", which the
        // editor must accept as well.
        QTest::keyClicks(w->txtHidden, typed);
    }
    // Leaving the cell has the text checked and formatted. No box may have come up by then,
    // neither for the commas nor for the eleventh digit.
    w->msfGrid->setCurrentCell(2, 1);
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(w->msfGrid->textMatrix(1, 1), shown);
    w->cmdSave->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Transaction completed successfuly")});
    // The ids are read from the grid's headings and the date and currency from the controls, so
    // the expected row follows what the window shows.
    QCOMPARE(limitRows(), QStringList{QStringLiteral("LOC1 %1/%2/%3 %4 %5")
                                          .arg(w->msfGrid->cellData(0, 1).toLongLong())
                                          .arg(w->msfGrid->rowData(1).toLongLong())
                                          .arg(w->dtpEffDate->date().toString(Qt::ISODate),
                                               w->dcbCurrency->currentText(), stored)});
}

// New while no currency exists to choose: the window says which table holds the currencies and
// where the README shows how to fill it; with currencies it asks for one to be chosen, and one added
// while the window is open is offered at the next New.
void TestRequirementWindows::newWithoutACurrencySaysWhatToFill()
{
    // Emptied before the window opens, so its list starts with nothing to choose.
    exec(QStringLiteral("DELETE FROM regCurrMast"));
    Messages boxes;
    auto w =
        openWindow<frmTypeClassAmountLimitPerContract>(QStringLiteral("frmTypeClassAmountLimitPerContract"));
    QCOMPARE(w->dcbCurrency->count(), 0);
    w->cmdNew->click();
    QCOMPARE(boxes.texts(), QStringList{classlimittext::kNoCurrency});
    QCOMPARE(boxes.last().title, QStringLiteral("VEK Registration System"));
    // The message must name the table, the column and the section to read; the loop reports which
    // of the three is missing.
    for (const char* named :
         {"regCurrMast", "pvCurrId", "What a new office fills before its first application"})
        QVERIFY2(classlimittext::kNoCurrency.contains(QLatin1String(named)), named);
    QCOMPARE(buttons(w.get()), QStringLiteral("11100"));
    exec(QStringLiteral("INSERT INTO regCurrMast (pvCurrId) VALUES ('TZS')"));
    boxes.clear();
    // New fills the list again, so the currency added meanwhile is there. It is offered but not
    // selected, and the message changes to asking for a choice.
    w->cmdNew->click();
    QCOMPARE(boxes.texts(), QStringList{classlimittext::kSelectCurrency});
    QCOMPARE(w->dcbCurrency->count(), 1);
    w->dcbCurrency->setCurrentIndex(0);
    boxes.clear();
    w->cmdNew->click();
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(buttons(w.get()), QStringLiteral("00011"));
}

void TestRequirementWindows::classLimitDeleteShowsTheLatestRemainingSet()
{
    seedFactor(1, 1, 10, 20, 30);
    seedLimit(QStringLiteral("LOC1"), 1, 1, kWindowsD1, 10);
    seedLimit(QStringLiteral("LOC1"), 1, 1, kWindowsD2, 20);
    // Same date at another location. It has to remain, because this delete keeps to the signed-in
    // location, unlike the one in the requirement windows.
    seedLimit(QStringLiteral("LOC2"), 1, 1, kWindowsD2, 30);
    seedRequirement(QStringLiteral("LOC1"), 1, 1, 1, kWindowsD2, 1, 2, 3);
    Messages boxes;
    auto w =
        openWindow<frmTypeClassAmountLimitPerContract>(QStringLiteral("frmTypeClassAmountLimitPerContract"));
    boxes.answer(vb::Yes);
    w->cmdDelete->click();
    QCOMPARE(boxes.texts(), (QStringList{QStringLiteral("Do you want to delete this record?"),
                                         QStringLiteral("Record deleted successfuly")}));
    QCOMPARE(limitRows(), (QStringList{QStringLiteral("LOC1 1/1/2024-01-01 USD 10"),
                                       QStringLiteral("LOC2 1/1/2024-06-01 USD 30")}));
    QCOMPARE(requirementRows().size(), 1); // derived requirements stay
    // After the delete the window goes to the latest set LOC1 still has, 10 at kWindowsD1, and
    // does not stay at the emptied date.
    QCOMPARE(w->dtpEffDate->date(), kWindowsD1);
    QCOMPARE(w->msfGrid->textMatrix(1, 1), QStringLiteral("10.00"));
    // At a date without rows Delete only reports that there is nothing to delete and asks no
    // question.
    pickDate(w->dtpEffDate, kD3);
    boxes.clear();
    w->cmdDelete->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("There are no records to delete")});
}

void TestRequirementWindows::directorsGridNumbersSubTypesAndPlacesStoredRowsByType()
{
    // Added out of order on purpose: the grid lists Piling, id 4, before Bridges, id 5, so sub
    // types follow their ids and neither their names nor the order of entry. The numbering starts
    // again at 1 under each main type.
    seedType(5, QStringLiteral("Bridges"), 1);
    seedType(4, QStringLiteral("Piling"), 1);
    seedQualification(3, QStringLiteral("Diploma"));
    seedQualification(4, QStringLiteral("PhD"), QStringLiteral("LOC2"));
    // Stored in another order than the grid's.
    seedDirQualification(QStringLiteral("LOC1"), 3, kWindowsD1, 3);
    seedDirQualification(QStringLiteral("LOC1"), 5, kWindowsD1, 2);
    seedDirQualification(QStringLiteral("LOC1"), 1, kWindowsD1, 1);
    seedDirQualification(QStringLiteral("LOC2"), 4, kWindowsD1, 1);
    Messages boxes;
    auto w = openWindow<frmMinTechQlfDirector>(QStringLiteral("frmMinTechQlfDirector"));
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(w->msfGrid->textMatrix(0, 1), QStringLiteral("Minimum Technical Qualification"));
    QCOMPARE(column(w->msfGrid, 0, 1),
             (QStringList{"BUILDING", "  1 ) Piling", "  2 ) Bridges", "CIVIL", "  1 ) ROADS"}));
    // The qualification of type 4 is stored at LOC2 only, so Piling stays blank at LOC1. The other
    // rows find their type by id, whatever order they were stored in.
    QCOMPARE(column(w->msfGrid, 1, 1), (QStringList{"BSc", "", "MSc", "", "Diploma"}));
    // The list holds every location's qualifications (PhD saved last at LOC2) and a blank to clear
    // a cell.
    QCOMPARE(w->cmb1->count(), 5);
    QVERIFY(w->cmb1->findText(QStringLiteral("PhD")) > 0);
    QCOMPARE(buttons(w.get()), QStringLiteral("100"));
}

void TestRequirementWindows::directorsEditIsRefusedBeforeTheLatestDate()
{
    seedDirQualification(QStringLiteral("LOC1"), 1, kWindowsD2, 2);
    Messages boxes;
    auto w = openWindow<frmMinTechQlfDirector>(QStringLiteral("frmMinTechQlfDirector"));
    // The earlier date has no set, so the cell is blank before Edit is tried.
    pickDate(w->dtpEffDate, kWindowsD1);
    QCOMPARE(w->msfGrid->textMatrix(1, 1), QString());
    w->cmdEdit->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Qualification already defined for later date")});
    // The refusal takes the user to the later date and shows its set, unlike the class-limit
    // window, which stays where it is.
    QCOMPARE(w->dtpEffDate->date(), kWindowsD2);
    QCOMPARE(w->msfGrid->textMatrix(1, 1), QStringLiteral("MSc"));
    QCOMPARE(buttons(w.get()), QStringLiteral("100"));
}

void TestRequirementWindows::directorsSaveInsertsUpdatesAndDeletes()
{
    seedDirQualification(QStringLiteral("LOC1"), 1, kWindowsD2, 1);
    seedDirQualification(QStringLiteral("LOC1"), 2, kWindowsD2, 1);
    // An earlier set of the type whose later entry is cleared below. Only the row at the date
    // being edited may go.
    seedDirQualification(QStringLiteral("LOC1"), 2, kWindowsD1, 1);
    Messages boxes;
    auto w = openWindow<frmMinTechQlfDirector>(QStringLiteral("frmMinTechQlfDirector"));
    w->cmdEdit->click();
    QCOMPARE(buttons(w.get()), QStringLiteral("011"));
    // The date can still be changed while editing here, where the class-limit window and New in
    // the financial window switch the picker off.
    QVERIFY(w->dtpEffDate->isEnabled());
    QVERIFY(w->cmb1->isVisible());
    // Rows: BUILDING, CIVIL, ROADS. BUILDING to MSc, CIVIL cleared, ROADS to BSc.
    w->cmb1->setCurrentIndex(w->cmb1->findText(QStringLiteral("MSc")));
    w->msfGrid->setCurrentCell(2, 1);
    // Index 0 is the blank entry, which clears the cell.
    w->cmb1->setCurrentIndex(0);
    w->msfGrid->setCurrentCell(3, 1);
    w->cmb1->setCurrentIndex(w->cmb1->findText(QStringLiteral("BSc")));
    w->cmdSave->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Transaction completed successfuly")});
    QCOMPARE(buttons(w.get()), QStringLiteral("100"));
    // One save does all three: type 1 is updated from 1 to 2, type 2 loses its row at the date but
    // keeps the earlier one, and type 3 gets a new row.
    QCOMPARE(dirQualificationRows(),
             (QStringList{QStringLiteral("LOC1 1/2024-06-01 2"), QStringLiteral("LOC1 2/2024-01-01 1"),
                          QStringLiteral("LOC1 3/2024-06-01 1")}));
    QCOMPARE(column(w->msfGrid, 1, 1), (QStringList{"MSc", "", "BSc"}));
}

void TestRequirementWindows::directorsDateChangeWhileEditingAsksFirst()
{
    seedDirQualification(QStringLiteral("LOC1"), 1, kWindowsD1, 1);
    Messages boxes;
    auto w = openWindow<frmMinTechQlfDirector>(QStringLiteral("frmMinTechQlfDirector"));
    w->cmdEdit->click();
    w->cmb1->setCurrentIndex(w->cmb1->findText(QStringLiteral("MSc")));
    // Leaves the cell, so the choice is in the grid before the date is changed.
    w->msfGrid->setCurrentCell(2, 1);
    boxes.answer(vb::No);
    pickDate(w->dtpEffDate, kWindowsD2);
    QCOMPARE(boxes.count(), 1);
    // No puts the date back and keeps the choice made, so nothing has to be entered again.
    QCOMPARE(w->dtpEffDate->date(), kWindowsD1);
    QCOMPARE(w->msfGrid->textMatrix(1, 1), QStringLiteral("MSc"));
    // Yes shows the other date's set, still editing; Save writes there.
    boxes.answer(vb::Yes);
    pickDate(w->dtpEffDate, kWindowsD2);
    QCOMPARE(w->msfGrid->textMatrix(1, 1), QString());
    QCOMPARE(buttons(w.get()), QStringLiteral("011"));
    // The list is still on row 2, CIVIL, so this choice is for type 2 and not for the BUILDING row
    // changed earlier.
    w->cmb1->setCurrentIndex(w->cmb1->findText(QStringLiteral("MSc")));
    w->cmdSave->click();
    // The MSc chosen for type 1 before the Yes was dropped, so its row still has 1. The new row is
    // type 2 at the second date.
    QCOMPARE(dirQualificationRows(),
             (QStringList{QStringLiteral("LOC1 1/2024-01-01 1"), QStringLiteral("LOC1 2/2024-06-01 2")}));
}

// A limit whose derived requirement does not fit its column: Save says so in words, naming the type,
// the class and the requirement, and writes nothing, on either engine; the typing stays for a
// smaller limit, whose Save then lands.
void TestRequirementWindows::aLimitWhoseRequirementDoesNotFitIsRefusedInWords()
{
    // With a factor of 100 the first requirement is the limit times 1,000,000, which makes the
    // edge of the column easy to hit.
    seedFactor(1, 1, 100, 20, 30);
    // A requirement already stored at the date. It must stay as it is after the refusal and be
    // replaced after the save that lands.
    seedRequirement(QStringLiteral("LOC1"), 1, 1, 1, kD3, 1, 2, 3);
    const QStringList requirements = requirementRows();
    Messages boxes;
    auto w =
        openWindow<frmTypeClassAmountLimitPerContract>(QStringLiteral("frmTypeClassAmountLimitPerContract"));
    pickDate(w->dtpEffDate, kD3);
    w->dcbCurrency->setCurrentIndex(0);
    w->cmdNew->click();
    // 100,000,000 times 100 times 10,000 is 100,000,000,000,000, which has 15 digits where the
    // message allows 14.
    typeIntoCell(w->msfGrid, w->txtHidden, 1, 1, QStringLiteral("100000000"));
    w->cmdSave->click();
    QCOMPARE(boxes.texts(),
             QStringList{classlimittext::kRequirementTooLarge.arg(
                 QStringLiteral("BUILDING"), QStringLiteral("C1"), classlimittext::kFinancial.at(0),
                 QStringLiteral("100,000,000,000,000.00"), QStringLiteral("14"))});
    QCOMPARE(buttons(w.get()), QStringLiteral("00011"));
    // The limit itself is an acceptable amount and is formatted like any other; only the figure
    // worked out from it is too large.
    QCOMPARE(w->msfGrid->textMatrix(1, 1), QStringLiteral("100,000,000.00"));
    QVERIFY(limitRows().isEmpty());
    QCOMPARE(requirementRows(), requirements);

    boxes.clear();
    // One less gives 99,999,999,000,000, which has 14 digits, the largest whole limit that fits
    // with this factor.
    typeIntoCell(w->msfGrid, w->txtHidden, 1, 1, QStringLiteral("99999999"));
    w->cmdSave->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Transaction completed successfuly")});
    // The first figure uses factor 100 and the others 20 and 30: 99999999 times 200,000 is
    // 19,999,999,800,000 and times 300,000 is 29,999,999,700,000. The currency is read from the
    // list, because the test took its first entry without naming it.
    QCOMPARE(
        requirementRows(),
        QStringList{QStringLiteral("LOC1 1/1/1/2024-09-01 %1 99999999000000 19999999800000 29999999700000")
                        .arg(w->dcbCurrency->currentText())});
}

// The test class is declared in this source file and not in a header, so its moc output has to be
// included at the end for Q_OBJECT to link.
VEK_TEST_MAIN(TestRequirementWindows)
#include "tst_requirementwindows.moc"
