#pragma once

#include "CriteriaStores.h"

#include <QHash>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vek {

class CellEditing;
class EditGuard;
class FlexGrid;

namespace indexp {
inline const QString kCaption = QStringLiteral("Experience Condition Master");
inline const QString kConfirmDelete = QStringLiteral("Do you want to delete the Current record?");
inline const QString kDeleted = QStringLiteral("Record Deleted Successfully");
inline const QString kSymbol1 = QStringLiteral("Symbol1");
} // namespace indexp

// The experience conditions of every location in a flex grid: Symbol1, Value1, Symbol2, Value2
// and the hidden serial number. Symbols are picked from the list of symbols (cmb1, ids kept in
// the cells), values typed into txtHidden and read as numbers at Save. Save writes the new and
// changed rows in one transaction and reads the list again; a row left blank is not stored, and
// one without Symbol1 is refused. Del Row deletes the current condition at once, unless a weight
// set uses it. Closing with unsaved rows is refused.
class frmIndExp : public QWidget
{
    Q_OBJECT
public:
    explicit frmIndExp(QWidget* parent = nullptr);
    ~frmIndExp() override;

    QFrame* Picture1 = nullptr;
    QLabel* Label1 = nullptr;
    FlexGrid* msfGrid = nullptr;
    QComboBox* cmb1 = nullptr;
    QLineEdit* txtHidden = nullptr;
    QFrame* Picture2 = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

    void LoadSymbolList();
    // Fills the grid below its header row with the stored conditions of every location.
    void FillConditionGrid();
    void ToggleButtons();

public slots:
    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdSave_Click();
    void cmdCancel_Click();

private:
    void buildGrid();
    void buildCommandBar();
    bool isEditing() const;
    void stopEditing();
    // The condition a grid row shows; false (after the message) when it cannot be stored.
    bool stampCondition(int row, Condition* condition, bool* blank);

    ConditionStore m_store;
    EditGuard* m_guard = nullptr;
    CellEditing* m_symbolEditing = nullptr;
    CellEditing* m_valueEditing = nullptr;
    QHash<qint64, Condition> m_loaded; // the stored conditions as the grid was filled, by serial number
    QHash<qint64, RowAsRead> m_read;   // their rows as read: a save writes them only while stored so
};

} // namespace vek
