#pragma once

// Behaviour that the editing windows of the reference data share.

#include "platform/db/DbError.h"

#include <QObject>
#include <QString>
#include <functional>

class QKeyEvent;
class QWidget;

namespace vek {

class MasterGrid;

// The editing states of a master window.
enum class MasterState
{
    Viewing,
    Adding,
    Editing,
    Deleting
};

// Sees every key typed in the program before the control that has the focus, and hands it to the
// window's handler; a true answer swallows the key.
class KeyPreview : public QObject
{
public:
    using Handler = std::function<bool(QWidget* target, QKeyEvent* key)>;
    KeyPreview(QObject* owner, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler m_handler;
};

// Enter and typed characters in `window`: Enter moves down (in `grid` to the next row, elsewhere
// as the Down key), a small letter is sent on as its capital. True when the key was handled.
bool previewMasterKey(QWidget* window, MasterGrid* grid, QWidget* target, QKeyEvent* key);

// Gives every command button of `window` the opposite of its enabled state.
void toggleButtons(QWidget* window);

// Whether the focus of `window` is in `grid`.
bool focusIsIn(const QWidget* window, const QWidget* grid);

// A window's own messages for a save or delete the database refused; an empty text leaves that
// refusal to the general error message.
struct SaveErrorTexts
{
    QString relatedRecords; // ForeignKey
    QString cannotBeBlank;  // NotNull
    QString duplicate;      // DuplicateKey
    QString duplicateTitle;
};

// Shows the window's own message for the refusal and returns true, or shows the general database
// error message and returns false.
bool showSaveError(const DbError& error, const SaveErrorTexts& texts);

} // namespace vek
