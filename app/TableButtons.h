#pragma once
#include <QString>

class QPushButton;
class QAbstractItemView;

namespace tarvelo {

// Keeps a table's Delete (or other row) button greyed out while no row is picked.
// enabledTip: the button's tool tip while a row is picked (empty: the Delete button's).
void greyUntilSelected(QAbstractItemView *table, QPushButton *button, const QString &enabledTip = QString());

} // namespace tarvelo
