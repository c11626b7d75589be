/*
 * Picks a date in a month calendar and writes it into a target control. One function reads the
 * date a control holds and its counterpart writes one, both branching on the kind of control, so
 * the calendar opens at the date it is about to replace. The target is fixed on construction or by
 * setTarget, the pop-up then runs modally, and a click writes the date and ends it.
 */
#include "frmdtpMonthView.h"

#include "GridEditors.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace vek {

QDate DateOfControl(const QWidget* control)
{
    if (!control)
        return {};
    // The grid is tested before the general item view, so its current cell goes through the grid's
    // own cell functions whatever class it derives from.
    if (auto* grid = qobject_cast<const FlexGrid*>(control))
        return CellDate(grid, grid->row(), grid->col());
    if (auto* view = qobject_cast<const QAbstractItemView*>(control)) {
        const QModelIndex i = view->currentIndex();
        if (!i.isValid())
            return {};
        const QVariant v = i.data(Qt::EditRole);
        if (v.typeId() == QMetaType::QDate)
            return v.toDate();
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        // A model that holds its dates as text is read through the same parser as a grid cell.
        return ParseCellDate(v.toString());
    }
    if (auto* edit = qobject_cast<const QDateEdit*>(control))
        return edit->date();
    return ParseCellDate(ControlText(control));
}

void WriteDateToControl(QWidget* control, const QDate& date)
{
    // An invalid date never clears the control: it keeps what it held.
    if (!control || !date.isValid())
        return;
    if (auto* grid = qobject_cast<FlexGrid*>(control)) {
        SetCellDate(grid, grid->row(), grid->col(), date);
    } else if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
        const QModelIndex i = view->currentIndex();
        if (i.isValid() && view->model())
            view->model()->setData(i, date, Qt::EditRole);
    } else if (auto* edit = qobject_cast<QDateEdit*>(control)) {
        edit->setDate(date);
    } else {
        SetControlText(control, date.toString(kCellDateFormat));
    }
}

frmdtpMonthView::frmdtpMonthView(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), dtpMonView(new QCalendarWidget(this))
{
    setObjectName(QStringLiteral("frmdtpMonthView"));
    dtpMonView->setObjectName(QStringLiteral("dtpMonView"));
    setModal(true);
    dtpMonView->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    dtpMonView->setGridVisible(false);
    // 2715 x 2355 twips, or what the calendar needs to show its month readably when that is more.
    // The calendar overlaps the window's edges by a pixel, so no border shows around it.
    const QSize need = dtpMonView->sizeHint();
    const QSize size(std::max(twips(2715), need.width()), std::max(twips(2355), need.height()));
    setFixedSize(size);
    dtpMonView->setGeometry(-1, -1, size.width() + 1, size.height() + 1);
    connect(dtpMonView, &QCalendarWidget::clicked, this, &frmdtpMonthView::dtpMonView_DateClick);
    connect(dtpMonView, &QCalendarWidget::activated, this, &frmdtpMonthView::dtpMonView_DateClick);
    // The focus is read before the pop-up shows and takes it. When no widget of the application
    // has the focus, the owner's window still knows which of its widgets had it last.
    QWidget* focused = QApplication::focusWidget();
    if (!focused && owner)
        focused = owner->window()->focusWidget();
    setTarget(focused);
}

void frmdtpMonthView::setTarget(QWidget* target)
{
    m_target = target;
    const QDate start = DateOfControl(target);
    const QDate date = start.isValid() ? start : QDate::currentDate();
    dtpMonView->setSelectedDate(date);
    dtpMonView->setCurrentPage(date.year(), date.month());
}

QDate frmdtpMonthView::showAt(const QPoint& globalPos)
{
    move(globalPos);
    execDialog(this);
    return m_written;
}

// Reached by a mouse click and by Enter or a double-click. The target is a QPointer, so a control
// destroyed meanwhile reads as null and nothing is written.
void frmdtpMonthView::dtpMonView_DateClick(const QDate& date)
{
    hide();
    m_written = date;
    WriteDateToControl(m_target, date);
    done(QDialog::Accepted);
}

} // namespace vek
