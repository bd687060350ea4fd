// The axes settings of the Show page. The canvas keeps the state; the window mirrors it and
// pushes changes in.
#include "app/MainWindow.h"

#include "app/HelpTopics.h"
#include "canvas/SlopeCanvas.h"
#include "widgets/ReadoutLabel.h"
#include "widgets/SelectedOnEntryEdit.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kMaxAxisTicks = 200;

QDoubleSpinBox *makeAxisSpin(double min, double max, double value) {
    auto *spin = new QDoubleSpinBox;
    spin->setRange(min, max);
    spin->setDecimals(2);
    spin->setSingleStep(1);
    spin->setValue(value);
    spin->setMinimumHeight(26);
    spin->setEnabled(false);
    return spin;
}

// Writes a value that mirrors the canvas, not an edit: no handler may run.
void setValueQuietly(QDoubleSpinBox *spin, double value) {
    const bool wasBlocked = spin->blockSignals(true);
    spin->setValue(value);
    spin->blockSignals(wasBlocked);
}

} // namespace

MainWindow::AxisGroupWidgets MainWindow::buildAxisGroup(const QString &heading, const QString &objectName,
                                                        const QString &defaultTitle) {
    AxisGroupWidgets made;
    auto *group = new QWidget;
    group->setObjectName(objectName);
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    auto *subHeading = new QLabel(heading, group);
    subHeading->setObjectName(QStringLiteral("subHeading"));
    column->addWidget(subHeading);

    auto *form = new QFormLayout;
    form->setVerticalSpacing(6);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    made.title = new QLineEdit(defaultTitle, group);
    connect(made.title, &QLineEdit::editingFinished, this, &MainWindow::onAxisSettingsChanged);
    connect(made.title, &QLineEdit::textChanged, this, &MainWindow::onAxisSettingsLive);
    form->addRow(tr("Title"), made.title);

    made.autoBox = new QCheckBox(tr("Auto"), group);
    made.autoBox->setToolTip(tr("Auto: from the section's low end to 10% past its high end, round intervals"));
    made.autoBox->setChecked(true);
    form->addRow(made.autoBox);

    made.min = makeAxisSpin(-100000, 100000, 0);
    made.max = makeAxisSpin(-100000, 100000, 20);
    made.interval = makeAxisSpin(0.01, 100000, 5);
    form->addRow(tr("Min"), made.min);
    form->addRow(tr("Max"), made.max);
    form->addRow(tr("Interval"), made.interval);
    for (QDoubleSpinBox *spin : {made.min, made.max, made.interval}) {
        connect(spin, &QDoubleSpinBox::editingFinished, this, &MainWindow::onAxisSettingsChanged);
        connect(spin, &QDoubleSpinBox::valueChanged, this, &MainWindow::onAxisSettingsLive);
    }
    column->addLayout(form);

    made.problem = new QLabel(group);
    made.problem->setWordWrap(true);
    made.problem->setStyleSheet(QStringLiteral("color: #a00;"));
    made.problem->hide();
    column->addWidget(made.problem);

    connect(made.autoBox, &QCheckBox::toggled, this, [this](bool ticked) {
        refreshAxisFieldsEnabled();
        applyAxisRangeToCanvas();
        document_->pushSnapshotIfChanged(ticked ? QStringLiteral("Auto Axis Range") : QStringLiteral("Set Axis Range"));
    });
    made.group = group;
    return made;
}

QWidget *MainWindow::buildAxesBox() {
    auto *box = new QGroupBox(tr("Axes"));
    box->setObjectName(QStringLiteral("axesBox"));
    axesBox = box;
    auto *layout = new QVBoxLayout(box);

    axisFrameCheck = new QCheckBox(tr("Show axis frame"), box);
    axisFrameCheck->setChecked(true);
    connect(axisFrameCheck, &QCheckBox::toggled, this, &MainWindow::onAxisSettingsChanged);
    layout->addWidget(axisFrameCheck);
    originMarkerCheck = new QCheckBox(tr("Show origin marker at (0, 0)"), box);
    originMarkerCheck->setChecked(true);
    connect(originMarkerCheck, &QCheckBox::toggled, this, &MainWindow::onAxisSettingsChanged);
    layout->addWidget(originMarkerCheck);

    // The region label controls live on the Show page's list when it was built first.
    makeRegionLabelControls();
    if (regionLabelsCheck && regionLabelModeCombo && regionLabelsCheck->parentWidget() == this) {
        layout->addWidget(regionLabelsCheck);
        layout->addWidget(regionLabelModeCombo);
    }

    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(new QLabel(tr("Font size:"), box));
    axisFontSpin = new QSpinBox(box);
    axisFontSpin->setRange(4, 24);
    axisFontSpin->setValue(8);
    connect(axisFontSpin, &QSpinBox::editingFinished, this, &MainWindow::onAxisSettingsChanged);
    connect(axisFontSpin, &QSpinBox::valueChanged, this, &MainWindow::onAxisSettingsLive);
    fontRow->addWidget(axisFontSpin);
    fontRow->addStretch(1);
    layout->addLayout(fontRow);

    const AxisGroupWidgets x = buildAxisGroup(tr("X axis"), QStringLiteral("axisXBox"), tr("Distance (m)"));
    xAxisTitleEdit = x.title;
    xAxisAutoCheck = x.autoBox;
    xAxisMinSpin = x.min;
    xAxisMaxSpin = x.max;
    xAxisIntervalSpin = x.interval;
    xAxisProblemLabel = x.problem;
    layout->addWidget(x.group);
    const AxisGroupWidgets y = buildAxisGroup(tr("Y axis"), QStringLiteral("axisYBox"), tr("Elevation (m)"));
    yAxisTitleEdit = y.title;
    yAxisAutoCheck = y.autoBox;
    yAxisMinSpin = y.min;
    yAxisMaxSpin = y.max;
    yAxisIntervalSpin = y.interval;
    yAxisProblemLabel = y.problem;
    layout->addWidget(y.group);

    auto *resetPosition = new QPushButton(tr("Reset axis position"), box);
    resetPosition->setObjectName(QStringLiteral("resetAxisPosition"));
    connect(resetPosition, &QPushButton::clicked, this, &MainWindow::onResetAxisPosition);
    layout->addWidget(resetPosition, 0, Qt::AlignLeft);

    auto *hintRow = new QHBoxLayout;
    auto *hint = new QLabel(tr("The axes are drawn from the ranges above; Auto follows the section. Drag the axis "
                               "crossing on the section to move it; Reset axis position puts it back."),
                            box);
    hint->setWordWrap(true);
    help_->registerHint(hint);
    auto *helpLabel = new QLabel(hint->text(), box);
    helpTopic(helpLabel, QStringLiteral("axes"), tr("Axes and labels"));
    hintRow->addWidget(hint, 1);
    hintRow->addWidget(helpLabel, 0);
    layout->addLayout(hintRow);
    return box;
}

void MainWindow::refreshAxisFieldsEnabled() {
    const std::pair<QCheckBox *, std::array<QDoubleSpinBox *, 3>> axes[] = {
        {xAxisAutoCheck, {xAxisMinSpin, xAxisMaxSpin, xAxisIntervalSpin}},
        {yAxisAutoCheck, {yAxisMinSpin, yAxisMaxSpin, yAxisIntervalSpin}},
    };
    for (const auto &[autoBox, fields] : axes) {
        if (!autoBox)
            continue;
        for (QDoubleSpinBox *field : fields) {
            if (field)
                field->setEnabled(!autoBox->isChecked());
        }
    }
}

QString MainWindow::axisRangeProblem(double min, double max, double interval) const {
    // Written as negations so that a NaN fails the test.
    if (!(min < max))
        return tr("Max must be more than min.");
    if (!(interval > 0))
        return tr("The interval must be more than 0.");
    if ((max - min) / interval > kMaxAxisTicks)
        return tr("More than %1 ticks: make the interval larger.").arg(kMaxAxisTicks);
    return QString();
}

void MainWindow::applyAxisRangeToCanvas() {
    if (!xAxisAutoCheck || !yAxisAutoCheck || !xAxisMinSpin || !yAxisMinSpin)
        return;
    const bool xAuto = xAxisAutoCheck->isChecked();
    const bool yAuto = yAxisAutoCheck->isChecked();
    QString xProblem;
    QString yProblem;
    if (!xAuto) {
        lastXAxisRange = {xAxisMinSpin->value(), xAxisMaxSpin->value(), xAxisIntervalSpin->value()};
        xProblem = axisRangeProblem(lastXAxisRange.min, lastXAxisRange.max, lastXAxisRange.interval);
    }
    if (!yAuto) {
        lastYAxisRange = {yAxisMinSpin->value(), yAxisMaxSpin->value(), yAxisIntervalSpin->value()};
        yProblem = axisRangeProblem(lastYAxisRange.min, lastYAxisRange.max, lastYAxisRange.interval);
    }
    const std::pair<QLabel *, QString> lines[] = {{xAxisProblemLabel, xProblem}, {yAxisProblemLabel, yProblem}};
    for (const auto &[label, problem] : lines) {
        if (!label)
            continue;
        if (problem.isEmpty()) {
            label->clear();
            label->hide();
        } else {
            label->setText(problem + QLatin1Char(' ') + tr("The axis is drawn Auto until then."));
            label->show();
        }
    }
    if (canvas) {
        // A bad range never reaches the canvas as such: that axis is drawn Auto.
        canvas->setAxisRange(xAuto || !xProblem.isEmpty(), xAxisMinSpin->value(), xAxisMaxSpin->value(),
                             xAxisIntervalSpin->value(), yAuto || !yProblem.isEmpty(), yAxisMinSpin->value(),
                             yAxisMaxSpin->value(), yAxisIntervalSpin->value());
    }
    refreshAxisRangeFields();
}

void MainWindow::refreshAxisRangeFields() {
    if (!canvas || !xAxisAutoCheck)
        return;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0, xStep = 0, yStep = 0;
    canvas->currentAxisRange(xMin, xMax, yMin, yMax, xStep, yStep);
    if (xAxisAutoCheck->isChecked()) {
        setValueQuietly(xAxisMinSpin, xMin);
        setValueQuietly(xAxisMaxSpin, xMax);
        setValueQuietly(xAxisIntervalSpin, xStep);
    }
    if (yAxisAutoCheck && yAxisAutoCheck->isChecked()) {
        setValueQuietly(yAxisMinSpin, yMin);
        setValueQuietly(yAxisMaxSpin, yMax);
        setValueQuietly(yAxisIntervalSpin, yStep);
    }
}

void MainWindow::pushAxisDisplayToCanvas() {
    if (!canvas)
        return;
    if (axisFrameCheck)
        canvas->setAxisVisible(axisFrameCheck->isChecked());
    if (axisFontSpin)
        canvas->setAxisFontSize(axisFontSpin->value());
    if (xAxisTitleEdit && yAxisTitleEdit)
        canvas->setAxisLabels(xAxisTitleEdit->text(), yAxisTitleEdit->text());
    if (originMarkerCheck)
        canvas->setOriginMarkerVisible(originMarkerCheck->isChecked());
}

void MainWindow::onAxisSettingsLive() {
    // A project or undo state being applied sets these fields one by one; the canvas takes the
    // settings once the whole state is in.
    if (document_->applyingSnapshot() || document_->loadingCase())
        return;
    pushAxisDisplayToCanvas();
    applyAxisRangeToCanvas();
}

void MainWindow::onAxisSettingsChanged() {
    pushAxisDisplayToCanvas();
    applyAxisRangeToCanvas();
    rebuildCanvasRegions();
    document_->pushSnapshotIfChanged(QStringLiteral("Edit Axis Settings"));
}

void MainWindow::onResetAxisPosition() {
    document_->edit().axisOriginX.reset();
    document_->edit().axisOriginY.reset();
    if (canvas)
        canvas->resetAxisPosition();
    commitEdit(tarvelo::ProjectDocument::ViewPrefs, QStringLiteral("Reset Axis Position"));
}

void MainWindow::openAxesSettings(std::optional<bool> yAxis) {
    if (!stepPages || showPageIndex < 0)
        return;
    if (panelCollapsed)
        setPanelCollapsed(false);
    if (stepRail)
        stepRail->setCurrentRow(-1);
    stepPages->setCurrentIndex(showPageIndex);
    if (showRailButton)
        showRailButton->setChecked(true);
    QApplication::processEvents();
    if (!settingsScroll)
        return;
    if (yAxis.has_value()) {
        QCheckBox *autoBox = *yAxis ? yAxisAutoCheck : xAxisAutoCheck;
        QDoubleSpinBox *minField = *yAxis ? yAxisMinSpin : xAxisMinSpin;
        QWidget *target = (autoBox && autoBox->isChecked()) ? static_cast<QWidget *>(autoBox) : minField;
        if (target) {
            if (QWidget *parent = target->parentWidget())
                settingsScroll->ensureWidgetVisible(parent, 0, 0);
            target->setFocus(Qt::OtherFocusReason);
        }
    } else if (axesBox) {
        settingsScroll->ensureWidgetVisible(axesBox);
    }
    settingsScroll->horizontalScrollBar()->setValue(0);
}
