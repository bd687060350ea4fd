// Geometry editing: splitting regions by a clicked line or a placed DXF line.
//
// The cut itself is the engine's; here the pieces are checked, the section is rebuilt and
// renumbered from them, and corners that meet are merged so that neighbours share points.
#include "app/MainWindow.h"

#include "app/mainwindow_geometry_edit_shared.h"
#include "canvas/SlopeCanvas.h"
#include "engine/polygon_cut.h"

#include <QDialog>
#include <QString>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>

using geometry_edit::report;

namespace {

using XY = MainWindow::XY;

// Sums the cross products of successive corners, the modulo closing the outline from last to
// first. The unit square sums to 2 and gives 1. The absolute value makes the direction of the
// outline irrelevant, and fewer than three corners give zero.
double shoelaceArea(const std::vector<XY> &polygon) {
    double sum = 0.0;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const XY &a = polygon[i];
        const XY &b = polygon[(i + 1) % n];
        sum += a.first * b.second - b.first * a.second;
    }
    return std::abs(sum) / 2.0;
}

// Twice the signed area of the triangle o, a, b: positive when b lies to the left of the direction
// from o to a, negative to the right, zero when the three are in line. For (0,0), (1,0), (0,1) it
// is 1.
double cross(const XY &o, const XY &a, const XY &b) {
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

// Each segment's ends lie strictly on opposite sides of the other's line.
bool crossProperly(const XY &p, const XY &q, const XY &r, const XY &s) {
    const double o1 = cross(p, q, r);
    const double o2 = cross(p, q, s);
    const double o3 = cross(r, s, p);
    const double o4 = cross(r, s, q);
    return ((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0));
}

// Compares each pair of edges that are not neighbours, so the work grows with the square of the
// corner count. Outlines that merely touch themselves pass, because crossProperly asks for a
// strict crossing. The area test comes first and also refuses a bow tie whose two equal halves
// cancel out.
bool isSimplePiece(const std::vector<XY> &polygon) {
    const std::size_t n = polygon.size();
    if (n < 3 || shoelaceArea(polygon) <= 1e-12)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            // Neighbouring edges share a corner.
            if (j == i + 1 || (i == 0 && j == n - 1))
                continue;
            if (crossProperly(polygon[i], polygon[(i + 1) % n], polygon[j], polygon[(j + 1) % n]))
                return false;
        }
    }
    return true;
}

std::map<int, XY> pointPositions(const std::vector<slope_stability::RegionPoint> &points) {
    std::map<int, XY> positions;
    for (const auto &point : points)
        positions[point.id] = {point.x, point.y}; // a repeated id: the later point wins
    return positions;
}

// Each region's outline as coordinates, in region order; an id with no point is left out.
std::vector<std::vector<XY>> regionPolygons(const std::map<int, XY> &positions,
                                            const std::vector<slope_stability::Region> &regions) {
    std::vector<std::vector<XY>> polygons;
    polygons.reserve(regions.size());
    for (const auto &region : regions) {
        std::vector<XY> polygon;
        for (int id : region.point_ids) {
            const auto found = positions.find(id);
            if (found != positions.end())
                polygon.push_back(found->second);
        }
        // An empty outline is pushed as well: a polygon's index has to equal its region's index,
        // because the split pieces refer back to their region by that number.
        polygons.push_back(std::move(polygon));
    }
    return polygons;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The clicked split line

void MainWindow::onDrawSplitLineClicked() {
    // Other tools are left before this one's state is set, so that the cancelling cannot undo what
    // the lines below set up.
    cancelAllDrawingModes();
    drawingSplitLine = true;
    splitLinePoints.clear();
    canvas->setDrawingEnabled(true);
    canvas->setDrawingPreview({}, false);
    report(statusLine, geometry_edit::kInfo,
           tr("Click a line across the section: every Region it crosses will be split along it. Need at least 2 "
              "points."));
    refreshDrawOverlay();
}

// Collects one corner of the line; nothing is cut until onFinishSplitLine. A click within 1e-6 m
// of the last corner, such as the second half of a double click, is dropped because it would add a
// segment without length. Only the last corner is compared, so the line may come back to an
// earlier one.
void MainWindow::onCanvasPointClickedForSplitLine(double x, double y) {
    if (!splitLinePoints.empty()) {
        const XY &last = splitLinePoints.back();
        if (std::hypot(x - last.first, y - last.second) < 1e-6)
            return;
    }
    splitLinePoints.emplace_back(x, y);
    canvas->setDrawingPreview(splitLinePoints, false);
    refreshDrawOverlay();
}

// The clicked corners live only in splitLinePoints and the project has not been touched yet, so
// there is nothing to put back and no undo step to record.
void MainWindow::onCancelSplitLine() {
    drawingSplitLine = false;
    splitLinePoints.clear();
    canvas->setDrawingEnabled(false);
    canvas->clearDrawingPreview();
    report(statusLine, geometry_edit::kNeutral, tr("Split line drawing canceled."));
    refreshDrawOverlay();
}

// ---------------------------------------------------------------------------------------------
// Cutting and checking

std::vector<MainWindow::SplitPiece> MainWindow::splitRegionsByLine(const std::vector<std::vector<XY>> &polygons,
                                                                   const std::vector<XY> &line) const {
    // Each piece carries the index of the polygon it came from. Outlines under three corners yield
    // no piece at all, which the callers count as uncut, just as they do a single piece. An
    // exception from the engine passes through to the callers, and both of them catch it.
    std::vector<SplitPiece> pieces;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        if (polygons[i].size() < 3)
            continue;
        for (auto &piece : slope_stability::split_polygon_by_line(polygons[i], line))
            pieces.push_back(SplitPiece{std::move(piece), i});
    }
    return pieces;
}

// Returns an empty text when the pieces can be used, otherwise the first fault found, worded to
// fit into the caller's message. The corners of each piece must stay inside the box around the
// section and the line; the area and shape tests apply only to regions in two or more pieces, as
// the others are rebuilt from their own outline and not from a piece.
QString MainWindow::splitPiecesFault(const std::vector<std::vector<XY>> &polygons,
                                     const std::vector<SplitPiece> &pieces, const std::vector<XY> &line) const {
    double left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;
    bool any = false;
    const auto extend = [&](const XY &p) {
        // The first point sets the box outright. Growing it from the zeros above would stretch the
        // box of a section at x 100 to 130 back to the origin and let stray corners through.
        if (!any) {
            left = right = p.first;
            bottom = top = p.second;
            any = true;
            return;
        }
        left = std::min(left, p.first);
        right = std::max(right, p.first);
        bottom = std::min(bottom, p.second);
        top = std::max(top, p.second);
    };
    for (const auto &polygon : polygons)
        std::for_each(polygon.begin(), polygon.end(), extend);
    std::for_each(line.begin(), line.end(), extend);
    // A piece may reach the box's edge by rounding only.
    const double margin = (std::max(right - left, top - bottom) + 1.0) * 1e-6;

    std::vector<int> pieceCount(polygons.size(), 0);
    std::vector<double> pieceArea(polygons.size(), 0.0);
    for (const SplitPiece &piece : pieces) {
        if (piece.regionIndex >= polygons.size())
            continue;
        ++pieceCount[piece.regionIndex];
        pieceArea[piece.regionIndex] += shoelaceArea(piece.polygon);
        for (const XY &corner : piece.polygon) {
            if (corner.first < left - margin || corner.first > right + margin || corner.second < bottom - margin ||
                corner.second > top + margin)
                return tr("a piece of region %1 would reach (%2, %3), outside the model")
                    .arg(piece.regionIndex + 1)
                    .arg(corner.first, 0, 'f', 2)
                    .arg(corner.second, 0, 'f', 2);
        }
    }
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        if (pieceCount[i] < 2)
            continue;
        const double area = shoelaceArea(polygons[i]);
        // The pieces together must cover what the region covered; overlapping pieces or a lost
        // strip show up as a different sum. For 200 m2 the allowance is 201e-6 m2, and the added 1
        // keeps it from shrinking to nothing for tiny regions.
        if (std::abs(pieceArea[i] - area) > (area + 1.0) * 1e-6)
            return tr("the pieces of region %1 would have an area of %2 m2 where it has %3 m2")
                .arg(i + 1)
                .arg(pieceArea[i], 0, 'f', 3)
                .arg(area, 0, 'f', 3);
    }
    for (const SplitPiece &piece : pieces) {
        if (piece.regionIndex >= polygons.size() || pieceCount[piece.regionIndex] < 2)
            continue;
        if (!isSimplePiece(piece.polygon))
            return tr("a piece of region %1 would not be a simple polygon").arg(piece.regionIndex + 1);
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Applying the line

void MainWindow::onFinishSplitLine() {
    // Works in two stages. Up to the count of cut regions the project is only read, so each early
    // return leaves the section as it was; too few points, an engine error or a faulty piece also
    // keep the line drawn so far. After that the points and regions are rebuilt in local lists and
    // moved into the project together.
    tarvelo::ProjectState &project = document_->edit();
    if (splitLinePoints.size() < 2) {
        report(statusLine, geometry_edit::kError, tr("Need at least 2 points to finish a split line."));
        return;
    }
    const std::map<int, XY> positions = pointPositions(project.points);
    const std::vector<std::vector<XY>> polygons = regionPolygons(positions, project.regions);

    std::vector<SplitPiece> pieces;
    try {
        pieces = splitRegionsByLine(polygons, splitLinePoints);
    } catch (const std::exception &error) {
        report(statusLine, geometry_edit::kError, tr("Split error: %1").arg(QString::fromStdString(error.what())));
        return;
    }
    const QString fault = splitPiecesFault(polygons, pieces, splitLinePoints);
    if (!fault.isEmpty()) {
        report(statusLine, geometry_edit::kError, tr("Not split: %1. Nothing was changed.").arg(fault));
        return;
    }

    std::vector<int> pieceCount(project.regions.size(), 0);
    std::vector<int> fullPieceCount(project.regions.size(), 0); // pieces of three corners or more
    for (const SplitPiece &piece : pieces) {
        ++pieceCount[piece.regionIndex];
        if (piece.polygon.size() >= 3)
            ++fullPieceCount[piece.regionIndex];
    }
    // A region counts as cut from two pieces on; a single piece means that the line did not divide
    // it.
    const int cutRegions =
        static_cast<int>(std::count_if(pieceCount.begin(), pieceCount.end(), [](int n) { return n >= 2; }));
    // Empties splitLinePoints, so it may run only once the line is no longer needed.
    const auto leaveTool = [this] {
        drawingSplitLine = false;
        splitLinePoints.clear();
        canvas->setDrawingEnabled(false);
        canvas->clearDrawingPreview();
    };
    if (cutRegions == 0) {
        leaveTool();
        report(statusLine, geometry_edit::kError,
               tr("That line didn't cross any Region; nothing was split. Draw it all the way through the geometry."));
        refreshDrawOverlay();
        return;
    }

    // Rebuild: the cut regions by their pieces, every other region as it was (a region still
    // being filled in included); corners within 1e-6 m become one point, numbered in order of use.
    std::vector<slope_stability::RegionPoint> newPoints;
    // Finds or adds the point for a corner. Ids run from 1 without gaps, so the point with id n
    // sits at position n - 1, which the T-junction pass below relies on. Corners at (5, 0) and
    // (5.0000004, 0) get the same id, and this is how neighbouring regions come to share points.
    const auto pointAt = [&newPoints](const XY &p) {
        for (const auto &point : newPoints) {
            if (std::abs(point.x - p.first) < 1e-6 && std::abs(point.y - p.second) < 1e-6)
                return point.id;
        }
        const int id = static_cast<int>(newPoints.size()) + 1;
        newPoints.push_back({id, p.first, p.second});
        return id;
    };
    // The loop reads both lists at each region's position, so they must be as long as the region
    // list first.
    project.regionMaterialIds.resize(project.regions.size(), -1);
    project.labelOffsets.resize(project.regions.size());
    std::vector<slope_stability::Region> newRegions;
    std::vector<int> newMaterialIds;
    std::vector<std::optional<std::pair<double, double>>> newOffsets;
    for (std::size_t i = 0; i < project.regions.size(); ++i) {
        const slope_stability::Region &parent = project.regions[i];
        // An uncut region still needs its corners looked up again, because the old ids mean
        // nothing in the new point list. Ids without a point drop out here.
        if (pieceCount[i] < 2) {
            slope_stability::Region kept = parent;
            kept.point_ids.clear();
            for (int id : parent.point_ids) {
                const auto found = positions.find(id);
                if (found != positions.end())
                    kept.point_ids.push_back(pointAt(found->second));
            }
            // Ids follow the new order. When the second of three regions is cut in two, the pieces
            // become 2 and 3 and the old third region becomes 4.
            kept.id = static_cast<int>(newRegions.size()) + 1;
            newRegions.push_back(std::move(kept));
            newMaterialIds.push_back(project.regionMaterialIds[i]);
            newOffsets.push_back(project.labelOffsets[i]);
            continue;
        }
        for (const SplitPiece &piece : pieces) {
            if (piece.regionIndex != i || piece.polygon.size() < 3)
                continue;
            // Copying the parent carries over whatever else a region holds; only the outline and
            // the id are the piece's own. The material is inherited below.
            slope_stability::Region region = parent;
            region.point_ids.clear();
            for (const XY &corner : piece.polygon)
                region.point_ids.push_back(pointAt(corner));
            region.id = static_cast<int>(newRegions.size()) + 1;
            newRegions.push_back(std::move(region));
            newMaterialIds.push_back(project.regionMaterialIds[i]);
            // An offset set for the whole region is not handed to several pieces, since it would
            // shift each of their labels alike; they start without one.
            newOffsets.push_back(fullPieceCount[i] == 1 ? project.labelOffsets[i] : std::nullopt);
        }
    }

    // T-junctions: a point lying inside an edge of a region is inserted into that edge.
    for (auto &region : newRegions) {
        // A reference to the region's current outline, which must stay unchanged while the edges
        // are walked; the new ids therefore gather in a separate list that replaces it at the end.
        // For example, an uncut neighbour with an edge from (0,0) to (10,0) gains the point (4,0)
        // that a cut next to it created, so that both sides of the boundary share it.
        const std::vector<int> &outline = region.point_ids;
        if (outline.size() < 3)
            continue; // a region still being filled in is carried over as it is
        std::vector<int> rebuilt;
        const std::size_t n = outline.size();
        for (std::size_t i = 0; i < n; ++i) {
            const int aId = outline[i];
            const int bId = outline[(i + 1) % n];
            rebuilt.push_back(aId);
            const auto &a = newPoints[static_cast<std::size_t>(aId - 1)];
            const auto &b = newPoints[static_cast<std::size_t>(bId - 1)];
            const double ex = b.x - a.x;
            const double ey = b.y - a.y;
            const double lengthSquared = ex * ex + ey * ey;
            // An edge without length has no direction, and the division below would be by zero.
            // Its first corner is already in the list.
            if (lengthSquared < 1e-18)
                continue;
            std::vector<std::pair<double, int>> inserted;
            for (const auto &w : newPoints) {
                // Points already in the outline are passed over, so that no id is inserted a
                // second time where the outline runs close to itself.
                if (w.id == aId || w.id == bId || std::find(outline.begin(), outline.end(), w.id) != outline.end())
                    continue;
                // The fraction of the edge at which the point's foot falls: for the edge (0,0) to
                // (10,0) and the point (4,0), 40 / 100 = 0.4. Values at or beyond the ends belong
                // to the corners, not to the edge's inside.
                const double t = ((w.x - a.x) * ex + (w.y - a.y) * ey) / lengthSquared;
                if (t < 1e-6 || t > 0.999999)
                    continue;
                const double dx = w.x - (a.x + t * ex);
                const double dy = w.y - (a.y + t * ey);
                // The distance is compared as a square, so 1e-12 stands for 1e-6 m, the same
                // tolerance that merges corners.
                if (dx * dx + dy * dy > 1e-12)
                    continue;
                inserted.emplace_back(t, w.id);
            }
            // The points were found in id order, but the outline needs them in the order met from
            // a to b: one at 0.4 goes before one at 0.7 whatever their ids.
            std::sort(inserted.begin(), inserted.end());
            for (const auto &entry : inserted)
                rebuilt.push_back(entry.second);
        }
        region.point_ids = std::move(rebuilt);
    }

    // Tell the document how the positions changed, the highest position first so that each
    // report's position still names the region it meant.
    std::vector<tarvelo::RegionPositionChange> changes;
    // The test runs before the decrement, so the unsigned index goes from the last region down to
    // 0 without wrapping. With regions 0 and 2 cut, 2 is reported first; the other way round, the
    // extra piece of region 0 would already have moved region 2 to position 3.
    for (std::size_t i = project.regions.size(); i-- > 0;) {
        if (pieceCount[i] < 2)
            continue;
        tarvelo::RegionPositionChange change;
        change.index = static_cast<int>(i);
        if (fullPieceCount[i] == 0) {
            change.kind = tarvelo::RegionPositionChange::Erase;
        } else {
            change.kind = tarvelo::RegionPositionChange::ReplaceByPieces;
            change.pieces = fullPieceCount[i];
        }
        changes.push_back(change);
    }

    project.points = std::move(newPoints);
    project.regions = std::move(newRegions);
    for (const tarvelo::RegionPositionChange &change : changes)
        document_->applyRegionPositionChange(change);
    // These two lists are set after the reports, so the values worked out above stand even if
    // applying a change adjusts them too. They were built side by side with the new regions and
    // match them by position.
    project.regionMaterialIds = std::move(newMaterialIds);
    project.labelOffsets = std::move(newOffsets);

    leaveTool();
    // Picks name regions by position and corners by index, which the rebuild has renumbered:
    // a Delete after the split must not take some other region's corners.
    canvas->clearSelection();
    // The tables and the canvas are refreshed by hand because commitEdit notifies the document as
    // the window's own edit, and the window's handlers for section changes skip their refresh
    // during that. The undo step is taken last, from the finished section.
    refreshPointsTable();
    refreshRegionsTable();
    updateCanvasFromInputs();
    commitEdit(tarvelo::ProjectDocument::Section, QStringLiteral("Split Region by Line"));
    report(statusLine, geometry_edit::kDone,
           QStringLiteral("Split %1 region(s) into %2 total.").arg(cutRegions).arg(project.regions.size()));
}

// ---------------------------------------------------------------------------------------------
// The DXF split line

std::vector<MainWindow::XY> MainWindow::placedDxfLine() const {
    std::vector<XY> line;
    line.reserve(dxfLinePoints.size());
    // The offset and the nudges are added on each call and the line as read stays untouched, so
    // moving it repeatedly builds up no rounding and the placement can be changed at any time.
    for (const XY &p : dxfLinePoints)
        line.emplace_back(p.first + dxfLineOffset.first + dxfNudgeX, p.second + dxfLineOffset.second + dxfNudgeY);
    return line;
}

// The layer dialog and the DXF reader belong to the drawing import, which this build does not
// have yet; the command leaves every other tool, as it will before asking for a file, and the
// line the dialog chooses goes to startDxfLinePlacement.
void MainWindow::onSplitByDxfLine() {
    cancelAllDrawingModes();
}

// Starts placing a line afresh, with earlier offsets and nudges cleared. Placement 0, or an empty
// line, keeps the line's own coordinates; 2 moves the reference corner onto the target, so a
// reference at (10, 5) and a target at (40, 25) give an offset of (30, 20); other values let the
// line follow the mouse.
void MainWindow::startDxfLinePlacement(const std::vector<XY> &line, const QString &name, int placement,
                                       int referenceIndex, XY target) {
    dxfLinePoints = line;
    dxfLineName = name.isEmpty() ? tr("(no layer)") : name;
    dxfLineFollowsMouse = false;
    dxfLineOffset = {0.0, 0.0};
    dxfNudgeX = 0.0;
    dxfNudgeY = 0.0;
    dxfLineReference = 0;
    if (placement != 0 && !line.empty()) {
        // Brings an index outside the line to its nearest end. The check for an empty line above
        // is needed here too, as the upper limit would otherwise be -1, below the lower one.
        dxfLineReference = std::clamp(referenceIndex, 0, static_cast<int>(line.size()) - 1);
        if (placement == 2) {
            const XY &reference = line[static_cast<std::size_t>(dxfLineReference)];
            dxfLineOffset = {target.first - reference.first, target.second - reference.second};
        } else {
            dxfLineFollowsMouse = true;
        }
    }
    canvas->setDrawingEnabled(dxfLineFollowsMouse);
    placingDxfLine = true;
    canvas->setFocus();
    refreshDxfLinePlacement();
}

// Tries the cut on the placed line first and returns without a message, still in placement, when
// it would divide nothing or the engine throws. A line that still follows the mouse cannot be
// confirmed. Otherwise the line is handed over as though it had been clicked, so both tools share
// the checks, the rebuild and the undo step of onFinishSplitLine.
void MainWindow::onConfirmDxfLine() {
    if (!placingDxfLine || dxfLineFollowsMouse)
        return;
    const std::vector<XY> line = placedDxfLine();
    if (line.size() < 2)
        return;
    // Only a placement that would split at least one region can be confirmed.
    const std::map<int, XY> positions = pointPositions(document_->state().points);
    const std::vector<std::vector<XY>> polygons = regionPolygons(positions, document_->state().regions);
    std::vector<int> pieceCount(polygons.size(), 0);
    try {
        for (const SplitPiece &piece : splitRegionsByLine(polygons, line))
            ++pieceCount[piece.regionIndex];
    } catch (const std::exception &) {
        return;
    }
    if (std::none_of(pieceCount.begin(), pieceCount.end(), [](int n) { return n >= 2; }))
        return;

    // Placement has to end before the handover, and splitLinePoints must be filled by then because
    // onFinishSplitLine takes its line from there. That call cuts again from scratch; the pieces
    // of the trial were only counted.
    placingDxfLine = false;
    dxfLineFollowsMouse = false;
    canvas->clearSplitLinePreview();
    splitLinePoints = line;
    drawingSplitLine = true;
    onFinishSplitLine();
    refreshDrawOverlay();
}
