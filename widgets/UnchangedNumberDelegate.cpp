/*
 * Compares the editor's text with the cell's edit text before anything is written, so an edit that
 * only respells the number ends without reaching the model.
 */
#include "widgets/UnchangedNumberDelegate.h"

#include "widgets/TypedNumber.h"

#include <QAbstractItemView>
#include <QLineEdit>

namespace tarvelo {

void UnchangedNumberDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const {
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        const QString newText = edit->text();
        const QString oldText = index.model() ? index.model()->data(index, Qt::EditRole).toString() : QString();
        // Read as every typed number is: "1,500" is not the 1500 a cell shows.
        if (sameTypedNumber(newText, oldText))
            return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void numericColumns(QAbstractItemView *table, const std::vector<int> &columns) {
    if (!table)
        return;
    // The table, as parent, deletes it: a view takes no ownership of the delegates set on it.
    auto *delegate = new UnchangedNumberDelegate(table);
    for (int column : columns)
        table->setItemDelegateForColumn(column, delegate);
}

} // namespace tarvelo
