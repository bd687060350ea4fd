#include "inputs/ValueFace.h"

#include "widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalBlocker>

namespace tarvelo {

void bindSegmentsToCombo(SegmentedControl *segments, QComboBox *combo) {
    setSegmentsFromCombo(segments, combo);
    QObject::connect(segments, &SegmentedControl::currentIndexChanged, combo, [combo](int index) {
        if (index != combo->currentIndex())
            combo->setCurrentIndex(index);
    });
    QObject::connect(combo, &QComboBox::currentIndexChanged, segments,
                     [segments, combo] { setSegmentsFromCombo(segments, combo); });
}

void bindSegmentsToBoxes(SegmentedControl *segments, const std::vector<QAbstractButton *> &boxes) {
    setSegmentsFromBoxes(segments, boxes);
    for (QAbstractButton *box : boxes)
        QObject::connect(box, &QAbstractButton::toggled, segments,
                         [segments, boxes] { setSegmentsFromBoxes(segments, boxes); });
    QObject::connect(segments, &SegmentedControl::segmentToggled, segments, [boxes](int index, bool on) {
        if (index < 0 || index >= static_cast<int>(boxes.size()))
            return;
        QAbstractButton *box = boxes[static_cast<std::size_t>(index)];
        if (box->isChecked() != on)
            box->setChecked(on);
    });
}

void setSegmentsFromCombo(SegmentedControl *segments, const QComboBox *combo) {
    if (!segments || !combo || segments->currentIndex() == combo->currentIndex())
        return;
    const QSignalBlocker blocker(segments);
    segments->setCurrentIndex(combo->currentIndex());
}

void setSegmentsFromBoxes(SegmentedControl *segments, const std::vector<QAbstractButton *> &boxes) {
    if (!segments)
        return;
    const QSignalBlocker blocker(segments);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const int index = static_cast<int>(i);
        if (boxes[i] && segments->isSegmentChecked(index) != boxes[i]->isChecked())
            segments->setSegmentChecked(index, boxes[i]->isChecked());
    }
}

} // namespace tarvelo
