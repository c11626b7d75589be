#pragma once

// Every window the program registers, opened by name as the main window opens it.

#include "shell/WindowNames.h"
#include "shell/WindowRegistry.h"

#include <QStringList>

namespace vek {
void registerApplicant();
void registerBiodata();
void registerBoard();
void registerCriteria();
void registerInspection();
void registerIntake();
void registerMasters();
void registerRegister();
void registerReports();
void registerRequirements();
void registerTempReg();
void registerTransfer();
} // namespace vek

namespace vek::test {

// Registers the windows of every library once and gives their names.
inline QStringList everyWindowName()
{
    static const bool registered = [] {
        registerMasters();
        registerCriteria();
        registerRequirements();
        registerIntake();
        registerApplicant();
        registerBiodata();
        registerInspection();
        registerBoard();
        registerTempReg();
        registerRegister();
        registerTransfer();
        registerReports();
        return true;
    }();
    Q_UNUSED(registered);
    return registeredWindowNames();
}

} // namespace vek::test
