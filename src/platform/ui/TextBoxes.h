#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace vek {

// A one-line text box named `name` with the tool tip `tip`.
QLineEdit* textBox(const QString& name, const QString& tip, QWidget* parent);

// Gives `box` the background of a disabled box while it is read-only, now and after each change
// of its read-only state, so that a locked box reads as locked beside disabled ones; an editable
// box is white again. While read-only the box is passed by Tab (a click still gives it the focus)
// and a text longer than the box shows its start.
void greyWhenReadOnly(QLineEdit* box);
// greyWhenReadOnly for every text box of `window` whose name begins with "txt" (the grids'
// in-cell editors left out).
void greyReadOnlyBoxes(QWidget* window);

// The name a message gives `box`: the text of the label whose buddy it is (its '&' marks and a
// trailing colon dropped), else its tool tip, else its object name.
QString captionOf(const QWidget* box);

} // namespace vek
