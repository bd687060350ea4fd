#pragma once
// A whole-window undo state: the document and the value of every input widget, with the
// project's file and saved key. Operations that replace the whole project (a new project,
// opening, imports, a generated section) record one before they start, so that their undo step
// brings back the window as it was, file name and saved state included.
#include "document/DocumentSnapshot.h"

#include <QPointer>
#include <QString>
#include <QUndoCommand>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvelo {

// The value of one input widget: a number (spin boxes, check boxes as 0 or 1, combo box index)
// or a text (free line edits).
struct WindowField {
    QPointer<QWidget> widget; // null once the widget is gone
    double number = 0.0;
    QString text;
};

struct WindowState {
    // Written when first read: most whole-window steps are never undone.
    std::shared_ptr<const DocumentSnapshot> document =
        std::make_shared<const DocumentSnapshot>(std::shared_ptr<const std::string>());
    std::vector<WindowField> fields;
    QString projectPath;
    SavedKey savedKey;
};

// Every spin box, check box, combo box and free line edit below root, in child order (hidden
// widgets and those of other pages included). A line edit inside a spin box or a combo box is
// its owner's, and not recorded.
std::vector<WindowField> recordWindowFields(QWidget *root);
// Sets each recorded widget that still exists with its signals blocked, so that no handler runs;
// a combo box index beyond its present items is left alone.
void restoreWindowFields(const std::vector<WindowField> &fields);

// The one undo step of an operation that replaced the whole project: undo puts the state before
// back, redo the state after. The window already shows the state after when the step is pushed.
class WindowStateCommand : public QUndoCommand, public RecordedStateStep {
public:
    using Apply = std::function<void(const WindowState &)>;
    WindowStateCommand(Apply apply, WindowState before, WindowState after, const QString &name);

    void undo() override;
    void redo() override;
    // The document of an end moves on; the fields, the file and the saved key stay the end's.
    void setStateBefore(std::shared_ptr<const DocumentSnapshot> state) override { before_.document = std::move(state); }
    void setStateAfter(std::shared_ptr<const DocumentSnapshot> state) override { after_.document = std::move(state); }

private:
    Apply apply_;
    WindowState before_;
    WindowState after_;
    bool skipRedo_ = true;
};

} // namespace tarvelo
