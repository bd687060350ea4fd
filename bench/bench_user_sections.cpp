// The window on sections as users bring them (bench/surveyed_section.h): a ground surveyed every 0.1 to 0.5 m with
// 1,000 to 20,000 points, two or five layers following it, a water table of as many points and the trial circle
// shown where it meets the face. Each benchmark takes the user's own action and waits until the window has shown
// its outcome: the open of the file, Calculate (the trial circle by every method) and F5 with the search page's
// default grid, one point edited in the points table, one move of a point dragged with the mouse and the whole drag,
// a zoom step with the button over the section, File > Save. And a typical project (300 points, two layers, a water
// table, five cases of their own searches and water): its open and save, its batch through the Run command, the same
// cases run one by one, and the sum of their own searches called directly (the batch is read against that sum).
// Run it offscreen (scripts/bench-users.sh does): QT_QPA_PLATFORM=offscreen ./build/bench/bench_user_sections
#include "app/MainWindow.h"
#include "app/ProjectFiles.h"
#include "bench/window_benchmarks.h"
#include "bench/surveyed_project.h"
#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "engine/core.h"
#include "inputs/GeometryPage.h"
#include "results/CasesPanel.h"
#include "runs/AnalysisRuns.h"
#include "runs/SearchJobs.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tarvelo::SearchSettings;

MainWindow *theWindow = nullptr;
QTemporaryDir *files = nullptr;

// The project file of a surveyed section searched by method, written once.
QString sectionFile(int points, int layers, int method) {
    const QString path = files->filePath(QStringLiteral("surveyed-%1-%2-%3.tvlp").arg(points).arg(layers).arg(method));
    if (!QFile::exists(path) &&
        !bench_surveyed::writeFile(
            path, bench_surveyed::projectText(bench_surveyed::surveyedSection(points, layers), method)))
        return QString();
    return path;
}

QString typicalFile() {
    const QString path = files->filePath(QStringLiteral("typical.tvlp"));
    if (!QFile::exists(path) && !bench_surveyed::writeFile(path, bench_surveyed::typicalProjectText()))
        return QString();
    return path;
}

// File > New without the question about unsaved changes: what a benchmark changed is not to be kept.
void newProject() {
    tarvelo::ProjectDocument &document = *theWindow->document();
    document.pushSnapshotIfChanged(QStringLiteral("Edit parameters"));
    document.markUnmodified();
    theWindow->projectFiles()->onNewProject();
    QCoreApplication::processEvents();
}

// Opens path in the window from a new project and lets the window show it; false (the benchmark skipped) when it
// could not.
bool open(benchmark::State &state, const QString &path) {
    newProject();
    QString error;
    if (path.isEmpty() || !theWindow->projectFiles()->openProjectFile(path, &error)) {
        state.SkipWithError(("could not open the project: " + error.toStdString()).c_str());
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

bool openSection(benchmark::State &state, int method = SearchSettings::GridSearch) {
    return open(state, sectionFile(int(state.range(0)), int(state.range(1)), method));
}

QAction &runAction() {
    return *theWindow->findChild<QAction *>(QStringLiteral("searchAction"));
}

// The open case's F.S. after a run; none when the run failed.
std::optional<double> openCaseFs() {
    const tarvelo::ProjectDocument &document = *theWindow->document();
    return document.cases()[std::size_t(document.openCaseIndex())].criticalFs;
}

void timedOpen(benchmark::State &state, const QString &path, std::size_t points) {
    if (path.isEmpty()) {
        state.SkipWithError("could not write the project file");
        return;
    }
    tarvelo::ProjectFiles &projectFiles = *theWindow->projectFiles();
    for (auto _ : state) {
        state.PauseTiming();
        newProject();
        state.ResumeTiming();
        QString error;
        if (!projectFiles.openProjectFile(path, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        // What the open left for the event loop (layout, the tables' and the canvas's paint).
        QCoreApplication::processEvents();
    }
    if (theWindow->document()->state().points.size() != points)
        state.SkipWithError("the project did not open whole");
    state.counters["MB"] = double(QFile(path).size()) / 1e6;
}

void BM_Open(benchmark::State &state) {
    const int points = int(state.range(0));
    const int layers = int(state.range(1));
    timedOpen(state, sectionFile(points, layers, SearchSettings::GridSearch),
              bench_surveyed::surveyedSection(points, layers).points.size());
}

// One run of the Run command (F5) on the open case after an edit, until the window has shown its results. A search that
// accepts no circle ends in a modal box: it is closed as the user would close it, so the case gives the time to the
// failure instead of waiting on the box for ever.
void timedRuns(benchmark::State &state) {
    bool searchFailed = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible() && box->objectName() == QLatin1String("searchFailedBox")) {
                searchFailed = true;
                box->button(QMessageBox::Ok)->click();
            }
        }
    });
    closer.start(20);
    // Each run follows an edit (the face point's y typed 1 mm up, then down, in the points table, not timed), as a
    // user's runs do: a run never meets inputs whose geometry or texts an earlier run has already worked out.
    const tarvelo::ProjectDocument &document = *theWindow->document();
    QAbstractItemModel &table = *theWindow->parts().geometryPage->pointsTable()->model();
    const int row = int(bench_surveyed::facePointIndex(bench_surveyed::surveyedSection(int(state.range(0)), 1)));
    double step = 0.001;
    for (auto _ : state) {
        state.PauseTiming();
        const double y = document.state().points[std::size_t(row)].y + step;
        step = -step;
        table.setData(table.index(row, 2), QString::number(y, 'f', 3));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        runAction().trigger();
        QCoreApplication::processEvents();
    }
    closer.stop();
    if (searchFailed)
        state.SetLabel("the search accepted no trial circle");
    else if (!openCaseFs())
        state.SkipWithError("the run gave no F.S.");
    else
        state.counters["fs"] = *openCaseFs();
}

// Calculate: the trial circle by every method.
void BM_Calculate(benchmark::State &state) {
    if (openSection(state, SearchSettings::SpecifiedCircle))
        timedRuns(state);
}

// F5 with the search page's default grid.
void BM_DefaultSearch(benchmark::State &state) {
    if (openSection(state, SearchSettings::GridSearch))
        timedRuns(state);
}

// The ground point in the middle of the face, its y typed 1 mm up (then down) into the points table, which the
// table's editor writes into the model when the cell is left and which records the step "Edit Point".
void BM_EditPointInTable(benchmark::State &state) {
    if (!openSection(state))
        return;
    const tarvelo::ProjectDocument &document = *theWindow->document();
    QAbstractItemModel &table = *theWindow->parts().geometryPage->pointsTable()->model();
    const int row = int(bench_surveyed::facePointIndex(bench_surveyed::surveyedSection(int(state.range(0)), 1)));
    const QModelIndex cell = table.index(row, 2);
    const int stepsBefore = theWindow->undoStack()->index();
    double step = 0.001;
    for (auto _ : state) {
        const double y = document.state().points[std::size_t(row)].y + step;
        step = -step;
        table.setData(cell, QString::number(y, 'f', 3));
        QCoreApplication::processEvents();
    }
    if (theWindow->undoStack()->index() - stepsBefore != int(state.iterations()) ||
        theWindow->undoStack()->undoText() != QStringLiteral("Edit Point"))
        state.SkipWithError("the edits were not recorded as steps");
}

// The view the user drags in: 80 m about the middle of the face.
QPoint facePointOnScreen(benchmark::State &state) {
    const bench_surveyed::SurveyedSection section = bench_surveyed::surveyedSection(int(state.range(0)), 1);
    const double middle = (section.faceLeft + section.faceRight) / 2.0;
    SlopeCanvas &canvas = *theWindow->canvas();
    canvas.restoreViewState({middle - 40.0, middle + 40.0, 0.0, 60.0, false});
    QCoreApplication::processEvents();
    const auto &ground = section.ground[bench_surveyed::facePointIndex(section)];
    return canvas.worldToScreen(ground.first, ground.second).toPoint();
}

bool dragRecorded(int stepsBefore, int drags) {
    return theWindow->undoStack()->index() - stepsBefore == drags &&
           theWindow->undoStack()->undoText() == QStringLiteral("Move Point");
}

// One move of a point being dragged on the canvas (4 px up, then back to 8 px up, and so on), until the window has
// shown it.
void BM_DragMove(benchmark::State &state) {
    if (!openSection(state))
        return;
    SlopeCanvas &canvas = *theWindow->canvas();
    const QPoint at = facePointOnScreen(state);
    const int stepsBefore = theWindow->undoStack()->index();
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, at);
    int up = 4;
    for (auto _ : state) {
        QTest::mouseMove(&canvas, at - QPoint(0, up));
        up = up == 4 ? 8 : 4;
        QCoreApplication::processEvents();
    }
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, at - QPoint(0, up));
    QCoreApplication::processEvents();
    if (!dragRecorded(stepsBefore, 1))
        state.SkipWithError("the drag was not recorded as a step");
}

// The whole drag of that point: press, one move, the drop (which records the step "Move Point").
void BM_DragPoint(benchmark::State &state) {
    if (!openSection(state))
        return;
    SlopeCanvas &canvas = *theWindow->canvas();
    QPoint at = facePointOnScreen(state);
    const int stepsBefore = theWindow->undoStack()->index();
    int by = -4;
    for (auto _ : state) {
        QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseMove(&canvas, at + QPoint(0, by));
        QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, at + QPoint(0, by));
        at += QPoint(0, by);
        by = -by;
        QCoreApplication::processEvents();
    }
    if (!dragRecorded(stepsBefore, int(state.iterations())))
        state.SkipWithError("the drags were not recorded as steps");
}

// One click on the zoom-in button over the section (then on zoom-out, and so on) at the view the open left.
void BM_ZoomStep(benchmark::State &state) {
    if (!openSection(state))
        return;
    auto *zoomIn = theWindow->findChild<QToolButton *>(QStringLiteral("zoomIn"));
    auto *zoomOut = theWindow->findChild<QToolButton *>(QStringLiteral("zoomOut"));
    if (!zoomIn || !zoomOut) {
        state.SkipWithError("no zoom buttons");
        return;
    }
    SlopeCanvas &canvas = *theWindow->canvas();
    const SlopeCanvas::ViewState before = canvas.captureViewState();
    bool in = true;
    for (auto _ : state) {
        (in ? zoomIn : zoomOut)->click();
        in = !in;
        QCoreApplication::processEvents();
    }
    if (canvas.captureViewState().worldXMax == before.worldXMax && !in)
        state.SkipWithError("the view did not zoom");
}

void timedSaves(benchmark::State &state) {
    tarvelo::ProjectDocument &document = *theWindow->document();
    for (auto _ : state) {
        theWindow->projectFiles()->onSaveProjectQuick();
        QCoreApplication::processEvents();
    }
    if (document.isModified())
        state.SkipWithError("the project was not saved");
}

// File > Save.
void BM_Save(benchmark::State &state) {
    if (openSection(state))
        timedSaves(state);
}

void BM_OpenTypical(benchmark::State &state) {
    timedOpen(state, typicalFile(), std::size_t(bench_surveyed::typicalPoints) * 2 + 2);
}

void BM_SaveTypical(benchmark::State &state) {
    if (open(state, typicalFile()))
        timedSaves(state);
}

int casesWithFs() {
    int succeeded = 0;
    for (const tarvelo::AnalysisCase &entry : theWindow->document()->cases())
        succeeded += entry.criticalFs ? 1 : 0;
    return succeeded;
}

// Every case ticked, through the Run command.
void BM_BatchTypical(benchmark::State &state) {
    if (!open(state, typicalFile()))
        return;
    for (auto _ : state) {
        runAction().trigger();
        QCoreApplication::processEvents();
    }
    const int cases = int(theWindow->document()->cases().size());
    if (casesWithFs() != cases)
        state.SkipWithError("a case of the batch gave no F.S.");
    state.counters["cases"] = cases;
}

// The same cases, each opened and run alone through the Run command: one iteration is the sum.
void BM_TypicalCasesOneByOne(benchmark::State &state) {
    if (!open(state, typicalFile()))
        return;
    tarvelo::ProjectDocument &document = *theWindow->document();
    const int cases = int(document.cases().size());
    int succeeded = 0;
    for (auto _ : state) {
        succeeded = 0;
        for (int k = 0; k < cases; ++k) {
            state.PauseTiming();
            theWindow->parts().casesPanel->onCaseSelectionChanged(k);
            for (int j = 0; j < cases; ++j)
                document.setCaseTicked(j, j == k);
            QCoreApplication::processEvents();
            state.ResumeTiming();
            runAction().trigger();
            QCoreApplication::processEvents();
            succeeded += openCaseFs() ? 1 : 0;
        }
    }
    if (succeeded != cases)
        state.SkipWithError("a case gave no F.S.");
}

double elapsedMs(const std::chrono::steady_clock::time_point &since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The open case's own search as its run builds it, called directly on a geometry built before the clock starts:
// the grid passes and the second search, the entry and exit search, or the trial circle by every method. The time
// it took in ms; a negative time when it found no F.S.
double ownSearchMs() {
    tarvelo::AnalysisRuns &runs = *theWindow->parts().analysisRuns;
    const tarvelo::ProjectState &state = theWindow->document()->state();
    const tarvelo::GeometryInputs inputs = runs.computeGeometryInputs();
    const std::shared_ptr<const slope_stability::RegionGeometry> geometry = runs.buildGeometry(inputs);
    const int sliceCount = state.analysis.sliceCount;
    const slope_stability::SliceHook hook = runs.makeSearchSliceHook(inputs, geometry.get(), sliceCount);
    const auto never = [] { return false; };
    const auto go = [](int, int) { return true; };
    if (state.analysis.search.method == SearchSettings::SpecifiedCircle) {
        const tarvelo::TrialCircle circle = state.analysis.trialCircle;
        const auto start = std::chrono::steady_clock::now();
        const std::vector<slope_stability::Slice> slices =
            geometry->generate_slices(circle.xc, circle.yc, circle.r, sliceCount);
        const auto results = slope_stability::analyze_all_methods(slices, runs.methodOptions());
        const double ms = elapsedMs(start);
        return results.empty() ? -1.0 : ms;
    }
    if (state.analysis.search.method == SearchSettings::EntryExitSearch) {
        const slope_stability::EntryExitSearchParams settings =
            runs.mirrorEntryExitParamsIfReversed(runs.computeDefaultEntryExitParams());
        const tarvelo::SearchJob job =
            tarvelo::makeEntryExitSearchJob(settings, *geometry, sliceCount, runs.methodOptions(), hook);
        const auto start = std::chrono::steady_clock::now();
        const slope_stability::CriticalSurfaceReport report = job(go, go, never);
        const double ms = elapsedMs(start);
        return report.methods.empty() ? -1.0 : ms;
    }
    const bench_window::OwnGridSearch search(runs, *geometry, sliceCount, hook);
    const tarvelo::SearchJob &job = search.job;
    const auto start = std::chrono::steady_clock::now();
    const slope_stability::CriticalSurfaceReport report = job(go, go, never);
    const double ms = elapsedMs(start);
    return report.methods.empty() ? -1.0 : ms;
}

// The sum of the cases' own searches, each timed alone (manual time: the rest of the iteration is their set-up).
void BM_TypicalSearchesDirect(benchmark::State &state) {
    if (!open(state, typicalFile()))
        return;
    tarvelo::ProjectDocument &document = *theWindow->document();
    const int cases = int(document.cases().size());
    for (auto _ : state) {
        double sum = 0.0;
        for (int k = 0; k < cases; ++k) {
            document.applyCaseState(k);
            const double ms = ownSearchMs();
            if (ms < 0.0) {
                state.SkipWithError("a case's search gave no F.S.");
                return;
            }
            sum += ms;
        }
        state.SetIterationTime(sum / 1000.0);
    }
}

void sections(benchmark::internal::Benchmark *b) {
    b->ArgNames({"points", "layers"})->ArgsProduct({{1000, 5000, 20000}, {2, 5}})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Open)->Apply(sections);
BENCHMARK(BM_Calculate)->Apply(sections);
BENCHMARK(BM_DefaultSearch)->Apply(sections);
BENCHMARK(BM_EditPointInTable)->Apply(sections);
BENCHMARK(BM_DragMove)->Apply(sections);
BENCHMARK(BM_DragPoint)->Apply(sections);
BENCHMARK(BM_ZoomStep)->Apply(sections);
BENCHMARK(BM_Save)->Apply(sections);
BENCHMARK(BM_OpenTypical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTypical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchTypical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypicalCasesOneByOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypicalSearchesDirect)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv) {
    return bench_window::runWindowBenchmarks(argc, argv, theWindow, files, QSize(1366, 768));
}
