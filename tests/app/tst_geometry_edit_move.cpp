// Moving points and regions: dragged positions reach the model, the move check refuses new
// crossings and overlaps of whole regions only, block grids move in screen coordinates, and
// Move / Offset applies a typed offset through the same path with one undo step.
#include "WindowTestCase.h"
#include "tst_geometry_edit_fixture.h"

#include "app/mainwindow_geometry_edit_shared.h"
#include "canvas/SlopeCanvas.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using fixture::region;

class TestGeometryEditMove : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void aSharedCornerMovesInBothRegions();
    void moveCheckOfWholeRegions_data();
    void moveCheckOfWholeRegions();
    void aSquareExactlyOnAnotherOverlaps();
    void theCanvasMoveCheckUndoesARefusedMove();
    void draggingAWholeRegionOnTheCanvas();
    void blockGridHandlesMoveInScreenCoordinates();
    void textsAndArrowsFollowTheirDrag();
    void insertingAVertexChangesOnlyThatRegion();
    void moveOffsetRefusesAnOverlapAndMovesByAnOffset();
    void moveOffsetWithNothingPicked();
    void screenshotOfMoveOffset();
};

void TestGeometryEditMove::aSharedCornerMovesInBothRegions() {
    MainWindow &w = *window_;
    fixture::threeColumns(w);
    // Corner 1 of region 0 is point 2, shared with region 1.
    w.onCanvasRegionPointMoved(0, 1, 11, 0.5);
    w.onCanvasBoundaryDragFinished();
    QCOMPARE(fixture::position(w, 2), std::optional(std::make_pair(11.0, 0.5)));
    QCOMPARE(w.canvas->regionOutlines[1][0], (SlopeCanvas::WorldPoint{11.0, 0.5}));
    QCOMPARE(fixture::status(w), QStringLiteral("Point moved."));
    QCOMPARE(w.undoStack->undoText(), QStringLiteral("Move Point"));
    w.undoStack->undo();
    QCOMPARE(fixture::position(w, 2), std::optional(std::make_pair(10.0, 0.0)));
}

using Moves = std::map<int, QPointF>;
Q_DECLARE_METATYPE(Moves)

void TestGeometryEditMove::moveCheckOfWholeRegions_data() {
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

void TestGeometryEditMove::moveCheckOfWholeRegions() {
    QFETCH(std::vector<int>, selectedRegions);
    QFETCH(Moves, after);
    QFETCH(QString, problem);
    QFETCH(QString, note);
    MainWindow &w = *window_;
    fixture::threeColumns(w);
    for (int r : selectedRegions)
        w.canvas->addObjectToSelection(r, 0);
    if (selectedRegions.empty())
        w.canvas->selectedKeys.insert({0, 3});
    const auto result = w.checkRegionMove({}, after);
    QCOMPARE(result.first, problem);
    QCOMPARE(result.second, note);
}

void TestGeometryEditMove::aSquareExactlyOnAnotherOverlaps() {
    using tarvelo::region_overlap_detail::anyOfInside;
    const std::vector<std::pair<double, double>> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<std::pair<double, double>> same{{10, 10}, {0, 10}, {0, 0}, {10, 0}};
    const std::vector<std::pair<double, double>> beside{{10, 0}, {20, 0}, {20, 10}, {10, 10}};
    QVERIFY(anyOfInside(square, same));
    QVERIFY(!anyOfInside(square, beside));
    QVERIFY(!anyOfInside(square, {}));

    // Through the window: a square moved exactly onto another that shares none of its points.
    MainWindow &w = *window_;
    fixture::load(w, {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}, {5, 20, 0}, {6, 30, 0}, {7, 30, 10}, {8, 20, 10}},
                  {region(1, {1, 2, 3, 4}), region(2, {5, 6, 7, 8})});
    w.canvas->addObjectToSelection(0, 0);
    const auto result = w.checkRegionMove({}, {{1, {20, 0}}, {2, {30, 0}}, {3, {30, 10}}, {4, {20, 10}}});
    QCOMPARE(result.first, QStringLiteral("Not moved: Region 1 and Region 2 would overlap."));
}

void TestGeometryEditMove::theCanvasMoveCheckUndoesARefusedMove() {
    MainWindow &w = *window_;
    fixture::threeColumns(w);
    w.canvas->addObjectToSelection(0, 0);
    std::map<SlopeCanvas::ObjectKey, QPointF> starts;
    for (int corner = 0; corner < 4; ++corner)
        starts[{0, corner}] = *w.canvas->pointWorldPos(0, corner);
    // The drag has already carried the left column 15 m into the others.
    for (auto &point : w.document()->edit().points)
        if (point.id == 1 || point.id == 2 || point.id == 7 || point.id == 8)
            point.x += 15;
    QVERIFY(w.canvas->moveCheck(starts));
    QVERIFY(w.moveRefused);

    // Two regions that already overlapped may move on.
    fixture::load(w, {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}, {5, 5, 0}, {6, 15, 0}, {7, 15, 10}, {8, 5, 10}},
                  {region(1, {1, 2, 3, 4}), region(2, {5, 6, 7, 8})});
    w.canvas->clearSelection();
    w.canvas->addObjectToSelection(0, 0);
    starts.clear();
    for (int corner = 0; corner < 4; ++corner)
        starts[{0, corner}] = *w.canvas->pointWorldPos(0, corner);
    for (auto &point : w.document()->edit().points)
        if (point.id <= 4)
            point.x += 1;
    QVERIFY(!w.canvas->moveCheck(starts));
    QCOMPARE(w.moveCheckText, QString());
}

void TestGeometryEditMove::draggingAWholeRegionOnTheCanvas() {
    MainWindow &w = *window_;
    w.resize(1200, 800);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    fixture::threeColumns(w);
    w.canvas->zoomToExtent();
    w.canvas->setObjectSelectionMode(true);
    // Pressed on the left column's top-left corner (its bottom-left one is the axis origin).
    const auto drag = [&w](double dx) {
        const QPoint from = w.canvas->worldToScreen(0, 10).toPoint();
        const QPoint to = w.canvas->worldToScreen(dx, 10).toPoint();
        QTest::mousePress(w.canvas, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), w.canvas->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.canvas, &move);
        QTest::mouseRelease(w.canvas, Qt::LeftButton, {}, to);
    };
    const int stepsBefore = w.undoStack->index();

    // Into the others: put back, refused, no step.
    drag(15);
    QCOMPARE(fixture::status(w), QStringLiteral("Not moved: Region 1 and Region 2 would overlap."));
    QCOMPARE(fixture::position(w, 1), std::optional(std::make_pair(0.0, 0.0)));
    QCOMPARE(fixture::position(w, 2), std::optional(std::make_pair(10.0, 0.0)));
    QCOMPARE(w.undoStack->index(), stepsBefore);

    // One metre: the middle column stretches with it.
    drag(1);
    QCOMPARE(fixture::status(w), QStringLiteral("Moved, Region 2 stretched with it."));
    QCOMPARE(fixture::position(w, 1), std::optional(std::make_pair(1.0, 0.0)));
    QCOMPARE(fixture::position(w, 7), std::optional(std::make_pair(11.0, 10.0)));
    QCOMPARE(w.undoStack->index(), stepsBefore + 1);
    w.undoStack->undo();
    QCOMPARE(fixture::position(w, 7), std::optional(std::make_pair(10.0, 10.0)));
}

void TestGeometryEditMove::blockGridHandlesMoveInScreenCoordinates() {
    MainWindow &w = *window_;
    auto *table = new QTableWidget(2, 6, &w);
    table->setObjectName(QStringLiteral("blockGridView"));
    const double left[] = {0, 10, 0, 0, 10, 0}; // upper-left, lower-left, lower-right
    for (int column = 0; column < 6; ++column)
        table->setItem(0, column, new QTableWidgetItem(QString::number(left[column])));
    const auto cell = [table](int row, int column) { return table->item(row, column)->text().toDouble(); };

    // The lower-left handle carries all three corners by (1, 2).
    w.onCanvasRegionPointMoved(-16, 1, 1, 2);
    QCOMPARE(cell(0, 0), 1.0);
    QCOMPARE(cell(0, 1), 12.0);
    QCOMPARE(cell(0, 2), 1.0);
    QCOMPARE(cell(0, 3), 2.0);
    QCOMPARE(cell(0, 4), 11.0);
    QCOMPARE(cell(0, 5), 2.0);
    // The upper-left handle moves only that corner, and x is written as dragged.
    w.onCanvasRegionPointMoved(-16, 0, 3, 15);
    QCOMPARE(cell(0, 0), 3.0);
    QCOMPARE(cell(0, 1), 15.0);
    QCOMPARE(cell(0, 2), 1.0);
    // The right grid's lower-right handle, on a table row with no cells yet.
    w.onCanvasRegionPointMoved(-16, 6, -4.5, 7);
    QCOMPARE(cell(1, 4), -4.5);
    QCOMPARE(cell(1, 5), 7.0);
    QVERIFY(!w.refreshingTables);
}

void TestGeometryEditMove::textsAndArrowsFollowTheirDrag() {
    MainWindow &w = *window_;
    fixture::threeColumns(w);
    w.document()->edit().textAnnotations = {{1, 1, QStringLiteral("a")}};
    w.document()->edit().arrowAnnotations = {{0, 5, 3, 0}};
    w.document()->pushSnapshotIfChanged(QStringLiteral("Set up"));
    w.onCanvasRegionPointMoved(-7, 0, 4, 4);
    w.onCanvasRegionPointMoved(-9, 0, 6, 1);
    w.onCanvasRegionPointMoved(-10, 0, -2, -3);
    QVERIFY(!w.dragChangedInputs);
    QCOMPARE(w.document()->state().textAnnotations[0].x, 4.0);
    QCOMPARE(w.document()->state().arrowAnnotations[0].x2, 6.0);
    QCOMPARE(w.document()->state().arrowAnnotations[0].x1, 0.0);
    QCOMPARE(w.document()->state().axisOriginX, std::optional<double>(-2.0));
    w.onCanvasBoundaryDragFinished();
    QCOMPARE(w.undoStack->undoText(), QStringLiteral("Move Point"));
    w.undoStack->undo();
    QCOMPARE(w.document()->state().textAnnotations[0].x, 1.0);
    QCOMPARE(w.document()->state().arrowAnnotations[0].x2, 3.0);
}

void TestGeometryEditMove::insertingAVertexChangesOnlyThatRegion() {
    MainWindow &w = *window_;
    fixture::threeColumns(w);
    // Edge 1 of region 0 is 2-7, shared with region 1.
    w.onCanvasRegionPointInserted(0, 1, 10, 5);
    QCOMPARE(w.document()->state().regions[0].point_ids, (std::vector<int>{1, 2, 9, 7, 8}));
    QCOMPARE(w.document()->state().regions[1].point_ids, (std::vector<int>{2, 3, 6, 7}));
    QCOMPARE(fixture::status(w), QStringLiteral("New point 9 inserted into Region 1."));
    QCOMPARE(w.undoStack->undoText(), QStringLiteral("Insert Point"));
}

void TestGeometryEditMove::moveOffsetRefusesAnOverlapAndMovesByAnOffset() {
    MainWindow &w = *window_;
    fixture::load(w, {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}, {5, 20, 0}, {6, 20, 10}, {7, 30, 0}, {8, 30, 10}},
                  {region(1, {1, 2, 3, 4}), region(2, {2, 5, 6, 3}), region(3, {5, 7, 8, 6})});
    w.geometryPage()->regionsTable()->selectRow(0);
    w.onMoveOffset();
    QDialog *dialog = w.moveOffsetDialog;
    QVERIFY(dialog);
    QVERIFY(w.moveOffsetPicking);
    QVERIFY(w.canvas->regionWhollySelected(0));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("where"))->text(),
             QStringLiteral("Pick objects on the section: 1 selected\nThe first is at x 0.000, y 0.000."));
    const int stepsBefore = w.undoStack->index();

    auto *dx = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("dx"));
    dx->setValue(15);
    QVERIFY(!w.applyMoveOffsetDialog(dialog));
    QCOMPARE(fixture::status(w), QStringLiteral("Not moved: Region 1 and Region 2 would overlap."));
    QCOMPARE(fixture::position(w, 1), std::optional(std::make_pair(0.0, 0.0)));
    QCOMPARE(w.undoStack->index(), stepsBefore);

    dx->setValue(0.5);
    QVERIFY(w.applyMoveOffsetDialog(dialog));
    QCOMPARE(fixture::status(w),
             QStringLiteral("Moved by dx 0.500, dy 0.000 m, Region 2 stretched with it. Ctrl+Z undoes."));
    QCOMPARE(fixture::position(w, 1), std::optional(std::make_pair(0.5, 0.0)));
    QCOMPARE(fixture::position(w, 3), std::optional(std::make_pair(10.5, 10.0)));
    QCOMPARE(w.undoStack->index(), stepsBefore + 1);

    // To a point equal to where the first pick stands: nothing happens.
    dialog->findChild<QRadioButton *>(QStringLiteral("toPoint"))->setChecked(true);
    QVERIFY(!dx->isEnabled());
    QVERIFY(w.applyMoveOffsetDialog(dialog));
    QCOMPARE(w.undoStack->index(), stepsBefore + 1);

    // One Ctrl+Z restores every moved point.
    w.undoStack->undo();
    QCOMPARE(fixture::position(w, 1), std::optional(std::make_pair(0.0, 0.0)));
    QCOMPARE(fixture::position(w, 2), std::optional(std::make_pair(10.0, 0.0)));

    // M again brings the same dialog forward.
    w.onMoveOffset();
    QCOMPARE(w.moveOffsetDialog.data(), dialog);
    w.cancelMoveOffsetPick();
    QVERIFY(!w.moveOffsetDialog);
    QVERIFY(!w.moveOffsetPicking);
    QVERIFY(!w.canvas->pickingMode);
}

void TestGeometryEditMove::moveOffsetWithNothingPicked() {
    MainWindow &w = *window_;
    fixture::threeColumns(w);
    w.onMoveOffset();
    QDialog *dialog = w.moveOffsetDialog;
    QVERIFY(dialog);
    QCOMPARE(
        dialog->findChild<QLabel *>(QStringLiteral("where"))->text(),
        QStringLiteral("Pick objects on the section: 0 selected\nClick objects or drag a box round them; Ctrl adds."));
    QVERIFY(!dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Apply)->isEnabled());
    dialog->findChild<QRadioButton *>(QStringLiteral("toPoint"))->setChecked(true);
    QVERIFY(!w.applyMoveOffsetDialog(dialog));
    dialog->reject();
    QVERIFY(!w.moveOffsetDialog);
    QVERIFY(!w.moveOffsetPicking);
}

void TestGeometryEditMove::screenshotOfMoveOffset() {
    const QString dir = qEnvironmentVariable("TARVELO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("set TARVELO_SCREENSHOT_DIR to write the Move / Offset pictures");
    MainWindow &w = *window_;
    w.resize(1400, 900);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    fixture::threeColumns(w);
    w.document()->edit().textAnnotations = {{12, 12, QStringLiteral("Fill")}};
    w.document()->edit().arrowAnnotations = {{9, 14, 11, 10}};
    w.updateCanvasFromInputs();
    w.canvas->zoomToExtent();
    w.geometryPage()->regionsTable()->selectRow(1);
    w.onMoveOffset();
    QTest::qWait(100);
    QVERIFY(w.grab().save(QDir(dir).filePath(QStringLiteral("move-offset-window.png"))));
    QVERIFY(w.moveOffsetDialog->grab().save(QDir(dir).filePath(QStringLiteral("move-offset-dialog.png"))));
}

QTEST_MAIN(TestGeometryEditMove)
#include "moc_WindowTestCase.cpp"
#include "tst_geometry_edit_move.moc"
