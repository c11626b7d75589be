#pragma once

#include "ApplicationReceipts.h"

#include <QString>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace vek {

class DataCombo;
class EditGuard;
class FormFrame;
class Recordset;

// The texts of the receipt window, in one place.
namespace receipttext {
inline const QString kCaption = QStringLiteral("Recording Receipt of Applications");
inline const QString kTitle = QStringLiteral("VEK Registration System");
inline const QString kCloseTitle = QStringLiteral("VEK Registraion System");
inline const QString kCloseRefused = QStringLiteral("Click Save/Cancel before proceeding");
inline const QString kReceiptNotFound = QStringLiteral("Receipt Number not found");
inline const QString kReceiptFound = QStringLiteral("Receipt Number Found.Click New to Proceed ");
inline const QString kReceiptHasData = QStringLiteral("Data Already Exist for the Reciept Number");
inline const QString kReceiptEmpty = QStringLiteral("Receipt number cannot be empty");
inline const QString kSelectType = QStringLiteral("Select the Contractor type");
inline const QString kReceiptHasReference =
    QStringLiteral("Reference number already exist for the given Receipt");
inline const QString kEnterAllDetails = QStringLiteral("Enter all details before proceeding");
inline const QString kApplicantNotFound = QStringLiteral("Applicant not found");
inline const QString kNoRecords = QStringLiteral("There are no records to delete");
inline const QString kConfirmDelete = QStringLiteral("Do you want to delete the record with Receipt Number ");
inline const QString kDeleted = QStringLiteral("Record deleted successfuly");
inline const QString kRelatedRecords = QStringLiteral("Related Records Exists.Cannot Delete");
inline const QString kNoData = QStringLiteral("No Data found");
inline const QString kReferenceExists = QStringLiteral("Reference number already exists");
inline const QString kReferenceOfAnother =
    QStringLiteral("Reference number already exists for another applicant at this location: the reference "
                   "number definition of the contractor type must give a new number. Save Failed");
inline const QString kReceiptOfAnotherLocation =
    QStringLiteral("This receipt number was not issued for this location: it opens an application only at "
                   "the location the cashier recorded it for");
inline const QString kReceiptUsedElsewhere =
    QStringLiteral("This receipt number has opened an application at another location already");
inline const QString kEnterAllDatas = QStringLiteral("Enter all datas before saving");
inline const QString kDuplicate = QStringLiteral("Applicant Details already exist.Save Failed");
inline const QString kSaved = QStringLiteral("Transaction completed successfuly");
inline const QString kDefaultRemarks = QStringLiteral("NA");
inline const QString kApplicantListCaption = QStringLiteral("Select the Contractor/Applicant");
} // namespace receipttext

// The receipt of applications: a cashier's receipt is checked through the access-control
// component (unless it is manual): it must be issued for the user's location and have opened no
// application at another location. Then an application is found by its receipt at the user's
// location or a new one is entered, given its reference number and saved; a recorded
// application's name, address, date of submission and remarks are corrected; one without later
// stages is deleted. The decisions and the SQL are the ReceiptStore's.
//
// States: viewing; adding before the reference number; adding after it; editing. While adding or
// editing the window refuses to close. The search runs from its button and from Enter in the
// receipt number, while viewing.
class frmReceiveApplForm : public QWidget
{
    Q_OBJECT
public:
    enum class Stage
    {
        Viewing,
        AddingBeforeReference,
        AddingAfterReference,
        Editing
    };
    // How the receipt check of New and the search ended.
    enum class ReceiptCheck
    {
        Known,     // the cashier knows the receipt, issued for the user's location
        Manual,    // a manual receipt: not checked
        Unknown,   // result 3: reported
        Elsewhere, // issued for another location: reported
        Failed     // any other result or an error of the component: reported
    };

    explicit frmReceiveApplForm(QWidget* parent = nullptr);
    ~frmReceiveApplForm() override;

    Stage stage() const { return m_stage; }

    QLabel* lblHeading = nullptr;
    QLineEdit* txtRecptno = nullptr;
    QToolButton* cmdSearch = nullptr;
    QCheckBox* chkManRec = nullptr;
    DataCombo* dcbApplType = nullptr;
    DataCombo* dcbCntrctCat = nullptr;
    QComboBox* cmbCntrctType = nullptr;
    QComboBox* cmbSubType = nullptr;
    DataCombo* dcbCntrctClass = nullptr;
    QLabel* lblRefno = nullptr;
    QCheckBox* chkMultReg = nullptr;
    QLineEdit* txtAppName = nullptr;
    QPlainTextEdit* txtAppAddr = nullptr;
    QDateEdit* dtpCurDate = nullptr;
    QPlainTextEdit* txtRemarks = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdGenRef = nullptr;

public slots:
    void SearchReceipt();
    void cmdNew_Click();
    void ListContractorSubTypes();
    void AssignReferenceNo();
    void cmdEdit_Click();
    void cmdCancel_Click();
    void cmdDelete_Click();
    void chkMultReg_Click();
    void SaveApplicationReceipt();

private:
    void buildEntry(FormFrame& frame);
    void buildCommandBar(FormFrame& frame);
    void loadLists();

    ReceiptCheck VerifyCashierReceipt();
    bool ValidateApplicationReceipt();
    // The store's write of Save; false after telling why. `entry` gets what was stored.
    bool storeReceipt(ApplicationReceipt* entry);
    // After a save refused because another user saved the application first: the stored one
    // shown again where it is now, in the viewing mode (showApplicationAgain: its new reference told,
    // or the window cleared and its removal told).
    void readStoredAgain();
    // The controls from a stored application; the sub-type is left as it is.
    void showCurrent(const ApplicationReceipt& application);
    // The entry as the controls hold it.
    ApplicationReceipt stampEntry() const;
    void setStage(Stage stage);
    // The search button: on in viewing while the receipt box holds a number.
    void enableSearch();
    // True when the cashier's receipt opened no application at another location; else (or on an
    // error) says so and returns false.
    bool unusedElsewhere(const QString& receipt);
    // True when the receipt box holds a number; else says it cannot be empty and focuses the box.
    bool receiptTyped();
    // The receipt box takes the focus with its number selected, so the next number replaces it.
    void offerNextReceipt();
    // After the reference step, a change of what the number depends on takes the number back.
    void choiceChanged();
    void clearEntryBoxes();

    ReceiptStore m_store;
    EditGuard* m_guard = nullptr;
    std::unique_ptr<Recordset> m_applTypes;
    std::unique_ptr<Recordset> m_categories;
    std::unique_ptr<Recordset> m_classes;
    ApplicationReceipt m_bound; // the application the last search found (its key)
    Stage m_stage = Stage::Viewing;
    bool m_found = false;
    bool m_showing = false; // the controls are being filled from a stored application
};

} // namespace vek
