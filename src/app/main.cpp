#include "shell/Main.h"
#include "Registrations.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    vek::setUpApplication();

    // Every library makes its windows and reports known before the main window opens.
    registerLibraries();

    if (vek::Main() != vek::StartupResult::Running) {
        vek::EndProgram();
        return 0;
    }
    const int result = app.exec();
    vek::EndProgram();
    return result;
}
