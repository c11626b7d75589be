/*
 * Drives a dialog that finds an application by its reference, binds one of its persons and shows
 * that person's record and two grids for viewing, editing, saving or deleting. A search passes
 * what it finds to showApplication, which fills the serial list, sets m_person and calls
 * loadPerson, the common path for showing a person. m_app and m_person are the shared state, and
 * boundKey turns them into the key used to load, save and delete. EditGuard holds the mode and is
 * given validateAll, saveAll and cancelAll as callbacks. A subclass supplies the first tab through
 * virtual hooks and must call setUp first.
 */
#include "BiodataWindow.h"
#include "platform/db/KeyRule.h"
#include "platform/ui/TextBoxes.h"

#include "BiodataGrids.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/DetailGridView.h"
#include "platform/ui/EditGuard.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/WaitCursor.h"
#include "shell/ComMod.h"
#include "shell/FoundAgain.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"
#include "shell/clsLOV.h"
#include "shell/frmLOV.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>

namespace vek {

namespace t = xtext::biodata;

namespace {

// Auto-default is off because Enter in a QDialog could otherwise press such a button and open a
// pick list while the user is only finishing a typed value.
QPushButton* listButton(QWidget* parent, const QString& name, const QString& tip)
{
    auto* b = new QPushButton(QStringLiteral("..."), parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    setButtonSize(b, QSize(24, 0));
    return b;
}

} // namespace

BiodataWindow::BiodataWindow(const BiodataConfig& config, QWidget* parent)
    : QDialog(parent), m_config(config), m_store(cnVEK(), config.kind)
{}

BiodataWindow::~BiodataWindow() = default;

// Not run from the base constructor, because the pure virtual hooks could not reach the subclass
// there. The order matters: setUpGuard takes the buttons made by the command bar, and its mode
// handler uses the panes made by the tabs. resetRecord and applyMode come last because they touch
// controls from all the earlier steps.
void BiodataWindow::setUp()
{
    FormFrame frame(this, m_config.name, m_config.caption, FormFrame::Style::Dialog);
    Label1 = frame.addHeading(QStringLiteral("Label1"), m_config.heading, QStringLiteral("Picture1"));
    QVBoxLayout* body = frame.addBody(QMargins(8, 6, 8, 4), 6);
    buildHeader(body);
    buildTabs(body);
    buildCommandBar(frame);
    setUpGuard();
    frame.setClientSizeTwips(m_config.widthTwips, m_config.heightTwips);
    frame.centre();
    resetRecord();
    applyMode();
}

bool BiodataWindow::isEditing() const
{
    return m_guard && m_guard->isEntering();
}

void BiodataWindow::buildHeader(QVBoxLayout* body)
{
    auto* header = new QWidget(this);
    auto* grid = new QGridLayout(header);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    auto line = [this](const char* name, const char* tip, bool locked) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(QString::fromLatin1(tip));
        e->setReadOnly(locked);
        greyWhenReadOnly(e);
        return e;
    };
    txtRefNo = line("txtRefNo", "Enter the Reference No.", false);
    keyBox(txtRefNo, keytext::kReference);
    cmdListRef =
        listButton(this, QStringLiteral("cmdListRef"), QStringLiteral("Click to Select the Reference No."));
    cmdSearch = new QPushButton(searchIcon(), QString(), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setToolTip(QStringLiteral("Click to Search"));
    cmdSearch->setAutoDefault(false);
    setButtonSize(cmdSearch, QSize(30, 0));
    txtFirmName = line("txtFirmName", "Name of the Firm", true);
    txtFName = line("txtFName", "Shareholder/Partner Name", true);
    cmdList = listButton(this, QStringLiteral("cmdList"),
                         QStringLiteral("Click to select the Shareholders/Partners"));
    cmbCntrctId = new QComboBox(this);
    cmbCntrctId->setObjectName(QStringLiteral("cmbCntrctId"));
    cmbCntrctId->setToolTip(QStringLiteral("Choose the ShareHolder/Partner Reference No."));
    cmbCntrctId->setMinimumWidth(90);
    // The pick of the person pick list lands here; the user never types into it.
    txtHidden = line("txtHidden", "Shareholder Name", true);
    txtHidden->hide();

    auto* refLabel = new QLabel(QStringLiteral("Reference No. :"), this);
    refLabel->setBuddy(txtRefNo);
    auto* firmLabel = new QLabel(QStringLiteral("&Name of the Firm :"), this);
    firmLabel->setBuddy(txtFirmName);
    auto* nameLabel = new QLabel(QStringLiteral("Name:"), this);
    nameLabel->setBuddy(txtFName);
    auto* ref = new QHBoxLayout;
    ref->setSpacing(2);
    ref->addWidget(txtRefNo, 1);
    ref->addWidget(cmdListRef);
    ref->addWidget(cmdSearch);
    auto* name = new QHBoxLayout;
    name->setSpacing(2);
    name->addWidget(txtFName, 1);
    name->addWidget(cmdList);
    name->addSpacing(12);
    name->addWidget(cmbCntrctId);
    grid->addWidget(refLabel, 0, 0, Qt::AlignRight);
    grid->addLayout(ref, 0, 1);
    grid->addWidget(firmLabel, 0, 2, Qt::AlignRight);
    grid->addWidget(txtFirmName, 0, 3);
    grid->addWidget(nameLabel, 1, 0, Qt::AlignRight);
    grid->addLayout(name, 1, 1, 1, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 3);
    body->addWidget(header);

    connect(cmdListRef, &QPushButton::clicked, this, &BiodataWindow::cmdListRef_Click);
    connect(cmdSearch, &QPushButton::clicked, this, &BiodataWindow::cmdSearch_Click);
    connect(cmdList, &QPushButton::clicked, this, &BiodataWindow::cmdList_Click);
    // Clearing and filling the combo emit this signal too. m_filling keeps those changes from
    // loading a person while the combo and m_persons are out of step.
    connect(cmbCntrctId, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            cmbCntrctId_Click();
    });
}

void BiodataWindow::buildTabs(QVBoxLayout* body)
{
    SSTabBioData = new QTabWidget(this);
    SSTabBioData->setObjectName(QStringLiteral("SSTabBioData"));
    auto* personal = new QWidget(SSTabBioData);
    personal->setObjectName(QStringLiteral("tabPersonal"));
    buildPersonalTab(personal);
    SSTabBioData->addTab(personal, t::kTabPersonal);
    // The panes receive functions, not values, because the bound person and the mode change during
    // the window's life. The guard does not exist yet at this point, hence the fallback to
    // Viewing.
    auto key = [this] { return boundKey(); };
    auto mode = [this] { return m_guard ? m_guard->mode() : EditMode::Viewing; };
    mnugrid = new GridMenu(this);
    for (BiodataGrid g : {BiodataGrid::Training, BiodataGrid::Work}) {
        const bool training = g == BiodataGrid::Training;
        auto* tab = new QWidget(SSTabBioData);
        tab->setObjectName(training ? QStringLiteral("tabTraining") : QStringLiteral("tabWork"));
        tab->setToolTip(training ? t::kTrainingTip : t::kWorkTip);
        auto* pane = new BiodataGridPane(g, m_store, key, mode, tab);
        auto* layout = new QVBoxLayout(tab);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->addWidget(pane->view());
        mnugrid->attach(pane->view(), pane->view()->objectName());
        // The pages end up as personal 0, training 1 and work 2. refuse and validateAll address
        // them by these numbers, so a page inserted before or between them would send the user to
        // the wrong one.
        SSTabBioData->addTab(tab, training ? t::kTabTraining : t::kTabWork);
        (training ? m_training : m_work) = pane;
    }
    SSTabBioData->setCurrentIndex(0);
    body->addWidget(SSTabBioData, 1);
}

void BiodataWindow::buildCommandBar(FormFrame& frame)
{
    FormFrame::BarLook look;
    look.panelName = QStringLiteral("Picture2");
    look.fillWidth = false;
    look.minButton = QSize(57, 33);
    look.margins = QMargins(8, 5, 8, 5);
    frame.addCommandBar(
        {{QStringLiteral("cmdNew"), formtext::kNew, QStringLiteral("Click to add a NEW record")},
         {QStringLiteral("cmdEdit"), formtext::kEdit, QStringLiteral("Click to EDIT an existing record")},
         {QStringLiteral("cmdDelete"), formtext::kDelete,
          QStringLiteral("Click to DELETE the current record")},
         {QStringLiteral("cmdSave"), formtext::kSave, QStringLiteral("Click to SAVE the record")},
         {QStringLiteral("cmdCancel"), formtext::kCancel, QStringLiteral("Click to CANCEL the entry")}},
        look, {&cmdNew, &cmdEdit, &cmdDelete, &cmdSave, &cmdCancel});
    connect(cmdEdit, &QPushButton::clicked, this, &BiodataWindow::cmdEdit_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &BiodataWindow::cmdDelete_Click);
    connect(cmdSave, &QPushButton::clicked, this, &BiodataWindow::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &BiodataWindow::cmdCancel_Click);
}

void BiodataWindow::setUpGuard()
{
    m_guard = new EditGuard(this);
    m_guard->setButtons({cmdNew, cmdEdit, cmdDelete, cmdSave, cmdCancel});
    // Each digit stands for one button in the order given to setButtons: New, Edit, Delete, Save,
    // Cancel. So 01100 enables Edit and Delete, and 00011 enables Save and Cancel. Reordering that
    // list means reordering the digits.
    m_guard->setButtonStates(EditMode::Viewing, QStringLiteral("01100"));
    m_guard->setButtonStates(EditMode::Editing, QStringLiteral("00011"));
    m_guard->setSaveButton(cmdSave);
    m_guard->exempt(cmdCancel);
    m_guard->setCloseRefusal(t::kCloseRefused, t::kTitle);
    m_guard->setCallbacks(
        {{}, [this] { return validateAll(); }, [this] { return saveAll(); }, [this] { cancelAll(); }});
    connect(m_guard, &EditGuard::modeChanged, this, &BiodataWindow::modeChanged);
    m_guard->setMode(EditMode::Viewing);
}

// Derives what is enabled from the mode and from what is bound, so it has to run after a change of
// either. The reference controls are closed while editing so that a search cannot bind another
// application under an open entry.
void BiodataWindow::applyMode()
{
    const bool editing = isEditing();
    txtRefNo->setEnabled(!editing);
    cmdSearch->setEnabled(!editing);
    cmdListRef->setEnabled(!editing);
    cmdList->setEnabled(!m_persons.isEmpty());
    cmbCntrctId->setEnabled(!editing && cmbCntrctId->count() > 0);
    enableRecord(editing);
}

void BiodataWindow::modeChanged()
{
    applyMode();
    for (BiodataGridPane* pane : {m_training, m_work}) {
        if (isEditing())
            pane->enterEditing();
        else
            pane->endEntry();
    }
}

void BiodataWindow::LoadTrainingGrid()
{
    m_training->load();
}

void BiodataWindow::LoadWorkExpGrid()
{
    m_work->load();
}

// The first page comes to the front before the focus is set, because a control on a hidden page
// cannot be seen to have it. The constant false lets a check return this call directly.
bool BiodataWindow::refuse(const QString& text, QWidget* control)
{
    MsgBox(text, vb::Critical, t::kTitle);
    SSTabBioData->setCurrentIndex(0);
    if (control)
        control->setFocus();
    return false;
}

// The serial comes from m_person and the rest from m_app. With either missing there is no key, and
// loadPerson, saveAll and cmdDelete_Click stop on that.
std::optional<BiodataKey> BiodataWindow::boundKey() const
{
    if (!m_app || !m_person)
        return std::nullopt;
    return BiodataKey{m_app->locCode, m_app->ctrId, m_app->refNo, m_person->sno, m_app->regProcId};
}

void BiodataWindow::cmdListRef_Click()
{
    WaitCursor wait;
    txtRefNo->setFocus();
    const QVariantList values{gstrLocCode};
    DbError e;
    // An empty list and a failed query both come back as false. The error object tells them apart,
    // so that a database error is not reported as a lack of data.
    if (!LOVHasRows(cnVEK(), BiodataStore::referenceListSql(), values, &e)) {
        if (e)
            ShowDbError(e);
        else
            MsgBox(t::kNoData, vb::Critical, t::kTitle);
        return;
    }
    SetupLOV(BiodataStore::referenceListSql(), t::kReferenceListCaption, t::kReferenceColumn, t::kNameColumn,
             2000, 3000, 2, 1, values);
    ShowLOV(this, txtRefNo);
    if (!txtRefNo->text().trimmed().isEmpty())
        cmdSearch_Click();
}

void BiodataWindow::cmdSearch_Click()
{
    const QString ref = txtRefNo->text().trimmed().toUpper();
    DbError e;
    const std::optional<BoundApplication> found = m_store.findApplication(gstrLocCode, ref, &e);
    // Tested before the empty result, since a failed lookup must not be taken for an unknown
    // reference. An error leaves the earlier application bound, while a reference that is not
    // found unbinds it.
    if (e) {
        ShowDbError(e);
        return;
    }
    if (!found) {
        m_app.reset();
        txtFirmName->clear();
        clearPerson();
        MsgBox(t::kRefNotFound, vb::Critical, t::kTitle);
        txtRefNo->setFocus();
        return;
    }
    showApplication(*found, std::nullopt);
}

void BiodataWindow::showApplication(const BoundApplication& app, std::optional<qint64> sno)
{
    m_app = app;
    txtFirmName->setText(app.appName);
    QList<PersonRow> persons;
    DbError e;
    if (!m_store.listPersons(*m_app, &persons, &e)) {
        ShowDbError(e);
        clearPerson();
        return;
    }
    // The application stays bound and its firm name stays shown; only the person is missing, so
    // boundKey yields nothing.
    if (persons.isEmpty()) {
        clearPerson();
        return;
    }
    m_persons = persons;
    // Index 0 is kept when no serial is given or none matches. With serials 3, 5 and 8, a wanted 5
    // gives index 1 and a wanted 9 gives 0.
    int chosen = 0;
    for (int i = 0; sno && i < m_persons.size(); ++i)
        if (m_persons.at(i).sno == *sno)
            chosen = i;
    // Items are added in the order of m_persons, so a combo index is also an index into that list,
    // which cmbCntrctId_Click relies on. The flag stays set through setCurrentIndex because
    // m_person is assigned only afterwards, and the person is to be loaded once, from here.
    m_filling = true;
    cmbCntrctId->clear();
    for (const PersonRow& p : m_persons)
        cmbCntrctId->addItem(QString::number(p.sno), p.sno);
    cmbCntrctId->setCurrentIndex(chosen);
    m_filling = false;
    m_person = m_persons.at(chosen);
    // After a search the nationality of a stored biodata row shows (the person's own without one).
    loadPerson(false);
    applyMode();
}

// m_app is left alone: cmdSearch_Click and cancelAll reset it themselves before calling, whereas
// showApplication keeps it bound. applyMode runs last because it reads the emptied lists.
void BiodataWindow::clearPerson()
{
    m_persons.clear();
    m_person.reset();
    m_filling = true;
    cmbCntrctId->clear();
    m_filling = false;
    txtFName->clear();
    resetRecord();
    m_training->clear();
    m_work->clear();
    applyMode();
}

void BiodataWindow::cmbCntrctId_Click()
{
    const int i = cmbCntrctId->currentIndex();
    if (i < 0 || i >= m_persons.size())
        return;
    m_person = m_persons.at(i);
    loadPerson(true);
}

// Does nothing unless a person is bound. showPerson has to follow loadRecord, because loading puts
// the record's controls back to their opening state when no row is stored and would wipe what
// showPerson had set.
void BiodataWindow::loadPerson(bool chosen)
{
    const std::optional<BiodataKey> key = boundKey();
    if (!key)
        return;
    bool found = false;
    if (!loadRecord(*key, &found))
        return;
    LoadTrainingGrid();
    LoadWorkExpGrid();
    txtFName->setText(m_person->name);
    showPerson(*m_person, chosen || !found);
    applyMode();
}

void BiodataWindow::cmdList_Click()
{
    txtFName->setFocus();
    // Emptied first so that an earlier pick is not taken again when the list closes without a
    // choice.
    txtHidden->clear();
    if (!m_app)
        return;
    SetupLOV(m_store.personListSql(), m_config.personListCaption, t::kNameColumn, QString(), 3000, 0, 2, 2,
             BiodataStore::personListValues(*m_app));
    ShowLOV(this, txtHidden);
    const QString picked = txtHidden->text().trimmed();
    if (picked.isEmpty())
        return;
    // Only the serial at the start of the picked text is used: a text beginning with 7 gives 7,
    // and findData looks for the item holding that number. A serial that is not in the combo is
    // ignored.
    const qint64 sno = qint64(leadingNumber(picked));
    const int i = cmbCntrctId->findData(sno);
    if (i < 0)
        return;
    // Setting the index a combo already has emits no signal, so picking the shown person again
    // calls the handler directly to read him anew. A different index reaches the same handler
    // through the signal.
    if (i == cmbCntrctId->currentIndex())
        cmbCntrctId_Click();
    else
        cmbCntrctId->setCurrentIndex(i);
}

// False with nothing bound. Case and outer spaces do not count, so a box with ab12 names a bound
// AB12; this fits cmdSearch_Click, which trims and upper-cases the text before looking it up.
bool BiodataWindow::boxNamesBound() const
{
    return m_app && txtRefNo->text().trimmed().compare(m_app->refNo.trimmed(), Qt::CaseInsensitive) == 0;
}

void BiodataWindow::showBound()
{
    if (m_app)
        txtRefNo->setText(m_app->refNo);
}

void BiodataWindow::cmdEdit_Click()
{
    if (txtRefNo->text().trimmed().isEmpty()) {
        MsgBox(t::kRefEmpty, vb::Critical, t::kTitle);
        txtRefNo->setFocus();
        return;
    }
    // A reference typed without a search is searched first: Edit opens the person of the
    // application the box names, never one of the application shown before. A refused search has
    // told the user.
    if (!boxNamesBound()) {
        cmdSearch_Click();
        if (!boxNamesBound())
            return;
    }
    if (!m_person || txtFName->text().trimmed().isEmpty()) {
        MsgBox(m_config.nameEmpty, vb::Critical, t::kTitle);
        txtFName->setFocus();
        return;
    }
    if (!m_guard->begin(EditMode::Editing))
        return;
    // Comes after begin, because the change of mode is what enables the record's controls, and a
    // disabled control does not take the focus.
    if (QWidget* first = firstEditControl())
        first->setFocus();
}

void BiodataWindow::cmdCancel_Click()
{
    m_guard->cancel();
}

void BiodataWindow::cancelAll()
{
    // Viewing before the window tells where the application is now.
    m_guard->setMode(EditMode::Viewing);
    if (!m_app) {
        loadPerson(false);
        return;
    }
    // Copied because the callbacks below replace or reset m_app and m_person, while the old key
    // and serial are still needed to find the same person again.
    const BoundApplication was = *m_app;
    const std::optional<qint64> sno = m_person ? std::optional<qint64>(m_person->sno) : std::nullopt;
    const FoundAgain found = showApplicationAgain(
        {was.locCode, was.ctrId, was.regProcId, was.refNo}, t::kTitle,
        [&](const ApplicationStoredNow& now) {
            if (referenceKey(now.refNo) == referenceKey(was.refNo)) {
                showBound();
                loadPerson(false);
                return true;
            }
            // Renamed: its persons are listed under the reference it carries now, the one shown
            // before chosen again.
            DbError e;
            const std::optional<BoundApplication> app =
                m_store.applicationByKey(was.locCode, was.ctrId, was.regProcId, now.refNo, &e);
            if (!app) {
                if (e)
                    ShowDbError(e);
                return false;
            }
            showApplication(*app, sno);
            showBound();
            return true;
        },
        [this] {
            m_app.reset();
            txtRefNo->clear();
            txtFirmName->clear();
            clearPerson();
        });
    // Where it could not be looked for, the person is read again under the bound reference, so that
    // nothing typed stays on the screen as if stored.
    if (found == FoundAgain::Failed) {
        showBound();
        loadPerson(false);
    }
}

void BiodataWindow::cmdSave_Click()
{
    // The bound person is the one saved; the box names its application.
    showBound();
    m_guard->save();
}

bool BiodataWindow::validateAll()
{
    // Open cell editors are committed first, since a value still being typed would otherwise miss
    // both the check and the save. The chain stops at the first refusal, so the later checks add
    // no further messages.
    if (!m_training->commitEdit() || !m_work->commitEdit() || !validateRecord())
        return false;
    // Every new or changed row of both grids, whichever row is current.
    for (BiodataGridPane* pane : {m_training, m_work}) {
        Refusal refusal;
        const int row = pane->firstRefusedRow(&refusal);
        if (row < 0)
            continue;
        showRefusal(refusal);
        SSTabBioData->setCurrentIndex(pane == m_training ? 1 : 2);
        pane->showRow(row);
        return false;
    }
    return true;
}

bool BiodataWindow::saveAll()
{
    const std::optional<BiodataKey> key = boundKey();
    if (!key)
        return false;
    DbError e;
    // On failure the grids are not read again, because loading drops pending changes and the
    // user's entry would be lost.
    if (!saveRecord(*key, m_training->changes(), m_work->changes(), &e)) {
        ShowDbError(e);
        return false;
    }
    // The rows are read again: new rows show with their numbers.
    LoadTrainingGrid();
    LoadWorkExpGrid();
    MsgBox(t::kSaved, vb::Information);
    return true;
}

void BiodataWindow::cmdDelete_Click()
{
    // The bound person is the one deleted, as the window shows him; the box names his application
    // while the user is asked.
    showBound();
    // Taken once, before the question, so that the person asked about is the one deleted. Without
    // a stored row the user is told so and not asked at all.
    const std::optional<BiodataKey> key = boundKey();
    if (!key || !m_store.readStored(*key)) {
        MsgBox(t::kNoRecords, vb::Critical);
        return;
    }
    if (MsgBox(t::kConfirmDelete, vb::YesNo | vb::Question) != vb::Yes)
        return;
    // A person another user saved since the window read him is one box: the refusal and whether to
    // read him again.
    const bool deleted = m_guard->runWrite([&] {
        DbError e;
        switch (m_store.deletePerson(*key, m_training->rowsAsRead(), m_work->rowsAsRead(), &e)) {
        case BiodataStore::DeleteOutcome::NoRow:
            MsgBox(t::kNoRecords, vb::Critical);
            return false;
        case BiodataStore::DeleteOutcome::Failed:
            if (e.kind == DbErrorKind::ForeignKey) {
                MsgBox(t::kRelatedRecords, vb::Critical);
                loadPerson(false);
            } else {
                ShowDbError(e);
            }
            return false;
        case BiodataStore::DeleteOutcome::Deleted:
            break;
        }
        return true;
    });
    if (!deleted)
        return;
    // The person himself stays bound and listed. With his row gone the load finds nothing, so the
    // record's controls go back to their opening state and the grids are read again.
    loadPerson(false);
    MsgBox(t::kDeleted, vb::Information);
}

} // namespace vek
