#include "widgets/ShowOnTop.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tarvelo {

namespace {

void bringUp(QWidget *window) {
    window->show();
    window->raise();
    window->activateWindow();
}

// Waits for the owner's window to be shown, then brings the window up over it once and goes.
class UpWhenOwnerShown : public QObject {
public:
    UpWhenOwnerShown(QWidget *owner, QWidget *window) : QObject(owner), window_(window) {
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            watched->removeEventFilter(this);
            // After the owner's own showing has run to its end, which activates the owner.
            QPointer<QWidget> window = window_;
            QTimer::singleShot(0, watched, [window] {
                if (window && window->isVisible())
                    bringUp(window);
            });
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
};

} // namespace

void showOnTop(QWidget *window) {
    bringUp(window);
    QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (owner && !owner->isVisible())
        new UpWhenOwnerShown(owner, window);
}

} // namespace tarvelo
