#pragma once

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <vector>

namespace tarvelo {

// Draws an SVG resource as an icon, either in the file's own colours (greyed when disabled) or
// recoloured per icon mode by replacing the keyword "currentColor".
class SvgIconEngine : public QIconEngine {
public:
    struct Colors {
        QColor normal;
        QColor active;
        QColor selected;
        QColor disabled;
    };

    // Recolouring engine.
    SvgIconEngine(const QString &path, const Colors &colours);
    // Engine that keeps the file's colours, mirrored left to right when asked.
    explicit SvgIconEngine(const QString &path, bool mirrored = false);
    ~SvgIconEngine() override;

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine *clone() const override;
    QString iconName() override;
    bool isNull() override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;

    static QIcon icon(const QString &path, const Colors &colours);
    static QIcon fileColours(const QString &path);
    static QIcon fileColoursMirrored(const QString &path);
    // The disabled look of a file-colour icon: each visible pixel a light grey, 55 % of the way
    // from its luminance to white.
    static QImage greyed(const QImage &image);

    // The SVG text drawn for mode.
    QByteArray svgFor(QIcon::Mode mode) const;
    // The pixmap of pixels (device pixels) rendered afresh from the text: the reference of the pixmaps scaledPixmap
    // keeps, since a window's repaint asks each tool button's icon for its pixmap and rendering an SVG parses it.
    QPixmap renderedPixmap(const QSize &pixels, QIcon::Mode mode, qreal scale) const;

private:
    SvgIconEngine(const SvgIconEngine &other) = default;

    QByteArray svg_;
    Colors colours_;
    bool keepFileColours_ = false;
    bool mirrored_ = false;
    QString iconName_;
    // Whether the text parses, found once: layouts ask for every size hint and the text never changes.
    bool null_ = true;
    // The pixmaps rendered so far, by pixel size, mode and scale: the text and the colours never change. Not for an
    // icon that draws text, which takes the fonts of the moment.
    bool keepsPixmaps_ = false;
    struct Rendered {
        QSize pixels;
        QIcon::Mode mode;
        qreal scale;
        QPixmap pixmap;
    };
    std::vector<Rendered> rendered_;
};

namespace icons {

// The icon ":/icons/<name>.svg" in its file colours, made once per name and cached.
QIcon get(const QString &name);
// The same icon mirrored left to right, with a cache of its own.
QIcon mirrored(const QString &name);

} // namespace icons

} // namespace tarvelo
