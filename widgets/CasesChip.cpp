#include "widgets/CasesChip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QWheelEvent>

#include <cstdlib>

namespace tarvelo {

CasesChip::CasesChip(QWidget *parent) : QFrame(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 10, 3);
    layout->setSpacing(6);
    openButton_ = new QToolButton(this);
    openButton_->setObjectName(QStringLiteral("casesChipOpen"));
    openButton_->setAutoRaise(true);
    openButton_->setFocusPolicy(Qt::NoFocus);
    openButton_->setCursor(Qt::PointingHandCursor);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("casesChipText"));
    text_->setTextFormat(Qt::RichText);
    text_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    layout->addWidget(openButton_);
    layout->addWidget(text_);
}

QString CasesChip::text() const {
    return text_->text();
}

void CasesChip::setText(const QString &text) {
    text_->setText(text);
}

void CasesChip::mousePressEvent(QMouseEvent *event) {
    // Taken, so that the press reaches nothing beneath; the click is the release.
    event->accept();
}

void CasesChip::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT listRequested();
    event->accept();
}

void CasesChip::wheelEvent(QWheelEvent *event) {
    // Fine-grained wheels and touch pads turn in small steps: they add up to a notch, and turning
    // back starts counting afresh.
    const int delta = event->angleDelta().y();
    if ((delta <= 0) == (wheelRemainder_ <= 0))
        wheelRemainder_ += delta;
    else
        wheelRemainder_ = delta;
    while (std::abs(wheelRemainder_) >= 120) {
        const bool towardsUser = wheelRemainder_ < 0;
        wheelRemainder_ += towardsUser ? 120 : -120;
        Q_EMIT stepRequested(towardsUser ? 1 : -1);
    }
    event->accept();
}

} // namespace tarvelo
