// The control-number definitions window, driven by its controls, and the numbers the generator
// lays out from what it stores.

#include "ControlDriver.h"
#include "MasterSql.h"
#include "TestSupport.h"
#include "platform/db/ReadCheck.h"

#include "masters/ControlIds.h"
#include "masters/frmControl.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/FlexGrid.h"
#include "shell/ComMod.h"
#include "shell/RefNo.h"
#include "shell/VEKDatEnv.h"
#include "shell/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>

using namespace vek;
using namespace vek::test;
using namespace vek::test::mastersql;
namespace controlText = vek::controltext;

namespace {

// Counts tblControlId rows across all locations unless the condition narrows them; each ? in the
// condition takes its value from the list, in order. The default 1 = 1 lets a test check the whole
// table, so a row stored under the wrong location is counted too.
int definitions(const QString& where = QStringLiteral("1 = 1"), const QVariantList& values = {})
{
    return countWhere(QStringLiteral("tblControlId"), where, values);
}

// Every seeded type is active, belongs to LOC1 and has main type 0. A type has to be there before
// a definition can name it, because the database refuses a definition whose type is not stored.
void seedControlType(qint64 id, const QString& desc)
{
    exec(QStringLiteral(
             "INSERT INTO regContrTypes (cpLoccode, npTypeId, vTypeDesc, bSubtype, nMaxClasses, cActive, "
             "nMainTypeId) VALUES ('LOC1', ?, ?, 0, 3, 'Y', 0)"),
         {id, desc});
}

// Writes a definition straight to the table, past the window's checks. Mode 1 uses a prefix only,
// the postfix is NULL and the year is included. The old date and the user 'seed' make a later
// change by somebody else easy to tell. A null QVariant as prefix stores NULL, which the list
// shows as NA.
void seedDefinition(const QString& loc, qint64 typeId, const QString& module,
                    const QVariant& prefix = QStringLiteral("AB/"), int issued = 7)
{
    // The table name follows from the module: TMP goes with regTemporary, and whatever else is
    // passed with regProcessing. A seeded pair therefore matches what the window itself stores for
    // REG and TMP.
    const QString table =
        module == QLatin1String("TMP") ? QStringLiteral("regTemporary") : QStringLiteral("regProcessing");
    exec(
        QStringLiteral(
            "INSERT INTO tblControlId (cpLocCode, npCtrlId, cpType, vModuleID, vTblName, nPrePostFix, "
            "vPreFixVal, vPostFixVal, bDateIncluded, nSqStartNo, nLastIncreNo, vfkUserId, dLast_Update_date) "
            "VALUES (?, ?, 'T', ?, ?, 1, ?, NULL, 1, '0001', ?, 'seed', ?)"),
        {loc, typeId, module, table, prefix, issued, sqlDate(QDate(2004, 1, 1))});
}

// "loc/type/module/table" of every stored definition, sorted.
QStringList storedKeys()
{
    QSqlQuery q;
    DbError e;
    // A failed query is reported through failSetUp, so it cannot pass for an empty table.
    // Location, type and module fix the order of the rows, which lets a test compare the whole
    // list at once.
    if (!cnVEK().exec(
            q,
            QStringLiteral("SELECT cpLocCode, npCtrlId, vModuleID, vTblName FROM tblControlId ORDER BY "
                           "cpLocCode, npCtrlId, vModuleID"),
            {}, &e))
        vek::test::failSetUp(e.message());
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1/%2/%3/%4")
                   .arg(q.value(0).toString())
                   .arg(q.value(1).toLongLong())
                   .arg(q.value(2).toString(), q.value(3).toString());
    return out;
}

} // namespace

// Qt Test runs each private slot as a test and takes the rows of a test from the slot of the same
// name ending in _data. No test relies on what another one stored, because init starts each of
// them on a fresh database.
class TestControl : public QObject
{
    Q_OBJECT

private slots:
    // The rows added here are global data: Qt Test repeats each test, with all its own rows, once
    // per engine.
    void initTestCase_data() { addEngines(); }
    // Runs before each test and again before each data row. The database comes first, since the
    // sign-in and the seeded types rest on it.
    void init()
    {
        useFreshDatabase();
        // The blanks around the user name are deliberate: the saving test expects plain clerk1 in
        // vfkUserId.
        signIn(QStringLiteral("LOC1"), QStringLiteral(" clerk1 "));
        seedControlType(1, QStringLiteral("CIVIL"));
        seedControlType(2, QStringLiteral("ELECTRICAL"));
    }

    void opensListingTheLocationsDefinitions();
    void optionsSetTheEntryMode_data();
    void optionsSetTheEntryMode();
    void savingStoresTheDefinitionAsEntered();
    void theGeneratorReadsASavedDefinition_data();
    void theGeneratorReadsASavedDefinition();
    void incompleteEntriesAreRefused_data();
    void incompleteEntriesAreRefused();
    void startAndIncrementTakeDigitsOnly();
    void aSecondDefinitionForTheSameKeyIsRefused();
    void deleteRemovesOnlyTheChosenDefinition();
    void aDeleteOfADefinitionAnotherClerkChangedIsRefusedAndReadsAgain_data();
    void aDeleteOfADefinitionAnotherClerkChangedIsRefusedAndReadsAgain();
    void cancelAndClosing();
};

// The definitions are seeded out of order, so the list must sort by type and then module to match.
// The LOC2 row must stay out, which leaves a header and three rows.
void TestControl::opensListingTheLocationsDefinitions()
{
    seedDefinition(QStringLiteral("LOC1"), 2, QStringLiteral("REG"));
    seedDefinition(QStringLiteral("LOC1"), 1, QStringLiteral("TMP"), QVariant());
    seedDefinition(QStringLiteral("LOC1"), 1, QStringLiteral("REG"));
    seedDefinition(QStringLiteral("LOC2"), 1, QStringLiteral("REG"));
    // Stands before the driver so that a box raised while the window opens would be counted as
    // well.
    Messages boxes;
    ControlDriver d;
    QVERIFY(d.w);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(d.w->windowTitle(), controlText::kCaption);
    // 10100 is the resting state of the buttons, in which the tests click New and Delete. While an
    // entry is open the pattern is 00011.
    QCOMPARE(d.buttons(), QStringLiteral("10100"));
    QCOMPARE(d.enabledEntries(), QStringList());

    FlexGrid* g = d.grid();
    QCOMPARE(g->cols(), 9);
    QCOMPARE(g->rows(), 4);
    for (int c = 0; c < 9; ++c)
        QCOMPARE(g->textMatrix(0, c), controlText::kGridHeaders.at(c));
    // The table name in column 2 is hidden by a zero width, but its text is still filled, as the
    // expected rows below show.
    QCOMPARE(g->colWidth(2), 0);
    QVERIFY(g->colWidth(1) > 0); // the module tells a type's two definitions apart
    // The columns are type, module, table, mode, prefix, postfix, year included, start number and
    // last number issued. A NULL prefix or postfix reads NA, as in the TMP row, which was seeded
    // without a prefix.
    const QStringList expected[] = {
        {"CIVIL", "REG", "regProcessing", "1", "AB/", "NA", "1", "0001", "7"},
        {"CIVIL", "TMP", "regTemporary", "1", "NA", "NA", "1", "0001", "7"},
        {"ELECTRICAL", "REG", "regProcessing", "1", "AB/", "NA", "1", "0001", "7"},
    };
    for (int r = 0; r < 3; ++r) {
        QStringList cells;
        for (int c = 0; c < 9; ++c)
            cells << g->textMatrix(r + 1, c);
        QCOMPARE(cells, expected[r]);
    }
    // Each row carries its definition's key.
    const ControlKey key = ControlKey::fromVariant(g->rowData(2));
    // Row 2 is the CIVIL definition for TMP. It sorts to the same place it was seeded in, but its
    // module and table differ from both neighbours, so a key taken from another row would show.
    QCOMPARE(key.locCode, QStringLiteral("LOC1"));
    QCOMPARE(key.typeId, 1);
    QCOMPARE(key.moduleId, QStringLiteral("TMP"));
    QCOMPARE(key.tableName, QStringLiteral("regTemporary"));
    // The types offered are the main types.
    auto* combo = d.control<DataCombo>(QStringLiteral("dcbCntrctType"));
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("CIVIL"));
    QCOMPARE(combo->itemData(1).toLongLong(), 2);
}

// The index is both the option clicked and the mode expected in intPrePostFix. The last column is
// what remains of a postfix typed before that click.
void TestControl::optionsSetTheEntryMode_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("postfixAfter");

    // These entries open under each of the four options. QStringList compares by position, so the
    // prefix and postfix boxes must be put in front of them, in the order in which the driver
    // reports.
    const QStringList common{"txtStNum", "txtLstIncNo", "chkDtInc", "dcbCntrctType", "cmbModule",
                             "optPS(0)", "optPS(1)",    "optPS(2)", "optPS(3)"};
    QTest::newRow("None") << 0 << common << "txtStNum"
                          << "XY";
    QTest::newRow("Prefix") << 1 << (QStringList{"txtPrefix"} + common) << "txtPrefix"
                            << "XY";
    QTest::newRow("Postfix empties the postfix") << 2 << (QStringList{"txtPostfix"} + common) << "txtPostfix"
                                                 << "";
    // Option 3 is already checked when this row clicks it again: the typed postfix has to survive
    // and the focus has to be on the prefix.
    QTest::newRow("Pre/PostFix") << 3 << (QStringList{"txtPrefix", "txtPostfix"} + common) << "txtPrefix"
                                 << "XY";
}

void TestControl::optionsSetTheEntryMode()
{
    QFETCH(int, index);
    QFETCH(QStringList, enabled);
    QFETCH(QString, focus);
    QFETCH(QString, postfixAfter);
    ControlDriver d;
    d.click("cmdNew");
    QCOMPARE(d.buttons(), QStringLiteral("00011"));
    // New opens only the module and the four options. The remaining boxes wait until an option
    // says which of them are needed.
    QCOMPARE(d.enabledEntries(), (QStringList{"cmbModule", "optPS(0)", "optPS(1)", "optPS(2)", "optPS(3)"}));
    QCOMPARE(d.control<QComboBox>(QStringLiteral("cmbModule"))->currentText(),
             controlModules().first().caption);
    // A postfix typed under Pre/PostFix before the option is clicked.
    d.option(3)->click();
    QTest::keyClicks(d.edit("txtPostfix"), QStringLiteral("XY"));
    d.option(index)->click();
    QCOMPARE(d.enabledEntries(), enabled);
    QCOMPARE(d.w->intPrePostFix, index);
    QCOMPARE(d.edit("txtPostfix")->text(), postfixAfter);
    // focusWidget gives the child that last had setFocus called on it, even if the window is not
    // the active one. The null check turns a missing focus into an empty name, which fails the
    // comparison instead of crashing.
    QCOMPARE(d.w->focusWidget() ? d.w->focusWidget()->objectName() : QString(), focus);
}

// Reads the row back column by column, because the list would not show the user, the date or the
// difference between NULL and an empty text.
void TestControl::savingStoresTheDefinitionAsEntered()
{
    Messages boxes;
    ControlDriver d;
    // The arguments are mode, prefix, postfix, year, type, start number and last number. No module
    // is given, and the stored row is expected to be REG with regProcessing.
    d.enter(0, QString(), QString(), true, 2, QStringLiteral("001"), QStringLiteral("5"));
    d.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{controlText::kSaved});
    QCOMPARE(boxes.last().icon, int(vb::Information));
    QCOMPARE(boxes.last().title, kApplicationTitle);

    QSqlQuery q;
    DbError e;
    QVERIFY(cnVEK().exec(
        q,
        QStringLiteral("SELECT cpLocCode, npCtrlId, cpType, vModuleID, vTblName, nPrePostFix, "
                       "vPreFixVal, vPostFixVal, bDateIncluded, nSqStartNo, nLastIncreNo, vfkUserId, "
                       "dLast_Update_date FROM tblControlId"),
        {}, &e));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("LOC1"));
    QCOMPARE(q.value(1).toLongLong(), 2);
    QCOMPARE(q.value(2).toString(), QStringLiteral("T"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("REG"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("regProcessing"));
    QCOMPARE(q.value(5).toInt(), 0);
    QCOMPARE(q.value(6).toString(), QString());
    // An untouched prefix is stored as an empty text, not as NULL. toString returns an empty
    // string for both, so only isNull can tell them apart.
    QVERIFY(!q.value(6).isNull());
    QCOMPARE(q.value(7).toString(), QString());
    QCOMPARE(q.value(8).toInt(), 1);
    // The start number is kept as text: a numeric value would turn 001 into 1 and lose the width
    // to which the generator pads.
    QCOMPARE(q.value(9).toString(), QStringLiteral("001"));
    QCOMPARE(q.value(10).toLongLong(), 5);
    QCOMPARE(q.value(11).toString(), QStringLiteral("clerk1"));
    QCOMPARE(toDate(q.value(12)), QDate::currentDate());
    // The save must have written exactly one row.
    QVERIFY(!q.next());

    // Listed at once; the entry emptied and closed; the type choice kept.
    QCOMPARE(d.grid()->rows(), 2);
    QCOMPARE(d.grid()->textMatrix(1, 0), QStringLiteral("ELECTRICAL"));
    QCOMPARE(d.buttons(), QStringLiteral("10100"));
    // After a save the year check box stays enabled, unlike when the window opens, where no entry
    // is.
    QCOMPARE(d.enabledEntries(), QStringList{QStringLiteral("chkDtInc")});
    QCOMPARE(d.edit("txtStNum")->text(), QString());
    QCOMPARE(d.edit("txtLstIncNo")->text(), QString());
    QVERIFY(!d.option(0)->isChecked());
    QCOMPARE(d.control<DataCombo>(QStringLiteral("dcbCntrctType"))->currentText(),
             QStringLiteral("ELECTRICAL"));
}

// Every row saves 0001 as the start and 41 as the last number, so the next one is 42, padded to
// four digits: 0042. Module index 0 goes with application type 11 and index 1 with the temporary
// type. The quotes in the prefixes and postfixes show that such text gets through both saving and
// reading.
void TestControl::theGeneratorReadsASavedDefinition_data()
{
    QTest::addColumn<int>("module"); // index in cmbModule
    QTest::addColumn<int>("applicationType");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("postfix");
    QTest::addColumn<bool>("year");
    QTest::addColumn<QString>("expectedCore"); // before the year and the temporary part

    // The prefix AB'/ already ends in a slash, so the type code IV follows it directly, and the
    // number comes after another slash.
    QTest::newRow("registrations, prefix with a quote") << 0 << 11 << 1 << "AB'/"
                                                        << "" << true << "AB'/IV/0042";
    QTest::newRow("registrations, prefix and postfix") << 0 << 11 << 3 << "O'K/"
                                                       << "X'Y" << false << "O'K/IV/0042/X'Y";
    QTest::newRow("temporary registrations") << 1 << kTemporaryRegistrationType << 1 << "AB'/"
                                             << "" << true << "AB'/IV/0042";
    // In mode 0 the type code is left out too, so 0042 stands alone before the temporary part is
    // added.
    QTest::newRow("temporary registrations, number only") << 1 << kTemporaryRegistrationType << 0 << ""
                                                          << "" << false << "0042";
}

// Saves through the window and then asks the generator for a number, so both sides must agree on
// how module, mode, prefix and padding are stored.
void TestControl::theGeneratorReadsASavedDefinition()
{
    QFETCH(int, module);
    QFETCH(int, applicationType);
    QFETCH(int, mode);
    QFETCH(QString, prefix);
    QFETCH(QString, postfix);
    QFETCH(bool, year);
    QFETCH(QString, expectedCore);
    Messages boxes;
    ControlDriver d;
    d.enter(mode, prefix, postfix, year, 1, QStringLiteral("0001"), QStringLiteral("41"), module);
    d.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{controlText::kSaved});
    QCOMPARE(definitions(QStringLiteral("vPreFixVal = ? AND vPostFixVal = ?"), {prefix, postfix}), 1);

    // The date comes from the server, not from the machine running the test, because the two
    // clocks may differ.
    const QDate server = GetServerDate().date();
    QString expected = expectedCore;
    if (year) {
        // The year stands after the running number, before a postfix.
        const qsizetype at = mode == 3 ? expected.lastIndexOf(QLatin1Char('/')) : expected.size();
        // With the year 2026, AB'/IV/0042 becomes AB'/IV/0042/2026. In mode 3 the last slash is
        // the one before the postfix, so the year would go in ahead of it.
        expected.insert(at, QLatin1Char('/') + QString::number(server.year()));
    }
    // Temporary numbers end in the month without padding and the year in two digits. In March 2026
    // that adds /3/26, after the full year if there is one: AB'/IV/0042/2026/3/26.
    if (applicationType == kTemporaryRegistrationType)
        expected +=
            QStringLiteral("/%1/%2").arg(server.month()).arg(server.year() % 100, 2, 10, QLatin1Char('0'));
    // Starts as Failed, so Ok below can only have been set by the call.
    RefNoStatus status = RefNoStatus::Failed;
    QCOMPARE(GenerateRefNo(1, QStringLiteral("IV"), applicationType, &status), expected);
    QCOMPARE(status, RefNoStatus::Ok);
    // The other module has no definition yet.
    const int other = applicationType == kTemporaryRegistrationType ? 11 : kTemporaryRegistrationType;
    // The same type is asked for under the module that was not saved. The result must be an empty
    // number with NoDefinition, not a number from the other module's definition.
    QCOMPARE(GenerateRefNo(1, QStringLiteral("IV"), other, &status), QString());
    QCOMPARE(status, RefNoStatus::NoDefinition);
    // Still only the box from saving: the missing definition is reported through the status,
    // without a message.
    QCOMPARE(boxes.count(), 1);
}

// Each row spoils one thing in an otherwise complete entry and names the box, title and focus
// expected for it. Missing data and wrong characters come under different titles.
void TestControl::incompleteEntriesAreRefused_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("postfix");
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("typeChosen");
    QTest::addColumn<QString>("increment");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("focus");

    const QString insufficient = controlText::kInsufficientData;
    QTest::newRow("prefix blank") << 1 << ""
                                  << ""
                                  << "1" << true << "0" << controlText::kPrefixBlank << insufficient
                                  << "txtPrefix";
    QTest::newRow("postfix blank") << 2 << ""
                                   << ""
                                   << "1" << true << "0" << controlText::kPostfixBlank << insufficient
                                   << "txtPostfix";
    // A prefix or postfix made only of blanks counts as missing, the same as an empty one.
    QTest::newRow("prefix of blanks")
        << 1 << "   "
        << ""
        << "1" << true << "0" << controlText::kPrefixBlank << insufficient << "txtPrefix";
    QTest::newRow("postfix of blanks")
        << 2 << ""
        << "  "
        << "1" << true << "0" << controlText::kPostfixBlank << insufficient << "txtPostfix";
    QTest::newRow("pre/postfix, prefix of blanks")
        << 3 << " "
        << "CD"
        << "1" << true << "0" << controlText::kPrePostfixBlank << insufficient << "txtPrefix";
    // Mode 3 has one message for both boxes, and the focus goes to the prefix even though here it
    // is the postfix that is missing.
    QTest::newRow("pre/postfix, postfix blank")
        << 3 << "AB"
        << ""
        << "1" << true << "0" << controlText::kPrePostfixBlank << insufficient << "txtPrefix";
    QTest::newRow("start blank") << 0 << ""
                                 << ""
                                 << "" << true << "0" << controlText::kStartBlank << insufficient
                                 << "txtStNum";
    QTest::newRow("start of letters")
        << 0 << ""
        << ""
        << "0A1" << true << "0" << controlText::kOnlyNumbers << controlText::kDataError << "txtStNum";
    // Unlike a blank prefix, blanks in the start number are not treated as missing: they are
    // refused as something other than digits.
    QTest::newRow("start of blanks") << 0 << ""
                                     << ""
                                     << "   " << true << "0" << controlText::kOnlyNumbers
                                     << controlText::kDataError << "txtStNum";
    QTest::newRow("no type chosen") << 0 << ""
                                    << ""
                                    << "1" << false << "0" << controlText::kTypeBlank << insufficient
                                    << "dcbCntrctType";
    QTest::newRow("increment blank") << 0 << ""
                                     << ""
                                     << "1" << true << "" << controlText::kIncrementBlank << insufficient
                                     << "txtLstIncNo";
    // Digits at the front are not enough: the whole text has to be a number, so 12abc is refused
    // and not read as 12.
    QTest::newRow("increment 12abc") << 0 << ""
                                     << ""
                                     << "1" << true << "12abc" << controlText::kOnlyNumbers
                                     << controlText::kDataError << "txtLstIncNo";
}

void TestControl::incompleteEntriesAreRefused()
{
    QFETCH(int, mode);
    QFETCH(QString, prefix);
    QFETCH(QString, postfix);
    QFETCH(QString, start);
    QFETCH(bool, typeChosen);
    QFETCH(QString, increment);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, focus);
    Messages boxes;
    ControlDriver d;
    d.click("cmdNew");
    // The option has to be clicked before the texts are set, because choosing Postfix empties the
    // postfix box.
    d.option(mode)->click();
    // Set as pasted text would be, past the boxes' own key checks.
    d.edit("txtPrefix")->setText(prefix);
    d.edit("txtPostfix")->setText(postfix);
    d.edit("txtStNum")->setText(start);
    d.edit("txtLstIncNo")->setText(increment);
    if (typeChosen)
        d.control<DataCombo>(QStringLiteral("dcbCntrctType"))->setBoundValue(1);
    d.click("cmdSave");
    // Comparing the whole list also proves that the check stops at the first fault and shows a
    // single box.
    QCOMPARE(boxes.texts(), QStringList{message});
    QCOMPARE(boxes.last().title, title);
    QCOMPARE(boxes.last().icon, int(vb::Critical));
    QCOMPARE(d.w->focusWidget() ? d.w->focusWidget()->objectName() : QString(), focus);
    QCOMPARE(definitions(), 0);
    // A refusal leaves the entry open with its text as typed, so the clerk can correct it and save
    // again.
    QCOMPARE(d.buttons(), QStringLiteral("00011"));
    QCOMPARE(d.edit("txtStNum")->text(), start);
}

// Here the keys are typed one by one, so the boxes' own filter is at work. Of 0a0 1 the letter and
// the blank are dropped and 001 remains; of 12abc only 12 remains.
void TestControl::startAndIncrementTakeDigitsOnly()
{
    ControlDriver d;
    d.click("cmdNew");
    d.option(0)->click();
    QTest::keyClicks(d.edit("txtStNum"), QStringLiteral("0a0 1"));
    QTest::keyClicks(d.edit("txtLstIncNo"), QStringLiteral("12abc"));
    QCOMPARE(d.edit("txtStNum")->text(), QStringLiteral("001"));
    QCOMPARE(d.edit("txtLstIncNo")->text(), QStringLiteral("12"));
}

// A definition is the same when location, type and module agree. The seeded LOC2 row has the same
// type and module as the first entry, and it must not stand in the way of LOC1.
void TestControl::aSecondDefinitionForTheSameKeyIsRefused()
{
    seedDefinition(QStringLiteral("LOC2"), 1, QStringLiteral("REG"));
    Messages boxes;
    ControlDriver d;
    d.enter(0, QString(), QString(), false, 1, QStringLiteral("1"), QStringLiteral("0"));
    d.click("cmdSave");
    boxes.clear();
    // Prefix, mode, start and last number all differ from the first entry, so only the key can be
    // the reason for the refusal.
    d.enter(1, QStringLiteral("NEW"), QString(), false, 1, QStringLiteral("0001"), QStringLiteral("9"));
    d.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{controlText::kDuplicate});
    QCOMPARE(boxes.last().title, controlText::kDataError);
    QCOMPARE(boxes.last().icon, int(vb::Critical));
    QCOMPARE(definitions(QStringLiteral("cpLocCode = 'LOC1'")), 1);
    // The first save stored 1 and the refused one offered 0001, so reading 1 shows that the old
    // row was not overwritten.
    QCOMPARE(
        scalar(QStringLiteral("SELECT nSqStartNo FROM tblControlId WHERE cpLocCode = 'LOC1'")).toString(),
        QStringLiteral("1"));
    QCOMPARE(d.buttons(), QStringLiteral("00011"));

    // The same type for temporary registrations is another definition.
    boxes.clear();
    // The refused entry is still open, so changing the module alone is enough to make it a new
    // definition that can be saved.
    d.control<QComboBox>(QStringLiteral("cmbModule"))->setCurrentIndex(1);
    d.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{controlText::kSaved});
    QCOMPARE(storedKeys(), (QStringList{QStringLiteral("LOC1/1/REG/regProcessing"),
                                        QStringLiteral("LOC1/1/TMP/regTemporary"),
                                        QStringLiteral("LOC2/1/REG/regProcessing")}));

    // The key itself refuses what slips past the window's check.
    ControlIdStore store(cnVEK());
    ControlDefinition def;
    def.key = {QStringLiteral("LOC1"), 1, QStringLiteral("T"), QStringLiteral("REG"),
               QStringLiteral("regProcessing")};
    def.startNo = QStringLiteral("1");
    DbError e;
    // The insert goes to the store directly, without the window. The error must come back as
    // DuplicateKey, and the count of three shows that nothing was added.
    QVERIFY(!store.insert(def, QStringLiteral("u"), QDate::currentDate(), &e));
    QCOMPARE(e.kind, DbErrorKind::DuplicateKey);
    QCOMPARE(definitions(), 3);
}

// The chosen definition, LOC1/1/TMP, differs from LOC1/1/REG only in the module and from
// LOC2/1/TMP only in the location. A delete that left out either part of the key would remove a
// neighbour too.
void TestControl::deleteRemovesOnlyTheChosenDefinition()
{
    seedDefinition(QStringLiteral("LOC1"), 1, QStringLiteral("REG"));
    seedDefinition(QStringLiteral("LOC1"), 1, QStringLiteral("TMP"));
    seedDefinition(QStringLiteral("LOC1"), 2, QStringLiteral("REG"));
    seedDefinition(QStringLiteral("LOC2"), 1, QStringLiteral("TMP"));
    Messages boxes;
    ControlDriver d;

    QVERIFY(d.choose(QStringLiteral("CIVIL"), QStringLiteral("TMP")));
    // The answer must be set before the click, because the question comes up while the click is
    // still being handled.
    boxes.answer(vb::No);
    d.click("cmdDelete");
    QCOMPARE(boxes.last().text,
             QStringLiteral("Do you want to delete the record with  Control ID - CIVIL, module TMP"));
    QCOMPARE(boxes.last().title, controlText::kConfirmDeleteTitle);
    QCOMPARE(boxes.last().buttons, int(vb::YesNo));
    QCOMPARE(boxes.last().icon, int(vb::Question));
    // After No all four definitions are still there.
    QCOMPARE(definitions(), 4);

    QVERIFY(d.choose(QStringLiteral("CIVIL"), QStringLiteral("TMP")));
    boxes.answer(vb::Yes);
    d.click("cmdDelete");
    QCOMPARE(boxes.last().text, controlText::kDeleted);
    QCOMPARE(storedKeys(), (QStringList{QStringLiteral("LOC1/1/REG/regProcessing"),
                                        QStringLiteral("LOC1/2/REG/regProcessing"),
                                        QStringLiteral("LOC2/1/TMP/regTemporary")}));
    // The list is down to its header and the two definitions left for LOC1; the LOC2 row is stored
    // but not shown.
    QCOMPARE(d.grid()->rows(), 3);

    // A definition always names a stored type: one for a type that does not exist is refused.
    DbError e;
    QVERIFY(!cnVEK().exec(QStringLiteral("INSERT INTO tblControlId (cpLocCode, npCtrlId, cpType, vModuleID, "
                                         "vTblName) VALUES ('LOC1', 9, 'T', 'REG', 'regProcessing')"),
                          {}, &e));
    QCOMPARE(e.kind, DbErrorKind::ForeignKey);

    // Without data rows.
    exec(QStringLiteral("DELETE FROM tblControlId"));
    // A second window is opened after the table was emptied, so its list starts with no data rows.
    // The first window's list was read before that.
    ControlDriver empty;
    boxes.clear();
    empty.click("cmdDelete");
    // With nothing to delete, the refusal is the only box: no question comes first.
    QCOMPARE(boxes.texts(), QStringList{controlText::kNoRecords});
    QCOMPARE(boxes.last().icon, int(vb::Critical));
}

// Another clerk changes a definition after the list was read, or takes a number of it: its Delete is
// refused in one box that says what he did, names the type as the list does, and offers to read the
// definitions again; Yes lists them as stored.
void TestControl::aDeleteOfADefinitionAnotherClerkChangedIsRefusedAndReadsAgain_data()
{
    // The column and the text shown tell where the other clerk's change must appear after reading
    // again: column 4 is the prefix, column 8 the last number issued.
    QTest::addColumn<bool>("numberIssued");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("said"); // %1 the user, %2 the date
    // The arg call with several values fills all places in one pass, so the literal %1 and %2 put
    // in here stay as they are. The test later replaces them with the user and the date.
    const QString definition = QStringLiteral("the number definition of CIVIL, module REG");
    QTest::newRow("the prefix changed") << false << 4 << QStringLiteral("XY/")
                                        << readchecktext::kSavedMeanwhileBy.arg(definition, "%1", "%2");
    QTest::newRow("a number issued from it")
        << true << 8 << QStringLiteral("8") << controlidtext::kIssuedMeanwhileBy.arg(definition, "%1", "%2");
}

void TestControl::aDeleteOfADefinitionAnotherClerkChangedIsRefusedAndReadsAgain()
{
    QFETCH(bool, numberIssued);
    QFETCH(int, column);
    QFETCH(QString, shown);
    QFETCH(QString, said);
    seedDefinition(QStringLiteral("LOC1"), 1, QStringLiteral("REG"));
    Messages boxes;
    ControlDriver d;
    // The window must have read the definition with 7 as its last number before the other clerk
    // acts; otherwise there would be no difference for the Delete to notice.
    QCOMPARE(d.grid()->textMatrix(1, 8), QStringLiteral("7"));
    // The other clerk needs a connection of his own, so that his change reaches the window only
    // through the database.
    auto clerk2 = extraConnection(QStringLiteral("clerk2"));
    if (numberIssued) {
        // His receipt reserves the next number of the definition.
        Transaction tx(*clerk2);
        QVERIFY(tx);
        const RefNoResult taken = ReserveRefNo(*clerk2, 1, QStringLiteral("LOC1"), QStringLiteral("A"), 0,
                                               QStringLiteral("CLERK2"));
        QVERIFY2(taken.ok(), qPrintable(taken.error.text));
        // The reservation moves the last number from 7 to 8. It has to be committed before the
        // Delete, or the window's connection could not see it.
        QVERIFY(tx.commit());
    } else {
        // The user and date are changed along with the prefix, because the message names who made
        // the change and when.
        test::sql(QStringLiteral("UPDATE tblControlId SET vPreFixVal = 'XY/', vfkUserId = 'CLERK2', "
                                 "dLast_Update_date = ?"),
                  {sqlDate(QDate(2026, 3, 9))}, clerk2.get());
    }
    // The date is read back from the only row, since a reservation sets its own. A stored 9 March
    // 2026 becomes 09/03/2026 in the message.
    const QString on = toDate(test::sql(QStringLiteral("SELECT dLast_Update_date FROM tblControlId")))
                           .toString("dd/MM/yyyy");
    QVERIFY(d.choose(QStringLiteral("CIVIL"), QStringLiteral("REG")));
    // The answers are used up in the order of the boxes: first the delete question, then the
    // refusal that offers to read again.
    boxes.answer(vb::Yes); // delete it
    boxes.answer(vb::Yes); // read again
    d.click("cmdDelete");
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.last().text,
             said.arg(QStringLiteral("CLERK2"), on) + QStringLiteral("\n\n") + readchecktext::kReadAgain);
    // The definition is still stored although the delete was confirmed.
    QCOMPARE(definitions(), 1);
    // Read again: the list shows what he stored.
    QCOMPARE(d.grid()->rows(), 2);
    QCOMPARE(d.grid()->textMatrix(1, column), shown);
}

// Nothing typed here is ever saved. The entry uses module index 1 so that the later check for
// index 0 shows that New really resets the choice.
void TestControl::cancelAndClosing()
{
    Messages boxes;
    ControlDriver d;
    d.enter(3, QStringLiteral("AB"), QStringLiteral("XY"), true, 1, QStringLiteral("1"), QStringLiteral("0"),
            1);
    // close returns false when the window ignores the close event. While an entry is open it must
    // refuse with a message and stay visible.
    QVERIFY(!d.w->close());
    QVERIFY(d.w->isVisible());
    QCOMPARE(boxes.texts(), QStringList{controlText::kCloseRefused});
    d.click("cmdCancel");
    QCOMPARE(d.buttons(), QStringLiteral("10100"));
    QCOMPARE(d.edit("txtPrefix")->text(), QString());
    QVERIFY(!d.control<QComboBox>(QStringLiteral("cmbModule"))->isEnabled());
    QCOMPARE(definitions(), 0);
    // A new entry starts with ordinary registrations.
    d.click("cmdNew");
    QCOMPARE(d.control<QComboBox>(QStringLiteral("cmbModule"))->currentIndex(), 0);
    d.click("cmdCancel");
    // With the entry cancelled the same call succeeds.
    QVERIFY(d.w->close());
    QVERIFY(!d.w->isVisible());
}

// The test class is declared in this source file, so the code moc generates for its Q_OBJECT has
// to be included here, after the class.
VEK_TEST_MAIN(TestControl)
#include "tst_control.moc"
