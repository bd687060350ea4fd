#pragma once
// Pictures of the section for paper, files and the clipboard, drawn by a section canvas (the report
// and the picture commands give one of their own): for the length of one picture the canvas is set
// up for paper (white, picture-sized labels, a size that makes the drawing fill the box), then put
// back exactly as it was.
#include "canvas/SlopeCanvas.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSizeF>

#include <vector>

namespace tarvelo {

// The box the report's picture fills, in inches: an A4 page at 150 dpi less a one-inch margin
// left and right, and 55 % of its height less a header. Also the box of a picture made without a size.
QSizeF reportPictureBoxInches();

// The part of the image that differs from its background (the pixel at 0, 0) by more than 6 in a
// channel, grown by margin and clipped to the image; the whole image when nothing is drawn or the
// part is 8 pixels or less across.
QRect drawnArea(const QImage &image, int margin);

// A raster picture of more pixels than this is not drawn: it would take over 1 GiB, and an
// allocation that large does not fail cleanly where memory is overcommitted.
inline constexpr qint64 kMaxPicturePixels = qint64(1) << 28;

// The most dots per inch (at least 1) a picture widthCm wide is offered at (0 or less: the report's
// size): its box then holds at most half the pixel limit, the canvas it is drawn on being somewhat
// larger than its box.
int largestPictureDpi(double widthCm);

class SectionPicture {
public:
    explicit SectionPicture(SlopeCanvas *canvas) : canvas_(canvas) {}

    // The cropped raster picture at dpi (300 when not positive) of a drawing fitted to box (in
    // inches; a negative or NaN side: the report box), with its dots per metre set. full, when
    // given, receives the uncropped rendering. A null image when the picture would be too large.
    QImage sectionPicture(QImage *full, double dpi, QSizeF box, bool pictureLabels);
    // The most dots per inch (rounded down) at which the picture fitted to box is drawn within the
    // pixel limit.
    int largestDpi(QSizeF box);
    // The SVG document of the same picture at screen scale, its size in millimetres in its head.
    QByteArray sectionSvg(QSizeF box, bool pictureLabels);
    // The box whose picture comes out widthCm wide, as nearly as the canvas allows.
    QSizeF exportPictureBox(double widthCm);

    // The labels that found no place in the last raster picture, for the report's line of them.
    const std::vector<SlopeCanvas::UnplacedLabel> &pictureUnplacedLabels() const { return pictureUnplacedLabels_; }
    // Where the last picture's paint put things, in pixels of the canvas at screen scale, and the
    // size the canvas had for it.
    const SlopeCanvas::PaintedLayout &pictureLayout() const { return pictureLayout_; }
    QSize pictureCanvasSize() const { return pictureCanvasSize_; }

private:
    SlopeCanvas *canvas_;
    SlopeCanvas::PaintedLayout pictureLayout_;
    QSize pictureCanvasSize_;
    std::vector<SlopeCanvas::UnplacedLabel> pictureUnplacedLabels_;
};

} // namespace tarvelo
