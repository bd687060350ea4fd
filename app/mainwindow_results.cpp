// Results and cases: the case list, case card and chip, the result tabs and the summary.
//
// Until this subsystem is built the case list shows the cases with their ticks, the cards fold
// and unfold, the chip names the open case, and the case commands do nothing.
#include "app/MainWindow.h"

#include "canvas/SlopeCanvas.h"
#include "widgets/CasesChip.h"
#include "widgets/StretchList.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

// Rebuilds the whole list in the document's order, so a row number is also a case index;
// onCaseCheckStateChanged relies on that.
void MainWindow::refreshCaseList() {
    if (!caseList)
        return;
    // Keeps clearing, filling and ticking from reaching the list's handlers, which would write the
    // ticks back to the document. The list's model is a separate object, so the view itself still
    // updates.
    const QSignalBlocker blocker(caseList);
    caseList->clear();
    const int openCaseIndex = document_->openCaseIndex();
    for (const tarvelo::AnalysisCase &analysisCase : document_->cases()) {
        auto *item = new QListWidgetItem(analysisCase.name, caseList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(analysisCase.ticked ? Qt::Checked : Qt::Unchecked);
    }
    if (openCaseIndex >= 0 && openCaseIndex < caseList->count())
        caseList->setCurrentRow(openCaseIndex);
    // The chip shows the open case's position, name and F.S., which may have changed with the
    // list.
    placeCasesFoldedLabel();
}

void MainWindow::setCasesFolded(bool folded) {
    // The action is checked while the cases are unfolded, the opposite of the argument, so equal
    // values mean it is out of step. It is corrected even when the card is missing or already in
    // the wanted state. If its signal leads back here, the inner call does the folding and the
    // outer one stops at the next test.
    if (casesToggleAction && casesToggleAction->isChecked() == folded)
        casesToggleAction->setChecked(!folded);
    if (!casesCard || folded == casesFolded)
        return;
    if (!folded) {
        // A line edit that loses the focus ends its edit, so this happens before the panel is laid
        // out again.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        if (canvas)
            canvas->setFocus(Qt::OtherFocusReason);
    }
    casesFolded = folded;
    layoutStepPanel();
}

void MainWindow::setCasesWidth(int width) {
    width = std::clamp(width, 272, 600);
    // Compared after clamping: with the card at 600, a request for 900 becomes 600 and causes no
    // new layout.
    if (width == casesCardWidth)
        return;
    casesCardWidth = width;
    layoutStepPanel();
}

// The position, the open case's name (escaped: it is the user's text) and its F.S.
QString MainWindow::casesChipText() const {
    const std::vector<tarvelo::AnalysisCase> &cases = document_->cases();
    const int openCaseIndex = document_->openCaseIndex();
    // No open case, or an index past the end, gives an empty text.
    if (openCaseIndex < 0 || openCaseIndex >= static_cast<int>(cases.size()))
        return {};
    const tarvelo::AnalysisCase &open = cases[static_cast<std::size_t>(openCaseIndex)];
    const QString separator = QStringLiteral(" \u00b7 ");
    const QString fs = open.criticalFs ? QString::number(*open.criticalFs, 'f', 3) : tr("not run");
    // For the second of four cases with an F.S. of 1.2 the text starts with 2/4 and ends with
    // 1.200. The name is joined on after the arg calls, so a "%1" typed in it is not replaced.
    return tr("%1/%2").arg(openCaseIndex + 1).arg(cases.size()) + separator + open.name.toHtmlEscaped() + separator +
           fs;
}

void MainWindow::placeCasesFoldedLabel() {
    if (!casesFoldedChip || !viewArea)
        return;
    if (casesCard && casesFolded) {
        const QString text = casesChipText();
        if (text != casesFoldedChip->text()) {
            casesFoldedChip->setText(text);
            const std::vector<tarvelo::AnalysisCase> &cases = document_->cases();
            const int openCaseIndex = document_->openCaseIndex();
            const bool valid = openCaseIndex >= 0 && openCaseIndex < static_cast<int>(cases.size());
            casesFoldedChip->setToolTip(valid ? cases[static_cast<std::size_t>(openCaseIndex)].name : QString());
            // The size must be right before the position is worked out, because the chip is placed
            // by its right edge.
            casesFoldedChip->adjustSize();
        }
        const QStackedWidget *stack = tabsStack();
        const int right = stack ? stack->geometry().right() : viewArea->width() - 1;
        const int top = stack ? stack->geometry().top() + 10 : 10;
        // In a view area 800 wide without a stack, right is 799, so a chip 120 wide starts at 670
        // and leaves 10 pixels free on its right.
        const QPoint position(right - 9 - casesFoldedChip->width(), top);
        const bool moved = casesFoldedChip->pos() != position;
        if (moved)
            casesFoldedChip->move(position);
        casesFoldedChip->raise();
        // True when the chip was hidden until now. isHidden is used since isVisible is also false
        // while a parent is not shown yet.
        const bool shown = casesFoldedChip->isHidden();
        if (shown)
            casesFoldedChip->show();
        // The overlays are laid out again only if the chip appeared or moved; a new width moves
        // its left edge and so counts too.
        if (shown || moved)
            layoutCanvasOverlays();
    } else if (casesFoldedChip->isVisible()) {
        casesFoldedChip->hide();
        layoutCanvasOverlays();
    }
}

QRect MainWindow::casesFoldedLabelOnCanvas() const {
    if (!casesFoldedChip || casesFoldedChip->isHidden() || !canvas)
        return {};
    // Goes through global coordinates, so the chip and the canvas need not share a parent.
    const QPoint topLeft = canvas->mapFromGlobal(casesFoldedChip->mapToGlobal(QPoint(0, 0)));
    return QRect(topLeft, casesFoldedChip->size()).intersected(canvas->rect());
}

void MainWindow::showCasesChipList() {}
void MainWindow::onCaseSelectionChanged(int) {}

void MainWindow::onCaseCheckStateChanged(QListWidgetItem *item) {
    if (!item || !caseList)
        return;
    // The list shows the tick already; rebuilding it under the click would drop the item clicked.
    const QScopedValueRollback guard(notifyingOwnEdit_, true);
    // The guard marks the change as the window's own while the document sends its signals, and its
    // old value comes back on return.
    document_->setCaseTicked(caseList->row(item), item->checkState() == Qt::Checked);
}

void MainWindow::onCloneCase() {}
void MainWindow::onRenameCase() {}
void MainWindow::onDeleteCase() {}
void MainWindow::onMoveCaseUp() {}
void MainWindow::onMoveCaseDown() {}
void MainWindow::onCompareCases() {}

QMenu *MainWindow::buildCaseContextMenu(QWidget *) {
    return nullptr;
}

void MainWindow::moveCase(int from, int to) {
    document_->moveCase(from, to); // the case list follows the document's signal
    // Pushed after the move, so that the snapshot holds the new order.
    document_->pushSnapshotIfChanged(QStringLiteral("Reorder Analysis Cases"));
}

void MainWindow::startCaseRename(int) {}

void MainWindow::finishCaseRename(bool) {
    caseRenameRow = -1;
}

void MainWindow::showResultsOnSection() {}
void MainWindow::openContourSettings() {}
void MainWindow::showFullLog() {}

std::vector<double> MainWindow::reportedSliceBoundaries() const {
    return {};
}

void MainWindow::fitResultsSummary() {}
void MainWindow::refreshResultTabs() {}
void MainWindow::refreshAnalysisWarnings() {}
void MainWindow::refreshFsDisplay() {}
void MainWindow::refreshComputationTableNote() {}
void MainWindow::onShowComputationTable() {}
void MainWindow::refreshCaseOverlays() {}
void MainWindow::onShowSliceDiagramToggled(bool) {}
void MainWindow::onViewSliceDetails() {}
