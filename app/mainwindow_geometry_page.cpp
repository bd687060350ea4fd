// The window's side of the Geometry page: making it with the registry of coordinate tables, and
// what the page asks of the window.
#include "app/MainWindow.h"

#include "app/mainwindow_geometry_edit_shared.h"
#include "inputs/CoordinateTables.h"
#include "inputs/GeometryPage.h"
#include "widgets/StatusLine.h"

#include <QVBoxLayout>

void MainWindow::addGeometryPage() {
    coordinateTables_ = new tarvelo::CoordinateTables(
        this, [this](const QString &stepName) { commitEdit(tarvelo::ProjectDocument::Section, stepName); },
        [this](tarvelo::StatusKind kind, const QString &text) { reportStatus(kind, text); }, this);
    geometryPage_ = new tarvelo::GeometryPage(*document_, canvas, *this, *coordinateTables_, this);
    if (QVBoxLayout *layout = pageLayout(Geometry))
        layout->insertWidget(0, geometryPage_);
}

int MainWindow::nextPointId() const {
    return geometryPage_->nextPointId();
}

int MainWindow::nextRegionId() const {
    return geometryPage_->nextRegionId();
}

int MainWindow::selectedRegionRow() const {
    return geometryPage_ ? geometryPage_->selectedRegionRow() : -1;
}

void MainWindow::refreshPointsTable() {
    if (geometryPage_)
        geometryPage_->refreshPointsTable();
}

void MainWindow::refreshRegionsTable() {
    if (geometryPage_)
        geometryPage_->refreshRegionsTable();
}

void MainWindow::refreshTableHighlight() {
    if (geometryPage_)
        geometryPage_->refreshTableHighlight();
}

bool MainWindow::moveOffsetDialogOpen() const {
    return moveOffsetDialog;
}

QTableWidget *MainWindow::materialsTable() const {
    return materialsList;
}

void MainWindow::reportStatus(tarvelo::StatusKind kind, const QString &text) {
    const char *style = geometry_edit::kNeutral;
    switch (kind) {
    case tarvelo::StatusKind::Done:
        style = geometry_edit::kDone;
        break;
    case tarvelo::StatusKind::Info:
        style = geometry_edit::kInfo;
        break;
    case tarvelo::StatusKind::Error:
        style = geometry_edit::kError;
        break;
    case tarvelo::StatusKind::Neutral:
        break;
    }
    geometry_edit::report(statusLine, style, text);
}

void MainWindow::clearStatus() {
    if (statusLine)
        statusLine->clear();
}
