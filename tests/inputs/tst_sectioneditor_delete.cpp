// The section editor deleting points, regions and objects: the three-corner refusal, Delete Object on the analysis
// setup, the order of a selection's deletion, and undo.
#include "SectionEditorFixture.h"

#include "canvas/SlopeCanvas.h"

#include <QTableWidget>
#include <QtTest>

#include <memory>

using fixture::region;

// Drives point, region and selection deletion through the slots the canvas and the Delete key
// would call, then reads the result back from the project state, the status line and the undo
// stack. Each test loads a small geometry into a fresh editor. Points are loaded with ids, while
// regions, corners, loose points and texts are addressed by zero-based position, and the expected
// values depend on keeping the two apart. Refused deletions are checked to leave both the state
// and the undo index as they were.
class TestSectionEditorDelete : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes Qt Test skip every test function of the class.
    void initTestCase() { QVERIFY(settings_.isValid()); }
    // Qt Test calls this before each test function and each data row, so no selection, status text
    // or undo step carries over.
    void init() { e_ = std::make_unique<fixture::Editor>(); }
    void cleanup() { e_.reset(); }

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
    PrivateSettings settings_;
    // A pointer, because init() builds a new editor for every run and cleanup() destroys it.
    std::unique_ptr<fixture::Editor> e_;

    // A square (region 1: points 1, 2, 3, 4) and a triangle (region 2: 2, 5, 3) on its right.
    void squareAndTriangle();
};

// Points 2 and 3 are shared; 1 and 4 belong to the square alone and 5 to the triangle alone. The
// deletion tests rely on this split.
void TestSectionEditorDelete::squareAndTriangle() {
    fixture::load(*e_, {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}, {5, 20, 5}},
                  {region(1, {1, 2, 3, 4}), region(2, {2, 5, 3})});
}

void TestSectionEditorDelete::aTrianglesCornerIsRefused() {
    fixture::Editor &e = *e_;
    squareAndTriangle();
    const int stepsBefore = e.undoStack.index();
    // The arguments are region index and corner position, not ids: region index 1 holds {2, 5, 3},
    // and position 1 in it is point 5. The status counts regions from 1, hence "Region 2".
    e->onCanvasRegionPointDeleteRequested(1, 1); // point 5, the triangle's own corner
    QCOMPARE(e.status(), QStringLiteral("Region 2 would keep only 2 points; delete the region first."));
    QCOMPARE(e.state().points.size(), std::size_t(5));
    QCOMPARE(e.state().regions[1].point_ids, (std::vector<int>{2, 5, 3}));
    QCOMPARE(e.undoStack.index(), stepsBefore);
    // The second argument lists region indexes that are going away too. With none, the square
    // would keep 4 - 2 = 2 corners and the triangle 1; only the first broken region is reported.
    QCOMPARE(e->pointsDeleteProblem(std::vector<int>{2, 3}, {}),
             QStringLiteral("Region 1 would keep only 2 points; delete the region first."));
    // Region index 1 is exempt here, so just the square counts: 4 - 3 = 1, which also checks the
    // singular "point".
    QCOMPARE(e->pointsDeleteProblem(std::vector<int>{2, 3, 4}, {1}),
             QStringLiteral("Region 1 would keep only 1 point; delete the region first."));
    // With both regions going away there is nothing left to break, and an empty string means no
    // objection.
    QCOMPARE(e->pointsDeleteProblem(std::vector<int>{2, 3}, {0, 1}), QString());
}

void TestSectionEditorDelete::aSquaresCornerLeavesEveryRegionThatUsesIt() {
    fixture::Editor &e = *e_;
    // Two squares sharing the edge 2-3; the right one also has point 6.
    fixture::load(e, {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}, {5, 20, 0}, {6, 20, 10}},
                  {region(1, {1, 2, 3, 4}), region(2, {2, 5, 6, 3})});
    const int refreshesBefore = e.services.pointsTableRefreshes;
    // Each square drops from four corners to three, the smallest count that is still accepted.
    QVERIFY(e->deletePoints({2}));
    QCOMPARE(e.status(), QStringLiteral("Deleted point 2 (Region 1, Region 2). Ctrl+Z undoes."));
    QCOMPARE(e.state().regions[0].point_ids, (std::vector<int>{1, 3, 4}));
    QCOMPARE(e.state().regions[1].point_ids, (std::vector<int>{5, 6, 3}));
    QVERIFY(!fixture::position(e, 2));
    QCOMPARE(e.state().points.size(), std::size_t(5));
    // Compared with "greater than", so the test does not fix how many refreshes one deletion
    // makes.
    QVERIFY(e.services.pointsTableRefreshes > refreshesBefore);
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Delete Point"));

    e.undoStack.undo();
    QCOMPARE(e.state().regions[0].point_ids, (std::vector<int>{1, 2, 3, 4}));
    QCOMPARE(e.state().regions[1].point_ids, (std::vector<int>{2, 5, 6, 3}));
    QCOMPARE(fixture::position(e, 2), std::optional(std::make_pair(10.0, 0.0)));
}

// Negative kinds stand for things other than regions; a kind of zero or more is a region index, as
// the next test uses it.
void TestSectionEditorDelete::deleteObjectRefusesTheAnalysisSetup_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("ground line") << -1;
    QTest::newRow("search grid") << -2;
    QTest::newRow("depth range") << -3;
    QTest::newRow("axis origin") << -10;
    QTest::newRow("moment axis") << -15;
    QTest::newRow("block grid") << -16;
}

void TestSectionEditorDelete::deleteObjectRefusesTheAnalysisSetup() {
    QFETCH(int, kind);
    fixture::Editor &e = *e_;
    squareAndTriangle();
    const int stepsBefore = e.undoStack.index();
    // The refusal depends on the kind alone in these rows; the index stays 0 throughout.
    e->onCanvasObjectDeleteRequested(kind, 0);
    QCOMPARE(e.status(),
             QStringLiteral("That's part of the analysis setup (ground line, search area, depth range or axis), not a "
                            "deletable object. Use its own panel on the left to change it."));
    QCOMPARE(e.statusLine.styleSheet(), QStringLiteral("color: #a00;"));
    QCOMPARE(e.state().points.size(), std::size_t(5));
    QCOMPARE(e.state().regions.size(), std::size_t(2));
    QCOMPARE(e.undoStack.index(), stepsBefore);
}

void TestSectionEditorDelete::deleteObjectTakesARegionWithItsOwnPoints() {
    fixture::Editor &e = *e_;
    squareAndTriangle();
    // Both lists run parallel to the regions, so deleting region index 0 must also drop entry 0 of
    // each: {4, -2} becomes {-2}.
    e.edit().regionMaterialIds = {4, -2};
    e.edit().labelOffsets = {std::make_pair(1.0, 1.0), std::nullopt};
    // Records the direct edits as a step of their own, so that the undo below has a state with
    // these values to return to.
    e.document.pushSnapshotIfChanged(QStringLiteral("Set up"));

    // The square has two corners of its own (1 and 4).
    e->onCanvasObjectDeleteRequested(0, 0);
    QCOMPARE(e.status(), QStringLiteral("Region 1 deleted, with 2 point(s) no other region used. Ctrl+Z undoes."));
    QCOMPARE(e.state().regions.size(), std::size_t(1));
    QCOMPARE(e.state().regionMaterialIds, (std::vector<int>{-2}));
    QCOMPARE(e.state().labelOffsets.size(), std::size_t(1));
    QVERIFY(!fixture::position(e, 1));
    QVERIFY(!fixture::position(e, 4));
    // Point 2 stays because the triangle still uses it, although the deleted square used it as
    // well.
    QVERIFY(fixture::position(e, 2));
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Delete Region 1"));

    e.undoStack.undo();
    QCOMPARE(e.state().regions.size(), std::size_t(2));
    QCOMPARE(e.state().regionMaterialIds, (std::vector<int>{4, -2}));
    QCOMPARE(e.state().points.size(), std::size_t(5));

    // Every corner of the triangle but point 5 is shared: a region of only shared corners.
    fixture::load(e, {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}}, {region(1, {1, 2, 3, 4}), region(2, {1, 2, 3})});
    // All three corners also belong to the square, so no point goes and the status leaves out the
    // point count.
    e->onCanvasObjectDeleteRequested(1, 0);
    QCOMPARE(e.status(), QStringLiteral("Region 2 deleted. Ctrl+Z undoes."));

    // Kind -13 gets the general message and not the analysis setup one. Kind 7 reads as a region
    // index past the end, since one region is left, and must be turned down in the same way.
    e->onCanvasObjectDeleteRequested(-13, 0);
    QCOMPARE(e.status(), QStringLiteral("Nothing deletable under the cursor."));
    e->onCanvasObjectDeleteRequested(7, 0);
    QCOMPARE(e.status(), QStringLiteral("Nothing deletable under the cursor."));
}

void TestSectionEditorDelete::aSelectionDeletesCornersThenRegionsThenLoosePoints() {
    fixture::Editor &e = *e_;
    // Region 1, a square, wholly selected; region 2, a pentagon sharing the square's edge 2-3,
    // loses its own corner 6.
    fixture::load(e, {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}, {5, 20, 0}, {6, 25, 5}, {7, 20, 10}},
                  {region(1, {1, 2, 3, 4}), region(2, {2, 5, 6, 7, 3})});
    e.canvas.addObjectToSelection(0, 0);
    std::set<SlopeCanvas::ObjectKey> picked = e.canvas.selectedObjects();
    // Adds corner position 2 of region index 1, which is point 6 in {2, 5, 6, 7, 3}.
    picked.insert({1, 2});
    e.canvas.setSelectedObjects(picked);
    e->onDeleteSelection();

    // The key {1, 2} holds a region index, so corners have to go before regions: with region 1
    // removed first, the pentagon would move to index 0 and the key would miss it. The 2 points
    // are 1 and 4; 2 and 3 stay with the pentagon.
    QCOMPARE(e.status(), QStringLiteral("Deleted point 6 (Region 2), Region 1, 2 point(s). Ctrl+Z undoes."));
    QCOMPARE(e.state().regions.size(), std::size_t(1));
    QCOMPARE(e.state().regions[0].point_ids, (std::vector<int>{2, 5, 7, 3}));
    QCOMPARE(e.state().points.size(), std::size_t(4)); // 1, 4 and 6 went
    // Keys are positions, so any kept after the deletion could name other objects.
    QVERIFY(e.canvas.selectedObjects().empty());
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Delete Selection"));

    // One undo brings back the corner, the region and the loose points together.
    e.undoStack.undo();
    QCOMPARE(e.state().regions.size(), std::size_t(2));
    QCOMPARE(e.state().regions[1].point_ids, (std::vector<int>{2, 5, 6, 7, 3}));
    QCOMPARE(e.state().points.size(), std::size_t(7));
}

void TestSectionEditorDelete::aSelectionThatWouldBreakARegionChangesNothing() {
    fixture::Editor &e = *e_;
    squareAndTriangle();
    e.canvas.setSelectedObjects({{1, 1}, {0, 0}}); // the triangle's point 5 and the square's point 1
    const int stepsBefore = e.undoStack.index();
    e->onDeleteSelection();
    // Losing point 1 would leave the square three corners, which is allowed, but the triangle's
    // refusal stops the whole selection, so point 1 stays too.
    QCOMPARE(e.status(), QStringLiteral("Region 2 would keep only 2 points; delete the region first."));
    // The selection survives a refusal, so the user can change it and try again.
    QCOMPARE(e.canvas.selectedObjects().size(), std::size_t(2));
    QCOMPARE(e.state().points.size(), std::size_t(5));
    QCOMPARE(e.undoStack.index(), stepsBefore);
}

void TestSectionEditorDelete::looseAndAnnotationKeysOfASelection() {
    fixture::Editor &e = *e_;
    // Points 1, 2, 3 where only 2 is loose: loose point 0 is point 2.
    fixture::load(e, {{1, 0, 0}, {2, 5, 5}, {3, 10, 0}, {4, 10, 10}}, {region(1, {1, 3, 4})});
    // Loose points are counted among those no region uses, and the result is a position in the
    // points list: loose 0 is id 2 at position 1. There is no second loose point, hence -1.
    QCOMPARE(e->geomIndexOfLoosePoint(0), 1);
    QCOMPARE(e->geomIndexOfLoosePoint(1), -1);
    e.edit().textAnnotations = {{1, 1, QStringLiteral("a")}, {2, 2, QStringLiteral("b")}, {3, 3, QStringLiteral("c")}};
    e.document.pushSnapshotIfChanged(QStringLiteral("Set up"));

    // Kind -7 addresses texts by position. Taking out "a" at 0 moves "c" from 2 to 1, so the
    // deletion must allow for the shift; "b" surviving shows that it does.
    e.canvas.setSelectedObjects({{-7, 0}, {-7, 2}});
    e->onDeleteSelection();
    QCOMPARE(e.status(), QStringLiteral("Deleted 2 text(s). Ctrl+Z undoes."));
    QCOMPARE(e.state().textAnnotations.size(), std::size_t(1));
    QCOMPARE(e.state().textAnnotations[0].text, QStringLiteral("b"));

    // Position 0 is now "b". A single text has its own wording, without a count or the undo hint.
    e.canvas.setSelectedObjects({{-7, 0}});
    e->onDeleteSelection();
    QCOMPARE(e.status(), QStringLiteral("Text annotation deleted."));
    QVERIFY(e.state().textAnnotations.empty());

    // Kind -4 takes the loose index, so 0 means point 2 and not the first point of the list.
    e.canvas.setSelectedObjects({{-4, 0}});
    e->onDeleteSelection();
    QCOMPARE(e.status(), QStringLiteral("Point deleted."));
    QVERIFY(!fixture::position(e, 2));

    e.canvas.setSelectedObjects({{-12, 0}, {-13, 1}});
    e->onDeleteSelection();
    QCOMPARE(e.status(), QStringLiteral("Nothing deletable is selected."));
}

void TestSectionEditorDelete::deleteWithNothingSelectedTakesTheRegionsTableRow() {
    fixture::Editor &e = *e_;
    squareAndTriangle();
    e->onDeleteSelection();
    QCOMPARE(e.status(), QStringLiteral("Nothing selected: click a point or a region first, or press Ctrl+A."));
    // Stands in for the selected rows of the regions table, which are consulted when the canvas
    // selection is empty. Row 1 is region 2, whose only unshared corner is point 5.
    e.services.regionRows = {1};
    e->onDeleteSelection();
    QCOMPARE(e.status(), QStringLiteral("Region 2 deleted, with 1 point(s) no other region used. Ctrl+Z undoes."));
    QCOMPARE(e.state().regions.size(), std::size_t(1));
    QVERIFY(!fixture::position(e, 5));
}

// The class is declared in a .cpp file, so the moc output has to be included after it for the
// Q_OBJECT code to be built.
QTEST_MAIN(TestSectionEditorDelete)
#include "tst_sectioneditor_delete.moc"
