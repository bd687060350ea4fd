// The window's wiring of the PDF case report: File > Print / export report (PDF)...
#include "app/MainWindow.h"
#include "app/ProjectImports.h"

#include "import/BackgroundDrawing.h"
#include "import/BackgroundImage.h"
#include "inputs/ResultsPage.h"
#include "inputs/SectionEditor.h"
#include "report/PictureExport.h"
#include "report/ReportContentsDialog.h"
#include "report/ReportExport.h"
#include "report/ReportLines.h"
#include "report/SectionPicture.h"

#include <QAction>

// Call it once the document, the canvas, the status line and the print action exist. The contents
// editor comes first because the export object is given it.
void MainWindow::addReportCommand() {
    parts_.reportContentsEditor = new tarvelo::ReportContentsEditor(*document_, canvas_, this);
    // The canvas choices are passed as a function, so the Results page's boxes are read when it is
    // called, not now.
    auto source = std::make_unique<tarvelo::CaseReportSource>(*document_, canvas_, caseCanvasChoices());
    // Set before the source is moved into the export object below; after that the local pointer is
    // empty. The imports and the background drawing are looked up when this runs, so they may be
    // made later than this call.
    source->setLineSource([this](tarvelo::CaseReportInput &input, const tarvelo::ProjectDocument &document,
                                 const tarvelo::AnalysisRuns &runs) {
        const tarvelo::ProjectState &state = document.state();
        input.headerLines = tarvelo::reportHeaderLines(document);
        input.poreWaterLines = tarvelo::reportPoreWaterLines(runs);
        input.crackLines = tarvelo::reportCrackLines(runs);
        input.reinforcementLines = tarvelo::reportReinforcementLines(state);
        input.importNotes = tarvelo::reportImportNoteLines(state);
        // The GeoStudio file's settings that differ from this program's defaults.
        const QStringList gszSettings = parts_.imports ? parts_.imports->fromGszSettings() : QStringList();
        // Without a background drawing the line stays empty and is still passed on.
        const QString backgroundLine =
            parts_.backgroundDrawing
                ? tarvelo::backgroundReportLine(state.background, parts_.backgroundDrawing->backgroundLoadError())
                : QString();
        input.settingsLines = tarvelo::reportSettingsLines(runs, gszSettings, backgroundLine);
    });
    parts_.reportExport = new tarvelo::ReportExport(
        *document_, canvas_, statusLine_, parts_.reportContentsEditor, std::move(source),
        [this] {
            // Tested at the time of the call, as the section editor may be missing.
            if (parts_.sectionEditor)
                parts_.sectionEditor->showResultsOnSection();
        },
        this);
    parts_.reportExport->setPendingEditsCommit([this] { commitPendingEdits(); });
    connect(printReportAction, &QAction::triggered, parts_.reportExport, &tarvelo::ReportExport::onPrintExportReport);
}
