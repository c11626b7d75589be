#pragma once

#include <QDate>
#include <QDateEdit>

namespace vek {

// A date picker that may hold no date: the lowest date it accepts, 1 January 1900, stands for
// "no date" and shows as an empty box. A date typed into the empty box is taken as typed (the
// first digit starts the day, or the year of a year-only picker; "05/03/2021" and "05032021" are
// the same date), and its calendar opens at today's month rather than at January 1900; a date
// picked there is taken as well.
class OptionalDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    // The "no date" value (date() of an empty picker).
    static QDate noDate() { return QDate(1900, 1, 1); }

    // An empty picker showing its dates in `format`, with a calendar pop-up.
    explicit OptionalDateEdit(const QString& format, QWidget* parent = nullptr);

    bool isEmpty() const { return date() == noDate(); }
    // The date held; invalid when the picker is empty.
    QDate value() const { return isEmpty() ? QDate() : date(); }
    // Shows `date`; an invalid date empties the picker.
    void setValue(const QDate& date) { setDate(date.isValid() ? date : noDate()); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_advanced = false; // the last digit typed completed its section and moved to the next
};

} // namespace vek
