// The section editor and the grid search's area: grid corners and depth handles dragged into the
// search records (each drag first asking for the automatic area to become typed), search-polygon
// points dragged, inserted and deleted, the whole polygon deleted, and the refusal to delete the
// box or the depth range; each edit with its undo step and its message.
#include "SectionEditorFixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <array>
#include <memory>

namespace {

constexpr int kGridCorner = -2;
constexpr int kDepthHandle = -3;
constexpr int kPolygonPoint = -6;

using Box = std::array<double, 4>; // Xc min, Xc max, Yc min, Yc max

Box box(const fixture::Editor &e) {
    const tarvelo::SearchSettings &s = e.state().analysis.search;
    return {s.gridXcMin, s.gridXcMax, s.gridYcMin, s.gridYcMax};
}

// The box and the depth range typed (the records keep typed values only then); the editor leaves
// the promotion from Auto to the page.
void typedArea(fixture::Editor &e) {
    tarvelo::SearchSettings &s = e.edit().analysis.search;
    s.gridAuto = false;
    s.depthAuto = false;
    e.document.takeSnapshotBaseline();
}

void setPolygon(fixture::Editor &e, std::vector<tarvelo::XYPoint> points) {
    tarvelo::SearchSettings &s = e.edit().analysis.search;
    s.gridPolygonEnabled = true;
    s.gridPolygonPoints = std::move(points);
    e.document.takeSnapshotBaseline();
}

} // namespace

Q_DECLARE_METATYPE(Box)

class TestSectionEditorSearchArea : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }
    void init() { e_ = std::make_unique<fixture::Editor>(); }
    void cleanup() { e_.reset(); }

    void gridCornerMovesItsTwoEdges_data();
    void gridCornerMovesItsTwoEdges();
    void depthHandleMovesItsEnd();
    void polygonPointDraggedInsertedAndDeleted();
    void wholePolygonDeletedAndUntickedInOneStep();
    void boxAndDepthRangeAreNotDeletable();

private:
    PrivateSettings settings_;
    std::unique_ptr<fixture::Editor> e_;
};

void TestSectionEditorSearchArea::gridCornerMovesItsTwoEdges_data() {
    QTest::addColumn<int>("corner");
    QTest::addColumn<Box>("expected");
    // From the box Xc -20 to 10, Yc 15 to 45, the corner dragged to (1, 2).
    QTest::newRow("0, upper left") << 0 << Box{1, 10, 15, 2};
    QTest::newRow("1, upper right") << 1 << Box{-20, 1, 15, 2};
    QTest::newRow("2, lower right") << 2 << Box{-20, 1, 2, 45};
    QTest::newRow("3, lower left") << 3 << Box{1, 10, 2, 45};
    QTest::newRow("4, none") << 4 << Box{-20, 10, 15, 45};
}

void TestSectionEditorSearchArea::gridCornerMovesItsTwoEdges() {
    QFETCH(int, corner);
    QFETCH(Box, expected);
    fixture::Editor &e = *e_;
    typedArea(e);
    QSignalSpy edited(e.editor.get(), &tarvelo::SectionEditor::searchAreaEdited);
    const int drawn = e.services.searchAreaShownOnCanvas;
    Q_EMIT e.canvas.boundaryPointMoved(kGridCorner, corner, 1.0, 2.0);
    QCOMPARE(box(e), expected);
    const bool moved = corner < 4;
    QCOMPARE(e.services.gridPromotions, moved ? 1 : 0);
    QCOMPARE(edited.count(), moved ? 1 : 0);
    QCOMPARE(e.services.searchAreaShownOnCanvas > drawn, moved);
    Q_EMIT e.canvas.boundaryDragFinished();
    QCOMPARE(e.undoStack.count(), moved ? 1 : 0);
    if (moved) {
        QCOMPARE(e.undoStack.text(0), QStringLiteral("Move Point"));
        e.undoStack.undo();
        QCOMPARE(box(e), (Box{-20, 10, 15, 45}));
    }
}

void TestSectionEditorSearchArea::depthHandleMovesItsEnd() {
    fixture::Editor &e = *e_;
    typedArea(e);
    Q_EMIT e.canvas.boundaryPointMoved(kDepthHandle, 0, 99.0, 3.0);
    Q_EMIT e.canvas.boundaryPointMoved(kDepthHandle, 1, 99.0, -7.0);
    Q_EMIT e.canvas.boundaryPointMoved(kDepthHandle, 2, 99.0, 50.0); // no such handle
    Q_EMIT e.canvas.boundaryDragFinished();
    const tarvelo::SearchSettings &s = e.state().analysis.search;
    QCOMPARE(s.depthMinY, 3.0);
    QCOMPARE(s.depthMaxY, -7.0);
    QCOMPARE(e.services.depthPromotions, 2);
    QCOMPARE(e.services.gridPromotions, 0);
    QCOMPARE(e.undoStack.count(), 1);
}

void TestSectionEditorSearchArea::polygonPointDraggedInsertedAndDeleted() {
    fixture::Editor &e = *e_;
    setPolygon(e, {{0, 0}, {10, 0}, {10, 10}});
    const std::vector<tarvelo::XYPoint> &points = e.state().analysis.search.gridPolygonPoints;
    QSignalSpy edited(e.editor.get(), &tarvelo::SectionEditor::searchAreaEdited);

    Q_EMIT e.canvas.boundaryPointMoved(kPolygonPoint, 2, 12.0, 11.0);
    Q_EMIT e.canvas.boundaryPointMoved(kPolygonPoint, 3, 50.0, 50.0); // out of range: nothing
    Q_EMIT e.canvas.boundaryDragFinished();
    QCOMPARE(points[2].x, 12.0);
    QCOMPARE(points.size(), std::size_t(3));
    QCOMPARE(e.services.gridPromotions, 0);
    QCOMPARE(edited.count(), 1);

    // Inserted after the edge's first point, in its own step, with its message.
    Q_EMIT e.canvas.boundaryPointInserted(kPolygonPoint, 0, 5.0, -1.0);
    QCOMPARE(points.size(), std::size_t(4));
    QCOMPARE(points[1].x, 5.0);
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Insert Grid Shape Point"));
    QCOMPARE(e.status(), QStringLiteral("New grid shape point inserted."));
    Q_EMIT e.canvas.boundaryPointInserted(kPolygonPoint, 4, 5.0, -1.0); // no such edge
    QCOMPARE(points.size(), std::size_t(4));

    Q_EMIT e.canvas.boundaryPointDeleteRequested(kPolygonPoint, 0);
    QCOMPARE(points.size(), std::size_t(3));
    QCOMPARE(points[0].x, 5.0);
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Delete Grid Shape Point"));
    QCOMPARE(e.status(), QStringLiteral("Grid shape point deleted."));
    QCOMPARE(edited.count(), 3);

    e.undoStack.undo();
    e.undoStack.undo();
    e.undoStack.undo();
    QCOMPARE(points.size(), std::size_t(3));
    QCOMPARE(points[2].x, 10.0);
}

void TestSectionEditorSearchArea::wholePolygonDeletedAndUntickedInOneStep() {
    fixture::Editor &e = *e_;
    setPolygon(e, {{0, 0}, {10, 0}, {10, 10}});
    Q_EMIT e.canvas.objectDeleteRequested(kPolygonPoint, 1);
    const tarvelo::SearchSettings &s = e.state().analysis.search;
    QVERIFY(s.gridPolygonPoints.empty());
    QVERIFY(!s.gridPolygonEnabled);
    QCOMPARE(e.undoStack.count(), 1);
    QCOMPARE(e.undoStack.text(0), QStringLiteral("Delete Search area polygon"));
    QCOMPARE(e.status(), QStringLiteral("Search area polygon deleted. Ctrl+Z undoes."));
    e.undoStack.undo();
    QCOMPARE(s.gridPolygonPoints.size(), std::size_t(3));
    QVERIFY(s.gridPolygonEnabled);

    // With no polygon there is nothing of it to delete.
    Q_EMIT e.canvas.objectDeleteRequested(kPolygonPoint, 0);
    Q_EMIT e.canvas.objectDeleteRequested(kPolygonPoint, 0);
    QCOMPARE(e.status(), QStringLiteral("Nothing deletable under the cursor."));
}

void TestSectionEditorSearchArea::boxAndDepthRangeAreNotDeletable() {
    fixture::Editor &e = *e_;
    for (const int kind : {kGridCorner, kDepthHandle}) {
        Q_EMIT e.canvas.objectDeleteRequested(kind, 0);
        QVERIFY(e.status().startsWith(QStringLiteral("That's part of the analysis setup")));
    }
    QCOMPARE(e.undoStack.count(), 0);
}

QTEST_MAIN(TestSectionEditorSearchArea)
#include "tst_sectioneditor_searcharea.moc"
