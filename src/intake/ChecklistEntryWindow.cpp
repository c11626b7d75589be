/*
 * Lets a user find an application by its reference number, answer its checklist lines in a grid,
 * save them and print a shortfall letter from them. The constructor builds the reference row, and
 * buildLower adds the grid, remarks and buttons and ends in the viewing state. m_app holds the
 * bound application: a search fills it through bind, and saving, cancelling and printing all work
 * from it. The window is either viewing or editing, and setViewing and setEditing switch m_editing
 * together with the buttons. Edit searches again before it starts editing; a successful save or a
 * cancel goes back to viewing.
 */
#include "ChecklistEntryWindow.h"
#include "platform/db/KeyRule.h"
#include "platform/ui/KeyText.h"
#include "platform/ui/TextBoxes.h"

#include "platform/ui/EditGuard.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/WaitCursor.h"
#include "shell/ComMod.h"
#include "shell/FoundAgain.h"
#include "shell/GridEditors.h"
#include "shell/ReportControl.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vek {

// Builds only the upper part. m_frame stays alive afterwards because buildLower still needs it for
// the command bar and the final size, so buildLower has to follow before the window is used.
ChecklistEntryWindow::ChecklistEntryWindow(const QString& name, const QString& caption, int widthTwips,
                                           int heightTwips, QWidget* parent)
    : QWidget(parent)
{
    m_frame = std::make_unique<FormFrame>(this, name, caption, FormFrame::Style::Child);
    m_frame->setOuterMargins({}, 4);
    lblHeading = m_frame->addHeading(QStringLiteral("lblHeading"), caption, QStringLiteral("picHeading"));
    m_body = m_frame->addBody({8, 4, 8, 0}, 6);

    auto* reference = new QHBoxLayout;
    auto* refLabel = new QLabel(QStringLiteral("Reference No. :"), this);
    txtRefNo = new QLineEdit(this);
    txtRefNo->setObjectName(QStringLiteral("txtRefNo"));
    txtRefNo->setToolTip(QStringLiteral("Enter the Reference No."));
    txtRefNo->setMinimumWidth(twips(2175));
    fitReferenceBox(txtRefNo);
    keyBox(txtRefNo, keytext::kReference);
    refLabel->setBuddy(txtRefNo);
    cmdSearch = new QPushButton(this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setIcon(searchIcon());
    cmdSearch->setToolTip(QStringLiteral("Search the Reference No."));
    cmdSearch->setAutoDefault(false);
    auto* firmLabel = new QLabel(QStringLiteral("&Name of the Firm :"), this);
    txtFirmName = new QLineEdit(this);
    txtFirmName->setObjectName(QStringLiteral("txtFirmName"));
    txtFirmName->setToolTip(QStringLiteral("Name of the Firm"));
    txtFirmName->setReadOnly(true);
    greyWhenReadOnly(txtFirmName);
    firmLabel->setBuddy(txtFirmName);
    reference->addWidget(refLabel);
    reference->addWidget(txtRefNo);
    reference->addWidget(cmdSearch);
    reference->addSpacing(twips(300));
    reference->addWidget(firmLabel);
    reference->addWidget(txtFirmName, 1);
    m_body->addLayout(reference);

    // Left empty here but already placed in the body, so that whatever is put into it later
    // appears between the reference row and the answer grid.
    m_particulars = new QGridLayout;
    m_particulars->setHorizontalSpacing(6);
    m_body->addLayout(m_particulars);

    // Only remembered at this point: the size is applied at the end of buildLower, once the layout
    // holds all its widgets.
    m_size = QSize(widthTwips, heightTwips);
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(txtRefNo, &QLineEdit::returnPressed, this, [this] { cmdSearch_Click(); });
}

// Completes the window and may run only once, since it releases m_frame at its end. The items of
// hiddenColumns go to the answer grid's setup, and withReferee adds a seventh button.
void ChecklistEntryWindow::buildLower(const QStringList& hiddenColumns, bool withReferee)
{
    msfGrid = new FlexGrid(this);
    msfGrid->setObjectName(QStringLiteral("msfGrid"));
    msfGrid->setToolTip(QStringLiteral("Click Edit to Change"));
    m_body->addWidget(msfGrid, 1);
    txtHidden = CreateTextEditor(this, QStringLiteral("txtHidden"));
    dtpHidden = CreateDateEditor(this, QStringLiteral("dtpHidden"));
    dtpHidden->setToolTip(QStringLiteral("Enter the Date of Submission"));
    // The grid gets a callback rather than a flag, so it sees the window's current state each time
    // it asks whether editing is on.
    m_answers = new ChecklistAnswerGrid(
        msfGrid, dtpHidden, txtHidden, [this] { return isEditing(); }, this);
    m_answers->setup(hiddenColumns);

    auto* remarks = new QHBoxLayout;
    auto* remarksLabel = new QLabel(QStringLiteral("&Remarks : "), this);
    txtRemarks = new QPlainTextEdit(this);
    txtRemarks->setObjectName(QStringLiteral("txtRemarks"));
    txtRemarks->setToolTip(QStringLiteral("Remarks (not stored)"));
    txtRemarks->setFixedHeight(twips(600, txtRemarks->font()));
    remarksLabel->setBuddy(txtRemarks);
    remarks->addWidget(remarksLabel, 0, Qt::AlignTop);
    remarks->addWidget(txtRemarks, 1);
    m_body->addLayout(remarks);

    FormFrame::BarLook look;
    look.panelName = QStringLiteral("picButtons");
    look.minButton = twips(855, 495);
    look.fillWidth = false;
    look.centred = true;
    QList<Command> commands{
        {QStringLiteral("cmdNew"), formtext::kNew, QStringLiteral("Click to Add a new Record")},
        {QStringLiteral("cmdEdit"), formtext::kEdit, QStringLiteral("Edit an existing record")},
        {QStringLiteral("cmdDelete"), formtext::kDelete, QStringLiteral("Click to Delete the Record")},
        {QStringLiteral("cmdSave"), formtext::kSave, QStringLiteral("Save record")},
        {QStringLiteral("cmdCancel"), formtext::kCancel, QStringLiteral("Cancel the entry")},
        {QStringLiteral("cmdGenerate"), QStringLiteral("&Generate Letter"),
         QStringLiteral("Click to generate the Letter")}};
    // Appended last so that the positions 0 to 5 read below stay the same with or without this
    // button. A command inserted earlier in the list would shift them and bind the members to the
    // wrong buttons.
    if (withReferee)
        commands << Command{QStringLiteral("cmdRefFrm"), QStringLiteral("&Print Referee Form"),
                            QStringLiteral("Click to print the Referee Form")};
    const QList<QPushButton*> buttons = m_frame->addCommandBar(commands, look);
    cmdNew = buttons.at(0);
    cmdEdit = buttons.at(1);
    cmdDelete = buttons.at(2);
    cmdSave = buttons.at(3);
    cmdCancel = buttons.at(4);
    cmdGenerate = buttons.at(5);
    if (withReferee)
        buttons.at(6)->setEnabled(false);
    connect(cmdEdit, &QPushButton::clicked, this, &ChecklistEntryWindow::cmdEdit_Click);
    connect(cmdSave, &QPushButton::clicked, this, &ChecklistEntryWindow::cmdSave_Click);
    // While Save is enabled the close box is refused: answers not saved are never dropped unasked.
    m_guard = new EditGuard(this);
    m_guard->setSaveButton(cmdSave);
    // Reading again after a save another user's save refused: the bound application where it is
    // now (its reference, its codes and its lines as stored), or nothing where it is gone.
    m_guard->setReload([this] { readStoredAgain(); });
    connect(cmdCancel, &QPushButton::clicked, this, &ChecklistEntryWindow::cmdCancel_Click);
    connect(cmdGenerate, &QPushButton::clicked, this, &ChecklistEntryWindow::cmdGenerate_Click);
    // The size the design gives, or what the layout needs when that is more.
    m_frame->setSizeTwips(m_size.width(), m_size.height());
    // The frame is needed only while building. From here on m_frame is null, so nothing may be
    // added through it.
    m_frame.reset();
    setViewing();
}

ChecklistEntryWindow::~ChecklistEntryWindow() = default;

bool ChecklistEntryWindow::isEditing() const
{
    return m_editing;
}

// Also the first state of a new window, as buildLower ends with it. It leaves the bound
// application and the grid's rows alone; callers that need fresh data read it themselves.
void ChecklistEntryWindow::setViewing()
{
    m_editing = false;
    if (m_answers)
        m_answers->hideEditors();
    txtRefNo->setReadOnly(false);
    cmdSearch->setEnabled(true);
    cmdNew->setEnabled(false);
    cmdEdit->setEnabled(true);
    cmdDelete->setEnabled(false);
    cmdSave->setEnabled(false);
    cmdCancel->setEnabled(false);
    cmdGenerate->setEnabled(true);
}

// The reference box and the search are locked so that the bound application cannot change under
// the answers being edited. Generate Letter is not switched off here; its handler refuses with a
// message instead.
void ChecklistEntryWindow::setEditing()
{
    m_editing = true;
    txtRefNo->setReadOnly(true);
    cmdSearch->setEnabled(false);
    cmdEdit->setEnabled(false);
    cmdSave->setEnabled(true);
    cmdCancel->setEnabled(true);
}

// Replaces the bound application and everything shown for it. m_app is set before loadItems, which
// takes no argument, is called. The grid's enabled state is left to the caller.
void ChecklistEntryWindow::bind(const ChecklistApplication& app)
{
    m_app = app;
    txtRefNo->setText(app.refNo);
    txtFirmName->setText(app.firmName);
    showParticulars(app);
    loadItems();
}

void ChecklistEntryWindow::clearApplication()
{
    m_app.reset();
    txtRefNo->clear();
    txtFirmName->clear();
    clearParticulars();
    m_answers->clearRows();
    // With no application bound the grid stays disabled until a search or a fresh read binds one
    // and enables it again.
    msfGrid->setEnabled(false);
}

void ChecklistEntryWindow::readStoredAgain()
{
    m_answers->hideEditors();
    setViewing();
    // The remarks are never stored: what was typed there goes with the rest.
    txtRemarks->clear();
    if (!m_app) {
        clearApplication();
        return;
    }
    // A copy, because bind and clearApplication both replace or empty m_app while these keys are
    // still needed. The first callback below holds it by reference, so it must run before this
    // function returns.
    const ChecklistApplication was = *m_app;
    showApplicationAgain(
        {was.locCode, was.ctrId, was.serial, was.refNo}, entrytext::kSystemTitle,
        [this, &was](const ApplicationStoredNow&) {
            DbError e;
            const std::optional<ChecklistApplication> now =
                findApplicationByKey(cnVEK(), was.locCode, was.ctrId, was.serial, &e);
            // Nothing without an error means the application is gone, so only a real read error
            // gets a box. Either way the callback returns false and binds nothing.
            if (!now) {
                if (e)
                    ShowDbError(e);
                return false;
            }
            WaitCursor wait;
            bind(*now);
            msfGrid->setEnabled(true);
            return true;
        },
        [this] { clearApplication(); });
}

// Returns true only when an application was found and bound, which is what lets cmdEdit_Click go
// on.
bool ChecklistEntryWindow::cmdSearch_Click()
{
    // Disabling the button is not enough: Enter in the read-only reference box also leads here,
    // and a search now would replace the answers being edited.
    if (isEditing())
        return false;
    DbError e;
    const std::optional<ChecklistApplication> app =
        findApplicationByRef(cnVEK(), gstrLocCode, txtRefNo->text().trimmed(), &e);
    // Checked before the empty result, because a failed read also returns nothing and would
    // otherwise be reported as a reference not found.
    if (e) {
        ShowDbError(e);
        return false;
    }
    if (!app) {
        MsgBox(entrytext::kNotFound, vb::Critical, entrytext::kSystemTitle);
        // Puts back the reference of the application still bound, so the box and the rest of the
        // window agree. If nothing is bound the box is emptied.
        txtRefNo->setText(m_app ? m_app->refNo : QString());
        txtRefNo->setFocus();
        return false;
    }
    WaitCursor wait;
    bind(*app);
    msfGrid->setEnabled(true);
    return true;
}

void ChecklistEntryWindow::cmdEdit_Click()
{
    // The search runs again even when an application is already shown, so editing starts from what
    // is stored now and for the reference now in the box. If it fails, the window stays in
    // viewing.
    if (isEditing() || !cmdSearch_Click())
        return;
    setEditing();
    if (gridEditable())
        msfGrid->setEnabled(true);
}

void ChecklistEntryWindow::cmdSave_Click()
{
    if (!isEditing() || !m_app)
        return;
    // A failed validation leaves the window editing with the answers untouched, so they can be
    // corrected and saved again.
    if (!m_answers->ValidateChecklistEntry())
        return;
    const bool noItems = m_answers->lines().isEmpty();
    // Through the guard: a refusal because another user saved first is one box with its question.
    const bool saved = m_guard->runWrite([this] {
        DbError e;
        if (saveLines(&e))
            return true;
        ShowDbError(e);
        return false;
    });
    if (!saved)
        return;
    setViewing();
    txtRefNo->setText(m_app->refNo);
    // savedWithoutItems is asked only when the checklist had no lines, and an empty text from it
    // falls back to the ordinary saved message.
    if (const QString told = noItems ? savedWithoutItems() : QString(); !told.isEmpty())
        MsgBox(told, vb::Exclamation);
    else
        MsgBox(entrytext::kSaved, vb::Information);
    // A save of lines kept by the application's key lands over another user's rename of its
    // reference: the window then shows it under the reference it carries now, and says so.
    DbError e;
    // Looked up by location, contractor id and serial, so a renamed application is still found. If
    // m_app carries A1 and the stored row now carries B2, the keys differ and the window reads
    // again. A failure here only shows its error; the save already stands.
    const std::optional<ApplicationStoredNow> now =
        applicationStoredNow(cnVEK(), {m_app->locCode, m_app->ctrId, m_app->serial, m_app->refNo}, &e);
    if (e)
        ShowDbError(e);
    else if (!now || referenceKey(now->refNo) != referenceKey(m_app->refNo))
        readStoredAgain();
}

void ChecklistEntryWindow::cmdCancel_Click()
{
    if (!isEditing())
        return;
    // The bound application as stored, where it is now: another user may have renamed or removed it
    // since the window read it (a save refused for that leaves the window editing).
    readStoredAgain();
}

void ChecklistEntryWindow::cmdGenerate_Click()
{
    // Starting from NoLines gives a window with no bound application the same message as a
    // checklist without stored lines. An empty state after the call means the read failed.
    std::optional<LetterState> state = LetterState::NoLines;
    DbError e;
    if (m_app)
        state = letterState(cnVEK(), scope(), &e);
    if (!state) {
        MsgBox(entrytext::kLetterFailed, vb::Critical, entrytext::kSystemTitle);
        return;
    }
    if (*state == LetterState::NoLines) {
        MsgBox(entrytext::kNoLines, vb::Critical, entrytext::kSystemTitle);
        return;
    }
    if (*state == LetterState::NoShortfalls) {
        MsgBox(entrytext::kNoShortfalls, vb::Critical, entrytext::kSystemTitle);
        return;
    }
    // Asked after the stored lines were looked at, so while editing, a checklist without lines or
    // shortfalls gets that message first. The letter is selected from stored data, so answers
    // still being edited would not be in it.
    if (isEditing()) {
        MsgBox(entrytext::kSaveFirst, vb::Critical, entrytext::kSystemTitle);
        return;
    }
    const LetterRequest request = letter();
    crptVekReg& report = mainReportControl();
    report.ReportConnect = cnVEK().dataSource().toString();
    report.ReportFlag = true;
    report.ReportFile = QString();
    report.ReportFormula(1) = request.datePrint;
    report.ReportFile = reportTemplatePath(request.templateFile);
    report.ApplySelection(request.selection);
    report.ReportDestination = crptVekReg::Window;
    report.ReportWindowState = 2;
    if (!report.RunReport(&e))
        MsgBox(entrytext::kLetterFailed, vb::Critical, entrytext::kSystemTitle);
}

} // namespace vek
