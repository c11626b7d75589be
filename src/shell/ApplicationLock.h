#pragma once

#include "platform/db/Connection.h"

#include <QString>

namespace vek {

namespace referencetext {
// A save refused because the reference it was loaded with no longer names its application.
inline const QString kNoLongerNamed =
    QStringLiteral("The reference number %1 no longer names the application: another user changed or removed "
                   "it meanwhile. Nothing was saved; search for it again.");
// Read again after a refused save: the application (%1, the reference the window had) is now
// under another reference (%2).
inline const QString kNowUnder =
    QStringLiteral("Another user changed the reference number %1 meanwhile: the application is now %2. "
                   "It is shown as stored.");
// Read again after a refused save: the application (%1) is no longer stored.
inline const QString kGoneMeanwhile =
    QStringLiteral("The application %1 is no longer stored: another user removed it meanwhile. What you "
                   "typed was cleared.");
} // namespace referencetext

// A reference as a clerk reads it, the form two references are compared in (foldedKey, KeyRule.h):
// compatibility forms folded, without the blanks at its ends (QString::trimmed:
// dialect::referenceBlanks) and in small letters, as the office server's vek_reference_key gives it.
QString referenceKey(const QString& refNo);
// The named lock of a reference, which a rename takes on the reference it leaves and on the one it
// takes (the office server's check of a rename takes the same): "refno:" and its key.
QString referenceLockName(const QString& refNo);

// An application as a save of its rows names it: its location, its contractor, the reference the
// window loaded, and its serial within the contractor (0 where the window binds the application by
// its location, contractor and reference alone).
struct LoadedApplication
{
    QString locCode;
    qint64 ctrId = 0;
    qint64 regProcId = 0;
    QString refNo;
};

// Whether the application a save writes rows for still carries the reference the window loaded.
// In the caller's transaction it locks the application's row (every application of the location and
// contractor carrying the reference, when the serial is not known) and reads it again: a rename of the
// reference locks that row first, so one that came before has landed and one that comes after waits
// until the caller's transaction ends, and its carry then finds the caller's rows. False when the
// application is gone or carries another reference now (a Conflict naming the reference:
// referencetext::kNoLongerNamed), or on a database error; the caller then writes nothing. Refused
// outside a transaction.
bool lockApplicationReference(Connection& connection, const LoadedApplication& app, DbError* error = nullptr);

} // namespace vek
