#pragma once

namespace vek {

class FlexGrid;

// Adds an empty row at the end of `grid` and makes its cell in `col` (the current column when -1)
// current, so that what is typed next fills the new row and never a row already there.
void addRowAndEnter(FlexGrid* grid, int col = -1);

} // namespace vek
