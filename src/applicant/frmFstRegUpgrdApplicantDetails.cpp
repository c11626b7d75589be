#include "frmFstRegUpgrdApplicantDetails.h"

#include "ApplicantRules.h"
#include "ApplicationFinder.h"
#include "frmMultiAppl.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/WaitCursor.h"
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

const QDate kNoDate(1900, 1, 1);

QLineEdit* box(const QString& name, const QString& tip, QWidget* parent, bool right = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setToolTip(tip);
    if (right)
        e->setAlignment(Qt::AlignRight);
    return e;
}

// A date picker that may hold no date: its lowest date shows as an empty box.
QDateEdit* datePicker(const QString& name, const QString& format, const QString& tip, QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setDisplayFormat(format);
    d->setToolTip(tip);
    d->setCalendarPopup(true);
    d->setMinimumDate(kNoDate);
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(kNoDate);
    return d;
}

QDate dateOf(const QDateEdit* d)
{
    return d->date() == kNoDate ? QDate() : d->date();
}

void setDateOf(QDateEdit* d, const QDate& date)
{
    d->setDate(date.isValid() ? date : kNoDate);
}

void refuse(const QString& text)
{
    MsgBox(text, vb::OKOnly | vb::Critical, applicanttext::kTitle);
}

} // namespace

frmFstRegUpgrdApplicantDetails::frmFstRegUpgrdApplicantDetails(QWidget* parent)
    : QDialog(parent), m_store(cnVEK()), m_regions(std::make_unique<Recordset>(cnVEK())),
      m_classes(std::make_unique<Recordset>(cnVEK()))
{
    FormFrame frame(this, QStringLiteral("frmFstRegUpgrdApplicantDetails"), applicanttext::kCaption,
                    FormFrame::Style::FixedDialog);
    frame.addHeading(QStringLiteral("Label1"), applicanttext::kCaption, QStringLiteral("Picture1"));
    Picture1 = frame.headingPanel();
    QVBoxLayout* body = frame.addBody({6, 4, 6, 4}, 4);
    buildHeader(body);
    buildTabs(body);
    buildCommandBar(frame);
    buildGuard();
    frame.setSizeTwips(14000, 9800);
    frame.centre();
    LoadAppProfile();
    applyState();
}

frmFstRegUpgrdApplicantDetails::~frmFstRegUpgrdApplicantDetails() = default;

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
    m_finder->setList({ApplicantDetailsStore::openApplicationsQuery(), {}, 1500});
    m_finder->setHooks([this] { return search(); }, [this] { return m_guard->isEntering() && isDirty(); });
    m_finder->handControls(&txtRefNo, &cmdList, &cmdSearch, &txtFirmName);
}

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
    m_finder->wireSections(
        sections(), [this] { return m_guard->mode(); }, gridMenu);
}

QWidget* frmFstRegUpgrdApplicantDetails::buildProfileTab()
{
    auto* tab = new QWidget(this);
    auto* grid = new QGridLayout(tab);

    framHOAdd = new QGroupBox(QStringLiteral("Address(&Head Off.)"), tab);
    framHOAdd->setObjectName(QStringLiteral("framHOAdd"));
    auto* ho = new QFormLayout(framHOAdd);
    txthoAddrL1 =
        box(QStringLiteral("txthoAddrL1"), QStringLiteral("Enter the Postal Address of Head Office"), tab);
    txtTownHO = box(QStringLiteral("txtTownHO"), QStringLiteral("Enter theTown/Village"), tab);
    dcbRegion = new DataCombo(tab);
    dcbRegion->setObjectName(QStringLiteral("dcbRegion"));
    dcbRegion->setToolTip(QStringLiteral("Choose the Region"));
    txtHOTel = box(QStringLiteral("txtHOTel"), QStringLiteral("Enter the Head Office Telephone No."), tab);
    txtHOFax = box(QStringLiteral("txtHOFax"), QStringLiteral("Enter the Head Office Fax No."), tab);
    txtHOTelex = box(QStringLiteral("txtHOTelex"), QStringLiteral("Enter the Head Office Telex No."), tab);
    txtHOEmail = box(QStringLiteral("txtHOEmail"), QStringLiteral("Enter the E-mail ID"), tab);
    txtHOWebSite = box(QStringLiteral("txtHOWebSite"), QStringLiteral("Enter the website Address"), tab);
    ho->addRow(QStringLiteral("P.O. &Add.1 :"), txthoAddrL1);
    ho->addRow(QStringLiteral("Town :"), txtTownHO);
    ho->addRow(QStringLiteral("Region :"), dcbRegion);
    ho->addRow(QStringLiteral("&Telephone No :"), txtHOTel);
    ho->addRow(QStringLiteral("&Fax No :"), txtHOFax);
    ho->addRow(QStringLiteral("Tele&x No :"), txtHOTelex);
    ho->addRow(QStringLiteral("&E-mail :"), txtHOEmail);
    ho->addRow(QStringLiteral("Internet &Website :"), txtHOWebSite);

    framUpGradAppDet = new QGroupBox(QStringLiteral("Upgrading Applicant Details"), tab);
    framUpGradAppDet->setObjectName(QStringLiteral("framUpGradAppDet"));
    auto* up = new QFormLayout(framUpGradAppDet);
    dcbClass = new DataCombo(tab);
    dcbClass->setObjectName(QStringLiteral("dcbClass"));
    dcbClass->setToolTip(QStringLiteral("Choose the Current Class of the Contractor"));
    DTPRegYr = datePicker(QStringLiteral("DTPRegYr"), QStringLiteral("yyyy"),
                          QStringLiteral("Select the Current Year of Registration"), tab);
    txtLicenceno = box(QStringLiteral("txtLicenceno"), QStringLiteral("Enter the Business License No."), tab);
    DTPIssDt = datePicker(QStringLiteral("DTPIssDt"), QStringLiteral("dd/MM/yyyy"),
                          QStringLiteral("Select the Date of Issue in DD/MM/YYYY"), tab);
    txtIssuePlace = box(QStringLiteral("txtIssuePlace"), QStringLiteral("Enter the place of Issue"), tab);
    up->addRow(QStringLiteral("Class :"), dcbClass);
    up->addRow(QStringLiteral("Year of Reg. :"), DTPRegYr);
    up->addRow(QStringLiteral("Bus. &License No :"), txtLicenceno);
    up->addRow(QStringLiteral("Date of &Issue : "), DTPIssDt);
    up->addRow(QStringLiteral("P&lace of Issue  :"), txtIssuePlace);

    auto* right = new QFormLayout;
    txtCntrctType = box(QStringLiteral("txtCntrctType"), QStringLiteral("Contractor Type"), tab);
    txtCntrctSubType = box(QStringLiteral("txtCntrctSubType"), QStringLiteral("Contrctor Sub Type"), tab);
    txtCntrctCat = box(QStringLiteral("txtCntrctCat"), QStringLiteral("Contractor Category"), tab);
    txtClassApplied = box(QStringLiteral("txtClassApplied"), QStringLiteral("Class Applied For"), tab);
    for (QLineEdit* e : {txtCntrctType, txtCntrctSubType, txtCntrctCat, txtClassApplied})
        e->setReadOnly(true);
    cmbRegStatus = new QComboBox(tab);
    cmbRegStatus->setObjectName(QStringLiteral("cmbRegStatus"));
    cmbRegStatus->setEditable(true);
    cmbRegStatus->addItems(applicanttext::kRegStatuses);
    cmbRegStatus->setCurrentIndex(-1);
    txtTotShare = box(QStringLiteral("txtTotShare"), QString(), tab, true);
    txtCertInc =
        box(QStringLiteral("txtCertInc"), QStringLiteral("Enter the Certificate of Incorporation"), tab);
    dtpDateOfIncorp = datePicker(QStringLiteral("dtpDateOfIncorp"), QStringLiteral("dd/MM/yyyy"),
                                 QStringLiteral("Select the Date of Issue in DD/MM/YYYY"), tab);
    txtRegCapital =
        box(QStringLiteral("txtRegCapital"), QStringLiteral("Enter the Registered Capital"), tab, true);
    txtPaidCapital =
        box(QStringLiteral("txtPaidCapital"), QStringLiteral("Enter the Paid up capital"), tab, true);
    right->addRow(QStringLiteral("Contractor Type :"), txtCntrctType);
    right->addRow(QStringLiteral("Sub Type:"), txtCntrctSubType);
    right->addRow(QStringLiteral("Contractor Category :"), txtCntrctCat);
    right->addRow(QStringLiteral("Class Applied :"), txtClassApplied);
    right->addRow(QStringLiteral("Registration Status :"), cmbRegStatus);
    right->addRow(QStringLiteral("Total Share :"), txtTotShare);
    right->addRow(QStringLiteral("Cert. of &Incorporation/ Registration No.:"), txtCertInc);
    right->addRow(QStringLiteral("Date :"), dtpDateOfIncorp);
    right->addRow(QStringLiteral("Registered &Capital :"), txtRegCapital);
    right->addRow(QStringLiteral("&Paid up Capital :"), txtPaidCapital);

    m_regions->open(
        QStringLiteral("SELECT Region_Code, Region_Name FROM Region ORDER BY Region_Name, Region_Code"), {},
        Recordset::Lock::ReadOnly);
    dcbRegion->setRowSource(m_regions.get(), QStringLiteral("Region_Name"), QStringLiteral("Region_Code"));
    m_classes->open(QStringLiteral("SELECT npClassId, vClassDesc FROM regContrClass ORDER BY npClassId"), {},
                    Recordset::Lock::ReadOnly);
    dcbClass->setRowSource(m_classes.get(), QStringLiteral("vClassDesc"), QStringLiteral("npClassId"));

    const SectionPolicy policy = sectionPolicy();
    Connection& cn = cnVEK();
    bankers = makeBankersSection(cn, tab, policy);
    places = makePlacesSection(cn, tab, policy);
    shareholders = makeShareholdersSection(
        cn, tab, policy, [this] { return txtTotShare->text(); },
        [this](int row) {
            const Recordset* rs = shareholders->recordset();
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

    grid->addWidget(framHOAdd, 0, 0);
    grid->addWidget(framUpGradAppDet, 1, 0);
    grid->addLayout(right, 0, 1, 2, 1);
    auto* lists = new QGridLayout;
    const auto caption = [tab](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, tab);
        label->setBuddy(buddy);
        return label;
    };
    lists->addWidget(caption(QStringLiteral("&Banker's Name(s) and Address "), bankers->view()), 0, 0);
    lists->addWidget(bankers->view(), 1, 0);
    lists->addWidget(caption(QStringLiteral("&Place(s) of Business &&  Address "), places->view()), 0, 1);
    lists->addWidget(places->view(), 1, 1);
    lists->addWidget(new QLabel(QStringLiteral("Shareholders/Partners Info. :"), tab), 2, 0, 1, 2);
    lists->addWidget(shareholders->view(), 3, 0, 1, 2);
    grid->addLayout(lists, 0, 2, 2, 1);
    grid->setColumnStretch(2, 1);
    return tab;
}

SectionPolicy frmFstRegUpgrdApplicantDetails::sectionPolicy() const
{
    SectionPolicy policy;
    policy.mainType = [this] { return m_mainType; };
    return policy;
}

namespace {

// A tab of grids, each under its caption (the caption's mnemonic moves into its grid).
QWidget* gridTab(QWidget* tab, const QList<std::pair<QString, QWidget*>>& grids)
{
    auto* column = new QVBoxLayout(tab);
    for (const auto& [caption, grid] : grids) {
        auto* label = new QLabel(caption, tab);
        label->setBuddy(grid);
        column->addWidget(label);
        column->addWidget(grid, 1);
    }
    return tab;
}

} // namespace

QWidget* frmFstRegUpgrdApplicantDetails::buildFinanceTab()
{
    auto* tab = new QWidget(this);
    turnover = makeTurnoverSection(cnVEK(), tab, sectionPolicy());
    fixedAssets = makeFixedAssetsSection(cnVEK(), tab, sectionPolicy());
    gridTab(tab, {{QStringLiteral("&Annual turnover for the last three Years : "), turnover->view()},
                  {QStringLiteral("Company's Fixed &Assets : "), fixedAssets->view()}});
    auto* form = new QFormLayout;
    txtBankCash = box(QStringLiteral("txtBankCash"), QStringLiteral("Enter the Cash in Bank"), tab, true);
    txtStockPrice = box(QStringLiteral("txtStockPrice"),
                        QStringLiteral("Enter the Stock & other Securities at Market Price"), tab, true);
    form->addRow(QStringLiteral("&Cash in Bank :"), txtBankCash);
    form->addRow(QStringLiteral("&Stock && Other Securities at Market Price : "), txtStockPrice);
    static_cast<QVBoxLayout*>(tab->layout())->addLayout(form);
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
    m_guard = makeRecordGuard(this, {cmdNew, cmdEdit, cmdDelete, cmdSave, cmdCancel}, applicanttext::kTitle,
                              {[this] { return isDirty(); },
                               [this] { return ValidateAppProfile() && checkGridRows(); },
                               [this] { return saveAll(); },
                               {}});
    connect(m_guard, &EditGuard::modeChanged, this, [this] { applyState(); });
}

// ---- the search ------------------------------------------------------------------------------

bool frmFstRegUpgrdApplicantDetails::search()
{
    const QString ref = txtRefNo->text().trimmed();
    DbError e;
    cmdMultiReg->setEnabled(m_store.hasSeveralApplications(ref, gstrLocCode, &e));
    if (e) {
        ShowDbError(e);
        return false;
    }
    const std::optional<ApplicationHeader> header = m_store.search(ref, gstrLocCode, &e);
    if (e) {
        ShowDbError(e);
        return false;
    }
    if (!header) {
        MsgBox(applicanttext::kNotFound, vb::OKOnly | vb::Critical, applicanttext::kTitle);
        // The box names the application the tabs show.
        m_finder->refused();
        return false;
    }
    m_finder->bind(header->key);
    showHeader(*header);
    LoadAppProfile();
    m_finder->setFound(true);
    SSTabEvalInspAppDetails->setEnabled(true);
    applyState();
    return true;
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
    m_shown.categoryId = h.categoryId;
    m_mainType = h.mainTypeId;
}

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
    for (DetailGridSection* s : list) {
        DbError e;
        if (!s->load(key(), &e))
            ShowDbError(e);
        s->model()->endEntry();
    }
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
    FirmProfile p = loaded.value_or(FirmProfile());
    txthoAddrL1->setText(p.postalAdd);
    txtTownHO->setText(p.town);
    txtHOTel->setText(p.telephone);
    txtHOFax->setText(p.fax);
    txtHOTelex->setText(p.telex);
    txtHOEmail->setText(p.email);
    txtHOWebSite->setText(p.webSite);
    dcbRegion->setBoundValue(p.regionId);
    cmbRegStatus->setCurrentIndex(-1);
    cmbRegStatus->setEditText(p.regStatus);
    txtCertInc->setText(p.certIncNo);
    setDateOf(dtpDateOfIncorp, p.dateOfIncorp);
    txtRegCapital->setText(loaded ? applicantrules::showAmount(double(p.regCapital)) : QString());
    txtPaidCapital->setText(loaded ? applicantrules::showAmount(double(p.paidUpCapital)) : QString());
    txtBankCash->setText(loaded ? applicantrules::showAmount(double(p.cashInBank)) : QString());
    txtStockPrice->setText(loaded ? applicantrules::showAmount(double(p.stockSecurity)) : QString());
    if (!loaded)
        txtTotShare->clear();
    const bool upgrading = key().applTypeId == appltype::kUpgrading || key().applTypeId == appltype::kReview;
    dcbClass->setBoundValue(upgrading ? p.upgradeClass : QVariant());
    setDateOf(DTPRegYr, upgrading && p.yearOfReg > 0 ? QDate(p.yearOfReg, 1, 1) : QDate());
    txtLicenceno->setText(upgrading ? p.busLicNo : QString());
    txtIssuePlace->setText(upgrading ? p.placeIssued : QString());
    setDateOf(DTPIssDt, upgrading ? p.issueDate : QDate());
    m_shown = stampProfile();
    m_shown.categoryId = category;
}

FirmProfile frmFstRegUpgrdApplicantDetails::stampProfile() const
{
    using applicantrules::wholeAmount;
    FirmProfile p;
    p.categoryId = m_shown.categoryId;
    p.postalAdd = txthoAddrL1->text().trimmed();
    p.town = txtTownHO->text().trimmed();
    p.regionId = dcbRegion->boundValue();
    p.telephone = txtHOTel->text().trimmed();
    p.telex = txtHOTelex->text().trimmed();
    p.email = txtHOEmail->text().trimmed();
    p.fax = txtHOFax->text().trimmed();
    p.webSite = txtHOWebSite->text().trimmed();
    p.certIncNo = txtCertInc->text().trimmed();
    p.dateOfIncorp = dateOf(dtpDateOfIncorp);
    p.regStatus = cmbRegStatus->currentText().trimmed();
    p.regCapital = wholeAmount(txtRegCapital->text());
    p.paidUpCapital = wholeAmount(txtPaidCapital->text());
    p.cashInBank = wholeAmount(txtBankCash->text());
    p.stockSecurity = wholeAmount(txtStockPrice->text());
    const bool upgrading = key().applTypeId == appltype::kUpgrading || key().applTypeId == appltype::kReview;
    if (upgrading) {
        p.upgradeClass = dcbClass->boundValue();
        p.yearOfReg = dateOf(DTPRegYr).isValid() ? dateOf(DTPRegYr).year() : 0;
        p.busLicNo = txtLicenceno->text().trimmed();
        p.placeIssued = txtIssuePlace->text().trimmed();
        p.issueDate = dateOf(DTPIssDt);
    } else {
        p.busLicNo = QStringLiteral("NA");
        p.placeIssued = QStringLiteral("NA");
    }
    return p;
}

// ---- checks ----------------------------------------------------------------------------------

bool frmFstRegUpgrdApplicantDetails::CheckNonNegative(QLineEdit* box)
{
    using applicantrules::AmountVerdict;
    const AmountVerdict verdict = applicantrules::checkAmount(box->text());
    if (verdict == AmountVerdict::Accepted)
        return false;
    refuse(verdict == AmountVerdict::NotNumber ? applicanttext::kOnlyNumbers : applicanttext::kNotNegative);
    box->setFocus();
    return true;
}

bool frmFstRegUpgrdApplicantDetails::ValidateAppProfile()
{
    const auto fail = [this](const QString& text, int tab, QWidget* focus) {
        refuse(text);
        if (tab >= 0)
            SSTabEvalInspAppDetails->setCurrentIndex(tab);
        if (focus)
            focus->setFocus();
        return false;
    };
    if (!key().isValid() || !m_finder->found())
        return fail(applicanttext::kEditNotFound, -1, nullptr);
    if (key().applTypeId == appltype::kUpgrading || key().applTypeId == appltype::kReview) {
        if (dcbClass->currentText().trimmed().isEmpty() || dcbClass->boundValue().isNull())
            return fail(applicanttext::kClass, 0, dcbClass);
        if (!dateOf(DTPRegYr).isValid())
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
        if (!amount->text().trimmed().isEmpty() &&
            applicantrules::checkAmount(amount->text()) != applicantrules::AmountVerdict::Accepted) {
            SSTabEvalInspAppDetails->setCurrentIndex(tab);
            CheckNonNegative(amount);
            return false;
        }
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
    for (DetailGridSection* s : sections()) {
        if (s->hasChanges())
            return true;
    }
    return m_guard && m_guard->isEntering() && !(stampProfile() == m_shown);
}

void frmFstRegUpgrdApplicantDetails::applyState()
{
    const bool entering = m_guard->isEntering() && m_finder->found();
    framHOAdd->setEnabled(entering);
    framUpGradAppDet->setEnabled(entering && key().applTypeId != appltype::kFirstRegistration);
    for (QLineEdit* e : {txtCertInc, txtTotShare, txtRegCapital, txtPaidCapital, txtBankCash, txtStockPrice})
        e->setReadOnly(!entering);
    cmbRegStatus->setEnabled(entering);
    dtpDateOfIncorp->setEnabled(entering);
}

void frmFstRegUpgrdApplicantDetails::cmdNew_Click()
{
    if (!m_guard->begin(EditMode::Adding))
        return;
    m_finder->clear();
    clearHeader();
    m_shown = FirmProfile();
    LoadAppProfile();
    applyState();
    SSTabEvalInspAppDetails->setEnabled(false);
    txtRefNo->setFocus();
}

void frmFstRegUpgrdApplicantDetails::cmdEdit_Click()
{
    DbError e;
    const bool exists = m_store.existsAtLocation(txtRefNo->text(), gstrLocCode, &e);
    if (e) {
        ShowDbError(e);
        return;
    }
    if (!exists) {
        refuse(applicanttext::kEditNotFound);
        txtRefNo->setFocus();
        return;
    }
    // Editing begins only when the search finds the application.
    m_guard->setModeOnly(EditMode::Editing);
    if (!search()) {
        m_guard->setMode(EditMode::Viewing);
        return;
    }
    m_guard->setMode(EditMode::Editing);
    for (DetailGridSection* s : sections())
        s->model()->enterEditing();
}

void frmFstRegUpgrdApplicantDetails::cmdCancel_Click()
{
    m_guard->cancel();
    if (!key().isValid())
        LoadAppProfile();
    else
        m_finder->searchBound();
    SSTabEvalInspAppDetails->setEnabled(true);
    for (DetailGridSection* s : sections())
        s->model()->endEntry();
    applyState();
}

void frmFstRegUpgrdApplicantDetails::cmdSave_Click()
{
    if (!cmdSave->isEnabled())
        return;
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

bool frmFstRegUpgrdApplicantDetails::saveAll()
{
    QList<DetailChanges> grids{bankers->changes(), shareholders->changes(), places->changes()};
    SaveFinanceGrids(&grids);
    SaveOfficeGrid(&grids);
    SaveStaffGrid(&grids);
    SaveEquipmentGrids(&grids);
    SaveRefereeGrids(&grids);
    DbError e;
    if (!m_store.save(key(), stampProfile(), grids, DetailStamp{gstrUserId, GetServerDate()}, &e)) {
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
    // The bound application is the one deleted; the box names it while the user is asked.
    m_finder->showBound();
    DbError e;
    const bool exists = key().isValid() && m_store.loadProfile(key(), &e).has_value();
    if (e) {
        ShowDbError(e);
        return;
    }
    if (!exists) {
        MsgBox(detailgridtext::kNoRecordsToDelete, vb::OKOnly | vb::Critical);
        return;
    }
    if (MsgBox(detailgridtext::kConfirmDelete, vb::YesNo | vb::Question) != vb::Yes)
        return;
    bool deleted = false;
    {
        WaitCursor wait;
        deleted = m_store.deleteFile(key(), nullptr, &e);
    }
    if (!deleted) {
        if (e.kind == DbErrorKind::ForeignKey) {
            MsgBox(applicanttext::kRelatedRecords, vb::OKOnly | vb::Critical);
            cmdCancel_Click();
        } else {
            ShowDbError(e);
        }
        return;
    }
    LoadAppProfile();
    MsgBox(applicanttext::kDeleted, vb::OKOnly | vb::Information);
}

void frmFstRegUpgrdApplicantDetails::cmdMultiReg_Click()
{
    DbError e;
    const std::optional<qint64> ctrId = m_store.contractorOf(txtRefNo->text(), gstrLocCode, &e);
    if (e)
        ShowDbError(e);
    if (!ctrId) {
        refuse(applicanttext::kRefNotFound);
        return;
    }
    frmMultiAppl list(this);
    if (!list.load(*ctrId, &e)) {
        ShowDbError(e);
        return;
    }
    execDialog(&list);
}

void frmFstRegUpgrdApplicantDetails::cmdRefereePrint_Click()
{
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

void frmFstRegUpgrdApplicantDetails::printForms(const QStringList& forms, bool preview)
{
    crptVekReg& report = mainReportControl();
    for (const QString& form : forms) {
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
    if (!m_guard->canClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace vek
