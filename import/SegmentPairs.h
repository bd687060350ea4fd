// Look-ups over the segments of a drawing that grow with the segments near a place, not with all of
// them: the pairs of segments whose boxes meet, the segments over an x, and the crossings of a
// polygon's sides with horizontal lines. Each comes with the plain scan it replaces; both give the
// same answers in the same order, so that the assembled faces and points do not depend on which ran.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace tarvelo {

struct SegmentBox {
    double x0, x1, y0, y1;

    static SegmentBox of(const std::pair<double, double> &a, const std::pair<double, double> &b) {
        return {std::min(a.first, b.first), std::max(a.first, b.first), std::min(a.second, b.second),
                std::max(a.second, b.second)};
    }
    // Over x only: the y range is everything.
    static SegmentBox acrossX(double x0, double x1) {
        constexpr double inf = std::numeric_limits<double>::infinity();
        return {x0, x1, -inf, inf};
    }
    bool misses(const SegmentBox &o) const { return o.x0 > x1 || o.x1 < x0 || o.y0 > y1 || o.y1 < y0; }
};

// Intervals on x sorted by their low end, over a tree of the highest high end under each node: the
// intervals meeting a range are found in time that grows with how many meet it. An interval with an
// end that is not a number meets every range, as the comparisons of a scan would have it.
class XIntervalIndex {
public:
    XIntervalIndex() = default;
    explicit XIntervalIndex(const std::vector<std::pair<double, double>> &intervals) {
        for (std::size_t i = 0; i < intervals.size(); ++i) {
            const auto &[lo, hi] = intervals[i];
            if (std::isnan(lo) || std::isnan(hi))
                always_.push_back(i);
            else
                entries_.push_back({lo, hi, i});
        }
        std::sort(entries_.begin(), entries_.end(),
                  [](const Entry &a, const Entry &b) { return a.lo != b.lo ? a.lo < b.lo : a.index < b.index; });
        leaves_ = 1;
        while (leaves_ < entries_.size())
            leaves_ *= 2;
        maxHi_.assign(2 * leaves_, -std::numeric_limits<double>::infinity());
        for (std::size_t k = 0; k < entries_.size(); ++k)
            maxHi_[leaves_ + k] = entries_[k].hi;
        for (std::size_t node = leaves_ - 1; node >= 1; --node)
            maxHi_[node] = std::max(maxHi_[2 * node], maxHi_[2 * node + 1]);
    }

    // The intervals [a, b] with a <= hi and b >= lo (and those that are not numbers), by index.
    void meeting(double lo, double hi, std::vector<std::size_t> &out) const {
        out.assign(always_.begin(), always_.end());
        const auto end = static_cast<std::size_t>(
            std::upper_bound(entries_.begin(), entries_.end(), hi, [](double v, const Entry &e) { return v < e.lo; }) -
            entries_.begin());
        if (end > 0 && !std::isnan(lo))
            collect(1, 0, leaves_, end, lo, out);
        else if (end > 0) // a range from no number: no comparison fails, every interval meets it
            for (std::size_t k = 0; k < end; ++k)
                out.push_back(entries_[k].index);
        std::sort(out.begin(), out.end());
    }

private:
    struct Entry {
        double lo, hi;
        std::size_t index;
    };

    void collect(std::size_t node, std::size_t from, std::size_t to, std::size_t end, double lo,
                 std::vector<std::size_t> &out) const {
        if (from >= end || maxHi_[node] < lo)
            return;
        if (to - from == 1) {
            out.push_back(entries_[from].index);
            return;
        }
        const std::size_t middle = (from + to) / 2;
        collect(2 * node, from, middle, end, lo, out);
        collect(2 * node + 1, middle, to, end, lo, out);
    }

    std::vector<Entry> entries_;
    std::vector<std::size_t> always_;
    std::vector<double> maxHi_{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    std::size_t leaves_ = 1;
};

// visit(i, j) for every pair i < j of boxes that meet, by i and then by j, until visit returns false.
template <typename Visit> void forMeetingPairsByScan(const std::vector<SegmentBox> &boxes, Visit &&visit) {
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            if (!boxes[i].misses(boxes[j]) && !visit(i, j))
                return;
}

// The same pairs in the same order, found through an index on x.
template <typename Visit> void forMeetingPairs(const std::vector<SegmentBox> &boxes, Visit &&visit) {
    std::vector<std::pair<double, double>> spans;
    spans.reserve(boxes.size());
    for (const SegmentBox &b : boxes)
        spans.emplace_back(b.x0, b.x1);
    const XIntervalIndex index(spans);
    std::vector<std::size_t> near;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        index.meeting(boxes[i].x0, boxes[i].x1, near);
        for (std::size_t j : near)
            if (j > i && !boxes[i].misses(boxes[j]) && !visit(i, j))
                return;
    }
}

// visit(k, xs) for each level k (ascending), xs the x's where the closed polygon's sides cross the
// horizontal at that level, a side counting when one end is below the level and the other not.
template <typename Visit>
void forLevelCrossingsByScan(const std::vector<std::pair<double, double>> &corners, const std::vector<double> &levels,
                             Visit &&visit) {
    std::vector<double> xs;
    for (std::size_t level = 0; level < levels.size(); ++level) {
        const double ym = levels[level];
        xs.clear();
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const auto &p = corners[i];
            const auto &q = corners[(i + 1) % corners.size()];
            if ((ym > p.second) != (ym > q.second))
                xs.push_back(p.first + (ym - p.second) * (q.first - p.first) / (q.second - p.second));
        }
        std::sort(xs.begin(), xs.end());
        visit(level, xs);
    }
}

// The same, with the levels ascending, by a sweep that keeps only the sides spanning the level.
template <typename Visit>
void forLevelCrossings(const std::vector<std::pair<double, double>> &corners, const std::vector<double> &levels,
                       Visit &&visit) {
    const bool ascending = std::is_sorted(levels.begin(), levels.end());
    // Sides through infinity give no number, which sorts by where it stood: the scan decides there.
    bool numbers = true;
    for (const auto &p : corners)
        numbers = numbers && std::isfinite(p.first) && std::isfinite(p.second);
    for (double y : levels)
        numbers = numbers && std::isfinite(y);
    if (!ascending || !numbers) {
        forLevelCrossingsByScan(corners, levels, visit);
        return;
    }
    // A side counts at ym when its lower end is below ym and its upper end is not.
    std::vector<std::size_t> sides;
    for (std::size_t i = 0; i < corners.size(); ++i)
        if (corners[i].second != corners[(i + 1) % corners.size()].second)
            sides.push_back(i);
    const auto low = [&](std::size_t i) {
        return std::min(corners[i].second, corners[(i + 1) % corners.size()].second);
    };
    const auto high = [&](std::size_t i) {
        return std::max(corners[i].second, corners[(i + 1) % corners.size()].second);
    };
    std::sort(sides.begin(), sides.end(), [&](std::size_t a, std::size_t b) { return low(a) < low(b); });
    std::vector<std::size_t> active;
    std::vector<double> xs;
    std::size_t next = 0;
    for (std::size_t level = 0; level < levels.size(); ++level) {
        const double ym = levels[level];
        while (next < sides.size() && low(sides[next]) < ym)
            active.push_back(sides[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [&](std::size_t i) { return high(i) < ym; }),
                     active.end());
        xs.clear();
        for (std::size_t i : active) {
            const auto &p = corners[i];
            const auto &q = corners[(i + 1) % corners.size()];
            xs.push_back(p.first + (ym - p.second) * (q.first - p.first) / (q.second - p.second));
        }
        std::sort(xs.begin(), xs.end());
        visit(level, xs);
    }
}

} // namespace tarvelo
