#include "../widgets/TestSettings.h"

#include "app/MainWindow.h"
#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryPage.h"
#include "widgets/StatusLine.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

using Ids = std::vector<int>;

void setPoints(MainWindow &window, const std::vector<slope_stability::RegionPoint> &points) {
    window.document()->edit().points = points;
    window.refreshPointsTable();
}

slope_stability::Region region(int id, Ids outline) {
    slope_stability::Region r;
    r.id = id;
    r.point_ids = std::move(outline);
    r.unit_weight = 18.0;
    r.c = 10.0;
    r.phi_deg = 25.0;
    return r;
}

// A 10 x 5 block: points 1 (0, 0), 2 (10, 0), 3 (10, 5), 4 (0, 5) and region 1 over them.
void block(MainWindow &window) {
    setPoints(window, {{1, 0, 0}, {2, 10, 0}, {3, 10, 5}, {4, 0, 5}});
    window.document()->edit().regions = {region(1, {1, 2, 3, 4})};
    window.document()->edit().regionMaterialIds = {-1};
    window.refreshRegionsTable();
    window.updateCanvasFromInputs();
    window.document()->takeSnapshotBaseline(); // the starting state of the test
}

Ids pointIds(const MainWindow &window) {
    Ids ids;
    for (const auto &p : window.document()->state().points)
        ids.push_back(p.id);
    return ids;
}

// A button of the Geometry page, by its object name.
QPushButton *button(const MainWindow &window, const char *name) {
    return window.geometryPage()->findChild<QPushButton *>(QString::fromLatin1(name));
}

void typeInto(QTableWidget *table, int row, int column, const QString &text) {
    table->item(row, column)->setText(text);
}

} // namespace

class TestGeometry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void drawRegionSharingCorners();
    void drawRegionByMouse();
    void drawRegionClicks_data();
    void drawRegionClicks();
    void drawRegionSnapReuse();
    void cancelDrawingRemovesCreatedPoints();
    void escapeOrder();
    void moveAndDeleteModesExcludeEachOther();
    void undoOfEachEdit();
    void deleteRegion();
    void canvasSync();

private:
    std::unique_ptr<PrivateSettings> settings_;
};

void TestGeometry::initTestCase() {
    settings_ = std::make_unique<PrivateSettings>();
    QVERIFY(settings_->isValid());
}

void TestGeometry::init() {
    PrivateSettings::clear();
}

void TestGeometry::drawRegionSharingCorners() {
    MainWindow window;
    block(window);
    window.canvas->setObjectSnapEnabled(false);
    window.onDrawNewRegionClicked();
    QVERIFY(window.drawingNewRegion);
    // Above the block: (0, 5) is corner 4; (20, 5) and the rest are new. Corner 3 at (10, 5)
    // lies inside the new region's bottom edge and joins its outline.
    for (const auto &[x, y] : std::vector<std::pair<double, double>>{{0, 5}, {20, 5}, {20, 10}, {0, 10}})
        Q_EMIT window.canvas->pointClicked(x, y);
    QCOMPARE(button(window, "finishRegionButton")->text(), QStringLiteral("Finish (4 points)"));
    Q_EMIT window.canvas->drawingCompleteRequested(); // double click
    QVERIFY(!window.drawingNewRegion);
    QCOMPARE(window.document()->state().regions.size(), std::size_t(2));
    QCOMPARE(window.document()->state().regions[1].point_ids, (Ids{4, 3, 5, 6, 7}));
    QCOMPARE(window.document()->state().regionMaterialIds, (Ids{-1, -1}));
    QCOMPARE(window.statusLine->text(),
             QStringLiteral("Region 2 created with 5 points; set its material properties in the Regions table. "
                            "Point 3 added to Region 2."));
    QCOMPARE(window.undoStack->text(window.undoStack->count() - 1), QStringLiteral("Draw New Region"));

    // Below the block's top edge: a new corner at (5, 5) lies on the block's edge 3-4 and is
    // inserted there, between the edge's two ends.
    window.onDrawNewRegionClicked();
    for (const auto &[x, y] : std::vector<std::pair<double, double>>{{5, 5}, {5, 0}, {0, 0}})
        Q_EMIT window.canvas->pointClicked(x, y);
    Q_EMIT window.canvas->drawingFinishRequested(); // right click
    QCOMPARE(window.document()->state().regions.size(), std::size_t(3));
    QCOMPARE(window.document()->state().regions[0].point_ids, (Ids{1, 9, 2, 3, 8, 4}));
    QCOMPARE(window.document()->state().regions[1].point_ids, (Ids{4, 8, 3, 5, 6, 7}));
    QVERIFY(window.statusLine->text().endsWith(
        QStringLiteral("Point 9 added to Region 1, Point 8 added to Region 1, Point 8 added to Region 2.")));
}

void TestGeometry::drawRegionByMouse() {
    MainWindow window;
    block(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.canvas->setObjectSnapEnabled(false);
    button(window, "drawRegionButton")->click();
    // On the 1 m snap grid the clicks land on whole metres, so (0, 5) and (10, 5) are reused.
    const auto click = [&window](double x, double y) {
        const QPoint at = window.canvas->worldToScreen(x, y).toPoint();
        QTest::mouseClick(window.canvas, Qt::LeftButton, Qt::NoModifier, at);
    };
    click(0, 5);
    click(10, 5);
    click(10.1, 9.9);
    click(0, 10);
    QCOMPARE(window.newRegionPointIds, (Ids{4, 3, 5, 6}));
    QCOMPARE(window.document()->state().points[4].x, 10.0);
    QCOMPARE(window.document()->state().points[4].y, 10.0);
    click(0, 5); // back on the first corner finishes
    QVERIFY(!window.drawingNewRegion);
    QCOMPARE(window.document()->state().regions.back().point_ids, (Ids{4, 3, 5, 6}));
    QCOMPARE(window.canvas->regionOutlines.size(), std::size_t(2));
}

void TestGeometry::drawRegionClicks_data() {
    QTest::addColumn<Ids>("clicks"); // existing points 1..4 of the block, by id
    QTest::addColumn<bool>("finished");
    QTest::addColumn<Ids>("outline");
    QTest::newRow("back to the first finishes") << Ids{1, 2, 3, 1} << true << Ids{1, 2, 3};
    QTest::newRow("repeat of the last ignored") << Ids{1, 2, 2, 3} << false << Ids{1, 2, 3};
    QTest::newRow("1, 2, 1 is no region") << Ids{1, 2, 1} << false << Ids{1, 2, 1};
}

void TestGeometry::drawRegionClicks() {
    QFETCH(Ids, clicks);
    QFETCH(bool, finished);
    QFETCH(Ids, outline);
    MainWindow window;
    block(window);
    window.canvas->setObjectSnapEnabled(false);
    window.onDrawNewRegionClicked();
    for (int id : clicks) {
        const auto &p = window.document()->state().points[std::size_t(id - 1)];
        Q_EMIT window.canvas->pointClicked(p.x, p.y);
    }
    QCOMPARE(window.drawingNewRegion, !finished);
    if (finished) {
        QCOMPARE(window.document()->state().regions.back().point_ids, outline);
        return;
    }
    QCOMPARE(window.newRegionPointIds, outline);
    window.onFinishNewRegion();
    const bool distinct = std::set<int>(outline.begin(), outline.end()).size() >= 3;
    QCOMPARE(window.drawingNewRegion, !distinct);
    if (!distinct) {
        QCOMPARE(window.statusLine->text(), QStringLiteral("Need at least 3 points to finish a region."));
        QCOMPARE(window.document()->state().regions.size(), std::size_t(1));
    }
}

void TestGeometry::drawRegionSnapReuse() {
    MainWindow window;
    block(window);
    window.canvas->setObjectSnapEnabled(false);
    window.onDrawNewRegionClicked();
    Q_EMIT window.canvas->pointClicked(0.001, 0.0); // 1 mm away, no object snap: a new point
    QCOMPARE(window.newRegionPointIds, (Ids{5}));
    window.onCancelNewRegion();
    window.canvas->setObjectSnapEnabled(true);
    window.snapSize = 1.0;
    window.onDrawNewRegionClicked();
    Q_EMIT window.canvas->pointClicked(0.8, 0.0); // within the snap size: point 1 reused
    QCOMPARE(window.newRegionPointIds, (Ids{1}));
    QCOMPARE(window.drawBarText->text(), QStringLiteral("Region: 1 point(s); double click or Enter finishes"));
}

void TestGeometry::cancelDrawingRemovesCreatedPoints() {
    MainWindow window;
    block(window);
    window.canvas->setObjectSnapEnabled(false);
    const int steps = window.undoStack->count();
    window.onDrawNewRegionClicked();
    Q_EMIT window.canvas->pointClicked(30, 0);
    Q_EMIT window.canvas->pointClicked(30, 5);
    QVERIFY(!window.drawBarFinish->isEnabled());
    Q_EMIT window.canvas->pointClicked(10, 5);
    QVERIFY(window.drawBarFinish->isEnabled());
    QCOMPARE(window.geometryPage()->pointsTable()->rowCount(), 6);
    window.onCancelNewRegion();
    QCOMPARE(pointIds(window), (Ids{1, 2, 3, 4}));
    QCOMPARE(window.geometryPage()->pointsTable()->rowCount(), 4);
    QCOMPARE(window.statusLine->text(), QStringLiteral("Region drawing canceled."));
    QCOMPARE(window.undoStack->count(), steps);
    QPushButton *draw = button(window, "drawRegionButton");
    QVERIFY(draw->isVisibleTo(draw->parentWidget()));
}

void TestGeometry::escapeOrder() {
    MainWindow window;
    block(window);
    window.canvas->setObjectSnapEnabled(false);
    QVERIFY(window.selectAction->isChecked());
    window.onDrawNewRegionClicked();
    Q_EMIT window.canvas->pointClicked(30, 0);
    Q_EMIT window.canvas->pointClicked(30, 5);
    QVERIFY(!window.selectAction->isChecked());
    QVERIFY(window.drawBar->isVisibleTo(window.drawBar->parentWidget()));
    // A text placed while the region is drawn takes the next click and the first Escape.
    window.annotationMode = 1;
    window.onEscapePressed();
    QCOMPARE(window.annotationMode, 0);
    QVERIFY(window.drawingNewRegion);
    QCOMPARE(window.statusLine->text(), QStringLiteral("Drawing cancelled."));
    window.onEscapePressed();
    QVERIFY(!window.drawingNewRegion);
    QCOMPARE(pointIds(window), (Ids{1, 2, 3, 4}));
    QVERIFY(!window.drawBar->isVisibleTo(window.drawBar->parentWidget()));
    QCOMPARE(window.statusLine->text(), QStringLiteral("Drawing cancelled."));
    QVERIFY(window.selectAction->isChecked());

    window.moveObjectAction->setChecked(true);
    QVERIFY(!window.selectAction->isChecked());
    window.onEscapePressed();
    QVERIFY(!window.moveObjectAction->isChecked());
    QCOMPARE(window.statusLine->text(), QStringLiteral("Back to normal editing."));

    window.geometryPage()->pointsTable()->selectRow(1);
    window.statusLine->clear();
    window.onEscapePressed();
    QCOMPARE(window.statusLine->text(), QStringLiteral("Selection cleared."));
    QVERIFY(!window.geometryPage()->pointsTable()->selectionModel()->hasSelection());
    window.statusLine->clear();
    window.onEscapePressed();
    QVERIFY(window.statusLine->text().isEmpty());
}

void TestGeometry::moveAndDeleteModesExcludeEachOther() {
    MainWindow window;
    // A line tool ends the object picking of Move / Offset.
    window.moveOffsetPicking = true;
    window.canvas->pickingMode = true;
    window.onDrawNewRegionClicked();
    QVERIFY(!window.moveOffsetPicking);
    QVERIFY(!window.canvas->pickingMode);
    window.onSelectMode();
    QVERIFY(!window.drawingNewRegion);
    QCOMPARE(window.statusLine->text(), QStringLiteral("Back to normal editing."));
    window.moveObjectAction->setChecked(true);
    window.deleteObjectAction->setChecked(true);
    QVERIFY(!window.moveObjectAction->isChecked());
    QCOMPARE(window.statusLine->text(),
             QStringLiteral("Delete Object mode ON: click an object to remove it (Ctrl+Z undoes)."));
    QVERIFY(!window.selectAction->isChecked());
    // Starting a region ends nothing of these two; leaving the section tab ends all.
    window.setSectionToolsEnabled(false);
    QVERIFY(!window.deleteObjectAction->isChecked());
    QVERIFY(!window.deleteObjectAction->isEnabled());
    window.setSectionToolsEnabled(true);
    QVERIFY(window.deleteObjectAction->isEnabled());
    QVERIFY(!window.deleteObjectAction->isChecked());
}

void TestGeometry::undoOfEachEdit() {
    MainWindow window;
    window.canvas->setObjectSnapEnabled(false);
    struct Step {
        QString name;
        std::function<void()> edit;
    };
    const std::vector<Step> steps = {
        {"Add Point", [&] { window.geometryPage()->onAddPoint(); }},
        {"Add Point", [&] { window.geometryPage()->onAddPoint(); }},
        {"Edit Point", [&] { typeInto(window.geometryPage()->pointsTable(), 1, 2, QStringLiteral("4")); }},
        {"Draw New Region",
         [&] {
             window.onDrawNewRegionClicked();
             Q_EMIT window.canvas->pointClicked(0, 0);
             Q_EMIT window.canvas->pointClicked(2, 0);
             Q_EMIT window.canvas->pointClicked(2, 4);
             Q_EMIT window.canvas->pointClicked(0, 3);
             window.onFinishNewRegion();
         }},
        {"Edit Region", [&] { typeInto(window.geometryPage()->regionsTable(), 0, 4, QStringLiteral("12")); }},
        {"Add Region", [&] { window.geometryPage()->onAddRegion(); }},
        {"Renumber Points and Regions",
         [&] {
             window.document()->edit().points[0].id = 9;
             window.document()->edit().regions[0].point_ids[0] = 9;
             window.geometryPage()->onRenumberPointsAndRegions();
         }},
    };
    std::vector<std::string> documents{window.document()->projectToJsonString()};
    for (const Step &step : steps) {
        step.edit();
        QCOMPARE(window.undoStack->text(window.undoStack->count() - 1), step.name);
        documents.push_back(window.document()->projectToJsonString());
    }
    QCOMPARE(window.undoStack->count(), int(steps.size()));
    for (int k = int(steps.size()) - 1; k >= 0; --k) {
        window.undoStack->undo();
        QCOMPARE(window.document()->projectToJsonString(), documents[std::size_t(k)]);
        QCOMPARE(window.geometryPage()->pointsTable()->rowCount(), int(window.document()->state().points.size()));
        QCOMPARE(window.geometryPage()->regionsTable()->rowCount(), int(window.document()->state().regions.size()));
    }
    QVERIFY(window.document()->state().points.empty());
    for (std::size_t k = 1; k <= steps.size(); ++k) {
        window.undoStack->redo();
        QCOMPARE(window.document()->projectToJsonString(), documents[k]);
    }
}

void TestGeometry::deleteRegion() {
    MainWindow window;
    block(window);
    window.document()->edit().regions.push_back(region(2, {3, 4, 2}));
    window.refreshRegionsTable();
    window.geometryPage()->onDeleteRegion();
    QCOMPARE(window.statusLine->text(), QStringLiteral("Select a region row to delete first."));
    QCOMPARE(window.document()->state().regions.size(), std::size_t(2));
    const std::string before = window.document()->projectToJsonString();
    window.document()->takeSnapshotBaseline();
    window.geometryPage()->regionsTable()->selectRow(1); // every point of region 2 is also region 1's
    window.geometryPage()->onDeleteRegion();
    QCOMPARE(window.statusLine->text(), QStringLiteral("Region 2 deleted. Ctrl+Z undoes."));
    QCOMPARE(window.document()->state().points.size(), std::size_t(4));
    window.geometryPage()->regionsTable()->selectRow(0);
    window.geometryPage()->onDeleteRegion();
    QCOMPARE(window.statusLine->text(),
             QStringLiteral("Region 1 deleted with 4 point(s) no other region used. Ctrl+Z undoes."));
    QVERIFY(window.document()->state().points.empty());
    QCOMPARE(window.undoStack->text(window.undoStack->count() - 1), QStringLiteral("Delete Region"));
    window.undoStack->undo();
    window.undoStack->undo();
    QCOMPARE(window.document()->projectToJsonString(), before);
    QCOMPARE(window.geometryPage()->regionsTable()->rowCount(), 2);
}

void TestGeometry::canvasSync() {
    MainWindow window;
    // Points without regions: no ground line, every point loose.
    setPoints(window, {{1, 0, 0}, {2, 10, 0}});
    window.updateCanvasFromInputs();
    QVERIFY(window.canvas->groundProfile.empty());
    QCOMPARE(window.canvas->standalonePoints.size(), std::size_t(2));

    // A wall: two regions meet in a vertical step at x = 10; the ground has samples either side.
    setPoints(window, {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}, {5, 20, 0}, {6, 20, 4}, {7, 10, 4}});
    window.document()->edit().regions = {region(1, {1, 2, 7, 3, 4}), region(2, {2, 5, 6, 7})};
    window.document()->edit().regionMaterialIds = {-1, -1};
    window.refreshRegionsTable();
    window.updateCanvasFromInputs();
    const auto &ground = window.canvas->groundProfile;
    QVERIFY(ground.size() > 2);
    bool stepLeft = false, stepRight = false;
    for (const auto &[x, y] : ground) {
        if (x < 10 && x > 9.99 && std::abs(y - 10) < 1e-9)
            stepLeft = true;
        if (x > 10 && x < 10.01 && std::abs(y - 4) < 1e-9)
            stepRight = true;
    }
    QVERIFY(stepLeft && stepRight);
    window.document()->edit().regionMaterialIds = {-1, -2};
    window.rebuildCanvasRegions();
    QCOMPARE(window.canvas->regionLabels.size(), qsizetype(2));
    QCOMPARE(window.canvas->regionLabels[0], QStringLiteral("R1"));
    QVERIFY(window.canvas->regionLabels[1].isEmpty()); // No soil has no label
}

QTEST_MAIN(TestGeometry)
#include "tst_geometry.moc"
