// The slice diagram, the slice-details command and the computation-table note through the whole
// window: the diagram follows its box, a run and a move of a point on the section; the canvas
// gets the reported surface's slice boundaries; the note follows the table chosen.
#include "WindowTestCase.h"
#include "tests/support/homogeneous_slope.h"

#include "app/MainWindow.h"
#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "inputs/GeometryPage.h"
#include "inputs/ResultsPage.h"
#include "inputs/SectionEditor.h"
#include "inputs/SlipSurfacePage.h"
#include "widgets/StatusLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QtTest>

#include <algorithm>

namespace {

const tarvelo::ProjectDocument::Parts kEveryPart =
    tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials | tarvelo::ProjectDocument::Water |
    tarvelo::ProjectDocument::Loads | tarvelo::ProjectDocument::Reinforcement |
    tarvelo::ProjectDocument::AnalysisSettings;

// A homogeneous slope falling to the right with a specified circle through its face.
void drawSlope(tarvelo::ProjectState &state) {
    fixture::drawHomogeneousSlope(state);
    state.analysis.sliceCount = 30;
    fixture::specifyCircleThroughFace(state);
}

QAction *resultsMenuAction(MainWindow &window, const QString &text) {
    for (QAction *menu : window.menuBar()->actions()) {
        if (menu->text() != QLatin1String("&Results") || !menu->menu())
            continue;
        for (QAction *action : menu->menu()->actions())
            if (action->text() == text)
                return action;
    }
    return nullptr;
}

// What a Calculate leaves on view: the F.S., the details recorded with it and the diagram on the canvas.
struct Calculated {
    std::optional<double> fs;
    std::optional<double> slidingMass;
    std::optional<double> deepestSlice;
    std::vector<double> boundaries;
    std::vector<double> normalForces;

    bool operator==(const Calculated &o) const {
        return fs == o.fs && slidingMass == o.slidingMass && deepestSlice == o.deepestSlice &&
               boundaries == o.boundaries && normalForces == o.normalForces;
    }
};

// F5 in window with the slice diagram shown, and what it left.
Calculated calculate(MainWindow &window) {
    window.parts().resultsPage->sliceDiagramCheckBox()->setChecked(true);
    window.findChild<QAction *>(QStringLiteral("searchAction"))->trigger();
    QCoreApplication::processEvents();
    const tarvelo::ProjectDocument &document = *window.document();
    const tarvelo::AnalysisCase &open = document.cases()[std::size_t(document.openCaseIndex())];
    const SlopeCanvas::ResultsShown &shown = window.canvas()->resultsShown();
    return {open.criticalFs, open.slidingMass, open.deepestSlice, shown.sliceBoundaryX, shown.sliceNormalForces};
}

// The same project calculated in a window of its own, which has built nothing before.
Calculated calculatedAfresh(const MainWindow &window) {
    MainWindow fresh;
    fresh.document()->loadProjectFromJsonString(window.document()->projectToJsonString());
    return calculate(fresh);
}

} // namespace

class TestSliceDiagramWindow : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void diagramFollowsItsBoxARunAndAMove();
    void sliceForcesCommandSaysWhyNothingOpens();
    void computationTableNoteFollowsTheChoice();
    void calculateFollowsEachChangeOfTheInputs_data();
    void calculateFollowsEachChangeOfTheInputs();
};

void TestSliceDiagramWindow::diagramFollowsItsBoxARunAndAMove() {
    tarvelo::ProjectDocument *document = window_->document();
    drawSlope(document->edit());
    document->notifyChanged(kEveryPart);
    SlopeCanvas *canvas = window_->canvas();
    QCheckBox *box = window_->parts().resultsPage->sliceDiagramCheckBox();

    QCoreApplication::processEvents();
    QVERIFY(canvas->resultsShown().sliceBoundaryX.empty());
    box->setChecked(true);
    QCOMPARE(canvas->resultsShown().sliceBoundaryX.size(), canvas->resultsShown().sliceNormalForces.size());
    QVERIFY(canvas->resultsShown().sliceBoundaryX.size() > 10);

    // The canvas asks the window for the reported surface's slice boundaries.
    const std::optional<std::vector<double>> provided = canvas->providedSliceBoundaries();
    QVERIFY(provided);
    const std::vector<double> bounds = *provided;
    QCOMPARE(bounds.size(), canvas->resultsShown().sliceBoundaryX.size());
    QVERIFY(std::is_sorted(bounds.begin(), bounds.end()));

    // A run leaves the diagram of its surface, also once the events after it have run.
    window_->findChild<QAction *>(QStringLiteral("searchAction"))->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(canvas->resultsShown().sliceBoundaryX.size(), bounds.size());
    const std::vector<double> before = canvas->resultsShown().sliceNormalForces;

    // A corner of the section dragged on the canvas: the diagram is that of the moved section.
    Q_EMIT canvas->boundaryPointMoved(0, 4, 13.0, 15.0); // the crest, (15, 15)
    Q_EMIT canvas->boundaryDragFinished();
    QCOMPARE(document->state().points[4].x, 13.0);
    QTRY_VERIFY(!canvas->resultsShown().sliceNormalForces.empty() &&
                canvas->resultsShown().sliceNormalForces != before);

    box->setChecked(false);
    QVERIFY(canvas->resultsShown().sliceBoundaryX.empty());
}

void TestSliceDiagramWindow::sliceForcesCommandSaysWhyNothingOpens() {
    tarvelo::ProjectDocument *document = window_->document();
    drawSlope(document->edit());
    document->edit().analysis.trialCircle = {true, 25.0, 80.0, 5.0}; // far above the ground
    document->notifyChanged(kEveryPart);
    QAction *command = resultsMenuAction(*window_, QStringLiteral("&Slice forces..."));
    QVERIFY(command);
    command->trigger();
    QVERIFY2(window_->statusLine()->text().startsWith(
                 QStringLiteral("Could not compute slice details (tried both Morgenstern-Price and Spencer): ")),
             qPrintable(window_->statusLine()->text()));
    QCOMPARE(window_->statusLine()->styleSheet(), QStringLiteral("color: #a00;"));
}

void TestSliceDiagramWindow::computationTableNoteFollowsTheChoice() {
    tarvelo::ResultsPage *page = window_->parts().resultsPage;
    QVERIFY(page->computationTableNote()->text().startsWith("Slice-by-slice Simplified Bishop table"));
    page->computationTableCombo()->setCurrentIndex(1);
    QVERIFY(page->computationTableNote()->text().startsWith("Audit of the CONVERGED Spencer / Morgenstern-Price"));
    // Undo and redo put the choice back quietly; the note follows it.
    window_->undoStack()->undo();
    QCOMPARE(page->computationTableCombo()->currentIndex(), 0);
    QVERIFY(page->computationTableNote()->text().startsWith("Slice-by-slice Simplified Bishop table"));
    window_->undoStack()->redo();
    QCOMPARE(page->computationTableCombo()->currentIndex(), 1);
    QVERIFY(page->computationTableNote()->text().startsWith("Audit of the CONVERGED"));
    window_->resetToDefaults();
    QCOMPARE(page->computationTableCombo()->currentIndex(), 0);
    QVERIFY(page->computationTableNote()->text().startsWith("Slice-by-slice Simplified Bishop table"));
    // A polyline surface has no Bishop table: the choice moves on, and the note with it.
    window_->parts().slipSurfacePage->slipShapeCombo()->setCurrentIndex(1);
    QCOMPARE(page->computationTableCombo()->currentIndex(), 1);
    QVERIFY(page->computationTableNote()->text().startsWith("Audit of the CONVERGED"));
}

void TestSliceDiagramWindow::calculateFollowsEachChangeOfTheInputs_data() {
    QTest::addColumn<QString>("change");
    for (const char *change : {"point typed in the table", "undo of a typed point", "water table drawn",
                               "water table point moved", "layer's soil changed", "layer's unit weight changed"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

// A Calculate, a change, a Calculate again: the F.S., the details and the diagram are those of the inputs as they
// are now, as a window that never calculated before gets them.
void TestSliceDiagramWindow::calculateFollowsEachChangeOfTheInputs() {
    QFETCH(QString, change);
    tarvelo::ProjectDocument *document = window_->document();
    drawSlope(document->edit());
    document->edit().water.waterTablePoints = {{0.0, 12.0}, {20.0, 9.0}, {50.0, 4.0}};
    if (change != QLatin1String("water table drawn"))
        document->edit().water.mode = tarvelo::PorePressureMode::WaterTable;
    document->notifyChanged(kEveryPart);
    document->pushSnapshotIfChanged(QStringLiteral("Draw"));

    // The crest's y typed into the points table, as a user leaves the cell.
    QAbstractItemModel &points = *window_->parts().geometryPage->pointsTable()->model();
    const auto typeCrestY = [&points] { QVERIFY(points.setData(points.index(4, 2), QStringLiteral("14.2"))); };
    if (change == QLatin1String("undo of a typed point")) {
        typeCrestY();
        QCOMPARE(document->state().points[4].y, 14.2);
    }

    const Calculated before = calculate(*window_);
    QVERIFY(before.fs && before.slidingMass && before.boundaries.size() > 10);
    QCOMPARE(before, calculatedAfresh(*window_));

    if (change == QLatin1String("point typed in the table")) {
        typeCrestY();
    } else if (change == QLatin1String("undo of a typed point")) {
        QAction *undo = nullptr;
        for (QAction *action : window_->findChildren<QAction *>())
            if (action->text().startsWith(QLatin1String("&Undo")))
                undo = action;
        QVERIFY(undo);
        undo->trigger();
        QCOMPARE(document->state().points[4].y, 15.0);
    } else if (change == QLatin1String("water table drawn")) {
        document->edit().water.mode = tarvelo::PorePressureMode::WaterTable;
        document->notifyChanged(tarvelo::ProjectDocument::Water);
    } else if (change == QLatin1String("water table point moved")) {
        document->edit().water.waterTablePoints[1].second = 11.0;
        document->notifyChanged(tarvelo::ProjectDocument::Water);
    } else if (change == QLatin1String("layer's soil changed")) {
        document->edit().regions[0].c = 14.0;
        document->edit().regions[0].phi_deg = 26.0;
        document->notifyChanged(tarvelo::ProjectDocument::Materials);
    } else if (change == QLatin1String("layer's unit weight changed")) {
        document->edit().regions[0].unit_weight = 20.0;
        document->notifyChanged(tarvelo::ProjectDocument::Materials);
    }

    const Calculated after = calculate(*window_);
    QVERIFY(after.fs && after.slidingMass);
    QVERIFY(!(after == before)); // each change reaches the surface
    QCOMPARE(after, calculatedAfresh(*window_));
}

QTEST_MAIN(TestSliceDiagramWindow)
#include "moc_WindowTestCase.cpp"
#include "tst_slicediagram.moc"
