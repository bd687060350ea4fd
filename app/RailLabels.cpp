/*
 * Fits a label into a narrow column with one line break at most.
 */
#include "app/RailLabels.h"

#include <QFontMetrics>

#include <algorithm>

namespace tarvelo {

QString railLabelLines(const QString &text, const QFontMetrics &metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    QString best = text;
    int bestWidth = metrics.horizontalAdvance(text);
    for (int p = 1; p < text.size(); ++p) {
        if (text.at(p) != QLatin1Char(' '))
            continue;
        const QString left = text.left(p);
        const QString right = text.mid(p + 1);
        // With 10-pixel characters and width 100, "Water table line" measures 160; breaking at 5
        // gives 100, at 11 gives 110, so "Water" stands alone. A tie keeps the earlier break.
        const int candidateWidth = std::max(metrics.horizontalAdvance(left), metrics.horizontalAdvance(right));
        if (candidateWidth < bestWidth) {
            best = left + QLatin1Char('\n') + right;
            bestWidth = candidateWidth;
        }
    }
    return best;
}

} // namespace tarvelo
