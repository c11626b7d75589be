// One road through the main window: a criteria group gets its distribution flag and points, its
// items for a type, an experience condition, a weight set with a condition row saved and
// printed, seen again on reopening and in the criteria groups' master report.

#include "CriteriaFixture.h"
#include "MasterReportPdf.h"
#include "ReportTestSupport.h"
#include "RightsRecord.h"
#include "tests/masters/MasterDriver.h"

#include "criteria/frmCriteriaDetails.h"
#include "criteria/frmCriteriaMaster.h"
#include "criteria/frmIndExp.h"
#include "criteria/frmRegCriteriaWeights.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/FlexGrid.h"
#include "shell/EffDatePicker.h"
#include "shell/GridEditors.h"
#include "shell/MDIVekReg.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

namespace vek {
// Declared by hand inside vek, because a declaration at global scope would name a different
// function and the call in initTestCase would not link.
void registerReports();
} // namespace vek

using namespace vek;
using namespace vek::test;
using namespace vek::test::criteria;

// The one long test works as a chain: each window reads what the window before it stored, so a
// step moved or dropped breaks the later ones. Qt Test runs the slots in the order they are
// declared, which is why the check of the rights has to stay last.
class TestCriteriaRoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Runs once, before the first window is opened. The database and the sign-in are in init
        // instead, because they must be new for each run of a test.
        registerCriteria();
        registerReports();
        QVERIFY(m_dir.isValid());
        catchPreviews(m_previews);
    }
    // Rows added here are Qt Test's global data: every test function runs once for each of them,
    // with init and cleanup around each run.
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        signInAsAClerk(QStringLiteral("LOC1"));
        seedCodes();
        seedGroup(60, QStringLiteral("ADEQUACY"), QStringLiteral("N"));
        // The test types its points into exactly three rows, so its loop and its total depend on
        // this number of rows for group 60.
        seedDist(11, 60, QStringLiteral("Adequacy of staff"), 1);
        seedDist(12, 60, QStringLiteral("Experience of staff"), 1);
        seedDist(13, 60, QStringLiteral("Qualification of staff"), 1);
    }
    void cleanup() { closePreviews(m_previews); }

    void groupItemsConditionSetAndReports();

    // Last: what the suite's tests made the program write uses each right it proves.
    void theRightsItsPathsNeedAreUsed();

private:
    // Opens a modal window through its menu item and hands it to `drive` while it is shown.
    template <typename T> void modal(MDIVekReg& main, const char* menu, const std::function<void(T*)>& drive)
    {
        // The handler is queued before the menu item is triggered, because a modal window keeps
        // trigger() from returning until it is closed. After drive returns, the handler's result
        // closes the dialog as accepted.
        Dialogs dialogs;
        dialogs.then([&](QDialog* d) {
            T* w = d->findChild<T*>();
            if (w)
                drive(w);
            return int(QDialog::Accepted);
        });
        main.findChild<QAction*>(QLatin1String(menu))->trigger();
        QCOMPARE(dialogs.shown(), 1);
    }
    // Returns null when the window opened under that name is not a T, so callers check the pointer
    // before they use it.
    template <typename T> T* child(MDIVekReg& main, const char* menu, const QString& window)
    {
        main.findChild<QAction*>(QLatin1String(menu))->trigger();
        return qobject_cast<T*>(main.openInstance(window));
    }

    QTemporaryDir m_dir;
    // QPointer turns null when a preview is destroyed, so a later look at a closed one finds null
    // and not a dangling address.
    QList<QPointer<QWidget>> m_previews;
};

void TestCriteriaRoad::groupItemsConditionSetAndReports()
{
    MDIVekReg main;
    main.show();
    // The main window must really be on screen, since later steps test isVisible() on its children
    // and send a mouse click.
    QVERIFY(QTest::qWaitForWindowExposed(&main, kWaitMs));
    Messages boxes;

    // The group is scored through its distribution: 10, 20 and 5 points.
    modal<frmCriteriaMaster>(main, "mnuClassCritMstr", [](frmCriteriaMaster* w) {
        MasterDriver d(w);
        const int row = d.rowOf(QStringLiteral("ADEQUACY"));
        d.makeCurrent(row);
        w->dgdCriteriaMaster_DblClick();
        d.click("cmdEdit");
        QVERIFY(d.type(row, QStringLiteral("cDistCrit"), QStringLiteral("Y")));
        QAbstractItemModel* points = w->dgdCritDist->model();
        // The column is found by its field name, so the test does not depend on where the grid
        // places the points.
        const int col = w->dgdCritDist->gridModel()->columnOfField(QStringLiteral("fMarks"));
        const QStringList typed = {"10", "20", "5"};
        for (int r = 0; r < 3; ++r)
            QVERIFY(points->setData(points->index(r, col), typed.at(r)));
        d.click("cmdSave");
    });
    // The group's own marks are the sum of its distribution points: 10 + 20 + 5 = 35.
    QCOMPARE(scalar(QStringLiteral("SELECT fMarks FROM regCritGrpMstr WHERE npCritGrpId = 60")).toDouble(),
             35.0);
    QCOMPARE(scalar(QStringLiteral("SELECT cpLocCode FROM regCritGrpMstr WHERE npCritGrpId = 60")).toString(),
             QStringLiteral("LOC1"));

    // Its items for BUILDING.
    modal<frmCriteriaDetails>(main, "mnuClassCritDetail", [](frmCriteriaDetails* w) {
        MasterDriver d(w);
        w->cmbType->setCurrentIndex(w->cmbType->findData(1));
        w->cmbCrtGroup->setBoundValue(60);
        d.click("cmdNew");
        QVERIFY(d.typeNew(QStringLiteral("vCritDetlDesc"), QStringLiteral("MASON")));
        QVERIFY(d.typeNew(QStringLiteral("vCritDetlDesc"), QStringLiteral("WELDER")));
        d.click("cmdSave");
    });
    QCOMPARE(countWhere(QStringLiteral("regCritGrpDtl"),
                        QStringLiteral("nfkCritGrpId = 60 AND nfkTypeID = 1"), {}),
             2);

    // A condition: more than 5.
    auto* conditions = child<frmIndExp>(main, "mnuIndExp", QStringLiteral("frmIndExp"));
    QVERIFY(conditions);
    conditions->cmdNew->click();
    // Moving to a cell comes first, because the shared editor writes to the current cell: column 1
    // takes the operator from cmb1, column 2 the number from txtHidden. Row 0 is the header.
    conditions->msfGrid->setCurrentCell(1, 1);
    conditions->cmb1->setCurrentIndex(conditions->cmb1->findText(QStringLiteral(">")));
    conditions->msfGrid->setCurrentCell(1, 2);
    conditions->txtHidden->setText(QStringLiteral("5"));
    conditions->cmdSave->click();
    // The highest key is taken as the condition just saved; it is needed below to pick that
    // condition in the weights window by id.
    const qint64 condition = scalar(QStringLiteral("SELECT MAX(npSno) FROM regIndExp")).toLongLong();
    QVERIFY(condition > 0);
    conditions->parentWidget()->close();

    // A set with a condition row, saved and printed.
    auto* weights =
        child<frmRegCriteriaWeights>(main, "mnuMinCritWt", QStringLiteral("frmRegCriteriaWeights"));
    QVERIFY(weights);
    weights->dcbContractorType->setCurrentIndex(weights->dcbContractorType->findData(1));
    weights->dcbContrClass->setCurrentIndex(weights->dcbContrClass->findData(1));
    weights->dcbCriteriaGroup->setCurrentIndex(weights->dcbCriteriaGroup->findData(60));
    // The third grid is shown because the group has three distribution rows; with fewer it would
    // be hidden.
    QVERIFY(weights->msfGridQual->isVisible());
    QCOMPARE(weights->msfGrid->textMatrix(0, 1), QStringLiteral("MASON"));
    weights->cmdEdit->click();
    // The editor has to appear once the cell is current, otherwise the text would go nowhere. A
    // failed check in here leaves the lambda, not the whole test.
    const auto type = [&](FlexGrid* g, QLineEdit* e, int r, int c, const QString& text) {
        g->setCurrentCell(r, c);
        QVERIFY(e->isVisible());
        e->setText(text);
    };
    // Row 1 is the number required and row 2 the prorata weight, with one column per item. MASON
    // in column 1 gets 2 and 10, WELDER in column 2 gets 1 and 4.
    type(weights->msfGrid, weights->txtHidden, 1, 1, QStringLiteral("2"));
    type(weights->msfGrid, weights->txtHidden, 2, 1, QStringLiteral("10"));
    type(weights->msfGrid, weights->txtHidden, 1, 2, QStringLiteral("1"));
    type(weights->msfGrid, weights->txtHidden, 2, 2, QStringLiteral("4"));
    // The right click tells the window which lower grid the shared menu acts on, so it must come
    // before the Add command. The menu is then hidden, as triggering the action from code does not
    // close it.
    QTest::mouseClick(weights->msfGridExp->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    weights->mnuGridAdd->trigger();
    weights->mnuGrid->hide();
    weights->msfGridExp->setCurrentCell(1, 0);
    weights->cmb2->setCurrentIndex(weights->cmb2->findData(condition));
    // Column 2 is WELDER's again, which is why the printed conditions report is expected to read
    // "WELDER 7".
    type(weights->msfGridExp, weights->txtHiddenExp, 1, 2, QStringLiteral("7"));
    boxes.clear();
    weights->cmdSave->click();
    QCOMPARE(boxes.texts(), QStringList{weighttext::kSaved});
    weights->cmdPrint->click();
    // Three reports come up, one per grid, although no qualification row was entered.
    QCOMPARE(m_previews.size(), 3);
    // A failure comes back as text instead of stopping the test, so the contains() check that
    // follows fails and prints the reason.
    const auto pdfOf = [&](int i) {
        auto* preview = qobject_cast<report::ReportPreview*>(m_previews.at(i).data());
        const QString pdf = m_dir.filePath(QStringLiteral("weights-%1.pdf").arg(i));
        QString error;
        if (!preview || !preview->document().writePdf(pdf, &error))
            return QStringLiteral("<no pdf: %1>").arg(error);
        return squeezed(pdfText(pdf));
    };
    QVERIFY2(pdfOf(0).contains(QStringLiteral("MASON 2 10")), qPrintable(pdfOf(0)));
    QVERIFY2(pdfOf(1).contains(QStringLiteral("Condition > 5")), qPrintable(pdfOf(1)));
    QVERIFY2(pdfOf(1).contains(QStringLiteral("WELDER 7")), qPrintable(pdfOf(1)));
    weights->parentWidget()->close();

    // Reopened, the window shows the location's latest set.
    weights = child<frmRegCriteriaWeights>(main, "mnuMinCritWt", QStringLiteral("frmRegCriteriaWeights"));
    QVERIFY(weights);
    QCOMPARE(weights->dcbCriteriaGroup->currentText(), QStringLiteral("ADEQUACY"));
    QCOMPARE(weights->dtpEffDate->date(), QDate::currentDate());
    // One cell from each row and each item column is compared, so swapped rows or columns would
    // show.
    QCOMPARE((QStringList{weights->msfGrid->textMatrix(1, 1), weights->msfGrid->textMatrix(2, 2)}),
             (QStringList{"2", "4"}));
    QCOMPARE((QStringList{weights->msfGridExp->textMatrix(1, 0), weights->msfGridExp->textMatrix(1, 2)}),
             (QStringList{"> 5", "7"}));

    // The criteria groups' master report lists the group with its marks and items.
    const QString masterPdf = m_dir.filePath(QStringLiteral("master-6.pdf"));
    printMasterReportToPdf(main, 6, masterPdf);
    const QString master = squeezed(pdfText(masterPdf));
    // The 35.00 is the total stored by the first step, which ties this report to the points typed
    // there.
    QVERIFY2(master.contains(QStringLiteral("ADEQUACY N Y 35.00")), qPrintable(master));
    QVERIFY2(master.contains(QStringLiteral("MASON BUILDING")), qPrintable(master));
    QVERIFY2(master.contains(QStringLiteral("WELDER BUILDING")), qPrintable(master));
}

// The rights the users' list gives for paths this suite drives (and the walk does not) are used by
// what its tests made the program write on the server.
void TestCriteriaRoad::theRightsItsPathsNeedAreUsed()
{
    vek::test::verifyTheSuiteUsesItsRights(QStringLiteral("tst_criteriaroad"));
}

VEK_TEST_MAIN(TestCriteriaRoad)
#include "tst_criteriaroad.moc"
