#pragma once

#include "TempRegStore.h"
#include "applicant/DetailSections.h"
#include "applicant/TempSections.h"
#include "platform/ui/DataCombo.h"

#include <QDialog>
#include <memory>

class QDateEdit;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace vek {

class ApplicationFinder;
class EditGuard;

namespace tempregtext {
inline const QString kCaption = QStringLiteral("Temporary Registration Applicant Details");
inline const QString kTitle = detailgridtext::kCheckTitle;
inline const QString kNotForeign =
    QStringLiteral("Temporary Registration allowed only for Foreign contractors");
inline const QString kEditNotFound = QStringLiteral("Reference Number not found");
inline const QString kNoData = QStringLiteral("No Data found");
inline const QString kListCaption = QStringLiteral("Select the Contractor");
inline const QString kSearchFirst = QStringLiteral("Click search before proceeding");
inline const QString kSaved = QStringLiteral("Transaction completed successfuly");
inline const QString kDeleted = QStringLiteral("Record deleted successfuly");
inline const QString kRelatedRecords = QStringLiteral("Related Records Exists.Cannot Delete");
inline const QString kDiscard =
    QStringLiteral("The changes have not been saved. Do you want to discard them?");
inline const QString kRepName = QStringLiteral("Representative Name cannot be blank");
inline const QString kPhysicalAddr = QStringLiteral("Physical Address cannot be blank");
inline const QString kPostalAddr = QStringLiteral("Postal Address cannot be blank");
inline const QString kCountryHO = QStringLiteral("Select a proper Country for Head Office ");
inline const QString kRegionHO = QStringLiteral("Select a proper Region for Head Office ");
inline const QString kRegionLO = QStringLiteral("Select a proper Region for Local Office ");
inline const QString kCertInc = QStringLiteral("Certificate of Incorporation cannot be blank");
inline const QString kCountryInc = QStringLiteral("Select a proper Country of Incorporation");
inline const QString kRefNotFound = QStringLiteral("Reference number not found");
inline const QString kIncNoBlank = QStringLiteral("Incorporation Number cannot be blank");
inline const QString kNotAvailable = QStringLiteral("NA");
inline const QString kBankersPlace = QStringLiteral(" in 'Company Profile(Bankers Detail)'");
inline const QString kShareholdersPlace = QStringLiteral(" in 'Company Profile(ShareHolder/Partner)'");
inline const QString kShares = QStringLiteral("% of Shares should be in numbers");
inline const QString kLocalAddress = QStringLiteral("Local Contact Address");
inline const QString kProjectName = QStringLiteral("Project Name cannot be blank");
inline const QString kScope = QStringLiteral("Scope of Work cannot be blank");
inline const QString kProjectRegion = QStringLiteral("Select a proper Region for Contracted Projects");
inline const QString kAwardAuth = QStringLiteral("Awarding Authority cannot be blank");
inline const QString kClient = QStringLiteral("Client cannot be blank");
inline const QString kProjectDates = QStringLiteral(" Expected Completion Date cannot be same as Start Date");
inline const QString kEndBeforeStart = QStringLiteral("Start Date cannot be greater than End Date");
// The empty region list of a country says where regions are added.
inline const QString kNoRegions =
    QStringLiteral("No region of this country yet: add one in Masters, Region (Cancel this entry first)");
inline const QString kStartAfterEnd = QStringLiteral("Starting Date should be Lessthan than End Date");
inline const QStringList kTabs = {QStringLiteral("&Company Profile"), QStringLiteral("Contracted &Project"),
                                  QStringLiteral("&Staff Requirements"), QStringLiteral("&Equipment Details"),
                                  QStringLiteral("&Firm's Experience")};
} // namespace tempregtext

// The file of one foreign contractor's temporary registration: the header found by the search
// (only a category-2, type-13 application at the user's location passes), five tabs (the company
// profile with its bankers and shareholders on the first) and the command strip. The application
// found is bound; every load, save and row delete uses its key, never the text then in the
// reference box. Save writes the profile and the grids in one transaction; a refused save keeps
// everything typed and the entry state. While Save is enabled the window refuses to close (its
// close box and Esc), so nothing typed is lost without Cancel.
class frmTempRegApplicantDetails : public QDialog
{
    Q_OBJECT
public:
    explicit frmTempRegApplicantDetails(QWidget* parent = nullptr);
    ~frmTempRegApplicantDetails() override;

    // Header
    QFrame* Picture1 = nullptr;
    QLineEdit* txtRefNo = nullptr;
    QPushButton *cmdList = nullptr, *cmdSearch = nullptr;
    QLineEdit* txtFirmName = nullptr;
    QTabWidget* SSTabEvalInspAppDetails = nullptr;
    // Company profile
    QLineEdit *txtClassApplied = nullptr, *txtCntrctType = nullptr, *txtSubGrp = nullptr;
    QGroupBox *framHOAdd = nullptr, *framLOAdd = nullptr;
    QLineEdit *txthoAddrL1 = nullptr, *txtTownHO = nullptr, *txtHOTel = nullptr, *txtHOFax = nullptr;
    QLineEdit *txtHOTelex = nullptr, *txtHOEmail = nullptr, *txtHOWebsite = nullptr;
    DataCombo *dcbCountryHO = nullptr, *dcbRegionHO = nullptr;
    QPlainTextEdit* txtPhysicalAddr = nullptr;
    QLineEdit *txtTownLO = nullptr, *txtPostalAddrLO = nullptr;
    DataCombo* dcbRegionLO = nullptr;
    QLineEdit *txtReprnName = nullptr, *txtCertNo_BusnsReg = nullptr, *txtCertComplNo = nullptr;
    DataCombo* dcbCntryInc = nullptr;
    QDateEdit* dtpDateOfIncorp = nullptr;
    DetailGridSection *bankers = nullptr, *shareholders = nullptr;
    // Contracted project
    QLineEdit *txtProjectName = nullptr, *txtScopeOfWork = nullptr, *txtCntrctValue = nullptr,
              *txtCurrencyType = nullptr, *txtAwardAuth = nullptr, *txtClient = nullptr;
    DataCombo* dcbLoc = nullptr;
    QDateEdit *dtpStDt = nullptr, *dtpExpComDt = nullptr;
    DetailGridSection *financiers = nullptr, *consultants = nullptr, *otherContractors = nullptr;
    // Staff requirements
    DetailGridSection* staff = nullptr;
    // Equipment and firm's experience
    DataCombo* dcbCriteriaGrp = nullptr;
    DetailGridSection *equipment = nullptr, *firmExp = nullptr;
    GridMenu* gridMenu = nullptr;
    // Command strip
    QFrame* Picture2 = nullptr;
    QPushButton *cmdNew = nullptr, *cmdEdit = nullptr, *cmdDelete = nullptr, *cmdSave = nullptr,
                *cmdCancel = nullptr;

    bool blnNew() const { return m_mode == Mode::New; }
    bool blnEdit() const { return m_mode == Mode::Edit; }
    bool blnSearched() const;
    const AppDetailKey& boundKey() const;

public slots:
    void cmdList_Click();
    void cmdSearch_Click();
    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdCancel_Click();
    void cmdSave_Click();
    // The whole file of the bound application: every tab's rows, in one transaction.
    void cmdDelete_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Mode
    {
        Viewing,
        New,
        Edit
    };

    void buildHeader(QVBoxLayout* body);
    void buildTabs(QVBoxLayout* body);
    QWidget* buildProfileTab();
    QWidget* buildGridsBox(QWidget* tab);
    void buildSections(QWidget* tab);
    QWidget* buildProjectTab();
    QWidget* buildStaffTab();
    QWidget* buildEquipmentTab();
    QWidget* buildFirmExpTab();
    void buildGridMenu();
    // The policy of the grids of the project and staff tabs.
    SectionPolicy gridPolicy() const;
    void buildCommandBar(class FormFrame& frame);

    // The gate; true when it found (and bound) the application and loaded its file.
    bool search();
    void showHeader(const ApplicationHeader& header);
    void clearHeader();
    // The file of the bound key (none: empty), tab by tab: the tab shown is read at once, each
    // other when it is first shown, and every tab while entering (a save checks and writes them
    // all). Each record read keeps its own copy as read, for the save's check.
    void LoadTempProfile();
    // Reads tab `index` of the bound key, unless it holds its rows already.
    void loadTab(int index);
    void loadEveryTab();
    // The grids of tab `index`.
    QList<DetailGridSection*> sectionsOf(int index) const;
    void showProfile(const std::optional<TempProfile>& profile);
    void fillRegionsHO();
    TempProfile stampProfile() const;
    // The project of the bound key (none: every box empty, today in both pickers).
    void LoadTempProject();
    void showProject(const std::optional<TempProject>& project);
    TempProject stampProject() const;
    // The project's checks: the first failure is shown on its tab with the focus on its control.
    bool ValidateTempProject();
    // Shows `text` when the expected completion is before the start, unless a load sets them.
    void noticeDateOrder(const QString& text);
    bool ValidateTempProfile();
    bool saveFile();
    // After the whole-file delete: the window shows no application.
    void showDeleted();
    bool isDirty() const;
    bool isEntering() const { return m_mode != Mode::Viewing && blnSearched(); }
    void applyState();
    void checkIncorporationNumber();
    // Every grid, in the order a save writes them (the project between the shareholders and the
    // parties).
    QList<DetailGridSection*> sections() const
    {
        return {bankers, shareholders, financiers, consultants, otherContractors, staff, equipment, firmExp};
    }

    TempRegStore m_store;
    EditGuard* m_guard = nullptr;
    Mode m_mode = Mode::Viewing;
    bool m_deletedShown = false; // the file shown was deleted: Edit and Delete wait for a reference
    // A date box whose date changed while the clerk typed in it: its order is noticed when he
    // leaves it.
    QDateEdit* m_dateTyped = nullptr;
    ApplicationFinder* m_finder = nullptr;
    TempProfile m_shown;
    TempProject m_shownProject;
    bool m_showingProject = false;
    // Which tabs hold the rows of the bound key.
    QList<bool> m_tabRead;
    std::unique_ptr<Recordset> m_countries, m_regions, m_projectRegions, m_groups;
};

} // namespace vek
