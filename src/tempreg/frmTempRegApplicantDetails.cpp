/*
 * Shows and edits the file of one foreign temporary registration: company profile, contracted
 * project, staff, equipment and firm experience, on five tabs. An ApplicationFinder holds the
 * bound key, and search() is the gate that binds it; the loads take their key from there. While
 * viewing, a tab is read when it is first shown; New and Edit read all five, since a save writes
 * the file whole. The boxes are compared with snapshots stamped after each load, the grids track
 * their own changes, and applyState() turns mode, found flag and delete state into enabled
 * controls. Saving runs the checks, then saveFile() inside the edit guard, then reads the file
 * again.
 */
#include "frmTempRegApplicantDetails.h"

#include "applicant/ApplicationFinder.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/EditGuard.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TextBoxes.h"
#include "shell/ComMod.h"
#include "shell/RegionList.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vek {

namespace {

using Column = EditableDetailGrid::Column;

// The combo comes back without rows: the caller fills it through setRowSource(), listRegions() or,
// for the head office region, setItems() in fillRegionsHO().
DataCombo* combo(const QString& name, const QString& tip, QWidget* parent)
{
    auto* c = new DataCombo(parent);
    c->setObjectName(name);
    c->setToolTip(tip);
    return c;
}

// One look for the window's refusals: OK only, the critical icon, the window's title. It moves no
// focus, so a caller that wants the user in a certain box sets the focus after this returns.
void refuse(const QString& text)
{
    MsgBox(text, vb::OKOnly | vb::Critical, tempregtext::kTitle);
}

// The columns of the bankers grid: the key, user and date columns hidden (the save stamps them).
QList<Column> bankerColumns()
{
    return {Column{QStringLiteral("cpLocCode"), QStringLiteral("cpLocCode"), 0, true},
            Column{QStringLiteral("npCtrId"), QStringLiteral("npCtrId"), 0, true},
            Column{QStringLiteral("npBankID"), QStringLiteral("npBankID"), 0, true},
            Column{QStringLiteral("npApplTypeID"), QStringLiteral("ApplId"), 0, true},
            Column{QStringLiteral("vBankName"), QStringLiteral("Bank Name"), 2000},
            Column{QStringLiteral("vBankAdd1"), QStringLiteral("Address1"), 1600},
            Column{QStringLiteral("vBankAdd2"), QStringLiteral("Address2"), 1400},
            Column{QStringLiteral("vBankAdd3"), QStringLiteral("Address3"), 1400},
            Column{QStringLiteral("vBankAdd4"), QStringLiteral("Address4"), 1400},
            Column{QStringLiteral("vfkUserID"), QStringLiteral("UserID"), 0, true},
            Column{QStringLiteral("dLast_Update_date"), QStringLiteral("dLast_Update_date"), 0, true},
            Column{QStringLiteral("vfkRefNo"), QStringLiteral("RefNo"), 0, true}};
}

} // namespace

// The order matters: the recordsets exist before the tabs, whose combos are given raw pointers to
// them, and the first LoadTempProfile() needs the finder, the tabs and the sections in place. No
// application is bound yet, so that load shows an empty file. applyState() comes last because it
// touches the command buttons as well as the boxes.
frmTempRegApplicantDetails::frmTempRegApplicantDetails(QWidget* parent)
    : QDialog(parent), m_store(cnVEK()), m_countries(std::make_unique<Recordset>(cnVEK())),
      m_regions(std::make_unique<Recordset>(cnVEK())), m_projectRegions(std::make_unique<Recordset>(cnVEK())),
      m_groups(std::make_unique<Recordset>(cnVEK()))
{
    FormFrame frame(this, QStringLiteral("frmTempRegApplicantDetails"), tempregtext::kCaption,
                    FormFrame::Style::Dialog);
    frame.addHeading(QStringLiteral("Label1"), tempregtext::kCaption, QStringLiteral("Picture1"));
    Picture1 = frame.headingPanel();
    QVBoxLayout* body = frame.addBody({6, 4, 6, 4}, 4);
    buildHeader(body);
    buildTabs(body);
    // The tabs' boxes locked outside editing (or always) read as locked, as the disabled ones do.
    greyReadOnlyBoxes(SSTabEvalInspAppDetails);
    buildCommandBar(frame);
    frame.setSizeTwips(14000, 9800);
    frame.centre();
    LoadTempProfile();
    SSTabEvalInspAppDetails->setCurrentIndex(0);
    applyState();
}

frmTempRegApplicantDetails::~frmTempRegApplicantDetails() = default;

// Found and bound are two different things. Cancel sets found back to false although the key it
// has just searched again stays bound, so a save asks this flag and not only whether the key is
// valid.
bool frmTempRegApplicantDetails::blnSearched() const
{
    return m_finder->found();
}

const AppDetailKey& frmTempRegApplicantDetails::boundKey() const
{
    return m_finder->key();
}

// Builds the reference row through the finder and gives it the window's callbacks: how to search,
// when there is something to discard, and how to empty the window. txtRefNo and the other header
// controls are handed over by handControls(), so the connection to txtRefNo has to come after that
// call.
void frmTempRegApplicantDetails::buildHeader(QVBoxLayout* body)
{
    m_finder = new ApplicationFinder(
        this, {tempregtext::kTitle, tempregtext::kNoData, tempregtext::kListCaption, tempregtext::kDiscard});
    m_finder->addHeaderRow(body);
    // The location is supplied by a function, not as a value, so the list is bound to what
    // gstrLocCode holds when the function runs and not to what it held when the window was built.
    m_finder->setList(
        {TempRegStore::pickListQuery(cnVEK().engine()), [] { return QVariantList{gstrLocCode}; }, 2000});
    m_finder->setHooks([this] { return search(); }, [this] { return isEntering() && isDirty(); });
    m_finder->setClearing([this] {
        clearHeader();
        LoadTempProfile();
    });
    m_finder->handControls(&txtRefNo, &cmdList, &cmdSearch, &txtFirmName);
    // A reference typed after a delete names a file Edit and Delete may look for.
    connect(txtRefNo, &QLineEdit::textEdited, this, [this] {
        // textEdited comes from typing and not from setText(), so a reference box changed by code
        // leaves Edit and Delete off after a delete.
        if (m_deletedShown) {
            m_deletedShown = false;
            applyState();
        }
    });
}

// The order of the addTab() calls is a contract: sectionsOf(), loadTab(), LoadTempProfile() and
// the two validation methods address the profile as 0 and the project as 1, and sectionsOf() goes
// on to 4. A tab inserted or moved here has to be renumbered there too. buildGridMenu() comes
// after the tabs because it wires the sections they create.
void frmTempRegApplicantDetails::buildTabs(QVBoxLayout* body)
{
    SSTabEvalInspAppDetails = new QTabWidget(this);
    SSTabEvalInspAppDetails->setObjectName(QStringLiteral("SSTabEvalInspAppDetails"));
    SSTabEvalInspAppDetails->addTab(buildProfileTab(), tempregtext::kTabs.at(0));
    SSTabEvalInspAppDetails->addTab(buildProjectTab(), tempregtext::kTabs.at(1));
    SSTabEvalInspAppDetails->addTab(buildStaffTab(), tempregtext::kTabs.at(2));
    SSTabEvalInspAppDetails->addTab(buildEquipmentTab(), tempregtext::kTabs.at(3));
    SSTabEvalInspAppDetails->addTab(buildFirmExpTab(), tempregtext::kTabs.at(4));
    body->addWidget(SSTabEvalInspAppDetails, 1);
    // The project tab opens on the project's name.
    connect(SSTabEvalInspAppDetails, &QTabWidget::currentChanged, this, [this](int index) {
        // Switching back to a tab costs nothing and loses nothing: loadTab() returns at once for a
        // tab already read, so what was typed there stays.
        loadTab(index);
        if (index == 1)
            txtProjectName->setFocus();
    });
    buildGridMenu();
    // Every grid's last column reaches its right edge.
    for (DetailGridSection* s : sections())
        s->view()->horizontalHeader()->setStretchLastSection(true);
}

QWidget* frmTempRegApplicantDetails::buildProfileTab()
{
    auto* tab = new QWidget(this);
    auto* grid = new QGridLayout(tab);

    framHOAdd = new QGroupBox(QStringLiteral("Address Of &Head Office "), tab);
    framHOAdd->setObjectName(QStringLiteral("framHOAdd"));
    auto* ho = new QFormLayout(framHOAdd);
    txthoAddrL1 = textBox(QStringLiteral("txthoAddrL1"),
                          QStringLiteral("Enter the Postal Address of the Head Office"), tab);
    dcbCountryHO = combo(QStringLiteral("dcbCountryHO"), QStringLiteral("Choose the country "), tab);
    txtTownHO = textBox(QStringLiteral("txtTownHO"), QStringLiteral("Enter the Town/village"), tab);
    dcbRegionHO = combo(QStringLiteral("dcbRegionHO"), QString(), tab);
    txtHOTel =
        textBox(QStringLiteral("txtHOTel"), QStringLiteral("Enter the Head Office Telephone No."), tab);
    txtHOFax = textBox(QStringLiteral("txtHOFax"), QStringLiteral("Enter the Head Office Fax No."), tab);
    txtHOTelex =
        textBox(QStringLiteral("txtHOTelex"), QStringLiteral("Enter the Head Office Telex No."), tab);
    txtHOEmail =
        textBox(QStringLiteral("txtHOEmail"), QStringLiteral("Enter the Head Office E-mail ID"), tab);
    txtHOWebsite = textBox(QStringLiteral("txtHOWebsite"), QStringLiteral("Enter the web site address"), tab);
    ho->addRow(QStringLiteral("Postal &Addess :"), txthoAddrL1);
    ho->addRow(QStringLiteral("Country :"), dcbCountryHO);
    ho->addRow(QStringLiteral("Town/Vill.:"), txtTownHO);
    ho->addRow(QStringLiteral("Region :"), dcbRegionHO);
    ho->addRow(QStringLiteral("&Telephone No.:"), txtHOTel);
    ho->addRow(QStringLiteral("&Fax No. :"), txtHOFax);
    ho->addRow(QStringLiteral("Tele&x No. :"), txtHOTelex);
    ho->addRow(QStringLiteral("&E-mail :"), txtHOEmail);
    ho->addRow(QStringLiteral("&Website :"), txtHOWebsite);

    framLOAdd = new QGroupBox(tempregtext::kLocalAddress, tab);
    framLOAdd->setObjectName(QStringLiteral("framLOAdd"));
    auto* lo = new QFormLayout(framLOAdd);
    txtPhysicalAddr = new QPlainTextEdit(tab);
    txtPhysicalAddr->setObjectName(QStringLiteral("txtPhysicalAddr"));
    txtPhysicalAddr->setToolTip(QStringLiteral("Enter the Contact address"));
    txtPhysicalAddr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of putting a tab character into the address.
    txtPhysicalAddr->setTabChangesFocus(true);
    // As tall as its scroll bar needs, no taller: the grids below take the rest.
    txtPhysicalAddr->setFixedHeight(txtPhysicalAddr->minimumSizeHint().height());
    txtTownLO = textBox(QStringLiteral("txtTownLO"), QStringLiteral("Enter the Village/Town/City"), tab);
    txtPostalAddrLO =
        textBox(QStringLiteral("txtPostalAddrLO"), QStringLiteral("Enter the Postal Address"), tab);
    dcbRegionLO = combo(QStringLiteral("dcbRegionLO"), QStringLiteral("Choose the region"), tab);
    lo->addRow(QStringLiteral("&Physical Address : "), txtPhysicalAddr);
    lo->addRow(QStringLiteral("&Village/Town/City :"), txtTownLO);
    lo->addRow(QStringLiteral("Postal &Addess :"), txtPostalAddrLO);
    lo->addRow(QStringLiteral("Region :"), dcbRegionLO);
    // The rows keep together at the top when the frame is as tall as the one beside it.
    lo->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* right = new QFormLayout;
    txtClassApplied = textBox(QStringLiteral("txtClassApplied"), QStringLiteral("Class Applied"), tab);
    txtCntrctType = textBox(QStringLiteral("txtCntrctType"), QStringLiteral("Contractor Type"), tab);
    txtSubGrp = textBox(QStringLiteral("txtSubGrp"), QStringLiteral("Contractor Sub Group"), tab);
    // These three are read-only in every mode, so applyState() leaves them out. showHeader() fills
    // them from the application's header; they belong neither to the profile's snapshot nor to
    // what is saved.
    for (QLineEdit* e : {txtClassApplied, txtCntrctType, txtSubGrp})
        e->setReadOnly(true);
    txtReprnName =
        textBox(QStringLiteral("txtReprnName"), QStringLiteral("Enter the Representative Name"), tab);
    txtCertNo_BusnsReg = textBox(QStringLiteral("txtCertNo_BusnsReg"),
                                 QStringLiteral("Enter the Certificate of Incorporation"), tab);
    dcbCntryInc =
        combo(QStringLiteral("dcbCntryInc"), QStringLiteral("Choose the Country of Incorporation"), tab);
    txtCertComplNo = textBox(QStringLiteral("txtCertComplNo"),
                             QStringLiteral("Enter the Certificate of Compliance No."), tab);
    dtpDateOfIncorp = makeOptionalDateBox(QStringLiteral("dtpDateOfIncorp"),
                                          QStringLiteral("Select the Date of Issue in DD/MM/YYYY"), tab);
    right->addRow(QStringLiteral("Class Applied :"), txtClassApplied);
    right->addRow(QStringLiteral("Contractor Type :"), txtCntrctType);
    right->addRow(QStringLiteral("Sub Group :"), txtSubGrp);
    right->addRow(QStringLiteral("&Representative's Name :"), txtReprnName);
    // The longest caption on two lines, so that the column leaves its boxes room.
    right->addRow(QStringLiteral("No. of Cert.of Incor. /\nReg. of Business Names :"), txtCertNo_BusnsReg);
    right->addRow(QStringLiteral("&Country of Incorporation :"), dcbCntryInc);
    right->addRow(QStringLiteral("Certificate of Compliance No. :"), txtCertComplNo);
    right->addRow(QStringLiteral("Date :"), dtpDateOfIncorp);

    // Three columns side by side (the two addresses, then the application and its certificates)
    // over the grids, which take every pixel the columns leave.
    for (QFormLayout* form : {ho, lo, right})
        form->setVerticalSpacing(4);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->addWidget(framHOAdd, 0, 0);
    grid->addWidget(framLOAdd, 0, 1);
    grid->addLayout(right, 0, 2);
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    grid->addWidget(buildGridsBox(tab), 1, 0, 1, 3);
    grid->setRowStretch(1, 1);

    // One recordset serves both country combos, the head office's and the country of
    // incorporation. The code as second sort key keeps countries of the same name in a fixed
    // order.
    m_countries->open(
        QStringLiteral("SELECT CountryName, CountryCode FROM Country ORDER BY CountryName, CountryCode"));
    dcbCountryHO->setRowSource(m_countries.get(), QStringLiteral("CountryName"),
                               QStringLiteral("CountryCode"));
    dcbCntryInc->setRowSource(m_countries.get(), QStringLiteral("CountryName"),
                              QStringLiteral("CountryCode"));
    // The contact address lies in the board's own country: its regions first, namesakes named.
    listRegions(dcbRegionLO, m_regions.get(), true);
    // Connected after the row source is set, so filling the country list does not query regions.
    // showProfile() fills the region list for the first time.
    connect(dcbCountryHO, &QComboBox::currentIndexChanged, this, [this] { fillRegionsHO(); });
    // The filter lets eventFilter() see the focus leave this box, which is where a blank number is
    // refused during entry.
    txtCertNo_BusnsReg->installEventFilter(this);
    return tab;
}

// The sections are built first because the captions and the layout need their views. Only the
// bankers' caption has an access key, and so only it gets a buddy.
QWidget* frmTempRegApplicantDetails::buildGridsBox(QWidget* tab)
{
    auto* holder = new QWidget(tab);
    auto* g = new QGridLayout(holder);
    g->setContentsMargins(0, 0, 0, 0);
    buildSections(holder);
    // Each caption beside its grid, on two lines, so that the grids get the height.
    auto* bankLabel = new QLabel(QStringLiteral("&Banker's Name(s)\nand Address :"), holder);
    bankLabel->setBuddy(bankers->view());
    auto* shareLabel = new QLabel(QStringLiteral("Shareholders/\nPartners Info. :"), holder);
    int row = 0;
    for (auto [label, section] : {std::pair{bankLabel, bankers}, std::pair{shareLabel, shareholders}}) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        g->addWidget(label, row, 0);
        g->addWidget(section->view(), row, 1);
        // The increment sits in the last use of the row number, so caption, grid and stretch
        // agree: bankers take row 0, shareholders row 1. Equal stretch shares the height evenly
        // between the two.
        g->setRowStretch(row++, 1);
    }
    return holder;
}

// Sets up the two grids of the profile tab. Each has a policy of its own here, while the six grids
// of the other tabs share gridPolicy(). The two differ in more than their table: bankers use the
// AtSave kind of delete and check every cell of a row, shareholders have the check on shares with
// its own refusal text.
void frmTempRegApplicantDetails::buildSections(QWidget* tab)
{
    SectionPolicy bank;
    bank.table = DetailTable::TempBankers;
    bank.columns = bankerColumns();
    bank.toolTip = QStringLiteral("Company Bank Details");
    bank.place = tempregtext::kBankersPlace;
    bank.blankAddressAsNA = false;
    bank.rowChecksEveryCell = true;
    bank.deleteKind = GridModel::DeleteKind::AtSave;
    bank.grid.refuseDeleteOutsideEntry = true;
    bankers = makeBankersSection(cnVEK(), tab, bank);

    SectionPolicy share;
    share.table = DetailTable::TempShareholders;
    // The number of shares has no column in this grid, so nobody can type it; the two calls at the
    // end of this method settle what becomes of it in the table.
    share.withoutColumns = QStringList{QStringLiteral("nNoOfShares")};
    share.toolTip = QStringLiteral("Shareholder/Partners Details");
    share.place = tempregtext::kShareholdersPlace;
    share.sharesAboveZero = true;
    share.sharesRefusal = tempregtext::kShares;
    share.grid.refuseDeleteOutsideEntry = true;
    share.grid.buttonsOutsideEntry = false;
    // The callback reads the member shareholders when it runs, because the member is assigned only
    // once makeShareholdersSection() has returned; it must not run before that. It looks up the
    // row's first, middle and last name among technical directors elsewhere. A match is only
    // announced: the callback returns nothing, so it cannot turn the row down.
    shareholders = makeShareholdersSection(cnVEK(), tab, share, {}, [this](int row) {
        const Recordset* rs = shareholders->recordset();
        DbError e;
        const auto found = ApplicantDetailsStore(cnVEK()).techDirElsewhere(
            gstrLocCode, rs->valueAt(row, QStringLiteral("vFname")).toString(),
            rs->valueAt(row, QStringLiteral("vMname")).toString(),
            rs->valueAt(row, QStringLiteral("vSurName")).toString(), &e);
        if (e)
            ShowDbError(e);
        else if (found)
            MsgBox(sectiontext::techDirNotice(found->surname, found->firmName), vb::OKOnly | vb::Information,
                   tempregtext::kTitle);
    });
    // The number of shares: 0 in a new row, never updated.
    shareholders->setUntouched({QStringLiteral("nNoOfShares")});
    shareholders->setInsertValues({{QStringLiteral("nNoOfShares"), 0}});
}

// The policy shared by the financiers, consultants, other contractors, staff, equipment and firm
// experience grids. It is returned by value, so a caller may adjust its copy without touching the
// other grids.
SectionPolicy frmTempRegApplicantDetails::gridPolicy() const
{
    SectionPolicy policy;
    policy.grid.refuseDeleteOutsideEntry = true;
    policy.grid.buttonsOutsideEntry = false;
    policy.grid.buttonOutsideEntry = Refusal{};
    return policy;
}

// Builds the project's boxes on the left and its three party grids on the right. The boxes are one
// record, read and written as a TempProject; the grids are sections of their own, though loadTab()
// reads all three in one go.
QWidget* frmTempRegApplicantDetails::buildProjectTab()
{
    auto* tab = new QWidget(this);
    auto* grid = new QGridLayout(tab);
    auto* form = new QFormLayout;
    txtProjectName = textBox(QStringLiteral("txtProjectName"), QStringLiteral("Enter the Project name"), tab);
    txtScopeOfWork =
        textBox(QStringLiteral("txtScopeOfWork"), QStringLiteral("Enter the Scope of works"), tab);
    dcbLoc = combo(QStringLiteral("dcbLoc"), QStringLiteral("Choose the location"), tab);
    // The contracted project lies in the board's own country: its regions first, namesakes named.
    listRegions(dcbLoc, m_projectRegions.get(), true);
    txtCntrctValue =
        textBox(QStringLiteral("txtCntrctValue"), QStringLiteral("Enter the Value of the Contract"), tab);
    txtCntrctValue->setAlignment(Qt::AlignRight);
    numberBox(txtCntrctValue, cnVEK(), QStringLiteral("regTempregCtrprj"), QStringLiteral("nContVal"));
    txtCurrencyType = textBox(QStringLiteral("txtCurrencyType"), QString(), tab);
    auto* value = new QHBoxLayout;
    value->addWidget(txtCntrctValue, 3);
    value->addWidget(txtCurrencyType, 1);
    txtAwardAuth =
        textBox(QStringLiteral("txtAwardAuth"), QStringLiteral("Enter the Awarding Authority"), tab);
    txtClient = textBox(QStringLiteral("txtClient"), QStringLiteral("Enter the Client Name"), tab);
    dtpStDt = makeDateBox(QStringLiteral("dtpStDt"),
                          QStringLiteral("Select the Start Date of the project in DD/MM/YYYY"), tab);
    dtpExpComDt =
        makeDateBox(QStringLiteral("dtpExpComDt"),
                    QStringLiteral("Select the Expected Completion Date of the project in DD/MM/YYYY"), tab);
    form->addRow(QStringLiteral("&Name of Project : "), txtProjectName);
    form->addRow(QStringLiteral("&Scope of Works : "), txtScopeOfWork);
    form->addRow(QStringLiteral("&Location :"), dcbLoc);
    // A row of two boxes: its caption's access key goes to the value.
    auto* valueLabel = new QLabel(QStringLiteral("&Value of Contract :"), tab);
    valueLabel->setBuddy(txtCntrctValue);
    form->addRow(valueLabel, value);
    form->addRow(QStringLiteral("&Awarding Authority :"), txtAwardAuth);
    form->addRow(QStringLiteral("&Client :"), txtClient);
    form->addRow(QStringLiteral("&Start Date :"), dtpStDt);
    form->addRow(QStringLiteral("&Expected Completion Date :"), dtpExpComDt);
    // A date typed digit by digit passes through dates the clerk does not mean: its order is
    // noticed when he leaves the box (or presses Enter), a date picked or stepped at once.
    for (QDateEdit* box : {dtpStDt, dtpExpComDt}) {
        // The same fault is worded from the side of the box that was changed: the start lies after
        // the end, or the end before the start.
        const QString text = box == dtpStDt ? tempregtext::kStartAfterEnd : tempregtext::kEndBeforeStart;
        connect(box, &QDateEdit::dateChanged, this, [this, box, text] {
            // While the box has the focus, a change is only remembered and editingFinished checks
            // it later; any other change is checked at once. Changes made by showProject() pass
            // this test too, but noticeDateOrder() ignores them.
            if (box->hasFocus() && !m_showingProject) {
                m_dateTyped = box;
                return;
            }
            noticeDateOrder(text);
        });
        connect(box, &QDateEdit::editingFinished, this, [this, box, text] {
            if (m_dateTyped != box)
                return;
            // Cleared before the notice, because the message box takes the focus away and may
            // bring editingFinished a second time; with the mark gone, that second call ends at
            // the test above.
            m_dateTyped = nullptr;
            noticeDateOrder(text);
        });
    }

    // All three kinds live in one table and are told apart by nSourceTag. The kind given here
    // decides which of the shared rows a grid stands for.
    financiers = makeTempPartySection(cnVEK(), tab, PartyKind::Financier, gridPolicy());
    consultants = makeTempPartySection(cnVEK(), tab, PartyKind::Consultant, gridPolicy());
    otherContractors = makeTempPartySection(cnVEK(), tab, PartyKind::OtherContractor, gridPolicy());
    auto* parties = new QVBoxLayout;
    const QList<std::pair<QString, DetailGridSection*>> labelled = {
        {QStringLiteral("&Financier(s) :"), financiers},
        {QStringLiteral("&Consultants :"), consultants},
        {QStringLiteral("&Other Contrators on the Project :"), otherContractors}};
    for (const auto& [caption, section] : labelled) {
        auto* label = new QLabel(caption, tab);
        label->setBuddy(section->view());
        parties->addWidget(label);
        parties->addWidget(section->view(), 1);
    }
    grid->addLayout(form, 0, 0);
    grid->addLayout(parties, 0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return tab;
}

QWidget* frmTempRegApplicantDetails::buildStaffTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    staff = makeTempStaffSection(cnVEK(), tab, gridPolicy());
    layout->addWidget(staff->view());
    return tab;
}

QWidget* frmTempRegApplicantDetails::buildEquipmentTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    dcbCriteriaGrp =
        combo(QStringLiteral("dcbCriteriaGrp"), QStringLiteral("Choose the Equipment Group"), tab);
    // Only groups flagged 'Y' in cChkLstGrp are offered. The list is opened read-only, since it
    // merely feeds the combo.
    m_groups->open(
        QStringLiteral("SELECT npCritGrpId, vCritGrpName FROM regCritGrpMstr WHERE cChkLstGrp = 'Y' "
                       "ORDER BY vCritGrpName, npCritGrpId"),
        {}, Recordset::Lock::ReadOnly);
    dcbCriteriaGrp->setRowSource(m_groups.get(), QStringLiteral("vCritGrpName"),
                                 QStringLiteral("npCritGrpId"));
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Equipment Group Master :"), tab);
    label->setBuddy(dcbCriteriaGrp);
    row->addWidget(label);
    row->addWidget(dcbCriteriaGrp, 1);
    row->addStretch(1);
    layout->addLayout(row);
    // The pick list offers the items of the group chosen here.
    equipment =
        makeTempEquipmentSection(cnVEK(), tab, gridPolicy(), [this] { return dcbCriteriaGrp->boundValue(); });
    layout->addWidget(equipment->view(), 1);
    // The rows show from the start; the grid takes input only with a group chosen.
    equipment->view()->setEnabled(false);
    // The loads of this window leave the chosen group alone, so a grid enabled here stays enabled
    // when another application is bound. applyState() locks the combo outside entry but does not
    // touch the grid's enabled state.
    connect(dcbCriteriaGrp, &QComboBox::currentIndexChanged, this,
            [this] { equipment->view()->setEnabled(!dcbCriteriaGrp->boundValue().isNull()); });
    return tab;
}

QWidget* frmTempRegApplicantDetails::buildFirmExpTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    firmExp = makeTempFirmExpSection(cnVEK(), tab, gridPolicy());
    layout->addWidget(firmExp->view());
    return tab;
}

// Gives all sections one Add/Delete menu and a way to ask for the current mode. The mode comes
// from a function, so a change of m_mode need not be passed on to the grids. Whenever isEntering()
// is false the answer is Viewing, whatever m_mode holds; otherwise New means adding and Edit means
// editing.
void frmTempRegApplicantDetails::buildGridMenu()
{
    GridMenuNames names;
    names.add = QStringLiteral("mnuGridAdd");
    names.addCaption = QStringLiteral("&Add");
    names.del = QStringLiteral("mnuGridDel");
    names.delCaption = QStringLiteral("&Delete");
    gridMenu = new GridMenu(this, names);
    m_finder->wireSections(
        sections(),
        [this] {
            if (!isEntering())
                return EditMode::Viewing;
            return m_mode == Mode::New ? EditMode::Adding : EditMode::Editing;
        },
        gridMenu);
}

// addCommandBar() fills the five button pointers through their addresses, so the connections and
// the guard, which needs Save and Cancel, come after it.
void frmTempRegApplicantDetails::buildCommandBar(FormFrame& frame)
{
    FormFrame::BarLook look;
    look.panelName = QStringLiteral("Picture2");
    frame.addCommandBar(recordCommands(), look, {&cmdNew, &cmdEdit, &cmdDelete, &cmdSave, &cmdCancel});
    Picture2 = frame.commandPanel();
    connect(cmdNew, &QPushButton::clicked, this, &frmTempRegApplicantDetails::cmdNew_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmTempRegApplicantDetails::cmdEdit_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmTempRegApplicantDetails::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTempRegApplicantDetails::cmdCancel_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmTempRegApplicantDetails::cmdDelete_Click);
    // While Save is enabled the close box and Esc are refused: what was typed is never dropped
    // without the user's Cancel.
    m_guard = new EditGuard(this);
    // The guard goes by this button, and applyState() enables it in New and Edit and disables it
    // in viewing. Enabling Save elsewhere would also change when the window may be closed.
    m_guard->setSaveButton(cmdSave);
    // Cancel drops the grids' rows unchecked.
    m_guard->exempt(cmdCancel);
    // Read again after a refused save: Cancel shows the bound file as stored, in viewing.
    m_guard->setReload([this] { cmdCancel_Click(); });
}

// ---- the search ------------------------------------------------------------------------------

bool frmTempRegApplicantDetails::search()
{
    DbError e;
    const std::optional<ApplicationHeader> header = m_store.search(txtRefNo->text(), gstrLocCode, &e);
    // search() gets nullopt both for an error and for no match, so the error is tested first;
    // otherwise a failed query would be reported as an application that is not foreign. Either way
    // nothing new is bound and the tabs keep the file they show.
    if (e) {
        ShowDbError(e);
        return false;
    }
    if (!header) {
        refuse(tempregtext::kNotForeign);
        // The box names the application the tabs show.
        m_finder->refused();
        txtRefNo->setFocus();
        applyState();
        return false;
    }
    // The key is bound first because LoadTempProfile() reads the file of the finder's key. How
    // much it reads depends on m_mode: the shown tab while viewing, all of them in New and Edit.
    // Found is set before applyState(), which opens the tabs by it.
    m_finder->bind(header->key);
    m_deletedShown = false;
    showHeader(*header);
    LoadTempProfile();
    m_finder->setFound(true);
    applyState();
    return true;
}

void frmTempRegApplicantDetails::cmdSearch_Click()
{
    m_finder->searchClicked();
}

// These values describe the application and its contractor's classification. They are not part of
// TempProfile, so setting them never makes the file count as changed.
void frmTempRegApplicantDetails::showHeader(const ApplicationHeader& h)
{
    txtFirmName->setText(h.firmName);
    txtClassApplied->setText(h.classApplied);
    txtCntrctType->setText(h.type);
    txtSubGrp->setText(h.subType);
}

void frmTempRegApplicantDetails::clearHeader()
{
    for (QLineEdit* e : {txtFirmName, txtClassApplied, txtCntrctType, txtSubGrp})
        e->clear();
}

void frmTempRegApplicantDetails::cmdList_Click()
{
    m_finder->pickAndSearch();
}

// ---- loading ---------------------------------------------------------------------------------

void frmTempRegApplicantDetails::LoadTempProfile()
{
    const int shown = SSTabEvalInspAppDetails->currentIndex();
    // Forgets what was read and starts again for the bound key. While viewing, only the shown tab
    // is read: with tab 2 in front the flags end as false, false, true, false, false, and each
    // other tab is emptied now and read when first shown. In New and Edit all are read, because a
    // save stamps the boxes of both profile and project; a tab left unread would be written as
    // blanks.
    m_tabRead = QList<bool>(SSTabEvalInspAppDetails->count(), false);
    for (int t = 0; t < m_tabRead.size(); ++t) {
        if (t == shown || m_mode != Mode::Viewing) {
            loadTab(t);
            continue;
        }
        // Nothing of the application shown before stays on a tab read later.
        for (DetailGridSection* s : sectionsOf(t)) {
            s->clearRows(m_finder->key());
            s->model()->endEntry();
        }
        // Emptying also takes a new snapshot, so the blank boxes do not count as a change against
        // the application shown before.
        if (t == 0)
            showProfile(std::nullopt);
        else if (t == 1)
            showProject(std::nullopt);
    }
}

// Reads just the tabs not read since the last LoadTempProfile(); the others keep what they show.
// Edit and Delete need this because both act on the whole file as the window read it.
void frmTempRegApplicantDetails::loadEveryTab()
{
    for (int t = 0; t < m_tabRead.size(); ++t)
        loadTab(t);
}

// Which grids sit on which tab. The numbers follow the order of addTab() in buildTabs(); any other
// index, such as the -1 of a tab widget without a current page, gives an empty list.
QList<DetailGridSection*> frmTempRegApplicantDetails::sectionsOf(int index) const
{
    switch (index) {
    case 0:
        return {bankers, shareholders};
    case 1:
        return {financiers, consultants, otherContractors};
    case 2:
        return {staff};
    case 3:
        return {equipment};
    case 4:
        return {firmExp};
    default:
        return {};
    }
}

void frmTempRegApplicantDetails::loadTab(int index)
{
    // Covers three cases: no current tab (-1), flags not yet set up before the first
    // LoadTempProfile(), and a tab already read. The last protects entry, since a second read
    // would overwrite what the user typed.
    if (index < 0 || index >= m_tabRead.size() || m_tabRead.at(index))
        return;
    // Marked before the reads, so a read that fails is reported once and not repeated each time
    // the user returns to the tab. The next LoadTempProfile() clears the mark.
    m_tabRead[index] = true;
    DbError e;
    const QList<DetailGridSection*> grids = sectionsOf(index);
    if (index == 1) {
        // The financiers, consultants and other contractors share one table: one read serves them.
        if (!DetailGridSection::loadTogether(grids, QStringLiteral("nSourceTag"), m_finder->key(), &e))
            ShowDbError(e);
    } else {
        for (DetailGridSection* s : grids) {
            if (!s->load(m_finder->key(), &e))
                ShowDbError(e);
        }
    }
    for (DetailGridSection* s : grids)
        s->model()->endEntry();
    if (index == 0) {
        DbError pe;
        // The store also remembers what it read here, and a save or delete goes through only while
        // the stored profile is still the same. The error has its own variable, so a grid's error
        // is not shown again as the profile's.
        const std::optional<TempProfile> profile = m_store.loadProfile(m_finder->key(), &pe);
        if (pe)
            ShowDbError(pe);
        showProfile(profile);
    } else if (index == 1) {
        LoadTempProject();
    }
}

void frmTempRegApplicantDetails::LoadTempProject()
{
    // A failed read and a missing row both arrive as nullopt and both empty the boxes; only the
    // failed read shows an error first.
    DbError e;
    const std::optional<TempProject> project = m_store.loadProject(m_finder->key(), &e);
    if (e)
        ShowDbError(e);
    showProject(project);
}

void frmTempRegApplicantDetails::showProject(const std::optional<TempProject>& loaded)
{
    // A load without a row empties every box of the project, the currency and the region too.
    const TempProject p = loaded.value_or(TempProject());
    // Holds back the date notice while the boxes are filled one by one. Say the last project ended
    // on 1 March 2020 and the new one runs from 1 May 2023 to 1 May 2024: once the start is set,
    // it lies after the old end until the next line runs.
    m_showingProject = true;
    txtProjectName->setText(p.name);
    txtScopeOfWork->setText(p.scope);
    dcbLoc->setBoundValue(p.regionId);
    // Without a row the box is empty and not "0". A value is written in the C locale with no
    // exponent, no grouping and no more digits than it needs: 1250000.5 appears as 1250000.5, and
    // stampProject() reads the number back from that text.
    txtCntrctValue->setText(loaded ? QLocale::c().toString(p.value, 'f', QLocale::FloatingPointShortest)
                                   : QString());
    txtCurrencyType->setText(p.currency);
    txtAwardAuth->setText(p.awardAuth);
    txtClient->setText(p.client);
    // These boxes always hold a date, so a missing one appears as today. With both missing they
    // show the same day, which the project check refuses because completion must be later than the
    // start; the user has to choose.
    dtpStDt->setDate(p.start.isValid() ? p.start : QDate::currentDate());
    dtpExpComDt->setDate(p.expectedEnd.isValid() ? p.expectedEnd : QDate::currentDate());
    m_showingProject = false;
    m_dateTyped = nullptr;
    // The snapshot is taken from the controls and not from the loaded record. Trimmed texts and
    // dates replaced by today would otherwise differ from the record and make an untouched project
    // look changed.
    m_shownProject = stampProject();
}

// Reads the boxes into a TempProject. The snapshot after a load, the dirty test, the validation
// and the save all use it, so they agree on what the project is. Texts are trimmed, so a blank
// typed at the end is no change.
TempProject frmTempRegApplicantDetails::stampProject() const
{
    TempProject p;
    p.name = txtProjectName->text().trimmed();
    p.scope = txtScopeOfWork->text().trimmed();
    p.regionId = dcbLoc->boundValue();
    p.value = leadingNumber(txtCntrctValue->text());
    p.currency = txtCurrencyType->text().trimmed();
    p.awardAuth = txtAwardAuth->text().trimmed();
    p.client = txtClient->text().trimmed();
    p.start = dtpStDt->date();
    p.expectedEnd = dtpExpComDt->date();
    return p;
}

// checkTempProject() finds the first failure and the table gives its text and the control to go
// to. A new value of ProjectCheck needs an entry here: value() would otherwise return an empty
// text and a null widget, which the setFocus() below would use.
bool frmTempRegApplicantDetails::ValidateTempProject()
{
    const ProjectCheck check = checkTempProject(stampProject());
    if (check == ProjectCheck::Passed)
        return true;
    const QMap<ProjectCheck, std::pair<QString, QWidget*>> failures = {
        {ProjectCheck::Name, {tempregtext::kProjectName, txtProjectName}},
        {ProjectCheck::Scope, {tempregtext::kScope, txtScopeOfWork}},
        {ProjectCheck::Region, {tempregtext::kProjectRegion, dcbLoc}},
        {ProjectCheck::AwardAuth, {tempregtext::kAwardAuth, txtAwardAuth}},
        {ProjectCheck::Client, {tempregtext::kClient, txtClient}},
        {ProjectCheck::Dates, {tempregtext::kProjectDates, dtpExpComDt}}};
    const auto& [text, focus] = failures.value(check);
    refuse(text);
    // The tab comes before the focus: a control on a hidden page cannot take it, and switching to
    // this tab puts the focus on the project's name, which the next line then corrects.
    SSTabEvalInspAppDetails->setCurrentIndex(1);
    focus->setFocus();
    return false;
}

// The test is milder than the one at save. Start and completion both on 10 May raise no notice
// here, but ValidateTempProject() refuses them, since completion must be later than the start.
void frmTempRegApplicantDetails::noticeDateOrder(const QString& text)
{
    // A notice only: the dates stay as chosen. Loads set the pickers without it.
    if (!m_showingProject && dtpExpComDt->date() < dtpStDt->date())
        refuse(text);
}

void frmTempRegApplicantDetails::showProfile(const std::optional<TempProfile>& loaded)
{
    // A load without a row resets every control of the profile: nothing of the last one stays.
    const TempProfile p = loaded.value_or(TempProfile());
    txthoAddrL1->setText(p.postalAddHO);
    txtTownHO->setText(p.townHO);
    // A country that changes lists its regions by itself; the same one is listed again (a region may
    // have been added since).
    const int country = dcbCountryHO->currentIndex();
    // currentIndexChanged, and with it fillRegionsHO(), comes only when the index moves. Going
    // from index 4 to 7 fills the list through the signal; staying at 4 sends none, so the method
    // is called directly.
    dcbCountryHO->setBoundValue(p.countryHO);
    if (dcbCountryHO->currentIndex() == country)
        fillRegionsHO();
    // Has to follow the country: the region can be chosen only once its country's list is in the
    // combo, and fillRegionsHO() has just put back the region of the file shown before.
    dcbRegionHO->setBoundValue(p.regionHO);
    txtHOTel->setText(p.telephone);
    txtHOFax->setText(p.fax);
    txtHOTelex->setText(p.telex);
    txtHOEmail->setText(p.email);
    txtHOWebsite->setText(p.webSite);
    txtPhysicalAddr->setPlainText(p.physicalAddLO);
    txtTownLO->setText(p.townLO);
    txtPostalAddrLO->setText(p.postalAddLO);
    dcbRegionLO->setBoundValue(p.regionLO);
    txtReprnName->setText(p.repName);
    txtCertNo_BusnsReg->setText(p.certIncNo);
    dcbCntryInc->setBoundValue(p.countryInc);
    txtCertComplNo->setText(p.certCompNo);
    setDateBoxValue(dtpDateOfIncorp, p.certCompDate);
    // Taken from the controls after all are set, so isDirty() compares like with like, including
    // the trimming and any code a combo did not take.
    m_shown = stampProfile();
}

// Lists the regions of the chosen head office country and then binds the earlier region again by
// its code, so a refill for the same country keeps the choice. Without a country the list is
// emptied and no query runs. A country that has no regions shows a text saying so in the empty
// combo.
void frmTempRegApplicantDetails::fillRegionsHO()
{
    const QVariant chosen = dcbRegionHO->boundValue();
    QList<QPair<QString, QVariant>> items;
    const QVariant country = dcbCountryHO->boundValue();
    if (!country.isNull()) {
        QSqlQuery q(cnVEK().database());
        DbError e;
        if (!cnVEK().exec(q,
                          QStringLiteral("SELECT Region_Name, Region_Code FROM Region WHERE Country_Code = ? "
                                         "ORDER BY Region_Name, Region_Code"),
                          {country}, &e)) {
            // The method ends here on an error, so the combo keeps its former list and choice and
            // is not emptied as if the country had no regions.
            ShowDbError(e);
            return;
        }
        while (q.next())
            items.append({q.value(0).toString(), q.value(1)});
    }
    dcbRegionHO->setItems(items);
    dcbRegionHO->setBoundValue(chosen);
    dcbRegionHO->setPlaceholderText(!country.isNull() && items.isEmpty() ? tempregtext::kNoRegions
                                                                         : QString());
}

// The counterpart of showProfile(): it serves as the snapshot after a load, for the dirty test and
// as the record handed to the save. Combos give their codes, and the optional date is invalid when
// none is set.
TempProfile frmTempRegApplicantDetails::stampProfile() const
{
    TempProfile p;
    p.postalAddHO = txthoAddrL1->text().trimmed();
    p.townHO = txtTownHO->text().trimmed();
    p.countryHO = dcbCountryHO->boundValue();
    p.regionHO = dcbRegionHO->boundValue();
    p.telephone = txtHOTel->text().trimmed();
    p.telex = txtHOTelex->text().trimmed();
    p.email = txtHOEmail->text().trimmed();
    p.fax = txtHOFax->text().trimmed();
    p.webSite = txtHOWebsite->text().trimmed();
    p.physicalAddLO = txtPhysicalAddr->toPlainText().trimmed();
    p.townLO = txtTownLO->text().trimmed();
    p.postalAddLO = txtPostalAddrLO->text().trimmed();
    p.regionLO = dcbRegionLO->boundValue();
    p.repName = txtReprnName->text().trimmed();
    p.certIncNo = txtCertNo_BusnsReg->text().trimmed();
    p.countryInc = dcbCntryInc->boundValue();
    p.certCompNo = txtCertComplNo->text().trimmed();
    p.certCompDate = dateBoxValue(dtpDateOfIncorp);
    return p;
}

// ---- checks ----------------------------------------------------------------------------------

bool frmTempRegApplicantDetails::ValidateTempProfile()
{
    // Reports a failure and always returns false, so each check can return its result directly. A
    // null focus is for a failure that belongs to no control: tab and focus then stay where they
    // are.
    const auto fail = [this](const QString& text, QWidget* focus) {
        refuse(text);
        if (focus) {
            SSTabEvalInspAppDetails->setCurrentIndex(0);
            focus->setFocus();
        }
        return false;
    };
    if (txtReprnName->text().trimmed().isEmpty())
        return fail(tempregtext::kRepName, txtReprnName);
    if (txtPhysicalAddr->toPlainText().trimmed().isEmpty())
        return fail(tempregtext::kPhysicalAddr, txtPhysicalAddr);
    if (txthoAddrL1->text().trimmed().isEmpty())
        return fail(tempregtext::kPostalAddr, txthoAddrL1);
    if (dcbCountryHO->boundValue().isNull())
        return fail(tempregtext::kCountryHO, dcbCountryHO);
    if (dcbRegionHO->boundValue().isNull())
        return fail(tempregtext::kRegionHO, dcbRegionHO);
    if (dcbRegionLO->boundValue().isNull())
        return fail(tempregtext::kRegionLO, dcbRegionLO);
    if (txtCertNo_BusnsReg->text().trimmed().isEmpty())
        return fail(tempregtext::kCertInc, txtCertNo_BusnsReg);
    if (dcbCntryInc->boundValue().isNull())
        return fail(tempregtext::kCountryInc, dcbCntryInc);
    // The one check that is not about a box: without a valid key there is no application to write
    // the profile to.
    if (!m_finder->key().isValid())
        return fail(tempregtext::kRefNotFound, nullptr);
    // Reached once all required values are there. The text goes into the boxes themselves, because
    // saveFile() reads the profile from them afterwards; it stays on screen even if a later check
    // refuses the save. The certificate's date is not in the list and may stay empty.
    for (QLineEdit* e : {txtTownHO, txtHOTel, txtHOFax, txtHOTelex, txtHOEmail, txtHOWebsite, txtTownLO,
                         txtPostalAddrLO, txtCertComplNo})
        if (e->text().trimmed().isEmpty())
            e->setText(tempregtext::kNotAvailable);
    return true;
}

void frmTempRegApplicantDetails::checkIncorporationNumber()
{
    // This runs from a timer, after the focus has moved, so the situation is tested anew: in the
    // meantime entry may have ended, the window may have been hidden, or the box may have been
    // filled.
    if (!isEntering() || !isVisible() || !txtCertNo_BusnsReg->text().trimmed().isEmpty())
        return;
    refuse(tempregtext::kIncNoBlank);
    txtCertNo_BusnsReg->setFocus();
}

bool frmTempRegApplicantDetails::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the incorporation number for another control of the file: a blank number is
    // refused. Cancel, the close box and a box of another window pass.
    if (watched == txtCertNo_BusnsReg && event->type() == QEvent::FocusOut) {
        // Only reasons that mean a move within the window count. Switching to another window or
        // opening a popup menu carries a different reason and does not bring the refusal up.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool moved = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                           reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason ||
                           reason == Qt::OtherFocusReason;
        QWidget* next = QApplication::focusWidget();
        // The check waits for the event loop, so the message box does not open and take the focus
        // while this focus change is still being delivered.
        if (moved && next != cmdCancel && next && next->window() == this)
            QTimer::singleShot(0, this, [this] {
                // Asked again because the focus may have moved on to Cancel between the event and
                // the timer.
                if (QApplication::focusWidget() != cmdCancel)
                    checkIncorporationNumber();
            });
    }
    // The event is passed on in every case: the filter only watches, and the box still does its
    // own handling of losing the focus.
    return QDialog::eventFilter(watched, event);
}

// ---- modes and saving ------------------------------------------------------------------------

bool frmTempRegApplicantDetails::isDirty() const
{
    // The grids know their own changes; the boxes are compared with the snapshots from the last
    // load. A letter typed and removed again therefore leaves the file unchanged. Outside entry
    // the boxes are not compared at all.
    for (DetailGridSection* s : sections()) {
        if (s->hasChanges())
            return true;
    }
    return isEntering() && (!(stampProfile() == m_shown) || !(stampProject() == m_shownProject));
}

// Derives the controls' state from the mode, the finder's found flag, isEntering() and
// m_deletedShown. It keeps nothing itself, so it has to be called after any of these change.
void frmTempRegApplicantDetails::applyState()
{
    const bool entering = isEntering();
    const bool viewing = m_mode == Mode::Viewing;
    cmdNew->setEnabled(viewing);
    cmdEdit->setEnabled(viewing && !m_deletedShown);
    cmdDelete->setEnabled(viewing && !m_deletedShown);
    cmdSave->setEnabled(!viewing);
    cmdCancel->setEnabled(!viewing);
    // In New and Edit the tabs stay off until an application is found, so nothing can be typed
    // without a file to save it to. While viewing they are on, so the user can leaf through them.
    SSTabEvalInspAppDetails->setEnabled(viewing || m_finder->found());
    framHOAdd->setEnabled(entering);
    framLOAdd->setEnabled(entering);
    // Read-only and not disabled, so the text can still be selected and copied while viewing. The
    // combos and date boxes have no such state here and are disabled.
    for (QLineEdit* e : {txtReprnName, txtCertNo_BusnsReg, txtCertComplNo})
        e->setReadOnly(!entering);
    dcbCntryInc->setEnabled(entering);
    for (QLineEdit* e : {txtProjectName, txtScopeOfWork, txtCntrctValue, txtAwardAuth, txtClient})
        e->setReadOnly(!entering);
    for (QWidget* w : std::initializer_list<QWidget*>{dcbLoc, dtpStDt, dtpExpComDt, dcbCriteriaGrp})
        w->setEnabled(entering);
    txtRefNo->setReadOnly(false);
}

// New begins with no file: the user types a reference and search() binds it, through the same gate
// as Edit. The mode is set first so that LoadTempProfile() marks all tabs as read, and the key is
// cleared before it so that they come up empty.
void frmTempRegApplicantDetails::cmdNew_Click()
{
    m_mode = Mode::New;
    m_deletedShown = false;
    m_finder->clear();
    clearHeader();
    LoadTempProfile();
    applyState();
    txtRefNo->setFocus();
}

void frmTempRegApplicantDetails::cmdEdit_Click()
{
    DbError e;
    // A wider question than the gate asks, so the two failures get different messages. A reference
    // unknown at the location is reported here; one that exists but is not a foreign temporary
    // application passes here and is refused by search().
    const bool exists = m_store.existsAtLocation(txtRefNo->text(), gstrLocCode, &e);
    if (e) {
        ShowDbError(e);
        return;
    }
    if (!exists) {
        refuse(tempregtext::kEditNotFound);
        txtRefNo->setFocus();
        return;
    }
    // Editing begins only when the gate lets the application in.
    if (!search())
        return;
    // Set only after the search succeeded, so a refusal leaves the window viewing. The search
    // itself still ran as viewing and read the shown tab alone, which is why the other tabs are
    // read next and applyState() runs once more.
    m_mode = Mode::Edit;
    // What is saved is checked and written whole: the tabs not shown yet are read now.
    loadEveryTab();
    applyState();
}

void frmTempRegApplicantDetails::cmdCancel_Click()
{
    // Set first, so that the reload reads the shown tab only and the grids count as viewed. With a
    // file bound, searchBound() reads it again as stored; with none, as in New before a search,
    // the tabs are emptied.
    m_mode = Mode::Viewing;
    if (!m_finder->key().isValid())
        LoadTempProfile();
    else
        m_finder->searchBound();
    // Has to follow searchBound(), because a successful search sets found to true. The file stays
    // on view, but a save needs a new search.
    m_finder->setFound(false);
    for (DetailGridSection* s : sections())
        s->model()->endEntry();
    applyState();
}

void frmTempRegApplicantDetails::cmdSave_Click()
{
    // The checks below concern values; this one makes sure that the user has searched for the
    // application they would be saved to.
    if (!m_finder->found()) {
        refuse(tempregtext::kSearchFirst);
        return;
    }
    // Typed dates and numbers are taken over first, because both validations read the boxes. The
    // chain stops at the first refusal, so the user deals with one problem at a time.
    if (!takeTypedDates(this) || !takeTypedNumbers(this) || !ValidateTempProfile() || !ValidateTempProject())
        return;
    if (!checkSectionRows(sections(), [this](DetailGridSection* s, int) {
            // Brings the tab of the refused row to the front. It is found by asking which page
            // contains the grid, so this does not depend on the order of the tabs.
            for (int t = 0; t < SSTabEvalInspAppDetails->count(); ++t) {
                if (SSTabEvalInspAppDetails->widget(t)->isAncestorOf(s->view()))
                    SSTabEvalInspAppDetails->setCurrentIndex(t);
            }
        }))
        return;
    // A refusal because another user saved first is one box that offers to read the file again.
    if (!m_guard->runWrite([this] { return saveFile(); }))
        return;
    // Reached only after the write succeeded; a refused save returns above with the mode still New
    // or Edit. The file is then read again, so the window shows what is stored and the store
    // remembers it for the next save or delete.
    m_mode = Mode::Viewing;
    m_finder->searchBound();
    for (DetailGridSection* s : sections())
        s->model()->endEntry();
    applyState();
    MsgBox(tempregtext::kSaved, vb::OKOnly | vb::Information);
}

void frmTempRegApplicantDetails::cmdDelete_Click()
{
    // The finder runs the delete and is given its steps: whether a stored profile was read, the
    // delete itself, what to show afterwards, and cmdCancel_Click() as the way to read the file
    // again. The last two values are the texts for a finished delete and for one refused because
    // of related records.
    m_finder->deleteBoundFile({[this](const AppDetailKey& k) {
                                   // The tabs not shown yet are read now: the delete removes them as the
                                   // window read them.
                                   loadEveryTab();
                                   return m_store.profileReadStored(k);
                               },
                               [this](const AppDetailKey& k, DbError* e) {
                                   // The grids go along as they were read, so rows another user
                                   // has changed since make the store refuse. The number of
                                   // deleted rows is not needed, hence the null pointer.
                                   return m_store.deleteFile(k, sectionsAsRead(sections()), nullptr, e);
                               },
                               [this] { showDeleted(); }, [this] { cmdCancel_Click(); },
                               tempregtext::kDeleted, tempregtext::kRelatedRecords});
}

// The finder is cleared before the load, so the tabs are read for no application and come up
// empty. The flag is set before applyState(), which turns Edit and Delete off by it.
void frmTempRegApplicantDetails::showDeleted()
{
    // The deleted file is no longer shown: nothing bound, the header and the tabs empty, Edit and
    // Delete off until another reference is typed or searched.
    m_finder->clear();
    clearHeader();
    LoadTempProfile();
    m_deletedShown = true;
    applyState();
}

// Collects the file from the window and hands it to the store, which writes it in one transaction.
// It returns false after showing the reason; cmdSave_Click() runs it through the guard, and the
// window stays in its mode when it fails.
bool frmTempRegApplicantDetails::saveFile()
{
    TempSaveRefusal why = TempSaveRefusal::None;
    DbError e;
    // The store writes the changes in the order of this list: bankers and shareholders, the
    // project, then its parties, staff, equipment and firm experience. The profile is not among
    // them; it goes as an argument of its own.
    QList<DetailChanges> grids = sectionChanges({bankers, shareholders});
    grids << TempRegStore::projectChanges(stampProject())
          << sectionChanges({financiers, consultants, otherContractors, staff, equipment, firmExp});
    if (m_store.save(m_finder->key(), stampProfile(), grids, DetailStamp{gstrUserId, GetServerDate()}, &why,
                     &e))
        return true;
    // An application no longer stored is not a database error, so it has its own text; the other
    // refusals are explained by the error.
    if (why == TempSaveRefusal::ApplicationGone)
        refuse(tempregtext::kRefNotFound);
    else
        ShowDbError(e);
    return false;
}

} // namespace vek
