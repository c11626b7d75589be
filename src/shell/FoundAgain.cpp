/*
 * Finds a window's application again by location, contractor and serial, then has the window show
 * it or empty itself. The lookup only reads and returns; showApplicationAgain reports errors,
 * calls one of the two callbacks and tells the user about a removal or a new reference.
 */
#include "FoundAgain.h"

#include "ComMod.h"
#include "VEKDatEnv.h"
#include "platform/ui/MsgBox.h"

namespace vek {

std::optional<ApplicationStoredNow> applicationStoredNow(Connection& connection, const LoadedApplication& app,
                                                         DbError* error)
{
    // Without a serial or contractor no query runs and `error` stays untouched, so
    // showApplicationAgain treats the application as gone.
    if (app.regProcId == 0 || app.ctrId == 0)
        return std::nullopt;
    bool found = false;
    DbError e;
    const QVariantList row = connection.firstRowKept(
        QStringLiteral(
            "SELECT vCtrRefNo, npApplTypeId FROM regProcessing WHERE cpLocCode = ? AND npCtrId = ? "
            "AND npRegProcId = ?"),
        {app.locCode.trimmed(), app.ctrId, app.regProcId}, &e, &found);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    if (!found || row.size() < 2)
        return std::nullopt;
    return ApplicationStoredNow{row.at(0).toString().trimmed(), row.at(1).toLongLong()};
}

FoundAgain showApplicationAgain(const LoadedApplication& app, const QString& title,
                                const std::function<bool(const ApplicationStoredNow&)>& show,
                                const std::function<void()>& clear)
{
    // Copied before the callbacks run, since `app` is a reference and a callback that rebinds the
    // window could change it.
    const QString was = app.refNo.trimmed();
    DbError e;
    const std::optional<ApplicationStoredNow> now = applicationStoredNow(cnVEK(), app, &e);
    if (e) {
        ShowDbError(e);
        return FoundAgain::Failed;
    }
    if (!now) {
        // Cleared before the box opens, so the window no longer shows the removed application
        // while the box waits.
        clear();
        MsgBox(referencetext::kGoneMeanwhile.arg(was), vb::OKOnly | vb::Exclamation, title);
        return FoundAgain::Gone;
    }
    if (!show(*now))
        return FoundAgain::Failed;
    // Keys are compared, not texts, so two spellings with the same key count as the same
    // reference.
    if (referenceKey(now->refNo) == referenceKey(was))
        return FoundAgain::Same;
    MsgBox(referencetext::kNowUnder.arg(was, now->refNo), vb::OKOnly | vb::Information, title);
    return FoundAgain::Renamed;
}

} // namespace vek
