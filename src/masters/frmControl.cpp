/*
 * Dialog logic for listing, adding and deleting the control-number definitions of one location,
 * the one in gstrLocCode. The constructor builds the widgets, hands the buttons to an EditGuard,
 * then loads the contractor types and the grid. New opens the layout options, a click on a layout
 * opens the entry fields and sets intPrePostFix, and Save validates, checks for a duplicate key
 * and inserts. Delete works from the key stored with the grid's current row and from m_listed, the
 * rows as last read. FillControlGrid refreshes both together, and the guard's mode decides which
 * buttons work and whether the window may close.
 */
#include "frmControl.h"

#include "platform/db/Recordset.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/EditGuard.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"
#include "shell/ComMod.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace vek {

namespace {

// The widths of the grid's columns in twips. The module column shows, so that the definitions of
// the two modules of one type can be told apart; the table name stays hidden.
const int kColWidths[9] = {2000, 600, 0, 1000, 750, 750, 750, 750, 1000};

// A null value becomes whenNull, while an empty string that isn't null is shown as it is. So a
// null prefix reads as kNotAvailable, and a null start number, which passes no whenNull, gives an
// empty cell.
QString cellText(const QVariant& v, const QString& whenNull = QString())
{
    return v.isNull() ? whenNull : v.toString();
}

} // namespace

// The order matters: the build methods parent their widgets to Frame1, the guard takes the button
// pointers set by buildCommandBar, and loadTypes and FillControlGrid fill widgets that must exist
// by then.
frmControl::frmControl(QWidget* parent) : QDialog(parent), m_store(cnVEK())
{
    FormFrame frame(this, QStringLiteral("frmControl"), controltext::kCaption, FormFrame::Style::Dialog);
    frame.setOuterMargins({6, 4, 6, 6}, 4);
    lblHeading = frame.addHeading(QStringLiteral("lblHeading"), controltext::kCaption);
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->setContentsMargins(6, 6, 6, 6);
    frameLayout->setSpacing(6);
    buildOptions(frameLayout);
    buildFields(frameLayout);
    buildGrid(frameLayout);
    frame.layout()->addWidget(Frame1, 1);
    buildCommandBar(frame);
    buildGuard();
    // A fixed dialog, somewhat wider than 7140 twips so that the module column fits beside the others.
    frame.setClientSizeTwips(8100, 6030);
    frame.centre();
    loadTypes();
    FillControlGrid();
}

void frmControl::buildOptions(QVBoxLayout* frame)
{
    // The layout modes, Prefix, Postfix, Pre/PostFix and None.
    auto* modes = new QHBoxLayout;
    m_options = new QButtonGroup(this);
    // The array's order is the order on screen; index is the value kept in intPrePostFix and
    // stored with the definition. None comes last in the row but is 0, so optPS is addressed by
    // index and not by position.
    const struct
    {
        int index;
        const char* caption;
        const char* tip;
    } options[] = {{1, "Prefix", "Click to select if Prefix"},
                   {2, "Postfix", "Click to select if Postfix"},
                   {3, "Pre/PostFix", "Click to select Pre/PostFix"},
                   {0, "None", "Click to select none"}};
    for (const auto& o : options) {
        auto* b = new QRadioButton(QString::fromLatin1(o.caption), Frame1);
        b->setObjectName(QStringLiteral("optPS(%1)").arg(o.index));
        b->setProperty("Index", o.index);
        b->setToolTip(QString::fromLatin1(o.tip));
        // cmdNew_Click enables the options; until then no layout can be chosen and the entry
        // fields stay closed.
        b->setEnabled(false);
        m_options->addButton(b, o.index);
        optPS[size_t(o.index)] = b;
        modes->addWidget(b);
        // The signal is clicked and not toggled, so unchecking the buttons in clearOptions doesn't
        // run optPS_Click. The index is copied into the lambda because the array is gone once this
        // method returns.
        connect(b, &QRadioButton::clicked, this, [this, i = o.index] { optPS_Click(i); });
    }
    frame->addLayout(modes);
}

void frmControl::buildFields(QVBoxLayout* frame)
{
    // Takes the member pointer by reference, so the call both creates the widget and sets the
    // member.
    auto lineEdit = [this](QLineEdit*& e, const char* name, const char* tip) {
        e = new QLineEdit(Frame1);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(QString::fromLatin1(tip));
    };
    lineEdit(txtPrefix, "txtPrefix", "Enter the Prefix Value");
    lineEdit(txtPostfix, "txtPostfix", "Enter the Postfix value");
    lineEdit(txtStNum, "txtStNum", "Enter the Starting Number");
    lineEdit(txtLstIncNo, "txtLstIncNo", "Enter the increment number");
    // Start number and count are digits only; the start number's length is the width of the numbers.
    txtStNum->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), txtStNum));
    // At most nine digits, so the largest count that can be typed is 999999999, and an empty field
    // is still accepted while typing. ValidateControlEntry refuses the empty field at Save.
    txtLstIncNo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), txtLstIncNo));

    chkDtInc = new QCheckBox(QStringLiteral("Include Year? :"), Frame1);
    chkDtInc->setObjectName(QStringLiteral("chkDtInc"));
    chkDtInc->setLayoutDirection(Qt::RightToLeft); // caption left of the box

    dcbCntrctType = new DataCombo(Frame1);
    dcbCntrctType->setObjectName(QStringLiteral("dcbCntrctType"));

    cmbModule = new QComboBox(Frame1);
    cmbModule->setObjectName(QStringLiteral("cmbModule"));
    cmbModule->setToolTip(QStringLiteral("Select the registrations the numbers are for"));
    // Items are added in the order of controlModules(), because chosenModule uses the combo's
    // index as an index into that list.
    for (const ControlModule& m : controlModules())
        cmbModule->addItem(m.caption, m.moduleId);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(6);
    const auto label = [this](const char* text) { return new QLabel(QString::fromLatin1(text), Frame1); };
    fields->addWidget(label("Prefix Value"), 0, 0);
    fields->addWidget(txtPrefix, 0, 1);
    fields->addWidget(chkDtInc, 0, 2, 1, 2, Qt::AlignLeft);
    fields->addWidget(label("Postfix Value"), 1, 0);
    fields->addWidget(txtPostfix, 1, 1);
    fields->addWidget(label("Contractor Type"), 1, 2);
    fields->addWidget(dcbCntrctType, 1, 3);
    fields->addWidget(label("Start Number"), 2, 0);
    fields->addWidget(txtStNum, 2, 1);
    fields->addWidget(label("Increment No."), 2, 2);
    fields->addWidget(txtLstIncNo, 2, 3);
    fields->addWidget(label("Module"), 3, 2);
    fields->addWidget(cmbModule, 3, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    frame->addLayout(fields);
    // The fields start closed. optPS_Click opens those the chosen layout needs; the module combo
    // doesn't depend on the layout and is opened by cmdNew_Click.
    for (QWidget* w : std::initializer_list<QWidget*>{txtPrefix, txtPostfix, txtStNum, txtLstIncNo, chkDtInc,
                                                      dcbCntrctType, cmbModule})
        w->setEnabled(false);
}

void frmControl::buildGrid(QVBoxLayout* frame)
{
    msfControl = new FlexGrid(Frame1);
    msfControl->setObjectName(QStringLiteral("msfControl"));
    msfControl->setToolTip(QStringLiteral("Control Number Details"));
    msfControl->setFixedCols(0);
    msfControl->setSelectionKind(FlexGrid::SelectionKind::ByRow);
    frame->addWidget(msfControl, 1);
}

void frmControl::buildCommandBar(FormFrame& frame)
{
    FormFrame::BarLook look;
    look.minButton = {0, 0};
    look.fillWidth = false;
    // The pointers in the last list are filled in the order of the button descriptions before it,
    // so the two lists must be kept in step.
    frame.addCommandBar(
        {{QStringLiteral("cmdNew"), formtext::kNew, QStringLiteral("Click to add a NEW record")},
         {QStringLiteral("cmdEdit"), formtext::kEdit, QStringLiteral("Click to Edit the record")},
         {QStringLiteral("cmdDelete"), formtext::kDelete, QStringLiteral("Click to DELETE current record")},
         {QStringLiteral("cmdSave"), formtext::kSave, QStringLiteral("Click to SAVE the record")},
         {QStringLiteral("cmdCancel"), formtext::kCancel, QStringLiteral("Click to CANCEL the entry")}},
        look, {&cmdNew, &cmdEdit, &cmdDelete, &cmdSave, &cmdCancel});
    connect(cmdNew, &QPushButton::clicked, this, &frmControl::cmdNew_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmControl::cmdSave_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmControl::cmdDelete_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmControl::cmdCancel_Click);
}

void frmControl::buildGuard()
{
    // A stored definition is never edited: Edit stays off.
    m_guard = new EditGuard(this);
    // This order gives the digits of the state strings below their meaning: 10100 leaves New and
    // Delete on while viewing, 00011 leaves Save and Cancel on while adding.
    m_guard->setButtons({cmdNew, cmdEdit, cmdDelete, cmdSave, cmdCancel});
    m_guard->setButtonStates(EditMode::Viewing, QStringLiteral("10100"));
    m_guard->setButtonStates(EditMode::Adding, QStringLiteral("00011"));
    m_guard->setSaveButton(cmdSave);
    m_guard->setCloseRefusal(controltext::kCloseRefused);
    // Read again after a refused delete: the definitions as stored, the entry cleared.
    m_guard->setReload([this] {
        FillControlGrid();
        ResetControlEntry();
    });
    m_guard->setMode(EditMode::Viewing);
}

void frmControl::loadTypes()
{
    // The contractor main types, shown by description and chosen by id.
    DbError e;
    // The recordset is kept in a member because the combo is given a plain pointer to it as its
    // row source.
    m_types = VEKDatEnv::instance().open(QStringLiteral("sqlCntrctTypeAsc"), &e);
    if (m_types)
        dcbCntrctType->setRowSource(m_types.get(), QStringLiteral("vTypeDesc"), QStringLiteral("npTypeId"));
    else
        ShowDbError(e);
}

frmControl::~frmControl() = default;

// Falls back to the first module when the combo has no current item (index -1), so the caller gets
// a module in either case. This relies on controlModules() not being empty.
ControlModule frmControl::chosenModule() const
{
    const QList<ControlModule>& modules = controlModules();
    const int i = cmbModule->currentIndex();
    return i >= 0 && i < modules.size() ? modules.at(i) : modules.first();
}

// Rebuilds the grid from the store. Row 0 is the header, so cutting down to one row drops the old
// definitions before the new ones are read.
void frmControl::FillControlGrid()
{
    msfControl->setRows(1);
    msfControl->setCols(9);
    for (int c = 0; c < 9; ++c) {
        msfControl->setTextMatrix(0, c, controltext::kGridHeaders.at(c));
        msfControl->setColWidth(c, kColWidths[c]);
    }
    DbError e;
    // Emptied before the read: if the list can't be read, the grid has just its header and
    // m_listed is empty too, and Delete then answers that there are no records.
    m_listed.clear();
    const QList<ControlListRow> rows = m_store.list(gstrLocCode, &e);
    if (e) {
        ShowDbError(e);
        return;
    }
    QList<QStringList> cells;
    // The nine cells follow the order of kGridHeaders and kColWidths. A new column has to be added
    // in all three places and in the column counts above.
    for (const ControlListRow& r : rows)
        cells << QStringList{r.typeDesc,
                             r.key.moduleId,
                             r.key.tableName,
                             cellText(r.prePostFix),
                             cellText(r.prefix, controltext::kNotAvailable),
                             cellText(r.postfix, controltext::kNotAvailable),
                             cellText(r.dateIncluded),
                             cellText(r.startNo),
                             cellText(r.lastIncreNo)};
    msfControl->appendRows(cells);
    // Each row carries the full key of its definition.
    m_listed = rows;
    // The header shifts the rows by one: the definition at rows.at(0) is in grid row 1, and its
    // key goes there. cmdDelete_Click reads the key back from the row data, not from the cell
    // texts.
    for (int i = 0; i < rows.size(); ++i)
        msfControl->setRowData(i + 1, rows.at(i).key.toVariant());
    // Makes the first definition current, so that Delete has a row to work on straight after a
    // refresh.
    if (msfControl->rows() > 1)
        msfControl->setRow(1);
}

void frmControl::clearOptions()
{
    // An exclusive group doesn't let its checked button be unchecked, so exclusivity is lifted
    // while the buttons are cleared and restored afterwards.
    m_options->setExclusive(false);
    for (QRadioButton* b : optPS)
        b->setChecked(false);
    m_options->setExclusive(true);
}

// Puts the entry area back to closed. It also turns New on, so a caller that goes on to another
// mode must set the guard's mode after this call, as cmdNew_Click does.
void frmControl::ResetControlEntry()
{
    for (QLineEdit* t : {txtPrefix, txtPostfix, txtStNum, txtLstIncNo}) {
        t->clear();
        t->setEnabled(false);
    }
    clearOptions();
    for (QRadioButton* b : optPS)
        b->setEnabled(false);
    dcbCntrctType->setEnabled(false);
    cmbModule->setEnabled(false);
    // Enabled before it is given the focus, since a disabled widget can't take it.
    cmdNew->setEnabled(true);
    cmdNew->setFocus();
}

// Opens the fields for a layout: 1 opens the prefix, 2 the postfix, 3 both and 0 neither, while
// start number, count, type and year box open for all four. Enabling comes before the focus is set
// at the end, which goes to the first field the layout needs.
void frmControl::optPS_Click(int Index)
{
    if (Index < 0 || Index > 3)
        return;
    const bool prefix = Index == 1 || Index == 3;
    const bool postfix = Index == 2 || Index == 3;
    for (QWidget* w : std::initializer_list<QWidget*>{txtStNum, txtLstIncNo, dcbCntrctType, chkDtInc})
        w->setEnabled(true);
    txtPrefix->setEnabled(prefix);
    txtPostfix->setEnabled(postfix);
    if (Index == 2)
        txtPostfix->clear();
    intPrePostFix = Index;
    if (Index == 0)
        txtStNum->setFocus();
    else if (Index == 2)
        txtPostfix->setFocus();
    else
        txtPrefix->setFocus();
}

void frmControl::refuse(const QString& message, const QString& title, QWidget* focus)
{
    MsgBox(message, vb::Critical, title);
    if (focus)
        focus->setFocus();
}

// Stops at the first failed check, shows one message and puts the focus on the field concerned.
// With layout None neither prefix nor postfix is asked for.
bool frmControl::ValidateControlEntry()
{
    using namespace controltext;
    // A prefix or postfix of blanks is stored as '', so it counts as blank.
    if (optPS[1]->isChecked() && txtPrefix->text().trimmed().isEmpty()) {
        refuse(kPrefixBlank, kInsufficientData, txtPrefix);
        return false;
    }
    if (optPS[2]->isChecked() && txtPostfix->text().trimmed().isEmpty()) {
        refuse(kPostfixBlank, kInsufficientData, txtPostfix);
        return false;
    }
    if (optPS[3]->isChecked() &&
        (txtPrefix->text().trimmed().isEmpty() || txtPostfix->text().trimmed().isEmpty())) {
        refuse(kPrePostfixBlank, kInsufficientData, txtPrefix);
        return false;
    }
    // This also stops a Save made before any layout was chosen: the start number was cleared by
    // New and is still disabled, so it is empty.
    if (txtStNum->text().isEmpty()) {
        refuse(kStartBlank, kInsufficientData, txtStNum);
        return false;
    }
    if (!isDigitsOnly(txtStNum->text().trimmed())) {
        refuse(kOnlyNumbers, kDataError, txtStNum);
        return false;
    }
    // The type is the chosen row's id; a text that names no type is no choice.
    if (dcbCntrctType->currentText().trimmed().isEmpty() || dcbCntrctType->boundValue().isNull()) {
        refuse(kTypeBlank, kInsufficientData, dcbCntrctType);
        return false;
    }
    if (txtLstIncNo->text().isEmpty()) {
        refuse(kIncrementBlank, kInsufficientData, txtLstIncNo);
        return false;
    }
    if (!isDigitsOnly(txtLstIncNo->text().trimmed())) {
        refuse(kOnlyNumbers, kDataError, txtLstIncNo);
        return false;
    }
    return true;
}

// Starts from a cleared entry and opens just the options and the module; the other fields wait for
// a layout. The mode is set last because ResetControlEntry has switched New on and Adding must
// switch it off.
void frmControl::cmdNew_Click()
{
    ResetControlEntry();
    cmbModule->setCurrentIndex(0);
    for (QRadioButton* b : optPS)
        b->setEnabled(true);
    cmbModule->setEnabled(true);
    m_guard->setMode(EditMode::Adding);
}

void frmControl::cmdSave_Click()
{
    if (!ValidateControlEntry())
        return;
    const ControlModule module = chosenModule();
    ControlDefinition d;
    // The key is location, type, module and table name. Prefix, postfix and numbers aren't part of
    // it, so a second definition that differs only in its prefix is refused as a duplicate.
    d.key.locCode = gstrLocCode;
    d.key.typeId = dcbCntrctType->boundValue().toLongLong();
    d.key.moduleId = module.moduleId;
    d.key.tableName = module.tableName;
    d.prePostFix = intPrePostFix;
    d.prefix = txtPrefix->text().trimmed();
    d.postfix = txtPostfix->text().trimmed();
    d.dateIncluded = chkDtInc->checkState() != Qt::Unchecked;
    // Passed on as text, so leading zeros survive: 0001 stays four characters wide. The count
    // below is turned into a number, where 007 becomes 7.
    d.startNo = txtStNum->text().trimmed();
    d.lastIncreNo = txtLstIncNo->text().trimmed().toLongLong();

    DbError e;
    // Three outcomes: no value means the query failed and e holds the error, true means the key is
    // taken, false means it is free.
    const std::optional<bool> taken = m_store.exists(d.key, &e);
    if (!taken) {
        ShowDbError(e);
        return;
    }
    if (*taken) {
        refuse(controltext::kDuplicate, controltext::kDataError, dcbCntrctType);
        return;
    }
    if (!m_store.insert(d, gstrUserId.trimmed(), QDate::currentDate(), &e)) {
        // Another user may have entered the same definition since the check above.
        if (e.kind == DbErrorKind::DuplicateKey)
            refuse(controltext::kDuplicate, controltext::kDataError, dcbCntrctType);
        else
            ShowDbError(e);
        return;
    }
    FillControlGrid();
    ResetControlEntry();
    MsgBox(controltext::kSaved, vb::Information);
    // Reached after a successful insert alone. The refusals above return with the mode still
    // Adding, so the typed values remain for another try.
    m_guard->setMode(EditMode::Viewing);
}

// Deletes the definition of the current grid row after a confirmation. The header row, an empty
// grid and a row without a valid key are all answered with the same message.
void frmControl::cmdDelete_Click()
{
    const int row = msfControl->row();
    const ControlKey key = ControlKey::fromVariant(msfControl->rowData(row));
    if (msfControl->rows() <= 1 || row < 1 || !key.isValid()) {
        MsgBox(controltext::kNoRecords, vb::Critical);
        return;
    }
    // A definition whose type no longer exists is named by the type's id.
    QString type = msfControl->textMatrix(row, 0);
    if (type.isEmpty())
        type = QString::number(key.typeId);
    // Only the chosen module's definition is deleted, so the question names it.
    if (MsgBox(controltext::kConfirmDelete + controltext::kControlId + type + controltext::kModule +
                   key.moduleId,
               vb::YesNo | vb::Question, controltext::kConfirmDeleteTitle) != vb::Yes)
        return;
    DbError e;
    // The definition as the list read it: removed only while it is stored so.
    RowAsRead read;
    // Finds the values read with this key, which the store compares on removal. The keys are
    // compared in their variant form, the same form the grid row carries.
    for (const ControlListRow& listed : std::as_const(m_listed))
        if (listed.key.toVariant() == key.toVariant())
            read = listed.read;
    // A refusal because another user changed the definition first is one box that offers to read
    // the definitions again.
    const bool removed = m_guard->runWrite([&] {
        if (m_store.remove(key, read, &e))
            return true;
        ShowDbError(e);
        return false;
    });
    if (!removed)
        return;
    FillControlGrid();
    MsgBox(controltext::kDeleted, vb::Information);
}

void frmControl::cmdCancel_Click()
{
    ResetControlEntry();
    m_guard->setMode(EditMode::Viewing);
}

// Esc and the title bar's close button both arrive here, as QDialog turns a close of a visible
// dialog into reject(), so one check covers both.
void frmControl::reject()
{
    // An entry not yet saved or cancelled keeps the window open.
    if (m_guard->canClose())
        QDialog::reject();
}

} // namespace vek
