#include "BoardPaperClick.h"

#include "BoardPaperSeries.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/WaitCursor.h"
#include "shell/ReportControl.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QWidget>

namespace vek {

void runBoardPaperClick(const BoardPaperRequest& request)
{
    // Report 1 goes to the requesting window's own control; a caller without one prints the whole
    // series on the main window's.
    crptVekReg& main = mainReportControl();
    crptVekReg* own =
        request.owner ? request.owner->findChild<crptVekReg*>(QStringLiteral("crptVekReg")) : nullptr;
    // The previews come up after the messages, in front of the window that asked for them: a
    // message shown over them would bring that window back above them when it closes.
    HeldPreviews previews;
    BoardPaperOutcome outcome;
    bool ok = false;
    {
        WaitCursor wait;
        BoardPaper paper(cnVEK(), own ? own : &main, &main);
        ok = paper.run({request.key.locCode, request.key.ctrId, request.key.regProcId, gstrUserId},
                       crptVekReg::Window, &outcome);
    }
    if (!ok) {
        MsgBox(xtext::boardpaper::kError, vb::OKOnly | vb::Critical, xtext::boardpaper::kTitle);
        return;
    }
    for (const QString& warning : std::as_const(outcome.evaluation.warnings))
        MsgBox(warning, vb::OKOnly | vb::Exclamation, xtext::boardpaper::kTitle);
    if (outcome.evaluation.noClass)
        MsgBox(xtext::boardpaper::noClass(outcome.evaluation.nothingScored, outcome.rec),
               vb::OKOnly | vb::Critical, xtext::boardpaper::kTitle);
    using StatusRow = BoardPaperOutcome::StatusRow;
    if (outcome.statusRow == StatusRow::Backdated)
        MsgBox(xtext::boardpaper::statusBackdated(outcome.statusDate, outcome.latestStatusDate),
               vb::OKOnly | vb::Exclamation, xtext::boardpaper::kTitle);
    else if (outcome.statusRow == StatusRow::NotCurrent)
        MsgBox(xtext::boardpaper::statusNotCurrent(outcome.statusDate, outcome.latestStatusDate),
               vb::OKOnly | vb::Exclamation, xtext::boardpaper::kTitle);
    previews.release();
}

} // namespace vek
