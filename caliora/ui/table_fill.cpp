#include "ui/table_fill.h"

#include <QTableWidget>

namespace caliora::ui {

void refill_table(QTableWidget *table, int row_count, const std::function<void(int row)> &fill_row)
{
    // Removing all rows first means the new ones are always inserted, also when their count
    // equals the old one. The view then has one full layout pending (resize-to-contents
    // columns included) and takes each placed cell as covered by it; replacing the cells of
    // rows it already shows would instead make it measure and repaint every cell on its own.
    table->setRowCount(0);
    // All rows at once: inserting them one by one makes the view and its headers react to
    // each row.
    table->setRowCount(row_count);
    int row = 0;
    try {
        for (; row < row_count; ++row)
            fill_row(row);
    } catch (...) {
        table->setRowCount(row + 1);
        throw;
    }
}

} // namespace caliora::ui
