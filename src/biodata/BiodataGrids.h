#pragma once

#include "BiodataStore.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace vek {

class DetailGridView;
class EditableDetailGrid;
class Recordset;
enum class EditMode;
struct Refusal;

// One grid of a biodata window (training or work experience) over an EditableDetailGrid: the
// person's rows with their key and audit columns hidden, the two date cells with the calendar
// button, the cell and row checks, and the row menu's Delete, which deletes a stored row at once
// and that row only. Nothing else is written by the grid: the window's save takes changes() and
// writes them with the person's row in one transaction, then load() reads the rows again.
class BiodataGridPane : public QObject
{
    Q_OBJECT
public:
    // `key` gives the bound person (empty: none); `mode` the window's mode.
    BiodataGridPane(BiodataGrid grid, BiodataStore& store, std::function<std::optional<BiodataKey>()> key,
                    std::function<EditMode()> mode, QWidget* parent);
    ~BiodataGridPane() override;

    BiodataGrid grid() const { return m_grid; }
    DetailGridView* view() const { return m_view; }
    EditableDetailGrid* model() const { return m_model; }

    // Reads the person's rows (pending changes dropped); without a person the grid is empty.
    // False after reporting an error.
    bool load();
    void clear();
    // Edit opens the cells; Cancel and the end of a save close them and drop the new-row line.
    void enterEditing();
    void endEntry();
    // Ends the edit of the current cell; false when its check refused it.
    bool commitEdit();
    // The first new or changed row that its row check refuses, with the refusal; -1 when none.
    int firstRefusedRow(Refusal* refusal) const;
    // Makes a row current and puts the focus in the grid.
    void showRow(int row);
    // The new and changed rows as the save writes them.
    BiodataStore::GridChanges changes() const;
    // The person's stored rows as the grid read them (BiodataStore::gridSql), for a delete of the person.
    SetAsRead rowsAsRead() const;

private:
    BiodataGridRow rowAt(int row) const;

    BiodataGrid m_grid;
    BiodataStore& m_store;
    std::function<std::optional<BiodataKey>()> m_key;
    std::unique_ptr<Recordset> m_rows;
    EditableDetailGrid* m_model = nullptr;
    DetailGridView* m_view = nullptr;
};

} // namespace vek
