// The cases panel's card, case menu, overlays of the other ticked cases, the chip's pop-up list
// and the full-log window.
#include "results/CasesPanel.h"

#include "results/CaseCard.h"
#include "results/CaseOverlays.h"
#include "results/CaseServices.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "runs/AnalysisRuns.h"
#include "runs/CompactLog.h"
#include "runs/StatusSummary.h"
#include "widgets/CasesChip.h"
#include "widgets/DisplayStyle.h"
#include "widgets/Preferences.h"
#include "widgets/StretchList.h"
#include "widgets/SvgIconEngine.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvelo {

namespace {

constexpr int kChipListMinWidth = 272;

// False for -1 and, in an empty list, for any index. Callers test with it before casting the index
// to size_t, where a negative one would become huge.
bool validIndex(const ProjectDocument &document, int index) {
    return index >= 0 && index < int(document.cases().size());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The card

CaseCardData CasesPanel::caseCardData(int index) const {
    if (!validIndex(*document_, index))
        return {};
    const AnalysisCase &entry = document_->cases()[std::size_t(index)];
    // A case without a critical factor gets the same empty card as an index out of range.
    if (!entry.criticalFs)
        return {};
    // The open case's surface is the one on screen; another case's is the one it stored.
    if (index == document_->openCaseIndex())
        return caseCardDataOf(entry, document_->state());
    return caseCardDataOf(entry, entry.state);
}

void CasesPanel::refreshCaseCard() {
    // The services and the full log are refreshed before the test on caseCardTitle_, so they
    // follow the open case even when this panel's own card labels do not exist.
    if (services_)
        services_->refreshCaseCard();
    refreshFullLog();
    // Only the title is tested; the body, warning and log widgets used below are taken to exist
    // whenever it does.
    if (!caseCardTitle_)
        return;
    const int open = document_->openCaseIndex();
    if (validIndex(*document_, open) && document_->cases()[std::size_t(open)].criticalFs) {
        const CaseCardData data = caseCardData(open);
        // Plain text throughout: the method and the warnings come from the run log or a file.
        caseCardTitle_->setTextFormat(Qt::PlainText);
        caseCardTitle_->setText(tr("Critical surface \u00b7 %1").arg(data.method));
        caseCardBody_->setTextFormat(Qt::PlainText);
        caseCardBody_->setText(caseCardLines(data).join(QLatin1Char('\n')));
        QStringList warnings;
        for (const QString &warning : data.warnings)
            warnings << QStringLiteral("\u2022 ") + warning;
        caseCardWarning_->setTextFormat(Qt::PlainText);
        caseCardWarning_->setText(warnings.join(QLatin1Char('\n')));
        // Hidden when there is nothing to warn of, so that an empty label takes no room in the
        // layout.
        caseCardWarning_->setVisible(!warnings.isEmpty());
        caseCardLog_->show();
    } else {
        caseCardTitle_->setText(tr("Critical surface"));
        caseCardBody_->setText(tr("Not run"));
        // The labels are reused from case to case, so the warnings and the log control of the case
        // shown before must be taken away here.
        caseCardWarning_->clear();
        caseCardWarning_->hide();
        caseCardLog_->hide();
    }
}

// ---------------------------------------------------------------------------------------------
// The case menu

QMenu *CasesPanel::buildCaseContextMenu(QWidget *parent) {
    // The menu is made anew for each request, so its enabled states match the cases at that
    // moment.
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("caseContextMenu"));
    const int count = int(document_->cases().size());
    const int open = document_->openCaseIndex();
    // Returns the action so that the caller can disable it. The slots take no case argument, so
    // the menu has no way of telling them which case was clicked.
    const auto entry = [this, menu](const QString &text, const char *icon, void (CasesPanel::*slot)()) {
        QAction *action = menu->addAction(icons::get(QString::fromLatin1(icon)), text);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    entry(tr("Clone"), "clone", &CasesPanel::onCloneCase);
    entry(tr("Rename..."), "rename", &CasesPanel::onRenameCase);
    // Greyed out for a single case, so this menu cannot empty the list.
    entry(tr("Delete"), "delete", &CasesPanel::onDeleteCase)->setEnabled(count > 1);
    menu->addSeparator();
    entry(tr("Move up"), "move-up", &CasesPanel::onMoveCaseUp)->setEnabled(open > 0);
    // With three cases, open = 0 allows only down, 1 allows both and 2 only up, as 2 < 2 fails. An
    // open index of -1 disables both moves.
    entry(tr("Move down"), "move-down", &CasesPanel::onMoveCaseDown)->setEnabled(open >= 0 && open < count - 1);
    menu->addSeparator();
    entry(tr("Compare cases..."), "compare-cases", &CasesPanel::onCompareCases);
    return menu;
}

void CasesPanel::onCaseContextMenuRequested(const QPoint &point) {
    const QModelIndex index = caseList_->indexAt(point);
    // A click below the last row hits no case and brings up no menu.
    if (!index.isValid())
        return;
    // The menu speaks of the clicked case: it opens first.
    if (caseList_->currentRow() != index.row())
        caseList_->setCurrentRow(index.row());
    // Built only after the row change, because buildCaseContextMenu reads the open case's index to
    // decide which entries are enabled.
    QMenu *menu = buildCaseContextMenu(caseList_);
    // The point is in viewport coordinates, the same ones indexAt takes, so it must be mapped from
    // the viewport and not from the list with its frame. The call returns once the menu is closed.
    menu->exec(caseList_->viewport()->mapToGlobal(point));
    // The list is the menu's parent and would otherwise gather one closed menu for each right
    // click. Deferred deletion lets events still pending for it finish first.
    menu->deleteLater();
}

// ---------------------------------------------------------------------------------------------
// The other ticked cases on the section

void CasesPanel::refreshCaseOverlays() {
    if (!slopeCanvas_)
        return;
    // While the overlays show, the open case's surface is drawn in the canvas's own style so that
    // the cases' colours are not mistaken for it.
    const bool showing = showTickedCasesCheck_ && showTickedCasesCheck_->isChecked();
    slopeCanvas_->setUseSlipStyle(!showing);
    // Unticking must also remove what an earlier call drew, so the overlays are cleared before
    // leaving.
    if (!showing) {
        slopeCanvas_->clearCaseOverlays();
        return;
    }
    OverlaySection section;
    const bool hasPoints = !document_->state().points.empty();
    AnalysisRuns *runs = analysisRuns_;
    // The ranges are worked out only if this function is called. It captures copies of the pointer
    // and the flag, so it can outlive this method's locals but not the AnalysisRuns object. No
    // runs or no points gives nullopt instead of ranges from an empty section.
    section.autoGridRanges = [runs, hasPoints]() -> std::optional<std::pair<OverlaySection::XY, OverlaySection::XY>> {
        if (!runs || !hasPoints)
            return std::nullopt;
        OverlaySection::XY xRange;
        OverlaySection::XY yRange;
        runs->autoGridRangesFromGeometry(xRange, yRange);
        return std::make_pair(xRange, yRange);
    };
    // Without runs, facing and crackFace keep whatever OverlaySection gives them by default.
    if (runs) {
        section.facing = runs->slopeFacing().facing;
        section.crackFace = [runs](bool reversed, double xc, double yc, double r, int slices,
                                   std::vector<OverlaySection::XY> line, bool crackOn, bool angleOn, double angle,
                                   const slope_stability::CrackWater &water) {
            // The line arrives by value, so it can be moved on without touching the caller's
            // points.
            return runs->circleCrackFace(reversed, xc, yc, r, slices, std::move(line), crackOn, angleOn, angle, water);
        };
    }
    slopeCanvas_->setCaseOverlays(caseOverlaysOf(document_->cases(), document_->openCaseIndex(), section));
}

// ---------------------------------------------------------------------------------------------
// The chip's pop-up list

QTreeWidget *CasesPanel::casesChipList() const {
    return casesChipList_;
}

void CasesPanel::showCasesChipList() {
    // The widget is built on first use and then kept; everything after this block runs at each
    // showing, so names, factors, colours and size are fresh.
    if (!casesChipList_) {
        casesChipList_ = new QTreeWidget(caseList_->window());
        casesChipList_->setObjectName(QStringLiteral("casesChipList"));
        // The popup flag makes the child a window of its own that closes on a click outside it.
        casesChipList_->setWindowFlags(Qt::Popup);
        casesChipList_->setColumnCount(3);
        casesChipList_->setHeaderHidden(true);
        casesChipList_->setRootIsDecorated(false);
        casesChipList_->setUniformRowHeights(true);
        casesChipList_->setSelectionMode(QAbstractItemView::SingleSelection);
        connect(casesChipList_, &QTreeWidget::itemClicked, this, &CasesPanel::onCasesChipItemChosen);
        // Clicks cover the mouse and activation the Enter key. Where the platform's style
        // activates on a single click both signals arrive for one choice, so the slot must bear
        // being run twice.
        connect(casesChipList_, &QTreeWidget::itemActivated, this, &CasesPanel::onCasesChipItemChosen);
    }
    QTreeWidget *list = casesChipList_;
    list->clear();
    const FsCriteria criteria = fsCriteriaPreference();
    const QColor textColour = list->palette().color(QPalette::Text);
    const std::vector<AnalysisCase> &cases = document_->cases();
    for (int k = 0; k < int(cases.size()); ++k) {
        const AnalysisCase &entry = cases[std::size_t(k)];
        // Items are added in case order and the list is not sorted, so top-level item k is case k.
        // onCasesChipItemChosen depends on this.
        auto *item = new QTreeWidgetItem(list);
        item->setText(0, QString::number(k + 1));
        item->setText(1, entry.name);
        item->setText(2, entry.criticalFs ? QString::number(*entry.criticalFs, 'f', fsDecimalsPreference())
                                          : tr("not run"));
        QColor plain = textColour;
        QColor fs = entry.criticalFs ? criteria.colourFor(*entry.criticalFs) : textColour;
        // Unticked cases are dimmed to an alpha of 110 out of 255, about 43 percent; the factor
        // keeps its hue, so its criteria colour can still be read.
        if (!entry.checked) {
            plain.setAlpha(110);
            fs.setAlpha(110);
        }
        item->setForeground(0, plain);
        item->setForeground(1, plain);
        item->setForeground(2, fs);
    }
    for (int column = 0; column < 3; ++column)
        list->resizeColumnToContents(column);
    const int open = document_->openCaseIndex();
    if (validIndex(*document_, open))
        list->setCurrentItem(list->topLevelItem(open));

    const int frame = list->frameWidth();
    int width = 2 * frame + 12;
    for (int column = 0; column < 3; ++column)
        width += list->columnWidth(column);
    // Columns of 24, 110 and 60 with a frame of 1 need 194 + 2 + 12 = 208, which the minimum
    // raises to 272.
    width = std::max(kChipListMinWidth, width);
    const int rowHeight =
        list->topLevelItemCount() > 0 ? std::max(1, list->visualItemRect(list->topLevelItem(0)).height()) : 1;
    // At most 16 rows are given height and the rest scroll: 20 cases with rows of 22 and a frame
    // of 1 give 16 * 22 + 2 = 354. The row height is taken from the first row, as the rows are
    // uniform, and is at least 1.
    const int rows = std::min(list->topLevelItemCount(), 16);
    list->resize(width, rows * std::max(1, rowHeight) + 2 * frame);
    list->show();
    if (casesFoldedChip_) {
        const QPoint bottomRight =
            casesFoldedChip_->mapToGlobal(QPoint(casesFoldedChip_->width(), casesFoldedChip_->height()));
        // Lines up the right edges and leaves 2 pixels under the chip: a chip ending at x = 1000
        // puts a list 272 wide at 728. It uses the list's width, so it must follow the resize.
        list->move(bottomRight.x() - list->width(), bottomRight.y() + 2);
    }
    // Gives the list the keyboard, so the arrow keys and Enter work on it at once.
    list->setFocus(Qt::PopupFocusReason);
}

void CasesPanel::onCasesChipItemChosen(QTreeWidgetItem *item) {
    // Runs before the row changes, so pending edits are committed while the earlier case is still
    // the current one.
    commitPendingEdits();
    if (casesChipList_)
        casesChipList_->hide();
    // A null item or one that is not at top level gives -1; the current case then stays, but the
    // results are still shown on the section.
    const int row = item && casesChipList_ ? casesChipList_->indexOfTopLevelItem(item) : -1;
    if (row >= 0 && row < caseList_->count())
        caseList_->setCurrentRow(row);
    if (services_)
        services_->showResultsOnSection();
}

// ---------------------------------------------------------------------------------------------
// The run-log views

CompactLog CasesPanel::compactLogOf(int index) const {
    // The index is not checked here; fullLogText and fullLogHtml do that before they call.
    const AnalysisCase &entry = document_->cases()[std::size_t(index)];
    std::vector<QStringList> rows;
    for (const ResultRow &stored : entry.resultRows) {
        QStringList cells;
        // Cell 0 is left out, so a stored row of four cells gives three. A cell that is absent
        // becomes an empty string, which keeps the later ones in their columns.
        for (std::size_t column = 1; column < stored.size(); ++column)
            cells << (stored[column] ? stored[column]->text : QString());
        rows.push_back(cells);
    }
    return compactLog(rows, entry.fullLog, cardWarnings(entry.fullLog));
}

QString CasesPanel::fullLogText(int index) const {
    if (!validIndex(*document_, index))
        return {};
    const AnalysisCase &entry = document_->cases()[std::size_t(index)];
    // Either one is enough: a case with stored rows but no critical factor still has a log to
    // show. fullLogHtml must keep the same test, or the window and its Copy button would disagree.
    if (entry.criticalFs || !entry.resultRows.empty())
        return compactLogOf(index).plain();
    return tr("Not run.");
}

QString CasesPanel::fullLogHtml(int index) const {
    if (!validIndex(*document_, index))
        return {};
    const AnalysisCase &entry = document_->cases()[std::size_t(index)];
    if (entry.criticalFs || !entry.resultRows.empty())
        return compactLogOf(index).html();
    // Escaped because the caller passes it to setHtml, and a translation may hold characters that
    // HTML would read as markup.
    return tr("Not run.").toHtmlEscaped();
}

QDialog *CasesPanel::fullLogDialog() const {
    return fullLogDialog_;
}

void CasesPanel::refreshFullLog() {
    if (!fullLogDialog_)
        return;
    // Reads the open case each time, so a log window left open follows a change of case when
    // refreshCaseCard runs. With no valid case the title loses its name and the text becomes
    // empty.
    const int open = document_->openCaseIndex();
    const QString name = validIndex(*document_, open) ? document_->cases()[std::size_t(open)].name : QString();
    fullLogDialog_->setWindowTitle(name.isEmpty() ? tr("Full log") : tr("Full log: %1").arg(name));
    // Found by object name, which must stay the same as the one set in showFullLog; a mismatch
    // would leave the window blank without any error.
    if (auto *text = fullLogDialog_->findChild<QTextBrowser *>(QStringLiteral("fullLogText")))
        text->setHtml(fullLogHtml(open));
}

void CasesPanel::showFullLog() {
    const bool made = !fullLogDialog_;
    if (made) {
        auto *dialog = new QDialog(caseList_->window());
        dialog->setObjectName(QStringLiteral("fullLogDialog"));
        // Closing deletes the dialog, so the next call has to build a new one; this relies on
        // fullLogDialog_ reading as null once that has happened.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(dialog);
        auto *text = new QTextBrowser(dialog);
        text->setObjectName(QStringLiteral("fullLogText"));
        text->setReadOnly(true);
        text->setLineWrapMode(QTextEdit::WidgetWidth);
        // Keeps a click on a link from replacing the log with another page.
        text->setOpenLinks(false);
        layout->addWidget(text, 1);
        auto *buttons = new QHBoxLayout;
        auto *copy = new QPushButton(tr("Copy"), dialog);
        copy->setObjectName(QStringLiteral("fullLogCopy"));
        // A push button in a dialog would otherwise become the default when focused; with this
        // off, Enter in the dialog stays with Close.
        copy->setAutoDefault(false);
        auto *close = new QPushButton(tr("Close"), dialog);
        close->setObjectName(QStringLiteral("fullLogClose"));
        close->setDefault(true);
        buttons->addWidget(copy);
        buttons->addStretch();
        buttons->addWidget(close);
        layout->addLayout(buttons);
        // Looks up the open case at the click and not when the window was built, so it copies the
        // case now shown, as plain text and not as HTML.
        connect(copy, &QPushButton::clicked, this,
                [this] { QGuiApplication::clipboard()->setText(fullLogText(document_->openCaseIndex())); });
        connect(close, &QPushButton::clicked, dialog, &QDialog::close);
        dialog->resize(720, 480);
        fullLogDialog_ = dialog;
    }
    refreshFullLog();
    fullLogDialog_->show();
    fullLogDialog_->raise();
    // Focus goes to Close only when the window is new; asking for one already open leaves the
    // focus inside it where the user put it.
    if (made) {
        if (auto *close = fullLogDialog_->findChild<QPushButton *>(QStringLiteral("fullLogClose")))
            close->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace tarvelo
