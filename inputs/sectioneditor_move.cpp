// The section editor: writing dragged positions into the document, the check that refuses a
// move of whole regions which would make a region cross itself or two regions overlap, inserting
// a vertex into an edge, and the Move / Offset dialog.
#include "inputs/SectionEditor.h"

#include "canvas/SlopeCanvas.h"
#include "document/QuantityLimits.h"
#include "engine/polygon.h"
#include "inputs/GeometryEditShared.h"
#include "widgets/Fields.h"
#include "widgets/PreciseSpinBox.h"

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

namespace tarvelo {

namespace {

using XY = SectionEditor::XY;

} // namespace

// ---------------------------------------------------------------------------------------------
// Writing dragged positions

void SectionEditor::onCanvasRegionPointMoved(int kindOfKey, int index, double x, double y) {
    // Runs for each position a drag reports. A kindOfKey of zero or more is a region's place in
    // the list and index is its corner; the other values name a kind of object and index the item
    // within it. Nothing is committed here: onCanvasBoundaryDragFinished does that once, so a
    // whole drag becomes one undo step.
    ProjectState &project = document_->edit();
    // Texts, arrows and the axis origin have no bearing on the analysis, so dragging them leaves
    // dragChangedInputs_ as it was and the drop can keep the results.
    const bool annotationOrAxis = kindOfKey == kind::kText || kindOfKey == kind::kArrowStart ||
                                  kindOfKey == kind::kArrowEnd || kindOfKey == kind::kAxisOrigin;
    if (!annotationOrAxis)
        dragChangedInputs_ = true;
    // Cleared on every move and set again only by a redraw below, so a branch that returns without
    // redrawing makes the drop rebuild the scene.
    sceneShowsLastMove_ = false;
    if (index < 0)
        return;
    // The keep flag holds for this one redraw and is put back at once; left on, it would carry
    // stale results over into a later, unrelated redraw.
    const auto redrawKeeping = [this](bool keep) {
        keepResultsOnRedraw_ = keep;
        updateCanvasFromInputs();
        keepResultsOnRedraw_ = false;
        sceneShowsLastMove_ = canvas_ != nullptr;
    };

    if (kindOfKey >= 0) {
        // A region holds point ids, not coordinates. The point found here is moved in the shared
        // list, so every region that uses the same id follows and common edges stay joined.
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
        redrawKeeping(canvas_->selectionMoveUnderWay());
        return;
    }

    switch (kindOfKey) {
    case kind::kLoosePoint: {
        // The canvas numbers loose points on their own, so the index has to be turned into a place
        // in project.points before use; a negative answer means there is no such point.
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
        // Annotations do not enter the analysis, so the results stay on the canvas during the
        // drag.
        redrawKeeping(true);
        return;
    case kind::kArrowStart:
    case kind::kArrowEnd: {
        if (index >= static_cast<int>(project.arrowAnnotations.size()))
            return;
        ArrowAnnotation &arrow = project.arrowAnnotations[static_cast<std::size_t>(index)];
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
    case kind::kAxisOrigin:
        // The new origin is only stored; the redraw comes with the drop.
        project.axisOriginX = x;
        project.axisOriginY = y;
        return;
    case kind::kSlipPolylinePoint:
    case kind::kMomentAxis:
        moveSlipSurfaceHandle(kindOfKey, index, x, y);
        return;
    case kind::kBlockGridHandle:
        services_->moveAnalysisHandle(kindOfKey, index, x, y);
        canvas_->clearCriticalFsLabel();
        return;
    case kind::kWaterTablePoint:
    case kind::kCrackLinePoint:
        moveWaterPoint(kindOfKey, index, x, y);
        return;
    case kind::kReinforcementEnd:
        moveReinforcementEnd(index, x, y);
        return;
    case kind::kLiveLoadEnd:
        // The y is dropped because a live load keeps only its x range.
        moveLiveLoadEnd(index, x);
        return;
    default:
        // Any kind not listed above ends up here, so a new kind of draggable object needs its own
        // case or it will be handled as a search-area handle.
        moveSearchAreaHandle(kindOfKey, index, x, y);
        return;
    }
}

// Ends a drag in a fixed order: put the lines back in order, redraw, commit, then report. The
// sorting has to precede both the redraw and the commit, or the screen and the undo step would
// hold the unsorted points.
void SectionEditor::onCanvasBoundaryDragFinished() {
    services_->refreshPointsTable();
    sortSlipPolylineAfterDrag();
    const bool waterTableResorted = sortWaterTableAfterDrag();
    services_->refreshReinforcementsTable();
    Q_EMIT liveLoadsEdited();
    // A refused move has its old positions back, so results computed for them still hold. Sorting
    // the water table changes an input even when nothing else did, so that alone drops them.
    const bool dropResults = (dragChangedInputs_ && !moveRefused_) || waterTableResorted;
    dragChangedInputs_ = false;

    // The scene the last move built shows the records unless the drop has changed them since (a water table put back
    // in order) or a refused move has put them back.
    keepSceneOnRedraw_ =
        sceneShowsLastMove_ && !waterTableResorted && !moveRefused_ && displayPreferences() == scenePreferences_;
    sceneShowsLastMove_ = false;
    // Both keep flags apply to the next redraw only and are cleared right after it.
    keepResultsOnRedraw_ = !dropResults;
    updateCanvasFromInputs();
    keepResultsOnRedraw_ = false;
    keepSceneOnRedraw_ = false;
    // The undo index before and after the commit shows whether a step was added. That is how a
    // real move is told from a press and release that changed nothing.
    const int stepsBefore = undoStack_->index();
    // All the parts a drag can touch are named together, because one selection may mix region
    // corners, texts, water points and search handles, and they should undo as one step.
    services_->commitEdit(ProjectDocument::Section | ProjectDocument::Annotations | ProjectDocument::ViewPrefs |
                              ProjectDocument::Water | ProjectDocument::AnalysisSettings,
                          QStringLiteral("Move Point"));
    const bool recorded = undoStack_->index() != stepsBefore;

    // The refusal is reported after the redraw and commit so that its message is the last one on
    // the status line. The text and flag are cleared here, or the next drag would report it again.
    if (moveRefused_) {
        report(statusLine_, kind::kError, moveCheckText_);
        moveCheckText_.clear();
        moveRefused_ = false;
        return;
    }
    const QString note = moveCheckText_;
    moveCheckText_.clear();
    moveRefused_ = false;
    // Nothing was recorded, so this was a click. A single picked point gets a hint on what can be
    // done with it; one object made of several points, such as a load with its two ends, leaves
    // the status line alone.
    if (!recorded) {
        if (canvas_->selectedObjects().size() == 1) {
            report(statusLine_, kind::kInfo, tr("Point picked: Delete removes it, a drag moves it, Esc lets it go."));
            return;
        }
        if (canvas_->selectedObjectCount() == 1)
            return;
    }
    report(statusLine_, kind::kDone,
           recorded && !note.isEmpty() ? tr("Moved, %1 stretched with it.").arg(note) : tr("Point moved."));
}

// ---------------------------------------------------------------------------------------------
// The move check

bool SectionEditor::checkRegionMove(const std::map<std::pair<int, int>, QPointF> &previousPositions) {
    // The check for a mouse drag, made after the document already holds the new positions. It
    // returns true for a refusal and leaves the reason, or the list of stretched regions, in
    // moveCheckText_ for onCanvasBoundaryDragFinished to report.
    const ProjectState &project = document_->state();
    std::map<int, QPointF> before;
    for (const auto &[key, position] : previousPositions) {
        // Keys are region and corner, but points are shared, so they are turned into point ids.
        // Two regions' corners on the same point become one entry.
        if (const std::optional<int> id = geometry_edit::cornerPointId(project.regions, key.first, key.second))
            before[*id] = position;
    }
    moveCheckText_.clear();
    moveRefused_ = false;
    const bool anyMoved =
        std::any_of(project.points.begin(), project.points.end(), [&before](const slope_stability::RegionPoint &p) {
            const auto found = before.find(p.id);
            // A NaN compares unequal, so it counts as moved.
            return found != before.end() && !(p.x == found->second.x() && p.y == found->second.y());
        });
    // Without this, a plain click on a selected region would go through the whole check and could
    // leave a note about stretching.
    if (!anyMoved)
        return false;
    // The empty second map means "as the document stands", which here is the position after the
    // drag.
    const auto [problem, note] = checkRegionMove(before, {});
    moveRefused_ = !problem.isEmpty();
    moveCheckText_ = moveRefused_ ? problem : note;
    return moveRefused_;
}

// Serves both ways of moving. A drag passes the old positions and leaves after empty; the dialog
// passes the planned positions and leaves before empty. Whatever a map lacks is taken from the
// document, so the same comparison works before or after the points are written. The pair holds
// the reason for refusing and the names of stretched regions; both empty means nothing to say.
std::pair<QString, QString> SectionEditor::checkRegionMove(const std::map<int, QPointF> &before,
                                                           const std::map<int, QPointF> &after) const {
    const ProjectState &project = document_->state();
    std::map<int, int> selectedCorners;
    for (const SlopeCanvas::ObjectKey &key : canvas_->selectedObjects())
        if (key.first >= 0)
            ++selectedCorners[key.first];
    std::vector<bool> moved(project.regions.size(), false);
    std::set<int> movedIds;
    for (const auto &[region, count] : selectedCorners) {
        if (region >= static_cast<int>(project.regions.size()))
            continue;
        const auto &outline = project.regions[static_cast<std::size_t>(region)].point_ids;
        // A region counts as moved only when all its corners are picked: with 3 of 4 picked the
        // user is reshaping it, not moving it.
        if (outline.empty() || count < static_cast<int>(outline.size()))
            continue;
        moved[static_cast<std::size_t>(region)] = true;
        movedIds.insert(outline.begin(), outline.end());
    }
    // With no whole region among the picks, the move is allowed without any geometry test, so
    // single corners can be dragged freely.
    if (movedIds.empty())
        return {};

    std::map<int, XY> current;
    for (const auto &point : project.points)
        current[point.id] = {point.x, point.y};
    const auto polygonOf = [&current](const std::vector<int> &outline, const std::map<int, QPointF> &primary) {
        std::vector<XY> polygon;
        for (int id : outline) {
            // The given position wins over the document's. An id found in neither is left out, so
            // a polygon can come out shorter than its outline.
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

    for (std::size_t i = 0; i < project.regions.size(); ++i) {
        // Only a crossing that the move creates refuses it. A region that crossed itself
        // beforehand can still be moved, otherwise the user could not drag it into a better place.
        if (slope_stability::crosses_itself(afterPolygons[i], 1e-9) &&
            !slope_stability::crosses_itself(beforePolygons[i], 1e-9))
            return {tr("Not moved: Region %1 would cross itself.").arg(project.regions[i].id), QString()};
    }
    for (std::size_t i = 0; i < project.regions.size(); ++i) {
        // Starting j at i + 1 tests each pair once: three regions give 0-1, 0-2 and 1-2.
        for (std::size_t j = i + 1; j < project.regions.size(); ++j) {
            if (afterPolygons[i].size() < 3 || afterPolygons[j].size() < 3)
                continue;
            // As with crossings, a pair that overlapped before the move does not block it. The
            // overlap afterwards is tested first, so the earlier shapes are looked at only when
            // there is one.
            if (slope_stability::polygons_overlap(afterPolygons[i], afterPolygons[j]) &&
                !slope_stability::polygons_overlap(beforePolygons[i], beforePolygons[j]))
                return {tr("Not moved: Region %1 and Region %2 would overlap.")
                            .arg(project.regions[i].id)
                            .arg(project.regions[j].id),
                        QString()};
        }
    }
    QStringList stretched;
    for (std::size_t i = 0; i < project.regions.size(); ++i) {
        if (moved[i])
            continue;
        const auto &outline = project.regions[i].point_ids;
        // An unmoved region that shares a point with a moved one changes shape. If region A with
        // points 1, 2, 3, 4 moves and B has 3, 4, 5, 6, then B is named, because its corners 3 and
        // 4 went along while 5 and 6 stayed.
        if (std::any_of(outline.begin(), outline.end(), [&movedIds](int id) { return movedIds.count(id) > 0; }))
            stretched << tr("Region %1").arg(project.regions[i].id);
    }
    return {QString(), stretched.join(QStringLiteral(", "))};
}

// ---------------------------------------------------------------------------------------------
// Inserting a vertex into an edge

void SectionEditor::onCanvasRegionPointInserted(int kindOfKey, int afterIndex, double x, double y) {
    ProjectState &project = document_->edit();
    // Each helper returns true when the key was its own, and the work here then stops. What is
    // left must be a region's place in the list.
    if (insertWaterTablePoint(kindOfKey, afterIndex, x, y) || insertSlipPolylinePoint(kindOfKey, afterIndex, x, y) ||
        insertSearchPolygonPoint(kindOfKey, afterIndex, x, y))
        return;
    if (kindOfKey < 0 || kindOfKey >= static_cast<int>(project.regions.size()))
        return;
    auto &outline = project.regions[static_cast<std::size_t>(kindOfKey)].point_ids;
    if (afterIndex < 0 || afterIndex >= static_cast<int>(outline.size()))
        return;
    const int id = nextPointId();
    project.points.push_back({id, x, y});
    // The new corner goes just behind the edge's first one. For outline 1, 2, 3, 4 and afterIndex
    // 3 it lands at the end, which is right for the closing edge from 4 back to 1.
    outline.insert(outline.begin() + afterIndex + 1, id);
    services_->refreshPointsTable();
    services_->refreshRegionsTable();
    updateCanvasFromInputs();
    services_->commitEdit(ProjectDocument::Section, QStringLiteral("Insert Point"));
    report(statusLine_, kind::kDone,
           QStringLiteral("New point %1 inserted into Region %2.")
               .arg(id)
               .arg(project.regions[std::size_t(kindOfKey)].id));
}

// ---------------------------------------------------------------------------------------------
// Move / Offset

QDialog *SectionEditor::moveOffsetDialog() const {
    return moveOffsetDialog_;
}

void SectionEditor::onMoveOffset() {
    // Only one such dialog is open at a time; asking again brings it forward, ready for typing,
    // with its picks and numbers kept.
    if (QDialog *open = moveOffsetDialog_) {
        open->raise();
        open->activateWindow();
        if (auto *dx = open->findChild<QDoubleSpinBox *>(QStringLiteral("dx")))
            dx->setFocus();
        return;
    }
    // Drawing and delete modes also use canvas clicks, so they are ended before picking is
    // switched on.
    cancelAllDrawingModes();
    services_->setObjectModeOn(SectionEditorServices::ObjectMode::Delete, false);

    QDialog *dialog = buildMoveOffsetDialog();
    moveOffsetDialog_ = dialog;
    moveOffsetPicking_ = true;
    canvas_->setPicking(true);
    refreshSelectAction();
    // Close and Esc both end in finished, so the clean-up lives here alone. The pointer is
    // compared first so that a late signal from an older dialog cannot forget a newer one, and
    // deleteLater is used because the dialog is still emitting the signal.
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (moveOffsetDialog_ == dialog)
            moveOffsetDialog_ = nullptr;
        cancelMoveOffsetPick();
        dialog->deleteLater();
    });

    // The size has to be settled before the place is worked out from it. On a canvas 900 wide, a
    // dialog 260 wide goes to x = 900 - 260 - 12 = 628, near the top right corner.
    dialog->adjustSize();
    dialog->move(canvas_->mapToGlobal(QPoint(canvas_->width() - dialog->width() - 12, 12)));
    dialog->show();
    // With something already picked the next step is typing, so dx gets the focus; otherwise it
    // goes to the canvas, where the picking is done.
    if (!canvas_->selectedObjects().empty()) {
        dialog->activateWindow();
        if (auto *dx = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("dx")))
            dx->setFocus();
    } else {
        canvas_->setFocus();
    }
    report(statusLine_, kind::kInfo,
           tr("Move / Offset: pick objects on the section, then Apply. Close or Esc leaves."));
}

QDialog *SectionEditor::buildMoveOffsetDialog() {
    // Table selections become canvas picks.
    pickSelectedReinforcements();
    pickLiveLoadRows();
    canvas_->expandSelectionToWholeObjects();
    // Region rows count only when nothing has been picked on the canvas or through the other
    // tables, so a leftover row selection does not add regions to a deliberate pick.
    if (canvas_->selectedObjects().empty()) {
        for (int row : services_->selectedRegionRows())
            if (row < static_cast<int>(document_->state().regions.size()))
                canvas_->addObjectToSelection(row, 0);
    }

    auto *dialog = new QDialog(dialogParent());
    dialog->setObjectName(QStringLiteral("moveOffsetDialog_"));
    dialog->setWindowTitle(tr("Move / Offset"));
    // The dialog must not block the main window, since objects are picked on the canvas while it
    // is open.
    dialog->setModal(false);
    auto *layout = new QVBoxLayout(dialog);
    // The dialog follows its contents' size, so it grows or shrinks as the text of the label
    // changes.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *where = new QLabel(dialog);
    where->setObjectName(QStringLiteral("where"));
    where->setTextFormat(Qt::PlainText);
    layout->addWidget(where);

    // Precise: x and y show where the first selected is, and Apply with one of them untouched must
    // not move it by the rounding of the three decimals shown.
    const auto numberField = [dialog](const QString &name) {
        QDoubleSpinBox *field = makePreciseSpin(limits::coordinate.min, limits::coordinate.max, 0.0, 3, 1.0);
        field->setParent(dialog);
        // These object names are how onMoveOffset, showMoveOffsetPosition and
        // applyMoveOffsetDialog find the fields. A name changed here alone still compiles, but its
        // value would then be read as 0.
        field->setObjectName(name);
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
    // One connection is enough: the group is exclusive, so choosing the other button switches this
    // one off. It was checked before the connection was made, hence the direct call that follows.
    connect(byOffset, &QRadioButton::toggled, dialog, enableFields);
    enableFields(byOffset->isChecked());
    connect(buttons->button(QDialogButtonBox::Close), &QPushButton::clicked, dialog, &QDialog::reject);
    // Apply leaves the dialog open, so several moves can be made in a row.
    connect(apply, &QPushButton::clicked, this, [this, dialog] { applyMoveOffsetDialog(dialog); });

    showMoveOffsetPosition(dialog);
    return dialog;
}

void SectionEditor::showMoveOffsetPosition(QDialog *dialog) {
    if (!dialog)
        return;
    QString second = tr("Click objects or drag a box round them; Ctrl adds.");
    if (!canvas_->selectedObjects().empty()) {
        // The first key of the selection is the reference point. applyMoveOffsetDialog has to take
        // the same one, or the x and y shown would belong to a different point from the one moved
        // there.
        const SlopeCanvas::ObjectKey first = *canvas_->selectedObjects().begin();
        if (const auto position = canvas_->pointWorldPos(first.first, first.second)) {
            second = tr("The first is at x %1, y %2.").arg(position->x(), 0, 'f', 3).arg(position->y(), 0, 'f', 3);
            // Shown to 3 decimals, held whole: Apply on the position as shown moves nothing.
            if (auto *x = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("x")))
                showValue(x, position->x());
            if (auto *y = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("y")))
                showValue(y, position->y());
        }
    }
    if (auto *where = dialog->findChild<QLabel *>(QStringLiteral("where")))
        where->setText(tr("Pick objects on the section: %1 selected").arg(canvas_->selectedObjectCount()) +
                       QLatin1Char('\n') + second);
    if (auto *buttons = dialog->findChild<QDialogButtonBox *>())
        if (QPushButton *apply = buttons->button(QDialogButtonBox::Apply))
            apply->setEnabled(!canvas_->selectedObjects().empty());
}

// Returns true when the move was made or was zero, and false when it was refused or could not be
// worked out. All tests run before anything is moved, so false means the section is untouched.
bool SectionEditor::applyMoveOffsetDialog(QDialog *dialog) {
    if (!dialog)
        return false;
    const auto value = [dialog](const char *name) {
        const auto *field = dialog->findChild<QDoubleSpinBox *>(QLatin1String(name));
        return field ? field->value() : 0.0;
    };
    const auto *toPoint = dialog->findChild<QRadioButton *>(QStringLiteral("toPoint"));
    double dx = value("dx");
    double dy = value("dy");
    if (toPoint && toPoint->isChecked()) {
        if (canvas_->selectedObjects().empty())
            return false;
        const SlopeCanvas::ObjectKey first = *canvas_->selectedObjects().begin();
        const auto position = canvas_->pointWorldPos(first.first, first.second);
        if (!position)
            return false;
        // The target becomes an offset that applies to the whole selection: with the first at x
        // 12.5 and 15 typed, dx is 2.5 for every picked object.
        dx = value("x") - position->x();
        dy = value("y") - position->y();
    }
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return false;
    // A zero move stops here, so it adds no undo step and claims no move on the status line.
    if (dx == 0.0 && dy == 0.0)
        return true;

    // A moved point is a place on the section like any other: the tables and fields that show it
    // take it only within the coordinate limits.
    for (const SlopeCanvas::ObjectKey &key : canvas_->selectedObjects()) {
        // One point beyond the limits refuses the move for all, which keeps the picked objects in
        // their places relative to each other.
        const auto position = canvas_->pointWorldPos(key.first, key.second);
        if (position &&
            (!limits::coordinate.holds(position->x() + dx) || !limits::coordinate.holds(position->y() + dy))) {
            report(statusLine_, kind::kError,
                   tr("This move would take a point beyond ±%1 m, where no coordinate goes. Nothing was moved.")
                       .arg(QString::number(limits::coordinate.max, 'f', 0)));
            return false;
        }
    }
    // Planned positions are gathered by point id for region corners only, since the check deals
    // only with regions. A corner shared by two picked regions gets the same value twice, which
    // does no harm.
    std::map<int, QPointF> after;
    for (const SlopeCanvas::ObjectKey &key : canvas_->selectedObjects()) {
        const std::optional<int> id = geometry_edit::cornerPointId(document_->state().regions, key.first, key.second);
        if (!id)
            continue;
        if (const auto position = canvas_->pointWorldPos(key.first, key.second))
            after[*id] = *position + QPointF(dx, dy);
    }
    // Here the document still holds the old positions, so the empty first map stands for before
    // the move. Unlike a drag, a refusal leaves nothing to put back.
    const auto [problem, note] = checkRegionMove({}, after);
    if (!problem.isEmpty()) {
        report(statusLine_, kind::kError, problem);
        return false;
    }
    canvas_->moveSelectionBy(dx, dy);
    QString message = tr("Moved by dx %1, dy %2 m").arg(dx, 0, 'f', 3).arg(dy, 0, 'f', 3);
    if (!note.isEmpty())
        message += QStringLiteral(", ") + tr("%1 stretched with it").arg(note);
    message += QStringLiteral(". ") + tr("Ctrl+Z undoes.");
    report(statusLine_, kind::kDone, message);
    // Brings x and y up to the new position, so a second Apply in "Move the first to x, y" finds
    // no distance left and does nothing.
    showMoveOffsetPosition(dialog);
    return true;
}

} // namespace tarvelo
