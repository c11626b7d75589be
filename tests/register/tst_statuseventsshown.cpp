// The contractor status window as a clerk sees it on a real X display when another clerk saved the
// event he is writing over: the one box that refuses and asks whether to read again, then the
// window after Yes, showing the stored event in the viewing mode; and when another clerk renames the
// contractor's registration number while the save waits for him: the box that refuses the row. Each
// is saved as a screenshot.

#include "BoxShot.h"
#include "StatusFixture.h"
#include "UserSessions.h"

#include "platform/db/ReadCheck.h"
#include "platform/db/Transaction.h"
#include "shell/Main.h"

using namespace vek;
using namespace vek::test;
using namespace vek::test::reg;

class TestStatusEventsShown : public QObject
{
    Q_OBJECT
public:
    explicit TestStatusEventsShown(XSession* x) : m_x(x) {}

private slots:
    void initTestCase()
    {
        VEK_SKIP_UNLESS_MANAGED(m_x);
        setUpApplication();
    }
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        signIn(QStringLiteral("LOC1"), QStringLiteral("clerk"));
        seedCodes();
    }

    void aStaleSaveOfRemarksAsTheClerkSeesIt();
    void aSaveThatMeetsARenameOfTheNumberAsTheClerkSeesIt();

private:
    XSession* m_x;
};

void TestStatusEventsShown::aStaleSaveOfRemarksAsTheClerkSeesIt()
{
    addContractor(QStringLiteral("R1"), 1, QStringLiteral("Alpha Works"));
    const qint64 key =
        addEvent(QStringLiteral("R1"), 1, 15, kDay1, QStringLiteral("LOC1"), QStringLiteral("read"));
    frmCntrctDRS window;
    window.move(20, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, kWaitMs));
    QVERIFY(m_x->waitUntilFramed(&window));
    StatusDriver d(&window);
    d.chooseDate(kDay1);
    d.chooseKind(QStringLiteral("SUSPENDED"));
    QCOMPARE(d.records(), 1);
    d.click("cmdEdit");
    QVERIFY(d.type(0, "VRemarks", QStringLiteral("MINE")));
    auto clerk1 = extraConnection(QStringLiteral("clerk1"));
    sql(QStringLiteral("UPDATE regCtrStatuses SET VRemarks = 'CLERK1', vfkUserId = 'CLERK1', "
                       "dLast_Update_date = ? WHERE npCtrStatusSno = ?"),
        {kDay2, key}, clerk1.get());

    const BoxShot box(*m_x, QStringLiteral("contractor-status-refusal"), QMessageBox::Yes);
    d.click("cmdSave");
    QVERIFY2(!box.path().isEmpty(), qPrintable(box.why()));
    QCOMPARE(box.text(),
             QStringLiteral("Another user (CLERK1) saved the SUSPENDED event of 03/03/2025 of the "
                            "contractor Alpha Works (R1) on 10/03/2025 since you opened it. Nothing "
                            "was saved.\n\n") +
                 readchecktext::kReadAgain);
    QCOMPARE(box.buttons(), QMessageBox::Yes | QMessageBox::No);
    qInfo("screenshot: %s", qPrintable(box.path()));

    // Yes: the stored event, viewing.
    QCOMPARE(window.state(), EditMode::Viewing);
    QCOMPARE(d.text(0, "VRemarks"), QStringLiteral("CLERK1"));
    const QString shot = m_x->shootScreen(&window, QStringLiteral("contractor-status-read-again"));
    QVERIFY(!shot.isEmpty());
    qInfo("screenshot: %s", qPrintable(shot));
}

// The clerk picks R1 for a new suspension and types its reason; another clerk gives R1 another
// registration number, on the server in a transaction he holds open until the clerk's save is seen
// waiting for it (on SQLite, whose writers take turns, before the save). The save is refused in one
// box that names the row and the number, as after a rename that landed before it; nothing is stored,
// and the row stays as typed for the clerk to pick the contractor again.
void TestStatusEventsShown::aSaveThatMeetsARenameOfTheNumberAsTheClerkSeesIt()
{
    addContractor(QStringLiteral("R1"), 1, QStringLiteral("Alpha Works"));
    frmCntrctDRS window;
    window.move(20, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, kWaitMs));
    QVERIFY(m_x->waitUntilFramed(&window));
    StatusDriver d(&window);
    d.chooseDate(kDay1);
    d.chooseKind(QStringLiteral("SUSPENDED"));
    d.click("cmdNew");
    QVERIFY(d.pick(d.records(), QStringLiteral("R1")));
    QVERIFY(d.type(0, "VRemarks", QStringLiteral("MINE")));

    const QString rename =
        QStringLiteral("UPDATE regContractors SET vpRegNoId = 'R1-N' WHERE vpRegNoId = 'R1'");
    std::unique_ptr<SessionAside> renaming;
    if (currentEngine() == Engine::PostgreSQL) {
        const qint64 saver = cnVEK().scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        QAtomicInt held = 0;
        renaming = std::make_unique<SessionAside>(
            QStringLiteral("renaming_clerk"), currentDataSource(), QString(),
            [&held, rename, saver](Connection& cn) {
                Transaction tx(cn);
                DbError e;
                if (!cn.exec(rename, {}, &e))
                    return e.message();
                held = 1;
                const auto waiting = [&] {
                    return cn.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ? AND "
                                                    "wait_event_type = 'Lock'"),
                                     {saver})
                               .toInt() == 1;
                };
                QDeadlineTimer deadline(kWaitMs);
                while (!waiting())
                    if (deadline.hasExpired())
                        return QStringLiteral("the clerk's save was never seen waiting for the rename");
                return tx.commit(&e) ? QString() : e.message();
            });
        QVERIFY(waitUntil([&] { return held.loadRelaxed() == 1; }));
    } else {
        sql(rename);
    }

    const BoxShot box(*m_x, QStringLiteral("contractor-status-renamed-meanwhile"), QMessageBox::Ok);
    d.click("cmdSave");
    if (renaming)
        QCOMPARE(renaming->outcome(), QString());
    QVERIFY2(!box.path().isEmpty(), qPrintable(box.why()));
    QCOMPARE(box.text(), statustext::kNoLongerRegistered.arg(1).arg(QStringLiteral("R1")));
    qInfo("screenshot: %s", qPrintable(box.path()));
    QCOMPARE(eventCount(), qint64(0));
    QCOMPARE(window.state(), EditMode::Adding);
    QCOMPARE(d.records(), 1);
    QCOMPARE(d.text(0, "VRemarks"), QStringLiteral("MINE"));
    const QString shot = m_x->shootScreen(&window, QStringLiteral("contractor-status-after-the-rename"));
    QVERIFY(!shot.isEmpty());
    qInfo("screenshot: %s", qPrintable(shot));
}

VEK_X_TEST_MAIN(TestStatusEventsShown)
#include "tst_statuseventsshown.moc"
