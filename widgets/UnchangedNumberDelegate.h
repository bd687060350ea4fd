#pragma once

#include <QStyledItemDelegate>

#include <vector>

class QAbstractItemView;

namespace tarvelo {

// The delegate of numeric table columns: an edit whose text is the same number as the cell's
// text (1.5 -> "1.50", " 1.5 ") is not written, so the cell keeps its exact text and no change
// signal, cell handler or undo step follows.
class UnchangedNumberDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

// Gives the columns of a table one such delegate.
void numericColumns(QAbstractItemView *table, const std::vector<int> &columns);

} // namespace tarvelo
