/*
 * Builds the panel for inspecting results: the slice diagram tick, the computation table choice
 * with its note, and the contour overlay with its drawing parts and scale. The constructor creates
 * the widgets from top to bottom and wires the user's changes to a signal or to a snapshot request
 * through the services. The show methods work the other way, putting state held elsewhere into the
 * widgets, and block a widget's signals where they set its value so that this doesn't pass for a
 * user's edit. Slip shape and hidden results are remembered as two flags, which together decide
 * what overlay boxes can be clicked and what their tooltips say.
 */
#include "inputs/ResultsPage.h"

#include "document/QuantityLimits.h"
#include "inputs/ResultsPageServices.h"
#include "inputs/SlipSurfacePage.h"
#include "widgets/Fields.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/SegmentedControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace tarvelo {

ResultsPage::ResultsPage(ResultsPageServices &services, QWidget *parent) : QWidget(parent), services_(services) {
    setObjectName(QStringLiteral("resultsPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *group = new QGroupBox(tr("Inspect results"), this);
    group->setObjectName(QStringLiteral("inspectResultsGroup"));
    column->addWidget(group);
    auto *layout = new QVBoxLayout(group);

    // The doubled ampersand shows as a single one; alone it would be taken as the marker of a
    // keyboard shortcut.
    sliceDiagramCheckBox_ = new QCheckBox(tr("Show slices && interslice forces (E, X)"), group);
    sliceDiagramCheckBox_->setObjectName(QStringLiteral("sliceDiagramCheckBox"));
    layout->addWidget(sliceDiagramCheckBox_);
    auto *sliceHelp = new QLabel(
        tr("Computed from Morgenstern-Price on the current Trial Circle (falls back to Spencer if M-P doesn't "
           "converge). E = interslice normal force (kN), X = interslice shear force (kN), both zero at the slip "
           "surface's own entry/exit by definition. Recalculates automatically as inputs change."),
        group);
    sliceHelp->setWordWrap(true);
    services_.helpTopic(sliceHelp, QStringLiteral("slice-diagram"), tr("Slice diagram"));
    layout->addWidget(sliceHelp);

    viewSliceDetailsButton_ = new QPushButton(services_.barIcon(QStringLiteral("slice-forces")),
                                              tr("View slice details (free body diagram)..."), group);
    viewSliceDetailsButton_->setObjectName(QStringLiteral("viewSliceDetailsButton"));
    layout->addWidget(viewSliceDetailsButton_);

    auto *tableForm = new QFormLayout;
    computationTableCombo_ = new QComboBox(group);
    computationTableCombo_->setObjectName(QStringLiteral("computationTableCombo"));
    // The order matters: showSlipShape and computationTableNoteText go by index, 0 for Bishop and
    // 1 for Spencer / Morgenstern-Price.
    computationTableCombo_->addItems({tr("Simplified Bishop"), tr("Spencer / Morgenstern-Price")});
    computationTableCombo_->setMinimumHeight(26);
    tableForm->addRow(tr("Computation table"), computationTableCombo_);
    layout->addLayout(tableForm);

    viewComputationTableButton_ =
        new QPushButton(services_.barIcon(QStringLiteral("computation-table")), tr("View computation table..."), group);
    viewComputationTableButton_->setObjectName(QStringLiteral("viewComputationTableButton"));
    layout->addWidget(viewComputationTableButton_);

    computationTableNote_ = new QLabel(group);
    computationTableNote_->setObjectName(QStringLiteral("hint"));
    computationTableNote_->setWordWrap(true);
    services_.registerHint(computationTableNote_);
    layout->addWidget(computationTableNote_);
    // Adding the items has already made index 0 current, before the connection below exists, so
    // the first note has to be filled in by hand. The call reads the combo and writes the label,
    // so both must be built by now.
    refreshComputationTableNote();
    connect(computationTableCombo_, &QComboBox::currentIndexChanged, this, &ResultsPage::refreshComputationTableNote);

    contourCheckBox_ = new QCheckBox(tr("Show FS contour overlay"), group);
    contourCheckBox_->setObjectName(QStringLiteral("contourCheckBox"));
    // refreshOverlayBoxes writes this same text again whenever the contours are available, so a
    // change of wording has to be made in both places.
    contourCheckBox_->setToolTip(tr("Contours: Bishop, over the centres the search tried (its filters, reinforcement "
                                    "and crack).\nWhite: no circle at that centre passed the filters.\nRed dot: the "
                                    "critical centre."));
    layout->addWidget(contourCheckBox_);
    contourValuesCheckBox_ = new QCheckBox(tr("Show FS value at each grid point"), group);
    contourValuesCheckBox_->setObjectName(QStringLiteral("contourValuesCheckBox"));
    layout->addWidget(contourValuesCheckBox_);

    contourDrawSegments_ = new SegmentedControl({tr("Colour bands"), tr("Isolines"), tr("Grid lines")}, group);
    contourDrawSegments_->setObjectName(QStringLiteral("contourDrawSegments"));
    // Bands, isolines and grid lines are switched independently, so several segments can be on at
    // once.
    contourDrawSegments_->setExclusive(false);
    contourDrawSegments_->setSegmentToolTip(0, tr("Colours between the isolines"));
    contourDrawSegments_->setSegmentToolTip(1, tr("Lines of equal F.S."));
    contourDrawSegments_->setSegmentToolTip(2, tr("The grid's own lines"));
    // A new project's choices until the records are shown.
    showContourDraw(true, true, false);
    layout->addWidget(contourDrawSegments_);
    // The signal goes out first, so directly connected receivers have taken the new choice by the
    // time a snapshot is asked for; the other way round, the snapshot would be requested with the
    // old choice still in place. The number passed on is the segment index: 0 bands, 1 isolines, 2
    // grid lines.
    connect(contourDrawSegments_, &SegmentedControl::segmentToggled, this, [this](int choice, bool on) {
        Q_EMIT contourDrawToggled(choice, on);
        services_.pushSnapshotIfChanged(QStringLiteral("Contour Display"));
    });

    contourAutoScaleCheckBox_ = new QCheckBox(tr("Auto scale from the scan"), group);
    contourAutoScaleCheckBox_->setObjectName(QStringLiteral("contourAutoScaleCheckBox"));
    // Ticked before the handler below is connected, so building the page asks for no snapshot. For
    // the same reason the handler can't grey out the scale fields at the start, and scaleSpin
    // disables them itself.
    contourAutoScaleCheckBox_->setChecked(true);
    layout->addWidget(contourAutoScaleCheckBox_);

    auto *scaleForm = new QFormLayout;
    // Precise: a scale read from a file or worked out from a scan keeps every digit it has, though
    // the fields show two.
    const auto scaleSpin = [group](const char *name, const limits::Range &range, double value, double step) {
        QDoubleSpinBox *spin = makePreciseSpin(range.min, range.max, value, 2, step);
        spin->setParent(group);
        spin->setObjectName(QString::fromLatin1(name));
        spin->setEnabled(false);
        return spin;
    };
    // The starting values split 1.0 to 2.5 into fifteen steps of 0.1. The last argument is the
    // arrow step: one press takes the interval from 0.1 to 0.15, but F.S. min from 1.0 to 1.1.
    contourMinSpin_ = scaleSpin("contourMinSpin", limits::contourFs, 1.0, 0.1);
    contourMaxSpin_ = scaleSpin("contourMaxSpin", limits::contourFs, 2.5, 0.1);
    contourIntervalSpin_ = scaleSpin("contourIntervalSpin", limits::contourInterval, 0.1, 0.05);
    scaleForm->addRow(tr("F.S. min"), contourMinSpin_);
    scaleForm->addRow(tr("F.S. max"), contourMaxSpin_);
    scaleForm->addRow(tr("Isoline interval"), contourIntervalSpin_);
    layout->addLayout(scaleForm);
    // toggled also fires when code changes the tick, so a caller that sets this box without
    // blocking its signals gets the snapshot request too, along with the enabling of the fields.
    connect(contourAutoScaleCheckBox_, &QCheckBox::toggled, this, [this](bool automatic) {
        for (QDoubleSpinBox *spin : {contourMinSpin_, contourMaxSpin_, contourIntervalSpin_})
            spin->setEnabled(!automatic);
        services_.pushSnapshotIfChanged(QStringLiteral("Contour Scale"));
    });
    // Waits for Enter or loss of focus, so typing 1.25 doesn't ask for a snapshot at every
    // keystroke. Leaving a field untouched fires it as well.
    for (QDoubleSpinBox *spin : {contourMinSpin_, contourMaxSpin_, contourIntervalSpin_})
        connect(spin, &QDoubleSpinBox::editingFinished, this,
                [this] { services_.pushSnapshotIfChanged(QStringLiteral("Contour Scale")); });

    auto *contourHelp = new QLabel(
        tr("The contours come from the grid search itself: at every centre of the first grid of each pass, the "
           "lowest Bishop F.S. among the circles the search accepted there, after its mass filter, slip limits, "
           "reinforcement and tension crack. Nothing is computed when they are shown, so they appear after a grid "
           "search (also one read from a SLOPE/W file) and go with its result when an input changes; entry-exit and "
           "block searches have no grid of centres and so no contours.\n\n"
           "Colour bands run from red (lowest F.S.) to blue (highest) between the isolines; a cell where some centre "
           "has no F.S. is left white. A red dot marks the critical centre, whose F.S. is the section's F.S. label "
           "(hidden under View > Show, the contours lose their number). The contours are Bishop values, the method "
           "the search ranks circles by.\n\n"
           "Bands, isolines and grid lines can each be switched off. The scale is the search's own range unless a "
           "fixed one is set, and without an interval there are about ten round steps."),
        group);
    contourHelp->setWordWrap(true);
    services_.helpTopic(contourHelp, QStringLiteral("contours"), tr("F.S. contours"));
    layout->addWidget(contourHelp);
}

ResultsPage::~ResultsPage() = default;

// Unticks the three overlay boxes silently: nothing connected to their toggled signals hears of
// it, so the caller has to deal with whatever those listeners would have done.
void ResultsPage::showOverlaysOff() {
    for (QCheckBox *box : {sliceDiagramCheckBox_, contourCheckBox_, contourValuesCheckBox_}) {
        // Made anew for each box, so its signals are released at the end of that pass.
        const QSignalBlocker blocker(box);
        box->setChecked(false);
    }
}

// Sets the three segments without emitting contourDrawToggled or asking for a snapshot. Only
// segments that differ are touched: going from bands and isolines to all three changes segment 2
// alone.
void ResultsPage::showContourDraw(bool bands, bool isolines, bool gridLines) {
    const QSignalBlocker blocker(contourDrawSegments_);
    // Must stay in the order in which the constructor lists the segments.
    const bool shown[3] = {bands, isolines, gridLines};
    for (int choice = 0; choice < 3; ++choice) {
        if (contourDrawSegments_->isSegmentChecked(choice) != shown[choice])
            contourDrawSegments_->setSegmentChecked(choice, shown[choice]);
    }
}

// Fits the page to the slip surface's shape. For a polyline the Bishop table can't be picked and
// the contour boxes are disabled. Going back to a circle makes Bishop available again but leaves
// the selection alone, so a combo moved from 0 to 1 by a polyline stays at 1.
void ResultsPage::showSlipShape(bool polyline) {
    // Single entries can be disabled only through the item model, which a QComboBox has by
    // default; with another kind of model this step is skipped.
    if (auto *model = qobject_cast<QStandardItemModel *>(computationTableCombo_->model())) {
        if (QStandardItem *bishop = model->item(0)) {
            bishop->setEnabled(!polyline);
            bishop->setToolTip(polyline ? SlipSurfacePage::polylineNotSupportedMessage(tr("The Bishop table"))
                                        : QString());
        }
    }
    // Disabling an entry doesn't deselect it, so a current Bishop choice has to be moved on
    // explicitly.
    if (polyline && computationTableCombo_->currentIndex() == 0) {
        const QSignalBlocker blocker(computationTableCombo_);
        computationTableCombo_->setCurrentIndex(1);
        // The blocked signal would have refreshed the note, so it is done directly; otherwise the
        // Bishop text would stay under the other table.
        refreshComputationTableNote();
    }
    // Stored before the refresh, which reads the flag.
    polyline_ = polyline;
    refreshOverlayBoxes();
}

void ResultsPage::showResultsHidden(bool hidden) {
    resultsHidden_ = hidden;
    refreshOverlayBoxes();
}

// Works out the boxes afresh from both flags, so the order in which shape and hiding change makes
// no difference. Ticks are left as they are: a box disabled while ticked is still ticked when
// enabled again.
void ResultsPage::refreshOverlayBoxes() {
    const QString hiddenTip = tr("Results hidden (Esc): click a case to show them again");
    // The polyline reason comes before the hidden one, since showing the results again wouldn't
    // bring the contours back for a polyline.
    const QString contourTip =
        polyline_ ? SlipSurfacePage::polylineNotSupportedMessage(tr("The contour map"))
        : resultsHidden_
            ? hiddenTip
            : tr("Contours: Bishop, over the centres the search tried (its filters, reinforcement and crack).\n"
                 "White: no circle at that centre passed the filters.\nRed dot: the critical centre.");
    for (QCheckBox *box : {contourCheckBox_, contourValuesCheckBox_})
        box->setEnabled(!polyline_ && !resultsHidden_);
    contourCheckBox_->setToolTip(contourTip);
    // This box has no tooltip of its own, so it borrows the contour text only while that gives the
    // reason for being disabled.
    contourValuesCheckBox_->setToolTip(polyline_ || resultsHidden_ ? contourTip : QString());
    // Depends on hiding alone; the slice diagram stays available for a polyline.
    sliceDiagramCheckBox_->setEnabled(!resultsHidden_);
    sliceDiagramCheckBox_->setToolTip(resultsHidden_ ? hiddenTip : QString());
}

void ResultsPage::refreshComputationTableNote() {
    if (computationTableNote_)
        computationTableNote_->setText(computationTableNoteText(computationTableCombo_->currentIndex()));
}

// Any index but 1 gets the Bishop text, including the -1 of a combo with nothing selected.
QString ResultsPage::computationTableNoteText(int choice) {
    if (choice == 1)
        return tr("Audit of the CONVERGED Spencer / Morgenstern-Price state: interslice forces E and X either side of "
                  "every slice, the base normal N, and Fm vs Ff at lambda*. These methods iterate on F and lambda "
                  "together and couple the slices to each other, so unlike Bishop they are not a hand procedure. "
                  "This checks what the solver settled on.\n\nThe selected table is the one written into the "
                  "exported PDF report.");
    return tr("Slice-by-slice Simplified Bishop table for the current Trial Circle, laid out like EM 1110-2-1902 "
              "Fig. F-11. Shows the FINAL trial of the iteration (m_alpha uses the converged F), to 2 decimals."
              "\n\nThe selected table is the one written into the exported PDF report.");
}

} // namespace tarvelo
