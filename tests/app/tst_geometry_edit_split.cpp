// Splitting regions by a line: the rebuilt and renumbered section, merged crossings and
// T-junctions, the refusals that change nothing, and undo.
#include "WindowTestCase.h"
#include "tst_geometry_edit_fixture.h"

#include "canvas/SlopeCanvas.h"

#include <QTableWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

using fixture::region;
using Line = std::vector<std::pair<double, double>>;
using Polygons = std::vector<std::vector<std::pair<double, double>>>;
// Cuts sections with a drawn or a placed line and checks the rebuilt document: ids, shared
// corners, properties carried to the pieces and the undo step. The drawn path starts the tool,
// adds points one click at a time and then finishes, and it can end in three ways. A split is
// stored and recorded, a line that crosses nothing closes the tool without a change, and a refusal
// keeps both the tool and the line. A placed DXF line has its own state and its own confirm call,
// which stays in placement when nothing can be split. The two aliases are registered as metatypes
// because the data-driven cases pass them as table columns.
Q_DECLARE_METATYPE(Line)
Q_DECLARE_METATYPE(Polygons)

class TestGeometryEditSplit : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void splittingOneOfThreeRenumbersWithThePiecesAdjacent();
    void sharedCrossingsMergeAndNeighboursTakeTJunctions();
    void regionsTheLineDoesNotCutAreCarriedOverUnchanged();
    void aLineThatStopsInsideSplitsNothingAndLeavesTheTool();
    void refusalsKeepTheToolAndTheSection_data();
    void refusalsKeepTheToolAndTheSection();
    void faultyPiecesAreNamed_data();
    void faultyPiecesAreNamed();
    void aCrossedOutlineIsRefusedUnchanged();
    void clicksOnTheSameSpotAddOnePoint();
    void aPlacedDxfLineIsAppliedOnlyWhenItSplits();
    void aDxfLineIsPlacedAsTheDialogChose();

private:
    // Three stacked layers with ids 4, 7 and 9, 30 m wide, and a loose point.
    void threeLayers();
    // Starts the tool and clicks the points, but does not finish, so a caller can look at the
    // state while the line is still open.
    void drawLine(std::vector<std::pair<double, double>> line);
};

void TestGeometryEditSplit::threeLayers() {
    MainWindow &w = *window_;
    // Region ids 4, 7, 9 and point ids from 10 up are deliberately not 1, 2, 3, so renumbering is
    // visible. The layers lie at y 0 to 5, 5 to 10 and 10 to 12, and neighbours share two corners.
    // The three numbers after the corners are unit weight, cohesion and friction angle.
    fixture::load(w,
                  {{10, 0, 0},
                   {11, 30, 0},
                   {12, 30, 5},
                   {13, 0, 5},
                   {14, 30, 10},
                   {15, 0, 10},
                   {16, 30, 12},
                   {17, 0, 12},
                   {40, 50, 50}},
                  {region(4, {10, 11, 12, 13}, 20, 5, 30), region(7, {13, 12, 14, 15}, 19, 8, 28),
                   region(9, {15, 14, 16, 17}, 17, 2, 22)});
}

void TestGeometryEditSplit::drawLine(std::vector<std::pair<double, double>> line) {
    // The click handler adds to the line of the running tool, so the tool has to be started first.
    window_->onDrawSplitLineClicked();
    for (const auto &p : line)
        window_->onCanvasPointClickedForSplitLine(p.first, p.second);
}

void TestGeometryEditSplit::splittingOneOfThreeRenumbersWithThePiecesAdjacent() {
    MainWindow &w = *window_;
    threeLayers();
    w.document()->edit().regionMaterialIds = {-1, 3, -2};
    // These values are set on the middle layer only, so finding them on both pieces shows that
    // they were copied from the region that was cut.
    w.document()->edit().regions[1].pore_pressure_acts = false;
    w.document()->edit().regions[1].ru = 0.25;
    w.document()->edit().labelOffsets = {std::make_pair(1.0, 2.0), std::make_pair(3.0, 4.0), std::make_pair(5.0, 6.0)};
    // Makes the edited section the state that the undo at the end returns to.
    w.document()->pushSnapshotIfChanged(QStringLiteral("Set up"));
    const int stepsBefore = w.undoStack->index();
    // Selects the top layer at position 2. After the split that position holds a piece of the
    // middle layer, so a kept selection would point at the wrong region.
    w.canvas->addObjectToSelection(2, 0);

    // At y = 7 only the middle layer is met, and the line runs 1 m past the edges at x = 0 and x =
    // 30 so that it crosses both.
    drawLine({{-1, 7}, {31, 7}});
    QVERIFY(!w.canvas->selectedKeys.empty());
    w.onFinishSplitLine();
    QVERIFY(w.canvas->selectedKeys.empty());

    // One region becomes two pieces: 3 - 1 + 2 = 4.
    QCOMPARE(fixture::status(w), QStringLiteral("Split 1 region(s) into 4 total."));
    QVERIFY(!w.drawingSplitLine);
    QCOMPARE(w.document()->state().regions.size(), std::size_t(4));
    for (int k = 0; k < 4; ++k)
        QCOMPARE(w.document()->state().regions[std::size_t(k)].id, k + 1);
    // The uncut bottom layer first, numbered in order of use; the loose point is gone.
    QCOMPARE(w.document()->state().regions[0].point_ids, (std::vector<int>{1, 2, 3, 4}));
    // Points are renumbered as the outlines first use them, so old point 10 at (0, 0) becomes 1.
    // The loose point at (50, 50) is in no outline, gets no number and is dropped; idAt answers -1
    // for it.
    QCOMPARE(fixture::idAt(w, 0, 0), 1);
    QCOMPARE(fixture::idAt(w, 50, 50), -1);
    // The middle layer's two pieces stand next to each other with its soil and material.
    for (std::size_t k : {std::size_t(1), std::size_t(2)}) {
        QCOMPARE(w.document()->state().regions[k].unit_weight, 19.0);
        QCOMPARE(w.document()->state().regions[k].c, 8.0);
        QCOMPARE(w.document()->state().regions[k].phi_deg, 28.0);
        QVERIFY(!w.document()->state().regions[k].pore_pressure_acts);
        QCOMPARE(w.document()->state().regions[k].ru, std::optional<double>(0.25));
        QCOMPARE(w.document()->state().regionMaterialIds[k], 3);
        // The middle layer had an offset of (3, 4), but its pieces start without one, while the
        // uncut layers keep theirs.
        QVERIFY(!w.document()->state().labelOffsets[k]);
        // Each piece has two old corners and the two new crossings at y = 7.
        QCOMPARE(w.document()->state().regions[k].point_ids.size(), std::size_t(4));
    }
    // The top layer moved from position 2 to 3, and its material and label offset must have moved
    // with it.
    QCOMPARE(w.document()->state().regions[3].unit_weight, 17.0);
    QCOMPARE(w.document()->state().regionMaterialIds[0], -1);
    QCOMPARE(w.document()->state().regionMaterialIds[3], -2);
    QCOMPARE(w.document()->state().labelOffsets[0],
             (std::optional<std::pair<double, double>>(std::make_pair(1.0, 2.0))));
    QCOMPARE(w.document()->state().labelOffsets[3],
             (std::optional<std::pair<double, double>>(std::make_pair(5.0, 6.0))));
    QVERIFY(fixture::idAt(w, 0, 7) > 0);
    QVERIFY(fixture::idAt(w, 30, 7) > 0);
    QCOMPARE(w.geometryPage()->regionsTable()->rowCount(), 4);
    // Exactly one step, although regions, points, materials and offsets all changed.
    QCOMPARE(w.undoStack->index(), stepsBefore + 1);
    QCOMPARE(w.undoStack->undoText(), QStringLiteral("Split Region by Line"));

    w.undoStack->undo();
    // Undo brings back the old ids too, not just the shapes, and the loose point returns as the
    // ninth point.
    QCOMPARE(w.document()->state().regions.size(), std::size_t(3));
    QCOMPARE(w.document()->state().regions[0].id, 4);
    QCOMPARE(w.document()->state().regions[1].id, 7);
    QCOMPARE(w.document()->state().regions[2].id, 9);
    QCOMPARE(w.document()->state().regions[1].point_ids, (std::vector<int>{13, 12, 14, 15}));
    QCOMPARE(w.document()->state().points.size(), std::size_t(9));
    QCOMPARE(w.document()->state().regionMaterialIds[1], 3);
}

void TestGeometryEditSplit::sharedCrossingsMergeAndNeighboursTakeTJunctions() {
    MainWindow &w = *window_;
    fixture::threeColumns(w);
    // Through the first two columns, stopping inside the third.
    drawLine({{-1, 5}, {25, 5}});
    // The line enters the third column at x = 20 and ends at x = 25 without leaving it, so that
    // column is not cut. Two columns give four pieces, and with the third that makes five regions.
    w.onFinishSplitLine();

    QCOMPARE(fixture::status(w), QStringLiteral("Split 2 region(s) into 5 total."));
    QCOMPARE(w.document()->state().regions.size(), std::size_t(5));
    // Both cut columns produce a crossing at (10, 5) on their common edge. They must become one
    // point, or the pieces would no longer share a corner there.
    const int shared = fixture::idAt(w, 10, 5);
    QVERIFY(shared > 0);
    // Counts with a wider tolerance than idAt uses, so that a near duplicate of the crossing would
    // be counted as well.
    QCOMPARE(std::count_if(w.document()->state().points.begin(), w.document()->state().points.end(),
                           [](const auto &p) { return std::abs(p.x - 10) < 1e-6 && std::abs(p.y - 5) < 1e-6; }),
             1L);
    for (std::size_t k = 0; k < 4; ++k) {
        const auto &ids = w.document()->state().regions[k].point_ids;
        QVERIFY2(std::find(ids.begin(), ids.end(), shared) != ids.end(), "every piece uses the merged crossing");
    }
    // The uncut third column takes the second column's new corner into its shared edge.
    const int junction = fixture::idAt(w, 20, 5);
    // Without this corner the edge of the third column would run straight past a corner of its
    // neighbours, and the two sides would no longer match point for point.
    QVERIFY(junction > 0);
    const auto &third = w.document()->state().regions[4].point_ids;
    // The four old corners plus the junction.
    QCOMPARE(third.size(), std::size_t(5));
    const auto at = std::find(third.begin(), third.end(), junction);
    QVERIFY(at != third.end());
    // Between (20, 10) and (20, 0) in the outline's order.
    const auto idx = std::size_t(at - third.begin());
    // The outline is closed, so neighbours are found modulo its size. The size is added before 1
    // is taken off because the index is unsigned and would wrap around at position 0.
    const int before = third[(idx + third.size() - 1) % third.size()];
    const int after = third[(idx + 1) % third.size()];
    QCOMPARE(fixture::position(w, before), std::optional(std::make_pair(20.0, 10.0)));
    QCOMPARE(fixture::position(w, after), std::optional(std::make_pair(20.0, 0.0)));

    w.undoStack->undo();
    QCOMPARE(w.document()->state().regions.size(), std::size_t(3));
    // The added junction belongs to the same step and disappears with it.
    QCOMPARE(w.document()->state().regions[2].point_ids, (std::vector<int>{3, 4, 5, 6}));
}

void TestGeometryEditSplit::regionsTheLineDoesNotCutAreCarriedOverUnchanged() {
    MainWindow &w = *window_;
    fixture::threeColumns(w);
    // A region still being filled in (two corners so far) and one naming a point that is gone.
    w.document()->edit().points.push_back({9, 40, 0});
    // Corners 4 and 9 lie at (30, 0) and (40, 0): two points enclose no area, so there is nothing
    // to cut.
    w.document()->edit().regions.push_back(region(20, {4, 9}, 21, 1, 33));
    // The corner list of this region is empty, and the rebuild must pass it through without
    // touching a first corner.
    w.document()->edit().regions.push_back(region(21, {}, 16, 0, 20));
    w.document()->edit().regionMaterialIds = {-1, -1, -1, 5, -2};
    // Keeps the offsets as long as the five regions; the entries that resize adds are empty.
    w.document()->edit().labelOffsets.resize(5);
    w.document()->edit().labelOffsets[3] = std::make_pair(0.5, 0.5);
    w.document()->pushSnapshotIfChanged(QStringLiteral("Set up"));

    // Only the first column is crossed from side to side, as the line ends at x = 11 just inside
    // the second. The five regions become six, and those after the first move up by one.
    drawLine({{-1, 5}, {11, 5}});
    w.onFinishSplitLine();

    QCOMPARE(w.document()->state().regions.size(), std::size_t(6));
    const auto &filling = w.document()->state().regions[4];
    QCOMPARE(filling.point_ids.size(), std::size_t(2));
    // Compared by position and not by id, because the rebuild gives the points new numbers.
    QCOMPARE(fixture::position(w, filling.point_ids[0]), std::optional(std::make_pair(30.0, 0.0)));
    QCOMPARE(fixture::position(w, filling.point_ids[1]), std::optional(std::make_pair(40.0, 0.0)));
    QCOMPARE(filling.unit_weight, 21.0);
    QCOMPARE(w.document()->state().regionMaterialIds[4], 5);
    QCOMPARE(w.document()->state().labelOffsets[4],
             (std::optional<std::pair<double, double>>(std::make_pair(0.5, 0.5))));
    // The empty region is neither dropped nor filled, and its material follows it to position 5.
    QVERIFY(w.document()->state().regions[5].point_ids.empty());
    QCOMPARE(w.document()->state().regionMaterialIds[5], -2);
}

void TestGeometryEditSplit::aLineThatStopsInsideSplitsNothingAndLeavesTheTool() {
    MainWindow &w = *window_;
    fixture::threeColumns(w);
    const auto regionsBefore = w.document()->state().regions.size();
    const int stepsBefore = w.undoStack->index();
    // Both ends lie inside the second column, which spans x 10 to 20, so no edge is met at all.
    drawLine({{12, 5}, {18, 5}});
    w.onFinishSplitLine();
    QCOMPARE(fixture::status(w), QStringLiteral("That line didn't cross any Region; nothing was split. Draw it all the "
                                                "way through the geometry."));
    // Unlike a refusal, a line that misses everything ends the drawing and discards its points.
    QVERIFY(!w.drawingSplitLine);
    QVERIFY(w.splitLinePoints.empty());
    QCOMPARE(w.document()->state().regions.size(), regionsBefore);
    QCOMPARE(w.document()->state().regions[1].point_ids, (std::vector<int>{2, 3, 6, 7}));
    QCOMPARE(w.undoStack->index(), stepsBefore);
}

void TestGeometryEditSplit::refusalsKeepTheToolAndTheSection_data() {
    // The column names and their order must match the QFETCH calls and the values streamed into
    // each row.
    QTest::addColumn<Line>("line");
    QTest::addColumn<QString>("message");
    QTest::newRow("one point") << Line{{5, 5}} << QStringLiteral("Need at least 2 points to finish a split line.");
    QTest::newRow("zero-length first segment")
        << Line{{-1, 5}, {-1, 5}, {31, 5}}
        << QStringLiteral("Split error: split_polygon_by_line: cutLine has a zero-length segment at one end.");
}

void TestGeometryEditSplit::refusalsKeepTheToolAndTheSection() {
    QFETCH(Line, line);
    QFETCH(QString, message);
    MainWindow &w = *window_;
    fixture::threeColumns(w);
    const auto pointsBefore = w.document()->state().points.size();
    // Starts the tool first, because the line is then replaced directly and finishing needs a
    // drawing in progress.
    w.onDrawSplitLineClicked();
    w.splitLinePoints = line; // clicks would drop the repeated point
    w.onFinishSplitLine();
    QCOMPARE(fixture::status(w), message);
    // The tool stays on with every point it had, so the line can still be changed, finished again
    // or cancelled.
    QVERIFY(w.drawingSplitLine);
    QCOMPARE(w.splitLinePoints.size(), line.size());
    QCOMPARE(w.document()->state().points.size(), pointsBefore);
    QCOMPARE(w.document()->state().regions[0].point_ids, (std::vector<int>{1, 2, 7, 8}));
    // Cancelling has to work after a refused finish as well.
    w.onCancelSplitLine();
    QCOMPARE(fixture::status(w), QStringLiteral("Split line drawing canceled."));
    QVERIFY(!w.drawingSplitLine);
}

void TestGeometryEditSplit::faultyPiecesAreNamed_data() {
    QTest::addColumn<Polygons>("pieces");
    QTest::addColumn<QString>("fault");
    // The second triangle reaches y = 30 while the model ends at y = 10. The areas, 50 + 150 m2,
    // are wrong as well, so this row also shows that leaving the model is reported ahead of a
    // wrong area.
    QTest::newRow("outside") << Polygons{{{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 10}, {0, 30}}}
                             << QStringLiteral("a piece of region 1 would reach (0.00, 30.00), outside the model");
    // The triangles measure 50 and 12.5 m2, which together do not fill the square's 100 m2.
    QTest::newRow("area") << Polygons{{{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {5, 0}, {5, 5}}}
                          << QStringLiteral("the pieces of region 1 would have an area of 62.500 m2 where it has "
                                            "100.000 m2");
    // The two loops of the bow tie cancel to a signed area of 0, and the other pieces add 50 + 50.
    // The total is the right 100 m2, so only the check for a simple polygon can find this fault.
    QTest::newRow("bow tie") << Polygons{{{0, 0}, {10, 10}, {10, 0}, {0, 10}},
                                         {{0, 0}, {10, 0}, {0, 10}},
                                         {{10, 0}, {10, 10}, {0, 10}}}
                             << QStringLiteral("a piece of region 1 would not be a simple polygon");
    // Two halves of 50 m2 that meet along the diagonal; an empty text means no fault.
    QTest::newRow("sound") << Polygons{{{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 10}, {0, 10}}} << QString();
}

void TestGeometryEditSplit::faultyPiecesAreNamed() {
    QFETCH(Polygons, pieces);
    QFETCH(QString, fault);
    const Polygons polygons{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    std::vector<MainWindow::SplitPiece> split;
    for (const auto &piece : pieces)
        split.push_back({piece, 0});
    const std::vector<std::pair<double, double>> line{{-1, -1}, {11, 11}};
    // Called directly with prepared pieces, since an ordinary cut of a square would not produce
    // the faulty ones.
    QCOMPARE(window_->splitPiecesFault(polygons, split, line), fault);
}

void TestGeometryEditSplit::aCrossedOutlineIsRefusedUnchanged() {
    MainWindow &w = *window_;
    // An outline that crosses itself cannot be cut into sound pieces.
    fixture::load(w, {{1, 0, 0}, {2, 10, 10}, {3, 10, 0}, {4, 0, 10}}, {region(1, {1, 2, 3, 4})});
    const int stepsBefore = w.undoStack->index();
    // The outline crosses itself at (5, 5), and its two loops of 25 m2 run in opposite directions,
    // so its signed area is 0. Below y = 2 the cut leaves two triangles of 2 m2 each, which
    // accounts for the 4.000 in the message.
    drawLine({{-1, 2}, {11, 2}});
    w.onFinishSplitLine();
    QCOMPARE(fixture::status(w), QStringLiteral("Not split: the pieces of region 1 would have an area of 4.000 m2 "
                                                "where it has 0.000 m2. Nothing was changed."));
    // A fault found in the pieces counts as a refusal: the tool and both points of the line
    // remain.
    QVERIFY(w.drawingSplitLine);
    QCOMPARE(w.splitLinePoints.size(), std::size_t(2));
    QCOMPARE(w.document()->state().regions.size(), std::size_t(1));
    QCOMPARE(w.document()->state().regions[0].point_ids, (std::vector<int>{1, 2, 3, 4}));
    QCOMPARE(w.undoStack->index(), stepsBefore);
}

void TestGeometryEditSplit::clicksOnTheSameSpotAddOnePoint() {
    window_->onDrawSplitLineClicked();
    window_->onCanvasPointClickedForSplitLine(1, 1);
    // This click is only 1e-8 m from the one before and is dropped; kept, it would give the line a
    // segment of almost no length.
    window_->onCanvasPointClickedForSplitLine(1, 1 + 1e-8);
    window_->onCanvasPointClickedForSplitLine(4, 1);
    QCOMPARE(window_->splitLinePoints.size(), std::size_t(2));
    // The preview on the canvas must show the same points as the stored line.
    QCOMPARE(window_->canvas->drawingPreview.size(), std::size_t(2));
}

void TestGeometryEditSplit::aPlacedDxfLineIsAppliedOnlyWhenItSplits() {
    MainWindow &w = *window_;
    fixture::threeColumns(w);
    // The placement state is set by hand here, in place of choosing a file and a position in the
    // dialog.
    w.placingDxfLine = true;
    w.dxfLinePoints = {{0, 0}, {40, 0}};
    // The offset turns the line into (-5, 2) to (35, 2), which passes all three columns from x = 0
    // to 30, so three regions become six.
    w.dxfLineOffset = {-5, 2}; // the file's line lies along the bottom; placed 2 m up
    w.onConfirmDxfLine();
    QVERIFY(!w.placingDxfLine);
    QCOMPARE(w.document()->state().regions.size(), std::size_t(6));

    // One that crosses nothing cannot be confirmed.
    w.placingDxfLine = true;
    // Now the line lies at y = 50, far above the section's top at y = 10. Confirming changes
    // nothing and placement goes on, so another position can be tried.
    w.dxfLineOffset = {0, 50};
    w.onConfirmDxfLine();
    QVERIFY(w.placingDxfLine);
    QCOMPARE(w.document()->state().regions.size(), std::size_t(6));
}

void TestGeometryEditSplit::aDxfLineIsPlacedAsTheDialogChose() {
    MainWindow &w = *window_;
    fixture::threeColumns(w);
    const Line line{{100, 100}, {140, 100}};
    // "At X, Y" with a reference index past the end: the last point goes to the target.
    w.startDxfLinePlacement(line, QString(), 2, 9, {35, 7});
    QVERIFY(w.placingDxfLine);
    QVERIFY(!w.dxfLineFollowsMouse);
    QCOMPARE(w.dxfLineName, QStringLiteral("(no layer)"));
    // Index 9 is brought back to 1, the last of the two points.
    QCOMPARE(w.dxfLineReference, 1);
    // The last point (140, 100) goes to (35, 7), a shift of (-105, -93), and the same shift takes
    // (100, 100) to (-5, 7).
    QCOMPARE(w.placedDxfLine(), (Line{{-5, 7}, {35, 7}}));

    // "Click it on the section": it follows the mouse and cannot be confirmed until clicked.
    w.startDxfLinePlacement(line, QStringLiteral("CUT"), 1, 0, {0, 0});
    // A new call replaces the placement still in progress; none of its earlier settings may
    // remain.
    QVERIFY(w.dxfLineFollowsMouse);
    QVERIFY(w.canvas->drawingEnabled);
    // No spot has been clicked yet, so the line has no final position to be cut at and the section
    // keeps its three regions.
    w.onConfirmDxfLine();
    QVERIFY(w.placingDxfLine);
    QCOMPARE(w.document()->state().regions.size(), std::size_t(3));

    // "As in the file": where the file puts it.
    w.startDxfLinePlacement(line, QStringLiteral("CUT"), 0, 1, {0, 0});
    // In this mode the reference index and the target are not used: the target (0, 0) does not
    // move the line.
    QCOMPARE(w.placedDxfLine(), line);
    // The click mode before it had enabled drawing on the canvas, so this also checks that it is
    // switched off again.
    QVERIFY(!w.canvas->drawingEnabled);
}

QTEST_MAIN(TestGeometryEditSplit)
#include "moc_WindowTestCase.cpp"
#include "tst_geometry_edit_split.moc"
