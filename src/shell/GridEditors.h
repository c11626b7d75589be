#pragma once

#include "platform/ui/FlexGrid.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QWidget;

namespace vek {

// Editing a flex grid in place. A window keeps hidden editors beside its grid (a text box, a
// list, a date picker); when the user enters an editable cell the window places the editor over
// the current cell: the editor is moved there, sized to it, loaded with the cell's value, named
// by its column's heading (its accessible name, which its messages give), shown and focused. Writing the
// value back (usually when the editor loses the focus), hiding the editor and checking the value are the
// window's own work; CommitCellEditor does the writing.
//
// The editor kinds:
//   text  (QLineEdit)  takes the cell's text and the cell's height;
//   list  (QComboBox or DataCombo, items carrying their id as item data) chooses the cell's id,
//         or its text when the cell has no id; keeps its own height;
//   date  (QDateEdit)  shows "dd/MM/yyyy"; takes the cell's date, or today when the cell is
//         empty; keeps its own height.
// A cell keeps what an editor wrote as text plus a value (the id, the date), so dates and ids
// never go back through display text.
//
// Errors (no window, a missing grid or editor, a list that has no such entry, a cell text that is
// not a date) are reported with ShowDbError and the placing stops.

// The display format of date cells and date editors.
inline const QString kCellDateFormat = QStringLiteral("dd/MM/yyyy");

// Creates hidden editors of the three kinds, with the object name the placers look for, in the
// grid's container.
QLineEdit* CreateTextEditor(QWidget* container, const QString& name);
QComboBox* CreateListEditor(QWidget* container, const QString& name);
QDateEdit* CreateDateEditor(QWidget* container, const QString& name);

// Places `editor` over the current cell of `grid`; returns false after reporting an error.
bool PlaceCellEditor(FlexGrid* grid, QWidget* editor);
// The same with the grid and the editor found by object name in `window`.
bool PlaceCellEditor(QWidget* window, const QString& gridName, const QString& editorName);

// Writes the editor's value into the grid's current cell and, when `hide`, hides the editor.
// A list writes the chosen entry's text with its id as the cell's value (nothing chosen empties
// the cell); a date writes "dd/MM/yyyy" with the date as the value.
void CommitCellEditor(FlexGrid* grid, QWidget* editor, bool hide = true);

// The date a date editor writes into its cell: its typed text settled first (DateBox::takeTyped,
// which refuses a text that is no date in words and keeps the editor's date).
QDate CellEditorDate(QDateEdit* editor);
// The date a cell holds: its value when an editor wrote one, else its text read as "dd/MM/yyyy"
// (or ISO "yyyy-MM-dd", as dates come from the database). Invalid when the cell is empty or is
// not a date.
QDate CellDate(const FlexGrid* grid, int row, int col);
void SetCellDate(FlexGrid* grid, int row, int col, const QDate& date);
// A date written as text in a fixed format (never the locale's): invalid when it is not one.
QDate ParseCellDate(const QString& text);
// The date a date cell of a row model takes: the date a calendar wrote, or a text read as
// ParseCellDate reads it. Nullopt for an empty value; `readable` is false for a text that is no
// date.
std::optional<QDate> CellValueDate(const QVariant& value, bool* readable);

// The id a list cell holds (Null when none) and the way to fill such a cell in code.
QVariant CellId(const FlexGrid* grid, int row, int col);
void SetCellChoice(FlexGrid* grid, int row, int col, const QString& text, const QVariant& id);

// The active child window of the main window, which the placers without a window work on.
QWidget* ActiveChildWindow();

// The placers of the data windows, by the editor and grid names those windows use:
//   PlaceTxtHidden     txtHidden      over msfGrid
//   PlaceCmb1          cmb1           over msfGrid
//   PlaceTxtHiddenQual txtHiddenQual  over msfGridQual
//   PlaceCmb3          cmb3           over msfGridQual
//   PlaceTxtHiddenExp  txtHiddenExp   over msfGridExp
//   PlaceCmb2          cmb2           over msfGridExp
//   PlaceDcb1          dcb1           over msfGrid
//   PlaceDtpHidden     dtpHidden      over msfGrid
// Each works on `window`, or on the active child window when none is given.
void PlaceTxtHidden(QWidget* window = nullptr);
void PlaceCmb1(QWidget* window = nullptr);
void PlaceTxtHiddenQual(QWidget* window = nullptr);
void PlaceCmb3(QWidget* window = nullptr);
void PlaceTxtHiddenExp(QWidget* window = nullptr);
void PlaceCmb2(QWidget* window = nullptr);
void PlaceDcb1(QWidget* window = nullptr);
void PlaceDtpHidden(QWidget* window = nullptr);

// The text of a text control (line edit, editable combo, label, plain text), and setting it.
QString ControlText(const QWidget* control);
void SetControlText(QWidget* control, const QString& text);

} // namespace vek
