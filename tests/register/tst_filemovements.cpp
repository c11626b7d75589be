// The file movement register: who may type what, the checks before Save, the saves and the
// search, and two clerks saving one movement at once.

#include "MovementFixture.h"
#include "OtherClerk.h"
#include "platform/db/ReadCheck.h"

#include "shell/Session.h"

#include <QLineEdit>
#include <QPushButton>

using namespace vek;
using namespace vek::test;
using namespace vek::test::reg;

namespace {

// QSet has no fixed order, so the columns are sorted before they are joined: {5, 4} gives "45", an
// empty set "". The result reads back unambiguously only while column numbers have one digit, as 0
// to 5 do here.
QString digits(const QSet<int>& cells)
{
    QList<int> sorted(cells.begin(), cells.end());
    std::sort(sorted.begin(), sorted.end());
    QString s;
    for (int c : sorted)
        s += QString::number(c);
    return s;
}

// The condition is pasted into the statement as text, while values fill its question marks in
// order. Without arguments "1 = 1" counts the whole table, across references and documents, which
// lets a test prove that nothing was inserted or lost anywhere.
qint64 movements(const QString& where = QStringLiteral("1 = 1"), const QVariantList& values = {})
{
    return number(QStringLiteral("SELECT COUNT(*) FROM regFileMvmtDtls WHERE ") + where, values);
}

// REF/A as the change of basic information finds it (type, class and category of the seeded
// codes), and the change that renames it.
BasicInfo fileMovementRenamingRefA()
{
    seedCodes();
    // The row is stored with class four, while the change built below asks for class five and
    // keeps the category. If both named the same class, the request would no longer differ from
    // the row in its class.
    sql(QStringLiteral("UPDATE regProcessing SET nTypeId = ?, nClassApplied = ?, nCategoryId = ? WHERE "
                       "vCtrRefNo = 'REF/A'"),
        {kType, kClassFour, kCategory});
    BasicInfo info;
    info.app = AppDetailKey{QStringLiteral("LOC1"), 1, QStringLiteral("REF/A"), 11, 1};
    info.name = QStringLiteral("Alpha Firm");
    info.categoryId = kCategory;
    info.classAppliedId = kClassFive;
    return info;
}

// Add Row, then a movement sent to employee 7 typed into the new row.
void enterAMovementTo7(MovementDriver& d)
{
    // Nobody picks a sender here: typing the date fills it with the signed-in user's employee. The
    // helper therefore needs a user who has one, and a reference and a kind already chosen.
    d.click("cmdNew");
    // An untouched new row is not counted yet, so the count equals its index: with one stored
    // movement records() is 1 and the new row is row 1. Once something is typed the count grows,
    // so the index has to be taken before the first cell is filled.
    const int fresh = d.records();
    // Dates are typed day first, so this is 5 March 2025. A failing QVERIFY leaves only this
    // helper; the calling test carries on after the call, although it is already marked as failed.
    QVERIFY(d.type(fresh, "dSent_Date", QStringLiteral("05/03/2025")));
    QVERIFY(d.type(fresh, "vSenderRemarks", QStringLiteral("for approval")));
    QVERIFY(d.pick(fresh, "Receiver", 7));
}

} // namespace

// QTest::addColumn and QFETCH carry values through QVariant, which needs the type declared to Qt's
// meta-type system. The macro has to stand at global scope and ahead of the first use in
// checksBeforeSave_data.
Q_DECLARE_METATYPE(MovementValues)

class TestFileMovements : public QObject
{
    Q_OBJECT

private slots:
    // Rows added in initTestCase_data are global data: Qt Test repeats each test function for each
    // of them, on top of the function's own rows. Tests that need a particular engine ask
    // currentEngine() and skip themselves.
    void initTestCase_data() { addEngines(); }
    void init()
    {
        // Qt Test calls init before each data row, not just once per function. The tests rely on
        // it: they compare counts over the whole table, which hold only if no movement of an
        // earlier row is left.
        useFreshDatabase();
        signIn(QStringLiteral("LOC1"), QStringLiteral("nobody"));
        seedMovements();
        // Starts each row with a new set of users, so that cleanup asks about the users this row
        // added and not about those of a row before it.
        m_users = MovementUsers();
    }
    void cleanup()
    {
        // On a PostgreSQL server roles belong to the whole cluster and outlive any single
        // database, so a fresh database alone would not remove them.
        if (m_users.serverUp())
            dropServerRoles();
    }

    void rightsPerRow_data();
    void rightsPerRow();
    void checksBeforeSave_data();
    void checksBeforeSave();
    void buttonsNeedASearchAndAKind();
    void aMovementSentAndReceivedLater();
    void anEmployeeRecordedWhileTheWindowIsOpenCountsAtOnce();
    void theSupervisorTypesEveryColumn();
    void onlyChangedMovementsAreWritten();
    void aMovementChangedOrRemovedMeanwhileIsRefused_data();
    void aMovementChangedOrRemovedMeanwhileIsRefused();
    void aNewSearchReadsTheOtherReference();
    void twoClerksSavingOneMovement();
    void aMovementOfAReferenceRenamedMeanwhileIsRefused();
    void afterASaveTheApplicationsRenameRefusedItsFileIsShownWhereItIsNow_data();
    void afterASaveTheApplicationsRenameRefusedItsFileIsShownWhereItIsNow();
    void aRenameRacingAMovementLeavesNoneUnderTheOldReference();

private:
    MovementUsers m_users;
};

// ---- rights ------------------------------------------------------------------------------------

void TestFileMovements::rightsPerRow_data()
{
    // A stored movement from employee 6 to employee 7. Add Row: the cells of a new row; Edit: of
    // the stored row; Del Row: whether it may be removed.
    QTest::addColumn<bool>("supervisor");
    // A QVariant rather than a number, because a user may have no employee at all. The null
    // variant stands for that and must not be confused with employee 0.
    QTest::addColumn<QVariant>("employee");
    // Each digit is a grid column, in the order of MovementValues: 0 date sent, 1 sender, 2
    // sender's remarks, 3 receiver, 4 date received, 5 remarks. "023" is thus the sending side
    // without the sender himself, and "45" the receipt.
    QTest::addColumn<QString>("addRow");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("delRow");
    QTest::newRow("supervisor") << true << QVariant(5) << "012345"
                                << "012345" << true;
    // The receiver fills in the receipt but cannot touch what was sent, nor remove it. On a row he
    // adds himself he is the sender, hence "023" there.
    QTest::newRow("receiver") << false << QVariant(7) << "023"
                              << "45" << false;
    // The sender may still correct his side after it is stored, and only he or a supervisor may
    // remove the movement. Column 1 stays closed to him even on his own row.
    QTest::newRow("sender") << false << QVariant(6) << "023"
                            << "023" << true;
    QTest::newRow("neither") << false << QVariant(9) << "023"
                             << "" << false;
    // With neither an employee nor the supervisor's right no cell opens, not even in a new row,
    // since such a user could be neither sender nor receiver.
    QTest::newRow("no employee") << false << QVariant() << ""
                                 << "" << false;
    // The supervisor's right does not depend on an employee: the expected rights are the same as
    // in the first row, where he has employee 5.
    QTest::newRow("supervisor without an employee") << true << QVariant() << "012345"
                                                    << "012345" << true;
}

// Asks the rule functions directly, with no window and no stored rows. The window tests below
// compare the same digit strings through the driver, so a change of a rule shows up in both
// places.
void TestFileMovements::rightsPerRow()
{
    QFETCH(bool, supervisor);
    QFETCH(QVariant, employee);
    QFETCH(QString, addRow);
    QFETCH(QString, edit);
    QFETCH(bool, delRow);
    const MovementUser user{supervisor, employee, {}};
    // Employee 6 sent it to employee 7, and the leading true marks it as stored. The empty braces
    // passed below are the opposite case, a row that was only added.
    const MovementParties stored{true, 6, 7};
    QCOMPARE(digits(editableColumns(user, {})), addRow);
    QCOMPARE(digits(editableColumns(user, stored)), edit);
    QCOMPARE(mayRemove(user, stored), delRow);
    // A row that was never saved may be dropped by anybody, so this holds for all the data rows,
    // including the user without an employee.
    QVERIFY(mayRemove(user, {}));
}

// ---- checks ------------------------------------------------------------------------------------

void TestFileMovements::checksBeforeSave_data()
{
    // The cases fill the required values step by step, and the expected text belongs to the first
    // gap. An empty QString as message means that the check has no objection.
    QTest::addColumn<MovementValues>("values");
    QTest::addColumn<QString>("message");
    const QVariant date(QDate(2025, 3, 5));
    const QVariant none;
    QTest::newRow("nothing: the date first")
        << MovementValues{none, none, none, none, none, none} << filetext::kSentDateBlank;
    // The sender's remarks are missing too, so this case also fixes the order: the sender is asked
    // for before his remarks.
    QTest::newRow("a date: the sender")
        << MovementValues{date, none, none, 7, none, none} << filetext::kSenderBlank;
    QTest::newRow("a sender: his remarks")
        << MovementValues{date, 6, none, 7, none, none} << filetext::kSenderRemarksEmpty;
    QTest::newRow("remarks: the receiver")
        << MovementValues{date, 6, QStringLiteral("r"), none, none, none} << filetext::kReceiverBlank;
    // Date, sender, sender's remarks and receiver are required. Both receipt values are left null,
    // because a movement is saved before anybody has received it.
    QTest::newRow("complete") << MovementValues{date, 6, QStringLiteral("r"), 7, none, none} << QString();
    // QString("") is empty but not null, and the check objects only to a missing value. Blank
    // typing is stopped earlier, in the cell itself, as theSupervisorTypesEveryColumn shows.
    QTest::newRow("an empty text passes") << MovementValues{date, 6, QString(""), 7, none, none} << QString();
}

void TestFileMovements::checksBeforeSave()
{
    QFETCH(MovementValues, values);
    QFETCH(QString, message);
    // No objection arrives as an empty optional; value_or turns it into the empty string that the
    // passing rows expect, so one comparison serves both outcomes.
    QCOMPARE(CheckFileMovement(values).value_or(QString()), message);
}

// ---- the window --------------------------------------------------------------------------------

void TestFileMovements::buttonsNeedASearchAndAKind()
{
    // The arguments are the login name, the employee code and whether the user is a supervisor.
    // The returned name is what signIn takes and what the saves later write to vfkUserId.
    signIn(QStringLiteral("LOC1"), m_users.add(QStringLiteral("sam"), QStringLiteral("6"), false));
    Messages messages;
    frmFileMovementReg window;
    window.show();
    MovementDriver d(&window);
    d.click("cmdNew");
    // Before any search the buttons differ: Add Row asks for the kind of document, Edit and Del
    // Row ask for a search. Once a reference is found, all three ask for the kind.
    QCOMPARE(messages.last().text, filetext::kNoDocument);
    d.click("cmdEdit");
    QCOMPARE(messages.last().text, filetext::kSearchFirst);
    d.click("cmdDelete");
    QCOMPARE(messages.last().text, filetext::kSearchFirst);
    d.search(QStringLiteral("REF/X"));
    QCOMPARE(messages.last().text, filetext::kNotFound);
    QCOMPARE(messages.last().title, filetext::kSystemTitle);
    // A reference that is not found must leave the kind closed, otherwise one could be chosen with
    // no application behind it.
    QVERIFY(!window.dcbDocName->isEnabled());
    // Typed in lower case on purpose: the search has to find REF/A whatever the case, on each
    // engine the tests run with.
    d.search(QStringLiteral("ref/a"));
    QCOMPARE(window.txtFirmName->text(), QStringLiteral("Alpha Firm"));
    QVERIFY(window.dcbDocName->isEnabled());
    for (const char* b : {"cmdNew", "cmdEdit", "cmdDelete"}) {
        messages.clear();
        d.click(b);
        QCOMPARE(messages.last().text, filetext::kNoDocument);
    }
    // One flag per command button. "11100" is the viewing state, so a refused click must not have
    // switched the window into a mode; after a successful Edit the flags are "10011".
    QCOMPARE(d.commandButtons(), QStringLiteral("11100"));
    // A user without an employee cannot send.
    signIn(QStringLiteral("LOC1"), m_users.add(QStringLiteral("noemp"), QString(), false));
    frmFileMovementReg other;
    MovementDriver o(&other);
    o.search(QStringLiteral("REF/A"));
    o.chooseKind(QStringLiteral("Deed"));
    o.click("cmdNew");
    QCOMPARE(messages.last().text, filetext::kNoEmployee);
    QCOMPARE(o.commandButtons(), QStringLiteral("11100"));
}

void TestFileMovements::aMovementSentAndReceivedLater()
{
    const QString sam = m_users.add(QStringLiteral("sam"), QStringLiteral("6"), false);
    const QString rita = m_users.add(QStringLiteral("rita"), QStringLiteral("7"), false);
    // A movement Rita sent to Sam, listed first.
    addMovement(QStringLiteral("REF/A"), 7, 6, QDate(2025, 1, 2));
    signIn(QStringLiteral("LOC1"), sam);
    Messages messages;
    {
        // The inner block destroys Sam's window before Rita signs in, so her part of the test
        // starts from a window of her own that reads the stored rows.
        frmFileMovementReg window;
        window.show();
        MovementDriver d(&window);
        d.search(QStringLiteral("REF/A"));
        d.chooseKind(QStringLiteral("Deed"));
        QCOMPARE(d.records(), 1);
        d.click("cmdNew");
        const int fresh = d.records();
        QVERIFY(d.type(fresh, "dSent_Date", QStringLiteral("05/03/2025")));
        // Typing the date has filled both halves of the sender: the displayed name and the id
        // behind it, which is the employee of the signed-in user. Sam cannot choose another one,
        // as the refused pick below shows.
        QCOMPARE(d.value(fresh, "Sender").toString(), QStringLiteral("Sender"));
        QCOMPARE(d.value(fresh, "nfkSenderId").toLongLong(), qint64(6));
        // Per row: the new row's sending cells; of Rita's movement to Sam the receipt cells.
        QCOMPARE(d.editable(fresh), QStringLiteral("023"));
        QCOMPARE(d.editable(0), QStringLiteral("45"));
        QVERIFY(!d.pick(fresh, "Sender", 8));
        QVERIFY(d.type(fresh, "vSenderRemarks", QStringLiteral("for approval")));
        QVERIFY(d.pick(fresh, "Receiver", 7));
        QCOMPARE(d.value(fresh, "Receiver").toString(), QStringLiteral("Receiver"));
        // Sam may not remove what Rita sent.
        d.click("cmdCancel");
        // Cancel has dropped the typed row, so row 0, Rita's movement, is the only one left. The
        // refusal has to leave it in the grid, which the count after it confirms.
        d.makeCurrent(0);
        d.click("cmdDelete");
        QCOMPARE(messages.last().text, filetext::kNotYourMovement);
        QCOMPARE(d.records(), 1);

        d.click("cmdNew");
        QVERIFY(d.type(d.records(), "dSent_Date", QStringLiteral("05/03/2025")));
        // The row is now named by its index 1. Its date has just been typed, so records() already
        // counts it and would point one row too far.
        QVERIFY(d.type(1, "vSenderRemarks", QStringLiteral("for approval")));
        QVERIFY(d.pick(1, "Receiver", 7));
        d.click("cmdSave");
        QCOMPARE(messages.last().text, gridmaster::kSaved);
        // Receipt cells nobody filled are stored as a null date and the remark 'NA'. The row also
        // carries the login name of the user who saved it. The date is bound as a QDate, so no
        // engine has to parse a date text.
        QCOMPARE(movements(QStringLiteral("nfkSenderId = 6 AND nfkSentto = 7 AND dRecd_Date IS NULL AND "
                                          "vRemarks = 'NA' AND vfkUserId = ? AND dSent_Date = ?"),
                           {sam, QDate(2025, 3, 5)}),
                 qint64(1));
        QCOMPARE(d.records(), 2);
        // The grid must know the id of the movement it has just inserted. Without it a later Edit
        // and Save could not address the stored row.
        QVERIFY(!d.value(1, "npFileMvmtId").isNull());
    }
    // Rita receives it: only the receipt cells of the movement sent to her open.
    signIn(QStringLiteral("LOC1"), rita);
    frmFileMovementReg window;
    window.show();
    MovementDriver d(&window);
    d.search(QStringLiteral("REF/A"));
    d.chooseKind(QStringLiteral("Deed"));
    d.click("cmdEdit");
    QCOMPARE(d.commandButtons(), QStringLiteral("10011"));
    // Rights follow each row, not the window: Rita sent row 0 and may edit its sending cells,
    // while row 1 was sent to her and opens only for the receipt.
    QCOMPARE(d.editable(0), QStringLiteral("023"));
    QCOMPARE(d.editable(1), QStringLiteral("45"));
    QVERIFY(!d.type(1, "vSenderRemarks", QStringLiteral("changed")));
    QVERIFY(d.type(1, "dRecd_Date", QStringLiteral("07/03/2025")));
    QVERIFY(d.type(1, "vRemarks", QStringLiteral("received")));
    d.click("cmdSave");
    QCOMPARE(messages.last().text, gridmaster::kSaved);
    // One condition checks three things: the receipt was written, the refused typing left the
    // sender's remarks as they were, and the row now carries Rita's name instead of Sam's.
    QCOMPARE(movements(QStringLiteral(
                           "dRecd_Date = ? AND vRemarks = 'received' AND vSenderRemarks = 'for approval' "
                           "AND vfkUserId = ?"),
                       {QDate(2025, 3, 7), rita}),
             qint64(1));
    // Still two movements, so the receipt updated the stored row and did not add another.
    QCOMPARE(movements(), qint64(2));
}

// Sam has no employee when he opens the register: Edit says why every cell is closed, rather
// than opening cells he cannot type into. Once his employee is recorded (he stays signed in and
// the window stays open), Edit opens the receipt cells of the movement sent to him, and a Save
// that changed nothing says that nothing was saved.
void TestFileMovements::anEmployeeRecordedWhileTheWindowIsOpenCountsAtOnce()
{
    const QString sam = m_users.add(QStringLiteral("sam"), QString(), false);
    addMovement(QStringLiteral("REF/A"), 7, 6, QDate(2025, 1, 2));
    signIn(QStringLiteral("LOC1"), sam);
    Messages messages;
    frmFileMovementReg window;
    window.show();
    MovementDriver d(&window);
    d.search(QStringLiteral("REF/A"));
    d.chooseKind(QStringLiteral("Deed"));
    d.click("cmdEdit");
    // texts() is compared as a whole list, so a second box, or a missing one, fails the test;
    // last() alone would not notice an extra one.
    QCOMPARE(messages.texts(), QStringList{filetext::kNoEmployeeToEdit});
    QCOMPARE(d.commandButtons(), QStringLiteral("11100"));

    // The employee is written straight to the table, behind the open window. The next Edit can
    // open cells only if it reads the user's employee again instead of keeping what it knew when
    // the window opened.
    sql(QStringLiteral("UPDATE security_users SET cEmp_Code = 6 WHERE name = ?"), {sam});
    messages.clear();
    d.click("cmdEdit");
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(d.editable(0), QStringLiteral("45"));
    QVERIFY(d.type(0, "dRecd_Date", QStringLiteral("07/03/2025")));
    d.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{gridmaster::kSaved});
    QCOMPARE(movements(QStringLiteral("dRecd_Date = ? AND vfkUserId = ?"), {QDate(2025, 3, 7), sam}),
             qint64(1));

    messages.clear();
    d.click("cmdEdit");
    d.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{filetext::kNothingSaved});
    QCOMPARE(d.commandButtons(), QStringLiteral("11100"));
    QCOMPARE(movements(QStringLiteral("vfkUserId = ?"), {sam}), qint64(1));
}

void TestFileMovements::theSupervisorTypesEveryColumn()
{
    // Employee 5 is neither the sender nor the receiver of any movement here, so whatever opens
    // does so by the supervisor's right alone.
    signIn(QStringLiteral("LOC1"), m_users.add(QStringLiteral("vera"), QStringLiteral("5"), true));
    addMovement(QStringLiteral("REF/A"), 7, 6, QDate(2025, 1, 2));
    Messages messages;
    frmFileMovementReg window;
    window.show();
    MovementDriver d(&window);
    QVERIFY(window.user().supervisor);
    d.search(QStringLiteral("REF/A"));
    d.chooseKind(QStringLiteral("Deed"));
    d.click("cmdNew");
    QCOMPARE(d.editable(0), QStringLiteral("012345"));
    // The date fills an empty "Sent By" with the supervisor; a picked sender stays.
    QVERIFY(d.type(1, "dSent_Date", QStringLiteral("06/03/2025")));
    QCOMPARE(d.value(1, "nfkSenderId").toLongLong(), qint64(5));
    QVERIFY(d.pick(1, "Sender", 8));
    // The date is typed a second time to show that it fills only an empty sender: 5 was filled in
    // first, 8 was then picked, and 8 has to survive.
    QVERIFY(d.type(1, "dSent_Date", QStringLiteral("07/03/2025")));
    QCOMPARE(d.value(1, "nfkSenderId").toLongLong(), qint64(8));
    QCOMPARE(d.value(1, "Sender").toString(), QStringLiteral("Other"));
    // 31 February has the right form but is no day of the calendar. The cell refuses it at once,
    // without waiting for Save.
    QVERIFY(!d.type(1, "dRecd_Date", QStringLiteral("31/02/2025")));
    QCOMPARE(messages.last().text, filetext::kBadDate);
    QVERIFY(d.type(1, "vSenderRemarks", QStringLiteral("x")));
    // Spaces alone are refused in the cell and the former text "x" stays. The message is another
    // one than the kSenderRemarksEmpty of the check before Save.
    QVERIFY(!d.type(1, "vSenderRemarks", QStringLiteral("   ")));
    QCOMPARE(messages.last().text, filetext::kSenderRemarksBlank);
    QCOMPARE(d.value(1, "vSenderRemarks").toString(), QStringLiteral("x"));
    // Save refuses the row without a receiver.
    QVERIFY(d.type(1, "vSenderRemarks", QStringLiteral("by hand")));
    d.click("cmdSave");
    QCOMPARE(messages.last().text, filetext::kReceiverBlank);
    // The refused Save must leave the row open for typing: the receiver is added to the same row
    // and the second Save stores it.
    QVERIFY(d.pick(1, "Receiver", 6));
    d.click("cmdSave");
    QCOMPARE(messages.last().text, gridmaster::kSaved);
    QCOMPARE(movements(QStringLiteral("nfkSenderId = 8 AND nfkSentto = 6")), qint64(1));
}

void TestFileMovements::onlyChangedMovementsAreWritten()
{
    signIn(QStringLiteral("LOC1"), m_users.add(QStringLiteral("sam"), QStringLiteral("6"), false));
    addMovement(QStringLiteral("REF/A"), 6, 7, QDate(2025, 1, 2));
    addMovement(QStringLiteral("REF/A"), 6, 8, QDate(2025, 1, 3));
    Messages messages;
    frmFileMovementReg window;
    window.show();
    MovementDriver d(&window);
    d.search(QStringLiteral("REF/A"));
    d.chooseKind(QStringLiteral("Deed"));
    d.click("cmdEdit");
    d.click("cmdSave");
    QCOMPARE(messages.last().text, filetext::kNothingSaved);
    QCOMPARE(d.commandButtons(), QStringLiteral("11100"));
    // addMovement stores its rows under the user 'earlier', and a save replaces that name.
    // Counting it tells how many rows were left alone: 2 after a Save without changes, 1 after a
    // single edit.
    QCOMPARE(movements(QStringLiteral("vfkUserId = 'earlier'")), qint64(2));
    d.click("cmdEdit");
    // Row 1 is the movement of 3 January to employee 8, the second one stored. The check after
    // Save looks for that receiver, so a remark written to the wrong movement would fail.
    QVERIFY(d.type(1, "vSenderRemarks", QStringLiteral("resent")));
    d.click("cmdSave");
    QCOMPARE(movements(QStringLiteral("vfkUserId = 'earlier'")), qint64(1));
    QCOMPARE(movements(QStringLiteral("vSenderRemarks = 'resent' AND nfkSentto = 8 AND dRecd_Date IS NULL")),
             qint64(1));
    // Two removals in one Save.
    for (int i = 0; i < 2; ++i) {
        // Row 0 both times: after the first removal the next movement moves up into its place.
        // Each removal asks for confirmation, so a Yes is prepared for each click.
        d.makeCurrent(0);
        messages.answer(vb::Yes);
        d.click("cmdDelete");
    }
    d.click("cmdSave");
    QCOMPARE(movements(), qint64(0));
}

void TestFileMovements::aMovementChangedOrRemovedMeanwhileIsRefused_data()
{
    QTest::addColumn<bool>("remove");    // Del Row + Save of the first movement; else Edit, a remark, Save
    QTest::addColumn<QString>("theirs"); // the other clerk's statement on the first movement (its id bound)
    QTest::addColumn<QString>("said");   // the refusal's start
    QTest::addColumn<int>("answer");     // to the question whether to read again
    QTest::addColumn<QString>("kept");   // one stored movement holds this afterwards
    QTest::addColumn<int>("left");       // the movements stored afterwards
    QTest::addColumn<int>("listed");     // the rows the grid shows afterwards
    QTest::addColumn<QString>("shown");  // the first row's sender's remarks afterwards
    // The statement also sets vfkUserId, because the refusal takes the other clerk's name from the
    // stored row. An update of the remark alone would be blamed on whoever saved the row before.
    const QString remark =
        QStringLiteral("UPDATE regFileMvmtDtls SET vSenderRemarks = 'theirs', vfkUserId = 'clerk1' WHERE "
                       "npFileMvmtId = ?");
    // The window shows document 1, so this takes the movement out of its list without deleting it.
    // The remarks stay as they were, and only a check that includes the document can notice.
    const QString moved = QStringLiteral(
        "UPDATE regFileMvmtDtls SET nDocumentID = 2, vfkUserId = 'clerk1' WHERE npFileMvmtId = ?");
    const QString saved =
        QStringLiteral("Another user (clerk1) saved the movement of REF/A sent on 02/01/2025");
    // The text names a row only if the movement is still in the grid: an edited one says "(row
    // 1)", counted from 1, while one taken out by Del Row has no row to name.
    QTest::newRow("a remark changed meanwhile, No keeps the typing")
        << false << remark << saved + " (row 1) on " << int(vb::No) << "vSenderRemarks = 'theirs'" << 2 << 2
        << "mine";
    QTest::newRow("a remark changed meanwhile, Yes reads again")
        << false << remark << saved + " (row 1) on " << int(vb::Yes) << "vSenderRemarks = 'theirs'" << 2 << 2
        << "theirs";
    // Two movements stay stored but one is listed: reading again shows document 1 only, so the
    // first row is now the second movement with its original "sent".
    QTest::newRow("moved to another document meanwhile")
        << false << moved << saved + " (row 1) on " << int(vb::Yes) << "nDocumentID = 2" << 2 << 1 << "sent";
    // No clerk is named, since the name went with the deleted row. The movement to employee 8 is
    // the one that has to remain; a count of 2 would mean the deleted one was inserted again.
    QTest::newRow("removed meanwhile")
        << false << "DELETE FROM regFileMvmtDtls WHERE npFileMvmtId = ?"
        << "Another user deleted the movement of REF/A sent on 02/01/2025 (row 1) since" << int(vb::Yes)
        << "nfkSentto = 8" << 1 << 1 << "sent";
    QTest::newRow("Del Row + Save over a remark changed meanwhile")
        << true << remark << saved + " on " << int(vb::Yes) << "vSenderRemarks = 'theirs'" << 2 << 2
        << "theirs";
    // With No the window stays in its deleting mode: both movements are stored, yet the grid lists
    // one, because the removed row is still off it.
    QTest::newRow("Del Row + Save over a move to another document")
        << true << moved << saved + " on " << int(vb::No) << "nDocumentID = 2" << 2 << 1 << "sent";
}

// Two clerks: a stored movement is written or removed only while it is stored as the window read
// it, its document too. Another clerk's save or delete since refuses the Save in one box naming
// the movement and asking whether to read again (No: the typing stays; Yes: the stored movements,
// in the viewing mode); his data stays, and a movement he removed is never inserted again.
void TestFileMovements::aMovementChangedOrRemovedMeanwhileIsRefused()
{
    QFETCH(bool, remove);
    QFETCH(QString, theirs);
    QFETCH(QString, said);
    QFETCH(int, answer);
    QFETCH(QString, kept);
    QFETCH(int, left);
    QFETCH(int, listed);
    QFETCH(QString, shown);
    signIn(QStringLiteral("LOC1"), m_users.add(QStringLiteral("sam"), QStringLiteral("6"), false));
    const qint64 first = addMovement(QStringLiteral("REF/A"), 6, 7, QDate(2025, 1, 2));
    addMovement(QStringLiteral("REF/A"), 6, 8, QDate(2025, 1, 3));
    Messages messages;
    frmFileMovementReg window;
    window.show();
    MovementDriver d(&window);
    d.search(QStringLiteral("REF/A"));
    d.chooseKind(QStringLiteral("Deed"));
    if (remove) {
        d.makeCurrent(0);
        messages.answer(vb::Yes);
        d.click("cmdDelete");
    } else {
        d.click("cmdEdit");
        QVERIFY(d.type(0, "vSenderRemarks", QStringLiteral("mine")));
    }
    // The other clerk works on a connection of his own, so the window learns of his change only
    // when its Save looks at the stored row.
    const auto clerk1 = extraConnection(QStringLiteral("clerk1"));
    DbError e;
    QVERIFY2(clerk1->exec(theirs, {first}, &e), qPrintable(e.message()));
    // Del Row has already shown its confirmation by now, so the boxes are counted from here.
    // Exactly one more may appear, however many checks the Save makes.
    const int boxes = messages.count();
    // The answer has to be prepared before the click, because the question comes up while the
    // click is still being handled.
    messages.answer(answer);
    d.click("cmdSave");
    QCOMPARE(messages.count(), boxes + 1);
    QVERIFY2(messages.last().text.startsWith(said) &&
                 messages.last().text.endsWith(readchecktext::kReadAgain),
             qPrintable(messages.last().text));
    // Yes reads again and ends in viewing. No keeps the mode the user was in, deleting or editing,
    // so that nothing he typed or removed is lost.
    QCOMPARE(window.state(), answer == vb::Yes ? EditMode::Viewing
                             : remove          ? EditMode::Deleting
                                               : EditMode::Editing);
    QCOMPARE(movements(kept), qint64(1));
    QCOMPARE(movements(), qint64(left));
    QCOMPARE(movements(QStringLiteral("vSenderRemarks = 'mine'")), qint64(0));
    QCOMPARE(d.records(), listed);
    QCOMPARE(d.value(0, "vSenderRemarks").toString().trimmed(), shown);
}

void TestFileMovements::aNewSearchReadsTheOtherReference()
{
    signIn(QStringLiteral("LOC1"), m_users.add(QStringLiteral("sam"), QStringLiteral("6"), false));
    addMovement(QStringLiteral("REF/A"), 6, 7, QDate(2025, 1, 2));
    Messages messages;
    frmFileMovementReg window;
    window.show();
    MovementDriver d(&window);
    d.search(QStringLiteral("REF/A"));
    d.chooseKind(QStringLiteral("Deed"));
    QCOMPARE(d.records(), 1);
    d.search(QStringLiteral("REF/B"));
    QCOMPARE(window.txtFirmName->text(), QStringLiteral("Beta Firm"));
    QCOMPARE(d.records(), 0);
    // No kind is chosen after the second search: the Deed picked for REF/A still applies, as the
    // kind compared further down shows.
    d.click("cmdNew");
    QVERIFY(d.type(0, "dSent_Date", QStringLiteral("05/03/2025")));
    QVERIFY(d.type(0, "vSenderRemarks", QStringLiteral("b")));
    QVERIFY(d.pick(0, "Receiver", 7));
    // While a row is entered the reference cannot change; another kind asks first, and No keeps
    // the kind and the row.
    QVERIFY(!window.txtRefNo->isEnabled());
    QVERIFY(!window.cmdSearch->isEnabled());
    // No has to undo the change of the combo box as well. Otherwise the window would show Plan
    // while the row being entered belongs to Deed.
    messages.answer(vb::No);
    d.chooseKind(QStringLiteral("Plan"));
    QCOMPARE(messages.last().text, gridmaster::kDiscardChanges);
    QCOMPARE(window.dcbDocName->currentText(), QStringLiteral("Deed"));
    QCOMPARE(window.boundReference(), QStringLiteral("REF/B"));
    QCOMPARE(d.records(), 1);
    d.click("cmdSave");
    QCOMPARE(movements(QStringLiteral("vRefNo = 'REF/B'")), qint64(1));
    QCOMPARE(movements(QStringLiteral("vRefNo = 'REF/A'")), qint64(1));
}

void TestFileMovements::twoClerksSavingOneMovement()
{
    if (currentEngine() != Engine::PostgreSQL)
        QSKIP("Several users at once are a server's matter.");
    const qint64 id = addMovement(QStringLiteral("REF/A"), 6, 7, QDate(2025, 1, 2));
    // This has to equal what addMovement stored, value by value, including the null receipt date
    // and the remark 'NA'. The store compares it with the row, and any difference would refuse
    // both clerks.
    const MovementValues stored{QDate(2025, 1, 2),   6, QStringLiteral("sent"), 7, QVariant(),
                                QStringLiteral("NA")};
    // Both callbacks may add to it at the same time, so it is atomic. A plain int could lose a
    // count.
    QAtomicInt told = 0;
    // Each clerk gets a connection and returns a text: empty if all went as allowed, otherwise the
    // failure to report. Checks that leave the function, such as QVERIFY, therefore stand after
    // atOnce and not inside it.
    const QStringList failures = atOnce(2, [&](Connection& cn, int i) -> QString {
        MovementValues v = stored;
        v.remarks = QStringLiteral("clerk %1").arg(i);
        DbError e;
        FileMovementStore store(cn);
        const auto app = store.search(QStringLiteral("REF/A"), QStringLiteral("LOC1"), &e);
        if (!app)
            return QStringLiteral("REF/A not found: ") + e.message();
        // Both clerks pass the same stored values as the state they read. The first save changes
        // the remarks, so for the second the row no longer matches. Grid index 0 becomes "(row 1)"
        // in the refusal.
        if (store.save(app->key, 1, {MovementChange{0, id, v, stored}}, {}, QStringLiteral("clerk"), &e))
            return QString();
        if (e.kind == DbErrorKind::Conflict &&
            e.text.startsWith(QStringLiteral(
                "Another user (clerk) saved the movement of REF/A sent on 02/01/2025 (row 1)"))) {
            told.fetchAndAddRelaxed(1);
            return QString();
        }
        return e.message();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    // Exactly one clerk has to be told. With 0 both saves would have gone through and one remark
    // would have silently overwritten the other; with 2 neither would be stored.
    QCOMPARE(told.loadRelaxed(), 1);
    QCOMPARE(movements(QStringLiteral("vRemarks LIKE 'clerk %'")), qint64(1));
}

void TestFileMovements::aMovementOfAReferenceRenamedMeanwhileIsRefused()
{
    signIn(QStringLiteral("LOC1"), m_users.add(QStringLiteral("sam"), QStringLiteral("6"), false));
    const BasicInfo rename = fileMovementRenamingRefA();
    addMovement(QStringLiteral("REF/A"), 7, 6, QDate(2025, 1, 2));
    Messages messages;
    frmFileMovementReg window;
    window.show();
    MovementDriver d(&window);
    d.search(QStringLiteral("REF/A"));
    d.chooseKind(QStringLiteral("Deed"));
    enterAMovementTo7(d);

    // Another clerk renames the reference, on a connection of his own, before this Save.
    const auto other = extraConnection(QStringLiteral("renaming_clerk"));
    // The rename is complete before the window saves, so the outcome is certain here.
    // aRenameRacingAMovementLeavesNoneUnderTheOldReference lets the two run at once.
    const RenameResult renamed = RenameReferenceNo(*other).save(rename);
    QVERIFY2(renamed.ok, qPrintable(renamed.message + renamed.error.message()));
    d.click("cmdSave");
    QCOMPARE(messages.last().text, referencetext::kNoLongerNamed.arg(QStringLiteral("REF/A")));
    QCOMPARE(messages.last().icon, int(vb::Critical));
    // The refusal leaves the window adding, with the typed row still there, so Cancel is needed
    // before another search: the reference is locked while a row is entered.
    QCOMPARE(window.state(), EditMode::Adding);
    QCOMPARE(movements(QStringLiteral("vRefNo = 'REF/A'")), qint64(0));
    // The movement stored before the rename went along to the new reference. The refused one is
    // not among them, or the count would be 2.
    QCOMPARE(movements(QStringLiteral("vRefNo = ?"), {renamed.newRefNo}), qint64(1));

    // Searched again under its new reference, the movement is saved there.
    d.click("cmdCancel");
    d.search(renamed.newRefNo);
    d.chooseKind(QStringLiteral("Deed"));
    enterAMovementTo7(d);
    d.click("cmdSave");
    QCOMPARE(messages.last().text, gridmaster::kSaved);
    QCOMPARE(movements(QStringLiteral("vRefNo = ?"), {renamed.newRefNo}), qint64(2));
    QCOMPARE(movements(), qint64(2));
}

void TestFileMovements::afterASaveTheApplicationsRenameRefusedItsFileIsShownWhereItIsNow_data()
{
    QTest::addColumn<QString>("theirs"); // "rename" or "remove", on another clerk's connection
    // An int instead of the Beside type, because -1 has to say that there is no other application;
    // the test converts it back only from 0 upwards.
    QTest::addColumn<int>("beside");     // another application of the contractor (-1: none)
    QTest::newRow("renamed") << "rename" << -1;
    QTest::newRow("removed") << "remove" << -1;
    QTest::newRow("renamed, another of its type at its location under its reference")
        << "rename" << int(Beside::SameTypeHere);
    QTest::newRow("renamed, a later application at its location") << "rename" << int(Beside::LaterHere);
    QTest::newRow("renamed, another of its type at another location under its reference")
        << "rename" << int(Beside::SameTypeElsewhere);
}

// Another clerk renames or removes the application between the window's Add Row and its Save: the
// save is refused in words and writes nothing; after OK, Cancel shows the file again where the
// application is now, found by its location, contractor and serial whatever else the contractor has:
// under the new reference with its movements as stored, and says so; or, where it is gone, nothing
// of it, and says so. Add Row and Save then act on it again.
void TestFileMovements::afterASaveTheApplicationsRenameRefusedItsFileIsShownWhereItIsNow()
{
    QFETCH(QString, theirs);
    QFETCH(int, beside);
    signIn(QStringLiteral("LOC1"), m_users.add(QStringLiteral("sam"), QStringLiteral("6"), false));
    addMovement(QStringLiteral("REF/A"), 7, 6, QDate(2025, 1, 2));
    if (beside >= 0)
        addApplicationBeside(Beside(beside), QStringLiteral("LOC1"), 1, 1);
    Messages messages;
    frmFileMovementReg window;
    window.show();
    MovementDriver d(&window);
    d.search(QStringLiteral("REF/A"));
    d.chooseKind(QStringLiteral("Deed"));
    enterAMovementTo7(d);
    const auto other = extraConnection(QStringLiteral("other_clerk"));
    if (theirs == QLatin1String("rename"))
        renameApplication(*other, QStringLiteral("LOC1"), 1, 1, QStringLiteral("REF/A2"));
    else
        sql(QStringLiteral(
                "DELETE FROM regProcessing WHERE cpLocCode = 'LOC1' AND npCtrId = 1 AND npRegProcId = 1"),
            {}, other.get());
    // A failed check inside renameApplication or sql returns only from that helper. Without this
    // line the test would go on and report confusing failures for a change that never took place.
    if (QTest::currentTestFailed())
        return;
    // Cleared before each step, so that the list compared next holds the boxes of that step alone
    // and in full.
    messages.clear();
    d.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{referencetext::kNoLongerNamed.arg(QStringLiteral("REF/A"))});
    QCOMPARE(movements(QStringLiteral("vSenderRemarks = 'for approval'")), qint64(0));
    messages.clear();
    d.click("cmdCancel");
    QCOMPARE(window.state(), EditMode::Viewing);
    // Pictures are taken only when the environment variable names a directory. The file name
    // carries just "rename" or "remove", so the cases with another application beside are left
    // out; they would overwrite the plain one.
    if (const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR"); !shots.isEmpty() && beside < 0)
        window.grab().save(shots +
                           QStringLiteral("/frmFileMovementReg-after-the-refusal-%1.png").arg(theirs));
    if (theirs == QLatin1String("remove")) {
        QCOMPARE(messages.texts(), QStringList{referencetext::kGoneMeanwhile.arg(QStringLiteral("REF/A"))});
        QCOMPARE(window.txtRefNo->text(), QString());
        QCOMPARE(window.txtFirmName->text(), QString());
        QCOMPARE(d.records(), 0);
        messages.clear();
        // The kind is still chosen, but there is no application to add to, so Add Row asks for a
        // search. In a window without a kind it asks for the document first.
        d.click("cmdNew");
        QCOMPARE(messages.texts(), QStringList{filetext::kSearchFirst});
        return;
    }
    QCOMPARE(messages.texts(),
             QStringList{referencetext::kNowUnder.arg(QStringLiteral("REF/A"), QStringLiteral("REF/A2"))});
    QCOMPARE(window.txtRefNo->text(), QStringLiteral("REF/A2"));
    QCOMPARE(window.boundReference(), QStringLiteral("REF/A2"));
    QCOMPARE(window.txtFirmName->text(), QStringLiteral("Alpha Firm"));
    // Only the stored movement is listed. The typed row is gone with Cancel, and "sent" below is
    // the remark of the stored one, not the typed "for approval".
    QCOMPARE(d.records(), 1);
    QCOMPARE(d.value(0, "vSenderRemarks").toString(), QStringLiteral("sent"));

    // Add Row and Save act again, on the file under its new reference.
    enterAMovementTo7(d);
    messages.clear();
    d.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{gridmaster::kSaved});
    // The old movement renamed with the application and the newly saved one make 2. The count of 0
    // after it rules out a movement left under REF/A or attached to an application beside it.
    QCOMPARE(movements(QStringLiteral("cpLocCode = 'LOC1' AND vRefNo = 'REF/A2'")), qint64(2));
    QCOMPARE(movements(QStringLiteral("vRefNo <> 'REF/A2'")), qint64(0));
}

void TestFileMovements::aRenameRacingAMovementLeavesNoneUnderTheOldReference()
{
    if (currentEngine() != Engine::PostgreSQL)
        QSKIP("Several users at once are a server's matter.");
    const BasicInfo rename = fileMovementRenamingRefA();
    DbError e;
    // Read once, before the first race: the key holds REF/A, as a window would that had searched
    // before the rename. The saving clerk uses this key in each round.
    const auto app = FileMovementStore(cnVEK()).search(QStringLiteral("REF/A"), QStringLiteral("LOC1"), &e);
    QVERIFY2(app, qPrintable(e.message()));
    const MovementValues sent{QDate(2025, 3, 5), 6, QStringLiteral("sent"), 7, QVariant(), QVariant()};
    int landed = 0, refused = 0;
    // Which clerk comes first is up to timing, so the race is repeated, and each round accepts
    // either outcome as long as the table agrees with it.
    for (int round = 0; round < 8; ++round) {
        // The round before has left the application under a new reference. It is set back to REF/A
        // and the movements are cleared, so that the counts below concern this round alone.
        sql(QStringLiteral("UPDATE regProcessing SET vCtrRefNo = 'REF/A' WHERE npCtrId = 1"));
        sql(QStringLiteral("DELETE FROM regFileMvmtDtls"));
        // Each of the two variables is written by one clerk only and read after atOnce has
        // returned, so unlike the counter in twoClerksSavingOneMovement they need no atomic.
        QString newRef;
        bool saveRefused = false;
        const QStringList failures = atOnce(2, [&](Connection& cn, int clerk) -> QString {
            if (clerk == 0) {
                const RenameResult r = RenameReferenceNo(cn).save(rename);
                newRef = r.newRefNo;
                return r.ok ? QString() : r.message + r.error.message();
            }
            DbError error;
            // A null id together with empty stored values marks a new movement, so there is no
            // earlier state to compare. What can refuse it is the reference, which the application
            // may no longer carry.
            if (FileMovementStore(cn).save(app->key, 1, {MovementChange{0, QVariant(), sent, {}}}, {},
                                           QStringLiteral("clerk"), &error))
                return QString();
            if (error.kind == DbErrorKind::Conflict &&
                error.text == referencetext::kNoLongerNamed.arg(QStringLiteral("REF/A"))) {
                saveRefused = true;
                return QString();
            }
            return error.message();
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        // The movement landed first and was renamed with the reference, or it was refused: never
        // a movement under a reference no application carries.
        QCOMPARE(movements(QStringLiteral("vRefNo = 'REF/A'")), qint64(0));
        // A refused save must have left nothing, hence 0. A save that succeeded has to be found
        // under the new reference, hence 1, which also shows that the rename took the movement
        // with it.
        QCOMPARE(movements(QStringLiteral("vRefNo = ?"), {newRef}), qint64(saveRefused ? 0 : 1));
        ++(saveRefused ? refused : landed);
    }
    // Reported but not checked: a run in which one side wins all eight rounds is still correct.
    qInfo("movements that landed before the rename: %d, refused after it: %d", landed, refused);
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included here, after the class; without it the meta-object code would be missing at
// link time.
VEK_TEST_MAIN(TestFileMovements)
#include "tst_filemovements.moc"
