// The window's side of the section editor: the editor is made with the canvas, and the window
// serves it the frame's draw bar and commands, the tables of the pages and the views of the
// other subsystems that follow an edit of the section.
#include "app/MainWindow.h"
#include "app/ShowPage.h"
#include "app/WindowAdapters.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryPage.h"
#include "inputs/ReinforcePage.h"
#include "inputs/SearchPage.h"
#include "inputs/SectionEditor.h"
#include "inputs/SlipSurfacePage.h"
#include "results/CasesPanel.h"
#include "runs/AnalysisRuns.h"
#include "widgets/Fields.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>
#include <set>

class MainWindow::Adapters::SectionServices : public QObject, public tarvelo::SectionEditorServices {
public:
    explicit SectionServices(MainWindow *window) : QObject(window), w(window) {}

    void showDrawBar(const tarvelo::DrawBarState &state) override {
        if (!w->drawBar || !w->drawBarText || !w->drawBarFinish)
            return;
        const QString &text = state.text;
        if (text.isEmpty()) {
            if (!w->drawBar->isHidden()) {
                w->drawBar->hide();
                w->layoutCanvasOverlays();
            }
            return;
        }
        w->drawBarText->setText(text);
        w->drawBarFinish->setText(state.finishText);
        w->drawBarFinish->setVisible(state.finishShown);
        w->drawBarFinish->setEnabled(state.finishEnabled);
        if (w->drawBarDxfMove) {
            if (state.dxfMoveShown) {
                // Set quietly: only the user's typing moves the line.
                for (auto [name, value] :
                     {std::pair{"drawBarDxfDx", state.dxfDx}, std::pair{"drawBarDxfDy", state.dxfDy}}) {
                    auto *spin = w->drawBarDxfMove->findChild<QDoubleSpinBox *>(QLatin1String(name));
                    if (!spin)
                        continue;
                    const QSignalBlocker quiet(spin);
                    spin->setSingleStep(state.dxfStep);
                    tarvelo::showValue(spin, value);
                }
            }
            w->drawBarDxfMove->setVisible(state.dxfMoveShown);
        }
        w->drawBar->show();
        w->layoutCanvasOverlays();
    }

    void setSelectChecked(bool checked) override {
        if (w->selectAction)
            w->selectAction->setChecked(checked);
    }

    bool isObjectModeOn(ObjectMode mode) const override {
        const QAction *action = actionOf(mode);
        return action && action->isChecked();
    }

    void setObjectModeOn(ObjectMode mode, bool on) override {
        if (QAction *action = actionOf(mode))
            action->setChecked(on);
    }

    void setSectionCommandsEnabled(bool enabled) override {
        for (QAction *action : w->drawToolActions) {
            if (action)
                action->setEnabled(enabled);
        }
        for (QAction *action : {w->moveObjectAction, w->deleteObjectAction}) {
            if (!action)
                continue;
            if (!enabled)
                action->setChecked(false);
            action->setEnabled(enabled);
        }
        if (w->showPage_)
            w->showPage_->setEnabled(enabled);
    }

    int regionLabelMode() const override {
        return w->regionLabelModeCombo ? w->regionLabelModeCombo->currentIndex() : 0;
    }

    bool regionLabelsShown() const override { return w->regionLabelsCheck && w->regionLabelsCheck->isChecked(); }

    double snapDistance() const override { return w->snapSize; }

    bool analysisFromRight() const override {
        return w->parts_.analysisRuns && w->parts_.analysisRuns->isDirectionReversed();
    }

    void commitEdit(tarvelo::ProjectDocument::Parts parts, const QString &stepName) override {
        w->commitEdit(parts, stepName);
    }

    void refreshAxisRangeFields() override { w->refreshAxisRangeFields(); }

    void clearResultRows() override {
        // A run of several cases redraws the section for each case it runs; the rows of the cases
        // run before it must stay, or the case left open afterwards would find none of its own.
        if (w->parts_.analysisRuns && w->parts_.analysisRuns->batchRunning())
            return;
        if (w->resultsTable)
            w->resultsTable->setRowCount(0);
    }

    // The moment axis is the document's, written by the editor itself.
    void moveAnalysisHandle(int kind, int index, double x, double y) override {
        if (tarvelo::objectKind(kind) == tarvelo::ObjectKind::BlockGridHandle)
            w->writeBlockGridHandle(index, x, y);
    }

    void showAnalysisOnCanvas() override {
        // [runs] the analysis runs draw the trial circle and the direction line here
        if (!w->parts_.analysisRuns)
            return; // the section is drawn once before the runs exist
        // A polyline takes the trial circle's place (the editor has drawn it): only its crack marker.
        if (w->document_->state().analysis.slipSurface.shape == tarvelo::SlipSurfaceSettings::Polyline)
            w->parts_.analysisRuns->showPolylineCrackOnCanvas();
        else
            w->parts_.analysisRuns->showTrialCircleOnCanvas();
        w->parts_.analysisRuns->refreshDirectionLine();
        w->parts_.analysisRuns->showSlipLimitsOnCanvas();
    }

    void refreshInputFields() override {
        if (w->parts_.searchPage) {
            w->parts_.searchPage->refreshDepthFields();
            w->parts_.searchPage->refreshGridAreaFields();
        }
        if (w->parts_.slipSurfacePage) {
            w->parts_.slipSurfacePage->refreshAutoAxis();
            w->parts_.slipSurfacePage->refreshAxisSourceLabel();
        }
    }

    void showSearchAreaOnCanvas() override {
        if (w->parts_.analysisRuns)
            w->parts_.analysisRuns->showSearchAreaOnCanvas();
    }
    void promoteGridToManualIfNeeded() override {
        if (w->parts_.searchPage)
            w->parts_.searchPage->promoteGridToManualIfNeeded();
    }
    void promoteDepthToManualIfNeeded() override {
        if (w->parts_.searchPage)
            w->parts_.searchPage->promoteDepthToManualIfNeeded();
    }

    void refreshPointsTable() override {
        if (w->parts_.geometryPage)
            w->parts_.geometryPage->refreshPointsTable();
    }
    void refreshRegionsTable() override {
        if (w->parts_.geometryPage)
            w->parts_.geometryPage->refreshRegionsTable();
    }
    void refreshTableHighlight() override {
        if (w->parts_.geometryPage)
            w->parts_.geometryPage->refreshTableHighlight();
    }

    std::vector<int> selectedRegionRows() const override {
        std::set<int> rows;
        QTableWidget *regions = w->parts_.geometryPage ? w->parts_.geometryPage->regionsTable() : nullptr;
        if (regions && regions->selectionModel()) {
            for (const QModelIndex &index : regions->selectionModel()->selectedIndexes())
                rows.insert(index.row());
        }
        return {rows.begin(), rows.end()};
    }

    bool clearTableSelections() override {
        bool any = false;
        QAbstractItemView *points = w->parts_.geometryPage ? w->parts_.geometryPage->pointsTable() : nullptr;
        QAbstractItemView *regions = w->parts_.geometryPage ? w->parts_.geometryPage->regionsTable() : nullptr;
        QAbstractItemView *reinforcements =
            w->parts_.reinforcePage ? w->parts_.reinforcePage->reinforcementsTable() : nullptr;
        for (QAbstractItemView *table : {points, regions, reinforcements}) {
            if (table && table->selectionModel() && table->selectionModel()->hasSelection()) {
                any = true;
                table->clearSelection();
            }
        }
        return any;
    }

    void refreshReinforcementsTable() override {
        if (w->parts_.reinforcePage)
            w->parts_.reinforcePage->refreshReinforcementsTable();
    }
    std::vector<int> selectedReinforcementRows() const override {
        return w->parts_.reinforcePage ? w->parts_.reinforcePage->selectedRows() : std::vector<int>();
    }
    bool reinforcementsTableShown() const override {
        return w->parts_.reinforcePage && w->parts_.reinforcePage->reinforcementsTable()->isVisible();
    }

private:
    QAction *actionOf(ObjectMode mode) const {
        return mode == ObjectMode::Move ? w->moveObjectAction : w->deleteObjectAction;
    }

    MainWindow *w;
};

void MainWindow::buildSectionEditor() {
    auto *services = new Adapters::SectionServices(this);
    parts_.sectionEditor = new tarvelo::SectionEditor(document_, undoStack_, canvas_, statusLine_, services, this);
    // The Regions page's buttons: Finish and Cancel take Draw's place while a region is drawn.
    connect(parts_.sectionEditor, &tarvelo::SectionEditor::drawingNewRegionChanged, this, [this](bool drawing) {
        if (parts_.geometryPage)
            parts_.geometryPage->showNewRegionDrawing(drawing);
    });
    connect(parts_.sectionEditor, &tarvelo::SectionEditor::newRegionPointsChanged, this, [this](int count) {
        if (parts_.geometryPage)
            parts_.geometryPage->showNewRegionPointCount(count);
    });
    // Results hidden by Escape or Select come back with a click on a case.
    if (parts_.casesPanel) {
        connect(parts_.casesPanel->caseList(), &QListWidget::itemClicked, parts_.sectionEditor,
                &tarvelo::SectionEditor::showResultsOnSection);
    }
}

// Block grids are window inputs in screen coordinates like every other input: only the engine
// input mirrors them for a right-to-left analysis, so nothing is negated here.
void MainWindow::writeBlockGridHandle(int index, double x, double y) {
    // The search page holds the grids; the drag records its undo step when it ends.
    if (parts_.searchPage && index >= 0 && index < 8)
        parts_.searchPage->moveBlockGridHandle(tarvelo::blockHandleGrid(index), tarvelo::blockHandle(index), x, y);
}
