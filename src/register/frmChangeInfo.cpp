/*
 * Finds one application by its reference number, shows its contractor data and saves changes to
 * it, which can also give it a new reference. m_bound is the shared state: the record last read,
 * with its key, save path and copies as read, which editing, checking and saving all rely on.
 * setEditing switches between viewing, with the search controls live, and editing, with the fields
 * live. Control runs from search to edit to save, and a successful save searches again under the
 * resulting reference. Cancel and the guard's reload return to the stored record through
 * showBoundAsStored.
 */
#include "frmChangeInfo.h"
#include "platform/db/KeyRule.h"
#include "platform/ui/KeyText.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TextBoxes.h"

#include "platform/ui/DataCombo.h"
#include "platform/ui/EditGuard.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/WaitCursor.h"
#include "shell/ApplicationLock.h"
#include "shell/ComMod.h"
#include "shell/FoundAgain.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"
#include "shell/clsLOV.h"
#include "shell/frmLOV.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyle>
#include <QVBoxLayout>

namespace vek {

namespace {

// Returns the pointer with its own type, so a widget can be created, named and assigned in one
// expression. The object name matters beyond styling: ValidateBasicInfo finds the control to focus
// by it.
template <typename T> T* named(T* widget, const char* name, const QString& tip = {})
{
    widget->setObjectName(QLatin1String(name));
    if (!tip.isEmpty())
        widget->setToolTip(tip);
    widget->setFont(formFont());
    return widget;
}

// Turns rows of id and text into the pairs of text and id that the combos take, so each query must
// select the id first. A failed query is reported and gives an empty list, and the dialog still
// opens.
QList<QPair<QString, QVariant>> codeItems(const QString& sql)
{
    QList<QPair<QString, QVariant>> items;
    QSqlQuery q(cnVEK().database());
    DbError e;
    if (!cnVEK().exec(q, sql, {}, &e)) {
        ShowDbError(e);
        return items;
    }
    while (q.next())
        items.append({q.value(1).toString().trimmed(), q.value(0).toLongLong()});
    return items;
}

// A null or non-numeric value converts to 0, which this dialog treats as nothing chosen.
qint64 chosenId(const DataCombo* combo)
{
    return combo->boundValue().toLongLong();
}

} // namespace

frmChangeInfo::frmChangeInfo(QWidget* owner) : QDialog(owner)
{
    FormFrame frame(this, QStringLiteral("frmChangeInfo"), changeinfo::kCaption, FormFrame::Style::Dialog);
    Label1 = frame.addHeading(QStringLiteral("Label1"), changeinfo::kCaption, QStringLiteral("Picture1"));
    QVBoxLayout* body = frame.addBody(QMargins(8, 8, 8, 4), 8);

    auto* refRow = new QHBoxLayout;
    Label4 = named(new QLabel(QStringLiteral("Reference No. :"), this), "Label4");
    txtRefNo = named(new QLineEdit(this), "txtRefNo",
                     QStringLiteral("Enter The Application ID or search for it using the search button"));
    fitReferenceBox(txtRefNo);
    keyBox(txtRefNo, keytext::kReference);
    cmdList = named(new QPushButton(this), "cmdList", QStringLiteral("Click to Select the Reference No."));
    cmdList->setIcon(pickListIcon());
    setButtonSize(cmdList, QSize(24, 22));
    cmdSearch = named(new QPushButton(this), "cmdSearch", QStringLiteral("Click to Search"));
    cmdSearch->setIcon(searchIcon());
    setButtonSize(cmdSearch, QSize(30, 22));
    // Buttons in a QDialog are auto-default, so Enter in a text field could otherwise press one of
    // these two.
    for (QPushButton* b : {cmdList, cmdSearch})
        b->setAutoDefault(false);
    Label4->setBuddy(txtRefNo);
    refRow->addWidget(Label4);
    refRow->addWidget(txtRefNo, 1);
    refRow->addWidget(cmdList);
    refRow->addWidget(cmdSearch);
    refRow->addStretch(1);
    body->addLayout(refRow);

    framChgCtrInfo = named(new QGroupBox(QStringLiteral("Contractors Information"), this), "framChgCtrInfo");
    framChgCtrInfo->setStyleSheet(QStringLiteral("QGroupBox { color: red; }"));
    buildFields(framChgCtrInfo);
    body->addWidget(framChgCtrInfo, 1);

    FormFrame::BarLook look;
    look.panelName = QStringLiteral("Picture2");
    look.fillWidth = false;
    look.centred = true;
    look.minButton = QSize(57, 33);
    // The pointers are filled in the order of the entries. setEditing and the connections below
    // use them, so the bar has to exist first.
    frame.addCommandBar(
        {{QStringLiteral("cmdEdit"), formtext::kEdit, QStringLiteral("Click to Edit the record")},
         {QStringLiteral("cmdSave"), formtext::kSave, QStringLiteral("Click to Save the record")},
         {QStringLiteral("cmdCancel"), formtext::kCancel, QStringLiteral("Click to Cancel the entry")}},
        look, {&cmdEdit, &cmdSave, &cmdCancel});
    frame.setClientSizeTwips(5910, 5490);
    frame.centre();

    fillCombos();
    // Needs the fields and the command buttons to exist. With nothing bound yet, the dialog starts
    // in viewing with the registration number disabled.
    setEditing(false);

    connect(cmdList, &QPushButton::clicked, this, &frmChangeInfo::cmdList_Click);
    connect(cmdSearch, &QPushButton::clicked, this, &frmChangeInfo::cmdSearch_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmChangeInfo::cmdEdit_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmChangeInfo::cmdSave_Click);
    // While Save is enabled the close box and Esc are refused: nothing typed is dropped unasked.
    m_guard = new EditGuard(this);
    m_guard->setSaveButton(cmdSave);
    // Read again after a refused save: the bound application as stored, in viewing.
    m_guard->setReload([this] { cmdCancel_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &frmChangeInfo::cmdCancel_Click);
}

void frmChangeInfo::buildFields(QGroupBox* frame)
{
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(8, 12, 8, 8);
    grid->setVerticalSpacing(10);
    const auto label = [frame](const char* name, const QString& text) {
        return named(new QLabel(text, frame), name);
    };
    Label10 = label("Label10", QStringLiteral("Name :"));
    txtChgName = named(new QLineEdit(frame), "txtChgName");
    Label6 = label("Label6", QStringLiteral("Reg.No. :"));
    txtChgRegNo = named(new QLineEdit(frame), "txtChgRegNo");
    fitReferenceBox(txtChgRegNo);
    keyBox(txtChgRegNo, keytext::kRegistrationNumber);
    Label11 = label("Label11", QStringLiteral("Appr. Date :"));
    dtpAppDate = named(new DateBox(QStringLiteral("dd/MM/yyyy"), frame), "dtpAppDate");
    Label12 = label("Label12", QStringLiteral("Appl.Class :"));
    dcbCntrctClassApp =
        named(new DataCombo(frame), "dcbCntrctClassApp", QStringLiteral("Choose the Contractor Class"));
    Label13 = label("Label13", QStringLiteral("Appr.Class :"));
    dcbClassApprove =
        named(new DataCombo(frame), "dcbClassApprove", QStringLiteral("Choose the Contractor Class"));
    Label14 = label("Label14", QStringLiteral("Category :"));
    dcbCntrctCat =
        named(new DataCombo(frame), "dcbCntrctCat", QStringLiteral("Choose the Contractor Category"));
    // Keeps the registration number as it was read, while the visible box may be edited; the save
    // sends it as oldRegNo.
    txtHid = named(new QLineEdit(frame), "txtHid");
    txtHid->setVisible(false);

    // Widths in twips as designed: name 4455, number 2655, date 1335, classes 2055, category 2415.
    const std::pair<QLabel*, QWidget*> rows[] = {{Label10, txtChgName},      {Label6, txtChgRegNo},
                                                 {Label11, dtpAppDate},      {Label12, dcbCntrctClassApp},
                                                 {Label13, dcbClassApprove}, {Label14, dcbCntrctCat}};
    // Entry r belongs to rows[r], so both lists must keep the same order. A twip is 1/1440 inch,
    // which makes 4455 about 3.1 inches.
    const int widths[] = {4455, 2655, 1335, 2055, 2055, 2415};
    for (int r = 0; r < 6; ++r) {
        rows[r].first->setBuddy(rows[r].second);
        grid->addWidget(rows[r].first, r, 0);
        setFieldWidthTwips(rows[r].second, widths[r]);
        grid->addWidget(rows[r].second, r, 1, Qt::AlignLeft);
    }
    grid->setColumnStretch(1, 1);
    // The empty row below the last field takes the spare height and keeps rows 0 to 5 together at
    // the top.
    grid->setRowStretch(6, 1);
}

void frmChangeInfo::fillCombos()
{
    // One query serves both class combos. The lists offer active codes; showCode adds a record's
    // own inactive code when it is needed.
    const auto classes = codeItems(QStringLiteral(
        "SELECT npClassId, vClassDesc FROM regContrClass WHERE bActive = 'Y' ORDER BY npClassId"));
    dcbCntrctClassApp->setItems(classes);
    dcbClassApprove->setItems(classes);
    dcbCntrctCat->setItems(codeItems(QStringLiteral(
        "SELECT npCategoryId, vCatDesc FROM regContrCat WHERE cActive = 'Y' ORDER BY npCategoryId")));
    for (DataCombo* c : {dcbCntrctClassApp, dcbClassApprove, dcbCntrctCat})
        c->clearChoice();
}

void frmChangeInfo::showCode(DataCombo* combo, const QString& table, const QString& idColumn,
                             const QString& textColumn, qint64 id)
{
    // 0 means the record has no such code, so the combo must not keep the choice of the record
    // shown before.
    if (id == 0) {
        combo->clearChoice();
        return;
    }
    // False means the id is not in the list. If class 7 has been retired, the first bind fails,
    // its text is looked up and added with id 7, and the second bind selects it.
    if (combo->setBoundValue(id))
        return;
    // A stored code that is no longer active is still shown, and kept, as the record's own.
    combo->addItem(LookupTextById(table, textColumn, idColumn, id).trimmed(), id);
    combo->setBoundValue(id);
}

void frmChangeInfo::setEditing(bool editing)
{
    // The search controls are off while editing, so the record in m_bound cannot be swapped under
    // the fields being changed.
    txtRefNo->setEnabled(!editing);
    cmdList->setEnabled(!editing);
    cmdSearch->setEnabled(!editing);
    // A disabled group box keeps its children disabled whatever their own setting, so the
    // per-field choices below take effect in editing.
    framChgCtrInfo->setEnabled(editing);
    cmdEdit->setEnabled(!editing);
    cmdSave->setEnabled(editing);
    cmdCancel->setEnabled(editing);
    // When another type of application carries the reference, the applied class alone is saved.
    const bool classOnly = m_bound && m_bound->path == RenamePath::ClassOnly;
    // The applied class is left out of this list because it is the one field a class-only save
    // writes. The registration number is set again after the loop, since the loop alone would
    // enable it for an unregistered application too.
    for (QWidget* w :
         std::initializer_list<QWidget*>{txtChgName, txtChgRegNo, dtpAppDate, dcbClassApprove, dcbCntrctCat})
        w->setEnabled(!classOnly);
    // The registration number is the register's: an application not registered has none to change,
    // and its "-" is no field the save writes.
    txtChgRegNo->setEnabled(!classOnly && m_bound && m_bound->registered);
}

void frmChangeInfo::showRecord(const LoadedBasicInfo& info)
{
    txtChgName->setText(info.name);
    txtChgRegNo->setText(info.regNo);
    // The unedited copy must be refreshed with each record, or a save would name the old number of
    // another contractor.
    txtHid->setText(info.regNo);
    showCode(dcbCntrctClassApp, QStringLiteral("regContrClass"), QStringLiteral("npClassID"),
             QStringLiteral("vClassDesc"), info.classApplied);
    showCode(dcbCntrctCat, QStringLiteral("regContrCat"), QStringLiteral("npCategoryId"),
             QStringLiteral("vCatDesc"), info.category);
    if (info.registered) {
        showCode(dcbClassApprove, QStringLiteral("regContrClass"), QStringLiteral("npClassID"),
                 QStringLiteral("vClassDesc"), info.classApproved);
        // A registered record without a valid approval date shows today's date.
        dtpAppDate->setDate(info.approvalDate.isValid() ? info.approvalDate : QDate::currentDate());
    } else {
        // What is hidden holds nothing of the previous record.
        dcbClassApprove->clearChoice();
        dtpAppDate->setDate(QDate::currentDate());
    }
    // The visibility is also read back: ValidateBasicInfo and RenameReferenceNo take a hidden
    // approval date to mean not registered.
    for (QWidget* w : std::initializer_list<QWidget*>{dtpAppDate, dcbClassApprove, Label13, Label11})
        w->setVisible(info.registered);
}

void frmChangeInfo::cmdList_Click()
{
    const WaitCursor wait;
    txtRefNo->setFocus();
    DbError e;
    const QString sql = ChangeInfoStore::listSql();
    // Asked before the list opens, so that a database error and an empty result each get their own
    // message instead of an empty window.
    const bool any = LOVHasRows(cnVEK(), sql, {}, &e);
    if (e.isError()) {
        ShowDbError(e);
        return;
    }
    if (!any) {
        MsgBox(changeinfo::kNoData, vb::Critical, changeinfo::kTitle);
        return;
    }
    SetupLOV(sql, changeinfo::kListCaption, QStringLiteral("Ref.No."), QStringLiteral("Name"), 1500, 3000, 2,
             1);
    // The list is given the reference box to fill. A box that is still blank ends here; any other
    // text takes the same search as a typed reference.
    ShowLOV(this, txtRefNo);
    if (!txtRefNo->text().trimmed().isEmpty())
        cmdSearch_Click();
}

void frmChangeInfo::cmdSearch_Click()
{
    DbError e;
    QString refusal;
    // An empty result has three causes, told apart in this order: a database error in e, a refusal
    // with its own text, or simply no such application.
    const auto found = ChangeInfoStore(cnVEK()).search(txtRefNo->text(), &e, &refusal);
    if (e.isError()) {
        ShowDbError(e);
        // m_bound may still hold the previous record, so this flag is what tells cmdEdit_Click
        // that the last search failed.
        blnRecordFound = false;
        return;
    }
    if (!found) {
        MsgBox(refusal.isEmpty() ? changeinfo::kNotFound : refusal, vb::Critical, changeinfo::kTitle);
        blnRecordFound = false;
        // The bound record stays on screen, and its reference in the box.
        if (m_bound)
            txtRefNo->setText(m_bound->app.refNo);
        return;
    }
    // The stored form of the reference replaces the typed one, so a following Edit recognises the
    // box as the bound record.
    m_bound = found;
    txtRefNo->setText(found->app.refNo);
    showRecord(*found);
    blnRecordFound = true;
}

void frmChangeInfo::cmdEdit_Click()
{
    // The application the search showed stays the one edited, read again by its key whatever another
    // user did to its reference meanwhile; a reference typed since is searched.
    if (m_bound && referenceKey(txtRefNo->text()) == referenceKey(m_bound->app.refNo))
        showBoundAsStored();
    else
        cmdSearch_Click();
    // Checks the flag and not m_bound, which can survive a failed search; otherwise Edit would
    // open a record the user did not ask for. When the flag is set, m_bound is set too.
    if (!blnRecordFound)
        return;
    // Must come before setFocus, because a disabled field cannot take the focus.
    setEditing(true);
    (m_bound->path == RenamePath::ClassOnly ? static_cast<QWidget*>(dcbCntrctClassApp) : txtChgName)
        ->setFocus();
}

bool frmChangeInfo::ValidateBasicInfo()
{
    BasicInfoInput input;
    input.name = txtChgName->text();
    input.regNo = txtChgRegNo->text();
    // isHidden() reports what showRecord set on the field itself, whereas isVisible() would also
    // depend on whether the parent window is shown.
    input.registered = !dtpAppDate->isHidden();
    input.approvalDate = dtpAppDate->date();
    input.today = QDate::currentDate();
    input.category = chosenId(dcbCntrctCat);
    input.classApplied = chosenId(dcbCntrctClassApp);
    input.classApproved = chosenId(dcbClassApprove);
    if (m_bound && m_bound->path == RenamePath::ClassOnly) {
        // Only the applied class is saved: the other fields are not checked.
        if (input.classApplied != 0)
            return true;
        MsgBox(changeinfo::kNoClassApplied, vb::Critical, changeinfo::kTitle);
        dcbCntrctClassApp->setFocus();
        return false;
    }
    // An empty result means the input passed. Otherwise it carries the message and the object name
    // of the control at fault.
    const auto failure = checkBasicInfo(input);
    if (!failure)
        return true;
    MsgBox(failure->message, vb::Critical, changeinfo::kTitle);
    // A name that matches no child gives null, and the focus then stays where it is.
    if (auto* w = findChild<QWidget*>(failure->control))
        w->setFocus();
    return false;
}

void frmChangeInfo::cmdSave_Click()
{
    if (ValidateBasicInfo())
        RenameReferenceNo();
}

void frmChangeInfo::RenameReferenceNo()
{
    if (!m_bound)
        return;
    // The key, the path and the copies as read come from m_bound, the new values from the screen,
    // so the store receives both the state the user started from and the state wanted.
    BasicInfo info;
    info.app = m_bound->app;
    info.path = m_bound->path;
    info.name = txtChgName->text().trimmed();
    info.categoryId = chosenId(dcbCntrctCat);
    info.classAppliedId = chosenId(dcbCntrctClassApp);
    info.registered = !dtpAppDate->isHidden();
    info.classApprovedId = chosenId(dcbClassApprove);
    info.approvalDate = dtpAppDate->date();
    info.regNo = txtChgRegNo->text().trimmed();
    info.oldRegNo = txtHid->text().trimmed();
    info.appRead = m_bound->appRead;
    info.registerRead = m_bound->registerRead;
    info.profileRead = m_bound->profileRead;
    info.userId = gstrUserId.trimmed();
    info.now = GetServerDate();
    info.clerkLocation = gstrLocCode.trimmed();

    // The qualifier is needed: inside this method the plain name means the method itself and not
    // the store class.
    vek::RenameReferenceNo store(cnVEK());
    // Only the full path asks for a proposed reference and a confirmation; the other paths go
    // straight to the save.
    if (info.path == RenamePath::Full) {
        QString message;
        DbError e;
        // No value means the change cannot go on, either through a database error in e or for the
        // reason given in message.
        const auto proposed = store.proposedReference(info, &message, &e);
        if (!proposed) {
            if (e.isError())
                ShowDbError(e);
            else
                MsgBox(message, vb::Critical, changeinfo::kTitle);
            return;
        }
        const QString oldRef = info.app.refNo.trimmed();
        // The old reference is trimmed and case is ignored: a stored "ab/1 " against a proposed
        // "AB/1" is no rename, so the plain question is asked. "AB/1" against "AC/1" names both
        // references in the question.
        const bool renames = proposed->compare(oldRef, Qt::CaseInsensitive) != 0;
        const QString question =
            renames ? changeinfo::confirmRename(oldRef, *proposed) : changeinfo::kConfirm;
        // Any answer other than Yes returns with the fields still in editing and nothing written.
        if (MsgBox(question, vb::Question | vb::YesNo, changeinfo::kTitle) != vb::Yes)
            return;
    }
    // Declared outside the lambda because the new reference is needed after runWrite has returned.
    RenameResult result;
    // A refusal because another user saved first is one box that offers to read it again.
    const bool saved = m_guard->runWrite([&] {
        {
            // The inner block ends the wait cursor before a message box can open.
            const WaitCursor wait;
            result = store.save(info);
        }
        if (result.ok)
            return true;
        if (result.error.isError())
            ShowDbError(result.error);
        else
            MsgBox(result.message, vb::Critical, changeinfo::kTitle);
        // false tells the guard that the write failed, and the code below then skips the success
        // message and the new search.
        return false;
    });
    if (!saved)
        return;
    MsgBox(changeinfo::kChanged, vb::Information, changeinfo::kTitle);
    setEditing(false);
    // The save may have changed the reference, so the search uses the one it returned. Searching
    // again also renews the copies as read in m_bound, which a second edit would otherwise send in
    // their outdated form.
    txtRefNo->setText(result.newRefNo);
    cmdSearch_Click();
}

void frmChangeInfo::cmdCancel_Click()
{
    // The bound application as stored now, found by its key under the reference it carries now,
    // whatever the reference box was left holding.
    setEditing(false);
    // With nothing bound, the text in the reference box is all there is to go by.
    if (m_bound)
        showBoundAsStored();
    else
        cmdSearch_Click();
    // Comes last, since the box can take the focus only after setEditing(false) has enabled it.
    txtRefNo->setFocus();
}

void frmChangeInfo::showBoundAsStored()
{
    // A copy and not a reference, because the first callback replaces m_bound and the second one
    // empties it.
    const AppDetailKey was = m_bound->app;
    // The first callback reads the record again and reports whether it could be shown; the second
    // clears the dialog when the application is gone.
    const FoundAgain found = showApplicationAgain(
        {was.locCode, was.ctrId, was.regProcId, was.refNo}, changeinfo::kTitle,
        [&](const ApplicationStoredNow&) {
            DbError e;
            const auto stored = ChangeInfoStore(cnVEK()).reread(was, &e);
            // A reread without a result returns false either way, but a message appears only for a
            // database error.
            if (!stored) {
                if (e.isError())
                    ShowDbError(e);
                return false;
            }
            // Replaces the key and the copies as read together, so the next save starts from what
            // is stored now.
            m_bound = stored;
            txtRefNo->setText(stored->app.refNo);
            showRecord(*stored);
            blnRecordFound = true;
            return true;
        },
        [this] {
            // Removed meanwhile: nothing of it stays on the screen as if stored.
            m_bound.reset();
            blnRecordFound = false;
            txtRefNo->clear();
            for (QLineEdit* box : {txtChgName, txtChgRegNo, txtHid})
                box->clear();
            for (DataCombo* combo : {dcbCntrctClassApp, dcbClassApprove, dcbCntrctCat})
                combo->clearChoice();
            dtpAppDate->setDate(QDate::currentDate());
            // Runs after m_bound is emptied, so the path of the removed record no longer decides
            // which fields are enabled.
            setEditing(false);
        });
    // m_bound is kept for another try, but the cleared flag stops cmdEdit_Click from opening a
    // record that could not be read again.
    if (found == FoundAgain::Failed)
        blnRecordFound = false;
}

} // namespace vek
