#pragma once

#include "widgets/Preferences.h"

#include <QStyledItemDelegate>

#include <optional>

namespace tarvelo {

// Paints the results table's F.S. column in the colours of the F.S. criteria: a cell whose
// user-role data is a number takes its band's colour, bold below the lowest limit. Cells that
// carry a mark or no number keep their own foreground.
class FsColourDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // While set, every cell takes these criteria instead of reading the preference: a fit of the
    // columns measures every cell, and each read of the preference opens the settings.
    void holdCriteria(std::optional<FsCriteria> criteria) { heldCriteria_ = std::move(criteria); }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    std::optional<FsCriteria> heldCriteria_;
};

} // namespace tarvelo
