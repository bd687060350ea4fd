#pragma once

#include "widgets/CasesChip.h"
#include "widgets/StepPanel.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QAction;
class QCheckBox;
class QDialog;
class QEvent;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class SlopeCanvas;

namespace tarvelo {

class AnalysisRuns;
struct FsCriteria;
class CaseListDelegate;
class CaseServices;
struct CaseCardData;
struct CompactLog;
class ProjectDocument;
class ResultsTable;
class StatusLine;
template <typename Base> class StretchList;

// The analysis cases: the card that floats at the right of the view (the list of cases with
// their ticks, the open case's card, the case buttons), the chip that stands for the card when
// it is folded, and the actions that fold it and step through the list. The list follows the
// document's cases.
//
// The frame places the card over its view (card(), casesCardWidth(), casesFolded(), and the
// signals when they change), adds the actions to its menus and tool bar, and keeps the
// canvas's overlays clear of the chip (casesFoldedLabelOnCanvas()).
//
// The case operations (switch, clone, rename, move, drag, delete) live here too: each stores what
// is on screen into the open case first where it must, rebuilds the list, and records one named
// undo step (a switch none). What they touch besides the document (the results table, the
// canvas's F.S. label, the status line, and the window's services) is given to the panel; what
// is not given is left alone.
class CasesPanel : public QObject {
    Q_OBJECT

public:
    // casesIcon is the icon of the card's header, the toggle action and the chip's button.
    explicit CasesPanel(ProjectDocument *document, const QIcon &casesIcon, QObject *parent = nullptr);
    ~CasesPanel() override;

    // What the case operations reach besides the document; each may stay null.
    void setCaseServices(CaseServices *services) { services_ = services; }
    void setResultsTable(ResultsTable *table);
    void setSlopeCanvas(SlopeCanvas *canvas);
    void setStatusLine(StatusLine *statusLine);
    // The section's automatic grid, facing and crack faces for the other cases' overlays.
    void setAnalysisRuns(AnalysisRuns *runs);

    // Makes the chip over the view's pages, at their top right. The canvas takes the focus when
    // the card opens, and is what casesFoldedLabelOnCanvas() measures against. (The card is
    // made before the view exists: its help topic is the window's first.)
    void attachToView(QTabWidget *viewTabs, QWidget *canvas);

    // The card, without a parent until the frame gives it one.
    StepPanel *card() const { return casesCard_; }
    // The chip; null until attachToView.
    CasesChip *chip() const { return casesFoldedChip_; }
    QListWidget *caseList() const;
    // "Cases": checked while the card is open.
    QAction *casesToggleAction() const { return casesToggleAction_; }
    QAction *previousCaseAction() const { return previousCaseAction_; }
    QAction *nextCaseAction() const { return nextCaseAction_; }
    // The hint on what the cases share; the frame turns it into its help topic's link.
    QLabel *casesHint() const { return casesHint_; }

    bool casesFolded() const { return casesFolded_; }
    // The width the user asked for (the frame never lays the card out narrower than its content).
    int casesCardWidth() const { return casesCardWidth_; }

    // Refills the list from the document's cases ("name<tab>F.S." or "not run", the tick, the
    // colour of the F.S. band), with the open case current, and the case buttons enabled by where
    // the open case stands. Never switches cases. Nothing while a run of the ticked cases goes on:
    // the run rebuilds the list once it ends.
    void refreshCaseList();
    // The choices that no record holds, as a new window shows them (a new project).
    void showDefaultChoices();
    // Folds the card into the chip, or opens it; the toggle action follows.
    void setCasesFolded(bool folded);
    // Opens the card (the toggle checked) with the focus on the canvas.
    void showManageCases();
    // The card's width, kept within 272 to 600.
    void setCasesWidth(int width);
    // "2/3 · name · F.S.": the position, the open case's name (escaped: it is the user's text)
    // and its F.S.; empty when no case is open.
    QString casesChipText() const;
    // Shows the chip at the top right of the view's pages while the card is folded, else hides it.
    void placeCasesFoldedLabel();
    // The chip's rectangle on the canvas; empty while it is hidden.
    QRect casesFoldedLabelOnCanvas() const;
    // Makes the row `by` rows from the open case current in the list; nothing beyond either end.
    void stepCase(int by);

    // ---- Switching ----
    // A new current row of the list opens its case: the open case keeps what is on screen, the
    // chosen one loads with the shared parts of the screen, and its results are shown. A switch
    // is no undo step.
    void onCaseSelectionChanged(int row);
    // Loads case index into the window (the open case is not stored first); false when there is
    // no such case or its state does not load.
    bool applyCaseState(int index);
    // Shows case index's rows in the results table and hides every other row; rows it stored but
    // the table no longer holds are added back. announce: the status line says what was opened.
    void showCaseResults(int index, bool announce);

    // ---- Clone ----
    // The open case again, after it or after the last case of its name family, opened.
    void onCloneCase();
    // name without its trailing " (copy N)" tails (and a " (N)" right after one).
    static QString caseNameBase(const QString &name);
    // "<base> (copy n)" with the smallest n from 1 that no case has.
    QString cloneCaseName(const QString &name) const;

    // ---- Rename ----
    // Asks for the open case's new name.
    void onRenameCase();
    // The name editor over the row; any click elsewhere commits it, Escape cancels.
    void startCaseRename(int row);
    void finishCaseRename(bool commit);
    // Gives case index the name text (trimmed); its rows, stored and on screen, follow. False with
    // the reason in *error when the name is empty or another case's; true when the case has the
    // name afterwards.
    bool renameCase(int index, const QString &text, QString *error = nullptr);
    // The in-place name editor; null until the first rename in place.
    QLineEdit *caseNameEditor() const;

    // ---- Order and delete ----
    // Moves the case at from to to, as one undo step; the open case stays open.
    void moveCase(int from, int to);
    void onMoveCaseUp();
    void onMoveCaseDown();
    // A row dragged from from to to: the move, or only a rebuilt list when it stayed.
    void onCaseRowsDragged(int from, int to);
    // After asking, removes the open case and opens the one that took its place.
    void onDeleteCase();

    // ---- The case card (casespanel_card.cpp) ----
    // The card of case index; the empty record for an index out of range.
    CaseCardData caseCardData(int index) const;
    // What follows the open case (the window's part, the full log), then the card's labels.
    void refreshCaseCard();

    // ---- The case menu ----
    // Clone, rename, delete, move up and down, compare; enabled as the cases stand now. The caller
    // owns the menu.
    QMenu *buildCaseContextMenu(QWidget *parent);
    // The list's right click: the row under point opens first, then its menu runs.
    void onCaseContextMenuRequested(const QPoint &point);

    // ---- The other ticked cases on the section ----
    QCheckBox *showTickedCasesCheck() const { return showTickedCasesCheck_; }
    // The overlays of the other ticked cases handed to the canvas, or cleared.
    void refreshCaseOverlays();

    // ---- The chip's pop-up list ----
    void showCasesChipList();
    QTreeWidget *casesChipList() const;

    // ---- The run-log views ----
    CompactLog compactLogOf(int index) const;
    // The open case's log as the full-log window shows it (plain or HTML); "Not run." for a case
    // without results, empty for an index out of range.
    QString fullLogText(int index) const;
    QString fullLogHtml(int index) const;
    // Redoes the open full-log window for the open case; nothing when it is closed.
    void refreshFullLog();
    // Opens (or raises) the one full-log window.
    void showFullLog();
    QDialog *fullLogDialog() const;

    // ---- Compare cases (CompareCases.cpp) ----
    // A dialog of every case's F.S. by method, from the result rows; a box when there are none.
    void onCompareCases();

Q_SIGNALS:
    void casesFoldedChanged(bool folded);
    void casesCardWidthChanged(int width);
    // The chip was shown, hidden or moved: what else floats over the canvas makes room.
    void casesFoldedLabelPlaced();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onCaseCheckStateChanged(QListWidgetItem *item);
    void onCasesChipItemChosen(QTreeWidgetItem *item);
    void queueCaseMove(int start, int row);
    // The case a row of the list stands for (rows run ahead of the cases while a drag settles).
    int caseIndexOfRow(int row) const;
    // decimals and criteria are the F.S. preferences, read once for the whole list.
    void fillCaseItem(QListWidgetItem *item, int index, int decimals, const FsCriteria &criteria) const;
    bool caseListViewportEvent(QEvent *event);
    bool renameEditorEvent(QObject *watched, QEvent *event);
    void reportStatus(const char *style, const QString &text);
    // The edit still being typed is finished and recorded before a command reads the open case.
    void commitPendingEdits();

    ProjectDocument *document_ = nullptr;
    QIcon casesIcon_;
    QPointer<QWidget> canvas_;
    QPointer<QStackedWidget> viewPages_;
    CaseServices *services_ = nullptr;
    QPointer<ResultsTable> resultsTable_;
    QPointer<SlopeCanvas> slopeCanvas_;
    QPointer<StatusLine> statusLine_;
    AnalysisRuns *analysisRuns_ = nullptr; // lives as long as the window

    QPointer<StepPanel> casesCard_;
    QAction *casesToggleAction_ = nullptr;
    QAction *previousCaseAction_ = nullptr;
    QAction *nextCaseAction_ = nullptr;
    QPointer<CasesChip> casesFoldedChip_;
    bool casesFolded_ = false;
    int casesCardWidth_ = 272;
    StretchList<QListWidget> *caseList_ = nullptr;
    CaseListDelegate *caseListDelegate_ = nullptr;
    QToolButton *cloneButton_ = nullptr;
    QToolButton *renameButton_ = nullptr;
    QToolButton *deleteButton_ = nullptr;
    QToolButton *upButton_ = nullptr;
    QToolButton *downButton_ = nullptr;
    QLabel *casesHint_ = nullptr;
    QLabel *caseCardTitle_ = nullptr;
    QLabel *caseCardBody_ = nullptr;
    QLabel *caseCardWarning_ = nullptr;
    QLabel *caseCardLog_ = nullptr;
    QCheckBox *showTickedCasesCheck_ = nullptr;
    QPushButton *compareCasesButton_ = nullptr;
    QPointer<QTreeWidget> casesChipList_;
    QPointer<QDialog> fullLogDialog_;
    QPointer<QLineEdit> caseNameEditor_;
    int renameRow_ = -1; // the row whose name is being edited in place; -1 for none
};

} // namespace tarvelo
