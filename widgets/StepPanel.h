#pragma once

#include <QWidget>

namespace tarvelo {

// A card that floats over the section view: a rounded card with a soft shadow, filled by the
// window, with an invisible grip along one side that the user drags to ask for another width.
// The panel never resizes itself; it reports the wanted width and the window lays it out again.
class StepPanel : public QWidget {
    Q_OBJECT

public:
    explicit StepPanel(QWidget *parent = nullptr);
    ~StepPanel() override;

    void setGripOnLeft(bool onLeft);
    bool gripOnLeft() const { return gripOnLeft_; }
    void setResizable(bool resizable);
    // The widget's rectangle inset by 6 on every side.
    QRect cardRect() const;

Q_SIGNALS:
    void widthDragged(int width);
    void dragFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Presses and wheel turns on the card stop here, never reaching the canvas beneath.
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeGrip();

    QWidget *grip_ = nullptr;
    bool gripOnLeft_ = false;
    bool dragging_ = false;
    int dragStartX_ = 0;
    int startWidth_ = 0;
};

} // namespace tarvelo
