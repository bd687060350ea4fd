// The notes a run adds about where its surface lies: on a bound of the grid search, past an end
// of the model while still below the ground, touching the ground inside its mass, crossing the
// ground more than twice; and the note on slices in tension near the crest. None of them throws:
// a note never stops a run.
#include "runs/AnalysisRuns.h"

#include "document/ProjectDocument.h"
#include "runs/RunLog.h"

#include "engine/geometry.h"
#include "engine/geometry_region.h"
#include "engine/reinforcement.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace tarvelo {

namespace {

// distance is at most limit, a rounding error past it included: a circle whose centre or lowest
// point was computed to lie exactly on the edge of the band (yc - R for a level of 0.19) counts.
bool within(double distance, double limit) {
    // The allowance grows with limits above 1: a limit of 0.25 accepts up to 1e-12 more, a limit
    // of 50 up to 5e-11 more.
    return distance <= limit + 1e-12 * std::max(1.0, std::abs(limit));
}

} // namespace

// Compares the circle with the ranges of the pass just as they stand, so both have to be in the
// same x frame. An empty string means that no bound was reached.
QString AnalysisRuns::searchBoundsMessage(const slope_stability::TrialResult &trial,
                                          const slope_stability::GridSearchParams &pass) const {
    QStringList bounds;
    // A centre within half a grid step of an end of its range sits on that bound; a grid of one
    // row or column (or no width) has no step and so no bound on that axis.
    const auto onRangeEnds = [&bounds](double value, std::pair<double, double> range, int count, const QString &min,
                                       const QString &max) {
        if (count < 2)
            return;
        // A range of 0 to 10 with 11 centres has a step of 1, so a centre at 9.5 is on the max
        // bound and one at 9.4 is not.
        const double step = std::abs(range.second - range.first) / (count - 1);
        // Written as a negation so that a step that is not a number is turned away along with
        // zero.
        if (!(step > 0.0))
            return;
        if (within(std::abs(value - range.first), step / 2.0))
            bounds << min;
        if (within(std::abs(value - range.second), step / 2.0))
            bounds << max;
    };
    onRangeEnds(trial.xc, pass.xc_range, pass.nx, QStringLiteral("grid Xc min"), QStringLiteral("grid Xc max"));
    onRangeEnds(trial.yc, pass.yc_range, pass.ny, QStringLiteral("grid Yc min"), QStringLiteral("grid Yc max"));

    const double span = std::abs(pass.min_depth_y - pass.max_depth_y);
    if (span > 0.0) {
        // The depth bounds are levels of the circle's lowest point. With depths from 20 down to 0
        // the band is 0.2, so a circle reaching down to 0.15 is reported at max depth.
        const double lowest = trial.yc - trial.radius;
        if (within(std::abs(lowest - pass.min_depth_y), 0.01 * span))
            bounds << QStringLiteral("min depth");
        if (within(std::abs(lowest - pass.max_depth_y), 0.01 * span))
            bounds << QStringLiteral("max depth");
    }
    if (bounds.isEmpty())
        return {};
    return searchBoundsLine(bounds);
}

// Turns the surface into a polyline in the engine's x, reads its height at both ends of the ground
// and reports each end where it is still below the ground. A circle with a positive radius takes
// precedence over the polyline; with neither, the note is empty.
QString AnalysisRuns::modelEndNote(const slope_stability::GeometryEngine &geometry,
                                   const slope_stability::TrialResult *circle, const std::vector<XY> *polyline) const {
    try {
        const auto [gx0, gx1] = geometry.ground_bounds();

        std::vector<XY> surface;
        if (circle && circle->radius > 0.0) {
            const double xc = circle->xc, yc = circle->yc, R = circle->radius;
            std::vector<double> xs;
            // Room for the 401 even samples and the two ends of the ground.
            xs.reserve(403);
            for (int i = 0; i <= 400; ++i)
                xs.push_back(xc - R + 2.0 * R * i / 400.0);
            // The ends of the ground become samples themselves, so the height there comes from the
            // arc and not from a chord between two neighbours, which would lie above it.
            for (double end : {gx0, gx1})
                if (end > xc - R && end < xc + R)
                    xs.push_back(end);
            std::sort(xs.begin(), xs.end());
            const auto [entry, exit] = geometry.entry_exit_x(xc, yc, R);
            // Only the arc between entry and exit bounds the mass. The tolerance keeps a sample
            // that rounding puts just outside, such as an end of the ground that is also the
            // entry.
            const double tol = 1e-9 * std::max(1.0, R);
            for (double x : xs) {
                if (x < entry - tol || x > exit + tol)
                    continue;
                // At the circle's extreme left and right rounding can make this slightly negative;
                // the arc is at the height of the centre there, and the root would not be a
                // number.
                const double d = R * R - (x - xc) * (x - xc);
                surface.emplace_back(x, d < 0.0 ? yc : yc - std::sqrt(d));
            }
        } else if (polyline) {
            surface = *polyline;
        }

        const bool reversed = isDirectionReversed();
        QStringList sentences;
        for (const bool leftEnd : {true, false}) {
            const double x = leftEnd ? gx0 : gx1;
            // The surface starts or stops inside the model at this end, so there is nothing to
            // report. The test relies on points that run from left to right.
            if (surface.size() < 2 || x < surface.front().first - 1e-9 || x > surface.back().first + 1e-9)
                continue;
            std::optional<double> y;
            for (std::size_t i = 0; i + 1 < surface.size(); ++i) {
                const auto [x1, y1] = surface[i];
                const auto [x2, y2] = surface[i + 1];
                if (x < x1 - 1e-9 || x > x2 + 1e-9)
                    continue;
                // A vertical piece: the lower end is where the surface leaves the section.
                y = x1 >= x2 ? std::min(y1, y2) : y1 + (y2 - y1) * (x - x1) / (x2 - x1);
                break;
            }
            if (!y)
                continue;
            const double ground = geometry.ground_elevation(x);
            // A surface that meets the ground at the end, to within 0.001, is no finding. In a
            // mirrored run the engine's left end is the window's right one: an end at -30 is
            // reported as the right end at x 30.
            if (*y < ground - 0.001)
                sentences << modelEndLine(leftEnd != reversed, reversed ? -x : x, ground - *y);
        }
        return sentences.join(QLatin1Char(' '));
    } catch (const std::exception &) {
        return {};
    }
}

// Looks for a mass that ends before the circle's second ground crossing. With crossings at 2 and
// 8, an exit at 5 gives the line and an exit at 8 gives none. Takes xc in the engine's x and
// mirrors only the reported position.
QString AnalysisRuns::groundTouchLine(const slope_stability::GeometryEngine &geometry, double xc, double yc, double R,
                                      bool critical) const {
    // The ground polyline is read from the region geometry, so another kind of engine gets no
    // line.
    const auto *region = dynamic_cast<const slope_stability::RegionGeometry *>(&geometry);
    if (!region || !(R > 0.0))
        return {};
    try {
        const std::vector<double> crossings =
            slope_stability::detail::circle_ground_crossings(xc, yc, R, region->ground_polyline);
        if (crossings.size() < 2)
            return {};
        const double exit = geometry.entry_exit_x(xc, yc, R).second;
        // The mass reaches the second crossing: the circle leaves the ground there, no touch.
        if (exit >= crossings[1] - 1e-9)
            return {};
        // The elevation is looked up with the engine's x, before the sign is turned for the text.
        const double y = geometry.ground_elevation(exit);
        return tarvelo::groundTouchLine(critical, isDirectionReversed() ? -exit : exit, y);
    } catch (const std::exception &) {
        return {};
    }
}

QString AnalysisRuns::anchorsAlongSlidingNote(const std::vector<slope_stability::Slice> &slices,
                                              const GeometryInputs &inputs, const slope_stability::SlipShape &shape,
                                              const slope_stability::GeometryEngine &geometry) const {
    try {
        QList<int> numbers;
        // Indexes count from 0 and the note's numbers from 1, so index 0 is written as 1.
        for (std::size_t k :
             slope_stability::fixed_anchors_pulling_along_sliding(slices, inputs.reinforcements, shape, &geometry))
            numbers << int(k) + 1;
        return anchorsAlongSlidingLines(numbers);
    } catch (const std::exception &) {
        return {};
    }
}

// Checks the circle in the trial circle fields, not a search result, and joins up to two findings:
// too many ground crossings and a touch inside the mass.
QString AnalysisRuns::specifiedCircleMassLine(const slope_stability::GeometryEngine &geometry) const {
    const auto *region = dynamic_cast<const slope_stability::RegionGeometry *>(&geometry);
    if (!region)
        return {};
    try {
        const bool reversed = isDirectionReversed();
        const TrialCircle &circle = document_.state().analysis.trialCircle;
        // The fields hold window x while the geometry is built mirrored for a reversed direction,
        // so the centre has to be mirrored before the engine sees it.
        const double xc = reversed ? -circle.xc : circle.xc;
        const double yc = circle.yc;
        const double R = circle.r;
        const std::vector<double> crossings =
            slope_stability::detail::circle_ground_crossings(xc, yc, R, region->ground_polyline);
        auto [a, b] = geometry.entry_exit_x(xc, yc, R);
        // Mirroring back swaps the order: an entry at -8 and an exit at -2 become 8 and 2, which
        // is why the line below is given the smaller one first.
        if (reversed) {
            a = -a;
            b = -b;
        }
        QString mass;
        // Two crossings are the ordinary entry and exit; from the third on the circle cuts the
        // ground again.
        if (crossings.size() >= 3)
            mass = groundCrossingsLine(static_cast<int>(crossings.size()), std::min(a, b), std::max(a, b));
        // Passes the engine's xc, since the method turns its own result back to window x.
        const QString touch = groundTouchLine(geometry, xc, yc, R, false);
        if (!mass.isEmpty() && !touch.isEmpty())
            return mass + QLatin1Char('\n') + touch;
        return mass.isEmpty() ? touch : mass;
    } catch (const std::exception &) {
        return {};
    }
}

// A single slice with a pore pressure other than zero withdraws the Fellenius value.
// tensionZoneMessage then leaves out the comparison with Bishop.
std::optional<double> AnalysisRuns::felleniusForComparison(const std::vector<slope_stability::Slice> &slices,
                                                           std::optional<double> felleniusFs) {
    for (const slope_stability::Slice &slice : slices) {
        if (slice.pore_pressure != 0.0)
            return std::nullopt;
    }
    return felleniusFs;
}

// Chooses the middle part of the note by the order of the two factors: Bishop 1.20 against
// Fellenius 1.25 gives the reversed wording, 1.25 against 1.20 the milder one, and no Fellenius
// value the plain one without numbers.
QString AnalysisRuns::tensionZoneMessage(const TensionZone &zone, double bishopFs,
                                         std::optional<double> felleniusFs) const {
    QString middle;
    if (!felleniusFs) {
        middle = QStringLiteral("Bishop and the GLE methods subtract that as if it were strength, so their factor of "
                                "safety is reduced by it.");
    } else if (*felleniusFs > bishopFs) {
        middle = QStringLiteral("Bishop and the GLE methods subtract that as if it were strength, and here it has "
                                "REVERSED the usual order: Bishop %1 against Fellenius %2, which has no interslice "
                                "force to lose. That reversal is the point at which these numbers stop being "
                                "trustworthy.")
                     .arg(fsText(bishopFs), fsText(*felleniusFs));
    } else {
        middle = QStringLiteral("Bishop and the GLE methods subtract that as if it were strength, so their factor of "
                                "safety is reduced by it. On this surface it has NOT reversed the usual order (Bishop "
                                "%1 still sits above Fellenius %2), so the effect is small, and this is a note rather "
                                "than a warning.")
                     .arg(fsText(bishopFs), fsText(*felleniusFs));
    }
    return tensionZoneLine(zone.count, zone.total, zone.depth, middle);
}

} // namespace tarvelo
