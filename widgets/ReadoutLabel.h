#pragma once

#include <QLabel>

namespace tarvelo {

// The pointer readout: never narrower than the widest readout, so the status bar does not
// jump as the numbers change length.
class ReadoutLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace tarvelo
