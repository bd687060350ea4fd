/*
 * Computes a label's size hint from the tab widget that is its direct parent.
 */
#include "widgets/TabCornerLabel.h"

#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace tarvelo {

QSize TabCornerLabel::sizeHint() const {
    if (auto *tabs = qobject_cast<QTabWidget *>(parentWidget())) {
        const QSize bar = tabs->tabBar()->sizeHint();
        // 400 wide with 300 of tabs gives 88; overfull gives 0.
        return {std::max(0, tabs->width() - bar.width() - 12), bar.height()};
    }
    return QLabel::sizeHint();
}

QSize TabCornerLabel::minimumSizeHint() const {
    return {0, 0};
}

} // namespace tarvelo
