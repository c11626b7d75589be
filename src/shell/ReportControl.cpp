#include "ReportControl.h"

#include "ComMod.h"
#include "VEKDatEnv.h"

#include <QCoreApplication>
#include <QDateTime>

namespace vek {

crptVekReg& mainReportControl()
{
    static crptVekReg* control = new crptVekReg(cnVEK(), qApp);
    return *control;
}

QString titleFormula()
{
    return QStringLiteral("Title='%1'").arg(kReportTitle);
}

QString dateTimeFormula(const QString& name)
{
    const QDateTime now = GetServerDate();
    return QStringLiteral("%1='%2 ' ").arg(name, now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
}

QString reportTemplatePath(const QString& relative)
{
    return QCoreApplication::applicationDirPath() + relative;
}

} // namespace vek
