#pragma once

#include "ClassLimits.h"
#include "EffDateWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace vek {

class CellEditing;

// The texts of the class-limit window, in one place.
namespace classlimittext {
inline const QString kCaption = QStringLiteral("Class Limit Per Contract");
inline const QString kHeading = QStringLiteral("Class Limit Per Contract (In Million)");
inline const QString kSelectCurrency = QStringLiteral("Select the currency before proceeding");
// New or Edit while the currency list is empty: no window makes currencies.
inline const QString kNoCurrency = QStringLiteral(
    "There is no currency to choose. The currencies of the class limits are the rows of the table "
    "regCurrMast (its column pvCurrId, such as USD), which no window writes: add them with the "
    "database's own client as the README shows under \"What a new office fills before its first "
    "application\", then click New again.");
} // namespace classlimittext

// The largest contract value per class and main type, in millions of one currency, as the sets of
// the signed-in location by effective date. The grid shows classes down and main types across
// (ids in the header cells) with the set of exactly the picked date. Save writes the entered cells
// and derives the financial and experience requirements from them in one transaction.
class frmTypeClassAmountLimitPerContract : public EffDateWindow
{
    Q_OBJECT
public:
    explicit frmTypeClassAmountLimitPerContract(QWidget* parent = nullptr);
    ~frmTypeClassAmountLimitPerContract() override;

    QLabel* Label4 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* dcbCurrency = nullptr;
    QLineEdit* txtHidden = nullptr; // msfGrid: type ids as the header row's cell data, class ids as row data

public slots:
    void cmdNew_Click() override;
    void cmdEdit_Click() override;
    void cmdCancel_Click() override;
    void cmdSave_Click() override;
    void cmdDelete_Click() override;

protected:
    void readStoredAgain() override;

private:
    void buildHeader();
    void buildGrid();
    void opening();
    // The currencies to choose from (regCurrMast), read while the list is empty: at opening, and at
    // New and Edit for currencies added since; none is chosen. False after showing a failure.
    bool fillCurrencies();
    // Classes down, main types across, every cell empty.
    void BuildClassLimitGrid();
    // The set stored at the picked date and location.
    void showSet();
    bool canStartEditing();
    void startEditing();
    QList<ClassLimitCell> stampCells() const;

    ClassLimitStore m_store;
    CellEditing* m_editing = nullptr;
};

} // namespace vek
