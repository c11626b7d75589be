#pragma once

#include "FileMovements.h"
#include "masters/GridMaster.h"
#include "platform/ui/DataCombo.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vek {

// The file movement register, as a configuration of the code-table pattern: a search by reference
// number at the user's location binds the application (a new search reads its movements); a
// document kind lists its movements, by date sent; Add Row, Edit and Del Row need both, and Add
// Row stays open while editing. What a user may type is decided row by row (editableColumns):
// another user's own employee is the sender of what he adds; the user's employee is read again
// at New, Edit and Delete. Save writes the new, changed and removed movements in one transaction
// (FileMovementStore) and reads them again, or says that there was nothing to write; while Save
// is enabled the window refuses to close. Cancel reads the bound application's movements again where
// it is now, whatever another user did to its reference meanwhile.
class frmFileMovementReg : public frmGridMaster
{
    Q_OBJECT
public:
    explicit frmFileMovementReg(QWidget* parent = nullptr);
    static const GridMasterConfig& settings();

    QLabel* Label4 = nullptr;
    QLineEdit* txtRefNo = nullptr;
    QPushButton* cmdSearch = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* txtFirmName = nullptr;
    QLabel* Label8 = nullptr;
    DataCombo* dcbDocName = nullptr;
    QLineEdit* txthidden = nullptr;
    DetailGridView* const dgdFileMvt;

    const MovementUser& user() const { return m_user; }
    const QString& boundReference() const { return m_refNo; }

public slots:
    void cmdSearch_Click();
    void dcbDocName_Change();
    void cmdNew_Click() override;
    void cmdEdit_Click() override;
    void cmdDelete_Click() override;

protected:
    bool hasRows() const override { return m_found && !m_docId.isNull(); }
    QVariantList loadValues() const override { return {m_refNo, gstrLocCodeValue(), m_docId}; }
    bool checkCell(int row, const QString& field, QVariant& value) override;
    bool checkRow(int row) override;
    void primeRow(int row) override;
    bool isCellLocked(int row, const QString& field) const override;
    bool writeChanges(DbError* error) override;
    void reportSaveError(const DbError& error) override;
    void reportSaved() override;
    // Cancel, and reading again after a refused save: the bound application found again where it is
    // now (showApplicationAgain) and its movements of the kind read as stored: under the reference
    // another user gave it meanwhile, or, where it is gone, none and nothing bound.
    void readStoredAgain() override;

private:
    void buildHeader();
    static QVariant gstrLocCodeValue();
    // Binds `app`: its reference and firm name shown, the document kind open.
    void bindFile(const FileApplication& app);
    // Reads the user's rights and employee again, so that a code recorded since the window opened
    // counts at once.
    void readUser();
    // Search done and a kind chosen, else the message; Add Row tests the kind first.
    bool needSearchAndKind(bool kindFirst);
    MovementParties partiesOf(int row) const;
    MovementValues valuesOf(int row, bool stored) const;
    std::optional<EditableDetailGrid::Pick> pickEmployee(const EditableDetailGrid::PickRequest& request);
    void showRows();

    FileMovementStore m_store;
    MovementUser m_user;
    std::unique_ptr<Recordset> m_docTypes;
    QString m_refNo;
    AppDetailKey m_app; // the application the search bound
    bool m_found = false;
    QVariant m_docId;
    int m_failedRow = -1;
    bool m_storedNothing = false; // the last Save found nothing to write
};

} // namespace vek
