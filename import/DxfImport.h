#pragma once
// The DXF commands of the window: File > Import > DXF... (the drawing's lines become points and
// soil regions of the open section, named by drawing layer) and Draw > Split region by DXF line...
// (one layer's line, chosen in a dialog, handed to the section editor to be placed).
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tarvelo {

class DxfNotesWindow;
class ProjectDocument;
class SectionEditor;
class StatusLine;

class DxfImport : public QObject {
    Q_OBJECT

public:
    // window: the parent of the dialogs, message boxes and notes windows.
    DxfImport(ProjectDocument *document, SectionEditor *editor, StatusLine *statusLine, QWidget *window);

    // When set, the commands take the file's path from it instead of asking with a file dialog.
    void setFileNameSource(std::function<QString()> source) { fileNameSource_ = std::move(source); }
    const std::function<QString()> &fileNameSource() const { return fileNameSource_; }
    // Finishes the edit still being typed in the window and records it as a step (the window's
    // commitPendingEdits); called before the command reads the document.
    void setPendingEditsCommit(std::function<void()> commit) { commitPendingEdits_ = std::move(commit); }

    // Adds the drawing's lines to the section, as one undo step "Import DXF" (and a second one
    // when the drawing layers give soils).
    void onImportDxf();
    // Opens the notes window, non-modally, and returns it.
    DxfNotesWindow *showDxfImportNotes(const QStringList &notes);
    // Asks for a drawing and a layer of it, and starts placing that layer's line on the section.
    void onSplitByDxfLine();

private:
    QString askFile(const QString &title, const QString &filter);

    ProjectDocument *document_;
    SectionEditor *editor_;
    StatusLine *statusLine_;
    QPointer<QWidget> window_;
    std::function<QString()> fileNameSource_;
    std::function<void()> commitPendingEdits_;
};

} // namespace tarvelo
