#pragma once

#include <QObject>

class QApplication;
class QWidget;

namespace tarvelo {

// Keeps a mouse wheel turned over a page from changing the spin boxes, combo boxes and sliders
// that the pointer passes: they react to it only while they (or a widget inside them) have the
// focus; otherwise the wheel goes on to the page, which scrolls.
class WheelGuard : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // A spin box, a combo box, or a slider that is not a scroll bar.
    static bool guards(const QWidget *w);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Installs the guard on app once (the property "tarveloWheelGuard" records it).
void installWheelGuard(QApplication *app);

} // namespace tarvelo
