#pragma once
// The windows of the two computation tables (the Simplified Bishop table of the trial circle and
// the audit of the converged Spencer / Morgenstern-Price state), the command that opens the one
// chosen on the Results page, and what a change of that choice does. Each window is a snapshot of
// the inputs when it was opened: modeless, owned by the main window, deleted when closed.
#include "results/TableTextCopy.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QDialog;
class QLabel;
class QTableWidget;
class QWidget;

namespace tarvelo {

class AnalysisRuns;
class ProjectDocument;
class ResultsPage;
struct BishopTable;
struct GleTable;

// Gives a window's help text to the setting that shows or hides help texts.
using HintRegistrar = std::function<void(QLabel *)>;

// A Bishop slice width: 2 decimals, but a sliver (non-zero, below 0.005 m) keeps 2 significant
// digits so that it does not read as 0.
QString bishopWidthText(double width);

// The table windows of tables that were built (valid), shown without blocking.
QDialog *openBishopTableDialog(QWidget *parent, const BishopTable &table, const HintRegistrar &registerHint);
QDialog *openGleTableDialog(QWidget *parent, const GleTable &table, const HintRegistrar &registerHint);

class ComputationTableWindows : public QObject {
    Q_OBJECT

public:
    // window is the parent of the table windows and of the warning boxes. The page's view button
    // and choice are wired here; page may be null (then the choice reads as Simplified Bishop).
    ComputationTableWindows(AnalysisRuns &runs, ProjectDocument &document, ResultsPage *page, QWidget *window,
                            HintRegistrar registerHint, QObject *parent = nullptr);

    // The table of the current inputs in a new window, or a warning box saying why there is none.
    void onShowBishopTable();
    void onShowGleTable();
    // The window of the table chosen on the Results page.
    void onShowComputationTable();
    // The note under the choice follows it, and the change is one undo step.
    void onComputationTableChoiceChanged(int index);

private:
    AnalysisRuns &runs_;
    ProjectDocument &document_;
    QPointer<ResultsPage> page_;
    QPointer<QWidget> window_;
    HintRegistrar registerHint_;
};

} // namespace tarvelo
