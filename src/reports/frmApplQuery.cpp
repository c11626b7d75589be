/*
 * Turns one chosen stage into a refilled work table and a report shown in a window. The
 * constructor puts the options in one exclusive group, and cmdGenerate_Click maps the checked one
 * to an appquery stage. That same value is used for the refill and then for the report request, so
 * the rows and the report agree on the stage.
 */
#include "frmApplQuery.h"

#include "ApplicantQuery.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WaitCursor.h"
#include "shell/ComMod.h"
#include "shell/ReportControl.h"
#include "shell/VEKDatEnv.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <optional>

namespace vek {

frmApplQuery::frmApplQuery(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmApplQuery"));
    setWindowTitle(QString());
    fraQuery = new QGroupBox(applquerytext::kFrame, this);
    fraQuery->setObjectName(QStringLiteral("fraQuery"));
    auto* options = new QVBoxLayout(fraQuery);
    // The group makes the options exclusive. None is checked at the start, so cmdGenerate_Click
    // has to cope with no choice.
    auto* group = new QButtonGroup(this);
    auto option = [&](const char* name, const QString& caption) {
        auto* o = new QRadioButton(caption, fraQuery);
        o->setObjectName(QLatin1String(name));
        group->addButton(o);
        options->addWidget(o);
        return o;
    };
    OptComp = option("OptComp", applquerytext::kComp);
    optBrdPapGen = option("optBrdPapGen", applquerytext::kBrdPapGen);
    OptSubToMgm = option("OptSubToMgm", applquerytext::kSubToMgm);
    OptSubToBrd = option("OptSubToBrd", applquerytext::kSubToBrd);
    OptAppNotReg = option("OptAppNotReg", applquerytext::kAppNotReg);

    cmdGenerate = new QPushButton(applquerytext::kGenerate, this);
    cmdGenerate->setObjectName(QStringLiteral("cmdGenerate"));
    cmdGenerate->setToolTip(applquerytext::kGenerateTip);
    cmdCancel = new QPushButton(applquerytext::kClose, this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(applquerytext::kCloseTip);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdGenerate);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraQuery, 1);
    layout->addLayout(buttons);
    setClientSizeTwips(this, 9015, 4905);
    placeWithinArea(this);
    centreOnScreen(this);
    connect(cmdGenerate, &QPushButton::clicked, this, &frmApplQuery::cmdGenerate_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmApplQuery::cmdCancel_Click);
}

void frmApplQuery::cmdGenerate_Click()
{
    using appquery::Stage;
    // Stays empty when no option is checked, which is a case of its own below.
    std::optional<Stage> stage;
    if (OptComp->isChecked())
        stage = Stage::ChecklistComplete;
    else if (optBrdPapGen->isChecked())
        stage = Stage::BoardPaperGenerated;
    else if (OptSubToMgm->isChecked())
        stage = Stage::SubmittedToManagement;
    else if (OptSubToBrd->isChecked())
        stage = Stage::SubmittedToBoard;
    else if (OptAppNotReg->isChecked())
        stage = Stage::ApprovedNotRegistered;
    DbError error;
    WaitCursor wait;
    // Without a choice the work table is emptied and no report runs; the user sees a message only
    // if the clearing fails.
    if (!stage) {
        if (!appquery::ClearAppQueryRep(cnVEK(), &error))
            ShowDbError(error);
        return;
    }
    // The refill has to come before the report. The || stops at the first failure, so a failed
    // refill skips the report, and the one error object describes whichever step failed.
    if (!appquery::RefillAppQueryRep(cnVEK(), *stage, &error) ||
        !misreports::runRequest(mainReportControl(), appquery::stageRequest(*stage), crptVekReg::Window,
                                &error))
        ShowDbError(error);
}

void frmApplQuery::cmdCancel_Click()
{
    close();
}

} // namespace vek
