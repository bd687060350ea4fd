/*
 * Sizes tables and wraps text by measuring trial layouts with font metrics. The table fit measures
 * every column again at each font size tried, then shares out leftover width once a size is
 * accepted. The line breaker grows a line piece by piece and closes it when the next piece would
 * overflow. The two functions share no state.
 */
#include "report/PdfLayout.h"

#include <QFontMetrics>

#include <algorithm>

namespace tarvelo {

PdfColumns fitPdfColumns(const QStringList &heads, const std::vector<QStringList> &rows, const QFont &baseFont,
                         int availableWidth, QPaintDevice *device) {
    const int n = int(heads.size());
    double size = baseFont.pointSizeF();
    QFont font;
    std::vector<int> textWidths(std::size_t(n), 0);
    int margin = 0;
    int total = 0;
    for (;;) {
        font = baseFont;
        // A font set in pixels has no point size: it is measured as it is, once.
        if (size > 0.0)
            font.setPointSizeF(size);
        QFont bold = font;
        bold.setWeight(QFont::Bold);
        const QFontMetrics metrics(bold, device);
        // The margin is two blanks in the trial font, so it shrinks along with the text.
        margin = metrics.horizontalAdvance(QStringLiteral("  "));
        total = 0;
        for (int i = 0; i < n; ++i) {
            int widest = metrics.horizontalAdvance(heads.at(i));
            for (const QStringList &row : rows) {
                if (row.size() > i)
                    widest = std::max(widest, metrics.horizontalAdvance(row.at(i)));
            }
            textWidths[std::size_t(i)] = widest;
            total += widest + margin;
        }
        // A base size of 5 or less, including the negative size of a pixel font, ends the loop
        // after one pass.
        if (availableWidth >= total || size <= 5.0)
            break;
        size -= 0.5;
    }

    // Whole-unit division: 100 spare units over 3 columns give 33 each, and 1 stays unused.
    const int spare = total < availableWidth ? (availableWidth - total) / std::max(1, n) : 0;
    PdfColumns columns;
    columns.textWidths = textWidths;
    columns.widths.reserve(textWidths.size());
    for (const int width : textWidths)
        columns.widths.push_back(margin + width + spare);
    columns.font = font;
    return columns;
}

QStringList reportLineBreaks(const QString &text, const QFontMetrics &metrics, int width, int indent) {
    if (metrics.horizontalAdvance(text) <= width)
        return {text};

    QStringList lines;
    QString current;
    // Consecutive blanks give empty pieces, so a run of blanks inside a line is kept.
    const QStringList pieces = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    for (const QString &piece : pieces) {
        // An empty current takes the piece without a blank, which drops blanks at the start of a
        // line.
        const QString candidate = current.isEmpty() ? piece : current + QLatin1Char(' ') + piece;
        const int room = lines.isEmpty() ? width : width - indent;
        // The emptiness test lets an overlong word start a line instead of appending an empty one
        // before it.
        if (!current.isEmpty() && metrics.horizontalAdvance(candidate) > room) {
            lines.append(current);
            current = piece;
        } else {
            current = candidate;
        }
    }
    // A text of blanks alone that is too wide leaves current empty, so the result is an empty
    // list.
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

} // namespace tarvelo
