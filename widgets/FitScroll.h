#pragma once

#include <QScrollArea>

namespace tarvelo {

// A scroll area as tall as its content, which can still shrink to nothing and scroll, but is
// never narrower than its content and a scroll bar.
class FitScroll : public QScrollArea {
public:
    explicit FitScroll(QWidget *parent = nullptr);
    bool eventFilter(QObject *watched, QEvent *event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace tarvelo
