// Which points the regions use, asked for a whole selection or a drag at once: the sorted ids must answer
// what the plain scan of every outline answers, on sections that trip a lookup (an id two points share,
// an outline naming an id twice, ids no point has, points of no region at the start and the end).
#include "inputs/LoosePoints.h"

#include <QtTest>

#include <vector>

using slope_stability::Region;
using slope_stability::RegionPoint;

Q_DECLARE_METATYPE(std::vector<RegionPoint>)
Q_DECLARE_METATYPE(std::vector<Region>)
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

Region outline(std::vector<int> ids) {
    Region region;
    region.point_ids = std::move(ids);
    return region;
}

std::vector<RegionPoint> numbered(const std::vector<int> &ids) {
    std::vector<RegionPoint> points;
    for (std::size_t k = 0; k < ids.size(); ++k)
        points.push_back({ids[k], double(k), double(k % 3)});
    return points;
}

bool samePoints(const std::vector<RegionPoint> &a, const std::vector<RegionPoint> &b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].id != b[k].id || a[k].x != b[k].x || a[k].y != b[k].y)
            return false;
    }
    return true;
}

} // namespace

class TestLoosePoints : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sections_data() {
        QTest::addColumn<std::vector<RegionPoint>>("points");
        QTest::addColumn<std::vector<Region>>("regions");
        QTest::addColumn<std::vector<int>>("erased"); // the ids a region taken out names

        QTest::newRow("loose points first, between and last")
            << numbered({9, 1, 2, 7, 3, 4, 8}) << std::vector<Region>{outline({1, 2, 3, 4})}
            << std::vector<int>{1, 2, 3, 4};
        QTest::newRow("two regions share a side")
            << numbered({1, 2, 3, 4, 5, 6, 10}) << std::vector<Region>{outline({1, 2, 3}), outline({2, 3, 4, 5})}
            << std::vector<int>{4, 5, 6, 2};
        QTest::newRow("two points with one id")
            << numbered({1, 5, 2, 5, 3, 6, 6}) << std::vector<Region>{outline({1, 2, 3})} << std::vector<int>{5, 6, 5};
        QTest::newRow("an outline naming an id twice, ids no point has")
            << numbered({1, 2, 3, 11, 12}) << std::vector<Region>{outline({1, 2, 2, 3, 40})}
            << std::vector<int>{11, 12, 12, 40, 41};
        QTest::newRow("no regions") << numbered({3, 1, 2}) << std::vector<Region>{} << std::vector<int>{2, 3};
        QTest::newRow("no points") << std::vector<RegionPoint>{} << std::vector<Region>{outline({1, 2, 3})}
                                   << std::vector<int>{1};
    }

    void sections() {
        QFETCH(std::vector<RegionPoint>, points);
        QFETCH(std::vector<Region>, regions);
        QFETCH(std::vector<int>, erased);

        const std::vector<int> places = tarvelo::loosePointPlaces(points, regions);
        for (int n = -2; n <= int(points.size()) + 1; ++n) {
            const int plain = tarvelo::loosePointPlacePlain(points, regions, n);
            QCOMPARE(tarvelo::loosePointPlace(points, regions, n), plain);
            QCOMPARE(n >= 0 && n < int(places.size()) ? places[std::size_t(n)] : -1, plain);
        }

        std::vector<RegionPoint> fast = points;
        std::vector<RegionPoint> plain = points;
        QCOMPARE(tarvelo::eraseUnusedPoints(fast, regions, erased),
                 tarvelo::eraseUnusedPointsPlain(plain, regions, erased));
        QVERIFY(samePoints(fast, plain));
    }

    // The meaning, worked by hand on one section: of two points with id 5 the first goes, a region's own
    // corners stay, and loose point 1 is the second point no outline names.
    void firstPointOfAnIdGoes() {
        std::vector<RegionPoint> points{{1, 0, 0}, {5, 1, 1}, {2, 2, 0}, {5, 3, 3}, {3, 4, 0}, {7, 5, 5}};
        const std::vector<Region> regions{outline({1, 2, 3})};
        QCOMPARE(tarvelo::loosePointPlace(points, regions, 1), 3);
        QCOMPARE(tarvelo::eraseUnusedPoints(points, regions, {5, 2, 7}), 2);
        QCOMPARE(points.size(), std::size_t(4));
        QCOMPARE(points[2].id, 5);
        QCOMPARE(points[2].x, 3.0);
        QCOMPARE(points[3].id, 3);
    }
};

QTEST_GUILESS_MAIN(TestLoosePoints)
#include "tst_loosepoints.moc"
