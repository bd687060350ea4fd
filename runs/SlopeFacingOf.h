#pragma once
// The way a section's slope faces, from the ground its kept regions make (the highest of their edges over each x),
// read at every corner and a hair to each side of it.
#include "runs/AnalysisRuns.h"

#include <optional>
#include <utility>
#include <vector>

namespace tarvelo {

// The regions' corners in drawing order, one polygon per region that takes part.
AnalysisRuns::SlopeFacing slopeFacingOf(const std::vector<std::vector<std::pair<double, double>>> &polygons);
// The same by asking every edge at every sample: the reference slopeFacingOf must match exactly.
AnalysisRuns::SlopeFacing slopeFacingOfPlain(const std::vector<std::vector<std::pair<double, double>>> &polygons);

// The facing of the polygons last given, kept with the ground read at each of their samples. Polygons that differ
// from those in a few corners have the ground read again only where the edges at those corners reach (and at the
// samples those corners bring), the rest kept: a point edit of a surveyed outline then reads a handful of samples
// where slopeFacingOf reads them all. Every answer is slopeFacingOf's for the polygons given.
class SlopeFacingCache {
public:
    using Polygon = std::vector<std::pair<double, double>>;

    AnalysisRuns::SlopeFacing facingOf(const std::vector<Polygon> &polygons);

private:
    // Reads the ground afresh at every sample of polygons.
    void readWhole(const std::vector<Polygon> &polygons);
    // Brings the samples and their ground from facingCacheKey_ to polygons; false when the change is too wide for that
    // (or the samples would hold zeros of both signs, whose order only a whole sort decides), leaving them to
    // readWhole.
    bool readChange(const std::vector<Polygon> &polygons);

    std::vector<Polygon> facingCacheKey_; // the polygons the facing below is of
    std::optional<AnalysisRuns::SlopeFacing> facing_;
    // The samples of facingCacheKey_ ascending and the ground at each; held only when facingCacheKey_'s coordinates
    // allow the sweep (otherwise the facing is the plain scan's and the next polygons are read whole).
    bool swept_ = false;
    std::vector<double> samples_;
    std::vector<std::optional<double>> tops_;
    std::size_t plusZeros_ = 0;
    std::size_t minusZeros_ = 0;
};

struct AnalysisRuns::FacingWork {
    std::vector<SlopeFacingCache::Polygon> polygons;
    std::vector<std::pair<int, std::size_t>> byId; // the points by id, while the polygons are built
    SlopeFacingCache cache;
};

} // namespace tarvelo
