// The lambda graph's axes, its clamped range and label placement, what it paints when there is
// nothing to plot, and the tab's switches across its states.
#include "../widgets/TestSettings.h"
#include "results/LambdaTab.h"
#include "widgets/Preferences.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStandardPaths>
#include <QtTest>

#include <cmath>
#include <limits>

using slope_stability::GLETracePoint;
using tarvelo::LambdaCurves;
using tarvelo::LambdaZero;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Paints at once, without showing the widget. Tests also call it for its side effect, since
// lastAxes() and placedLabels() report the latest paint. The transparent fill makes any pixel left
// unpainted differ from the background colour.
QImage render(QWidget &widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

// A solved curve with points both sides of 0 and a walk between them.
LambdaCurves solvedCurve(const QString &method, double fs) {
    LambdaCurves c;
    c.method = method;
    // Thirteen points from lambda -0.3 to 0.3. The moment curve rises by 0.2 and the force curve
    // falls by 0.3 per unit of lambda, so they cross at 0 exactly at fs. For fs 1.5 the right end
    // has 1.56 and 1.41.
    for (int k = -6; k <= 6; ++k) {
        const double lambda = 0.05 * k;
        c.solverPoints.push_back({lambda, fs + 0.2 * lambda, fs - 0.3 * lambda, false});
        c.fmLambdas.push_back(lambda);
        c.fmValues.push_back(fs + 0.2 * lambda);
        c.ffLambdas.push_back(lambda);
        c.ffValues.push_back(fs - 0.3 * lambda);
    }
    c.fs = fs;
    c.lambda = 0.0;
    return c;
}

} // namespace

// The graph is tested through what it records while painting rather than by comparing pictures,
// which would depend on fonts. Pixels are read just to tell an empty graph from a drawn one.
class TestLambdaTab : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }
    void fitYAxis_data();
    void fitYAxis();
    void curvesWithoutSolverPointsSpanAroundZero();
    void poleIsClampedForTheRange();
    void crossingOnADenseClusterStaysNear();
    void tinyGraphAndMessageOnlyShowBackground();
    void tabSwitchesAcrossItsStates();

private:
    PrivateSettings settings_; // the decimals set here stay in this test
};

void TestLambdaTab::fitYAxis_data() {
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("step");
    // The span of 0.05 is widened on both sides, and the ends land on multiples of the step: 1.36
    // is 68 steps of 0.02 and 1.50 is 75.
    QTest::newRow("narrow span widened") << 1.40 << 1.45 << 1.36 << 1.50 << 0.02;
    // Room below 0.02 would take the axis under 0, where no F.S. of this range lies, so the lower
    // end is held at 0.
    QTest::newRow("kept at 0") << 0.02 << 1.5 << 0.0 << 1.8 << 0.2;
    // Unusable ends, here and in the next three rows, fall back to the default axis from 0 to 1.2.
    QTest::newRow("NaN") << kNaN << 1.0 << 0.0 << 1.2 << 0.2;
    QTest::newRow("hi below lo") << 2.0 << 1.0 << 0.0 << 1.2 << 0.2;
    QTest::newRow("infinite end") << 1.0 << kInf << 0.0 << 1.2 << 0.2;
    // Infinity down to minus infinity is what a minimum and maximum search leaves behind when it
    // met no value.
    QTest::newRow("empty range") << kInf << -kInf << 0.0 << 1.2 << 0.2;
    QTest::newRow("default criteria, no values") << 1.0 << 1.5 << 0.9 << 1.6 << 0.1;
    // The floor at 0 gives way once a value is negative, or that part of the curve would be cut
    // off.
    QTest::newRow("negative values go below 0") << -0.5 << 1.5 << -1.0 << 2.0 << 0.5;
}

void TestLambdaTab::fitYAxis() {
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, step);
    double s = 0.0;
    const auto [a, b] = LambdaGraphWidget::fitYAxis(lo, hi, &s);
    // Ends built from steps such as 0.02 are not exact in binary, hence a tolerance instead of
    // equality.
    QVERIFY2(std::abs(a - low) < 1e-9 && std::abs(b - high) < 1e-9,
             qPrintable(QStringLiteral("%1 to %2").arg(a).arg(b)));
    QVERIFY(std::abs(s - step) < 1e-12);
    LambdaGraphWidget::fitYAxis(lo, hi, nullptr); // the step is optional
}

void TestLambdaTab::curvesWithoutSolverPointsSpanAroundZero() {
    LambdaGraphWidget graph;
    graph.resize(500, 360);
    LambdaCurves c;
    c.method = QStringLiteral("Morgenstern-Price");
    c.note = QStringLiteral("No convergence");
    // Records with a note but no points still get axes. With nothing to fit, x runs from -0.6 to
    // 0.6 in steps of 0.2, which makes seven lines counting both ends.
    graph.setCurves({c, c});
    render(graph);
    const LambdaGraphWidget::Axes axes = graph.lastAxes();
    QVERIFY(axes.plotted);
    QCOMPARE(axes.xlo, -0.6);
    QCOMPARE(axes.xhi, 0.6);
    QCOMPARE(axes.xStep, 0.2);
    QCOMPARE(axes.xLines, 7);
    // No values at all: the default F.S. axis.
    QCOMPARE(axes.ylo, 0.0);
    QVERIFY(std::abs(axes.yhi - 1.2) < 1e-12);
    QCOMPARE(axes.yLines, 7);
}

void TestLambdaTab::poleIsClampedForTheRange() {
    LambdaGraphWidget graph;
    graph.resize(500, 360);
    LambdaCurves c = solvedCurve(QStringLiteral("Morgenstern-Price"), 1.5);
    // One more sample just past the last point at 0.3 imitates a pole: a huge moment value beside
    // a force value that is NaN.
    c.fmLambdas.push_back(0.31);
    c.fmValues.push_back(1e9);
    c.ffLambdas.push_back(0.31);
    c.ffValues.push_back(kNaN);
    graph.setCurves({c});
    render(graph);
    // ref = 1.5: the pole counts as 4.5.
    const auto [low, high] = LambdaGraphWidget::fitYAxis(1.5 - 0.3 * 0.3, 4.5, nullptr);
    // The expected axis comes from the same fitting function, fed with the lowest force value, 1.5
    // - 0.09 = 1.41, and the clamped pole, three times 1.5. The NaN must leave no trace in either
    // end.
    QCOMPARE(graph.lastAxes().ylo, low);
    QCOMPARE(graph.lastAxes().yhi, high);
    QVERIFY(graph.lastAxes().yhi < 10.0);
}

void TestLambdaTab::crossingOnADenseClusterStaysNear() {
    LambdaGraphWidget graph;
    graph.resize(520, 380);
    LambdaCurves c = solvedCurve(QStringLiteral("Morgenstern-Price"), 1.5);
    // A dense cloud of walked points around the crossing covers most of the boxes beside it.
    c.fmLambdas.clear();
    c.fmValues.clear();
    // 401 samples swing between about 1.1 and 1.9 over the same lambdas. At k = 0 the sine is 0,
    // so the walk still passes through the crossing at 1.5.
    for (int k = -200; k <= 200; ++k) {
        c.fmLambdas.push_back(0.3 * k / 200.0);
        c.fmValues.push_back(1.5 + 0.4 * std::sin(k * 0.7));
    }
    graph.setCurves({c});
    render(graph);
    QCOMPARE(int(graph.placedLabels().size()), 1);
    const LambdaGraphWidget::PlacedLabel &label = graph.placedLabels().front();
    // Just the start is compared, because the digits after it depend on the decimals preference.
    QVERIFY(label.text.startsWith(QStringLiteral("M-P = 1.5")));
    // A leader line would mean the label had been moved away from its crossing to find free space.
    QVERIFY(!label.leader);
}

void TestLambdaTab::tinyGraphAndMessageOnlyShowBackground() {
    LambdaGraphWidget graph;
    const QRgb base = graph.palette().color(QPalette::Base).rgba();
    const auto onlyBase = [base](const QImage &image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != base)
                    return false;
        return true;
    };
    LambdaZero zero;
    zero.bishop = 1.4;
    zero.bishopOnCurve = true;
    graph.setZero(zero);
    graph.clear(QString());
    // clear() comes between two setZero calls, so the values are present when the graph paints,
    // whatever clear() did to the first ones.
    graph.setZero(zero);
    graph.resize(300, 200);
    QVERIFY(onlyBase(render(graph))); // no curves, no message: the lambda-0 values alone draw nothing

    // The counter-check: the same graph with a curve does paint something, so the background test
    // above is able to fail.
    graph.setCurves({solvedCurve(QStringLiteral("Morgenstern-Price"), 1.5)});
    QVERIFY(!onlyBase(render(graph)));
    QVERIFY(graph.lastAxes().plotted);
    // Too low for a 40 px plot once the legend and the titles have their room.
    const int fh = QFontMetrics(graph.font()).height();
    // The height leaves 39 px for the plot, one short of the minimum. With a font height of 15
    // that is 45 + 8 + 30 + 10 + 39 = 132 px.
    graph.resize(300, 3 * fh + 8 + 2 * fh + 10 + 39);
    QVERIFY(onlyBase(render(graph)));
    // The flag was true after the previous paint, so it has to be reset when a paint gives up.
    QVERIFY(!graph.lastAxes().plotted);
}

void TestLambdaTab::tabSwitchesAcrossItsStates() {
    LambdaTab tab;
    tab.resize(600, 460);
    // The controls are found by object name, so renaming one in the tab makes these pointers null
    // and the check below fails.
    auto *mp = tab.findChild<QCheckBox *>(QStringLiteral("lambdaShowMP"));
    auto *spencer = tab.findChild<QCheckBox *>(QStringLiteral("lambdaShowSpencer"));
    auto *zeroBox = tab.findChild<QCheckBox *>(QStringLiteral("lambdaShowBishopJanbu"));
    auto *summary = tab.findChild<QLabel *>(QStringLiteral("lambdaSummary"));
    QVERIFY(mp && spencer && zeroBox && summary && tab.graph());
    QVERIFY(!mp->isEnabled() && !spencer->isEnabled() && !zeroBox->isEnabled());
    QCOMPARE(summary->text(), QStringLiteral("Not run"));
    // Plain text keeps a note that contains angle brackets from being read as markup.
    QCOMPARE(summary->textFormat(), Qt::PlainText);
    QVERIFY(!tab.hasData());

    // Toggled while not run: kept and applied by the next feed.
    spencer->setChecked(false);
    zeroBox->setChecked(false);
    LambdaZero zero;
    zero.bishop = 1.5;
    zero.bishopOnCurve = true;
    tab.setCurves({solvedCurve(QStringLiteral("Morgenstern-Price"), 1.5), solvedCurve(QStringLiteral("Spencer"), 1.52)},
                  zero);
    QVERIFY(tab.hasData());
    QCOMPARE(int(tab.curves().size()), 2);
    QVERIFY(mp->isEnabled() && spencer->isEnabled() && zeroBox->isEnabled());
    QVERIFY(tab.graph()->isShown(0));
    QVERIFY(!tab.graph()->isShown(1));
    QVERIFY(!tab.graph()->isZeroShown());
    const QStringList lines = summary->text().split(QLatin1Char('\n'));
    // Spencer is switched off but still has its line: the switches act on the graph, not on the
    // summary.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], tarvelo::lambdaSummaryLine(tab.curves()[0]));
    QCOMPARE(lines[2], QStringLiteral("Bishop: the moment curve at lambda = 0."));

    // Out-of-range switches are ignored.
    tab.graph()->setShown(5, true);
    tab.graph()->setShown(-1, true);
    // The count covers the curves that have a switch, not those visible: it is 2 although Spencer
    // is hidden.
    QCOMPARE(tab.graph()->shownCount(), 2);
    mp->setChecked(false);
    QVERIFY(!tab.graph()->isShown(0));

    // Not run again: the data goes, the switches and their states stay.
    tab.setNotRun(QStringLiteral("The reported surface could not be sliced again."));
    QVERIFY(!tab.hasData());
    QVERIFY(!tab.graph()->zeroData().bishop);
    QCOMPARE(tab.graph()->messageText(), QStringLiteral("The reported surface could not be sliced again."));
    QVERIFY(!mp->isEnabled());
    QCOMPARE(tab.graph()->shownCount(), 2);
    // The state set before the data went is still there, so the next run opens with the user's
    // choice.
    QVERIFY(!tab.graph()->isShown(0));
}

QTEST_MAIN(TestLambdaTab)
#include "tst_lambdatab.moc"
