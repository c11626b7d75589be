#pragma once

#include <QString>

namespace vek {

// The sign-in values: the signed-in user's location code (written into every cpLocCode column
// and used as the location filter of nearly every query) and user id (written into every
// vfkUserId column). Set once by start-up; read-only for every window.
extern const QString& gstrLocCode;
extern const QString& gstrUserId;

namespace session {
// Start-up copies the session record's values here (exactly, no trimming or case change).
void setSignInValues(const QString& userId, const QString& locationCode);
} // namespace session

} // namespace vek
