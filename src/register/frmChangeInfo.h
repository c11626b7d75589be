#pragma once

#include "ChangeInfo.h"

#include <QDialog>
#include <optional>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vek {

class DataCombo;
class EditGuard;

// The change of an application's basic information: found by its reference, edited, and saved by
// RenameReferenceNo (a new reference built from the corrected class, or the applied class alone).
class frmChangeInfo : public QDialog
{
    Q_OBJECT
public:
    explicit frmChangeInfo(QWidget* owner = nullptr);

    QLabel* Label1;
    QLabel* Label4;
    QLineEdit* txtRefNo;
    QPushButton* cmdList;
    QPushButton* cmdSearch;
    QGroupBox* framChgCtrInfo;
    QLabel* Label10;
    QLineEdit* txtChgName;
    QLabel* Label6;
    QLineEdit* txtChgRegNo;
    QLabel* Label11;
    QDateEdit* dtpAppDate;
    QLabel* Label12;
    DataCombo* dcbCntrctClassApp;
    QLabel* Label13;
    DataCombo* dcbClassApprove;
    QLabel* Label14;
    DataCombo* dcbCntrctCat;
    QLineEdit* txtHid;
    QPushButton* cmdEdit;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

    // The outcome of the last search.
    bool blnRecordFound = false;
    // The application the last successful search bound.
    const std::optional<LoadedBasicInfo>& bound() const { return m_bound; }

    bool ValidateBasicInfo();
    void RenameReferenceNo();

public slots:
    void cmdList_Click();
    void cmdSearch_Click();
    void cmdEdit_Click();
    void cmdSave_Click();
    void cmdCancel_Click();

private:
    void buildFields(QGroupBox* frame);
    void fillCombos();
    void showRecord(const LoadedBasicInfo& info);
    void setEditing(bool editing);
    // The bound application as stored now, read by its key (showApplicationAgain): under the
    // reference another user gave it meanwhile, which a box tells; one removed meanwhile is cleared
    // from the screen and the user told.
    void showBoundAsStored();
    void showCode(DataCombo* combo, const QString& table, const QString& idColumn, const QString& textColumn,
                  qint64 id);

    std::optional<LoadedBasicInfo> m_bound;
    EditGuard* m_guard = nullptr;
};

} // namespace vek
