// The section editor and live loads: drawn by two clicks through the click router, ended by a
// right click, Escape or another tool, their ends and bands dragged with the mouse, deleted by
// Delete Object and with a selection, each with its undo step; the canvas always shows the list.
#include "SectionEditorFixture.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryEditShared.h"

#include <QDialog>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include <array>
#include <memory>

using fixture::region;

namespace {

using Loads = std::vector<std::array<double, 3>>;

Loads loadsOf(const std::vector<slope_stability::LiveLoad> &loads) {
    Loads out;
    for (const slope_stability::LiveLoad &load : loads)
        out.push_back({load.x_start, load.x_end, load.q});
    return out;
}

Loads canvasLoads(const SlopeCanvas &canvas) {
    Loads out;
    for (const auto &[x1, x2, q] : canvas.scene().liveLoads)
        out.push_back({x1, x2, q});
    return out;
}

// The three columns (ground at y = 10 from x 0 to 30) with loads on them, as the state undo
// comes back to; the canvas is shown so that the mouse reaches it.
void loadsOnColumns(fixture::Editor &e, const Loads &loads) {
    e.canvas.resize(1200, 800);
    e.canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e.canvas));
    for (const auto &[start, end, q] : loads)
        e.edit().liveLoads.push_back({start, end, q});
    fixture::threeColumns(e);
    // As the window starts it: regions mode (the ground line's samples are no handles) and drags
    // landing on whole metres.
    e.canvas.setRegionsMode(true);
    e.canvas.setSnapEnabled(true, 1.0);
    e.canvas.zoomToExtent();
}

// A point on the load band: `above` pixels over the ground at x.
QPoint overGround(const fixture::Editor &e, double x, double above) {
    return (e.canvas.worldToScreen(x, 10.0) - QPointF(0.0, above)).toPoint();
}

} // namespace

class TestSectionEditorLoads : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }
    void init() { e_ = std::make_unique<fixture::Editor>(); }
    void cleanup() { e_.reset(); }

    void drawnByTwoClicks();
    void drawingEndsWithoutALoad_data();
    void drawingEndsWithoutALoad();
    void canvasFollowsTheDocument();
    void draggingAnEnd();
    void draggingTheBandAndDeletingTheSelection();
    void deleteObjectOnALoad();
    void moveOffsetTakesTheTablesRows();

private:
    PrivateSettings settings_;
    std::unique_ptr<fixture::Editor> e_;
};

void TestSectionEditorLoads::drawnByTwoClicks() {
    fixture::Editor &e = *e_;
    fixture::threeColumns(e);
    QSignalSpy edited(e.editor.get(), &tarvelo::SectionEditor::liveLoadsEdited);
    e->onDrawLiveLoadClicked();
    QVERIFY(e->drawingLiveLoad());
    QVERIFY(e->anySectionToolActive());
    QVERIFY(e.canvas.editingState().drawingEnabled);
    QCOMPARE(e.status(), QStringLiteral("Click where the live load starts on the section, then where it ends."));
    QCOMPARE(e.services.drawBar->text, QStringLiteral("Live load: click where it starts and where it ends"));
    QVERIFY(!e.services.drawBar->finishShown);

    // The canvas's clicks reach the tool through the router; the end left of the start is fine.
    Q_EMIT e.canvas.pointClicked(30.0, 10.0);
    QCOMPARE(e->liveLoadClicks(), std::vector<double>{30.0});
    QVERIFY(e.canvas.editingState().drawingPreviewAlongGround);
    QCOMPARE(e.status(), QStringLiteral("Now click where it ends."));
    Q_EMIT e.canvas.pointClicked(30.0 + 5e-7, 4.0); // the same place again
    QCOMPARE(e->liveLoadClicks().size(), std::size_t(1));
    QVERIFY(e.state().liveLoads.empty());
    Q_EMIT e.canvas.pointClicked(12.0, 7.0);

    QCOMPARE(loadsOf(e.state().liveLoads), (Loads{{12, 30, 10}}));
    QCOMPARE(canvasLoads(e.canvas), (Loads{{12, 30, 10}}));
    QVERIFY(!e->drawingLiveLoad());
    QVERIFY(e->liveLoadClicks().empty());
    QVERIFY(!e.canvas.editingState().drawingEnabled);
    QVERIFY(e.canvas.editingState().drawingPreview.empty());
    QVERIFY(!e.services.drawBarShown());
    QCOMPARE(edited.count(), 1);
    QCOMPARE(e.status(), QStringLiteral("Live load drawn: x 12.00 to 30.00 m, q 10 kPa; set q in the table; drag "
                                        "its ends or its band on the section."));
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Draw Live Load"));
    // The section did not change: no region point was made by the clicks.
    QCOMPARE(e.state().points.size(), std::size_t(8));

    e.undoStack.undo();
    QVERIFY(e.state().liveLoads.empty());
    QVERIFY(e.canvas.scene().liveLoads.empty());
}

void TestSectionEditorLoads::drawingEndsWithoutALoad_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("status");
    QTest::newRow("right click") << "finish request"
                                 << "Live load drawing cancelled.";
    QTest::newRow("double click or Enter") << "finish"
                                           << "Now click where it ends.";
    QTest::newRow("Escape") << "escape"
                            << "Drawing cancelled.";
    QTest::newRow("another tool") << "region"
                                  << "";
    QTest::newRow("Select") << "select"
                            << "Back to normal editing.";
}

void TestSectionEditorLoads::drawingEndsWithoutALoad() {
    QFETCH(QString, how);
    QFETCH(QString, status);
    fixture::Editor &e = *e_;
    fixture::threeColumns(e);
    const int steps = e.undoStack.count();
    e->onDrawLiveLoadClicked();
    Q_EMIT e.canvas.pointClicked(5.0, 10.0);
    if (how == QLatin1String("finish request")) {
        Q_EMIT e.canvas.drawingFinishRequested();
    } else if (how == QLatin1String("finish")) {
        // A line tool's finish: the live load has none and keeps waiting for its end.
        QVERIFY(!e->finishPolylineDrawing());
        QVERIFY(e->drawingLiveLoad());
        QCOMPARE(e.status(), status);
        return;
    } else if (how == QLatin1String("escape")) {
        e->onEscapePressed();
    } else if (how == QLatin1String("region")) {
        e->onDrawNewRegionClicked();
        QVERIFY(e->drawingNewRegion());
    } else {
        e->onSelectMode();
    }
    QVERIFY(!e->drawingLiveLoad());
    QVERIFY(e->liveLoadClicks().empty());
    QVERIFY(e.state().liveLoads.empty());
    QCOMPARE(e.undoStack.count(), steps);
    if (!status.isEmpty())
        QCOMPARE(e.status(), status);
    // A click now goes to whatever runs, never to a load.
    Q_EMIT e.canvas.pointClicked(20.0, 10.0);
    QVERIFY(e.state().liveLoads.empty());
}

void TestSectionEditorLoads::canvasFollowsTheDocument() {
    fixture::Editor &e = *e_;
    e.edit().liveLoads = {{4, 2, 5}, {7, 9, -1}};
    e->updateCanvasFromInputs();
    QCOMPARE(canvasLoads(e.canvas), (Loads{{4, 2, 5}, {7, 9, -1}})); // as entered, start right of end included
    e.edit().liveLoads.clear();
    e->updateCanvasFromInputs();
    QVERIFY(e.canvas.scene().liveLoads.empty());
}

void TestSectionEditorLoads::draggingAnEnd() {
    fixture::Editor &e = *e_;
    loadsOnColumns(e, {{5, 15, 20}});
    QSignalSpy edited(e.editor.get(), &tarvelo::SectionEditor::liveLoadsEdited);
    // The end handle stands 18 px above the ground; only x follows the mouse.
    const QPoint from = overGround(e, 15.0, 18.0);
    const QPoint to = (e.canvas.worldToScreen(22.0, 3.0)).toPoint();
    QTest::mousePress(&e.canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(&e.canvas, (QPointF(from) + QPointF(to - from) / 2).toPoint());
    QTest::mouseMove(&e.canvas, to);
    QTest::mouseRelease(&e.canvas, Qt::LeftButton, {}, to);
    QCOMPARE(loadsOf(e.state().liveLoads), (Loads{{5, 22, 20}}));
    QCOMPARE(canvasLoads(e.canvas), (Loads{{5, 22, 20}}));
    QVERIFY(edited.count() >= 1); // its table is filled again
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Move Point"));
    e.undoStack.undo();
    QCOMPARE(loadsOf(e.state().liveLoads), (Loads{{5, 15, 20}}));
    QCOMPARE(canvasLoads(e.canvas), (Loads{{5, 15, 20}}));
}

void TestSectionEditorLoads::draggingTheBandAndDeletingTheSelection() {
    fixture::Editor &e = *e_;
    loadsOnColumns(e, {{2, 6, 1}, {10, 16, 12}});
    // A press on the band takes the whole load: both ends move by the drag's x.
    const QPoint from = overGround(e, 13.0, 8.0);
    const QPoint to = overGround(e, 17.0, 8.0);
    QTest::mousePress(&e.canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(&e.canvas, (QPointF(from) + QPointF(to - from) / 2).toPoint());
    QTest::mouseMove(&e.canvas, to);
    QTest::mouseRelease(&e.canvas, Qt::LeftButton, {}, to);
    QCOMPARE(loadsOf(e.state().liveLoads), (Loads{{2, 6, 1}, {14, 20, 12}}));
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Move Point"));

    // The dragged load stays selected: Delete takes it, and only it, in one step.
    QCOMPARE(e.canvas.selectedObjects().size(), std::size_t(2));
    QSignalSpy edited(e.editor.get(), &tarvelo::SectionEditor::liveLoadsEdited);
    e.canvas.setFocus();
    QTest::keyClick(&e.canvas, Qt::Key_Delete);
    QCOMPARE(loadsOf(e.state().liveLoads), (Loads{{2, 6, 1}}));
    QCOMPARE(canvasLoads(e.canvas), (Loads{{2, 6, 1}}));
    QCOMPARE(edited.count(), 1);
    QCOMPARE(e.status(), QStringLiteral("Deleted 1 live load(s). Ctrl+Z undoes."));
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Delete Selection"));
    e.undoStack.undo();
    QCOMPARE(loadsOf(e.state().liveLoads), (Loads{{2, 6, 1}, {14, 20, 12}}));

    // Both loads and a region corner in one selection: the loads go with the region's point.
    e.canvas.clearSelection();
    e.canvas.addObjectToSelection(geometry_edit::kLiveLoadEnd, tarvelo::packItemEnd(0, 0));
    e.canvas.addObjectToSelection(geometry_edit::kLiveLoadEnd, tarvelo::packItemEnd(1, 0));
    e->onDeleteSelection();
    QVERIFY(e.state().liveLoads.empty());
    QCOMPARE(e.status(), QStringLiteral("Deleted 2 live load(s). Ctrl+Z undoes."));
    e.undoStack.undo();
    QCOMPARE(e.state().liveLoads.size(), std::size_t(2));
}

void TestSectionEditorLoads::deleteObjectOnALoad() {
    fixture::Editor &e = *e_;
    loadsOnColumns(e, {{2, 6, 1}, {10, 16, 12}});
    e.services.setObjectModeOn(tarvelo::SectionEditorServices::ObjectMode::Delete, true);
    QTest::mouseClick(&e.canvas, Qt::LeftButton, {}, overGround(e, 16.0, 18.0));
    QCOMPARE(loadsOf(e.state().liveLoads), (Loads{{2, 6, 1}}));
    QCOMPARE(canvasLoads(e.canvas), (Loads{{2, 6, 1}}));
    QCOMPARE(e.status(), QStringLiteral("Live load 2 deleted. Ctrl+Z undoes."));
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Delete Live load 2"));
    e.undoStack.undo();
    QCOMPARE(loadsOf(e.state().liveLoads), (Loads{{2, 6, 1}, {10, 16, 12}}));

    // A key naming no load deletes nothing.
    e->onCanvasObjectDeleteRequested(geometry_edit::kLiveLoadEnd, tarvelo::packItemEnd(5, 1));
    QCOMPARE(e.state().liveLoads.size(), std::size_t(2));
    QCOMPARE(e.status(), QStringLiteral("Nothing deletable under the cursor."));
}

void TestSectionEditorLoads::moveOffsetTakesTheTablesRows() {
    fixture::Editor &e = *e_;
    loadsOnColumns(e, {{2, 6, 1}, {10, 16, 12}});
    QTableWidget table(2, 3);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.show();
    e->setLiveLoadsTable(&table);
    table.selectRow(1);
    QDialog *dialog = e->buildMoveOffsetDialog();
    QCOMPARE(e.canvas.selectedObjects(),
             (std::set<SlopeCanvas::ObjectKey>{{geometry_edit::kLiveLoadEnd, tarvelo::packItemEnd(1, 0)},
                                               {geometry_edit::kLiveLoadEnd, tarvelo::packItemEnd(1, 1)}}));
    dialog->findChild<QDoubleSpinBox *>(QStringLiteral("dx"))->setValue(-3.0);
    QVERIFY(e->applyMoveOffsetDialog(dialog));
    QCOMPARE(loadsOf(e.state().liveLoads), (Loads{{2, 6, 1}, {7, 13, 12}}));
    e.undoStack.undo();
    QCOMPARE(loadsOf(e.state().liveLoads), (Loads{{2, 6, 1}, {10, 16, 12}}));
    delete dialog;
}

QTEST_MAIN(TestSectionEditorLoads)
#include "tst_sectioneditor_loads.moc"
