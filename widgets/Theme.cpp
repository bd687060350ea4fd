/*
 * Keeps one table of colour names and serves it two ways: style-sheet text gets its names swapped
 * for colours, and drawing code looks up a single QColor. Both read the table through tokens(),
 * which builds it on the first call and hands out a const reference from then on. setSheet does
 * not expand names, so a sheet written with them has to go through applyTokens first.
 */
#include "widgets/Theme.h"

#include <QWidget>

#include <algorithm>

namespace tarvelo::theme {

const QList<Token> &tokens() {
    static const QList<Token> table = {
        {QStringLiteral("@surfaceAlt"), QStringLiteral("#F7F7F5")},
        {QStringLiteral("@surface"), QStringLiteral("#FFFFFF")},
        {QStringLiteral("@borderStrong"), QStringLiteral("#B4B2A9")},
        {QStringLiteral("@border"), QStringLiteral("#D6D5D0")},
        {QStringLiteral("@textSecondary"), QStringLiteral("#5F5E5A")},
        {QStringLiteral("@textMuted"), QStringLiteral("#888780")},
        {QStringLiteral("@text"), QStringLiteral("#1F1F1D")},
        {QStringLiteral("@accentHover"), QStringLiteral("#0C447C")},
        {QStringLiteral("@accentBg"), QStringLiteral("#E6F1FB")},
        {QStringLiteral("@accentText"), QStringLiteral("#0C447C")},
        {QStringLiteral("@accent"), QStringLiteral("#185FA5")},
        {QStringLiteral("@onAccent"), QStringLiteral("#FFFFFF")},
        {QStringLiteral("@hover"), QStringLiteral("#EFEEEA")},
        {QStringLiteral("@disabled"), QStringLiteral("#B4B2A9")},
        {QStringLiteral("@violetBg"), QStringLiteral("#EEEDFE")},
        {QStringLiteral("@violetText"), QStringLiteral("#3C3489")},
        {QStringLiteral("@templateGreen"), QStringLiteral("#2D6A33")},
        {QStringLiteral("@templateGreenDark"), QStringLiteral("#1D4A22")},
        {QStringLiteral("@run"), QStringLiteral("#1C7A34")},
        {QStringLiteral("@runHover"), QStringLiteral("#156128")},
        {QStringLiteral("@runPressed"), QStringLiteral("#0F4A1E")},
        {QStringLiteral("@runDisabled"), QStringLiteral("#A9CCB1")},
        {QStringLiteral("@railSelected"), QStringLiteral("#E3F1E6")},
        {QStringLiteral("@railText"), QStringLiteral("#4A4D51")},
        {QStringLiteral("@railSelectedText"), QStringLiteral("#0F4A1F")},
    };
    return table;
}

QString applyTokens(QString text) {
    // Several names begin longer ones ("@text" / "@textSecondary"): replacing the longest first
    // keeps a short name from eating the head of a long one.
    QList<Token> ordered = tokens();
    // Sorts a copy, so tokens() keeps its own order. In table order "@run" comes before
    // "@runHover", which would turn into "#1C7A34Hover".
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Token &a, const Token &b) { return a.first.size() > b.first.size(); });
    // The colours hold no "@", so a later pass cannot match text already replaced. The end of a
    // word is not checked: "@textual" becomes "#1F1F1Dual".
    for (const Token &token : ordered)
        text.replace(token.first, token.second, Qt::CaseSensitive);
    return text;
}

QColor color(const QString &name) {
    for (const Token &token : tokens()) {
        // Names are compared whole, with their "@": "accent" is not found.
        if (token.first == name)
            return QColor::fromString(token.second);
    }
    return QColor(Qt::magenta);
}

void setSheet(QWidget *widget, const QString &sheet) {
    // styleSheet() gives the widget's own sheet, not one that reaches it from a parent. A null
    // widget is skipped.
    if (widget && widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

} // namespace tarvelo::theme
