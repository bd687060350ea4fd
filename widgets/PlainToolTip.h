#pragma once

#include <QString>

namespace tarvelo {

// A tool tip that reads as the text it is. Qt renders a tool tip as markup whenever
// Qt::mightBeRichText() says so, and markup may load local files (an <img src=...>): names, paths
// and notes from a file or from the user go through here before they become a tool tip.
QString plainToolTip(const QString &text);

} // namespace tarvelo
