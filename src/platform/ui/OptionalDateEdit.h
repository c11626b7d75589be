#pragma once

#include <QDate>
#include <QDateEdit>

namespace vek {

// The date box of every window: a date picker with a calendar pop-up that takes a date as it is
// typed, separators included ("05/03/2021", "5/3/2021" and "05032021" are the same date: a "/"
// typed after a section that its last digit already completed is not taken as a move to the
// next), and whose calendar opens at today's month while the box is blank (a box shows blank
// when it holds its lowest date and has a text for it, as OptionalDateEdit does).
class DateBox : public QDateEdit
{
    Q_OBJECT
public:
    // A box holding today's date, showing it in `format`.
    explicit DateBox(const QString& format = QStringLiteral("dd/MM/yyyy"), QWidget* parent = nullptr);

    // Whether the box shows no date.
    bool isBlank() const { return !specialValueText().isEmpty() && date() == minimumDate(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_advanced = false; // the last digit typed completed its section and moved to the next
};

// A date box named `name` with its tool tip, holding today's date.
DateBox* makeDateBox(const QString& name, const QString& toolTip, QWidget* parent,
                     const QString& format = QStringLiteral("dd/MM/yyyy"));

// A date box that may hold no date: the lowest date it accepts, 1 January 1900, stands for
// "no date" and shows as an empty box. A date typed into the empty box is taken as typed (the
// first digit starts the day, or the year of a year-only picker), and its calendar opens at
// today's month rather than at January 1900; a date picked there is taken as well.
class OptionalDateEdit : public DateBox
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
};

// An empty date box that may hold no date, named `name` with its tool tip.
OptionalDateEdit* makeOptionalDateBox(const QString& name, const QString& toolTip, QWidget* parent,
                                      const QString& format = QStringLiteral("dd/MM/yyyy"));
// The date a box holds; invalid for a box that may hold none and is empty.
QDate dateBoxValue(const QDateEdit* box);
// Shows `date` in a box; an invalid date empties a box that may hold none.
void setDateBoxValue(QDateEdit* box, const QDate& date);

} // namespace vek
