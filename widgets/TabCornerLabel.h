#pragma once

#include <QLabel>

namespace tarvelo {

// The label in the corner of a tab widget: fills the room right of the tabs and never forces
// the tab widget wider.
class TabCornerLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace tarvelo
