/*
 * Renders a section canvas to cropped raster or SVG pictures of a wanted physical size, and works
 * out the box and resolution limits for them. CanvasOnPaper resizes the canvas until its visible
 * drawing fills a box in inches, measuring each try with screenRendering and drawnArea, and undoes
 * it all when it goes out of scope. SectionPicture's methods each hold one while they measure or
 * paint, so whatever they need from the canvas must be read before it ends. The raster and SVG
 * methods also keep the layout of their final paint for later queries.
 */
#include "report/SectionPicture.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tarvelo {

namespace {

constexpr int kScreenMargin = 6; // pixels kept around the drawing at screen scale

// Only the canvas itself: widgets floating over it never appear in a picture.
void renderCanvas(SlopeCanvas *canvas, QPaintDevice *device) {
    canvas->render(device, QPoint(), QRegion(), QWidget::DrawWindowBackground);
}

// The canvas at screen scale on white.
QImage screenRendering(SlopeCanvas *canvas) {
    QImage image(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    // At ratio 1 one image pixel is one canvas pixel, so a rectangle found in this image can serve
    // directly as canvas coordinates.
    image.setDevicePixelRatio(1.0);
    image.fill(Qt::white);
    renderCanvas(canvas, &image);
    return image;
}

bool invalidBox(QSizeF box) {
    // Written as negated comparisons so that NaN is rejected too; a zero side passes.
    return !(box.width() >= 0.0) || !(box.height() >= 0.0); // NaN fails both comparisons
}

// While it lives, the canvas is set up for paper and sized so that its drawing fills the box;
// its destructor puts size, labels, background and view back, also when an exception passes.
class CanvasOnPaper {
public:
    // The view and size are saved in the initialisers, before the body changes anything.
    CanvasOnPaper(SlopeCanvas *canvas, QSizeF box, bool pictureLabels)
        : canvas(canvas), savedView(canvas->captureViewState()), savedSize(canvas->size()),
          screenDpi(double(canvas->logicalDpiY())) {
        canvas->setPrintBackground(true);
        canvas->setPaperSizing(pictureLabels);
        fitToBox(invalidBox(box) ? reportPictureBoxInches() : box);
    }
    ~CanvasOnPaper() {
        // The view goes back last, so that none of the other changes can disturb it.
        canvas->resize(savedSize);
        canvas->setPaperSizing(false);
        canvas->setPrintBackground(false);
        canvas->restoreViewState(savedView);
    }
    CanvasOnPaper(const CanvasOnPaper &) = delete;
    CanvasOnPaper &operator=(const CanvasOnPaper &) = delete;

    SlopeCanvas *const canvas;
    const SlopeCanvas::ViewState savedView;
    const QSize savedSize;
    const double screenDpi;

private:
    // Labels need not scale with the canvas, so the size is found by trial: render, measure,
    // multiply by s. With a 960 pixel target and a drawing 800 wide, s is 1.2 if width is the
    // tighter side, and a 960 wide canvas is tried next at 1152.
    void fitToBox(QSizeF box) {
        const double targetWidth = box.width() * screenDpi;
        const double targetHeight = box.height() * screenDpi;
        QSize trying(int(std::lround(targetWidth)), int(std::lround(targetHeight)));
        QSize best;
        double bestShrink = -1.0; // 1 / s of the best size: the closer to 1, the fuller the box
        for (int attempt = 0; attempt < 8; ++attempt) {
            canvas->resize(trying);
            canvas->zoomToExtent();
            const QRect drawn = drawnArea(screenRendering(canvas), kScreenMargin);
            const double s = std::min(targetHeight / drawn.height(), targetWidth / drawn.width());
            // s of at least 1 means the drawing stays inside the box; only such sizes may become
            // best.
            if (s >= 1.0 && 1.0 / s > bestShrink) {
                bestShrink = 1.0 / s;
                best = canvas->size(); // the size it took: never below the minimum
            }
            if (std::abs(s - 1.0) < 0.005)
                break;
            const QSize next(int(std::lround(canvas->width() * s)), int(std::lround(canvas->height() * s)));
            // Rounding can give the same size again, and another attempt would then measure the
            // same thing.
            if (next == canvas->size() || !std::isfinite(s))
                break;
            trying = next;
        }
        // The last try may overflow the box slightly or be worse than an earlier one, so the best
        // fit is restored. If no try fitted, the last size stays.
        if (best.isValid() && canvas->size() != best) {
            canvas->resize(best);
            canvas->zoomToExtent();
        }
    }
};

} // namespace

QSizeF reportPictureBoxInches() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Must precede the reads below, since width and height are counted in dots at this resolution.
    // The 120 dots taken off the height are then 0.8 inch.
    writer.setResolution(150);
    const double r = writer.resolution();
    const double width = writer.width();
    const double height = writer.height();
    return QSizeF((width - 2.0 * r) / r, (height - 120.0) * 0.55 / r);
}

QRect drawnArea(const QImage &image, int margin) {
    // RGB32 has four bytes per pixel, which lets the loop read scan lines as QRgb.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return image.rect();
    const QRgb background = rgb.pixel(0, 0);
    const auto differs = [background](QRgb pixel) {
        // The limit is strict: against a background of 255, a channel at 249 still counts as
        // background and 248 as drawn.
        return std::abs(qRed(pixel) - qRed(background)) > 6 || std::abs(qGreen(pixel) - qGreen(background)) > 6 ||
               std::abs(qBlue(pixel) - qBlue(background)) > 6;
    };
    int left = rgb.width(), top = rgb.height(), right = -1, bottom = -1;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (!differs(line[x]))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return image.rect();
    const QRect grown(QPoint(std::max(0, left - margin), std::max(0, top - margin)),
                      QPoint(std::min(right + margin, rgb.width() - 1), std::min(bottom + margin, rgb.height() - 1)));
    // Tested after growing: with a margin of 6 a lone pixel well inside the image gives 13 by 13
    // and is kept, while one in a corner is clipped to 7 by 7 and yields the whole image.
    if (grown.width() <= 8 || grown.height() <= 8)
        return image.rect();
    return grown;
}

int largestPictureDpi(double widthCm) {
    const QSizeF report = reportPictureBoxInches();
    const double wanted = widthCm / 2.54;
    const QSizeF box = widthCm > 0.0 ? QSizeF(wanted, report.height() * wanted / report.width()) : report;
    // Pixels are area times dpi squared, hence the root. A box of 5 by 4 inches gives the root of
    // 134217728 / 20, about 2590.5, so 2590.
    const double dpi = std::sqrt(double(kMaxPicturePixels / 2) / (box.width() * box.height()));
    return std::max(1, int(std::floor(dpi)));
}

int SectionPicture::largestDpi(QSizeF box) {
    const CanvasOnPaper paper(canvas_, box, true);
    // One dot less than the exact figure: the drawn size is rounded to whole pixels.
    const double pixels = double(canvas_->width()) * double(canvas_->height());
    // Pixel count grows with the square of the scale: a 1024 by 1024 canvas at 96 dpi may grow 16
    // times per side, giving 1536 and, less one, 1535.
    const double dpi = paper.screenDpi * std::sqrt(double(kMaxPicturePixels) / std::max(1.0, pixels)) - 1.0;
    return std::max(1, int(std::floor(dpi)));
}

QImage SectionPicture::sectionPicture(QImage *full, double dpi, QSizeF box, bool pictureLabels) {
    if (!(dpi > 0.0))
        dpi = 300.0;
    const CanvasOnPaper paper(canvas_, box, pictureLabels);
    const double d = dpi / paper.screenDpi;
    const qint64 width = std::llround(canvas_->width() * d);
    const qint64 height = std::llround(canvas_->height() * d);
    // The product is taken in 64 bits before any narrowing. Once it passes, neither side can
    // exceed the limit, so the casts to int below are lossless.
    if (width < 1 || height < 1 || width * height > kMaxPicturePixels) {
        if (full)
            *full = QImage();
        return QImage();
    }
    QImage rendering(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (rendering.isNull()) {
        if (full)
            *full = QImage();
        return QImage();
    }
    // The canvas paints in its own pixels and this ratio scales them up: 300 dpi on a 96 dpi
    // screen is 3.125, so 960 canvas pixels become 3000.
    rendering.setDevicePixelRatio(d);
    rendering.fill(Qt::white);
    renderCanvas(canvas_, &rendering);

    // The crop works in image pixels, so the margin is scaled as well: 6 at ratio 3.125 becomes
    // 19.
    QImage picture = rendering.copy(drawnArea(rendering, int(std::lround(d * kScreenMargin))));
    picture.setDevicePixelRatio(1.0);
    const int dotsPerMetre = int(std::lround(dpi / 0.0254));
    picture.setDotsPerMeterX(dotsPerMetre);
    picture.setDotsPerMeterY(dotsPerMetre);
    if (full)
        *full = rendering;
    // Read after the final render, because the fitting passes paint the canvas too, and before
    // paper restores it. The early returns above leave the previous picture's values in place.
    pictureUnplacedLabels_ = canvas_->lastPaint().unplacedLabels;
    pictureLayout_ = canvas_->lastPaint();
    pictureCanvasSize_ = canvas_->size();
    return picture;
}

QByteArray SectionPicture::sectionSvg(QSizeF box, bool pictureLabels) {
    const CanvasOnPaper paper(canvas_, box, pictureLabels);
    // Measured at the fitted size; the same rectangle becomes the view box, so the canvas is
    // painted unshifted and the view box does the cropping.
    const QRect crop = drawnArea(screenRendering(canvas_), kScreenMargin);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter, then the generator, so that the document is completely
        // written before the buffer is read.
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setResolution(int(std::lround(paper.screenDpi)));
        generator.setSize(crop.size());
        generator.setViewBox(crop);
        generator.setTitle(QStringLiteral("Tarvelo2026 section"));
        QPainter painter(&generator);
        canvas_->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    }
    pictureLayout_ = canvas_->lastPaint();
    pictureCanvasSize_ = canvas_->size();
    return buffer.data();
}

QSizeF SectionPicture::exportPictureBox(double widthCm) {
    const double wanted = widthCm / 2.54;
    const QSizeF report = reportPictureBoxInches();
    // Starts with the report box's proportions. The drawing may be limited by height and come out
    // narrower than the box, which the loop corrects. widthCm must be positive, as there is no
    // fallback to the report size here.
    QSizeF box(wanted, report.height() * wanted / report.width());
    for (int attempt = 0; attempt < 5; ++attempt) {
        double drawnInches = 0.0;
        {
            // Scoped so that the canvas is restored before the next attempt sets it up again.
            const CanvasOnPaper paper(canvas_, box, true);
            drawnInches = drawnArea(screenRendering(canvas_), kScreenMargin).width() / paper.screenDpi;
        }
        if (!(drawnInches > 0.0) || std::abs(drawnInches - wanted) <= 0.005 * wanted)
            break;
        // Both sides scale together, keeping the proportions: 6 inches wanted and 5 drawn enlarges
        // the box 1.2 times. After the fifth attempt the scaled box is returned without being
        // measured again.
        box *= wanted / drawnInches;
    }
    return box;
}

} // namespace tarvelo
