#pragma once
// Measuring for the PDF case report: the font size and column widths that make a table fit the
// text width, and the breaking of running text into lines at blanks. Both draw nothing and keep
// no state; widths are whole device units of the paint device or font metrics given.
#include <QFont>
#include <QStringList>

#include <vector>

class QFontMetrics;
class QPaintDevice;

namespace tarvelo {

struct PdfColumns {
    // Each column's cell: its widest text, the cell margin and its share of the spare width.
    std::vector<int> widths;
    // Each column's widest text (head or cell) in bold at the chosen size, without the margin.
    std::vector<int> textWidths;
    // The base font at the chosen point size (its weight unchanged).
    QFont font;
};

// The table font and column widths for heads and rows within availableWidth on device. The font
// shrinks from the base size in 0.5 pt steps until the table fits or 5 pt is reached; a table too
// wide even then keeps the 5 pt widths and runs past availableWidth. Every text is measured in
// bold, so the bold head row fits too. A row counts only in the columns it has; cells beyond the
// last head are ignored.
PdfColumns fitPdfColumns(const QStringList &heads, const std::vector<QStringList> &rows, const QFont &baseFont,
                         int availableWidth, QPaintDevice *device);

// text broken at single blanks into lines no wider than width (the first line) or width - indent
// (the others, which the caller draws indented). A text that fits comes back unchanged as one
// line; a word wider than the room stands alone on its line; blanks at a break belong to neither
// line.
QStringList reportLineBreaks(const QString &text, const QFontMetrics &metrics, int width, int indent);

} // namespace tarvelo
