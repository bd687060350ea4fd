// The section editor and the slip surface: the polyline and the moment axis drawn from the
// document as the shape and the search method show them, the polyline's points dragged (and put
// back in x order), inserted and deleted on the section, by Delete Object and in a selection, and
// the moment axis dragged into the document; each edit with its undo step.
#include "SectionEditorFixture.h"

#include "canvas/SlopeCanvas.h"

#include <QSignalSpy>
#include <QtTest>

#include <array>
#include <memory>

namespace {

using Points = std::vector<std::array<double, 2>>;

// Passed as the first argument of the canvas's boundary signals and as the first half of a
// selection key, so both numbers must equal the ones the editor tests for.
constexpr int kSlipPoint = -14;
constexpr int kMomentAxis = -15;

// Writes the points straight into the document, redraws, and only then takes the baseline, so the
// setup is no undo step of its own: the undo of a later edit comes back to these points. It also
// forces the shape to Polyline, so a test that wants another shape must set it afterwards.
void setPolyline(fixture::Editor &e, const Points &points) {
    tarvelo::SlipSurfaceSettings &slip = e.edit().analysis.slipSurface;
    slip.shape = tarvelo::SlipSurfaceSettings::Polyline;
    slip.points.clear();
    for (const auto &[x, y] : points)
        slip.points.push_back({x, y});
    e->updateCanvasFromInputs();
    e.document.takeSnapshotBaseline();
}

Points polyline(const fixture::Editor &e) {
    Points out;
    for (const tarvelo::XYPoint &p : e.state().analysis.slipSurface.points)
        out.push_back({p.x, p.y});
    return out;
}

Points canvasPolyline(const fixture::Editor &e) {
    Points out;
    for (const auto &[x, y] : e.canvas.analysisShown().slipPolyline)
        out.push_back({x, y});
    return out;
}

} // namespace

// Lets Points travel through QTest's data columns. The macro specialises a Qt template and so has
// to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Points)

class TestSectionEditorSlipSurface : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }
    // QTest calls this before each test function and each data row, so no document, undo step or
    // counter carries over from the row before.
    void init() { e_ = std::make_unique<fixture::Editor>(); }
    void cleanup() { e_.reset(); }

    void drawnFromTheDocument_data();
    void drawnFromTheDocument();
    void draggedPointsAreSortedWhenTheDragEnds();
    void draggedAxisGoesToTheDocument();
    void insertAndDeleteAVertex();
    void deleteObjectTakesTheWholePolyline();
    void aSelectionDeletesSomeOrAllOfItsPoints_data();
    void aSelectionDeletesSomeOrAllOfItsPoints();

private:
    PrivateSettings settings_;
    std::unique_ptr<fixture::Editor> e_;
};

void TestSectionEditorSlipSurface::drawnFromTheDocument_data() {
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("method");
    QTest::addColumn<Points>("points");
    QTest::addColumn<Points>("drawn");
    QTest::addColumn<bool>("axisDrawn");
    const int circle = tarvelo::SlipSurfaceSettings::Circle;
    const int polyline = tarvelo::SlipSurfaceSettings::Polyline;
    const Points two{{0, 10}, {10, 0}};
    QTest::newRow("polyline") << polyline << 0 << two << two << true;
    // One point makes no line, so the polyline is drawn empty, yet the axis still shows.
    QTest::newRow("polyline of one point: the axis alone") << polyline << 0 << Points{{1, 1}} << Points{} << true;
    // Both circle rows keep two points in the document: the shape hides them, not an empty list.
    QTest::newRow("circle, grid search") << circle << 0 << two << Points{} << false;
    QTest::newRow("circle, block search: its axis") << circle << 2 << two << Points{} << true;
}

void TestSectionEditorSlipSurface::drawnFromTheDocument() {
    QFETCH(int, shape);
    QFETCH(int, method);
    QFETCH(Points, points);
    QFETCH(Points, drawn);
    QFETCH(bool, axisDrawn);
    fixture::Editor &e = *e_;
    // Gives the polyline rows a trial circle to replace; without it the check for no circle could
    // pass on a canvas that had none to begin with.
    e.canvas.setCircle({-8.5, 21.5, 23.612});
    tarvelo::AnalysisSettings &analysis = e.edit().analysis;
    analysis.search.method = method;
    analysis.slipSurface.axisX = -4.0; // in the section's own coordinates, whatever the direction
    analysis.slipSurface.axisY = 30.0;
    // Running from the other side must not mirror the axis: it is still expected at (-4, 30).
    analysis.reversed = true;
    setPolyline(e, points);
    e.edit().analysis.slipSurface.shape = tarvelo::SlipSurfaceSettings::Shape(shape);
    // Read after setPolyline(), whose own redraw has already run; the single redraw below must
    // then add exactly one to each counter.
    const int fieldsBefore = e.services.inputFieldRefreshes;
    const int shownBefore = e.services.analysisShownOnCanvas;
    e->updateCanvasFromInputs();
    QCOMPARE(canvasPolyline(e), drawn);
    QCOMPARE(e.canvas.analysisShown().slipAxis.has_value(), axisDrawn);
    if (axisDrawn)
        QCOMPARE(*e.canvas.analysisShown().slipAxis, (SlopeCanvas::WorldPoint{-4.0, 30.0}));
    // The polyline takes the trial circle's place; the runs draw their part (the circle) after.
    if (shape == tarvelo::SlipSurfaceSettings::Polyline)
        QVERIFY(!e.canvas.analysisShown().circle);
    QCOMPARE(e.services.inputFieldRefreshes, fieldsBefore + 1);
    QCOMPARE(e.services.analysisShownOnCanvas, shownBefore + 1);
}

void TestSectionEditorSlipSurface::draggedPointsAreSortedWhenTheDragEnds() {
    fixture::Editor &e = *e_;
    setPolyline(e, {{0, 10}, {5, 6}, {10, 0}});
    QSignalSpy edited(e.editor.get(), &tarvelo::SectionEditor::slipSurfaceEdited);
    // Puts a result on the canvas, so that the first move can be seen to take it off.
    e.canvas.setCriticalFsLabel(1.3, QStringLiteral("M-P"));
    const int cleared = e.services.resultRowsCleared;

    // The point follows the drag as it runs, past its neighbour.
    Q_EMIT e.canvas.boundaryPointMoved(kSlipPoint, 0, 7, 8);
    // Point 0 is now at x = 7, beyond its neighbour at 5, and still holds index 0. Sorting here
    // would put the neighbour at index 0, and the next move signal of the same drag would shift
    // the wrong point.
    QCOMPARE(polyline(e), (Points{{7, 8}, {5, 6}, {10, 0}}));
    QVERIFY(!e.canvas.resultsShown().criticalFsShown);
    Q_EMIT e.canvas.boundaryDragFinished();
    QCOMPARE(polyline(e), (Points{{5, 6}, {7, 8}, {10, 0}}));
    QCOMPARE(canvasPolyline(e), polyline(e));
    QVERIFY(edited.size() >= 1);
    // Move and finish together clear the rows once, and the single undo below takes back both the
    // move and the sort.
    QCOMPARE(e.services.resultRowsCleared, cleared + 1);
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Move Point"));
    e.undoStack.undo();
    QCOMPARE(polyline(e), (Points{{0, 10}, {5, 6}, {10, 0}}));

    // An index beyond the list writes nothing.
    Q_EMIT e.canvas.boundaryPointMoved(kSlipPoint, 3, 1, 1);
    QCOMPARE(polyline(e), (Points{{0, 10}, {5, 6}, {10, 0}}));
}

void TestSectionEditorSlipSurface::draggedAxisGoesToTheDocument() {
    fixture::Editor &e = *e_;
    setPolyline(e, {{0, 10}, {10, 0}});
    QSignalSpy edited(e.editor.get(), &tarvelo::SectionEditor::slipSurfaceEdited);
    Q_EMIT e.canvas.boundaryPointMoved(kMomentAxis, 0, 3, 4);
    // Refers into the document's state, so the same name reads the axis after the drag and again
    // after the undo.
    const tarvelo::SlipSurfaceSettings &slip = e.state().analysis.slipSurface;
    QCOMPARE(std::make_pair(slip.axisX, slip.axisY), std::make_pair(3.0, 4.0));
    // The axis fields follow while the drag runs.
    QCOMPARE(edited.size(), 1);
    QVERIFY(e.services.handleMoves.empty());
    Q_EMIT e.canvas.boundaryDragFinished();
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Move Point"));
    e.undoStack.undo();
    // Nothing in the test sets (15, 30): it is the axis a new document starts with.
    QCOMPARE(std::make_pair(slip.axisX, slip.axisY), std::make_pair(15.0, 30.0));
}

void TestSectionEditorSlipSurface::insertAndDeleteAVertex() {
    fixture::Editor &e = *e_;
    setPolyline(e, {{0, 10}, {10, 0}});
    QSignalSpy edited(e.editor.get(), &tarvelo::SectionEditor::slipSurfaceEdited);
    // A marker text: if it is still there after both edits, neither wrote to the status line.
    e.statusLine.setText(QStringLiteral("before"));

    Q_EMIT e.canvas.boundaryPointInserted(kSlipPoint, 0, 5, 4);
    // Edge 0 runs from point 0 to point 1, so the new point takes index 1.
    QCOMPARE(polyline(e), (Points{{0, 10}, {5, 4}, {10, 0}}));
    QCOMPARE(canvasPolyline(e), polyline(e));
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Insert Slip Surface Point"));
    // An edge beyond the last point inserts nothing.
    Q_EMIT e.canvas.boundaryPointInserted(kSlipPoint, 3, 1, 1);
    QCOMPARE(polyline(e).size(), std::size_t(3));

    Q_EMIT e.canvas.boundaryPointDeleteRequested(kSlipPoint, 0);
    QCOMPARE(polyline(e), (Points{{5, 4}, {10, 0}}));
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Delete Slip Surface Point"));
    // One signal for the insertion and one for the deletion; the refused edge 3 sends none.
    QCOMPARE(edited.size(), 2);
    // Neither says anything.
    QCOMPARE(e.status(), QStringLiteral("before"));
    e.undoStack.undo();
    e.undoStack.undo();
    QCOMPARE(polyline(e), (Points{{0, 10}, {10, 0}}));
}

void TestSectionEditorSlipSurface::deleteObjectTakesTheWholePolyline() {
    fixture::Editor &e = *e_;
    setPolyline(e, {{0, 10}, {5, 6}, {10, 0}});
    // Point 1 is named, but Delete Object takes the surface as one object, so all three points go.
    e->onCanvasObjectDeleteRequested(kSlipPoint, 1);
    QVERIFY(polyline(e).empty());
    QVERIFY(e.canvas.analysisShown().slipPolyline.empty());
    QCOMPARE(e.status(), QStringLiteral("Slip surface deleted. Ctrl+Z undoes."));
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Delete Slip surface"));
    // Nothing left to delete.
    e->onCanvasObjectDeleteRequested(kSlipPoint, 0);
    QCOMPARE(e.status(), QStringLiteral("Nothing deletable under the cursor."));
    // One undo brings the points back, so the refused second request left no step on top.
    e.undoStack.undo();
    QCOMPARE(polyline(e).size(), std::size_t(3));
}

void TestSectionEditorSlipSurface::aSelectionDeletesSomeOrAllOfItsPoints_data() {
    QTest::addColumn<QList<int>>("picked");
    QTest::addColumn<Points>("left");
    QTest::addColumn<QString>("status");
    // Taking out index 1 first would shift the old index 3 to 2, so the deletion has to allow for
    // the shift: of (0, 10), (3, 7), (6, 4), (9, 1) exactly the first and third remain.
    QTest::newRow("two of four, with a text")
        << QList<int>{1, 3} << Points{{0, 10}, {6, 4}} << "Deleted 2 slip surface point(s), 1 text(s). Ctrl+Z undoes.";
    // With no point left, the status names the surface instead of counting points.
    QTest::newRow("all four") << QList<int>{0, 1, 2, 3} << Points{}
                              << "Deleted Slip surface, 1 text(s). Ctrl+Z undoes.";
}

void TestSectionEditorSlipSurface::aSelectionDeletesSomeOrAllOfItsPoints() {
    QFETCH(QList<int>, picked);
    QFETCH(Points, left);
    QFETCH(QString, status);
    fixture::Editor &e = *e_;
    e.edit().textAnnotations = {{1, 1, QStringLiteral("a")}};
    setPolyline(e, {{0, 10}, {3, 7}, {6, 4}, {9, 1}});
    const int cleared = e.services.resultRowsCleared;
    std::set<SlopeCanvas::ObjectKey> keys = e.canvas.selectedObjects();
    for (int index : picked)
        keys.insert({kSlipPoint, index});
    keys.insert({-7, 0});
    e.canvas.setSelectedObjects(keys);
    e->onDeleteSelection();
    QCOMPARE(polyline(e), left);
    QCOMPARE(e.status(), status);
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Delete Selection"));
    // The slip surface is an input of the analysis: its results go.
    QCOMPARE(e.services.resultRowsCleared, cleared + 1);
    e.undoStack.undo();
    QCOMPARE(polyline(e).size(), std::size_t(4));
}

QTEST_MAIN(TestSectionEditorSlipSurface)
#include "tst_sectioneditor_slipsurface.moc"
