/*
 * Builds the two-tab contractor report dialog, fills its lists from the database and turns the
 * user's choices into report requests. The constructor creates and wires the widgets and ends with
 * loadLists(), which appends id and label pairs behind the entry that stands for no restriction.
 * On the List tab the checked option becomes a Grouping; on the other tab criteria() matches the
 * text of each box to its list and yields optional ids. Both print slots pass the resulting
 * request to misreports::runRequest with the main report control and show the error when it fails.
 */
#include "frmReport.h"

#include "ReportCommon.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WaitCursor.h"
#include "shell/ComMod.h"
#include "shell/VEKDatEnv.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

// The year pickers open at the date kept with the window's layout.
const QDate kStoredDate(2003, 4, 7);

// The box is editable so that a user can type to find an entry, and NoInsert keeps typed text from
// becoming a list item. kAll goes in first and so holds index 0, which criteria() reads as no
// restriction; anything inserted before it would shift that meaning.
QComboBox* criteriaBox(const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItem(ctrquery::kAll);
    return c;
}

} // namespace

// The widgets are created page by page and the lists are filled last, because loadLists() needs
// all five criteria boxes to exist. A failed list query is reported there and does not stop the
// dialog from opening.
frmReport::frmReport(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("Registered Contractors"));
    setFont(formFont());
    // Built without the window frame: its access keys are made unique as the frame's are.
    keepAccessKeysUnique(this);
    lblHeading = makeHeading(QStringLiteral("lblHeading"), QStringLiteral("Registered Contractors"), this);
    ssTabRegCont = new QTabWidget(this);
    ssTabRegCont->setObjectName(QStringLiteral("ssTabRegCont"));

    // List.
    auto* list = new QWidget;
    dtpContYear = yearPicker("dtpContYear", kStoredDate, list);
    fraGroup = new QGroupBox(QStringLiteral("Registered Contractor vs"), list);
    fraGroup->setObjectName(QStringLiteral("fraGroup"));
    auto* options = new QVBoxLayout(fraGroup);
    // One exclusive group: the as-of-date list gives way to a grouping chosen after it.
    auto* group = new QButtonGroup(this);
    // Joins each button to the group as it is created. Qt's own exclusiveness covers only buttons
    // with the same parent, and OptGenCtrLst sits on the page while the others sit in fraGroup, so
    // without the group it could stay checked beside one of them.
    const auto option = [&](const char* name, const QString& caption, QWidget* parentWidget) {
        auto* o = new QRadioButton(caption, parentWidget);
        o->setObjectName(QLatin1String(name));
        group->addButton(o);
        return o;
    };
    chkContCat = option("chkContCat", QStringLiteral("&Categorywise"), fraGroup);
    chkContType = option("chkContType", QStringLiteral("&Typewise"), fraGroup);
    chkContClass = option("chkContClass", QStringLiteral("C&lasswise"), fraGroup);
    chkContRegion = option("chkContRegion", QStringLiteral("&Regionwise"), fraGroup);
    optContAppl = option("optContAppl", QStringLiteral("&Applicationwise"), fraGroup);
    chkContDeleted = option("chkContDeleted", QStringLiteral("&Deleted"), fraGroup);
    chkContReInst = option("chkContReInst", QStringLiteral("Re-&Instated"), fraGroup);
    chkContSuspend = option("chkContSuspend", QStringLiteral("&Suspended"), fraGroup);
    for (QRadioButton* o : {chkContCat, chkContType, chkContClass, chkContRegion, optContAppl})
        options->addWidget(o);
    // These three are left out of the layout and hidden, so the user cannot pick them. grouping()
    // has no test for them either: if one were shown and checked, the report would come out
    // grouped by category.
    for (QRadioButton* o : {chkContDeleted, chkContReInst, chkContSuspend})
        o->setVisible(false);
    OptGenCtrLst = option("OptGenCtrLst", QStringLiteral("List of Contractors Registered as of Date"), list);
    // An exclusive group starts with nothing checked; this gives the List tab a visible choice
    // that agrees with the fallback of grouping().
    chkContCat->setChecked(true);
    cmdGen = printButton("cmdGen", list);
    auto* listLayout = new QVBoxLayout(list);
    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(new QLabel(QStringLiteral("For the Year :"), list));
    yearRow->addWidget(dtpContYear);
    yearRow->addStretch(1);
    listLayout->addLayout(yearRow);
    listLayout->addWidget(fraGroup);
    listLayout->addWidget(OptGenCtrLst);
    listLayout->addStretch(1);
    listLayout->addWidget(cmdGen, 0, Qt::AlignHCenter);
    ssTabRegCont->addTab(list, QStringLiteral("List"));

    // Selection Criteria.
    auto* crit = new QWidget;
    dtpSelCritYear = yearPicker("dtpSelCritYear", kStoredDate, crit);
    cmbApplType = criteriaBox("cmbApplType", crit);
    cmbCat = criteriaBox("cmbCat", crit);
    cmbType = criteriaBox("cmbType", crit);
    cmbClass = criteriaBox("cmbClass", crit);
    cmbRegion = criteriaBox("cmbRegion", crit);
    cmdSelCritPrint = printButton("cmdSelCritPrint", crit);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("For the Year :"), dtpSelCritYear);
    form->addRow(QStringLiteral("Application Type :"), cmbApplType);
    form->addRow(QStringLiteral("Contractor Category :"), cmbCat);
    form->addRow(QStringLiteral("Contractor Type :"), cmbType);
    form->addRow(QStringLiteral("Contractor Class :"), cmbClass);
    form->addRow(QStringLiteral("Region :"), cmbRegion);
    auto* critLayout = new QVBoxLayout(crit);
    critLayout->addLayout(form);
    critLayout->addStretch(1);
    critLayout->addWidget(cmdSelCritPrint, 0, Qt::AlignHCenter);
    ssTabRegCont->addTab(crit, QStringLiteral("Selection Criteria"));

    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Cancel the entry"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(ssTabRegCont, 1);
    layout->addWidget(cmdCancel, 0, Qt::AlignHCenter);
    setClientSizeTwips(this, 6390, 6765);
    placeWithinArea(this);
    centreOnScreen(this);
    ssTabRegCont->setCurrentIndex(0);

    connect(cmdGen, &QPushButton::clicked, this, &frmReport::cmdGen_Click);
    connect(cmdSelCritPrint, &QPushButton::clicked, this, &frmReport::cmdSelCritPrint_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmReport::cmdCancel_Click);
    loadLists();
}

void frmReport::loadLists()
{
    // Each query returns the id first and the label second, the id being what criteria() later
    // reads back as item data. The null entry marks the region box, whose statement is composed at
    // run time from regionLabelSql().
    const struct
    {
        QComboBox* box;
        const char* sql;
    } lists[] = {
        {cmbClass, "SELECT npClassId, vClassDesc FROM regContrClass WHERE bActive = 'Y' ORDER BY vClassDesc"},
        {cmbType, "SELECT npTypeId, vTypeDesc FROM regContrTypes WHERE cActive = 'Y' AND nMainTypeId = 0"
                  " ORDER BY vTypeDesc"},
        {cmbCat, "SELECT npCategoryId, vCatDesc FROM regContrCat WHERE cActive = 'Y' ORDER BY vCatDesc"},
        {cmbRegion, nullptr},
        {cmbApplType, "SELECT npApplTypeId, vApplTypeDesc FROM regApplTypes WHERE cActive = 'Y'"
                      " ORDER BY vApplTypeDesc"},
    };
    // Namesake regions are told apart by their country.
    const QString regions =
        QStringLiteral("SELECT r.Region_Code, %1 AS label FROM region r ORDER BY label, r.Region_Code")
            .arg(regionLabelSql(QStringLiteral("r")));
    // The first failure ends the loading, so one lost connection gives one message and not five.
    // The boxes later in the array then offer only kAll: if the type query fails, category, region
    // and application type stay unfilled.
    for (const auto& l : lists) {
        DbError error;
        if (!appendListItems(cnVEK(), l.box, l.sql ? QString::fromLatin1(l.sql) : regions, &error)) {
            ShowDbError(error);
            return;
        }
    }
}

// The options are mutually exclusive, so the order of the tests does not affect the result.
// Category has no test of its own and is what remains when none of the others is checked.
ctrquery::Grouping frmReport::grouping() const
{
    using ctrquery::Grouping;
    if (OptGenCtrLst->isChecked())
        return Grouping::AsOfDate;
    if (chkContType->isChecked())
        return Grouping::Type;
    if (chkContClass->isChecked())
        return Grouping::Class;
    if (chkContRegion->isChecked())
        return Grouping::Region;
    if (optContAppl->isChecked())
        return Grouping::Application;
    return Grouping::Category;
}

// Fills the answers box by box and stops at the first text that is not in its list. On false the
// criteria may be partly filled and must be discarded, as cmdSelCritPrint_Click() does.
bool frmReport::criteria(ctrquery::Criteria* c)
{
    c->year = dtpSelCritYear->date().year();
    const struct
    {
        QComboBox* box;
        std::optional<qint64>* id;
        const char* caption;
    } boxes[] = {
        {cmbClass, &c->classId, "Contractor Class"},       {cmbType, &c->typeId, "Contractor Type"},
        {cmbCat, &c->categoryId, "Contractor Category"},   {cmbRegion, &c->regionId, "Region"},
        {cmbApplType, &c->applTypeId, "Application Type"},
    };
    // The array order decides which box is refused first when several hold unknown texts: class,
    // type, category, region, then application type. A match at index 3 stores the id kept with
    // that item, while index 0, the kAll entry, stores nullopt and leaves that column
    // unrestricted.
    for (const auto& b : boxes) {
        const int index = matchComboText(b.box, 0);
        if (index == kNoListMatch) {
            refuseComboText(b.box, QString::fromLatin1(b.caption));
            return false;
        }
        *b.id = index > 0 ? std::optional<qint64>(b.box->itemData(index).toLongLong()) : std::nullopt;
    }
    return true;
}

void frmReport::cmdGen_Click()
{
    const WaitCursor wait;
    DbError error;
    // The request receives two dates, the workstation's from QDate::currentDate() and the one from
    // GetServerDate(), so the two arguments must not be swapped. The year is passed for each
    // grouping, the as-of-date list included.
    const misreports::Request request =
        ctrquery::listRequest(grouping(), dtpContYear->date().year(), QDate::currentDate(), GetServerDate());
    if (!misreports::runRequest(mainReportControl(), request, crptVekReg::Window, &error))
        ShowDbError(error);
}

void frmReport::cmdSelCritPrint_Click()
{
    ctrquery::Criteria c;
    // criteria() has already shown the refusal and moved the focus, so the slot leaves without a
    // second message and no report is run.
    if (!criteria(&c))
        return;
    DbError error;
    if (!misreports::runRequest(mainReportControl(), ctrquery::criteriaRequest(c, GetServerDate()),
                                crptVekReg::Window, &error))
        ShowDbError(error);
}

void frmReport::cmdCancel_Click()
{
    close();
}

} // namespace vek
