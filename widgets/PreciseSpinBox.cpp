/*
 * Formats with shownDecimals_ and treats text equal to the present value's own display as no edit.
 */
#include "widgets/PreciseSpinBox.h"

#include "widgets/TypedNumberGuard.h"

namespace tarvelo {

PreciseSpinBox::PreciseSpinBox(QWidget *parent) : QDoubleSpinBox(parent) {
    TypedNumberGuard::of(this);
}

PreciseSpinBox::~PreciseSpinBox() = default;

QString PreciseSpinBox::textFromValue(double value) const {
    const QLocale loc = locale();
    QString text = loc.toString(value, 'f', shownDecimals_);
    // QLocale groups digits by default: 12500 would read 12,500 in English.
    if (!isGroupSeparatorShown())
        text.remove(loc.groupSeparator());
    return text;
}

double PreciseSpinBox::valueFromText(const QString &text) const {
    // At 2 decimals 1.23456 shows as 1.23, which reads back as 1.23456.
    if (text == textFromValue(value()))
        return value();
    return QDoubleSpinBox::valueFromText(text);
}

} // namespace tarvelo
