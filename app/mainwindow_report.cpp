// The window's wiring of the PDF case report: File > Print / export report (PDF)...
#include "app/MainWindow.h"

#include "import/BackgroundDrawing.h"
#include "import/BackgroundImage.h"
#include "inputs/SectionEditor.h"
#include "report/PictureExport.h"
#include "report/ReportContentsDialog.h"
#include "report/ReportExport.h"
#include "report/ReportLines.h"
#include "report/SectionPicture.h"
#include "results/CasesPanel.h"

#include <QAction>

void MainWindow::addReportCommand() {
    reportContentsEditor_ = new tarvelo::ReportContentsEditor(*document_, canvas_, this);
    auto source = std::make_unique<tarvelo::CaseReportSource>(*document_, canvas_, resultsTable, casesPanel_,
                                                              analysisRuns_, &pictureExport_->pictures());
    source->setLineSource([this](tarvelo::CaseReportInput &input) {
        const tarvelo::ProjectState &state = document_->state();
        input.headerLines = tarvelo::reportHeaderLines(*document_);
        input.criticalFsLine = tarvelo::criticalFsReportLine(*canvas_);
        input.poreWaterLines = tarvelo::reportPoreWaterLines(*analysisRuns_);
        input.crackLines = tarvelo::reportCrackLines(*analysisRuns_);
        input.reinforcementLines = tarvelo::reportReinforcementLines(state);
        input.importNotes = tarvelo::reportImportNoteLines(state);
        input.notLabelledLine = tarvelo::notLabelledLine(pictureExport_->pictures().pictureUnplacedLabels());
        // The GeoStudio file's settings that differ from this program's defaults.
        const QStringList gszSettings = fromGszSettings();
        const QString backgroundLine =
            backgroundDrawing_
                ? tarvelo::backgroundReportLine(state.background, backgroundDrawing_->backgroundLoadError())
                : QString();
        input.settingsLines = tarvelo::reportSettingsLines(*analysisRuns_, gszSettings, backgroundLine);
    });
    reportExport_ = new tarvelo::ReportExport(
        *document_, canvas_, casesPanel_, statusLine_, reportContentsEditor_, std::move(source),
        [this] {
            if (sectionEditor_)
                sectionEditor_->showResultsOnSection();
        },
        this);
    connect(printReportAction, &QAction::triggered, reportExport_, &tarvelo::ReportExport::onPrintExportReport);
}

bool MainWindow::exportReportToPdf(const QString &path) {
    return reportExport_->exportReportToPdf(path);
}
