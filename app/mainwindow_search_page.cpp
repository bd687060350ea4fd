// The window's side of the Critical surface search: making the page and placing it (with the
// End angles box it builds for the Analysis step), what the page asks of the window, the "Text
// and arrows" dialog's command, and the Run action.
#include "app/MainWindow.h"

#include "app/HelpTopics.h"
#include "app/PageServicesBase.h"
#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "inputs/AnalysisPage.h"
#include "inputs/SearchPage.h"
#include "inputs/SearchPageServices.h"
#include "inputs/SectionEditor.h"
#include "inputs/SlipSurfacePage.h"
#include "runs/AnalysisRuns.h"
#include "widgets/StatusLine.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QKeySequence>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

class MainWindow::Adapters::SearchServices : public PageServicesBase<tarvelo::SearchPageServices> {
public:
    using PageServicesBase::PageServicesBase;

    void registerHint(QLabel *label) override { w->parts_.help->registerHint(label); }
    void addHelpTopic(const QString &id, const QString &title, const QString &body) override {
        w->parts_.help->addHelpTopic(id, title, body);
    }
    void onSolverInputEdited() override { w->document_->onSolverInputEdited(); }
    // The section's ranges come from the built section of the open case, which the analysis runs
    // make; until they exist, the range fields keep what they show.
    std::optional<std::array<double, 8>> defaultEntryExitRanges() const override {
        if (!w->parts_.analysisRuns)
            return std::nullopt;
        return w->parts_.analysisRuns->defaultEntryExitRanges();
    }
    std::optional<std::pair<slope_stability::BlockGrid, slope_stability::BlockGrid>>
    sectionBlockGrids() const override {
        return w->parts_.analysisRuns ? w->parts_.analysisRuns->sectionBlockGrids() : std::nullopt;
    }
    void refreshSegmentedFromCombos() override { w->refreshSegmentedFromCombos(); }
    // The grid settings are the analysis runs'; until they exist, a pass with nothing set.
    slope_stability::GridSearchParams defaultGridParams() const override {
        return w->parts_.analysisRuns ? w->parts_.analysisRuns->computeDefaultGridParams()
                                      : slope_stability::GridSearchParams{};
    }
    slope_stability::GridSearchParams extendedGridParams() const override {
        return w->parts_.analysisRuns ? w->parts_.analysisRuns->effectiveGridParams(true)
                                      : slope_stability::GridSearchParams{};
    }
    void showSlipSurfaceStep() override { w->goToPage(MainWindow::SlipSurface); }

    void onAddTextAnnotation() override { w->parts_.sectionEditor->onAddTextAnnotation(); }
    void onPlaceTextAnnotationClicked() override { w->parts_.sectionEditor->onPlaceTextAnnotationClicked(); }
    void onDeleteTextAnnotation() override { w->parts_.sectionEditor->onDeleteTextAnnotation(); }
    void onAddArrowAnnotation() override { w->parts_.sectionEditor->onAddArrowAnnotation(); }
    void onPlaceArrowAnnotationClicked() override { w->parts_.sectionEditor->onPlaceArrowAnnotationClicked(); }
    void onDeleteArrowAnnotation() override { w->parts_.sectionEditor->onDeleteArrowAnnotation(); }

    void setAnalysisDirection(bool reversed) override {
        if (w->parts_.analysisPage)
            w->parts_.analysisPage->setAnalysisDirection(reversed);
    }
    bool directionReversed() const override {
        return w->parts_.analysisRuns ? w->parts_.analysisRuns->isDirectionReversed()
                                      : w->document_->state().analysis.reversed;
    }
};

void MainWindow::addSearchPage() {
    auto *services = new Adapters::SearchServices(this);
    parts_.searchPage = new tarvelo::SearchPage(
        *document_, *services, parts_.analysisPage ? parts_.analysisPage->trialCircleGroup() : nullptr, this);
    // Between the shape group and the moment axis of the Slip surface step.
    auto *slipColumn = parts_.slipSurfacePage ? qobject_cast<QBoxLayout *>(parts_.slipSurfacePage->layout()) : nullptr;
    if (slipColumn)
        slipColumn->insertWidget(1, parts_.searchPage);
    else if (QVBoxLayout *layout = pageLayout(SlipSurface))
        layout->addWidget(parts_.searchPage);
    // The End angles box goes last on the Analysis step, above the step's closing stretch.
    if (QVBoxLayout *layout = pageLayout(Analysis))
        layout->addWidget(parts_.searchPage->endAngleBox());
}

// Once the section editor and every page exist: the annotation tables, the block grids and the
// search area the section editor edits.
void MainWindow::connectSearchPage() {
    if (!parts_.searchPage)
        return;
    parts_.sectionEditor->setAnnotationTables(parts_.searchPage->textAnnotationTable(),
                                              parts_.searchPage->arrowAnnotationTable());
    // A block grid is drawn on the section by the section editor; the page shows what it drew.
    connect(parts_.searchPage, &tarvelo::SearchPage::drawBlockGridAsked, parts_.sectionEditor,
            &tarvelo::SectionEditor::onDrawBlockGridClicked);
    connect(parts_.sectionEditor, &tarvelo::SectionEditor::blockGridsEdited, parts_.searchPage,
            &tarvelo::SearchPage::showBlockGridRecords);
    parts_.searchPage->registerXYTables(*parts_.coordinateTables);
    connect(canvas_, &SlopeCanvas::gridAreaContextMenuRequested, parts_.searchPage,
            &tarvelo::SearchPage::onGridAreaContextMenuRequested);
    // The page shows the box, the depth range and the polygon as a drag on the section leaves them.
    connect(parts_.sectionEditor, &tarvelo::SectionEditor::searchAreaEdited, parts_.searchPage,
            &tarvelo::SearchPage::showSearchAreaRecords);
    parts_.searchPage->refreshSlipShapeUi();
}

void MainWindow::createSearchAction() {
    if (searchAction)
        return;
    // The action's text and icon text are the program's name for it in every language.
    searchAction = new QAction(barIcon(QStringLiteral("fs")), QStringLiteral("&Run (F.S.)"), this);
    searchAction->setObjectName(QStringLiteral("searchAction"));
    searchAction->setIconText(QStringLiteral("F.S."));
    searchAction->setShortcut(QKeySequence(Qt::Key_F5));
    searchAction->setToolTip(tr("Calculate the factor of safety (F5)"));
    searchAction->setStatusTip(tr("Run the analysis. What it does is set by Method on the Slip surface page: a grid, "
                                  "entry-exit or block search, or the single circle of the Trial circle box."));
}
