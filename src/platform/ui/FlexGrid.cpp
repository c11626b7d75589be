/*
 * Implements a text grid on QTableView that is addressed in grid coordinates, where fixed rows and
 * columns count like the others. FlexGridModel holds the cells and offers the rows below the
 * header as model rows, so the two numberings differ by headerRows. The widget keeps the current
 * cell and selection itself: syncView pushes them into Qt's selection model, and the user's moves
 * come back through currentChanged to moveCurrent. Widths requested through setColWidth are kept
 * in twips and laid out again when texts, font or view change. While the grid is scrolled
 * sideways, a second view of the same model covers the fixed columns.
 */
#include "FlexGrid.h"

#include "FlexGridRows.h"
#include "KeyText.h"
#include <cmath>

#include <QAbstractTableModel>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>
#include <vector>

namespace vek {

namespace {

// An invalid colour means "not set", so a default CellLook is plain and leaves the cell to the
// fixed colour or the palette.
struct CellLook
{
    QColor back;
    QColor fore;
    bool bold = false;
    bool isPlain() const { return !back.isValid() && !fore.isValid() && !bold; }
};

// What few rows carry besides their texts, kept apart so that rows stay small.
struct RowExtra
{
    // Both lists may be shorter than the column count; readers go through value(), which answers a
    // missing entry with a default one.
    QVariantList data;     // values kept with cells
    QList<CellLook> looks; // colours and weight
    QVariant rowData;
};

// The unique_ptr makes a row movable but not copyable, so rows are moved into the vector, never
// copied.
struct FlexRow
{
    QStringList text; // may be shorter than the column count: missing cells are empty
    std::unique_ptr<RowExtra> extra;

    // For writers only: it allocates on first use. Readers use data() and look(), which leave a
    // plain row without a RowExtra.
    RowExtra& ensureExtra()
    {
        if (!extra)
            extra = std::make_unique<RowExtra>();
        return *extra;
    }
    QVariant data(int col) const { return extra ? extra->data.value(col) : QVariant(); }
    CellLook look(int col) const { return extra ? extra->looks.value(col) : CellLook(); }
    // Right only because changeLook empties the list once each look in it is plain again;
    // formattedRows relies on that.
    bool hasLooks() const { return extra && !extra->looks.isEmpty(); }
};

} // namespace

// Holds the cells in grid coordinates; the first fixed row is offered as the horizontal header
// and the model's rows are the grid's rows below it.
class FlexGridModel : public QAbstractTableModel
{
public:
    explicit FlexGridModel(QObject* parent) : QAbstractTableModel(parent) {}

    // An int does not convert to a FlexRow, so the braces pick the size constructor: two empty
    // rows, the header and one below it.
    std::vector<FlexRow> rows{2};
    int cols = 2;
    // The number of leading grid rows shown by the horizontal header. Grid row = model row +
    // headerRows, so with 1 header row, grid row 3 is model row 2.
    int headerRows = 1;
    int fixedRows = 1;
    int fixedCols = 1;
    QList<int> alignments; // per column; 0 = general (numbers right, text left)
    QColor fixedBack;
    QFont boldFont;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // The clamp covers a grid with fewer rows than headerRows: 0 rows with 1 header row would
        // otherwise give -1.
        return parent.isValid() ? 0 : std::max(0, int(rows.size()) - headerRows);
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : cols;
    }

    bool inGrid(int row, int col) const
    {
        return row >= 0 && row < int(rows.size()) && col >= 0 && col < cols;
    }
    bool isFixed(int row, int col) const { return row < fixedRows || col < fixedCols; }

    QString text(int row, int col) const
    {
        if (!inGrid(row, col))
            return {};
        return rows[size_t(row)].text.value(col);
    }

    CellLook look(int row, int col) const
    {
        if (!inGrid(row, col))
            return {};
        return rows[size_t(row)].look(col);
    }

    // Indexes the row unchecked, so the row must exist: data() gets it from a valid index, and
    // headerData() tests for an empty grid first. A column without stored text or look answers
    // with defaults.
    QVariant cellValue(int row, int col, int role) const
    {
        const FlexRow& r = rows[size_t(row)];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return r.text.value(col);
        case Qt::UserRole:
            return r.data(col);
        case Qt::BackgroundRole: {
            const CellLook l = r.look(col);
            // A cell's own colour wins over the colour of the fixed cells; without either, the
            // empty answer leaves the view's own background.
            if (l.back.isValid())
                return QBrush(l.back);
            if (isFixed(row, col) && fixedBack.isValid())
                return QBrush(fixedBack);
            return {};
        }
        case Qt::ForegroundRole: {
            const CellLook l = r.look(col);
            return l.fore.isValid() ? QVariant(QBrush(l.fore)) : QVariant();
        }
        case Qt::FontRole:
            return r.look(col).bold ? QVariant(boldFont) : QVariant();
        case Qt::TextAlignmentRole: {
            const int a = alignments.value(col);
            if (a != 0)
                return a;
            if (row >= fixedRows) {
                bool number = false;
                r.text.value(col).trimmed().toDouble(&number);
                if (number)
                    return int(Qt::AlignRight | Qt::AlignVCenter);
            }
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
        default:
            return {};
        }
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        return cellValue(index.row() + headerRows, index.column(), role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The last test matters because cellValue reads row 0, which a grid set to no rows does
        // not have.
        if (orientation != Qt::Horizontal || headerRows == 0 || section < 0 || section >= cols ||
            rows.empty())
            return {};
        // Headings stay left-aligned whatever alignment their column has, so setColAlignment moves
        // only the cells below.
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return cellValue(0, section, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Cells carry no editable flag; texts change through the setters of FlexGrid.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // Tells the views that a cell changed.
    void touch(int row, int col)
    {
        // A header row has no model index, so its change has to be told as a header section
        // instead.
        if (row < headerRows)
            emit headerDataChanged(Qt::Horizontal, col, col);
        else {
            const QModelIndex i = index(row - headerRows, col);
            emit dataChanged(i, i);
        }
    }

    void touchRow(int row)
    {
        if (row < headerRows)
            emit headerDataChanged(Qt::Horizontal, 0, cols - 1);
        else if (cols > 0)
            emit dataChanged(index(row - headerRows, 0), index(row - headerRows, cols - 1));
    }

    // The row and column tests keep the corner indexes valid: a grid with only its header has no
    // cell to report.
    void touchAll()
    {
        if (headerRows > 0 && cols > 0)
            emit headerDataChanged(Qt::Horizontal, 0, cols - 1);
        if (rowCount() > 0 && cols > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, cols - 1));
    }

    // Only rows below the header are announced as model rows. Growing from 2 to 5 rows with 1
    // header row gives first = 2 - 1 = 1 and last = 5 - 1 - 1 = 3, so model rows 1 to 3 are
    // inserted.
    void resizeRows(int count)
    {
        const int current = int(rows.size());
        if (count == current)
            return;
        if (count > current) {
            const int first = std::max(current, headerRows) - headerRows;
            const int last = count - 1 - headerRows;
            if (last >= first)
                beginInsertRows({}, first, last);
            rows.resize(size_t(count));
            // When the growth adds nothing but the header, as from 0 rows to 1, there is no model
            // row to end; the heading alone is refreshed.
            if (last >= first)
                endInsertRows();
            else if (headerRows > 0 && current == 0)
                emit headerDataChanged(Qt::Horizontal, 0, std::max(0, cols - 1));
        } else {
            // Shrinking from 5 rows to 0 with 1 header row gives first 0 and last 3: the four
            // model rows are announced, and the resize drops the header row along with them.
            const int first = std::max(count, headerRows) - headerRows;
            const int last = current - 1 - headerRows;
            if (last >= first)
                beginRemoveRows({}, first, last);
            rows.resize(size_t(count));
            if (last >= first)
                endRemoveRows();
            else if (headerRows > 0)
                emit headerDataChanged(Qt::Horizontal, 0, std::max(0, cols - 1));
        }
    }

    void resizeCols(int count)
    {
        if (count == cols)
            return;
        if (count > cols) {
            beginInsertColumns({}, cols, count - 1);
            // The rows are left alone when columns are added, since a row shorter than the column
            // count reads as empty there.
            cols = count;
            endInsertColumns();
        } else {
            beginRemoveColumns({}, count, cols - 1);
            // Cells past the new edge are cut off, so that widening the grid later does not bring
            // their old texts, values or looks back.
            for (FlexRow& r : rows) {
                if (r.text.size() > count)
                    r.text.resize(count);
                if (r.extra && r.extra->data.size() > count)
                    r.extra->data.resize(count);
                if (r.extra && r.extra->looks.size() > count)
                    r.extra->looks.resize(count);
            }
            cols = count;
            endRemoveColumns();
        }
        // New columns get 0, the general alignment. Until this line the list may be short, which
        // cellValue bears because it reads through value().
        alignments.resize(cols);
    }

    void setHeaderRows(int n)
    {
        if (n == headerRows)
            return;
        // A reset is needed because each model row then stands for another grid row. It also drops
        // the view's current cell and selection, which setFixedRows puts back through applyShape.
        beginResetModel();
        headerRows = n;
        endResetModel();
    }

    // The row must lie between 0 and the row count; addItem tests this and also refuses places
    // above the header's end. A row equal to the count appends.
    void insertRowAt(int row, FlexRow&& r)
    {
        const bool modelRow = row >= headerRows;
        if (modelRow)
            beginInsertRows({}, row - headerRows, row - headerRows);
        rows.insert(rows.begin() + row, std::move(r));
        if (modelRow)
            endInsertRows();
        else
            touchAll();
    }

    // The row must be a model row, not the header; removeItem lets only rows below the fixed ones
    // through.
    void removeRowAt(int row)
    {
        beginRemoveRows({}, row - headerRows, row - headerRows);
        rows.erase(rows.begin() + row);
        endRemoveRows();
    }

    void appendRows(const QList<QStringList>& added)
    {
        // Adding nothing would announce a range whose last row lies before its first, which
        // beginInsertRows does not accept.
        if (added.isEmpty())
            return;
        const int first = std::max(int(rows.size()), headerRows);
        // A grid without its header row gets an empty header first.
        if (int(rows.size()) < headerRows)
            rows.resize(size_t(headerRows));
        // With 1 header row and 4 rows in the grid, two added rows become model rows 3 and 4 (4 -
        // 1 and 4 - 1 + 2 - 1).
        beginInsertRows({}, first - headerRows, first - headerRows + int(added.size()) - 1);
        const size_t needed = rows.size() + size_t(added.size());
        if (rows.capacity() < needed)
            rows.reserve(
                std::max(needed, rows.capacity() * 2)); // geometric: appending in slices stays linear
        for (const QStringList& cells : added) {
            FlexRow r;
            // Cells beyond the last column are dropped; a shorter row is kept short and reads as
            // empty to its right.
            r.text = cells.size() > cols ? cells.mid(0, cols) : cells;
            rows.push_back(std::move(r));
        }
        endInsertRows();
    }
};

// Draws the selection as the grid's highlight mode asks. The current cell itself shows its own
// colours (with the focus frame while the grid has the focus); the rest of the selection is
// highlighted.
class FlexGridDelegate : public QStyledItemDelegate
{
public:
    explicit FlexGridDelegate(FlexGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    // Decides from the grid, not from the view being painted. The fixed columns' view uses this
    // same delegate and never has the focus, so it still paints its cells as the grid does.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const bool show = m_grid->m_highLight == FlexGrid::HighLight::Always ||
                          (m_grid->m_highLight == FlexGrid::HighLight::WithFocus && m_grid->hasFocus());
        // Without the selected flag the cell is drawn in its own colours, which is how the current
        // cell stands out from the rest of a highlighted range.
        if (!show || index == m_grid->currentIndex())
            option->state &= ~QStyle::State_Selected;
    }

private:
    FlexGrid* m_grid;
};

// Leaves the selection's background to the delegate: the view would otherwise fill every
// selected cell with the highlight before the delegate paints it.
class FlexGridStyle : public QProxyStyle
{
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == QStyle::PE_PanelItemViewRow) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option)) {
                QStyleOptionViewItem unselected(*item);
                unselected.state &= ~QStyle::State_Selected;
                QProxyStyle::drawPrimitive(element, &unselected, painter, widget);
                return;
            }
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent), m_model(new FlexGridModel(this))
{
    // The font the sizes below are laid out for (a style set now may tell of a font change).
    m_scale = twipsScale(font());
    // Set ahead of setStyle, because a font change told by the style runs followFont, which works
    // out the heading's height from it.
    m_headingTwips = kDefaultRowHeight;
    auto* style = new FlexGridStyle;
    // QWidget::setStyle takes no ownership, so the style is made a child of the grid and goes with
    // it.
    style->setParent(this);
    setStyle(style);
    m_model->fixedBack = palette().color(QPalette::Button);
    m_model->boldFont = font();
    m_model->boldFont.setBold(true);
    m_model->alignments.resize(m_model->cols);
    setModel(m_model);
    setItemDelegate(new FlexGridDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab moves on to the next widget instead of the next cell.
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The style's own minimum would otherwise keep rows, and below columns, from getting as small
    // as the program asks.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(twips(kDefaultRowHeight, font()));
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(twips(kDefaultColWidth, font()));
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setFixedHeight(headingHeight());
    // -1 stands for the default width, and a key width of 0 means that no key text has been seen
    // in the column.
    m_colWidths = QList<int>(m_model->cols, -1);
    m_keyWidths = QList<int>(m_model->cols, 0);
    watchForFrozenView();
    // The first cell that is not fixed in the starting grid of 2 by 2. Written directly instead of
    // through moveCurrent, so building a grid emits no cell signals.
    m_row = 1;
    m_col = 1;
    m_rowSel = 1;
    m_colSel = 1;
    syncView();
}

FlexGrid::~FlexGrid() = default;

int FlexGrid::rows() const
{
    return int(m_model->rows.size());
}

// A negative count is taken as 0. The fixed rows are lowered before any row goes, so they never
// outnumber the rows: with 2 fixed rows, setRows(1) first makes it 1 fixed row.
void FlexGrid::setRows(int rows)
{
    rows = std::max(0, rows);
    if (m_fixedRows > rows)
        setFixedRows(rows);
    m_model->resizeRows(rows);
    applyShape();
}

int FlexGrid::cols() const
{
    return m_model->cols;
}

void FlexGrid::setCols(int cols)
{
    cols = std::max(0, cols);
    if (m_fixedCols > cols)
        setFixedCols(cols);
    // The old count is taken before the model changes, as the loops below start at the first new
    // column.
    const int old = m_model->cols;
    m_model->resizeCols(cols);
    m_colWidths.resize(cols);
    m_keyWidths.resize(cols);
    // resize() fills with 0, which as a width means hidden, so new columns need -1 written in.
    for (int c = old; c < cols; ++c) {
        m_colWidths[c] = -1;
        m_keyWidths[c] = 0;
    }
    // A loop of its own: when the columns are fitted to the view, the first setColWidth lays out
    // all of them, so each new entry must already hold its -1.
    for (int c = old; c < cols; ++c)
        setColWidth(c, -1);
    applyShape();
}

void FlexGrid::setFixedRows(int fixedRows)
{
    fixedRows = std::clamp(fixedRows, 0, rows());
    if (fixedRows == m_fixedRows)
        return;
    // The grid and its model each keep the count, and both must be set before headerRows() is
    // passed on and the cells are painted again.
    m_fixedRows = fixedRows;
    m_model->fixedRows = fixedRows;
    m_model->setHeaderRows(headerRows());
    horizontalHeader()->setVisible(fixedRows > 0);
    // Column widths live in the header, which a reset keeps; hidden columns are set again.
    for (int c = 0; c < cols(); ++c)
        setColWidth(c, m_colWidths.value(c, -1));
    // setHeaderRows does nothing when the header's row count stays the same, yet the cells that
    // became fixed or free need other colours and alignment.
    m_model->touchAll();
    applyShape();
    updateFrozenView();
}

void FlexGrid::setFixedCols(int fixedCols)
{
    fixedCols = std::clamp(fixedCols, 0, cols());
    if (fixedCols == m_fixedCols)
        return;
    // Fixed columns stay ordinary model columns, so nothing is reset: only their background and
    // the view that covers them change.
    m_fixedCols = fixedCols;
    m_model->fixedCols = fixedCols;
    m_model->touchAll();
    updateFrozenView();
}

// Called after each change of the row or column count. A current cell at row 9 of a grid cut to 5
// rows moves to row 4; in an empty grid it stays at 0, where syncView finds no index and clears
// the selection.
void FlexGrid::applyShape()
{
    // Keep the current cell inside the grid, preferring the first cell that is not fixed.
    const int lastRow = rows() - 1;
    const int lastCol = cols() - 1;
    int r = m_row, c = m_col;
    if (r > lastRow)
        r = std::max(0, lastRow);
    if (c > lastCol)
        c = std::max(0, lastCol);
    // Moving the current cell emits its signals and shrinks the selection to one cell; if it may
    // stay, just the far corner of the selection is pulled inside, without a signal.
    if (r != m_row || c != m_col)
        moveCurrent(r, c, false);
    else {
        m_rowSel = std::min(m_rowSel, std::max(0, lastRow));
        m_colSel = std::min(m_colSel, std::max(0, lastCol));
        syncView();
    }
}

QString FlexGrid::textMatrix(int row, int col) const
{
    return m_model->text(row, col);
}

// Does nothing outside the grid. The text is stored before the column is measured, since
// shownTextWidth reads the texts back from the model.
void FlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    if (!m_model->inGrid(row, col))
        return;
    FlexRow& r = m_model->rows[size_t(row)];
    if (r.text.size() <= col)
        r.text.resize(col + 1);
    r.text[col] = text;
    // A value kept with a cell belongs to its old text and goes with it, which is why setCell
    // writes the text first and the value second.
    if (r.extra && col < r.extra->data.size())
        r.extra->data[col] = QVariant();
    m_model->touch(row, col);
    // Only model rows count as values here; a heading that looks like a key must not widen its
    // column as one.
    if (row >= headerRows())
        noteKeyText(col, text);
    noteShownText(row, col, text);
}

QVariant FlexGrid::cellData(int row, int col) const
{
    if (!m_model->inGrid(row, col))
        return {};
    return m_model->rows[size_t(row)].data(col);
}

// The value is kept beside the text and is not drawn, so no view is told of the change.
void FlexGrid::setCellData(int row, int col, const QVariant& value)
{
    if (!m_model->inGrid(row, col))
        return;
    // Clearing a value in a row that carries no extras must not allocate them.
    if (value.isNull() && !m_model->rows[size_t(row)].extra)
        return;
    QVariantList& data = m_model->rows[size_t(row)].ensureExtra().data;
    if (data.size() <= col)
        data.resize(col + 1);
    data[col] = value;
}

void FlexGrid::setCell(int row, int col, const QString& text, const QVariant& value)
{
    setTextMatrix(row, col, text);
    setCellData(row, col, value);
}

QVariant FlexGrid::rowData(int row) const
{
    if (row < 0 || row >= rows())
        return {};
    const FlexRow& r = m_model->rows[size_t(row)];
    return r.extra ? r.extra->rowData : QVariant();
}

void FlexGrid::setRowData(int row, const QVariant& value)
{
    if (row >= 0 && row < rows())
        m_model->rows[size_t(row)].ensureExtra().rowData = value;
}

// The text holds the cells separated by tabs: "A\tB\tC" in a grid of two columns adds A and B. A
// negative index appends; an index above the header's end or past the last row is refused with
// false.
bool FlexGrid::addItem(const QString& text, int index)
{
    if (index < 0)
        index = rows();
    if (index > rows() || index < headerRows())
        return false;
    FlexRow r;
    r.text = text.split(QLatin1Char('\t'));
    if (r.text.size() > cols())
        r.text.resize(cols());
    for (int c = 0; c < int(r.text.size()); ++c)
        noteKeyText(c, r.text.at(c));
    // The row is moved into the model below, so its texts are held here for measuring afterwards.
    const QList<QString> texts = r.text;
    m_model->insertRowAt(index, std::move(r));
    applyShape();
    // Measured only after the insertion, because a wider column is laid out from the texts the
    // model then holds.
    for (int c = 0; c < int(texts.size()); ++c)
        noteShownText(index, c, texts.at(c));
    return true;
}

// Fixed rows cannot be removed; false tells the caller that the grid is unchanged.
bool FlexGrid::removeItem(int row)
{
    if (row < m_fixedRows || row >= rows())
        return false;
    m_model->removeRowAt(row);
    applyShape();
    return true;
}

void FlexGrid::appendRows(const QList<QStringList>& rows)
{
    // A column holds one kind of value: its first rows tell whether it holds keys.
    const qsizetype sample = std::min<qsizetype>(rows.size(), kKeySampleRows);
    // Only the first kKeySampleRows rows of each call are read, so a long list costs no more here
    // than a short one; a key that first appears further down does not widen its column.
    for (qsizetype r = 0; r < sample; ++r)
        for (int c = 0; c < int(rows.at(r).size()); ++c)
            noteKeyText(c, rows.at(r).at(c));
    // Taken before the rows are added, as the grid number of the first new one. The parameter
    // hides the method of the same name, hence this->.
    const int first = this->rows();
    m_model->appendRows(rows);
    applyShape();
    // Values widen a column only from the first kKeySampleRows rows under the header, the same
    // rows that shownTextWidth reads, so rows appended below them are skipped.
    if (m_widenToValues)
        for (qsizetype r = 0; r < sample && first + r < headerRows() + kKeySampleRows; ++r)
            for (int c = 0; c < int(rows.at(r).size()); ++c)
                noteShownText(first + int(r), c, rows.at(r).at(c));
}

// Empties the cells, headings included, but keeps the shape of the grid, the value kept with each
// row, the column widths and the current cell.
void FlexGrid::clear()
{
    for (FlexRow& r : m_model->rows) {
        for (QString& t : r.text)
            t.clear();
        if (r.extra) {
            r.extra->data.clear();
            r.extra->looks.clear();
        }
    }
    m_model->touchAll();
}

// Keeps the column and shrinks the selection to the new cell; a row outside the grid is ignored.
void FlexGrid::setRow(int row)
{
    if (row >= 0 && row < rows())
        moveCurrent(row, m_col, false);
}

void FlexGrid::setCol(int col)
{
    if (col >= 0 && col < cols())
        moveCurrent(m_row, col, false);
}

void FlexGrid::setCurrentCell(int row, int col)
{
    if (row >= 0 && row < rows() && col >= 0 && col < cols())
        moveCurrent(row, col, false);
}

// Moves the far corner of the selection while the current cell stays, so selChange is the only
// signal.
void FlexGrid::setRowSel(int row)
{
    if (row < 0 || row >= rows() || row == m_rowSel)
        return;
    m_rowSel = row;
    syncView();
    emit selChange();
}

void FlexGrid::setColSel(int col)
{
    if (col < 0 || col >= cols() || col == m_colSel)
        return;
    m_colSel = col;
    syncView();
    emit selChange();
}

// The one place where the current cell moves. leaveCell goes out while m_row and m_col still name
// the old cell, so its handler can read what is being left; enterCell and rowColChange follow once
// the new one is set. Moving to the same cell emits only selChange, and only if a larger selection
// shrinks.
void FlexGrid::moveCurrent(int row, int col, bool fromView)
{
    const bool moved = row != m_row || col != m_col;
    const bool selectionMoved = moved || m_rowSel != row || m_colSel != col;
    if (moved)
        emit leaveCell();
    m_row = row;
    m_col = col;
    m_rowSel = row;
    m_colSel = col;
    // A move that came from the view is already in Qt's selection model; pushing it back would
    // replace the selection Qt is just making.
    if (!fromView)
        syncView();
    if (moved) {
        emit enterCell();
        emit rowColChange();
    }
    if (selectionMoved)
        emit selChange();
}

void FlexGrid::syncView()
{
    QItemSelectionModel* sel = selectionModel();
    if (!sel)
        return;
    // Moving the current cell in code never scrolls (setTopRow does); the user's moves do.
    m_syncing = true;
    const bool autoScrolling = hasAutoScroll();
    setAutoScroll(false);
    // A current cell in the header row has no model index, so the view then shows no current cell
    // although m_row and m_col keep it.
    const QModelIndex current = indexOfCell(m_row, m_col);
    if (current.isValid()) {
        // NoUpdate is the empty flag, so outside ByRow it adds nothing to the command below.
        const auto rowsFlag = m_selectionKind == SelectionKind::ByRow ? QItemSelectionModel::Rows
                                                                      : QItemSelectionModel::NoUpdate;
        // The current cell is set without touching the selection, which the next lines then
        // replace as a whole.
        sel->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        const QModelIndex corner = indexOfCell(m_rowSel, m_colSel);
        QItemSelection range(current, corner.isValid() ? corner : current);
        sel->select(range, QItemSelectionModel::ClearAndSelect | rowsFlag);
    } else {
        sel->clearCurrentIndex();
        sel->clearSelection();
    }
    setAutoScroll(autoScrolling);
    // While m_syncing is set, currentChanged ignores what this method causes; otherwise each move
    // made in code would come back as one by the user.
    m_syncing = false;
}

// rowAt gives -1 when no row lies at the top edge, as in a grid without rows below the header; the
// first row that is not fixed stands in.
int FlexGrid::topRow() const
{
    const int modelRow = rowAt(0);
    return modelRow < 0 ? m_fixedRows : modelRow + headerRows();
}

void FlexGrid::setTopRow(int row)
{
    const QModelIndex i = indexOfCell(row, 0);
    if (!i.isValid())
        return;
    // Only vertically: the columns in view stay.
    const int horizontal = horizontalScrollBar()->value();
    scrollTo(i, QAbstractItemView::PositionAtTop);
    horizontalScrollBar()->setValue(horizontal);
}

// A row partly in view counts: one 20 pixels high that starts at -5 still shows 15. A header row
// counts whenever it exists.
bool FlexGrid::rowIsVisible(int row) const
{
    if (row < headerRows())
        return row >= 0 && row < rows();
    if (row >= rows())
        return false;
    const int y = rowViewportPosition(row - headerRows());
    return y + QTableView::rowHeight(row - headerRows()) > 0 && y < viewport()->height();
}

int FlexGrid::colWidth(int col) const
{
    if (col < 0 || col >= cols())
        return 0;
    if (isColumnHidden(col))
        return 0;
    // The width set, while the column still has the pixels it gave; else what the pixels are.
    const int set = m_colWidths.value(col, -1) < 0 ? kDefaultColWidth : m_colWidths.at(col);
    // Going through whole pixels loses a little, so the exact width set is handed back as long as
    // the column still has its pixels. One that was widened or fitted is converted from the pixels
    // it has.
    if (columnWidth(col) == twips(set, font()))
        return set;
    return int(std::lround(columnWidth(col) * kTwipsPerPixel / m_scale));
}

void FlexGrid::setColWidth(int col, int width)
{
    if (col < 0 || col >= cols())
        return;
    // The width asked for is kept as given, -1 included, apart from the pixels used. Passing it in
    // again later lays the column out afresh for another text, font or view.
    m_colWidths[col] = width;
    int px = twips(width < 0 ? kDefaultColWidth : width, font());
    // A width of 0 hides the column, and any width that gives pixels shows it again.
    setColumnHidden(col, px == 0);
    // Columns under kUnseenColumnWidth are meant to stay narrow and are not widened. Others get
    // the largest need: 60 pixels asked, 80 for a key and 70 for a text give 80.
    if (px >= kUnseenColumnWidth)
        px = std::max({px, m_keyWidths.value(col), shownTextWidth(col)});
    if (m_fitColumns) {
        // fitColumns takes these narrow columns as they are and only subtracts their width, so it
        // has to be set here.
        if (px > 0 && px < kUnseenColumnWidth)
            setColumnWidth(col, px);
        // Marks the layout as out of date. If fitColumns cannot work yet, say because the view has
        // no width, updateGeometries sees the difference and fits the columns later.
        m_fittedWidth = -1;
        fitColumns();
        return;
    }
    if (px > 0)
        setColumnWidth(col, px);
    if (col < m_fixedCols)
        updateFrozenView();
}

void FlexGrid::setFitColumnsToView(bool fit)
{
    if (fit == m_fitColumns)
        return;
    m_fitColumns = fit;
    m_fittedWidth = -1;
    if (fit) {
        fitColumns();
        return;
    }
    // Switching the fitting off gives the columns back the widths asked for, which fitting never
    // overwrites.
    for (int c = 0; c < cols(); ++c)
        setColWidth(c, m_colWidths.value(c, -1));
}

void FlexGrid::fitColumns()
{
    // Setting a column width below can bring Qt back here through updateGeometries; m_fitting
    // stops that inner round.
    if (!m_fitColumns || m_fitting)
        return;
    const int available = viewport()->width();
    if (available <= 0)
        return;
    struct Column
    {
        int col;
        double share; // the width set, in pixels
        int least;    // pixels it never goes below
        bool pinned = false;
    };
    QList<Column> shown;
    int room = available;
    // A fitted column keeps room for four wide letters, or its own set width if that is less, and
    // in any case for its keys and shown texts.
    const int letters = fontMetrics().horizontalAdvance(QStringLiteral("MMMM"));
    for (int c = 0; c < cols(); ++c) {
        if (isColumnHidden(c))
            continue;
        const int set = twips(m_colWidths.value(c, -1) < 0 ? kDefaultColWidth : m_colWidths.at(c), font());
        if (set < kUnseenColumnWidth) {
            // A column kept narrow on purpose takes no part in the sharing; its pixels are just
            // not available to the others.
            room -= columnWidth(c);
            continue;
        }
        shown.append(
            {c, double(set), std::max({m_keyWidths.value(c), shownTextWidth(c), std::min(set, letters)})});
    }
    if (shown.isEmpty())
        return;
    // Columns whose share would fall below their least width keep that width; the others share
    // what is left in proportion to the widths set.
    double free = room;
    double shares = 0;
    // With 300 pixels, shares of 100, 100 and 200 and least widths of 90, 50 and 50, the first
    // round offers 75, 75 and 150 and pins the first column at 90. The second shares out 210 as 70
    // and 140, and nothing more is pinned. Each round pins a column or ends the loop.
    for (;;) {
        free = room;
        shares = 0;
        for (const Column& k : shown) {
            if (k.pinned)
                free -= k.least;
            else
                shares += k.share;
        }
        if (shares <= 0 || free <= 0)
            break;
        bool pinnedMore = false;
        for (Column& k : shown)
            if (!k.pinned && k.share * free / shares < k.least)
                pinnedMore = k.pinned = true;
        if (!pinnedMore)
            break;
    }
    // Also false when every column got pinned, because then no share is left: the least widths
    // together need more than the view has.
    const bool fits = shares > 0 && free > 0;
    QList<int> widths;
    int used = 0;
    int last = -1;
    for (int i = 0; i < shown.size(); ++i) {
        const Column& k = shown.at(i);
        int w;
        if (!fits)
            w = std::max(k.least, int(k.share)); // cannot fit: the widths set, scrolled sideways
        else if (k.pinned)
            w = k.least;
        else {
            w = int(k.share * free / shares);
            last = i;
        }
        widths << w;
        used += w;
    }
    // Three equal columns in 100 pixels get 33 each, and the last one that is not pinned takes the
    // missing pixel.
    if (fits && last >= 0 && used < room)
        widths[last] += room - used; // what rounding left over, so the columns end at the edge
    m_fitting = true;
    for (int i = 0; i < shown.size(); ++i)
        if (columnWidth(shown.at(i).col) != widths.at(i))
            setColumnWidth(shown.at(i).col, widths.at(i));
    m_fitting = false;
    // Remembers the view width this layout was made for, so that updateGeometries and resizeEvent
    // fit again only when it differs.
    m_fittedWidth = available;
    updateFrozenView();
}

void FlexGrid::measureKeyKinds()
{
    // Measuring is costly for something asked with each new text, so the widths are kept until the
    // style, the grid lines or the font changes.
    if (m_widestKey > 0 && m_keyStyle == style() && m_keyGrid == showGrid() && m_keyFont == font())
        return;
    m_keyStyle = style();
    m_keyGrid = showGrid();
    m_keyFont = font();
    m_widestKey = 0;
    for (const KeyKind kind : {KeyKind::Date, KeyKind::DateTime, KeyKind::Reference}) {
        m_keyKindWidths[size_t(kind)] = keyColumnWidth(this, kind);
        m_widestKey = std::max(m_widestKey, m_keyKindWidths[size_t(kind)]);
    }
}

// A column's key width only grows: a narrower key, or clearing the texts, leaves it as it is.
void FlexGrid::noteKeyText(int col, const QString& text)
{
    if (col < 0 || col >= int(m_keyWidths.size()) || text.isEmpty())
        return;
    // A column as wide as the widest key needs no more: the text need not be read.
    measureKeyKinds();
    if (m_keyWidths.at(col) >= m_widestKey)
        return;
    const int needed = m_keyKindWidths[size_t(keyKindOfText(text))];
    if (needed <= m_keyWidths.at(col))
        return;
    m_keyWidths[col] = needed;
    // Passes the width asked for, not the one needed: setColWidth takes the larger of the two, and
    // the request survives.
    setColWidth(col, m_colWidths.value(col, -1));
}

// The heading always counts in full, while values count only with m_widenToValues and up to
// typicalValueWidth. With a limit of 200 pixels, a value of 400 and a heading of 50 give 200; a
// heading of 250 gives 250.
int FlexGrid::shownTextWidth(int col) const
{
    const int heading = shownHeadingWidth(col);
    if (!m_widenToValues)
        return heading;
    int widest = 0;
    const int last = std::min(rows(), headerRows() + kKeySampleRows);
    for (int r = m_fixedRows; r < last; ++r)
        widest = std::max(widest, cellTextWidth(this, textMatrix(r, col)));
    return std::max(heading, std::min(widest, typicalValueWidth(this)));
}

int FlexGrid::shownHeadingWidth(int col) const
{
    int widest = 0;
    for (int r = 0; r < m_fixedRows && r < rows(); ++r) {
        const QString text = textMatrix(r, col);
        // The header row is drawn by the header view and is measured for it; further fixed rows
        // are ordinary cells.
        widest = std::max(widest, r < headerRows() ? headingTextWidth(horizontalHeader(), text)
                                                   : cellTextWidth(this, text));
    }
    return widest;
}

// Called after a text is stored. It only ever asks for more room: a shorter text leaves the column
// as wide as it is until the next setColWidth measures again.
void FlexGrid::noteShownText(int row, int col, const QString& text)
{
    const bool heading = row < m_fixedRows;
    if (text.isEmpty() || col < 0 || col >= cols() || isColumnHidden(col) ||
        (!heading && (!m_widenToValues || row >= headerRows() + kKeySampleRows)))
        return;
    // A column kept narrow on purpose is not opened up by its text.
    if (columnWidth(col) < kUnseenColumnWidth)
        return;
    // Only a text wider than its column shows lays the column out again.
    const int needed =
        row < headerRows() ? headingTextWidth(horizontalHeader(), text) : cellTextWidth(this, text);
    if (needed > columnWidth(col))
        setColWidth(col, m_colWidths.value(col, -1));
}

// Laid out again in both directions, since switching this off also takes back the room that values
// had been given.
void FlexGrid::setWidenToValues(bool widen)
{
    m_widenToValues = widen;
    for (int c = 0; c < cols(); ++c)
        setColWidth(c, m_colWidths.value(c, -1));
}

int FlexGrid::rowHeight(int row) const
{
    if (row < 0 || row >= rows())
        return 0;
    // For the header row the pixels include the two that headingHeight adds, so the answer is a
    // little more than the height set.
    const int px =
        row < headerRows() ? horizontalHeader()->height() : QTableView::rowHeight(row - headerRows());
    return int(std::lround(px * kTwipsPerPixel / m_scale));
}

void FlexGrid::setRowHeight(int row, int height)
{
    if (row < 0 || row >= rows())
        return;
    if (row < headerRows()) {
        // The heading's height is kept in twips so that followFont can work it out again for
        // another font; other rows live on in the vertical header's pixels alone.
        m_headingTwips = height < 0 ? kDefaultRowHeight : height;
        horizontalHeader()->setFixedHeight(headingHeight());
        placeFrozenView();
    } else
        QTableView::setRowHeight(row - headerRows(), twips(height < 0 ? kDefaultRowHeight : height, font()));
}

// A height of 0 gives 0 without the two extra pixels, so the heading takes no room.
int FlexGrid::headingHeight() const
{
    // The frame of the heading row takes two pixels more than a row.
    return m_headingTwips > 0 ? twips(m_headingTwips, font()) + 2 : 0;
}

void FlexGrid::followFont()
{
    const double scale = twipsScale(font());
    // Many font changes, such as bold, leave the scale alone and need no new layout.
    if (scale == m_scale)
        return;
    const double ratio = scale / m_scale;
    m_scale = scale;
    // Rows of their own height keep their proportion to the standard one.
    QHeaderView* rowsOf = verticalHeader();
    const int standard = rowsOf->defaultSectionSize();
    QList<int> before;
    // The heights are read before the default size changes, while the old ones are still there to
    // scale.
    for (int r = 0; r < rowsOf->count(); ++r)
        before << rowsOf->sectionSize(r);
    rowsOf->setDefaultSectionSize(twips(kDefaultRowHeight, font()));
    // With a ratio of 1.5, a row of 30 pixels becomes 45. Rows of the standard height take the new
    // standard instead of being scaled, so rounding cannot set them apart from it.
    for (int r = 0; r < before.size(); ++r)
        rowsOf->resizeSection(r, before.at(r) == standard
                                     ? rowsOf->defaultSectionSize()
                                     : std::max(1, int(std::lround(before.at(r) * ratio))));
    horizontalHeader()->setDefaultSectionSize(twips(kDefaultColWidth, font()));
    horizontalHeader()->setFixedHeight(headingHeight());
    for (int c = 0; c < cols(); ++c)
        setColWidth(c, m_colWidths.value(c, -1));
    placeFrozenView();
}

void FlexGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        followFont();
}

// An alignment of 0 returns the column to the general rule, numbers right and text left;
// colAlignment reports that as 0 too.
void FlexGrid::setColAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= cols())
        return;
    m_model->alignments[col] = int(alignment);
    m_model->touchAll();
}

Qt::Alignment FlexGrid::colAlignment(int col) const
{
    return Qt::Alignment(m_model->alignments.value(col));
}

namespace {
// All look setters go through here. The list grows as far as the column, and setting an invalid
// colour takes a colour away again.
template <typename Change> void changeLook(FlexGridModel* model, int row, int col, Change change)
{
    if (!model->inGrid(row, col))
        return;
    QList<CellLook>& looks = model->rows[size_t(row)].ensureExtra().looks;
    if (looks.size() <= col)
        looks.resize(col + 1);
    change(looks[col]);
    // Dropping a list of plain looks keeps hasLooks() true only for rows that really show
    // something.
    if (std::all_of(looks.cbegin(), looks.cend(), [](const CellLook& l) { return l.isPlain(); }))
        looks.clear();
    model->touch(row, col);
}
} // namespace

QColor FlexGrid::cellBackColor(int row, int col) const
{
    return m_model->look(row, col).back;
}

void FlexGrid::setCellBackColor(int row, int col, const QColor& color)
{
    changeLook(m_model, row, col, [&](CellLook& l) { l.back = color; });
}

QColor FlexGrid::cellForeColor(int row, int col) const
{
    return m_model->look(row, col).fore;
}

void FlexGrid::setCellForeColor(int row, int col, const QColor& color)
{
    changeLook(m_model, row, col, [&](CellLook& l) { l.fore = color; });
}

bool FlexGrid::cellFontBold(int row, int col) const
{
    return m_model->look(row, col).bold;
}

void FlexGrid::setCellFontBold(int row, int col, bool bold)
{
    changeLook(m_model, row, col, [&](CellLook& l) { l.bold = bold; });
}

// Gives grid row numbers in rising order; a formatted header row is included.
QList<int> FlexGrid::formattedRows() const
{
    QList<int> out;
    for (size_t r = 0; r < m_model->rows.size(); ++r)
        if (m_model->rows[r].hasLooks())
            out.append(int(r));
    return out;
}

// The answer is in the grid widget's own coordinates, not the viewport's, so a header cell and a
// body cell can be compared. A hidden column, a hidden heading or a cell outside the grid gives an
// empty rectangle.
QRect FlexGrid::cellRect(int row, int col) const
{
    if (!m_model->inGrid(row, col) || isColumnHidden(col))
        return {};
    // While the grid is scrolled sideways, its own copy of a fixed cell lies out of view; the one
    // the user sees is in the covering view, so its place is taken from there.
    if (col < m_fixedCols && frozenShown()) {
        if (row < headerRows()) {
            const QHeaderView* h = m_frozen->horizontalHeader();
            if (h->isHidden())
                return {};
            return QRect(m_frozen->x() + h->x() + h->sectionViewportPosition(col), m_frozen->y() + h->y(),
                         h->sectionSize(col), h->height());
        }
        return m_frozen->visualRect(indexOfCell(row, col))
            .translated(m_frozen->pos() + m_frozen->viewport()->pos());
    }
    if (row < headerRows()) {
        const QHeaderView* h = horizontalHeader();
        if (h->isHidden())
            return {};
        const QPoint origin = h->pos();
        return QRect(origin.x() + h->sectionViewportPosition(col), origin.y(), h->sectionSize(col),
                     h->height());
    }
    const QRect r = visualRect(indexOfCell(row, col));
    return r.translated(viewport()->pos());
}

void FlexGrid::setHighLight(HighLight mode)
{
    if (mode == m_highLight)
        return;
    m_highLight = mode;
    viewport()->update();
}

void FlexGrid::setSelectionKind(SelectionKind kind)
{
    m_selectionKind = kind;
    switch (kind) {
    case SelectionKind::Free:
        setSelectionBehavior(QAbstractItemView::SelectItems);
        break;
    case SelectionKind::ByRow:
        setSelectionBehavior(QAbstractItemView::SelectRows);
        break;
    case SelectionKind::ByColumn:
        setSelectionBehavior(QAbstractItemView::SelectColumns);
        break;
    }
    // Replaces the present selection to suit the new kind; syncView reads m_selectionKind, so that
    // must be stored first.
    syncView();
}

// An invalid index is the normal answer for the header row, not just for cells outside the grid,
// so callers have to test it.
QModelIndex FlexGrid::indexOfCell(int row, int col) const
{
    if (!m_model->inGrid(row, col) || row < headerRows())
        return {};
    return m_model->index(row - headerRows(), col);
}

int FlexGrid::rowOfIndex(const QModelIndex& index) const
{
    return index.isValid() ? index.row() + headerRows() : -1;
}

void FlexGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // An invalid index comes when the view loses its current cell, as in a model reset. The grid
    // then keeps m_row and m_col, from which applyShape restores it.
    if (m_syncing || !current.isValid())
        return;
    moveCurrent(rowOfIndex(current), current.column(), true);
}

void FlexGrid::mousePressEvent(QMouseEvent* event)
{
    // Remembers whether the press hit a cell, so that a release after a press on empty space makes
    // no click.
    m_pressed = indexAt(event->position().toPoint()).isValid();
    QTableView::mousePressEvent(event);
}

void FlexGrid::keyPressEvent(QKeyEvent* event)
{
    // Space acts on the current cell as a click on it does: what the mouse changes in a cell, the
    // keyboard changes too.
    if (event->key() == Qt::Key_Space && !(event->modifiers() & ~Qt::KeypadModifier) &&
        currentIndex().isValid()) {
        event->accept();
        emit click();
        return;
    }
    QTableView::keyPressEvent(event);
}

namespace {

// The Y and N keys of a grid's marked cells (takeYesNoKeys).
class YesNoKeys : public QObject
{
public:
    YesNoKeys(FlexGrid* grid, std::function<bool()> takes, std::function<void(const QString&)> set)
        : QObject(grid), m_takes(std::move(takes)), m_set(std::move(set))
    {
        // The filter sees the keys before the grid does, and as a child of the grid it goes with
        // it.
        grid->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift is not among these, so y and Y act alike, while shortcuts such as Ctrl+Y pass
        // through.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QString mark = key->key() == Qt::Key_Y   ? QStringLiteral("Y")
                             : key->key() == Qt::Key_N ? QStringLiteral("N")
                                                       : QString();
        // The grid's user is asked only for Y or N; on a refusal the key goes on to the grid as
        // usual.
        if (mark.isEmpty() || !m_takes())
            return false;
        m_set(mark);
        return true;
    }

private:
    std::function<bool()> m_takes;
    std::function<void(const QString&)> m_set;
};

} // namespace

// The grid owns the new object. Each call adds a further filter, and Qt asks the one installed
// last first.
void takeYesNoKeys(FlexGrid* grid, std::function<bool()> takes, std::function<void(const QString&)> set)
{
    new YesNoKeys(grid, std::move(takes), std::move(set));
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    if (m_pressed && event->button() == Qt::LeftButton)
        emit click();
    // Cleared for any button, so one press makes at most one click.
    m_pressed = false;
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit dblClick();
}

void FlexGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Brings the fixed columns' rows along at once, before scroll() tells others that the rows
    // have moved.
    if (dy != 0 && m_frozen)
        m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    emit scroll();
}

// ---- the fixed columns' own view ----------------------------------------------------------------

void FlexGrid::watchForFrozenView()
{
    // The view of the fixed columns holds the grid's cells only while the grid stands scrolled
    // sideways: at the left edge the fixed columns are in their own place anyway, and a long list
    // then fills one view, not two. It is made the first time it is needed: most grids never
    // scroll sideways, and a second view costs a grid about a third of its making.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { updateFrozenView(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateFrozenView(); });
    for (auto signal : {&QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        connect(m_model, signal, this, [this] { updateFrozenView(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { updateFrozenView(); });
    // The first call also sets the sideways scroll mode, which depends on the fixed columns even
    // before the second view exists.
    updateFrozenView();
}

// Builds the view empty and hidden; updateFrozenView gives it the model and shows it.
void FlexGrid::buildFrozenView()
{
    m_frozen = new QTableView(this);
    m_frozen->setObjectName(QStringLiteral("fixedColumns"));
    m_frozen->setItemDelegate(itemDelegate());
    m_frozen->setStyle(style());
    // The keyboard stays with the grid; eventFilter hands the focus over when a fixed cell is
    // clicked.
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozen->setSelectionMode(QAbstractItemView::SingleSelection);
    m_frozen->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_frozen->setWordWrap(false);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->verticalHeader()->hide();
    m_frozen->verticalHeader()->setMinimumSectionSize(1);
    QHeaderView* h = m_frozen->horizontalHeader();
    h->setHighlightSections(false);
    h->setSectionsClickable(false);
    h->setMinimumSectionSize(0);
    h->setSectionResizeMode(QHeaderView::Fixed);
    h->setDefaultAlignment(horizontalHeader()->defaultAlignment());
    m_frozen->hide();
    // Puts the grid's viewport below the new view, which would otherwise not cover the cells
    // scrolled beneath it.
    viewport()->stackUnder(m_frozen);
    m_frozen->viewport()->installEventFilter(this);

    // Both views scroll their rows together; row heights follow the grid.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(),
            &QScrollBar::setValue);
    // The two bars may drive each other because setValue with an unchanged value emits nothing,
    // which ends the round.
    connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
    connect(verticalHeader(), &QHeaderView::sectionResized, m_frozen, [this](int section, int, int size) {
        // Without a model the view has no rows to size; updateFrozenView copies the heights when
        // it connects one.
        if (m_frozen->model())
            m_frozen->setRowHeight(section, size);
    });
}

void FlexGrid::updateFrozenView()
{
    const bool fixedShown = frozenWidth() > 0;
    // Sideways the grid scrolls by pixels, so that every column can come fully into view beside
    // the fixed ones.
    setHorizontalScrollMode(fixedShown ? QAbstractItemView::ScrollPerPixel
                                       : QAbstractItemView::ScrollPerItem);
    // Zero on the scroll bar means the fixed columns stand in their own place, so the second view
    // is not needed.
    const bool needed = fixedShown && horizontalScrollBar()->value() > 0;
    if (!needed) {
        if (m_frozen && m_frozen->model()) {
            m_frozen->hide();
            // Taking the model away spares the hidden view all work on changes, and model() then
            // serves as the mark that it must be set up again.
            m_frozen->setModel(nullptr);
        }
        return;
    }
    if (!m_frozen)
        buildFrozenView();
    if (!m_frozen->model()) {
        m_frozen->setModel(m_model);
        // Must follow setModel, which gives the view a selection model of its own. Sharing the
        // grid's makes a click on a fixed cell move the grid's current cell through
        // currentChanged.
        m_frozen->setSelectionModel(selectionModel());
        QHeaderView* rowsOf = m_frozen->verticalHeader();
        rowsOf->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        const int standard = verticalHeader()->defaultSectionSize();
        // Only rows that differ from the standard height are set one by one, which keeps a long
        // list quick to connect.
        for (int r = 0; r < m_model->rowCount(); ++r)
            if (verticalHeader()->sectionSize(r) != standard)
                rowsOf->resizeSection(r, verticalHeader()->sectionSize(r));
    }
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const bool shown = c < m_fixedCols && !isColumnHidden(c);
        m_frozen->setColumnHidden(c, !shown);
        if (shown)
            m_frozen->setColumnWidth(c, columnWidth(c));
    }
    m_frozen->horizontalHeader()->setVisible(!horizontalHeader()->isHidden());
    m_frozen->show();
    placeFrozenView();
}

// isHidden tells whether the view itself was hidden, so it can be placed even before the grid's
// window is on screen.
bool FlexGrid::frozenShown() const
{
    return m_frozen && !m_frozen->isHidden();
}

int FlexGrid::frozenWidth() const
{
    int width = 0;
    for (int c = 0; c < std::min(m_fixedCols, m_model->columnCount()); ++c)
        if (!isColumnHidden(c))
            width += columnWidth(c);
    return width;
}

void FlexGrid::placeFrozenView()
{
    if (!frozenShown())
        return;
    const bool header = !horizontalHeader()->isHidden();
    const int top = header ? horizontalHeader()->y() : viewport()->y();
    const int height = viewport()->height() + (header ? horizontalHeader()->height() : 0);
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // Spans the heading and the rows so that both line up with the grid, and never reaches beyond
    // the viewport, however wide the fixed columns are.
    m_frozen->setGeometry(viewport()->x(), top, std::min(frozenWidth(), viewport()->width()), height);
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void FlexGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // A vertical scroll bar that comes or goes changes the view's width without a resize.
    if (m_fitColumns && viewport()->width() != m_fittedWidth)
        fitColumns();
    placeFrozenView();
}

void FlexGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Comparing with the width last fitted keeps the layout from being made again after each event
    // that leaves the view's width alone.
    if (m_fitColumns && viewport()->width() != m_fittedWidth)
        fitColumns();
    placeFrozenView();
}

void FlexGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const int fixedWidth = frozenWidth();
    if (fixedWidth == 0 || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (index.column() < m_fixedCols) {
        // A fixed cell is always in view sideways.
        horizontalScrollBar()->setValue(sideways);
        return;
    }
    // With fixed columns of 100 pixels and a cell whose left edge is at 40, 60 pixels lie covered;
    // scrolling back by 60 puts the cell right beside them. This works in pixels because
    // updateFrozenView sets pixel scrolling while fixed columns show.
    const int covered = fixedWidth - visualRect(index).left();
    if (covered > 0 && horizontalScrollBar()->value() > 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - covered);
}

bool FlexGrid::eventFilter(QObject* watched, QEvent* event)
{
    // A click on a fixed cell acts as one on the grid.
    // The event is a mouse event only in the mouse cases: cast there, not before.
    if (m_frozen && watched == m_frozen->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            setFocus(Qt::MouseFocusReason);
            m_pressed = m_frozen->indexAt(mouse->position().toPoint()).isValid();
            break;
        }
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The filter runs before the covering view handles the event, so the signal is queued
            // and its handlers run once the view is done with it.
            if (m_pressed && mouse->button() == Qt::LeftButton)
                QMetaObject::invokeMethod(this, &FlexGrid::click, Qt::QueuedConnection);
            m_pressed = false;
            break;
        }
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && m_frozen->indexAt(mouse->position().toPoint()).isValid())
                QMetaObject::invokeMethod(this, &FlexGrid::dblClick, Qt::QueuedConnection);
            break;
        }
        default:
            break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void FlexGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // The delegate's highlight depends on the focus, so both views are painted again when it comes
    // or goes.
    viewport()->update();
    if (m_frozen)
        m_frozen->viewport()->update();
}

void FlexGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
    if (m_frozen)
        m_frozen->viewport()->update();
}

void addRowAndEnter(FlexGrid* grid, int col)
{
    grid->setRows(grid->rows() + 1);
    // A negative column keeps the current one but moves out of the fixed columns: from column 0
    // with 1 fixed column it becomes column 1.
    const int target = col >= 0 ? col : std::max(grid->col(), grid->fixedCols());
    const int last = grid->rows() - 1;
    grid->setCurrentCell(last, std::min(target, grid->cols() - 1));
    // Setting the current cell in code does not scroll, so the new row is brought into view here
    // if it lies outside.
    if (!grid->rowIsVisible(last))
        grid->setTopRow(std::max(grid->fixedRows(), last));
}

} // namespace vek
