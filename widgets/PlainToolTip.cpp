#include "widgets/PlainToolTip.h"

#include <QTextDocument>

namespace tarvelo {

QString plainToolTip(const QString &text) {
    if (!Qt::mightBeRichText(text))
        return text;
    // Escaped, and then shown as markup on purpose: escaped text alone would read "&amp;" where
    // Qt takes it for plain text.
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

} // namespace tarvelo
