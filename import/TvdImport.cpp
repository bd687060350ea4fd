/*
 * Reads a Tarvelo 2.0 file chosen by the user, converts it to a section and passes it to the
 * shared import command as a project with one case. The file is read and checked in full before
 * the project is replaced, and the reasons for a refusal are shown through one warning box. The
 * notes on what came across changed or not at all are shown last, only after the replacement.
 */
#include "import/TvdImport.h"

#include "import/TvdImporter.h"
#include "import/TvdProject.h"
#include "widgets/FileDialogs.h"
#include "widgets/RecentFolders.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <exception>

namespace tarvelo {

namespace {

// Looks texts up in the MainWindow context without needing a QObject; translations filed under
// another context would not be found.
QString tr(const char *text) {
    return QCoreApplication::translate("MainWindow", text);
}

const QString kTvdKind = QStringLiteral("tvd");

} // namespace

void TvdImport::onImportTvd() {
    const QString path =
        openFileName(services_.window(), tr("Import Tarvelo 2.0 File"), startFolder(kTvdKind, services_.projectPath()),
                     tr("Tarvelo 2.0 data (*.tvd);;All Files (*)"));
    if (path.isEmpty())
        return;
    // Only a folder whose file was imported is offered again.
    if (importTvdFile(path))
        rememberFolder(kTvdKind, path);
}

void TvdImport::warn(const QString &text) {
    // The file's own lines are quoted in the refusals: shown as typed, never as markup.
    QMessageBox box(QMessageBox::Warning, tr("Import Tarvelo 2.0 Failed"), text, QMessageBox::Ok, services_.window());
    box.setObjectName(QStringLiteral("importTvdFailedBox"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool TvdImport::importTvdFile(const QString &path) {
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    TvdSection section;
    try {
        // The reader refuses a file by throwing. Nothing in the project has been changed at this
        // point, so returning is enough.
        section = tvdToSection(parseTvdFile(path.toStdString()));
    } catch (const std::exception &error) {
        warn(tr("Could not read this file:\n%1").arg(QString::fromUtf8(error.what())));
        return false;
    }
    // A file can be well formed and still give no region, which would leave an empty project.
    if (section.regions.empty()) {
        warn(tr("No soil layer could be made from the file's lines; nothing imported."));
        return false;
    }
    // This function and the next hold references to local variables, so they must be run before
    // this method returns. The section is merged into the JSON of the project the window has now.
    const auto firstProject = [this, &section] {
        return tvdSectionToProjectJson(services_.projectToJsonString(), section);
    };
    const auto importedCases = [this, &info] {
        AnalysisCase importCase;
        // Only the last suffix is removed: a file named slope.v2.tvd gives a case named slope.v2.
        importCase.name = info.completeBaseName();
        // Read from the window when the function is called, not when it is defined, so the case
        // holds the project as it stands at that moment.
        importCase.state = services_.projectToJsonString();
        importCase.checked = true;
        return std::vector<AnalysisCase>{importCase};
    };
    const ImportOutcome outcome = ImportFileCommand(services_).replaceProject(fileName, firstProject, importedCases,
                                                                              QStringLiteral("Import Tarvelo 2.0"));
    // The two tests are separate because the outcome can also say that nothing was replaced
    // without giving a failure. Then no warning is shown here and the result is still false.
    if (!outcome.failure.isEmpty())
        warn(outcome.failure);
    if (!outcome.replaced)
        return false;

    QStringList notes;
    for (const std::string &note : section.notes)
        notes << QString::fromStdString(note);
    services_.setStatus(QStringLiteral("color: #a60;"),
                        tr("Imported %1 region(s) and %2 material(s) from %3; %4 note(s) to read")
                            .arg(section.regions.size())
                            .arg(section.materials.size())
                            .arg(fileName)
                            .arg(notes.size()));
    services_.showImportNotes(tr("The Tarvelo 2.0 file was imported: its soil layers, materials, water, loads, crack "
                                 "and seismic coefficients. What did not come across, or came across changed, is "
                                 "below."),
                              notes, {});
    return true;
}

} // namespace tarvelo
