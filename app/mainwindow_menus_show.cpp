// The Show page and the View > Show submenu: which of the canvas's layer groups are drawn. The
// canvas's mask is the one source of truth; the submenu checks and the page's boxes are set from
// it with their signals blocked, so the two never echo each other.
#include "app/MainWindow.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/SectionEditor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Bits 0 to 16, one for each canvas group: the same 17 that applyViewGroups loops over and that
// buildShowPage sizes showPageChecks for. A new group needs all three changed together.
constexpr unsigned kAllViewGroups = 0x1ffff;
// Axes (8) and region names (10) stay on in the canvas; their boxes decide what is seen.
constexpr unsigned kAlwaysOnGroups = (1u << 8) | (1u << 10);

// Sets a box without running what is connected to its toggled signal, so the caller must do that
// work itself. A null box is skipped, which lets callers pass controls that are not made yet.
void setCheckedQuietly(QAbstractButton *box, bool on) {
    if (!box)
        return;
    const QSignalBlocker blocker(box);
    box->setChecked(on);
}

} // namespace

// The order here is the order of the boxes on the page, while the number is the group's bit in the
// canvas mask, so rows can be moved freely but not renumbered. Groups 8 and 10 have no row because
// their own boxes control them. The texts are only marked for translation here; tr() is applied
// where they are used.
const std::vector<MainWindow::ViewGroupEntry> &MainWindow::viewGroupEntries() {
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

// Without a canvas every group counts as shown. Bits above 16 are cut off, so the result can be
// handed back to applyViewGroups.
unsigned MainWindow::viewGroupsMask() const {
    return canvas ? (canvas->viewGroups & kAllViewGroups) : kAllViewGroups;
}

// Bits 8 and 10 work one way only: a clear bit unticks the boxes for the axes or the region
// labels, but a set bit leaves them as they are. A caller that wants them ticked must do it
// itself, as showAllOrNone does.
void MainWindow::applyViewGroups(unsigned mask) {
    if (!(mask & (1u << 8))) {
        if (axisFrameCheck && axisFrameCheck->isChecked())
            setCheckedQuietly(axisFrameCheck, false);
        if (originMarkerCheck && originMarkerCheck->isChecked())
            setCheckedQuietly(originMarkerCheck, false);
    }
    if (!(mask & (1u << 10)) && regionLabelsCheck && regionLabelsCheck->isChecked())
        setCheckedQuietly(regionLabelsCheck, false);

    // The boxes may have been unticked with their signals blocked, so the canvas is told their
    // state directly.
    if (canvas && axisFrameCheck && originMarkerCheck) {
        canvas->setAxisVisible(axisFrameCheck->isChecked());
        canvas->setOriginMarkerVisible(originMarkerCheck->isChecked());
    }
    // The blocked toggled signal would otherwise have done this through the connection made in
    // buildShowPage.
    if (regionLabelModeCombo && regionLabelsCheck)
        regionLabelModeCombo->setEnabled(regionLabelsCheck->isChecked());

    // A mask of 0 becomes 0x500 here: every group goes off except 8 and 10, whose drawing is
    // decided by the boxes handled above.
    const unsigned shown = mask | kAlwaysOnGroups;
    for (int i = 0; i < 17; ++i) {
        const bool on = (shown >> i) & 1u;
        if (canvas)
            canvas->setViewGroupShown(static_cast<SlopeCanvas::ViewGroup>(i), on);
        // The list of submenu entries may be shorter than 17 or hold null for a group; such a
        // group is still set on the canvas.
        if (i < static_cast<int>(viewGroupActions.size()) && viewGroupActions[static_cast<std::size_t>(i)]) {
            QAction *action = viewGroupActions[static_cast<std::size_t>(i)];
            const QSignalBlocker blocker(action);
            action->setChecked(on);
        }
    }
    // Comes last because it reads the mask back from the canvas, which the loop has just changed.
    syncViewGroupChecks();
}

void MainWindow::syncViewGroupChecks() {
    if (!canvas)
        return;
    // The index is the group number. Slots 8 and 10 stay null and are skipped, and an empty list,
    // before the page is built, makes the loop do nothing.
    for (std::size_t i = 0; i < showPageChecks.size(); ++i)
        setCheckedQuietly(showPageChecks[i], (canvas->viewGroups >> i) & 1u);
}

// Needs the section editor and the document to exist, as neither is tested; the canvas and the
// boxes may be missing.
void MainWindow::showAllOrNone(bool show) {
    applyViewGroups(show ? kAllViewGroups : 0u);
    // Needed for showing above all, since applyViewGroups never ticks these boxes. Their signals
    // stay blocked, so the box for region boundaries does not push a snapshot of its own.
    for (QCheckBox *box : {axisFrameCheck, originMarkerCheck, regionLabelsCheck, sameMaterialEdgesCheck})
        setCheckedQuietly(box, show);
    if (canvas && sameMaterialEdgesCheck)
        canvas->setSameMaterialEdgesShown(sameMaterialEdgesCheck->isChecked());
    if (regionLabelModeCombo && regionLabelsCheck)
        regionLabelModeCombo->setEnabled(regionLabelsCheck->isChecked());
    // Repeated after the boxes are set: on Show all, applyViewGroups passed the canvas their
    // earlier state.
    if (canvas && axisFrameCheck && originMarkerCheck) {
        canvas->setAxisVisible(axisFrameCheck->isChecked());
        canvas->setOriginMarkerVisible(originMarkerCheck->isChecked());
    }
    sectionEditor_->rebuildCanvasRegions();
    // One snapshot after all the changes, so that a single undo step covers the whole command.
    document_->pushSnapshotIfChanged(show ? QStringLiteral("Show All") : QStringLiteral("Hide All"));
}

// The controls are made once, and later calls return at once. The window is their parent until a
// layout takes them over.
void MainWindow::makeRegionLabelControls() {
    if (regionLabelsCheck)
        return;
    regionLabelsCheck = new QCheckBox(tr("Region labels"), this);
    regionLabelsCheck->setObjectName(QStringLiteral("showRegionLabels"));
    // Ticked before the connection is made, so that the starting state does not count as a change
    // of settings.
    regionLabelsCheck->setChecked(true);
    connect(regionLabelsCheck, &QCheckBox::toggled, this, &MainWindow::onAxisSettingsChanged);
    regionLabelModeCombo = new QComboBox(this);
    regionLabelModeCombo->setObjectName(QStringLiteral("regionLabelMode"));
    // Filled before the connection below: the first item moves the current index from -1 to 0,
    // which would call onAxisSettingsChanged.
    regionLabelModeCombo->addItems({tr("Region ID"), tr("Material name"), tr("Both")});
    regionLabelModeCombo->setMinimumHeight(26);
    connect(regionLabelModeCombo, &QComboBox::currentIndexChanged, this, &MainWindow::onAxisSettingsChanged);
}

// Returns a page without a parent, so the caller must place it in a widget that will own it.
QWidget *MainWindow::buildShowPage() {
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new QGroupBox(tr("Show on the section"), page);
    box->setObjectName(QStringLiteral("showPageBox"));
    auto *boxLayout = new QVBoxLayout(box);
    outer->addWidget(box);
    outer->addStretch(1);

    showPageChecks.assign(17, nullptr);
    // Must come before the loop, which places these two controls under the point numbers only if
    // they exist.
    makeRegionLabelControls();

    for (const ViewGroupEntry &entry : viewGroupEntries()) {
        auto *check = new QCheckBox(tr(entry.label), box);
        check->setObjectName(QStringLiteral("showGroup%1").arg(entry.group));
        // Only a starting value, set before the handler is connected; syncViewGroupChecks at the
        // end replaces it with the canvas's state if there is a canvas.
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
            if (QAction *action = viewGroupActions.size() > static_cast<std::size_t>(group)
                                      ? viewGroupActions[static_cast<std::size_t>(group)]
                                      : nullptr)
                action->setChecked(on);
            syncViewGroupChecks();
        });
        // Stored by group number, not by place in the list: the second row, group 9, goes to slot
        // 9.
        showPageChecks[static_cast<std::size_t>(group)] = check;
        boxLayout->addWidget(check);

        if (entry.group == SlopeCanvas::SoilColours && !sameMaterialEdgesCheck) {
            sameMaterialEdgesCheck = new QCheckBox(tr("Boundaries between regions"), box);
            sameMaterialEdgesCheck->setObjectName(QStringLiteral("showSameMaterialEdges"));
            sameMaterialEdgesCheck->setToolTip(
                tr("Boundaries between regions of the same material. Unticked: regions of one material read as one "
                   "body, and a region with no soil is not drawn. Drawing only; the regions are unchanged."));
            sameMaterialEdgesCheck->setChecked(true);
            connect(sameMaterialEdgesCheck, &QCheckBox::toggled, this, [this](bool on) {
                if (canvas)
                    canvas->setSameMaterialEdgesShown(on);
                // This box is not one of the 17 groups and so has no submenu entry to go through;
                // it changes the canvas and records the step itself.
                document_->pushSnapshotIfChanged(
                    QStringLiteral("Show Boundaries Between Regions Of The Same Material"));
            });
            boxLayout->addWidget(sameMaterialEdgesCheck);
        }
        if (entry.group == SlopeCanvas::PointNumbers && regionLabelsCheck && regionLabelModeCombo) {
            boxLayout->addWidget(regionLabelsCheck);
            auto *modeRow = new QHBoxLayout;
            modeRow->setContentsMargins(22, 0, 0, 0);
            modeRow->addWidget(new QLabel(tr("Label shows:"), box));
            modeRow->addWidget(regionLabelModeCombo, 1);
            boxLayout->addLayout(modeRow);
            QComboBox *combo = regionLabelModeCombo;
            connect(regionLabelsCheck, &QCheckBox::toggled, combo, &QWidget::setEnabled);
            // The connection acts on later changes only, so the present state is applied once by
            // hand.
            combo->setEnabled(regionLabelsCheck->isChecked());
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

    syncViewGroupChecks();
    // The axes settings sit on this page, between the list and the stretch.
    if (!axesBox)
        outer->insertWidget(1, buildAxesBox());
    return page;
}
