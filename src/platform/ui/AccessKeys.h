#pragma once

#include <QChar>
#include <QList>
#include <QSet>
#include <QString>

class QMenu;
class QWidget;

namespace vek {

// One caption of a window that may carry an access key ("&Save"), with its place in the order in
// which captions claim keys.
struct AccessKeyHolder
{
    enum Rank
    {
        CommandButton, // push buttons win
        Choice,        // check boxes and option buttons
        Frame,         // group boxes
        Label,         // labels that pass the key to a buddy
        Tab            // tab captions
    };
    QWidget* widget = nullptr;
    int tabIndex = -1; // the tab of a tab widget
    Rank rank = CommandButton;
    QString text;
};

// The access key a caption carries (the letter after a single '&', in capitals); a null QChar when
// none.
QChar accessKeyOf(const QString& caption);

// The text a caption shows: its access-key mark taken out, "&&" shown as "&".
QString shownCaption(const QString& caption);

// The captions of a window that carry access keys now: its push buttons, check boxes, option
// buttons, group boxes, labels with a buddy and tab captions, in the window's order within each
// rank; controls of other windows (dialogs it owns) are left out, and so are hidden controls
// unless `hiddenToo`.
QList<AccessKeyHolder> accessKeyHolders(QWidget* window, bool hiddenToo = false);

// Whether a menu is one that Qt builds inside its own widgets (a calendar's months, a tool bar's
// overflow): such menus are not the program's.
bool isQtOwnMenu(const QMenu* menu);

// The access keys of the menu bar of the main window whose work area shows `window` (none for a
// window of its own): Alt and such a letter opens the menu, so the window leaves them to it.
QSet<QChar> menuBarAccessKeys(const QWidget* window);

// Gives each access key of a window to one caption: command buttons first, then check boxes and
// option buttons, group boxes, labels and tabs; the keys of the menu bar over the work area that
// shows the window are never given. A caption whose key is taken keeps its text with the mark
// moved to the first letter of it that is still free, or without a mark when none is. The window's
// own menus (a grid's row menu) get their keys as below.
void makeAccessKeysUnique(QWidget* window);

// The same for the items of a menu (separators and hidden items aside), in the menu's order; its
// submenus each on their own. An item without a key then gets the first letter of its caption that
// is still free.
void makeAccessKeysUnique(QMenu* menu);

// Does the same once, when the window is first shown (after the window has built every control).
void keepAccessKeysUnique(QWidget* window);

} // namespace vek
