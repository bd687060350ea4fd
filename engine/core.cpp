#include "engine/core.h"

#include "engine/core_internal.h"
#include "engine/format.h"
#include "engine/gle_fast.h"
#include "engine/gle_reference.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace slope_stability {
namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

void require_slice_count(int n) {
    if (n > slice_and_walk_limit)
        throw InputRefusal("The slip surface is to be cut into " + format_g(n, 10) + " slices, more than the " +
                           format_g(slice_and_walk_limit) + " one surface may have.");
}

void Slice::fill_b_from_beta() {
    width = base_length * std::cos(alpha);
}

const char *gle_refusal_name(GLERefusal refusal) {
    switch (refusal) {
    case GLERefusal::NoBracket:
        return "NoBracket";
    case GLERefusal::NoEvaluation:
        return "NoEvaluation";
    case GLERefusal::NoVerifiedRoot:
        return "NoVerifiedRoot";
    case GLERefusal::Inadmissible:
        return "Inadmissible";
    case GLERefusal::NetDriving:
        return "NetDriving";
    case GLERefusal::Resistance:
        return "Resistance";
    case GLERefusal::NegligibleDriving:
        return "NegligibleDriving";
    case GLERefusal::StartDependent:
        return "StartDependent";
    }
    return "?";
}

double f_constant(double) {
    return 1.0;
}

double f_half_sine(double x) {
    return std::sin(kPi * x);
}

double f_trapezoidal(double x, double w) {
    if (x < w)
        return x / w;
    if (x > 1.0 - w)
        return (1.0 - x) / w;
    return 1.0;
}

double live_load_force_for_slice(const std::vector<LiveLoad> &loads, double x1, double x2) {
    const double lo = std::min(x1, x2);
    const double hi = std::max(x1, x2);
    double total = 0.0;
    for (const LiveLoad &load : loads) {
        const double a = std::min(load.x_start, load.x_end);
        const double b = std::max(load.x_start, load.x_end);
        const double overlap = std::min(b, hi) - std::max(a, lo);
        if (b > a && overlap > 0.0)
            total += load.q * overlap;
    }
    return total;
}

// ---- Per-slice terms ----

SliceTerms slice_terms(const Slice &s, double kh, double kv) {
    RepeatedAngles angles;
    return slice_terms(s, kh, kv, angles);
}

SliceTerms slice_terms(const Slice &s, double kh, double kv, RepeatedAngles &angles) {
    SliceTerms t;
    slice_terms_into(t, s, kh, kv, angles);
    return t;
}

void throw_m_alpha_near_zero() {
    throw EvaluationFailure("m_alpha denominator ~ 0: slice base too steep for this F (cos alpha + sin alpha tan phi "
                            "/ F vanishes, and the iteration cannot converge here; see Whitman and Bailey 1967)");
}

double normal_force(const SliceTerms &t, double F, double X_left, double X_right, double m_alpha_floor) {
    const double m_alpha = m_alpha_at(t, 1.0 / F, m_alpha_floor);
    return (t.vertical + (X_right - X_left) - t.cohesion_pore / F) / m_alpha;
}

double compute_N(const Slice &slice, double F, double X_left, double X_right, double kh, double kv,
                 double m_alpha_floor) {
    return normal_force(slice_terms(slice, kh, kv), F, X_left, X_right, m_alpha_floor);
}

std::pair<double, double> seismic_forces(const Slice &slice, double kh, double kv) {
    return {kh * slice.weight, kv * slice.weight};
}

double force_scale(const std::vector<Slice> &slices) {
    return force_scale(slices, slice_trig_for(slices));
}

double force_scale(const std::vector<Slice> &slices, const SliceTerms *trig) {
    double scale = 0.0;
    for (std::size_t i = 0; i < slices.size(); ++i)
        scale += std::fabs(slices[i].weight * (trig ? trig[i].sin_a : std::sin(slices[i].alpha)));
    return scale;
}

double moment_scale(const std::vector<Slice> &slices) {
    double scale = 0.0;
    for (const Slice &s : slices)
        scale += std::fabs(s.weight * s.weight_arm);
    return scale;
}

bool all_circular(const std::vector<Slice> &slices) {
    return std::all_of(slices.begin(), slices.end(), [](const Slice &s) { return s.circular; });
}

// ---- Refusals ----

void require_circular(const std::vector<Slice> &slices, const char *method_words) {
    if (all_circular(slices))
        return;
    throw InputRefusal(std::string(method_words) +
                       " is only defined for a circular slip surface. Its factor of safety comes from "
                       "moment equilibrium alone, so it depends on which point the moments are taken "
                       "about, and a non-circular surface has no natural one. Use Morgenstern-Price, "
                       "Spencer or Janbu, which do not.");
}

namespace {

// A double is finite exactly when its exponent bits are not all ones, that is when (bits & exponent) + one unit of
// the exponent does not reach the sign bit. The fields from the weight to the reinforcement arm lie in a row, and
// so do the two extra forces: the check is a few integer operations over each, without a branch per field, which
// the compiler may take two or four to a register; every solve and every trial circle pays it for each slice.
constexpr std::size_t kRowFields = 26;
static_assert(offsetof(Slice, reinforcement_arm) == offsetof(Slice, weight) + (kRowFields - 1) * sizeof(double),
              "the fields from weight to reinforcement_arm lie in a row");
static_assert(offsetof(Slice, extra_horizontal_force) == offsetof(Slice, extra_vertical_force) + sizeof(double),
              "the extra forces lie in a row");

bool every_field_finite(const Slice &s) {
    std::uint64_t bits[kRowFields + 2];
    std::memcpy(bits, &s.weight, kRowFields * sizeof(double));
    std::memcpy(bits + kRowFields, &s.extra_vertical_force, 2 * sizeof(double));
    constexpr std::uint64_t exponent = 0x7ff0000000000000ULL;
    constexpr std::uint64_t exponent_unit = 0x0010000000000000ULL;
    std::uint64_t reached = 0;
    for (const std::uint64_t b : bits)
        reached |= (b & exponent) + exponent_unit;
    return (reached >> 63) == 0;
}

} // namespace

const std::array<SliceField, kSliceFieldCount> &slice_fields() {
    static const std::array<SliceField, kSliceFieldCount> fields = {{
        {"weight", &Slice::weight},
        {"base angle", &Slice::alpha},
        {"base length", &Slice::base_length},
        {"cohesion", &Slice::cohesion},
        {"friction angle", &Slice::phi},
        {"pore pressure", &Slice::pore_pressure},
        {"shear arm", &Slice::shear_arm},
        {"weight arm", &Slice::weight_arm},
        {"normal arm", &Slice::normal_arm},
        {"width", &Slice::width},
        {"half height", &Slice::half_height},
        {"surface load", &Slice::surface_load},
        {"load angle", &Slice::load_angle},
        {"load arm", &Slice::load_arm},
        {"crack water force", &Slice::crack_water_force},
        {"crack water arm", &Slice::crack_water_arm},
        {"ponded load", &Slice::ponded_load},
        {"ponded water moment", &Slice::ponded_moment},
        {"ponded water thrust", &Slice::ponded_thrust},
        {"step water force", &Slice::step_water_force},
        {"reinforcement force (with the F.S.)", &Slice::reinforcement_fos_force},
        {"reinforcement angle (with the F.S.)", &Slice::reinforcement_fos_angle},
        {"reinforcement arm (with the F.S.)", &Slice::reinforcement_fos_arm},
        {"reinforcement force", &Slice::reinforcement_force},
        {"reinforcement angle", &Slice::reinforcement_angle},
        {"reinforcement arm", &Slice::reinforcement_arm},
        {"extra vertical force", &Slice::extra_vertical_force},
        {"extra horizontal force", &Slice::extra_horizontal_force},
    }};
    return fields;
}

std::pair<const char *, double> non_finite_field(const Slice &slice) {
    if (every_field_finite(slice))
        return {nullptr, 0.0};
    for (const auto &[name, field] : slice_fields()) {
        if (!std::isfinite(slice.*field))
            return {name, slice.*field};
    }
    return {nullptr, 0.0};
}

void require_finite_input(const std::vector<Slice> &slices, double kh, double kv, const char *what) {
    for (const auto &[name, value] : {std::pair<const char *, double>{"kh", kh}, {"kv", kv}}) {
        if (!std::isfinite(value))
            throw InputRefusal("The seismic coefficient " + std::string(name) + " of " + format_g(value) +
                               " is not a finite number: " + std::string(what) + " cannot be evaluated with it.");
    }
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const auto [name, value] = non_finite_field(slices[i]);
        if (name)
            throw InputRefusal("Slice " + std::to_string(i + 1) + " of " + std::to_string(slices.size()) + " has a " +
                               name + " of " + format_g(value) +
                               ", which is not a finite number: " + std::string(what) + " cannot be evaluated on it.");
    }
}

namespace {

// Throws GLENoSolution(code) with the sentence write(message) appends, built in one allocation.
template <class Write> [[noreturn]] void throw_written(GLERefusal code, const Write &write) {
    std::string message;
    message.reserve(320);
    write(message);
    throw GLENoSolution(code, message);
}

void append_unusable_fs(std::string &out, double fs, const char *what) {
    out += "A factor of safety of ";
    append_g(out, fs);
    out += " from ";
    out += what;
    out += " is not a finite positive number: no usable factor of safety comes out of these slices.";
}

void append_negligible_fs(std::string &out, double fs, const char *what) {
    out += "negligible resistance: ";
    out += what;
    out += " gives a factor of safety of ";
    append_g(out, fs);
    out += ", below the least of ";
    append_g(out, smallest_usable_fs);
    out += " it answers with; the resistance along this surface vanishes against what drives it, so the surface is "
           "no sliding mechanism the method can judge, and no factor of safety of it means anything.";
}

void append_sign_sentence(std::string &out, const char *what, const char *tag, const Sides &sides) {
    out += tag;
    out += " <= 0: ";
    out += what;
    out += " at lambda = 0 has a driving sum of ";
    append_g(out, sides.driving);
    out += " against a resisting sum of ";
    append_g(out, sides.resisting);
    out += "; this surface is not a sliding mechanism, and no factor of safety of it means anything.";
}

} // namespace

void append_m_alpha_refusal(std::string &out, const char *what, double fs, std::size_t slice, std::size_t count,
                            double m_alpha) {
    out += "m_alpha <= 0: at the factor of safety of ";
    append_g(out, fs);
    out += " that ";
    out += what;
    out += " reaches, slice ";
    out += std::to_string(slice + 1);
    out += " of ";
    out += std::to_string(count);
    out += ", which carries weight, has m_alpha = cos alpha + sin alpha tan phi' / F of ";
    append_g(out, m_alpha);
    out += "; its base normal force has passed through infinity, so this surface is not a sliding mechanism the "
           "method can judge, and no factor of safety of it means anything.";
}

std::optional<std::pair<std::size_t, double>> non_positive_m_alpha(const std::vector<Slice> &slices, double fs) {
    // A slice of no weight (the sliver where a surface leaves the ground) adds nothing whatever its m_alpha.
    const SliceTerms *trig = slice_trig_for(slices);
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const Slice &s = slices[i];
        if (!(s.weight > 0.0))
            continue;
        const double m_alpha = trig ? trig[i].cos_a + trig[i].sin_a * trig[i].tan_phi / fs
                                    : std::cos(s.alpha) + std::sin(s.alpha) * std::tan(s.phi) / fs;
        if (!(m_alpha > 0.0))
            return std::pair<std::size_t, double>{i, m_alpha};
    }
    return std::nullopt;
}

double require_usable_fs(double fs, const char *what) {
    // Sums that overflow give inf or NaN, and a correction or an underflow can leave 0 or less: none of
    // these is a factor of safety, however the sign tests came out.
    if (!(std::isfinite(fs) && fs > 0.0))
        throw_written(GLERefusal::NoEvaluation, [&](std::string &out) { append_unusable_fs(out, fs, what); });
    if (fs < smallest_usable_fs)
        throw_written(GLERefusal::Resistance, [&](std::string &out) { append_negligible_fs(out, fs, what); });
    return fs;
}

void throw_sign_refusal(GLERefusal code, const char *what, const char *tag, const Sides &sides) {
    throw_written(code, [&](std::string &out) { append_sign_sentence(out, what, tag, sides); });
}

namespace {

constexpr double kNegligibleDriving = 1e-4;

} // namespace

std::optional<GLERefusal> sign_refusal(const Sides &sides, double scale, bool require_positive_parts) {
    if (scale > 0.0 && std::fabs(sides.driving) < kNegligibleDriving * scale)
        return GLERefusal::NegligibleDriving;
    if (require_positive_parts) {
        if (!(sides.driving > 0.0))
            return GLERefusal::NetDriving;
        if (!(sides.resisting > 0.0))
            return GLERefusal::Resistance;
    } else if (!(sides.driving * sides.resisting > 0.0)) {
        return GLERefusal::NetDriving;
    }
    return std::nullopt;
}

void append_sign_refusal(std::string &out, GLERefusal code, const char *what, const Sides &sides, double scale) {
    if (code == GLERefusal::NegligibleDriving) {
        out += "negligible driving: ";
        out += what;
        out += " has a driving sum of ";
        append_g(out, sides.driving);
        out += ", ";
        append_g(out, std::fabs(sides.driving) / scale);
        out += " of the scale it is made of (";
        append_g(out, scale);
        out += "), below the floor of ";
        append_g(out, kNegligibleDriving);
        out += "; the mass is balanced about its centre to round-off, and no factor of safety of it means anything.";
        return;
    }
    append_sign_sentence(out, what, code == GLERefusal::Resistance ? "resistance" : "net driving", sides);
}

void refuse_on_sign(const Sides &sides, const char *what, double scale, bool require_positive_parts) {
    const std::optional<GLERefusal> refusal = sign_refusal(sides, scale, require_positive_parts);
    if (!refusal)
        return;
    throw_written(*refusal, [&](std::string &out) { append_sign_refusal(out, *refusal, what, sides, scale); });
}

// ---- The mechanism a factor of safety belongs to ----

std::optional<ReversedDriving> reversed_driving_force(const std::vector<Slice> &slices, double kh, double kv,
                                                      const double *sin_a, const double *cos_a) {
    RepeatedAngles angles;
    double driving = 0.0;
    double effective_weight = 0.0;
    double scale = 0.0;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const Slice &s = slices[i];
        const double sin_alpha = sin_a ? sin_a[i] : std::sin(s.alpha);
        const double cos_alpha = cos_a ? cos_a[i] : std::cos(s.alpha);
        const auto [load_sin, load_cos] = angles.load(s.load_angle);
        const auto [anchor_sin, anchor_cos] = angles.anchor(s.reinforcement_angle);
        // The loads as slice_terms_into holds them, with the water taken as the Ordinary method takes it: the pore
        // force as the weight of the water over the base, u b, acting down, and the ponded water's thrust left out,
        // since in hydrostatic columns the water's horizontal pressures balance one another. Taken with its total
        // loads alone, a face under deep standing water summed the pond's pressure on the face against the soil's
        // weight, and every method refused it as driven the other way.
        const double vertical = s.weight * (1.0 + kv) + s.surface_load * load_sin - s.reinforcement_force * anchor_sin -
                                s.pore_pressure * s.width;
        const double horizontal =
            kh * s.weight - s.surface_load * load_cos + s.crack_water_force + s.reinforcement_force * anchor_cos;
        driving += vertical * sin_alpha + horizontal * cos_alpha;
        effective_weight += vertical;
        scale += std::fabs(s.weight * sin_alpha);
    }
    // A sum that is zero to round-off belongs to a balanced mass, not to one turned the other way.
    if (!(driving < -kNegligibleDriving * scale))
        return std::nullopt;
    return ReversedDriving{driving, effective_weight};
}

void append_reversed_driving(std::string &out, const char *what, const ReversedDriving &reversed) {
    out += "net driving <= 0: ";
    if (!(reversed.effective_weight > 0.0)) {
        // No direction setting helps a mass that the water under it lifts.
        out += "the pore water under this surface bears more than the whole weight on it (its effective weight is ";
        append_g(out, reversed.effective_weight);
        out += " kN/m), so the soil would rise off the slip surface rather than slide down it, and ";
        out += what;
        out += " finds no factor of safety for it.";
        return;
    }
    out += "the net driving force on this surface, ";
    append_g(out, reversed.driving);
    out += ", is not positive for the analysis direction in use: the soil would move the other way, and ";
    out += what;
    out += " finds no factor of safety for it. Check the Analysis direction setting.";
}

GLERefusal MechanismFault::code() const {
    switch (kind) {
    case Kind::reversed:
        return GLERefusal::NetDriving;
    case Kind::negligible:
        return GLERefusal::Resistance;
    case Kind::m_alpha:
        return GLERefusal::NoVerifiedRoot;
    case Kind::unusable:
    case Kind::none:
        break;
    }
    return GLERefusal::NoEvaluation;
}

void MechanismFault::append_sentence(std::string &out, const char *what) const {
    switch (kind) {
    case Kind::reversed:
        append_reversed_driving(out, what, ReversedDriving{driving, effective_weight});
        return;
    case Kind::unusable:
        append_unusable_fs(out, fs, what);
        return;
    case Kind::negligible:
        append_negligible_fs(out, fs, what);
        return;
    case Kind::m_alpha:
        append_m_alpha_refusal(out, what, fs, slice, slice_count, m_alpha);
        return;
    case Kind::none:
        return;
    }
}

MechanismFault mechanism_fault(const std::vector<Slice> &slices, double fs, double kh, double kv,
                               bool divides_by_m_alpha) {
    MechanismFault fault;
    fault.fs = fs;
    // The direction first: on a surface driven the other way even a usable F balances sums of the wrong sign.
    if (const std::optional<ReversedDriving> reversed = reversed_driving_force(slices, kh, kv)) {
        fault.kind = MechanismFault::Kind::reversed;
        fault.driving = reversed->driving;
        fault.effective_weight = reversed->effective_weight;
    } else if (!(std::isfinite(fs) && fs > 0.0)) {
        // Sums that overflow give inf or NaN, and an underflow can leave 0 or less.
        fault.kind = MechanismFault::Kind::unusable;
    } else if (fs < smallest_usable_fs) {
        fault.kind = MechanismFault::Kind::negligible;
    } else if (divides_by_m_alpha) {
        // Where a slice that carries weight has a non-positive m_alpha at F, its base normal force has passed through
        // a pole on the way: the sums balance there by a spurious root, however small or large the F.
        if (const auto found = non_positive_m_alpha(slices, fs)) {
            fault.kind = MechanismFault::Kind::m_alpha;
            fault.slice = found->first;
            fault.slice_count = slices.size();
            fault.m_alpha = found->second;
        }
    }
    return fault;
}

void refuse_without_mechanism(const std::vector<Slice> &slices, double fs, double kh, double kv, const char *what,
                              bool divides_by_m_alpha) {
    const MechanismFault fault = mechanism_fault(slices, fs, kh, kv, divides_by_m_alpha);
    if (fault.kind == MechanismFault::Kind::none)
        return;
    throw_written(fault.code(), [&](std::string &out) { fault.append_sentence(out, what); });
}

// ---- Ordinary method ----

namespace {

// The Ordinary method's sums of a circular set of finite slices, with their sines, cosines and tangents from trig
// where given.
Sides ordinary_sums(const std::vector<Slice> &slices, double kh, double kv, const SliceTerms *trig) {
    Sides sides;
    if (slices.empty())
        return sides;
    double radius_sum = 0.0;
    for (const Slice &s : slices)
        radius_sum += s.shear_arm;
    const double r_mean = radius_sum / static_cast<double>(slices.size());
    RepeatedAngles angles;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const Slice &s = slices[i];
        const double sin_a = trig ? trig[i].sin_a : std::sin(s.alpha);
        const double cos_a = trig ? trig[i].cos_a : std::cos(s.alpha);
        const double tan_phi = trig ? trig[i].tan_phi : angles.tan_phi(s.phi);
        const auto [load_sin, load_cos] = angles.load(s.load_angle);
        const auto [anchor_sin, anchor_cos] = angles.anchor(s.reinforcement_angle);
        const double V = s.weight * (1.0 + kv) + s.surface_load * load_sin - s.reinforcement_force * anchor_sin +
                         s.extra_vertical_force;
        // The pore force is taken as the weight of the water over the base, u b, acting down (u beta cos^2 alpha
        // along the normal): water in hydrostatic columns, whose horizontal pressures balance one another. Ponded
        // water is part of those columns: its weight is in V and in u b alike, and its thrust on the ground balances
        // its pressure on the column's sides, so it presses no slice onto its base. Counted here, a submerged face
        // would seem held by the pond's thrust alone: a face that stands at 0.598 dry, and as well under water, came
        // out at 4756 under 11 m of it.
        const double H = s.surface_load * load_cos + s.crack_water_force + kh * s.weight +
                         s.reinforcement_force * anchor_cos - s.extra_horizontal_force;
        const double effective_normal = V * cos_a - H * sin_a - s.pore_pressure * s.base_length * cos_a * cos_a;
        sides.resisting += (s.cohesion * s.base_length + effective_normal * tan_phi) * s.shear_arm / r_mean;
        const double e = s.shear_arm * cos_a - s.normal_arm * sin_a - s.half_height;
        sides.driving +=
            (s.weight * (1.0 + kv) * s.weight_arm + s.surface_load * s.load_arm + s.ponded_moment + kh * s.weight * e) /
            r_mean;
    }
    for (const Slice &s : slices) {
        if (s.reinforcement_fos_force != 0.0)
            sides.resisting += s.reinforcement_fos_force * s.reinforcement_fos_arm / r_mean;
        if (s.crack_water_force != 0.0)
            sides.driving += s.crack_water_force * s.crack_water_arm / r_mean;
        if (s.reinforcement_force != 0.0)
            sides.driving -= s.reinforcement_force * s.reinforcement_arm / r_mean;
    }
    return sides;
}

// The seed the Ordinary method's sums give, with the force scale of their slices.
double seed_of(const Sides &sides, double scale) {
    if (sign_refusal(sides, scale, true))
        return 1.5;
    const double F = sides.resisting / sides.driving;
    if (std::isfinite(F) && F > 0.05 && F < 50.0)
        return F;
    return 1.5;
}

} // namespace

Sides fellenius_sides(const std::vector<Slice> &slices, double kh, double kv) {
    require_circular(slices, "The Ordinary (Fellenius) method");
    require_finite_input(slices, kh, kv, "the Ordinary (Fellenius) method");
    return ordinary_sums(slices, kh, kv, slice_trig_for(slices));
}

double fellenius_FS(const std::vector<Slice> &slices, double kh, double kv) {
    const Sides sides = fellenius_sides(slices, kh, kv);
    refuse_on_sign(sides, "the Ordinary (Fellenius) method", force_scale(slices), true);
    const double fs = sides.resisting / sides.driving;
    // Its base normal forces divide by nothing, so no m_alpha refuses it; the direction and the floor do.
    refuse_without_mechanism(slices, fs, kh, kv, "the Ordinary (Fellenius) method", false);
    return fs;
}

double ordinary_seed(const std::vector<Slice> &slices, double kh, double kv) {
    // fellenius_FS's answer where it gives one, asked without the exceptions it would throw: a search seeds
    // every non-circular surface here.
    if (!all_circular(slices) || !std::isfinite(kh) || !std::isfinite(kv))
        return 1.5;
    for (const Slice &s : slices)
        if (non_finite_field(s).first)
            return 1.5;
    const SliceTerms *const trig = slice_trig_for(slices);
    return ordinary_seed_checked(slices, kh, kv, trig, force_scale(slices, trig));
}

double ordinary_seed_checked(const std::vector<Slice> &slices, double kh, double kv, const SliceTerms *trig,
                             double scale) {
    return seed_of(ordinary_sums(slices, kh, kv, trig), scale);
}

// ---- Bishop's simplified method ----

BishopSliceTerms bishop_slice_term(const Slice &s, double kh, double kv, double F) {
    BishopSliceTerms t;
    const double sin_a = std::sin(s.alpha);
    const double cos_a = std::cos(s.alpha);
    const double tan_phi = std::tan(s.phi);
    t.vertical_force = s.weight * (1.0 + kv) + s.surface_load * std::sin(s.load_angle) -
                       s.reinforcement_force * std::sin(s.reinforcement_angle);
    t.numerator = s.cohesion * s.width + (t.vertical_force - s.pore_pressure * s.width) * tan_phi;
    t.m_alpha = cos_a + sin_a * tan_phi / F;
    t.resisting_moment = t.numerator * s.shear_arm / t.m_alpha;
    t.reinforcement_fos_moment = s.reinforcement_fos_force * s.reinforcement_fos_arm;
    t.weight_moment = s.weight * (1.0 + kv) * s.weight_arm;
    t.seismic_moment = kh * s.weight * (s.shear_arm * cos_a - s.normal_arm * sin_a - s.half_height);
    t.load_moment = s.surface_load * s.load_arm;
    t.ponded_water_moment = s.ponded_moment;
    t.crack_moment = s.crack_water_force * s.crack_water_arm;
    t.reinforcement_moment = -(s.reinforcement_force * s.reinforcement_arm);
    t.driving_moment = t.weight_moment + t.seismic_moment + t.load_moment + t.ponded_water_moment + t.crack_moment +
                       t.reinforcement_moment;
    return t;
}

namespace {

// Bishop's F-independent terms per slice, column by column, padded to an even count with terms that add 0 (for the
// screen past that count `paired` to whole rows of the widest registers, which it divides but does not add); kept per
// thread so that the trial screen of a search does not allocate for every circle.
struct BishopTerms {
    static constexpr std::size_t row = 8;
    std::vector<double> numerator_R; // (c' b + (W' - u b) tan phi') R
    std::vector<double> cos_a;
    std::vector<double> sin_tan; // sin alpha tan phi'
    std::size_t paired = 0;

    void resize(std::size_t n) {
        const std::size_t even = n + n % 2;
        numerator_R.resize(even);
        cos_a.resize(even);
        sin_tan.resize(even);
        if (even > n) {
            numerator_R[n] = 0.0;
            cos_a[n] = 1.0;
            sin_tan[n] = 0.0;
        }
    }

    // The screen's form, in whole rows.
    void resize_rows(std::size_t n) {
        paired = n + n % 2;
        const std::size_t rows = (paired + row - 1) / row * row;
        numerator_R.resize(rows);
        cos_a.resize(rows);
        sin_tan.resize(rows);
        for (std::size_t i = n; i < rows; ++i) {
            numerator_R[i] = 0.0;
            cos_a[i] = 1.0;
            sin_tan[i] = 0.0;
        }
    }
};

#if defined(__GNUC__)
typedef double Pair __attribute__((vector_size(16)));

Pair load_pair(const double *at) {
    Pair p;
    std::memcpy(&p, at, sizeof p);
    return p;
}

typedef double Values4 __attribute__((vector_size(32)));
typedef double Values8 __attribute__((vector_size(64)));

// The quotients a whole register at a time, added to the pair sum two by two in the order the pairs come: each
// lane's division is the one of two at a time, so the quotients and the sums are too.
template <class Values>
inline __attribute__((always_inline)) double screen_resisting_by(const BishopTerms &terms, double inv_F) {
    constexpr int W = sizeof(Values) / sizeof(double);
    Values inv;
    for (int k = 0; k < W; ++k)
        inv[k] = inv_F;
    const std::size_t n = terms.paired;
    Pair sum = {0.0, 0.0};
    for (std::size_t i = 0; i < n; i += W) {
        Values numerator, cos_a, sin_tan;
        std::memcpy(&numerator, &terms.numerator_R[i], sizeof numerator);
        std::memcpy(&cos_a, &terms.cos_a[i], sizeof cos_a);
        std::memcpy(&sin_tan, &terms.sin_tan[i], sizeof sin_tan);
        const Values q = numerator / (cos_a + sin_tan * inv);
        for (int k = 0; k < W; k += 2) {
            if (i + static_cast<std::size_t>(k) < n)
                sum += Pair{q[k], q[k + 1]};
        }
    }
    return sum[0] + sum[1];
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) double screen_resisting_avx2(const BishopTerms &terms, double inv_F) {
    return screen_resisting_by<Values4>(terms, inv_F);
}

__attribute__((target("avx512f"))) double screen_resisting_avx512(const BishopTerms &terms, double inv_F) {
    return screen_resisting_by<Values8>(terms, inv_F);
}
#endif
#endif

} // namespace

bool wide_divisions_are_slow() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    static const bool slow = __builtin_cpu_is("intel");
    return slow;
#else
    return false;
#endif
}

namespace {

// The screen's resisting sum at 1 / F: one division per slice, the even slices and the odd ones summed apart
// (two at once where the compiler has vectors, the divisions as wide as the machine's registers), which moves F
// by round-off only.
double screen_resisting(const BishopTerms &terms, double inv_F) {
    const std::size_t n = terms.paired;
#if defined(__GNUC__)
#if defined(__x86_64__) || defined(__i386__)
    // Not the 512-bit registers where they divide slowly: the screen's divisions would gain nothing per slice,
    // and the slicing of the next circle would run slower after them.
    static const int width = __builtin_cpu_supports("avx512f") && !wide_divisions_are_slow() ? 8
                             : __builtin_cpu_supports("avx2")                                ? 4
                                                                                             : 2;
    if (width == 8)
        return screen_resisting_avx512(terms, inv_F);
    if (width == 4)
        return screen_resisting_avx2(terms, inv_F);
#endif
    const Pair inv = {inv_F, inv_F};
    Pair sum = {0.0, 0.0};
    for (std::size_t i = 0; i < n; i += 2)
        sum += load_pair(&terms.numerator_R[i]) / (load_pair(&terms.cos_a[i]) + load_pair(&terms.sin_tan[i]) * inv);
    return sum[0] + sum[1];
#else
    double even = 0.0;
    double odd = 0.0;
    for (std::size_t i = 0; i < n; i += 2) {
        even += terms.numerator_R[i] / (terms.cos_a[i] + terms.sin_tan[i] * inv_F);
        odd += terms.numerator_R[i + 1] / (terms.cos_a[i + 1] + terms.sin_tan[i + 1] * inv_F);
    }
    return even + odd;
#endif
}

// Bishop's iteration on slices already known circular and finite, with the sine and cosine of slice i's
// base angle from base_trig(i) and the tangent of its phi' from tan_phi(i); the screen's form sums as
// screen_resisting.
// A refusal goes to refuse(BishopRefusal), which throws it or keeps it; kept, the answer is NaN.
// Bishop's iteration: F, or NaN with the refusal kept in `refused`.
template <bool screen, class BaseTrig, class TanPhi>
double bishop_iterate(const std::vector<Slice> &slices, const BaseTrig &base_trig, const TanPhi &tan_phi_of, double kh,
                      double kv, double F_start, double tolerance, int max_iterations, BishopRefusal &refused) {
    const auto refuse = [&refused](const BishopRefusal &refusal) { refused = refusal; };
    thread_local BishopTerms terms;
    if constexpr (screen)
        terms.resize_rows(slices.size());
    else
        terms.resize(slices.size());
    Sides sides;
    double fos_moment = 0.0;
    double scale = 0.0;
    // A slice's terms, with the downward parts of its load and anchor force given (`anchored` false: known to carry
    // no anchor force).
    const auto add_slice = [&](std::size_t i, double load_down, double anchor_down, bool anchored) {
        const Slice &s = slices[i];
        const auto [sin_a, cos_a] = base_trig(i);
        const double tan_phi = tan_phi_of(i);
        const double vertical = s.weight * (1.0 + kv) + load_down - anchor_down;
        const double numerator = s.cohesion * s.width + (vertical - s.pore_pressure * s.width) * tan_phi;
        terms.numerator_R[i] = numerator * s.shear_arm;
        terms.cos_a[i] = cos_a;
        terms.sin_tan[i] = sin_a * tan_phi;
        if (s.reinforcement_fos_force != 0.0)
            fos_moment += s.reinforcement_fos_force * s.reinforcement_fos_arm;
        const double e = s.shear_arm * cos_a - s.normal_arm * sin_a - s.half_height;
        sides.driving +=
            s.weight * (1.0 + kv) * s.weight_arm + kh * s.weight * e + s.surface_load * s.load_arm + s.ponded_moment;
        if (s.crack_water_force != 0.0)
            sides.driving += s.crack_water_force * s.crack_water_arm;
        if (anchored && s.reinforcement_force != 0.0)
            sides.driving -= s.reinforcement_force * s.reinforcement_arm;
        scale += std::fabs(s.weight * s.weight_arm);
    };
    // Most slices carry no load or reinforcement: a sine is taken only for a force that is there (0 x a finite
    // sine is 0).
    const auto downward = [](double force, double angle) { return force != 0.0 ? force * std::sin(angle) : 0.0; };
    std::size_t i = 0;
    // The screen takes the slices up to the first with a load or an anchor force in a loop that calls nothing: a
    // call (the sine's) would send the sums out to memory and back on every slice.
    if constexpr (screen)
        for (; i < slices.size() && slices[i].surface_load == 0.0 && slices[i].reinforcement_force == 0.0; ++i)
            add_slice(i, 0.0, 0.0, false);
    for (; i < slices.size(); ++i) {
        const Slice &s = slices[i];
        add_slice(i, downward(s.surface_load, s.load_angle), downward(s.reinforcement_force, s.reinforcement_angle),
                  true);
    }
    double F = F_start;
    for (int iteration = 0; iteration < max_iterations; ++iteration) {
        double resisting = 0.0;
        if (screen) {
            resisting = screen_resisting(terms, 1.0 / F);
        } else {
            for (std::size_t i = 0; i < slices.size(); ++i)
                resisting += terms.numerator_R[i] / (terms.cos_a[i] + terms.sin_tan[i] / F);
        }
        // The screen's sums start at +0, so its resisting is never -0 and adding a fos_moment of 0 changes no bit:
        // the add is left off the chain from one F to the next.
        sides.resisting = screen && fos_moment == 0.0 ? resisting : resisting + fos_moment;
        // sign_refusal's tests in line: the call is made only to refuse.
        if ((scale > 0.0 && std::fabs(sides.driving) < kNegligibleDriving * scale) || !(sides.driving > 0.0) ||
            !(sides.resisting > 0.0)) {
            BishopRefusal refusal;
            refusal.reason = BishopRefusal::Reason::sign;
            refusal.code = *sign_refusal(sides, scale, true);
            refusal.sides = sides;
            refusal.scale = scale;
            refuse(refusal);
            return std::numeric_limits<double>::quiet_NaN();
        }
        const double F_new = sides.resisting / sides.driving;
        if (std::fabs(F_new - F) < tolerance) {
            // Sums that overflow give inf or NaN, and an underflow can leave 0: none of these is a factor of safety.
            if (!(std::isfinite(F_new) && F_new > 0.0)) {
                BishopRefusal refusal;
                refusal.reason = BishopRefusal::Reason::unusable;
                refusal.fs = F_new;
                refuse(refusal);
                return std::numeric_limits<double>::quiet_NaN();
            }
            if (F_new < smallest_usable_fs) {
                BishopRefusal refusal;
                refusal.reason = BishopRefusal::Reason::negligible;
                refusal.code = GLERefusal::Resistance;
                refusal.fs = F_new;
                refuse(refusal);
                return std::numeric_limits<double>::quiet_NaN();
            }
            // Where a slice that carries weight has a non-positive m_alpha at the answer, its term has passed through
            // a pole on the way: the sums balance there by a spurious root, however small or large the F.
            for (std::size_t k = 0; k < slices.size(); ++k) {
                const double m_alpha = terms.cos_a[k] + terms.sin_tan[k] / F_new;
                if (slices[k].weight > 0.0 && !(m_alpha > 0.0)) {
                    BishopRefusal refusal;
                    refusal.reason = BishopRefusal::Reason::m_alpha;
                    refusal.code = GLERefusal::NoVerifiedRoot;
                    refusal.fs = F_new;
                    refusal.slice = k;
                    refusal.slice_count = slices.size();
                    refusal.m_alpha = m_alpha;
                    refuse(refusal);
                    return std::numeric_limits<double>::quiet_NaN();
                }
            }
            return F_new;
        }
        F = F_new;
    }
    BishopRefusal refusal;
    refusal.reason = BishopRefusal::Reason::unsettled;
    refuse(refusal);
    return std::numeric_limits<double>::quiet_NaN();
}

// A surface driven against the analysis direction is refused by that cause, in place of an answer or of a refusal
// that only says no root was found (the sign refusals name theirs), as every method refuses it: the trial screen of
// the searches and the method driver alike.
void refuse_reversed_direction(const std::vector<Slice> &slices, double kh, double kv, const double *sin_a,
                               const double *cos_a, BishopRefusal &refusal) {
    using Reason = BishopRefusal::Reason;
    if (refusal.reason != Reason::none && refusal.reason != Reason::unusable && refusal.reason != Reason::m_alpha &&
        refusal.reason != Reason::unsettled)
        return;
    if (const std::optional<ReversedDriving> reversed = reversed_driving_force(slices, kh, kv, sin_a, cos_a)) {
        refusal = BishopRefusal{};
        refusal.reason = Reason::reversed;
        refusal.code = GLERefusal::NetDriving;
        refusal.driving = reversed->driving;
        refusal.effective_weight = reversed->effective_weight;
    }
}

[[noreturn]] void throw_bishop_refusal(const BishopRefusal &refusal) {
    throw_written(refusal.code, [&](std::string &out) { refusal.append_sentence(out); });
}

// The iteration's F, or its refusal thrown.
double fs_or_throw(double fs, const BishopRefusal &refusal) {
    if (refusal.reason != BishopRefusal::Reason::none)
        throw_bishop_refusal(refusal);
    return fs;
}

// Bishop's iteration on the slices with the sines and cosines of their base angles and the tangents of their phi'
// taken from the slices.
double bishop_simplified_iterate(const std::vector<Slice> &slices, double kh, double kv, double F_start,
                                 double tolerance, int max_iterations, BishopRefusal &refusal) {
    const auto base_trig = [&slices](std::size_t i) {
        return std::pair<double, double>{std::sin(slices[i].alpha), std::cos(slices[i].alpha)};
    };
    // Neighbouring slices mostly share a soil: the tangent is taken again only when phi' changes.
    double phi_of_tan = 0.0;
    double tan_of_phi = 0.0;
    const auto tan_phi = [&](std::size_t i) {
        if (slices[i].phi != phi_of_tan) {
            phi_of_tan = slices[i].phi;
            tan_of_phi = std::tan(phi_of_tan);
        }
        return tan_of_phi;
    };
    return bishop_iterate<false>(slices, base_trig, tan_phi, kh, kv, F_start, tolerance, max_iterations, refusal);
}

} // namespace

double bishop_simplified_FS(const std::vector<Slice> &slices, double kh, double kv, double F_start, double tolerance,
                            int max_iterations) {
    BishopRefusal refusal;
    const double fs = bishop_simplified_FS_or_refusal(slices, kh, kv, F_start, tolerance, max_iterations, refusal);
    return fs_or_throw(fs, refusal);
}

double bishop_simplified_FS_or_refusal(const std::vector<Slice> &slices, double kh, double kv, double F_start,
                                       double tolerance, int max_iterations, BishopRefusal &refusal) {
    refusal.reason = BishopRefusal::Reason::none;
    require_circular(slices, "Bishop's simplified method");
    require_finite_input(slices, kh, kv, "Bishop's simplified method");
    const double fs = bishop_simplified_iterate(slices, kh, kv, F_start, tolerance, max_iterations, refusal);
    refuse_reversed_direction(slices, kh, kv, nullptr, nullptr, refusal);
    return refusal.reason == BishopRefusal::Reason::none ? fs : std::numeric_limits<double>::quiet_NaN();
}

double bishop_screen_FS(const std::vector<Slice> &slices, const double *sin_alpha, const double *cos_alpha,
                        const double *tan_phi, double kh, double kv, double F_start, double tolerance,
                        int max_iterations) {
    BishopRefusal refusal;
    const double fs = bishop_screen_FS_or_refusal(slices, sin_alpha, cos_alpha, tan_phi, kh, kv, F_start, tolerance,
                                                  max_iterations, refusal);
    return fs_or_throw(fs, refusal);
}

double bishop_screen_FS_or_refusal(const std::vector<Slice> &slices, const double *sin_alpha, const double *cos_alpha,
                                   const double *tan_phi, double kh, double kv, double F_start, double tolerance,
                                   int max_iterations, BishopRefusal &refusal) {
    refusal.reason = BishopRefusal::Reason::none;
    // The refusals of unusable input are the public method's, sentences and all.
    if (!std::isfinite(kh) || !std::isfinite(kv) || !all_circular(slices))
        return bishop_simplified_FS_or_refusal(slices, kh, kv, F_start, tolerance, max_iterations, refusal);
    const auto base_trig = [sin_alpha, cos_alpha](std::size_t i) {
        return std::pair<double, double>{sin_alpha[i], cos_alpha[i]};
    };
    const auto tan_phi_of = [tan_phi](std::size_t i) { return tan_phi[i]; };
    const double fs =
        bishop_iterate<true>(slices, base_trig, tan_phi_of, kh, kv, F_start, tolerance, max_iterations, refusal);
    refuse_reversed_direction(slices, kh, kv, sin_alpha, cos_alpha, refusal);
    return refusal.reason == BishopRefusal::Reason::none ? fs : std::numeric_limits<double>::quiet_NaN();
}

void BishopRefusal::append_sentence(std::string &out) const {
    switch (reason) {
    case Reason::sign:
        append_sign_refusal(out, code, "Bishop's simplified method", sides, scale);
        return;
    case Reason::unusable:
        append_unusable_fs(out, fs, "Bishop's simplified method");
        return;
    case Reason::negligible:
        append_negligible_fs(out, fs, "Bishop's simplified method");
        return;
    case Reason::unsettled:
        out += "Bishop's iteration did not settle: no usable factor of safety for these slices.";
        return;
    case Reason::m_alpha:
        append_m_alpha_refusal(out, "Bishop's simplified method", fs, slice, slice_count, m_alpha);
        return;
    case Reason::reversed:
        append_reversed_driving(out, "Bishop's simplified method", ReversedDriving{driving, effective_weight});
        return;
    case Reason::none:
        return;
    }
}

// ---- Janbu correction ----

double janbu_correction_factor(const std::vector<Slice> &slices, JanbuSoilType soil_type) {
    if (slices.size() < 2)
        return 1.0;
    // Slices whose middles share one x have no horizontal extent to measure a mass by.
    const auto [narrowest, widest] = std::minmax_element(
        slices.begin(), slices.end(), [](const Slice &a, const Slice &b) { return a.weight_arm < b.weight_arm; });
    if (!(widest->weight_arm > narrowest->weight_arm))
        return 1.0;
    // The base is a chain of straight slice bases. Horizontal positions come from the weight arms (relative to
    // the moment centre, sign reversed); elevations follow the chain down from the first base point, since only
    // depths below the chord matter.
    const Slice &first = slices.front();
    const Slice &last = slices.back();
    const double x_first = -first.weight_arm - first.base_length * std::cos(first.alpha) / 2.0;
    const double x_last = -last.weight_arm + last.base_length * std::cos(last.alpha) / 2.0;
    double drop = 0.0;
    for (const Slice &s : slices)
        drop += s.base_length * std::sin(s.alpha);
    const double dx = x_last - x_first;
    const double dy = -drop;
    const double L = std::hypot(dx, dy);
    if (!(L > 0.0))
        return 1.0;
    // Depth measured square to the chord, positive below it; the deepest point is a base end.
    const auto depth = [&](double x, double y) { return ((x - x_first) * dy - y * dx) / L; };
    double d = 0.0;
    double y = 0.0;
    for (const Slice &s : slices) {
        const double half_run = s.base_length * std::cos(s.alpha) / 2.0;
        d = std::max(d, depth(-s.weight_arm - half_run, y));
        y -= s.base_length * std::sin(s.alpha);
        d = std::max(d, depth(-s.weight_arm + half_run, y));
    }
    double b1 = 0.50;
    if (soil_type == JanbuSoilType::CohesionOnly)
        b1 = 0.69;
    else if (soil_type == JanbuSoilType::FrictionOnly)
        b1 = 0.31;
    // Janbu's chart gives f0 of 1 and more over the d/L it covers; the fitted parabola falls below 1 past
    // d/L = 1/1.4 (and below 0 further on), for deep narrow surfaces off the chart, which the chart does not
    // correct at all.
    const double ratio = d / L;
    return std::max(1.0, 1.0 + b1 * (ratio - 1.4 * ratio * ratio));
}

// ---- Method driver ----

const std::vector<Method> &all_methods() {
    static const std::vector<Method> methods{Method::fellenius, Method::bishop, Method::janbu, Method::spencer,
                                             Method::morgenstern_price};
    return methods;
}

std::string method_to_string(Method method) {
    switch (method) {
    case Method::fellenius:
        return "fellenius";
    case Method::bishop:
        return "bishop";
    case Method::janbu:
        return "janbu";
    case Method::spencer:
        return "spencer";
    case Method::morgenstern_price:
        return "morgenstern_price";
    }
    throw InputRefusal("Unknown Method enum value.");
}

Method method_from_string(const std::string &text) {
    for (Method method : all_methods())
        if (method_to_string(method) == text)
            return method;
    throw InputRefusal("Unknown method: " + text);
}

namespace {

double janbu_uncorrected(const std::vector<Slice> &slices, const AnalyzeOptions &options) {
    const ScratchSlices scratch(slices, f_constant, options.kh, options.kv);
    const PreparedSlices &prepared = scratch.get();
    double F = 0.0;
    try {
        F = solve_F_layered(prepared, 0.0, Mode::force, 1.5, 1e-6, 500, 0.5, IntersliceScheme::SolvedFarShear, 0.0,
                            true);
    } catch (const GLENoSolution &) {
        throw;
    } catch (const EngineFailure &e) {
        throw GLENoSolution(GLERefusal::NoEvaluation,
                            std::string("the force equation has no solution at lambda = 0: ") + e.what());
    }
    const Sides sides =
        equilibrium_sides(prepared, F, 0.0, Mode::force, options.interslice_scheme, nullptr, options.m_alpha_floor);
    refuse_on_sign(sides, "the force equation (Janbu)", force_scale(slices), true);
    // The F whose base normal forces balance the equation, before the correction: a correction that lifts an F under
    // the floor over it, or one at which a slice's m_alpha is not positive, makes no mechanism of it.
    refuse_without_mechanism(slices, F, options.kh, options.kv, "Janbu's simplified method", true);
    return F;
}

} // namespace

namespace {

[[noreturn]] void throw_reversed_driving(const char *words, const ReversedDriving &reversed) {
    std::string message;
    append_reversed_driving(message, words, reversed);
    throw GLENoSolution(GLERefusal::NetDriving, message);
}

// The refusals that only say the search found no root: on a surface driven against the analysis direction they hide
// the cause (most often nothing evaluates at all, since F comes out negative). The sign refusals name theirs.
bool says_no_convergence(GLERefusal code) {
    return code == GLERefusal::NoBracket || code == GLERefusal::NoEvaluation || code == GLERefusal::NoVerifiedRoot ||
           code == GLERefusal::StartDependent;
}

// The method's answer, solve(); on a surface driven against the analysis direction none, and the refusal names that
// cause in place of one that only says no root was found. The sign refusals, which name their cause, stand.
template <class Solve>
auto solve_for_direction(const std::vector<Slice> &slices, const AnalyzeOptions &options, const char *words,
                         const Solve &solve) {
    try {
        auto answer = solve();
        // A root on such a surface balances sums of the wrong sign: it is no factor of safety either.
        if (const std::optional<ReversedDriving> reversed = reversed_driving_force(slices, options.kh, options.kv))
            throw_reversed_driving(words, *reversed);
        return answer;
    } catch (const GLENoSolution &e) {
        if (says_no_convergence(e.refusal))
            if (const std::optional<ReversedDriving> reversed = reversed_driving_force(slices, options.kh, options.kv))
                throw_reversed_driving(words, *reversed);
        throw;
    }
}

// The general limit equilibrium search of the method, refused as solve_for_direction and where the root leaves a slice
// that carries weight with a non-positive m_alpha.
GLESolution gle_solution_for_direction(const std::vector<Slice> &slices, const std::function<double(double)> &f,
                                       const AnalyzeOptions &options, const char *words) {
    return solve_for_direction(slices, options, words, [&] {
        // The plain reference solver stands in for the fast one where asked (the tests run both).
        const auto search = gle_reference_in_use() ? reference_GLE_outcome : search_GLE_outcome;
        const GLESolution solution =
            solution_or_throw(search(slices, f, options.kh, options.kv, -0.3, 0.3, options.lambda_tolerance, 60, true,
                                     options.interslice_scheme, options.m_alpha_floor, nullptr));
        refuse_without_mechanism(slices, solution.fs, options.kh, options.kv, words, true);
        return solution;
    });
}

// The method's result into result, every field set.
void analyze_checked(const std::vector<Slice> &slices, Method method, const AnalyzeOptions &options,
                     MethodResult &result) {
    result.fs = 0.0;
    result.lambda.reset();
    result.janbu_f0.reset();
    result.uncorrected_fs.reset();
    result.note.reset();
    result.refusal.reset();
    switch (method) {
    case Method::fellenius: {
        result.name = "Fellenius (Ordinary)";
        result.fs = fellenius_FS(slices, options.kh, options.kv);
        return;
    }
    case Method::bishop:
        result.name = "Bishop Simplified";
        result.fs = solve_for_direction(slices, options, "Bishop's simplified method", [&] {
            return bishop_simplified_FS(slices, options.kh, options.kv, 1.5, 1e-6, 200);
        });
        return;
    case Method::janbu: {
        const double F = solve_for_direction(slices, options, "Janbu's simplified method",
                                             [&] { return janbu_uncorrected(slices, options); });
        if (options.janbu_corrected) {
            const double f0 = janbu_correction_factor(slices, options.janbu_soil_type);
            result.name = "Janbu Simplified (corrected)";
            result.janbu_f0 = f0;
            result.uncorrected_fs = F;
            result.fs = f0 * F;
        } else {
            result.name = "Janbu Simplified (uncorrected)";
            result.fs = F;
        }
        return;
    }
    case Method::spencer:
    case Method::morgenstern_price: {
        const bool spencer = method == Method::spencer;
        // Held once, so that a solve does not copy a function into a new std::function.
        static const std::function<double(double)> constant(f_constant);
        static const std::function<double(double)> half_sine(f_half_sine);
        const std::function<double(double)> &f =
            spencer ? constant : (options.interslice_function ? options.interslice_function : half_sine);
        // analyze_slope has checked the slices and coefficients, and the range and the steps are within bounds.
        const GLESolution solution = gle_solution_for_direction(
            slices, f, options, spencer ? "Spencer's method" : "the Morgenstern-Price method");
        // Written only where it differs: a search keeps one result for every solve of a surface.
        if (const char *const name = spencer ? "Spencer" : "Morgenstern-Price"; result.name != name)
            result.name = name;
        result.fs = solution.fs;
        result.lambda = solution.lambda;
        return;
    }
    }
    throw InputRefusal("Unknown method.");
}

// The method as the refusal sentences name it; null for a value that is no method.
const char *method_words(Method method) {
    switch (method) {
    case Method::fellenius:
        return "the Ordinary (Fellenius) method";
    case Method::bishop:
        return "Bishop's simplified method";
    case Method::janbu:
        return "Janbu's simplified method";
    case Method::spencer:
        return "Spencer's method";
    case Method::morgenstern_price:
        return "the Morgenstern-Price method";
    }
    return nullptr;
}

} // namespace

void analyze_slope(const std::vector<Slice> &slices, Method method, const AnalyzeOptions &options,
                   MethodResult &result) {
    const char *words = method_words(method);
    if (!words) {
        analyze_checked(slices, method, options, result); // refuses the value
        return;
    }
    for (const auto &[name, value] : {std::pair<const char *, double>{"m_alpha floor", options.m_alpha_floor},
                                      {"lambda tolerance", options.lambda_tolerance}}) {
        if (!std::isfinite(value))
            throw InputRefusal("The " + std::string(name) + " of " + format_g(value) +
                               " is not a finite number: " + words + " cannot be run with it.");
    }
    require_finite_input(slices, options.kh, options.kv, words);
    analyze_checked(slices, method, options, result);
    require_usable_fs(result.fs, words);
}

MethodResult analyze_slope(const std::vector<Slice> &slices, Method method, const AnalyzeOptions &options) {
    MethodResult result;
    analyze_slope(slices, method, options, result);
    return result;
}

namespace {

// The row of a method that refused the slices for a reason other than the lambda search's.
MethodResult unsolved(Method method, const EngineFailure &failure) {
    MethodResult failed;
    failed.name = method_to_string(method) + " (did not converge)";
    failed.fs = std::numeric_limits<double>::quiet_NaN();
    failed.note = failure.what();
    return failed;
}

} // namespace

std::vector<std::pair<Method, MethodResult>> analyze_all_methods(const std::vector<Slice> &slices,
                                                                 const AnalyzeOptions &options) {
    std::vector<std::pair<Method, MethodResult>> rows;
    rows.reserve(all_methods().size());
    for (Method method : all_methods()) {
        try {
            rows.emplace_back(method, analyze_slope(slices, method, options));
        } catch (const GLENoSolution &e) {
            MethodResult failed;
            failed.name = method_to_string(method) + " (did not converge)";
            failed.fs = std::numeric_limits<double>::quiet_NaN();
            failed.note = e.what();
            failed.refusal = e.refusal;
            rows.emplace_back(method, failed);
        } catch (const EngineFailure &e) {
            rows.emplace_back(method, unsolved(method, e));
        }
    }
    return rows;
}

} // namespace slope_stability
