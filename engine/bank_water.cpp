/*
 * Turns a bank face, given as runs, and two water levels into the points of a water line. The runs
 * are summed into corner coordinates, each level is met with the falling runs, and the points
 * between the meetings follow the ground. The below-face form first builds the plain line, whose
 * level check it relies on, and the template form turns heights above the bed into elevations for
 * the plain form. Where the ground rises between the meetings, both line builders hand over to one
 * routine that clips the face to the band between the levels. Nothing is kept between calls, and
 * levels that cannot be drawn are thrown as InputRefusal.
 */
#include "engine/bank_water.h"

#include "engine/core.h"

#include "engine/format.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace slope_stability {

namespace {

// Six decimals with the trailing zeros and a bare trailing point removed: 2.5, 3, -0.125.
std::string level_text(double value) {
    std::string text = format_f(value, 6);
    // Zeros are stripped only behind a decimal point, so a text such as 100 would keep its own.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

// X and Y hold k + 1 corners and n holds k entries: run i goes from corner i to corner i + 1.
struct FaceProfile {
    std::vector<double> X;
    std::vector<double> Y;
    std::vector<double> n; // per run: horizontal per vertical on a falling run, else 0
    std::size_t k = 0;     // number of runs
};

FaceProfile face_profile(double x0, double y0, const std::vector<WaterFaceRun> &runs) {
    FaceProfile f;
    f.k = runs.size();
    f.X.push_back(x0);
    f.Y.push_back(y0);
    for (const WaterFaceRun &r : runs) {
        f.X.push_back(f.X.back() + r.run);
        f.Y.push_back(f.Y.back() - r.drop);
        // A stated slope wins over run / drop, so n may differ a little from the corners; without
        // one, a run of 6 m falling 3 m gives 2. A vertical fall gives 0, which keeps every
        // meeting on it at the run's own x.
        f.n.push_back(r.drop > 0.0 ? (r.slope > 0.0 ? r.slope : r.run / r.drop) : 0.0);
    }
    return f;
}

// The x where the face, walked from its first corner, first comes down to level y. A level at or
// above that corner meets it there, and a level the face never reaches gives the end of the face.
double first_meeting(const FaceProfile &f, const std::vector<WaterFaceRun> &runs, double y) {
    if (y >= f.Y[0])
        return f.X[0];
    for (std::size_t i = 0; i < f.k; ++i) {
        // The cap at the run's end matters when the stated slope is flatter than the corners: it
        // keeps the meeting from running past the next corner.
        if (runs[i].drop > 0.0 && f.Y[i + 1] <= y)
            return std::min(f.X[i + 1], f.X[i] + f.n[i] * std::max(f.Y[i] - y, 0.0));
    }
    return f.X[f.k];
}

// Walks back from the river end, so on a face that dips to the river, rises and falls again it
// gives the later fall. The start must lie strictly above the level, so a flat run at river level
// is not taken.
std::optional<double> last_river_meeting(const FaceProfile &f, double y_river) {
    for (std::size_t i = f.k; i-- > 0;) {
        if (f.Y[i] > y_river && f.Y[i + 1] <= y_river)
            return std::min(f.X[i + 1], f.X[i] + (f.Y[i] - y_river) * f.n[i]);
    }
    return std::nullopt;
}

// Needs at least one run, because k - 1 would wrap on an empty face; the caller checks this. At a
// shared corner the run to its left is used, and beyond the last corner the last run is extended.
double ground_under(const FaceProfile &f, const std::vector<WaterFaceRun> &runs, double x) {
    std::size_t i = f.k - 1;
    for (std::size_t j = 0; j < f.k; ++j) {
        if (f.X[j + 1] >= x) {
            i = j;
            break;
        }
    }
    if (runs[i].drop > 0.0 && f.n[i] > 0.0)
        return f.Y[i] - (x - f.X[i]) / f.n[i];
    if (runs[i].run > 0.0)
        return f.Y[i] - runs[i].drop * (x - f.X[i]) / runs[i].run;
    return f.Y[i + 1]; // a vertical run: only its lower or upper end can be asked for
}

// The first falling run that passes through level y: its x there, or nothing.
std::optional<double> falling_through(const FaceProfile &f, const std::vector<WaterFaceRun> &runs, double y) {
    for (std::size_t i = 0; i < f.k; ++i) {
        if (runs[i].drop > 0.0 && f.Y[i] >= y && f.Y[i + 1] <= y)
            return f.X[i] + (f.Y[i] - y) * f.n[i];
    }
    return std::nullopt;
}

} // namespace

// The overlap tests are strict: a rise that merely ends at x_from or starts at x_to is left out.
std::vector<WaterGroundRise> rises_between(const std::vector<double> &X, const std::vector<WaterFaceRun> &runs,
                                           double x_from, double x_to) {
    std::vector<WaterGroundRise> found;
    for (std::size_t i = 0; i < runs.size() && i + 1 < X.size(); ++i) {
        if (!(runs[i].drop < 0.0) || !(X[i + 1] > x_from) || !(X[i] < x_to))
            continue;
        // Exact comparison of doubles works here because both sides are copies of the same
        // corner's x. Adjoining rises of 0.5 and 0.25 m come out as one stretch of 0.75 m.
        if (!found.empty() && found.back().x_to == X[i]) {
            found.back().x_to = X[i + 1];
            found.back().rise += -runs[i].drop;
        } else {
            found.push_back({X[i], X[i + 1], -runs[i].drop});
        }
    }
    return found;
}

// X must hold at least one corner. Corners inside the band are added as they are, and where a run
// passes through a level the crossing is interpolated, so the line stays flat on a level while the
// lowered face is outside the band.
WaterLine water_line_over_rises(const std::vector<double> &X, const std::vector<double> &Y, double x_left,
                                double x_right, double y_bank, double y_river, double depth, double x_end) {
    const auto in_band = [&](double y) { return y >= y_river && y <= y_bank; };
    WaterLine line;
    line.emplace_back(x_left, std::max(std::min(Y[0] - depth, y_bank), y_river));
    if (in_band(Y[0] - depth))
        line.emplace_back(X[0], Y[0] - depth);
    double last_y = Y[0] - depth;
    const std::size_t k = X.size() - 1;
    for (std::size_t i = 0; i < k && x_end > X[i]; ++i) {
        const double xa = X[i];
        const double ya = Y[i] - depth;
        const double xb = std::min(x_end, X[i + 1]);
        const double yb =
            X[i + 1] > X[i] ? ya + ((Y[i + 1] - depth) - ya) * (xb - xa) / (X[i + 1] - X[i]) : Y[i + 1] - depth;
        // The strict test leaves a level that falls exactly on a run's end to the corner points,
        // so it is not added twice, and it rules out dividing by zero. From (0, 5) to (8, 1),
        // level 4 is crossed at x = 2 and level 2 at x = 6.
        const auto crossing = [&](double level) {
            if (level > std::min(ya, yb) && level < std::max(ya, yb))
                line.emplace_back(xa + (level - ya) / (yb - ya) * (xb - xa), level);
        };
        // A falling run passes the bank level first and a rising one the river level first; this
        // order keeps the points running left to right.
        if (yb < ya) {
            crossing(y_bank);
            crossing(y_river);
        } else {
            crossing(y_river);
            crossing(y_bank);
        }
        if (in_band(yb))
            line.emplace_back(xb, yb);
        last_y = yb;
    }
    // The lowered face may stop above the river, and the line then drops vertically to it.
    if (last_y > y_river)
        line.emplace_back(std::min(x_end, X[k]), y_river);
    line.emplace_back(x_right, y_river);
    return line;
}

WaterLine bank_water_line(double x0, double y0, const std::vector<WaterFaceRun> &runs, double x_left, double x_right,
                          double y_bank, double y_river, std::vector<WaterGroundRise> *rises) {
    // The small tolerance lets levels that differ by rounding alone pass as equal.
    if (y_river > y_bank + 1e-9) {
        throw InputRefusal("Water: the level in the bank (y = " + level_text(y_bank) +
                           " m) is below the river (y = " + level_text(y_river) +
                           " m). That is a rising river filling the bank, which a standing water line "
                           "cannot represent. Give the bank a level at or above the river.");
    }
    const FaceProfile f = face_profile(x0, y0, runs);
    const double x_b = first_meeting(f, runs, y_bank);
    const double x_r = first_meeting(f, runs, y_river);
    // Rises are looked for up to the last fall to the river, not the first, so that a hump beyond
    // a first dip is found too.
    const double x_e = y_bank > y_river ? last_river_meeting(f, y_river).value_or(x_r) : x_r;

    const std::vector<WaterGroundRise> found = rises_between(f.X, runs, x_b, x_e);
    // `rises` is written only when there are some; otherwise the caller's vector keeps what it
    // held.
    if (!found.empty()) {
        if (rises)
            *rises = found;
        return water_line_over_rises(f.X, f.Y, x_left, x_right, y_bank, y_river, 0.0, x_e);
    }

    WaterLine line;
    line.emplace_back(x_left, y_bank);
    if (y_bank > y_river) {
        line.emplace_back(x_b, y_bank);
        for (std::size_t c = 1; c < f.k; ++c) {
            // Strict on both sides, because the two meeting points are added on their own.
            if (f.X[c] > x_b && f.X[c] < x_r)
                line.emplace_back(f.X[c], f.Y[c]);
        }
    }
    line.emplace_back(x_r, y_river);
    line.emplace_back(x_right, y_river);

    // A level held above a flat stretch of the face would float over the ground: bring it down.
    if (f.k > 0) {
        for (std::size_t p = 0; p + 1 < line.size(); ++p) {
            const double x = line[p].first;
            if (x > f.X[0] && x <= f.X[f.k])
                line[p].second = std::min(line[p].second, ground_under(f, runs, x));
        }
    }
    // Keeps x from running backwards, for example when x_right lies left of the river meeting;
    // such a point is moved right to its predecessor's x.
    for (std::size_t p = 1; p < line.size(); ++p)
        line[p].first = std::max(line[p].first, line[p - 1].first);
    return line;
}

WaterLine bank_water_line_below_face(double x0, double y0, const std::vector<WaterFaceRun> &runs, double x_left,
                                     double x_right, double y_bank, double y_river, double depth,
                                     std::vector<WaterGroundRise> *rises) {
    // Written as a negation so that a NaN depth is refused as well.
    if (!(depth >= 0.0)) {
        throw InputRefusal("Water: the depth below the slope face (" + level_text(depth) + " m) must be 0 or more.");
    }
    if (depth == 0.0)
        return bank_water_line(x0, y0, runs, x_left, x_right, y_bank, y_river, rises);
    // Called before anything else so that a river above the bank is refused here. It gets no
    // `rises`, since those of the undepressed line need not be the ones this line follows.
    WaterLine plain = bank_water_line(x0, y0, runs, x_left, x_right, y_bank, y_river, nullptr);
    if (!(y_bank > y_river))
        return plain;

    const FaceProfile f = face_profile(x0, y0, runs);
    // The lowered line stands at the bank level where the face is `depth` higher: with a bank
    // level of 4 and a depth of 1, the face has to pass through 5.
    const double y_m = y_bank + depth;
    const double y_top = *std::max_element(f.Y.begin(), f.Y.end());
    if (y_m > y_top + 1e-12) {
        throw InputRefusal(
            "Water: " + level_text(depth) + " m below the slope face, the bank level (y = " + level_text(y_bank) +
            " m) would have to meet the face at y = " + level_text(y_m) +
            " m, above its top (y = " + level_text(y_top) + " m), so the line cannot be drawn. Give a smaller depth.");
    }
    const std::optional<double> bank_meets = falling_through(f, runs, y_m);
    if (!bank_meets) {
        throw InputRefusal("Water: the face never falls through y = " + level_text(y_m) +
                           " m, where the bank level would meet it " + level_text(depth) +
                           " m below the face, so the line cannot be drawn.");
    }
    const double x_b = *bank_meets;
    const double x_r = falling_through(f, runs, y_river + depth).value_or(f.X[f.k]);
    const double x_e = last_river_meeting(f, y_river).value_or(f.X[f.k]);

    const std::vector<WaterGroundRise> found = rises_between(f.X, runs, x_b, x_e);
    if (!found.empty()) {
        if (rises)
            *rises = found;
        return water_line_over_rises(f.X, f.Y, x_left, x_right, y_bank, y_river, depth, x_e);
    }
    WaterLine line;
    line.emplace_back(x_left, y_bank);
    line.emplace_back(x_b, y_bank);
    for (std::size_t c = 1; c <= f.k; ++c) {
        if (f.X[c] > x_b && f.X[c] < x_r)
            line.emplace_back(f.X[c], f.Y[c] - depth);
    }
    // Without a fall through the river's lowered meeting level, x_r is the end of the face. A face
    // ending at 3 with depth 0.5 and river 1 then gets a point at 2.5, followed by a vertical step
    // to 1.
    if (x_r == f.X[f.k] && f.Y[f.k] - depth > y_river)
        line.emplace_back(f.X[f.k], f.Y[f.k] - depth);
    line.emplace_back(x_r, y_river);
    line.emplace_back(x_right, y_river);
    return line;
}

WaterLine bank_template_water(const std::string &prefix, double x0, double y0, const std::vector<WaterFaceRun> &runs,
                              double x_left, double x_right, double y_bed, double river_level,
                              double bank_water_level) {
    if (river_level < 0.0 || bank_water_level < 0.0)
        throw InputRefusal(prefix + "a water level is measured UP from the bed; use 0 for none, not a negative.");
    if (!(river_level > 0.0) && !(bank_water_level > 0.0))
        return {};
    const double y_river = y_bed + river_level;
    // A bank level of 0 means none was given and takes the river's: with the bed at -3 and a river
    // of 2, both stand at -1 and the line is flat. A river of 0 under a positive bank level puts
    // the river end at the bed.
    const double y_bank = bank_water_level > 0.0 ? y_bed + bank_water_level : y_river;
    if (y_bank > y0 + 1e-9 || y_river > y0 + 1e-9) {
        throw InputRefusal(prefix + "a water level stands above the face's first corner (y = " + format_f(y0) +
                           " m), where the ground steps up vertically and a standing water line cannot "
                           "follow it. Lower it.");
    }
    // A positive bank level below the river is refused in this call, so that message begins with
    // "Water:" and not with `prefix`. Rises are followed but not reported to the caller.
    return bank_water_line(x0, y0, runs, x_left, x_right, y_bank, y_river, nullptr);
}

} // namespace slope_stability
