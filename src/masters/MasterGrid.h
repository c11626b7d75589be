#pragma once

#include "MasterModel.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

namespace vek {

// The data grid of the code-table windows: a table view over a MasterModel that can end the
// edit of its current cell on request, and that keeps a cell current when its edit was refused.
class MasterGrid : public QTableView
{
    Q_OBJECT
public:
    explicit MasterGrid(QWidget* parent = nullptr);

    void setMasterModel(MasterModel* model);
    MasterModel* masterModel() const { return m_model; }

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

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    class Delegate;
    Delegate* m_delegate = nullptr;
    MasterModel* m_model = nullptr;
};

} // namespace vek
