/*
 * Asks for at least the width of a sample readout plus 8 pixels, while the minimum size remains
 * that of the current text.
 */
#include "widgets/ReadoutLabel.h"

#include <algorithm>

namespace tarvelo {

QSize ReadoutLabel::sizeHint() const {
    QSize size = QLabel::sizeHint();
    const int widest = fontMetrics().horizontalAdvance(QStringLiteral("x = -0000.000 m, y = -0000.000 m")) + 8;
    size.setWidth(std::max(size.width(), widest));
    return size;
}

QSize ReadoutLabel::minimumSizeHint() const {
    return QLabel::sizeHint();
}

} // namespace tarvelo
