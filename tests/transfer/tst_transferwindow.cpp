/*
 * Drives the transfer window against a real database: details held under one application reference
 * are copied to another, and the message boxes, the focus and the rows written are compared with
 * what is expected. Each run starts from the applications that init() adds, and most tests seed
 * further detail rows before opening the window. Answers to message boxes are queued in
 * m_messages, and picks from lists in a Dialogs object, before the click that needs them, because
 * the whole transfer runs inside that click. Afterwards the tests read back the recorded boxes and
 * count or compare rows with SQL. Two tests also change the destination through a second
 * connection while a question is open, to show that the transfer is then refused.
 */
#include "RightsRecord.h"
#include "ShownBoxes.h"
#include "TestSupport.h"
#include "WindowDriver.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/SqlValues.h"
#include "shell/ComMod.h"
#include "shell/MDIVekReg.h"
#include "shell/frmLOV.h"
#include "tests/transfer/TransferFixture.h"
#include "transfer/frmTransCtrDet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QSqlQuery>

using namespace vek;
using namespace vek::test;
using namespace vek::test::transfer;

namespace vek {
void registerTransfer();
void registerBiodata();
} // namespace vek

namespace {

const QString kTitle = xtext::transfer::kTitle;

// The eleven category boxes, by object name. chkSelAll is left out because it is the box that
// drives these; the test that needs it adds it to the list.
const QStringList kCategoryBoxes{"chkCashBank",   "chkShareHolder", "chkOffandSer", "chkPOAdd",
                                 "chkFixAss",     "chkKeystaff",    "chkPlantEqp",  "chkPhyAdd",
                                 "chkAvgAnnTurn", "chkReferee",     "chkFirmExp"};

// Picks row `row` (1 = the first) of the next pick list, recording its caption and rows.
Dialogs::Handler pickRow(int row, QString* caption = nullptr, QStringList* listed = nullptr)
{
    // Captures by copy, so the handler holds its own row number and pointers and may run long
    // after pickRow() has returned. What the pointers refer to must still exist when the list
    // opens.
    return [=](QDialog* d) {
        auto* lov = qobject_cast<frmLOV*>(d);
        // A handler has to return an int, so QVERIFY, which leaves with a bare return, cannot be
        // used in it; qFatal stops the run instead.
        if (!lov)
            qFatal("not a pick list");
        FlexGrid* grid = lov->ListOfValues1->msfLOV;
        if (caption)
            *caption = lov->windowTitle();
        // Starts at row 1, the first application, so row 0 never reaches the result. The rows are
        // appended, so a list passed in twice would hold both readings.
        if (listed)
            for (int r = 1; r < grid->rows(); ++r)
                *listed << grid->textMatrix(r, 0);
        // The row has to be current before OK is clicked, because the click ends the list with
        // whatever row is selected.
        grid->setRow(row);
        lov->ListOfValues1->cmdOK->click();
        return d->result();
    };
}

} // namespace

// Qt Test runs the private slots in the order they are declared here, not the order they are
// defined below. So the pictures' test, whose body stands after VEK_TEST_MAIN, still runs before
// the rights' test, which must stay last.
class TestTransferWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // openRegistered() finds windows by name, so both registrations must come before any test
        // opens one: the first for frmTransCtrDet, the second for the staff biodata window that
        // the main window test ends with.
        registerTransfer();
        registerBiodata();
    }
    // This is Qt Test's global data table: every test runs once for each of its rows, and a test
    // with data of its own runs all of them for each global row.
    void initTestCase_data() { addEngines(); }
    // Runs before every test and every data row, so no run sees rows, answers or a sign-in left by
    // the one before.
    void init()
    {
        useFreshDatabase();
        signInAsAClerk(QStringLiteral("LOC1"));
        seedItems();
        m_messages = std::make_unique<Messages>();
        // The first number is the contractor and the fourth argument the application type. REF/A
        // and REF/B therefore belong to one contractor, 1, at LOC1, the clerk's location, while
        // REF/C belongs to contractor 2 at LOC2. The AppDetailKey values in the tests repeat these
        // numbers and must change with them.
        addApplication(1, 1, QStringLiteral("REF/A"), 11, QStringLiteral("LOC1"),
                       QStringLiteral("Alpha Works"));
        addApplication(1, 2, QStringLiteral("REF/B"), 12, QStringLiteral("LOC1"),
                       QStringLiteral("Beta Works"));
        addApplication(2, 1, QStringLiteral("REF/C"), 11, QStringLiteral("LOC2"),
                       QStringLiteral("Gamma Works"));
        // Gives each application an address of its own, REF/B for example 'P.O. Box REF/B', so
        // that a test can tell whose address the window shows.
        sql(QStringLiteral("UPDATE regProcessing SET vAppAddress = 'P.O. Box ' || vCtrRefNo"));
    }
    // Qt Test calls this after a failed test too, so the recorder is gone before the next init()
    // makes a new one.
    void cleanup() { m_messages.reset(); }

    void theReferencesAreCheckedBeforeAnyStep_data();
    void theReferencesAreCheckedBeforeAnyStep();
    void nothingTickedAsksNothing();
    void selectAllTicksAndClearsEveryBox();
    void thePickListsOfferTheUsersApplications();
    void aRefusedStepIsNamedAndTheLaterStepsRun();
    void theClosingMessageSaysWhetherAnythingWasTransferred_data();
    void theClosingMessageSaysWhetherAnythingWasTransferred();
    void aChangeOfWhatTheClerkWasAskedAboutRefusesTheWholeTransfer_data();
    void aChangeOfWhatTheClerkWasAskedAboutRefusesTheWholeTransfer();
    void aClerksRoadThroughTheMainWindow();
    void picturesOfATransferRefusedOverAnotherClerksChange();

    // Last: what the suite's tests made the program write uses each right it proves.
    void theRightsItsPathsNeedAreUsed();

private:
    // The caller owns the window. A missing registration ends the run here with a clear text,
    // since QVERIFY cannot be used in a function that returns a value.
    std::unique_ptr<frmTransCtrDet> open()
    {
        auto w = openRegistered<frmTransCtrDet>(QStringLiteral("frmTransCtrDet"));
        if (!w)
            qFatal("frmTransCtrDet is not registered");
        return w;
    }
    // Answers and records the program's message boxes. It is made anew for each run; the pictures'
    // test drops it early so that real boxes appear.
    std::unique_ptr<Messages> m_messages;
};

// An empty focus means that the focus is not checked, and an empty copiedTo that no plant row may
// be written. In the rows with a refusal the answer is yes, so an unwanted question would be
// agreed to and show up as a second message or as copied rows.
void TestTransferWindow::theReferencesAreCheckedBeforeAnyStep_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QList<int>>("icons");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("copiedTo"); // the reference whose plant rows were written, if any
    using namespace xtext::transfer;
    const int no = vb::No, yes = vb::Yes;
    const int critical = vb::Critical, information = vb::Information;
    QTest::newRow("empty source") << ""
                                  << "REF/B" << yes << QStringList{kEmptyReferences} << QList<int>{critical}
                                  << "txtRefNo"
                                  << "";
    QTest::newRow("empty destination")
        << "REF/A"
        << "" << yes << QStringList{kEmptyReferences} << QList<int>{critical} << "txtTransRefNo"
        << "";
    QTest::newRow("destination of blanks")
        << "REF/A"
        << "   " << yes << QStringList{kEmptyReferences} << QList<int>{critical} << "txtTransRefNo"
        << "";
    QTest::newRow("the same reference")
        << "REF/A"
        << "REF/A" << yes << QStringList{kSameReferences} << QList<int>{critical} << "txtTransRefNo"
        << "";
    // Blanks around a reference and the case of its letters do not make it another one: " REF/A"
    // and "ref/a " count as the same.
    QTest::newRow("the same reference in other letters")
        << " REF/A"
        << "ref/a " << yes << QStringList{kSameReferences} << QList<int>{critical} << "txtTransRefNo"
        << "";
    QTest::newRow("unknown source") << "REF/X"
                                    << "REF/B" << yes << QStringList{kReferenceNotFound}
                                    << QList<int>{critical} << "txtRefNo"
                                    << "";
    QTest::newRow("unknown destination")
        << "REF/A"
        << "REF/X" << yes << QStringList{kReferenceNotFound} << QList<int>{critical} << "txtTransRefNo"
        << "";
    QTest::newRow("a destination without an application type")
        << "REF/A"
        << "REF/N" << yes << QStringList{kReferenceNotFound} << QList<int>{critical} << "txtTransRefNo"
        << "";
    // No to the question ends the transfer without a closing message, so a single box is expected
    // and nothing is written.
    QTest::newRow("one contractor, No")
        << "REF/A"
        << "REF/B" << no << QStringList{kSameContractor} << QList<int>{information} << ""
        << "";
    // The destination is typed as "ref/b", yet the rows must be found under "REF/B": the copy uses
    // the reference as the application holds it, not as it was typed.
    QTest::newRow("one contractor, Yes") << "REF/A"
                                         << "ref/b" << yes << QStringList{kSameContractor, kSucceeded}
                                         << QList<int>{information, information} << ""
                                         << "REF/B";
    QTest::newRow("two contractors, Yes") << "REF/A"
                                          << "REF/D" << yes << QStringList{kOtherContractor, kSucceeded}
                                          << QList<int>{information, information} << ""
                                          << "REF/D";
    // REF/C belongs to another contractor as well, but the refusal over its location is the only
    // box: the question about the contractor is not reached.
    QTest::newRow("a destination of another location: refused")
        << "REF/A"
        << "REF/C" << yes
        << QStringList{kDestinationElsewhere.arg(QStringLiteral("REF/C"), QStringLiteral("LOC2"))}
        << QList<int>{critical} << "txtTransRefNo"
        << "";
    // The location restricts the destination, not the source. Plant is seeded for REF/A alone, so
    // there is nothing to copy from REF/C: the transfer succeeds and still writes no row, which is
    // why copiedTo is empty.
    QTest::newRow("a source of another location: transferred")
        << "REF/C"
        << "REF/D" << yes << QStringList{kOtherContractor, kSucceeded} << QList<int>{information, information}
        << ""
        << "";
}

void TestTransferWindow::theReferencesAreCheckedBeforeAnyStep()
{
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(QList<int>, icons);
    QFETCH(QString, focus);
    QFETCH(QString, copiedTo);
    const AppDetailKey a{QStringLiteral("LOC1"), 1, QStringLiteral("REF/A"), 11, 1};
    // Two plant rows in the source; the 2 expected in the counts at the end comes from here.
    seedRows(CopyDetailCategory::spec(TransferCategory::PlantAndEquipment), a, 2);
    // Another contractor's application at the user's location.
    addApplication(3, 1, QStringLiteral("REF/D"), 11, QStringLiteral("LOC1"), QStringLiteral("Delta Works"));
    auto w = open();
    WindowDriver d(w.get());
    w->txtRefNo->setText(source);
    w->txtTransRefNo->setText(destination);
    w->chkPlantEqp->setChecked(true);
    m_messages->answer(answer);
    // Puts the focus on a field that no row expects, so finding it in a reference box afterwards
    // proves that the window moved it there.
    w->txtFirmName->setFocus();
    d.click("cmdTrans");
    QCOMPARE(m_messages->texts(), messages);
    for (int i = 0; i < icons.size(); ++i) {
        QCOMPARE(m_messages->records().at(i).icon, icons.at(i));
        QCOMPARE(m_messages->records().at(i).title, kTitle);
    }
    // Picks out the rows in which a question was asked. Two icons mean a question and a closing
    // box; the row answered No has one icon, like the refusals, and is recognised by its answer.
    if (icons.size() > 1 || answer == vb::No) // a question came
        QCOMPARE(m_messages->records().at(0).buttons, int(vb::YesNo));
    if (!focus.isEmpty())
        QVERIFY(d.focusIsIn(d.control(focus)));
    // Counts whatever lies outside the source, so rows written under a wrong reference are noticed
    // too. With copiedTo "REF/B" both this count and the one for that reference must be 2, which
    // leaves none elsewhere.
    const qint64 written =
        number(QStringLiteral("SELECT COUNT(*) FROM regFUEquip WHERE vfkRefNo <> 'REF/A'"));
    QCOMPARE(written, copiedTo.isEmpty() ? 0 : 2);
    if (!copiedTo.isEmpty())
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUEquip WHERE vfkRefNo = ?"), {copiedTo}), 2);
    // References and ticks stay.
    QCOMPARE(w->txtRefNo->text(), source);
    QVERIFY(w->chkPlantEqp->isChecked());
}

void TestTransferWindow::nothingTickedAsksNothing()
{
    // Both references are good ones and no answer is queued: the missing tick alone must stop the
    // transfer, before the question about the contractors.
    auto w = open();
    w->txtRefNo->setText(QStringLiteral("REF/A"));
    w->txtTransRefNo->setText(QStringLiteral("REF/B"));
    w->cmdTrans->click();
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("Please tick the details to be transferred")});
}

void TestTransferWindow::selectAllTicksAndClearsEveryBox()
{
    auto w = open();
    WindowDriver d(w.get());
    // The ampersand is doubled because Qt takes a single one in a button's text as the mark of a
    // shortcut key. simplified() evens out line breaks and runs of blanks in the caption.
    QCOMPARE(w->chkOffandSer->text().simplified(), QStringLiteral("Office&&Service Facilities"));
    w->chkSelAll->click();
    for (const QString& name : kCategoryBoxes)
        QVERIFY2(d.control<QCheckBox>(name)->isChecked(), qPrintable(name));
    // Clearing one category leaves chkSelAll ticked. The next click on chkSelAll therefore unticks
    // it, and must clear the other categories instead of ticking them all again.
    w->chkCashBank->click();
    QVERIFY(w->chkSelAll->isChecked());
    QVERIFY(!w->chkCashBank->isChecked());
    w->chkSelAll->click();
    for (const QString& name : kCategoryBoxes + QStringList{"chkSelAll"})
        QVERIFY2(!d.control<QCheckBox>(name)->isChecked(), qPrintable(name));
}

void TestTransferWindow::thePickListsOfferTheUsersApplications()
{
    auto w = open();
    Dialogs dialogs;
    QString caption;
    QStringList listed;
    // The handler has to be queued before the click, which does not return until the list is
    // closed.
    dialogs.then(pickRow(2, &caption, &listed));
    w->cmdList->click();
    QCOMPARE(caption, xtext::transfer::kSourceListCaption);
    QCOMPARE(listed, (QStringList{"REF/A", "REF/B"})); // the user's location, by name
    QCOMPARE(w->txtRefNo->text(), QStringLiteral("REF/B"));
    QCOMPARE(w->txtFirmName->toPlainText(), QStringLiteral("Beta Works"));
    QCOMPARE(w->txtAppAddr->toPlainText(), QStringLiteral("P.O. Box REF/B"));

    // The destination may not be the source.
    dialogs.then(pickRow(2, &caption));
    w->cmdTransList->click();
    QCOMPARE(caption, xtext::transfer::kDestinationListCaption);
    // The refused pick still leaves its reference in the box; what shows the refusal is the
    // message and the name that stays empty.
    QCOMPARE(w->txtTransRefNo->text(), QStringLiteral("REF/B"));
    QCOMPARE(m_messages->texts(), QStringList{xtext::transfer::kVerifyReferences});
    QVERIFY(w->txtTransName->toPlainText().isEmpty());
    // Row 1 is REF/A, which differs from the source REF/B, so this pick is accepted and the name
    // is filled in.
    dialogs.then(pickRow(1));
    w->cmdTransList->click();
    QCOMPARE(w->txtTransName->toPlainText(), QStringLiteral("Alpha Works"));
    QCOMPARE(dialogs.shown(), 3);

    // A location without applications has no list.
    signIn(QStringLiteral("LOC9"));
    // Drops the message about the references from above, so that the comparison below sees only
    // what this click brings.
    m_messages->clear();
    w->cmdList->click();
    QCOMPARE(m_messages->texts(), QStringList{xtext::transfer::kNoData});
    QCOMPARE(m_messages->last().icon, int(vb::Critical));
    // Still the three lists from before: with no data the message comes instead of an empty list.
    QCOMPARE(dialogs.shown(), 3);
}

void TestTransferWindow::aRefusedStepIsNamedAndTheLaterStepsRun()
{
    const AppDetailKey a{QStringLiteral("LOC1"), 1, QStringLiteral("REF/A"), 11, 1};
    const AppDetailKey b{QStringLiteral("LOC1"), 1, QStringLiteral("REF/B"), 12, 2};
    seedRows(CopyDetailCategory::spec(TransferCategory::Referees), a, 1);
    QList<DetailRow> plant;
    // The quantities are 1, 2 and 3, and the third is the value given to refuseRows() below. The
    // copy thus meets rows that are accepted as well as the one that is refused.
    for (int q = 1; q <= 3; ++q) {
        DetailRow r;
        r.state = DetailRowState::New;
        r.values.insert(QStringLiteral("nQty"), q);
        plant << r;
    }
    {
        // The rows are written over the tests' own connection and committed inside this block, so
        // the transaction is finished before the window reads them.
        Connection& seeder = testStatementsConnection();
        Transaction tx(seeder);
        DbError e;
        QVERIFY2(
            AppDetailTables(seeder).write(tx, DetailTable::Equipment, a, plant, {"seeder", {}}, nullptr, &e),
            qPrintable(e.message()));
        QVERIFY2(tx.commit(&e), qPrintable(e.message()));
    }
    seedRows(CopyDetailCategory::spec(TransferCategory::PlantAndEquipment), b, 2);
    // A copy of the destination's plant before the transfer, to be compared value by value at the
    // end.
    const QList<DetailRow> before = rowsOf(DetailTable::Equipment, b);
    // Comes after the seeding, because the source itself needs a row with the quantity 3.
    refuseRows(QStringLiteral("regFUEquip"), QStringLiteral("nQty"), 3);

    auto w = open();
    w->txtRefNo->setText(QStringLiteral("REF/A"));
    w->txtTransRefNo->setText(QStringLiteral("REF/B"));
    w->chkReferee->setChecked(true);
    w->chkPlantEqp->setChecked(true);
    m_messages->answer(vb::Yes); // the transfer
    m_messages->answer(vb::Yes); // overwrite the plant
    w->cmdTrans->click();
    // Four boxes are expected: the question about the contractors, the overwrite question for the
    // plant, the database's reason and the closing message. The referees bring no question, as the
    // destination has none.
    const QStringList texts = m_messages->texts();
    QCOMPARE(texts.size(), 4);
    QCOMPARE(texts.at(1), overwriteQuestion(CopyDetailCategory::spec(TransferCategory::PlantAndEquipment)));
    // The database's reason, before the closing message.
    QVERIFY(texts.at(2).contains(QStringLiteral("refused by the test")));
    QCOMPARE(m_messages->records().at(2).icon, int(vb::Critical));
    QVERIFY(texts.at(3).startsWith(
        QStringLiteral("The following details were not transferred:\nPlant and Equipment: ")));
    QVERIFY(!texts.at(3).contains(QStringLiteral("Referee")));
    QCOMPARE(m_messages->last().title, kTitle);
    // The refusal of the plant does not take the referees with it: the one row of the source has
    // arrived.
    QCOMPARE(rowsOf(DetailTable::Referees, b).size(), 1);
    // A refused step must leave no trace. The two old rows have to be there with their old values,
    // with neither the quantities 1 and 2 of the source added nor anything already removed.
    QCOMPARE(rowsOf(DetailTable::Equipment, b).size(), before.size());
    for (int i = 0; i < before.size(); ++i)
        QCOMPARE(rowsOf(DetailTable::Equipment, b).at(i).values, before.at(i).values);
    QCOMPARE(w->txtRefNo->text(), QStringLiteral("REF/A"));
    QCOMPARE(w->txtTransRefNo->text(), QStringLiteral("REF/B"));
    QVERIFY(w->chkReferee->isChecked() && w->chkPlantEqp->isChecked());
}

// The destination already holds plant and referees: the user answers each overwrite question.
// Kept (No) everywhere, the transfer says that nothing was transferred, never that it succeeded;
// once anything is copied it says it succeeded.
void TestTransferWindow::theClosingMessageSaysWhetherAnythingWasTransferred_data()
{
    QTest::addColumn<int>("referees"); // the answer to the referees' question
    QTest::addColumn<int>("plant");    // and to the plant's
    QTest::addColumn<QString>("closing");
    QTest::addColumn<int>("icon");
    const int yes = vb::Yes, no = vb::No;
    // With nothing copied the icon changes along with the text: an exclamation mark in place of
    // the information sign.
    QTest::newRow("No to both: nothing transferred")
        << no << no << xtext::transfer::kNothingTransferred << int(vb::Exclamation);
    QTest::newRow("No to one, Yes to the other: transferred")
        << no << yes << xtext::transfer::kSucceeded << int(vb::Information);
    QTest::newRow("Yes to both: transferred")
        << yes << yes << xtext::transfer::kSucceeded << int(vb::Information);
}

void TestTransferWindow::theClosingMessageSaysWhetherAnythingWasTransferred()
{
    QFETCH(int, referees);
    QFETCH(int, plant);
    QFETCH(QString, closing);
    QFETCH(int, icon);
    const AppDetailKey a{QStringLiteral("LOC1"), 1, QStringLiteral("REF/A"), 11, 1};
    const AppDetailKey b{QStringLiteral("LOC1"), 1, QStringLiteral("REF/B"), 12, 2};
    for (TransferCategory category : {TransferCategory::Referees, TransferCategory::PlantAndEquipment}) {
        seedRows(CopyDetailCategory::spec(category), a, 2);
        seedRows(CopyDetailCategory::spec(category), b, 1);
    }
    // Packs two counts into one number, referees in the tens and plant in the units, which works
    // while there are fewer than ten plant rows. One row of each gives 11.
    const auto destinationRows = [] {
        return number(QStringLiteral("SELECT COUNT(*) FROM regFUReferees WHERE vfkRefNo = 'REF/B'")) * 10 +
               number(QStringLiteral("SELECT COUNT(*) FROM regFUEquip WHERE vfkRefNo = 'REF/B'"));
    };
    QCOMPARE(destinationRows(), 11);
    auto w = open();
    w->txtRefNo->setText(QStringLiteral("REF/A"));
    w->txtTransRefNo->setText(QStringLiteral("REF/B"));
    w->chkReferee->setChecked(true);
    w->chkPlantEqp->setChecked(true);
    // Answers are used up in the order they are queued, so this order must follow the questions:
    // the transfer, the referees, the plant. The texts compared below confirm that order.
    m_messages->answer(vb::Yes); // the transfer
    m_messages->answer(referees);
    m_messages->answer(plant);
    w->cmdTrans->click();
    const QStringList texts = m_messages->texts();
    QCOMPARE(texts.size(), 4);
    QCOMPARE(texts.at(1), overwriteQuestion(CopyDetailCategory::spec(TransferCategory::Referees)));
    QCOMPARE(texts.at(2), overwriteQuestion(CopyDetailCategory::spec(TransferCategory::PlantAndEquipment)));
    QCOMPARE(texts.at(3), closing);
    QCOMPARE(m_messages->last().icon, icon);
    QCOMPARE(m_messages->last().title, kTitle);
    // Overwriting replaces the destination's one row with the source's two, and keeping leaves the
    // one. No to both gives 11, No and Yes 12, Yes to both 22; rows added to the old ones would
    // give 3 in a place.
    QCOMPARE(destinationRows(), (referees == vb::Yes ? 20 : 10) + (plant == vb::Yes ? 2 : 1));
}

// Another clerk changes, while an overwrite question is open, what the destination held when the
// transfer read it (rows it asked about, rows of a category that held none, the firm profile the
// cash goes into, a key staff member's training): the whole transfer is refused in one box that
// names what changed and offers to read again, and nothing of it is written. Read again, the next
// Transfer asks again and lands.
void TestTransferWindow::aChangeOfWhatTheClerkWasAskedAboutRefusesTheWholeTransfer_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<bool>("refereesThere"); // the destination holds a referee
    QTest::addColumn<bool>("plantThere");    // and plant
    QTest::addColumn<QString>("theirs");     // the other clerk's statement while the last question is open
    QTest::addColumn<QString>("named");
    QTest::addColumn<bool>("readAgain");
    const QStringList refereesAndPlant{"chkReferee", "chkPlantEqp"};
    QTest::newRow("a referee asked about is changed")
        << refereesAndPlant << true << false
        << QStringLiteral(
               "UPDATE regFUReferees SET vRefName = 'Theirs', vfkUserId = 'CLERK2' WHERE vfkRefNo = "
               "'REF/B'")
        << QStringLiteral("the referees of REF/B") << true;
    // The destination has no referees, so they bring no question. Its plant is there to bring one,
    // which gives the other clerk a moment in which to add the referee.
    QTest::newRow("a referee is added where none was read, No: the boxes stay")
        << refereesAndPlant << false << true
        << QStringLiteral(
               "INSERT INTO regFUReferees (cpLocCode, npCtrId, vfkRefNo, nfkApplID, vRefName) VALUES "
               "('LOC1', 1, 'REF/B', 12, 'Theirs')")
        << QStringLiteral("the referees of REF/B") << false;
    // The cash has no overwrite question of its own, so the referees are ticked and seeded as well
    // to hold the transfer open while the profile changes.
    QTest::newRow("the cash of the firm profile is changed")
        << QStringList{"chkCashBank", "chkReferee"} << true << false
        << QStringLiteral("UPDATE regfUDtls SET nCashinBank = 900 WHERE vpRefNo = 'REF/B'")
        << QStringLiteral("the firm profile of REF/B") << true;
    // Two questions come here, key staff and then referees. The training changes during the
    // second, after the clerk has already agreed to overwrite the key staff.
    QTest::newRow("a key staff member's training is changed")
        << QStringList{"chkKeystaff", "chkReferee"} << true << false
        << QStringLiteral("UPDATE regStaffTrgDet SET vInstName = 'Theirs' WHERE vfkRefNo = 'REF/B'")
        << QStringLiteral("the key staff's training of REF/B") << true;
}

void TestTransferWindow::aChangeOfWhatTheClerkWasAskedAboutRefusesTheWholeTransfer()
{
    QFETCH(QStringList, ticked);
    QFETCH(bool, refereesThere);
    QFETCH(bool, plantThere);
    QFETCH(QString, theirs);
    QFETCH(QString, named);
    QFETCH(bool, readAgain);
    const AppDetailKey a{QStringLiteral("LOC1"), 1, QStringLiteral("REF/A"), 11, 1};
    const AppDetailKey b{QStringLiteral("LOC1"), 1, QStringLiteral("REF/B"), 12, 2};
    // The return type is written out because a lambda without it would return a copy of the spec.
    const auto spec = [](TransferCategory c) -> const CategorySpec& { return CopyDetailCategory::spec(c); };
    // Both applications get a firm profile and one key staff member with one training row. The
    // training points to its member through nfkShareID, which takes the serial that seedRows()
    // returns.
    for (const AppDetailKey& key : {a, b}) {
        seedRows(spec(TransferCategory::FirmMainDetails), key, 1);
        const qint64 staff = seedRows(spec(TransferCategory::KeyStaff), key, 1).value(0);
        sql(QStringLiteral("INSERT INTO regStaffTrgDet (cpLocCode, npCtrId, vfkRefNo, nfkShareID, vInstName) "
                           "VALUES ('LOC1', 1, ?, ?, 'Institute')"),
            {key.refNo, staff});
    }
    seedRows(spec(TransferCategory::Referees), a, 2);
    seedRows(spec(TransferCategory::PlantAndEquipment), a, 2);
    if (refereesThere)
        seedRows(spec(TransferCategory::Referees), b, 1);
    if (plantThere)
        seedRows(spec(TransferCategory::PlantAndEquipment), b, 1);
    // Differs from the 900 that the other clerk enters, so a copied 500 would stand out in the
    // comparison of the destination.
    sql(QStringLiteral("UPDATE regfUDtls SET nCashinBank = 500 WHERE vpRefNo = 'REF/A'"));
    // What the destination holds, table by table.
    const auto destination = [] {
        QStringList out;
        for (const QString& select :
             {QStringLiteral("SELECT vRefName FROM regFUReferees WHERE vfkRefNo = 'REF/B' ORDER BY vRefName"),
              QStringLiteral("SELECT nQty FROM regFUEquip WHERE vfkRefNo = 'REF/B' ORDER BY npSNo"),
              QStringLiteral("SELECT nCashinBank FROM regfUDtls WHERE vpRefNo = 'REF/B'"),
              QStringLiteral("SELECT vStaffName FROM regFUStaff WHERE vfkRefNo = 'REF/B' ORDER BY npSno"),
              QStringLiteral("SELECT vInstName FROM regStaffTrgDet WHERE vfkRefNo = 'REF/B'")}) {
            QSqlQuery q(cnVEK().database());
            DbError e;
            // QVERIFY cannot leave a lambda that returns a value, so a failed query is reported
            // through failSetUp().
            if (!cnVEK().exec(q, select, {}, &e))
                vek::test::failSetUp(e.message());
            QStringList values;
            while (q.next())
                values << q.value(0).toString();
            out << values.join(u'|');
        }
        return out;
    };

    auto w = open();
    w->txtRefNo->setText(a.refNo);
    w->txtTransRefNo->setText(b.refNo);
    // as_const keeps the loop from detaching the list, which is not const.
    for (const QString& box : std::as_const(ticked))
        w->findChild<QCheckBox*>(box)->setChecked(true);
    // The overwrite questions in the steps' order: of the categories ticked whose destination holds rows.
    QStringList questions;
    if (ticked.contains(QStringLiteral("chkKeystaff")))
        questions << overwriteQuestion(spec(TransferCategory::KeyStaff));
    if (refereesThere)
        questions << overwriteQuestion(spec(TransferCategory::Referees));
    if (plantThere && ticked.contains(QStringLiteral("chkPlantEqp")))
        questions << overwriteQuestion(spec(TransferCategory::PlantAndEquipment));
    auto other = extraConnection(QStringLiteral("other_clerk"));
    QStringList afterTheirs;
    m_messages->answer(vb::Yes); // the transfer
    // Queues Yes for every overwrite question but the last. With key staff and referees that is
    // one answer, with a single question none. The data rows must bring at least one question, or
    // the other clerk's change would have none to land on.
    for (int q = 1; q < questions.size(); ++q)
        m_messages->answer(vb::Yes);
    // The last question: the other clerk's work lands while it is open.
    m_messages->answer(vb::Yes, [&] {
        sql(theirs, {}, other.get());
        afterTheirs = destination();
    });
    // The answer to the refusal itself: whether to read the boxes again.
    m_messages->answer(readAgain ? vb::Yes : vb::No);
    w->cmdTrans->click();

    const QStringList texts = m_messages->texts();
    QCOMPARE(texts.mid(1, questions.size()), questions);
    // The two extra boxes are the question about the contractors at the start and the refusal at
    // the end. No separate closing message may follow.
    QCOMPARE(texts.size(), questions.size() + 2);
    const QString box = texts.last();
    QVERIFY2(box.startsWith(QStringLiteral("Another user")) && box.contains(named) &&
                 box.contains(QStringLiteral("since you opened it. Nothing was saved.")),
             qPrintable(box));
    QVERIFY2(box.endsWith(QStringLiteral("\n\n") + readchecktext::kReadAgain), qPrintable(box));
    QCOMPARE(m_messages->last().buttons, int(vb::YesNo));
    // Nothing of the transfer was written: the destination holds what the other clerk left.
    QCOMPARE(destination(), afterTheirs);
    // Setting the reference from code fetches no name, so the name can only come from reading
    // again: it appears after Yes and stays empty after No.
    QCOMPARE(w->txtTransName->toPlainText(), readAgain ? QStringLiteral("Beta Works") : QString());
    QVERIFY(w->chkReferee->isChecked());

    // The next Transfer reads the destination again, asks again, and lands.
    m_messages->clear();
    // Enough for every data row: one question about the transfer and at most two about
    // overwriting. In the row where a referee was added, the referees now bring a question too.
    for (int q = 0; q < 4; ++q)
        m_messages->answer(vb::Yes);
    w->cmdTrans->click();
    QCOMPARE(m_messages->last().text, xtext::transfer::kSucceeded);
    // The two referees of the source have replaced what was there, including any row the other
    // clerk changed or added.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUReferees WHERE vfkRefNo = 'REF/B'")), 2);
}

void TestTransferWindow::aClerksRoadThroughTheMainWindow()
{
    // The source holds key staff with training and plant; the destination holds plant already.
    const AppDetailKey a{QStringLiteral("LOC1"), 1, QStringLiteral("REF/A"), 11, 1};
    const AppDetailKey b{QStringLiteral("LOC1"), 1, QStringLiteral("REF/B"), 12, 2};
    const QList<qint64> staff = seedRows(CopyDetailCategory::spec(TransferCategory::KeyStaff), a, 2);
    // Names each training row after the serial of its staff member, so that the two rows differ.
    for (qint64 s : staff)
        sql(QStringLiteral(
                "INSERT INTO regStaffTrgDet (cpLocCode, npCtrId, vfkRefNo, nfkShareID, vInstName) VALUES "
                "('LOC1', 1, 'REF/A', ?, ?)"),
            {s, QStringLiteral("Institute %1").arg(s)});
    seedRows(CopyDetailCategory::spec(TransferCategory::PlantAndEquipment), a, 2);
    seedRows(CopyDetailCategory::spec(TransferCategory::PlantAndEquipment), b, 1);
    seedRows(CopyDetailCategory::spec(TransferCategory::FirmMainDetails), a, 1);

    MDIVekReg main;
    main.show();
    Dialogs dialogs;
    QString caption;
    QStringList seen;
    // This handler runs while the transfer window is open, and the two lists its clicks bring up
    // take the handlers queued after it. All three must therefore be queued, in this order, before
    // the menu item is triggered, since that call lasts until the window closes.
    dialogs.then([&](QDialog* dialog) {
        auto* w = qobject_cast<frmTransCtrDet*>(dialog);
        if (!w)
            qFatal("not the transfer window");
        caption = w->windowTitle();
        w->cmdList->click();
        w->cmdTransList->click();
        // Ticks everything and then takes the cash out again, leaving ten categories. Only the
        // plant has rows in the destination, so a single overwrite question is expected.
        w->chkSelAll->click();
        w->chkCashBank->click();
        m_messages->answer(vb::Yes); // the transfer
        m_messages->answer(vb::Yes); // overwrite the plant
        w->cmdTrans->click();
        // The texts are kept in a local list and compared after the window has closed, as a failed
        // QCOMPARE could not leave this handler, which returns an int.
        seen = m_messages->texts();
        w->cmdCancel->click();
        return dialog->result();
    });
    dialogs.then(pickRow(1)); // REF/A
    dialogs.then(pickRow(2)); // REF/B
    main.menuItem(QStringLiteral("mnuTrans"), 34)->trigger();
    QCOMPARE(dialogs.shown(), 3);
    QCOMPARE(caption, xtext::transfer::kCaption);
    const CategorySpec& plant = CopyDetailCategory::spec(TransferCategory::PlantAndEquipment);
    QCOMPARE(seen, (QStringList{xtext::transfer::kSameContractor, overwriteQuestion(plant),
                                xtext::transfer::kSucceeded}));
    // The destination's staff carry the training of their own source member.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regStaffTrgDet t JOIN regFUStaff s ON s.npSno = "
                                   "t.nfkShareID WHERE s.vfkRefNo = 'REF/B' AND t.vfkRefNo = 'REF/B'")),
             2);
    // The source's two rows have taken the place of the one seeded for the destination; rows added
    // to it would make 3.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUEquip WHERE vfkRefNo = 'REF/B'")), 2);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regfUDtls WHERE vpRefNo = 'REF/B'")), 1);
    const QList<DetailRow> copiedStaff = rowsOf(DetailTable::Staff, b);
    QCOMPARE(copiedStaff.size(), 2);
    // Compared with the server's date, not with the clock of the machine running the test.
    QCOMPARE(toDate(copiedStaff.at(0).value("dLast_Update_date")), GetServerDate().date());

    // The staff biodata window lists the copied members under the destination's reference (its
    // training grid is not built yet: the training rows are checked in the table above).
    auto bio = openRegistered<QDialog>(QStringLiteral("frmPerBioDataStaff"));
    QVERIFY(bio);
    WindowDriver d(bio.get());
    // Typed in small letters on purpose: the search has to find REF/B all the same.
    d.control<QLineEdit>("txtRefNo")->setText(QStringLiteral("ref/b"));
    d.click("cmdSearch");
    auto* serials = d.control<QComboBox>("cmbCntrctId");
    for (const DetailRow& member : copiedStaff) {
        const QString serial = QString::number(member.serial(AppDetailTables::spec(DetailTable::Staff)));
        QVERIFY2(serials->findText(serial) >= 0, qPrintable(serial));
    }
    // Together with the loop above this shows that the copied members are listed and nobody else.
    QCOMPARE(serials->count(), 2);
}

// The rights the users' list gives for paths this suite drives (and the walk does not) are used by
// what its tests made the program write on the server.
void TestTransferWindow::theRightsItsPathsNeedAreUsed()
{
    vek::test::verifyTheSuiteUsesItsRights(QStringLiteral("tst_transferwindow"));
}

VEK_TEST_MAIN(TestTransferWindow)
// Pictures of the boxes of a transfer whose destination another clerk changed while the referees'
// overwrite question was open, and of the window read again (Yes), for a look (taken when
// VEK_SCREENSHOT_DIR names a folder).
void TestTransferWindow::picturesOfATransferRefusedOverAnotherClerksChange()
{
    const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR");
    if (shots.isEmpty())
        QSKIP("pictures are taken when VEK_SCREENSHOT_DIR names a folder");
    // With the recorder gone the program shows real message boxes, which ShownBoxes can photograph
    // and answer.
    m_messages.reset();
    const AppDetailKey a{QStringLiteral("LOC1"), 1, QStringLiteral("REF/A"), 11, 1};
    const AppDetailKey b{QStringLiteral("LOC1"), 1, QStringLiteral("REF/B"), 12, 2};
    seedRows(CopyDetailCategory::spec(TransferCategory::Referees), a, 2);
    seedRows(CopyDetailCategory::spec(TransferCategory::Referees), b, 1);
    auto w = open();
    w->show();
    // A window that is not yet on the screen would give no useful picture, so the test waits until
    // it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(w.get(), kWaitMs));
    w->txtRefNo->setText(a.refNo);
    w->txtTransRefNo->setText(b.refNo);
    w->chkReferee->setChecked(true);
    auto other = extraConnection(QStringLiteral("other_clerk"));
    const auto save = saveBoxesAs(shots, QStringLiteral("transfer-box"));
    // Boxes are counted from 1: the question about the contractors, the overwrite question, the
    // refusal. Each is saved first and then answered with Yes, and during the second the other
    // clerk's change goes in over its own connection.
    ShownBoxes boxes(
        [&](QMessageBox* box, int n) {
            save(box, n);
            if (n == 2) // the referees' overwrite question is open
                sql(QStringLiteral("UPDATE regFUReferees SET vRefName = 'Theirs' WHERE vfkRefNo = 'REF/B'"),
                    {}, other.get());
        },
        QMessageBox::Yes);
    w->cmdTrans->click();
    QCOMPARE(boxes.count(), 3);
    QVERIFY2(boxes.texts().constLast().endsWith(readchecktext::kReadAgain),
             qPrintable(boxes.texts().join(u'|')));
    // Taken after Yes to the refusal, so it shows the window as read again. save() returns false
    // when the file cannot be written, so the folder must already exist.
    QVERIFY(w->grab().save(shots + QStringLiteral("/transfer-window-read-again.png")));
}

#include "tst_transferwindow.moc"
