#pragma once

#include "platform/db/SchemaInfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace vek {

class FlexGrid;

// Edits the cells of a flex grid in place while its window is editing: the hidden editor (a text
// box or a list) is laid over a cell when the user enters it, and its value goes back into that
// cell when the user leaves the cell, when the editor loses the focus (so the last value is in
// the grid before a button's click runs) and when the grid scrolls (which also hides the editor).
// Outside editing nothing happens.
//
// A text editor's cells can hold numbers of a limit (setNumbers) by the number rule of every box
// and cell, the one the number boxes keep (numberTextState, typedNumberRefusal): a key or a paste
// that would make the editor's text other than digits, thousands separators and, where the limit
// has a scale, one decimal point, or more digits before or after the point than the limit holds,
// is refused with words that name the column and what it takes, and the text stays as it was;
// other keys (Shift, Home, End, arrows, Backspace) act as usual. Cells of whole amounts
// (setDigitsOnly) take typed digits and separators only, up to kAmountDigits whole digits. A text
// that is no number or a negative one when the cell is left ("12,5", "5000,5": a comma that
// separates no thousands), or one past a setNumbers limit, is refused in words, and the cell
// keeps what it held.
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

    // Cells of numbers of `limit` (none: any number of digits; no key is refused, and leaving the
    // cell refuses a text that is no number or a negative one).
    void setNumbers(const std::optional<NumberLimit>& limit);
    // Cells of whole numbers of kAmountDigits digits; the refusals are titled `messageTitle`.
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
    // True, after the refusal, when `key` would make the editor's text no number of the limit.
    bool keyRefused(const QKeyEvent* key);
    // The caption of the column the editor covers.
    QString caption() const;

    FlexGrid* m_grid;
    QWidget* m_editor;
    std::function<bool()> m_isEditing;
    Format m_format;
    QString m_digitsTitle;
    bool m_numbers = false;
    bool m_digitsOnly = false;
    std::optional<NumberLimit> m_limit;
    bool m_placed = false;
};

// Save's check of the amount cells of `grid`: the first cell of the rows from `firstRow` down and
// of `cols` whose text is above the amount limit is refused by the name `caption` gives it (a
// critical box titled `title`) and made current; true when every amount fits.
bool amountCellsWithinLimit(FlexGrid* grid, int firstRow, const QList<int>& cols,
                            const std::function<QString(int row, int col)>& caption, const QString& title);

} // namespace vek
