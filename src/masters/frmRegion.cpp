/*
 * Lets the user maintain the regions of one country on top of the shared grid window. Choosing a
 * country drops pending changes after a question and reloads the grid for it. New, Save and Cancel
 * extend the base handlers and Edit replaces its own, and the country list is locked while rows
 * are being changed. Saving gathers the changed rows for the store and remembers which one failed,
 * so that the error can name it. The chosen country, null until the first choice, ties these steps
 * together.
 */
#include "frmRegion.h"

#include "platform/ui/MsgBox.h"
#include "shell/ComMod.h"
#include "shell/VEKDatEnv.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vek {

// Static because the base constructor takes the settings before any frmRegion member exists. They
// are built on the first call and the reference stays valid afterwards.
const GridMasterConfig& frmRegion::settings()
{
    static const GridMasterConfig c = [] {
        GridMasterConfig c;
        c.name = QStringLiteral("frmRegion");
        c.caption = c.heading = region::kCaption;
        c.sizeTwips = {5100, 4500};
        c.centred = true;
        c.movable = false;
        c.gridName = QStringLiteral("dgdRegion");
        c.gridToolTip = QStringLiteral("Region Details");
        c.gridTwips = {5010, 2655};
        c.toolTips = gridmaster::kShortToolTips;
        c.table = QStringLiteral("region");
        c.keyColumn = QStringLiteral("Region_Code");
        // The single placeholder matches the one value that loadValues returns, so the two must
        // change together. The grid shows only the name, but writeChanges also reads User_Id and
        // Last_Update_Date from these rows.
        c.sql = QStringLiteral("select * from region where Country_Code = ? order by Region_Code");
        c.columns = {GridMasterConfig::Column{QStringLiteral("Region_Name"), QStringLiteral("Region"), 4560}};
        c.descField = QStringLiteral("Region_Name");
        c.blankLabel = region::kNameLabel;
        c.userField = QStringLiteral("User_Id");
        c.dateField = QStringLiteral("Last_Update_Date");
        c.keyPreview = false;
        c.validateOnLeave = false;
        c.mapSaveErrors = false;
        return c;
    }();
    return c;
}

// The base is built first, so grid() can already supply the pointer that dgdRegion keeps as a
// second name for the same grid.
frmRegion::frmRegion(QWidget* parent) : frmGridMaster(settings(), parent), dgdRegion(grid()), m_store(cnVEK())
{
    m_model->setDeleteKind(GridModel::DeleteKind::AtOnce);
    m_model->setDeleter([this](int row, const QVariant& code, DbError* e) {
        // A row without a stored code, where null converts to 0, counts as deleted without a call
        // to the store. Otherwise the store gets the row as it was read, not as edited.
        return code.toLongLong() == 0 || m_store.remove(code, RowAsRead::of(m_rs->originalRow(row)), e);
    });
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    lblCountry = new QLabel(region::kCountryLabel, row);
    lblCountry->setObjectName(QStringLiteral("lblCountry"));
    QFont bold = formFont(9);
    bold.setBold(true);
    lblCountry->setFont(bold);
    dcbCountry = new DataCombo(row);
    dcbCountry->setObjectName(QStringLiteral("dcbCountry"));
    dcbCountry->setToolTip(QStringLiteral("Choose the Country"));
    dcbCountry->setMinimumWidth(220);
    lblCountry->setBuddy(dcbCountry);
    layout->addWidget(lblCountry);
    layout->addWidget(dcbCountry, 1);
    insertAboveGrid(row);

    // Virtual calls reach this class's overrides only once the base constructor is done, so
    // loading belongs here. No country is chosen yet.
    load();
    // The countries by name.
    DbError e;
    // Kept in a member because the list is given only a raw pointer to the record set.
    m_countries = VEKDatEnv::instance().open(QStringLiteral("Country"), &e);
    if (m_countries)
        dcbCountry->setRowSource(m_countries.get(), QStringLiteral("CountryName"),
                                 QStringLiteral("CountryCode"));
    else
        ShowDbError(e);
    // Cleared before the signal is connected, so that this does not run dcbCountry_Click.
    dcbCountry->clearChoice();
    connect(dcbCountry, &QComboBox::currentIndexChanged, this, [this] { dcbCountry_Click(); });
}

void frmRegion::dcbCountry_Click()
{
    if (dcbCountry->currentText().isEmpty())
        return;
    const QVariant chosen = dcbCountry->boundValue();
    // Choosing the same country again must not discard pending changes.
    if (chosen == m_country)
        return;
    if (!confirmDropChanges()) {
        // setBoundValue can emit currentIndexChanged too. The blocker keeps the return to the
        // former country from running this slot again.
        const QSignalBlocker block(dcbCountry);
        dcbCountry->setBoundValue(m_country);
        return;
    }
    // The open cell and the pending rows belong to the former country, so they go before m_country
    // changes. The reload comes after, since its query takes the new value.
    m_grid->discardEdit();
    m_rs->cancelBatch();
    m_country = chosen;
    reload();
    m_grid->scrollToTop();
}

bool frmRegion::countryChosen()
{
    // Despite its name, hasRows tests for a chosen country, so a country that has no regions yet
    // passes.
    if (hasRows())
        return true;
    MsgBox(region::kChooseCountry, vb::Exclamation);
    dcbCountry->setFocus();
    return false;
}

void frmRegion::cmdNew_Click()
{
    if (!countryChosen())
        return;
    frmGridMaster::cmdNew_Click();
    // Pending rows belong to m_country, which must not change under them.
    dcbCountry->setEnabled(false);
}

void frmRegion::cmdEdit_Click()
{
    if (!countryChosen() || !leaveGrid())
        return;
    m_model->setLocked(false);
    setButtons(true, false, false, true, true);
    dcbCountry->setEnabled(false);
    setState(State::Editing);
}

void frmRegion::cmdSave_Click()
{
    if (dcbCountry->currentText().isEmpty() || !hasRows())
        return;
    frmGridMaster::cmdSave_Click();
    // The base handler returns no result, so the state tells the outcome: the list stays locked
    // unless the window is back to viewing.
    if (state() == State::Viewing)
        dcbCountry->setEnabled(true);
}

void frmRegion::cmdCancel_Click()
{
    frmGridMaster::cmdCancel_Click();
    dcbCountry->setEnabled(true);
}

void frmRegion::primeRow(int row)
{
    m_rs->setValueAt(row, m_rs->fieldIndex(QStringLiteral("Country_Code")), m_country);
}

bool frmRegion::checkRow(int row)
{
    if (!frmGridMaster::checkRow(row))
        return false;
    const QString name = m_rs->valueAt(row, QStringLiteral("Region_Name")).toString().trimmed();
    for (int other = 0; other < m_rs->recordCount(); ++other) {
        // Skips the row itself, which would match its own name. With "North" in another row, "
        // north" is refused.
        if (other != row && m_rs->valueAt(other, QStringLiteral("Region_Name"))
                                    .toString()
                                    .trimmed()
                                    .compare(name, Qt::CaseInsensitive) == 0) {
            MsgBox(region::kDuplicate.arg(name), vb::Critical, region::kDuplicateTitle);
            return false;
        }
    }
    return true;
}

bool frmRegion::writeChanges(DbError* error)
{
    // Only new and renamed regions are written; the list is read again afterwards, so a saved row
    // is never inserted twice.
    QList<RegionRow> rows;
    // A row with no stored key is a new region and carries an empty RowAsRead.
    for (int row : changedRows())
        rows << RegionRow{m_model->storedKey(row),
                          m_rs->valueAt(row, QStringLiteral("Region_Name")).toString(),
                          m_rs->valueAt(row, QStringLiteral("User_Id")),
                          m_rs->valueAt(row, QStringLiteral("Last_Update_Date")),
                          m_model->storedKey(row).isNull() ? RowAsRead()
                                                           : RowAsRead::of(m_rs->originalRow(row))};
    int failed = -1;
    const bool ok = m_store.save(m_country, rows, error, &failed);
    // The index counts within rows, not grid rows. If it is still -1, value() returns a default
    // row and the name becomes empty.
    m_duplicate = rows.value(failed).name.trimmed();
    return ok;
}

void frmRegion::reportSaveError(const DbError& error)
{
    if (error.kind == DbErrorKind::DuplicateKey)
        MsgBox(region::kDuplicate.arg(m_duplicate), vb::Critical, region::kDuplicateTitle);
    else
        ShowDbError(error);
}

void frmRegion::reportSaved()
{
    MsgBox(region::kSaved, vb::Information, region::kSavedTitle);
}

} // namespace vek
