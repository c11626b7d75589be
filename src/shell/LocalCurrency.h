#pragma once

#include "platform/db/Connection.h"

#include <QString>

namespace vek {

// The abbreviation of the local currency that money columns carry in their captions: the
// Currency_Code of Country_Currency whose Country_Curr_Code is 1 (the lowest code when several
// rows have it), trimmed; empty when there is none (or on an error, which `error` then holds).
QString localCurrencyCode(Connection& connection, DbError* error = nullptr);

} // namespace vek
