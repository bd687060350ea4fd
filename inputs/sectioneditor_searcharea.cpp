// The section editor and the grid search's area: grid corners, depth handles and search-polygon
// points dragged into the document, points inserted into the polygon's edges and deleted, and the
// whole polygon deleted. An automatic box or depth range becomes typed when it is first dragged.
#include "inputs/SectionEditor.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryEditShared.h"

namespace kind = geometry_edit;
using geometry_edit::report;

namespace tarvelo {

bool SectionEditor::moveSearchAreaHandle(int kindOfKey, int index, double x, double y) {
    if (kindOfKey == kind::kGridCorner) {
        if (index < 0 || index > 3)
            return true;
        services_->promoteGridToManualIfNeeded();
        // Corners round the box from the upper left: 0 (min x, max y), 1 (max x, max y),
        // 2 (max x, min y), 3 (min x, min y).
        SearchSettings &search = document_->edit().analysis.search;
        (index == 0 || index == 3 ? search.gridXcMin : search.gridXcMax) = x;
        (index == 0 || index == 1 ? search.gridYcMax : search.gridYcMin) = y;
    } else if (kindOfKey == kind::kDepthHandle) {
        if (index != 0 && index != 1)
            return true;
        services_->promoteDepthToManualIfNeeded();
        SearchSettings &search = document_->edit().analysis.search;
        (index == 0 ? search.depthMinY : search.depthMaxY) = y;
    } else if (kindOfKey == kind::kSearchPolygonPoint) {
        std::vector<XYPoint> &points = document_->edit().analysis.search.gridPolygonPoints;
        if (index < 0 || index >= int(points.size()))
            return true;
        points[std::size_t(index)] = {x, y};
    } else {
        return false;
    }
    Q_EMIT searchAreaEdited();
    updateCanvasFromInputs();
    return true;
}

bool SectionEditor::insertSearchPolygonPoint(int kindOfKey, int edge, double x, double y) {
    if (kindOfKey != kind::kSearchPolygonPoint)
        return false;
    std::vector<XYPoint> &points = document_->edit().analysis.search.gridPolygonPoints;
    if (edge < 0 || edge >= int(points.size()))
        return true;
    points.insert(points.begin() + edge + 1, {x, y});
    Q_EMIT searchAreaEdited();
    updateCanvasFromInputs();
    services_->commitEdit(ProjectDocument::AnalysisSettings, QStringLiteral("Insert Grid Shape Point"));
    report(statusLine_, kind::kDone, tr("New grid shape point inserted."));
    return true;
}

void SectionEditor::deleteSearchPolygonPoint(int index) {
    std::vector<XYPoint> &points = document_->edit().analysis.search.gridPolygonPoints;
    if (index < 0 || index >= int(points.size()))
        return;
    points.erase(points.begin() + index);
    Q_EMIT searchAreaEdited();
    updateCanvasFromInputs();
    services_->commitEdit(ProjectDocument::AnalysisSettings, QStringLiteral("Delete Grid Shape Point"));
    report(statusLine_, kind::kDone, tr("Grid shape point deleted."));
}

QString SectionEditor::eraseSearchPolygon() {
    SearchSettings &search = document_->edit().analysis.search;
    if (search.gridPolygonPoints.empty())
        return {};
    search.gridPolygonPoints.clear();
    // Nothing is left to search inside: the rectangle is searched again.
    search.gridPolygonEnabled = false;
    Q_EMIT searchAreaEdited();
    return QStringLiteral("Search area polygon");
}

} // namespace tarvelo
