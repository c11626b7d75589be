#include "BoardPaperClick.h"
#include "frmInspectionDetails.h"
#include "shell/WindowRegistry.h"

namespace vek {

// Makes the inspection window known to the main window by its class name, and the evaluation and
// board papers the work of its Board Paper button.
void registerInspection()
{
    registerWindow(QStringLiteral("frmInspectionDetails"), [] { return new frmInspectionDetails; });
    setBoardPaperHandler(runBoardPaperClick);
}

} // namespace vek
