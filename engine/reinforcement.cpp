/*
 * Turns straight reinforcement elements into forces on the slices of a slip surface. Each element
 * is intersected with the surface, its axial and shear force at each crossing is worked out per
 * metre run, and the results are summed per slice in two separate sets, one mobilised with the
 * F.S. and one fixed. The slices are written only at the very end, from those sums, so an
 * exception on the way leaves them as they were. Sliding is taken to run toward increasing x, so
 * resisting directions point toward decreasing x and resisting moments are positive. The query for
 * anchors that pull along the sliding walks the same crossings with the same force and direction
 * helpers, so both see the same pull.
 */
#include "engine/reinforcement.h"

#include "engine/format.h"

#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace slope_stability {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTiny = 1e-12;      // lengths and parameters below this are zero
constexpr double kSliceSlack = 1e-9; // a crossing this far beyond a slice edge still belongs to it
// A blend at or above this counts as fully along the surface, so rounding just under 1 does not
// switch off the chord directions and the separate vertical and horizontal parts.
constexpr double kUnblended = 0.999999999999;

struct Vec {
    double x = 0.0;
    double y = 0.0;
};

Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
Vec operator*(double s, Vec a) {
    return {s * a.x, s * a.y};
}
double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y;
}
double norm(Vec a) {
    return std::hypot(a.x, a.y);
}

// A slice's span along x. The helpers below rely on the spans standing in slice order from left to
// right, each starting where the one before ends.
struct SliceRange {
    double left = 0.0;
    double right = 0.0;
};

// Per-slice sums of one set of forces (F.S.-dependent or fixed).
struct ForceSums {
    // The magnitude is the plain sum of force sizes, not the length of the summed vector. The
    // vertical and horizontal sums take only the forces add_force is told to count there, so they
    // can be smaller than fx and fy.
    std::vector<double> fx, fy, moment, magnitude, vertical, horizontal;
    explicit ForceSums(std::size_t n) : fx(n), fy(n), moment(n), magnitude(n), vertical(n), horizontal(n) {}
};

// A force direction with the point it acts at.
struct Action {
    Vec direction;
    Vec point;
};

// The first match wins, so a point on a shared edge belongs to the slice on its left: with spans 0
// to 2 and 2 to 4, x = 2 gives slice 0. Returns -1 when x lies in no slice, and callers must test
// for that before indexing.
int slice_at(const std::vector<SliceRange> &ranges, double x) {
    for (std::size_t k = 0; k < ranges.size(); ++k)
        if (x >= ranges[k].left - kSliceSlack && x <= ranges[k].right + kSliceSlack)
            return static_cast<int>(k);
    return -1;
}

// Moment per unit force about the axis, positive when it resists.
double resisting_moment(const SlipShape &shape, Vec d, Vec q) {
    // The cross product of arm and direction with its sign turned. With the axis at (0, 10), a
    // unit force (-1, 0) at (0, 0) gives +10, since it pulls against sliding toward increasing x.
    return -((q.x - shape.axis_x) * d.y - (q.y - shape.axis_y) * d.x);
}

// Falls back to the horizontal when the shape gives no tangent. The sign is turned so that x is
// not negative; an exactly vertical tangent keeps the sign it came with.
Vec tangent_toward_increasing_x(const SlipShape &shape, Vec p) {
    Vec t{1.0, 0.0};
    if (shape.tangent) {
        const auto pair = shape.tangent(p.x, p.y);
        t = {pair.first, pair.second};
    }
    if (t.x < 0.0)
        t = -1.0 * t;
    return t;
}

// Height of the lower arc at x. With the axis at (0, 10) and radius 5, x = 3 gives 10 - 4 = 6.
// Beyond the radius the axis height is returned, which keeps the square root from producing a NaN
// at a slice edge that rounding put just outside the circle.
double circle_y(const SlipShape &shape, double radius, double x) {
    const double radicand = radius * radius - (x - shape.axis_x) * (x - shape.axis_x);
    return radicand < 0.0 ? shape.axis_y : shape.axis_y - std::sqrt(radicand);
}

// The direction along the slip surface against the sliding (toward decreasing x), acting at P,
// or along the chord of a circular slice, acting at the chord's midpoint.
Action along_surface(const SlipShape &shape, const Slice &slice, const SliceRange &range, Vec p) {
    Action action{-1.0 * tangent_toward_increasing_x(shape, p), p};
    if (!slice.circular)
        return action;
    // Without a positive R the distance from the crossing to the axis serves as the radius, so the
    // chord still passes close to the crossing.
    const double radius = shape.R > 0.0 ? shape.R : norm(p - Vec{shape.axis_x, shape.axis_y});
    const Vec left{range.left, circle_y(shape, radius, range.left)};
    const Vec right{range.right, circle_y(shape, radius, range.right)};
    Vec chord = right - left;
    const double length = norm(chord);
    // A chord this short has no usable direction, and dividing by its length would blow up, so the
    // tangent at P stands.
    if (length < kTiny)
        return action;
    chord = (1.0 / length) * chord;
    if (chord.x > 0.0)
        chord = -1.0 * chord;
    return {chord, 0.5 * (left + right)};
}

// True when shear capacity is the only strength among these fields. element_crossings then
// intersects the element with the slice chords, as it does for piles.
bool is_shear_only(const Reinforcement &e) {
    return e.shear_capacity > 0.0 && e.capacity <= 0.0 && e.bond_stress <= 0.0 && e.tendon_area * e.tendon_fy <= 0.0 &&
           e.tendon_capacity <= 0.0;
}

// Crossings of the element with the chords of the slices: what a pile actually meets on a
// circle cut into straight-based slices.
std::vector<double> chord_crossings(const Reinforcement &e, const SlipShape &shape,
                                    const std::vector<SliceRange> &ranges) {
    std::vector<Vec> chain;
    // One point per left edge plus the last right edge makes a connected chain of chords, which
    // holds only for adjoining spans in order. There must be at least one span, as ranges.back()
    // is read; callers return early when there are no slices.
    for (const SliceRange &r : ranges)
        chain.push_back({r.left, circle_y(shape, shape.R, r.left)});
    chain.push_back({ranges.back().right, circle_y(shape, shape.R, ranges.back().right)});
    std::vector<double> ts;
    const double dx = e.x2 - e.x1, dy = e.y2 - e.y1;
    for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
        const Vec p = chain[k], q = chain[k + 1];
        const double den = dx * (q.y - p.y) - dy * (q.x - p.x);
        // The determinant is the cross product of element and chord; near zero they are parallel
        // and have no single meeting point.
        if (std::fabs(den) < 1e-18)
            continue;
        // t runs along the element and u along the chord, and both must lie within 0 to 1. An
        // element from (1, 5) to (1, -5) and a chord from (0, 0) to (2, 2) give den = 20, t = 0.4
        // and u = 0.5, which is the point (1, 1).
        const double t = ((q.y - p.y) * (p.x - e.x1) - (q.x - p.x) * (p.y - e.y1)) / den;
        const double u = ((p.x - e.x1) * dy - (p.y - e.y1) * dx) / den;
        if (t < -kTiny || t > 1.0 + kTiny || u < -kTiny || u > 1.0 + kTiny)
            continue;
        // An element through a corner of the chain meets both neighbouring chords at the same t.
        // Listing it twice would add its force twice.
        bool listed = false;
        for (double seen : ts)
            listed = listed || std::fabs(seen - t) < 1e-9;
        if (!listed)
            ts.push_back(t);
    }
    return ts;
}

// Length of element beyond the crossing at t, outside the mass, up to the next crossing or the end.
double available_length(const Reinforcement &e, const SlipShape &shape, const std::vector<double> &ts, double t) {
    // The bonded length behind the surface, found by testing which side of the crossing is
    // outside. For a 10 m element crossing at t = 0.6 with end 2 outside this is 4 m, or 3 m when
    // another crossing lies at 0.9. Without an inside test, or when neither side tests outside, it
    // is 0.
    const double length = std::hypot(e.x2 - e.x1, e.y2 - e.y1);
    if (length < kTiny || !shape.inside)
        return 0.0;
    auto outside = [&](double s) { return !shape.inside(e.x1 + s * (e.x2 - e.x1), e.y1 + s * (e.y2 - e.y1)); };
    // A step in the element's parameter, not in metres. It moves the test point off the surface,
    // where inside and outside are undecided, and keeps the crossing itself from being taken as
    // the next one.
    constexpr double probe = 0.0001;
    if (t + probe <= 1.0 && outside(t + probe)) {
        double next = 1.0;
        for (double s : ts)
            if (s > t + probe)
                next = std::min(next, s);
        return std::max(0.0, (next - t) * length);
    }
    // The other direction, toward end 1, is tried only when the side toward end 2 did not test
    // outside; the length then runs back to the nearest earlier crossing or to end 1.
    if ((t + probe > 1.0 || t - probe >= 0.0) && outside(t - probe)) {
        double previous = 0.0;
        for (double s : ts)
            if (s < t - probe)
                previous = std::max(previous, s);
        return std::max(0.0, (t - previous) * length);
    }
    return 0.0;
}

// Caps a bond force by the tendon. Force and cap are both divided by the spacing before they are
// compared, so both are per metre run: 300 against a cap of 200 at 2 m spacing becomes 150 against
// 100 and gives 100. A cap of zero or less sets no limit.
double tendon_limited(double t, const Reinforcement &e) {
    const double steel = e.tendon_area * e.tendon_fy;
    double cap = steel > 0.0 ? steel : e.tendon_capacity;
    if (e.anchor_spacing > 1e-9) {
        t /= e.anchor_spacing;
        cap /= e.anchor_spacing;
    }
    if (cap > 0.0)
        t = t <= 0.0 ? cap : std::min(t, cap);
    return t;
}

// Gives the axial force per metre run at one crossing, by the element's capacity mode. Only the
// bond modes set bonded_available, which add_axial needs to decide whether the force can be
// spread; the other modes leave it 0.
double axial_force(const Reinforcement &e, const SlipShape &shape, const GeometryEngine *engine,
                   const std::vector<double> &ts, double t, Vec p, double &bonded_available) {
    bonded_available = 0.0;
    switch (e.capacity_mode) {
    case capacity_bond:
    case capacity_bond_strip: {
        const double la = available_length(e, shape, ts, t);
        // The full length beyond the crossing is reported, before the bond length limit below
        // shortens the part that counts for the force.
        bonded_available = la;
        const double lb = e.bond_length > 0.0 ? std::min(e.bond_length, la) : la;
        if (e.capacity_mode == capacity_bond) {
            const double factor = e.bond_factor > 0.0 ? e.bond_factor : 1.0;
            // Grout perimeter times length times stress: a diameter of 0.1, 5 m of bond and a
            // stress of 100 give about 157 before the tendon limit.
            return tendon_limited(kPi * e.bond_diameter * lb * e.bond_stress * factor, e);
        }
        // A strip is reckoned per metre run already, so neither the grout diameter nor the bond
        // factor enters.
        return tendon_limited(lb * e.bond_stress, e);
    }
    case capacity_pile_shear: {
        // One pile's capacity shared over its spacing, then reduced: 300 at 3 m gives 100, and a
        // reduction of 1.25 brings it to 80. A spacing of zero or less reads as 1, and a reduction
        // that small is passed over, so neither can divide by zero.
        double force = e.pile_shear_capacity / (e.pile_spacing > 1e-9 ? e.pile_spacing : 1.0);
        if (e.shear_reduction > 1e-9)
            force /= e.shear_reduction;
        return force;
    }
    case capacity_ito_matsui: {
        const double d1 = e.pile_spacing > 1e-9 ? e.pile_spacing : 1.0;
        // Depth of the crossing below the ground, which is the length of pile the moving soil
        // pushes on. It stays 0, and the force with it, when no engine is given.
        double h = 0.0;
        if (engine) {
            try {
                h = engine->ground_elevation(p.x) - p.y;
            } catch (const std::logic_error &) {
                h = 0.0; // no ground above the crossing: no pile in the mass
            } catch (const std::runtime_error &) {
                h = 0.0; // no ground above the crossing: no pile in the mass
            }
        }
        // Written as a negated comparison so that a NaN depth also ends here with no force.
        if (!(h > 0.0))
            return 0.0;
        const double p0 = ito_matsui_pressure(0.0, d1, e.ito_D2, e.ito_c, e.ito_phi_deg, e.ito_gamma);
        const double ph = ito_matsui_pressure(h, d1, e.ito_D2, e.ito_c, e.ito_phi_deg, e.ito_gamma);
        // The pressure is linear in depth, so the mean of its top and bottom values times the
        // depth is the exact total on one pile; dividing by the spacing makes it per metre run.
        // Pressures of 10 and 50 over 4 m at a 2 m spacing give 60.
        double force = 0.5 * (p0 + ph) * h / d1;
        if (!(force > 0.0))
            return 0.0;
        // The soil cannot push harder than the pile can carry in shear. A pile shear capacity of
        // zero or less means none was given, and the soil force stands alone.
        if (e.pile_shear_capacity > 0.0) {
            double cap = e.pile_shear_capacity / d1;
            if (e.shear_reduction > 1e-9)
                cap /= e.shear_reduction;
            if (cap > 0.0)
                force = std::min(cap, force);
        }
        return force;
    }
    default:
        return e.capacity;
    }
}

// The end of the element inside the mass: the one not called outside, else the one nearer the axis.
Vec inside_end(const Reinforcement &e, const SlipShape &shape, double t) {
    const Vec end1{e.x1, e.y1}, end2{e.x2, e.y2};
    const std::optional<bool> end1_outside = end1_is_outside_at(e, shape, t);
    if (end1_outside)
        return *end1_outside ? end2 : end1;
    const Vec axis{shape.axis_x, shape.axis_y};
    return norm(end1 - axis) <= norm(end2 - axis) ? end1 : end2;
}

// The mirror of inside_end, with the same tests in the same order. When both ends are equally far
// from the axis this picks end 2 and inside_end picks end 1, so the two never name the same end.
Vec outside_end(const Reinforcement &e, const SlipShape &shape, double t) {
    const Vec end1{e.x1, e.y1}, end2{e.x2, e.y2};
    const std::optional<bool> end1_outside = end1_is_outside_at(e, shape, t);
    if (end1_outside)
        return *end1_outside ? end1 : end2;
    const Vec axis{shape.axis_x, shape.axis_y};
    return norm(end1 - axis) > norm(end2 - axis) ? end1 : end2;
}

// Every force reaches the sums through here, so the vector parts, moment and magnitude of a slice
// stay in step. The caller passes the moment per unit force because it may act at another point
// than the crossing.
void add_force(ForceSums &sums, std::size_t k, double force, Vec d, double moment_per_unit, bool along_surface_parts) {
    sums.fx[k] += force * d.x;
    sums.fy[k] += force * d.y;
    sums.moment[k] += force * moment_per_unit;
    sums.magnitude[k] += force;
    if (along_surface_parts) {
        sums.vertical[k] += force * d.y;
        sums.horizontal[k] += force * d.x;
    }
}

} // namespace

std::optional<bool> end1_is_outside_at(const Reinforcement &element, const SlipShape &shape, double t) {
    if (!shape.inside)
        return std::nullopt;
    // The test points are held within the element, so a crossing at an end is judged at the end
    // itself on that side.
    const double tm = std::max(t - 1e-6, 0.0);
    const double tp = std::min(t + 1e-6, 1.0);
    const double dx = element.x2 - element.x1, dy = element.y2 - element.y1;
    const bool inside_m = shape.inside(element.x1 + tm * dx, element.y1 + tm * dy);
    const bool inside_p = shape.inside(element.x1 + tp * dx, element.y1 + tp * dy);
    // The surface is not really passed here, as when the element only grazes it, so neither end
    // can be called outside and callers fall back to the distance from the axis.
    if (inside_m == inside_p)
        return std::nullopt;
    // The side just before t leads back to end 1, so if that side is inside, end 1 counts as
    // inside. This is judged at this crossing only; an element that crosses more than once can get
    // a different answer at each.
    return !inside_m;
}

void require_usable_reinforcements(const std::vector<Reinforcement> &reinforcements) {
    struct Field {
        const char *name;
        double Reinforcement::*member;
    };
    // Holds every double member of Reinforcement. A numeric field added to the struct must be
    // added here too, or a NaN in it goes unnoticed. The names appear in the message the user
    // reads.
    static const Field fields[] = {
        {"first end x", &Reinforcement::x1},
        {"first end y", &Reinforcement::y1},
        {"second end x", &Reinforcement::x2},
        {"second end y", &Reinforcement::y2},
        {"capacity", &Reinforcement::capacity},
        {"grout diameter", &Reinforcement::bond_diameter},
        {"bond stress", &Reinforcement::bond_stress},
        {"tendon area", &Reinforcement::tendon_area},
        {"tendon yield stress", &Reinforcement::tendon_fy},
        {"tendon capacity", &Reinforcement::tendon_capacity},
        {"spacing", &Reinforcement::anchor_spacing},
        {"bond length", &Reinforcement::bond_length},
        {"shear capacity", &Reinforcement::shear_capacity},
        {"shear reduction factor", &Reinforcement::shear_reduction},
        {"shear direction", &Reinforcement::shear_direction_blend},
        {"bond factor", &Reinforcement::bond_factor},
        {"pile shear capacity", &Reinforcement::pile_shear_capacity},
        {"pile spacing D1", &Reinforcement::pile_spacing},
        {"clear gap D2", &Reinforcement::ito_D2},
        {"Ito-Matsui cohesion", &Reinforcement::ito_c},
        {"Ito-Matsui friction angle", &Reinforcement::ito_phi_deg},
        {"Ito-Matsui unit weight", &Reinforcement::ito_gamma},
    };
    for (std::size_t i = 0; i < reinforcements.size(); ++i) {
        const Reinforcement &e = reinforcements[i];
        const std::string which = "Reinforcement " + std::to_string(i + 1);
        // A value that is no number would otherwise read as no force at all, or as a spacing of 1.
        for (const Field &field : fields) {
            // Checked whatever the element's type and mode, so a value that is not finite is
            // refused even in a field the chosen mode does not use.
            if (!std::isfinite(e.*field.member))
                throw InputRefusal(which + " has a " + field.name + " of " + format_g(e.*field.member) +
                                   ", which is not a finite number; the analysis cannot take the element with it.");
        }
        if (e.capacity_mode != capacity_ito_matsui)
            continue;
        // The spacing the force is worked out with (Ito-Matsui's D1).
        const double d1 = e.pile_spacing > 1e-9 ? e.pile_spacing : 1.0;
        // The negated form would refuse a NaN too. The pressure formula divides by D2 and takes
        // the logarithm or a power of D1 / D2, so zero cannot pass.
        if (!(e.ito_D2 > 0.0))
            throw InputRefusal(which + ", a pile row by Ito-Matsui, has a clear gap D2 between its piles of " +
                               format_g(e.ito_D2) +
                               " m: the gap must be greater than zero, since piles that touch would give an "
                               "infinite soil limit. Enter the spacing D1 less the pile diameter.");
        // Compared with the spacing after its fallback: a spacing of 0 counts as 1, so a gap of
        // 1.2 is then refused. A gap equal to D1 passes and gives zero pressure.
        if (e.ito_D2 > d1)
            throw InputRefusal(which + ", a pile row by Ito-Matsui, has a clear gap D2 of " + format_g(e.ito_D2) +
                               " m, more than its pile spacing D1 of " + format_g(d1) +
                               " m: the gap is D1 less the pile diameter, so it cannot exceed D1.");
    }
}

double ito_matsui_pressure(double z, double D1, double D2, double c, double phi_deg, double gamma) {
    if (!(D2 > 0.0))
        throw InputRefusal("ito_matsui_pressure: the clear gap D2 must be greater than zero (piles touching would give "
                           "an infinite soil limit).");
    if (D2 > D1)
        throw InputRefusal("ito_matsui_pressure: the clear gap D2 cannot exceed the pile spacing D1 (D2 is D1 minus "
                           "the pile diameter).");
    // With no friction the general form below divides by zero, as both tan_phi and a vanish, so
    // the limiting form is used. With c = 10, D1 = 2, D2 = 1, gamma = 20 and z = 1 it gives about
    // 29.9 from cohesion plus 20 from depth.
    if (phi_deg < 1e-9) {
        const double tan_pi_8 = 0.41421356237309503;
        return c * (D1 * (3.0 * std::log(D1 / D2) + ((D1 - D2) / D2) * tan_pi_8) - 2.0 * (D1 - D2)) +
               gamma * z * (D1 - D2);
    }
    const double phi = phi_deg * kPi / 180.0;
    const double tan_phi = std::tan(phi);
    // The passive earth pressure coefficient. At 30 degrees it is 3, which makes a = 3, and with
    // D1 / D2 = 2 the power p is 8.
    const double n_phi = std::pow(std::tan(kPi / 4.0 + phi / 2.0), 2);
    const double sqrt_n = std::sqrt(n_phi);
    const double a = sqrt_n * tan_phi + n_phi - 1.0;
    const double p = std::pow(D1 / D2, a);
    const double e = std::exp(((D1 - D2) / D2) * n_phi * tan_phi * std::tan(kPi / 8.0 + phi / 4.0));
    const double b = 2.0 * tan_phi + 2.0 * sqrt_n + 1.0 / sqrt_n;
    // Depth enters only through the last term, and linearly; axial_force relies on this when it
    // averages the top and bottom pressures.
    return c * D1 * p * ((e - 2.0 * sqrt_n * tan_phi - 1.0) / (n_phi * tan_phi) + b / a) -
           c * (D1 * b / a - 2.0 * D2 / sqrt_n) + (gamma * z / n_phi) * (D1 * p * e - D2);
}

namespace {

// Each slice's span along x, from its weight arm about the shape's axis.
std::vector<SliceRange> slice_ranges(const std::vector<Slice> &slices, const SlipShape &shape) {
    std::vector<SliceRange> ranges(slices.size());
    for (std::size_t k = 0; k < slices.size(); ++k) {
        // The weight arm is the axis x less the slice's middle x. With the axis at 20, an arm of 5
        // and a width of 2, the slice runs from 14 to 16. Slices cut about another axis would land
        // in the wrong place.
        const double mid = shape.axis_x - slices[k].weight_arm;
        ranges[k] = {mid - slices[k].width / 2.0, mid + slices[k].width / 2.0};
    }
    return ranges;
}

// Where along the element (0 at end 1, 1 at end 2) it crosses the slip surface.
std::vector<double> element_crossings(const Reinforcement &e, const SlipShape &shape,
                                      const std::vector<SliceRange> &ranges, bool circle) {
    std::vector<double> ts;
    if (shape.crossings)
        ts = shape.crossings(e.x1, e.y1, e.x2, e.y2);
    // On a circle, piles and shear-only elements take their crossings with the straight slice
    // bases in place of those with the arc. Other elements keep the shape's own crossings.
    if ((e.type == reinforcement_pile || is_shear_only(e)) && circle)
        ts = chord_crossings(e, shape, ranges);
    return ts;
}

// The axial pull's line of action at a crossing, or nothing when it has no direction (the crossing is
// then skipped, shear included). An anchor pulls toward its outside end whatever its angle to the
// surface: a part of the pull along the sliding acts as it is, through its moment and components, so
// the F.S. follows the anchor's angle smoothly instead of losing the whole pull past a right angle.
std::optional<Action> pull_action(const Reinforcement &e, const SlipShape &shape, const Slice &slice,
                                  const SliceRange &range, double t, Vec p) {
    if (e.type == reinforcement_anchor) {
        // Measured from the crossing to the outside end, so the pull follows the element's axis. A
        // crossing at that very end leaves no length and no direction.
        Vec d = outside_end(e, shape, t) - p;
        const double length = norm(d);
        if (length < kTiny)
            return std::nullopt;
        return Action{(1.0 / length) * d, p};
    }
    const Action pull = along_surface(shape, slice, range, p);
    if (norm(pull.direction) < kTiny)
        return std::nullopt;
    return pull;
}

// Adds the axial force at crossing slice `sj`; a bond-limited force may be spread over the slices its
// bonded part passes through, in proportion to the length in each.
void add_axial(ForceSums &sums, const Reinforcement &e, const SlipShape &shape, const std::vector<SliceRange> &ranges,
               std::size_t sj, double t, Vec p, double axial, double bonded_available, const Action &pull) {
    // Only a fixed pile's force is also counted in the separate vertical and horizontal sums;
    // F.S.-dependent elements and anchors reach the slice through the resultant alone.
    const bool pile_parts = !e.fos_dependent && e.type == reinforcement_pile;
    const double m = resisting_moment(shape, pull.direction, pull.point);
    const bool bond_mode = e.capacity_mode == capacity_bond || e.capacity_mode == capacity_bond_strip;
    if (bond_mode && e.distribute_pullout && bonded_available > 1e-9) {
        const Vec in_end = inside_end(e, shape, t);
        const Vec part = in_end - p;
        // An inside part that is almost vertical has no width to share out, and the point on it is
        // found by dividing by part.x. The whole force then goes to the crossing slice below.
        if (norm(part) > kTiny && std::fabs(part.x) > kTiny) {
            const double lo = std::min(p.x, in_end.x), hi = std::max(p.x, in_end.x);
            const double span = hi - lo;
            double taken = 0.0;
            for (std::size_t k = 0; k < ranges.size(); ++k) {
                const double overlap = std::min(hi, ranges[k].right) - std::max(lo, ranges[k].left);
                if (!(overlap > 0.0))
                    continue;
                // The part is straight, so shares by width equal shares by length. A force of 100
                // over x from 10 to 20, with slices 8 to 14 and 14 to 20, splits into 40 and 60.
                const double share = axial * overlap / span;
                const double x_mid = std::max(lo, ranges[k].left) + overlap / 2.0;
                // The point on the element above the middle of the overlap. The direction stays
                // that of the pull at the crossing; only the moment arm changes from slice to
                // slice.
                const Vec q = p + ((x_mid - p.x) / part.x) * part;
                add_force(sums, k, share, pull.direction, resisting_moment(shape, pull.direction, q), pile_parts);
                taken += share;
            }
            // Where the inside part runs past the slices, some of the force finds none. It goes to
            // the crossing slice so that the total stays equal to the axial force; the tolerance
            // keeps rounding remains from being added.
            const double rest = axial - taken;
            if (rest > (axial > 1.0 ? kTiny * axial : kTiny))
                add_force(sums, sj, rest, pull.direction, m, pile_parts);
            return;
        }
    }
    add_force(sums, sj, axial, pull.direction, m, pile_parts);
}

// Shear capacity per unit width of slope after spacing and reduction.
double shear_per_width(const Reinforcement &e) {
    double shear = e.shear_capacity;
    if (e.anchor_spacing > 1e-9)
        shear /= e.anchor_spacing;
    if (e.shear_reduction > 1e-9)
        shear /= e.shear_reduction;
    return shear;
}

// The blend between the element's axis (0) and the surface (1); out-of-range values mean the surface.
double shear_blend(const Reinforcement &e) {
    const double blend = e.shear_direction_blend;
    return (blend < 0.0 || blend > 1.0) ? 1.0 : blend;
}

// The shear's direction: the surface direction turned toward the element's axis by the blend.
Vec blended_shear_direction(const Reinforcement &e, Vec surface, double blend, bool unblended) {
    const Vec end1{e.x1, e.y1}, end2{e.x2, e.y2};
    const double element_length = norm(end2 - end1);
    if (unblended || !(element_length > kTiny))
        return surface;
    Vec axis = (1.0 / element_length) * (end2 - end1);
    // The axis has no sense of its own, so it is turned to the surface direction's side. The blend
    // then never has to turn through more than a right angle.
    if (dot(axis, surface) < 0.0)
        axis = -1.0 * axis;
    const double theta_a = std::atan2(axis.y, axis.x);
    double delta = std::atan2(surface.y, surface.x) - theta_a;
    // Angles from atan2 jump at 180 degrees. From an axis at -170 to a surface at 170 the raw
    // difference is 340, which becomes -20, so a blend of 0.5 lands on 180 rather than on the
    // opposite side.
    while (delta > kPi)
        delta -= 2.0 * kPi;
    while (delta < -kPi)
        delta += 2.0 * kPi;
    return {std::cos(theta_a + blend * delta), std::sin(theta_a + blend * delta)};
}

// Adds the shear at crossing slice `sj`, or spreads it in 64 equal pieces along the element's inside part.
void add_shear(ForceSums &sums, const Reinforcement &e, const SlipShape &shape, const std::vector<Slice> &slices,
               const std::vector<SliceRange> &ranges, std::size_t sj, double t, Vec p, double shear) {
    const Action base = along_surface(shape, slices[sj], ranges[sj], p);
    const double blend = shear_blend(e);
    const bool unblended = blend >= kUnblended;
    const Vec s = blended_shear_direction(e, base.direction, blend, unblended);
    // The separate vertical and horizontal sums take a shear only when it is fixed and lies fully
    // along the surface.
    const bool shear_parts = !e.fos_dependent && unblended;

    bool shared = false;
    if (e.spread_shear) {
        const Vec in_end = inside_end(e, shape, t);
        if (norm(in_end - p) > 1e-9) {
            const double piece = shear / 64.0;
            for (int i = 0; i < 64; ++i) {
                // Each piece acts at the middle of its stretch, the first at 1/128 of the way from
                // the crossing to the inside end.
                const Vec q = p + ((i + 0.5) / 64.0) * (in_end - p);
                const int k = slice_at(ranges, q.x);
                if (k < 0)
                    continue;
                const std::size_t sk = static_cast<std::size_t>(k);
                shared = true;
                // An unblended shear on a circle follows each slice's own chord.
                const Action at =
                    (unblended && slices[sk].circular) ? along_surface(shape, slices[sk], ranges[sk], q) : Action{s, q};
                add_force(sums, sk, piece, at.direction, resisting_moment(shape, at.direction, at.point), shear_parts);
            }
        }
    }
    // Reached when spreading is off, the inside end coincides with the crossing, or no piece fell
    // within a slice; the shear then acts whole at the crossing slice.
    if (!shared) {
        // Along a circular slice the unblended shear acts at the chord's midpoint, to match the
        // chord direction in s; a blended one acts at the crossing.
        const Vec point = (unblended && slices[sj].circular) ? base.point : p;
        add_force(sums, sj, shear, s, resisting_moment(shape, s, point), shear_parts);
    }
}

// Calls visit(crossings, t, point, slice) at each place, in order along the element, where it crosses the slip
// surface within a slice; visit returns false to stop.
template <typename Visit>
void for_each_crossing(const Reinforcement &e, const SlipShape &shape, const std::vector<SliceRange> &ranges,
                       bool circle, Visit visit) {
    const Vec end1{e.x1, e.y1}, end2{e.x2, e.y2};
    const std::vector<double> ts = element_crossings(e, shape, ranges, circle);
    for (double t : ts) {
        const Vec p = end1 + t * (end2 - end1);
        const int j = slice_at(ranges, p.x);
        // Crossings beyond the slices are passed over, but visit still receives the full list,
        // because available_length must stop at those crossings too.
        if (j >= 0 && !visit(ts, t, p, static_cast<std::size_t>(j)))
            return;
    }
}

// Adds one element's axial and shear forces at each place it crosses the slip surface.
void add_element(ForceSums &sums, const Reinforcement &e, const SlipShape &shape, const GeometryEngine *engine,
                 const std::vector<Slice> &slices, const std::vector<SliceRange> &ranges, bool circle) {
    for_each_crossing(e, shape, ranges, circle,
                      [&](const std::vector<double> &ts, double t, const Vec &p, std::size_t sj) {
                          double bonded_available = 0.0;
                          const double axial = axial_force(e, shape, engine, ts, t, p, bonded_available);
                          const std::optional<Action> pull = pull_action(e, shape, slices[sj], ranges[sj], t, p);
                          if (!pull)
                              return true;
                          // Axial force and shear are added independently, so an element with no
                          // axial strength still brings its shear. Negative results add nothing.
                          if (axial > 0.0)
                              add_axial(sums, e, shape, ranges, sj, t, p, axial, bonded_available, *pull);
                          const double shear = shear_per_width(e);
                          if (shear > 0.0)
                              add_shear(sums, e, shape, slices, ranges, sj, t, p, shear);
                          return true;
                      });
}

// Stores each slice's summed resultant: force, angle and moment arm, F.S.-dependent and fixed apart.
void store_resultants(std::vector<Slice> &slices, const ForceSums &fos, const ForceSums &fixed) {
    for (std::size_t k = 0; k < slices.size(); ++k) {
        Slice &slice = slices[k];
        // The length of the vector sum, so opposing forces in one slice cancel. When they cancel
        // to nearly nothing the slice's fields are left untouched, which also avoids dividing the
        // moment by zero.
        const double fos_size = std::hypot(fos.fx[k], fos.fy[k]);
        if (fos.magnitude[k] > 0.0 && fos_size >= kTiny) {
            slice.reinforcement_fos_force = fos_size;
            slice.reinforcement_fos_angle = std::atan2(fos.fy[k], fos.fx[k]);
            // The arm is chosen so that force times arm gives back the summed moment: forces (3,
            // 0) and (0, 4) with a total moment of 20 store a force of 5 and an arm of 4.
            slice.reinforcement_fos_arm = fos.moment[k] / fos_size;
        }
        const double fixed_size = std::hypot(fixed.fx[k], fixed.fy[k]);
        if (fixed.magnitude[k] > 0.0 && fixed_size >= kTiny) {
            slice.reinforcement_force = fixed_size;
            slice.reinforcement_angle = std::atan2(fixed.fy[k], fixed.fx[k]);
            slice.reinforcement_arm = fixed.moment[k] / fixed_size;
            // These parts are already contained in the fixed resultant stored above; they repeat
            // its along-surface share and are not a further force.
            slice.extra_vertical_force = fixed.vertical[k];
            slice.extra_horizontal_force = fixed.horizontal[k];
        }
    }
}

} // namespace

void apply_reinforcements(std::vector<Slice> &slices, const std::vector<Reinforcement> &reinforcements,
                          const SlipShape &shape, const GeometryEngine *engine) {
    // Refused whatever this surface crosses: a search that skipped only the surfaces through an unusable element
    // would report a critical surface chosen around it.
    require_usable_reinforcements(reinforcements);
    if (slices.empty())
        return;
    const std::vector<SliceRange> ranges = slice_ranges(slices, shape);
    ForceSums fos(slices.size()), fixed(slices.size());
    // The first slice stands for all of them in deciding whether the surface is a circle cut into
    // chords.
    const bool circle = shape.R > 0.0 && slices.front().circular;
    // Each element feeds exactly one of the two sums, so no force is counted both as mobilised and
    // as fixed.
    for (const Reinforcement &e : reinforcements)
        add_element(e.fos_dependent ? fos : fixed, e, shape, engine, slices, ranges, circle);
    store_resultants(slices, fos, fixed);
}

// Does not run require_usable_reinforcements itself, so the elements should have passed it first.
// The positions returned count from 0 and rise, while the refusal messages count from 1.
std::vector<std::size_t> fixed_anchors_pulling_along_sliding(const std::vector<Slice> &slices,
                                                             const std::vector<Reinforcement> &reinforcements,
                                                             const SlipShape &shape, const GeometryEngine *engine) {
    std::vector<std::size_t> found;
    if (slices.empty())
        return found;
    const std::vector<SliceRange> ranges = slice_ranges(slices, shape);
    const bool circle = shape.R > 0.0 && slices.front().circular;
    for (std::size_t k = 0; k < reinforcements.size(); ++k) {
        const Reinforcement &e = reinforcements[k];
        if (e.type != reinforcement_anchor || e.fos_dependent)
            continue;
        for_each_crossing(e, shape, ranges, circle,
                          [&](const std::vector<double> &ts, double t, const Vec &p, std::size_t sj) {
                              double bonded_available = 0.0;
                              // An anchor with no axial force at this crossing drives nothing, so
                              // the walk goes on to its next crossing.
                              if (!(axial_force(e, shape, engine, ts, t, p, bonded_available) > 0.0))
                                  return true;
                              const std::optional<Action> pull = pull_action(e, shape, slices[sj], ranges[sj], t, p);
                              // The slices slide toward increasing x: the rule the piles' direction rests on.
                              if (pull && dot(tangent_toward_increasing_x(shape, p), pull->direction) > 1e-9) {
                                  found.push_back(k);
                                  // One such crossing is enough; stopping here keeps each anchor
                                  // from being listed twice.
                                  return false;
                              }
                              return true;
                          });
    }
    return found;
}

void apply_reinforcements(std::vector<Slice> &slices, const std::vector<Reinforcement> &reinforcements, double xc,
                          double yc, double R, const GeometryEngine *engine) {
    apply_reinforcements(slices, reinforcements, circular_shape(xc, yc, R), engine);
}

} // namespace slope_stability
