#include "MasterReports.h"
#include "shell/WindowRegistry.h"

namespace vek {

// Makes the report menus known to the main window by their control-array names.
void registerReports()
{
    registerReportMenu(QStringLiteral("mnu_MstRep"), [](int index) { mnu_MstRep_Click(index); });
}

} // namespace vek
