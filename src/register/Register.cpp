#include "frmChangeInfo.h"
#include "frmDeletionProcess.h"
#include "shell/WindowRegistry.h"

namespace vek {

// Makes the maintenance windows of the register known to the main window by their class names.
void registerRegister()
{
    registerWindow(QStringLiteral("frmChangeInfo"), [] { return new frmChangeInfo; });
    registerWindow(QStringLiteral("frmDeletionProcess"), [] { return new frmDeletionProcess; });
}

} // namespace vek
