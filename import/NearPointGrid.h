// The first point, in the order added, within a distance of a place: the merge of a DXF import's
// vertices and the joining of a split line's ends, without comparing every pair.
#pragma once

#include "engine/polygon.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarvelo {

// The first point, in the order added, within a distance of a place. A grid of cells that distance
// wide keeps the search to the cells around the place: scanning every point for every vertex (or
// every crossing) grows with the product of the counts, seconds at the import's cap.
class NearPointGrid {
public:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    explicit NearPointGrid(double reach) : reach_(reach) {}

    void add(double x, double y) {
        const std::size_t index = places_.size();
        places_.emplace_back(x, y);
        std::pair<long long, long long> key;
        if (cellOf(x, y, key))
            cells_[key].push_back(index);
        else
            farOut_.push_back(index);
    }

    // The index (order of adding) of the first place within the reach of (x, y), or none.
    std::size_t firstWithin(double x, double y) const {
        std::size_t best = none;
        auto consider = [&](std::size_t i) {
            if (i < best && slope_stability::within_reach(places_[i], {x, y}, reach_))
                best = i;
        };
        std::pair<long long, long long> key;
        if (!cellOf(x, y, key)) {
            for (std::size_t i = 0; i < places_.size(); ++i)
                consider(i);
            return best;
        }
        // Two cells each way: the divisions' rounding may put a place exactly the reach away two
        // cells off.
        for (long long dx = -2; dx <= 2; ++dx) {
            for (long long dy = -2; dy <= 2; ++dy) {
                const auto cell = cells_.find({key.first + dx, key.second + dy});
                if (cell != cells_.end())
                    for (std::size_t i : cell->second)
                        consider(i);
            }
        }
        for (std::size_t i : farOut_)
            consider(i);
        return best;
    }

private:
    // False for places too far out (or not finite) for a cell number; those are always scanned.
    bool cellOf(double x, double y, std::pair<long long, long long> &key) const {
        const double cx = std::floor(x / reach_);
        const double cy = std::floor(y / reach_);
        if (!(std::fabs(cx) < 1e15 && std::fabs(cy) < 1e15))
            return false;
        key = {static_cast<long long>(cx), static_cast<long long>(cy)};
        return true;
    }

    struct KeyHash {
        std::size_t operator()(const std::pair<long long, long long> &k) const {
            return std::hash<unsigned long long>()(static_cast<unsigned long long>(k.first) * 1000003ULL ^
                                                   static_cast<unsigned long long>(k.second));
        }
    };

    double reach_;
    std::vector<std::pair<double, double>> places_;
    std::unordered_map<std::pair<long long, long long>, std::vector<std::size_t>, KeyHash> cells_;
    std::vector<std::size_t> farOut_;
};

} // namespace tarvelo
