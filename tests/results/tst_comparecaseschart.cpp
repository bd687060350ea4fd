// The case comparison chart, checked on its flags and on pictures rendered offscreen: the axis and
// the dashed criteria lines in their colours, the series palette and markers, gaps, and the sizes
// below which only the background is drawn.
#include "results/CompareCases.h"

#include <QImage>
#include <QtTest>

#include <cmath>
#include <optional>

using tarvelo::CompareCasesChart;
using tarvelo::CompareSeries;
using tarvelo::FsCriteria;

namespace {

// Pictures are rendered at four device pixels per widget pixel, so that the middle of a line of
// 1.2 px is painted in its pure colour instead of an antialiased blend.
constexpr int kScale = 4;

const QColor kBase(0xff, 0xff, 0xff);
const QColor kText(0x00, 0x00, 0x00);
const QColor kMid(0xa0, 0xa0, 0xa0);

void usePlainPalette(QWidget &widget) {
    QPalette palette = widget.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, kBase);
        palette.setColor(group, QPalette::Text, kText);
        palette.setColor(group, QPalette::Mid, kMid);
    }
    widget.setPalette(palette);
}

QImage render(QWidget &widget, int scale = kScale) {
    QImage image(widget.size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::magenta);
    widget.render(&image);
    return image;
}

bool near(QRgb pixel, const QColor &colour, int tolerance = 40) {
    return std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green()) +
               std::abs(qBlue(pixel) - colour.blue()) <=
           tolerance;
}

bool onlyBackground(const QImage &image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!near(image.pixel(x, y), kBase, 0))
                return false;
        }
    }
    return true;
}

// The plot rectangle as the chart lays it out, with legendWidth the room its legend takes (0 when
// no series is shown).
struct Layout {
    double h, left, top, width, height;
};

Layout layoutOf(const QWidget &widget, double legendWidth) {
    const QFontMetricsF metrics(widget.font());
    Layout l;
    l.h = metrics.height();
    l.left = l.h + metrics.horizontalAdvance(QStringLiteral("00.00")) + 12.0;
    l.top = l.h + 10.0;
    l.width = widget.width() - 16.0 - l.left - (legendWidth > 0.0 ? legendWidth + 12.0 : 0.0);
    l.height = widget.height() - l.top - (2.0 * l.h + 12.0);
    return l;
}

double legendWidthOf(const QWidget &widget, const QString &name) {
    return QFontMetricsF(widget.font()).horizontalAdvance(name) + 28.0;
}

// The share of the columns from x0 to x1 (widget pixels) where a pixel within two device rows of
// widget height y has the colour.
double shareOfColumns(const QImage &image, double x0, double x1, double y, const QColor &colour) {
    const int row = int(std::lround(y * kScale));
    int hits = 0;
    int columns = 0;
    for (int x = int(x0 * kScale); x < int(x1 * kScale); ++x, ++columns) {
        for (int r = row - 2; r <= row + 2; ++r) {
            if (r >= 0 && r < image.height() && near(image.pixel(x, r), colour)) {
                ++hits;
                break;
            }
        }
    }
    return columns > 0 ? double(hits) / columns : 0.0;
}

std::vector<std::optional<double>> values(std::initializer_list<std::optional<double>> list) {
    return list;
}

} // namespace

class TestCompareCasesChart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void criteriaLinesOnTheDefaultAxis_data();
    void criteriaLinesOnTheDefaultAxis();
    void seventhSeriesLooksLikeTheFirst();
    void caseWithoutValueBreaksTheLine();
    void flagsFollowSetDataAndValidIndices();
    void smallPlotShowsOnlyBackground_data();
    void smallPlotShowsOnlyBackground();
};

void TestCompareCasesChart::criteriaLinesOnTheDefaultAxis_data() {
    QTest::addColumn<bool>("allBlack");
    QTest::addColumn<QColor>("colour1");
    QTest::addColumn<QColor>("colour2");
    QTest::addColumn<QColor>("colour3");
    // Each limit takes the colour of the band above it; the colour below limit 3 is not used.
    QTest::newRow("criteria colours") << false << QColor(0x00, 0x00, 0x00) << QColor(0x1d, 0x4e, 0xd8)
                                      << QColor(0xc2, 0x41, 0x0c);
    const QColor grey(0x8c, 0x8c, 0x8c);
    QTest::newRow("all black") << true << grey << grey << grey;
}

void TestCompareCasesChart::criteriaLinesOnTheDefaultAxis() {
    QFETCH(bool, allBlack);
    QFETCH(QColor, colour1);
    QFETCH(QColor, colour2);
    QFETCH(QColor, colour3);
    CompareCasesChart chart;
    usePlainPalette(chart);
    chart.resize(520, 360);
    FsCriteria criteria;
    criteria.allBlack = allBlack;
    const QString name = QStringLiteral("Reported");
    chart.setData({QStringLiteral("A"), QStringLiteral("B")}, {CompareSeries{name, values({std::nullopt, {}})}},
                  criteria);
    const QImage image = render(chart);

    // No value: the axis is the limits' 1.0 .. 1.5 widened, 0.9 to 1.6 by 0.1.
    const Layout l = layoutOf(chart, legendWidthOf(chart, name));
    const auto yOf = [&l](double v) { return l.top + l.height - (v - 0.9) / 0.7 * l.height; };
    // The middle of the plot, clear of the limits' texts at its right edge.
    const double x0 = l.left + 0.1 * l.width;
    const double x1 = l.left + 0.7 * l.width;
    const std::pair<double, QColor> lines[] = {{1.5, colour1}, {1.3, colour2}, {1.0, colour3}};
    for (const auto &[limit, colour] : lines) {
        const double share = shareOfColumns(image, x0, x1, yOf(limit), colour);
        // Dashed: the colour along most of the line, with gaps.
        QVERIFY2(share > 0.45 && share < 0.9, qPrintable(QStringLiteral("limit %1: %2").arg(limit).arg(share)));
    }
    // Dotted grid lines at the other tenths, and nothing between them.
    for (double tick : {1.1, 1.2, 1.4})
        QVERIFY2(shareOfColumns(image, x0, x1, yOf(tick), kMid) > 0.2, qPrintable(QString::number(tick)));
    for (double between : {0.95, 1.15, 1.45, 1.55}) {
        QCOMPARE(shareOfColumns(image, x0, x1, yOf(between), kMid), 0.0);
        for (const QColor &colour : {colour1, colour2, colour3})
            QCOMPARE(shareOfColumns(image, x0, x1, yOf(between), colour), 0.0);
    }
}

void TestCompareCasesChart::seventhSeriesLooksLikeTheFirst() {
    QCOMPARE(CompareCasesChart::seriesColour(6), QColor(0x1f, 0x6f, 0xb2));
    QCOMPARE(CompareCasesChart::seriesColour(0), CompareCasesChart::seriesColour(6));
    QCOMPARE(CompareCasesChart::seriesColour(5), QColor(0x00, 0x83, 0x8f));

    const QString name = QStringLiteral("S");
    const CompareSeries one{name, values({1.25})};
    CompareCasesChart first;
    CompareCasesChart seventh;
    for (CompareCasesChart *chart : {&first, &seventh}) {
        usePlainPalette(*chart);
        chart->resize(400, 300);
    }
    first.setData({QStringLiteral("Only")}, {one}, FsCriteria());
    seventh.setData({QStringLiteral("Only")}, std::vector<CompareSeries>(7, one), FsCriteria());
    seventh.setShown(0, false);
    seventh.setShown(6, true);
    const QImage image = render(seventh);
    QCOMPARE(image, render(first));

    // The marker is a filled circle of 8 px: its centre in the colour, the corners of its square not.
    const Layout l = layoutOf(seventh, legendWidthOf(seventh, name));
    const QPointF centre(l.left + 0.5 * l.width, l.top + l.height - (1.25 - 0.9) / 0.7 * l.height);
    const auto pixelAt = [&image](QPointF p) { return image.pixel(int(p.x() * kScale), int(p.y() * kScale)); };
    QVERIFY(near(pixelAt(centre), CompareCasesChart::seriesColour(6), 0));
    QVERIFY(near(pixelAt(centre + QPointF(2.5, 0.0)), CompareCasesChart::seriesColour(6), 0));
    for (const QPointF corner : {QPointF(3.5, 3.5), QPointF(-3.5, 3.5), QPointF(3.5, -3.5), QPointF(-3.5, -3.5)})
        QVERIFY(near(pixelAt(centre + corner), kBase, 0));
}

void TestCompareCasesChart::caseWithoutValueBreaksTheLine() {
    // Without a value at case 1, nothing joins case 0 to the rest; with one, a line runs there.
    const QColor colour = CompareCasesChart::seriesColour(0);
    const QString name = QStringLiteral("S");
    for (const bool gap : {true, false}) {
        CompareCasesChart chart;
        usePlainPalette(chart);
        chart.resize(520, 360);
        const std::optional<double> middle = gap ? std::nullopt : std::optional<double>(1.25);
        chart.setData({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                      {CompareSeries{name, values({1.15, middle, 1.35})}}, FsCriteria());
        const QImage image = render(chart);
        const Layout l = layoutOf(chart, legendWidthOf(chart, name));
        const double slot = l.width / 3.0;
        const auto yOf = [&l](double v) { return l.top + l.height - (v - 0.9) / 0.7 * l.height; };
        // Half way from case 0 to case 1, and from case 1 to case 2, where the lines would pass.
        const QPointF halfways[] = {{l.left + slot, yOf(1.2)}, {l.left + 2.0 * slot, yOf(1.3)}};
        for (const QPointF at : halfways) {
            const int x = int(at.x() * kScale);
            const int y = int(std::lround(at.y() * kScale));
            bool inked = false;
            for (int r = y - 3; r <= y + 3; ++r)
                inked = inked || near(image.pixel(x, r), colour);
            QCOMPARE(inked, !gap);
        }
    }
}

void TestCompareCasesChart::flagsFollowSetDataAndValidIndices() {
    CompareCasesChart chart;
    QVERIFY(!chart.shown(0));
    const auto flags = [&chart] {
        QList<bool> list;
        for (int j = -1; j <= 3; ++j)
            list << chart.shown(j);
        return list;
    };
    const CompareSeries one{QStringLiteral("S"), values({1.2})};
    chart.setData({QStringLiteral("A")}, {one, one, one}, FsCriteria());
    QCOMPARE(flags(), (QList<bool>{false, true, false, false, false}));
    chart.setShown(2, true);
    chart.setShown(0, false);
    QCOMPARE(flags(), (QList<bool>{false, false, false, true, false}));
    chart.setShown(-1, true);
    chart.setShown(3, true);
    chart.setShown(99, true);
    QCOMPARE(flags(), (QList<bool>{false, false, false, true, false}));

    // An ignored index still repaints.
    chart.resize(400, 300);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    int paints = 0;
    struct PaintCounter : QObject {
        int *count;
        explicit PaintCounter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter(&paints);
    QCoreApplication::processEvents();
    chart.installEventFilter(&counter);
    chart.setShown(-1, false);
    QTRY_VERIFY(paints > 0);
    chart.removeEventFilter(&counter);

    // New data: only the first series on again; none without series.
    chart.setData({QStringLiteral("A")}, {one, one, one, one}, FsCriteria());
    QCOMPARE(flags(), (QList<bool>{false, true, false, false, false}));
    chart.setData({QStringLiteral("A")}, {}, FsCriteria());
    QCOMPARE(flags(), (QList<bool>{false, false, false, false, false}));
}

void TestCompareCasesChart::smallPlotShowsOnlyBackground_data() {
    QTest::addColumn<int>("widthMargin");  // the plot's width less 60 px
    QTest::addColumn<int>("heightMargin"); // the plot's height less 60 px
    QTest::addColumn<bool>("withCases");
    QTest::addColumn<bool>("blank");
    QTest::newRow("plot of 60 px or more") << 1 << 1 << true << false;
    QTest::newRow("plot too low") << 1 << -1 << true << true;
    QTest::newRow("plot too narrow") << -1 << 1 << true << true;
    QTest::newRow("no case names") << 200 << 200 << false << true;
}

void TestCompareCasesChart::smallPlotShowsOnlyBackground() {
    QFETCH(int, widthMargin);
    QFETCH(int, heightMargin);
    QFETCH(bool, withCases);
    QFETCH(bool, blank);
    CompareCasesChart chart;
    usePlainPalette(chart);
    chart.setMinimumSize(0, 0);
    const QString name = QStringLiteral("Reported");
    const QStringList cases = withCases ? QStringList{QStringLiteral("A")} : QStringList();
    chart.setData(cases, {CompareSeries{name, values({1.2})}}, FsCriteria());
    const Layout none = layoutOf(chart, 0.0);
    const double legend = legendWidthOf(chart, name) + 12.0;
    // Sizes whose plot is a fraction of a pixel under or over 60 px by the margin's sign.
    const double width = 16.0 + none.left + legend + 60.0 + 0.5 * widthMargin;
    const double height = none.top + 2.0 * none.h + 12.0 + 60.0 + 0.5 * heightMargin;
    chart.resize(widthMargin < 0 ? int(std::floor(width)) : int(std::ceil(width)),
                 heightMargin < 0 ? int(std::floor(height)) : int(std::ceil(height)));
    QCOMPARE(onlyBackground(render(chart, 1)), blank);
}

QTEST_MAIN(TestCompareCasesChart)
#include "tst_comparecaseschart.moc"
