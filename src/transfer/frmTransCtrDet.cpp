/*
 * Lets the user copy chosen categories of one application's details to another application through
 * a modal-style dialog. The constructor builds two reference frames and a grid of category boxes,
 * then wires the buttons to their handlers. Picking a reference fills its text box and looks up
 * the firm's name and address for display only. The transfer handler collects the ticked
 * categories, has both references checked and confirmed, and hands the resulting source and
 * destination keys to ContractorTransfer inside the edit guard. Those keys live in m_source and
 * m_destination and are set only by a confirmed check, so the check has to come before each run.
 */
#include "frmTransCtrDet.h"
#include "platform/db/KeyRule.h"
#include "platform/ui/KeyText.h"
#include "platform/ui/TextBoxes.h"

#include "platform/db/ReadCheck.h"
#include "platform/ui/EditGuard.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/WaitCursor.h"
#include "shell/ComMod.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"
#include "shell/clsLOV.h"
#include "shell/frmLOV.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vek {

namespace {

QFont boldFont(double points)
{
    QFont f = formFont(points);
    f.setBold(true);
    return f;
}

// A group box's font passes down to its child widgets, so the labels and boxes placed inside set
// fonts of their own. The style sheet names QGroupBox as its selector, which keeps the blue to the
// caption and off the children.
QGroupBox* makeFrame(const char* name, const QString& caption, QWidget* parent)
{
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFont(boldFont(9.75));
    frame->setStyleSheet(QStringLiteral("QGroupBox { color: blue; }"));
    return frame;
}

QLineEdit* makeRefBox(const char* name, const QString& tip, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(tip);
    box->setFont(formFont());
    fitReferenceBox(box);
    keyBox(box, keytext::kReference);
    return box;
}

QPushButton* makeListButton(const char* name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(pickListIcon());
    button->setToolTip(QStringLiteral("Click to Select the Reference No."));
    // Push buttons in a QDialog are auto-default unless told otherwise, so without this Enter
    // typed in a reference box could press a list button.
    button->setAutoDefault(false);
    setButtonSize(button, QSize(26, 22));
    return button;
}

// With `enabled` true the text can still be focused, selected and copied although it is read-only;
// with false, as for the addresses, it takes no focus at all. The text is filled in by
// showApplicant().
QPlainTextEdit* makeShowBox(const char* name, const QString& tip, bool enabled, QWidget* parent)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(tip);
    box->setFont(formFont());
    box->setReadOnly(true);
    box->setEnabled(enabled);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A plain text edit can otherwise keep the Tab key for itself; this lets Tab move on to the
    // next control.
    box->setTabChangesFocus(true);
    return box;
}

// One reference frame: the reference box with its list button, the name and the address.
void fillReferenceFrame(QGroupBox* frame, QLineEdit* ref, QPushButton* list, QPlainTextEdit* name,
                        QPlainTextEdit* address)
{
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(8, 10, 8, 8);
    grid->setColumnStretch(1, 1);
    const QString labels[] = {QStringLiteral("Ref. / Reg. No. :"), QStringLiteral("&Name of the Firm :"),
                              QStringLiteral("Address :")};
    // Parallel to `labels`: the index is both the grid row and the pairing, so a new row must be
    // added to both arrays and to the loop's bound. The buddy is what gives the focus to the name
    // box when the label's mnemonic is pressed.
    QWidget* buddies[] = {ref, name, address};
    for (int row = 0; row < 3; ++row) {
        auto* label = new QLabel(labels[row], frame);
        label->setFont(formFont());
        label->setBuddy(buddies[row]);
        grid->addWidget(label, row, 0, Qt::AlignTop);
    }
    auto* refRow = new QHBoxLayout;
    refRow->addWidget(ref, 1);
    refRow->addWidget(list);
    grid->addLayout(refRow, 0, 1);
    grid->addWidget(name, 1, 1);
    grid->addWidget(address, 2, 1);
    grid->setRowStretch(2, 1);
}

} // namespace

// The order matters: the two build methods create the boxes and list buttons, and addCommandBar()
// fills cmdTrans and cmdCancel through the pointers given, so icons and connections can only
// follow them. The size is in twips, 1440 to the inch: 10200 by 6840 comes to 680 by 456 pixels at
// 96 dpi.
frmTransCtrDet::frmTransCtrDet(QWidget* owner) : QDialog(owner)
{
    FormFrame frame(this, QStringLiteral("frmTransCtrDet"), xtext::transfer::kCaption,
                    FormFrame::Style::Dialog);
    lblHeading =
        frame.addHeading(QStringLiteral("lblHeading"), xtext::transfer::kCaption, QStringLiteral("picTitle"));
    QVBoxLayout* body = frame.addBody(QMargins(8, 6, 8, 4), 6);
    buildReferenceFrames(body);
    buildDetailsFrame(body);
    FormFrame::BarLook look;
    look.panelName = QStringLiteral("picButtons");
    look.fillWidth = false;
    look.centred = true;
    look.minButton = QSize(110, 40);
    frame.addCommandBar({{QStringLiteral("cmdTrans"), QStringLiteral("&Transfer Details"),
                          QStringLiteral("Click to Transfer the Details")},
                         {QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"),
                          QStringLiteral("Click to Cancel the entry")}},
                        look, {&cmdTrans, &cmdCancel});
    cmdTrans->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    cmdCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    frame.setClientSizeTwips(10200, 6840);
    frame.centre();

    connect(cmdList, &QPushButton::clicked, this, &frmTransCtrDet::cmdList_Click);
    connect(cmdTransList, &QPushButton::clicked, this, &frmTransCtrDet::cmdTransList_Click);
    connect(chkSelAll, &QCheckBox::clicked, this, &frmTransCtrDet::chkSelAll_Click);
    connect(cmdTrans, &QPushButton::clicked, this, &frmTransCtrDet::cmdTrans_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTransCtrDet::cmdCancel_Click);
    // Guards no button: it runs the transfer's writes (see cmdTrans_Click).
    m_guard = new EditGuard(this);
}

void frmTransCtrDet::buildReferenceFrames(QLayout* body)
{
    framOrigRef = makeFrame("framOrigRef", xtext::transfer::kSourceFrame, this);
    txtRefNo = makeRefBox("txtRefNo", QStringLiteral("Ref./Reg. No"), framOrigRef);
    cmdList = makeListButton("cmdList", framOrigRef);
    txtFirmName = makeShowBox("txtFirmName", QStringLiteral("Name of the Firm"), true, framOrigRef);
    txtAppAddr = makeShowBox("txtAppAddr", QStringLiteral("Address of the Firm"), false, framOrigRef);
    fillReferenceFrame(framOrigRef, txtRefNo, cmdList, txtFirmName, txtAppAddr);

    framTransRef = makeFrame("framTransRef", xtext::transfer::kDestinationFrame, this);
    txtTransRefNo = makeRefBox("txtTransRefNo", QStringLiteral("Ref/Reg. No. to which Data to be transfered"),
                               framTransRef);
    cmdTransList = makeListButton("cmdTransList", framTransRef);
    txtTransName =
        makeShowBox("txtTransName", QStringLiteral("Name of the Firm to which Data to be transfered"), true,
                    framTransRef);
    txtTransAddr =
        makeShowBox("txtTransAddr", QStringLiteral("Address of the firm to which Data to be transfered"),
                    false, framTransRef);
    fillReferenceFrame(framTransRef, txtTransRefNo, cmdTransList, txtTransName, txtTransAddr);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(framOrigRef, 1);
    row->addWidget(framTransRef, 1);
    // `body` must really be a QVBoxLayout, as the cast is unchecked. The stretch of 1 gives this
    // row the window's spare height, since the details frame is added without any.
    static_cast<QVBoxLayout*>(body)->addLayout(row, 1);
}

// The grid has to be set on framDetTrans before the first addCategory() call, which fetches it
// back from the frame. A doubled ampersand in a caption shows as one "&" instead of marking a
// mnemonic.
void frmTransCtrDet::buildDetailsFrame(QLayout* body)
{
    framDetTrans = makeFrame("framDetTrans", xtext::transfer::kDetailsFrame, this);
    auto* grid = new QGridLayout(framDetTrans);
    // The long captions break in two lines, as the frame's four columns leave them no more room.
    grid->setContentsMargins(10, 12, 8, 8);
    grid->setHorizontalSpacing(8);
    chkSelAll = addCategory("chkSelAll", QStringLiteral("Select All"), 0, 0);
    chkCashBank = addCategory("chkCashBank", QStringLiteral("Cash in Bank"), 0, 1);
    chkShareHolder = addCategory("chkShareHolder", QStringLiteral("Share Holder Info."), 0, 2);
    chkOffandSer = addCategory("chkOffandSer", QStringLiteral("Office&&Service\nFacilities"), 0, 3);
    chkPOAdd = addCategory("chkPOAdd", QStringLiteral("Postal Address with all\ncommunications"), 1, 0);
    chkFixAss = addCategory("chkFixAss", QStringLiteral("Fixed Asset"), 1, 1);
    chkKeystaff = addCategory("chkKeystaff", QStringLiteral("KeyStaff Info."), 1, 2);
    chkPlantEqp = addCategory("chkPlantEqp", QStringLiteral("Plant and Equipment"), 1, 3);
    chkPhyAdd = addCategory("chkPhyAdd", QStringLiteral("Physical Address"), 2, 0);
    chkAvgAnnTurn = addCategory("chkAvgAnnTurn", QStringLiteral("Average Annual\nTurnover"), 2, 1);
    chkReferee = addCategory("chkReferee", QStringLiteral("Referee Info."), 2, 2);
    chkFirmExp = addCategory("chkFirmExp", QStringLiteral("Firm Experience"), 2, 3);
    static_cast<QVBoxLayout*>(body)->addWidget(framDetTrans);
}

// Each box made here also joins m_boxes, the list chkSelAll_Click() walks. A new category
// therefore follows "Select All" by itself, but is transferred only once tickedCategories() lists
// it too.
QCheckBox* frmTransCtrDet::addCategory(const char* name, const QString& caption, int row, int column)
{
    auto* box = new QCheckBox(caption, framDetTrans);
    box->setObjectName(QLatin1String(name));
    box->setFont(boldFont(9));
    static_cast<QGridLayout*>(framDetTrans->layout())->addWidget(box, row, column);
    m_boxes << box;
    return box;
}

// The table follows the order of TransferCategory, not the boxes' places on screen, so the result
// comes out in the order a transfer runs. With Referee Info. and Cash in Bank ticked, for example,
// it is CashInBank, then Referees. chkSelAll is left out because it stands for no category: ticked
// alone, it yields an empty list.
QList<TransferCategory> frmTransCtrDet::tickedCategories() const
{
    const std::pair<QCheckBox*, TransferCategory> boxes[] = {
        {chkPOAdd, TransferCategory::FirmMainDetails},     {chkCashBank, TransferCategory::CashInBank},
        {chkFixAss, TransferCategory::FixedAssets},        {chkAvgAnnTurn, TransferCategory::AnnualTurnover},
        {chkPhyAdd, TransferCategory::PhysicalAddress},    {chkFirmExp, TransferCategory::FirmExperience},
        {chkShareHolder, TransferCategory::Shareholders},  {chkKeystaff, TransferCategory::KeyStaff},
        {chkReferee, TransferCategory::Referees},          {chkOffandSer, TransferCategory::OfficeFacilities},
        {chkPlantEqp, TransferCategory::PlantAndEquipment}};
    QList<TransferCategory> ticked;
    for (const auto& [box, category] : boxes)
        if (box->isChecked())
            ticked << category;
    return ticked;
}

// Offers the applications of the user's location in a list for `target`. The same statement and
// location serve the check for rows and the list itself. False means no list was shown, after a
// message has said why; the callers ignore it and go by the text of the box, which may still hold
// an earlier reference.
bool frmTransCtrDet::pickReference(QLineEdit* target, const QString& caption)
{
    Connection& cn = cnVEK();
    const QString sql = transferListSql(cn.engine());
    DbError e;
    bool any = false;
    {
        const WaitCursor wait;
        target->setFocus();
        any = LOVHasRows(cn, sql, {gstrLocCode}, &e);
    }
    // Tested before `any`, so that a failed read is not reported as an empty list.
    if (e.isError()) {
        ShowDbError(e);
        return false;
    }
    if (!any) {
        MsgBox(xtext::transfer::kNoData, vb::Critical, xtext::transfer::kTitle);
        return false;
    }
    SetupLOV(sql, caption, QStringLiteral("Ref.No."), QStringLiteral("Name"), 1500, 3000, 2, 1,
             {gstrLocCode});
    ShowLOV(this, target);
    return true;
}

// When the lookup finds no applicant or fails, both boxes keep their present text; only a failure
// brings up a message.
void frmTransCtrDet::showApplicant(const QString& refNo, QPlainTextEdit* name, QPlainTextEdit* address)
{
    QString n, a;
    DbError e;
    if (applicantNameAndAddress(cnVEK(), refNo, gstrLocCode, &n, &a, &e)) {
        name->setPlainText(n);
        address->setPlainText(a);
    } else if (e.isError()) {
        ShowDbError(e);
    }
}

void frmTransCtrDet::cmdList_Click()
{
    pickReference(txtRefNo, xtext::transfer::kSourceListCaption);
    if (!txtRefNo->text().trimmed().isEmpty())
        showApplicant(txtRefNo->text(), txtFirmName, txtAppAddr);
}

void frmTransCtrDet::cmdTransList_Click()
{
    pickReference(txtTransRefNo, xtext::transfer::kDestinationListCaption);
    const QString to = txtTransRefNo->text().trimmed();
    // The comparison ignores case and outer blanks, so "ab12 " and "AB12" count as the same
    // application and are turned down. An empty box gets the same message, which includes leaving
    // the list without a choice while the box was empty.
    if (!to.isEmpty() && to.compare(txtRefNo->text().trimmed(), Qt::CaseInsensitive) != 0)
        showApplicant(to, txtTransName, txtTransAddr);
    else
        MsgBox(xtext::transfer::kVerifyReferences, vb::Critical, xtext::transfer::kTitle);
}

// Connected to clicked, which setChecked() does not emit, so setting the boxes from here cannot
// call this again. chkSelAll is itself in m_boxes, where setting it to its own state changes
// nothing. Unticking one category later leaves chkSelAll ticked.
void frmTransCtrDet::chkSelAll_Click()
{
    const bool on = chkSelAll->isChecked();
    for (QCheckBox* box : std::as_const(m_boxes))
        box->setChecked(on);
}

// Three ways lead to false: a database error, a refusal, which puts the focus on the box at fault
// if the verdict names one, and any answer but Yes to the confirmation. The two keys are stored
// only after Yes, so the caller must not use them when this returns false.
bool frmTransCtrDet::CheckTransferReferences()
{
    DbError e;
    const auto verdict =
        checkTransferReferences(cnVEK(), txtRefNo->text(), txtTransRefNo->text(), gstrLocCode, &e);
    if (!verdict) {
        ShowDbError(e);
        return false;
    }
    if (verdict->refused) {
        MsgBox(verdict->message, vb::Critical, xtext::transfer::kTitle);
        if (verdict->focus == ReferenceVerdict::SourceBox)
            txtRefNo->setFocus();
        else if (verdict->focus == ReferenceVerdict::DestinationBox)
            txtTransRefNo->setFocus();
        return false;
    }
    if (MsgBox(verdict->message, vb::YesNo | vb::Information, xtext::transfer::kTitle) != vb::Yes)
        return false;
    m_source = verdict->source;
    m_destination = verdict->destination;
    return true;
}

// The ticks are checked first, as that needs no database access; the references follow, since
// their check ends in a question to the user.
void frmTransCtrDet::cmdTrans_Click()
{
    const QList<TransferCategory> ticked = tickedCategories();
    if (ticked.isEmpty()) {
        MsgBox(xtext::transfer::kNothingTicked, vb::Critical, xtext::transfer::kTitle);
        return;
    }
    if (!CheckTransferReferences())
        return;
    const QDateTime serverNow = GetServerDate();
    // One date is taken for the whole run, so all categories carry the same stamp even if midnight
    // passes meanwhile. The workstation's date serves only when the server's cannot be had.
    const QDate stampDate = serverNow.isValid() ? serverNow.date() : QDate::currentDate();
    QList<TransferStepResult> results;
    // Another user's change of what the overwrite questions were about refuses the whole transfer
    // in one box, which offers to show the two applications as stored again.
    const int staleBefore = staleRefusals();
    const bool ran = m_guard->runWrite(
        [&] {
            // Any answer but Yes to the overwrite question counts as no, and the destination then
            // keeps its rows of that category.
            results = ContractorTransfer(cnVEK()).run(
                m_source, m_destination, ticked, gstrUserId, stampDate,
                [](const CategorySpec& spec) {
                    return MsgBox(overwriteQuestion(spec), vb::YesNo | vb::Question,
                                  xtext::transfer::kTitle) == vb::Yes;
                },
                [](const DbError& error) { ShowDbError(error); });
            // The counter is compared with its value from before the run: had it stood at 3 and
            // one step met a conflict, it would now be 4 and the write reports failure. Other
            // failed steps do not count here; they stay in `results` for the closing message.
            return staleRefusals() == staleBefore;
        },
        [this] {
            showApplicant(txtRefNo->text(), txtFirmName, txtAppAddr);
            showApplicant(txtTransRefNo->text(), txtTransName, txtTransAddr);
        });
    if (!ran)
        return;
    bool allTransferred = true;
    // Kept as a statement of its own because closingMessage() sets allTransferred, which the next
    // line reads to choose the icon. Inside one call the order of evaluating the arguments would
    // not be fixed.
    const QString closing = ContractorTransfer::closingMessage(results, &allTransferred);
    MsgBox(closing, allTransferred ? vb::Information : vb::Exclamation, xtext::transfer::kTitle);
}

void frmTransCtrDet::cmdCancel_Click()
{
    close();
}

} // namespace vek
