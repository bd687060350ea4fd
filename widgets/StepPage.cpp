/*
 * Reports a zero size hint, minimum size and height for width while the stack shows another page,
 * and the ordinary QWidget values otherwise or when stack_ is null.
 */
#include "widgets/StepPage.h"

#include <QStackedWidget>

namespace tarvelo {

StepPage::StepPage(QStackedWidget *stack, QWidget *parent) : QWidget(parent), stack_(stack) {}

bool StepPage::hidden() const {
    return stack_ && stack_->currentWidget() != this;
}

QSize StepPage::sizeHint() const {
    return hidden() ? QSize(0, 0) : QWidget::sizeHint();
}

QSize StepPage::minimumSizeHint() const {
    return hidden() ? QSize(0, 0) : QWidget::minimumSizeHint();
}

int StepPage::heightForWidth(int width) const {
    return hidden() ? 0 : QWidget::heightForWidth(width);
}

} // namespace tarvelo
