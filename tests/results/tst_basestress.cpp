// The base-stress bars, frame and placement rule on hand-made slices; the graph's zoom, scale bar,
// tips and pixels rendered offscreen; the tab's summary paragraph.
#include "../widgets/TestSettings.h"

#include "results/BaseStress.h"
#include "results/BaseStressTab.h"
#include "widgets/Preferences.h"

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using tarvelo::BaseBar;
using tarvelo::SliceForceData;
using tarvelo::ThrustPoint;

namespace {

// A slice between x0 and x1 with its base from (x0, b0) to (x1, b1) and its top at y = top.
SliceForceData slice(double x0, double x1, double b0, double b1, double top, double sigmaN, double u, int number = 1) {
    // normalStress is the total stress on the base; the bars take σ′ as normalStress less u, so a
    // slice made with sigmaN 40 and u 10 is tested as σ′ 30.
    SliceForceData s;
    s.slice = number;
    s.method = QStringLiteral("Morgenstern-Price");
    // Five decimals, so that the number of places asked for shows in the text: three places give
    // 1.235, two give 1.23 and six give 1.234560.
    s.fs = 1.23456;
    s.topLeftX = x0;
    s.topRightX = x1;
    s.topLeftY = s.topRightY = top;
    s.baseLeftX = x0;
    s.baseRightX = x1;
    s.baseLeftY = b0;
    s.baseRightY = b1;
    s.normalStress = sigmaN;
    s.u = u;
    return s;
}

// Three slices on a flat base at y 0 under a top at y 10, x 0 to 30.
std::vector<SliceForceData> flatSlices(double n0 = 40, double n1 = 60, double n2 = 30, double u = 10) {
    // With the default values σ′ comes to 30, 50 and 20 kPa. Neighbouring slices share the edges
    // at x 10 and x 20, which is where most tests put their thrust points.
    return {slice(0, 10, 0, 0, 10, n0, u, 1), slice(10, 20, 0, 0, 10, n1, u, 2), slice(20, 30, 0, 0, 10, n2, u, 3)};
}

// A point of the line of thrust. With drawn false it has no height (hasY is off and y is 0), as at
// the ends of the line. The default top 10 and base 0 make the slice 10 m high there, so the 15 %
// band around it is 1.5 m.
ThrustPoint thrust(double x, double y, bool drawn = true, double relE = 1.0, double top = 10, double base = 0) {
    ThrustPoint p;
    p.x = x;
    p.y = drawn ? y : 0.0;
    p.groundY = top;
    p.baseY = base;
    p.relativeE = relE;
    p.hasY = drawn;
    return p;
}

// An absolute tolerance, for values that may be zero: QCOMPARE on doubles compares relative to
// their size, which is of no use when one side is exactly 0.
bool near(double a, double b) {
    return std::abs(a - b) < 1e-9;
}

// Paints the widget without a window on screen. Several tests throw the image away: they call this
// so that a paint has taken place before they ask for pixel positions or edge arrows.
QImage render(QWidget &w) {
    QImage image(w.size(), QImage::Format_ARGB32);
    w.render(&image);
    return image;
}

// Counts the pixels whose red, green and blue each lie within the tolerance of the colour; alpha
// is not compared. Tolerance 0 asks for the exact colour, while 4 around a red of 31 accepts 27 to
// 35.
int countColour(const QImage &image, QRgb colour, int tolerance = 24) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) <= tolerance && std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
                std::abs(qBlue(p) - qBlue(colour)) <= tolerance)
                ++n;
        }
    return n;
}

// Red over the background, whatever its alpha.
bool reddish(QRgb p) {
    // White fails because 255 is not above 255 + 60. Pure red at half strength over white is about
    // (255, 127, 127) and passes, as 255 is above 187.
    return qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60;
}
const QRgb kSigma = qRgb(0x1f, 0x6f, 0xb2);

} // namespace

// Qt Test runs the private slots in the order declared, and a slot with a partner ending in _data
// runs once per row of that partner. A new test has to be declared here as a slot, or it is not
// run.
class TestBaseStress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Runs before each test function and each data row, so a preference written by one test, such
    // as the decimals in tabStates, cannot change the text another one expects.
    void init() { PrivateSettings::clear(); }
    void barsNormalPointsIntoTheMass_data();
    void barsNormalPointsIntoTheMass();
    void frameAndScale();
    void placementRuleAtItsBounds_data();
    void placementRuleAtItsBounds();
    void scaleBarValue_data();
    void scaleBarValue();
    void zoomIsHeldInItsRange();
    void wheelStepsOnePerEvent_data();
    void wheelStepsOnePerEvent();
    void tipsForBarsAndThrust();
    void edgeArrowsAndTheirTips();
    void pixels();
    void summary_data();
    void summary();
    void tabStates();

private:
    // A member and not a local of initTestCase, so that it lives until the last test has run.
    std::unique_ptr<PrivateSettings> settings_;
};

void TestBaseStress::initTestCase() {
    settings_ = std::make_unique<PrivateSettings>();
    // A failure here stops the whole run, since Qt Test skips the test functions when initTestCase
    // fails.
    QVERIFY(settings_->isValid());
}

void TestBaseStress::barsNormalPointsIntoTheMass_data() {
    QTest::addColumn<SliceForceData>("s");
    QTest::addColumn<double>("nx");
    QTest::addColumn<double>("ny");
    // A base from (0, 0) to (2, 1) has length √5, so its unit normal is (-1, 2)/√5 with the mass
    // above. With the top below the base both signs turn.
    const double r = 1.0 / std::sqrt(5.0);
    QTest::newRow("rising base, top above") << slice(0, 2, 0, 1, 5, 0, 0) << -r << 2 * r;
    QTest::newRow("rising base, top below") << slice(0, 2, 0, 1, -5, 0, 0) << r << -2 * r;
    // With both corners at (3, 1) the base has no direction to take a normal from; a vertical one
    // is expected, still pointing to the side where the top lies.
    QTest::newRow("coinciding corners, top above") << slice(3, 3, 1, 1, 4, 0, 0) << 0.0 << 1.0;
    QTest::newRow("coinciding corners, top below") << slice(3, 3, 1, 1, -4, 0, 0) << 0.0 << -1.0;
}

void TestBaseStress::barsNormalPointsIntoTheMass() {
    QFETCH(SliceForceData, s);
    QFETCH(double, nx);
    QFETCH(double, ny);
    // The rows give geometry alone and leave the stresses at 0. Setting 50 and 12 here makes σ′ 50
    // - 12 = 38, which differs from both inputs and so shows that the subtraction took place.
    s.normalStress = 50;
    s.u = 12;
    const std::vector<BaseBar> bars = tarvelo::baseStressBars({s});
    QCOMPARE(bars.size(), std::size_t(1));
    QVERIFY2(near(bars[0].normalX, nx) && near(bars[0].normalY, ny),
             qPrintable(QStringLiteral("%1 %2").arg(bars[0].normalX).arg(bars[0].normalY)));
    QCOMPARE(bars[0].sigma, 38.0);
    QCOMPARE(bars[0].u, 12.0);
    QVERIFY(near(bars[0].midX, (s.baseLeftX + s.baseRightX) / 2) &&
            near(bars[0].midY, (s.baseLeftY + s.baseRightY) / 2));
}

void TestBaseStress::frameAndScale() {
    // No slices: empty rectangle, the scale left alone.
    double scale = 7.0;
    // The 7.0 is a marker: had the call written any scale for an empty list, the next check would
    // see it.
    QCOMPARE(tarvelo::baseStressFrame({}, {}, &scale), QRectF(0, 0, 0, 0));
    QCOMPARE(scale, 7.0);

    // Every stress zero: scale 1 and the corner box with a quarter of its larger side around it.
    std::vector<SliceForceData> zero = {slice(0, 10, 0, 0, 5, 0, 0)};
    // The corner box is 10 by 5, and a quarter of 10 is 2.5 on each side, which gives 15 by 10
    // starting at (-2.5, -2.5). The rectangle is in section metres, so its y is the lowest level
    // and not the top.
    QCOMPARE(tarvelo::baseStressFrame(zero, tarvelo::baseStressBars(zero), &scale), QRectF(-2.5, -2.5, 15, 10));
    QCOMPARE(scale, 1.0);

    // Tension: the tension bar and the u bar laid end to end below the base (|σ′| + u); the margin
    // still comes from the corner box alone.
    std::vector<SliceForceData> tension = {slice(0, 10, 0, 0, 5, -10, 10)};
    // σ′ is -10 - 10 = -20. At 10 kPa per metre its bar is 2 m long and the u bar 1 m, so they
    // reach y -3. The margin of 2.5 takes that to -5.5, and up to 7.5 above the top at 5, a height
    // of 13.
    QCOMPARE(tarvelo::baseStressFrame(tension, tarvelo::baseStressBars(tension), &scale), QRectF(-2.5, -5.5, 15, 13));
    QCOMPARE(scale, 10.0); // 20 kPa over a fifth of 10 m

    // Compression reaches into the mass and past its top.
    std::vector<SliceForceData> tall = {slice(0, 10, 0, 0, 1, 100, 0)};
    // The box is 10 by 1, so 100 kPa is drawn 2 m long, a fifth of 10, and ends at y 2, above the
    // top at 1. The height is then 2 plus two margins of 2.5. A null scale pointer is accepted
    // when the caller does not need the scale.
    const QRectF frame = tarvelo::baseStressFrame(tall, tarvelo::baseStressBars(tall), nullptr);
    QCOMPARE(frame, QRectF(-2.5, -2.5, 15, 2 + 5));
}

void TestBaseStress::placementRuleAtItsBounds_data() {
    QTest::addColumn<ThrustPoint>("point");
    // 0 is inside the mass, 1 just outside and not counted, 2 outside and counted. The tips and
    // the summary paragraph use the same three cases.
    QTest::addColumn<int>("placement");
    QTest::newRow("inside") << thrust(5, 4) << 0;
    QTest::newRow("on the ground plus 1e-6") << thrust(5, 10 + 1e-6) << 0;
    QTest::newRow("on the base minus 1e-6") << thrust(5, -1e-6) << 0;
    // Below a relative E of 0.05 the distance does not matter: this point is 10 m above the ground
    // and still not counted.
    QTest::newRow("above, relative E 0.049") << thrust(5, 20, true, 0.049) << 1;
    // At exactly 0.05 the small-force rule has ended and the band decides. 1.5 m out of a 10 m
    // slice is exactly 15 %, and the bound belongs to the band.
    QTest::newRow("above, relative E 0.05, 15 % band") << thrust(5, 11.5, true, 0.05) << 1;
    QTest::newRow("above the band") << thrust(5, 11.6, true, 0.05) << 2;
    QTest::newRow("below within the band") << thrust(5, -1.4) << 1;
    QTest::newRow("below the band") << thrust(5, -1.6) << 2;
    // A slice without height has a band of zero width, so 1 mm out is already counted although
    // relative E plays no part at 0.5.
    QTest::newRow("zero height, just above") << thrust(5, 5 + 1e-3, true, 0.5, 5, 5) << 2;
    // The ground at 5 lies under the base at 6, so the height is -1 and cannot give a band.
    QTest::newRow("negative height") << thrust(5, 8, true, 0.5, 5, 6) << 2;
}

void TestBaseStress::placementRuleAtItsBounds() {
    QFETCH(ThrustPoint, point);
    QFETCH(int, placement);
    QCOMPARE(int(tarvelo::thrustPlacement(point)), placement);
}

void TestBaseStress::scaleBarValue_data() {
    QTest::addColumn<double>("largest");
    QTest::addColumn<double>("value");
    QTest::newRow("120") << 120.0 << 50.0;
    QTest::newRow("35") << 35.0 << 20.0;
    QTest::newRow("2") << 2.0 << 1.0;
    QTest::newRow("0") << 0.0 << 1.0;
    // The size of the stress counts and not its sign: a tension of 20 still gets a bar of 10.
    QTest::newRow("-20 (tension)") << -20.0 << 10.0;
}

void TestBaseStress::scaleBarValue() {
    QFETCH(double, largest);
    QFETCH(double, value);
    BaseBar bar;
    bar.sigma = largest;
    // u stays under the size of σ′ in the rows with a stress, so σ′ alone decides. The zero row
    // needs u at 0 too, or there would be a largest stress after all.
    bar.u = largest == 0.0 ? 0.0 : 0.5;
    QCOMPARE(BaseStressWidget::scaleBarValue({bar}), value);
}

void TestBaseStress::zoomIsHeldInItsRange() {
    BaseStressWidget w;
    w.resize(400, 300);
    w.setData({}, flatSlices(), {});
    render(w);
    // Far more steps than needed: at the 1.25 that the tab's zoom-in button gives, 24 steps from 1
    // already pass 200.
    for (int i = 0; i < 60; ++i)
        w.zoomIn();
    QCOMPARE(w.zoom(), 200.0);
    // At the limit a zoom about another point moves nothing.
    const QPointF pan = w.pan();
    // The pan correction has to follow the zoom actually applied. One worked out from the
    // requested 1.25 would shift the view here although the zoom stays at 200.
    w.zoomAtPoint(QPointF(30, 80), 1.25);
    QCOMPARE(w.zoom(), 200.0);
    QCOMPARE(w.pan(), pan);
    // The loop starts from 200, so the zoom has to shrink a thousandfold before the lower limit of
    // 0.2 can hold it.
    for (int i = 0; i < 80; ++i)
        w.zoomOut();
    QVERIFY(near(w.zoom(), 0.2));
    w.zoomAtPoint(QPointF(30, 80), 0.5);
    QVERIFY(near(w.zoom(), 0.2));
    // A factor that is not positive does nothing.
    w.zoomAtPoint(QPointF(30, 80), 0.0);
    w.zoomAtPoint(QPointF(30, 80), -2.0);
    QVERIFY(near(w.zoom(), 0.2));

    // The point under the cursor stays put.
    w.zoomToExtent();
    QCOMPARE(w.zoom(), 1.0);
    QCOMPARE(w.pan(), QPointF(0, 0));
    render(w);
    // Takes a place in the section as the cursor position, zooms about its pixel and looks where
    // the same place lands. The painting in between makes the second position one of the zoomed
    // view.
    const QPointF before = w.toPixel(12, 3);
    w.zoomAtPoint(before, 2.0);
    render(w);
    const QPointF after = w.toPixel(12, 3);
    QVERIFY(std::hypot(after.x() - before.x(), after.y() - before.y()) < 1e-6);
    // A left-button drag pans by the mouse's movement.
    const QPointF panBefore = w.pan();
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QCOMPARE(w.cursor().shape(), Qt::ClosedHandCursor);
    // Built by hand so that the move reports the left button as held down, while no button of its
    // own changed; the drag is recognised by that.
    QMouseEvent move(QEvent::MouseMove, QPointF(130, 90), w.mapToGlobal(QPointF(130, 90)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(130, 90));
    // From (100, 100) to (130, 90) the mouse moved 30 to the right and 10 up, and pixel y grows
    // downwards.
    QCOMPARE(w.pan(), panBefore + QPointF(30, -10));
    QCOMPARE(w.cursor().shape(), Qt::OpenHandCursor);
    // clear keeps zoom and pan; new data resets them.
    w.clear(QStringLiteral("gone"));
    // Still the 2.0 set by the zoom about the cursor above; the drag moved only the pan.
    QCOMPARE(w.zoom(), 2.0);
    w.setData({}, flatSlices(), {});
    QCOMPARE(w.zoom(), 1.0);
    QCOMPARE(w.pan(), QPointF(0, 0));
}

void TestBaseStress::wheelStepsOnePerEvent_data() {
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("zoom");
    // 720 is six wheel notches of 120 in one event, yet the zoom takes a single step of 1/0.9,
    // about 1.11.
    QTest::newRow("up, big") << 720 << 1.0 / 0.9;
    // An event without vertical movement counts as a step down.
    QTest::newRow("zero") << 0 << 0.9;
    QTest::newRow("down") << -120 << 0.9;
}

void TestBaseStress::wheelStepsOnePerEvent() {
    QFETCH(int, delta);
    QFETCH(double, zoom);
    BaseStressWidget w;
    w.resize(400, 300);
    w.setData({}, flatSlices(), {});
    render(w);
    const QPointF at(100, 120);
    QWheelEvent event(at, w.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &event);
    // A plain QWidget ignores wheel events, so an accepted one shows that the graph handled it.
    QVERIFY(event.isAccepted());
    QVERIFY(near(w.zoom(), zoom));
}

void TestBaseStress::tipsForBarsAndThrust() {
    BaseStressWidget w;
    w.resize(500, 400);
    std::vector<SliceForceData> slices = flatSlices(40, 10, 30, 10);
    // σ′ is then 10 - 0.0000001, which the tip writes as 10.000000 at six decimals.
    slices[1].u = 1e-7; // rounds to nothing: written as zero
    slices[1].normalStress = 10.0;
    // The end points have no height and must not appear in the tips of the first and third slices.
    // The point at x 20 is 1.6 m above a 10 m slice with relative E 0.5, so it is past the band
    // and counted as outside.
    w.setData({}, slices, {thrust(0, 0, false), thrust(10, 4), thrust(20, 11.6, true, 0.5), thrust(30, 0, false)});
    render(w);

    // Inside the first slice's σ′ bar (30 kPa up from its base).
    const QString first = w.tipAt(w.toPixel(5, 0.5));
    QCOMPARE(first, QStringLiteral("Slice 1\nx 0.000000 to 10.000000 m\nσ′ 30.000000 kPa\nu 10.000000 kPa"
                                   "\nline of thrust at x 10.000000: y 4.000000 m"));
    // The second slice: both its edges carry a drawn point.
    QCOMPARE(
        w.tipAt(w.toPixel(15, 0.5)),
        QStringLiteral("Slice 2\nx 10.000000 to 20.000000 m\nσ′ 10.000000 kPa\nu 0.000000 kPa"
                       "\nline of thrust at x 10.000000: y 4.000000 m\nline of thrust at x 20.000000: y 11.600000 m"));
    // The thrust markers themselves.
    QCOMPARE(w.tipAt(w.toPixel(10, 4)), QStringLiteral("Line of thrust at x 10.000000 m: y 4.000000 m"));
    QCOMPARE(w.tipAt(w.toPixel(20, 11.6)),
             QStringLiteral("Line of thrust at x 20.000000 m: y 11.600000 m (outside the mass, counted)"));
    // Without the thrust, the slice alone.
    w.setShowThrust(false);
    QVERIFY(!w.tipAt(w.toPixel(10, 4)).startsWith(QStringLiteral("Line of thrust")));
    QVERIFY(!w.tipAt(w.toPixel(5, 0.5)).contains(QStringLiteral("line of thrust")));
    // Far from everything: nothing.
    QCOMPARE(w.tipAt(QPointF(2, 2)), QString());
    // σ′ switched off: the slice is found near its base only.
    w.setShowSigma(false);
    // sliceAt gives the position in the list, from 0, or -1 for none. Pixel y grows downwards, so
    // -3 is three pixels above the base, close enough to hit, and -7 is too far.
    QCOMPARE(w.sliceAt(w.toPixel(5, 0.0) + QPointF(0, -3)), 0);
    QCOMPARE(w.sliceAt(w.toPixel(5, 0.0) + QPointF(0, -7)), -1);
    // u bars hang below the base.
    QCOMPARE(w.sliceAt(w.toPixel(25, -0.5)), 2);

    w.clear(QStringLiteral("Not run"));
    QCOMPARE(w.tipAt(w.toPixel(5, 0.5)), QString());
}

void TestBaseStress::edgeArrowsAndTheirTips() {
    BaseStressWidget w;
    w.resize(500, 400);
    // One point far above the frame (just outside by its small E), one inside.
    w.setData({}, flatSlices(), {thrust(10, 4), thrust(20, 80, true, 0.01)});
    render(w);
    QCOMPARE(w.edgeArrows().size(), std::size_t(1));
    const BaseStressWidget::EdgeArrow arrow = w.edgeArrows().front();
    // The arrow keeps the point's position in the list given to setData, not its place among the
    // arrows. Its direction is in pixels, where -1 in y is up.
    QCOMPARE(arrow.index, std::uint64_t(1));
    QCOMPARE(arrow.placement, 1);
    QVERIFY(near(arrow.dirX, 0.0) && near(arrow.dirY, -1.0));
    QVERIFY(std::abs(arrow.tipY - (w.visibleArea().top() + 0.5)) < 1e-6);
    // Five pixels below the tip, which is inside an arrow that points up.
    QCOMPARE(w.tipAt(QPointF(arrow.tipX, arrow.tipY + 5)),
             QStringLiteral("Line of thrust at x 20.000000 m: y 80.000000 m (just outside, not counted)"
                            "\nbeyond the chart's edge: zoom out to see it"));
    // Zoomed out far enough, the point is on the chart: no arrow.
    for (int i = 0; i < 10; ++i)
        w.zoomOut();
    render(w);
    QVERIFY(w.edgeArrows().empty());
    // Stale arrows after clear give no tip.
    w.zoomToExtent();
    render(w);
    QCOMPARE(w.edgeArrows().size(), std::size_t(1));
    w.clear(QStringLiteral("Not run"));
    // The arrow list still holds what the last paint left there, which is why its first entry can
    // be read after clear; the tip is what clear takes away.
    QCOMPARE(w.tipAt(QPointF(w.edgeArrows().front().tipX, w.edgeArrows().front().tipY)), QString());
}

void TestBaseStress::pixels() {
    BaseStressWidget w;
    w.resize(500, 400);
    const QRgb background = w.palette().color(QPalette::Base).rgb();

    // Nothing to draw: the background and the message only.
    w.clear(QStringLiteral("Not run"));
    QImage image = render(w);
    QCOMPARE(countColour(image, kSigma, 4), 0);
    // More than nine tenths must be background, and the next line asks for less than the whole, so
    // some text was drawn but no chart.
    QVERIFY(countColour(image, background, 0) > image.width() * image.height() * 9 / 10);
    QVERIFY(countColour(image, background, 0) < image.width() * image.height());

    // Compression in blue; a tension bar in red.
    std::vector<SliceForceData> slices = flatSlices(40, -20, 30, 0);
    // u is 0, so σ′ equals the given stresses. The largest, 40 kPa, is drawn as a fifth of the 30
    // m width, 6 m; the first bar rises to y 6 and the tension bar hangs down to -3. Both probe
    // points, at y 1 and -1, are inside them.
    w.setData({}, slices, {});
    image = render(w);
    const QPoint inBar = w.toPixel(5, 1).toPoint();
    const QPoint inTension = w.toPixel(15, -1).toPoint();
    QVERIFY(countColour(image, kSigma, 60) > 100);
    QCOMPARE(image.pixel(inBar) == background, false);
    QVERIFY2(reddish(image.pixel(inTension)), "the tension bar hangs below the base in red");
    // σ′ switched off: no bar colour under the mass.
    w.setShowSigma(false);
    image = render(w);
    QVERIFY(!reddish(image.pixel(inTension)));

    // A plot area under 40 pixels: only the background.
    w.setMinimumSize(0, 0);
    // Leaves 39 pixels for the plot, one short of the limit. The minimum size has to be lifted
    // first, or the resize would be held at it.
    w.resize(500, 3 * QFontMetrics(w.font()).height() + 20 + 39);
    image = render(w);
    QCOMPARE(countColour(image, background, 0), image.width() * image.height());
}

void TestBaseStress::summary_data() {
    QTest::addColumn<std::vector<SliceForceData>>("slices");
    QTest::addColumn<std::vector<ThrustPoint>>("points");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("thrustEnabled");
    const QString head = QStringLiteral("Morgenstern-Price, F.S. 1.235: 3 slices; ");
    QTest::newRow("no tension, no thrust")
        << flatSlices() << std::vector<ThrustPoint>{}
        << head + QStringLiteral("largest σ′ 50.0 kPa, largest u 10.0 kPa. No slice has its base in tension.") << false;
    // With u at 10 the 5 becomes σ′ -5, so the middle slice is the one named. Neither thrust point
    // is drawn, so the paragraph has no thrust line and the check box stays off.
    QTest::newRow("one slice in tension, nothing drawn")
        << flatSlices(40, 5, 30) << std::vector<ThrustPoint>{thrust(0, 0, false), thrust(30, 0, false)}
        << head + QStringLiteral("largest σ′ 30.0 kPa, largest u 10.0 kPa. σ′ < 0 (the base in tension) on 1 slice, "
                                 "x 10.00 to 20.00 m.")
        << false;
    // σ′ is -1, -2 and -3, but the largest is written as 0.0 and not as -1.0. The range covers the
    // slices in tension from the first left edge to the last right edge.
    QTest::newRow("every slice in tension, all inside")
        << flatSlices(-1, -2, -3, 0) << std::vector<ThrustPoint>{thrust(10, 4), thrust(20, 5)}
        << head + QStringLiteral("largest σ′ 0.0 kPa, largest u 0.0 kPa. σ′ < 0 (the base in tension) on 3 slices, "
                                 "x 0.00 to 30.00 m.\nLine of thrust (Morgenstern-Price): inside the mass at all 2 "
                                 "interfaces. Not drawn at 0 interfaces near the ends, where |E| is under 1% of its "
                                 "largest.")
        << true;
    // Three of the five points are drawn. (20, 200) is counted as outside and lies beyond the
    // chart; (25, -1) is 1 m under the base, inside the 1.5 m band, so it is grey and visible.
    QTest::newRow("one beyond the edge")
        << flatSlices()
        << std::vector<ThrustPoint>{thrust(0, 0, false), thrust(10, 4), thrust(20, 200, true, 0.5),
                                    thrust(25, -1, true, 0.5), thrust(30, 0, false)}
        << head + QStringLiteral("largest σ′ 50.0 kPa, largest u 10.0 kPa. No slice has its base in tension.\n"
                                 "Line of thrust (Morgenstern-Price): outside the mass at 1 of 3 interfaces, x 20.00 "
                                 "to 20.00 m. 1 more just outside, drawn grey and not counted: |E| there is under 5% "
                                 "of its largest or the line is less than 15% of the slice's height out. Of those, 1 "
                                 "lies beyond the chart's edge, drawn there as an arrow. Not drawn at 2 interfaces "
                                 "near the ends, where |E| is under 1% of its largest.")
        << true;
    // (10, -100) is far out but its relative E of 0.01 keeps it uncounted; (15, 12) is 2 m out and
    // counted. The count beyond the edge takes grey and counted points together, here the ones at
    // -100 and 200.
    QTest::newRow("two beyond, one just outside")
        << flatSlices()
        << std::vector<ThrustPoint>{thrust(10, -100, true, 0.01), thrust(15, 12), thrust(20, 200, true, 0.5)}
        << head + QStringLiteral("largest σ′ 50.0 kPa, largest u 10.0 kPa. No slice has its base in tension.\n"
                                 "Line of thrust (Morgenstern-Price): outside the mass at 2 of 3 interfaces, x 15.00 "
                                 "to 20.00 m. 1 more just outside, drawn grey and not counted: |E| there is under 5% "
                                 "of its largest or the line is less than 15% of the slice's height out. Of those, 2 "
                                 "lie beyond the chart's edge, drawn there as arrows. Not drawn at 0 interfaces near "
                                 "the ends, where |E| is under 1% of its largest.")
        << true;
}

void TestBaseStress::summary() {
    QFETCH(std::vector<SliceForceData>, slices);
    QFETCH(std::vector<ThrustPoint>, points);
    QFETCH(QString, text);
    QFETCH(bool, thrustEnabled);
    BaseStressTab tab;
    tab.setData({}, slices, points);
    auto *label = tab.findChild<QLabel *>(QStringLiteral("baseStressSummary"));
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    // The paragraph contains "σ′ < 0" and |E|; as plain text the "<" cannot be read as the start
    // of a tag.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(tab.findChild<QCheckBox *>(QStringLiteral("baseShowThrust"))->isEnabled(), thrustEnabled);
    QVERIFY(tab.findChild<QCheckBox *>(QStringLiteral("baseShowSigma"))->isEnabled());
    QVERIFY(tab.findChild<QToolButton *>(QStringLiteral("baseZoomExtent"))->isEnabled());
}

void TestBaseStress::tabStates() {
    BaseStressTab tab;
    auto *label = tab.findChild<QLabel *>(QStringLiteral("baseStressSummary"));
    auto *sigma = tab.findChild<QCheckBox *>(QStringLiteral("baseShowSigma"));
    auto *zoomIn = tab.findChild<QToolButton *>(QStringLiteral("baseZoomIn"));
    QVERIFY(label && sigma && zoomIn);
    QCOMPARE(label->text(), QStringLiteral("Not run"));
    QVERIFY(!sigma->isEnabled() && !zoomIn->isEnabled());

    // The F.S. takes the decimals preference, held to 2..6.
    tarvelo::preferencesStore().setValue(QStringLiteral("display/fsDecimals"), 9);
    // 9 is held to 6 places, hence 1.234560. The tab reads the preference when data is set, so the
    // second value also needs a new setData before it shows.
    tab.setData({}, flatSlices(), {});
    QVERIFY2(label->text().startsWith(QStringLiteral("Morgenstern-Price, F.S. 1.234560: ")), qPrintable(label->text()));
    tarvelo::preferencesStore().setValue(QStringLiteral("display/fsDecimals"), 2);
    tab.setData({}, flatSlices(), {});
    QVERIFY2(label->text().startsWith(QStringLiteral("Morgenstern-Price, F.S. 1.23: ")), qPrintable(label->text()));
    QVERIFY(sigma->isEnabled() && zoomIn->isEnabled());
    // The check boxes and buttons drive the graph.
    sigma->setChecked(false);
    tab.graph()->resize(400, 300);
    render(*tab.graph());
    zoomIn->click();
    QVERIFY(near(tab.graph()->zoom(), 1.25));
    tab.findChild<QToolButton *>(QStringLiteral("baseZoomExtent"))->click();
    QCOMPARE(tab.graph()->zoom(), 1.0);

    tab.setNotRun(QStringLiteral("Why not"));
    QCOMPARE(label->text(), QStringLiteral("Why not"));
    QVERIFY(!sigma->isEnabled() && !zoomIn->isEnabled());
    QVERIFY(tab.graph()->bars().empty());
    // Ticks are kept through the states.
    QVERIFY(!sigma->isChecked());

    tab.setData({}, flatSlices(), {});
    // Data first and then none, so that the empty call has an enabled state to take back.
    tab.setData({}, {}, {});
    QCOMPARE(label->text(), QStringLiteral("Not run"));
    QVERIFY(!sigma->isEnabled());
}

// Supplies main with a QApplication, which the widgets need. The test class is declared in this
// source file, so its moc output has to be included below.
QTEST_MAIN(TestBaseStress)
#include "tst_basestress.moc"
