#pragma once

#include "shell/ReportControl.h"

#include <QString>

class QWidget;

namespace vek {

// The window that report dialogs are shown over: the main window when it is loaded, else the
// active window.
QWidget* reportOwner();

} // namespace vek
