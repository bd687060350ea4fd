#pragma once
// The registry of coordinate tables: tables whose rows are numbers (x, y, ...) that are pasted
// from and copied to a spreadsheet, by Ctrl+V and Ctrl+C on the table or by Edit > Paste
// coordinates into the table that has the focus. Any page registers its tables here.
#include "inputs/GeometryPageServices.h"
#include "inputs/PastedRows.h"

#include <QAbstractItemView>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QDialog;

namespace tarvelo {

class ProjectDocument;

class CoordinateTables : public QObject {
    Q_OBJECT

public:
    // One registered table: how many numbers a row has, whether a paste may replace the rows, and
    // how rows are read from and written back into the document.
    struct XYTable {
        using Rows = std::vector<std::vector<double>>;
        XYTable(QAbstractItemView *table = nullptr, QString title = {}, int columns = 2, bool replaceAllowed = false,
                std::function<Rows()> getRows = {}, std::function<void(const Rows &, bool)> setRows = {},
                int firstColumn = 0)
            : table(table), title(std::move(title)), columns(columns), replaceAllowed(replaceAllowed),
              getRows(std::move(getRows)), setRows(std::move(setRows)), firstColumn(firstColumn) {}
        QPointer<QAbstractItemView> table; // a table widget, or a view over the records
        QString title;
        int columns = 2;
        bool replaceAllowed = false;
        std::function<Rows()> getRows;
        std::function<void(const Rows &, bool)> setRows; // (rows, append)
        int firstColumn = 0;      // the table column of a row's first number (the Points table's 0 is the id)
        QStringList columnTitles; // the numbers' titles where the table's columns do not show them one by one
    };

    // commit records a paste as one undo step of that name; report writes the status line;
    // dialogParent is where the paste preview opens.
    CoordinateTables(QWidget *dialogParent, std::function<void(const QString &stepName)> commit,
                     std::function<void(StatusKind, const QString &)> report, QObject *parent = nullptr);
    ~CoordinateTables() override;
    // The document the rows go into: a paste is then one step of the document, and a paste that
    // leaves the rows as they were (the same rows replacing them) changes nothing and says nothing.
    void setDocument(ProjectDocument *document) { document_ = document; }

    // From now on the table's Copy and Paste keys act on its rows, before any window action with
    // the same keys.
    void add(const XYTable &table);
    const std::vector<XYTable> &tables() const { return tables_; }
    const XYTable *xyTableFor(const QObject *object) const;

    // The paste preview: what was read, the lines left out, and the rows with more numbers than
    // the table takes, marked and left out unless the user ticks them.
    QDialog *buildPasteDialog(const XYTable &table, const ParsedRows &parsed);
    // Reads the clipboard into the table's rows after the preview is accepted.
    void pasteIntoTable(const XYTable &table);
    // The selected rows (or all) to the clipboard as tab-separated text.
    void copyTableRows(const XYTable &table);
    // Finishes the edit still being typed in the window and records it as a step (the window's
    // commitPendingEdits): a cell's editor open in the table pasted into is finished first.
    void setPendingEditsCommit(std::function<void()> commit) { commitPendingEdits_ = std::move(commit); }

public Q_SLOTS:
    // Edit > Paste coordinates: into the registered table that has the focus.
    void onPasteCoordinates();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> dialogParent_;
    ProjectDocument *document_ = nullptr;
    std::function<void(const QString &)> commit_;
    std::function<void(StatusKind, const QString &)> report_;
    std::vector<XYTable> tables_;
    std::function<void()> commitPendingEdits_;
};

} // namespace tarvelo
