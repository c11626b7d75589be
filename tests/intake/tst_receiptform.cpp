// The receipt window driven through its controls by name: the receipt check with a scripted
// cashier component, the state table, the reference step, saves, delete, the applicant pick list,
// and one road through the main window as a clerk would take it.

#include "IntakeFixture.h"
#include "TestSupport.h"
#include "shell/ApplicationLock.h"
#include "shell/RefNo.h"

#include "access/AccessControl.h"
#include "intake/frmReceiveApplForm.h"
#include "platform/ui/DataCombo.h"
#include "shell/MDIVekReg.h"
#include "shell/Main.h"
#include "shell/Session.h"
#include "shell/WindowRegistry.h"
#include "shell/frmLOV.h"

#include "platform/db/ReadCheck.h"
#include <QCheckBox>
#include <QComboBox>

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

using namespace vek;
using namespace vek::test::intake;
using Stage = frmReceiveApplForm::Stage;

namespace vek {
// Declared here and called once by initTestCase, before open() asks windowFactory for the receipt
// window by its name.
void registerIntake();
}

namespace {

// The cashier's side of the access-control component, as a test scripts it: every call is
// recorded; a receipt gets its scripted result (found when none is scripted), or the component
// fails.
struct Cashier
{
    // Each call in the order it came, as "open", "set", "check <number>" and "close". Tests join
    // the list with commas, so a search for R-1 that is not found reads "open,set,check
    // R-1,close". The number is kept as the window passed it, which shows whether it was trimmed.
    QStringList calls;
    // Keyed by the exact number the window passes. A number with no entry counts as found, so a
    // test that does not care about the check scripts nothing.
    QMap<QString, qint32> results;
    // Takes precedence over results: the call is recorded first and then throws, so "check R-1"
    // still stands in calls when the component fails.
    bool fails = false;
};
// The factories build their components without arguments, so the scripted classes reach the
// running test's cashier through this pointer. It owns nothing and is used without a null check:
// init() must have set it before a window asks for a receipt.
Cashier* g_cashier = nullptr;

// Opens nothing. It records that the window opened or closed its connection and answers true, so
// the receipt check goes on to the control without any data source behind it.
class ScriptedConnection : public AccessConnection
{
public:
    QVariant OpenConnection(const QVariant&, const QVariant&) override
    {
        g_cashier->calls << QStringLiteral("open");
        return true;
    }
    QVariant CloseConnection() override
    {
        g_cashier->calls << QStringLiteral("close");
        return true;
    }
};

// Overrides just the receipt check and the handing over of the connection; whatever else
// AccessControl offers stays as the real component has it.
class ScriptedControl : public AccessControl
{
public:
    // The session, the third and the fourth argument are left untouched, so a test sees only what
    // the window does with the returned result or with the AccessError.
    qint32 CheckReceiptNo(SessionRecord&, QString& receiptNo, qint32&, QVariant&) override
    {
        g_cashier->calls << QStringLiteral("check ") + receiptNo;
        if (g_cashier->fails)
            throw AccessError(QStringLiteral("The cashier's records cannot be read."));
        // A scripted number need not be one of the named results: receiptCheck scripts 7 to see
        // what the window does with an answer it does not know.
        return g_cashier->results.value(receiptNo, ReceiptFound);
    }
    // Records the step, then lets the base class take the connection as usual. In the expected
    // calls "set" therefore stands between "open" and "check".
    void SetConnection(std::shared_ptr<AccessConnection>& connection) override
    {
        g_cashier->calls << QStringLiteral("set");
        AccessControl::SetConnection(connection);
    }
};

// The component's own connection, opened on the test's database (the program's configured data
// source is not the test's); the checks are the component's.
class TestDatabaseConnection : public AccessConnection
{
public:
    // Drops the data source the window names and puts the test's own in its place; the options go
    // through unchanged, and closing is the base class's.
    QVariant OpenConnection(const QVariant&, const QVariant& options) override
    {
        return AccessConnection::OpenConnection(test::currentDataSource().toString(), options);
    }
};

// The title that the reference step and the applicant pick list put on their boxes. It is kept
// apart from kApplicationTitle, which a refusal by the database carries.
const QString kTitle = receipttext::kTitle;

} // namespace

// Tests of the receipt window, each on a fresh database with a fresh cashier script and a fresh
// collector of message boxes. Most open the window alone through open() and often bring it past
// the reference step with enter(); the last one in the file reaches it through the main window
// instead. Stored results are read back by SQL, so a test compares what the window shows with what
// was written.
class TestReceiptForm : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first init(). The factories have to be in place before a window checks
    // a receipt, or the check would go to the real component.
    void initTestCase()
    {
        registerIntake();
        // Each call makes a new control, and the same holds for the connection below. They keep no
        // state of their own; what they record and answer lives in the Cashier that g_cashier
        // points to.
        setAccessControlFactory([] { return std::make_unique<ScriptedControl>(); });
        setAccessConnectionFactory([] { return std::make_shared<ScriptedConnection>(); });
    }
    // An empty factory brings the real component back, which
    // aReceiptOfAnotherLocationOpensNothingHere also uses in the middle of the run.
    void cleanupTestCase()
    {
        setAccessControlFactory({});
        setAccessConnectionFactory({});
    }
    // Qt Test reads this as the table of global data: every test function is run again for each
    // row that addEngines adds, on top of the rows of its own _data function.
    void initTestCase_data() { test::addEngines(); }
    void init();
    void cleanup();

    void receiptCheck_data();
    void receiptCheck();
    void aReceiptWithAnApplicationIsShownNotAdded();
    void aReceiptOfAnotherLocationOpensNothingHere_data();
    void aReceiptOfAnotherLocationOpensNothingHere();
    void enterInTheReceiptNumberSearchesAsTheButtonDoes_data();
    void enterInTheReceiptNumberSearchesAsTheButtonDoes();
    void theStateTable();
    void referenceStepMessages_data();
    void referenceStepMessages();
    void aChangeAfterTheReferenceStepTakesTheNumberBack();
    void subTypesFollowTheChosenType();
    void theSubTypeChosenIsStoredAndShownWithItsType();
    void aRefusedSaveKeepsEverythingTyped();
    void aReceiptSavedMeanwhileIsRefusedAndNothingIsWritten();
    void theSavedNumberIsShownWhenAnotherClerkTookTheShownOne();
    void anEditOverAnotherClerksSaveIsOneBoxOfferingToReadAgain_data();
    void anEditOverAnotherClerksSaveIsOneBoxOfferingToReadAgain();
    void blankBoxesAreRefusedTrimmedAndRemarksDefaultToNA();
    void editingCorrectsNameAddressDateAndRemarksOnly();
    void aSearchShowsInactiveCodesAndChangesNoButtonWhileAdding();
    void deleteFromTheWindow_data();
    void deleteFromTheWindow();
    void aDeleteOverAnotherClerksChangeIsOneBoxOfferingToReadAgain_data();
    void aDeleteOverAnotherClerksChangeIsOneBoxOfferingToReadAgain();
    void theApplicantPickList();
    void aClerksRoadThroughTheMainWindow();
    void aClerkReceivesOneApplicationAfterAnother();

private:
    frmReceiveApplForm* open();
    // New on `receipt`, the choices, the name, and the reference step.
    void enter(const QString& receipt, const QString& name, int applType = 11, int classId = 1,
               const QString& type = QStringLiteral("Building"), const QString& subType = QString());
    // The texts of the boxes shown since the last clear(), in order. Comparing the whole list also
    // proves that no further box came up.
    QStringList texts() const { return m_messages->texts(); }

    // Stays null in aClerksRoadThroughTheMainWindow, where the main window holds the receipt
    // window. cleanup() therefore tests it before use.
    std::unique_ptr<frmReceiveApplForm> m_window;
    // Collects the boxes the window shows and gives the answers queued with answer(). An answer
    // has to be queued before the click that raises its box, because the box is answered inside
    // that click.
    std::unique_ptr<test::Messages> m_messages;
    // init() assigns a new value to it rather than making a new object, so its address, held in
    // g_cashier, stays the same for the life of the fixture.
    Cashier m_cashier;
};

// Runs before every test function and every data row, so that no test sees rows, counters or
// scripted results of another. The counters start at zero, which is why the first application
// saved in a test is numbered 0001.
void TestReceiptForm::init()
{
    // The database comes first: the sign-in and the codes that follow are meant for the database
    // it leaves ready.
    test::useFreshDatabase();
    test::signIn();
    seedCodes();
    // Clears the recorded calls, the scripted results and the failure flag together. Without it a
    // receipt scripted as not found would stay so in the next test.
    m_cashier = Cashier();
    g_cashier = &m_cashier;
    m_messages = std::make_unique<test::Messages>();
}

// Qt Test calls this after a failed test too, so the window may be in any stage here.
void TestReceiptForm::cleanup()
{
    // In both adding stages and in editing the window refuses to close. Cancel is enabled in all
    // three and takes it back to Viewing before it is destroyed.
    if (m_window && m_window->stage() != Stage::Viewing)
        m_window->cmdCancel->click();
    // The window goes before the collector, so a box it might still raise is caught. Left to the
    // destructor, the members would go in reverse order of declaration and the collector would be
    // gone first.
    m_window.reset();
    m_messages.reset();
}

// Makes the window the way the program does, by name through the registry, and keeps it in
// m_window. A second call in one test destroys the first window. The pointer returned is only
// borrowed and ends with cleanup().
frmReceiveApplForm* TestReceiptForm::open()
{
    // The second pair of parentheses calls the factory that windowFactory returned. The cast
    // yields null if the name is registered for another class, and the next line would then
    // dereference null.
    m_window.reset(qobject_cast<frmReceiveApplForm*>(windowFactory(QStringLiteral("frmReceiveApplForm"))()));
    m_window->show();
    return m_window.get();
}

// Needs open() first. It fills the window with a complete application and stops after the
// reference step, ready for Save. A failed QCOMPARE or QVERIFY in here returns from this helper
// only; the calling test is marked as failed but goes on with its next line.
void TestReceiptForm::enter(const QString& receipt, const QString& name, int applType, int classId,
                            const QString& type, const QString& subType)
{
    frmReceiveApplForm* w = m_window.get();
    w->txtRecptno->setText(receipt);
    // theStateTable calls this helper when the entry has already begun. New is disabled then and
    // click() on a disabled button does nothing, so the stage is still the one expected below.
    w->cmdNew->click();
    QCOMPARE(w->stage(), Stage::AddingBeforeReference);
    QVERIFY(w->dcbApplType->setBoundValue(applType));
    QVERIFY(w->dcbCntrctCat->setBoundValue(1));
    // The type has to come before the sub-type, because choosing a type refills the list of
    // sub-types. findText gives -1 for a name that is not listed, which would leave no type chosen
    // and make the reference step refuse.
    w->cmbCntrctType->setCurrentIndex(w->cmbCntrctType->findText(type));
    if (!subType.isEmpty())
        w->cmbSubType->setCurrentIndex(w->cmbSubType->findText(subType));
    QVERIFY(w->dcbCntrctClass->setBoundValue(classId));
    // The name, like the type, the application type and the class, must be set before the
    // reference step: a later change to one of these takes the number back and turns Save off.
    w->txtAppName->setText(name);
    w->txtAppAddr->setPlainText(QStringLiteral("1 Main Street"));
    // A fixed date rather than today's, so that tests can compare it with what was stored, as
    // editingCorrectsNameAddressDateAndRemarksOnly does with the date of the status.
    w->dtpCurDate->setDate(QDate(2026, 1, 5));
    w->cmdGenRef->click();
    QCOMPARE(w->stage(), Stage::AddingAfterReference);
}

// One row for each answer the cashier's component can give, plus a failure and a manual receipt.
// The expected texts describe the Search; for New the test derives its expectation from the result
// and from the column adding.
void TestReceiptForm::receiptCheck_data()
{
    QTest::addColumn<qint32>("result"); // -1: the component fails
    QTest::addColumn<bool>("manual");
    // Rows with the results not found and another location expect a closing "close" as well; the
    // other checked rows end with the check itself.
    QTest::addColumn<QString>("searchCalls");
    // Each box as "icon|title|text". The comparison is exact, down to the blank at the end of
    // "Click New to Proceed ".
    QTest::addColumn<QString>("searchMessage");
    QTest::addColumn<bool>("adding");
    QTest::newRow("found") << qint32(AccessControl::ReceiptFound) << false << "open,set,check R-1"
                           << "64|VEK Registration System|Receipt Number Found.Click New to Proceed " << true;
    QTest::newRow("3: not found") << qint32(AccessControl::ReceiptNotFound) << false
                                  << "open,set,check R-1,close"
                                  << "64|VEK Registration System|Receipt Number not found" << false;
    QTest::newRow("4: issued for another location")
        << qint32(AccessControl::ReceiptOfAnotherLocation) << false << "open,set,check R-1,close"
        << "16|VEK Registration System|" + receipttext::kReceiptOfAnotherLocation << false;
    // 7 stands for any result the window has no meaning for. It must not be taken for a found
    // receipt, and the number appears in the message.
    QTest::newRow("another result: refused") << qint32(7) << false << "open,set,check R-1"
                                             << "16|PrjVekRegistration|The cashier's records gave no "
                                                "answer on the receipt (result 7)."
                                             << false;
    QTest::newRow("the component fails: refused")
        << qint32(-1) << false << "open,set,check R-1"
        << "16|PrjVekRegistration|The cashier's records cannot be read." << false;
    // The script says not found, yet New begins: only a window that never asked the cashier can
    // pass this row.
    QTest::newRow("manual: not checked") << qint32(AccessControl::ReceiptNotFound) << true << ""
                                         << "" << true;
}

// Clicks Search and then New on the same receipt. Search only reports and leaves the stage at
// Viewing; New makes the check again by itself and begins the entry only if the receipt passes.
void TestReceiptForm::receiptCheck()
{
    QFETCH(qint32, result);
    QFETCH(bool, manual);
    QFETCH(QString, searchCalls);
    QFETCH(QString, searchMessage);
    QFETCH(bool, adding);
    // Scripted under "R-1" while the box gets " R-1 " with blanks around it. If the window passed
    // the blanks on, the script would have no entry for the number and every row would count as
    // found.
    m_cashier.results.insert(QStringLiteral("R-1"), result);
    // Only the row with -1 makes the component throw; its -1 is never returned as a result.
    m_cashier.fails = result < 0;
    frmReceiveApplForm* w = open();
    w->txtRecptno->setText(QStringLiteral(" R-1 "));
    w->chkManRec->setChecked(manual);

    w->cmdSearch->click();
    QCOMPARE(m_cashier.calls.join(QLatin1Char(',')), searchCalls);
    QStringList shown;
    // A box without a title of its own is compared under kApplicationTitle. The two-string form of
    // arg() fills %2 and %3 in one pass, so a percent sign in a title cannot be taken for a place
    // marker.
    for (const MessageRecord& m : m_messages->records())
        shown << QStringLiteral("%1|%2|%3")
                     .arg(m.icon)
                     .arg(m.title.isEmpty() ? kApplicationTitle : m.title, m.text);
    QCOMPARE(shown.join(QLatin1Char('\n')), searchMessage);
    QCOMPARE(w->stage(), Stage::Viewing);

    // From here the counts belong to New alone.
    m_messages->clear();
    m_cashier.calls.clear();
    w->cmdNew->click();
    QCOMPARE(w->stage(), adding ? Stage::AddingBeforeReference : Stage::Viewing);
    // The condition is read as (found or manual) ? 0 : 1. The manual row is scripted as not found
    // and still expects 0 boxes; result 7 expects 1.
    QCOMPARE(m_messages->count(), result == AccessControl::ReceiptFound || manual ? 0 : 1);
    // A receipt that is not manual is checked again by New, even right after a Search that found
    // it; a manual one is checked by neither.
    QCOMPARE(m_cashier.calls.isEmpty(), manual);
    QCOMPARE(w->cmdNew->isEnabled(), !adding);
    QCOMPARE(w->txtAppName->isEnabled(), adding);
    QCOMPARE(w->txtRecptno->isReadOnly(), adding);
    // How the receipt was checked holds until Save or Cancel.
    QCOMPARE(w->chkManRec->isEnabled(), !adding);
}

// The application is put in through the store, without the window. New on its receipt then acts
// like a search: it says that the receipt has data, shows the application and leaves Edit on.
void TestReceiptForm::aReceiptWithAnApplicationIsShownNotAdded()
{
    ApplicationReceipt a = entry(QStringLiteral("R-1"), QStringLiteral("Acme"));
    IntakeRefusal refusal;
    QVERIFY(ReceiptStore(cnVEK(), gstrLocCode)
                .addApplication(a, QStringLiteral("x"), QDate(2026, 1, 6), &refusal));
    frmReceiveApplForm* w = open();
    // Typed in lower case while stored as "R-1": the application is found whatever the case.
    w->txtRecptno->setText(QStringLiteral("r-1"));
    w->cmdNew->click();
    QCOMPARE(texts(), QStringList{receipttext::kReceiptHasData});
    QCOMPARE(m_messages->last().icon, int(vb::Critical));
    QCOMPARE(w->stage(), Stage::Viewing);
    QCOMPARE(w->txtAppName->text(), QStringLiteral("Acme"));
    QCOMPARE(w->lblRefno->text(), QStringLiteral("0001"));
    QVERIFY(w->cmdEdit->isEnabled());
}

// The receipt check of the access-control component itself, on the cashier's receipts of the
// office: a receipt opens an application only at the location it was recorded for, and only where
// no application of another location was opened on it; the search and New say so in words and New
// starts nothing. A manual receipt is not checked.
void TestReceiptForm::aReceiptOfAnotherLocationOpensNothingHere_data()
{
    QTest::addColumn<QString>("receipt");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("told"); // by the search and by New ("": New starts the entry)
    QTest::newRow("recorded for this location: received") << "RC-2" << false << "";
    // Lower case on purpose: the cashier's record is "RC-1", and the answer must be that it
    // belongs to another location, not that it is unknown.
    QTest::newRow("recorded for another location: refused")
        << "rc-1" << false << receipttext::kReceiptOfAnotherLocation;
    QTest::newRow("recorded for no location: refused")
        << "RC-0" << false << receipttext::kReceiptOfAnotherLocation;
    QTest::newRow("recorded here, and opened an application at another location: refused")
        << "RC-3" << false << receipttext::kReceiptUsedElsewhere;
    // The same receipt as in the refused row above. Only the manual tick differs, and it lets New
    // begin.
    QTest::newRow("another location's, typed as a manual receipt: not checked") << "RC-1" << true << "";
    QTest::newRow("not recorded: not found") << "RC-9" << false << receipttext::kReceiptNotFound;
}

void TestReceiptForm::aReceiptOfAnotherLocationOpensNothingHere()
{
    QFETCH(QString, receipt);
    QFETCH(bool, manual);
    QFETCH(QString, told);
    // RC-1 is recorded for location BR1, RC-2 and RC-3 for the clerk's own. RC-3 gets an
    // application at BR1 further down, so it fails for its use and not for its location.
    recordReceipt(QStringLiteral("BR1"), QStringLiteral("RC-1"));
    recordReceipt(gstrLocCode, QStringLiteral("RC-2"));
    recordReceipt(gstrLocCode, QStringLiteral("RC-3"));
    // Written by hand because recordReceipt always takes a location, and this row must have none.
    sql(QStringLiteral("INSERT INTO acCashierReceipts (vReceiptNo, nAmount) VALUES ('RC-0', 1500)"));
    insertApplication(QStringLiteral("BR1"), 1, 1, QStringLiteral("Old One"));
    // Ties the application just inserted at BR1 to RC-3 and marks it as opened on a cashier's
    // receipt, not a manual one. It is also the single row that the count at the end expects.
    sql(QStringLiteral("UPDATE regProcessing SET vReceiptNo = 'RC-3', bManualRecpt = 0 WHERE npCtrId = 1"));
    // The real component, and the session its sign-in fills: the clerk's location.
    setAccessControlFactory({});
    setAccessConnectionFactory([] { return std::make_shared<TestDatabaseConnection>(); });
    // A copy of the global session, taken before the location is changed.
    const SessionRecord signedIn = gudtSession;
    gudtSession.LocationCode = gstrLocCode;
    // Runs on every way out, including the early return of a failed QCOMPARE. initTestCase
    // installs the scripted factories only once, so without this the tests that follow would run
    // against the real component and a changed session.
    const auto restore = qScopeGuard([signedIn] {
        gudtSession = signedIn;
        setAccessControlFactory([] { return std::make_unique<ScriptedControl>(); });
        setAccessConnectionFactory([] { return std::make_shared<ScriptedConnection>(); });
    });
    frmReceiveApplForm* w = open();
    w->txtRecptno->setText(receipt);
    w->chkManRec->setChecked(manual);
    w->cmdSearch->click();
    // An accepted receipt is announced as found by the search, except a manual one, about which
    // the search says nothing. A refused receipt gives the same single text from the search and
    // from New.
    const QStringList searched = told.isEmpty()
                                     ? (manual ? QStringList() : QStringList{receipttext::kReceiptFound})
                                     : QStringList{told};
    QCOMPARE(texts(), searched);
    m_messages->clear();
    w->cmdNew->click();
    QCOMPARE(texts(), told.isEmpty() ? QStringList() : QStringList{told});
    QCOMPARE(w->stage(), told.isEmpty() ? Stage::AddingBeforeReference : Stage::Viewing);
    // New only begins the entry and writes nothing, so the application at BR1 is still the only
    // one, even in the rows that are accepted.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regProcessing")), 1);
}

void TestReceiptForm::enterInTheReceiptNumberSearchesAsTheButtonDoes_data()
{
    QTest::addColumn<QString>("receipt");
    QTest::addColumn<bool>("adding"); // New clicked before Enter
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("viewing: the receipt is checked")
        << "R-1" << false << "open,set,check R-1" << QStringList{receipttext::kReceiptFound};
    // A single blank stands for the empty box: the number is asked for and the cashier's component
    // is not even opened.
    QTest::newRow("an empty box: the number is asked for")
        << " " << false << "" << QStringList{receipttext::kReceiptEmpty};
    QTest::newRow("adding: the receipt is settled, Enter checks nothing")
        << "R-1" << true << "" << QStringList();
}

// The entry, where the row wants one, is begun before the records are cleared, so that what is
// compared at the end comes from the Enter key alone.
void TestReceiptForm::enterInTheReceiptNumberSearchesAsTheButtonDoes()
{
    QFETCH(QString, receipt);
    QFETCH(bool, adding);
    QFETCH(QString, calls);
    QFETCH(QStringList, messages);
    m_cashier.results.insert(QStringLiteral("R-1"), AccessControl::ReceiptFound);
    frmReceiveApplForm* w = open();
    w->txtRecptno->setText(receipt);
    if (adding) {
        w->cmdNew->click();
        QCOMPARE(w->stage(), Stage::AddingBeforeReference);
    }
    m_messages->clear();
    m_cashier.calls.clear();
    w->txtRecptno->setFocus();
    QTest::keyClick(w->txtRecptno, Qt::Key_Return);
    QCOMPARE(m_cashier.calls.join(QLatin1Char(',')), calls);
    QCOMPARE(texts(), messages);
    QCOMPARE(w->stage(), adding ? Stage::AddingBeforeReference : Stage::Viewing);
}

// Walks one window through Viewing, both adding stages and Editing, and compares the enabled state
// of its controls at each stop as one string. A change that enables or disables a control in some
// stage shows up here as a differing digit.
void TestReceiptForm::theStateTable()
{
    frmReceiveApplForm* w = open();
    // Each state as the enabled state of: receipt editable, manual, lists (5), boxes (4), New, Edit,
    // Delete, Reference, Save, Cancel.
    auto state = [w] {
        QString s;
        auto bit = [&s](bool b) { s += b ? QLatin1Char('1') : QLatin1Char('0'); };
        bit(!w->txtRecptno->isReadOnly());
        bit(w->chkManRec->isEnabled());
        s += QLatin1Char(' ');
        for (QWidget* c : {static_cast<QWidget*>(w->dcbApplType), static_cast<QWidget*>(w->dcbCntrctCat),
                           static_cast<QWidget*>(w->cmbCntrctType), static_cast<QWidget*>(w->cmbSubType),
                           static_cast<QWidget*>(w->dcbCntrctClass)})
            bit(c->isEnabled());
        s += QLatin1Char(' ');
        for (QWidget* c : {static_cast<QWidget*>(w->txtAppName), static_cast<QWidget*>(w->txtAppAddr),
                           static_cast<QWidget*>(w->txtRemarks), static_cast<QWidget*>(w->dtpCurDate)})
            bit(c->isEnabled());
        s += QLatin1Char(' ');
        for (QPushButton* b : {w->cmdNew, w->cmdEdit, w->cmdDelete, w->cmdGenRef, w->cmdSave, w->cmdCancel})
            bit(b->isEnabled());
        return s;
    };
    // Read by groups: receipt number and manual tick open, the five lists off, the four boxes off,
    // then New, Edit and Delete on with Reference, Save and Cancel off.
    const QString viewing = QStringLiteral("11 00000 0000 111000");
    // The last group, 000101, means that Reference and Cancel are on: nothing can be saved before
    // a number has been given.
    const QString beforeReference = QStringLiteral("00 11111 1111 000101");
    // Differs from the line above only in the last group: 000011 turns Reference off and Save on.
    const QString afterReference = QStringLiteral("00 11111 1111 000011");
    // The lists stay off, so type, class, category and application type cannot be changed once
    // stored; the four boxes are open for corrections.
    const QString editing = QStringLiteral("00 00000 1111 000011");

    QCOMPARE(state(), viewing);
    QVERIFY(w->cmdSearch->isEnabled());
    QCOMPARE(w->dtpCurDate->date(), QDate::currentDate());
    // With the box untouched Search is still on. It goes off once a change leaves nothing but
    // blanks, so the box is first given a letter and then a blank.
    w->txtRecptno->setText(QStringLiteral("R"));
    w->txtRecptno->setText(QStringLiteral(" "));
    QVERIFY(!w->cmdSearch->isEnabled());

    w->txtRecptno->setText(QStringLiteral("R-1"));
    w->cmdNew->click();
    QCOMPARE(state(), beforeReference);
    QVERIFY(w->chkMultReg->isEnabled());
    enter(QStringLiteral("R-1"), QStringLiteral("Acme"));
    QCOMPARE(state(), afterReference);
    w->close(); // refused while adding
    QVERIFY(w->isVisible());
    QCOMPARE(m_messages->last().text, receipttext::kCloseRefused);
    QCOMPARE(m_messages->last().title, receipttext::kCloseTitle);
    QCOMPARE(m_messages->last().icon, int(vb::Critical));
    w->cmdSave->click();
    QCOMPARE(m_messages->last().text, receipttext::kSaved);
    QCOMPARE(state(), viewing);
    QCOMPARE(w->lblRefno->text(), QStringLiteral("0001"));
    QCOMPARE(w->txtAppName->text(), QStringLiteral("Acme"));

    w->cmdEdit->click();
    QCOMPARE(state(), editing);
    m_messages->clear();
    w->close();
    QVERIFY(w->isVisible());
    QCOMPARE(texts(), QStringList{receipttext::kCloseRefused});
    // Cancel does not bring the stored application back into view; it empties the window, the
    // manual tick included.
    w->cmdCancel->click();
    QCOMPARE(state(), viewing);
    QVERIFY(w->txtRecptno->text().isEmpty());
    QVERIFY(w->txtAppName->text().isEmpty());
    QVERIFY(w->lblRefno->text().isEmpty());
    QVERIFY(!w->chkManRec->isChecked());

    // In viewing a tick of "Multiple Registration ?" does nothing.
    m_messages->clear();
    // Catches any dialog, so that the count of 0 below proves the pick list stayed closed. In the
    // adding stage the same tick opens it, as theApplicantPickList shows.
    test::Dialogs dialogs;
    w->chkMultReg->click();
    QCOMPARE(dialogs.shown(), 0);
    QCOMPARE(m_messages->count(), 0);
    w->close();
    QVERIFY(!w->isVisible());
}

// One row for each reason the reference step has to refuse. In each row the other fields are
// filled as an acceptable entry would have them, so that just one reason applies.
void TestReceiptForm::referenceStepMessages_data()
{
    QTest::addColumn<QString>("receipt");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("applType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("receipt blank") << ""
                                   << "Building" << 11 << "Acme" << receipttext::kReceiptEmpty;
    QTest::newRow("no type") << "R-1"
                             << "" << 11 << "Acme" << receipttext::kSelectType;
    // The receipt number of the row that the test inserts into regProcessing before it opens the
    // window.
    QTest::newRow("receipt used") << "USED"
                                  << "Building" << 11 << "Acme" << receipttext::kReceiptHasReference;
    QTest::newRow("name blank") << "R-1"
                                << "Building" << 11 << "" << receipttext::kEnterAllDetails;
    // Application type 12 needs an applicant who is already registered. "Acme" is not; "Acme
    // Builders", used with the same type in the next test, is and gets REG/77.
    QTest::newRow("upgrading, not registered")
        << "R-1"
        << "Building" << 12 << "Acme" << receipttext::kApplicantNotFound;
    QTest::newRow("no definition") << "R-1"
                                   << "Electrical" << 13 << "Acme"
                                   << QStringLiteral(
                                          "Control Number does not exist for the Type - Electrical\n"
                                          "Reference numbers are defined for each contractor type of the "
                                          "location in Masters, Control Number.");
}

void TestReceiptForm::referenceStepMessages()
{
    QFETCH(QString, receipt);
    QFETCH(QString, type);
    QFETCH(int, applType);
    QFETCH(QString, name);
    QFETCH(QString, message);
    sql(QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vReceiptNo, vAppName) "
                       "VALUES ('LOC1', 1, 1, 'USED', 'Someone')"));
    frmReceiveApplForm* w = open();
    // A manual receipt keeps the cashier out of it. New then begins for "USED" as well, so it is
    // the reference step that has to refuse it.
    w->chkManRec->setChecked(true);
    w->txtRecptno->setText(receipt);
    w->cmdNew->click();
    // With no entry begun the lists and boxes are off, so the rest of the test does not apply to
    // this row.
    if (receipt.isEmpty()) {
        // A blank receipt is refused by New already, with the same message: no entry begins.
        QCOMPARE(texts(), QStringList{message});
        QCOMPARE(w->stage(), Stage::Viewing);
        return;
    }
    QVERIFY(w->dcbApplType->setBoundValue(applType));
    QVERIFY(w->dcbCntrctCat->setBoundValue(1));
    w->cmbCntrctType->setCurrentIndex(w->cmbCntrctType->findText(type));
    QVERIFY(w->dcbCntrctClass->setBoundValue(1));
    w->txtAppName->setText(name);
    w->cmdGenRef->click();
    QCOMPARE(texts(), QStringList{message});
    QCOMPARE(m_messages->last().title, kTitle);
    QCOMPARE(m_messages->last().icon, int(vb::Critical));
    // A refused step leaves the entry where it was: no number, Save off, and the clerk can correct
    // the field and click Reference again.
    QCOMPARE(w->stage(), Stage::AddingBeforeReference);
    QVERIFY(w->lblRefno->text().isEmpty());
    QVERIFY(!w->cmdSave->isEnabled());
}

// The number belongs to the name, the application type, the class and the type it was made for. A
// change to one of them after the step must clear it, or the application would be stored under a
// number meant for other data.
void TestReceiptForm::aChangeAfterTheReferenceStepTakesTheNumberBack()
{
    frmReceiveApplForm* w = open();
    // With application type 12 the step gives the applicant's existing registration number,
    // REG/77, and not the next one of the counter.
    enter(QStringLiteral("R-1"), QStringLiteral("Acme Builders"), 12);
    QCOMPARE(w->lblRefno->text(), QStringLiteral("REG/77"));
    // Another name would store another contractor's registration number: the step must run again.
    w->txtAppName->setText(QStringLiteral("Dormant Ltd"));
    QCOMPARE(w->stage(), Stage::AddingBeforeReference);
    QVERIFY(w->lblRefno->text().isEmpty());
    QVERIFY(!w->cmdSave->isEnabled());
    QVERIFY(w->cmdGenRef->isEnabled());
    w->cmdGenRef->click();
    QCOMPARE(texts(), QStringList{receipttext::kApplicantNotFound});

    w->txtAppName->setText(QStringLiteral("Acme Builders"));
    w->cmdGenRef->click();
    QCOMPARE(w->stage(), Stage::AddingAfterReference);
    // Three changes, each made on top of the ones before: application type 11, then class 2, then
    // type Civil. Each must send the window back before the reference step by itself, so the step
    // is run again after each one.
    for (const auto& change : QList<std::function<void()>>{
             [w] { w->dcbApplType->setBoundValue(11); }, [w] { w->dcbCntrctClass->setBoundValue(2); },
             [w] {
                 w->cmbCntrctType->setCurrentIndex(w->cmbCntrctType->findText(QStringLiteral("Civil")));
             }}) {
        change();
        QCOMPARE(w->stage(), Stage::AddingBeforeReference);
        QVERIFY(w->lblRefno->text().isEmpty());
        w->cmdGenRef->click();
        QCOMPARE(w->stage(), Stage::AddingAfterReference);
        QVERIFY(!w->lblRefno->text().isEmpty());
    }
    // The category is not part of the number.
    w->dcbCntrctCat->setBoundValue(2);
    // The counterpart of the loop: a new category leaves the stage, and with it Save, as they
    // were.
    QCOMPARE(w->stage(), Stage::AddingAfterReference);
}

void TestReceiptForm::subTypesFollowTheChosenType()
{
    frmReceiveApplForm* w = open();
    QStringList types;
    for (int i = 0; i < w->cmbCntrctType->count(); ++i)
        types << w->cmbCntrctType->itemText(i);
    QCOMPARE(types, (QStringList{"Building", "Civil", "Electrical"})); // active main types by name
    w->txtRecptno->setText(QStringLiteral("R-1"));
    w->cmdNew->click();
    auto subTypes = [w] {
        QStringList s;
        for (int i = 0; i < w->cmbSubType->count(); ++i)
            s << w->cmbSubType->itemText(i);
        return s;
    };
    w->cmbCntrctType->setCurrentIndex(w->cmbCntrctType->findText(QStringLiteral("Civil")));
    // The sub-types do not come by name as the main types do: Roads, id 121, stands before
    // Bridges, id 122.
    QCOMPARE(subTypes(), (QStringList{"Roads", "Bridges"})); // inactive ones too
    w->cmbCntrctType->setCurrentIndex(w->cmbCntrctType->findText(QStringLiteral("Electrical")));
    QCOMPARE(subTypes(), (QStringList{"Wiring", "Lighting"}));
    // Index -1 is no choice at all; the sub-types of the type chosen before must not stay behind.
    w->cmbCntrctType->setCurrentIndex(-1);
    QVERIFY(subTypes().isEmpty());
}

// The sub-type chosen in the window is stored with the application; a search shows it again with
// the sub-types of the application's own type, whatever type the window showed before, so that a
// New from there never pairs a type with another type's sub-type.
void TestReceiptForm::theSubTypeChosenIsStoredAndShownWithItsType()
{
    frmReceiveApplForm* w = open();
    enter(QStringLiteral("R-1"), QStringLiteral("Acme"));
    // enter() has already run the reference step for Building, and a change of type takes that
    // number back. The step therefore has to be clicked again before Save is on.
    w->cmbCntrctType->setCurrentIndex(w->cmbCntrctType->findText(QStringLiteral("Civil")));
    w->cmbSubType->setCurrentIndex(w->cmbSubType->findText(QStringLiteral("Roads")));
    w->cmdGenRef->click();
    QCOMPARE(w->stage(), Stage::AddingAfterReference);
    w->cmdSave->click();
    QCOMPARE(texts().last(), receipttext::kSaved);
    // 121 is Roads under Civil: the id of the chosen sub-type is stored, not its place in the
    // list.
    QCOMPARE(number(QStringLiteral("SELECT nSubTypeId FROM regProcessing WHERE vReceiptNo = 'R-1'")), 121);

    // Another receipt of type Electrical, Lighting (a number Civil's counter has not given); then the
    // window shows Civil, Roads again.
    sql(QStringLiteral("UPDATE tblControlId SET nLastIncreNo = 100 WHERE npCtrlId = 9"));
    ApplicationReceipt other = entry(QStringLiteral("R-2"), QStringLiteral("Beta"));
    // Type 9 is Electrical and 92 its sub-type Lighting. This application goes in through the
    // store, so the window still shows Civil when it searches for it.
    other.typeId = 9;
    other.subTypeId = 92;
    IntakeRefusal refusal;
    QVERIFY(ReceiptStore(cnVEK(), gstrLocCode)
                .addApplication(other, QStringLiteral("x"), QDate(2026, 1, 6), &refusal));
    // The type and the sub-type shown, followed by the whole list of sub-types. {"Electrical",
    // "Lighting", "Wiring", "Lighting"} thus means Electrical with Lighting chosen out of Wiring
    // and Lighting.
    const auto shown = [w] {
        QStringList s{w->cmbCntrctType->currentText(), w->cmbSubType->currentText()};
        for (int i = 0; i < w->cmbSubType->count(); ++i)
            s << w->cmbSubType->itemText(i);
        return s;
    };
    w->txtRecptno->setText(QStringLiteral("R-2"));
    w->cmdSearch->click();
    QCOMPARE(shown(), (QStringList{"Electrical", "Lighting", "Wiring", "Lighting"}));
    w->txtRecptno->setText(QStringLiteral("R-1"));
    w->cmdSearch->click();
    // The search back to the first receipt has to swap the list again; with Electrical's list left
    // in place, Roads could not be shown.
    QCOMPARE(shown(), (QStringList{"Civil", "Roads", "Roads", "Bridges"}));
}

// Makes the database itself refuse the save. The window must keep the stage, the number and all
// typed values so that the clerk can try again, and the database must keep nothing.
void TestReceiptForm::aRefusedSaveKeepsEverythingTyped()
{
    frmReceiveApplForm* w = open();
    enter(QStringLiteral("R-1"), QStringLiteral("Acme"));
    w->txtRemarks->setPlainText(QStringLiteral("paid"));
    // (The status is a fixed code, guarded against deletes: the guard goes first.)
    sql(QStringLiteral("DELETE FROM vekFixedCodes WHERE nStatusId = 11"));
    sql(QStringLiteral("DELETE FROM regStatus WHERE npRegStausID = 11"));
    m_messages->clear();
    w->cmdSave->click();
    QCOMPARE(m_messages->count(), 1);
    QCOMPARE(m_messages->last().icon, int(vb::Critical));
    // It carries the application's title and not the window's own, unlike the refusals of the
    // reference step.
    QCOMPARE(m_messages->last().title, kApplicationTitle); // the database's reason
    QCOMPARE(w->stage(), Stage::AddingAfterReference);
    QVERIFY(w->cmdSave->isEnabled());
    QCOMPARE(w->txtRecptno->text(), QStringLiteral("R-1"));
    QCOMPARE(w->txtAppName->text(), QStringLiteral("Acme"));
    QCOMPARE(w->txtAppAddr->toPlainText(), QStringLiteral("1 Main Street"));
    QCOMPARE(w->txtRemarks->toPlainText(), QStringLiteral("paid"));
    QCOMPARE(w->lblRefno->text(), QStringLiteral("0001"));
    QCOMPARE(w->dcbCntrctClass->boundValue().toInt(), 1);
    QCOMPARE(w->dtpCurDate->date(), QDate(2026, 1, 5));
    // The save is one unit: when the status cannot be written, the application is not stored
    // either and the counter of Building, type 5, stays at 0, so no number is lost.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regProcessing")), 0);
    QCOMPARE(counter(5), 0);
}

// Both clerks pass the reference step's check for the same receipt, and the other one saves first.
// The receipt therefore has to be tested again at Save.
void TestReceiptForm::aReceiptSavedMeanwhileIsRefusedAndNothingIsWritten()
{
    frmReceiveApplForm* w = open();
    enter(QStringLiteral("R-1"), QStringLiteral("Acme"));
    // A second connection to the same database plays the other clerk, so his save is seen as one
    // from outside the window's own connection.
    auto other = test::extraConnection(QStringLiteral("other_clerk"));
    ApplicationReceipt theirs = entry(QStringLiteral("R-1"), QStringLiteral("Somebody Else"));
    IntakeRefusal refusal;
    QVERIFY(ReceiptStore(*other, QStringLiteral("LOC1"))
                .addApplication(theirs, QStringLiteral("other"), QDate(2026, 1, 6), &refusal));
    m_messages->clear();
    w->cmdSave->click();
    QCOMPARE(texts(), QStringList{receipttext::kReceiptHasData});
    QCOMPARE(w->stage(), Stage::AddingAfterReference);
    QCOMPARE(w->txtAppName->text(), QStringLiteral("Acme"));
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regProcessing")), 1);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses")), 1);
    // Only the other clerk's save moved the counter. The refused one used up no number.
    QCOMPARE(counter(5), 1);
}

// The number shown by the reference step is not reserved. If another clerk saves first, he gets
// it, and this window's application is stored under the next one.
void TestReceiptForm::theSavedNumberIsShownWhenAnotherClerkTookTheShownOne()
{
    frmReceiveApplForm* w = open();
    enter(QStringLiteral("R-1"), QStringLiteral("Acme"));
    QCOMPARE(w->lblRefno->text(), QStringLiteral("0001"));
    auto other = test::extraConnection(QStringLiteral("other_clerk"));
    ApplicationReceipt theirs = entry(QStringLiteral("R-2"), QStringLiteral("Somebody Else"));
    IntakeRefusal refusal;
    QVERIFY(ReceiptStore(*other, QStringLiteral("LOC1"))
                .addApplication(theirs, QStringLiteral("other"), QDate(2026, 1, 6), &refusal));
    // addApplication writes the number it gave into the receipt passed to it.
    QCOMPARE(theirs.refNo, QStringLiteral("0001"));
    w->cmdSave->click();
    // The success message names the number stored, as the window now shows it.
    QCOMPARE(m_messages->last().text,
             receipttext::kSaved + QStringLiteral("\n\n") +
                 refnotext::kStoredAsOther.arg(QStringLiteral("0001"), QStringLiteral("0002")));
    QCOMPARE(w->lblRefno->text(), QStringLiteral("0002"));
    QCOMPARE(sql(QStringLiteral("SELECT vCtrRefNo FROM regProcessing WHERE vReceiptNo = 'R-1'")).toString(),
             QStringLiteral("0002"));
}

// A clerk edits a receipt another clerk saved since it was shown: Save is refused in one box (why,
// then whether to read again); Yes shows the stored application in the viewing mode, No keeps what
// was typed in editing. The other clerk's change stays either way.
void TestReceiptForm::anEditOverAnotherClerksSaveIsOneBoxOfferingToReadAgain_data()
{
    QTest::addColumn<bool>("readAgain");
    QTest::newRow("Yes: the stored application is read again") << true;
    QTest::newRow("No: what was typed stays") << false;
}

void TestReceiptForm::anEditOverAnotherClerksSaveIsOneBoxOfferingToReadAgain()
{
    QFETCH(bool, readAgain);
    frmReceiveApplForm* w = open();
    enter(QStringLiteral("R-1"), QStringLiteral("Acme"));
    w->cmdSave->click();
    // Edit works on the receipt number in the box and loads the application stored for it. What is
    // loaded here is the version that the other clerk's save then makes out of date.
    w->txtRecptno->setText(QStringLiteral("R-1"));
    w->cmdEdit->click();
    QCOMPARE(w->stage(), Stage::Editing);

    auto other = test::extraConnection(QStringLiteral("other_clerk"));
    ReceiptStore theirs(*other, QStringLiteral("LOC1"));
    // Read after the window's own save, so the other clerk holds the current version and his
    // update goes through.
    std::optional<ApplicationReceipt> their = theirs.findByReceipt(QStringLiteral("R-1"));
    QVERIFY(their);
    their->address = QStringLiteral("CLERK1 ROAD");
    DbError e;
    QVERIFY2(theirs.updateApplication(*their, QStringLiteral("CLERK1"), QDate(2026, 1, 6), &e),
             qPrintable(e.text));

    // The window changes the name and the other clerk the address. The checks below can then tell
    // for each field whose value is shown and whose is stored.
    w->txtAppName->setText(QStringLiteral("Acme Two"));
    m_messages->clear();
    m_messages->answer(readAgain ? vb::Yes : vb::No);
    w->cmdSave->click();
    QCOMPARE(m_messages->count(), 1);
    const QString said = m_messages->last().text;
    // The text goes on with the time of the other save, which no test can know beforehand, so only
    // its beginning and its end are compared.
    QVERIFY2(said.startsWith(QStringLiteral("Another user (CLERK1) saved the application 0001 on ")),
             qPrintable(said));
    QVERIFY2(said.endsWith(QStringLiteral("\n\n") + readchecktext::kReadAgain), qPrintable(said));
    if (readAgain) {
        QCOMPARE(w->stage(), Stage::Viewing);
        QVERIFY(!w->cmdSave->isEnabled());
        // Reading again drops the typed "Acme Two" along with the old address.
        QCOMPARE(w->txtAppName->text(), QStringLiteral("Acme"));
        QCOMPARE(w->txtAppAddr->toPlainText(), QStringLiteral("CLERK1 ROAD"));
    } else {
        QCOMPARE(w->stage(), Stage::Editing);
        QVERIFY(w->cmdSave->isEnabled());
        QCOMPARE(w->txtAppName->text(), QStringLiteral("Acme Two"));
        QCOMPARE(w->txtAppAddr->toPlainText(), QStringLiteral("1 Main Street"));
    }
    // The refused save wrote nothing, not even the name, which the other clerk had not touched.
    QCOMPARE(sql(QStringLiteral("SELECT vAppName FROM regProcessing")).toString(), QStringLiteral("Acme"));
    QCOMPARE(sql(QStringLiteral("SELECT vAppAddress FROM regProcessing")).toString(),
             QStringLiteral("CLERK1 ROAD"));
}

// Three blanks in the address count as empty and stop the save, whereas empty remarks are filled
// in rather than refused.
void TestReceiptForm::blankBoxesAreRefusedTrimmedAndRemarksDefaultToNA()
{
    frmReceiveApplForm* w = open();
    enter(QStringLiteral("R-1"), QStringLiteral("Acme"));
    w->txtAppAddr->setPlainText(QStringLiteral("   "));
    m_messages->clear();
    w->cmdSave->click();
    QCOMPARE(texts(), QStringList{receipttext::kEnterAllDatas});
    // The box gets its NA even though the save is refused for the address, so the clerk sees what
    // will be stored.
    QCOMPARE(w->txtRemarks->toPlainText(), QStringLiteral("NA"));
    QCOMPARE(w->stage(), Stage::AddingAfterReference);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regProcessing")), 0);

    // The address has no part in the number, so the reference step need not be repeated before
    // this Save.
    w->txtAppAddr->setPlainText(QStringLiteral("1 Main Street"));
    w->cmdSave->click();
    QCOMPARE(m_messages->last().text, receipttext::kSaved);
    QCOMPARE(sql(QStringLiteral("SELECT vRemarks FROM regProcessing")).toString(), QStringLiteral("NA"));
    // The remarks are written twice, with the application and with its first status.
    QCOMPARE(sql(QStringLiteral("SELECT vRemarks FROM regAppStatuses")).toString(), QStringLiteral("NA"));
}

// Changes the name and the date in Editing and checks that the reference number and the date of
// the status stay as first stored.
void TestReceiptForm::editingCorrectsNameAddressDateAndRemarksOnly()
{
    frmReceiveApplForm* w = open();
    enter(QStringLiteral("R-1"), QStringLiteral("Acme"));
    w->cmdSave->click();
    w->txtRecptno->setText(QStringLiteral("R-1"));
    w->cmdEdit->click();
    QCOMPARE(w->stage(), Stage::Editing);
    w->txtAppName->setText(QStringLiteral("Acme Two"));
    w->dtpCurDate->setDate(QDate(2026, 1, 20));
    m_messages->clear();
    w->cmdSave->click();
    QCOMPARE(texts(), QStringList{receipttext::kSaved});
    QCOMPARE(w->stage(), Stage::Viewing);
    QCOMPARE(sql(QStringLiteral("SELECT vAppName FROM regProcessing")).toString(),
             QStringLiteral("Acme Two"));
    QCOMPARE(toDate(sql(QStringLiteral("SELECT dAppRecptDate FROM regProcessing"))), QDate(2026, 1, 20));
    // The status keeps the date of the first entry, 5 January, while the receipt date of the
    // application moves to the 20th.
    QCOMPARE(toDate(sql(QStringLiteral("SELECT dStatus_date FROM regAppStatuses"))), QDate(2026, 1, 5));
    QCOMPARE(sql(QStringLiteral("SELECT vCtrRefNo FROM regProcessing")).toString(), QStringLiteral("0001"));

    // Edit of a receipt the cashier does not know does not begin.
    m_cashier.results.insert(QStringLiteral("R-1"), AccessControl::ReceiptNotFound);
    // The box still holds R-1 after the Save. Edit asks the cashier again each time, so a receipt
    // that has since become unknown is refused although its application is stored.
    m_messages->clear();
    w->cmdEdit->click();
    QCOMPARE(texts(), QStringList{receipttext::kReceiptNotFound});
    QCOMPARE(w->stage(), Stage::Viewing);
}

// Codes may be switched off after an application was stored with them. A search must still show
// them for that application, while a new entry must not offer them.
void TestReceiptForm::aSearchShowsInactiveCodesAndChangesNoButtonWhileAdding()
{
    ApplicationReceipt a = entry(QStringLiteral("R-1"), QStringLiteral("Acme"));
    a.classId = 8; // inactive class
    a.manualReceipt = true;
    IntakeRefusal refusal;
    QVERIFY(ReceiptStore(cnVEK(), gstrLocCode)
                .addApplication(a, QStringLiteral("x"), QDate(2026, 1, 6), &refusal));
    // Done after the application is stored and before the window opens, so the window fills its
    // list of types without Building.
    sql(QStringLiteral("UPDATE regContrTypes SET cActive = 'N' WHERE npTypeId = 5"));
    sql(QStringLiteral("UPDATE regAppStatuses SET vRemarks = 'x'"));
    // The application has no remarks and its status has 'x'. The NA expected below shows that the
    // box follows the application and not the status.
    sql(QStringLiteral("UPDATE regProcessing SET vRemarks = NULL"));
    frmReceiveApplForm* w = open();
    QCOMPARE(w->cmbCntrctType->findText(QStringLiteral("Building")), -1);
    w->txtRecptno->setText(QStringLiteral("R-1"));
    w->cmdSearch->click();
    QCOMPARE(texts(), QStringList()); // known receipt with its application: no message
    QCOMPARE(w->cmbCntrctType->currentText(), QStringLiteral("Building"));
    QCOMPARE(w->dcbCntrctClass->currentText(), QStringLiteral("Class 8"));
    QCOMPARE(w->dcbApplType->currentText(), QStringLiteral("first registration"));
    QCOMPARE(w->dcbCntrctCat->currentText(), QStringLiteral("local"));
    QVERIFY(w->chkManRec->isChecked());
    QCOMPARE(w->txtRemarks->toPlainText(), QStringLiteral("NA"));
    QCOMPARE(w->dtpCurDate->date(), QDate(2026, 1, 5));

    // A new application is not offered the inactive codes.
    w->txtRecptno->setText(QStringLiteral("R-2"));
    // The search ticked the box, because the application was stored with a manual receipt.
    // Unticked, R-2 goes through the cashier's check like any other.
    w->chkManRec->setChecked(false);
    w->cmdNew->click();
    QCOMPARE(w->stage(), Stage::AddingBeforeReference);
    QCOMPARE(w->cmbCntrctType->findText(QStringLiteral("Building")), -1);
    QCOMPARE(w->dcbCntrctClass->findText(QStringLiteral("Class 8")), -1);
    // A search while adding changes no button and keeps what is typed.
    w->txtAppName->setText(QStringLiteral("Typed"));
    // Gives the stored application the number now being entered, so a search would have something
    // to load over the typed name.
    sql(QStringLiteral("UPDATE regProcessing SET vReceiptNo = 'R-2'"));
    // Search is off while adding, so this click must have no effect at all.
    w->cmdSearch->click();
    QVERIFY(!w->cmdNew->isEnabled());
    QVERIFY(!w->cmdEdit->isEnabled());
    QVERIFY(!w->cmdDelete->isEnabled());
    QCOMPARE(w->txtAppName->text(), QStringLiteral("Typed"));
    QCOMPARE(w->stage(), Stage::AddingBeforeReference);
}

// Each row starts from the same stored application on R-1 and varies what stands in the way of
// deleting it.
void TestReceiptForm::deleteFromTheWindow_data()
{
    QTest::addColumn<QString>("receipt");
    // 0 means that the application has no status beyond the first, 11.
    QTest::addColumn<int>("laterStatus");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("messages");
    // Expected count both of applications and of rows with status 11, so a delete that took only
    // one of the two would fail.
    QTest::addColumn<int>("left");
    QTest::addColumn<QString>("details"); // a detail table given a row of the application
    const QString question = receipttext::kConfirmDelete + QStringLiteral("R-1 ?");
    QTest::newRow("only status 11: deleted")
        << "R-1" << 0 << int(vb::Yes) << QStringList{question, receipttext::kDeleted} << 0 << QString();
    QTest::newRow("answered No: nothing deleted")
        << "R-1" << 0 << int(vb::No) << QStringList{question} << 1 << QString();
    QTest::newRow("status 15: refused")
        << "R-1" << 15 << int(vb::Yes) << QStringList{question, receipttext::kRelatedRecords} << 1
        << QString();
    QTest::newRow("the applicant's firm details: refused")
        << "R-1" << 0 << int(vb::Yes) << QStringList{question, receipttext::kRelatedRecords} << 1
        << "regfUDtls";
    // Nothing is stored for R-9, so no question is asked and the queued answer stays unused. The 1
    // left over is the application on R-1.
    QTest::newRow("no application") << "R-9" << 0 << int(vb::Yes) << QStringList{receipttext::kNoRecords} << 1
                                    << QString();
}

void TestReceiptForm::deleteFromTheWindow()
{
    QFETCH(QString, receipt);
    QFETCH(int, laterStatus);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(int, left);
    QFETCH(QString, details);
    ApplicationReceipt a = entry(QStringLiteral("R-1"), QStringLiteral("Acme"));
    IntakeRefusal refusal;
    QVERIFY(ReceiptStore(cnVEK(), gstrLocCode)
                .addApplication(a, QStringLiteral("x"), QDate(2026, 1, 6), &refusal));
    if (laterStatus)
        insertStatus(QStringLiteral("LOC1"), a.ctrId, a.serial, laterStatus, QStringLiteral("NA"));
    // A table name cannot be bound as a parameter, so it is put into the text; the values are
    // bound. They come from the receipt that addApplication has filled in.
    if (!details.isEmpty())
        sql(QStringLiteral("INSERT INTO %1 (cpLocCode, npCtrId, vpRefNo, nfkApplID) VALUES (?, ?, ?, ?)")
                .arg(details),
            {a.locCode, a.ctrId, a.refNo, a.applTypeId});
    frmReceiveApplForm* w = open();
    w->txtRecptno->setText(receipt);
    m_messages->answer(answer);
    w->cmdDelete->click();
    QCOMPARE(texts(), messages);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regProcessing")), left);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses WHERE npStatusCode = 11")), left);
    QCOMPARE(w->stage(), Stage::Viewing);
    // After a delete, and also after one refused for related records, the receipt box is emptied.
    // The other rows are not checked for this.
    if (messages.contains(receipttext::kDeleted) || messages.contains(receipttext::kRelatedRecords))
        QVERIFY(w->txtRecptno->text().isEmpty());
}

// The application shown is changed or deleted by another clerk before the Delete: the delete is
// refused (nothing deleted, his change stays) in one box that asks whether to read again; Yes shows
// the stored application (or, when it is gone, an empty window that says so), No leaves the window as
// it was.
// The sub-type is shown beside the type, and the checklist entry sets it without a stamp of its own.
void TestReceiptForm::aDeleteOverAnotherClerksChangeIsOneBoxOfferingToReadAgain_data()
{
    // What the other clerk does before the Delete: "address" saves through the store, "sub-type"
    // writes one column, and "delete" removes the application.
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<bool>("readAgain");
    QTest::addColumn<QString>("said");
    const QString changed = QStringLiteral("Another user (CLERK1) saved the application 0001 on ");
    // The checklist entry leaves the user and the time of the last save as they were.
    const QString subType = QStringLiteral("Another user (tester) saved the application 0001 on ");
    QTest::newRow("changed meanwhile, Yes: the stored application is shown")
        << QStringLiteral("address") << true << changed;
    QTest::newRow("changed meanwhile, No: the window stays as it was")
        << QStringLiteral("address") << false << changed;
    QTest::newRow("sub-type changed meanwhile, Yes: the stored sub-type is shown")
        << QStringLiteral("sub-type") << true << subType;
    QTest::newRow("sub-type changed meanwhile, No: the window stays as it was")
        << QStringLiteral("sub-type") << false << subType;
    // Only Yes is tested for this case, and it brings a third box saying that the application is
    // gone.
    QTest::newRow("deleted meanwhile, Yes: nothing is shown")
        << QStringLiteral("delete") << true
        << QStringLiteral("Another user deleted the application 0001 since you opened it.");
}

void TestReceiptForm::aDeleteOverAnotherClerksChangeIsOneBoxOfferingToReadAgain()
{
    QFETCH(QString, theirs);
    QFETCH(bool, readAgain);
    QFETCH(QString, said);
    frmReceiveApplForm* w = open();
    enter(QStringLiteral("R-1"), QStringLiteral("Acme"), 11, 1, QStringLiteral("Civil"),
          QStringLiteral("Roads"));
    w->cmdSave->click();
    // No search follows: the window still holds the application as its own Save showed it, and it
    // is this version that the Delete has to compare with the stored one.
    w->txtRecptno->setText(QStringLiteral("R-1"));
    QCOMPARE(w->stage(), Stage::Viewing);
    QCOMPARE(w->txtAppName->text(), QStringLiteral("Acme"));
    QCOMPARE(w->cmbSubType->currentText(), QStringLiteral("Roads"));

    auto other = test::extraConnection(QStringLiteral("other_clerk"));
    ReceiptStore store(*other, QStringLiteral("LOC1"));
    std::optional<ApplicationReceipt> their = store.findByReceipt(QStringLiteral("R-1"));
    QVERIFY(their);
    DbError e;
    if (theirs == QLatin1String("delete")) {
        QVERIFY2(store.deleteApplication(*their, &e), qPrintable(e.text));
    } else if (theirs == QLatin1String("sub-type")) {
        // 122 is Bridges. The plain UPDATE leaves the user and the time of the last save alone, so
        // the window can notice the change only by the sub-type itself.
        test::sql(QStringLiteral("UPDATE regProcessing SET nSubTypeId = 122 WHERE vReceiptNo = 'R-1'"), {},
                  other.get());
    } else {
        their->address = QStringLiteral("CLERK1 ROAD");
        QVERIFY2(store.updateApplication(*their, QStringLiteral("CLERK1"), QDate(2026, 1, 6), &e),
                 qPrintable(e.text));
    }

    m_messages->clear();
    // The answers are used in the order given: the first for the question whether to delete, the
    // second for the box that refuses it.
    m_messages->answer(vb::Yes); // the delete's question
    m_messages->answer(readAgain ? vb::Yes : vb::No);
    w->cmdDelete->click();
    // Read again after a delete, the window also says the application is gone.
    const bool gone = theirs == QLatin1String("delete");
    // The question and the refusal make two boxes.
    QCOMPARE(m_messages->count(), gone ? 3 : 2);
    if (gone)
        QCOMPARE(m_messages->last().text, referencetext::kGoneMeanwhile.arg(QStringLiteral("0001")));
    // Index 0 is the delete question, so the refusal is always the second box.
    const QString box = m_messages->records().at(1).text;
    QVERIFY2(box.startsWith(said), qPrintable(box));
    QVERIFY2(box.endsWith(QStringLiteral("\n\n") + readchecktext::kReadAgain), qPrintable(box));
    QVERIFY(!m_messages->texts().contains(receipttext::kDeleted));
    QCOMPARE(w->stage(), Stage::Viewing);
    if (theirs == QLatin1String("delete")) {
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regProcessing")), 0);
        QVERIFY(w->txtAppName->text().isEmpty());
        return;
    }
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regProcessing")), 1);
    if (theirs == QLatin1String("sub-type")) {
        QCOMPARE(number(QStringLiteral("SELECT nSubTypeId FROM regProcessing")), 122);
        // With No the window goes on showing Roads although Bridges is stored.
        QCOMPARE(w->cmbSubType->currentText(),
                 readAgain ? QStringLiteral("Bridges") : QStringLiteral("Roads"));
    } else {
        QCOMPARE(sql(QStringLiteral("SELECT vAppAddress FROM regProcessing")).toString(),
                 QStringLiteral("CLERK1 ROAD"));
        QCOMPARE(w->txtAppAddr->toPlainText(),
                 readAgain ? QStringLiteral("CLERK1 ROAD") : QStringLiteral("1 Main Street"));
    }
    // Read again, the stored application is deleted by the next Delete.
    if (readAgain) {
        m_messages->clear();
        m_messages->answer(vb::Yes);
        w->cmdDelete->click();
        // value(1) gives an empty string if there is no second box, so a missing message fails the
        // comparison instead of stopping the program.
        QCOMPARE(m_messages->texts().value(1), receipttext::kDeleted);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regProcessing")), 0);
    }
}

// Ticks the box twice: first with no application stored, which gives a message, and then with two,
// which opens the list and takes the chosen name into the window.
void TestReceiptForm::theApplicantPickList()
{
    frmReceiveApplForm* w = open();
    w->txtRecptno->setText(QStringLiteral("R-1"));
    w->cmdNew->click();
    w->chkMultReg->click();
    QCOMPARE(texts(), QStringList{receipttext::kNoData});
    QCOMPARE(m_messages->last().title, kTitle);
    // Leaves the box unticked, so that the next click ticks it again. setChecked() emits no
    // clicked() signal.
    w->chkMultReg->setChecked(false);

    // One applicant of each location, put in against the order of their names. The list must show
    // both, sorted by name.
    insertApplication(QStringLiteral("LOC2"), 3, 1, QStringLiteral("Zeta Works"));
    insertApplication(QStringLiteral("LOC1"), 4, 1, QStringLiteral("Alpha Works"));
    test::Dialogs dialogs;
    QStringList listed;
    QString caption;
    // Only queued here. It runs while the click below is still being handled, in place of a user
    // at the dialog, and the value it returns stands for the dialog's result.
    dialogs.then([&](QDialog* d) {
        auto* lov = static_cast<frmLOV*>(d);
        caption = lov->windowTitle();
        FlexGrid* grid = lov->ListOfValues1->msfLOV;
        // Row 0 holds the headings, so the applicants begin at row 1.
        for (int r = 1; r < grid->rows(); ++r)
            listed << grid->textMatrix(r, 0) + QLatin1Char('|') + grid->textMatrix(r, 1);
        // Row 1 is Alpha Works and row 2 Zeta Works. Taking the second one shows that the chosen
        // row is used and not simply the first.
        grid->setRow(2);
        lov->ListOfValues1->cmdOK->click();
        return d->result();
    });
    w->chkMultReg->click();
    QCOMPARE(dialogs.shown(), 1);
    QCOMPARE(caption, receipttext::kApplicantListCaption);
    QCOMPARE(listed, (QStringList{"Alpha Works|OLD/4/1", "Zeta Works|OLD/3/1"}));
    QCOMPARE(w->txtAppName->text(), QStringLiteral("Zeta Works"));
}

// The clerk receives application after application with the keyboard: an empty receipt box is
// asked for (not looked up at the cashier's), after a Save the receipt box has the focus with its
// number selected so the next number replaces it, and while a receipt is being entered the search
// is off, so that nothing says "Click New to Proceed" while New is off.
void TestReceiptForm::aClerkReceivesOneApplicationAfterAnother()
{
    frmReceiveApplForm* w = open();
    // hasFocus() is true only in the active window, so the checks of the focus below depend on
    // this.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w, test::kWaitMs));
    for (QAbstractButton* asking :
         {static_cast<QAbstractButton*>(w->cmdNew), static_cast<QAbstractButton*>(w->cmdSearch),
          static_cast<QAbstractButton*>(w->cmdEdit)}) {
        m_messages->clear();
        // A real mouse click, unlike click(), can move the focus to the button. The check of the
        // focus below thus shows that the window puts it back into the receipt box.
        QTest::mouseClick(asking, Qt::LeftButton);
        QCOMPARE(texts(), QStringList{receipttext::kReceiptEmpty});
        QCOMPARE(m_messages->last().icon, int(vb::Critical));
        QCOMPARE(w->stage(), Stage::Viewing);
        QVERIFY(w->txtRecptno->hasFocus());
    }
    // All three buttons were stopped by the empty box before the cashier's component was even
    // opened.
    QCOMPARE(m_cashier.calls, QStringList());

    for (const QString& receipt : {QStringLiteral("R-1"), QStringLiteral("R-2")}) {
        m_messages->clear();
        // Typed over whatever the box shows.
        QTest::keyClicks(w->txtRecptno, receipt);
        // For R-2 this holds only because the Save before it left R-1 selected. Without the
        // selection the keys would be added to the old number.
        QCOMPARE(w->txtRecptno->text(), receipt);
        QTest::mouseClick(w->cmdNew, Qt::LeftButton);
        QCOMPARE(texts(), QStringList());
        QCOMPARE(w->stage(), Stage::AddingBeforeReference);
        QVERIFY(!w->cmdNew->isEnabled());
        QVERIFY(!w->cmdSearch->isEnabled());
        QVERIFY(w->dcbApplType->setBoundValue(11));
        QVERIFY(w->dcbCntrctCat->setBoundValue(1));
        w->cmbCntrctType->setCurrentIndex(w->cmbCntrctType->findText(QStringLiteral("Building")));
        QVERIFY(w->dcbCntrctClass->setBoundValue(1));
        w->txtAppName->setText(QStringLiteral("Applicant ") + receipt);
        w->txtAppAddr->setPlainText(QStringLiteral("1 Main Street"));
        QTest::mouseClick(w->cmdGenRef, Qt::LeftButton);
        QCOMPARE(w->stage(), Stage::AddingAfterReference);
        QVERIFY(!w->cmdSearch->isEnabled());
        QTest::mouseClick(w->cmdSave, Qt::LeftButton);
        QCOMPARE(texts(), QStringList{receipttext::kSaved});
        QCOMPARE(w->stage(), Stage::Viewing);
        QVERIFY(w->cmdNew->isEnabled());
        QVERIFY(w->cmdSearch->isEnabled());
        QVERIFY(w->txtRecptno->hasFocus());
        // The whole number is selected, not just focused, which is what lets the next round type
        // over it.
        QCOMPARE(w->txtRecptno->selectedText(), receipt);
    }
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM regProcessing")).toInt(), 2);

    // New on the number just saved says that it has its application, and the box is ready for
    // the next number again.
    m_messages->clear();
    QTest::mouseClick(w->cmdNew, Qt::LeftButton);
    QCOMPARE(texts(), QStringList{receipttext::kReceiptHasData});
    QCOMPARE(w->stage(), Stage::Viewing);
    QVERIFY(w->txtRecptno->hasFocus());
    // A refused New prepares the box in the same way as a successful Save.
    QCOMPARE(w->txtRecptno->selectedText(), QStringLiteral("R-2"));
}

// Here the window stands in a sub-window of the main window's work area, so opening and closing go
// through the menu and the sub-window. m_window is not used.
void TestReceiptForm::aClerksRoadThroughTheMainWindow()
{
    MDIVekReg main;
    main.show();
    main.menuItem(QStringLiteral("mnuTrans"), 1)->trigger();
    auto* w = main.mdiArea->findChild<frmReceiveApplForm*>();
    QVERIFY(w);
    // A widget in a QMdiArea has its QMdiSubWindow as parent.
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    QVERIFY(sub);
    QCOMPARE(w->windowTitle(), receipttext::kCaption);
    QCOMPARE(sub->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint),
             Qt::WindowFlags());

    // One whole application from search to save. Inside this lambda number is the expected
    // reference number and hides the helper function of that name. A failed check returns from the
    // lambda only.
    auto road = [&](const QString& receipt, int classId, const QString& number) {
        m_messages->clear();
        w->txtRecptno->setText(receipt);
        w->cmdSearch->click();
        QCOMPARE(texts(), QStringList{receipttext::kReceiptFound});
        w->cmdNew->click();
        QVERIFY(w->dcbApplType->setBoundValue(11));
        QVERIFY(w->dcbCntrctCat->setBoundValue(1));
        w->cmbCntrctType->setCurrentIndex(w->cmbCntrctType->findText(QStringLiteral("Building")));
        QVERIFY(w->dcbCntrctClass->setBoundValue(classId));
        w->txtAppName->setText(QStringLiteral("Acme Builders Ltd"));
        w->txtAppAddr->setPlainText(QStringLiteral("12 Harbour Road"));
        w->cmdGenRef->click();
        QCOMPARE(w->lblRefno->text(), number);
        w->cmdSave->click();
        QCOMPARE(m_messages->last().text, receipttext::kSaved);
    };
    road(QStringLiteral("C-1001"), 1, QStringLiteral("0001"));
    QCOMPARE(sql(QStringLiteral("SELECT npCtrId FROM regProcessing WHERE vReceiptNo = 'C-1001'")).toInt(), 1);
    // The same applicant's second application: its contractor id, serial 2, the next number.
    road(QStringLiteral("C-1002"), 2, QStringLiteral("0002"));
    // The same name and address with another class: the applicant is recognised and keeps
    // contractor id 1 instead of getting a new one.
    QCOMPARE(sql(QStringLiteral("SELECT npCtrId FROM regProcessing WHERE vReceiptNo = 'C-1002'")).toInt(), 1);
    QCOMPARE(sql(QStringLiteral("SELECT npRegProcId FROM regProcessing WHERE vReceiptNo = 'C-1002'")).toInt(),
             2);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses WHERE npStatusCode = 11")), 2);

    // Opening it again brings the same window forward.
    main.menuItem(QStringLiteral("mnuTrans"), 1)->trigger();
    // Still one receipt window in the work area, so a half-typed entry cannot end up hidden behind
    // a second, empty window.
    QCOMPARE(main.mdiArea->findChildren<frmReceiveApplForm*>().size(), 1);

    // Closing while adding is refused; after Cancel it closes.
    w->txtRecptno->setText(QStringLiteral("C-1003"));
    w->cmdNew->click();
    m_messages->clear();
    // Closing the sub-window asks the receipt window inside it, so the refusal holds on this way
    // out too.
    sub->close();
    QCOMPARE(texts(), QStringList{receipttext::kCloseRefused});
    QVERIFY(main.mdiArea->subWindowList().contains(sub));
    w->cmdCancel->click();
    // Closing may delete the sub-window, and the plain pointer would then dangle; the QPointer
    // turns null instead.
    QPointer<QMdiSubWindow> gone(sub);
    sub->close();
    // A deleteLater() is normally carried out by the event loop, which does not run here. This
    // call delivers the pending deletions at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Either outcome counts as closed: deleted, or still there but hidden.
    QVERIFY(gone.isNull() || !gone->isVisible());
}

// The class with its Q_OBJECT stands in this .cpp, so the .moc file made from it has to be
// included here, after the class.
VEK_TEST_MAIN(TestReceiptForm)
#include "tst_receiptform.moc"
