/*
 * Shows and edits the detail record of one contractor application in a tabbed dialog. A search by
 * reference number binds an application in m_finder, and LoadAppProfile then fills the profile
 * controls and the twelve grids from that bound key. m_guard holds the entry mode and drives a
 * save: it runs ValidateAppProfile and checkGridRows first, then saveAll, which gathers the grid
 * changes and hands them to m_store with the profile read from the controls. m_shown keeps the
 * profile as last shown, and isDirty compares the controls with it. The build methods depend on
 * the constructor's order, because later ones use objects that earlier ones create.
 */
#include "frmFstRegUpgrdApplicantDetails.h"

#include "ApplicantRules.h"
#include "ApplicationFinder.h"
#include "frmMultiAppl.h"
#include "platform/db/Amounts.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TextBoxes.h"
#include "shell/ComMod.h"
#include "shell/ReportControl.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QCloseEvent>
#include <QDateEdit>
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

void refuse(const QString& text)
{
    MsgBox(text, vb::OKOnly | vb::Critical, applicanttext::kTitle);
}

} // namespace

frmFstRegUpgrdApplicantDetails::frmFstRegUpgrdApplicantDetails(QWidget* parent)
    : QDialog(parent), m_store(cnVEK())
{
    FormFrame frame(this, QStringLiteral("frmFstRegUpgrdApplicantDetails"), applicanttext::kCaption,
                    FormFrame::Style::Dialog);
    frame.addHeading(QStringLiteral("Label1"), applicanttext::kCaption, QStringLiteral("Picture1"));
    Picture1 = frame.headingPanel();
    QVBoxLayout* body = frame.addBody({6, 4, 6, 4}, 4);
    // The order matters: buildHeader creates m_finder, which buildTabs uses to wire the grids, and
    // buildCommandBar fills the button pointers that buildGuard passes on by value. LoadAppProfile
    // and applyState come last because they use m_finder, m_profile, the grids and m_guard
    // together.
    buildHeader(body);
    buildTabs(body);
    buildCommandBar(frame);
    buildGuard();
    // A twip is 1/1440 inch, so 14000 by 9800 is about 9.7 by 6.8 inches.
    frame.setSizeTwips(14000, 9800);
    frame.centre();
    LoadAppProfile();
    applyState();
}

frmFstRegUpgrdApplicantDetails::~frmFstRegUpgrdApplicantDetails() = default;

// The finder owns the bound key and this returns a reference to it, so the value seen through the
// reference changes when another application is bound or the finder is cleared. It needs m_finder,
// so nothing may call it before buildHeader.
const AppDetailKey& frmFstRegUpgrdApplicantDetails::key() const
{
    return m_finder->key();
}

bool frmFstRegUpgrdApplicantDetails::blnFound() const
{
    return m_finder->found();
}

void frmFstRegUpgrdApplicantDetails::buildHeader(QVBoxLayout* body)
{
    m_finder = new ApplicationFinder(this, {applicanttext::kTitle, applicanttext::kNoData,
                                            applicanttext::kListCaption, applicanttext::kDiscard});
    m_finder->addHeaderRow(body);
    m_finder->setList(openApplicationsList(1500));
    // Both lambdas capture the window and read m_guard only when they run. m_guard is still null
    // here and is set by buildGuard, so neither may be called during construction. The second one
    // reports unsaved work only while an entry is open.
    m_finder->setHooks([this] { return search(); }, [this] { return m_guard->isEntering() && isDirty(); });
    // Clearing also resets m_shown, because clearHeader leaves the category of the last
    // application in it. The load comes last, so that the emptied profile is taken as the new
    // baseline for isDirty.
    m_finder->setClearing([this] {
        clearHeader();
        m_shown = FirmProfile();
        LoadAppProfile();
    });
    m_finder->handControls(&txtRefNo, &cmdList, &cmdSearch, &txtFirmName);
}

// The page order is fixed by the indexes used elsewhere: ValidateAppProfile raises page 0 for the
// company profile and page 1 for the finance boxes. Moving a page means changing those numbers and
// the order of kTabs with it. The profile page must also be built first, since it creates the
// m_profile that the finance page uses.
void frmFstRegUpgrdApplicantDetails::buildTabs(QVBoxLayout* body)
{
    SSTabEvalInspAppDetails = new QTabWidget(this);
    SSTabEvalInspAppDetails->setObjectName(QStringLiteral("SSTabEvalInspAppDetails"));
    SSTabEvalInspAppDetails->addTab(buildProfileTab(), applicanttext::kTabs.at(0));
    SSTabEvalInspAppDetails->addTab(buildFinanceTab(), applicanttext::kTabs.at(1));
    SSTabEvalInspAppDetails->addTab(buildOfficeTab(), applicanttext::kTabs.at(2));
    SSTabEvalInspAppDetails->addTab(buildStaffTab(), applicanttext::kTabs.at(3));
    SSTabEvalInspAppDetails->addTab(buildEquipmentTab(), applicanttext::kTabs.at(4));
    SSTabEvalInspAppDetails->addTab(buildRefereeTab(), applicanttext::kTabs.at(5));
    body->addWidget(SSTabEvalInspAppDetails, 1);

    gridMenu = new GridMenu(this);
    // Must follow the six pages, because sections() copies the grid pointers and they are null
    // until their page is built.
    m_finder->wireSections(
        sections(), [this] { return m_guard->mode(); }, gridMenu);
}

QWidget* frmFstRegUpgrdApplicantDetails::buildProfileTab()
{
    auto* tab = new QWidget(this);
    ProfileFormLook look;
    look.regStatuses = applicanttext::kRegStatuses;
    m_profile = new FirmProfileForm(tab, look);
    // The window passes itself so that the form can hand over its controls. The checks, the header
    // methods and the shareholder grid below reach them through the window's own pointers.
    m_profile->handControls(this);

    const SectionPolicy policy = sectionPolicy();
    Connection& cn = cnVEK();
    bankers = makeBankersSection(cn, tab, policy);
    places = makePlacesSection(cn, tab, policy);
    // The total is passed as a function, so the section reads the text in the box at the time it
    // asks and not the text at construction.
    shareholders = makeShareholdersSection(
        cn, tab, policy, [this] { return txtTotShare->text(); },
        [this](int row) {
            const Recordset* rs = shareholders->recordset();
            // Keeps valueAt inside the recordset. With three records, rows 0 to 2 go on, while -1
            // and 3 return without a lookup.
            if (row < 0 || row >= rs->recordCount())
                return;
            DbError e;
            const auto found =
                m_store.techDirElsewhere(gstrLocCode, rs->valueAt(row, QStringLiteral("vFname")).toString(),
                                         rs->valueAt(row, QStringLiteral("vMname")).toString(),
                                         rs->valueAt(row, QStringLiteral("vSurName")).toString(), &e);
            if (e)
                ShowDbError(e);
            else if (found)
                MsgBox(sectiontext::techDirNotice(found->surname, found->firmName),
                       vb::OKOnly | vb::Information, applicanttext::kTitle);
        });

    m_profile->addGrids(bankers->view(), places->view(), shareholders->view());
    return tab;
}

// The main type is given as a function because the grids are built once, before an application is
// bound. Reading m_mainType on each call lets the same grids follow whichever application
// showHeader sets later; a copied value would stay empty.
SectionPolicy frmFstRegUpgrdApplicantDetails::sectionPolicy() const
{
    SectionPolicy policy;
    policy.mainType = [this] { return m_mainType; };
    return policy;
}

QWidget* frmFstRegUpgrdApplicantDetails::buildFinanceTab()
{
    auto* tab = new QWidget(this);
    turnover = makeTurnoverSection(cnVEK(), tab, sectionPolicy());
    fixedAssets = makeFixedAssetsSection(cnVEK(), tab, sectionPolicy());
    // In these captions a single ampersand marks the shortcut letter, and a doubled one shows as
    // one ampersand.
    gridTab(tab, {{QStringLiteral("&Annual turnover for the last three Years : "), turnover->view()},
                  {QStringLiteral("Company's Fixed &Assets : "), fixedAssets->view()}});
    // The cast relies on gridTab having given the page a QVBoxLayout. The finance boxes go in
    // below the two grids, so this has to follow the gridTab call.
    static_cast<QVBoxLayout*>(tab->layout())->addLayout(m_profile->buildFinanceBoxes(tab));
    return tab;
}

QWidget* frmFstRegUpgrdApplicantDetails::buildOfficeTab()
{
    auto* tab = new QWidget(this);
    office = makeOfficeSection(cnVEK(), tab, sectionPolicy());
    return gridTab(tab, {{QStringLiteral("Office && Service Facilities :"), office->view()}});
}

QWidget* frmFstRegUpgrdApplicantDetails::buildStaffTab()
{
    auto* tab = new QWidget(this);
    staff = makeStaffSection(cnVEK(), tab, sectionPolicy());
    return gridTab(tab, {{QStringLiteral("Key Staff :"), staff->view()}});
}

QWidget* frmFstRegUpgrdApplicantDetails::buildEquipmentTab()
{
    auto* tab = new QWidget(this);
    plant = makePlantSection(cnVEK(), tab, sectionPolicy());
    safetyGear = makeSafetyGearSection(cnVEK(), tab, sectionPolicy());
    return gridTab(tab, {{QStringLiteral("Plant && Equipment :"), plant->view()},
                         {QStringLiteral("Safety Gear :"), safetyGear->view()}});
}

QWidget* frmFstRegUpgrdApplicantDetails::buildRefereeTab()
{
    auto* tab = new QWidget(this);
    referees = makeRefereesSection(cnVEK(), tab, sectionPolicy());
    firmExp = makeFirmExpSection(cnVEK(), tab, sectionPolicy());
    seminars = makeSeminarsSection(cnVEK(), tab, sectionPolicy());
    return gridTab(tab, {{QStringLiteral("Referee Details"), referees->view()},
                         {QStringLiteral("Firm's Experience"), firmExp->view()},
                         {QStringLiteral("Details of Seminars, Attended if any"), seminars->view()}});
}

void frmFstRegUpgrdApplicantDetails::buildCommandBar(FormFrame& frame)
{
    FormFrame::BarLook look;
    look.panelName = QStringLiteral("Picture2");
    const QString letter = QStringLiteral("Click to generate the Letter");
    QList<Command> commands{{QStringLiteral("cmdMultiReg"), QStringLiteral("Multiple Appl./ Reg."), letter}};
    commands << recordCommands()
             << Command{QStringLiteral("cmdRefFrm"), QStringLiteral("C&ons./Client Rec."), letter}
             << Command{QStringLiteral("cmdRefereePrint"), QStringLiteral("&Print Referee Form"), letter};
    // The pointer list matches the commands by position: cmdMultiReg, then the five from
    // recordCommands, then cmdRefFrm and cmdRefereePrint. Adding or moving a command means making
    // the same change in both lists, or a pointer ends up on the wrong button.
    frame.addCommandBar(
        commands, look,
        {&cmdMultiReg, &cmdNew, &cmdEdit, &cmdDelete, &cmdSave, &cmdCancel, &cmdRefFrm, &cmdRefereePrint});
    Picture2 = frame.commandPanel();
    connect(cmdNew, &QPushButton::clicked, this, &frmFstRegUpgrdApplicantDetails::cmdNew_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmFstRegUpgrdApplicantDetails::cmdEdit_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmFstRegUpgrdApplicantDetails::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFstRegUpgrdApplicantDetails::cmdCancel_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmFstRegUpgrdApplicantDetails::cmdDelete_Click);
    connect(cmdMultiReg, &QPushButton::clicked, this, &frmFstRegUpgrdApplicantDetails::cmdMultiReg_Click);
    connect(cmdRefereePrint, &QPushButton::clicked, this,
            &frmFstRegUpgrdApplicantDetails::cmdRefereePrint_Click);
    connect(cmdRefFrm, &QPushButton::clicked, this, &frmFstRegUpgrdApplicantDetails::cmdRefFrm_Click);
}

void frmFstRegUpgrdApplicantDetails::buildGuard()
{
    // The hooks are the dirty test, the check before a save and the save itself. The grid rows are
    // checked only once the profile has passed, so the user meets one refusal at a time.
    m_guard = makeRecordGuard(this, {cmdNew, cmdEdit, cmdDelete, cmdSave, cmdCancel}, applicanttext::kTitle,
                              {[this] { return isDirty(); },
                               [this] { return ValidateAppProfile() && checkGridRows(); },
                               [this] { return saveAll(); },
                               {}});
    // A change of mode alone decides whether the profile can be typed in, so the controls are set
    // again at each one.
    connect(m_guard, &EditGuard::modeChanged, this, [this] { applyState(); });
}

// ---- the search ------------------------------------------------------------------------------

bool frmFstRegUpgrdApplicantDetails::search()
{
    const QString ref = txtRefNo->text().trimmed();
    DbError e;
    // The button for several applications follows the reference being searched, whether or not the
    // search then finds it.
    cmdMultiReg->setEnabled(m_store.hasSeveralApplications(ref, gstrLocCode, &e));
    if (e) {
        ShowDbError(e);
        return false;
    }
    const std::optional<ApplicationHeader> header = m_store.search(ref, gstrLocCode, &e);
    // A missing header is passed as a null key, which stands for not found. The callback
    // dereferences header and LoadAppProfile reads key(), so the finder must run it only after
    // binding a found application.
    return m_finder->settleSearch(e, header ? &header->key : nullptr, applicanttext::kNotFound, [&] {
        // The header goes first: it sets the main type, the category and the region list that the
        // profile and grids are then shown with.
        showHeader(*header);
        LoadAppProfile();
        // cmdNew_Click disables the tabs until an application is found; this opens them again.
        SSTabEvalInspAppDetails->setEnabled(true);
        applyState();
    });
}

void frmFstRegUpgrdApplicantDetails::cmdSearch_Click()
{
    m_finder->searchClicked();
}

void frmFstRegUpgrdApplicantDetails::showHeader(const ApplicationHeader& h)
{
    txtFirmName->setText(h.firmName);
    txtClassApplied->setText(h.classApplied);
    txtCntrctType->setText(h.type);
    txtCntrctCat->setText(h.category);
    txtCntrctSubType->setText(h.subType);
    // The category has no box that is read back, so it is kept in m_shown, from where stampProfile
    // copies it into the profile to be saved.
    m_shown.categoryId = h.categoryId;
    m_mainType = h.mainTypeId;
    m_profile->listRegionsFor(h.categoryId);
}

// The reference box is left alone, and so is the category in m_shown; callers that want that gone
// reset m_shown themselves.
void frmFstRegUpgrdApplicantDetails::clearHeader()
{
    for (QLineEdit* e : {txtFirmName, txtClassApplied, txtCntrctType, txtCntrctCat, txtCntrctSubType})
        e->clear();
    m_mainType.clear();
}

void frmFstRegUpgrdApplicantDetails::ListOpenApplications()
{
    m_finder->pickAndSearch();
}

// ---- loading --------------------------------------------------------------------------------

void frmFstRegUpgrdApplicantDetails::LoadAppProfile()
{
    loadSections({bankers, shareholders, places});
    DbError e;
    const std::optional<FirmProfile> profile = m_store.loadProfile(key(), &e);
    if (e)
        ShowDbError(e);
    showProfile(profile);
    LoadFinanceGrids();
    LoadOfficeGrid();
    LoadStaffGrid();
    LoadEquipmentGrids();
    LoadRefereeGrids();
}

void frmFstRegUpgrdApplicantDetails::loadSections(const QList<DetailGridSection*>& list)
{
    m_finder->loadSections(list);
}

void frmFstRegUpgrdApplicantDetails::LoadFinanceGrids()
{
    loadSections({turnover, fixedAssets});
}

void frmFstRegUpgrdApplicantDetails::LoadOfficeGrid()
{
    loadSections({office});
}

void frmFstRegUpgrdApplicantDetails::LoadStaffGrid()
{
    loadSections({staff});
}

void frmFstRegUpgrdApplicantDetails::LoadEquipmentGrids()
{
    loadSections({plant, safetyGear});
}

void frmFstRegUpgrdApplicantDetails::LoadRefereeGrids()
{
    loadSections({firmExp, referees, seminars});
}

void frmFstRegUpgrdApplicantDetails::showProfile(const std::optional<FirmProfile>& loaded)
{
    // A load without a row resets every control of the profile: nothing of the last one stays.
    const QVariant category = m_shown.categoryId;
    m_profile->show(loaded, key().applTypeId);
    // The baseline is read back from the controls and not copied from the loaded row. If a control
    // shows a stored value in another form, both sides of the comparison in isDirty have it, and
    // an untouched profile does not count as changed.
    m_shown = stampProfile();
    m_shown.categoryId = category;
}

// Builds the profile from what the controls hold now. It serves as the baseline in showProfile, as
// the current state in isDirty and as the data written by saveAll, so a field left out here would
// be missing from all three.
FirmProfile frmFstRegUpgrdApplicantDetails::stampProfile() const
{
    FirmProfile p = m_profile->stamp(key().applTypeId);
    p.categoryId = m_shown.categoryId;
    return p;
}

// ---- checks ----------------------------------------------------------------------------------

bool frmFstRegUpgrdApplicantDetails::CheckNonNegative(QLineEdit* box)
{
    using applicantrules::AmountVerdict;
    const AmountVerdict verdict = applicantrules::checkAmount(box->text());
    if (verdict == AmountVerdict::Accepted)
        return false;
    // Text that is no number gets its own message; any other verdict short of Accepted gets the
    // one about the value.
    refuse(verdict == AmountVerdict::NotNumber ? applicanttext::kOnlyNumbers : applicanttext::kNotNegative);
    box->setFocus();
    return true;
}

// Stops at the first failure, shows its message and puts the focus on the box concerned. It also
// changes the amount boxes: see the zero filled in below, which stays even if a later check fails.
bool frmFstRegUpgrdApplicantDetails::ValidateAppProfile()
{
    const auto fail = [this](const QString& text, int tab, QWidget* focus) {
        refuse(text);
        // The page is raised before the focus is set, so that the focus lands on a box the user
        // can see. A tab of -1 leaves the current page as it is.
        if (tab >= 0)
            SSTabEvalInspAppDetails->setCurrentIndex(tab);
        if (focus)
            focus->setFocus();
        return false;
    };
    if (!key().isValid() || !m_finder->found())
        return fail(applicanttext::kEditNotFound, -1, nullptr);
    // Class, registration year, licence and place of issue are asked of upgrades only; other
    // application types skip the four checks.
    if (appltype::isUpgrade(key().applTypeId)) {
        // The text alone is not enough: a combo that shows text but has no bound value is refused
        // too, since there is no key to store. The region is checked the same way.
        if (dcbClass->currentText().trimmed().isEmpty() || dcbClass->boundValue().isNull())
            return fail(applicanttext::kClass, 0, dcbClass);
        if (!dateBoxValue(DTPRegYr).isValid())
            return fail(applicanttext::kYear, 0, DTPRegYr);
        if (txtLicenceno->text().trimmed().isEmpty())
            return fail(applicanttext::kLicence, 0, txtLicenceno);
        if (txtIssuePlace->text().trimmed().isEmpty())
            return fail(applicanttext::kIssuePlace, 0, txtIssuePlace);
    }
    if (cmbRegStatus->currentText().trimmed().isEmpty())
        return fail(applicanttext::kRegStatus, 0, cmbRegStatus);
    const QList<std::pair<QLineEdit*, int>> amounts = {
        {txtRegCapital, 0}, {txtPaidCapital, 0}, {txtBankCash, 1}, {txtStockPrice, 1}};
    for (const auto& [amount, tab] : amounts) {
        // Size is tested before the number check, so an amount that would fail both is reported as
        // too large.
        if (amountTooLarge(amount->text()))
            return fail(amountTooLargeText(captionOf(amount)), tab, amount);
        // A blank amount is allowed and passes by this check; the line that fills in zero deals
        // with it.
        if (!amount->text().trimmed().isEmpty() &&
            applicantrules::checkAmount(amount->text()) != applicantrules::AmountVerdict::Accepted) {
            SSTabEvalInspAppDetails->setCurrentIndex(tab);
            // Called for its message and focus. The verdict is already known to be a refusal, so
            // the result is not used.
            CheckNonNegative(amount);
            return false;
        }
        // Blank becomes 0 so that the profile stamped for the save holds a number. For example, an
        // empty capital box skips the check above, yields nothing greater than zero here and is
        // set to "0", while "1500" stays as typed.
        if (!(leadingNumber(amount->text().trimmed()) > 0))
            amount->setText(QStringLiteral("0"));
    }
    if (txthoAddrL1->text().trimmed().isEmpty())
        return fail(applicanttext::kAddress1, 0, txthoAddrL1);
    if (txtTownHO->text().trimmed().isEmpty())
        return fail(applicanttext::kAddress2, 0, txtTownHO);
    if (dcbRegion->currentText().trimmed().isEmpty() || dcbRegion->boundValue().isNull())
        return fail(applicanttext::kRegion, 0, dcbRegion);
    if (txtCertInc->text().trimmed().isEmpty())
        return fail(applicanttext::kCertInc, 0, txtCertInc);
    return true;
}

bool frmFstRegUpgrdApplicantDetails::checkGridRows()
{
    // The callback receives the section with the bad row and raises the page holding its grid,
    // found by asking each page whether it is an ancestor of the grid's view. Grids can therefore
    // move between pages without a change here.
    return checkSectionRows(sections(), [this](DetailGridSection* s, int) {
        for (int t = 0; t < SSTabEvalInspAppDetails->count(); ++t) {
            if (SSTabEvalInspAppDetails->widget(t)->isAncestorOf(s->view()))
                SSTabEvalInspAppDetails->setCurrentIndex(t);
        }
    });
}

// ---- modes and saving ------------------------------------------------------------------------

bool frmFstRegUpgrdApplicantDetails::isDirty() const
{
    // Pending grid rows count as changes in any mode. The profile is compared only while an entry
    // is open, and the test of m_guard covers calls made before buildGuard has run.
    for (DetailGridSection* s : sections()) {
        if (s->hasChanges())
            return true;
    }
    return m_guard && m_guard->isEntering() && !(stampProfile() == m_shown);
}

void frmFstRegUpgrdApplicantDetails::applyState()
{
    // Both conditions are needed: after cmdNew_Click the guard is entering but no application is
    // bound, so the profile stays closed until a search finds one.
    m_profile->setEntering(m_guard->isEntering() && m_finder->found(), key().applTypeId);
}

void frmFstRegUpgrdApplicantDetails::cmdNew_Click()
{
    // If the guard refuses to begin, nothing has been cleared yet and the window stays as it was.
    if (!m_guard->begin(EditMode::Adding))
        return;
    m_finder->clear();
    clearHeader();
    m_shown = FirmProfile();
    LoadAppProfile();
    // The state depends on found() as well as on the mode, and the finder was cleared after the
    // mode changed, so it is worked out again here.
    applyState();
    // Details can be entered only for an application that exists, so the tabs stay shut and the
    // focus goes to the reference box for the search that opens them.
    SSTabEvalInspAppDetails->setEnabled(false);
    txtRefNo->setFocus();
}

void frmFstRegUpgrdApplicantDetails::cmdEdit_Click()
{
    // The finder checks through the first callback that the reference still exists at the user's
    // location, and the second reports when it does not.
    m_finder->edit(
        m_guard,
        [this](const QString& ref, DbError* e) { return m_store.existsAtLocation(ref, gstrLocCode, e); },
        [] { refuse(applicanttext::kEditNotFound); }, sections());
}

void frmFstRegUpgrdApplicantDetails::cmdCancel_Click()
{
    m_guard->cancel();
    // With no valid key, as after cmdNew_Click, the load just empties the window. Otherwise the
    // bound reference is searched again, which restores the header as well as the stored details.
    if (!key().isValid())
        LoadAppProfile();
    else
        m_finder->searchBound();
    // Undoes the disabling done by cmdNew_Click, which would otherwise last when nothing was found
    // before the cancel.
    SSTabEvalInspAppDetails->setEnabled(true);
    for (DetailGridSection* s : sections())
        s->model()->endEntry();
    applyState();
}

void frmFstRegUpgrdApplicantDetails::cmdSave_Click()
{
    // The slot is public and can be called without a click, so the state of the button is tested
    // here too.
    if (!cmdSave->isEnabled())
        return;
    // A false result leaves the entry open: the rows' entry state is ended only after a successful
    // save.
    if (!m_guard->save())
        return;
    for (DetailGridSection* s : sections())
        s->model()->endEntry();
    applyState();
    MsgBox(applicanttext::kSaved, vb::OKOnly | vb::Information);
}

void frmFstRegUpgrdApplicantDetails::SaveFinanceGrids(QList<DetailChanges>* grids) const
{
    *grids << turnover->changes() << fixedAssets->changes();
}

void frmFstRegUpgrdApplicantDetails::SaveOfficeGrid(QList<DetailChanges>* grids) const
{
    *grids << office->changes();
}

void frmFstRegUpgrdApplicantDetails::SaveStaffGrid(QList<DetailChanges>* grids) const
{
    *grids << staff->changes();
}

void frmFstRegUpgrdApplicantDetails::SaveEquipmentGrids(QList<DetailChanges>* grids) const
{
    *grids << plant->changes() << safetyGear->changes();
}

void frmFstRegUpgrdApplicantDetails::SaveRefereeGrids(QList<DetailChanges>* grids) const
{
    *grids << referees->changes() << seminars->changes() << firmExp->changes();
}

// Gathers the changes in the order given by sections(), so a new grid must be added at the
// matching place in both. On failure it returns before the reload, which would discard what was
// typed. On success the reload also takes a new baseline, after which isDirty finds nothing
// pending.
bool frmFstRegUpgrdApplicantDetails::saveAll()
{
    QList<DetailChanges> grids{bankers->changes(), shareholders->changes(), places->changes()};
    SaveFinanceGrids(&grids);
    SaveOfficeGrid(&grids);
    SaveStaffGrid(&grids);
    SaveEquipmentGrids(&grids);
    SaveRefereeGrids(&grids);
    DbError e;
    if (!m_store.save(key(), stampProfile(), grids, DetailStamp{gstrUserId, GetServerDate()}, &e,
                      m_profile->keptColumns())) {
        ShowDbError(e);
        return false;
    }
    // New rows show their serials.
    LoadAppProfile();
    return true;
}

// ---- the whole-file delete, the contractor's applications and the forms ----------------------

void frmFstRegUpgrdApplicantDetails::cmdDelete_Click()
{
    // The finder runs the deletion and calls back for each step: reading the stored profile,
    // deleting the file, reloading, and cancelling through cmdCancel_Click. In the first two
    // lambdas the parameter named key hides the method of that name, so they work on the key the
    // finder passes in.
    m_finder->deleteBoundFile({[this](const AppDetailKey& key) { return m_store.profileReadStored(key); },
                               [this](const AppDetailKey& key, DbError* e) {
                                   return m_store.deleteFile(key, sectionsAsRead(sections()), nullptr, e);
                               },
                               [this] { LoadAppProfile(); }, [this] { cmdCancel_Click(); },
                               applicanttext::kDeleted, applicanttext::kRelatedRecords});
}

void frmFstRegUpgrdApplicantDetails::cmdMultiReg_Click()
{
    DbError e;
    // The contractor is looked up from the text in the reference box, not from the bound key.
    const std::optional<qint64> ctrId = m_store.contractorOf(txtRefNo->text(), gstrLocCode, &e);
    if (e)
        ShowDbError(e);
    if (!ctrId) {
        refuse(applicanttext::kRefNotFound);
        return;
    }
    // The list is filled before it is shown, so a failed load opens no empty dialog. It is a local
    // object and is destroyed on return, so it has to be run to its end here.
    frmMultiAppl list(this);
    if (!list.load(*ctrId, &e)) {
        ShowDbError(e);
        return;
    }
    execDialog(&list);
}

void frmFstRegUpgrdApplicantDetails::cmdRefereePrint_Click()
{
    // An enabled Save button means an entry is open. The report reads from the database, so
    // unsaved details would be missing from the printed form.
    if (cmdSave->isEnabled()) {
        refuse(applicanttext::kSaveBeforeReferee);
        return;
    }
    printForms(applicanttext::kRefereeForms, false);
}

void frmFstRegUpgrdApplicantDetails::cmdRefFrm_Click()
{
    if (cmdSave->isEnabled()) {
        refuse(applicanttext::kSaveBeforeRecommendation);
        return;
    }
    // A first registration has no projects to recommend on.
    if (key().applTypeId == appltype::kFirstRegistration)
        return;
    printForms(applicanttext::kRecommendationForms, true);
}

// For the recommendation forms, listed as consultant then client, the client form runs first and
// the consultant form ends up in front.
void frmFstRegUpgrdApplicantDetails::printForms(const QStringList& forms, bool preview)
{
    crptVekReg& report = mainReportControl();
    // Each preview opens in front of the one before: the forms run from the last to the first, so
    // that the first of them is the one in front.
    for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
        const QString& form = *it;
        // The report control is shared, so settings of an earlier run, including a window
        // destination, are reset before each form. The settings below must come after this call.
        report.ResetReport();
        report.ReportConnect = cnVEK().dataSource().toString();
        report.ReportFile = reportTemplatePath(form);
        report.ApplySelection(applicantrules::refSelection(key().refNo));
        if (preview)
            report.ReportDestination = crptVekReg::Window;
        report.ReportWindowState = 2;
        DbError e;
        if (!report.RunReport(&e)) {
            ShowDbError(e);
            return;
        }
    }
}

void frmFstRegUpgrdApplicantDetails::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open when the guard does not allow it to close.
    if (!m_guard->canClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace vek
