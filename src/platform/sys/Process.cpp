/*
 * Splits a command line into program and arguments and starts it detached, so success says nothing
 * of how the program ends.
 */
#include "Process.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace vek {

bool startProgram(const QString& commandLine, QString* error)
{
    QStringList args = QProcess::splitCommand(commandLine);
    if (args.isEmpty()) {
        if (error)
            *error = QStringLiteral("No program named");
        return false;
    }
    const QString program = args.takeFirst();
    // A path is tested as given; a bare name such as "ls" is looked up in PATH.
    const bool found =
        QFileInfo(program).isExecutable() || !QStandardPaths::findExecutable(program).isEmpty();
    if (!found || !QProcess::startDetached(program, args)) {
        if (error)
            *error = QStringLiteral("Cannot start %1").arg(program);
        return false;
    }
    return true;
}

} // namespace vek
