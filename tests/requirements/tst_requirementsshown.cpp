// The experience requirements window as a clerk sees it on a real X display when Edit dated the
// set today and another clerk saved today's set meanwhile: the one box that refuses and asks
// whether to read again, then the window after Yes, showing the stored set in the viewing mode.
// Both are saved as screenshots.

#include "BoxShot.h"
#include "RequirementsFixture.h"
#include "WindowDriver.h"

#include "platform/db/ReadCheck.h"
#include "platform/ui/FlexGrid.h"
#include "requirements/RequirementWindow.h"
#include "shell/Main.h"
#include "shell/WindowRegistry.h"

#include <QPushButton>

namespace vek {
void registerRequirements();
}

using namespace vek;
using namespace vek::test;
using namespace vek::test::requirements;

class TestRequirementsShown : public QObject
{
    Q_OBJECT
public:
    explicit TestRequirementsShown(XSession* x) : m_x(x) {}

private slots:
    void initTestCase()
    {
        VEK_SKIP_UNLESS_MANAGED(m_x);
        setUpApplication();
        registerRequirements();
    }
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        signIn();
        seedCodes();
        exec(QStringLiteral(
            "INSERT INTO Country_Currency (Currency_Code, Country_Curr_Code) VALUES ('USD', 2)"));
    }

    void aStaleSaveOfTodaysSetAsTheClerkSeesIt();

private:
    XSession* m_x;
};

void TestRequirementsShown::aStaleSaveOfTodaysSetAsTheClerkSeesIt()
{
    const QDate read(2024, 1, 1);
    const QDate today = QDate::currentDate();
    seedRequirement(QStringLiteral("LOC1"), 1, 1, int(ReqTag::Experience), read, 5, 3500000, 30,
                    QStringLiteral("USD"));
    std::unique_ptr<RequirementWindow> w(
        qobject_cast<RequirementWindow*>(windowFactory(QStringLiteral("frmExpReq"))()));
    QVERIFY(w);
    w->move(20, 20);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get(), kWaitMs));
    QVERIFY(m_x->waitUntilFramed(w.get()));
    w->cmdEdit->click();
    QCOMPARE(w->dtpEffDate->date(), today);
    typeIntoCell(w->msfGrid, w->txtHidden, 3, 3, QStringLiteral("777"));
    w->msfGrid->setCurrentCell(2, 1);
    auto clerk1 = extraConnection(QStringLiteral("clerk1"));
    RequirementStore theirs(*clerk1);
    QVERIFY(theirs.latestSet(ReqTag::Experience, 1));
    QVERIFY(theirs.save(ReqTag::Experience, 1, today, QStringLiteral("USD"), {{1, {5, 3600000, 30}}},
                        QStringLiteral("LOC2"), QStringLiteral("CLERK1"), today));

    const BoxShot box(*m_x, QStringLiteral("experience-requirements-refusal"), QMessageBox::Yes);
    w->cmdSave->click();
    QVERIFY2(!box.path().isEmpty(), qPrintable(box.why()));
    const QString day = today.toString(QStringLiteral("dd/MM/yyyy"));
    QCOMPARE(box.text(), QStringLiteral("Another user (CLERK1) saved the experience requirements of this "
                                        "contractor type dated %1 on %1 since you opened it. Nothing was "
                                        "saved.\n\n")
                                 .arg(day) +
                             readchecktext::kReadAgain);
    QCOMPARE(box.buttons(), QMessageBox::Yes | QMessageBox::No);
    qInfo("screenshot: %s", qPrintable(box.path()));

    // Yes: the stored set, viewing.
    QVERIFY(w->cmdEdit->isEnabled());
    QVERIFY(!w->cmdSave->isEnabled());
    QCOMPARE(w->dtpEffDate->date(), today);
    QCOMPARE(w->msfGrid->textMatrix(2, 2), QStringLiteral("3,600,000.00"));
    QCOMPARE(w->msfGrid->textMatrix(3, 3), QStringLiteral("0.00"));
    const QString shot = m_x->shootScreen(w.get(), QStringLiteral("experience-requirements-read-again"));
    QVERIFY(!shot.isEmpty());
    qInfo("screenshot: %s", qPrintable(shot));
}

VEK_X_TEST_MAIN(TestRequirementsShown)
#include "tst_requirementsshown.moc"
