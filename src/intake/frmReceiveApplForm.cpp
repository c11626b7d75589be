/*
 * Receives an application against a cashier's receipt: looks the receipt up, shows the stored
 * application or takes a new one, gives it a reference number, and saves, edits or deletes it. The
 * stage kept in m_stage decides which boxes and buttons are on, and setStage is the one place that
 * changes it. A new entry goes from New through Reference No. to Save, and changing a choice the
 * number depends on sends it back a step. m_bound holds the record as last read or saved and is
 * the base of what stampEntry collects from the boxes. m_showing is raised while code fills the
 * boxes, so that their change signals are not taken for the clerk's.
 */
#include "frmReceiveApplForm.h"
#include "platform/ui/OptionalDateEdit.h"

#include "access/AccessControl.h"
#include "platform/db/KeyRule.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/EditGuard.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/TextBoxes.h"
#include "platform/ui/WaitCursor.h"
#include "shell/ComMod.h"
#include "shell/FoundAgain.h"
#include "shell/Main.h"
#include "shell/RefNo.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"
#include "shell/clsLOV.h"
#include "shell/frmLOV.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace vek {

namespace {

// Marks a list item added only to show a stored code that is no longer active.
constexpr int kShownOnlyRole = Qt::UserRole + 1;

// Changes one role in a copy of the widget's own palette, so its other colours stay as they were.
void setTextColour(QWidget* w, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = w->palette();
    palette.setColor(role, colour);
    w->setPalette(palette);
}

// Chooses the item with the id; a stored code that the list no longer offers is added, marked, so
// that a search shows it.
void showCode(QComboBox* combo, qint64 id, const QString& text)
{
    // Id 0 means no code, the same value idOf returns for an empty choice, so showing a record and
    // collecting it again gives 0 back.
    if (id == 0) {
        combo->setCurrentIndex(-1);
        return;
    }
    // With three items and an id that is none of theirs, findData gives -1, the item is added as
    // index 3 and i becomes 4 - 1 = 3. The mark set on it lets dropShownOnlyCodes find it later;
    // without the mark it would be offered for new applications too.
    int i = combo->findData(id);
    if (i < 0) {
        combo->addItem(text, id);
        i = combo->count() - 1;
        combo->setItemData(i, true, kShownOnlyRole);
    }
    combo->setCurrentIndex(i);
}

// Takes the items out that were added only to show a stored code; a choice of one is cleared.
void dropShownOnlyCodes(QComboBox* combo)
{
    // Runs from the last item down because removing an item moves the later ones up. With items 3
    // and 4 marked, an upward loop would remove 3, find the old 4 now at 3, and step past it.
    for (int i = combo->count() - 1; i >= 0; --i)
        if (combo->itemData(i, kShownOnlyRole).toBool())
            combo->removeItem(i);
}

// Returns the id of the chosen item, or 0 when nothing is chosen.
qint64 idOf(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toLongLong();
}

} // namespace

// The store is bound to the signed-in location's code once, here. The boxes and the command bar
// must exist before the lists are loaded and the stage is set: loadLists fills the combos, and
// setStage works on m_guard and the buttons made in buildCommandBar.
frmReceiveApplForm::frmReceiveApplForm(QWidget* parent) : QWidget(parent), m_store(cnVEK(), gstrLocCode)
{
    FormFrame frame(this, QStringLiteral("frmReceiveApplForm"), receipttext::kCaption,
                    FormFrame::Style::Child);
    setFont(formFont(9));
    lblHeading =
        frame.addHeading(QStringLiteral("lblHeading"), receipttext::kCaption, QStringLiteral("Picture1"));
    buildEntry(frame);
    buildCommandBar(frame);
    frame.setSizeTwips(6900, 5970);
    loadLists();
    setStage(Stage::Viewing);
    // At opening the search is offered although no receipt is typed yet (it asks for one).
    cmdSearch->setEnabled(true);
}

// Defined here, where Recordset is a complete type: the recordsets are held by unique_ptr, which
// needs the full type to delete them.
frmReceiveApplForm::~frmReceiveApplForm() = default;

// Lays the entry out as a grid with labels in column 0 and controls in column 1, then sets the tab
// order and connects the signals. The connections are in place before loadLists runs, so filling
// the type list already triggers the sub-type handler.
void frmReceiveApplForm::buildEntry(FormFrame& frame)
{
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("fraEntry"));
    body->setFont(formFont());
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(12, 10, 12, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // Gives a control its parent, object name and tool tip and returns it with its own type, so
    // that creating it, assigning it to its member and adding it to a row fit in one expression.
    auto named = [body](auto* w, const char* name, const char* tip = "") {
        w->setParent(body);
        w->setObjectName(QString::fromLatin1(name));
        w->setToolTip(QString::fromLatin1(tip));
        return w;
    };
    // One row: the label right-aligned on the left (level with a one-line control, at the top of a
    // box), the control and, when given, a second control to its right.
    auto addRow = [grid](const QString& text, QWidget* control, QWidget* beside = nullptr,
                         int besideStretch = 0) {
        // Read before anything is added, so it is the next free row. Label, control line and row
        // stretch must all use this one value, as rowCount grows with the first addWidget.
        const int row = grid->rowCount();
        auto* label = new QLabel(text, control->parentWidget());
        label->setBuddy(control);
        const bool box = qobject_cast<QPlainTextEdit*>(control);
        if (box)
            label->setContentsMargins(0, 3, 0, 0);
        grid->addWidget(label, row, 0, Qt::AlignRight | (box ? Qt::AlignTop : Qt::AlignVCenter));
        auto* line = new QHBoxLayout;
        line->addWidget(control, 1);
        // The stretch decides how the second control sits. With 0, as for the check boxes, it
        // keeps its own width after a gap of 12 pixels; with 1, as for the sub-type, it shares the
        // line equally with the first control.
        if (beside) {
            if (besideStretch == 0)
                line->addSpacing(12);
            line->addWidget(beside, besideStretch);
        }
        grid->addLayout(line, row, 1);
        // Only the multi-line boxes take spare height, so when the window grows the address and
        // remarks grow and the one-line rows keep their height.
        grid->setRowStretch(row, box ? 1 : 0);
    };

    txtRecptno = named(new QLineEdit, "txtRecptno", "Enter the Receipt No.");
    keyBox(txtRecptno, keytext::kReceiptNumber);
    setTextColour(txtRecptno, QPalette::Text, Qt::red);
    cmdSearch = named(new QToolButton, "cmdSearch", "Click to Search");
    cmdSearch->setIcon(searchIcon());
    chkManRec = named(new QCheckBox(QStringLiteral("Manual &Receipt")), "chkManRec",
                      "Click and select if Manual Receipt");
    // Number and search button share a container, so that addRow treats them as one control and
    // still has room for the manual receipt box beside them.
    auto* receipt = new QWidget(body);
    auto* receiptLine = new QHBoxLayout(receipt);
    receiptLine->setContentsMargins(0, 0, 0, 0);
    receiptLine->addWidget(txtRecptno, 1);
    receiptLine->addWidget(cmdSearch);
    addRow(QStringLiteral("Receipt Number :"), receipt, chkManRec);
    addRow(QStringLiteral("Application Type :"),
           dcbApplType = named(new DataCombo, "dcbApplType", "Choose the Application Type"));
    addRow(QStringLiteral("Contractor Category :"),
           dcbCntrctCat = named(new DataCombo, "dcbCntrctCat", "Choose the Contractor Category"));
    cmbCntrctType = named(new QComboBox, "cmbCntrctType", "Choose the Contactor Type");
    cmbSubType = named(new QComboBox, "cmbSubType", "Choose the Contactor Sub Type");
    addRow(QStringLiteral("Contractor Type :"), cmbCntrctType, cmbSubType, 1);
    addRow(QStringLiteral("Contractor Class :"),
           dcbCntrctClass = named(new DataCombo, "dcbCntrctClass", "Choose the Contractor Class"));

    lblRefno = named(new QLabel, "lblRefno");
    lblRefno->setFrameShape(QFrame::Panel);
    lblRefno->setFrameShadow(QFrame::Sunken);
    // An empty label would be lower than a line edit; the minimum height keeps the row steady
    // whether or not a number is shown.
    lblRefno->setMinimumHeight(txtRecptno->sizeHint().height());
    setTextColour(lblRefno, QPalette::WindowText, Qt::red);
    chkMultReg = named(new QCheckBox(QStringLiteral("Multiple Registration ?")), "chkMultReg");
    addRow(QStringLiteral("Reference Number :"), lblRefno, chkMultReg);

    addRow(QStringLiteral("Name of the Applicant :"),
           txtAppName = named(new QLineEdit, "txtAppName", "Enter the Applicant Name"));
    addRow(QStringLiteral("Address :"),
           txtAppAddr = named(new QPlainTextEdit, "txtAppAddr", "Enter the Applicant Address"));
    dtpCurDate = named(new DateBox, "dtpCurDate", "Choose the Effective Date in DD/MM/YYYY");
    dtpCurDate->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The container's trailing stretch takes the rest of the line, so the date box keeps its fixed
    // width at the left.
    auto* date = new QWidget(body);
    auto* dateLine = new QHBoxLayout(date);
    dateLine->setContentsMargins(0, 0, 0, 0);
    dateLine->addWidget(dtpCurDate);
    dateLine->addStretch(1);
    addRow(QStringLiteral("Date of Submission :"), date);
    addRow(QStringLiteral("Remarks(If Any) :"),
           txtRemarks = named(new QPlainTextEdit, "txtRemarks", "Enter the Remarks if any"));
    for (QPlainTextEdit* box : {txtAppAddr, txtRemarks}) {
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab leaves the box instead of typing a tab character, so the keyboard order set below
        // also works through the multi-line boxes.
        box->setTabChangesFocus(true);
    }
    grid->setColumnStretch(1, 1);
    frame.addBody({}, 0)->addWidget(body);
    // The tab order follows this list, each control linked to the one before it. A new control has
    // to be put in here at its place, or the keyboard reaches it out of turn.
    const QList<QWidget*> order{txtRecptno,    cmdSearch,  chkManRec,      dcbApplType, dcbCntrctCat,
                                cmbCntrctType, cmbSubType, dcbCntrctClass, chkMultReg,  txtAppName,
                                txtAppAddr,    dtpCurDate, txtRemarks};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    connect(txtRecptno, &QLineEdit::textChanged, this, [this] { enableSearch(); });
    connect(cmdSearch, &QToolButton::clicked, this, &frmReceiveApplForm::SearchReceipt);
    // Enter in the receipt number searches, as the button does; while adding or editing the
    // receipt is settled and Enter does nothing.
    connect(txtRecptno, &QLineEdit::returnPressed, this, [this] {
        if (m_stage == Stage::Viewing)
            SearchReceipt();
    });
    // A new type first replaces the sub-type list, since sub-types belong to one type, and then
    // withdraws a reference number given for the old type.
    connect(cmbCntrctType, &QComboBox::currentIndexChanged, this, [this] {
        ListContractorSubTypes();
        choiceChanged();
    });
    connect(dcbApplType, &QComboBox::currentIndexChanged, this, &frmReceiveApplForm::choiceChanged);
    connect(dcbCntrctClass, &QComboBox::currentIndexChanged, this, &frmReceiveApplForm::choiceChanged);
    connect(txtAppName, &QLineEdit::textChanged, this, &frmReceiveApplForm::choiceChanged);
    // Connected to clicked rather than toggled: only the user's own click offers the applicant
    // list, not a change of the tick made by code.
    connect(chkMultReg, &QCheckBox::clicked, this, &frmReceiveApplForm::chkMultReg_Click);
}

void frmReceiveApplForm::buildCommandBar(FormFrame& frame)
{
    FormFrame::BarLook look;
    look.panelName = QStringLiteral("Picture2");
    look.margins = QMargins(8, 6, 8, 8);
    // The order of this list matters in three places: the indexes 0 to 5 that fill the button
    // members, the index 5 that gets the wider stretch, and the positions of the digits in the
    // button states below.
    const QList<QPushButton*> buttons = frame.addCommandBar(
        {{QStringLiteral("cmdNew"), formtext::kNew, QStringLiteral("Click to add a NEW record")},
         {QStringLiteral("cmdEdit"), formtext::kEdit, QStringLiteral("Click to EDIT an existing record")},
         {QStringLiteral("cmdDelete"), formtext::kDelete,
          QStringLiteral("Click to DELETE the current record")},
         {QStringLiteral("cmdSave"), formtext::kSave, QStringLiteral("Click to SAVE the record")},
         {QStringLiteral("cmdCancel"), formtext::kCancel, QStringLiteral("Click to CANCEL the entry")},
         {QStringLiteral("cmdGenRef"), QStringLiteral("&Reference No."),
          QStringLiteral("Click to Generate Reference No.")}},
        look);
    frame.commandPanel()->setFont(formFont());
    cmdNew = buttons.at(0);
    cmdEdit = buttons.at(1);
    cmdDelete = buttons.at(2);
    cmdSave = buttons.at(3);
    cmdCancel = buttons.at(4);
    cmdGenRef = buttons.at(5);
    // The reference button is the wider one.
    for (int i = 0; i < buttons.size(); ++i)
        frame.commandBar()->setStretch(frame.commandBar()->indexOf(buttons.at(i)), i == 5 ? 3 : 2);

    m_guard = new EditGuard(this);
    m_guard->setButtons(buttons);
    // Each digit stands for one button in the order of the list above, 1 for on. Viewing has New,
    // Edit and Delete on; adding has Cancel and Reference No.; editing has Save and Cancel. Save
    // is off in the adding state because a new entry needs its number first; setStage turns it on
    // once there is one.
    m_guard->setButtonStates(EditMode::Viewing, QStringLiteral("111000"));
    m_guard->setButtonStates(EditMode::Adding, QStringLiteral("000011"));
    m_guard->setButtonStates(EditMode::Editing, QStringLiteral("000110"));
    // Closing is refused while Cancel is on: adding (before the number, too) and editing.
    m_guard->setSaveButton(cmdCancel);
    m_guard->setCloseRefusal(receipttext::kCloseRefused, receipttext::kCloseTitle);
    // Gives the guard the way to read the record again when a write is refused because another
    // user changed it first; the writes made through runWrite depend on it.
    m_guard->setReload([this] { readStoredAgain(); });

    connect(cmdNew, &QPushButton::clicked, this, &frmReceiveApplForm::cmdNew_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmReceiveApplForm::cmdEdit_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmReceiveApplForm::cmdDelete_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmReceiveApplForm::SaveApplicationReceipt);
    connect(cmdCancel, &QPushButton::clicked, this, &frmReceiveApplForm::cmdCancel_Click);
    connect(cmdGenRef, &QPushButton::clicked, this, &frmReceiveApplForm::AssignReferenceNo);
}

// Fills the contractor types from the store and the other three lists from named commands. A list
// that can't be read is reported and left unfilled, and the next ones are still tried.
void frmReceiveApplForm::loadLists()
{
    DbError e;
    const QList<CodeItem> types = m_store.mainTypes(&e);
    if (e)
        ShowDbError(e);
    for (const CodeItem& t : types)
        cmbCntrctType->addItem(t.text, t.id);
    // A combo chooses its first item as it is filled; -1 leaves the type unchosen, so the clerk
    // has to pick one. The change also empties the sub-type list through the connection made in
    // buildEntry.
    cmbCntrctType->setCurrentIndex(-1);

    // Each row ties a member recordset to its combo, command, text field and id field. rs is a
    // reference, so the assignment in the loop fills the member itself; the combo is given only a
    // plain pointer, and the member keeps the recordset alive after this method returns.
    const struct
    {
        std::unique_ptr<Recordset>& rs;
        DataCombo* combo;
        const char* command;
        const char* listField;
        const char* boundColumn;
    } lists[] = {{m_applTypes, dcbApplType, "sqlApplTypes", "vApplTypeDesc", "npApplTypeId"},
                 {m_categories, dcbCntrctCat, "sqlContrCat", "vCatDesc", "npCategoryId"},
                 {m_classes, dcbCntrctClass, "sqlContrClass", "vClassDesc", "npClassId"}};
    for (const auto& l : lists) {
        l.rs = VEKDatEnv::instance().open(QString::fromLatin1(l.command), &e);
        if (!l.rs) {
            ShowDbError(e);
            continue;
        }
        l.combo->setRowSource(l.rs.get(), QString::fromLatin1(l.listField),
                              QString::fromLatin1(l.boundColumn));
    }
}

// Puts every box and button into the state of the given stage. Both adding stages allow the same
// typing and differ only in the last step, where the reference number decides between Save and
// Reference No. Other methods should change the stage through here, as setting m_stage alone would
// leave the controls in the old state.
void frmReceiveApplForm::setStage(Stage stage)
{
    m_stage = stage;
    const bool adding = stage == Stage::AddingBeforeReference || stage == Stage::AddingAfterReference;
    const bool entering = adding || stage == Stage::Editing;
    // Read-only rather than disabled: the receipt the entry belongs to stays readable and can
    // still take the focus, which cmdNew_Click gives it.
    txtRecptno->setReadOnly(entering);
    // How the receipt was checked is settled by New: the box stays as it was until Save or Cancel.
    chkManRec->setEnabled(!entering);
    // The classifying choices are open only while adding. Editing shows them but does not let them
    // change, so the reference number given for them still fits; name, address, remarks and date
    // can change in both cases.
    for (QWidget* w : {static_cast<QWidget*>(dcbApplType), static_cast<QWidget*>(dcbCntrctCat),
                       static_cast<QWidget*>(cmbCntrctType), static_cast<QWidget*>(cmbSubType),
                       static_cast<QWidget*>(dcbCntrctClass)})
        w->setEnabled(adding);
    for (QWidget* w : {static_cast<QWidget*>(txtAppName), static_cast<QWidget*>(txtAppAddr),
                       static_cast<QWidget*>(txtRemarks), static_cast<QWidget*>(dtpCurDate)})
        w->setEnabled(entering);
    // Must come before the Save and Reference No. changes below: setting the mode applies the
    // button states of Adding, with Save off and Reference No. on, and would undo them.
    m_guard->setMode(adding ? EditMode::Adding : entering ? EditMode::Editing : EditMode::Viewing);
    enableSearch();
    if (stage == Stage::AddingAfterReference) {
        cmdSave->setEnabled(true);
        cmdGenRef->setEnabled(false);
    }
}

void frmReceiveApplForm::enableSearch()
{
    // While adding or editing the receipt is settled (its box is read-only): a search would only
    // tell to click New, which is off.
    cmdSearch->setEnabled(m_stage == Stage::Viewing && !txtRecptno->text().trimmed().isEmpty());
}

// True when a receipt number other than blanks is typed; otherwise tells the clerk, puts the focus
// in the box and returns false, so callers just stop.
bool frmReceiveApplForm::receiptTyped()
{
    if (!txtRecptno->text().trimmed().isEmpty())
        return true;
    // Nothing to ask the cashier about: the box waits for the number.
    MsgBox(receipttext::kReceiptEmpty, vb::Critical, receipttext::kTitle);
    txtRecptno->setFocus();
    return false;
}

void frmReceiveApplForm::offerNextReceipt()
{
    // The number shown is selected: the next one typed replaces it.
    txtRecptno->setFocus();
    txtRecptno->selectAll();
}

// Asks the cashier's records about the typed receipt and tells the user of each refusal itself, so
// callers need only go on for Known or Manual. In both of those cases the access objects stay in
// the globals; SearchReceipt drops them once it has read the application.
frmReceiveApplForm::ReceiptCheck frmReceiveApplForm::VerifyCashierReceipt()
{
    auto release = [] {
        gobjAccessControl.reset();
        gobjAccessConnection.reset();
    };
    gobjAccessControl = CreateAccessControl();
    // A manual receipt is accepted without asking the cashier: no connection is opened, and the
    // number is judged only by what the store holds.
    if (chkManRec->isChecked())
        return ReceiptCheck::Manual;
    try {
        gobjAccessConnection = CreateAccessConnection();
        gobjAccessConnection->OpenConnection();
        gobjAccessControl->SetConnection(gobjAccessConnection);
        QString receipt = txtRecptno->text().trimmed();
        qint32 zero = 0;
        QVariant value = 0;
        const qint32 result = gobjAccessControl->CheckReceiptNo(gudtSession, receipt, zero, value);
        if (result == AccessControl::ReceiptNotFound) {
            MsgBox(receipttext::kReceiptNotFound, vb::Information, receipttext::kTitle);
            m_found = false;
            gobjAccessConnection->CloseConnection();
            release();
            return ReceiptCheck::Unknown;
        }
        if (result == AccessControl::ReceiptOfAnotherLocation) {
            MsgBox(receipttext::kReceiptOfAnotherLocation, vb::Critical, receipttext::kTitle);
            m_found = false;
            gobjAccessConnection->CloseConnection();
            release();
            return ReceiptCheck::Elsewhere;
        }
        if (result != AccessControl::ReceiptFound) {
            release();
            ShowDbError(DbError::make(
                DbErrorKind::Other,
                QStringLiteral("The cashier's records gave no answer on the receipt (result %1).")
                    .arg(result)));
            return ReceiptCheck::Failed;
        }
        return ReceiptCheck::Known;
    } catch (const AccessError& error) {
        release();
        ShowDbError(DbError::make(DbErrorKind::Other, error.message()));
        return ReceiptCheck::Failed;
    }
}

// True only when the store answers that no other location has used the receipt. An empty optional
// means the query failed and is shown as a database error; an empty text means unused; any other
// text is a use elsewhere and is refused with a message.
bool frmReceiveApplForm::unusedElsewhere(const QString& receipt)
{
    DbError e;
    const std::optional<QString> elsewhere = m_store.receiptUsedElsewhere(receipt, &e);
    if (!elsewhere) {
        ShowDbError(e);
        return false;
    }
    if (elsewhere->isEmpty())
        return true;
    MsgBox(receipttext::kReceiptUsedElsewhere, vb::Critical, receipttext::kTitle);
    return false;
}

// Checks the receipt with the cashier, then reads its application at this location. Nothing is
// shown unless the stage is Viewing. cmdEdit_Click uses it to load the record and cmdNew_Click to
// show the application that already uses the receipt.
void frmReceiveApplForm::SearchReceipt()
{
    if (!receiptTyped())
        return;
    const ReceiptCheck check = VerifyCashierReceipt();
    if (check != ReceiptCheck::Known && check != ReceiptCheck::Manual)
        return;
    const QString receipt = txtRecptno->text().trimmed();
    DbError e;
    const std::optional<ApplicationReceipt> found = m_store.findByReceipt(receipt, &e);
    gobjAccessControl.reset();
    gobjAccessConnection.reset();
    if (e) {
        ShowDbError(e);
        return;
    }
    // The cashier knows the receipt but no application is stored for it here. Only if no other
    // location has used it either is the clerk told that the receipt was found, so the message
    // does not invite an entry that would be refused.
    if (check == ReceiptCheck::Known && !found) {
        m_found = false;
        if (!unusedElsewhere(receipt))
            return;
        MsgBox(receipttext::kReceiptFound, vb::Information, receipttext::kTitle);
    }
    if (!found) {
        m_found = false;
        return;
    }
    m_found = true;
    // While adding or editing the search shows nothing over what is typed and changes no button.
    if (m_stage != Stage::Viewing)
        return;
    // Keeps the record as read, including the fields that have no box; editing and deleting both
    // start from this copy.
    m_bound = *found;
    showCurrent(*found);
    cmdDelete->setEnabled(true);
    cmdNew->setEnabled(true);
    cmdEdit->setEnabled(true);
}

// Fills the boxes from a stored application. m_showing stays up throughout, so the change signals
// of combos and name box do not run choiceChanged. A missing manual mark or an invalid date leaves
// that control as it was.
void frmReceiveApplForm::showCurrent(const ApplicationReceipt& a)
{
    m_showing = true;
    if (a.manualReceipt)
        chkManRec->setChecked(*a.manualReceipt);
    showCode(dcbApplType, a.applTypeId, a.applTypeText);
    showCode(dcbCntrctClass, a.classId, a.classText);
    showCode(dcbCntrctCat, a.categoryId, a.categoryText);
    {
        // Blocks the type's signal so that the sub-types are not listed twice. The call below is
        // needed in any case: the sub-type can be chosen only after its list is filled, and no
        // signal comes when the type shown is the same as before.
        const QSignalBlocker keepChoices(cmbCntrctType);
        showCode(cmbCntrctType, a.typeId, a.typeText);
    }
    // The sub-types of the type shown, with the one received: a New from here keeps a pair that
    // belongs together.
    ListContractorSubTypes();
    cmbSubType->setCurrentIndex(a.subTypeId > 0 ? cmbSubType->findData(a.subTypeId) : -1);
    lblRefno->setText(a.refNo);
    txtAppName->setText(a.name);
    txtAppAddr->setPlainText(a.address);
    if (a.receivedOn.isValid())
        dtpCurDate->setDate(a.receivedOn);
    txtRemarks->setPlainText(a.remarks);
    m_showing = false;
}

// Builds the record to store from m_bound and the boxes. Starting from m_bound keeps what the
// window does not show, such as the serial and the state it was read in; after New, m_bound is
// blank, so nothing of an earlier application is carried over.
ApplicationReceipt frmReceiveApplForm::stampEntry() const
{
    ApplicationReceipt a = m_bound;
    a.receiptNo = txtRecptno->text().trimmed();
    a.manualReceipt = chkManRec->isChecked();
    a.applTypeId = idOf(dcbApplType);
    a.categoryId = idOf(dcbCntrctCat);
    a.typeId = idOf(cmbCntrctType);
    a.typeText = cmbCntrctType->currentText().trimmed();
    a.subTypeId = idOf(cmbSubType);
    a.classId = idOf(dcbCntrctClass);
    a.classText = dcbCntrctClass->currentText().trimmed();
    a.refNo = lblRefno->text().trimmed();
    a.name = txtAppName->text();
    a.address = txtAppAddr->toPlainText();
    a.remarks = txtRemarks->toPlainText();
    a.receivedOn = dtpCurDate->date();
    return a;
}

// Starts a new entry once the receipt is accepted. For a receipt known to the cashier it must also
// be unused, here and at the other locations; a failed query stops the entry just as a used
// receipt does. The choices of type, category and class stay from the last application, while the
// text boxes and the number are cleared.
void frmReceiveApplForm::cmdNew_Click()
{
    if (!receiptTyped())
        return;
    const ReceiptCheck check = VerifyCashierReceipt();
    if (check != ReceiptCheck::Known && check != ReceiptCheck::Manual)
        return;
    if (check == ReceiptCheck::Known) {
        DbError e;
        const std::optional<bool> used = m_store.receiptUsed(txtRecptno->text(), &e);
        if (!used) {
            ShowDbError(e);
            return;
        }
        if (*used) {
            MsgBox(receipttext::kReceiptHasData, vb::Critical, receipttext::kTitle);
            // Shows the application that already uses the receipt, so the clerk sees why it was
            // refused, and then selects the number for retyping.
            SearchReceipt();
            offerNextReceipt();
            return;
        }
        if (!unusedElsewhere(txtRecptno->text()))
            return;
    }
    m_showing = true;
    clearEntryBoxes();
    // A code shown only for a stored application is not offered for a new one.
    for (QComboBox* c : {static_cast<QComboBox*>(dcbApplType), static_cast<QComboBox*>(dcbCntrctCat),
                         cmbCntrctType, static_cast<QComboBox*>(dcbCntrctClass)})
        dropShownOnlyCodes(c);
    m_showing = false;
    // Without this, stampEntry would build the new record on the application shown before, with
    // its serial and read state.
    m_bound = ApplicationReceipt();
    setStage(Stage::AddingBeforeReference);
    txtRecptno->setFocus();
}

void frmReceiveApplForm::clearEntryBoxes()
{
    txtAppName->clear();
    txtAppAddr->clear();
    txtRemarks->clear();
    lblRefno->clear();
}

void frmReceiveApplForm::ListContractorSubTypes()
{
    // Emptied first, so that with no type chosen, or when the query fails, no sub-types of the
    // previous type remain.
    cmbSubType->clear();
    const qint64 typeId = idOf(cmbCntrctType);
    if (typeId == 0)
        return;
    DbError e;
    const QList<CodeItem> subTypes = m_store.subTypes(typeId, &e);
    if (e) {
        ShowDbError(e);
        return;
    }
    for (const CodeItem& s : subTypes)
        cmbSubType->addItem(s.text, s.id);
    cmbSubType->setCurrentIndex(-1);
}

// Withdraws the reference number when type, application type, class or name changes after it was
// given. For example, one more letter in the name clears the label, turns Save off and Reference
// No. on, and the clerk has to ask for a number again. It does nothing while code fills the boxes
// or in any other stage.
void frmReceiveApplForm::choiceChanged()
{
    if (m_showing || m_stage != Stage::AddingAfterReference)
        return;
    lblRefno->clear();
    setStage(Stage::AddingBeforeReference);
}

// Asks the store for a number for the entry as typed and shows it. Every status except Ok leaves
// the stage alone, so Save stays off until a number is given. The number is not final:
// storeReceipt shows the one really saved.
void frmReceiveApplForm::AssignReferenceNo()
{
    const ApplicationReceipt entry = stampEntry();
    const ReferenceStep step = m_store.referenceNumber(entry);
    auto refuse = [](const QString& text) { MsgBox(text, vb::Critical, receipttext::kTitle); };
    switch (step.status) {
    case ReferenceStep::ReceiptBlank:
        return refuse(receipttext::kReceiptEmpty);
    case ReferenceStep::NoContractorType:
        return refuse(receipttext::kSelectType);
    case ReferenceStep::ReceiptUsed:
        return refuse(receipttext::kReceiptHasReference);
    case ReferenceStep::DetailsMissing:
        return refuse(receipttext::kEnterAllDetails);
    case ReferenceStep::ApplicantNotFound:
        return refuse(receipttext::kApplicantNotFound);
    case ReferenceStep::NoDefinition:
        return refuse(refnotext::noDefinition(entry.typeText));
    case ReferenceStep::Failed:
        return ShowDbError(step.error);
    case ReferenceStep::Ok:
        break;
    }
    m_showing = true;
    lblRefno->setText(step.refNo);
    m_showing = false;
    setStage(Stage::AddingAfterReference);
}

// The search must run before the stage changes, because SearchReceipt fills the boxes only while
// Viewing. Editing then starts from the record as stored now, not from what was left on screen.
void frmReceiveApplForm::cmdEdit_Click()
{
    SearchReceipt();
    if (!m_found)
        return;
    setStage(Stage::Editing);
}

// Drops the entry and returns to Viewing with the boxes empty and no bound record. With the
// receipt cleared, setStage also turns the search button off. Deleting and reading again use it
// too when there is nothing left to show.
void frmReceiveApplForm::cmdCancel_Click()
{
    m_showing = true;
    txtRecptno->clear();
    clearEntryBoxes();
    m_showing = false;
    m_found = false;
    m_bound = ApplicationReceipt();
    chkManRec->setChecked(false);
    setStage(Stage::Viewing);
    cmdNew->setFocus();
}

// Deletes the application of the receipt in the box after a Yes. The target is fixed before the
// question, so the record deleted is the one looked up for the number the question names.
void frmReceiveApplForm::cmdDelete_Click()
{
    const QString receipt = txtRecptno->text().trimmed();
    DbError e;
    // The application shown is deleted only while it is stored as the search read it; a receipt
    // typed over it is looked up afresh.
    std::optional<ApplicationReceipt> target;
    if (m_bound.read.known && m_bound.receiptNo.trimmed() == receipt) {
        target = m_bound;
    } else {
        target = m_store.findByReceipt(receipt, &e);
        if (e)
            return ShowDbError(e);
    }
    if (!target) {
        MsgBox(receipttext::kNoRecords, vb::Critical);
        return;
    }
    if (MsgBox(receipttext::kConfirmDelete + receipt + QStringLiteral(" ?"), vb::Question | vb::YesNo) !=
        vb::Yes)
        return;
    // Through the guard: a delete refused because another user saved or deleted the application
    // first is one box offering to read it again.
    bool related = false;
    // The write returns false for every failure, so the reason is carried out in related. Records
    // that depend on the application are told after the guard has finished; other errors are
    // passed to ShowDbError inside the write.
    const bool deleted = m_guard->runWrite([&] {
        if (m_store.deleteApplication(*target, &e))
            return true;
        related = e.kind == DbErrorKind::ForeignKey;
        if (!related)
            ShowDbError(e);
        return false;
    });
    // Has to be tested before deleted: in this case deleted is false as well, and the plain return
    // would leave the user without the message.
    if (related) {
        MsgBox(receipttext::kRelatedRecords, vb::Critical);
        cmdCancel_Click();
        return;
    }
    if (!deleted)
        return;
    MsgBox(receipttext::kDeleted, vb::Information);
    m_showing = true;
    txtRecptno->clear();
    clearEntryBoxes();
    m_showing = false;
    m_found = false;
    m_bound = ApplicationReceipt();
    setStage(Stage::Viewing);
    txtRecptno->setFocus();
}

void frmReceiveApplForm::chkMultReg_Click()
{
    // Only a tick offers the list, and only while the name can be typed.
    if (!chkMultReg->isChecked() || !txtAppName->isEnabled())
        return;
    std::optional<bool> any;
    DbError e;
    {
        // The block ends the wait cursor before a message or the list opens, so the user does not
        // meet a box under a busy pointer.
        const WaitCursor wait;
        txtAppName->setFocus();
        any = m_store.anyApplication(&e);
    }
    // Three outcomes: no value means the query failed, false means there is no application to
    // choose from, and true goes on to the list.
    if (!any)
        return ShowDbError(e);
    if (!*any) {
        MsgBox(receipttext::kNoData, vb::Critical, receipttext::kTitle);
        return;
    }
    SetupLOV(kApplicantListSql, receipttext::kApplicantListCaption, QStringLiteral("Name"),
             QStringLiteral("Ref.No."), 3000, 1500, 2, 1);
    // Modal: while the list is open nothing else of the window can be saved.
    ShowLOV(this, txtAppName);
}

// Requires receipt, name, address and remarks to hold more than blanks. Empty remarks are filled
// with the default text before the check, so in practice they don't stop a save, and the default
// is what gets stored.
bool frmReceiveApplForm::ValidateApplicationReceipt()
{
    if (txtRemarks->toPlainText().trimmed().isEmpty())
        txtRemarks->setPlainText(receipttext::kDefaultRemarks);
    const QString boxes[] = {txtRecptno->text(), txtAppName->text(), txtAppAddr->toPlainText(),
                             txtRemarks->toPlainText()};
    for (const QString& text : boxes) {
        if (text.trimmed().isEmpty()) {
            MsgBox(receipttext::kEnterAllDatas, vb::Critical, receipttext::kTitle);
            return false;
        }
    }
    return true;
}

void frmReceiveApplForm::SaveApplicationReceipt()
{
    if (!ValidateApplicationReceipt())
        return;
    // Taken before the write, because storeReceipt puts the number really saved into the label.
    // The message needs both, to tell the clerk when they differ.
    const QString shown = lblRefno->text().trimmed();
    ApplicationReceipt entry;
    // Through the guard: a refusal because another user saved first is one box with its question.
    if (!m_guard->runWrite([&] { return storeReceipt(&entry); }))
        return;
    m_bound = entry;
    // Back in Viewing with the saved entry still on screen and bound; the receipt number is then
    // selected, ready for the next one.
    m_found = false;
    setStage(Stage::Viewing);
    MsgBox(savedWithNumber(receipttext::kSaved, shown, entry.refNo), vb::Information);
    offerNextReceipt();
}

// Updates the application while editing and adds a new one otherwise. It tells the user of a
// failure itself and returns false; *stored is set only on success, so the caller never binds a
// half-saved entry.
bool frmReceiveApplForm::storeReceipt(ApplicationReceipt* stored)
{
    ApplicationReceipt entry = stampEntry();
    const QDate today = QDate::currentDate();
    DbError e;
    if (m_stage == Stage::Editing) {
        if (!m_store.updateApplication(entry, gstrUserId, today, &e)) {
            ShowDbError(e);
            return false;
        }
    } else {
        IntakeRefusal refusal = IntakeRefusal::None;
        if (!m_store.addApplication(entry, gstrUserId, today, &refusal, &e)) {
            auto refuse = [](const QString& text) {
                MsgBox(text, vb::Critical, receipttext::kTitle);
                return false;
            };
            // Each reason for refusing an entry has its own message. None means the store did not
            // refuse but the write failed, so it falls through to the database error below.
            switch (refusal) {
            case IntakeRefusal::ReceiptUsed:
                return refuse(receipttext::kReceiptHasData);
            case IntakeRefusal::ReceiptUsedElsewhere:
                return refuse(receipttext::kReceiptUsedElsewhere);
            case IntakeRefusal::ReferenceUsed:
                return refuse(receipttext::kReferenceExists);
            case IntakeRefusal::ReferenceOfAnotherApplicant:
                return refuse(receipttext::kReferenceOfAnother);
            case IntakeRefusal::Duplicate:
                return refuse(receipttext::kDuplicate);
            case IntakeRefusal::NoDefinition:
                return refuse(refnotext::noDefinition(entry.typeText));
            case IntakeRefusal::None:
                break;
            }
            ShowDbError(e);
            return false;
        }
        // The number saved, which differs from the one shown when another clerk saved first.
        m_showing = true;
        lblRefno->setText(entry.refNo);
        m_showing = false;
    }
    *stored = entry;
    return true;
}

// The guard's reload: replaces what is on screen with what is stored now and returns to Viewing.
// If nothing can be shown, the window is cleared as by Cancel, so an outdated entry does not stay
// open.
void frmReceiveApplForm::readStoredAgain()
{
    // The bound record's receipt goes first, as the box may hold another number typed since. A new
    // entry has a blank m_bound, so there the box is used.
    const QString receipt =
        m_bound.receiptNo.trimmed().isEmpty() ? txtRecptno->text().trimmed() : m_bound.receiptNo.trimmed();
    // Reads the receipt and shows it, returning whether an application was found. Both paths below
    // use it: the first as the callback for an application found again, the second directly.
    const auto show = [&] {
        DbError e;
        const std::optional<ApplicationReceipt> found = m_store.findByReceipt(receipt, &e);
        if (e)
            ShowDbError(e);
        if (!found)
            return false;
        m_bound = *found;
        m_found = true;
        setStage(Stage::Viewing);
        showCurrent(*found);
        return true;
    };
    // A stored application the window showed is found where it is now, its new reference or its
    // removal told; anything else (an entry not stored yet) is read by its receipt.
    if (m_bound.read.known && m_bound.serial != 0) {
        const ApplicationReceipt was = m_bound;
        const FoundAgain found = showApplicationAgain(
            {was.locCode, was.ctrId, was.serial, was.refNo}, receipttext::kTitle,
            [&](const ApplicationStoredNow&) { return show(); }, [this] { cmdCancel_Click(); });
        if (found == FoundAgain::Failed)
            cmdCancel_Click();
        return;
    }
    if (!show())
        cmdCancel_Click();
}

} // namespace vek
