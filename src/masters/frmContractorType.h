#pragma once

#include "ContractorTypes.h"
#include "MasterShared.h"
#include "platform/ui/EditGuard.h"

#include <QDialog>
#include <QString>
#include <array>
#include <memory>

class QAction;
class QVBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vek {

class DataGrid;
class EditGuard;
class FormFrame;
class GridModel;
class Recordset;

// The texts of the contractor-type window, in one place.
namespace contractortypetext {
inline const QString kCaption = QStringLiteral("Contractor Type");
inline const QString kHeading = QStringLiteral("ContractorType");
inline const QString kSubTypeColumn = QStringLiteral("SubType Names");
inline const QString kNoRecords = QStringLiteral("There are no records to delete");
inline const QString kConfirmDelete = QStringLiteral("Do you want to delete this record?");
inline const QString kTooLong = QStringLiteral("Contractor Type Description should not be more than");
inline const QString kCharacters = QStringLiteral(" characters");
inline const QString kEnterSubTypes = QStringLiteral("Enter the SubTypes before Saving");
inline const QString kDataAccessError = QStringLiteral("Data Access Error");
inline const QString kMaxClassesBlank = QStringLiteral("Maximum Classes Allowed cannot be blank");
inline const QString kTypeBlank = QStringLiteral("Contractor Type cannot be blank");
inline const QString kDataInsufficient = QStringLiteral("Data Insufficient");
inline const QString kAlreadyExists = QStringLiteral("Contractor Type already Exist");
// The refusal of a sub-type whose name is taken names that sub-type.
inline QString subTypeExists(const QString& name)
{
    return kAlreadyExists + QStringLiteral(": ") + name;
}
// Shown under an empty sub-type list.
inline const QString kSubTypeHint = QStringLiteral("No sub-types. Right-click the list to add one.");
inline const QString kDataError = QStringLiteral("Data Error");
inline const QString kOnlyNumbers = QStringLiteral("Please enter only numbers");
inline const QString kSubTypeEmpty = QStringLiteral("SubType cannot be empty");
inline const QString kInsufficientData = QStringLiteral("Insufficient Data");
inline const QString kSaved = QStringLiteral("Transaction completed successfuly");
inline const QString kDeleted = QStringLiteral("Record deleted successfuly");
inline const QString kBlankRefused = QStringLiteral(" Contractor type cannot be blank ");
inline const QString kCloseRefused = QStringLiteral("Please cancel or save changes before closing the form");
} // namespace contractortypetext

// Contractor main types, one at a time with First/Previous/Next/Last, and the sub-types of the
// shown main type in a grid. A main type is saved with its sub-types in one transaction, and
// main types marked for deletion are deleted with their sub-types in one transaction.
class frmContractorType : public QDialog
{
    Q_OBJECT
public:
    using State = EditMode;

    explicit frmContractorType(QWidget* parent = nullptr);
    ~frmContractorType() override;

    State state() const { return m_guard->mode(); }
    // The main types (own snapshot; the current row is the one shown) and the shown sub-types.
    Recordset* mainTypes() const { return m_types.get(); }
    Recordset* subTypes() const { return m_subs.get(); }
    GridModel* subTypeModel() const { return m_subModel; }

    QFrame* Picture1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtCntrctType = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtMaxClasses = nullptr;
    QCheckBox* chkActive = nullptr;
    QLineEdit* txtHidden = nullptr; // cActive of the shown main type
    QCheckBox* chkSubType = nullptr;
    DataGrid* dgdCntrctType = nullptr;
    QLabel* lblSubTypeHint = nullptr; // shown while the sub-type list is empty
    QComboBox* cmbCntrct = nullptr;   // ids of the main types deleted since the last Save
    QMenu* mnuPopUp = nullptr;
    QAction* mnudbgEdit = nullptr;
    QAction* mnudbgDel = nullptr;
    QFrame* pctToolBtn = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
    std::array<QPushButton*, 4> cmdNavigate{}; // First, Previous, Next, Last

public slots:
    void LoadSubTypes();
    void cmdNavigate_Click(int Index);
    void chkActive_Click();
    void chkSubType_Click();
    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void txtMaxClasses_GotFocus();
    void dgdCntrctType_MouseDown(const QPoint& pos);
    void mnudbgEdit_Click();
    void mnudbgDel_Click();
    void cmdSave_Click();
    void cmdCancel_Click();
    // Gives every command button of the window the opposite of its enabled state.
    void ToggleButtons();
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader(QVBoxLayout* body);
    void buildSubTypeGrid(QVBoxLayout* body);
    void buildCommandBar(FormFrame& frame);
    void buildGuard();
    void loadTypes();
    bool ValidateTypeHeader();
    ContractorMainType StampMainType() const;
    void showCurrent();
    void setViewingState();
    void setHeaderOpen(bool open);
    void setPopUpItems(bool enabled);
    qint64 currentMainId() const;
    bool isEntering() const { return m_guard->isEntering(); }
    // The grid's Validate: ends the cell's edit and checks the current sub-type; false keeps the
    // focus in the grid.
    bool gridValidate();
    // Save's and the pop-up Delete's handling of a refusal by the database.
    void reportError(const DbError& error);
    void moveToMainType(qint64 id);
    bool writeMainType();
    bool deleteMainTypes();

    std::unique_ptr<Recordset> m_types;
    std::unique_ptr<Recordset> m_subs;
    GridModel* m_subModel = nullptr;
    EditGuard* m_guard = nullptr;
    ContractorTypeStore m_store;
    int m_descWidth = 0;
    qint64 m_entryTypeId = 0;            // the main type shown when New, Edit or Delete began
    QList<ContractorMainType> m_deleted; // the types of cmbCntrct, as read, for the delete's check
};

// Makes the contractor-type and control-number windows known to the main window.
void registerTypeWindows();

} // namespace vek
