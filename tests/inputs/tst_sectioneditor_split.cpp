// The section editor splitting regions by a line: the rebuilt and renumbered section, merged crossings and
// T-junctions, the refusals that change nothing, and undo.
#include "SectionEditorFixture.h"

#include "canvas/SlopeCanvas.h"

#include <QtTest>

#include <algorithm>
#include <memory>
#include <set>

using fixture::region;
using Line = std::vector<std::pair<double, double>>;
using Polygons = std::vector<std::vector<std::pair<double, double>>>;
// The aliases are needed here: the macro takes one argument, and the comma inside
// std::pair<double, double> would split it in two.
Q_DECLARE_METATYPE(Line)
Q_DECLARE_METATYPE(Polygons)

class TestSectionEditorSplit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }
    // A new editor for each test function and data row, so ids, undo steps and an open tool cannot
    // leak from one into the next.
    void init() { e_ = std::make_unique<fixture::Editor>(); }
    void cleanup() { e_.reset(); }

    void splittingOneOfThreeRenumbersWithThePiecesAdjacent();
    void sharedCrossingsMergeAndNeighboursTakeTJunctions();
    void regionsTheLineDoesNotCutAreCarriedOverUnchanged();
    void aLineThatStopsInsideSplitsNothingAndLeavesTheTool();
    void pointsNoRegionUsesAreKept();
    void refusalsKeepTheToolAndTheSection_data();
    void refusalsKeepTheToolAndTheSection();
    void faultyPiecesAreNamed_data();
    void faultyPiecesAreNamed();
    void aCrossedOutlineIsRefusedUnchanged();
    void clicksOnTheSameSpotAddOnePoint();
    void aPlacedDxfLineIsAppliedOnlyWhenItSplits();
    void aDxfLineIsPlacedAsTheDialogChose();

private:
    PrivateSettings settings_;
    std::unique_ptr<fixture::Editor> e_;

    // Three stacked layers with ids 4, 7 and 9, 30 m wide, and a loose point.
    void threeLayers();
    void drawLine(std::vector<std::pair<double, double>> line);
};

// The ids start at 10 and have gaps, so any renumbering shows. Neighbouring layers share corner
// ids (12 and 13, then 14 and 15), with boundaries at y = 0, 5, 10 and 12. The last three numbers
// of a region are its unit weight, c and phi.
void TestSectionEditorSplit::threeLayers() {
    fixture::Editor &e = *e_;
    fixture::load(e,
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

// Starts the tool and clicks the points but does not finish, so a test can look at the state
// before the split. Clicks drop a repeated point; a test that needs one in the line has to call
// finishSplitLine() itself.
void TestSectionEditorSplit::drawLine(std::vector<std::pair<double, double>> line) {
    (*e_)->onDrawSplitLineClicked();
    for (const auto &p : line)
        (*e_)->onCanvasPointClickedForSplitLine(p.first, p.second);
}

void TestSectionEditorSplit::splittingOneOfThreeRenumbersWithThePiecesAdjacent() {
    fixture::Editor &e = *e_;
    threeLayers();
    // Material ids and label offsets are matched to the regions by index, so a split has to
    // rebuild both lists along with the regions.
    e.edit().regionMaterialIds = {-1, 3, -2};
    e.edit().regions[1].pore_pressure_acts = false;
    e.edit().regions[1].ru = 0.25;
    e.edit().labelOffsets = {std::make_pair(1.0, 2.0), std::make_pair(3.0, 4.0), std::make_pair(5.0, 6.0)};
    // Makes the setup a step of its own; otherwise undoing the split could take the setup back
    // with it.
    e.document.pushSnapshotIfChanged(QStringLiteral("Set up"));
    const int stepsBefore = e.undoStack.index();
    e.canvas.addObjectToSelection(2, 0);

    // y = 7 lies in the middle layer alone (5 to 10), and both ends stand 1 m outside the 30 m
    // width, so the line passes right through.
    drawLine({{-1, 7}, {31, 7}});
    // Drawing leaves the selection as it was; the split itself must clear it, since the rebuilt
    // section gives indices new meanings.
    QVERIFY(!e.canvas.selectedObjects().empty());
    e->onFinishSplitLine();
    QVERIFY(e.canvas.selectedObjects().empty());

    // One of three regions became two: 3 - 1 + 2 = 4.
    QCOMPARE(e.status(), QStringLiteral("Split 1 region(s) into 4 total."));
    QVERIFY(!e->drawingSplitLine());
    QCOMPARE(e.state().regions.size(), std::size_t(4));
    for (int k = 0; k < 4; ++k)
        QCOMPARE(e.state().regions[std::size_t(k)].id, k + 1);
    // The uncut bottom layer first, numbered in order of use; the loose point is kept.
    QCOMPARE(e.state().regions[0].point_ids, (std::vector<int>{1, 2, 3, 4}));
    QCOMPARE(fixture::idAt(e, 0, 0), 1);
    QVERIFY(fixture::idAt(e, 50, 50) > 0);
    // The middle layer's two pieces stand next to each other with its soil and material.
    for (std::size_t k : {std::size_t(1), std::size_t(2)}) {
        QCOMPARE(e.state().regions[k].unit_weight, 19.0);
        QCOMPARE(e.state().regions[k].c, 8.0);
        QCOMPARE(e.state().regions[k].phi_deg, 28.0);
        QVERIFY(!e.state().regions[k].pore_pressure_acts);
        QCOMPARE(e.state().regions[k].ru, std::optional<double>(0.25));
        QCOMPARE(e.state().regionMaterialIds[k], 3);
        // The middle layer's offset (3, 4) belonged to the whole region's label, so neither piece
        // inherits it.
        QVERIFY(!e.state().labelOffsets[k]);
        // Each piece is a rectangle, one from y = 5 to 7 and one from 7 to 10, with the two new
        // crossings as shared corners.
        QCOMPARE(e.state().regions[k].point_ids.size(), std::size_t(4));
    }
    // The top layer moved from index 2 to 3, and its material and label offset must have moved
    // with it.
    QCOMPARE(e.state().regions[3].unit_weight, 17.0);
    QCOMPARE(e.state().regionMaterialIds[0], -1);
    QCOMPARE(e.state().regionMaterialIds[3], -2);
    QCOMPARE(e.state().labelOffsets[0], (std::optional<std::pair<double, double>>(std::make_pair(1.0, 2.0))));
    QCOMPARE(e.state().labelOffsets[3], (std::optional<std::pair<double, double>>(std::make_pair(5.0, 6.0))));
    QVERIFY(fixture::idAt(e, 0, 7) > 0);
    QVERIFY(fixture::idAt(e, 30, 7) > 0);
    QVERIFY(e.services.regionsTableRefreshes > 0);
    QCOMPARE(e.undoStack.index(), stepsBefore + 1);
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Split Region by Line"));

    e.undoStack.undo();
    QCOMPARE(e.state().regions.size(), std::size_t(3));
    QCOMPARE(e.state().regions[0].id, 4);
    QCOMPARE(e.state().regions[1].id, 7);
    QCOMPARE(e.state().regions[2].id, 9);
    QCOMPARE(e.state().regions[1].point_ids, (std::vector<int>{13, 12, 14, 15}));
    // Eight layer corners and the loose point; the two crossings at y = 7 are gone again.
    QCOMPARE(e.state().points.size(), std::size_t(9));
    QCOMPARE(e.state().regionMaterialIds[1], 3);
}

void TestSectionEditorSplit::sharedCrossingsMergeAndNeighboursTakeTJunctions() {
    fixture::Editor &e = *e_;
    fixture::threeColumns(e);
    // Through the first two columns, stopping inside the third.
    drawLine({{-1, 5}, {25, 5}});
    e->onFinishSplitLine();

    QCOMPARE(e.status(), QStringLiteral("Split 2 region(s) into 5 total."));
    QCOMPARE(e.state().regions.size(), std::size_t(5));
    const int shared = fixture::idAt(e, 10, 5);
    QVERIFY(shared > 0);
    // Both cut columns produce a crossing at (10, 5). Two points there would leave the pieces on
    // either side without a common corner, so exactly one may remain.
    QCOMPARE(std::count_if(e.state().points.begin(), e.state().points.end(),
                           [](const auto &p) { return std::abs(p.x - 10) < 1e-6 && std::abs(p.y - 5) < 1e-6; }),
             1L);
    // The cut columns come first, so their four pieces hold indices 0 to 3 and the uncut column
    // index 4.
    for (std::size_t k = 0; k < 4; ++k) {
        const auto &ids = e.state().regions[k].point_ids;
        QVERIFY2(std::find(ids.begin(), ids.end(), shared) != ids.end(), "every piece uses the merged crossing");
    }
    // The uncut third column takes the second column's new corner into its shared edge.
    const int junction = fixture::idAt(e, 20, 5);
    QVERIFY(junction > 0);
    const auto &third = e.state().regions[4].point_ids;
    // Four corners of its own and the junction.
    QCOMPARE(third.size(), std::size_t(5));
    const auto at = std::find(third.begin(), third.end(), junction);
    QVERIFY(at != third.end());
    // Between (20, 10) and (20, 0) in the outline's order.
    const auto idx = std::size_t(at - third.begin());
    // The shared edge closes the outline, from the last corner (20, 10) back to the first (20, 0),
    // so a neighbour may lie past the end of the list. Adding the size before subtracting 1 keeps
    // the unsigned index from wrapping below zero.
    const int before = third[(idx + third.size() - 1) % third.size()];
    const int after = third[(idx + 1) % third.size()];
    QCOMPARE(fixture::position(e, before), std::optional(std::make_pair(20.0, 10.0)));
    QCOMPARE(fixture::position(e, after), std::optional(std::make_pair(20.0, 0.0)));

    e.undoStack.undo();
    QCOMPARE(e.state().regions.size(), std::size_t(3));
    // Undo must also take the junction out of the column that was not split.
    QCOMPARE(e.state().regions[2].point_ids, (std::vector<int>{3, 4, 5, 6}));
}

void TestSectionEditorSplit::regionsTheLineDoesNotCutAreCarriedOverUnchanged() {
    fixture::Editor &e = *e_;
    fixture::threeColumns(e);
    // A region still being filled in (two corners so far) and one naming a point that is gone.
    e.edit().points.push_back({9, 40, 0});
    // Corner 4 is shared with the third column and 9 is new: two corners enclose no area, so there
    // is nothing to cut, but the region has to survive.
    e.edit().regions.push_back(region(20, {4, 9}, 21, 1, 33));
    e.edit().regions.push_back(region(21, {}, 16, 0, 20));
    e.edit().regionMaterialIds = {-1, -1, -1, 5, -2};
    // One entry for each region, so that index 3 below is the region with two corners.
    e.edit().labelOffsets.resize(5);
    e.edit().labelOffsets[3] = std::make_pair(0.5, 0.5);
    e.document.pushSnapshotIfChanged(QStringLiteral("Set up"));

    // Cuts the first column and stops 1 m inside the second, so everything from index 1 on moves
    // up by one: the region at 3 is looked for at 4.
    drawLine({{-1, 5}, {11, 5}});
    e->onFinishSplitLine();

    QCOMPARE(e.state().regions.size(), std::size_t(6));
    const auto &filling = e.state().regions[4];
    QCOMPARE(filling.point_ids.size(), std::size_t(2));
    // Compared by position, because the split renumbers the points and the ids 4 and 9 need not
    // last.
    QCOMPARE(fixture::position(e, filling.point_ids[0]), std::optional(std::make_pair(30.0, 0.0)));
    QCOMPARE(fixture::position(e, filling.point_ids[1]), std::optional(std::make_pair(40.0, 0.0)));
    QCOMPARE(filling.unit_weight, 21.0);
    QCOMPARE(e.state().regionMaterialIds[4], 5);
    QCOMPARE(e.state().labelOffsets[4], (std::optional<std::pair<double, double>>(std::make_pair(0.5, 0.5))));
    QVERIFY(e.state().regions[5].point_ids.empty());
    QCOMPARE(e.state().regionMaterialIds[5], -2);
}

void TestSectionEditorSplit::pointsNoRegionUsesAreKept() {
    fixture::Editor &e = *e_;
    threeLayers();
    // Two more points used by no region: one far off, one lying on the middle layer's top edge
    // (a loose point on an edge stays loose: it is not a T-junction of any region).
    e.edit().points.push_back({41, -20, 3});
    e.edit().points.push_back({42, 15, 10});
    e.document.pushSnapshotIfChanged(QStringLiteral("Set up"));

    drawLine({{-1, 7}, {31, 7}});
    e->onFinishSplitLine();
    QCOMPARE(e.status(), QStringLiteral("Split 1 region(s) into 4 total."));
    // Searches every region's outline for the id; an edge passing through the point without naming
    // it does not count.
    const auto isLoose = [&e](int id) {
        for (const auto &region : e.state().regions)
            if (std::find(region.point_ids.begin(), region.point_ids.end(), id) != region.point_ids.end())
                return false;
        return true;
    };
    for (const auto &[x, y] : std::vector<std::pair<double, double>>{{50, 50}, {-20, 3}, {15, 10}}) {
        // Found by position, since ids 40, 41 and 42 do not outlast the renumbering.
        const int id = fixture::idAt(e, x, y);
        QVERIFY2(id > 0, "a point no region uses survives the split");
        QVERIFY(isLoose(id));
    }
    // Every point id is still one point's.
    std::set<int> ids;
    // insert() reports false for an id already in the set, so a kept loose point that collided
    // with a renumbered corner would fail here.
    for (const auto &p : e.state().points)
        QVERIFY(ids.insert(p.id).second);

    e.undoStack.undo();
    // Eight corners and three loose points, with their old ids back.
    QCOMPARE(e.state().points.size(), std::size_t(11));
    QCOMPARE(fixture::idAt(e, -20, 3), 41);
    QCOMPARE(fixture::idAt(e, 15, 10), 42);
}

void TestSectionEditorSplit::aLineThatStopsInsideSplitsNothingAndLeavesTheTool() {
    fixture::Editor &e = *e_;
    fixture::threeColumns(e);
    const auto regionsBefore = e.state().regions.size();
    const int stepsBefore = e.undoStack.index();
    // Both ends lie within the second column (x from 10 to 20), so no edge is crossed.
    drawLine({{12, 5}, {18, 5}});
    e->onFinishSplitLine();
    QCOMPARE(e.status(), QStringLiteral("That line didn't cross any Region; nothing was split. Draw it all the "
                                        "way through the geometry."));
    // Unlike a refused split, this one ends the tool and drops its points, and it adds no undo
    // step.
    QVERIFY(!e->drawingSplitLine());
    QVERIFY(e->splitLinePoints().empty());
    QCOMPARE(e.state().regions.size(), regionsBefore);
    QCOMPARE(e.state().regions[1].point_ids, (std::vector<int>{2, 3, 6, 7}));
    QCOMPARE(e.undoStack.index(), stepsBefore);
}

void TestSectionEditorSplit::refusalsKeepTheToolAndTheSection_data() {
    QTest::addColumn<Line>("line");
    QTest::addColumn<QString>("message");
    QTest::newRow("one point") << Line{{5, 5}} << QStringLiteral("Need at least 2 points to finish a split line.");
    // The first two points coincide, so the first segment has no direction. The text after the
    // prefix is the splitting function's own message.
    QTest::newRow("zero-length first segment")
        << Line{{-1, 5}, {-1, 5}, {31, 5}}
        << QStringLiteral("Split error: split_polygon_by_line: cutLine has a zero-length segment at one end.");
}

void TestSectionEditorSplit::refusalsKeepTheToolAndTheSection() {
    QFETCH(Line, line);
    QFETCH(QString, message);
    fixture::Editor &e = *e_;
    fixture::threeColumns(e);
    const auto pointsBefore = e.state().points.size();
    // The tool must be on first, because the line is then handed over directly instead of being
    // clicked.
    e->onDrawSplitLineClicked();
    e->finishSplitLine(line); // clicks would drop the repeated point
    QCOMPARE(e.status(), message);
    QVERIFY(e->drawingSplitLine());
    // The refused line stays in the tool with its repeated point, so the drawing can go on from
    // it.
    QCOMPARE(e->splitLinePoints().size(), line.size());
    QCOMPARE(e.state().points.size(), pointsBefore);
    QCOMPARE(e.state().regions[0].point_ids, (std::vector<int>{1, 2, 7, 8}));
    e->onCancelSplitLine();
    QCOMPARE(e.status(), QStringLiteral("Split line drawing canceled."));
    QVERIFY(!e->drawingSplitLine());
}

void TestSectionEditorSplit::faultyPiecesAreNamed_data() {
    QTest::addColumn<Polygons>("pieces");
    QTest::addColumn<QString>("fault");
    // The second triangle also makes the area wrong (50 + 150 against 100), so this row fixes the
    // order too: a piece outside the model is reported before the area is compared.
    QTest::newRow("outside") << Polygons{{{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 10}, {0, 30}}}
                             << QStringLiteral("a piece of region 1 would reach (0.00, 30.00), outside the model");
    // The triangles measure 50 and 12.5 m2, together 62.5 of the square's 100, and both lie inside
    // it.
    QTest::newRow("area") << Polygons{{{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {5, 0}, {5, 5}}}
                          << QStringLiteral("the pieces of region 1 would have an area of 62.500 m2 where it has "
                                            "100.000 m2");
    // The crossed piece has a signed area of 0 and the two triangles 50 each, so the total is the
    // right 100 and the area check lets it pass. It takes the check for a simple polygon to find
    // this one.
    QTest::newRow("bow tie") << Polygons{{{0, 0}, {10, 10}, {10, 0}, {0, 10}},
                                         {{0, 0}, {10, 0}, {0, 10}},
                                         {{10, 0}, {10, 10}, {0, 10}}}
                             << QStringLiteral("a piece of region 1 would not be a simple polygon");
    // The two halves along the diagonal measure 50 each, so nothing is reported.
    QTest::newRow("sound") << Polygons{{{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 10}, {0, 10}}} << QString();
}

void TestSectionEditorSplit::faultyPiecesAreNamed() {
    QFETCH(Polygons, pieces);
    QFETCH(QString, fault);
    // The outline before the split, a square of 10 by 10; each piece below gives index 0 as its
    // source, which the messages call region 1.
    const Polygons polygons{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    std::vector<tarvelo::SectionEditor::SplitPiece> split;
    for (const auto &piece : pieces)
        split.push_back({piece, 0});
    const std::vector<std::pair<double, double>> line{{-1, -1}, {11, 11}};
    // Called directly with made-up pieces, since a working splitter would not produce these faults
    // from a plain square.
    QCOMPARE((*e_)->splitPiecesFault(polygons, split, line), fault);
}

void TestSectionEditorSplit::aCrossedOutlineIsRefusedUnchanged() {
    fixture::Editor &e = *e_;
    // An outline that crosses itself cannot be cut into sound pieces.
    fixture::load(e, {{1, 0, 0}, {2, 10, 10}, {3, 10, 0}, {4, 0, 10}}, {region(1, {1, 2, 3, 4})});
    const int stepsBefore = e.undoStack.index();
    drawLine({{-1, 2}, {11, 2}});
    e->onFinishSplitLine();
    // The outline's two 25 m2 triangles run opposite ways round and cancel to 0, so the pieces'
    // area cannot match it.
    QCOMPARE(e.status(), QStringLiteral("Not split: the pieces of region 1 would have an area of 4.000 m2 "
                                        "where it has 0.000 m2. Nothing was changed."));
    // The tool stays open with both points, as the line did cross the region and was refused, not
    // found useless.
    QVERIFY(e->drawingSplitLine());
    QCOMPARE(e->splitLinePoints().size(), std::size_t(2));
    QCOMPARE(e.state().regions.size(), std::size_t(1));
    QCOMPARE(e.state().regions[0].point_ids, (std::vector<int>{1, 2, 3, 4}));
    QCOMPARE(e.undoStack.index(), stepsBefore);
}

void TestSectionEditorSplit::clicksOnTheSameSpotAddOnePoint() {
    (*e_)->onDrawSplitLineClicked();
    (*e_)->onCanvasPointClickedForSplitLine(1, 1);
    (*e_)->onCanvasPointClickedForSplitLine(1, 1 + 1e-8);
    (*e_)->onCanvasPointClickedForSplitLine(4, 1);
    // The second click is 1e-8 m from the first and is dropped; the preview must hold the same two
    // points as the tool.
    QCOMPARE((*e_)->splitLinePoints().size(), std::size_t(2));
    QCOMPARE(e_->canvas.editingState().drawingPreview.size(), std::size_t(2));
}

void TestSectionEditorSplit::aPlacedDxfLineIsAppliedOnlyWhenItSplits() {
    fixture::Editor &e = *e_;
    fixture::threeColumns(e);
    // The file's line lies along the bottom; placed 2 m up.
    e->startDxfLinePlacement({{0, 0}, {40, 0}}, QString(), 2, 0, {-5, 2});
    e->onConfirmDxfLine();
    QVERIFY(!e->dxfLinePending());
    // Point 0 goes to (-5, 2), so the line runs from there to (35, 2) across all three columns,
    // and each becomes two.
    QCOMPARE(e.state().regions.size(), std::size_t(6));

    // One that crosses nothing cannot be confirmed.
    e->startDxfLinePlacement({{0, 0}, {40, 0}}, QString(), 2, 0, {0, 50});
    // Placed at y = 50 the line passes above the columns, so it stays pending and can still be
    // moved.
    e->onConfirmDxfLine();
    QVERIFY(e->dxfLinePending());
    QCOMPARE(e.state().regions.size(), std::size_t(6));
}

void TestSectionEditorSplit::aDxfLineIsPlacedAsTheDialogChose() {
    fixture::Editor &e = *e_;
    fixture::threeColumns(e);
    const Line line{{100, 100}, {140, 100}};
    // "At X, Y" with a reference index past the end: the last point goes to the target.
    e->startDxfLinePlacement(line, QString(), 2, 9, {35, 7});
    QVERIFY(e->dxfLinePending());
    QVERIFY(!e->dxfLineAwaitingClick());
    QCOMPARE(e->dxfLineLayer(), QStringLiteral("(no layer)"));
    // Index 9 is brought back to the last point of two, index 1.
    QCOMPARE(e->dxfLineReference(), 1);
    // The last point (140, 100) goes to (35, 7), a shift of (-105, -93), which takes (100, 100) to
    // (-5, 7).
    QCOMPARE(e->placedDxfLine(), (Line{{-5, 7}, {35, 7}}));

    // "Click it on the section": it follows the mouse and cannot be confirmed until clicked.
    e->startDxfLinePlacement(line, QStringLiteral("CUT"), 1, 0, {0, 0});
    QVERIFY(e->dxfLineAwaitingClick());
    // The canvas has to be in drawing mode for the placing click to reach the editor.
    QVERIFY(e.canvas.editingState().drawingEnabled);
    e->onConfirmDxfLine();
    QVERIFY(e->dxfLinePending());
    QCOMPARE(e.state().regions.size(), std::size_t(3));

    // "As in the file": where the file puts it.
    e->startDxfLinePlacement(line, QStringLiteral("CUT"), 0, 1, {0, 0});
    // Neither the reference index 1 nor the target (0, 0) moves the line in this mode.
    QCOMPARE(e->placedDxfLine(), line);
    QVERIFY(!e.canvas.editingState().drawingEnabled);
}

// The moc output is included below because the Q_OBJECT class is defined in this .cpp and not in a
// header.
QTEST_MAIN(TestSectionEditorSplit)
#include "tst_sectioneditor_split.moc"
