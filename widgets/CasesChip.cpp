#include "widgets/CasesChip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QWheelEvent>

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
    if (event->button() == Qt::LeftButton) {
        Q_EMIT listRequested();
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void CasesChip::wheelEvent(QWheelEvent *event) {
    const int delta = event->angleDelta().y();
    if (delta != 0) {
        Q_EMIT stepRequested(delta > 0 ? -1 : 1);
        event->accept();
        return;
    }
    QFrame::wheelEvent(event);
}

} // namespace tarvelo
