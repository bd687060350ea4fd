// The window's side of the Critical surface search: making the page and placing it (with the
// End angles box it builds for the Analysis step), what the page asks of the window and the
// other pages, the "Text and arrows" dialog's command, and the Run action.
#include "app/MainWindow.h"

#include "app/HelpTopics.h"
#include "app/PageServicesBase.h"
#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "inputs/AnalysisPage.h"
#include "inputs/ResultsPage.h"
#include "inputs/SearchPage.h"
#include "inputs/SearchPageServices.h"
#include "inputs/SectionEditor.h"
#include "inputs/SlipSurfacePage.h"
#include "inputs/WaterPage.h"
#include "runs/AnalysisRuns.h"
#include "widgets/PreciseSpinBox.h"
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

class MainWindow::SearchServices : public PageServicesBase<tarvelo::SearchPageServices> {
public:
    using PageServicesBase::PageServicesBase;

    void registerHint(QLabel *label) override { w->help_->registerHint(label); }
    void addHelpTopic(const QString &id, const QString &title, const QString &body) override {
        w->help_->addHelpTopic(id, title, body);
    }
    void onSolverInputEdited() override { w->document_->onSolverInputEdited(); }
    // The section's ranges come from the built section of the open case, which the analysis runs
    // make; until they exist, the range fields keep what they show.
    std::optional<std::array<double, 8>> defaultEntryExitRanges() const override {
        if (!w->analysisRuns_)
            return std::nullopt;
        return w->analysisRuns_->defaultEntryExitRanges();
    }
    std::optional<std::pair<slope_stability::BlockGrid, slope_stability::BlockGrid>>
    sectionBlockGrids() const override {
        return w->analysisRuns_ ? w->analysisRuns_->sectionBlockGrids() : std::nullopt;
    }
    void refreshSegmentedFromCombos() override { w->refreshSegmentedFromCombos(); }
    // The grid settings are the analysis runs'; until they exist, a pass with nothing set.
    slope_stability::GridSearchParams defaultGridParams() const override {
        return w->analysisRuns_ ? w->analysisRuns_->computeDefaultGridParams() : slope_stability::GridSearchParams{};
    }
    slope_stability::GridSearchParams extendedGridParams() const override {
        return w->analysisRuns_ ? w->analysisRuns_->effectiveGridParams(true) : slope_stability::GridSearchParams{};
    }
    void showSlipSurfaceStep() override { w->goToPage(MainWindow::SlipSurface); }

    void onAddTextAnnotation() override { w->sectionEditor_->onAddTextAnnotation(); }
    void onPlaceTextAnnotationClicked() override { w->sectionEditor_->onPlaceTextAnnotationClicked(); }
    void onDeleteTextAnnotation() override { w->sectionEditor_->onDeleteTextAnnotation(); }
    void onAddArrowAnnotation() override { w->sectionEditor_->onAddArrowAnnotation(); }
    void onPlaceArrowAnnotationClicked() override { w->sectionEditor_->onPlaceArrowAnnotationClicked(); }
    void onDeleteArrowAnnotation() override { w->sectionEditor_->onDeleteArrowAnnotation(); }

    OtherPageWidgets otherPageWidgets() const override {
        OtherPageWidgets other;
        if (const tarvelo::SlipSurfacePage *slip = w->slipSurfacePage_) {
            other.slipShapeCombo = slip->slipShapeCombo();
            other.slipPolylineEditor = slip->slipPolylineWidget();
            other.slipPolylineWarning = slip->slipPolylineWarning();
            other.momentAxisGroup = slip->momentAxisGroup();
            other.momentAxisX = slip->slipAxisXSpin();
            other.momentAxisY = slip->slipAxisYSpin();
        }
        if (const tarvelo::ResultsPage *results = w->resultsPage_) {
            other.computationTableCombo = results->computationTableCombo();
            other.computationTableNote = results->computationTableNote();
            other.contourCheckBox = results->contourCheckBox();
            other.contourValuesCheckBox = results->contourValuesCheckBox();
        }
        if (w->waterPage_)
            other.crackAngleSuggestButton =
                w->waterPage_->findChild<QPushButton *>(QStringLiteral("crackAngleSuggestButton"));
        if (const tarvelo::AnalysisPage *analysis = w->analysisPage_) {
            other.gleLambdaTol = analysis->gleLambdaTol();
            other.gleLambdaTolNote = analysis->gleLambdaTolNote();
            other.analysisDirectionCombo = analysis->directionCombo();
        }
        return other;
    }
};

void MainWindow::addSearchPage() {
    searchServices_ = new SearchServices(this);
    searchPage_ = new tarvelo::SearchPage(*document_, *searchServices_,
                                          analysisPage_ ? analysisPage_->trialCircleGroup() : nullptr, this);
    // Between the shape group and the moment axis of the Slip surface step.
    auto *slipColumn = slipSurfacePage_ ? qobject_cast<QBoxLayout *>(slipSurfacePage_->layout()) : nullptr;
    if (slipColumn)
        slipColumn->insertWidget(1, searchPage_);
    else if (QVBoxLayout *layout = pageLayout(SlipSurface))
        layout->addWidget(searchPage_);
    // The End angles box goes last on the Analysis step, above the step's closing stretch.
    if (QVBoxLayout *layout = pageLayout(Analysis))
        layout->addWidget(searchPage_->endAngleBox());
}

void MainWindow::connectSearchPage() {
    if (!searchPage_)
        return;
    sectionEditor_->setAnnotationTables(searchPage_->textAnnotationTable(), searchPage_->arrowAnnotationTable());
    if (analysisPage_) {
        connect(analysisPage_->gleLambdaTol(), &QDoubleSpinBox::valueChanged, searchPage_,
                &tarvelo::SearchPage::refreshGleTolNote);
    }
    // A block grid is drawn on the section by the section editor; the page shows what it drew.
    connect(searchPage_->drawLeftBlockButton(), &QPushButton::clicked, sectionEditor_,
            [this] { sectionEditor_->onDrawBlockGridClicked(1); });
    connect(searchPage_->drawRightBlockButton(), &QPushButton::clicked, sectionEditor_,
            [this] { sectionEditor_->onDrawBlockGridClicked(2); });
    connect(sectionEditor_, &tarvelo::SectionEditor::blockGridsEdited, searchPage_,
            &tarvelo::SearchPage::showBlockGridRecords);
    searchPage_->registerXYTables(*coordinateTables_);
    connect(canvas_, &SlopeCanvas::gridAreaContextMenuRequested, searchPage_,
            &tarvelo::SearchPage::onGridAreaContextMenuRequested);
    // The page shows the box, the depth range and the polygon as a drag on the section leaves them.
    connect(sectionEditor_, &tarvelo::SectionEditor::searchAreaEdited, searchPage_,
            &tarvelo::SearchPage::showSearchAreaRecords);
    // Every page is built now: the controls of the others that follow the search settings too.
    searchPage_->refreshSlipShapeUi();
    searchPage_->refreshGleTolNote();
}

void MainWindow::showAnnotationsDialog() {
    if (!searchPage_)
        return;
    QDialog *dialog = searchPage_->annotationsDialog();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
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
    searchAction->setStatusTip(tr("Run the analysis. What it does is set by Method in Critical Surface Search: a grid, "
                                  "entry-exit or block search, or the single circle in the Trial Circle fields."));
}
