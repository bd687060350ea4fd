#pragma once

#include <QDoubleSpinBox>

namespace tarvelo {

// A number box that shows a few decimals but keeps its value in full (the base's decimals are
// set to 17 by its maker): reading back the text it displays gives the stored value, not the
// displayed rounding, so looking at a number without changing it never alters it.
class PreciseSpinBox : public QDoubleSpinBox {
public:
    explicit PreciseSpinBox(QWidget *parent = nullptr);
    ~PreciseSpinBox() override;

    void setShownDecimals(int decimals) { shownDecimals_ = decimals; }
    int shownDecimals() const { return shownDecimals_; }

    double valueFromText(const QString &text) const override;
    QString textFromValue(double value) const override;

private:
    int shownDecimals_ = 2;
};

} // namespace tarvelo
