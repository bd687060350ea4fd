#pragma once
// The window's side of an import command (.tvd, .gsz): the commands are their folders' classes,
// served by one set of the window's public operations.
#include "app/MainWindow.h"
#include "app/ProjectFiles.h"

#include "app/WindowState.h"
#include "canvas/SlopeCanvas.h"
#include "document/ImportFileCommand.h"
#include "inputs/SectionEditor.h"
#include "results/CasesPanel.h"
#include "widgets/StatusLine.h"

class WindowImportServices : public tarvelo::ImportFileServices {
public:
    explicit WindowImportServices(MainWindow *window) : window_(window) {}

    QWidget *window() override { return window_; }
    QString projectPath() override { return window_->document()->projectPath(); }
    bool maybeSaveChanges(const QString &action) override { return window_->projectFiles()->maybeSaveChanges(action); }
    void captureStateBefore() override { before_ = window_->captureWindowState(); }
    void restoreStateBefore() override { window_->applyWindowState(before_); }
    void resetToFreshProject() override { window_->resetToFreshProject(); }
    std::string projectToJsonString() override { return window_->document()->projectToJsonString(); }
    void loadProjectFromJsonString(const std::string &text) override {
        window_->document()->loadProjectFromJsonString(text);
    }
    void setLoading(bool loading) override { window_->document()->setLoadingCase(loading); }
    void replaceCases(std::vector<tarvelo::AnalysisCase> cases) override {
        window_->document()->setCases(std::move(cases), 0);
    }
    void refreshCaseList() override { window_->casesPanel()->refreshCaseList(); }
    void updateCanvasFromInputs() override { window_->sectionEditor()->updateCanvasFromInputs(); }
    void zoomToExtent() override { window_->canvas()->zoomToExtent(); }
    void clearProjectPath() override {
        window_->document()->setProjectPath(QString());
        window_->updateWindowTitle();
    }
    void pushWholeWindowStep(const QString &name) override { window_->pushWholeWindowStep(name, before_, false); }
    void setStatus(const QString &sheet, const QString &text) override {
        window_->statusLine()->setStyleSheet(sheet);
        window_->statusLine()->setText(text);
    }
    void showImportNotes(const QString &heading, const QStringList &notes, const QStringList &names) override {
        window_->showImportNotes(heading, notes, names);
    }

private:
    MainWindow *window_;
    tarvelo::WindowState before_;
};
