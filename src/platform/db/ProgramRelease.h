#pragma once

namespace vek {

// The release of the programs this source builds (vekreg, vekreg-admin, vekgen). A database
// records the oldest release that may use it (its mark, raised by a migration whose rules an
// earlier release's programs would break: "UPDATE vek_oldest_release SET release_no = N WHERE
// release_no < N;") and the release that applied each migration; a program of an earlier release
// than the mark, or one that meets a migration it does not know, refuses the database. Every session
// on a server states this release as it opens (Connection), and the server refuses the writes of a
// session that states an earlier release than the mark, or none.
inline constexpr int kProgramRelease = 3;

} // namespace vek
