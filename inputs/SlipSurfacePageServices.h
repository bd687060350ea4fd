#pragma once
// What the Slip surface page asks of the window around it: icons, help topics, the Delete button
// that waits for a selected row, drawing the section again and recording an undo step.
#include <QIcon>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tarvelo {

class SlipSurfacePageServices {
public:
    virtual ~SlipSurfacePageServices() = default;

    // The window's icon of that name.
    virtual QIcon barIcon(const QString &name) const = 0;
    // Makes the label's text the body of help topic `id` and turns the label into its "(?)" link.
    virtual void helpTopic(QLabel *label, const QString &id, const QString &title) = 0;
    // Keeps the button disabled, with a tool tip that says why, until a row of the table is selected.
    virtual void greyUntilSelected(QTableWidget *table, QPushButton *button) = 0;
    // Pushes every input to the section.
    virtual void updateCanvasFromInputs() = 0;
    // Records the undo step stepName when the document differs from the last recorded state.
    virtual void pushSnapshotIfChanged(const QString &stepName) = 0;
};

} // namespace tarvelo
