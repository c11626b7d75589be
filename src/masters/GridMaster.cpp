/*
 * Drives a table-editing window: rows of one database table are loaded into a recordset, edited in
 * a grid as pending changes, and written back in one batch on Save. The configuration decides
 * which checks, stamps and messages apply, while virtual methods let a window replace single
 * steps. The recordset is the shared state: the model edits it, the checks read it, and saving or
 * cancelling empties its pending changes. The edit guard holds the mode (viewing, adding, editing,
 * deleting), switches the buttons with it and calls back into this class for the pending test, the
 * checks and the write. Construction only builds the controls; load() must follow to read the
 * rows.
 */
#include "GridMaster.h"

#include "MasterShared.h"

#include "platform/db/Dialect.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/MsgBox.h"
#include "shell/ComMod.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace vek {

namespace {

// Accepts one to nine digits and nothing else, so "42" passes while "", "-3" and "1.5" fail. The
// limit keeps the largest value at 999999999, well inside the range of toLongLong in checkRow.
bool isWholeNumber(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\d{1,9}$"));
    return re.match(text).hasMatch();
}

} // namespace

// The build steps depend on each other: the grid goes into the body layout, and the guard needs
// both the grid and the five buttons. No rows are read here, because virtual calls made in this
// constructor would not reach the overrides of a derived window.
frmGridMaster::frmGridMaster(const GridMasterConfig& config, QWidget* parent)
    : QWidget(parent), m_config(config), m_rs(std::make_unique<Recordset>(cnVEK()))
{
    FormFrame frame(this, m_config.name, m_config.caption, FormFrame::Style::Child);
    buildHeading(frame);
    m_body = frame.addBody({3, 3, 3, 3}, 4);
    buildGrid();
    buildCommandBar(frame);
    buildGuard();
    // A default QSize is -1 by -1 and therefore invalid, so a configuration that leaves the size
    // out keeps the frame's own size.
    if (m_config.sizeTwips.isValid())
        frame.setSizeTwips(m_config.sizeTwips.width(), m_config.sizeTwips.height());
    if (m_config.centred)
        frame.centre();
    if (!m_config.movable)
        frame.keepInPlace();
}

frmGridMaster::~frmGridMaster() = default;

void frmGridMaster::buildHeading(FormFrame& frame)
{
    Label1 = frame.addHeading(QStringLiteral("Label1"), m_config.heading, QStringLiteral("Picture1"));
    Picture1 = frame.headingPanel();
}

void frmGridMaster::buildGrid()
{
    m_grid = new DetailGridView(this);
    m_grid->setObjectName(m_config.gridName);
    m_grid->setToolTip(m_config.gridToolTip);
    if (m_config.gridTwips.isValid())
        m_grid->setMinimumSize(
            twips(m_config.gridTwips.width(), m_config.gridTwips.height(), m_grid->font()));
    m_body->addWidget(m_grid, 1);

    // Only the configured columns show, and only they can be edited.
    m_model = new EditableDetailGrid(this);
    // The grid starts locked to match the viewing mode; cmdEdit_Click unlocks it, and saveRows and
    // showStoredRows lock it again.
    m_model->setLocked(true);
    m_model->setCaptionedOnly(true);
    m_model->setDateTimeFormat(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    m_model->setKeyField(m_config.keyColumn);
    for (const GridMasterConfig::Column& c : m_config.columns) {
        m_model->setCaption(c.field, c.caption);
        m_model->setColumnWidthTwips(c.field, c.widthTwips);
        if (c.readOnly)
            m_model->setColumnReadOnly(c.field, true);
        if (c.button != EditableDetailGrid::ButtonKind::None)
            m_model->setButtonCell(c.field, c.button, c.idField);
    }
    // The checks are handed over as lambdas that call virtual methods, so a derived window's
    // overrides run once it is constructed.
    m_model->setCellLock([this](int row, const QString& field) { return isCellLocked(row, field); });
    m_model->setCellCheck(
        [this](int row, const QString& field, QVariant& value) { return checkCell(row, field, value); });
    m_model->setRowCheck([this](int row) { return checkRow(row); });
    if (!m_config.numberField.isEmpty())
        m_model->setOwnNumberRule(m_config.numberField); // checkRow takes whole numbers only
    m_model->setRowPrimer([this](int row) { primeRow(row); });
    // m_guard is still null at this point. The lambda reads the member when it is called, by which
    // time buildGuard must have run.
    m_model->setModeSource([this] { return m_guard->mode(); });
    m_model->setRecordset(m_rs.get());
    m_grid->setDetailModel(m_model);
}

void frmGridMaster::buildCommandBar(FormFrame& frame)
{
    FormFrame::BarLook look;
    look.panelName = QStringLiteral("Picture2");
    // The order New, Edit, Delete, Save, Cancel is fixed: the tool tips, the list of button
    // pointers below and the state strings in buildGuard all follow it. A tool tip list that is
    // too short gives empty tips, since value() returns an empty string past the end.
    frame.addCommandBar({{QStringLiteral("cmdNew"), gridmaster::kAddRow, m_config.toolTips.value(0)},
                         {QStringLiteral("cmdEdit"), gridmaster::kEdit, m_config.toolTips.value(1)},
                         {QStringLiteral("cmdDelete"), gridmaster::kDelRow, m_config.toolTips.value(2)},
                         {QStringLiteral("cmdSave"), gridmaster::kSave, m_config.toolTips.value(3)},
                         {QStringLiteral("cmdCancel"), gridmaster::kCancel, m_config.toolTips.value(4)}},
                        look, {&cmdNew, &cmdEdit, &cmdDelete, &cmdSave, &cmdCancel});
    Picture2 = frame.commandPanel();
    connect(cmdNew, &QPushButton::clicked, this, [this] { cmdNew_Click(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmGridMaster::buildGuard()
{
    m_guard = new EditGuard(this);
    m_guard->setButtons({cmdNew, cmdEdit, cmdDelete, cmdSave, cmdCancel});
    // Each string has one digit per button in the order given to setButtons, 1 for enabled.
    // "11100" offers New, Edit and Delete while viewing; "00111" keeps Delete next to Save and
    // Cancel, so further rows can be removed before saving.
    m_guard->setButtonStates(State::Viewing, QStringLiteral("11100"));
    m_guard->setButtonStates(State::Adding, QStringLiteral("10011"));
    m_guard->setButtonStates(State::Editing,
                             m_config.addRowWhileEditing ? QStringLiteral("10011") : QStringLiteral("00011"));
    m_guard->setButtonStates(State::Deleting, QStringLiteral("00111"));
    m_guard->setSaveButton(cmdSave);
    m_guard->exempt(cmdCancel);
    m_guard->setCloseRefusal(gridmaster::kCloseRefused);
    // In order: are there unsaved rows, may they be saved, write them. saveRows does not repeat
    // the row checks, so it relies on checkChangedRows having passed first.
    m_guard->setCallbacks({[this] { return hasPendingRows(); },
                           [this] { return checkChangedRows(); },
                           [this] { return saveRows(); },
                           {}});
    m_guard->setReload([this] { readStoredAgain(); });
    // Without validateOnLeave only the open cell is committed when the grid is left; the row
    // checks then wait until Save.
    m_guard->setGrid(
        m_grid, [this] { return m_config.validateOnLeave ? gridValidate() : m_grid->commitEdit(); },
        [this] { m_grid->moveDown(); });
    if (m_config.keyPreview)
        m_guard->setKeyPreview(EditGuard::EnterKey::Down, true);
    // This comes last because the mode can only be applied to the buttons once their states are
    // registered.
    m_guard->setMode(State::Viewing);
}

// prepareTable goes first because loadRows needs the table information to decide about new keys,
// and checkCell needs the description width. When hasRows() is false the recordset stays closed
// until a choice is made, for example through showChosenRows.
void frmGridMaster::load()
{
    prepareTable();
    if (!hasRows())
        return;
    DbError e;
    if (!loadRows(&e))
        ShowDbError(e);
}

// If reading the table information fails, the width is not asked for, m_descWidth stays 0 and
// checkCell applies no length limit. The error is shown, but load() carries on.
void frmGridMaster::prepareTable()
{
    DbError e;
    m_tableInfo = tableInfo(cnVEK(), m_config.table, &e);
    if (!e && !m_config.descField.isEmpty())
        m_descWidth = textWidth(cnVEK(), m_config.table, m_config.descField, &e);
    if (e)
        ShowDbError(e);
}

// The window's own query wins over the named command, which is looked up only when the query is
// empty. Each way of opening uses the BatchOptimistic lock, so that edits stay pending until
// writeChanges, and cancelBatch can still drop them.
bool frmGridMaster::loadRows(DbError* error)
{
    bool ok = false;
    if (!m_config.sql.isEmpty()) {
        ok = m_rs->open(m_config.sql, loadValues(), Recordset::Lock::BatchOptimistic, error);
    } else {
        const VEKDatEnv::Command* cmd = VEKDatEnv::instance().command(m_config.command);
        if (!cmd)
            return setError(error,
                            DbError::make(DbErrorKind::Invalid,
                                          QStringLiteral("No command named %1.").arg(m_config.command)));
        ok = cmd->type == VEKDatEnv::CommandType::Table
                 ? m_rs->openTable(cmd->source, Recordset::Lock::BatchOptimistic, error)
                 : m_rs->open(cmd->source, {}, Recordset::Lock::BatchOptimistic, error);
    }
    // The rows may come from a query rather than straight from the table, so the table to write to
    // and its key column are named explicitly. This is repeated on each load.
    m_rs->setUpdateTable(m_config.table, {m_config.keyColumn});
    m_rs->setRecordWords(QStringLiteral("the row"), m_config.descField);
    if (!m_config.descField.isEmpty())
        m_rs->setUniqueColumns({m_config.descField});
    // A key that the database does not assign itself is the table-wide maximum plus one.
    if (m_tableInfo && m_tableInfo->identityColumn.compare(m_config.keyColumn, Qt::CaseInsensitive) != 0)
        m_rs->setNewKeyColumn(m_config.keyColumn);
    return ok;
}

bool frmGridMaster::reload()
{
    DbError e;
    if (!loadRows(&e)) {
        ShowDbError(e);
        return false;
    }
    return true;
}

void frmGridMaster::showChosenRows(const std::function<void()>& choose, const QString& failed,
                                   const QString& none, const QString& noneTitle)
{
    // Nothing is asked here, so a caller that wants the user's consent must call
    // confirmDropChanges first. The old edit and pending rows go before choose() runs, because
    // they belong to the previous choice, and choose() must run before loadRows, which reads by
    // the new one.
    m_grid->discardEdit();
    m_rs->cancelBatch();
    m_model->setAllowAddNew(false);
    m_model->setLocked(true);
    choose();
    DbError e;
    if (!loadRows(&e)) {
        MsgBox(failed, vb::Critical, gridmaster::kSystemTitle);
        return;
    }
    // A read without rows is still a successful read: after the message the window goes to
    // viewing, whereas a failed read returns above with the mode unchanged.
    if (m_rs->recordCount() == 0)
        MsgBox(none, vb::Critical, noneTitle);
    setViewingButtons();
}

void frmGridMaster::insertAboveGrid(QWidget* widget)
{
    // Position 0 means that a second call puts its widget above the first one's; insertBelowGrid
    // appends, so there the order of calls is the order on screen.
    m_body->insertWidget(0, widget);
}

void frmGridMaster::insertBelowGrid(QWidget* widget)
{
    m_body->addWidget(widget);
}

bool frmGridMaster::isTimestampColumn(const QString& field) const
{
    // Without table information, or for a field the table does not have, the answer is false and
    // stampRow writes a plain date. The type is searched rather than compared, so "TIMESTAMP(6)"
    // counts as well, while "date" does not.
    if (!m_tableInfo)
        return false;
    const int i = m_tableInfo->indexOf(field);
    const QString type = i < 0 ? QString() : m_tableInfo->columnTypes.value(i).toLower();
    return type.contains(QLatin1String("timestamp")) || type.contains(QLatin1String("datetime"));
}

// ---- states and buttons ------------------------------------------------------------------

void frmGridMaster::setButtons(bool addRow, bool edit, bool del, bool save, bool cancel)
{
    cmdNew->setEnabled(addRow);
    cmdEdit->setEnabled(edit);
    cmdDelete->setEnabled(del);
    cmdSave->setEnabled(save);
    cmdCancel->setEnabled(cancel);
}

void frmGridMaster::ToggleButtons()
{
    m_guard->toggleButtons();
}

bool frmGridMaster::gridValidate()
{
    // The open edit ends first so that checkRow sees the typed text and the row's status reflects
    // it.
    if (!m_grid->commitEdit()) {
        m_grid->setFocus();
        return false;
    }
    // Unchanged rows are not checked, so a stored row that breaks today's rules does not hold the
    // user in the grid. A negative row means there is no data row to check.
    const int row = m_grid->currentRecord();
    if (row >= 0 && m_rs->status(row) != Recordset::RowStatus::Unchanged && !checkRow(row)) {
        m_grid->setFocus();
        return false;
    }
    return true;
}

bool frmGridMaster::hasPendingRows() const
{
    // The recordset may never have been opened, as load() skips the read when hasRows() is false.
    return m_rs->isOpen() && m_rs->hasChanges();
}

bool frmGridMaster::confirmDropChanges()
{
    return m_guard->confirmDiscard(gridmaster::kDiscardChanges, gridmaster::kSystemTitle);
}

// ---- the buttons ---------------------------------------------------------------------------

void frmGridMaster::cmdNew_Click()
{
    // leaveGrid comes first, so a cell or row that fails its check stops the click before the mode
    // changes.
    if (!leaveGrid() || !hasRows())
        return;
    m_model->openNewRow(m_config.descField);
    m_grid->setFocus();
    m_guard->setMode(State::Adding);
}

void frmGridMaster::cmdEdit_Click()
{
    if (!leaveGrid() || !hasRows())
        return;
    m_model->setLocked(false);
    m_guard->setMode(State::Editing);
}

int frmGridMaster::rowToDelete()
{
    // The grid is left before the current row is read, and the question comes last, so the user is
    // asked only about a row that can really be chosen.
    if (!leaveGrid())
        return -1;
    const int row = m_grid->currentRecord();
    if (row < 0 || !hasRows()) {
        MsgBox(gridmaster::kNoRecordsToDelete, vb::Critical);
        return -1;
    }
    if (MsgBox(gridmaster::kConfirmDelete, vb::YesNo | vb::Question) != vb::Yes)
        return -1;
    return row;
}

void frmGridMaster::cmdDelete_Click()
{
    const int row = rowToDelete();
    if (row < 0)
        return;
    // A row deleted at once that other rows still use is refused in words; one another user
    // changed or deleted since the list was read is one box that offers to read the list again.
    const bool deleted = m_guard->runWrite([&] {
        DbError e;
        if (m_model->deleteRecord(row, &e))
            return true;
        showSaveError(e, SaveErrorTexts{gridmaster::kRelatedRecords, {}, {}, {}});
        return false;
    });
    if (!deleted)
        return;
    // With other changes still pending the list is not read again, since that would replace the
    // unsaved rows. The mode is left as it was in both cases.
    if (m_model->deleteKind() == GridModel::DeleteKind::AtOnce) {
        // Deleted in the database already: without other changes the list is read again, so it
        // holds exactly the stored rows.
        if (!hasPendingRows())
            reload();
        return;
    }
    // Here the delete is only pending, so the window enters the deleting mode, whose buttons let
    // the user save or cancel it.
    m_model->setLocked(false);
    m_guard->setMode(State::Deleting);
}

void frmGridMaster::cmdSave_Click()
{
    // leaveGrid validates only while the grid has the focus; commitEdit also ends an edit that is
    // still open when the focus is elsewhere.
    if (!leaveGrid() || !m_grid->commitEdit() || !hasRows())
        return;
    if (m_guard->save())
        reportSaved();
}

bool frmGridMaster::checkChangedRows()
{
    // Every new or changed row passes the row checks, not only the current one.
    for (int row : changedRows()) {
        if (!checkRow(row)) {
            // Stops at the first failing row and moves there so the user sees which one the
            // message meant. A description column that is not found gives a negative number, which
            // max turns into column 0.
            m_grid->setCurrentIndex(
                m_model->index(row, std::max(0, m_model->columnOfField(m_config.descField))));
            m_grid->setFocus();
            return false;
        }
    }
    return checkBeforeSave();
}

bool frmGridMaster::saveRows()
{
    // The stamps and defaults must be in the rows before the batch is written. After a refused
    // write they stay there, and the next attempt sets the stamps afresh.
    for (int row : changedRows())
        prepareRow(row);
    DbError e;
    if (!writeChanges(&e)) {
        // Nothing was written; the rows stay as the user left them.
        reportSaveError(e);
        return false;
    }
    // The result is ignored on purpose of the return value: the rows are already written, so a
    // failed read shows its own message but does not turn the save into a failure.
    reload();
    m_grid->scrollToBottom();
    m_model->setAllowAddNew(false);
    m_model->setLocked(true);
    return true;
}

void frmGridMaster::cmdCancel_Click()
{
    // Cancel drops the rows, so it does not check them first.
    readStoredAgain();
    m_guard->setMode(State::Viewing);
}

void frmGridMaster::showStoredRows()
{
    // The open editor is closed before the batch is cancelled, so that its text cannot end up in
    // rows that are being dropped. When hasRows() is false the changes are dropped and nothing is
    // read.
    m_grid->discardEdit();
    m_rs->cancelBatch();
    m_model->setAllowAddNew(false);
    if (hasRows())
        reload();
    m_grid->scrollToBottom();
    m_model->setLocked(true);
}

// ---- checks ----------------------------------------------------------------------------------

bool frmGridMaster::isDuplicate(int row, const QString& text, bool* failed)
{
    *failed = false;
    // The grid values are trimmed for the comparison but `text` is not, so the caller must pass it
    // trimmed. A false result means the text is free only if `failed` is false too.
    const int desc = m_rs->fieldIndex(m_config.descField);
    // The rows of the grid as they stand, pending changes included.
    for (int r = 0; r < m_rs->recordCount(); ++r)
        if (r != row && m_rs->valueAt(r, desc).toString().trimmed().compare(text, Qt::CaseInsensitive) == 0)
            return true;
    // Stored rows that the grid does not hold (other users' rows, rows the window does not list);
    // the grid's own stored rows were judged above by their current text.
    if (!isPlainIdentifier(m_config.table) || !isPlainIdentifier(m_config.descField) ||
        !isPlainIdentifier(m_config.keyColumn)) {
        *failed = true;
        ShowDbError(DbError::make(DbErrorKind::Invalid, QStringLiteral("Invalid table or column name.")));
        return false;
    }
    QSqlQuery q;
    DbError e;
    // Table and column names cannot be bound as parameters, which is why they are tested as plain
    // identifiers above before being put into the statement; the text itself is bound.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE UPPER(%3) = UPPER(?)")
                            .arg(m_config.keyColumn, m_config.table, m_config.descField);
    if (!cnVEK().exec(q, sql, {text}, &e)) {
        *failed = true;
        ShowDbError(e);
        return false;
    }
    // Example: the grid holds key 5, stored as "Red" but renamed to "Blue" and not yet saved.
    // Typing "Red" in another row finds key 5 in the database, but the grid holds that key, so it
    // is skipped and "Red" is accepted. Only a match on a key outside the grid counts.
    while (q.next())
        if (!m_model->isStoredKey(q.value(0)))
            return true;
    return false;
}

bool frmGridMaster::checkCell(int row, const QString& field, QVariant& value)
{
    if (!m_config.descField.isEmpty() && field.compare(m_config.descField, Qt::CaseInsensitive) == 0) {
        const QString text = value.toString().trimmed();
        // `value` is both input and output: writing the trimmed text back makes the stored text
        // the same one that the tests below judge.
        value = text;
        if (!m_config.descEmptyMessage.isEmpty() && text.isEmpty()) {
            MsgBox(m_config.descEmptyMessage, vb::Critical, m_config.descEmptyTitle);
            return false;
        }
        if (!m_config.descCellBlankLabel.isEmpty() && text.isEmpty()) {
            MsgBox(gridmaster::blankMessage(m_config.descCellBlankLabel), vb::Critical);
            return false;
        }
        // With a width of 30, a text of 30 characters passes and one of 31 is refused. A width of
        // 0 switches the test off.
        if (m_descWidth > 0 && text.size() > m_descWidth) {
            const QString label =
                m_config.blankLabel.isEmpty() ? m_config.descCellBlankLabel : m_config.blankLabel;
            MsgBox(gridmaster::tooLongMessage(label, m_descWidth), vb::Critical, gridmaster::kDataError);
            return false;
        }
        if (!m_config.duplicateMessage.isEmpty() && !text.isEmpty()) {
            bool failed = false;
            if (isDuplicate(row, text, &failed)) {
                MsgBox(m_config.duplicateMessage, vb::Critical, m_config.duplicateTitle);
                return false;
            }
            // isDuplicate has already shown the database error. The cell is refused because nobody
            // knows whether the text is free.
            if (failed)
                return false;
        }
        return true;
    }
    if (!m_config.flagField.isEmpty() && field.compare(m_config.flagField, Qt::CaseInsensitive) == 0) {
        // Lower case and surrounding blanks are tolerated: " y " is stored as "Y".
        const QString flag = value.toString().trimmed().toUpper();
        if (flag != QLatin1String("Y") && flag != QLatin1String("N")) {
            MsgBox(gridmaster::kOnlyYN, vb::Critical, gridmaster::kDataError);
            return false;
        }
        value = flag;
        return true;
    }
    return true;
}

bool frmGridMaster::checkRow(int row)
{
    // The checks do not stop at the first failure, so a row with a blank description and a blank
    // number shows both messages.
    bool ok = true;
    if (!m_config.blankLabel.isEmpty() &&
        m_rs->valueAt(row, m_config.descField).toString().trimmed().isEmpty()) {
        MsgBox(gridmaster::blankMessage(m_config.blankLabel), vb::Critical);
        ok = false;
    }
    if (!m_config.numberField.isEmpty()) {
        const QVariant v = m_rs->valueAt(row, m_config.numberField);
        const QString text = v.isNull() ? QString() : v.toString().trimmed();
        if (text.isEmpty()) {
            MsgBox(gridmaster::blankMessage(m_config.numberLabel), vb::Critical);
            ok = false;
        } else if (!isWholeNumber(text)) {
            MsgBox(m_config.numberMessage, vb::Critical);
            ok = false;
        } else if (v.typeId() == QMetaType::QString) {
            // Typed text is replaced by its number, so "007" becomes 7. A value that is already
            // numeric is left alone, which avoids marking the field as changed for nothing.
            m_rs->setValueAt(row, m_rs->fieldIndex(m_config.numberField), text.toLongLong());
        }
    }
    return ok;
}

void frmGridMaster::primeRow(int row)
{
    if (!m_config.defaultField.isEmpty())
        m_rs->setValueAt(row, m_rs->fieldIndex(m_config.defaultField), m_config.defaultValue);
    // A new code is active until the user says otherwise.
    if (!m_config.flagField.isEmpty())
        m_rs->setValueAt(row, m_rs->fieldIndex(m_config.flagField), QStringLiteral("Y"));
}

void frmGridMaster::stampRow(int row)
{
    // Changed rows are stamped as well as new ones, so the columns tell who saved the row last.
    // The date is read once; a date-and-time column receives it as midnight, any other column as a
    // plain date.
    const QDate today = QDate::currentDate();
    if (!m_config.locField.isEmpty())
        m_rs->setValueAt(row, m_rs->fieldIndex(m_config.locField), gstrLocCode);
    if (!m_config.userField.isEmpty())
        m_rs->setValueAt(row, m_rs->fieldIndex(m_config.userField), gstrUserId.trimmed());
    if (!m_config.dateField.isEmpty())
        m_rs->setValueAt(row, m_rs->fieldIndex(m_config.dateField),
                         isTimestampColumn(m_config.dateField) ? QVariant(QDateTime(today, QTime(0, 0)))
                                                               : QVariant(today));
}

void frmGridMaster::prepareRow(int row)
{
    stampRow(row);
    // Only new rows get their gaps filled: primeRow set these values when the row was added, but
    // the user may have cleared them since. A changed row keeps an empty default or flag as it is.
    if (m_rs->status(row) != Recordset::RowStatus::New)
        return;
    if (!m_config.defaultField.isEmpty() && m_rs->valueAt(row, m_config.defaultField).isNull())
        m_rs->setValueAt(row, m_rs->fieldIndex(m_config.defaultField), m_config.defaultValue);
    if (!m_config.flagField.isEmpty() &&
        m_rs->valueAt(row, m_config.flagField).toString().trimmed().isEmpty())
        m_rs->setValueAt(row, m_rs->fieldIndex(m_config.flagField), QStringLiteral("Y"));
}

bool frmGridMaster::writeChanges(DbError* error)
{
    return m_rs->updateBatch(error);
}

void frmGridMaster::reportSaveError(const DbError& error)
{
    // More pending rows than new and changed ones means that some are deletes. With three pending
    // and two changed, one is a delete and the related-records text applies; with three and three
    // it stays empty.
    SaveErrorTexts texts;
    // A code that other rows still use (every window says so); an insert that names a missing
    // row is reported as is.
    if (m_rs->pendingCount() > changedRows().size())
        texts.relatedRecords = gridmaster::kRelatedRecords;
    // Even without mapped messages a foreign key error goes through showSaveError, so that the
    // related-records text can be used; other errors are shown as they came.
    if (!m_config.mapSaveErrors) {
        if (error.kind == DbErrorKind::ForeignKey)
            showSaveError(error, texts);
        else
            ShowDbError(error);
        return;
    }
    // The blank-description message is offered only if the database's error text names that
    // column, because another column may have been the empty one.
    if (!m_config.descField.isEmpty() && error.text.contains(m_config.descField, Qt::CaseInsensitive))
        texts.cannotBeBlank = m_config.cannotBeBlank;
    texts.duplicate = m_config.duplicateMessage;
    texts.duplicateTitle = m_config.duplicateTitle;
    showSaveError(error, texts);
}

void frmGridMaster::reportSaved()
{
    MsgBox(gridmaster::kSaved, vb::Information);
}

} // namespace vek
