#include "inputs/AnalysisPage.h"

#include "inputs/AnalysisPageServices.h"
#include "inputs/ValueFace.h"
#include "widgets/Fields.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/SegmentedControl.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tarvelo {

AnalysisPage::AnalysisPage(AnalysisPageServices &services, QWidget *parent) : QWidget(parent), services_(services) {
    setObjectName(QStringLiteral("analysisPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(buildDirectionGroup());
    column->addWidget(buildSlicesGroup());
    buildTrialCircleGroup();
}

AnalysisPage::~AnalysisPage() = default;

QGroupBox *AnalysisPage::buildDirectionGroup() {
    auto *group = new QGroupBox(tr("Analysis direction"), this);
    group->setObjectName(QStringLiteral("analysisDirectionGroup"));
    auto *layout = new QVBoxLayout(group);

    directionCombo_ = new QComboBox(group);
    directionCombo_->setObjectName(QStringLiteral("directionCombo"));
    directionCombo_->addItems(
        {tr("Left -> Right (default: crest on the left)"), tr("Right -> Left (crest on the right)")});
    directionCombo_->hide();
    layout->addWidget(directionCombo_);

    directionSegments_ = new SegmentedControl({tr("Left \u2192 Right"), tr("Right \u2192 Left")}, group);
    directionSegments_->setObjectName(QStringLiteral("directionSegments"));
    directionSegments_->setSegmentToolTip(0, tr("Crest on the left, the mass slides right"));
    directionSegments_->setSegmentToolTip(1, tr("Crest on the right, the mass slides left"));
    bindSegmentsToCombo(directionSegments_, directionCombo_);
    layout->addWidget(directionSegments_);

    analysisDirectionNote_ = new QLabel(group);
    analysisDirectionNote_->setObjectName(QStringLiteral("analysisDirectionNote"));
    analysisDirectionNote_->setWordWrap(true);
    layout->addWidget(analysisDirectionNote_);

    auto *help = new QLabel(
        tr("Says which side the slope descends toward. Left -> Right (the default) expects the crest on the left and "
           "the toe on the right; Right -> Left is the mirror.\n"
           "Every X coordinate (points, water table, live loads, trial circle, search bounds) is interpreted "
           "according to it, while the section on screen always shows the geometry as drawn, in your own "
           "coordinates."),
        group);
    help->setWordWrap(true);
    services_.helpTopic(help, QStringLiteral("direction"), tr("Analysis direction"));
    layout->addWidget(help);
    return group;
}

QGroupBox *AnalysisPage::buildSlicesGroup() {
    auto *group = new QGroupBox(tr("Slices"), this);
    group->setObjectName(QStringLiteral("slicesGroup"));
    auto *layout = new QVBoxLayout(group);
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);

    sliceCountSpin_ = new QSpinBox(group);
    sliceCountSpin_->setObjectName(QStringLiteral("sliceCountSpin"));
    sliceCountSpin_->setRange(4, 200);
    sliceCountSpin_->setValue(30);
    sliceCountSpin_->setToolTip(
        tr("The slice count aimed at. Slice boundaries go where SLOPE/W puts\nthem (ground and water-table corners, "
           "layer crossings, surcharge\nends), and each stretch between them is cut into slices of about\n(exit - "
           "entry) / this number, so the actual count is near it\n(SLOPE/W: 29 to 38 for 30). The results say how "
           "many were used."));
    form->addRow(tr("Target number of slices"), sliceCountSpin_);

    gleLambdaTol_ = makeSpin(0.000001, 0.01, 0.00001, 6, 0.00001);
    gleLambdaTol_->setParent(group);
    gleLambdaTol_->setObjectName(QStringLiteral("gleLambdaTol"));
    gleLambdaTol_->setToolTip(
        tr("Spencer and Morgenstern-Price stop searching lambda when |Fm - Ff| is below this.\nA project value: every "
           "case uses it. 0.00001 is this program's default and what\nit was checked with against SLOPE/W; SLOPE/W's "
           "own default is 0.001."));
    form->addRow(tr("Lambda convergence\n|Fm - Ff|"), gleLambdaTol_);
    layout->addLayout(form);

    gleLambdaTolNote_ = new QLabel(group);
    gleLambdaTolNote_->setObjectName(QStringLiteral("gleLambdaTolNote"));
    gleLambdaTolNote_->setWordWrap(true);
    gleLambdaTolNote_->setStyleSheet(QStringLiteral("color: #a00;"));
    gleLambdaTolNote_->hide();
    layout->addWidget(gleLambdaTolNote_);
    return group;
}

void AnalysisPage::buildTrialCircleGroup() {
    trialCircleGroup_ = new QGroupBox(tr("Trial circle"), this);
    trialCircleGroup_->setObjectName(QStringLiteral("trialCircleGroup"));
    auto *form = new QFormLayout(trialCircleGroup_);
    const QString precise = tr("Shown to 4 decimals; the field keeps the whole value a search or a file\nput in it. "
                               "Typing the very digits shown keeps that whole value; to set\nexactly the rounded "
                               "number, type a trailing 0 (e.g. 6.64310).");
    const auto field = [&](const char *name, double min, double value) {
        PreciseSpinBox *spin = makePreciseSpin(min, 1000.0, value);
        spin->setParent(trialCircleGroup_);
        spin->setObjectName(QString::fromLatin1(name));
        spin->setToolTip(precise);
        return spin;
    };
    circleCenterX_ = field("circleCenterX", -1000.0, -8.5);
    circleCenterY_ = field("circleCenterY", -1000.0, 21.5);
    circleRadius_ = field("circleRadius", 0.01, 23.612);
    form->addRow(tr("Center X (m)"), circleCenterX_);
    form->addRow(tr("Center Y (m)"), circleCenterY_);
    form->addRow(tr("Radius (m)"), circleRadius_);
    // Not on this page: it waits, hidden, for the search panel.
    trialCircleGroup_->hide();
}

void AnalysisPage::refreshSegmentedFromCombos() {
    setSegmentsFromCombo(directionSegments_, directionCombo_);
}

} // namespace tarvelo
