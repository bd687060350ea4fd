// The cases card, its chip and its actions.
//
// Until cases can be cloned, renamed, deleted and compared, the list shows the cases with their
// ticks, opens the case chosen and takes reordering by drag, the card folds and unfolds, the chip
// names the open case, and the case buttons and keys do nothing.
#include "results/CasesPanel.h"

#include "document/ProjectDocument.h"
#include "widgets/CasesChip.h"
#include "widgets/FitScroll.h"
#include "widgets/StepPanel.h"
#include "widgets/StretchList.h"
#include "widgets/SvgIconEngine.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvelo {

namespace {

constexpr int kCasesMinWidth = 272;
constexpr int kCasesMaxWidth = 600;

} // namespace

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
    };
    caseButton(QStringLiteral("casesClone"), QStringLiteral("clone"), tr("Clone the open case"));
    caseButton(QStringLiteral("casesRename"), QStringLiteral("rename"), tr("Rename the open case"));
    caseButton(QStringLiteral("casesDelete"), QStringLiteral("delete"), tr("Delete the open case"));
    caseButton(QStringLiteral("casesUp"), QStringLiteral("move-up"), tr("Move the open case up (Alt+Up)"));
    caseButton(QStringLiteral("casesDown"), QStringLiteral("move-down"), tr("Move the open case down (Alt+Down)"));
    buttonRow->addStretch();
    casesLayout->addLayout(buttonRow);
    // The move buttons' keys: held here so that they never move the list's current row instead.
    for (const QKeySequence &keys : {QKeySequence(Qt::ALT | Qt::Key_Up), QKeySequence(Qt::ALT | Qt::Key_Down)}) {
        auto *key = new QShortcut(keys, casesGroup);
        key->setContext(Qt::WidgetWithChildrenShortcut);
    }

    caseList_ = new StretchList<QListWidget>(casesGroup);
    caseList_->setObjectName(QStringLiteral("caseListWidget"));
    // Asked for, not given to the window beneath.
    caseList_->setContextMenuPolicy(Qt::CustomContextMenu);
    caseList_->setDragDropMode(QAbstractItemView::InternalMove);
    caseList_->setDefaultDropAction(Qt::MoveAction);
    caseList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    caseList_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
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
    auto *caseCardTitle = new QLabel(caseCard);
    caseCardTitle->setObjectName(QStringLiteral("caseCardTitle"));
    caseCardTitle->setWordWrap(true);
    QFont titleFont = caseCardTitle->font();
    titleFont.setWeight(QFont::Bold);
    caseCardTitle->setFont(titleFont);
    auto *caseCardBody = new QLabel(caseCard);
    caseCardBody->setObjectName(QStringLiteral("caseCardBody"));
    caseCardBody->setWordWrap(true);
    caseCardBody->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *caseCardWarning = new QLabel(caseCard);
    caseCardWarning->setObjectName(QStringLiteral("caseCardWarning"));
    caseCardWarning->setWordWrap(true);
    caseCardWarning->setStyleSheet(QStringLiteral("background: #FFF3CD; color: #664D03; padding: 2px;"));
    caseCardWarning->hide();
    auto *caseCardLog = new QLabel(QStringLiteral("<a href=\"log\">%1</a>").arg(tr("Full log...")), caseCard);
    caseCardLog->setObjectName(QStringLiteral("caseCardLog"));
    caseCardLog->setToolTip(tr("Every method's numbers and the search's status line"));
    for (QLabel *label : {caseCardTitle, caseCardBody, caseCardWarning, caseCardLog})
        cardLayout->addWidget(label);
    belowLayout->addWidget(caseCard);
    auto *showTickedCasesCheck = new QCheckBox(tr("Show all ticked cases\non the section"), belowContent);
    showTickedCasesCheck->setObjectName(QStringLiteral("showTickedCasesCheck"));
    showTickedCasesCheck->setChecked(false);
    belowLayout->addWidget(showTickedCasesCheck);
    casesHint_ = new QLabel(
        tr("All cases share ONE geometry: Points, Region shapes and the Material library. Editing those updates "
           "every case at once. Everything else is per-case: which Material each Region uses (including \"No "
           "soil\"), water table, seismic, live loads, reinforcement, tension crack, search settings and results."),
        belowContent);
    casesHint_->setObjectName(QStringLiteral("hint"));
    casesHint_->setWordWrap(true);
    belowLayout->addWidget(casesHint_);
    auto *compareCasesButton = new QPushButton(tr("Compare cases..."), belowContent);
    compareCasesButton->setObjectName(QStringLiteral("compareCasesButton"));
    belowLayout->addWidget(compareCasesButton);
    belowContent->installEventFilter(casesBelow);
    casesBelow->setWidget(belowContent);
    casesLayout->addWidget(casesBelow);

    connect(caseList_->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int, const QModelIndex &, int row) { queueCaseMove(start, row); });
    connect(caseList_, &QListWidget::itemChanged, this, &CasesPanel::onCaseCheckStateChanged);
    connect(caseList_, &QListWidget::currentRowChanged, this, &CasesPanel::onCaseSelectionChanged);

    // The card: a header with the fold button over the cases group.
    casesGroup->setTitle(QString());
    casesGroup->setFlat(true);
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
    connect(casesFoldButton, &QToolButton::clicked, this, [this] {
        casesToggleAction_->setChecked(false);
        setCasesFolded(true);
    });
    connect(casesToggleAction_, &QAction::toggled, this, [this](bool on) { setCasesFolded(!on); });
    connect(previousCaseAction_, &QAction::triggered, this, [this] { stepCase(-1); });
    connect(nextCaseAction_, &QAction::triggered, this, [this] { stepCase(1); });
    connect(casesCard_, &StepPanel::widthDragged, this, &CasesPanel::setCasesWidth);

    // The ticks set in the list are the document's already (see onCaseCheckStateChanged).
    connect(document_, &ProjectDocument::casesChanged, this, [this] {
        if (!tickingCase_ && !switchingCase_)
            refreshCaseList();
    });
}

CasesPanel::~CasesPanel() {
    // A card the frame never placed is still the panel's.
    if (casesCard_ && !casesCard_->parent())
        delete casesCard_;
}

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
    casesFoldedChip_->hide();
    connect(casesFoldedChip_->openButton(), &QToolButton::clicked, this, [this] {
        casesToggleAction_->setChecked(true);
        setCasesFolded(false);
    });

    if (viewPages_)
        viewPages_->installEventFilter(this);
}

QListWidget *CasesPanel::caseList() const {
    return caseList_;
}

bool CasesPanel::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize && watched == viewPages_)
        placeCasesFoldedLabel();
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The list

void CasesPanel::refreshCaseList() {
    const QSignalBlocker blocker(caseList_);
    caseList_->clear();
    const int openCaseIndex = document_->openCaseIndex();
    for (const AnalysisCase &analysisCase : document_->cases()) {
        auto *item = new QListWidgetItem(analysisCase.name, caseList_);
        // The case's place when the list was built: a row dragged elsewhere is still that case.
        item->setData(Qt::UserRole, caseList_->count() - 1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(analysisCase.checked ? Qt::Checked : Qt::Unchecked);
    }
    if (openCaseIndex >= 0 && openCaseIndex < caseList_->count())
        caseList_->setCurrentRow(openCaseIndex);
    placeCasesFoldedLabel();
}

void CasesPanel::onCaseCheckStateChanged(QListWidgetItem *item) {
    if (!item)
        return;
    // The list shows the tick already; rebuilding it under the click would drop the item clicked.
    const QScopedValueRollback guard(tickingCase_, true);
    document_->setCaseTicked(caseList_->row(item), item->checkState() == Qt::Checked);
}

void CasesPanel::onCaseSelectionChanged(int row) {
    const QListWidgetItem *item = caseList_->item(row);
    if (!item || document_->loadingCase() || document_->applyingSnapshot())
        return;
    const int index = item->data(Qt::UserRole).toInt();
    if (index == document_->openCaseIndex() || index < 0 || index >= int(document_->cases().size()))
        return;
    // The list shows the chosen row already; rebuilding it under the click would drop the item.
    const QScopedValueRollback guard(switchingCase_, true);
    document_->captureCurrentCaseState();
    try {
        document_->applyCaseState(index);
    } catch (const ProjectFormatError &) {
        // A state the program wrote always loads; were it not, the open case stays open.
        QTimer::singleShot(0, this, &CasesPanel::refreshCaseList);
        return;
    }
    document_->undoBaselineOnOpenCase();
    placeCasesFoldedLabel();
}

void CasesPanel::queueCaseMove(int start, int row) {
    // The list reports where the row was dropped before its own move ends; act once it has.
    const int target = row > start ? row - 1 : row;
    QTimer::singleShot(0, this, [this, start, target] {
        if (target == start)
            refreshCaseList();
        else
            moveCase(start, target);
    });
}

void CasesPanel::moveCase(int from, int to) {
    document_->moveCase(from, to); // the case list follows the document's signal
    document_->pushSnapshotIfChanged(QStringLiteral("Reorder Analysis Cases"));
}

void CasesPanel::stepCase(int by) {
    const int row = document_->openCaseIndex() + by;
    if (row >= 0 && row < caseList_->count())
        caseList_->setCurrentRow(row);
}

// ---------------------------------------------------------------------------------------------
// Folding, width and the chip

void CasesPanel::setCasesFolded(bool folded) {
    if (casesToggleAction_->isChecked() == folded)
        casesToggleAction_->setChecked(!folded);
    if (folded == casesFolded_)
        return;
    if (!folded) {
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        if (canvas_)
            canvas_->setFocus(Qt::OtherFocusReason);
    }
    casesFolded_ = folded;
    Q_EMIT casesFoldedChanged(folded); // the frame lays the card out, and with it the chip
    placeCasesFoldedLabel();
}

void CasesPanel::setCasesWidth(int width) {
    width = std::clamp(width, kCasesMinWidth, kCasesMaxWidth);
    if (width == casesCardWidth_)
        return;
    casesCardWidth_ = width;
    Q_EMIT casesCardWidthChanged(width);
}

QString CasesPanel::casesChipText() const {
    const std::vector<AnalysisCase> &cases = document_->cases();
    const int openCaseIndex = document_->openCaseIndex();
    if (openCaseIndex < 0 || openCaseIndex >= static_cast<int>(cases.size()))
        return {};
    const AnalysisCase &open = cases[static_cast<std::size_t>(openCaseIndex)];
    const QString separator = QStringLiteral(" \u00b7 ");
    const QString fs = open.criticalFs ? QString::number(*open.criticalFs, 'f', 3) : tr("not run");
    return tr("%1/%2").arg(openCaseIndex + 1).arg(cases.size()) + separator + open.name.toHtmlEscaped() + separator +
           fs;
}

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
            casesFoldedChip_->setToolTip(valid ? cases[static_cast<std::size_t>(openCaseIndex)].name : QString());
            casesFoldedChip_->adjustSize();
        }
        const QWidget *view = casesFoldedChip_->parentWidget();
        const int right = viewPages_ ? viewPages_->geometry().right() : view->width() - 1;
        const int top = viewPages_ ? viewPages_->geometry().top() + 10 : 10;
        const QPoint position(right - 9 - casesFoldedChip_->width(), top);
        const bool moved = casesFoldedChip_->pos() != position;
        if (moved)
            casesFoldedChip_->move(position);
        casesFoldedChip_->raise();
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

QRect CasesPanel::casesFoldedLabelOnCanvas() const {
    if (!casesFoldedChip_ || casesFoldedChip_->isHidden() || !canvas_)
        return {};
    const QPoint topLeft = canvas_->mapFromGlobal(casesFoldedChip_->mapToGlobal(QPoint(0, 0)));
    return QRect(topLeft, casesFoldedChip_->size()).intersected(canvas_->rect());
}

} // namespace tarvelo
