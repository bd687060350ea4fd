/*
 * Turns a chosen .gsz file into the open project, and keeps the search page's note on imported
 * settings up to date. An import parses the file to a model, converts the model to cases, adds the
 * import record to them, replaces the project through ImportFileCommand and then reports status
 * and notes. A parse error, a conversion error or a result without cases ends in a message box
 * before the replacement is tried. GszSearchNote works apart from this: it compares the import
 * settings held in the document state with the current search records whenever the analysis
 * settings change.
 */
#include "gsz/GszImport.h"

#include "document/ProjectDocument.h"
#include "gsz/GszImporter.h"
#include "gsz/GszProject.h"
#include "inputs/SearchPage.h"
#include "widgets/FileDialogs.h"
#include "widgets/RecentFolders.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>

#include <exception>

namespace tarvelo {

namespace {

// GszImport is not a QObject and has no tr() of its own. The context must match the one the
// translations are filed under, or the texts appear untranslated.
QString tr(const char *text) {
    return QCoreApplication::translate("MainWindow", text);
}

// Reading the start folder and remembering it must use the same key, or the remembered folder is
// not found again.
const QString kGszKind = QStringLiteral("gsz-import");

QStringList toQStrings(const std::vector<std::string> &texts) {
    QStringList list;
    for (const std::string &text : texts)
        list << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return list;
}

} // namespace

void GszImport::onImportGsz() {
    const QString path =
        openFileName(services_.window(), tr("Import GeoStudio File"), startFolder(kGszKind, services_.projectPath()),
                     tr("GeoStudio 2012 / 2018 / 2023 Files (*.gsz);;All Files (*)"));
    if (path.isEmpty())
        return;
    // Only a folder whose file was imported is offered again.
    if (importGszFile(path))
        rememberFolder(kGszKind, path);
}

void GszImport::warn(const QString &text) {
    // The file's names are quoted in the messages: shown as typed, never as markup.
    QMessageBox box(QMessageBox::Warning, tr("Import GeoStudio Failed"), text, QMessageBox::Ok, services_.window());
    box.setObjectName(QStringLiteral("importGszFailedBox"));
    box.setTextFormat(Qt::PlainText);
    // Blocks until the box is dismissed, so importGszFile goes on only after the user has answered
    // the message.
    box.exec();
}

// Everything up to replaceProject works on local values, so an early return leaves the open
// project as it was. False also covers a file that was read but gave no case, and a replacement
// that did not take place.
bool GszImport::importGszFile(const QString &path) {
    const QString fileName = QFileInfo(path).fileName();

    GszModel model;
    try {
        model = parseGszFile(path.toUtf8().toStdString());
    } catch (const std::exception &error) {
        warn(tr("Could not read this file:\n%1").arg(QString::fromUtf8(error.what())));
        return false;
    }

    std::vector<GszProjectCase> cases;
    std::vector<GszRefusedCase> refusedCases;
    // The notes of the file: the model's, then those of the analyses that gave no case.
    std::vector<std::string> fileNotes = model.notes;
    try {
        cases = gszToProjectCases(model, &refusedCases);
        for (const GszRefusedCase &refused : refusedCases)
            fileNotes.push_back(refused.note);
        // Has to come after the loop above: the notes are written into each case's record, and
        // those of the refused analyses belong there too. A throw may leave some cases rewritten,
        // but they are dropped with the return below.
        attachImportSource(cases, fileName.toUtf8().toStdString(), fileNotes);
    } catch (const std::exception &error) {
        warn(tr("The file was read, but could not be converted:\n%1").arg(QString::fromUtf8(error.what())));
        return false;
    }
    // Joins the refusals of the reader and of the conversion. Those of the conversion are already
    // counted in model.analyses, so inFile adds just the reader's: 4 analyses read, 1 refused by
    // the reader and 1 by the conversion give 2 refused and 5 in the file.
    std::vector<std::string> refused = model.refusedAnalyses;
    for (const GszRefusedCase &r : refusedCases)
        refused.push_back(r.name);
    // Every analysis the file holds: those read, of any kind, and the SLOPE/W ones refused before.
    const std::size_t inFile = model.analyses.size() + model.refusedAnalyses.size();

    const QStringList modelNotes = toQStrings(fileNotes);
    if (cases.empty()) {
        // Say why there is nothing: SLOPE/W analyses refused, or only analyses of other kinds.
        QString text = refused.empty()
                           ? tr("No analysis of this file was imported. Analyses of other GeoStudio types (SEEP/W, "
                                "SIGMA/W and so on) are not imported.")
                           : tr("No analysis of this file was imported: its %1 SLOPE/W analysis/analyses could not "
                                "be, for the reasons below.")
                                 .arg(refused.size());
        // With no case made, whatever exceeds the refused ones is of another kind: 3 in the file
        // and 2 refused leave 1, so the sentence is added.
        if (!refused.empty() && inFile > refused.size())
            text += QLatin1Char(' ') + tr("Analyses of other GeoStudio types (SEEP/W, SIGMA/W and so on) are not "
                                          "imported.");
        for (const QString &note : modelNotes)
            text += QStringLiteral("\n\n") + note;
        QMessageBox box(QMessageBox::Information, tr("Import GeoStudio"), text, QMessageBox::Ok, services_.window());
        box.setObjectName(QStringLiteral("importGszNothingBox"));
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return false;
    }

    const QString countText = QString::fromStdString(gszImportCount(cases.size(), inFile, refused));

    // The file's notes first, then each case's own under its name.
    QStringList notes = modelNotes;
    QStringList names;
    for (const GszProjectCase &c : cases) {
        const QString name = QString::fromUtf8(c.name.data(), static_cast<qsizetype>(c.name.size()));
        // One name per case in the order of cases, because importedCases below pairs the two lists
        // by index.
        names << name;
        for (const QString &note : toQStrings(c.notes))
            notes << QStringLiteral("%1: %2").arg(name, note);
    }

    // Both lambdas refer to locals of this function and must not be kept beyond it. front() is
    // valid because an empty list has returned above.
    const auto firstProject = [&cases] { return cases.front().projectJson; };
    const auto importedCases = [&cases, &names] {
        std::vector<AnalysisCase> imported;
        imported.reserve(cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            AnalysisCase c;
            c.name = names[static_cast<qsizetype>(i)];
            c.state = cases[i].projectJson;
            c.checked = true;
            imported.push_back(std::move(c));
        }
        return imported;
    };
    const ImportOutcome outcome =
        ImportFileCommand(services_).replaceProject(fileName, firstProject, importedCases, tr("Import GeoStudio"));
    // The failure text and the replaced flag are tested apart: a failure is shown, but only a
    // project that was not replaced ends the import here.
    if (!outcome.failure.isEmpty())
        warn(outcome.failure);
    if (!outcome.replaced)
        return false;

    // Counts the file's notes and the cases' together: 2 of the file and 3 of cases read "; 5
    // thing(s) need checking". Without notes the suffix is empty and the status is green instead
    // of amber.
    const QString checking =
        notes.isEmpty() ? QString() : QStringLiteral("; %1 thing(s) need checking").arg(notes.size());
    services_.setStatus(notes.isEmpty() ? QStringLiteral("color: #060;") : QStringLiteral("color: #a60;"),
                        QStringLiteral("Imported %1 from %2%3").arg(countText, fileName, checking));
    if (!notes.isEmpty()) {
        services_.showImportNotes(QStringLiteral("The file was imported, but %1 thing(s) did not come across exactly. "
                                                 "Until each is dealt with, this model may not give the same factor "
                                                 "of safety GeoStudio does.")
                                      .arg(notes.size()),
                                  notes, names);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The from-file search note

GszSearchNote::GszSearchNote(ProjectDocument &document, SearchPage *page, QObject *parent)
    : QObject(parent), document_(document), page_(page) {
    // Every edit of the search settings is recorded as a change of the analysis settings, and a
    // load, an undo and a case switch replace them: the note follows the records alone.
    connect(&document_, &ProjectDocument::analysisSettingsChanged, this, &GszSearchNote::refreshFromGszNote);
    // The signal reports later changes only, so the note for the state already loaded is worked
    // out here.
    refreshFromGszNote();
}

QStringList GszSearchNote::fromGszSettings() const {
    const ProjectState &state = document_.state();
    const std::string &stored = state.importSource.settings;
    if (stored.empty())
        return {};
    // The last argument makes malformed text give a discarded value instead of an exception. That
    // value is not an object, so the next test turns it into an empty list.
    const nlohmann::json settings = nlohmann::json::parse(stored, nullptr, false);
    if (!settings.is_object() || settings.empty())
        return {};
    const SlipFilters &filters = state.analysis.filters;
    // Filled from the document's records rather than the page's widgets, so the answer does not
    // depend on whether the page exists.
    GszShownSearch shown;
    shown.minArea = filters.minSlidingArea;
    shown.minDepth = filters.minSlidingDepth;
    shown.slipLimitsTicked = filters.limitsEnabled;
    shown.leftLimit = filters.limitLeft;
    shown.rightLimit = filters.limitRight;
    shown.polygonTicked = state.analysis.search.gridPolygonEnabled;
    return toQStrings(gszFromFileItems(settings, shown));
}

void GszSearchNote::refreshFromGszNote() {
    // The pointer turns null when the page is destroyed, so a change signalled after that ends
    // here.
    if (!page_)
        return;
    const QStringList items = fromGszSettings();
    std::vector<std::string> texts;
    for (const QString &item : items)
        texts.push_back(item.toStdString());
    // Called for an empty list as well: the text is then empty, which lets the page drop a note
    // that no longer applies.
    page_->showImportedSettingsNote(QString::fromStdString(gszFromFileNote(texts)));
}

} // namespace tarvelo
