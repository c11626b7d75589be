/*
 * Sets up a grid window for the detail items of one criteria group and adds a combo box that
 * chooses the group. The base class gets its table, query and captions from settings(), and the
 * group id through loadValues(). Choosing a group runs cmbCrtGroup_Change(), which stores the id
 * in m_groupId and has the rows shown. The same id is written into rows as they are added and
 * prepared for saving.
 */
#include "frmAfterInspMaster.h"

#include "platform/ui/MsgBox.h"
#include "shell/ComMod.h"
#include "shell/VEKDatEnv.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vek {

const GridMasterConfig& frmAfterInspMaster::settings()
{
    // Built once, on first use. It is static because the constructor passes it to the base class
    // before this object's own members exist.
    static const GridMasterConfig c = [] {
        GridMasterConfig c;
        c.name = QStringLiteral("frmAfterInspMaster");
        c.caption = afterinsp::kCaption;
        c.heading = afterinsp::kHeading;
        c.sizeTwips = {7200, 4800};
        c.centred = true;
        c.gridName = QStringLiteral("dgdCriteriaDetails");
        c.gridToolTip = QStringLiteral("Criteria Group Details");
        c.gridTwips = {7110, 2655};
        c.toolTips[0] = QStringLiteral("Click to Add a record");
        c.table = QStringLiteral("regAfterInspCritGrpDtl");
        c.keyColumn = QStringLiteral("npCritGrpDtlID");
        // The one parameter is the group id that loadValues() returns.
        c.sql = QStringLiteral("select * from regAfterInspCritGrpDtl where nfkCritGrpId = ? order by "
                               "vCritGrpDtlDesc, npCritGrpDtlID");
        c.columns = {GridMasterConfig::Column{QStringLiteral("vCritGrpDtlDesc"),
                                              QStringLiteral("Group Detail Items"), 6600}};
        c.descField = QStringLiteral("vCritGrpDtlDesc");
        c.descCellBlankLabel = QStringLiteral("Group Detail Items ");
        c.locField = QStringLiteral("cpLocCode");
        c.userField = QStringLiteral("vfkUserId");
        c.dateField = QStringLiteral("dLast_Update_date");
        c.mapSaveErrors = false;
        return c;
    }();
    return c;
}

frmAfterInspMaster::frmAfterInspMaster(QWidget* parent)
    : frmGridMaster(settings(), parent), dgdCriteriaDetails(grid())
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    lblCrtGroup = new QLabel(afterinsp::kGroupLabel, row);
    lblCrtGroup->setObjectName(QStringLiteral("lblCrtGroup"));
    cmbCrtGroup = new DataCombo(row);
    cmbCrtGroup->setObjectName(QStringLiteral("cmbCrtGroup"));
    cmbCrtGroup->setMinimumWidth(260);
    lblCrtGroup->setBuddy(cmbCrtGroup);
    layout->addWidget(lblCrtGroup);
    layout->addWidget(cmbCrtGroup, 1);
    insertAboveGrid(row);

    // Called here and not from the base constructor, where this class's overrides would not yet be
    // in effect. m_groupId is still Null, so hasRows() is false.
    load();
    // Every group, by name, in a list of the window's own.
    m_groups = std::make_unique<Recordset>(cnVEK());
    DbError e;
    if (m_groups->open(QStringLiteral("select * from regCritGrpMstr order by vCritGrpName"), {},
                       Recordset::Lock::ReadOnly, &e))
        cmbCrtGroup->setRowSource(m_groups.get(), QStringLiteral("vCritGrpName"),
                                  QStringLiteral("npCritGrpId"));
    else
        ShowDbError(e);
    // Filling a combo box can select its first entry. The choice is cleared before the signal is
    // connected, so neither step runs the handler.
    cmbCrtGroup->clearChoice();
    connect(cmbCrtGroup, &QComboBox::currentIndexChanged, this, [this] { cmbCrtGroup_Change(); });

    // Nothing can be done before a group is chosen.
    setButtons(false, false, false, false, false);
}

void frmAfterInspMaster::cmbCrtGroup_Change()
{
    const QVariant chosen = cmbCrtGroup->boundValue();
    // Choosing the group already shown must not ask about unsaved changes or read the rows again.
    if (chosen.isNull() || chosen == m_groupId)
        return;
    if (!confirmDropChanges()) {
        // Stay on the group whose rows are being edited.
        const QSignalBlocker block(cmbCrtGroup);
        // Signals are blocked, since putting the old group back would otherwise call this method
        // again.
        cmbCrtGroup->setBoundValue(m_groupId);
        return;
    }
    // The new id is set through the callback, so m_groupId still names the old group until
    // showChosenRows() runs it.
    showChosenRows([&] { m_groupId = chosen; }, afterinsp::kRetrieveError, afterinsp::kNoItems,
                   afterinsp::kNoItemsTitle);
}

void frmAfterInspMaster::primeRow(int row)
{
    // Ties a new row to its group from the start; the grid has no column for it.
    m_rs->setValueAt(row, m_rs->fieldIndex(QStringLiteral("nfkCritGrpID")), m_groupId);
}

void frmAfterInspMaster::prepareRow(int row)
{
    frmGridMaster::prepareRow(row);
    // Every row written belongs to the chosen group.
    m_rs->setValueAt(row, m_rs->fieldIndex(QStringLiteral("nfkCritGrpID")), m_groupId);
}

} // namespace vek
