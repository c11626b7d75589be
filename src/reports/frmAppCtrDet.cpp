/*
 * Shows what is recorded under one firm's name. cmdList_Click starts the work: the pick list gets
 * txtFirmName to fill, and two loaders then query by that text. A click on an application row
 * takes two ids from its zero-width columns and fetches that row's status history. Headings sit in
 * row 0 and data from row 1, so the column order in the setup methods, the rows from the ctrstatus
 * queries and the column numbers in msfAppSub_Click have to agree.
 */
#include "frmAppCtrDet.h"

#include "ContractorStatus.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WaitCursor.h"
#include "shell/ComMod.h"
#include "shell/VEKDatEnv.h"
#include "shell/clsLOV.h"
#include "shell/frmLOV.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

namespace {

const QString kTitle = QStringLiteral("VEK Registration System");

// A grid column: its heading and its width. Width 0 is used for ids that the code needs but the
// user need not see; the cell text can still be read with textMatrix.
struct Column
{
    const char* header;
    int width;
};

FlexGrid* makeGrid(const char* name, QWidget* parent)
{
    auto* g = new FlexGrid(parent);
    g->setObjectName(QLatin1String(name));
    g->setFixedCols(0);
    g->setSelectionKind(FlexGrid::SelectionKind::ByRow);
    return g;
}

// Leaves the grid with its heading row alone and as many columns as the list gives. Columns are
// numbered from 0 in list order, so inserting one shifts the numbers of those after it, and
// msfAppSub_Click reads columns 6 and 7 by number.
void shapeGrid(FlexGrid* grid, std::initializer_list<Column> columns)
{
    grid->setRows(1);
    grid->setFixedRows(1);
    grid->setCols(int(columns.size()));
    int c = 0;
    for (const Column& col : columns) {
        grid->setTextMatrix(0, c, QLatin1String(col.header));
        grid->setColWidth(c, col.width);
        ++c;
    }
}

// Cutting the grid back to one row drops the old data but keeps the headings; the new rows are
// then appended from row 1. An empty list therefore just clears the grid.
void fillGrid(FlexGrid* grid, const QList<QStringList>& rows)
{
    grid->setRows(1);
    grid->appendRows(rows);
}

QGroupBox* frameAround(const QString& caption, QWidget* inner, QWidget* parent)
{
    auto* f = new QGroupBox(caption, parent);
    auto* l = new QVBoxLayout(f);
    l->addWidget(inner);
    return f;
}

QGroupBox* boldFrame(const char* name, const QString& caption, QWidget* parent)
{
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(QLatin1String(name));
    // The selector carries the object name, so the rule matches this box and not the plain group
    // boxes placed inside it.
    f->setStyleSheet(
        QStringLiteral("QGroupBox#%1 { font-weight: bold; color: #0000c0; }").arg(QLatin1String(name)));
    return f;
}

} // namespace

frmAppCtrDet::frmAppCtrDet(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAppCtrDet"));
    setWindowTitle(QStringLiteral("Application / Contractor Statuses"));
    setFont(formFont());

    auto* nameFrame = new QGroupBox(this);
    auto* nameRow = new QHBoxLayout(nameFrame);
    auto* nameLabel = new QLabel(QStringLiteral("Applicant / Contractor Name :"), nameFrame);
    QFont bold = nameLabel->font();
    bold.setBold(true);
    nameLabel->setFont(bold);
    txtFirmName = new QLineEdit(nameFrame);
    txtFirmName->setObjectName(QStringLiteral("txtFirmName"));
    txtFirmName->setReadOnly(true);
    txtFirmName->setToolTip(QStringLiteral("Name of the Firm"));
    setFieldWidthTwips(txtFirmName, 5670);
    cmdList = new QPushButton(nameFrame);
    cmdList->setObjectName(QStringLiteral("cmdList"));
    cmdList->setIcon(pickListIcon());
    cmdList->setToolTip(QStringLiteral("Click to Select the Reference No."));
    setButtonSize(cmdList, twips(240 + 60, 315));
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(txtFirmName);
    nameRow->addWidget(cmdList);
    nameRow->addStretch(1);

    framApplDet = boldFrame("framApplDet", QStringLiteral("Application Details"), this);
    msfAppSub = makeGrid("msfAppSub", framApplDet);
    msfAppStatus = makeGrid("msfAppStatus", framApplDet);
    auto* applLayout = new QVBoxLayout(framApplDet);
    // The stretch factors act as proportions: 2295 to 3495 gives the submitted list about 40
    // percent of the height and the statuses about 60.
    applLayout->addWidget(frameAround(QStringLiteral("Applications Submitted"), msfAppSub, framApplDet),
                          2295);
    applLayout->addWidget(frameAround(QStringLiteral("Application Statuses"), msfAppStatus, framApplDet),
                          3495);

    framCtrDet = boldFrame("framCtrDet", QStringLiteral("Registration Details"), this);
    msfRegCtr = makeGrid("msfRegCtr", framCtrDet);
    msfRegStatus = makeGrid("msfRegStatus", framCtrDet);
    fraRegStatus = frameAround(QStringLiteral("Registration Statuses"), msfRegStatus, framCtrDet);
    fraRegStatus->setObjectName(QStringLiteral("fraRegStatus"));
    fraRegStatus->setVisible(false);
    msfRegStatus->setRows(1);
    auto* ctrLayout = new QVBoxLayout(framCtrDet);
    ctrLayout->addWidget(frameAround(QStringLiteral("Registered IN"), msfRegCtr, framCtrDet), 4455);
    ctrLayout->addStretch(1795);
    ctrLayout->addWidget(fraRegStatus);

    cmdCancel = new QPushButton(QStringLiteral("C&lose"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Click to CANCEL the record"));
    setButtonSize(cmdCancel, twips(855, 495));

    auto* grids = new QHBoxLayout;
    grids->addWidget(framApplDet);
    grids->addWidget(framCtrDet);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nameFrame);
    layout->addLayout(grids, 1);
    layout->addWidget(cmdCancel, 0, Qt::AlignRight);
    setClientSizeTwips(this, 11640, 8400);
    placeWithinArea(this);
    centreOnScreen(this);

    connect(cmdList, &QPushButton::clicked, this, &frmAppCtrDet::cmdList_Click);
    connect(msfAppSub, &FlexGrid::click, this, &frmAppCtrDet::msfAppSub_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAppCtrDet::cmdCancel_Click);
    SetupApplicationGrids();
    SetupRegistrationsGrid();
}

void frmAppCtrDet::SetupApplicationGrids()
{
    shapeGrid(msfAppSub, {{"SNo.", 500},
                          {"Appl.Type", 1000},
                          {"Ref. No.", 1500},
                          {"Date Recd.", 1000},
                          {"Sub Type", 1000},
                          {"Category", 1000},
                          {"RegProcID", 0},
                          {"CTRID", 0}});
    shapeGrid(msfAppStatus, {{"StatusCode", 0}, {"Status", 2500}, {"Status On", 1000}, {"RegProcId", 0}});
}

void frmAppCtrDet::SetupRegistrationsGrid()
{
    shapeGrid(msfRegCtr, {{"SNo.", 100},
                          {"Appl.Type", 1000},
                          {"Reg. No.", 1500},
                          {"Reg.Date", 1000},
                          {"Sub Type", 1500},
                          {"Category", 1000},
                          {"Active", 1000},
                          {"CtrID", 0}});
}

void frmAppCtrDet::cmdList_Click()
{
    const WaitCursor wait;
    txtFirmName->setFocus();
    DbError e;
    const QString sql = ctrstatus::namesSql();
    // The list is probed first so that an empty one gives a message instead of a blank pick list.
    // The error is tested before the result, so a failed query is not reported as having no data.
    const bool any = LOVHasRows(cnVEK(), sql, {}, &e);
    if (e.isError()) {
        ShowDbError(e);
        return;
    }
    if (!any) {
        MsgBox(QStringLiteral("No Data found"), vb::Critical, kTitle);
        return;
    }
    SetupLOV(sql, QStringLiteral("Select the Contractor"), QString(), QStringLiteral("Name"), 5, 4500, 2, 1);
    ShowLOV(this, txtFirmName);
    // The text of the name field decides what follows: blank stops here and leaves the grids as
    // they are. If an earlier name is still in the field, both grids are loaded again for it.
    if (txtFirmName->text().isEmpty())
        return;
    LoadApplicationsGrid();
    LoadRegistrationsGrid();
}

void frmAppCtrDet::LoadApplicationsGrid()
{
    // The status history belongs to a row of the list being replaced, so it is cleared too.
    // Clearing before the query means that a failure leaves empty grids, not another firm's rows.
    fillGrid(msfAppSub, {});
    fillGrid(msfAppStatus, {});
    QList<QStringList> rows;
    DbError e;
    if (!ctrstatus::applicationsOf(cnVEK(), txtFirmName->text(), &rows, &e)) {
        ShowDbError(e);
        return;
    }
    fillGrid(msfAppSub, rows);
}

void frmAppCtrDet::LoadRegistrationsGrid()
{
    fillGrid(msfRegCtr, {});
    QList<QStringList> rows;
    DbError e;
    if (!ctrstatus::registrationsOf(cnVEK(), txtFirmName->text(), &rows, &e)) {
        ShowDbError(e);
        return;
    }
    fillGrid(msfRegCtr, rows);
}

void frmAppCtrDet::msfAppSub_Click()
{
    fillGrid(msfAppStatus, {});
    const int row = msfAppSub->row();
    // Row 0 holds the headings, so a row number below 1, or a grid without data, ends here with
    // the history cleared.
    if (msfAppSub->rows() <= 1 || row < 1)
        return;
    QList<QStringList> rows;
    DbError e;
    // With row 2 current, the ids come from cells (2, 7) and (2, 6): CTRID goes first, then
    // RegProcID, the reverse of their column order. toLongLong turns a blank or non-numeric cell
    // into 0.
    if (!ctrstatus::statusHistory(cnVEK(), msfAppSub->textMatrix(row, 7).toLongLong(),
                                  msfAppSub->textMatrix(row, 6).toLongLong(), &rows, &e)) {
        ShowDbError(e);
        return;
    }
    fillGrid(msfAppStatus, rows);
}

void frmAppCtrDet::cmdCancel_Click()
{
    close();
}

} // namespace vek
