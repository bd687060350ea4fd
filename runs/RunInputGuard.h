#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tarvelo {

// Holds the window's own input while a run goes, so that a click or key meant for a page edits
// nothing the run reads. The window system's close is no input here and passes: the window's
// close box can then ask to cancel the run. Other windows (the run's progress dialog, a question
// it asks) take their input as usual.
class RunInputGuard : public QObject {
public:
    explicit RunInputGuard(QWidget *window);
    ~RunInputGuard() override;
    RunInputGuard(const RunInputGuard &) = delete;
    RunInputGuard &operator=(const RunInputGuard &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> window_;
};

// Processes the events that wait while a run goes (for at most maxMs, 0: those waiting now), with
// the window's input held.
void processEventsDuringRun(QWidget *window, int maxMs = 0);

} // namespace tarvelo
