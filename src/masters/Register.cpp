/*
 * Gives the window registry a factory for each reference-data window, under the name of its class.
 * The name is a plain string, so it must be kept equal to the class the lambda creates.
 */
#include "CodeTables.h"
#include "frmAfterInspMaster.h"
#include "frmContractorType.h"
#include "frmRegion.h"
#include "shell/WindowRegistry.h"

namespace vek {

// Makes the reference-data windows known to the main window by their class names.
void registerMasters()
{
    // The lambda creates its window when it is called; registering creates none.
    registerWindow(QStringLiteral("frmCntrctClass"), [] { return new frmCntrctClass; });
    registerWindow(QStringLiteral("frmDocumentMaster"), [] { return new frmDocumentMaster; });
    registerWindow(QStringLiteral("frmAppLType"), [] { return new frmAppLType; });
    registerWindow(QStringLiteral("frmRegStatus"), [] { return new frmRegStatus; });
    registerWindow(QStringLiteral("frmCntctStatus"), [] { return new frmCntctStatus; });
    registerWindow(QStringLiteral("frmCntrctCategory"), [] { return new frmCntrctCategory; });
    registerWindow(QStringLiteral("frmCountryMaster"), [] { return new frmCountryMaster; });
    registerWindow(QStringLiteral("frmQualificationMaster"), [] { return new frmQualificationMaster; });
    registerWindow(QStringLiteral("frmMRegStatus"), [] { return new frmMRegStatus; });
    registerWindow(QStringLiteral("frmAfterInspMaster"), [] { return new frmAfterInspMaster; });
    registerWindow(QStringLiteral("frmRegion"), [] { return new frmRegion; });
    // Adds frmContractorType and frmControl, whose factories are in frmContractorType.cpp.
    registerTypeWindows();
}

} // namespace vek
