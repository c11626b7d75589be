/*
 * Runs the management reports from their menu handlers as a user would and compares the printed
 * text with rows chosen to lie on, just inside and just outside each selection. A table-driven
 * test feeds an Entry through the parameter dialog, saves a PDF and searches its text; the helpers
 * printToPdf and enter do the dialog work. Other tests call the selection and work table functions
 * directly, or go through the main window and its menu. Each test starts from a fresh database
 * with the same fixture, and previews are gathered in a shared list whose size shows how many
 * reports ran.
 */
#include "ReportTestSupport.h"
#include "TestSupport.h"

#include "platform/report/ReportPreview.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/crptVekReg.h"
#include "reports/MisReports.h"
#include "reports/ReportDialogs.h"
#include "shell/ComMod.h"
#include "shell/MDIVekReg.h"
#include "shell/ReportControl.h"
#include "shell/VEKDatEnv.h"
#include "shell/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace vek {
// Called once in initTestCase, before any test looks up a handler by menu name.
void registerReports();
}

using namespace vek;
using namespace vek::misreports;

// Lets QVariant carry the enum, which QTest::addColumn and QFETCH need. The macro has to stand
// outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(vek::misreports::Menu)

// Contractors with several registrations and firm rows in two regions, applications of every type
// on both sides of the period bounds, status rows, checklist answers, file movements and contractor
// status events: each report must take its own rows and leave the others. The shareholders' countries
// are codes of the list their window offers (Country); the older country list gives code 1 to another
// country.
static const char* kMisreportsFixture =
    "INSERT INTO regContrTypes (npTypeId, vTypeDesc, cActive, nMainTypeId) VALUES"
    " (1, 'Building Works', 'Y', 0), (2, 'Civil Works', 'Y', 0);"
    "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (1, 'One', 'Y'), (2, 'Two', 'Y'),"
    " (3, 'Three', 'Y');"
    "INSERT INTO Country (CountryCode, CountryName) VALUES (1, 'Tanzania'), (3, 'Uganda');"
    "INSERT INTO region (Region_Code, Region_Name, Country_Code) VALUES (1, 'Northern', 1), (2, 'Coastal', "
    "1);"
    "INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkTypeId, nfkClassId, "
    "nfkCategoryId,"
    " bActive, dYearOfReg) VALUES"
    " ('LOC1', 'REG/100/A', 100, 'Alpha Builders', 1, 1, 1, 1, '2003-01-31'),"
    " ('LOC1', 'REG/100/B', 100, 'Alpha Builders', 2, 2, 1, 0, '2002-06-01'),"
    " ('LOC1', 'REG/200', 200, 'Beta Works', 1, 2, 2, 1, '2003-02-01'),"
    " ('LOC1', 'REG/300/A', 300, 'Gamma Ltd', 1, 1, 1, 0, '2001-01-01'),"
    " ('LOC1', 'REG/300/B', 300, 'Gamma Ltd', 2, 1, 1, 0, '2001-02-01'),"
    " ('LOC1', 'REG/400', 400, 'Delta Co', 2, 3, 1, 1, '2002-05-05');"
    "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, vAppAddress, "
    "dAppRecptDate,"
    " nTypeId, npApplTypeId, nClassApplied, nCategoryId) VALUES"
    " ('LOC1', 100, 1, 'APP/100/1', 'Alpha Builders', 'P.O. Box 1, Arusha', '2003-01-10', 1, 11, 1, 1),"
    " ('LOC1', 100, 2, 'REG/100/A', 'Alpha Builders', 'P.O. Box 1, Arusha', '2003-03-01', 1, 12, 2, 1),"
    " ('LOC1', 200, 1, 'APP/200/1', 'Beta Works', 'P.O. Box 2, Tanga', '2002-12-31', 1, 11, 2, 2),"
    " ('LOC1', 400, 1, 'APP/400/1', 'Delta Co', 'P.O. Box 4, Moshi', '2002-03-01', 2, 11, 3, 1),"
    " ('LOC1', 400, 2, 'REG/400', 'Delta Co', 'P.O. Box 4, Moshi', '2003-01-31', 2, 12, 3, 1),"
    " ('LOC2', 400, 3, 'REG/400', 'Delta Co', 'P.O. Box 4, Moshi', '2003-02-01', 2, 15, 3, 1),"
    " ('LOC1', 500, 1, 'TMP/500', 'Epsilon Temporary', 'Moshi', '2002-12-01', 1, 13, 1, 2),"
    " ('LOC1', 600, 1, 'APP/600/1', 'Zeta Builders', 'Dodoma', '2004-01-01', 1, 11, 1, 1),"
    " ('LOC1', 700, 1, 'TMP/700', 'Eta Temporary', 'Tanga', '2004-02-01', 1, 13, 1, 2);"
    "INSERT INTO regfUDtls (cpLocCode, npCtrId, vpRefNo, nfkApplID, nRegionID) VALUES"
    " ('LOC1', 100, 'APP/100/1', 11, 2), ('LOC1', 100, 'REG/100/A', 12, 2), ('LOC1', 200, 'APP/200/1', 11, "
    "1),"
    " ('LOC1', 400, 'APP/400/1', 11, 1), ('LOC1', 400, 'REG/400', 12, 1), ('LOC2', 400, 'REG/400', 15, 2);"
    "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, dStatus_date) "
    "VALUES"
    " ('LOC1', 200, 11, 1, 45, '2003-05-01'), ('LOC1', 600, 11, 1, 45, '2003-05-10'),"
    " ('LOC1', 100, 11, 1, 45, '2003-06-01'), ('LOC1', 400, 11, 1, 40, '2003-05-05'),"
    " ('LOC1', 200, 11, 1, 11, '2002-12-31');"
    "INSERT INTO regCountryMaster (npCountryId, vCountryName) VALUES (1, 'Namibia');"
    "INSERT INTO regTFURegShareholders (npSno, vFname, vSurName, nPerShares, nNoOfShares, cpLocCode, npCtrId,"
    " vfkRefNo, nApplTypeID, nfkCountryId) VALUES"
    " (1, 'Asha', 'Mushi', 60, 600, 'LOC1', 100, 'APP/100/1', 11, 1),"
    " (2, 'Baraka', 'Said', 40, 400, 'LOC1', 100, 'APP/100/1', 11, 3),"
    " (3, 'Other', 'Holder', 100, 999, 'LOC2', 400, 'REG/400', 15, 1);"
    "INSERT INTO regFUStaff (npSno, cpLocCode, vStaffName, vPosition, nTotExp, cPermanent, npCtrId, vfkRefNo,"
    " nfkApplID) VALUES (1, 'LOC1', 'Neema Kweka', 'Site Engineer', 12, 'Y', 100, 'APP/100/1', 11),"
    " (2, 'LOC2', 'Juma Staff', 'Foreman', 5, 'N', 400, 'REG/400', 15);"
    "INSERT INTO regCritGrpDtl (npCritDtlID, nfkCritGrpId, vCritDetlDesc) VALUES (341, 34, 'Quantity "
    "Surveyor');"
    "INSERT INTO regFUStaff (npSno, cpLocCode, vStaffName, nfkPosition, nTotExp, cPermanent, npCtrId, "
    "vfkRefNo,"
    " nfkApplID) VALUES (3, 'LOC1', 'Rehema Ally', 341, 7, 'Y', 100, 'APP/100/1', 11);"
    "INSERT INTO Employee (Emp_Code, SurName, other_name) VALUES (1, 'Mwita', 'John'), (2, 'Kimaro', 'Ann');"
    "INSERT INTO regDocTypes (npDocumentId, vDocDesc) VALUES (1, 'Application Form'), (2, 'Certificate');"
    "INSERT INTO regFileMvmtDtls (dSent_Date, nfkSenderId, vSenderRemarks, nfkSentto, dRecd_Date, vRemarks,"
    " cpLocCode, vRefNo, nDocumentID) VALUES"
    " ('2003-01-10', 1, 'for checking', 2, '2003-01-12', 'checked', 'LOC1', 'APP/100/1', 1),"
    " ('2003-01-31', 2, 'certificate out', 1, '2003-01-31', 'filed', 'LOC1', 'REG/400', 2),"
    " ('2003-01-15', 1, 'in transit', 2, NULL, NULL, 'LOC1', 'APP/200/1', 1),"
    " ('2003-02-01', 1, 'too late', 2, '2003-02-02', NULL, 'LOC1', 'APP/600/1', 1);"
    "INSERT INTO regAppChkLstDtls (cpLocCode, npCtrId, npRegProcId, npChkLstNo, nfkCritDtlId, bSubmitted) "
    "VALUES"
    " ('LOC1', 100, 1, 1, 37, 0), ('LOC1', 100, 1, 2, 38, 1), ('LOC1', 400, 2, 1, 37, 0),"
    " ('LOC1', 600, 1, 1, 37, 0), ('LOC1', 200, 1, 1, 39, 0);"
    "INSERT INTO regCtrStatuses (cpLocCode, vpRegNoId, npCtrId, npCtrStatusID, dStatus_date, vDocRefNo) "
    "VALUES"
    " ('LOC1', 'REG/200', 200, 30, '2003-01-10', 'DEL-1'), ('LOC1', 'REG/300/A', 300, 30, '2003-01-31', "
    "'DEL-2'),"
    " ('LOC1', 'REG/400', 400, 30, '2003-02-01', 'DEL-3'), ('LOC1', 'REG/100/A', 100, 15, '2003-01-15', "
    "'SUS-1'),"
    " ('LOC1', 'REG/100/B', 100, 20, '2003-01-20', 'REI-1'), ('LOC1', 'REG/300/B', 300, 25, '2003-01-25', "
    "'VOL-1'), ('LOC1', 'TMP/500', 500, 15, '2003-01-16', 'SUS-T');"
    "INSERT INTO regTempregCtrprj (cpLocCode, npCtrId, vProjName, vClient, nContVal) VALUES"
    " ('LOC1', 500, 'Moshi Water Works', 'Town Council', 1500000)";

namespace {

// What the user enters in an item's dialog. An invalid date ticks the picker's "no date".
struct Entry
{
    // Both start out invalid, so an Entry with no dates means "no date" in a dialog that offers
    // that choice.
    QDate date1, date2;
    qint64 listId = 0; // a region or a document kind; 0 chooses none
    // Read only by the contractor details dialog, which asks for a reference and not for dates.
    QString refNo;
};

} // namespace
// Placed after the unnamed namespace closes, because the macro specialises a template at global
// scope.
Q_DECLARE_METATYPE(Entry)

class TestMisReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Global data table of Qt Test: each test function below is repeated for each row added here.
    void initTestCase_data() { test::addEngines(); }
    void init();
    void cleanup();

    void aDateBoxRefusalNamesTheBoxByItsLabel_data();
    void aDateBoxRefusalNamesTheBoxByItsLabel();
    void everyReportPrintsItsRows_data();
    void everyReportPrintsItsRows();
    void cancelPrintsNothingAndOkWithoutDestinationPreviews();
    void theCloseBoxCancelsTheParameterDialog_data();
    void theCloseBoxCancelsTheParameterDialog();
    void multipleRegistrationTakesContractorsWithAnActiveRow();
    void withoutMultipleRegistrationsTheMessageAndNoRun();
    void multipleRegistrationOfTwentyThousandContractors();
    void aStatusListShowsNothingOfAnEarlierRun();
    void contractorDetailsRefillTheWorkTableInOneStep();
    void twoConnectionsPrintTheirOwnContractorDetails();
    void applicationsSubmittedFromTheMainMenu();
    void theRegionListTellsNamesakesApart();
    void anEmptyStatusListSaysSoInsideItsWindow();

private:
    // Runs the item through its dialog as the user would and saves the report as a PDF.
    QString printToPdf(Menu menu, int index, const Entry& entry, QString* heading = nullptr);
    // Static, because it works only on the dialog and entry it is given; printToPdf and the test
    // that walks all menu items share it.
    static void enter(QDialog* d, const Entry& entry);

    QTemporaryDir m_dir;
    QList<QPointer<QWidget>> m_previews;
};

void TestMisReports::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    // Stops the run early with the reason if the shipped templates cannot be found; otherwise
    // every report test would fail separately.
    QVERIFY2(!report::ReportTemplate::find(QStringLiteral("\\Reports\\TCTRLIST.rpt"), &error).isEmpty(),
             qPrintable(error));
    test::catchPreviews(m_previews);
    // Enough once for the whole run, since the tests only look handlers up afterwards.
    registerReports();
}

void TestMisReports::init()
{
    test::useFreshDatabase();
    test::signIn();
    // Goes in last and into a fresh database, because its fixed ids would collide with rows left
    // by the test before.
    test::createTable(QString::fromLatin1(kMisreportsFixture));
}

void TestMisReports::cleanup()
{
    // Also runs after a failed test, so that its previews do not count in the next one.
    test::closePreviews(m_previews);
}

// Fills in whatever the given dialog asks for and ignores the rest of the entry. A dialog of
// another kind is left as it opened.
void TestMisReports::enter(QDialog* d, const Entry& entry)
{
    if (auto* mis = qobject_cast<frmMISReport*>(d)) {
        // An invalid date ticks the "no date" box only where the dialog offers one. Elsewhere the
        // picker keeps the date it opened with.
        const auto date = [](QDateEdit* picker, QCheckBox* none, const QDate& value) {
            if (value.isValid())
                picker->setDate(value);
            else if (none->isVisibleTo(picker->window()))
                none->setChecked(true);
        };
        date(mis->dtpDate1, mis->chkNoDate1, entry.date1);
        date(mis->dtpDate2, mis->chkNoDate2, entry.date2);
        // Zero leaves the list alone, which means all regions or all document kinds.
        if (entry.listId)
            mis->dcb3->setBoundValue(entry.listId);
    } else if (auto* ref = qobject_cast<frmContDetrpt*>(d)) {
        ref->txtRefNo->setText(entry.refNo);
    }
}

// Returns the path even if nothing was saved, so the callers judge the run by the PDF's pages and
// text. The heading, when asked for, stays empty if the expected dialog never came up.
QString TestMisReports::printToPdf(Menu menu, int index, const Entry& entry, QString* heading)
{
    const QString path =
        test::reportPdfPath(m_dir.path(), QStringLiteral("%1-%2").arg(menuName(menu)).arg(index));
    test::Dialogs dialogs;
    // The first queued answer is for the parameter dialog; saveReportAs below queues the one for
    // the file dialog that opens after OK.
    dialogs.then([&](QDialog* d) {
        // Cast to the common base class, so that date dialogs and the reference dialog are both
        // handled here.
        auto* dlg = qobject_cast<ReportDialog*>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        if (heading)
            *heading = dlg->lblLabel->text();
        // The parameters must be in place before OK is pressed, because OK is what reads them.
        enter(d, entry);
        dlg->cboDestination->setCurrentIndex(dlg->cboDestination->findText(QStringLiteral("Text File")));
        dlg->cmdOK->click();
        // Hands back the dialog's own result and not a fixed Accepted, so an OK that the dialog
        // refused is not passed off as a success.
        return dlg->result();
    });
    test::saveReportAs(dialogs, path);
    test::Messages messages;
    // Looks the handler up by menu name, as the main window's menu does, so the registration is
    // exercised along with the report.
    reportMenuHandler(menuName(menu))(index);
    // Messages are logged and not failed on, as the caller's text checks decide; the log tells why
    // a PDF is missing.
    if (messages.count() > 0)
        qWarning() << messages.texts();
    return path;
}

void TestMisReports::everyReportPrintsItsRows_data()
{
    QTest::addColumn<Menu>("menu");
    QTest::addColumn<int>("index");
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("absent");

    // The two days are themselves dates of fixture rows, so every period built from them also
    // tests that its bounds are inclusive.
    const QDate jan10(2003, 1, 10), jan31(2003, 1, 31);
    // A day in the middle of the year: the yearly reports should use only its year, or its month
    // where the heading names one.
    const Entry year2003{QDate(2003, 6, 15), {}};
    const Entry january{jan10, jan31};

    // REG/100/A is dated 31 January itself and counts; REG/200 follows one day later and does not.
    // Contractor 400 has firm rows in both regions, and the latest one, from its third
    // application, puts it in Coastal.
    QTest::newRow("registered up to a day, inclusive; a contractor once, in its latest region")
        << Menu::RegCtr << 0 << Entry{jan31, {}, 2} << "Registered Contractors"
        << QStringList{"REGISTERED CONTRACTORS",
                       "Registered up to January 2003",
                       "REG/100/A",
                       "REG/400",
                       "Coastal",
                       "Number of registered contractors: 2"}
        << QStringList{"REG/200", "REG/300", "REG/100/B", "Northern"};
    // Region 1 holds only contractor 400's older firm rows, and contractor 200, who is registered
    // a day too late. This case fails if an older region is enough for a match.
    QTest::newRow("registered in another region: none of these")
        << Menu::RegCtr << 0 << Entry{jan31, {}, 1} << "Registered Contractors"
        << QStringList{"There is nothing to print."} << QStringList{"REG/100/A", "REG/400"};
    // No date is asked for, so REG/200 of 1 February counts here as well. The three inactive
    // registrations do not.
    QTest::newRow("certificates of active registrations")
        << Menu::RegCtr << 2 << Entry{} << "Certificates Issued"
        << QStringList{"TALVENOR", "CERTIFICATES ISSUED",   "REG/100/A", "REG/200",
                       "REG/400",  "Certificates issued: 3"}
        << QStringList{"REG/100/B", "REG/300"};

    // Code 45 appears on 1 May, 10 May and 1 June, and the first two are the bounds of the period.
    // APP/400/1 has a date inside it but status 40.
    QTest::newRow("stale between two days, inclusive")
        << Menu::MISRep << 16 << Entry{QDate(2003, 5, 1), QDate(2003, 5, 10)} << "Stale Applications"
        << QStringList{"Staled Application Forms between 01/05/2003 and 10/05/2003", "APP/200/1", "APP/600/1",
                       "Stale applications: 2"}
        << QStringList{"APP/100/1", "APP/400/1"};
    // The reference is typed with blanks around it, which must be trimmed. The shares are 600 +
    // 400 = 1,000. One staff member has a position as text, the other only the code 341, and both
    // must print a title. Country code 1 must give Tanzania from Country, not Namibia from
    // regCountryMaster.
    QTest::newRow("contractor details: shareholders with their total, key staff")
        << Menu::MISRep << 17 << Entry{{}, {}, 0, QStringLiteral(" APP/100/1 ")} << "Submission Details"
        << QStringList{"Contractor Details",
                       "APP/100/1 Alpha Builders",
                       "Asha Mushi Tanzania",
                       "Baraka Said Uganda",
                       "Total shares: 1,000",
                       "Neema Kweka Site Engineer",
                       "Rehema Ally Quantity Surveyor",
                       "Number of key staff: 2"}
        << QStringList{"Other Holder", "Juma Staff", "Namibia"};
    // Inactive registrations count here too. Class One has REG/100/A, REG/300/A and REG/300/B,
    // Class Two has REG/100/B, and Class Three has REG/400, five in all. REG/200, the only one in
    // category 2, comes a day too late, so "foreign" must not appear.
    QTest::newRow("registered contractors counted by class and category, up to a day")
        << Menu::MISRep << 18 << Entry{jan31, {}} << "Registered Contractors"
        << QStringList{"Query / Report of REGISTERED CONTRACTOR Till January 2003", "Class One total 3",
                       "Class Two total 1", "Class Three total 1", "All registrations: 5"}
        << QStringList{"foreign"};
    // One application falls on each bound: type 11 on 10 January and type 12 on 31 January. The
    // type 15 one is dated 1 February, so no review line may be printed.
    QTest::newRow("applications counted by type and class")
        << Menu::MISRep << 19 << january << "Registered Contractors"
        << QStringList{"Query / Report of APPLICATIONS SUBMITTED Between January 2003 - January 2003",
                       "first registration total 1", "upgrading total 1", "All applications: 2"}
        << QStringList{"review"};
    // A movement needs both dates in the period. APP/200/1 was sent on 15 January but has no
    // received date, and APP/600/1 was sent after the end.
    QTest::newRow("file movements sent and received within the period")
        << Menu::MISRep << 20 << january << "File Movement Register" << QStringList{"FILE MOVEMENT REGISTER",
                                                                                    "APP/100/1",
                                                                                    "REG/400",
                                                                                    "Mwita John",
                                                                                    "Kimaro Ann",
                                                                                    "Movements: 2"}
        << QStringList{"APP/200/1", "APP/600/1"};
    // The list value is a document kind in this dialog and not a region; kind 2 is the
    // Certificate.
    QTest::newRow("file movements of one document kind")
        << Menu::MISRep << 20 << Entry{jan10, jan31, 2} << "File Movement Register"
        << QStringList{"REG/400", "Certificate", "Movements: 1"} << QStringList{"APP/100/1"};

    QTest::newRow("applications submitted between two days, inclusive")
        << Menu::MISRep1 << 0 << january << "APPLICATIONS SUBMITTED"
        << QStringList{"Talvenor", "Applications Submitted From 10/01/2003 To 31/01/2003", "APP/100/1",
                       "REG/400", "Applications submitted: 2"}
        << QStringList{"APP/200/1", "review"};
    // The region is that of the application itself. REG/400 of 31 January has its firm row in
    // region 1, although the contractor's latest one is in region 2.
    QTest::newRow("applications submitted in a region")
        << Menu::MISRep1 << 0 << Entry{jan10, jan31, 1} << "APPLICATIONS SUBMITTED"
        << QStringList{"REG/400", "Northern", "Applications submitted: 1"} << QStringList{"APP/100/1"};
    // Only the end is given, so everything up to 31 January counts: APP/100/1, APP/200/1,
    // APP/400/1, TMP/500 and REG/400, five in all. REG/100/A dates from 1 March.
    QTest::newRow("applications submitted up to a day")
        << Menu::MISRep1 << 0 << Entry{{}, jan31} << "APPLICATIONS SUBMITTED"
        << QStringList{"Applications Submitted as of", "APP/100/1", "APP/200/1", "APP/400/1", "TMP/500",
                       "Applications submitted: 5"}
        << QStringList{"APP/600/1", "REG/100/A"};
    // The three include the LOC2 application of contractor 400, while its LOC1 ones lie in region
    // 1. With no end date the heading must not say "as of".
    QTest::newRow("applications submitted in a region, any day")
        << Menu::MISRep1 << 0 << Entry{{}, {}, 2} << "APPLICATIONS SUBMITTED"
        << QStringList{"APP/100/1", "REG/100/A", "REG/400", "Applications submitted: 3"}
        << QStringList{"APP/200/1", "Applications Submitted as of"};
    // Counts everything up to the chosen year and not only that year: TMP/500 is from December
    // 2002. TMP/700, from February 2004, stays out.
    QTest::newRow("temporary applications up to the year")
        << Menu::MISRep1 << 1 << year2003 << "TEMPORARY APPLICATIONS SUBMITTED"
        << QStringList{"LIST OF REGISTERED TEMPORARY CONTRACTORS AS OF JUNE 2003", "TMP/500",
                       "Moshi Water Works", "1,500,000.00", "Temporary applications: 1"}
        << QStringList{"TMP/700"};
    // The neighbours are one day off on either side: APP/200/1 is of 31 December 2002 and
    // APP/600/1 of 1 January 2004.
    QTest::newRow("first applications of the year")
        << Menu::MISRep1 << 2 << year2003 << "FIRST APPLICATIONS SUBMITTED"
        << QStringList{"FIRST APPLICATIONS SUBMITTED IN 2003", "APP/100/1", "First applications: 1"}
        << QStringList{"APP/200/1", "APP/600/1", "APP/400/1"};
    // Type 12 only. REG/400 also has a type 15 application in 2003 under the same reference, so
    // the count of 2 is what shows that it was left out.
    QTest::newRow("upgrading applications of the year")
        << Menu::MISRep1 << 3 << year2003 << "UPGRADING APPLICATIONS SUBMITTED"
        << QStringList{"UPGRADING APPLICATIONS SUBMITTED(2003)", "REG/100/A", "REG/400", "Applications: 2"}
        << QStringList{"APP/100/1"};
    // The other half of the pair above: only the type 15 application counts, although REG/400 also
    // has a type 12 one.
    QTest::newRow("review applications of the year")
        << Menu::MISRep1 << 4 << year2003 << "REVIEW APPLICATIONS"
        << QStringList{"REVIEW APPLICATIONS(2003)", "REG/400", "Applications: 1"} << QStringList{"REG/100/A"};
    // Four applications fall in 2003, two each from contractors 100 and 400, and all are in
    // category 1. This case and the two below group the same four rows in different ways.
    QTest::newRow("categorywise") << Menu::MISRep1 << 6 << year2003 << "CATEGORYWISE APPLICATIONS SUBMITTED"
                                  << QStringList{"CATEGORYWISE APPLICATIONS SUBMITTED IN 2003",
                                                 "Category: local", "Applications: 4", "All applications: 4"}
                                  << QStringList{"foreign", "APP/600/1"};
    QTest::newRow("typewise") << Menu::MISRep1 << 7 << year2003 << "TYPEWISE APPLICATIONS SUBMITTED"
                              << QStringList{"Type: Building Works", "Applications: 2", "Type: Civil Works",
                                             "All applications: 4"}
                              << QStringList{"APP/600/1"};
    // The group is the class applied for in each application, so contractor 100 appears under One
    // and again under Two.
    QTest::newRow("classwise") << Menu::MISRep1 << 8 << year2003 << "CLASSWISE APPLICATIONS SUBMITTED"
                               << QStringList{"Class applied: One", "Class applied: Two",
                                              "Class applied: Three", "All applications: 4"}
                               << QStringList{"APP/600/1"};
    // A contractor's first application is left out even when it falls in the period, as APP/100/1
    // does. That leaves one for Alpha Builders and two for Delta Co, three in all.
    QTest::newRow("later applications of the year, by contractor")
        << Menu::MISRep1 << 9 << Entry{QDate(2003, 1, 1), QDate(2003, 12, 31)}
        << "MULTIPLE APPLICATIONS SUBMITTED"
        << QStringList{"Multiple Applications Submitted From 01/01/2003 To 31/12/2003",
                       "Alpha Builders",
                       "REG/100/A",
                       "Delta Co",
                       "REG/400",
                       "Contractors: 2",
                       "Later applications: 3"}
        << QStringList{"APP/100/1", "APP/400/1"};
    // Three applications have a firm row in region 1, but APP/200/1 and APP/400/1 are first ones,
    // which leaves REG/400.
    QTest::newRow("later applications of a region, any day")
        << Menu::MISRep1 << 9 << Entry{{}, {}, 1} << "MULTIPLE APPLICATIONS SUBMITTED"
        << QStringList{"REG/400", "Later applications: 1"} << QStringList{"APP/200/1", "APP/400/1"};

    // Item 37 is open for contractors 100 and 400 in 2003. Item 38 was handed in, item 39 belongs
    // to an application of 2002, and contractor 600's is of 2004, so a single heading with two
    // lines remains.
    QTest::newRow("checklist items not handed in, in the year")
        << Menu::MISRep5 << 3 << year2003 << "Checklist Shortfall Summary"
        << QStringList{"Checklist Shortfall Summary for the year (2003)", "annual turnover", "APP/100/1",
                       "REG/400", "Applications without this item: 2"}
        << QStringList{"cash in bank", "fixed assets", "APP/600/1"};
    // DEL-1 and DEL-2 lie on the two bounds and DEL-3 one day after the end. SUS-1 is within the
    // period but has another status.
    QTest::newRow("deleted between two days, inclusive")
        << Menu::MISRep15 << 2 << january << "Contractors Deleted"
        << QStringList{"List of Deleted Contractors between 10/01/2003 and 31/01/2003", "DEL-1", "DEL-2",
                       "Beta Works", "Contractors deleted: 2"}
        << QStringList{"DEL-3", "SUS-1"};
    // A temporary registration's event names its firm and class from its application.
    QTest::newRow("suspended") << Menu::MISRep15 << 3 << Entry{} << "Contractors Suspended"
                               << QStringList{"CONTRACTORS: SUSPENDED",
                                              "REG/100/A Alpha Builders One",
                                              "SUS-1",
                                              "TMP/500 Epsilon Temporary One",
                                              "SUS-T",
                                              "Contractors: 2"}
                               << QStringList{"DEL-1", "REI-1", "VOL-1"};
    QTest::newRow("reinstated") << Menu::MISRep15 << 4 << Entry{} << "Contractors Re-InStated"
                                << QStringList{"CONTRACTORS: REINSTATED", "REI-1"}
                                << QStringList{"SUS-1", "DEL-1"};
    // The heading is compared letter for letter with the dialog's label, so it has to keep that
    // label's spelling.
    QTest::newRow("voluntarily deleted")
        << Menu::MISRep15 << 5 << Entry{} << "Contractors Vouluntarily Deleted"
        << QStringList{"CONTRACTORS: VOLUNTARY DELETION", "VOL-1"} << QStringList{"DEL-1", "SUS-1"};
}

void TestMisReports::everyReportPrintsItsRows()
{
    QFETCH(Menu, menu);
    QFETCH(int, index);
    QFETCH(Entry, entry);
    QFETCH(QString, heading);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, absent);
    // Filled by printToPdf while the dialog is open. It stays empty if another dialog or none
    // appeared, and the comparison below then fails.
    QString asked;
    const QString pdf = printToPdf(menu, index, entry, &asked);
    QCOMPARE(asked, heading);
    QVERIFY2(test::pdfPageCount(pdf) >= 1, qPrintable(pdf));
    const QString text = test::squeezed(test::pdfText(pdf));
    for (const QString& s : shown)
        QVERIFY2(text.contains(s), qPrintable(QStringLiteral("missing \"%1\" in: %2").arg(s, text)));
    // These texts belong to fixture rows just outside the selection, so a report that prints too
    // much fails here.
    for (const QString& s : absent)
        QVERIFY2(!text.contains(s), qPrintable(QStringLiteral("unexpected \"%1\" in: %2").arg(s, text)));
}

void TestMisReports::aDateBoxRefusalNamesTheBoxByItsLabel_data()
{
    // The first column is the widget's object name, used to find it; the second is what the clerk
    // sees beside it.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("label");
    QTest::newRow("the first date") << "dtpDate1"
                                    << "From Date";
    QTest::newRow("the second date") << "dtpDate2"
                                     << "To Date";
}

// Stale Applications' dates typed into mid-text: the refusal names the box by the label beside it,
// as the clerk reads it, not by the box's own name.
void TestMisReports::aDateBoxRefusalNamesTheBoxByItsLabel()
{
    QFETCH(QString, box);
    QFETCH(QString, label);
    test::Messages messages;
    test::Dialogs dialogs;
    dialogs.then([&](QDialog* d) {
        auto* mis = qobject_cast<frmMISReport*>(d);
        // A lookup by object name gives null if the box was renamed. The dialog is then rejected,
        // no message appears, and the message count below fails.
        auto* date = mis ? mis->findChild<QDateEdit*>(box) : nullptr;
        if (!date)
            return int(QDialog::Rejected);
        d->activateWindow();
        // Focus changes are delivered only in an active window, and the refusal depends on the
        // focus leaving the box.
        if (!QTest::qWaitForWindowActive(d, test::kWaitMs))
            return int(QDialog::Rejected);
        date->setFocus();
        QTest::keyClick(date, Qt::Key_Home);
        // Five steps right from the start put the cursor inside the text, so the digits go in
        // among characters that are already there.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(date, Qt::Key_Right);
        QTest::keyClicks(date, QStringLiteral("2000"));
        QTest::keyClick(date, Qt::Key_Tab); // the typing is settled as the focus leaves
        // The dialog is left by Cancel, so any message heard comes from the box losing focus and
        // not from pressing OK.
        mis->cmdCancel->click();
        return int(QDialog::Rejected);
    });
    reportMenuHandler(menuName(Menu::MISRep))(16);
    QCOMPARE(dialogs.shown(), 1);
    QVERIFY(messages.count() >= 1);
    // More than one refusal is allowed, but each has to begin with the label and none may contain
    // the object name.
    for (const QString& said : messages.texts())
        QVERIFY2(said.startsWith(label) && !said.contains(box), qPrintable(said));
    QVERIFY(m_previews.isEmpty());
}

void TestMisReports::cancelPrintsNothingAndOkWithoutDestinationPreviews()
{
    // Walks the menu table itself, so a newly added item is covered without a change here. Items
    // that open a window or ask nothing have no parameter dialog to cancel.
    for (const Item& it : items()) {
        if (it.ask == Ask::Window || it.ask == Ask::Nothing)
            continue;
        const QString name = it.caption;
        test::Dialogs dialogs;
        // Answers the first click. A destination is chosen before Cancel, so that a report which
        // runs regardless cannot be put down to a missing choice.
        dialogs.then([](QDialog* d) {
            auto* dlg = qobject_cast<ReportDialog*>(d);
            dlg->cboDestination->setCurrentIndex(dlg->cboDestination->findText(QStringLiteral("Printer")));
            dlg->cmdCancel->click();
            return int(QDialog::Rejected);
        });
        // Set inside the second answer and compared after it; it must be declared afresh for each
        // item, or one item's result would carry over.
        bool noDateOffered = false;
        dialogs.then([&](QDialog* d) {
            if (auto* mis = qobject_cast<frmMISReport*>(d))
                noDateOffered = mis->chkNoDate1->isVisibleTo(mis) && mis->chkNoDate2->isVisibleTo(mis);
            // One entry serves every item: enter() takes the dates or the reference, whichever the
            // dialog has, and the list choice is left at all.
            enter(d, Entry{QDate(2003, 1, 1), QDate(2003, 12, 31), 0, QStringLiteral("APP/100/1")});
            qobject_cast<ReportDialog*>(d)->cmdOK->click();
            return int(QDialog::Accepted);
        });
        test::Messages messages;
        const ReportMenuHandler handler = reportMenuHandler(menuName(it.menu));
        handler(it.index);
        QVERIFY2(m_previews.isEmpty(), qPrintable(name));
        // The same handler a second time now meets the OK answer. The destination is left
        // untouched, and that must lead to a preview.
        handler(it.index);
        QCOMPARE(dialogs.shown(), 2);
        // Silence is part of the check, since a message here would mean that the entry was refused
        // or found no rows.
        QVERIFY2(messages.count() == 0, qPrintable(name + messages.texts().join(QLatin1Char('|'))));
        QVERIFY2(m_previews.size() == 1, qPrintable(name));
        // Only the two lists over an open period let a picker go without a date.
        QVERIFY2(noDateOffered == it.noDate, qPrintable(name));
        // Cleared inside the loop, because cleanup() comes only after the last item while the next
        // one begins by expecting no previews.
        test::closePreviews(m_previews);
    }
}

void TestMisReports::theCloseBoxCancelsTheParameterDialog_data()
{
    // One item that asks for a year and one that asks for a period.
    QTest::addColumn<Menu>("menu");
    QTest::addColumn<int>("index");
    QTest::newRow("summary of shortfalls") << Menu::MISRep5 << 3;
    QTest::newRow("contractors deleted") << Menu::MISRep15 << 2;
}

void TestMisReports::theCloseBoxCancelsTheParameterDialog()
{
    QFETCH(Menu, menu);
    QFETCH(int, index);
    test::Dialogs dialogs;
    dialogs.then([](QDialog* d) {
        // Closes the window as its title bar button does; QDialog turns that into a rejection. No
        // button of the dialog is pressed.
        d->close();
        return int(QDialog::Rejected);
    });
    reportMenuHandler(menuName(menu))(index);
    QCOMPARE(dialogs.shown(), 1);
    QVERIFY(m_previews.isEmpty());
}

void TestMisReports::multipleRegistrationTakesContractorsWithAnActiveRow()
{
    QList<qint64> ids;
    DbError e;
    // The selection is checked by itself first, so that a failure further down points at the
    // printing and not at the choice of contractors.
    QVERIFY2(multipleRegistrationIds(cnVEK(), &ids, &e), qPrintable(e.message()));
    // One active and one inactive row: in; two inactive rows, or one row: out.
    QCOMPARE(ids, (QList<qint64>{100}));
    test::Messages messages;
    // No dialog answers are queued, because this item is expected to go to its preview without
    // asking for anything.
    mnuRegCtr_Click(1);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(m_previews.size(), 1);
    // The preview's pages, as the board would save them from it.
    const QString pdf = test::reportPdfPath(m_dir.path(), QStringLiteral("ContMultReg"));
    QString why;
    // Written from the document that the preview shows, without running the report a second time.
    QVERIFY2(mainReportControl().lastDocument().writePdf(pdf, &why), qPrintable(why));
    const QString text = test::squeezed(test::pdfText(pdf));
    // Both registrations of contractor 100 are listed with their state: the inactive one does not
    // count towards choosing him, but it is printed.
    for (const char* s :
         {"REGISTERED CONTRACTORS", "Alpha Builders (contractor 100)", "REG/100/A Building Works",
          "REG/100/B Civil Works", "Active", "Inactive", "Registrations: 2", "Contractors: 1"})
        QVERIFY2(text.contains(QLatin1String(s)), qPrintable(text));
    for (const char* s : {"REG/300", "REG/200", "REG/400"})
        QVERIFY2(!text.contains(QLatin1String(s)), qPrintable(text));
    // The heading carries the month of the database server's clock, so the expected text is built
    // from that and not from the local date.
    QVERIFY2(text.contains(monthYear(GetServerDate().date())), qPrintable(text));
}

void TestMisReports::withoutMultipleRegistrationsTheMessageAndNoRun()
{
    // Contractor 100 was the only one who qualified. Afterwards both his rows are inactive, just
    // like those of contractor 300.
    QVERIFY(cnVEK().exec(QStringLiteral("UPDATE regContractors SET bActive = 0 WHERE npCtrId = 100")));
    test::Messages messages;
    mnuRegCtr_Click(1);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("No Contractors with Multiple Registration")});
    QCOMPARE(messages.last().title, QStringLiteral("VEK Registration System"));
    QVERIFY(m_previews.isEmpty());
    // No wait cursor may be left behind when the run ends early with the message.
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestMisReports::multipleRegistrationOfTwentyThousandContractors()
{
    DbError e;
    // The query counts i from 1 to 40000 and pairs the rows by integer division: i = 1 and 2 both
    // give contractor 10001, and i = 39999 and 40000 give 30000. With i % 2 as the active flag,
    // every contractor has one active and one inactive row and so qualifies.
    QVERIFY2(
        cnVEK().exec(
            QStringLiteral("INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkTypeId, "
                           "nfkClassId, nfkCategoryId, bActive) "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                           "SELECT 'LOC1', 'M/' || CAST(i AS TEXT), 10000 + (i + 1) / 2, "
                           "'Many ' || CAST((i + 1) / 2 AS TEXT), 1, 1, 1, i % 2 FROM n"),
            {}, &e),
        qPrintable(e.message()));
    test::Messages messages;
    mnuRegCtr_Click(1);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(m_previews.size(), 1);
    // A reference to the control's last document, so it must be used before another report is run.
    const report::ReportDocument& doc = mainReportControl().lastDocument();
    // 40000 generated rows plus the two of contractor 100 from the fixture.
    QCOMPARE(doc.rowsRead(), qint64(40002));
    // The grand total stands at the end of the report, and pages count from 0, so only the last
    // page needs to be read.
    const QString last = doc.pageTexts(doc.pageCount() - 1).join(QLatin1Char(' '));
    // 20000 generated contractors and contractor 100.
    QVERIFY2(last.contains(QStringLiteral("Contractors: 20001")), qPrintable(last));
}

void TestMisReports::aStatusListShowsNothingOfAnEarlierRun()
{
    // The deletions list sets a heading formula; the suspension list that follows sets none.
    const QString deleted = test::squeezed(
        test::pdfText(printToPdf(Menu::MISRep15, 2, Entry{QDate(2003, 1, 10), QDate(2003, 1, 31)})));
    QVERIFY2(deleted.contains(QStringLiteral("List of Deleted Contractors")), qPrintable(deleted));
    // Has to be the second run, since something left over from the first can show only in the one
    // that follows.
    const QString suspended = test::squeezed(test::pdfText(printToPdf(Menu::MISRep15, 3, Entry{})));
    // Makes sure that the list did print its rows; without this the check below would pass on an
    // empty page as well.
    QVERIFY2(suspended.contains(QStringLiteral("SUS-1")), qPrintable(suspended));
    QVERIFY2(!suspended.contains(QStringLiteral("List of Deleted Contractors")), qPrintable(suspended));
}

void TestMisReports::contractorDetailsRefillTheWorkTableInOneStep()
{
    // A row an earlier report of this session left.
    DbError e;
    // The work tables have to be ready on this connection before a row can be put in by hand.
    QVERIFY2(cnVEK().useWorkTables(&e), qPrintable(e.message()));
    QVERIFY(cnVEK().exec(QStringLiteral("INSERT INTO tmpBrdSubDet (npCtrID, vfkRefNo) VALUES (1, 'OLD')")));
    // The reference comes with blanks and in lower case. It must be matched to REG/400 regardless
    // of case, giving contractor 400, and be stored trimmed but otherwise as typed.
    QVERIFY2(RefillBrdSubDet(cnVEK(), QStringLiteral(" reg/400 "), &e), qPrintable(e.message()));
    QSqlQuery q(cnVEK().database());
    QVERIFY(cnVEK().exec(q, QStringLiteral("SELECT npCtrID, vfkRefNo FROM tmpBrdSubDet")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), 400);
    QCOMPARE(q.value(1).toString(), QStringLiteral("reg/400"));
    // Exactly one row may remain, so the OLD one has to be gone.
    QVERIFY(!q.next());
    // PostgreSQL plans the report's joins knowing the table holds one row (never analysed, it
    // assumes a thousand and reads every application).
    if (test::currentEngine() == Engine::PostgreSQL)
        QCOMPARE(
            cnVEK()
                .scalar(QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = 'tmpbrdsubdet'::regclass"))
                .toDouble(),
            1.0);
    // An unknown reference gives the contractor 0; a quote in it is only a character.
    QVERIFY2(RefillBrdSubDet(cnVEK(), QStringLiteral("X'1"), &e), qPrintable(e.message()));
    // The doubled quote is SQL escaping for the single one passed above. The contractor id is
    // compared with 0, and so is a missing row, which is why the row count is checked next.
    QCOMPARE(
        cnVEK().scalar(QStringLiteral("SELECT npCtrID FROM tmpBrdSubDet WHERE vfkRefNo = 'X''1'")).toInt(),
        0);
    // The second refill replaced the row of the first; without that there would be two.
    QCOMPARE(cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM tmpBrdSubDet")).toInt(), 1);
}

void TestMisReports::twoConnectionsPrintTheirOwnContractorDetails()
{
    // The check concerns two sessions on one server, so it is skipped on the other engine.
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("two users share one server only on PostgreSQL");
    // Declared before the two report controls, so that it outlives the one that works on it:
    // locals are destroyed in reverse order.
    auto other = test::extraConnection(QStringLiteral("second_clerk"));
    DbError e;
    QVERIFY2(other->open(&e), qPrintable(e.message()));
    crptVekReg mine(cnVEK()), theirs(*other);
    // Both fill their work table before either prints.
    QVERIFY2(RefillBrdSubDet(cnVEK(), QStringLiteral("APP/100/1"), &e), qPrintable(e.message()));
    // This fill comes before the first print on purpose. If the two sessions shared one table, it
    // would replace the row that the first report is about to use.
    QVERIFY2(RefillBrdSubDet(*other, QStringLiteral("REG/400"), &e), qPrintable(e.message()));
    Answers a;
    a.serverTime = GetServerDate();
    // The same request serves both runs and contains no reference. Each control finds its
    // contractor only through the work table of its own connection.
    const Request request = buildRequest(*item(Menu::MISRep, 17), a);
    QVERIFY2(runRequest(mine, request, crptVekReg::Window, &e), qPrintable(e.message()));
    QVERIFY2(runRequest(theirs, request, crptVekReg::Window, &e), qPrintable(e.message()));
    const QString myText = mine.lastDocument().pageTexts(0).join(QLatin1Char(' '));
    const QString theirText = theirs.lastDocument().pageTexts(0).join(QLatin1Char(' '));
    // Each text is checked for its own name and against the other's, so swapped and merged results
    // both fail.
    QVERIFY2(myText.contains(QStringLiteral("Asha Mushi")) && !myText.contains(QStringLiteral("Juma Staff")),
             qPrintable(myText));
    QVERIFY2(theirText.contains(QStringLiteral("Juma Staff")) &&
                 !theirText.contains(QStringLiteral("Asha Mushi")),
             qPrintable(theirText));
}

void TestMisReports::applicationsSubmittedFromTheMainMenu()
{
    // The window supplies the menu; the action taken from it is triggered below in place of a
    // direct handler call.
    MDIVekReg main;
    const QString path = m_dir.filePath(QStringLiteral("road.pdf"));
    test::Messages messages;
    test::Dialogs dialogs;
    dialogs.then([](QDialog* d) {
        auto* dlg = qobject_cast<frmMISReport*>(d);
        dlg->dtpDate1->setDate(QDate(2003, 1, 1));
        dlg->dtpDate2->setDate(QDate(2003, 2, 28));
        // Only one region has this name in the fixture, so it is listed without its country. The
        // test with two Coastal regions expects the longer form.
        dlg->dcb3->setCurrentIndex(dlg->dcb3->findText(QStringLiteral("Coastal")));
        dlg->cboDestination->setCurrentIndex(dlg->cboDestination->findText(QStringLiteral("Text File")));
        dlg->cmdOK->click();
        return int(QDialog::Accepted);
    });
    // Queued second, for the file dialog that opens once OK has been pressed on the parameters.
    test::saveReportAs(dialogs, path);
    QMenu* reports = main.menu(QStringLiteral("mnuReports"));
    QVERIFY(reports);
    QAction* submitted = main.menuItem(QStringLiteral("mnu_MISRep1"), 0);
    QVERIFY(submitted && submitted->isVisible());
    // The caption as designed, with an access key of its own.
    QCOMPARE(QString(submitted->text()).remove(u'&'), QStringLiteral("Applications Submitted"));
    // Checked separately, because the comparison above strips the ampersands and would pass
    // without an access key.
    QVERIFY(submitted->text().contains(u'&'));
    submitted->trigger();
    // The parameter dialog and the file dialog, and nothing beyond them.
    QCOMPARE(dialogs.shown(), 2);
    const QString text = test::squeezed(test::pdfText(path));
    // The two are APP/100/1 of 10 January and the LOC2 application REG/400 of 1 February. The LOC1
    // application with that same reference lies in region 1, so "Northern" must not appear, and
    // REG/100/A comes a day after the end.
    for (const char* s : {"APPLICATIONS SUBMITTED", "From 01/01/2003 To 28/02/2003", "APP/100/1", "REG/400",
                          "Coastal", "Applications submitted: 2"})
        QVERIFY2(text.contains(QLatin1String(s)), qPrintable(text));
    for (const char* s : {"APP/200/1", "Northern", "REG/100/A"})
        QVERIFY2(!text.contains(QLatin1String(s)), qPrintable(text));
}

// The Region list of a report dialog tells two regions of one name apart by their country, and the
// one picked is the one the report selects.
void TestMisReports::theRegionListTellsNamesakesApart()
{
    test::sql(QStringLiteral("INSERT INTO Country (CountryCode, CountryName) VALUES (2, 'Kenya')"));
    // Region 3 has the same name as region 2 but belongs to country 2, while region 2 belongs to
    // country 1.
    test::sql(QStringLiteral(
        "INSERT INTO region (Region_Code, Region_Name, Country_Code) VALUES (3, 'Coastal', 2)"));
    QStringList texts;
    QVariant picked;
    test::Dialogs dialogs;
    dialogs.then([&](QDialog* d) {
        auto* dlg = qobject_cast<frmMISReport*>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        for (int i = 0; i < dlg->dcb3->count(); ++i)
            texts << dlg->dcb3->itemText(i);
        dlg->dcb3->setCurrentIndex(dlg->dcb3->findText(QStringLiteral("Coastal (Kenya)")));
        // Read while the dialog is open and kept for the check after the handler has returned.
        picked = dlg->dcb3->boundValue();
        // The dialog is only inspected, so it is left without printing.
        return int(QDialog::Rejected);
    });
    reportMenuHandler(menuName(Menu::RegCtr))(0);
    QVERIFY2(texts.contains(QStringLiteral("Coastal (Kenya)")) &&
                 texts.contains(QStringLiteral("Coastal (Tanzania)")) &&
                 texts.contains(QStringLiteral("Northern")),
             qPrintable(texts.join(u'|')));
    // The list's contains() compares whole strings, so this asks that no entry shows the bare
    // name. Northern, which occurs once, keeps its short form.
    QVERIFY(!texts.contains(QStringLiteral("Coastal")));
    // The bound value is the region's code, not its place in the list; 3 is the region added in
    // Kenya.
    QCOMPARE(picked.toLongLong(), 3);
}

// The three status lists of an office with no status events, run one after the other from the
// main menu to the screen as a clerk does, each leaving its preview open: each new preview lies
// within the work area, in front, so that its "There is nothing to print" is seen there and not
// below the window's lower edge or beyond its right one.
void TestMisReports::anEmptyStatusListSaysSoInsideItsWindow()
{
    // Leaves the contractors in place and removes only the events, so that the three lists run
    // without a single row.
    test::sql(QStringLiteral("DELETE FROM regCtrStatuses"));
    // Passes an empty preview host before the main window is built, because this test looks for
    // its previews in the window's work area and not in m_previews. It is not set back here; this
    // is the last slot declared, and Qt Test runs the slots in that order.
    crptVekReg::setPreviewHost({});
    MDIVekReg main;
    // A fixed size makes the space for the previews the same on every run.
    main.resize(1280, 800);
    main.show();
    // Geometry is reliable only once the window is on screen, and the checks below compare
    // rectangles.
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto* area = main.findChild<QMdiArea*>();
    QVERIFY(area);
    test::Dialogs dialogs;
    // Each preview is left open for the next round, so the second and third must find a place
    // beside those already there.
    for (int index : {3, 4, 5}) {
        dialogs.then([](QDialog* d) {
            auto* dlg = qobject_cast<ReportDialog*>(d);
            if (!dlg)
                return int(QDialog::Rejected);
            dlg->cboDestination->setCurrentIndex(dlg->cboDestination->findText(reportdlg::kWindow));
            dlg->cmdOK->click();
            return dlg->result();
        });
        main.menuItem(QStringLiteral("mnu_MISRep15"), index)->trigger();
        // The preview just opened should be the active one. Taking it from the area, and not from
        // a list, also checks that it was brought forward.
        QMdiSubWindow* sub = area->activeSubWindow();
        QVERIFY2(sub, qPrintable(QStringLiteral("item %1 showed no preview").arg(index)));
        auto* preview = qobject_cast<report::ReportPreview*>(sub->widget());
        QVERIFY(preview);
        // Even a list without rows has one page, which carries the notice.
        QCOMPARE(preview->document().pageCount(), 1);
        // Keeps the event loop turning until the subwindow is visible or the time runs out, before
        // its place is measured.
        QTRY_VERIFY(sub->isVisible());
        // A subwindow's geometry is relative to the viewport, so both rectangles use the same
        // coordinates. The whole of it must fit inside, not just a corner.
        QVERIFY2(area->viewport()->rect().contains(sub->geometry()),
                 qPrintable(QStringLiteral("preview %1 at %2,%3 %4x%5 outside the work area of %6x%7")
                                .arg(index)
                                .arg(sub->x())
                                .arg(sub->y())
                                .arg(sub->width())
                                .arg(sub->height())
                                .arg(area->viewport()->width())
                                .arg(area->viewport()->height())));
        // Stacking order runs from the bottom up, so the last subwindow in the list is the one in
        // front.
        QCOMPARE(area->subWindowList(QMdiArea::StackingOrder).constLast(), sub);
    }
    // Saves a picture only when the variable names a directory; an ordinary run writes nothing.
    if (const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR"); !shots.isEmpty())
        main.grab().save(shots + QStringLiteral("/status-lists-empty.png"));
    // Closes the previews while the main window still exists, since it is destroyed at the end of
    // this function.
    for (QMdiSubWindow* sub : area->subWindowList())
        sub->close();
}

// The moc output is included after this line because the Q_OBJECT class is defined in this source
// and not in a header.
VEK_TEST_MAIN(TestMisReports)
#include "tst_misreports.moc"
