#include "RequirementWindow.h"
#include "frmMinTechQlfDirector.h"
#include "frmTypeClassAmountLimitPerContract.h"
#include "shell/WindowRegistry.h"

namespace vek {

// Makes the class-requirement windows known to the main window by their class names.
void registerRequirements()
{
    registerWindow(QStringLiteral("frmExpReq"), [] { return new frmExpReq; });
    registerWindow(QStringLiteral("frmFinReq"), [] { return new frmFinReq; });
    registerWindow(QStringLiteral("frmTypeClassAmountLimitPerContract"),
                   [] { return new frmTypeClassAmountLimitPerContract; });
    registerWindow(QStringLiteral("frmMinTechQlfDirector"), [] { return new frmMinTechQlfDirector; });
}

} // namespace vek
