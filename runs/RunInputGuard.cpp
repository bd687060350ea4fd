/*
 * Swallows mouse, key, touch, wheel, drop and shortcut events meant for one window while a run
 * lets the event loop turn. The guard filters at application level for as long as it lives, and
 * processEventsDuringRun keeps it alive for a single round of event processing. Input it stops is
 * dropped, not delivered later.
 */
#include "runs/RunInputGuard.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWindow>

namespace tarvelo {

namespace {

bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

RunInputGuard::RunInputGuard(QWidget *window) : window_(window ? window->window() : nullptr) {
    if (window_)
        QCoreApplication::instance()->installEventFilter(this);
}

RunInputGuard::~RunInputGuard() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool RunInputGuard::eventFilter(QObject *watched, QEvent *event) {
    // An event handled in the same round may delete the window; the QPointer is then null and
    // events pass.
    if (!window_ || !isInput(event->type()))
        return false;
    if (watched->isWidgetType())
        return static_cast<QWidget *>(watched)->window() == window_;
    // Qt delivers native input to the window's QWindow before it reaches a widget, so it is
    // stopped there too.
    if (auto *handle = qobject_cast<QWindow *>(watched))
        return handle == window_->windowHandle();
    // A shortcut reaches the window's actions, not a widget: those of the window wait for the run,
    // while a dialog's buttons (widgets, above) keep theirs.
    if (event->type() == QEvent::Shortcut)
        return qobject_cast<QAction *>(watched) != nullptr;
    return false;
}

void processEventsDuringRun(QWidget *window, int maxMs) {
    const RunInputGuard guard(window);
    // With a limit, events that arrive meanwhile are taken as well, until none wait or the time is
    // up.
    if (maxMs > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, maxMs);
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace tarvelo
