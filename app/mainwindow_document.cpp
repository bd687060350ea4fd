// The window's side of the project document: its views follow the document's change signals,
// its own edits are reported to the document, and the window closes with its settings kept.
//
// Saving and opening files come later, so a project named on the command line is refused with
// a reason rather than silently ignored.
#include "app/MainWindow.h"

#include "inputs/GeometryPage.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/SectionEditor.h"

#include <QCloseEvent>
#include <QScopedValueRollback>

using tarvelo::ProjectDocument;

void MainWindow::connectDocument() {
    // Refreshes that an edit of the window's own has done already.
    const auto unlessOwnEdit = [this](auto refresh) {
        return [this, refresh] {
            if (!notifyingOwnEdit_)
                refresh();
        };
    };
    connect(document_, &ProjectDocument::viewPrefsChanged, this, unlessOwnEdit([this] {
                const tarvelo::ProjectState &project = document_->state();
                if (!canvas_)
                    return;
                if (project.axisOriginX && project.axisOriginY)
                    canvas_->setAxisPosition(*project.axisOriginX, *project.axisOriginY);
                else
                    canvas_->resetAxisPosition();
            }));
    // Texts and arrows take no part in the analysis: the results stay.
    connect(document_, &ProjectDocument::annotationsChanged, this, unlessOwnEdit([this] {
                sectionEditor_->refreshTextAnnotationTable();
                sectionEditor_->refreshArrowAnnotationTable();
                sectionEditor_->redrawKeepingResults();
            }));
    // The library shows in the regions' names, labels and colours.
    connect(document_, &ProjectDocument::materialsChanged, this, unlessOwnEdit([this] {
                geometryPage_->refreshRegionsTable();
                sectionEditor_->rebuildCanvasRegions();
            }));
    connect(document_, &ProjectDocument::sectionChanged, this, unlessOwnEdit([this] {
                geometryPage_->refreshPointsTable();
                geometryPage_->refreshRegionsTable();
                sectionEditor_->updateCanvasFromInputs();
            }));
    connectViewPrefs();
    connect(document_, &ProjectDocument::modifiedChanged, this, &MainWindow::updateWindowTitle);
    connect(document_, &ProjectDocument::projectPathChanged, this, &MainWindow::updateWindowTitle);
}

void MainWindow::notifyOwnEdit(ProjectDocument::Parts parts) {
    const QScopedValueRollback guard(notifyingOwnEdit_, true);
    document_->notifyChanged(parts);
}

void MainWindow::commitEdit(ProjectDocument::Parts parts, const QString &stepName) {
    notifyOwnEdit(parts);
    document_->pushSnapshotIfChanged(stepName);
}

bool MainWindow::openProjectFile(const QString &, QString *error) {
    if (error)
        *error = tr("This build of the window cannot open projects yet.");
    return false;
}

void MainWindow::closeEvent(QCloseEvent *event) {
    saveWindowState();
    QMainWindow::closeEvent(event);
}
