#pragma once

#include <QDate>
#include <QDialog>
#include <QPointer>

class QCalendarWidget;

namespace vek {

// The calendar pop-up of date cells: a borderless month calendar. The caller moves it under the
// date column and shows it modally; a click on a date writes that date into the control that had
// the focus when the pop-up was created (a flex grid's or a data grid's current cell, a date
// picker, a text box) and closes the pop-up. Esc closes it without writing.
//
// The date is written as a date: a flex grid cell gets "dd/MM/yyyy" with the date as its value, a
// data grid's current cell gets the date itself, a date picker its date, and a text box the text
// "dd/MM/yyyy". The calendar opens at the date the target holds, or today.
class frmdtpMonthView : public QDialog
{
    Q_OBJECT
public:
    explicit frmdtpMonthView(QWidget* owner = nullptr);

    QCalendarWidget* dtpMonView;

    // The control that receives the date; the focused control when the pop-up was created.
    QWidget* target() const { return m_target; }
    void setTarget(QWidget* target);

    // Shows the pop-up modally with its top-left corner at `globalPos`; returns the date written,
    // or an invalid date when it was closed without one.
    QDate showAt(const QPoint& globalPos);

    QDate writtenDate() const { return m_written; }

public slots:
    void dtpMonView_DateClick(const QDate& date);

private:
    QPointer<QWidget> m_target;
    QDate m_written;
};

// The date a control holds, as the calendar would open at it; invalid when none.
QDate DateOfControl(const QWidget* control);
// Writes a date into a control as the calendar does.
void WriteDateToControl(QWidget* control, const QDate& date);

} // namespace vek
