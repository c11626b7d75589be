#include "ReportControl.h"

#include "VEKDatEnv.h"

#include <QCoreApplication>

namespace vek {

crptVekReg& mainReportControl()
{
    static crptVekReg* control = new crptVekReg(cnVEK(), qApp);
    return *control;
}

} // namespace vek
