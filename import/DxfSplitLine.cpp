#include "import/DxfSplitLine.h"

#include "engine/format.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <utility>

namespace tarvelo {

namespace {

std::string fmt(const DxfPoint &point) {
    return "(" + slope_stability::format_f(point.first, 3) + ", " + slope_stability::format_f(point.second, 3) + ")";
}

std::string distanceText(double distance) {
    return slope_stability::format_f(distance, 3) + " m";
}

bool leftOf(const DxfPoint &a, const DxfPoint &b) {
    return a.first < b.first || (a.first == b.first && a.second < b.second);
}

double distanceBetween(const DxfPoint &a, const DxfPoint &b) {
    return std::hypot(b.first - a.first, b.second - a.second);
}

// The first node within the tolerance of the point takes it; otherwise it starts a node of its own.
int nodeOf(std::vector<std::vector<DxfPoint>> &clusters, std::vector<DxfPoint> &nodes, const DxfPoint &point,
           double tolerance) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (distanceBetween(nodes[i], point) <= tolerance) {
            clusters[i].push_back(point);
            return static_cast<int>(i);
        }
    }
    nodes.push_back(point);
    clusters.push_back({point});
    return static_cast<int>(nodes.size() - 1);
}

DxfSplitLayer joinLayer(const std::string &name, const std::vector<const DxfEntity *> &entities, double tolerance) {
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
    std::vector<std::vector<DxfPoint>> clusters;
    std::vector<DxfPoint> nodes;
    std::vector<Edge> edges;
    for (const DxfEntity *entity : entities) {
        const int from = nodeOf(clusters, nodes, entity->points.front(), tolerance);
        const int to = nodeOf(clusters, nodes, entity->points.back(), tolerance);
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
    auto root = [&](int node) {
        while (parent[static_cast<std::size_t>(node)] != node)
            node = parent[static_cast<std::size_t>(node)];
        return node;
    };
    for (const Edge &edge : edges)
        parent[static_cast<std::size_t>(root(edge.from))] = root(edge.to);
    std::map<int, std::vector<int>> endsByGroup; // root -> its ends, ascending
    std::vector<int> groupRoots;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const int r = root(static_cast<int>(i));
        if (std::find(groupRoots.begin(), groupRoots.end(), r) == groupRoots.end())
            groupRoots.push_back(r);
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

        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const DxfPoint &p = line[i];
            const double rx = line[i + 1].first - p.first;
            const double ry = line[i + 1].second - p.second;
            for (std::size_t k = i + 2; k + 1 < line.size(); ++k) {
                const DxfPoint &q = line[k];
                const double sx = line[k + 1].first - q.first;
                const double sy = line[k + 1].second - q.second;
                const double den = rx * sy - ry * sx;
                if (std::fabs(den) < 1e-15)
                    continue;
                const double qpx = q.first - p.first;
                const double qpy = q.second - p.second;
                const double t = (qpx * sy - qpy * sx) / den;
                const double u = (qpx * ry - qpy * rx) / den;
                if (t > 1e-9 && t < 0.999999999 && u > 1e-9 && u < 0.999999999)
                    return refuse("crosses itself at " + fmt({p.first + t * rx, p.second + t * ry}) +
                                  "; a split line must not");
            }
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
    bool haveGap = false;
    double gap = 0.0;
    DxfPoint gapLeft, gapRight;
    std::vector<int> allEnds;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (edgesAt[i].size() == 1)
            allEnds.push_back(static_cast<int>(i));
    for (std::size_t a = 0; a < allEnds.size(); ++a) {
        for (std::size_t b = a + 1; b < allEnds.size(); ++b) {
            if (root(allEnds[a]) == root(allEnds[b]))
                continue;
            const DxfPoint &pa = nodes[static_cast<std::size_t>(allEnds[a])];
            const DxfPoint &pb = nodes[static_cast<std::size_t>(allEnds[b])];
            const double distance = distanceBetween(pa, pb);
            if (!haveGap || distance < gap) {
                haveGap = true;
                gap = distance;
                gapLeft = leftOf(pb, pa) ? pb : pa;
                gapRight = leftOf(pb, pa) ? pa : pb;
            }
        }
    }
    const std::string gapText =
        haveGap ? distanceText(gap) + " between " + fmt(gapLeft) + " and " + fmt(gapRight) : std::string();
    if (groupRoots.size() == 2 && haveGap)
        return refuse("gap " + gapText + "; the layer is two lines that do not join");
    std::string reason = std::to_string(groupRoots.size()) + " separate lines that do not join; ends at";
    for (const auto &[groupRoot, ends] : endsByGroup) {
        (void)groupRoot;
        for (int end : ends)
            reason += " " + fmt(nodes[static_cast<std::size_t>(end)]);
    }
    if (haveGap)
        reason += "; nearest gap " + gapText;
    return refuse(std::move(reason));
}

} // namespace

std::vector<DxfSplitLayer> dxfSplitLayers(const std::vector<DxfEntity> &entities, double tolerance) {
    std::map<std::string, std::vector<const DxfEntity *>> byLayer;
    for (const DxfEntity &entity : entities)
        if (entity.points.size() >= 2)
            byLayer[entity.layer].push_back(&entity);
    std::vector<DxfSplitLayer> layers;
    layers.reserve(byLayer.size());
    for (const auto &[name, members] : byLayer)
        layers.push_back(joinLayer(name, members, tolerance));
    return layers;
}

} // namespace tarvelo
