#pragma once
// Number fields and headings of the input pages. Each maker returns a new widget without a parent;
// every number box of the program is made by one of them, which gives it its number guard
// (TypedNumberGuard).
#include <utility>

class QAbstractSpinBox;
class QColor;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QString;
class QWidget;

namespace tarvelo {

class PreciseSpinBox;

QDoubleSpinBox *makeSpin(double min, double max, double value, int decimals, double step);
// A box of whole numbers (counts, sizes), step 1.
QSpinBox *makeWholeSpin(int min, int max, int value);
// Keeps 17 decimals (set before range and value, so all three stay exact) and shows `shown`.
PreciseSpinBox *makePreciseSpin(double min, double max, double value, int shown, double step);
// The trial circle's centre and radius: 4 decimals shown, step 0.5.
PreciseSpinBox *makePreciseSpin(double min, double max, double value);
QLabel *makeSubHeading(const QString &text);
// Asks for a colour in Qt's colour dialog, as QColorDialog::getColor does, with the dialog's number
// boxes (which Qt makes, not a maker here) guarded as the program's own are. Invalid when cancelled.
QColor chooseColour(const QColor &initial, QWidget *parent, const QString &title);

// Shows a stored value in a box as it is, whatever the box's limits. A value outside them (read
// from a file of another program or an older version) widens the box's range just enough to hold
// it, so that showing it never changes it and the box gives it back untouched; what the user types
// still keeps to the limits (the number guard reads them). A value within them puts the range back
// to the limits. The limits are the box's range when it is first shown a value this way, or those
// given to setLimits. A blank (NaN) shows as the value within the limits nearest 0. Signals are the
// caller's to block.
void showValue(QDoubleSpinBox *box, double value);
void showValue(QSpinBox *box, int value);
// Sets the limits of a box whose limits change after it was built (and its range with them).
void setLimits(QDoubleSpinBox *box, double min, double max);
// The smallest and largest value a box takes from typing: its limits when showValue has widened
// its range, else its range.
std::pair<double, double> typedLimits(const QAbstractSpinBox *box);
// Whether the box's range is wider than its limits, to hold a value shown outside them.
bool holdsValueOutsideLimits(const QAbstractSpinBox *box);

} // namespace tarvelo
