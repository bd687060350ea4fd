/*
 * Ties a button's enabled state and tool tip to the table's selection through one check, run at
 * once and again on each change.
 */
#include "app/TableButtons.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QPushButton>

namespace tarvelo {

void greyUntilSelected(QAbstractItemView *table, QPushButton *button, const QString &enabledTip) {
    if (!table || !button)
        return;
    const auto check = [table, button, enabledTip] {
        // selectedRows(0) counts a row only when its whole width is selected, so one picked cell
        // of several leaves the button grey.
        const bool any = table->selectionModel() && !table->selectionModel()->selectedRows(0).isEmpty();
        button->setEnabled(any);
        button->setToolTip(any ? (enabledTip.isEmpty()
                                      ? QCoreApplication::translate("MainWindow", "Delete the selected row(s)")
                                      : enabledTip)
                               : QCoreApplication::translate("MainWindow", "Select a row in the table first"));
    };
    // The connection follows the selection model present now, so the table needs its model first.
    if (table->selectionModel())
        QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, button, check);
    check();
}

} // namespace tarvelo
