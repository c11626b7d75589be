#include "ReportCommon.h"

#include "shell/ComMod.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>

namespace vek {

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

QWidget* reportOwner()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("MDIVekReg") && qobject_cast<QMainWindow*>(w))
            return w;
    return QApplication::activeWindow();
}

} // namespace vek
