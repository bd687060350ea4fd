#pragma once
// The report command: the question when results are hidden on the section, the Report Contents
// dialog, the file, and one A4 PDF holding a report per chosen case, each from the top of a page.
// The window really opens each printed case in turn, and is put back as it was on every road.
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
class SectionPicture;
class StatusLine;

// What the report of the open case prints: the case's own records (its kept result rows, its card
// and its critical method) and the document's inputs; the canvas only for the section picture and
// whether it shows contours.
class CaseReportSource {
public:
    // Any pointer may be null: what it would give is left out.
    CaseReportSource(ProjectDocument &document, SlopeCanvas *canvas, const AnalysisRuns *runs,
                     SectionPicture *pictures);

    // The text lines of the report (header, settings, water, crack, reinforcement, critical F.S.
    // and the not-labelled line), filled in by whoever makes them. Until one is given those
    // blocks stay empty.
    using LineSource = std::function<void(CaseReportInput &input)>;
    void setLineSource(LineSource source) { lines_ = std::move(source); }

    // The record of the open case; the picture is made here (with the contours hidden when their
    // section is off, and shown again afterwards), the tables only for an analysed case.
    CaseReportInput gather();

private:
    ProjectDocument &document_;
    SlopeCanvas *canvas_;
    const AnalysisRuns *runs_;
    SectionPicture *pictures_;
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
    ReportExport(ProjectDocument &document, SlopeCanvas *canvas, CasesPanel *casesPanel, StatusLine *statusLine,
                 ReportContentsEditor *contents, std::unique_ptr<CaseReportSource> source,
                 std::function<void()> showResultsOnSection, QWidget *dialogParent);
    ~ReportExport() override;

    CaseReportSource &source() const { return *source_; }

    // True to go on with the report; asks only when results are hidden on the section.
    bool askAboutHiddenResults();
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

public Q_SLOTS:
    void onPrintExportReport();
    // Writes the chosen cases' reports into path and reports on the status line, or shows why it
    // could not (any old file at path stays whole). True when written.
    bool exportReportToPdf(const QString &path);

private:
    void writeReports(QPagedPaintDevice &writer, QPainter &painter);
    void showFailure(const QString &reason);

    ProjectDocument &document_;
    SlopeCanvas *canvas_;
    CasesPanel *casesPanel_;
    StatusLine *statusLine_;
    ReportContentsEditor *contents_;
    std::unique_ptr<CaseReportSource> source_;
    std::function<void()> showResultsOnSection_;
    QWidget *dialogParent_;
    FileChooser chooseFile_;
};

} // namespace tarvelo
