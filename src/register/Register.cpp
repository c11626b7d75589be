#include "StatusEventsWindow.h"
#include "frmChangeInfo.h"
#include "frmDeletionProcess.h"
#include "frmFileMovementReg.h"
#include "frmRegContDet.h"
#include "shell/WindowRegistry.h"

namespace vek {

// Makes the maintenance windows of the register known to the main window by their class names.
void registerRegister()
{
    registerWindow(QStringLiteral("frmChangeInfo"), [] { return new frmChangeInfo; });
    registerWindow(QStringLiteral("frmDeletionProcess"), [] { return new frmDeletionProcess; });
    registerWindow(QStringLiteral("frmCntrctDRS"), [] { return new frmCntrctDRS; });
    registerWindow(QStringLiteral("frmTempRegCtrDel"), [] { return new frmTempRegCtrDel; });
    registerWindow(QStringLiteral("frmFileMovementReg"), [] { return new frmFileMovementReg; });
    registerWindow(QStringLiteral("frmRegContDet"), [] { return new frmRegContDet; });
}

} // namespace vek
