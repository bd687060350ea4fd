// The section picture on paper: the canvas put back after every picture, resolution and dots per
// metre, the drawn area, a box smaller than the canvas allows, wide and tall sections filling the
// box, and the SVG's head.
#include "../canvas/paintscenes.h"

#include "report/SectionPicture.h"
#include "tests/support/canvas_scene.h"

#include <QPalette>
#include <QRegularExpression>
#include <QtTest>

using tarvelo::SectionPicture;

namespace {

// What a picture may disturb on the canvas and has to put back: the view, the widget size, the
// window colour and the paper sizing. A snapshot is taken before and after each call and the two
// are compared.
struct CanvasLook {
    SlopeCanvas::ViewState view;
    QSize size;
    QColor background;
    bool paperSizing = false;

    // Everything is read through the canvas's getters and stored by value. A setting added to the
    // struct must be read here and compared in operator== as well, or a change to it goes
    // unnoticed.
    static CanvasLook of(const SlopeCanvas &canvas) {
        return {canvas.captureViewState(), canvas.size(), canvas.palette().color(QPalette::Window),
                canvas.viewChoices().paperSizing};
    }
    // The view limits are compared exactly, without a tolerance. A restore has to bring back the
    // stored numbers; a range worked out afresh and off by a rounding error counts as changed.
    bool operator==(const CanvasLook &o) const {
        return view.worldXMin == o.view.worldXMin && view.worldXMax == o.view.worldXMax &&
               view.worldYMin == o.view.worldYMin && view.worldYMax == o.view.worldYMax &&
               view.autoFit == o.view.autoFit && size == o.size && background == o.background &&
               paperSizing == o.paperSizing;
    }
};

// The view is set last, after the scene has been built, so nothing the scene helpers do to it
// remains. It spans 87 by 51 units, a ratio of about 1.71, on a canvas of ratio 1.56.
std::unique_ptr<SlopeCanvas> layeredCanvas() {
    auto canvas = paintscene::makeCanvas(700, 450);
    paintscene::layeredSlope(*canvas);
    paintscene::waterLoadAnchorCrack(*canvas);
    paintscene::criticalCircleWithContours(*canvas);
    // A view of its own that no fitting would give, without auto-fit.
    canvas->restoreViewState(SlopeCanvas::ViewState{-12.0, 75.0, -3.0, 48.0, false});
    return canvas;
}

// One region of the given extent, without axes, so that its shape alone decides the picture's.
std::unique_ptr<SlopeCanvas> blockCanvas(double width, double height) {
    auto canvas = paintscene::makeCanvas(600, 400);
    canvas->setRegionsMode(true);
    // The crop follows whatever is drawn, so an axis or an origin marker would widen the picture
    // beyond the region.
    canvas->setAxisVisible(false);
    canvas->setOriginMarkerVisible(false);
    // The single boundary goes down the left side, along the bottom and up the right side. The
    // ground profile further down supplies the top edge between the same two corners.
    canvasscene::setLayerBoundaries(*canvas, {{{0, height}, {0, 0}, {width, 0}, {width, height}}});
    canvasscene::setLayerMaterialIds(*canvas, {1});
    canvasscene::setGroundProfile(*canvas, {{0, height}, {width, height}});
    return canvas;
}

// A new QImage has undefined contents, so the fill is needed before single pixels are set for a
// test.
QImage whiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

Q_DECLARE_METATYPE(QImage)

class TestSectionPicture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void canvasIsPutBackAfterEveryPicture();
    void resolutionScalesPixelsAndDotsPerMetre();
    // Qt Test pairs this slot with drawnArea by the _data suffix and runs that test once for each
    // row added here, so the two names must change together.
    void drawnArea_data();
    void drawnArea();
    void boxBelowTheCanvasMinimumGivesALargerPicture();
    void sectionFillsTheBoxWidthOrHeight_data();
    void sectionFillsTheBoxWidthOrHeight();
    void svgHeadStatesTheCropSize();
    void reportBoxIsAnA4PageLessMargins();
};

void TestSectionPicture::canvasIsPutBackAfterEveryPicture() {
    auto canvas = layeredCanvas();
    SectionPicture pictures(canvas.get());
    const CanvasLook before = CanvasLook::of(*canvas);
    // Neither a resolution nor a box is usable here, and no uncropped image is asked for. The call
    // must still fall back to values that give a picture.
    QVERIFY(!pictures.sectionPicture(nullptr, 0.0, QSizeF(-1, -1), true).isNull());
    QVERIFY(CanvasLook::of(*canvas) == before);
    QVERIFY(!pictures.sectionSvg(QSizeF(4.0, 3.0), true).isEmpty());
    QVERIFY(CanvasLook::of(*canvas) == before);
    // Only a size is asked for here, yet the canvas has to be left alone just the same.
    QVERIFY(pictures.exportPictureBox(16.0).width() > 0.0);
    QVERIFY(CanvasLook::of(*canvas) == before);

    // And with auto-fit on.
    canvas->zoomToExtent();
    canvas->restoreViewState(SlopeCanvas::ViewState{0.0, 60.0, 0.0, 40.0, true});
    // Taken after the view is set with auto-fit on, so the reference is whatever range the canvas
    // settled on, which need not be the 60 by 40 passed in.
    const CanvasLook fitted = CanvasLook::of(*canvas);
    // The box has one usable side and one that is NaN. The picture itself is ignored, since only
    // the state of the canvas afterwards matters.
    pictures.sectionPicture(nullptr, 150.0, QSizeF(std::nan(""), 2.0), false);
    QVERIFY(CanvasLook::of(*canvas) == fitted);
}

void TestSectionPicture::resolutionScalesPixelsAndDotsPerMetre() {
    auto canvas = layeredCanvas();
    SectionPicture pictures(canvas.get());
    QImage full;
    const QImage at300 = pictures.sectionPicture(&full, 300.0, QSizeF(5.0, 3.0), true);
    const QImage at600 = pictures.sectionPicture(nullptr, 600.0, QSizeF(5.0, 3.0), true);
    // 300 dots per inch divided by 0.0254 m per inch is 11811.02, stored as a whole number; 600
    // gives 23622.05 in the same way.
    QCOMPARE(at300.dotsPerMeterX(), 11811);
    QCOMPARE(at300.dotsPerMeterY(), 11811);
    QCOMPARE(at600.dotsPerMeterX(), 23622);
    QCOMPARE(at600.devicePixelRatio(), 1.0);
    // The ratio is not exactly 2 because each crop ends on whole pixels. For a width of 1500 at
    // 300 dpi, anything between 2970 and 3030 passes at 600 dpi.
    QVERIFY2(std::abs(at600.width() / double(at300.width()) - 2.0) < 0.02,
             qPrintable(QStringLiteral("%1 against %2").arg(at600.width()).arg(at300.width())));
    QVERIFY(std::abs(at600.height() / double(at300.height()) - 2.0) < 0.02);
    // The crop lies inside the uncropped rendering, which is larger.
    QVERIFY(full.width() >= at300.width() && full.height() >= at300.height());
    // No resolution means 300 dpi.
    QCOMPARE(pictures.sectionPicture(nullptr, -5.0, QSizeF(5.0, 3.0), true).size(), at300.size());
}

void TestSectionPicture::drawnArea_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("margin");
    // Expected areas are written either as x, y, width and height or as two corner points. The
    // corners are inclusive, so (44, 24) to (56, 36) is 13 by 13 pixels.
    QTest::addColumn<QRect>("area");

    QImage faint = whiteImage(100, 60);
    faint.setPixel(50, 30, qRgb(249, 249, 249)); // 6 below white in every channel: background
    QTest::newRow("difference of 6") << faint << 6 << QRect(0, 0, 100, 60);
    QImage seen = whiteImage(100, 60);
    seen.setPixel(50, 30, qRgb(255, 248, 255)); // 7 in one channel: drawn
    // One channel past the limit is enough, as only green differs here. The single pixel at (50,
    // 30) grows by the margin of 6 on each side, to 44..56 and 24..36.
    QTest::newRow("difference of 7") << seen << 6 << QRect(QPoint(44, 24), QPoint(56, 36));

    QImage edge = whiteImage(100, 60);
    for (int y = 20; y < 60; ++y)
        for (int x = 70; x < 100; ++x)
            edge.setPixel(x, y, qRgb(0, 0, 0));
    // The block covers x 70..99 and y 20..59. The margin moves the left and top edges to 64 and
    // 14, while the right and bottom ones are held at the image's last pixels, 99 and 59.
    QTest::newRow("drawing at the right and bottom edges") << edge << 6 << QRect(QPoint(64, 14), QPoint(99, 59));

    QImage narrow = whiteImage(100, 60);
    for (int y = 10; y < 50; ++y)
        for (int x = 40; x < 48; ++x)
            narrow.setPixel(x, y, qRgb(0, 0, 0));
    // The margin counts towards the smallest area worth cropping to. Without one, the 8 columns
    // 40..47 are too few and the whole image is returned; with a margin of 1 the area is 39..48
    // and is kept.
    QTest::newRow("8 px wide") << narrow << 0 << QRect(0, 0, 100, 60);
    QTest::newRow("9 px wide with the margin") << narrow << 1 << QRect(QPoint(39, 9), QPoint(48, 50));
    QTest::newRow("empty") << whiteImage(100, 60) << 6 << QRect(0, 0, 100, 60);

    // The background is the first pixel, whatever its colour.
    QImage dark = whiteImage(100, 60);
    dark.fill(qRgb(20, 20, 20));
    QTest::newRow("dark background, nothing drawn") << dark << 6 << QRect(0, 0, 100, 60);
}

void TestSectionPicture::drawnArea() {
    QFETCH(QImage, image);
    QFETCH(int, margin);
    QFETCH(QRect, area);
    // The namespace has to be written out: inside the class the plain name finds the test slot,
    // which hides the free function.
    QCOMPARE(tarvelo::drawnArea(image, margin), area);
}

void TestSectionPicture::boxBelowTheCanvasMinimumGivesALargerPicture() {
    auto canvas = layeredCanvas();
    SectionPicture pictures(canvas.get());
    const double screenDpi = canvas->logicalDpiY();
    QImage full;
    const QImage picture = pictures.sectionPicture(&full, 300.0, QSizeF(1.0, 1.0), true);
    // Picture pixels per widget pixel. On a 96 dpi screen this is 3.125, so a canvas of 300 by 200
    // must give at least 937 by 624 pixels below, after rounding and one pixel of tolerance.
    const double d = 300.0 / screenDpi;
    // The canvas was rendered at its minimum size or larger.
    QVERIFY2(full.width() >= std::lround(300 * d) - 1 && full.height() >= std::lround(200 * d) - 1,
             qPrintable(QStringLiteral("%1 x %2").arg(full.width()).arg(full.height())));
    // The box would be 300 by 300 pixels. One side beyond it is enough, because the crop may still
    // bring the other within it.
    QVERIFY(picture.width() > 300 || picture.height() > 300);
}

void TestSectionPicture::sectionFillsTheBoxWidthOrHeight_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("fillsWidth");
    // The box has a ratio of 1.5. A section of ratio 20 is limited by the width, one of 10 by 120
    // by the height.
    QTest::newRow("wide and flat") << 200.0 << 10.0 << true;
    QTest::newRow("tall") << 10.0 << 120.0 << false;
}

void TestSectionPicture::sectionFillsTheBoxWidthOrHeight() {
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, fillsWidth);
    auto canvas = blockCanvas(width, height);
    SectionPicture pictures(canvas.get());
    const QSizeF box(6.0, 4.0);
    const QImage picture = pictures.sectionPicture(nullptr, 300.0, box, false);
    // The box is in inches, so 6 by 4 at 300 dpi is 1800 by 1200 pixels.
    const double boxWidth = box.width() * 300.0, boxHeight = box.height() * 300.0;
    const QString size = QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height());
    // No larger than the box, up to the rounding of the canvas's size (a pixel at screen scale).
    const double slack = 300.0 / canvas->logicalDpiY() * 2.0;
    QVERIFY2(picture.width() <= boxWidth + slack && picture.height() <= boxHeight + slack, qPrintable(size));
    const double filled = fillsWidth ? picture.width() / boxWidth : picture.height() / boxHeight;
    // The limiting side must come close to the box: more than 1764 of 1800 pixels in width, or
    // 1176 of 1200 in height.
    QVERIFY2(filled > 0.98, qPrintable(size));
}

void TestSectionPicture::svgHeadStatesTheCropSize() {
    auto canvas = layeredCanvas();
    SectionPicture pictures(canvas.get());
    const QString svg = QString::fromUtf8(pictures.sectionSvg(QSizeF(-1, -1), true));
    // The captures are the width and height in millimetres, then the view box's x, y, width and
    // height. Only x and y may be negative, and [^>]* keeps the match inside the one svg tag.
    const QRegularExpressionMatch head =
        QRegularExpression(QStringLiteral("<svg[^>]*width=\"([0-9.]+)mm\"[^>]*height=\"([0-9.]+)mm\"[^>]*"
                                          "viewBox=\"(-?[0-9.]+) (-?[0-9.]+) ([0-9.]+) ([0-9.]+)\""))
            .match(svg);
    QVERIFY2(head.hasMatch(), qPrintable(svg.left(600)));
    const double screenDpi = canvas->logicalDpiY();
    // The view box is the crop rectangle in widget pixels; the head's size is it at screen resolution.
    QVERIFY(std::abs(head.captured(1).toDouble() - head.captured(5).toDouble() / screenDpi * 25.4) < 0.01);
    // At 96 dpi a view box 480 high stands for 5 inches, or 127 mm. The vertical resolution serves
    // for both directions.
    QVERIFY(std::abs(head.captured(2).toDouble() - head.captured(6).toDouble() / screenDpi * 25.4) < 0.01);
    QVERIFY(svg.contains(QLatin1String("<title>Tarvelo2026 section</title>")));
    // Cropped: smaller than the report box, which the whole canvas fills.
    const QSizeF report = tarvelo::reportPictureBoxInches();
    QVERIFY(head.captured(1).toDouble() <= report.width() * 25.4 * 1.01);
}

void TestSectionPicture::reportBoxIsAnA4PageLessMargins() {
    const QSizeF box = tarvelo::reportPictureBoxInches();
    // An A4 page is 8.27 x 11.69 in; the writer's printable area lies within it.
    QVERIFY2(box.width() > 5.0 && box.width() <= 8.27 - 2.0, qPrintable(QString::number(box.width())));
    // The height may take up to 55 % of the page, about 6.43 in, and the width up to 6.27 in.
    QVERIFY2(box.height() > 4.0 && box.height() <= 11.69 * 0.55, qPrintable(QString::number(box.height())));
}

// The canvas is a widget and needs the application object this macro creates. The moc include
// after it must stay, because the test class is declared in this source file.
QTEST_MAIN(TestSectionPicture)
#include "tst_sectionpicture.moc"
