/*
 * Picks the calling window's own message for a refused write by the kind of error, and falls back
 * to ShowDbError() when it has none.
 */
#include "MasterShared.h"

#include "platform/ui/MsgBox.h"
#include "shell/ComMod.h"

namespace vek {

bool showSaveError(const DbError& error, const SaveErrorTexts& texts)
{
    QString message;
    QString title;
    switch (error.kind) {
    case DbErrorKind::ForeignKey:
        message = texts.relatedRecords;
        break;
    case DbErrorKind::NotNull:
        message = texts.cannotBeBlank;
        break;
    case DbErrorKind::DuplicateKey:
        message = texts.duplicate;
        title = texts.duplicateTitle;
        break;
    default:
        break;
    }
    // Reached both by kinds without a case above and by texts left empty.
    if (message.isEmpty()) {
        ShowDbError(error);
        return false;
    }
    MsgBox(message, vb::Critical, title);
    return true;
}

} // namespace vek
