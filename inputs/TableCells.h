#pragma once
// The input pages' table cells.
#include <QTableWidget>
#include <QTableWidgetItem>

namespace tarvelo {

// The item at (row, column), made when the cell has none. An item is rewritten rather than
// replaced, so that a cell whose change is being handled stays alive.
inline QTableWidgetItem *cellItem(QTableWidget *table, int row, int column) {
    QTableWidgetItem *item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    return item;
}

} // namespace tarvelo
