#pragma once
#include <QString>

class QFontMetrics;

namespace tarvelo {

// A step rail label that fits width in one line, or else broken at the space that makes its
// widest line narrowest.
QString railLabelLines(const QString &text, const QFontMetrics &metrics, int width);

} // namespace tarvelo
