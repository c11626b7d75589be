#pragma once

#include "platform/db/DbError.h"

namespace vek {

// The one report of a database error, for every window and path: DbError::userText (plain words,
// no code in front), the critical icon and the application title. A text the database cannot take
// (a NUL or half a character pair) is named by the box that holds it, found in the window that has
// the focus; the message speaks of the box, whether the text was to be searched for or saved.
void showDbErrorBox(const DbError& error);

// The text showDbErrorBox shows for `error`.
QString dbErrorBoxText(const DbError& error);

} // namespace vek
