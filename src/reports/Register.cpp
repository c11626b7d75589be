/*
 * Connects the reports to the main window by handing over callbacks keyed by name. Registering
 * runs no report and creates no window: a menu callback passes the clicked index to its handler,
 * and a window callback builds a new object on each call.
 */
#include "MasterReports.h"
#include "MisReports.h"
#include "frmAppCtrDet.h"
#include "frmApplQuery.h"
#include "frmQuery.h"
#include "frmReport.h"
#include "platform/report/crptVekReg.h"
#include "shell/ReportControl.h"
#include "shell/WindowRegistry.h"

namespace vek {

// Makes the report menus known to the main window by their control-array names, and the report
// control its member crptVekReg.
void registerReports()
{
    registerReportMenu(QStringLiteral("mnu_MstRep"), [](int index) { mnu_MstRep_Click(index); });
    registerReportMenu(QStringLiteral("mnuRegCtr"), [](int index) { mnuRegCtr_Click(index); });
    registerReportMenu(QStringLiteral("mnu_MISRep"), [](int index) { mnu_MISRep_Click(index); });
    registerReportMenu(QStringLiteral("mnu_MISRep1"), [](int index) { mnu_MISRep1_Click(index); });
    registerReportMenu(QStringLiteral("mnu_MISRep5"), [](int index) { mnu_MISRep5_Click(index); });
    registerReportMenu(QStringLiteral("mnu_MISRep15"), [](int index) { mnu_MISRep15_Click(index); });
    registerWindow(QStringLiteral("frmApplQuery"), [] { return new frmApplQuery; });
    registerWindow(QStringLiteral("frmReport"), [] { return new frmReport; });
    registerWindow(QStringLiteral("frmAppCtrDet"), [] { return new frmAppCtrDet; });
    registerWindow(QStringLiteral("frmQuery"), [] { return new frmQuery; });
    // The control is looked up when the callback runs, not while registering. The pointer is the
    // address of an existing object, so whoever receives it must not delete it.
    registerMainReportControl([] { return &mainReportControl(); });
}

} // namespace vek
