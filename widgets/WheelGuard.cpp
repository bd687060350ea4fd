/*
 * Filters the whole application's events: a guarded widget loses wheel focus when polished, and
 * its wheel events are held back unless the focus is on or inside it.
 */
#include "widgets/WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>

namespace tarvelo {

bool WheelGuard::guards(const QWidget *w) {
    if (!w)
        return false;
    if (qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w))
        return true;
    // A scroll bar is a QAbstractSlider too, but must keep scrolling without the focus.
    return qobject_cast<const QAbstractSlider *>(w) && !qobject_cast<const QScrollBar *>(w);
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event) {
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    // With WheelFocus the wheel's own turn would give the widget the focus, and the focus test
    // below would then let it through.
    if (event->type() == QEvent::Polish && guards(widget) && widget->focusPolicy() == Qt::WheelFocus) {
        widget->setFocusPolicy(Qt::StrongFocus);
    } else if (event->type() == QEvent::Wheel && guards(widget)) {
        const QWidget *focused = QApplication::focusWidget();
        if (!focused || (focused != widget && !widget->isAncestorOf(focused))) {
            // Ignored, the event travels on to the parents: the page's scroll area scrolls.
            event->ignore();
            // True keeps the event from the widget itself.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void installWheelGuard(QApplication *app) {
    if (!app || app->property("tarveloWheelGuard").toBool())
        return;
    app->installEventFilter(new WheelGuard(app));
    app->setProperty("tarveloWheelGuard", true);
}

} // namespace tarvelo
