#include "import/DxfSplitLine.h"

#include "engine/coordinate_limit.h"
#include "engine/format.h"
#include "import/NearPointGrid.h"
#include "import/SegmentPairs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace tarvelo {

namespace {

std::string fmt(const DxfPoint &point) {
    return "(" + slope_stability::format_f(point.first, 3) + ", " + slope_stability::format_f(point.second, 3) + ")";
}

std::string distanceText(double distance) {
    return slope_stability::format_f(distance, 3) + " m";
}

// "The LINE ..." as part of a reason, which starts in lower case.
std::string lowerFirst(std::string text) {
    if (!text.empty() && text.front() >= 'A' && text.front() <= 'Z')
        text.front() = static_cast<char>(text.front() - 'A' + 'a');
    return text;
}

bool leftOf(const DxfPoint &a, const DxfPoint &b) {
    return a.first < b.first || (a.first == b.first && a.second < b.second);
}

double distanceBetween(const DxfPoint &a, const DxfPoint &b) {
    return std::hypot(b.first - a.first, b.second - a.second);
}

// The line ends gathered into nodes: the first node within the tolerance of an end takes it;
// otherwise the end starts a node of its own. `byScan` compares every end with every node, the
// plain form the grid's answers are held to.
class EndNodes {
public:
    EndNodes(double tolerance, bool byScan) : tolerance_(tolerance), byScan_(byScan), grid_(tolerance) {}

    int nodeOf(const DxfPoint &point) {
        std::size_t found = NearPointGrid::none;
        if (byScan_) {
            for (std::size_t i = 0; i < nodes.size() && found == NearPointGrid::none; ++i)
                if (distanceBetween(nodes[i], point) <= tolerance_)
                    found = i;
        } else {
            found = grid_.firstWithin(point.first, point.second);
        }
        if (found != NearPointGrid::none) {
            clusters[found].push_back(point);
            return static_cast<int>(found);
        }
        nodes.push_back(point);
        clusters.push_back({point});
        if (!byScan_)
            grid_.add(point.first, point.second);
        return static_cast<int>(nodes.size() - 1);
    }

    std::vector<std::vector<DxfPoint>> clusters;
    std::vector<DxfPoint> nodes; // the first end of each node, as the grid holds it

private:
    double tolerance_;
    bool byScan_;
    NearPointGrid grid_;
};

// The nearest gap between the ends of two different pieces: the distance and the two ends
// (positions in the list of ends, first < second). Of equal gaps, the first pair in the order
// (first, second) wins.
struct Gap {
    double distance = 0.0;
    std::size_t first = 0;
    std::size_t second = 0;
};

std::optional<Gap> nearestGapByScan(const std::vector<DxfPoint> &ends, const std::vector<int> &pieces) {
    std::optional<Gap> best;
    for (std::size_t a = 0; a < ends.size(); ++a)
        for (std::size_t b = a + 1; b < ends.size(); ++b) {
            if (pieces[a] == pieces[b])
                continue;
            const double distance = distanceBetween(ends[a], ends[b]);
            if (!best || distance < best->distance)
                best = Gap{distance, a, b};
        }
    return best;
}

// The same gap by a sweep along x holding the ends within reach ordered by y. A piece of a split
// line is a path, so it has two ends at most: the ends near another end, all but one of them at
// least the nearest gap apart, are few, and the sweep grows with the ends rather than their pairs.
std::optional<Gap> nearestGap(const std::vector<DxfPoint> &ends, const std::vector<int> &pieces) {
    std::vector<std::size_t> order(ends.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return ends[a].first != ends[b].first ? ends[a].first < ends[b].first : a < b;
    });
    // visit(earlier, later) for every pair of different pieces whose ends lie within `reach` on
    // both axes, reach read again after each visit (it may shrink).
    auto sweep = [&](const double &reach, auto &&visit) {
        std::multiset<std::pair<double, std::size_t>> window; // (y, end) of the ends within reach on x
        std::size_t left = 0;
        for (std::size_t position = 0; position < order.size(); ++position) {
            const std::size_t i = order[position];
            const DxfPoint &p = ends[i];
            while (left < position && p.first - ends[order[left]].first > reach) {
                window.erase(window.find({ends[order[left]].second, order[left]}));
                ++left;
            }
            for (auto it = window.lower_bound({p.second - reach, 0});
                 it != window.end() && it->first <= p.second + reach; ++it)
                if (pieces[it->second] != pieces[i])
                    visit(it->second, i);
            window.insert({p.second, i});
        }
    };
    double reach = std::numeric_limits<double>::infinity();
    bool any = false; // a gap of infinite length (ends near the ends of the double range) is still one
    sweep(reach, [&](std::size_t a, std::size_t b) {
        any = true;
        reach = std::min(reach, distanceBetween(ends[a], ends[b]));
    });
    if (!any)
        return std::nullopt;
    // Of the pairs at exactly that distance, the first in the scan's order.
    std::optional<Gap> best;
    const double found = reach;
    sweep(found, [&](std::size_t a, std::size_t b) {
        if (distanceBetween(ends[a], ends[b]) != found)
            return;
        const Gap gap{found, std::min(a, b), std::max(a, b)};
        if (!best || std::make_pair(gap.first, gap.second) < std::make_pair(best->first, best->second))
            best = gap;
    });
    return best;
}

// The first place, in the order of the segments, where the line crosses itself: (segment,
// later segment, t along the first). Only the pairs of segments whose boxes meet can cross.
struct SelfCrossing {
    std::size_t i;
    double t;
};

std::optional<SelfCrossing> crossingOf(const std::vector<DxfPoint> &line, std::size_t i, std::size_t k) {
    const DxfPoint &p = line[i];
    const double rx = line[i + 1].first - p.first;
    const double ry = line[i + 1].second - p.second;
    const DxfPoint &q = line[k];
    const double sx = line[k + 1].first - q.first;
    const double sy = line[k + 1].second - q.second;
    const double den = rx * sy - ry * sx;
    if (std::fabs(den) < 1e-15)
        return std::nullopt;
    const double qpx = q.first - p.first;
    const double qpy = q.second - p.second;
    const double t = (qpx * sy - qpy * sx) / den;
    const double u = (qpx * ry - qpy * rx) / den;
    if (t > 1e-9 && t < 0.999999999 && u > 1e-9 && u < 0.999999999)
        return SelfCrossing{i, t};
    return std::nullopt;
}

std::optional<SelfCrossing> firstSelfCrossing(const std::vector<DxfPoint> &line, bool byScan) {
    std::optional<SelfCrossing> found;
    if (line.size() < 2)
        return found;
    if (byScan) {
        for (std::size_t i = 0; i + 1 < line.size() && !found; ++i)
            for (std::size_t k = i + 2; k + 1 < line.size() && !found; ++k)
                found = crossingOf(line, i, k);
        return found;
    }
    std::vector<SegmentBox> boxes;
    boxes.reserve(line.size() - 1);
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        boxes.push_back(SegmentBox::of(line[i], line[i + 1]));
    forMeetingPairs(boxes, [&](std::size_t i, std::size_t k) {
        if (k >= i + 2)
            found = crossingOf(line, i, k);
        return !found;
    });
    return found;
}

DxfSplitLayer joinLayer(const std::string &name, const std::vector<const DxfEntity *> &entities, double tolerance,
                        bool byScan) {
    DxfSplitLayer layer;
    layer.name = name;
    layer.lineCount = static_cast<int>(entities.size());
    bool first = true;
    std::size_t pointCount = 0;
    for (const DxfEntity *entity : entities) {
        pointCount += entity->points.size();
        for (const DxfPoint &p : entity->points) {
            if (first) {
                layer.xMin = layer.xMax = p.first;
                layer.yMin = layer.yMax = p.second;
                first = false;
            }
            layer.xMin = std::min(layer.xMin, p.first);
            layer.xMax = std::max(layer.xMax, p.first);
            layer.yMin = std::min(layer.yMin, p.second);
            layer.yMax = std::max(layer.yMax, p.second);
        }
    }
    auto refuse = [&](std::string reason) {
        layer.reason = std::move(reason);
        return layer;
    };
    // A line out of reach of every section cannot be placed; the file's other layers still can.
    for (const DxfEntity *entity : entities)
        if (entity->far)
            return refuse("a coordinate beyond \u00b1" +
                          slope_stability::format_f(slope_stability::kCoordinateLimit, 0) +
                          " m, which no section can have: " + lowerFirst(dxfFarCoordinateText(*entity)));
    // The node search below compares every end with every node; a layer this large is a drawing, not
    // a split line.
    if (pointCount > kDxfMaxPoints)
        return refuse("more than " + std::to_string(kDxfMaxPoints) + " points; a split line is one line");

    for (const DxfEntity *entity : entities)
        if (entity->closed)
            return refuse("closed shape (a closed " + entity->type + " at " + fmt(entity->points.front()) +
                          "); a split line must be open");

    struct Edge {
        const DxfEntity *entity;
        int from;
        int to;
    };
    EndNodes endNodes(tolerance, byScan);
    std::vector<std::vector<DxfPoint>> &clusters = endNodes.clusters;
    std::vector<DxfPoint> &nodes = endNodes.nodes;
    std::vector<Edge> edges;
    for (const DxfEntity *entity : entities) {
        const int from = endNodes.nodeOf(entity->points.front());
        const int to = endNodes.nodeOf(entity->points.back());
        if (from == to)
            return refuse("closed shape (a " + entity->type + " that ends where it starts, " +
                          fmt(entity->points.front()) + "); a split line must be open");
        edges.push_back({entity, from, to});
    }
    for (std::size_t i = 0; i < nodes.size(); ++i)
        nodes[i] = *std::min_element(clusters[i].begin(), clusters[i].end(), leftOf);

    std::vector<std::vector<int>> edgesAt(nodes.size());
    for (std::size_t e = 0; e < edges.size(); ++e) {
        edgesAt[static_cast<std::size_t>(edges[e].from)].push_back(static_cast<int>(e));
        edgesAt[static_cast<std::size_t>(edges[e].to)].push_back(static_cast<int>(e));
    }
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (edgesAt[i].size() > 2)
            return refuse("branches at " + fmt(nodes[i]) + ": " + std::to_string(edgesAt[i].size()) +
                          " lines meet there; a split line must be one line");

    std::vector<int> parent(nodes.size());
    for (std::size_t i = 0; i < parent.size(); ++i)
        parent[i] = static_cast<int>(i);
    // Path halving: a long line of lines in file order would otherwise make every look-up walk it.
    auto root = [&](int node) {
        while (parent[static_cast<std::size_t>(node)] != node) {
            int &up = parent[static_cast<std::size_t>(node)];
            up = parent[static_cast<std::size_t>(up)];
            node = up;
        }
        return node;
    };
    for (const Edge &edge : edges)
        parent[static_cast<std::size_t>(root(edge.from))] = root(edge.to);
    std::map<int, std::vector<int>> endsByGroup; // root -> its ends, ascending
    std::vector<int> groupRoots;
    std::vector<char> seenRoot(nodes.size(), 0);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const int r = root(static_cast<int>(i));
        if (!seenRoot[static_cast<std::size_t>(r)]) {
            seenRoot[static_cast<std::size_t>(r)] = 1;
            groupRoots.push_back(r);
        }
        if (edgesAt[i].size() == 1)
            endsByGroup[r].push_back(static_cast<int>(i));
    }

    if (groupRoots.size() == 1) {
        const std::vector<int> &ends = endsByGroup[groupRoots.front()];
        if (ends.empty())
            return refuse("closed shape (its lines come round to where they start, " + fmt(nodes[0]) +
                          "); a split line must be open");
        int start = ends.front();
        for (int end : ends)
            if (leftOf(nodes[static_cast<std::size_t>(end)], nodes[static_cast<std::size_t>(start)]))
                start = end;

        std::vector<DxfPoint> walked{nodes[static_cast<std::size_t>(start)]};
        std::vector<char> done(edges.size(), 0);
        int node = start;
        for (;;) {
            int next = -1;
            for (int e : edgesAt[static_cast<std::size_t>(node)])
                if (!done[static_cast<std::size_t>(e)]) {
                    next = e;
                    break;
                }
            if (next < 0)
                break;
            done[static_cast<std::size_t>(next)] = 1;
            const Edge &edge = edges[static_cast<std::size_t>(next)];
            const std::vector<DxfPoint> &pts = edge.entity->points;
            const bool forward = edge.from == node;
            if (forward)
                walked.insert(walked.end(), pts.begin() + 1, pts.end() - 1);
            else
                walked.insert(walked.end(), pts.rbegin() + 1, pts.rend() - 1);
            node = forward ? edge.to : edge.from;
            walked.push_back(nodes[static_cast<std::size_t>(node)]);
        }

        std::vector<DxfPoint> line{walked.front()};
        for (std::size_t i = 1; i < walked.size(); ++i) {
            if (distanceBetween(line.back(), walked[i]) <= tolerance) {
                ++layer.mergedPoints;
                if (i + 1 == walked.size())
                    line.back() = walked[i]; // the line still ends exactly at its last node
            } else {
                line.push_back(walked[i]);
            }
        }
        if (line.size() < 2)
            return refuse("shorter than " + distanceText(tolerance) + "; nothing to split with");

        if (const std::optional<SelfCrossing> crossing = firstSelfCrossing(line, byScan)) {
            const DxfPoint &p = line[crossing->i];
            const double rx = line[crossing->i + 1].first - p.first;
            const double ry = line[crossing->i + 1].second - p.second;
            return refuse("crosses itself at " + fmt({p.first + crossing->t * rx, p.second + crossing->t * ry}) +
                          "; a split line must not");
        }
        if (leftOf(line.back(), line.front()))
            std::reverse(line.begin(), line.end());
        for (std::size_t i = 0; i + 1 < line.size(); ++i)
            layer.length += distanceBetween(line[i], line[i + 1]);
        layer.points = std::move(line);
        layer.usable = true;
        return layer;
    }

    // Two or more separate pieces: name the nearest gap between the ends of different pieces.
    std::vector<int> allEnds;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (edgesAt[i].size() == 1)
            allEnds.push_back(static_cast<int>(i));
    std::vector<DxfPoint> endPoints;
    std::vector<int> endPieces;
    for (int end : allEnds) {
        endPoints.push_back(nodes[static_cast<std::size_t>(end)]);
        endPieces.push_back(root(end));
    }
    const std::optional<Gap> nearest =
        byScan ? nearestGapByScan(endPoints, endPieces) : nearestGap(endPoints, endPieces);
    const bool haveGap = nearest.has_value();
    double gap = 0.0;
    DxfPoint gapLeft, gapRight;
    if (nearest) {
        const DxfPoint &pa = endPoints[nearest->first];
        const DxfPoint &pb = endPoints[nearest->second];
        gap = nearest->distance;
        gapLeft = leftOf(pb, pa) ? pb : pa;
        gapRight = leftOf(pb, pa) ? pa : pb;
    }
    const std::string gapText =
        haveGap ? distanceText(gap) + " between " + fmt(gapLeft) + " and " + fmt(gapRight) : std::string();
    if (groupRoots.size() == 2 && haveGap)
        return refuse("gap " + gapText + "; the layer is two lines that do not join");
    std::string reason = std::to_string(groupRoots.size()) + " separate lines that do not join; ends at";
    // The first few ends: thousands of loose lines would make a reason no one reads.
    constexpr std::size_t kEndsListed = 8;
    std::size_t listed = 0;
    for (const auto &[groupRoot, ends] : endsByGroup) {
        (void)groupRoot;
        for (int end : ends)
            if (listed++ < kEndsListed)
                reason += " " + fmt(nodes[static_cast<std::size_t>(end)]);
    }
    if (listed > kEndsListed)
        reason += " and " + std::to_string(listed - kEndsListed) + " more";
    if (haveGap)
        reason += "; nearest gap " + gapText;
    return refuse(std::move(reason));
}

} // namespace

namespace {

std::vector<DxfSplitLayer> splitLayers(const std::vector<DxfEntity> &entities, double tolerance, bool byScan) {
    std::map<std::string, std::vector<const DxfEntity *>> byLayer;
    for (const DxfEntity &entity : entities)
        if (entity.points.size() >= 2)
            byLayer[entity.layer].push_back(&entity);
    std::vector<DxfSplitLayer> layers;
    layers.reserve(byLayer.size());
    for (const auto &[name, members] : byLayer)
        layers.push_back(joinLayer(name, members, tolerance, byScan));
    return layers;
}

} // namespace

std::vector<DxfSplitLayer> dxfSplitLayers(const std::vector<DxfEntity> &entities, double tolerance) {
    return splitLayers(entities, tolerance, false);
}

std::vector<DxfSplitLayer> dxfSplitLayersByScan(const std::vector<DxfEntity> &entities, double tolerance) {
    return splitLayers(entities, tolerance, true);
}

} // namespace tarvelo
