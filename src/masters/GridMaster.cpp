#include "GridMaster.h"

#include "MasterShared.h"

#include "platform/db/Dialect.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/MsgBox.h"
#include "shell/ComMod.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace vek {

namespace {

int px(int twips)
{
    return twips / 15;
}

bool isWholeNumber(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\d{1,9}$"));
    return re.match(text).hasMatch();
}

} // namespace

frmGridMaster::frmGridMaster(const GridMasterConfig& config, QWidget* parent)
    : QWidget(parent), m_config(config), m_rs(std::make_unique<Recordset>(cnVEK()))
{
    setObjectName(m_config.name);
    setWindowTitle(m_config.caption);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Arial"), 8));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameShape(QFrame::Panel);
    Picture1->setFrameShadow(QFrame::Raised);
    auto* top = new QVBoxLayout(Picture1);
    top->setContentsMargins(4, 3, 4, 3);
    Label1 = new QLabel(m_config.heading, Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont headingFont(QStringLiteral("Arial"));
    headingFont.setPointSizeF(14.25);
    Label1->setFont(headingFont);
    Label1->setAlignment(Qt::AlignCenter);
    QPalette headingPalette = Label1->palette();
    headingPalette.setColor(QPalette::WindowText, QColor(0, 0, 0xC0));
    Label1->setPalette(headingPalette);
    top->addWidget(Label1);
    outer->addWidget(Picture1);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(3, 3, 3, 3);
    m_body->setSpacing(4);
    m_grid = new MasterGrid(this);
    m_grid->setObjectName(m_config.gridName);
    m_grid->setToolTip(m_config.gridToolTip);
    if (m_config.gridTwips.isValid())
        m_grid->setMinimumSize(px(m_config.gridTwips.width()), px(m_config.gridTwips.height()));
    m_body->addWidget(m_grid, 1);
    outer->addLayout(m_body, 1);

    Picture2 = new QFrame(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setFrameShape(QFrame::Panel);
    Picture2->setFrameShadow(QFrame::Raised);
    auto* bar = new QHBoxLayout(Picture2);
    bar->setContentsMargins(4, 4, 4, 4);
    bar->setSpacing(4);
    auto button = [&](QPushButton*& b, const char* name, const QString& text, int tip) {
        b = new QPushButton(text, Picture2);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(m_config.toolTips.value(tip));
        b->setFont(QFont(QStringLiteral("Arial"), 8));
        b->setAutoDefault(false);
        b->setMinimumSize(58, 25);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        b->installEventFilter(this);
        bar->addWidget(b);
    };
    button(cmdNew, "cmdNew", gridmaster::kAddRow, 0);
    button(cmdEdit, "cmdEdit", gridmaster::kEdit, 1);
    button(cmdDelete, "cmdDelete", gridmaster::kDelRow, 2);
    button(cmdSave, "cmdSave", gridmaster::kSave, 3);
    button(cmdCancel, "cmdCancel", gridmaster::kCancel, 4);
    outer->addWidget(Picture2);

    connect(cmdNew, &QPushButton::clicked, this, [this] { cmdNew_Click(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    m_model = new MasterModel(this);
    for (const GridMasterConfig::Column& c : m_config.columns)
        m_model->setCaption(c.field, c.caption);
    m_model->setCellCheck(
        [this](int row, const QString& field, QVariant& value) { return checkCell(row, field, value); });
    m_model->setRowPrimer([this](int row) { primeRow(row); });
    m_model->setRecordset(m_rs.get());
    m_grid->setMasterModel(m_model);
    connect(m_model, &QAbstractItemModel::modelReset, this, &frmGridMaster::applyColumns);
    connect(m_rs.get(), &Recordset::rowsReset, this, &frmGridMaster::rememberStoredKeys);

    if (m_config.keyPreview) {
        m_keyPreview = new KeyPreview(this, [this](QWidget* t, QKeyEvent* k) { return previewKey(t, k); });
        qApp->installEventFilter(m_keyPreview);
    }

    setViewingButtons();
    if (m_config.sizeTwips.isValid()) {
        // The configured size is the window's outer size; the frame takes about a caption's height.
        const QSize wanted(px(m_config.sizeTwips.width()) - 6, px(m_config.sizeTwips.height()) - 28);
        resize(wanted.expandedTo(minimumSizeHint()));
    }
}

frmGridMaster::~frmGridMaster()
{
    if (m_keyPreview)
        qApp->removeEventFilter(m_keyPreview);
}

void frmGridMaster::load()
{
    prepareTable();
    if (!hasRows())
        return;
    DbError e;
    if (!loadRows(&e))
        ShowDbError(e);
    applyColumns();
}

void frmGridMaster::prepareTable()
{
    DbError e;
    m_tableInfo = tableInfo(cnVEK(), m_config.table, &e);
    if (e)
        ShowDbError(e);
}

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
    m_rs->setUpdateTable(m_config.table, {m_config.keyColumn});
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

void frmGridMaster::applyColumns()
{
    QHeaderView* header = m_grid->horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString field = m_model->fieldOfColumn(c);
        int width = -1;
        for (const GridMasterConfig::Column& col : m_config.columns)
            if (col.field.compare(field, Qt::CaseInsensitive) == 0)
                width = px(col.widthTwips);
        m_grid->setColumnHidden(c, width < 0);
        if (width > 0)
            header->resizeSection(c, width);
    }
}

void frmGridMaster::rememberStoredKeys()
{
    if (!m_rs->isOpen() || m_rs->hasChanges())
        return;
    m_storedKeys.clear();
    const int key = m_rs->fieldIndex(m_config.keyColumn);
    if (key < 0)
        return;
    for (int r = 0; r < m_rs->recordCount(); ++r)
        m_storedKeys.insert(m_rs->valueAt(r, key).toString());
}

void frmGridMaster::insertAboveGrid(QWidget* widget)
{
    m_body->insertWidget(0, widget);
}

bool frmGridMaster::isTimestampColumn(const QString& field) const
{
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

void frmGridMaster::setViewingButtons()
{
    setButtons(true, true, true, false, false);
}

void frmGridMaster::setState(State state)
{
    m_state = state;
}

void frmGridMaster::ToggleButtons()
{
    toggleButtons(this);
}

bool frmGridMaster::gridHasFocus() const
{
    return focusIsIn(this, m_grid);
}

bool frmGridMaster::gridValidate()
{
    if (!m_grid->commitEdit()) {
        m_grid->setFocus();
        return false;
    }
    const int row = m_grid->currentRecord();
    if (row >= 0 && m_rs->status(row) != Recordset::RowStatus::Unchanged && !checkRow(row)) {
        m_grid->setFocus();
        return false;
    }
    return true;
}

bool frmGridMaster::leaveGrid()
{
    if (!gridHasFocus())
        return true;
    if (!m_config.validateOnLeave)
        return m_grid->commitEdit();
    return gridValidate();
}

QList<int> frmGridMaster::changedRows() const
{
    QList<int> rows;
    for (int r = 0; r < m_rs->recordCount(); ++r) {
        const auto s = m_rs->status(r);
        if (s == Recordset::RowStatus::New || s == Recordset::RowStatus::Modified)
            rows << r;
    }
    return rows;
}

bool frmGridMaster::hasPendingRows() const
{
    return m_rs->isOpen() && m_rs->hasChanges();
}

bool frmGridMaster::confirmDropChanges()
{
    if (!hasPendingRows())
        return true;
    return MsgBox(gridmaster::kDiscardChanges, vb::YesNo | vb::Question | vb::DefaultButton2,
                  gridmaster::kSystemTitle) == vb::Yes;
}

// ---- the buttons ---------------------------------------------------------------------------

void frmGridMaster::cmdNew_Click()
{
    if (!leaveGrid() || !hasRows())
        return;
    m_model->setAllowAddNew(true);
    m_model->setLocked(false);
    const int last = m_rs->recordCount() > 0 ? m_rs->recordCount() - 1 : 0;
    const QModelIndex target = m_model->index(last, std::max(0, m_model->columnOfField(m_config.descField)));
    m_grid->setCurrentIndex(target);
    m_grid->scrollTo(target);
    m_grid->setFocus();
    cmdSave->setEnabled(true);
    cmdCancel->setEnabled(true);
    cmdEdit->setEnabled(false);
    cmdDelete->setEnabled(false);
    setState(State::Adding);
}

void frmGridMaster::cmdEdit_Click()
{
    if (!leaveGrid() || !hasRows())
        return;
    m_model->setLocked(false);
    ToggleButtons();
    setState(State::Editing);
}

int frmGridMaster::rowToDelete()
{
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
    DbError e;
    if (!m_model->deleteRecord(row, &e)) {
        ShowDbError(e);
        return;
    }
    cmdEdit->setEnabled(false);
    cmdNew->setEnabled(false);
    cmdSave->setEnabled(true);
    cmdCancel->setEnabled(true);
    m_model->setLocked(false);
    setState(State::Deleting);
}

void frmGridMaster::cmdSave_Click()
{
    if (!leaveGrid() || !m_grid->commitEdit() || !hasRows())
        return;
    // Every new or changed row passes the row checks, not only the current one.
    for (int row : changedRows()) {
        if (!checkRow(row)) {
            m_grid->setCurrentIndex(
                m_model->index(row, std::max(0, m_model->columnOfField(m_config.descField))));
            m_grid->setFocus();
            return;
        }
    }
    for (int row : changedRows())
        prepareRow(row);
    DbError e;
    if (!writeChanges(&e)) {
        // Nothing was written; the rows stay as the user left them.
        reportSaveError(e);
        return;
    }
    reload();
    m_grid->scrollToBottom();
    m_model->setAllowAddNew(false);
    m_model->setLocked(true);
    if (cmdNew->isEnabled() || cmdDelete->isEnabled())
        setViewingButtons();
    else
        ToggleButtons();
    setState(State::Viewing);
    reportSaved();
}

void frmGridMaster::cmdCancel_Click()
{
    // Cancel drops the rows, so it does not check them first.
    m_grid->discardEdit();
    m_rs->cancelBatch();
    m_model->setAllowAddNew(false);
    if (hasRows())
        reload();
    m_grid->scrollToBottom();
    m_model->setLocked(true);
    setViewingButtons();
    setState(State::Viewing);
}

// ---- checks ----------------------------------------------------------------------------------

bool frmGridMaster::isDuplicate(int row, const QString& text, bool* failed)
{
    *failed = false;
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
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE UPPER(%3) = UPPER(?)")
                            .arg(m_config.keyColumn, m_config.table, m_config.descField);
    if (!cnVEK().exec(q, sql, {text}, &e)) {
        *failed = true;
        ShowDbError(e);
        return false;
    }
    while (q.next())
        if (!m_storedKeys.contains(q.value(0).toString()))
            return true;
    return false;
}

bool frmGridMaster::checkCell(int row, const QString& field, QVariant& value)
{
    if (!m_config.descField.isEmpty() && field.compare(m_config.descField, Qt::CaseInsensitive) == 0) {
        const QString text = value.toString().trimmed();
        value = text;
        if (!m_config.descEmptyMessage.isEmpty() && text.isEmpty()) {
            MsgBox(m_config.descEmptyMessage, vb::Critical, m_config.descEmptyTitle);
            return false;
        }
        if (!m_config.descCellBlankLabel.isEmpty() && text.isEmpty()) {
            MsgBox(gridmaster::blankMessage(m_config.descCellBlankLabel), vb::Critical);
            return false;
        }
        if (!m_config.duplicateMessage.isEmpty() && !text.isEmpty()) {
            bool failed = false;
            if (isDuplicate(row, text, &failed)) {
                MsgBox(m_config.duplicateMessage, vb::Critical, m_config.duplicateTitle);
                return false;
            }
            if (failed)
                return false;
        }
        return true;
    }
    if (!m_config.flagField.isEmpty() && field.compare(m_config.flagField, Qt::CaseInsensitive) == 0) {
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
    SaveErrorTexts texts;
    // A code that other rows still use (every window says so); an insert that names a missing
    // row is reported as is.
    if (m_rs->pendingCount() > changedRows().size())
        texts.relatedRecords = gridmaster::kRelatedRecords;
    if (!m_config.mapSaveErrors) {
        if (error.kind == DbErrorKind::ForeignKey)
            showSaveError(error, texts);
        else
            ShowDbError(error);
        return;
    }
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

// ---- closing and keys ----------------------------------------------------------------------

bool frmGridMaster::canClose()
{
    if (!cmdSave->isEnabled())
        return true;
    MsgBox(gridmaster::kCloseRefused, vb::Critical);
    return false;
}

void frmGridMaster::closeEvent(QCloseEvent* event)
{
    if (canClose())
        event->accept();
    else
        event->ignore();
}

bool frmGridMaster::event(QEvent* event)
{
    // Shown modally inside a dialog, the window answers for the dialog's close box and Esc.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        QWidget* host = window() != this && qobject_cast<QDialog*>(window()) ? window() : nullptr;
        if (host != m_host) {
            if (m_host)
                m_host->removeEventFilter(this);
            m_host = host;
            if (m_host)
                m_host->installEventFilter(this);
        }
    }
    return QWidget::event(event);
}

bool frmGridMaster::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && m_host) {
        if (event->type() == QEvent::Close && !canClose()) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && !canClose())
            return true;
        return false;
    }
    // A click on a button while the grid has the focus: the grid checks its row first, and a
    // failing check keeps the focus (the button does not act). Cancel drops the rows unchecked.
    if (event->type() == QEvent::MouseButtonPress && watched != cmdCancel &&
        qobject_cast<QPushButton*>(watched) && static_cast<QWidget*>(watched)->isEnabled() && gridHasFocus())
        return !leaveGrid();
    return QWidget::eventFilter(watched, event);
}

bool frmGridMaster::previewKey(QWidget* target, QKeyEvent* key)
{
    return previewMasterKey(this, m_grid, target, key);
}

} // namespace vek
