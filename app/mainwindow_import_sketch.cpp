// The window's side of New from dimensions: the dialog (import/SketchImportDialog) does the work;
// the window asks to save, names the drawing behind the section and applies what was built.
#include "app/MainWindow.h"
#include "app/ProjectFiles.h"

#include "import/SketchImportDialog.h"

#include <QFileInfo>

void MainWindow::onNewFromDimensions() {
    if (!projectFiles_->maybeSaveChanges(QStringLiteral("replacing the section with one from dimensions")))
        return;
    SketchImportDialog dialog(this);
    const QString drawing = document_->state().background.file;
    if (!drawing.isEmpty())
        dialog.setSourceName(QFileInfo(drawing).fileName());
    if (dialog.exec() != QDialog::Accepted || !dialog.sectionResult().ok)
        return;
    applyGeneratedSection(dialog.sectionResult().section, QStringLiteral("New from dimensions"), {}, false);
}
