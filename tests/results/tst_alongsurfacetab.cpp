// The along-surface tab and its graph: the axis step, the "Not run" state, the table and the copy
// of every slice, the backdrop switch, and graphs rendered offscreen (curves split at a value that
// is not finite, ranges that cannot be scaled, a section polygon cut at the x axis's end).
#include "results/SliceDetailDialog.h"
#include "results/AlongSurfaceTab.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <cmath>
#include <limits>

using tarvelo::AlongSurfaceTab;
using tarvelo::SliceForceData;
using tarvelo::SurfaceGraphWidget;
using tarvelo::SurfaceSeries;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// n slices of width 5 from x = 0, in the order of a right-to-left analysis.
std::vector<SliceForceData> rows(int n) {
    std::vector<SliceForceData> out;
    for (int i = 0; i < n; ++i) {
        SliceForceData row;
        row.slice = i + 1;
        row.method = QStringLiteral("Morgenstern-Price");
        row.fs = 1.25;
        row.lambda = 0.3;
        // With n = 4 the left sides are 15, 10, 5 and 0, so the first row is the rightmost slice.
        const double left = 5.0 * (n - 1 - i);
        row.topLeftX = row.baseLeftX = left;
        row.topRightX = row.baseRightX = left + 5.0;
        row.topLeftY = row.topRightY = 20.0;
        // Neighbouring bases meet: the slice from 10 to 15 falls from 8 to 7, and the one from 15
        // to 20 starts at 7.
        row.baseLeftY = 10.0 - left / 5.0;
        row.baseRightY = 9.0 - left / 5.0;
        row.normalStress = 80.0 + i;
        row.u = 20.0;
        // The right force of one row equals the left force of the next, 10 after the first row, 20
        // after the second and so on.
        row.EL = 10.0 * i;
        row.ER = 10.0 * (i + 1);
        out.push_back(row);
    }
    return out;
}

QImage render(QWidget &widget, int width, int height) {
    widget.resize(width, height);
    // The image takes the size the widget ended up with, because a minimum size can keep resize
    // from giving the size asked for.
    QImage image(widget.size(), QImage::Format_ARGB32);
    // Black shows up any part the widget leaves unpainted, which would otherwise hold undefined
    // pixels.
    image.fill(Qt::black);
    widget.render(&image);
    return image;
}

bool bluish(QRgb pixel) {
    // White, black and greys have equal channels and never pass. The gap of 60 also shuts out
    // pixels with only a faint blue tint.
    return qBlue(pixel) > qRed(pixel) + 60;
}

// Whether a pixel of the first curve's colour lies within 2 px of p.
bool curveNear(const QImage &image, QPointF p) {
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            // Searches 5 by 5 pixels around the rounded point, since smoothing and pen width may
            // shift the curve a little. The bounds check in the next line keeps points near the
            // border from being read outside the image.
            const QPoint q(int(std::lround(p.x())) + dx, int(std::lround(p.y())) + dy);
            if (image.rect().contains(q) && bluish(image.pixel(q)))
                return true;
        }
    return false;
}

// An exact comparison, alpha included: a single pixel of an axis, a curve or a letter makes it
// false.
bool onlyColour(const QImage &image, QColor colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != colour.rgb())
                return false;
    return true;
}

SurfaceSeries curve(std::vector<double> x, std::vector<double> y) {
    return SurfaceSeries{QStringLiteral("curve (kPa)"), std::move(x), std::move(y)};
}

} // namespace

class TestAlongSurfaceTab : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void axisStep_data();
    void axisStep();
    void allSlicesTextCells();
    void notRunUntilThereAreRows();
    void copyAllSlices();
    void backdropSwitchKeepsTheCurves();
    void curveSplitsAtAValueThatIsNotFinite();
    void yRangeStartsFromZero();
    void graphsThatCannotBeScaledShowTheirBackground_data();
    void graphsThatCannotBeScaledShowTheirBackground();
    void sectionPolygonCutAtTheEndOfTheXAxis();
};

void TestAlongSurfaceTab::axisStep_data() {
    QTest::addColumn<double>("span");
    QTest::addColumn<double>("step");
    // The raw step is a fifth of the span, rounded to 1, 2, 5 or 10 times a power of ten. The
    // limits are 1.5, 3.5 and 7.5, and a raw step on a limit goes to the larger value, as the
    // pairs of rows around each one show.
    QTest::addRow("7: raw 1.4") << 7.0 << 1.0;
    QTest::addRow("7.5: raw 1.5") << 7.5 << 2.0;
    QTest::addRow("17: raw 3.4") << 17.0 << 2.0;
    QTest::addRow("17.5: raw 3.5") << 17.5 << 5.0;
    QTest::addRow("37: raw 7.4") << 37.0 << 5.0;
    QTest::addRow("37.5: raw 7.5") << 37.5 << 10.0;
    // Raw 0.18 is 1.8 times 0.1, which gives 0.2. In the next row raw 480 is 4.8 times 100, which
    // gives 500.
    QTest::addRow("0.9") << 0.9 << 0.2;
    QTest::addRow("2400") << 2400.0 << 500.0;
    // A span of zero, a negative one and one that is not finite all give a step of 1, so a caller
    // always has a positive number to divide by.
    QTest::addRow("zero") << 0.0 << 1.0;
    QTest::addRow("negative") << -5.0 << 1.0;
    QTest::addRow("infinite") << std::numeric_limits<double>::infinity() << 1.0;
    QTest::addRow("NaN") << kNaN << 1.0;
}

void TestAlongSurfaceTab::axisStep() {
    QFETCH(double, span);
    QFETCH(double, step);
    // The range starts at -3 because the step must depend on the span alone, not on where the axis
    // begins.
    const double got = tarvelo::graphAxisStep(-3.0, -3.0 + span);
    // The tolerance is relative to the step, so that 0.2 and 500 are held to the same precision.
    QVERIFY2(std::abs(got - step) <= 1e-9 * step, qPrintable(QString::number(got)));
}

void TestAlongSurfaceTab::allSlicesTextCells() {
    std::vector<SliceForceData> r = rows(3);
    // A lambda that is not finite is left out of the title; the title with a usable one is checked
    // near the end.
    r[0].lambda = kNaN;
    // At six decimals this rounds to zero and must appear without a minus sign, while the -2e-5 in
    // the next line is large enough to keep its sign.
    r[0].EL = -4e-7;
    r[0].XL = -2e-5;
    r[1].N = kNaN;
    const QString text = tarvelo::SliceDetailDialog::allSlicesText(r);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Title, column heads and three slices make five lines. The split adds an empty sixth after
    // the final line feed.
    QCOMPARE(lines.size(), 3 + 2 + 1); // the last line feed ends the text
    QVERIFY(lines.last().isEmpty());
    QCOMPARE(lines[0], QStringLiteral("Slice forces: Morgenstern-Price, F.S. = 1.250000, 3 slices"));
    // Starts at 1 because the title has no columns. The heads and each slice have 27 tabs, which
    // is 28 cells, the same as the table's columns.
    for (int i = 1; i < 5; ++i)
        QCOMPARE(lines[i].count(QLatin1Char('\t')), 27);
    const QStringList first = lines[2].split(QLatin1Char('\t'));
    QCOMPARE(first[0], QStringLiteral("1"));
    // The first row is the rightmost of three slices, so its left side is at 5 x 2 = 10.
    QCOMPARE(first[1], QStringLiteral("10.000000"));
    QCOMPARE(first[18], QStringLiteral("0.000000"));
    QCOMPARE(first[19], QStringLiteral("-0.000020"));
    // A NaN gives an empty cell rather than a word, and its tabs remain, so the later columns do
    // not shift.
    QCOMPARE(lines[3].split(QLatin1Char('\t'))[12], QString());
    r[0].lambda = 0.25;
    QVERIFY(tarvelo::SliceDetailDialog::allSlicesText(r).startsWith(
        QStringLiteral("Slice forces: Morgenstern-Price, F.S. = 1.250000, lambda = 0.250000, 3 slices\n")));
    QCOMPARE(tarvelo::SliceDetailDialog::allSlicesText({}), QString());
}

void TestAlongSurfaceTab::notRunUntilThereAreRows() {
    AlongSurfaceTab tab;
    // The widgets are looked up by object name, so renaming one in the tab makes the lookup return
    // null and the check below fail.
    auto *heading = tab.findChild<QLabel *>(QStringLiteral("alongSurfaceHeading"));
    auto *quantity = tab.findChild<QComboBox *>(QStringLiteral("alongSurfaceQuantity"));
    auto *table = tab.findChild<QTableWidget *>(QStringLiteral("alongSurfaceTable"));
    auto *copy = tab.findChild<QPushButton *>(QStringLiteral("alongSurfaceCopy"));
    auto *section = tab.findChild<QCheckBox *>(QStringLiteral("alongShowSection"));
    auto *graph = tab.findChild<SurfaceGraphWidget *>(QStringLiteral("alongSurfaceGraph"));
    QVERIFY(heading && quantity && table && copy && section && graph);
    // The copied W holds D's vertical part beside its own D column; the button says so.
    QVERIFY2(copy->toolTip().contains(QStringLiteral("Do not add D to it again")), qPrintable(copy->toolTip()));
    // The whole empty state in one place: the same text in the heading and the graph, no curves,
    // controls disabled and the table without rows or columns. It is checked for a new tab, after
    // empty rows and after setNotRun.
    const auto notRun = [&](const QString &text) {
        QCOMPARE(heading->text(), text);
        QCOMPARE(graph->message(), text);
        QVERIFY(graph->series().empty());
        QVERIFY(!quantity->isEnabled() && !copy->isEnabled() && !section->isEnabled());
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(table->columnCount(), 0);
    };
    notRun(QStringLiteral("Not run"));

    // Rows of a right-to-left analysis: the table keeps their order, the chosen quantity is drawn.
    quantity->setCurrentIndex(2);
    const QPolygonF ground({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    tab.setSlices(rows(4), {ground});
    QVERIFY(quantity->isEnabled() && copy->isEnabled() && section->isEnabled());
    QCOMPARE(heading->text(), QStringLiteral("Slice forces: Morgenstern-Price, F.S. = 1.250000, lambda = 0.300000, "
                                             "4 slices"));
    QCOMPARE(table->columnCount(), 28);
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(table->horizontalHeaderItem(21)->text(), QStringLiteral("X right (kN)"));
    // The left side of the first of four slices, 5 x 3 = 15: the rows stay in analysis order and
    // are not sorted by x.
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("15.000000"));
    QCOMPARE(table->item(3, 0)->text(), QStringLiteral("4"));
    QCOMPARE(graph->series().size(), std::size_t(2));
    // Four slices give five points, which only the interslice curves do; a stress curve would have
    // four.
    QCOMPARE(graph->series()[0].x.size(), std::size_t(5));
    QCOMPARE(graph->message(), QString());
    quantity->setCurrentIndex(0);
    QCOMPARE(graph->series()[0].name, QStringLiteral("Effective normal stress σ′ (kPa)"));
    // The normal stress of 80 less the pore pressure of 20. Changing the quantity redraws from the
    // rows the tab already holds, without another setSlices.
    QCOMPARE(graph->series()[0].y[0], 60.0);

    // No rows: "Not run", the polygons just passed dropped with the rest; the choice survives.
    tab.setSlices({}, {ground});
    notRun(QStringLiteral("Not run"));
    const QImage image = render(*graph, 400, 300);
    // A plain background would mean the text was stored but never painted.
    QVERIFY(!onlyColour(image, graph->palette().color(QPalette::Base))); // the message
    QCOMPARE(quantity->currentIndex(), 0);

    tab.setNotRun(QStringLiteral("Not run: press F5 or F.S. to run this case."));
    notRun(QStringLiteral("Not run: press F5 or F.S. to run this case."));
}

void TestAlongSurfaceTab::copyAllSlices() {
    AlongSurfaceTab tab;
    auto *copy = tab.findChild<QPushButton *>(QStringLiteral("alongSurfaceCopy"));
    // A known text on the clipboard makes it possible to see that the next call copied nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // Called directly because the button is disabled without rows, and a click on it would never
    // reach the slot.
    tab.onCopyAllSlices(); // no rows: nothing
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    const std::vector<SliceForceData> r = rows(3);
    tab.setSlices(r, {});
    copy->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), tarvelo::SliceDetailDialog::allSlicesText(r));
    QCOMPARE(copy->text(), QStringLiteral("Copied 3 slices"));
    copy->click();
    // A second copy shows the same label; it is set anew each time and does not build on the last
    // one.
    QCOMPARE(copy->text(), QStringLiteral("Copied 3 slices"));
    tab.setSlices(rows(2), {});
    // The label speaks of the rows that were copied, so new rows must bring the first text back.
    QCOMPARE(copy->text(), QStringLiteral("Copy all slices"));
}

void TestAlongSurfaceTab::backdropSwitchKeepsTheCurves() {
    AlongSurfaceTab tab;
    auto *section = tab.findChild<QCheckBox *>(QStringLiteral("alongShowSection"));
    SurfaceGraphWidget *graph = tab.graph();
    // Supplies the rows and the polygon that make up the backdrop, before the curves are replaced.
    tab.setSlices(rows(4), {QPolygonF({{0, 0}, {20, 0}, {20, 20}, {0, 20}})});
    // Curves the tab would never compute: still there after the switch, so none were recomputed.
    graph->setSeries({curve({0, 20}, {50, 100})}, QStringLiteral("Stress (kPa)"));
    tab.resize(700, 600);
    tab.show();
    // The pictures below are compared pixel by pixel, so the window has to be shown and laid out
    // before the first is taken.
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    const QImage withSection = graph->grab().toImage();
    // Four outline points for each of the four slices; the slip line in the next check has one
    // point more than there are slices.
    QCOMPARE(graph->outline().size(), 16);
    QCOMPARE(graph->slipLine().size(), 5);

    section->setChecked(false);
    QVERIFY(!graph->showBackdrop());
    const QImage without = graph->grab().toImage();
    // Guards the final comparison: if the backdrop had never been drawn, the pictures would match
    // whatever the switch did.
    QVERIFY(withSection != without);
    section->setChecked(true);
    // The tab's own curves come in pairs, so a single series shows that the one set above is still
    // in place.
    QCOMPARE(graph->series().size(), std::size_t(1));
    QCOMPARE(graph->series()[0].y, std::vector<double>({50, 100}));
    QCOMPARE(graph->grab().toImage(), withSection);
}

void TestAlongSurfaceTab::curveSplitsAtAValueThatIsNotFinite() {
    SurfaceGraphWidget graph;
    graph.setSeries({curve({0, 1, 2, 3, 4}, {1, 1.5, kNaN, 1.5, 1})}, QStringLiteral("Stress (kPa)"));
    const QImage image = render(graph, 600, 400);
    // Read after the render, because the plot area depends on the size the widget was given there.
    const QRectF plot = graph.plotRect();
    QVERIFY(plot.width() > 40);
    // Turns a point in axis units into an image position. Pixel rows count downwards, hence the
    // subtraction from the bottom edge.
    const auto pixel = [&](double x, double y) {
        return QPointF(plot.left() + (x - graph.xMin()) / (graph.xMax() - graph.xMin()) * plot.width(),
                       plot.bottom() - (y - graph.yMin()) / (graph.yMax() - graph.yMin()) * plot.height());
    };
    // Halfway along the first segment, from (0, 1) to (1, 1.5). The next check does the same for
    // the segment after the gap.
    QVERIFY(curveNear(image, pixel(0.5, 1.25)));
    QVERIFY(curveNear(image, pixel(3.5, 1.25)));
    // The last point before the gap has to be drawn, although no line leaves it to the right.
    QVERIFY(curveNear(image, pixel(1, 1.5)));
    // No line across the gap and no marker at x = 2, anywhere up the plot.
    const int column = int(std::lround(pixel(2, 0).x()));
    for (int y = int(plot.top()) + 1; y < int(plot.bottom()); ++y)
        for (int dx = -2; dx <= 2; ++dx)
            QVERIFY2(!bluish(image.pixel(column + dx, y)), qPrintable(QStringLiteral("at y %1").arg(y)));
}

void TestAlongSurfaceTab::yRangeStartsFromZero() {
    SurfaceGraphWidget graph;
    graph.setSeries({curve({10, 20}, {50, 90})}, QStringLiteral("Stress (kPa)"));
    render(graph, 500, 360);
    QCOMPARE(graph.yMin(), 0.0);
    // A span of 90 gives a raw step of 18 and so a step of 20, and the axis ends at the next
    // multiple, 100.
    QCOMPARE(graph.yMax(), 100.0);
    // Only the y axis is drawn from zero. The x axis keeps to the data, 10 to 20, since it stands
    // for a position along the section.
    QCOMPARE(graph.xMin(), 10.0);
    QCOMPARE(graph.xMax(), 20.0);
}

void TestAlongSurfaceTab::graphsThatCannotBeScaledShowTheirBackground_data() {
    QTest::addColumn<SurfaceSeries>("series");
    QTest::addColumn<QSize>("size");
    // Each of the three points has one coordinate that is not finite, so none is left to set a
    // range from.
    QTest::addRow("no finite point") << curve({kNaN, 1, std::numeric_limits<double>::infinity()}, {1, kNaN, 2})
                                     << QSize(500, 360);
    QTest::addRow("too small for a plot") << curve({0, 1}, {0, 1}) << QSize(120, 70);
    // The step is lost to rounding so far from 0: lines stepped to a limit would never end.
    QTest::addRow("far from 0") << curve({1e300, 1e300}, {1e290, 1e290}) << QSize(500, 360);
    // Both ends are finite, but their difference of 3.4e308 exceeds the largest double and becomes
    // infinite.
    QTest::addRow("beyond the doubles") << curve({-1.7e308, 1.7e308}, {0, 1}) << QSize(500, 360);
}

void TestAlongSurfaceTab::graphsThatCannotBeScaledShowTheirBackground() {
    QFETCH(SurfaceSeries, series);
    QFETCH(QSize, size);
    SurfaceGraphWidget graph;
    // Lifts the widget's own minimum, which could otherwise keep it larger than the 120 by 70 one
    // of the rows asks for.
    graph.setMinimumSize(0, 0);
    graph.setSeries({series}, QStringLiteral("Stress (kPa)"));
    const QImage image = render(graph, size.width(), size.height());
    // Not even axes or a frame may be painted, as nothing could be placed on them.
    QVERIFY(onlyColour(image, graph.palette().color(QPalette::Base)));
}

void TestAlongSurfaceTab::sectionPolygonCutAtTheEndOfTheXAxis() {
    SurfaceGraphWidget graph;
    std::vector<SliceForceData> r = rows(2); // x 0 .. 10, y 8 .. 20
    graph.setSeries({curve({0, 10}, {1, 2})}, QStringLiteral("Stress (kPa)"));
    // The first polygon rises to 100 only beyond x = 10; the second lies wholly beyond it.
    graph.setBackdrop({QPolygonF({{-5, 0}, {10, 0}, {15, 100}, {-5, 30}}), QPolygonF({{12, 0}, {20, 0}, {20, 500}})},
                      r);
    render(graph, 500, 360);
    // The curve alone sets the x axis. Polygons that reach x = 15 and 20 do not widen it.
    QCOMPARE(graph.xMax(), 10.0);
    // The bottom comes from the polygon's edge at y = 0, below the lowest slice base at 8.
    QCOMPARE(graph.backdropYMin(), 0.0);
    // Cut at x = 10, where the top edge from (15, 100) to (-5, 30) stands at 82.5.
    QVERIFY2(std::abs(graph.backdropYMax() - 82.5) < 1e-6, qPrintable(QString::number(graph.backdropYMax())));
    // The backdrop has a y range of its own but shares the x axis with the curves, so x = 0 falls
    // on the plot's left edge.
    QCOMPARE(graph.backdropToPixel({0, graph.backdropYMin()}).x(), graph.plotRect().left());
}

QTEST_MAIN(TestAlongSurfaceTab)
#include "tst_alongsurfacetab.moc"
