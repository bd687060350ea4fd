#pragma once
// A section editor without a window: a document, an undo stack, a canvas and a status line, with
// services that record what the editor asks of the frame. The document's signals reach the
// editor as the window connects them, and a small section can be put in as one recorded state so
// that undo after an edit comes back to exactly it.
#include "../widgets/TestSettings.h"
#include "tests/support/region_record.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "inputs/SectionEditor.h"
#include "widgets/StatusLine.h"

#include <QScopedValueRollback>
#include <QUndoStack>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace fixture {

// What the frame shows and holds, as the editor set it.
class Services : public tarvelo::SectionEditorServices {
public:
    tarvelo::SectionEditor *editor = nullptr;
    tarvelo::ProjectDocument *document = nullptr;
    bool notifyingOwnEdit = false;

    std::optional<tarvelo::DrawBarState> drawBar; // the last state the bar was given
    bool selectChecked = true;
    bool moveMode = false;
    bool deleteMode = false;
    bool commandsEnabled = true;
    int labelMode = 0;
    bool labelsShown = true;
    double snap = 1.0;
    bool fromRight = false; // the analysis direction the frame reports
    int resultRowsCleared = 0;
    int pointsTableRefreshes = 0;
    int analysisShownOnCanvas = 0;
    int inputFieldRefreshes = 0;
    int searchAreaShownOnCanvas = 0;
    int gridPromotions = 0;
    int depthPromotions = 0;
    int regionsTableRefreshes = 0;
    std::vector<int> regionRows; // the Regions table's picked rows
    bool tableSelection = false; // some input table has a selection
    struct HandleMove {
        int kind, index;
        double x, y;
    };
    std::vector<HandleMove> handleMoves;

    bool drawBarShown() const { return drawBar && !drawBar->text.isEmpty(); }

    void showDrawBar(const tarvelo::DrawBarState &state) override { drawBar = state; }
    void setSelectChecked(bool checked) override { selectChecked = checked; }
    bool isObjectModeOn(ObjectMode mode) const override { return mode == ObjectMode::Move ? moveMode : deleteMode; }
    // As a checkable action does: a change reaches the editor's handler, then Select follows.
    void setObjectModeOn(ObjectMode mode, bool on) override {
        bool &held = mode == ObjectMode::Move ? moveMode : deleteMode;
        if (held == on)
            return;
        held = on;
        if (mode == ObjectMode::Move)
            editor->onMoveObjectModeToggled(on);
        else
            editor->onDeleteObjectModeToggled(on);
        selectChecked = !moveMode && !deleteMode && !editor->anySectionToolActive();
    }
    void setSectionCommandsEnabled(bool enabled) override {
        if (!enabled) {
            setObjectModeOn(ObjectMode::Move, false);
            setObjectModeOn(ObjectMode::Delete, false);
        }
        commandsEnabled = enabled;
    }
    int regionLabelMode() const override { return labelMode; }
    bool regionLabelsShown() const override { return labelsShown; }
    double snapDistance() const override { return snap; }
    bool analysisFromRight() const override { return fromRight; }
    void commitEdit(tarvelo::ProjectDocument::Parts parts, const QString &stepName) override {
        {
            const QScopedValueRollback guard(notifyingOwnEdit, true);
            document->notifyChanged(parts);
        }
        document->pushSnapshotIfChanged(stepName);
    }
    void refreshAxisRangeFields() override {}
    void clearResultRows() override { ++resultRowsCleared; }
    void moveAnalysisHandle(int kind, int index, double x, double y) override {
        handleMoves.push_back({kind, index, x, y});
    }
    void showAnalysisOnCanvas() override { ++analysisShownOnCanvas; }
    void refreshInputFields() override { ++inputFieldRefreshes; }
    void showSearchAreaOnCanvas() override { ++searchAreaShownOnCanvas; }
    void promoteGridToManualIfNeeded() override { ++gridPromotions; }
    void promoteDepthToManualIfNeeded() override { ++depthPromotions; }
    void refreshPointsTable() override { ++pointsTableRefreshes; }
    void refreshRegionsTable() override { ++regionsTableRefreshes; }
    void refreshTableHighlight() override {}
    std::vector<int> selectedRegionRows() const override { return regionRows; }
    bool clearTableSelections() override {
        const bool had = tableSelection || !regionRows.empty() || !reinforcementRows.empty();
        tableSelection = false;
        regionRows.clear();
        reinforcementRows.clear();
        return had;
    }
    void refreshReinforcementsTable() override { ++reinforcementsTableRefreshes; }
    std::vector<int> selectedReinforcementRows() const override { return reinforcementRows; }
    bool reinforcementsTableShown() const override { return reinforcementsShown; }

    int reinforcementsTableRefreshes = 0;
    std::vector<int> reinforcementRows; // the reinforcement table's picked rows, ascending
    bool reinforcementsShown = false;
};

// The editor and what it is given; a test case makes one per test function.
struct Editor {
    Editor() {
        document.setUndoStack(&undoStack);
        statusLine.setObjectName(QStringLiteral("statusLine"));
        editor = std::make_unique<tarvelo::SectionEditor>(&document, &undoStack, &canvas, &statusLine, &services);
        services.editor = editor.get();
        services.document = &document;
        // Views follow the document, as the window connects them.
        QObject::connect(&document, &tarvelo::ProjectDocument::sectionChanged, editor.get(), [this] {
            if (!services.notifyingOwnEdit)
                editor->updateCanvasFromInputs();
        });
        QObject::connect(&document, &tarvelo::ProjectDocument::annotationsChanged, editor.get(), [this] {
            if (services.notifyingOwnEdit)
                return;
            editor->refreshTextAnnotationTable();
            editor->refreshArrowAnnotationTable();
            editor->redrawKeepingResults();
        });
        document.takeSnapshotBaseline();
    }
    ~Editor() { editor.reset(); }

    tarvelo::ProjectDocument document;
    QUndoStack undoStack;
    SlopeCanvas canvas;
    tarvelo::StatusLine statusLine;
    Services services;
    std::unique_ptr<tarvelo::SectionEditor> editor;

    tarvelo::SectionEditor *operator->() { return editor.get(); }
    const tarvelo::ProjectState &state() const { return document.state(); }
    tarvelo::ProjectState &edit() { return document.edit(); }
    QString status() const { return statusLine.text(); }
};

inline void load(Editor &e, std::vector<slope_stability::RegionPoint> points,
                 std::vector<slope_stability::Region> regions) {
    tarvelo::ProjectState &project = e.document.edit();
    project.points = std::move(points);
    project.regions = std::move(regions);
    project.regionMaterialIds.assign(project.regions.size(), -1);
    project.labelOffsets.assign(project.regions.size(), std::nullopt);
    // The canvas follows the document's signal.
    e.document.notifyChanged(tarvelo::ProjectDocument::Section);
    e.document.pushSnapshotIfChanged(QStringLiteral("Set up"));
}

inline std::optional<std::pair<double, double>> position(const Editor &e, int id) {
    for (const auto &p : e.state().points)
        if (p.id == id)
            return std::make_pair(p.x, p.y);
    return std::nullopt;
}

inline int idAt(const Editor &e, double x, double y) {
    for (const auto &p : e.state().points)
        if (std::abs(p.x - x) < 1e-9 && std::abs(p.y - y) < 1e-9)
            return p.id;
    return -1;
}

// Three side-by-side squares, 10 m each, x 0..30, y 0..10, sharing their vertical edges.
inline void threeColumns(Editor &e) {
    load(e, {{1, 0, 0}, {2, 10, 0}, {3, 20, 0}, {4, 30, 0}, {5, 30, 10}, {6, 20, 10}, {7, 10, 10}, {8, 0, 10}},
         {region(1, {1, 2, 7, 8}), region(2, {2, 3, 6, 7}), region(3, {3, 4, 5, 6})});
}

} // namespace fixture
