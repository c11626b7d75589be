#include "frmTempRegApplicantDetails.h"
#include "shell/WindowRegistry.h"

namespace vek {

// Makes the temporary-registration window known to the main window by its class name.
void registerTempReg()
{
    registerWindow(QStringLiteral("frmTempRegApplicantDetails"),
                   [] { return new frmTempRegApplicantDetails; });
}

} // namespace vek
