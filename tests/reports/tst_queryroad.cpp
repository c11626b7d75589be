/*
 * Walks through the report windows in one long test, starting each from a menu item of the main
 * window. A modal window holds up the trigger that opens it, so its handler is queued with
 * dialogs.then beforehand, and handlers are queued in the order the windows will appear. The steps
 * share one list of previews, which grows from 1 to 3 along the road, and one set of messages and
 * dialogs that is totalled at the end. A step added in between therefore shifts the later counts.
 */
#include "QueryFixture.h"
#include "ReportTestSupport.h"
#include "TestSupport.h"

#include "platform/report/ReportOutput.h"
#include "platform/ui/FlexGrid.h"
#include "reports/ReportDialogs.h"
#include "reports/frmAppCtrDet.h"
#include "reports/frmApplQuery.h"
#include "reports/frmQuery.h"
#include "reports/frmReport.h"
#include "shell/MDIVekReg.h"
#include "shell/ReportControl.h"
#include "shell/VEKDatEnv.h"
#include "shell/frmLOV.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace vek {
// Declared by hand, so the signature must be kept in step with the definition.
void registerReports();
}

using namespace vek;

namespace {

// Keeps a picture of the window where VEK_SHOTS_DIR names a folder (run under Xvfb to look at it).
void shoot(QWidget* window, const char* name)
{
    const QString dir = qEnvironmentVariable("VEK_SHOTS_DIR");
    // Without the variable the function does nothing, not even show the window, so normal runs are
    // not affected.
    if (dir.isEmpty())
        return;
    window->show();
    // A window that is not exposed in time costs only the picture and does not fail the test.
    if (!QTest::qWaitForWindowExposed(window, test::kWaitMs))
        return;
    window->grab().save(QStringLiteral("%1/%2.png").arg(dir, QLatin1String(name)));
}

} // namespace

// A user's road through the report windows from the main window's menus.
class TestQueryRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void initTestCase_data() { test::addEngines(); }
    void init();
    void cleanup() { test::closePreviews(m_previews); }

    void aUsersRoadThroughTheQueryWindows();

private:
    QTemporaryDir m_dir;
    QList<QPointer<QWidget>> m_previews;
};

void TestQueryRoad::initTestCase()
{
    QVERIFY(m_dir.isValid());
    test::catchPreviews(m_previews);
    // Done once, before the test builds the main window and triggers its menu items.
    registerReports();
}

void TestQueryRoad::init()
{
    test::useFreshDatabase();
    test::signIn();
    test::createTable(QString::fromLatin1(kQueryFixture));
    // A/100/1 approved by the board after a management meeting, not yet registered in class Two.
    QVERIFY(cnVEK().exec(
        QStringLiteral("INSERT INTO regMBMeetDtls (cpLocCode, dMeetDate, cpMeetType, nCtrId,"
                       " nDecision, npSNo, nRegProcID) VALUES ('LOC1', '2003-03-20', 'M', 100, 1,"
                       " 1, 1), ('LOC1', '2003-04-20', 'B', 100, 1, 2, 1)")));
    QVERIFY(cnVEK().exec(QStringLiteral(
        "UPDATE regProcessing SET nClassApproved = 2 WHERE npCtrId = 100 AND npRegProcId = 1")));
}

void TestQueryRoad::aUsersRoadThroughTheQueryWindows()
{
    MDIVekReg main;
    main.show();
    // Both objects live for the whole road, so their counts at the end are totals over all the
    // steps.
    test::Dialogs dialogs;
    test::Messages messages;

    // Applicant Query: approved by the board, not registered; previewed.
    dialogs.then([&](QDialog* d) {
        auto* w = qobject_cast<frmApplQuery*>(d);
        // A null cast means that another window opened than the one expected. Stopping here avoids
        // using the null pointer in the lines below.
        if (!w)
            qFatal("not the applicant query");
        w->OptAppNotReg->setChecked(true);
        shoot(w, "frmApplQuery");
        w->cmdGenerate->click();
        // The window stays open after its report is generated. Cancel closes it, so that the
        // trigger waiting in the test can return.
        w->cmdCancel->click();
        return d->result();
    });
    main.menuItem(QStringLiteral("mnu_MISRep1"), 10)->trigger();
    QCOMPARE(m_previews.size(), 1);
    const QString preview = mainReportControl().lastDocument().pageTexts(0).join(QLatin1Char(' '));
    QVERIFY2(preview.contains(QStringLiteral("A/100/1")) && preview.contains(QStringLiteral("approved")),
             qPrintable(preview));

    // Applicant Status to a text file: the same application.
    const QString path = test::reportPdfPath(m_dir.path(), QStringLiteral("road-applicant-status"));
    dialogs.then([](QDialog* d) {
        auto* dlg = qobject_cast<frmMasterReport*>(d);
        dlg->cboDestination->setCurrentIndex(dlg->cboDestination->findText(QStringLiteral("Text File")));
        dlg->cmdOK->click();
        return int(QDialog::Accepted);
    });
    // Queued second because the save dialog opens only after OK is clicked in the report dialog
    // above.
    test::saveReportAs(dialogs, path);
    main.menuItem(QStringLiteral("mnu_MISRep5"), 2)->trigger();
    const QString status = test::squeezed(test::pdfText(path));
    QVERIFY2(status.contains(QStringLiteral("A/100/1 Alpha Builders")) &&
                 status.contains(QStringLiteral("Applications: 1")),
             qPrintable(status));

    // Application / Contractor Details: pick, click, the history from 11 to 40.
    QStringList history;
    dialogs.then([&](QDialog* d) {
        auto* w = qobject_cast<frmAppCtrDet*>(d);
        if (!w)
            qFatal("not the status viewer");
        // This click opens the list of values, so the handler queued after this one runs while
        // this one is still waiting here.
        w->cmdList->click();
        w->msfAppSub->setRow(1);
        // Setting the row only moves the selection. The signal is emitted by hand to stand for the
        // user's click, and the status grid is read after it.
        emit w->msfAppSub->click();
        for (int r = 1; r < w->msfAppStatus->rows(); ++r)
            history << w->msfAppStatus->textMatrix(r, 0);
        shoot(w, "frmAppCtrDet");
        w->cmdCancel->click();
        return d->result();
    });
    dialogs.then([](QDialog* d) {
        auto* lov = qobject_cast<frmLOV*>(d);
        FlexGrid* grid = lov->ListOfValues1->msfLOV;
        // Row 0 is passed over and the name is looked up, so the pick does not depend on the order
        // of the list.
        for (int r = 1; r < grid->rows(); ++r)
            if (grid->textMatrix(r, 0) == QLatin1String("Alpha Builders"))
                grid->setRow(r);
        lov->ListOfValues1->cmdOK->click();
        return d->result();
    });
    main.menuItem(QStringLiteral("mnu_MISRep"), 21)->trigger();
    // The list is filled inside the handler. Had the window not opened, it would be empty and fail
    // here.
    QCOMPARE(history, (QStringList{"11", "15", "20", "25", "35", "40"}));

    // Contractors Query: a class on the criteria tab, previewed.
    dialogs.then([&](QDialog* d) {
        auto* w = qobject_cast<frmReport*>(d);
        if (!w)
            qFatal("not the contractors query");
        w->ssTabRegCont->setCurrentIndex(1);
        w->cmbClass->setCurrentIndex(w->cmbClass->findText(QStringLiteral("Three")));
        shoot(w, "frmReport");
        w->cmdSelCritPrint->click();
        w->cmdCancel->click();
        return d->result();
    });
    main.menuItem(QStringLiteral("mnuRegCtr"), 5)->trigger();
    // One more than before: neither the text file nor the details window added a preview.
    QCOMPARE(m_previews.size(), 2);
    const QString contractors = mainReportControl().lastDocument().pageTexts(0).join(QLatin1Char(' '));
    // Both halves are needed: R/300 shows that the class finds its contractor, and the missing
    // R/100/A shows that it really filters.
    QVERIFY2(contractors.contains(QStringLiteral("R/300")) &&
                 !contractors.contains(QStringLiteral("R/100/A")),
             qPrintable(contractors));

    // Query And Report Generation: a window of its own, once.
    QAction* query = main.menuItem(QStringLiteral("mnu_MISRep"), 22);
    QVERIFY(query && query->isVisible());
    // No handler is queued, because this window is not modal: the trigger returns with it still
    // open.
    query->trigger();
    auto* q = qobject_cast<frmQuery*>(main.openInstance(QStringLiteral("frmQuery")));
    QVERIFY(q && q->isVisible() && q->isWindow());
    // A second trigger must bring back the open window, so the main window still has just one
    // child of this type.
    query->trigger();
    QCOMPARE(main.findChildren<frmQuery*>().size(), 1);
    shoot(q, "frmQuery");
    q->chkContClass->setChecked(true);
    q->SSTabEvalInspAppDetails->setCurrentIndex(1);
    q->cmdContPrint->click();
    QCOMPARE(m_previews.size(), 3);
    // The one message: where the text file went.
    QCOMPARE(messages.texts(), QStringList{report::texts::kSavedAs.arg(QDir::toNativeSeparators(path))});
    // The six are the applicant query, the report dialog, the save dialog, the details window, its
    // list of values and the contractors query.
    QCOMPARE(dialogs.shown(), 6);
    q->close();
}

VEK_TEST_MAIN(TestQueryRoad)
#include "tst_queryroad.moc"
