// The section editor placing a DXF split line: what the placement says and shows for where the
// line lies, placing it by a click, the mouse and the nudges, confirming it as a split and
// cancelling it.
#include "SectionEditorFixture.h"

#include "canvas/SlopeCanvas.h"

#include <QUndoStack>
#include <QtTest>

#include <memory>

using Line = std::vector<std::pair<double, double>>;
// Takes a pending DXF line through its states: waiting for a click, placed, nudged, and finally
// confirmed or cancelled. The tests call the editor's slots directly and compare the placed line,
// the canvas preview, the draw bar and the status, which must agree at each stage. The project
// itself may change only on confirming. Coordinates are chosen against three squares that init()
// loads afresh, so each expected cut count can be read off the x range. The declaration here lets
// a line travel through the data table as one column.
Q_DECLARE_METATYPE(Line)

class TestSectionEditorDxfLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }
    void init() {
        e_ = std::make_unique<fixture::Editor>();
        // Every test starts from the same three regions and eight points, which the later counts
        // of 3, 6 and 8 rely on.
        fixture::threeColumns(*e_);
    }
    void cleanup() { e_.reset(); }

    void thePlacementSaysWhatTheLineCuts_data();
    void thePlacementSaysWhatTheLineCuts();
    void aClickPlacesTheReferencePointAndTheNudgesMoveIt();
    void followingTheMouseAgainAsksForAClick();
    void aTypedNudgeThatDidNotChangeDoesNotRefresh();
    void confirmingSplitsAsOneUndoStep();
    void cancellingChangesNothing();

private:
    PrivateSettings settings_;
    std::unique_ptr<fixture::Editor> e_;
};

// Three 10 m squares side by side, ids 1, 2, 3 over x 0..30, y 0..10.
void TestSectionEditorDxfLine::thePlacementSaysWhatTheLineCuts_data() {
    QTest::addColumn<Line>("line");
    // 0 keeps the line at its own coordinates, 1 waits for a click, and 2 moves the reference
    // point to the coordinates handed over.
    QTest::addColumn<int>("placement");
    // An index into the line's points. The status calls the two ends left and right, and a point
    // between them by its number counted from 1.
    QTest::addColumn<int>("reference");
    // Counts regions crossed from border to border; one where the line starts or stops is not
    // included.
    QTest::addColumn<int>("cut");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("style");

    // Both ends lie within x 0..10, so region 1 is entered but not divided. With nothing cut, the
    // status gives no position and turns red.
    QTest::newRow("inside one region") << Line{{2, 2}, {8, 3}} << 0 << 0 << 0
                                       << "DXF line, layer CUT: cuts no region through; move it across the section; "
                                          "region 1 only entered, not cut through: stays whole"
                                       << "color: #a00;";
    // From x = -5 to 25 the line crosses 0..10 and 10..20 completely and stops inside 20..30: two
    // cuts and one region reported as only entered.
    QTest::newRow("cuts two, ends in the third")
        << Line{{-5, 5}, {25, 5}} << 0 << 0 << 2
        << "DXF line, layer CUT, left end at (-5.000, 5.000): splits 2 region(s); region 3 only entered, not cut "
           "through: stays whole"
        << "color: #069;";
    // The bend at x = 15 lies inside region 2 and does not stop the count: the line enters at x =
    // 0 and leaves at x = 30 with y between 5 and 6, so all three are cut. Reference 1 is reported
    // as "point 2".
    QTest::newRow("a middle point typed") << Line{{-5, 5}, {15, 6}, {40, 5}} << 2 << 1 << 3
                                          << "DXF line, layer CUT, point 2 at (15.000, 6.000): splits 3 region(s)"
                                          << "color: #069;";
    QTest::newRow("outside everything") << Line{{-5, 50}, {40, 50}} << 0 << 0 << 0
                                        << "DXF line, layer CUT: cuts no region through; move it across the section"
                                        << "color: #a00;";
    // The same line as in the first row, but while a click is awaited the prompt replaces the
    // verdict on what is cut, and the colour is not the red one.
    QTest::newRow("awaiting its click") << Line{{2, 2}, {8, 3}} << 1 << 1 << 0
                                        << "DXF line, layer CUT: click where its right end goes"
                                        << "color: #069;";
}

void TestSectionEditorDxfLine::thePlacementSaysWhatTheLineCuts() {
    QFETCH(Line, line);
    QFETCH(int, placement);
    QFETCH(int, reference);
    QFETCH(int, cut);
    QFETCH(QString, status);
    QFETCH(QString, style);
    fixture::Editor &e = *e_;
    // "At X, Y" puts the reference point where it already is.
    e->startDxfLinePlacement(line, QStringLiteral("CUT"), placement, reference, line[std::size_t(reference)]);
    QCOMPARE(e->dxfLineSplitCount(), cut);
    QCOMPARE(e->dxfLineStatus(), status);
    QCOMPARE(e.status(), status);
    QCOMPARE(e.statusLine.styleSheet(), style);

    // The bar state is optional; a failed QVERIFY returns from the test before the dereference
    // below.
    QVERIFY(e.services.drawBar);
    const tarvelo::DrawBarState &bar = *e.services.drawBar;
    QCOMPARE(bar.text, status);
    QCOMPARE(bar.finishText, QStringLiteral("Confirm split"));
    // Confirming needs both a cut and a placed line: the row with 2 cuts enables it, while a row
    // with 0 cuts or one awaiting its click does not.
    QCOMPARE(bar.finishEnabled, cut > 0 && placement != 1);
    QVERIFY(bar.dxfMoveShown);
    // The preview: the line, the outlines it cuts through and the reference point marked.
    QCOMPARE(e.canvas.editingState().splitLinePreview, line);
    // One highlighted outline for each region cut through, so regions only entered add none.
    QCOMPARE(int(e.canvas.editingState().splitPieces.size()), cut);
    QCOMPARE(e.canvas.editingState().splitMarker, std::optional(line[std::size_t(reference)]));
}

void TestSectionEditorDxfLine::aClickPlacesTheReferencePointAndTheNudgesMoveIt() {
    fixture::Editor &e = *e_;
    const Line line{{100, 0}, {140, 0}};
    // The line starts far to the right of the section. Reference 1 is its right end at (140, 0),
    // and the mouse and the click will carry that point.
    e->startDxfLinePlacement(line, QString(), 1, 1, {0, 0});
    QVERIFY(e->dxfLineAwaitingClick());
    QVERIFY(e.canvas.editingState().drawingEnabled);
    QCOMPARE(e->dxfLineLayer(), QStringLiteral("(no layer)"));

    // The line follows the mouse with its right end, but cannot be confirmed before the click.
    e->onCanvasMouseMovedForDxfLine(50, 5);
    QCOMPARE(e->placedDxfLine(), (Line{{10, 5}, {50, 5}}));
    // Confirming too early is ignored: the line stays pending and no region is split.
    e->onConfirmDxfLine();
    QVERIFY(e->dxfLinePending());
    QCOMPARE(e.state().regions.size(), std::size_t(3));

    // The click places it, and the canvas stops drawing; later clicks and mouse moves leave it.
    e->onCanvasPointClickedForNewRegion(35, 4);
    QVERIFY(!e->dxfLineAwaitingClick());
    QVERIFY(!e.canvas.editingState().drawingEnabled);
    QCOMPARE(e->placedDxfLine(), (Line{{-5, 4}, {35, 4}}));
    e->onCanvasPointClickedForNewRegion(0, 0);
    e->onCanvasMouseMovedForDxfLine(1, 1);
    QCOMPARE(e->placedDxfLine(), (Line{{-5, 4}, {35, 4}}));
    QCOMPARE(e.state().points.size(), std::size_t(8)); // no click made a point

    // Nudges add to the placement, and the draw bar's boxes show their sum.
    e->nudgeDxfLine(0.5, 0);
    e->nudgeDxfLine(0, -1);
    e->onDxfLineDyChanged(2.25);
    QCOMPARE(e->placedDxfLine(), (Line{{-4.5, 6.25}, {35.5, 6.25}}));
    QCOMPARE(e.services.drawBar->dxfDx, 0.5);
    QCOMPARE(e.services.drawBar->dxfDy, 2.25);
    QCOMPARE(e.services.drawBar->dxfStep, e.canvas.draftingAids().snapSpacing);
    QCOMPARE(e->dxfLineStatus(), QStringLiteral("DXF line, layer (no layer), right end at (35.500, 6.250): splits 3 "
                                                "region(s)"));
}

void TestSectionEditorDxfLine::followingTheMouseAgainAsksForAClick() {
    fixture::Editor &e = *e_;
    // The line keeps its own coordinates in placement 0; the target (0, 0) plays no part.
    e->startDxfLinePlacement({{-5, 5}, {35, 5}}, QStringLiteral("CUT"), 0, 0, {0, 0});
    e->nudgeDxfLine(1, 1);
    e->onDxfLineFollowMouse();
    QVERIFY(e->dxfLineAwaitingClick());
    QVERIFY(e.canvas.editingState().drawingEnabled);
    QCOMPARE(e->dxfLineStatus(), QStringLiteral("DXF line, layer CUT: click where its left end goes"));
    // The line spans all three squares, yet it cannot be confirmed until it is clicked into place
    // again.
    QVERIFY(!e.services.drawBar->finishEnabled);
    // The line jumps to the cursor with its reference point, and the nudge returns to 0.
    e->onCanvasMouseMovedForDxfLine(-2, 3);
    QCOMPARE(e->placedDxfLine(), (Line{{-2, 3}, {38, 3}}));
    QCOMPARE(e->dxfLineNudge(), std::make_pair(0.0, 0.0));
}

void TestSectionEditorDxfLine::aTypedNudgeThatDidNotChangeDoesNotRefresh() {
    fixture::Editor &e = *e_;
    e->startDxfLinePlacement({{-5, 5}, {35, 5}}, QStringLiteral("CUT"), 0, 0, {0, 0});
    e->onDxfLineDxChanged(0.5);
    QCOMPARE(e.canvas.editingState().splitLinePreview, (Line{{-4.5, 5}, {35.5, 5}}));
    // Emptying the preview by hand makes a refresh visible: the repeated 0.5 must leave it empty,
    // and the new value 1.5 must fill it again.
    e.canvas.clearSplitLinePreview();
    e->onDxfLineDxChanged(0.5);
    QVERIFY(e.canvas.editingState().splitLinePreview.empty());
    e->onDxfLineDxChanged(1.5);
    // The typed value counts from the placed line, not from the last nudge: -5 + 1.5 = -3.5.
    QCOMPARE(e.canvas.editingState().splitLinePreview, (Line{{-3.5, 5}, {36.5, 5}}));
}

void TestSectionEditorDxfLine::confirmingSplitsAsOneUndoStep() {
    fixture::Editor &e = *e_;
    const int steps = e.undoStack.count();
    e->startDxfLinePlacement({{-5, 4}, {35, 6}}, QStringLiteral("CUT"), 0, 0, {0, 0});
    // Returns true when a pending line was there to confirm; the same call ends other drawing by
    // points.
    QVERIFY(e->finishPolylineDrawing()); // Enter, a double click or the bar's button
    QVERIFY(!e->dxfLinePending());
    QVERIFY(!e->drawingSplitLine());
    QVERIFY(e.canvas.editingState().splitLinePreview.empty());
    // The line runs past both sides of the section, so each of the three squares becomes two
    // regions.
    QCOMPARE(e.state().regions.size(), std::size_t(6));
    // Three regions are split but one step is added, so the single undo below restores them all.
    QCOMPARE(e.undoStack.count(), steps + 1);
    QCOMPARE(e.undoStack.text(e.undoStack.count() - 1), QStringLiteral("Split Region by Line"));
    // The bar state is still there after a confirm, but without the boxes for moving a line.
    QVERIFY(e.services.drawBar && !e.services.drawBar->dxfMoveShown);
    e.undoStack.undo();
    QCOMPARE(e.state().regions.size(), std::size_t(3));
}

void TestSectionEditorDxfLine::cancellingChangesNothing() {
    fixture::Editor &e = *e_;
    // The whole project is compared as text, which catches changes that counts of regions or
    // points would miss.
    const std::string before = e.document.projectToJsonString();
    const int steps = e.undoStack.count();
    // Placement 1, so that Escape has to end the canvas's drawing mode as well as drop the line.
    e->startDxfLinePlacement({{-5, 4}, {35, 6}}, QStringLiteral("CUT"), 1, 0, {0, 0});
    e->onEscapePressed(); // the bar's Cancel (Esc)
    QVERIFY(!e->dxfLinePending());
    QVERIFY(!e->dxfLineAwaitingClick());
    QVERIFY(e->dxfLinePoints().empty());
    QVERIFY(!e.canvas.editingState().drawingEnabled);
    QVERIFY(e.canvas.editingState().splitLinePreview.empty());
    QCOMPARE(e.status(), QStringLiteral("Split by DXF line cancelled; nothing was changed."));
    QCOMPARE(e.statusLine.styleSheet(), QStringLiteral("color: #666;"));
    QVERIFY(!e.services.drawBarShown());
    QCOMPARE(e.document.projectToJsonString(), before);
    QCOMPARE(e.undoStack.count(), steps);

    // Starting another tool cancels a pending line as well.
    e->startDxfLinePlacement({{-5, 4}, {35, 6}}, QStringLiteral("CUT"), 0, 0, {0, 0});
    e->onDrawSplitLineClicked();
    QVERIFY(!e->dxfLinePending());
    // The new tool must be running afterwards: cancelling the old line may not stop the one that
    // replaced it.
    QVERIFY(e->drawingSplitLine());
}

// As the class sits in a .cpp file, its moc output is included below, after the full declaration.
QTEST_MAIN(TestSectionEditorDxfLine)
#include "tst_sectioneditor_dxfline.moc"
