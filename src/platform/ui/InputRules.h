#pragma once

class QKeyEvent;
class QObject;
class QWidget;

namespace vek {

// Two rules that every input of every window keeps, applied once for the whole program as its
// application starts (a program of windows; a command-line tool has none), so that no window does
// anything for them:
//   - a key pressed with Alt is an access key and never types: Qt gives it to the command whose key
//     it is, and where no enabled command takes it (Save still off) it does nothing: a text box, a
//     box of several lines, a spin or date box and a list box (a combo) never take it as typing or
//     as a choice;
//   - an input is named, for a screen reader, by the label the clerk sees beside it (labelOf, in the
//     words captionOf gives), each time it is shown; a name the window gives it stays.

// Whether `key` is an access key's press: Alt with a printable key, without Ctrl (Ctrl+Alt types a
// keyboard's third level on some desktops).
bool isAccessKeyPress(const QKeyEvent* key);

// Whether `object` takes typed keys as text or as a choice: a text box (a combo's and a spin box's
// own too), a box of several lines, a spin or date box, a combo.
bool takesTypedKeys(const QObject* object);

// Whether `widget` is an input a screen reader names: one that takes typed keys and is not a part
// of another control (the text box of a combo or a spin box, a grid's cell editor).
bool isNamedInput(const QWidget* widget);

// Names `input` by its label as above: the label's words, or no name when it has no label; a name
// the window gave it itself is left.
void nameByItsLabel(QWidget* input);

} // namespace vek
