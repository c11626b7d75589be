/*
 * Declares a dialog that pairs an entry form with a grid of stored definitions, and the texts it
 * shows. Its widgets and slots are public, while building the window, filling it and checking an
 * entry are private steps. The state is kept in the option mode, a record set, the store and the
 * rows listed in the grid.
 */
#pragma once

#include "ControlIds.h"

#include <QDialog>
#include <QString>
#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace vek {

class DataCombo;
class EditGuard;
class FlexGrid;
class FormFrame;
class Recordset;

// The texts of the control-number window, in one place.
namespace controltext {
// Being inline, each text is one object for the whole program, however many sources include this
// header. The texts are built at program start, so a static initialiser in another source must not
// count on them.
inline const QString kCaption = QStringLiteral("Control Form");
inline const QString kInsufficientData = QStringLiteral("Insufficient Data");
inline const QString kPrefixBlank = QStringLiteral("Prefix cannot be blank");
inline const QString kPostfixBlank = QStringLiteral("Postfix cannot be blank");
inline const QString kPrePostfixBlank = QStringLiteral("Prefix/Postfix cannot be blank");
inline const QString kStartBlank = QStringLiteral("Starting number cannot be blank");
inline const QString kTypeBlank = QStringLiteral("Contractor type cannot be blank");
inline const QString kIncrementBlank = QStringLiteral("Last increment number cannot be blank");
inline const QString kOnlyNumbers = QStringLiteral("Please enter only numbers");
inline const QString kDataError = QStringLiteral("Data Error");
inline const QString kDuplicate = QStringLiteral("A control number definition already exists for this "
                                                 "contractor type and module. Delete it before entering it "
                                                 "again.");
inline const QString kSaved = QStringLiteral("Transaction completed successfuly");
inline const QString kNoRecords = QStringLiteral("There are no records to delete");
inline const QString kConfirmDelete = QStringLiteral("Do you want to delete the record with ");
inline const QString kControlId = QStringLiteral(" Control ID - ");
// A fragment to be set between two values, hence the leading comma and the blank at the end.
inline const QString kModule = QStringLiteral(", module ");
inline const QString kConfirmDeleteTitle = QStringLiteral("Confirm Delete");
inline const QString kDeleted = QStringLiteral("Record deleted successfuly");
inline const QString kCloseRefused = QStringLiteral("Please cancel or save changes before closing the form");
inline const QString kNotAvailable = QStringLiteral("NA");
// A header's position is its column index: Type is 0 and NextInc.No. is 8.
inline const QStringList kGridHeaders = {
    QStringLiteral("Type"),       QStringLiteral("ModID"),    QStringLiteral("Table Name"),
    QStringLiteral("PrePostFix"), QStringLiteral("Prefix"),   QStringLiteral("Postfix"),
    QStringLiteral("DateInc."),   QStringLiteral("StartNo."), QStringLiteral("NextInc.No.")};
} // namespace controltext

// The control-number definitions of the signed-in location: lists them, enters a new one and
// deletes the chosen one. A stored definition is changed by deleting it and entering it again.
class frmControl : public QDialog
{
    Q_OBJECT
public:
    explicit frmControl(QWidget* parent = nullptr);
    // Needs its body where Recordset is a complete type, because destroying m_types deletes one
    // and this header only forward-declares the class.
    ~frmControl() override;

    QLabel* lblHeading = nullptr;
    QGroupBox* Frame1 = nullptr;
    // The braces set all four pointers to null. The position is the mode, so reordering the
    // buttons changes what an index means.
    std::array<QRadioButton*, 4> optPS{}; // 0 None, 1 Prefix, 2 Postfix, 3 Pre/PostFix
    QLineEdit* txtPrefix = nullptr;
    QLineEdit* txtPostfix = nullptr;
    QCheckBox* chkDtInc = nullptr;
    DataCombo* dcbCntrctType = nullptr;
    QComboBox* cmbModule = nullptr; // the module of numbers the definition is for
    QLineEdit* txtStNum = nullptr;
    QLineEdit* txtLstIncNo = nullptr;
    FlexGrid* msfControl = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The mode of the option last clicked.
    int intPrePostFix = 0;

    // The module chosen in cmbModule.
    ControlModule chosenModule() const;

public slots:
    void optPS_Click(int Index);
    void cmdNew_Click();
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdCancel_Click();
    // QDialog calls this for Escape and from its default close event, so one override covers both
    // ways out. The dialog stays open unless the base version is called.
    void reject() override;

private:
    void buildOptions(QVBoxLayout* frame);
    void buildFields(QVBoxLayout* frame);
    void buildGrid(QVBoxLayout* frame);
    void buildCommandBar(FormFrame& frame);
    void buildGuard();
    void loadTypes();
    void FillControlGrid();
    void ResetControlEntry();
    bool ValidateControlEntry();
    void refuse(const QString& message, const QString& title, QWidget* focus);
    void clearOptions();

    QButtonGroup* m_options = nullptr;
    EditGuard* m_guard = nullptr;
    // Members are destroyed before the QDialog base deletes its child widgets, so a widget that
    // keeps a pointer to this record set must not use it in its destructor.
    std::unique_ptr<Recordset> m_types;
    ControlIdStore m_store;
    QList<ControlListRow> m_listed; // the definitions as the grid's list read them
};

} // namespace vek
