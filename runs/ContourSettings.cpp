#include "runs/ContourSettings.h"

#include "document/ProjectDocument.h"
#include "document/StoredValue.h"
#include "inputs/ResultsPage.h"
#include "widgets/Fields.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSignalBlocker>

namespace tarvelo {

ContourSettings::ContourSettings(ProjectDocument &document, ResultsPage &page, Redraw redraw, QObject *parent)
    : QObject(parent), document_(document), page_(page), redraw_(std::move(redraw)) {
    setObjectName(QStringLiteral("contourSettings"));
    connect(&page_, &ResultsPage::contourDrawToggled, this, &ContourSettings::onContourDrawToggled);
    connect(page_.contourAutoScaleCheckBox(), &QCheckBox::toggled, this, &ContourSettings::redraw);
    // Each step of a spin box shows at once; its undo step waits until the edit is finished.
    for (QDoubleSpinBox *spin : {page_.contourMinSpin(), page_.contourMaxSpin(), page_.contourIntervalSpin()})
        connect(spin, &QDoubleSpinBox::valueChanged, this, &ContourSettings::redraw);
}

ContourSettings::~ContourSettings() = default;

bool ContourSettings::store(ViewPreferences &view) const {
    bool changed = false;
    const auto write = [&changed](auto &field, const auto &value) { changed = storeValue(field, value) || changed; };
    write(view.contourAutoScale, page_.contourAutoScaleCheckBox()->isChecked());
    // While the scale is automatic the fields show the scale in use, not the user's fixed one.
    if (view.contourAutoScale)
        return changed;
    write(view.contourFsMin, page_.contourMinSpin()->value());
    write(view.contourFsMax, page_.contourMaxSpin()->value());
    write(view.contourInterval, page_.contourIntervalSpin()->value());
    return changed;
}

void ContourSettings::show(const ViewPreferences &view) {
    const auto check = [](QCheckBox *box, bool on) {
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    };
    check(page_.contourAutoScaleCheckBox(), view.contourAutoScale);
    page_.showContourDraw(view.contourBands, view.contourIsolines, view.contourGridLines);
    showScaleFields(view);
}

void ContourSettings::showScaleFields(const ViewPreferences &view) {
    const bool inUse = view.contourAutoScale && inUse_;
    const Scale scale = inUse ? *inUse_ : Scale{view.contourFsMin, view.contourFsMax, view.contourInterval};
    const std::array<QDoubleSpinBox *, 3> fields{page_.contourMinSpin(), page_.contourMaxSpin(),
                                                 page_.contourIntervalSpin()};
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const QSignalBlocker blocker(fields[k]);
        showValue(fields[k], scale[k]);
        fields[k]->setEnabled(!view.contourAutoScale);
    }
}

void ContourSettings::showScaleInUse(const std::optional<Scale> &scale) {
    inUse_ = scale;
    // A fixed scale shows as typed; the automatic one is shown as it follows the contour.
    if (page_.contourAutoScaleCheckBox()->isChecked())
        showScaleFields(document_.state().view);
}

void ContourSettings::onContourDrawToggled(int choice, bool on) {
    // A state being put back keeps the choices it has.
    if (!document_.loadingCase() && !document_.applyingSnapshot()) {
        ViewPreferences &view = document_.edit().view;
        (choice == ResultsPage::ContourBands      ? view.contourBands
         : choice == ResultsPage::ContourIsolines ? view.contourIsolines
                                                  : view.contourGridLines) = on;
    }
    redraw();
}

void ContourSettings::redraw() {
    // A state being put back sets the page from its records: they are not to be overwritten.
    if (!document_.loadingCase() && !document_.applyingSnapshot())
        store(document_.edit().view);
    if (redraw_)
        redraw_();
}

} // namespace tarvelo
