#pragma once

#include "platform/db/SchemaInfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace vek {

class FlexGrid;

namespace celltext {
inline const QString kOnlyNumbers = QStringLiteral("Please enter only numbers");
} // namespace celltext

// Edits the cells of a flex grid in place while its window is editing: the hidden editor (a text
// box or a list) is laid over a cell when the user enters it, and its value goes back into that
// cell when the user leaves the cell, when the editor loses the focus (so the last value is in
// the grid before a button's click runs) and when the grid scrolls (which also hides the editor).
// Outside editing nothing happens.
//
// A text editor's cells can hold numbers (setNumbers), by the number rule of every box and cell,
// checked when the cell is left: a text with a comma that separates no thousands ("12,5",
// "5000,5") is refused in words (readTypedNumber), naming the column, and the cell keeps what it
// held; so is a number that would be stored other than typed (numberStoredOtherwise): an
// exponent, a negative number, more digits or decimals than the column's limit holds. A number
// followed by words ("7 yrs") is left to the window, which reads it by its own rule. Digits only
// (setDigitsOnly: cells of whole amounts, whose size Save checks) refuses, with "Please enter
// only numbers", a printable key that is neither a digit nor a thousands separator ("1,500" is
// typed as it is, a decimal point is refused) and a paste of anything but such a number (or one
// with zero cents, as the cells show it); other keys (Shift, Home, End, arrows, Backspace) act
// as usual.
//
// A text editor opens with the cell's text in a form its own check takes: a number cell's grouped
// number ("1,234,567,890.00") as its digits without the grouping ("1234567890.00"), and a whole
// amount's without its zero cents as well ("1234567890"). A cell left with the text its editor
// opened with is not written: it keeps what it holds, as it shows it, and nothing is refused.
//
// The editing belongs to the editor (its parent when none is given), so a window's number cells
// are found among its children.
class CellEditing : public QObject
{
    Q_OBJECT
public:
    // What a text editor's text becomes in the cell; unset keeps the text as typed.
    using Format = std::function<QString(const QString& typed)>;

    CellEditing(FlexGrid* grid, QWidget* editor, std::function<bool()> isEditing, QObject* parent = nullptr);

    // Cells of numbers of `limit` (a column's, typedNumberLimit; none: any number of digits).
    void setNumbers(const std::optional<NumberLimit>& limit = std::nullopt);
    void setDigitsOnly(const QString& messageTitle);
    void setFormat(Format format) { m_format = std::move(format); }

    FlexGrid* grid() const { return m_grid; }
    QWidget* editor() const { return m_editor; }
    // Whether the cells hold numbers (setNumbers, setDigitsOnly).
    bool holdsNumbers() const { return m_numbers; }

    // Lays the editor over the grid's current cell (when editing).
    void place();
    // Writes the editor's value into the cell it covers (when it covers one); `hide` hides it.
    // False when the cell refused a text that is no number (the refusal shown, the cell as it was).
    bool commit(bool hide);
    // Hides the editor without writing.
    void hide();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // False, after the refusal (the editor showing the cell's text again), when the editor's text
    // is no number by the rule.
    bool numberTaken();
    // The text the editor opens with for a cell showing `shown`.
    QString editingText(const QString& shown) const;

    FlexGrid* m_grid;
    QWidget* m_editor;
    std::function<bool()> m_isEditing;
    Format m_format;
    QString m_digitsTitle;
    bool m_numbers = false;
    bool m_digitsOnly = false;
    bool m_placed = false;
    QString m_openedWith; // a text editor's text as it was laid over the cell
    std::optional<NumberLimit> m_limit;
};

// Save's check of the amount cells of `grid`: the first cell of the rows from `firstRow` down and
// of `cols` whose text is above the amount limit is refused by the name `caption` gives it (a
// critical box titled `title`) and made current; true when every amount fits.
bool amountCellsWithinLimit(FlexGrid* grid, int firstRow, const QList<int>& cols,
                            const std::function<QString(int row, int col)>& caption, const QString& title);

} // namespace vek
