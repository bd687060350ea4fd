#pragma once
// The grouped "Import notes" window of the legacy and GeoStudio imports: one row per group of
// notes, the chosen row's notes word for word below, "Copy all" and "Close". Non-modal, deleted
// when closed; a fresh project closes it by its object name.
#include "import/ImportNotes.h"

#include <QDialog>

#include <vector>

class QPlainTextEdit;
class QTableWidget;

namespace tarvelo {

class ImportNotesWindow : public QDialog {
    Q_OBJECT

public:
    ImportNotesWindow(const QString &heading, const QStringList &notes, const QStringList &analysisNames,
                      QWidget *parent);

    // Opens a new window (earlier ones stay) over parent's window and returns at once.
    static ImportNotesWindow *open(const QString &heading, const QStringList &notes, const QStringList &analysisNames,
                                   QWidget *parent);

    const std::vector<ImportNoteGroup> &groups() const { return groups_; }

private:
    void showGroup(int row);

    std::vector<ImportNoteGroup> groups_;
    QStringList notes_;
    QTableWidget *table_ = nullptr;
    QPlainTextEdit *full_ = nullptr;
};

} // namespace tarvelo
