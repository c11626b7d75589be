#include "OptionalDateEdit.h"

#include <QCalendarWidget>
#include <QKeyEvent>

namespace vek {

DateBox::DateBox(const QString& format, QWidget* parent) : QDateEdit(QDate::currentDate(), parent)
{
    setDisplayFormat(format);
    setCalendarPopup(true);
    if (QCalendarWidget* calendar = calendarWidget())
        calendar->installEventFilter(this);
}

void DateBox::keyPressEvent(QKeyEvent* event)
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
    // The blank box shows no sections to type into: a digit first puts today's date there, with
    // the first section selected, so that the digit and the rest of the date replace it.
    if (isBlank() && digit) {
        setDate(QDate::currentDate());
        setCurrentSectionIndex(0);
        setSelectedSection(sectionAt(0));
    }
    const int section = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    m_advanced = digit && currentSectionIndex() != section;
}

bool DateBox::eventFilter(QObject* watched, QEvent* event)
{
    // The pop-up shows the month of the box's date: the lowest date's month for a blank one.
    if (event->type() == QEvent::Show && isBlank()) {
        if (auto* calendar = qobject_cast<QCalendarWidget*>(watched)) {
            const QDate today = QDate::currentDate();
            calendar->setCurrentPage(today.year(), today.month());
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

DateBox* makeDateBox(const QString& name, const QString& toolTip, QWidget* parent, const QString& format)
{
    auto* box = new DateBox(format, parent);
    box->setObjectName(name);
    box->setToolTip(toolTip);
    return box;
}

OptionalDateEdit::OptionalDateEdit(const QString& format, QWidget* parent) : DateBox(format, parent)
{
    setMinimumDate(noDate());
    setSpecialValueText(QStringLiteral(" "));
    setDate(noDate());
}

OptionalDateEdit* makeOptionalDateBox(const QString& name, const QString& toolTip, QWidget* parent,
                                      const QString& format)
{
    auto* box = new OptionalDateEdit(format, parent);
    box->setObjectName(name);
    box->setToolTip(toolTip);
    return box;
}

QDate dateBoxValue(const QDateEdit* box)
{
    if (const auto* optional = qobject_cast<const OptionalDateEdit*>(box))
        return optional->value();
    return box->date();
}

void setDateBoxValue(QDateEdit* box, const QDate& date)
{
    if (auto* optional = qobject_cast<OptionalDateEdit*>(box))
        optional->setValue(date);
    else if (date.isValid())
        box->setDate(date);
}

} // namespace vek
