#include "widgets/Fields.h"

#include "widgets/PreciseSpinBox.h"
#include "widgets/TypedNumberGuard.h"

#include <QDoubleSpinBox>
#include <QLabel>

namespace tarvelo {

QDoubleSpinBox *makeSpin(double min, double max, double value, int decimals, double step) {
    auto *spin = new QDoubleSpinBox;
    // The box rounds its range and value to its decimals, so they come first: set after, a
    // minimum of 0.000001 would already have become 0.
    spin->setDecimals(decimals);
    spin->setRange(min, max);
    spin->setSingleStep(step);
    spin->setValue(value);
    TypedNumberGuard::of(spin);
    return spin;
}

PreciseSpinBox *makePreciseSpin(double min, double max, double value, int shown, double step) {
    auto *spin = new PreciseSpinBox;
    spin->setShownDecimals(shown);
    spin->setDecimals(17);
    spin->setRange(min, max);
    spin->setSingleStep(step);
    spin->setValue(value);
    return spin;
}

PreciseSpinBox *makePreciseSpin(double min, double max, double value) {
    return makePreciseSpin(min, max, value, 4, 0.5);
}

QLabel *makeSubHeading(const QString &text) {
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("subHeading"));
    return label;
}

} // namespace tarvelo
