/*
 * Turns a table's selection into tab-separated text and answers the copy and select-all keys on
 * that table. copySelectionAsText attaches an event filter; on a copy press the filter calls
 * selectedTableText and puts the result on the clipboard. The filter keeps no selection of its
 * own, so the text is that of the moment of the press.
 */
#include "results/TableTextCopy.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QStringList>
#include <QTableWidget>

#include <set>

namespace tarvelo {

namespace {

class SelectionCopy : public QObject {
public:
    // The table is the parent and deletes the filter with itself, so table_ stays valid for the
    // filter's life and the caller has nothing to free.
    explicit SelectionCopy(QTableWidget *table) : QObject(table), table_(table) { table->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        const QEvent::Type type = event->type();
        if (watched != table_ || (type != QEvent::ShortcutOverride && type != QEvent::KeyPress))
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool copy = key->matches(QKeySequence::Copy);
        if (!copy && !key->matches(QKeySequence::SelectAll))
            return QObject::eventFilter(watched, event);
        // Taking the override keeps a window action on the same keys from stealing the press.
        event->accept();
        if (type == QEvent::KeyPress) {
            if (copy)
                QApplication::clipboard()->setText(selectedTableText(*table_), QClipboard::Clipboard);
            else
                table_->selectAll();
        }
        // Stops the event here; otherwise the table's own key handling would also run and could
        // overwrite the clipboard.
        return true;
    }

private:
    QTableWidget *table_;
};

} // namespace

QString selectedTableText(const QTableWidget &table) {
    // Every row and every column that holds a selected cell; a cell between them that is not
    // selected stays empty, so the columns stay under their headings.
    std::set<int> rows;
    // Sets sort and drop duplicates, so cells picked in any order come out in table order.
    std::set<int> columns;
    const QModelIndexList selected =
        table.selectionModel() ? table.selectionModel()->selectedIndexes() : QModelIndexList();
    for (const QModelIndex &index : selected) {
        rows.insert(index.row());
        columns.insert(index.column());
    }
    if (rows.empty())
        return QString();
    QStringList lines;
    QStringList headings;
    for (int c : columns) {
        const QTableWidgetItem *heading = table.horizontalHeaderItem(c);
        headings << (heading ? heading->text() : QString::number(c + 1));
    }
    lines << headings.join(QLatin1Char('\t'));
    // Cannot be null here: without a selection model rows would be empty.
    const QItemSelectionModel *model = table.selectionModel();
    for (int r : rows) {
        QStringList cells;
        for (int c : columns) {
            const QTableWidgetItem *item = table.item(r, c);
            cells << (item && model->isSelected(table.model()->index(r, c)) ? item->text() : QString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void copySelectionAsText(QTableWidget *table) {
    new SelectionCopy(table);
}

} // namespace tarvelo
