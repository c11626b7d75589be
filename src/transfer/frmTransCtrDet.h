#pragma once

#include "ContractorTransfer.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vek {

class EditGuard;

// The transfer of contractor information: two applications named by reference number, the
// categories ticked, and one copy step per ticked category (ContractorTransfer). The window keeps
// its references and ticks after a transfer.
class frmTransCtrDet : public QDialog
{
    Q_OBJECT
public:
    explicit frmTransCtrDet(QWidget* owner = nullptr);

    QLabel* lblHeading;
    QGroupBox* framOrigRef;
    QLineEdit* txtRefNo;
    QPushButton* cmdList;
    QPlainTextEdit* txtFirmName;
    QPlainTextEdit* txtAppAddr;
    QGroupBox* framTransRef;
    QLineEdit* txtTransRefNo;
    QPushButton* cmdTransList;
    QPlainTextEdit* txtTransName;
    QPlainTextEdit* txtTransAddr;
    QGroupBox* framDetTrans;
    QCheckBox* chkSelAll;
    QCheckBox* chkCashBank;
    QCheckBox* chkShareHolder;
    QCheckBox* chkOffandSer;
    QCheckBox* chkPOAdd;
    QCheckBox* chkFixAss;
    QCheckBox* chkKeystaff;
    QCheckBox* chkPlantEqp;
    QCheckBox* chkPhyAdd;
    QCheckBox* chkAvgAnnTurn;
    QCheckBox* chkReferee;
    QCheckBox* chkFirmExp;
    QPushButton* cmdTrans;
    QPushButton* cmdCancel;

    // Whether `CheckTransferReferences` accepted the pair and the user answered Yes; the keys
    // it found are kept for the steps.
    bool CheckTransferReferences();

public slots:
    void cmdList_Click();
    void cmdTransList_Click();
    void chkSelAll_Click();
    void cmdTrans_Click();
    void cmdCancel_Click();

private:
    void buildReferenceFrames(QLayout* body);
    void buildDetailsFrame(QLayout* body);
    QCheckBox* addCategory(const char* name, const QString& caption, int row, int column);
    // Shows the list of the user's applications for `target`; false when it had no rows.
    bool pickReference(QLineEdit* target, const QString& caption);
    void showApplicant(const QString& refNo, QPlainTextEdit* name, QPlainTextEdit* address);
    QList<TransferCategory> tickedCategories() const;

    QList<QCheckBox*> m_boxes; // every check box, Select All first
    EditGuard* m_guard = nullptr;
    AppDetailKey m_source;
    AppDetailKey m_destination;
};

} // namespace vek
