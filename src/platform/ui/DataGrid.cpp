#include "DataGrid.h"

#include "EditGuard.h"
#include "FormFrame.h"
#include "KeyText.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTimer>
#include <cmath>

#include <algorithm>

namespace vek {

// Remembers the editor it opened, so the grid can end its edit on request.
class DataGrid::Delegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        m_editor = editor;
        return editor;
    }

    QWidget* editor() const { return m_editor; }

protected:
    // Leaving the cell for a control that causes no validation (Cancel, which drops the rows)
    // ends the edit without its text: nothing goes through the cell check.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::FocusOut) {
            QWidget* next = QApplication::focusWidget();
            if (next && !causesValidation(next) && !editor->isAncestorOf(next)) {
                emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                return false;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    mutable QPointer<QWidget> m_editor;
};

// A horizontal header whose captions break at blanks (and at their own line breaks) to fit their
// sections; its height follows the caption with the most lines.
class DataGrid::WrappingHeader : public QHeaderView
{
public:
    explicit WrappingHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    QSize sizeHint() const override
    {
        QSize size = QHeaderView::sizeHint();
        for (int logical = 0; logical < count(); ++logical) {
            if (!isSectionHidden(logical))
                size.setHeight(std::max(size.height(), sectionSizeFromContents(logical).height()));
        }
        return size;
    }

protected:
    // The header's height asks every section for its size at each change of one (a grid sizing its
    // columns asks once per column): a caption is measured once at each width, and measured again
    // only after a change of the header's font or style.
    QSize sectionSizeFromContents(int logical) const override
    {
        const QString caption = captionOf(logical);
        const int room = roomOf(logical);
        const std::pair<QString, int> key{caption, room};
        if (const auto known = m_sizes.constFind(key); known != m_sizes.cend())
            return *known;
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.section = logical;
        option.text = wrapped(caption, room);
        const QSize size = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
        if (m_sizes.size() >= kKnownSizes)
            m_sizes.clear();
        m_sizes.insert(key, size);
        return size;
    }

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_sizes.clear();
        return QHeaderView::event(event);
    }

    void paintSection(QPainter* painter, const QRect& rect, int logical) const override
    {
        if (!rect.isValid())
            return;
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logical;
        option.text = wrapped(captionOf(logical), roomOf(logical));
        option.textAlignment = defaultAlignment();
        if (isEnabled())
            option.state |= QStyle::State_Enabled;
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
    }

private:
    QString captionOf(int logical) const
    {
        return model() ? model()->headerData(logical, orientation()).toString() : QString();
    }

    // The width a section's caption has within its margins.
    int roomOf(int logical) const
    {
        QStyleOptionHeader option;
        initStyleOption(&option);
        return sectionSize(logical) - 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, &option, this);
    }

    // The caption broken into the lines that fit `room` (a word wider than that keeps a line of its
    // own).
    QString wrapped(const QString& caption, int room) const
    {
        const QFontMetrics metrics = fontMetrics();
        QStringList lines;
        for (const QString& given : caption.split(u'\n')) {
            QString line;
            for (const QString& word : given.split(u' ', Qt::SkipEmptyParts)) {
                const QString longer = line.isEmpty() ? word : line + u' ' + word;
                if (!line.isEmpty() && metrics.horizontalAdvance(longer) > room) {
                    lines << line;
                    line = word;
                } else {
                    line = longer;
                }
            }
            lines << line;
        }
        return lines.join(u'\n');
    }

    static constexpr qsizetype kKnownSizes = 512;
    mutable QHash<std::pair<QString, int>, QSize> m_sizes;
};

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), m_delegate(new Delegate(this))
{
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);
    followFont();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
}

void DataGrid::followFont()
{
    // 20 pixels a row and 18 for the row marks at the designed font, in proportion to the grid's.
    const double scale = twipsScale(font());
    verticalHeader()->setDefaultSectionSize(int(std::lround(20 * scale)));
    verticalHeader()->setFixedWidth(int(std::lround(18 * scale)));
    // A column whose width the model leaves to the view: 100 pixels at the designed font.
    horizontalHeader()->setDefaultSectionSize(twips(kDefaultColumnTwips, font()));
}

void DataGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        followFont();
        applyColumns();
    }
}

void DataGrid::setGridModel(GridModel* model)
{
    if (m_model)
        disconnect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::applyColumns);
    m_model = model;
    setModel(model);
    if (m_model) {
        connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::applyColumns);
        connect(m_model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { widenKeyColumns(first, last); });
        connect(m_model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to) {
                    widenKeyColumns(from.row(), to.row());
                });
    }
    applyColumns();
}

void DataGrid::applyColumns()
{
    if (!m_model)
        return;
    QHeaderView* header = horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        setColumnHidden(c, m_model->isColumnHidden(c));
        if (const int width = twips(m_model->columnWidthTwips(c), font()); width > 0)
            header->resizeSection(c, width);
        if (m_widenToCaptions && !isColumnHidden(c))
            header->resizeSection(c, std::max(header->sectionSize(c), header->sectionSizeHint(c)));
    }
    widenKeyColumns(0, kKeySampleRows - 1);
}

void DataGrid::widenKeyColumns(int firstRow, int lastRow)
{
    if (!m_model)
        return;
    // A column holds one kind of value: a few of its rows tell whether it holds keys.
    lastRow = std::min({lastRow, firstRow + kKeySampleRows - 1, m_model->rowCount() - 1});
    QHeaderView* header = horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c) || header->sectionSize(c) < kUnseenColumnWidth)
            continue;
        // A column the model gives no width shows its values up to a typical one, when asked.
        const bool values = m_widenToValues && m_model->columnWidthTwips(c) <= 0;
        int needed = 0;
        for (int r = std::max(0, firstRow); r <= lastRow; ++r) {
            const QString text = m_model->index(r, c).data().toString();
            needed = std::max(needed, keyColumnWidth(this, keyKindOfText(text)));
            if (values)
                needed = std::max(needed, std::min(cellTextWidth(this, text), typicalValueWidth(this)));
        }
        if (needed > header->sectionSize(c))
            header->resizeSection(c, needed);
    }
}

void DataGrid::setWidenToCaptions(bool widen)
{
    m_widenToCaptions = widen;
    applyColumns();
}

void DataGrid::setWidenToValues(bool widen)
{
    m_widenToValues = widen;
    applyColumns();
}

void DataGrid::setWrappedHeader()
{
    auto* header = new WrappingHeader(this);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    setHorizontalHeader(header);
    // The new header resets its sections on a model reset: the columns are sized and hidden after it.
    if (m_model) {
        disconnect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::applyColumns);
        connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::applyColumns);
    }
    // A column of another width may take another number of lines.
    connect(header, &QHeaderView::sectionResized, this, [this] { updateGeometries(); });
    applyColumns();
}

QWidget* DataGrid::openEditor() const
{
    QWidget* editor = m_delegate->editor();
    return editor && state() == QAbstractItemView::EditingState ? editor : nullptr;
}

bool DataGrid::commitEdit()
{
    // A refusal the user has not answered yet (the cell still shows its old text) stops the
    // caller as well as one of the edit still open: nothing of it was written.
    if (QWidget* editor = openEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    if (!m_model)
        return true;
    const QModelIndex refused = m_model->takeRefusedEdit();
    if (refused.isValid()) {
        holdRefusedCell(refused);
        return false;
    }
    return true;
}

void DataGrid::discardEdit()
{
    if (QWidget* editor = openEditor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void DataGrid::moveDown()
{
    if (!commitEdit())
        return;
    const QModelIndex cur = currentIndex();
    if (!cur.isValid() || !model())
        return;
    const QModelIndex next = model()->index(cur.row() + 1, cur.column());
    if (next.isValid())
        setCurrentIndex(next);
}

int DataGrid::currentRecord() const
{
    const QModelIndex cur = currentIndex();
    if (!cur.isValid() || !m_model || !m_model->recordset() ||
        cur.row() >= m_model->recordset()->recordCount())
        return -1;
    return cur.row();
}

bool DataGrid::goToNewRow(const QString& field)
{
    if (!commitEdit())
        return false;
    if (!m_model || !m_model->recordset())
        return true;
    m_model->setAllowAddNew(true);
    makeCurrentInField(m_model->recordset()->recordCount(), field);
    return true;
}

void DataGrid::makeCurrentInField(int row, const QString& field)
{
    if (!m_model)
        return;
    int column = field.isEmpty() ? -1 : m_model->columnOfField(field);
    if (column < 0 || isColumnHidden(column)) {
        column = -1;
        for (int c = 0; c < m_model->columnCount() && column < 0; ++c)
            if (!isColumnHidden(c))
                column = c;
    }
    if (column < 0)
        return;
    const QModelIndex target = m_model->index(row, column);
    setCurrentIndex(target);
    scrollTo(target);
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const QModelIndex refused = m_model ? m_model->refusedEdit() : QModelIndex();
    if (!refused.isValid()) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // Moving the current cell away ends its edit too; currentChanged() brings it back.
    if (!m_changingCurrent)
        holdRefusedCell(refused);
}

void DataGrid::holdRefusedCell(const QModelIndex& refused)
{
    if (currentIndex() != refused)
        setCurrentIndex(refused);
    else
        selectionModel()->select(refused, QItemSelectionModel::ClearAndSelect);
    scrollTo(refused);
    setFocus(Qt::OtherFocusReason);
}

bool DataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (QTableView::edit(index, trigger, event))
        return true;
    // The base refuses a typed key while it waits for the second click of a double-click.
    if (trigger != AnyKeyPressed || !event || event->type() != QEvent::KeyPress || state() == EditingState ||
        !(editTriggers() & AnyKeyPressed) || !model() || !(model()->flags(index) & Qt::ItemIsEditable) ||
        !QTableView::edit(index, DoubleClicked, nullptr))
        return false;
    if (QWidget* editor = openEditor())
        QCoreApplication::sendEvent(editor->focusProxy() ? editor->focusProxy() : editor, event);
    return true;
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Moving away from a cell ends its edit (the base class commits it); when the cell check
    // refused the text, the cell becomes current again.
    m_changingCurrent = true;
    QTableView::currentChanged(current, previous);
    m_changingCurrent = false;
    if (!m_model)
        return;
    const QModelIndex refused = m_model->takeRefusedEdit();
    if (refused.isValid() && refused != current) {
        const QPersistentModelIndex back(refused);
        QTimer::singleShot(0, this, [this, back] {
            if (back.isValid())
                holdRefusedCell(back);
        });
    }
}

} // namespace vek
