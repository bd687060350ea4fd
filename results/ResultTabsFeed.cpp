/*
 * Slices and solves the open case's reported surface again for the result tab in front, and passes
 * that tab's receiver either data or a sentence. A refresh compares the three pages with the
 * current one, feeds the match and leaves the others owing a feed, which they get once a tab
 * switch is reported. The pages must be set first; a receiver that is missing is passed over. A
 * std::exception thrown on the way ends inside the feed, as a sentence or as an empty line of
 * thrust.
 */
#include "results/ResultTabsFeed.h"

#include "document/ProjectDocument.h"
#include "runs/AnalysisRuns.h"

#include "engine/geometry_region.h"

#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <unordered_map>

namespace tarvelo {

namespace {

QString noSlicesText() {
    return ResultTabsFeed::tr("The reported surface has no slices to show.");
}

// A tab's sentence; a receiver that is not set yet hears nothing.
void say(const ResultTabsFeed::NotRun &setNotRun, const QString &text) {
    if (setNotRun)
        setNotRun(text);
}

} // namespace

QVector<QPolygonF> sectionPolygons(const ProjectState &state) {
    std::unordered_map<int, QPointF> byId;
    // Where two points carry the same id, emplace keeps the first.
    for (const slope_stability::RegionPoint &point : state.points)
        byId.emplace(point.id, QPointF(point.x, point.y));
    QVector<QPolygonF> polygons;
    for (const slope_stability::Region &region : state.regions) {
        QPolygonF polygon;
        for (int id : region.point_ids) {
            // An id without a point is skipped and the polygon closes over the gap: four corners
            // with one unknown become a triangle, with two unknown the region is dropped.
            const auto found = byId.find(id);
            if (found != byId.end())
                polygon << found->second;
        }
        if (polygon.size() > 2)
            polygons << polygon;
    }
    return polygons;
}

ResultTabsFeed::ResultTabsFeed(const ProjectDocument &document, const AnalysisRuns &runs, QObject *parent)
    : QObject(parent), document_(document), runs_(runs) {}

// Only stores the pages; the first feed comes with the next refresh or tab switch.
void ResultTabsFeed::setTabs(QTabWidget *tabs, QWidget *lambdaTab, QWidget *baseStressTab, QWidget *alongSurfaceTab) {
    tabs_ = tabs;
    lambdaTab_ = lambdaTab;
    baseStressTab_ = baseStressTab;
    alongSurfaceTab_ = alongSurfaceTab;
}

bool ResultTabsFeed::openCaseHasResult() const {
    const int open = document_.openCaseIndex();
    // The range test has to come before the indexing, since the open index can be negative or past
    // the end.
    return open >= 0 && open < int(document_.cases().size()) &&
           document_.cases()[std::size_t(open)].criticalFs.has_value();
}

// With some other page in front, all three tabs become stale and nothing is computed. A tab that
// got the not-run sentence counts as fed.
void ResultTabsFeed::refreshResultTabs() {
    if (!tabs_ || !lambdaTab_ || !baseStressTab_ || !alongSurfaceTab_)
        return;
    const QWidget *current = tabs_->currentWidget();
    const bool hasResult = openCaseHasResult();
    const QString notRun = tr("Not run: press F5 or F.S. to run this case.");

    lambdaTabStale_ = current != lambdaTab_;
    if (!lambdaTabStale_) {
        if (hasResult)
            feedLambda();
        else
            say(lambda_.setNotRun, notRun);
    }
    baseStressTabStale_ = current != baseStressTab_;
    if (!baseStressTabStale_) {
        if (hasResult)
            feedBaseStress();
        else
            say(baseStress_.setNotRun, notRun);
    }
    alongSurfaceTabStale_ = current != alongSurfaceTab_;
    if (!alongSurfaceTabStale_) {
        if (hasResult)
            feedAlongSurface();
        else
            say(alongSurface_.setNotRun, notRun);
    }
}

// The refresh feeds the tab widget's current page, not the page passed in, so the switch must
// already have happened. As a refresh leaves the tabs behind the front one stale, going back to a
// tab computes it again.
void ResultTabsFeed::onTabShown(QWidget *page) {
    if (!page || (page != lambdaTab_ && page != baseStressTab_ && page != alongSurfaceTab_))
        return;
    if (anyTabStale())
        refreshResultTabs();
}

// May throw when the surface has no solution; both callers turn that into their own sentence.
ResultTabsFeed::SliceRows ResultTabsFeed::sliceRows() const {
    if (rowsSource_)
        return rowsSource_();
    return computeSliceForceData(runs_);
}

// The receiver is called inside the try as well, so an exception from it also ends as the sentence
// below.
void ResultTabsFeed::feedLambda() {
    try {
        const GeometryInputs inputs = runs_.computeGeometryInputs();
        const std::shared_ptr<const slope_stability::RegionGeometry> geometry = runs_.buildGeometry(inputs);
        std::vector<slope_stability::Slice> slices = runs_.currentSurfaceSlices(*geometry, inputs).slices;
        if (slices.empty()) {
            say(lambda_.setNotRun, noSlicesText());
            return;
        }
        if (lambda_.setSurface)
            lambda_.setSurface(std::move(slices), runs_.methodOptions());
    } catch (const std::exception &) {
        say(lambda_.setNotRun, tr("The reported surface could not be sliced again."));
    }
}

void ResultTabsFeed::feedBaseStress() {
    try {
        SliceRows rows = sliceRows();
        QVector<QPolygonF> polygons = sectionPolygons(document_.state());
        // Catches its own failures and returns no points, so a missing line of thrust does not
        // cost the tab its stresses.
        std::vector<ThrustPoint> thrust = thrustPoints();
        if (rows.empty()) {
            say(baseStress_.setNotRun, noSlicesText());
            return;
        }
        if (baseStress_.setData)
            baseStress_.setData(std::move(polygons), std::move(rows), std::move(thrust));
    } catch (const std::exception &) {
        say(baseStress_.setNotRun, tr("Neither Morgenstern-Price nor Spencer has a solution on the reported surface, "
                                      "so there are no base stresses to show."));
    }
}

// Works like the base-stress feed without the line of thrust; the polygons are built only once
// there are rows and a receiver.
void ResultTabsFeed::feedAlongSurface() {
    try {
        SliceRows rows = sliceRows();
        if (rows.empty()) {
            say(alongSurface_.setNotRun, noSlicesText());
            return;
        }
        if (alongSurface_.setSlices)
            alongSurface_.setSlices(std::move(rows), sectionPolygons(document_.state()));
    } catch (const std::exception &) {
        say(alongSurface_.setNotRun, tr("Neither Morgenstern-Price nor Spencer has a solution on the reported "
                                        "surface, so there are no slice forces to show."));
    }
}

// Solves in the engine's coordinates and converts each boundary to window coordinates at the end:
// x is negated for a reversed direction, and the axis height is added to the arm.
std::vector<ThrustPoint> ResultTabsFeed::thrustPoints() const {
    std::vector<ThrustPoint> points;
    try {
        const GeometryInputs inputs = runs_.computeGeometryInputs();
        const std::shared_ptr<const slope_stability::RegionGeometry> geometry = runs_.buildGeometry(inputs);
        const AnalysisRuns::CurrentSurface surface = runs_.currentSurfaceSlices(*geometry, inputs);
        const std::vector<slope_stability::Slice> &slices = surface.slices;
        // Beyond this point n is at least 1, which n - 1 in the loop relies on.
        if (slices.empty())
            return points;
        const double x0 = surface.axisX;
        const double y0 = surface.axisY;
        const slope_stability::AnalyzeOptions options = runs_.methodOptions();
        const AnalysisRuns::SliceDiagramSolve solve = runs_.solveForSliceDiagram(slices, options);
        // A solution that carries no lambda goes in as lambda 0.
        const slope_stability::LineOfThrust line = slope_stability::line_of_thrust(
            slices, solve.result.fs, solve.result.lambda.value_or(0.0), solve.interslice, options.kh, options.kv, 0.01,
            slope_stability::IntersliceScheme::SolvedFarShear, 0.0);

        // The forces are scaled by the largest magnitude: with E of -50 and 200, the relative
        // values are 0.25 and 1.
        double largestE = 0.0;
        for (double e : line.E)
            largestE = std::max(largestE, std::fabs(e));
        const bool mirrored = runs_.isDirectionReversed();
        const std::size_t n = slices.size();
        points.reserve(line.arm.size());
        for (std::size_t i = 0; i < line.arm.size(); ++i) {
            // Boundary i is slice i's crest-side edge; the last one the toe-side edge of the last slice.
            const slope_stability::Slice &slice = slices[std::min(i, n - 1)];
            // The slice's centre lies at x0 - weight_arm. With x0 = 50, an arm of 10 and a width
            // of 2, the boundary before the slice is at 39; if it is the last slice, the closing
            // boundary is at 41. Mirrored, they become -39 and -41.
            const double engineX =
                i < n ? x0 - slice.weight_arm - slice.width / 2.0 : x0 - slice.weight_arm + slice.width / 2.0;
            ThrustPoint point;
            point.x = mirrored ? -engineX : engineX;
            // A non-finite arm marks a boundary without a usable point of action; y is then set to
            // 0 so that no NaN or infinity reaches the tab.
            point.hasY = std::isfinite(line.arm[i]);
            point.y = point.hasY ? line.arm[i] + y0 : 0.0;
            point.relativeE = largestE > 0.0 && i < line.E.size() ? std::fabs(line.E[i]) / largestE : 0.0;
            // This inner try limits a failed ground lookup to its own point; the outer catch would
            // discard the whole line. The lookup takes the engine's x, not the mirrored one.
            try {
                point.groundY = geometry->ground_elevation(engineX);
            } catch (const std::exception &) {
                point.groundY = std::numeric_limits<double>::infinity();
            }
            point.baseY = AnalysisRuns::surfaceBaseY(surface, engineX);
            points.push_back(point);
        }
    } catch (const std::exception &) {
        // The tab shows its stresses without the line.
        points.clear();
    }
    return points;
}

} // namespace tarvelo
