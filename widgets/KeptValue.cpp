/*
 * Keeps the stored number and the number the field took for it as two dynamic properties of the
 * field; a present value equal to the second means the field still stands for the first.
 */
#include "widgets/KeptValue.h"

#include <QDoubleSpinBox>
#include <QVariant>

namespace tarvelo {

namespace {

constexpr char kStored[] = "keptStoredValue";
constexpr char kShown[] = "keptShownValue";

} // namespace

void setKeptValue(QDoubleSpinBox *field, double stored) {
    setKeptValue(field, stored, stored);
}

void setKeptValue(QDoubleSpinBox *field, double stored, double shown) {
    field->setValue(shown);
    field->setProperty(kStored, stored);
    // Read back after rounding: 0.126 at 2 decimals is remembered as 0.13.
    field->setProperty(kShown, field->value());
}

double keptValue(const QDoubleSpinBox *field) {
    const QVariant stored = field->property(kStored);
    const QVariant shown = field->property(kShown);
    if (stored.isValid() && shown.isValid() && field->value() == shown.toDouble())
        return stored.toDouble();
    return field->value();
}

} // namespace tarvelo
