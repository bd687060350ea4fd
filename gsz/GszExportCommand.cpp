#include "gsz/GszExportCommand.h"

#include "gsz/GszExport.h"
#include "gsz/GszExportNotesDialog.h"

#include "document/ProjectDocument.h"
#include "document/SafeFileWrite.h"
#include "results/CasesPanel.h"
#include "runs/AnalysisRuns.h"
#include "widgets/FileDialogs.h"
#include "widgets/RecentFolders.h"
#include "widgets/StatusLine.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScopeGuard>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace tarvelo {

namespace {

const QString kFolderKind = QStringLiteral("gsz-export");
const QString kSuffix = QStringLiteral("gsz");

QString fromUtf8(const char *text) {
    return QString::fromUtf8(text);
}

// Centres along a side: the increments plus one, without overflowing on a number from a file.
int centresOf(int increments) {
    return increments < std::numeric_limits<int>::max() ? increments + 1 : increments;
}

// Lower first; equal values, or a NaN that cannot be compared, give the first twice.
std::pair<double, double> ordered(double first, double second) {
    if (first < second)
        return {first, second};
    if (second < first)
        return {second, first};
    return {first, first};
}

} // namespace

GszExportCommand::GszExportCommand(ProjectDocument *document, CasesPanel *cases, AnalysisRuns *runs,
                                   StatusLine *statusLine, std::function<void()> commitPendingEdits,
                                   QWidget *dialogParent)
    : QObject(dialogParent), document_(document), cases_(cases), runs_(runs), statusLine_(statusLine),
      commitPendingEdits_(std::move(commitPendingEdits)), dialogParent_(dialogParent),
      chooseFile_([](QWidget *parent, const QString &title, const QString &suggested, const QString &filter) {
          // The dialog adds the suffix itself, so that its question about replacing a file names
          // the file that will be written.
          return saveFileName(parent, title, suggested, filter, {}, kSuffix);
      }) {}

std::array<std::string, 2> GszExportCommand::gszExportDateTime(const QDateTime &when) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return {english.toString(when.date(), QStringLiteral("dd-MMM-yy")).toStdString(),
            english.toString(when.time(), QStringLiteral("h:mm:ss AP")).toStdString()};
}

void GszExportCommand::onExportGsz() {
    // The first point of a section may still be in its cell's editor.
    if (commitPendingEdits_)
        commitPendingEdits_();
    if (document_->state().points.empty()) {
        QMessageBox box(QMessageBox::Information, tr("Export GeoStudio 2012"), tr("There is no section to export."),
                        QMessageBox::Ok, dialogParent_);
        box.setObjectName(QStringLiteral("exportGszNoSectionBox"));
        box.exec();
        return;
    }
    const QString projectFile = document_->projectPath();
    const QString baseName =
        projectFile.isEmpty() ? QStringLiteral("slope") : QFileInfo(projectFile).completeBaseName();
    const QString suggested =
        QDir(startFolder(kFolderKind, projectFile)).filePath(baseName + QLatin1Char('.') + kSuffix);
    QString path =
        chooseFile_(dialogParent_, tr("Export GeoStudio 2012"), suggested, tr("GeoStudio 2012 Files (*.gsz)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".gsz"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".gsz");
        // The dialog asked about the name typed, not about this one.
        if (QFileInfo::exists(path)) {
            QMessageBox box(QMessageBox::Question, tr("Export GeoStudio 2012"),
                            tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()),
                            QMessageBox::Yes | QMessageBox::No, dialogParent_);
            box.setObjectName(QStringLiteral("exportGszReplaceBox"));
            box.setTextFormat(Qt::PlainText);
            box.setDefaultButton(QMessageBox::No);
            if (box.exec() != QMessageBox::Yes)
                return;
        }
    }

    GszExportResult result;
    QString error;
    if (exportGszFile(path, &result, &error)) {
        // Only a folder that took the file is offered again: a failed one may not even be readable.
        rememberFolder(kFolderKind, path);
        const QString message = tr("Exported %1 of %2 case(s) to %3 as SLOPE/W analyses (Morgenstern-Price).")
                                    .arg(result.writtenCases.size())
                                    .arg(result.writtenCases.size() + result.skippedCases.size())
                                    .arg(QFileInfo(path).fileName());
        statusLine_->setStyleSheet(QStringLiteral("color: #060;"));
        statusLine_->setText(message);
        if (!result.notes.empty())
            showExportNotes(message, result);
        return;
    }
    // The reason may quote a path or a case name: shown as plain text.
    const QString text = tr("Nothing was exported:\n%1").arg(error);
    QMessageBox box(QMessageBox::Warning, tr("Export GeoStudio 2012"), text, QMessageBox::Ok, dialogParent_);
    box.setObjectName(QStringLiteral("exportGszFailedBox"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
    if (!result.notes.empty())
        showExportNotes(text, result);
}

bool GszExportCommand::exportGszFile(const QString &path, GszExportResult *result, QString *error) {
    // An edit still being typed counts: taken, or refused with its old value kept.
    if (commitPendingEdits_)
        commitPendingEdits_();
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (document_->state().points.empty())
        return fail(tr("There is no section to export."));

    GszExportResult exported;
    std::string archive;
    try {
        const std::array<std::string, 2> dateTime = gszExportDateTime(QDateTime::currentDateTime());
        exported = gszExportXml(gszExportCases(), dateTime);
        const QString member = QFileInfo(path).completeBaseName() + QStringLiteral(".xml");
        archive = gszExportArchive(member.toStdString(), exported.xml);
    } catch (const GszExportFailure &failure) {
        if (result)
            result->notes = failure.notes();
        return fail(fromUtf8(failure.what()));
    } catch (const std::exception &failure) {
        return fail(fromUtf8(failure.what()));
    }

    // A failed write leaves the old file as it was.
    const FileWriteOutcome written = writeFileReplacing(path, QByteArray::fromStdString(archive));
    if (!written.written)
        return fail(tr("The file %1 could not be written: %2").arg(QDir::toNativeSeparators(path), written.reason));
    if (result)
        *result = std::move(exported);
    return true;
}

void GszExportCommand::storeOpenCase() {
    const int open = document_->openCaseIndex();
    if (!document_->loadingCase() && open >= 0 && open < int(document_->cases().size()))
        document_->captureCurrentCaseState();
}

bool GszExportCommand::openCase(int index) {
    const bool opened = cases_->applyCaseState(index);
    // Exploring belongs to the case it began in.
    runs_->endExploring();
    return opened;
}

std::vector<GszExportCase> GszExportCommand::gszExportCases() {
    const int open = document_->openCaseIndex();
    storeOpenCase();
    // Whatever ends the pass, a case that does not load included, the case that was open is
    // open again, with its results, and the pass is no undo step.
    const auto openAgain = qScopeGuard([this, open] {
        storeOpenCase();
        openCase(open);
        if (!document_->applyingSnapshot() && !document_->loadingCase())
            document_->undoBaselineOnOpenCase();
        cases_->refreshCaseList();
        cases_->showCaseResults(open, false);
    });

    std::vector<GszExportCase> records;
    // The list is read again after every case.
    for (int index = 0; index < int(document_->cases().size()); ++index) {
        storeOpenCase();
        if (!openCase(index)) {
            // Another case would stay open, and be written under this one's name.
            throw std::runtime_error(tr("The case \"%1\" could not be opened.")
                                         .arg(document_->cases()[std::size_t(index)].name)
                                         .toStdString());
        }
        records.push_back(exportCaseOfOpenCase(document_->cases()[std::size_t(index)].name));
    }
    return records;
}

GszExportCase GszExportCommand::exportCaseOfOpenCase(const QString &name) const {
    const ProjectState &state = document_->state();
    const SearchSettings &search = state.analysis.search;
    GszExportCase record;
    record.name = name.toStdString();
    record.projectJson = document_->projectToJsonString();

    const slope_stability::GridSearchParams grid =
        runs_->effectiveGridParamsSized(true, centresOf(search.gridXInc), centresOf(search.gridYInc));
    std::tie(record.gridXMin, record.gridXMax) = ordered(grid.xc_range.first, grid.xc_range.second);
    std::tie(record.gridYMin, record.gridYMax) = ordered(grid.yc_range.first, grid.yc_range.second);
    record.gridXIncrements = std::max(1, grid.nx - 1);
    record.gridYIncrements = std::max(1, grid.ny - 1);
    // The higher tangent line first.
    std::tie(record.radiusYBottom, record.radiusYTop) = ordered(grid.min_depth_y, grid.max_depth_y);
    record.radiusLines = std::max(1, grid.n_radii);
    record.gridPolygon = !grid.grid_polygon.empty();

    if (!state.points.empty()) {
        const auto [least, most] = std::minmax_element(
            state.points.begin(), state.points.end(),
            [](const slope_stability::RegionPoint &a, const slope_stability::RegionPoint &b) { return a.x < b.x; });
        record.sectionXMin = least->x;
        record.sectionXMax = most->x;
    }
    // The ranges the entry-exit search runs with, so that the file searches what was searched here.
    record.entryExitRanges = runs_->entryExitRanges();
    record.entryIncrements = search.entryExit.leftInc;
    record.exitIncrements = search.entryExit.rightInc;
    record.entryExitRadiusIncrements = search.entryExit.radiusInc;
    return record;
}

void GszExportCommand::showExportNotes(const QString &message, const GszExportResult &result) {
    GszExportNotesDialog::open(message, result.notes, int(document_->cases().size()), dialogParent_);
}

} // namespace tarvelo
