/*
 * Collects answers on three tabs and runs a report from each. The constructor builds the pages and
 * then calls loadLists to fill the combos from the database. The print handlers read the controls,
 * build a request and run it to a window; those of the second and third tabs refill work tables
 * first. Typed combo text that matches no item stops a handler before any report work, while an
 * empty combo is passed on as an unset id.
 */
#include "frmQuery.h"

#include "ReportCommon.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WaitCursor.h"
#include "shell/ComMod.h"
#include "shell/VEKDatEnv.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

// The box is editable so that the user can type a choice, and NoInsert keeps Enter from adding the
// typed text to the list. Whether the text names an item is checked later, by chosenId.
DataCombo* dataCombo(const char* name, const QString& tip, QWidget* parent)
{
    auto* c = new DataCombo(parent);
    c->setObjectName(QLatin1String(name));
    c->setToolTip(tip);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// The id a data combo's typed text names: empty for an empty box; false when no item matches.
bool chosenId(DataCombo* box, const QString& caption, std::optional<qint64>* id)
{
    // There are three outcomes: unmatched text is refused under the caption and leaves id
    // untouched; a negative index means an empty box and unsets id; 0 or more is an item, 0 being
    // the first, and the bound value becomes the id.
    const int index = matchComboText(box, -1);
    if (index == kNoListMatch) {
        refuseComboText(box, caption);
        return false;
    }
    *id = index >= 0 ? std::optional<qint64>(box->boundValue().toLongLong()) : std::nullopt;
    return true;
}

} // namespace

frmQuery::frmQuery(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmQuery"));
    setWindowTitle(QStringLiteral("Query"));
    setFont(formFont());
    lblHeading =
        makeHeading(QStringLiteral("lblHeading"), QStringLiteral("Query And Report Generation"), this);
    SSTabEvalInspAppDetails = new QTabWidget(this);
    SSTabEvalInspAppDetails->setObjectName(QStringLiteral("SSTabEvalInspAppDetails"));

    // Applications submitted.
    auto* apps = new QWidget;
    // Just the year of the picked date is read later, so 7 April 2003 counts as 2003.
    dtpYear = yearPicker("dtpYear", QDate(2003, 4, 7), apps);
    dcbApplType = dataCombo("dcbApplType", QStringLiteral("Choose the Application Type"), apps);
    dcbCntrctCat = dataCombo("dcbCntrctCat", QStringLiteral("Choose the Contractor Category"), apps);
    dcbCntrctClass = dataCombo("dcbCntrctClass", QStringLiteral("Choose the Contractor Class"), apps);
    cmbAppStatus = new QComboBox(apps);
    cmbAppStatus->setObjectName(QStringLiteral("cmbAppStatus"));
    cmbAppStatus->setEditable(true);
    cmbAppStatus->setInsertPolicy(QComboBox::NoInsert);
    chkAppStatus = new QCheckBox(QStringLiteral("List of Applicant Statuses"), apps);
    chkAppStatus->setObjectName(QStringLiteral("chkAppStatus"));
    // Right-to-left layout puts the tick box to the right of its caption.
    chkAppStatus->setLayoutDirection(Qt::RightToLeft);
    cmdPrint = printButton("cmdPrint", apps);
    auto* appForm = new QFormLayout;
    appForm->addRow(QStringLiteral("Year"), dtpYear);
    appForm->addRow(QStringLiteral("Application Type"), dcbApplType);
    appForm->addRow(QStringLiteral("Contractor Category"), dcbCntrctCat);
    appForm->addRow(QStringLiteral("Contractor Class"), dcbCntrctClass);
    appForm->addRow(QStringLiteral("Applicant Status"), cmbAppStatus);
    appForm->addRow(QString(), chkAppStatus);
    auto* appLayout = new QVBoxLayout(apps);
    appLayout->addLayout(appForm);
    appLayout->addStretch(1);
    appLayout->addWidget(cmdPrint, 0, Qt::AlignHCenter);
    // The page was created without a parent; addTab hands it to the tab widget, which then owns
    // it.
    SSTabEvalInspAppDetails->addTab(apps, QStringLiteral("&Applications Submitted"));

    // Registered contractors.
    auto* regs = new QWidget;
    dtpContYear = yearPicker("dtpContYear", QDate(2003, 4, 7), regs);
    fraContReg = new QGroupBox(QStringLiteral("Contractor Registered"), regs);
    fraContReg->setObjectName(QStringLiteral("fraContReg"));
    // One exclusive group with nothing checked at first, a state that grouping() reports as None.
    auto* group = new QButtonGroup(this);
    auto* options = new QVBoxLayout(fraContReg);
    const auto option = [&](const char* name, const QString& caption) {
        auto* o = new QRadioButton(caption, fraContReg);
        o->setObjectName(QLatin1String(name));
        group->addButton(o);
        options->addWidget(o);
        return o;
    };
    chkContCat = option("chkContCat", QStringLiteral("Categorywise"));
    chkContClass = option("chkContClass", QStringLiteral("Classwise"));
    chkContRegion = option("chkContRegion", QStringLiteral("Regionwise"));
    cmdContPrint = printButton("cmdContPrint", regs);
    auto* regForm = new QFormLayout;
    regForm->addRow(QStringLiteral("Year"), dtpContYear);
    auto* regLayout = new QVBoxLayout(regs);
    regLayout->addLayout(regForm);
    regLayout->addWidget(fraContReg);
    regLayout->addStretch(1);
    regLayout->addWidget(cmdContPrint, 0, Qt::AlignHCenter);
    SSTabEvalInspAppDetails->addTab(regs, QStringLiteral("Registered Contractors"));

    // General.
    auto* general = new QWidget;
    fraWkOpp = new QGroupBox(QStringLiteral("Work Opportunity"), general);
    fraWkOpp->setObjectName(QStringLiteral("fraWkOpp"));
    dtpWkOppFrom = yearPicker("dtpWkOppFrom", QDate(2003, 4, 10), fraWkOpp);
    dtpWkOppIn = yearPicker("dtpWkOppIn", QDate(2003, 4, 10), fraWkOpp);
    dcbWkContType = dataCombo("dcbWkContType", QStringLiteral("Choose the Contractor Type"), fraWkOpp);
    auto* wkForm = new QFormLayout(fraWkOpp);
    wkForm->addRow(QStringLiteral("Carried over from "), dtpWkOppFrom);
    wkForm->addRow(QStringLiteral("Secured in"), dtpWkOppIn);
    wkForm->addRow(QStringLiteral("Contractor Type"), dcbWkContType);
    cmdGen = printButton("cmdGen", general);
    auto* genLayout = new QVBoxLayout(general);
    genLayout->addWidget(fraWkOpp);
    genLayout->addStretch(1);
    genLayout->addWidget(cmdGen, 0, Qt::AlignHCenter);
    SSTabEvalInspAppDetails->addTab(general, QStringLiteral("General"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(SSTabEvalInspAppDetails, 1);
    setClientSizeTwips(this, 9690, 5880);
    placeWithinArea(this);
    SSTabEvalInspAppDetails->setCurrentIndex(0);

    connect(cmdPrint, &QPushButton::clicked, this, &frmQuery::cmdPrint_Click);
    connect(cmdContPrint, &QPushButton::clicked, this, &frmQuery::cmdContPrint_Click);
    connect(cmdGen, &QPushButton::clicked, this, &frmQuery::cmdGen_Click);
    // Runs last because it fills the combos created above.
    loadLists();
}

void frmQuery::loadLists()
{
    // One row per combo: the command to open, the field shown and the field returned as its value.
    // For example, dcbApplType opens sqlApplTypes, lists vApplTypeDesc and yields npApplTypeId.
    const struct
    {
        DataCombo* box;
        const char* command;
        const char* listField;
        const char* boundColumn;
    } combos[] = {
        {dcbApplType, "sqlApplTypes", "vApplTypeDesc", "npApplTypeId"},
        {dcbCntrctCat, "sqlContrCat", "vCatDesc", "npCategoryId"},
        {dcbCntrctClass, "sqlContrClass", "vClassDesc", "npClassId"},
        {dcbWkContType, "sqlCntrctTypeAsc", "vTypeDesc", "npTypeId"},
    };
    DbError error;
    for (const auto& c : combos) {
        std::unique_ptr<Recordset> rs = VEKDatEnv::instance().open(QLatin1String(c.command), &error, this);
        // The first failure ends the loading, so the later combos and the status list stay
        // unfilled and the user sees one error, not one per list.
        if (!rs) {
            ShowDbError(error);
            return;
        }
        // release() gives up the unique_ptr's hold; otherwise the recordset would be destroyed at
        // the end of this pass, with the combo still relying on it.
        c.box->setRowSource(rs.release(), QLatin1String(c.listField), QLatin1String(c.boundColumn));
        // Leaves the box without a choice, so that an untouched filter is read as unset.
        c.box->clearChoice();
    }
    // The statuses as the status table names them, each keeping its code.
    if (!appendListItems(
            cnVEK(), cmbAppStatus,
            QStringLiteral("SELECT npRegStausID, vStatusDesc FROM regStatus ORDER BY vStatusDesc"), &error))
        ShowDbError(error);
    // Filling an empty QComboBox makes its first item current; -1 undoes that, so no status is
    // assumed.
    cmbAppStatus->setCurrentIndex(-1);
}

bool frmQuery::applicationAnswers(queryrep::ApplicationAnswers* a)
{
    a->year = dtpYear->date().year();
    a->statusList = chkAppStatus->isChecked();
    // The status list needs no filters, so the combos are not even checked and unmatched text in
    // them does not block it. The ids keep the values that the caller's struct began with.
    if (a->statusList)
        return true;
    // The || stops at the first refused box, so one box is refused at a time, in the order of the
    // form.
    if (!chosenId(dcbApplType, QStringLiteral("Application Type"), &a->applTypeId) ||
        !chosenId(dcbCntrctCat, QStringLiteral("Contractor Category"), &a->categoryId) ||
        !chosenId(dcbCntrctClass, QStringLiteral("Contractor Class"), &a->classId))
        return false;
    // This box is a plain QComboBox with the code kept as item data, so chosenId, which takes a
    // DataCombo, cannot serve. The same three outcomes are handled here.
    const int status = matchComboText(cmbAppStatus, -1);
    if (status == kNoListMatch) {
        refuseComboText(cmbAppStatus, QStringLiteral("Applicant Status"));
        return false;
    }
    a->statusCode =
        status >= 0 ? std::optional<qint64>(cmbAppStatus->itemData(status).toLongLong()) : std::nullopt;
    return true;
}

queryrep::Grouping frmQuery::grouping() const
{
    if (chkContCat->isChecked())
        return queryrep::Grouping::Category;
    if (chkContClass->isChecked())
        return queryrep::Grouping::Class;
    if (chkContRegion->isChecked())
        return queryrep::Grouping::Region;
    return queryrep::Grouping::None;
}

bool frmQuery::workOpportunityAnswers(queryrep::WorkOpportunity* a)
{
    a->fromYear = dtpWkOppFrom->date().year();
    a->inYear = dtpWkOppIn->date().year();
    if (!chosenId(dcbWkContType, QStringLiteral("Contractor Type"), &a->typeId))
        return false;
    // The text follows the id: with no type chosen it is a null string, otherwise it is the box's
    // text without outer spaces.
    a->typeText = a->typeId ? dcbWkContType->currentText().trimmed() : QString();
    return true;
}

void frmQuery::cmdPrint_Click()
{
    queryrep::ApplicationAnswers answers;
    if (!applicationAnswers(&answers))
        return;
    // Started after the answers pass, so a refused box is dealt with before the wait cursor
    // appears.
    const WaitCursor wait;
    DbError error;
    if (!misreports::runRequest(mainReportControl(), queryrep::applicationsRequest(answers),
                                crptVekReg::Window, &error))
        ShowDbError(error);
}

void frmQuery::cmdContPrint_Click()
{
    const WaitCursor wait;
    DbError error;
    const queryrep::Grouping g = grouping();
    // The refill takes the grouping alone; the chosen year and the server's date go into the
    // request. A failed refill skips the report. With no option checked, None is passed to both
    // steps.
    if (!queryrep::RefillRegSamp(cnVEK(), g, &error) ||
        !misreports::runRequest(mainReportControl(),
                                queryrep::groupedRequest(g, dtpContYear->date().year(), GetServerDate()),
                                crptVekReg::Window, &error))
        ShowDbError(error);
}

void frmQuery::cmdGen_Click()
{
    queryrep::WorkOpportunity answers;
    if (!workOpportunityAnswers(&answers))
        return;
    const WaitCursor wait;
    DbError error;
    // Tables first, then the report, with the same answers given to both so that the rows and the
    // request agree. If the refill fails, the request is not run.
    if (!queryrep::RefillWorkOpportunityTables(cnVEK(), answers, &error) ||
        !misreports::runRequest(mainReportControl(),
                                queryrep::workOpportunityRequest(answers, GetServerDate()),
                                crptVekReg::Window, &error))
        ShowDbError(error);
}

} // namespace vek
