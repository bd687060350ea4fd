#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

namespace tarvelo {

// The folded cases card: a chip over the view that names the open case and opens the list.
class CasesChip : public QFrame {
    Q_OBJECT

public:
    explicit CasesChip(QWidget *parent = nullptr);

    // The button at the chip's left.
    QToolButton *openButton() const { return openButton_; }
    // The chip's text, rich text.
    QString text() const;
    void setText(const QString &text);

Q_SIGNALS:
    // A left click on the chip outside its button (released over the chip).
    void listRequested();
    // The wheel over the chip, one call a notch (120 units, gathered from smaller turns): -1
    // towards the previous case, +1 towards the next.
    void stepRequested(int by);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QToolButton *openButton_ = nullptr;
    QLabel *text_ = nullptr;
    int wheelRemainder_ = 0; // what the wheel turned short of a notch, in the last direction
};

} // namespace tarvelo
