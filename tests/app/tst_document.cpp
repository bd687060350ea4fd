// The window over its project document: what the document loads or undoes reaches the tables.
#include "../widgets/TestSettings.h"

#include "app/MainWindow.h"
#include "inputs/GeometryPage.h"

#include <QComboBox>
#include <QTableWidget>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

// Drives a real MainWindow through its document and reads the results back from the geometry page,
// the undo stack and the window title. One test loads a project from JSON text, compares the text
// written back, and then tries a text that must be rejected. The other follows one edit through
// snapshot, undo and redo. The settings object made once at the start is cleared before each test,
// so no test sees what another stored.
slope_stability::Region region(int id, std::vector<int> outline, double c) {
    slope_stability::Region r;
    r.id = id;
    r.point_ids = std::move(outline);
    r.unit_weight = 18.0;
    r.c = c;
    r.phi_deg = 25.0;
    return r;
}

} // namespace

class TestDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void loadedProjectReachesTheTables();
    void snapshotOnlyWhenChanged();

private:
    std::unique_ptr<PrivateSettings> settings_;
};

void TestDocument::initTestCase() {
    settings_ = std::make_unique<PrivateSettings>();
    QVERIFY(settings_->isValid());
}

void TestDocument::init() {
    PrivateSettings::clear();
}

void TestDocument::loadedProjectReachesTheTables() {
    tarvelo::ProjectState state;
    // 0.1 has no exact binary form, so the text comparison below also checks that numbers survive
    // being written, read and written again.
    state.points = {{1, 0.1, 0}, {2, 10, 0}, {3, 10, 5}};
    state.regions = {region(4, {1, 2, 3}, 12.5), region(6, {3, 2, 1}, 0)};
    state.regions[1].pore_pressure_acts = false; // as its material: a region follows its material's setting
    // Parallel to regions: region 4 gets -1, which matches no material in the list, and region 6
    // gets material 7.
    state.regionMaterialIds = {-1, 7};
    state.materials.push_back({7, QStringLiteral("Sandy ü"), 19, 0, 33, false, QStringLiteral("#a0b0c0")});
    const std::string text = tarvelo::projectToJsonString(state);

    MainWindow window;
    window.document()->loadProjectFromJsonString(text);
    QCOMPARE(window.document()->projectToJsonString(), text);
    QCOMPARE(window.parts().geometryPage->pointsTable()->model()->rowCount(), 3);
    // Row 1 is region 6, whose outline must keep its order 3, 2, 1 and not be sorted.
    QCOMPARE(window.parts().geometryPage->regionsTable()->item(1, 1)->text(), QStringLiteral("3,2,1"));
    const auto *materialCombo = qobject_cast<QComboBox *>(window.parts().geometryPage->regionsTable()->cellWidget(1, 2));
    QVERIFY(materialCombo);
    QCOMPARE(materialCombo->currentText(), QStringLiteral("Sandy ü"));

    QVERIFY_THROWS_EXCEPTION(tarvelo::ProjectFormatError,
                             window.document()->loadProjectFromJsonString("{\"format\": \"other\"}"));
    // The rejected text must leave the earlier project in place, so the three points are still
    // listed.
    QCOMPARE(window.parts().geometryPage->pointsTable()->model()->rowCount(), 3);
}

void TestDocument::snapshotOnlyWhenChanged() {
    MainWindow window;
    tarvelo::ProjectDocument *document = window.document();
    document->pushSnapshotIfChanged(QStringLiteral("Nothing"));
    QCOMPARE(window.undoStack()->count(), 0);
    window.parts().geometryPage->onAddPoint();
    QCOMPARE(window.undoStack()->count(), 1);
    QCOMPARE(window.undoStack()->undoText(), QStringLiteral("Add Point"));
    QVERIFY(window.windowTitle().endsWith(QLatin1Char('*')));
    // While this flag is set a changed state is not recorded: point 9 is added, yet the stack
    // stays at one entry.
    document->setLoadingCase(true);
    document->edit().points.push_back({9, 1, 1});
    document->pushSnapshotIfChanged(QStringLiteral("Ignored while a case loads"));
    document->setLoadingCase(false);
    QCOMPARE(window.undoStack()->count(), 1);
    window.undoStack()->undo();
    // Undo restores the whole state from before Add Point, so the unrecorded point 9 goes too.
    // Redo then brings back one row, not two.
    QVERIFY(document->state().points.empty());
    QCOMPARE(window.parts().geometryPage->pointsTable()->model()->rowCount(), 0);
    QVERIFY(!window.windowTitle().endsWith(QLatin1Char('*')));
    window.undoStack()->redo();
    QCOMPARE(window.parts().geometryPage->pointsTable()->model()->rowCount(), 1);
}

QTEST_MAIN(TestDocument)
#include "tst_document.moc"
