/*
 * Fills the base window's flow with the after-inspection items, their stored answers, the save and
 * the letter. A load clears the grid, lays out the items, writes their group ids into the hidden
 * column and then shows the stored answers over them. Reading the answers also passes m_linesRead
 * to the store, and the later save hands it back, so both work on the same record of what was
 * read.
 */
#include "frmCheckListAfterInsp.h"

#include "platform/ui/FlexGrid.h"
#include "platform/ui/Twips.h"
#include "shell/ComMod.h"
#include "shell/MDIVekReg.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QLineEdit>

namespace vek {

frmCheckListAfterInsp::frmCheckListAfterInsp(QWidget* parent)
    : ChecklistEntryWindow(QStringLiteral("frmCheckListAfterInsp"),
                           QStringLiteral("CheckList Entry - After Inspection"), 10935, 6165, parent)
{
    SetupAfterInspGrid();
    move(twips(45), twips(330));
}

frmCheckListAfterInsp* frmCheckListAfterInsp::openFor(const QString& refNo)
{
    MDIVekReg* main = mainWindow();
    if (!main)
        return nullptr;
    auto* w = qobject_cast<frmCheckListAfterInsp*>(
        main->openWindow(QStringLiteral("frmCheckListAfterInsp"), MDIVekReg::OpenMode::Child));
    if (w)
        w->showFor(refNo);
    return w;
}

void frmCheckListAfterInsp::showFor(const QString& refNo)
{
    if (!isEditing()) {
        txtRefNo->setText(refNo.trimmed());
        cmdSearch_Click();
    }
    show();
    raise();
    activateWindow();
}

void frmCheckListAfterInsp::SetupAfterInspGrid()
{
    buildLower({QStringLiteral("CritGrpId")}, false);
}

bool frmCheckListAfterInsp::LoadAfterInspItems()
{
    answers()->clearRows();
    if (!application())
        return false;
    DbError e;
    const std::optional<QList<ChecklistItem>> items = AfterInspChecklistStore(cnVEK()).items(&e);
    if (!items) {
        ShowDbError(e);
        return false;
    }
    answers()->showItems(*items);
    // Row 0 is the heading, and rows that are not items get no group id here.
    for (int r = 1; r < msfGrid->rows(); ++r)
        if (answers()->isItemRow(r))
            msfGrid->setTextMatrix(r, kGroupColumn, QString::number(answers()->groupId(r)));
    LoadAfterInspAnswers();
    return true;
}

void frmCheckListAfterInsp::LoadAfterInspAnswers()
{
    if (!application())
        return;
    DbError e;
    const QList<ChecklistAnswer> stored =
        AfterInspChecklistStore(cnVEK()).answers(application()->locCode, application()->refNo, &e, &m_linesRead);
    if (e)
        ShowDbError(e);
    answers()->showAnswers(stored);
}

bool frmCheckListAfterInsp::saveLines(DbError* error)
{
    // Here, in scope and in letter the application is dereferenced without a test, so one must
    // have been bound by a successful search first.
    return AfterInspChecklistStore(cnVEK()).save(*application(), answers()->lines(), gstrUserId,
                                                 QDate::currentDate(), error, &m_linesRead);
}

AnswerLineScope frmCheckListAfterInsp::scope() const
{
    return AfterInspChecklistStore::scopeOf(application()->locCode, application()->refNo);
}

LetterRequest frmCheckListAfterInsp::letter() const
{
    return afterInspLetter(*application(), QDate::currentDate());
}

} // namespace vek
