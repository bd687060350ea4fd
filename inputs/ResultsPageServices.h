#pragma once
// What the Results page asks of the window around it: icons, help topics and hint labels, and
// recording an undo step.
#include <QIcon>
#include <QString>

class QLabel;

namespace tarvelo {

class ResultsPageServices {
public:
    virtual ~ResultsPageServices() = default;

    // The window's icon of that name.
    virtual QIcon barIcon(const QString &name) const = 0;
    // Makes the label's text the body of help topic `id` and turns the label into its "(?)" link.
    virtual void helpTopic(QLabel *label, const QString &id, const QString &title) = 0;
    // The label shows or hides with the window's help-text setting.
    virtual void registerHint(QLabel *label) = 0;
    // Records the undo step stepName when the document differs from the last recorded state.
    virtual void pushSnapshotIfChanged(const QString &stepName) = 0;
};

} // namespace tarvelo
