#pragma once

#include "ApplicantDetailsStore.h"
#include "DetailSections.h"
#include "FirmProfileForm.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/EditGuard.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vek {

class ApplicationFinder;

namespace applicanttext {
inline const QString kCaption = QStringLiteral("First Registration / Upgrading Applicant Details");
inline const QString kTitle = detailgridtext::kCheckTitle;
inline const QString kNotFound =
    QStringLiteral("Reference Number not found\r\nFor Details Check the Status of Applicantion");
inline const QString kEditNotFound = QStringLiteral("Reference Number not found");
inline const QString kNoData = QStringLiteral("No Data found");
inline const QString kListCaption = QStringLiteral("Select the Contractor");
inline const QString kSaved = QStringLiteral("Transaction completed successfuly");
inline const QString kDiscard =
    QStringLiteral("The changes have not been saved. Do you want to discard them?");
inline const QString kOnlyNumbers = QStringLiteral("Please enter only Numbers");
inline const QString kNotNegative = QStringLiteral("Value should be greater than zero");
inline const QString kClass = QStringLiteral("Please select the Upgradation Class");
inline const QString kYear = QStringLiteral("Please select the Registration Year");
inline const QString kLicence = QStringLiteral("Business Licence number cannot be blank");
inline const QString kIssuePlace = QStringLiteral("Place of Issue cannot be blank");
inline const QString kRegStatus = QStringLiteral("Registration Status cannot be blank");
inline const QString kAddress1 = QStringLiteral("Head office PO Add1. cannot be blank");
inline const QString kAddress2 = QStringLiteral("Head office PO Add2. cannot be blank");
inline const QString kRegion = QStringLiteral("Select the region from the list");
inline const QString kCertInc = QStringLiteral("Certificate of Incorporation cannot be blank");
inline const QString kDeleted = QStringLiteral("Record deleted successfuly");
inline const QString kRelatedRecords = QStringLiteral("Related Records Exists.Cannot Delete");
inline const QString kRefNotFound = QStringLiteral("Sorry Reference Number not found");
inline const QString kSaveBeforeReferee = QStringLiteral("Click Save before PRINTING THE REFEREE FORM");
inline const QString kSaveBeforeRecommendation =
    QStringLiteral("Click Save before PRINTING THE CLIENT and CONSULTANT RECOMENDATION FORM");
inline const QStringList kRefereeForms = {QStringLiteral("\\Reports\\rptRefreeForm.rpt"),
                                          QStringLiteral("\\Reports\\rptRefQuest.rpt")};
inline const QStringList kRecommendationForms = {QStringLiteral("\\Reports\\rptConsRecFrm.rpt"),
                                                 QStringLiteral("\\Reports\\rptClientRecFrm.rpt")};
inline const QStringList kRegStatuses = {
    QStringLiteral("Limited Liability"),   QStringLiteral("Corporation Sole"),
    QStringLiteral("Sole Propriatorship"), QStringLiteral("Limited"),
    QStringLiteral("Liability"),           QStringLiteral("Partnership")};
inline const QStringList kTabs = {QStringLiteral("&Company Profile"),
                                  QStringLiteral("&Financial Status of the Firm"),
                                  QStringLiteral("&Office && Service Facilities"),
                                  QStringLiteral("&Staff(s) Qualification(s)"),
                                  QStringLiteral("&Plant && Equipment / Safety Gear"),
                                  QStringLiteral("Referees && &Firm's Experience ")};
} // namespace applicanttext

// The detail file of one first-registration, upgrading or review application: the header found by
// the search, six tabs (the company profile with its bankers, places of business and shareholders
// on the first; the financial boxes on the second) and the command strip. The application found
// is bound (its key); every load, save and row delete uses that key, never the text then in the
// reference box. Save writes the profile and every grid in one transaction; a refused save keeps
// everything typed and the entry state.
class frmFstRegUpgrdApplicantDetails : public QDialog
{
    Q_OBJECT
public:
    explicit frmFstRegUpgrdApplicantDetails(QWidget* parent = nullptr);
    ~frmFstRegUpgrdApplicantDetails() override;

    // Header
    QFrame* Picture1 = nullptr;
    QLineEdit* txtRefNo = nullptr;
    QPushButton* cmdList = nullptr;
    QPushButton* cmdSearch = nullptr;
    QLineEdit* txtFirmName = nullptr;
    QTabWidget* SSTabEvalInspAppDetails = nullptr;
    // Company profile
    QGroupBox* framHOAdd = nullptr;
    QLineEdit *txthoAddrL1 = nullptr, *txtTownHO = nullptr, *txtHOTel = nullptr, *txtHOFax = nullptr;
    QLineEdit *txtHOTelex = nullptr, *txtHOEmail = nullptr, *txtHOWebSite = nullptr;
    DataCombo* dcbRegion = nullptr;
    QGroupBox* framUpGradAppDet = nullptr;
    DataCombo* dcbClass = nullptr;
    QDateEdit *DTPRegYr = nullptr, *DTPIssDt = nullptr, *dtpDateOfIncorp = nullptr;
    QLineEdit *txtLicenceno = nullptr, *txtIssuePlace = nullptr;
    QLineEdit *txtCntrctType = nullptr, *txtCntrctSubType = nullptr, *txtCntrctCat = nullptr,
              *txtClassApplied = nullptr;
    QComboBox* cmbRegStatus = nullptr;
    QLineEdit *txtCertInc = nullptr, *txtTotShare = nullptr, *txtRegCapital = nullptr,
              *txtPaidCapital = nullptr;
    QLineEdit *txtBankCash = nullptr, *txtStockPrice = nullptr;
    DetailGridSection *bankers = nullptr, *places = nullptr, *shareholders = nullptr;
    // The other tabs: finance, office, staff, plant and safety gear, referees and experience
    DetailGridSection *turnover = nullptr, *fixedAssets = nullptr, *office = nullptr, *staff = nullptr;
    DetailGridSection *plant = nullptr, *safetyGear = nullptr;
    DetailGridSection *firmExp = nullptr, *referees = nullptr, *seminars = nullptr;
    GridMenu* gridMenu = nullptr;
    // Command strip
    QFrame* Picture2 = nullptr;
    QPushButton *cmdMultiReg = nullptr, *cmdNew = nullptr, *cmdEdit = nullptr, *cmdDelete = nullptr,
                *cmdSave = nullptr, *cmdCancel = nullptr, *cmdRefFrm = nullptr, *cmdRefereePrint = nullptr;

    int intApplTypeId() const { return int(key().applTypeId); }
    bool blnAdding() const { return m_guard->mode() == EditMode::Adding; }
    bool blnEditing() const { return m_guard->mode() == EditMode::Editing; }
    bool blnFound() const;
    const AppDetailKey& boundKey() const { return key(); }
    EditGuard* guard() const { return m_guard; }

public slots:
    void cmdSearch_Click();
    void ListOpenApplications();
    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdCancel_Click();
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdMultiReg_Click();
    void cmdRefereePrint_Click();
    void cmdRefFrm_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The bound application.
    const AppDetailKey& key() const;
    void buildHeader(QVBoxLayout* body);
    void buildTabs(QVBoxLayout* body);
    QWidget* buildProfileTab();
    QWidget* buildFinanceTab();
    QWidget* buildOfficeTab();
    QWidget* buildStaffTab();
    QWidget* buildEquipmentTab();
    QWidget* buildRefereeTab();
    // The policy of every detail grid of the window.
    SectionPolicy sectionPolicy() const;
    void buildCommandBar(class FormFrame& frame);
    void buildGuard();

    // The search; true when it found (and bound) the application.
    bool search();
    void showHeader(const ApplicationHeader& header);
    void clearHeader();
    // The profile and the grids of the bound key (none: empty).
    void LoadAppProfile();
    // The loaders of the tabs' grids; pending changes of their grids are dropped.
    void LoadFinanceGrids();
    void LoadOfficeGrid();
    void LoadStaffGrid();
    void LoadEquipmentGrids();
    void LoadRefereeGrids();
    void loadSections(const QList<DetailGridSection*>& list);
    // The tabs' shares of a save, appended in the order the save writes them.
    void SaveFinanceGrids(QList<DetailChanges>* grids) const;
    void SaveOfficeGrid(QList<DetailChanges>* grids) const;
    void SaveStaffGrid(QList<DetailChanges>* grids) const;
    void SaveEquipmentGrids(QList<DetailChanges>* grids) const;
    void SaveRefereeGrids(QList<DetailChanges>* grids) const;
    void showProfile(const std::optional<FirmProfile>& profile);
    FirmProfile stampProfile() const;
    bool ValidateAppProfile();
    // True when the box is refused (its message shown, the focus on it).
    bool CheckNonNegative(QLineEdit* box);
    bool checkGridRows();
    bool saveAll();
    bool isDirty() const;
    void applyState();
    // Runs `forms` one after the other on the main report control with the bound reference's
    // selection, the next only after the last succeeded; `preview` sets the preview destination
    // (else the control's own after its reset). A failure shows the error and stops.
    void printForms(const QStringList& forms, bool preview);
    // Every grid, in the order a save writes them.
    QList<DetailGridSection*> sections() const
    {
        return {bankers, shareholders, places,     turnover, fixedAssets, office,
                staff,   plant,        safetyGear, referees, seminars,    firmExp};
    }

    ApplicantDetailsStore m_store;
    EditGuard* m_guard = nullptr;
    ApplicationFinder* m_finder = nullptr;
    QVariant m_mainType; // the bound application's contractor main type
    FirmProfile m_shown;
    FirmProfileForm* m_profile = nullptr;
};

} // namespace vek
