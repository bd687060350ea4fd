#pragma once
// The plain list of what a DXF import left to check: one row per note, copied whole on request.
// It is shown without blocking the window and deletes itself when closed.
#include <QDialog>
#include <QStringList>

class QListWidget;

namespace tarvelo {

class DxfNotesWindow : public QDialog {
    Q_OBJECT

public:
    DxfNotesWindow(const QStringList &notes, QWidget *parent);

    const QStringList &notes() const { return notes_; }
    // The notes, one a line, on the clipboard.
    void copyAll() const;

private:
    QStringList notes_;
};

} // namespace tarvelo
