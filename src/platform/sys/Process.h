#pragma once

#include <QString>

namespace vek {

// Starts another program from its command line (the program, then its arguments, quoted where
// they hold blanks) and leaves it running on its own. False, with the reason, when it cannot start.
bool startProgram(const QString& commandLine, QString* error = nullptr);

} // namespace vek
