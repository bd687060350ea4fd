// What acts on an imported case: the water table, the live loads of the pressure lines, the line
// loads that cannot come across, and the tension crack.
#include "gsz/gszproject_stages.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace tarvelo::gszcase {

// Decides by the pore-water source first and only then by the lines the file holds. The result is
// either empty or has at least two points, so an empty table is the one sign of "no water" a
// caller has to test.
std::vector<XY> waterTable(const GszAnalysis &a, Notes &notes) {
    if (a.slopePwpCondSource == "None" || a.slopePwpCondSource == "none") {
        if (!a.piezometricLines.empty())
            notes.push_back(
                "the file keeps a piezometric line for this analysis, but its pore-water source is None, so "
                "GeoStudio does not use it; no water table imported");
        return {};
    }
    if (a.piezometricLines.empty())
        return {};
    std::vector<XY> table = resolve(a, a.piezometricLines.front().pointNumbers);
    if (a.piezometricLines.size() > 1)
        notes.push_back("the file has " + std::to_string(a.piezometricLines.size()) +
                        " piezometric lines; only the first is imported (this program has one water table)");
    // Counted after resolving, so a line that lists three point numbers of which one resolves also
    // ends here.
    if (table.size() < 2) {
        notes.push_back("the piezometric line has fewer than two resolvable points; no water table imported");
        table.clear();
    }
    return table;
}

namespace {

constexpr int kSamples = 400;
constexpr double kSpanFloor = 1e-9;
constexpr double kSegmentTolerance = 1e-12;
constexpr double kContiguity = 1e-9;
// A line with more merged strips than this is merged again with a doubled tolerance, at most
// kFurtherPasses times: 0.01 grows to 1.28 at the last pass. The count may still be above the
// limit then, since strips separated by a gap do not join.
constexpr int kStripLimit = 40;
constexpr int kFurtherPasses = 7;

// Joins neighbouring strips of nearly equal load into longer ones, each holding the
// length-weighted mean, so the total force of the raw strips is kept. Needs a non-empty list in
// order of x, because the first strip seeds the running sums and only the strip just before can be
// extended.
std::vector<LiveLoadOut> merge(const std::vector<LiveLoadOut> &raw, double t) {
    std::vector<LiveLoadOut> out;
    double start = raw.front().xStart, end = raw.front().xEnd;
    double length = end - start, area = raw.front().q * length;
    for (std::size_t i = 1; i < raw.size(); ++i) {
        const LiveLoadOut &s = raw[i];
        const double mean = area / length;
        const double diff = std::abs(s.q - mean);
        // The tolerance is relative, but absolute for means up to 1, where a relative one would
        // shrink to nothing. With t = 0.01 and a mean of 10, a strip of 10.05 joins (0.05 against
        // 0.1) and one of 10.2 does not.
        const bool near = std::abs(mean) <= 1 ? diff <= t : diff <= t * std::abs(mean);
        // A strip that was skipped because the line was not above the ground leaves a gap in x,
        // and the load must not be spread across it.
        if (std::abs(s.xStart - end) < kContiguity && near) {
            end = s.xEnd;
            length += s.xEnd - s.xStart;
            area += s.q * (s.xEnd - s.xStart);
        } else {
            out.push_back({start, end, area / length});
            start = s.xStart;
            end = s.xEnd;
            length = end - start;
            area = s.q * length;
        }
    }
    out.push_back({start, end, area / length});
    return out;
}

// A load the case could only hold as 0: Pressure times the height above the ground, or their sum
// over a strip, beyond the largest number.
std::string tooLarge(const GszSurcharge &line) {
    return "its surcharge line " + std::to_string(line.id) + "'s load, <Pressure> " + jnum(line.pressure) +
           " kPa per metre of its height above the ground, is beyond the largest number";
}

std::string noLoadNote(int id) {
    return "surcharge line " + std::to_string(id) +
           " lies at or below the ground over its whole length; it applies no load";
}

} // namespace

// Turns each pressure line into vertical strip loads: the line's height above the ground at a
// strip's middle times its pressure, then merged. A line with fewer than two resolvable points or
// zero pressure is passed over without a note; one that never rises above the ground gets a note.
// A load that overflows throws CaseRefusal, which gives up the whole case.
std::vector<LiveLoadOut> liveLoads(const GszAnalysis &a, const std::vector<slope_stability::RegionPoint> &pts,
                                   const std::vector<slope_stability::Region> &regions, const std::vector<XY> &water,
                                   Notes &notes) {
    std::vector<LiveLoadOut> loads;
    if (a.pressureLines.empty())
        return loads;
    try {
        std::optional<std::vector<XY>> table;
        if (water.size() >= 2)
            table = water;
        // Built inside the try, so that a standard exception thrown for the regions becomes a note
        // instead of ending the import.
        const slope_stability::RegionGeometry ground(pts, regions, table, std::nullopt, 9.807, {});
        for (const GszSurcharge &line : a.pressureLines) {
            const std::vector<XY> p = resolve(a, line.pointNumbers);
            if (p.size() < 2 || line.pressure == 0)
                continue;
            double xmin = p.front().first, xmax = xmin;
            for (const XY &q : p) {
                xmin = std::min(xmin, q.first);
                xmax = std::max(xmax, q.first);
            }
            const double w = xmax - xmin;
            // Negated so that a span that is not a number ends here as well as a vertical line,
            // which has no width to carry a load.
            if (!(w >= kSpanFloor)) {
                notes.push_back(noLoadNote(line.id));
                continue;
            }
            std::vector<LiveLoadOut> raw;
            for (int i = 0; i < kSamples; ++i) {
                // Both ends are computed from the index, not by adding up widths, so one strip's
                // x1 equals the next one's x0 and merge sees them as touching.
                const double x0 = i * w / kSamples + xmin;
                const double x1 = (i + 1) * w / kSamples + xmin;
                const double xm = (x0 + x1) / 2;
                bool found = false;
                double y = 0;
                // The first segment that covers the middle gives the height, even where a line
                // doubles back. The small tolerance keeps a middle on a joint from falling between
                // two segments, and a vertical segment gives its higher end instead of a division
                // by zero.
                for (std::size_t k = 0; k + 1 < p.size() && !found; ++k) {
                    const XY &u = p[k], &v = p[k + 1];
                    const double lo = std::min(u.first, v.first) - kSegmentTolerance;
                    const double hi = std::max(u.first, v.first) + kSegmentTolerance;
                    if (xm < lo || xm > hi)
                        continue;
                    found = true;
                    if (std::abs(v.first - u.first) < kSegmentTolerance)
                        y = std::max(u.second, v.second);
                    else
                        y = u.second + (v.second - u.second) * (xm - u.first) / (v.first - u.first);
                }
                if (!found)
                    continue;
                const std::optional<double> g = ground.ground_elevation_opt(xm);
                if (!g)
                    continue;
                const double h = y - *g;
                if (h > 0)
                    raw.push_back({x0, x1, h * line.pressure});
                // Tests the strip just added, so h > 0 has to come first: without it raw may be
                // empty.
                if (h > 0 && !std::isfinite(raw.back().q))
                    throw CaseRefusal{tooLarge(line)};
            }
            if (raw.empty()) {
                notes.push_back(noLoadNote(line.id));
                continue;
            }
            double t = 0.01;
            std::vector<LiveLoadOut> merged = merge(raw, t);
            // Starts again from the raw strips each time, so the wider tolerance is measured
            // against the sampled loads and not against means already merged.
            for (int pass = 0; merged.size() > std::size_t(kStripLimit) && pass < kFurtherPasses; ++pass) {
                t *= 2;
                merged = merge(raw, t);
            }
            // Strips that are finite one by one can still overflow when merge sums them, so the
            // means are tested again.
            for (const LiveLoadOut &strip : merged)
                if (!std::isfinite(strip.q))
                    throw CaseRefusal{tooLarge(line)};
            loads.insert(loads.end(), merged.begin(), merged.end());
        }
    } catch (const std::exception &e) {
        // CaseRefusal does not derive from std::exception, so it passes this handler and reaches
        // the caller.
        notes.push_back(std::string("the surcharge lines could not be converted: ") + e.what());
    }
    return loads;
}

// Only reports: the loads are listed with magnitude and point so that the user can decide how to
// model them, and the case is still made.
void lineLoadNote(const GszAnalysis &a, Notes &notes) {
    if (a.lineLoads.empty())
        return;
    std::string list;
    for (std::size_t i = 0; i < a.lineLoads.size(); ++i)
        list +=
            (i ? ", " : "") + jnum(a.lineLoads[i].magnitude) + " at point " + std::to_string(a.lineLoads[i].pointId);
    notes.push_back("NOT IMPORTED: " + std::to_string(a.lineLoads.size()) + " concentrated line load(s) (" + list +
                    "). This program has distributed live loads only, and spreading a point load over a strip would "
                    "change the answer without saying so");
}

// Enabled only for the option "Line" with at least two points that resolve. Points kept under an
// empty or "None" option give a note and stay out of the result.
Crack crack(const GszAnalysis &a, Notes &notes) {
    Crack c;
    if (a.tensionOption == "Line") {
        c.line = resolve(a, a.crackLine);
        c.enabled = c.line.size() >= 2;
    } else if (a.crackLine.size() >= 2 && (a.tensionOption.empty() || a.tensionOption == "None")) {
        notes.push_back(
            "the file keeps tension crack points for this analysis, but its tension crack option is None, so "
            "GeoStudio does not use them; no crack imported");
    }
    return c;
}

std::string liveLoadsText(const std::vector<LiveLoadOut> &loads) {
    std::string out = "[";
    for (std::size_t i = 0; i < loads.size(); ++i)
        out += (i ? ", " : "") + std::string("{\"x_start\": ") + jnum(loads[i].xStart) +
               ", \"x_end\": " + jnum(loads[i].xEnd) + ", \"q\": " + jnum(loads[i].q) + "}";
    return out + "]";
}

// A disabled crack is written with a water fraction of 0 whatever the analysis holds, while its
// line is written as resolved, even if that is a single point.
std::string crackText(const GszAnalysis &a, const Crack &c) {
    return std::string("{\"enabled\": ") + (c.enabled ? "true" : "false") +
           ", \"water_fraction\": " + jnum(c.enabled ? a.pctFilledWithWater : 0.0) +
           ", \"water_depth\": 0, \"angle_enabled\": false, \"angle_deg\": 60, \"line\": " + points(c.line) + "}";
}

} // namespace tarvelo::gszcase
