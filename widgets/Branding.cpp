/*
 * Serves the version text, the icon and the start-up picture. Both image functions register the
 * resource bundle before they touch a ":/" path, and the picture gets the version text painted on
 * each time it is loaded.
 */
#include "widgets/Branding.h"

#include "widgets/BuildInfo.h"
#include "widgets/Theme.h"

#include <QFont>
#include <QPainter>

// Q_INIT_RESOURCE declares the bundle's registration function and must be used outside any
// namespace.
static void registerTarveloAssets() {
    Q_INIT_RESOURCE(tarvelo_assets);
}

namespace tarvelo {

QString version() {
    return QString::fromLatin1(kVersion);
}

void initResources() {
    // The static's initializer runs on the first call only, even if several threads arrive
    // together.
    static const bool registered = [] {
        registerTarveloAssets();
        return true;
    }();
    (void)registered;
}

QIcon appIcon() {
    initResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/app/tarvelo-%1.png").arg(size), QSize(size, size), QIcon::Normal,
                     QIcon::Off);
    return icon;
}

QPixmap splashPixmap(double) {
    initResources();
    QPixmap pixmap;
    if (!pixmap.load(QStringLiteral(":/splash/splash-tarvelo2026-800x451.png")))
        return {};
    pixmap.setDevicePixelRatio(1.0);

    // Magenta remains if no token is named "@onAccent".
    QColor pen(Qt::magenta);
    for (const theme::Token &token : theme::tokens()) {
        if (token.first == QLatin1String("@onAccent")) {
            pen = QColor::fromString(token.second);
            break;
        }
    }
    // Set after the loop, because assigning the token's colour replaces the alpha too.
    pen.setAlphaF(0.75f);

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(pen);
    // The y value is the text baseline, 451 - 440 = 11 pixels above the bottom edge.
    painter.drawText(QPointF(30, 440), QStringLiteral("Version %1").arg(version()));
    return pixmap;
}

} // namespace tarvelo
