#pragma once
// The material library as a file of its own (the Materials page's Save and Load library): asks
// for the file, then writes the library to it or adds its materials to the library. Both report
// on the status line and leave the project's path and saved state alone; reading and writing the
// file are the document's.
#include <QObject>
#include <QString>

class QWidget;

namespace tarvelo {

class ProjectDocument;
class ProjectFiles;
class StatusLine;

// A child of the window; not a Q_OBJECT, so that its texts keep the window's translation context.
class MaterialLibraryCommands : public QObject {
public:
    MaterialLibraryCommands(ProjectDocument &document, ProjectFiles &files, StatusLine *statusLine, QWidget *window);

    void onSaveMaterialLibrary();
    void onLoadMaterialLibrary();

private:
    QString tr(const char *text) const;

    ProjectDocument &document_;
    ProjectFiles &files_;
    StatusLine *statusLine_;
    QWidget *window_; // parent of the file dialogs
};

} // namespace tarvelo
