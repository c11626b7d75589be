#include "frmCheckListAfterInsp.h"
#include "frmCheckListEntry.h"
#include "frmChecklistGroupDetail.h"
#include "frmReceiveApplForm.h"
#include "shell/WindowRegistry.h"

namespace vek {

// Makes the intake windows known to the main window by their class names.
void registerIntake()
{
    registerWindow(QStringLiteral("frmReceiveApplForm"), [] { return new frmReceiveApplForm; });
    registerWindow(QStringLiteral("frmChecklistGroupDetail"), [] { return new frmChecklistGroupDetail; });
    registerWindow(QStringLiteral("frmCheckListEntry"), [] { return new frmCheckListEntry; });
    registerWindow(QStringLiteral("frmCheckListAfterInsp"), [] { return new frmCheckListAfterInsp; });
}

} // namespace vek
