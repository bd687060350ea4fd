// Renders the application icon sizes and the splash picture from the SVGs beside this file.
// Build and run once from resources/ after changing a drawing, e.g.
//   g++ -std=c++17 -fPIC tools/render_pngs.cpp $(pkg-config --cflags --libs Qt6Svg Qt6Gui) -o /tmp/render_pngs
//   QT_QPA_PLATFORM=offscreen /tmp/render_pngs
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

static bool render(const char *svg, const QString &out, int width, int height, QImage::Format format) {
    QSvgRenderer renderer(QString::fromLatin1(svg));
    if (!renderer.isValid())
        return false;
    QImage image(width, height, format);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, width, height));
    painter.end();
    return image.save(out, "PNG");
}

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    bool ok = true;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        ok &= render("tools/app-icon.svg", QStringLiteral("icons/app/tarvelo-%1.png").arg(size), size, size,
                     QImage::Format_ARGB32);
    ok &= render("tools/splash.svg", QStringLiteral("splash/splash-tarvelo2026-800x451.png"), 800, 451,
                 QImage::Format_RGB32);
    std::printf("%s\n", ok ? "rendered" : "failed");
    return ok ? 0 : 1;
}
