#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

namespace vek {

class Connection;

// Called with every statement that any Connection of the process runs, on the thread that runs it,
// with the connection and the values bound: lets the tests record what the program sends to the
// database, whichever connection sends it. Empty by default; set before the connections are used.
using StatementObserver =
    std::function<void(const Connection& connection, const QString& sql, const QVariantList& values)>;
void setStatementObserver(StatementObserver observer);

} // namespace vek
