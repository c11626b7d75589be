/*
 * Drives the status viewer through its own buttons and grids and compares the resulting cells with
 * the fixture's rows. Answers to dialogs are queued before the click that opens them and are used
 * in order, one for each dialog shown. A picked name fills the applications and registrations
 * grids; a click on an application fills the history grid. The grids keep their headings in row 0,
 * so rows() of 1 means an empty grid and data starts at row 1.
 */
#include "QueryFixture.h"
#include "TestSupport.h"

#include "platform/ui/FlexGrid.h"
#include "reports/ContractorStatus.h"
#include "reports/frmAppCtrDet.h"
#include "shell/MDIVekReg.h"
#include "shell/VEKDatEnv.h"
#include "shell/frmLOV.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace vek {
void registerReports();
}

using namespace vek;
using test::Dialogs;

namespace {

// Picks `name` in the next pick list (or cancels it when `name` is empty), recording the names listed.
Dialogs::Handler pick(const QString& name, QStringList* listed = nullptr)
{
    // The handler copies `name` but only the pointer `listed`, so the caller's list must outlive
    // the dialog.
    return [=](QDialog* d) {
        auto* lov = qobject_cast<frmLOV*>(d);
        if (!lov)
            qFatal("not a pick list");
        FlexGrid* grid = lov->ListOfValues1->msfLOV;
        // Row 0 is the heading, so 0 can stand for "not found".
        int row = 0;
        // The scan runs to the last row even after a match, so `listed` receives the whole list.
        // This also happens before a cancel.
        for (int r = 1; r < grid->rows(); ++r) {
            if (listed)
                *listed << grid->textMatrix(r, 0);
            if (grid->textMatrix(r, 0) == name)
                row = r;
        }
        if (name.isEmpty()) {
            lov->ListOfValues1->cmdCancel->click();
            return d->result();
        }
        // A missing name ends the whole run: the lambda must return a dialog result, so it cannot
        // leave through a failed QVERIFY.
        if (row == 0)
            qFatal("%s is not listed", qPrintable(name));
        grid->setRow(row);
        lov->ListOfValues1->cmdOK->click();
        return d->result();
    };
}

// The heading row is left out, so the result's index is one less than the grid's row: at(0) is
// grid row 1.
QList<QStringList> gridRows(const FlexGrid* grid)
{
    QList<QStringList> rows;
    for (int r = 1; r < grid->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->cols(); ++c)
            cells << grid->textMatrix(r, c);
        rows << cells;
    }
    return rows;
}

QStringList column(const FlexGrid* grid, int col)
{
    QStringList out;
    for (int r = 1; r < grid->rows(); ++r)
        out << grid->textMatrix(r, col);
    return out;
}

// The click signal carries no row, so the current row has to be set before it is emitted.
void clickRow(FlexGrid* grid, int row)
{
    grid->setRow(row);
    emit grid->click();
}

} // namespace

// The application and contractor status viewer: what it lists for a picked name and a clicked
// application.
class TestCtrStatus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerReports(); }
    // Rows added here are global test data: Qt Test runs every test function once for each of
    // them.
    void initTestCase_data() { test::addEngines(); }
    void init();

    void gridsOfAPickedName_data();
    void gridsOfAPickedName();
    void twoFirmsOfOneNameKeepTheirOwnHistories();
    void aSecondPickEmptiesTheFirstOnesHistory();
    void noNamesShowsAMessageAndNoList();
    void closeAndReopenStartsEmpty();
};

// Runs before every test function and every data row, so what one test deletes or selects cannot
// reach the next. The fixture goes in last, into the new database.
void TestCtrStatus::init()
{
    test::useFreshDatabase();
    test::signIn();
    test::createTable(QString::fromLatin1(kQueryFixture));
}

void TestCtrStatus::gridsOfAPickedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<QStringList>>("applications");
    QTest::addColumn<QList<QStringList>>("registrations");
    // A quote in the name; an inactive registration shows N, the later active one Y.
    QTest::newRow("a quote in the name")
        << "O'Hara & Sons"
        << QList<QStringList>{{"1", "first registration", "O/300/1", "01/01/2001", "Civil Works", "foreign",
                               "1", "300"},
                              {"2", "upgrading", "O/300/2", "02/02/2002", "Civil Works", "foreign", "2",
                               "300"}}
        << QList<QStringList>{
               {"1", "first registration", "R/300/OLD", "06/06/2001", "Civil Works", "foreign", "N", ""},
               {"2", "upgrading", "R/300", "03/03/2002", "Civil Works", "foreign", "Y", ""}};
    // A Null active flag shows Y; an unknown application type and Null sub type and category
    // leave their cells empty.
    QTest::newRow("active flag Null, Null and unknown codes")
        << "Gamma Ltd" << QList<QStringList>{}
        << QList<QStringList>{{"1", "", "R/400", "01/01/2001", "", "", "Y", ""}};
    // The opposite case to Gamma: the registrations grid must end up empty although the pick
    // before it filled two rows.
    QTest::newRow("no registrations") << "Delta Co"
                                      << QList<QStringList>{{"1", "first registration", "D/600/1",
                                                             "04/04/2003", "Electrical", "local", "1", "600"}}
                                      << QList<QStringList>{};
}

void TestCtrStatus::gridsOfAPickedName()
{
    QFETCH(QString, name);
    QFETCH(QList<QStringList>, applications);
    QFETCH(QList<QStringList>, registrations);
    // Gamma has a registration but no application: it is offered only when it applied, so its
    // registrations are read straight from the store.
    if (applications.isEmpty()) {
        QList<QStringList> rows;
        DbError e;
        QVERIFY2(ctrstatus::registrationsOf(cnVEK(), name, &rows, &e), qPrintable(e.message()));
        QCOMPARE(rows, registrations);
        // `rows` still holds Gamma's registration here, so the check below passes only if the call
        // empties the list it is given.
        QVERIFY(ctrstatus::applicationsOf(cnVEK(), name, &rows, &e));
        QVERIFY(rows.isEmpty());
        return;
    }
    frmAppCtrDet w;
    QVERIFY(w.txtFirmName->isReadOnly());
    QVERIFY(w.cmdCancel->isEnabled());
    // The window is never shown in this test, so isVisible() would be false whatever the frame's
    // state; isVisibleTo() tells whether the frame itself is hidden.
    QVERIFY(!w.fraRegStatus->isVisibleTo(&w));
    // First a name with registrations, then the one asked: the registrations grid keeps nothing.
    Dialogs dialogs;
    QStringList listed;
    dialogs.then(pick(QStringLiteral("Alpha Builders"), &listed));
    dialogs.then(pick(name));
    w.cmdList->click();
    // Alpha Builders is listed once although two firms bear the name, and Gamma Ltd is absent
    // because it has no application.
    QCOMPARE(listed, (QStringList{"Alpha Builders", "Delta Co", "O'Hara & Sons"}));
    // The heading plus R/100/A and R/100/B.
    QCOMPARE(w.msfRegCtr->rows(), 3);
    w.cmdList->click();
    QCOMPARE(w.txtFirmName->text(), name);
    QCOMPARE(gridRows(w.msfAppSub), applications);
    QCOMPARE(gridRows(w.msfRegCtr), registrations);
    QCOMPARE(w.msfRegStatus->rows(), 1);
    // A click on the registrations changes nothing.
    clickRow(w.msfRegCtr, w.msfRegCtr->rows() > 1 ? 1 : 0);
    QCOMPARE(w.msfAppStatus->rows(), 1);
}

void TestCtrStatus::twoFirmsOfOneNameKeepTheirOwnHistories()
{
    frmAppCtrDet w;
    Dialogs dialogs;
    dialogs.then(pick(QStringLiteral("Alpha Builders")));
    w.cmdList->click();
    // Both firms, by receipt date: contractor 100's first, 500's, 100's upgrading and review.
    QCOMPARE(column(w.msfAppSub, 2), (QStringList{"A/100/1", "X/500/1", "A/100/2", "A/100/3"}));
    // The other firm's Null codes: empty cells.
    QCOMPARE(gridRows(w.msfAppSub).at(1),
             (QStringList{"2", "", "X/500/1", "01/03/2003", "", "", "1", "500"}));
    // Grid row 1 is A/100/1. The clicks that follow go down the grid, and each must replace the
    // history before it: six rows, then one, then two, then none.
    clickRow(w.msfAppSub, 1);
    QCOMPARE(column(w.msfAppStatus, 0), (QStringList{"11", "15", "20", "25", "35", "40"}));
    QCOMPARE(gridRows(w.msfAppStatus).at(0), (QStringList{"11", "received", "10/01/2003", "1"}));
    QCOMPARE(gridRows(w.msfAppStatus).at(5),
             (QStringList{"40", "board decision recorded", "01/05/2003", "1"}));
    clickRow(w.msfAppSub, 2);
    QCOMPARE(gridRows(w.msfAppStatus), (QList<QStringList>{{"11", "received", "01/03/2003", "1"}}));
    clickRow(w.msfAppSub, 3);
    QCOMPARE(column(w.msfAppStatus, 0), (QStringList{"11", "15"}));
    // A/100/3 has no status yet, so the two rows of A/100/2 must go and leave the heading alone.
    clickRow(w.msfAppSub, 4);
    QCOMPARE(w.msfAppStatus->rows(), 1);
    // Registrations belong to the picked name, not to the clicked application, so four clicks
    // later both are still there.
    QCOMPARE(column(w.msfRegCtr, 2), (QStringList{"R/100/A", "R/100/B"}));
}

void TestCtrStatus::aSecondPickEmptiesTheFirstOnesHistory()
{
    frmAppCtrDet w;
    Dialogs dialogs;
    dialogs.then(pick(QStringLiteral("Alpha Builders")));
    dialogs.then(pick(QStringLiteral("Delta Co")));
    // An empty name makes the third handler press Cancel.
    dialogs.then(pick(QString()));
    w.cmdList->click();
    clickRow(w.msfAppSub, 1);
    // The heading plus the six statuses of A/100/1.
    QCOMPARE(w.msfAppStatus->rows(), 7);
    w.cmdList->click();
    QCOMPARE(w.msfAppStatus->rows(), 1);
    QCOMPARE(column(w.msfAppSub, 2), QStringList{"D/600/1"});
    // A cancelled pick loads the name shown again.
    clickRow(w.msfAppSub, 1);
    w.cmdList->click();
    QCOMPARE(w.txtFirmName->text(), QStringLiteral("Delta Co"));
    QCOMPARE(column(w.msfAppSub, 2), QStringList{"D/600/1"});
}

void TestCtrStatus::noNamesShowsAMessageAndNoList()
{
    // With both tables empty there is no application left from which a name could be offered.
    QVERIFY(cnVEK().exec(QStringLiteral("DELETE FROM regAppStatuses")));
    QVERIFY(cnVEK().exec(QStringLiteral("DELETE FROM regProcessing")));
    frmAppCtrDet w;
    test::Messages messages;
    Dialogs dialogs;
    w.cmdList->click();
    // No answer is queued, and the count shows that no pick list was opened.
    QCOMPARE(dialogs.shown(), 0);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("No Data found"));
    // With nothing to pick the click on the empty list does nothing.
    clickRow(w.msfAppSub, 0);
    QCOMPARE(w.msfAppStatus->rows(), 1);
}

void TestCtrStatus::closeAndReopenStartsEmpty()
{
    MDIVekReg main;
    QAction* item = main.menuItem(QStringLiteral("mnu_MISRep"), 21);
    QVERIFY(item && item->isVisible());
    Dialogs dialogs;
    // The starting values differ from the expected ones, so a handler that never runs fails the
    // comparisons below.
    int firstRows = 0, reopenedRows = -1;
    QString reopenedName = QStringLiteral("unset");
    // Queued before the pick because the viewer opens first: its handler clicks cmdList, and the
    // pick list is answered while this handler is still running. Results leave through locals
    // captured by reference and are compared once the trigger has returned.
    dialogs.then([&](QDialog* d) {
        auto* w = qobject_cast<frmAppCtrDet*>(d);
        if (!w)
            qFatal("not the status viewer");
        w->cmdList->click();
        clickRow(w->msfAppSub, 1);
        firstRows = w->msfAppStatus->rows();
        w->cmdCancel->click();
        return d->result();
    });
    dialogs.then(pick(QStringLiteral("Alpha Builders")));
    dialogs.then([&](QDialog* d) {
        auto* w = qobject_cast<frmAppCtrDet*>(d);
        reopenedName = w->txtFirmName->text();
        reopenedRows = w->msfAppSub->rows() + w->msfAppStatus->rows() + w->msfRegCtr->rows();
        d->reject();
        return d->result();
    });
    item->trigger();
    QCOMPARE(firstRows, 7);
    item->trigger();
    // The viewer, its pick list and the viewer again.
    QCOMPARE(dialogs.shown(), 3);
    QCOMPARE(reopenedName, QString());
    // One heading row in each of the three grids, so 1 + 1 + 1 means that no data was carried
    // over.
    QCOMPARE(reopenedRows, 3);
}

VEK_TEST_MAIN(TestCtrStatus)
#include "tst_ctrstatus.moc"
