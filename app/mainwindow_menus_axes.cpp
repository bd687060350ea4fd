// The window's side of the axes settings: an edit of the Show page's Axes box redraws the
// regions and records the step, the axis position is reset through the document, and a double
// click on an axis opens the box at that axis.
#include "app/MainWindow.h"

#include "app/AxesSettingsBox.h"
#include "app/ShowPage.h"
#include "canvas/SlopeCanvas.h"
#include "inputs/SectionEditor.h"
#include "widgets/ReadoutLabel.h"
#include "widgets/SelectedOnEntryEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

void MainWindow::onAxisSettingsChanged() {
    AxesSettingsBox *axes = showPage_->axes();
    axes->pushAxisDisplayToCanvas();
    axes->applyAxisRangeToCanvas();
    parts_.sectionEditor->rebuildCanvasRegions();
    document_->pushSnapshotIfChanged(QStringLiteral("Edit Axis Settings"));
}

// The axes box shows the ranges the canvas drew; the geometry editing asks after a redraw.
void MainWindow::refreshAxisRangeFields() {
    if (showPage_)
        showPage_->axes()->refreshAxisRangeFields();
}

void MainWindow::onResetAxisPosition() {
    document_->edit().axisOriginX.reset();
    document_->edit().axisOriginY.reset();
    if (canvas_)
        canvas_->resetAxisPosition();
    commitEdit(tarvelo::ProjectDocument::ViewPrefs, QStringLiteral("Reset Axis Position"));
}

// The Show page's Axes box opened at an axis (the whole box without one).
void MainWindow::openAxesSettings(std::optional<bool> yAxis) {
    if (!parts_.stepPages || showPageIndex < 0)
        return;
    if (panelCollapsed_)
        setPanelCollapsed(false);
    if (stepRail)
        stepRail->setCurrentRow(-1);
    parts_.stepPages->setCurrentIndex(showPageIndex);
    if (showRailButton)
        showRailButton->setChecked(true);
    QApplication::processEvents();
    if (!settingsScroll)
        return;
    if (yAxis.has_value()) {
        QWidget *target = showPage_->axes()->axisField(*yAxis);
        if (QWidget *parent = target->parentWidget())
            settingsScroll->ensureWidgetVisible(parent, 0, 0);
        target->setFocus(Qt::OtherFocusReason);
    } else {
        settingsScroll->ensureWidgetVisible(showPage_->axes());
    }
    settingsScroll->horizontalScrollBar()->setValue(0);
}
