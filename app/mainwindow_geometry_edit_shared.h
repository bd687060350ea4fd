#pragma once
// What the geometry-editing files share: the status-line kinds, the canvas's object-key kinds
// they act on, and the lookup of a region corner's point.
#include "engine/geometry_region.h"
#include "widgets/StatusLine.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace geometry_edit {

// Status-line kinds: the caller sets the style first, then the text.
inline const char *const kDone = "color: #060;";
inline const char *const kInfo = "color: #069;";
inline const char *const kError = "color: #a00;";
inline const char *const kNeutral = "color: #666;";

inline void report(tarvelo::StatusLine *line, const char *style, const QString &text) {
    if (!line)
        return;
    line->setStyleSheet(QString::fromLatin1(style));
    line->setText(text);
}

inline void clearReport(tarvelo::StatusLine *line) {
    if (!line)
        return;
    line->setStyleSheet(QString());
    line->clear();
}

// Canvas object kinds (a kind of 0 or more is a region, its index a corner).
enum Kind {
    kGround = -1,
    kGridCorner = -2,
    kDepthHandle = -3,
    kLoosePoint = -4,
    kWaterTablePoint = -5,
    kSearchPolygonPoint = -6,
    kText = -7,
    kArrowStart = -8,
    kArrowEnd = -9,
    kAxisOrigin = -10,
    kReinforcementEnd = -11,
    kCrackLinePoint = -12,
    kSlipLimit = -13,
    kSlipPolylinePoint = -14,
    kMomentAxis = -15,
    kBlockGridHandle = -16,
    kLiveLoadEnd = -17,
};

// The point ID at corner `corner` of region `region` (indices into `regions` and its outline),
// or nothing when either is out of range.
inline std::optional<int> cornerPointId(const std::vector<slope_stability::Region> &regions, int region, int corner) {
    if (region < 0 || region >= static_cast<int>(regions.size()))
        return std::nullopt;
    const std::vector<int> &outline = regions[static_cast<std::size_t>(region)].point_ids;
    if (corner < 0 || corner >= static_cast<int>(outline.size()))
        return std::nullopt;
    return outline[static_cast<std::size_t>(corner)];
}

} // namespace geometry_edit

namespace tarvelo::region_overlap_detail {

// Some test point of polygon a (a corner, an edge's midpoint, or one sample inside it) lies
// strictly inside polygon b: more than 1e-9 m from every edge of b and inside by the even-odd rule.
bool anyOfInside(const std::vector<std::pair<double, double>> &a, const std::vector<std::pair<double, double>> &b);

} // namespace tarvelo::region_overlap_detail
