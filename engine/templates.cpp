/*
 * Generates complete slope sections from a few dimensions: a road embankment, an excavation, a
 * fill, a retaining wall, a piling wall and an earth dam. Each generator refuses unusable values
 * first, works out its levels and offsets, and then adds regions, water, loads and piles to one
 * section. Corners are requested from one point pool by coordinates and regions keep only the ids,
 * so the pool's points are copied into the section after the last region. The helpers at the top
 * hold what the generators share: region clean-up, foundation layers, level water and piles.
 */
#include "engine/templates.h"

#include "engine/format.h"
#include "engine/templates_internal.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace slope_stability {

namespace template_detail {

// Adds a region from corner ids and removes repeats first, since a dimension of zero makes
// neighbouring corners coincide. The remaining ids keep their order, and their winding is left as
// the caller gave it.
void add_region(GeneratedSection &section, const std::string &name, std::vector<int> point_ids, double unit_weight,
                double c, double phi) {
    point_ids.erase(std::unique(point_ids.begin(), point_ids.end()), point_ids.end());
    // The outline closes by itself, so a last id equal to the first is a repeat as well. Ids 4, 4,
    // 5, 6, 4 become 4, 5, 6, 4 above and 4, 5, 6 here.
    while (point_ids.size() > 1 && point_ids.back() == point_ids.front())
        point_ids.pop_back();
    Region region;
    // Ids count from 1 in the order of the calls. The name is pushed alongside, so region k has
    // its name at index k - 1; adding to one list without the other would shift the names.
    region.id = static_cast<int>(section.regions.size()) + 1;
    region.point_ids = std::move(point_ids);
    region.unit_weight = unit_weight;
    region.c = c;
    region.phi_deg = phi;
    region.pore_pressure_acts = true;
    section.regions.push_back(std::move(region));
    section.region_names.push_back(name);
}

// Replaces the whole water line with one level segment. Callers limit the level to the section's
// height beforehand, as nothing is checked here.
void add_level_water(GeneratedSection &section, double x_left, double x_right, double level) {
    section.water_line = {{x_left, level}, {x_right, level}};
}

// A vertical pile hanging down from its head, so both x values are equal and y2 is the toe. It
// starts in the plain shear capacity mode; wall_pile changes that when Ito-Matsui is asked for.
Reinforcement pile_element(double x, double y_head, double length, double shear_capacity, double spacing) {
    Reinforcement pile;
    pile.x1 = x;
    pile.x2 = x;
    pile.y1 = y_head;
    pile.y2 = y_head - length;
    pile.type = reinforcement_pile;
    pile.capacity_mode = capacity_pile_shear;
    pile.pile_shear_capacity = shear_capacity;
    pile.pile_spacing = spacing;
    pile.fos_dependent = false;
    return pile;
}

} // namespace template_detail

namespace {

using namespace template_detail;

// The lower limit is applied last, so it wins if the limits are ever the wrong way round, and a
// NaN value also comes out as low.
double clamped(double value, double low, double high) {
    return std::max(low, std::min(value, high));
}

std::string layer_name(const char *stem, int k) {
    return std::string(stem) + std::to_string(k);
}

// Horizontal layers from `top` down to `top - depth`, the first passing through `first_top`
// (its top edge from left to right, the two ends included).
void add_plain_layers(GeneratedSection &section, PointPool &pool,
                      const std::vector<std::pair<double, double>> &first_top, double x_left, double x_right,
                      double top, double depth, int n_layers, double unit_weight, double c, double phi) {
    // The layers share the depth equally, so n_layers must be at least 1; the generators refuse
    // smaller counts before they get here. A top of 0 and a depth of 9 in three layers give
    // bottoms at -3, -6 and -9.
    const double t = depth / n_layers;
    for (int k = 1; k <= n_layers; ++k) {
        const double upper = top - (k - 1) * t;
        // The last bottom is taken straight from the depth rather than from k * t. Rounding
        // therefore cannot separate it from the y_base that the callers compute with the same
        // subtraction.
        const double lower = k == n_layers ? top - depth : top - k * t;
        std::vector<int> ids;
        // The first layer's upper edge takes in every point passed by the caller, so the corners
        // of the structure standing on it are corners of the foundation too. Deeper layers need
        // only their two ends.
        if (k == 1) {
            for (const auto &[x, y] : first_top)
                ids.push_back(pool.get(x, y));
        } else {
            ids.push_back(pool.get(x_left, upper));
            ids.push_back(pool.get(x_right, upper));
        }
        // The top was listed from left to right, so the bottom goes back from right to left and
        // the outline runs clockwise. Other regions, such as the concrete of the retaining wall,
        // run counter-clockwise: the sections have no single winding.
        ids.push_back(pool.get(x_right, lower));
        ids.push_back(pool.get(x_left, lower));
        add_region(section, layer_name("Foundation ", k), ids, unit_weight, c, phi);
    }
}

Reinforcement wall_pile(double x, double y_head, double length, double shear_capacity, double spacing, double diameter,
                        bool ito_matsui, double ito_c, double ito_phi, double ito_gamma) {
    Reinforcement pile = pile_element(x, y_head, length, shear_capacity, spacing);
    // Starts from the shear pile and switches the mode. The shear capacity stays stored, but the
    // mode no longer names it.
    if (ito_matsui) {
        pile.capacity_mode = capacity_ito_matsui;
        // The clear gap between neighbouring piles: a spacing of 2.0 and a diameter of 0.6 leave
        // 1.4. Both wall generators refuse a diameter that is not smaller than the spacing, which
        // keeps this positive.
        pile.ito_D2 = spacing - diameter;
        pile.ito_c = ito_c;
        pile.ito_phi_deg = ito_phi;
        pile.ito_gamma = ito_gamma;
    }
    return pile;
}

// Six decimals cut (not rounded) after the second: 7.5 reads 7.50.
std::string two_decimals_cut(double value) {
    std::string text = format_f(value, 6);
    const std::size_t point = text.find('.');
    // Keeps the point and two digits. A text without a decimal point is returned whole.
    if (point != std::string::npos && point + 3 < text.size())
        text.resize(point + 3);
    return text;
}

// Ito-Matsui's pressure comes from the squeezed layer's weight and strength: both pile walls ask
// for them in the same words.
void check_ito_matsui_layer(const std::string &prefix, double gamma, double c, double phi_deg) {
    if (!(gamma > 0))
        refuse(prefix + "Ito-Matsui needs the unit weight of the layer being squeezed between the piles: the "
                        "pressure it predicts is driven by overburden, so without it there is nothing to compute.");
    // One of the two strengths is enough: the refusal needs both to be zero, negative or NaN.
    if (!(c > 0) && !(phi_deg > 0))
        refuse(prefix + "Ito-Matsui needs c or phi (or both) for the squeezed layer. A soil with neither has no "
                        "strength to mobilize between the piles.");
}

} // namespace

// Builds a symmetrical embankment centred on x = 0 over a layered foundation. Every x position
// follows from half the road width plus the side slope's run.
GeneratedSection generate_road_embankment(const RoadEmbankmentParams &p) {
    const double H = p.height, B = p.road_width, s = p.side_slope, y0 = p.ground_y;
    const int n = p.n_layers;
    // The checks are written as negated comparisons, so NaN is refused together with zero and
    // negative values. They stand before the arithmetic because the layer count is used as a
    // divisor later.
    if (!(H > 0))
        refuse("Road embankment: height must be greater than zero.");
    if (!(B > 0))
        refuse("Road embankment: road width must be greater than zero.");
    if (!(s > 0))
        refuse("Road embankment: side slope (horizontal run per 1 vertical) must be greater than zero. A vertical "
               "face is a wall, not an embankment.");
    if (n < 1)
        refuse("Road embankment: at least one foundation layer is required: an embankment resting on nothing has no "
               "slip surface to find.");

    // A height of 5, a road of 10 and a slope of 2 put the toe at 5 + 10 = 15. The automatic
    // margin is then max(15, 15) = 15, so the section runs from -30 to 30, and the automatic
    // foundation depth is max(8, 7.5) = 8.
    const double toe = B / 2 + s * H;
    const double auto_margin = std::max(15.0, 3 * H);
    // A margin or depth of zero or less means "derive it"; a positive one is used as given.
    const double xL = -toe - (p.left_margin > 0 ? p.left_margin : auto_margin);
    const double xR = toe + (p.right_margin > 0 ? p.right_margin : auto_margin);
    const double D = p.foundation_depth > 0 ? p.foundation_depth : std::max(8.0, 1.5 * H);

    GeneratedSection section;
    PointPool pool;
    // The three numbers closing the call are unit weight, c and phi, in the order of add_region's
    // parameters.
    add_region(section, "Embankment",
               {pool.get(-toe, y0), pool.get(-B / 2, y0 + H), pool.get(B / 2, y0 + H), pool.get(toe, y0)}, 19, 10, 30);
    // Both toes are listed in the foundation's top edge, where the embankment's bottom corners
    // stand. Without them the two regions would meet with corners in the middle of an edge.
    add_plain_layers(section, pool, {{xL, y0}, {-toe, y0}, {toe, y0}, {xR, y0}}, xL, xR, y0, D, n, 18, 10, 25);
    const double bottom = y0 - D;
    // A level outside the soil is moved to the model's bottom or to the crest without a refusal.
    if (p.has_water_table)
        add_level_water(section, xL, xR, clamped(p.water_y, bottom, y0 + H));
    if (p.traffic_load > 0)
        section.loads.push_back({-B / 2, B / 2, p.traffic_load});

    // Taken after the last region, because each get above may add a point that the regions refer
    // to.
    section.points = pool.points();
    section.x_left = xL;
    section.x_right = xR;
    section.y_base = bottom;
    section.y_toe = y0;
    section.y_crest = y0 + H;
    section.x_left_toe = -toe;
    section.x_left_crest = -B / 2;
    section.x_right_crest = B / 2;
    section.x_right_toe = toe;
    return section;
}

// Builds a symmetrical cut centred on x = 0. The soil is divided into equal layers from the ground
// downwards, and each layer is shaped according to where it lies against the floor.
GeneratedSection generate_excavation(const ExcavationParams &p) {
    const double D = p.depth, s = p.side_slope, y0 = p.ground_y;
    const int n = p.n_layers;
    if (!(D > 0))
        refuse("Excavation: depth must be greater than zero.");
    if (!(p.floor_width > 0))
        refuse("Excavation: floor width must be greater than zero.");
    if (!(s > 0))
        refuse("Excavation: side slope (horizontal run per 1 vertical) must be greater than zero. A vertical cut is a "
               "shored trench, not a battered slope, and its stability is a different calculation.");
    if (n < 1)
        refuse("Excavation: at least one soil layer is required.");
    // model_depth is measured from the ground surface, not from the floor, so it has to exceed the
    // depth of the cut. Zero or less leaves it to be derived.
    if (p.model_depth > 0 && !(D < p.model_depth))
        refuse("Excavation: the modelled soil must extend below the excavation floor: the critical surface of a cut "
               "passes beneath it.");

    // Here a is half the floor width, yf the floor level and c half the opening at ground level. A
    // depth of 6, a floor of 10 and a slope of 1.5 give a = 5 and c = 14, and the derived model
    // depth is 6 + max(8, 9) = 15.
    const double a = p.floor_width / 2;
    const double yf = y0 - D;
    const double c = D * s + a;
    const double Dm = p.model_depth > 0 ? p.model_depth : D + std::max(8.0, 1.5 * D);
    const double xR = c + (p.side_margin > 0 ? p.side_margin : std::max(15.0, 3 * D));
    // Half the width of the opening at level y. In the same example, halfway up the cut, it is 3 *
    // 1.5 + 5 = 9.5. The small allowance keeps a level that equals the floor apart from rounding
    // on the floor's edge.
    const auto face = [&](double y) { return y >= yf - 1e-12 ? (y - yf) * s + a : 0.0; };

    GeneratedSection section;
    PointPool pool;
    // With the ground at 0, a depth of 6 and a model depth of 15, three layers are 5 thick. The
    // first (0 to -5) is cut in two by the opening, the second (-5 to -10) holds the floor and
    // gets a notch, and the third is a plain strip.
    for (int k = 1; k <= n; ++k) {
        const double w = y0 - (k - 1) * Dm / n;
        // The last bottom is computed without the division, so it equals the model's base exactly.
        const double b = k == n ? y0 - Dm : y0 - k * Dm / n;
        const double F = face(w);
        const std::string name = layer_name("Layer ", k);
        if (b >= yf - 1e-9) {
            // A bottom a hair under the floor still meets the face at the floor's edge, never at x = 0.
            const double G = a + s * std::max(b - yf, 0.0);
            // The opening separates the two sides, so each becomes a region of its own and one
            // layer yields two ids. The right-hand outline is listed from the face outwards, as a
            // mirror of the left one.
            add_region(section, name + " (left)",
                       {pool.get(-xR, w), pool.get(-F, w), pool.get(-G, b), pool.get(-xR, b)}, 18, 10, 26);
            add_region(section, name + " (right)", {pool.get(G, b), pool.get(F, w), pool.get(xR, w), pool.get(xR, b)},
                       18, 10, 26);
        } else if (w > yf + 1e-9) {
            add_region(section, name,
                       {pool.get(-xR, w), pool.get(-F, w), pool.get(-a, yf), pool.get(a, yf), pool.get(F, w),
                        pool.get(xR, w), pool.get(xR, b), pool.get(-xR, b)},
                       18, 10, 26);
        } else {
            std::vector<int> ids{pool.get(-xR, w)};
            // The layer begins exactly at the floor. The floor's edges must then be corners of its
            // top, because the side regions above end there. With five layers of 3 and a depth of
            // 6 this happens at the third layer.
            if (std::abs(w - yf) < 1e-9) {
                ids.push_back(pool.get(-a, w));
                ids.push_back(pool.get(a, w));
            }
            ids.push_back(pool.get(xR, w));
            ids.push_back(pool.get(xR, b));
            ids.push_back(pool.get(-xR, b));
            add_region(section, name, ids, 18, 10, 26);
        }
    }
    if (p.has_water_table)
        add_level_water(section, -xR, xR, clamped(p.water_y, y0 - Dm, y0));
    if (p.crest_load > 0) {
        // Without a width each strip reaches from the edge of the cut to the end of the model. A
        // given width is cut at the model's edge by the max and min below, so neither load hangs
        // over the outside.
        const double Ws = p.crest_load_width > 0 ? p.crest_load_width : xR - c;
        section.loads.push_back({std::max(-c - Ws, -xR), -c, p.crest_load});
        section.loads.push_back({c, std::min(c + Ws, xR), p.crest_load});
    }

    section.points = pool.points();
    section.x_left = -xR;
    section.x_right = xR;
    section.y_base = y0 - Dm;
    section.y_toe = y0;
    section.y_crest = y0;
    // For a cut the toe marks lie between the crest marks: the floor's edges at -a and a are
    // inside the opening's edges at -c and c.
    section.x_left_toe = -a;
    section.x_left_crest = -c;
    section.x_right_crest = c;
    section.x_right_toe = a;
    return section;
}

// Builds a one-sided fill. Its left boundary is a vertical line at x = 0, the crest runs from
// there to Bc, and the slope goes down to the right with optional benches.
GeneratedSection generate_fill(const FillParams &p) {
    const double H = p.height, Bc = p.crest_width, s = p.side_slope, y0 = p.ground_y;
    const int m = p.n_benches, n = p.n_layers;
    if (!(H > 0))
        refuse("Fill: height must be greater than zero.");
    if (!(Bc > 0))
        refuse("Fill: crest width must be greater than zero.");
    if (!(s > 0))
        refuse("Fill: side slope (horizontal run per 1 vertical) must be greater than zero. A vertical face is a "
               "wall, not a fill slope.");
    if (n < 1)
        refuse("Fill: at least one foundation layer is required.");
    if (m < 0)
        refuse("Fill: the number of benches cannot be negative.");
    // A bench width is required only when there are benches; without them its value is ignored.
    if (m != 0 && !(p.bench_width > 0))
        refuse("Fill: benches were requested but the bench width is zero; a bench of no width is just a point on the "
               "slope, and would change nothing.");

    // The toe lies at the crest width plus the slope's run plus all the benches. A crest of 8, a
    // height of 6, a slope of 2 and two benches of 1.5 give 8 + 12 + 3 = 23.
    const double toe = Bc + s * H + m * (m > 0 ? p.bench_width : 0.0);
    // The benches divide the height into m + 1 equal lifts, so two benches in a height of 6 give
    // lifts of 2.
    const double h = H / (m + 1);
    GeneratedSection section;
    PointPool pool;
    std::vector<int> fill{pool.get(0, y0), pool.get(0, y0 + H), pool.get(Bc, y0 + H)};
    double x = Bc;
    for (int j = 0; j <= m; ++j) {
        // The last lift goes straight to the toe computed above instead of the running x. The
        // fill's corner and the foundation's corner then have identical coordinates, whatever
        // rounding has gathered in x.
        if (j == m) {
            fill.push_back(pool.get(toe, y0));
            break;
        }
        // Adds the foot of a lift and then the outer edge of its bench. In the example x goes 8,
        // 12, 13.5, 17.5, 19 with levels 6, 4, 4, 2, 2 above the ground, and the remaining lift of
        // 4 ends at 23.
        x += s * h;
        const double y = y0 + H - (j + 1) * h;
        fill.push_back(pool.get(x, y));
        x += p.bench_width;
        fill.push_back(pool.get(x, y));
    }
    add_region(section, "Fill", fill, 19, 5, 30);

    const double xR = toe + (p.right_margin > 0 ? p.right_margin : std::max(15.0, 3 * H));
    const double D = p.foundation_depth > 0 ? p.foundation_depth : std::max(8.0, 1.5 * H);
    add_plain_layers(section, pool, {{0, y0}, {toe, y0}, {xR, y0}}, 0, xR, y0, D, n, 18, 10, 25);
    if (p.has_water_table)
        add_level_water(section, 0, xR, clamped(p.water_y, y0 - D, y0 + H));
    if (p.crest_load > 0)
        section.loads.push_back({0, Bc, p.crest_load});

    section.points = pool.points();
    section.x_left = 0;
    section.x_right = xR;
    section.y_base = y0 - D;
    section.y_toe = y0;
    section.y_crest = y0 + H;
    // There is no slope on the left, so both left marks sit on the boundary at x = 0.
    section.x_left_toe = 0;
    section.x_left_crest = 0;
    section.x_right_crest = Bc;
    section.x_right_toe = toe;
    return section;
}

// Builds an L- or T-shaped wall with its stem's front face at x = 0, the backfill on the left and
// lower ground on the right. Piles under the slab are optional.
GeneratedSection generate_retaining_wall(const RetainingWallParams &p) {
    const std::string prefix = "Retaining wall: ";
    const double y0 = p.ground_y, ts = p.stem_thickness, tb = p.base_thickness;
    // A negative rise is treated as a level backfill, which is why the slope is demanded only for
    // a positive rise.
    const double hr = std::max(p.backfill_rise, 0.0), ns = p.backfill_slope;
    if (!(p.stem_height > 0))
        refuse(prefix + "stem height must be greater than zero.");
    if (!(ts > 0))
        refuse(prefix + "stem thickness must be greater than zero.");
    if (!(tb > 0))
        refuse(prefix + "base thickness must be greater than zero.");
    if (!(p.heel_width >= 0) || !(p.toe_width >= 0))
        refuse(prefix + "heel and toe widths cannot be negative. Either may be zero (a wall with no toe is ordinary "
                        "where the property line runs along the face), but not negative.");
    // The soil in front is as high as the embedment less the base thickness. The strict comparison
    // keeps that height above zero.
    if (!(tb < p.embedment))
        refuse(prefix + "embedment must be GREATER than the base thickness, so that soil covers the toe. With the two "
                        "equal the top of the base slab sits exactly at front ground level, there is no soil in front "
                        "of the wall at all, and the section has a region of zero height in it. Increase the "
                        "embedment or reduce the base thickness.");
    if (p.n_layers < 1)
        refuse(prefix + "at least one foundation layer is required: global stability is about surfaces passing "
                        "BENEATH the wall, and with no founding soil there is nothing for them to pass through.");
    if (p.backfill_rise > 0 && !(ns > 0))
        refuse(prefix + "a backfill rise was given but no backfill slope to climb at. A vertical rise behind the wall "
                        "is a second wall, not a backfill. Set backfill_slope, or set backfill_rise to zero for a "
                        "level backfill.");
    if (p.n_piles < 0)
        refuse(prefix + "a negative number of piles is meaningless. Use 0 for a spread footing bearing directly on "
                        "the soil.");
    // The pile dimensions are examined only when there are piles, so unused fields may hold
    // anything. Either Ito-Matsui's soil values or a shear capacity is required, depending on the
    // chosen mode.
    if (p.n_piles > 0) {
        if (!(p.pile_diameter > 0) || !(p.pile_length > 0) || !(p.pile_spacing > 0))
            refuse(prefix + "piles need a positive diameter, length and spacing. Note that the spacing is the "
                            "OUT-OF-PLANE one, centre to centre along the wall; the in-plane positions follow from "
                            "the slab width and the pile count.");
        if (!(p.pile_diameter < p.pile_spacing))
            refuse(prefix + "the pile spacing must exceed the pile diameter, or the piles overlap one another along "
                            "the wall. If a continuous structure was intended rather than separate piles, that is a "
                            "wall and belongs in the geometry, not in a spacing-divided reinforcement.");
        if (p.pile_use_ito_matsui) {
            check_ito_matsui_layer(prefix, p.pile_ito_gamma, p.pile_ito_c, p.pile_ito_phi_deg);
        } else if (!(p.pile_shear_capacity > 0)) {
            refuse(prefix + "piles were asked for with no shear capacity and without Ito-Matsui. That combination "
                            "generates piles that resist nothing at all, which reads as the piles having been ignored "
                            "rather than as a deliberate choice. Give a capacity per pile, or switch to Ito-Matsui.");
        }
    }

    // Levels from the bottom up: slab underside, slab top, stem top and backfill top. With the
    // ground at 0, an embedment of 1, a base of 0.5, a stem of 5 and a rise of 1 they are -1,
    // -0.5, 4.5 and 5.5.
    const double yb = y0 - p.embedment;
    const double yt = yb + tb;
    const double ys = yt + p.stem_height;
    const double yr = ys + hr;
    const double xh = -ts - p.heel_width;
    const double xt = p.toe_width;
    // Where the sloping backfill reaches its full height. A stem of 0.4, a rise of 1 and a slope
    // of 2 give -2.4; with no rise it is the back of the stem itself.
    const double xc = -ts - hr * ns;
    const double S = yr - y0;
    const double Vb = p.back_margin > 0 ? p.back_margin : std::max(15.0, 3 * S);
    const double Wf = p.front_margin > 0 ? p.front_margin : std::max(10.0, 2 * S);
    // The left edge keeps the full back margin behind the heel and at least half of it behind the
    // top of the backfill slope, whichever lies further out. A long, flat backfill slope makes the
    // second one govern.
    const double xL = std::min(xc - 0.5 * Vb, xh - Vb);
    const double xR = xt + Wf;

    // The pile heads sit at the slab's underside, the level from which the foundation depth is
    // measured, so depth and length can be compared directly.
    if (p.foundation_depth > 0 && p.n_piles > 0 && p.foundation_depth < p.pile_length)
        refuse(prefix + "the foundation depth given is shallower than the piles are long, which would leave the pile "
                        "toes below the bottom of the model. Deepen the foundation past the toes, or leave "
                        "foundation_depth at 0 and let it be derived.");
    // A stem that ends at or under the front ground buries the wall: the front soil would lie over
    // the backfill's top and the two regions would overlap.
    if (!(ys > y0))
        refuse(prefix + "the top of the stem is not above the ground in front of the wall (the base thickness plus "
                        "the stem height is no more than the embedment), so the wall would be buried and retain "
                        "nothing. Raise the stem, or reduce the embedment.");
    const double E = p.n_piles > 0 ? p.pile_length : 0.0;
    // A derived depth leaves soil below the pile toes. With 10 m piles and S = 5.5 it is max(10 +
    // 3, 8, 8.25) = 13. Without piles E is zero and the other terms usually govern.
    const double D = p.foundation_depth > 0 ? p.foundation_depth : std::max({E + std::max(3.0, 0.5 * S), 8.0, 1.5 * S});

    GeneratedSection section;
    PointPool pool;
    // The outline has an extra corner at (0, y0) on the stem's straight front face, because the
    // top of the front soil meets the wall there. A heel or toe of zero makes two corners
    // coincide, which add_region merges when they have the same id.
    add_region(section, "Wall (concrete)",
               {pool.get(xh, yb), pool.get(xt, yb), pool.get(xt, yt), pool.get(0, yt), pool.get(0, y0), pool.get(0, ys),
                pool.get(-ts, ys), pool.get(-ts, yt), pool.get(xh, yt)},
               24, 1000, 0);
    std::vector<int> backfill{pool.get(xL, yb), pool.get(xh, yb), pool.get(xh, yt), pool.get(-ts, yt),
                              pool.get(-ts, ys)};
    // With a level backfill this corner would repeat the stem's top corner, so it is added only
    // when the slope has a width.
    if (xc < -ts)
        backfill.push_back(pool.get(xc, yr));
    backfill.push_back(pool.get(xL, yr));
    add_region(section, "Backfill", backfill, 19, 0, 32);
    // Fills the space over the toe slab as well as the ground beyond it, so it follows the slab's
    // end, its top and the stem's foot.
    add_region(
        section, "Soil in front",
        {pool.get(xt, yb), pool.get(xR, yb), pool.get(xR, y0), pool.get(0, y0), pool.get(0, yt), pool.get(xt, yt)}, 18,
        5, 28);
    // The foundation starts at the slab's underside, not at the ground level. Its top edge is
    // broken at both ends of the slab, where concrete and soil meet above it.
    add_plain_layers(section, pool, {{xL, yb}, {xh, yb}, {xt, yb}, {xR, yb}}, xL, xR, yb, D, p.n_layers, 18, 10, 25);

    if (p.has_water_table)
        add_level_water(section, xL, xR, clamped(p.water_y, yb - D, yr));
    if (p.surcharge > 0) {
        // The load starts at the back of the stem and extends away from the wall. A width of zero
        // covers the backfill to the model's edge, and a wider load is cut there.
        const double start = p.surcharge_width > 0 ? std::max(xL, -ts - p.surcharge_width) : xL;
        section.loads.push_back({start, -ts, p.surcharge});
    }
    for (int i = 0; i < p.n_piles; ++i) {
        // Puts one pile in the middle of each of n_piles equal parts of the slab. A slab from -3
        // to 3 with three piles gets them at -2, 0 and 2, and a single pile stands at the centre.
        const double x = xh + (i + 0.5) * (xt - xh) / p.n_piles;
        section.reinforcements.push_back(wall_pile(x, yb, p.pile_length, p.pile_shear_capacity, p.pile_spacing,
                                                   p.pile_diameter, p.pile_use_ito_matsui, p.pile_ito_c,
                                                   p.pile_ito_phi_deg, p.pile_ito_gamma));
    }

    section.points = pool.points();
    section.x_left = xL;
    section.x_right = xR;
    section.y_base = yb - D;
    section.y_toe = y0;
    section.y_crest = yr;
    // The backfill has no slope at its far end, so the left toe mark is the edge of the model.
    section.x_left_toe = xL;
    section.x_left_crest = xc;
    section.x_right_crest = -ts;
    section.x_right_toe = xt;
    return section;
}

// Builds a vertical cut held by one or two rows of piles. The piles are reinforcements only: no
// region stands for them, and the retained soil simply ends at x = 0.
GeneratedSection generate_piling_wall(const PilingWallParams &p) {
    const std::string prefix = "Piling wall: ";
    const double Hr = p.retained_height, y0 = p.ground_y, L = p.pile_length;
    if (!(Hr > 0))
        refuse(prefix + "the retained height must be positive. With nothing retained there is no wall, only a line of "
                        "piles in level ground.");
    if (p.n_rows != 1 && p.n_rows != 2)
        refuse(prefix + "this template generates one or two rows of piles. More rows than that is a pile group, and "
                        "where each row sits stops being derivable from a single spacing.");
    if (p.n_rows == 2 && !(p.row_spacing > 0))
        refuse(prefix + "two rows were asked for with no distance between them, which would stack both rows on the "
                        "same line and count the same piles twice.");
    if (!(p.pile_diameter > 0) || !(L > 0) || !(p.pile_spacing > 0))
        refuse(prefix + "the piles need a positive diameter, length and spacing. Note that the spacing is the "
                        "OUT-OF-PLANE one, centre to centre along the wall; it is not the distance between the two "
                        "rows.");
    // The heads are at the top of the retained soil, so only the length beyond the retained height
    // is below the excavation. The comparison keeps that part, E below, positive.
    if (!(Hr < L))
        refuse(prefix + "the piles are no longer than the height they retain, so they stop at the excavated level and "
                        "embed nothing below it. A pile with no embedment is not holding anything back; it is a post "
                        "standing in a hole.");
    if (!(p.pile_diameter < p.pile_spacing))
        refuse(prefix + "the pile spacing must exceed the pile diameter. Piles that touch are a contiguous or secant "
                        "wall, which IS continuous out of plane and belongs in the geometry as a region, not here, "
                        "where the capacity is divided by a spacing.");
    if (p.pile_use_ito_matsui) {
        check_ito_matsui_layer(prefix, p.pile_ito_gamma, p.pile_ito_c, p.pile_ito_phi_deg);
    } else if (!(p.pile_shear_capacity > 0)) {
        refuse(prefix + "no shear capacity was given and Ito-Matsui is off, which generates piles that resist nothing "
                        "at all. On this template that leaves an unsupported vertical cut, and the factor of safety "
                        "reported would be of the bare face rather than of the wall. Give a capacity per pile, or "
                        "switch to Ito-Matsui.");
    }
    if (p.n_layers < 1)
        refuse(prefix + "at least one foundation layer is required: the surfaces that matter pass BELOW the "
                        "excavation, and with no soil there they have nothing to pass through.");

    const double Lb = p.back_margin > 0 ? p.back_margin : std::max(15.0, 3 * Hr);
    const double m = p.front_margin > 0 ? p.front_margin : std::max(10.0, 2 * Hr);
    const double E = L - Hr;
    // The foundation is measured from the excavated level, so it is compared with the embedded
    // part and not with the whole pile as in the retaining wall.
    if (p.foundation_depth > 0 && p.foundation_depth < E)
        refuse(prefix + "the foundation depth given is shallower than the piles reach below the excavation, which "
                        "would leave the toes outside the model. Deepen it, or leave foundation_depth at 0 and let it "
                        "be derived.");
    // For a retained height of 4 and piles of 10, E is 6 and the depth becomes max(6 + 3, 8, 6) =
    // 9, which leaves 3 m of soil under the pile toes.
    const double D =
        p.foundation_depth > 0 ? p.foundation_depth : std::max({E + std::max(3.0, 0.5 * Hr), 8.0, 1.5 * Hr});

    GeneratedSection section;
    PointPool pool;
    add_region(section, "Retained soil",
               {pool.get(-Lb, y0), pool.get(0, y0), pool.get(0, y0 + Hr), pool.get(-Lb, y0 + Hr)}, 19, 5, 30);
    // The foundation's top edge is broken at x = 0, where the vertical face stands on it.
    add_plain_layers(section, pool, {{-Lb, y0}, {0, y0}, {m, y0}}, -Lb, m, y0, D, p.n_layers, 18, 10, 25);
    for (int row = 0; row < p.n_rows; ++row) {
        // The first row stands on the face itself and the second one behind it, inside the
        // retained soil.
        const double x = row == 0 ? 0.0 : -p.row_spacing;
        section.reinforcements.push_back(wall_pile(x, y0 + Hr, L, p.pile_shear_capacity, p.pile_spacing,
                                                   p.pile_diameter, p.pile_use_ito_matsui, p.pile_ito_c,
                                                   p.pile_ito_phi_deg, p.pile_ito_gamma));
    }
    if (p.has_water_table)
        add_level_water(section, -Lb, m, clamped(p.water_y, y0 - D, y0 + Hr));
    if (p.surcharge > 0) {
        // A width that is missing or larger than the back margin loads the whole retained surface,
        // so the strip stays within the model.
        const double width = p.surcharge_width > 0 && p.surcharge_width <= Lb ? p.surcharge_width : Lb;
        section.loads.push_back({-width, 0, p.surcharge});
    }

    section.points = pool.points();
    section.x_left = -Lb;
    section.x_right = m;
    section.y_base = y0 - D;
    section.y_toe = y0;
    section.y_crest = y0 + Hr;
    section.x_left_toe = -Lb;
    section.x_left_crest = -Lb;
    // Crest and toe share one x because the face is vertical; they differ only in level.
    section.x_right_crest = 0;
    section.x_right_toe = 0;
    return section;
}

// Builds a dam with the upstream toe at x = 0 and water on the left, either as one fill with an
// optional toe drain or as a zoned body with core, filter and shells. Both branches collect the
// water line and the ground-level break points, which the common end of the function turns into
// the foundation and the final line.
GeneratedSection generate_earth_dam(const EarthDamParams &p) {
    const std::string prefix = "Earth dam: ";
    const double H = p.height, Bc = p.crest_width, su = p.upstream_slope, sd = p.downstream_slope;
    const double y0 = p.ground_y, R = p.reservoir_level;
    const bool zoned = p.zoned != 0;
    if (!(H > 0))
        refuse(prefix + "the height must be positive.");
    if (!(Bc > 0))
        refuse(prefix + "the crest width must be positive. A dam that comes to a point at the top has no road, no "
                        "freeboard and no way to be built.");
    if (!(su > 0) || !(sd > 0))
        refuse(prefix + "both slopes must be positive, as horizontal run per 1 vertical. A vertical embankment face is "
                        "not an earth dam.");
    if (!(R >= 0))
        refuse(prefix + "a negative reservoir level is meaningless. Use 0 for an empty reservoir, which is the "
                        "end-of-construction case.");
    if (!(R < H))
        refuse(prefix + "the reservoir reaches the crest or above it, which is a dam being overtopped rather than a "
                        "slope stability problem. Leave freeboard: set the reservoir level below the height.");
    if (p.n_layers < 1)
        refuse(prefix + "at least one foundation layer is required: the surfaces that matter for a dam pass through "
                        "the foundation as often as through the fill.");

    // Upstream shoulder, downstream shoulder and downstream toe. A height of 10, a crest of 6 and
    // slopes of 3 and 2 give 30, 36 and 56.
    const double xu = su * H;
    const double xc = xu + Bc;
    const double xd = xc + sd * H;
    const double yc = y0 + H;
    const double Ld = p.toe_drain_length;
    // Only the fields of the chosen kind are checked. A zoned dam ignores the drain and rock toe
    // values, and a plain one ignores core and filter.
    if (!zoned) {
        if (!(Ld >= 0))
            refuse(prefix + "a negative toe drain length is meaningless. Use 0 for no drain.");
        if (!(p.rock_toe_height >= 0))
            refuse(prefix + "a negative rock toe height is meaningless. Use 0 to have it derived from the footprint.");
        if (!(Ld <= 0.5 * xd))
            refuse(prefix + "the toe drain reaches more than halfway back through the base. A blanket that long is a "
                            "drainage zone, not a toe drain, and it belongs in the geometry as its own region rather "
                            "than as a length here.");
        // The reservoir meets the face at x = su * R. Keeping the drain's inner end downstream of
        // that point makes L1 and d below positive, as the square root and the divisions need.
        if (R > 0 && !(su * R + 1e-9 < xd - Ld))
            refuse(prefix + "the toe drain reaches back under the upstream face, to where the reservoir meets it or "
                            "beyond. Shorten the drain, or lower the reservoir.");
    } else {
        if (!(p.core_top_width > 0))
            refuse(prefix + "a zoned dam needs a positive core width.");
        if (!(p.core_slope >= 0))
            refuse(prefix + "a negative core slope would lean the core outward at the bottom. Use 0 for a core with "
                            "vertical faces.");
        if (!(p.filter_width > 0))
            refuse(prefix + "a zoned dam needs a filter of positive width. A core discharging straight into a coarse "
                            "shell is how cores erode, and the filter is where the phreatic line is taken to reach the "
                            "drain, so there is nowhere for it to go without one.");
    }
    const double xL = -(p.upstream_margin > 0 ? p.upstream_margin : std::max(15.0, 1.5 * H));
    const double xR = xd + (p.downstream_margin > 0 ? p.downstream_margin : std::max(15.0, 1.5 * H));
    const double D = p.foundation_depth > 0 ? p.foundation_depth : std::max(8.0, H);

    GeneratedSection section;
    PointPool pool;
    // breaks holds the x positions at ground level where two regions of the body meet. They must
    // be added from left to right, as they go into the foundation's top edge in this order.
    std::vector<double> breaks;
    std::vector<std::pair<double, double>> line;
    if (!zoned) {
        const bool drain = Ld > 0;
        double Ht = 0.0;
        if (drain) {
            // The derived height puts the rock toe's top halfway along the drain: a length of 8
            // with a slope of 2 gives 0.5 * 8 / 2 = 2, and the top lies 4 upstream of the toe.
            Ht = p.rock_toe_height > 0 ? p.rock_toe_height : 0.5 * Ld / sd;
            if (!(Ht < H - 1e-9))
                refuse(prefix + "the rock toe is as tall as the dam, which makes it the dam rather than a toe. Lower "
                                "it below the crest.");
            // The rock toe's top lies sd * Ht upstream of the dam's toe. When that equals the
            // drain length the inner face is vertical, which is still accepted.
            if (!(sd * Ht <= Ld + 1e-9))
                refuse(prefix +
                       "the rock toe's inner face leans back over the fill: its top on the downstream face is "
                       "upstream of its inner foot. Make it at least " +
                       two_decimals_cut(sd * Ht) + " m long (the downstream slope times its height), or lower it.");
        }
        std::vector<int> fill{pool.get(0, y0)};
        // With a drain the fill stops at the rock toe's inner face, using the same two corners as
        // the region added below, so no gap or overlap appears between them.
        if (drain) {
            fill.push_back(pool.get(xd - Ld, y0));
            fill.push_back(pool.get(xd - sd * Ht, y0 + Ht));
        } else {
            fill.push_back(pool.get(xd, y0));
        }
        fill.push_back(pool.get(xc, yc));
        fill.push_back(pool.get(xu, yc));
        add_region(section, "Dam fill", fill, 20, 15, 28);
        if (drain) {
            add_region(section, "Rock toe", {pool.get(xd - Ld, y0), pool.get(xd, y0), pool.get(xd - sd * Ht, y0 + Ht)},
                       20, 0, 40);
            breaks.push_back(xd - Ld);
        }
        if (R > 0) {
            // The line ends at the drain's inner foot, or at the dam's toe without a drain. L1 is
            // the horizontal distance to it from the point where the reservoir meets the face.
            const double xdr = drain ? xd - Ld : xd;
            const double L1 = xdr - su * R;
            const double d = xdr - 0.7 * su * R;
            // Chosen so that the curve x = xdr - h * h * d / (R * R) reaches the reservoir's edge
            // at h = a. With R = 8, su = 3 and xdr = 48, L1 is 24, d is 31.2 and a is about 7.02.
            const double a = std::sqrt(R * R * L1 / d);
            line.emplace_back(xL, y0 + R);
            line.emplace_back(su * R, y0 + R);
            // Starts at 1 because the point for k = 0 is the one just added at the upstream face.
            // The last step uses xdr and y0 themselves, so the end is free of rounding.
            for (int k = 1; k <= 7; ++k) {
                const double h = (1.0 - k / 7.0) * a;
                const double x = k == 7 ? xdr : xdr - h * h * d / (R * R);
                // The curve alone begins at height a, not R. The difference is added with the
                // factor s squared, which is 1 at the face and 0 at the exit. For k = 1 in the
                // example h is 6.01, x is 30.37 and s is 0.73, which gives a height of about 6.5.
                const double s = 1.0 - (x - su * R) / L1;
                line.emplace_back(x, k == 7 ? y0 : y0 + h + (R - a) * s * s);
            }
        }
    } else {
        const double hw = p.core_top_width / 2, xm = (xu + xc) / 2, dc = p.core_top_below_crest;
        const double sc = p.core_slope, wf = p.filter_width;
        if (!(dc > 0) || !(dc < H))
            refuse(prefix + "the core must stop below the crest by a positive amount smaller than the dam height. "
                            "Carrying a core to the surface leaves it exposed to frost, drying and traffic.");
        // The core's top lies dc below the crest. xb1 and xb2 are its base corners; xs1 and xs2
        // are where its sides, continued upwards, reach the crest. For xm = 33, hw = 1.5, dc = 1,
        // sc = 0.25 and a height of 10 they are 29.25, 36.75, 31.75 and 34.25.
        const double yt = yc - dc;
        const double xb1 = xm - hw - (H - dc) * sc;
        const double xb2 = xm + hw + (H - dc) * sc;
        const double xs1 = xm - hw + sc * dc;
        const double xs2 = xm + hw - sc * dc;
        // The margins of 1e-9 refuse a core that merely touches the outline, since a shell would
        // then shrink to nothing at that place.
        if (!(xb1 > 1e-9) || !(xb2 < xd - 1e-9) || !(xs1 > xu + 1e-9) || !(xs2 < xc - 1e-9))
            refuse(prefix + "the core does not fit inside the dam body. Its top must sit within the crest and its base "
                            "within the foundation footprint. Narrow the core, flatten its sides, or widen the crest.");
        if (!(xs2 - xs1 > 1e-9))
            refuse(prefix + "the core's sides, carried on up at its batter, meet below the crest, so the fill over the "
                            "core would have no top. Widen the core's top, steepen its sides, or bring the core up "
                            "nearer the crest.");
        // Where the top of the filter's blanket comes out on the downstream slope: with a toe at
        // 56, a slope of 2 and a thickness of 1 this is x = 54.
        const double xf = xd - sd * wf;
        if (!(xf - 1e-9 > xb2 + wf))
            refuse(prefix + "the filter is too thick to fit between the core and the downstream toe. Thin it, or "
                            "widen the dam.");
        // Compares the chimney's outer edge with the downstream slope at the level of the core's
        // top, where the slope lies sd * dc beyond the crest's edge.
        if (!(xm + hw + wf < xc + sd * dc - 1e-9))
            refuse(prefix + "the filter's chimney comes out on the downstream slope below the crest: at the level of "
                            "the core's top it is wider than the dam beside the core. Thin the filter, narrow the "
                            "core, or widen the crest.");
        // The blanket's top would stand over the core's top, folding the filter's outline over itself.
        if (!(wf < H - dc))
            refuse(prefix + "the filter is at least as thick as the core is high, so its blanket would rise above the "
                            "top of the core. Thin the filter, or carry the core up nearer the crest.");
        // The five regions fill the dam without gaps because corners they share are written with
        // the same expressions. A change to one of these corners has to be made in each region
        // that uses it.
        add_region(section, "Core",
                   {pool.get(xb1, y0), pool.get(xb2, y0), pool.get(xm + hw, yt), pool.get(xm - hw, yt)}, 19, 25, 20);
        add_region(section, "Upstream shell",
                   {pool.get(0, y0), pool.get(xb1, y0), pool.get(xm - hw, yt), pool.get(xs1, yc), pool.get(xu, yc)}, 21,
                   0, 36);
        // One outline covers both parts of the filter: the sloping chimney along the core's
        // downstream side and the flat blanket from the core to the toe. The downstream shell then
        // rests on the blanket.
        add_region(section, "Filter",
                   {pool.get(xb2, y0), pool.get(xd, y0), pool.get(xf, y0 + wf), pool.get(xb2 + wf, y0 + wf),
                    pool.get(xm + hw + wf, yt), pool.get(xm + hw, yt)},
                   20, 0, 34);
        add_region(section, "Downstream shell",
                   {pool.get(xb2 + wf, y0 + wf), pool.get(xf, y0 + wf), pool.get(xc, yc), pool.get(xs2, yc),
                    pool.get(xm + hw, yt), pool.get(xm + hw + wf, yt)},
                   21, 0, 36);
        add_region(section, "Crest fill",
                   {pool.get(xm - hw, yt), pool.get(xm + hw, yt), pool.get(xs2, yc), pool.get(xs1, yc)}, 20, 5, 32);
        // The core's base corners are where shell, core and filter meet on the foundation. The
        // checks above place them between 0 and xd, in this order.
        breaks.push_back(xb1);
        breaks.push_back(xb2);
        if (R > 0) {
            // Control points of a quadratic curve: the reservoir level on the core's upstream
            // side, a point on its downstream side at three quarters of that height, and the inner
            // corner of the blanket's top. Above ground, R = 8 in the example with a filter of 1
            // gives (31.25, 8), (35.25, 6) and (37.75, 1).
            const double P0x = xb1 + sc * R, P1x = xb2 - 0.75 * R * sc;
            const double P0y = y0 + R, P1y = y0 + 0.75 * R, P2x = xb2 + wf, P2y = y0 + wf;
            line.emplace_back(xL, y0 + R);
            // Seven points from t = 0 to 1, both ends included. The curve is pulled towards the
            // middle control point without reaching it: at t = 0.5 the example gives x = 34.875
            // and a height of 5.25.
            for (int k = 0; k <= 6; ++k) {
                const double t = k / 6.0;
                const double u = 1.0 - t;
                line.emplace_back(u * u * P0x + 2 * t * u * P1x + t * t * P2x,
                                  u * u * P0y + 2 * t * u * P1y + t * t * P2y);
            }
            // From the core the water follows the blanket's top to the slope and then the slope
            // down to the toe. Upstream it stays level from the model's edge to the core, as the
            // shell gets no point of its own.
            line.emplace_back(xf, y0 + wf);
            line.emplace_back(xd, y0);
        }
    }

    // Assembled from left to right: model edge, upstream toe, the body's break points, downstream
    // toe, model edge. Each point where the dam's regions meet the ground thus becomes a corner of
    // the first foundation layer.
    std::vector<std::pair<double, double>> top{{xL, y0}, {0, y0}};
    for (const double x : breaks)
        top.emplace_back(x, y0);
    top.emplace_back(xd, y0);
    top.emplace_back(xR, y0);
    add_plain_layers(section, pool, top, xL, xR, y0, D, p.n_layers, 19, 20, 26);

    // An empty reservoir leaves the section without a water line, as both branches above skip
    // theirs as well.
    if (R > 0) {
        line.emplace_back(xR, y0);
        // No point of the line stands above the dam's outer surface.
        for (auto &[x, y] : line) {
            // Points at or left of the upstream toe are left alone, because the reservoir does
            // stand above the ground there. Beyond the downstream toe the line already lies at
            // ground level.
            if (!(x > 0 && x <= xd))
                continue;
            // The dam's outer level at x: the crest between the shoulders, a slope on either side.
            // For the dam of height 10 above, x = 24 on the upstream side gives 24 / 3 = 8, and x
            // = 46 gives (56 - 46) / 2 = 5.
            double surface = yc;
            if (x == xd)
                surface = y0;
            else if (x < xu)
                surface = y0 + x / su;
            else if (x > xc)
                surface = y0 + (xd - x) / sd;
            y = std::min(y, surface);
        }
        // Stored only after the trimming, since the local list is given up by the move.
        section.water_line = std::move(line);
    }

    section.points = pool.points();
    section.x_left = xL;
    section.x_right = xR;
    section.y_base = y0 - D;
    section.y_toe = y0;
    section.y_crest = yc;
    // Both sides slope here, so all four marks differ and lie in increasing order from the
    // upstream toe to the downstream toe.
    section.x_left_toe = 0;
    section.x_left_crest = xu;
    section.x_right_crest = xc;
    section.x_right_toe = xd;
    return section;
}

} // namespace slope_stability
