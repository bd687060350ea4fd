// The circular search road of a case run: the grid and entry-exit searches against the engine's
// own searches over the same settings, a slope drawn right to left, the notes the finish writes
// about the circle, Cancel at each point of a run, a second run refused while one goes on, and a
// search that accepts no circle.
#include "tests/runs/InputTestSupport.h"

#include "canvas/SlopeCanvas.h"
#include "engine/geometry.h"
#include "runs/RunLog.h"

#include <QApplication>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace inputtest;
using slope_stability::GridSearchParams;
using tarvelo::AnalysisCase;
using tarvelo::AnalysisRuns;
using tarvelo::SearchSettings;

namespace {

// A search run with a status line to read, on small grids so that each run takes a moment.
struct SearchFixture {
    // Members are built in this order and destroyed in reverse. `runs` is handed the document, the
    // services and the status line, so it has to stay below them: it then starts after them and is
    // gone before they are.
    tarvelo::ProjectDocument document;
    RecordingRunServices services;
    tarvelo::StatusLine status;
    QUndoStack undo;
    AnalysisRuns runs{document, services, nullptr, &status, nullptr};

    // `mirrored` has to reach both the drawn slope and the `reversed` flag. A section drawn right
    // to left with the flag unset would be searched in the wrong frame, and the comparisons with
    // the engine would mean nothing.
    explicit SearchFixture(bool mirrored, int method = SearchSettings::GridSearch) {
        document.setUndoStack(&undo);
        document.startSingleCase(QStringLiteral("Case 1"));
        tarvelo::ProjectState &state = document.edit();
        homogeneousSlope(state, mirrored);
        state.analysis.reversed = mirrored;
        state.analysis.sliceCount = 12;
        SearchSettings &search = state.analysis.search;
        search.method = method;
        search.gridXInc = 3;
        search.gridYInc = 3;
        search.radii = 4;
        search.masterNx = 3;
        search.masterNy = 3;
        // Taken last, when every setting is in place, so that the set-up is part of the baseline.
        // The tests then expect a finished run to add exactly one undo step.
        document.takeSnapshotBaseline();
    }
};

// The engine's answer over passes prepared as a run prepares them (engine frame).
slope_stability::CriticalSurfaceReport engineSearch(AnalysisRuns &runs, std::vector<GridSearchParams> passes) {
    // `inputs` and `geometry` are kept as locals because the slice hook is given a bare pointer to
    // the geometry. The geometry must live until the search has returned.
    const tarvelo::GeometryInputs inputs = runs.computeGeometryInputs();
    const auto geometry = runs.buildGeometry(inputs);
    const int n = runs.document().state().analysis.sliceCount;
    // The passes come in the section's frame and are turned into the engine's one by one. The
    // vector was taken by value, so the caller's passes keep their own frame.
    for (GridSearchParams &pass : passes)
        pass = runs.mirrorGridParamsIfReversed(pass);
    return slope_stability::find_critical_surface_and_verify_grid_union(
        *geometry, passes, n, runs.methodOptions(), runs.makeSearchSliceHook(inputs, geometry.get(), n),
        [](int, int) { return true; });
}

// A run command over the search fixture's case with a results table holding an earlier result,
// and a grid search that takes a few seconds, so that Cancel can land while it runs.
struct CommandFixture : SearchFixture {
    QTableWidget table;
    QWidget parent;
    // A second run object over the same document, services and status line, this time with a
    // parent widget. The Cancel test works through this one, so dialog and progress are asked of
    // `command` and not of the base's `runs`.
    AnalysisRuns command{document, services, nullptr, &status, &parent};
    static constexpr double kEarlierFs = 1.234;

    explicit CommandFixture(bool earlierRows = true, int radii = 20) : SearchFixture(false) {
        // Gives the services a real table, so a test can tell the earlier row from the rows a
        // finished run writes.
        services.table = &table;
        // Replaces the base fixture's 3 by 3 grid. `radii` is left to the caller because it sets
        // how long the search lasts without changing the grid of centres.
        SearchSettings &search = document.edit().analysis.search;
        search.gridXInc = 40;
        search.gridYInc = 40;
        search.radii = radii;
        // The circle starts hidden and with known values, so a test can see both whether its
        // numbers moved and whether a run made it visible.
        document.edit().analysis.trialCircle = {false, 20.0, 40.0, 30.0};
        AnalysisCase &entry = document.editCases()[std::size_t(document.openCaseIndex())];
        entry.criticalFs = kEarlierFs;
        // Stamped only after the search settings and the circle are written, so the stored F.S.
        // belongs to the very inputs the next run starts from. Editing the settings after this
        // line would break that match.
        QVERIFY(document.stampCaseResult(document.openCaseIndex(), document.runInputsNow()));
        table.setColumnCount(3);
        // With `earlierRows` false the case still holds its stored F.S. while the table has no
        // rows. That is the state in which a cancelled run is expected to drop the stored value as
        // well.
        if (earlierRows) {
            table.setRowCount(1);
            table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("Case 1")));
            table.setItem(0, 1, new QTableWidgetItem(QStringLiteral("Earlier")));
        }
        status.setText(QStringLiteral("The earlier run's text"));
        document.takeSnapshotBaseline();
    }
    std::optional<double> storedFs() const {
        return document.cases().at(std::size_t(document.openCaseIndex())).criticalFs;
    }
};

// The engine's entry-exit search over the settings a run prepares (engine frame).
slope_stability::CriticalSurfaceReport engineEntryExitSearch(AnalysisRuns &runs) {
    // Built the same way as for the grid search: the geometry outlives the call because the hook
    // points into it, and the parameters are mirrored before the engine sees them.
    const tarvelo::GeometryInputs inputs = runs.computeGeometryInputs();
    const auto geometry = runs.buildGeometry(inputs);
    const int n = runs.document().state().analysis.sliceCount;
    return slope_stability::find_critical_surface_and_verify_entry_exit(
        *geometry, runs.mirrorEntryExitParamsIfReversed(runs.computeDefaultEntryExitParams()), n, runs.methodOptions(),
        runs.makeSearchSliceHook(inputs, geometry.get(), n), [](int, int) { return true; });
}

// Closes whatever modal box the run opens.
void closeModalBoxes(QObject *context) {
    // Must be called before the run, since a modal box holds up the caller until it is closed. The
    // timer repeats every 20 ms, so it also catches a box opened late or a second one, and it ends
    // with `context`, which owns it.
    auto *timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    timer->start(20);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in `_data` supplies the rows for the
// slot of the same name. Every test builds its own fixture, so no document, undo stack or status
// text carries over from one row to the next.
class TestSearchRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gridSearchGivesTheEnginesCriticalCircle_data() {
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }

    // The expected answer is worked out first, while the document is still as the fixture left it,
    // because the run itself writes to the circle fields and the case. Both the grid on the page
    // and the master grid are searched, since the run may report either.
    void gridSearchGivesTheEnginesCriticalCircle() {
        QFETCH(bool, mirrored);
        SearchFixture run(mirrored);
        const auto fields = engineSearch(run.runs, run.runs.gridSearchPasses());
        const auto second = engineSearch(run.runs, run.runs.masterGridPasses());
        const auto pickFields = run.runs.pickCriticalFs(fields.methods);
        const auto pickSecond = run.runs.pickCriticalFs(second.methods);
        QVERIFY(pickFields.fs || pickSecond.fs);
        // The second search wins only when it is lower by more than one part in a million, so
        // rounding cannot swap the answers. Against 1.5 it must come in under 1.4999985. If the
        // first search found no F.S., whatever F.S. the second found is taken.
        const bool secondLower = pickSecond.fs && (!pickFields.fs || *pickSecond.fs < 0.999999 * *pickFields.fs);
        const auto &expected = secondLower ? second : fields;
        const auto expectedFs = secondLower ? pickSecond.fs : pickFields.fs;

        const std::optional<double> fs = run.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        QVERIFY2(fs, qPrintable(run.status.text()));
        // For doubles QCOMPARE allows a tiny relative difference, about one part in 10^12, so this
        // asks for the same number but not for the same bits.
        QCOMPARE(*fs, *expectedFs);

        // The circle fields hold the critical circle in the section's own frame.
        const tarvelo::TrialCircle circle = run.document.state().analysis.trialCircle;
        // The engine's answer is in its own frame. Mirroring changes only the sign of x, so a
        // centre at x = 25 there is at -25 on a section drawn right to left, while yc and the
        // radius carry over as they are.
        QCOMPARE(circle.xc, mirrored ? -expected.trial.xc : expected.trial.xc);
        QCOMPARE(circle.yc, expected.trial.yc);
        QCOMPARE(circle.r, expected.trial.radius);
        QVERIFY(circle.shown);
        // The run changes the circle, the case and the results, yet must leave a single step, so
        // that one undo takes back the whole search.
        QCOMPARE(run.undo.count(), 1);
        QCOMPARE(run.undo.text(0), QStringLiteral("Search Critical Surface"));

        const tarvelo::AnalysisCase &entry = run.document.cases().at(std::size_t(run.document.openCaseIndex()));
        QCOMPARE(entry.criticalFs, fs);
        // The contour values are those of the search whose answer is reported.
        const std::vector<GridSearchParams> reported =
            secondLower ? run.runs.masterGridPasses() : run.runs.gridSearchPasses();
        QCOMPARE(entry.centreGridFs.size(), reported.size());
        QCOMPARE(entry.centreGridFs.back().nx, reported.back().nx);
        QVERIFY(run.services.calls.contains("populateResultsTable"));
        // The tally has to outlast the run, because the log line below is rebuilt from it. The
        // pass count and the lowest count must be back at zero by then.
        QVERIFY(run.runs.searchTally().accepted > 0);
        QCOMPARE(run.runs.searchPassCount(), 0);
        QCOMPARE(run.runs.searchLowestCount(), 0);

        const QString text = run.status.text();
        QVERIFY2(text.contains(tarvelo::searchTallyLine(run.runs.searchTally())), qPrintable(text));
        QVERIFY2(text.contains(run.runs.gridSearchSettingsLine()), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Cut into ")), qPrintable(text));
        // When the second search stood in, its note says what the grid on the page found.
        const GridSearchParams last = run.runs.masterGridPasses().back();
        // A first grid with no F.S. is passed on as NaN, so the expected wording also covers the
        // case where the grid on the page found nothing.
        const QString note = tarvelo::masterSearchLowerNote(pickFields.fs ? *pickFields.fs : std::nan(""), last.nx,
                                                            last.ny, last.n_radii);
        // Comparing with `secondLower` checks both directions: the note must be there when the
        // second search stood in, and must be absent when it did not.
        QCOMPARE(text.contains(note), secondLower);
        QCOMPARE(entry.gleChoiceLine.contains(note), secondLower);
    }

    void mirroredSlopeGivesTheMirroredCircleAndTheSameFs_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("slipLimits");
        QTest::newRow("grid search over a typed box") << int(SearchSettings::GridSearch) << false;
        QTest::newRow("grid search within slip limits") << int(SearchSettings::GridSearch) << true;
        QTest::newRow("entry-exit search") << int(SearchSettings::EntryExitSearch) << false;
    }

    // Runs the same problem twice, once drawn each way, and compares the two runs with each other
    // instead of with the engine. An error in the mirroring shows up here even if the engine
    // comparison were to share it.
    void mirroredSlopeGivesTheMirroredCircleAndTheSameFs() {
        QFETCH(int, method);
        QFETCH(bool, slipLimits);
        SearchFixture ltr(false, method);
        SearchFixture rtl(true, method);
        for (SearchFixture *run : {&ltr, &rtl}) {
            // A typed box of centres and the slip limits, drawn mirrored with the section.
            tarvelo::ProjectState &state = run->document.edit();
            SearchSettings &search = state.analysis.search;
            const double s = run == &rtl ? -1.0 : 1.0;
            search.gridAuto = false;
            // Multiplying by -1 swaps the ends, so min and max put them back in order. The box 10
            // to 40 becomes -40 to -10, and without this the mirrored minimum would lie above the
            // maximum.
            search.gridXcMin = std::min(s * 10.0, s * 40.0);
            search.gridXcMax = std::max(s * 10.0, s * 40.0);
            search.gridYcMin = 25.0;
            search.gridYcMax = 50.0;
            state.analysis.filters.limitsEnabled = slipLimits;
            // The same ordering for the slip limits: 2 to 45 becomes -45 to -2, which is how the
            // log is expected to print them.
            state.analysis.filters.limitLeft = std::min(s * 2.0, s * 45.0);
            state.analysis.filters.limitRight = std::max(s * 2.0, s * 45.0);
        }
        const std::optional<double> a = ltr.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        const std::optional<double> b = rtl.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        QVERIFY(a && b);
        // Seventeen significant digits are enough to tell any two doubles apart, so the failure
        // message shows a difference even when it is just over the tolerance.
        QVERIFY2(std::abs(*a - *b) < 1e-9, qPrintable(QStringLiteral("%1 %2").arg(*a, 0, 'g', 17).arg(*b, 0, 'g', 17)));
        const tarvelo::TrialCircle ca = ltr.document.state().analysis.trialCircle;
        const tarvelo::TrialCircle cb = rtl.document.state().analysis.trialCircle;
        // Mirrored centres have opposite signs, so their sum has to vanish. For yc and the radius
        // it is the difference.
        QVERIFY(std::abs(ca.xc + cb.xc) < 1e-9);
        QVERIFY(std::abs(ca.yc - cb.yc) < 1e-9);
        QVERIFY(std::abs(ca.r - cb.r) < 1e-9);
        if (slipLimits) {
            // The log gives the limits as the section is drawn.
            QVERIFY2(rtl.status.text().contains(QStringLiteral(" Slip limits x -45.0000 to -2.0000.")),
                     qPrintable(rtl.status.text()));
            QVERIFY(ltr.status.text().contains(QStringLiteral(" Slip limits x 2.0000 to 45.0000.")));
        }
    }

    void entryExitSearchGivesTheEnginesCriticalCircle_data() {
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }

    // Here a single engine search gives the expected answer. There is no second grid to choose
    // from, so the critical pick is compared directly.
    void entryExitSearchGivesTheEnginesCriticalCircle() {
        QFETCH(bool, mirrored);
        SearchFixture run(mirrored, SearchSettings::EntryExitSearch);
        const slope_stability::CriticalSurfaceReport expected = engineEntryExitSearch(run.runs);
        const AnalysisRuns::CriticalPick pick = run.runs.pickCriticalFs(expected.methods);
        QVERIFY(pick.fs);

        const std::optional<double> fs = run.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        QVERIFY2(fs, qPrintable(run.status.text()));
        QCOMPARE(*fs, *pick.fs);
        const tarvelo::TrialCircle circle = run.document.state().analysis.trialCircle;
        QCOMPARE(circle.xc, mirrored ? -expected.trial.xc : expected.trial.xc);
        QCOMPARE(circle.yc, expected.trial.yc);
        QCOMPARE(circle.r, expected.trial.radius);
        QCOMPARE(run.undo.count(), 1);

        const tarvelo::AnalysisCase &entry = run.document.cases().at(std::size_t(run.document.openCaseIndex()));
        QCOMPARE(entry.criticalFs, fs);
        // No grid of centres: no contour values and no grid settings line.
        QVERIFY(entry.centreGridFs.empty());
        QVERIFY(run.runs.searchTally().accepted > 0);
        const QString text = run.status.text();
        QVERIFY2(text.contains(QStringLiteral("(Entry-Exit Search)")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Critical circle (Entry-Exit)")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Search settings: Grid")));
        QVERIFY(!text.contains(QStringLiteral("ON the search bound(s)")));
    }

    // The first run gives the F.S. of the plain circle, and a second fixture repeats the search
    // with `optimize` on. Separate fixtures keep the first run's circle and undo step out of the
    // second.
    void optimisedCircleEndsTheRun() {
        SearchFixture plain(false);
        const std::optional<double> circleFs = plain.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        QVERIFY(circleFs);

        SearchFixture run(false);
        run.document.edit().analysis.search.optimize = true;
        // Started before the run because a modal box opened during it would wait for a click that
        // never comes in a test.
        closeModalBoxes(&run.status);
        const std::optional<double> fs = run.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        QVERIFY(fs);
        // Strictly lower: an optimised surface that merely equalled the circle would not show that
        // the optimisation did anything.
        QVERIFY2(*fs < *circleFs, qPrintable(run.status.text()));
        const QString text = run.status.text();
        QVERIFY2(text.contains(QStringLiteral("Grid search first: screening FS (Bishop)")), qPrintable(text));
        // The search's own log gives way to the optimised surface's.
        QVERIFY2(!text.contains(tarvelo::searchTallyLine(run.runs.searchTally())), qPrintable(text));
        QCOMPARE(run.undo.text(run.undo.count() - 1), QStringLiteral("Search Critical Surface (optimized)"));
    }

    void cancelLeavesTheViewTheCaseAndTheUndoStackInAgreement_data() {
        QTest::addColumn<int>("when");
        QTest::addColumn<bool>("earlierRows");
        QTest::newRow("pressed before the dialog shows: stops the search at its first report") << 0 << true;
        QTest::newRow("pressed in the middle of the search") << 1 << true;
        QTest::newRow("pressed in the middle, no results shown before") << 1 << false;
        QTest::newRow("pressed just after the search ended") << 2 << true;
    }

    // `when` picks the moment of the Cancel: 0 as soon as a dialog exists, 1 once its progress
    // value has reached 20, 2 after the search has returned. The first two must leave everything
    // as it was, and the last must leave the new result in place everywhere.
    void cancelLeavesTheViewTheCaseAndTheUndoStackInAgreement() {
        QFETCH(int, when);
        QFETCH(bool, earlierRows);
        // A Cancel pressed in the middle must find the search still running: the window sees it within a few of
        // its polls, so the rest of the search is made long enough to outlast them on a fast or a busy machine.
        CommandFixture run(earlierRows, when == 1 ? 400 : 20);
        QTimer poll;
        if (when == 2) {
            // The search has returned: its circle is being applied.
            run.services.onPopulate = [&run] { run.command.searchProgressDialog()->cancel(); };
        } else {
            QObject::connect(&poll, &QTimer::timeout, [&run, when] {
                QProgressDialog *dialog = run.command.searchProgressDialog();
                // The poll starts before the run, so at first there may be no dialog. The
                // `wasCanceled` test keeps later ticks from cancelling again while the search
                // winds down.
                if (dialog && !dialog->wasCanceled() && (when == 0 || dialog->value() >= 20))
                    dialog->cancel();
            });
            poll.start(5);
        }
        // Copied by value, since the run may overwrite the circle held in the document.
        const tarvelo::TrialCircle before = run.document.state().analysis.trialCircle;

        // Returns only when the run is over. The poll can act in the meantime because the run lets
        // events through while it waits for its search.
        run.command.onSearchClicked();
        poll.stop();

        const tarvelo::TrialCircle after = run.document.state().analysis.trialCircle;
        const QString text = run.status.text();
        if (when < 2) {
            // Nothing of the stopped search shows or is kept.
            QVERIFY2(text.startsWith(QStringLiteral("Search cancelled; nothing changed.")), qPrintable(text));
            if (earlierRows) {
                QVERIFY2(text.endsWith(QStringLiteral("\nThe earlier run's text")), qPrintable(text));
                QCOMPARE(run.table.rowCount(), 1);
                QCOMPARE(run.table.item(0, 1)->text(), QStringLiteral("Earlier"));
                QCOMPARE(run.storedFs(), std::optional<double>(CommandFixture::kEarlierFs));
            } else {
                // A result the view no longer showed is not kept either.
                QVERIFY2(text.endsWith(QStringLiteral(". There are no results.")), qPrintable(text));
                QCOMPARE(run.table.rowCount(), 0);
                QVERIFY(!run.storedFs());
            }
            QCOMPARE(after.xc, before.xc);
            QCOMPARE(after.yc, before.yc);
            QCOMPARE(after.r, before.r);
            QVERIFY(!after.shown);
            QCOMPARE(run.undo.count(), 0);
            QVERIFY(!run.services.calls.contains("populateResultsTable"));
        } else {
            // The circle was applied before the Cancel was seen: it stands everywhere, and the
            // status says both.
            QVERIFY2(text.startsWith(QStringLiteral("Search cancelled after its result was applied")),
                     qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("\nCritical surface found (Grid Search).")), qPrintable(text));
            QVERIFY(!text.contains(QStringLiteral("nothing changed")));
            QCOMPARE(run.status.styleSheet(), QStringLiteral("color: #a60;"));
            const std::optional<double> fs = run.storedFs();
            QVERIFY(fs && *fs != CommandFixture::kEarlierFs);
            QVERIFY(run.table.rowCount() > 1);
            bool tableHoldsIt = false;
            // Every row is looked at, so no leftover of the earlier result can remain among the
            // new ones. The F.S. is read from the item's user data, not its text, as displayed
            // digits would be rounded and could not be compared exactly.
            for (int row = 0; row < run.table.rowCount(); ++row) {
                QVERIFY(run.table.item(row, 1)->text() != QStringLiteral("Earlier"));
                tableHoldsIt = tableHoldsIt || run.table.item(row, 2)->data(Qt::UserRole).toDouble() == *fs;
            }
            QVERIFY(tableHoldsIt);
            // It is enough that one of the two moved, since a critical circle could happen to
            // share its radius or its centre x with the earlier circle.
            QVERIFY(after.r != before.r || after.xc != before.xc);
            QVERIFY(after.shown);
            QCOMPARE(run.undo.count(), 1);
            QCOMPARE(run.undo.text(0), QStringLiteral("Search Critical Surface"));
            // Undoing the step puts the earlier circle back: the step holds the searched one.
            run.undo.undo();
            QCOMPARE(run.document.state().analysis.trialCircle.r, before.r);
        }
        // Holds for every row: whichever way the run ended, no dialog may be left over and a new
        // run must be possible.
        QVERIFY(!run.command.searchProgressDialog());
        QVERIFY(!run.command.runInProgress());
    }

    void secondRunWhileOneGoesOnIsRefused() {
        SearchFixture run(false);
        QTableWidget table;
        run.services.table = &table;
        // The spies count the signals, so a refused run that still announced a start or an end
        // would be noticed even if it did no work.
        QSignalSpy started(&run.runs, &AnalysisRuns::runStarted);
        QSignalSpy ended(&run.runs, &AnalysisRuns::runEnded);
        bool inProgress = false;
        // F5 again as soon as the window handles events while the first run waits for its search.
        QTimer::singleShot(0, &run.status, [&run, &inProgress] {
            inProgress = run.runs.runInProgress();
            run.runs.onSearchClicked();
        });
        run.runs.onSearchClicked();
        QVERIFY(inProgress);
        QCOMPARE(run.services.calls.count(QStringLiteral("populateResultsTable")), 1);
        QCOMPARE(run.undo.count(), 1);
        QCOMPARE(started.count(), 1);
        QCOMPARE(ended.count(), 1);
        QVERIFY(!run.runs.runInProgress());
        // Once it has ended, the next F5 runs again.
        run.runs.onSearchClicked();
        QCOMPARE(run.services.calls.count(QStringLiteral("populateResultsTable")), 2);
    }

    // The notes the finish of a search writes about the circle it was handed: on the slope of the
    // fixture with a typed box of centres x 10 to 40 (step 10) and y 25 to 50 (step 8.33), and the
    // automatic tangent range 19 to 0.
    void finishWritesTheNotesOfTheCircle_data() {
        QTest::addColumn<double>("xc"); // NaN: just beyond the automatic box, which is then in use
        QTest::addColumn<double>("R");
        QTest::addColumn<double>("deepestSlice");
        QTest::addColumn<double>("crestAngle");
        QTest::addColumn<bool>("endAngleNote");
        QTest::addColumn<double>("bishop");
        QTest::addColumn<double>("fellenius");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<bool>("amber");

        // Shared pieces of the expected text, so that one wording serves as a required line in
        // some rows and a forbidden one in others.
        const QString bounds = QStringLiteral("The critical surface came to rest ON the search bound(s): ");
        const QString extended = QStringLiteral("Search extended beyond the Auto grid to (");
        const QString shallow = QStringLiteral("The critical surface is shallow");
        // The limits follow from phi' = 30: 45 + 15 = 60 at the crest and 45 - 15 = 30 at the
        // exit. A crest angle of 50 is therefore inside its limit and 70 is past it.
        const QString angles = QStringLiteral("\nCrest angle 50 deg (limit 60 = 45 + phi'/2), exit angle 20 deg (limit "
                                              "30 = 45 - phi'/2).");
        const QString pastLimit = QStringLiteral("Past those the method of slices loses reliability");
        const QString tension = QStringLiteral("a NEGATIVE base normal force");
        // The centre is at (25, 37.5), well inside the box, and the lowest point is at 37.5 - 30 =
        // 7.5, between 19 and 0. Fellenius at 1.4 is below Bishop at 1.5, the usual order.
        QTest::newRow("inside the box, nothing to say")
            << 25.0 << 30.0 << 3.0 << 50.0 << true << 1.5 << 1.4 << QStringList{angles}
            << QStringList{bounds, extended, shallow, pastLimit} << false;
        QTest::newRow("centre on the box's left side")
            << 10.0 << 30.0 << 3.0 << 50.0 << true << 1.5 << 1.4 << QStringList{bounds + QStringLiteral("grid Xc min.")}
            << QStringList{extended} << true;
        // The lowest point is at 37.5 - 37.45 = 0.05. It need not sit exactly on the end of the
        // tangent range at 0 to count as resting on it.
        QTest::newRow("lowest point at the deep end of the tangent range")
            << 25.0 << 37.45 << 3.0 << 50.0 << true << 1.5 << 1.4 << QStringList{bounds + QStringLiteral("max depth.")}
            << QStringList{} << true;
        // The radius given here is a placeholder: for a NaN centre the test works out its own xc,
        // yc and R from the automatic box.
        QTest::newRow("beyond the automatic box: extended, and judged on the widened grid")
            << std::nan("") << 30.0 << 3.0 << 50.0 << true << 1.5 << 1.4 << QStringList{extended} << QStringList{bounds}
            << false;
        QTest::newRow("crest past its limit, note asked for")
            << 25.0 << 30.0 << 3.0 << 70.0 << true << 1.5 << 1.4 << QStringList{pastLimit} << QStringList{} << false;
        QTest::newRow("crest past its limit, note not asked for")
            << 25.0 << 30.0 << 3.0 << 70.0 << false << 1.5 << 1.4 << QStringList{QStringLiteral("Crest angle 70 deg")}
            << QStringList{pastLimit} << false;
        // This row and the next bracket the threshold: 0.49 brings the note and 0.5 does not, so
        // the comparison has to be strict.
        QTest::newRow("deepest slice just under half a metre")
            << 25.0 << 30.0 << 0.49 << 50.0 << true << 1.5 << 1.4
            << QStringList{QStringLiteral("The critical surface is shallow (deepest slice 0.49 m).")} << QStringList{}
            << false;
        QTest::newRow("deepest slice of half a metre")
            << 25.0 << 30.0 << 0.5 << 50.0 << true << 1.5 << 1.4 << QStringList{} << QStringList{shallow} << false;
        // At so low an F.S. the cohesion pulls the crest slices' bases into tension.
        QTest::newRow("tension zone with Fellenius above Bishop")
            << 25.0 << 30.0 << 3.0 << 50.0 << true << 0.2 << 0.3
            << QStringList{tension, QStringLiteral("REVERSED the usual order: Bishop 0.200 against Fellenius 0.300")}
            << QStringList{} << true;
        // Equal values do not count as reversed. The tension note is still written, but the status
        // keeps its ordinary colour, unlike the row above where Fellenius is higher.
        QTest::newRow("tension zone with Fellenius equal to Bishop")
            << 25.0 << 30.0 << 3.0 << 50.0 << true << 0.2 << 0.2
            << QStringList{tension, QStringLiteral("NOT reversed the usual order")} << QStringList{} << false;
    }

    // Hands the finish a made-up outcome instead of running a search, so each note can be provoked
    // by one chosen number. The slope and its settings are real, because the finish judges the
    // circle against them.
    void finishWritesTheNotesOfTheCircle() {
        QFETCH(double, xc);
        QFETCH(double, R);
        QFETCH(double, deepestSlice);
        QFETCH(double, crestAngle);
        QFETCH(bool, endAngleNote);
        QFETCH(double, bishop);
        QFETCH(double, fellenius);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QFETCH(bool, amber);

        SearchFixture run(false);
        tarvelo::ProjectState &state = run.document.edit();
        state.analysis.filters.warnExitAngle = endAngleNote;
        state.analysis.sliceCount = 30;
        SearchSettings &search = state.analysis.search;
        double yc = 37.5;
        // NaN compares unequal even to itself, so only `isnan` can recognise the marker.
        if (std::isnan(xc)) {
            // Above the automatic box, inside the walk's reach.
            const GridSearchParams pass = run.runs.effectiveGridParams(true);
            AnalysisRuns::XY xWalk;
            AnalysisRuns::XY yWalk;
            QVERIFY(run.runs.autoWalkBounds(pass, xWalk, yWalk));
            const double top = std::max(pass.yc_range.first, pass.yc_range.second);
            // Makes sure there is real room between the box and the walk's reach. With too little,
            // the centre chosen below would sit almost on the bound and the row would test
            // something else.
            QVERIFY(yWalk.second > top + 10.0);
            xc = 25.0;
            // Three tenths of the way from the top of the box to the end of the walk. If the top
            // were at 50 and the walk reached 90, yc would be 62: beyond the box, yet clear of the
            // outer bound.
            yc = top + 0.3 * (yWalk.second - top);
            // Puts the lowest point at elevation 12 whatever yc turned out to be, inside the
            // tangent range of 19 to 0, so that no depth bound is reported.
            R = yc - 12.0;
        } else {
            search.gridAuto = false;
            search.gridXcMin = 10.0;
            search.gridXcMax = 40.0;
            search.gridYcMin = 25.0;
            search.gridYcMax = 50.0;
        }

        AnalysisRuns::CircularSearchOutcome outcome;
        slope_stability::TrialResult &trial = outcome.report.trial;
        trial.fs = bishop;
        trial.xc = xc;
        trial.yc = yc;
        trial.radius = R;
        trial.mass_area = 100.0;
        trial.max_depth = deepestSlice;
        trial.crest_angle_deg = crestAngle;
        trial.exit_angle_deg = 20.0;
        outcome.report.fs = bishop;
        slope_stability::MethodResult bishopResult;
        bishopResult.name = "Bishop";
        bishopResult.fs = bishop;
        slope_stability::MethodResult felleniusResult;
        felleniusResult.name = "Fellenius";
        felleniusResult.fs = fellenius;
        // Fellenius is listed first although Bishop's F.S. is the one expected back, so a finish
        // that simply took the first entry would fail.
        outcome.report.methods = {{slope_stability::Method::fellenius, felleniusResult},
                                  {slope_stability::Method::bishop, bishopResult}};
        // Built after the settings above are written, so the finish gets a geometry that matches
        // the state it reads.
        const auto geometry = run.runs.buildGeometry(run.runs.computeGeometryInputs());

        const std::optional<double> fs =
            run.runs.finishCircularSearch(QStringLiteral("Case 1"), false, outcome, *geometry);

        QCOMPARE(fs, std::optional<double>(bishop));
        const QString text = run.status.text();
        QVERIFY2(text.startsWith(QStringLiteral("Critical surface found (Grid Search).")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\nCut into ")), qPrintable(text));
        for (const QString &line : present)
            QVERIFY2(text.contains(line), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(line, text)));
        for (const QString &line : absent)
            QVERIFY2(!text.contains(line), qPrintable(QStringLiteral("unexpected \"%1\" in:\n%2").arg(line, text)));
        // `contains` on a string list looks for a whole entry, so this applies only to the row
        // beyond the automatic box. Its centre is known only now, which is why the full line with
        // coordinates is checked here and not in the table of rows.
        if (present.contains(QStringLiteral("Search extended beyond the Auto grid to (")))
            QVERIFY(text.contains(tarvelo::searchExtendedLine(xc, yc)));
        QCOMPARE(run.status.styleSheet(), amber ? QStringLiteral("color: #a60;") : QStringLiteral("color: #060;"));
    }

    void finishWithoutAnFsClearsTheEarlierLabel() {
        SearchFixture run(false);
        SlopeCanvas canvas;
        // The fixture's own run object has no canvas, so a second one is made over the same
        // document to watch the label.
        AnalysisRuns runs{run.document, run.services, &canvas, &run.status, nullptr};
        canvas.setCriticalFsLabel(1.234, QStringLiteral("Bishop"));
        AnalysisRuns::CircularSearchOutcome outcome;
        outcome.report.trial.xc = 25.0;
        outcome.report.trial.yc = 37.5;
        outcome.report.trial.radius = 30.0;
        // Only Fellenius answered: no method the pick takes.
        slope_stability::MethodResult fellenius;
        fellenius.name = "Fellenius";
        fellenius.fs = 1.1;
        outcome.report.methods = {{slope_stability::Method::fellenius, fellenius}};
        const auto geometry = runs.buildGeometry(runs.computeGeometryInputs());

        // With no usable F.S. the finish must return nothing and also take down the 1.234 set
        // above. A label left standing would show an old value beside a new circle.
        QVERIFY(!runs.finishCircularSearch(QStringLiteral("Case 1"), false, outcome, *geometry));
        QVERIFY(!canvas.resultsShown().criticalFsShown);
        QVERIFY(!run.document.cases().at(0).criticalFs);

        slope_stability::MethodResult bishop;
        bishop.name = "Bishop";
        bishop.fs = 1.4;
        // The same outcome with Bishop added now succeeds. Fellenius is still there with the lower
        // 1.1, yet 1.4 is expected, so the pick is not simply the lowest F.S. in the list.
        outcome.report.methods.push_back({slope_stability::Method::bishop, bishop});
        QCOMPARE(runs.finishCircularSearch(QStringLiteral("Case 1"), false, outcome, *geometry),
                 std::optional<double>(1.4));
        QVERIFY(canvas.resultsShown().criticalFsShown);
        QCOMPARE(canvas.resultsShown().criticalFs, 1.4);
    }

    void searchAcceptingNoCircleReportsTheFailure() {
        SearchFixture run(false);
        // Every trial mass is far below this area: no circle is accepted.
        run.document.edit().analysis.filters.minSlidingArea = 1e7;
        const tarvelo::TrialCircle before = run.document.state().analysis.trialCircle;
        // The failed search may report itself in a modal box, which would hold up the test if
        // nothing closed it.
        closeModalBoxes(&run.status);
        const std::optional<double> fs = run.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        QVERIFY(!fs);
        QCOMPARE(run.runs.searchTally().accepted, 0);
        // Circles must have been tried and turned down. A search that never tried one would also
        // accept none, but for a different reason.
        QVERIFY(run.runs.searchTally().tried > 0);
        const QString text = run.status.text();
        // Fixes the order of the text as well as its content: the hint about direction comes
        // first, then a blank line, then the advice. The tally and the error may follow anywhere
        // after that.
        QVERIFY2(
            text.startsWith(tarvelo::directionHintLine() + QStringLiteral("\n\n") + tarvelo::noTrialCircleAdvice(true)),
            qPrintable(text));
        QVERIFY2(text.contains(tarvelo::noSurfaceAcceptedLine(run.runs.searchTally())), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\nSearch error: ")), qPrintable(text));
        QCOMPARE(run.status.styleSheet(), QStringLiteral("color: #a00;"));
        QVERIFY(!run.services.calls.contains("populateResultsTable"));
        // A failed search must not write a circle, so the fields still hold what the user had
        // before the run.
        const tarvelo::TrialCircle after = run.document.state().analysis.trialCircle;
        QCOMPARE(after.xc, before.xc);
        QCOMPARE(after.r, before.r);
    }
};

// Supplies `main` together with the application object that the widgets need. The moc include
// after it is required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestSearchRun)
#include "tst_searchrun.moc"
