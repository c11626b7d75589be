#include "frmCriteriaDetails.h"
#include "frmCriteriaMaster.h"
#include "frmIndExp.h"
#include "frmRegCriteriaWeights.h"
#include "shell/WindowRegistry.h"

namespace vek {

// Makes the evaluation-criteria windows known to the main window by their class names.
void registerCriteria()
{
    registerWindow(QStringLiteral("frmCriteriaMaster"), [] { return new frmCriteriaMaster; });
    registerWindow(QStringLiteral("frmCriteriaDetails"), [] { return new frmCriteriaDetails; });
    registerWindow(QStringLiteral("frmIndExp"), [] { return new frmIndExp; });
    registerWindow(QStringLiteral("frmRegCriteriaWeights"), [] { return new frmRegCriteriaWeights; });
}

} // namespace vek
