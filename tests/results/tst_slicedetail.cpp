// The slice detail dialog, its all-slices text, and the free-body diagram and force polygon
// rendered offscreen into images.
#include "../widgets/TestSettings.h"

#include "results/SliceDetailDialog.h"
#include "results/SliceFreeBodyWidget.h"
#include "widgets/Preferences.h"

#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

using tarvelo::SliceDetailDialog;
using tarvelo::SliceForceData;
using tarvelo::SliceFreeBodyWidget;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds one slice whose angle and corners depend on its number, so that a test can tell slices
// apart: slice 2 has a 20 degree base and its top runs from x 4 to 6, where slice 3 begins. Number
// 0 gives a level base, which the drawing tests use. Members not set here keep the defaults of
// SliceForceData.
SliceForceData sliceRow(int number) {
    SliceForceData row;
    row.slice = number;
    row.method = QStringLiteral("Morgenstern-Price");
    row.fs = 1.2345678;
    row.lambda = 0.25;
    row.width = 2.0;
    row.baseAngleDeg = 10.0 * number;
    row.weight = 150.0;
    row.N = 120.0;
    row.shearMobilised = 40.0;
    row.EL = 30.0;
    row.ER = 45.0;
    row.XL = 5.0;
    row.XR = 8.0;
    row.topLeftX = 2.0 * number;
    row.topRightX = 2.0 * number + 2.0;
    return row;
}

// Numbers run from 1, as the dialog shows them, so rows[0] is slice 1. With n = 0 the loop does
// not run and the list is empty.
std::vector<SliceForceData> slices(int n) {
    std::vector<SliceForceData> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back(sliceRow(i));
    return rows;
}

// The caption must match exactly. The copy button changes its caption once clicked, so the tests
// find that one by object name instead. Without a match the result is null.
QPushButton *button(QWidget &dialog, const QString &text) {
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Counts the pixels of image inside area that satisfy test, and the smallest and largest x and y
// among them.
struct PixelSpan {
    int count = 0;
    // The extremes start inverted so that the first matching pixel replaces all four. While count
    // is 0 they mean nothing, so an extent says something only once a pixel has matched.
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
};
PixelSpan span(const QImage &image, const QRect &area, const std::function<bool(QColor)> &test) {
    PixelSpan s;
    // Clipping to the image keeps pixelColor inside its valid range. QRect's right() and bottom()
    // are the last pixel inside, hence the <= in both loops, and an empty intersection runs
    // neither.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (test(image.pixelColor(x, y))) {
                ++s.count;
                s.minX = std::min(s.minX, x);
                s.maxX = std::max(s.maxX, x);
                s.minY = std::min(s.minY, y);
                s.maxY = std::max(s.maxY, y);
            }
    return s;
}

// Compares channel by channel and ignores alpha. With tolerance 3, the slice fill 255, 250, 180
// matches blue values from 177 to 183.
bool near(QColor c, int r, int g, int b, int tolerance = 12) {
    return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance &&
           std::abs(c.blue() - b) <= tolerance;
}
// Asks for a lead of blue over the other channels rather than a fixed colour, so paler antialiased
// edges still count while white and greys, whose channels are equal, do not.
bool bluish(QColor c) {
    return c.blue() > 120 && c.blue() - c.red() > 30 && c.blue() - c.green() > 20;
}
// The cap of 80 on green keeps orange out: the shear test in normalPointsOntoTheLevelBaseMidpoint
// asks for green above 80, so no pixel can pass both.
bool reddish(QColor c) {
    return c.red() > 150 && c.green() < 80 && c.blue() < 80;
}
// An unpainted transparent pixel also reads as 0, 0, 0 and would pass, so this test belongs with
// the white images of renderHalf.
bool dark(QColor c) {
    return c.red() < 90 && c.green() < 90 && c.blue() < 90;
}
// The lower limit on red turns down a plain blue such as 0, 0, 255, which bluish accepts.
bool seismicPurple(QColor c) {
    return c.red() > 110 && c.red() < 200 && c.green() < 140 && c.blue() > 160 && c.blue() - c.green() > 60;
}

// Goes through the widget's own painting, including its scaling to the size, unlike renderHalf. A
// pixel the painting leaves out stays transparent and therefore differs from Qt::white in later
// comparisons.
QImage renderWidget(SliceFreeBodyWidget &widget, QSize size) {
    widget.resize(size);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

// Draws one half straight into a white image of the rectangle's size plus a margin.
QImage renderHalf(const SliceFreeBodyWidget &widget, const QRectF &rect, bool polygon) {
    // QRectF's right() and bottom() are the true edges, so the rectangle 20, 20, 400, 380 gives an
    // image of 460 by 440. One logical unit is one pixel here, which lets the tests compute
    // expected positions directly from rect.
    QImage image(int(rect.right()) + 40, int(rect.bottom()) + 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (polygon)
        widget.drawForcePolygon(painter, rect);
    else
        widget.drawFreeBodyDiagram(painter, rect);
    return image;
}

} // namespace

// The dialog slots work through buttons, captions and table cells; the drawing slots locate arrows
// by colour and compare their extents with positions worked out by hand. A slot ending in _data
// supplies the rows for the slot of the same name.
class TestSliceDetail : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test skips the test functions when initTestCase fails, so no test stores or reads
    // preferences without valid private settings.
    void initTestCase() { QVERIFY(settings_.isValid()); }
    // Runs before each test function and before each of its data rows, so a decimals setting
    // stored by one row of fsDecimalsAreClamped cannot reach the next.
    void init() { PrivateSettings::clear(); }

    void allSlicesTextShape();
    void allSlicesTextNumbers_data();
    void allSlicesTextNumbers();
    void previousAndNextFollowTheIndex();
    void copyPutsTheTableOnTheClipboard();
    void fsDecimalsAreClamped_data();
    void fsDecimalsAreClamped();

    void scaleFollowsTheWidgetSize_data();
    void scaleFollowsTheWidgetSize();
    void sliceHalfWidthSteps();
    void normalPointsOntoTheLevelBaseMidpoint();
    void zeroForcesDrawNoPolygonArrow();
    void seismicLegendLineOnlyWithSeismicForce();
    void nonFiniteForcesStayOutOfTheScale();
    void nanRowPaints();

private:
    PrivateSettings settings_;
};

void TestSliceDetail::allSlicesTextShape() {
    QCOMPARE(SliceDetailDialog::allSlicesText({}), QString());

    const QString text = SliceDetailDialog::allSlicesText(slices(3));
    QVERIFY(text.endsWith(QLatin1Char('\n')));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3 + 2 + 1); // the last line feed leaves an empty piece
    QVERIFY(lines.last().isEmpty());
    QCOMPARE(lines[0], QStringLiteral("Slice forces: Morgenstern-Price, F.S. = 1.234568, lambda = 0.250000, 3 slices"));
    // lines[0] is the sentence, lines[1] the headings and lines[2] to lines[4] the slices. Each
    // has 27 tabs between 28 columns, so headings and values stay aligned when pasted.
    for (int i = 1; i < 5; ++i)
        QCOMPARE(lines[i].count(QLatin1Char('\t')), 27);
    QVERIFY(lines[1].startsWith(QStringLiteral("Slice\tX left (m)\tX right (m)\tWidth (m)\t")));
    QVERIFY(lines[1].endsWith(QStringLiteral("\tBase left Y (m)\tBase right Y (m)")));
    // Slice i stands at lines[i + 1], so this is slice 2: its left corner is 2 * 2 = 4 and its
    // base angle 10 * 2 = 20.
    const QStringList second = lines[3].split(QLatin1Char('\t'));
    QCOMPARE(second[0], QStringLiteral("2"));
    QCOMPARE(second[1], QStringLiteral("4.000000"));   // top left x
    QCOMPARE(second[2], QStringLiteral("6.000000"));   // top right x
    QCOMPARE(second[6], QStringLiteral("20.000000"));  // base angle
    QCOMPARE(second[18], QStringLiteral("30.000000")); // E left
    QCOMPARE(second[20], QStringLiteral("45.000000")); // E right

    // No lambda part when the solution has none; an F that is no number leaves its text empty.
    std::vector<SliceForceData> rows = slices(1);
    rows[0].lambda = kNaN;
    rows[0].method = QStringLiteral("Spencer");
    rows[0].fs = kNaN;
    QCOMPARE(SliceDetailDialog::allSlicesText(rows).section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Slice forces: Spencer, F.S. = , 1 slices"));
}

void TestSliceDetail::allSlicesTextNumbers_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("cell");
    // Six decimals round -4e-7 to zero, and a zero must not show a minus sign. -2e-5 still has a
    // digit left after rounding, so the next row keeps its sign.
    QTest::newRow("tiny negative") << -4e-7 << "0.000000";
    QTest::newRow("small negative keeps its sign") << -2e-5 << "-0.000020";
    // A value that is not finite becomes an empty cell. Its tabs remain, so the columns after it
    // do not shift.
    QTest::newRow("nan") << kNaN << "";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "";
    QTest::newRow("plain") << 1234.5678901 << "1234.567890";
}

void TestSliceDetail::allSlicesTextNumbers() {
    QFETCH(double, value);
    QFETCH(QString, cell);
    std::vector<SliceForceData> rows = slices(1);
    // XR stands in for the numeric columns; it is printed in column 21, directly after E right in
    // column 20.
    rows[0].XR = value;
    const QStringList lines = SliceDetailDialog::allSlicesText(rows).split(QLatin1Char('\n'));
    const QStringList cells = lines[2].split(QLatin1Char('\t'));
    // split keeps empty parts, so the count stays 28 for the NaN and infinity rows as well.
    QCOMPARE(cells.size(), 28);
    QCOMPARE(cells[21], cell);
}

void TestSliceDetail::previousAndNextFollowTheIndex() {
    {
        // A single slice is the first and the last at once, so both directions must be disabled.
        SliceDetailDialog one(slices(1));
        QVERIFY(!button(one, "<< Previous Slice")->isEnabled());
        QVERIFY(!button(one, "Next Slice >>")->isEnabled());
    }
    SliceDetailDialog dialog(slices(3));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Free Body Diagram and Force Polygon"));
    QLabel *title = nullptr;
    // The title is recognised by its bold font; should several labels be bold, the last one found
    // is taken.
    for (QLabel *label : dialog.findChildren<QLabel *>())
        if (label->font().bold())
            title = label;
    QVERIFY(title);
    auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("sliceForcesTable"));
    QVERIFY(table);
    QPushButton *previous = button(dialog, "<< Previous Slice");
    QPushButton *next = button(dialog, "Next Slice >>");
    QCOMPARE(title->text(), QStringLiteral("Slice 1 of 3: Morgenstern-Price Method"));
    QVERIFY(!previous->isEnabled());
    QVERIFY(next->isEnabled());
    QCOMPARE(table->rowCount(), 26);
    QCOMPARE(table->item(8, 0)->text(), QStringLiteral("Base Angle (deg)"));
    QCOMPARE(table->item(8, 1)->text(), QStringLiteral("10.000"));
    // This cell is the top left corner: sliceRow(1) sets its x to 2 * 1 = 2 and leaves y at its
    // default of 0.
    QCOMPARE(table->item(22, 1)->text(), QStringLiteral("2.000, 0.000 m"));
    // W holds the surcharge's vertical part beside D: its row, the copy and the diagram say so.
    QCOMPARE(table->item(9, 0)->text(), QStringLiteral("Weight (kN)"));
    for (const QString &tip : {table->item(9, 0)->toolTip(),
                               dialog.findChild<QPushButton *>(QStringLiteral("copyAllSlicesButton"))->toolTip(),
                               dialog.findChild<SliceFreeBodyWidget *>(QStringLiteral("sliceFreeBody"))->toolTip()})
        QVERIFY2(tip.contains(QStringLiteral("W = W (1 + kv) + D sin(omega)")) &&
                     tip.contains(QStringLiteral("Do not add D to it again")),
                 qPrintable(tip));

    // From slice 1 to slice 2, the middle one, where both directions are open. The second click
    // reaches slice 3 and closes Next.
    next->click();
    QVERIFY(previous->isEnabled());
    QVERIFY(next->isEnabled());
    next->click();
    QCOMPARE(title->text(), QStringLiteral("Slice 3 of 3: Morgenstern-Price Method"));
    QVERIFY(previous->isEnabled());
    QVERIFY(!next->isEnabled());
    QCOMPARE(table->item(8, 1)->text(), QStringLiteral("30.000"));
    // Past the last slice nothing changes.
    dialog.onNext();
    QCOMPARE(title->text(), QStringLiteral("Slice 3 of 3: Morgenstern-Price Method"));
    QCOMPARE(table->item(8, 1)->text(), QStringLiteral("30.000"));
    previous->click();
    previous->click();
    // Called directly because click() does nothing on a disabled button; only the slot itself can
    // show that the index stops at the first slice.
    dialog.onPrevious();
    QCOMPARE(title->text(), QStringLiteral("Slice 1 of 3: Morgenstern-Price Method"));
    QVERIFY(!previous->isEnabled());
}

void TestSliceDetail::copyPutsTheTableOnTheClipboard() {
    // Emptied first so that text left over from elsewhere cannot satisfy the comparison below.
    QApplication::clipboard()->clear();
    SliceDetailDialog dialog(slices(4));
    auto *copy = dialog.findChild<QPushButton *>(QStringLiteral("copyAllSlicesButton"));
    QVERIFY(copy);
    QCOMPARE(copy->text(), QStringLiteral("Copy all slices"));
    // The copy covers the whole list, although the dialog is showing only its first slice.
    copy->click();
    QCOMPARE(QApplication::clipboard()->text(QClipboard::Clipboard), SliceDetailDialog::allSlicesText(slices(4)));
    QCOMPARE(copy->text(), QStringLiteral("Copied 4 slices"));
    // The pasted W already holds the surcharge's vertical part (and kv W): its heading says so, so
    // that W and D are not added.
    const QStringList headings =
        QApplication::clipboard()->text().section(QLatin1Char('\n'), 1, 1).split(QLatin1Char('\t'));
    // value() returns an empty string when the index is out of range, so a shorter heading line
    // fails the comparison instead of reading past the list.
    QCOMPARE(headings.value(11), QStringLiteral("Weight W incl. kv W and D vertical (kN)"));
    QCOMPARE(headings.value(23), QStringLiteral("Surcharge D (kN)"));
    // Stepping on keeps the text.
    dialog.onNext();
    QCOMPARE(copy->text(), QStringLiteral("Copied 4 slices"));
}

// The stored number of decimals is limited to 2 to 6. For F = 1.2345678, a stored 9 gives six
// decimals, 1.234568, a stored 1 gives two, 1.23, and 4 is used as it stands.
void TestSliceDetail::fsDecimalsAreClamped_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("9 shows 6") << 9 << "1.234568";
    QTest::newRow("1 shows 2") << 1 << "1.23";
    QTest::newRow("4") << 4 << "1.2346";
}

void TestSliceDetail::fsDecimalsAreClamped() {
    QFETCH(int, stored);
    QFETCH(QString, shown);
    // Stored before the dialog is built, so the value is already there whenever the dialog reads
    // it.
    tarvelo::preferencesStore().setValue(QStringLiteral("display/fsDecimals"), stored);
    SliceDetailDialog dialog(slices(2));
    auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("sliceForcesTable"));
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Factor of Safety"));
    QCOMPARE(table->item(0, 1)->text(), shown);
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("0.00")); // phi keeps its own 2
}

void TestSliceDetail::scaleFollowsTheWidgetSize_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("scale");
    // The scale is the widget's size over the natural 900 by 460: 540 / 900 and 276 / 460 are both
    // 0.6. For 5000 by 3000 the ratios are about 5.6 and 6.5, and the limit of 4 takes over.
    QTest::newRow("minimum") << QSize(540, 276) << 0.6;
    QTest::newRow("natural") << QSize(900, 460) << 1.0;
    QTest::newRow("clamped") << QSize(5000, 3000) << 4.0;
}

void TestSliceDetail::scaleFollowsTheWidgetSize() {
    QFETCH(QSize, size);
    QFETCH(double, scale);
    SliceFreeBodyWidget widget;
    QCOMPARE(widget.minimumSize(), QSize(540, 276));
    QImage image = renderWidget(widget, size);
    // Without slice data the widget must be plain white. This also fails if part of the image was
    // never painted.
    QCOMPARE(span(image, image.rect(), [](QColor c) { return c != Qt::white; }).count, 0);

    SliceForceData row = sliceRow(0);
    widget.setSliceData(row);
    image = renderWidget(widget, size);
    // The W arrow hangs from the slice's top at logical (width/4 scaled back, 60), 55 long.
    const QRect left(0, 0, size.width() / 2, size.height());
    // The search stops at the middle of the widget so that blue in the force polygon on the right
    // cannot stretch the span.
    const PixelSpan w = span(image, left, bluish);
    QVERIFY(w.count > 0);
    // The tolerance grows with the scale because the pen does too. At scale 4 the top is expected
    // at 240 and the tip at 115 * 4 = 460, each within 6 pixels.
    QVERIFY2(std::abs(w.minY - 60 * scale) <= 2 + scale, qPrintable(QString::number(w.minY)));
    QVERIFY2(std::abs(w.maxY - 115 * scale) <= 2 + scale, qPrintable(QString::number(w.maxY)));
}

void TestSliceDetail::sliceHalfWidthSteps() {
    SliceFreeBodyWidget widget;
    widget.setSliceData(sliceRow(0));
    // Measures the slice by its fill colour along a single pixel row, so the height and slope of
    // the base play no part.
    const auto fillWidth = [&widget](double w) {
        const QImage image = renderHalf(widget, QRectF(20, 20, w, 300), false);
        // The fill's row just under the top edge.
        return span(image, QRect(0, 70, image.width(), 1), [](QColor c) { return near(c, 255, 250, 180, 3); });
    };
    const PixelSpan narrow = fillWidth(320); // half 160: under 165
    // Both ends of the span are pixels inside the fill, hence the + 1. The slice is 70 wide and
    // centred at 20 + 160 = 180.
    QVERIFY(std::abs((narrow.maxX - narrow.minX + 1) - 70) <= 3);
    QVERIFY(std::abs((narrow.minX + narrow.maxX) / 2.0 - 180) <= 1.5);
    const PixelSpan wide = fillWidth(380); // half 190
    // A wider half steps the slice up to 120 rather than stretching it in proportion: 380 / 320 of
    // 70 would be only about 83.
    QVERIFY(std::abs((wide.maxX - wide.minX + 1) - 120) <= 3);
}

void TestSliceDetail::normalPointsOntoTheLevelBaseMidpoint() {
    SliceFreeBodyWidget widget;
    SliceForceData row = sliceRow(0); // base angle 0
    widget.setSliceData(row);
    const QRectF rect(20, 20, 400, 300);
    const QImage image = renderHalf(widget, rect, false);
    // The midpoint is 20 + 400 / 2 = 220 across, and the base lies 60 above the rectangle's bottom
    // edge, at y 260.
    const double cx = 220, yB = 20 + 300 - 60;
    // Between the N arrow's start and the base, red lies only on the vertical through the midpoint.
    const PixelSpan red = span(image, QRect(0, int(yB - 42), image.width(), 42), reddish);
    QVERIFY(red.count > 20);
    // The 4 pixels on either side leave room for the arrow head. A shaft leaning with some other
    // angle would spread wider over the 42 rows searched.
    QVERIFY2(red.minX >= cx - 4 && red.maxX <= cx + 4,
             qPrintable(QStringLiteral("%1..%2").arg(red.minX).arg(red.maxX)));
    QVERIFY(red.maxY >= yB - 3);
    // The mobilised shear comes along the base from the left.
    const PixelSpan orange = span(image, QRect(int(cx - 38), int(yB - 2), 34, 5), [](QColor c) {
        return c.red() > 150 && c.green() > 80 && c.green() < 170 && c.blue() < 80;
    });
    // The searched strip ends at x 215, just short of the red arrow head around 220, and is five
    // rows high around the base at 260.
    QVERIFY(orange.count > 20);
}

void TestSliceDetail::zeroForcesDrawNoPolygonArrow() {
    SliceFreeBodyWidget widget;
    // Only the weight is set below; the other forces keep their defaults, which this test takes to
    // be zero.
    SliceForceData row;
    row.weight = 100.0;
    widget.setSliceData(row);
    const QRectF rect(20, 20, 400, 380);
    const QRect chain(0, 0, 460, int(rect.bottom() - 90)); // above the legend
    QImage image = renderHalf(widget, rect, true);
    // W must be found first; otherwise the missing dark pixels would also fit a polygon that was
    // never drawn.
    QVERIFY(span(image, chain, bluish).count > 20);
    QCOMPARE(span(image, chain, dark).count, 0); // no E arrow, not even a head

    // An E right draws its black arrow back from where W ended.
    row.ER = 60.0;
    widget.setSliceData(row);
    image = renderHalf(widget, rect, true);
    const PixelSpan e = span(image, chain, dark);
    QVERIFY(e.count > 20);
    // The largest force is drawn 0.35 of the shorter side long: 0.35 * 380 = 133 pixels for 100
    // kN, so 1.33 pixels per kN.
    const double k = 0.35 * 380 / 100; // W is the largest force
    // The chain starts at 0.3 of the width and 0.15 of the height, the point 140, 77. W runs 133
    // down from there and ends at y 210.
    const double endY = 20 + 0.15 * 380 + 100 * k;
    QVERIFY(std::abs(e.minY - endY) <= 5 && std::abs(e.maxY - endY) <= 5);
    QVERIFY(std::abs(e.maxX - (20 + 0.3 * 400)) <= 2);
    // E right pushes to the left, so it runs from 140 back by 60 * 1.33, about 80 pixels, to about
    // 60.
    QVERIFY(std::abs(e.minX - (20 + 0.3 * 400 - 60 * k)) <= 2);
}

void TestSliceDetail::seismicLegendLineOnlyWithSeismicForce() {
    SliceFreeBodyWidget widget;
    SliceForceData row = sliceRow(0);
    widget.setSliceData(row);
    const QRectF rect(20, 20, 400, 380);
    // Line 5 has its baseline at y + h - 30.
    const QRect line5(0, int(rect.bottom() - 38), 460, 12);
    // sliceRow leaves khW at its default, so the line must be missing here. The strip covers y 362
    // to 373 around the baseline at 370, which keeps neighbouring lines out.
    QCOMPARE(span(renderHalf(widget, rect, true), line5, seismicPurple).count, 0);
    row.khW = 18.0;
    widget.setSliceData(row);
    QVERIFY(span(renderHalf(widget, rect, true), line5, seismicPurple).count > 5);
}

void TestSliceDetail::nonFiniteForcesStayOutOfTheScale() {
    SliceFreeBodyWidget widget;
    SliceForceData row;
    // Taken as the largest force, an infinite W would shrink each finite arrow to nothing; NaN
    // would spoil the lengths computed from it.
    row.weight = std::numeric_limits<double>::infinity();
    row.N = kNaN;
    row.EL = 50.0;
    widget.setSliceData(row);
    const QRectF rect(20, 20, 400, 380);
    const QImage image = renderHalf(widget, rect, true);
    const QRect chain(0, 0, 460, int(rect.bottom() - 90));
    QCOMPARE(span(image, chain, bluish).count, 0);
    QCOMPARE(span(image, chain, reddish).count, 0);
    // E left is the largest finite force: its arrow is 0.35 min(w, h) long from the start point.
    const PixelSpan e = span(image, chain, dark);
    QVERIFY(e.count > 20);
    QVERIFY(std::abs(e.minX - (20 + 0.3 * 400)) <= 2);
    // With 50 kN as the largest force the arrow is 133 pixels long, from x 140 to 273, and stays
    // level at y 77.
    QVERIFY(std::abs(e.maxX - (20 + 0.3 * 400 + 0.35 * 380)) <= 2);
    QVERIFY(std::abs(e.minY - (20 + 0.15 * 380)) <= 5);
}

void TestSliceDetail::nanRowPaints() {
    // The corner coordinates are not in the list below and keep their defaults, as do the slice
    // number and the method.
    SliceForceData row;
    for (double *value : {&row.fs,
                          &row.lambda,
                          &row.phiDeg,
                          &row.c,
                          &row.u,
                          &row.U,
                          &row.width,
                          &row.midHeight,
                          &row.baseLength,
                          &row.baseAngleDeg,
                          &row.weight,
                          &row.N,
                          &row.normalStress,
                          &row.shearResistance,
                          &row.shearResistanceStress,
                          &row.shearMobilised,
                          &row.shearMobilisedStress,
                          &row.EL,
                          &row.XL,
                          &row.ER,
                          &row.XR,
                          &row.khW,
                          &row.surcharge})
        *value = kNaN;
    // Building the dialog already fills its table from the NaN row, so this line is part of the
    // test.
    SliceDetailDialog dialog({row});
    auto *widget = dialog.findChild<SliceFreeBodyWidget *>(QStringLiteral("sliceFreeBody"));
    QVERIFY(widget);
    const QImage image = renderWidget(*widget, QSize(900, 460));
    // The slice outline is still drawn.
    QVERIFY(span(image, QRect(0, 0, 450, 460), [](QColor c) { return near(c, 255, 250, 180, 3); }).count > 1000);
    QVERIFY(!SliceDetailDialog::allSlicesText({row}).isEmpty());

    // A vertical base and forces at the edge of the doubles paint as well.
    SliceForceData steep = sliceRow(0);
    steep.baseAngleDeg = 90.0;
    // Both forces are finite and so pass a check for finite values, yet a difference such as 1e308
    // - (-1e308) exceeds the largest double, about 1.8e308, and becomes infinite.
    steep.weight = 1e308;
    steep.ER = -1e308;
    widget->setSliceData(steep);
    QVERIFY(!renderWidget(*widget, QSize(900, 460)).isNull());
}

// Creates the QApplication that the widgets and the clipboard need. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSliceDetail)
#include "tst_slicedetail.moc"
