#pragma once

#include "Twips.h"

#include <QColor>
#include <QStringList>
#include <QTableView>
#include <QVariant>
#include <array>
#include <functional>

namespace vek {

class FlexGridModel;

// The flex grid: a read-only grid of text cells addressed by row and column, as the windows fill
// it in code. Editing happens in editors placed over a cell (shell/GridEditors.h), never in the
// grid itself.
//
// Coordinates count the fixed rows and columns: row 0 is the first fixed (header) row when the
// grid has fixed rows, so `rows()` includes it and `textMatrix(0, c)` is a header caption. The first
// fixed row shows as the column header and stays in view while the rows scroll; further fixed rows
// are ordinary cells drawn in the header colour. The fixed columns are drawn in the header colour
// and stay at the left edge while the grid scrolls sideways (a second view over the same cells
// lies on top of them). Sizes are in twips (15 twips = 1 pixel at 96 dpi) as designed for the
// designed font: drawn at a larger font, rows, heading and columns keep their proportion to its
// texts (twipsScale), and follow the grid's font when it changes. A colour left invalid (QColor()) is the
// grid's standard colour.
//
// Rows are kept compactly (a list of texts per row), so a grid of 100,000 rows fills at once;
// `appendRows` adds many rows in one step.
class FlexGrid : public QTableView
{
    Q_OBJECT
public:
    // When the selection is shown.
    enum class HighLight
    {
        Never = 0,
        Always = 1,
        WithFocus = 2
    };
    // What a click selects.
    enum class SelectionKind
    {
        Free = 0,
        ByRow = 1,
        ByColumn = 2
    };

    static constexpr int kTwipsPerPixel = vek::kTwipsPerPixel;
    static constexpr int kDefaultColWidth = 960;  // twips
    static constexpr int kDefaultRowHeight = 255; // twips

    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    // Shape. Growing adds empty rows or columns at the end; shrinking drops them. The fixed rows
    // and columns never exceed the rows and columns.
    int rows() const;
    void setRows(int rows);
    int cols() const;
    void setCols(int cols);
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int fixedRows);
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int fixedCols);

    // Cell text. Reading outside the grid gives an empty text; writing outside it does nothing.
    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // The text of the current cell.
    QString text() const { return textMatrix(m_row, m_col); }
    void setText(const QString& text) { setTextMatrix(m_row, m_col, text); }

    // A value kept with a cell beside its text, such as the id of the row a list cell shows or
    // the date a date cell shows. Cleared when the text is set with setTextMatrix.
    QVariant cellData(int row, int col) const;
    void setCellData(int row, int col, const QVariant& value);
    // The text and the value at once.
    void setCell(int row, int col, const QString& text, const QVariant& value);
    // A value kept with a whole row (an id).
    QVariant rowData(int row) const;
    void setRowData(int row, const QVariant& value);

    // Adds a row whose cells are the tab-separated parts of `text`, before `index` (at the end
    // when -1). Returns false when the index is outside the grid.
    bool addItem(const QString& text, int index = -1);
    // Removes a row that is not a fixed row.
    bool removeItem(int row);
    // Adds rows at the end in one step; each list gives the row's cells from column 0.
    void appendRows(const QList<QStringList>& rows);
    // Empties every cell, fixed cells included: texts, values and colours. Rows and columns stay.
    void clear();

    // The current cell and the far corner of the selection. Setting the row or the column moves
    // the current cell there and makes it the whole selection.
    int row() const { return m_row; }
    void setRow(int row);
    int col() const { return m_col; }
    void setCol(int col);
    void setCurrentCell(int row, int col);
    int rowSel() const { return m_rowSel; }
    void setRowSel(int row);
    int colSel() const { return m_colSel; }
    void setColSel(int col);
    // The first data row in view; setting it scrolls that row to the top.
    int topRow() const;
    void setTopRow(int row);
    bool rowIsVisible(int row) const;

    // Widths and heights in twips at the designed font (read back as set, give or take a pixel's
    // rounding); 0 hides a column, -1 restores the default. A column that holds
    // keys (references, registration numbers, dates) is never narrower than the longest value of
    // their format needs (KeyText.h), nor any column than its widest heading (the texts of its
    // fixed rows) needs in the grid's font, unless it is set all but invisible to carry a value
    // unseen.
    int colWidth(int col) const;
    void setColWidth(int col, int twips);
    int rowHeight(int row) const;
    void setRowHeight(int row, int twips);
    // Columns fitted to the view: the widths set become each column's share of the view's width,
    // and the columns fill the view whenever its width changes (a window resized, a vertical
    // scroll bar shown, a key column widened). No column gets narrower than its keys need (nor
    // than a few letters); only when those minimums exceed the view does the grid scroll sideways.
    // Columns set all but invisible keep their width.
    void setFitColumnsToView(bool fit);
    bool fitColumnsToView() const { return m_fitColumns; }
    // Columns as wide as the values they show need (names, addresses, amounts: the texts of their
    // first rows) up to a typical value's width (kTypicalValueLetters), at the grid's font; a
    // longer value is cut there.
    void setWidenToValues(bool widen);
    void setColAlignment(int col, Qt::Alignment alignment);
    Qt::Alignment colAlignment(int col) const;

    // Cell colours and weight; an invalid colour is the standard one.
    QColor cellBackColor(int row, int col) const;
    void setCellBackColor(int row, int col, const QColor& color);
    QColor cellForeColor(int row, int col) const;
    void setCellForeColor(int row, int col, const QColor& color);
    bool cellFontBold(int row, int col) const;
    void setCellFontBold(int row, int col, bool bold);
    QColor cellBackColor() const { return cellBackColor(m_row, m_col); }
    void setCellBackColor(const QColor& color) { setCellBackColor(m_row, m_col, color); }
    QColor cellForeColor() const { return cellForeColor(m_row, m_col); }
    void setCellForeColor(const QColor& color) { setCellForeColor(m_row, m_col, color); }
    // Rows that carry a colour or weight of their own (ascending), so a caller can reset them
    // without visiting every row.
    QList<int> formattedRows() const;

    // Where a cell is shown, in pixels relative to this widget (its visible position: it follows
    // scrolling); an empty rectangle for a cell out of the grid or in a hidden column.
    QRect cellRect(int row, int col) const;
    // The current cell's position and size in twips, relative to this widget.
    int cellLeft() const { return cellRect(m_row, m_col).left() * kTwipsPerPixel; }
    int cellTop() const { return cellRect(m_row, m_col).top() * kTwipsPerPixel; }
    int cellWidth() const { return cellRect(m_row, m_col).width() * kTwipsPerPixel; }
    int cellHeight() const { return cellRect(m_row, m_col).height() * kTwipsPerPixel; }

    HighLight highLight() const { return m_highLight; }
    void setHighLight(HighLight mode);
    SelectionKind selectionKind() const { return m_selectionKind; }
    void setSelectionKind(SelectionKind kind);

    // Moves the view so that a cell is in view and not covered by the fixed columns.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // The model index of a cell below the header, invalid for the header row or outside.
    QModelIndex indexOfCell(int row, int col) const;
    // The grid coordinates of a model index.
    int rowOfIndex(const QModelIndex& index) const;

signals:
    // The current cell is about to change (row() and col() still name the old cell).
    void leaveCell();
    // The current cell changed (row() and col() name the new one).
    void enterCell();
    void rowColChange();
    // The selection changed (by the user or by code).
    void selChange();
    // A click on a cell, or Space on the current one.
    void click();
    void dblClick();
    // The grid was scrolled.
    void scroll();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Space on the current cell is a click on it (click()).
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class FlexGridDelegate;
    void moveCurrent(int row, int col, bool fromView);
    void syncView();
    void applyShape();
    int headerRows() const { return m_fixedRows > 0 ? 1 : 0; }
    // The view of the fixed columns that stays at the left edge: watchForFrozenView() follows
    // what shows or hides it, buildFrozenView() makes it when it is first shown.
    void watchForFrozenView();
    void buildFrozenView();
    void updateFrozenView();
    void placeFrozenView();
    bool frozenShown() const;
    int frozenWidth() const;
    // Shares the view's width among the columns (setFitColumnsToView).
    void fitColumns();
    // Widens the column when `text`, a cell's text, is a key wider than the column shows.
    void noteKeyText(int col, const QString& text);
    // The pixels the texts of a column need: its headings, and its first rows' values up to a
    // typical value when it widens to its values (setWidenToValues).
    int shownTextWidth(int col) const;
    int shownHeadingWidth(int col) const;
    // Widens the column when `text`, now in cell (row, col), needs more than the column shows.
    void noteShownText(int row, int col, const QString& text);
    // Measures keyColumnWidth() of each kind in this grid (into m_keyKindWidths, by KeyKind, and
    // the widest into m_widestKey) when the grid's font, style or grid lines are not those they
    // were measured for.
    void measureKeyKinds();
    static constexpr int kKeySampleRows = 64;
    // The height of the heading row in pixels, from its twips at the grid's font.
    int headingHeight() const;
    // Lays the rows, the heading and the columns out again for the grid's font, when its scale
    // (twipsScale) changed: twips take their proportion to the new font.
    void followFont();

    FlexGridModel* m_model;
    QTableView* m_frozen = nullptr;
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    int m_row = 0;
    int m_col = 0;
    int m_rowSel = 0;
    int m_colSel = 0;
    bool m_syncing = false;
    bool m_pressed = false;
    HighLight m_highLight = HighLight::Always;
    SelectionKind m_selectionKind = SelectionKind::Free;
    QList<int> m_colWidths;               // twips, -1 = default
    QList<int> m_keyWidths;               // pixels the keys of each column need, 0 = no keys seen
    std::array<int, 4> m_keyKindWidths{}; // see measureKeyKinds()
    int m_widestKey = 0;
    QFont m_keyFont; // what they were measured for
    const QStyle* m_keyStyle = nullptr;
    bool m_keyGrid = false;
    bool m_fitColumns = false;
    bool m_widenToValues = false;
    bool m_fitting = false;
    int m_fittedWidth = -1; // the viewport width the columns were last fitted to
    double m_scale = 1;     // twipsScale of the font the sizes were laid out for
    int m_headingTwips = 0; // the heading row's height as set
};

// Cells the clerk marks "Y" or "N" (with a click, or Space) take the marks from the keyboard too:
// the Y key, a capital or not, sets "Y" through `set`, the N key "N", while `takes` says the current
// cell of `grid` is such a cell; with Ctrl, Alt or Meta, and on other cells, the key goes on to the
// grid.
void takeYesNoKeys(FlexGrid* grid, std::function<bool()> takes, std::function<void(const QString&)> set);

} // namespace vek
