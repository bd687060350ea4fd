#pragma once
// A model description's cases made concrete on the section built for it: a one-line preview of
// each case, and the water, loads, seismic pair and reinforcement of each analysis case.
#include "descriptions/TmdReader.h"
#include "engine/core.h"
#include "engine/generated_section.h"
#include "engine/reinforcement.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvelo {

// One planned analysis case.
struct TmdCaseInputs {
    std::string name;
    int pore_mode = 0; // 0 dry, 1 water table, 2 constant ru
    double ru = 0.0;
    std::vector<std::pair<double, double>> water_line; // left to right, m
    std::vector<slope_stability::LiveLoad> live_loads;
    double kh = 0.0;
    double kv = 0.0;
    std::vector<slope_stability::Reinforcement> reinforcements;
};

struct TmdPlan {
    std::vector<TmdCaseInputs> cases; // in the description's order; left-out cases are missing
    std::vector<TmdIssue> issues;     // why cases or items were left out
};

// Given (bank level, river level), the water line of the section, or none to let the plan draw it.
using TmdWaterFunction = std::function<std::optional<std::vector<std::pair<double, double>>>(double, double)>;

// One line of plain text per described case, in order.
std::vector<std::string> tmdCasesPreview(const TmdDescription &description);

// The described cases on `section`; never throws for bad content.
TmdPlan tmdCasePlan(const TmdDescription &description, const slope_stability::GeneratedSection &section,
                    const TmdWaterFunction &water);

} // namespace tarvelo
