/*
 * Keeps a segmented control and the combo box behind it on the same index, in both directions.
 */
#include "inputs/ValueFace.h"

#include "widgets/SegmentedControl.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace tarvelo {

void bindSegmentsToCombo(SegmentedControl *segments, QComboBox *combo) {
    // The face takes the combo box's index before anything is connected, so binding leaves the
    // value as it is and runs no handler of it.
    setSegmentsFromCombo(segments, combo);
    QObject::connect(segments, &SegmentedControl::currentIndexChanged, combo, [combo](int index) {
        if (index != combo->currentIndex())
            combo->setCurrentIndex(index);
    });
    QObject::connect(combo, &QComboBox::currentIndexChanged, segments,
                     [segments, combo] { setSegmentsFromCombo(segments, combo); });
}

void setSegmentsFromCombo(SegmentedControl *segments, const QComboBox *combo) {
    if (!segments || !combo || segments->currentIndex() == combo->currentIndex())
        return;
    const QSignalBlocker blocker(segments);
    segments->setCurrentIndex(combo->currentIndex());
}

} // namespace tarvelo
