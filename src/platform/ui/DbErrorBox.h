#pragma once

#include "platform/db/DbError.h"

#include <QStringList>

namespace vek {

// The one report of a database error, for every window and path: DbError::userText (plain words,
// no code in front), the critical icon and the application title. A text the database cannot take
// (a NUL or half a character pair) is named by the box that holds it, found in the window that has
// the focus; the message speaks of the box, whether the text was to be searched for or saved.
void showDbErrorBox(const DbError& error);

// The text showDbErrorBox shows for `error`.
QString dbErrorBoxText(const DbError& error);

// While one lives (on this thread), showDbErrorBox shows no box for a Conflict: it keeps the text,
// and the holder shows it (an edit guard's Save: one box with its question to read again).
class HeldConflictBox
{
public:
    HeldConflictBox();
    ~HeldConflictBox();
    HeldConflictBox(const HeldConflictBox&) = delete;
    HeldConflictBox& operator=(const HeldConflictBox&) = delete;
    // The texts of the Conflict boxes held, in order (none shown).
    QStringList texts() const;

private:
    HeldConflictBox* m_outer;
    QStringList m_texts;
    friend void showDbErrorBox(const DbError& error);
};

} // namespace vek
