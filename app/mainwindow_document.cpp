// The window's side of the project document: its views follow the document's change signals,
// its own edits are reported to the document, the whole-window undo steps, and the project file
// commands with their questions.
#include "app/MainWindow.h"

#include "inputs/GeometryPage.h"

#include "app/AxesSettingsBox.h"
#include "app/DraftingAidsBar.h"
#include "app/ShowPage.h"
#include "canvas/SlopeCanvas.h"
#include "document/DocumentJson.h"
#include "document/FileNames.h"
#include "document/ProjectFiles.h"
#include "document/SharedParts.h"
#include "inputs/CaseMaterialsDialog.h"
#include "inputs/GeometryEditShared.h"
#include "inputs/SectionEditor.h"
#include "results/CasesPanel.h"
#include "results/ResultNotes.h"
#include "runs/AnalysisRuns.h"
#include "widgets/Preferences.h"
#include "widgets/RecentFolders.h"
#include "widgets/StatusLine.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QUndoStack>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

using geometry_edit::kDone;
using geometry_edit::kError;
using geometry_edit::report;
using tarvelo::ProjectDocument;

namespace {

// The status line's style of a warning.
const char *const kWarning = "color: #a60;";
const QString kProjectKind = QStringLiteral("project");

// Whether saved projects carry their computed results, and take them back on opening.
bool saveComputedFsPreference() {
    return tarvelo::preferencesStore().value(QStringLiteral("results/saveComputedFs"), false).toBool();
}

QString projectFileFilter() {
    return QCoreApplication::translate("MainWindow", "Tarvelo project (*.tvlp);;All Files (*)");
}

// A message box whose text is shown as typed: file names never render as markup.
int showBox(QWidget *parent, QMessageBox::Icon icon, const QString &objectName, const QString &title,
            const QString &text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setObjectName(objectName);
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}

// The cases of a project share one section. A file whose cases have sections of their own would
// run every case on the open case's: asked before anything changes. False when declined.
bool acceptOneSection(QWidget *parent, const tarvelo::CasesWithOwnSection &own) {
    QStringList quoted;
    for (const QString &name : own.names)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("MainWindow", "Open Project"),
                    QCoreApplication::translate(
                        "MainWindow", "The section of %1 in this file is not the one of the open case \"%2\". The "
                                      "cases of a project share one section: opened, every case takes the section of "
                                      "\"%2\" and runs on it, and the sections of the others are lost.\n\nOpen the "
                                      "project with that one section for every case?")
                        .arg(quoted.join(QStringLiteral(", ")), own.openCase),
                    QMessageBox::Open | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("caseSectionsDifferBox"));
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Open)->setText(QCoreApplication::translate("MainWindow", "Open with one section"));
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Open;
}

} // namespace

void MainWindow::connectDocument() {
    document_->setFsDecimalsSource(&tarvelo::fsDecimalsPreference);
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
    connect(document_, &ProjectDocument::snapshotFailed, this,
            [this](const QString &sentence) { report(statusLine_, kError, sentence); });
}

void MainWindow::notifyOwnEdit(ProjectDocument::Parts parts) {
    const QScopedValueRollback guard(notifyingOwnEdit_, true);
    document_->notifyChanged(parts);
}

void MainWindow::commitEdit(ProjectDocument::Parts parts, const QString &stepName) {
    notifyOwnEdit(parts);
    document_->pushSnapshotIfChanged(stepName);
}

void MainWindow::showUndoStepOnBar(bool undone) {
    if (!statusLine_)
        return;
    // After an undo the current index is the step undone; after a redo, one past the step redone.
    const int index = undoStack_->index() - (undone ? 0 : 1);
    if (index < 0 || index >= undoStack_->count())
        return;
    const QString step = undoStack_->text(index);
    statusLine_->setBarText(undone ? tr("Undone: %1").arg(step) : tr("Redone: %1").arg(step));
}

// ---------------------------------------------------------------------------------------------
// Whole-window undo steps

tarvelo::WindowState MainWindow::captureWindowState() {
    tarvelo::WindowState state;
    state.document = std::make_shared<const std::string>(document_->documentToJsonString(true));
    state.projectPath = document_->projectPath();
    state.savedKey = document_->savedKey();
    state.fields = tarvelo::recordWindowFields(this);
    return state;
}

void MainWindow::applyWindowState(const tarvelo::WindowState &state) {
    sectionEditor_->cancelAllDrawingModes();
    canvas_->clearSelection();
    tarvelo::restoreWindowFields(state.fields);
    const bool wasApplying = document_->applyingSnapshot();
    document_->setApplyingSnapshot(true);
    document_->setDocumentFilePath(state.projectPath);
    try {
        document_->loadDocumentFromJsonString(*state.document);
    } catch (...) {
        document_->setDocumentFilePath(QString());
        document_->setApplyingSnapshot(wasApplying);
        throw;
    }
    document_->setDocumentFilePath(QString());
    document_->setApplyingSnapshot(wasApplying);
    document_->setProjectPath(state.projectPath);
    updateWindowTitle();

    // The restored widgets ran no handler: what follows them is brought in line.
    if (showPage_)
        showPage_->axes()->refreshAxisFieldsEnabled();
    draftingAids_->refreshDraftingAidIndicators();
    if (resultsTable)
        resultsTable->setRowCount(0);

    document_->takeSnapshotBaseline();
    document_->setSavedKey(state.savedKey);
    document_->refreshModified();
}

void MainWindow::pushWholeWindowStep(const QString &stepName, const tarvelo::WindowState &before, bool markSaved) {
    undoStack_->clear();
    tarvelo::WindowState after = captureWindowState();
    document_->setLastSnapshot(after.document);
    after.savedKey = markSaved ? document_->lastSnapshotKey() : std::string();
    document_->setSavedKey(after.savedKey);
    const auto apply = [this](const tarvelo::WindowState &state) {
        try {
            applyWindowState(state);
        } catch (const std::exception &error) {
            report(statusLine_, kError,
                   tr("That step could not be restored (%1); the window shows the last state that loaded.")
                       .arg(QString::fromUtf8(error.what())));
            return;
        }
        canvas_->zoomToExtent();
    };
    undoStack_->push(new tarvelo::WindowStateCommand(apply, before, std::move(after), stepName));
    document_->refreshModified();
}

void MainWindow::resetToFreshProject() {
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("importNotesWindow") && top->isVisible())
            top->close();
    }
    applyWindowState(freshWindowState_);
    canvas_->clearSliceDiagram();
    canvas_->clearContourOverlay();
    canvas_->clearGridFsLabels();
    canvas_->clearCircle();
    statusLine_->clear();
    sectionEditor_->updateCanvasFromInputs();
    canvas_->zoomToExtent();
    goToPage(Geometry);
}

// ---------------------------------------------------------------------------------------------
// Project files

void MainWindow::onNewProject() {
    if (!maybeSaveChanges(tr("starting a new project")))
        return;
    const tarvelo::WindowState before = captureWindowState();
    resetToFreshProject();
    pushWholeWindowStep(QStringLiteral("New project"), before, true);
}

void MainWindow::onOpenProject() {
    if (!maybeSaveChanges(tr("opening another project")))
        return;
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open Project"), tarvelo::startFolder(kProjectKind, document_->projectPath()), projectFileFilter());
    if (path.isEmpty())
        return;
    tarvelo::rememberFolder(kProjectKind, path);
    if (tarvelo::hasExtension(path, tarvelo::kOldProjectExtension)) {
        showBox(this, QMessageBox::Warning, QStringLiteral("oldProjectBox"), tr("Open Project"),
                tr("\"%1\" is a project saved by an earlier version (.ssproj). Tarvelo opens .tvlp projects: rename "
                   "the file to .tvlp (its contents are the same) and open it.")
                    .arg(path));
        return;
    }
    QString error;
    if (!openProjectFile(path, &error))
        showBox(this, QMessageBox::Warning, QStringLiteral("openProjectFailedBox"), tr("Open Project Failed"),
                tr("Could not open project:\n%1\n\n%2").arg(path, error.isEmpty() ? tr("unknown error") : error));
}

bool MainWindow::openProjectFile(const QString &path, QString *error) {
    const tarvelo::WindowState before = captureWindowState();
    try {
        std::string text = tarvelo::readProjectFile(path);
        // The checks before the load share one parse of the text; a text that does not parse
        // goes to the reader, which says why.
        std::optional<nlohmann::json> document = tarvelo::documentForChecks(text);
        const tarvelo::CasesWithOwnSection ownSections =
            document ? tarvelo::casesWithOwnSectionNamed(*document) : tarvelo::CasesWithOwnSection();
        if (!ownSections.names.isEmpty() && !acceptOneSection(this, ownSections)) {
            if (error)
                *error = tr("Its cases have sections of their own, and one section for all of them was declined, so "
                            "it was not opened.");
            report(statusLine_, kWarning, tr("Not opened: ") + path + tr("; its cases have sections of their own."));
            return false;
        }
        // Cases that carry material values of their own are resolved before anything changes.
        const tarvelo::CaseMaterialsAtOpen materials = document ? tarvelo::reconcileCaseMaterialsAtOpen(*document, this)
                                                                : tarvelo::reconcileCaseMaterialsAtOpen(text, this);
        if (materials.outcome == tarvelo::CaseMaterialsAtOpen::Declined) {
            if (error)
                *error = tr("Its cases have material values of their own, or regions whose values differ from their "
                            "material, and nothing was chosen for them, so it was not opened.");
            report(statusLine_, kWarning,
                   tr("Not opened: ") + path + tr("; the material values that differ in it were not resolved."));
            return false;
        }
        if (document)
            text = tarvelo::savedResultsFromFileDocument(*document, saveComputedFsPreference());
        document.reset();
        resetToFreshProject();
        document_->setDocumentFilePath(path);
        document_->loadDocumentFromJsonString(text);
        document_->setDocumentFilePath(QString());
        document_->setProjectPath(path);
        updateWindowTitle();
        if (resultsTable)
            resultsTable->setRowCount(0);
        pushWholeWindowStep(QStringLiteral("Open project"), before, true);
        // A result taken back from the file shows as the case's own: rows, summary, surface, tabs.
        casesPanel_->showCaseResults(document_->openCaseIndex(), false);
        casesPanel_->refreshCaseCard(); // the result tabs follow the rows shown again

        QString message = tr("Project loaded from ") + path;
        if (materials.outcome == tarvelo::CaseMaterialsAtOpen::Resolved)
            message += tr("; %1 material difference(s) resolved").arg(materials.resolvedCount);
        message += tarvelo::loadedResultsNote(document_->cases());
        const tarvelo::ProjectReadNotes &notes = document_->readNotes();
        message += notes.loadNotes;
        if (notes.thoroughDropped)
            message += tr(" Thorough search is no longer an option for the grid search; the grid is searched as set.");
        // What the reader or the material check could not settle is said, in the warning style.
        QStringList warnings;
        for (const QString &warning : {notes.versionWarning, notes.axesWarning, materials.failure}) {
            if (!warning.isEmpty())
                warnings << warning;
        }
        const QStringList changed = notes.sharedValuesChanged + notes.caseValuesChanged;
        if (!changed.isEmpty())
            warnings << tr("Values outside the range of their fields were changed: %1. Check them before running.")
                            .arg(changed.join(QStringLiteral("; ")));
        const QStringList renamed = document_->caseNamesMadeUnique();
        if (!renamed.isEmpty())
            warnings << tr("Case names the file repeats were made unique (two cases of one name would share their "
                           "results): %1.")
                            .arg(renamed.join(QStringLiteral(", ")));
        if (warnings.isEmpty())
            report(statusLine_, kDone, message);
        else
            report(statusLine_, kWarning, message + QLatin1Char('\n') + warnings.join(QLatin1Char('\n')));
        return true;
    } catch (const std::exception &failure) {
        document_->setDocumentFilePath(QString());
        if (error)
            *error = QString::fromUtf8(failure.what());
        try {
            applyWindowState(before);
        } catch (const std::exception &) {
            resetToFreshProject();
        }
        return false;
    }
}

void MainWindow::onSaveProject() {
    saveProjectAsking(true);
}

void MainWindow::onSaveProjectQuick() {
    saveProjectAsking(false);
}

bool MainWindow::saveProjectAsking(bool saveAs) {
    if (isInert())
        return false;
    const QString projectPath = document_->projectPath();
    if (!saveAs && !projectPath.isEmpty())
        return writeProjectToPath(projectPath);
    const QString suggested =
        tarvelo::suggestedProjectPath(projectPath, tarvelo::startFolder(kProjectKind, projectPath));
    const QString chosen = QFileDialog::getSaveFileName(this, tr("Save Project As"), suggested, projectFileFilter(),
                                                        nullptr, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return false;
    tarvelo::rememberFolder(kProjectKind, chosen);
    const QString path = tarvelo::projectSavePath(chosen);
    if (!confirmReplace(path))
        return false;
    return writeProjectToPath(path);
}

bool MainWindow::confirmReplace(const QString &path) {
    if (!QFileInfo::exists(path))
        return true;
    QMessageBox box(QMessageBox::Warning, tr("Replace file"),
                    tr("\"%1\" already exists. Replace it?").arg(QFileInfo(path).fileName()),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("replaceFileBox"));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool MainWindow::writeProjectToPath(const QString &path) {
    try {
        tarvelo::writeProjectToPath(*document_, path, saveComputedFsPreference());
    } catch (const std::exception &failure) {
        showBox(this, QMessageBox::Warning, QStringLiteral("saveFailedBox"), tr("Save Project Failed"),
                QStringLiteral("Could not save project:\n%1").arg(QString::fromUtf8(failure.what())));
        return false;
    }
    updateWindowTitle();
    QString message = tr("Project saved to ") + path;
    // Said once: results left out of a file are the default, not a fault.
    const std::vector<tarvelo::AnalysisCase> &cases = document_->cases();
    if (!resultsNotStoredSaid_ && !saveComputedFsPreference() &&
        std::any_of(cases.begin(), cases.end(), [](const tarvelo::AnalysisCase &entry) { return entry.criticalFs; })) {
        resultsNotStoredSaid_ = true;
        message += tr(". The computed F.S. are not stored in the file (Preferences: \"Save computed F.S. in project "
                      "file\").");
    }
    report(statusLine_, kDone, message);
    return true;
}

bool MainWindow::maybeSaveChanges(const QString &action) {
    // Nothing may replace an inert window's project from outside, and it has nothing to save.
    if (isInert())
        return false;
    // Taking the focus finishes an edit still being typed, which then becomes a step.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    if (canvas_)
        canvas_->setFocus(Qt::OtherFocusReason);
    document_->pushSnapshotIfChanged(QStringLiteral("Edit parameters"));
    if (!document_->isModified())
        return true;
    const QString projectPath = document_->projectPath();
    const QString name = projectPath.isEmpty() ? tr("untitled") : QFileInfo(projectPath).fileName();
    QMessageBox box(QMessageBox::Warning, tr("Unsaved changes"),
                    tr("Save the changes to \"%1\" before %2?").arg(name, action),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("saveChangesBox"));
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Discard)->setText(tr("Don't Save"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return saveProjectAsking(false);
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void MainWindow::closeEvent(QCloseEvent *event) {
    // Closing under a run would tear the window down while the run waits for its search: the run is
    // cancelled first, when the user agrees, and the window closes once it has ended.
    if (analysisRuns_ && analysisRuns_->runInProgress()) {
        closeWhenRunEnds_ = analysisRuns_->cancelRunForClose();
        event->ignore();
        return;
    }
    // An inert window's project is a copy made for its pictures: nothing to ask, nothing to keep.
    if (isInert()) {
        QMainWindow::closeEvent(event);
        return;
    }
    if (!maybeSaveChanges(tr("closing"))) {
        event->ignore();
        return;
    }
    saveWindowState();
    QMainWindow::closeEvent(event);
}
