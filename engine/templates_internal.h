#pragma once
// Shared by the template generators' source files only: the point pool and the pieces the
// river-bank generators build from.
#include "engine/generated_section.h"
#include "engine/templates.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace slope_stability::template_detail {

// Corners of one generated section. Corners that round to the same micrometre are one point, so
// regions that share a corner share its id; a point keeps the coordinates first asked for.
class PointPool {
public:
    int get(double x, double y) {
        const std::pair<double, double> key{rounded(x), rounded(y)};
        const auto found = ids_.find(key);
        if (found != ids_.end())
            return found->second;
        const int id = static_cast<int>(points_.size()) + 1;
        points_.push_back({id, x, y});
        ids_.emplace(key, id);
        return id;
    }
    const std::vector<RegionPoint> &points() const { return points_; }

private:
    // std::round takes halves away from zero.
    static double rounded(double v) { return std::round(v * 1e6) / 1e6; }

    std::map<std::pair<double, double>, int> ids_;
    std::vector<RegionPoint> points_;
};

// A refusal: the message is the finished sentence the user reads.
[[noreturn]] inline void refuse(const std::string &message) {
    throw std::invalid_argument(message);
}

// Appends a region with pore pressure acting and its name. An outline never lists one point
// twice in a row nor ends on its first point: such repeats (a corner of zero width, a heel or
// toe of 0) are dropped here.
void add_region(GeneratedSection &section, const std::string &name, std::vector<int> point_ids, double unit_weight,
                double c, double phi);

// A horizontal water line at `level` across the model.
void add_level_water(GeneratedSection &section, double x_left, double x_right, double level);

// The pile element of every template: type pile, pile-shear capacity, not divided by the F.S.
Reinforcement pile_element(double x, double y_head, double length, double shear_capacity, double spacing);

// River-bank pieces; `prefix` starts every refusal ("River bank (piles A-B): ").
void check_bank_pile(const std::string &prefix, const std::string &name, double length, double shear_capacity,
                     double spacing);
void check_bank_foundation(const std::string &prefix, int n_layers, double depth, double top_layer_depth);
int validate_bank_piles(const BankPileGroup &group, const std::string &name);
void add_bank_region(GeneratedSection &section, const std::string &name, const std::vector<int> &point_ids,
                     double unit_weight, double c, double phi);
void add_bank_foundation(GeneratedSection &section, PointPool &pool, std::vector<double> stations, double x_left,
                         double x_right, double y_top, int n_layers, double depth, double top_layer_depth);
void add_bank_pile(GeneratedSection &section, double x, double y_head, double length, double shear_capacity,
                   double spacing);
void add_slope_piles(GeneratedSection &section, const std::string &prefix, int count, double x_first, double pitch,
                     double y_head, double length, double shear_capacity, double spacing, double x_limit,
                     const std::vector<std::pair<double, double>> &ground);
void add_bank_surcharge(GeneratedSection &section, const std::string &prefix, double q, double width, double x_left);

// An outline that adds a point only when it differs from the one before (the "once" outlines).
class OnceOutline {
public:
    explicit OnceOutline(PointPool &pool) : pool_(pool) {}
    OnceOutline &add(double x, double y) {
        const int id = pool_.get(x, y);
        if (ids_.empty() || ids_.back() != id)
            ids_.push_back(id);
        return *this;
    }
    const std::vector<int> &ids() const { return ids_; }

private:
    PointPool &pool_;
    std::vector<int> ids_;
};

} // namespace slope_stability::template_detail
