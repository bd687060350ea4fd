#include "report/ReportExport.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "document/ResultRows.h"
#include "document/SafeFileWrite.h"
#include "report/ReportContentsDialog.h"
#include "report/ReportLines.h"
#include "report/SectionPicture.h"
#include "results/CaseCard.h"
#include "results/ComputationTables.h"
#include "results/SliceForces.h"
#include "runs/RunLog.h"
#include "widgets/FileDialogs.h"
#include "widgets/Preferences.h"
#include "widgets/RecentFolders.h"
#include "widgets/StatusLine.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>

#include <exception>
#include <memory>
#include <optional>

namespace tarvelo {

namespace {

const QString kFolderKind = QStringLiteral("report");

const ResultItem *cellOf(const ResultRow &row, int column) {
    return column < int(row.size()) ? row[std::size_t(column)].get() : nullptr;
}

QString cellText(const ResultRow &row, int column) {
    const ResultItem *item = cellOf(row, column);
    return item ? item->text : QString();
}

// A kept row as the report reads it. The kept F.S. text has the decimals of the run (or of the
// file it came from); the table rewrites its F.S. cells whenever the preference changes, so the
// report too writes the number with the decimals of now.
ReportResultRow reportRowOf(const ResultRow &row, int fsDecimals) {
    ReportResultRow cells;
    cells.caseCell = cellText(row, 0);
    cells.method = cellText(row, 1);
    cells.fs = cellText(row, 2);
    cells.notes = cellText(row, 3);
    if (const ResultItem *fs = cellOf(row, 2)) {
        if (fs->data.typeId() == QMetaType::QString)
            cells.fsMark = fs->data.toString();
        else if (const std::optional<double> number = fsNumberOf(fs))
            cells.fs = fixedNumber(*number, fsDecimals);
    }
    return cells;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// What the report reads

CaseReportSource::CaseReportSource(ProjectDocument &document, const SlopeCanvas *window, Choices choices)
    : document_(document), window_(window), choices_(std::move(choices)) {}

std::unique_ptr<CaseCanvas> CaseReportSource::caseCanvas() const {
    return std::make_unique<CaseCanvas>(document_, window_, choices_ ? choices_() : CaseCanvasChoices());
}

CaseReportInput CaseReportSource::gather() const {
    const std::unique_ptr<CaseCanvas> view = caseCanvas();
    if (!view->open(document_.openCaseIndex()))
        return {};
    return gather(*view);
}

CaseReportInput CaseReportSource::gather(const CaseCanvas &view) const {
    const ProjectDocument &document = view.document();
    const AnalysisRuns &runs = view.runs();
    SlopeCanvas &canvas = view.canvas();
    CaseReportInput input;
    const ProjectState &state = document.state();
    const int open = document.openCaseIndex();
    input.contents = state.settings.reportContents;
    input.fsDecimals = fsDecimalsPreference();
    if (open >= 0 && open < int(document.cases().size())) {
        // The case's records, not the results table: the table may also hold rows of other cases
        // (hidden), or rows a later fill appended beside the ones the case kept.
        const AnalysisCase &openCase = document.cases()[std::size_t(open)];
        input.caseName = openCase.name;
        for (const ResultRow &row : openCase.resultRows)
            input.resultRows.push_back(reportRowOf(row, input.fsDecimals));
        if (openCase.criticalFs) {
            input.card = caseCardDataOf(openCase, document.projectToJsonString());
            input.criticalFsMethod = openCase.criticalFsMethod;
        }
    }
    input.criticalFsLine = criticalFsReportLine(canvas);

    input.regions = state.regions;
    input.regionMaterialIds = state.regionMaterialIds;
    input.materials = state.materials;
    input.liveLoads = state.liveLoads;
    input.kh = state.seismic.kh;
    input.kv = state.seismic.kv;
    input.importNotes = state.importSource.notes;
    const AnalysisSettings &analysis = state.analysis;
    input.polylineSurface = analysis.slipSurface.shape == SlipSurfaceSettings::Polyline;
    input.trialCircle = analysis.trialCircle;
    input.axisX = analysis.slipSurface.axisX;
    input.axisY = analysis.slipSurface.axisY;
    input.polylinePoints = analysis.slipSurface.points;
    input.bishopChoice = state.view.computationTable == 0 && !input.polylineSurface;

    input.hasContourGrid = canvas.hasContour();
    input.contourShown = canvas.viewGroupShown(SlopeCanvas::Contour);
    if (input.contents.sections[ReportContents::Picture]) {
        // The canvas is the report's own: the contours go from it when their section is off.
        if (!input.contents.sections[ReportContents::Contour])
            canvas.setViewGroupShown(SlopeCanvas::Contour, false);
        SectionPicture pictures(&canvas);
        input.picture = pictures.sectionPicture(nullptr, 0.0, QSizeF(-1.0, -1.0), false);
        input.notLabelledLine = notLabelledLine(pictures.pictureUnplacedLabels());
        canvas.setViewGroupShown(SlopeCanvas::Contour, input.contourShown);
    }

    if (caseAnalysed(input.resultRows, input.caseName)) {
        if (input.contents.sections[ReportContents::Computation]) {
            if (input.bishopChoice)
                input.bishopTable = computeBishopTable(runs);
            else
                input.gleTable = computeGleTable(runs);
        }
        if (input.contents.sections[ReportContents::SliceForces]) {
            try {
                input.sliceForces = computeSliceForceData(runs);
            } catch (const std::exception &) {
                input.sliceForces.clear(); // the "Sections printed" line says there is no table
            }
        }
    }
    if (lines_)
        lines_(input, document, runs);
    return input;
}

// ---------------------------------------------------------------------------------------------
// The command

ReportExport::ReportExport(ProjectDocument &document, SlopeCanvas *canvas, StatusLine *statusLine,
                           ReportContentsEditor *contents, std::unique_ptr<CaseReportSource> source,
                           std::function<void()> showResultsOnSection, QWidget *dialogParent)
    : QObject(dialogParent), document_(document), canvas_(canvas), statusLine_(statusLine), contents_(contents),
      source_(std::move(source)), showResultsOnSection_(std::move(showResultsOnSection)), dialogParent_(dialogParent),
      chooseFile_([](QWidget *parent, const QString &caption, const QString &suggested, const QString &filter) {
          return saveFileName(parent, caption, suggested, filter);
      }) {}

ReportExport::~ReportExport() = default;

bool ReportExport::askAboutHiddenResults() {
    if (!canvas_ || !canvas_->resultsAreHidden())
        return true;
    QMessageBox box(QMessageBox::Warning, tr("Report"),
                    tr("Results are hidden on the section; the report will not show the slip surface. Create the "
                       "report anyway?"),
                    QMessageBox::NoButton, dialogParent_);
    box.setObjectName(QStringLiteral("hiddenResultsBox"));
    QPushButton *show = box.addButton(tr("Show results and continue"), QMessageBox::AcceptRole);
    show->setObjectName(QStringLiteral("hiddenResultsShow"));
    QPushButton *without = box.addButton(tr("Continue without"), QMessageBox::AcceptRole);
    without->setObjectName(QStringLiteral("hiddenResultsWithout"));
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("hiddenResultsCancel"));
    box.setDefaultButton(show);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == show) {
        if (showResultsOnSection_)
            showResultsOnSection_();
        return true;
    }
    return box.clickedButton() == without;
}

void ReportExport::onPrintExportReport() {
    // The report prints the records: a value still being typed is finished, or refused, first.
    if (commitPendingEdits_)
        commitPendingEdits_();
    if (!askAboutHiddenResults())
        return;
    std::unique_ptr<QDialog, void (*)(QDialog *)> dialog(contents_->buildReportContentsDialog(),
                                                         [](QDialog *d) { d->deleteLater(); });
    if (dialog->exec() != QDialog::Accepted)
        return;
    contents_->applyReportContentsDialog(dialog.get());
    dialog.reset();

    const QString folder = startFolder(kFolderKind, document_.projectPath());
    QString path = chooseFile_(dialogParent_, QStringLiteral("Export Report"),
                               QDir(folder).filePath(QStringLiteral("slope_stability_report.pdf")),
                               QStringLiteral("PDF Files (*.pdf)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    // Only a folder that took the report is offered again: a failed one may not even be readable.
    if (exportReportToPdf(path))
        rememberFolder(kFolderKind, path);
}

void ReportExport::writeReports(QPagedPaintDevice &writer, QPainter &painter) {
    const std::vector<int> indices =
        reportCaseIndicesFor(document_.state().settings.reportContents, document_.cases(), document_.openCaseIndex());
    // One copy of the project for all the printed cases: each is opened in it in turn.
    const std::unique_ptr<CaseCanvas> view = source_->caseCanvas();
    bool first = true;
    for (int index : indices) {
        // A case whose inputs do not load is left out rather than printed as another.
        if (!view->open(index))
            continue;
        // Each case from the top of a page; no page is started after the last.
        if (!first)
            writer.newPage();
        first = false;
        writeCaseReport(writer, painter, source_->gather(*view));
    }
}

bool ReportExport::exportReportToPdf(const QString &path) {
    // No case prints a result its inputs no longer give.
    document_.captureCurrentCaseState();
    document_.checkCaseResults();

    // The document is made whole in memory first, then written as any other file: a full disk or
    // a refused folder then leaves any old report as it was, and says why.
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(150);
    QPainter painter;
    if (!painter.begin(&writer)) {
        showFailure(path, tr("the PDF document could not be started."));
        return false;
    }
    try {
        writeReports(writer, painter);
    } catch (const std::exception &error) {
        painter.end();
        showFailure(path, QString::fromUtf8(error.what()));
        return false;
    } catch (...) {
        painter.end();
        showFailure(path, tr("an unexpected error."));
        return false;
    }
    if (!painter.end()) {
        showFailure(path, tr("the PDF document could not be finished."));
        return false;
    }
    const FileWriteOutcome outcome = writeFileReplacing(path, pdf);
    if (!outcome.written) {
        showFailure(path, outcome.reason);
        return false;
    }
    if (statusLine_) {
        statusLine_->setStyleSheet(QStringLiteral("color: #060;"));
        statusLine_->setText(QStringLiteral("Report exported to %1").arg(path));
    }
    return true;
}

void ReportExport::showFailure(const QString &path, const QString &reason) {
    // The file and the reason may quote anything: shown as plain text.
    QMessageBox box(QMessageBox::Warning, tr("Export Report"),
                    tr("The report could not be written to %1: %2").arg(QDir::toNativeSeparators(path), reason),
                    QMessageBox::Ok, dialogParent_);
    box.setObjectName(QStringLiteral("exportReportFailedBox"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace tarvelo
