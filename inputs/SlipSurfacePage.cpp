#include "inputs/SlipSurfacePage.h"

#include "inputs/SlipSurfacePageServices.h"
#include "inputs/ValueFace.h"
#include "widgets/Fields.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/SegmentedControl.h"
#include "widgets/UnchangedNumberDelegate.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvelo {

SlipSurfacePage::SlipSurfacePage(SlipSurfacePageServices &services, QWidget *parent)
    : QWidget(parent), services_(services) {
    setObjectName(QStringLiteral("slipSurfacePage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(buildShapeGroup());
    column->addWidget(buildMomentAxisGroup());

    auto *afterRun = new QLabel(
        tr("The lines of the status summary are the short version; the whole text is under Details beside the "
           "results table, where it can be copied.\n\n"
           "A negative base normal force means tension near the crest. Bishop and the GLE methods subtract it as if "
           "it were strength, so their F.S. is lowered; Bishop falling below Fellenius means the numbers are no "
           "longer trustworthy. A tension crack cuts that zone off; the depth suggested is measured on this surface "
           "(from the ground down to the slip surface at the deepest slice still in tension), not Rankine's "
           "z0 = 2c/(gamma*sqrt(Ka)).\n\n"
           "Past 45 + phi'/2 at the crest and 45 - phi'/2 at the exit, the method of slices loses reliability at "
           "that end.\n\n"
           "A surface on a search bound is only the smallest value the range allowed: widen the bound and search "
           "again.\n\n"
           "An optimised surface with more than a quarter of its slices in tension has found a gap in the model "
           "rather than a mechanism."),
        this);
    afterRun->setWordWrap(true);
    services_.helpTopic(afterRun, QStringLiteral("after-a-run"), tr("The notes after a run"));
    column->addWidget(afterRun);

    analysisWarningLabel_ = new QLabel(this);
    analysisWarningLabel_->setObjectName(QStringLiteral("analysisWarningLabel"));
    analysisWarningLabel_->setWordWrap(true);
    analysisWarningLabel_->setStyleSheet(QStringLiteral("color: #a60;"));
    analysisWarningLabel_->hide();
    column->addWidget(analysisWarningLabel_);
}

SlipSurfacePage::~SlipSurfacePage() = default;

QGroupBox *SlipSurfacePage::buildShapeGroup() {
    auto *group = new QGroupBox(tr("Slip surface shape"), this);
    group->setObjectName(QStringLiteral("slipShapeGroup"));
    auto *layout = new QVBoxLayout(group);

    slipShapeCombo_ = new QComboBox(group);
    slipShapeCombo_->setObjectName(QStringLiteral("slipShapeCombo"));
    slipShapeCombo_->addItems({tr("Circle (the Trial Circle above)"), tr("Polyline (fully specified)")});
    slipShapeCombo_->hide();
    layout->addWidget(slipShapeCombo_);

    slipShapeSegments_ = new SegmentedControl({tr("Circle"), tr("Polyline")}, group);
    slipShapeSegments_->setObjectName(QStringLiteral("slipShapeSegments"));
    slipShapeSegments_->setSegmentToolTip(0, tr("The Trial Circle above"));
    slipShapeSegments_->setSegmentToolTip(1, tr("A fully specified surface, point by point"));
    bindSegmentsToCombo(slipShapeSegments_, slipShapeCombo_);
    layout->addWidget(slipShapeSegments_);

    layout->addWidget(buildPolylineWidget(group));
    return group;
}

QWidget *SlipSurfacePage::buildPolylineWidget(QWidget *parent) {
    slipPolylineWidget_ = new QWidget(parent);
    slipPolylineWidget_->setObjectName(QStringLiteral("slipPolylineWidget"));
    auto *layout = new QVBoxLayout(slipPolylineWidget_);
    layout->setContentsMargins(0, 0, 0, 0);

    slipPolylineTable_ = new QTableWidget(0, 2, slipPolylineWidget_);
    slipPolylineTable_->setObjectName(QStringLiteral("slipPolylineTable"));
    slipPolylineTable_->setHorizontalHeaderLabels({tr("X (m)"), tr("Y (m)")});
    numericColumns(slipPolylineTable_, {0, 1});
    slipPolylineTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    slipPolylineTable_->setMinimumHeight(100);
    slipPolylineTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    slipPolylineTable_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(slipPolylineTable_);

    slipPolylineWarning_ = new QLabel(slipPolylineWidget_);
    slipPolylineWarning_->setObjectName(QStringLiteral("slipPolylineWarning"));
    slipPolylineWarning_->setWordWrap(true);
    slipPolylineWarning_->setStyleSheet(QStringLiteral("color: #a00;"));
    slipPolylineWarning_->hide();
    layout->addWidget(slipPolylineWarning_);

    auto *buttons = new QHBoxLayout;
    addSlipPointButton_ = new QPushButton(services_.barIcon(QStringLiteral("add")), tr("Add"), slipPolylineWidget_);
    addSlipPointButton_->setObjectName(QStringLiteral("addSlipPointButton"));
    deleteSlipPointButton_ =
        new QPushButton(services_.barIcon(QStringLiteral("delete")), tr("Delete"), slipPolylineWidget_);
    deleteSlipPointButton_->setObjectName(QStringLiteral("deleteSlipPointButton"));
    services_.greyUntilSelected(slipPolylineTable_, deleteSlipPointButton_);
    buttons->addWidget(addSlipPointButton_);
    buttons->addWidget(deleteSlipPointButton_);
    layout->addLayout(buttons);

    auto *help = new QLabel(
        tr("Points left to right, from where the surface leaves the ground to where it returns. Moments are taken "
           "about the axis; place it above the sliding mass. Morgenstern-Price and Spencer are reported; Bishop and "
           "Fellenius are defined only on a circle. The slice diagram, computation tables, slice details, contours, "
           "search and report still work on circles only and say so."),
        slipPolylineWidget_);
    help->setWordWrap(true);
    services_.helpTopic(help, QStringLiteral("polyline-surface"), tr("A fully specified (polyline) surface"));
    layout->addWidget(help);

    slipPolylineWidget_->hide();
    return slipPolylineWidget_;
}

QGroupBox *SlipSurfacePage::buildMomentAxisGroup() {
    momentAxisGroup_ = new QGroupBox(tr("Moment axis"), this);
    momentAxisGroup_->setObjectName(QStringLiteral("momentAxisGroup"));
    auto *layout = new QVBoxLayout(momentAxisGroup_);
    auto *form = new QFormLayout;

    axisAutoCheckBox_ = new QCheckBox(tr("Auto (SLOPE/W's rule, per surface)"), momentAxisGroup_);
    axisAutoCheckBox_->setObjectName(QStringLiteral("axisAutoCheckBox"));
    axisAutoCheckBox_->setToolTip(
        tr("The axis SLOPE/W takes when none is given: on the perpendicular bisector of the chord from the entry to "
           "the exit, a quarter of the entry-exit height above the higher end. Untick to type your own."));
    form->addRow(axisAutoCheckBox_);

    const auto axisSpin = [this](const char *name) {
        PreciseSpinBox *spin = makePreciseSpin(-1000.0, 1000.0, 0.0, 6, 0.5);
        spin->setParent(momentAxisGroup_);
        spin->setObjectName(QString::fromLatin1(name));
        return spin;
    };
    slipAxisXSpin_ = axisSpin("slipAxisXSpin");
    slipAxisYSpin_ = axisSpin("slipAxisYSpin");
    form->addRow(tr("Axis X (m)"), slipAxisXSpin_);
    form->addRow(tr("Axis Y (m)"), slipAxisYSpin_);
    layout->addLayout(form);

    axisSourceLabel_ = new QLabel(momentAxisGroup_);
    axisSourceLabel_->setObjectName(QStringLiteral("axisSourceLabel"));
    axisSourceLabel_->setWordWrap(true);
    layout->addWidget(axisSourceLabel_);

    connect(axisAutoCheckBox_, &QCheckBox::toggled, this, [this](bool ticked) {
        services_.updateCanvasFromInputs();
        services_.pushSnapshotIfChanged(ticked ? QStringLiteral("Auto Moment Axis")
                                               : QStringLiteral("Manual Moment Axis"));
    });
    return momentAxisGroup_;
}

void SlipSurfacePage::refreshSegmentedFromCombos() {
    setSegmentsFromCombo(slipShapeSegments_, slipShapeCombo_);
}

} // namespace tarvelo
