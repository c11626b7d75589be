/*
 * Keeps program-wide tables from lower-cased names to window factories and report menu handlers,
 * and one function that yields the report control. Registration has to come before a lookup. A
 * lookup that finds nothing gives an empty function or nullptr.
 */
#include "WindowRegistry.h"
#include "WindowNames.h"

#include <QHash>

namespace vek {

namespace {

// Each value type T has its own table, so a window and a report menu can share a name without
// clashing.
template <typename T> QHash<QString, T>& registry()
{
    static QHash<QString, T> entries;
    return entries;
}

} // namespace

void registerWindow(const QString& name, WindowFactory factory)
{
    registry<WindowFactory>().insert(name.toLower(), std::move(factory));
}

WindowFactory windowFactory(const QString& name)
{
    return registry<WindowFactory>().value(name.toLower());
}

QStringList registeredWindowNames()
{
    QStringList names = registry<WindowFactory>().keys();
    // QHash returns its keys in no fixed order.
    names.sort();
    return names;
}

void registerReportMenu(const QString& menuName, ReportMenuHandler handler)
{
    registry<ReportMenuHandler>().insert(menuName.toLower(), std::move(handler));
}

ReportMenuHandler reportMenuHandler(const QString& menuName)
{
    return registry<ReportMenuHandler>().value(menuName.toLower());
}

namespace {
std::function<crptVekReg*()>& reportControl()
{
    static std::function<crptVekReg*()> control;
    return control;
}
} // namespace

void registerMainReportControl(std::function<crptVekReg*()> control)
{
    reportControl() = std::move(control);
}

crptVekReg* registeredReportControl()
{
    return reportControl() ? reportControl()() : nullptr;
}

} // namespace vek
