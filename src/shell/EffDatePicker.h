#pragma once

#include "EffDateVersioning.h"
#include "platform/ui/OptionalDateEdit.h"

#include <QDateEdit>
#include <functional>

namespace vek {

// The effective-date picker of the windows of the dated rule tables: the window kit's date box
// ("dd/MM/yyyy", calendar pop-up, typed slashes taken). `userChanged` reports a date the user
// chose, once per change: a typed date when the typing ends (Enter or leaving the box), a date
// picked in the calendar when it is picked, a step of the arrow keys at once. A date the program
// puts in with setPickedDate is never reported.
class EffDatePicker : public DateBox
{
    Q_OBJECT
public:
    explicit EffDatePicker(QWidget* parent = nullptr);

    // The program's own setting of the date: not reported.
    void setPickedDate(const QDate& date);

signals:
    void userChanged(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onDateChanged();
    void report();

    QDate m_reported;
    bool m_quiet = false;
    bool m_typing = false;
};

// Runs `rule`'s later-date check at the signed-in location for the picker's date. A refusal shows
// the rule's message (critical) and then does what the rule says: `reload` runs after the picker
// took the latest date when the rule reloads. A database error is reported with ShowDbError.
// True when the check passed.
bool runLaterDateCheck(const LaterDateRule& rule, EffDatePicker* picker, const std::function<void()>& reload);

} // namespace vek
