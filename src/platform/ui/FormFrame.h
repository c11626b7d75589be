#pragma once

#include "Twips.h"

#include <QFont>
#include <QIcon>
#include <QList>
#include <QMargins>
#include <QSize>
#include <QString>
#include <initializer_list>

class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace vek {

class WindowPlacer;

// The size in points the windows' texts were designed at.
inline constexpr double kFormPoints = 8.25;

// The font of the program's windows: Arial at the size of the desktop's font (the application's),
// as the menus take it. A size other than the designed 8.25 points keeps its proportion to it:
// formFont(14.25) is 14.25 / 8.25 of the desktop's size.
QFont formFont(double points = kFormPoints);

// The width a push button needs for its caption (access-key marks not counted) and its icon, with
// the style's label margin on both sides inside its frame.
int captionWidth(const QPushButton* button);

// Gives a small button (one beside a field that opens a list or searches) the size its designer
// gave in pixels at the designed font, in the proportion of its font (twipsScale), and never less
// than its caption and icon need. A height of 0 leaves the height to the layout.
void setButtonSize(QPushButton* button, const QSize& designed);

// Gives a field the width its designer gave in twips, in the proportion of its font, and never
// less than its own least width (minimumSizeHint) now.
void setFieldWidthTwips(QWidget* field, int width);

// The texts of the established command buttons; a window passes its own tool tips.
namespace formtext {
inline const QString kNew = QStringLiteral("&New");
inline const QString kAddRow = QStringLiteral("&Add Row");
inline const QString kEdit = QStringLiteral("&Edit");
inline const QString kDelete = QStringLiteral("&Delete");
inline const QString kDelRow = QStringLiteral("&Del Row");
inline const QString kSave = QStringLiteral("&Save");
inline const QString kCancel = QStringLiteral("&Cancel");
inline const QString kPrintReport = QStringLiteral("&Print Report");
} // namespace formtext

// One button of a command bar: object name, caption (with its access key) and tool tip.
struct Command
{
    QString name;
    QString text;
    QString toolTip;
};

// The icons of the buttons beside a key box, one for each meaning, used by every window: the
// magnifier of a button that searches for the key typed, the list of a button that opens a pick
// list to choose the key from.
QIcon searchIcon();
QIcon pickListIcon();

// The heading of a window: a centred label in Arial 14.25 (formFont), dark blue, named `name`.
QLabel* makeHeading(const QString& name, const QString& text, QWidget* parent);

// The chrome every data window shares, built into the window handed to the constructor:
//   - the window's object name, caption, font and window flags (`Style`);
//   - an outer vertical layout without margins, into which the parts below go in the order they
//     are added: the heading band, the body, the command bar;
//   - its starting size from the designer's twips, in the proportion of the clerk's font, or what
//     its layout needs when that is more; the clerk may make it larger, never smaller than its
//     layout needs (no window has a fixed size);
//   - its place when first shown: within the area that shows it (the screen's available area, or
//     the main window's work area), made smaller to fit there when it is larger, its heading and
//     body then scrolling above the command bar, which stays in view.
// The frame holds no state of the window's data; after the constructor's steps it may be dropped.
class FormFrame
{
public:
    enum class Style
    {
        Child, // a window of its own with a title and a close box (an MDI child or top level)
        Dialog // a dialog with a title and a close box
    };
    // How the command buttons are laid out.
    struct BarLook
    {
        QString panelName;       // a raised panel with this object name; a bare row when empty
        QSize minButton{58, 25}; // the smallest size of a button in pixels at the designed font, in
                                 // the proportion of the window's font (0 = as its text needs); a
                                 // button is never narrower than its caption and icon need
        bool fillWidth = true;   // the buttons share the width of the bar
        bool centred = false;    // the buttons are centred (bare rows only)
        bool trailing = false;   // the buttons stand at the right end (bare rows only)
        QMargins margins{4, 4, 4, 4};
    };

    FormFrame(QWidget* window, const QString& name, const QString& caption, Style style);

    QWidget* window() const { return m_window; }
    QVBoxLayout* layout() const { return m_outer; }
    void setOuterMargins(const QMargins& margins, int spacing);

    // The heading band: a label named `labelName`, inside a raised panel named `panelName` (or
    // straight in the window when the panel name is empty).
    QLabel* addHeading(const QString& labelName, const QString& text, const QString& panelName = {});
    QFrame* headingPanel() const { return m_headingPanel; }

    // The body between heading and command bar; it takes the height the window gains.
    QVBoxLayout* addBody(const QMargins& margins, int spacing);

    // The command bar with `commands` in order. Every button is created with autoDefault off.
    QList<QPushButton*> addCommandBar(const QList<Command>& commands, const BarLook& look);
    // The same, handing each button to the window's member of the same position in `members`.
    void addCommandBar(const QList<Command>& commands, const BarLook& look,
                       std::initializer_list<QPushButton**> members);
    QPushButton* addCommand(const Command& command);
    QHBoxLayout* commandBar() const { return m_bar; }
    QFrame* commandPanel() const { return m_barPanel; }

    // The window's starting size, as its designer gave it in twips, in the proportion of the
    // window's font (twipsScale), or what its layout needs when that is more: setSizeTwips takes
    // the outer size (less the frame the system draws), setClientSizeTwips the size within the frame.
    void setSizeTwips(int width, int height);
    void setClientSizeTwips(int width, int height);

    // Whether the title bar offers minimise and maximise boxes, as the window's description says
    // (every style starts with a close box only). The window's flags carry the setting; the dialog or
    // work-area window the shell shows the window in takes it from them (takeTitleBoxes).
    void setMinMaxBoxes(bool shown);

    // Where the window stands. Each takes effect when the window is first shown, on the window
    // the user sees: the window itself, or the dialog or work-area window the shell shows it in.
    // Centred on the screen of its owner (or the primary screen); a window of the main window's
    // work area is centred in the work area.
    void centre();
    // Not movable: the window goes back to its place when it is moved.
    void keepInPlace();

private:
    WindowPlacer* placer();
    // The part of the layout that stays in view when the rest scrolls (see the class comment).
    void keepInView(QObject* part);

    QWidget* m_window;
    QVBoxLayout* m_outer;
    QFrame* m_headingPanel = nullptr;
    QFrame* m_barPanel = nullptr;
    QHBoxLayout* m_bar = nullptr;
    BarLook m_look;
    WindowPlacer* m_placer = nullptr;
};

// Makes `window`, when it is first shown, keep within the area that shows it as a FormFrame window
// does: made smaller to fit there when it is larger (everything in its layout then scrolls), and
// moved into it. A FormFrame window has it already.
void placeWithinArea(QWidget* window);

// Gives `host`, the dialog or work-area window that shows `window`, the title-bar boxes the window's
// description sets (FormFrame::setMinMaxBoxes): a window that customises its title bar gets a close
// box and the minimise and maximise boxes only when it asks for them. A window that leaves its title
// bar to the system leaves the host as it is.
void takeTitleBoxes(QWidget* host, const QWidget* window);

// Centres a window on the screen of its owner (or the primary screen).
void centreOnScreen(QWidget* window);

// Gives a window the outer size its designer gave in twips (less the frame the system draws), in
// the proportion of its font (twipsScale), or what its layout needs when that is more; a window
// that changes its height at run time uses it.
void setOuterSizeTwips(QWidget* window, int width, int height);
// The same for the size within the frame.
void setClientSizeTwips(QWidget* window, int width, int height);

// Keeps a window where it stands: a window its design makes immovable goes back to its place
// when it is moved (the place it had when it was shown).
void keepInPlace(QWidget* window);

} // namespace vek
