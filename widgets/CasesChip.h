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
    // A left click on the chip outside its button.
    void listRequested();
    // The wheel over the chip: -1 towards the previous case, +1 towards the next.
    void stepRequested(int by);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QToolButton *openButton_ = nullptr;
    QLabel *text_ = nullptr;
};

} // namespace tarvelo
