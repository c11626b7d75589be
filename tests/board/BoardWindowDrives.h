#pragma once

// The decision window of the Management and the Board driven as a clerk drives it, and its grid read
// as he reads it.

#include "board/frmMgmtBoardApproval.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/FlexGrid.h"
#include "shell/GridEditors.h"

#include <QComboBox>
#include <QString>
#include <QStringList>

namespace vek::test::board {

// Chooses a class and a decision in a row of the decision grid through its editors.
inline void decideRow(frmMgmtBoardApproval& w, int row, const QString& cls, const QString& decision)
{
    w.msfGrid->setCurrentCell(row, 3);
    w.dcb1->setCurrentIndex(w.dcb1->findText(cls));
    CommitCellEditor(w.msfGrid, w.dcb1);
    w.msfGrid->setCurrentCell(row, 4);
    w.cmb1->setCurrentIndex(w.cmb1->findText(decision));
    CommitCellEditor(w.msfGrid, w.cmb1);
}

// The rows of the decision grid as the clerk sees them: name, class, decision and remark.
inline QStringList shownRows(const FlexGrid* grid)
{
    QStringList rows;
    for (int r = 1; r < grid->rows(); ++r)
        rows << QStringList{grid->textMatrix(r, 0), grid->textMatrix(r, 3), grid->textMatrix(r, 4),
                            grid->textMatrix(r, 5)}
                    .join(u'|');
    return rows;
}

} // namespace vek::test::board
