#pragma once

#include <QHash>
#include <QMainWindow>
#include <QMap>
#include <QPointer>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace vek {

class crptVekReg;

// The program's one main window: a frame over a multiple-document area, whose menus and two
// toolbars open every other window. Windows of other libraries are opened by class name through
// the window registry, report menus are handed to the handler registered for their control
// array; an item whose window or report nobody registered does nothing.
class MDIVekReg : public QMainWindow
{
    Q_OBJECT
public:
    // How a menu item opens its window.
    enum class OpenMode
    {
        Modal,         // shown modally with the main window as owner
        ChildAtActive, // a child of the frame, moved to the active window's left and top
        Child,         // a child of the frame, shown where its design places it
        FreeStanding,  // a window of its own beside the frame, modeless
    };

    struct Target
    {
        QString window; // class name in the window registry; empty: the item does nothing
        OpenMode mode = OpenMode::Modal;
    };

    explicit MDIVekReg(QWidget* parent = nullptr);
    ~MDIVekReg() override;

    QMdiArea* mdiArea;
    QToolBar* cbrMain;       // the cool bar holding the two bands below
    QToolBar* tbrMasters;    // band 1, "Master"
    QToolBar* tbrActivities; // band 2, "Transaction"
    // The report control that the report runs of every window drive (nullptr when no report
    // library is linked), and the common dialog.
    ::vek::crptVekReg* crptVekReg = nullptr;
    QObject* cdVekReg = nullptr;

    // A menu item by its control name, and for a control array by its index; nullptr when none.
    QAction* menuItem(const QString& name, int index = -1) const;
    // The menu (or submenu) of a control name, and index for control arrays.
    QMenu* menu(const QString& name, int index = -1) const;
    // The index of a control-array item or submenu; -1 for an item that is not in an array.
    static int indexOf(const QObject* item);
    // A toolbar button by its key ("Cat", "System Users", ...).
    QAction* toolbarButton(QToolBar* toolbar, const QString& key) const;
    // The window and mode a menu item opens (nothing for separators and items without action).
    Target targetOf(const QAction* item) const;

    // Opens a window of the registry in a mode: a window that is open already is brought forward
    // (after moving it, for ChildAtActive). A work-area window (Child, ChildAtActive) asked for
    // while a free-standing window is active opens as a window of its own in front of it. Returns the window,
    // or nullptr when nobody registered the class or a modal window has closed again.
    QWidget* openWindow(const QString& className, OpenMode mode);
    // Shows `window`, a window of the registry's class `className` made already (one that another
    // part of the program, or a test, has opened on a record), in a mode as openWindow shows a new
    // one; it is the class's open instance from then on. A class that is open already keeps its
    // open instance, and `window` is deleted. Returns as openWindow.
    QWidget* showWindow(const QString& className, QWidget* window, OpenMode mode);
    // The open instance of a window class, else nullptr.
    QWidget* openInstance(const QString& className) const;

public slots:
    void mnuTrans_Click(int Index);
    void tbrMasters_ButtonClick(QAction* Button);
    void tbrActivities_ButtonClick(QAction* Button);
    void mnuRegistrationExit_Click();
    void mnuVEKAbout_Click();
    void mnuHelpContent_Click();
    void mnuRegistrationHelp_Click();
    void mnu_MstRep_Click(int Index);
    void mnu_MISRep_Click(int Index);
    void mnu_MISRep1_Click(int Index);
    void mnu_MISRep5_Click(int Index);
    void mnuRegCtr_Click(int Index);
    void mnu_MISRep15_Click(int Index);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildToolbars();
    QMenu* addMenu(QMenu* parent, const QString& name, int index, const QString& caption);
    QAction* addItem(QMenu* menu, const QString& name, int index, const QString& caption);
    QAction* addItem(QMenu* menu, const QString& name, int index, const QString& caption,
                     const Target& target);
    QAction* addSeparator(QMenu* menu, const QString& name, int index = -1);
    void addReportItem(QMenu* menu, const QString& array, int index, const QString& caption,
                       bool hidden = false);
    void addButton(QToolBar* toolbar, const QString& key, const QString& tooltip);
    void addToolbarSeparator(QToolBar* toolbar);
    void buttonClick(QAction* button);
    void runTarget(const Target& target);
    void dispatchReport(const QString& array, int index);
    void sendF1();
    void showHelp(int contextId);

    QWidget* showModal(const QString& className, QWidget* window);
    // The free-standing window of the frame that is active now, which a window opened now must
    // come in front of; nullptr when the frame (or a modal dialog) is active.
    QWidget* askingWindow() const;
    // Shows a window as a window of its own (taken out of the work area when it is there) that
    // belongs to the window `over` it is opened over, else to the frame, in front with the focus.
    QWidget* showOwnWindow(QWidget* window, QWidget* over);
    QWidget* showChild(const QString& className, QWidget* window, bool atActive);
    QPoint activeWindowPosition() const;

    QHash<const QAction*, Target> m_targets;
    QMap<int, Target> m_transTargets;
    QHash<QString, QAction*> m_buttonTargets; // toolbar key -> menu item
    QHash<QString, QPointer<QWidget>> m_open; // class name (lower case) -> open window
};

// The loaded main window, or nullptr.
MDIVekReg* mainWindow();

// The program's icon (the main window's and the About box's).
QIcon programIcon();

} // namespace vek
