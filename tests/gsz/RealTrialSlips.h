#pragma once
// GeoStudio's own trial slips of an entry-exit analysis in a real .gsz, solved again by this program:
// each slip's circle is rebuilt from the analysis's entry points (as imported), its exit point and the
// radius GeoStudio stored in slip_surface.csv, and every method runs on it as Calculate runs them.
// GeoStudio's value is absent where it stored its "not converged" code.
#include "../runs/InputTestSupport.h"

#include "engine/core.h"
#include "gsz/GszArchive.h"
#include "gsz/GszProject.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace gsz_test {

struct TrialSlip {
    int number = 0;
    double xc = 0, yc = 0, r = 0;
    std::optional<double> stored;                     // GeoStudio's F.S.; absent where it did not converge
    std::map<slope_stability::Method, double> solved; // this program's answers, refused methods left out
};

inline std::vector<TrialSlip> geoStudioTrialSlips(const std::string &path, const std::string &analysis) {
    const auto cases = tarvelo::gszToProjectCases(tarvelo::parseGszFile(path));
    const auto found =
        std::find_if(cases.begin(), cases.end(), [&analysis](const auto &c) { return c.analysis == analysis; });
    if (found == cases.end())
        throw std::runtime_error("no analysis " + analysis);

    inputtest::Runs runs;
    runs.document.loadProjectFromJsonString(found->projectJson);
    const auto &entryExit = runs.state().analysis.search.entryExit;
    const auto &e = entryExit.ranges;
    if (entryExit.rightInc != 0 || entryExit.leftInc < 1)
        throw std::runtime_error("the slips are rebuilt for an exit at one point only");

    std::istringstream in(tarvelo::gszReadArchiveMember(path, analysis + "/001/slip_surface.csv"));
    std::string line;
    std::getline(in, line);
    std::vector<TrialSlip> slips;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');)
            cells.push_back(cell);
        if (cells.size() < 5)
            continue;
        TrialSlip slip;
        slip.number = std::stoi(cells[0]);
        const double fs = std::stod(cells[1]);
        if (fs < 900) // GeoStudio writes 994 and up for a slip it could not solve
            slip.stored = fs;
        slip.r = std::stod(cells[4]);
        // GeoStudio numbers the slips entry by entry, each entry with radiusInc + 1 radii.
        const int entry = (slip.number - 1) / (entryExit.radiusInc + 1);
        const double t = double(entry) / entryExit.leftInc;
        const double x1 = e[0] + t * (e[2] - e[0]), y1 = e[1] + t * (e[3] - e[1]);
        const double x2 = e[4], y2 = e[5];
        const double half = std::hypot(x2 - x1, y2 - y1) / 2;
        if (slip.r <= half)
            throw std::runtime_error("slip " + cells[0] + " is narrower than its chord");
        const double d = std::sqrt(slip.r * slip.r - half * half);
        // The centre above the chord.
        double nx = (y1 - y2) / (2 * half), ny = (x2 - x1) / (2 * half);
        if (ny < 0) {
            nx = -nx;
            ny = -ny;
        }
        slip.xc = (x1 + x2) / 2 + d * nx;
        slip.yc = (y1 + y2) / 2 + d * ny;

        runs.state().analysis.trialCircle = {true, slip.xc, slip.yc, slip.r};
        runs.state().analysis.slipSurface.points.clear();
        const tarvelo::GeometryInputs inputs = runs.runs.computeGeometryInputs();
        const auto geometry = runs.runs.buildGeometry(inputs);
        const auto surface = runs.runs.currentSurfaceSlices(*geometry, inputs);
        for (const auto &[method, result] :
             slope_stability::analyze_all_methods(surface.slices, runs.runs.methodOptions()))
            if (!result.note)
                slip.solved[method] = result.fs;
        slips.push_back(slip);
    }
    return slips;
}

} // namespace gsz_test
