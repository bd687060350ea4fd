#pragma once
// What the Loads page asks of the window around it: drawing the inputs again, drawing a live load
// on the section (the section editor's tool), recording an undo step, the status line, the icons,
// the help links and the Delete button's rule.
#include "document/ProjectDocument.h"
#include "inputs/GeometryEditShared.h"

#include <QIcon>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tarvelo {

class LoadsPageServices {
public:
    virtual ~LoadsPageServices() = default;

    // The inputs changed: draw them again, dropping results that no longer match them.
    virtual void updateCanvasFromInputs() = 0;
    // Starts drawing a live load by two clicks on the section.
    virtual void onDrawLiveLoadClicked() = 0;
    // Signals what an edit of the page changed and records the undo step stepName when the
    // document differs from the last recorded state.
    virtual void commitEdit(ProjectDocument::Parts parts, const QString &stepName) = 0;
    virtual void reportStatus(StatusKind kind, const QString &text) = 0;
    virtual void clearStatus() = 0;
    // The window's icon of that name.
    virtual QIcon barIcon(const QString &name) const = 0;
    // The label's text becomes the body of help topic id, and the label its "(?)" link.
    virtual void helpTopic(QLabel *label, const QString &id, const QString &title) = 0;
    // The button stays disabled until a row of the table is selected.
    virtual void greyUntilSelected(QTableWidget *table, QPushButton *deleteButton) = 0;
};

} // namespace tarvelo
