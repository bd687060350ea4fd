#pragma once
// Optimisation of a polyline slip surface by random vertex moves (Greco's random walk): each
// vertex in turn takes random steps, a move is kept when the surface stays admissible and its
// F.S. drops, and the steps shrink from sweep to sweep. The random numbers come from our own
// generator, so one seed gives one result with every standard library.
#include "engine/analysis_slices.h"
#include "engine/cancel.h"
#include "engine/core.h"
#include "engine/reinforcement.h"
#include "engine/search.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace slope_stability {

class RegionGeometry;

struct OptimizeParams {
    OptimizeParams();

    int n_vertices = 0;  // less than 2, or the start's count: the start is used unchanged
    int n_slices = 30;   // replaces the count inside slice_options
    double axis_x = 0.0; // moment axis of every shape tried
    double axis_y = 0.0;
    int sweeps = 30;          // less than 2 counts as 1
    double step_start = 0.08; // first step, a fraction of the working surface's length
    double step_end = 0.002;  // last step, the same fraction
    int tries_per_vertex = 6; // less than 1 counts as 1
    std::uint32_t seed = 20260918;
    double tolerance = 1e-5; // a smaller improvement per sweep (relative above F.S. 1) is a stall
    bool shape_rules = true; // segment steepness limit and one-way (upward) turning
    double max_steepness_deg = 75.0;
    double m_alpha_floor = surface_m_alpha_floor; // smallest m_alpha on any slice at the found F.S.; 0 or less: no test
    std::vector<Reinforcement> reinforcements;
    AnalysisSliceOptions slice_options;
    double max_dropped_fraction = 1.0; // largest share of slices the crack-angle rule may drop
    SlipSurfaceLimits limits;          // all off unless the caller sets them
};

struct OptimizeResult {
    bool found = false; // the start had an F.S.
    double fs = 0.0;
    double start_fs = 0.0;
    std::vector<std::pair<double, double>> polyline; // empty when not found
    int evaluations = 0;                             // calls of the screen
    int improvements = 0;                            // moves accepted
    int sweeps = 0;                                  // sweeps completed
    bool cancelled = false;
    double drop_percent = 0.0;
    bool folds = false; // the surface turns by more than 90 degrees at some vertex
    std::string reason; // why the start has no F.S.; empty when found
};

using OptimizeScreen = std::function<std::optional<double>(const std::vector<Slice> &slices)>;
using OptimizeProgress = std::function<bool(int sweep, int sweeps)>; // false stops

// Runs on the calling thread. Throws std::invalid_argument when `start` has fewer than 2 points or
// there is no screen. A screen that throws counts as giving no F.S. for that shape. Progress is
// reported per sweep; cancel is asked before every shape tried. A run that either one cancels
// returns the best surface so far with `cancelled` set, `sweeps` counting the completed sweeps.
OptimizeResult optimize_surface(const RegionGeometry &geometry, const std::vector<std::pair<double, double>> &start,
                                const OptimizeParams &params, const OptimizeScreen &screen,
                                const OptimizeProgress &progress, const CancelQuery &cancel = {});

// Vertices strictly left to right, every interior vertex below the ground; `reason` (when not null)
// receives the failure text.
bool surface_is_sane(const RegionGeometry &geometry, const std::vector<std::pair<double, double>> &polyline,
                     std::string *reason);

// The 32-bit Mersenne Twister, written out so that the sequence never depends on a library.
class Mt19937 {
public:
    explicit Mt19937(std::uint32_t seed);
    std::uint32_t next();

private:
    std::uint32_t state_[624];
    int index_ = 624;
};

// A number in [-1, 1) from two consecutive outputs a, b: g = (a + b 2^32) 2^-64, r = 2g - 1.
double uniform_symmetric(Mt19937 &generator);

} // namespace slope_stability
