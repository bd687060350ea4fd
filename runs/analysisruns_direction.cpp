#include "runs/AnalysisRuns.h"

#include "document/MaterialLibrary.h"
#include "document/ProjectDocument.h"
#include "runs/RunServices.h"

#include <QMessageBox>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tarvelo {

namespace {

// A region that has no material reference is keyed apart from every real reference.
constexpr double kNoReferenceKey = -9.0;
constexpr double kRegionSeparator = -1e300;
// Ground steps smaller than this do not make a slope.
constexpr double kFlatFall = 0.1;
// A section whose smaller fall is at least this share of the larger faces both ways.
constexpr double kBothWaysShare = 0.4;

std::vector<double> facingKey(const ProjectState &state) {
    std::vector<double> key;
    key.reserve(state.points.size() * 3 + state.regions.size() * 6);
    for (const slope_stability::RegionPoint &point : state.points) {
        key.push_back(double(point.id));
        key.push_back(point.x);
        key.push_back(point.y);
    }
    for (std::size_t i = 0; i < state.regions.size(); ++i) {
        key.push_back(i < state.regionMaterialIds.size() ? double(state.regionMaterialIds[i]) : kNoReferenceKey);
        for (int id : state.regions[i].point_ids)
            key.push_back(double(id));
        key.push_back(kRegionSeparator);
    }
    return key;
}

// Number-for-number, so that a NaN coordinate never matches and the section is classified afresh.
bool sameKey(const std::vector<double> &a, const std::vector<double> &b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

using Polygon = std::vector<std::pair<double, double>>;

std::vector<Polygon> keptPolygons(const ProjectState &state) {
    std::vector<Polygon> polygons;
    for (std::size_t i = 0; i < state.regions.size(); ++i) {
        if (regionMaterialId(state, int(i)) == kNoSoil)
            continue;
        Polygon corners;
        for (int id : state.regions[i].point_ids)
            for (const slope_stability::RegionPoint &point : state.points)
                if (point.id == id)
                    corners.emplace_back(point.x, point.y);
        if (corners.size() >= 3)
            polygons.push_back(std::move(corners));
    }
    return polygons;
}

std::optional<double> groundTop(const std::vector<Polygon> &polygons, double x) {
    constexpr double span = 1e-12;
    std::optional<double> top;
    for (const Polygon &polygon : polygons) {
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const auto &[x1, y1] = polygon[i];
            const auto &[x2, y2] = polygon[(i + 1) % polygon.size()];
            const double lo = std::min(x1, x2);
            const double hi = std::max(x1, x2);
            if (!(lo - span <= x && x <= hi + span))
                continue;
            const double y = hi - lo < span ? std::max(y1, y2) : y1 + (y2 - y1) * (x - x1) / (x2 - x1);
            if (!top || y > *top)
                top = y;
        }
    }
    return top;
}

AnalysisRuns::SlopeFacing classify(const ProjectState &state) {
    const std::vector<Polygon> polygons = keptPolygons(state);
    std::vector<double> samples;
    constexpr double step = 1e-7;
    for (const Polygon &polygon : polygons)
        for (const auto &corner : polygon) {
            samples.push_back(corner.first - step);
            samples.push_back(corner.first);
            samples.push_back(corner.first + step);
        }
    std::sort(samples.begin(), samples.end());

    AnalysisRuns::SlopeFacing result;
    bool seen = false;
    double hiLeft = 0.0;
    double loLeft = 0.0;
    for (double x : samples) {
        const std::optional<double> top = groundTop(polygons, x);
        if (!top)
            continue;
        const double t = *top;
        if (seen) {
            result.fallRight = std::max(result.fallRight, hiLeft - t);
            result.fallLeft = std::max(result.fallLeft, t - loLeft);
            hiLeft = std::max(hiLeft, t);
            loLeft = std::min(loLeft, t);
        } else {
            hiLeft = t;
            loLeft = t;
            seen = true;
        }
    }

    const double larger = std::max(result.fallRight, result.fallLeft);
    const double smaller = std::min(result.fallRight, result.fallLeft);
    if (larger < kFlatFall)
        result.facing = 0;
    else if (smaller >= kBothWaysShare * larger)
        result.facing = 3;
    else
        result.facing = result.fallRight > result.fallLeft ? 1 : 2;
    return result;
}

bool facesOneWay(int facing) {
    return facing == 1 || facing == 2;
}

} // namespace

AnalysisRuns::SlopeFacing AnalysisRuns::slopeFacing() const {
    const ProjectState &state = document_.state();
    std::vector<double> key = facingKey(state);
    if (!facingCacheKey_.empty() && sameKey(key, facingCacheKey_))
        return facingCache_;
    facingCache_ = classify(state);
    facingCacheKey_ = std::move(key);
    return facingCache_;
}

bool AnalysisRuns::userDirectionReversed() const {
    return document_.state().analysis.reversed;
}

bool AnalysisRuns::ruleDecidesDirection() const {
    const AnalysisSettings &analysis = document_.state().analysis;
    if (analysis.search.method == SearchSettings::SpecifiedCircle)
        return false;
    return analysis.slipSurface.shape != SlipSurfaceSettings::Polyline;
}

bool AnalysisRuns::directionReversedFor(bool userReversed, bool ruleDecides) const {
    if (ruleDecides) {
        const int facing = slopeFacing().facing;
        if (facing == 2)
            return true;
        if (facing == 1)
            return false;
    }
    return userReversed;
}

bool AnalysisRuns::isDirectionReversed() const {
    return directionReversedFor(userDirectionReversed(), ruleDecidesDirection());
}

bool AnalysisRuns::directionIsAutomatic() const {
    if (!ruleDecidesDirection())
        return false;
    const int facing = slopeFacing().facing;
    return facesOneWay(facing) && (facing == 2) != userDirectionReversed();
}

bool AnalysisRuns::setAgainstSlope() const {
    const int facing = slopeFacing().facing;
    return facesOneWay(facing) && (facing == 2) != userDirectionReversed();
}

QString AnalysisRuns::againstSlopeNote(bool specifiedCircle) const {
    if (!setAgainstSlope())
        return QString();
    const bool facesLeft = slopeFacing().facing == 2;
    return tr("No factor of safety: the slope faces %1, so a mass on it slides %2, but Analysis direction is %3, "
              "and %4 keeps the direction you set. Set Analysis direction to %5.")
        .arg(facesLeft ? tr("left") : tr("right"), facesLeft ? tr("Right to Left") : tr("Left to Right"),
             userDirectionReversed() ? tr("Right to left") : tr("Left to right"),
             specifiedCircle ? tr("a Specified circle") : tr("a slip surface you draw"),
             facesLeft ? tr("Right to left") : tr("Left to right"));
}

void AnalysisRuns::sayAgainstSlope(const QString &caseName, bool specifiedCircle) {
    const QString note = againstSlopeNote(specifiedCircle);
    if (note.isEmpty())
        return;
    if (statusLine_) {
        statusLine_->setStyleSheet(QStringLiteral("color: #a00;"));
        statusLine_->setText(statusLine_->text() + QLatin1Char('\n') + note);
    }
    hideSearchProgress();
    const QString text = caseName.isEmpty() ? note : QStringLiteral("Case \"%1\":\n\n%2").arg(caseName, note);
    QMessageBox box(QMessageBox::Warning, tr("No Factor of Safety"), text, QMessageBox::Ok, dialogParent_.data());
    box.setObjectName(QStringLiteral("againstSlopeBox"));
    box.setTextFormat(Qt::PlainText); // the case's name is the user's text
    box.exec();
}

namespace {

// Only a surface the user places keeps a direction set against a one-way slope.
bool userPlacedSurface(const AnalysisSettings &analysis) {
    return analysis.search.method == SearchSettings::SpecifiedCircle ||
           analysis.slipSurface.shape == SlipSurfaceSettings::Polyline;
}

} // namespace

QString AnalysisRuns::directionShort() const {
    QString text = isDirectionReversed() ? tr("Right to Left") : tr("Left to Right");
    if (directionIsAutomatic())
        text += tr(" (automatic)");
    else if (userPlacedSurface(document_.state().analysis) && setAgainstSlope())
        text += tr(" (as set)");
    return text;
}

QString AnalysisRuns::directionLine() const {
    const bool reversed = isDirectionReversed();
    QString text = tr("Analysis direction: %1").arg(reversed ? tr("Right to Left") : tr("Left to Right"));
    if (directionIsAutomatic())
        text += reversed ? tr(" (automatic: the slope faces left)") : tr(" (automatic: the slope faces right)");
    else if (userPlacedSurface(document_.state().analysis) && setAgainstSlope())
        text +=
            slopeFacing().facing == 2 ? tr(" (as set; the slope faces left)") : tr(" (as set; the slope faces right)");
    return text;
}

void AnalysisRuns::setDirectionLabels(QLabel *analysisDirectionNote, QLabel *analysisDirectionLabel) {
    directionNoteLabel_ = analysisDirectionNote;
    directionStatusLabel_ = analysisDirectionLabel;
}

void AnalysisRuns::refreshDirectionLine() {
    const QString tip =
        directionIsAutomatic()
            ? tr("The section's slope faces one way only, so it is analysed that way whatever Analysis direction "
                 "says. The setting is kept in the file and decides where the section can slide either way.")
            : tr("The direction set under Analysis direction (Left to right / Right to left).");
    const QString line = directionLine();
    if (directionNoteLabel_) {
        directionNoteLabel_->setText(line);
        directionNoteLabel_->setToolTip(tip);
    }
    if (directionStatusLabel_) {
        directionStatusLabel_->setText(directionShort());
        directionStatusLabel_->setToolTip(line + QLatin1Char('\n') + tip);
    }
}

void AnalysisRuns::onAnalysisDirectionChanged() {
    services_.invalidateCachedResults(QString());
    services_.updateCanvasFromInputs();
    if (statusLine_) {
        statusLine_->setStyleSheet(QStringLiteral("color: #666;"));
        statusLine_->setText(
            tr("Analysis direction changed: click Calculate or Search Critical Surface again to refresh results."));
    }
    document_.pushSnapshotIfChanged(QStringLiteral("Change Analysis Direction"));
}

} // namespace tarvelo
