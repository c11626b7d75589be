#include "EffDatePicker.h"

#include "ComMod.h"
#include "Session.h"
#include "VEKDatEnv.h"
#include "platform/ui/MsgBox.h"

#include <QCalendarWidget>
#include <QKeyEvent>

namespace vek {

EffDatePicker::EffDatePicker(QWidget* parent) : DateBox(QStringLiteral("dd/MM/yyyy"), parent)
{
    m_reported = date();
    connect(this, &QDateEdit::dateChanged, this, &EffDatePicker::onDateChanged);
    connect(this, &QDateEdit::editingFinished, this, [this] {
        m_typing = false;
        report();
    });
    // A date picked in the calendar is reported once the pop-up has set it.
    QCalendarWidget* calendar = calendarWidget();
    connect(calendar, &QCalendarWidget::clicked, this, &EffDatePicker::report, Qt::QueuedConnection);
    connect(calendar, &QCalendarWidget::activated, this, &EffDatePicker::report, Qt::QueuedConnection);
}

void EffDatePicker::setPickedDate(const QDate& date)
{
    m_quiet = true;
    setDate(date);
    m_quiet = false;
    m_typing = false;
    m_reported = this->date();
}

void EffDatePicker::keyPressEvent(QKeyEvent* event)
{
    // Typed characters wait for the end of the typing; Enter ends it.
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint())
        m_typing = true;
    DateBox::keyPressEvent(event);
}

void EffDatePicker::onDateChanged()
{
    if (m_quiet || m_typing)
        return;
    // Moving through the open calendar is no choice yet.
    if (calendarWidget()->window()->isVisible())
        return;
    report();
}

void EffDatePicker::report()
{
    if (m_quiet || date() == m_reported)
        return;
    m_reported = date();
    // A copy: a receiver that sets the picker (the window moving it to a set's date) would change
    // what the receivers after it are told.
    const QDate chosen = m_reported;
    emit userChanged(chosen);
}

bool runLaterDateCheck(const LaterDateRule& rule, EffDatePicker* picker, const std::function<void()>& reload)
{
    const EffDateCheck check = LaterEffDateCheck(cnVEK(), rule.where, gstrLocCode, picker->date());
    if (check.error) {
        ShowDbError(check.error);
        return false;
    }
    if (check.passed)
        return true;
    MsgBox(rule.message, vb::Critical, rule.title);
    switch (rule.refusal) {
    case LaterDateRefusal::MovePickerAndReload:
        picker->setPickedDate(check.latest);
        if (reload)
            reload();
        break;
    case LaterDateRefusal::MovePickerOnly:
        picker->setPickedDate(check.latest);
        break;
    case LaterDateRefusal::Nothing:
        break;
    }
    return false;
}

} // namespace vek
