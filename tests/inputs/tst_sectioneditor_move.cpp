// The section editor moving points and regions: dragged positions reach the document, the move
// check refuses new crossings and overlaps of whole regions only, handles of the analysis setup go
// to their own inputs, and Move / Offset applies a typed offset through the same path with one
// undo step.
#include "SectionEditorFixture.h"

#include "canvas/SlopeCanvas.h"
#include "engine/polygon.h"
#include "inputs/GeometryEditShared.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using fixture::region;

class TestSectionEditorMove : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }
    void init() { e_ = std::make_unique<fixture::Editor>(); }
    void cleanup() { e_.reset(); }

    void aSharedCornerMovesInBothRegions();
    void theDropBuildsTheSceneOnlyForRecordsTheLastMoveDidNotDraw();
    void moveCheckOfWholeRegions_data();
    void moveCheckOfWholeRegions();
    void aSquareExactlyOnAnotherOverlaps();
    void theCanvasMoveCheckUndoesARefusedMove();
    void draggingAWholeRegionOnTheCanvas();
    void analysisHandlesGoToTheirInputs();
    void textsAndArrowsFollowTheirDrag();
    void insertingAVertexChangesOnlyThatRegion();
    void moveOffsetRefusesAnOverlapAndMovesByAnOffset();
    void moveOffsetWithNothingPicked();

private:
    PrivateSettings settings_;
    std::unique_ptr<fixture::Editor> e_;
};

void TestSectionEditorMove::aSharedCornerMovesInBothRegions() {
    fixture::Editor &e = *e_;
    fixture::threeColumns(e);
    // Corner 1 of region 0 is point 2, shared with region 1.
    e->onCanvasRegionPointMoved(0, 1, 11, 0.5);
    e->onCanvasBoundaryDragFinished();
    QCOMPARE(fixture::position(e, 2), std::optional(std::make_pair(11.0, 0.5)));
    QCOMPARE(e.canvas.scene().regionOutlines[1][0], (SlopeCanvas::WorldPoint{11.0, 0.5}));
    QCOMPARE(e.status(), QStringLiteral("Point moved."));
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Move Point"));
    e.undoStack.undo();
    QCOMPARE(fixture::position(e, 2), std::optional(std::make_pair(10.0, 0.0)));
}

// A drag's moves draw the section as they go; the drop builds the scene again only when the records moved on since
// the last move drew them: a water table put back in order at the drop, or an edit from elsewhere on the way.
void TestSectionEditorMove::theDropBuildsTheSceneOnlyForRecordsTheLastMoveDidNotDraw() {
    fixture::Editor &e = *e_;
    fixture::threeColumns(e);
    // A scene no build gives for these records, in place of the one the last move built.
    const SlopeCanvas::Scene stale;
    e->onCanvasRegionPointMoved(0, 1, 11, 0.5);
    QCOMPARE(e.canvas.scene().regionOutlines[1][0], (SlopeCanvas::WorldPoint{11.0, 0.5}));
    e.canvas.setScene(stale);
    e->onCanvasBoundaryDragFinished();
    QVERIFY(e.canvas.scene().regionOutlines.empty());
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Move Point"));

    // The water table set from its page on the way, which draws nothing itself.
    e->onCanvasRegionPointMoved(0, 1, 12, 0.5);
    e.canvas.setScene(stale);
    e.edit().water.waterTablePoints = {{0, 12}, {5, 10}, {10, 8}};
    e.edit().water.mode = tarvelo::PorePressureMode::WaterTable;
    e.document.notifyChanged(tarvelo::ProjectDocument::Water);
    e->onCanvasBoundaryDragFinished();
    QCOMPARE(e.canvas.scene().regionOutlines.size(), std::size_t(3));
    QCOMPARE(e.canvas.scene().regionOutlines[1][0], (SlopeCanvas::WorldPoint{12.0, 0.5}));
    QVERIFY(e.canvas.scene().waterTable && e.canvas.scene().waterTable->size() == 3);

    // A water table point and a corner moved together, the water table dragged out of order.
    e->onCanvasRegionPointMoved(geometry_edit::kWaterTablePoint, 0, 7, 11);
    e->onCanvasRegionPointMoved(0, 1, 13, 0.5);
    e.canvas.setScene(stale);
    e->onCanvasBoundaryDragFinished();
    QCOMPARE(e.canvas.scene().regionOutlines.size(), std::size_t(3));
    QCOMPARE(e.canvas.scene().regionOutlines[1][0], (SlopeCanvas::WorldPoint{13.0, 0.5}));
    QVERIFY(e.canvas.scene().waterTable && e.canvas.scene().waterTable->size() == 3);
    QCOMPARE(e.canvas.scene().waterTable->front().first, 5.0);
}

using Moves = std::map<int, QPointF>;
Q_DECLARE_METATYPE(Moves)

void TestSectionEditorMove::moveCheckOfWholeRegions_data() {
    QTest::addColumn<std::vector<int>>("selectedRegions");
    QTest::addColumn<Moves>("after");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("note");
    // Region 0 is the left column (points 1, 2, 7, 8); region 1 shares 2 and 7.
    // 15 m right: the middle column, stretched, is folded under it.
    const Moves leftBy15{{1, {15, 0}}, {2, {25, 0}}, {7, {25, 10}}, {8, {15, 10}}};
    QTest::newRow("onto the neighbour") << std::vector<int>{0} << leftBy15
                                        << QStringLiteral("Not moved: Region 1 and Region 2 would overlap.")
                                        << QString();
    const Moves leftByHalf{{1, {0.5, 0}}, {2, {10.5, 0}}, {7, {10.5, 10}}, {8, {0.5, 10}}};
    QTest::newRow("stretching the neighbour")
        << std::vector<int>{0} << leftByHalf << QString() << QStringLiteral("Region 2");
    // Moving the middle column down: both neighbours stretch, nothing overlaps.
    const Moves middleDown{{2, {10, -1}}, {3, {20, -1}}, {6, {20, 9}}, {7, {10, 9}}};
    QTest::newRow("two neighbours") << std::vector<int>{1} << middleDown << QString()
                                    << QStringLiteral("Region 1, Region 3");
    // A single corner dragged across its region is not checked.
    const Moves cornerAcross{{8, {20, -5}}};
    QTest::newRow("not whole") << std::vector<int>{} << cornerAcross << QString() << QString();
    // Swapping two corners of a wholly selected region makes it cross itself.
    const Moves twisted{{1, {10, 0}}, {2, {0, 0}}, {7, {10, 10}}, {8, {0, 10}}};
    QTest::newRow("crossing itself") << std::vector<int>{0} << twisted
                                     << QStringLiteral("Not moved: Region 1 would cross itself.") << QString();
}

void TestSectionEditorMove::moveCheckOfWholeRegions() {
    QFETCH(std::vector<int>, selectedRegions);
    QFETCH(Moves, after);
    QFETCH(QString, problem);
    QFETCH(QString, note);
    fixture::Editor &e = *e_;
    fixture::threeColumns(e);
    for (int r : selectedRegions)
        e.canvas.addObjectToSelection(r, 0);
    if (selectedRegions.empty())
        e.canvas.setSelectedObjects({{0, 3}});
    const auto result = e->checkRegionMove({}, after);
    QCOMPARE(result.first, problem);
    QCOMPARE(result.second, note);
}

void TestSectionEditorMove::aSquareExactlyOnAnotherOverlaps() {
    using slope_stability::any_point_strictly_inside;
    const std::vector<std::pair<double, double>> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<std::pair<double, double>> same{{10, 10}, {0, 10}, {0, 0}, {10, 0}};
    const std::vector<std::pair<double, double>> beside{{10, 0}, {20, 0}, {20, 10}, {10, 10}};
    QVERIFY(any_point_strictly_inside(square, same));
    QVERIFY(!any_point_strictly_inside(square, beside));
    QVERIFY(!any_point_strictly_inside(square, {}));

    // Through the editor: a square moved exactly onto another that shares none of its points.
    fixture::Editor &e = *e_;
    fixture::load(e, {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}, {5, 20, 0}, {6, 30, 0}, {7, 30, 10}, {8, 20, 10}},
                  {region(1, {1, 2, 3, 4}), region(2, {5, 6, 7, 8})});
    e.canvas.addObjectToSelection(0, 0);
    const auto result = e->checkRegionMove({}, {{1, {20, 0}}, {2, {30, 0}}, {3, {30, 10}}, {4, {20, 10}}});
    QCOMPARE(result.first, QStringLiteral("Not moved: Region 1 and Region 2 would overlap."));
}

void TestSectionEditorMove::theCanvasMoveCheckUndoesARefusedMove() {
    fixture::Editor &e = *e_;
    fixture::threeColumns(e);
    e.canvas.addObjectToSelection(0, 0);
    std::map<SlopeCanvas::ObjectKey, QPointF> starts;
    for (int corner = 0; corner < 4; ++corner)
        starts[{0, corner}] = *e.canvas.pointWorldPos(0, corner);
    // The drag has already carried the left column 15 m into the others.
    for (auto &point : e.edit().points)
        if (point.id == 1 || point.id == 2 || point.id == 7 || point.id == 8)
            point.x += 15;
    QVERIFY(e->checkRegionMove(starts));
    QVERIFY(e->moveRefused());

    // Two regions that already overlapped may move on.
    fixture::load(e, {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}, {5, 5, 0}, {6, 15, 0}, {7, 15, 10}, {8, 5, 10}},
                  {region(1, {1, 2, 3, 4}), region(2, {5, 6, 7, 8})});
    e.canvas.clearSelection();
    e.canvas.addObjectToSelection(0, 0);
    starts.clear();
    for (int corner = 0; corner < 4; ++corner)
        starts[{0, corner}] = *e.canvas.pointWorldPos(0, corner);
    for (auto &point : e.edit().points)
        if (point.id <= 4)
            point.x += 1;
    QVERIFY(!e->checkRegionMove(starts));
    QCOMPARE(e->moveCheckText(), QString());
}

void TestSectionEditorMove::draggingAWholeRegionOnTheCanvas() {
    fixture::Editor &e = *e_;
    e.canvas.resize(1200, 800);
    e.canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e.canvas));
    fixture::threeColumns(e);
    e.canvas.setSnapEnabled(true, 1.0); // as the window starts it: drags land on whole metres
    e.canvas.zoomToExtent();
    e.canvas.setObjectSelectionMode(true);
    // Pressed on the left column's top-left corner (its bottom-left one is the axis origin).
    const auto drag = [&e](double dx) {
        const QPoint from = e.canvas.worldToScreen(0, 10).toPoint();
        const QPoint to = e.canvas.worldToScreen(dx, 10).toPoint();
        QTest::mousePress(&e.canvas, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), e.canvas.mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&e.canvas, &move);
        QTest::mouseRelease(&e.canvas, Qt::LeftButton, {}, to);
    };
    const int stepsBefore = e.undoStack.index();

    // Into the others: put back, refused, no step.
    drag(15);
    QCOMPARE(e.status(), QStringLiteral("Not moved: Region 1 and Region 2 would overlap."));
    QCOMPARE(fixture::position(e, 1), std::optional(std::make_pair(0.0, 0.0)));
    QCOMPARE(fixture::position(e, 2), std::optional(std::make_pair(10.0, 0.0)));
    QCOMPARE(e.canvas.scene().regionOutlines[0][0], (SlopeCanvas::WorldPoint{0.0, 0.0}));
    QCOMPARE(e.undoStack.index(), stepsBefore);

    // One metre: the middle column stretches with it.
    drag(1);
    QCOMPARE(e.status(), QStringLiteral("Moved, Region 2 stretched with it."));
    QCOMPARE(fixture::position(e, 1), std::optional(std::make_pair(1.0, 0.0)));
    QCOMPARE(fixture::position(e, 7), std::optional(std::make_pair(11.0, 10.0)));
    QCOMPARE(e.undoStack.index(), stepsBefore + 1);
    e.undoStack.undo();
    QCOMPARE(fixture::position(e, 7), std::optional(std::make_pair(10.0, 10.0)));
}

void TestSectionEditorMove::analysisHandlesGoToTheirInputs() {
    fixture::Editor &e = *e_;
    // The moment axis and a block grid handle belong to the analysis setup, not to the section:
    // the axis is the document's, the block grids the search page's.
    e->onCanvasRegionPointMoved(-15, 0, 3, 4);
    e->onCanvasRegionPointMoved(-16, 6, -4.5, 7);
    QCOMPARE(e.state().analysis.slipSurface.axisX, 3.0);
    QCOMPARE(e.state().analysis.slipSurface.axisY, 4.0);
    QCOMPARE(e.services.handleMoves.size(), std::size_t(1));
    QCOMPARE(e.services.handleMoves[0].kind, -16);
    QCOMPARE(e.services.handleMoves[0].index, 6);
    QCOMPARE(e.services.handleMoves[0].x, -4.5);
    QCOMPARE(e.services.handleMoves[0].y, 7.0);
    QVERIFY(e.state().points.empty());
    QVERIFY(e->dragChangedInputs());
}

void TestSectionEditorMove::textsAndArrowsFollowTheirDrag() {
    fixture::Editor &e = *e_;
    fixture::threeColumns(e);
    e.edit().textAnnotations = {{1, 1, QStringLiteral("a")}};
    e.edit().arrowAnnotations = {{0, 5, 3, 0}};
    e.document.pushSnapshotIfChanged(QStringLiteral("Set up"));
    e->onCanvasRegionPointMoved(-7, 0, 4, 4);
    e->onCanvasRegionPointMoved(-9, 0, 6, 1);
    e->onCanvasRegionPointMoved(-10, 0, -2, -3);
    QVERIFY(!e->dragChangedInputs());
    QCOMPARE(e.state().textAnnotations[0].x, 4.0);
    QCOMPARE(e.state().arrowAnnotations[0].x2, 6.0);
    QCOMPARE(e.state().arrowAnnotations[0].x1, 0.0);
    QCOMPARE(e.state().axisOriginX, std::optional<double>(-2.0));
    e->onCanvasBoundaryDragFinished();
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Move Point"));
    e.undoStack.undo();
    QCOMPARE(e.state().textAnnotations[0].x, 1.0);
    QCOMPARE(e.state().arrowAnnotations[0].x2, 3.0);
}

void TestSectionEditorMove::insertingAVertexChangesOnlyThatRegion() {
    fixture::Editor &e = *e_;
    fixture::threeColumns(e);
    // Edge 1 of region 0 is 2-7, shared with region 1.
    e->onCanvasRegionPointInserted(0, 1, 10, 5);
    QCOMPARE(e.state().regions[0].point_ids, (std::vector<int>{1, 2, 9, 7, 8}));
    QCOMPARE(e.state().regions[1].point_ids, (std::vector<int>{2, 3, 6, 7}));
    QCOMPARE(e.status(), QStringLiteral("New point 9 inserted into Region 1."));
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Insert Point"));
}

void TestSectionEditorMove::moveOffsetRefusesAnOverlapAndMovesByAnOffset() {
    fixture::Editor &e = *e_;
    fixture::load(e, {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}, {5, 20, 0}, {6, 20, 10}, {7, 30, 0}, {8, 30, 10}},
                  {region(1, {1, 2, 3, 4}), region(2, {2, 5, 6, 3}), region(3, {5, 7, 8, 6})});
    e.services.regionRows = {0};
    e->onMoveOffset();
    QDialog *dialog = e->moveOffsetDialog();
    QVERIFY(dialog);
    QVERIFY(e->moveOffsetPicking());
    QVERIFY(e.canvas.regionWhollySelected(0));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("where"))->text(),
             QStringLiteral("Pick objects on the section: 1 selected\nThe first is at x 0.000, y 0.000."));
    const int stepsBefore = e.undoStack.index();

    auto *dx = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("dx"));
    dx->setValue(15);
    QVERIFY(!e->applyMoveOffsetDialog(dialog));
    QCOMPARE(e.status(), QStringLiteral("Not moved: Region 1 and Region 2 would overlap."));
    QCOMPARE(fixture::position(e, 1), std::optional(std::make_pair(0.0, 0.0)));
    QCOMPARE(e.undoStack.index(), stepsBefore);

    dx->setValue(0.5);
    QVERIFY(e->applyMoveOffsetDialog(dialog));
    QCOMPARE(e.status(), QStringLiteral("Moved by dx 0.500, dy 0.000 m, Region 2 stretched with it. Ctrl+Z undoes."));
    QCOMPARE(fixture::position(e, 1), std::optional(std::make_pair(0.5, 0.0)));
    QCOMPARE(fixture::position(e, 3), std::optional(std::make_pair(10.5, 10.0)));
    QCOMPARE(e.undoStack.index(), stepsBefore + 1);

    // To a point equal to where the first pick stands: nothing happens.
    dialog->findChild<QRadioButton *>(QStringLiteral("toPoint"))->setChecked(true);
    QVERIFY(!dx->isEnabled());
    QVERIFY(e->applyMoveOffsetDialog(dialog));
    QCOMPARE(e.undoStack.index(), stepsBefore + 1);

    // One Ctrl+Z restores every moved point.
    e.undoStack.undo();
    QCOMPARE(fixture::position(e, 1), std::optional(std::make_pair(0.0, 0.0)));
    QCOMPARE(fixture::position(e, 2), std::optional(std::make_pair(10.0, 0.0)));

    // M again brings the same dialog forward.
    e->onMoveOffset();
    QCOMPARE(e->moveOffsetDialog(), dialog);
    e->cancelMoveOffsetPick();
    QVERIFY(!e->moveOffsetDialog());
    QVERIFY(!e->moveOffsetPicking());
    QVERIFY(!e.canvas.editingState().picking);
}

void TestSectionEditorMove::moveOffsetWithNothingPicked() {
    fixture::Editor &e = *e_;
    fixture::threeColumns(e);
    e->onMoveOffset();
    QDialog *dialog = e->moveOffsetDialog();
    QVERIFY(dialog);
    QCOMPARE(
        dialog->findChild<QLabel *>(QStringLiteral("where"))->text(),
        QStringLiteral("Pick objects on the section: 0 selected\nClick objects or drag a box round them; Ctrl adds."));
    QVERIFY(!dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Apply)->isEnabled());
    dialog->findChild<QRadioButton *>(QStringLiteral("toPoint"))->setChecked(true);
    QVERIFY(!e->applyMoveOffsetDialog(dialog));
    dialog->reject();
    QVERIFY(!e->moveOffsetDialog());
    QVERIFY(!e->moveOffsetPicking());
}

QTEST_MAIN(TestSectionEditorMove)
#include "tst_sectioneditor_move.moc"
