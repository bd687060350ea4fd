#pragma once

#include <QWidget>

class QStackedWidget;

namespace tarvelo {

// A page of a stack that asks for no room unless it is the page on show, so the stack (and
// the scroll area above it) is exactly as large as the current page.
class StepPage : public QWidget {
public:
    explicit StepPage(QStackedWidget *stack, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    bool hidden() const;
    QStackedWidget *stack_ = nullptr;
};

} // namespace tarvelo
