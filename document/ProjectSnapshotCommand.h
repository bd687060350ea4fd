#pragma once
#include "document/DocumentSnapshot.h"

#include <QString>
#include <QUndoCommand>

#include <memory>
#include <string>

namespace tarvelo {

class ProjectDocument;

// One undo step: the whole document before and after an edit, as recorded states shared with the
// neighbouring steps and the document, never copied: a step's "after" is the next step's "before".
// A state recorded from the records is written only when an undo or redo goes to it, or when
// something reads it.
class ProjectSnapshotCommand : public QUndoCommand, public RecordedStateStep {
public:
    ProjectSnapshotCommand(ProjectDocument *document, std::shared_ptr<const DocumentSnapshot> before,
                           std::shared_ptr<const DocumentSnapshot> after, const QString &name);

    void undo() override;
    void redo() override;

    const std::shared_ptr<const DocumentSnapshot> &before() const { return before_; }
    const std::shared_ptr<const DocumentSnapshot> &after() const { return after_; }
    void setStateBefore(std::shared_ptr<const DocumentSnapshot> state) override { before_ = std::move(state); }
    void setStateAfter(std::shared_ptr<const DocumentSnapshot> state) override { after_ = std::move(state); }

private:
    ProjectDocument *document_;
    std::shared_ptr<const DocumentSnapshot> before_;
    std::shared_ptr<const DocumentSnapshot> after_;
    bool firstRedo_ = true;
};

} // namespace tarvelo
