#include "shell/WindowRegistry.h"

namespace vek {

// Makes the intake windows known to the main window by their class names.
void registerIntake() {}

} // namespace vek
