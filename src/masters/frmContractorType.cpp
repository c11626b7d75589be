/*
 * Runs the window that maintains contractor types and their sub-types, both kept in regContrTypes.
 * The header fields show the current row of m_types, and the grid shows m_subs, which
 * LoadSubTypes() reads for that type. New, Edit and Delete set the mode in m_guard; Save then
 * leads to writeMainType() or deleteMainTypes(), and Cancel reads the stored data again. Deleting
 * a stored sub-type from the grid's menu does not wait for Save. After a write or a cancel the
 * mode returns to viewing before the reload, because currentMainId() depends on it.
 */
#include "frmContractorType.h"

#include "platform/ui/EditableDetailGrid.h"

#include "GridMaster.h"
#include "MasterShared.h"
#include "frmControl.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EditGuard.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/MsgBox.h"
#include "shell/ComMod.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"
#include "shell/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

namespace vek {

namespace {

// 1440 twips make an inch, so this is 403 pixels at 96 dpi. The grid's last section stretches, so
// the column also takes up spare width.
constexpr int kSubTypeColumnTwips = 6045;

// Main types and sub-types are rows of one table, so these two names serve both m_types and
// m_subs.
const QString kId = QStringLiteral("npTypeId");
const QString kDesc = QStringLiteral("vTypeDesc");

} // namespace

// The order of the build steps matters. buildGuard() uses the buttons and the grid, and
// loadTypes() comes last because setViewingState() needs the grid model, the menu items and the
// guard.
frmContractorType::frmContractorType(QWidget* parent)
    : QDialog(parent), m_types(std::make_unique<Recordset>(cnVEK())),
      m_subs(std::make_unique<Recordset>(cnVEK())), m_store(cnVEK())
{
    FormFrame frame(this, QStringLiteral("frmContractorType"), contractortypetext::kCaption,
                    FormFrame::Style::Dialog);
    Label3 =
        frame.addHeading(QStringLiteral("Label3"), contractortypetext::kHeading, QStringLiteral("Picture1"));
    Picture1 = frame.headingPanel();
    QVBoxLayout* body = frame.addBody({8, 8, 8, 6}, 8);
    buildHeader(body);
    buildSubTypeGrid(body);
    buildCommandBar(frame);
    buildGuard();
    frame.setClientSizeTwips(7200, 6300);
    frame.centre();
    loadTypes();
}

// Defined here, where Recordset is a complete type, as the unique_ptr members need when they are
// destroyed.
frmContractorType::~frmContractorType() = default;

void frmContractorType::buildHeader(QVBoxLayout* body)
{
    auto* header = new QGridLayout;
    header->setHorizontalSpacing(8);
    header->setVerticalSpacing(6);
    Label1 = new QLabel(QStringLiteral("Contractor &Type :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtCntrctType = new QLineEdit(this);
    txtCntrctType->setObjectName(QStringLiteral("txtCntrctType"));
    txtCntrctType->setToolTip(QStringLiteral("Contractor Type Description"));
    Label1->setBuddy(txtCntrctType);
    Label4 = new QLabel(QStringLiteral("Allowed &Classes :"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    txtMaxClasses = new QLineEdit(this);
    txtMaxClasses->setObjectName(QStringLiteral("txtMaxClasses"));
    txtMaxClasses->setToolTip(QStringLiteral("Enter the maximum allowed class levels for the type"));
    txtMaxClasses->setMaxLength(2);
    // No digits at all is accepted too, so that the field can be cleared while typing;
    // ValidateTypeHeader() refuses a blank one on Save.
    txtMaxClasses->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), txtMaxClasses));
    setFieldWidthTwips(txtMaxClasses, 600);
    // Sends the field's focus and key events through eventFilter(), which saves a subclass of
    // QLineEdit.
    txtMaxClasses->installEventFilter(this);
    Label4->setBuddy(txtMaxClasses);
    chkActive = new QCheckBox(QStringLiteral("Active ? :"), this);
    chkActive->setObjectName(QStringLiteral("chkActive"));
    chkActive->setToolTip(QStringLiteral("Click and  select if active"));
    chkActive->setLayoutDirection(Qt::RightToLeft); // caption left of the box
    // Keeps the active flag as text. showCurrent() fills it from the record, and chkActive_Click()
    // updates it from the check box.
    txtHidden = new QLineEdit(this);
    txtHidden->setObjectName(QStringLiteral("txtHidden"));
    txtHidden->setReadOnly(true);
    txtHidden->hide();
    chkSubType = new QCheckBox(QStringLiteral("Has Sub-&Type? :"), this);
    chkSubType->setObjectName(QStringLiteral("chkSubType"));
    chkSubType->setToolTip(QStringLiteral("Click and select if Type has Sub types"));
    chkSubType->setLayoutDirection(Qt::RightToLeft);
    header->addWidget(Label1, 0, 0);
    header->addWidget(txtCntrctType, 0, 1, 1, 4);
    header->addWidget(Label4, 1, 0);
    header->addWidget(txtMaxClasses, 1, 1);
    header->addWidget(chkActive, 1, 2, Qt::AlignLeft);
    header->addWidget(chkSubType, 1, 3, Qt::AlignLeft);
    header->setColumnStretch(4, 1);
    body->addLayout(header);
    // clicked, unlike toggled, is not emitted by setChecked(), so showing another record does not
    // run these two handlers.
    connect(chkActive, &QCheckBox::clicked, this, &frmContractorType::chkActive_Click);
    connect(chkSubType, &QCheckBox::clicked, this, &frmContractorType::chkSubType_Click);
}

void frmContractorType::buildSubTypeGrid(QVBoxLayout* body)
{
    using namespace contractortypetext;
    dgdCntrctType = new DataGrid(this);
    dgdCntrctType->setObjectName(QStringLiteral("dgdCntrctType"));
    dgdCntrctType->setToolTip(QStringLiteral("Sub Contractor Type Details"));
    dgdCntrctType->setContextMenuPolicy(Qt::CustomContextMenu);
    dgdCntrctType->horizontalHeader()->setStretchLastSection(true);
    // Only the description shows. A stored sub-type is deleted at once through the store; a row
    // typed since the list was read only leaves the grid.
    m_subModel = new GridModel(this);
    m_subModel->setLocked(true);
    m_subModel->setCaptionedOnly(true);
    m_subModel->setCaption(kDesc, kSubTypeColumn);
    m_subModel->setColumnWidthTwips(kDesc, kSubTypeColumnTwips);
    m_subModel->setKeyField(kId);
    m_subModel->setDeleteKind(GridModel::DeleteKind::AtOnce);
    m_subModel->setDeleter([this](int row, const QVariant& id, DbError* e) {
        // A row typed since the last read has a null id, which converts to 0. There is nothing to
        // delete in the database, and true lets the row go.
        if (id.toLongLong() == 0)
            return true;
        ContractorSubType s;
        s.id = id.toLongLong();
        s.desc = m_subs->valueAt(row, kDesc).toString();
        // The values as they were read, not as edited since, so the store can tell whether another
        // user changed the row.
        s.read = RowAsRead::of(m_subs->originalRow(row));
        return m_store.deleteSubType(s, currentMainId(), e);
    });
    m_subModel->setCellCheck([this](int, const QString& field, QVariant& value) {
        // The description is the one column that is checked; other fields pass as they are.
        if (field.compare(kDesc, Qt::CaseInsensitive) != 0)
            return true;
        // The trimmed text goes back through the reference, so the caller gets the same text that
        // is measured here. With a width of 50, 50 characters pass and 51 are refused; a width of
        // 0 turns the length test off.
        value = value.toString().trimmed();
        if (value.toString().isEmpty()) {
            MsgBox(kSubTypeEmpty, vb::Critical, kInsufficientData);
            return false;
        }
        // Sub-types are descriptions of the same column as the main type.
        if (m_descWidth > 0 && value.toString().size() > m_descWidth) {
            MsgBox(kTooLong + QString::number(m_descWidth) + kCharacters, vb::Critical);
            return false;
        }
        return true;
    });
    m_subModel->setRecordset(m_subs.get());
    dgdCntrctType->setGridModel(m_subModel);
    connect(dgdCntrctType, &QWidget::customContextMenuRequested, this,
            &frmContractorType::dgdCntrctType_MouseDown);
    body->addWidget(dgdCntrctType, 1);
    lblSubTypeHint = new QLabel(kSubTypeHint, this);
    lblSubTypeHint->setObjectName(QStringLiteral("lblSubTypeHint"));
    body->addWidget(lblSubTypeHint);
    // Keeps the hint right while rows come and go one at a time; LoadSubTypes() sets it itself
    // after a full read.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_subModel, signal, this, [this] { lblSubTypeHint->setVisible(m_subs->recordCount() == 0); });

    cmbCntrct = new QComboBox(this);
    cmbCntrct->setObjectName(QStringLiteral("cmbCntrct"));
    cmbCntrct->hide();

    mnuPopUp = new QMenu(QStringLiteral("Popup"), this);
    mnuPopUp->setObjectName(QStringLiteral("mnuPopUp"));
    // Despite its name, mnudbgEdit is the Add item: its handler opens a new row.
    mnudbgEdit = mnuPopUp->addAction(QStringLiteral("&Add"));
    mnudbgEdit->setObjectName(QStringLiteral("mnudbgEdit"));
    mnudbgDel = mnuPopUp->addAction(QStringLiteral("&Delete"));
    mnudbgDel->setObjectName(QStringLiteral("mnudbgDel"));
    connect(mnudbgEdit, &QAction::triggered, this, &frmContractorType::mnudbgEdit_Click);
    connect(mnudbgDel, &QAction::triggered, this, &frmContractorType::mnudbgDel_Click);
}

void frmContractorType::buildCommandBar(FormFrame& frame)
{
    FormFrame::BarLook look;
    look.panelName = QStringLiteral("pctToolBtn");
    look.minButton = {58, 0};
    // The list of member addresses at the end is matched to the buttons by position, so both lists
    // must keep the same order.
    frame.addCommandBar(
        {{QStringLiteral("cmdNew"), formtext::kNew, QStringLiteral("Click to Add a new Record")},
         {QStringLiteral("cmdEdit"), formtext::kEdit, QStringLiteral("Click to Edit the record")},
         {QStringLiteral("cmdDelete"), formtext::kDelete, QStringLiteral("Click to Delete the Record")},
         {QStringLiteral("cmdSave"), formtext::kSave, QStringLiteral("Click to Save the Record")},
         {QStringLiteral("cmdCancel"), formtext::kCancel, QStringLiteral("Click to Cancel the entry")}},
        look, {&cmdNew, &cmdEdit, &cmdDelete, &cmdSave, &cmdCancel});
    pctToolBtn = frame.commandPanel();
    frame.commandBar()->addSpacing(12);
    const QString navTips[4] = {QStringLiteral("First Record"), QStringLiteral("Previous Record"),
                                QStringLiteral("Next Record"), QStringLiteral("Last Record")};
    const QStyle::StandardPixmap navIcons[4] = {QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
                                                QStyle::SP_MediaSeekForward, QStyle::SP_MediaSkipForward};
    for (int i = 0; i < 4; ++i) {
        QPushButton* nav =
            frame.addCommand({QStringLiteral("cmdNavigate(%1)").arg(i), QString(), navTips[i]});
        nav->setProperty("Index", i);
        nav->setIcon(style()->standardIcon(navIcons[i]));
        nav->setFixedWidth(32);
        cmdNavigate[size_t(i)] = nav;
        // The index is captured by value, since i is gone when the button is clicked.
        connect(nav, &QPushButton::clicked, this, [this, i] { cmdNavigate_Click(i); });
    }
    connect(cmdNew, &QPushButton::clicked, this, &frmContractorType::cmdNew_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmContractorType::cmdEdit_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmContractorType::cmdDelete_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmContractorType::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmContractorType::cmdCancel_Click);
}

void frmContractorType::buildGuard()
{
    // The buttons: New, Edit, Delete, Save, Cancel and the four navigation buttons.
    m_guard = new EditGuard(this);
    m_guard->setButtons({cmdNew, cmdEdit, cmdDelete, cmdSave, cmdCancel, cmdNavigate[0], cmdNavigate[1],
                         cmdNavigate[2], cmdNavigate[3]});
    // One digit for each button, in the order given to setButtons(), with 1 for enabled. While
    // viewing, New, Edit, Delete and the navigation buttons are on, and Save and Cancel are off.
    m_guard->setButtonStates(State::Viewing, QStringLiteral("111001111"));
    m_guard->setButtonStates(State::Adding, QStringLiteral("000110000"));
    m_guard->setButtonStates(State::Editing, QStringLiteral("000110000"));
    // Further types can be marked before Save, so Delete and the navigation buttons stay on; New
    // and Edit are off until the batch is saved or cancelled.
    m_guard->setButtonStates(State::Deleting, QStringLiteral("001111111"));
    m_guard->setSaveButton(cmdSave);
    // Cancel throws the entry away, so a sub-type that fails its check must not stand in its way.
    m_guard->exempt(cmdCancel);
    m_guard->setCloseRefusal(contractortypetext::kCloseRefused);
    m_guard->setGrid(
        dgdCntrctType, [this] { return gridValidate(); }, [this] { dgdCntrctType->moveDown(); });
    // Leaving the grid for another control of the window checks the current sub-type first.
    m_guard->setCheckOnLeavingGrid(true);
    m_guard->setKeyPreview(EditGuard::EnterKey::Down, true);
    // Reading the stored data again after a refused save is what Cancel does.
    m_guard->setReload([this] { cmdCancel_Click(); });
}

void frmContractorType::loadTypes()
{
    // The main types, the first one shown with its sub-types.
    DbError e;
    m_descWidth = m_store.descriptionWidth(&e);
    if (m_descWidth > 0)
        txtCntrctType->setMaxLength(m_descWidth + 1); // one more, so that Save can say what is allowed
    // A main type has 0 in nMainTypeId; a sub-type has the id of its main type there.
    if (!m_types->open(QStringLiteral("SELECT * FROM regContrTypes WHERE nMainTypeId = 0 ORDER BY npTypeId"),
                       {}, Recordset::Lock::BatchOptimistic, &e))
        ShowDbError(e);
    m_types->moveFirst();
    setViewingState();
    showCurrent();
    LoadSubTypes();
}

// ---- the shown main type -----------------------------------------------------------------

qint64 frmContractorType::currentMainId() const
{
    // 0 means that no stored type is shown: either one is being entered or the list is empty. The
    // mode is tested because m_types has a current row while adding as well.
    if (state() == State::Adding || m_types->position() < 0)
        return 0;
    return m_types->value(kId).toLongLong();
}

void frmContractorType::showCurrent()
{
    // Without a current row the fields are blanked, and no value is asked of the recordset.
    const bool row = m_types->position() >= 0;
    txtCntrctType->setText(row ? m_types->value(kDesc).toString() : QString());
    const QVariant classes = row ? m_types->value(QStringLiteral("nMaxClasses")) : QVariant();
    // A null is shown as blank, because converting it directly would show 0.
    txtMaxClasses->setText(classes.isNull() ? QString() : QString::number(classes.toLongLong()));
    txtHidden->setText(row ? m_types->value(QStringLiteral("cActive")).toString() : QString());
    // Trimmed and compared without regard to case, so a padded "Y " or a "y" ticks the box too.
    chkActive->setChecked(txtHidden->text().trimmed().compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0);
    chkSubType->setChecked(row && m_types->value(QStringLiteral("bSubtype")).toLongLong() != 0);
}

void frmContractorType::moveToMainType(qint64 id)
{
    // The type may have been deleted by another user in the meantime; the first one is shown then.
    if (!m_types->find(kId, id))
        m_types->moveFirst();
}

void frmContractorType::LoadSubTypes()
{
    // A main type not stored yet has no sub-types; the list starts empty, ready for new ones.
    const qint64 id = currentMainId();
    // The second query must not run with 0: nMainTypeId = 0 marks the main types, so it would list
    // them all as sub-types. Asking for type 0 instead gives an empty list with the same columns.
    const QString sql =
        id == 0 ? QStringLiteral("SELECT * FROM regContrTypes WHERE npTypeId = ?")
                : QStringLiteral("SELECT * FROM regContrTypes WHERE nMainTypeId = ? ORDER BY npTypeId");
    DbError e;
    if (!m_subs->open(sql, {id}, Recordset::Lock::BatchOptimistic, &e))
        ShowDbError(e);
    m_subModel->setRecordset(m_subs.get());
    lblSubTypeHint->setVisible(m_subs->recordCount() == 0);
}

// ---- states --------------------------------------------------------------------------------

void frmContractorType::setHeaderOpen(bool open)
{
    // A read-only field can still take the focus, so txtMaxClasses_GotFocus() tests the mode
    // itself.
    txtCntrctType->setReadOnly(!open);
    txtMaxClasses->setReadOnly(!open);
    chkActive->setEnabled(open);
    chkSubType->setEnabled(open);
}

void frmContractorType::setPopUpItems(bool enabled)
{
    mnudbgEdit->setEnabled(enabled);
    mnudbgDel->setEnabled(enabled);
}

void frmContractorType::setViewingState()
{
    // Puts back everything that New, Edit or the grid's menu may have opened, whichever of them it
    // was.
    setHeaderOpen(false);
    m_subModel->setAllowAddNew(false);
    m_subModel->setLocked(true);
    setPopUpItems(false);
    m_guard->setMode(State::Viewing);
}

void frmContractorType::ToggleButtons()
{
    m_guard->toggleButtons();
}

// ---- navigation and the check boxes --------------------------------------------------------

void frmContractorType::cmdNavigate_Click(int Index)
{
    // With no records there is nothing to move to, and the fields are already blank.
    if (m_types->recordCount() == 0)
        return;
    switch (Index) {
    case 0:
        m_types->moveFirst();
        break;
    case 1:
        m_types->movePrevious();
        // Moving back from the first record leaves no current row. Returning to it makes the
        // button stop at the end of the list; Next does the same at the last record.
        if (m_types->bof())
            m_types->moveFirst();
        break;
    case 2:
        m_types->moveNext();
        if (m_types->eof())
            m_types->moveLast();
        break;
    case 3:
        m_types->moveLast();
        break;
    default:
        return;
    }
    showCurrent();
    // The grid must follow the header, or a later Save or Delete would take the sub-types of
    // another type.
    LoadSubTypes();
}

void frmContractorType::chkActive_Click()
{
    if (!isEntering())
        return;
    txtHidden->setText(chkActive->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
}

void frmContractorType::chkSubType_Click()
{
    if (!isEntering())
        return;
    // Ticking opens the menu items and reads the stored sub-types. Unticking leaves the grid's
    // rows in place, but writeMainType() then takes none of them.
    if (chkSubType->isChecked()) {
        setPopUpItems(true);
        LoadSubTypes();
    } else {
        setPopUpItems(false);
    }
}

// ---- New, Edit, Delete ---------------------------------------------------------------------

void frmContractorType::cmdNew_Click()
{
    // Read before the mode changes, as currentMainId() gives 0 while adding. Cancel needs the id
    // to return to this type.
    m_entryTypeId = currentMainId();
    // Must come before LoadSubTypes(): in the old mode the sub-types of the type shown so far
    // would be listed.
    m_guard->setMode(State::Adding);
    LoadSubTypes(); // empty: nothing is stored under a new main type
    DbError e;
    if (!m_types->addNew(&e))
        ShowDbError(e);
    showCurrent();
    setHeaderOpen(true);
    // The starting values of a new type, set after showCurrent(), which would overwrite them. The
    // hidden text is set separately because setChecked() does not run chkActive_Click().
    chkActive->setChecked(false);
    chkSubType->setChecked(false);
    txtHidden->setText(QStringLiteral("N"));
    txtCntrctType->setFocus();
}

void frmContractorType::cmdEdit_Click()
{
    if (m_types->position() < 0)
        return;
    // Editing does not move the current row, but Cancel reads the list again and finds the row by
    // this id.
    m_entryTypeId = currentMainId();
    m_guard->setMode(State::Editing);
    setHeaderOpen(true);
    m_subModel->setLocked(false);
    // Sub-types can be added or deleted from the menu only while the type is marked as having
    // them.
    setPopUpItems(chkSubType->isChecked());
}

void frmContractorType::cmdDelete_Click()
{
    using namespace contractortypetext;
    if (m_types->position() < 0) {
        MsgBox(kNoRecords, vb::Critical);
        return;
    }
    if (MsgBox(kConfirmDelete, vb::YesNo | vb::Question) != vb::Yes)
        return;
    // Kept from the first delete of a batch. If type 7 is deleted and then type 9, Cancel still
    // returns to 7.
    if (state() == State::Viewing)
        m_entryTypeId = currentMainId();
    // The type and its sub-types as the window shows them: the delete is checked against them.
    ContractorMainType type;
    // Gathered before deleteCurrent(), after which the current row is no longer this one.
    type.id = currentMainId();
    type.desc = m_types->value(kDesc).toString();
    type.read = RowAsRead::of(m_types->originalRow(m_types->position()));
    QList<QVariantMap> subs;
    // originalRow() gives the values as read, so edits in the grid do not disturb the comparison
    // with the database.
    for (int r = 0; r < m_subs->recordCount(); ++r)
        subs << m_subs->originalRow(r);
    type.subTypesRead = ContractorTypeStore::subTypesAsRead(subs);
    DbError e;
    if (!m_types->deleteCurrent(&e)) {
        ShowDbError(e);
        return;
    }
    cmbCntrct->addItem(QString::number(type.id));
    // The stored rows go when Save hands this list to deleteMainTypes(); until then Cancel can
    // drop it.
    m_deleted << type;
    m_guard->setMode(State::Deleting);
    // Shows the row that is current after the delete, or blank fields and an empty grid when none
    // is left.
    showCurrent();
    LoadSubTypes();
}

// ---- the header's checks -------------------------------------------------------------------

void frmContractorType::txtMaxClasses_GotFocus()
{
    // An early check while a new type is entered: moving on to Allowed Classes means that the
    // description has probably been typed. For an edited type the duplicate check waits for Save.
    if (state() != State::Adding)
        return;
    ContractorMainType probe;
    probe.desc = txtCntrctType->text().trimmed();
    if (probe.desc.isEmpty())
        return;
    DbError e;
    // No sub-types are passed, so this looks at the main description alone. writeMainType()
    // repeats the check with the sub-types.
    const DuplicateDescription d = m_store.findDuplicate(probe, {}, false, &e);
    if (e) {
        ShowDbError(e);
        return;
    }
    if (d) {
        MsgBox(contractortypetext::kAlreadyExists, vb::Critical, contractortypetext::kDataError);
        txtCntrctType->setFocus();
    }
}

bool frmContractorType::ValidateTypeHeader()
{
    using namespace contractortypetext;
    // The first blank field found gets the message and the focus, so one problem is reported at a
    // time.
    if (txtMaxClasses->text().trimmed().isEmpty()) {
        MsgBox(kMaxClassesBlank, vb::Critical, kDataInsufficient);
        txtMaxClasses->setFocus();
        return false;
    }
    // A description of blanks would be stored empty: it counts as blank.
    if (txtCntrctType->text().trimmed().isEmpty()) {
        MsgBox(kTypeBlank, vb::Critical, kDataInsufficient);
        txtCntrctType->setFocus();
        return false;
    }
    return true;
}

ContractorMainType frmContractorType::StampMainType() const
{
    ContractorMainType t;
    // 0 while a new type is entered, which is how writeMainType() knows that there is no stored
    // row to compare.
    t.id = currentMainId();
    t.desc = txtCntrctType->text().trimmed();
    t.maxClasses = int(leadingNumber(txtMaxClasses->text()));
    t.active = chkActive->isChecked();
    t.hasSubTypes = chkSubType->isChecked();
    return t;
}

// ---- the sub-type grid ---------------------------------------------------------------------

bool frmContractorType::gridValidate()
{
    // Commits first, so that the test below sees the text just typed and not the cell's earlier
    // value.
    if (!dgdCntrctType->commitEdit())
        return false;
    const int row = dgdCntrctType->currentRecord();
    // A negative row means that the grid has no current record, and then there is nothing to
    // refuse.
    if (row >= 0 && m_subs->valueAt(row, kDesc).toString().trimmed().isEmpty()) {
        MsgBox(contractortypetext::kSubTypeEmpty, vb::Critical, contractortypetext::kInsufficientData);
        return false;
    }
    return true;
}

void frmContractorType::dgdCntrctType_MouseDown(const QPoint& pos)
{
    if (!isEntering())
        return;
    // For a scroll area such as this grid, Qt gives the position relative to the viewport, so the
    // viewport has to convert it.
    mnuPopUp->popup(dgdCntrctType->viewport()->mapToGlobal(pos));
}

void frmContractorType::mnudbgEdit_Click()
{
    if (!isEntering() || !mnudbgEdit->isEnabled())
        return;
    // Unlocked before the move, so that the new row's cell can be edited on arrival. In a new
    // entry the grid is still locked at this point.
    m_subModel->setLocked(false);
    dgdCntrctType->goToNewRow(kDesc);
    dgdCntrctType->setFocus();
}

void frmContractorType::mnudbgDel_Click()
{
    using namespace contractortypetext;
    if (!mnudbgDel->isEnabled())
        return;
    // The row is about to go, so half-typed text is dropped without being checked.
    dgdCntrctType->discardEdit();
    const int row = dgdCntrctType->currentRecord();
    if (row < 0) {
        MsgBox(kNoRecords, vb::Critical);
        return;
    }
    const QString name = m_subs->valueAt(row, kDesc).toString().trimmed();
    if (MsgBox(detailgridtext::confirmDeleteOf(
                   kConfirmDelete, name.isEmpty() ? QString() : kSubTypeColumn + QStringLiteral(": ") + name),
               vb::YesNo | vb::Question) != vb::Yes)
        return;
    // A stored sub-type is deleted at once; a row typed since the list was read only leaves the grid.
    const bool deleted = m_guard->runWrite([&] {
        DbError e;
        // Runs the deleter set in buildSubTypeGrid(). Cancel does not bring a stored sub-type
        // back, which is why the question above names the row.
        if (m_subModel->deleteRecord(row, &e))
            return true;
        reportError(e);
        return false;
    });
    if (!deleted)
        return;
    // Closes the grid again after a delete; choosing Add unlocks it.
    m_subModel->setAllowAddNew(false);
    m_subModel->setLocked(true);
}

// ---- Save and Cancel -----------------------------------------------------------------------

void frmContractorType::reportError(const DbError& error)
{
    using namespace contractortypetext;
    // Another user stored the same description since the check, or a type to be deleted is still
    // in use: the entry stays to be changed or cancelled. A blank description drops the entry.
    const SaveErrorTexts texts{gridmaster::kRelatedRecords, kBlankRefused, kAlreadyExists, kDataError};
    // showSaveError() is also true for a duplicate or for related records, so the kind is tested
    // as well: those leave the entry open, and a refused blank ends it.
    if (showSaveError(error, texts) && error.kind == DbErrorKind::NotNull)
        cmdCancel_Click();
}

bool frmContractorType::writeMainType()
{
    using namespace contractortypetext;
    if (!ValidateTypeHeader())
        return false;
    ContractorMainType main = StampMainType();
    // A new type has no earlier values to compare, so read stays empty for it.
    if (main.id > 0)
        main.read = RowAsRead::of(m_types->originalRow(m_types->position()));
    const bool withSubTypes = chkSubType->isChecked();
    QList<ContractorSubType> subs;
    if (withSubTypes) {
        // Rows that did not change go in as well, one entry for each grid row and in the same
        // order. The duplicate check needs the whole list, and its subTypeIndex is used below as a
        // row number.
        for (int r = 0; r < m_subs->recordCount(); ++r) {
            ContractorSubType s;
            // A row typed since the last read has no id and becomes 0, which marks it as new.
            s.id = m_subs->valueAt(r, kId).toLongLong();
            s.desc = m_subs->valueAt(r, kDesc).toString();
            s.changed = m_subs->status(r) == Recordset::RowStatus::Modified;
            if (s.id > 0)
                s.read = RowAsRead::of(m_subs->originalRow(r));
            subs << s;
        }
    }

    DbError e;
    const DuplicateDescription dup = m_store.findDuplicate(main, subs, withSubTypes, &e);
    // Tested before dup, because a lookup that failed would otherwise pass for one that found no
    // duplicate.
    if (e) {
        ShowDbError(e);
        return false;
    }
    if (dup) {
        MsgBox(dup.where == DuplicateDescription::Where::SubType ? subTypeExists(dup.desc) : kAlreadyExists,
               vb::Critical, kDataError);
        if (dup.where == DuplicateDescription::Where::MainType) {
            txtCntrctType->setFocus();
        } else {
            // An index of 2 selects the third row of the grid, since the list was built row by
            // row.
            dgdCntrctType->setCurrentIndex(
                m_subModel->index(dup.subTypeIndex, m_subModel->columnOfField(kDesc)));
            dgdCntrctType->setFocus();
        }
        return false;
    }

    // A refusal because another user saved first is one box that offers to read the types again.
    const bool saved = m_guard->runWrite([&] {
        DbError se;
        if (m_store.save(main, subs, withSubTypes, gstrLocCode, gstrUserId.trimmed(), QDate::currentDate(),
                         &se))
            return true;
        reportError(se);
        return false;
    });
    // The mode and the typed values are left as they are, so the entry can be corrected and saved
    // again, unless reportError() has cancelled it.
    if (!saved)
        return false;

    // The saved main type stays shown, its sub-types read again with their ids.
    if (!m_types->requery(&e))
        ShowDbError(e);
    // main.id was 0 for a new type before save(), so staying on that type relies on save() having
    // filled in its id. An id that is not found shows the first type.
    moveToMainType(main.id);
    // Comes before the two calls below: while the mode is still Adding, currentMainId() gives 0
    // and the saved sub-types would not be listed.
    setViewingState();
    showCurrent();
    LoadSubTypes();
    MsgBox(kSaved, vb::Information);
    return true;
}

bool frmContractorType::deleteMainTypes()
{
    // All the types marked since the first Delete go to the store in one call.
    const bool deleted = m_guard->runWrite([&] {
        DbError de;
        if (m_store.deleteMainTypes(m_deleted, &de))
            return true;
        reportError(de);
        return false;
    });
    // m_deleted is cleared only below, so after a refusal for related records the same list can be
    // saved again or cancelled.
    if (!deleted)
        return false;
    DbError e;
    cmbCntrct->clear();
    m_deleted.clear();
    if (!m_types->requery(&e))
        ShowDbError(e);
    // The types that were shown are gone, so the window starts again at the first one.
    m_types->moveFirst();
    setViewingState();
    showCurrent();
    LoadSubTypes();
    MsgBox(contractortypetext::kDeleted, vb::Information);
    return true;
}

void frmContractorType::cmdSave_Click()
{
    using namespace contractortypetext;
    // Pending grid edits are taken into the list first; a refused one keeps the grid's focus.
    if (!dgdCntrctType->commitEdit()) {
        dgdCntrctType->setFocus();
        return;
    }
    // Tested before the header checks, which concern an entry and have no meaning for a list of
    // deletions.
    if (state() == State::Deleting) {
        deleteMainTypes();
        return;
    }
    if (!isEntering())
        return;
    // The field takes one character more than the column. With a width of 50, a text of 51
    // characters gets this message, while 50 and a trailing blank pass after trimming.
    if (m_descWidth > 0 && txtCntrctType->text().trimmed().size() > m_descWidth) {
        MsgBox(kTooLong + QString::number(m_descWidth) + kCharacters, vb::Critical);
        txtCntrctType->setFocus();
        return;
    }
    // A type marked as having sub-types must list at least one; an unticked box skips this test.
    if (chkSubType->isChecked() && m_subs->recordCount() == 0) {
        MsgBox(kEnterSubTypes, vb::Critical, kDataAccessError);
        return;
    }
    writeMainType();
}

void frmContractorType::cmdCancel_Click()
{
    // What is stored now is shown, on the type the entry began on: the next Edit changes the type
    // the clerk was on, as another user may have left it.
    dgdCntrctType->discardEdit();
    // Drops the pending add or deletes, so that the list read next shows what is stored.
    m_types->cancelBatch();
    cmbCntrct->clear();
    m_deleted.clear();
    DbError e;
    if (!m_types->requery(&e))
        ShowDbError(e);
    // m_entryTypeId is used because currentMainId() is 0 while adding and may name another type
    // after a delete.
    moveToMainType(m_entryTypeId);
    setViewingState();
    showCurrent();
    LoadSubTypes();
}

// ---- closing and keys ----------------------------------------------------------------------

void frmContractorType::reject()
{
    // Unsaved changes keep the window open.
    if (m_guard->canClose())
        QDialog::reject();
}

// Handles two events of txtMaxClasses. Returning true keeps a refused key from the field;
// everything else goes on to the base class and then to the field.
bool frmContractorType::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtMaxClasses) {
        if (event->type() == QEvent::FocusIn) {
            txtMaxClasses_GotFocus();
        } else if (event->type() == QEvent::KeyPress) {
            // Allowed Classes takes digits only.
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // Keys without text, such as the arrows, and control characters, such as Backspace or
            // Tab, pass. So "7" is let through, while "a" or a space gets the message; the
            // validator alone would drop them silently.
            if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isDigit()) {
                MsgBox(contractortypetext::kOnlyNumbers, vb::Critical, contractortypetext::kDataError);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- registration --------------------------------------------------------------------------

void registerTypeWindows()
{
    // Called by registerMasters(), which registers the other reference-data windows.
    registerWindow(QStringLiteral("frmContractorType"), [] { return new frmContractorType; });
    registerWindow(QStringLiteral("frmControl"), [] { return new frmControl; });
}

} // namespace vek
