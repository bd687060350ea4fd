#pragma once
#include <QString>
#include <QUndoCommand>

#include <memory>
#include <string>

namespace tarvelo {

class ProjectDocument;

// One undo step: the whole document before and after an edit. The texts are shared with the
// neighbouring steps and the document, never copied: a step's "after" is the next step's "before".
class ProjectSnapshotCommand : public QUndoCommand {
public:
    ProjectSnapshotCommand(ProjectDocument *document, std::shared_ptr<const std::string> before,
                           std::shared_ptr<const std::string> after, const QString &name);

    void undo() override;
    void redo() override;

private:
    ProjectDocument *document_;
    std::shared_ptr<const std::string> before_;
    std::shared_ptr<const std::string> after_;
    bool firstRedo_ = true;
};

} // namespace tarvelo
