#pragma once

#include "EffDateWindow.h"
#include "Requirements.h"

#include <QSet>

class QComboBox;
class QLabel;
class QLineEdit;

namespace vek {

class CellEditing;

// The texts of the two requirement windows, beside those all the class-requirement windows share.
namespace reqtext {
inline const QString kSelectCurrency = QStringLiteral("Please select currency before proceeding");
inline const QString kInsufficientData = QStringLiteral("Insufficient Data");
inline const QString kDataError = QStringLiteral("Data Error");
inline const QString kSelectType = QStringLiteral("Please select the contractor type before proceeding");
} // namespace reqtext

// What tells the experience window from the financial one.
struct RequirementKind
{
    ReqTag tag = ReqTag::Experience;
    QString name;
    QString caption;
    int widthTwips = 0;
    int heightTwips = 0;
    QString dateLabel;
    QString typeLabel;
    QStringList headerRow0; // columns 0 to 3
    QStringList headerRow1;
    QList<int> widths;
    bool hasCurrency = false;   // dcbCurrency, required before Edit
    bool editSetsToday = false; // Edit puts today into the picker (New always does)
    bool cancelDisablesGrid = false;
    bool formatsOnWriteBack = false; // the editor's text goes back as an amount
    QString keyFilterTitle;
    QString editorToolTip;
    LaterDateRule laterDate;
};

// The experience and financial requirements of one contractor main type: one grid row per class
// with its three values, the type's latest set over all locations. New and Edit start editing
// that set at the picked date; Save writes it as the type's set of the window's tag at that date
// in one transaction; Delete removes the type's set of the tag at the date.
class RequirementWindow : public EffDateWindow
{
    Q_OBJECT
public:
    explicit RequirementWindow(const RequirementKind& kind, QWidget* parent = nullptr);
    ~RequirementWindow() override;

    const RequirementKind& kind() const { return m_kind; }

    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* cmbContType = nullptr; // item data: the type id
    QLabel* Label3 = nullptr;
    QComboBox* dcbCurrency = nullptr; // the financial window only
    QLineEdit* txtHidden = nullptr;   // msfGrid's rows from 2: one per class, the class id as row data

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
    // The grid's columns and header rows and one row per class, every value empty.
    void setUpGrid();
    // Opening: the type list, the grid, the picker at the location's latest date, the first type.
    void opening();
    // Shows the chosen type's latest set and moves the picker to its date.
    void reload();
    void cmbContType_Click(int index);
    void startEditing();
    void setCurrencyText(const QString& code);
    qint64 chosenTypeId() const;
    // The rows Save writes: each class the shown set stores, and each other class given a value.
    QList<RequirementRow> stampRows() const;

    RequirementKind m_kind;
    RequirementStore m_store;
    CellEditing* m_editing = nullptr;
    int m_shownType = -1;         // the type list's index whose set is shown
    QSet<qint64> m_storedClasses; // the classes the shown set stores
};

// "Experience Requirement for Registration" (tag 2).
class frmExpReq : public RequirementWindow
{
    Q_OBJECT
public:
    explicit frmExpReq(QWidget* parent = nullptr);
};

// "Financial requirement for Registration" (tag 1), with the currency of the set.
class frmFinReq : public RequirementWindow
{
    Q_OBJECT
public:
    explicit frmFinReq(QWidget* parent = nullptr);
};

} // namespace vek
