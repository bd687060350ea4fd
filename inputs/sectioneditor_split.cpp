// The section editor: splitting regions by a clicked line or a placed DXF line (placed in
// sectioneditor_dxfline.cpp).
//
// The cut itself is the engine's; here the pieces are checked, the section is rebuilt and
// renumbered from them, and corners that meet are merged so that neighbours share points.
#include "inputs/SectionEditor.h"

#include "canvas/SlopeCanvas.h"
#include "engine/polygon.h"
#include "engine/polygon_cut.h"
#include "inputs/GeometryEditShared.h"

#include <QDialog>
#include <QString>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <set>

using geometry_edit::report;

namespace tarvelo {

namespace {

using XY = SectionEditor::XY;

std::map<int, XY> pointPositions(const std::vector<slope_stability::RegionPoint> &points) {
    std::map<int, XY> positions;
    for (const auto &point : points)
        positions[point.id] = {point.x, point.y}; // a repeated id: the later point wins
    return positions;
}

// Each region's outline as coordinates, in region order; an id with no point is left out.
std::vector<std::vector<XY>> regionPolygons(const std::map<int, XY> &positions,
                                            const std::vector<slope_stability::Region> &regions) {
    // A region without usable points still gets an entry, an empty one, so that polygon i always
    // belongs to region i.
    std::vector<std::vector<XY>> polygons;
    polygons.reserve(regions.size());
    for (const auto &region : regions) {
        std::vector<XY> polygon;
        for (int id : region.point_ids) {
            const auto found = positions.find(id);
            if (found != positions.end())
                polygon.push_back(found->second);
        }
        polygons.push_back(std::move(polygon));
    }
    return polygons;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The clicked split line

void SectionEditor::onDrawSplitLineClicked() {
    cancelAllDrawingModes();
    drawingSplitLine_ = true;
    // Points left from an earlier line are dropped, or the new line would start from them.
    splitLinePoints_.clear();
    canvas_->setDrawingEnabled(true);
    canvas_->setDrawingPreview({}, false);
    report(statusLine_, geometry_edit::kInfo,
           tr("Click a line across the section: every Region it crosses will be split along it. Need at least 2 "
              "points."));
    refreshDrawOverlay();
}

void SectionEditor::onCanvasPointClickedForSplitLine(double x, double y) {
    if (!splitLinePoints_.empty()) {
        // Two equal points in a row would make a segment of no length, so a repeated click is
        // ignored. The line may have any number of points; it is applied only by
        // onFinishSplitLine.
        const XY &last = splitLinePoints_.back();
        if (std::hypot(x - last.first, y - last.second) < 1e-6)
            return;
    }
    splitLinePoints_.emplace_back(x, y);
    canvas_->setDrawingPreview(splitLinePoints_, false);
    refreshDrawOverlay();
}

void SectionEditor::onCancelSplitLine() {
    drawingSplitLine_ = false;
    // The clicks live only in this list until the line is finished, so canceling has nothing to
    // undo in the document.
    splitLinePoints_.clear();
    canvas_->setDrawingEnabled(false);
    canvas_->clearDrawingPreview();
    report(statusLine_, geometry_edit::kNeutral, tr("Split line drawing canceled."));
    refreshDrawOverlay();
}

// ---------------------------------------------------------------------------------------------
// Cutting and checking

std::vector<SectionEditor::SplitPiece> SectionEditor::splitRegionsByLine(const std::vector<std::vector<XY>> &polygons,
                                                                         const std::vector<XY> &line) const {
    std::vector<SplitPiece> pieces;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        // An outline with fewer than three corners encloses nothing. It yields no pieces, so it
        // counts as uncut below and is carried over.
        if (polygons[i].size() < 3)
            continue;
        // Each piece keeps the position of the region it came from; the checks and the rebuild
        // find its parent by that.
        for (auto &piece : slope_stability::split_polygon_by_line(polygons[i], line))
            pieces.push_back(SplitPiece{std::move(piece), i});
    }
    return pieces;
}

// Returns the first fault found as text for the message, or an empty string. It checks in turn
// that the pieces stay within the model's box, that their areas add up to the region's, and that
// each is a simple polygon. It changes nothing, so the caller can still back out.
QString SectionEditor::splitPiecesFault(const std::vector<std::vector<XY>> &polygons,
                                        const std::vector<SplitPiece> &pieces, const std::vector<XY> &line) const {
    double left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;
    bool any = false;
    const auto extend = [&](const XY &p) {
        // The first point sets all four sides. Starting from the zeros instead would pull the
        // origin into the box and let stray corners pass.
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
    // The line's own points widen the box as well, so it covers a line drawn beyond the section.
    std::for_each(line.begin(), line.end(), extend);
    // A piece may reach the box's edge by rounding only.
    const double margin = (std::max(right - left, top - bottom) + 1.0) * 1e-6;

    std::vector<int> pieceCount(polygons.size(), 0);
    std::vector<double> pieceArea(polygons.size(), 0.0);
    for (const SplitPiece &piece : pieces) {
        if (piece.regionIndex >= polygons.size())
            continue;
        ++pieceCount[piece.regionIndex];
        pieceArea[piece.regionIndex] += slope_stability::polygon_area(piece.polygon);
        for (const XY &corner : piece.polygon) {
            // For a model 100 m wide and 40 m high the margin is 101 * 1e-6, about 0.0001 m.
            if (corner.first < left - margin || corner.first > right + margin || corner.second < bottom - margin ||
                corner.second > top + margin)
                return tr("a piece of region %1 would reach (%2, %3), outside the model")
                    .arg(piece.regionIndex + 1)
                    .arg(corner.first, 0, 'f', 2)
                    .arg(corner.second, 0, 'f', 2);
        }
    }
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        // A region with fewer than two pieces is not cut: the rebuild uses its old outline and not
        // the piece, so its area need not match.
        if (pieceCount[i] < 2)
            continue;
        const double area = slope_stability::polygon_area(polygons[i]);
        // The tolerance grows with the area: for 200 m2 it is 201 * 1e-6, about 0.0002 m2. The
        // added 1 keeps it from shrinking to nothing for a tiny region.
        if (std::abs(pieceArea[i] - area) > (area + 1.0) * 1e-6)
            return tr("the pieces of region %1 would have an area of %2 m2 where it has %3 m2")
                .arg(i + 1)
                .arg(pieceArea[i], 0, 'f', 3)
                .arg(area, 0, 'f', 3);
    }
    // A loop of its own, because a region's piece count is known only once all pieces have been
    // counted.
    for (const SplitPiece &piece : pieces) {
        if (piece.regionIndex >= polygons.size() || pieceCount[piece.regionIndex] < 2)
            continue;
        if (!slope_stability::is_simple(piece.polygon))
            return tr("a piece of region %1 would not be a simple polygon").arg(piece.regionIndex + 1);
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Applying the line

void SectionEditor::onFinishSplitLine() {
    ProjectState &project = document_->edit();
    // This return and the two for an error or a fault leave the tool on and the points in place,
    // so the line can be continued or canceled.
    if (splitLinePoints_.size() < 2) {
        report(statusLine_, geometry_edit::kError, tr("Need at least 2 points to finish a split line."));
        return;
    }
    // Read from the old points. The rebuild looks ids up here while it hands out new ones, so old
    // and new numbers never mix.
    const std::map<int, XY> positions = pointPositions(project.points);
    const std::vector<std::vector<XY>> polygons = regionPolygons(positions, project.regions);

    std::vector<SplitPiece> pieces;
    // The cut comes before any change to the points or regions, so an exception from it leaves the
    // section as it was.
    try {
        pieces = splitRegionsByLine(polygons, splitLinePoints_);
    } catch (const std::exception &error) {
        report(statusLine_, geometry_edit::kError, tr("Split error: %1").arg(QString::fromStdString(error.what())));
        return;
    }
    const QString fault = splitPiecesFault(polygons, pieces, splitLinePoints_);
    if (!fault.isEmpty()) {
        report(statusLine_, geometry_edit::kError, tr("Not split: %1. Nothing was changed.").arg(fault));
        return;
    }

    // Two pieces or more make a region cut. Both counts are needed: a cut region may have pieces
    // too small to become regions, and those are counted here but not in the second list.
    std::vector<int> pieceCount(project.regions.size(), 0);
    std::vector<int> fullPieceCount(project.regions.size(), 0); // pieces of three corners or more
    for (const SplitPiece &piece : pieces) {
        ++pieceCount[piece.regionIndex];
        if (piece.polygon.size() >= 3)
            ++fullPieceCount[piece.regionIndex];
    }
    const int cutRegions =
        static_cast<int>(std::count_if(pieceCount.begin(), pieceCount.end(), [](int n) { return n >= 2; }));
    // Shared by the two ways out that end the tool: no region crossed, and a finished split.
    const auto leaveTool = [this] {
        drawingSplitLine_ = false;
        splitLinePoints_.clear();
        canvas_->setDrawingEnabled(false);
        canvas_->clearDrawingPreview();
    };
    if (cutRegions == 0) {
        leaveTool();
        report(statusLine_, geometry_edit::kError,
               tr("That line didn't cross any Region; nothing was split. Draw it all the way through the geometry."));
        refreshDrawOverlay();
        return;
    }

    // Rebuild: the cut regions by their pieces, every other region as it was (a region still
    // being filled in included); corners within 1e-6 m become one point, numbered in order of use.
    std::vector<slope_stability::RegionPoint> newPoints;
    // Gives the id of the first new point within reach, or adds one. Ids run from 1 without gaps,
    // so point id n sits at index n - 1, which the T-junction step relies on. Corners from
    // different regions that meet get the same id, and that is what makes neighbours share points.
    const auto pointAt = [&newPoints](const XY &p) {
        for (const auto &point : newPoints) {
            if (slope_stability::within_reach({point.x, point.y}, p, 1e-6))
                return point.id;
        }
        const int id = static_cast<int>(newPoints.size()) + 1;
        newPoints.push_back({id, p.first, p.second});
        return id;
    };
    // Both lists are brought to one entry per region, so indexing them by i below stays in range.
    // A missing material becomes -1 and a missing offset an empty one.
    project.regionMaterialIds.resize(project.regions.size(), -1);
    project.labelOffsets.resize(project.regions.size());
    std::vector<slope_stability::Region> newRegions;
    std::vector<int> newMaterialIds;
    std::vector<std::optional<std::pair<double, double>>> newOffsets;
    for (std::size_t i = 0; i < project.regions.size(); ++i) {
        const slope_stability::Region &parent = project.regions[i];
        if (pieceCount[i] < 2) {
            slope_stability::Region kept = parent;
            kept.point_ids.clear();
            for (int id : parent.point_ids) {
                const auto found = positions.find(id);
                if (found != positions.end())
                    kept.point_ids.push_back(pointAt(found->second));
            }
            // Regions are renumbered in list order, pieces taking their parent's place: if the
            // second of three is cut in two, its pieces become 2 and 3 and the old third region
            // becomes 4.
            kept.id = static_cast<int>(newRegions.size()) + 1;
            newRegions.push_back(std::move(kept));
            newMaterialIds.push_back(project.regionMaterialIds[i]);
            newOffsets.push_back(project.labelOffsets[i]);
            continue;
        }
        for (const SplitPiece &piece : pieces) {
            if (piece.regionIndex != i || piece.polygon.size() < 3)
                continue;
            // Starting from a copy of the parent hands its other values on to every piece; only
            // the outline and the id are replaced.
            slope_stability::Region region = parent;
            region.point_ids.clear();
            for (const XY &corner : piece.polygon)
                region.point_ids.push_back(pointAt(corner));
            region.id = static_cast<int>(newRegions.size()) + 1;
            newRegions.push_back(std::move(region));
            newMaterialIds.push_back(project.regionMaterialIds[i]);
            // The label offset is kept only when one full piece is left to stand for the region.
            // With more, each piece starts without one, or all would share the parent's shift.
            newOffsets.push_back(fullPieceCount[i] == 1 ? project.labelOffsets[i] : std::nullopt);
        }
    }

    // T-junctions: a point lying inside an edge of a region is inserted into that edge.
    for (auto &region : newRegions) {
        // A reference to the outline as it was: the new one is built apart and moved in after the
        // last edge, so the walk is not disturbed. This step matters for uncut neighbours: if a
        // cut ends at (4,0) on their edge from (0,0) to (10,0), that point must become a corner
        // there too, or the two regions no longer share points.
        const std::vector<int> &outline = region.point_ids;
        if (outline.size() < 3)
            continue; // a region still being filled in is carried over as it is
        std::vector<int> rebuilt;
        const std::size_t n = outline.size();
        for (std::size_t i = 0; i < n; ++i) {
            const int aId = outline[i];
            // The remainder wraps round, so the last corner is joined to the first.
            const int bId = outline[(i + 1) % n];
            rebuilt.push_back(aId);
            const auto &a = newPoints[static_cast<std::size_t>(aId - 1)];
            const auto &b = newPoints[static_cast<std::size_t>(bId - 1)];
            const double ex = b.x - a.x;
            const double ey = b.y - a.y;
            const double lengthSquared = ex * ex + ey * ey;
            // An edge of almost no length would divide by nearly zero below. Its first corner has
            // already been added, so none is lost.
            if (lengthSquared < 1e-18)
                continue;
            std::vector<std::pair<double, int>> inserted;
            for (const auto &w : newPoints) {
                // Points already in the outline are passed over, so that no corner appears in it
                // twice.
                if (w.id == aId || w.id == bId || std::find(outline.begin(), outline.end(), w.id) != outline.end())
                    continue;
                // How far along the edge the point projects, 0 at a and 1 at b: (4,0) on the edge
                // from (0,0) to (10,0) gives 40 / 100 = 0.4. Values at or beyond the ends are
                // refused next.
                const double t = ((w.x - a.x) * ex + (w.y - a.y) * ey) / lengthSquared;
                if (t < 1e-6 || t > 0.999999)
                    continue;
                const double dx = w.x - (a.x + t * ex);
                const double dy = w.y - (a.y + t * ey);
                // Compares squares: 1e-12 is the same 1e-6 m within which corners are merged.
                if (dx * dx + dy * dy > 1e-12)
                    continue;
                inserted.emplace_back(t, w.id);
            }
            // Sorted by distance along the edge, since the points come in order of id: with t of
            // 0.7 and 0.2, the one at 0.2 must follow a first, or the outline would run back on
            // itself.
            std::sort(inserted.begin(), inserted.end());
            for (const auto &entry : inserted)
                rebuilt.push_back(entry.second);
        }
        region.point_ids = std::move(rebuilt);
    }

    // Points no region used stay, as points of their own: after the T-junctions, so that one
    // lying on an edge does not become a corner of it.
    std::set<int> usedIds;
    // These are the old ids, so this has to run before the new regions replace the old ones.
    for (const slope_stability::Region &region : project.regions)
        usedIds.insert(region.point_ids.begin(), region.point_ids.end());
    for (const slope_stability::RegionPoint &point : project.points) {
        if (!usedIds.count(point.id))
            pointAt({point.x, point.y});
    }

    // Tell the document how the positions changed, the highest position first so that each
    // report's position still names the region it meant.
    std::vector<RegionPositionChange> changes;
    // The test lowers i before the body uses it, so the loop runs from the last region to 0
    // without the unsigned counter wrapping inside it. With regions 1 and 3 cut, 3 is reported
    // first and 1 still means the same region.
    for (std::size_t i = project.regions.size(); i-- > 0;) {
        if (pieceCount[i] < 2)
            continue;
        RegionPositionChange change;
        change.index = static_cast<int>(i);
        // None of the pieces has three corners, so nothing replaces the region and it is reported
        // as erased.
        if (fullPieceCount[i] == 0) {
            change.kind = RegionPositionChange::Erase;
        } else {
            change.kind = RegionPositionChange::ReplaceByPieces;
            change.pieces = fullPieceCount[i];
        }
        changes.push_back(change);
    }

    project.points = std::move(newPoints);
    project.regions = std::move(newRegions);
    for (const RegionPositionChange &change : changes)
        document_->applyRegionPositionChange(change);
    // Set after the reports, so the materials and offsets worked out above are what stands,
    // whatever the reports did to these lists.
    project.regionMaterialIds = std::move(newMaterialIds);
    project.labelOffsets = std::move(newOffsets);

    leaveTool();
    // Picks name regions by position and corners by index, which the rebuild has renumbered:
    // a Delete after the split must not take some other region's corners.
    canvas_->clearSelection();
    services_->refreshPointsTable();
    services_->refreshRegionsTable();
    updateCanvasFromInputs();
    services_->commitEdit(ProjectDocument::Section, QStringLiteral("Split Region by Line"));
    // The second number is all regions now in the section, not the pieces made: five regions with
    // one cut in two reads as 1 split into 6.
    report(statusLine_, geometry_edit::kDone,
           QStringLiteral("Split %1 region(s) into %2 total.").arg(cutRegions).arg(project.regions.size()));
}

// ---------------------------------------------------------------------------------------------
// A line placed elsewhere (a DXF line)

void SectionEditor::finishSplitLine(const std::vector<XY> &line) {
    // The given line replaces any clicked points and then takes the same path as a drawn one, with
    // the same checks, messages and commit.
    splitLinePoints_ = line;
    drawingSplitLine_ = true;
    onFinishSplitLine();
}

} // namespace tarvelo
