#pragma once

#include "RegisteredDetails.h"
#include "applicant/ApplicantDetailsStore.h"
#include "applicant/ApplicationFinder.h"
#include "applicant/DetailSections.h"
#include "applicant/FirmProfileForm.h"
#include "platform/ui/EditGuard.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vek {

namespace regcontdettext {
inline const QString kCaption = QStringLiteral("Registered Contractors Details");
inline const QString kTitle = detailgridtext::kCheckTitle;
inline const QString kNotFound = QStringLiteral("Reference Number not found");
inline const QString kNoData = QStringLiteral("No Data found");
inline const QString kListCaption = QStringLiteral("Select the Contractor");
inline const QString kSaved = QStringLiteral("Transaction completed successfuly");
inline const QString kDeleted = QStringLiteral("Record deleted successfuly");
inline const QString kRelatedRecords = QStringLiteral("Related Records Exists.Cannot Delete");
inline const QString kDiscard =
    QStringLiteral("The changes have not been saved. Do you want to discard them?");
inline const QStringList kRegStatuses = {QStringLiteral("Limited"), QStringLiteral("Liability"),
                                         QStringLiteral("Limited Liability"), QStringLiteral("Partnership"),
                                         QStringLiteral("Sole Propriatorship")};
// An amount box that holds no amount.
inline QString amountRefused(const QString& box)
{
    return QStringLiteral("%1 must hold an amount in figures. Nothing was saved.").arg(box);
}
} // namespace regcontdettext

// The recorded details of one application of a registered contractor: the header found by the
// search (firm, registration number and date), the six tabs of the applicant detail sections under
// the registered policy (no checks beyond what keeps a row whole, no pick lists in cells, no row
// menu; coded cells typed and resolved within their lists at Save; cells unlocked by Edit only), and
// the record buttons. The application found is bound; every load, save and delete uses that key.
// Save writes everything in one transaction; Delete removes the application's whole file. While
// Save is enabled the window refuses to close.
class frmRegContDet : public QDialog
{
    Q_OBJECT
public:
    explicit frmRegContDet(QWidget* parent = nullptr);
    ~frmRegContDet() override;

    // Header
    QLineEdit* txtRefNo = nullptr;
    QPushButton *cmdList = nullptr, *cmdSearch = nullptr;
    QLineEdit *txtFirmName = nullptr, *txtRegNo = nullptr, *txtDateOfReg = nullptr;
    QTabWidget* SSTabEvalInspAppDetails = nullptr;
    // Company profile and finance boxes
    QGroupBox* framHOAdd = nullptr;
    QLineEdit *txthoAddrL1 = nullptr, *txtTownHO = nullptr, *txtHOTel = nullptr, *txtHOFax = nullptr;
    QLineEdit *txtHOTelex = nullptr, *txtHOEmail = nullptr, *txtHOWebSite = nullptr;
    DataCombo* dcbRegion = nullptr;
    QGroupBox* framUpGradAppDet = nullptr;
    DataCombo* dcbClass = nullptr;
    QDateEdit *DTPRegYr = nullptr, *DTPIssDt = nullptr;
    QLineEdit *txtLicenceno = nullptr, *txtIssuePlace = nullptr;
    QLineEdit *txtCntrctType = nullptr, *txtCntrctSubType = nullptr, *txtCntrctCat = nullptr,
              *txtClassApplied = nullptr;
    QComboBox* cmbRegStatus = nullptr;
    QLineEdit *txtCertInc = nullptr, *txtRegCapital = nullptr, *txtPaidCapital = nullptr;
    QLineEdit *txtBankCash = nullptr, *txtStockPrice = nullptr;
    // The grids
    DetailGridSection *bankers = nullptr, *places = nullptr, *shareholders = nullptr;
    DetailGridSection *turnover = nullptr, *fixedAssets = nullptr, *office = nullptr, *staff = nullptr;
    DetailGridSection *plant = nullptr, *safetyGear = nullptr;
    DetailGridSection *referees = nullptr, *firmExp = nullptr, *seminars = nullptr;
    // Command strip
    QPushButton *cmdNew = nullptr, *cmdEdit = nullptr, *cmdDelete = nullptr, *cmdSave = nullptr,
                *cmdCancel = nullptr;

    const AppDetailKey& boundKey() const { return m_finder->key(); }
    EditGuard* guard() const { return m_guard; }

public slots:
    void cmdList_Click();
    void cmdSearch_Click();
    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdDelete_Click();

private:
    void buildHeader(QVBoxLayout* body);
    void buildTabs(QVBoxLayout* body);
    QWidget* buildProfileTab();
    QWidget* buildFinanceTab();
    void buildCommandBar(class FormFrame& frame);
    SectionPolicy sectionPolicy() const;

    // The search of the box's reference; true when it found (and bound) the application.
    bool search();
    void showHeader(const RegisteredHeader& header);
    void clearHeader();
    // The profile and every grid of the bound key (none: empty); pending changes are dropped and
    // the grids locked.
    void LoadAppProfile();
    // Save's checks: every amount box holds an amount, every typed cell resolves.
    bool checkBeforeSave();
    bool saveAll();
    FirmProfile stampProfile() const;
    bool isDirty() const;
    void applyState();
    QList<DetailGridSection*> sections() const
    {
        return {bankers, shareholders, places,     turnover, fixedAssets, office,
                staff,   plant,        safetyGear, referees, seminars,    firmExp};
    }

    ApplicantDetailsStore m_details;
    RegisteredDetailsStore m_store;
    ApplicationFinder* m_finder = nullptr;
    FirmProfileForm* m_profile = nullptr;
    EditGuard* m_guard = nullptr;
    QVariant m_mainType;
    QVariant m_categoryId;
    FirmProfile m_shown;
    QStringList m_shownAmounts; // the amount boxes' texts as loaded, in checkBeforeSave's order
};

} // namespace vek
