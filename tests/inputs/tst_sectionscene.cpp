// The section picture built from the records alone: the regions' labels, colours and soil, the
// points, the water and the annotations; and the ground line, whose walls are found by testing only
// the corners an outline turns at, held against a test of every point.
#include "inputs/SectionScene.h"

#include "engine/geometry_region.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

using tarvelo::ProjectState;
using PointList = SlopeCanvas::PointList;

slope_stability::Region region(int id, std::vector<int> pointIds) {
    slope_stability::Region r;
    r.id = id;
    r.point_ids = std::move(pointIds);
    r.unit_weight = 19.0;
    r.c = 5.0;
    r.phi_deg = 30.0;
    return r;
}

// The ground line as sampled with a wall test at every point of the section: the plain form of
// what the scene computes.
PointList groundByTestingEveryPoint(const ProjectState &project) {
    std::vector<slope_stability::Region> usable;
    for (std::size_t k = 0; k < project.regions.size(); ++k)
        if (project.regions[k].point_ids.size() >= 3 &&
            (k >= project.regionMaterialIds.size() || project.regionMaterialIds[k] != -2))
            usable.push_back(project.regions[k]);
    const slope_stability::RegionGeometry geometry(project.points, usable);
    double xmin = project.points.front().x, xmax = xmin;
    for (const auto &p : project.points) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
    }
    const double eps = std::max(1e-9, (xmax - xmin) * 1e-6);
    std::vector<double> samples;
    for (int i = 0; i <= 60; ++i)
        samples.push_back(xmin + i * (xmax - xmin) / 60.0);
    for (const auto &p : project.points) {
        samples.push_back(p.x);
        if (p.x - eps > xmin && p.x + eps < xmax) {
            const auto left = geometry.ground_elevation_opt(p.x - eps);
            const auto right = geometry.ground_elevation_opt(p.x + eps);
            if (left && right && std::abs(*left - *right) > 1e-6) {
                samples.push_back(p.x - eps);
                samples.push_back(p.x + eps);
            }
        }
    }
    std::sort(samples.begin(), samples.end());
    PointList profile;
    double last = -1e300;
    for (double x : samples) {
        if (x - last <= 1e-9)
            continue;
        last = x;
        if (const auto y = geometry.ground_elevation_opt(x))
            profile.emplace_back(x, *y);
    }
    return profile;
}

// Whether (x, y) lies on the polyline (given left to right) within 1e-6 m.
bool onPolyline(const PointList &line, double x, double y) {
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
        const auto [x0, y0] = line[k];
        const auto [x1, y1] = line[k + 1];
        if (x < x0 - 1e-12 || x > x1 + 1e-12)
            continue;
        const double at = x1 - x0 < 1e-12 ? y0 : y0 + (y1 - y0) * (x - x0) / (x1 - x0);
        if (std::abs(at - y) < 1e-6 || (x1 - x0 < 1e-12 && std::abs(y1 - y) < 1e-6))
            return true;
    }
    return false;
}

int wallsIn(const PointList &profile) {
    int walls = 0;
    for (std::size_t k = 1; k < profile.size(); ++k)
        if (profile[k].first - profile[k - 1].first < 1e-3 && std::abs(profile[k].second - profile[k - 1].second) > 0.5)
            ++walls;
    return walls;
}

} // namespace

class TestSectionScene : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void groundLineFindsEveryWall_data() {
        QTest::addColumn<std::vector<slope_stability::RegionPoint>>("points");
        QTest::addColumn<std::vector<std::vector<int>>>("outlines");
        QTest::addColumn<int>("walls");
        // A retaining wall: the upper block's vertical face stands on the lower block.
        QTest::newRow("vertical face") << std::vector<slope_stability::RegionPoint>{{1, 0, 0},  {2, 20, 0}, {3, 20, 4},
                                                                                    {4, 10, 4}, {5, 10, 9}, {6, 0, 9}}
                                       << std::vector<std::vector<int>>{{1, 2, 3, 4, 5, 6}} << 1;
        // A ledge whose tip overhangs the lower ground: the tip is the one corner of its x.
        QTest::newRow("overhang tip") << std::vector<slope_stability::RegionPoint>{{1, 0, 0},  {2, 20, 0}, {3, 20, 3},
                                                                                   {4, 12, 3}, {5, 0, 3},  {6, 12, 8},
                                                                                   {7, 0, 8},  {8, 0, 6}}
                                      << std::vector<std::vector<int>>{{1, 2, 3, 4, 5}, {8, 6, 7}} << 1;
        // A shape open to the right: its upper arm ends in a point above its lower arm.
        QTest::newRow("open to the right")
            << std::vector<slope_stability::RegionPoint>{{1, 0, 0},  {2, 30, 0}, {3, 30, 2},
                                                         {4, 10, 2}, {5, 20, 7}, {6, 0, 8}}
            << std::vector<std::vector<int>>{{1, 2, 3, 4, 5, 6}} << 1;
        // A smooth slope of many corners and a loose point: no wall anywhere.
        std::vector<slope_stability::RegionPoint> slope{{1, 0, 0}, {2, 40, 0}};
        std::vector<int> outline{1, 2};
        for (int k = 0; k <= 40; ++k) {
            slope.push_back({10 + k, 40.0 - k, 10.0 + 5.0 * std::sin(k * 0.2)});
            outline.push_back(10 + k);
        }
        slope.push_back({99, 15.0, 30.0});
        QTest::newRow("smooth slope") << slope << std::vector<std::vector<int>>{outline} << 0;
    }
    void groundLineFindsEveryWall() {
        QFETCH(std::vector<slope_stability::RegionPoint>, points);
        QFETCH(std::vector<std::vector<int>>, outlines);
        QFETCH(int, walls);
        ProjectState project;
        project.points = points;
        for (std::size_t k = 0; k < outlines.size(); ++k)
            project.regions.push_back(region(int(k) + 1, outlines[k]));
        const SlopeCanvas::Scene scene = tarvelo::sceneOf(project, {});
        QVERIFY(scene.groundProfile.has_value());
        const PointList reference = groundByTestingEveryPoint(project);
        QCOMPARE(wallsIn(reference), walls);
        QCOMPARE(wallsIn(*scene.groundProfile), walls);
        // The same line drawn: each one's corners lie on the other (the plain test also doubles
        // the corners of a slope, which adds nothing to the line).
        for (const auto &[x, y] : reference)
            QVERIFY2(onPolyline(*scene.groundProfile, x, y), qPrintable(QStringLiteral("x = %1").arg(x)));
        for (const auto &[x, y] : *scene.groundProfile)
            QVERIFY2(onPolyline(reference, x, y), qPrintable(QStringLiteral("x = %1").arg(x)));
        QVERIFY(scene.groundProfile->size() <= reference.size());
    }

    void regionsReadTheirLabelsAndSoilFromTheRecords_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("region id") << 0 << QStringList{"R1", "R2", "", "R4"};
        QTest::newRow("material") << 1 << QStringList{"Clay", "Custom", "", "Custom"};
        QTest::newRow("both") << 2 << QStringList{"R1 - Clay", "R2 - Custom", "", "R4 - Custom"};
    }
    void regionsReadTheirLabelsAndSoilFromTheRecords() {
        QFETCH(int, mode);
        QFETCH(QStringList, labels);
        ProjectState project;
        project.points = {{1, 0, 0}, {2, 10, 0}, {3, 10, 5}, {4, 0, 5}, {5, 4, 9}};
        for (int id = 1; id <= 4; ++id)
            project.regions.push_back(region(id, {1, 2, 3, 4}));
        // Shorter than the regions: the fourth region is Custom with no offset.
        project.regionMaterialIds = {7, -1, -2};
        project.labelOffsets = {std::make_pair(1.0, 2.0)};
        project.materials = {{7, QStringLiteral("Clay"), 18, 5, 25, true, QStringLiteral("#a05030")},
                             {8, QStringLiteral("Sand"), 19, 0, 33, true, QStringLiteral("not a colour")}};
        tarvelo::DisplayPreferences preferences;
        preferences.regionLabelMode = mode;
        preferences.regionLabelsShown = false;
        preferences.analysisFromRight = true;
        const ProjectState before = project;

        const SlopeCanvas::Scene scene = tarvelo::sceneOf(project, preferences);
        QCOMPARE(scene.regionLabels, labels);
        QCOMPARE(scene.layerMaterialIds, (std::vector<int>{7, -1, -2, -1}));
        QCOMPARE(scene.regionLabelOffsets.size(), std::size_t(4));
        QVERIFY(scene.regionLabelOffsets[0] && !scene.regionLabelOffsets[3]);
        QCOMPARE(scene.materialColours.size(), std::size_t(1));
        QCOMPARE(scene.materialColours.at(7), QColor(0xa0, 0x50, 0x30));
        QVERIFY(!scene.regionLabelsVisible);
        QVERIFY(scene.analysisFromRight);
        QCOMPARE(scene.regionOutlines[1], (PointList{{0, 0}, {10, 0}, {10, 5}, {0, 5}}));
        // Point 5 is in no region; every point keeps its number.
        QCOMPARE(scene.standalonePoints, (PointList{{4, 9}}));
        QCOMPARE(scene.pointIds, (std::vector<int>{1, 2, 3, 4, 5}));
        // The records are read, never fitted to the regions.
        QCOMPARE(project.regionMaterialIds, before.regionMaterialIds);
        QCOMPARE(project.labelOffsets.size(), std::size_t(1));
    }

    void waterAndCrackShowOnlyWhileInForce_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("waterPoints");
        QTest::addColumn<bool>("crackOn");
        QTest::addColumn<bool>("waterShown");
        QTest::addColumn<bool>("crackShown");
        QTest::newRow("water table of two points") << 1 << 2 << true << true << true;
        QTest::newRow("one water point") << 1 << 1 << true << false << true;
        QTest::newRow("ru condition") << 2 << 3 << false << false << false;
        QTest::newRow("dry") << 0 << 3 << false << false << false;
    }
    void waterAndCrackShowOnlyWhileInForce() {
        QFETCH(int, mode);
        QFETCH(int, waterPoints);
        QFETCH(bool, crackOn);
        QFETCH(bool, waterShown);
        QFETCH(bool, crackShown);
        ProjectState project;
        project.water.mode = tarvelo::PorePressureMode(mode);
        for (int k = 0; k < waterPoints; ++k)
            project.water.waterTablePoints.emplace_back(10.0 * k, 4.0);
        project.tensionCrack.enabled = crackOn;
        project.tensionCrack.line = {{2, 5}, {8, 5}};
        project.textAnnotations = {{1, 2, QStringLiteral("Toe")}};
        project.arrowAnnotations = {{1, 2, 3, 4}};
        const SlopeCanvas::Scene scene = tarvelo::sceneOf(project, {});
        QCOMPARE(scene.waterTable.has_value(), waterShown);
        QCOMPARE(!scene.tensionCrackLine.empty(), crackShown);
        QCOMPARE(std::get<2>(scene.textAnnotations.at(0)), QStringLiteral("Toe"));
        QCOMPARE(scene.arrowAnnotations.at(0)[3], 4.0);
        // No section: an empty ground line, not the last good one.
        QVERIFY(scene.groundProfile && scene.groundProfile->empty());
    }

    void anUnusableSectionLeavesTheGroundLineAsItWas() {
        ProjectState project;
        project.points = {{1, 0, 0}, {2, 10, 0}, {3, 10, 5}};
        project.regions.push_back(region(1, {1, 2, 3}));
        project.regionMaterialIds = {-2}; // the only region is left out of the analysis
        QVERIFY(!tarvelo::sceneOf(project, {}).groundProfile);

        SlopeCanvas canvas;
        canvas.setGroundProfile({{0, 1}, {10, 1}});
        canvas.setScene(tarvelo::sceneOf(project, {}));
        QCOMPARE(canvas.scene().groundProfile.value(), (PointList{{0, 1}, {10, 1}}));
        QCOMPARE(canvas.scene().regionOutlines.size(), std::size_t(1));
    }
};

QTEST_MAIN(TestSectionScene)
#include "tst_sectionscene.moc"
