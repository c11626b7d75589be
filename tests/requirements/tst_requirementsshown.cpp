// The experience requirements window as a clerk sees it on a real X display when Edit dated the
// set today and another clerk saved today's set meanwhile: the one box that refuses and asks
// whether to read again, then the window after Yes, showing the stored set in the viewing mode.
// Both are saved as screenshots.

#include "BoxShot.h"
#include "RequirementsFixture.h"
#include "WindowDriver.h"

#include "platform/db/ReadCheck.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/KeyText.h"
#include "requirements/RequirementWindow.h"
#include "shell/Main.h"
#include "shell/WindowRegistry.h"
#include "shell/clsLOV.h"
#include "shell/frmLOV.h"

#include <QApplication>
#include <QHeaderView>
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
    void theAmountsReadWholeAtALargerFont();
    void thePickListsFirmsReadWholeAtALargerFont();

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

namespace {

// The columns of `grid` that show a text of their rows or headings cut, or lie out of its view.
QStringList cutColumns(const FlexGrid* grid)
{
    QStringList cut;
    int right = 0;
    for (int c = 0; c < grid->cols(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        right += grid->columnWidth(c);
        int needed = headingTextWidth(grid->horizontalHeader(), grid->textMatrix(0, c));
        for (int r = 1; r < grid->rows(); ++r)
            needed = std::max(needed, cellTextWidth(grid, grid->textMatrix(r, c)));
        if (needed > grid->columnWidth(c) || right > grid->viewport()->width())
            cut << QStringLiteral("%1 (%2 px, needs %3; ends at %4 of %5)")
                       .arg(grid->textMatrix(0, c))
                       .arg(grid->columnWidth(c))
                       .arg(needed)
                       .arg(right)
                       .arg(grid->viewport()->width());
    }
    return cut;
}

// The desktop's font at 14 points while it lives.
class FourteenPoints
{
public:
    FourteenPoints() : m_before(QApplication::font())
    {
        QFont larger = m_before;
        larger.setPointSizeF(14);
        QApplication::setFont(larger);
    }
    ~FourteenPoints() { QApplication::setFont(m_before); }
    FourteenPoints(const FourteenPoints&) = delete;
    FourteenPoints& operator=(const FourteenPoints&) = delete;

private:
    QFont m_before;
};

} // namespace

// At a 14-point desktop font, as a clerk with larger text sees it on a screen it fits on: the
// experience requirements show every heading and amount whole, the last column's among them.
// Saved as a screenshot.
void TestRequirementsShown::theAmountsReadWholeAtALargerFont()
{
    const FourteenPoints font;
    seedRequirement(QStringLiteral("LOC1"), 1, 1, int(ReqTag::Experience), QDate(2024, 1, 1), 12, 7000000000,
                    7000000000, QStringLiteral("USD"));
    std::unique_ptr<RequirementWindow> w(
        qobject_cast<RequirementWindow*>(windowFactory(QStringLiteral("frmExpReq"))()));
    QVERIFY(w);
    w->move(20, 40);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get(), kWaitMs));
    QVERIFY(m_x->waitUntilFramed(w.get()));
    QCOMPARE(w->msfGrid->textMatrix(2, 3), QStringLiteral("7,000,000,000.00"));
    QCOMPARE(cutColumns(w->msfGrid), QStringList());
    const QString shot = m_x->shootScreen(w.get(), QStringLiteral("experience-requirements-at-14-points"));
    QVERIFY(!shot.isEmpty());
    qInfo("screenshot: %s", qPrintable(shot));
}

// At a 14-point desktop font, the contractor pick list shows each firm's number and name whole, so
// that firms whose names begin alike are told apart. Saved as a screenshot.
void TestRequirementsShown::thePickListsFirmsReadWholeAtALargerFont()
{
    const FourteenPoints font;
    for (int i = 1; i <= 6; ++i)
        exec(QStringLiteral("INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName) "
                            "VALUES ('LOC1', ?, ?, ?)"),
             {QStringLiteral("CIV/%1/2024").arg(100 + i), i,
              QStringLiteral("Kilimanjaro Building Contractors %1 Limited")
                  .arg(QStringList{"North", "South", "East", "West", "Lake", "Coast"}.at(i - 1))});
    SetupLOV(QStringLiteral("SELECT vpRegNoId, vCtrName FROM regContractors ORDER BY vpRegNoId"),
             QStringLiteral("Select the Contractor"), QStringLiteral("Reg.No."), QStringLiteral("Name"), 2000,
             2500, 2, 1);
    frmLOV lov;
    lov.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lov, kWaitMs));
    QVERIFY(m_x->waitUntilFramed(&lov));
    FlexGrid* list = lov.ListOfValues1->msfLOV;
    VEK_TRY_COMPARE(list->rows(), 7);
    QCOMPARE(cutColumns(list), QStringList());
    const QString listShot = m_x->shootScreen(&lov, QStringLiteral("contractor-pick-list-at-14-points"));
    QVERIFY(!listShot.isEmpty());
    qInfo("screenshot: %s", qPrintable(listShot));
    lov.reject();
}

VEK_X_TEST_MAIN(TestRequirementsShown)
#include "tst_requirementsshown.moc"
