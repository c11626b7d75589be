#pragma once

#include <QDate>
#include <QDateEdit>
#include <QPointer>

namespace vek {

// What a date box says when it refuses a typed text. %1 names the box, %2 is the text typed, %3
// what the box keeps (a date, or kNoDate for an empty box), %4 and %5 the first and last dates it
// takes; kEmpty's %2 is what the box keeps.
namespace dateboxtext {
inline const QString kNotADate = QStringLiteral("%1: \"%2\" is not a date. The box keeps %3.");
inline const QString kOutOfRange =
    QStringLiteral("%1 takes dates from %4 to %5, not \"%2\". The box keeps %3.");
inline const QString kEmpty = QStringLiteral("%1 needs a date. The box keeps %2.");
// A key the box cannot take: %1 names the box, %2 is its format, %3 the text the key would make.
inline const QString kNotTyped = QStringLiteral("%1 takes a date typed as %2, not \"%3\".");
inline const QString kNoDate = QStringLiteral("no date");
// The name of a box that has neither a label nor a tool tip.
inline const QString kUnlabelled = QStringLiteral("The date");
} // namespace dateboxtext

// The date box of every window: a date picker with a calendar pop-up whose text is what the user
// typed, character by character, and whose date is that text read as a date, or nothing else.
//
// Typing: digits (and month names where the format shows one) go where the cursor is. Over a
// selection they replace it (select-all and type: the box holds what is typed); into a section
// that is complete they overwrite it (Home and type: the typed digits replace the shown ones); a
// full section typed further goes on into the next one ("05032021"). A separator ends the section
// it is typed in ("5/3/2021") and steps over a shown one. Backspace and Delete remove characters
// and step over separators. A key that fits nowhere in the text as it stands (a separator typed
// in the year, a digit past it) takes the keys typed since the cursor was put where it is as a
// date typed from its start: "20/11/1970" typed over a selected year (or month) is 20/11/1970,
// never a year made of its digits. A key that makes no date even so is refused in words
// (kNotTyped) and the text stays as it was.
//
// Taking: as soon as the text reads as a whole date the box holds it (date() and dateChanged); the
// text shows as typed until the typing is settled, then in the box's format. A text that reads as
// no date (an unfinished one, "31/02/2026",
// "00/00/0000", one outside the box's range, or nothing in a box that must hold a date) is never
// turned into another: the box keeps its last date until the text is settled. It is settled when
// the focus leaves for another control, on Enter, on a shortcut key, and when a window saves
// (takeTypedDates): the box then names itself in a message, holds and shows again the date it held
// before the typing began (not a date the typing passed through) and refuses what would have gone
// on. While the focus only goes to another window or the calendar
// pop-up, the typed text stays.
//
// A box shows blank when it holds its lowest date and has a text for it, as OptionalDateEdit
// does; its calendar then opens at today's month.
class DateBox : public QDateEdit
{
    Q_OBJECT
public:
    // A box holding today's date, showing it in `format`.
    explicit DateBox(const QString& format = QStringLiteral("dd/MM/yyyy"), QWidget* parent = nullptr);

    // Whether the box shows no date.
    bool isBlank() const { return !specialValueText().isEmpty() && date() == minimumDate(); }
    // Whether the box shows a text being typed, not yet settled (takeTyped).
    bool isTyping() const { return m_typing; }
    // Settles the typed text: true when the box shows the date it holds (the text read as a date
    // is taken); false after the message that names the box, with the kept date shown again.
    bool takeTyped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;

private:
    struct Section;
    struct Reading;
    QList<Section> sections() const;
    QString separatorAfter(int section) const;
    Reading read(const QString& text) const;
    // The text shown, the cursor and the selection (start -1: none).
    struct Typing
    {
        QString text;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
        bool operator==(const Typing&) const = default;
    };
    struct Key
    {
        int key = 0; // Backspace or Delete, else 0 for the character typed
        QChar ch;
    };
    // `typing` after the key (`key` Backspace or Delete, else the character `ch` typed); false
    // when the box refuses it.
    bool edit(Typing& typing, int key, QChar ch) const;
    // `typing` after `keys`, each placed by edit() or, failing that, with the run before it typed
    // from the start; false (the run as it was) when a key is refused.
    bool type(Typing& typing, const QList<Key>& keys);
    void refuseKey(const Typing& typing, const QString& keys);
    Typing current() const;
    void show(const QString& text, int cursor);
    void setTyping(bool typing);
    QString shownDate() const;
    // The name the box's messages give it (captionOf): its label, else its accessible name or its
    // tool tip, never its object name.
    QString caption() const;
    void refuse(const QString& typed, const Reading& reading);
    // Runs `step` (a step of the base class that shows the held date again), keeping the typed text.
    template <typename Step> void keepingTyped(Step step);

    QList<Key> m_run;       // the keys typed since the cursor was last put by other means
    Typing m_afterRun;      // the text, cursor and selection the last key of the run left
    bool m_typing = false;  // the text shown is typed and not settled
    bool m_showing = false; // the typed text's date is being set
    QPointer<QWidget> m_calendarPopup; // the calendar's pop-up, once made
    QDate m_before;         // the date held when the typing began; invalid when none is going on
};

// A date box named `name` with its tool tip, holding today's date.
DateBox* makeDateBox(const QString& name, const QString& toolTip, QWidget* parent,
                     const QString& format = QStringLiteral("dd/MM/yyyy"));

// Settles the typed text of every date box of `window` (DateBox::takeTyped): false, with the focus
// in the first box that refused, when one did.
bool takeTypedDates(QWidget* window);

// A date box that may hold no date: the lowest date it accepts, 1 January 1900, stands for
// "no date" and shows as an empty box. A date typed into the empty box is taken as typed, and its
// calendar opens at today's month rather than at January 1900; a date picked there is taken as
// well. Emptying the box (select all, Delete) leaves it without a date.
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
