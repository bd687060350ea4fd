// Geometry editing: writing dragged positions into the window's inputs, the check that refuses a
// move of whole regions which would make a region cross itself or two regions overlap, inserting
// a vertex into an edge, and the Move / Offset dialog.
#include "app/MainWindow.h"

#include "app/mainwindow_geometry_edit_shared.h"
#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryPage.h"

#include <QAction>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using geometry_edit::report;
namespace kind = geometry_edit;

namespace {

using XY = std::pair<double, double>;

// The z part of the cross product, twice the signed area of the triangle the two vectors span. It
// is positive when b lies counterclockwise of a, so (1, 0) and (0, 1) give 1, and it is zero when
// they are parallel.
double cross(const XY &a, const XY &b) {
    return a.first * b.second - a.second * b.first;
}

XY minus(const XY &a, const XY &b) {
    return {a.first - b.first, a.second - b.second};
}

// Opposite signs, each clear of zero by more than 1e-9 m2: touching, sharing an end or running
// along each other is not crossing.
bool straddles(double a, double b) {
    return std::abs(a) > 1e-9 && std::abs(b) > 1e-9 && ((a > 0) != (b > 0));
}

// The segments cross when r and s lie on opposite sides of the line through p and q, and p and q
// on opposite sides of the line through r and s. For (0,0)-(2,2) against (0,2)-(2,0) the products
// are 4 and -4, then -4 and 4, so they cross. One pair alone would also accept segments whose
// extensions meet outside the other segment.
bool edgesCross(const XY &p, const XY &q, const XY &r, const XY &s) {
    const XY pq = minus(q, p);
    const XY rs = minus(s, r);
    return straddles(cross(pq, minus(r, p)), cross(pq, minus(s, p))) &&
           straddles(cross(rs, minus(p, r)), cross(rs, minus(q, r)));
}

// Compares each pair of edges once, the last edge running back to the first corner. Neighbouring
// edges need no exception: their shared corner makes one of the products zero, which straddles()
// rejects.
bool crossesItself(const std::vector<XY> &polygon) {
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (edgesCross(polygon[i], polygon[(i + 1) % n], polygon[j], polygon[(j + 1) % n]))
                return true;
    return false;
}

// Two outlines overlap when edges cross or when one holds part of the other. With fewer than three
// corners there is no area, so the answer is no.
bool overlaps(const std::vector<XY> &a, const std::vector<XY> &b) {
    if (a.size() < 3 || b.size() < 3)
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            if (edgesCross(a[i], a[(i + 1) % a.size()], b[j], b[(j + 1) % b.size()]))
                return true;
    // A region nested in another crosses no edge, and only the inner one has corners inside the
    // outer, so both directions are tried.
    return tarvelo::region_overlap_detail::anyOfInside(a, b) || tarvelo::region_overlap_detail::anyOfInside(b, a);
}

double squaredDistanceToSegment(const XY &p, const XY &a, const XY &b) {
    const XY ab = minus(b, a);
    const double lengthSquared = ab.first * ab.first + ab.second * ab.second;
    double t = 0.0;
    // t is the place of the nearest point along the edge, 0 at a and 1 at b; the clamp keeps it
    // from running past the ends. For an edge (0,0)-(4,0) and p (6,0), t goes from 1.5 to 1 and
    // the squared distance is 4. An edge of zero length keeps t at 0 and measures to a.
    if (lengthSquared > 0.0)
        t = std::clamp(((p.first - a.first) * ab.first + (p.second - a.second) * ab.second) / lengthSquared, 0.0, 1.0);
    const double dx = p.first - (a.first + t * ab.first);
    const double dy = p.second - (a.second + t * ab.second);
    return dx * dx + dy * dy;
}

// Even-odd test along a ray to the right of p, with the outline itself counted as outside. That
// lets two regions share a border or a corner without being taken as overlapping.
bool strictlyInside(const XY &p, const std::vector<XY> &polygon) {
    const std::size_t n = polygon.size();
    if (n == 0)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (squaredDistanceToSegment(p, polygon[i], polygon[(i + 1) % n]) < 1e-18)
            return false;
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const XY &a = polygon[i];
        const XY &b = polygon[j];
        // Using > for both ends counts a corner at exactly the height of p once for the edges
        // passing through it, and it skips level edges, so the division below never has a zero
        // height difference.
        if ((a.second > p.second) != (b.second > p.second)) {
            const double x = a.first + (p.second - a.second) * (b.first - a.first) / (b.second - a.second);
            if (p.first < x)
                inside = !inside;
        }
    }
    return inside;
}

} // namespace

// Looks for a point of a strictly inside b in three steps: corners, edge midpoints, then one point
// in the interior of a. It is not symmetric, which is why overlaps() calls it both ways. An empty
// a gives false.
bool tarvelo::region_overlap_detail::anyOfInside(const std::vector<XY> &a, const std::vector<XY> &b) {
    const std::size_t n = a.size();
    for (std::size_t i = 0; i < n; ++i) {
        const XY &previous = a[i == 0 ? n - 1 : i - 1];
        if (strictlyInside(a[i], b))
            return true;
        // Midpoints catch a region whose corners all sit on b's outline while an edge between them
        // runs through b's interior.
        if (strictlyInside({(a[i].first + previous.first) / 2.0, (a[i].second + previous.second) / 2.0}, b))
            return true;
    }
    // Corners and midpoints can all lie on b's outline (a square exactly on another): one point
    // inside a, on the first level between two corner heights that a spans, decides.
    std::vector<double> levels;
    for (const XY &p : a)
        levels.push_back(p.second);
    std::sort(levels.begin(), levels.end());
    for (std::size_t k = 0; k + 1 < levels.size(); ++k) {
        const double y0 = levels[k];
        const double y1 = levels[k + 1];
        // Corners at the same height give no band to sample, and the negated comparison also skips
        // a NaN height.
        if (!(y1 > y0) || y1 - y0 < 1e-9)
            continue;
        // No corner height lies between two neighbours in the sorted list, so this level meets
        // edges between their ends and not at a corner. For a square from (0,0) to (2,2) the
        // levels are 0, 0, 2, 2; the first pair is skipped and the second gives y = 1.
        const double y = (y0 + y1) / 2.0;
        std::vector<double> xs;
        for (std::size_t i = 0; i < n; ++i) {
            const XY &p = a[i];
            const XY &q = a[(i + 1) % n];
            // A level edge has both ends on the same side and is left out, so the height
            // difference used as divisor is not zero.
            if ((p.second < y) != (q.second < y))
                xs.push_back(p.first + (y - p.second) * (q.first - p.first) / (q.second - p.second));
        }
        std::sort(xs.begin(), xs.end());
        // Going from the left, the stretch between the first two crossings is inside a. In the
        // square above they are 0 and 2, so the point tested is (1, 1). A stretch narrower than
        // 1e-9 is passed over and the next level is tried.
        if (xs.size() >= 2 && xs[1] - xs[0] > 1e-9)
            return strictlyInside({(xs[0] + xs[1]) / 2.0, y}, b);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Writing dragged positions

void MainWindow::onCanvasRegionPointMoved(int kindOfKey, int index, double x, double y) {
    tarvelo::ProjectState &project = document_->edit();
    const bool annotationOrAxis = kindOfKey == kind::kText || kindOfKey == kind::kArrowStart ||
                                  kindOfKey == kind::kArrowEnd || kindOfKey == kind::kAxisOrigin;
    // Annotations and the axis origin are not analysis inputs. Leaving the flag alone for them
    // lets onCanvasBoundaryDragFinished keep the results after such a drag.
    if (!annotationOrAxis)
        dragChangedInputs = true;
    if (index < 0)
        return;
    // The flag holds for this one redraw and is then cleared, so a later redraw from elsewhere
    // does not keep results by accident.
    const auto redrawKeeping = [this](bool keep) {
        keepResultsOnRedraw = keep;
        updateCanvasFromInputs();
        keepResultsOnRedraw = false;
    };

    // A kind of zero or more is a region's index and index is the corner in its outline; the
    // negative kinds are the other objects handled in the switch below.
    if (kindOfKey >= 0) {
        // Outlines hold point ids, not coordinates. Writing the one point with this id therefore
        // moves the corner in each region that uses it, which is how a neighbour gets stretched.
        const std::optional<int> corner = geometry_edit::cornerPointId(project.regions, kindOfKey, index);
        if (!corner)
            return;
        const int id = *corner;
        const auto found = std::find_if(project.points.begin(), project.points.end(),
                                        [id](const slope_stability::RegionPoint &p) { return p.id == id; });
        if (found == project.points.end())
            return;
        found->x = x;
        found->y = y;
        // A selection move is checked when it ends; until then the results stay.
        redrawKeeping(canvas->selectionMoveActive);
        return;
    }

    switch (kindOfKey) {
    case kind::kLoosePoint: {
        // The index counts loose points only and has to be translated to a place in
        // project.points, which also holds the region corners.
        const int at = geomIndexOfLoosePoint(index);
        if (at < 0)
            return;
        project.points[static_cast<std::size_t>(at)].x = x;
        project.points[static_cast<std::size_t>(at)].y = y;
        redrawKeeping(false);
        return;
    }
    case kind::kText:
        if (index >= static_cast<int>(project.textAnnotations.size()))
            return;
        project.textAnnotations[static_cast<std::size_t>(index)].x = x;
        project.textAnnotations[static_cast<std::size_t>(index)].y = y;
        redrawKeeping(true);
        return;
    case kind::kArrowStart:
    case kind::kArrowEnd: {
        if (index >= static_cast<int>(project.arrowAnnotations.size()))
            return;
        tarvelo::ArrowAnnotation &arrow = project.arrowAnnotations[static_cast<std::size_t>(index)];
        if (kindOfKey == kind::kArrowStart) {
            arrow.x1 = x;
            arrow.y1 = y;
        } else {
            arrow.x2 = x;
            arrow.y2 = y;
        }
        redrawKeeping(true);
        return;
    }
    // Only the document is written here; the redraw is left to onCanvasBoundaryDragFinished.
    case kind::kAxisOrigin:
        project.axisOriginX = x;
        project.axisOriginY = y;
        return;
    case kind::kMomentAxis: {
        auto *axisX = findChild<QDoubleSpinBox *>(QStringLiteral("slipAxisXSpin"));
        auto *axisY = findChild<QDoubleSpinBox *>(QStringLiteral("slipAxisYSpin"));
        if (axisX) {
            // With its signals blocked, the spin box does not announce a value change at each step
            // of the drag. The label is cleared by hand afterwards because the factor it shows
            // belongs to the former axis.
            const QSignalBlocker blocker(axisX);
            axisX->setValue(x);
        }
        if (axisY) {
            const QSignalBlocker blocker(axisY);
            axisY->setValue(y);
        }
        canvas->clearCriticalFsLabel();
        return;
    }
    case kind::kBlockGridHandle:
        writeBlockGridHandle(index, x, y);
        canvas->clearCriticalFsLabel();
        return;
    default:
        // Grid corners, depth handles, water-table, search-polygon, crack-line and slip-surface
        // points, reinforcement and live-load ends move inputs this window does not hold yet.
        return;
    }
}

// Block grids are window inputs in screen coordinates like every other input: only the engine
// input mirrors them for a right-to-left analysis, so nothing is negated here.
void MainWindow::writeBlockGridHandle(int index, double x, double y) {
    // The index carries both the table row of the grid and which of its handles was dragged. In a
    // row, columns 0 and 1 are the upper-left corner, 2 and 3 the lower-left, 4 and 5 the
    // lower-right.
    auto *table = findChild<QTableWidget *>(QStringLiteral("blockGridView"));
    if (!table || index < 0 || index > 7)
        return;
    const int row = tarvelo::blockHandleGrid(index);
    const int handle = tarvelo::blockHandle(index);
    // The former value is restored at the end, not plain false, so a refresh that was already
    // running when this was called stays marked as running.
    const bool wasRefreshing = refreshingTables;
    refreshingTables = true;
    // A missing cell, or text that is not a number, reads as 0.
    const auto cell = [table, row](int column) {
        const QTableWidgetItem *item = table->item(row, column);
        return item ? item->text().toDouble() : 0.0;
    };
    const auto write = [table, row](int column, double value) {
        // The table takes ownership of the new item and deletes the one it replaces, so a pointer
        // to the old item must not be kept. Ten significant digits are stored, so later reads
        // through cell() see the rounded value.
        table->setItem(row, column, new QTableWidgetItem(QString::number(value, 'g', 10)));
    };
    if (handle == 0) {
        write(0, x);
        write(1, y);
    } else if (handle == 1) {
        // The lower-left corner carries the whole grid with it.
        const double dx = x - cell(2);
        // The other two corners get the same shift. If the lower-left goes from (10, 5) to (12,
        // 6), the shift is (2, 1), and an upper-left of (10, 9) becomes (12, 10).
        const double dy = y - cell(3);
        const double upperLeftX = cell(0) + dx;
        const double upperLeftY = cell(1) + dy;
        const double lowerRightX = cell(4) + dx;
        const double lowerRightY = cell(5) + dy;
        write(0, upperLeftX);
        write(1, upperLeftY);
        write(2, x);
        write(3, y);
        write(4, lowerRightX);
        write(5, lowerRightY);
    } else {
        write(4, x);
        write(5, y);
    }
    refreshingTables = wasRefreshing;
}

// Closes a drag: tables, canvas, undo step, then one status message. It reads the verdict that
// checkRegionMove(previousPositions) left in moveRefused and moveCheckText, so that check has to
// run first, and it clears both on the way out so the next drag starts without them.
void MainWindow::onCanvasBoundaryDragFinished() {
    refreshPointsTable();
    refreshReinforcementsTable();
    refreshLoadsTable();
    refreshTensionCrackUi();
    // Results are dropped only if an input was dragged and the move was accepted. This must be
    // worked out before the flag is cleared on the next line.
    const bool dropResults = dragChangedInputs && !moveRefused;
    dragChangedInputs = false;

    keepResultsOnRedraw = !dropResults;
    updateCanvasFromInputs();
    keepResultsOnRedraw = false;
    // Comparing the stack's index before and after commitEdit shows whether a step was recorded,
    // which separates a real move from a click that only picked something.
    const int stepsBefore = undoStack->index();
    commitEdit(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Annotations |
                   tarvelo::ProjectDocument::ViewPrefs,
               QStringLiteral("Move Point"));
    const bool recorded = undoStack->index() != stepsBefore;

    // On a refusal moveCheckText is the reason; on an accepted move the same field is the list of
    // stretched regions, used as the note below.
    if (moveRefused) {
        report(statusLine, kind::kError, moveCheckText);
        moveCheckText.clear();
        moveRefused = false;
        return;
    }
    const QString note = moveCheckText;
    moveCheckText.clear();
    moveRefused = false;
    if (!recorded) {
        if (canvas->selectedKeys.size() == 1) {
            report(statusLine, kind::kInfo, tr("Point picked: Delete removes it, a drag moves it, Esc lets it go."));
            return;
        }
        // One whole object with several keys was only picked: the status line is left as it is.
        if (canvas->selectedObjectCount() == 1)
            return;
    }
    report(statusLine, kind::kDone,
           recorded && !note.isEmpty() ? tr("Moved, %1 stretched with it.").arg(note) : tr("Point moved."));
}

// ---------------------------------------------------------------------------------------------
// The move check

bool MainWindow::checkRegionMove(const std::map<std::pair<int, int>, QPointF> &previousPositions) {
    const tarvelo::ProjectState &project = document_->state();
    std::map<int, QPointF> before;
    for (const auto &[key, position] : previousPositions) {
        // Keys are turned into point ids, so a corner shared by two selected regions becomes one
        // entry. Keys without a corner point, such as annotations, drop out.
        if (const std::optional<int> id = geometry_edit::cornerPointId(project.regions, key.first, key.second))
            before[*id] = position;
    }
    // Cleared before the early return as well, so a drag that moved nothing does not inherit an
    // older verdict.
    moveCheckText.clear();
    moveRefused = false;
    const bool anyMoved =
        std::any_of(project.points.begin(), project.points.end(), [&before](const slope_stability::RegionPoint &p) {
            const auto found = before.find(p.id);
            // A NaN compares unequal, so it counts as moved.
            return found != before.end() && !(p.x == found->second.x() && p.y == found->second.y());
        });
    if (!anyMoved)
        return false;
    // The empty second map makes the project's present positions count as the state after the
    // move.
    const auto [problem, note] = checkRegionMove(before, {});
    moveRefused = !problem.isEmpty();
    moveCheckText = moveRefused ? problem : note;
    return moveRefused;
}

// The check shared by drag and dialog. A point missing from either map is taken where the project
// has it now: a drag supplies the old positions, the dialog the planned ones. Returns the reason
// for refusal and the list of stretched regions; at most one of them is filled. Nothing is changed
// here.
std::pair<QString, QString> MainWindow::checkRegionMove(const std::map<int, QPointF> &before,
                                                        const std::map<int, QPointF> &after) const {
    const tarvelo::ProjectState &project = document_->state();
    // Counts the selected corners of each region. Negative keys are other kinds of object and play
    // no part.
    std::map<int, int> selectedCorners;
    for (const SlopeCanvas::ObjectKey &key : canvas->selectedKeys)
        if (key.first >= 0)
            ++selectedCorners[key.first];
    std::vector<bool> moved(project.regions.size(), false);
    std::set<int> movedIds;
    for (const auto &[region, count] : selectedCorners) {
        if (region >= static_cast<int>(project.regions.size()))
            continue;
        const auto &outline = project.regions[static_cast<std::size_t>(region)].point_ids;
        // Only a region with its whole outline selected counts as moved: two of a triangle's three
        // corners do not.
        if (outline.empty() || count < static_cast<int>(outline.size()))
            continue;
        moved[static_cast<std::size_t>(region)] = true;
        movedIds.insert(outline.begin(), outline.end());
    }
    // Without a whole region in the selection there is nothing to check, so dragging single
    // corners is never refused here.
    if (movedIds.empty())
        return {};

    std::map<int, XY> current;
    for (const auto &point : project.points)
        current[point.id] = {point.x, point.y};
    const auto polygonOf = [&current](const std::vector<int> &outline, const std::map<int, QPointF> &primary) {
        std::vector<XY> polygon;
        // The given map wins over the project's position. An id found in neither is left out, so
        // the polygon can have fewer corners than the outline.
        for (int id : outline) {
            const auto found = primary.find(id);
            if (found != primary.end()) {
                polygon.emplace_back(found->second.x(), found->second.y());
                continue;
            }
            const auto now = current.find(id);
            if (now != current.end())
                polygon.push_back(now->second);
        }
        return polygon;
    };
    std::vector<std::vector<XY>> afterPolygons;
    std::vector<std::vector<XY>> beforePolygons;
    for (const auto &region : project.regions) {
        afterPolygons.push_back(polygonOf(region.point_ids, after));
        beforePolygons.push_back(polygonOf(region.point_ids, before));
    }

    // All regions are tested, not just the moved ones, because a neighbour sharing corners changes
    // shape too. A region that crossed itself before the move does not block it; otherwise it
    // could not be dragged back into order.
    for (std::size_t i = 0; i < project.regions.size(); ++i) {
        if (crossesItself(afterPolygons[i]) && !crossesItself(beforePolygons[i]))
            return {tr("Not moved: Region %1 would cross itself.").arg(project.regions[i].id), QString()};
    }
    for (std::size_t i = 0; i < project.regions.size(); ++i) {
        for (std::size_t j = i + 1; j < project.regions.size(); ++j) {
            if (afterPolygons[i].size() < 3 || afterPolygons[j].size() < 3)
                continue;
            // As above, only a new overlap refuses the move; regions that overlapped already can
            // still be moved, for instance apart.
            if (overlaps(afterPolygons[i], afterPolygons[j]) && !overlaps(beforePolygons[i], beforePolygons[j]))
                return {tr("Not moved: Region %1 and Region %2 would overlap.")
                            .arg(project.regions[i].id)
                            .arg(project.regions[j].id),
                        QString()};
        }
    }
    // A region that was not moved whole but shares a corner with one that was has been stretched.
    // If Regions 1 and 2 share an edge and only 1 is selected, the note reads "Region 2".
    QStringList stretched;
    for (std::size_t i = 0; i < project.regions.size(); ++i) {
        if (moved[i])
            continue;
        const auto &outline = project.regions[i].point_ids;
        if (std::any_of(outline.begin(), outline.end(), [&movedIds](int id) { return movedIds.count(id) > 0; }))
            stretched << tr("Region %1").arg(project.regions[i].id);
    }
    return {QString(), stretched.join(QStringLiteral(", "))};
}

// ---------------------------------------------------------------------------------------------
// Inserting a vertex into an edge

void MainWindow::onCanvasRegionPointInserted(int kindOfKey, int afterIndex, double x, double y) {
    tarvelo::ProjectState &project = document_->edit();
    if (kindOfKey < 0 || kindOfKey >= static_cast<int>(project.regions.size()))
        return; // water-table, search-polygon and slip-surface points are lists this window does not hold yet
    auto &outline = project.regions[static_cast<std::size_t>(kindOfKey)].point_ids;
    if (afterIndex < 0 || afterIndex >= static_cast<int>(outline.size()))
        return;
    const int id = nextPointId();
    project.points.push_back({id, x, y});
    // The new id goes between the edge's two ends: with outline 4, 7, 9, afterIndex 1 and new id
    // 12 the result is 4, 7, 12, 9. After the last corner it goes at the end, which splits the
    // closing edge.
    outline.insert(outline.begin() + afterIndex + 1, id);
    refreshPointsTable();
    refreshRegionsTable();
    updateCanvasFromInputs();
    // Committed after both the point and the outline are changed, so one undo takes back the two
    // together.
    commitEdit(tarvelo::ProjectDocument::Section, QStringLiteral("Insert Point"));
    report(statusLine, kind::kDone,
           QStringLiteral("New point %1 inserted into Region %2.")
               .arg(id)
               .arg(project.regions[std::size_t(kindOfKey)].id));
}

// ---------------------------------------------------------------------------------------------
// Move / Offset

void MainWindow::onMoveOffset() {
    // Only one dialog is open at a time; a second call brings it forward and keeps what was typed.
    if (QDialog *open = moveOffsetDialog) {
        open->raise();
        open->activateWindow();
        if (auto *dx = open->findChild<QDoubleSpinBox *>(QStringLiteral("dx")))
            dx->setFocus();
        return;
    }
    // Drawing and deleting are ended first, so that clicks on the canvas serve picking alone while
    // the dialog is open.
    cancelAllDrawingModes();
    if (deleteObjectAction)
        deleteObjectAction->setChecked(false);

    QDialog *dialog = buildMoveOffsetDialog();
    moveOffsetDialog = dialog;
    moveOffsetPicking = true;
    canvas->pickingMode = true;
    refreshSelectAction();
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        // The pointer is cleared only if it still names this dialog, so a late signal cannot wipe
        // out a newer one.
        if (moveOffsetDialog == dialog)
            moveOffsetDialog = nullptr;
        cancelMoveOffsetPick();
        // The signal comes from the dialog itself, so it must not be destroyed until control is
        // back in the event loop.
        dialog->deleteLater();
    });

    // The width is needed for the placement below and is settled only after this call. The dialog
    // goes 12 pixels inside the canvas's upper-right corner: a canvas 1000 wide and a dialog 300
    // wide give x = 688.
    dialog->adjustSize();
    dialog->move(canvas->mapToGlobal(QPoint(canvas->width() - dialog->width() - 12, 12)));
    dialog->show();
    // With something selected the next step is typing a distance, otherwise picking, so the focus
    // goes to dx or to the canvas.
    if (!canvas->selectedKeys.empty()) {
        dialog->activateWindow();
        if (auto *dx = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("dx")))
            dx->setFocus();
    } else {
        canvas->setFocus();
    }
    report(statusLine, kind::kInfo, tr("Move / Offset: pick objects on the section, then Apply. Close or Esc leaves."));
}

QDialog *MainWindow::buildMoveOffsetDialog() {
    // Table selections become canvas picks.
    if (reinforcementTable && reinforcementTable->isVisible() && reinforcementTable->selectionModel()) {
        for (const QModelIndex &row : reinforcementTable->selectionModel()->selectedRows())
            canvas->addObjectToSelection(kind::kReinforcementEnd, tarvelo::packItemEnd(row.row(), 0));
    }
    // Done before the test for an empty selection, so the region rows serve only as a fallback
    // when neither the canvas nor the reinforcement table supplied a pick.
    canvas->expandSelectionToWholeObjects();
    if (canvas->selectedKeys.empty() && geometryPage_->regionsTable()->selectionModel()) {
        for (const QModelIndex &row : geometryPage_->regionsTable()->selectionModel()->selectedRows())
            if (row.row() < static_cast<int>(document_->state().regions.size()))
                canvas->addObjectToSelection(row.row(), 0);
    }

    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("moveOffsetDialog"));
    dialog->setWindowTitle(tr("Move / Offset"));
    // Modeless, because objects are picked on the canvas while the dialog stays open.
    dialog->setModal(false);
    auto *layout = new QVBoxLayout(dialog);
    // The dialog follows its contents, so it resizes when the text of the label changes.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *where = new QLabel(dialog);
    where->setObjectName(QStringLiteral("where"));
    where->setTextFormat(Qt::PlainText);
    layout->addWidget(where);

    // The object names are the link to the other methods, which look the fields up by name;
    // renaming one here makes those lookups fail without an error. Three decimals in metres round
    // an entry to the millimetre.
    const auto numberField = [dialog](const QString &name) {
        auto *field = new QDoubleSpinBox(dialog);
        field->setObjectName(name);
        field->setRange(-1000000.0, 1000000.0);
        field->setDecimals(3);
        field->setValue(0.0);
        return field;
    };
    auto *byOffset = new QRadioButton(tr("Move by dx, dy"), dialog);
    byOffset->setObjectName(QStringLiteral("byOffset"));
    byOffset->setChecked(true);
    auto *toPoint = new QRadioButton(tr("Move the first to x, y"), dialog);
    toPoint->setObjectName(QStringLiteral("toPoint"));
    toPoint->setToolTip(tr("The first selected moves to x, y; the rest keep their places relative to it"));
    auto *group = new QButtonGroup(dialog);
    group->setExclusive(true);
    group->addButton(byOffset);
    group->addButton(toPoint);
    QDoubleSpinBox *dx = numberField(QStringLiteral("dx"));
    QDoubleSpinBox *dy = numberField(QStringLiteral("dy"));
    QDoubleSpinBox *x = numberField(QStringLiteral("x"));
    QDoubleSpinBox *y = numberField(QStringLiteral("y"));

    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    auto *offsetColumn = new QVBoxLayout;
    offsetColumn->addWidget(byOffset);
    auto *offsetForm = new QFormLayout;
    offsetForm->addRow(tr("dx (m)"), dx);
    offsetForm->addRow(tr("dy (m)"), dy);
    offsetColumn->addLayout(offsetForm);
    row->addLayout(offsetColumn);
    auto *separator = new QFrame(dialog);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    row->addWidget(separator);
    auto *pointColumn = new QVBoxLayout;
    pointColumn->addWidget(toPoint);
    auto *pointForm = new QFormLayout;
    pointForm->addRow(tr("x (m)"), x);
    pointForm->addRow(tr("y (m)"), y);
    pointColumn->addLayout(pointForm);
    row->addLayout(pointColumn);
    layout->addLayout(row);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Apply | QDialogButtonBox::Close, dialog);
    QPushButton *apply = buttons->button(QDialogButtonBox::Apply);
    apply->setDefault(true);
    layout->addWidget(buttons);

    const auto enableFields = [dx, dy, x, y](bool offset) {
        dx->setEnabled(offset);
        dy->setEnabled(offset);
        x->setEnabled(!offset);
        y->setEnabled(!offset);
    };
    // Watching one button is enough because the group is exclusive. The direct call below sets the
    // first state, as byOffset was checked before this connection existed.
    connect(byOffset, &QRadioButton::toggled, dialog, enableFields);
    enableFields(byOffset->isChecked());
    connect(buttons->button(QDialogButtonBox::Close), &QPushButton::clicked, dialog, &QDialog::reject);
    // Apply leaves the dialog open, so several moves can follow one another; Close ends it through
    // reject() and the finished handler in onMoveOffset.
    connect(apply, &QPushButton::clicked, this, [this, dialog] { applyMoveOffsetDialog(dialog); });

    // Comes last because it looks up the label, the fields and the Apply button in the finished
    // dialog.
    showMoveOffsetPosition(dialog);
    return dialog;
}

void MainWindow::showMoveOffsetPosition(QDialog *dialog) {
    if (!dialog)
        return;
    QString second = tr("Click objects or drag a box round them; Ctrl adds.");
    if (!canvas->selectedKeys.empty()) {
        // "The first" is the first key in the order of selectedKeys. applyMoveOffsetDialog takes
        // the same one, so the position shown is the one that x, y will replace.
        const SlopeCanvas::ObjectKey first = *canvas->selectedKeys.begin();
        if (const auto position = canvas->pointWorldPos(first.first, first.second)) {
            second = tr("The first is at x %1, y %2.").arg(position->x(), 0, 'f', 3).arg(position->y(), 0, 'f', 3);
            // x and y start from the present position, so changing just one of them moves the
            // selection along that axis. If no position is found, both fields keep their values.
            if (auto *x = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("x")))
                x->setValue(position->x());
            if (auto *y = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("y")))
                y->setValue(position->y());
        }
    }
    if (auto *where = dialog->findChild<QLabel *>(QStringLiteral("where")))
        where->setText(tr("Pick objects on the section: %1 selected").arg(canvas->selectedObjectCount()) +
                       QLatin1Char('\n') + second);
    if (auto *buttons = dialog->findChild<QDialogButtonBox *>())
        if (QPushButton *apply = buttons->button(QDialogButtonBox::Apply))
            apply->setEnabled(!canvas->selectedKeys.empty());
}

// Returns true when the selection was moved or the shift is zero, and false when the move is
// refused or no shift can be worked out.
bool MainWindow::applyMoveOffsetDialog(QDialog *dialog) {
    if (!dialog)
        return false;
    const auto value = [dialog](const char *name) {
        const auto *field = dialog->findChild<QDoubleSpinBox *>(QLatin1String(name));
        return field ? field->value() : 0.0;
    };
    const auto *toPoint = dialog->findChild<QRadioButton *>(QStringLiteral("toPoint"));
    double dx = value("dx");
    double dy = value("dy");
    // A target is turned into a shift for the whole selection: with the first at (3, 4) and a
    // target of (5, 1), dx is 2 and dy is -3, and the rest follow by the same amounts.
    if (toPoint && toPoint->isChecked()) {
        if (canvas->selectedKeys.empty())
            return false;
        const SlopeCanvas::ObjectKey first = *canvas->selectedKeys.begin();
        const auto position = canvas->pointWorldPos(first.first, first.second);
        if (!position)
            return false;
        dx = value("x") - position->x();
        dy = value("y") - position->y();
    }
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return false;
    if (dx == 0.0 && dy == 0.0)
        return true;

    // The positions are worked out in advance, so a refusal returns before anything has moved and
    // there is nothing to put back. Objects that are not region corners are left out of the check
    // but still move with the selection.
    std::map<int, QPointF> after;
    for (const SlopeCanvas::ObjectKey &key : canvas->selectedKeys) {
        const std::optional<int> id = geometry_edit::cornerPointId(document_->state().regions, key.first, key.second);
        if (!id)
            continue;
        if (const auto position = canvas->pointWorldPos(key.first, key.second))
            after[*id] = *position + QPointF(dx, dy);
    }
    const auto [problem, note] = checkRegionMove({}, after);
    if (!problem.isEmpty()) {
        report(statusLine, kind::kError, problem);
        return false;
    }
    canvas->moveSelectionBy(dx, dy);
    QString message = tr("Moved by dx %1, dy %2 m").arg(dx, 0, 'f', 3).arg(dy, 0, 'f', 3);
    if (!note.isEmpty())
        message += QStringLiteral(", ") + tr("%1 stretched with it").arg(note);
    message += QStringLiteral(". ") + tr("Ctrl+Z undoes.");
    report(statusLine, kind::kDone, message);
    // The first object now has a new position, so the label and the x, y fields are filled again
    // for the next move.
    showMoveOffsetPosition(dialog);
    return true;
}
