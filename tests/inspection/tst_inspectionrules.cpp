// The inspection grids' cell rules: blanks, numbers read by their leading number, the letter
// codes, the office condition compared exactly, and the safety-gear stamps.
#include "TestSupport.h"
#include "inspection/InspectionRules.h"

using namespace vek;

// Runs checkInspectionCell over a table of typed cells, walks inspectionCellRules grid by grid
// with a blank, and compares safetyGearStamps with a fixed list. The check takes the cell's value
// by reference and may rewrite it, so one call yields both the refusal and the value to keep. The
// grid travels as a column of the test tables, which is why the enum is made a metatype: Qt Test
// stores row data by metatype and QFETCH takes it out under the same type. A rule added to a grid
// is picked up by the blank test, whose expected count must then be raised.
Q_DECLARE_METATYPE(vek::InspectionGrid)

class TestInspectionRules : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name plus _data: the _data slot fills the
    // table, then the test runs once per row.
    void cell_data();
    void cell();
    void everyCheckedColumnRefusesABlank_data();
    void everyCheckedColumnRefusesABlank();
    void safetyGearStampsFillTheHiddenColumns();
};

// A row is either accepted (empty message, and the value the cell must hold afterwards) or refused
// (the exact message, and an invalid QVariant that cell() does not look at).
void TestInspectionRules::cell_data()
{
    QTest::addColumn<InspectionGrid>("grid");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<QVariant>("kept");

    const auto eqp = InspectionGrid::Equipment;
    // 12abc gives 12. Text with no leading number, as in the next row, gives 0, and 0 passes
    // because the bound refuses just what lies below zero.
    QTest::newRow("quantity 12abc reads 12") << eqp << "nActualQty"
                                             << "12abc"
                                             << "" << QVariant(12.0);
    QTest::newRow("quantity abc reads 0") << eqp << "nActualQty"
                                          << "abc"
                                          << "" << QVariant(0.0);
    QTest::newRow("quantity -1 refused") << eqp << "nActualQty"
                                         << "-1"
                                         << "Actual Quantity cannot be less than zero" << QVariant();
    // Blanks must be caught before the text is read as a number; read first, the three spaces
    // would give 0 and be accepted as abc is.
    QTest::newRow("quantity of blanks refused") << eqp << "nActualQty"
                                                << "   "
                                                << "Actual Quantity cannot be blank" << QVariant();
    // The code is trimmed and put in capitals before it is compared, and the cell keeps that form:
    // " g " becomes G.
    QTest::newRow("equipment condition in small letters") << eqp << "vEqpCond"
                                                          << " g "
                                                          << "" << QVariant("G");
    QTest::newRow("equipment condition X") << eqp << "vEqpCond"
                                           << "X"
                                           << "Enter only G/B" << QVariant();
    QTest::newRow("verified Y and a blank") << eqp << "cVerified"
                                            << "Y "
                                            << "" << QVariant("Y");
    // A letter code must be the whole text: YN is refused although it starts with a valid letter,
    // unlike a number, which may have other text after it.
    QTest::newRow("seen two letters") << eqp << "cSeen"
                                      << "YN"
                                      << "Enter only Y/N" << QVariant();
    QTest::newRow("estimated age negative")
        << eqp << "nEqpEstage"
        << "-3"
        << "Estimated Age of Equipment cannot be less than zero" << QVariant();
    QTest::newRow("working or grounded") << eqp << "cWorkGrd"
                                         << "w"
                                         << "" << QVariant("W");
    // Y is refused when typed into the equipment grid, yet it is what the safety-gear stamps put
    // into this same column.
    QTest::newRow("working or grounded Y") << eqp << "cWorkGrd"
                                           << "Y"
                                           << "Enter only W/G" << QVariant();
    // An empty cell is accepted here because the column has no rule; a column with one refuses a
    // blank, as the blank test below proves.
    QTest::newRow("remarks are free") << eqp << "vRemarks"
                                      << ""
                                      << "" << QVariant("");
    const auto office = InspectionGrid::Office;
    QTest::newRow("office condition exact G") << office << "vEqpcond"
                                              << "G"
                                              << "" << QVariant("G");
    // The equipment grid turns g into G, this one refuses it. Sharing the equipment grid's
    // capitalising step with the office grid would break this row.
    QTest::newRow("office condition small g refused") << office << "vEqpcond"
                                                      << "g"
                                                      << "Enter (B)ad/(G)ood only" << QVariant();
    // The fraction has to survive until the comparison: cut to a whole number first, -0.5 would
    // become 0 and pass.
    QTest::newRow("office size below zero") << office << "nActualSize"
                                            << "-0.5"
                                            << "Actual size cannot be lessthan zero" << QVariant();
    QTest::newRow("office rooms blank") << office << "nActualRooms"
                                        << ""
                                        << "Actual Rooms cannot be blank" << QVariant();
    // The comma is skipped as a thousands separator, so the result is 1500; a reader stopping at
    // the comma would give 1.
    QTest::newRow("office rooms 1,500") << office << "nActualRooms"
                                        << "1,500"
                                        << "" << QVariant(1500.0);
    const auto staff = InspectionGrid::Staff;
    QTest::newRow("staff proof of employment blank") << staff << "vEmpProof"
                                                     << " "
                                                     << "Proof of Employment cannot be blank" << QVariant();
    QTest::newRow("staff work permit (SO) n") << staff << "cWPSO"
                                              << "n"
                                              << "" << QVariant("N");
    QTest::newRow("staff seen proof X") << staff << "vSP"
                                        << "X"
                                        << "Enter only Y/N" << QVariant();
    const auto gear = InspectionGrid::SafetyGear;
    QTest::newRow("safety gear age -2") << gear << "nEqpActage"
                                        << "-2"
                                        << "Actual Age of Equipment cannot be less than zero" << QVariant();
    // The rules go by grid and column together: vEqpCond takes G or B in the equipment grid, while
    // here Q is kept as typed.
    QTest::newRow("safety gear condition is not checked") << gear << "vEqpCond"
                                                          << "Q"
                                                          << "" << QVariant("Q");
    const auto projects = InspectionGrid::Projects;
    QTest::newRow("project quality cleared") << projects << "vProjQuality"
                                             << ""
                                             << "Quality of the project cannot be blank" << QVariant();
    QTest::newRow("project status X") << projects << "vProjStatus"
                                      << "X"
                                      << "Enter only C/O" << QVariant();
    // The status is put in capitals like the other letter codes, so o is kept as O.
    QTest::newRow("project status o") << projects << "vProjStatus"
                                      << "o"
                                      << "" << QVariant("O");
}

void TestInspectionRules::cell()
{
    QFETCH(InspectionGrid, grid);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QVariant, kept);
    QVariant value = typed;
    const std::optional<QString> refusal = checkInspectionCell(grid, field, value);
    // An accepted cell returns no refusal, which value_or turns into the empty string that an
    // accepted row carries as its message.
    QCOMPARE(refusal.value_or(QString()), message);
    if (message.isEmpty()) {
        // Compared as text, so the number 12.0 and the text 12 would count as equal; the type of
        // the kept value is not tested.
        QCOMPARE(value.toString(), kept.toString());
    }
}

void TestInspectionRules::everyCheckedColumnRefusesABlank_data()
{
    QTest::addColumn<InspectionGrid>("grid");
    QTest::addColumn<int>("checked");
    // The number of rules the grid must have. Without it, a rule dropped from the list would just
    // shorten the loop and the test would still pass.
    QTest::newRow("office") << InspectionGrid::Office << 3;
    QTest::newRow("staff") << InspectionGrid::Staff << 8;
    QTest::newRow("equipment") << InspectionGrid::Equipment << 8;
    QTest::newRow("safety gear") << InspectionGrid::SafetyGear << 2;
    QTest::newRow("projects") << InspectionGrid::Projects << 9;
}

void TestInspectionRules::everyCheckedColumnRefusesABlank()
{
    QFETCH(InspectionGrid, grid);
    QFETCH(int, checked);
    QCOMPARE(inspectionCellRules(grid).size(), checked);
    for (const InspectionCellRule& rule : inspectionCellRules(grid)) {
        // A null string, where the rows of cell() try an empty text and spaces. It is made anew
        // for each rule because the check may rewrite it.
        QVariant empty = QString();
        QCOMPARE(checkInspectionCell(grid, rule.field, empty).value_or(QString()), rule.blank);
        // Also proves that the rule has a message at all: with an empty one, the comparison above
        // would pass for a cell that was wrongly accepted.
        QVERIFY2(rule.blank.endsWith(QLatin1String("cannot be blank")), qPrintable(rule.blank));
    }
}

// The stamps are turned into column=value texts and compared as a list, so their order counts as
// well as their values.
void TestInspectionRules::safetyGearStampsFillTheHiddenColumns()
{
    QStringList got;
    for (const auto& [field, value] : safetyGearStamps())
        got << field + QLatin1Char('=') + value.toString();
    QCOMPARE(got, QStringList(
                      {"vEqpCond=G", "cSeen=Y", "cOrigCard=Y", "cVerified=Y", "nEqpEstage=0", "cWorkGrd=Y"}));
}

VEK_TEST_MAIN(TestInspectionRules)
#include "tst_inspectionrules.moc"
