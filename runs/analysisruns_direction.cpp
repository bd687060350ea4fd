#include "runs/AnalysisRuns.h"

#include "document/MaterialLibrary.h"
#include "document/ProjectDocument.h"
#include "engine/geometry_region.h"
#include "runs/RunServices.h"
#include "runs/SlopeFacingOf.h"

#include <QMessageBox>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tarvelo {

namespace {

// Ground steps smaller than this do not make a slope.
constexpr double kFlatFall = 0.1;
// A section whose smaller fall is at least this share of the larger faces both ways.
constexpr double kBothWaysShare = 0.4;

using Polygon = std::vector<std::pair<double, double>>;

// The corners of the regions that take part, each id standing for every point that has it, in the points' order.
std::vector<Polygon> keptPolygons(const ProjectState &state) {
    std::vector<std::pair<int, std::size_t>> byId(state.points.size());
    for (std::size_t i = 0; i < state.points.size(); ++i)
        byId[i] = {state.points[i].id, i};
    // Points are mostly numbered in their order, which leaves nothing to sort.
    if (!std::is_sorted(byId.begin(), byId.end()))
        std::sort(byId.begin(), byId.end());
    std::vector<Polygon> polygons;
    // An outline mostly names its corners in the order of their ids: each is searched for from the one before.
    std::size_t hint = 0;
    for (std::size_t i = 0; i < state.regions.size(); ++i) {
        if (regionMaterialId(state, int(i)) == kNoSoil)
            continue;
        Polygon corners;
        for (int id : state.regions[i].point_ids) {
            std::size_t at = slope_stability::detail::partition_point_from(
                byId.size(), hint, [&](std::size_t k) { return byId[k].first < id; });
            hint = at;
            for (; at < byId.size() && byId[at].first == id; ++at)
                corners.emplace_back(state.points[byId[at].second].x, state.points[byId[at].second].y);
        }
        if (corners.size() >= 3)
            polygons.push_back(std::move(corners));
    }
    return polygons;
}

constexpr double kSpan = 1e-12;      // an edge reaches this far past its ends
constexpr double kSampleStep = 1e-7; // the ground is read at each corner and this far to each side of it

// The ground at x: the highest of the edges reaching x, the first of equal heights.
std::optional<double> groundTop(const std::vector<Polygon> &polygons, double x) {
    std::optional<double> top;
    for (const Polygon &polygon : polygons) {
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const auto &[x1, y1] = polygon[i];
            const auto &[x2, y2] = polygon[(i + 1) % polygon.size()];
            const double lo = std::min(x1, x2);
            const double hi = std::max(x1, x2);
            if (!(lo - kSpan <= x && x <= hi + kSpan))
                continue;
            const double y = hi - lo < kSpan ? std::max(y1, y2) : y1 + (y2 - y1) * (x - x1) / (x2 - x1);
            if (!top || y > *top)
                top = y;
        }
    }
    return top;
}

std::vector<double> groundSamples(const std::vector<Polygon> &polygons) {
    std::vector<double> samples;
    for (const Polygon &polygon : polygons)
        for (const auto &corner : polygon) {
            samples.push_back(corner.first - kSampleStep);
            samples.push_back(corner.first);
            samples.push_back(corner.first + kSampleStep);
        }
    std::sort(samples.begin(), samples.end());
    return samples;
}

// The falls along the ground read at the samples, left to right (a sample without ground passed over), and the facing
// they make.
class FacingWalk {
public:
    void take(const std::optional<double> &top) {
        if (!top)
            return;
        const double t = *top;
        if (seen_) {
            result_.fallRight = std::max(result_.fallRight, hiLeft_ - t);
            result_.fallLeft = std::max(result_.fallLeft, t - loLeft_);
            hiLeft_ = std::max(hiLeft_, t);
            loLeft_ = std::min(loLeft_, t);
        } else {
            hiLeft_ = t;
            loLeft_ = t;
            seen_ = true;
        }
    }

    AnalysisRuns::SlopeFacing facing() const {
        AnalysisRuns::SlopeFacing result = result_;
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

private:
    AnalysisRuns::SlopeFacing result_;
    bool seen_ = false;
    double hiLeft_ = 0.0;
    double loLeft_ = 0.0;
};

// Whether a coordinate leaves an edge's height finite whatever the other corners: one that is not finite, or so large
// that a height might not be, keeps the scan over every edge, whose order then decides.
bool sweepable(double v) {
    return std::fabs(v) <= 1e100;
}

bool sweepable(const std::vector<Polygon> &polygons) {
    for (const Polygon &polygon : polygons)
        for (const auto &[x, y] : polygon)
            if (!sweepable(x) || !sweepable(y))
                return false;
    return true;
}

struct Edge {
    double x1, y1, x2, y2, from, to;
    double ceiling;    // no height the edge gives within its reach is above this
    std::size_t order; // among all edges, polygon by polygon: the first of equal heights wins
};

Edge edgeOf(const Polygon &polygon, std::size_t i, std::size_t order) {
    const auto &[x1, y1] = polygon[i];
    const auto &[x2, y2] = polygon[(i + 1) % polygon.size()];
    const double lo = std::min(x1, x2);
    const double hi = std::max(x1, x2);
    const double fall = std::fabs(y2 - y1);
    // Past its ends by kSpan an edge climbs at most twice its rise, and rounding adds a few ulps: the margin is far
    // larger than either, the ceiling being only a filter that must never leave out an edge that could be on top.
    const double climb = hi - lo < kSpan ? 0.0 : fall * std::min(1.0, 2.0 * kSpan / (hi - lo));
    const double highest = std::max(y1, y2);
    const double ceiling = highest + climb + 1e-9 * (std::fabs(highest) + fall + 1.0);
    return {x1, y1, x2, y2, lo - kSpan, hi + kSpan, ceiling, order};
}

// The ground at x over the edges given, as groundTop reads it: an edge counts when x is in its reach, the first of
// equal heights (by order) wins, whatever the order the edges are taken in.
class TopOver {
public:
    void take(const Edge &e, double x) {
        const double lo = std::min(e.x1, e.x2);
        const double hi = std::max(e.x1, e.x2);
        const double y = hi - lo < kSpan ? std::max(e.y1, e.y2) : e.y1 + (e.y2 - e.y1) * (x - e.x1) / (e.x2 - e.x1);
        if (!top_ || y > *top_ || (y == *top_ && e.order < edge_->order)) {
            top_ = y;
            edge_ = &e;
        }
    }
    // Whether e can give no height at or above the top found so far.
    bool below(const Edge &e) const { return top_ && e.ceiling < *top_; }
    const std::optional<double> &top() const { return top_; }
    const Edge *edge() const { return edge_; }

private:
    std::optional<double> top_;
    const Edge *edge_ = nullptr;
};

// The working storage of one facing read, kept by each thread between reads: the tables are the size of the section,
// and memory first touched on every read (an edit of one point reads the facing again) costs more than the read.
struct FacingScratch {
    std::vector<double> xs, below, above, two, samples;
    std::vector<Edge> edges;
    std::vector<std::pair<double, std::size_t>> byFrom;
    std::vector<const Edge *> inReach;
};

FacingScratch &facingScratch() {
    thread_local FacingScratch scratch;
    return scratch;
}

// Into scratch.samples, the samples of groundSamples in its order, sorted as the corners run: their x sorted along
// the outlines' runs, and the three samples of each merged in. Samples that hold zeros of both signs, which std::sort
// may leave in either order, are taken from groundSamples itself; any other equal samples are the same number.
void groundSamplesAlongRuns(const std::vector<Polygon> &polygons, FacingScratch &scratch) {
    std::vector<double> &xs = scratch.xs;
    xs.clear();
    for (const Polygon &polygon : polygons)
        for (const auto &corner : polygon)
            xs.push_back(corner.first);
    slope_stability::detail::sort_values(xs);
    std::vector<double> &below = scratch.below, &above = scratch.above;
    below.resize(xs.size());
    above.resize(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        below[i] = xs[i] - kSampleStep;
        above[i] = xs[i] + kSampleStep;
    }
    std::vector<double> &two = scratch.two;
    two.resize(2 * xs.size());
    std::merge(below.begin(), below.end(), xs.begin(), xs.end(), two.begin());
    std::vector<double> &samples = scratch.samples;
    samples.resize(3 * xs.size());
    std::merge(two.begin(), two.end(), above.begin(), above.end(), samples.begin());
    bool plusZero = false, minusZero = false;
    for (const double x : samples)
        if (x == 0.0)
            (std::signbit(x) ? minusZero : plusZero) = true;
    if (plusZero && minusZero)
        samples = groundSamples(polygons);
}

// The facing of the ground at each of the ascending samples of sweepable polygons. Each edge joins the edges in reach
// once, when the samples reach it, and leaves for good once they pass it: each sample asks only the edges over it,
// and of those only the ones that may reach the top found so far, the edge on top at the sample before asked first.
AnalysisRuns::SlopeFacing sweepFacing(const std::vector<Polygon> &polygons, FacingScratch &scratch) {
    const std::vector<double> &samples = scratch.samples;
    std::vector<Edge> &edges = scratch.edges;
    edges.clear();
    for (const Polygon &polygon : polygons)
        for (std::size_t i = 0; i < polygon.size(); ++i)
            edges.push_back(edgeOf(polygon, i, edges.size()));
    // The edges are taken in the order of their reach's start through their places: moving the edges themselves
    // through a sort costs more than the sweep.
    std::vector<std::pair<double, std::size_t>> &byFrom = scratch.byFrom;
    byFrom.resize(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i)
        byFrom[i] = {edges[i].from, i};
    std::sort(byFrom.begin(), byFrom.end(),
              [](const std::pair<double, std::size_t> &a, const std::pair<double, std::size_t> &b) {
                  return a.first < b.first;
              });
    std::size_t next = 0;
    std::vector<const Edge *> &inReach = scratch.inReach;
    inReach.clear();
    const Edge *onTop = nullptr;
    FacingWalk walk;
    for (const double x : samples) {
        for (; next < byFrom.size() && byFrom[next].first <= x; ++next)
            inReach.push_back(&edges[byFrom[next].second]);
        TopOver top;
        if (onTop && x <= onTop->to)
            top.take(*onTop, x);
        for (std::size_t k = 0; k < inReach.size();) {
            const Edge &e = *inReach[k];
            if (!(x <= e.to)) { // passed for good
                inReach[k] = inReach.back();
                inReach.pop_back();
                continue;
            }
            ++k;
            if (!top.below(e))
                top.take(e, x);
        }
        onTop = top.edge();
        walk.take(top.top());
    }
    return walk.facing();
}

} // namespace

AnalysisRuns::SlopeFacing slopeFacingOfPlain(const std::vector<std::vector<std::pair<double, double>>> &polygons) {
    FacingWalk walk;
    for (const double x : groundSamples(polygons))
        walk.take(groundTop(polygons, x));
    return walk.facing();
}

AnalysisRuns::SlopeFacing slopeFacingOf(const std::vector<std::vector<std::pair<double, double>>> &polygons) {
    if (!sweepable(polygons))
        return slopeFacingOfPlain(polygons);
    FacingScratch &scratch = facingScratch();
    groundSamplesAlongRuns(polygons, scratch);
    return sweepFacing(polygons, scratch);
}

namespace {

bool facesOneWay(int facing) {
    return facing == 1 || facing == 2;
}

} // namespace

namespace {

// Number for number, as the key compares: a NaN coordinate never matches.
bool samePoints(const std::vector<slope_stability::RegionPoint> &a,
                const std::vector<slope_stability::RegionPoint> &b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || !(a[i].x == b[i].x) || !(a[i].y == b[i].y))
            return false;
    return true;
}

bool regionKept(const ProjectState &state, std::size_t region) {
    return regionMaterialId(state, int(region)) != kNoSoil;
}

} // namespace

bool AnalysisRuns::facingRecordsUnchanged() const {
    if (!facingRecords_)
        return false;
    const ProjectState &state = document_.state();
    const FacingRecords &was = *facingRecords_;
    if (!samePoints(was.points, state.points) || was.regionPointIds.size() != state.regions.size())
        return false;
    for (std::size_t i = 0; i < state.regions.size(); ++i)
        if (was.regionKept[i] != regionKept(state, i) || was.regionPointIds[i] != state.regions[i].point_ids)
            return false;
    return true;
}

AnalysisRuns::SlopeFacing AnalysisRuns::slopeFacing() const {
    // The records the polygons are made from, as they were when the cache was last found or confirmed, give the
    // same polygons and so the same facing.
    if (facingRecordsUnchanged())
        return facingCache_;
    const ProjectState &state = document_.state();
    facingCache_ = slopeFacingOf(keptPolygons(state));
    // Copied over the records kept before, into the room they hold.
    if (!facingRecords_)
        facingRecords_.emplace();
    FacingRecords &records = *facingRecords_;
    records.points = state.points;
    records.regionPointIds.resize(state.regions.size());
    records.regionKept.resize(state.regions.size());
    for (std::size_t i = 0; i < state.regions.size(); ++i) {
        records.regionPointIds[i] = state.regions[i].point_ids;
        records.regionKept[i] = regionKept(state, i);
    }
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
        statusLine_->setText(tr("Analysis direction changed: press F5 (F.S. on the tool bar) to refresh the results."));
    }
    document_.pushSnapshotIfChanged(QStringLiteral("Change Analysis Direction"));
}

} // namespace tarvelo
