#pragma once

#include <QStyledItemDelegate>

namespace tarvelo {

// Paints the results table's F.S. column in the colours of the F.S. criteria: a cell whose
// user-role data is a number takes its band's colour, bold below the lowest limit. Cells that
// carry a mark or no number keep their own foreground.
class FsColourDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

} // namespace tarvelo
