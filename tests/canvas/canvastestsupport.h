/*
 * Builds canvases at a fixed scale, converts world coordinates to widget pixels, sends mouse
 * events straight to a widget and records the signals that result as text. A typical test makes a
 * canvas, attaches a log, sends a press, a move and a release at converted positions, then
 * compares the recorded strings. The coordinate conversion shares no data with the canvas: it
 * repeats the size, margins and view set up here as constants, so these must change together. A
 * log has to exist before the events of interest, because earlier signals are not recovered.
 */
#pragma once
// A canvas of a known size and view for the canvas tests, and mouse events with every field
// under the test's control (QTest's own moves carry no modifiers and double clicks no press).
#include "canvas/SlopeCanvas.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>

#include <QObject>
#include <QStringList>

#include <memory>

namespace canvastest {

// 610 x 410 pixels showing world x 0..50 and y 0..30 at 10 px per metre, with the 55 px margins:
// world (x, y) lies at widget (55 + 10 x, 355 - 10 y).
inline std::unique_ptr<SlopeCanvas> makeCanvas() {
    auto canvas = std::make_unique<SlopeCanvas>();
    canvas->resize(610, 410);
    // Less 55 px on either side, 610 x 410 leaves 500 x 300 px for 50 x 30 m, so both axes come
    // out at 10 px per metre. Another size or range would break the constants in px().
    canvas->restoreViewState(SlopeCanvas::ViewState{0.0, 50.0, 0.0, 30.0, false});
    return canvas;
}

// The same canvas without axes or origin marker, so that only what a test draws competes for
// pixels and label room.
inline std::unique_ptr<SlopeCanvas> bareCanvas() {
    // Starts from makeCanvas(), so px() holds here too.
    auto canvas = makeCanvas();
    canvas->setAxisVisible(false);
    canvas->setOriginMarkerVisible(false);
    return canvas;
}

// Widget y grows downwards, hence the minus sign: px(10, 10) is (155, 255). The result is not
// rounded, so tests can probe tolerances in fractions of a pixel. After a test restores another
// view, this no longer matches the canvas.
inline QPointF px(double x, double y) {
    return QPointF(55.0 + 10.0 * x, 355.0 - 10.0 * y);
}

inline void sendMouse(QWidget *widget, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The event may live on the stack because sendEvent() delivers it before returning and takes
    // no ownership. When a helper returns, the canvas has handled the event and its effects can be
    // checked at once.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, modifiers,
                      QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(widget, &event);
}

// The button appears both as the cause of the event and among the buttons held, as Qt reports a
// real press.
inline void press(QWidget *w, QPointF pos, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    sendMouse(w, QEvent::MouseButtonPress, pos, button, button, modifiers);
}

inline void release(QWidget *w, QPointF pos, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Buttons held are those left after the release, so a lone button gives none.
    sendMouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton, modifiers);
}

// A move has no causing button. The default is a hover; for a drag, pass the held button, or the
// widget sees a move with nothing pressed.
inline void move(QWidget *w, QPointF pos, Qt::MouseButtons buttons = Qt::NoButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    sendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, buttons, modifiers);
}

// Press and release share one position with no move between them, so this can't turn into a drag.
inline void click(QWidget *w, QPointF pos, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    press(w, pos, button, modifiers);
    release(w, pos, button, modifiers);
}

// Sends the double-click event alone, with no press before it and no release after it. A test that
// depends on the full sequence of a real double click has to send the other events itself.
inline void doubleClick(QWidget *w, QPointF pos) {
    sendMouse(w, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
}

// Records every signal of a canvas, in order, as "name(arg,arg,...)" with numbers in %g form.
// Pointer positions (mouseWorldPositionChanged) are left out unless asked for: every move
// reports one and they would drown what a test looks for.
class SignalLog : public QObject {
public:
    // The log is the context object of the connections, so they end when it is destroyed, even if
    // the canvas lives on. Canvas and log share a thread, so entries are added during the
    // emission, in emission order.
    explicit SignalLog(SlopeCanvas *canvas, bool withPointerPositions = false) {
        using C = SlopeCanvas;
        // Read once here: pointer positions can't be switched on for an existing log.
        if (withPointerPositions)
            connect(canvas, &C::mouseWorldPositionChanged, this, [this](double x, double y) {
                add("mouseWorldPositionChanged", {n(x), n(y)});
            });
        connect(canvas, &C::mouseLeftWidget, this, [this] { add("mouseLeftWidget"); });
        connect(canvas, &C::drawingEnabledChanged, this, [this](bool on) { add("drawingEnabledChanged", {b(on)}); });
        connect(canvas, &C::objectPressed, this, [this](int k, int i) { add("objectPressed", {n(k), n(i)}); });
        connect(canvas, &C::autoFitChanged, this, [this](bool on) { add("autoFitChanged", {b(on)}); });
        connect(canvas, &C::pointClicked, this, [this](double x, double y) { add("pointClicked", {n(x), n(y)}); });
        connect(canvas, &C::backgroundPointPicked, this, [this](double u, double v) {
            add("backgroundPointPicked", {n(u), n(v)});
        });
        connect(canvas, &C::boundaryPointMoved, this, [this](int k, int i, double x, double y) {
            add("boundaryPointMoved", {n(k), n(i), n(x), n(y)});
        });
        connect(canvas, &C::boundaryDragFinished, this, [this] { add("boundaryDragFinished"); });
        connect(canvas, &C::objectDeleteRequested, this, [this](int k, int i) {
            add("objectDeleteRequested", {n(k), n(i)});
        });
        connect(canvas, &C::deleteSelectionRequested, this, [this] { add("deleteSelectionRequested"); });
        connect(canvas, &C::pickingFinished, this, [this] { add("pickingFinished"); });
        connect(canvas, &C::selectionChanged, this, [this] { add("selectionChanged"); });
        connect(canvas, &C::drawingFinishRequested, this, [this] { add("drawingFinishRequested"); });
        connect(canvas, &C::drawingCompleteRequested, this, [this] { add("drawingCompleteRequested"); });
        connect(canvas, &C::slipLimitsDragged, this, [this](double l, double r) {
            add("slipLimitsDragged", {n(l), n(r)});
        });
        connect(canvas, &C::emptyAreaClicked, this, [this] { add("emptyAreaClicked"); });
        connect(canvas, &C::draftingAidsChanged, this, [this] { add("draftingAidsChanged"); });
        connect(canvas, &C::boundaryPointInserted, this, [this](int k, int i, double x, double y) {
            add("boundaryPointInserted", {n(k), n(i), n(x), n(y)});
        });
        connect(canvas, &C::boundaryPointDeleteRequested, this, [this](int k, int i) {
            add("boundaryPointDeleteRequested", {n(k), n(i)});
        });
        connect(canvas, &C::gridAreaContextMenuRequested, this,
                [this](QPoint p) { add("gridAreaContextMenuRequested", {pt(p)}); });
        connect(canvas, &C::regionDoubleClicked, this, [this](int r) { add("regionDoubleClicked", {n(r)}); });
        connect(canvas, &C::axisDoubleClicked, this, [this](bool v) { add("axisDoubleClicked", {b(v)}); });
        connect(canvas, &C::contourDoubleClicked, this, [this] { add("contourDoubleClicked"); });
        connect(canvas, &C::regionClicked, this, [this](int r) { add("regionClicked", {n(r)}); });
        connect(canvas, &C::regionContextMenuRequested, this, [this](int r, QPoint p) {
            add("regionContextMenuRequested", {n(r), pt(p)});
        });
        connect(canvas, &C::regionLabelContextMenuRequested, this, [this](int r, QPoint p) {
            add("regionLabelContextMenuRequested", {n(r), pt(p)});
        });
        connect(canvas, &C::regionLabelMoved, this, [this](int r, double dx, double dy) {
            add("regionLabelMoved", {n(r), n(dx), n(dy)});
        });
        connect(canvas, &C::circleExploreMenuRequested, this,
                [this](QPoint p) { add("circleExploreMenuRequested", {pt(p)}); });
        connect(canvas, &C::circleExploreDragged, this, [this](double x, double y, double r) {
            add("circleExploreDragged", {n(x), n(y), n(r)});
        });
        connect(canvas, &C::circleExploreFinished, this, [this](double x, double y, double r) {
            add("circleExploreFinished", {n(x), n(y), n(r)});
        });
    }

    // Empties the log as it returns it, so successive calls show just what happened since the
    // previous one.
    QStringList take() {
        QStringList out = entries;
        entries.clear();
        return out;
    }

    // Public, so a test can look at the entries without clearing them.
    QStringList entries;

private:
    // Ten significant digits hide rounding noise from pixel conversions yet keep small
    // differences: 30.00005 stays as it is, where the six digits of plain %g would give 30.0001.
    // Integers pass through double and print without decimals, so 7 gives "7".
    static QString n(double v) { return QString::number(v, 'g', 10); }
    static QString b(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
    // The semicolon keeps a point apart from the commas between arguments: (3, 4) becomes "3;4".
    static QString pt(QPoint p) { return QStringLiteral("%1;%2").arg(p.x()).arg(p.y()); }
    void add(const char *name, const QStringList &args = {}) {
        // Both placeholders are filled in one call, so a percent sign in an argument is not
        // substituted again. Without arguments the entry still has its brackets, as in
        // "pickingFinished()".
        entries << QStringLiteral("%1(%2)").arg(QLatin1String(name), args.join(QLatin1Char(',')));
    }
};

} // namespace canvastest
