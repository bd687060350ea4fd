#pragma once
// What the Reinforce page asks of the window around it: the canvas drawn again, the section
// editor's tool that picks an element's two ends, recording an undo step, the status line, the
// icons, the help links and the buttons that wait for a picked row.
#include "document/ProjectDocument.h"
#include "inputs/GeometryEditShared.h"

#include <QIcon>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tarvelo {

class ReinforcePageServices {
public:
    virtual ~ReinforcePageServices() = default;

    // The inputs changed: draw them again, dropping results that no longer match them.
    virtual void updateCanvasFromInputs() = 0;
    // The same, keeping the results: only what is picked changed.
    virtual void redrawKeepingResults() = 0;
    // Starts picking an element's two ends on the section: target is the element whose ends they
    // replace, -1 for a new element.
    virtual void startReinforcementDrawing(int target) = 0;
    virtual void cancelReinforcementDrawing() = 0;
    // Signals what an edit of the page changed and records the undo step stepName when the
    // document differs from the last recorded state.
    virtual void commitEdit(ProjectDocument::Parts parts, const QString &stepName) = 0;
    virtual void reportStatus(StatusKind kind, const QString &text) = 0;
    virtual QIcon barIcon(const QString &name) const = 0;
    // The button stays disabled while no row of the table is picked; enabledTip is its tool tip
    // once one is (empty: the Delete button's).
    virtual void greyUntilSelected(QTableWidget *table, QPushButton *button, const QString &enabledTip) = 0;
    // The label's text becomes the body of help topic id and the label its "(?)" link.
    virtual void helpTopic(QLabel *label, const QString &id, const QString &title) = 0;
};

} // namespace tarvelo
