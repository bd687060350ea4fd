/*
 * Makes the number boxes, sub-headings and colour dialog used in forms, and lets a box show a
 * value outside its limits. The limits are kept as two properties on the box, apart from its Qt
 * range: showValue() and setLimits() widen the range just far enough to hold the value, while
 * typedLimits() still reports the limits. showValue() records them from the range if none are
 * recorded yet, so the intended range must be set before then.
 */
#include "widgets/Fields.h"

#include "widgets/PreciseSpinBox.h"
#include "widgets/TypedNumberGuard.h"

#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace tarvelo {

namespace {

// The box's own limits, kept beside its range once a shown value may widen the range.
const char *const kLimitMin = "tarveloLimitMin";
const char *const kLimitMax = "tarveloLimitMax";

std::pair<double, double> rangeOf(const QAbstractSpinBox *box) {
    if (const auto *whole = qobject_cast<const QSpinBox *>(box))
        return {whole->minimum(), whole->maximum()};
    if (const auto *real = qobject_cast<const QDoubleSpinBox *>(box))
        return {real->minimum(), real->maximum()};
    return {0.0, 0.0};
}

// The limits, recorded from the range the first time they are asked for.
std::pair<double, double> limitsOf(QAbstractSpinBox *box) {
    const QVariant min = box->property(kLimitMin);
    const QVariant max = box->property(kLimitMax);
    if (min.isValid() && max.isValid())
        return {min.toDouble(), max.toDouble()};
    const std::pair<double, double> range = rangeOf(box);
    box->setProperty(kLimitMin, range.first);
    box->setProperty(kLimitMax, range.second);
    return range;
}

// The value shown for a blank: 0, or the limit nearest it.
double blankShown(const std::pair<double, double> &limits) {
    // Limits 1 to 10 give 1, -10 to -2 give -2, and -5 to 5 give 0.
    return std::clamp(0.0, limits.first, limits.second);
}

} // namespace

QDoubleSpinBox *makeSpin(double min, double max, double value, int decimals, double step) {
    auto *spin = new QDoubleSpinBox;
    // The box rounds its range and value to its decimals, so they come first: set after, a
    // minimum of 0.000001 would already have become 0.
    spin->setDecimals(decimals);
    // The range precedes the value, which setValue() clamps: a new box ends at 99.99, so 250 would
    // be cut to that.
    spin->setRange(min, max);
    spin->setSingleStep(step);
    spin->setValue(value);
    TypedNumberGuard::of(spin);
    return spin;
}

QSpinBox *makeWholeSpin(int min, int max, int value) {
    auto *spin = new QSpinBox;
    spin->setRange(min, max);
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

QColor chooseColour(const QColor &initial, QWidget *parent, const QString &title) {
    QColorDialog dialog(parent);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    dialog.setCurrentColor(initial);
    // Qt builds these boxes inside the dialog, so they get their guards here, before exec() starts
    // taking input.
    for (QAbstractSpinBox *box : dialog.findChildren<QAbstractSpinBox *>())
        TypedNumberGuard::of(box);
    dialog.exec();
    // Invalid when the user cancels, so callers have to test isValid().
    return dialog.selectedColor();
}

void showValue(QDoubleSpinBox *box, double value) {
    if (!box)
        return;
    const std::pair<double, double> limits = limitsOf(box);
    if (std::isnan(value))
        value = blankShown(limits);
    // Worked out from the limits, not the present range, so an earlier widening falls away: with
    // limits 0 to 10, showing 12 gives 0 to 12, and showing 5 next gives 0 to 10.
    box->setRange(std::min(limits.first, value), std::max(limits.second, value));
    box->setValue(value);
}

void showValue(QSpinBox *box, int value) {
    if (!box)
        return;
    const std::pair<double, double> limits = limitsOf(box);
    box->setRange(int(std::min(limits.first, double(value))), int(std::max(limits.second, double(value))));
    box->setValue(value);
}

void setLimits(QDoubleSpinBox *box, double min, double max) {
    if (!box)
        return;
    box->setProperty(kLimitMin, min);
    box->setProperty(kLimitMax, max);
    // The present value is kept even when the new limits exclude it: a box at 8 given limits 0 to
    // 5 gets the range 0 to 8.
    const double value = box->value();
    box->setRange(std::min(min, value), std::max(max, value));
}

std::pair<double, double> typedLimits(const QAbstractSpinBox *box) {
    if (!box)
        return {0.0, 0.0};
    // Unlike limitsOf(), this records nothing, so asking does not fix the limits of a box whose
    // range may still be set.
    const QVariant min = box->property(kLimitMin);
    const QVariant max = box->property(kLimitMax);
    if (min.isValid() && max.isValid())
        return {min.toDouble(), max.toDouble()};
    return rangeOf(box);
}

bool holdsValueOutsideLimits(const QAbstractSpinBox *box) {
    const std::pair<double, double> limits = typedLimits(box);
    const std::pair<double, double> range = rangeOf(box);
    // A range wider than the limits is the trace left by showValue() or setLimits(). A null box
    // gives equal pairs and so false.
    return range.first < limits.first || range.second > limits.second;
}

} // namespace tarvelo
