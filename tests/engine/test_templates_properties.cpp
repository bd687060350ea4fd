// Every default template section, an edge table and a spread of random parameter sets build
// sections the analysis accepts: simple, non-overlapping regions that fill the ground down to
// the model's bottom, water lines that never run back, pile toes inside the model.
#include "engine/geometry_region.h"
#include "engine/polygon.h"
#include "engine/search.h"
#include "engine/templates.h"
#include "test_templates_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

namespace {

using namespace slope_stability;
using namespace template_test;

// An empty water line is passed as no water at all, not as a line without points. Reinforcements
// are not handed over, so the geometry knows nothing of the section's piles.
RegionGeometry geometry_of(const GeneratedSection &s) {
    std::optional<std::vector<XY>> water;
    if (!s.water_line.empty())
        water = s.water_line;
    return RegionGeometry(s.points, s.regions, water, std::nullopt, 9.807, s.loads);
}

// The area between the ground and the model's bottom.
double area_under_ground(const RegionGeometry &g, double y_bottom) {
    double area = 0;
    // Each ground segment adds a trapezoid, and a vertical step has no width and adds nothing. A
    // segment from (0, 10) to (20, 0) over a bottom at -5 adds 20 * (5 + 5) = 200. Testing i + 1 <
    // size, not i < size - 1, keeps an empty polyline from wrapping the unsigned count.
    for (std::size_t i = 0; i + 1 < g.ground_polyline.size(); ++i) {
        const auto &[xa, ya] = g.ground_polyline[i];
        const auto &[xb, yb] = g.ground_polyline[i + 1];
        area += (xb - xa) * (0.5 * (ya + yb) - y_bottom);
    }
    return area;
}

// Empty when the section is sound, else what is wrong with it.
std::string faults_of(const GeneratedSection &s) {
    // Each check leans on the ones before it: outlines must be simple before overlap means much,
    // and free of overlap before their areas can be added up. The first fault found is returned
    // and the rest are not looked for.
    std::vector<Polygon> polygons;
    for (std::size_t r = 0; r < s.regions.size(); ++r) {
        const std::vector<int> &ids = s.regions[r].point_ids;
        const std::string name = r < s.region_names.size() ? s.region_names[r] : std::to_string(r + 1);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // The remainder pairs the last corner with the first, so an outline closed by
            // repeating its first id is caught too. Only ids are compared, so two different ids at
            // the same place are not noticed here.
            if (ids[i] == ids[(i + 1) % ids.size()])
                return name + " repeats a point";
        }
        polygons.push_back(outline_of(s, name));
        if (!is_simple(polygons.back()))
            return name + " is not a simple outline";
    }
    for (std::size_t a = 0; a < polygons.size(); ++a) {
        for (std::size_t b = a + 1; b < polygons.size(); ++b) {
            // Neighbouring layers share whole edges, so touching must not count as overlap.
            if (polygons_overlap(polygons[a], polygons[b]))
                return s.region_names[a] + " overlaps " + s.region_names[b];
        }
    }
    for (std::size_t i = 1; i < s.water_line.size(); ++i) {
        // Equal x is allowed, so the line may drop straight down but may not step to the left.
        if (s.water_line[i].first < s.water_line[i - 1].first)
            return "the water line runs back at point " + std::to_string(i);
    }
    for (const Reinforcement &pile : s.reinforcements) {
        // Written as a negation so that a toe that is not a number fails as well. A toe exactly on
        // the bottom is already a fault.
        if (!(pile.y2 > s.y_base))
            return "a pile toe reaches the model's bottom";
    }
    // Building the geometry can throw. Turning the exception into a fault text lets the caller
    // report it with the case or set it belongs to.
    try {
        const RegionGeometry g = geometry_of(s);
        double regions_area = 0;
        for (const Polygon &p : polygons)
            regions_area += polygon_area(p);
        const double ground_area = area_under_ground(g, s.y_base);
        // With overlap ruled out, a difference in area points to a gap or to a region outside the
        // ground. The tolerance grows with the section, so 10000 square metres may be off by about
        // 0.001, and the fixed 1e-6 covers very small sections.
        if (std::abs(regions_area - ground_area) > 1e-7 * ground_area + 1e-6)
            return "the regions' area " + std::to_string(regions_area) + " is not the area under the ground " +
                   std::to_string(ground_area);
    } catch (const std::exception &e) {
        return std::string("the analysis refuses the section: ") + e.what();
    }
    return {};
}

// The F.S. of an entry-exit search over the slope that falls from left to right.
double falling_slope_fs(const GeneratedSection &s) {
    double crest = s.x_right_crest, toe = s.x_right_toe;
    // An embankment falls to the right from its right crest. In a cut the right toe lies to the
    // left of the right crest, so that face rises and the left one is the face that falls.
    if (toe < crest) { // a cut: its right face rises
        crest = s.x_left_crest;
        toe = s.x_left_toe;
    }
    // The width of the search bands on either side of the slope is the larger of its run and its
    // height, and at least 2 m. A vertical face has no run, so a 5 m wall gets a 5 m band from its
    // height.
    const double w = std::max({toe - crest, s.y_crest - s.y_toe, 2.0});
    EntryExitSearchParams p;
    // Entries lie behind the crest and exits beyond the toe, both kept 0.01 inside the model. The
    // crest and the toe must themselves be further than that from the edges, or a range would end
    // before it starts.
    p.entry_range = {std::max(crest - w, s.x_left + 0.01), crest};
    p.exit_range = {toe, std::min(toe + w, s.x_right - 0.01)};
    p.min_depth = 0.5;
    // Half the height from the crest to the model's bottom, so a crest at 6 over a bottom at -10
    // gives 8. The floor of 1.0 keeps the range above min_depth on very low sections.
    p.max_depth = std::max(1.0, 0.5 * (s.y_crest - s.y_base));
    // A coarse grid is enough, because the caller checks only that the factor is finite and
    // positive, not that it is the lowest.
    p.n_entry = 4;
    p.n_exit = 4;
    p.n_depths = 3;
    p.verify_with_gle = false;
    return entry_exit_search(geometry_of(s), p, AnalyzeOptions(), {}, {}).fs;
}

// The section is built when make is called, not when the table is filled, so an exception falls
// inside the test's ASSERT_NO_THROW, with the case already named in the trace.
struct NamedMaker {
    std::string name;
    std::function<GeneratedSection()> make;
};

// Plain defaults come first, then sets whose zero widths or heights make neighbouring corners
// coincide, then one and twenty layers. The zeros matter because a corner passed twice can reach
// faults_of as a repeated point or a broken outline.
std::vector<NamedMaker> defaults_and_edges() {
    std::vector<NamedMaker> cases{
        {"embankment", [] { return generate_road_embankment({}); }},
        {"excavation", [] { return generate_excavation({}); }},
        {"fill", [] { return generate_fill({}); }},
        {"retaining wall", [] { return generate_retaining_wall({}); }},
        {"piling wall", [] { return generate_piling_wall({}); }},
        {"homogeneous dam", [] { return generate_earth_dam({}); }},
        {"zoned dam",
         [] {
             EarthDamParams p;
             p.zoned = 1;
             return generate_earth_dam(p);
         }},
        {"riprap", [] { return generate_river_bank({}); }},
        {"piles A-B", [] { return generate_river_bank_piles({}); }},
        {"deck", [] { return generate_river_bank_deck({}); }},
        {"gabion", [] { return generate_river_bank_gabion({}); }},
        {"wall with no heel",
         [] {
             RetainingWallParams p;
             p.heel_width = 0;
             return generate_retaining_wall(p);
         }},
        {"wall with no toe and piles",
         [] {
             RetainingWallParams p;
             p.toe_width = 0;
             p.n_piles = 2;
             return generate_retaining_wall(p);
         }},
        {"wall with neither heel nor toe",
         [] {
             RetainingWallParams p;
             p.heel_width = 0;
             p.toe_width = 0;
             p.backfill_rise = 2;
             return generate_retaining_wall(p);
         }},
        {"piles A-B with no step",
         [] {
             RiverBankPilesParams p;
             p.step_drop = 0;
             return generate_river_bank_piles(p);
         }},
        {"piles A-B with no bench and no rock toe top",
         [] {
             RiverBankPilesParams p;
             p.bench_width = 0;
             p.rock_toe_top_width = 0;
             return generate_river_bank_piles(p);
         }},
        {"riprap with no rock toe top",
         [] {
             RiverBankParams p;
             p.rock_toe_top_width = 0;
             p.scour_depth = 2;
             return generate_river_bank(p);
         }},
        {"deck with no rock toe top and no Pile C",
         [] {
             RiverBankDeckParams p;
             p.rock_toe_top_width = 0;
             p.pile_c_offset = 0;
             p.n_slope_piles = 0;
             return generate_river_bank_deck(p);
         }},
        {"gabion with no rock toe top and no step back",
         [] {
             RiverBankGabionParams p;
             p.rock_toe_top_width = 0;
             p.gabion_step_back = 0;
             return generate_river_bank_gabion(p);
         }},
    };
    // 1 and 20 are the ends of the range from which the random sets draw n_layers. One layer has
    // no boundary inside the foundation, and twenty give the most boundaries.
    for (const int layers : {1, 20}) {
        const std::string tag = " with " + std::to_string(layers) + " layer(s)";
        // layers is captured by value because the lambda runs after this loop has ended, when a
        // reference to it would dangle.
        cases.push_back({"embankment" + tag, [layers] {
                             RoadEmbankmentParams p;
                             p.n_layers = layers;
                             return generate_road_embankment(p);
                         }});
        cases.push_back({"excavation" + tag, [layers] {
                             ExcavationParams p;
                             p.n_layers = layers;
                             return generate_excavation(p);
                         }});
        cases.push_back({"fill" + tag, [layers] {
                             FillParams p;
                             p.n_layers = layers;
                             p.n_benches = 2;
                             return generate_fill(p);
                         }});
        cases.push_back({"retaining wall" + tag, [layers] {
                             RetainingWallParams p;
                             p.n_layers = layers;
                             return generate_retaining_wall(p);
                         }});
        cases.push_back({"piling wall" + tag, [layers] {
                             PilingWallParams p;
                             p.n_layers = layers;
                             return generate_piling_wall(p);
                         }});
        cases.push_back({"zoned dam" + tag, [layers] {
                             EarthDamParams p;
                             p.zoned = 1;
                             p.n_layers = layers;
                             return generate_earth_dam(p);
                         }});
        cases.push_back({"riprap" + tag, [layers] {
                             RiverBankParams p;
                             p.n_layers = layers;
                             return generate_river_bank(p);
                         }});
        cases.push_back({"piles A-B" + tag, [layers] {
                             RiverBankPilesParams p;
                             p.n_layers = layers;
                             p.top_layer_depth = 0;
                             return generate_river_bank_piles(p);
                         }});
        cases.push_back({"deck" + tag, [layers] {
                             RiverBankDeckParams p;
                             p.n_layers = layers;
                             return generate_river_bank_deck(p);
                         }});
        cases.push_back({"gabion" + tag, [layers] {
                             RiverBankGabionParams p;
                             p.n_layers = layers;
                             return generate_river_bank_gabion(p);
                         }});
    }
    return cases;
}

TEST(TemplateSections, DefaultsAndEdgesAreSoundAndTheirFallingSlopeHasAFiniteFactorOfSafety) {
    for (const NamedMaker &c : defaults_and_edges()) {
        SCOPED_TRACE(c.name);
        GeneratedSection s;
        // ASSERT leaves the whole test at the first set that does not build, as s would then be no
        // section worth checking. The checks below use EXPECT, so a fault in one case does not
        // stop the table.
        ASSERT_NO_THROW(s = c.make());
        EXPECT_EQ(faults_of(s), "");
        // Starting from 0 makes a search that throws fail the last check as well. That check also
        // turns away infinity and NaN.
        double fs = 0;
        EXPECT_NO_THROW(fs = falling_slope_fs(s));
        EXPECT_TRUE(std::isfinite(fs) && fs > 0) << fs;
    }
}

// Random parameter sets within the editors' limits. A set the generator refuses is skipped; a
// set it builds must be sound.
class RandomSets {
public:
    // A given seed repeats its sets with the same standard library. The engine's sequence is fixed
    // by the C++ standard but the distributions' results are not, so another library may draw
    // other sets.
    explicit RandomSets(unsigned seed) : rng_(seed) {}
    // lo must not be above hi. The upper end is excluded here, while count includes both ends.
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    int count(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool flag() { return count(0, 1) == 1; }
    // Mostly near the default, sometimes anywhere in the limits.
    double near(double fallback, double lo, double hi) {
        // One draw in six covers the whole range, and the others lie between half and twice the
        // fallback, clipped to the limits: near(6, 0.1, 200) usually gives 3 to 12. A lower limit
        // of 0 is hardly ever hit exactly, so callers that want a true zero choose it with a
        // separate count or flag.
        if (count(0, 5) == 0)
            return real(lo, hi);
        return std::clamp(fallback * real(0.5, 2.0), lo, hi);
    }

private:
    std::mt19937 rng_;
};

// All draws come from one generator, so set i depends on the sets before it, and repeating a
// failing one means running from set 0. Adding, removing or reordering a draw inside make changes
// the sets that follow.
void check_random(const std::string &name, const std::function<GeneratedSection(RandomSets &)> &make) {
    // Each call starts again from the same seed, so one template's sets do not depend on which
    // templates ran before it.
    RandomSets random(20261214);
    int built = 0;
    for (int i = 0; i < 600; ++i) {
        GeneratedSection s;
        try {
            s = make(random);
        } catch (const std::invalid_argument &) {
            // Only std::invalid_argument counts as a refusal. Any other exception leaves the loop
            // and fails the test.
            continue;
        }
        ++built;
        const std::string fault = faults_of(s);
        if (!fault.empty()) {
            ADD_FAILURE() << name << " set " << i << ": " << fault;
            return;
        }
    }
    // Without this the test could pass because nearly everything was refused. At least 41 of the
    // 600 sets must build.
    EXPECT_GT(built, 40) << name << ": too few random sets were built to say anything";
}

TEST(TemplateSections, RandomSlopeAndWallSetsThatBuildAreSound) {
    check_random("embankment", [](RandomSets &r) {
        RoadEmbankmentParams p;
        p.height = r.near(6, 0.1, 200);
        p.road_width = r.near(12, 0.1, 500);
        p.side_slope = r.near(2, 0.1, 20);
        p.ground_y = r.real(-100, 100);
        p.n_layers = r.count(1, 20);
        p.has_water_table = r.flag();
        // Drawn relative to ground_y, which may be anywhere from -100 to 100, so the water stays
        // within 30 m of the ground. It is drawn even when the flag is off, which leaves the later
        // draws where they were.
        p.water_y = p.ground_y + r.real(-30, 30);
        p.traffic_load = r.flag() ? r.real(0, 100) : 0;
        return generate_road_embankment(p);
    });
    check_random("excavation", [](RandomSets &r) {
        ExcavationParams p;
        p.depth = r.near(6, 0.1, 200);
        p.floor_width = r.near(10, 0.1, 500);
        p.side_slope = r.near(2, 0.1, 20);
        p.ground_y = r.real(-100, 100);
        p.n_layers = r.count(1, 20);
        p.has_water_table = r.flag();
        p.water_y = p.ground_y + r.real(-30, 10);
        p.crest_load = r.flag() ? r.real(0, 100) : 0;
        return generate_excavation(p);
    });
    check_random("fill", [](RandomSets &r) {
        FillParams p;
        p.height = r.near(8, 0.1, 200);
        p.crest_width = r.near(10, 0.1, 500);
        p.side_slope = r.near(2, 0.1, 20);
        p.n_layers = r.count(1, 20);
        p.n_benches = r.count(0, 20);
        p.bench_width = r.near(3, 0.1, 100);
        p.crest_load = r.flag() ? r.real(0, 100) : 0;
        return generate_fill(p);
    });
    check_random("retaining wall", [](RandomSets &r) {
        RetainingWallParams p;
        p.stem_height = r.near(5, 0.1, 200);
        p.stem_thickness = r.near(0.5, 0.05, 10);
        p.base_thickness = r.near(0.6, 0.05, 10);
        // One set in five has no heel at all, and the next line does the same for the toe, so the
        // merged corners of a wall without them come up regularly.
        p.heel_width = r.count(0, 4) == 0 ? 0 : r.near(3, 0, 50);
        p.toe_width = r.count(0, 4) == 0 ? 0 : r.near(1, 0, 50);
        p.embedment = r.near(1.5, 0.05, 50);
        p.backfill_slope = r.near(2, 0.1, 20);
        p.backfill_rise = r.flag() ? 0 : r.near(2, 0, 100);
        p.n_layers = r.count(1, 20);
        p.has_water_table = r.flag();
        p.water_y = r.real(-20, 20);
        p.surcharge = r.flag() ? r.real(0, 100) : 0;
        p.n_piles = r.count(0, 10);
        p.pile_length = r.near(12, 0.5, 100);
        p.pile_use_ito_matsui = r.flag();
        return generate_retaining_wall(p);
    });
    check_random("piling wall", [](RandomSets &r) {
        PilingWallParams p;
        p.retained_height = r.near(5, 0.1, 200);
        p.n_rows = r.count(1, 2);
        p.row_spacing = r.near(2, 0.1, 20);
        p.pile_length = r.near(12, 0.5, 100);
        p.n_layers = r.count(1, 20);
        p.has_water_table = r.flag();
        p.water_y = r.real(-20, 20);
        p.surcharge = r.flag() ? r.real(0, 100) : 0;
        return generate_piling_wall(p);
    });
}

TEST(TemplateSections, RandomDamSetsThatBuildAreSound) {
    for (const int zoned : {0, 1}) {
        check_random(zoned ? "zoned dam" : "homogeneous dam", [zoned](RandomSets &r) {
            EarthDamParams p;
            p.zoned = zoned;
            p.height = r.near(10, 0.1, 200);
            p.crest_width = r.near(8, 0.1, 500);
            p.upstream_slope = r.near(3, 0.5, 20);
            p.downstream_slope = r.near(2.5, 0.5, 20);
            p.ground_y = r.real(-100, 100);
            p.n_layers = r.count(1, 20);
            // Uses the height drawn above, so the reservoir never stands higher than the crest.
            // The height has to be assigned first.
            p.reservoir_level = r.flag() ? 0 : r.real(0, p.height);
            p.toe_drain_length = r.flag() ? 0 : r.near(10, 0, 1000);
            p.rock_toe_height = r.flag() ? 0 : r.near(3, 0, 200);
            p.core_top_width = r.near(4, 0.5, 200);
            p.core_slope = r.count(0, 3) == 0 ? 0 : r.near(0.25, 0, 5);
            p.filter_width = r.near(0.5, 0.1, 20);
            p.core_top_below_crest = r.near(1, 0.1, 100);
            return generate_earth_dam(p);
        });
    }
}

TEST(TemplateSections, RandomBankSetsThatBuildAreSound) {
    check_random("riprap", [](RandomSets &r) {
        RiverBankParams p;
        p.bank_height = r.near(15, 0.1, 200);
        p.slope = r.near(2.5, 0.1, 20);
        p.bed_y = r.real(-100, 100);
        p.n_layers = r.count(1, 20);
        p.armour_thickness = r.count(0, 3) == 0 ? 0 : r.near(0.5, 0, 10);
        p.rock_toe_top_width = r.count(0, 3) == 0 ? 0 : r.near(1.5, 0, 100);
        p.rock_toe_height = r.count(0, 3) == 0 ? 0 : r.near(3, 0, 50);
        p.rock_toe_slope = r.near(1.5, 0, 10);
        p.cut_setback = r.count(0, 3) == 0 ? 0 : r.near(5, 0, 200);
        p.cut_slope = r.near(1, 0, 10);
        p.river_level = r.flag() ? 0 : r.near(2, 0, 200);
        // Drawn independently of the river, so a positive level can fall below it. The generator
        // refuses such a set and check_random skips it.
        p.bank_water_level = r.flag() ? 0 : r.near(5, 0, 200);
        p.scour_depth = r.flag() ? 0 : r.near(1, 0, 50);
        return generate_river_bank(p);
    });
    check_random("piles A-B", [](RandomSets &r) {
        RiverBankPilesParams p;
        p.bank_height = r.near(10, 0.1, 200);
        p.step_drop = r.count(0, 3) == 0 ? 0 : r.near(2.5, 0, 100);
        p.bench_width = r.count(0, 3) == 0 ? 0 : r.near(2, 0, 100);
        p.slope = r.near(2.5, 0.1, 20);
        p.armour_thickness = r.count(0, 3) == 0 ? 0 : r.near(0.5, 0, 10);
        // Takes 5 to 95 % of the face left under the step: 0.375 to 7.125 m for a 10 m bank with a
        // 2.5 m step. A step larger than the bank makes the height negative.
        p.rock_toe_height = r.real(0.05, 0.95) * (p.bank_height - p.step_drop);
        p.rock_toe_top_width = r.count(0, 3) == 0 ? 0 : r.near(1.5, 0, 100);
        // Keeps the rock toe steeper than the bank: a slope of 2.5 gives 0.25 to 2.375 across per
        // metre down.
        p.rock_toe_slope = p.slope * r.real(0.1, 0.95);
        p.cut_setback = r.near(4.5, 0, 200);
        p.cut_slope = r.near(1, 0, 10);
        p.fill_depth = r.count(0, 3) == 0 ? 0 : r.near(1, 0, 50);
        p.pile_b_offset = r.near(1.5, 0, 100);
        p.n_slope_piles = r.count(0, 6);
        p.slope_pile_x = r.near(5, 0, 200);
        p.slope_pile_head = r.near(4, -100, 200);
        p.n_layers = r.count(1, 20);
        p.foundation_depth = r.near(15, 0, 500);
        // Zero in one set of three, otherwise 5 to 90 % of the foundation, so some depth is always
        // left below the top layer for the others.
        p.top_layer_depth = r.count(0, 2) == 0 ? 0 : p.foundation_depth * r.real(0.05, 0.9);
        // The edges are placed outwards from widths already drawn, so those must be set first. A
        // setback of 4.5, a pile offset of 1.5 and 30 spare put the left edge at -36.
        p.x_left = -p.cut_setback - p.pile_b_offset - r.near(30, 0.1, 10000);
        // Counts the full bank height although the step takes part of it, so the edge errs
        // outwards: 2 + 10 * 2.5 + 1.5 + 30 = 58.5.
        p.x_right = p.bench_width + p.bank_height * p.slope + p.rock_toe_top_width + r.near(30, 0.1, 10000);
        p.river_level = r.near(2, 0, 200);
        p.bank_water_level = r.flag() ? 0 : r.near(4, 0, 200);
        return generate_river_bank_piles(p);
    });
    check_random("deck", [](RandomSets &r) {
        RiverBankDeckParams p;
        p.bank_height = r.near(7, 0.1, 200);
        p.rock_toe_height = p.bank_height * r.real(0.05, 0.95);
        p.rock_toe_top_width = r.count(0, 3) == 0 ? 0 : r.near(2.5, 0, 100);
        p.rock_toe_slope = r.near(1.5, 0, 10);
        p.cut_slope = r.near(1, 0, 10);
        // Ties the setback to the cut's slope so that the cut comes down to x = 0 between the bed
        // and the rock toe's top. With a bank of 7, a rock toe of 4.5, a factor of 0.5 and a slope
        // of 1, the setback is 4.75 and the cut is 2.25 above the bed there.
        p.cut_setback = p.cut_slope * (p.bank_height - p.rock_toe_height * r.real(0.02, 0.98));
        p.fill_depth = r.count(0, 3) == 0 ? 0 : r.near(1, 0, 50);
        p.pile_b_offset = r.near(1.5, 0, 100);
        p.pile_c_offset = r.count(0, 3) == 0 ? 0 : r.near(1.5, 0, 100);
        p.n_slope_piles = r.count(0, 6);
        p.slope_pile_x = r.near(3, 0, 200);
        p.slope_pile_head = r.near(2, -100, 200);
        p.surcharge = r.flag() ? 0 : r.near(10, 0, 1000);
        p.surcharge_width = r.near(19.5, 0, 500);
        p.n_layers = r.count(1, 20);
        p.foundation_depth = r.near(15, 0, 500);
        p.top_layer_depth = r.count(0, 2) == 0 ? 0 : p.foundation_depth * r.real(0.05, 0.9);
        p.x_left = -p.cut_setback - p.pile_b_offset - r.near(30, 0.1, 10000);
        // The rock toe's front foot plus spare ground, for example 2.5 + 4.5 * 1.5 + 30 = 39.25.
        p.x_right = p.rock_toe_top_width + p.rock_toe_height * p.rock_toe_slope + r.near(30, 0.1, 10000);
        p.river_level = r.near(2, 0, 200);
        p.bank_water_level = r.flag() ? 0 : r.near(4, 0, 200);
        return generate_river_bank_deck(p);
    });
    check_random("gabion", [](RandomSets &r) {
        RiverBankGabionParams p;
        p.gabion_base_height = r.near(3, 0, 100);
        p.gabion_courses = r.count(1, 20);
        p.gabion_course_height = r.near(1, 0.1, 10);
        p.gabion_base_width = r.near(4, 0.1, 50);
        // The steps together take less than the whole base, so the top course keeps some width: on
        // a 4 m base, four courses allow steps up to 1.32 and leave at least 0.04. One course has
        // no step, and max(..., 1) avoids dividing by zero.
        p.gabion_step_back =
            r.count(0, 3) == 0 ? 0 : r.real(0, 0.99) * p.gabion_base_width / std::max(p.gabion_courses - 1, 1);
        p.rock_toe_top_width = r.count(0, 3) == 0 ? 0 : r.near(1, 0, 100);
        p.rock_toe_slope = r.near(1.5, 0, 10);
        p.n_piles = r.count(0, 8);
        // The wide draw mostly lands off the base, which is at most 50 m wide, and a set with a
        // pile there is refused. The usual draw of 0.25 to 1 is the one that tends to build.
        p.pile_x = r.near(0.5, -100, 100);
        p.pile_pitch = r.near(1, 0, 20);
        p.pile_length = r.near(6, 0, 100);
        p.surcharge = r.flag() ? 0 : r.near(10, 0, 1000);
        p.surcharge_width = r.near(20, 0, 500);
        p.n_layers = r.count(1, 20);
        p.foundation_depth = r.near(10, 0, 500);
        p.top_layer_depth = r.count(0, 2) == 0 ? 0 : p.foundation_depth * r.real(0.05, 0.9);
        p.x_left = -r.near(20, 0.1, 10000);
        p.x_right = p.gabion_base_width + p.rock_toe_top_width + p.gabion_base_height * p.rock_toe_slope +
                    r.near(30, 0.1, 10000);
        p.river_level = r.near(2, 0, 200);
        p.bank_water_level = r.flag() ? 0 : r.near(4, 0, 200);
        return generate_river_bank_gabion(p);
    });
}

} // namespace
