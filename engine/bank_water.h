#pragma once
// Standing water lines of a river bank: flat at the level held in the bank, down the face (or a
// given depth below it) and flat at the river level. x grows towards the river on the right.
#include <string>
#include <utility>
#include <vector>

namespace slope_stability {

// One straight run of the bank face, walking from its first corner towards the river.
struct WaterFaceRun {
    double run = 0.0;   // horizontal length, m
    double drop = 0.0;  // fall of the ground along the run, m; negative where it rises
    double slope = 0.0; // horizontal per 1 vertical on a falling run; not positive: run / drop
};

// A stretch where the ground rises between the bank level's and the river level's meeting points.
struct WaterGroundRise {
    double x_from = 0.0;
    double x_to = 0.0;
    double rise = 0.0; // m gained over the stretch
};

using WaterLine = std::vector<std::pair<double, double>>;

// The line for a bank level y_bank and a river level y_river (elevations). Rises of the ground
// that the line had to follow are copied to `rises` when there are any. Throws
// std::invalid_argument ("Water: ...") when the river stands above the bank level.
WaterLine bank_water_line(double x0, double y0, const std::vector<WaterFaceRun> &runs, double x_left, double x_right,
                          double y_bank, double y_river, std::vector<WaterGroundRise> *rises = nullptr);

// The same line with its sloping part `depth` m below the face (measured vertically).
WaterLine bank_water_line_below_face(double x0, double y0, const std::vector<WaterFaceRun> &runs, double x_left,
                                     double x_right, double y_bank, double y_river, double depth,
                                     std::vector<WaterGroundRise> *rises = nullptr);

// The line over a face with rises: it follows the face lowered by `depth`, kept within the band
// between the two levels, up to x_end. X and Y are the face's corners.
WaterLine water_line_over_rises(const std::vector<double> &X, const std::vector<double> &Y, double x_left,
                                double x_right, double y_bank, double y_river, double depth, double x_end);

// The rising stretches of the face that overlap (x_from, x_to); touching rising runs are one stretch.
std::vector<WaterGroundRise> rises_between(const std::vector<double> &X, const std::vector<WaterFaceRun> &runs,
                                           double x_from, double x_to);

// The water line of a pile-founded bank template from its two levels measured up from the bed;
// empty when neither is positive. Its own refusals begin with `prefix`.
WaterLine bank_template_water(const std::string &prefix, double x0, double y0, const std::vector<WaterFaceRun> &runs,
                              double x_left, double x_right, double y_bed, double river_level, double bank_water_level);

} // namespace slope_stability
