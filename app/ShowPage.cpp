/*
 * Builds the check boxes that choose what the section canvas draws, and keeps them in step with
 * the canvas's mask and the menu entries. A ticked group box drives its menu entry, whose handler
 * changes the canvas, and the boxes are then read back from the canvas. Changes to many groups at
 * once go through applyViewGroups, which writes the canvas and the entries directly with signals
 * blocked. The axes, region label and same-material boxes are not view-group boxes, so they have
 * paths of their own.
 */
#include "app/ShowPage.h"

#include "app/AxesSettingsBox.h"
#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Seventeen set bits, 0 to 16: this has to grow together with kViewGroupCount when a group is
// added.
constexpr unsigned kAllViewGroups = 0x1ffff;
// Axes (8) and region names (10) stay on in the canvas; their boxes decide what is seen.
constexpr unsigned kAlwaysOnGroups = (1u << 8) | (1u << 10);
// The fifteen entries below plus bits 8 and 10, which have no entry; both vectors indexed by bit
// take this size.
constexpr int kViewGroupCount = 17;

// A null box is skipped because the slots of bits 8 and 10 stay empty. The block silences every
// listener, so a caller must itself do what a toggle would have done, such as enabling the label
// combo.
void setCheckedQuietly(QAbstractButton *box, bool on) {
    if (!box)
        return;
    const QSignalBlocker blocker(box);
    box->setChecked(on);
}

} // namespace

const std::vector<ShowPage::ViewGroupEntry> &ShowPage::viewGroupEntries() {
    // The texts are only marked for translation here and go through tr() when a box is built,
    // since a static table would otherwise keep the language of its first use. Position gives the
    // page order and the group number gives the bit, so the two must not be mixed.
    static const std::vector<ViewGroupEntry> entries = {
        {0, QT_TR_NOOP("&Points"), QT_TR_NOOP("Points")},
        {9, QT_TR_NOOP("Point &numbers"), QT_TR_NOOP("Point numbers")},
        {1, QT_TR_NOOP("&Soil colours"), QT_TR_NOOP("Soil colours")},
        {2, QT_TR_NOOP("&Grid and radius"), QT_TR_NOOP("Grid and radius")},
        {13, QT_TR_NOOP("F.S. &label"), QT_TR_NOOP("F.S. label")},
        {3, QT_TR_NOOP("Sli&p surface"), QT_TR_NOOP("Slip surface")},
        {14, QT_TR_NOOP("Sliding &mass (hatched)"), QT_TR_NOOP("Sliding mass (hatched)")},
        {15, QT_TR_NOOP("Sl&ice lines"), QT_TR_NOOP("Slice lines")},
        {4, QT_TR_NOOP("&Contour"), QT_TR_NOOP("Contour")},
        {5, QT_TR_NOOP("&Loads"), QT_TR_NOOP("Loads")},
        {11, QT_TR_NOOP("R&einforcement"), QT_TR_NOOP("Reinforcement")},
        {12, QT_TR_NOOP("Tension &crack"), QT_TR_NOOP("Tension crack")},
        {6, QT_TR_NOOP("&Water table line"), QT_TR_NOOP("Water table line")},
        {16, QT_TR_NOOP("Water table p&oints"), QT_TR_NOOP("Water table points")},
        {7, QT_TR_NOOP("&Text and arrows"), QT_TR_NOOP("Text and arrows")},
    };
    return entries;
}

ShowPage::ShowPage(tarvelo::ProjectDocument *document, HelpTopics *help, std::vector<QAction *> viewGroupActions,
                   QWidget *parent)
    : QWidget(parent), document_(document), viewGroupActions_(std::move(viewGroupActions)) {
    // Pads a shorter list with nulls, so that indexing by any bit from 0 to 16 stays in range.
    viewGroupActions_.resize(kViewGroupCount, nullptr);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new QGroupBox(tr("Show on the section"), this);
    box->setObjectName(QStringLiteral("showPageBox"));
    auto *boxLayout = new QVBoxLayout(box);
    outer->addWidget(box);
    outer->addStretch(1);

    showPageChecks_.assign(kViewGroupCount, nullptr);
    regionLabelsCheck_ = new QCheckBox(tr("Region labels"), box);
    regionLabelsCheck_->setObjectName(QStringLiteral("showRegionLabels"));
    regionLabelsCheck_->setChecked(true);
    connect(regionLabelsCheck_, &QCheckBox::toggled, this, &ShowPage::regionLabelsEdited);
    regionLabelModeCombo_ = new QComboBox(box);
    regionLabelModeCombo_->setObjectName(QStringLiteral("regionLabelMode"));
    // Filled before the connection below: adding the first item moves the current index from -1 to
    // 0, which would emit regionLabelsEdited during construction.
    regionLabelModeCombo_->addItems({tr("Region ID"), tr("Material name"), tr("Both")});
    regionLabelModeCombo_->setMinimumHeight(26);
    connect(regionLabelModeCombo_, &QComboBox::currentIndexChanged, this, &ShowPage::regionLabelsEdited);

    for (const ViewGroupEntry &entry : viewGroupEntries()) {
        auto *check = new QCheckBox(tr(entry.label), box);
        check->setObjectName(QStringLiteral("showGroup%1").arg(entry.group));
        // Ticked before toggled is connected, so building the page neither triggers an entry nor
        // records a step.
        check->setChecked(true);
        if (entry.group == SlopeCanvas::Contour) {
            check->setToolTip(tr("Contours: Bishop, over the centres the search tried (its filters, reinforcement "
                                 "and crack).\nWhite: no circle at that centre passed the filters.\nRed dot: the "
                                 "critical centre."));
        }
        const int group = entry.group;
        connect(check, &QCheckBox::toggled, this, [this, group](bool on) {
            // Through the submenu entry, whose handler changes the canvas and records the step;
            // then the box is set back from the canvas.
            if (QAction *action = viewGroupActions_[static_cast<std::size_t>(group)])
                action->setChecked(on);
            // If the entry is missing or the canvas did not follow, this puts the box back to what
            // is drawn. The read-back is quiet, so it does not enter this handler again.
            syncViewGroupChecks();
        });
        showPageChecks_[static_cast<std::size_t>(group)] = check;
        boxLayout->addWidget(check);

        if (entry.group == SlopeCanvas::SoilColours) {
            sameMaterialEdgesCheck_ = new QCheckBox(tr("Boundaries between regions"), box);
            sameMaterialEdgesCheck_->setObjectName(QStringLiteral("showSameMaterialEdges"));
            sameMaterialEdgesCheck_->setToolTip(
                tr("Boundaries between regions of the same material. Unticked: regions of one material read as one "
                   "body, and a region with no soil is not drawn. Drawing only; the regions are unchanged."));
            sameMaterialEdgesCheck_->setChecked(true);
            // No view-group bit stands behind this box, so it speaks to the canvas directly and
            // records its own step.
            connect(sameMaterialEdgesCheck_, &QCheckBox::toggled, this, [this](bool on) {
                if (canvas_)
                    canvas_->setSameMaterialEdgesShown(on);
                document_->pushSnapshotIfChanged(
                    QStringLiteral("Show Boundaries Between Regions Of The Same Material"));
            });
            boxLayout->addWidget(sameMaterialEdgesCheck_);
        }
        if (entry.group == SlopeCanvas::PointNumbers) {
            boxLayout->addWidget(regionLabelsCheck_);
            auto *modeRow = new QHBoxLayout;
            modeRow->setContentsMargins(22, 0, 0, 0);
            modeRow->addWidget(new QLabel(tr("Label shows:"), box));
            modeRow->addWidget(regionLabelModeCombo_, 1);
            boxLayout->addLayout(modeRow);
            connect(regionLabelsCheck_, &QCheckBox::toggled, regionLabelModeCombo_, &QWidget::setEnabled);
            // The connection only reports later toggles, so the starting state is set by hand.
            regionLabelModeCombo_->setEnabled(regionLabelsCheck_->isChecked());
        }
    }

    auto *buttonRow = new QHBoxLayout;
    auto *showAll = new QPushButton(tr("Show all"), box);
    showAll->setObjectName(QStringLiteral("showPageAll"));
    connect(showAll, &QPushButton::clicked, this, [this] { showAllOrNone(true); });
    auto *hideAll = new QPushButton(tr("Hide all"), box);
    hideAll->setObjectName(QStringLiteral("showPageNone"));
    connect(hideAll, &QPushButton::clicked, this, [this] { showAllOrNone(false); });
    buttonRow->addWidget(showAll);
    buttonRow->addWidget(hideAll);
    buttonRow->addStretch(1);
    boxLayout->addLayout(buttonRow);

    // The axes settings sit on this page, between the list and the stretch.
    axes_ = new AxesSettingsBox(document_, help);
    // Index 1 falls after the group box at 0 and pushes the stretch down. The box was made without
    // a parent; inserting it into this page's layout gives it one.
    outer->insertWidget(1, axes_);
}

void ShowPage::setCanvas(SlopeCanvas *canvas) {
    canvas_ = canvas;
    axes_->setCanvas(canvas);
}

QAbstractButton *ShowPage::viewGroupCheck(int group) const {
    return group >= 0 && group < kViewGroupCount ? showPageChecks_[static_cast<std::size_t>(group)] : nullptr;
}

// Before a canvas is set, every group counts as shown, matching the boxes' initial ticks.
unsigned ShowPage::viewGroupsMask() const {
    return canvas_ ? (canvas_->viewChoices().viewGroups & kAllViewGroups) : kAllViewGroups;
}

void ShowPage::applyViewGroups(unsigned mask) {
    QCheckBox *axisFrame = axes_->axisFrameCheck();
    QCheckBox *originMarker = axes_->originMarkerCheck();
    // A cleared bit unticks both axes boxes, but a set bit does not tick them: axes hidden by
    // their own boxes stay hidden when a mask is applied. Region labels follow the same rule with
    // bit 10.
    if (!(mask & (1u << 8))) {
        if (axisFrame->isChecked())
            setCheckedQuietly(axisFrame, false);
        if (originMarker->isChecked())
            setCheckedQuietly(originMarker, false);
    }
    if (!(mask & (1u << 10)) && regionLabelsCheck_->isChecked())
        setCheckedQuietly(regionLabelsCheck_, false);

    // The boxes may have changed with signals blocked, so the canvas is told here.
    if (canvas_) {
        canvas_->setAxisVisible(axisFrame->isChecked());
        canvas_->setOriginMarkerVisible(originMarker->isChecked());
    }
    regionLabelModeCombo_->setEnabled(regionLabelsCheck_->isChecked());

    // The forced bits are 0x500, so a mask of 0x1 becomes 0x501: points are drawn, bits 8 and 10
    // stay on, and the boxes unticked above do the hiding.
    const unsigned shown = mask | kAlwaysOnGroups;
    for (int i = 0; i < kViewGroupCount; ++i) {
        const bool on = (shown >> i) & 1u;
        if (canvas_)
            canvas_->setViewGroupShown(static_cast<SlopeCanvas::ViewGroup>(i), on);
        if (QAction *action = viewGroupActions_[static_cast<std::size_t>(i)]) {
            // Without the block, each entry's handler would run and record a step of its own for
            // every group that changed.
            const QSignalBlocker blocker(action);
            action->setChecked(on);
        }
    }
    syncViewGroupChecks();
}

void ShowPage::syncViewGroupChecks() {
    if (!canvas_)
        return;
    const unsigned shown = canvas_->viewChoices().viewGroups;
    for (std::size_t i = 0; i < showPageChecks_.size(); ++i)
        setCheckedQuietly(showPageChecks_[i], (shown >> i) & 1u);
}

// applyViewGroups can untick the axes and region label boxes but not tick them, and it leaves the
// same-material box alone, so all four are set here afterwards.
void ShowPage::showAllOrNone(bool show) {
    applyViewGroups(show ? kAllViewGroups : 0u);
    QCheckBox *axisFrame = axes_->axisFrameCheck();
    QCheckBox *originMarker = axes_->originMarkerCheck();
    for (QCheckBox *box : {axisFrame, originMarker, regionLabelsCheck_, sameMaterialEdgesCheck_})
        setCheckedQuietly(box, show);
    if (canvas_)
        canvas_->setSameMaterialEdgesShown(sameMaterialEdgesCheck_->isChecked());
    regionLabelModeCombo_->setEnabled(regionLabelsCheck_->isChecked());
    // Repeated after applyViewGroups because that call sent the axes boxes' earlier state; on Show
    // all they have been ticked since.
    if (canvas_) {
        canvas_->setAxisVisible(axisFrame->isChecked());
        canvas_->setOriginMarkerVisible(originMarker->isChecked());
    }
    // The label box changed quietly, so the window has to be asked for the redraw. The snapshot
    // comes last, making the whole change a single step.
    Q_EMIT regionsRedrawNeeded();
    document_->pushSnapshotIfChanged(show ? QStringLiteral("Show All") : QStringLiteral("Hide All"));
}
