// The help links of the frame's own builders, the window title and the Preferences command.
#include "app/MainWindow.h"

#include "app/DisplayPreferences.h"
#include "app/HelpTopics.h"
#include "canvas/SlopeCanvas.h"
#include "widgets/PlainToolTip.h"
#include "widgets/PreferencesDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

void MainWindow::helpTopic(QLabel *label, const QString &id, const QString &title) {
    parts_.help->helpTopic(label, id, title);
}

void MainWindow::updateWindowTitle() {
    const QString projectPath = document_->projectPath();
    const QString name = projectPath.isEmpty() ? QStringLiteral("untitled") : QFileInfo(projectPath).fileName();
    const QString shown = document_->isModified() ? name + QLatin1Char('*') : name;
    setWindowTitle(QStringLiteral("Tarvelo2026 \u2014 %1").arg(shown));
    if (statusFileName) {
        // A file name is text, never markup.
        statusFileName->setTextFormat(Qt::PlainText);
        statusFileName->setText(shown);
        statusFileName->setToolTip(
            projectPath.isEmpty() ? QString() : tarvelo::plainToolTip(QDir::toNativeSeparators(projectPath)));
    }
}

void MainWindow::onPreferences() {
    // The preferences redraw and reword what the records hold: those are finished first.
    commitPendingEdits();
    tarvelo::PreferencesDialog dialog(this);
    // Apply, and Cancel after an Apply, announce a changed store.
    const auto applied = [this] {
        if (canvas_)
            tarvelo::applyDisplayPreferences(*canvas_);
        refreshFsDisplay();
    };
    connect(&dialog, &tarvelo::PreferencesDialog::applied, this, applied);
    if (dialog.exec() == QDialog::Accepted)
        applied();
}
