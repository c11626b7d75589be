/*
 * Runs the window in which the inspection of an application is searched, entered, saved and
 * deleted. A search binds the application's key in the finder, and the loads then fill the header,
 * the workshop and the grids from that key. The record guard holds the mode: its changes enable
 * the frames, and the grids ask it whether they may be edited. A save passes the checks, is
 * gathered from the controls and grids into one set of changes, and goes to the store in one call.
 * After each load a copy of the boxes is kept, against which unsaved typing is recognised.
 */
#include "frmInspectionDetails.h"

#include "BoardPaper.h"
#include "applicant/ApplicationFinder.h"
#include "intake/frmCheckListAfterInsp.h"
#include "platform/report/crptVekReg.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TextBoxes.h"
#include "platform/ui/WaitCursor.h"
#include "shell/ComMod.h"
#include "shell/GridPickers.h"
#include "shell/RegionList.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

namespace vek {

namespace {

using Column = EditableDetailGrid::Column;
using Button = EditableDetailGrid::ButtonKind;

QGroupBox* frame(const QString& name, const QString& caption, QWidget* parent)
{
    auto* g = new QGroupBox(caption, parent);
    g->setObjectName(name);
    return g;
}

// The applicant's declared cells: typed or picked only on rows added in the grid.
const QStringList kDeclared = {
    QStringLiteral("vCritDetlDesc"), QStringLiteral("nSize"),     QStringLiteral("nRooms"),
    QStringLiteral("vStaffName"),    QStringLiteral("vEqpType"),  QStringLiteral("vEqpModel"),
    QStringLiteral("vEqpregNo"),     QStringLiteral("vProjName"), QStringLiteral("CountryName")};

Column col(const char* field, const char* caption, int twips, bool declared = false)
{
    Q_UNUSED(declared);
    return Column{QString::fromLatin1(field), QString::fromLatin1(caption), twips};
}

// Locks the declared cells of the rows read from the database.
void lockDeclaredCells(EditableDetailGrid* model)
{
    // A stored equipment row has its make locked but its actual quantity open, while on a row
    // added in the grid this rule locks neither. Rows beyond the recordset are not locked here.
    // Names are compared without regard to case, because the field names are not spelled alike
    // everywhere.
    model->setCellLock([model](int row, const QString& field) {
        const Recordset* rs = model->recordset();
        return rs && row < rs->recordCount() && model->rowStatus(row) != Recordset::RowStatus::New &&
               kDeclared.contains(field, Qt::CaseInsensitive);
    });
}

// A column of no width for keys and ids: the row needs them for saving and deleting, but the user
// sees the description instead.
Column hidden(const char* field)
{
    return Column{QString::fromLatin1(field), QString::fromLatin1(field), 0, true};
}

// A description cell with a list button. idField names the column that holds the id belonging to
// the description, so the two stand for one choice and must be kept together in the column list.
Column pick(const char* field, const char* caption, int twips, const char* idField, bool declared)
{
    Column c = col(field, caption, twips, declared);
    c.button = Button::PickList;
    c.idField = QString::fromLatin1(idField);
    return c;
}

// The cell rule of a grid from the inspection's rule table.
EditableDetailGrid::CellRule cellRule(InspectionGrid grid)
{
    // The grid is captured by value because the rule outlives this call. A message from the rule
    // table becomes a refusal under the window's title; no message means the value is accepted.
    return [grid](int, const QString& field, QVariant& value) -> std::optional<Refusal> {
        if (const auto message = checkInspectionCell(grid, field, value))
            return Refusal{*message, inspectiontext::kTitle};
        return std::nullopt;
    };
}

} // namespace

// The order of the steps matters. The header creates the finder and the tabs create the grids,
// which configureGrids then connects. The command bar must come before the guard, which takes its
// buttons, and the guard before applyState, which asks it for the mode. The two recordsets exist
// before any of this, since the main tab already lists the towns. The closing load runs before any
// search and puts the controls in their empty state.
frmInspectionDetails::frmInspectionDetails(QWidget* parent)
    : QDialog(parent), m_store(cnVEK()), m_regions(std::make_unique<Recordset>(cnVEK())),
      m_projects(std::make_unique<Recordset>(cnVEK()))
{
    FormFrame frame(this, QStringLiteral("frmInspectionDetails"), inspectiontext::kCaption,
                    FormFrame::Style::Dialog);
    frame.addHeading(QStringLiteral("Label1"), inspectiontext::kCaption, QStringLiteral("Picture1"));
    Picture1 = frame.headingPanel();
    QVBoxLayout* body = frame.addBody({6, 4, 6, 4}, 4);
    buildHeader(body);
    SSTabEvalInspAppDetails = new QTabWidget(this);
    SSTabEvalInspAppDetails->setObjectName(QStringLiteral("SSTabEvalInspAppDetails"));
    SSTabEvalInspAppDetails->addTab(buildMainTab(), inspectiontext::kTabs.at(0));
    SSTabEvalInspAppDetails->addTab(buildOfficeTab(), inspectiontext::kTabs.at(1));
    SSTabEvalInspAppDetails->addTab(buildStaffTab(), inspectiontext::kTabs.at(2));
    SSTabEvalInspAppDetails->addTab(buildEquipmentTab(), inspectiontext::kTabs.at(3));
    SSTabEvalInspAppDetails->addTab(buildProjectTab(), inspectiontext::kTabs.at(4));
    body->addWidget(SSTabEvalInspAppDetails, 1);
    buildCommandBar(frame);
    buildGuard();
    configureGrids();
    crptVekRegControl = new crptVekReg(cnVEK(), this);
    crptVekRegControl->setObjectName(QStringLiteral("crptVekReg"));
    frame.setSizeTwips(15000, 9600);
    frame.centre();
    dtpInspDt->setDate(QDate::currentDate());
    SSTabEvalInspAppDetails->setCurrentIndex(0);
    loadAll();
    applyState();
}

frmInspectionDetails::~frmInspectionDetails() = default;

// The bound key is kept in the finder and asked for here whenever it is needed. Code that runs
// later, such as a row delete or a pick list, therefore works on the application bound at that
// moment.
const AppDetailKey& frmInspectionDetails::key() const
{
    return m_finder->key();
}

bool frmInspectionDetails::blnRefFound() const
{
    return m_finder->found();
}

// ---- layout ----------------------------------------------------------------------------------

void frmInspectionDetails::buildHeader(QVBoxLayout* body)
{
    m_finder = new ApplicationFinder(this, {inspectiontext::kTitle, inspectiontext::kNoData,
                                            inspectiontext::kListCaption, inspectiontext::kDiscard});
    FinderLook look;
    look.refLabel = QStringLiteral("Reference No.:");
    look.refTip = QStringLiteral("Enter the Reference No.");
    look.firmTip.clear();
    m_finder->addHeaderRow(body, look);
    m_finder->setList(openApplicationsList(2000));
    // The second hook tells whether there is something to discard: only in entry mode and with
    // changes. The guard does not exist yet at this point; the lambda looks at it when the finder
    // calls, after construction.
    m_finder->setHooks([this] { return search(); }, [this] { return m_guard->isEntering() && isDirty(); });
    // Clearing drops the application's data, including the contractor type that filters the pick
    // lists, empties the four read-only boxes and loads again, so that the tabs do not keep
    // showing the previous application.
    m_finder->setClearing([this] {
        m_app = InspectedApplication();
        for (QLineEdit* e : {txtClassApplied, txtCntrctType, txtSubType, txtCntrctCat})
            e->clear();
        loadAll();
    });
    // The finder made these controls itself. It hands their addresses over here so that the rest
    // of the window can read the reference and set the focus.
    m_finder->handControls(&txtRefNo, &cmdList, &cmdSearch, &txtFirmName);
}

QWidget* frmInspectionDetails::buildMainTab()
{
    auto* tab = new QWidget(this);
    auto* grid = new QGridLayout(tab);

    framAD = frame(QStringLiteral("framAD"), QStringLiteral("Application Details"), tab);
    auto* ad = new QFormLayout(framAD);
    txtCntrctType = textBox(QStringLiteral("txtCntrctType"), QString(), tab);
    txtSubType = textBox(QStringLiteral("txtSubType"), QString(), tab);
    txtCntrctCat = textBox(QStringLiteral("txtCntrctCat"), QString(), tab);
    txtClassApplied = textBox(QStringLiteral("txtClassApplied"), QString(), tab);
    // These four boxes show what the search found and are not part of the inspection: neither the
    // dirty check nor the save reads them.
    for (QLineEdit* e : {txtCntrctType, txtSubType, txtCntrctCat, txtClassApplied})
        e->setReadOnly(true);
    ad->addRow(QStringLiteral("Contractor Type :"), txtCntrctType);
    ad->addRow(QStringLiteral("Sub Type:"), txtSubType);
    ad->addRow(QStringLiteral("Contractor Category :"), txtCntrctCat);
    ad->addRow(QStringLiteral("Class Applied :"), txtClassApplied);

    framITD = frame(QStringLiteral("framITD"), QStringLiteral("Inspection Team Details"), tab);
    auto* itd = new QFormLayout(framITD);
    txtTeamMem1 = textBox(QStringLiteral("txtTeamMem1"),
                          QStringLiteral("Enter the Inspection Team Member(1) Name"), tab);
    txtTeamMem2 = textBox(QStringLiteral("txtTeamMem2"),
                          QStringLiteral("Enter the Inspection Team Member(2) Name"), tab);
    dtpInspDt = makeOptionalDateBox(QStringLiteral("dtpInspDt"), QString(), tab);
    itd->addRow(QStringLiteral("Team Member (i) :"), txtTeamMem1);
    itd->addRow(QStringLiteral("Team Member (ii) :"), txtTeamMem2);
    itd->addRow(QStringLiteral("Date and Time :"), dtpInspDt);

    framATDI =
        frame(QStringLiteral("framATDI"), QStringLiteral("Applicant's Team (During Inspection) :"), tab);
    auto* atdi = new QFormLayout(framATDI);
    txtApplTmName1 = textBox(QStringLiteral("txtApplTmName1"),
                             QStringLiteral("Name of the person(1) present during Inspection"), tab);
    txtApplTmPos1 = textBox(QStringLiteral("txtApplTmPos1"),
                            QStringLiteral("Position of the person(1) present during Inspection"), tab);
    txtApplTmName2 = textBox(QStringLiteral("txtApplTmName2"),
                             QStringLiteral("Name of the person(2) present during Inspection"), tab);
    txtApplTmPos2 = textBox(QStringLiteral("txtApplTmPos2"),
                            QStringLiteral("Position of the person(2) present during Inspection"), tab);
    atdi->addRow(QStringLiteral("&Name(1) :"), txtApplTmName1);
    atdi->addRow(QStringLiteral("&Position :"), txtApplTmPos1);
    atdi->addRow(QStringLiteral("N&ame(2) :"), txtApplTmName2);
    atdi->addRow(QStringLiteral("P&osition :"), txtApplTmPos2);

    framOL = frame(QStringLiteral("framOL"), QStringLiteral("Office Location"), tab);
    auto* ol = new QFormLayout(framOL);
    dcbOLTown = new DataCombo(tab);
    dcbOLTown->setObjectName(QStringLiteral("dcbOLTown"));
    dcbOLTown->setToolTip(QStringLiteral("Choose the Town/Region of the Office Location"));
    // Text may be typed as well as chosen. Only the list entry matching the text gives a town id,
    // so typed text without an entry is caught by the header check.
    dcbOLTown->setEditable(true);
    // No application is bound yet, so this is a first list; the search lists the towns again once
    // the application's category is known.
    listTowns();
    txtOLStreet = textBox(QStringLiteral("txtOLStreet"),
                          QStringLiteral("Enter the Street &Area of the Office Location"), tab);
    txtOLHNo = textBox(QStringLiteral("txtOLHNo"), QStringLiteral("Enter the House No."), tab);
    txtOLDesc = textBox(QStringLiteral("txtOLDesc"), QStringLiteral("Description"), tab);
    txtOLProfOwn =
        textBox(QStringLiteral("txtOLProfOwn"), QStringLiteral("Enter the proof of ownership"), tab);
    ol->addRow(QStringLiteral("&Town(Region) : "), dcbOLTown);
    ol->addRow(QStringLiteral("&Street && Area :"), txtOLStreet);
    ol->addRow(QStringLiteral("House No./Building/Floor :"), txtOLHNo);
    auto* descLabel = new QLabel(QStringLiteral("&Description : "), tab);
    descLabel->setToolTip(QStringLiteral("e.g. Door, sign, Neighbourhood, etc."));
    // The label is made by hand to carry a tooltip. A form layout links a label to its field only
    // when it creates the label itself, so without this the shortcut letter would not reach the
    // box.
    descLabel->setBuddy(txtOLDesc);
    ol->addRow(descLabel, txtOLDesc);
    ol->addRow(QStringLiteral("P&roof of Ownership :"), txtOLProfOwn);

    grid->addWidget(framAD, 0, 0);
    grid->addWidget(framITD, 1, 0);
    grid->addWidget(framATDI, 0, 1);
    grid->addWidget(framOL, 1, 1);
    grid->setRowStretch(2, 1);
    return tab;
}

QWidget* frmInspectionDetails::buildOfficeTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    frInspectionOffice = frame(QStringLiteral("frInspectionOffice"),
                               QStringLiteral("Office && Service Facility Details"), tab);
    auto* officeBox = new QVBoxLayout(frInspectionOffice);
    office =
        new DetailGridSection(cnVEK(), DetailTable::Office, inspectionGridName(InspectionGrid::Office), tab);
    office->view()->setToolTip(QStringLiteral("Office & Service Details"));
    officeBox->addWidget(office->view());
    frLocationOIWS = frame(QStringLiteral("frLocationOIWS"), QStringLiteral("&Workshop Location"), tab);
    auto* ws = new QFormLayout(frLocationOIWS);
    txtLocAddrL1 = textBox(QStringLiteral("txtLocAddrL1"),
                           QStringLiteral("Enter the Address of the WorkShop Location"), tab);
    txtLocAddrL2 = textBox(QStringLiteral("txtLocAddrL2"),
                           QStringLiteral("Enter the Address of Workshop Location"), tab);
    txtLocProofOwn =
        textBox(QStringLiteral("txtLocProofOwn"), QStringLiteral("Enter the Proof of Ownership"), tab);
    txtOtherInfo = new QPlainTextEdit(tab);
    txtOtherInfo->setObjectName(QStringLiteral("txtOtherInfo"));
    txtOtherInfo->setToolTip(QStringLiteral("Enter the Other Informations"));
    // Tab moves on to the next control instead of being typed into the text.
    txtOtherInfo->setTabChangesFocus(true);
    txtOtherInfo->setMaximumHeight(70);
    ws->addRow(QStringLiteral("Address&1 :"), txtLocAddrL1);
    ws->addRow(QStringLiteral("Address&2 : "), txtLocAddrL2);
    ws->addRow(QStringLiteral("&Proof of Ownership:"), txtLocProofOwn);
    ws->addRow(QStringLiteral("&Other Info. : "), txtOtherInfo);
    layout->addWidget(frInspectionOffice, 1);
    layout->addWidget(frLocationOIWS);
    return tab;
}

QWidget* frmInspectionDetails::buildStaffTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    staff =
        new DetailGridSection(cnVEK(), DetailTable::Staff, inspectionGridName(InspectionGrid::Staff), tab);
    staff->view()->setToolTip(QStringLiteral("Personnel Assessment Details"));
    layout->addWidget(staff->view());
    txtHidden = textBox(QStringLiteral("txtHidden"), QString(), tab);
    txtHidden->hide();
    return tab;
}

QWidget* frmInspectionDetails::buildEquipmentTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    // Both grids of this tab work on the equipment table. Their queries keep them apart: the
    // safety-gear items are one criteria group and the equipment grid shows the others.
    equipment = new DetailGridSection(cnVEK(), DetailTable::Equipment,
                                      inspectionGridName(InspectionGrid::Equipment), tab);
    safetyGear = new DetailGridSection(cnVEK(), DetailTable::Equipment,
                                       inspectionGridName(InspectionGrid::SafetyGear), tab);
    for (DetailGridSection* s : {equipment, safetyGear}) {
        s->view()->setToolTip(QStringLiteral("Equipment Inspection Details"));
        layout->addWidget(s->view(), 1);
    }
    return tab;
}

QWidget* frmInspectionDetails::buildProjectTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    // Unlike the other four grids this one is not a DetailGridSection. Its model and its recordset
    // are separate members, so loading, cancelling and gathering changes are written out for it in
    // their own places.
    projectModel = new EditableDetailGrid(this);
    dgdFirmExp = new DetailGridView(tab);
    dgdFirmExp->setObjectName(inspectionGridName(InspectionGrid::Projects));
    dgdFirmExp->setToolTip(QStringLiteral("Project Inspection Details"));
    dgdFirmExp->setDetailModel(projectModel);
    layout->addWidget(dgdFirmExp);
    return tab;
}

void frmInspectionDetails::buildCommandBar(FormFrame& frame)
{
    FormFrame::BarLook look;
    look.panelName = QStringLiteral("Picture2");
    QList<Command> commands = recordCommands(QStringLiteral("Click to DELETE current record"));
    commands << Command{QStringLiteral("cmdGenerate"), QStringLiteral("&Board   Paper"),
                        QStringLiteral("Click to Generate the Board Paper")}
             << Command{QStringLiteral("cmdCheckListEntry"), QStringLiteral("Check&List Entry"),
                        QStringLiteral("Click to Generate the Checklist Entry")};
    // The addresses stand in the same order as the commands: the five record buttons first, then
    // the two added above. The connections below need the buttons, so they follow this call.
    frame.addCommandBar(
        commands, look,
        {&cmdNew, &cmdEdit, &cmdDelete, &cmdSave, &cmdCancel, &cmdGenerate, &cmdCheckListEntry});
    Picture2 = frame.commandPanel();
    connect(cmdNew, &QPushButton::clicked, this, &frmInspectionDetails::cmdNew_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmInspectionDetails::cmdEdit_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmInspectionDetails::cmdDelete_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmInspectionDetails::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmInspectionDetails::cmdCancel_Click);
    connect(cmdGenerate, &QPushButton::clicked, this, &frmInspectionDetails::cmdGenerate_Click);
    connect(cmdCheckListEntry, &QPushButton::clicked, this, &frmInspectionDetails::cmdCheckListEntry_Click);
}

void frmInspectionDetails::buildGuard()
{
    // The guard receives four things from the window: the dirty test, the checks, the write and an
    // empty last entry. It calls them itself, so a save should go through the guard and not
    // straight to saveAll.
    m_guard = makeRecordGuard(this, {cmdNew, cmdEdit, cmdDelete, cmdSave, cmdCancel}, inspectiontext::kTitle,
                              {[this] { return isDirty(); },
                               [this] {
                                   // The checks stop at the first refusal, so the user gets one
                                   // message, with the focus at its place. They run in the order
                                   // header, workshop, projects, other grids.
                                   return ValidateInspectionHeader() && ValidateWorkshopLocation() &&
                                          CheckProjectInspection() && checkGridRows();
                               },
                               [this] { return saveAll(); },
                               {}});
    m_guard->setKeyPreview(EditGuard::EnterKey::Down, true);
    // Reading again (after a save or a delete another user's save refused) is what Cancel does,
    // in any mode.
    m_guard->setReload([this] { cmdCancel_Click(); });
    // Every change of mode, whoever causes it, brings the frames in line.
    connect(m_guard, &EditGuard::modeChanged, this, [this] { applyState(); });
}

// ---- the grids -------------------------------------------------------------------------------

void frmInspectionDetails::configureGrids()
{
    // The grids ask for the mode each time instead of being told, so a change of mode needs no
    // message to them.
    const auto mode = [this] { return m_guard->mode(); };
    const auto report = [](const DbError& e) { ShowDbError(e); };
    // Read when a list is opened. The contractor type changes with each search, and a value taken
    // here would stay empty.
    const auto typeId = [this] { return m_app.contractorTypeId; };
    gridMenu = new GridMenu(this);
    gridMenu->setNames(QStringLiteral("Gird"), QStringLiteral("mnuDelete"));

    office->model()->setDetailColumns(
        {pick("vCritDetlDesc", "Equipment", 2200, "nCritGrpDtlID", true), hidden("nCritGrpDtlID"),
         col("nSize", "Size", 900, true), col("nRooms", "Rooms", 900, true),
         col("nActualSize", "ActualSize (sq.m)", 1500), col("nActualRooms", "ActualRooms", 1300),
         col("vEqpcond", "Equipment Condition (G/B)", 2200)});
    // The bound values are the criteria group and the contractor type. Each grid has its own
    // group: 39 for office items, 34 for positions, 35 for equipment and 37 for safety gear.
    office->model()->setPicker(QStringLiteral("vCritDetlDesc"),
                               listPicker(InspectionStore::itemListQuery(), QStringLiteral("Detail"),
                                          QStringLiteral("Name"), 2500, [typeId] {
                                              return QVariantList{39, typeId()};
                                          }));
    // Name and position are declared by the applicant and locked on stored rows. The confirmed
    // qualification is found by the inspection, so its list stays available there.
    staff->model()->setDetailColumns(
        {hidden("npSno"), col("vStaffName", "Name", 1600, true), hidden("nfkPosition"),
         pick("vCritDetlDesc", "Position", 1500, "nfkPosition", true), hidden("nConfQlfId"),
         pick("vProf_Qualify_Name", "Confirmed Qualification", 1800, "nConfQlfId", false),
         col("vEmpProof", "Proof of Employment", 1500), col("vPresDep", "Present Deployment", 1500),
         col("vSP", "Seen Proof (Y/N)", 1000), col("vWP", "Work Permit(V/NV) (Y/N)", 1300),
         col("cWPSO", "Work Permit(SO) (Y/N)", 1300), col("vWPNo", "Work Permit No.", 1200),
         col("vRegProof", "Proof of Registration", 1500), col("vRemarks", "Remarks", 1500)});
    staff->model()->setPicker(QStringLiteral("vCritDetlDesc"),
                              listPicker(InspectionStore::itemListQuery(), QStringLiteral("Staff"),
                                         QStringLiteral("Position"), 2500, [typeId] {
                                             return QVariantList{34, typeId()};
                                         }));
    staff->model()->setPicker(QStringLiteral("vProf_Qualify_Name"),
                              listPicker(InspectionStore::qualificationListQuery(),
                                         QStringLiteral("Qualification"), QStringLiteral("Name"), 2500,
                                         [] { return QVariantList(); }));
    // This list serves both equipment grids; the safety-gear grid takes a copy and hides what it
    // does not ask for.
    const QList<Column> equipmentColumns = {
        hidden("npSNo"),
        hidden("nCritGrpDtlID"),
        pick("vCritDetlDesc", "Name of Equipment", 1800, "nCritGrpDtlID", true),
        col("vEqpType", "Type of Equipment", 1400, true),
        col("vEqpModel", "Make", 1100, true),
        col("vEqpregNo", "Registration No.", 1300, true),
        col("nActualQty", "ActualQty", 900),
        col("vEqpCond", "Equipment Condition(G/B)", 1400),
        col("cSeen", "Seen Physically (Y/N)", 1300),
        col("cOrigCard", "Original Card Produced (Y/N)", 1500),
        col("cVerified", "Verified (Y/N)", 1000),
        col("nEqpActage", "Actual Age (Years)", 1100),
        col("nEqpEstage", "Estimated Age (Years)", 1200),
        col("cWorkGrd", "(W)orking / (G)rounded", 1300),
        col("vRemarks", "Remarks", 1500)};
    equipment->model()->setDetailColumns(equipmentColumns);
    QList<Column> gearColumns = equipmentColumns;
    // Four columns stay visible for safety gear: the name, the actual quantity, the actual age and
    // the remarks. The name and the age get other captions. A field such as cSeen falls through to
    // the last branch and is hidden, but stays in the row, where the follower below can fill it.
    for (Column& c : gearColumns) {
        const QString f = c.field;
        if (f == QLatin1String("vCritDetlDesc"))
            c.caption = QStringLiteral("Name of Safety Gear");
        else if (f == QLatin1String("nEqpActage"))
            c.caption = QStringLiteral("Actual Age(Years)");
        else if (f != QLatin1String("nActualQty") && f != QLatin1String("vRemarks"))
            c.hidden = true;
    }
    safetyGear->model()->setDetailColumns(gearColumns);
    equipment->model()->setPicker(QStringLiteral("vCritDetlDesc"),
                                  listPicker(InspectionStore::itemListQuery(), QStringLiteral("Detail"),
                                             QStringLiteral("Name"), 2500, [typeId] {
                                                 return QVariantList{35, typeId()};
                                             }));
    safetyGear->model()->setPicker(QStringLiteral("vCritDetlDesc"),
                                   listPicker(InspectionStore::itemListQuery(), QStringLiteral("Safety Gear"),
                                              QStringLiteral("Name"), 2500, [typeId] {
                                                  return QVariantList{37, typeId()};
                                              }));
    // The user cannot reach the hidden columns of safety gear, so a change of the actual age fills
    // them with the fixed values from safetyGearStamps. Changes of other cells leave them alone.
    safetyGear->model()->setCellFollower([this](int row, const QString& field) {
        if (field.compare(QLatin1String("nEqpActage"), Qt::CaseInsensitive) != 0)
            return;
        Recordset* rs = safetyGear->recordset();
        for (const auto& [f, v] : safetyGearStamps())
            rs->setValueAt(row, rs->fieldIndex(f), v);
    });

    const QList<std::pair<DetailGridSection*, InspectionGrid>> sections = {
        {office, InspectionGrid::Office},
        {staff, InspectionGrid::Staff},
        {equipment, InspectionGrid::Equipment},
        {safetyGear, InspectionGrid::SafetyGear}};
    for (const auto& [s, g] : sections) {
        const InspectionGrid grid = g;
        lockDeclaredCells(s->model());
        s->setExtraQuery(InspectionStore::gridQuery(grid));
        s->setKeySource(m_finder->keySource());
        s->model()->setModeSource(mode);
        s->model()->setErrorReporter(report);
        s->model()->setCellRule(cellRule(grid));
        // Rows are not checked while the user moves about in the grid. Whether a row is complete
        // is decided by checkGridRows, before the save.
        s->view()->setCheckOnRowChange(false);
        s->view()->setCheckOnLeaving(false);
        s->view()->setWidenToCaptions(true);
        EditableDetailGrid::Policy policy;
        if (grid == InspectionGrid::Staff)
            policy.buttonOutsideEntry = Refusal{};
        s->model()->setPolicy(policy);
        // The row goes only while it is stored as the grid read it.
        DetailGridSection* section = s;
        // The key is asked for when the row is deleted. The row as the grid read it goes along, so
        // the store can refuse when another user has changed it meanwhile.
        s->model()->setDeleter([this, grid, section](int row, const QVariant& rowKey, DbError* e) {
            return m_store.deleteRow(grid, key(), rowKey, e, section->rowAsRead(row));
        });
        gridMenu->attach(s->view(), s->view()->objectName());
    }
    // An office row is identified by its item, and the store deletes it by that value, not by a
    // serial.
    office->model()->setKeyField(QStringLiteral("nCritGrpDtlID"));

    projectModel->setDetailColumns(
        {hidden("npSno"), hidden("nfkProjID"), pick("vProjName", "Project Name", 1800, "nfkProjID", true),
         hidden("nLocId"), pick("CountryName", "Location", 1300, "nLocId", true),
         col("vGenWkDes", "General Description of Works", 2200),
         col("vProjStatus", "(C)ompleted/ (O)ngoing", 1300), col("vProjQuality", "Quality", 1200),
         col("vProjQualityCom", "Comment on Quality", 1500), col("vSafCondition", "Safety Condition", 1300),
         col("vClientOpinion", "Opinion of Client", 1500), col("vIntName", "Name of Interviewee", 1500),
         col("vIntPos", "Position of Interviewee", 1500),
         col("vIntOpinion", "Opinion of Interviewee", 1600)});
    // The serial identifies a stored project row for both the delete and the update in a save.
    projectModel->setKeyField(QStringLiteral("npSno"));
    dgdFirmExp->setWidenToCaptions(true);
    lockDeclaredCells(projectModel);
    // A deleted project row goes from the database straight away in a transaction of its own;
    // Cancel does not bring it back.
    projectModel->setDeleteKind(GridModel::DeleteKind::AtOnce);
    projectModel->setDeleter([this](int, const QVariant& serial, DbError* e) {
        return m_store.deleteRow(InspectionGrid::Projects, key(), serial, e);
    });
    projectModel->setModeSource(mode);
    projectModel->setErrorReporter(report);
    projectModel->setCellRule(cellRule(InspectionGrid::Projects));
    EditableDetailGrid::Policy projectPolicy;
    // Asked each time, because the type of application changes with the search. Types without
    // project inspection get the explanation instead of the menu.
    projectPolicy.menuRefusal = [this]() -> std::optional<Refusal> {
        if (isProjectType(key().applTypeId))
            return std::nullopt;
        return Refusal{inspectiontext::kProjectsOnlyUpgrading, inspectiontext::kTitle};
    };
    projectModel->setPolicy(projectPolicy);
    // The list holds the projects this application declared itself, so it is bound to the full
    // key, with the application type, at the moment it is opened.
    projectModel->setPicker(QStringLiteral("vProjName"),
                            listPicker(InspectionStore::projectListQuery(), QStringLiteral("Project"),
                                       QStringLiteral("Name"), 2500, [this] {
                                           const AppDetailKey& k = key();
                                           return QVariantList{k.locCode, k.ctrId, k.refNo, k.applTypeId};
                                       }));
    projectModel->setPicker(QStringLiteral("CountryName"),
                            listPicker(InspectionStore::countryListQuery(), QStringLiteral("Country"),
                                       QStringLiteral("Name"), 2500));
    gridMenu->attach(dgdFirmExp, dgdFirmExp->objectName(),
                     [this] { return key().applTypeId == appltype::kUpgrading; });
}

// Opens the grids for entry or ends it. The project grid is opened only when the application's
// type has project inspection and rows are loaded, so this must run after the load. Ending entry
// is unconditional for all five grids.
void frmInspectionDetails::enterGrids(bool entering)
{
    for (DetailGridSection* s : {office, staff, equipment, safetyGear}) {
        if (entering)
            s->model()->enterEditing();
        else
            s->model()->endEntry();
    }
    if (entering && hasProjects())
        projectModel->enterEditing();
    else if (!entering)
        projectModel->endEntry();
}

bool frmInspectionDetails::hasProjects() const
{
    return isProjectType(key().applTypeId) && m_projects->recordCount() > 0;
}

// ---- the search and the loads ----------------------------------------------------------------

void frmInspectionDetails::ListOpenApplications()
{
    m_finder->pickAndSearch();
}

void frmInspectionDetails::cmdSearch_Click()
{
    m_finder->searchClicked();
}

// Looks up the typed reference and, when it is found, binds and shows the application. It returns
// false when nothing new was bound; the callers that start an entry then leave the mode as it is.
bool frmInspectionDetails::search()
{
    DbError e;
    const std::optional<InspectionSearch> found = m_store.search(txtRefNo->text(), gstrLocCode, &e);
    // The store gives no result only on an error. The finder then shows the application that is
    // still bound, since the tabs still hold its data.
    if (e || !found) {
        ShowDbError(e);
        m_finder->showBound();
        return false;
    }
    // Not found and not qualified are answers, not errors. When the store names the director who
    // was found not qualified, the message names him too; otherwise the general text is used. Both
    // of these add the guidance on how to proceed.
    if (found->outcome != InspectionSearch::Outcome::Found) {
        if (found->outcome == InspectionSearch::Outcome::NotFound)
            MsgBox(inspectiontext::kNotFound, vb::OKOnly | vb::Critical, inspectiontext::kTitle);
        else if (found->directorNamed)
            MsgBox(inspectiontext::withTechDirGuidance(inspectiontext::techDirNamed(
                       found->directorFirst, found->directorMiddle, found->directorLast)),
                   vb::OKOnly | vb::Critical, inspectiontext::kTitle);
        else
            MsgBox(inspectiontext::withTechDirGuidance(inspectiontext::kTechDirNotMet),
                   vb::OKOnly | vb::Critical, inspectiontext::kTitle);
        // The box names the application the tabs show.
        m_finder->refused();
        txtRefNo->setFocus();
        return false;
    }
    m_app = found->application;
    // The key must be bound before the loads below, because they ask the finder for it.
    m_finder->bind(m_app.key);
    txtFirmName->setText(m_app.firmName);
    txtClassApplied->setText(m_app.classApplied);
    txtCntrctType->setText(m_app.type);
    txtSubType->setText(m_app.subType);
    txtCntrctCat->setText(m_app.category);
    // Listed again before the header is loaded: the category decides which country's towns lead
    // the list, and the header's town can only be selected in a list that is already filled.
    listTowns();
    loadAll();
    m_finder->setFound(true);
    // After the loads, because the project grid is opened according to the rows just read. The
    // current mode is passed on, so a search during entry leaves the grids open.
    enterGrids(m_guard->isEntering());
    applyState();
    return true;
}

// Reads everything shown for the bound key and renews what the store remembers as read, which
// later saves and deletes compare with. A part that fails is reported and the others are still
// loaded.
void frmInspectionDetails::loadAll()
{
    LoadInspectionHeader();
    // The figures a delete empties are read before the grids: a save between the two is refused.
    DbError figures;
    if (!m_store.loadFigures(key(), &figures))
        ShowDbError(figures);
    LoadOfficeInspection();
    DbError e;
    for (DetailGridSection* s : {staff, equipment, safetyGear}) {
        if (!s->load(key(), &e))
            ShowDbError(e);
    }
    LoadProjectInspection();
}

void frmInspectionDetails::LoadInspectionHeader()
{
    DbError e;
    // Without a bound application nothing is read and the header is shown empty.
    const std::optional<InspectionHeader> header =
        key().isValid() ? m_store.loadHeader(key(), &e) : std::nullopt;
    if (e)
        ShowDbError(e);
    showHeader(header);
}

void frmInspectionDetails::LoadOfficeInspection()
{
    DbError e;
    // The office rows and the workshop share a tab but are read separately; a failure of the first
    // does not keep the second from being read.
    if (!office->load(key(), &e))
        ShowDbError(e);
    const std::optional<WorkshopLocation> workshop =
        key().isValid() ? m_store.loadWorkshop(key(), &e) : std::nullopt;
    if (e)
        ShowDbError(e);
    showWorkshop(workshop);
}

void frmInspectionDetails::LoadProjectInspection()
{
    QString sql;
    QVariantList values;
    AppDetailKey shown = key();
    // For types without project inspection the query runs with an empty key. The recordset is
    // opened all the same, so the grid and the code that counts its rows have one to work with,
    // and rows of the previous application go.
    if (!isProjectType(shown.applTypeId))
        shown = AppDetailKey();
    InspectionStore::projectQuery(shown, &sql, &values);
    DbError e;
    // The rows a save compares are read first: a save between the two reads is refused.
    if (shown.isValid() && !m_store.loadProjects(shown, &e))
        ShowDbError(e);
    // Edits stay in the recordset until they are cancelled or gathered by projectChanges; the
    // store does the writing.
    if (!m_projects->open(sql, values, Recordset::Lock::BatchOptimistic, &e))
        ShowDbError(e);
    // The same recordset object is opened again at each load, so the model needs it only the first
    // time.
    if (projectModel->recordset() != m_projects.get())
        projectModel->setRecordset(m_projects.get());
}

void frmInspectionDetails::listTowns()
{
    // The application's category tells whether the firm is local, which decides the order of the
    // town list.
    DbError e;
    if (!listRegions(dcbOLTown, m_regions.get(), isLocalCategory(m_app.categoryId), &e))
        ShowDbError(e);
}

void frmInspectionDetails::showHeader(const std::optional<InspectionHeader>& loaded)
{
    // A load without a row resets every control of the header: nothing of the last one stays.
    const InspectionHeader h = loaded.value_or(InspectionHeader());
    txtTeamMem1->setText(h.inspName1);
    txtTeamMem2->setText(h.inspName2);
    txtApplTmName1->setText(h.appName1);
    txtApplTmPos1->setText(h.appDesg1);
    txtApplTmName2->setText(h.appName2);
    txtApplTmPos2->setText(h.appDesg2);
    txtOLStreet->setText(h.street);
    txtOLHNo->setText(h.building);
    txtOLDesc->setText(h.description);
    txtOLProfOwn->setText(h.proofOfOwn);
    // Without a stored date the box proposes today.
    dtpInspDt->setDate(loaded && h.inspDate.isValid() ? h.inspDate : QDate::currentDate());
    dcbOLTown->setBoundValue(h.townId);
    // The box is editable, so text typed earlier could remain with no town selected; it is cleared
    // by hand.
    if (h.townId.isNull())
        dcbOLTown->setEditText(QString());
    // The comparison copy is taken from the controls and not from the loaded record. The controls
    // trim texts and fill in today's date, so a stored "High St " would differ from the box's
    // "High St" and an untouched form would count as changed.
    m_shownHeader = stampHeader();
}

void frmInspectionDetails::showWorkshop(const std::optional<WorkshopLocation>& loaded)
{
    const WorkshopLocation w = loaded.value_or(WorkshopLocation());
    txtLocAddrL1->setText(w.add1);
    txtLocAddrL2->setText(w.add2);
    txtLocProofOwn->setText(w.proof);
    txtOtherInfo->setPlainText(w.otherInfo);
    // Taken from the boxes for the same reason as the header's copy.
    m_shownWorkshop = stampWorkshop();
}

// Reads the header out of the controls, with trimmed texts. It serves the dirty check, the town
// check, the save and the board paper, so all of them see the same values.
InspectionHeader frmInspectionDetails::stampHeader() const
{
    InspectionHeader h;
    h.inspName1 = txtTeamMem1->text().trimmed();
    h.inspName2 = txtTeamMem2->text().trimmed();
    h.appName1 = txtApplTmName1->text().trimmed();
    h.appDesg1 = txtApplTmPos1->text().trimmed();
    h.appName2 = txtApplTmName2->text().trimmed();
    h.appDesg2 = txtApplTmPos2->text().trimmed();
    h.inspDate = dateBoxValue(dtpInspDt);
    // The match covers the whole text but ignores case: " tema" finds the entry "Tema". Without a
    // match the index is -1, the id stays null and the header check refuses it.
    const int town = dcbOLTown->findText(dcbOLTown->currentText().trimmed(), Qt::MatchFixedString);
    h.townId = town >= 0 ? dcbOLTown->itemData(town) : QVariant();
    h.townName = town >= 0 ? dcbOLTown->itemText(town) : QString();
    h.street = txtOLStreet->text().trimmed();
    h.building = txtOLHNo->text().trimmed();
    h.description = txtOLDesc->text().trimmed();
    h.proofOfOwn = txtOLProfOwn->text().trimmed();
    return h;
}

WorkshopLocation frmInspectionDetails::stampWorkshop() const
{
    return {txtLocAddrL1->text().trimmed(), txtLocAddrL2->text().trimmed(), txtLocProofOwn->text().trimmed(),
            txtOtherInfo->toPlainText().trimmed()};
}

// ---- checks ----------------------------------------------------------------------------------

bool frmInspectionDetails::refuse(const QString& text, int tab, QWidget* focus)
{
    // Returns false in every case, so that a check can report and fail in one statement. A
    // negative tab leaves the current one in front. The tab is changed before the focus is set, so
    // that the user sees the box concerned.
    MsgBox(text, vb::OKOnly | vb::Critical, inspectiontext::kTitle);
    if (tab >= 0)
        SSTabEvalInspAppDetails->setCurrentIndex(tab);
    if (focus)
        focus->setFocus();
    return false;
}

bool frmInspectionDetails::ValidateInspectionHeader()
{
    const auto blankBox = [](const QLineEdit* e) { return e->text().trimmed().isEmpty(); };
    const QList<std::pair<QLineEdit*, QString>> first = {{txtTeamMem1, inspectiontext::kTeamMem1},
                                                         {txtTeamMem2, inspectiontext::kTeamMem2},
                                                         {txtApplTmName1, inspectiontext::kApplTmName1},
                                                         {txtApplTmPos1, inspectiontext::kApplTmPos1}};
    // Checked in the order of the list, stopping at the first blank box. A text of blanks only
    // counts as blank.
    for (const auto& [e, text] : first) {
        if (blankBox(e))
            return refuse(text, 0, e);
    }
    // The second person is optional. Blank boxes get "NA", which is then saved like typed text and
    // stays in the box even if a later check refuses the save.
    for (QLineEdit* e : {txtApplTmName2, txtApplTmPos2}) {
        if (blankBox(e))
            e->setText(inspectiontext::kNotApplicable);
    }
    const QList<std::pair<QLineEdit*, QString>> office = {{txtOLStreet, inspectiontext::kStreet},
                                                          {txtOLHNo, inspectiontext::kHouseNo},
                                                          {txtOLDesc, inspectiontext::kDescription},
                                                          {txtOLProfOwn, inspectiontext::kProofOfOwn}};
    for (const auto& [e, text] : office) {
        if (blankBox(e))
            return refuse(text, 0, e);
    }
    if (dcbOLTown->currentText().trimmed().isEmpty())
        return refuse(inspectiontext::kTown, 0, dcbOLTown);
    // Text is present but matches no entry of the list, so there is no town id to store. The blank
    // box was handled just above with its own message.
    if (stampHeader().townId.isNull())
        return refuse(inspectiontext::kFromList, 0, dcbOLTown);
    // The date box can be without a date, which comes back as an invalid date.
    if (!dateBoxValue(dtpInspDt).isValid())
        return refuse(inspectiontext::kInspDate, 0, dtpInspDt);
    return true;
}

// All four workshop texts are required, in the order of the boxes. The refusals open tab 1, where
// the workshop stands below the office grid.
bool frmInspectionDetails::ValidateWorkshopLocation()
{
    const QList<std::pair<QLineEdit*, QString>> boxes = {{txtLocAddrL1, inspectiontext::kAddress1},
                                                         {txtLocAddrL2, inspectiontext::kAddress2},
                                                         {txtLocProofOwn, inspectiontext::kWorkshopProof}};
    for (const auto& [e, text] : boxes) {
        if (e->text().trimmed().isEmpty())
            return refuse(text, 1, e);
    }
    if (txtOtherInfo->toPlainText().trimmed().isEmpty())
        return refuse(inspectiontext::kOtherInfo, 1, txtOtherInfo);
    return true;
}

bool frmInspectionDetails::CheckProjectInspection()
{
    // Other types of application have no project inspection, so there is nothing to require.
    if (!isProjectType(key().applTypeId))
        return true;
    // A value still being typed in a cell is not yet in the recordset; committing it first lets
    // the check see it and the save write it.
    dgdFirmExp->commitEdit();
    for (int row = 0; row < m_projects->recordCount(); ++row) {
        // Rows added in the grid and stored rows are told apart, because the inspection may only
        // fill in part of a stored row and the rule table takes this into account.
        const bool added = projectModel->rowStatus(row) == Recordset::RowStatus::New;
        const auto missing = firstMissingCell(InspectionGrid::Projects, added,
                                              [&](const QString& f) { return m_projects->valueAt(row, f); });
        if (!missing)
            continue;
        // The text marks a missing id. Ids are in hidden columns, so the user gets a general
        // message and the cursor goes to the project name.
        const bool id = missing->message == inspectiontext::kFromList;
        refuse(id ? inspectiontext::kProjectDetails : missing->message, 4, dgdFirmExp);
        // An index below 0 is raised to the first column, so the cursor still lands in the
        // incomplete row.
        dgdFirmExp->setCurrentIndex(projectModel->index(
            row, qMax(0, projectModel->columnOfField(id ? QStringLiteral("vProjName") : missing->field))));
        return false;
    }
    return true;
}

bool frmInspectionDetails::checkGridRows()
{
    // Each grid with the index of its tab. Equipment and safety gear share tab 3.
    const QList<std::tuple<DetailGridSection*, InspectionGrid, int>> grids = {
        {office, InspectionGrid::Office, 1},
        {staff, InspectionGrid::Staff, 2},
        {equipment, InspectionGrid::Equipment, 3},
        {safetyGear, InspectionGrid::SafetyGear, 3}};
    for (const auto& [s, grid, tab] : grids) {
        // Puts an open cell editor's value into the recordset before the rows are checked and
        // later gathered.
        s->view()->commitEdit();
        const Recordset* rs = s->recordset();
        for (int row = 0; row < rs->recordCount(); ++row) {
            const bool added = s->model()->rowStatus(row) == Recordset::RowStatus::New;
            const auto missing =
                firstMissingCell(grid, added, [rs, row](const QString& f) { return rs->valueAt(row, f); });
            if (!missing)
                continue;
            // An empty id shows at its description.
            QString field = missing->field;
            // Ids are hidden, so the cursor needs a visible cell: a missing nConfQlfId leads to
            // the confirmed qualification, while a missing nfkPosition or nCritGrpDtlID leads to
            // the description.
            if (missing->message == inspectiontext::kFromList)
                field = field.compare(QLatin1String("nConfQlfId"), Qt::CaseInsensitive) == 0
                            ? QStringLiteral("vProf_Qualify_Name")
                            : QStringLiteral("vCritDetlDesc");
            refuse(missing->message, tab, s->view());
            s->view()->setCurrentIndex(s->model()->index(row, qMax(0, s->model()->columnOfField(field))));
            return false;
        }
    }
    return true;
}

// ---- modes, saving and deleting --------------------------------------------------------------

bool frmInspectionDetails::isDirty() const
{
    // Changes in the grids count in any mode. The header and workshop boxes count only during
    // entry, when their frames are enabled, and are compared with the copies taken at the last
    // load.
    for (DetailGridSection* s : {office, staff, equipment, safetyGear}) {
        if (s->hasChanges())
            return true;
    }
    if (m_projects->hasChanges())
        return true;
    return m_guard && m_guard->isEntering() &&
           (!(stampHeader() == m_shownHeader) || !(stampWorkshop() == m_shownWorkshop));
}

// Handles only the frames with boxes of the inspection. The grids follow the mode through their
// mode source and the record buttons belong to the guard.
void frmInspectionDetails::applyState()
{
    const bool entering = m_guard->isEntering();
    for (QGroupBox* f : {framITD, framATDI, framOL, frLocationOIWS})
        f->setEnabled(entering);
}

// New and Edit differ only in the mode they set; the store decides by the key whether the header
// is inserted or updated. The search comes first, so entry starts from rows just read, and a
// refused search leaves the mode unchanged.
void frmInspectionDetails::cmdNew_Click()
{
    if (!search())
        return;
    m_guard->setMode(EditMode::Adding);
    enterGrids(true);
    applyState();
    txtTeamMem1->setFocus();
}

void frmInspectionDetails::cmdEdit_Click()
{
    if (!search())
        return;
    m_guard->setMode(EditMode::Editing);
    // After the mode is set, since the grids ask for it.
    enterGrids(true);
    applyState();
    txtTeamMem1->setFocus();
}

void frmInspectionDetails::cmdCancel_Click()
{
    // The pending grid edits are dropped first, so nothing of them is left when the bound
    // application is read again. The new reading also renews what the store compares with, which
    // is why the guard uses this method after a refused write.
    for (DetailGridSection* s : {office, staff, equipment, safetyGear})
        s->recordset()->cancelBatch();
    m_projects->cancelBatch();
    m_guard->cancel();
    m_finder->searchBound();
    // The search opens or closes the grids by the mode it finds; this closes them in any case.
    enterGrids(false);
    applyState();
}

void frmInspectionDetails::cmdSave_Click()
{
    // A disabled button sends no clicks, but the method can also be called directly, and then
    // there is nothing to save.
    if (!cmdSave->isEnabled())
        return;
    // The guard runs the checks and then saveAll. The success message follows only when both went
    // through.
    if (!m_guard->save())
        return;
    EndInspectionSave();
}

// Gathers the whole inspection and passes it to the store in one call, so that it is written
// completely or not at all. After success everything is loaded again, which also gives the next
// save current rows to compare with and leaves no unsaved changes.
bool frmInspectionDetails::saveAll()
{
    if (!key().isValid())
        return refuse(inspectiontext::kNotFound, -1, txtRefNo);
    InspectionChanges c;
    c.header = stampHeader();
    c.workshop = stampWorkshop();
    const QList<std::pair<DetailGridSection*, QList<DetailRow>*>> grids = {
        {office, &c.office}, {staff, &c.staff}, {equipment, &c.equipment}, {safetyGear, &c.safetyGear}};
    // The changed rows go over with all their fields; the store picks out the columns the
    // inspection owns.
    for (const auto& [s, rows] : grids)
        *rows = s->changes().rows;
    c.projects = projectChanges();
    DbError e;
    QDate statusDate;
    WaitCursor wait;
    // The stamp takes the server's date, so the workstation's clock does not matter. A valid
    // statusDate tells the date refusal from a database error: an inspection on the 10th with a
    // latest status on the 12th writes nothing and returns the 12th, and the date box gets the
    // focus.
    if (!m_store.save(key(), c, DetailStamp{gstrUserId, GetServerDate()}, &e, &statusDate)) {
        if (statusDate.isValid())
            return refuse(inspectiontext::inspectionBeforeStatus(statusDate), 0, dtpInspDt);
        ShowDbError(e);
        return false;
    }
    // The rows read again: rows added in the grids show their serials, and a later save updates them.
    loadAll();
    return true;
}

// Collects only added and changed rows. For types without project inspection the recordset was
// opened with an empty key, so there are none to send.
QList<ProjectInspectionRow> frmInspectionDetails::projectChanges() const
{
    QList<ProjectInspectionRow> out;
    for (int row : projectModel->changedRows()) {
        ProjectInspectionRow p;
        p.state = projectModel->rowStatus(row) == Recordset::RowStatus::New ? DetailRowState::New
                                                                            : DetailRowState::Changed;
        // An empty key converts to 0, the serial the store expects for a row added in the grid;
        // the store then assigns the real one.
        p.serial = projectModel->storedKey(row).toLongLong();
        // Ids are passed on unchanged, so a null stays a null; texts are trimmed, and a null text
        // becomes an empty one.
        const auto v = [&](const char* f) { return m_projects->valueAt(row, QString::fromLatin1(f)); };
        const auto t = [&](const char* f) { return v(f).toString().trimmed(); };
        p.projectId = v("nfkProjID");
        p.countryId = v("nLocId");
        p.genWkDes = t("vGenWkDes");
        p.projStatus = t("vProjStatus");
        p.quality = t("vProjQuality");
        p.qualityCom = t("vProjQualityCom");
        p.safCondition = t("vSafCondition");
        p.clientOpinion = t("vClientOpinion");
        p.intName = t("vIntName");
        p.intPos = t("vIntPos");
        p.intOpinion = t("vIntOpinion");
        out << p;
    }
    return out;
}

void frmInspectionDetails::EndInspectionSave()
{
    // Entry in the grids ends before the message box appears, so the window behind it already
    // shows the finished state.
    enterGrids(false);
    applyState();
    MsgBox(inspectiontext::kSaved, vb::OKOnly | vb::Information);
}

void frmInspectionDetails::cmdDelete_Click()
{
    if (!key().isValid()) {
        txtRefNo->setFocus();
        return;
    }
    DbError e;
    // Asked before the confirmation, so that the user is not asked to confirm a delete of nothing.
    // The error is tested first: a failed read must not be reported as a missing inspection.
    const bool exists = m_store.hasInspection(key(), &e);
    if (e) {
        ShowDbError(e);
        return;
    }
    if (!exists) {
        MsgBox(inspectiontext::kNoRecordsToDelete, vb::OKOnly | vb::Critical);
        return;
    }
    if (MsgBox(inspectiontext::kConfirmDelete, vb::YesNo | vb::Question) != vb::Yes)
        return;
    // Through the guard: a delete refused because another user saved first offers to read again.
    const bool deleted = m_guard->runWrite([&] {
        if (m_store.deleteInspection(key(), &e))
            return true;
        // A foreign-key error means other records refer to the inspection, which is told in plain
        // words; the rest, including a conflict with another user, is shown as a database error.
        if (e.kind == DbErrorKind::ForeignKey)
            MsgBox(inspectiontext::kRelated, vb::OKOnly | vb::Critical);
        else
            ShowDbError(e);
        return false;
    });
    if (!deleted)
        return;
    // The applicant's own office, staff and equipment rows remain, with their inspection columns
    // emptied, so the grids are read again rather than cleared.
    loadAll();
    MsgBox(inspectiontext::kDeleted, vb::OKOnly | vb::Information);
}

void frmInspectionDetails::cmdCheckListEntry_Click()
{
    // Takes the reference as it stands in the box, not the bound key.
    frmCheckListAfterInsp::openFor(txtRefNo->text().trimmed());
}

void frmInspectionDetails::cmdGenerate_Click()
{
    // An enabled Save button means an entry is under way. The board paper is refused until it is
    // saved or cancelled, since it should rest on stored data.
    if (cmdSave->isEnabled()) {
        MsgBox(inspectiontext::kSaveBeforeLetter, vb::OKOnly | vb::Critical, inspectiontext::kTitle);
        return;
    }
    if (!key().isValid()) {
        txtRefNo->setFocus();
        return;
    }
    // The handler is set when the inspection module is registered; without one the button does
    // nothing. The date comes from the box, which outside entry shows the stored date, or today's
    // when none is stored.
    if (const BoardPaperHandler& handler = boardPaperHandler())
        handler(BoardPaperRequest{key(), m_app.classApplied, m_app.type, m_app.subType, m_app.category,
                                  stampHeader().inspDate, this});
}

void frmInspectionDetails::closeEvent(QCloseEvent* event)
{
    // The guard decides whether the window may close; when it says no, ignoring the event keeps
    // the window and its entries.
    if (!m_guard->canClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace vek
