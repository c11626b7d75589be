#pragma once

#include "CriteriaStores.h"
#include "masters/GridMaster.h"
#include "platform/ui/DataCombo.h"

class QComboBox;
class QLabel;

namespace vek {

namespace critdetails {
inline const QString kCaption = QStringLiteral("Criteria Group Details");
inline const QString kTypeFirst = QStringLiteral("Select the Contractor Type before proceeding");
inline const QString kTypeFirstTitle = QStringLiteral("VEK Registration system");
inline const QString kFixedItem = QStringLiteral("Related record exist cannot delete");
inline const QString kDuplicate = QStringLiteral("Group Detail Items  already exists");
inline const QString kItemLabel = QStringLiteral("Group Detail Items ");
} // namespace critdetails

// The criteria items of one group for one contractor main type. The user picks a type, then a
// group; the items of that group for that type (and the items without a type, which belong to
// every type) are listed and edited as the code tables are. A change of the type or the group
// with unsaved rows asks first and, on No, keeps the previous choice. Rows belong to the group
// and type they were loaded for; an item without a type keeps none, and editing its text stamps
// only the user and the date. Items with a fixed meaning are never deleted.
class frmCriteriaDetails : public frmGridMaster
{
    Q_OBJECT
public:
    explicit frmCriteriaDetails(QWidget* parent = nullptr);
    ~frmCriteriaDetails() override;
    static const GridMasterConfig& settings();

    QLabel* lblType = nullptr;
    QComboBox* cmbType = nullptr;
    QLabel* lblCrtGroup = nullptr;
    DataCombo* cmbCrtGroup = nullptr;
    DataGrid* const dgdCriteriaDetails;

public slots:
    void cmbType_Click();
    void cmbCrtGroup_Change();
    void cmdDelete_Click() override;

protected:
    bool hasRows() const override { return m_groupId != 0 && m_typeId != 0; }
    QVariantList loadValues() const override { return {m_groupId, m_typeId}; }
    bool checkCell(int row, const QString& field, QVariant& value) override;
    void primeRow(int row) override;
    void prepareRow(int row) override;

private:
    void buildChoices();
    // Loads the items of the chosen type and group, asking first when rows are unsaved; false
    // (the previous choice restored) when the user keeps them.
    void choose();

    std::unique_ptr<Recordset> m_groups;
    qint64 m_groupId = 0;
    qint64 m_typeId = 0;
};

} // namespace vek
