/*
 * Builds the page's input groups and keeps their fields and the project document in step. A change
 * in a number field goes straight into the document through valueChanged, and editingFinished then
 * compares the document with recorded_ to decide whether there is an undo step to commit. The
 * direction skips that second stage: its combo box writes the setting and hands over to the
 * services at once. In the other direction, refreshFromDocument fills the fields with their
 * signals blocked, so that showing a value is not taken for an edit, and resets recorded_ to
 * match.
 */
#include "inputs/AnalysisPage.h"

#include "document/ProjectDocument.h"
#include "document/QuantityLimits.h"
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
#include <QLocale>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>

namespace tarvelo {

namespace {

// Blanks (NaN) read from a file are the same blank.
bool sameValue(double a, double b) {
    // NaN never equals itself, so a plain == would see a blank value as changed at each finished
    // edit and record a step for nothing.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The tolerance the program was checked with: a new project's.
const double kDefaultGleLambdaTol = ProjectSettings().gleLambdaTol;

// Blocking the signals keeps the handlers of connectFields from running, so filling a field from
// the document does not write back to the document. The blocker ends with the function, and later
// typing is heard again.
template <typename Spin, typename Value> void setQuietly(Spin *spin, Value value) {
    const QSignalBlocker blocker(spin);
    showValue(spin, value);
}

} // namespace

// The order matters: the three build functions create the widgets that connectFields attaches to,
// and refreshFromDocument needs them all. The trial circle group is built without being added to
// the column. Both references are kept, so the document and the services must outlive the page.
AnalysisPage::AnalysisPage(ProjectDocument &document, AnalysisPageServices &services, QWidget *parent)
    : QWidget(parent), document_(document), services_(services) {
    setObjectName(QStringLiteral("analysisPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(buildDirectionGroup());
    column->addWidget(buildSlicesGroup());
    buildTrialCircleGroup();
    connectFields();
    refreshFromDocument();
}

AnalysisPage::~AnalysisPage() = default;

QGroupBox *AnalysisPage::buildDirectionGroup() {
    auto *group = new QGroupBox(tr("Analysis direction"), this);
    group->setObjectName(QStringLiteral("analysisDirectionGroup"));
    auto *layout = new QVBoxLayout(group);

    directionCombo_ = new QComboBox(group);
    directionCombo_->setObjectName(QStringLiteral("directionCombo"));
    // The item order is the meaning of the index: connectFields stores reversed as index == 1, and
    // refreshFromDocument selects 1 for reversed. Adding the first item selects index 0 and emits
    // currentIndexChanged, which does no harm here because the handler that writes the document is
    // connected later.
    directionCombo_->addItems(
        {tr("Left -> Right (default: crest on the left)"), tr("Right -> Left (crest on the right)")});
    directionCombo_->hide();
    layout->addWidget(directionCombo_);

    // The segments stand in the same order as the combo box items, since the two are matched by
    // position.
    directionSegments_ = new SegmentedControl({tr("Left \u2192 Right"), tr("Right \u2192 Left")}, group);
    directionSegments_->setObjectName(QStringLiteral("directionSegments"));
    directionSegments_->setSegmentToolTip(0, tr("Crest on the left, the mass slides right"));
    directionSegments_->setSegmentToolTip(1, tr("Crest on the right, the mass slides left"));
    bindSegmentsToCombo(directionSegments_, directionCombo_);
    layout->addWidget(directionSegments_);

    // Created without text; the page hands the label out through analysisDirectionNote().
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

    // The limits are cast because this field takes whole numbers. The value it starts with lasts
    // until refreshFromDocument runs at the end of the constructor.
    sliceCountSpin_ = makeWholeSpin(int(limits::sliceCount.min), int(limits::sliceCount.max), 30);
    sliceCountSpin_->setParent(group);
    sliceCountSpin_->setObjectName(QStringLiteral("sliceCountSpin"));
    sliceCountSpin_->setToolTip(
        tr("The slice count aimed at. Slice boundaries go where SLOPE/W puts\nthem (ground and water-table corners, "
           "layer crossings, surcharge\nends), and each stretch between them is cut into slices of about\n(exit - "
           "entry) / this number, so the actual count is near it\n(SLOPE/W: 29 to 38 for 30). The results say how "
           "many were used."));
    form->addRow(tr("Target number of slices"), sliceCountSpin_);

    gleLambdaTol_ = makeSpin(limits::lambdaTolerance.min, limits::lambdaTolerance.max, 0.00001, 6, 0.00001);
    gleLambdaTol_->setParent(group);
    gleLambdaTol_->setObjectName(QStringLiteral("gleLambdaTol"));
    gleLambdaTol_->setToolTip(
        tr("Spencer and Morgenstern-Price stop searching lambda when |Fm - Ff| is below this.\nA project value: every "
           "case uses it. 0.00001 is this program's default and what\nit was checked with against SLOPE/W; SLOPE/W's "
           "own default is 0.001."));
    form->addRow(tr("Lambda convergence\n|Fm - Ff|"), gleLambdaTol_);
    layout->addLayout(form);

    // Starts hidden and empty; refreshGleTolNote shows it while the tolerance differs from the
    // default.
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
    // The three circle fields differ in name, range and starting value alone. Each is made a child
    // of the group, so it follows the group when that is placed elsewhere.
    const auto field = [&](const char *name, const limits::Range &range, double value) {
        PreciseSpinBox *spin = makePreciseSpin(range.min, range.max, value);
        spin->setParent(trialCircleGroup_);
        spin->setObjectName(QString::fromLatin1(name));
        spin->setToolTip(precise);
        return spin;
    };
    // These starting numbers are replaced by the document's circle before the constructor returns.
    circleCenterX_ = field("circleCenterX", limits::coordinate, -8.5);
    circleCenterY_ = field("circleCenterY", limits::coordinate, 21.5);
    circleRadius_ = field("circleRadius", limits::circleRadius, 23.612);
    form->addRow(tr("Center X (m)"), circleCenterX_);
    form->addRow(tr("Center Y (m)"), circleCenterY_);
    form->addRow(tr("Radius (m)"), circleRadius_);
    // Not on this page: it waits, hidden, for the search panel.
    trialCircleGroup_->hide();
}

void AnalysisPage::refreshSegmentedFromCombos() {
    // Needed after the combo box has been changed with its signals blocked, because the segments
    // then get no notice of the change.
    setSegmentsFromCombo(directionSegments_, directionCombo_);
}

// ---------------------------------------------------------------------------------------------
// The fields and the document

bool AnalysisPage::Parameters::operator==(const Parameters &other) const {
    // Compares the slice count exactly and the other values with blanks counted as equal. The
    // direction and the circle's shown flag are not part of the comparison, so changing them never
    // makes a parameter edit.
    return sliceCount == other.sliceCount && sameValue(gleLambdaTol, other.gleLambdaTol) && sameValue(xc, other.xc) &&
           sameValue(yc, other.yc) && sameValue(r, other.r);
}

// Reads the document and not the fields, so digits a field rounds away cannot look like an edit.
// The values are filled in by position: their order must follow the members of Parameters, where
// swapping two doubles would still compile.
AnalysisPage::Parameters AnalysisPage::parametersNow() const {
    const ProjectState &project = document_.state();
    const TrialCircle &circle = project.analysis.trialCircle;
    return {project.analysis.sliceCount, project.settings.gleLambdaTol, circle.xc, circle.yc, circle.r};
}

void AnalysisPage::connectFields() {
    // The direction is a choice, recorded at once; the runs void the results it changes.
    connect(directionCombo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The document is written first, because the service called next reacts to the direction
        // it finds there.
        document_.edit().analysis.reversed = index == 1;
        services_.onAnalysisDirectionChanged();
    });
    // The numbers reach the document as they change, so that whatever reads it sees the field;
    // the step is recorded when the edit is finished (Enter or the focus leaving).
    connect(sliceCountSpin_, &QSpinBox::valueChanged, this,
            [this](int value) { document_.edit().analysis.sliceCount = value; });
    // The note is refreshed with each change, so it follows the typing and does not wait for the
    // edit to be finished.
    connect(gleLambdaTol_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        document_.edit().settings.gleLambdaTol = value;
        refreshGleTolNote();
    });
    connect(circleCenterX_, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { document_.edit().analysis.trialCircle.xc = value; });
    connect(circleCenterY_, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { document_.edit().analysis.trialCircle.yc = value; });
    connect(circleRadius_, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { document_.edit().analysis.trialCircle.r = value; });
    // The fields have different types, so the list names their common base class, which is where
    // editingFinished is declared.
    for (QAbstractSpinBox *field : std::initializer_list<QAbstractSpinBox *>{
             sliceCountSpin_, gleLambdaTol_, circleCenterX_, circleCenterY_, circleRadius_})
        connect(field, &QAbstractSpinBox::editingFinished, this, &AnalysisPage::onParameterEditFinished);
}

// The document already holds the new values here; what remains is to decide whether they make a
// step. For example, a radius changed from 23.612 to 25 differs from recorded_, so the circle is
// marked shown and one step is committed. Pressing Enter again finds both equal and returns, and
// so does an edit that went to 25 and back to 23.612 before it was finished.
void AnalysisPage::onParameterEditFinished() {
    const Parameters now = parametersNow();
    if (now == recorded_)
        return;
    // A circle typed in is a circle to show.
    if (!sameValue(now.xc, recorded_.xc) || !sameValue(now.yc, recorded_.yc) || !sameValue(now.r, recorded_.r))
        document_.edit().analysis.trialCircle.shown = true;
    // Taken over before the services are called, so that a further editingFinished during those
    // calls finds nothing changed and does not commit a second step.
    recorded_ = now;
    services_.updateCanvasFromInputs();
    services_.commitEdit(ProjectDocument::AnalysisSettings, QStringLiteral("Edit parameters"));
}

// Changes no document value and commits nothing, so it can be called whenever the document was
// replaced or altered from outside.
void AnalysisPage::refreshFromDocument() {
    const ProjectState &project = document_.state();
    const AnalysisSettings &analysis = project.analysis;
    {
        // Without the blocker a different direction would run the combo box handler, which writes
        // the document and calls onAnalysisDirectionChanged.
        const QSignalBlocker blocker(directionCombo_);
        directionCombo_->setCurrentIndex(analysis.reversed ? 1 : 0);
    }
    refreshSegmentedFromCombos();
    setQuietly(sliceCountSpin_, analysis.sliceCount);
    setQuietly(gleLambdaTol_, project.settings.gleLambdaTol);
    setQuietly(circleCenterX_, analysis.trialCircle.xc);
    setQuietly(circleCenterY_, analysis.trialCircle.yc);
    setQuietly(circleRadius_, analysis.trialCircle.r);
    // The shown values become the base for the next finished edit. Left at the old values,
    // recorded_ would make merely leaving a field look like an edit.
    recorded_ = parametersNow();
    // Called by hand because the blocked valueChanged signal did not do it.
    refreshGleTolNote();
}

// The signals are left on deliberately here, unlike in refreshFromDocument. Choosing the direction
// already set emits nothing, so it has no effects.
void AnalysisPage::setAnalysisDirection(bool reversed) {
    // The combo's own handler turns the analysis round.
    directionCombo_->setCurrentIndex(reversed ? 1 : 0);
}

void AnalysisPage::refreshGleTolNote() {
    // Reads the field, so the note describes the number the user sees.
    const double tolerance = gleLambdaTol_->value();
    // Compared with a tiny margin because the field's value may differ from the constant in its
    // last binary digits. A real change is far larger: 0.00002 against 0.00001 differs by 0.00001
    // and brings up the note.
    const bool isDefault = std::abs(tolerance - kDefaultGleLambdaTol) < 1e-15;
    gleLambdaTolNote_->setVisible(!isDefault);
    if (isDefault) {
        gleLambdaTolNote_->clear();
        return;
    }
    // Fixed notation with six decimals gives 0.000010 where a general format could give 1e-05, and
    // the C locale keeps the decimal point whatever the user's language.
    const QString fixedDefault = QLocale::c().toString(kDefaultGleLambdaTol, 'f', 6);
    gleLambdaTolNote_->setText(
        tolerance > kDefaultGleLambdaTol
            ? tr("Looser than the default %1 that this program was checked with against SLOPE/W.").arg(fixedDefault)
            : tr("Tighter than the default %1 that this program was checked with against SLOPE/W.").arg(fixedDefault));
}

} // namespace tarvelo
