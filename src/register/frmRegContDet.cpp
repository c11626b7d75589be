/*
 * Builds and runs the dialog that shows and edits one registered contractor's application on six
 * tabs. The constructor makes the header, tabs, buttons and guard before it loads anything, since
 * loading and applyState() use all of them. A search binds a key in m_finder, and LoadAppProfile()
 * reads the profile and grids under that key and stamps the boxes into m_shown. That stamp is the
 * baseline which isDirty(), checkBeforeSave() and saveAll() compare the boxes with. Entry modes go
 * through m_guard, which calls back for the dirty test, the checks and the write.
 */
#include "frmRegContDet.h"
#include "platform/ui/KeyText.h"

#include "applicant/ApplicantRules.h"
#include "platform/db/Amounts.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/TextBoxes.h"
#include "shell/ComMod.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

// The registration tabs' captions, as the applicant window has them.
const QStringList& tabCaptions()
{
    // buildTabs() takes these by position, so their order is the order of the tabs. A single &
    // marks the shortcut letter and a doubled one shows as an ampersand.
    static const QStringList captions = {QStringLiteral("&Company Profile"),
                                         QStringLiteral("&Financial Status of the Firm"),
                                         QStringLiteral("&Office && Service Facilities"),
                                         QStringLiteral("&Staff(s) Qualification(s)"),
                                         QStringLiteral("&Plant && Equipment / Safety Gear"),
                                         QStringLiteral("Referees && &Firm's Experience ")};
    return captions;
}

QLineEdit* lockedBox(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

// Turns a caption into text for a message. Doubled ampersands are parked as \x01 first, or the
// removal of the shortcut marks would take them too: "Referees && &Firm's Experience " becomes
// "Referees & Firm's Experience", the end space trimmed.
QString plain(QString caption)
{
    return caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'))
        .trimmed();
}

} // namespace

frmRegContDet::frmRegContDet(QWidget* parent) : QDialog(parent), m_details(cnVEK()), m_store(cnVEK())
{
    // The profile form is built with its incorporation part switched off, so this column is named
    // to the store as one the window leaves alone.
    m_details.setUntouchedProfileColumns({QStringLiteral("dDateOfIncorp")});
    FormFrame frame(this, QStringLiteral("frmRegContDet"), regcontdettext::kCaption,
                    FormFrame::Style::Dialog);
    frame.addHeading(QStringLiteral("Label1"), regcontdettext::kCaption, QStringLiteral("Picture1"));
    QVBoxLayout* body = frame.addBody({6, 4, 6, 4}, 4);
    buildHeader(body);
    buildTabs(body);
    // Boxes locked outside editing (or always) read as locked, as in the other detail windows.
    greyReadOnlyBoxes(this);
    buildCommandBar(frame);
    // The button pointers are passed by value here, so buildCommandBar() must have filled them
    // first. The callbacks are the dirty test, the checks and the write.
    m_guard = makeRecordGuard(this, {cmdNew, cmdEdit, cmdDelete, cmdSave, cmdCancel}, regcontdettext::kTitle,
                              {[this] { return isDirty(); },
                               [this] { return checkBeforeSave(); },
                               [this] { return saveAll(); },
                               {}});
    connect(m_guard, &EditGuard::modeChanged, this, [this] { applyState(); });
    m_finder->wireSections(
        sections(), [this] { return m_guard->mode(); }, nullptr);
    frame.setSizeTwips(11730, 8595);
    frame.centre();
    // No application is bound yet, so this first load shows empty boxes and grids and sets the
    // baseline for isDirty().
    LoadAppProfile();
    applyState();
}

frmRegContDet::~frmRegContDet() = default;

void frmRegContDet::buildHeader(QVBoxLayout* body)
{
    m_finder = new ApplicationFinder(this, {regcontdettext::kTitle, regcontdettext::kNoData,
                                            regcontdettext::kListCaption, regcontdettext::kDiscard});
    m_finder->addHeaderRow(body);
    txtRegNo = lockedBox(QStringLiteral("txtRegNo"), this);
    fitReferenceBox(txtRegNo);
    txtRegNo->setFixedWidth(txtRegNo->minimumWidth());
    txtDateOfReg = lockedBox(QStringLiteral("txtDateOfReg"), this);
    // The sample is eleven characters, one digit more than the dd/MM/yyyy text that showHeader()
    // writes, which leaves a little spare width.
    fitToText(txtDateOfReg, QStringLiteral("00/00/00000"));
    // The register row's number and date on a line of their own, at the right, so that the firm
    // name keeps the header row's width.
    auto* row = new QHBoxLayout;
    body->addLayout(row);
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("Registration No. :"), this));
    row->addWidget(txtRegNo);
    auto* dateLabel = new QLabel(QStringLiteral("&Date of Registration :"), this);
    dateLabel->setBuddy(txtDateOfReg);
    row->addWidget(dateLabel);
    row->addWidget(txtDateOfReg);
    // The location code is given as a function, so that it is read when the list asks for it and
    // not fixed while the window is being built.
    m_finder->setList(
        {RegisteredDetailsStore::pickListQuery(), [] { return QVariantList{gstrLocCode}; }, 1500});
    // m_guard does not exist yet; the lambdas capture this and read it when called. Entry is
    // tested as well because isDirty() alone also answers true for grid changes outside entry.
    m_finder->setHooks([this] { return search(); }, [this] { return m_guard->isEntering() && isDirty(); });
    m_finder->setClearing([this] {
        clearHeader();
        LoadAppProfile();
    });
    // Points this window's own members at the finder's controls. Until then the four are null,
    // while search(), clearHeader() and cmdNew_Click() use them without a test.
    m_finder->handControls(&txtRefNo, &cmdList, &cmdSearch, &txtFirmName);
}

SectionPolicy frmRegContDet::sectionPolicy() const
{
    SectionPolicy policy;
    policy.checks = false;
    policy.pickLists = false;
    policy.typedCodes = true;
    policy.grid.menu = false;
    // Read through a function because the sections are made before any application is found, and
    // the main type changes with each search.
    policy.mainType = [this] { return m_mainType; };
    return policy;
}

void frmRegContDet::buildTabs(QVBoxLayout* body)
{
    SSTabEvalInspAppDetails = new QTabWidget(this);
    SSTabEvalInspAppDetails->setObjectName(QStringLiteral("SSTabEvalInspAppDetails"));
    // The profile tab must be built first: it creates m_profile, which buildFinanceTab() needs for
    // its amount boxes. checkBeforeSave() also relies on these two tabs being at positions 0 and
    // 1.
    SSTabEvalInspAppDetails->addTab(buildProfileTab(), tabCaptions().at(0));
    SSTabEvalInspAppDetails->addTab(buildFinanceTab(), tabCaptions().at(1));
    Connection& cn = cnVEK();
    const SectionPolicy policy = sectionPolicy();
    office = makeOfficeSection(cn, this, policy);
    staff = makeStaffSection(cn, this, policy);
    plant = makePlantSection(cn, this, policy);
    safetyGear = makeSafetyGearSection(cn, this, policy);
    referees = makeRefereesSection(cn, this, policy);
    firmExp = makeFirmExpSection(cn, this, policy);
    seminars = makeSeminarsSection(cn, this, policy);
    const auto tab = [this](const QList<std::pair<QString, QWidget*>>& grids) {
        return gridTab(new QWidget(this), grids);
    };
    SSTabEvalInspAppDetails->addTab(tab({{QStringLiteral("Office && Service Facilities :"), office->view()}}),
                                    tabCaptions().at(2));
    SSTabEvalInspAppDetails->addTab(tab({{QStringLiteral("Key Staff :"), staff->view()}}),
                                    tabCaptions().at(3));
    SSTabEvalInspAppDetails->addTab(tab({{QStringLiteral("Plant && Equipment :"), plant->view()},
                                         {QStringLiteral("Safety Gear :"), safetyGear->view()}}),
                                    tabCaptions().at(4));
    SSTabEvalInspAppDetails->addTab(
        tab({{QStringLiteral("Referee Details"), referees->view()},
             {QStringLiteral("Firm's Experience"), firmExp->view()},
             {QStringLiteral("Details of Seminars, Attended if any"), seminars->view()}}),
        tabCaptions().at(5));
    body->addWidget(SSTabEvalInspAppDetails, 1);
}

QWidget* frmRegContDet::buildProfileTab()
{
    auto* tab = new QWidget(this);
    ProfileFormLook look;
    look.townLabel = QStringLiteral("P.O. &Add.2 :");
    look.classLabel = QStringLiteral("Class :");
    look.classTip = QStringLiteral("Approved Class");
    look.regStatuses = regcontdettext::kRegStatuses;
    look.incorporation = false;
    m_profile = new FirmProfileForm(tab, look);
    m_profile->handControls(this);
    const SectionPolicy policy = sectionPolicy();
    bankers = makeBankersSection(cnVEK(), tab, policy);
    places = makePlacesSection(cnVEK(), tab, policy);
    shareholders = makeShareholdersSection(cnVEK(), tab, policy, {}, {});
    m_profile->addGrids(bankers->view(), places->view(), shareholders->view());
    return tab;
}

QWidget* frmRegContDet::buildFinanceTab()
{
    auto* tab = new QWidget(this);
    turnover = makeTurnoverSection(cnVEK(), tab, sectionPolicy());
    fixedAssets = makeFixedAssetsSection(cnVEK(), tab, sectionPolicy());
    gridTab(tab, {{QStringLiteral("&Annual turnover for the last three Years : "), turnover->view()},
                  {QStringLiteral("Company's Fixed &Assets : "), fixedAssets->view()}});
    // The cast is unchecked, so gridTab() must already have given the tab a vertical layout to
    // which the amount boxes can be added below the grids.
    static_cast<QVBoxLayout*>(tab->layout())->addLayout(m_profile->buildFinanceBoxes(tab));
    return tab;
}

void frmRegContDet::buildCommandBar(FormFrame& frame)
{
    FormFrame::BarLook look;
    look.panelName = QStringLiteral("Picture2");
    // Fills the five button pointers, so the connections below have to come after it.
    frame.addCommandBar(recordCommands(), look, {&cmdNew, &cmdEdit, &cmdDelete, &cmdSave, &cmdCancel});
    connect(cmdNew, &QPushButton::clicked, this, &frmRegContDet::cmdNew_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmRegContDet::cmdEdit_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmRegContDet::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmRegContDet::cmdCancel_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmRegContDet::cmdDelete_Click);
}

// ---- the pick list and the search -------------------------------------------------------------

void frmRegContDet::cmdList_Click()
{
    m_finder->pickAndSearch();
}

void frmRegContDet::cmdSearch_Click()
{
    m_finder->searchClicked();
}

bool frmRegContDet::search()
{
    DbError e;
    // The key pointer handed on below points into this local header, so it is good only for the
    // duration of the settleSearch() call. The callback dereferences the header and so may run
    // only when one was found.
    const std::optional<RegisteredHeader> header = m_store.search(txtRefNo->text(), gstrLocCode, &e);
    return m_finder->settleSearch(e, header ? &header->application.key : nullptr, regcontdettext::kNotFound,
                                  [&] {
                                      // The header goes first because it sets m_categoryId, which
                                      // LoadAppProfile() stamps into m_shown. In the other order
                                      // the baseline would hold the previous application's
                                      // category, and an untouched profile would count as changed.
                                      showHeader(*header);
                                      LoadAppProfile();
                                      // cmdNew_Click() disables the tabs until a reference has
                                      // been found; this opens them again.
                                      SSTabEvalInspAppDetails->setEnabled(true);
                                      applyState();
                                  });
}

void frmRegContDet::showHeader(const RegisteredHeader& h)
{
    txtFirmName->setText(h.application.firmName);
    txtClassApplied->setText(h.application.approvedClass);
    txtCntrctType->setText(h.application.type);
    txtCntrctCat->setText(h.application.category);
    txtCntrctSubType->setText(h.application.subType);
    txtRegNo->setText(h.regNo);
    txtDateOfReg->setText(h.dateOfReg.toString(QStringLiteral("dd/MM/yyyy")));
    // These two ids have no box of their own. The category goes into every profile stamp and
    // chooses the regions offered, and the main type is what the sections read through their
    // policy.
    m_categoryId = h.application.categoryId;
    m_mainType = h.application.mainTypeId;
    m_profile->listRegionsFor(m_categoryId);
}

// Leaves the typed reference in txtRefNo alone. Call it before LoadAppProfile(), so that the new
// baseline is stamped with the emptied category.
void frmRegContDet::clearHeader()
{
    for (QLineEdit* e : {txtFirmName, txtClassApplied, txtCntrctType, txtCntrctCat, txtCntrctSubType,
                         txtRegNo, txtDateOfReg})
        e->clear();
    m_categoryId.clear();
    m_mainType.clear();
}

// ---- loading ----------------------------------------------------------------------------------

void frmRegContDet::LoadAppProfile()
{
    DbError e;
    const std::optional<FirmProfile> profile = m_details.loadProfile(boundKey(), &e);
    // A failed read is reported but does not stop the load: the form, the baseline and the grids
    // are still renewed, so they do not stay behind with the previous application's data.
    if (e)
        ShowDbError(e);
    m_profile->show(profile, boundKey().applTypeId);
    // The baseline is taken from the boxes and not from the loaded record, so that the form a box
    // gives to a stored value is not mistaken for a change by the user.
    m_shown = stampProfile();
    m_shownAmounts = {txtRegCapital->text(), txtPaidCapital->text(), txtBankCash->text(),
                      txtStockPrice->text()};
    m_finder->loadSections(sections());
}

// ---- modes ------------------------------------------------------------------------------------

FirmProfile frmRegContDet::stampProfile() const
{
    // The baseline and every later comparison are made by this one method, so like is compared
    // with like. The category is added here because it comes from the header and not from the
    // form.
    FirmProfile p = m_profile->stamp(boundKey().applTypeId);
    p.categoryId = m_categoryId;
    return p;
}

// Changed grid rows count in any mode, box differences only during entry. The stamp is made afresh
// on each call, so typing a value back to what was loaded makes the profile count as unchanged
// again. The null test covers a call before the constructor has made the guard.
bool frmRegContDet::isDirty() const
{
    for (DetailGridSection* s : sections()) {
        if (s->hasChanges())
            return true;
    }
    return m_guard && m_guard->isEntering() && !(stampProfile() == m_shown);
}

// The boxes open only when both hold: a mode of entry and an application found. After New they
// therefore stay locked until the search succeeds. Call this after either of the two changes; a
// change of mode does so through modeChanged.
void frmRegContDet::applyState()
{
    m_profile->setEntering(m_guard->isEntering() && m_finder->found(), boundKey().applTypeId);
}

// New does not make up a new reference: it empties the window and waits for one to be searched,
// and checkBeforeSave() refuses to save until it is found. If the guard declines the mode, nothing
// on screen is touched.
void frmRegContDet::cmdNew_Click()
{
    if (!m_guard->begin(EditMode::Adding))
        return;
    m_finder->clear();
    clearHeader();
    LoadAppProfile();
    applyState();
    SSTabEvalInspAppDetails->setEnabled(false);
    txtRefNo->setFocus();
}

void frmRegContDet::cmdEdit_Click()
{
    // The existence test asks the database again at the user's location when it is called. The
    // callback after it reports a missing reference and returns the window to the bound
    // application.
    m_finder->edit(
        m_guard,
        [this](const QString& ref, DbError* e) { return m_details.existsAtLocation(ref, gstrLocCode, e); },
        [this] {
            MsgBox(regcontdettext::kNotFound, vb::OKOnly | vb::Critical, regcontdettext::kTitle);
            m_finder->showBound();
        },
        sections());
}

// Entry is ended first, then the bound application is fetched again. Where that search returns
// false, the direct load still drops what was typed. The tabs are enabled because cmdNew_Click()
// may have left them disabled. Delete uses this method as well, as one of its callbacks.
void frmRegContDet::cmdCancel_Click()
{
    m_guard->cancel();
    if (!m_finder->searchBound())
        LoadAppProfile();
    SSTabEvalInspAppDetails->setEnabled(true);
    for (DetailGridSection* s : sections())
        s->model()->endEntry();
    applyState();
}

// ---- saving -----------------------------------------------------------------------------------

bool frmRegContDet::checkBeforeSave()
{
    if (!boundKey().isValid() || !m_finder->found()) {
        MsgBox(regcontdettext::kNotFound, vb::OKOnly | vb::Critical, regcontdettext::kTitle);
        return false;
    }
    const QList<std::tuple<QLineEdit*, int, QString>> amounts = {
        {txtRegCapital, 0, QStringLiteral("Registered Capital")},
        {txtPaidCapital, 0, QStringLiteral("Paid up Capital")},
        {txtBankCash, 1, QStringLiteral("Cash in Bank")},
        {txtStockPrice, 1, QStringLiteral("Stock & Other Securities at Market Price")}};
    // Every amount is read when the profile is written; otherwise a box the user changed is still
    // read, so that text the stored amount would not show is refused rather than dropped.
    const bool written = !(stampProfile() == m_shown);
    // For example, when only a grid row was changed, a box that was loaded empty is passed over
    // and does not block the save. Once any profile value differs, all four boxes are checked and
    // the same empty box is refused.
    for (int i = 0; i < amounts.size(); ++i) {
        const auto& [box, tab, name] = amounts.at(i);
        if (!written && box->text() == m_shownAmounts.value(i))
            continue;
        // A blank is refused and not taken as zero. Any verdict other than NotNumber goes on to
        // the size check below.
        if (box->text().trimmed().isEmpty() ||
            applicantrules::checkAmount(box->text()) == applicantrules::AmountVerdict::NotNumber) {
            MsgBox(regcontdettext::amountRefused(name), vb::OKOnly | vb::Critical, regcontdettext::kTitle);
            // The tab is opened first, so that the box is on the visible page when it receives the
            // focus.
            SSTabEvalInspAppDetails->setCurrentIndex(tab);
            box->setFocus();
            return false;
        }
        if (amountTooLarge(box->text())) {
            MsgBox(amountTooLargeText(name), vb::OKOnly | vb::Critical, regcontdettext::kTitle);
            SSTabEvalInspAppDetails->setCurrentIndex(tab);
            box->setFocus();
            return false;
        }
    }
    // Finds a section's tab by asking each page whether it holds the grid, so no list of positions
    // has to be kept: the safety gear grid gives 4. A grid that is on no page gives 0.
    const auto tabOf = [this](DetailGridSection* s) {
        for (int t = 0; t < SSTabEvalInspAppDetails->count(); ++t) {
            if (SSTabEvalInspAppDetails->widget(t)->isAncestorOf(s->view()))
                return t;
        }
        return 0;
    };
    return resolveTypedSections(
        sections(),
        [this, tabOf](DetailGridSection* s) {
            // The grid is named by its caption (the shareholders' grid, captioned without a buddy,
            // by its tool tip).
            QString grid = s->view()->toolTip();
            for (QLabel* l : s->view()->parentWidget()->findChildren<QLabel*>())
                if (l->buddy() == s->view())
                    grid = plain(l->text());
            return SectionPlace{plain(SSTabEvalInspAppDetails->tabText(tabOf(s))), grid};
        },
        [this, tabOf](DetailGridSection* s, int) { SSTabEvalInspAppDetails->setCurrentIndex(tabOf(s)); });
}

// Runs as the guard's save callback. It does not renew m_shown; cmdSave_Click() does that by
// loading again, so after a failure the changes still differ from the baseline and can be saved
// again.
bool frmRegContDet::saveAll()
{
    // The profile is written only when changed, so that what another clerk saved meanwhile stays.
    const FirmProfile profile = stampProfile();
    const std::optional<FirmProfile> changed = profile == m_shown ? std::nullopt : std::optional(profile);
    DbError e;
    // An empty optional means that the profile is not to be written, while the grid changes are
    // passed in either case. The date of the stamp comes from the server and not from this
    // workstation.
    if (!m_details.save(boundKey(), changed, sectionChanges(sections()),
                        DetailStamp{gstrUserId, GetServerDate()}, &e, m_profile->keptColumns())) {
        ShowDbError(e);
        return false;
    }
    return true;
}

void frmRegContDet::cmdSave_Click()
{
    // The slot is public and can be called without a click, so the button's state is tested here
    // too.
    if (!cmdSave->isEnabled())
        return;
    // False covers both a refused check and a failed write. Returning at once keeps the entries on
    // screen for correction.
    if (!m_guard->save())
        return;
    for (DetailGridSection* s : sections())
        s->model()->endEntry();
    applyState();
    MsgBox(regcontdettext::kSaved, vb::OKOnly | vb::Information);
    // The saved application as stored, its reference in the box.
    m_finder->showBound();
    // Loading again renews m_shown and m_shownAmounts, so that the next edit is compared with what
    // is now stored.
    LoadAppProfile();
}

// ---- the whole-file delete --------------------------------------------------------------------

void frmRegContDet::cmdDelete_Click()
{
    // The finder runs the steps and this window supplies them: whether the stored profile was
    // read, the delete itself, a reload, and the cancel path that ends entry and enables the tabs.
    // The delete is given the grid rows as they were read, not as edited since.
    m_finder->deleteBoundFile({[this](const AppDetailKey& key) { return m_details.profileReadStored(key); },
                               [this](const AppDetailKey& key, DbError* e) {
                                   return m_details.deleteFile(key, sectionsAsRead(sections()), nullptr, e);
                               },
                               [this] { LoadAppProfile(); }, [this] { cmdCancel_Click(); },
                               regcontdettext::kDeleted, regcontdettext::kRelatedRecords});
}

} // namespace vek
