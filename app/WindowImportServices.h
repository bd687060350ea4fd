/*
 * Passes an import's requests on to the document, the canvas, the section editor, the cases panel
 * and the status line. What it keeps itself is the window state recorded before the import, which
 * serves both outcomes: restoreStateBefore() applies it again, and pushWholeWindowStep() hands it
 * over for the undo step. captureStateBefore() therefore has to run before anything in the window
 * is replaced.
 */
#pragma once
// The window's side of an import command (.tvd, .gsz): the commands are their folders' classes,
// run by tarvelo::ProjectImports and served by the window's whole-window steps.
#include "app/MainWindow.h"
#include "app/ProjectFiles.h"
#include "app/WindowAdapters.h"

#include "app/WindowState.h"
#include "canvas/SlopeCanvas.h"
#include "document/ImportFileCommand.h"
#include "import/ImportNotesWindow.h"
#include "inputs/SectionEditor.h"
#include "results/CasesPanel.h"
#include "widgets/StatusLine.h"

class MainWindow::Adapters::ImportServices : public tarvelo::ImportFileServices {
public:
    explicit ImportServices(MainWindow *window) : window_(window) {}

    QWidget *window() override { return window_; }
    QString projectPath() override { return window_->document_->projectPath(); }
    bool maybeSaveChanges(const QString &action) override { return window_->projectFiles_->maybeSaveChanges(action); }
    void captureStateBefore() override { before_ = window_->captureWindowState(); }
    // Without a capture first, this would apply a default WindowState: no fields and an empty
    // project path.
    void restoreStateBefore() override { window_->applyWindowState(before_); }
    void resetToFreshProject() override { window_->resetToFreshProject(); }
    std::string projectToJsonString() override { return window_->document_->projectToJsonString(); }
    void loadProjectFromJsonString(const std::string &text) override {
        window_->document_->loadProjectFromJsonString(text);
    }
    void setLoading(bool loading) override { window_->document_->setLoadingCase(loading); }
    void replaceCases(std::vector<tarvelo::AnalysisCase> cases) override {
        window_->document_->setCases(std::move(cases), 0);
    }
    void refreshCaseList() override { window_->parts_.casesPanel->refreshCaseList(); }
    void updateCanvasFromInputs() override { window_->parts_.sectionEditor->updateCanvasFromInputs(); }
    void zoomToExtent() override { window_->canvas_->zoomToExtent(); }
    // Path first, title second: the other way round, the title would be updated while the document
    // still held the old path.
    void clearProjectPath() override {
        window_->document_->setProjectPath(QString());
        window_->updateWindowTitle();
    }
    void pushWholeWindowStep(const QString &name) override { window_->pushWholeWindowStep(name, before_, false); }
    // Sheet and text are set together, so the style of an earlier message does not stay on the new
    // one.
    void setStatus(const QString &sheet, const QString &text) override {
        window_->statusLine_->setStyleSheet(sheet);
        window_->statusLine_->setText(text);
    }
    // Opens a new grouped "Import notes" window and returns at once.
    void showImportNotes(const QString &heading, const QStringList &notes, const QStringList &names) override {
        tarvelo::ImportNotesWindow::open(heading, notes, names, window_);
    }

private:
    // Not owned, and used without a null check: the window must outlive this object.
    MainWindow *window_;
    tarvelo::WindowState before_;
};
