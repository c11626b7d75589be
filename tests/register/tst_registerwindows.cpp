// The three event and movement windows as configurations of the code-table pattern: their states
// and buttons, and the road of a suspension, a reinstatement and a file movement from the main
// window, as a user goes it.

#include "MovementFixture.h"
#include "ReportTestSupport.h"

#include "register/frmRegContDet.h"
#include "reports/MisReports.h"
#include "reports/ReportDialogs.h"
#include "shell/MDIVekReg.h"
#include "shell/Session.h"
#include "shell/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace vek {
// Declared by hand here and called once in initTestCase, before a test opens a window or prints a
// report.
void registerRegister();
void registerReports();
} // namespace vek

using namespace vek;
using namespace vek::test;
using namespace vek::test::reg;

namespace {

// buttonStates_data multiplies its cases by these names, and seedRows picks its rows by them, so a
// name added here needs a branch there and in openListed.
const QStringList kWindows = {QStringLiteral("frmCntrctDRS"), QStringLiteral("frmTempRegCtrDel"),
                              QStringLiteral("frmFileMovementReg")};

// Saves a picture of a window into the folder VEK_SCREENSHOT_DIR names, to look at.
void shoot(QWidget* w, const QString& name)
{
    // Without the variable this does nothing, so ordinary runs write no pictures. The result of
    // save is ignored: a folder that does not exist loses the picture but does not fail the test.
    const QString dir = qEnvironmentVariable("VEK_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    test::settle();
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Two stored rows of each window, listed by the window (the status windows on day 1 as
// suspensions, the file movements of REF/A as deeds sent by the signed-in user).
void seedRows(const QString& window, MovementUsers& users)
{
    if (window == QLatin1String("frmFileMovementReg")) {
        seedMovements();
        // Signed in before the movements are added, with the staff number 6 that both rows carry
        // as sender; the rows are therefore the user's own when the window lists them.
        signIn(QStringLiteral("LOC1"), users.add(QStringLiteral("sam"), QStringLiteral("6"), false));
        addMovement(QStringLiteral("REF/A"), 6, 7, QDate(2025, 1, 2));
        addMovement(QStringLiteral("REF/A"), 6, 8, QDate(2025, 1, 3));
        return;
    }
    // The temporary window works on applications of type 13, the other one on registered
    // contractors; the event rows added at the end of the loop are alike for both.
    const bool temporary = window == QLatin1String("frmTempRegCtrDel");
    for (int i = 1; i <= 2; ++i) {
        const QString number = QStringLiteral("N%1").arg(i);
        if (temporary)
            addApplication(QStringLiteral("LOC1"), i, 1, number, 13);
        else
            addContractor(number, i, QStringLiteral("Works %1").arg(i));
        // Status 15 on kDay1 is what openListed asks for with SUSPENDED on that day; change one
        // and the window lists nothing.
        addEvent(number, i, 15, kDay1);
    }
}

// Opens the window and lists its two rows.
std::unique_ptr<frmGridMaster> openListed(const QString& window)
{
    // The drivers are only needed while listing and go out of scope; the window keeps its rows. If
    // the window could not be opened both casts give null and null is returned, which the caller
    // has to check.
    auto w = openRegistered<frmGridMaster>(window);
    if (auto* s = qobject_cast<StatusEventsWindow*>(w.get())) {
        StatusDriver d(s);
        d.chooseDate(kDay1);
        d.chooseKind(QStringLiteral("SUSPENDED"));
    } else if (auto* f = qobject_cast<frmFileMovementReg*>(w.get())) {
        MovementDriver d(f);
        d.search(QStringLiteral("REF/A"));
        d.chooseKind(QStringLiteral("Deed"));
    }
    return w;
}

} // namespace

// The windows are registered once for the whole run, while database, signed-in user and staff
// users start afresh for each data row.
class TestRegisterWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerRegister();
        registerReports();
    }
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        signIn(QStringLiteral("LOC1"), QStringLiteral("clerk"));
        seedCodes();
        // Forgets the users of the previous data row, which belonged to a database that is no
        // longer in use.
        m_users = MovementUsers();
    }
    void cleanup()
    {
        // Qt Test calls cleanup even when a check has failed and left the test early, so previews
        // and server roles do not leak into the next row. Roles are dropped only where the users
        // had a server.
        closePreviews(m_previews);
        if (m_users.serverUp())
            dropServerRoles();
    }

    void buttonStates_data();
    void buttonStates();
    void suspensionReinstatementAndMovementFromTheMainWindow();

private:
    MovementUsers m_users;
    // QPointer turns null when a preview deletes itself, so closing the list at the end does not
    // touch a dead widget.
    QList<QPointer<QWidget>> m_previews;
    QTemporaryDir m_dir;
};

// ---- (state, action) -> buttons, grid -----------------------------------------------------------

void TestRegisterWindows::buttonStates_data()
{
    // One row is a window, the clicks to make, separated by commas, and the state expected after
    // the last of them. The buttons are five digits, 1 for enabled: "00011" leaves only Save and
    // Cancel.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("buttons"); // Add Row, Edit, Del Row, Save, Cancel
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("newRowLine");

    struct Case
    {
        // A null movementButtons means that the file movement register behaves like the others;
        // only "edit" differs, with "10011" in place of "00011".
        const char* actions;
        const char* buttons;
        const char* movementButtons; // where the file movement register differs
        bool locked;
        bool newRowLine;
    };
    // The state table of the editing pattern; the file movement register keeps Add Row while
    // editing, and Add Row there turns editing into adding.
    const Case cases[] = {
        {"", "11100", nullptr, true, false},           {"add", "10011", nullptr, false, true},
        {"add,add", "10011", nullptr, false, true},    {"edit", "00011", "10011", false, false},
        {"del", "00111", nullptr, false, false},       {"delno", "11100", nullptr, true, false},
        {"del,del", "00111", nullptr, false, false},   {"add,save", "11100", nullptr, true, false},
        {"edit,save", "11100", nullptr, true, false},  {"del,save", "11100", nullptr, true, false},
        {"add,cancel", "11100", nullptr, true, false}, {"edit,cancel", "11100", nullptr, true, false},
        {"del,cancel", "11100", nullptr, true, false},
    };
    // Thirteen cases for three windows and the extra one below make 40 rows for each engine.
    for (const QString& w : kWindows)
        for (const Case& c : cases) {
            const bool movements = w == QLatin1String("frmFileMovementReg");
            // The case without clicks is labelled "open", as its empty action text would leave the
            // row name without an ending.
            QTest::addRow("%s %s", qPrintable(w), *c.actions ? c.actions : "open")
                << w << QString::fromLatin1(c.actions)
                << QString::fromLatin1(movements && c.movementButtons ? c.movementButtons : c.buttons)
                << c.locked << c.newRowLine;
        }
    // Kept out of the table because the other two windows disable Add Row while editing, so there
    // would be no such click to make.
    QTest::addRow("frmFileMovementReg edit,add")
        << QStringLiteral("frmFileMovementReg") << QStringLiteral("edit,add") << QStringLiteral("10011")
        << false << true;
}

// Plays the clicks on a window with two stored rows, compares buttons, lock and new-row line once
// at the end, and then tries to close the window in the state reached.
void TestRegisterWindows::buttonStates()
{
    QFETCH(QString, window);
    QFETCH(QString, actions);
    QFETCH(QString, buttons);
    QFETCH(bool, locked);
    QFETCH(bool, newRowLine);

    seedRows(window, m_users);
    Messages messages;
    auto w = openListed(window);
    QVERIFY(w);
    WindowDriver d(w.get());
    // Removal needs a row to stand on, so the listing is checked before any click; a wrong seed
    // shows up here and not as a wrong button state.
    QCOMPARE(w->recordset()->recordCount(), 2);
    for (const QString& a : actions.split(u',', Qt::SkipEmptyParts)) {
        if (a == QLatin1String("add")) {
            d.click("cmdNew");
        } else if (a == QLatin1String("edit")) {
            d.click("cmdEdit");
        } else if (a == QLatin1String("del") || a == QLatin1String("delno")) {
            // The current row is set before every removal, and the answer is queued before the
            // click because the question appears while the click is still being handled. "delno"
            // answers No, which must leave the window as it was opened.
            w->grid()->setCurrentIndex(w->model()->index(0, 0));
            messages.answer(a == QLatin1String("del") ? vb::Yes : vb::No);
            d.click("cmdDelete");
            QCOMPARE(messages.last().text, gridmaster::kConfirmDelete);
        } else if (a == QLatin1String("save")) {
            d.click("cmdSave");
            // Only a removal is written: else the file movement register says that nothing was
            // saved.
            const bool removed = actions.split(u',').contains(QLatin1String("del"));
            // So "add,save" expects kNothingSaved in the file movement register and kSaved in the
            // two status windows, while "del,save" expects kSaved in all three. The actions are
            // compared as whole words, so "delno" would not count as a removal.
            QCOMPARE(messages.last().text, window == QLatin1String("frmFileMovementReg") && !removed
                                               ? filetext::kNothingSaved
                                               : gridmaster::kSaved);
        } else if (a == QLatin1String("cancel")) {
            d.click("cmdCancel");
        }
    }
    QCOMPARE(d.commandButtons(), buttons);
    QCOMPARE(w->model()->isLocked(), locked);
    QCOMPARE(w->model()->allowAddNew(), newRowLine);
    // While Save is enabled the close box is refused with the rule's message, so nothing typed is
    // dropped unasked; otherwise the window closes without a question.
    messages.clear();
    // The fourth digit is Save: "10011" must refuse the close with one message, "11100" must close
    // silently. The messages are cleared first, or an earlier delete question or save notice would
    // be counted.
    const bool saving = buttons.at(3) == u'1';
    QCOMPARE(w->close(), !saving);
    QCOMPARE(messages.count(), saving ? 1 : 0);
    if (saving)
        QCOMPARE(messages.last().text, gridmaster::kCloseRefused);
}

// ---- the road -----------------------------------------------------------------------------------

void TestRegisterWindows::suspensionReinstatementAndMovementFromTheMainWindow()
{
    addContractor(QStringLiteral("REG/7"), 7, QStringLiteral("Kilima Builders"));
    addContractor(QStringLiteral("REG/8"), 8, QStringLiteral("Mto Works"));
    // An approved application of each, for the registered contractor details' pick list.
    addApplication(QStringLiteral("LOC1"), 7, 1, QStringLiteral("APP/7"));
    addApplication(QStringLiteral("LOC1"), 8, 1, QStringLiteral("APP/8"));
    // The pick list leaves out applications without an approved class, so both get one; otherwise
    // the first comparison below would find an empty list.
    sql(QStringLiteral("UPDATE regProcessing SET nClassApproved = ? WHERE npCtrId IN (7, 8)"), {kClassFour});
    seedMovements();
    // The staff numbers 6 and 7 come back later as sender and receiver of the movement, and the
    // returned names are used to sign in and to check who recorded the receipt.
    const QString sam = m_users.add(QStringLiteral("sam"), QStringLiteral("6"), false);
    const QString rita = m_users.add(QStringLiteral("rita"), QStringLiteral("7"), false);
    catchPreviews(m_previews);
    MDIVekReg main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main, kWaitMs));
    Messages boxes;
    // Read once for the whole road. The suspension step chooses no date, so its check for today's
    // dStatus_date relies on the date the window opens with.
    const QDate today = QDate::currentDate();
    // Item 20: the references its pick list offers (the list is left without a pick).
    const auto registeredOffered = [&main] {
        QStringList offered;
        Dialogs dialogs;
        // The step is queued before the menu click, because the click does not return until the
        // dialog has closed. This window is itself the dialog, unlike the register windows below,
        // which are looked up as children of their host.
        dialogs.then([&](QDialog* host) {
            auto* w = qobject_cast<frmRegContDet*>(host);
            if (!w)
                return int(QDialog::Rejected);
            // The empty text means no pick; the answer has to be waiting before cmdList opens the
            // list, and the references seen are copied into offered.
            answerPick(dialogs, QString(), &offered);
            w->cmdList->click();
            host->close();
            return int(QDialog::Accepted);
        });
        main.mnuTrans_Click(20);
        return offered;
    };
    const QStringList both{QStringLiteral("APP/7"), QStringLiteral("APP/8")};
    QCOMPARE(registeredOffered(), both);

    // Item 21: a suspension.
    {
        Dialogs dialogs;
        dialogs.then([&](QDialog* host) {
            auto* w = host->findChild<frmCntrctDRS*>();
            StatusDriver d(w);
            d.chooseKind(QStringLiteral("SUSPENDED"));
            d.click("cmdNew");
            QStringList offered;
            d.pick(d.records(), QStringLiteral("REG/7"), &offered, &dialogs);
            // Row 0 is the line just added: no event is stored for today yet, so the grid holds
            // nothing else.
            d.type(0, "VRemarks", QStringLiteral("Fees unpaid"));
            shoot(host, QStringLiteral("frmCntrctDRS-suspension"));
            d.click("cmdSave");
            shoot(host, QStringLiteral("frmCntrctDRS-saved"));
            host->close();
            return int(QDialog::Accepted);
        });
        main.mnuTrans_Click(21);
    }
    QCOMPARE(boxes.last().text, gridmaster::kSaved);
    QCOMPARE(eventCount(QStringLiteral("vpRegNoId = 'REG/7' AND npCtrStatusID = 15 AND dStatus_date = ? AND "
                                       "VRemarks = 'Fees unpaid'"),
                        {today}),
             qint64(1));
    // The save does more than store the event: it also switches the register row off, which is
    // what removes APP/7 from the pick list in the next check.
    QCOMPARE(activeFlag(QStringLiteral("REG/7")), qint64(0));
    QCOMPARE(registeredOffered(), QStringList{QStringLiteral("APP/8")});

    // The suspension prints.
    const auto print = [&](misreports::Menu menu, int index, const QString& name) {
        // Each report gets a file of its own by name, so the second print cannot be read from what
        // the first one left.
        const QString path = reportPdfPath(m_dir.path(), name);
        Dialogs dialogs;
        dialogs.then([&](QDialog* d) {
            auto* dlg = qobject_cast<ReportDialog*>(d);
            if (!dlg)
                return int(QDialog::Rejected);
            // Only this kind of report dialog has a period. It runs from yesterday to tomorrow, so
            // today's entries lie inside it whether or not the end dates themselves are counted.
            if (auto* mis = qobject_cast<frmMISReport*>(d)) {
                mis->dtpDate1->setDate(today.addDays(-1));
                mis->dtpDate2->setDate(today.addDays(1));
            }
            dlg->cboDestination->setCurrentIndex(dlg->cboDestination->findText(QStringLiteral("Text File")));
            dlg->cmdOK->click();
            return dlg->result();
        });
        // Queued after the report dialog's step, since the file is asked for only once that dialog
        // has been accepted; the handler below then starts the chain with the menu's item index.
        saveReportAs(dialogs, path);
        reportMenuHandler(misreports::menuName(menu))(index);
        return squeezed(pdfText(path));
    };
    const QString suspended = print(misreports::Menu::MISRep15, 3, QStringLiteral("suspended"));
    QVERIFY2(suspended.contains(QStringLiteral("REG/7")), qPrintable(suspended));
    // REG/8 was never suspended, so its absence shows that the report selects by status and does
    // not simply print the whole register.
    QVERIFY2(!suspended.contains(QStringLiteral("REG/8")), qPrintable(suspended));

    // Item 21 again: Re-INSTATED lists him alone, and the save makes him active.
    QStringList offered;
    {
        Dialogs dialogs;
        dialogs.then([&](QDialog* host) {
            auto* w = host->findChild<frmCntrctDRS*>();
            StatusDriver d(w);
            // Dated one day after the suspension, so that the reinstatement is the later of the
            // contractor's two events.
            d.chooseDate(today.addDays(1));
            d.chooseKind(QStringLiteral("Re-INSTATED"));
            d.click("cmdNew");
            d.pick(d.records(), QStringLiteral("REG/7"), &offered, &dialogs);
            d.type(0, "VRemarks", QStringLiteral("Fees paid"));
            shoot(host, QStringLiteral("frmCntrctDRS-reinstatement"));
            d.click("cmdSave");
            host->close();
            return int(QDialog::Accepted);
        });
        main.mnuTrans_Click(21);
    }
    // REG/8 is active and must not be offered. The list is declared outside the block so that it
    // can be compared after the dialog has gone.
    QCOMPARE(offered, QStringList{QStringLiteral("REG/7")});
    QCOMPARE(activeFlag(QStringLiteral("REG/7")), qint64(1));
    QCOMPARE(registeredOffered(), both);

    // Item 30: Sam sends the deed of REF/A to Rita.
    signIn(QStringLiteral("LOC1"), sam);
    {
        Dialogs dialogs;
        dialogs.then([&](QDialog* host) {
            auto* w = host->findChild<frmFileMovementReg*>();
            MovementDriver d(w);
            d.search(QStringLiteral("REF/A"));
            d.chooseKind(QStringLiteral("Deed"));
            d.click("cmdNew");
            d.type(0, "dSent_Date", today.toString(QStringLiteral("dd/MM/yyyy")));
            d.type(0, "vSenderRemarks", QStringLiteral("For approval"));
            // Staff number 7 is Rita, which lets her find this movement under her own sign-in in
            // the next step.
            d.pick(0, "Receiver", 7, &dialogs);
            shoot(host, QStringLiteral("frmFileMovementReg-sent"));
            d.click("cmdSave");
            host->close();
            return int(QDialog::Accepted);
        });
        main.mnuTrans_Click(30);
    }
    // The date received must still be null: sending and receiving are two separate saves by two
    // users on one row.
    QCOMPARE(
        number(QStringLiteral("SELECT COUNT(*) FROM regFileMvmtDtls WHERE nfkSenderId = 6 AND nfkSentto = 7 "
                              "AND dRecd_Date IS NULL")),
        qint64(1));

    // As Rita: Edit, the date received, Save.
    signIn(QStringLiteral("LOC1"), rita);
    {
        Dialogs dialogs;
        dialogs.then([&](QDialog* host) {
            auto* w = host->findChild<frmFileMovementReg*>();
            MovementDriver d(w);
            d.search(QStringLiteral("REF/A"));
            d.chooseKind(QStringLiteral("Deed"));
            d.click("cmdEdit");
            d.type(0, "dRecd_Date", today.toString(QStringLiteral("dd/MM/yyyy")));
            d.type(0, "vRemarks", QStringLiteral("Received"));
            shoot(host, QStringLiteral("frmFileMovementReg-received"));
            d.click("cmdSave");
            host->close();
            return int(QDialog::Accepted);
        });
        main.mnuTrans_Click(30);
    }
    // Checks the user column as well as the date: the row must now carry the name of the user who
    // recorded the receipt, not the sender's.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFileMvmtDtls WHERE dRecd_Date = ? AND vRemarks = "
                                   "'Received' AND vfkUserId = ?"),
                    {today, rita}),
             qint64(1));
    // Printed last, after both halves are stored, so the report has a complete movement to show.
    const QString moved = print(misreports::Menu::MISRep, 20, QStringLiteral("movements"));
    QVERIFY2(moved.contains(QStringLiteral("REF/A")), qPrintable(moved));
    QVERIFY2(moved.contains(QStringLiteral("Receiver")), qPrintable(moved));
}

VEK_TEST_MAIN(TestRegisterWindows)
#include "tst_registerwindows.moc"
