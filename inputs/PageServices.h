#pragma once
// What every input step page may ask of the window around it: drawing the section again,
// recording an undo step, the status line, the icons, the help links and the buttons that wait
// for a selected row. Each page's services add what only that page asks.
#include "document/ProjectDocument.h"
#include "inputs/GeometryEditShared.h"

#include <QIcon>
#include <QString>

class QAbstractItemView;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tarvelo {

class PageServices {
public:
    virtual ~PageServices() = default;

    // The inputs changed: draw the section again, dropping results that no longer match them.
    virtual void updateCanvasFromInputs() = 0;
    // The same, keeping the results: the change renamed, recoloured or picked things only.
    virtual void redrawKeepingResults() = 0;
    // Signals what an edit of the page changed and records the undo step stepName when the
    // document differs from the last recorded state.
    virtual void commitEdit(ProjectDocument::Parts parts, const QString &stepName) = 0;
    // Records the undo step stepName when the document differs from the last recorded state,
    // signalling nothing.
    virtual void pushSnapshotIfChanged(const QString &stepName) = 0;
    virtual void reportStatus(StatusKind kind, const QString &text) = 0;
    virtual void clearStatus() = 0;
    // The window's icon of that name.
    virtual QIcon barIcon(const QString &name) const = 0;
    // Makes the label's text the body of help topic `id` and turns the label into its "(?)" link.
    virtual void helpTopic(QLabel *label, const QString &id, const QString &title) = 0;
    // Keeps the button disabled, with a tool tip that says why, until a row of the table is
    // selected; enabledTip is its tool tip once one is (empty: the Delete button's).
    virtual void greyUntilSelected(QAbstractItemView *table, QPushButton *button, const QString &enabledTip) = 0;
    void greyUntilSelected(QAbstractItemView *table, QPushButton *button) {
        greyUntilSelected(table, button, QString());
    }
};

} // namespace tarvelo
