#include "frmInspectionDetails.h"
#include "shell/WindowRegistry.h"

namespace vek {

// Makes the inspection window known to the main window by its class name.
void registerInspection()
{
    registerWindow(QStringLiteral("frmInspectionDetails"), [] { return new frmInspectionDetails; });
}

} // namespace vek
