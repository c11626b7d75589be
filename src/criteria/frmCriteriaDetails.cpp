/*
 * Lists and edits the regCritGrpDtl rows of one contractor type and group, picked in two combos
 * that buildChoices() puts above the grid. Either combo's change leads to choose(), which acts
 * once both have a value. m_typeId and m_groupId hold the pair the rows belong to: they fill the
 * query, limit the duplicate check in checkCell() and are written into new rows by primeRow().
 * They can therefore differ from the combos for a moment, and choose() sets the combos back when
 * the user keeps unsaved rows.
 */
#include "frmCriteriaDetails.h"

#include "masters/frmAfterInspMaster.h"
#include "platform/ui/MsgBox.h"
#include "shell/ComMod.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace vek {

namespace {
const QString kGroup = QStringLiteral("nfkCritGrpId");
const QString kType = QStringLiteral("nfkTypeID");
const QString kDesc = QStringLiteral("vCritDetlDesc");
} // namespace

// Built on the first call and shared by reference from then on, so the constructor can hand it to
// the base class before any member of this window exists.
const GridMasterConfig& frmCriteriaDetails::settings()
{
    static const GridMasterConfig c = [] {
        GridMasterConfig c;
        c.name = QStringLiteral("frmCriteriaDetails");
        c.caption = critdetails::kCaption;
        c.heading = critdetails::kCaption;
        c.sizeTwips = {8370, 4245};
        c.gridName = QStringLiteral("dgdCriteriaDetails");
        c.gridToolTip = QStringLiteral("Criteria Group Details");
        c.gridTwips = {8280, 2400};
        c.toolTips[0] = QStringLiteral("Click to Add a record");
        c.table = QStringLiteral("regCritGrpDtl");
        c.keyColumn = QStringLiteral("npCritDtlID");
        // The placeholders are filled by loadValues() in the order group, type, so the two must
        // change together. All columns are selected because primeRow() and prepareRow() set fields
        // that have no grid column. The key as second sort term keeps items with equal text in a
        // fixed order.
        c.sql = QStringLiteral("select * from regCritGrpDtl where nfkCritGrpId = ? and (nfkTypeID = ? or "
                               "nfkTypeID is null) order by vCritDetlDesc, npCritDtlID");
        c.columns = {GridMasterConfig::Column{kDesc, QStringLiteral("Group Detail Items"), 7590}};
        c.descField = kDesc;
        c.duplicateMessage = critdetails::kDuplicate;
        c.cannotBeBlank = gridmaster::blankMessage(critdetails::kItemLabel);
        c.locField = QStringLiteral("cpLocCode");
        c.userField = QStringLiteral("vfkUserId");
        c.dateField = QStringLiteral("dLast_Update_date");
        c.validateOnLeave = false;
        return c;
    }();
    return c;
}

frmCriteriaDetails::frmCriteriaDetails(QWidget* parent)
    : frmGridMaster(settings(), parent), dgdCriteriaDetails(grid())
{
    // The combos must exist before load(). Both ids are still 0 at this point, so hasRows() is
    // false.
    buildChoices();
    load();
    // Nothing can be done before a type and a group are chosen.
    setButtons(false, false, false, false, false);
}

frmCriteriaDetails::~frmCriteriaDetails() = default;

void frmCriteriaDetails::buildChoices()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    lblType = new QLabel(QStringLiteral("Contractor Type"), row);
    lblType->setObjectName(QStringLiteral("lblType"));
    cmbType = new QComboBox(row);
    cmbType->setObjectName(QStringLiteral("cmbType"));
    cmbType->setMinimumWidth(twips(2500, 0).width());
    lblType->setBuddy(cmbType);
    lblCrtGroup = new QLabel(afterinsp::kGroupLabel, row);
    lblCrtGroup->setObjectName(QStringLiteral("lblCrtGroup"));
    cmbCrtGroup = new DataCombo(row);
    cmbCrtGroup->setObjectName(QStringLiteral("cmbCrtGroup"));
    cmbCrtGroup->setMinimumWidth(twips(3000, 0).width());
    lblCrtGroup->setBuddy(cmbCrtGroup);
    layout->addWidget(lblType);
    layout->addWidget(cmbType, 1);
    layout->addSpacing(12);
    layout->addWidget(lblCrtGroup);
    layout->addWidget(cmbCrtGroup, 1);
    insertAboveGrid(row);

    DbError e;
    if (const auto types = CriteriaGroupStore(cnVEK()).activeMainTypes(&e))
        for (const IdText& t : *types)
            cmbType->addItem(t.text, t.id);
    else
        ShowDbError(e);
    // Adding the first entry to an empty QComboBox selects it. The selection is taken off so that
    // the user has to choose a type.
    cmbType->setCurrentIndex(-1);
    // Every group, by name, in a list of the window's own.
    m_groups = std::make_unique<Recordset>(cnVEK());
    // The combo receives a bare pointer to this recordset, which is why the window keeps it in
    // m_groups instead of a local variable.
    if (m_groups->open(QStringLiteral("select * from regCritGrpMstr order by vCritGrpName, npCritGrpId"), {},
                       Recordset::Lock::ReadOnly, &e))
        cmbCrtGroup->setRowSource(m_groups.get(), QStringLiteral("vCritGrpName"),
                                  QStringLiteral("npCritGrpId"));
    else
        ShowDbError(e);
    cmbCrtGroup->clearChoice();
    // Connected after both lists are filled and cleared; earlier, a group selected by the filling
    // could bring up the message that a type must come first.
    connect(cmbType, &QComboBox::currentIndexChanged, this, [this] { cmbType_Click(); });
    connect(cmbCrtGroup, &QComboBox::currentIndexChanged, this, [this] { cmbCrtGroup_Change(); });
}

void frmCriteriaDetails::cmbType_Click()
{
    // A type alone loads nothing until a group is chosen.
    if (!cmbCrtGroup->boundValue().isNull())
        choose();
}

// A group picked before a type stays selected after the message, so picking the type next loads
// the rows through cmbType_Click().
void frmCriteriaDetails::cmbCrtGroup_Change()
{
    if (cmbCrtGroup->boundValue().isNull())
        return;
    if (cmbType->currentIndex() < 0) {
        MsgBox(critdetails::kTypeFirst, vb::Critical, critdetails::kTypeFirstTitle);
        return;
    }
    choose();
}

void frmCriteriaDetails::choose()
{
    const qint64 type = cmbType->currentData().toLongLong();
    const qint64 group = cmbCrtGroup->boundValue().toLongLong();
    // An empty choice converts to 0 and stops here. So does the pair already loaded, which spares
    // the user the question about unsaved rows and a needless reload.
    if (type == 0 || group == 0 || (type == m_typeId && group == m_groupId))
        return;
    if (!confirmDropChanges()) {
        // Stay on the type and group whose rows are being edited.
        const QSignalBlocker blockType(cmbType);
        // Both combos are silenced because setting one back would run its handler and could enter
        // choose() again with only half of the pair restored. With type 3 and group 7 loaded and
        // type 5 refused, they return to 3 and 7.
        const QSignalBlocker blockGroup(cmbCrtGroup);
        cmbType->setCurrentIndex(cmbType->findData(m_typeId));
        cmbCrtGroup->setBoundValue(m_groupId);
        return;
    }
    // The new pair is stored inside the function passed on, not before the question above, so a
    // refusal leaves the old pair in force. The reload depends on it because loadValues() reads
    // both members.
    showChosenRows(
        [&] {
            m_typeId = type;
            m_groupId = group;
        },
        afterinsp::kRetrieveError, afterinsp::kNoItems, afterinsp::kNoItemsTitle);
}

// Accepts an item text that is not blank and is unique, ignoring case, within the loaded group and
// type. The value is trimmed in place, so the caller gets it back without outer spaces. A failed
// lookup refuses the cell, as uniqueness is then unknown.
bool frmCriteriaDetails::checkCell(int row, const QString& field, QVariant& value)
{
    if (field.compare(kDesc, Qt::CaseInsensitive) != 0)
        return true;
    const QString text = value.toString().trimmed();
    value = text;
    if (text.isEmpty()) {
        MsgBox(gridmaster::blankMessage(critdetails::kItemLabel), vb::Critical);
        return false;
    }
    // Among the rows as they stand, then among the stored items the grid does not hold.
    for (int r = 0; r < m_rs->recordCount(); ++r)
        if (r != row &&
            m_rs->valueAt(r, kDesc).toString().trimmed().compare(text, Qt::CaseInsensitive) == 0) {
            MsgBox(critdetails::kDuplicate, vb::Critical);
            return false;
        }
    // A row beyond the recordset's end has no stored key; its null key becomes 0 in the lookup
    // below.
    const QVariant key = row < m_rs->recordCount() ? m_model->storedKey(row) : QVariant();
    DbError e;
    const std::optional<bool> exists =
        CriteriaGroupStore(cnVEK()).itemExists(m_groupId, m_typeId, text, key.toLongLong(), &e);
    if (!exists) {
        ShowDbError(e);
        return false;
    }
    if (*exists) {
        // A stored item that the grid shows under another text is judged by the grid's text.
        bool heldByGrid = false;
        // Compares with the texts as they were read. If a row was read as Cranes and now says
        // Lifts, unsaved, the table still holds Cranes; typing Cranes in another row is accepted,
        // since the loop over the current texts found no clash.
        for (int r = 0; r < m_rs->recordCount(); ++r)
            if (r != row && m_rs->originalValueAt(r, m_rs->fieldIndex(kDesc))
                                    .toString()
                                    .compare(text, Qt::CaseInsensitive) == 0)
                heldByGrid = true;
        if (!heldByGrid) {
            MsgBox(critdetails::kDuplicate, vb::Critical);
            return false;
        }
    }
    return true;
}

// Gives a new row the loaded pair, not the combos' current values, so that it matches the query
// that lists it. Its type is then set, which keeps it apart from the shared items without one.
void frmCriteriaDetails::primeRow(int row)
{
    m_rs->setValueAt(row, m_rs->fieldIndex(kGroup), m_groupId);
    m_rs->setValueAt(row, m_rs->fieldIndex(kType), m_typeId);
}

void frmCriteriaDetails::prepareRow(int row)
{
    // An item without a type (a fixed one) belongs to every type and location: it keeps both.
    const bool shared = m_rs->status(row) != Recordset::RowStatus::New && m_rs->valueAt(row, kType).isNull();
    // A new row counts as not shared even if its type is null, so it gets the full stamp.
    if (!shared) {
        stampRow(row);
        return;
    }
    const QDate today = QDate::currentDate();
    m_rs->setValueAt(row, m_rs->fieldIndex(m_config.userField), gstrUserId.trimmed());
    m_rs->setValueAt(row, m_rs->fieldIndex(m_config.dateField), today);
}

// The check for fixed items comes before the base class deletes anything. A missing or unsaved row
// has no stored key, cannot be a fixed item and goes straight to the base class.
void frmCriteriaDetails::cmdDelete_Click()
{
    if (!leaveGrid())
        return;
    const int row = dgdCriteriaDetails->currentRecord();
    const QVariant key = row >= 0 ? m_model->storedKey(row) : QVariant();
    if (!key.isNull() && criteria::kFixedItemIds.contains(key.toLongLong())) {
        MsgBox(critdetails::kFixedItem, vb::Critical, gridmaster::kSystemTitle);
        return;
    }
    frmGridMaster::cmdDelete_Click();
}

} // namespace vek
