/*
 * Lets a clerk pick applications waiting for the Management or the Board, add remarks and record
 * their submission on a date. A search fills the grid in viewing mode, Edit opens the remark and
 * Y/N columns, and Save turns the grid rows into store input and returns to viewing. The edit
 * guard's mode decides whether grid input counts. The keys of rows already submitted are kept in
 * `m_recorded` while those rows stay on screen, and are dropped whenever the list is read anew or
 * cleared.
 */
#include "frmMBSub.h"

#include "BoardWindow.h"
#include "platform/ui/EditGuard.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/FormFrame.h"
#include "shell/GridEditors.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace vek {

namespace {
// These positions must match the headings in buildGrid. fillGrid writes columns 0 to 3, so both
// start empty and belong to the user.
constexpr int kRemarkCol = 4;
constexpr int kSelectedCol = 5;
} // namespace

frmMBSub::frmMBSub(QWidget* parent) : QWidget(parent)
{
    FormFrame frame(this, QStringLiteral("frmMBSub"), xtext::mbsub::kCaption, FormFrame::Style::Child);
    frame.addHeading(QStringLiteral("lblHeading"), xtext::mbsub::kCaption, QStringLiteral("Picture1"));
    QVBoxLayout* body = frame.addBody(QMargins(8, 6, 8, 6), 6);
    buildHeader(body);
    buildGrid(body);
    // The grid handlers connected in buildGrid ask editing(), which needs the guard created here,
    // so no grid signal may be raised before this step.
    buildCommandBar(frame);
    frame.setMinMaxBoxes(true);
    frame.setSizeTwips(13200, 7200);
}

void frmMBSub::buildHeader(QVBoxLayout* body)
{
    auto* top = new QHBoxLayout;
    top->addWidget(boardwindow::makeBodyFrame(
        this, QStringLiteral("Submitted To"),
        QStringLiteral("Click to select if Board Papers are submitted To Management"),
        QStringLiteral("Click to select if Board Papers are submitted To Board"), &optMgmt, &optBoard));
    top->addSpacing(12);
    top->addWidget(new QLabel(xtext::board::kDate, this));
    DtpFmDate = boardwindow::makeDatePicker(
        this, QStringLiteral("Select the Board/Management Submission date in DD/MM/YYYY"));
    top->addWidget(DtpFmDate);
    top->addStretch(1);
    auto* label = new QLabel(xtext::board::kSelectApplicants, this);
    cmdSearch = boardwindow::makeSearchButton(this);
    label->setBuddy(cmdSearch);
    top->addWidget(label);
    top->addWidget(cmdSearch);
    body->addLayout(top);

    // `clicked` follows the user's click and not a change made by code. It also comes when the
    // option already chosen is clicked, which empties the list too.
    connect(optMgmt, &QRadioButton::clicked, this, [this] { options_Click(); });
    connect(optBoard, &QRadioButton::clicked, this, [this] { options_Click(); });
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
}

void frmMBSub::buildGrid(QVBoxLayout* body)
{
    // Six columns leave no room for the hidden key columns 6 and 7, so the application key of a
    // row comes from its row data alone.
    const QStringList headings{QStringLiteral("Applicant Name"), QStringLiteral("Reference Number"),
                               QStringLiteral("Class Applied"),  QStringLiteral("Class Recommended"),
                               QStringLiteral("Remarks"),        QStringLiteral("Selected(Y/N)")};
    const QList<int> widths{3000, 1500, 1500, 2000, 3000, 1250};
    msfGrid =
        boardwindow::makeGrid(this, QStringLiteral("Management/Board Submission Details"), headings, widths);
    body->addWidget(msfGrid, 1);
    lblOtherLocations = boardwindow::makeOtherLocationsLine(this);
    body->addWidget(lblOtherLocations);
    txtHidden = CreateTextEditor(msfGrid->parentWidget(), QStringLiteral("txtHidden"));

    connect(msfGrid, &FlexGrid::click, this, [this] { msfGrid_Click(); });
    takeYesNoKeys(
        msfGrid, [this] { return editing() && msfGrid->col() == kSelectedCol && msfGrid->row() >= 1; },
        [this](const QString& mark) { msfGrid->setTextMatrix(msfGrid->row(), kSelectedCol, mark); });
    connect(msfGrid, &FlexGrid::enterCell, this, [this] {
        if (editing() && msfGrid->col() == kRemarkCol && msfGrid->row() > 0)
            PlaceTxtHidden(this);
    });
    connect(msfGrid, &FlexGrid::leaveCell, this, [this] { commitRemark(); });
    connect(msfGrid, &FlexGrid::scroll, this, [this] { commitRemark(); });
}

void frmMBSub::buildCommandBar(FormFrame& frame)
{
    FormFrame::BarLook look;
    look.panelName = QStringLiteral("Picture2");
    const QList<QPushButton*> buttons = frame.addCommandBar(
        {{QStringLiteral("cmdNew"), formtext::kNew, QString()},
         {QStringLiteral("cmdEdit"), formtext::kEdit, QStringLiteral("Click to EDIT an existing record")},
         {QStringLiteral("cmdDelete"), formtext::kDelete, QString()},
         {QStringLiteral("cmdSave"), formtext::kSave, QStringLiteral("Click to SAVE the record")},
         {QStringLiteral("cmdCancel"), formtext::kCancel, QStringLiteral("Click to CANCEL the entry")}},
        look);
    cmdNew = buttons[0];
    cmdEdit = buttons[1];
    cmdDelete = buttons[2];
    cmdSave = buttons[3];
    cmdCancel = buttons[4];

    // One character per button, in the order New, Edit, Delete, Save, Cancel: "01000" offers Edit
    // while viewing, "00011" offers Save and Cancel while entering.
    m_guard = boardwindow::makeGuard(this, buttons, QStringLiteral("01000"), QStringLiteral("00011"));
    // Read again after a refused save: the applications waiting now, in viewing.
    m_guard->setReload([this] {
        // The open remark is hidden without being committed, and the ticks and remarks entered so
        // far go with the old rows. An empty result brings no message here.
        txtHidden->hide();
        m_recorded.clear();
        boardwindow::search(msfGrid, lblOtherLocations, list(), false);
        m_guard->setMode(EditMode::Viewing);
    });

    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

bool frmMBSub::editing() const
{
    return m_guard->mode() == EditMode::Editing;
}

void frmMBSub::commitRemark()
{
    if (editing() && txtHidden->isVisible())
        CommitCellEditor(msfGrid, txtHidden);
}

PendingList frmMBSub::list() const
{
    return optBoard->isChecked() ? PendingList::BoardSubmission : PendingList::ManagementSubmission;
}

void frmMBSub::clearShown()
{
    txtHidden->hide();
    m_recorded.clear();
    boardwindow::clearGrid(msfGrid);
    boardwindow::showOtherLocations(lblOtherLocations, list(), QString());
}

void frmMBSub::options_Click()
{
    // The rows shown were read for the body chosen before, while a save takes the body from the
    // option at that moment. Left standing, they would be submitted to the wrong one.
    clearShown();
}

void frmMBSub::cmdSearch_Click()
{
    txtHidden->hide();
    // Keys from the former list must go: an application submitted to the Management can later wait
    // for the Board under the same key, and a leftover key would make its tick count for nothing.
    m_recorded.clear();
    boardwindow::search(msfGrid, lblOtherLocations, list());
}

void frmMBSub::cmdEdit_Click()
{
    if (msfGrid->rows() <= 1)
        return;
    m_guard->setMode(EditMode::Editing);
}

void frmMBSub::msfGrid_Click()
{
    if (!editing() || msfGrid->col() != kSelectedCol || msfGrid->row() < 1)
        return;
    const int r = msfGrid->row();
    // "Y" becomes "N"; anything else, the initial empty cell included, becomes "Y".
    msfGrid->setTextMatrix(r, kSelectedCol,
                           msfGrid->textMatrix(r, kSelectedCol).trimmed() == QLatin1String("Y")
                               ? QStringLiteral("N")
                               : QStringLiteral("Y"));
}

void frmMBSub::cmdSave_Click()
{
    // The last remark may still be in the editor, so it is put into the grid before the rows are
    // read.
    commitRemark();
    QList<SubmissionRow> rows;
    for (int r = 1; r < msfGrid->rows(); ++r) {
        SubmissionRow row;
        row.key = boardwindow::rowKey(msfGrid, r);
        row.refNo = msfGrid->textMatrix(r, 1).trimmed();
        row.remark = msfGrid->textMatrix(r, kRemarkCol);
        // A row submitted by an earlier save still shows its "Y". Its application has left the
        // status the list showed, so sending it again would make the store refuse the whole save.
        row.selected = msfGrid->textMatrix(r, kSelectedCol).trimmed() == QLatin1String("Y") &&
                       !m_recorded.contains({row.key.ctrId, row.key.regProcId});
        rows << row;
    }
    // A refusal because another user submitted a ticked application first is one box that offers
    // to list the applications again.
    m_guard->runWrite([&] {
        SubmissionStore store(cnVEK(), gstrLocCode, gstrUserId);
        DbError e;
        const BoardSaveOutcome outcome =
            store.save(optBoard->isChecked() ? MeetingBody::Board : MeetingBody::Management,
                       DtpFmDate->date(), rows, QDateTime::currentDateTime(), &e);
        if (!boardwindow::report(outcome, e, xtext::board::kOtherLocationSubmission))
            return false;
        // A row the save left out as another location's is not this location's to submit: it leaves
        // the grid, and the line, read again, counts it where it waits.
        for (int r = msfGrid->rows() - 1; r >= 1; --r) {
            // Unticked rows were added to `rows` as well, so grid row r matches entry r - 1. Going
            // from the bottom up keeps that true after a removal: taking out row 3 leaves rows 2
            // and 1 where they were.
            const SubmissionRow& row = rows.at(r - 1);
            if (!row.selected)
                continue;
            // The outcome names applications by reference, hence the match on `refNo`. The other
            // ticked rows were written; they stay visible and are remembered as submitted.
            if (outcome.otherLocation.contains(row.refNo))
                msfGrid->removeItem(r);
            else
                m_recorded.append({row.key.ctrId, row.key.regProcId});
        }
        txtHidden->hide();
        m_guard->setMode(EditMode::Viewing);
        boardwindow::refreshOtherLocations(lblOtherLocations, list());
        return true;
    });
}

void frmMBSub::cmdCancel_Click()
{
    // The mode changes before the grid is emptied, so a cell signal raised by the clearing finds
    // editing() false and commits no remark.
    m_guard->setMode(EditMode::Viewing);
    clearShown();
}

} // namespace vek
