/*
 * Keeps the sign-in values in two private strings; the public const references show whatever
 * setSignInValues last stored.
 */
#include "Session.h"

namespace vek {

namespace {
QString g_locCode;
QString g_userId;
} // namespace

const QString& gstrLocCode = g_locCode;
const QString& gstrUserId = g_userId;

namespace session {
void setSignInValues(const QString& userId, const QString& locationCode)
{
    g_userId = userId;
    g_locCode = locationCode;
}
} // namespace session

} // namespace vek
