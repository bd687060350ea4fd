#pragma once

#include <QCheckBox>

namespace tarvelo {

// A check box whose text wraps onto further lines when its layout gives it less than one line's
// width, so that a long label does not make a narrow panel scroll sideways. Clicking the text
// toggles it, as on a plain check box.
class WrapCheckBox : public QCheckBox {
public:
    explicit WrapCheckBox(const QString &text, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    // The width taken by the indicator and the gap after it.
    int indicatorSpace() const;
    // The text's height when it wraps within that width.
    int textHeight(int width) const;
};

} // namespace tarvelo
