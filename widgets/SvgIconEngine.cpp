/*
 * Loads an SVG's text once at construction and renders it on demand for each icon mode.
 * Recolouring engines substitute a colour into the text before rendering, while file-colour
 * engines render it unchanged and grey the resulting image when disabled. Painting goes straight
 * to the painter as vectors unless the image needs mirroring or greying, which takes the
 * scaledPixmap route. That route keeps recent results, and the icons functions keep whole icons by
 * name.
 */
#include "widgets/SvgIconEngine.h"

#include "widgets/Branding.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <cmath>

namespace tarvelo {

namespace {

// A file that can't be opened gives empty bytes, which parsesNot treats as unparsable, so the
// engine reports itself null.
QByteArray readFile(const QString &path) {
    initResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A few sizes, modes and scales of one icon are asked for; one asked for every possible size keeps only this many.
constexpr std::size_t kRenderedKept = 16;

bool drawsText(const QByteArray &svg) {
    return svg.contains("<text");
}

bool parsesNot(const QByteArray &svg) {
    return svg.isEmpty() || !QSvgRenderer(svg).isValid();
}

} // namespace

// null_ and keepsPixmaps_ are worked out from svg_, so svg_ must stay declared before them in the
// class: members are initialised in declaration order.
SvgIconEngine::SvgIconEngine(const QString &path, const Colors &colours)
    : svg_(readFile(path)), colours_(colours), keepFileColours_(false), mirrored_(false),
      iconName_(QFileInfo(path).completeBaseName()), null_(parsesNot(svg_)), keepsPixmaps_(!drawsText(svg_)) {}

SvgIconEngine::SvgIconEngine(const QString &path, bool mirrored)
    : svg_(readFile(path)), keepFileColours_(true), mirrored_(mirrored), iconName_(QFileInfo(path).completeBaseName()),
      null_(parsesNot(svg_)), keepsPixmaps_(!drawsText(svg_)) {}

SvgIconEngine::~SvgIconEngine() = default;

QIcon SvgIconEngine::icon(const QString &path, const Colors &colours) {
    return QIcon(new SvgIconEngine(path, colours));
}

QIcon SvgIconEngine::fileColours(const QString &path) {
    return QIcon(new SvgIconEngine(path));
}

QIcon SvgIconEngine::fileColoursMirrored(const QString &path) {
    return QIcon(new SvgIconEngine(path, true));
}

QImage SvgIconEngine::greyed(const QImage &image) {
    // In this format colours aren't multiplied by alpha, so a half-transparent pixel gets the same
    // grey as an opaque one of its colour.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 0)
                continue;
            // The weights add up to 32, hence the shift by 5. Pure red gives 2805 >> 5 = 87, which
            // is then lifted by 92 to 179; white stays 255.
            const int grey = (11 * qRed(pixel) + 16 * qGreen(pixel) + 5 * qBlue(pixel)) >> 5;
            const int lifted = grey + static_cast<int>(std::lround((255 - grey) * 0.55));
            line[x] = qRgba(lifted, lifted, lifted, alpha);
        }
    }
    return out;
}

QByteArray SvgIconEngine::svgFor(QIcon::Mode mode) const {
    if (keepFileColours_)
        return svg_;
    QColor colour;
    switch (mode) {
    case QIcon::Active:
        colour = colours_.active;
        break;
    case QIcon::Selected:
        colour = colours_.selected;
        break;
    case QIcon::Disabled:
        colour = colours_.disabled;
        break;
    default:
        colour = colours_.normal;
        break;
    }
    QByteArray text = svg_;
    // name() gives "#rrggbb", so any alpha in the colour is dropped. Text without the keyword
    // comes out the same in every mode.
    text.replace(QByteArrayLiteral("currentColor"), colour.name().toLatin1());
    return text;
}

QPixmap SvgIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) {
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap SvgIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) {
    // Sizes come in logical units and are rendered in device pixels: 16 at scale 1.5 becomes 24.
    const long width = std::lround(size.width() * scale);
    const long height = std::lround(size.height() * scale);
    if (width <= 0 || height <= 0)
        return {};
    const QSize pixels(static_cast<int>(width), static_cast<int>(height));
    if (!keepsPixmaps_)
        return renderedPixmap(pixels, mode, scale);
    // Scale is part of the match because the pixmap carries it as its device pixel ratio: 32 at
    // scale 1 and 16 at scale 2 have equal pixels but different logical sizes.
    for (const Rendered &kept : rendered_)
        if (kept.pixels == pixels && kept.mode == mode && kept.scale == scale)
            return kept.pixmap;
    QPixmap pixmap = renderedPixmap(pixels, mode, scale);
    if (pixmap.isNull())
        return pixmap;
    // Drops the pixmap rendered longest ago. A hit doesn't move its entry, so even one in steady
    // use is dropped in its turn and rendered again when next asked for.
    if (rendered_.size() >= kRenderedKept)
        rendered_.erase(rendered_.begin());
    rendered_.push_back({pixels, mode, scale, pixmap});
    return pixmap;
}

QPixmap SvgIconEngine::renderedPixmap(const QSize &pixels, QIcon::Mode mode, qreal scale) const {
    if (pixels.isEmpty())
        return {};
    QSvgRenderer renderer(svgFor(mode));
    if (!renderer.isValid())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is replaced below; a painter must not
        // outlive the device it paints on.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        renderer.render(&painter, QRectF(image.rect()));
    }
    // Only file-colour icons are greyed here; a recoloured one already got its disabled colour in
    // svgFor.
    if (keepFileColours_ && mode == QIcon::Disabled)
        image = greyed(image);
    if (mirrored_)
        image = image.mirrored(true, false);
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

void SvgIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) {
    // Mirroring and greying work on finished pixels, so these cases draw a pixmap. Rendering at
    // the device's ratio, then fitting it to the logical rect, keeps it sharp on high-density
    // screens.
    if (mirrored_ || (keepFileColours_ && mode == QIcon::Disabled)) {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap pm = scaledPixmap(rect.size(), mode, state, ratio);
        painter->drawPixmap(QRectF(rect), pm, QRectF(pm.rect()));
        return;
    }
    QSvgRenderer renderer(svgFor(mode));
    if (renderer.isValid())
        renderer.render(painter, QRectF(rect));
}

QString SvgIconEngine::key() const {
    return QStringLiteral("TarveloSvgIconEngine");
}

// The copy takes the pixmaps kept so far along with the text, so a clone neither reads the file
// nor parses it again to know whether it is null.
QIconEngine *SvgIconEngine::clone() const {
    return new SvgIconEngine(*this);
}

QString SvgIconEngine::iconName() {
    return iconName_;
}

bool SvgIconEngine::isNull() {
    return null_;
}

namespace icons {

namespace {

// The key is the name alone, so each facing needs its own cache; in a shared one, whichever was
// made first would be returned for both. An icon whose file fails to load is kept too, and not
// tried again.
QIcon cached(QHash<QString, QIcon> &cache, const QString &name, bool mirror) {
    const auto hit = cache.constFind(name);
    if (hit != cache.constEnd())
        return *hit;
    const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    QIcon made = mirror ? SvgIconEngine::fileColoursMirrored(path) : SvgIconEngine::fileColours(path);
    cache.insert(name, made);
    return made;
}

} // namespace

QIcon get(const QString &name) {
    static QHash<QString, QIcon> cache;
    return cached(cache, name, false);
}

QIcon mirrored(const QString &name) {
    static QHash<QString, QIcon> cache;
    return cached(cache, name, true);
}

} // namespace icons

} // namespace tarvelo
