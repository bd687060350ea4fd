/*
 * Ties a scroll area's size hint to the height its content needs at the area's present width. A
 * layout change in the content or a new width of the area calls updateGeometry, so that the parent
 * layout asks for the hints again.
 */
#include "widgets/FitScroll.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>

namespace tarvelo {

FitScroll::FitScroll(QWidget *parent) : QScrollArea(parent) {}

bool FitScroll::eventFilter(QObject *watched, QEvent *event) {
    // QScrollArea installs itself as an event filter on its widget, so the content's layout
    // requests arrive here.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

QSize FitScroll::sizeHint() const {
    const QWidget *content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    const int contentsWidth = contentsRect().width();
    const int height = (contentsWidth > 0 && content->hasHeightForWidth()) ? content->heightForWidth(contentsWidth)
                                                                           : content->sizeHint().height();
    // The content's height leaves out the frame: 200 with a frame of 1 gives 202.
    return {QScrollArea::sizeHint().width(), height + 2 * frameWidth()};
}

QSize FitScroll::minimumSizeHint() const {
    const QWidget *content = widget();
    if (!content)
        return QScrollArea::minimumSizeHint();
    return {content->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(), 0};
}

void FitScroll::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    // Only a new width changes the content's height for width.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

} // namespace tarvelo
