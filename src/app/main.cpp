#include "shell/Main.h"
#include "Registrations.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Help and version are answered before anything starts: no window, no database.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const std::optional<QString> answer = vek::commandLineAnswer(arguments)) {
        std::fputs(answer->toLocal8Bit().constData(), stdout);
        return 0;
    }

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
