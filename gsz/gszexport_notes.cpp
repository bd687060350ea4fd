// Export notes and the check of region outlines before they are written.
#include "gsz/GszExport.h"

#include <algorithm>
#include <cmath>

namespace tarvelo::gszexport {

// Notes are merged on what, where and effect. When a second case reports the same three, its name
// joins the existing entry, so a remark shared by five cases stays one entry with five case names,
// in the order first met.
void Notes::add(const std::string &what, const std::string &where, const std::string &caseName,
                const std::string &effect) {
    for (GszExportNote &note : list) {
        if (note.what == what && note.where == where && note.effect == effect) {
            // A case can raise the same note more than once, and its name is still listed a single
            // time.
            if (std::find(note.cases.begin(), note.cases.end(), caseName) == note.cases.end())
                note.cases.push_back(caseName);
            return;
        }
    }
    list.push_back(GszExportNote{what, where, {caseName}, effect});
}

namespace {

using XY = std::pair<double, double>;

// The tolerance is absolute and applied to orient's result, which is a product of two lengths, not
// a distance.
int sign(double v) {
    if (v > 1e-12)
        return 1;
    if (v < -1e-12)
        return -1;
    return 0;
}

// Twice the signed area of the triangle a, b, c: positive when c lies left of the direction a to
// b, near zero when the three are in line. For (0,0), (1,0), (0,1) it gives 1.
double orient(const XY &a, const XY &b, const XY &c) {
    return (b.first - a.first) * (c.second - a.second) - (c.first - a.first) * (b.second - a.second);
}

// Tells whether p lies between a and b only when the three are already known to be in line, so
// crossOrTouch asks it after a zero sign.
bool inGrownBox(const XY &p, const XY &a, const XY &b) {
    const double t = 1e-12;
    return p.first >= std::min(a.first, b.first) - t && p.first <= std::max(a.first, b.first) + t &&
           p.second >= std::min(a.second, b.second) - t && p.second <= std::max(a.second, b.second) + t;
}

bool crossOrTouch(const XY &a1, const XY &a2, const XY &b1, const XY &b2) {
    const int s1 = sign(orient(a1, a2, b1));
    const int s2 = sign(orient(a1, a2, b2));
    const int s3 = sign(orient(b1, b2, a1));
    const int s4 = sign(orient(b1, b2, a2));
    // A zero sign differs from 1 and from -1, so many touching ends are caught here as well as
    // true crossings. Segments on one line give four zeros and fall through to the box tests.
    if (s1 != s2 && s3 != s4)
        return true;
    return (s1 == 0 && inGrownBox(b1, a1, a2)) || (s2 == 0 && inGrownBox(b2, a1, a2)) ||
           (s3 == 0 && inGrownBox(a1, b1, b2)) || (s4 == 0 && inGrownBox(a2, b1, b2));
}

} // namespace

// Gives the outline without repeated points and spikes, plus the ids dropped in the order of
// removal. The result is empty for an empty outline, an id without coordinates, fewer than three
// points left, no area, or edges that meet.
std::optional<CleanRegion> simpleRegion(const std::vector<int> &outline, const std::map<int, XY> &coordinates) {
    if (outline.empty())
        return std::nullopt;
    for (int id : outline)
        if (coordinates.find(id) == coordinates.end())
            return std::nullopt;
    CleanRegion clean;
    std::vector<int> w = outline;
    bool dropped = true;
    // Each removal changes the neighbours, so the scan restarts after it. In A B C B D, C goes as
    // a spike, which leaves A B B D, and the second B then goes as repeated.
    while (w.size() > 2 && dropped) {
        dropped = false;
        const std::size_t n = w.size();
        for (std::size_t k = 0; k < n; ++k) {
            const int cur = w[k];
            const int prev = w[(k + n - 1) % n];
            const int next = w[(k + 1) % n];
            const XY &pc = coordinates.at(cur);
            const XY &pp = coordinates.at(prev);
            const XY &pn = coordinates.at(next);
            const double ux = pc.first - pp.first, uy = pc.second - pp.second;
            const double vx = pn.first - pc.first, vy = pn.second - pc.second;
            const bool repeated = cur == prev || (std::fabs(ux) <= 1e-9 && std::fabs(uy) <= 1e-9);
            const double lengths = std::hypot(ux, uy) * std::hypot(vx, vy);
            const double t = lengths < 1e-300 ? 1e-312 : 1e-12 * lengths;
            // The negative dot product means the outline turns back on itself. A point in the
            // middle of a straight edge has a positive one and is kept.
            const bool spike = ux * vx + uy * vy < 0 && std::fabs(ux * vy - uy * vx) <= t;
            if (repeated || spike) {
                clean.dropped.push_back(cur);
                w.erase(w.begin() + std::ptrdiff_t(k));
                dropped = true;
                break;
            }
        }
    }
    const std::size_t n = w.size();
    if (n <= 2)
        return std::nullopt;
    double s = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const XY &a = coordinates.at(w[i]);
        const XY &b = coordinates.at(w[(i + 1) % n]);
        s += a.first * b.second - a.second * b.first;
    }
    // Shoelace sum, twice the area, with a sign that depends on the direction of travel, hence the
    // absolute value. The negated comparison also turns away a sum that is not a number.
    if (!(std::fabs(s) > 1e-12))
        return std::nullopt;
    for (std::size_t i = 0; i + 2 < n; ++i) {
        for (std::size_t k = i + 2; k <= n - 1; ++k) {
            // The first and last edges share the first point and would always count as touching.
            // With four points the pairs tested are 0 with 2 and 1 with 3; a triangle has none.
            if (i == 0 && k == n - 1)
                continue;
            if (crossOrTouch(coordinates.at(w[i]), coordinates.at(w[i + 1]), coordinates.at(w[k]),
                             coordinates.at(w[(k + 1) % n])))
                return std::nullopt;
        }
    }
    clean.pointIds = std::move(w);
    return clean;
}

} // namespace tarvelo::gszexport
