#pragma once

#include "CriteriaWeights.h"

#include <QWidget>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vek {

class CellEditing;
class EditGuard;
class EffDatePicker;
class FlexGrid;

namespace weighttext {
inline const QString kCaption = QStringLiteral("Contractor Registration Criteria Weights");
inline const QString kSelectAll = QStringLiteral("Please select Contractor Type,Class and Criteria Group");
inline const QString kClickCancel = QStringLiteral("Click Cancel before proceeding");
inline const QString kClickEdit = QStringLiteral("Please click New or Edit before proceeding");
inline const QString kNoRecords = QStringLiteral("There are no records to delete");
inline const QString kDeleteCondition = QStringLiteral("Do you want to delete the Current Row?");
inline const QString kDeleteQualification = QStringLiteral("Do you want to delete this record?");
inline const QString kDeleted = QStringLiteral("Record Deleted Successfully");
inline const QString kProrataEmpty = QStringLiteral("The Prorata Weight cannot be empty");
inline const QString kSaved = QStringLiteral("Transaction completed successfuly");
inline const QString kCloseRefused = QStringLiteral("Please cancel or save changes before closing the form");
inline const QString kNoData =
    QStringLiteral("No Data found for the Contractor Type,Criteria Group and Effective Date");
inline const QString kSystemTitle = QStringLiteral("VEK Registration System");
} // namespace weighttext

// The minimum criteria weights of a contractor main type, class and criteria group at an effective
// date, in up to three grids: the item weights (msfGrid), the values per experience condition
// (msfGridExp) and per qualification (msfGridQual), shown as the group has one, two or three
// distribution rows. A change of type, class or group shows the latest set of the new choice;
// while editing such a change is refused and the choice kept. Edit opens the cells; Save writes
// the set in one transaction and keeps what the grids show; Cancel shows the stored set again.
// Rows of the lower grids are added and deleted through the grid menu; a row delete removes the
// row's stored values at once and drops only that row from the grid. Print runs the three reports
// of the stored set.
class frmRegCriteriaWeights : public QWidget
{
    Q_OBJECT
public:
    explicit frmRegCriteriaWeights(QWidget* parent = nullptr);
    ~frmRegCriteriaWeights() override;

    QFrame* Picture1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* dcbContractorType = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* dcbContrClass = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* dcbCriteriaGroup = nullptr;
    QLabel* Label2 = nullptr;
    EffDatePicker* dtpEffDate = nullptr;
    QLabel* lblAdq = nullptr;
    FlexGrid* msfGrid = nullptr;
    QLabel* lblExp = nullptr;
    FlexGrid* msfGridExp = nullptr;
    QLabel* lblQualif = nullptr;
    FlexGrid* msfGridQual = nullptr;
    QFrame* pctToolBtn = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdPrint = nullptr;
    QLineEdit* txtHidden = nullptr;
    QLineEdit* txtHiddenExp = nullptr;
    QLineEdit* txtHiddenQual = nullptr;
    QComboBox* cmb2 = nullptr;
    QComboBox* cmb3 = nullptr;
    QMenu* mnuGrid = nullptr;
    QAction* mnuGridAdd = nullptr;
    QAction* mnuGridDel = nullptr;

    bool blnEdit() const { return m_edit; }
    const QString& strActiveGrid() const { return m_activeGrid; }
    // The height of the last layout applied (4185, 5445 or 6900 twips); 0 before the first.
    int layoutHeightTwips() const { return m_layoutHeight; }

    // Rebuilds the three grids for the chosen type, class and group and shows their latest set.
    void ReloadGroupWeights();
    void FillConditionList();
    void FillQualificationList();
    // True when every item with a number required has a pro-rata weight.
    bool CheckProrataWeights();
    void DeleteConditionRow();
    void DeleteQualificationRow();

public slots:
    void cmdEdit_Click();
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdPrint_Click();
    void mnuGridAdd_Click();
    void mnuGridDel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader(QWidget* body);
    void buildGrids(QWidget* body);
    void buildEditors();
    void buildCommandBar();
    void opening();
    void choiceChanged(QComboBox* combo);
    WeightChoice choice() const;
    void applyLayout(const QList<DistributionRow>& rows);
    void fillSet(const WeightSet& set);
    WeightSetInput stampSet() const;
    void setViewing();
    void hideEditors();
    // Writes every open editor into its cell; false when a cell refused what was typed.
    bool commitEditors();
    FlexGrid* activeGrid() const;
    // Lists in a row-list editor the entries of its base list, and the row's own entry when the
    // base list lacks it.
    void listFor(QComboBox* combo, const QList<IdText>& base, FlexGrid* grid);

    CriteriaWeightStore m_store;
    EditGuard* m_guard = nullptr;
    QList<CellEditing*> m_editing;
    QList<IdText> m_conditions;
    QList<IdText> m_qualifications;
    QHash<QComboBox*, qint64> m_chosen; // the ids the combos showed when the grids were loaded
    bool m_edit = false;
    QString m_activeGrid;
    int m_layoutHeight = 0;
};

} // namespace vek
