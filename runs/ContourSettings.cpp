#include "runs/ContourSettings.h"

#include "document/ProjectDocument.h"
#include "inputs/ResultsPage.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSignalBlocker>

namespace tarvelo {

ContourSettings::ContourSettings(ProjectDocument &document, ResultsPage &page, Redraw redraw, QObject *parent)
    : QObject(parent), document_(document), page_(page), redraw_(std::move(redraw)) {
    setObjectName(QStringLiteral("contourSettings"));
    for (QCheckBox *box :
         {page_.contourBands(), page_.contourIsolines(), page_.contourGridLines(), page_.contourAutoScaleCheckBox()})
        connect(box, &QCheckBox::toggled, this, &ContourSettings::redraw);
    // Each step of a spin box shows at once; its undo step waits until the edit is finished.
    for (QDoubleSpinBox *spin : {page_.contourMinSpin(), page_.contourMaxSpin(), page_.contourIntervalSpin()})
        connect(spin, &QDoubleSpinBox::valueChanged, this, &ContourSettings::redraw);
}

ContourSettings::~ContourSettings() = default;

void ContourSettings::store(ViewPreferences &view) const {
    view.contourAutoScale = page_.contourAutoScaleCheckBox()->isChecked();
    view.contourBands = page_.contourBands()->isChecked();
    view.contourIsolines = page_.contourIsolines()->isChecked();
    view.contourGridLines = page_.contourGridLines()->isChecked();
    view.contourFsMin = page_.contourMinSpin()->value();
    view.contourFsMax = page_.contourMaxSpin()->value();
    view.contourInterval = page_.contourIntervalSpin()->value();
}

void ContourSettings::show(const ViewPreferences &view) {
    const auto check = [](QCheckBox *box, bool on) {
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    };
    check(page_.contourAutoScaleCheckBox(), view.contourAutoScale);
    check(page_.contourBands(), view.contourBands);
    check(page_.contourIsolines(), view.contourIsolines);
    check(page_.contourGridLines(), view.contourGridLines);
    page_.refreshSegmentedFromCombos();
    const auto set = [&view](QDoubleSpinBox *spin, double value) {
        const QSignalBlocker blocker(spin);
        spin->setValue(value);
        spin->setEnabled(!view.contourAutoScale);
    };
    set(page_.contourMinSpin(), view.contourFsMin);
    set(page_.contourMaxSpin(), view.contourFsMax);
    set(page_.contourIntervalSpin(), view.contourInterval);
}

void ContourSettings::redraw() {
    // A state being put back sets the page from its records: they are not to be overwritten.
    if (!document_.loadingCase() && !document_.applyingSnapshot())
        store(document_.edit().view);
    if (redraw_)
        redraw_();
}

} // namespace tarvelo
