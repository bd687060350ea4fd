#pragma once
// A number field that shows a stored value not quite as stored (rounded to its decimals, held to
// its range) gives the stored value back for as long as the user leaves it alone: a dialog
// opened and closed with OK writes back exactly what was there.

class QDoubleSpinBox;

namespace tarvelo {

// Sets the field to stored and remembers both the stored value and the value the field took.
void setKeptValue(QDoubleSpinBox *field, double stored);
// The same for a stored value the field shows as another (a 0 that means 1): it shows `shown`.
void setKeptValue(QDoubleSpinBox *field, double stored, double shown);
// The stored value while the field still holds the value it took from it; else the field's value.
// A field never set by setKeptValue answers its value.
double keptValue(const QDoubleSpinBox *field);

} // namespace tarvelo
