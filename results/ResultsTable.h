#pragma once
// The window's results table: one row per method of each calculation, the form of its F.S. cells,
// the copy of the rows kept on the case that received them, the run's warnings shown beside it,
// and the tension-crack refusal. The frame builds the table widget and hands it over; everything
// the table does after a calculation happens here.
#include "document/ResultRows.h"
#include "runs/MethodNames.h"

#include "engine/core.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QTableWidget;
class QTableWidgetItem;
class QWidget;
class SlopeCanvas;

namespace tarvelo {

class FsColourDelegate;
class ProjectDocument;
class StatusLine;

// The F.S. cell of a number: the number with the decimals preference, the number itself as the
// user-role data, and red bold text below 1 (a NaN is not below 1). Owned by the caller.
QTableWidgetItem *makeFsCell(double fs);
// The F.S. a cell carries: nothing for a null item, no user-role data, a mark ("refused",
// "notapplicable") or data that is no number. Readers take this, never the text, which follows
// the decimals preference.
std::optional<double> fsNumberOf(const QTableWidgetItem *item);
// A cell as a case keeps it (null for a null item), and a new table cell from a kept one (an F.S.
// cell written with the decimals preference of now).
std::shared_ptr<const ResultItem> resultItemOf(const QTableWidgetItem *item);
QTableWidgetItem *tableItemOf(const ResultItem &item);

class ResultsTable : public QObject {
    Q_OBJECT

public:
    using MethodResults = std::vector<std::pair<slope_stability::Method, slope_stability::MethodResult>>;
    using Refusals = std::map<slope_stability::Method, MethodRefusal>;
    // Stamps case index with its result after its rows were stored; false when the result was not
    // kept (the inputs changed while the run ran).
    using CaseStamp = std::function<bool(int caseIndex)>;

    // Takes over table (four columns "Case", "Method", "FS", "Notes", made by the frame): the F.S.
    // column's colouring and the forgetting of the warnings when the table is emptied.
    ResultsTable(QTableWidget *table, ProjectDocument &document, QObject *parent = nullptr);
    ~ResultsTable() override;

    QTableWidget *table() const;

    // What the table reaches besides the document; each may be null (not there: not touched).
    void setCanvas(SlopeCanvas *canvas);
    void setStatusLine(StatusLine *statusLine);
    void setAnalysisWarningLabel(QLabel *label);
    // The frame's panel that holds the table (and the whole status line): shown while the table
    // holds rows, so that every method's F.S. of a run can be read, and out of the way otherwise.
    void setDetailsPanel(QWidget *panel);
    // Without a stamp of its own, the document stamps the case with no run-start print.
    void setCaseStamp(CaseStamp stamp);

    // One row per result (two for a corrected Janbu) headed by label; append adds below the rows
    // there are, else the rows replace them. The rows are kept on the case named label (the last
    // of that name), else on the open case, which is then stamped. refusals may be null.
    void populateResultsTable(const MethodResults &results, const QString &label, bool append,
                              const Refusals *refusals);
    // Every method refused for the tension crack message: their rows, the canvas's slice diagram
    // and F.S. label cleared, the open case's critical F.S. taken away, and the reason on the
    // status line.
    void showTensionCrackRefusal(const QString &label, const QString &message, bool append);
    // After the decimals or the F.S. criteria changed: every F.S. cell written again from its
    // number, and the colours repainted.
    void refreshFsDisplay();

    // While held, a fill leaves the columns' widths as they are (a run of many cases fills the table
    // once a case, and each fit measures every row); the release fits them once, as the last held
    // fill would have, when one was held back.
    void holdColumnFit(bool hold);
    // While held, rows kept on the open case leave it unstamped: the caller stamps it once its
    // F.S. is set, and a stamp before would only be written over.
    void holdOpenCaseStamp(bool hold) { openCaseStampHeld_ = hold; }

    // The run's warnings, and the block search's, shown in the warnings label.
    QStringList analysisWarningLines() const { return analysisWarningLines_; }
    void setAnalysisWarningLines(const QStringList &lines) { analysisWarningLines_ = lines; }
    QString blockSearchWarning() const { return blockSearchWarning_; }
    void setBlockSearchWarning(const QString &text) { blockSearchWarning_ = text; }
    // The warnings label shows both, one a line, and only when there is one.
    void refreshAnalysisWarnings();

Q_SIGNALS:
    // The table's rows or texts changed: the results summary is to be rebuilt.
    void resultsSummaryStale();

private:
    void onRowsRemoved();
    void refreshDetailsPanel();
    // The case that receives the rows of label; -1 for none.
    int receivingCase(const QString &label) const;
    bool polylineSurface() const;
    void fitColumns();
    // fitColumns now, or when a held fit is let go.
    void fitColumnsWhenFree();
    // The table's least height: the header and the rows of the first case shown.
    void fitHeightToRows();

    QPointer<QTableWidget> table_;
    QPointer<FsColourDelegate> fsDelegate_;
    bool columnFitHeld_ = false;
    bool columnFitPending_ = false;
    bool openCaseStampHeld_ = false;
    ProjectDocument &document_;
    QPointer<SlopeCanvas> canvas_;
    QPointer<StatusLine> statusLine_;
    QPointer<QLabel> analysisWarningLabel_;
    QPointer<QWidget> detailsPanel_;
    CaseStamp caseStamp_;
    QStringList analysisWarningLines_;
    QString blockSearchWarning_;
};

} // namespace tarvelo
