// The polyline heights a paint asks for at every sample: the binary search must answer what the
// plain scan from the first vertex answers, to the bit, on the lines users bring (a surveyed ground,
// a water table) and on the ones that trip a search (vertical steps, repeated x, segments drawn right to
// left, a vertex without a number, samples outside the line's span).
#include "canvas/PolylineHeight.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using tarvelo::PolylinePoints;

Q_DECLARE_METATYPE(PolylinePoints)

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every vertex's x and the doubles beside it, the midpoints, x outside the span, and x no number gives.
std::vector<double> samplesAround(const PolylinePoints &points) {
    std::vector<double> xs{kNaN, kInf, -kInf, 0.0, -1e300, 1e300};
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double x = points[i].first;
        xs.insert(xs.end(), {x, std::nextafter(x, -kInf), std::nextafter(x, kInf), x - 0.25, x + 0.25});
        if (i + 1 < points.size())
            xs.push_back(0.5 * (x + points[i + 1].first));
    }
    return xs;
}

// A surveyed ground: a station every 0.1 to 0.5 m, heights off a slope by up to 5 cm, both to the millimetre.
PolylinePoints surveyedGround(int count) {
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> spacing(0.1, 0.5), rough(-0.05, 0.05);
    PolylinePoints ground;
    double x = 0.0;
    for (int i = 0; i < count; ++i) {
        const double slope = std::clamp(20.0 - (x - 100.0) / 2.0, 10.0, 20.0);
        ground.emplace_back(std::round(x * 1000.0) / 1000.0, std::round((slope + rough(random)) * 1000.0) / 1000.0);
        x += spacing(random);
    }
    return ground;
}

PolylinePoints reversed(PolylinePoints points) {
    std::reverse(points.begin(), points.end());
    return points;
}

} // namespace

class TestPolylineHeight : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fastAnswersAsThePlainScan_data() {
        QTest::addColumn<PolylinePoints>("points");

        QTest::newRow("surveyed ground, left to right") << surveyedGround(3000);
        QTest::newRow("surveyed ground, right to left") << reversed(surveyedGround(500));
        QTest::newRow("vertical step up and down") << PolylinePoints{{0, 0}, {1, 0}, {1, 5}, {2, 5}, {2, 1}, {3, 1}};
        QTest::newRow("three vertices at one x") << PolylinePoints{{0, 1}, {0, 2}, {0, 3}, {1, 4}, {1, 4}, {2, 0}};
        QTest::newRow("one segment") << PolylinePoints{{-2.5, 7.125}, {4.75, -3.5}};
        QTest::newRow("all at one x") << PolylinePoints{{1, 0}, {1, 2}, {1, 4}};
        QTest::newRow("a segment drawn back") << PolylinePoints{{0, 0}, {2, 1}, {1, 3}, {3, 0}, {4, 2}};
        QTest::newRow("a vertex without a number") << PolylinePoints{{0, 0}, {kNaN, 1}, {2, 2}, {3, 0}};
        QTest::newRow("a height without a number") << PolylinePoints{{0, 0}, {1, kNaN}, {2, 2}};
        QTest::newRow("one vertex") << PolylinePoints{{1.5, 2.5}};
        QTest::newRow("empty") << PolylinePoints{};
    }

    void fastAnswersAsThePlainScan() {
        QFETCH(PolylinePoints, points);
        std::vector<double> xs = samplesAround(points);
        // Samples in any order: a paint's bisection goes back and forth.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> anywhere(-5.0, 1000.0); // past every line here
        for (int i = 0; i < 2000; ++i)
            xs.push_back(anywhere(random));
        const tarvelo::PolylineHeight lineAt(points, tarvelo::heightOnLinePlain);
        const tarvelo::PolylineHeight groundAt(points, tarvelo::heightOnGroundPlain);
        for (double x : xs) {
            const double line = tarvelo::heightOnLinePlain(points, x);
            const double ground = tarvelo::heightOnGroundPlain(points, x);
            if (!sameBits(lineAt(x), line))
                QFAIL(qPrintable(QStringLiteral("line at x = %1: %2, the scan %3").arg(x).arg(lineAt(x)).arg(line)));
            if (!sameBits(groundAt(x), ground))
                QFAIL(qPrintable(
                    QStringLiteral("ground at x = %1: %2, the scan %3").arg(x).arg(groundAt(x)).arg(ground)));
        }
    }

    // What the scans mean, worked by hand: a vertical step answers with the side the line reaches it from,
    // a line that folds back answers where it first crosses x, an x left of the first vertex takes its height.
    void plainScansMeanTheFirstCrossing_data() {
        QTest::addColumn<PolylinePoints>("points");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("height");

        const PolylinePoints step{{0, 0}, {1, 0}, {1, 5}, {2, 5}};
        QTest::newRow("at a step") << step << 1.0 << 0.0;
        QTest::newRow("past a step") << step << 1.5 << 5.0;
        QTest::newRow("left of the line") << step << -3.0 << 0.0;
        QTest::newRow("right of the line") << step << 9.0 << 5.0;
        const PolylinePoints fold{{0, 0}, {2, 2}, {1, 4}, {3, 4}};
        QTest::newRow("under a fold") << fold << 1.5 << 1.5;
        QTest::newRow("past a fold") << fold << 2.5 << 4.0;
        QTest::newRow("left of a first vertex the line comes back past")
            << PolylinePoints{{2, 1}, {0, 0}, {4, 3}} << 1.0 << 1.0;
        QTest::newRow("no line") << PolylinePoints{} << 1.0 << 0.0;
    }

    void plainScansMeanTheFirstCrossing() {
        QFETCH(PolylinePoints, points);
        QFETCH(double, x);
        QFETCH(double, height);
        QCOMPARE(tarvelo::heightOnLinePlain(points, x), height);
        QCOMPARE(tarvelo::heightOnGroundPlain(points, x), height);
    }
};

QTEST_GUILESS_MAIN(TestPolylineHeight)
#include "tst_polylineheight.moc"
