// A generated section applied to the window as a new project: its materials, water, loads and
// piles in the pages, the single case, the report, and the one undo step that brings the old
// project back.
#include "WindowTestCase.h"

#include "document/ProjectDocument.h"
#include "engine/templates.h"
#include "inputs/GeometryPage.h"
#include "inputs/MaterialsPage.h"
#include "inputs/ReinforcePage.h"
#include "inputs/WaterPage.h"
#include "widgets/StatusLine.h"

#include <QComboBox>
#include <QTableWidget>
#include <QUndoStack>

// These tests call applyGeneratedSection() directly, with no dialog between. Most expected counts
// and names are written out from the generators' defaults, so a changed default in a generator has
// to be followed here.
class TestTemplatesApply : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void bringsTheSectionWithItsMaterialsWaterAndPiles();
    void onlyTheOldProjectIsUndone();
    void aTitledStepKeepsTheEnteredSoils();
};

void TestTemplatesApply::bringsTheSectionWithItsMaterialsWaterAndPiles() {
    // The empty braces take the generator's default parameters, which the literal counts below (21
    // points, 7 regions, 6 piles) belong to.
    const slope_stability::GeneratedSection section = slope_stability::generate_river_bank_piles({});
    window_->applyGeneratedSection(section, QString(), {}, true);
    const tarvelo::ProjectState &project = window_->document()->state();

    QCOMPARE(project.points.size(), section.points.size());
    QCOMPARE(window_->parts().geometryPage->pointsTable()->model()->rowCount(), int(section.points.size()));
    // Each region gets a material of its own, so the two counts agree and materials[1] belongs to
    // the second region.
    QCOMPARE(project.materials.size(), section.regions.size());
    QCOMPARE(window_->parts().materialsPage->materialsModel()->rowCount(), int(section.regions.size()));
    QCOMPARE(project.materials.front().name, QStringLiteral("Rock facing"));
    QCOMPARE(project.materials.front().colour, QStringLiteral("#D9C08C"));
    QCOMPARE(project.materials[1].colour, QStringLiteral("#9FB3B8"));
    // The section has a water line, which sets the mode to index 1; the excavation in the last
    // test, applied without one, leaves it at 0.
    QCOMPARE(window_->parts().waterPage->porePressureModeCombo()->currentIndex(), 1);
    QCOMPARE(project.water.waterTablePoints, section.water_line);
    QCOMPARE(window_->parts().reinforcePage->reinforcementsTable()->rowCount(), 6);
    QVERIFY(project.view.searchAreaShown);

    QCOMPARE(window_->document()->cases().size(), std::size_t(1));
    QCOMPARE(window_->document()->cases().front().name, QStringLiteral("Case 1"));
    QVERIFY(window_->document()->cases().front().checked);
    QCOMPARE(window_->statusLine()->text(),
             QStringLiteral("Generated 21 point(s) and 7 region(s). Soil properties are placeholders; set the real "
                            "values in the Materials table. Analysis cases reset to one, search grid back to Auto. "
                            "6 pile(s) added to the Reinforcement table."));
    QCOMPARE(window_->statusLine()->styleSheet(), QStringLiteral("color: #060;"));
    QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("New from Template"));
    QVERIFY(window_->document()->isModified());
}

void TestTemplatesApply::onlyTheOldProjectIsUndone() {
    // Two sections are applied in a row, so the second has a generated project to replace and to
    // bring back.
    window_->applyGeneratedSection(slope_stability::generate_road_embankment({}), QString(), {}, true);
    window_->applyGeneratedSection(slope_stability::generate_fill({}), QString(), {}, true);
    // The second section leaves one step, not two: the first one's step is gone, and undo reaches
    // back no further than the embankment.
    QCOMPARE(window_->undoStack()->count(), 1);
    window_->undoStack()->undo();
    // The embankment is back, whole: its three regions and their materials, no water.
    const tarvelo::ProjectState &project = window_->document()->state();
    QCOMPARE(project.regions.size(), std::size_t(3));
    QCOMPARE(project.materials.front().name, QStringLiteral("Embankment"));
    QCOMPARE(window_->parts().geometryPage->pointsTable()->model()->rowCount(), 10);
    QVERIFY(!window_->undoStack()->canUndo());
    // QUndoStack::undo() does nothing on a stack with no step left, so the embankment must still
    // be there afterwards.
    window_->undoStack()->undo();
    QCOMPARE(window_->document()->state().materials.front().name, QStringLiteral("Embankment"));
    window_->undoStack()->redo();
    QCOMPARE(window_->document()->state().materials.front().name, QStringLiteral("Fill"));
}

void TestTemplatesApply::aTitledStepKeepsTheEnteredSoils() {
    slope_stability::GeneratedSection section = slope_stability::generate_excavation({});
    // Names are left for two of the four regions, so the third (index 2) falls back to a numbered
    // name: 2 + 1 gives "Layer 3".
    section.region_names.resize(2);
    // The title names the undo step and opens the status text; with false as the last argument
    // that text says the soil properties are "as entered".
    window_->applyGeneratedSection(section, QStringLiteral("New from dimensions"), {}, false);
    const tarvelo::ProjectState &project = window_->document()->state();
    QCOMPARE(project.materials[2].name, QStringLiteral("Layer 3"));
    QVERIFY(project.materials[2].colour.isEmpty());
    QCOMPARE(window_->parts().waterPage->porePressureModeCombo()->currentIndex(), 0);
    QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("New from dimensions"));
    QVERIFY(window_->statusLine()->text().startsWith(
        QStringLiteral("New from dimensions: 14 point(s) and 4 region(s), with the soil properties as entered.")));

    bool ran = false;
    // Set before the call, since the note is worked into the status text while the section is
    // applied: it follows the point and region counts.
    window_->descriptionSoilNote = QStringLiteral("soils from the description.");
    // The callback may capture a local by reference because it runs inside this call, as the check
    // right after it requires.
    window_->applyGeneratedSection(
        section, QStringLiteral("New from AI description"), [&ran] { ran = true; }, true);
    QVERIFY(ran);
    // The callback adds no case, so the count in the text is the single case a generated section
    // leaves.
    QCOMPARE(window_->statusLine()->text(),
             QStringLiteral("New from AI description: 14 point(s) and 4 region(s); soils from the description. 1 "
                            "analysis case(s) from the description; search grid back to Auto."));
}

QTEST_MAIN(TestTemplatesApply)
#include "moc_WindowTestCase.cpp"
#include "tst_templatesapply.moc"
