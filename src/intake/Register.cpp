#include "frmReceiveApplForm.h"
#include "shell/WindowRegistry.h"

namespace vek {

// Makes the intake windows known to the main window by their class names.
void registerIntake()
{
    registerWindow(QStringLiteral("frmReceiveApplForm"), [] { return new frmReceiveApplForm; });
}

} // namespace vek
