// The default value of every input of the window, in one place: the state of an empty project.
#include "app/MainWindow.h"

#include "app/AxesSettingsBox.h"
#include "app/DraftingAidsBar.h"
#include "app/ShowPage.h"
#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryPage.h"
#include "inputs/LoadsPage.h"
#include "inputs/MaterialsPage.h"
#include "inputs/ReinforcePage.h"
#include "inputs/ResultsPage.h"
#include "inputs/SearchPage.h"
#include "inputs/SectionEditor.h"
#include "inputs/WaterPage.h"
#include "widgets/StatusLine.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>

namespace {

enum class Signals { Open, Blocked };

// One input's default. Inputs that the pages of other subsystems build are found by their
// object names, so this table stays the one place that says what a new project starts from.
struct InputDefault {
    const char *objectName;
    double value; // a spin box's value, a combo's index, a check box's tick (0 or 1)
    Signals signals;
};

void setInputValue(QWidget *widget, double value) {
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget))
        spin->setValue(value);
    else if (auto *intSpin = qobject_cast<QSpinBox *>(widget))
        intSpin->setValue(static_cast<int>(value));
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        combo->setCurrentIndex(static_cast<int>(value));
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setChecked(value != 0.0);
}

void applyDefaults(const QObject *root, std::initializer_list<InputDefault> defaults) {
    for (const InputDefault &entry : defaults) {
        QWidget *widget = root->findChild<QWidget *>(QString::fromLatin1(entry.objectName));
        if (!widget)
            continue;
        if (entry.signals == Signals::Blocked) {
            const QSignalBlocker blocker(widget);
            setInputValue(widget, entry.value);
        } else {
            setInputValue(widget, entry.value);
        }
    }
}

void setChildVisible(const QObject *root, const char *objectName, bool visible) {
    if (auto *widget = root->findChild<QWidget *>(QString::fromLatin1(objectName)))
        widget->setVisible(visible);
}

void setChildEnabled(const QObject *root, const char *objectName, bool enabled) {
    if (auto *widget = root->findChild<QWidget *>(QString::fromLatin1(objectName)))
        widget->setEnabled(enabled);
}

} // namespace

void MainWindow::resetToDefaults() {
    tarvelo::ProjectState &project = document_->edit();
    // 1. Geometry, marks and view groups.
    project.points.clear();
    project.regions.clear();
    showPage_->applyViewGroups(0x1ffff);

    // The search settings, block grids and moment axis first: the search page writes its widgets
    // from them, so the defaults set by name below find them in place and record nothing.
    if (parts_.searchPage)
        parts_.searchPage->resetToDefaults();

    // 2. Snapping on at 1 m.
    if (canvas_)
        canvas_->setSnapEnabled(true, 1.0);
    if (draftingAids_) {
        draftingAids_->showSnapSize(1.0);
        draftingAids_->onSnapSettingsChanged();
    }

    // 3. Materials and assignments: no regions, so no per-region entries.
    project.materials.clear();
    project.regionMaterialIds.clear();
    if (parts_.materialsPage)
        parts_.materialsPage->refreshMaterialsTable();
    project.labelOffsets.clear();
    if (canvas_)
        canvas_->setLayerLabelOffsets({});
    if (parts_.geometryPage) {
        parts_.geometryPage->refreshPointsTable();
        parts_.geometryPage->refreshRegionsTable();
    }
    project.liveLoads.clear();
    if (parts_.loadsPage)
        parts_.loadsPage->refreshLoadsTable();

    // 4. Water, seismic and crack, with the slip-surface filters in between.
    // The water and crack inputs back to an empty project's, with any drawing of them ended.
    if (parts_.sectionEditor->drawingWaterTable())
        parts_.sectionEditor->onCancelDrawWaterTable();
    if (parts_.sectionEditor->drawingCrackLine())
        parts_.sectionEditor->onCancelDrawTensionCrack();
    if (parts_.waterPage)
        parts_.waterPage->resetToDefaults();
    applyDefaults(this, {{"porePressureModeCombo", 0, Signals::Open}});
    applyDefaults(this, {{"ruSpin", 0, Signals::Open}});
    applyDefaults(this, {
                            {"gammaW", 9.807, Signals::Open},
                            {"gleLambdaTol", 1e-5, Signals::Open},
                            {"khSpin", 0, Signals::Open},
                            {"kvSpin", 0, Signals::Open},
                            {"tensionCrackEnabledCheckBox", 0, Signals::Blocked},
                            {"minSlidingAreaSpin", 1, Signals::Open},
                            {"minDepthSpin", 0.1, Signals::Open},
                            {"endAngleNoteCheckBox", 1, Signals::Open},
                            {"crackWaterFraction", 0, Signals::Open},
                            {"crackWaterDepthLegacy", 0, Signals::Open},
                        });
    if (canvas_)
        canvas_->clearTensionCrack();
    project.seismic = {};
    if (parts_.loadsPage)
        parts_.loadsPage->refreshSeismicFields();

    // 5. Reinforcement.
    project.reinforcements.clear();
    if (parts_.sectionEditor->drawingReinforcement())
        parts_.sectionEditor->onCancelDrawReinforcement();
    if (parts_.reinforcePage)
        parts_.reinforcePage->refreshReinforcementsTable();
    if (canvas_)
        canvas_->clearReinforcements();
    // A live load being drawn.
    if (parts_.sectionEditor->drawingLiveLoad())
        parts_.sectionEditor->onCancelDrawLiveLoad();

    // 6. Results display.
    applyDefaults(this, {{"sliceDiagramCheckBox", 0, Signals::Blocked}});
    applyDefaults(this, {{"contourCheckBox", 0, Signals::Blocked}});
    applyDefaults(this, {{"contourValuesCheckBox", 0, Signals::Blocked}});
    if (canvas_) {
        canvas_->clearSliceDiagram();
        canvas_->clearContourOverlay();
        canvas_->clearGridFsLabels();
    }

    // 7. Trial surface and search settings.
    applyDefaults(this, {
                            {"circleCenterX", -8.5, Signals::Open},
                            {"circleCenterY", 21.5, Signals::Open},
                            {"circleRadius", 23.612, Signals::Open},
                            {"sliceCountSpin", 30, Signals::Open},
                            {"searchMethodCombo", 0, Signals::Open},
                            {"thoroughCheckBox", 0, Signals::Open},
                            {"gridXIncSpin", 10, Signals::Open},
                            {"gridYIncSpin", 10, Signals::Open},
                            {"gridRadiiSpin", 10, Signals::Open},
                        });
    applyDefaults(this, {
                            {"slipAxisXSpin", 15, Signals::Open},
                            {"slipAxisYSpin", 30, Signals::Open},
                            {"optimizeCheckBox", 0, Signals::Blocked},
                            {"contourAutoScaleCheckBox", 1, Signals::Blocked},
                            {"contourMinSpin", 1, Signals::Open},
                            {"contourMaxSpin", 2.5, Signals::Open},
                            {"contourIntervalSpin", 0.1, Signals::Open},
                            {"optimizeSegmentsSpin", 8, Signals::Blocked},
                        });
    for (const char *name : {"contourMinSpin", "contourMaxSpin", "contourIntervalSpin"})
        setChildEnabled(this, name, false);

    // 8. Grid of centres.
    applyDefaults(this, {{"gridAutoCheckBox", 1, Signals::Blocked}});
    setChildVisible(this, "gridBoxFields", false);
    applyDefaults(this, {
                            {"gridXcMinSpin", -20, Signals::Open},
                            {"gridXcMaxSpin", 10, Signals::Open},
                            {"gridYcMinSpin", 15, Signals::Open},
                            {"gridYcMaxSpin", 45, Signals::Open},
                            {"gridPolygonCheckBox", 0, Signals::Blocked},
                        });
    setChildVisible(this, "gridPolygonContainer", false);

    // 9. Annotations and a split line being drawn.
    parts_.sectionEditor->refreshTextAnnotationTable();
    parts_.sectionEditor->refreshArrowAnnotationTable();
    if (parts_.sectionEditor->drawingSplitLine())
        parts_.sectionEditor->onCancelSplitLine();

    // 10. Display and axes.
    applyDefaults(this, {{"directionCombo", 0, Signals::Blocked}});
    refreshSegmentedFromCombos(); // the direction's face was left behind by the blocked combo
    showPage_->axes()->resetToDefaults();
    if (regionLabelsCheck) {
        const QSignalBlocker blocker(regionLabelsCheck);
        regionLabelsCheck->setChecked(true);
    }
    applyDefaults(this, {{"computationTableCombo", 0, Signals::Blocked}});
    if (parts_.resultsPage)
        parts_.resultsPage->refreshComputationTableNote();
    applyDefaults(this, {{"slipLimitsCheckBox", 0, Signals::Blocked}});
    setChildVisible(this, "slipLimitFields", false);
    if (canvas_)
        canvas_->clearSlipLimits();
    if (regionLabelModeCombo) {
        const QSignalBlocker blocker(regionLabelModeCombo);
        regionLabelModeCombo->setCurrentIndex(0);
        // Its box was just ticked; a combo left disabled by Hide all would not come back.
        regionLabelModeCombo->setEnabled(true);
    }
    project.axisOriginX.reset();
    project.axisOriginY.reset();
    if (canvas_)
        canvas_->resetAxisPosition();

    // 11. Slip surface depth and moment axis.
    applyDefaults(this, {{"depthAutoCheckBox", 1, Signals::Blocked}});
    setChildEnabled(this, "depthFields", false);
    applyDefaults(this, {
                            {"axisAutoCheckBox", 0, Signals::Blocked},
                            {"depthMinSpin", -1, Signals::Open},
                            {"depthMaxSpin", -20, Signals::Open},
                        });

    // 12. Push it all into the canvas; no results, no message.
    parts_.sectionEditor->updateCanvasFromInputs();
    if (resultsTable)
        resultsTable->setRowCount(0);
    if (statusLine_)
        statusLine_->clear();
    notifyOwnEdit(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::ViewPrefs);
}
