#pragma once
// The Report Contents dialog: which sections the case report prints and for which cases. A
// section with nothing to print in the chosen cases is shown disabled with a note, so the user
// sees which ticks would print nothing; applying the dialog is one undo step of the project.
#include "document/ReportContents.h"

#include <QObject>

#include <vector>

class QDialog;
class QWidget;
class SlopeCanvas;

namespace tarvelo {

class ProjectDocument;

class ReportContentsEditor : public QObject {
    Q_OBJECT

public:
    // dialogParent parents the dialog and owns this; canvas may be null (then no case has a contour).
    ReportContentsEditor(ProjectDocument &document, SlopeCanvas *canvas, QWidget *dialogParent);

    // The dialog set from the project's record, its notes refreshed once; owned by the caller.
    QDialog *buildReportContentsDialog();
    // The dialog's choices into the project's record; one undo step "Report Contents" when they
    // changed. A disabled box leaves its section's flag as stored.
    void applyReportContentsDialog(QDialog *dialog);
    // Whether the section would print anything for at least one of the cases.
    bool reportSectionHasContent(ReportContents::Section section, const std::vector<int> &cases);

private:
    void refreshNotes(QDialog *dialog);

    ProjectDocument &document_;
    SlopeCanvas *canvas_;
    QWidget *dialogParent_;
};

} // namespace tarvelo
