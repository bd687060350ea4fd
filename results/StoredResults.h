#pragma once
// What the window shows of the cases' stored results, kept in step with the document: when a case
// loses its result its rows leave the results table (and, for the open case, its layers leave the
// section); a result whose inputs changed while its run went on is refused on the status line; and
// an edit that changes what the open case's result means voids what is shown of it.
#include <QObject>
#include <QPointer>
#include <QString>

#include <string>

class QTableWidget;
class SlopeCanvas;

namespace tarvelo {

class CaseServices;
class ProjectDocument;
class StatusLine;

class StoredResults : public QObject {
    Q_OBJECT

public:
    explicit StoredResults(ProjectDocument &document, QObject *parent = nullptr);
    ~StoredResults() override;

    // What the results reach besides the document; each may stay null (not there: not touched).
    void setResultsTable(QTableWidget *table);
    void setCanvas(SlopeCanvas *canvas);
    void setStatusLine(StatusLine *statusLine);
    void setCaseServices(CaseServices *services) { services_ = services; }

    // Stamps case index with its result at the end of a run that began with runStartPrint; when
    // the open case's inputs changed since, the result is dropped and the status line says so.
    // True when the result stays on the case.
    bool stampCaseResult(int index, const std::string &runStartPrint);
    // Voids the shown result and the open case's: the table is emptied, the result layers leave the
    // section, the open case loses its result (its print and stamp stay), the summary and the card
    // are made again, and message, when there is one, goes to the status line.
    void invalidateCachedResults(const QString &message);

    // The rows of every case that holds no result leave the table, as a dropped result's do: after
    // the records were replaced by a recorded state (undo, redo), rows of a run undone would
    // otherwise show, under their case's name, numbers that no case holds.
    void dropRowsWithoutResult();

    // The label of the rows a hand-moved circle leaves for the case named name.
    static QString movedCircleLabel(const QString &name);

private:
    void onCaseResultsDropped(int index, const QString &name);
    // Removes the table's rows of the case named name; the number removed.
    int removeCaseRows(const QString &name, bool open);
    void clearResultLayers();

    ProjectDocument &document_;
    QPointer<QTableWidget> table_;
    QPointer<SlopeCanvas> canvas_;
    QPointer<StatusLine> statusLine_;
    CaseServices *services_ = nullptr;
};

} // namespace tarvelo
