/*
 * Replaces the window's project with an imported one, and puts the old one back if the new text
 * will not load. The save question comes before anything is touched, and the old state is captured
 * before the reset wipes it. The cases, the path and the undo step follow only after a successful
 * load.
 */
#include "document/ImportFileCommand.h"

#include <QCoreApplication>

#include <exception>

namespace tarvelo {

namespace {

QString tr(const char *text) {
    return QCoreApplication::translate("MainWindow", text);
}

} // namespace

ImportOutcome ImportFileCommand::replaceProject(const QString &fileName,
                                                const std::function<std::string()> &firstProject,
                                                const std::function<std::vector<AnalysisCase>()> &cases,
                                                const QString &stepName) {
    ImportOutcome outcome;
    if (!services_.maybeSaveChanges(tr("importing \"%1\"").arg(fileName)))
        return outcome;
    services_.captureStateBefore();
    try {
        services_.resetToFreshProject();
        const std::string project = firstProject();
        // firstProject has run with the flag still off. The catch block clears it whichever call
        // threw, so a failed load cannot leave edits ignored.
        services_.setLoading(true);
        services_.loadProjectFromJsonString(project);
        services_.setLoading(false);
    } catch (const std::exception &error) {
        services_.setLoading(false);
        QString restoreFailure;
        // A second failure is caught here so that the canvas is still redrawn and the caller still
        // gets a sentence naming both errors.
        try {
            services_.restoreStateBefore();
        } catch (const std::exception &restore) {
            restoreFailure = QString::fromUtf8(restore.what());
        } catch (...) {
            restoreFailure = tr("unknown error");
        }
        services_.updateCanvasFromInputs();
        // When the restore failed too, saying the model was restored would be false.
        const QString tail = restoreFailure.isEmpty()
                                 ? tr("\n\nYour previous model has been restored.")
                                 : tr("\n\nThe document could NOT be restored either (%1). Save nothing from this "
                                      "window; reopen your file.")
                                       .arg(restoreFailure);
        outcome.failure = tr("The converted model would not load:\n%1").arg(QString::fromUtf8(error.what())) + tail;
        return outcome;
    }

    services_.replaceCases(cases());
    services_.refreshCaseList();
    services_.updateCanvasFromInputs();
    services_.zoomToExtent();
    services_.clearProjectPath();
    // Pushed once the cases and path are the import's; undoing it leads back to the state captured
    // before the reset.
    services_.pushWholeWindowStep(stepName);
    outcome.replaced = true;
    return outcome;
}

} // namespace tarvelo
