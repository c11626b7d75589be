// The experience conditions: their labels, what the condition window stores of the rows typed
// into it, and what it refuses.

#include "CriteriaFixture.h"

#include "criteria/CriteriaStores.h"
#include "criteria/frmIndExp.h"
#include "masters/GridMaster.h"
#include "platform/db/ReadCheck.h"
#include "platform/ui/FlexGrid.h"

#include <QComboBox>
#include <QLineEdit>

using namespace vek;
using namespace vek::test;
using namespace vek::test::criteria;

namespace {

// Every condition as "loc symbol1 value1 symbol2 value2", by serial number.
QStringList storedConditions()
{
    // Reads the conditions of all locations, so a test also sees rows it expects to be left alone.
    // A condition "> 5" at LOC1 without a second comparison comes out as "LOC1 2 5 0 0".
    QSqlQuery q(cnVEK().database());
    q.exec(QStringLiteral("SELECT cpLocCode, nSymbolID1, nSymbolVal1, nSymbolID2, nSymbolVal2 FROM regIndExp "
                          "ORDER BY npSno"));
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(q.value(0).toString(), num(q.value(1)), num(q.value(2)), num(q.value(3)),
                        num(q.value(4)));
    return out;
}

// Enters a cell as the user does and picks a symbol (0: none) or types a value into its editor.
void enter(frmIndExp* w, int row, int col, const QString& text, qint64 symbol = 0)
{
    // Making the cell current is what brings up its editor, so this has to come before the
    // visibility checks below.
    w->msfGrid->setCurrentCell(row, col);
    // Columns 1 and 3 hold the symbols and use the combo box; columns 2 and 4 hold the values and
    // use the text box.
    if (col == 1 || col == 3) {
        QVERIFY(w->cmb1->isVisible());
        // The symbol is found by the id kept as item data, not by its text. Index -1 leaves the
        // combo without a selection, which stands for no symbol.
        w->cmb1->setCurrentIndex(symbol == 0 ? -1 : w->cmb1->findData(symbol));
    } else {
        QVERIFY(w->txtHidden->isVisible());
        w->txtHidden->setText(text);
    }
}

// The four cells of a row as displayed, with symbols as their signs and not their ids: a stored "2
// 5 0 0" reads ">", "5", "", "". Column 0 is left out.
QStringList gridRow(const FlexGrid* g, int row)
{
    QStringList out;
    for (int c = 1; c <= 4; ++c)
        out << g->textMatrix(row, c);
    return out;
}

} // namespace

// Drives the condition window through its buttons and cells, then compares three things: the
// messages shown, the rows stored and the grid afterwards. Row 0 of the grid is the header, so the
// first condition is in row 1 and an empty list has one row.
class TestConditions : public QObject
{
    Q_OBJECT
private slots:
    // Rows added in initTestCase_data are global test data in Qt: each test runs once for each of
    // them, combined with its own data rows if it has any.
    void initTestCase_data() { addEngines(); }
    void init()
    {
        // Runs before each test and each data row, so the conditions a test finds are those it
        // seeded or typed itself.
        useFreshDatabase();
        signIn();
    }

    // The second symbol decides whether there is a second comparison, not the second value: symbol
    // 0 with value 0 gives "> 5", while kLess with value 0 gives "> 5 and < 0".
    void aConditionReadsAsItsComparisons_data()
    {
        QTest::addColumn<qint64>("symbol1");
        QTest::addColumn<double>("value1");
        QTest::addColumn<qint64>("symbol2");
        QTest::addColumn<double>("value2");
        QTest::addColumn<QString>("label");
        // QTest checks at run time that a value has exactly its column's type, so the 0 must be
        // cast; a plain 0 would be an int.
        QTest::newRow("one comparison") << kGreater << 5.0 << qint64(0) << 0.0 << "> 5";
        QTest::newRow("a value of three digits") << kGreater << 100.0 << qint64(0) << 0.0 << "> 100";
        QTest::newRow("two comparisons") << kGreater << 5.0 << kLess << 10.0 << "> 5 and < 10";
        QTest::newRow("fractions as stored") << kGreater << 2.5 << kLess << 5.0 << "> 2.5 and < 5";
        QTest::newRow("a second value of 0") << kGreater << 5.0 << kLess << 0.0 << "> 5 and < 0";
    }
    void aConditionReadsAsItsComparisons()
    {
        QFETCH(qint64, symbol1);
        QFETCH(double, value1);
        QFETCH(qint64, symbol2);
        QFETCH(double, value2);
        QFETCH(QString, label);
        seedCondition(QStringLiteral("LOC1"), symbol1, value1, symbol2, value2);
        // A condition of another location, which the store must leave out: asking for LOC1 has to
        // return one row.
        seedCondition(QStringLiteral("LOC2"), kLess, 1);
        DbError e;
        const auto rows = ConditionStore(cnVEK()).conditions(QStringLiteral("LOC1"), &e);
        // The result converts to false when the read failed, and the reason is then in e.
        QVERIFY2(rows, qPrintable(e.message()));
        QCOMPARE(rows->size(), 1);
        QCOMPARE(ConditionLabel(rows->first()), label);
    }

    // Text becomes a number by its leading digits: "7 yrs" is stored as 7, and "abc" or an empty
    // value as 0. A wholly blank row is skipped and the save still succeeds, but a row with values
    // and no first symbol is refused.
    void typedRowsBecomeStoredValues_data()
    {
        QTest::addColumn<qint64>("symbol1");
        QTest::addColumn<QString>("value1");
        QTest::addColumn<qint64>("symbol2");
        QTest::addColumn<QString>("value2");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("message");
        const QString saved = gridmaster::kSaved;
        QTest::newRow("7 yrs, one comparison")
            << kGreater << "7 yrs" << qint64(0) << "" << QStringList{"LOC1 2 7 0 0"} << saved;
        QTest::newRow("two comparisons")
            << kGreater << "5" << kLess << "10" << QStringList{"LOC1 2 5 1 10"} << saved;
        QTest::newRow("a second value of 0")
            << kGreater << "5" << kLess << "" << QStringList{"LOC1 2 5 1 0"} << saved;
        QTest::newRow("a value that is no number")
            << kLess << "abc" << qint64(0) << "" << QStringList{"LOC1 1 0 0 0"} << saved;
        QTest::newRow("a blank row") << qint64(0) << "" << qint64(0) << "" << QStringList{} << saved;
        QTest::newRow("no Symbol1") << qint64(0) << "5" << kLess << "10" << QStringList{}
                                    << gridmaster::blankMessage(QStringLiteral("Symbol1"));
    }
    void typedRowsBecomeStoredValues()
    {
        QFETCH(qint64, symbol1);
        QFETCH(QString, value1);
        QFETCH(qint64, symbol2);
        QFETCH(QString, value2);
        QFETCH(QStringList, stored);
        QFETCH(QString, message);
        auto w = openCriteriaWindow<frmIndExp>(QStringLiteral("frmIndExp"));
        WindowDriver d(w.get());
        Messages m;
        d.click("cmdNew");
        // 10011 is the button state while rows are being edited, and 11100 the one after a save or
        // a fresh read.
        QCOMPARE(d.commandButtons(), QStringLiteral("10011"));
        // The database starts without conditions, so the added row is row 1, right below the
        // header.
        enter(w.get(), 1, 1, QString(), symbol1);
        enter(w.get(), 1, 2, value1);
        enter(w.get(), 1, 3, QString(), symbol2);
        enter(w.get(), 1, 4, value2);
        d.click("cmdSave");
        QCOMPARE(m.last().text, message);
        QCOMPARE(storedConditions(), stored);
        // A refused save leaves the window in editing, with the row still open to correction.
        if (message != gridmaster::kSaved) {
            QCOMPARE(d.commandButtons(), QStringLiteral("10011"));
            return;
        }
        QCOMPARE(d.commandButtons(), QStringLiteral("11100"));
        // The list read again shows what was stored.
        QCOMPARE(w->msfGrid->rows(), stored.size() + 1);
        // The stored 0 of the second value is shown as an empty cell even though its symbol is
        // set, unlike in the label, which writes "< 0".
        if (QTest::currentDataTag() == QLatin1String("a second value of 0"))
            QCOMPARE(gridRow(w->msfGrid, 1), (QStringList{">", "5", "<", ""}));
    }

    void theSymbolsArePickedFromTheirList()
    {
        auto w = openCriteriaWindow<frmIndExp>(QStringLiteral("frmIndExp"));
        // Without free text, a symbol can only be one from the list, so it has an id to store.
        QVERIFY(!w->cmb1->isEditable());
    }

    // Add Row makes the added row current wherever the current cell stood, so what is typed next
    // fills it and never a stored condition.
    void addRowMakesTheAddedRowCurrent()
    {
        seedCondition(QStringLiteral("LOC1"), kLess, 3);
        seedCondition(QStringLiteral("LOC1"), kGreater, 7);
        auto w = openCriteriaWindow<frmIndExp>(QStringLiteral("frmIndExp"));
        WindowDriver d(w.get());
        Messages m;
        QCOMPARE(w->msfGrid->rows(), 3);
        // Puts the current cell on a stored condition, so the test fails if Add Row leaves it
        // there.
        w->msfGrid->setCurrentCell(1, 2);
        d.click("cmdNew");
        QCOMPARE(w->msfGrid->rows(), 4);
        QCOMPARE(w->msfGrid->row(), 3);
        enter(w.get(), w->msfGrid->row(), 2, QStringLiteral("9"));
        QCOMPARE(gridRow(w->msfGrid, 1), (QStringList{"<", "3", "", ""}));
        QCOMPARE(gridRow(w->msfGrid, 2), (QStringList{">", "7", "", ""}));
        QCOMPARE(m.count(), 0);
    }

    // The second save must update the row that the first one inserted. If the window did not know
    // the row as stored by then, the 5 would stay and a second LOC1 row with 6 would appear.
    void aRowIsStoredOnceByTwoSaves()
    {
        // seedCondition sets no user, so vfkUserID is NULL in this row; the last check of the test
        // relies on that.
        seedCondition(QStringLiteral("LOC2"), kLess, 3);
        auto w = openCriteriaWindow<frmIndExp>(QStringLiteral("frmIndExp"));
        WindowDriver d(w.get());
        Messages m;
        QCOMPARE(w->msfGrid->rows(), 2);
        d.click("cmdNew");
        enter(w.get(), 2, 1, QString(), kGreater);
        enter(w.get(), 2, 2, QStringLiteral("5"));
        d.click("cmdSave");
        // The save put the window back into viewing, so editing has to be switched on before the
        // cell can be changed.
        d.click("cmdEdit");
        enter(w.get(), 2, 2, QStringLiteral("6"));
        d.click("cmdSave");
        QCOMPARE(m.texts(), (QStringList{gridmaster::kSaved, gridmaster::kSaved}));
        // Another location's condition is listed and left as it was.
        QCOMPARE(storedConditions(), (QStringList{"LOC2 1 3 0 0", "LOC1 2 6 0 0"}));
        QCOMPARE(gridRow(w->msfGrid, 2), (QStringList{">", "6", "", ""}));
        // The unchanged row was not written again.
        QCOMPARE(countWhere(QStringLiteral("regIndExp"),
                            QStringLiteral("cpLocCode = 'LOC2' AND vfkUserID IS NULL"), {}),
                 1);
    }

    void aRefusedRowStoresNoneOfTheSave()
    {
        // Makes the database refuse a condition whose first value is 9, so that a save can fail at
        // its second row.
        refuseRows(QStringLiteral("regIndExp"), QStringLiteral("nSymbolVal1"), 9);
        auto w = openCriteriaWindow<frmIndExp>(QStringLiteral("frmIndExp"));
        WindowDriver d(w.get());
        Messages m;
        d.click("cmdNew");
        enter(w.get(), 1, 1, QString(), kGreater);
        enter(w.get(), 1, 2, QStringLiteral("5"));
        // Adds a second row before anything is saved, so one save carries both: 5, which the
        // database would take, and 9, which it refuses.
        d.click("cmdNew");
        enter(w.get(), 2, 1, QString(), kLess);
        enter(w.get(), 2, 2, QStringLiteral("9"));
        d.click("cmdSave");
        QCOMPARE(m.count(), 1);
        QVERIFY(m.last().text != gridmaster::kSaved);
        // The row with 5 must be gone too: a save stores all its rows or none.
        QCOMPARE(storedConditions(), QStringList{});
        QCOMPARE(d.commandButtons(), QStringLiteral("10011"));
        // What was typed stays in the grid after the failure, so the user can correct it and save
        // again.
        QCOMPARE(gridRow(w->msfGrid, 2), (QStringList{"<", "9", "", ""}));
    }

    void aConditionInUseIsNotDeleted()
    {
        // The rows build on each other: the codes supply type 1 and class 1, the set ties them to
        // group 50, and the value row then refers to the condition. That last reference is what
        // blocks the delete.
        seedCodes();
        seedGroup(50, QStringLiteral("ADEQUACY"));
        seedItem(100, 50, 1, QStringLiteral("WELDER"));
        const qint64 used = seedCondition(QStringLiteral("LOC1"), kGreater, 5);
        seedCondition(QStringLiteral("LOC1"), kLess, 2);
        seedSet(1, QStringLiteral("LOC1"), 1, 1, 50, QDate(2024, 1, 1));
        seedExpValue(1, 100, used, 3);
        auto w = openCriteriaWindow<frmIndExp>(QStringLiteral("frmIndExp"));
        WindowDriver d(w.get());
        Messages m;
        w->msfGrid->setCurrentCell(1, 1);
        d.click("cmdDelete");
        // The question comes first, and the use of the condition is only reported once the user
        // has agreed to delete.
        QCOMPARE(m.texts(), (QStringList{indexp::kConfirmDelete, gridmaster::kRelatedRecords}));
        QCOMPARE(storedConditions().size(), 2);
        // Drops the messages collected so far, so the comparison further down lists only those
        // about the second condition.
        m.clear();
        w->msfGrid->setCurrentCell(2, 1);
        // The answer holds for one question only: this click deletes nothing, and the next one,
        // with no answer set, goes ahead.
        m.answer(vb::No);
        d.click("cmdDelete");
        QCOMPARE(storedConditions().size(), 2);
        d.click("cmdDelete");
        QCOMPARE(m.texts(), (QStringList{indexp::kConfirmDelete, indexp::kConfirmDelete, indexp::kDeleted}));
        QCOMPARE(storedConditions(), QStringList{"LOC1 2 5 0 0"});
        QCOMPARE(w->msfGrid->rows(), 2);
    }

    void aDeleteOverAnotherClerksChangeIsRefused_data()
    {
        QTest::addColumn<QString>("theirs"); // clerk1's step after the window read the conditions
        QTest::addColumn<QString>("said");   // in the refusal; empty: the condition goes
        QTest::addColumn<int>("answer");     // to the question whether to read again
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("shown"); // the grid's first column afterwards
        QTest::newRow("changed meanwhile, read again")
            << "UPDATE regIndExp SET nSymbolVal1 = 7 WHERE nSymbolVal1 = 5"
            << "Another user saved the experience condition " << int(vb::Yes)
            << QStringList{"LOC1 2 7 0 0", "LOC1 1 2 0 0"} << QStringList{"7", "2"};
        // With No the grid keeps the 5 it had read while 7 is stored, so the list is knowingly out
        // of date.
        QTest::newRow("changed meanwhile, not read again")
            << "UPDATE regIndExp SET nSymbolVal1 = 7 WHERE nSymbolVal1 = 5"
            << "Another user saved the experience condition " << int(vb::No)
            << QStringList{"LOC1 2 7 0 0", "LOC1 1 2 0 0"} << QStringList{"5", "2"};
        QTest::newRow("deleted meanwhile, read again")
            << "DELETE FROM regIndExp WHERE nSymbolVal1 = 5"
            << "Another user deleted the experience condition " << int(vb::Yes) << QStringList{"LOC1 1 2 0 0"}
            << QStringList{"2"};
        // Only the condition being deleted is compared with what was read. The delete goes
        // through, and the list read afterwards shows the other clerk's 3 instead of the 2 read at
        // opening.
        QTest::newRow("another condition changed meanwhile")
            << "UPDATE regIndExp SET nSymbolVal1 = 3 WHERE nSymbolVal1 = 2" << QString() << int(vb::Yes)
            << QStringList{"LOC1 1 3 0 0"} << QStringList{"3"};
    }

    // Two clerks: the Delete of a condition goes only while it is stored as the window read it;
    // another clerk's change or delete of it since is refused in one box naming the condition and
    // asking whether to read again (Yes: the stored conditions, in the viewing mode), and his
    // data stays.
    void aDeleteOverAnotherClerksChangeIsRefused()
    {
        QFETCH(QString, theirs);
        QFETCH(QString, said);
        QFETCH(int, answer);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, shown);
        const qint64 first = seedCondition(QStringLiteral("LOC1"), kGreater, 5);
        seedCondition(QStringLiteral("LOC1"), kLess, 2);
        // The window has to read the conditions before the other clerk's statement runs, or there
        // would be no difference to notice.
        auto w = openCriteriaWindow<frmIndExp>(QStringLiteral("frmIndExp"));
        WindowDriver d(w.get());
        Messages m;
        // A second connection plays the other clerk, so his change reaches the window only through
        // the database.
        auto clerk1 = extraConnection(QStringLiteral("clerk1"));
        DbError e;
        QVERIFY2(clerk1->exec(theirs, {}, &e), qPrintable(e.message()));
        w->msfGrid->setCurrentCell(1, 1);
        // Answers are used in the order given: Yes to the delete, then the case's answer to the
        // offer to read again. Where the delete goes through, that second question is not asked.
        m.answer(vb::Yes);
        m.answer(answer);
        d.click("cmdDelete");
        if (said.isEmpty()) {
            QCOMPARE(m.texts(), (QStringList{indexp::kConfirmDelete, indexp::kDeleted}));
        } else {
            QCOMPARE(m.count(), 2);
            // The message must name the condition by its serial number, directly after the opening
            // words.
            QVERIFY2(m.last().text.startsWith(said + QString::number(first)) &&
                         m.last().text.endsWith(readchecktext::kReadAgain),
                     qPrintable(m.last().text));
        }
        QCOMPARE(storedConditions(), stored);
        QStringList values;
        // Column 2, the first value, is what the expected lists hold; row 0 is skipped as the
        // header.
        for (int row = 1; row < w->msfGrid->rows(); ++row)
            values << w->msfGrid->textMatrix(row, 2);
        QCOMPARE(values, shown);
        QCOMPARE(d.commandButtons(), QStringLiteral("11100"));
    }

    void closingWithUnsavedRowsIsRefused()
    {
        auto w = openCriteriaWindow<frmIndExp>(QStringLiteral("frmIndExp"));
        WindowDriver d(w.get());
        Messages m;
        // An added row counts as unsaved even with nothing typed into it.
        d.click("cmdNew");
        QVERIFY(!w->close());
        QCOMPARE(m.last().text, gridmaster::kCloseRefused);
        // Cancel drops the added row, leaving the header alone, and after that the window may
        // close.
        d.click("cmdCancel");
        QCOMPARE(w->msfGrid->rows(), 1);
        QVERIFY(w->close());
    }
};

// The Q_OBJECT class is declared in a .cpp, so the moc code has to be included after it for its
// slots to be found.
VEK_TEST_MAIN(TestConditions)
#include "tst_conditions.moc"
