#include "OptionalDateEdit.h"

#include "MsgBox.h"
#include "TextBoxes.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace vek {

namespace {

bool isSeparator(QChar c)
{
    return c.isSpace() || QStringLiteral("/-.,:\\").contains(c);
}

bool isPart(QChar c)
{
    return c.isLetterOrNumber();
}

bool allDigits(const QString& s)
{
    for (const QChar c : s)
        if (!c.isDigit())
            return false;
    return !s.isEmpty();
}

// The run of letters and digits around `pos` in `text`: [*start, *end), and its index, the number
// of groups of separators before it.
int runAt(const QString& text, int pos, int* start, int* end)
{
    int s = pos;
    while (s > 0 && isPart(text.at(s - 1)))
        --s;
    int e = pos;
    while (e < text.size() && isPart(text.at(e)))
        ++e;
    int index = 0;
    for (int i = 0; i < s; ++i)
        if (isSeparator(text.at(i)) && (i == 0 || !isSeparator(text.at(i - 1))))
            ++index;
    *start = s;
    *end = e;
    return index;
}

// The runs of letters and digits of `text`, a group of separators between two; false when it holds
// another character.
bool splitRuns(const QString& text, QStringList* runs)
{
    QString run;
    bool afterSeparator = false;
    for (const QChar c : text) {
        if (isPart(c)) {
            run += c;
            afterSeparator = false;
        } else if (isSeparator(c)) {
            if (!afterSeparator)
                *runs << run;
            run.clear();
            afterSeparator = true;
        } else {
            return false;
        }
    }
    *runs << run;
    return true;
}

} // namespace

struct DateBox::Section
{
    enum Kind
    {
        Day,
        Month,
        MonthName,
        Year
    } kind;
    int width;         // the characters a complete section shows: typing into it overwrites
    int maxWidth;      // the most characters it takes
    QString separator; // the format's text after it (empty for the last)
};

struct DateBox::Reading
{
    enum Kind
    {
        Date,
        Empty,
        NotADate,
        OutOfRange
    } kind = NotADate;
    QDate date;
};

DateBox::DateBox(const QString& format, QWidget* parent) : QDateEdit(QDate::currentDate(), parent)
{
    setDisplayFormat(format);
    // The calendar's pop-up is made when it is first opened or asked for (see childEvent): a window
    // of many date boxes does not build a calendar for each.
    setCalendarPopup(true);
    // A date set by the program or picked in the calendar replaces whatever was typed.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (m_typing && !m_showing) {
            setTyping(false);
            m_before = QDate();
        }
        if (!m_showing)
            m_run.clear();
    });
}

QList<DateBox::Section> DateBox::sections() const
{
    // The formats whose sections are numbers or month names, each followed by a separator: the
    // box types those itself; any other format is left to the picker's own typing.
    const QString f = displayFormat();
    QList<Section> out;
    int i = 0;
    while (i < f.size()) {
        const QChar c = f.at(i);
        if (c == u'd' || c == u'M' || c == u'y') {
            int n = 1;
            while (i + n < f.size() && f.at(i + n) == c)
                ++n;
            if (c == u'd' && n <= 2) {
                out.append({Section::Day, 2, 2, {}});
            } else if (c == u'M' && n <= 2) {
                out.append({Section::Month, 2, 2, {}});
            } else if (c == u'M' && n <= 4) {
                int longest = 3;
                for (int m = 1; m <= 12; ++m)
                    longest = qMax(longest, int(locale().monthName(m, QLocale::LongFormat).size()));
                out.append({Section::MonthName, 3, longest, {}});
            } else if (c == u'y' && n == 4) {
                out.append({Section::Year, 4, 4, {}});
            } else {
                return {};
            }
            i += n;
        } else if (isSeparator(c) && !out.isEmpty()) {
            out.last().separator += c;
            ++i;
        } else {
            return {};
        }
    }
    for (int k = 0; k < out.size(); ++k)
        if (out.at(k).separator.isEmpty() != (k + 1 == out.size()))
            return {};
    return out;
}

DateBox::Reading DateBox::read(const QString& text) const
{
    const QList<Section> secs = sections();
    const QString t = text.trimmed();
    if (t.isEmpty() || (!specialValueText().isEmpty() && text == specialValueText()))
        return {Reading::Empty, {}};
    QStringList runs;
    if (!splitRuns(t, &runs) || runs.size() != secs.size())
        return {};
    const QDate held = date();
    int day = held.day();
    int month = held.month();
    int year = held.year();
    bool dayGiven = false;
    for (int k = 0; k < secs.size(); ++k) {
        const QString& run = runs.at(k);
        switch (secs.at(k).kind) {
        case Section::Day:
            if (!allDigits(run) || run.size() > 2)
                return {};
            day = run.toInt();
            dayGiven = true;
            break;
        case Section::Month:
            if (!allDigits(run) || run.size() > 2)
                return {};
            month = run.toInt();
            break;
        case Section::MonthName:
            if (allDigits(run) && run.size() <= 2) {
                month = run.toInt();
            } else {
                month = 0;
                for (int m = 1; m <= 12 && month == 0; ++m)
                    for (const auto form : {QLocale::ShortFormat, QLocale::LongFormat})
                        if (run.compare(locale().monthName(m, form), Qt::CaseInsensitive) == 0)
                            month = m;
                if (month == 0)
                    return {};
            }
            break;
        case Section::Year:
            if (!allDigits(run) || run.size() != 4)
                return {};
            year = run.toInt();
            break;
        }
    }
    // A format without a day (a year picker) keeps the held day where the month has it.
    if (!dayGiven && month >= 1 && month <= 12 && year > 0)
        day = qMin(day, QDate(year, month, 1).daysInMonth());
    const QDate d(year, month, day);
    if (!d.isValid())
        return {};
    // A box that shows its lowest date blank cannot take that date as typed: it would show blank.
    const QDate lowest = specialValueText().isEmpty() ? minimumDate() : minimumDate().addDays(1);
    if (d < lowest || d > maximumDate())
        return {Reading::OutOfRange, d};
    return {Reading::Date, d};
}

QValidator::State DateBox::validate(QString& input, int& pos) const
{
    const QList<Section> secs = sections();
    if (secs.isEmpty())
        return QDateEdit::validate(input, pos);
    const Reading r = read(input);
    if (r.kind == Reading::Date || (r.kind == Reading::Empty && !specialValueText().isEmpty()))
        return QValidator::Acceptable;
    // A text that typing can still make a date.
    QStringList runs;
    if (!splitRuns(input.trimmed(), &runs) || runs.size() > secs.size())
        return QValidator::Invalid;
    for (int k = 0; k < runs.size(); ++k) {
        const Section& s = secs.at(k);
        const QString& run = runs.at(k);
        if (run.size() > s.maxWidth || (s.kind != Section::MonthName && !run.isEmpty() && !allDigits(run)))
            return QValidator::Invalid;
    }
    return QValidator::Intermediate;
}

void DateBox::fixup(QString& input) const
{
    // A typed text is never turned into another date.
    if (sections().isEmpty())
        QDateEdit::fixup(input);
}

QDateTime DateBox::dateTimeFromText(const QString& text) const
{
    if (sections().isEmpty())
        return QDateEdit::dateTimeFromText(text);
    const Reading r = read(text);
    QDateTime when = dateTime();
    if (r.kind == Reading::Date)
        when.setDate(r.date);
    else if (r.kind == Reading::Empty && !specialValueText().isEmpty())
        when.setDate(minimumDate());
    return when;
}

DateBox::Typing DateBox::current() const
{
    Typing t;
    if (isBlank() && !m_typing)
        return t; // the blank box shows no text to type into
    const QLineEdit* line = lineEdit();
    t.text = line->text();
    t.cursor = line->cursorPosition();
    if (line->hasSelectedText()) {
        t.selectionStart = line->selectionStart();
        t.selectionLength = int(line->selectedText().size());
    }
    return t;
}

bool DateBox::edit(Typing& s, int key, QChar ch) const
{
    const QList<Section> secs = sections();
    QString& t = s.text;
    int& c = s.cursor;
    const bool overSelection = s.selectionStart >= 0 && s.selectionLength > 0;
    if (overSelection) {
        t.remove(s.selectionStart, s.selectionLength);
        c = s.selectionStart;
    }
    s.selectionStart = -1;
    s.selectionLength = 0;
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        if (overSelection)
            return true;
        if (key == Qt::Key_Backspace && c > 0) {
            if (isSeparator(t.at(c - 1)) && c < t.size())
                --c; // a separator inside the text stays
            else
                t.remove(--c, 1);
        } else if (key == Qt::Key_Delete && c < t.size()) {
            if (isSeparator(t.at(c)) && c + 1 < t.size())
                ++c;
            else
                t.remove(c, 1);
        }
        return true;
    }
    int start = 0;
    int end = 0;
    if (isSeparator(ch)) {
        // Ends the section typed in (the rest of it is dropped) and goes on to the next.
        const int index = runAt(t, c, &start, &end);
        if (c == start || index + 1 >= secs.size())
            return false;
        t.remove(c, end - c);
        if (c < t.size() && isSeparator(t.at(c))) {
            while (c < t.size() && isSeparator(t.at(c)))
                ++c;
        } else {
            t.insert(c, secs.at(index).separator);
            c += int(secs.at(index).separator.size());
        }
        return true;
    }
    if (!isPart(ch))
        return false;
    for (int step = 0; step <= secs.size(); ++step) {
        const int index = runAt(t, c, &start, &end);
        if (index >= secs.size())
            return false;
        const Section& sec = secs.at(index);
        if (ch.isLetter() && sec.kind != Section::MonthName)
            return false;
        const int length = end - start;
        if (c < end && length >= sec.width) {
            t[c++] = ch; // a complete section: the typed character replaces the shown one
            return true;
        }
        if (length < sec.maxWidth) {
            t.insert(c++, ch);
            return true;
        }
        // A full section typed further: the character goes into the next one.
        if (index + 1 >= secs.size())
            return false;
        if (c < t.size() && isSeparator(t.at(c))) {
            while (c < t.size() && isSeparator(t.at(c)))
                ++c;
        } else {
            t.insert(c, sec.separator);
            c += int(sec.separator.size());
        }
    }
    return false;
}

void DateBox::setTyping(bool typing)
{
    m_typing = typing;
    // While the text is typed, the picker's own reading of the text and the cursor (which would
    // show the held date in its format) stays out of it.
    lineEdit()->blockSignals(typing);
}

void DateBox::show(const QString& text, int cursor)
{
    const Reading r = read(text);
    if (r.kind == Reading::Empty && !specialValueText().isEmpty()) {
        setTyping(false);
        setDate(minimumDate());
        return;
    }
    if (r.kind == Reading::Date) {
        QDateTime when = dateTime();
        when.setDate(r.date);
        if (text == textFromDateTime(when)) {
            // A date as the box shows it: the picker's own sections follow the cursor again.
            {
                const QSignalBlocker blocker(lineEdit());
                lineEdit()->setText(text);
                lineEdit()->setCursorPosition(cursor);
            }
            setTyping(false);
            m_showing = true;
            setDate(r.date);
            m_showing = false;
            lineEdit()->setCursorPosition(cursor);
            return;
        }
    }
    // Any other text stays as typed until the typing is settled; one that reads as a date is held
    // at once.
    setTyping(true);
    if (r.kind == Reading::Date) {
        m_showing = true;
        setDate(r.date);
        m_showing = false;
    }
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(cursor);
}

QString DateBox::shownDate() const
{
    return isBlank() ? dateboxtext::kNoDate : textFromDateTime(dateTime());
}

QString DateBox::caption() const
{
    if (labelOf(this) || !accessibleName().isEmpty() || !toolTip().isEmpty())
        return captionOf(this);
    return dateboxtext::kUnlabelled;
}

void DateBox::refuse(const QString& typed, const Reading& reading)
{
    const QString box = caption();
    const QString kept = shownDate();
    QString text;
    switch (reading.kind) {
    case Reading::Empty:
        text = dateboxtext::kEmpty.arg(box, kept);
        break;
    case Reading::OutOfRange: {
        const QDate lowest = specialValueText().isEmpty() ? minimumDate() : minimumDate().addDays(1);
        text = QString(dateboxtext::kOutOfRange)
                   .arg(box, typed.trimmed(), kept, textFromDateTime(QDateTime(lowest, QTime(0, 0))),
                        textFromDateTime(QDateTime(maximumDate(), QTime(0, 0))));
        break;
    }
    default:
        text = dateboxtext::kNotADate.arg(box, typed.trimmed(), kept);
        break;
    }
    MsgBox(text, vb::Critical);
}

bool DateBox::takeTyped()
{
    const QDate before = m_before;
    m_before = QDate();
    m_run.clear();
    if (!m_typing)
        return true;
    const QString typed = lineEdit()->text();
    const Reading r = read(typed);
    setTyping(false);
    const bool taken = r.kind == Reading::Date || (r.kind == Reading::Empty && !specialValueText().isEmpty());
    if (r.kind == Reading::Empty && taken)
        setDate(minimumDate());
    else if (!taken && before.isValid())
        setDate(before);
    {
        const QSignalBlocker blocker(lineEdit());
        lineEdit()->setText(isBlank() ? specialValueText() : textFromDateTime(dateTime()));
    }
    if (!taken)
        refuse(typed, r);
    return taken;
}

template <typename Step> void DateBox::keepingTyped(Step step)
{
    const QString typed = lineEdit()->text();
    const int cursor = lineEdit()->cursorPosition();
    step();
    const QSignalBlocker blocker(lineEdit());
    lineEdit()->setText(typed);
    lineEdit()->setCursorPosition(cursor);
}

bool DateBox::type(Typing& typing, const QList<Key>& keys)
{
    QList<Key> run = m_run;
    for (const Key& k : keys) {
        if (!edit(typing, k.key, k.ch)) {
            // A key that fits nowhere in the text as it stands (a separator or a digit past the
            // year): the keys typed since the cursor was put where it is, this one with them, are
            // a date typed from its start, as over a whole selection ("20/11/1970" typed over the
            // selected year). Where they make no such beginning either, the key is refused.
            Typing over;
            run << k;
            for (const Key& r : std::as_const(run))
                if (!edit(over, r.key, r.ch))
                    return false;
            typing = over;
            continue;
        }
        run << k;
    }
    m_run = run;
    return true;
}

void DateBox::refuseKey(const Typing& typing, const QString& keys)
{
    QString text = typing.text;
    int at = typing.cursor;
    if (typing.selectionStart >= 0 && typing.selectionLength > 0) {
        text.remove(typing.selectionStart, typing.selectionLength);
        at = typing.selectionStart;
    }
    text.insert(at, keys);
    MsgBox(dateboxtext::kNotTyped.arg(caption(), displayFormat().toUpper(), text.trimmed()), vb::Critical);
}

void DateBox::keyPressEvent(QKeyEvent* event)
{
    if (sections().isEmpty() || isReadOnly()) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const QString text = event->text();
    const bool typed = mods == Qt::NoModifier && !text.isEmpty() && text.at(0).isPrint();
    const bool erase =
        mods == Qt::NoModifier && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete);
    if (typed || erase || event->matches(QKeySequence::Paste)) {
        Typing t = current();
        // The keys of one run: typed one after another, with nothing moving the cursor between.
        if (!(t == m_afterRun))
            m_run.clear();
        QList<Key> keys;
        QString chars;
        if (typed || erase) {
            keys << Key{typed ? 0 : event->key(), typed ? text.at(0) : QChar()};
            chars = typed ? text.left(1) : QString();
        } else {
            chars = QApplication::clipboard()->text().trimmed();
            for (const QChar c : std::as_const(chars))
                keys << Key{0, c};
        }
        const Typing before = t;
        if (type(t, keys)) {
            if (!m_before.isValid())
                m_before = date();
            show(t.text, t.cursor);
            m_afterRun = current();
        } else {
            refuseKey(before, chars);
        }
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
        if (!takeTyped()) {
            event->accept();
            return;
        }
    } else if (m_typing) {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Steps go from a settled date; a typed text that is no date has none.
            if (read(lineEdit()->text()).kind != Reading::Date) {
                event->accept();
                return;
            }
            takeTyped();
            break;
        default:
            break;
        }
    }
    QDateEdit::keyPressEvent(event);
}

bool DateBox::event(QEvent* event)
{
    // A shortcut (Save, an access key) acts on what the box holds: the typed text is settled
    // first, and a refused one keeps the shortcut from acting.
    if (event->type() == QEvent::ShortcutOverride && m_typing) {
        if (isWindowShortcut(static_cast<QKeyEvent*>(event)) && !takeTyped()) {
            event->accept();
            return true;
        }
    }
    return QDateEdit::event(event);
}

void DateBox::focusInEvent(QFocusEvent* event)
{
    if (m_typing)
        keepingTyped([&] { QDateEdit::focusInEvent(event); });
    else
        QDateEdit::focusInEvent(event);
}

void DateBox::focusOutEvent(QFocusEvent* event)
{
    // The focus going to another window or to the calendar pop-up leaves the typing as it is.
    const Qt::FocusReason reason = event->reason();
    if (m_typing && (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)) {
        keepingTyped([&] { QDateEdit::focusOutEvent(event); });
        return;
    }
    takeTyped();
    QDateEdit::focusOutEvent(event);
}

bool DateBox::focusNextPrevChild(bool next)
{
    // Tab moves through the sections of a shown date; from a typed text it leaves the box.
    if (m_typing)
        return QWidget::focusNextPrevChild(next);
    return QDateEdit::focusNextPrevChild(next);
}

bool DateBox::eventFilter(QObject* watched, QEvent* event)
{
    // The pop-up shows the month of the box's date, and today's month for a blank one (whose date
    // is the lowest).
    if (event->type() == QEvent::Show && isBlank() && watched == m_calendarPopup) {
        if (QCalendarWidget* calendar = calendarWidget()) {
            const QDate today = QDate::currentDate();
            calendar->setCurrentPage(today.year(), today.month());
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

void DateBox::childEvent(QChildEvent* event)
{
    // The calendar's pop-up, made as the box's child when first needed, is watched from then on.
    if (event->added() && event->child()->isWidgetType() &&
        static_cast<QWidget*>(event->child())->windowType() == Qt::Popup) {
        m_calendarPopup = static_cast<QWidget*>(event->child());
        m_calendarPopup->installEventFilter(this);
    }
    QDateEdit::childEvent(event);
}

DateBox* makeDateBox(const QString& name, const QString& toolTip, QWidget* parent, const QString& format)
{
    auto* box = new DateBox(format, parent);
    box->setObjectName(name);
    box->setToolTip(toolTip);
    return box;
}

bool takeTypedDates(QWidget* window)
{
    for (DateBox* box : window->findChildren<DateBox*>()) {
        if (!box->takeTyped()) {
            box->setFocus();
            return false;
        }
    }
    return true;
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
