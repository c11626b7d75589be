#pragma once

#include "platform/report/crptVekReg.h"

namespace vek {

// The report control of the main window, on cnVEK, which every report menu and window runs on.
crptVekReg& mainReportControl();

} // namespace vek
