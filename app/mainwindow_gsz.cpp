// The window's side of the GeoStudio import and of the search page's from-file note: the command
// is tarvelo::GszImport, served here from the window's public operations; the note is
// tarvelo::GszSearchNote, a child of the window.
#include "app/MainWindow.h"

#include "canvas/SlopeCanvas.h"
#include "gsz/GszImport.h"
#include "inputs/SectionEditor.h"
#include "results/CasesPanel.h"
#include "widgets/StatusLine.h"

namespace {

class GszImportServicesImpl : public tarvelo::GszImportServices {
public:
    explicit GszImportServicesImpl(MainWindow *window) : window_(window) {}

    QWidget *window() override { return window_; }
    QString projectPath() override { return window_->document()->projectPath(); }
    bool maybeSaveChanges(const QString &action) override { return window_->maybeSaveChanges(action); }
    void captureStateBefore() override { before_ = window_->captureWindowState(); }
    void restoreStateBefore() override { window_->applyWindowState(before_); }
    void resetToFreshProject() override { window_->resetToFreshProject(); }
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

} // namespace

void MainWindow::onImportGsz() {
    GszImportServicesImpl services(this);
    tarvelo::GszImport(services).onImportGsz();
}

void MainWindow::importGszFile(const QString &path) {
    GszImportServicesImpl services(this);
    tarvelo::GszImport(services).importGszFile(path);
}

void MainWindow::addGszSearchNote() {
    if (!findChild<tarvelo::GszSearchNote *>(QString(), Qt::FindDirectChildrenOnly))
        new tarvelo::GszSearchNote(*document_, searchPage_, this);
}

QStringList MainWindow::fromGszSettings() const {
    const auto *note = findChild<tarvelo::GszSearchNote *>(QString(), Qt::FindDirectChildrenOnly);
    return note ? note->fromGszSettings() : QStringList();
}

void MainWindow::refreshFromGszNote() {
    if (auto *note = findChild<tarvelo::GszSearchNote *>(QString(), Qt::FindDirectChildrenOnly))
        note->refreshFromGszNote();
}
