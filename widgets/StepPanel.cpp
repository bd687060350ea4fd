/*
 * Paints a card with a soft shadow and turns drags on its edge grip into width requests. The grip
 * is a child widget whose mouse events reach eventFilter: a left press records the starting point
 * and width, moves emit widthDragged, and the release emits dragFinished. The panel's own width
 * stays untouched here, so whoever receives the signal has to apply it; the resize that follows
 * puts the grip back on its edge.
 */
#include "widgets/StepPanel.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvelo {

namespace {

constexpr int kInset = 6;
constexpr int kGripWidth = 10;
constexpr int kGripClearance = 14;

// Global coordinates keep a drag steady while the grip itself moves with the resized panel. The
// clamp comes before the cast because converting a double outside int's range is undefined.
int roundedGlobalX(const QMouseEvent *event) {
    const double x = std::round(event->globalPosition().x());
    const double lo = std::numeric_limits<int>::min();
    const double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(x, lo, hi));
}

} // namespace

StepPanel::StepPanel(QWidget *parent) : QWidget(parent), grip_(new QWidget(this)) {
    setObjectName(QStringLiteral("stepPanel"));
    grip_->setObjectName(QStringLiteral("stepPanelGrip"));
    grip_->setCursor(Qt::SizeHorCursor);
    grip_->setToolTip(tr("Drag to make the panel wider or narrower"));
    grip_->installEventFilter(this);
    placeGrip();
}

StepPanel::~StepPanel() = default;

void StepPanel::setGripOnLeft(bool onLeft) {
    gripOnLeft_ = onLeft;
    placeGrip();
}

void StepPanel::setResizable(bool resizable) {
    grip_->setVisible(resizable);
}

QRect StepPanel::cardRect() const {
    return rect().adjusted(kInset, kInset, -kInset, -kInset);
}

void StepPanel::placeGrip() {
    const int height = qMax(0, this->height() - 2 * kGripClearance); // rows 14 .. h - 15
    const int x = gripOnLeft_ ? 0 : width() - kGripWidth;
    grip_->setGeometry(x, kGripClearance, kGripWidth, height);
    // Keeps the grip above its sibling widgets, which would otherwise take the mouse where they
    // overlap it.
    grip_->raise();
}

bool StepPanel::eventFilter(QObject *watched, QEvent *event) {
    if (watched != grip_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        dragging_ = true;
        dragStartX_ = roundedGlobalX(mouse);
        // Widths are counted for the card, not the widget: a panel 312 wide starts from 300. A
        // receiver has to add the insets back.
        startWidth_ = width() - 2 * kInset;
        return true;
    }
    case QEvent::MouseMove: {
        if (!dragging_)
            break;
        const int x = roundedGlobalX(static_cast<QMouseEvent *>(event));
        // A left grip widens the card when dragged left. From 300, a move from x 500 to 480 asks
        // for 320 there, and for 280 with the grip on the right. The value isn't limited here.
        const int wanted = gripOnLeft_ ? startWidth_ + (dragStartX_ - x) : startWidth_ + (x - dragStartX_);
        Q_EMIT widthDragged(wanted);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!dragging_)
            break;
        dragging_ = false;
        Q_EMIT dragFinished();
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void StepPanel::mousePressEvent(QMouseEvent *event) {
    event->accept();
}

void StepPanel::wheelEvent(QWheelEvent *event) {
    event->accept();
}

void StepPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    const QBrush base = palette().brush(QPalette::Current, QPalette::Base);
    const QRectF card = cardRect();
    // Six translucent layers go from the largest to the smallest, with alpha rising from 4 to 19,
    // so they add up to a shadow that darkens towards the card. The largest spreads 6 pixels,
    // which is the inset.
    for (int n = 6; n >= 1; --n) {
        const QRectF layer = card.adjusted(-n, -n, n, n).translated(0, 1);
        painter.setBrush(QColor(0, 0, 0, 22 - 3 * n));
        painter.drawRoundedRect(layer, 8 + n, 8 + n);
    }
    painter.setBrush(base);
    painter.setPen(QPen(QColor(0xd5, 0xd8, 0xdc), 1.0));
    // The half-pixel offset centres the 1-pixel outline on whole pixels, so its straight sides
    // stay sharp under antialiasing.
    painter.drawRoundedRect(QRectF(6.5, 6.5, width() - 13, height() - 13), 8, 8);
}

void StepPanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeGrip();
}

} // namespace tarvelo
