/*
 * Drives the window in which a clerk records what a meeting decided on the applications before it,
 * and prints the Board letter. A search reads the stored meeting through DecisionStore into the
 * grid and keeps what was read in m_read, m_meetingRead, m_readBody and m_readDate. New or Edit
 * puts m_guard into an entering mode, in which three floating editors may write into grid cells.
 * Save builds its rows from the grid, not from the editors, hands them to the store together with
 * the kept read state, and then reads the meeting again.
 */
#include "frmMgmtBoardApproval.h"

#include "BoardWindow.h"
#include "platform/report/crptVekReg.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/EditGuard.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/TextBoxes.h"
#include "platform/ui/WaitCursor.h"
#include "shell/ComMod.h"
#include "shell/GridEditors.h"
#include "shell/ReportControl.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSqlQuery>

namespace vek {

namespace {
// Positions in the headings and widths lists of buildGrid, counted from 0: Class Recommended is
// the fourth heading, so 3. The same numbers choose an editor, commit it and read the cell back at
// save. Moving a column means changing those lists, these constants and the order of the cells in
// readMeeting together.
constexpr int kClassCol = 3;
constexpr int kDecisionCol = 4;
constexpr int kApprovalRemarkCol = 5;
} // namespace

// The build order matters. buildEditors takes its parent from msfGrid, so the grid must exist
// first, and buildCommandBar ends in applyMode, which touches the details field and type buttons
// made by buildHeader. m_guard is created in that last step although the grid's handlers use it,
// so the earlier steps must not make the grid enter a cell.
frmMgmtBoardApproval::frmMgmtBoardApproval(QWidget* parent) : QWidget(parent)
{
    FormFrame frame(this, QStringLiteral("frmMgmtBoardApproval"), xtext::mgmtboard::kCaption,
                    FormFrame::Style::Child);
    frame.addHeading(QStringLiteral("lblHeading"), xtext::mgmtboard::kHeading, QStringLiteral("Picture1"));
    QVBoxLayout* body = frame.addBody(QMargins(8, 6, 8, 6), 6);
    buildHeader(body);
    buildGrid(body);
    buildEditors();
    buildCommandBar(frame);
    frame.setMinMaxBoxes(true);
    // A twip is 1/1440 inch, so 14400 by 7800 is 10 by about 5.4 inches.
    frame.setSizeTwips(14400, 7800);
}

void frmMgmtBoardApproval::buildHeader(QVBoxLayout* body)
{
    auto* top = new QHBoxLayout;
    top->addWidget(boardwindow::makeBodyFrame(
        this, QStringLiteral("Comments By"), QStringLiteral("Click to select if it is Management Meeting"),
        QStringLiteral("Click to select if it is Board Meeting"), &optMgmt, &optBoard));
    auto* kind = new QGroupBox(QStringLiteral("Meeting Type"), this);
    auto* kindRow = new QHBoxLayout(kind);
    optExtOrd = new QRadioButton(QStringLiteral("&Extra Ordinary"), kind);
    optExtOrd->setObjectName(QStringLiteral("optExtOrd"));
    optExtOrd->setToolTip(QStringLiteral("Click to select if it is Extra Ordinary Meeting"));
    optExtOrd->setChecked(true);
    optGeneral = new QRadioButton(QStringLiteral("&Ordinary"), kind);
    optGeneral->setObjectName(QStringLiteral("optGeneral"));
    optGeneral->setToolTip(QStringLiteral("Click to select if it is General Meeting"));
    kindRow->addWidget(optExtOrd);
    kindRow->addWidget(optGeneral);
    // clicked comes from the user and not from setChecked, so readMeeting can set the buttons to
    // the stored type without it counting as the clerk's choice. With toggled, reading a meeting
    // would set m_kindChosen as well.
    for (QRadioButton* option : {optExtOrd, optGeneral})
        connect(option, &QRadioButton::clicked, this, [this] { m_kindChosen = true; });
    top->addWidget(kind);
    top->addSpacing(12);
    top->addWidget(new QLabel(xtext::board::kDate, this));
    DtpFmDate = boardwindow::makeDatePicker(
        this, QStringLiteral("Select the Management/Board meeting date in DD/MM/YYYY"));
    top->addWidget(DtpFmDate);
    top->addStretch(1);
    body->addLayout(top);

    auto* details = new QHBoxLayout;
    auto* detailsLabel = new QLabel(QStringLiteral("Details of the Meeting :"), this);
    txtMeetDtls = new QLineEdit(this);
    txtMeetDtls->setObjectName(QStringLiteral("txtMeetDtls"));
    txtMeetDtls->setToolTip(QStringLiteral("Enter the Details of the meeting"));
    greyWhenReadOnly(txtMeetDtls);
    detailsLabel->setBuddy(txtMeetDtls);
    details->addWidget(detailsLabel);
    details->addWidget(txtMeetDtls, 1);
    details->addSpacing(12);
    auto* searchLabel = new QLabel(xtext::board::kSelectApplicants, this);
    cmdSearch = boardwindow::makeSearchButton(this);
    searchLabel->setBuddy(cmdSearch);
    details->addWidget(searchLabel);
    details->addWidget(cmdSearch);
    body->addLayout(details);

    // A switch of body toggles both buttons, one off and one on; reacting to the one switched on
    // clears the grid once. The rows shown were read for the other body and must not be saved
    // under the new one.
    for (QRadioButton* option : {optMgmt, optBoard})
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                clearShown();
        });
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
}

void frmMgmtBoardApproval::buildGrid(QVBoxLayout* body)
{
    const QStringList headings{QStringLiteral("Applicant Name"), QStringLiteral("Type Applied"),
                               QStringLiteral("Class Applied"),  QStringLiteral("Class Recommended"),
                               QStringLiteral("Decision Type"),  QStringLiteral("Remarks"),
                               QStringLiteral("RegProcID"),      QStringLiteral("CtrID")};
    // One width per heading, in the same order. RegProcID and CtrID get width 0: they travel with
    // the row without taking room on screen.
    const QList<int> widths{3000, 1500, 1500, 1750, 2000, 3000, 0, 0};
    msfGrid =
        boardwindow::makeGrid(this, QStringLiteral("Management/Board approval Details"), headings, widths);
    body->addWidget(msfGrid, 1);
    lblOtherLocations = boardwindow::makeOtherLocationsLine(this);
    body->addWidget(lblOtherLocations);
    connect(msfGrid, &FlexGrid::enterCell, this, [this] { msfGrid_EnterCell(); });
    connect(msfGrid, &FlexGrid::click, this, [this] { msfGrid_Click(); });
    connect(msfGrid, &FlexGrid::dblClick, this, [this] { editAttemptWhileViewing(); });
    msfGrid->installEventFilter(this);
    // The commit takes its column from msfGrid->col(), so it counts on this signal arriving while
    // the grid still stands on the cell being left.
    connect(msfGrid, &FlexGrid::leaveCell, this, [this] { commitEditor(msfGrid->col()); });
}

void frmMgmtBoardApproval::buildEditors()
{
    // The editors share the grid's parent, so that they can be laid over its cells as siblings of
    // the grid.
    QWidget* container = msfGrid->parentWidget();
    dcb1 = new DataCombo(container);
    dcb1->setObjectName(QStringLiteral("dcb1"));
    dcb1->setToolTip(QStringLiteral("Choose the Contractor Class"));
    dcb1->hide();
    // The blank first entry lets the clerk take a class away again: a row whose class text is
    // empty is saved without a class.
    QList<QPair<QString, QVariant>> classes{{QString(), QVariant()}};
    QSqlQuery q(cnVEK().database());
    DbError e;
    if (cnVEK().exec(q,
                     QStringLiteral("SELECT npClassId, vClassDesc FROM regContrClass WHERE bActive = 'Y'"
                                    " ORDER BY npClassId"),
                     {}, &e)) {
        while (q.next())
            classes.append({q.value(1).toString().trimmed(), q.value(0).toLongLong()});
    } else {
        // A failed read of the classes does not stop the window from opening; the list then holds
        // just the blank entry.
        ShowDbError(e);
    }
    dcb1->setItems(classes);

    cmb1 = CreateListEditor(container, QStringLiteral("cmb1"));
    // The list takes no free typing. Its texts come from decisionText, and the save turns the
    // cell's text back into a code with decisionCode, so a text outside this list would be saved
    // as NoDecision.
    cmb1->setEditable(false);
    for (int d : {int(NoDecision), int(Approved), int(Rejected), int(ReEvaluate)})
        cmb1->addItem(decisionText(d));
    txtHidden = CreateTextEditor(container, QStringLiteral("txtHidden"));

    // activated is emitted when the user picks an entry, not when code sets one, so placing an
    // editor on a cell with its present value commits nothing. The column is fixed for each editor
    // and does not depend on where the grid stands by then.
    connect(dcb1, qOverload<int>(&QComboBox::activated), this, [this] { commitEditor(kClassCol); });
    connect(cmb1, qOverload<int>(&QComboBox::activated), this, [this] { commitEditor(kDecisionCol); });
    connect(txtHidden, &QLineEdit::editingFinished, this, [this] { commitEditor(kApprovalRemarkCol); });
}

void frmMgmtBoardApproval::buildCommandBar(FormFrame& frame)
{
    FormFrame::BarLook look;
    look.panelName = QStringLiteral("Picture2");
    const QList<QPushButton*> buttons = frame.addCommandBar(
        {{QStringLiteral("cmdNew"), formtext::kNew, QStringLiteral("Click to add a NEW record")},
         {QStringLiteral("cmdEdit"), formtext::kEdit, QStringLiteral("Click to EDIT an existing record")},
         {QStringLiteral("cmdDelete"), formtext::kDelete,
          QStringLiteral("Click to DELETE the current record")},
         {QStringLiteral("cmdSave"), formtext::kSave, QStringLiteral("Click to SAVE the record")},
         {QStringLiteral("cmdCancel"), formtext::kCancel, QStringLiteral("Click to CANCEL the entry")},
         {QStringLiteral("cmdGenerate"), QStringLiteral("&Generate Letter"),
          QStringLiteral("Click to Generate the Board Approval Letter")}},
        look);
    cmdNew = buttons[0];
    cmdEdit = buttons[1];
    cmdDelete = buttons[2];
    cmdSave = buttons[3];
    cmdCancel = buttons[4];
    cmdGenerate = buttons[5];

    // The guard gets the first five buttons. Generate Letter stays outside it, which is why
    // cmdGenerate_Click tests for itself whether an entry is open.
    m_guard =
        boardwindow::makeGuard(this, buttons.mid(0, 5), QStringLiteral("11100"), QStringLiteral("00011"));
    // Read again after a refused save: the meeting as stored, in viewing.
    m_guard->setReload([this] { showStoredMeeting(Waiting::Silent); });
    connect(m_guard, &EditGuard::modeChanged, this, [this] { applyMode(); });
    // The signal connected above reports later changes of mode; this call sets the fields for the
    // mode the window starts in.
    applyMode();

    connect(cmdNew, &QPushButton::clicked, this, [this] { cmdNew_Click(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdGenerate, &QPushButton::clicked, this, [this] { cmdGenerate_Click(); });
}

void frmMgmtBoardApproval::applyMode()
{
    const bool entering = m_guard->isEntering();
    txtMeetDtls->setReadOnly(!entering);
    for (QRadioButton* option : {optExtOrd, optGeneral})
        option->setEnabled(entering);
}

// The one place that says which columns can be edited. The click, key and commit handlers read
// nullptr as a column without an editor, so a new editable column needs a case here, one in
// msfGrid_EnterCell and a line in SaveMeetingDecisions.
QWidget* frmMgmtBoardApproval::editorOf(int col) const
{
    switch (col) {
    case kClassCol:
        return dcb1;
    case kDecisionCol:
        return cmb1;
    case kApprovalRemarkCol:
        return txtHidden;
    default:
        return nullptr;
    }
}

// Leaving a cell, picking from a list, finishing the text and saving all end here, and several can
// happen for one edit. The visibility test makes the extra calls harmless: a hidden editor still
// holds the value of an earlier cell and must not be written over the current one.
void frmMgmtBoardApproval::commitEditor(int col)
{
    QWidget* editor = editorOf(col);
    if (editor && editor->isVisible() && m_guard->isEntering())
        CommitCellEditor(msfGrid, editor);
}

void frmMgmtBoardApproval::hideEditors()
{
    for (QWidget* editor :
         {static_cast<QWidget*>(dcb1), static_cast<QWidget*>(cmb1), static_cast<QWidget*>(txtHidden)})
        editor->hide();
}

// Row 0 holds the headings, so editors open from row 1 on, and then just while a meeting is being
// added or edited.
void frmMgmtBoardApproval::msfGrid_EnterCell()
{
    if (!m_guard->isEntering() || msfGrid->row() < 1)
        return;
    switch (msfGrid->col()) {
    case kClassCol:
        PlaceDcb1(this);
        break;
    case kDecisionCol:
        PlaceCmb1(this);
        break;
    case kApprovalRemarkCol:
        PlaceTxtHidden(this);
        break;
    default:
        break;
    }
}

void frmMgmtBoardApproval::msfGrid_Click()
{
    // A click on the current cell enters no cell: its editor opens all the same.
    if (msfGrid->row() >= 1 && m_guard->isEntering())
        if (QWidget* editor = editorOf(msfGrid->col()); editor && !editor->isVisible())
            msfGrid_EnterCell();
}

void frmMgmtBoardApproval::editAttemptWhileViewing()
{
    if (msfGrid->row() < 1 || m_guard->isEntering() || !editorOf(msfGrid->col()))
        return;
    MsgBox(xtext::mgmtboard::kNewEditFirst, vb::Critical, xtext::mgmtboard::kDataError);
}

// Stops typing into an editable cell while viewing. Arrow keys carry no text, and Tab, Enter and
// space trim to nothing, so they reach the grid as usual. A letter typed in Remarks shows the
// message and is swallowed; the same letter in Applicant Name passes on silently.
bool frmMgmtBoardApproval::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == msfGrid && event->type() == QEvent::KeyPress &&
        !static_cast<QKeyEvent*>(event)->text().trimmed().isEmpty() && !m_guard->isEntering()) {
        editAttemptWhileViewing();
        return editorOf(msfGrid->col()) != nullptr;
    }
    return QWidget::eventFilter(watched, event);
}

void frmMgmtBoardApproval::cmdSearch_Click()
{
    readMeeting(Waiting::Said);
}

bool frmMgmtBoardApproval::readMeeting(Waiting waiting)
{
    hideEditors();
    const MeetingBody body = optBoard->isChecked() ? MeetingBody::Board : MeetingBody::Management;
    DecisionStore store(cnVEK(), gstrLocCode, gstrUserId);
    StoredMeeting meeting;
    DbError e;
    // A false result means either that no meeting is stored or that the query failed, so the error
    // is tested before `found`. After an error the rows on screen and the kept read state stay as
    // they were.
    const bool found = store.findMeeting(body, DtpFmDate->date(), &meeting, &e);
    if (e) {
        ShowDbError(e);
        return false;
    }
    // These fields change together, also when no meeting was found. SaveMeetingDecisions trusts
    // m_read and m_meetingRead as long as m_readBody and m_readDate match the window, so setting
    // some of them without the others would check a save against the wrong meeting.
    m_read = meeting.read;
    m_meetingRead = meeting.meetingRead;
    m_kindChosen = false;
    m_readBody = body;
    m_readDate = DtpFmDate->date();
    clearShown();
    if (!found) {
        if (waiting != Waiting::None)
            showWaiting(body, {}, waiting == Waiting::Said);
        return true;
    }
    txtMeetDtls->setText(meeting.details);
    if (meeting.kind == QLatin1Char('G'))
        optGeneral->setChecked(true);
    else if (meeting.kind == QLatin1Char('E'))
        optExtOrd->setChecked(true);
    QList<QStringList> cells;
    for (const StoredDecision& d : meeting.decisions)
        cells.append({d.row.appName, d.typeText, d.classAppliedText, d.classDecidedText,
                      decisionText(d.row.decision), d.row.remark, QString::number(d.row.key.regProcId),
                      QString::number(d.row.key.ctrId)});
    msfGrid->appendRows(cells);
    QSet<std::pair<qint64, qint64>> recorded;
    for (int i = 0; i < meeting.decisions.size(); ++i) {
        const DecisionRow& row = meeting.decisions.at(i).row;
        recorded.insert({row.key.ctrId, row.key.regProcId});
        // Decision i sits in grid row i + 1, below the headings; this holds because clearShown
        // emptied the grid before the rows were appended. The save takes the reference number from
        // position 2 of this list.
        msfGrid->setRowData(i + 1, QVariantList{row.key.ctrId, row.key.regProcId, row.refNo});
        // The class id is kept behind the cell's text, since the save needs the id and not the
        // description. A row without a decided class gets no id.
        if (row.classDecided)
            msfGrid->setCellData(i + 1, kClassCol, *row.classDecided);
    }
    // Below the meeting's decisions, the applications still waiting for this body: what the meeting
    // may still decide.
    showWaiting(body, recorded, false);
    return true;
}

// The mode becomes Viewing even if the read failed; the error has then been shown, and the earlier
// rows stay on screen without being open for typing.
void frmMgmtBoardApproval::showStoredMeeting(Waiting waiting)
{
    readMeeting(waiting);
    m_guard->setMode(EditMode::Viewing);
}

void frmMgmtBoardApproval::showWaiting(MeetingBody body, const QSet<std::pair<qint64, qint64>>& decided,
                                       bool sayEmpty)
{
    const PendingList pending =
        body == MeetingBody::Board ? PendingList::BoardDecision : PendingList::ManagementDecision;
    QList<PendingApplication> waiting;
    DbError e;
    if (!listPending(cnVEK(), pending, &waiting, &e)) {
        ShowDbError(e);
        return;
    }
    QString elsewhere;
    // Splits the one list read: the location's own applications are returned, the rest end up in
    // `elsewhere`. If three applications wait and all belong to other locations, the grid gains no
    // row, the line names those locations, and with sayEmpty the empty-list message still appears.
    const QList<PendingApplication> here = boardwindow::atLocation(waiting, gstrLocCode, &elsewhere, decided);
    boardwindow::showOtherLocations(lblOtherLocations, pending, elsewhere);
    boardwindow::fillGrid(msfGrid, pending, here);
    if (sayEmpty && here.isEmpty())
        MsgBox(emptyListMessage(pending), vb::Critical, xtext::board::kCheckTitle);
}

// Leaves the meeting details and the kept read state alone; readMeeting and cmdNew_Click set those
// themselves.
void frmMgmtBoardApproval::clearShown()
{
    hideEditors();
    boardwindow::clearGrid(msfGrid);
    lblOtherLocations->clear();
    lblOtherLocations->hide();
}

void frmMgmtBoardApproval::cmdNew_Click()
{
    if (!m_guard->leaveGrid())
        return;
    const MeetingBody body = optBoard->isChecked() ? MeetingBody::Board : MeetingBody::Management;
    const QDate date = DtpFmDate->date();
    DecisionStore store(cnVEK(), gstrLocCode, gstrUserId);
    StoredMeeting meeting;
    DbError e;
    // The lookup comes before any change of mode or content, so a database error leaves the window
    // exactly as it was.
    const bool found = store.findMeeting(body, date, &meeting, &e);
    if (e) {
        ShowDbError(e);
        return;
    }
    // A meeting is one record per body and date: New does not start a second one over it.
    if (found) {
        // Shown before the message, because its text says that the meeting is shown now.
        showStoredMeeting(Waiting::Silent);
        MsgBox(xtext::mgmtboard::kMeetingRecorded.arg(
                   body == MeetingBody::Board ? xtext::mgmtboard::kBoard : xtext::mgmtboard::kManagement,
                   date.toString(QStringLiteral("dd/MM/yyyy"))),
               vb::Exclamation, xtext::board::kCheckTitle);
        return;
    }
    // A new meeting: nothing of the one shown before (its details, its rows) is carried into it;
    // the grid lists the applications now waiting for the body. It is saved only while no meeting
    // of its body and date is recorded.
    m_guard->setMode(EditMode::Adding);
    txtMeetDtls->clear();
    clearShown();
    m_read = meeting.read;
    m_meetingRead = meeting.meetingRead;
    m_readBody = body;
    m_readDate = date;
    showWaiting(body, {}, false);
}

// Editing starts on the rows already on screen, without a new read. A change stored by someone
// else since then comes to light at save, through m_read and m_meetingRead.
void frmMgmtBoardApproval::cmdEdit_Click()
{
    m_guard->begin(EditMode::Editing);
}

void frmMgmtBoardApproval::cmdCancel_Click()
{
    // The meeting as stored, or an empty grid when none is: what was typed is gone.
    if (!cmdSave->isEnabled())
        return;
    showStoredMeeting(Waiting::None);
}

bool frmMgmtBoardApproval::CheckMeetingDetails()
{
    // Details made up of blanks count as missing.
    if (!txtMeetDtls->text().trimmed().isEmpty())
        return true;
    MsgBox(xtext::mgmtboard::kNoDetails, vb::Critical, xtext::mgmtboard::kInsufficientData);
    txtMeetDtls->setFocus();
    return false;
}

void frmMgmtBoardApproval::cmdSave_Click()
{
    // The commit must come before hideEditors: commitEditor ignores a hidden editor, so in the
    // reverse order the text still open in the current cell would be lost.
    commitEditor(msfGrid->col());
    hideEditors();
    // A refusal because another user saved first is one box that offers to read the meeting again.
    if (CheckMeetingDetails())
        m_guard->runWrite([this] { return SaveMeetingDecisions(); });
}

// Runs inside m_guard->runWrite, which learns from the result whether the save landed. Each row
// below the headings goes to the store, also the waiting applications nobody has decided yet;
// those carry NoDecision.
bool frmMgmtBoardApproval::SaveMeetingDecisions()
{
    Meeting meeting;
    meeting.body = optBoard->isChecked() ? MeetingBody::Board : MeetingBody::Management;
    meeting.date = DtpFmDate->date();
    meeting.kind = optGeneral->isChecked() ? QLatin1Char('G') : QLatin1Char('E');
    // A stored meeting without a type shows the default one: it keeps none unless the clerk chose.
    if (m_meetingRead.found && !m_kindChosen &&
        m_meetingRead.values.value(QStringLiteral("cBMMeetType")).toString().trimmed().isEmpty())
        meeting.kind = QChar();
    meeting.details = txtMeetDtls->text();
    QList<DecisionRow> rows;
    for (int r = 1; r < msfGrid->rows(); ++r) {
        DecisionRow row;
        row.key = boardwindow::rowKey(msfGrid, r);
        row.appName = msfGrid->textMatrix(r, 0).trimmed();
        const QVariantList data = msfGrid->rowData(r).toList();
        row.refNo = data.size() > 2 ? data.at(2).toString() : QString();
        // A class counts when the cell has both a text and an id. Picking the blank entry empties
        // the text, so an id left behind the cell is not saved.
        const QVariant cls = msfGrid->cellData(r, kClassCol);
        if (!msfGrid->textMatrix(r, kClassCol).trimmed().isEmpty() && cls.isValid() && !cls.isNull())
            row.classDecided = cls.toLongLong();
        row.decision = decisionCode(msfGrid->textMatrix(r, kDecisionCol).trimmed()).value_or(NoDecision);
        row.remark = msfGrid->textMatrix(r, kApprovalRemarkCol);
        rows << row;
    }
    // Suppose the Board meeting of one day was searched and the date was then moved to another
    // day. The kept read state describes the first meeting, so it is not used for the second.
    if (m_readBody == meeting.body && m_readDate == meeting.date) {
        meeting.read = m_read;
        meeting.meetingRead = m_meetingRead;
    } else {
        // A meeting whose body or date the window did not read shows nothing stored of it: saved
        // only while none is stored.
        meeting.read.known = true;
        meeting.meetingRead = RowAsRead::missing();
    }
    DecisionStore store(cnVEK(), gstrLocCode, gstrUserId);
    DbError e;
    const BoardSaveOutcome outcome = store.save(meeting, rows, QDateTime::currentDateTime(), &e);
    // A refused or failed save returns before the new read, so the clerk's entries are not
    // replaced here.
    if (!boardwindow::report(outcome, e, xtext::board::kOtherLocationDecision))
        return false;
    // The meeting as stored now, with what it may still decide: what the next save is checked
    // against, too.
    showStoredMeeting(Waiting::Silent);
    return true;
}

void frmMgmtBoardApproval::cmdGenerate_Click()
{
    using namespace xtext::mgmtboard;
    // An enabled cmdSave is taken to mean that an entry is open, here as in cmdCancel_Click.
    if (cmdSave->isEnabled()) {
        MsgBox(kSaveFirst, vb::Critical, xtext::board::kCheckTitle);
        return;
    }
    if (!optBoard->isChecked()) {
        MsgBox(kBoardOnly, vb::Critical, xtext::board::kCheckTitle);
        return;
    }
    WaitCursor wait;
    DecisionStore store(cnVEK(), gstrLocCode, gstrUserId);
    int letters = 0;
    QStringList noFees;
    QStringList noClass;
    DbError e;
    if (!store.prepareLetter(DtpFmDate->date(), &letters, &noFees, &noClass, &e)) {
        ShowDbError(e);
        return;
    }
    // Both lists are reported before anything prints. With 4 letters and one application lacking
    // fees, the box appears and the 4 letters follow; with 0 letters and two applications lacking
    // a class, the method ends after the box; with 0 letters and both lists empty, the report
    // still runs.
    if (!noClass.isEmpty())
        MsgBox(kNoClass.arg(noClass.join(QStringLiteral("\n"))), vb::Exclamation, xtext::board::kCheckTitle);
    if (!noFees.isEmpty())
        MsgBox(kNoFees.arg(noFees.join(QStringLiteral(", "))), vb::Exclamation, xtext::board::kCheckTitle);
    // Approved applications without a letter: a letter run would only say that none was approved.
    if (letters == 0 && !(noFees.isEmpty() && noClass.isEmpty()))
        return;

    const QString printed = GetServerDate().date().toString(QStringLiteral("dd/MM/yyyy"));
    const QString meetingDate = DtpFmDate->date().toString(QStringLiteral("dd/MM/yyyy"));
    // The report control is borrowed, not created here, so its connection, formulas, file and
    // window settings are set again on each run. The meeting details come from the window's field
    // and not from the store.
    crptVekReg& report = mainReportControl();
    report.ReportConnect = cnVEK().dataSource().toString();
    report.ReportFlag = true;
    report.ReportFormula(1) = QStringLiteral("BrdPrnDT='") + printed + QStringLiteral(" ' ");
    report.ReportFormula(2) = QStringLiteral("MeetDT='") + meetingDate + QStringLiteral(" ' ");
    report.ReportFormula(3) =
        QStringLiteral("MeetDtls='") + txtMeetDtls->text().trimmed() + QStringLiteral("'");
    report.ReportFile = QString();
    report.ReportFile =
        QCoreApplication::applicationDirPath() + QStringLiteral("\\Reports\\TBrdGenLetter.rpt");
    report.ApplySelection(QString());
    report.ReportDestination = crptVekReg::Window;
    report.ReportWindowState = 2;
    report.WindowOptionA = true;
    report.WindowOptionB = true;
    if (!report.RunReport(&e))
        ShowDbError(e);
    report.ApplySelection(QString());
}

} // namespace vek
