#pragma once
// What the section's editing files share: the status-line kinds, the canvas's object-key kinds
// they act on, and the lookup of a region corner's point.
#include "canvas/ObjectKind.h"
#include "engine/geometry_region.h"
#include "widgets/StatusLine.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace tarvelo {

// The kinds of status-line message, each shown in its own colour.
enum class StatusKind { Done, Info, Warning, Error, Neutral };

} // namespace tarvelo

namespace geometry_edit {

// Status-line kinds: the caller sets the style first, then the text.
inline const char *const kDone = "color: #060;";
inline const char *const kInfo = "color: #069;";
inline const char *const kWarning = "color: #a60;";
inline const char *const kError = "color: #a00;";
inline const char *const kNeutral = "color: #666;";

inline void report(tarvelo::StatusLine *line, const char *style, const QString &text) {
    if (!line)
        return;
    line->setStyleSheet(QString::fromLatin1(style));
    line->setText(text);
}

inline void report(tarvelo::StatusLine *line, tarvelo::StatusKind kind, const QString &text) {
    switch (kind) {
    case tarvelo::StatusKind::Done:
        return report(line, kDone, text);
    case tarvelo::StatusKind::Info:
        return report(line, kInfo, text);
    case tarvelo::StatusKind::Warning:
        return report(line, kWarning, text);
    case tarvelo::StatusKind::Error:
        return report(line, kError, text);
    case tarvelo::StatusKind::Neutral:
        break;
    }
    report(line, kNeutral, text);
}

inline void clearReport(tarvelo::StatusLine *line) {
    if (!line)
        return;
    line->setStyleSheet(QString());
    line->clear();
}

// The canvas's object kinds as the ints its keys and signals carry (a kind of 0 or more is a
// region, its index a corner).
enum Kind : int {
    kGround = tarvelo::kindValue(tarvelo::ObjectKind::Ground),
    kGridCorner = tarvelo::kindValue(tarvelo::ObjectKind::GridCorner),
    kDepthHandle = tarvelo::kindValue(tarvelo::ObjectKind::DepthHandle),
    kLoosePoint = tarvelo::kindValue(tarvelo::ObjectKind::LoosePoint),
    kWaterTablePoint = tarvelo::kindValue(tarvelo::ObjectKind::WaterTablePoint),
    kSearchPolygonPoint = tarvelo::kindValue(tarvelo::ObjectKind::SearchPolygonPoint),
    kText = tarvelo::kindValue(tarvelo::ObjectKind::Text),
    kArrowStart = tarvelo::kindValue(tarvelo::ObjectKind::ArrowStart),
    kArrowEnd = tarvelo::kindValue(tarvelo::ObjectKind::ArrowEnd),
    kAxisOrigin = tarvelo::kindValue(tarvelo::ObjectKind::AxisOrigin),
    kReinforcementEnd = tarvelo::kindValue(tarvelo::ObjectKind::ReinforcementEnd),
    kCrackLinePoint = tarvelo::kindValue(tarvelo::ObjectKind::CrackLinePoint),
    kSlipLimit = tarvelo::kindValue(tarvelo::ObjectKind::SlipLimit),
    kSlipPolylinePoint = tarvelo::kindValue(tarvelo::ObjectKind::SlipPolylinePoint),
    kMomentAxis = tarvelo::kindValue(tarvelo::ObjectKind::MomentAxis),
    kBlockGridHandle = tarvelo::kindValue(tarvelo::ObjectKind::BlockGridHandle),
    kLiveLoadEnd = tarvelo::kindValue(tarvelo::ObjectKind::LiveLoadEnd),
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
