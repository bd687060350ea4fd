// Deleting points, regions and objects: the three-corner refusal, Delete Object on the analysis
// setup, the order of a selection's deletion, and undo.
#include "WindowTestCase.h"
#include "tst_geometry_edit_fixture.h"

#include "canvas/SlopeCanvas.h"

#include <QTableWidget>
#include <QtTest>

#include <memory>

using fixture::region;

// Drives the main window's delete handlers directly, as a canvas click, a table button or the
// delete command would, then reads back the status text, the document's points and regions and the
// undo stack. Each case first puts in a section through the fixture, which records it as an undo
// state, so an undo after the edit must return exactly that section. Canvas objects are named by a
// pair: a kind and an index. A kind of zero or more is a region's position in the list and the
// index is a corner within its outline; negative kinds stand for other objects. Positions count
// from 0 while ids and status texts count from 1, so region position 1 is reported as Region 2.
class TestGeometryEditDelete : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void aTrianglesCornerIsRefused();
    void aSquaresCornerLeavesEveryRegionThatUsesIt();
    void deleteObjectRefusesTheAnalysisSetup_data();
    void deleteObjectRefusesTheAnalysisSetup();
    void deleteObjectTakesARegionWithItsOwnPoints();
    void aSelectionDeletesCornersThenRegionsThenLoosePoints();
    void aSelectionThatWouldBreakARegionChangesNothing();
    void looseAndAnnotationKeysOfASelection();
    void deleteWithNothingSelectedTakesTheRegionsTableRow();

private:
    // A square (region 1: points 1, 2, 3, 4) and a triangle (region 2: 2, 5, 3) on its right.
    void squareAndTriangle();
};

void TestGeometryEditDelete::squareAndTriangle() {
    // Points 2 and 3 belong to both outlines, while 1 and 4 are the square's alone and 5 the
    // triangle's alone. The cases below rely on this split between shared and own corners.
    fixture::load(*window_, {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}, {5, 20, 5}},
                  {region(1, {1, 2, 3, 4}), region(2, {2, 5, 3})});
}

void TestGeometryEditDelete::aTrianglesCornerIsRefused() {
    MainWindow &w = *window_;
    squareAndTriangle();
    // The index is compared again at the end: a refused edit must not leave an empty step on the
    // undo stack.
    const int stepsBefore = w.undoStack->index();
    w.onCanvasRegionPointDeleteRequested(1, 1); // point 5, the triangle's own corner
    QCOMPARE(fixture::status(w), QStringLiteral("Region 2 would keep only 2 points; delete the region first."));
    QCOMPARE(w.document()->state().points.size(), std::size_t(5));
    QCOMPARE(w.document()->state().regions[1].point_ids, (std::vector<int>{2, 5, 3}));
    QCOMPARE(w.undoStack->index(), stepsBefore);
    // The first list holds point ids, the second the positions of regions that are going away too
    // and so need no check. Without 2 and 3 the square keeps 1 and 4, and the triangle keeps only
    // 5; both fail, and the earlier region is the one named.
    QCOMPARE(w.pointsDeleteProblem(std::vector<int>{2, 3}, {}),
             QStringLiteral("Region 1 would keep only 2 points; delete the region first."));
    // The triangle is excused here, so only the square counts: it keeps point 1 alone, which also
    // checks the singular "1 point".
    QCOMPARE(w.pointsDeleteProblem(std::vector<int>{2, 3, 4}, {1}),
             QStringLiteral("Region 1 would keep only 1 point; delete the region first."));
    // With both regions going there is no outline left to break, and an empty string means no
    // problem.
    QCOMPARE(w.pointsDeleteProblem(std::vector<int>{2, 3}, {0, 1}), QString());
}

void TestGeometryEditDelete::aSquaresCornerLeavesEveryRegionThatUsesIt() {
    MainWindow &w = *window_;
    // Two squares sharing the edge 2-3; the right one also has point 6.
    fixture::load(w, {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}, {5, 20, 0}, {6, 20, 10}},
                  {region(1, {1, 2, 3, 4}), region(2, {2, 5, 6, 3})});
    // Table rows follow the order of the document's points, so row 1 is the point with id 2.
    w.geometryPage()->pointsTable()->selectRow(1); // point 2
    w.geometryPage()->onDeletePoint();
    QCOMPARE(fixture::status(w), QStringLiteral("Deleted point 2 (Region 1, Region 2). Ctrl+Z undoes."));
    // Both outlines have four corners and may lose one, as three still make a polygon. The
    // remaining corners must keep their order: {2, 5, 6, 3} becomes {5, 6, 3}.
    QCOMPARE(w.document()->state().regions[0].point_ids, (std::vector<int>{1, 3, 4}));
    QCOMPARE(w.document()->state().regions[1].point_ids, (std::vector<int>{5, 6, 3}));
    QVERIFY(!fixture::position(w, 2));
    QCOMPARE(w.geometryPage()->pointsTable()->rowCount(), 5);
    QCOMPARE(w.undoStack->undoText(), QStringLiteral("Delete Point"));

    w.undoStack->undo();
    // One undo puts the point back and also returns it to its old place in both outlines, not at
    // their ends.
    QCOMPARE(w.document()->state().regions[0].point_ids, (std::vector<int>{1, 2, 3, 4}));
    QCOMPARE(w.document()->state().regions[1].point_ids, (std::vector<int>{2, 5, 6, 3}));
    QCOMPARE(fixture::position(w, 2), std::optional(std::make_pair(10.0, 0.0)));

    // The handler works on the selected row, so the selection is cleared to reach the branch that
    // has none.
    w.geometryPage()->pointsTable()->clearSelection();
    w.geometryPage()->onDeletePoint();
    QCOMPARE(fixture::status(w), QStringLiteral("Select a point row to delete first."));
}

void TestGeometryEditDelete::deleteObjectRefusesTheAnalysisSetup_data() {
    // Each row is a negative kind that the canvas can report but that belongs to the analysis
    // setup; all of them must get the same answer.
    QTest::addColumn<int>("kind");
    QTest::newRow("ground line") << -1;
    QTest::newRow("search grid") << -2;
    QTest::newRow("depth range") << -3;
    QTest::newRow("axis origin") << -10;
    QTest::newRow("moment axis") << -15;
    QTest::newRow("block grid") << -16;
}

void TestGeometryEditDelete::deleteObjectRefusesTheAnalysisSetup() {
    QFETCH(int, kind);
    MainWindow &w = *window_;
    squareAndTriangle();
    const int stepsBefore = w.undoStack->index();
    w.onCanvasObjectDeleteRequested(kind, 0);
    QCOMPARE(fixture::status(w),
             QStringLiteral("That's part of the analysis setup (ground line, search area, depth range or axis), not a "
                            "deletable object. Use its own panel on the left to change it."));
    // The refusal is shown in red, so it has to go through the window's error styling and not only
    // set the text.
    QCOMPARE(w.statusLine->styleSheet(), QStringLiteral("color: #a00;"));
    QCOMPARE(w.document()->state().points.size(), std::size_t(5));
    QCOMPARE(w.document()->state().regions.size(), std::size_t(2));
    QCOMPARE(w.undoStack->index(), stepsBefore);
}

void TestGeometryEditDelete::deleteObjectTakesARegionWithItsOwnPoints() {
    MainWindow &w = *window_;
    squareAndTriangle();
    // Material ids and label offsets are lists parallel to the regions. The two entries differ, so
    // dropping the wrong one would show: after region 1 goes, -2 must be what remains.
    w.document()->edit().regionMaterialIds = {4, -2};
    w.document()->edit().labelOffsets = {std::make_pair(1.0, 1.0), std::nullopt};
    // Recorded as its own state; otherwise the undo below would go back past these values to the
    // plain section.
    w.document()->pushSnapshotIfChanged(QStringLiteral("Set up"));

    // The square has two corners of its own (1 and 4).
    w.onCanvasObjectDeleteRequested(0, 0);
    // Points 1 and 4 go with the square. Points 2 and 3 stay because the triangle still uses them,
    // which leaves three of the five points.
    QCOMPARE(fixture::status(w),
             QStringLiteral("Region 1 deleted, with 2 point(s) no other region used. Ctrl+Z undoes."));
    QCOMPARE(w.document()->state().regions.size(), std::size_t(1));
    QCOMPARE(w.document()->state().regionMaterialIds, (std::vector<int>{-2}));
    QCOMPARE(w.document()->state().labelOffsets.size(), std::size_t(1));
    QVERIFY(!fixture::position(w, 1));
    QVERIFY(!fixture::position(w, 4));
    QVERIFY(fixture::position(w, 2));
    QCOMPARE(w.undoStack->undoText(), QStringLiteral("Delete Region 1"));

    w.undoStack->undo();
    QCOMPARE(w.document()->state().regions.size(), std::size_t(2));
    // Undo must restore the parallel lists together with the regions, or materials would slip to
    // the wrong region.
    QCOMPARE(w.document()->state().regionMaterialIds, (std::vector<int>{4, -2}));
    QCOMPARE(w.document()->state().points.size(), std::size_t(5));

    // Every corner of the triangle but point 5 is shared: a region of only shared corners.
    fixture::load(w, {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}}, {region(1, {1, 2, 3, 4}), region(2, {1, 2, 3})});
    // No point goes with this region, so the message leaves out the part about points.
    w.onCanvasObjectDeleteRequested(1, 0);
    QCOMPARE(fixture::status(w), QStringLiteral("Region 2 deleted. Ctrl+Z undoes."));

    // Neither key names something that can be deleted: -13 is a kind outside both the deletable
    // ones and the analysis setup, and 7 is past the last region. The handler must check the range
    // before it indexes the list.
    w.onCanvasObjectDeleteRequested(-13, 0);
    QCOMPARE(fixture::status(w), QStringLiteral("Nothing deletable under the cursor."));
    w.onCanvasObjectDeleteRequested(7, 0);
    QCOMPARE(fixture::status(w), QStringLiteral("Nothing deletable under the cursor."));
}

void TestGeometryEditDelete::aSelectionDeletesCornersThenRegionsThenLoosePoints() {
    MainWindow &w = *window_;
    // Region 1, a square, wholly selected; region 2, a pentagon sharing the square's edge 2-3,
    // loses its own corner 6.
    fixture::load(w, {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}, {5, 20, 0}, {6, 25, 5}, {7, 20, 10}},
                  {region(1, {1, 2, 3, 4}), region(2, {2, 5, 6, 7, 3})});
    w.canvas->addObjectToSelection(0, 0);
    // Key {1, 2} is the third corner of {2, 5, 6, 7, 3}, which is point 6.
    w.canvas->selectedKeys.insert({1, 2});
    w.onDeleteSelection();

    // The text gives the order of the work: the single corner first, then the whole region, then
    // the points nothing uses any more. Those are 1 and 4; points 2 and 3 survive because the
    // pentagon still needs them.
    QCOMPARE(fixture::status(w), QStringLiteral("Deleted point 6 (Region 2), Region 1, 2 point(s). Ctrl+Z undoes."));
    QCOMPARE(w.document()->state().regions.size(), std::size_t(1));
    QCOMPARE(w.document()->state().regions[0].point_ids, (std::vector<int>{2, 5, 7, 3}));
    QCOMPARE(w.document()->state().points.size(), std::size_t(4)); // 1, 4 and 6 went
    // Keys hold positions, and after a deletion the same position may name another object, so the
    // selection must be emptied.
    QVERIFY(w.canvas->selectedKeys.empty());
    QCOMPARE(w.undoStack->undoText(), QStringLiteral("Delete Selection"));

    // The three kinds of deletion form a single step, so one undo brings all seven points and both
    // regions back.
    w.undoStack->undo();
    QCOMPARE(w.document()->state().regions.size(), std::size_t(2));
    QCOMPARE(w.document()->state().regions[1].point_ids, (std::vector<int>{2, 5, 6, 7, 3}));
    QCOMPARE(w.document()->state().points.size(), std::size_t(7));
}

void TestGeometryEditDelete::aSelectionThatWouldBreakARegionChangesNothing() {
    MainWindow &w = *window_;
    squareAndTriangle();
    // The square could lose point 1 and keep three corners, but the triangle cannot lose point 5.
    // The whole selection is checked before anything is removed, so the permitted half is not
    // carried out either.
    w.canvas->selectedKeys = {{1, 1}, {0, 0}}; // the triangle's point 5 and the square's point 1
    const int stepsBefore = w.undoStack->index();
    w.onDeleteSelection();
    QCOMPARE(fixture::status(w), QStringLiteral("Region 2 would keep only 2 points; delete the region first."));
    // After a refusal the selection stays, since the positions in it are still valid.
    QCOMPARE(w.canvas->selectedKeys.size(), std::size_t(2));
    QCOMPARE(w.document()->state().points.size(), std::size_t(5));
    QCOMPARE(w.undoStack->index(), stepsBefore);
}

void TestGeometryEditDelete::looseAndAnnotationKeysOfASelection() {
    MainWindow &w = *window_;
    // Points 1, 2, 3 where only 2 is loose: loose point 0 is point 2.
    fixture::load(w, {{1, 0, 0}, {2, 5, 5}, {3, 10, 0}, {4, 10, 10}}, {region(1, {1, 3, 4})});
    // Loose points are counted separately from the full list: loose index 0 maps to position 1,
    // where point 2 stands. There is no second loose point, so index 1 gives -1.
    QCOMPARE(w.geomIndexOfLoosePoint(0), 1);
    QCOMPARE(w.geomIndexOfLoosePoint(1), -1);
    w.document()->edit().textAnnotations = {
        {1, 1, QStringLiteral("a")}, {2, 2, QStringLiteral("b")}, {3, 3, QStringLiteral("c")}};
    w.document()->pushSnapshotIfChanged(QStringLiteral("Set up"));

    // Texts 0 and 2 go and "b" must remain. Removing 0 first would move "c" to position 1 and
    // leave key 2 past the end, so the order of removal matters.
    w.canvas->selectedKeys = {{-7, 0}, {-7, 2}};
    w.onDeleteSelection();
    QCOMPARE(fixture::status(w), QStringLiteral("Deleted 2 text(s). Ctrl+Z undoes."));
    QCOMPARE(w.document()->state().textAnnotations.size(), std::size_t(1));
    QCOMPARE(w.document()->state().textAnnotations[0].text, QStringLiteral("b"));

    w.canvas->selectedKeys = {{-7, 0}};
    w.onDeleteSelection();
    // A single selected text gets the message for one object, not the counted form.
    QCOMPARE(fixture::status(w), QStringLiteral("Text annotation deleted."));
    QVERIFY(w.document()->state().textAnnotations.empty());

    // Loose index 0 has to be translated to point 2; used directly as a position it would hit
    // point 1, a corner of the region.
    w.canvas->selectedKeys = {{-4, 0}};
    w.onDeleteSelection();
    QCOMPARE(fixture::status(w), QStringLiteral("Point deleted."));
    QVERIFY(!fixture::position(w, 2));

    w.canvas->selectedKeys = {{-12, 0}, {-13, 1}};
    w.onDeleteSelection();
    QCOMPARE(fixture::status(w), QStringLiteral("Nothing deletable is selected."));
}

void TestGeometryEditDelete::deleteWithNothingSelectedTakesTheRegionsTableRow() {
    MainWindow &w = *window_;
    squareAndTriangle();
    // Neither the canvas nor the regions table has a selection yet, so only the hint appears.
    w.onDeleteSelection();
    QCOMPARE(fixture::status(w), QStringLiteral("Nothing selected: click a point or a region first, or press Ctrl+A."));
    // With the canvas selection still empty, the table's row decides. Row 1 is the triangle, and
    // point 5 is the only corner it does not share.
    w.geometryPage()->regionsTable()->selectRow(1);
    w.onDeleteSelection();
    QCOMPARE(fixture::status(w),
             QStringLiteral("Region 2 deleted, with 1 point(s) no other region used. Ctrl+Z undoes."));
    QCOMPARE(w.document()->state().regions.size(), std::size_t(1));
    QVERIFY(!fixture::position(w, 5));
}

// The .moc include below is needed because a class with Q_OBJECT is declared in this .cpp file and
// not in a header.
QTEST_MAIN(TestGeometryEditDelete)
#include "moc_WindowTestCase.cpp"
#include "tst_geometry_edit_delete.moc"
