// The cases card, its chip and its actions, and the operations on the cases.
#include "results/CasesPanel.h"

#include "results/CaseListDelegate.h"
#include "results/CaseServices.h"
#include "results/ResultsTable.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "widgets/CasesChip.h"
#include "widgets/DisplayStyle.h"
#include "widgets/FitScroll.h"
#include "widgets/PlainToolTip.h"
#include "widgets/Preferences.h"
#include "widgets/StatusLine.h"
#include "widgets/StepPanel.h"
#include "widgets/StretchList.h"
#include "widgets/SvgIconEngine.h"
#include "widgets/Theme.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace tarvelo {

namespace {

// The limits setCasesWidth holds the card to. The lower one is also the width that casesChipText
// fits the chip's text into.
constexpr int kCasesMinWidth = 272;
constexpr int kCasesMaxWidth = 600;

// Style sheets for reportStatus: a finished action, a piece of information and a refused one.
const char *const kDone = "color: #060;";
const char *const kInfo = "color: #069;";
const char *const kError = "color: #a00;";

// Rows of the results table carry their case's name in this column.
constexpr int kCaseColumn = 0;

QString fsText(double fs, int decimals) {
    return QString::number(fs, 'f', decimals);
}

// Reads the preference on each call. Code that writes many values in one go reads the decimals
// once and calls the overload above instead.
QString fsText(double fs) {
    return fsText(fs, fsDecimalsPreference());
}

} // namespace

// Builds the list, the case card below it, the header and the actions, connects them, and fills
// the list from the document as its last step. The view, the canvas, the status line and the
// results table are handed over by later calls, so the methods here test for them before use.
CasesPanel::CasesPanel(ProjectDocument *document, const QIcon &casesIcon, QObject *parent)
    : QObject(parent), document_(document), casesIcon_(casesIcon) {
    setObjectName(QStringLiteral("casesPanel"));

    // The cases group: buttons, the case list and the case card below it.
    auto *casesGroup = new QGroupBox(tr("Analysis cases"));
    casesGroup->setObjectName(QStringLiteral("casesGroup"));
    auto *casesLayout = new QVBoxLayout(casesGroup);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(2);
    const auto caseButton = [casesGroup, buttonRow](const QString &name, const QString &icon, const QString &tip) {
        auto *button = new QToolButton(casesGroup);
        button->setObjectName(name);
        button->setIcon(icons::get(icon));
        button->setIconSize(QSize(16, 16));
        button->setAutoRaise(true);
        button->setToolTip(tip);
        buttonRow->addWidget(button);
        return button;
    };
    cloneButton_ = caseButton(QStringLiteral("casesClone"), QStringLiteral("clone"), tr("Clone the open case"));
    renameButton_ = caseButton(QStringLiteral("casesRename"), QStringLiteral("rename"), tr("Rename the open case"));
    deleteButton_ = caseButton(QStringLiteral("casesDelete"), QStringLiteral("delete"), tr("Delete the open case"));
    upButton_ = caseButton(QStringLiteral("casesUp"), QStringLiteral("move-up"), tr("Move the open case up (Alt+Up)"));
    downButton_ =
        caseButton(QStringLiteral("casesDown"), QStringLiteral("move-down"), tr("Move the open case down (Alt+Down)"));
    buttonRow->addStretch();
    casesLayout->addLayout(buttonRow);
    connect(cloneButton_, &QToolButton::clicked, this, &CasesPanel::onCloneCase);
    connect(renameButton_, &QToolButton::clicked, this, &CasesPanel::onRenameCase);
    connect(deleteButton_, &QToolButton::clicked, this, &CasesPanel::onDeleteCase);
    connect(upButton_, &QToolButton::clicked, this, &CasesPanel::onMoveCaseUp);
    connect(downButton_, &QToolButton::clicked, this, &CasesPanel::onMoveCaseDown);
    // The move buttons' keys: held here so that they never move the list's current row instead.
    auto *upKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Up), casesGroup);
    upKey->setObjectName(QStringLiteral("casesUpKey"));
    // The key works while the focus is in the cases group or in one of its children, so Alt+Up
    // typed elsewhere in the window does not move a case. The Down key below is bound the same
    // way.
    upKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(upKey, &QShortcut::activated, this, &CasesPanel::onMoveCaseUp);
    auto *downKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Down), casesGroup);
    downKey->setObjectName(QStringLiteral("casesDownKey"));
    downKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(downKey, &QShortcut::activated, this, &CasesPanel::onMoveCaseDown);

    caseList_ = new StretchList<QListWidget>(casesGroup);
    caseList_->setObjectName(QStringLiteral("caseListWidget"));
    // Asked for, not given to the window beneath.
    caseList_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list moves the dragged row by itself. The rowsMoved connection further down then carries
    // the same move over to the document, which holds the real order.
    caseList_->setDragDropMode(QAbstractItemView::InternalMove);
    caseList_->setDefaultDropAction(Qt::MoveAction);
    caseList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    caseList_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    caseListDelegate_ = new CaseListDelegate(caseList_);
    // The delegate is kept in a field as well, because caseListViewportEvent asks it for the
    // prepared option when it looks for the tick box under a double click.
    caseList_->setItemDelegate(caseListDelegate_);
    // A double click on a row renames its case in place.
    caseList_->viewport()->installEventFilter(this);
    casesLayout->addWidget(caseList_, 1);

    auto *casesBelow = new FitScroll(casesGroup);
    casesBelow->setObjectName(QStringLiteral("casesBelow"));
    casesBelow->setFrameShape(QFrame::NoFrame);
    casesBelow->setWidgetResizable(true);
    casesBelow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    casesBelow->setAutoFillBackground(false);
    auto *belowContent = new QWidget;
    belowContent->setObjectName(QStringLiteral("casesBelowContent"));
    belowContent->setAutoFillBackground(false);
    auto *belowLayout = new QVBoxLayout(belowContent);
    belowLayout->setContentsMargins(0, 0, 0, 0);
    auto *caseCard = new QFrame(belowContent);
    caseCard->setObjectName(QStringLiteral("caseCard"));
    caseCard->setFrameShape(QFrame::StyledPanel);
    auto *cardLayout = new QVBoxLayout(caseCard);
    cardLayout->setContentsMargins(6, 4, 6, 4);
    cardLayout->setSpacing(2);
    caseCardTitle_ = new QLabel(caseCard);
    auto *caseCardTitle = caseCardTitle_;
    caseCardTitle->setObjectName(QStringLiteral("caseCardTitle"));
    caseCardTitle->setWordWrap(true);
    QFont titleFont = caseCardTitle->font();
    titleFont.setWeight(QFont::Bold);
    caseCardTitle->setFont(titleFont);
    caseCardBody_ = new QLabel(caseCard);
    auto *caseCardBody = caseCardBody_;
    caseCardBody->setObjectName(QStringLiteral("caseCardBody"));
    caseCardBody->setWordWrap(true);
    caseCardBody->setTextInteractionFlags(Qt::TextSelectableByMouse);
    caseCardWarning_ = new QLabel(caseCard);
    auto *caseCardWarning = caseCardWarning_;
    caseCardWarning->setObjectName(QStringLiteral("caseCardWarning"));
    caseCardWarning->setWordWrap(true);
    caseCardWarning->setStyleSheet(QStringLiteral("background: #FFF3CD; color: #664D03; padding: 2px;"));
    caseCardWarning->hide();
    caseCardLog_ = new QLabel(QStringLiteral("<a href=\"log\">%1</a>").arg(tr("Full log...")), caseCard);
    auto *caseCardLog = caseCardLog_;
    caseCardLog->setObjectName(QStringLiteral("caseCardLog"));
    caseCardLog->setToolTip(tr("Every method's numbers and the search's status line"));
    for (QLabel *label : {caseCardTitle, caseCardBody, caseCardWarning, caseCardLog})
        cardLayout->addWidget(label);
    belowLayout->addWidget(caseCard);
    showTickedCasesCheck_ = new QCheckBox(tr("Show all ticked cases\non the section"), belowContent);
    showTickedCasesCheck_->setObjectName(QStringLiteral("showTickedCasesCheck"));
    showTickedCasesCheck_->setChecked(false);
    belowLayout->addWidget(showTickedCasesCheck_);
    casesHint_ = new QLabel(
        tr("All cases share ONE geometry: Points, Region shapes and the Material library. Editing those updates "
           "every case at once. Everything else is per-case: which Material each Region uses (including \"No "
           "soil\"), water table, seismic, live loads, reinforcement, tension crack, search settings and results."),
        belowContent);
    casesHint_->setObjectName(QStringLiteral("hint"));
    casesHint_->setWordWrap(true);
    belowLayout->addWidget(casesHint_);
    compareCasesButton_ = new QPushButton(tr("Compare cases..."), belowContent);
    compareCasesButton_->setObjectName(QStringLiteral("compareCasesButton"));
    belowLayout->addWidget(compareCasesButton_);
    belowContent->installEventFilter(casesBelow);
    casesBelow->setWidget(belowContent);
    casesLayout->addWidget(casesBelow);

    // Of the signal's arguments, start is the row that was dragged and row is the place it was
    // dropped before, both counted as the list stood before the move.
    connect(caseList_->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int, const QModelIndex &, int row) { queueCaseMove(start, row); });
    // itemChanged comes for a new text, colour or tool tip as well as for a tick. The handler
    // therefore compares the tick with the stored one, and refreshCaseList blocks the list's
    // signals while it rewrites the rows.
    connect(caseList_, &QListWidget::itemChanged, this, &CasesPanel::onCaseCheckStateChanged);
    connect(caseList_, &QListWidget::currentRowChanged, this, &CasesPanel::onCaseSelectionChanged);
    connect(caseList_, &QListWidget::customContextMenuRequested, this, &CasesPanel::onCaseContextMenuRequested);
    connect(caseCardLog_, &QLabel::linkActivated, this, [this] { showFullLog(); });
    connect(compareCasesButton_, &QPushButton::clicked, this, &CasesPanel::onCompareCases);
    connect(showTickedCasesCheck_, &QCheckBox::toggled, this, &CasesPanel::refreshCaseOverlays);

    // The card: a header with the fold button over the cases group.
    casesGroup->setTitle(QString());
    casesGroup->setFlat(true);
    // Made without a parent: the frame that places the card takes it over. Until then it belongs
    // to the panel, whose destructor deletes it when no parent was ever given.
    casesCard_ = new StepPanel;
    casesCard_->setObjectName(QStringLiteral("casesCard"));
    casesCard_->setGripOnLeft(true);
    auto *casesCardLayout = new QVBoxLayout(casesCard_);
    casesCardLayout->setContentsMargins(7, 7, 7, 11);
    casesCardLayout->setSpacing(0);
    auto *casesHeader = new QWidget(casesCard_);
    casesHeader->setObjectName(QStringLiteral("casesHeader"));
    auto *casesHeaderLayout = new QHBoxLayout(casesHeader);
    casesHeaderLayout->setContentsMargins(10, 6, 4, 6);
    casesHeaderLayout->setSpacing(6);
    auto *casesHeaderIcon = new QLabel(casesHeader);
    casesHeaderIcon->setObjectName(QStringLiteral("casesHeaderIcon"));
    casesHeaderIcon->setPixmap(casesIcon_.pixmap(QSize(22, 22), casesCard_->devicePixelRatioF()));
    auto *casesHeaderTitle = new QLabel(tr("Cases"), casesHeader);
    casesHeaderTitle->setObjectName(QStringLiteral("casesHeaderTitle"));
    QFont headerFont = casesHeaderTitle->font();
    headerFont.setWeight(QFont::Bold);
    casesHeaderTitle->setFont(headerFont);
    auto *casesFoldButton = new QToolButton(casesHeader);
    casesFoldButton->setObjectName(QStringLiteral("casesFold"));
    casesFoldButton->setAutoRaise(true);
    casesFoldButton->setFocusPolicy(Qt::NoFocus);
    casesFoldButton->setIcon(icons::mirrored(QStringLiteral("collapse")));
    casesFoldButton->setToolTip(tr("Fold the list into a label (the label or the toolbar's Cases icon opens it)"));
    casesHeaderLayout->addWidget(casesHeaderIcon);
    casesHeaderLayout->addWidget(casesHeaderTitle, 1);
    casesHeaderLayout->addWidget(casesFoldButton);
    casesCardLayout->addWidget(casesHeader);
    auto *casesRule = new QFrame(casesCard_);
    casesRule->setObjectName(QStringLiteral("casesHeaderRule"));
    casesRule->setFrameShape(QFrame::HLine);
    casesRule->setFrameShadow(QFrame::Plain);
    casesRule->setStyleSheet(QStringLiteral("color: #e3e5e8;"));
    casesCardLayout->addWidget(casesRule);
    casesCardLayout->addWidget(casesGroup, 1);

    // The cases toggle and the previous / next case actions.
    casesToggleAction_ = new QAction(casesIcon_, tr("Cases"), this);
    casesToggleAction_->setObjectName(QStringLiteral("casesToggle"));
    casesToggleAction_->setCheckable(true);
    casesToggleAction_->setChecked(true);
    casesToggleAction_->setIconVisibleInMenu(false);
    casesToggleAction_->setToolTip(tr("Open the list of analysis cases, or fold it into a label"));
    previousCaseAction_ = new QAction(tr("Previous case"), this);
    previousCaseAction_->setObjectName(QStringLiteral("previousCaseAction"));
    previousCaseAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    nextCaseAction_ = new QAction(tr("Next case"), this);
    nextCaseAction_->setObjectName(QStringLiteral("nextCaseAction"));
    nextCaseAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    // Unchecking the action already folds the card through its toggled signal. The direct call
    // covers an action that was unchecked before, when no signal comes, and returns early when the
    // fold has been done.
    connect(casesFoldButton, &QToolButton::clicked, this, [this] {
        casesToggleAction_->setChecked(false);
        setCasesFolded(true);
    });
    connect(casesToggleAction_, &QAction::toggled, this, [this](bool on) { setCasesFolded(!on); });
    connect(previousCaseAction_, &QAction::triggered, this, [this] { stepCase(-1); });
    connect(nextCaseAction_, &QAction::triggered, this, [this] { stepCase(1); });
    connect(casesCard_, &StepPanel::widthDragged, this, &CasesPanel::setCasesWidth);

    connect(document_, &ProjectDocument::casesChanged, this, &CasesPanel::refreshCaseList);
    // The other cases' automatic grids and crack faces follow the shared section.
    connect(document_, &ProjectDocument::sectionChanged, this, &CasesPanel::refreshCaseOverlays);
    // Comes last because it uses the buttons, the list and the card labels made above.
    refreshCaseList();
}

CasesPanel::~CasesPanel() {
    // The filter on the application is installed exactly while a rename is open, so renameRow_
    // also tells whether there is one to take off.
    if (renameRow_ >= 0)
        qApp->removeEventFilter(this);
    // A card the frame never placed is still the panel's.
    if (casesCard_ && !casesCard_->parent())
        delete casesCard_;
}

// Gives the panel its place in the view: the widget that takes the focus back, the tab widget's
// page area and the chip. The page area is found by the object name Qt gives the stacked widget
// inside a QTabWidget. When it is not found, viewPages_ stays null and placeCasesFoldedLabel
// places the chip by the tab widget's own size.
void CasesPanel::attachToView(QTabWidget *viewTabs, QWidget *canvas) {
    canvas_ = canvas;
    viewPages_ =
        viewTabs->findChild<QStackedWidget *>(QStringLiteral("qt_tabwidget_stackedwidget"), Qt::FindDirectChildrenOnly);

    // The chip that stands for the folded cases card.
    casesFoldedChip_ = new CasesChip(viewTabs);
    casesFoldedChip_->setObjectName(QStringLiteral("casesFolded"));
    casesFoldedChip_->setCursor(Qt::PointingHandCursor);
    casesFoldedChip_->setStyleSheet(
        QStringLiteral("QFrame#casesFolded { background: white; border: 1px solid #d5d8dc; border-radius: 8px; }"
                       "QFrame#casesFolded:hover { background: #f3f5f7; }"));
    casesFoldedChip_->openButton()->setIcon(casesIcon_);
    casesFoldedChip_->openButton()->setToolTip(tr("Open the list of analysis cases"));
    connect(casesFoldedChip_, &CasesChip::stepRequested, this, &CasesPanel::stepCase);
    connect(casesFoldedChip_, &CasesChip::listRequested, this, &CasesPanel::showCasesChipList);
    casesFoldedChip_->hide();
    connect(casesFoldedChip_->openButton(), &QToolButton::clicked, this, [this] {
        casesToggleAction_->setChecked(true);
        setCasesFolded(false);
    });

    // The chip hangs from the right edge of the pages and is in no layout, so a resize has to
    // place it again by hand.
    if (viewPages_)
        viewPages_->installEventFilter(this);
}

QListWidget *CasesPanel::caseList() const {
    return caseList_;
}

void CasesPanel::setResultsTable(ResultsTable *table) {
    resultsTable_ = table;
}

void CasesPanel::setSlopeCanvas(SlopeCanvas *canvas) {
    slopeCanvas_ = canvas;
}

void CasesPanel::setStatusLine(StatusLine *statusLine) {
    statusLine_ = statusLine;
}

void CasesPanel::setAnalysisRuns(AnalysisRuns *runs) {
    analysisRuns_ = runs;
}

void CasesPanel::reportStatus(const char *style, const QString &text) {
    if (!statusLine_)
        return;
    statusLine_->setStyleSheet(QString::fromLatin1(style));
    statusLine_->setText(text);
}

// Serves three watched objects: the page area, the list's viewport and, during a rename, the whole
// application. A resize of the pages is acted on but passed along. The rename comes before the
// double click, so that an open editor is dealt with before another one can start.
bool CasesPanel::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize && watched == viewPages_)
        placeCasesFoldedLabel();
    if (renameRow_ >= 0 && renameEditorEvent(watched, event))
        return true;
    if (watched == caseList_->viewport() && caseListViewportEvent(event))
        return true;
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The list

void CasesPanel::fillCaseItem(QListWidgetItem *item, int index, int decimals, const FsCriteria &criteria) const {
    // Writes one row from its case: text, index, tick, tool tip and colour. The decimals and the
    // criteria are passed in, so that filling a long list does not read the preferences again for
    // each row. The caller blocks the list's signals, since each of these calls reports a changed
    // item.
    const AnalysisCase &entry = document_->cases()[std::size_t(index)];
    // The rows are the program's own fixed texts, like the results table's cells.
    // A run that every method refused leaves rows without an F.S.: it was run, so it is not "not run".
    QString fs = entry.hasResult() ? QStringLiteral("no F.S.") : QStringLiteral("not run");
    QString toolTip = entry.name;
    if (entry.criticalFs) {
        const QString shown = fsText(*entry.criticalFs, decimals);
        fs = shown;
        if (entry.fromFile)
            fs += QStringLiteral(" (file)");
        toolTip += QStringLiteral("\nCritical FS %1, %2").arg(shown, entry.criticalFsMethod);
        if (entry.fromFile)
            toolTip +=
                QStringLiteral("\nLoaded from the file: computed %1, build %2. Run the case again to see its rows.")
                    .arg(entry.computedAt, entry.computedBuild);
    }
    // The tab is where CaseListDelegate::layoutFor splits the row. A case called Dry with an F.S.
    // of 1.234 read from a file becomes "Dry", a tab and "1.234 (file)".
    item->setText(entry.name + QLatin1Char('\t') + fs);
    // The case the row stood for when the list was filled: a row dragged elsewhere is still that case.
    item->setData(Qt::UserRole, index);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
    item->setToolTip(plainToolTip(toolTip));
    // The criteria colour the row by its F.S.; a row without one takes the secondary text colour,
    // whether the case was run or not.
    item->setForeground(entry.criticalFs ? criteria.colourFor(*entry.criticalFs)
                                         : theme::color(QStringLiteral("@textSecondary")));
}

void CasesPanel::showDefaultChoices() {
    // When the box was ticked, this sends toggled, and refreshCaseOverlays then follows the new
    // choice. When it was clear already, nothing happens.
    showTickedCasesCheck_->setChecked(false);
}

// Brings the list, its buttons, the results summary, the card and the chip into line with the
// document. It runs after each casesChanged signal and is also called directly after a switch, a
// delete or a drag that led nowhere. It reads the document and does not change it.
void CasesPanel::refreshCaseList() {
    // A run of the ticked cases opens each in turn behind its progress dialog, with the window not
    // painted: the list, the card and the summary are rebuilt once, when the run has put the case
    // it began with back.
    if (services_ && services_->batchRunning())
        return;
    const std::vector<AnalysisCase> &cases = document_->cases();
    const int count = int(cases.size());
    const int open = document_->openCaseIndex();
    {
        // Without the block, writing a tick or setting the current row would call
        // onCaseCheckStateChanged or onCaseSelectionChanged in the middle of the rebuild, and a
        // mere refresh could switch cases.
        const QSignalBlocker blocker(caseList_);
        // The items are rewritten in place rather than made anew: the list is rebuilt from within
        // its own click (a tick, a switch), and a click whose item went is no click.
        while (caseList_->count() > count)
            delete caseList_->takeItem(caseList_->count() - 1);
        while (caseList_->count() < count)
            caseList_->addItem(new QListWidgetItem);
        // Each read of a preference opens the settings: once for the list, not twice a row.
        const int decimals = fsDecimalsPreference();
        const FsCriteria criteria = fsCriteriaPreference();
        for (int k = 0; k < count; ++k)
            fillCaseItem(caseList_->item(k), k, decimals, criteria);
        // Row -1 clears the current row when no case is open.
        caseList_->setCurrentRow(open >= 0 && open < count ? open : -1);
    }

    // The last case cannot be deleted; onDeleteCase tests the same again. The move buttons are off
    // at the ends of the list: the first of three cases can go down but not up.
    deleteButton_->setEnabled(count > 1);
    upButton_->setEnabled(open > 0 && open < count);
    downButton_->setEnabled(open >= 0 && open < count - 1);

    if (services_)
        services_->refreshResultsSummary();

    // Five rows are always in view, however the card is laid out.
    const int rowHeight = caseList_->sizeHintForRow(0);
    const int frame = 2 * caseList_->frameWidth();
    // sizeHintForRow gives -1 for an empty list, hence the fixed 100. With rows 20 high and a
    // frame 1 wide, the least height is 5 * 20 + 2 = 102.
    caseList_->setMinimumHeight(rowHeight < 1 ? 100 + frame : 5 * rowHeight + frame);

    refreshCaseCard();
    placeCasesFoldedLabel();
}

void CasesPanel::commitPendingEdits() {
    if (services_)
        services_->commitPendingEdits();
}

int CasesPanel::caseIndexOfRow(int row) const {
    // Goes by the index stored in the item and not by the row. Between a drop and the refresh that
    // follows, the two differ, and the stored index still names the right case. A row that does
    // not exist gives -1, which the callers refuse.
    const QListWidgetItem *item = caseList_->item(row);
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void CasesPanel::onCaseCheckStateChanged(QListWidgetItem *item) {
    // While a case loads, changes in the list are not the user's ticks and must not be written to
    // the document.
    if (!item || document_->loadingCase())
        return;
    const int index = caseIndexOfRow(caseList_->row(item));
    const std::vector<AnalysisCase> &cases = document_->cases();
    if (index < 0 || index >= int(cases.size()))
        return;
    const bool ticked = item->checkState() == Qt::Checked;
    // A change of text or colour reaches this slot too. When the tick equals the stored one there
    // is nothing to do, and no message is shown.
    if (cases[std::size_t(index)].checked == ticked)
        return;
    // A tick chooses what the next run takes: no undo step, no change to the project.
    document_->setCaseTicked(index, ticked);
    // Counted again from the document after the tick was stored, so the message includes the case
    // just changed.
    const auto count = std::count_if(document_->cases().begin(), document_->cases().end(),
                                     [](const AnalysisCase &entry) { return entry.checked; });
    reportStatus(kInfo, tr("%1 case(s) ticked: F5 (F.S. on the tool bar) will run all of them.").arg(count));
    refreshCaseOverlays();
    placeCasesFoldedLabel();
}

// ---------------------------------------------------------------------------------------------
// Switching

void CasesPanel::onCaseSelectionChanged(int row) {
    // Runs the whole switch: the screen goes into the open case, the chosen case is loaded, the
    // undo baseline moves, and the list and the results follow. The row of the open case ends
    // here, so setting the current row back to it starts no second switch.
    if (document_->loadingCase() || row < 0)
        return;
    const int index = caseIndexOfRow(row);
    if (index < 0 || index >= int(document_->cases().size()) || index == document_->openCaseIndex())
        return;
    // Has to come before the load: applyCaseState puts the other case's values on the screen, and
    // edits not yet stored in the open case would be lost.
    document_->captureCurrentCaseState();
    if (!applyCaseState(index)) {
        // A state the program wrote always loads; were it not, the open case stays open.
        QTimer::singleShot(0, this, &CasesPanel::refreshCaseList);
        return;
    }
    // A switch is no undo step: the next step starts from the case now open.
    document_->undoBaselineOnOpenCase();
    refreshCaseList();
    showCaseResults(index, true);
}

// Loads a case and brings the section in line with it. What was going on in the open case ends
// before the load, while the overlays, the slice diagram and the F.S. label are made anew after
// it, because they depend on the case now shown. A bad index and a state that does not read both
// give false. Storing the old case, the undo baseline and the list are left to the caller.
bool CasesPanel::applyCaseState(int index) {
    if (index < 0 || index >= int(document_->cases().size()))
        return false;
    if (services_)
        services_->leaveOpenCase();
    try {
        document_->applyCaseState(index);
    } catch (const ProjectFormatError &) {
        return false;
    }
    if (services_) {
        services_->refreshCaseOverlays();
        services_->updateSliceDiagram();
    }
    if (slopeCanvas_) {
        const AnalysisCase &entry = document_->cases()[std::size_t(index)];
        if (entry.criticalFs)
            slopeCanvas_->setCriticalFsLabel(*entry.criticalFs, entry.criticalFsMethod);
        else
            slopeCanvas_->clearCriticalFsLabel();
    }
    return true;
}

// Shows the results table rows of one case and hides the others, matching them by the case name in
// the first column. That is why two cases may not share a name. When no row matches, the rows
// stored in the case are put back, and failing that the result label is cleared. With announce
// false no message is written, so that a clone can report its own.
void CasesPanel::showCaseResults(int index, bool announce) {
    if (index < 0 || index >= int(document_->cases().size()))
        return;
    // Copied: the services called below may change the list of cases.
    const AnalysisCase entry = document_->cases()[std::size_t(index)];
    QTableWidget *table = resultsTable_ ? resultsTable_->table() : nullptr;

    int shown = 0;
    if (table) {
        for (int row = 0; row < table->rowCount(); ++row) {
            const QTableWidgetItem *label = table->item(row, kCaseColumn);
            const bool ours = label && label->text() == entry.name;
            // Rows of other cases are hidden and not removed, so switching back to a case finds
            // its rows still there.
            table->setRowHidden(row, !ours);
            if (ours)
                ++shown;
        }
    }
    if (shown == 0) {
        // Rows are restored for a case with an F.S. and stored rows. An F.S. loaded from a file
        // without rows goes to the branch below, and so does a case that was not run.
        if (table && entry.criticalFs && !entry.resultRows.empty()) {
            // The table no longer holds the case's rows: its stored copies go back, written with
            // the decimals of now.
            for (const ResultRow &stored : entry.resultRows) {
                const int row = table->rowCount();
                table->insertRow(row);
                // A stored row may be longer or shorter than the table is wide; the smaller count
                // keeps both reads in range. A null entry leaves its cell empty.
                for (int column = 0; column < std::min(int(stored.size()), table->columnCount()); ++column) {
                    if (stored[std::size_t(column)])
                        table->setItem(row, column, tableItemOf(*stored[std::size_t(column)]));
                }
                ++shown;
            }
            if (services_)
                services_->refreshResultsSummary();
        } else {
            // No rows to show, so the label goes too, even if applyCaseState has just set it from
            // the stored F.S.
            if (slopeCanvas_)
                slopeCanvas_->clearCriticalFsLabel();
            if (services_)
                services_->updateContourOverlay();
        }
    }
    if (shown > 0) {
        // Set when the canvas has no label yet. After a normal switch applyCaseState has done so
        // already, and that label is left as it is.
        if (entry.criticalFs && slopeCanvas_ && !slopeCanvas_->hasCriticalFs())
            slopeCanvas_->setCriticalFsLabel(*entry.criticalFs, entry.criticalFsMethod);
        if (services_)
            services_->updateContourOverlay();
    }

    if (!announce)
        return;
    // The switch messages are plain English, like the rows they speak of.
    QString text;
    if (shown == 0)
        text =
            QStringLiteral("Switched to \"%1\": no results for this case yet; press F5 (F.S. on the tool bar) to run "
                           "it.")
                .arg(entry.name);
    else if (entry.criticalFs)
        text = QStringLiteral("Switched to \"%1\"; its last results: F.S. = %2, %3.")
                   .arg(entry.name, fsText(*entry.criticalFs), entry.criticalFsMethod);
    else
        text = QStringLiteral("Switched to \"%1\".").arg(entry.name);
    reportStatus(kInfo, text);
}

void CasesPanel::stepCase(int by) {
    // Ctrl+PgUp and the chip's arrows leave a field being typed in where it is: its typing goes
    // into the case it was typed in, before that case is stored.
    commitPendingEdits();
    // Results hidden from the section come back with any step, even one past either end.
    if (services_)
        services_->showResultsOnSection();
    // With the first of three cases open, a step of -1 gives row -1, and with the last one open a
    // step of 1 gives row 3. Both fail the test below, so the steps do not wrap round. The switch
    // itself is made by onCaseSelectionChanged, which the new current row calls.
    const int row = document_->openCaseIndex() + by;
    if (row >= 0 && row < caseList_->count())
        caseList_->setCurrentRow(row);
}

// ---------------------------------------------------------------------------------------------
// Clone

QString CasesPanel::caseNameBase(const QString &name) {
    // Strips copy tails from the end of a name until none is left. "A (copy 1) (2)" loses " (2)"
    // in the first round because a copy tail stands before it, then " (copy 1)" in the second, and
    // gives "A". A tail without a number, " (copy)", counts as well. Each round that goes on
    // shortens the name, so the loop ends.
    static const QRegularExpression copySuffix(QStringLiteral(" \\(copy(?: \\d+)?\\)$"));
    static const QRegularExpression numberSuffix(QStringLiteral(" \\(\\d+\\)$"));
    QString base = name;
    for (;;) {
        const QRegularExpressionMatch copy = copySuffix.match(base);
        if (copy.hasMatch()) {
            base.truncate(copy.capturedStart());
            continue;
        }
        // "A (copy 1) (2)" is a copy made unique: its number goes with the copy tail before it.
        // "A (2)" is a name of its own.
        const QRegularExpressionMatch number = numberSuffix.match(base);
        if (number.hasMatch() && copySuffix.match(base.left(number.capturedStart())).hasMatch()) {
            base.truncate(number.capturedStart());
            continue;
        }
        return base;
    }
}

// Takes the lowest free number, counted from the base name. A clone of "A (copy 1)" is thus "A
// (copy 2)" and not a copy of a copy, and with copies 1 and 3 in the list the next one is 2. The
// list is finite, so a free number turns up.
QString CasesPanel::cloneCaseName(const QString &name) const {
    const QString base = caseNameBase(name);
    const std::vector<AnalysisCase> &cases = document_->cases();
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1 (copy %2)").arg(base).arg(n);
        if (std::none_of(cases.begin(), cases.end(),
                         [&candidate](const AnalysisCase &entry) { return entry.name == candidate; }))
            return candidate;
    }
}

// Puts a copy of the open case into the list and opens it. The screen is stored first, so that the
// state copied is the one in view, and the undo step comes after the new list is in place.
void CasesPanel::onCloneCase() {
    commitPendingEdits(); // the copy holds what the screen shows, a typing finished
    if (!document_->loadingCase())
        document_->captureCurrentCaseState();
    std::vector<AnalysisCase> cases = document_->cases();
    const int open = document_->openCaseIndex();
    if (open < 0 || open >= int(cases.size()))
        return;
    const AnalysisCase &source = cases[std::size_t(open)];
    // Name, state and tick are carried over and nothing else. The F.S., the rows and the warnings
    // stay empty, since they belong to the run of the source.
    AnalysisCase copy;
    copy.name = cloneCaseName(source.name);
    copy.state = source.state;
    copy.checked = source.checked;

    // Copies of one case stay together: the new one goes after the last of its family.
    const QString base = caseNameBase(source.name);
    int after = open;
    // Searched from the end, so the first hit is the last of the family. With A, B, A (copy 1), C
    // and A open, the hit is at 2 and the new case goes in at 3, before C. With no other member
    // after the open case, the copy goes right behind it.
    for (int k = int(cases.size()) - 1; k > open; --k) {
        if (caseNameBase(cases[std::size_t(k)].name) == base) {
            after = k;
            break;
        }
    }
    // Kept for the message, since copy is moved into the list below. The insert may also move the
    // list's storage, so source is not used after it.
    const QString name = copy.name;
    const int index = after + 1;
    cases.insert(cases.begin() + index, std::move(copy));
    // Its state is the screen's: it opens without loading anything.
    document_->setCases(std::move(cases), index);
    document_->pushSnapshotIfChanged(QStringLiteral("Clone Analysis Case"));
    // The copy is not run: what the screen shows of the source's result goes, as in a switch.
    if (services_) {
        // These two calls are what applyCaseState would have made; a clone does not pass through
        // it, so they stand here.
        services_->refreshCaseOverlays();
        services_->updateSliceDiagram();
    }
    // The new name has no rows in the table yet, so this hides the source's rows and clears its
    // F.S. label.
    showCaseResults(index, false);
    reportStatus(kDone, tr("Cloned to \"%1\": loads, reinforcement, water and soil assignments can now diverge; the "
                           "geometry stays shared.")
                            .arg(name));
}

// ---------------------------------------------------------------------------------------------
// Rename

bool CasesPanel::renameCase(int index, const QString &text, QString *error) {
    // Gives the case at index a new name and carries it into the stored rows and the table. It
    // returns true when the name is set or needs no change. On a refusal error holds the reason,
    // except for a bad index, where it stays as it was: the callers show a message only when there
    // is text. Both the dialog and the editor in the list end here.
    if (index < 0 || index >= int(document_->cases().size()))
        return false;
    const QString name = text.trimmed();
    if (name.isEmpty()) {
        if (error)
            *error = tr("A case needs a name.");
        return false;
    }
    const QString old = document_->cases()[std::size_t(index)].name;
    // The name as it stands (a file may give one with spaces at its ends) is no rename either.
    if (name == old || text == old)
        return true;
    const std::vector<AnalysisCase> &cases = document_->cases();
    // The case itself is in the list searched, but its own name has been let through above, so a
    // hit here is another case. The comparison is exact: "Dry" and "dry" are two names.
    if (std::any_of(cases.begin(), cases.end(), [&name](const AnalysisCase &entry) { return entry.name == name; })) {
        if (error)
            *error = tr("Another case is already called \"%1\". Two cases with one name would share their results.")
                         .arg(name);
        return false;
    }

    AnalysisCase &entry = document_->editCases()[std::size_t(index)];
    entry.name = name;
    // The rows say whose they are: the stored ones and those on screen take the new name.
    for (ResultRow &row : entry.resultRows) {
        // Rows whose first cell is missing or carries some other text are left alone.
        if (row.empty() || !row.front() || row.front()->text != old)
            continue;
        // The cells are held by shared pointers. A new item takes the place of the old one, so
        // whatever else holds the old item still reads the old name.
        auto renamed = std::make_shared<ResultItem>(*row.front());
        renamed->text = name;
        row.front() = std::move(renamed);
    }
    // showCaseResults finds rows by name. If the rows on screen kept the old one, the renamed case
    // would seem to have none.
    if (QTableWidget *table = resultsTable_ ? resultsTable_->table() : nullptr) {
        for (int row = 0; row < table->rowCount(); ++row) {
            if (QTableWidgetItem *label = table->item(row, kCaseColumn); label && label->text() == old)
                label->setText(name);
        }
    }
    // Sent after the case, its stored rows and the table agree on the new name, because the
    // listeners read them at once. The undo step then records the finished rename.
    document_->notifyChanged(ProjectDocument::Cases); // the list, the summary and the card follow
    document_->pushSnapshotIfChanged(QStringLiteral("Rename Analysis Case"));
    reportStatus(kDone, tr("Renamed \"%1\" to \"%2\".").arg(old, name));
    return true;
}

// Renames the open case through a dialog. A refused name is explained in a box and the case keeps
// its old name; the dialog is not opened again.
void CasesPanel::onRenameCase() {
    commitPendingEdits();
    const int open = document_->openCaseIndex();
    if (open < 0 || open >= int(document_->cases().size()))
        return;
    QInputDialog dialog(caseList_->window());
    dialog.setObjectName(QStringLiteral("renameCaseDialog"));
    dialog.setWindowTitle(tr("Rename Analysis Case"));
    dialog.setLabelText(tr("Name:"));
    dialog.setTextValue(document_->cases()[std::size_t(open)].name);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    // Ends quietly on success and also on a refusal that gave no reason, which here means that the
    // index was no longer valid.
    if (renameCase(open, dialog.textValue(), &error) || error.isEmpty())
        return;
    QMessageBox box(QMessageBox::Warning, tr("Rename Analysis Case"), error, QMessageBox::Ok, caseList_->window());
    box.setObjectName(QStringLiteral("renameCaseRefusedBox"));
    box.setTextFormat(Qt::PlainText); // the name is the user's text
    box.exec();
}

QLineEdit *CasesPanel::caseNameEditor() const {
    return caseNameEditor_;
}

// Opens the name editor over a row. One editor is made on first use and reused after that.
// renameRow_ holds the row while the editor is open and is -1 otherwise, and the other rename
// methods go by it.
void CasesPanel::startCaseRename(int row) {
    const int index = caseIndexOfRow(row);
    if (index < 0 || index >= int(document_->cases().size()))
        return;
    if (!caseNameEditor_) {
        caseNameEditor_ = new QLineEdit(caseList_->viewport());
        caseNameEditor_->setObjectName(QStringLiteral("caseNameEditor"));
        connect(caseNameEditor_, &QLineEdit::editingFinished, this, [this] { finishCaseRename(true); });
    }
    // Installed once for each rename: a start while one is open changes the row but leaves the
    // filter in place. finishCaseRename takes it off.
    if (renameRow_ < 0)
        qApp->installEventFilter(this); // a press anywhere else ends the rename
    renameRow_ = row;
    caseNameEditor_->setText(document_->cases()[std::size_t(index)].name);
    // visualItemRect is in viewport coordinates, and the editor is a child of the viewport, so the
    // rectangle fits without conversion.
    caseNameEditor_->setGeometry(caseList_->visualItemRect(caseList_->item(row)));
    caseNameEditor_->selectAll();
    caseNameEditor_->show();
    caseNameEditor_->setFocus(Qt::OtherFocusReason);
}

// Closes the editor and, when commit is true, renames the case. Return, the loss of focus, a press
// elsewhere and Escape all lead here, and several of them may come for one rename. The first one
// does the work, and the later ones find renameRow_ at -1 and return.
void CasesPanel::finishCaseRename(bool commit) {
    if (!caseNameEditor_ || renameRow_ < 0)
        return;
    // Reset first: hiding the editor finishes its editing once more.
    const int row = renameRow_;
    // The order matters most for Escape: the hidden editor loses the focus and reports
    // editingFinished, which asks for a commit. With the row already reset, that call returns and
    // the dropped text is not saved.
    renameRow_ = -1;
    qApp->removeEventFilter(this);
    const QString text = caseNameEditor_->text();
    caseNameEditor_->hide();
    caseList_->setFocus(Qt::OtherFocusReason);
    if (!commit)
        return;
    QString error;
    // A refusal is reported in the status line and not in a box, and the row keeps its old name.
    // The row is turned into a case index first, as renameCase counts cases.
    if (!renameCase(caseIndexOfRow(row), text, &error) && !error.isEmpty())
        reportStatus(kError, error);
}

// Sees the events of the whole application while a rename is open. It returns true for Escape in
// the editor, which goes no further, and lets the rest through after acting on it.
bool CasesPanel::renameEditorEvent(QObject *watched, QEvent *event) {
    const bool inEditor =
        watched == caseNameEditor_ ||
        (caseNameEditor_ && watched->isWidgetType() && caseNameEditor_->isAncestorOf(static_cast<QWidget *>(watched)));
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Escape belongs to the editor, not to a shortcut of the window.
        if (inEditor && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            // Accepting the override makes Qt deliver Escape as an ordinary key press, which the
            // next case handles. Otherwise a shortcut on that key could take it.
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress:
        if (inEditor && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            finishCaseRename(false);
            return true;
        }
        return false;
    case QEvent::MouseButtonPress:
        // Qt first delivers a press to the window object, which is no widget, and then to the
        // widget under the mouse. The type test skips the first delivery; without it a click
        // inside the editor would end the rename.
        if (!inEditor && watched->isWidgetType())
            finishCaseRename(true);
        return false; // the press goes on to what was pressed
    default:
        return false;
    }
}

// Starts a rename for a double click of the left button on a row, outside its tick box. Returning
// true keeps the event from the list. In the other cases the list handles it as usual.
bool CasesPanel::caseListViewportEvent(QEvent *event) {
    if (event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mouse->position().toPoint();
    const QModelIndex index = caseList_->indexAt(at);
    if (!index.isValid())
        return false;
    // A double click on the tick box only ticks.
    QStyleOptionViewItem option;
    // The option is built by hand, because the view makes one for painting but none is at hand
    // here. The delegate then adds the tick box from the item, and the style can say where the box
    // lies within the row.
    option.initFrom(caseList_->viewport());
    option.rect = caseList_->visualRect(index);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.widget = caseList_;
    const QStyleOptionViewItem prepared = caseListDelegate_->optionFor(option, index);
    const QRect tick = caseList_->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &prepared, caseList_);
    if (tick.contains(at))
        return false;
    startCaseRename(index.row());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Order and delete

void CasesPanel::queueCaseMove(int start, int row) {
    // The list reports where the row was dropped before its own move ends; act once it has.
    const int target = row > start ? row - 1 : row;
    // The drop row is counted with the dragged row still in its old place. Of four rows, row 0
    // dropped before row 3 ends up at 2, hence the - 1 above for a move down; row 3 dropped before
    // row 1 ends up at 1 and needs no change.
    QTimer::singleShot(0, this, [this, start, target] { onCaseRowsDragged(start, target); });
}

void CasesPanel::onCaseRowsDragged(int from, int to) {
    if (from == to)
        refreshCaseList(); // the row the list moved goes back where it was
    else
        moveCase(from, to);
}

// Moves a case to another place in the list. Drags, buttons and keys meet here, and a target
// outside the list is refused here, so the callers need not test for the ends.
void CasesPanel::moveCase(int from, int to) {
    commitPendingEdits();
    const int count = int(document_->cases().size());
    if (from < 0 || to < 0 || from >= count || to >= count || from == to)
        return;
    // The case on screen is stored before the order changes, so that the undo step below holds its
    // latest values.
    if (!document_->loadingCase())
        document_->captureCurrentCaseState();
    document_->moveCase(from, to); // the case list follows the document's signal
    document_->pushSnapshotIfChanged(QStringLiteral("Reorder Analysis Cases"));
}

// With the first case open the target is -1, and with no case open the start is -1. moveCase
// refuses both.
void CasesPanel::onMoveCaseUp() {
    const int open = document_->openCaseIndex();
    moveCase(open, open - 1);
}

void CasesPanel::onMoveCaseDown() {
    const int open = document_->openCaseIndex();
    moveCase(open, open + 1);
}

// Deletes the open case after a question and opens the one that takes its place. The work is done
// on a copy of the list, so answering No leaves the document's list as it was. One case has to
// remain, so a single case is not deleted.
void CasesPanel::onDeleteCase() {
    // A shared value still being typed goes to the case that takes the place: finished first.
    commitPendingEdits();
    std::vector<AnalysisCase> cases = document_->cases();
    const int open = document_->openCaseIndex();
    if (cases.size() < 2 || open < 0 || open >= int(cases.size()))
        return;
    const QString name = cases[std::size_t(open)].name;
    QMessageBox box(QMessageBox::Question, tr("Delete Analysis Case"),
                    tr("Delete \"%1\"? Its loads, reinforcement and soil assignments will be lost. The shared "
                       "geometry is not affected.")
                        .arg(name),
                    QMessageBox::Yes | QMessageBox::No, caseList_->window());
    box.setObjectName(QStringLiteral("deleteCaseBox"));
    box.setTextFormat(Qt::PlainText); // the name is the user's text
    // Return or a hasty click through the keyboard keeps the case.
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
        return;

    // Nothing of the screen is kept: the case goes as it is. Its rows leave the table, so that a
    // later case of the same name never shows them as its own.
    cases.erase(cases.begin() + open);
    if (QTableWidget *table = resultsTable_ ? resultsTable_->table() : nullptr) {
        // Goes from the bottom up, because removing a row shifts the ones below it. From the top
        // down, the row after a removed one would be skipped.
        for (int row = table->rowCount() - 1; row >= 0; --row) {
            const QTableWidgetItem *label = table->item(row, kCaseColumn);
            if (label && label->text() == name)
                table->removeRow(row);
        }
    }
    // Counted after the erase and before the list is moved away. Of three cases, deleting the last
    // (open 2) gives min(2, 1) = 1, the new last one, while deleting the first gives 0, the case
    // that moved up.
    const int next = std::min(open, int(cases.size()) - 1);
    // With -1 no case counts as open until applyCaseState has loaded the next one.
    document_->setCases(std::move(cases), -1);
    applyCaseState(next); // the case that took the place, with the screen's shared parts
    refreshCaseList();
    showCaseResults(next, false);
    // Comes last, so that the step holds the shorter list together with the case now open.
    document_->pushSnapshotIfChanged(QStringLiteral("Delete Analysis Case"));
}

// ---------------------------------------------------------------------------------------------
// Folding, width and the chip

void CasesPanel::setCasesFolded(bool folded) {
    // Keeps the action in step with the card. Changing it sends toggled, which calls this method
    // again with the same value. The inner call finds the action right and does the folding; back
    // in the outer call folded equals casesFolded_, and it returns.
    if (casesToggleAction_->isChecked() == folded)
        casesToggleAction_->setChecked(!folded);
    if (folded == casesFolded_)
        return;
    if (!folded) {
        // Taking the focus away makes a line edit finish its editing, so what was being typed is
        // recorded before the list opens. The canvas gets the focus afterwards.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        if (canvas_)
            canvas_->setFocus(Qt::OtherFocusReason);
    }
    // Set before the signal, so that a listener that calls back into the panel sees the new state.
    casesFolded_ = folded;
    Q_EMIT casesFoldedChanged(folded); // the frame lays the card out, and with it the chip
    placeCasesFoldedLabel();
}

void CasesPanel::showManageCases() {
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    if (canvas_)
        canvas_->setFocus(Qt::OtherFocusReason);
    if (!casesToggleAction_->isChecked())
        casesToggleAction_->setChecked(true); // unfolds through the toggle
    // Covers an action that was checked while the card was still folded: no toggled signal came
    // above, so the card is opened directly.
    if (casesFolded_)
        setCasesFolded(false);
}

// Keeps the card's width within the limits and reports a change: a drag to 200 gives 272, one to
// 900 gives 600. A drag that goes on past a limit gives the same width again and sends no further
// signal.
void CasesPanel::setCasesWidth(int width) {
    width = std::clamp(width, kCasesMinWidth, kCasesMaxWidth);
    if (width == casesCardWidth_)
        return;
    casesCardWidth_ = width;
    Q_EMIT casesCardWidthChanged(width);
}

// Makes the chip's text: the place in the list, the name, the F.S. and, where it applies, the
// lowest F.S. of the ticked cases. The result is rich text, as the F.S. values are coloured. The
// widths are measured on plain copies, because the tags take no room on screen. With no case open
// the text is empty.
QString CasesPanel::casesChipText() const {
    const std::vector<AnalysisCase> &cases = document_->cases();
    const int openCaseIndex = document_->openCaseIndex();
    if (openCaseIndex < 0 || openCaseIndex >= static_cast<int>(cases.size()))
        return {};
    const AnalysisCase &open = cases[static_cast<std::size_t>(openCaseIndex)];
    const FsCriteria criteria = fsCriteriaPreference();
    const auto coloured = [&criteria](double fs) {
        return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(criteria.colourFor(fs).name(), fsText(fs));
    };

    // The lowest F.S. of the ticked cases, shown when it is below the open case's.
    std::optional<double> lowest;
    for (const AnalysisCase &entry : cases) {
        if (entry.checked && entry.criticalFs && (!lowest || *entry.criticalFs < *lowest))
            lowest = entry.criticalFs;
    }
    // With the open case at 1.50 and a ticked one at 1.32, the 1.32 is shown. When the open case
    // is itself the lowest, the test is false and the number is not given twice. An open case
    // without an F.S. lets the minimum show.
    const bool showMin = lowest && (!open.criticalFs || *lowest < *open.criticalFs);

    const QString separator = QStringLiteral(" \u00b7 ");
    const QString position = tr("%1/%2").arg(openCaseIndex + 1).arg(cases.size());
    const QString fs = open.criticalFs ? fsText(*open.criticalFs) : open.hasResult() ? tr("no F.S.") : tr("not run");
    const QString minText = showMin ? tr("min %1").arg(fsText(*lowest)) : QString();

    // The name takes what the chip's 272 pixels leave, never less than 40.
    QFont font = casesFoldedChip_ ? casesFoldedChip_->font() : caseList_->font();
    font.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(font);
    const int button = casesFoldedChip_ ? casesFoldedChip_->openButton()->sizeHint().width() : 0;
    // The parts that are not shortened, with the separators on both sides of the name.
    QString fixed = position + separator + separator + fs;
    if (showMin)
        fixed += separator + minText;
    // With a button 20 wide and fixed parts of 150, the name gets 272 - 44 - 150 = 78. With fixed
    // parts of 200 only 28 would be left, so it gets 40 and the chip grows wider than the 272.
    const int room = std::max(40, kCasesMinWidth - (button + 24) - metrics.horizontalAdvance(fixed));
    // Shortened first and escaped after. The other way round, the cut could fall inside an entity
    // such as &amp; and the width would be measured on characters that are not shown.
    const QString name = metrics.elidedText(open.name, Qt::ElideRight, room).toHtmlEscaped();

    QString text = position + separator + name + separator + (open.criticalFs ? coloured(*open.criticalFs) : fs);
    if (showMin)
        text += separator + tr("min %1").arg(coloured(*lowest));
    return text;
}

// Shows the chip at the top right of the view while the card is folded and hides it otherwise. It
// is called after a change of the list, a tick, a fold and a resize of the pages, so it does no
// more than is needed: the text is set when it differs, and the signal is sent when the chip
// appears, moves or goes.
void CasesPanel::placeCasesFoldedLabel() {
    if (!casesFoldedChip_)
        return;
    if (casesFolded_) {
        const QString text = casesChipText();
        if (text != casesFoldedChip_->text()) {
            casesFoldedChip_->setText(text);
            const std::vector<AnalysisCase> &cases = document_->cases();
            const int openCaseIndex = document_->openCaseIndex();
            const bool valid = openCaseIndex >= 0 && openCaseIndex < static_cast<int>(cases.size());
            casesFoldedChip_->setToolTip(valid ? plainToolTip(cases[static_cast<std::size_t>(openCaseIndex)].name)
                                               : QString());
            // The position below is worked out from the chip's width, so the size has to follow
            // the new text first.
            casesFoldedChip_->adjustSize();
        }
        const QWidget *view = casesFoldedChip_->parentWidget();
        const int right = viewPages_ ? viewPages_->geometry().right() : view->width() - 1;
        const int top = viewPages_ ? viewPages_->geometry().top() + 10 : 10;
        // With the right edge of the pages at 799 and a chip 200 wide, x is 590 and the chip ends
        // at 789. As it hangs from the right edge, a change of its width moves it as well and is
        // reported as a move.
        const QPoint position(right - 9 - casesFoldedChip_->width(), top);
        const bool moved = casesFoldedChip_->pos() != position;
        if (moved)
            casesFoldedChip_->move(position);
        casesFoldedChip_->raise();
        // isHidden asks about the chip itself. isVisible would also be false while the window
        // around it is not yet shown, and the chip would count as newly shown each time.
        const bool shown = casesFoldedChip_->isHidden();
        if (shown)
            casesFoldedChip_->show();
        if (shown || moved)
            Q_EMIT casesFoldedLabelPlaced();
    } else if (casesFoldedChip_->isVisible()) {
        casesFoldedChip_->hide();
        Q_EMIT casesFoldedLabelPlaced();
    }
}

// The chip's rectangle in canvas coordinates, cut to the canvas. The chip is a child of the tab
// widget and not of the canvas, so its corner goes by way of global coordinates. The rectangle is
// empty when the chip is hidden or there is no chip or canvas.
QRect CasesPanel::casesFoldedLabelOnCanvas() const {
    if (!casesFoldedChip_ || casesFoldedChip_->isHidden() || !canvas_)
        return {};
    const QPoint topLeft = canvas_->mapFromGlobal(casesFoldedChip_->mapToGlobal(QPoint(0, 0)));
    return QRect(topLeft, casesFoldedChip_->size()).intersected(canvas_->rect());
}

} // namespace tarvelo
