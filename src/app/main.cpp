#include "Registrations.h"
#include "platform/ui/MsgBox.h"
#include "shell/ComMod.h"
#include "shell/VEKDatEnv.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VEK"));
    QApplication::setOrganizationName(QStringLiteral("VEK"));
    QApplication::setApplicationDisplayName(vek::kApplicationTitle);

    registerLibraries();

    vek::DbError error;
    if (!vek::cnVEK().open(&error))
        vek::ShowDbError(error);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("VEK Registration System"));
    window.setCentralWidget(new QMdiArea(&window));
    window.showMaximized();
    return app.exec();
}
