/*
 * Builds the controls for both axes of the section drawing and keeps them in step with the canvas
 * in both directions. Typed values go out through onAxisSettingsLive(), which sends the display
 * settings and then the ranges. The ranges the canvas has drawn come back through
 * refreshAxisRangeFields(), with signals blocked so that they do not return as edits. Finished
 * edits are announced by edited(), except the Auto boxes, which take their undo step here. Before
 * setCanvas() is called the controls work, but nothing is drawn from them.
 */
#include "app/AxesSettingsBox.h"

#include "app/HelpTopics.h"
#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "document/QuantityLimits.h"
#include "widgets/Fields.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace {

// Compared with (max - min) / interval: 0 to 100 by 0.5 gives exactly 200 and passes, by 0.25 it
// gives 400 and is refused.
constexpr int kMaxAxisTicks = 200;

// Starts disabled because a new axis is Auto and its fields then only show the drawn range;
// refreshAxisFieldsEnabled() opens them when Auto is unticked.
QDoubleSpinBox *makeAxisSpin(const QString &name, const tarvelo::limits::Range &range, double value) {
    QDoubleSpinBox *spin = tarvelo::makeSpin(range.min, range.max, value, 2, 1);
    spin->setObjectName(name);
    spin->setMinimumHeight(26);
    spin->setEnabled(false);
    return spin;
}

// Writes a value that mirrors the canvas, not an edit: no handler may run.
void setValueQuietly(QDoubleSpinBox *spin, double value) {
    // The former state is put back afterwards, not plain false, so a spin box that a caller had
    // already blocked stays blocked.
    const bool wasBlocked = spin->blockSignals(true);
    tarvelo::showValue(spin, value);
    spin->blockSignals(wasBlocked);
}

// Callers spell out both template arguments: a QCheckBox pointer with a QAbstractButton setter, or
// a QString with a setter taking a const reference, would give the compiler two conflicting
// deductions.
template <typename Widget, typename Value> void setQuietly(Widget *widget, void (Widget::*setter)(Value), Value value) {
    const QSignalBlocker blocker(widget);
    (widget->*setter)(value);
}

} // namespace

AxesSettingsBox::AxesSettingsBox(tarvelo::ProjectDocument *document, HelpTopics *help, QWidget *parent)
    : QGroupBox(tr("Axes"), parent), document_(document) {
    setObjectName(QStringLiteral("axesBox"));
    auto *layout = new QVBoxLayout(this);

    axisFrameCheck_ = new QCheckBox(tr("Show axis frame"), this);
    axisFrameCheck_->setObjectName(QStringLiteral("showAxisFrame"));
    // Set before the connection is made, so the starting state is not announced as an edit. The
    // origin marker and the Auto boxes follow the same order.
    axisFrameCheck_->setChecked(true);
    connect(axisFrameCheck_, &QCheckBox::toggled, this, &AxesSettingsBox::edited);
    layout->addWidget(axisFrameCheck_);
    originMarkerCheck_ = new QCheckBox(tr("Show origin marker at (0, 0)"), this);
    originMarkerCheck_->setObjectName(QStringLiteral("showOriginMarker"));
    originMarkerCheck_->setChecked(true);
    connect(originMarkerCheck_, &QCheckBox::toggled, this, &AxesSettingsBox::edited);
    layout->addWidget(originMarkerCheck_);

    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(new QLabel(tr("Font size:"), this));
    axisFontSpin_ =
        tarvelo::makeWholeSpin(int(tarvelo::limits::axisFontSize.min), int(tarvelo::limits::axisFontSize.max), 8);
    axisFontSpin_->setParent(this);
    axisFontSpin_->setObjectName(QStringLiteral("axisFontSize"));
    // Two signals with two jobs: valueChanged updates the canvas while the number is still
    // changing, editingFinished announces the edit once, on Enter or when the focus leaves. The
    // titles and range fields are wired the same way.
    connect(axisFontSpin_, &QSpinBox::editingFinished, this, &AxesSettingsBox::edited);
    connect(axisFontSpin_, &QSpinBox::valueChanged, this, &AxesSettingsBox::onAxisSettingsLive);
    fontRow->addWidget(axisFontSpin_);
    fontRow->addStretch(1);
    layout->addLayout(fontRow);

    layout->addSpacing(4);

    x_ = buildAxisGroup(tr("X axis"), QStringLiteral("axisX"), tr("Distance (m)"));
    layout->addWidget(x_.group);
    y_ = buildAxisGroup(tr("Y axis"), QStringLiteral("axisY"), tr("Elevation (m)"));
    layout->addWidget(y_.group);

    resetPosition_ = new QPushButton(tr("Reset axis position"), this);
    resetPosition_->setObjectName(QStringLiteral("resetAxisPosition"));
    connect(resetPosition_, &QPushButton::clicked, this, &AxesSettingsBox::resetPositionRequested);
    layout->addWidget(resetPosition_, 0, Qt::AlignLeft);

    auto *helpLabel = new QLabel(
        tr("The axis lines start where they cross and run outwards only: nothing is drawn left of or below the "
           "crossing point.\n\n"
           "\"Auto\" spans the drawn geometry to 10% past its end, with round tick values. Unticked, the axis uses "
           "Min, Max and Interval exactly as given, which gives several sections the same scale.\n\n"
           "The crossing point can be dragged on the section by the small handle where the two lines meet; "
           "\"Reset axis position\" puts it back at the bottom-left of the axis range."),
        this);
    helpLabel->setWordWrap(true);
    // Needs the finished text: helpTopic() stores it as the topic's body and turns the label into
    // a small link. With no help object the full text stays visible in the box.
    if (help)
        help->helpTopic(helpLabel, QStringLiteral("axes"), tr("Axes and labels"));
    layout->addWidget(helpLabel);
}

// The prefix makes the object names, so "axisX" gives "axisXMin" and "axisXProblem". The slots
// connected here work on x_ and y_, which are filled only after this returns; a value set after
// its connection would run them on null pointers.
AxesSettingsBox::AxisGroup AxesSettingsBox::buildAxisGroup(const QString &heading, const QString &prefix,
                                                           const QString &defaultTitle) {
    AxisGroup made;
    auto *group = new QWidget;
    group->setObjectName(prefix + QStringLiteral("Box"));
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    auto *subHeading = new QLabel(heading, group);
    subHeading->setObjectName(QStringLiteral("subHeading"));
    column->addWidget(subHeading);

    auto *form = new QFormLayout;
    form->setVerticalSpacing(6);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    made.title = new QLineEdit(defaultTitle, group);
    made.title->setObjectName(prefix + QStringLiteral("Title"));
    connect(made.title, &QLineEdit::editingFinished, this, &AxesSettingsBox::edited);
    connect(made.title, &QLineEdit::textChanged, this, &AxesSettingsBox::onAxisSettingsLive);
    form->addRow(tr("Title"), made.title);

    made.autoBox = new QCheckBox(tr("Auto"), group);
    made.autoBox->setObjectName(prefix + QStringLiteral("Auto"));
    made.autoBox->setToolTip(tr("Auto: from the section's low end to 10% past its high end, round intervals"));
    made.autoBox->setChecked(true);
    form->addRow(made.autoBox);

    made.min = makeAxisSpin(prefix + QStringLiteral("Min"), tarvelo::limits::coordinate, 0);
    made.max = makeAxisSpin(prefix + QStringLiteral("Max"), tarvelo::limits::coordinate, 20);
    made.interval = makeAxisSpin(prefix + QStringLiteral("Interval"), tarvelo::limits::axisInterval, 5);
    form->addRow(tr("Min"), made.min);
    form->addRow(tr("Max"), made.max);
    form->addRow(tr("Interval"), made.interval);
    for (QDoubleSpinBox *spin : {made.min, made.max, made.interval}) {
        connect(spin, &QDoubleSpinBox::editingFinished, this, &AxesSettingsBox::edited);
        connect(spin, &QDoubleSpinBox::valueChanged, this, &AxesSettingsBox::onAxisSettingsLive);
    }
    column->addLayout(form);

    made.problem = new QLabel(group);
    made.problem->setObjectName(prefix + QStringLiteral("Problem"));
    made.problem->setWordWrap(true);
    made.problem->setStyleSheet(QStringLiteral("color: #a00;"));
    made.problem->hide();
    column->addWidget(made.problem);

    // Does not go through edited(): the range is applied first and the undo step is taken directly
    // afterwards, named after the direction of the switch. On unticking, the axis starts from the
    // numbers refreshAxisRangeFields() last put in the fields.
    connect(made.autoBox, &QCheckBox::toggled, this, [this](bool ticked) {
        refreshAxisFieldsEnabled();
        applyAxisRangeToCanvas();
        document_->pushSnapshotIfChanged(ticked ? QStringLiteral("Auto Axis Range") : QStringLiteral("Set Axis Range"));
    });
    made.group = group;
    return made;
}

// Only keeps the pointer. The current settings reach the canvas with the next push, not here.
void AxesSettingsBox::setCanvas(SlopeCanvas *canvas) {
    canvas_ = canvas;
}

void AxesSettingsBox::refreshAxisFieldsEnabled() {
    for (const AxisGroup *axis : {&x_, &y_}) {
        for (QDoubleSpinBox *field : {axis->min, axis->max, axis->interval})
            field->setEnabled(!axis->autoBox->isChecked());
    }
}

QString AxesSettingsBox::axisRangeProblem(double min, double max, double interval) {
    // Written as negations so that a NaN fails the test.
    if (!(min < max))
        return tr("Max must be more than min.");
    // Tested before the division below, which therefore has a positive divisor.
    if (!(interval > 0))
        return tr("The interval must be more than 0.");
    if ((max - min) / interval > kMaxAxisTicks)
        return tr("More than %1 ticks: make the interval larger.").arg(kMaxAxisTicks);
    return QString();
}

void AxesSettingsBox::applyAxisRangeToCanvas() {
    const bool xAuto = x_.autoBox->isChecked();
    const bool yAuto = y_.autoBox->isChecked();
    QString xProblem;
    QString yProblem;
    if (!xAuto) {
        // Kept even if the range is refused, and left alone while the axis is Auto: after typing 0
        // to 50 by 10 and then ticking Auto, lastXAxisRange() still gives 0, 50, 10.
        lastXAxisRange_ = {x_.min->value(), x_.max->value(), x_.interval->value()};
        xProblem = axisRangeProblem(lastXAxisRange_.min, lastXAxisRange_.max, lastXAxisRange_.interval);
    }
    if (!yAuto) {
        lastYAxisRange_ = {y_.min->value(), y_.max->value(), y_.interval->value()};
        yProblem = axisRangeProblem(lastYAxisRange_.min, lastYAxisRange_.max, lastYAxisRange_.interval);
    }
    // Both lines are written on each call, so a corrected range, or a switch to Auto, also removes
    // the old message.
    const std::pair<QLabel *, QString> lines[] = {{x_.problem, xProblem}, {y_.problem, yProblem}};
    for (const auto &[label, problem] : lines) {
        if (problem.isEmpty()) {
            label->clear();
            label->hide();
        } else {
            label->setText(problem + QLatin1Char(' ') + tr("The axis is drawn Auto until then."));
            label->show();
        }
    }
    if (canvas_) {
        // A bad range never reaches the canvas as such: that axis is drawn Auto.
        canvas_->setAxisRange(xAuto || !xProblem.isEmpty(), x_.min->value(), x_.max->value(), x_.interval->value(),
                              yAuto || !yProblem.isEmpty(), y_.min->value(), y_.max->value(), y_.interval->value());
    }
    // Has to follow setAxisRange(), since it reads back the range the canvas draws with the new
    // settings.
    refreshAxisRangeFields();
}

void AxesSettingsBox::refreshAxisRangeFields() {
    if (!canvas_)
        return;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0, xStep = 0, yStep = 0;
    // The arguments run both ranges first and then both steps, unlike setAxisRange(), which takes
    // each axis as a flag and three numbers.
    canvas_->currentAxisRange(xMin, xMax, yMin, yMax, xStep, yStep);
    // Asks the box, not whether the axis is drawn Auto. An axis drawn Auto because its typed range
    // was refused keeps its numbers, so a min of 30 with a max of 20 stays there to be corrected.
    if (x_.autoBox->isChecked()) {
        // Unblocked, this would run onAxisSettingsLive(), which applies the range and comes back
        // here.
        setValueQuietly(x_.min, xMin);
        setValueQuietly(x_.max, xMax);
        setValueQuietly(x_.interval, xStep);
    }
    if (y_.autoBox->isChecked()) {
        setValueQuietly(y_.min, yMin);
        setValueQuietly(y_.max, yMax);
        setValueQuietly(y_.interval, yStep);
    }
}

void AxesSettingsBox::pushAxisDisplayToCanvas() {
    if (!canvas_)
        return;
    canvas_->setAxisVisible(axisFrameCheck_->isChecked());
    canvas_->setAxisFontSize(axisFontSpin_->value());
    canvas_->setAxisLabels(x_.title->text(), y_.title->text());
    canvas_->setOriginMarkerVisible(originMarkerCheck_->isChecked());
}

void AxesSettingsBox::onAxisSettingsLive() {
    // A project or undo state being applied sets these fields one by one; the canvas takes the
    // settings once the whole state is in.
    if (document_->applyingSnapshot() || document_->loadingCase())
        return;
    // Both parts are sent whichever field changed, because the slot is shared and does not know
    // its sender.
    pushAxisDisplayToCanvas();
    applyAxisRangeToCanvas();
}

void AxesSettingsBox::resetToDefaults() {
    // All fields are set with signals blocked, so no edited() and no undo step come from a reset.
    // The handlers' work, on enabled states, messages and the canvas, is therefore done by hand
    // below. The range fields keep their numbers until refreshAxisRangeFields() next runs.
    for (QCheckBox *box : {axisFrameCheck_, x_.autoBox, y_.autoBox})
        setQuietly<QAbstractButton, bool>(box, &QAbstractButton::setChecked, true);
    // The same 8 is given to the canvas below and to the spin box in the constructor; the three
    // have to agree.
    setQuietly<QSpinBox, int>(axisFontSpin_, &QSpinBox::setValue, 8);
    lastXAxisRange_ = AxisRange{};
    lastYAxisRange_ = AxisRange{};
    refreshAxisFieldsEnabled();
    for (QLabel *problem : {x_.problem, y_.problem}) {
        problem->clear();
        problem->hide();
    }
    if (canvas_)
        canvas_->setAxisRangeAuto();
    setQuietly<QAbstractButton, bool>(originMarkerCheck_, &QAbstractButton::setChecked, true);
    if (canvas_)
        canvas_->setOriginMarkerVisible(true);
    // The same texts as the constructor gives the title fields; change them together.
    const QString xTitle = tr("Distance (m)");
    const QString yTitle = tr("Elevation (m)");
    setQuietly<QLineEdit, const QString &>(x_.title, &QLineEdit::setText, xTitle);
    setQuietly<QLineEdit, const QString &>(y_.title, &QLineEdit::setText, yTitle);
    if (canvas_) {
        canvas_->setAxisVisible(true);
        canvas_->setAxisFontSize(8);
        canvas_->setAxisLabels(xTitle, yTitle);
    }
}

QWidget *AxesSettingsBox::axisField(bool yAxis) const {
    const AxisGroup &axis = yAxis ? y_ : x_;
    // The cast gives both branches the common type QWidget *, which the conditional operator
    // cannot find for a check box and a spin box.
    return axis.autoBox->isChecked() ? static_cast<QWidget *>(axis.autoBox) : axis.min;
}
