#include "frmPerBioDataStaff.h"
#include "frmPersonalBioData.h"
#include "shell/WindowRegistry.h"

namespace vek {

// Makes the biodata windows known to the main window by their class names.
void registerBiodata()
{
    registerWindow(QStringLiteral("frmPersonalBioData"), [] { return new frmPersonalBioData; });
    registerWindow(QStringLiteral("frmPerBioDataStaff"), [] { return new frmPerBioDataStaff; });
}

} // namespace vek
