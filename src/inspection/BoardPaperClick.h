#pragma once

#include "BoardPaper.h"

namespace vek {

// The work of the inspection window's Board Paper button once the window has refused a pending
// save: the wait cursor, the evaluation and the series of the bound application (BoardPaper) with
// report 1 on the window's own report control and reports 2 to 4 on the main window's; then the
// scorers' warnings, the no-class message with the reason the paper prints and why the evaluated
// status was not written (or does not stand), and last the previews, in front of the window; or
// "Error Generating the Board Paper" when the run failed and wrote nothing.
// Registered as the window's board-paper handler.
void runBoardPaperClick(const BoardPaperRequest& request);

} // namespace vek
