#pragma once
#include <QString>
#include <QUndoCommand>

#include <string>

namespace tarvelo {

class ProjectDocument;

// One undo step: the whole document before and after an edit.
class ProjectSnapshotCommand : public QUndoCommand {
public:
    ProjectSnapshotCommand(ProjectDocument *document, std::string before, std::string after, const QString &name);

    void undo() override;
    void redo() override;

private:
    ProjectDocument *document_;
    std::string before_;
    std::string after_;
    bool firstRedo_ = true;
};

} // namespace tarvelo
