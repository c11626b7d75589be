#pragma once

#include "GridMaster.h"
#include "platform/ui/DataCombo.h"

class QLabel;

namespace vek {

namespace afterinsp {
inline const QString kCaption = QStringLiteral("Criteria Group Detail - Inspection");
inline const QString kHeading = QStringLiteral("Criteria Group Details - Inspection");
inline const QString kGroupLabel = QStringLiteral("Criteria Group");
inline const QString kNoItems = QStringLiteral("No Group Detail Items Found");
inline const QString kNoItemsTitle = QStringLiteral("No Data Found");
inline const QString kRetrieveError = QStringLiteral("Error Retrieving Criteria Group Details");
} // namespace afterinsp

// The items of the after-inspection checklist, one criteria group at a time: the user chooses a
// group, then adds, changes and deletes its items and saves them as one batch.
class frmAfterInspMaster : public frmGridMaster
{
    Q_OBJECT
public:
    explicit frmAfterInspMaster(QWidget* parent = nullptr);
    static const GridMasterConfig& settings();

    QLabel* lblCrtGroup = nullptr;
    DataCombo* cmbCrtGroup = nullptr;
    DataGrid* const dgdCriteriaDetails;

    // The chosen group's id; Null before a group is chosen.
    QVariant groupId() const { return m_groupId; }

public slots:
    void cmbCrtGroup_Change();

protected:
    bool hasRows() const override { return !m_groupId.isNull(); }
    QVariantList loadValues() const override { return {m_groupId}; }
    void primeRow(int row) override;
    void prepareRow(int row) override;

private:
    std::unique_ptr<Recordset> m_groups;
    QVariant m_groupId;
};

} // namespace vek
