// The feed of the three result tabs on the runs of a document, without a window: only the tab in
// front is computed, the others wait stale until they are shown; the sentences of a case without
// a result, of a surface without slices and of a surface no method solves; the section's polygons
// and the line of thrust, drawn either way round.
#include "../runs/InputTestSupport.h"

#include "results/ResultTabsFeed.h"

#include <QTabWidget>
#include <QtTest>

#include <cmath>
#include <stdexcept>

using tarvelo::ResultTabsFeed;
using tarvelo::ThrustPoint;

namespace {

const QString kNotRun = QStringLiteral("Not run: press F5 or F.S. to run this case.");
const QString kNoSlices = QStringLiteral("The reported surface has no slices to show.");
const QString kNotSlicedAgain = QStringLiteral("The reported surface could not be sliced again.");
const QString kNoBaseStresses = QStringLiteral("Neither Morgenstern-Price nor Spencer has a solution on the reported "
                                               "surface, so there are no base stresses to show.");
const QString kNoSliceForces = QStringLiteral("Neither Morgenstern-Price nor Spencer has a solution on the reported "
                                              "surface, so there are no slice forces to show.");

// A circle through the crest and past the toe of inputtest::homogeneousSlope (x times s).
void cuttingCircle(tarvelo::ProjectState &state, double s) {
    state.analysis.trialCircle = {true, s * 20.0, 35.0, 28.0};
}

// The three tabs behind the section's page, and what each receiver was handed, in order.
struct Fixture {
    explicit Fixture(bool mirrored = false) {
        r.document.startSingleCase(QStringLiteral("Case 1"));
        inputtest::homogeneousSlope(r.state(), mirrored);
        r.state().analysis.reversed = mirrored;
        cuttingCircle(r.state(), mirrored ? -1.0 : 1.0);
        giveResult(true);
        for (QWidget *page : {section, lambda, baseStress, alongSurface})
            tabs.addTab(page, page == section ? QStringLiteral("Section") : QStringLiteral("Result"));
        tabs.setCurrentWidget(section);
        feed.setTabs(&tabs, lambda, baseStress, alongSurface);
        feed.setLambdaReceiver(
            {[this](std::vector<slope_stability::Slice> slices, slope_stability::AnalyzeOptions options) {
                 fed << QStringLiteral("lambda %1").arg(slices.size());
                 lambdaKh = options.kh;
             },
             [this](const QString &text) { fed << QStringLiteral("lambda: ") + text; }});
        feed.setBaseStressReceiver(
            {[this](QVector<QPolygonF> polygons, ResultTabsFeed::SliceRows rows, std::vector<ThrustPoint> points) {
                 fed << QStringLiteral("base stress %1").arg(rows.size());
                 lastPolygons = polygons;
                 thrust = std::move(points);
             },
             [this](const QString &text) { fed << QStringLiteral("base stress: ") + text; }});
        feed.setAlongSurfaceReceiver(
            {[this](ResultTabsFeed::SliceRows rows, QVector<QPolygonF> polygons) {
                 fed << QStringLiteral("along surface %1").arg(rows.size());
                 lastPolygons = polygons;
             },
             [this](const QString &text) { fed << QStringLiteral("along surface: ") + text; }});
    }
    void giveResult(bool held) {
        tarvelo::AnalysisCase &open = r.document.editCases().front();
        open.criticalFs = held ? std::optional<double>(1.3) : std::nullopt;
    }
    void show(QWidget *page) {
        tabs.setCurrentWidget(page);
        feed.onTabShown(page);
    }
    QWidget *page(const QString &name) {
        return name == QLatin1String("lambda")        ? lambda
               : name == QLatin1String("base stress") ? baseStress
                                                      : alongSurface;
    }

    inputtest::Runs r;
    QTabWidget tabs; // owns the pages
    QWidget *section = new QWidget;
    QWidget *lambda = new QWidget;
    QWidget *baseStress = new QWidget;
    QWidget *alongSurface = new QWidget;
    ResultTabsFeed feed{r.document, r.runs};
    QStringList fed;
    double lambdaKh = -1.0;
    QVector<QPolygonF> lastPolygons;
    std::vector<ThrustPoint> thrust;
};

int sliceCount(inputtest::Runs &r) {
    const tarvelo::GeometryInputs inputs = r.runs.computeGeometryInputs();
    const auto geometry = r.runs.buildGeometry(inputs);
    return int(r.runs.currentSurfaceSlices(*geometry, inputs).slices.size());
}

} // namespace

class TestResultTabsFeed : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyTheTabInFrontIsComputed();
    void whatATabSaysInsteadOfData_data();
    void whatATabSaysInsteadOfData();
    void sectionPolygonsKeepRegionsOfThreeCorners();
    void lineOfThrustIsTheSameDrawnEitherWayRound();
};

void TestResultTabsFeed::onlyTheTabInFrontIsComputed() {
    Fixture f;
    f.r.state().seismic.kh = 0.1;
    const int slices = sliceCount(f.r);
    QVERIFY(slices > 5);

    // The section in front: nothing is computed, every tab owes a feed.
    f.feed.refreshResultTabs();
    QVERIFY(f.fed.isEmpty());
    QVERIFY(f.feed.lambdaTabStale() && f.feed.baseStressTabStale() && f.feed.alongSurfaceTabStale());

    // Each tab is computed when it comes to the front, and only it.
    f.show(f.lambda);
    QCOMPARE(f.fed, QStringList{QStringLiteral("lambda %1").arg(slices)});
    QCOMPARE(f.lambdaKh, 0.1);
    QVERIFY(!f.feed.lambdaTabStale() && f.feed.baseStressTabStale() && f.feed.alongSurfaceTabStale());

    f.fed.clear();
    f.show(f.baseStress);
    QCOMPARE(f.fed, QStringList{QStringLiteral("base stress %1").arg(slices)});
    QCOMPARE(f.thrust.size(), std::size_t(slices + 1));
    QVERIFY(f.feed.lambdaTabStale() && !f.feed.baseStressTabStale());

    f.fed.clear();
    f.show(f.alongSurface);
    QCOMPARE(f.fed, QStringList{QStringLiteral("along surface %1").arg(slices)});
    QCOMPARE(f.lastPolygons.size(), 1);

    // Back to the section: nothing is computed.
    f.fed.clear();
    f.show(f.section);
    QVERIFY(f.fed.isEmpty());
}

void TestResultTabsFeed::whatATabSaysInsteadOfData_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("surface");
    QTest::addColumn<QString>("fed");
    // The lambda tab slices and solves the surface itself: rows that are empty or that no method
    // solves do not stop it.
    const QString lambdaFed = QStringLiteral("lambda %1");
    for (const char *tab : {"lambda", "base stress", "along surface"}) {
        const QString name = QLatin1String(tab);
        const QString prefix = name + QStringLiteral(": ");
        const bool lambda = name == QLatin1String("lambda");
        const QString unsolved = name == QLatin1String("base stress") ? kNoBaseStresses : kNoSliceForces;
        QTest::addRow("%s: no result", tab) << name << "no result" << prefix + kNotRun;
        QTest::addRow("%s: no rows", tab) << name << "no rows" << (lambda ? lambdaFed : prefix + kNoSlices);
        QTest::addRow("%s: no method solves it", tab) << name << "unsolved" << (lambda ? lambdaFed : prefix + unsolved);
        QTest::addRow("%s: a circle in the air", tab)
            << name << "in the air" << prefix + (lambda ? kNotSlicedAgain : unsolved);
    }
}

void TestResultTabsFeed::whatATabSaysInsteadOfData() {
    QFETCH(QString, tab);
    QFETCH(QString, surface);
    QFETCH(QString, fed);
    Fixture f;
    if (fed.contains(QLatin1String("%1")))
        fed = fed.arg(sliceCount(f.r));
    if (surface == QLatin1String("no result"))
        f.giveResult(false);
    else if (surface == QLatin1String("in the air"))
        f.r.state().analysis.trialCircle = {true, 20.0, 60.0, 5.0};
    else if (surface == QLatin1String("no rows"))
        f.feed.setSliceRowsSource([] { return ResultTabsFeed::SliceRows(); });
    else
        f.feed.setSliceRowsSource([]() -> ResultTabsFeed::SliceRows {
            throw std::runtime_error("Morgenstern-Price and Spencer both failed.");
        });

    f.show(f.page(tab));

    // The others are only marked.
    QCOMPARE(f.fed, QStringList{fed});
    QCOMPARE(f.feed.lambdaTabStale(), tab != QLatin1String("lambda"));
    QCOMPARE(f.feed.baseStressTabStale(), tab != QLatin1String("base stress"));
    QCOMPARE(f.feed.alongSurfaceTabStale(), tab != QLatin1String("along surface"));
}

void TestResultTabsFeed::sectionPolygonsKeepRegionsOfThreeCorners() {
    tarvelo::ProjectState state;
    state.points = {{1, 0, 0}, {2, 10, 0}, {3, 10, 5}, {4, 0, 5}, {5, 20, 0}};
    state.regions = {inputtest::region(1, {1, 2, 3, 4}, 18, 5, 30), // a rectangle
                     inputtest::region(2, {2, 5, 99}, 18, 5, 30),   // an id without a point: two corners
                     inputtest::region(3, {3, 2, 5}, 18, 5, 30)};   // a triangle, in its own order
    const QVector<QPolygonF> polygons = tarvelo::sectionPolygons(state);
    QCOMPARE(polygons.size(), 2);
    QCOMPARE(polygons[0], QPolygonF({{0, 0}, {10, 0}, {10, 5}, {0, 5}}));
    QCOMPARE(polygons[1], QPolygonF({{10, 5}, {10, 0}, {20, 0}}));
}

void TestResultTabsFeed::lineOfThrustIsTheSameDrawnEitherWayRound() {
    Fixture ltr(false);
    Fixture rtl(true);
    const std::vector<ThrustPoint> a = ltr.feed.thrustPoints();
    const std::vector<ThrustPoint> b = rtl.feed.thrustPoints();
    QCOMPARE(a.size(), std::size_t(sliceCount(ltr.r) + 1));
    QCOMPARE(b.size(), a.size());

    double largest = 0.0;
    int drawn = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Mirrored back: x negated, elevations unchanged.
        QVERIFY(std::abs(b[i].x + a[i].x) < 1e-9);
        QVERIFY(std::abs(b[i].groundY - a[i].groundY) < 1e-9);
        QVERIFY(std::abs(b[i].baseY - a[i].baseY) < 1e-9);
        QCOMPARE(b[i].hasY, a[i].hasY);
        QVERIFY(std::abs(b[i].y - a[i].y) < 1e-6);
        QVERIFY(std::abs(b[i].relativeE - a[i].relativeE) < 1e-9);
        largest = std::max(largest, a[i].relativeE);
        // The boundaries run from the crest end to the toe end, on the arc and under the ground.
        if (i > 0)
            QVERIFY(a[i].x > a[i - 1].x);
        const double dx = a[i].x - 20.0, dy = a[i].baseY - 35.0;
        QVERIFY(std::abs(std::hypot(dx, dy) - 28.0) < 1e-6);
        QVERIFY(std::isfinite(a[i].groundY) && a[i].groundY >= a[i].baseY - 1e-6);
        if (!a[i].hasY) {
            QCOMPARE(a[i].y, 0.0);
            continue;
        }
        ++drawn;
        // Where E is large, and over the middle third of the interfaces, it acts within the
        // sliding mass: a slip of sign would put these points outside it.
        const bool middleThird = 3 * i >= a.size() && 3 * i <= 2 * a.size();
        if (a[i].relativeE > 0.5 || middleThird)
            QVERIFY2(a[i].y > a[i].baseY && a[i].y < a[i].groundY,
                     qPrintable(QStringLiteral("boundary %1: y %2 outside %3 .. %4")
                                    .arg(i)
                                    .arg(a[i].y)
                                    .arg(a[i].baseY)
                                    .arg(a[i].groundY)));
    }
    QCOMPARE(largest, 1.0);
    QVERIFY(drawn > 0);
    for (std::size_t i = (a.size() + 2) / 3; 3 * i <= 2 * a.size(); ++i)
        QVERIFY2(a[i].hasY, qPrintable(QStringLiteral("boundary %1 has no point").arg(i)));
    // The free ends carry no E: no point of action there.
    QVERIFY(!a.front().hasY && !a.back().hasY);
}

QTEST_MAIN(TestResultTabsFeed)
#include "tst_resulttabsfeed.moc"
