// The river-bank generators and the pieces they share. x grows towards the river on the right;
// x = 0 is the crest edge or the pile line at the crest.
#include "engine/bank_water.h"
#include "engine/format.h"
#include "engine/templates.h"
#include "engine/templates_internal.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace slope_stability {

namespace template_detail {

namespace {

// Strength shared by all layers that add_bank_foundation builds, whatever their number.
// generate_river_bank lays its own layers and passes the same 18, 10 and 26 as literals, so a
// change here does not reach that template.
constexpr double kFoundationWeight = 18, kFoundationC = 10, kFoundationPhi = 26;

} // namespace

// Shared by the templates for single piles and for rows of slope piles. The prefix names the
// template and the name the pile, so the message tells the user which input to change.
void check_bank_pile(const std::string &prefix, const std::string &name, double length, double shear_capacity,
                     double spacing) {
    // Written as !(v > 0) rather than v <= 0 so that a NaN, which fails every comparison, is
    // refused along with zero and negative values.
    if (!(length > 0) || !(shear_capacity > 0) || !(spacing > 0))
        refuse(prefix + name +
               " needs a positive length, shear capacity and spacing. The spacing is the OUT-OF-PLANE one, along the "
               "bank: the divisor from kN per pile to kN per metre run.");
}

void check_bank_foundation(const std::string &prefix, int n_layers, double depth, double top_layer_depth) {
    if (n_layers < 1)
        refuse(prefix + "at least one foundation layer is required: the surfaces that matter pass below the bed as "
                        "often as through the bank.");
    if (!(depth > 0))
        refuse(prefix + "the foundation needs a positive depth below the bed.");
    // A top depth of zero or less asks for equal layers, and with a single layer the value is not
    // used at all, so neither case is tested. Otherwise something must remain to share out: with
    // depth 8 and 2 layers, a top layer of 8 is refused and one of 5 leaves 3 for the second.
    if (n_layers > 1 && top_layer_depth > 0 && top_layer_depth >= depth - 1e-9)
        refuse(prefix + "the top foundation layer is as deep as the whole foundation, which leaves nothing for the "
                        "layers under it. Make it thinner, or the foundation deeper.");
}

// Returns the number of piles once the group has been found usable. A count of zero returns before
// the other fields are looked at, so a group that was left unfilled passes.
int validate_bank_piles(const BankPileGroup &group, const std::string &name) {
    if (group.count < 0)
        refuse("River bank: a negative number of " + name + " piles is meaningless. Use 0 for none.");
    if (group.count == 0)
        return 0;
    if (!(group.size > 0) || !(group.length > 0) || !(group.spacing > 0))
        refuse("River bank: the " + name +
               " piles need a positive size, length and spacing. The spacing asked for here is the OUT-OF-PLANE one, "
               "along the bank, not the gap between pile lines across the section.");
    // The pitch is the distance between pile lines across the section, so it matters from the
    // second line on. A single line may leave it at 0.
    if (group.count > 1 && !(group.pitch > 0))
        refuse("River bank: more than one " + name +
               " pile was asked for with no pitch between them, which would stack them all on the same line and count "
               "the same pile twice.");
    if (!(group.size < group.spacing))
        refuse("River bank: the " + name +
               " pile spacing must exceed the pile size, or the piles overlap one another "
               "along the bank.");
    if (!(group.shear_capacity > 0))
        refuse("River bank: the " + name +
               " piles were given no shear capacity, which generates piles that resist nothing at all, "
               "indistinguishable on screen from piles the program forgot about. Give a capacity per pile.");
    return group.count;
}

void add_bank_region(GeneratedSection &section, const std::string &name, const std::vector<int> &point_ids,
                     double unit_weight, double c, double phi) {
    add_region(section, name, point_ids, unit_weight, c, phi);
}

// Lays n_layers horizontal strips from y_top down to y_top - depth. The stations are the x
// positions where regions above touch y_top. They become vertices of the first strip's top edge,
// so that it meets its neighbours at shared points. They are taken by value because they are
// sorted here and callers list them in no fixed order.
void add_bank_foundation(GeneratedSection &section, PointPool &pool, std::vector<double> stations, double x_left,
                         double x_right, double y_top, int n_layers, double depth, double top_layer_depth) {
    if (n_layers < 1)
        return;
    std::sort(stations.begin(), stations.end());
    // The first layer may have its own thickness and the rest share what is left equally. With
    // depth 10, 3 layers and a top layer of 4, first is 4 and rest is (10 - 4) / 2 = 3, so the
    // boundaries lie 4, 7 and 10 below y_top. The single-layer case is split off to avoid dividing
    // by zero.
    const double first = n_layers == 1 ? depth : (top_layer_depth > 0 ? top_layer_depth : depth / n_layers);
    const double rest = n_layers == 1 ? 0.0 : (depth - first) / (n_layers - 1);
    for (int k = 1; k <= n_layers; ++k) {
        const double top = k == 1 ? y_top : y_top - first - (k - 2) * rest;
        // A layer's bottom and the next layer's top come from the same expression, so both give
        // the pool identical coordinates. The last bottom is taken straight from depth, which
        // keeps rounding in rest from moving the model's base.
        const double bottom = k == n_layers ? y_top - depth : y_top - first - (k - 1) * rest;
        std::vector<int> ids{pool.get(x_left, top)};
        if (k == 1) {
            for (const double x : stations) {
                // Stations at or beyond the edges are dropped, since the corners there are added
                // anyway and an outside one would make the outline double back.
                if (!(x > x_left && x < x_right))
                    continue;
                const int id = pool.get(x, y_top);
                // Two stations can fall on one pool point, for example when two regions end at the
                // same x. Adding the id once avoids an edge of zero length.
                if (id != ids.back())
                    ids.push_back(id);
            }
        }
        ids.push_back(pool.get(x_right, top));
        ids.push_back(pool.get(x_right, bottom));
        ids.push_back(pool.get(x_left, bottom));
        add_bank_region(section, "Foundation " + std::to_string(k), ids, kFoundationWeight, kFoundationC,
                        kFoundationPhi);
    }
}

void add_bank_pile(GeneratedSection &section, double x, double y_head, double length, double shear_capacity,
                   double spacing) {
    section.reinforcements.push_back(pile_element(x, y_head, length, shear_capacity, spacing));
}

// Places count piles from x_first at equal pitch, all with their heads at the same level y_head.
// Each must stand strictly between x = 0 and x_limit, with its head at or below the ground. The
// ground is a polyline listed from left to right and may contain vertical steps.
void add_slope_piles(GeneratedSection &section, const std::string &prefix, int count, double x_first, double pitch,
                     double y_head, double length, double shear_capacity, double spacing, double x_limit,
                     const std::vector<std::pair<double, double>> &ground) {
    if (count < 0)
        refuse(prefix + "a negative number of slope piles is meaningless. Use 0 for none.");
    if (count == 0)
        return;
    // Comes after the return for zero piles, so the pile's properties may stay unset when no slope
    // piles are wanted.
    check_bank_pile(prefix, "a slope pile", length, shear_capacity, spacing);
    if (count > 1 && !(pitch > 0))
        refuse(prefix + "more than one slope pile with no pitch between them would stack them on one line and count "
                        "the same pile twice.");
    for (int i = 1; i <= count; ++i) {
        const double x = x_first + (i - 1) * pitch;
        if (!(x > 1e-9 && x < x_limit - 1e-9))
            refuse(prefix + "slope pile " + std::to_string(i) +
                   " is not on the face: it has to stand in front of Pile A and short of the front foot of the rock "
                   "toe. Move the first pile, or use fewer, or a smaller pitch.");
        // The last ground level is the fallback when no segment spans x. The segments searched
        // below are open on the left and closed on the right, so a pile exactly at a vertex takes
        // the level of the segment ending there.
        double y_ground = ground.empty() ? 0.0 : ground.back().second;
        for (std::size_t s = 0; s + 1 < ground.size(); ++s) {
            const auto &[xa, ya] = ground[s];
            const auto &[xb, yb] = ground[s + 1];
            // The test xa < xb skips vertical steps, such as the drop at Pile A, which would
            // otherwise divide by zero in the interpolation.
            if (xa < x && xb >= x && xa < xb) {
                // Linear interpolation along the segment. Between (2, 9) and (8, 6), a pile at x =
                // 4 finds the ground at 9 - 3 * 2 / 6 = 8, so a head at 8 is accepted and one at
                // 8.5 is refused.
                y_ground = ya + (yb - ya) * (x - xa) / (xb - xa);
                break;
            }
        }
        if (y_head > y_ground + 1e-9)
            refuse(prefix + "slope pile " + std::to_string(i) +
                   "'s head is above the ground there, so it would stand in the air. Lower the heads, or move the "
                   "piles down the slope.");
        add_bank_pile(section, x, y_head, length, shear_capacity, spacing);
    }
}

// Adds a strip load q that ends at the crest edge x = 0 and reaches width back from it. A zero
// load adds nothing and leaves the width unchecked.
void add_bank_surcharge(GeneratedSection &section, const std::string &prefix, double q, double width, double x_left) {
    if (q < 0)
        refuse(prefix + "a negative surcharge is meaningless. Use 0 for none.");
    if (!(q > 0))
        return;
    if (!(width > 0))
        refuse(prefix + "a surcharge needs a positive width back from the crest.");
    // The strip starts at x = -width, which may coincide with the left edge. With x_left = -10, a
    // width of 10 is accepted and one of 11 is refused.
    if (x_left - 1e-9 > -width)
        refuse(prefix + "the surcharge runs past the model's left edge. Narrow it, or move the edge.");
    section.loads.push_back({-width, 0.0, q});
}

} // namespace template_detail

namespace {

using namespace template_detail;

// Each set is unit weight, c and phi, in the order add_bank_region takes them. The rock and the
// sand have no c and rely on phi alone, while the fill has phi = 0 and relies on c alone.
constexpr double kRockWeight = 20, kRockC = 0, kRockPhi = 40;
constexpr double kExistingWeight = 18, kExistingC = 5, kExistingPhi = 30;
constexpr double kSandWeight = 19, kSandC = 0, kSandPhi = 33;
constexpr double kFillWeight = 16, kFillC = 20, kFillPhi = 0;
constexpr double kGabionWeight = 19, kGabionC = 30, kGabionPhi = 40;

// The tip of every pile lies above the model's bottom.
void check_pile_tips(const std::string &prefix, double y_bottom, std::initializer_list<double> tips) {
    for (const double tip : tips) {
        // A tip level with the bottom is refused as well, and the 1e-9 keeps rounding from letting
        // such a tip through.
        if (y_bottom + 1e-9 >= tip)
            refuse(prefix + "a pile reaches the bottom of the model. Deepen the foundation, or shorten the pile.");
    }
}

// Every bank ends the same way: the pool's points, and a frame whose crest runs from the model's
// left edge to x = 0 and whose toe is where the ground meets the river bed.
void finish_bank(GeneratedSection &section, const PointPool &pool, double x_left, double x_right, double y_base,
                 double y_toe, double y_crest, double x_right_toe) {
    // Regions refer to points by their pool ids, so the points are copied out at the end, once the
    // last region has asked the pool for its corners. A pool.get after this call would hand out an
    // id the section might not hold.
    section.points = pool.points();
    section.x_left = x_left;
    section.x_right = x_right;
    section.y_base = y_base;
    section.y_toe = y_toe;
    section.y_crest = y_crest;
    // The ground behind the crest is level, so the left toe and the left crest both sit on the
    // model's edge and describe no slope on that side.
    section.x_left_toe = x_left;
    section.x_left_crest = x_left;
    section.x_right_crest = 0;
    section.x_right_toe = x_right_toe;
}

} // namespace

// Builds a plain bank with an optional riprap facing, rock toe, cut with sand fill, and scour. All
// corners are worked out first, in closed form. Then combinations that would make an outline fold
// or leave the model are refused, and only after that are the regions emitted. Neighbouring
// regions ask the pool for the same corner coordinates, so an edit to one outline usually needs
// the matching edit in the region next to it.
GeneratedSection generate_river_bank(const RiverBankParams &p) {
    const double H = p.bank_height, n = p.slope, h = p.bed_y, t = p.armour_thickness;
    const double B = p.rock_toe_top_width, P = p.rock_toe_height, n_r = p.rock_toe_slope;
    const double b = p.cut_setback, n_c = p.cut_slope, d_s = p.scour_depth;
    if (!(H > 0))
        refuse("River bank: the bank height must be positive.");
    if (!(n > 0))
        refuse("River bank: the face slope must be positive, as horizontal run per 1 vertical. A vertical bank face "
               "is a wall, and there are templates for those.");
    if (!(t >= 0) || !(t < H))
        refuse("River bank: the armour thickness must be zero or more and less than the bank height. Armour as thick "
               "as the bank is not a facing, it is the bank.");
    if (!(B >= 0) || !(P >= 0) || !(n_r >= 0))
        refuse("River bank: the rock toe cannot have a negative width, height or face slope. Use 0 for the height to "
               "leave it out.");
    if (!(b >= 0) || !(n_c >= 0))
        refuse("River bank: the cut behind the new work cannot have a negative set-back or slope. Use 0 for the "
               "set-back if there is no fill and the facing sits on undisturbed ground.");
    if (!(d_s >= 0))
        refuse("River bank: a negative scour depth would raise the bed. Use 0 for the as-built section.");
    if (p.n_layers < 1)
        refuse("River bank: at least one foundation layer is required: the surfaces that matter pass below the bed as "
               "often as through the bank.");
    // The returned counts are not needed. The groups are checked before the test that refuses
    // piles altogether, so a negative count gets its own message instead of passing as "no piles".
    validate_bank_piles(p.main_piles, "main");
    validate_bank_piles(p.slope_piles, "slope");
    if (!(P < H))
        refuse("River bank: the rock toe is as tall as the bank, which makes it the revetment rather than its toe. "
               "Lower it.");
    // This generator builds the riprap facing only; the record's other facing and its pile groups
    // are never filled by the riprap template.
    if (p.facing_kind != 0)
        refuse("River bank: this template builds a riprap facing only; use the gabion template for a gabion stack.");
    if (p.main_piles.count > 0 || p.slope_piles.count > 0)
        refuse("River bank: the riprap template places no piles; use the river-bank templates on piles for them.");

    const double y_c = h + H;
    const double x_t = n * H;
    // An offset or depth of zero or less selects a default that grows with the bank. For H = 4 the
    // left edge is at -max(15, 12) = -15, and for H = 6 at -18. On the right, H = 6 leaves max(20,
    // 21) = 21 beyond the foot of the face.
    const double x_L = -(p.bank_offset > 0 ? p.bank_offset : std::max(15.0, 3 * H));
    const double x_R = x_t + (p.river_offset > 0 ? p.river_offset : std::max(20.0, 3.5 * H));
    const double D = p.foundation_depth > 0
                         ? p.foundation_depth
                         : std::max({2 + std::max(p.main_piles.length, p.slope_piles.length), 8.0, 1.5 * H});
    const double y_b = h - D;
    // This template needs both a height and a top width to build a toe, so B = 0 leaves it out.
    // The templates on piles accept B = 0 and build a toe with a pointed top.
    const bool rock = P > 0 && B > 0;
    // R is where the bank face reaches the level of the toe's top. From there the toe runs B
    // forward, and both its faces spread downwards at n_r. With n = 2, H = 5, P = 1, B = 1 and n_r
    // = 1.5, the face's foot is at 10, R = 8, the front foot x_F = 10.5 and the back foot x_X =
    // 6.5.
    const double R = x_t - n * P;
    const double x_F = R + B + n_r * P;
    const double x_X = R - n_r * P;
    // A narrow toe can end short of the face's own foot: with n = 2, P = 1, n_r = 1.5 and B = 0.2,
    // x_F lies 0.3 behind x_t. Scour has to start beyond whichever of the two reaches further.
    const double x_W = rock ? std::max(x_t, x_F) : x_t;
    const double y_s = h - d_s;
    // The bed drops by d_s over a length of 2 * d_s, a transition of 2 horizontal to 1 vertical in
    // front of the works.
    const double x_S = x_W + 2 * d_s;
    // Thickness t is measured square to the face, and U is the same thickness measured level. With
    // n = 0.75 and t = 0.4 the root is 1.25 and U is 0.5.
    const double U = t * std::sqrt(1 + n * n);
    // The corner (x_k, y_k) is where the facing's inner edge meets the toe's back face. At a depth
    // z below the toe's top the inner edge is at R + n * z - U and the back face at R - n_r * z,
    // which are equal at z = U / (n + n_r). With t = 0 this gives the toe's top corner R itself.
    const double y_k = h + P - U / (n + n_r);
    const double x_k = x_t - U - (y_k - h) * n;
    // Where the soil or sand ends at bed level: at the toe's back foot if there is a toe,
    // otherwise at the inner foot of the facing, or at the foot of the bare face.
    const double x_I = rock ? x_X : (t > 0 ? x_t - U : x_t);
    const double x_U = t > 0 ? -U : 0.0;
    const bool cut = b > 0;
    // The cut leaves the crest at x = -b and runs down towards the river at n_c, so it reaches the
    // bed at H * n_c - b. With H = 6, n_c = 1 and b = 4 that is x = 2.
    const double x_C = H * n_c - b;

    if (d_s > 0 && !(x_S < x_R))
        refuse("River bank: the scour transition runs past the right-hand edge of the model. Widen river_offset, or "
               "reduce the scour depth.");
    if (rock) {
        if (!(n_r < n))
            refuse("River bank: the rock toe's back face is no steeper than the bank face, so it cannot bite into the "
                   "bank; it would hang in the water instead of being founded against the slope. Steepen the rock "
                   "toe's faces, or flatten the bank's.");
        if (x_X <= x_L + 1e-9)
            refuse("River bank: the rock toe's back face reaches the back of the model. Lower the rock toe, or steepen "
                   "its faces.");
        // If the shared corner lay at or below the bed, the outlines of the facing and the toe
        // would cross the top of the foundation.
        if (t > 0 && y_k <= h + 1e-9)
            refuse("River bank: the rock toe is too short for the facing above it: its back face crosses the facing's "
                   "inner edge below the bed. Raise the rock toe, or thin the facing.");
    }
    if (cut) {
        if (x_C >= x_I - 1e-9)
            refuse("River bank: the cut meets the bed beyond the foot of the facing, so there is no room left for the "
                   "sand fill. Flatten the cut, or set it further back behind the crest.");
        if (-b <= x_L + 1e-9)
            refuse("River bank: the cut reaches the back of the model. Reduce the set-back, or widen bank_offset.");
    }
    // The foundation ends at the right edge; a rock toe reaching past it would stand on nothing.
    if (rock && !(x_F < x_R - 1e-9))
        refuse("River bank: the rock toe runs past the right-hand edge of the model. Narrow its top, or widen "
               "river_offset.");
    // The facing's inner top edge has to stay inside the model, or the soil behind it turns inside out.
    if (t > 0 && -U <= x_L + 1e-9)
        refuse("River bank: the rock facing reaches the back of the model: measured level it is " + format_f(U, 3) +
               " m wide, more than the ground modelled behind the crest. Thin the facing, or widen bank_offset.");
    // The sand's outline runs from the cut's top to the facing's inner top: a cut starting inside
    // the facing would fold it over the facing.
    if (cut && t > 0 && !(b > U))
        refuse("River bank: the cut starts inside the rock facing: its top is no further behind the crest than the "
               "facing is wide (" +
               format_f(U, 3) + " m measured level). Set the cut further back, or thin the facing.");
    // Scour as deep as the top layer would leave that layer nothing under the scoured bed.
    if (d_s > 0 && !(d_s < D / p.n_layers))
        refuse("River bank: the scour reaches the bottom of the top foundation layer (" + format_f(D / p.n_layers, 3) +
               " m below the bed), which would leave that layer no thickness in front of the works. Reduce the scour "
               "depth, or deepen the foundation.");

    GeneratedSection section;
    PointPool pool;
    if (t > 0) {
        // With a toe the facing stops on the toe's top and back face, ending at R and (x_k, y_k).
        // Without one it runs down to the bed, between x_t - U and x_t.
        if (rock)
            add_bank_region(section, "Rock facing",
                            {pool.get(R, h + P), pool.get(0, y_c), pool.get(-U, y_c), pool.get(x_k, y_k)}, kRockWeight,
                            kRockC, kRockPhi);
        else
            add_bank_region(section, "Rock facing",
                            {pool.get(x_t, h), pool.get(0, y_c), pool.get(-U, y_c), pool.get(x_t - U, h)}, kRockWeight,
                            kRockC, kRockPhi);
    }
    if (cut) {
        add_bank_region(section, "Existing soil",
                        {pool.get(x_L, h), pool.get(x_C, h), pool.get(-b, y_c), pool.get(x_L, y_c)}, kExistingWeight,
                        kExistingC, kExistingPhi);
        // The sand fills the space between the cut and the back of the facing. Its front edge
        // bends at (x_k, y_k) when there is a toe, because below that corner it follows the toe's
        // back face instead of the facing.
        std::vector<int> sand{pool.get(x_C, h), pool.get(x_I, h)};
        if (rock)
            sand.push_back(pool.get(x_k, y_k));
        sand.push_back(pool.get(x_U, y_c));
        sand.push_back(pool.get(-b, y_c));
        add_bank_region(section, "Compacted sand", sand, kSandWeight, kSandC, kSandPhi);
    } else {
        std::vector<int> soil{pool.get(x_L, h), pool.get(x_I, h)};
        if (rock)
            soil.push_back(pool.get(x_k, y_k));
        soil.push_back(pool.get(x_U, y_c));
        soil.push_back(pool.get(x_L, y_c));
        add_bank_region(section, "Existing soil", soil, kExistingWeight, kExistingC, kExistingPhi);
    }
    if (rock) {
        std::vector<int> toe{pool.get(x_X, h), pool.get(x_F, h), pool.get(R + B, h + P), pool.get(R, h + P)};
        // Without a facing this corner coincides with R, which is already in the outline, so it is
        // added only when t is positive.
        if (t > 0)
            toe.push_back(pool.get(x_k, y_k));
        add_bank_region(section, "Rock toe", toe, kRockWeight, kRockC, kRockPhi);
    }

    // Collects the bed-level corners of the regions above, which the top foundation layer must
    // also have as vertices. The facing's inner foot counts only without a toe, since with one the
    // facing ends above the bed.
    std::vector<double> stations;
    if (t > 0 && !rock)
        stations.push_back(x_t - U);
    if (cut)
        stations.push_back(x_C);
    if (rock) {
        stations.push_back(x_X);
        stations.push_back(x_F);
    } else {
        stations.push_back(x_t);
    }
    std::sort(stations.begin(), stations.end());
    const int layers = p.n_layers;
    for (int k = 1; k <= layers; ++k) {
        // Layers have equal thickness here. The bottom of layer k and the top of layer k + 1 are
        // the same expression, h - k * D / layers, so their corners match exactly, and the last
        // bottom is y_b itself.
        const double top = h - (k - 1) * D / layers;
        const double bottom = k == layers ? y_b : h - k * D / layers;
        OnceOutline outline(pool);
        if (k == 1) {
            outline.add(x_L, h);
            for (const double x : stations) {
                if (x > x_L && x < x_R)
                    outline.add(x, h);
            }
            if (d_s > 0) {
                // The point where scour starts is usually in the stations already, as x_F or x_t,
                // so this outline can be given the same corner twice. The top then falls to the
                // scoured level and stays there to the right edge. Without scour y_s equals h and
                // the top is level throughout.
                outline.add(x_W, h);
                outline.add(x_S, y_s);
            }
            outline.add(x_R, y_s);
        } else {
            outline.add(x_L, top).add(x_R, top);
        }
        outline.add(x_R, bottom).add(x_L, bottom);
        add_bank_region(section, "Foundation " + std::to_string(k), outline.ids(), 18, 10, 26);
    }

    double y_river = 0, y_bank = 0;
    bool water = false;
    // Levels are heights above the bed, and a bank level of zero follows the river. River 2 with
    // bank 0 puts both at h + 2, while river 2 with bank 3 keeps the bank 1 higher.
    if (p.river_level > 0) {
        y_river = h + p.river_level;
        y_bank = p.bank_water_level > 0 ? h + p.bank_water_level : y_river;
        if (p.bank_water_level > 0 && y_bank < y_river - 1e-9)
            refuse("River bank: the water level in the bank is BELOW the river. That is a rising river filling the "
                   "bank, and the standing water table this template generates cannot represent it: the flow is into "
                   "the bank, not out of it. Leave the bank level at 0 to follow the river, or set it above the river "
                   "for the drawdown case, which is the one that fails banks.");
        water = true;
    } else if (p.bank_water_level > 0) {
        // No water stands above the bed on the river side, but the bank still holds some. River 0
        // with bank 3 gives levels h and h + 3.
        y_river = h + p.river_level;
        y_bank = h + p.bank_water_level;
        water = true;
    }
    if (water) {
        if (y_river > y_c || y_bank > y_c)
            refuse("River bank: a water level above the crest is overtopping, not a slope stability problem. Lower it "
                   "below the bank height.");
        // The face is passed as one straight run from the crest to the bed, n * H long and H high.
        // The toe's level top is not described to it.
        section.water_line = bank_water_line(0, y_c, {{n * H, H, n}}, x_L, x_R, y_bank, y_river);
    }

    // The frame's toe is the foot of the bank face, x_t, even when the rock toe reaches further
    // out. The other three generators use the rock toe's front foot.
    finish_bank(section, pool, x_L, x_R, y_b, h, y_c, x_t);
    return section;
}

// Builds a bank held at the crest by Pile A at x = 0 and Pile B at x = -L. Going towards the
// river, the ground drops by s at Pile A, runs level over a bench of width d, falls at slope n to
// the rock toe's top, crosses that and falls to the bed. The corners are derived and checked
// first, then regions, piles and water are added.
GeneratedSection generate_river_bank_piles(const RiverBankPilesParams &p) {
    const std::string prefix = "River bank (piles A-B): ";
    const double H = p.bank_height, h = p.bed_y, s = p.step_drop, d = p.bench_width, n = p.slope;
    const double t = p.armour_thickness, P = p.rock_toe_height, B = p.rock_toe_top_width, n_r = p.rock_toe_slope;
    const double b = p.cut_setback, n_c = p.cut_slope, K = p.fill_depth, L = p.pile_b_offset;
    const double D = p.foundation_depth;
    if (!(H > 0))
        refuse(prefix + "the bank height must be positive.");
    if (!(n > 0))
        refuse(prefix + "the face slope must be positive, as horizontal run per 1 vertical.");
    if (!(s >= 0) || !(d >= 0))
        refuse(prefix + "the step at Pile A and the bench cannot be negative. Use 0 for none.");
    if (!(t >= 0))
        refuse(prefix + "the rock facing cannot be negative. Use 0 for none.");
    if (!(P > 0) || !(B >= 0) || !(n_r > 0))
        refuse(prefix + "the rock toe needs a positive height and face slope, and a top width of zero or more.");
    if (!(n_r < n))
        refuse(prefix + "the rock toe's back face is no steeper than the bank face, so it cannot bite into the bank. "
                        "Steepen the rock toe's faces, or flatten the bank's.");
    if (!(b > 0) || !(n_c > 0))
        refuse(prefix + "the cut needs a positive set-back behind Pile A and a positive slope.");
    if (!(K >= 0))
        refuse(prefix + "the fill wedge cannot be negative. Use 0 for none.");
    if (!(L > 0))
        refuse(prefix + "Pile B has to stand behind Pile A.");
    check_bank_pile(prefix, "Pile A", p.pile_a_length, p.pile_a_shear_capacity, p.pile_a_spacing);
    check_bank_pile(prefix, "Pile B", p.pile_b_length, p.pile_b_shear_capacity, p.pile_b_spacing);
    check_bank_foundation(prefix, p.n_layers, D, p.top_layer_depth);

    const double y_c = h + H, y_n = y_c - s, y_r = h + P;
    if (y_r >= y_n - 1e-9)
        refuse(prefix + "the rock toe reaches the bench: the face below the bench has to fall to it. Lower the rock "
                        "toe, or the step at Pile A.");
    const double R = d + (y_n - y_r) * n;
    const double x_F = R + B + P * n_r;
    const double x_X = R - P * n_r;
    const double U = t * std::sqrt(1 + n * n);
    // Under the bench the facing is level, and w is its underside. It equals the height of the
    // sloping inner edge at x = d, which lies U / n below the bench. With n = 0.75 and t = 0.4, U
    // is 0.5 and the underside is 0.667 down.
    const double w = t > 0 ? y_n - U / n : y_n;
    // The same intersection as in generate_river_bank, measured from R: the corner lies U / (n +
    // n_r) below the toe's top and n_r times that distance behind R.
    const double y_k = y_r - U / (n + n_r);
    const double x_k = R - n_r * U / (n + n_r);
    // The inner edge has to run from the bench's underside down to the toe's back face in order.
    // The corner must therefore be in front of the bench, and both it and w must be above the bed.
    if (t > 0 && (y_k <= h + 1e-9 || x_k <= d + 1e-9 || w <= h + 1e-9))
        refuse(prefix + "the rock facing does not fit: it is thicker than the room between the bench, the rock toe "
                        "and the bed. Thin it, or raise the bench.");
    const double x_C = H * n_c - b;
    // At a depth z below the crest the cut is at z * n_c - b, and x_K is that position at the
    // wedge's depth. With b = 4, n_c = 1 and K = 2 it is x = -2.
    const double x_K = K * n_c - b;
    if (x_C >= x_X - 1e-9)
        refuse(prefix + "the cut meets the bed beyond the rock toe's back foot, leaving no room for the sand. Steepen "
                        "the cut, or set it further back.");
    // At the level of the facing's underside the cut must still be behind x = 0. Otherwise it
    // would cross the sand's corner at (0, w) and the outline would fold.
    if ((y_c - w) * n_c - b >= -1e-9)
        refuse(prefix + "the cut comes out in front of Pile A, under the bench. Set it further back, or steepen it.");
    if (K > 0) {
        // The wedge is a triangle with corners at the cut's top, Pile B's head and x_K on the cut.
        // It keeps its shape when -b < -L and x_K < -L: b = 4, L = 1 and K = 2 give -4, -1 and -2.
        // Without a wedge, Pile B may stand behind the cut.
        if (-L <= 1e-9 - b)
            refuse(prefix + "the fill wedge runs from the top of the cut forward to Pile B, so Pile B has to stand in "
                            "front of the cut. Move Pile B forward, or the cut back.");
        if (-L - 1e-9 <= x_K || y_c - K <= h + 1e-9)
            refuse(prefix + "the fill wedge is deeper than the cut allows in front of Pile B. Make it shallower.");
    }
    if (!(p.x_left < -std::max(b, L) - 1e-9) || !(p.x_right > x_F + 1e-9))
        refuse(prefix + "the model's edges do not contain the section: the left one has to be behind the cut and "
                        "Pile B, the right one beyond the rock toe.");
    const double y_b = h - D;
    check_pile_tips(prefix, y_b, {y_c - p.pile_a_length, y_c - p.pile_b_length});
    // The tip depends on slope-pile fields that may be unset when there are none. A negative count
    // is skipped here and refused later by add_slope_piles.
    if (p.n_slope_piles > 0)
        check_pile_tips(prefix, y_b, {h + p.slope_pile_head - p.slope_pile_length});

    GeneratedSection section;
    PointPool pool;
    if (t > 0) {
        // With no bench, d = 0 makes the first two corners one and the last two one, which is why
        // this goes through OnceOutline rather than a plain list of ids.
        OnceOutline facing(pool);
        facing.add(0, y_n).add(d, y_n).add(R, y_r).add(x_k, y_k).add(d, w).add(0, w);
        add_bank_region(section, "Rock facing", facing.ids(), kRockWeight, kRockC, kRockPhi);
    }
    std::vector<int> existing{pool.get(p.x_left, h), pool.get(x_C, h)};
    // This point lies on the straight cut and does not change the soil's shape. It is listed
    // because the sand and the fill both have a corner there.
    if (K > 0)
        existing.push_back(pool.get(x_K, y_c - K));
    existing.push_back(pool.get(-b, y_c));
    existing.push_back(pool.get(p.x_left, y_c));
    add_bank_region(section, "Existing soil", existing, kExistingWeight, kExistingC, kExistingPhi);
    OnceOutline sand(pool);
    // Goes from the cut's foot to the toe's back foot, up the back of the toe, under the facing or
    // along the bare face to Pile A, up the step to the crest and back to the cut. With a wedge
    // the way back passes through Pile B's head and x_K, leaving the triangle out.
    sand.add(x_C, h).add(x_X, h);
    if (t > 0)
        sand.add(x_k, y_k).add(d, w).add(0, w);
    else
        sand.add(R, y_r).add(d, y_n);
    sand.add(0, y_n).add(0, y_c);
    if (K > 0)
        sand.add(-L, y_c).add(x_K, y_c - K);
    else
        sand.add(-b, y_c);
    add_bank_region(section, "Compacted sand", sand.ids(), kSandWeight, kSandC, kSandPhi);
    if (K > 0)
        add_bank_region(section, "Fill material", {pool.get(-b, y_c), pool.get(-L, y_c), pool.get(x_K, y_c - K)},
                        kFillWeight, kFillC, kFillPhi);
    OnceOutline toe(pool);
    toe.add(x_X, h).add(x_F, h).add(R + B, y_r).add(R, y_r);
    if (t > 0)
        toe.add(x_k, y_k);
    add_bank_region(section, "Rock toe", toe.ids(), kRockWeight, kRockC, kRockPhi);
    add_bank_foundation(section, pool, {x_C, x_X, x_F}, p.x_left, p.x_right, h, p.n_layers, D, p.top_layer_depth);

    add_bank_pile(section, 0, y_c, p.pile_a_length, p.pile_a_shear_capacity, p.pile_a_spacing);
    add_bank_pile(section, -L, y_c, p.pile_b_length, p.pile_b_shear_capacity, p.pile_b_spacing);
    add_slope_piles(section, prefix, p.n_slope_piles, p.slope_pile_x, p.slope_pile_pitch, h + p.slope_pile_head,
                    p.slope_pile_length, p.slope_pile_shear_capacity, p.slope_pile_spacing, x_F,
                    {{p.x_left, y_c}, {0, y_c}, {0, y_n}, {d, y_n}, {R, y_r}, {R + B, y_r}, {x_F, h}, {p.x_right, h}});

    // The ground in front of Pile A as successive runs of horizontal length, drop and slope,
    // starting at (0, y_n). Level runs have no drop and are left out when their width is zero. The
    // lengths must add up to x_F and the drops to y_n - h, or the water would meet a different
    // face from the one drawn.
    std::vector<WaterFaceRun> runs;
    if (d > 0)
        runs.push_back({d, 0, 0});
    runs.push_back({(y_n - y_r) * n, y_n - y_r, n});
    if (B > 0)
        runs.push_back({B, 0, 0});
    runs.push_back({P * n_r, P, n_r});
    section.water_line =
        bank_template_water(prefix, 0, y_n, runs, p.x_left, p.x_right, h, p.river_level, p.bank_water_level);

    finish_bank(section, pool, p.x_left, p.x_right, y_b, h, y_c, x_F);
    return section;
}

// Builds a bank where the rock toe stands directly against the line of Pile A, with no bench,
// sloping face or facing between. The toe's back rests on the cut, which passes under the pile
// line. An optional Pile C stands in front of Pile A, and a surcharge can act behind the crest.
GeneratedSection generate_river_bank_deck(const RiverBankDeckParams &p) {
    const std::string prefix = "River bank (deck on piles): ";
    const double H = p.bank_height, h = p.bed_y, P = p.rock_toe_height, B = p.rock_toe_top_width;
    const double n_r = p.rock_toe_slope, b = p.cut_setback, n_c = p.cut_slope, K = p.fill_depth;
    const double L = p.pile_b_offset, M = p.pile_c_offset, D = p.foundation_depth;
    if (!(H > 0))
        refuse(prefix + "the bank height must be positive.");
    if (!(P > 0) || !(B >= 0) || !(n_r > 0))
        refuse(prefix + "the rock toe needs a positive height and face slope, and a top width of zero or more.");
    if (P >= H - 1e-9)
        refuse(prefix +
               "the rock toe is as tall as the bank; its top has to be below the crest, where the ground steps "
               "down at Pile A. Lower it.");
    if (!(b > 0) || !(n_c > 0))
        refuse(prefix + "the cut needs a positive set-back behind Pile A and a positive slope.");
    if (!(K >= 0))
        refuse(prefix + "the fill wedge cannot be negative. Use 0 for none.");
    if (!(L > 0))
        refuse(prefix + "Pile B has to stand behind Pile A.");
    if (!(M >= 0))
        refuse(prefix + "Pile C stands in FRONT of Pile A; use 0 for none.");
    check_bank_pile(prefix, "Pile A", p.pile_a_length, p.pile_a_shear_capacity, p.pile_a_spacing);
    check_bank_pile(prefix, "Pile B", p.pile_b_length, p.pile_b_shear_capacity, p.pile_b_spacing);
    if (M > 0)
        check_bank_pile(prefix, "Pile C", p.pile_c_length, p.pile_c_shear_capacity, p.pile_c_spacing);
    check_bank_foundation(prefix, p.n_layers, D, p.top_layer_depth);

    const double y_c = h + H, y_r = h + P;
    const double x_F = B + P * n_r;
    // The height at which the cut passes x = 0. With b = 3 and n_c = 1 it is 3 below the crest, so
    // a bank of H = 6 has G = h + 3, and the toe must be higher than 3 to cover that point. Sand,
    // existing soil and toe all meet at (0, G).
    const double G = y_c - b / n_c;
    if (!(G > h + 1e-9 && G < y_r - 1e-9))
        refuse(prefix + "the cut has to cross the pile line (x = 0) between the bed and the rock toe's top, so that "
                        "the rock toe stands on it. Change its set-back or its slope.");
    const double x_C = H * n_c - b;
    if (x_C >= x_F - 1e-9)
        refuse(prefix + "the cut meets the bed beyond the rock toe's front foot. Steepen it, or set it further back.");
    const double x_K = K * n_c - b;
    if (K > 0) {
        if (-L <= 1e-9 - b)
            refuse(prefix + "the fill wedge runs from the top of the cut forward to Pile B, so Pile B has to stand in "
                            "front of the cut. Move Pile B forward, or the cut back.");
        if (!(x_K < -L - 1e-9) || !(y_c - K > G + 1e-9))
            refuse(prefix + "the fill wedge is deeper than the cut allows in front of Pile B. Make it shallower.");
    }
    // Pile C may stand anywhere from just in front of Pile A to just short of the toe's front
    // foot.
    if (M > 0 && !(x_F > M))
        refuse(prefix + "Pile C stands beyond the rock toe's front foot. Move it back.");
    if (!(p.x_left < -std::max(b, L) - 1e-9) || !(p.x_right > x_F + 1e-9))
        refuse(prefix + "the model's edges do not contain the section: the left one has to be behind the cut and "
                        "Pile B, the right one beyond the rock toe.");
    const double y_b = h - D;
    check_pile_tips(prefix, y_b, {y_c - p.pile_a_length, y_c - p.pile_b_length});
    if (M > 0)
        check_pile_tips(prefix, y_b, {y_c - p.pile_c_length});
    if (p.n_slope_piles > 0)
        check_pile_tips(prefix, y_b, {h + p.slope_pile_head - p.slope_pile_length});

    GeneratedSection section;
    PointPool pool;
    // The point (0, G) lies on the straight cut, but the sand ends there and the toe begins, so
    // the soil needs it as a vertex.
    std::vector<int> existing{pool.get(p.x_left, h), pool.get(x_C, h), pool.get(0, G)};
    if (K > 0)
        existing.push_back(pool.get(x_K, y_c - K));
    existing.push_back(pool.get(-b, y_c));
    existing.push_back(pool.get(p.x_left, y_c));
    add_bank_region(section, "Existing soil", existing, kExistingWeight, kExistingC, kExistingPhi);
    // (0, y_r) lies on the vertical side between G and the crest. It is listed because the toe's
    // top corner touches the sand there.
    std::vector<int> sand{pool.get(0, G), pool.get(0, y_r), pool.get(0, y_c)};
    if (K > 0) {
        sand.push_back(pool.get(-L, y_c));
        sand.push_back(pool.get(x_K, y_c - K));
    } else {
        sand.push_back(pool.get(-b, y_c));
    }
    add_bank_region(section, "Compacted sand", sand, kSandWeight, kSandC, kSandPhi);
    if (K > 0)
        add_bank_region(section, "Fill material", {pool.get(-b, y_c), pool.get(-L, y_c), pool.get(x_K, y_c - K)},
                        kFillWeight, kFillC, kFillPhi);
    OnceOutline toe(pool);
    // The last edge, from (0, G) back to (x_C, h), runs along the cut, so the toe bears on
    // existing soil. With B = 0 the two top corners are the same point.
    toe.add(x_C, h).add(x_F, h).add(B, y_r).add(0, y_r).add(0, G);
    add_bank_region(section, "Rock toe", toe.ids(), kRockWeight, kRockC, kRockPhi);
    add_bank_foundation(section, pool, {x_C, x_F}, p.x_left, p.x_right, h, p.n_layers, D, p.top_layer_depth);

    add_bank_pile(section, 0, y_c, p.pile_a_length, p.pile_a_shear_capacity, p.pile_a_spacing);
    add_bank_pile(section, -L, y_c, p.pile_b_length, p.pile_b_shear_capacity, p.pile_b_spacing);
    if (M > 0)
        add_bank_pile(section, M, y_c, p.pile_c_length, p.pile_c_shear_capacity, p.pile_c_spacing);
    add_slope_piles(section, prefix, p.n_slope_piles, p.slope_pile_x, p.slope_pile_pitch, h + p.slope_pile_head,
                    p.slope_pile_length, p.slope_pile_shear_capacity, p.slope_pile_spacing, x_F,
                    {{p.x_left, y_c}, {0, y_c}, {0, y_r}, {B, y_r}, {x_F, h}, {p.x_right, h}});
    add_bank_surcharge(section, prefix, p.surcharge, p.surcharge_width, p.x_left);

    std::vector<WaterFaceRun> runs;
    if (B > 0)
        runs.push_back({B, 0, 0});
    runs.push_back({P * n_r, P, n_r});
    section.water_line =
        bank_template_water(prefix, 0, y_r, runs, p.x_left, p.x_right, h, p.river_level, p.bank_water_level);

    finish_bank(section, pool, p.x_left, p.x_right, y_b, h, y_c, x_F);
    return section;
}

// Builds a stepped gabion stack with a vertical back at x = 0, standing on a block of soil of
// height e above the bed. The rock toe fills the space in front of that block. Here the crest is
// the top of the stack, so its level follows from the number and height of the courses instead of
// being an input.
GeneratedSection generate_river_bank_gabion(const RiverBankGabionParams &p) {
    const std::string prefix = "River bank (gabion on piles): ";
    const double g = p.bed_y, e = p.gabion_base_height, k_h = p.gabion_course_height;
    const double m = p.gabion_base_width, s = p.gabion_step_back, B = p.rock_toe_top_width, n_r = p.rock_toe_slope;
    const double D = p.foundation_depth;
    const int c = p.gabion_courses;
    if (!(e > 0))
        refuse(prefix + "the gabion stack stands on ground above the bed, with the rock toe in front of it: give that "
                        "ground a positive height.");
    if (c < 1 || !(k_h > 0) || !(m > 0) || !(s >= 0))
        refuse(prefix + "a gabion stack needs at least one course, a positive course height and base width, and a "
                        "set-back of zero or more.");
    // The top course is m - (c - 1) * s wide. With 3 courses, a base of 2 and a set-back of 0.5,
    // that is 1. A set-back of 1 would leave nothing and is refused.
    if ((c - 1) * s >= m - 1e-9)
        refuse(prefix + "the gabion stack sets back further than its base is wide, so the top course would have no "
                        "width. Reduce the set-back, widen the base, or use fewer courses.");
    if (!(B >= 0) || !(n_r > 0))
        refuse(prefix + "the rock toe needs a positive face slope and a top width of zero or more.");
    check_bank_foundation(prefix, p.n_layers, D, p.top_layer_depth);
    const double x_F = m + B + e * n_r;
    if (!(p.x_left < -1e-9) || !(p.x_right > x_F + 1e-9))
        refuse(prefix + "the model's edges do not contain the section: the left one has to be behind the stack, the "
                        "right one beyond the rock toe.");

    const double y_e = g + e;
    const double y_s = y_e + c * k_h;
    GeneratedSection section;
    PointPool pool;
    OnceOutline wall(pool);
    wall.add(0, y_e).add(0, y_s);
    // Walks down the stepped front from the top course, adding each course's upper and lower front
    // corner. With c = 2, m = 2, s = 0.5 and a course height of 1, it visits (1.5, 2), (1.5, 1),
    // (2, 1) and (2, 0) above the base. With s = 0 neighbouring courses share a corner, hence
    // OnceOutline.
    for (int j = c - 1; j >= 0; --j)
        wall.add(m - j * s, y_e + (j + 1) * k_h).add(m - j * s, y_e + j * k_h);
    add_bank_region(section, "Gabion wall", wall.ids(), kGabionWeight, kGabionC, kGabionPhi);
    // The soil runs behind the stack and also under it, ending in a vertical face at x = m between
    // the base and the bed. The toe's back edge is that same face.
    add_bank_region(section, "Existing soil",
                    {pool.get(p.x_left, y_s), pool.get(0, y_s), pool.get(0, y_e), pool.get(m, y_e), pool.get(m, g),
                     pool.get(p.x_left, g)},
                    kExistingWeight, kExistingC, kExistingPhi);
    OnceOutline toe(pool);
    toe.add(m, g).add(x_F, g).add(m + B, y_e).add(m, y_e);
    add_bank_region(section, "Rock toe", toe.ids(), kRockWeight, kRockC, kRockPhi);
    add_bank_foundation(section, pool, {m, x_F}, p.x_left, p.x_right, g, p.n_layers, D, p.top_layer_depth);

    if (p.n_piles < 0)
        refuse(prefix + "a negative number of piles is meaningless. Use 0 for none.");
    if (p.n_piles > 0) {
        check_bank_pile(prefix, "a pile under the gabion stack", p.pile_length, p.pile_shear_capacity, p.pile_spacing);
        if (p.n_piles > 1 && !(p.pile_pitch > 0))
            refuse(prefix + "more than one pile with no pitch between them would stack them on one line and count the "
                            "same pile twice.");
        // All these piles have their heads at the stack's base and share one length, so a single
        // tip check covers the row.
        if ((g - D) + 1e-9 >= y_e - p.pile_length)
            refuse(prefix + "a pile reaches the bottom of the model. Deepen the foundation, or shorten the pile.");
        for (int i = 1; i <= p.n_piles; ++i) {
            const double x = p.pile_x + (i - 1) * p.pile_pitch;
            // Unlike slope piles, these may stand exactly on the limits. With m = 2, a first pile
            // at 0 and a pitch of 1, three piles fit at 0, 1 and 2, and a fourth is refused.
            if (!(x >= -1e-9 && x <= m + 1e-9))
                refuse(prefix + "pile " + std::to_string(i) + " is not under the gabion stack's base (x = 0 to " +
                       format_f(m) + " m). Use fewer piles, a smaller pitch, or move the first one.");
            add_bank_pile(section, x, y_e, p.pile_length, p.pile_shear_capacity, p.pile_spacing);
        }
    }
    add_bank_surcharge(section, prefix, p.surcharge, p.surcharge_width, p.x_left);

    std::vector<WaterFaceRun> runs;
    if (B > 0)
        runs.push_back({B, 0, 0});
    // The water face starts at the front of the stack's base, (m, y_e), so the runs cover just the
    // toe. Their lengths add up to x_F - m and their drop to e.
    runs.push_back({e * n_r, e, n_r});
    section.water_line =
        bank_template_water(prefix, m, y_e, runs, p.x_left, p.x_right, g, p.river_level, p.bank_water_level);

    finish_bank(section, pool, p.x_left, p.x_right, g - D, g, y_s, x_F);
    return section;
}

} // namespace slope_stability
