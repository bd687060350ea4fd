#pragma once
// What the Materials page asks of the window around it: the Geometry page's Regions table and
// list (a material is given to a region through the table's combos), drawing the section again,
// recording an undo step, the status line, icons, help topics, and the colour dialog.
#include "document/ProjectDocument.h"
#include "inputs/GeometryEditShared.h"

#include <QColor>
#include <QIcon>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tarvelo {

class MaterialsPageServices {
public:
    virtual ~MaterialsPageServices() = default;

    // The Geometry page's hidden Regions table: column 2 of each row holds the region's material
    // combo, which refreshRegionMaterialCombos builds.
    virtual QTableWidget *regionsTable() const = 0;
    // Rebuilds the Regions table (its combos included) and the regions list with the form.
    virtual void refreshRegionsTable() = 0;
    // Rebuilds the regions list and the region form only.
    virtual void refreshRegionsList() = 0;
    // The section changed: draw it again, dropping results that no longer match it.
    virtual void updateCanvasFromInputs() = 0;
    // The same, keeping the results: the change touched names or colours only.
    virtual void redrawKeepingResults() = 0;
    // Signals what an edit changed and records the undo step stepName when the document differs
    // from the last recorded state.
    virtual void commitEdit(ProjectDocument::Parts parts, const QString &stepName) = 0;
    virtual void reportStatus(StatusKind kind, const QString &text) = 0;
    // A message in the status line's own colour.
    virtual void reportPlainStatus(const QString &text) = 0;
    virtual void clearStatus() = 0;
    // The window's icon of that name.
    virtual QIcon barIcon(const QString &name) const = 0;
    // Turns the label into the "(?)" link of help topic id; its text becomes the topic's body.
    virtual void helpTopic(QLabel *label, const QString &id, const QString &title) = 0;
    // Keeps the button disabled while no row of the table is selected.
    virtual void greyUntilSelected(QTableWidget *table, QPushButton *button) = 0;
    // Asks the user for a colour, starting at initial; an invalid colour when the user cancels.
    virtual QColor chooseColour(const QColor &initial, const QString &title) = 0;
};

} // namespace tarvelo
