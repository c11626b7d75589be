#include "frmTransCtrDet.h"
#include "shell/WindowRegistry.h"

namespace vek {

// Makes the transfer window known to the main window by its class name.
void registerTransfer()
{
    registerWindow(QStringLiteral("frmTransCtrDet"), [] { return new frmTransCtrDet; });
}

} // namespace vek
