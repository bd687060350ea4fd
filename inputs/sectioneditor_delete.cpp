// The section editor: deleting points, regions and objects, singly, by Delete Object or as the
// canvas selection, with the refusal that keeps every region at three corners or more.
#include "inputs/SectionEditor.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryEditShared.h"
#include "inputs/LoosePoints.h"

#include <QItemSelectionModel>
#include <QStringList>
#include <QTableWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

using geometry_edit::report;
namespace kind = geometry_edit;

namespace tarvelo {

namespace {

// A linear search, meant for the short lists of region places; lists of point ids, which can be
// long, are sorted and searched by halves instead.
bool contains(const std::vector<int> &list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Loose points and whole regions

int SectionEditor::geomIndexOfLoosePoint(int n) const {
    // Turns the canvas's count n among the loose points into a place in the document's whole point
    // list. A negative result means there is no such point, and callers must test for it before
    // erasing.
    return loosePointPlace(document_->state().points, document_->state().regions, n);
}

void SectionEditor::eraseRegionAt(int index) {
    document_->eraseRegionAt(index);
}

// Erases the region at this place together with those of its corners that no remaining region
// uses, and returns how many points went. Zero can mean that the place was invalid or that other
// regions still use every corner. Redrawing and recording the undo step are left to the caller.
int SectionEditor::eraseRegionWithItsPoints(int index) {
    ProjectState &project = document_->edit();
    if (index < 0 || index >= static_cast<int>(project.regions.size()))
        return 0;
    // A copy, because the region's own list is gone once the region is erased. The points can be
    // judged only after that, or the region itself would still count as using them.
    const std::vector<int> ids = project.regions[static_cast<std::size_t>(index)].point_ids;
    eraseRegionAt(index);
    const int removed = eraseUnusedPoints(project.points, project.regions, ids);
    services_->refreshRegionsTable();
    if (removed > 0)
        services_->refreshPointsTable();
    return removed;
}

// ---------------------------------------------------------------------------------------------
// Points

QString SectionEditor::pointsDeleteProblem(const std::vector<int> &pointIds,
                                           const std::vector<int> &deletedRegions) const {
    // Changes nothing and returns the sentence to show, or an empty string when the deletion may
    // go ahead. Regions in deletedRegions are passed over, since they are going as a whole and
    // need no corners left.
    const ProjectState &project = document_->state();
    std::vector<int> going = pointIds; // asked of every corner of every region
    std::sort(going.begin(), going.end());
    for (std::size_t r = 0; r < project.regions.size(); ++r) {
        if (contains(deletedRegions, static_cast<int>(r)))
            continue;
        const auto &outline = project.regions[r].point_ids;
        // Counts the corners that stay. Taking one corner from a triangle keeps 2 and is refused,
        // while taking one from a four-cornered region keeps 3 and is allowed.
        const int kept = static_cast<int>(std::count_if(outline.begin(), outline.end(), [&](int id) {
            return !std::binary_search(going.begin(), going.end(), id);
        }));
        // Only a region that loses a corner can refuse, so one that already has fewer than three
        // doesn't block deletions elsewhere.
        const bool losesOne = kept < static_cast<int>(outline.size());
        if (losesOne && kept < 3) {
            const QString keeps = kept == 1 ? tr("1 point") : tr("%1 points").arg(kept);
            return tr("Region %1 would keep only %2; delete the region first.").arg(project.regions[r].id).arg(keeps);
        }
    }
    return {};
}

// Takes the ids out of every region outline and out of the point list, and returns the wording for
// the status line. It checks nothing itself, so pointsDeleteProblem must have passed with the same
// arguments. Tables, canvas and undo step are the caller's.
QString SectionEditor::removePoints(const std::vector<int> &pointIds, const std::vector<int> &deletedRegions) {
    ProjectState &project = document_->edit();
    // Asked of every corner and every point: a box selection may hold thousands of points.
    std::vector<int> going = pointIds;
    std::sort(going.begin(), going.end());
    const auto goes = [&going](int id) { return std::binary_search(going.begin(), going.end(), id); };
    QStringList regionNotes;
    for (std::size_t r = 0; r < project.regions.size(); ++r) {
        auto &outline = project.regions[r].point_ids;
        const std::size_t before = outline.size();
        // The remaining corners keep their order, so the outline still runs round the region the
        // same way, with the neighbours of a removed corner now joined.
        outline.erase(std::remove_if(outline.begin(), outline.end(), goes), outline.end());
        // Regions about to be deleted are left out of the notes, because the caller names them
        // separately.
        if (outline.size() != before && !contains(deletedRegions, static_cast<int>(r)))
            regionNotes << tr("Region %1").arg(project.regions[r].id);
    }
    project.points.erase(std::remove_if(project.points.begin(), project.points.end(),
                                        [&](const slope_stability::RegionPoint &p) { return goes(p.id); }),
                         project.points.end());

    // The set sorts the numbers and drops repeats: ids 7, 4 and 7 read as "points 4, 7", followed
    // by the regions that lost a corner, as in "points 4, 7 (Region 2)".
    std::set<int> sorted(pointIds.begin(), pointIds.end());
    QStringList numbers;
    for (int id : sorted)
        numbers << QString::number(id);
    QString description = sorted.size() <= 1 ? tr("point %1").arg(numbers.join(QStringLiteral(", ")))
                                             : tr("points %1").arg(numbers.join(QStringLiteral(", ")));
    if (!regionNotes.isEmpty())
        description = tr("%1 (%2)").arg(description, regionNotes.join(QStringLiteral(", ")));
    return description;
}

// Checks first and changes after, so a refusal returns false with the section untouched. Otherwise
// the points go from all regions that share them, as one undo step.
bool SectionEditor::deletePoints(const std::vector<int> &pointIds) {
    const QString problem = pointsDeleteProblem(pointIds, {});
    if (!problem.isEmpty()) {
        report(statusLine_, kind::kError, problem);
        return false;
    }
    const QString description = removePoints(pointIds, {});
    services_->refreshPointsTable();
    services_->refreshRegionsTable();
    updateCanvasFromInputs();
    services_->commitEdit(ProjectDocument::Section, QStringLiteral("Delete Point"));
    report(statusLine_, kind::kDone, tr("Deleted %1. Ctrl+Z undoes.").arg(description));
    return true;
}

// ---------------------------------------------------------------------------------------------
// One point or one object from the canvas

void SectionEditor::onCanvasRegionPointDeleteRequested(int kindOfKey, int index) {
    ProjectState &project = document_->edit();
    if (index < 0)
        return;
    // A key of zero or more is a region's place and index is a corner of it. The corner is turned
    // into a point id, so deleting it also takes it from neighbouring regions, and any of them can
    // refuse.
    if (kindOfKey >= 0) {
        if (const std::optional<int> id = geometry_edit::cornerPointId(project.regions, kindOfKey, index))
            deletePoints({*id});
        return;
    }
    // After an entry of one list went: its table, the canvas, one undo step and the status line.
    const auto deleted = [this](const std::function<void()> &refreshTable, ProjectDocument::Parts parts,
                                const QString &undoText, const QString &message) {
        refreshTable();
        updateCanvasFromInputs();
        services_->commitEdit(parts, undoText);
        report(statusLine_, kind::kDone, message);
    };
    switch (kindOfKey) {
    // index counts loose points only, so it must be converted before it can be used on the point
    // list.
    case kind::kLoosePoint: {
        const int at = geomIndexOfLoosePoint(index);
        if (at < 0)
            return;
        project.points.erase(project.points.begin() + at);
        deleted([this] { services_->refreshPointsTable(); }, ProjectDocument::Section, QStringLiteral("Delete Point"),
                tr("Point deleted."));
        return;
    }
    case kind::kText:
        if (index >= static_cast<int>(project.textAnnotations.size()))
            return;
        project.textAnnotations.erase(project.textAnnotations.begin() + index);
        deleted([this] { refreshTextAnnotationTable(); }, ProjectDocument::Annotations,
                QStringLiteral("Delete Text Annotation"), tr("Text annotation deleted."));
        return;
    // Either end stands for the whole arrow, since an arrow can't keep just one end.
    case kind::kArrowStart:
    case kind::kArrowEnd:
        if (index >= static_cast<int>(project.arrowAnnotations.size()))
            return;
        project.arrowAnnotations.erase(project.arrowAnnotations.begin() + index);
        deleted([this] { refreshArrowAnnotationTable(); }, ProjectDocument::Annotations,
                QStringLiteral("Delete Arrow Annotation"), tr("Arrow annotation deleted."));
        return;
    case kind::kWaterTablePoint:
        deleteWaterTablePoint(index);
        return;
    case kind::kSlipPolylinePoint:
        deleteSlipPolylinePoint(index);
        return;
    case kind::kSearchPolygonPoint:
        deleteSearchPolygonPoint(index);
        return;
    default:
        return;
    }
}

// Deletes the whole object under the cursor: a region key takes the region with its unshared
// points, not a corner. Parts of the analysis setup are refused before anything else is tried.
void SectionEditor::onCanvasObjectDeleteRequested(int kindOfKey, int index) {
    ProjectState &project = document_->edit();
    switch (kindOfKey) {
    case kind::kGround:
    case kind::kGridCorner:
    case kind::kDepthHandle:
    case kind::kAxisOrigin:
    case kind::kMomentAxis:
    case kind::kBlockGridHandle:
        report(statusLine_, kind::kError,
               tr("That's part of the analysis setup (ground line, search area, depth range or axis), not a "
                  "deletable object. Use its own panel on the left to change it."));
        return;
    default:
        break;
    }

    // Also the sign of success: a branch that erases something fills in the name, and an empty
    // name at the end means nothing was found, so no undo step is recorded.
    QString name;
    int pointsWent = 0;
    bool keepResults = false;
    if (kindOfKey >= 0) {
        if (kindOfKey < static_cast<int>(project.regions.size())) {
            name = QStringLiteral("Region %1").arg(project.regions[static_cast<std::size_t>(kindOfKey)].id);
            pointsWent = eraseRegionWithItsPoints(kindOfKey);
        }
    } else if (kindOfKey == kind::kLoosePoint) {
        const int at = geomIndexOfLoosePoint(index);
        if (at >= 0) {
            // The name is read before the erase, after which this place would hold another point
            // or none.
            name = QStringLiteral("Point %1").arg(project.points[static_cast<std::size_t>(at)].id);
            project.points.erase(project.points.begin() + at);
            services_->refreshPointsTable();
        }
    } else if (kindOfKey == kind::kText) {
        if (index >= 0 && index < static_cast<int>(project.textAnnotations.size())) {
            project.textAnnotations.erase(project.textAnnotations.begin() + index);
            refreshTextAnnotationTable();
            name = QStringLiteral("Text annotation");
            keepResults = true;
        }
    } else if (kindOfKey == kind::kArrowStart || kindOfKey == kind::kArrowEnd) {
        if (index >= 0 && index < static_cast<int>(project.arrowAnnotations.size())) {
            project.arrowAnnotations.erase(project.arrowAnnotations.begin() + index);
            refreshArrowAnnotationTable();
            name = QStringLiteral("Arrow annotation");
            keepResults = true;
        }
    } else if (kindOfKey == kind::kWaterTablePoint || kindOfKey == kind::kCrackLinePoint) {
        name = eraseWaterObject(kindOfKey);
    } else if (kindOfKey == kind::kReinforcementEnd) {
        name = eraseReinforcementOfCanvasItem(packedItem(index));
    } else if (kindOfKey == kind::kLiveLoadEnd) {
        name = deleteLiveLoad(index);
    } else if (kindOfKey == kind::kSlipPolylinePoint) {
        name = eraseSlipPolyline();
    } else if (kindOfKey == kind::kSearchPolygonPoint) {
        name = eraseSearchPolygon();
    }

    if (name.isEmpty()) {
        report(statusLine_, kind::kNeutral, tr("Nothing deletable under the cursor."));
        return;
    }
    // Set just for this one redraw and cleared straight after, so that later redraws drop the
    // results as usual. It is true only for labels and arrows.
    keepResultsOnRedraw_ = keepResults;
    updateCanvasFromInputs();
    keepResultsOnRedraw_ = false;
    services_->commitEdit(ProjectDocument::Section | ProjectDocument::Annotations | ProjectDocument::Water |
                              ProjectDocument::AnalysisSettings,
                          QStringLiteral("Delete ") + name);
    report(statusLine_, kind::kDone,
           pointsWent > 0
               ? tr("%1 deleted, with %n point(s) no other region used. Ctrl+Z undoes.", nullptr, pointsWent).arg(name)
               : name + QStringLiteral(" deleted. Ctrl+Z undoes."));
}

// ---------------------------------------------------------------------------------------------
// The selection

void SectionEditor::onDeleteSelection() {
    ProjectState &project = document_->edit();
    if (canvas_->selectedObjects().empty()) {
        // With nothing selected on the canvas, the regions table decides. Only the lowest selected
        // row is deleted: rows 4 and 2 delete the region in row 2.
        const std::vector<int> rows = services_->selectedRegionRows();
        const int row = rows.empty() ? -1 : *std::min_element(rows.begin(), rows.end());
        if (row >= 0 && row < static_cast<int>(project.regions.size()))
            onCanvasObjectDeleteRequested(row, 0);
        else
            report(statusLine_, kind::kNeutral,
                   tr("Nothing selected: click a point or a region first, or press Ctrl+A."));
        return;
    }
    if (canvas_->selectedObjects().size() == 1) {
        // A copy, because clearing the selection empties the set that the key came from.
        const SlopeCanvas::ObjectKey key = *canvas_->selectedObjects().begin();
        canvas_->clearSelection();
        const int k = key.first;
        // These kinds go to the handler that removes a single point, label or arrow, so one
        // selected region corner deletes that corner and not its region. The remaining kinds go to
        // the handler for whole objects.
        if (k == kind::kArrowEnd || k == kind::kArrowStart || k == kind::kText || k == kind::kWaterTablePoint ||
            k == kind::kLoosePoint || k >= 0)
            onCanvasRegionPointDeleteRequested(k, key.second);
        else
            onCanvasObjectDeleteRequested(k, key.second);
        return;
    }

    // Sort the keys by what they name.
    std::map<int, std::set<int>> cornersByRegion;
    std::set<int> looseIds;
    std::set<int> texts;
    std::set<int> arrows;
    std::set<int> waterTablePoints;
    std::set<int> slipPolylinePoints;
    bool crackLine = false;
    std::set<int> reinforcementItems;
    std::vector<int> liveLoadItems;
    // Found once for the whole selection: a selection may hold thousands of loose points.
    std::optional<std::vector<int>> loosePlaces;
    for (const SlopeCanvas::ObjectKey &key : canvas_->selectedObjects()) {
        if (key.first >= 0) {
            if (key.first < static_cast<int>(project.regions.size()))
                cornersByRegion[key.first].insert(key.second);
        } else if (key.first == kind::kLoosePoint) {
            if (!loosePlaces)
                loosePlaces = loosePointPlaces(project.points, project.regions);
            // Ids are kept instead of places, because the erasing further down shifts places in
            // the point list.
            if (key.second >= 0 && key.second < static_cast<int>(loosePlaces->size()))
                looseIds.insert(project.points[static_cast<std::size_t>((*loosePlaces)[key.second])].id);
        } else if (key.first == kind::kText) {
            texts.insert(key.second);
        } else if (key.first == kind::kArrowStart || key.first == kind::kArrowEnd) {
            // Both ends carry the arrow's index, so selecting the two ends still deletes the arrow
            // once.
            arrows.insert(key.second);
        } else if (key.first == kind::kWaterTablePoint) {
            waterTablePoints.insert(key.second);
        } else if (key.first == kind::kSlipPolylinePoint) {
            slipPolylinePoints.insert(key.second);
        } else if (key.first == kind::kCrackLinePoint) {
            crackLine = true;
        } else if (key.first == kind::kReinforcementEnd) {
            reinforcementItems.insert(packedItem(key.second));
        } else if (key.first == kind::kLiveLoadEnd) {
            liveLoadItems.push_back(packedItem(key.second));
        }
    }

    // Whole regions, and the corners of the others.
    std::vector<int> wholeRegions;
    std::set<int> wholeRegionIds;
    for (const auto &[region, corners] : cornersByRegion) {
        const auto &outline = project.regions[static_cast<std::size_t>(region)].point_ids;
        // A region goes as a whole when all its corners are selected. With 4 of 5 selected it
        // doesn't, and the check below then refuses, as one corner would be left.
        if (static_cast<int>(corners.size()) >= static_cast<int>(outline.size())) {
            wholeRegions.push_back(region);
            wholeRegionIds.insert(outline.begin(), outline.end());
        }
    }
    std::vector<int> pointsToDelete;
    std::set<int> taken; // pointsToDelete's ids, asked for every selected corner
    for (const auto &[region, corners] : cornersByRegion) {
        if (contains(wholeRegions, region))
            continue;
        // Corners shared with a region that goes whole are passed over: the neighbour keeps them,
        // and its outline stays as it was. A corner shared by two partly selected regions is taken
        // once.
        for (int corner : corners) {
            const std::optional<int> id = geometry_edit::cornerPointId(project.regions, region, corner);
            if (id && !wholeRegionIds.count(*id) && taken.insert(*id).second)
                pointsToDelete.push_back(*id);
        }
    }
    // The last point at which the command can refuse. Nothing has been erased yet, so the document
    // and the selection both stay as they are.
    const QString problem = pointsDeleteProblem(pointsToDelete, wholeRegions);
    if (!problem.isEmpty()) {
        report(statusLine_, kind::kError, problem);
        return;
    }

    QString description;
    QStringList notes;
    bool analysisChanged = false;
    if (!pointsToDelete.empty()) {
        // Must come before the regions are erased, because wholeRegions holds places that are
        // right only while the region list is unchanged.
        description = removePoints(pointsToDelete, wholeRegions);
        analysisChanged = true;
    }
    // The places are in ascending order, so walking backwards keeps the rest valid: with 1 and 3,
    // erasing 3 first leaves 1 where it was. Labels and arrows below are erased the same way.
    for (auto it = wholeRegions.rbegin(); it != wholeRegions.rend(); ++it) {
        const int index = *it;
        notes << QStringLiteral("Region %1").arg(project.regions[static_cast<std::size_t>(index)].id);
        eraseRegionAt(index);
        analysisChanged = true;
    }
    const QStringList waterNotes = eraseSelectedWaterPoints(waterTablePoints, crackLine);
    notes << waterNotes;
    // The helpers answer with a note only for what they erased, so an empty answer leaves the
    // shown results alone.
    analysisChanged = analysisChanged || !waterNotes.isEmpty();
    if (const QString note = eraseSlipPolylinePoints(slipPolylinePoints); !note.isEmpty()) {
        notes << note;
        analysisChanged = true;
    }
    if (const QString note = eraseReinforcementsOfCanvasItems(reinforcementItems); !note.isEmpty()) {
        notes << note;
        analysisChanged = true;
    }
    if (const QString note = eraseLiveLoads(liveLoadItems); !note.isEmpty()) {
        notes << note;
        analysisChanged = true;
    }
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
        if (*it < static_cast<int>(project.textAnnotations.size()))
            project.textAnnotations.erase(project.textAnnotations.begin() + *it);
    }
    if (!texts.empty())
        notes << tr("%n text(s)", nullptr, static_cast<int>(texts.size()));
    for (auto it = arrows.rbegin(); it != arrows.rend(); ++it) {
        if (*it < static_cast<int>(project.arrowAnnotations.size()))
            project.arrowAnnotations.erase(project.arrowAnnotations.begin() + *it);
    }
    if (!arrows.empty())
        notes << tr("%n arrow(s)", nullptr, static_cast<int>(arrows.size()));

    // Built after the whole regions went, so it knows just the remaining ones. A corner of a
    // deleted region joins the loose points when none of them uses it, and otherwise stays.
    const UsedPointIds used(project.regions);
    for (int id : wholeRegionIds) {
        if (!used.contains(id))
            looseIds.insert(id);
    }
    const std::size_t before = project.points.size();
    project.points.erase(std::remove_if(project.points.begin(), project.points.end(),
                                        [&](const slope_stability::RegionPoint &p) {
                                            return looseIds.count(p.id) && !used.contains(p.id);
                                        }),
                         project.points.end());
    const int pointsGone = static_cast<int>(before - project.points.size());
    if (pointsGone > 0) {
        notes << tr("%n point(s)", nullptr, pointsGone);
        analysisChanged = true;
    }

    // The selected keys hold places in lists that have just changed, so they must go before the
    // canvas is redrawn.
    canvas_->clearSelection();
    if (description.isEmpty() && notes.isEmpty()) {
        report(statusLine_, kind::kError, tr("Nothing deletable is selected."));
        return;
    }
    services_->refreshPointsTable();
    services_->refreshRegionsTable();
    refreshTextAnnotationTable();
    refreshArrowAnnotationTable();
    // Labels and arrows don't set analysisChanged, so a selection of nothing else keeps the
    // results on show.
    keepResultsOnRedraw_ = !analysisChanged;
    updateCanvasFromInputs();
    keepResultsOnRedraw_ = false;
    // One commit for the whole selection, so a single undo brings everything back.
    services_->commitEdit(ProjectDocument::Section | ProjectDocument::Annotations | ProjectDocument::Water |
                              ProjectDocument::AnalysisSettings,
                          QStringLiteral("Delete Selection"));
    QStringList parts;
    if (!description.isEmpty())
        parts << description;
    parts << notes;
    report(statusLine_, kind::kDone, tr("Deleted %1. Ctrl+Z undoes.").arg(parts.join(QStringLiteral(", "))));
}

} // namespace tarvelo
