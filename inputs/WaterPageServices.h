#pragma once
// What the Water page asks of the window around it: drawing the section again, the section
// editor's water-table and crack-line tools, recording an undo step, the status line, the icons,
// the help links and the Delete button rule of the input tables.
#include "document/ProjectDocument.h"
#include "inputs/GeometryEditShared.h"

#include <QIcon>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tarvelo {

class WaterPageServices {
public:
    virtual ~WaterPageServices() = default;

    // The inputs changed: draw the section again, dropping results that no longer match them.
    virtual void updateCanvasFromInputs() = 0;
    // The section editor's tools for the water table and the crack line.
    virtual void onDrawWaterTableClicked() = 0;
    virtual void onDrawTensionCrackClicked() = 0;
    virtual void onFinishTensionCrack() = 0;
    virtual void onCancelDrawTensionCrack() = 0;
    virtual bool drawingCrackLine() const = 0;
    // Signals what an edit of the page changed and records the undo step stepName when the
    // document differs from the last recorded state.
    virtual void commitEdit(ProjectDocument::Parts parts, const QString &stepName) = 0;
    virtual void reportStatus(StatusKind kind, const QString &text) = 0;
    virtual void clearStatus() = 0;
    // The window's icon of that name.
    virtual QIcon barIcon(const QString &name) const = 0;
    // The label's text becomes help topic id and the label its "(?)" link.
    virtual void helpTopic(QLabel *label, const QString &id, const QString &title) = 0;
    // The button stays disabled until a row of the table is selected.
    virtual void greyUntilSelected(QTableWidget *table, QPushButton *deleteButton) = 0;
};

} // namespace tarvelo
