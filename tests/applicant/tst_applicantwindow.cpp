// The applicant-details window driven through its controls: the states of each event per
// application type, the search and the bound application, the profile's checks, the grids' rules,
// regions of one name, a refused save, the row menu, and a user's road from the main window through
// every tab, the prints, the contractor's applications and Delete.

#include "AppWindowDriver.h"
#include "ApplicantFixture.h"
#include "ReportTestSupport.h"
#include "RightsRecord.h"
#include "ShownBoxes.h"
#include "TestSupport.h"

#include "applicant/AppDetailTables.h"
#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "applicant/frmMultiAppl.h"
#include "platform/db/Amounts.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/KeyText.h"
#include "platform/ui/OptionalDateEdit.h"
#include "shell/MDIVekReg.h"
#include "shell/ReportControl.h"
#include "shell/frmLOV.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>

using namespace vek;
using namespace vek::test::applicant;
namespace t = vek::applicanttext;

namespace vek {
// Declared by hand, with no header between. initTestCase calls it once, before the first test
// opens a window. If the parameters of the real function change, this line must change with them,
// or the test fails to link.
void registerApplicant();
}

namespace {

// The name handed to the window driver. The picture files further down repeat the same text
// literally, so a rename has to be carried there too.
const QString kWindow = QStringLiteral("frmFstRegUpgrdApplicantDetails");

// One details window together with the steps a clerk takes in it. The steps common to windows
// (click, edit, search, type, pick) come from the driver base, and f() gives the typed window for
// direct access to its controls. A test about two clerks builds two of these side by side over the
// one database. Both then belong to the same signed-in user, so such tests tell the writers apart
// by a stamp they plant, not by a user's name.
struct Window : test::AppWindowDriver<frmFstRegUpgrdApplicantDetails>
{
    // The tests that start from the main window pass the dialog that its menu has already opened,
    // so the same helpers drive it. Without an argument a null pointer goes to the driver together
    // with the window's name.
    explicit Window(frmFstRegUpgrdApplicantDetails* existing = nullptr) : AppWindowDriver(kWindow, existing)
    {}
    // A profile that passes every check.
    void fillProfile()
    {
        // The values lean on seed(): region 1 and class 3 must exist there. Class, year, licence
        // and place of issue are set for a first registration too, whose upgrading frame is
        // disabled, because a disabled control still takes a value set by the program. What such a
        // file stores is a separate matter: for R-11 profileChecks expects the licence as "NA"
        // even though "L-1" was put into its box here.
        f()->txthoAddrL1->setText(QStringLiteral("PO Box 1"));
        f()->txtTownHO->setText(QStringLiteral("Nairobi"));
        f()->dcbRegion->setBoundValue(1);
        f()->cmbRegStatus->setEditText(QStringLiteral("Limited"));
        f()->txtCertInc->setText(QStringLiteral("C-1"));
        f()->dcbClass->setBoundValue(3);
        f()->DTPRegYr->setDate(QDate(2019, 1, 1));
        f()->txtLicenceno->setText(QStringLiteral("L-1"));
        f()->txtIssuePlace->setText(QStringLiteral("Nairobi"));
    }
    // Adds a row to a grid through the row menu and fills it as typing and choices do.
    bool addRow(DetailGridSection* s, const RowValues& values)
    {
        // One row menu serves all the grids, so the grid has to be made its target before Add is
        // triggered; otherwise the new-row line would open in the grid used last.
        f()->gridMenu->activate(s->view());
        f()->gridMenu->mnuAdd->trigger();
        // Add only opens the new-row line, and the record comes into being with the first value
        // written. The count taken here is therefore the index of that line: with one stored row
        // it is 1. Read again inside the loop it would already be 2 for the second field, and that
        // value would go to a different row.
        const int row = s->recordset()->recordCount();
        // The first refused value ends the filling. The values written before it stay in the row,
        // so a false result leaves a partly filled row behind, not an untouched grid.
        for (const auto& [field, value] : values)
            if (!s->model()->writeValue(row, field, value))
                return false;
        return true;
    }
    // The state of the window: buttons NEDSC, tabs, the two frames, a box locked, the status combo,
    // the banker grid locked and with a new-row line.
    QString state() const
    {
        // A locked or read-only flag is turned round, so that 1 means open to the clerk
        // throughout. An upgrading file in editing reads "00011 11111 10": only Save and Cancel
        // enabled, tabs, frames, certificate box and status all open, the bankers unlocked but
        // without a new-row line, which appears only after Add and turns the end into "11".
        const auto on = [](bool b) { return b ? QLatin1Char('1') : QLatin1Char('0'); };
        return commandButtons() + QLatin1Char(' ') + on(f()->SSTabEvalInspAppDetails->isEnabled()) +
               on(f()->framHOAdd->isEnabled()) + on(f()->framUpGradAppDet->isEnabled()) +
               on(!f()->txtCertInc->isReadOnly()) + on(f()->cmbRegStatus->isEnabled()) + QLatin1Char(' ') +
               on(!f()->bankers->model()->isLocked()) + on(f()->bankers->model()->allowAddNew());
    }
};

// The stock of rows the tests count on, written anew before each test and each data row. The codes
// matter as much as the names: expectations further down are written in terms of region 3, class
// 3, contractor 101 and the like, so a change here has to be followed through the whole suite.
void seed()
{
    sql(QStringLiteral("INSERT INTO Country (CountryCode, CountryName) VALUES (1, 'Kenya')"));
    sql(QStringLiteral("INSERT INTO Country (CountryCode, CountryName) VALUES (2, 'Uganda')"));
    sql(QStringLiteral("INSERT INTO Region (Region_Code, Region_Name, Country_Code) VALUES (1, 'North', 1)"));
    // This region and the next share the name Central and differ by country. Only the code tells
    // them apart, 2 for Kenya and 3 for Uganda, and the two tests on regions of one name check
    // that the code picked is the code stored.
    sql(QStringLiteral(
        "INSERT INTO Region (Region_Code, Region_Name, Country_Code) VALUES (2, 'Central', 1)"));
    sql(QStringLiteral(
        "INSERT INTO Region (Region_Code, Region_Name, Country_Code) VALUES (3, 'Central', 2)"));
    sql(QStringLiteral(
        "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (3, 'Class C', 'Y')"));
    sql(QStringLiteral(
        "INSERT INTO regProfessional_Qualif (npProf_Qualify_Code, vProf_Qualify_Name, cpLocCode) "
        "VALUES (1, 'Engineer', 'LOC1')"));
    // The number before the location is the application type, and it decides what the window
    // opens: 11 is a first registration, without the upgrading frame and without projects, while
    // 12 and 15 are an upgrading and a review, which have the upgrading frame.
    addApplication(100, 1, QStringLiteral("R-11"), 11, QStringLiteral("LOC1"), QStringLiteral("First Firm"));
    addApplication(101, 1, QStringLiteral("R-12"), 12, QStringLiteral("LOC1"),
                   QStringLiteral("Upgrade Firm"));
    addApplication(102, 1, QStringLiteral("R-15"), 15, QStringLiteral("LOC1"), QStringLiteral("Review Firm"));
    // This application lies at LOC2 while the clerk signs in for LOC1. Searching it must end in
    // "not found", which gives the tests a reference that exists in the database and is still
    // refused.
    addApplication(103, 1, QStringLiteral("R-OTHER"), 11, QStringLiteral("LOC2"),
                   QStringLiteral("Elsewhere"));
    seedItems();
}

// The grids of the tabs after the company profile, by their names.
QList<std::pair<QString, DetailGridSection*>> otherGrids(frmFstRegUpgrdApplicantDetails* f)
{
    // The order is part of the contract. aFullUpgradingFileOnSixTabs queues its answers to the
    // pick lists in this order and compares the reopened tabs with a list written in it. The names
    // serve as keys for completeRow() and, with "Section" appended, as the object names of the
    // sections. Bankers, places and shareholders are left out because they sit on the company
    // profile tab and are filled by hand.
    return {{QStringLiteral("dgdAnnTurnOver"), f->turnover},
            {QStringLiteral("dgdFixedAsset"), f->fixedAssets},
            {QStringLiteral("dgdOffcSerFacility"), f->office},
            {QStringLiteral("dgdStaffQlf"), f->staff},
            {QStringLiteral("dgdPlant"), f->plant},
            {QStringLiteral("dgdSafetyGear"), f->safetyGear},
            {QStringLiteral("dgdReferee"), f->referees},
            {QStringLiteral("dgdSeminar"), f->seminars},
            {QStringLiteral("dgdFirmExp"), f->firmExp}};
}

// The serials of a table's rows, in order, as one text.
QString serialsOf(const QString& table, const QString& serial)
{
    // Table and column names cannot be bound as parameters, so they are put into the statement as
    // text; the callers pass literals from this file. Joined in order, serials 1 and 2 give "1,2",
    // so one comparison shows both a row added and a serial that moved.
    QStringList out;
    QSqlQuery q(cnVEK().database());
    q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(serial, table));
    while (q.next())
        out << q.value(0).toString();
    return out.join(u',');
}

} // namespace

// QtTest runs the private slots in the order they are declared, pairs each one with its _data
// function, and calls init() before every function and every data row. The tests therefore share
// no rows with each other, and a new test has to build what it needs on top of seed().
class TestApplicantWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole suite and comes first, so the registration is in place before init()
    // and the first window.
    void initTestCase() { registerApplicant(); }
    void initTestCase_data() { test::addEngines(); }
    void init()
    {
        // The order counts. The database must be fresh before anything is written to it, and the
        // clerk signs in for LOC1, the location that seed() gives to the applications he is meant
        // to find.
        test::useFreshDatabase();
        test::signInAsAClerk(QStringLiteral("LOC1"));
        seed();
    }

    void statesOfEachEvent_data();
    void statesOfEachEvent();
    void aRefusedSearchKeepsTheBoundApplication();
    void thePickListButtonSearchesOnlyAPickedReference();
    void aRefusedSearchAfterDiscardingShowsTheStoredApplication();
    void storedDecimalsShowAndRoundAtTheNextSave();
    void anEmptyDatePickerTakesATypedDateAndOpensAtToday();
    void everyGridCaptionReadsWhole();
    void theApplicationsListShowsNamesAndAddressesWhole_data();
    void theApplicationsListShowsNamesAndAddressesWhole();
    void newAndALoadWithoutAProfileClearTheChoicesAndDates();
    void profileChecks_data();
    void profileChecks();
    void gridRules();
    void aValueTypedOverAStoredBlankIsSaved_data();
    void aValueTypedOverAStoredBlankIsSaved();
    void aSoleShareholdersHundredPercentOutlivesReopening();
    void regionsOfOneNameInTwoCountries();
    void theRegionListNamesTheCountryOfNamesakes_data();
    void theRegionListNamesTheCountryOfNamesakes();
    void aRefusedSaveKeepsEverythingAndASecondSaveInsertsNothing();
    void rowMenuDeletesAtOnce();
    void aRowMenuDeleteOverAnotherClerksChangeIsRefused_data();
    void aRowMenuDeleteOverAnotherClerksChangeIsRefused();
    void aUsersRoadFromTheMainWindow();
    void aRefusedProjectLeavesEveryTableAsItWasAndSerialsNeverChange();
    void saveChecksEveryPendingRowOfEveryTab();
    void rowMenuDeleteKindsOfTheOtherTabs();
    void aFullUpgradingFileOnSixTabs();
    void rowMenuByModeAndAction_data();
    void rowMenuByModeAndAction();
    void aSaveOverAnotherClerksSaveIsRefusedAndReadsAgainOnlyWhenAsked();
    void twoClerksEachAddingABankerBothLand();
    void aBankerAddedAloneLeavesTheStoredProfileAsItWas_data();
    void aBankerAddedAloneLeavesTheStoredProfileAsItWas();
    void twoClerksThroughTheirWindowsChangeOnlyWhatTheyChanged_data();
    void twoClerksThroughTheirWindowsChangeOnlyWhatTheyChanged();
    void picturesOfTheRefusalAndTheWindowReadAgain();
    void picturesOfARowMenuDeleteRefusedAndReadAgain();
    void aFileDeleteOverAnotherClerksSaveIsOneBoxAndReadsAgainOnlyWhenAsked_data();
    void aFileDeleteOverAnotherClerksSaveIsOneBoxAndReadsAgainOnlyWhenAsked();
    void cancelAbandonsAnEditWhoseGridRowIsRefused();
    void anEmptyItemListSaysOnceWhereItsItemsAreMade_data();
    void anEmptyItemListSaysOnceWhereItsItemsAreMade();
    void typingInAnItemCellOpensItsListWithTheKeyTyped();
    // Last: what the suite's tests made the program write uses each right it proves.
    void theRightsItsPathsNeedAreUsed();
};

// Pictures of the real boxes of a refused save and of the window after reading again, for a look
// (taken when VEK_SCREENSHOT_DIR names a folder): each box is grabbed and answered with its
// default button (Yes: read again). The refusal and the question are one box.
void TestApplicantWindow::picturesOfTheRefusalAndTheWindowReadAgain()
{
    const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR");
    if (shots.isEmpty())
        QSKIP("pictures are taken when VEK_SCREENSHOT_DIR names a folder");
    // Real message boxes are shown here, unlike in most of the suite, where test::Messages records
    // the text and gives a queued answer. The first argument stores a picture of each box under
    // the given name before the box is answered.
    ShownBoxes boxes(saveBoxesAs(shots, QStringLiteral("twoclerks-box")));
    Window w;
    w.w->show();
    // The first save puts the profile on the server. Without it the UPDATE on the other connection
    // would find no row to change, and the save after it would have nothing to collide with.
    w.edit(QStringLiteral("R-11"));
    w.fillProfile();
    w.click("cmdSave");
    w.edit(QStringLiteral("R-11"));
    // A second connection stands for the other clerk, so his change reaches the window only
    // through the database, as it would from another machine.
    auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
    // No WHERE is needed, because the save above left a single profile in the table. The user's
    // name is set as well: it is the one the refusal quotes.
    sql(QStringLiteral("UPDATE regfUDtls SET vTelex = 'CLERK1-TELEX', vfkUserId = 'CLERK1'"), {},
        clerk1.get());
    w.f()->txtHOFax->setText(QStringLiteral("CLERK2-FAX"));
    // The "saved" notice of the first save has been counted already, so the new box is measured
    // against the count at this point.
    const int before = boxes.count();
    w.click("cmdSave");
    QCOMPARE(boxes.count(), before + 1);
    QCOMPARE(w.f()->txtHOTelex->text(), QStringLiteral("CLERK1-TELEX"));
    // Save disabled means the window has gone back to viewing, which is how a reading after a
    // refusal ends.
    QVERIFY(!w.f()->cmdSave->isEnabled());
    QVERIFY(w.f()->grab().save(shots + QStringLiteral("/twoclerks-window-read-again.png")));
}

// Pictures of the row menu's Delete over a banker another clerk changed: the question, the one box
// of the refusal with the question to read again, and the window read again (Yes), for a look
// (taken when VEK_SCREENSHOT_DIR names a folder).
void TestApplicantWindow::picturesOfARowMenuDeleteRefusedAndReadAgain()
{
    const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR");
    if (shots.isEmpty())
        QSKIP("pictures are taken when VEK_SCREENSHOT_DIR names a folder");
    sql(QStringLiteral("INSERT INTO regTFUregBank (cpLocCode, npCtrId, vfkRefNo, npApplTypeID, vBankName, "
                       "vBankAdd1) VALUES ('LOC1', 101, 'R-12', 12, 'First', 'St')"));
    // Two boxes come up, the question to delete and the refusal that offers to read again. Both
    // are answered Yes, so the second picture shows the window after the reading.
    ShownBoxes boxes(saveBoxesAs(shots, QStringLiteral("rowmenu-delete-box")), QMessageBox::Yes);
    Window w;
    w.w->show();
    auto* f = w.f();
    w.edit(QStringLiteral("R-12"));
    auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
    sql(QStringLiteral("UPDATE regTFUregBank SET vBankAdd1 = 'Their Street', vfkUserId = 'CLERK1'"), {},
        clerk1.get());
    f->gridMenu->activate(f->bankers->view());
    // Delete acts on the current row of the grid that the menu targets, so both have to be set
    // before it is triggered.
    f->bankers->view()->setCurrentIndex(f->bankers->model()->index(0, 2));
    f->gridMenu->mnuDel->trigger();
    QCOMPARE(boxes.count(), 2);
    QVERIFY(boxes.texts().constLast().endsWith(readchecktext::kReadAgain));
    QVERIFY(!f->cmdSave->isEnabled());
    QVERIFY(f->grab().save(shots + QStringLiteral("/rowmenu-delete-window-read-again.png")));
}

// One collision is taken through both answers. The first refused save is answered No and leaves
// the typed fax in an open editing session; the second, still refused because nothing was read
// anew, is answered Yes and gives the typed fax up. Only an edit started from the newly read
// record can be saved, and it leaves the other clerk's telex in place.
void TestApplicantWindow::aSaveOverAnotherClerksSaveIsRefusedAndReadsAgainOnlyWhenAsked()
{
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("R-11"));
    w.fillProfile();
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    // Clerk 2 opens the application for editing; clerk 1 saves a telex meanwhile.
    w.edit(QStringLiteral("R-11"));
    auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
    sql(QStringLiteral("UPDATE regfUDtls SET vTelex = 'CLERK1-TELEX', vfkUserId = 'CLERK1'"), {},
        clerk1.get());
    w.f()->txtHOFax->setText(QStringLiteral("CLERK2-FAX"));
    boxes.clear();
    // The answer is queued before the click, since the box opens and is answered while click() is
    // still running. An answer set afterwards would come too late for it.
    boxes.answer(vb::No);
    w.click("cmdSave");
    // One box: the refusal, then the question to read again, answered Yes or No.
    QCOMPARE(boxes.count(), 1);
    const QString refusal = boxes.records().at(0).text;
    QVERIFY2(refusal.startsWith(QStringLiteral("Another user (CLERK1) saved the firm profile of R-11")),
             qPrintable(refusal));
    // The clerk reads "firm profile", in words. The name of the table must not slip into the text.
    QVERIFY(!refusal.contains(QStringLiteral("regfUDtls"), Qt::CaseInsensitive));
    QVERIFY2(refusal.endsWith(QStringLiteral("\n\n") + readchecktext::kReadAgain), qPrintable(refusal));
    QVERIFY(boxes.records().at(0).buttons == vb::YesNo);
    // No: what he typed stays, still in editing; nothing of his was stored.
    QCOMPARE(w.f()->txtHOFax->text(), QStringLiteral("CLERK2-FAX"));
    QVERIFY(w.f()->cmdSave->isEnabled());
    QCOMPARE(sql(QStringLiteral("SELECT vTelex FROM regfUDtls")).toString(), QStringLiteral("CLERK1-TELEX"));
    // The fax was never stored before, so a null here proves that the refused save wrote no part
    // of the profile. The telex alone would not show that, as it was the other clerk's to begin
    // with.
    QVERIFY(sql(QStringLiteral("SELECT vFax FROM regfUDtls")).isNull());
    // Yes: the stored record is read again and shown in the viewing mode.
    boxes.clear();
    boxes.answer(vb::Yes);
    w.click("cmdSave");
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(w.f()->txtHOTelex->text(), QStringLiteral("CLERK1-TELEX"));
    QCOMPARE(w.f()->txtHOFax->text(), QString());
    QVERIFY(!w.f()->cmdSave->isEnabled());
    QCOMPARE(sql(QStringLiteral("SELECT vTelex FROM regfUDtls")).toString(), QStringLiteral("CLERK1-TELEX"));
    // Read again, his next save lands.
    w.edit(QStringLiteral("R-11"));
    // The fax has to be typed again, because the reading replaced it with the stored empty value.
    w.f()->txtHOFax->setText(QStringLiteral("CLERK2-FAX"));
    boxes.clear();
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    QCOMPARE(sql(QStringLiteral("SELECT vFax FROM regfUDtls")).toString(), QStringLiteral("CLERK2-FAX"));
    QCOMPARE(sql(QStringLiteral("SELECT vTelex FROM regfUDtls")).toString(), QStringLiteral("CLERK1-TELEX"));
}

// Two clerks each add a banker to one firm and change nothing of its profile: the first save leaves
// the profile and its stamp as they were, so both bankers land.
void TestApplicantWindow::twoClerksEachAddingABankerBothLand()
{
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("R-11"));
    w.fillProfile();
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    w.edit(QStringLiteral("R-11"));
    QVERIFY(w.addRow(w.f()->bankers, {{QStringLiteral("vBankName"), QStringLiteral("MINE BANK")},
                                      {QStringLiteral("vBankAdd1"), QStringLiteral("Street")}}));

    // The user in the profile's stamp is the witness of this test: if the other clerk's save wrote
    // the profile row it would become CLERK1. The check that it is not empty makes sure there is
    // something to compare.
    const QString stampBefore = sql(QStringLiteral("SELECT vfkUserId FROM regfUDtls")).toString();
    QVERIFY(!stampBefore.isEmpty());
    auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
    // The other clerk works through the store directly, on his own connection, and so goes through
    // the checks and writing of a save without a second window.
    ApplicantDetailsStore theirs(*clerk1);
    const AppDetailKey key{QStringLiteral("LOC1"), 100, QStringLiteral("R-11"), 11, 1};
    // The profile is read and handed back unchanged. The save can then see that nothing of it
    // differs and leave the row and its stamp alone.
    const std::optional<FirmProfile> profile = theirs.loadProfile(key);
    QVERIFY(profile);
    DetailRow banker;
    // The state New is what makes the store insert this row; its serial is left for the save to
    // give.
    banker.state = DetailRowState::New;
    banker.values = {{QStringLiteral("vBankName"), QStringLiteral("THEIR BANK")},
                     {QStringLiteral("vBankAdd1"), QStringLiteral("Road")}};
    DbError e;
    QVERIFY2(theirs.save(key, *profile, {DetailChanges{DetailTable::Bankers, {banker}}},
                         DetailStamp{QStringLiteral("CLERK1"), QDateTime::currentDateTime()}, &e),
             qPrintable(e.message()));
    // His save writes the profile as he read it: it keeps its stamp.
    QCOMPARE(sql(QStringLiteral("SELECT vfkUserId FROM regfUDtls")).toString(), stampBefore);

    boxes.clear();
    // The window read the file before the other clerk's banker was stored. It still saves without
    // a question, because its own new banker touches no row that he wrote.
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    QCOMPARE(sql(QStringLiteral(
                     "SELECT COUNT(*) FROM regTFUregBank WHERE vBankName IN ('MINE BANK', 'THEIR BANK')"))
                 .toInt(),
             2);
}

namespace {

// Every column of the firm profile of `ref`, as stored, in one text.
QString storedProfile(const QString& ref)
{
    // SELECT * keeps the comparison complete when the table gains a column. On an error, or when
    // no row is found, the text of the error comes back in place of the columns, so a failing
    // comparison prints the cause.
    QSqlQuery q(cnVEK().database());
    DbError e;
    if (!cnVEK().exec(q, QStringLiteral("SELECT * FROM regfUDtls WHERE vpRefNo = ?"), {ref}, &e) || !q.next())
        return e.message();
    QStringList columns;
    for (int i = 0; i < q.record().count(); ++i)
        columns << q.record().fieldName(i) + u'=' + q.value(i).toString();
    return columns.join(u' ');
}

} // namespace

// A profile stored by another road than this window: a year of registration and a class in the
// frame a first registration shows disabled and blank, and empty fax, telex, web site, amounts, and
// (for a first registration) licence and place of issue. Two clerks each open the file, add a banker
// and save, the second after the first: both bankers land, and the profile is not written at all,
// so it keeps every column and its stamp.
void TestApplicantWindow::aBankerAddedAloneLeavesTheStoredProfileAsItWas_data()
{
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("licence"); // stored licence and place of issue (empty: none)
    QTest::newRow("a first registration: the disabled frame's year and class stay") << "R-11" << QString();
    QTest::newRow("an upgrading: empty fields stay empty") << "R-12"
                                                           << "L-1";
}

void TestApplicantWindow::aBankerAddedAloneLeavesTheStoredProfileAsItWas()
{
    QFETCH(QString, ref);
    QFETCH(QString, licence);
    const qint64 ctr = ref == QLatin1String("R-11") ? 100 : 101;
    // The row bypasses the window and bears marks that no save of the signed-in clerk would
    // produce: the user CREATOR and a fixed date. An empty licence goes in as NULL, for R-11
    // together with the place of issue. The year 2015 and class 3 are stored for R-11 too,
    // although its window shows them blank: a save that wrote what the window shows would wipe
    // them out.
    sql(QStringLiteral(
            "INSERT INTO regfUDtls (cpLocCode, npCtrId, vpRefNo, nfkApplID, vPostalAdd, vTownVill, "
            "nRegionID, "
            "vCompRegStatus, vCertIncNo, nUpgrdClass, nYearofReg, vBusLicNo, vPlaceissued, vfkUserId, "
            "dLast_Update_date) VALUES ('LOC1', ?, ?, ?, 'PO Box 1', 'Nairobi', 1, 'Limited', 'C-1', 3, "
            "2015, "
            "?, ?, 'CREATOR', ?)"),
        {ctr, ref, ctr == 100 ? 11 : 12, licence.isEmpty() ? QVariant() : QVariant(licence),
         licence.isEmpty() ? QVariant() : QVariant(QStringLiteral("Nairobi")), sqlDate(QDate(2026, 1, 2))});
    // Taken before either window opens, so it is the state both clerks read and the state that
    // must be left after both have saved.
    const QString stored = storedProfile(ref);
    test::Messages boxes;
    Window first, second;
    // Both windows read the file before either saves. If the second were opened after a save, it
    // would know of the other banker and the test would prove nothing.
    first.edit(ref);
    second.edit(ref);
    for (Window* w : {&first, &second}) {
        const QString bank = w == &first ? QStringLiteral("FIRST BANK") : QStringLiteral("SECOND BANK");
        QVERIFY(w->addRow(w->f()->bankers, {{QStringLiteral("vBankName"), bank},
                                            {QStringLiteral("vBankAdd1"), QStringLiteral("St")}}));
    }
    // The window opened last saves first. The other one then saves against a reading that is older
    // than the banker now stored.
    second.click("cmdSave");
    first.click("cmdSave");
    QCOMPARE(boxes.texts(), (QStringList{t::kSaved, t::kSaved}));
    QCOMPARE(storedProfile(ref), stored);
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM regTFUregBank WHERE vfkRefNo = ?"), {ref}).toInt(), 2);
}

void TestApplicantWindow::twoClerksThroughTheirWindowsChangeOnlyWhatTheyChanged_data()
{
    QTest::addColumn<QString>("mine"); // what clerk 2 does after clerk 1's save: "save" or "delete"
    QTest::addColumn<QString>("said"); // what the refusal says; empty: it lands
    QTest::newRow("both add a banker: both land") << "save" << QString();
    QTest::newRow("a banker changed by the other, the file deleted: the bankers named")
        << "delete"
        << "saved the bankers of R-11 on";
}

// Two clerks, each in his own window, one file: clerk 1 saves a change of the bankers only, which
// leaves the firm profile and its stamp as they were, so clerk 2's save of a banker of his own
// lands too, and a refusal of clerk 2's whole-file Delete names the bankers, not the profile.
void TestApplicantWindow::twoClerksThroughTheirWindowsChangeOnlyWhatTheyChanged()
{
    QFETCH(QString, mine);
    QFETCH(QString, said);
    test::Messages boxes;
    Window first;
    first.edit(QStringLiteral("R-11"));
    first.fillProfile();
    // This banker is stored before the two clerks start. It is the row that the other clerk
    // changes in the delete case, and the first of the three counted in the save case.
    QVERIFY(first.addRow(first.f()->bankers, {{QStringLiteral("vBankName"), QStringLiteral("FIRST BANK")},
                                              {QStringLiteral("vBankAdd1"), QStringLiteral("Street")}}));
    first.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    const QString profileStamp = QStringLiteral("SELECT vfkUserId FROM regfUDtls");
    // The stamp of the first save is overwritten with a name that nobody signs in with. Both
    // windows work as the same user, so without this a needless write of the profile would put the
    // same name back and go unnoticed.
    sql(QStringLiteral("UPDATE regfUDtls SET vfkUserId = 'CREATOR'"));

    // Clerk 2 opens the file; clerk 1, in his window, then adds (or changes) a banker and saves.
    Window second;
    // Adding a banker needs editing, while Delete is enabled only in viewing. The clerk therefore
    // opens the file by Edit in one case and by a plain search in the other, both times before the
    // other window saves.
    if (mine == QLatin1String("save"))
        second.edit(QStringLiteral("R-11"));
    else
        second.search(QStringLiteral("R-11"));
    Window theirs;
    theirs.edit(QStringLiteral("R-11"));
    if (mine == QLatin1String("save"))
        QVERIFY(
            theirs.addRow(theirs.f()->bankers, {{QStringLiteral("vBankName"), QStringLiteral("THEIR BANK")},
                                                {QStringLiteral("vBankAdd1"), QStringLiteral("Road")}}));
    else
        QVERIFY(
            theirs.f()->bankers->model()->writeValue(0, QStringLiteral("vBankAdd1"), QStringLiteral("Road")));
    // Clears the notice of the preparing save, so the comparison after the click sees the other
    // clerk's notice alone.
    boxes.clear();
    theirs.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    QCOMPARE(sql(profileStamp).toString(), QStringLiteral("CREATOR"));

    boxes.clear();
    if (mine == QLatin1String("save")) {
        QVERIFY(
            second.addRow(second.f()->bankers, {{QStringLiteral("vBankName"), QStringLiteral("MINE BANK")},
                                                {QStringLiteral("vBankAdd1"), QStringLiteral("Lane")}}));
        second.click("cmdSave");
        QCOMPARE(boxes.texts(), QStringList{t::kSaved});
        // The banker stored at the start and one from each clerk.
        QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM regTFUregBank")).toInt(), 3);
        QCOMPARE(sql(profileStamp).toString(), QStringLiteral("CREATOR"));
        return;
    }
    // Answers are used up in the order in which the boxes appear: first the question to delete,
    // then the refusal.
    boxes.answer(vb::Yes); // delete the file?
    boxes.answer(vb::No);  // read again?
    second.click("cmdDelete");
    QCOMPARE(boxes.count(), 2);
    const QString refusal = boxes.last().text;
    // The text is looked for inside the refusal and not at its start, since the name of the user
    // who saved stands between "Another user" and it.
    QVERIFY2(refusal.startsWith(QStringLiteral("Another user")) && refusal.contains(said),
             qPrintable(refusal));
    QVERIFY2(!refusal.contains(QStringLiteral("firm profile")), qPrintable(refusal));
    QVERIFY2(refusal.endsWith(QStringLiteral("\n\n") + readchecktext::kReadAgain), qPrintable(refusal));
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM regfUDtls")).toInt(), 1);
    // The other clerk's new address is still stored, so the refused Delete neither removed the
    // banker nor put back the address this window had read.
    QCOMPARE(sql(QStringLiteral("SELECT vBankAdd1 FROM regTFUregBank")).toString(), QStringLiteral("Road"));
}

// Two clerks, one file: the window shows R-11's file as it saved it; clerk 1 then saved its
// profile, added a banker, or deleted the file on his own connection. Delete (Yes to its question)
// is refused in one box naming what he saved and asking whether to read again; nothing is deleted.
// No leaves the window as it was; Yes shows the file as stored, and a Delete of it then lands.
void TestApplicantWindow::aFileDeleteOverAnotherClerksSaveIsOneBoxAndReadsAgainOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("said");
    QTest::newRow("the profile saved meanwhile, No")
        << "profile" << int(vb::No) << "Another user (CLERK1) saved the firm profile of R-11 on 04/03/2026";
    QTest::newRow("the profile saved meanwhile, Yes")
        << "profile" << int(vb::Yes) << "Another user (CLERK1) saved the firm profile of R-11 on 04/03/2026";
    QTest::newRow("a banker added meanwhile, Yes")
        << "banker" << int(vb::Yes) << "Another user (CLERK1) saved the bankers of R-11 on 04/03/2026 09:30";
    // Once the row is deleted there is no stamp left to quote, so the refusal of this case can
    // name neither the clerk nor the time of his step.
    QTest::newRow("the file deleted meanwhile, Yes")
        << "deleted" << int(vb::Yes) << "Another user saved the firm profile of R-11 since you opened it";
}

void TestApplicantWindow::aFileDeleteOverAnotherClerksSaveIsOneBoxAndReadsAgainOnlyWhenAsked()
{
    QFETCH(QString, other);
    QFETCH(int, answer);
    QFETCH(QString, said);
    const AppDetailKey key{QStringLiteral("LOC1"), 100, QStringLiteral("R-11"), 11, 1};
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("R-11"));
    w.fillProfile();
    QVERIFY(w.addRow(w.f()->bankers, {{QStringLiteral("vBankName"), QStringLiteral("FIRST BANK")},
                                      {QStringLiteral("vBankAdd1"), QStringLiteral("MAIN STREET")}}));
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    const auto count = [](const QString& table) {
        return sql(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    };
    QCOMPARE(count(QStringLiteral("regTFUregBank")), 1);

    auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
    // A fixed time makes the wording of the refusal predictable: 4 March 2026, 9:30 reads
    // "04/03/2026 09:30", day before month.
    const DetailStamp stamp{QStringLiteral("CLERK1"), QDateTime(QDate(2026, 3, 4), QTime(9, 30))};
    if (other == QLatin1String("profile")) {
        sql(QStringLiteral(
                "UPDATE regfUDtls SET vTelex = 'CLERK1-TELEX', vfkUserId = 'CLERK1', dLast_Update_date = ?"),
            {sqlDateTime(stamp.when)}, clerk1.get());
    } else if (other == QLatin1String("banker")) {
        DetailRow banker;
        banker.state = DetailRowState::New;
        banker.values.insert(QStringLiteral("vBankName"), QStringLiteral("CLERK1 BANK"));
        banker.values.insert(QStringLiteral("vBankAdd1"), QStringLiteral("SIDE STREET"));
        // Only the banker is written, inside a transaction of the other connection, and nothing of
        // it shows to the window before the commit. The profile keeps its stamp, so the refusal
        // has to come from the bankers alone.
        Transaction tx(*clerk1);
        QVERIFY(AppDetailTables(*clerk1).write(tx, DetailTable::Bankers, key, {banker}, stamp));
        QVERIFY(tx.commit());
    } else {
        QVERIFY(ApplicantDetailsStore(*clerk1).deleteFile(key, {}));
    }
    // The expected rows follow from the other clerk's step. A changed profile leaves one profile
    // and one banker, an added banker leaves one and two, a deleted file leaves none of either.
    const int profiles = other == QLatin1String("deleted") ? 0 : 1;
    const int bankers = other == QLatin1String("deleted") ? 0 : other == QLatin1String("banker") ? 2 : 1;

    boxes.clear();
    boxes.answer(vb::Yes);
    boxes.answer(answer);
    w.click("cmdDelete");
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.records().at(0).text, detailgridtext::kConfirmDelete);
    const QString refusal = boxes.last().text;
    QVERIFY2(refusal.startsWith(said), qPrintable(refusal));
    QVERIFY2(refusal.endsWith(QStringLiteral("Nothing was saved.\n\n") + readchecktext::kReadAgain),
             qPrintable(refusal));
    QCOMPARE(boxes.last().buttons, int(vb::YesNo));
    QCOMPARE(count(QStringLiteral("regfUDtls")), profiles);
    QCOMPARE(count(QStringLiteral("regTFUregBank")), bankers);
    // Delete starts from viewing, and the window is in viewing again afterwards with either
    // answer: New, Edit and Delete enabled, Save and Cancel not.
    QCOMPARE(w.commandButtons(), QStringLiteral("11100"));
    // After No the window still shows what it read before the other clerk's step: no telex and a
    // single banker, whatever is stored by now.
    if (answer == vb::No) {
        QCOMPARE(w.f()->txtHOTelex->text(), QString());
        QCOMPARE(w.f()->bankers->recordset()->recordCount(), 1);
        return;
    }
    // Yes: the file as stored.
    QCOMPARE(w.f()->txtHOTelex->text(),
             other == QLatin1String("profile") ? QStringLiteral("CLERK1-TELEX") : QString());
    QCOMPARE(w.f()->bankers->recordset()->recordCount(), bankers);
    boxes.clear();
    boxes.answer(vb::Yes);
    w.click("cmdDelete");
    // With the file gone, the reading has left the window empty. Delete then says there is nothing
    // to delete and asks no question, so the Yes queued for it stays unused.
    if (!profiles) {
        QCOMPARE(boxes.texts(), QStringList{detailgridtext::kNoRecordsToDelete});
        return;
    }
    // The reading brought the window level with the server, so the same Delete now passes its
    // check and removes the banker that the other clerk added as well.
    QCOMPARE(boxes.texts(), (QStringList{detailgridtext::kConfirmDelete, t::kDeleted}));
    QCOMPARE(count(QStringLiteral("regfUDtls")), 0);
    QCOMPARE(count(QStringLiteral("regTFUregBank")), 0);
}

void TestApplicantWindow::statesOfEachEvent_data()
{
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("state"); // NEDSC tabs,frames(2),boxes,status grid(locked,newline)

    QTest::newRow("opens viewing") << "R-11"
                                   << ""
                                   << "11100 10000 00";
    QTest::newRow("search while viewing") << "R-11"
                                          << "search"
                                          << "11100 10000 00";
    QTest::newRow("new: entry, tabs off") << "R-11"
                                          << "new"
                                          << "00011 00000 00";
    // New followed by a search opens the same frames as Edit does, but the bankers stay locked,
    // "00" at the end against "10" after Edit. The row menu's Add works from here all the same, as
    // the "new then search" rows of rowMenuByModeAndAction show.
    QTest::newRow("new then search, first registration") << "R-11"
                                                         << "new search"
                                                         << "00011 11011 00";
    QTest::newRow("edit, first registration: no upgrading frame") << "R-11"
                                                                  << "edit"
                                                                  << "00011 11011 10";
    QTest::newRow("edit, upgrading: upgrading frame") << "R-12"
                                                      << "edit"
                                                      << "00011 11111 10";
    QTest::newRow("edit, review: upgrading frame") << "R-15"
                                                   << "edit"
                                                   << "00011 11111 10";
    // Only the last digit differs from the plain edit: the new-row line is offered once Add has
    // been chosen, not as soon as editing starts.
    QTest::newRow("edit then Add on the bankers") << "R-12"
                                                  << "edit add"
                                                  << "00011 11111 11";
    QTest::newRow("edit then cancel") << "R-12"
                                      << "edit cancel"
                                      << "11100 10000 00";
    QTest::newRow("edit then save") << "R-12"
                                    << "edit fill save"
                                    << "11100 10000 00";
    // The search inside this edit finds nothing at the clerk's location, so there is no
    // application to edit and the window stays as it opened.
    QTest::newRow("edit of another location's application") << "R-OTHER"
                                                            << "edit"
                                                            << "11100 10000 00";
}

void TestApplicantWindow::statesOfEachEvent()
{
    QFETCH(QString, ref);
    QFETCH(QString, events);
    QFETCH(QString, state);
    Window w;
    test::Messages boxes;
    // The words are steps carried out from left to right, and the state is read only after the
    // last. A word that no branch knows does nothing, so a misspelt step shows up only as a wrong
    // state.
    for (const QString& e : events.split(u' ', Qt::SkipEmptyParts)) {
        if (e == QLatin1String("search"))
            w.search(ref);
        else if (e == QLatin1String("new"))
            w.click("cmdNew");
        else if (e == QLatin1String("edit"))
            w.edit(ref);
        else if (e == QLatin1String("add")) {
            w.f()->gridMenu->activate(w.f()->bankers->view());
            w.f()->gridMenu->mnuAdd->trigger();
        } else if (e == QLatin1String("cancel"))
            w.click("cmdCancel");
        else if (e == QLatin1String("fill"))
            w.fillProfile();
        else if (e == QLatin1String("save"))
            w.click("cmdSave");
    }
    QCOMPARE(w.state(), state);
    if (events.endsWith(QLatin1String("save")))
        QCOMPARE(boxes.last().text, t::kSaved);
}

void TestApplicantWindow::aRefusedSearchKeepsTheBoundApplication()
{
    Window w;
    test::Messages boxes;
    // Typed in lower case, the reference is still found, and the box then shows it as stored,
    // "R-12".
    w.search(QStringLiteral("r-12"));
    QCOMPARE(w.f()->txtFirmName->text(), QStringLiteral("Upgrade Firm"));
    QCOMPARE(w.f()->txtRefNo->text(), QStringLiteral("R-12"));
    QCOMPARE(w.f()->intApplTypeId(), 12);
    // Another location's number is not found; the box names the loaded application again.
    w.search(QStringLiteral("R-OTHER"));
    QCOMPARE(boxes.last().text, t::kNotFound);
    QCOMPARE(boxes.last().title, t::kTitle);
    QCOMPARE(w.f()->txtRefNo->text(), QStringLiteral("R-12"));
    // The bound key decides which application a later save or delete goes to. Box and key have to
    // agree, or the clerk would see one reference and change another.
    QCOMPARE(w.f()->boundKey().ctrId, 101);

    // In editing with unsaved changes a search asks first; No keeps everything.
    w.edit(QStringLiteral("R-12"));
    w.f()->txthoAddrL1->setText(QStringLiteral("typed"));
    boxes.clear();
    boxes.answer(vb::No);
    w.search(QStringLiteral("R-15"));
    QCOMPARE(boxes.texts(), QStringList{t::kDiscard});
    QCOMPARE(w.f()->txthoAddrL1->text(), QStringLiteral("typed"));
    QCOMPARE(w.f()->boundKey().ctrId, 101);
    QCOMPARE(w.f()->txtRefNo->text(), QStringLiteral("R-12"));

    // Closing with Save enabled is refused.
    boxes.clear();
    // close() answers false when the window refuses it. The box must be the only effect: the
    // unsaved address is still in place.
    QVERIFY(!w.f()->close());
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Click Save/Cancel before proceeding")});
}

void TestApplicantWindow::thePickListButtonSearchesOnlyAPickedReference()
{
    // The open applications need a status row.
    for (qint64 ctr : {100, 101, 102})
        addStatus(ctr, 1, 11);
    Window w;
    test::Messages boxes;
    test::Dialogs dialogs;
    QStringList offered;
    // Queues a handler for the next dialog that opens. It has to be called before the click that
    // opens the list, because that click returns only when the list is closed.
    const auto escape = [&dialogs] {
        dialogs.then([](QDialog* d) -> int {
            QTest::keyClick(d, Qt::Key_Escape);
            return d->result();
        });
    };
    // Viewing: the row picked is searched at once; the list runs by firm name.
    pickByText(dialogs, QStringLiteral("R-12"), &offered);
    w.click("cmdList");
    // By firm name the order is First, Review, Upgrade, hence R-11, R-15, R-12; sorting by
    // reference would put R-12 before R-15. The application of the other location is not among
    // them.
    QCOMPARE(offered, (QStringList{QStringLiteral("R-11"), QStringLiteral("R-15"), QStringLiteral("R-12")}));
    QCOMPARE(w.f()->txtFirmName->text(), QStringLiteral("Upgrade Firm"));
    QCOMPARE(boxes.count(), 0);

    // Editing with a change: the list closed with Esc asks nothing and changes nothing.
    w.edit(QStringLiteral("R-12"));
    w.f()->txthoAddrL1->setText(QStringLiteral("typed"));
    escape();
    w.click("cmdList");
    // Two lists have been shown by now, the one picked from and the one left with Esc. The count
    // proves that the button did open the list and that the silence comes from Esc.
    QCOMPARE(dialogs.shown(), 2);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(w.f()->txthoAddrL1->text(), QStringLiteral("typed"));
    QCOMPARE(w.f()->txtRefNo->text(), QStringLiteral("R-12"));
    QVERIFY(w.f()->blnEditing());

    // A row picked asks first: No keeps the changes and the box.
    boxes.answer(vb::No);
    pickByText(dialogs, QStringLiteral("R-15"), &offered);
    w.click("cmdList");
    QCOMPARE(boxes.texts(), QStringList{t::kDiscard});
    QCOMPARE(w.f()->txthoAddrL1->text(), QStringLiteral("typed"));
    QCOMPARE(w.f()->txtRefNo->text(), QStringLiteral("R-12"));
    QCOMPARE(w.f()->boundKey().ctrId, 101);

    // Yes loads the row picked, still editing.
    boxes.clear();
    boxes.answer(vb::Yes);
    pickByText(dialogs, QStringLiteral("R-15"), &offered);
    w.click("cmdList");
    QCOMPARE(boxes.texts(), QStringList{t::kDiscard});
    QCOMPARE(w.f()->txtFirmName->text(), QStringLiteral("Review Firm"));
    // Name and key change together, so the next save goes to the review of contractor 102 and not
    // to the upgrading whose changes were dropped.
    QCOMPARE(w.f()->boundKey().ctrId, 102);
    QVERIFY(w.f()->txthoAddrL1->text().isEmpty());
    QVERIFY(w.f()->blnEditing());

    // Without changes Esc still searches nothing: what the box holds stays unsearched.
    w.f()->txtRefNo->setText(QStringLiteral("R-11"));
    escape();
    boxes.clear();
    w.click("cmdList");
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(w.f()->txtFirmName->text(), QStringLiteral("Review Firm"));
    // Five lists in all: picked, left with Esc, picked and answered No, picked and answered Yes,
    // left with Esc. None of the clicks went by without opening one.
    QCOMPARE(dialogs.shown(), 5);
    w.click("cmdCancel");
}

void TestApplicantWindow::aRefusedSearchAfterDiscardingShowsTheStoredApplication()
{
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("R-12"));
    w.fillProfile();
    // The changes are let go for a reference that is then not found.
    boxes.answer(vb::Yes);
    // The clerk agrees to drop his changes before the reference is looked up. When it is then not
    // found, neither the old changes nor a new application are there to show, and the window falls
    // back on the stored state of R-12.
    w.search(QStringLiteral("R-OTHER"));
    QCOMPARE(boxes.texts(), (QStringList{t::kDiscard, t::kNotFound}));
    // The window shows the bound application as stored, still editing, and saves it.
    QCOMPARE(w.f()->txtRefNo->text(), QStringLiteral("R-12"));
    QCOMPARE(w.f()->txtFirmName->text(), QStringLiteral("Upgrade Firm"));
    // No profile is stored for R-12 yet, so "as stored" means blank. An address left over from the
    // dropped changes would show here.
    QVERIFY(w.f()->txthoAddrL1->text().isEmpty());
    QVERIFY(w.f()->dcbRegion->boundValue().isNull());
    QVERIFY(w.f()->blnFound());
    QVERIFY(w.f()->blnEditing());
    boxes.clear();
    w.fillProfile();
    // Saving proves that the bound key outlived the failed search and was not merely still
    // displayed.
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regfUDtls WHERE vpRefNo = 'R-12'")), 1);

    // Answered No, the changes stay with the application they belong to.
    w.edit(QStringLiteral("R-12"));
    w.f()->txthoAddrL1->setText(QStringLiteral("kept"));
    boxes.clear();
    boxes.answer(vb::No);
    w.search(QStringLiteral("R-OTHER"));
    QCOMPARE(boxes.texts(), QStringList{t::kDiscard});
    QCOMPARE(w.f()->txthoAddrL1->text(), QStringLiteral("kept"));
    QCOMPARE(w.f()->txtRefNo->text(), QStringLiteral("R-12"));
    boxes.clear();
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    // The table holds only this one profile, so the read needs no condition.
    QCOMPARE(sql(QStringLiteral("SELECT vPostalAdd FROM regfUDtls")).toString(), QStringLiteral("kept"));
}

void TestApplicantWindow::storedDecimalsShowAndRoundAtTheNextSave()
{
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("R-11"));
    w.fillProfile();
    w.click("cmdSave");
    // Amounts with decimals, as a row written elsewhere holds them.
    sql(QStringLiteral("UPDATE regfUDtls SET nRegCap = 1234.56, nPaidUpCap = 1234.44, nCashinBank = 99.4, "
                       "nStock_security = 1500000"));
    // The profile changed on the server while the window still showed its own save, so a search is
    // needed to read it again. Amounts are shown with thousands separators and two decimals: 99.4
    // becomes "99.40".
    w.search(QStringLiteral("R-11"));
    QCOMPARE(w.f()->txtRegCapital->text(), QStringLiteral("1,234.56"));
    QCOMPARE(w.f()->txtPaidCapital->text(), QStringLiteral("1,234.44"));
    QCOMPARE(w.f()->txtBankCash->text(), QStringLiteral("99.40"));
    QCOMPARE(w.f()->txtStockPrice->text(), QStringLiteral("1,500,000.00"));
    // The next save stores whole units, rounded.
    w.edit(QStringLiteral("R-11"));
    boxes.clear();
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    const auto stored = [](const char* column) {
        return sql(QStringLiteral("SELECT %1 FROM regfUDtls").arg(QLatin1String(column))).toDouble();
    };
    // The clerk typed nothing, yet the save writes the rounded amounts: 1234.56 goes up to 1235,
    // while 1234.44 and 99.4 go down to 1234 and 99. An amount already whole stays as it is.
    QCOMPARE(stored("nRegCap"), 1235.0);
    QCOMPARE(stored("nPaidUpCap"), 1234.0);
    QCOMPARE(stored("nCashinBank"), 99.0);
    QCOMPARE(stored("nStock_security"), 1500000.0);
}

void TestApplicantWindow::anEmptyDatePickerTakesATypedDateAndOpensAtToday()
{
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("R-12")); // no profile: the dates are empty
    auto* issued = w.f()->DTPIssDt;
    auto* year = w.f()->DTPRegYr;
    // A date picker of this kind has no empty state of its own. It rests on its minimum date, and
    // dateBoxValue() turns that into a null date.
    QCOMPARE(dateBoxValue(issued), QDate());
    // Typed, key by key, into the empty pickers.
    QTest::keyClicks(issued, QStringLiteral("05/03/2021"));
    QTest::keyClicks(year, QStringLiteral("2019"));
    w.fillProfile();
    year->setFocus(); // the issue date's box loses the focus, as a user leaves it
    QCOMPARE(dateBoxValue(issued), QDate(2021, 3, 5));
    QCOMPARE(dateBoxValue(year).year(), 2019);
    // Their calendars open at today's month when they are empty.
    const QDate today = QDate::currentDate();
    // The date of incorporation is still empty at this point, while the issue date was typed above
    // and is first put back to the minimum date, which stands for empty. Both pickers then have to
    // open their calendar at the current month and not at the month of the minimum date.
    for (QDateEdit* d : {w.f()->dtpDateOfIncorp, issued}) {
        if (d == issued)
            d->setDate(d->minimumDate());
        QVERIFY(dateBoxValue(d).isNull());
        test::openCalendar(d);
        QCalendarWidget* calendar = d->calendarWidget();
        VEK_TRY_VERIFY(calendar->isVisible());
        QCOMPARE(calendar->yearShown(), today.year());
        QCOMPARE(calendar->monthShown(), today.month());
        QTest::keyClick(calendar, Qt::Key_Escape);
        VEK_TRY_VERIFY(!calendar->isVisible());
        // Looking at the calendar and leaving it with Esc must not choose anything: the month it
        // opened at is only a view.
        QVERIFY(dateBoxValue(d).isNull());
    }
    // A typed date is what the save stores.
    QTest::keyClicks(issued, QStringLiteral("05/03/2021"));
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    // Day first: the typed 05/03/2021 is stored as 5 March. Of the registration date only the year
    // is stored, in a number column.
    QCOMPARE(toDate(sql(QStringLiteral("SELECT dIssue_date FROM regfUDtls"))), QDate(2021, 3, 5));
    QCOMPARE(number(QStringLiteral("SELECT nYearofReg FROM regfUDtls")), 2019);
}

void TestApplicantWindow::everyGridCaptionReadsWhole()
{
    // Contractor 101 gets a second application, at another location, so that the list opened
    // further down has two rows to show.
    addApplication(101, 2, QStringLiteral("R-15B"), 15, QStringLiteral("LOC2"),
                   QStringLiteral("Upgrade Firm"));
    Window w;
    test::Messages boxes;
    w.search(QStringLiteral("R-12"));
    // A column counts as cut when it is narrower than the width its header asks for to show the
    // caption. Hidden columns are passed over, as nobody reads them. Each finding is named grid
    // and caption, so a failure says which column to widen.
    const auto cutOf = [](DataGrid* grid) {
        QStringList cut;
        QHeaderView* header = grid->horizontalHeader();
        for (int c = 0; c < header->count(); ++c)
            if (!grid->isColumnHidden(c) && header->sectionSize(c) < header->sectionSizeHint(c))
                cut << grid->objectName() + QLatin1Char(':') +
                           grid->model()->headerData(c, Qt::Horizontal).toString();
        return cut;
    };
    QStringList cut;
    for (DetailGridSection* s : {w.f()->bankers, w.f()->places, w.f()->shareholders, w.f()->turnover,
                                 w.f()->fixedAssets, w.f()->office, w.f()->staff, w.f()->plant,
                                 w.f()->safetyGear, w.f()->referees, w.f()->seminars, w.f()->firmExp})
        cut << cutOf(s->view());
    // The contractor's applications.
    test::Dialogs dialogs;
    int listed = 0;
    dialogs.then([&](QDialog* d) -> int {
        if (auto* list = qobject_cast<frmMultiAppl*>(d)) {
            listed = list->dgdMultiAppl->model()->rowCount();
            cut << cutOf(list->dgdMultiAppl);
            test::shootWindow(d, QStringLiteral("frmMultiAppl"));
        }
        return int(QDialog::Accepted);
    });
    // The list is modal, so the handler queued above has filled both the row count and the list of
    // cut captions by the time this click returns.
    w.click("cmdMultiReg");
    QCOMPARE(dialogs.shown(), 1);
    QCOMPARE(listed, 2);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'|')));
    for (int tab = 0; tab < w.f()->SSTabEvalInspAppDetails->count(); ++tab) {
        w.f()->SSTabEvalInspAppDetails->setCurrentIndex(tab);
        test::shootWindow(w.f(), QStringLiteral("frmFstRegUpgrdApplicantDetails-captions-tab%1").arg(tab));
    }
}

void TestApplicantWindow::theApplicationsListShowsNamesAndAddressesWhole_data()
{
    QTest::addColumn<double>("scale"); // the desktop's font, to the standard one
    QTest::newRow("the standard font") << 1.0;
    QTest::newRow("a font twice as large") << 2.0;
}

// The list of a contractor's applications shows each firm's name and address whole, however large
// the clerk's font: the columns grow with the font and with their values.
void TestApplicantWindow::theApplicationsListShowsNamesAndAddressesWhole()
{
    QFETCH(double, scale);
    // The font belongs to the whole application and would be carried into the tests that follow.
    // The guard puts it back even when a failing check leaves the function early.
    const QFont before = QApplication::font();
    QFont font = before;
    font.setPointSizeF(before.pointSizeF() * scale);
    QApplication::setFont(font);
    const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
    // The two names of contractor 300 differ in their last word only. Cut short in the column,
    // they would look the same.
    addApplication(300, 1, QStringLiteral("R-300A"), 11, QStringLiteral("LOC1"),
                   QStringLiteral("Kilimanjaro Building Contractors North"));
    addApplication(300, 2, QStringLiteral("R-300B"), 12, QStringLiteral("LOC1"),
                   QStringLiteral("Kilimanjaro Building Contractors South"));
    sql(QStringLiteral("UPDATE regProcessing SET vAppAddress = 'P.O. Box 1234, Plot 56, Mbeya Road' "
                       "WHERE npCtrId = 300"));
    // Built after the font has been changed and filled straight from the contractor's number, so
    // no details window is needed.
    frmMultiAppl list;
    QVERIFY(list.load(300));
    list.show();
    // Wait until the window is really on screen, so that the widths measured below are those the
    // clerk sees.
    QVERIFY(QTest::qWaitForWindowExposed(&list, test::kWaitMs));
    DataGrid* grid = list.dgdMultiAppl;
    QCOMPARE(grid->model()->rowCount(), 2);
    QStringList cut;
    for (const QString& field : {QStringLiteral("Name"), QStringLiteral("Address")}) {
        // The column is found by the field's place in the list of fields, so the check follows
        // when columns are put in another order.
        const int c = int(multiappltext::kFields.indexOf(field));
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            const QString text = grid->model()->index(r, c).data().toString();
            if (cellTextWidth(grid, text) > grid->columnWidth(c))
                cut << QStringLiteral("%1 \"%2\" in %3 px").arg(field, text).arg(grid->columnWidth(c));
        }
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'|')));
    test::shootWindow(&list, QStringLiteral("frmMultiAppl-at-%1").arg(int(scale * 100)));
}

void TestApplicantWindow::newAndALoadWithoutAProfileClearTheChoicesAndDates()
{
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("R-12"));
    w.fillProfile();
    w.f()->DTPIssDt->setDate(QDate(2002, 8, 12));
    w.f()->dtpDateOfIncorp->setDate(QDate(2001, 3, 4));
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    // What the profile's choices and dates show: region, class, status, the three dates.
    const auto shown = [&w] {
        const auto day = [](const QDateEdit* d) {
            return d->date() == d->minimumDate() ? QStringLiteral("-") : d->date().toString(Qt::ISODate);
        };
        return QStringList{w.f()->dcbRegion->boundValue().toString(),
                           w.f()->dcbClass->boundValue().toString(),
                           w.f()->cmbRegStatus->currentText(),
                           day(w.f()->DTPRegYr),
                           day(w.f()->DTPIssDt),
                           day(w.f()->dtpDateOfIncorp)};
    };
    const QStringList none{QString(),           QString(),           QString(),
                           QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")};
    w.search(QStringLiteral("R-12"));
    QCOMPARE(shown(), (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("Limited"),
                                   QStringLiteral("2019-01-01"), QStringLiteral("2002-08-12"),
                                   QStringLiteral("2001-03-04")}));
    // Another upgrading-kind application without a profile row shows nothing of the last one.
    w.search(QStringLiteral("R-15"));
    // R-15 opens the same upgrading frame as R-12, so a value kept from R-12 would be in plain
    // sight here. With a first registration the blank frame could hide it.
    QCOMPARE(shown(), none);
    // Nor does New.
    w.search(QStringLiteral("R-12"));
    w.click("cmdNew");
    QCOMPARE(shown(), none);
    w.click("cmdCancel");
}

void TestApplicantWindow::profileChecks_data()
{
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("control"); // emptied or set
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // "" when saved
    QTest::addColumn<int>("tab");
    QTest::addColumn<qint64>("stored"); // nRegCap after a save of txtRegCapital

    // The names of the rows begin with the application type. Class, year, licence and place of
    // issue are demanded for types 12 and 15, and the row for type 11 shows that an empty licence
    // does not stop a first registration.
    QTest::newRow("12: class") << "R-12"
                               << "dcbClass"
                               << "" << t::kClass << 0 << qint64(0);
    QTest::newRow("15: year") << "R-15"
                              << "DTPRegYr"
                              << "" << t::kYear << 0 << qint64(0);
    QTest::newRow("12: licence") << "R-12"
                                 << "txtLicenceno"
                                 << "" << t::kLicence << 0 << qint64(0);
    QTest::newRow("12: place of issue") << "R-12"
                                        << "txtIssuePlace"
                                        << "" << t::kIssuePlace << 0 << qint64(0);
    QTest::newRow("11: no upgrading checks") << "R-11"
                                             << "txtLicenceno"
                                             << ""
                                             << "" << 0 << qint64(0);
    QTest::newRow("11: status") << "R-11"
                                << "cmbRegStatus"
                                << "" << t::kRegStatus << 0 << qint64(0);
    QTest::newRow("letters") << "R-11"
                             << "txtRegCapital"
                             << "abc" << t::kOnlyNumbers << 0 << qint64(0);
    // The last but one value is the tab the window has to jump to. Cash in Bank sits on the second
    // tab, so its messages expect 1, and the fields of the company profile expect 0.
    QTest::newRow("negative cash, financial tab") << "R-11"
                                                  << "txtBankCash"
                                                  << "-5" << t::kNotNegative << 1 << qint64(0);
    QTest::newRow("empty capital is 0") << "R-11"
                                        << "txtRegCapital"
                                        << ""
                                        << "" << 0 << qint64(0);
    QTest::newRow("zero") << "R-11"
                          << "txtRegCapital"
                          << "0"
                          << "" << 0 << qint64(0);
    // Separators are accepted and the amount is stored in whole units: 1,234.56 becomes 1235.
    QTest::newRow("decimals, whole units") << "R-11"
                                           << "txtRegCapital"
                                           << "1,234.56"
                                           << "" << 0 << qint64(1235);
    QTest::newRow("thousands") << "R-12"
                               << "txtRegCapital"
                               << "1,500,000"
                               << "" << 0 << qint64(1500000);
    QTest::newRow("capital of 20 digits")
        << "R-11"
        << "txtRegCapital"
        << "12345678901234567890" << amountTooLargeText(QStringLiteral("Registered Capital")) << 0
        << qint64(0);
    QTest::newRow("cash of 16 nines, financial tab")
        << "R-11"
        << "txtBankCash"
        << "9999999999999999" << amountTooLargeText(QStringLiteral("Cash in Bank")) << 1 << qint64(0);
    QTest::newRow("the largest capital is kept exactly") << "R-11"
                                                         << "txtRegCapital"
                                                         << "999,999,999,999,999"
                                                         << "" << 0 << qint64(999999999999999);
    QTest::newRow("address 1") << "R-11"
                               << "txthoAddrL1"
                               << "" << t::kAddress1 << 0 << qint64(0);
    QTest::newRow("town") << "R-15"
                          << "txtTownHO"
                          << "" << t::kAddress2 << 0 << qint64(0);
    QTest::newRow("region") << "R-11"
                            << "dcbRegion"
                            << "" << t::kRegion << 0 << qint64(0);
    QTest::newRow("certificate") << "R-11"
                                 << "txtCertInc"
                                 << "" << t::kCertInc << 0 << qint64(0);
}

void TestApplicantWindow::profileChecks()
{
    QFETCH(QString, ref);
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(int, tab);
    QFETCH(qint64, stored);
    Window w;
    test::Messages boxes;
    w.edit(ref);
    w.fillProfile();
    // Only this one control is spoilt; the others keep the passing values, so the message must
    // come from it. DataCombo is tried before QComboBox because its choice has to be emptied
    // through clearChoice() and not by changing the text. A date picker is emptied by setting its
    // minimum date.
    QWidget* c = w.control(control);
    if (auto* e = qobject_cast<QLineEdit*>(c))
        e->setText(value);
    else if (auto* d = qobject_cast<DataCombo*>(c))
        d->clearChoice();
    else if (auto* cb = qobject_cast<QComboBox*>(c))
        cb->setEditText(value);
    else if (auto* de = qobject_cast<QDateEdit*>(c))
        de->setDate(de->minimumDate());
    // Start from the last tab. Each expected tab is 0 or 1, so the window must have moved there by
    // itself.
    w.f()->SSTabEvalInspAppDetails->setCurrentIndex(5);
    boxes.clear();
    w.click("cmdSave");
    if (message.isEmpty()) {
        QCOMPARE(boxes.texts(), QStringList{t::kSaved});
        QCOMPARE(qint64(sql(QStringLiteral("SELECT nRegCap FROM regfUDtls")).toDouble()), stored);
        // This holds for each R-11 row that saves, also for those where fillProfile() put "L-1"
        // into the box: the licence belongs to the upgrading frame, and a first registration
        // stores "NA" for it.
        if (ref == QLatin1String("R-11"))
            QCOMPARE(sql(QStringLiteral("SELECT vBusLicNo FROM regfUDtls")).toString(), QStringLiteral("NA"));
        return;
    }
    QCOMPARE(boxes.texts(), QStringList{message});
    QCOMPARE(boxes.last().icon, int(vb::Critical));
    QCOMPARE(w.f()->SSTabEvalInspAppDetails->currentIndex(), tab);
    // The cursor has to stand in the control that was refused, so that the clerk can correct it at
    // once.
    QVERIFY(w.focusIsIn(c));
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regfUDtls")), 0);
    QVERIFY(w.f()->cmdSave->isEnabled());
}

// Two kinds of refusal are at work. A cell refuses a value as it is typed: type() returns false, a
// box explains, and the old value stays. A row refuses to be saved while something is missing:
// rowRefusal() gives the reason without showing a box, and nothing once the row is complete. Save
// asks the rows and brings the first refused one forward.
void TestApplicantWindow::gridRules()
{
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("R-12"));
    auto* f = w.f();
    // Bankers: a blank name or first line is refused, the row needs its first line.
    f->gridMenu->activate(f->bankers->view());
    f->gridMenu->mnuAdd->trigger();
    QVERIFY(w.type(f->bankers, 0, "vBankName", QStringLiteral("Bank")));
    QVERIFY(!w.type(f->bankers, 0, "vBankName", QStringLiteral("  ")));
    QCOMPARE(boxes.last().text, sectiontext::kBankNameBlank);
    // The refused blank did not replace "Bank", so the name is no longer the trouble and the row
    // now asks for its first address line.
    QCOMPARE(f->bankers->model()->rowRefusal(0)->text, sectiontext::kBankAdd1Blank);
    QVERIFY(w.type(f->bankers, 0, "vBankAdd1", QStringLiteral("St")));
    QVERIFY(!w.type(f->bankers, 0, "vBankAdd1", QStringLiteral(" ")));
    QCOMPARE(boxes.last().text, sectiontext::kBankAdd1Blank);
    QCOMPARE(f->bankers->model()->rowRefusal(0), std::nullopt);
    // A second banker without its first line.
    QVERIFY(w.type(f->bankers, 1, "vBankName", QStringLiteral("Bank 2")));

    // Shareholders: % Shares from the total, the flag, and the row's qualification and country.
    f->gridMenu->activate(f->shareholders->view());
    f->gridMenu->mnuAdd->trigger();
    f->txtTotShare->setText(QStringLiteral("1,000"));
    QVERIFY(w.type(f->shareholders, 0, "vFname", QStringLiteral("Ann")));
    QVERIFY(w.type(f->shareholders, 0, "nNoOfShares", QStringLiteral("250")));
    // 250 of 1,000 shares are 25 percent. The separator in the total does not disturb the sum.
    QCOMPARE(f->shareholders->recordset()->valueAt(0, QStringLiteral("nPerShares")).toDouble(), 25.0);
    f->txtTotShare->setText(QStringLiteral("3"));
    QVERIFY(w.type(f->shareholders, 0, "nNoOfShares", QStringLiteral("1")));
    // One of three shares: the cell shows fifteen significant digits, while the recordset keeps
    // the full value, which is compared with 100.0 / 3 a few lines on.
    QCOMPARE(f->shareholders->model()
                 ->index(0, f->shareholders->model()->columnOfField(QStringLiteral("nPerShares")))
                 .data()
                 .toString(),
             QStringLiteral("33.3333333333333"));
    // Without a total no percentage can be taken: the one the cell holds stands.
    f->txtTotShare->clear();
    // Seven shares without a total would leave nothing to divide by. The earlier percentage stays
    // and is not set to zero.
    QVERIFY(w.type(f->shareholders, 0, "nNoOfShares", QStringLiteral("7")));
    QCOMPARE(f->shareholders->recordset()->valueAt(0, QStringLiteral("nPerShares")).toDouble(), 100.0 / 3);
    QVERIFY(!w.type(f->shareholders, 0, "nPerShares", QStringLiteral("-1")));
    QCOMPARE(boxes.last().text, sectiontext::kSharesCell);
    // No one holds more than all the shares.
    QVERIFY(!w.type(f->shareholders, 0, "nPerShares", QStringLiteral("150")));
    QCOMPARE(boxes.last().text, sectiontext::kSharesAboveAll);
    QVERIFY(w.type(f->shareholders, 0, "nPerShares", QStringLiteral("15")));
    // Blanks around the letter are dropped and the case is raised, so " y " is kept as "Y". What
    // remains must be a single Y or N: "YES", "x" and a blank are refused below.
    QVERIFY(w.type(f->shareholders, 0, "cTechDir", QStringLiteral(" y ")));
    QCOMPARE(f->shareholders->recordset()->valueAt(0, QStringLiteral("cTechDir")).toString(),
             QStringLiteral("Y"));
    for (const char* bad : {"YES", "x", " "}) {
        boxes.clear();
        QVERIFY(!w.type(f->shareholders, 0, "cTechDir", QString::fromLatin1(bad)));
        QCOMPARE(boxes.texts(), QStringList{sectiontext::kTechDir});
    }
    QCOMPARE(f->shareholders->recordset()->valueAt(0, QStringLiteral("cTechDir")).toString(),
             QStringLiteral("Y"));
    // A row names one missing thing at a time, the qualification first and the country once that
    // is there.
    QCOMPARE(f->shareholders->model()->rowRefusal(0)->text, sectiontext::kQualification);
    QVERIFY(w.pick(f->shareholders, 0, "vProf_Qualify_Name", 1));
    QCOMPARE(f->shareholders->model()->rowRefusal(0)->text, sectiontext::kCountry);
    QVERIFY(w.pick(f->shareholders, 0, "CountryName", 1));
    QCOMPARE(f->shareholders->model()->rowRefusal(0), std::nullopt);

    // Save brings the first refused row forward: the banker without its first line.
    boxes.clear();
    // The profile must pass for Save to be stopped by the grids, and by nothing else.
    w.fillProfile();
    // Leaves the tab with the faulty banker, so that Save has to come back to it.
    w.f()->SSTabEvalInspAppDetails->setCurrentIndex(1);
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{sectiontext::kBankAdd1Blank});
    QCOMPARE(w.f()->SSTabEvalInspAppDetails->currentIndex(), 0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regfUDtls")), 0);

    // Once it is complete, all rows are stored with TechDir Y, and the notice names the firm.
    QCOMPARE(f->bankers->view()->currentIndex().row(), 1);
    QVERIFY(w.type(f->bankers, 1, "vBankAdd1", QStringLiteral("Street")));
    boxes.clear();
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    QCOMPARE(sql(QStringLiteral("SELECT cTechDir FROM regTFURegShareholders")).toString(),
             QStringLiteral("Y"));
    // The second address line was left empty in both bankers. It is stored as "NA", not as
    // nothing.
    QCOMPARE(sql(QStringLiteral("SELECT vBankAdd2 FROM regTFUregBank")).toString(), QStringLiteral("NA"));
    w.edit(QStringLiteral("R-12"));
    boxes.clear();
    // N is accepted without a box. Only the change to Y brings the notice, so exactly one box is
    // counted after the two steps.
    QVERIFY(w.type(f->shareholders, 0, "cTechDir", QStringLiteral("N")));
    QVERIFY(w.type(f->shareholders, 0, "cTechDir", QStringLiteral("Y")));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, int(vb::Information));
    QVERIFY(boxes.last().text.endsWith(QStringLiteral("Upgrade Firm")));
}

void TestApplicantWindow::aValueTypedOverAStoredBlankIsSaved_data()
{
    QTest::addColumn<QString>("grid"); // the grid, by its name; "" the bankers'
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("nothing"); // no value stored in the field (else what the first save stored)
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored"); // what the second save stores
    const QString address = QStringLiteral("vBankAdd2");
    // The texts begin with the letters NA or hold them as a word. Only the exact "NA" is the mark
    // of a blank, so a comparison by prefix would lose these values.
    QTest::newRow("NAIROBI") << "" << address << false << "NAIROBI" << QVariant("NAIROBI");
    QTest::newRow("NATIONAL BANK") << "" << address << false << "NATIONAL BANK" << QVariant("NATIONAL BANK");
    QTest::newRow("NA 12") << "" << address << false << "NA 12" << QVariant("NA 12");
    // The row's only change, over a blank an earlier release or another window left.
    QTest::newRow("NA over nothing in a banker's address") << "" << address << true << "NA" << QVariant("NA");
    QTest::newRow("NA over nothing in a staff member's registration")
        << "dgdStaffQlf"
        << "vProfRegNo" << true << "NA" << QVariant("NA");
    // The same trap with a number: 0 typed over a cell without a value is a change, although both
    // look like zero once converted.
    QTest::newRow("0 over nothing in a turnover") << "dgdAnnTurnOver"
                                                  << "nTurnOver" << true << "0" << QVariant(0.0);
}

// A banker's address line left blank is stored as "NA"; a text typed over it later is saved,
// whatever its first letters, and the saved notice is true. "NA" or 0 typed over a cell that holds
// no value is saved too, though it is the row's only change.
void TestApplicantWindow::aValueTypedOverAStoredBlankIsSaved()
{
    QFETCH(QString, grid);
    QFETCH(QString, field);
    QFETCH(bool, nothing);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    test::Messages boxes;
    Window w;
    w.edit(QStringLiteral("R-12"));
    auto* f = w.f();
    w.fillProfile();
    // The bankers are the default because they are not part of otherGrids(); a name given in the
    // data row picks the section that bears it.
    DetailGridSection* s = f->bankers;
    for (const auto& [name, other] : otherGrids(f))
        if (name == grid)
            s = other;
    QVERIFY(w.addRow(s, grid.isEmpty() ? RowValues{{QStringLiteral("vBankName"), QStringLiteral("Bank")},
                                                   {QStringLiteral("vBankAdd1"), QStringLiteral("Street")}}
                                       : completeRow(grid)));
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    const QString table = AppDetailTables::spec(s->table()).table;
    if (grid.isEmpty())
        QCOMPARE(sql(QStringLiteral("SELECT vBankAdd2 FROM regTFUregBank")).toString(),
                 sectiontext::kNoAddress);
    // Takes away what the first save stored, be it "NA" or a number, and leaves a real NULL, as a
    // row written by another road may hold it.
    if (nothing)
        sql(QStringLiteral("UPDATE %1 SET %2 = NULL").arg(table, field));

    // The file has to be read again after the change on the server, or the grid would compare the
    // typed text with its own older value.
    w.edit(QStringLiteral("R-12"));
    QVERIFY(w.type(s, 0, qPrintable(field), typed));
    boxes.clear();
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    const QVariant now = sql(QStringLiteral("SELECT %1 FROM %2").arg(field, table));
    // A null converts to 0.0, so a zero that was never saved would pass as saved. The null is
    // therefore excluded before the numbers are compared.
    const bool same = stored.typeId() == QMetaType::Double
                          ? !now.isNull() && now.toDouble() == stored.toDouble()
                          : now.toString() == stored.toString();
    QVERIFY2(same, qPrintable(
                       QStringLiteral("\"%1\" typed over the blank %2 was not saved (\"%3\" stored), and the "
                                      "window said it was")
                           .arg(typed, field, now.toString())));
}

// The firm's total of shares is kept with its profile and shown when the application is opened
// anew, so a sole shareholder's 100 % stays 100 % when his number of shares is typed again; with
// the total emptied, a number of shares typed leaves the percentage as it stands. What is stored
// is what the clerk saw.
void TestApplicantWindow::aSoleShareholdersHundredPercentOutlivesReopening()
{
    test::Messages boxes;
    // One reader for two tables: the total of shares lies with the profile, the percentage with
    // the shareholder. Each table holds one row in this test.
    const auto stored = [](const char* column) {
        return sql(QStringLiteral("SELECT %1 FROM %2")
                       .arg(QLatin1String(column),
                            QLatin1String(qstrcmp(column, "nTotShare") == 0 ? "regfUDtls"
                                                                            : "regTFURegShareholders")));
    };
    {
        // This window lives only inside the block. The next one has to take the total from the
        // database and cannot inherit it.
        Window w;
        w.edit(QStringLiteral("R-12"));
        auto* f = w.f();
        w.fillProfile();
        f->txtTotShare->setText(QStringLiteral("1,000"));
        f->gridMenu->activate(f->shareholders->view());
        f->gridMenu->mnuAdd->trigger();
        QVERIFY(w.type(f->shareholders, 0, "vFname", QStringLiteral("Ann")));
        // 1,000 of 1,000 shares, so the cell takes 100 percent from the total.
        QVERIFY(w.type(f->shareholders, 0, "nNoOfShares", QStringLiteral("1,000")));
        QVERIFY(w.type(f->shareholders, 0, "cTechDir", QStringLiteral("N")));
        QVERIFY(w.pick(f->shareholders, 0, "vProf_Qualify_Name", 1));
        QVERIFY(w.pick(f->shareholders, 0, "CountryName", 1));
        boxes.clear();
        w.click("cmdSave");
        QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    }
    QCOMPARE(stored("nTotShare").toDouble(), 1000.0);
    QCOMPARE(stored("nPerShares").toDouble(), 100.0);

    Window w;
    auto* f = w.f();
    w.search(QStringLiteral("R-12"));
    QCOMPARE(f->txtTotShare->text(), QStringLiteral("1,000"));
    const QModelIndex percent = f->shareholders->model()->index(
        0, f->shareholders->model()->columnOfField(QStringLiteral("nPerShares")));
    QCOMPARE(percent.data().toString(), QStringLiteral("100"));
    if (const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR"); !shots.isEmpty()) {
        f->show();
        f->SSTabEvalInspAppDetails->setCurrentIndex(0);
        f->shareholders->view()->scrollTo(percent);
        QVERIFY(f->grab().save(shots + QStringLiteral("/company-profile-sole-shareholder.png")));
    }
    w.edit(QStringLiteral("R-12"));
    // The number is typed again after reopening: 1000 divided by the total read back gives 100.
    // Had the total not been kept, this step would have nothing to divide by.
    QVERIFY(w.type(f->shareholders, 0, "nNoOfShares", QStringLiteral("1000")));
    QCOMPARE(percent.data().toString(), QStringLiteral("100"));
    f->txtTotShare->clear();
    // With the total of 1,000 still there, 999 shares would turn the cell into 99.9. The total is
    // empty, so 100 stays.
    QVERIFY(w.type(f->shareholders, 0, "nNoOfShares", QStringLiteral("999")));
    QCOMPARE(percent.data().toString(), QStringLiteral("100"));
    boxes.clear();
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    QCOMPARE(stored("nPerShares").toDouble(), 100.0);
    // The emptied total is stored as no value and not as 0, so at the next opening the box is
    // blank again.
    QVERIFY(stored("nTotShare").isNull());
}

void TestApplicantWindow::regionsOfOneNameInTwoCountries()
{
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("R-11"));
    w.fillProfile();
    auto* places = w.f()->places;
    w.f()->gridMenu->activate(places->view());
    w.f()->gridMenu->mnuAdd->trigger();
    // The list runs by country, then name: Central (Kenya), North, Central (Uganda).
    QVERIFY(w.pick(places, 0, "Region_Name", 3));
    QCOMPARE(places->recordset()->valueAt(0, QStringLiteral("nLocId")).toLongLong(), 3);
    QVERIFY(w.type(places, 0, "vLocAdd1", QStringLiteral("Kampala Rd")));
    // The same region again is refused.
    QVERIFY(!w.pick(places, 1, "Region_Name", 3));
    QCOMPARE(boxes.last().text, sectiontext::kRegionTwice);
    // The refused choice was made in the new-row line, which therefore does not become a second
    // record.
    QCOMPARE(places->recordset()->recordCount(), 1);
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    QCOMPARE(number(QStringLiteral("SELECT nLocId FROM regFUBusLocDtls")), 3);
    // The serial is the identity of the place. It is kept here to tell an update from a delete
    // followed by an insert.
    const qint64 serial = number(QStringLiteral("SELECT npSno FROM regFUBusLocDtls"));

    // Reloaded, the picked region shows; a change of region updates the same place.
    w.edit(QStringLiteral("R-11"));
    QCOMPARE(places->recordset()->valueAt(0, QStringLiteral("Region_Name")).toString(),
             QStringLiteral("Central"));
    QCOMPARE(places->recordset()->valueAt(0, QStringLiteral("npSno")).toLongLong(), serial);
    QVERIFY(w.pick(places, 0, "Region_Name", 2));
    w.click("cmdSave");
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUBusLocDtls")), 1);
    QCOMPARE(number(QStringLiteral("SELECT nLocId FROM regFUBusLocDtls")), 1);
    // The same serial means that the row was changed where it stood.
    QCOMPARE(number(QStringLiteral("SELECT npSno FROM regFUBusLocDtls")), serial);
}

// The head office's Region list names the country of each region whose name another region
// bears, and a local firm's list leads with the board's own country (the country of the local
// currency); the region picked is the one stored and shown again, whatever region shares its name.
void TestApplicantWindow::theRegionListNamesTheCountryOfNamesakes_data()
{
    QTest::addColumn<QVariant>("category");
    QTest::addColumn<QString>("localCurrency"); // the currency of Country_Currency's code 1
    QTest::addColumn<QStringList>("listed");
    const QStringList byLabel{"Central (Kenya)", "Central (Uganda)", "North"};
    // The currency entered under code 1 is UGX, which belongs to Uganda, so its region leads; the
    // rest follow by label. North has no namesake and is shown without its country.
    QTest::newRow("a local firm: Uganda, the country of the local currency, first")
        << QVariant(1) << "UGX" << QStringList{"Central (Uganda)", "Central (Kenya)", "North"};
    // With KES the two regions of Kenya come first, by label among themselves, and Uganda's
    // follows after North.
    QTest::newRow("a local firm: Kenya first")
        << QVariant(1) << "KES" << QStringList{"Central (Kenya)", "North", "Central (Uganda)"};
    QTest::newRow("a local firm, no local currency: by label") << QVariant(1) << "" << byLabel;
    QTest::newRow("a foreign firm: by label") << QVariant(2) << "UGX" << byLabel;
    QTest::newRow("no category: by label") << QVariant() << "UGX" << byLabel;
}

void TestApplicantWindow::theRegionListNamesTheCountryOfNamesakes()
{
    QFETCH(QVariant, category);
    QFETCH(QString, localCurrency);
    QFETCH(QStringList, listed);
    // Country 1 gets KES and the other one UGX, so the local currency of a data row points to
    // exactly one country.
    sql(QStringLiteral(
        "UPDATE Country SET CurrencyCode = CASE CountryCode WHEN 1 THEN 'KES' ELSE 'UGX' END"));
    if (!localCurrency.isEmpty())
        sql(QStringLiteral("INSERT INTO Country_Currency (Currency_Code, Country_Curr_Code) VALUES (?, 1)"),
            {localCurrency});
    // A null category goes in as it is, for the row without one. R-11 is the only application
    // changed.
    sql(QStringLiteral("UPDATE regProcessing SET nCategoryId = ? WHERE vCtrRefNo = 'R-11'"), {category});
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("R-11"));
    QStringList items;
    for (int i = 0; i < w.f()->dcbRegion->count(); ++i)
        items << w.f()->dcbRegion->itemText(i);
    QCOMPARE(items, listed);
    w.fillProfile();
    // fillProfile() has chosen region 1, so the choice is replaced afterwards, by its label, as a
    // clerk picks it. The label must lead to code 3.
    w.f()->dcbRegion->setCurrentIndex(w.f()->dcbRegion->findText(QStringLiteral("Central (Uganda)")));
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    QCOMPARE(number(QStringLiteral("SELECT nRegionID FROM regfUDtls")), 3);
    // Another application is loaded in between, so what R-11 shows afterwards comes from its
    // stored code and not from a choice left in the box.
    w.search(QStringLiteral("R-12"));
    w.search(QStringLiteral("R-11"));
    QCOMPARE(w.f()->dcbRegion->currentText(), QStringLiteral("Central (Uganda)"));
}

void TestApplicantWindow::aRefusedSaveKeepsEverythingAndASecondSaveInsertsNothing()
{
    // Places in the North (region 1) are refused: the places are the last table a save writes.
    test::refuseRows(QStringLiteral("regFUBusLocDtls"), QStringLiteral("nLocId"), 1);
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("R-11"));
    w.fillProfile();
    auto* f = w.f();
    for (DetailGridSection* s : {f->bankers, f->places}) {
        f->gridMenu->activate(s->view());
        f->gridMenu->mnuAdd->trigger();
    }
    QVERIFY(w.type(f->bankers, 0, "vBankName", QStringLiteral("Bank")));
    QVERIFY(w.type(f->bankers, 0, "vBankAdd1", QStringLiteral("Street")));
    QVERIFY(w.pick(f->places, 0, "Region_Name", 2));
    QVERIFY(w.type(f->places, 0, "vLocAdd1", QStringLiteral("Main St")));
    w.click("cmdSave");
    QVERIFY(boxes.last().text.contains(QStringLiteral("refused by the test")));
    // Profile and banker were written before the place was refused. Their absence shows that the
    // whole save is one transaction and has been rolled back.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regfUDtls")), 0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFUregBank")), 0);
    QVERIFY(f->cmdSave->isEnabled());
    QCOMPARE(f->txthoAddrL1->text(), QStringLiteral("PO Box 1"));
    // The typed rows are still there as unsaved rows, so the clerk can correct the one that was
    // refused and save without typing the others again.
    QCOMPARE(f->bankers->recordset()->recordCount(), 1);
    QCOMPARE(f->places->recordset()->recordCount(), 1);

    // In another region the same save lands.
    QVERIFY(w.pick(f->places, 0, "Region_Name", 1));
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFUregBank")), 1);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUBusLocDtls")), 1);
    // The rows show their serials; saving again writes no row twice.
    QVERIFY(!f->bankers->recordset()->valueAt(0, QStringLiteral("npBankID")).isNull());
    // After the save the rows carry their serials, so a second one finds nothing new. A row still
    // taken for new would be inserted twice.
    w.edit(QStringLiteral("R-11"));
    w.click("cmdSave");
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regfUDtls")), 1);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFUregBank")), 1);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUBusLocDtls")), 1);
}

void TestApplicantWindow::rowMenuDeletesAtOnce()
{
    // The key values shared by the rows below, put into each statement in the order of its first
    // four columns.
    const QString loc = QStringLiteral("'LOC1', 101, 'R-12', 12");
    sql(QStringLiteral("INSERT INTO regTFUregBank (cpLocCode, npCtrId, vfkRefNo, npApplTypeID, vBankName, "
                       "vBankAdd1) VALUES (%1, 'Bank', 'St')")
            .arg(loc));
    sql(QStringLiteral("INSERT INTO regFUBusLocDtls (cpLocCode, npCtrId, vRefNo, nfkApplID, npSno, nLocId, "
                       "vLocAdd1) VALUES (%1, 1, 1, 'A')")
            .arg(loc));
    for (int sno : {1, 2})
        sql(QStringLiteral(
                "INSERT INTO regTFURegShareholders (cpLocCode, npCtrId, vfkRefNo, nApplTypeID, npSno, "
                "vFname, nfkQualifId, nfkCountryId, cTechDir) VALUES (%1, %2, 'P', 1, 1, 'N')")
                .arg(loc)
                .arg(sno));
    // Shareholder 2 has biodata.
    sql(QStringLiteral("INSERT INTO regPBDtls (cpLocCode, npCtrId, npSno, vfkRefNo) VALUES ('LOC1', 101, 2, "
                       "'R-12')"));
    Window w;
    test::Messages boxes;
    auto* f = w.f();
    w.search(QStringLiteral("R-12"));
    // Viewing: Add refused, Delete silent.
    f->gridMenu->activate(f->bankers->view());
    f->gridMenu->mnuAdd->trigger();
    QCOMPARE(boxes.texts(), QStringList{detailgridtext::kClickNewOrEdit});
    f->bankers->view()->setCurrentIndex(f->bankers->model()->index(0, 1));
    f->gridMenu->mnuDel->trigger();
    // The count still stands at the refusal of Add: Delete in viewing shows no box.
    QCOMPARE(boxes.count(), 1);

    w.edit(QStringLiteral("R-12"));
    // An unsaved row leaves the grid only.
    f->gridMenu->mnuAdd->trigger();
    QVERIFY(w.type(f->bankers, 1, "vBankName", QStringLiteral("New")));
    f->bankers->view()->setCurrentIndex(f->bankers->model()->index(1, 1));
    boxes.clear();
    boxes.answer(vb::Yes);
    f->gridMenu->mnuDel->trigger();
    // The plain question is enough here. The row was never stored, so there is nothing to warn
    // about beyond losing it.
    QCOMPARE(boxes.texts(), QStringList{detailgridtext::confirmDeleteOf(detailgridtext::kConfirmDelete,
                                                                        QStringLiteral("Bank Name: New"))});
    QCOMPARE(f->bankers->recordset()->recordCount(), 1);
    // Stored rows go at once, before any Save.
    for (DetailGridSection* s : {f->bankers, f->places, f->shareholders}) {
        f->gridMenu->activate(s->view());
        s->view()->setCurrentIndex(s->model()->index(0, 2));
        boxes.answer(vb::Yes);
        f->gridMenu->mnuDel->trigger();
    }
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFUregBank")), 0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUBusLocDtls")), 0);
    // The first shareholder went; the second, who has biodata, is left.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFURegShareholders")), 1);
    // The shareholder with biodata is refused and stays.
    boxes.clear();
    boxes.answer(vb::Yes);
    // Once the first shareholder is gone, the one with biodata has moved up to row 0.
    f->shareholders->view()->setCurrentIndex(f->shareholders->model()->index(0, 0));
    f->gridMenu->mnuDel->trigger();
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.last().icon, int(vb::Critical));
    QCOMPARE(f->shareholders->recordset()->recordCount(), 1);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFURegShareholders")), 1);
    // Cancel brings nothing back.
    w.click("cmdCancel");
    // The banker was deleted on the server and not only marked, so reading the file again cannot
    // bring it back.
    QCOMPARE(f->bankers->recordset()->recordCount(), 0);
}

void TestApplicantWindow::aRowMenuDeleteOverAnotherClerksChangeIsRefused_data()
{
    QTest::addColumn<QString>("theirs"); // clerk1's step on the bankers of R-12 after the window read them
    QTest::addColumn<int>("readAgain");  // the answer to the question to read again
    QTest::addColumn<QString>("said");   // the refusal's start; empty: the banker goes
    QTest::addColumn<QString>("left");   // the bankers stored afterwards
    QTest::addColumn<QString>("shown");  // the bankers the grid shows afterwards
    QTest::newRow("the banker changed meanwhile, No keeps the grid")
        << "UPDATE regTFUregBank SET vBankAdd1 = 'Their Street' WHERE vBankName = 'First'" << int(vb::No)
        << "Another user saved a row of the bankers of R-12"
        << "First|Second"
        << "First St|Second St";
    QTest::newRow("the banker changed meanwhile, Yes shows it stored")
        << "UPDATE regTFUregBank SET vBankAdd1 = 'Their Street' WHERE vBankName = 'First'" << int(vb::Yes)
        << "Another user saved a row of the bankers of R-12"
        << "First|Second"
        << "First Their Street|Second St";
    QTest::newRow("the banker deleted meanwhile, Yes shows it gone")
        << "DELETE FROM regTFUregBank WHERE vBankName = 'First'" << int(vb::Yes)
        << "Another user deleted a row of the bankers of R-12"
        << "Second"
        << "Second St";
    // The check looks at the row to be deleted and at no other. A change in a neighbouring row
    // therefore neither stops this Delete nor is shown as a conflict.
    QTest::newRow("another banker changed meanwhile")
        << "UPDATE regTFUregBank SET vBankAdd1 = 'Their Street' WHERE vBankName = 'Second'" << int(vb::No)
        << QString() << "Second"
        << "Second St";
}

// The row menu's Delete removes a stored row at once (the question says that Cancel does not bring
// it back) only while it is stored as the grid read it: another clerk's change or delete of that row
// since is refused in one box naming the rows and asking to read again, and his row stays as he
// stored it. No keeps the grid and the editing; Yes shows what is stored, in viewing.
void TestApplicantWindow::aRowMenuDeleteOverAnotherClerksChangeIsRefused()
{
    QFETCH(QString, theirs);
    QFETCH(int, readAgain);
    QFETCH(QString, said);
    QFETCH(QString, left);
    QFETCH(QString, shown);
    for (const char* name : {"First", "Second"})
        sql(QStringLiteral(
                "INSERT INTO regTFUregBank (cpLocCode, npCtrId, vfkRefNo, npApplTypeID, vBankName, "
                "vBankAdd1) VALUES ('LOC1', 101, 'R-12', 12, ?, 'St')"),
            {QString::fromLatin1(name)});
    Window w;
    test::Messages boxes;
    auto* f = w.f();
    w.edit(QStringLiteral("R-12"));
    // The Delete below acts on row 0 and the data rows speak of First, so the order is made sure
    // before the other clerk steps in.
    QCOMPARE(f->bankers->recordset()->valueAt(0, QStringLiteral("vBankName")).toString(),
             QStringLiteral("First"));
    auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
    // His step comes after the window has read the bankers; done earlier it would simply be part
    // of what the grid knows.
    sql(theirs, {}, clerk1.get());
    f->gridMenu->activate(f->bankers->view());
    f->bankers->view()->setCurrentIndex(f->bankers->model()->index(0, 2));
    boxes.clear();
    boxes.answer(vb::Yes);
    // This second answer is used only if a refusal appears. In the case without a conflict it is
    // left over, and one box is counted.
    boxes.answer(readAgain);
    f->gridMenu->mnuDel->trigger();
    QCOMPARE(boxes.records().constFirst().text,
             detailgridtext::confirmDeleteAtOnce(detailgridtext::confirmDeleteOf(
                 detailgridtext::kConfirmDelete, QStringLiteral("Bank Name: First"))));
    if (said.isEmpty()) {
        QCOMPARE(boxes.count(), 1);
    } else {
        QVERIFY2(boxes.count() == 2 && boxes.last().text.startsWith(said),
                 qPrintable(boxes.texts().join(u'|')));
        QVERIFY2(boxes.last().text.endsWith(QStringLiteral("\n\n") + readchecktext::kReadAgain),
                 qPrintable(boxes.last().text));
        QCOMPARE(boxes.last().buttons, int(vb::YesNo));
        // Save enabled stands for editing: No leaves the clerk in his session, Yes ends it with
        // the newly read file.
        QCOMPARE(f->cmdSave->isEnabled(), readAgain == vb::No);
    }
    // The server and the grid are compared apart, since after No they are meant to differ: the
    // grid still shows "First St" while the other clerk's street is what is stored.
    QStringList stored;
    QSqlQuery q(cnVEK().database());
    q.exec(QStringLiteral("SELECT vBankName FROM regTFUregBank ORDER BY vBankName"));
    while (q.next())
        stored << q.value(0).toString();
    QCOMPARE(stored.join(u'|'), left);
    QStringList onScreen;
    const Recordset* rs = f->bankers->recordset();
    for (int r = 0; r < rs->recordCount(); ++r)
        onScreen << rs->valueAt(r, QStringLiteral("vBankName")).toString().trimmed() + QLatin1Char(' ') +
                        rs->valueAt(r, QStringLiteral("vBankAdd1")).toString().trimmed();
    QCOMPARE(onScreen.join(u'|'), shown);
}

void TestApplicantWindow::aUsersRoadFromTheMainWindow()
{
    MDIVekReg main;
    main.show();
    test::Messages boxes;
    test::Dialogs dialogs;
    bool drove = false;
    // The window is modal, so the whole road has to be handed over in advance. The handler runs
    // inside the menu call further down, and what it finds is carried out through the captured
    // variables.
    dialogs.then([&](QDialog* d) -> int {
        Window w(static_cast<frmFstRegUpgrdApplicantDetails*>(d));
        auto* f = w.f();
        w.edit(QStringLiteral("R-12"));
        w.fillProfile();
        for (DetailGridSection* s : {f->bankers, f->places, f->shareholders}) {
            f->gridMenu->activate(s->view());
            f->gridMenu->mnuAdd->trigger();
        }
        w.type(f->bankers, 0, "vBankName", QStringLiteral("Bank"));
        w.type(f->bankers, 0, "vBankAdd1", QStringLiteral("Street"));
        w.type(f->places, 0, "vLocAdd1", QStringLiteral("Main St"));
        // Each button press opens a pick list, which is answered by the next handler in the queue.
        // The order of these presses and the order of the handlers queued after this block must
        // stay the same.
        f->places->model()->pressButton(0, QStringLiteral("Region_Name"), f);
        w.type(f->shareholders, 0, "vFname", QStringLiteral("Ann"));
        w.type(f->shareholders, 0, "cTechDir", QStringLiteral("Y"));
        f->shareholders->model()->pressButton(0, QStringLiteral("vProf_Qualify_Name"), f);
        f->shareholders->model()->pressButton(0, QStringLiteral("CountryName"), f);
        // Closing with Save enabled is refused.
        d->close();
        // If the window did close with Save enabled, the road ends here. The flag stays false and
        // the check after the menu call fails.
        if (!d->isVisible())
            return QDialog::Rejected;
        w.click("cmdSave");
        d->close();
        drove = true;
        return d->result();
    });
    // The pick lists, in the order the road opens them: region, qualification, country.
    for (int row : {2, 1, 1}) {
        // The row number is captured by value, as the loop variable is gone when the list opens.
        // The row set is the choice the list hands over on closing.
        dialogs.then([row](QDialog* d) -> int {
            static_cast<frmLOV*>(d)->ListOfValues1->msfLOV->setRow(row);
            d->close();
            return d->result();
        });
    }
    // Returns only when the dialog is closed. All handlers, for the window and for its three
    // lists, have to be queued before this line.
    main.menuItem(QStringLiteral("mnuTrans"), 11)->trigger();
    QVERIFY(drove);
    QVERIFY(boxes.texts().contains(QStringLiteral("Click Save/Cancel before proceeding")));
    QVERIFY2(boxes.texts().contains(t::kSaved), qPrintable(boxes.texts().join(u'|')));

    // Reopened, the search shows everything with serials.
    QStringList seen;
    dialogs.then([&](QDialog* d) -> int {
        Window w(static_cast<frmFstRegUpgrdApplicantDetails*>(d));
        w.search(QStringLiteral("R-12"));
        auto* f = w.f();
        seen << f->txthoAddrL1->text()
             << f->bankers->recordset()->valueAt(0, QStringLiteral("vBankName")).toString()
             << f->places->recordset()->valueAt(0, QStringLiteral("vLocAdd1")).toString()
             << f->shareholders->recordset()->valueAt(0, QStringLiteral("cTechDir")).toString();
        // A stored key that is not null shows that the row came from the database and did not
        // merely survive in the grid.
        for (DetailGridSection* s : {f->bankers, f->places, f->shareholders})
            seen << (s->model()->storedKey(0).isNull() ? QStringLiteral("no serial")
                                                       : QStringLiteral("serial"));
        d->close();
        return d->result();
    });
    main.menuItem(QStringLiteral("mnuTrans"), 11)->trigger();
    QCOMPARE(seen, (QStringList{QStringLiteral("PO Box 1"), QStringLiteral("Bank"), QStringLiteral("Main St"),
                                QStringLiteral("Y"), QStringLiteral("serial"), QStringLiteral("serial"),
                                QStringLiteral("serial")}));
}

void TestApplicantWindow::aRefusedProjectLeavesEveryTableAsItWasAndSerialsNeverChange()
{
    // Projects in Uganda (country 2) are refused: the projects are the last table a save writes.
    test::refuseRows(QStringLiteral("regFUFirmexp"), QStringLiteral("nLocId"), 2);
    Window w;
    test::Messages boxes;
    auto* f = w.f();
    w.edit(QStringLiteral("R-12"));
    w.fillProfile();
    QVERIFY(w.addRow(f->bankers, {{QStringLiteral("vBankName"), QStringLiteral("Bank")},
                                  {QStringLiteral("vBankAdd1"), QStringLiteral("Street")}}));
    for (const auto& [name, s] : otherGrids(f))
        QVERIFY2(w.addRow(s, completeRow(name)), qPrintable(name));
    // Second rows typed into the new-row lines; the current rows stay on the first.
    RowValues year = completeRow(QStringLiteral("dgdAnnTurnOver"));
    // The first value of the complete row is the year; the second turnover row gets another one.
    year[0].second = QStringLiteral("2002");
    QVERIFY(w.addRow(f->turnover, year));
    QVERIFY(w.addRow(f->seminars, completeRow(QStringLiteral("dgdSeminar"))));
    // The code is written directly, without the list: 2 is Uganda, which the database refuses for
    // projects.
    QVERIFY(f->firmExp->model()->writeValue(0, QStringLiteral("nLocId"), 2));
    // The second rows of turnover and seminars are now not the current ones. The save must collect
    // pending rows by their state and not only the one under the cursor.
    for (const auto& [name, s] : otherGrids(f))
        s->view()->setCurrentIndex(s->model()->index(0, 0));

    const QStringList tables{QStringLiteral("regfUDtls"),
                             QStringLiteral("regTFUregBank"),
                             QStringLiteral("regTFURegShareholders"),
                             QStringLiteral("regFUBusLocDtls"),
                             QStringLiteral("regFUFinStatus"),
                             QStringLiteral("regFUFAssets"),
                             QStringLiteral("regFUOffNService"),
                             QStringLiteral("regFUStaff"),
                             QStringLiteral("regFUEquip"),
                             QStringLiteral("regFUReferees"),
                             QStringLiteral("regFUSemDtls"),
                             QStringLiteral("regFUFirmexp")};
    const auto counts = [&tables] {
        QStringList out;
        for (const QString& t : tables)
            out << QString::number(number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)));
        return out.join(u' ');
    };
    boxes.clear();
    w.click("cmdSave");
    QVERIFY2(boxes.last().text.contains(QStringLiteral("refused by the test")),
             qPrintable(boxes.last().text));
    // Twelve zeros, one for each table in the order of the list above: eleven tables were written
    // or passed before the project was refused, and none of them kept a row.
    QCOMPARE(counts(), QStringLiteral("0 0 0 0 0 0 0 0 0 0 0 0"));
    QVERIFY(f->cmdSave->isEnabled());
    QCOMPARE(f->turnover->recordset()->recordCount(), 2);
    QCOMPARE(f->firmExp->recordset()->valueAt(0, QStringLiteral("nLocId")).toLongLong(), 2);

    // In Kenya the same save lands: every row once.
    QVERIFY(f->firmExp->model()->writeValue(0, QStringLiteral("nLocId"), 1));
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    // In the order of the table list: one profile, one banker, no shareholder, no place, two
    // turnovers, one asset, one office row, one staff member, two rows of equipment, one referee,
    // two seminars, one project. Plant and safety gear share the equipment table, hence its two
    // rows from two grids.
    QCOMPARE(counts(), QStringLiteral("1 1 0 0 2 1 1 1 2 1 2 1"));
    // The office table is not listed, because its rows have no serial to follow; its row count
    // above covers it.
    const QList<std::pair<QString, QString>> serials{
        {QStringLiteral("regFUFinStatus"), QStringLiteral("npSno")},
        {QStringLiteral("regFUFAssets"), QStringLiteral("npSno")},
        {QStringLiteral("regFUStaff"), QStringLiteral("npSno")},
        {QStringLiteral("regFUEquip"), QStringLiteral("npSNo")},
        {QStringLiteral("regFUReferees"), QStringLiteral("npSno")},
        {QStringLiteral("regFUSemDtls"), QStringLiteral("npSno")},
        {QStringLiteral("regFUFirmexp"), QStringLiteral("npProjSno")}};
    QStringList before;
    for (const auto& [table, serial] : serials)
        before << serialsOf(table, serial);
    // Keys and audit values are on every row.
    QCOMPARE(number(QStringLiteral(
                 "SELECT COUNT(*) FROM regFUFinStatus WHERE cpLocCode = 'LOC1' AND npCtrId = 101 "
                 "AND vfkRefNo = 'R-12' AND nfkApplId = 12 AND vfkUserId IS NOT NULL "
                 "AND dLast_Update_date IS NOT NULL")),
             2);

    // Saved again, with a change on every tab, no row is added and no serial moves.
    w.edit(QStringLiteral("R-12"));
    // "7" is written into each grid because it suits a text field as well as a number such as
    // nRooms, so one value serves for all.
    for (const auto& [name, s] : otherGrids(f)) {
        const QString field = name == QLatin1String("dgdSeminar")           ? QStringLiteral("vSemTheme")
                              : name == QLatin1String("dgdReferee")         ? QStringLiteral("vRefName")
                              : name == QLatin1String("dgdFixedAsset")      ? QStringLiteral("vAssetName")
                              : name == QLatin1String("dgdStaffQlf")        ? QStringLiteral("vStaffName")
                              : name == QLatin1String("dgdFirmExp")         ? QStringLiteral("vProjName")
                              : name == QLatin1String("dgdOffcSerFacility") ? QStringLiteral("nRooms")
                                                                            : QStringLiteral("vRemarks");
        QVERIFY2(s->model()->writeValue(0, field, QStringLiteral("7")), qPrintable(name));
    }
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    QCOMPARE(counts(), QStringLiteral("1 1 0 0 2 1 1 1 2 1 2 1"));
    QStringList after;
    for (const auto& [table, serial] : serials)
        after << serialsOf(table, serial);
    // Equal serials after a change in each grid mean that the rows were updated in place. Deleting
    // and inserting them again would have kept the counts and moved the serials.
    QCOMPARE(after, before);
    QCOMPARE(sql(QStringLiteral("SELECT vProjName FROM regFUFirmexp")).toString(), QStringLiteral("7"));
}

void TestApplicantWindow::saveChecksEveryPendingRowOfEveryTab()
{
    Window w;
    test::Messages boxes;
    auto* f = w.f();
    w.edit(QStringLiteral("R-12"));
    w.fillProfile();
    QVERIFY(w.addRow(f->turnover, completeRow(QStringLiteral("dgdAnnTurnOver"))));
    // A project without its dates, and a second one complete; the first is not the current row.
    RowValues undated = completeRow(QStringLiteral("dgdFirmExp"));
    // The two dates are the last values of the complete project row, so taking two off leaves it
    // without either.
    undated.removeLast();
    undated.removeLast();
    QVERIFY(w.addRow(f->firmExp, undated));
    QVERIFY(w.addRow(f->firmExp, completeRow(QStringLiteral("dgdFirmExp"))));
    // The cursor is put on the complete project. The faulty one at row 0 must be found although it
    // is not the current row.
    f->firmExp->view()->setCurrentIndex(f->firmExp->model()->index(1, 1));
    f->SSTabEvalInspAppDetails->setCurrentIndex(0);
    boxes.clear();
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{sectiontext::kStartedBlank});
    QCOMPARE(f->SSTabEvalInspAppDetails->currentIndex(), 5);
    QCOMPARE(f->firmExp->view()->currentIndex().row(), 0);
    // The turnover row was complete, and still nothing of it is stored: the rows are checked
    // before the first table is written.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUFinStatus")), 0);
    QVERIFY(f->cmdSave->isEnabled());
    // Dated, both projects are stored.
    QVERIFY(f->firmExp->model()->writeValue(0, QStringLiteral("dProjStdate"), QDate(2018, 2, 1)));
    boxes.clear();
    w.click("cmdSave");
    // With the start date in place, the same row is stopped for the next thing it lacks, the
    // completion date.
    QCOMPARE(boxes.texts(), QStringList{sectiontext::kCompletedBlank});
    QVERIFY(f->firmExp->model()->writeValue(0, QStringLiteral("dProjendate"), QStringLiteral("01/03/2019")));
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUFirmexp")), 2);
    // The date was given as text, 01/03/2019, and is stored as 1 March: the day comes first.
    QCOMPARE(toDate(sql(QStringLiteral("SELECT MIN(dProjendate) FROM regFUFirmexp"))), QDate(2019, 3, 1));
}

void TestApplicantWindow::rowMenuDeleteKindsOfTheOtherTabs()
{
    const QString k = QStringLiteral("'LOC1', 101, 'R-12', 12");
    for (int i = 1; i <= 2; ++i) {
        sql(QStringLiteral("INSERT INTO regFUFinStatus (cpLocCode, npCtrId, vfkRefNo, nfkApplId, nYearDate, "
                           "nTurnOver) VALUES (%1, %2, 10)")
                .arg(k)
                .arg(2000 + i));
        sql(QStringLiteral(
                "INSERT INTO regFUFAssets (cpLocCode, npCtrId, vfkRefNo, nfkApplID, vAssetName, nAssetVal, "
                "vDocDtls) VALUES (%1, 'Asset %2', 5, 'Doc')")
                .arg(k)
                .arg(i));
        sql(QStringLiteral(
                "INSERT INTO regFUOffNService (cpLocCode, npCtrId, vfkRefNo, nfkApplId, nCritGrpDtlID, "
                "nSize, nRooms) VALUES (%1, %2, 1, 1)")
                .arg(k)
                .arg(500 + i));
        sql(QStringLiteral(
                "INSERT INTO regFUStaff (cpLocCode, npCtrId, vfkRefNo, nfkApplID, npSno, vStaffName) "
                "VALUES (%1, %2, 'Staff')")
                .arg(k)
                .arg(i));
        sql(QStringLiteral("INSERT INTO regFUReferees (cpLocCode, npCtrID, vfkRefNo, nfkApplId, vRefName, "
                           "nfkClassID) VALUES (%1, 'Ref', 3)")
                .arg(k));
        sql(QStringLiteral(
                "INSERT INTO regFUFirmexp (cpLocCode, npCtrId, vpRefNo, nfkApplId, npProjSno, vProjName) "
                "VALUES (%1, %2, 'Dam')")
                .arg(k)
                .arg(i));
    }
    for (int i = 1; i <= 3; ++i)
        sql(QStringLiteral(
                "INSERT INTO regFUSemDtls (cpLocCode, npCtrId, vfkRefNo, nfkApplId, vSemTheme, nSemYear, "
                "vSemOrg) VALUES (%1, 'Theme %2', 2010, 'Org')")
                .arg(k)
                .arg(i));
    // The pairs are serial and item. Item 601 shows in the plant grid and 701 in the safety gear
    // grid, though both lie in one table, so each grid sees two of the four rows.
    for (const auto& [sno, item] : QList<std::pair<int, int>>{{1, 601}, {2, 701}, {3, 601}, {4, 701}})
        sql(QStringLiteral(
                "INSERT INTO regFUEquip (cpLocCode, npctrid, vfkRefNo, nfkApplId, npSNo, nCritGrpDtlID, "
                "nQty) VALUES (%1, %2, %3, 1)")
                .arg(k)
                .arg(sno)
                .arg(item));
    Window w;
    test::Messages boxes;
    auto* f = w.f();
    w.edit(QStringLiteral("R-12"));
    // A seminar typed and another changed stay unsaved when a third is deleted.
    QVERIFY(w.addRow(f->seminars, completeRow(QStringLiteral("dgdSeminar"))));
    // Row 1 is changed and a further seminar was typed, while the Delete below goes to row 0. Both
    // unsaved rows must stay out of the database when that deletion is sent.
    QVERIFY(f->seminars->model()->writeValue(1, QStringLiteral("vSemTheme"), QStringLiteral("Changed")));

    struct Kind
    {
        DetailGridSection* grid;
        QString table;
        // The numbers follow from the rows above. Two stored rows leave 1 where the deletion goes
        // at once, and still 2 for fixed assets, whose deletion waits for Save. The equipment
        // falls from 4 to 3 with the plant and to 2 with the safety gear, so the order of this
        // list matters. Three seminars leave 2.
        int left; // rows of the table after the delete, before any Save
    };
    const QList<Kind> kinds{{f->turnover, QStringLiteral("regFUFinStatus"), 1},
                            {f->fixedAssets, QStringLiteral("regFUFAssets"), 2},
                            {f->office, QStringLiteral("regFUOffNService"), 1},
                            {f->staff, QStringLiteral("regFUStaff"), 1},
                            {f->plant, QStringLiteral("regFUEquip"), 3},
                            {f->safetyGear, QStringLiteral("regFUEquip"), 2},
                            {f->referees, QStringLiteral("regFUReferees"), 1},
                            {f->seminars, QStringLiteral("regFUSemDtls"), 2},
                            {f->firmExp, QStringLiteral("regFUFirmexp"), 1}};
    for (const Kind& kind : kinds) {
        const int shown = kind.grid->recordset()->recordCount();
        f->gridMenu->activate(kind.grid->view());
        kind.grid->view()->setCurrentIndex(kind.grid->model()->index(0, 0));
        boxes.clear();
        boxes.answer(vb::Yes);
        // A grid whose deletions wait for Save asks the plain question.
        const bool atOnce = kind.grid->model()->deleteKind() == GridModel::DeleteKind::AtOnce;
        // Taken before the deletion, because afterwards row 0 is a different row or none.
        const QString named =
            detailgridtext::confirmDeleteOf(detailgridtext::kConfirmDelete, kind.grid->model()->rowName(0));
        QVERIFY(!kind.grid->model()->rowName(0).isEmpty());
        f->gridMenu->mnuDel->trigger();
        QCOMPARE(boxes.texts(), QStringList{atOnce ? detailgridtext::confirmDeleteAtOnce(named) : named});
        // The row leaves the grid in both cases. Only the table's count tells a deletion that has
        // been sent from one that waits for Save.
        QCOMPARE(kind.grid->recordset()->recordCount(), shown - 1);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kind.table)), kind.left);
    }
    // The seminar delete sent that deletion only.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUSemDtls WHERE vSemTheme = 'Changed'")), 0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUSemDtls WHERE vSemTheme = 'Safety'")), 0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUSemDtls WHERE vSemTheme = 'Theme 1'")), 0);
    // Cancel brings the fixed asset back ...
    w.click("cmdCancel");
    QCOMPARE(f->fixedAssets->recordset()->recordCount(), 2);
    // The two seminars left are the stored ones; the typed one is gone with Cancel, and the
    // deleted one does not come back.
    QCOMPARE(f->seminars->recordset()->recordCount(), 2);
    // ... and Save deletes it.
    w.edit(QStringLiteral("R-12"));
    f->gridMenu->activate(f->fixedAssets->view());
    f->fixedAssets->view()->setCurrentIndex(f->fixedAssets->model()->index(1, 0));
    boxes.answer(vb::Yes);
    f->gridMenu->mnuDel->trigger();
    // The deletion is only marked, so both assets are still on the server until Save.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUFAssets")), 2);
    // No profile is stored for this file, so without these values Save would stop at the profile
    // and the deletion would not be sent.
    w.fillProfile();
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    QCOMPARE(sql(QStringLiteral("SELECT vAssetName FROM regFUFAssets")).toString(),
             QStringLiteral("Asset 1"));

    // A first registration has no projects: Add and Delete say so.
    w.edit(QStringLiteral("R-11"));
    boxes.clear();
    f->gridMenu->activate(f->firmExp->view());
    f->gridMenu->mnuAdd->trigger();
    f->gridMenu->mnuDel->trigger();
    // One box for Add and one for Delete, both with the reason. No question is asked first, since
    // there is nothing the clerk could confirm.
    QCOMPARE(boxes.texts(), (QStringList{sectiontext::kUpgradingOnly, sectiontext::kUpgradingOnly}));
    QVERIFY(!f->firmExp->model()->allowAddNew());
}

void TestApplicantWindow::aFullUpgradingFileOnSixTabs()
{
    sql(QStringLiteral(
        "INSERT INTO regContrTypes (npTypeId, vTypeDesc) VALUES (1, 'Building'), (2, 'Civil')"));
    // R-12 becomes a contractor of type 1. The position Foreman below belongs to type 2 and so
    // must be missing from its list.
    sql(QStringLiteral("UPDATE regProcessing SET nTypeId = 1 WHERE vCtrRefNo = 'R-12'"));
    // A position of another type is never offered.
    sql(QStringLiteral(
        "INSERT INTO regCritGrpDtl (npCritDtlID, nfkCritGrpId, vCritDetlDesc, nfkTypeID, cpLocCode) "
        "VALUES (342, 34, 'Foreman', 2, 'LOC1')"));
    MDIVekReg main;
    main.show();
    test::Messages boxes;
    test::Dialogs dialogs;
    QStringList offered;
    bool drove = false;
    dialogs.then([&](QDialog* d) -> int {
        Window w(static_cast<frmFstRegUpgrdApplicantDetails*>(d));
        auto* f = w.f();
        w.edit(QStringLiteral("R-12"));
        w.fillProfile();
        // Every grid gets a row: button cells through their lists, the rest typed.
        for (const auto& [name, s] : otherGrids(f)) {
            f->SSTabEvalInspAppDetails->setCurrentWidget(s->view()->parentWidget());
            RowValues typed;
            QStringList buttons;
            // The values of a complete row are divided by how a clerk enters them. A column with a
            // pick list is filled through its button. A hidden column, such as a code, is left
            // out, because the choice in the list has to fill it.
            for (const auto& [field, value] : completeRow(name)) {
                const int column = s->model()->columnOfField(field);
                if (column >= 0 && s->model()->buttonKind(column) == EditableDetailGrid::ButtonKind::PickList)
                    buttons << field;
                else if (column < 0 || !s->model()->isColumnHidden(column))
                    typed << std::pair{field, value};
            }
            f->gridMenu->activate(s->view());
            f->gridMenu->mnuAdd->trigger();
            for (const auto& [field, value] : typed)
                w.type(s, 0, qPrintable(field), value);
            for (const QString& field : buttons)
                s->model()->pressButton(0, field, f);
        }
        // Pictures of the six tabs, for a look, when asked for.
        const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR");
        // The condition holds the switch as well: without a folder the loop does not run at all.
        for (int tab = 0; !shots.isEmpty() && tab < f->SSTabEvalInspAppDetails->count(); ++tab) {
            f->SSTabEvalInspAppDetails->setCurrentIndex(tab);
            d->grab().save(shots + QStringLiteral("/frmFstRegUpgrdApplicantDetails-tab%1.png").arg(tab));
        }
        w.click("cmdSave");
        d->close();
        drove = !d->isVisible();
        return d->result();
    });
    // The lists in the order the road opens them: establishment; nationality, qualification,
    // position; plant; safety gear; class; country and two classes.
    for (const char* choice : {"Office", "Kenya", "Engineer", "Site Agent", "Crane", "Helmet", "Class C",
                               "Kenya", "Class C", "Class C"}) {
        // Ten handlers in the order of the presses, each picking the row that holds its text. The
        // rows offered are gathered over all ten lists, so the later check on Foreman covers the
        // list of positions too.
        pickByText(dialogs, QString::fromLatin1(choice), &offered);
    }
    main.menuItem(QStringLiteral("mnuTrans"), 11)->trigger();
    QVERIFY2(boxes.texts().contains(t::kSaved), qPrintable(boxes.texts().join(u'|')));
    QVERIFY(drove);
    QVERIFY(offered.contains(QStringLiteral("Site Agent")));
    QVERIFY(!offered.contains(QStringLiteral("Foreman")));

    // Reopened, every tab shows its row with its serial and its descriptions.
    QStringList seen;
    dialogs.then([&](QDialog* d) -> int {
        Window w(static_cast<frmFstRegUpgrdApplicantDetails*>(d));
        w.search(QStringLiteral("R-12"));
        for (const auto& [name, s] : otherGrids(w.f())) {
            const Recordset* rs = s->recordset();
            seen << QStringLiteral("%1:%2").arg(name).arg(rs->recordCount());
            if (rs->recordCount() == 0)
                continue;
            // An office row has no serial, so its missing stored key says nothing. It is counted
            // as stored because it was read back from the database.
            if (!s->model()->storedKey(0).isNull() || s == w.f()->office)
                seen.last() += QStringLiteral(" stored");
            // The grids have different columns, so a description is added only where the recordset
            // knows the field. Plant gives "Crane" alone, staff gives a position and a country.
            for (const QString& f : {QStringLiteral("vCritDetlDesc"), QStringLiteral("CountryName"),
                                     QStringLiteral("vClassDesc"), QStringLiteral("sConsClass")})
                if (rs->fieldIndex(f) >= 0)
                    seen.last() += QLatin1Char(' ') + rs->valueAt(0, f).toString();
        }
        d->close();
        return d->result();
    });
    main.menuItem(QStringLiteral("mnuTrans"), 11)->trigger();
    QCOMPARE(seen,
             (QStringList{
                 QStringLiteral("dgdAnnTurnOver:1 stored"), QStringLiteral("dgdFixedAsset:1 stored"),
                 QStringLiteral("dgdOffcSerFacility:1 stored Office"),
                 QStringLiteral("dgdStaffQlf:1 stored Site Agent Kenya"),
                 QStringLiteral("dgdPlant:1 stored Crane"), QStringLiteral("dgdSafetyGear:1 stored Helmet"),
                 QStringLiteral("dgdReferee:1 stored Class C"), QStringLiteral("dgdSeminar:1 stored"),
                 QStringLiteral("dgdFirmExp:1 stored Kenya Class C")}));

    // Reopened once more: both prints preview the forms of this file, the contractor's
    // applications are listed, and Delete empties every table of the file.
    QList<QPointer<QWidget>> previews;
    QStringList pdfs;
    // Takes the previews in place of the screen. lastDocument() gives only the latest report, so
    // each one is written to a file as soon as its preview comes; the next print would replace it.
    // The path uses the number of previews so far, which gives each file its own name.
    crptVekReg::setPreviewHost([&](QWidget* preview, bool) {
        previews.append(preview);
        const QString path = test::reportPdfPath(test::privateFolder(),
                                                 QStringLiteral("applicant-road-%1").arg(previews.size()));
        QString why;
        if (mainReportControl().lastDocument().writePdf(path, &why))
            pdfs.append(path);
    });
    test::PreviewsClosedAtEnd restore{previews};
    const AppDetailKey key{QStringLiteral("LOC1"), 101, QStringLiteral("R-12"), 12, 1};
    // The firm's review at another location, so that its applications can be listed.
    addApplication(101, 2, QStringLiteral("R-15B"), 15, QStringLiteral("LOC2"),
                   QStringLiteral("Upgrade Firm"));
    QList<qint64> beforeDelete;
    QStringList listed;
    dialogs.then([&](QDialog* d) -> int {
        Window w(static_cast<frmFstRegUpgrdApplicantDetails*>(d));
        w.search(QStringLiteral("R-12"));
        // Two buttons bring four previews: the questionnaire and letter for the referee, and the
        // recommendation forms of the client and the consultant.
        w.click("cmdRefereePrint");
        w.click("cmdRefFrm");
        w.click("cmdMultiReg");
        // Counted before Delete, as proof that there was a file to remove; the zeros afterwards
        // would mean little without it.
        beforeDelete = fileCounts(key);
        boxes.answer(vb::Yes);
        w.click("cmdDelete");
        d->close();
        return d->result();
    });
    // Queued second, because this list is opened by the first handler from within the window. A
    // dialog of another kind is turned away, and the missing rows then fail the comparison.
    dialogs.then([&](QDialog* d) -> int {
        auto* list = qobject_cast<frmMultiAppl*>(d);
        if (!list)
            return int(QDialog::Rejected);
        QAbstractItemModel* m = list->dgdMultiAppl->model();
        for (int r = 0; r < m->rowCount(); ++r)
            listed << m->index(r, 0).data().toString();
        const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            d->grab().save(shots + QStringLiteral("/frmMultiAppl.png"));
        return int(QDialog::Accepted);
    });
    boxes.clear();
    main.menuItem(QStringLiteral("mnuTrans"), 11)->trigger();
    // The list goes by contractor and not by location, so the review kept at LOC2 appears next to
    // the clerk's own application.
    QCOMPARE(listed, (QStringList{QStringLiteral("R-12"), QStringLiteral("R-15B")}));
    QCOMPARE(previews.size(), 4);
    QCOMPARE(pdfs.size(), 4);
    // The previews open from the last form of each series to the first, so that the first is in
    // front: referee questionnaire, referee letter, client's and consultant's recommendation.
    const QStringList forms = {"Bob", "Bob", "City", "Engineers Ltd"};
    for (int i = 0; i < pdfs.size(); ++i) {
        // The text is squeezed before the search, so that spacing in the page layout does not hide
        // a name.
        const QString text = test::squeezed(test::pdfText(pdfs.at(i)));
        for (const QString& wanted : {QStringLiteral("Upgrade Firm"), QStringLiteral("R-12"), forms.at(i)})
            QVERIFY2(text.contains(wanted),
                     qPrintable(QStringLiteral("%1 in form %2: %3").arg(wanted).arg(i + 1).arg(text)));
    }
    QVERIFY2(test::pdfText(pdfs.at(3)).contains(QStringLiteral("Bridge")),
             "the project on the consultant's form");
    QCOMPARE(boxes.texts(), (QStringList{detailgridtext::kConfirmDelete, t::kDeleted}));
    QCOMPARE(beforeDelete.at(0), 1);
    // The twelve tables of the file are empty.
    QCOMPARE(fileCounts(key), QList<qint64>(12, 0));
    // Delete removes the details and leaves the applications themselves: both of contractor 101
    // are still registered.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regProcessing WHERE npCtrId = 101")), 2);
}

void TestApplicantWindow::rowMenuByModeAndAction_data()
{
    QTest::addColumn<QString>("mode");      // the window's events before the menu: view, edit, new
    QTest::addColumn<QString>("ref");       // the application the window is bound to
    QTest::addColumn<QString>("grid");      // the grid the menu acts on
    QTest::addColumn<QString>("action");    // add, delete (the first row), delete-typed, delete-empty
    QTest::addColumn<int>("answer");        // the answer to a question box
    QTest::addColumn<QStringList>("boxes"); // the boxes shown; "critical" stands for any error box
    QTest::addColumn<int>("shown");         // rows the grid shows after the action
    QTest::addColumn<int>("stored");        // rows of the grid's table for the application, before Save
    QTest::addColumn<bool>("newLine");      // the grid offers its new-row line

    const QStringList none;
    // A stored row goes at once: the question says that Cancel does not bring it back.
    const QStringList confirm{detailgridtext::confirmDeleteAtOnce(detailgridtext::kConfirmDelete)};
    const QStringList confirmNew{detailgridtext::kConfirmDelete};
    const QStringList enter{detailgridtext::kClickNewOrEdit};
    const QStringList upgradingOnly{sectiontext::kUpgradingOnly};
    const int yes = vb::Yes;
    const int no = vb::No;
    // clang-format off
    QTest::newRow("viewing: Add refused")          << "view" << "R-12" << "bankers" << "add"    << yes << enter   << 1 << 1 << false;
    QTest::newRow("viewing: Delete silent")        << "view" << "R-12" << "bankers" << "delete" << yes << none    << 1 << 1 << false;
    QTest::newRow("viewing: projects, Delete silent") << "view" << "R-12" << "firmExp" << "delete" << yes << none << 1 << 1 << false;
    QTest::newRow("editing: Add opens the new-row line") << "edit" << "R-12" << "bankers" << "add" << yes << none << 1 << 1 << true;
    QTest::newRow("editing: stored row, Yes, goes at once") << "edit" << "R-12" << "bankers" << "delete" << yes << confirm << 0 << 0 << false;
    QTest::newRow("editing: stored row, No, stays") << "edit" << "R-12" << "bankers" << "delete" << no << confirm << 1 << 1 << false;
    // One row remains in the grid and in the table, the stored one. The new-row line stays, since
    // it was Add that opened it and the Delete did not end the session.
    QTest::newRow("editing: unsaved row leaves the grid only") << "edit" << "R-12" << "bankers" << "delete-typed" << yes << confirmNew << 1 << 1 << true;
    QTest::newRow("editing: empty grid")           << "edit" << "R-12" << "places"  << "delete-empty" << yes << QStringList{detailgridtext::kNoRecordsToDelete} << 0 << 0 << false;
    QTest::newRow("editing: a place goes at once") << "edit" << "R-11" << "places"  << "delete" << yes << confirm << 0 << 0 << false;
    QTest::newRow("editing: shareholder without biodata goes") << "edit" << "R-12" << "shareholders" << "delete" << yes << confirm << 0 << 0 << false;
    // Two boxes in turn: the question, answered Yes, and then the refusal, whose exact words come
    // from elsewhere and are therefore written as "critical".
    QTest::newRow("editing: shareholder with biodata refused") << "edit" << "R-11" << "shareholders" << "delete" << yes << (QStringList{confirm.constFirst(), QStringLiteral("critical")}) << 1 << 1 << false;
    QTest::newRow("editing upgrading: projects Add") << "edit" << "R-12" << "firmExp" << "add" << yes << none << 1 << 1 << true;
    QTest::newRow("editing upgrading: projects Delete") << "edit" << "R-12" << "firmExp" << "delete" << yes << confirm << 0 << 0 << false;
    QTest::newRow("editing first registration: projects Add refused") << "edit" << "R-11" << "firmExp" << "add" << yes << upgradingOnly << 1 << 1 << false;
    QTest::newRow("editing first registration: projects Delete refused") << "edit" << "R-11" << "firmExp" << "delete" << yes << upgradingOnly << 1 << 1 << false;
    QTest::newRow("new then search: Add")          << "new"  << "R-11" << "bankers" << "add"    << yes << none    << 1 << 1 << true;
    // The bankers of a file reached through New are locked for typing until Add, yet the menu's
    // Delete already works on a stored row.
    QTest::newRow("new then search: stored row goes") << "new" << "R-11" << "bankers" << "delete" << yes << confirm << 0 << 0 << false;
    // clang-format on
}

void TestApplicantWindow::rowMenuByModeAndAction()
{
    QFETCH(QString, mode);
    QFETCH(QString, ref);
    QFETCH(QString, grid);
    QFETCH(QString, action);
    QFETCH(int, answer);
    QFETCH(QStringList, boxes);
    QFETCH(int, shown);
    QFETCH(int, stored);
    QFETCH(bool, newLine);

    // One stored banker, place, shareholder and project for each of R-11 (first registration) and
    // R-12 (upgrading); R-12 has no place, and R-11's shareholder has biodata.
    for (const auto& [ctr, ref1, type] : QList<std::tuple<int, QString, int>>{
             {100, QStringLiteral("R-11"), 11}, {101, QStringLiteral("R-12"), 12}}) {
        // The start of each VALUES list, with the keys of the file. The contractor's number less
        // 99 serves as serial, 1 for R-11 and 2 for R-12, so no serial is used twice across the
        // two files.
        const QString k = QStringLiteral("'LOC1', %1, '%2', %3").arg(ctr).arg(ref1).arg(type);
        sql(QStringLiteral(
                "INSERT INTO regTFUregBank (cpLocCode, npCtrId, vfkRefNo, npApplTypeID, vBankName, "
                "vBankAdd1) VALUES (%1, 'Bank', 'St')")
                .arg(k));
        if (ctr == 100)
            sql(QStringLiteral("INSERT INTO regFUBusLocDtls (cpLocCode, npCtrId, vRefNo, nfkApplID, npSno, "
                               "nLocId, vLocAdd1) VALUES (%1, 1, 1, 'A')")
                    .arg(k));
        sql(QStringLiteral(
                "INSERT INTO regTFURegShareholders (cpLocCode, npCtrId, vfkRefNo, nApplTypeID, npSno, "
                "vFname, nfkQualifId, nfkCountryId, cTechDir) VALUES (%1, %2, 'P', 1, 1, 'N')")
                .arg(k)
                .arg(ctr - 99));
        sql(QStringLiteral("INSERT INTO regFUFirmexp (cpLocCode, npCtrId, vpRefNo, nfkApplId, npProjSno, "
                           "vProjName) VALUES (%1, %2, 'Dam')")
                .arg(k)
                .arg(ctr - 99));
    }
    // Contractor 100 with serial 1 is the shareholder of R-11, by the rule above. This row is what
    // makes the deletion of that shareholder fail.
    sql(QStringLiteral("INSERT INTO regPBDtls (cpLocCode, npCtrId, npSno, vfkRefNo) VALUES ('LOC1', 100, 1, "
                       "'R-11')"));

    Window w;
    test::Messages box;
    auto* f = w.f();
    if (mode == QLatin1String("view")) {
        w.search(ref);
    } else if (mode == QLatin1String("edit")) {
        w.edit(ref);
    } else {
        w.click("cmdNew");
        w.search(ref);
    }
    const QHash<QString, std::pair<DetailGridSection*, QString>> grids{
        {QStringLiteral("bankers"), {f->bankers, QStringLiteral("regTFUregBank")}},
        {QStringLiteral("places"), {f->places, QStringLiteral("regFUBusLocDtls")}},
        {QStringLiteral("shareholders"), {f->shareholders, QStringLiteral("regTFURegShareholders")}},
        {QStringLiteral("firmExp"), {f->firmExp, QStringLiteral("regFUFirmexp")}}};
    QVERIFY(grids.contains(grid));
    const auto [s, table] = grids.value(grid);
    // The tables name the column of the reference differently, so the counts below need the right
    // one for each.
    const QString refColumn = table == QLatin1String("regFUBusLocDtls") ? QStringLiteral("vRefNo")
                              : table == QLatin1String("regFUFirmexp")  ? QStringLiteral("vpRefNo")
                                                                        : QStringLiteral("vfkRefNo");
    f->gridMenu->activate(s->view());
    if (action == QLatin1String("delete-typed")) {
        // A row added and typed, then deleted before any Save.
        f->gridMenu->mnuAdd->trigger();
        QVERIFY(w.type(s, 1, "vBankName", QStringLiteral("New")));
        QCOMPARE(s->recordset()->recordCount(), 2);
        s->view()->setCurrentIndex(s->model()->index(1, 1));
    } else if (action != QLatin1String("add")) {
        // Makes sure of the starting point, so that a wrong count after the action cannot come
        // from a wrong count before it.
        QCOMPARE(s->recordset()->recordCount(), action == QLatin1String("delete-empty") ? 0 : 1);
        s->view()->setCurrentIndex(s->model()->index(0, 1));
    }
    box.clear();
    box.answer(answer);
    // Read before the action, as the row may be gone afterwards. It is empty where no row is
    // current, and then nothing is looked for in the question.
    const QString name = s->model()->rowName(s->view()->currentRecord());
    if (action == QLatin1String("add"))
        f->gridMenu->mnuAdd->trigger();
    else
        f->gridMenu->mnuDel->trigger();

    // The question names the row it deletes (tst_rowmenupointed checks which); its other words are
    // the table's.
    QStringList seen;
    // Brings the real boxes to the form used in the data table. The name of the row is checked and
    // cut out of a question. An error box whose text the data row does not list becomes
    // "critical", while one listed by its text keeps it, so that a wrong message still fails.
    for (const auto& r : box.records()) {
        QString text = r.text;
        if (r.buttons == int(vb::YesNo) && !name.isEmpty()) {
            QVERIFY2(text.contains(name), qPrintable(text));
            text.remove(QStringLiteral("\n\n") + name);
        }
        seen << (r.icon == int(vb::Critical) && text != detailgridtext::kNoRecordsToDelete &&
                         !boxes.contains(text)
                     ? QStringLiteral("critical")
                     : text);
    }
    QCOMPARE(seen, boxes);
    QCOMPARE(s->recordset()->recordCount(), shown);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = '%3'").arg(table, refColumn, ref)),
             stored);
    QCOMPARE(s->model()->allowAddNew(), newLine);
    // The other application's rows are never touched.
    const QString other = ref == QLatin1String("R-11") ? QStringLiteral("R-12") : QStringLiteral("R-11");
    // R-11 has one place and R-12 has none; in the other three tables each file has one row.
    const int otherRows =
        table == QLatin1String("regFUBusLocDtls") ? (other == QLatin1String("R-11") ? 1 : 0) : 1;
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = '%3'").arg(table, refColumn, other)),
             otherRows);
}

// A key-staff row without its nationality, the name cell open and emptied: the close box is
// refused with its own text only, and Cancel, pressed and released as the mouse does it (the
// events between them handled), drops the edit without a word and stores nothing.
void TestApplicantWindow::cancelAbandonsAnEditWhoseGridRowIsRefused()
{
    Window w;
    test::Messages boxes;
    auto* f = w.f();
    // Focus decides when a cell editor closes, and a window that is not active gives none, so the
    // test waits for it.
    QVERIFY(QTest::qWaitForWindowActive(f, test::kWaitMs));
    w.edit(QStringLiteral("R-12"));
    f->SSTabEvalInspAppDetails->setCurrentWidget(f->staff->view()->parentWidget());
    QVERIFY(w.addRow(f->staff, {{QStringLiteral("vStaffName"), QStringLiteral("Ann")}}));
    // The row lacks its nationality, so leaving it or saving it would be refused. That makes it a
    // trap for a Cancel that first tried to commit the row.
    QCOMPARE(f->staff->model()->rowRefusal(0)->text, sectiontext::kNationality);
    DetailGridView* grid = f->staff->view();
    grid->setFocus();
    const QModelIndex name =
        f->staff->model()->index(0, f->staff->model()->columnOfField(QStringLiteral("vStaffName")));
    grid->setCurrentIndex(name);
    grid->edit(name);
    QWidget* editor = grid->openEditor();
    QVERIFY(editor);
    // Select all and delete: the editor is open over an emptied name, a second thing that would be
    // refused if the edit were committed.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);

    boxes.clear();
    QVERIFY(!f->close());
    // One text only. The blank name and the missing nationality must not bring boxes of their own
    // when the window is merely asked to close.
    QCOMPARE(boxes.texts(), QStringList{editguardtext::kCloseRefused});
    QVERIFY(f->cmdSave->isEnabled());

    boxes.clear();
    // Pressing the button moves the focus out of the cell, and its click comes only with the
    // release. The events between are handled so that a refusal set off by the loss of focus would
    // appear here and be recorded.
    QTest::mousePress(f->cmdCancel, Qt::LeftButton);
    QCoreApplication::processEvents();
    QTest::mouseRelease(f->cmdCancel, Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(w.commandButtons(), QStringLiteral("11100"));
    QCOMPARE(f->staff->recordset()->recordCount(), 0);
    // The row lived in the grid alone, so the table is still empty after Cancel.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFuStaff")), 0);
}

// The tab page that holds a grid.
static void showTabOf(frmFstRegUpgrdApplicantDetails* f, DetailGridSection* s)
{
    // Climbs from the grid to the first parent that the tab widget knows as a page, so it works
    // however deep the grid lies in its tab. A failing check inside this helper leaves only the
    // helper; the test that called it is marked as failed but goes on.
    QWidget* page = s->view();
    while (page && f->SSTabEvalInspAppDetails->indexOf(page) < 0)
        page = page->parentWidget();
    QVERIFY(page);
    f->SSTabEvalInspAppDetails->setCurrentWidget(page);
}

void TestApplicantWindow::anEmptyItemListSaysOnceWhereItsItemsAreMade_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("groupName"); // the group's name as stored (empty: as seeded)
    QTest::addColumn<QString>("message");
    QTest::newRow("key staff positions")
        << "dgdStaffQlf" << 34 << ""
        << sectiontext::noItems(QStringLiteral("positions in the company"), QStringLiteral("key staff"));
    QTest::newRow("equipment names") << "dgdPlant" << 35 << ""
                                     << sectiontext::noItems(QStringLiteral("names of the equipment"),
                                                             QStringLiteral("plant and equipment"));
    QTest::newRow("safety gear names")
        << "dgdSafetyGear" << 37 << ""
        << sectiontext::noItems(QStringLiteral("names of the safety gear"), QStringLiteral("safety gear"));
    QTest::newRow("establishments") << "dgdOffcSerFacility" << 39 << ""
                                    << sectiontext::noItems(QStringLiteral("establishments"),
                                                            QStringLiteral("office and service facilities"));
    // The group is renamed in the database first, and the message has to use that name and not a
    // fixed text.
    QTest::newRow("a renamed group by its name now")
        << "dgdStaffQlf" << 34 << "PERSONNEL"
        << sectiontext::noItems(QStringLiteral("positions in the company"), QStringLiteral("PERSONNEL"));
}

// A list of criteria items that the application's type has none of yet: the first ask says, in
// words, which criteria group's items it lists and where they are made, instead of an empty list;
// asked again, the empty list opens without a word.
void TestApplicantWindow::anEmptyItemListSaysOnceWhereItsItemsAreMade()
{
    QFETCH(QString, grid);
    QFETCH(int, group);
    QFETCH(QString, groupName);
    QFETCH(QString, message);
    // Empties the one group that the grid lists from, and leaves the other groups with their
    // items.
    sql(QStringLiteral("DELETE FROM regCritGrpDtl WHERE nfkCritGrpId = ?"), {group});
    if (!groupName.isEmpty())
        sql(QStringLiteral("UPDATE regCritGrpMstr SET vCritGrpName = ? WHERE npCritGrpId = ?"),
            {groupName, group});
    Window w;
    test::Messages boxes;
    auto* f = w.f();
    w.edit(QStringLiteral("R-12"));
    DetailGridSection* s = f->findChild<DetailGridSection*>(grid + QStringLiteral("Section"));
    QVERIFY(s);
    showTabOf(f, s);
    f->gridMenu->activate(s->view());
    f->gridMenu->mnuAdd->trigger();
    // Index of the new-row line, which has no record yet.
    const int row = s->recordset()->recordCount();
    test::Dialogs lists;
    // One handler for each of the two asks. The first ask must leave its handler unused, so the
    // list of the second takes it; a list that opened too early would be closed and counted
    // instead of holding the test up.
    for (int i = 0; i < 2; ++i)
        lists.then([](QDialog* d) {
            static_cast<frmLOV*>(d)->ListOfValues1->cmdCancel->click();
            return d->result();
        });
    boxes.clear();
    // False means that nothing was picked. The explanation comes as a notice, not as an error, and
    // no list opens behind it.
    QVERIFY(!s->model()->pressButton(row, QStringLiteral("vCritDetlDesc"), f));
    QCOMPARE(boxes.texts(), QStringList{message});
    QCOMPARE(boxes.last().icon, int(vb::Information));
    QCOMPARE(lists.shown(), 0);
    boxes.clear();
    // False again, this time because the list was opened and left by its cancel button.
    QVERIFY(!s->model()->pressButton(row, QStringLiteral("vCritDetlDesc"), f));
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(lists.shown(), 1);
    w.click("cmdCancel");
}

// The key typed in the equipment name cell opens the list with that key in its find box; the keys
// typed next go on after it, and the row found is the one picked.
void TestApplicantWindow::typingInAnItemCellOpensItsListWithTheKeyTyped()
{
    Window w;
    test::Messages boxes;
    auto* f = w.f();
    QVERIFY(QTest::qWaitForWindowActive(f, test::kWaitMs));
    w.edit(QStringLiteral("R-12"));
    showTabOf(f, f->plant);
    f->gridMenu->activate(f->plant->view());
    f->gridMenu->mnuAdd->trigger();
    const int row = f->plant->recordset()->recordCount();
    DetailGridView* grid = f->plant->view();
    grid->setFocus();
    grid->setCurrentIndex(
        f->plant->model()->index(row, f->plant->model()->columnOfField(QStringLiteral("vCritDetlDesc"))));
    QString typed;
    test::Dialogs lists;
    // The handler types on into the find box, which already holds the key that opened the list.
    // Setting the text or selecting it on opening would lose that first letter.
    lists.then([&](QDialog* d) {
        ListOfValues* list = static_cast<frmLOV*>(d)->ListOfValues1;
        QTest::keyClicks(list->txtFind, QStringLiteral("ra"));
        typed = list->txtFind->text();
        list->cmdFind->click();
        list->cmdOK->click();
        return d->result();
    });
    // The key goes to the grid and not to an editor. The list opens within this call, so the
    // handler has run and the row is chosen when it returns.
    QTest::keyClick(grid, Qt::Key_C);
    QCOMPARE(lists.shown(), 1);
    // Compared in capitals, as the letter may reach the box in either case.
    QCOMPARE(typed.toUpper(), QStringLiteral("CRA"));
    QCOMPARE(f->plant->recordset()->valueAt(row, QStringLiteral("vCritDetlDesc")).toString(),
             QStringLiteral("Crane"));
    // The choice fills the hidden code as well as the name shown; the code is what the equipment
    // rows are stored with.
    QCOMPARE(f->plant->recordset()->valueAt(row, QStringLiteral("nCritGrpDtlID")).toLongLong(), 601);
    w.click("cmdCancel");
}

// The rights the users' list gives for paths this suite drives (and the walk does not) are used by
// what its tests made the program write on the server.
void TestApplicantWindow::theRightsItsPathsNeedAreUsed()
{
    // The name picks out this suite's entries in the list of rights, so it has to follow if the
    // test is renamed.
    vek::test::verifyTheSuiteUsesItsRights(QStringLiteral("tst_applicantwindow"));
}

// The moc file is included after this line because the class with Q_OBJECT is declared in this
// source and not in a header; without it the class's meta-object would be missing at link time.
VEK_TEST_MAIN(TestApplicantWindow)
#include "tst_applicantwindow.moc"
