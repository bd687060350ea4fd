#include "app/TableButtons.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>

namespace tarvelo {

void greyUntilSelected(QTableWidget *table, QPushButton *button, const QString &enabledTip) {
    if (!table || !button)
        return;
    const auto check = [table, button, enabledTip] {
        const bool any = table->selectionModel() && !table->selectionModel()->selectedRows(0).isEmpty();
        button->setEnabled(any);
        button->setToolTip(any ? (enabledTip.isEmpty()
                                      ? QCoreApplication::translate("MainWindow", "Delete the selected row(s)")
                                      : enabledTip)
                               : QCoreApplication::translate("MainWindow", "Select a row in the table first"));
    };
    QObject::connect(table, &QTableWidget::itemSelectionChanged, button, check);
    check();
}

} // namespace tarvelo
