#pragma once

#include <functional>

#include <QString>

class QWidget;

namespace vek {

class crptVekReg;

// The main window opens windows and dispatches report menus by name, so that it does not depend
// on the libraries that build them. Each library registers its windows at start-up.

// Creates a new instance of a window, without a parent; the caller decides how to show it.
using WindowFactory = std::function<QWidget*()>;

// Registers the window class `name` (for example "frmCntrctClass"). A later registration of the
// same name replaces the earlier one.
void registerWindow(const QString& name, WindowFactory factory);

// The factory registered for `name`, or an empty function when no library offers that window.
WindowFactory windowFactory(const QString& name);

// Runs the report that a report menu's item `index` stands for.
using ReportMenuHandler = std::function<void(int index)>;

// Registers the handler of the report menu control array `menuName` (for example "mnuRptMaster").
void registerReportMenu(const QString& menuName, ReportMenuHandler handler);

// The handler registered for `menuName`, or an empty function.
ReportMenuHandler reportMenuHandler(const QString& menuName);

// The report control the main window carries as its member crptVekReg, offered by the report
// library; nullptr until one registers it.
void registerMainReportControl(std::function<crptVekReg*()> control);
crptVekReg* registeredReportControl();

} // namespace vek
