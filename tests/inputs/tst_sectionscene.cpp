// The section picture built from the records alone: the regions' labels, colours and soil, the
// points, the water and the annotations; and the ground line, whose walls are found by testing only
// the corners an outline turns at, held against a test of every point. The scene of a surveyed
// section is held to its plain form, loose points and an unordered table included.
#include "inputs/SectionScene.h"

#include "engine/geometry_region.h"
#include "tests/support/canvas_scene.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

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

// Ground as a surveyor gives it: `count` stations from x = 80 down to x = 0 along a 2:1 slope (crest
// y = 20 to x = 25, toe y = 10 from x = 45), each uneven by up to 5 cm (seeded) and both numbers to the
// millimetre. The points are numbered on from `firstId`.
std::vector<slope_stability::RegionPoint> surveyGround(int count, int firstId, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> rough(-0.05, 0.05);
    std::vector<slope_stability::RegionPoint> ground;
    for (int i = 0; i < count; ++i) {
        const double x = std::round(80000.0 - 80000.0 * i / (count - 1)) / 1000.0;
        const double line = x <= 25.0 ? 20.0 : x >= 45.0 ? 10.0 : 20.0 - (x - 25.0) / 2.0;
        ground.push_back({firstId + i, x, std::round((line + rough(rng)) * 1000.0) / 1000.0});
    }
    return ground;
}

std::vector<int> idsOf(const std::vector<slope_stability::RegionPoint> &points) {
    std::vector<int> ids;
    for (const auto &p : points)
        ids.push_back(p.id);
    return ids;
}

// The survey ground as the outline of one soil over the base (0, 0) to (80, 0).
ProjectState surveyOutline(int count) {
    ProjectState project;
    project.points = {{1, 0.0, 0.0}, {2, 80.0, 0.0}};
    const auto ground = surveyGround(count, 3, 11);
    project.points.insert(project.points.end(), ground.begin(), ground.end());
    std::vector<int> outline{1, 2};
    const std::vector<int> groundIds = idsOf(ground);
    outline.insert(outline.end(), groundIds.begin(), groundIds.end());
    project.regions.push_back(region(1, outline));
    return project;
}

// The first difference between two scenes' section (outlines, points, loose points, ground line), or
// an empty text.
QString sectionDifference(const SlopeCanvas::Scene &a, const SlopeCanvas::Scene &b) {
    const auto same = [](double l, double r) { return l == r || (std::isnan(l) && std::isnan(r)); };
    const auto firstDifference = [&same](const PointList &l, const PointList &r) -> QString {
        if (l.size() != r.size())
            return QStringLiteral("%1 points against %2").arg(l.size()).arg(r.size());
        for (std::size_t k = 0; k < l.size(); ++k)
            if (!same(l[k].first, r[k].first) || !same(l[k].second, r[k].second))
                return QStringLiteral("point %1: (%2, %3) against (%4, %5)")
                    .arg(k)
                    .arg(l[k].first, 0, 'g', 17)
                    .arg(l[k].second, 0, 'g', 17)
                    .arg(r[k].first, 0, 'g', 17)
                    .arg(r[k].second, 0, 'g', 17);
        return QString();
    };
    if (a.regionOutlines.size() != b.regionOutlines.size())
        return QStringLiteral("region count");
    for (std::size_t k = 0; k < a.regionOutlines.size(); ++k)
        if (const QString d = firstDifference(a.regionOutlines[k], b.regionOutlines[k]); !d.isEmpty())
            return QStringLiteral("outline %1, ").arg(k) + d;
    if (const QString d = firstDifference(a.points, b.points); !d.isEmpty())
        return QStringLiteral("points, ") + d;
    if (a.pointIds != b.pointIds)
        return QStringLiteral("point ids");
    if (const QString d = firstDifference(a.standalonePoints, b.standalonePoints); !d.isEmpty())
        return QStringLiteral("loose points, ") + d;
    if (a.groundProfile.has_value() != b.groundProfile.has_value())
        return QStringLiteral("ground line %1 against %2")
            .arg(a.groundProfile ? "drawn" : "none", b.groundProfile ? "drawn" : "none");
    if (a.groundProfile)
        if (const QString d = firstDifference(*a.groundProfile, *b.groundProfile); !d.isEmpty())
            return QStringLiteral("ground line, ") + d;
    if (a.regionLabels != b.regionLabels || a.layerMaterialIds != b.layerMaterialIds)
        return QStringLiteral("labels");
    return QString();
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

    // The scene resolves each corner once and builds the engine's section over the named points only;
    // the plain form looks every id up on its own and builds it over every point. Both draw the same.
    void sameSceneAsThePlainForm_data() {
        QTest::addColumn<ProjectState>("project");
        QTest::addColumn<bool>("groundDrawn");

        QTest::newRow("survey outline") << surveyOutline(3000) << true;

        // The ground's stations loose over a four-corner soil, as a survey dropped onto a simple section,
        // with its first and last station as the soil's top corners.
        {
            ProjectState project;
            const auto ground = surveyGround(2500, 1, 12);
            project.points = ground;
            const int n = int(ground.size());
            project.points.push_back({n + 1, 0.0, 0.0});
            project.points.push_back({n + 2, 80.0, 0.0});
            project.regions.push_back(region(1, {n + 2, 1, n, n + 1}));
            QTest::newRow("survey points loose over a soil") << project << true;
        }

        // Two soils under the survey ground, a lens over part of it, a region left out of the analysis
        // and one of two corners; loose points among them, one of them at a corner's x; a later point
        // repeating a ground corner's id (the tables show the first, the analysis takes the last); the
        // table in no order at all.
        {
            ProjectState project = surveyOutline(1500);
            project.points.push_back({9001, 0.0, 8.0});
            project.points.push_back({9002, 80.0, 5.0});
            project.regions[0].point_ids = {1, 2, 9002, 9001};
            std::vector<int> upper{9002};
            for (const auto &p : project.points)
                if (p.id > 2 && p.id < 9000)
                    upper.push_back(p.id);
            upper.push_back(9001);
            const int lensTop = 9003;
            project.points.push_back({lensTop, 25.0, 3.0});
            std::vector<int> lens{lensTop};
            for (const auto &p : project.points)
                if (p.id > 2 && p.id < 9000 && p.x <= 30.0 && p.x >= 15.0)
                    lens.push_back(p.id);
            project.regions.push_back(region(2, upper));
            project.regions.push_back(region(3, lens));
            project.regions.push_back(region(4, {9001, 9002, lensTop, 500, 500})); // names id 500 twice over
            project.regions.push_back(region(5, {1, 2}));
            project.regionMaterialIds = {-1, -1, -1, -2, -1};
            project.points.push_back({9100, 40.0, 30.0});
            project.points.push_back({9101, 12.5, 25.0});
            project.points.push_back({500, 60.0, 40.0}); // id 500 is a ground corner too
            std::mt19937 rng(13);
            std::shuffle(project.points.begin(), project.points.end(), rng);
            QTest::newRow("layers, lens, loose points, repeated id, shuffled table") << project << true;
        }

        // Terraces with walls that face both ways and a gap between two groups of soil, numbered from the
        // right (the table runs down in x).
        {
            ProjectState project;
            std::vector<int> outline;
            int id = 1000;
            const auto add = [&](double x, double y) {
                project.points.push_back({id, x, y});
                outline.push_back(id--);
            };
            add(0, 0);
            add(40, 0);
            for (int k = 0; k < 20; ++k) {
                const double x = 40.0 - 2.0 * k;
                add(x, 10.0 + (k % 2 ? 3.0 : 0.0) + 0.5 * k);
                add(x - 2.0, 10.0 + (k % 2 ? 3.0 : 0.0) + 0.5 * k);
            }
            project.regions.push_back(region(1, outline));
            project.points.push_back({5, 50, 0});
            project.points.push_back({6, 60, 0});
            project.points.push_back({7, 60, 4});
            project.points.push_back({8, 54, 4});
            project.points.push_back({9, 50, 6});
            project.regions.push_back(region(2, {5, 6, 7, 8, 9}));
            QTest::newRow("terraces and a gap") << project << true;
        }

        // A loose point whose number is not finite: the engine refuses the section, as with every point.
        {
            ProjectState project = surveyOutline(500);
            project.points.push_back({7000, std::numeric_limits<double>::quiet_NaN(), 3.0});
            QTest::newRow("loose point not a number") << project << false;
        }
        // An outline naming a point that does not exist: no ground line, its other corners still drawn.
        {
            ProjectState project = surveyOutline(500);
            project.regions[0].point_ids.push_back(7001);
            project.points.push_back({7002, 5.0, 30.0});
            QTest::newRow("outline names no point") << project << false;
        }
        {
            ProjectState project = surveyOutline(300);
            project.regions.push_back(project.regions[0]);
            QTest::newRow("repeated region id") << project << false;
        }
    }
    void sameSceneAsThePlainForm() {
        QFETCH(ProjectState, project);
        QFETCH(bool, groundDrawn);
        const SlopeCanvas::Scene plain = tarvelo::sceneOfPlain(project, {});
        const SlopeCanvas::Scene scene = tarvelo::sceneOf(project, {});
        QCOMPARE(plain.groundProfile.has_value(), groundDrawn);
        if (groundDrawn)
            QVERIFY(plain.groundProfile->size() >= 2);
        const QString difference = sectionDifference(scene, plain);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // The ground of a scene is rebuilt in the room of the last one's: after a section the engine refuses, the
        // same scene again.
        ProjectState refused = surveyOutline(300);
        refused.regions.push_back(refused.regions[0]);
        QVERIFY(!tarvelo::sceneOf(refused, {}).groundProfile);
        const QString again = sectionDifference(tarvelo::sceneOf(project, {}), plain);
        QVERIFY2(again.isEmpty(), qPrintable(again));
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
        canvasscene::setGroundProfile(canvas, {{0, 1}, {10, 1}});
        canvas.setScene(tarvelo::sceneOf(project, {}));
        QCOMPARE(canvas.scene().groundProfile.value(), (PointList{{0, 1}, {10, 1}}));
        QCOMPARE(canvas.scene().regionOutlines.size(), std::size_t(1));
    }
};

QTEST_MAIN(TestSectionScene)
#include "tst_sectionscene.moc"
