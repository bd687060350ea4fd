#pragma once
// A one-of-many choice shown as a segmented control (its face) is held by a hidden combo box (its
// value), which the rest of the program reads and writes. A click on a segment sets the value when
// it differs; a change of the value sets the face back with the control's signals blocked, so
// neither echoes the other.
class QComboBox;

namespace tarvelo {

class SegmentedControl;

// Connect these before the value's own handlers, so that the face is right when they run.
// One of many: the current segment is the combo box's index.
void bindSegmentsToCombo(SegmentedControl *segments, QComboBox *combo);

// The face from the value, without the control's signals; only what differs is set.
void setSegmentsFromCombo(SegmentedControl *segments, const QComboBox *combo);

} // namespace tarvelo
