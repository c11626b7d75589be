#include "frmFstRegUpgrdApplicantDetails.h"
#include "shell/WindowRegistry.h"

namespace vek {

// Makes the applicant-details window known to the main window by its class name.
void registerApplicant()
{
    registerWindow(QStringLiteral("frmFstRegUpgrdApplicantDetails"),
                   [] { return new frmFstRegUpgrdApplicantDetails; });
}

} // namespace vek
