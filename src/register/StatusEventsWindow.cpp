/*
 * Lists the contractor status events of one kind and one day in an editable grid, with the pair
 * m_kind and m_date as the shared state behind the query, new rows and the save. Both filter
 * controls end in relist, which takes over a new pair once the unsaved rows may go. The base grid
 * window drives the rest through overrides: the button handlers check and forward, row and cell
 * checks vet the input, and writeChanges hands the collected rows to the store. A failed save
 * leaves its row in m_failedRow for reportSaveError. The two windows at the end differ in event
 * source, texts, size and placement.
 */
#include "StatusEventsWindow.h"
#include "platform/ui/OptionalDateEdit.h"

#include "platform/ui/MsgBox.h"
#include "shell/ComMod.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"
#include "shell/clsLOV.h"
#include "shell/frmLOV.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace vek {

// Common ground of both windows: the source decides the SQL here, and each settings() then adds
// its own name, caption, heading and size to the copy it gets.
GridMasterConfig StatusEventsWindow::baseSettings(EventSource source)
{
    using Col = GridMasterConfig::Column;
    GridMasterConfig c;
    c.centred = true;
    c.gridName = QStringLiteral("dgdCtrStatus");
    c.gridToolTip = QStringLiteral("Contractor Status Details");
    c.toolTips = {QStringLiteral("Click to ADD a row"), QStringLiteral("Click to EDIT the row"),
                  QStringLiteral("Click to DELETE the row"), QStringLiteral("Click to SAVE the record"),
                  QStringLiteral("Click to CANCEL the record")};
    c.table = QStringLiteral("regCtrStatuses");
    c.keyColumn = QStringLiteral("npCtrStatusSno");
    c.sql = StatusEventStore::listSql(source);
    // The cell shows the name, but npCtrId is what identifies the contractor: checkRow and
    // writeChanges read that id and not the text.
    Col name{QStringLiteral("vCtrName"), QStringLiteral("Name of the Contractor"), 2900};
    name.button = EditableDetailGrid::ButtonKind::PickList;
    name.idField = QStringLiteral("npCtrId");
    // The four columns flagged true are the same four that pickContractor fills from the chosen
    // contractor; name and remarks carry no flag.
    c.columns = {name,
                 Col{QStringLiteral("vCatDesc"), QStringLiteral("Category"), 1100, true},
                 Col{QStringLiteral("vTypeDesc"), QStringLiteral("Type"), 1300, true},
                 Col{QStringLiteral("vClassDesc"), QStringLiteral("Class"), 900, true},
                 Col{QStringLiteral("VRemarks"), QStringLiteral("Reason/Remarks"), 2300},
                 Col{QStringLiteral("vpRegNoId"), QStringLiteral("Reg.No."), 1100, true}};
    c.keyPreview = false;
    c.validateOnLeave = false;
    c.mapSaveErrors = false;
    return c;
}

StatusEventsWindow::StatusEventsWindow(const GridMasterConfig& config, EventSource source,
                                       const QString& selectKindTitle, QWidget* parent)
    : frmGridMaster(config, parent), m_source(source), m_selectKindTitle(selectKindTitle),
      m_store(cnVEK(), source), m_date(QDate::currentDate())
{
    buildFilter();
    // The key must match the name column of baseSettings, since the pick list button belongs to
    // that column.
    setPicker(QStringLiteral("vCtrName"),
              [this](const EditableDetailGrid::PickRequest& r) { return pickContractor(r); });
    // m_kind is still 0 here, so hasRows() answers false; the first chosen kind brings a list
    // through relist.
    load();
}

void StatusEventsWindow::buildFilter()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QFont bold = formFont(9);
    bold.setBold(true);
    lblKind = new QLabel(statustext::kKindLabel, row);
    lblKind->setObjectName(QStringLiteral("lblKind"));
    lblKind->setFont(bold);
    cmbTransType = new QComboBox(row);
    cmbTransType->setObjectName(QStringLiteral("cmbTransType"));
    cmbTransType->setToolTip(statustext::kChooseKind);
    for (const StatusKind& k : statusKinds())
        cmbTransType->addItem(k.text, k.code);
    // Adding the first item to an empty QComboBox selects it. Going back to -1 keeps the combo in
    // step with m_kind, which is 0 for no kind.
    cmbTransType->setCurrentIndex(-1);
    cmbTransType->setMinimumWidth(200);
    lblKind->setBuddy(cmbTransType);
    lblDate = new QLabel(statustext::kDateLabel, row);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    lblDate->setFont(bold);
    dtpCtrStatusDt = makeDateBox(QStringLiteral("dtpCtrStatusDt"), statustext::kDateTip, row);
    dtpCtrStatusDt->setDate(m_date);
    lblDate->setBuddy(dtpCtrStatusDt);
    // Holds the key taken from the pick list while pickContractor looks up the details; it is not
    // shown.
    txtHidden = new QLineEdit(row);
    txtHidden->setObjectName(QStringLiteral("txtHidden"));
    txtHidden->setVisible(false);
    layout->addWidget(lblKind);
    layout->addWidget(cmbTransType);
    layout->addSpacing(30);
    layout->addWidget(lblDate);
    layout->addWidget(dtpCtrStatusDt);
    layout->addStretch(1);
    insertAboveGrid(row);
    // Connected last, so that filling the combo and setting the first date above do not start
    // relist while the filter is still being built.
    connect(cmbTransType, &QComboBox::currentIndexChanged, this, [this] { cmbTransType_Click(); });
    connect(dtpCtrStatusDt, &QDateEdit::dateChanged, this, [this] { dtpCtrStatusDt_Change(); });
}

// ---- the choice of the list ------------------------------------------------------------------

void StatusEventsWindow::relist(int kind, const QDate& date)
{
    // A signal that leaves the pair as it was asks no question and reads nothing.
    if (kind == m_kind && date == m_date)
        return;
    if (!confirmDropChanges()) {
        // Putting the old choice back would fire both signals and enter relist again, hence the
        // blockers. findData gives -1 for a code that no item carries, which empties the combo.
        const QSignalBlocker blockKind(cmbTransType);
        const QSignalBlocker blockDate(dtpCtrStatusDt);
        cmbTransType->setCurrentIndex(cmbTransType->findData(m_kind));
        dtpCtrStatusDt->setDate(m_date);
        return;
    }
    // The open edit goes first, then the pending batch, and then the new pair takes over. From
    // here on loadValues(), primeRow and writeChanges work with the new kind and date.
    m_grid->discardEdit();
    m_rs->cancelBatch();
    m_kind = kind;
    m_date = date;
    // A date chosen before a kind is just remembered: with m_kind at 0 nothing is read, and the
    // date counts once a kind follows.
    if (hasRows())
        reload();
}

void StatusEventsWindow::cmbTransType_Click()
{
    // The unchanged half comes from the member and not from its control, so each handler moves one
    // half of the pair.
    relist(statusKindCode(cmbTransType->currentText()), m_date);
}

void StatusEventsWindow::dtpCtrStatusDt_Change()
{
    relist(m_kind, dtpCtrStatusDt->date());
}

// ---- the buttons -----------------------------------------------------------------------------

bool StatusEventsWindow::needKind()
{
    // 0 stands for no kind chosen. The box title is set per window: empty for registered
    // contractors, the system title for temporary ones.
    if (m_kind != 0)
        return true;
    MsgBox(statustext::kSelectKind, vb::Critical, m_selectKindTitle);
    return false;
}

void StatusEventsWindow::cmdNew_Click()
{
    if (needKind())
        frmGridMaster::cmdNew_Click();
}

void StatusEventsWindow::cmdEdit_Click()
{
    if (needKind())
        frmGridMaster::cmdEdit_Click();
}

void StatusEventsWindow::cmdDelete_Click()
{
    if (!needKind())
        return;
    // Without a valid current record there is no location to compare, and the base handler deals
    // with that case.
    const int row = m_grid->currentRecord();
    if (row >= 0 && row < m_rs->recordCount() && isOtherLocation(row)) {
        MsgBox(statustext::kOtherLocation, vb::Critical, gridmaster::kSystemTitle);
        return;
    }
    frmGridMaster::cmdDelete_Click();
}

// ---- rows ------------------------------------------------------------------------------------

bool StatusEventsWindow::isOtherLocation(int row) const
{
    // A row without a stored key is new and so counts as the user's own, whatever its location
    // column holds.
    if (row < 0 || row >= m_rs->recordCount() || m_model->storedKey(row).isNull())
        return false;
    // Padding and letter case make no difference: a stored "ab " matches a session code "AB", so
    // the row stays editable.
    return m_rs->valueAt(row, QStringLiteral("cpLocCode"))
               .toString()
               .trimmed()
               .compare(gstrLocCode.trimmed(), Qt::CaseInsensitive) != 0;
}

bool StatusEventsWindow::isCellLocked(int row, const QString& field) const
{
    // The lock covers the whole row, so the field does not matter.
    Q_UNUSED(field);
    return isOtherLocation(row);
}

bool StatusEventsWindow::checkCell(int row, const QString& field, QVariant& value)
{
    Q_UNUSED(row);
    Q_UNUSED(field);
    // Text is trimmed in place, other types pass unchanged, and no value is refused; a missing
    // contractor is left for checkRow.
    if (value.typeId() == QMetaType::QString)
        value = value.toString().trimmed();
    return true;
}

bool StatusEventsWindow::checkRow(int row)
{
    // Rows count from 0, so the message adds 1: the first row is reported as row 1.
    if (m_rs->valueAt(row, QStringLiteral("npCtrId")).isNull()) {
        MsgBox(statustext::kNoContractor.arg(row + 1), vb::Critical, gridmaster::kSystemTitle);
        return false;
    }
    return true;
}

void StatusEventsWindow::primeRow(int row)
{
    // Fills the two columns the user has no cell for. The date is not put in the row; writeChanges
    // passes m_date to the store for the whole batch.
    m_rs->setValueAt(row, m_rs->fieldIndex(QStringLiteral("npCtrStatusID")), m_kind);
    m_rs->setValueAt(row, m_rs->fieldIndex(QStringLiteral("cpLocCode")), gstrLocCode);
}

std::optional<EditableDetailGrid::Pick>
StatusEventsWindow::pickContractor(const EditableDetailGrid::PickRequest& request)
{
    // Cleared first, so a cancelled pick leaves no key of an earlier one behind.
    txtHidden->clear();
    SetupLOV(StatusEventStore::pickSql(m_source, m_kind), statustext::kPickCaption, statustext::kPickRegNo,
             statustext::kPickName, 1000, 3000, 2, 1, {gstrLocCode});
    const std::optional<QStringList> picked = ShowLOVRow(request.owner ? request.owner : this);
    // A closed list, an empty row and a blank first cell all count as no choice. The first cell is
    // the key for the lookup below.
    if (!picked || picked->isEmpty() || picked->at(0).trimmed().isEmpty())
        return std::nullopt;
    txtHidden->setText(picked->at(0).trimmed());
    DbError e;
    const QVariantMap d = m_store.pickedDetails(txtHidden->text(), gstrLocCode, &e);
    if (e) {
        ShowDbError(e);
        return std::nullopt;
    }
    // No error and no details means the contractor was not found for this location; the cell then
    // gets no pick.
    if (d.isEmpty())
        return std::nullopt;
    EditableDetailGrid::Pick pick{
        d.value(QStringLiteral("npCtrId")), d.value(QStringLiteral("vCtrName")).toString(), {}};
    // These names must be both result columns of the lookup and grid fields, because one string
    // serves as both.
    for (const char* field : {"vCatDesc", "vTypeDesc", "vClassDesc", "vpRegNoId"})
        pick.cells.append({QString::fromLatin1(field), d.value(QString::fromLatin1(field))});
    return pick;
}

bool StatusEventsWindow::writeChanges(DbError* error)
{
    QList<StatusEventRow> rows;
    const int ctr = m_rs->fieldIndex(QStringLiteral("npCtrId"));
    const int reg = m_rs->fieldIndex(QStringLiteral("vpRegNoId"));
    for (int row : changedRows()) {
        StatusEventRow r;
        r.gridRow = row;
        r.key = m_model->storedKey(row);
        r.ctrId = m_rs->valueAt(row, ctr);
        r.regNo = m_rs->valueAt(row, reg).toString();
        r.remarks = m_rs->valueAt(row, QStringLiteral("VRemarks")).toString();
        // A null key marks a new row, which has no earlier values. For a stored row the old
        // contractor travels beside the new one: replacing 12 by 15 sends storedCtrId 12 and ctrId
        // 15, along with the row as it was read.
        if (!r.key.isNull()) {
            r.storedCtrId = m_rs->originalValueAt(row, ctr);
            r.storedRegNo = m_rs->originalValueAt(row, reg).toString();
            r.read = m_rs->originalRow(row);
        }
        rows << r;
    }
    // Reset before each save, so that an error without a row does not send the cursor to the row
    // of an earlier failure.
    m_failedRow = -1;
    return m_store.save(m_kind, m_date, rows, m_rs->deletedRows(), gstrLocCode, gstrUserId, error,
                        &m_failedRow);
}

void StatusEventsWindow::reportSaveError(const DbError& error)
{
    // An event another user changed or deleted since the list was read: one box, with the question
    // whether to read the events again (the edit guard's).
    if (error.kind == DbErrorKind::Invalid)
        MsgBox(error.userText(), vb::Critical, gridmaster::kSystemTitle);
    else
        ShowDbError(error);
    // -1 means the error belongs to no particular row, and the cursor then stays where it is.
    if (m_failedRow >= 0 && m_failedRow < m_rs->recordCount())
        m_grid->setCurrentIndex(m_model->index(m_failedRow, 0));
}

// ---- the two windows -------------------------------------------------------------------------

const GridMasterConfig& frmCntrctDRS::settings()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for the base class constructor and later callers.
    static const GridMasterConfig c = [] {
        GridMasterConfig c = StatusEventsWindow::baseSettings(EventSource::Registered);
        c.name = QStringLiteral("frmCntrctDRS");
        c.caption = c.heading = QStringLiteral("Contractor Status");
        c.sizeTwips = {9900, 7290};
        return c;
    }();
    return c;
}

// The base class is constructed before the members, so grid() already has its view when
// dgdCtrStatus is set.
frmCntrctDRS::frmCntrctDRS(QWidget* parent)
    : StatusEventsWindow(settings(), EventSource::Registered, QString(), parent), dgdCtrStatus(grid())
{}

const GridMasterConfig& frmTempRegCtrDel::settings()
{
    static const GridMasterConfig c = [] {
        GridMasterConfig c = StatusEventsWindow::baseSettings(EventSource::Temporary);
        c.name = QStringLiteral("frmTempRegCtrDel");
        c.caption = QStringLiteral("Temporary Contractors Deletion");
        c.heading = QStringLiteral("Temporary Registered Contractors Deletion");
        c.sizeTwips = {9990, 7260};
        // Overrides the centred placement that baseSettings switches on.
        c.centred = false;
        return c;
    }();
    return c;
}

frmTempRegCtrDel::frmTempRegCtrDel(QWidget* parent)
    : StatusEventsWindow(settings(), EventSource::Temporary, gridmaster::kSystemTitle, parent),
      dgdCtrStatus(grid())
{
    // Set while the window is still hidden, because Qt hides a visible window when its flags
    // change.
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
}

} // namespace vek
