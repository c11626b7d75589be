#include "ReportCommon.h"

#include <QApplication>
#include <QMainWindow>

namespace vek {

QWidget* reportOwner()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("MDIVekReg") && qobject_cast<QMainWindow*>(w))
            return w;
    return QApplication::activeWindow();
}

} // namespace vek
