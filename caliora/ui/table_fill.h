#pragma once

// Refilling a QTableWidget with many rows at once. Inserting row by row makes the view
// react to every row, and replacing the cells of rows it already shows makes it measure
// each cell on its own; here it learns the new row count once and lays out and paints the
// table as a whole afterwards. The table ends up with the same rows, cells and item data.

#include <functional>

class QTableWidget;

namespace caliora::ui {

// Removes every row of `table`, adds `row_count` empty rows, and calls `fill_row` for each
// row in order; `fill_row` places that row's cells with QTableWidget::setItem. If
// `fill_row` throws, the rows after the one it was filling are removed again, so the table
// shows the rows and cells placed so far, and the exception goes on to the caller.
void refill_table(QTableWidget *table, int row_count, const std::function<void(int row)> &fill_row);

} // namespace caliora::ui
