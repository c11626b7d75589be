#include "shell/Main.h"
#include "Registrations.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    vek::setUpApplication();

    // Every library makes its windows and reports known before the main window opens.
    registerLibraries();

    // A start that ended on an error ends the program with a non-zero status.
    if (const vek::StartupResult started = vek::Main(); started != vek::StartupResult::Running) {
        vek::EndProgram();
        return started == vek::StartupResult::Failed ? 1 : 0;
    }
    const int result = app.exec();
    vek::EndProgram();
    return result;
}
