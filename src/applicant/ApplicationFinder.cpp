/*
 * Keeps an application window's header controls and the application they bound in step while the
 * user picks, searches, edits, cancels or deletes. A pick or a click passes through askDiscard to
 * the window's search hook, which is expected to end in settleSearch; that binds the key, raises
 * the found flag and runs the window's loads. Loads and deletes go by the bound key and not by the
 * text in the box, so a refused search puts the bound reference back. The header row has to be
 * added before the boxes are touched, and the hooks set before a search can do anything.
 */
#include "ApplicationFinder.h"
#include "platform/db/KeyRule.h"
#include "platform/ui/TextBoxes.h"

#include "ApplicantDetailsStore.h"
#include "DetailSections.h"
#include "platform/ui/DetailGridView.h"
#include "platform/ui/KeyText.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/WaitCursor.h"
#include "shell/ComMod.h"
#include "shell/FoundAgain.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"
#include "shell/clsLOV.h"
#include "shell/frmLOV.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vek {

FinderList openApplicationsList(int refWidth)
{
    // The query text is fixed here for the connection's engine, but the location code is read when
    // the values are asked for, so a later change of gstrLocCode is followed.
    return {ApplicantDetailsStore::openApplicationsQuery(cnVEK().engine()),
            [] { return QVariantList{gstrLocCode}; }, refWidth};
}

ApplicationFinder::ApplicationFinder(QWidget* window, FinderTexts texts)
    : QObject(window), m_window(window), m_texts(std::move(texts))
{}

QHBoxLayout* ApplicationFinder::addHeaderRow(QVBoxLayout* body, const FinderLook& look)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(look.refLabel, m_window));
    txtRefNo = new QLineEdit(m_window);
    txtRefNo->setObjectName(QStringLiteral("txtRefNo"));
    txtRefNo->setToolTip(look.refTip);
    fitReferenceBox(txtRefNo);
    keyBox(txtRefNo, keytext::kReference);
    row->addWidget(txtRefNo);
    cmdList = new QPushButton(QStringLiteral("..."), m_window);
    cmdList->setObjectName(QStringLiteral("cmdList"));
    cmdList->setToolTip(QStringLiteral("Click to Select the Reference No."));
    cmdSearch = new QPushButton(QStringLiteral("Search"), m_window);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setToolTip(QStringLiteral("Click to Search"));
    for (QPushButton* b : {cmdList, cmdSearch}) {
        // An auto-default button in a dialog can be clicked by Enter pressed elsewhere; turning it
        // off keeps Enter from opening the list or starting a search.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    // The list button is as wide as its dots need (a square at least), not a full command's width;
    // the firm name takes what the row has left.
    cmdList->setFixedWidth(std::max(cmdList->sizeHint().height(), captionWidth(cmdList)));
    row->addSpacing(16);
    auto* firmLabel = new QLabel(QStringLiteral("&Name of the Firm :"), m_window);
    row->addWidget(firmLabel);
    txtFirmName = new QLineEdit(m_window);
    txtFirmName->setObjectName(QStringLiteral("txtFirmName"));
    txtFirmName->setToolTip(look.firmTip);
    txtFirmName->setReadOnly(true);
    greyWhenReadOnly(txtFirmName);
    firmLabel->setBuddy(txtFirmName);
    row->addWidget(txtFirmName, 1);
    body->addLayout(row);
    connect(cmdList, &QPushButton::clicked, this, &ApplicationFinder::pickAndSearch);
    connect(cmdSearch, &QPushButton::clicked, this, &ApplicationFinder::searchClicked);
    return row;
}

void ApplicationFinder::handControls(QLineEdit** refNo, QPushButton** list, QPushButton** search,
                                     QLineEdit** firmName) const
{
    *refNo = txtRefNo;
    *list = cmdList;
    *search = cmdSearch;
    *firmName = txtFirmName;
}

void ApplicationFinder::bind(const AppDetailKey& key)
{
    m_key = key;
    txtRefNo->setText(m_key.refNo);
}

void ApplicationFinder::refused()
{
    // The flag drops but m_key stays, so searchBound can still return to the application bound
    // before.
    m_found = false;
    showBound();
}

void ApplicationFinder::showBound()
{
    txtRefNo->setText(m_key.refNo);
}

void ApplicationFinder::clear()
{
    m_key = AppDetailKey();
    m_found = false;
    txtRefNo->clear();
    txtFirmName->clear();
}

bool ApplicationFinder::searchBound()
{
    if (!m_key.isValid())
        return false;
    bool searched = false;
    const FoundAgain found = showApplicationAgain(
        {m_key.locCode, m_key.ctrId, m_key.regProcId, m_key.refNo}, m_texts.title,
        [this, &searched](const ApplicationStoredNow& now) {
            // The key and the box take the present reference before the window's search runs,
            // because that search reads txtRefNo; after a rename it would otherwise look for the
            // old reference.
            m_key.refNo = now.refNo;
            m_key.applTypeId = now.applTypeId;
            showBound();
            // Set before m_search runs, so that a Failed result after the search was tried does
            // not start it a second time below.
            searched = true;
            return m_search && m_search();
        },
        [this] {
            // The finder drops its own key first, so the window's hook already finds nothing
            // bound.
            clear();
            if (m_clearing)
                m_clearing();
        });
    // Where it could not be looked for (the error told), the window reads it under the bound
    // reference, so that nothing typed stays on the screen as if stored.
    if (found == FoundAgain::Failed && !searched) {
        showBound();
        return m_search && m_search();
    }
    return found == FoundAgain::Same || found == FoundAgain::Renamed;
}

ApplicationFinder::Discard ApplicationFinder::askDiscard()
{
    if (!m_pending || !m_pending())
        return Discard::NothingPending;
    // An answer other than Yes counts as Kept, the side that loses nothing.
    return MsgBox(m_texts.discard, vb::YesNo | vb::Question, m_texts.title) == vb::Yes ? Discard::Discarded
                                                                                       : Discard::Kept;
}

void ApplicationFinder::searchDiscarding(Discard discard)
{
    // A missing hook and a successful search both end here; a refusal goes on.
    if (!m_search || m_search())
        return;
    // The refused search dropped nothing, yet the user let the changes go: the window shows the
    // bound application as stored rather than the changes under an application no longer found.
    if (discard == Discard::Discarded)
        searchBound();
}

void ApplicationFinder::pickAndSearch()
{
    txtRefNo->setFocus();
    {
        // The wait cursor lives for this block, so it is gone before ShowLOV waits for the user.
        WaitCursor wait;
        const QVariantList values = m_list.values ? m_list.values() : QVariantList();
        DbError e;
        const bool rows = LOVHasRows(cnVEK(), m_list.query, values, &e);
        // The error is tested before the row count, so a failed query is told as an error and not
        // as an empty list.
        if (e) {
            ShowDbError(e);
            return;
        }
        if (!rows) {
            MsgBox(m_texts.noData, vb::OKOnly | vb::Critical, m_texts.title);
            return;
        }
        SetupLOV(m_list.query, m_texts.listCaption, QStringLiteral("Ref.No."), QStringLiteral("Name"),
                 m_list.refWidth, 3000, 2, 1, values);
    }
    // ShowLOV writes the pick into txtRefNo, so the earlier text is saved for a No to the discard
    // question. It may be text typed but not yet searched, and so differ from the bound reference.
    const QString before = txtRefNo->text();
    // A cancelled list leaves the box as it was and changes nothing.
    if (!ShowLOV(m_window, txtRefNo) || txtRefNo->text().trimmed().isEmpty())
        return;
    const Discard discard = askDiscard();
    if (discard == Discard::Kept) {
        txtRefNo->setText(before);
        return;
    }
    searchDiscarding(discard);
}

void ApplicationFinder::searchClicked()
{
    const Discard discard = askDiscard();
    if (discard == Discard::Kept) {
        // The box may hold a reference typed but not searched; naming the bound application again
        // makes it agree with the changes still on screen.
        showBound();
        return;
    }
    searchDiscarding(discard);
}

bool ApplicationFinder::edit(EditGuard* guard,
                             const std::function<bool(const QString&, DbError*)>& atLocation,
                             const std::function<void()>& notFound, const QList<DetailGridSection*>& sections)
{
    DbError e;
    // The text in the box is checked here, not the bound key, so Edit can open another application
    // than the one bound so far.
    const bool exists = atLocation(txtRefNo->text(), &e);
    if (e) {
        ShowDbError(e);
        return false;
    }
    if (!exists) {
        notFound();
        txtRefNo->setFocus();
        return false;
    }
    // The guard is in Editing before the search runs, so whatever the search loads meets that
    // mode; setMode then settles the outcome either way.
    guard->setModeOnly(EditMode::Editing);
    if (!m_search || !m_search()) {
        guard->setMode(EditMode::Viewing);
        return false;
    }
    guard->setMode(EditMode::Editing);
    // A search that loads through loadSections ends with endEntry on its sections, so the cells
    // can be opened only after it.
    for (DetailGridSection* s : sections)
        s->model()->enterEditing();
    return true;
}

bool ApplicationFinder::settleSearch(const DbError& error, const AppDetailKey* found, const QString& notFound,
                                     const std::function<void()>& show)
{
    if (error) {
        ShowDbError(error);
        // A database error leaves m_found as it was, since it says nothing about the application,
        // whereas a search that ran and found nothing lowers it through refused().
        showBound();
        return false;
    }
    if (!found) {
        MsgBox(notFound, vb::OKOnly | vb::Critical, m_texts.title);
        refused();
        return false;
    }
    // The key and the flag are set before show() runs, because its loads go by key(). True means
    // bound, even if a load inside show() reported an error.
    bind(*found);
    m_found = true;
    show();
    return true;
}

void ApplicationFinder::loadSections(const QList<DetailGridSection*>& sections) const
{
    for (DetailGridSection* s : sections) {
        // The error is new for each section, so one failed load is reported and the remaining
        // sections still load.
        DbError e;
        if (!s->load(m_key, &e))
            ShowDbError(e);
        // Runs after a failed load as well, so that section is not left open for entry.
        s->model()->endEntry();
    }
}

bool ApplicationFinder::deleteBoundFile(const FileDelete& steps)
{
    // The bound application is the one deleted; the box names it while the user is asked.
    showBound();
    // The key is tested first, so `shown` is not called with an invalid one.
    if (!m_key.isValid() || !steps.shown(m_key)) {
        MsgBox(detailgridtext::kNoRecordsToDelete, vb::OKOnly | vb::Critical);
        return false;
    }
    if (MsgBox(detailgridtext::kConfirmDelete, vb::YesNo | vb::Question) != vb::Yes)
        return false;
    // Put in a lambda so that the edit guard can run it as a write, or this method can run it
    // directly when the window has no guard.
    const auto remove = [&] {
        DbError e;
        bool deleted = false;
        {
            // The inner block ends the wait cursor before a message box opens.
            WaitCursor wait;
            deleted = steps.remove(m_key, &e);
        }
        if (deleted)
            return true;
        if (e.kind == DbErrorKind::ForeignKey) {
            MsgBox(steps.relatedRecords, vb::OKOnly | vb::Critical);
            if (steps.related)
                steps.related();
        } else {
            ShowDbError(e);
        }
        return false;
    };
    // The window's edit guard asks whether to read again after a refusal over another user's save;
    // Yes reads the file as the window's Cancel does.
    EditGuard* guard = m_window->findChild<EditGuard*>(QString(), Qt::FindDirectChildrenOnly);
    if (!(guard ? guard->runWrite(remove, steps.related) : remove()))
        return false;
    // The reload comes before the message, so the window has been refreshed by the time the box
    // opens.
    if (steps.reload)
        steps.reload();
    MsgBox(steps.deleted, vb::OKOnly | vb::Information);
    return true;
}

void ApplicationFinder::wireSections(const QList<DetailGridSection*>& sections,
                                     std::function<EditMode()> mode, GridMenu* menu) const
{
    for (DetailGridSection* s : sections) {
        s->model()->setModeSource(mode);
        // The key source reads m_key through the finder at each call, so a later bind() reaches
        // the sections without wiring them again; the finder has to outlive its use.
        s->setKeySource(keySource());
        s->model()->setErrorReporter([](const DbError& e) { ShowDbError(e); });
        if (menu)
            menu->attach(s->view(), s->view()->objectName());
    }
}

void fitToText(QLineEdit* box, const QString& sample)
{
    // A line edit's size hint is seventeen 'x' wide plus its margins and frame.
    const QFontMetrics fm = box->fontMetrics();
    // Swaps the hint's seventeen 'x' for the sample and keeps the rest. With an 'x' 6 pixels wide
    // and a hint of 112, 10 remain for margins and frame, and a sample of 80 gives 90. A later
    // change of font is not followed.
    box->setFixedWidth(box->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x')) +
                       fm.horizontalAdvance(sample));
}

QList<Command> recordCommands(const QString& deleteTip)
{
    // The order counts: makeRecordGuard takes its buttons by position, index 3 as Save and index 4
    // as Cancel.
    return {{QStringLiteral("cmdNew"), formtext::kNew, QStringLiteral("Click to add a NEW record")},
            {QStringLiteral("cmdEdit"), formtext::kEdit, QStringLiteral("Click to EDIT an existing record")},
            {QStringLiteral("cmdDelete"), formtext::kDelete, deleteTip},
            {QStringLiteral("cmdSave"), formtext::kSave, QStringLiteral("Click to SAVE the record")},
            {QStringLiteral("cmdCancel"), formtext::kCancel, QStringLiteral("Click to CANCEL the entry")}};
}

EditGuard* makeRecordGuard(QWidget* window, const QList<QPushButton*>& nedsc, const QString& title,
                           EditGuard::Callbacks callbacks)
{
    auto* guard = new EditGuard(window);
    guard->setButtons(nedsc);
    // One digit stands for one button, in the order of `nedsc`.
    guard->setButtonStates(EditMode::Viewing, QStringLiteral("11100"));
    guard->setButtonStates(EditMode::Adding, QStringLiteral("00011"));
    guard->setButtonStates(EditMode::Editing, QStringLiteral("00011"));
    guard->setSaveButton(nedsc.value(3));
    guard->setCloseRefusal(editguardtext::kCloseRefused, title);
    guard->exempt(nedsc.value(4));
    guard->setCallbacks(std::move(callbacks));
    // Comes last, so the first mode is applied with the button states and callbacks already in
    // place.
    guard->setMode(EditMode::Viewing);
    return guard;
}

} // namespace vek
