#pragma once
// File > Export > GeoStudio 2012: every case of the project as a SLOPE/W Morgenstern-Price
// analysis of one GeoStudio 2012 .gsz file. The cases are gathered by opening each in turn, as a
// case switch does, so that each is written with the search the window would run for it; the
// case that was open is opened again on every road out. The file is written whole or not at all,
// the status line reports it, and what was not written, or written another way, goes to an
// "Export notes" window.
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QDateTime;
class QWidget;

namespace tarvelo {

class AnalysisRuns;
class CasesPanel;
class ProjectDocument;
class StatusLine;
struct GszExportCase;
struct GszExportResult;

class GszExportCommand : public QObject {
    Q_OBJECT

public:
    // Asks for the file to write: (parent, title, suggested path, filter) to the path, empty when
    // cancelled.
    using FileChooser = std::function<QString(QWidget *, const QString &, const QString &, const QString &)>;

    // dialogParent parents the dialogs, message boxes and notes windows, and owns this.
    // commitPendingEdits finishes the edit still being typed in the window and records it (may be
    // empty where nothing is typed).
    GszExportCommand(ProjectDocument *document, CasesPanel *cases, AnalysisRuns *runs, StatusLine *statusLine,
                     std::function<void()> commitPendingEdits, QWidget *dialogParent);

    // Writes the cases to path, an edit still being typed finished first. On success the export's
    // result is moved into *result (when given); on failure *error (when given) says why, nothing
    // is written and *result keeps what it held, save the notes of an export in which no case
    // could be written. Any file at path is replaced whole or left as it was.
    bool exportGszFile(const QString &path, GszExportResult *result, QString *error);
    // One record per case, in the list's order, each read with the case open; the case that was
    // open before is open again afterwards, with its results and no undo step.
    std::vector<GszExportCase> gszExportCases();
    // Opens a new "Export notes" window over the result's notes and returns at once.
    void showExportNotes(const QString &message, const GszExportResult &result);

    // The date and the time of the document, in English whatever the language of the system.
    static std::array<std::string, 2> gszExportDateTime(const QDateTime &when);

    // Replaces the file dialog (for tests).
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

public Q_SLOTS:
    // Asks for the file, exports, and reports.
    void onExportGsz();

private:
    // The open case, named name, as a record to export.
    GszExportCase exportCaseOfOpenCase(const QString &name) const;
    // Opens case index as the case list does; false when its state does not load.
    bool openCase(int index);
    // The open case's inputs on screen into its stored state, unless a case is loading.
    void storeOpenCase();

    ProjectDocument *document_;
    CasesPanel *cases_;
    AnalysisRuns *runs_;
    StatusLine *statusLine_;
    std::function<void()> commitPendingEdits_;
    QWidget *dialogParent_;
    FileChooser chooseFile_;
};

} // namespace tarvelo
