/*
 * Keeps the movements of an application's documents in an editable grid, on top of the general
 * grid window frmGridMaster. A search binds the application, as a reference for the list and a key
 * for saving, and the chosen document kind completes what the list is read by. The user's rights,
 * read again before adding, editing or deleting, decide which cells open and which rows may go. On
 * Save the changed and removed rows are gathered from the recordset and handed to the store in one
 * call. Whatever replaces the rows by a new search or kind first asks about unsaved changes.
 */
#include "frmFileMovementReg.h"
#include "platform/db/KeyRule.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/KeyText.h"
#include "platform/ui/TextBoxes.h"

#include "platform/ui/MsgBox.h"
#include "shell/ComMod.h"
#include "shell/FoundAgain.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"
#include "shell/clsLOV.h"
#include "shell/frmLOV.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace vek {

namespace {

// These names serve the column definitions, the cell checks and the recordset lookups alike.
// Sender is the surname shown in the grid, nfkSenderId the employee code that is saved, so the two
// have to be set together.
const QString kSender = QStringLiteral("Sender");
const QString kSenderId = QStringLiteral("nfkSenderId");
const QString kReceiverId = QStringLiteral("nfkSentto");
const QString kSentDate = QStringLiteral("dSent_Date");
const QString kReceivedDate = QStringLiteral("dRecd_Date");

// A typed date: dd/MM/yyyy (one-digit day and month too) or ISO; a date value as it is.
std::optional<QVariant> typedDate(const QVariant& value)
{
    // A null value comes back as a filled optional holding null, which means "no date" and is
    // accepted; nullopt is kept for text that cannot be read.
    if (value.isNull() || value.typeId() == QMetaType::QDate)
        return value;
    const QString text = value.toString().trimmed();
    // An emptied cell becomes a null of type QDate, so clearing a date is allowed here.
    if (text.isEmpty())
        return QVariant(QMetaType(QMetaType::QDate));
    // The day comes before the month: 5/3/2024 is read by the second format as 5 March 2024.
    // 31/02/2024 matches a pattern but is no real date, so every format fails and the caller
    // refuses it.
    for (const char* format : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(text, QLatin1String(format));
        if (d.isValid())
            return QVariant(d);
    }
    return std::nullopt;
}

} // namespace

// Built once, on the first call, and shared by reference from then on. It is static because the
// constructor passes it to the base class before this object's own members exist.
const GridMasterConfig& frmFileMovementReg::settings()
{
    static const GridMasterConfig c = [] {
        using Col = GridMasterConfig::Column;
        GridMasterConfig c;
        c.name = QStringLiteral("frmFileMovementReg");
        c.caption = c.heading = filetext::kCaption;
        c.sizeTwips = {11400, 6315};
        c.centred = true;
        c.gridName = QStringLiteral("dgdFileMvt");
        c.gridToolTip = QStringLiteral("File Movement Details");
        c.toolTips = {QStringLiteral("Click to ADD a row"), QStringLiteral("Click to EDIT the row"),
                      QStringLiteral("Click to DELETE the row"), QStringLiteral("Click to SAVE the record"),
                      QStringLiteral("Click to CANCEL the entry")};
        c.table = QStringLiteral("regFileMvmtDtls");
        c.keyColumn = QStringLiteral("npFileMvmtId");
        c.sql = FileMovementStore::listSql();
        // A pick-list column shows a text and keeps the code in the field named by idField;
        // pickEmployee supplies both for Sender and for Receiver.
        Col sender{kSender, QStringLiteral("Sent By"), 2520};
        sender.button = EditableDetailGrid::ButtonKind::PickList;
        sender.idField = kSenderId;
        Col receiver{QStringLiteral("Receiver"), QStringLiteral("To/Received By"), 3135};
        receiver.button = EditableDetailGrid::ButtonKind::PickList;
        receiver.idField = kReceiverId;
        c.columns = {Col{kSentDate, QStringLiteral("Date Sent"), 1335},
                     sender,
                     Col{QStringLiteral("vSenderRemarks"), QStringLiteral("Sender's Remarks"), 2880},
                     receiver,
                     Col{kReceivedDate, QStringLiteral("Date Received"), 1275},
                     Col{QStringLiteral("vRemarks"), QStringLiteral("Remarks"), 3330}};
        c.keyPreview = false;
        c.validateOnLeave = false;
        c.mapSaveErrors = false;
        c.addRowWhileEditing = true;
        return c;
    }();
    return c;
}

// The base is built first, so grid() already has a value for dgdFileMvt. The header boxes must
// exist before modeChanged is connected, since its handler uses them, and the load comes last,
// when the pickers and the user are in place.
frmFileMovementReg::frmFileMovementReg(QWidget* parent)
    : frmGridMaster(settings(), parent), dgdFileMvt(grid()), m_store(cnVEK())
{
    buildHeader();
    readUser();
    for (const QString& field : {kSender, QStringLiteral("Receiver")})
        setPicker(field, [this](const EditableDetailGrid::PickRequest& r) { return pickEmployee(r); });
    // The supervisor's date sent fills an empty "Sent By" with his own employee.
    m_model->setCellFollower([this](int row, const QString& field) {
        // Acts only on a change of the date sent, in an existing row whose sender code is still
        // null. A sender picked earlier is therefore not overwritten when the date is corrected.
        if (!m_user.supervisor || m_user.employee.isNull() ||
            field.compare(kSentDate, Qt::CaseInsensitive) != 0 || row < 0 || row >= m_rs->recordCount() ||
            !m_rs->valueAt(row, kSenderId).isNull())
            return;
        m_rs->setValueAt(row, m_rs->fieldIndex(kSenderId), m_user.employee);
        m_rs->setValueAt(row, m_rs->fieldIndex(kSender), m_user.surname);
    });
    // Outside Viewing the reference box and the search are closed, so another application cannot
    // be searched over unsaved rows. The document kind is not closed here; dcbDocName_Change asks
    // before it drops changes.
    connect(m_guard, &EditGuard::modeChanged, this, [this](EditMode mode) {
        txtRefNo->setEnabled(mode == EditMode::Viewing);
        cmdSearch->setEnabled(mode == EditMode::Viewing);
    });
    load();
}

// The result replaces m_user before the error is looked at, and callers are not told of a failure:
// they go on to test m_user itself.
void frmFileMovementReg::readUser()
{
    DbError e;
    m_user = m_store.user(gstrUserId, &e);
    if (e)
        ShowDbError(e);
}

// Lets loadValues(), written in the class body, take the location code without naming the global
// there.
QVariant frmFileMovementReg::gstrLocCodeValue()
{
    return gstrLocCode;
}

void frmFileMovementReg::buildHeader()
{
    auto* box = new QWidget(this);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto label = [box](const char* name, const QString& text) {
        auto* l = new QLabel(text, box);
        l->setObjectName(QLatin1String(name));
        QFont bold = formFont(9);
        bold.setBold(true);
        l->setFont(bold);
        return l;
    };
    Label4 = label("Label4", QStringLiteral("Reference No. :"));
    txtRefNo = new QLineEdit(box);
    txtRefNo->setObjectName(QStringLiteral("txtRefNo"));
    fitReferenceBox(txtRefNo);
    keyBox(txtRefNo, keytext::kReference);
    txtRefNo->setToolTip(QStringLiteral("Enter the Reference No."));
    Label4->setBuddy(txtRefNo);
    cmdSearch = new QPushButton(box);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setToolTip(QStringLiteral("Click to Search"));
    cmdSearch->setIcon(searchIcon());
    Label7 = label("Label7", QStringLiteral("&Name of the Firm :"));
    txtFirmName = new QLineEdit(box);
    txtFirmName->setObjectName(QStringLiteral("txtFirmName"));
    txtFirmName->setToolTip(QStringLiteral("Name of the Firm"));
    txtFirmName->setReadOnly(true);
    greyWhenReadOnly(txtFirmName);
    Label7->setBuddy(txtFirmName);
    Label8 = label("Label8", QStringLiteral("Name of the Document : "));
    dcbDocName = new DataCombo(box);
    dcbDocName->setObjectName(QStringLiteral("dcbDocName"));
    dcbDocName->setToolTip(QStringLiteral("Choose the Name of the Document"));
    // Closed until bindFile opens it, so a kind cannot be chosen before an application is bound.
    dcbDocName->setEnabled(false);
    Label8->setBuddy(dcbDocName);
    txthidden = new QLineEdit(box);
    txthidden->setObjectName(QStringLiteral("txthidden"));
    // Never shown; pickEmployee leaves the first column of the last picked row in it.
    txthidden->setVisible(false);
    layout->addWidget(Label4, 0, 0);
    layout->addWidget(txtRefNo, 0, 1);
    layout->addWidget(cmdSearch, 0, 2);
    layout->addWidget(Label7, 0, 3);
    layout->addWidget(txtFirmName, 0, 4);
    layout->addWidget(Label8, 1, 0);
    layout->addWidget(dcbDocName, 1, 1, 1, 2);
    layout->setColumnStretch(4, 1);
    insertAboveGrid(box);

    DbError e;
    // The combo gets a raw pointer, and m_docTypes stays the owner. If the table cannot be opened,
    // the error is shown and the window still opens, without kinds to choose from.
    m_docTypes = VEKDatEnv::instance().open(QStringLiteral("regDocTypes"), &e);
    if (m_docTypes)
        dcbDocName->setRowSource(m_docTypes.get(), QStringLiteral("vDocDesc"),
                                 QStringLiteral("npDocumentId"));
    else
        ShowDbError(e);
    // Cleared before the signal is connected below, so filling the list and clearing it do not run
    // dcbDocName_Change during construction.
    dcbDocName->clearChoice();
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(txtRefNo, &QLineEdit::returnPressed, this, [this] { cmdSearch_Click(); });
    connect(dcbDocName, &QComboBox::currentIndexChanged, this, [this] { dcbDocName_Change(); });
}

// ---- search and kind -------------------------------------------------------------------------

void frmFileMovementReg::showRows()
{
    // Drops the cell being typed and then the pending changes without asking; both callers have
    // already been through confirmDropChanges.
    m_grid->discardEdit();
    m_rs->cancelBatch();
    // Without a kind the list is read all the same, and is empty: nothing of the reference
    // searched before stays.
    if (m_found)
        reload();
}

// The binding changes only when the search succeeds. After a refusal, an error or an unknown
// reference, the former application, its rows and its key stay as they were.
void frmFileMovementReg::cmdSearch_Click()
{
    if (!confirmDropChanges())
        return;
    DbError e;
    const auto app = m_store.search(txtRefNo->text(), gstrLocCode, &e);
    if (e) {
        ShowDbError(e);
        return;
    }
    if (!app) {
        MsgBox(filetext::kNotFound, vb::Critical, filetext::kSystemTitle);
        // The reference bound before stays the window's.
        txtRefNo->setText(m_refNo);
        txtRefNo->setFocus();
        return;
    }
    // Binding comes first because the reload takes the reference from m_refNo. The kind chosen
    // earlier is kept, so the new application's movements of that kind are listed at once.
    bindFile(*app);
    showRows();
}

// Takes the reference as the store returned it, not as typed. m_refNo feeds the list and m_app the
// saving, so both must always describe the same application.
void frmFileMovementReg::bindFile(const FileApplication& app)
{
    m_refNo = app.refNo;
    m_app = app.key;
    m_found = true;
    txtRefNo->setText(m_refNo);
    txtFirmName->setText(app.firmName);
    dcbDocName->setEnabled(true);
}

void frmFileMovementReg::readStoredAgain()
{
    if (!m_found) {
        showStoredRows();
        return;
    }
    // Viewing before the window tells where the application is now.
    setViewingButtons();
    // A copy, because the callbacks below overwrite m_app through bindFile or clear it.
    const AppDetailKey was = m_app;
    const FoundAgain found = showApplicationAgain(
        {was.locCode, was.ctrId, was.regProcId, m_refNo}, filetext::kSystemTitle,
        [&](const ApplicationStoredNow&) {
            DbError e;
            const std::optional<FileApplication> app = m_store.applicationOf(was, &e);
            // Returning false here leaves the binding untouched, since bindFile has not run yet.
            if (!app) {
                if (e)
                    ShowDbError(e);
                return false;
            }
            bindFile(*app);
            showStoredRows();
            return true;
        },
        [this] {
            // m_docId is left alone: with m_found false, hasRows() is false whatever the kind.
            m_refNo.clear();
            m_app = AppDetailKey();
            m_found = false;
            txtRefNo->clear();
            txtFirmName->clear();
            dcbDocName->setEnabled(false);
            showStoredRows();
            // Nothing is bound: the list of no reference, empty.
            reload();
        });
    // No callback has completed a new binding or a cleared one, so the rows are read under the
    // reference still held.
    if (found == FoundAgain::Failed)
        showStoredRows();
}

void frmFileMovementReg::dcbDocName_Change()
{
    const QVariant chosen = dcbDocName->boundValue();
    // Choosing the same kind again neither asks nor reads.
    if (chosen == m_docId)
        return;
    // m_docId still holds the old kind here. With unsaved rows of kind 3 on screen and 5 chosen, a
    // refusal puts the box back to 3; the blocked signals keep that step from running this slot
    // again.
    if (!confirmDropChanges()) {
        const QSignalBlocker block(dcbDocName);
        dcbDocName->setBoundValue(m_docId);
        return;
    }
    m_docId = chosen;
    showRows();
}

// ---- buttons ---------------------------------------------------------------------------------

bool frmFileMovementReg::needSearchAndKind(bool kindFirst)
{
    // Both the text shown and the value bound must be present for a kind to count as chosen.
    const bool noKind = dcbDocName->currentText().trimmed().isEmpty() || m_docId.isNull();
    // Only the order of the messages differs. With neither a search nor a kind, Add Row reports
    // the missing document, while Edit and Delete report the missing search.
    if (kindFirst && noKind) {
        MsgBox(filetext::kNoDocument, vb::Critical, filetext::kSystemTitle);
        return false;
    }
    if (!m_found) {
        MsgBox(filetext::kSearchFirst, vb::Critical, filetext::kSystemTitle);
        return false;
    }
    if (noKind) {
        MsgBox(filetext::kNoDocument, vb::Critical, filetext::kSystemTitle);
        return false;
    }
    return true;
}

void frmFileMovementReg::cmdNew_Click()
{
    if (!needSearchAndKind(true))
        return;
    readUser();
    // A supervisor without an employee code may go on, as the sender can be picked in the row;
    // another user has no sender to be entered for him.
    if (!m_user.supervisor && m_user.employee.isNull()) {
        MsgBox(filetext::kNoEmployee, vb::Critical, filetext::kSystemTitle);
        return;
    }
    frmGridMaster::cmdNew_Click();
}

void frmFileMovementReg::cmdEdit_Click()
{
    if (!needSearchAndKind(false))
        return;
    // Read before the base opens the rows, because isCellLocked works from m_user.
    readUser();
    // Without an employee every cell stays closed.
    if (!m_user.supervisor && m_user.employee.isNull()) {
        MsgBox(filetext::kNoEmployeeToEdit, vb::Critical, filetext::kSystemTitle);
        return;
    }
    frmGridMaster::cmdEdit_Click();
}

void frmFileMovementReg::cmdDelete_Click()
{
    if (!needSearchAndKind(false))
        return;
    readUser();
    const int row = m_grid->currentRecord();
    // With no current row this test is passed over and the base method deals with the case.
    if (row >= 0 && row < m_rs->recordCount() && !mayRemove(m_user, partiesOf(row))) {
        MsgBox(filetext::kNotYourMovement, vb::Critical, filetext::kSystemTitle);
        return;
    }
    frmGridMaster::cmdDelete_Click();
}

// ---- rows ------------------------------------------------------------------------------------

MovementParties frmFileMovementReg::partiesOf(int row) const
{
    // A row not saved yet has no stored key, so it gets the default parties, as does a row out of
    // range.
    if (row < 0 || row >= m_rs->recordCount() || m_model->storedKey(row).isNull())
        return {};
    const int sender = m_rs->fieldIndex(kSenderId);
    const int receiver = m_rs->fieldIndex(kReceiverId);
    // The original values, not those on screen, decide the rights: picking another sender in the
    // grid does not change who may edit the row until it is saved.
    return {true, m_rs->originalValueAt(row, sender), m_rs->originalValueAt(row, receiver)};
}

bool frmFileMovementReg::isCellLocked(int row, const QString& field) const
{
    // A field unknown to filecol gives a negative index and stays locked.
    const int column = filecol::indexOf(field);
    return column < 0 || !editableColumns(m_user, partiesOf(row)).contains(column);
}

// The value is passed by reference so that a typed date can be replaced by a real one. The
// receiver and the general remarks pass without a check here.
bool frmFileMovementReg::checkCell(int row, const QString& field, QVariant& value)
{
    Q_UNUSED(row);
    if (field.compare(kSentDate, Qt::CaseInsensitive) == 0 ||
        field.compare(kReceivedDate, Qt::CaseInsensitive) == 0) {
        const auto date = typedDate(value);
        if (!date) {
            MsgBox(filetext::kBadDate, vb::Critical, filetext::kSystemTitle);
            return false;
        }
        // The text 5/3/2024 leaves as a QDate, so the recordset does not receive the typed string.
        value = *date;
        return true;
    }
    if (field.compare(QLatin1String("vSenderRemarks"), Qt::CaseInsensitive) == 0 &&
        value.toString().trimmed().isEmpty()) {
        MsgBox(filetext::kSenderRemarksBlank, vb::Critical, filetext::kSystemTitle);
        return false;
    }
    if (field.compare(kSender, Qt::CaseInsensitive) == 0 && value.toString().trimmed().isEmpty()) {
        MsgBox(filetext::kSelectSender, vb::Critical, filetext::kSystemTitle);
        return false;
    }
    return true;
}

bool frmFileMovementReg::checkRow(int row)
{
    // Tests the row as it is on screen; a returned message means refusal, an empty result that the
    // row may be kept.
    if (const auto message = CheckFileMovement(valuesOf(row, false))) {
        MsgBox(*message, vb::Critical, filetext::kSystemTitle);
        return false;
    }
    return true;
}

void frmFileMovementReg::primeRow(int row)
{
    // Another user sends in his own name.
    if (m_user.supervisor || m_user.employee.isNull())
        return;
    m_rs->setValueAt(row, m_rs->fieldIndex(kSenderId), m_user.employee);
    m_rs->setValueAt(row, m_rs->fieldIndex(kSender), m_user.surname);
}

std::optional<EditableDetailGrid::Pick>
frmFileMovementReg::pickEmployee(const EditableDetailGrid::PickRequest& request)
{
    // The list must be set up before ShowLOVRow shows it. A cancelled list, or a row without a
    // code in its second column, gives nullopt.
    txthidden->clear();
    SetupLOV(FileMovementStore::employeesSql(), filetext::kPickCaption, filetext::kPickTitle, QString(), 2500,
             0, 2, 1);
    const std::optional<QStringList> picked = ShowLOVRow(request.owner ? request.owner : this);
    if (!picked || picked->size() < 2 || picked->at(1).trimmed().isEmpty())
        return std::nullopt;
    txthidden->setText(picked->at(0));
    const QVariant code = picked->at(1).trimmed().toLongLong();
    DbError e;
    // The surname is read by the code rather than taken from the picked row. If that read fails,
    // no pick is returned.
    const QString surname = m_store.surnameOf(code, &e);
    if (e) {
        ShowDbError(e);
        return std::nullopt;
    }
    return EditableDetailGrid::Pick{code, surname, {}};
}

// The order of the six values matters, since they are filled by position: date sent, sender,
// sender's remarks, receiver, date received, remarks. writeChanges repeats this order by hand for
// removed rows.
MovementValues frmFileMovementReg::valuesOf(int row, bool stored) const
{
    auto value = [&](const QString& field) {
        const int f = m_rs->fieldIndex(field);
        return stored ? m_rs->originalValueAt(row, f) : m_rs->valueAt(row, f);
    };
    return {value(kSentDate),   value(kSenderId),     value(QStringLiteral("vSenderRemarks")),
            value(kReceiverId), value(kReceivedDate), value(QStringLiteral("vRemarks"))};
}

bool frmFileMovementReg::writeChanges(DbError* error)
{
    QList<MovementChange> changes;
    for (int row : changedRows()) {
        MovementChange c;
        // Kept with the change because m_failedRow is later used as a row of the grid.
        c.gridRow = row;
        c.id = m_model->storedKey(row);
        c.values = valuesOf(row, false);
        // Only a row that already has a key carries its stored values beside the new ones; for an
        // added row the key is null and c.stored stays at its default.
        if (!c.id.isNull())
            c.stored = valuesOf(row, true);
        changes << c;
    }
    QList<MovementRemoval> removals;
    // Removed rows are no longer in the grid, so their values come as one list per field, matched
    // by position. If ids 7 and 9 were removed, entry 1 joins id 9 with the second date, the
    // second sender and so on.
    const QVariantList ids = m_rs->deletedValues(QStringLiteral("npFileMvmtId"));
    const QVariantList dates = m_rs->deletedValues(kSentDate);
    const QVariantList senders = m_rs->deletedValues(kSenderId);
    const QVariantList remarks = m_rs->deletedValues(QStringLiteral("vSenderRemarks"));
    const QVariantList receivers = m_rs->deletedValues(kReceiverId);
    const QVariantList received = m_rs->deletedValues(kReceivedDate);
    const QVariantList notes = m_rs->deletedValues(QStringLiteral("vRemarks"));
    for (int i = 0; i < ids.size(); ++i)
        removals << MovementRemoval{ids.at(i),
                                    {dates.value(i), senders.value(i), remarks.value(i), receivers.value(i),
                                     received.value(i), notes.value(i)}};
    // Reset before each attempt, so that a row from an earlier failed save is not selected again.
    m_failedRow = -1;
    m_storedNothing = changes.isEmpty() && removals.isEmpty();
    // Nothing to write counts as success; reportSaved then uses the flag to choose its message.
    if (m_storedNothing)
        return true;
    // Saves under the application's key, not under its reference number.
    return m_store.save(m_app, m_docId, changes, removals, gstrUserId, error, &m_failedRow);
}

void frmFileMovementReg::reportSaveError(const DbError& error)
{
    // A row another user saved meanwhile is told with the offer to read again, in one box.
    ShowDbError(error);
    // A value of -1 means that no row was named, and the selection stays where it is.
    if (m_failedRow >= 0 && m_failedRow < m_rs->recordCount())
        m_grid->setCurrentIndex(m_model->index(m_failedRow, 0));
}

void frmFileMovementReg::reportSaved()
{
    if (m_storedNothing)
        MsgBox(filetext::kNothingSaved, vb::Information, filetext::kSystemTitle);
    else
        frmGridMaster::reportSaved();
}

} // namespace vek
