/*
 * Resolves the names used by a description's cases into concrete inputs for one built section.
 * tmdCasePlan takes the ground line from the section's geometry, finds its top, its lowest point
 * and the base, then fills each case in turn with water, loads, seismic pair and reinforcement.
 * Problems are gathered as issues with a path such as cases[2].water. Bad water or an unknown
 * seismic name drops the whole case, while an unknown load or reinforcement drops only that item.
 * tmdCasesPreview needs no section and reports no issues.
 */
#include "descriptions/TmdPlan.h"

#include "engine/bank_water.h"
#include "engine/geometry_region.h"

#include <algorithm>
#include <exception>

namespace tarvelo {

namespace {

// Works on any list whose entries have a name. The first exact match wins, and null means there is
// none. The pointer leads into the list itself, so it is good only while that list lives
// unchanged.
template <typename List> const typename List::value_type *findNamed(const List &list, const std::string &name) {
    for (const auto &entry : list) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

std::string quoted(const std::string &text) {
    return "\"" + text + "\"";
}

std::string notIn(const std::string &name, const char *list) {
    return quoted(name) + " is not in " + quoted(list);
}

} // namespace

std::vector<std::string> tmdCasesPreview(const TmdDescription &description) {
    std::vector<std::string> lines;
    lines.reserve(description.cases.size());
    for (std::size_t i = 0; i < description.cases.size(); ++i) {
        const TmdCase &c = description.cases[i];
        std::string line = std::to_string(i + 1) + ". " + c.name + ": ";
        const TmdWater *water = findNamed(description.water, c.water);
        // Type 1 is a water level in the bank and type 2 a constant ru. Everything else reads as
        // dry here, a water name that is not found included, whereas tmdCasePlan leaves such a
        // case out with an issue.
        if (water && water->type == 1) {
            line += "water in the bank at " + num(water->bank_level);
            if (water->river_level && *water->river_level != water->bank_level)
                line += ", the river at " + num(*water->river_level);
        } else if (water && water->type == 2) {
            line += "ru " + num(water->ru);
        } else {
            line += "dry";
        }
        for (const std::string &name : c.loads) {
            if (const TmdLoad *load = findNamed(description.loads, name))
                line += "; " + load->name + " " + num(load->q) + " kPa from x " + num(load->from_x) + " to " +
                        num(load->to_x);
        }
        if (!c.seismic.empty()) {
            if (const TmdSeismic *pair = findNamed(description.seismic, c.seismic))
                line += "; kh " + num(pair->kh) + ", kv " + num(pair->kv);
        }
        // Names are printed as written, without a lookup, so one missing from the description
        // still shows here. Unknown loads and seismic names, by contrast, add nothing to the line.
        for (const std::string &name : c.reinforcement)
            line += "; " + name;
        lines.push_back(std::move(line));
    }
    return lines;
}

// Without a usable ground line the plan comes back with one issue and no cases. Later, a problem
// in one case does not stop the next, so plan.cases can be shorter than description.cases and
// their indexes need not agree.
TmdPlan tmdCasePlan(const TmdDescription &description, const slope_stability::GeneratedSection &section,
                    const TmdWaterFunction &water) {
    TmdPlan plan;
    std::vector<std::pair<double, double>> ground;
    try {
        // Only for the section's ground; the water and loads come per case below.
        const slope_stability::RegionGeometry geometry(section.points, section.regions, std::nullopt, std::nullopt,
                                                       9.807, {});
        // Copied out because geometry is destroyed at the end of the try block.
        ground = geometry.ground_polyline;
    } catch (const std::exception &error) {
        plan.issues.push_back({"", std::string("the section built has no ground to put water on: ") + error.what()});
        return plan;
    }
    // The uses of front() and back() below, and the runs between neighbouring points, need at
    // least one segment.
    if (ground.size() < 2) {
        plan.issues.push_back({"", "the section built has no ground to put water on"});
        return plan;
    }
    double top = ground.front().second;
    double low = top;
    for (const auto &point : ground) {
        top = std::max(top, point.second);
        low = std::min(low, point.second);
    }
    // The base is sought among all the section's points, since it can lie below the lowest ground:
    // ground from 10 to 20 over points reaching down to 0 gives a base of 0. It serves only the
    // message about a level that is too high.
    double base = low;
    for (const slope_stability::RegionPoint &point : section.points)
        base = std::min(base, point.y);

    for (std::size_t i = 0; i < description.cases.size(); ++i) {
        const TmdCase &c = description.cases[i];
        const std::string path = "cases[" + std::to_string(i) + "]";
        TmdCaseInputs inputs;
        inputs.name = c.name;

        const TmdWater *condition = findNamed(description.water, c.water);
        if (!condition) {
            plan.issues.push_back({path + ".water", notIn(c.water, "water")});
            // Going on would plan the case as dry, since pore_mode starts at 0.
            continue;
        }
        if (condition->type == 2) {
            inputs.pore_mode = 2;
            inputs.ru = condition->ru;
        } else if (condition->type == 1) {
            const double bank = condition->bank_level;
            // Without a river level of its own, the river stands at the bank's level.
            const double river = condition->river_level ? *condition->river_level : bank;
            const std::string prefix = "water " + quoted(condition->name) + ": ";
            // The small margin lets a level equal to the top pass despite rounding: with the top
            // at 20, a level of 20 is accepted and 20.1 is refused.
            if (bank > top + 1e-9) {
                // A level measured from the base is the usual slip: the frame is said with its numbers.
                plan.issues.push_back(
                    {path + ".water", prefix + "the level in the bank (" + num(bank) +
                                          ") is above the top of the section (" + num(top) +
                                          "). Levels are elevations y in the section's frame, where the ground runs "
                                          "from y = " +
                                          num(low) + " to y = " + num(top) + " above a base at y = " + num(base) +
                                          ", not heights above the base; a level truly above the top is overtopping, "
                                          "not a slope stability problem"});
                continue;
            }
            try {
                std::optional<std::vector<std::pair<double, double>>> line;
                // An empty function must not be called, as std::function would throw. Both an
                // empty function and one that returns no line lead to the line drawn from the
                // ground below.
                if (water)
                    line = water(bank, river);
                if (line) {
                    inputs.water_line = std::move(*line);
                } else {
                    // The whole ground line, edge to edge, serves as the bank face.
                    std::vector<slope_stability::WaterFaceRun> runs;
                    // Each run holds the horizontal distance to the next point and the fall
                    // towards it, so ground descending to the right counts as positive: from (0,
                    // 20) to (10, 15) gives 10 and 5. A ground of n points makes n - 1 runs.
                    for (std::size_t k = 0; k + 1 < ground.size(); ++k)
                        runs.push_back(
                            {ground[k + 1].first - ground[k].first, ground[k].second - ground[k + 1].second, 0.0});
                    inputs.water_line = slope_stability::bank_water_line(ground.front().first, ground.front().second,
                                                                         runs, ground.front().first,
                                                                         ground.back().first, bank, river, nullptr);
                }
            } catch (const std::exception &error) {
                plan.issues.push_back({path + ".water", prefix + error.what()});
                continue;
            }
            // A line of one point or none is no water table.
            inputs.pore_mode = inputs.water_line.size() >= 2 ? 1 : 0;
            // Dropping a lone point keeps the two fields in step: water_line holds points only
            // when pore_mode is 1.
            if (inputs.pore_mode == 0)
                inputs.water_line.clear();
        }

        for (const std::string &name : c.loads) {
            if (const TmdLoad *load = findNamed(description.loads, name))
                inputs.live_loads.push_back({load->from_x, load->to_x, load->q});
            else
                plan.issues.push_back({path + ".loads", notIn(name, "loads")});
        }

        // An empty name means no seismic load, and kh and kv stay 0. A name that is not found
        // drops the case, but load issues already noted for it remain in the plan.
        if (!c.seismic.empty()) {
            const TmdSeismic *pair = findNamed(description.seismic, c.seismic);
            if (!pair) {
                plan.issues.push_back({path + ".seismic", notIn(c.seismic, "seismic")});
                continue;
            }
            inputs.kh = pair->kh;
            inputs.kv = pair->kv;
        }

        for (const std::string &name : c.reinforcement) {
            if (const TmdReinforcement *element = findNamed(description.reinforcement, name))
                inputs.reinforcements.push_back(element->element);
            else
                plan.issues.push_back({path + ".reinforcement", notIn(name, "reinforcement")});
        }

        // Reached only when the water and any seismic name were resolved, so the cases kept follow
        // the description's order.
        plan.cases.push_back(std::move(inputs));
    }
    return plan;
}

} // namespace tarvelo
