#include "app/ProjectFiles.h"

#include "document/DocumentJson.h"
#include "document/FileNames.h"
#include "document/ProjectDocument.h"
#include "document/ProjectFiles.h"
#include "document/SharedParts.h"
#include "import/ImportNotesWindow.h"
#include "inputs/CaseMaterialsDialog.h"
#include "inputs/GeometryEditShared.h"
#include "results/ResultNotes.h"
#include "widgets/FileDialogs.h"
#include "widgets/Preferences.h"
#include "widgets/RecentFolders.h"
#include "widgets/StatusLine.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace tarvelo {

using geometry_edit::kDone;
using geometry_edit::report;

namespace {

// The status line's style of a warning.
const char *const kWarning = "color: #a60;";
const QString kProjectKind = QStringLiteral("project");

// Whether saved projects carry their computed results, and take them back on opening.
bool saveComputedFsPreference() {
    return preferencesStore().value(QStringLiteral("results/saveComputedFs"), false).toBool();
}

QString projectFileFilter() {
    return QCoreApplication::translate("MainWindow", "Tarvelo project (*.tvlp);;All Files (*)");
}

// A message box whose text is shown as typed: file names never render as markup.
int showBox(QWidget *parent, QMessageBox::Icon icon, const QString &objectName, const QString &title,
            const QString &text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setObjectName(objectName);
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}

// The cases of a project share one section. A file whose cases have sections of their own would
// run every case on the open case's: asked before anything changes. False when declined.
bool acceptOneSection(QWidget *parent, const CasesWithOwnSection &own) {
    QStringList quoted;
    for (const QString &name : own.names)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("MainWindow", "Open Project"),
                    QCoreApplication::translate(
                        "MainWindow", "The section of %1 in this file is not the one of the open case \"%2\". The "
                                      "cases of a project share one section: opened, every case takes the section of "
                                      "\"%2\" and runs on it, and the sections of the others are lost.\n\nOpen the "
                                      "project with that one section for every case?")
                        .arg(quoted.join(QStringLiteral(", ")), own.openCase),
                    QMessageBox::Open | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("caseSectionsDifferBox"));
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Open)->setText(QCoreApplication::translate("MainWindow", "Open with one section"));
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Open;
}

} // namespace

ProjectFiles::ProjectFiles(ProjectDocument &document, std::unique_ptr<ProjectFileServices> services, QObject *parent)
    : QObject(parent), document_(document), services_(std::move(services)) {}

ProjectFiles::~ProjectFiles() = default;

QString ProjectFiles::tr(const char *text) const {
    return QCoreApplication::translate("MainWindow", text);
}

void ProjectFiles::onNewProject() {
    if (!maybeSaveChanges(tr("starting a new project")))
        return;
    const WindowState before = services_->captureWindowState();
    services_->resetToFreshProject();
    services_->pushWholeWindowStep(QStringLiteral("New project"), before, true);
}

void ProjectFiles::onOpenProject() {
    if (!maybeSaveChanges(tr("opening another project")))
        return;
    const QString path = openFileName(services_->window(), tr("Open Project"),
                                      startFolder(kProjectKind, document_.projectPath()), projectFileFilter());
    if (path.isEmpty())
        return;
    if (hasExtension(path, kOldProjectExtension)) {
        showBox(services_->window(), QMessageBox::Warning, QStringLiteral("oldProjectBox"), tr("Open Project"),
                tr("\"%1\" is a project saved by an earlier version (.ssproj). Tarvelo opens .tvlp projects: rename "
                   "the file to .tvlp (its contents are the same) and open it.")
                    .arg(path));
        return;
    }
    QString error;
    if (!openProjectFile(path, &error)) {
        showBox(services_->window(), QMessageBox::Warning, QStringLiteral("openProjectFailedBox"),
                tr("Open Project Failed"),
                tr("Could not open project:\n%1\n\n%2").arg(path, error.isEmpty() ? tr("unknown error") : error));
        return;
    }
    // Only a folder whose project opened is offered again: a refused file's folder (one that is
    // not a project folder at all, /proc/sys/kernel) would be offered to every later dialog.
    rememberFolder(kProjectKind, path);
}

bool ProjectFiles::openProjectFile(const QString &path, QString *error) {
    const WindowState before = services_->captureWindowState();
    try {
        std::string text = readProjectFile(path);
        // The checks before the load share one parse of the text; a text that does not parse
        // goes to the reader, which says why.
        std::optional<nlohmann::json> document = documentForChecks(text);
        const CasesWithOwnSection ownSections = document ? casesWithOwnSectionNamed(*document) : CasesWithOwnSection();
        if (!ownSections.names.isEmpty() && !acceptOneSection(services_->window(), ownSections)) {
            if (error)
                *error = tr("Its cases have sections of their own, and one section for all of them was declined, so "
                            "it was not opened.");
            report(services_->statusLine(), kWarning,
                   tr("Not opened: ") + path + tr("; its cases have sections of their own."));
            return false;
        }
        // Cases that carry material values of their own are resolved before anything changes.
        const CaseMaterialsAtOpen materials = document ? reconcileCaseMaterialsAtOpen(*document, services_->window())
                                                       : reconcileCaseMaterialsAtOpen(text, services_->window());
        if (materials.outcome == CaseMaterialsAtOpen::Declined) {
            if (error)
                *error = tr("Its cases have material values of their own, or regions whose values differ from their "
                            "material, and nothing was chosen for them, so it was not opened.");
            report(services_->statusLine(), kWarning,
                   tr("Not opened: ") + path + tr("; the material values that differ in it were not resolved."));
            return false;
        }
        // A text that parsed is read from its tree: it is not written out and parsed again.
        if (document) {
            savedResultsFromFileDocument(*document, saveComputedFsPreference());
            std::string().swap(text);
        }
        services_->resetToFreshProject();
        document_.setDocumentFilePath(path);
        if (document)
            document_.loadDocumentFromJson(*document);
        else
            document_.loadDocumentFromJsonString(text);
        document.reset();
        document_.setDocumentFilePath(QString());
        document_.setProjectPath(path);
        services_->updateWindowTitle();
        services_->clearResultRows();
        services_->pushWholeWindowStep(QStringLiteral("Open project"), before, true);
        // A result taken back from the file shows as the case's own: rows, summary, surface, tabs.
        services_->showOpenCaseResults();

        QString message = tr("Project loaded from ") + path;
        if (materials.outcome == CaseMaterialsAtOpen::Resolved)
            message += tr("; %1 material difference(s) resolved").arg(materials.resolvedCount);
        message += loadedResultsNote(document_.cases());
        const ProjectReadNotes &notes = document_.readNotes();
        message += notes.loadNotes;
        if (notes.thoroughDropped)
            message += tr(" Thorough search is no longer an option for the grid search; the grid is searched as set.");
        // What the reader or the material check could not settle is said, in the warning style.
        QStringList warnings;
        for (const QString &warning : {notes.versionWarning, notes.axesWarning, materials.failure}) {
            if (!warning.isEmpty())
                warnings << warning;
        }
        const QStringList changed = notes.sharedValuesChanged + notes.caseValuesChanged;
        if (!changed.isEmpty())
            warnings << tr("Values outside the range of their fields were changed: %1. Check them before running.")
                            .arg(changed.join(QStringLiteral("; ")));
        const QStringList renamed = document_.caseNamesMadeUnique();
        if (!renamed.isEmpty())
            warnings << tr("Case names the file repeats were made unique (two cases of one name would share their "
                           "results): %1.")
                            .arg(renamed.join(QStringLiteral(", ")));
        if (warnings.isEmpty())
            report(services_->statusLine(), kDone, message);
        else
            report(services_->statusLine(), kWarning, message + QLatin1Char('\n') + warnings.join(QLatin1Char('\n')));
        // The status bar shows the first line only, and the next message replaces it: values the
        // file held and the project no longer does are listed in a window that stays until closed.
        if (!changed.isEmpty()) {
            QStringList caseNames;
            for (const AnalysisCase &entry : document_.cases())
                caseNames << entry.name;
            ImportNotesWindow::open(tr("Values outside the range of their fields were changed when \"%1\" was "
                                       "opened. Check them before running.")
                                        .arg(QFileInfo(path).fileName()),
                                    changed, caseNames, services_->window());
        }
        return true;
    } catch (const std::exception &failure) {
        document_.setDocumentFilePath(QString());
        if (error)
            *error = QString::fromUtf8(failure.what());
        try {
            services_->applyWindowState(before);
        } catch (const std::exception &) {
            services_->resetToFreshProject();
        }
        return false;
    }
}

void ProjectFiles::onSaveProject() {
    saveProjectAsking(true);
}

void ProjectFiles::onSaveProjectQuick() {
    saveProjectAsking(false);
}

bool ProjectFiles::saveProjectAsking(bool saveAs) {
    // The file holds what the fields show: a typing is taken, or refused and its old value kept.
    services_->commitPendingEdits();
    const QString projectPath = document_.projectPath();
    if (!saveAs && !projectPath.isEmpty())
        return writeProjectToPath(projectPath);
    const QString suggested = suggestedProjectPath(projectPath, startFolder(kProjectKind, projectPath));
    const QString chosen = saveFileName(services_->window(), tr("Save Project As"), suggested, projectFileFilter(),
                                        QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return false;
    const QString path = projectSavePath(chosen);
    if (!confirmReplace(path) || !writeProjectToPath(path))
        return false;
    // Only a folder written to is offered again: one that refused the file would be offered to
    // every later dialog.
    rememberFolder(kProjectKind, path);
    return true;
}

bool ProjectFiles::confirmReplace(const QString &path) {
    if (!QFileInfo::exists(path))
        return true;
    QMessageBox box(QMessageBox::Warning, tr("Replace file"),
                    tr("\"%1\" already exists. Replace it?").arg(QFileInfo(path).fileName()),
                    QMessageBox::Yes | QMessageBox::No, services_->window());
    box.setObjectName(QStringLiteral("replaceFileBox"));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool ProjectFiles::writeProjectToPath(const QString &path) {
    try {
        tarvelo::writeProjectToPath(document_, path, saveComputedFsPreference());
    } catch (const std::exception &failure) {
        showBox(services_->window(), QMessageBox::Warning, QStringLiteral("saveFailedBox"), tr("Save Project Failed"),
                QStringLiteral("Could not save project:\n%1").arg(QString::fromUtf8(failure.what())));
        return false;
    }
    services_->updateWindowTitle();
    QString message = tr("Project saved to ") + path;
    // Said once: results left out of a file are the default, not a fault.
    const std::vector<AnalysisCase> &cases = document_.cases();
    if (!resultsNotStoredSaid_ && !saveComputedFsPreference() &&
        std::any_of(cases.begin(), cases.end(), [](const AnalysisCase &entry) { return entry.criticalFs; })) {
        resultsNotStoredSaid_ = true;
        message += tr(". The computed F.S. are not stored in the file (Preferences: \"Save computed F.S. in project "
                      "file\").");
    }
    report(services_->statusLine(), kDone, message);
    return true;
}

bool ProjectFiles::maybeSaveChanges(const QString &action) {
    // An edit still being typed is a change to ask about, and so is any change not recorded yet:
    // what is not a step would be lost without a question.
    services_->commitPendingEdits();
    document_.pushSnapshotIfChanged(QStringLiteral("Edit parameters"));
    if (!document_.isModified())
        return true;
    const QString projectPath = document_.projectPath();
    const QString name = projectPath.isEmpty() ? tr("untitled") : QFileInfo(projectPath).fileName();
    QMessageBox box(QMessageBox::Warning, tr("Unsaved changes"),
                    tr("Save the changes to \"%1\" before %2?").arg(name, action),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, services_->window());
    box.setObjectName(QStringLiteral("saveChangesBox"));
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Discard)->setText(tr("Don't Save"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return saveProjectAsking(false);
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

} // namespace tarvelo
