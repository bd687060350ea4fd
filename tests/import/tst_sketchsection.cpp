// A built sketch turned into a generated section: point numbering with shared corners merged, region
// names and soil values, the refusals for a geometry with errors and a missing soil value, water,
// loads and the outline numbers; and the vertical shift of a whole section.
#include "engine/geometry_region.h"
#include "engine/sketch_geometry.h"
#include "import/SketchSection.h"

#include <QTest>

#include <exception>
#include <limits>
#include <optional>
#include <random>
#include <utility>
#include <vector>

using slope_stability::GeneratedSection;
using slope_stability::SketchGeometry;
using slope_stability::SketchLayer;
using slope_stability::SketchModel;
using slope_stability::SketchPoint;
using slope_stability::SketchRegion;
using tarvelo::shiftSectionY;
using tarvelo::sketchToSection;

namespace {

using Pairs = std::vector<std::pair<double, double>>;

// Ground (0, 12), (15, 12), (20, 8), (40, 8) over layers of 3 m and 5 m, a 10 kPa load on the crest
// and a water level at 10.
SketchModel worked() {
    // The base lies at 0 and the thicknesses stack up below the lowest ground: 5 m brings the
    // layer boundary to 5, 3 m more brings the toe to 8, and the total fall of 4 puts the crest at
    // 12.
    SketchModel model;
    // Each segment is a length and a fall, from left to right: 15 flat, 5 falling by 4, 20 flat,
    // so the section runs from x = 0 to 40.
    model.surface = {{15, 0}, {5, 4}, {20, 0}};
    model.layers = {{1, "", 3, true, 19.0, 8.0, 28.0}, {2, "", 5, false, 20.0, 12.0, 32.0}};
    // No start or end is given; the tests expect the load to cover the flat crest, x = 0 to 15.
    model.surcharges = {{10, std::nullopt, std::nullopt}};
    model.water_levels = {{"WL", 10}};
    return model;
}

// Use this only for models that must build. qFatal ends the whole test program, so a broken
// fixture can't pass for a refusal by sketchToSection. A test that wants a failed build calls
// build_sketch_geometry directly.
SketchGeometry built(const SketchModel &model) {
    SketchGeometry g = slope_stability::build_sketch_geometry(model);
    if (!g.ok)
        qFatal("the fixture does not build: %s", g.errors.front().c_str());
    return g;
}

// The analysis's own check of a section: polygons, soil values, water and loads.
QString analysisRefusal(const GeneratedSection &s) {
    try {
        // A section without a water line must pass no value here, which is different from passing
        // an empty line.
        std::optional<std::vector<std::pair<double, double>>> water;
        if (!s.water_line.empty())
            water = s.water_line;
        // The object is a temporary that is dropped at once; only whether its constructor throws
        // matters.
        slope_stability::RegionGeometry(s.points, s.regions, water, std::nullopt, 9.807, s.loads);
    } catch (const std::exception &e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

// Drops the ids but keeps the order, so the entry at index i belongs to id i + 1 as long as the
// numbering is consecutive.
Pairs points(const GeneratedSection &s) {
    Pairs out;
    for (const auto &p : s.points)
        out.emplace_back(p.x, p.y);
    return out;
}

// Corners run counter-clockwise from the lower left, and the merge test depends on that order. The
// id is always 1, so a second square in the same geometry needs its own.
SketchRegion square(double x0, double y0, double x1, double y1) {
    SketchRegion r;
    r.id = 1;
    r.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    r.unit_weight = 18;
    // Zero is an entered value, not a missing one: the merge test expects regions with this c to
    // be accepted.
    r.c = 0;
    r.phi = 30;
    return r;
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the rows for the test of
// the same name and is not run as a test itself.
class TestSketchSection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numbersCornersInOrderOfFirstUseAndCopiesTheRest() {
        const tarvelo::SketchSectionResult result = sketchToSection(built(worked()));
        QVERIFY(result.ok);
        QVERIFY(result.message.isEmpty());
        const GeneratedSection &s = result.section;
        // The first region supplies points 1 to 6. The second adds only its two base corners, 7
        // and 8, and reuses 2 and 1 for the shared boundary at y = 5. The pairs are compared
        // exactly, without the tolerance QCOMPARE gives to single doubles.
        QCOMPARE(points(s), (Pairs{{0, 5}, {40, 5}, {40, 8}, {20, 8}, {15, 12}, {0, 12}, {0, 0}, {40, 0}}));
        for (std::size_t i = 0; i < s.points.size(); ++i)
            QCOMPARE(s.points[i].id, int(i) + 1);
        QCOMPARE(s.regions.size(), std::size_t(2));
        QCOMPARE(s.regions[0].id, 1);
        QCOMPARE(s.regions[0].point_ids, (std::vector<int>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(s.regions[1].id, 2);
        QCOMPARE(s.regions[1].point_ids, (std::vector<int>{7, 8, 2, 1}));
        QCOMPARE(s.regions[1].unit_weight, 20.0);
        QCOMPARE(s.regions[1].c, 12.0);
        QCOMPARE(s.regions[1].phi_deg, 32.0);
        QVERIFY(s.regions[0].pore_pressure_acts && s.regions[1].pore_pressure_acts);
        QVERIFY(!s.regions[0].ru && !s.regions[1].ru);
        QCOMPARE(s.region_names, (std::vector<std::string>{"Layer 1", "Layer 2"}));
        // The level of 10 holds until it meets the slope, which falls 4 over 5: x = 15 + 5 * 2 / 4
        // = 17.5. From there the line follows the ground down to 8.
        QCOMPARE(s.water_line, (Pairs{{0, 10}, {15, 10}, {17.5, 10}, {20, 8}, {40, 8}}));
        QCOMPARE(s.loads.size(), std::size_t(1));
        QCOMPARE(s.loads[0].x_start, 0.0);
        QCOMPARE(s.loads[0].x_end, 15.0);
        QCOMPARE(s.loads[0].q, 10.0);
        QCOMPARE(s.x_left, 0.0);
        QCOMPARE(s.x_right, 40.0);
        QCOMPARE(s.y_base, 0.0);
        QCOMPARE(s.y_toe, 8.0);
        QCOMPARE(s.y_crest, 12.0);
        QCOMPARE(s.x_left_toe, 0.0);
        QCOMPARE(s.x_left_crest, 0.0);
        QCOMPARE(s.x_right_crest, 0.0);
        QCOMPARE(s.x_right_toe, 40.0);
        QVERIFY(s.reinforcements.empty());
        QCOMPARE(analysisRefusal(s), QString());
    }

    void refusesWhatCannotBeImported_data() {
        QTest::addColumn<int>("layer");       // the layer (0-based) whose values are taken away, -1 none
        QTest::addColumn<QString>("name");    // the layer's name
        QTest::addColumn<QString>("missing"); // of "w", "c", "p"
        QTest::addColumn<QString>("message");
        // An unnamed layer is called by its position counted from 1, so index 1 gives "Layer 2".
        // Missing values are listed in the order unit weight, c, phi.
        QTest::newRow("second without c and phi") << 1 << ""
                                                  << "cp"
                                                  << "Layer 2 has no c, phi: enter it. Nothing is assumed.";
        QTest::newRow("first without unit weight and phi")
            << 0 << ""
            << "wp"
            << "Layer 1 has no unit weight, phi: enter it. Nothing is assumed.";
        QTest::newRow("named, all three") << 1 << "Clay"
                                          << "wcp"
                                          << "Clay has no unit weight, c, phi: enter it. Nothing is assumed.";
        // The name travels as UTF-8 in a std::string, so the message must decode it as UTF-8 to
        // come back unchanged.
        QTest::newRow("UTF-8 name") << 0 << QStringLiteral("Lehm \u00fcber Fels") << "c"
                                    << QStringLiteral("Lehm \u00fcber Fels has no c: enter it. Nothing is assumed.");
    }
    void refusesWhatCannotBeImported() {
        QFETCH(int, layer);
        QFETCH(QString, name);
        QFETCH(QString, missing);
        QFETCH(QString, message);
        SketchModel model = worked();
        SketchLayer &l = model.layers[std::size_t(layer)];
        l.name = name.toStdString();
        if (missing.contains('w'))
            l.unit_weight.reset();
        if (missing.contains('c'))
            l.c.reset();
        if (missing.contains('p'))
            l.phi.reset();
        // The geometry must still build without the soil values, or built would end the program;
        // the refusal tested here comes from sketchToSection.
        const tarvelo::SketchSectionResult result = sketchToSection(built(model));
        QVERIFY(!result.ok);
        QCOMPARE(result.message, message);
    }

    void keepsANamedLayersName() {
        SketchModel model = worked();
        model.layers[1].name = "Clay";
        const tarvelo::SketchSectionResult result = sketchToSection(built(model));
        QVERIFY(result.ok);
        QCOMPARE(result.section.region_names, (std::vector<std::string>{"Layer 1", "Clay"}));
    }

    void refusesAGeometryWithErrors() {
        SketchModel model = worked();
        model.layers.clear();
        // Without layers the build fails, so built can't be used here.
        const SketchGeometry g = slope_stability::build_sketch_geometry(model);
        QVERIFY(!g.ok);
        const tarvelo::SketchSectionResult result = sketchToSection(g);
        QVERIFY(!result.ok);
        QCOMPARE(result.message, QStringLiteral("The dimensions do not build a section yet."));
        QVERIFY(result.section.points.empty() && result.section.regions.empty());
        // A default geometry is not ok either.
        QCOMPARE(sketchToSection(SketchGeometry{}).message,
                 QStringLiteral("The dimensions do not build a section yet."));
    }

    // Corners within 1e-9 of each other in the plane are one point; further apart, two, even when
    // each axis alone is within 1e-9.
    void mergesOnlyCornersCloserThanTheTolerance_data() {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<int>("points");
        QTest::newRow("same") << 0.0 << 0.0 << 6;
        // The distance is 0.6e-9 * sqrt(2) = 0.85e-9, below the tolerance, so the corners merge.
        QTest::newRow("0.6e-9 in both, 0.85e-9 in the plane") << 0.6e-9 << -0.6e-9 << 6;
        QTest::newRow("0.9e-9 in both, 1.27e-9 in the plane") << 0.9e-9 << -0.9e-9 << 7;
        // Adding 1e-9 to 2 rounds to a gap slightly above 1e-9, so this row does not show what
        // happens at exactly the tolerance.
        QTest::newRow("1e-9 apart in x") << 1e-9 << 0.0 << 7;
        QTest::newRow("1e-9 apart in y") << 0.0 << 1e-9 << 7;
    }
    void mergesOnlyCornersCloserThanTheTolerance() {
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(int, points);
        SketchGeometry g;
        // Set by hand because the geometry doesn't come from the builder, and sketchToSection
        // refuses one that is not ok.
        g.ok = true;
        g.regions = {square(0, 0, 2, 1), square(0, 1, 2, 2)};
        g.regions[1].id = 2;
        g.regions[1].points[1] = {2 + dx, 1 + dy}; // the corner on the shared edge's right end
        const tarvelo::SketchSectionResult result = sketchToSection(g);
        QVERIFY(result.ok);
        QCOMPARE(int(result.section.points.size()), points);
        // The first square takes ids 1 to 4, with (2, 1) as 3. The second starts at (0, 1), which
        // is 4; its next corner is 3 when merged and otherwise the new point 5, giving 7 points
        // instead of 6.
        QCOMPARE(result.section.regions[1].point_ids[1], points == 6 ? 3 : 5);
        // The kept point is the first one met.
        QCOMPARE(result.section.points[2].x, 2.0);
        // QCOMPARE's relative tolerance for doubles is about 1e-12, fine enough to tell 1 from 1 -
        // 0.6e-9, so a replaced or averaged corner would fail here.
        QCOMPARE(result.section.points[2].y, 1.0);
        QCOMPARE(result.section.x_right_toe, 0.0); // no ground surface: left unset
    }

    void shiftsHeightsButNotAbscissae() {
        tarvelo::SketchSectionResult result = sketchToSection(built(worked()));
        QVERIFY(result.ok);
        // A copy, so that the unshifted section remains for the comparison of point ids at the
        // end.
        GeneratedSection s = result.section;
        slope_stability::Reinforcement pile;
        pile.x1 = 3;
        pile.y1 = 9;
        pile.x2 = 3;
        pile.y2 = 1;
        s.reinforcements = {pile};
        // Moves the toe from 8 to 0. Every height drops by the same 8, including both ends of the
        // pile: 9 becomes 1 and 1 becomes -7.
        shiftSectionY(s, -8);
        QCOMPARE(s.y_toe, 0.0);
        QCOMPARE(s.y_crest, 4.0);
        QCOMPARE(s.y_base, -8.0);
        QCOMPARE(points(s), (Pairs{{0, -3}, {40, -3}, {40, 0}, {20, 0}, {15, 4}, {0, 4}, {0, -8}, {40, -8}}));
        QCOMPARE(s.water_line, (Pairs{{0, 2}, {15, 2}, {17.5, 2}, {20, 0}, {40, 0}}));
        QCOMPARE(s.reinforcements[0].y1, 1.0);
        QCOMPARE(s.reinforcements[0].y2, -7.0);
        QCOMPARE(s.reinforcements[0].x1, 3.0);
        QCOMPARE(s.loads[0].x_start, 0.0);
        QCOMPARE(s.loads[0].x_end, 15.0);
        QCOMPARE(s.x_right, 40.0);
        QCOMPARE(s.x_right_toe, 40.0);
        QCOMPARE(s.regions[0].point_ids, result.section.regions[0].point_ids);
    }

    // Random models, some with awkward numbers: whatever the builder accepts becomes a section whose
    // every region point id names a point and which the analysis accepts, and whose refusals are
    // sentences.
    void everyAcceptedGeometryMakesAConsistentSection() {
        const double awkward[] = {std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(),
                                  0.0,
                                  -2.0,
                                  1e-300,
                                  1e300,
                                  3.0,
                                  7.5};
        // The fixed seed repeats the same run with a given standard library; the distributions may
        // draw differently in another one.
        std::mt19937 rng(163);
        std::uniform_int_distribution<int> pick(0, int(std::size(awkward)) - 1);
        std::uniform_int_distribution<int> coin(0, 3);
        int sections = 0;
        for (int trial = 0; trial < 2000; ++trial) {
            SketchModel model = worked();
            model.layers.push_back({3, "Rock", 4, false, 22.0, 50.0, 40.0});
            // These pointers reach into the model's vectors, so take them only after the push_back
            // above, which may move the layers.
            double *fields[] = {&model.surface[0].length,        &model.surface[1].fall,     &model.surface[2].length,
                                &model.layers[0].thickness,      &model.layers[1].thickness, &model.layers[2].thickness,
                                &model.water_levels[0].elevation};
            for (double *field : fields)
                if (coin(rng) == 0)
                    *field = awkward[pick(rng)];
            // One trial in four loses a c, with the layer rotating by trial number, so refusals
            // for missing soil values are mixed in with the awkward dimensions.
            if (coin(rng) == 0)
                model.layers[std::size_t(trial % 3)].c.reset();
            const tarvelo::SketchSectionResult result = sketchToSection(slope_stability::build_sketch_geometry(model));
            if (!result.ok) {
                // A refusal is a valid outcome here, but it must say why.
                QVERIFY(!result.message.isEmpty());
                continue;
            }
            ++sections;
            const GeneratedSection &s = result.section;
            QCOMPARE(s.region_names.size(), s.regions.size());
            for (const auto &region : s.regions)
                for (int id : region.point_ids)
                    QVERIFY(id >= 1 && id <= int(s.points.size()));
            for (const auto &p : s.points)
                QVERIFY(qIsFinite(p.x) && qIsFinite(p.y));
            QCOMPARE(analysisRefusal(s), QString());
        }
        // Guards against a loop that passes because nearly everything was refused. All eight draws
        // leave the model alone in about 0.75^8 = 10 % of trials, some 200 of 2000; altered models
        // that still build add to that.
        QVERIFY(sections > 200);
    }
};

// Runs the tests without a GUI application. The moc file is included below because the Q_OBJECT
// class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestSketchSection)
#include "tst_sketchsection.moc"
