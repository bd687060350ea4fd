// The progress dialog of a run and the circular search on its own thread.
#include "runs/AnalysisRuns.h"
#include "runs/RunInputGuard.h"
#include "runs/SearchThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <thread>
#include <utility>

namespace tarvelo {

namespace {

// Waits for the search's task to be over however the wait ends; when the window thread leaves early
// (an exception on its side) the search is asked to stop first, so that the wait is not for a whole
// search. The task runs on the window's search thread, or on a thread of its own when that one is
// busy.
class SearchTaskGuard {
public:
    SearchTaskGuard(SearchThread *searchThread, std::thread &ownThread, SearchShared &shared)
        : searchThread_(searchThread), ownThread_(ownThread), shared_(shared) {}
    ~SearchTaskGuard() { waitForTheEnd(); }
    SearchTaskGuard(const SearchTaskGuard &) = delete;
    SearchTaskGuard &operator=(const SearchTaskGuard &) = delete;

    void waitForTheEnd() {
        if (!searchThread_ && !ownThread_.joinable())
            return;
        if (!shared_.finished.load())
            shared_.cancel.exchange(true);
        if (searchThread_)
            searchThread_->waitUntilIdle();
        else
            ownThread_.join();
        searchThread_ = nullptr;
    }

private:
    SearchThread *searchThread_;
    std::thread &ownThread_;
    SearchShared &shared_;
};

// A single run's dialog shows itself this long after it was made, by the run's clock.
constexpr qint64 kShowDelayMs = 400;
const QLatin1String kShowTimerName("searchProgressShowTimer");

// Stops the dialog's timed showing: left running, it brings the dialog up over a box opened
// meanwhile (whose input it then blocks) or after the run has let it go.
void stopTimedShowing(QProgressDialog &dialog) {
    if (auto *timer = dialog.findChild<QTimer *>(kShowTimerName, Qt::FindDirectChildrenOnly))
        timer->stop();
}

// Puts the dialog back over its window when the window system has it with its client area at the
// top of the screen, which leaves its title bar off screen. While a window manager takes a new
// dialog into its frame, the position Qt reads back for it can be that of the frame before the
// frame is placed, the screen's corner; the dialog's next resize (its label grows as the search
// goes on) sends that position to the server, which moves the dialog there. A user cannot drag a
// title bar above the screen, so a dialog found there was not put there by its user.
class KeepOverWindow : public QObject {
public:
    explicit KeepOverWindow(QWidget *dialog) : QObject(dialog), dialog_(dialog) { dialog->installEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override {
        const bool moved = event->type() == QEvent::Move && event->spontaneous();
        if ((moved || event->type() == QEvent::Resize) && dialog_->isVisible())
            putBackIfAtTheTop();
        return false;
    }

private:
    void putBackIfAtTheTop() {
        QWidget *window = dialog_->parentWidget() ? dialog_->parentWidget()->window() : nullptr;
        QWindow *handle = dialog_->windowHandle();
        if (!window || !handle || !window->screen())
            return;
        const QRect available = window->screen()->availableGeometry();
        if (handle->geometry().top() > available.top())
            return;
        // The client area, centred: the frame's size the widget knows can be stale at this point.
        // Its top leaves room for the title bar.
        const QRect room = available.adjusted(0, std::max(0, handle->frameMargins().top()), 0, 0);
        QRect placed(QPoint(), dialog_->size());
        placed.moveCenter(window->frameGeometry().center());
        placed.moveLeft(std::max(room.left(), std::min(placed.left(), room.right() - placed.width() + 1)));
        placed.moveTop(std::max(room.top(), std::min(placed.top(), room.bottom() - placed.height() + 1)));
        dialog_->setGeometry(placed);
        // A widget that thinks it is there already sends nothing, yet the window system has it
        // elsewhere.
        if (handle->geometry() != placed)
            handle->setGeometry(placed);
    }

    QWidget *dialog_;
};

} // namespace

void AnalysisRuns::beginSearchProgress() {
    auto *dialog =
        new QProgressDialog(QStringLiteral("Preparing search..."), QStringLiteral("Cancel"), 0, 100, dialogParent_);
    dialog->setObjectName(QStringLiteral("searchProgressDialog"));
    dialog->setWindowTitle(tr("Search critical surface"));
    // The label names cases, which are the user's text, not markup.
    auto *label = new QLabel(dialog->labelText());
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    dialog->setLabel(label);
    // Not modal: a modal dialog would have the window system's close of the window dropped. The
    // run's input guard holds the window's input instead.
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    // The dialog's own timed showing reads the wall clock and cannot be told a run's; it is put
    // out of reach and a timer of the run's shows the dialog instead.
    dialog->setMinimumDuration(std::numeric_limits<int>::max());
    dialog->setValue(0);
    new KeepOverWindow(dialog);
    searchProgressDialog_ = dialog;
    runClock_.start();
    auto *showTimer = new QTimer(dialog);
    showTimer->setObjectName(kShowTimerName);
    showTimer->setInterval(50);
    connect(showTimer, &QTimer::timeout, dialog, [this, dialog, showTimer] {
        // A batch shows its one dialog by its own rule, and a cancelled dialog stays down.
        if (batchRunning_ || dialog->wasCanceled() || dialog->isVisible()) {
            showTimer->stop();
            return;
        }
        if (runElapsedMs() < kShowDelayMs)
            return;
        showTimer->stop();
        QMetaObject::invokeMethod(dialog, "forceShow", Qt::DirectConnection);
    });
    showTimer->start();
}

qint64 AnalysisRuns::runElapsedMs() const {
    if (runClockOverride_)
        return runClockOverride_();
    return runClock_.isValid() ? runClock_.elapsed() : 0;
}

void AnalysisRuns::resetSearchProgress() {
    if (!searchProgressDialog_)
        return;
    stopTimedShowing(*searchProgressDialog_);
    searchProgressDialog_->reset();
}

void AnalysisRuns::showRunProgress(const QString &label, int percent) {
    if (!searchProgressDialog_)
        return;
    // The label first: setValue paints the dialog (and may process events, and with them delete
    // it), which must not show the new value beside the old label.
    searchProgressDialog_->setLabelText(label);
    if (searchProgressDialog_)
        searchProgressDialog_->setValue(percent);
}

bool AnalysisRuns::endSearchProgress() {
    QProgressDialog *dialog = searchProgressDialog_;
    searchProgressDialog_ = nullptr;
    if (!dialog)
        return false;
    const bool cancelled = dialog->wasCanceled();
    stopTimedShowing(*dialog);
    dialog->close();
    dialog->deleteLater();
    return cancelled;
}

void AnalysisRuns::hideSearchProgress() {
    // A box over a window left unpainted would stay drawn on it, and so would the dialog it hides.
    paintBatchFrameAgain();
    if (!searchProgressDialog_)
        return;
    stopTimedShowing(*searchProgressDialog_);
    searchProgressDialog_->hide();
}

bool AnalysisRuns::cancelRunForClose() {
    QPointer<QProgressDialog> dialog = searchProgressDialog_;
    if (dialog && dialog->wasCanceled())
        return true; // already stopping
    if (!dialog) {
        QMessageBox box(QMessageBox::Information, tr("Run in progress"),
                        tr("The window cannot close while a run is in progress and cannot be cancelled at this "
                           "point. Close it again when the run has ended."),
                        QMessageBox::Ok, dialogParent_);
        box.setObjectName(QStringLiteral("closeDuringRunBox"));
        box.exec();
        return false;
    }
    // A dialog still waiting to show itself would come up over the question and block it.
    if (!dialog->isVisible())
        hideSearchProgress();
    QMessageBox box(QMessageBox::Question, tr("Run in progress"),
                    tr("A run is in progress. Cancel it and close the window?"), QMessageBox::Yes | QMessageBox::No,
                    dialogParent_);
    box.setObjectName(QStringLiteral("cancelRunForCloseBox"));
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes || !dialog)
        return false;
    // The run reads the dialog's Cancel at its next progress report, as if its button were pressed.
    dialog->cancel();
    return true;
}

qint64 AnalysisRuns::batchElapsedMs() const {
    if (batchClockOverride_)
        return batchClockOverride_();
    return batchClock_.isValid() ? batchClock_.elapsed() : 0;
}

QString AnalysisRuns::batchCaseLine() const {
    if (batchCaseNumber_ <= 0)
        return QString();
    QString line = QStringLiteral("Case %1 of %2").arg(batchCaseNumber_).arg(batchCaseCount_);
    if (!batchCaseName_.isEmpty()) {
        // The dialog grows to its label and never shrinks: a long name would take it off screen.
        constexpr qsizetype kLongestName = 60;
        line += QStringLiteral(": ") + (batchCaseName_.size() <= kLongestName
                                            ? batchCaseName_
                                            : batchCaseName_.left(kLongestName - 1) + QChar(0x2026));
    }
    return line + QLatin1Char('\n');
}

bool AnalysisRuns::batchCaseStarts() {
    QPointer<QProgressDialog> dialog = searchProgressDialog_;
    if (!dialog)
        return true;
    if (dialog->wasCanceled())
        return false;
    if (!dialog->isVisible() && !progressShowDue(batchElapsedMs(), batchProgressSeen_, 0))
        return true;
    // The bar was the last case's.
    showRunProgress(batchCaseLine() + QStringLiteral("Preparing search..."), 0);
    if (!dialog || dialog->wasCanceled())
        return false;
    if (!dialog->isVisible())
        QMetaObject::invokeMethod(dialog.data(), "forceShow", Qt::DirectConnection);
    // The dialog is up, and its modality with it: the new label is painted and a Cancel pressed
    // meanwhile is seen before the case begins.
    processEventsDuringRun(dialogParent_, 30);
    return !(dialog && dialog->wasCanceled());
}

slope_stability::CriticalSurfaceReport AnalysisRuns::runSearchOffThread(const SearchJob &job,
                                                                        const std::function<int()> &acceptedCount) {
    const auto shared = std::make_shared<SearchShared>();
    QElapsedTimer clock;
    clock.start();

    const SearchCallbacks callbacks = makeSearchCallbacks(shared, acceptedCount);
    // The task refers to job and callbacks: this call does not return before it is over.
    const auto task = [&job, &callbacks, shared] {
        try {
            shared->report = job(callbacks.search, callbacks.verify, callbacks.cancel);
        } catch (...) {
            shared->error = std::current_exception();
        }
        markFinished(*shared);
    };
    if (!searchThread_)
        searchThread_ = std::make_unique<SearchThread>();
    std::thread ownThread;
    SearchThread *searchThread = searchThread_.get();
    if (!searchThread->start(task)) {
        searchThread = nullptr;
        ownThread = std::thread(task);
    }
    SearchTaskGuard guard(searchThread, ownThread, *shared);

    // A dialog that is not up yet waits for the loop's own rule; in a batch the dialog the first
    // case showed stays up and changes at once.
    bool showPending = false;
    if (acceptedCount && searchProgressDialog_ && !searchProgressDialog_->isVisible()) {
        resetSearchProgress();
        showPending = true;
    }
    SearchProgressDisplay display(searchPassCount_, searchLowestCount_);
    // In a batch the dialog's delay runs from the batch's start, and what earlier cases did counts:
    // a batch of many short cases shows its progress as a long search would.
    const bool inBatch = batchCaseNumber_ > 0;
    const QString caseLine = batchCaseLine();
    bool verified = false;

    while (!shared->finished.load()) {
        if (showPending) {
            const SearchProgressSnapshot now = readProgress(*shared);
            const bool progressed = shared->acceptedSeen.load() || (inBatch && batchProgressSeen_);
            if (progressShowDue(inBatch ? batchElapsedMs() : clock.elapsed(), progressed, now.phase)) {
                showPending = false;
                if (searchProgressDialog_)
                    QMetaObject::invokeMethod(searchProgressDialog_.data(), "forceShow", Qt::DirectConnection);
            }
        }
        // The window's input waits for the run (a click meant for a page must not edit the case being
        // searched); its close box does not.
        processEventsDuringRun(dialogParent_, 30);
        // The pause between two rounds of events ends as the search does: no case waits longer
        // than its search.
        if (waitForFinish(*shared, std::chrono::milliseconds(20)))
            break;

        if (!searchProgressDialog_)
            continue;
        // A Cancel is passed on at once, also while the dialog waits to show itself (a close of
        // the window cancels the run then).
        if (!shared->cancel.load() && searchProgressDialog_->wasCanceled())
            shared->cancel.exchange(true);
        if (showPending || shared->cancel.load())
            continue; // Cancel hid the dialog; a new value would bring it back
        if (shared->finished.load())
            break;
        const SearchProgressSnapshot now = readProgress(*shared);
        verified = verified || now.phase == 1;
        if (const auto update = display.next(now))
            showRunProgress(caseLine + update->label, update->percent);
    }

    guard.waitForTheEnd();
    if (inBatch && (shared->acceptedSeen.load() || verified || readProgress(*shared).phase == 1))
        batchProgressSeen_ = true;
    if (shared->error)
        std::rethrow_exception(shared->error);
    return std::move(shared->report);
}

} // namespace tarvelo
