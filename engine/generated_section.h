#pragma once
// A whole section built from a few parameters (a template, a sketch or a model description),
// ready to replace the open project: points, named soil regions, water, loads and piles.
#include "engine/core.h"
#include "engine/geometry_region.h"
#include "engine/reinforcement.h"

#include <string>
#include <utility>
#include <vector>

namespace slope_stability {

struct GeneratedSection {
    std::vector<RegionPoint> points;       // numbered 1, 2, 3, ... in order of first use
    std::vector<Region> regions;           // numbered 1, 2, 3, ...; outlines open (first point not repeated)
    std::vector<std::string> region_names; // UTF-8; may be shorter than regions
    std::vector<std::pair<double, double>> water_line; // left to right; empty: no water table
    std::vector<LiveLoad> loads;

    // The shape's outline for the template picture's dimension marks. Heights (y_*) move with a
    // vertical shift of the section; the x positions do not.
    double x_left = 0.0;
    double x_right = 0.0;
    double y_base = 0.0;
    double y_toe = 0.0;
    double y_crest = 0.0;
    double x_left_toe = 0.0;
    double x_left_crest = 0.0;
    double x_right_crest = 0.0;
    double x_right_toe = 0.0;

    std::vector<Reinforcement> reinforcements;
};

} // namespace slope_stability
