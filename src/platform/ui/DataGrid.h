#pragma once

#include "GridModel.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

namespace vek {

// The data grid of the program's windows: a table view over a GridModel that can end the edit of
// its current cell on request, keeps a cell current when its edit was refused, and takes its
// hidden columns and column widths (twips) from the model whenever the model is reset.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    using QTableView::edit;

    void setGridModel(GridModel* model);
    GridModel* gridModel() const { return m_model; }

    // The editor of the current cell, when one is open.
    QWidget* openEditor() const;
    // Ends the edit of the current cell: its text goes through the cell check. False when the
    // check refused it (the cell shows its previous text and stays current).
    bool commitEdit();
    // Ends the edit of the current cell and drops what was typed.
    void discardEdit();
    // The next row in the same column becomes current (the edit of the current cell ends first);
    // a refused edit keeps the cell current.
    void moveDown();
    // The current data row; -1 when there is none (an empty grid or the new-row line).
    int currentRecord() const;
    // Shows the model's new-row line and makes it current in `field`'s column (the first shown
    // column when `field` is empty or hidden), so that what is typed next becomes a new row and
    // never changes a stored one. The edit of the current cell ends first; false, with the
    // refused cell current, when its check refused it.
    bool goToNewRow(const QString& field = QString());
    // Makes `row` current in `field`'s column (the first shown column when `field` is empty or
    // hidden) and scrolls it into view.
    void makeCurrentInField(int row, const QString& field);
    // Captions wider than their column break at blanks onto further lines, and the header grows
    // to the lines of its longest caption, so every caption shows whole at the given widths.
    void setWrappedHeader();
    // A column narrower than its caption (with a wrapped header: than the caption's longest word)
    // is widened to it, now and whenever the model is reset, so every caption reads whole.
    void setWidenToCaptions(bool widen);
    // A column the model gives no width is as wide as the values of its first rows need (names,
    // addresses, amounts), up to a typical value's width (kTypicalValueLetters) at the grid's font,
    // now and whenever rows come; a longer value is cut there. Such a column starts at 100 pixels
    // in the proportion of the grid's font (twipsScale) either way.
    void setWidenToValues(bool widen);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // A click on the current cell opens its edit a moment later, once no second click has made it
    // a double-click. A key typed in that moment opens the edit at once, as a double-click does,
    // and goes into it, as a key typed later would: what is typed after a click is never lost.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // An edit the cell check refused ends where it began: the refused cell stays current and
    // selected, and the grid keeps the focus (Tab and Enter do not move on, and the focus does not
    // pass to the next control once the refusal's message box closes).
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // A new font lays the rows and columns out again for it.
    void changeEvent(QEvent* event) override;

private:
    // Sizes the rows and the row marks in proportion to the grid's font (twipsScale).
    void followFont();
    // Makes the refused cell current and selected and gives the grid the focus.
    void holdRefusedCell(const QModelIndex& refused);
    // Hides and sizes the columns as the model says.
    void applyColumns();
    // Widens each shown column whose cells in the rows from `firstRow` to `lastRow` hold keys
    // (references, registration numbers, dates) to the width the longest key of their format
    // needs (KeyText.h); the twips widths stand for every other column.
    void widenKeyColumns(int firstRow, int lastRow);
    static constexpr int kKeySampleRows = 64;

    class Delegate;
    class WrappingHeader;
    Delegate* m_delegate = nullptr;
    GridModel* m_model = nullptr;
    bool m_widenToCaptions = false;
    bool m_widenToValues = false;
    static constexpr int kDefaultColumnTwips = 1500;
    bool m_changingCurrent = false;
};

} // namespace vek
