#pragma once
// The stages of turning one GeoStudio analysis into a case text, shared by the conversion's files.
#include "engine/geometry_region.h"
#include "gsz/GszProject.h"

#include <string>
#include <utility>
#include <vector>

namespace tarvelo::gszcase {

using XY = std::pair<double, double>;
using Notes = std::vector<std::string>;

// A value of the analysis that its case could only hold as another: the analysis gives no case.
struct CaseRefusal {
    std::string reason; // after "analysis \"name\" is NOT imported: "
};

struct LiveLoadOut {
    double xStart = 0;
    double xEnd = 0;
    double q = 0;
};

struct Crack {
    bool enabled = false;
    std::vector<XY> line;
};

std::string points(const std::vector<XY> &pts); // [{"x": .., "y": ..}, ...]

std::vector<XY> waterTable(const GszAnalysis &a, Notes &notes);
std::vector<LiveLoadOut> liveLoads(const GszAnalysis &a, const std::vector<slope_stability::RegionPoint> &pts,
                                   const std::vector<slope_stability::Region> &regions, const std::vector<XY> &water,
                                   Notes &notes);
void lineLoadNote(const GszAnalysis &a, Notes &notes);
Crack crack(const GszAnalysis &a, Notes &notes);
std::string liveLoadsText(const std::vector<LiveLoadOut> &loads);
std::string crackText(const GszAnalysis &a, const Crack &c);

std::string reinforcementText(const GszAnalysis &a, Notes &notes);

std::string searchText(const GszAnalysis &a, Notes &notes);
std::string trialCircleText(const GszModel &m, const GszAnalysis &a);
// Empty when the analysis has no fully specified surface that resolves.
std::string slipSurfaceText(const GszAnalysis &a, Notes &notes);
std::string uiPrefsText(const GszModel &m, const GszAnalysis &a);
void slipLimitNote(const GszModel &m, const GszAnalysis &a, Notes &notes);

} // namespace tarvelo::gszcase
