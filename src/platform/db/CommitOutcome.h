#pragma once

#include <QString>

namespace vek {

namespace dbtext {
// The error text of a save whose connection was lost during COMMIT (reported as a lost connection):
// the server may have stored it, so the window shows what the database holds before anything is
// saved again.
inline const QString kCommitUnknown = QStringLiteral(
    "The connection to the database was lost while the save was being completed, so the save may have "
    "been stored. The window now shows what the database holds: please check it before saving again.");
} // namespace dbtext

// How many outermost transactions of this thread lost their connection during COMMIT, so that
// whether they were stored is unknown. Counted by Transaction::commit; grows only. A window's save
// flow compares it before and after a save to know that it must read its data again.
int commitsOfUnknownOutcome();

} // namespace vek
