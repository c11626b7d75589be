/*
 * Builds the controls for a firm's head office, upgrading details, registration and finances, and
 * moves their values to and from a FirmProfile. The constructor creates the controls and fills the
 * region and class lists, after which addGrids and buildFinanceBoxes place the remaining widgets.
 * show writes a loaded profile, or blanks, into the controls, and stamp reads them back into a new
 * profile. setEntering opens or closes the controls for typing, and keptColumns derives from that
 * state which database columns the user cannot change at the moment. The total shares box and the
 * incorporation date exist only when the look asks for them, so code that uses them tests for null
 * first.
 */
#include "FirmProfileForm.h"

#include "ApplicantRules.h"
#include "platform/db/Amounts.h"
#include "platform/db/NumberText.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TextBoxes.h"
#include "shell/ComMod.h"
#include "shell/RegionList.h"
#include "shell/VEKDatEnv.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace vek {

namespace {

// Object names match the member names, so a box can be found by name through Qt. Passing true for
// right aligns the text to the right, as the amount boxes do.
QLineEdit* box(const QString& name, const QString& tip, QWidget* parent, bool right = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setToolTip(tip);
    if (right)
        e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

// Both recordsets must exist before the body runs, because buildHeadOffice lists the regions and
// buildUpgrading opens the classes. The group boxes are built before they go into the grid, and
// buildRegistration must run before the numberBox calls, since it creates the capital boxes and,
// for some looks, txtTotShare.
FirmProfileForm::FirmProfileForm(QWidget* tab, const ProfileFormLook& look)
    : QObject(tab), m_regions(std::make_unique<Recordset>(cnVEK())),
      m_classes(std::make_unique<Recordset>(cnVEK()))
{
    m_layout = new QGridLayout(tab);
    buildHeadOffice(tab, look);
    buildUpgrading(tab);
    m_layout->addWidget(framHOAdd, 0, 0);
    m_layout->addWidget(framUpGradAppDet, 1, 0);
    m_layout->addLayout(buildRegistration(tab, look), 0, 1, 2, 1);
    // These two finance boxes are created here but put in no layout yet; buildFinanceBoxes places
    // them later. Creating them now lets the number limits below, show and stamp treat them like
    // the other amounts.
    txtBankCash = box(QStringLiteral("txtBankCash"), QStringLiteral("Enter the Cash in Bank"), tab, true);
    txtStockPrice = box(QStringLiteral("txtStockPrice"),
                        QStringLiteral("Enter the Stock & other Securities at Market Price"), tab, true);
    // Whole amounts up to kMaxAmount, as the profile's checks read them.
    for (QLineEdit* amount : {txtRegCapital, txtPaidCapital, txtBankCash, txtStockPrice})
        numberBox(amount, NumberLimit{kAmountDigits, 0});
    // The firm's total of shares, a whole number the shareholders' percentages are taken of.
    if (txtTotShare)
        numberBox(txtTotShare, NumberLimit{kAmountDigits, 0});
}

// Defined here, where Recordset is a complete type, because destroying a unique_ptr to it needs
// the full definition.
FirmProfileForm::~FirmProfileForm() = default;

void FirmProfileForm::buildHeadOffice(QWidget* tab, const ProfileFormLook& look)
{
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
    ho->addRow(look.townLabel, txtTownHO);
    ho->addRow(QStringLiteral("Region :"), dcbRegion);
    ho->addRow(QStringLiteral("&Telephone No :"), txtHOTel);
    ho->addRow(QStringLiteral("&Fax No :"), txtHOFax);
    ho->addRow(QStringLiteral("Tele&x No :"), txtHOTelex);
    ho->addRow(QStringLiteral("&E-mail :"), txtHOEmail);
    ho->addRow(QStringLiteral("Internet &Website :"), txtHOWebSite);
    // No category is known while the form is being built, so the first list is made for a null
    // category. Calling listRegionsFor again with a real category fills the same combo from the
    // same recordset.
    listRegionsFor(QVariant());
}

// The category only decides whether the regions are listed as for a local firm or not. A database
// failure is shown to the user here and not returned, so a caller cannot tell that the listing
// failed.
void FirmProfileForm::listRegionsFor(const QVariant& categoryId)
{
    DbError e;
    if (!listRegions(dcbRegion, m_regions.get(), isLocalCategory(categoryId), &e))
        ShowDbError(e);
}

void FirmProfileForm::buildUpgrading(QWidget* tab)
{
    framUpGradAppDet = new QGroupBox(QStringLiteral("Upgrading Applicant Details"), tab);
    framUpGradAppDet->setObjectName(QStringLiteral("framUpGradAppDet"));
    auto* up = new QFormLayout(framUpGradAppDet);
    dcbClass = new DataCombo(tab);
    dcbClass->setObjectName(QStringLiteral("dcbClass"));
    dcbClass->setToolTip(QStringLiteral("Choose the Current Class of the Contractor"));
    // Only the year is displayed, but the control still holds a full date; show and stamp convert
    // between that date and a plain year number.
    DTPRegYr = makeOptionalDateBox(QStringLiteral("DTPRegYr"),
                                   QStringLiteral("Select the Current Year of Registration"), tab,
                                   QStringLiteral("yyyy"));
    txtLicenceno = box(QStringLiteral("txtLicenceno"), QStringLiteral("Enter the Business License No."), tab);
    DTPIssDt = makeOptionalDateBox(QStringLiteral("DTPIssDt"),
                                   QStringLiteral("Select the Date of Issue in DD/MM/YYYY"), tab);
    txtIssuePlace = box(QStringLiteral("txtIssuePlace"), QStringLiteral("Enter the place of Issue"), tab);
    up->addRow(QStringLiteral("Class :"), dcbClass);
    up->addRow(QStringLiteral("Year of Reg. :"), DTPRegYr);
    up->addRow(QStringLiteral("Bus. &License No :"), txtLicenceno);
    up->addRow(QStringLiteral("Date of &Issue : "), DTPIssDt);
    up->addRow(QStringLiteral("P&lace of Issue  :"), txtIssuePlace);
    m_classes->open(QStringLiteral("SELECT npClassId, vClassDesc FROM regContrClass ORDER BY npClassId"), {},
                    Recordset::Lock::ReadOnly);
    // The user sees vClassDesc while the bound value is npClassId, so show must pass a class id
    // and stamp gets one back. The recordset is a member, so it lasts beyond this method.
    dcbClass->setRowSource(m_classes.get(), QStringLiteral("vClassDesc"), QStringLiteral("npClassId"));
}

// Returns a layout that has no parent yet; the constructor adds it to the grid, which takes
// ownership.
QFormLayout* FirmProfileForm::buildRegistration(QWidget* tab, const ProfileFormLook& look)
{
    auto* right = new QFormLayout;
    txtCntrctType = box(QStringLiteral("txtCntrctType"), QStringLiteral("Contractor Type"), tab);
    txtCntrctSubType = box(QStringLiteral("txtCntrctSubType"), QStringLiteral("Contrctor Sub Type"), tab);
    txtCntrctCat = box(QStringLiteral("txtCntrctCat"), QStringLiteral("Contractor Category"), tab);
    txtClassApplied = box(QStringLiteral("txtClassApplied"), look.classTip, tab);
    // These four boxes only display values. setEntering leaves them out of its list, so they stay
    // read-only even while the user is entering data.
    for (QLineEdit* e : {txtCntrctType, txtCntrctSubType, txtCntrctCat, txtClassApplied})
        e->setReadOnly(true);
    cmbRegStatus = new QComboBox(tab);
    cmbRegStatus->setObjectName(QStringLiteral("cmbRegStatus"));
    cmbRegStatus->setEditable(true);
    cmbRegStatus->addItems(look.regStatuses);
    // Adding items to an empty combo selects the first one, so the index is cleared to avoid a
    // status that nobody chose.
    cmbRegStatus->setCurrentIndex(-1);
    txtCertInc =
        box(QStringLiteral("txtCertInc"), QStringLiteral("Enter the Certificate of Incorporation"), tab);
    txtRegCapital =
        box(QStringLiteral("txtRegCapital"), QStringLiteral("Enter the Registered Capital"), tab, true);
    txtPaidCapital =
        box(QStringLiteral("txtPaidCapital"), QStringLiteral("Enter the Paid up capital"), tab, true);
    right->addRow(QStringLiteral("Contractor Type :"), txtCntrctType);
    right->addRow(QStringLiteral("Sub Type:"), txtCntrctSubType);
    right->addRow(QStringLiteral("Contractor Category :"), txtCntrctCat);
    right->addRow(look.classLabel, txtClassApplied);
    right->addRow(QStringLiteral("Registration Status :"), cmbRegStatus);
    // The incorporation fields are split over two tests of the same flag to keep the row order:
    // total shares above the certificate number, the date below it.
    if (look.incorporation) {
        txtTotShare = box(QStringLiteral("txtTotShare"), QString(), tab, true);
        right->addRow(QStringLiteral("Total Share :"), txtTotShare);
    }
    right->addRow(QStringLiteral("Cert. of &Incorporation/ Registration No.:"), txtCertInc);
    if (look.incorporation) {
        dtpDateOfIncorp = makeOptionalDateBox(QStringLiteral("dtpDateOfIncorp"),
                                              QStringLiteral("Select the Date of Issue in DD/MM/YYYY"), tab);
        right->addRow(QStringLiteral("Date :"), dtpDateOfIncorp);
    }
    right->addRow(QStringLiteral("Registered &Capital :"), txtRegCapital);
    right->addRow(QStringLiteral("&Paid up Capital :"), txtPaidCapital);
    return right;
}

// Places three list widgets supplied by the caller in the third column of the grid, beside both
// rows of the groups built earlier. Bankers and places share a row, and the shareholders span the
// width under them.
void FirmProfileForm::addGrids(QWidget* bankers, QWidget* places, QWidget* shareholders)
{
    QWidget* tab = m_layout->parentWidget();
    auto* lists = new QGridLayout;
    // A plain label's Alt shortcut works only through a buddy, so the caption passes the focus to
    // its list. A doubled ampersand in the text shows as a single one.
    const auto caption = [tab](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, tab);
        label->setBuddy(buddy);
        return label;
    };
    lists->addWidget(caption(QStringLiteral("&Banker's Name(s) and Address "), bankers), 0, 0);
    lists->addWidget(bankers, 1, 0);
    lists->addWidget(caption(QStringLiteral("&Place(s) of Business &&  Address "), places), 0, 1);
    lists->addWidget(places, 1, 1);
    lists->addWidget(new QLabel(QStringLiteral("Shareholders/Partners Info. :"), tab), 2, 0, 1, 2);
    lists->addWidget(shareholders, 3, 0, 1, 2);
    m_layout->addLayout(lists, 0, 2, 2, 1);
    // Only this column is given a stretch factor, so extra width goes to the lists and not to the
    // entry boxes.
    m_layout->setColumnStretch(2, 1);
}

// Moves the two finance boxes from the tab they were created on to the one given here. The
// returned layout has no parent, so the caller must install it on that same tab for the boxes to
// be arranged there.
QFormLayout* FirmProfileForm::buildFinanceBoxes(QWidget* tab)
{
    txtBankCash->setParent(tab);
    txtStockPrice->setParent(tab);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Cash in Bank :"), txtBankCash);
    form->addRow(QStringLiteral("&Stock && Other Securities at Market Price : "), txtStockPrice);
    return form;
}

// An empty profile clears the form, so values from an earlier firm do not linger. The upgrading
// controls are filled only for an upgrade application and are blanked for other types, which also
// keeps the "NA" texts written by stamp off the screen.
void FirmProfileForm::show(const std::optional<FirmProfile>& loaded, qint64 applType)
{
    const FirmProfile p = loaded.value_or(FirmProfile());
    txthoAddrL1->setText(p.postalAdd);
    txtTownHO->setText(p.town);
    txtHOTel->setText(p.telephone);
    txtHOFax->setText(p.fax);
    txtHOTelex->setText(p.telex);
    txtHOEmail->setText(p.email);
    txtHOWebSite->setText(p.webSite);
    dcbRegion->setBoundValue(p.regionId);
    // The index is cleared before the text is set, because clearing it also empties the edit
    // field. Setting the text directly lets a stored status appear even if it is not among the
    // listed ones.
    cmbRegStatus->setCurrentIndex(-1);
    cmbRegStatus->setEditText(p.regStatus);
    txtCertInc->setText(p.certIncNo);
    if (dtpDateOfIncorp)
        setDateBoxValue(dtpDateOfIncorp, p.dateOfIncorp);
    // Without a loaded profile the amounts are left blank, so a new firm does not start with
    // figures that look as if they had been entered.
    txtRegCapital->setText(loaded ? applicantrules::showAmount(p.regCapital) : QString());
    txtPaidCapital->setText(loaded ? applicantrules::showAmount(p.paidUpCapital) : QString());
    txtBankCash->setText(loaded ? applicantrules::showAmount(p.cashInBank) : QString());
    txtStockPrice->setText(loaded ? applicantrules::showAmount(p.stockSecurity) : QString());
    if (txtTotShare) {
        // The total may be absent as an optional or present but null; both leave the box blank.
        const QVariant total = loaded && p.totalShares ? *p.totalShares : QVariant();
        txtTotShare->setText(total.isNull() ? QString() : applicantrules::showWhole(total.toDouble()));
    }
    const bool up = appltype::isUpgrade(applType);
    dcbClass->setBoundValue(up ? p.upgradeClass : QVariant());
    // A stored year becomes 1 January of that year: 2015 gives 2015-01-01, from which stamp reads
    // 2015 again. A year of 0 gives an invalid date, shown as no date, and stamp turns that back
    // into 0.
    setDateBoxValue(DTPRegYr, up && p.yearOfReg > 0 ? QDate(p.yearOfReg, 1, 1) : QDate());
    txtLicenceno->setText(up ? p.busLicNo : QString());
    txtIssuePlace->setText(up ? p.placeIssued : QString());
    setDateBoxValue(DTPIssDt, up ? p.issueDate : QDate());
}

// Collects what the controls hold, with text trimmed, into a fresh profile. Members without a
// control here, or whose control was not built, keep the defaults of FirmProfile. Nothing is
// validated or saved at this point.
FirmProfile FirmProfileForm::stamp(qint64 applType) const
{
    using applicantrules::wholeAmount;
    FirmProfile p;
    p.postalAdd = txthoAddrL1->text().trimmed();
    p.town = txtTownHO->text().trimmed();
    p.regionId = dcbRegion->boundValue();
    p.telephone = txtHOTel->text().trimmed();
    p.telex = txtHOTelex->text().trimmed();
    p.email = txtHOEmail->text().trimmed();
    p.fax = txtHOFax->text().trimmed();
    p.webSite = txtHOWebSite->text().trimmed();
    p.certIncNo = txtCertInc->text().trimmed();
    if (dtpDateOfIncorp)
        p.dateOfIncorp = dateBoxValue(dtpDateOfIncorp);
    // The combo is editable, so this is the text in its edit field, which may be a status typed by
    // hand.
    p.regStatus = cmbRegStatus->currentText().trimmed();
    p.regCapital = wholeAmount(txtRegCapital->text());
    p.paidUpCapital = wholeAmount(txtPaidCapital->text());
    p.cashInBank = wholeAmount(txtBankCash->text());
    p.stockSecurity = wholeAmount(txtStockPrice->text());
    // When the box exists, totalShares is always set, to a null value if the text is not a number.
    // When it does not exist, the member is left untouched, so the two cases can be told apart.
    if (txtTotShare) {
        const TypedNumber total = readTypedNumber(txtTotShare->text());
        p.totalShares = total.isNumber() ? QVariant(total.value) : QVariant();
    }
    if (appltype::isUpgrade(applType)) {
        p.upgradeClass = dcbClass->boundValue();
        p.yearOfReg = dateBoxValue(DTPRegYr).isValid() ? dateBoxValue(DTPRegYr).year() : 0;
        p.busLicNo = txtLicenceno->text().trimmed();
        p.placeIssued = txtIssuePlace->text().trimmed();
        p.issueDate = dateBoxValue(DTPIssDt);
    } else {
        // For applications that are not upgrades the licence number and place of issue get a fixed
        // text, whatever the boxes contain, while class, year and issue date stay at their
        // defaults.
        p.busLicNo = QStringLiteral("NA");
        p.placeIssued = QStringLiteral("NA");
    }
    return p;
}

// Lists the columns whose control is missing, disabled or read-only. The answer depends on the
// last setEntering call, so it changes with the form's state. For example, a form built without
// incorporation fields always reports dDateOfIncorp and nTotShare, and nCategoryId is always
// reported because its box is read-only.
QStringList FirmProfileForm::keptColumns() const
{
    const QList<std::pair<const char*, QWidget*>> controls = {{"nCategoryId", txtCntrctCat},
                                                              {"vPostalAdd", txthoAddrL1},
                                                              {"vTownVill", txtTownHO},
                                                              {"nRegionID", dcbRegion},
                                                              {"vTelePhone", txtHOTel},
                                                              {"vTelex", txtHOTelex},
                                                              {"vEmail", txtHOEmail},
                                                              {"vFax", txtHOFax},
                                                              {"vWebSite", txtHOWebSite},
                                                              {"vCertIncNo", txtCertInc},
                                                              {"dDateOfIncorp", dtpDateOfIncorp},
                                                              {"vCompRegStatus", cmbRegStatus},
                                                              {"nRegCap", txtRegCapital},
                                                              {"nPaidUpCap", txtPaidCapital},
                                                              {"nUpgrdClass", dcbClass},
                                                              {"nYearofReg", DTPRegYr},
                                                              {"vBusLicNo", txtLicenceno},
                                                              {"vPlaceissued", txtIssuePlace},
                                                              {"dIssue_date", DTPIssDt},
                                                              {"nCashinBank", txtBankCash},
                                                              {"nStock_security", txtStockPrice},
                                                              {"nTotShare", txtTotShare}};
    QStringList kept;
    for (const auto& [column, control] : controls) {
        // The cast yields null for a missing control and for combos and date boxes, so the
        // read-only test applies to line edits alone. isEnabled is also false when an enclosing
        // group box is disabled, which is how closing the upgrading group reports its five
        // columns.
        const auto* text = qobject_cast<const QLineEdit*>(control);
        if (!control || !control->isEnabled() || (text && text->isReadOnly()))
            kept << QString::fromLatin1(column);
    }
    return kept;
}

// Disabling a group box disables the controls inside it, so the head office and upgrading fields
// need no calls of their own. The upgrading group stays closed for a first registration even while
// entering.
void FirmProfileForm::setEntering(bool entering, qint64 applType)
{
    framHOAdd->setEnabled(entering);
    framUpGradAppDet->setEnabled(entering && applType != appltype::kFirstRegistration);
    // Outside entering, these boxes become read-only instead of disabled, so their text can still
    // be selected and copied. keptColumns checks for both states.
    for (QLineEdit* e : {txtCertInc, txtTotShare, txtRegCapital, txtPaidCapital, txtBankCash, txtStockPrice})
        if (e)
            e->setReadOnly(!entering);
    cmbRegStatus->setEnabled(entering);
    if (dtpDateOfIncorp)
        dtpDateOfIncorp->setEnabled(entering);
}

} // namespace vek
