#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>

class QKeyEvent;
class QPushButton;
class QWidget;

namespace vek {

// The editing modes of a data window.
enum class EditMode
{
    Viewing,
    Adding,
    Editing,
    Deleting
};

// Texts the guard shows unless the window gives its own.
namespace editguardtext {
inline const QString kCloseRefused = QStringLiteral("Click Save/Cancel before proceeding");
// Asked before a change of a choice (a group, a type, a country, a date) drops the unsaved values
// of the set being edited to show another one (confirmDiscard).
inline const QString kDiscardChanges =
    QStringLiteral("The changes have not been saved. Do you want to discard them and show the other list?");
} // namespace editguardtext

// Whether leaving a grid for `control` runs the grid's checks. A control that does not (a Cancel
// button, which drops the rows unchecked) takes the focus from a grid whose current row is refused
// without the row's message. Every control causes validation unless set otherwise.
void setCausesValidation(QWidget* control, bool causes);
bool causesValidation(const QWidget* control);

// The edit states of one window, owned by it (a child QObject of the window).
//
// What it does for the window:
//   - holds the mode and, on every change of mode, sets the command buttons from the window's
//     table (one text of '1' and '0' per mode, a character per button in the order given);
//   - refuses to close the window, or the dialog that hosts it, and swallows Esc, while Save is
//     enabled: it shows the refusal text (vb::Critical) and the window stays as it was;
//   - checks the window's open grid before a button acts: a mouse press on a guarded button while
//     the grid has the focus runs the grid check first, and a refused check keeps the focus in
//     the grid (the button does not act); buttons passed to exempt() (Cancel) act unchecked;
//   - previews the keys typed into the window: Enter moves to the next row in the grid and to the
//     next control (as Down or Tab) elsewhere; small letters become capitals.
//   - runs Save and Cancel through the window's callbacks, in the order validate, save, and ends
//     in the viewing mode only when the save succeeded, or when its connection was lost during
//     COMMIT: such a save may have been stored, so the window reads its data again (the reload
//     callback) and a second Save cannot write the same new rows twice; after a save refused because
//     another user saved or deleted what the window read, it asks whether to read the stored data
//     again (Yes: read as above, in the viewing mode; No: what was typed stays).
// The guard never touches the window's data: everything that reads or writes goes through the
// callbacks.
class EditGuard : public QObject
{
    Q_OBJECT
public:
    struct Callbacks
    {
        std::function<bool()> isDirty;  // unsaved changes exist (confirmDiscard); default: none
        std::function<bool()> validate; // the checks before Save; false keeps the mode
        std::function<bool()> save;     // writes; false (after telling the user) keeps the mode
        std::function<void()> cancel;   // drops what was typed and shows the stored data again
    };
    enum class EnterKey
    {
        None, // Enter reaches the control
        Down, // Enter acts as the Down key
        Tab   // Enter acts as the Tab key
    };

    explicit EditGuard(QWidget* window);
    ~EditGuard() override;

    // The command buttons whose states the table sets, in the table's order. Each of them is also
    // guarded by the grid check.
    void setButtons(const QList<QPushButton*>& buttons);
    // The states of the buttons in `mode`: "11100" enables the first three of five.
    void setButtonStates(EditMode mode, const QString& states);
    // The button whose enabled state means "unsaved changes": close and Esc are refused while it
    // is enabled.
    void setSaveButton(QPushButton* save);
    // A button that acts without the grid check (Cancel drops the rows unchecked): a press on it
    // is not checked, and a grid the focus leaves for it runs no check either.
    void exempt(QPushButton* button);
    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    // Reads the window's data again from the database, dropping what was typed, after a save whose
    // outcome is unknown, or when the user asks to after a refusal; without it the cancel callback
    // does, or else the window's Cancel button (the exempt one, else the button named cmdCancel).
    // Either must leave the window showing what is stored, in its viewing state, on the record it
    // showed (its own Save disabled). Called after save() and after a
    // click of the Save button (setSaveButton) whose handler saves by itself: a click during which
    // a connection was lost at COMMIT ends with the data read again, in the viewing mode.
    void setReload(std::function<void()> reload) { m_reload = std::move(reload); }
    void setCloseRefusal(const QString& text, const QString& title = QString());

    // The window's editable grid and its check (end the cell's edit, check the current row;
    // false keeps the focus in the grid). `moveDown` is Enter inside the grid.
    void setGrid(QWidget* grid, std::function<bool()> check, std::function<void()> moveDown = {});
    // Leaving the grid for another control of the window (not a guarded button, which is checked
    // when pressed) runs the grid check; a refused check puts the focus back into the grid.
    void setCheckOnLeavingGrid(bool check) { m_checkOnLeaving = check; }
    // Turns on the key preview.
    void setKeyPreview(EnterKey enter, bool capitals);

    EditMode mode() const { return m_mode; }
    // Adding or editing: the controls of the record are open.
    bool isEntering() const { return m_mode == EditMode::Adding || m_mode == EditMode::Editing; }
    // Sets the mode and the buttons of its table row (a mode without a row leaves them).
    void setMode(EditMode mode);
    // Sets the mode without touching the buttons.
    void setModeOnly(EditMode mode) { m_mode = mode; }
    // The table row of the current mode applied again.
    void applyButtonStates();
    // Gives every guarded button the opposite of its enabled state.
    void toggleButtons();

    bool gridHasFocus() const;
    // The grid check, when the grid has the focus; true otherwise.
    bool leaveGrid();
    // New, Edit or Delete: the grid check, then `mode`. False changes nothing.
    bool begin(EditMode mode);
    // Save: the grid check, a box of the window whose text cannot be stored and a date box whose
    // typed text is no date (each refused by name), validate and save; true and the viewing mode after a
    // save, false (nothing changed on the screen) when a check or the save refused.
    bool save();
    // Runs a write of the window's own (a Save or a Delete its handler does by itself) as save()
    // runs the save callback: a refusal because another user saved or deleted what the window read
    // is one box, the refusal and then whether to read the stored data again (Yes: the reload, in the
    // viewing mode; No: what was typed stays); a write whose connection was lost at COMMIT ends
    // with the data read again. True when `write` succeeded; the mode is left to the window.
    bool runWrite(const std::function<bool()>& write);
    // Cancel: the cancel callback, then the viewing mode.
    void cancel();

    // False, after showing the refusal, while Save is enabled.
    bool canClose();
    // True when nothing would be lost, or the user answers Yes to `text`.
    bool confirmDiscard(const QString& text, const QString& title = QString());

signals:
    void modeChanged(vek::EditMode mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class KeyFilter;
    bool previewKey(QWidget* target, QKeyEvent* key);
    // False, after naming the box and giving it the focus, when a text box of the window holds a
    // text no statement may receive (a pasted NUL character).
    bool refuseUnstorableBox();
    void watchHost();
    // Connects, once the window's own handlers are connected (it is shown), to the Save button's
    // click, so that the check below runs after the window's handler.
    void watchSaveClicks();
    // After a save whose connection was lost during COMMIT: the reload (or cancel) callback and
    // the viewing mode.
    void readAgainAfterUnknownOutcome();
    // The window's Cancel: an exempt button, else a guarded or child button named cmdCancel (not
    // Save); null when it has none.
    QPushButton* cancelButton() const;
    // After a save refused because another user saved or deleted what the window read
    // (staleRefusals): asks whether to read the stored data again; Yes reads it as above and ends
    // in the viewing mode, No keeps what was typed and the mode. `why`, the refusal, when given
    // comes first in the same box.
    void offerReadAgain(const QString& why = QString());

    QWidget* m_window;
    QList<QPushButton*> m_buttons;
    QMap<EditMode, QString> m_states;
    QPointer<QPushButton> m_save;
    QSet<QPushButton*> m_exempt;
    Callbacks m_callbacks;
    std::function<void()> m_reload;
    QString m_closeText = editguardtext::kCloseRefused;
    QString m_closeTitle;
    QPointer<QWidget> m_grid;
    std::function<bool()> m_gridCheck;
    std::function<void()> m_moveDown;
    KeyFilter* m_keyFilter = nullptr;
    EnterKey m_enter = EnterKey::None;
    bool m_capitals = false;
    bool m_checkOnLeaving = false;
    QPointer<QPushButton> m_leftGridFor; // the focus went from the grid to this button
    QPointer<QWidget> m_host;            // a dialog that shows the window
    QPointer<QPushButton> m_watchedSave; // the Save button whose clicks are watched
    int m_unknownBeforeSave = 0;         // commitsOfUnknownOutcome() when Save was pressed
    int m_staleBeforeSave = 0;           // staleRefusals() when Save was pressed
    EditMode m_mode = EditMode::Viewing;
};

} // namespace vek
