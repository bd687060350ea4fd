// The section editor's tools and modes: drawing new regions by clicks (reused and shared
// corners, finishing and cancelling), Escape and Select in their order, the object modes, and the
// canvas kept in step with the document.
#include "SectionEditorFixture.h"

#include "canvas/SlopeCanvas.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <set>

namespace {

using Ids = std::vector<int>;
using fixture::region;

// A 10 x 5 block: points 1 (0, 0), 2 (10, 0), 3 (10, 5), 4 (0, 5) and region 1 over them.
void block(fixture::Editor &e) {
    fixture::load(e, {{1, 0, 0}, {2, 10, 0}, {3, 10, 5}, {4, 0, 5}}, {region(1, {1, 2, 3, 4})});
}

Ids pointIds(const fixture::Editor &e) {
    Ids ids;
    for (const auto &p : e.state().points)
        ids.push_back(p.id);
    return ids;
}

} // namespace

class TestSectionEditorTools : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }
    void init() { e_ = std::make_unique<fixture::Editor>(); }
    void cleanup() { e_.reset(); }

    void nextIds_data();
    void nextIds();
    void drawRegionSharingCorners();
    void drawRegionClicks_data();
    void drawRegionClicks();
    void drawRegionSnapReuse();
    void cancelDrawingRemovesCreatedPoints();
    void escapeOrder();
    void escapeAndSelectHideTheResultsFirst_data();
    void escapeAndSelectHideTheResultsFirst();
    void moveAndDeleteModesExcludeEachOther();
    void canvasSync();

private:
    PrivateSettings settings_;
    std::unique_ptr<fixture::Editor> e_;
};

void TestSectionEditorTools::nextIds_data() {
    QTest::addColumn<Ids>("used");
    QTest::addColumn<int>("next");
    QTest::newRow("gap") << Ids{1, 2, 4} << 3;
    QTest::newRow("no 1") << Ids{2, 3} << 1;
    QTest::newRow("none") << Ids{} << 1;
    QTest::newRow("zero and negative do not count") << Ids{0, -5} << 1;
}

void TestSectionEditorTools::nextIds() {
    QFETCH(Ids, used);
    QFETCH(int, next);
    fixture::Editor &e = *e_;
    for (int id : used) {
        e.edit().points.push_back({id, 0, 0});
        e.edit().regions.push_back(region(id, {}));
    }
    QCOMPARE(e->nextPointId(), next);
    QCOMPARE(e->nextRegionId(), next);
}

void TestSectionEditorTools::drawRegionSharingCorners() {
    fixture::Editor &e = *e_;
    block(e);
    e.canvas.setObjectSnapEnabled(false);
    QSignalSpy drawing(e.editor.get(), &tarvelo::SectionEditor::drawingNewRegionChanged);
    QSignalSpy corners(e.editor.get(), &tarvelo::SectionEditor::newRegionPointsChanged);
    e->onDrawNewRegionClicked();
    QVERIFY(e->drawingNewRegion());
    QCOMPARE(drawing.size(), 1);
    QCOMPARE(drawing.last().at(0).toBool(), true);
    // Above the block: (0, 5) is corner 4; (20, 5) and the rest are new. Corner 3 at (10, 5)
    // lies inside the new region's bottom edge and joins its outline.
    for (const auto &[x, y] : std::vector<std::pair<double, double>>{{0, 5}, {20, 5}, {20, 10}, {0, 10}})
        Q_EMIT e.canvas.pointClicked(x, y);
    QCOMPARE(corners.last().at(0).toInt(), 4);
    Q_EMIT e.canvas.drawingCompleteRequested(); // double click
    QVERIFY(!e->drawingNewRegion());
    QCOMPARE(drawing.last().at(0).toBool(), false);
    QCOMPARE(e.state().regions.size(), std::size_t(2));
    QCOMPARE(e.state().regions[1].point_ids, (Ids{4, 3, 5, 6, 7}));
    QCOMPARE(e.state().regionMaterialIds, (Ids{-1, -1}));
    QCOMPARE(e.status(), QStringLiteral("Region 2 created with 5 points; set its material properties in the Regions "
                                        "table. Point 3 added to Region 2."));
    QCOMPARE(e.undoStack.text(e.undoStack.count() - 1), QStringLiteral("Draw New Region"));

    // Below the block's top edge: a new corner at (5, 5) lies on the block's edge 3-4 and is
    // inserted there, between the edge's two ends.
    e->onDrawNewRegionClicked();
    for (const auto &[x, y] : std::vector<std::pair<double, double>>{{5, 5}, {5, 0}, {0, 0}})
        Q_EMIT e.canvas.pointClicked(x, y);
    Q_EMIT e.canvas.drawingFinishRequested(); // right click
    QCOMPARE(e.state().regions.size(), std::size_t(3));
    QCOMPARE(e.state().regions[0].point_ids, (Ids{1, 9, 2, 3, 8, 4}));
    QCOMPARE(e.state().regions[1].point_ids, (Ids{4, 8, 3, 5, 6, 7}));
    QVERIFY(e.status().endsWith(
        QStringLiteral("Point 9 added to Region 1, Point 8 added to Region 1, Point 8 added to Region 2.")));
}

void TestSectionEditorTools::drawRegionClicks_data() {
    QTest::addColumn<Ids>("clicks"); // existing points 1..4 of the block, by id
    QTest::addColumn<bool>("finished");
    QTest::addColumn<Ids>("outline");
    QTest::newRow("back to the first finishes") << Ids{1, 2, 3, 1} << true << Ids{1, 2, 3};
    QTest::newRow("repeat of the last ignored") << Ids{1, 2, 2, 3} << false << Ids{1, 2, 3};
    QTest::newRow("1, 2, 1 is no region") << Ids{1, 2, 1} << false << Ids{1, 2, 1};
}

void TestSectionEditorTools::drawRegionClicks() {
    QFETCH(Ids, clicks);
    QFETCH(bool, finished);
    QFETCH(Ids, outline);
    fixture::Editor &e = *e_;
    block(e);
    e.canvas.setObjectSnapEnabled(false);
    e->onDrawNewRegionClicked();
    for (int id : clicks) {
        const auto &p = e.state().points[std::size_t(id - 1)];
        Q_EMIT e.canvas.pointClicked(p.x, p.y);
    }
    QCOMPARE(e->drawingNewRegion(), !finished);
    if (finished) {
        QCOMPARE(e.state().regions.back().point_ids, outline);
        return;
    }
    QCOMPARE(e->newRegionPointIds(), outline);
    e->onFinishNewRegion();
    const bool distinct = std::set<int>(outline.begin(), outline.end()).size() >= 3;
    QCOMPARE(e->drawingNewRegion(), !distinct);
    if (!distinct) {
        QCOMPARE(e.status(), QStringLiteral("Need at least 3 points to finish a region."));
        QCOMPARE(e.state().regions.size(), std::size_t(1));
    }
}

void TestSectionEditorTools::drawRegionSnapReuse() {
    fixture::Editor &e = *e_;
    block(e);
    e.canvas.setObjectSnapEnabled(false);
    e->onDrawNewRegionClicked();
    Q_EMIT e.canvas.pointClicked(0.001, 0.0); // 1 mm away, no object snap: a new point
    QCOMPARE(e->newRegionPointIds(), (Ids{5}));
    e->onCancelNewRegion();
    e.canvas.setObjectSnapEnabled(true);
    e.services.snap = 1.0;
    e->onDrawNewRegionClicked();
    Q_EMIT e.canvas.pointClicked(0.8, 0.0); // within the snap size: point 1 reused
    QCOMPARE(e->newRegionPointIds(), (Ids{1}));
    QVERIFY(e.services.drawBarShown());
    QCOMPARE(e.services.drawBar->text, QStringLiteral("Region: 1 point(s); double click or Enter finishes"));
}

void TestSectionEditorTools::cancelDrawingRemovesCreatedPoints() {
    fixture::Editor &e = *e_;
    block(e);
    e.canvas.setObjectSnapEnabled(false);
    const int steps = e.undoStack.count();
    QSignalSpy drawing(e.editor.get(), &tarvelo::SectionEditor::drawingNewRegionChanged);
    e->onDrawNewRegionClicked();
    Q_EMIT e.canvas.pointClicked(30, 0);
    Q_EMIT e.canvas.pointClicked(30, 5);
    QVERIFY(!e.services.drawBar->finishEnabled);
    Q_EMIT e.canvas.pointClicked(10, 5);
    QVERIFY(e.services.drawBar->finishEnabled);
    QCOMPARE(e.state().points.size(), std::size_t(6));
    const int refreshes = e.services.pointsTableRefreshes;
    e->onCancelNewRegion();
    QCOMPARE(pointIds(e), (Ids{1, 2, 3, 4}));
    QVERIFY(e.services.pointsTableRefreshes > refreshes);
    QCOMPARE(e.status(), QStringLiteral("Region drawing canceled."));
    QCOMPARE(e.undoStack.count(), steps);
    QCOMPARE(drawing.size(), 2);
    QCOMPARE(drawing.last().at(0).toBool(), false);
    QVERIFY(!e.services.drawBarShown());
}

void TestSectionEditorTools::escapeOrder() {
    fixture::Editor &e = *e_;
    block(e);
    e.canvas.setObjectSnapEnabled(false);
    QVERIFY(e.services.selectChecked);
    e->onDrawNewRegionClicked();
    Q_EMIT e.canvas.pointClicked(30, 0);
    Q_EMIT e.canvas.pointClicked(30, 5);
    QVERIFY(!e.services.selectChecked);
    QVERIFY(e.services.drawBarShown());
    // A text placed while the region is drawn takes the next click and the first Escape.
    e->onPlaceTextAnnotationClicked();
    QCOMPARE(e->annotationMode(), 1);
    e->onEscapePressed();
    QCOMPARE(e->annotationMode(), 0);
    QVERIFY(e->drawingNewRegion());
    QCOMPARE(e.status(), QStringLiteral("Drawing cancelled."));
    e->onEscapePressed();
    QVERIFY(!e->drawingNewRegion());
    QCOMPARE(pointIds(e), (Ids{1, 2, 3, 4}));
    QVERIFY(!e.services.drawBarShown());
    QCOMPARE(e.status(), QStringLiteral("Drawing cancelled."));
    QVERIFY(e.services.selectChecked);

    e.services.setObjectModeOn(tarvelo::SectionEditorServices::ObjectMode::Move, true);
    QVERIFY(!e.services.selectChecked);
    e->onEscapePressed();
    QVERIFY(!e.services.moveMode);
    QCOMPARE(e.status(), QStringLiteral("Back to normal editing."));

    e.services.tableSelection = true; // a row of the Points table
    e.statusLine.clear();
    e->onEscapePressed();
    QCOMPARE(e.status(), QStringLiteral("Selection cleared."));
    QVERIFY(!e.services.tableSelection);
    e.statusLine.clear();
    e->onEscapePressed();
    QVERIFY(e.status().isEmpty());
}

void TestSectionEditorTools::escapeAndSelectHideTheResultsFirst_data() {
    QTest::addColumn<bool>("select"); // Select, else Escape
    QTest::newRow("Escape") << false;
    QTest::newRow("Select") << true;
}

void TestSectionEditorTools::escapeAndSelectHideTheResultsFirst() {
    QFETCH(bool, select);
    fixture::Editor &e = *e_;
    const auto press = [&] { select ? e->onSelectMode() : e->onEscapePressed(); };
    // Nothing drawn as a result: nothing to hide, nothing said.
    press();
    QVERIFY(!e.canvas.resultsShown().resultsHidden);
    QVERIFY(e.status().isEmpty());

    // With a result on the section and a row picked: the picks go, and hiding is all that is said.
    e.canvas.setCriticalFsLabel(1.25, QStringLiteral("M-P"));
    e.services.tableSelection = true;
    press();
    QVERIFY(e.canvas.resultsShown().resultsHidden);
    QVERIFY(!e.services.tableSelection);
    QCOMPARE(e.status(), QStringLiteral("Results hidden; click a case to show them again."));
    QCOMPARE(e.statusLine.styleSheet(), QStringLiteral("color: #666;"));
    // Hidden already: the next press says nothing of them.
    e.statusLine.clear();
    press();
    QVERIFY(e.status().isEmpty());

    e->showResultsOnSection();
    QVERIFY(!e.canvas.resultsShown().resultsHidden);
    QCOMPARE(e.status(), QStringLiteral("Results shown again."));
    QCOMPARE(e.statusLine.styleSheet(), QStringLiteral("color: #069;"));
    // An input edit draws the section without its old results, shown again.
    press();
    QVERIFY(e.canvas.resultsShown().resultsHidden);
    e->updateCanvasFromInputs();
    QVERIFY(!e.canvas.resultsShown().resultsHidden && !e.canvas.resultsShown().criticalFsShown);
}

void TestSectionEditorTools::moveAndDeleteModesExcludeEachOther() {
    fixture::Editor &e = *e_;
    // A line tool ends the object picking of Move / Offset.
    e->onMoveOffset();
    QVERIFY(e->moveOffsetPicking());
    QVERIFY(e.canvas.editingState().picking);
    e->onDrawNewRegionClicked();
    QVERIFY(!e->moveOffsetPicking());
    QVERIFY(!e.canvas.editingState().picking);
    QVERIFY(!e->moveOffsetDialog());
    e->onSelectMode();
    QVERIFY(!e->drawingNewRegion());
    QCOMPARE(e.status(), QStringLiteral("Back to normal editing."));
    using Mode = tarvelo::SectionEditorServices::ObjectMode;
    e.services.setObjectModeOn(Mode::Move, true);
    e.services.setObjectModeOn(Mode::Delete, true);
    QVERIFY(!e.services.moveMode);
    QCOMPARE(e.status(), QStringLiteral("Delete Object mode ON: click an object to remove it (Ctrl+Z undoes)."));
    QVERIFY(!e.services.selectChecked);
    // Starting a region ends nothing of these two; leaving the section tab ends all.
    e->setSectionToolsEnabled(false);
    QVERIFY(!e.services.deleteMode);
    QVERIFY(!e.services.commandsEnabled);
    e->setSectionToolsEnabled(true);
    QVERIFY(e.services.commandsEnabled);
    QVERIFY(!e.services.deleteMode);
}

void TestSectionEditorTools::canvasSync() {
    fixture::Editor &e = *e_;
    // Points without regions: no ground line, every point loose.
    e.edit().points = {{1, 0, 0}, {2, 10, 0}};
    e->updateCanvasFromInputs();
    QVERIFY(e.canvas.scene().groundProfile.value().empty());
    QCOMPARE(e.canvas.scene().standalonePoints.size(), std::size_t(2));

    // A wall: two regions meet in a vertical step at x = 10; the ground has samples either side.
    e.edit().points = {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}, {5, 20, 0}, {6, 20, 4}, {7, 10, 4}};
    e.edit().regions = {region(1, {1, 2, 7, 3, 4}), region(2, {2, 5, 6, 7})};
    e.edit().regionMaterialIds = {-1, -1};
    e->updateCanvasFromInputs();
    const auto ground = e.canvas.scene().groundProfile.value();
    QVERIFY(ground.size() > 2);
    bool stepLeft = false, stepRight = false;
    for (const auto &[x, y] : ground) {
        if (x < 10 && x > 9.99 && std::abs(y - 10) < 1e-9)
            stepLeft = true;
        if (x > 10 && x < 10.01 && std::abs(y - 4) < 1e-9)
            stepRight = true;
    }
    QVERIFY(stepLeft && stepRight);
    e.edit().regionMaterialIds = {-1, -2};
    e->rebuildCanvasRegions();
    QCOMPARE(e.canvas.scene().regionLabels.size(), qsizetype(2));
    QCOMPARE(e.canvas.scene().regionLabels[0], QStringLiteral("R1"));
    QVERIFY(e.canvas.scene().regionLabels[1].isEmpty()); // No soil has no label

    // An edit of the inputs drops the shown results; a redraw that keeps them does not.
    const int cleared = e.services.resultRowsCleared;
    e->redrawKeepingResults();
    QCOMPARE(e.services.resultRowsCleared, cleared);
    e->updateCanvasFromInputs();
    QCOMPARE(e.services.resultRowsCleared, cleared + 1);

    // Soil values the engine refuses (a negative c', a friction angle of 90) do not freeze the
    // ground line: it follows the outlines alone.
    e.edit().regionMaterialIds = {-1, -1};
    e.edit().regions[0].c = -5.0;
    e.edit().regions[1].phi_deg = 90.0;
    e->updateCanvasFromInputs();
    QVERIFY(!e.canvas.scene().groundProfile.value().empty());
    QCOMPARE(e.canvas.scene().groundProfile.value().back().first, 20.0);
    QCOMPARE(e.canvas.scene().groundProfile.value().back().second, 4.0);
    e.edit().points[5] = {6, 20, 2}; // the right-hand ground drops to 2 m at x = 20
    e->updateCanvasFromInputs();
    QCOMPARE(e.canvas.scene().groundProfile.value().back().second, 2.0);

    // The ground goes with the side the analysis runs from, which the frame knows.
    e.services.fromRight = true;
    e->updateCanvasFromInputs();
    QVERIFY(e.canvas.scene().analysisFromRight);
    e.services.fromRight = false;
    e->updateCanvasFromInputs();
    QVERIFY(!e.canvas.scene().analysisFromRight);
}

QTEST_MAIN(TestSectionEditorTools)
#include "tst_sectioneditor_tools.moc"
