#pragma once

// What the tests of the dialog windows share: statements that seed and inspect tables (a statement
// that fails stops the test; test::sql runs them, as the database's own user where the program is
// signed in as a clerk) and opening a window through the registry, as the main window does.

#include "TestSupport.h"
#include "WindowDriver.h"

#include "shell/VEKDatEnv.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <memory>

namespace vek {
void registerMasters();
}

namespace vek::test::mastersql {

inline void exec(const QString& sql, const QVariantList& values = {})
{
    test::sql(sql, values);
}

inline QVariant scalar(const QString& sql, const QVariantList& values = {})
{
    return test::sql(sql, values);
}

// The number of rows of `table` that match `where`.
inline int countWhere(const QString& table, const QString& where, const QVariantList& values)
{
    return int(
        scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") + where, values)
            .toLongLong());
}

// Opens, shows and activates the window of the reference data registered under `name`; null when
// it is not registered.
template <typename T> std::unique_ptr<T> openWindow(const QString& name)
{
    static const bool registered = [] {
        registerMasters();
        return true;
    }();
    Q_UNUSED(registered);
    return openRegistered<T>(name);
}

} // namespace vek::test::mastersql
