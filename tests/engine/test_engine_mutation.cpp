// A mutation loop over the engine's public entry points: small random sections, some of their corners,
// soil values, water and loads made hostile (NaN, infinities, huge, negative), random circles and
// polylines, slice counts and options. Whatever comes in, the engine answers with finite values or
// refuses with a sentence; it never crashes, hangs or reports a factor of safety that is not a
// finite positive number. Run under the address and undefined-behaviour sanitizers as well.
#include "engine/analysis_slices.h"
#include "engine/core.h"
#include "engine/core_internal.h"
#include "engine/geometry.h"
#include "engine/geometry_region.h"
#include "engine/polygon_cut.h"
#include "engine/search.h"
#include "tests/support/input_watchdog.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace slope_stability;
using XY = std::pair<double, double>;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// What the loop met, so that a test can insist that its inputs reach the deep paths as well as the
// refusals at the door.
struct Tally {
    // A success is counted as soon as the call returns, before its answer is judged, so an answer
    // that fails its check still counts here. Something thrown that is no std::exception raises
    // inputs alone.
    int inputs = 0;
    int refusals = 0;
    int successes = 0;
};

// Every random choice of a test comes from this one generator, so a seed fixes the whole run for a
// given standard library. Adding, removing or reordering a single draw shifts all the inputs after
// it, and with them the counts that the tests compare at their end.
class Mutator {
public:
    explicit Mutator(std::uint64_t seed) : rng_(seed) {}

    // The caller must keep lo at or below hi, as the standard distributions demand it. The integer
    // version includes both ends.
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(double p) { return uniform(0.0, 1.0) < p; }

    // A value no section or setting should carry, or one at the edge of what it may.
    double hostile() {
        static const double pool[] = {nan,
                                      inf,
                                      -inf,
                                      1e300,
                                      -1e300,
                                      1e-300,
                                      -1e-300,
                                      0.0,
                                      -1.0,
                                      -1e6,
                                      1e9,
                                      90.0,
                                      89.999,
                                      180.0,
                                      -0.001,
                                      std::numeric_limits<double>::max(),
                                      -std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::denorm_min(),
                                      1e15,
                                      -1e15};
        // integer() includes its upper end, hence the -1: the pool's 20 entries are reached by 0
        // to 19, and the sizeof quotient follows the list when an entry is added.
        return pool[integer(0, static_cast<int>(sizeof pool / sizeof pool[0]) - 1)];
    }
    // The value, or now and then a hostile one.
    double maybe(double value, double p) { return chance(p) ? hostile() : value; }

    // A slice count: mostly the small counts a user sets, sometimes one far beyond any use.
    int slice_count() {
        // About 8 counts in 100 come from the pool, split evenly over its six entries. The index
        // range below is written out, so a new entry needs a wider range too.
        if (chance(0.08)) {
            static const int pool[] = {10001, 1 << 20, INT_MAX, INT_MIN, -1, 0};
            return pool[integer(0, 5)];
        }
        return integer(1, 24);
    }

private:
    std::mt19937_64 rng_;
};

// A crude test that still rejects bare codes: more than three characters and at least one space.
// "nan" fails and "bad width" passes; a null text fails before strlen could read it.
bool is_sentence(const char *text) {
    return text && std::strlen(text) > 3 && std::strchr(text, ' ') != nullptr;
}

// Empty when every value of the slice is finite and its width positive, else the first value that is not.
std::string slice_fault(const Slice &s) {
    // The names and member pointers come from the engine's own field table, so a field listed
    // there is checked here without a change to this function.
    for (const auto &field : slice_fields())
        if (!std::isfinite(s.*field.member))
            return std::string(field.name) + " is " + std::to_string(s.*field.member);
    // The comparison is written so that a NaN width would land in the fault branch as well, since
    // NaN > 0.0 is false. An empty string means no fault, which lets a test compare with "" and
    // print the fault when it differs.
    return s.width > 0.0 ? std::string() : "width " + std::to_string(s.width);
}

// Built at the first call and then shared by every attempt of both tests.
test_support::InputWatchdog &watchdog() {
    static test_support::InputWatchdog dog;
    return dog;
}

// Runs one call within the time limit of an input: a std::exception must carry a sentence, anything
// else thrown fails the test; on success `check` judges the answer.
template <class Call, class Check>
void attempt(const char *what, Tally &tally, const std::string &context, Call &&call, Check &&check) {
    // The named object lives until the function returns, so the limit covers the check as well as
    // the call; an unnamed temporary would end at this very line. The inner parentheses make a
    // std::string first, because two C strings cannot be added.
    const auto timed = watchdog().input(what + ("\n" + context));
    ++tally.inputs;
    try {
        // The answer is stored, so a call with nothing to give must still return something; the
        // constructor attempts return 0 for that reason.
        auto answer = call();
        ++tally.successes;
        // The check runs inside the try block. An exception that escapes from it would be counted
        // as a refusal on top of the success, whereas a failed EXPECT normally only records itself
        // and goes on.
        check(answer);
    } catch (const std::exception &e) {
        ++tally.refusals;
        EXPECT_TRUE(is_sentence(e.what())) << what << " refused without a sentence: '" << e.what() << "'\n" << context;
    } catch (...) {
        ADD_FAILURE() << what << " threw something that is not a std::exception\n" << context;
    }
}

// A slope of one or two soils: a firm base up to the toe's level and the slope above it.
struct SectionInput {
    std::vector<RegionPoint> points;
    std::vector<Region> regions;
    // No table and a table without points are different inputs: mutate() makes the second one on
    // purpose.
    std::optional<std::vector<XY>> water_table;
    std::optional<double> ru;
    double water_unit_weight = 9.807;
    std::vector<LiveLoad> loads;
    // These do not go through the geometry's constructor; run_section() sets them on the finished
    // object.
    std::vector<double> load_breaks;
    // The plain section's measures, for aiming surfaces at it.
    double width = 0.0;
    // mutate() spoils the points but leaves these measures as random_section() set them. Circles,
    // polylines and search grids are aimed with them, and they must stay finite and ordered for
    // the ranges given to uniform() to be valid.
    double toe_x = 0.0;
    double crest_x = 0.0;
    double toe_y = 0.0;
    double top_y = 0.0;

    // The text that goes with each failure. Values pass through std::to_string, which keeps six
    // decimals, so 1e-300 is printed as 0.000000 and cannot be told from a true zero. Water, loads
    // and load breaks are not part of the text.
    std::string describe() const {
        std::string text = "points:";
        for (const RegionPoint &p : points)
            text += " " + std::to_string(p.id) + "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
        for (const Region &r : regions) {
            text += "\nregion " + std::to_string(r.id) + " [";
            for (int id : r.point_ids)
                text += " " + std::to_string(id);
            text += " ] gamma " + std::to_string(r.unit_weight) + " c " + std::to_string(r.c) + " phi " +
                    std::to_string(r.phi_deg);
        }
        return text;
    }
};

Region soil(Mutator &m, int id, std::vector<int> ids) {
    Region r;
    r.id = id;
    r.point_ids = std::move(ids);
    r.unit_weight = m.uniform(15.0, 22.0);
    // Cohesion and friction are set to zero independently of each other, so about 3 soils in 100
    // (0.2 times 0.15) have neither.
    r.c = m.chance(0.2) ? 0.0 : m.uniform(0.0, 30.0);
    r.phi_deg = m.chance(0.15) ? 0.0 : m.uniform(5.0, 40.0);
    r.pore_pressure_acts = !m.chance(0.1);
    return r;
}

// The ground is flat at top_y from the left edge to the crest, falls to the right down to the toe,
// and is flat at toe_y from there on. Everything made here is finite; spoiling is left to
// mutate().
SectionInput random_section(Mutator &m) {
    SectionInput s;
    s.width = m.uniform(20.0, 60.0);
    s.toe_y = m.uniform(2.0, 10.0);
    s.top_y = s.toe_y + m.uniform(3.0, 15.0);
    s.toe_x = m.uniform(0.45, 0.65) * s.width;
    // The run of the slope is its height times 0.3 to 2.5. With the toe at 20, a height of 10 and
    // a factor of 1.5 the crest lies at 5. A height of 15 with 2.5 would put it 37.5 left of the
    // toe, often outside the section, so it is held at 1 or more; the toe is never left of 9.
    s.crest_x = s.toe_x - (s.top_y - s.toe_y) * m.uniform(0.3, 2.5);
    if (s.crest_x < 1.0)
        s.crest_x = 1.0;
    // Corners 1 to 6 run anticlockwise round the whole slope. Corner 7 lies on the left edge at
    // the toe's level, where the two soils meet.
    s.points = {{1, 0.0, 0.0},           {2, s.width, 0.0}, {3, s.width, s.toe_y}, {4, s.toe_x, s.toe_y},
                {5, s.crest_x, s.top_y}, {6, 0.0, s.top_y}, {7, 0.0, s.toe_y}};
    // One soil takes the whole outline and leaves corner 7 unused. Two soils share the edge from 7
    // to 4, and as they name the same ids, moving either corner later changes both regions
    // together.
    if (m.chance(0.3)) {
        s.regions.push_back(soil(m, 1, {1, 2, 3, 4, 5, 6}));
    } else {
        s.regions.push_back(soil(m, 1, {1, 2, 3, 4, 7}));
        s.regions.push_back(soil(m, 2, {7, 4, 5, 6}));
    }
    if (m.chance(0.3)) {
        // The level may lie up to 2 above the top, which puts water over the ground. The middle
        // point is drawn on its own, so the table can rise or fall on its way to the toe.
        const double level = m.uniform(0.0, s.top_y + 2.0);
        s.water_table = std::vector<XY>{{0.0, level}, {s.toe_x, m.uniform(0.0, s.top_y)}, {s.width, level * 0.5}};
    } else if (m.chance(0.2)) {
        // Reached only without a water table, so about 14 sections in 100 get a ratio (0.7 times
        // 0.2) and a plain section never has both.
        s.ru = m.uniform(0.0, 0.5);
    }
    if (m.chance(0.3))
        s.loads.push_back({m.uniform(0.0, s.crest_x), m.uniform(0.0, s.crest_x), m.uniform(0.0, 50.0)});
    return s;
}

// Spoils a few of the section's values, corners or lists.
void mutate(Mutator &m, SectionInput &s) {
    // Zero is among the choices, so some sections sent here come back unchanged.
    const int spoils = m.integer(0, 3);
    for (int k = 0; k < spoils; ++k) {
        // Both references are taken anew in each round because cases 13 and 15 append to these
        // vectors, which may move their elements. Neither list ever shrinks, so there is at least
        // one element to pick.
        Region &r = s.regions[static_cast<std::size_t>(m.integer(0, static_cast<int>(s.regions.size()) - 1))];
        RegionPoint &p = s.points[static_cast<std::size_t>(m.integer(0, static_cast<int>(s.points.size()) - 1))];
        // The last number, 16, is the one that reaches the default branch. A new case needs a
        // wider range here, or it takes over the default's share.
        switch (m.integer(0, 16)) {
        case 0:
            r.unit_weight = m.hostile();
            break;
        case 1:
            r.c = m.hostile();
            break;
        case 2:
            r.phi_deg = m.hostile();
            break;
        case 3:
            // Regions name their corners by id, so one bad coordinate reaches each region that
            // uses the corner.
            p.x = m.hostile();
            break;
        case 4:
            p.y = m.hostile();
            break;
        case 5: // a corner dragged across the section: overhangs, crossings, gaps
            // The shift is up to half the section's width and half its top height either way. A
            // corner already made infinite or NaN by an earlier round stays that way.
            p.x += m.uniform(-0.5, 0.5) * s.width;
            p.y += m.uniform(-0.5, 0.5) * s.top_y;
            break;
        case 6:
            // Leaves at most two corners, too few to enclose an area. If an earlier round emptied
            // the list, the resize fills it up with id 0, which no point carries.
            r.point_ids.resize(static_cast<std::size_t>(m.integer(0, 2)));
            break;
        case 7:
            // Id 99 belongs to no point. The other choice repeats the first corner at the end, as
            // a caller who closes the ring by hand would; the empty() test keeps front() from
            // being called on an empty list.
            r.point_ids.push_back(m.chance(0.5) || r.point_ids.empty() ? 99 : r.point_ids.front());
            break;
        case 8:
            // A ratio of the region's own, next to the one for the whole section.
            r.ru = m.maybe(m.uniform(0.0, 0.6), 0.5);
            break;
        case 9:
            // The size test matters because case 14 may have left a table without points, and the
            // index below goes up to 2. In that event the section gets both an empty table and a
            // hostile ratio.
            if (s.water_table && s.water_table->size() == 3)
                (*s.water_table)[static_cast<std::size_t>(m.integer(0, 2))].second = m.hostile();
            else
                s.ru = m.hostile();
            break;
        case 10:
            s.water_unit_weight = m.hostile();
            break;
        case 11:
            // The third value is always drawn from the hostile pool, while each end of the load is
            // spoilt only half the time, so a bad value also meets a plain stretch.
            s.loads.push_back({m.maybe(0.0, 0.5), m.maybe(s.crest_x, 0.5), m.hostile()});
            break;
        case 12:
            s.load_breaks.push_back(m.maybe(m.uniform(0.0, s.width), 0.5));
            break;
        case 13:
            s.regions.push_back(s.regions.front()); // a repeated region id
            break;
        case 14:
            // Spoils a horizontal position, which can also put the table's points out of order.
            // Without a three-point table the section gets an empty one instead.
            if (s.water_table && s.water_table->size() == 3)
                (*s.water_table)[static_cast<std::size_t>(m.integer(0, 2))].first = m.hostile();
            else
                s.water_table = std::vector<XY>{};
            break;
        case 15:
            // The copy keeps the id but lies up to 3 away in each direction, so the id no longer
            // stands for one place.
            s.points.push_back({p.id, p.x + m.uniform(-3.0, 3.0), p.y + m.uniform(-3.0, 3.0)}); // a repeated id
            break;
        default:
            // For the upper soil, 7 4 5 6 becomes 6 4 5 7, and its sides 6-4 and 5-7 then cross.
            // With a single id left the swap changes nothing.
            if (!r.point_ids.empty())
                std::swap(r.point_ids.front(), r.point_ids.back());
            break;
        }
    }
}

// A circle whose lowest point lies somewhere between the firm base and the crest, now and then spoilt.
void random_circle(Mutator &m, const SectionInput &s, double &xc, double &yc, double &R) {
    xc = m.uniform(s.crest_x - 5.0, s.toe_x + 5.0);
    yc = m.uniform(s.top_y, s.top_y + 2.0 * (s.top_y - s.toe_y) + 5.0);
    // The level of the circle's lowest point is drawn, and the radius follows from it. With the
    // toe at 4, the top at 14 and the centre at 20, a drawn level of 6 gives R = 14. The level
    // stays below the top and the centre does not, so R is positive until it is spoilt.
    R = yc - m.uniform(0.5, s.toe_y + 0.8 * (s.top_y - s.toe_y));
    if (m.chance(0.1))
        xc = m.hostile();
    // Each of the three values is spoilt independently, so about 73 circles in 100 stay plain (0.9
    // cubed). R was worked out beforehand and does not follow a spoilt centre.
    if (m.chance(0.1))
        yc = m.hostile();
    if (m.chance(0.1))
        R = m.hostile();
}

std::vector<XY> random_polyline(Mutator &m, const SectionInput &s) {
    std::vector<XY> line;
    // Two to six points as a rule; now and then the lower bound drops to 0, so that an empty line
    // and a single point occur too.
    const int count = m.integer(m.chance(0.05) ? 0 : 2, 6);
    const double x0 = m.uniform(s.crest_x - 8.0, s.crest_x + 2.0);
    const double x1 = m.uniform(s.toe_x - 2.0, s.toe_x + 8.0);
    for (int i = 0; i < count; ++i) {
        // A single point would give 0 / 0, hence the separate case.
        const double t = count == 1 ? 0.0 : static_cast<double>(i) / (count - 1);
        // The sine is zero at the first point and almost zero at the last, so the ends keep their
        // height and only the points between them are pushed down. The depth is drawn for each
        // point, which makes the line uneven.
        const double depth = std::sin(3.14159265358979 * t) * m.uniform(0.5, s.top_y - 0.5);
        double x = x0 + t * (x1 - x0);
        // A straight fall from the top's level to the toe's, raised by 1 so that the ends start
        // above those levels. With the top at 14, the toe at 4, t = 0.5 and a depth of 5 this
        // gives 14 - 5 + 1 - 5 = 5.
        double y = s.top_y + t * (s.toe_y - s.top_y) + 1.0 - depth;
        if (m.chance(0.04))
            x = m.hostile();
        if (m.chance(0.04))
            y = m.hostile();
        line.emplace_back(x, y);
    }
    // Exchanging the ends breaks the left-to-right order while each point by itself stays
    // plausible.
    if (m.chance(0.05) && line.size() >= 2)
        std::swap(line.front(), line.back());
    return line;
}

AnalyzeOptions random_options(Mutator &m) {
    AnalyzeOptions o;
    // Zero half the time, and hostile in about 2.5 option sets out of 100. A bad option spoils
    // every call that shares the set, so the rates are kept low to let most calls get past the
    // option checks.
    o.kh = m.chance(0.5) ? 0.0 : m.maybe(m.uniform(0.0, 0.25), 0.05);
    o.kv = m.chance(0.7) ? 0.0 : m.maybe(m.uniform(-0.1, 0.1), 0.05);
    // The enumerators are reached through their numbers 0 to 2, here and on the next line. One
    // with a higher number would not be drawn until the range is widened.
    o.interslice_scheme = static_cast<IntersliceScheme>(m.integer(0, 2));
    o.janbu_soil_type = static_cast<JanbuSoilType>(m.integer(0, 2));
    o.janbu_corrected = m.chance(0.7);
    o.m_alpha_floor = m.chance(0.7) ? 0.0 : m.maybe(m.uniform(0.0, 0.2), 0.1);
    o.lambda_tolerance = m.maybe(1e-5, 0.03);
    return o;
}

// Spoils one value of one slice the way an overflowing section or a careless caller would.
void spoil_slice(Mutator &m, std::vector<Slice> &slices) {
    if (slices.empty())
        return;
    Slice &s = slices[static_cast<std::size_t>(m.integer(0, static_cast<int>(slices.size()) - 1))];
    // The fields are listed by hand. A new field of Slice is not spoilt until its address is added
    // here, and the index below follows the length of the list.
    double *fields[] = {&s.weight,
                        &s.alpha,
                        &s.base_length,
                        &s.cohesion,
                        &s.phi,
                        &s.pore_pressure,
                        &s.shear_arm,
                        &s.weight_arm,
                        &s.normal_arm,
                        &s.width,
                        &s.half_height,
                        &s.surface_load,
                        &s.load_arm,
                        &s.ponded_moment,
                        &s.ponded_thrust,
                        &s.crack_water_force,
                        &s.reinforcement_force,
                        &s.reinforcement_fos_force};
    *fields[m.integer(0, static_cast<int>(sizeof fields / sizeof fields[0]) - 1)] = m.hostile();
}

void expect_fs(const char *what, double fs, const std::string &context) {
    EXPECT_TRUE(std::isfinite(fs) && fs > 0.0) << what << " reported F.S. " << fs << " as a success\n" << context;
}

// Every method on the slices, one by one and all at once.
void run_methods(Mutator &m, const std::vector<Slice> &slices, const std::string &context, Tally &tally) {
    // One set of options serves all calls on these slices, so a hostile option meets the single
    // methods, the combined call and the direct solvers alike.
    const AnalyzeOptions options = random_options(m);
    for (Method method : all_methods()) {
        // The general methods are the costly ones; a share of the inputs is enough to reach them.
        if ((method == Method::spencer || method == Method::morgenstern_price) && !m.chance(0.1))
            continue;
        attempt(
            "analyze_slope", tally, context + "\nmethod " + method_to_string(method),
            [&] { return analyze_slope(slices, method, options); },
            [&](const MethodResult &r) { expect_fs("analyze_slope", r.fs, context + "\n" + r.name); });
    }
    if (m.chance(0.05)) {
        attempt(
            "analyze_all_methods", tally, context, [&] { return analyze_all_methods(slices, options); },
            [&](const std::vector<std::pair<Method, MethodResult>> &rows) {
                // The combined call has to return a row for every method, even for those that
                // found no answer. Such a row has NaN as its factor and must explain itself in its
                // note; an infinite, zero or negative factor is not excused by a note.
                EXPECT_EQ(rows.size(), all_methods().size()) << context;
                for (const auto &[method, row] : rows) {
                    if (std::isnan(row.fs))
                        EXPECT_TRUE(row.note && is_sentence(row.note->c_str())) << row.name << "\n" << context;
                    else
                        expect_fs("analyze_all_methods", row.fs, context + "\n" + row.name);
                }
            });
    }
    attempt(
        "bishop_simplified_FS", tally, context,
        [&] { return bishop_simplified_FS(slices, options.kh, options.kv, 1.5, 1e-6, 200); },
        [&](double fs) { expect_fs("bishop_simplified_FS", fs, context); });
    attempt(
        "fellenius_FS", tally, context, [&] { return fellenius_FS(slices, options.kh, options.kv); },
        [&](double fs) { expect_fs("fellenius_FS", fs, context); });
    if (m.chance(0.1)) {
        const int direction = m.chance(0.5) ? 1 : -1;
        // A finite end far out is a legal walk of thousands of values; the loop keeps to short walks and
        // to ends that must be refused.
        static const double far[] = {nan, inf, -inf, 1e9, -1e300, 600.0};
        // A plain end lies on the side the walk goes to: direction -1 with a draw of 0.25 gives
        // -0.25. The ends from the list keep their own sign, so 1e9 can also meet a walk in the
        // other direction.
        const double end = m.chance(0.8) ? direction * m.uniform(0.0, 0.4) : far[m.integer(0, 5)];
        attempt(
            "walk_gle_curve", tally, context + "\nlambda_end " + std::to_string(end),
            [&] {
                return walk_gle_curve(slices, f_half_sine, options.kh, options.kv, direction, end, {},
                                      options.interslice_scheme, options.m_alpha_floor, nullptr);
            },
            [&](const GLEWalk &walk) {
                // Only lambda is judged here; the other values of a traced point are not looked
                // at.
                for (const GLETracePoint &p : walk.points)
                    EXPECT_TRUE(std::isfinite(p.lambda)) << context;
            });
    }
    if (m.chance(0.05)) {
        // As with the walk: short ranges, or ranges that must be refused.
        static const double low[] = {nan, -inf, -1e9, -0.6, 0.0, -1e-300};
        static const double high[] = {nan, inf, 1e300, 0.6, 0.3, 1e-300};
        // The two ends are chosen independently, so a bad end meets a plain one as well as another
        // bad one. The lists never put the lower end above the upper, but 0.0 with 1e-300 leaves a
        // range of almost no width.
        const double lo = m.chance(0.5) ? -0.3 : low[m.integer(0, 5)];
        const double hi = m.chance(0.5) ? 0.3 : high[m.integer(0, 5)];
        // Half the calls use 60 steps, a quarter INT_MAX and a quarter a count from -5 to 5, so
        // zero and negative counts come up too.
        const int steps = m.chance(0.5) ? 60 : (m.chance(0.5) ? INT_MAX : m.integer(-5, 5));
        attempt(
            "find_GLE_solution", tally,
            context + "\nrange " + std::to_string(lo) + " " + std::to_string(hi) + " steps " + std::to_string(steps),
            [&] {
                return find_GLE_solution(slices, f_constant, options.kh, options.kv, lo, hi, 1e-5, steps, true,
                                         options.interslice_scheme, options.m_alpha_floor, nullptr);
            },
            [&](const GLESolution &s) { expect_fs("find_GLE_solution", s.fs, context); });
    }
}

// The section editor's cuts of one region's outline: by a line across it, and by a box out of it.
void cut_outlines(Mutator &m, const SectionInput &s, Tally &tally) {
    if (!m.chance(0.3))
        return;
    // Corner 7 is left out since it lies on the straight side between 6 and 1. A point appended by
    // mutate() with a repeated id of 6 or less is taken in as one more corner at the end.
    Polygon outline;
    for (const RegionPoint &p : s.points)
        if (p.id <= 6) // the outline of the whole slope, spoilt corners and all
            outline.emplace_back(p.x, p.y);
    // Shared by both cuts. An empty list of pieces passes, as a cut may leave nothing, but a piece
    // that is returned needs three corners, all finite.
    const auto check = [&](const std::vector<Polygon> &pieces) {
        for (const Polygon &piece : pieces) {
            EXPECT_GE(piece.size(), 3u) << s.describe();
            for (const PolygonPoint &p : piece)
                EXPECT_TRUE(std::isfinite(p.first) && std::isfinite(p.second)) << s.describe();
        }
    };
    std::vector<PolygonPoint> line;
    // Two to four points that may lie up to 5 outside the section sideways and 2 above or below
    // it, so some lines cross the outline fully while others end inside or miss it.
    const int count = m.integer(2, 4);
    for (int i = 0; i < count; ++i)
        line.emplace_back(m.maybe(m.uniform(-5.0, s.width + 5.0), 0.05), m.maybe(m.uniform(-2.0, s.top_y + 2.0), 0.05));
    attempt(
        "split_polygon_by_line", tally, s.describe(), [&] { return split_polygon_by_line(outline, line); }, check);
    const double x = m.uniform(0.0, s.width), y = m.uniform(0.0, s.top_y);
    const double w = m.maybe(m.uniform(0.5, 10.0), 0.05);
    // The box starts inside the section's extent and may stick out of it. A hostile width changes
    // its nature: 0 makes it flat, and -1 lists its corners clockwise instead of anticlockwise.
    const Polygon box{{x, y}, {x + w, y}, {x + w, y + 3.0}, {x, y + 3.0}};
    attempt(
        "subtract_polygon", tally, s.describe(), [&] { return subtract_polygon(outline, box); }, check);
}

// One tally for each stage, so that many refusals in one cannot hide that another was hardly
// reached. The outline cuts are counted under slicing.
struct LoopTallies {
    Tally construction;
    Tally slicing;
    Tally methods;
    Tally searches;
};

// Takes one random section through construction, outline cuts, slicing, the methods and sometimes
// a search. Each stage works on what the one before it produced, so a refusal ends only the part
// that depends on it.
void run_section(Mutator &m, LoopTallies &t) {
    SectionInput input = random_section(m);
    if (m.chance(0.6))
        mutate(m, input);
    const std::string context = input.describe();

    // Declared outside the call so that it outlives the attempt. If the constructor throws,
    // emplace leaves it empty, and that is how the code below knows of the refusal.
    std::optional<RegionGeometry> geometry;
    attempt(
        "RegionGeometry", t.construction, context,
        [&] {
            geometry.emplace(input.points, input.regions, input.water_table, input.ru, input.water_unit_weight,
                             input.loads);
            return 0;
        },
        [&](int) {
            // What the geometry took in is a section of real soils.
            for (const Region &r : geometry->regions)
                EXPECT_TRUE(std::isfinite(r.unit_weight) && r.unit_weight >= 0.0 && std::isfinite(r.c) && r.c >= 0.0 &&
                            r.phi_deg >= 0.0 && r.phi_deg < 90.0)
                    << "region " << r.id << " was taken in\n"
                    << context;
            for (const RegionPoint &p : geometry->points)
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << "point " << p.id << " was taken in\n"
                                                                      << context;
        });
    // Comes before the early return on purpose: the cuts work on the raw points, so corners that
    // the geometry refused are tried here too.
    cut_outlines(m, input, t.slicing);
    if (!geometry)
        return;
    // Set after construction, so the constructor has not seen these values. Hostile breaks first
    // meet the engine when it makes slices.
    geometry->load_breaks = input.load_breaks;

    const auto check_slices = [&](const std::vector<Slice> &slices, const std::string &surface) {
        for (std::size_t i = 0; i < slices.size(); ++i)
            EXPECT_EQ(slice_fault(slices[i]), "")
                << "slice " << i << " of " << slices.size() << " came out of slicing\n"
                << context << "\n"
                << surface;
    };
    // Takes the slices by value, so spoiling one changes only this copy. An empty list, which is
    // also what a refused slicing leaves behind, ends here.
    const auto methods_on = [&](std::vector<Slice> slices, const std::string &surface) {
        if (slices.empty())
            return;
        if (m.chance(0.3))
            spoil_slice(m, slices);
        run_methods(m, slices, context + "\n" + surface, t.methods);
    };

    for (int k = 0; k < 2; ++k) {
        double xc = 0.0, yc = 0.0, R = 0.0;
        random_circle(m, input, xc, yc, R);
        const int n = m.slice_count();
        const std::string surface = "circle " + std::to_string(xc) + " " + std::to_string(yc) + " " +
                                    std::to_string(R) + " n " + std::to_string(n);
        std::vector<Slice> slices;
        attempt(
            "generate_slices", t.slicing, context + "\n" + surface,
            [&] { return geometry->generate_slices(xc, yc, R, n); },
            [&](const std::vector<Slice> &s) {
                check_slices(s, surface);
                // Copied out because the answer belongs to attempt() and is gone once it returns.
                slices = s;
            });
        methods_on(slices, surface);
    }

    {
        const std::vector<XY> line = random_polyline(m, input);
        // The moment axis is aimed halfway between crest and toe and 10 above the top, and each
        // coordinate is spoilt separately.
        const double axis_x = m.maybe(0.5 * (input.crest_x + input.toe_x), 0.05);
        const double axis_y = m.maybe(input.top_y + 10.0, 0.05);
        const int n = m.slice_count();
        std::string surface = "polyline n " + std::to_string(n) + ":";
        for (const XY &p : line)
            surface += " (" + std::to_string(p.first) + "," + std::to_string(p.second) + ")";
        std::vector<Slice> slices;
        attempt(
            "generate_slices_on_polyline", t.slicing, context + "\n" + surface,
            [&] { return geometry->generate_slices_on_polyline(line, axis_x, axis_y, n); },
            [&](const std::vector<Slice> &s) {
                check_slices(s, surface);
                slices = s;
            });
        methods_on(slices, surface);

        // The front door, with a crack line across the crest now and then.
        SlipSurfaceSpec spec;
        spec.circular = m.chance(0.5);
        random_circle(m, input, spec.xc, spec.yc, spec.R);
        spec.polyline = line;
        spec.axis_x = axis_x;
        spec.axis_y = axis_y;
        AnalysisSliceOptions options;
        options.n_slices = m.slice_count();
        if (m.chance(0.4)) {
            const double x = m.maybe(m.uniform(input.crest_x - 6.0, input.crest_x + 1.0), 0.05);
            options.crack_line = {{x - 20.0, input.top_y - m.uniform(0.5, 4.0)}, {x + 20.0, input.top_y - 2.0}};
            options.crack_water_fraction = m.chance(0.5) ? m.maybe(0.5, 0.1) : 0.0;
            options.crack_water_depth = m.maybe(1.0, 0.1);
        }
        options.angle_enabled = m.chance(0.2);
        // Set whether or not the rule is switched on, so a hostile angle also arrives with the
        // rule off.
        options.angle_deg = m.maybe(60.0, 0.2);
        attempt(
            "generate_analysis_slices", t.slicing, context + "\nfront door",
            [&] { return generate_analysis_slices(*geometry, spec, {}, options); },
            [&](const AnalysisSlices &a) {
                std::string door = spec.circular ? "front door, circle " + std::to_string(spec.xc) + " " +
                                                       std::to_string(spec.yc) + " " + std::to_string(spec.R)
                                                 : "front door, " + surface;
                door += " n " + std::to_string(options.n_slices) + (options.angle_enabled ? " angle rule" : "");
                for (const XY &p : options.crack_line)
                    door += " crack (" + std::to_string(p.first) + "," + std::to_string(p.second) + ")";
                check_slices(a.slices, door);
            });
    }

    // Searches repeat the slicing and solving for many circles, so only about 4 in 100 of the
    // accepted sections get one.
    if (m.chance(0.04)) {
        GridSearchParams p;
        p.xc_range = {m.maybe(input.crest_x, 0.05), m.maybe(input.toe_x, 0.05)};
        p.yc_range = {input.top_y + 2.0, m.maybe(input.top_y + 15.0, 0.05)};
        p.min_depth_y = m.maybe(input.toe_y, 0.05);
        p.max_depth_y = m.maybe(0.5, 0.05);
        // Plain counts stay at 3 or less in each direction, at most 27 combinations. INT_MAX and
        // -3 are there to be refused; taken at their word, the huge counts would run into the time
        // limit.
        p.nx = m.chance(0.9) ? m.integer(1, 3) : (m.chance(0.5) ? INT_MAX : -3);
        p.ny = m.integer(1, 3);
        p.n_radii = m.chance(0.9) ? m.integer(1, 3) : INT_MAX;
        p.n_slices = m.chance(0.9) ? m.integer(4, 12) : m.slice_count();
        p.extra_passes = 0;
        p.auto_search = false;
        p.verify_with_gle = m.chance(0.2);
        const AnalyzeOptions options = random_options(m);
        attempt(
            "grid_center_search", t.searches, context,
            [&] { return grid_center_search(*geometry, p, options, SliceHook(), SearchProgress()); },
            [&](const TrialResult &r) {
                expect_fs("grid_center_search", r.fs, context);
                // The circle behind the factor is checked too, since a finite factor could still
                // come with a centre or radius that is of no use.
                EXPECT_TRUE(std::isfinite(r.xc) && std::isfinite(r.yc) && r.radius > 0.0 && std::isfinite(r.radius))
                    << context;
            });
    }
}

TEST(EngineMutationLoop, HostileSectionsSurfacesAndCountsAreAnsweredOrRefusedWithASentence) {
    // The seed is fixed so that a failing input turns up again on the next run.
    Mutator m(20240611);
    LoopTallies t;
    for (int i = 0; i < 3000; ++i)
        run_section(m, t);

    // The loop must reach past the door: most spoilt sections are refused, but plain ones are
    // sliced and solved.
    EXPECT_GT(t.construction.refusals, 200);
    // These bounds keep the loop from passing by refusing everything, or by never being refused.
    // They depend on the chances used above, so a change to those, or to what the engine accepts,
    // can move the counts across a bound.
    EXPECT_GT(t.construction.successes, 1500);
    EXPECT_GT(t.slicing.successes, 1000);
    EXPECT_GT(t.slicing.refusals, 500);
    EXPECT_GT(t.methods.successes, 3000);
    EXPECT_GT(t.methods.refusals, 500);
    // Counts searches started, not those that succeeded: 4 in 100 of 1500 accepted sections would
    // be about 60.
    EXPECT_GT(t.searches.inputs, 50);
    std::printf("mutation loop: %d constructions (%d refused), %d slicings (%d refused), %d method calls (%d "
                "refused), %d searches (%d refused)\n",
                t.construction.inputs, t.construction.refusals, t.slicing.inputs, t.slicing.refusals, t.methods.inputs,
                t.methods.refusals, t.searches.inputs, t.searches.refusals);
}

TEST(EngineMutationLoop, AnalyticSectionRefusesSoilOutsideAnySoilAndAnswersTheRest) {
    Mutator m(77);
    Tally tally;
    for (int i = 0; i < 400; ++i) {
        // The plain values are fixed and each is spoilt separately. With four at 5 percent and
        // three at 10, about 59 sections in 100 get no hostile draw (0.95^4 times 0.9^3).
        const double x1 = m.maybe(10.0, 0.05), x2 = m.maybe(30.0, 0.05);
        const double y1 = m.maybe(20.0, 0.05), y2 = m.maybe(10.0, 0.05);
        const double gamma = m.maybe(m.uniform(15.0, 22.0), 0.1);
        const double c = m.maybe(m.uniform(0.0, 20.0), 0.1);
        const double phi = m.maybe(m.uniform(0.0, 40.0), 0.1);
        const std::string context = "simple section " + std::to_string(x1) + " " + std::to_string(x2) + " " +
                                    std::to_string(y1) + " " + std::to_string(y2) + " soil " + std::to_string(gamma) +
                                    " " + std::to_string(c) + " " + std::to_string(phi);
        std::optional<SimpleCircularGeometry> g;
        attempt(
            "SimpleCircularGeometry", tally, context,
            [&] {
                g.emplace(x1, x2, y1, y2, gamma, c, phi);
                return 0;
            },
            [](int) {});
        if (!g)
            continue;
        const double xc = m.maybe(m.uniform(15.0, 35.0), 0.05);
        const double yc = m.maybe(m.uniform(25.0, 45.0), 0.05);
        // Plain values put the circle's lowest point between 5 and 18. Here the radius follows a
        // spoilt centre, unlike in random_circle(): a NaN yc gives a NaN R, unless R is replaced
        // in turn.
        const double R = m.maybe(yc - m.uniform(5.0, 18.0), 0.05);
        const int n = m.slice_count();
        attempt(
            "SimpleCircularGeometry::generate_slices", tally, context, [&] { return g->generate_slices(xc, yc, R, n); },
            [&](const std::vector<Slice> &slices) {
                for (const Slice &s : slices)
                    EXPECT_EQ(slice_fault(s), "") << context;
                if (!slices.empty()) {
                    // An attempt within the check of another one. The inner call catches its own
                    // exceptions, so a refusal by the solver is counted once and does not turn the
                    // slicing around it into a refusal.
                    attempt(
                        "bishop_simplified_FS", tally, context,
                        [&] { return bishop_simplified_FS(slices, 0.0, 0.0, 1.5, 1e-6, 200); },
                        [&](double fs) { expect_fs("bishop_simplified_FS", fs, context); });
                }
            });
    }
    // One tally covers construction, slicing and solving, so these totals are over all three kinds
    // of call.
    EXPECT_GT(tally.successes, 300);
    EXPECT_GT(tally.refusals, 50);
}

} // namespace
