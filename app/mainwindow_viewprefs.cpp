// The window's side of the display preferences. The widgets and the canvas keep what is shown;
// the document's records are what is saved and undone. The records are written from the widgets
// whenever the document's text is taken, and shown again, with the widgets' signals blocked,
// whenever the document loads a state, so that applying a state never records a step of its own.
#include "app/MainWindow.h"

#include "app/AxesSettingsBox.h"
#include "app/DraftingAidsBar.h"
#include "app/ShowPage.h"
#include "canvas/SlopeCanvas.h"
#include "document/StoredValue.h"
#include "inputs/ResultsPage.h"
#include "inputs/SectionEditor.h"
#include "runs/ContourSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>

namespace {

void setCheckedQuietly(QAbstractButton *box, bool on) {
    if (!box)
        return;
    const QSignalBlocker blocker(box);
    box->setChecked(on);
}

void setIndexQuietly(QComboBox *combo, int index) {
    if (!combo || index < 0 || index >= combo->count())
        return;
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
}

} // namespace

// The display preferences: widgets write the document's records before each snapshot, and
// the records are shown again, quietly, after every load, undo and redo.
void MainWindow::connectViewPrefs() {
    connect(document_, &tarvelo::ProjectDocument::openCaseStoring, this, &MainWindow::storeViewPrefs);
    connect(document_, &tarvelo::ProjectDocument::viewPrefsChanged, this, &MainWindow::applyViewPrefs);
    if (draftingAids_) {
        connect(draftingAids_, &DraftingAidsBar::snapSettingsEdited, this,
                [this] { document_->pushSnapshotIfChanged(QStringLiteral("Edit parameters")); });
    }
}

void MainWindow::storeViewPrefs() {
    // Written into a copy, and into the records only when a choice differs: the records handed out for an
    // edit are written as text again, which a batch does several times a case.
    tarvelo::ViewPreferences view = document_->state().view;
    bool changed = false;
    const auto write = [&changed](auto &field, const auto &value) {
        changed = tarvelo::storeValue(field, value) || changed;
    };
    if (canvas_) {
        const SlopeCanvas::ViewChoices &shown = canvas_->viewChoices();
        write(view.snapEnabled, canvas_->draftingAids().gridSnap);
        write(view.viewGroups, shown.viewGroups & tarvelo::kAllViewGroups);
        write(view.showSameMaterialEdges, shown.sameMaterialEdgesShown);
    }
    if (draftingAids_)
        write(view.snapGridSize, draftingAids_->snapSize());
    if (showPage_) {
        write(view.axisVisible, showPage_->axes()->axisFrameCheck()->isChecked());
        write(view.showOriginMarker, showPage_->axes()->originMarkerCheck()->isChecked());
        write(view.showRegionLabels, showPage_->regionLabelsCheck()->isChecked());
        write(view.regionLabelMode, showPage_->regionLabelModeCombo()->currentIndex());
    }
    if (parts_.resultsPage)
        write(view.computationTable, parts_.resultsPage->computationTableCombo()->currentIndex());
    if (contourSettings_ && contourSettings_->store(view))
        changed = true;
    if (changed)
        document_->edit().view = std::move(view);
}

void MainWindow::applyViewPrefs() {
    // The window's own edits are shown already; the records may not have been written yet.
    if (notifyingOwnEdit_)
        return;
    const tarvelo::ViewPreferences &view = document_->state().view;
    if (parts_.resultsPage)
        setIndexQuietly(parts_.resultsPage->computationTableCombo(), view.computationTable);
    if (contourSettings_)
        contourSettings_->show(view);
    if (parts_.resultsPage)
        parts_.resultsPage->refreshComputationTableNote();
    if (draftingAids_) {
        {
            const QSignalBlocker blocker(draftingAids_);
            draftingAids_->showStoredSnapSize(view.snapGridSize);
        }
        if (canvas_)
            canvas_->setSnapEnabled(view.snapEnabled, draftingAids_->snapSize());
        draftingAids_->refreshDraftingAidIndicators();
    }
    if (showPage_) {
        setCheckedQuietly(showPage_->axes()->axisFrameCheck(), view.axisVisible);
        setCheckedQuietly(showPage_->axes()->originMarkerCheck(), view.showOriginMarker);
        setCheckedQuietly(showPage_->regionLabelsCheck(), view.showRegionLabels);
        setIndexQuietly(showPage_->regionLabelModeCombo(), view.regionLabelMode);
        setCheckedQuietly(showPage_->findChild<QCheckBox *>(QStringLiteral("showSameMaterialEdges")),
                          view.showSameMaterialEdges);
        if (canvas_)
            canvas_->setSameMaterialEdgesShown(view.showSameMaterialEdges);
        // Last, so that a group switched off wins over the boxes set above.
        showPage_->applyViewGroups(view.viewGroups);
    }
    // The region labels follow their box and mode.
    if (parts_.sectionEditor && !parts_.sectionEditor->redrawFollows(tarvelo::ProjectDocument::ViewPrefs))
        parts_.sectionEditor->rebuildCanvasRegions();
}
