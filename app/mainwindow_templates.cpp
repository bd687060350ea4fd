// The window's side of applying a generated section: resetting the window, putting the section
// into the document, bringing the views and cases in line, and the one undo step.
#include "app/MainWindow.h"
#include "app/ProjectFiles.h"

#include "app/HelpTopics.h"
#include "app/TmdBuilt.h"

#include "canvas/SlopeCanvas.h"
#include "descriptions/TmdTemplateFill.h"
#include "document/DocumentJson.h"
#include "document/GeneratedProject.h"
#include "engine/generated_section.h"
#include "inputs/GeometryEditShared.h"
#include "inputs/SectionEditor.h"
#include "runs/AnalysisRuns.h"
#include "templates/TemplateDialog.h"
#include "widgets/FirstPaletteColours.h"
#include "widgets/StatusLine.h"

#include <QLabel>
#include <QMessageBox>
#include <QTableWidget>

#include <exception>

// Replaces the whole project in a fixed order: keep the old state, reset, load the section, place
// the trial circle, make the cases, then compare with what was there. The end is either a full
// restore with no undo step or exactly one step for the whole window. A non-empty after takes over
// making the cases; without it the project gets the single "Case 1".
void MainWindow::applyGeneratedSection(const slope_stability::GeneratedSection &section, const QString &title,
                                       const std::function<void()> &after, bool paletteColours) {
    // Taken before the reset, because it serves both as the state the undo step returns to and as
    // what is put back when nothing changed.
    const tarvelo::WindowState before = captureWindowState();
    // The project as the modified flag weighs it, and the contours no text holds: a section
    // generated again as it stands (the same template and values) changes nothing, and keeps what
    // was computed and shown.
    const std::string projectBefore = tarvelo::savedContentKey(before.document->text());
    std::vector<std::vector<slope_stability::CentreGridFs>> contoursBefore;
    for (const tarvelo::AnalysisCase &entry : document_->cases())
        contoursBefore.push_back(entry.centreGridFs);
    const QString statusBefore = statusLine_ ? statusLine_->text() : QString();
    const QString statusStyleBefore = statusLine_ ? statusLine_->styleSheet() : QString();
    const Qt::TextFormat statusFormatBefore = statusLine_ ? statusLine_->textFormat() : Qt::PlainText;
    resetToFreshProject();

    tarvelo::loadGeneratedSection(document_->edit(), section,
                                  paletteColours ? tarvelo::firstPaletteColours() : QStringList());
    document_->notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials |
                             tarvelo::ProjectDocument::Water | tarvelo::ProjectDocument::Loads |
                             tarvelo::ProjectDocument::Reinforcement | tarvelo::ProjectDocument::ViewPrefs);
    // Works on the section now in the document, so it has to follow the load.
    parts_.analysisRuns->setTrialCircleForCurrentSection();
    parts_.sectionEditor->updateCanvasFromInputs();
    canvas_->zoomToExtent();

    if (after)
        after();
    else
        document_->startSingleCase(QStringLiteral("Case 1"));
    if (resultsTable)
        resultsTable->setRowCount(0);
    // Compared only now, with the circle and the cases in place, since projectBefore was the key
    // of a complete project.
    if (tarvelo::savedContentKey(document_->documentToJsonString(true)) == projectBefore) {
        applyWindowState(before);
        std::vector<tarvelo::AnalysisCase> &cases = document_->editCases();
        // Contours go back by case position, after the window state has been applied and before
        // the results are shown. Both sizes bound the loop: with three cases and two kept lists,
        // only cases 0 and 1 are filled.
        for (std::size_t k = 0; k < cases.size() && k < contoursBefore.size(); ++k)
            cases[k].centreGridFs = std::move(contoursBefore[k]);
        showOpenCaseResults();
        canvas_->zoomToExtent();
        if (statusLine_) {
            // Style and format go back before the text, so the old message is set under its own
            // format.
            statusLine_->setStyleSheet(statusStyleBefore);
            statusLine_->setTextFormat(statusFormatBefore);
            statusLine_->setText(statusBefore);
        }
        return;
    }
    pushWholeWindowStep(title.isEmpty() ? tr("New from Template") : title, before, false);

    const tarvelo::ProjectState &project = document_->state();
    geometry_edit::report(statusLine_, geometry_edit::kDone,
                          tarvelo::generatedSectionReport(title, static_cast<bool>(after),
                                                          static_cast<int>(project.points.size()),
                                                          static_cast<int>(project.regions.size()), descriptionSoilNote,
                                                          static_cast<int>(document_->cases().size()),
                                                          static_cast<int>(section.reinforcements.size())));
}

// Works in two modes. With both pointers null it runs the dialog for the user and applies the
// result; with both given it fills built from the description and leaves applying to the caller.
// With only one given it does nothing.
void MainWindow::onNewFromTemplate(const tarvelo::TmdDescription *description, TmdBuilt *built) {
    if (description || built) {
        if (!description || !built)
            return;
        // The dialog is prepared as the user would see it but never shown; the window is not
        // touched.
        tarvelo::TemplateDialog dialog(this);
        parts_.help->registerHint(dialog.jobNoteLabel());
        dialog.openJob(description->jobIndex, true);
        built->messages =
            tarvelo::fillTemplateFields(*description, [&dialog](const std::string &key) { return dialog.field(key); });
        // A field that could not be filled ends the job here, with the section and cases in built
        // left as they came.
        if (!built->messages.isEmpty())
            return;
        const auto water = dialog.bankWater();
        slope_stability::GeneratedSection section;
        try {
            section = dialog.build();
        } catch (const std::exception &error) {
            built->messages << QStringLiteral("Could not build that section: %1").arg(QString::fromUtf8(error.what()));
            return;
        }
        const tarvelo::TmdPlan plan = tarvelo::tmdCasePlan(*description, section, water);
        built->messages = tarvelo::tmdTemplateProblems(*description, section, plan);
        // Moved only after the plan and the checks have read it. Problems found by those checks do
        // not stop the handover, so built can hold a section and messages together.
        built->section = std::move(section);
        built->cases = plan.cases;
        return;
    }
    // Asked before the dialog opens; a refusal leaves the project as it is.
    if (!projectFiles_->maybeSaveChanges(tr("replacing the section with a template")))
        return;
    tarvelo::TemplateDialog dialog(this);
    parts_.help->registerHint(dialog.jobNoteLabel());
    if (dialog.exec() != QDialog::Accepted)
        return;
    slope_stability::GeneratedSection section;
    try {
        // Built into a local before the window is reset, so a build that throws costs the user
        // nothing but the message.
        section = dialog.build();
    } catch (const std::exception &error) {
        QMessageBox box(QMessageBox::Warning, tr("New from Template"),
                        QStringLiteral("Could not build that section:\n\n%1").arg(QString::fromUtf8(error.what())),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("templateBuildFailed"));
        box.exec();
        return;
    }
    // The empty title makes the undo step read "New from Template", and the empty callback leaves
    // the project with one case.
    applyGeneratedSection(section, QString(), {}, true);
}
