#pragma once
// What the files of splitting, moving, deleting and annotating share: the status-line kinds and
// the canvas's object-key kinds they act on.
#include "widgets/StatusLine.h"

#include <QString>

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

} // namespace geometry_edit

namespace tarvelo::region_overlap_detail {

// Some test point of polygon a (a corner, an edge's midpoint, or one sample inside it) lies
// strictly inside polygon b: more than 1e-9 m from every edge of b and inside by the even-odd rule.
bool anyOfInside(const std::vector<std::pair<double, double>> &a, const std::vector<std::pair<double, double>> &b);

} // namespace tarvelo::region_overlap_detail
