#pragma once

#include "platform/ui/EditableDetailGrid.h"

#include <QString>
#include <QVariantList>
#include <functional>

namespace vek {

// The pickers of the detail grids' button cells, over the shell's pick list and calendar.

// A pick list of two columns, a description `widthTwips` wide and its id hidden: the query gives
// the description first and the id second, with `values()` bound to its placeholders when the
// list opens. The choice is the picked row's id and description; a cancelled list or a failed
// query (its error shown) chooses nothing. With `emptyHint`, a list whose query has no row is
// not opened the first time it is asked for: the window says instead, in the hint's words, where
// its rows come from (a later ask opens the empty list). The check runs the query once: the list
// that opens takes its rows from it.
EditableDetailGrid::Picker listPicker(const QString& query, const QString& caption, const QString& title,
                                      int widthTwips = 2500, std::function<QVariantList()> values = {},
                                      std::function<QString()> emptyHint = {});

// The calendar pop-up (frmdtpMonthView) under the cell, opening at the cell's date or today; the
// choice is the date clicked (in Pick::id). Esc chooses nothing.
EditableDetailGrid::Picker calendarPicker();

} // namespace vek
