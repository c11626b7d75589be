#pragma once

#include "DataGrid.h"
#include "EditableDetailGrid.h"

#include <QMenu>
#include <QPointer>

class QAction;

namespace vek {

// The view of an EditableDetailGrid: a DataGrid that draws a small button in the button cells
// (a click on it, or F4 or Alt+Down in the cell, runs the cell's picker; a letter typed into a
// pick-list cell opens its list searching for it) and, when asked, checks the row the current cell
// leaves and the current row as the focus leaves the grid for another control (new and changed
// rows, through the row rule; not for a control that causes no validation, such as Cancel, nor for
// the window's frame); a refused row stays current and keeps the focus. The right mouse button, as
// it goes down over a row, makes that row current (as the left one does) and asks for the row menu
// (a GridMenu shows it), so the menu acts on the row it was opened over.
class DetailGridView : public DataGrid
{
    Q_OBJECT
public:
    explicit DetailGridView(QWidget* parent = nullptr);

    void setDetailModel(EditableDetailGrid* model);
    EditableDetailGrid* detailModel() const { return m_detail; }
    // Whether the row rule runs for the current row when the focus leaves the grid.
    void setCheckOnLeaving(bool check) { m_checkOnLeaving = check; }
    // Whether the row rule runs for the row the current cell leaves.
    void setCheckOnRowChange(bool check) { m_checkOnRowChange = check; }

    // The button cell of the current cell pressed, as a click on its button does; `typed` starts
    // a pick list's search.
    bool pressCurrentButton(const QString& typed = {});
    // The area of the button of a button cell, in viewport coordinates.
    QRect buttonRect(const QModelIndex& index) const;

signals:
    void rowMenuRequested(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    bool isButtonCell(const QModelIndex& index) const;
    bool runRowCheck(int row);

    EditableDetailGrid* m_detail = nullptr;
    bool m_checkOnLeaving = false;
    bool m_checkOnRowChange = false;
    bool m_checking = false;
    bool m_removing = false;
    bool m_rowRefused = false; // the row check refused the row the current cell left
};

// The object names and captions of a row menu and its two items.
struct GridMenuNames
{
    QString menu = QStringLiteral("mnuGrid");
    QString caption = detailgridtext::kMenuCaption;
    QString add = QStringLiteral("mnuAdd");
    QString addCaption = detailgridtext::kMenuAdd;
    QString del = QStringLiteral("mnuDel");
    QString delCaption = detailgridtext::kMenuDelete;
};

// The row menu `mnuGrid` ("Grid": `mnuAdd` "Add", `mnuDel` "Delete") a window shares between its
// detail grids. The right button on a grid makes that grid the active one (activeGrid() gives the
// name it was attached with), the row under the pointer its current row, and pops the menu up at
// the pointer; Add and Delete act on the active grid's model and its current row.
class GridMenu : public QObject
{
    Q_OBJECT
public:
    explicit GridMenu(QWidget* window, const GridMenuNames& names = GridMenuNames());

    // `shows`, when given, decides at each right click whether the menu comes up for this grid.
    void attach(DetailGridView* grid, const QString& name, std::function<bool()> shows = {});
    // The menu's caption and the object name of its Delete item, where a window names them.
    void setNames(const QString& caption, const QString& deleteName);
    QMenu* menu() const { return mnuGrid; }
    DetailGridView* activeView() const { return m_active; }
    const QString& activeGrid() const { return m_activeName; }
    // Makes a grid the active one, as the right button does (without the menu).
    void activate(DetailGridView* grid);

    QMenu* mnuGrid;
    QAction* mnuAdd;
    QAction* mnuDel;

    void mnuAdd_Click();
    void mnuDel_Click();

private:
    QPointer<DetailGridView> m_active;
    QString m_activeName;
    QHash<DetailGridView*, QString> m_names;
};

} // namespace vek
