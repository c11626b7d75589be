#pragma once

#include "ApplicationLock.h"

#include <QString>
#include <functional>
#include <optional>

namespace vek {

// An application as stored now: the reference it carries and its type.
struct ApplicationStoredNow
{
    QString refNo;
    qint64 applTypeId = 0;
};

// The application of `app`'s location, contractor and serial as it is stored now, whatever reference
// it carries; the reference `app` names plays no part, and neither does any other application of the
// contractor, of the location or of the reference. Nullopt when it is gone, when `app` names no
// serial, or on an error (which `error` then holds).
std::optional<ApplicationStoredNow> applicationStoredNow(Connection& connection, const LoadedApplication& app,
                                                         DbError* error = nullptr);

// How a window's bound application was found again.
enum class FoundAgain
{
    Failed,  // a database error (shown), or the window could not show it: nothing changed
    Same,    // shown as stored, under the reference the window had
    Renamed, // shown as stored, under the reference another user gave it meanwhile (told)
    Gone,    // no longer stored: the window was emptied of it (told)
};

// The way back of a window whose save another user's rename or removal of its application refused,
// or that reads its data again after any refusal: the application the window bound (`app`: location,
// contractor, serial and the reference the window had) found again where it is now
// (applicationStoredNow). Stored: `show` binds it under the reference it carries now and shows it as
// stored, whatever was typed dropped (false when it could not); when that reference is not the one the
// window had, a box then says so (referencetext::kNowUnder, information). Gone: `clear` unbinds it and
// empties every control of it, and a box says so (referencetext::kGoneMeanwhile, exclamation). The
// boxes carry `title`. A database error is shown (ShowDbError) and nothing is shown or cleared.
FoundAgain showApplicationAgain(const LoadedApplication& app, const QString& title,
                                const std::function<bool(const ApplicationStoredNow&)>& show,
                                const std::function<void()>& clear);

} // namespace vek
