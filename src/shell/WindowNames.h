#pragma once

#include <QStringList>

namespace vek {

// The names of every registered window (in lower case, sorted).
QStringList registeredWindowNames();

} // namespace vek
