#include "DetailGridView.h"

#include "EditGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTimer>

namespace vek {

namespace {
constexpr int kButtonWidth = 16;
} // namespace

DetailGridView::DetailGridView(QWidget* parent) : DataGrid(parent) {}

void DetailGridView::setDetailModel(EditableDetailGrid* model)
{
    if (m_detail)
        disconnect(m_detail, nullptr, this, nullptr);
    m_detail = model;
    if (m_detail) {
        // A row that leaves the grid is not checked as the current cell leaves it. Connected before
        // the view's own handlers, which move the current cell off the row.
        connect(m_detail, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_removing = true; });
        connect(m_detail, &QAbstractItemModel::rowsRemoved, this, [this] { m_removing = false; });
        connect(m_detail, &EditableDetailGrid::currentRowRequested, this,
                [this](int row, const QString& field) { makeCurrentInField(row, field); });
    }
    setGridModel(model);
}

bool DetailGridView::isButtonCell(const QModelIndex& index) const
{
    return m_detail && index.isValid() &&
           m_detail->buttonKind(index.column()) != EditableDetailGrid::ButtonKind::None;
}

QRect DetailGridView::buttonRect(const QModelIndex& index) const
{
    const QRect cell = visualRect(index);
    return QRect(cell.right() - kButtonWidth + 1, cell.top(), kButtonWidth, cell.height());
}

bool DetailGridView::pressCurrentButton(const QString& typed)
{
    const QModelIndex cur = currentIndex();
    if (!isButtonCell(cur) || !commitEdit())
        return false;
    const QPoint below = viewport()->mapToGlobal(visualRect(cur).bottomLeft());
    return m_detail->pressButton(cur.row(), m_detail->fieldOfColumn(cur.column()), window(), below, typed);
}

void DetailGridView::paintEvent(QPaintEvent* event)
{
    DataGrid::paintEvent(event);
    if (!m_detail || m_detail->rowCount() == 0)
        return;
    QPainter painter(viewport());
    const int first = std::max(0, rowAt(0));
    int last = rowAt(viewport()->height());
    if (last < 0)
        last = m_detail->rowCount() - 1;
    for (int c = 0; c < m_detail->columnCount(); ++c) {
        if (isColumnHidden(c) || m_detail->buttonKind(c) == EditableDetailGrid::ButtonKind::None)
            continue;
        for (int r = first; r <= last; ++r) {
            QStyleOptionButton option;
            option.initFrom(this);
            option.rect = buttonRect(m_detail->index(r, c));
            option.text = QStringLiteral("...");
            option.state |= QStyle::State_Raised;
            style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
        }
    }
}

void DetailGridView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // The menu opens as the button goes down, over the row under the pointer: as in any list,
        // that row becomes current first (the edit of the current cell ends and the row left is
        // checked, as a left press does). A refused edit or row stays current and opens no menu.
        event->accept();
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && index.row() != currentIndex().row()) {
            if (!commitEdit())
                return;
            m_rowRefused = false;
            setCurrentIndex(index);
            if (m_rowRefused || currentIndex().row() != index.row())
                return;
        }
        emit rowMenuRequested(event->globalPosition().toPoint());
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && isButtonCell(index) &&
        buttonRect(index).contains(event->position().toPoint())) {
        setCurrentIndex(index);
        if (currentIndex() == index)
            pressCurrentButton();
        event->accept();
        return;
    }
    DataGrid::mousePressEvent(event);
}

void DetailGridView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex cur = currentIndex();
    if (isButtonCell(cur) && state() != EditingState) {
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        const bool opens = (event->key() == Qt::Key_F4 && mods == Qt::NoModifier) ||
                           (event->key() == Qt::Key_Down && mods == Qt::AltModifier);
        if (opens) {
            pressCurrentButton();
            return;
        }
        // A pick-list cell takes its value from its list only: what is typed there opens the list,
        // searching for it.
        const QString text = event->text();
        const bool typing = !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace() &&
                            !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (typing && m_detail->buttonKind(cur.column()) == EditableDetailGrid::ButtonKind::PickList) {
            pressCurrentButton(text);
            return;
        }
    }
    DataGrid::keyPressEvent(event);
}

bool DetailGridView::runRowCheck(int row)
{
    if (!m_detail || m_checking || m_removing || !m_detail->recordset() || row < 0 ||
        row >= m_detail->recordset()->recordCount())
        return true;
    m_checking = true;
    const bool ok = m_detail->checkRow(row);
    m_checking = false;
    return ok;
}

void DetailGridView::focusOutEvent(QFocusEvent* event)
{
    DataGrid::focusOutEvent(event);
    if (!m_checkOnLeaving || m_checking || !m_detail)
        return;
    // The grid's own editor, a pick list or the calendar keep the focus in the grid.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    QWidget* next = QApplication::focusWidget();
    if (next && isAncestorOf(next))
        return;
    // Cancel drops the row unchecked; a click on the window's frame (its title bar, its close box)
    // leaves for no other control.
    if (next && (!causesValidation(next) || next->isAncestorOf(this)))
        return;
    const int row = currentRecord();
    if (row >= 0 && !runRowCheck(row)) {
        // Back to the refused row, unless a box is up in front of the grid's window meanwhile: focus
        // taken behind a box would end the edit of the control that showed it.
        QTimer::singleShot(0, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == window())
                setFocus(Qt::OtherFocusReason);
        });
    }
}

void DetailGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    DataGrid::currentChanged(current, previous);
    if (!m_checkOnRowChange || !m_detail || !previous.isValid() || previous.row() == current.row() ||
        m_checking)
        return;
    // Leaving a new or changed row runs its row check; a refusal brings the row back. The way back
    // is the grid's, not the clerk's leaving the row he went to: it checks nothing (two refused rows
    // would otherwise send each other back, a refusal at a time, for ever).
    if (!runRowCheck(previous.row())) {
        m_rowRefused = true;
        const QPersistentModelIndex back(previous);
        QTimer::singleShot(0, this, [this, back] {
            if (!back.isValid())
                return;
            const bool checking = std::exchange(m_checking, true);
            setCurrentIndex(back);
            m_checking = checking;
        });
    }
}

// ---- the row menu --------------------------------------------------------------------------

GridMenu::GridMenu(QWidget* window, const GridMenuNames& names)
    : QObject(window), mnuGrid(new QMenu(names.caption, window)),
      mnuAdd(mnuGrid->addAction(names.addCaption)), mnuDel(mnuGrid->addAction(names.delCaption))
{
    setObjectName(QStringLiteral("GridMenu"));
    mnuGrid->setObjectName(names.menu);
    mnuAdd->setObjectName(names.add);
    mnuDel->setObjectName(names.del);
    connect(mnuAdd, &QAction::triggered, this, &GridMenu::mnuAdd_Click);
    connect(mnuDel, &QAction::triggered, this, &GridMenu::mnuDel_Click);
}

void GridMenu::setNames(const QString& caption, const QString& deleteName)
{
    mnuGrid->setTitle(caption);
    mnuDel->setObjectName(deleteName);
}

void GridMenu::attach(DetailGridView* grid, const QString& name, std::function<bool()> shows)
{
    m_names.insert(grid, name);
    connect(grid, &DetailGridView::rowMenuRequested, this, [this, grid, shows](const QPoint& at) {
        if (shows && !shows())
            return;
        activate(grid);
        mnuGrid->popup(at);
    });
    connect(grid, &QObject::destroyed, this, [this, grid] { m_names.remove(grid); });
}

void GridMenu::activate(DetailGridView* grid)
{
    m_active = grid;
    m_activeName = m_names.value(grid);
}

void GridMenu::mnuAdd_Click()
{
    if (m_active && m_active->detailModel())
        m_active->detailModel()->menuAdd();
}

void GridMenu::mnuDel_Click()
{
    if (!m_active || !m_active->detailModel())
        return;
    if (!m_active->commitEdit())
        return;
    EditableDetailGrid* model = m_active->detailModel();
    const int row = m_active->currentRecord();
    // Through the window's edit guard: a row another user saved or deleted since the grid read it
    // is refused in one box that offers to read the stored data again.
    auto* window = qobject_cast<QWidget*>(parent());
    EditGuard* guard =
        window ? window->findChild<EditGuard*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (guard)
        guard->runWrite([model, row] { return model->menuDelete(row); });
    else
        model->menuDelete(row);
}

} // namespace vek
