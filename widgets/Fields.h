#pragma once
// Number fields and headings of the input pages. Each returns a new widget without a parent.

class QDoubleSpinBox;
class QLabel;
class QString;

namespace tarvelo {

class PreciseSpinBox;

QDoubleSpinBox *makeSpin(double min, double max, double value, int decimals, double step);
// Keeps 17 decimals (set before range and value, so all three stay exact) and shows `shown`.
PreciseSpinBox *makePreciseSpin(double min, double max, double value, int shown, double step);
// The trial circle's centre and radius: 4 decimals shown, step 0.5.
PreciseSpinBox *makePreciseSpin(double min, double max, double value);
QLabel *makeSubHeading(const QString &text);

} // namespace tarvelo
