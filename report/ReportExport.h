#pragma once
// The report command: the question when results are hidden on the section, the Report Contents
// dialog, the file, and one A4 PDF holding a report per chosen case, each from the top of a page.
// Each printed case is opened in a copy of the project and drawn on a canvas of its own: the
// window's open case, view and undo stack are only read.
#include "report/CaseCanvas.h"
#include "report/CaseReport.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class SlopeCanvas;

namespace tarvelo {

class AnalysisRuns;
class CasesPanel;
class ProjectDocument;
class ReportContentsEditor;
class StatusLine;

// What the report of a case prints: the case's own records (its kept result rows, its card and its
// critical method) and its inputs, read from a copy of the project with the case open; the
// section picture drawn on that copy's own canvas.
class CaseReportSource {
public:
    // The window's view choices that no record keeps, asked at each report.
    using Choices = std::function<CaseCanvasChoices()>;
    // window (may be null) gives the display settings the pictures are drawn with.
    CaseReportSource(ProjectDocument &document, const SlopeCanvas *window, Choices choices = {});

    // The text lines of the report (header, settings, water, crack, reinforcement), filled in by
    // whoever makes them from the printed case's document and runs. Until one is given those
    // blocks stay empty.
    using LineSource =
        std::function<void(CaseReportInput &input, const ProjectDocument &document, const AnalysisRuns &runs)>;
    void setLineSource(LineSource source) { lines_ = std::move(source); }
    const LineSource &lineSource() const { return lines_; }

    // A copy of the project, to open the printed cases in.
    std::unique_ptr<CaseCanvas> caseCanvas() const;
    // The record of the case open in view; the picture is made here (without the contours when
    // their section is off), the tables only for an analysed case.
    CaseReportInput gather(const CaseCanvas &view) const;
    // The record of the window's open case.
    CaseReportInput gather() const;

private:
    ProjectDocument &document_;
    const SlopeCanvas *window_;
    Choices choices_;
    LineSource lines_;
};

class ReportExport : public QObject {
    Q_OBJECT

public:
    // Asks for the file to write: (parent, caption, suggested path, filter) to the path, empty when
    // cancelled.
    using FileChooser = std::function<QString(QWidget *, const QString &, const QString &, const QString &)>;

    // dialogParent parents the dialogs and owns this; showResultsOnSection shows hidden results
    // again (with its status text).
    ReportExport(ProjectDocument &document, SlopeCanvas *canvas, StatusLine *statusLine, ReportContentsEditor *contents,
                 std::unique_ptr<CaseReportSource> source, std::function<void()> showResultsOnSection,
                 QWidget *dialogParent);
    ~ReportExport() override;

    CaseReportSource &source() const { return *source_; }

    // True to go on with the report; asks only when results are hidden on the section.
    bool askAboutHiddenResults();
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    // Finishes the edit still being typed in the window and records it as a step (the window's
    // commitPendingEdits); called before the command reads the document.
    void setPendingEditsCommit(std::function<void()> commit) { commitPendingEdits_ = std::move(commit); }

public Q_SLOTS:
    void onPrintExportReport();
    // Writes the chosen cases' reports into path and reports on the status line, or shows why it
    // could not (any old file at path stays whole). True when written.
    bool exportReportToPdf(const QString &path);

private:
    void writeReports(QPagedPaintDevice &writer, QPainter &painter);
    void showFailure(const QString &path, const QString &reason);

    ProjectDocument &document_;
    SlopeCanvas *canvas_;
    StatusLine *statusLine_;
    ReportContentsEditor *contents_;
    std::unique_ptr<CaseReportSource> source_;
    std::function<void()> showResultsOnSection_;
    QWidget *dialogParent_;
    FileChooser chooseFile_;
    std::function<void()> commitPendingEdits_;
};

} // namespace tarvelo
