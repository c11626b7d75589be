#include "MasterReports.h"
#include "platform/report/crptVekReg.h"
#include "shell/ReportControl.h"
#include "shell/WindowRegistry.h"

namespace vek {

// Makes the report menus known to the main window by their control-array names, and the report
// control its member crptVekReg.
void registerReports()
{
    registerReportMenu(QStringLiteral("mnu_MstRep"), [](int index) { mnu_MstRep_Click(index); });
    registerMainReportControl([] { return &mainReportControl(); });
}

} // namespace vek
