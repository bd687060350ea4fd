/*
 * Watches the table's viewport and, on show or resize, queues resizeRowsToContents through a zero
 * timer, so it runs after the event; the call is dropped if the table is destroyed first.
 */
#include "widgets/RowsFitText.h"

#include <QEvent>
#include <QTableWidget>
#include <QTimer>

namespace tarvelo {

RowsFitText::RowsFitText(QTableWidget *table) : QObject(table), table_(table) {
    if (table_)
        table_->viewport()->installEventFilter(this);
}

bool RowsFitText::eventFilter(QObject *watched, QEvent *event) {
    if (table_ && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
        QTimer::singleShot(0, table_, [table = table_] { table->resizeRowsToContents(); });
    return QObject::eventFilter(watched, event);
}

} // namespace tarvelo
