#include "document/ProjectSnapshotCommand.h"

#include "document/ProjectDocument.h"

namespace tarvelo {

ProjectSnapshotCommand::ProjectSnapshotCommand(ProjectDocument *document,
                                               std::shared_ptr<const DocumentSnapshot> before,
                                               std::shared_ptr<const DocumentSnapshot> after, const QString &name)
    : QUndoCommand(name), document_(document), before_(std::move(before)), after_(std::move(after)) {}

void ProjectSnapshotCommand::undo() {
    document_->applySnapshotForUndo(before_);
}

void ProjectSnapshotCommand::redo() {
    // The document already holds the new state when the step is pushed; reloading it then would
    // only refill the views under the cell being edited.
    if (firstRedo_) {
        firstRedo_ = false;
        return;
    }
    document_->applySnapshotForUndo(after_);
}

} // namespace tarvelo
