// The circular search road of a case run: the grid search against the engine's own searches over
// the same passes, a slope drawn right to left, the entry-exit search, and a search that accepts no
// circle.
#include "tests/runs/InputTestSupport.h"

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
    tarvelo::ProjectDocument document;
    RecordingRunServices services;
    tarvelo::StatusLine status;
    QUndoStack undo;
    AnalysisRuns runs{document, services, nullptr, &status, nullptr};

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
        document.takeSnapshotBaseline();
    }
};

// The engine's answer over passes prepared as a run prepares them (engine frame).
slope_stability::CriticalSurfaceReport engineSearch(AnalysisRuns &runs, std::vector<GridSearchParams> passes) {
    const tarvelo::GeometryInputs inputs = runs.computeGeometryInputs();
    const auto geometry = runs.buildGeometry(inputs);
    const int n = runs.document().state().analysis.sliceCount;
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
    AnalysisRuns command{document, services, nullptr, &status, &parent};
    static constexpr double kEarlierFs = 1.234;

    explicit CommandFixture(bool earlierRows = true) : SearchFixture(false) {
        services.table = &table;
        SearchSettings &search = document.edit().analysis.search;
        search.gridXInc = 40;
        search.gridYInc = 40;
        search.radii = 20;
        document.edit().analysis.trialCircle = {false, 20.0, 40.0, 30.0};
        AnalysisCase &entry = document.editCases()[std::size_t(document.openCaseIndex())];
        entry.criticalFs = kEarlierFs;
        QVERIFY(document.stampCaseResult(document.openCaseIndex(), document.runInputsNow()));
        table.setColumnCount(3);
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

// Closes whatever modal box the run opens.
void closeModalBoxes(QObject *context) {
    auto *timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    timer->start(20);
}

} // namespace

class TestSearchRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gridSearchGivesTheEnginesCriticalCircle_data() {
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }

    void gridSearchGivesTheEnginesCriticalCircle() {
        QFETCH(bool, mirrored);
        SearchFixture run(mirrored);
        const auto fields = engineSearch(run.runs, run.runs.gridSearchPasses());
        const auto second = engineSearch(run.runs, run.runs.masterGridPasses());
        const auto pickFields = run.runs.pickCriticalFs(fields.methods);
        const auto pickSecond = run.runs.pickCriticalFs(second.methods);
        QVERIFY(pickFields.fs || pickSecond.fs);
        const bool secondLower = pickSecond.fs && (!pickFields.fs || *pickSecond.fs < 0.999999 * *pickFields.fs);
        const auto &expected = secondLower ? second : fields;
        const auto expectedFs = secondLower ? pickSecond.fs : pickFields.fs;

        const std::optional<double> fs = run.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        QVERIFY2(fs, qPrintable(run.status.text()));
        QCOMPARE(*fs, *expectedFs);

        // The circle fields hold the critical circle in the section's own frame.
        const tarvelo::TrialCircle circle = run.document.state().analysis.trialCircle;
        QCOMPARE(circle.xc, mirrored ? -expected.trial.xc : expected.trial.xc);
        QCOMPARE(circle.yc, expected.trial.yc);
        QCOMPARE(circle.r, expected.trial.radius);
        QVERIFY(circle.shown);
        QCOMPARE(run.undo.count(), 1);
        QCOMPARE(run.undo.text(0), QStringLiteral("Search Critical Surface"));

        const tarvelo::AnalysisCase &entry = run.document.cases().at(std::size_t(run.document.openCaseIndex()));
        QCOMPARE(entry.criticalFs, fs);
        QVERIFY(!entry.centreGridFs.empty());
        QVERIFY(run.services.calls.contains("populateResultsTable"));
        QVERIFY(run.runs.searchTally().accepted > 0);
        QCOMPARE(run.runs.searchPassCount(), 0);
        QCOMPARE(run.runs.searchLowestCount(), 0);

        const QString text = run.status.text();
        QVERIFY2(text.contains(tarvelo::searchTallyLine(run.runs.searchTally())), qPrintable(text));
        QVERIFY2(text.contains(run.runs.gridSearchSettingsLine()), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Cut into ")), qPrintable(text));
        // When the second search stood in, its note says what the grid on the page found.
        const GridSearchParams last = run.runs.masterGridPasses().back();
        const QString note = tarvelo::masterSearchLowerNote(pickFields.fs ? *pickFields.fs : std::nan(""), last.nx,
                                                            last.ny, last.n_radii);
        QCOMPARE(text.contains(note), secondLower);
        QCOMPARE(entry.gleChoiceLine.contains(note), secondLower);
    }

    void mirroredSlopeGivesTheSameFs() {
        // A typed box of centres, drawn mirrored with the section.
        SearchFixture ltr(false);
        SearchFixture rtl(true);
        for (SearchFixture *run : {&ltr, &rtl}) {
            SearchSettings &search = run->document.edit().analysis.search;
            const double s = run == &rtl ? -1.0 : 1.0;
            search.gridAuto = false;
            search.gridXcMin = std::min(s * 10.0, s * 40.0);
            search.gridXcMax = std::max(s * 10.0, s * 40.0);
            search.gridYcMin = 25.0;
            search.gridYcMax = 50.0;
        }
        const std::optional<double> a = ltr.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        const std::optional<double> b = rtl.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        QVERIFY(a && b);
        QVERIFY2(std::abs(*a - *b) < 1e-9, qPrintable(QStringLiteral("%1 %2").arg(*a, 0, 'g', 17).arg(*b, 0, 'g', 17)));
        const tarvelo::TrialCircle ca = ltr.document.state().analysis.trialCircle;
        const tarvelo::TrialCircle cb = rtl.document.state().analysis.trialCircle;
        QVERIFY(std::abs(ca.xc + cb.xc) < 1e-9);
        QVERIFY(std::abs(ca.yc - cb.yc) < 1e-9);
        QVERIFY(std::abs(ca.r - cb.r) < 1e-9);
    }

    void entryExitSearchGivesAResult() {
        SearchFixture run(false, SearchSettings::EntryExitSearch);
        const std::optional<double> fs = run.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        QVERIFY(fs);
        QVERIFY(*fs > 0.5 && *fs < 5.0);
        const tarvelo::AnalysisCase &entry = run.document.cases().at(std::size_t(run.document.openCaseIndex()));
        QCOMPARE(entry.criticalFs, fs);
        // No grid of centres: no contour values and no grid settings line.
        QVERIFY(entry.centreGridFs.empty());
        QVERIFY(run.runs.searchTally().accepted > 0);
        const QString text = run.status.text();
        QVERIFY2(text.contains(QStringLiteral("(Entry-Exit Search)")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Critical circle (Entry-Exit)")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Search settings: Grid")));
        QVERIFY(run.document.state().analysis.trialCircle.r > 0.0);
    }

    void optimisedCircleEndsTheRun() {
        SearchFixture plain(false);
        const std::optional<double> circleFs = plain.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        QVERIFY(circleFs);

        SearchFixture run(false);
        run.document.edit().analysis.search.optimize = true;
        closeModalBoxes(&run.status);
        const std::optional<double> fs = run.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        QVERIFY(fs);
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

    void cancelLeavesTheViewTheCaseAndTheUndoStackInAgreement() {
        QFETCH(int, when);
        QFETCH(bool, earlierRows);
        CommandFixture run(earlierRows);
        QTimer poll;
        if (when == 2) {
            // The search has returned: its circle is being applied.
            run.services.onPopulate = [&run] { run.command.searchProgressDialog()->cancel(); };
        } else {
            QObject::connect(&poll, &QTimer::timeout, [&run, when] {
                QProgressDialog *dialog = run.command.searchProgressDialog();
                if (dialog && !dialog->wasCanceled() && (when == 0 || dialog->value() >= 20))
                    dialog->cancel();
            });
            poll.start(5);
        }
        const tarvelo::TrialCircle before = run.document.state().analysis.trialCircle;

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
            for (int row = 0; row < run.table.rowCount(); ++row) {
                QVERIFY(run.table.item(row, 1)->text() != QStringLiteral("Earlier"));
                tableHoldsIt = tableHoldsIt || run.table.item(row, 2)->data(Qt::UserRole).toDouble() == *fs;
            }
            QVERIFY(tableHoldsIt);
            QVERIFY(after.r != before.r || after.xc != before.xc);
            QVERIFY(after.shown);
            QCOMPARE(run.undo.count(), 1);
            QCOMPARE(run.undo.text(0), QStringLiteral("Search Critical Surface"));
            // Undoing the step puts the earlier circle back: the step holds the searched one.
            run.undo.undo();
            QCOMPARE(run.document.state().analysis.trialCircle.r, before.r);
        }
        QVERIFY(!run.command.searchProgressDialog());
        QVERIFY(!run.command.runInProgress());
    }

    void secondRunWhileOneGoesOnIsRefused() {
        SearchFixture run(false);
        QTableWidget table;
        run.services.table = &table;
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

    void searchAcceptingNoCircleReportsTheFailure() {
        SearchFixture run(false);
        // Every trial mass is far below this area: no circle is accepted.
        run.document.edit().analysis.filters.minSlidingArea = 1e7;
        const tarvelo::TrialCircle before = run.document.state().analysis.trialCircle;
        closeModalBoxes(&run.status);
        const std::optional<double> fs = run.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        QVERIFY(!fs);
        QCOMPARE(run.runs.searchTally().accepted, 0);
        QVERIFY(run.runs.searchTally().tried > 0);
        const QString text = run.status.text();
        QVERIFY2(
            text.startsWith(tarvelo::directionHintLine() + QStringLiteral("\n\n") + tarvelo::noTrialCircleAdvice(true)),
            qPrintable(text));
        QVERIFY2(text.contains(tarvelo::noSurfaceAcceptedLine(run.runs.searchTally())), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\nSearch error: ")), qPrintable(text));
        QCOMPARE(run.status.styleSheet(), QStringLiteral("color: #a00;"));
        QVERIFY(!run.services.calls.contains("populateResultsTable"));
        const tarvelo::TrialCircle after = run.document.state().analysis.trialCircle;
        QCOMPARE(after.xc, before.xc);
        QCOMPARE(after.r, before.r);
    }
};

QTEST_MAIN(TestSearchRun)
#include "tst_searchrun.moc"
