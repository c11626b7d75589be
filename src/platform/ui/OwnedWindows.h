#pragma once

#include <Qt>

class QWidget;

namespace vek {

// Makes `window` a window of its own that belongs to `owner`, as every window opened over another
// is: the window system keeps it above its owner, minimises it with its owner and gives it no
// task-bar entry of its own. The owner is also its parent, whose close takes it along unless the
// owner hands its windows on (handOnOwnedWindows). Its title-bar boxes and other hints are `hints`
// (their window type aside); without any title-bar hint, a plain window's boxes (minimise, maximise,
// close). A null owner makes it a window of its own that belongs
// to nobody. A shown window is hidden by the change (as by QWidget::setParent); nothing is done when
// it belongs to `owner` as asked already.
void setWindowOwner(QWidget* window, QWidget* owner, Qt::WindowFlags hints);
// The same, keeping the window's own title-bar boxes.
void setWindowOwner(QWidget* window, QWidget* owner);

// The window the user works in, to which a window opened now (a message box, a preview, a window asked
// for) belongs: the window last given a mouse press or a key press, or activated, whichever came last
// (a popup stands for the window it pops up from; a window since closed, for its owner), while it
// is shown; else the active window. The window system tells which window is active only once it has
// acted on a click, which under load may come after the work of the click has opened its window.
QWidget* workingWindow();

// From now on, when `owner` closes (is hidden by the program, not minimised), the windows it owns
// that are open then pass, as and where they are, to the window that owns `owner`, or stand on their
// own when none does; they are read and closed on their own. Asking again changes nothing.
void handOnOwnedWindows(QWidget* owner);

} // namespace vek
