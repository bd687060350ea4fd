// The search thread and its progress dialog: a real search run through it gives what the engine
// gives, whatever escapes the search comes back on the window thread, Cancel stops a long search,
// and the dialog comes up and reads as the search goes.
#include "runs/AnalysisRuns.h"
#include "runs/RunServices.h"
#include "runs/SearchJobs.h"
#include "runs/SearchProgress.h"

#include "document/ProjectDocument.h"
#include "tests/engine/test_search_fixtures.h"
#include "tests/runs/InputTestSupport.h"
#include "tests/support/cpu_time.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <thread>

using namespace tarvelo;
using slope_stability::CriticalSurfaceReport;
using slope_stability::SearchCancelled;

namespace {

// Notes when, after its start, the watched dialog was first shown.
class ShowWatch : public QObject {
public:
    // The clock starts here, so shownAt() counts from the construction of the watch and not from
    // the start of a search. The flag is optional and not owned; it is atomic because a job on the
    // search thread reads it while this object sets it on the window thread.
    ShowWatch(QWidget *watched, std::atomic<bool> *shownFlag = nullptr) : shownFlag_(shownFlag) {
        clock_.start();
        watched->installEventFilter(this);
    }
    qint64 shownAt() const { return shownAt_; } // -1 when never shown

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        // The first showing counts; later ones leave the time as it is.
        if (event->type() == QEvent::Show && shownAt_ < 0) {
            shownAt_ = clock_.elapsed();
            if (shownFlag_)
                shownFlag_->store(true);
        }
        // False passes the event on, so the dialog is shown as if nobody watched.
        return false;
    }

private:
    QElapsedTimer clock_;
    qint64 shownAt_ = -1;
    std::atomic<bool> *shownFlag_;
};

// A job that only reports: search progress (or, with verifying, verification progress) every
// 10 ms until stop is set, or after a minute as a bail-out.
SearchJob reportingJob(std::atomic<bool> &stop, bool verifying) {
    // The flag is captured by reference and must outlive the job, while verifying is copied. The
    // cancel query is left unused, because the answers of the progress callbacks already carry the
    // cancel.
    return [&stop, verifying](const slope_stability::SearchProgress &search,
                              const slope_stability::SearchProgress &verify, const slope_stability::CancelQuery &) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; !stop.load() && clock.elapsed() < 60000; ++i) {
            // A false answer becomes SearchCancelled, which is how a real search ends on Cancel.
            // The counts wrap so that done stays below the total: verification reports run from 0
            // to 19 of 20 and then start again at 0.
            if (!(verifying ? verify(i % 20, 20) : search(i % 1000, 1000)))
                throw SearchCancelled();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        CriticalSurfaceReport report;
        report.search = "scripted";
        return report;
    };
}

// Returns a bool, unlike a helper built on QCOMPARE, so a caller can put it in its own QVERIFY and
// stop there. The sizes are compared first because the loop indexes both lists by the length of
// the first.
bool sameReport(const CriticalSurfaceReport &a, const CriticalSurfaceReport &b) {
    if (a.search != b.search || a.xc != b.xc || a.yc != b.yc || a.radius != b.radius || a.fs != b.fs ||
        a.methods.size() != b.methods.size())
        return false;
    for (std::size_t i = 0; i < a.methods.size(); ++i) {
        const double x = a.methods[i].second.fs;
        const double y = b.methods[i].second.fs;
        // NaN is unequal to itself, so a method without a factor of safety in both reports has to
        // be matched explicitly. Other values must be exactly equal, as the same search on another
        // thread has to give the same numbers.
        if (a.methods[i].first != b.methods[i].first || !((std::isnan(x) && std::isnan(y)) || x == y))
            return false;
    }
    return true;
}

// Drops the heading that all labels share and keeps what follows the first line break. A label
// without a line break gives an empty string.
QString lineOf(const QString &label) {
    return label.section(QLatin1Char('\n'), 1);
}

} // namespace

class TestSearchProgress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt calls this before each test function and each data row, so the pass count, the run clock,
    // the dialog and the kept search thread do not carry over from one case to the next.
    void init() { runs_ = std::make_unique<AnalysisRuns>(document_, services_, nullptr, nullptr, nullptr); }
    void cleanup() {
        // Cleanup also runs after a failed check, so a dialog left up by a test that returned
        // early is ended here before the runs are destroyed.
        runs_->endSearchProgress();
        runs_.reset();
    }

    void labelLines_data();
    void labelLines();
    void gridPassesCountedOnceTheCountFallsBack();
    void verificationLinesOfTheLowestRule();
    void percentIsTruncatedAndNeverDividesByZero();
    void showRule_data();
    void showRule();
    void callbacksShareTheProgressAndTheCancel();

    void reportEqualsTheEngineCalledDirectly_data();
    void reportEqualsTheEngineCalledDirectly();
    void searchesShareOneKeptThread();
    void exceptionOfTheJobIsRethrownOnTheWindowThread_data();
    void exceptionOfTheJobIsRethrownOnTheWindowThread();
    void cancelStopsALongSearch_data();
    void cancelStopsALongSearch();
    void dialogShowsByTheRule_data();
    void dialogShowsByTheRule();
    void dialogOfAnEarlierCaseStaysUpAndChangesAtOnce();
    void dialogEndsWithoutCancel();
    void runDialogShowsItselfByTheRunsClock();

private:
    ProjectDocument document_;
    inputtest::RecordingRunServices services_; // the runs ask nothing of the window here
    // Built on the document and the services above, and declared after them so that it would be
    // destroyed first.
    std::unique_ptr<AnalysisRuns> runs_;
};

void TestSearchProgress::labelLines_data() {
    // Phase 0 is the search and 1 the verification. A passCount of 0 stands for a search without
    // passes, and a lowestCount of 0 or less for the plain verification rule.
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("passIndex");
    QTest::addColumn<int>("passCount");
    QTest::addColumn<int>("lowestCount");
    QTest::addColumn<bool>("movedOn");
    QTest::addColumn<QString>("line");

    QTest::newRow("entry-exit search") << 0 << 3 << 11 << 0 << 0 << 0 << false << "Step 3 of 11";
    QTest::newRow("grid pass") << 0 << 40 << 98 << 2 << 4 << 0 << false << "Grid pass 2 of 4: centre 40 of 98";
    // The index comes from counting falls of the progress and can run past the number of passes.
    // The label caps it, so index 6 with 4 passes reads as 4 of 4.
    QTest::newRow("pass index past the count")
        << 0 << 1 << 98 << 6 << 4 << 0 << false << "Grid pass 4 of 4: centre 1 of 98";
    QTest::newRow("plain verification") << 1 << 2 << 9 << 1 << 4 << 0 << false
                                        << "Passing over circles GLE cannot solve 2/9";
    // Having moved on matters just when there is a count of lowest circles; with -1 the line is
    // the same as the plain one.
    QTest::newRow("plain verification, moved on")
        << 1 << 2 << 9 << 0 << 0 << -1 << true << "Passing over circles GLE cannot solve 2/9";
    QTest::newRow("lowest rule") << 1 << 3 << 20 << 1 << 1 << 20 << false
                                 << "Solving Morgenstern-Price on the 20 lowest Bishop circles: 3/20";
    QTest::newRow("lowest rule, moved on")
        << 1 << 4 << 57 << 1 << 1 << 20 << true
        << "None of the 20 lowest Bishop circles is solved by Spencer or Morgenstern-Price; passing over the circles "
           "GLE cannot solve 4/57";
}

void TestSearchProgress::labelLines() {
    QFETCH(int, phase);
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(int, passIndex);
    QFETCH(int, passCount);
    QFETCH(int, lowestCount);
    QFETCH(bool, movedOn);
    QFETCH(QString, line);
    // The heading is the same in both phases; the line after it is what changes.
    QCOMPARE(searchProgressLabel(phase, done, total, passIndex, passCount, lowestCount, movedOn),
             QStringLiteral("Searching for the critical surface...\n") + line);
}

void TestSearchProgress::gridPassesCountedOnceTheCountFallsBack() {
    SearchProgressDisplay display(4, 0);
    const struct {
        int done;
        // The pass expected after each report. Going from 99 back to 3 starts pass 2, 60 to 10
        // starts pass 3, 10 to 5 pass 4 and 5 to 0 pass 5, while a rising count stays in its pass.
        int pass;
    } steps[] = {{0, 1}, {50, 1}, {99, 1}, {3, 2}, {60, 2}, {10, 3}, {5, 4}, {0, 5}, {2, 5}};
    for (const auto &step : steps) {
        // A snapshot holds the phase, the done and total counts and the first verification total,
        // which is -1 during a search.
        const auto update = display.next({0, step.done, 100, -1});
        QVERIFY(update);
        QCOMPARE(display.passIndex(), step.pass);
        // The index itself goes on to 5, but the label must not name a pass beyond the 4 there
        // are.
        QCOMPARE(lineOf(update->label),
                 QStringLiteral("Grid pass %1 of 4: centre %2 of 100").arg(std::min(step.pass, 4)).arg(step.done));
        QCOMPARE(update->percent, step.done);
    }
    // Verification reports between two searches count no pass, and an unchanged report no update.
    QVERIFY(display.next({1, 0, 5, 5}));
    // An empty result means that nothing changed, so the dialog's text and bar can be left alone.
    QVERIFY(!display.next({1, 0, 5, 5}));
    QCOMPARE(display.passIndex(), 5);

    // A search without passes shows steps and counts none.
    SearchProgressDisplay entryExit(0, 0);
    QCOMPARE(lineOf(entryExit.next({0, 7, 10, -1})->label), QStringLiteral("Step 7 of 10"));
    // The count falls from 7 to 1 here too, but without passes a fall starts nothing and the index
    // stays 0.
    QCOMPARE(lineOf(entryExit.next({0, 1, 10, -1})->label), QStringLiteral("Step 1 of 10"));
    QCOMPARE(entryExit.passIndex(), 0);
}

void TestSearchProgress::verificationLinesOfTheLowestRule() {
    SearchProgressDisplay display(1, 20);
    // The total still equals the first verification total, 20, so the lowest circles are being
    // solved. The percentage is 3 * 100 / 20 = 15.
    auto first = display.next({1, 3, 20, 20});
    QVERIFY(first);
    QCOMPARE(lineOf(first->label), QStringLiteral("Solving Morgenstern-Price on the 20 lowest Bishop circles: 3/20"));
    QCOMPARE(first->percent, 15);
    // The total is now 57 while the first one stays 20. That difference is what tells the display
    // that the lowest circles have been left behind. 4 * 100 / 57 is 7.02, cut to 7.
    auto moved = display.next({1, 4, 57, 20});
    QVERIFY(moved);
    QCOMPARE(lineOf(moved->label), QStringLiteral("None of the 20 lowest Bishop circles is solved by Spencer or "
                                                  "Morgenstern-Price; passing over the circles GLE cannot solve 4/57"));
    QCOMPARE(moved->percent, 7);

    // Under the plain rule the verification line names no count while the total holds.
    SearchProgressDisplay plain(1, 0);
    QCOMPARE(lineOf(plain.next({1, 2, 8, 8})->label), QStringLiteral("Passing over circles GLE cannot solve 2/8"));
}

void TestSearchProgress::percentIsTruncatedAndNeverDividesByZero() {
    SearchProgressDisplay display(0, 0);
    // 2 * 100 / 3 is 66.67. Rounding would give 67, so this value pins the truncation.
    QCOMPARE(display.next({0, 2, 3, -1})->percent, 66);
    // A total of zero gives 0 percent in both phases, whatever done says, and so does the negative
    // total further down.
    QCOMPARE(display.next({0, 0, 0, -1})->percent, 0);
    QCOMPARE(display.next({1, 0, 0, 0})->percent, 0);
    QCOMPARE(display.next({1, 5, 0, 3})->percent, 0);
    QCOMPARE(display.next({0, 5, -4, -1})->percent, 0);
    // Counts whose product with 100 passes 2^31.
    QCOMPARE(display.next({0, 30000000, 40000000, -1})->percent, 75);
    // 2,000,000,000 * 100 / 2,100,000,000 is 95.2, cut to 95, with both counts close to the limit
    // of an int.
    QCOMPARE(display.next({1, 2000000000, 2100000000, 2100000000})->percent, 95);
}

void TestSearchProgress::showRule_data() {
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<bool>("acceptedSeen");
    QTest::addColumn<int>("phase");
    QTest::addColumn<bool>("due");
    // The rows sit on both sides of each limit, and the limits themselves count as due: 400 ms
    // once a circle was accepted or verification has begun, and 2000 ms for a search that has
    // accepted nothing.
    QTest::newRow("accepted, too soon") << 399 << true << 0 << false;
    QTest::newRow("accepted, 0.4 s") << 400 << true << 0 << true;
    QTest::newRow("verifying, 0.4 s") << 400 << false << 1 << true;
    QTest::newRow("verifying, too soon") << 100 << false << 1 << false;
    QTest::newRow("nothing accepted, 1.999 s") << 1999 << false << 0 << false;
    QTest::newRow("nothing accepted, 2 s") << 2000 << false << 0 << true;
}

void TestSearchProgress::showRule() {
    QFETCH(int, elapsedMs);
    QFETCH(bool, acceptedSeen);
    QFETCH(int, phase);
    QFETCH(bool, due);
    QCOMPARE(progressShowDue(elapsedMs, acceptedSeen, phase), due);
}

void TestSearchProgress::callbacksShareTheProgressAndTheCancel() {
    const auto shared = std::make_shared<SearchShared>();
    int accepted = 0;
    int asked = 0;
    // The counter stands in for the tally of accepted circles, and asked shows how often the
    // search callback consults it.
    const SearchCallbacks callbacks = makeSearchCallbacks(shared, [&] {
        ++asked;
        return accepted;
    });

    QVERIFY(callbacks.search(4, 10));
    QVERIFY(!shared->acceptedSeen.load());
    accepted = 2;
    QVERIFY(callbacks.search(5, 10));
    QVERIFY(shared->acceptedSeen.load());
    QVERIFY(callbacks.search(6, 10));
    // The reports 4 and 5 asked the counter. Report 6 found acceptedSeen already set and skipped
    // it, so the flag stays set once it is raised.
    QCOMPARE(asked, 2); // not asked once a circle was seen

    // The first verification total is kept until the next search report.
    QVERIFY(callbacks.verify(1, 20));
    // The new total of 57 replaces the old one in the snapshot but not the first total. The
    // display needs both to see that the verification has moved on.
    QVERIFY(callbacks.verify(2, 57));
    SearchProgressSnapshot s = readProgress(*shared);
    QCOMPARE(s.phase, 1);
    QCOMPARE(s.done, 2);
    QCOMPARE(s.total, 57);
    QCOMPARE(s.firstVerifyTotal, 20);
    // A search report puts the first total back to -1, so that the verification after the next
    // search takes its own, 9, and not the 20 of the earlier one.
    QVERIFY(callbacks.search(0, 30));
    s = readProgress(*shared);
    QCOMPARE(s.phase, 0);
    QCOMPARE(s.firstVerifyTotal, -1);
    QVERIFY(callbacks.verify(0, 9));
    QCOMPARE(readProgress(*shared).firstVerifyTotal, 9);

    QVERIFY(!callbacks.cancel());
    // One flag stops all three callbacks, but their answers have opposite senses: the progress
    // callbacks say false for stop, while the cancel query says true.
    shared->cancel.store(true);
    QVERIFY(!callbacks.search(1, 30));
    QVERIFY(!callbacks.verify(1, 9));
    QVERIFY(callbacks.cancel());

    // Without a counter the dialog's early show waits for the verification.
    const auto other = std::make_shared<SearchShared>();
    // An empty counter is allowed and must not be called. Nothing then marks a circle as accepted,
    // even though the search reports.
    QVERIFY(makeSearchCallbacks(other, {}).search(1, 2));
    QVERIFY(!other->acceptedSeen.load());
}

void TestSearchProgress::reportEqualsTheEngineCalledDirectly_data() {
    QTest::addColumn<bool>("grid");
    QTest::addColumn<bool>("withDialog");
    QTest::newRow("grid, dialog") << true << true;
    QTest::newRow("grid, no dialog") << true << false;
    QTest::newRow("entry-exit, dialog") << false << true;
}

void TestSearchProgress::reportEqualsTheEngineCalledDirectly() {
    QFETCH(bool, grid);
    QFETCH(bool, withDialog);
    const slope_stability::RegionGeometry slope = search_test::simple_slope();
    const slope_stability::AnalyzeOptions options;
    const slope_stability::SliceHook noHook;
    const int n = 25;

    CriticalSurfaceReport direct;
    SearchJob job;
    GridSearchRun run;
    slope_stability::TrialTally tally;
    slope_stability::EntryExitSearchParams entryExit;
    if (grid) {
        run.gridPasses = {search_test::simple_slope_grid(5, 5)};
        direct =
            slope_stability::find_critical_surface_and_verify_grid_union(slope, run.gridPasses, n, options, noHook, {});
        // The tally is attached after the direct call, here and in the entry-exit branch, so its
        // count comes from the search run through the thread.
        prepareGridPasses(run.gridPasses, {}, &tally, nullptr, false, {});
        job = makeGridSearchJob(run, slope, n, options, noHook);
        // The number of passes is set separately from the job, because the job itself does not
        // tell the dialog how many grids it will search.
        runs_->setSearchPassCount(1);
    } else {
        entryExit.entry_range = {5.0, 18.0};
        entryExit.exit_range = {38.0, 55.0};
        entryExit.min_depth = 0.5;
        entryExit.max_depth = 8.0;
        direct = slope_stability::find_critical_surface_and_verify_entry_exit(slope, entryExit, n, options, noHook, {});
        entryExit.tally_out = &tally;
        job = makeEntryExitSearchJob(entryExit, slope, n, options, noHook);
    }
    // Without this call the search runs with no dialog at all and must give the same report.
    if (withDialog)
        runs_->beginSearchProgress();
    const CriticalSurfaceReport report = runs_->runSearchOffThread(job, [&tally] { return tally.accepted; });

    QVERIFY(tally.accepted > 0);
    QCOMPARE(report.search, direct.search);
    QCOMPARE(report.xc, direct.xc);
    QCOMPARE(report.yc, direct.yc);
    QCOMPARE(report.radius, direct.radius);
    QCOMPARE(report.fs, direct.fs);
    QCOMPARE(report.methods.size(), direct.methods.size());
    for (std::size_t i = 0; i < report.methods.size(); ++i) {
        QCOMPARE(report.methods[i].first, direct.methods[i].first);
        const double a = report.methods[i].second.fs;
        const double b = direct.methods[i].second.fs;
        // Methods without a factor of safety hold NaN in both reports, which a plain equality
        // would call different. On failure the index of the method is printed.
        QVERIFY2((std::isnan(a) && std::isnan(b)) || a == b, qPrintable(QString::number(i)));
    }
    // The result tells whether the user cancelled. It is false here in the rows with a dialog and
    // in the one without.
    QCOMPARE(runs_->endSearchProgress(), false);
}

// The searches of one run and of the runs after it go to one thread kept for them, where the
// engine keeps its working storage; a search that failed leaves it usable, and a search started
// from the window's events while another runs gets a thread of its own. Each gives what the engine
// gives when called directly.
void TestSearchProgress::searchesShareOneKeptThread() {
    const slope_stability::RegionGeometry slope = search_test::simple_slope();
    const slope_stability::AnalyzeOptions options;
    const slope_stability::SliceHook noHook;
    const int n = 25;
    const std::vector<slope_stability::GridSearchParams> passes = {search_test::simple_slope_grid(5, 5)};
    const CriticalSurfaceReport direct =
        slope_stability::find_critical_surface_and_verify_grid_union(slope, passes, n, options, noHook, {});
    // Where a job ran: the number of jobs its thread had run by then, counted in the thread's own
    // storage as the engine keeps its own (a thread's id may be handed to a later thread).
    struct RanOn {
        std::thread::id thread;
        int jobs = 0;
    };
    const auto note = [](RanOn &ranOn) {
        // A thread_local counter lives as long as its thread and starts at 0 on a new one. A
        // reading of 1 therefore means a fresh thread, while a higher one means that the thread
        // has already run earlier jobs.
        thread_local int jobsOnThisThread = 0;
        ranOn = {std::this_thread::get_id(), ++jobsOnThisThread};
    };
    // The run, the tally and both jobs are locals taken by reference, which holds because
    // runSearchOffThread returns after the job has ended.
    const auto search = [&](RanOn &ranOn) {
        GridSearchRun run;
        run.gridPasses = passes;
        slope_stability::TrialTally tally;
        prepareGridPasses(run.gridPasses, {}, &tally, nullptr, false, {});
        const SearchJob grid = makeGridSearchJob(run, slope, n, options, noHook);
        // Wraps the real grid job so that the note is made on the thread that does the search.
        const SearchJob job = [&](const slope_stability::SearchProgress &searchProgress,
                                  const slope_stability::SearchProgress &verifyProgress,
                                  const slope_stability::CancelQuery &cancel) {
            note(ranOn);
            return grid(searchProgress, verifyProgress, cancel);
        };
        return runs_->runSearchOffThread(job, [&tally] { return tally.accepted; });
    };
    runs_->beginSearchProgress();

    RanOn first;
    QVERIFY(sameReport(search(first), direct));
    QVERIFY(first.thread != std::this_thread::get_id());
    QCOMPARE(first.jobs, 1);

    RanOn failedOn;
    const SearchJob failing = [&](const slope_stability::SearchProgress &, const slope_stability::SearchProgress &,
                                  const slope_stability::CancelQuery &) -> CriticalSurfaceReport {
        note(failedOn);
        throw std::runtime_error("no circle");
    };
    // The exception must reach the caller and yet leave the thread alive. The counts 2 here and 3
    // for the next search show that both went to the thread of the first.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, runs_->runSearchOffThread(failing, {}));
    QCOMPARE(failedOn.jobs, 2);

    RanOn again;
    QVERIFY(sameReport(search(again), direct));
    QCOMPARE(again.jobs, 3);
    QCOMPARE(again.thread, first.thread);

    // The outer search waits for the inner one, which the window's events start meanwhile.
    std::atomic<bool> innerDone{false};
    RanOn innerOn;
    std::optional<CriticalSurfaceReport> inner;
    // A timer of 0 ms fires when the window thread next handles events, which happens while it
    // waits for the outer search below. If that wait blocked the events, the inner search would
    // never start and the outer one would never end.
    QTimer::singleShot(0, [&] {
        inner = search(innerOn);
        // Set after the inner report is stored, so once the outer job is released the result is
        // already there.
        innerDone.store(true);
    });
    RanOn outerOn;
    const SearchJob outer = [&](const slope_stability::SearchProgress &, const slope_stability::SearchProgress &,
                                const slope_stability::CancelQuery &) {
        note(outerOn);
        // No time limit: an inner search that never ends is a hang, which the test's own timeout reports.
        while (!innerDone.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        CriticalSurfaceReport report;
        report.search = "scripted";
        return report;
    };
    QCOMPARE(runs_->runSearchOffThread(outer, {}).search, std::string("scripted"));
    QVERIFY(innerDone.load());
    // The outer search got the kept thread as its fourth job. The inner one could not wait its
    // turn there, since the outer is waiting for it, so it must run on a fresh thread, where its
    // count is 1.
    QCOMPARE(outerOn.jobs, 4);
    QCOMPARE(innerOn.jobs, 1);
    QVERIFY(innerOn.thread != std::this_thread::get_id());
    QVERIFY(inner && sameReport(*inner, direct));
}

void TestSearchProgress::exceptionOfTheJobIsRethrownOnTheWindowThread_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withDialog");
    QTest::newRow("runtime_error") << 0 << true;
    QTest::newRow("runtime_error, no dialog") << 0 << false;
    QTest::newRow("cancelled") << 1 << true;
    QTest::newRow("not a std::exception") << 2 << true;
}

void TestSearchProgress::exceptionOfTheJobIsRethrownOnTheWindowThread() {
    QFETCH(int, kind);
    QFETCH(bool, withDialog);
    if (withDialog)
        runs_->beginSearchProgress();
    std::thread::id jobThread;
    // The return type has to be written out: the body throws on all paths and has no return
    // statement, so it would otherwise be deduced as void and not fit a SearchJob.
    const SearchJob job = [&](const slope_stability::SearchProgress &search, const slope_stability::SearchProgress &,
                              const slope_stability::CancelQuery &) -> CriticalSurfaceReport {
        jobThread = std::this_thread::get_id();
        // One report before the throw, so that the exception leaves a search that has already
        // shown progress.
        search(1, 2);
        if (kind == 0)
            throw std::runtime_error("Grid search found no valid trial surfaces.");
        if (kind == 1)
            throw SearchCancelled();
        // An int has no common base with the standard exceptions, so it arrives as an int just
        // when the thread carries over whatever was thrown.
        throw 42;
    };
    bool caught = false;
    try {
        runs_->runSearchOffThread(job, [] { return 0; });
    } catch (const SearchCancelled &e) {
        // Type and text both have to match the kind of the row, so an exception turned into
        // another type on its way between the threads fails the check.
        caught = kind == 1 && QString::fromUtf8(e.what()) == QStringLiteral("Search cancelled by the user.");
    } catch (const std::runtime_error &e) {
        caught =
            kind == 0 && QString::fromUtf8(e.what()) == QStringLiteral("Grid search found no valid trial surfaces.");
    } catch (int value) {
        caught = kind == 2 && value == 42;
    }
    QVERIFY(caught);
    // A default thread id belongs to no thread, so this proves that the job ran; the next line
    // proves that it ran elsewhere than on the window thread.
    QVERIFY(jobThread != std::thread::id());
    QVERIFY(jobThread != std::this_thread::get_id());
}

void TestSearchProgress::cancelStopsALongSearch_data() {
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("lineStart");
    QTest::newRow("grid of many centres") << 0 << "Grid pass 1 of 1: centre ";
    QTest::newRow("one centre of many radii") << 1 << "Grid pass 1 of 1: centre 1 of 1";
    QTest::newRow("entry-exit of many circles") << 2 << "Step ";
}

void TestSearchProgress::cancelStopsALongSearch() {
    QFETCH(int, shape);
    QFETCH(QString, lineStart);
    const slope_stability::RegionGeometry slope = search_test::simple_slope();
    const slope_stability::AnalyzeOptions options;
    const slope_stability::SliceHook noHook;
    slope_stability::TrialTally tally;
    GridSearchRun run;
    slope_stability::EntryExitSearchParams entryExit;
    SearchJob job;
    if (shape == 0) {
        // Some 700,000 circles, under the engine's limit of one search.
        slope_stability::GridSearchParams p = search_test::simple_slope_grid(150, 150);
        p.n_radii = 30;
        p.extra_passes = 0;
        p.auto_search = false;
        run.gridPasses = {p};
    } else if (shape == 1) {
        // A single centre with 1,900,000 radii: its progress stays at centre 1 of 1, so a Cancel
        // looked at between centres alone would come too late. The range is shrunk to the point
        // 35, 35 to match.
        slope_stability::GridSearchParams p = search_test::simple_slope_grid(1, 1);
        p.xc_range = {35.0, 35.0};
        p.yc_range = {35.0, 35.0};
        p.n_radii = 1900000;
        p.extra_passes = 0;
        p.auto_search = false;
        run.gridPasses = {p};
    } else {
        // One entry point, 1000 exits and 1000 depths give up to 1,000,000 circles, far more than
        // can be tried before Cancel is pressed.
        entryExit.entry_range = {10.0, 10.0};
        entryExit.exit_range = {38.0, 50.0};
        entryExit.min_depth = 0.5;
        entryExit.max_depth = 8.0;
        entryExit.n_entry = 1;
        entryExit.n_exit = 1000;
        entryExit.n_depths = 1000;
        entryExit.tally_out = &tally;
    }
    if (shape == 2) {
        job = makeEntryExitSearchJob(entryExit, slope, 20, options, noHook);
    } else {
        prepareGridPasses(run.gridPasses, {}, &tally, nullptr, false, {});
        job = makeGridSearchJob(run, slope, 20, options, noHook);
        runs_->setSearchPassCount(1);
    }

    runs_->beginSearchProgress();
    // The guarded pointer turns null when the dialog is deleted, which the poll checks before it
    // touches the dialog.
    QPointer<QProgressDialog> dialog = runs_->searchProgressDialog();
    QString labelSeen;
    // The work done after Cancel, in CPU time of the whole process: a loaded machine may leave the
    // search unscheduled for any wall-clock time, but a search that answers Cancel stops working.
    std::optional<test_support::CpuDuration> cancelledAt;
    QElapsedTimer sinceStart;
    sinceStart.start();
    // The timer fires on the window thread while the search runs, because runSearchOffThread keeps
    // handling events as it waits.
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        // Once Cancel was pressed the poll does nothing more, so the button is clicked once and
        // the CPU reading is not overwritten.
        if (cancelledAt || !dialog)
            return;
        // Press Cancel once the dialog is up and shows the search (or, should it never, after 60 s).
        const bool ready = dialog->isVisible() && dialog->labelText() != QLatin1String("Preparing search...");
        if (!ready && sinceStart.elapsed() < 60000)
            return;
        // Read before the click, so it is the text of a search still under way.
        labelSeen = dialog->labelText();
        QPushButton *cancelButton = dialog->findChild<QPushButton *>();
        // A failure here leaves just the lambda, but it keeps the null button from being used.
        QVERIFY(cancelButton);
        // Taken before the click, so the work done in handling Cancel is counted too.
        cancelledAt = test_support::processCpuTime();
        cancelButton->click();
    });
    poll.start();

    bool cancelled = false;
    try {
        runs_->runSearchOffThread(job, [&tally] { return tally.accepted; });
    } catch (const SearchCancelled &) {
        cancelled = true;
    }
    poll.stop();
    QVERIFY(cancelled);
    QVERIFY(cancelledAt);
    const double cpuAfterCancel = std::chrono::duration<double>(test_support::processCpuTime() - *cancelledAt).count();
    QVERIFY2(cpuAfterCancel < 5.0, qPrintable(QString::number(cpuAfterCancel)));
    QVERIFY2(lineOf(labelSeen).startsWith(lineStart), qPrintable(labelSeen));
    // The result is true because Cancel was pressed, and it can still be asked for after the
    // search has thrown. Ending the progress also clears the dialog pointer.
    QVERIFY(runs_->endSearchProgress());
    QVERIFY(!runs_->searchProgressDialog());
}

void TestSearchProgress::dialogShowsByTheRule_data() {
    QTest::addColumn<int>("accepted");
    QTest::addColumn<bool>("verifying");
    // The lower bounds follow the show rule: 400 ms with an accepted circle or a verification,
    // 2000 ms with neither.
    QTest::addColumn<int>("earliestMs"); // no latest: a loaded machine may show it late by any amount
    QTest::newRow("a circle accepted") << 1 << false << 400;
    QTest::newRow("verifying") << 0 << true << 400;
    QTest::newRow("nothing accepted") << 0 << false << 2000;
}

void TestSearchProgress::dialogShowsByTheRule() {
    QFETCH(int, accepted);
    QFETCH(bool, verifying);
    QFETCH(int, earliestMs);
    runs_->beginSearchProgress();
    std::atomic<bool> shown{false};
    // The flag set by the first showing is also the stop flag of the job, so the search lasts
    // exactly as long as the dialog needs to come up, on a fast machine or a slow one.
    ShowWatch watch(runs_->searchProgressDialog(), &shown);
    runs_->runSearchOffThread(reportingJob(shown, verifying), [accepted] { return accepted; });
    // A dialog that never came up leaves -1, which fails this check as well.
    QVERIFY2(watch.shownAt() >= earliestMs, qPrintable(QString::number(watch.shownAt())));

    // A search that ends at once never shows a dialog that is not up yet.
    runs_->endSearchProgress();
    // Ending the progress dropped the first dialog, so this one starts hidden and needs a watch of
    // its own.
    runs_->beginSearchProgress();
    ShowWatch quick(runs_->searchProgressDialog());
    // Already set when the job starts, so its loop is not entered and it returns without a single
    // report.
    std::atomic<bool> stopAtOnce{true};
    runs_->runSearchOffThread(reportingJob(stopAtOnce, false), [] { return 1; });
    QTest::qWait(600); // past the dialog's own timed showing, which the run stopped
    QCOMPARE(quick.shownAt(), qint64(-1));
}

void TestSearchProgress::dialogOfAnEarlierCaseStaysUpAndChangesAtOnce() {
    runs_->beginSearchProgress();
    QProgressDialog *dialog = runs_->searchProgressDialog();
    std::atomic<bool> shown{false};
    ShowWatch watch(dialog, &shown);
    runs_->runSearchOffThread(reportingJob(shown, false), [] { return 1; });
    // The first search is over, but the dialog belongs to the whole run and stays up until the
    // progress is ended.
    QVERIFY(dialog->isVisible());

    // The next case: the dialog is not reset and takes the new search's text at the first cycle.
    std::atomic<bool> stop{false};
    QString labelSeen;
    // 200 ms is below the 400 ms of the show rule, so the text read here proves that a dialog
    // already up does not wait for that rule again.
    QTimer::singleShot(200, this, [&] {
        labelSeen = dialog->labelText();
        stop.store(true);
    });
    runs_->runSearchOffThread(reportingJob(stop, true), [] { return 0; });
    QVERIFY(dialog->isVisible());
    // The first search reported phase 0, so a verification line can come from the second one
    // alone.
    QVERIFY2(lineOf(labelSeen).startsWith(QLatin1String("Passing over circles GLE cannot solve ")),
             qPrintable(labelSeen));
}

void TestSearchProgress::dialogEndsWithoutCancel() {
    // Ending and hiding are both allowed before any dialog exists, and ending then reports no
    // cancel.
    QVERIFY(!runs_->endSearchProgress());
    runs_->hideSearchProgress(); // nothing to hide

    runs_->beginSearchProgress();
    QPointer<QProgressDialog> dialog = runs_->searchProgressDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->labelText(), QStringLiteral("Preparing search..."));
    // The bar runs to 100 because the display hands it whole percentages and not the counts
    // themselves.
    QCOMPARE(dialog->maximum(), 100);
    // Not modal: the window system's close of the window must reach it during a run.
    QCOMPARE(dialog->windowModality(), Qt::NonModal);
    dialog->show();
    // Hiding keeps the dialog for further use: the pointer stays the same, and ending the run
    // afterwards does not read as a cancel.
    runs_->hideSearchProgress();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(runs_->searchProgressDialog(), dialog.data());
    QVERIFY(!runs_->endSearchProgress());
    QVERIFY(!runs_->searchProgressDialog());
    // The runs let go of the dialog at once, but the object is deleted a little later from the
    // event loop, so the check has to let events run until the guarded pointer turns null.
    QTRY_VERIFY(!dialog); // released
}

void TestSearchProgress::runDialogShowsItselfByTheRunsClock() {
    qint64 clockMs = 0;
    // The run clock is replaced before the progress begins, so the dialog's start is taken as 0
    // and elapsed time moves just when the test changes clockMs.
    runs_->setRunClock([&clockMs] { return clockMs; });
    runs_->beginSearchProgress();
    QProgressDialog *dialog = runs_->searchProgressDialog();
    // The timer is looked up by its object name, so renaming it breaks this test.
    auto *showTimer = dialog->findChild<QTimer *>(QStringLiteral("searchProgressShowTimer"));
    QVERIFY(showTimer && showTimer->isActive());
    QSignalSpy ticks(showTimer, &QTimer::timeout);

    // The timer still ticks in real time, but each tick decides by the run clock. Waiting for a
    // tick at 399 shows that the rule was looked at and answered no.
    clockMs = 399;
    QVERIFY(ticks.wait(60000)); // a ceiling only a hang reaches
    QVERIFY(!dialog->isVisible());
    // No search is running and no circle was accepted, yet the dialog comes up at 400 ms: its own
    // timer does not wait for the 2000 ms of a search that has accepted nothing.
    clockMs = 400;
    QVERIFY(ticks.wait(60000));
    QVERIFY(dialog->isVisible());
    // Once the dialog is up the timer has done its work and must stop, or it would go on ticking
    // for the rest of the run.
    QVERIFY(!showTimer->isActive());
}

QTEST_MAIN(TestSearchProgress)
#include "tst_searchprogress.moc"
