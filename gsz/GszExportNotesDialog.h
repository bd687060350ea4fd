#pragma once
// The "Export notes" window of a GeoStudio 2012 export: one row per note (what, where, the cases,
// the effect on the F.S.), "Copy all" and "Close". Non-modal and deleted when closed; each export
// with notes opens its own, and neither a new project nor an import closes it.
#include <QDialog>
#include <QStringList>

#include <vector>

namespace tarvelo {

struct GszExportNote;

class GszExportNotesDialog : public QDialog {
    Q_OBJECT

public:
    // message heads the window (the export's status text or its warning); caseCount is the number
    // of cases the project has now, for the "all" of a note that names every one.
    GszExportNotesDialog(const QString &message, const std::vector<GszExportNote> &notes, int caseCount,
                         QWidget *parent);

    // Opens a new window and returns at once, with the focus on "Close".
    static GszExportNotesDialog *open(const QString &message, const std::vector<GszExportNote> &notes, int caseCount,
                                      QWidget *parent);

    // The lines "Copy all" puts on the clipboard, one per row.
    const QStringList &copyLines() const { return copyLines_; }

private:
    QStringList copyLines_;
};

} // namespace tarvelo
