#include "frmMBSub.h"
#include "frmMgmtBoardApproval.h"
#include "shell/WindowRegistry.h"

namespace vek {

// Makes the board windows known to the main window by their class names.
void registerBoard()
{
    registerWindow(QStringLiteral("frmMBSub"), [] { return new frmMBSub; });
    registerWindow(QStringLiteral("frmMgmtBoardApproval"), [] { return new frmMgmtBoardApproval; });
}

} // namespace vek
