#pragma once

// Behaviour that the editing windows of the reference data share.

#include "platform/db/DbError.h"

#include <QString>

namespace vek {

// A window's own messages for a save or delete the database refused; an empty text leaves that
// refusal to the general error message.
struct SaveErrorTexts
{
    QString relatedRecords; // ForeignKey
    QString cannotBeBlank;  // NotNull
    QString duplicate;      // DuplicateKey
    QString duplicateTitle;
};

// Shows the window's own message for the refusal and returns true, or shows the general database
// error message and returns false.
bool showSaveError(const DbError& error, const SaveErrorTexts& texts);

} // namespace vek
