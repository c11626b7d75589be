// The contractor status window as a clerk sees it on a real X display when another clerk saved the
// event he is writing over: the one box that refuses and asks whether to read again, then the
// window after Yes, showing the stored event in the viewing mode. Both are saved as screenshots.

#include "BoxShot.h"
#include "StatusFixture.h"

#include "platform/db/ReadCheck.h"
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

VEK_X_TEST_MAIN(TestStatusEventsShown)
#include "tst_statuseventsshown.moc"
