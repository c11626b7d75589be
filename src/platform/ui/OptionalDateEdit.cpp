#include "OptionalDateEdit.h"

#include <QCalendarWidget>
#include <QKeyEvent>

namespace vek {

OptionalDateEdit::OptionalDateEdit(const QString& format, QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(format);
    setCalendarPopup(true);
    setMinimumDate(noDate());
    setSpecialValueText(QStringLiteral(" "));
    setDate(noDate());
    if (QCalendarWidget* calendar = calendarWidget())
        calendar->installEventFilter(this);
}

void OptionalDateEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool digit = !text.isEmpty() && text.at(0).isDigit();
    // A separator typed after a section that the editor already left when its last digit came
    // ("05" moves on to the month) would skip a section more: it is taken as typed and dropped.
    if (m_advanced && !digit && !text.isEmpty() && text.at(0).isPunct()) {
        m_advanced = false;
        event->accept();
        return;
    }
    // The empty box shows no sections to type into: a digit first puts today's date there, with
    // the first section selected, so that the digit and the rest of the date replace it.
    if (isEmpty() && digit) {
        setDate(QDate::currentDate());
        setCurrentSectionIndex(0);
        setSelectedSection(sectionAt(0));
    }
    const int section = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    m_advanced = digit && currentSectionIndex() != section;
}

bool OptionalDateEdit::eventFilter(QObject* watched, QEvent* event)
{
    // The pop-up shows the month of the picker's date: January 1900 for an empty one.
    if (event->type() == QEvent::Show && isEmpty()) {
        if (auto* calendar = qobject_cast<QCalendarWidget*>(watched)) {
            const QDate today = QDate::currentDate();
            calendar->setCurrentPage(today.year(), today.month());
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

} // namespace vek
