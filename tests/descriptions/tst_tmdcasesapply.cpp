// A description put into an applied section: described soil values on materials and regions, the
// soil note, the review's renaming, the import notes with the assumptions, and one ticked case per
// planned case carrying its own water, loads, seismic pair and the shared soils.
#include "../widgets/TestSettings.h"

#include "descriptions/TmdCasesApply.h"
#include "document/ProjectDocument.h"

#include <QtTest>

using tarvelo::ProjectDocument;

namespace {

// Two regions, one of clay and one of fill, as a template applies them (placeholder values).
void fillSection(ProjectDocument &document) {
    // The state is edited in place through this reference, and the document is told once, after
    // points, regions and materials all agree.
    tarvelo::ProjectState &state = document.edit();
    // Each point is an id, x and y. Points 3 and 4 at y = 5 belong to both regions, the clay lying
    // below that line and the fill above it.
    state.points = {{1, 0, 0}, {2, 10, 0}, {3, 10, 5}, {4, 0, 5}, {5, 10, 8}, {6, 0, 8}};
    slope_stability::Region clay{1, {1, 2, 3, 4}, 17.0, 1.0, 20.0, true, std::nullopt};
    slope_stability::Region fill{2, {4, 3, 5, 6}, 17.0, 1.0, 20.0, true, std::nullopt};
    state.regions = {clay, fill};
    // This list and labelOffsets run parallel to regions, one entry per region in the same order:
    // region 0 has material 1, region 1 material 2.
    state.regionMaterialIds = {1, 2};
    state.labelOffsets = {std::nullopt, std::nullopt};
    tarvelo::Material m1;
    m1.id = 1;
    m1.name = QStringLiteral("Clay");
    m1.unitWeight = 17.0;
    m1.c = 1.0;
    m1.phi = 20.0;
    // Fill copies Clay's 17, 1 and 20, the same figures the regions hold. A soil that the
    // description leaves out can then be recognised by its unchanged 17.
    tarvelo::Material m2 = m1;
    m2.id = 2;
    m2.name = QStringLiteral("Fill");
    state.materials = {m1, m2};
    document.notifyChanged(ProjectDocument::Section | ProjectDocument::Materials);
    // The section starts out with a single case, so the three cases found later come from applying
    // the plan.
    document.startSingleCase(QStringLiteral("Case 1"));
}

tarvelo::TmdDescription description() {
    tarvelo::TmdDescription d;
    d.title = "River bank at km 4";
    // Clay alone is described, as unit weight, c and phi. Fill is left out so that the note has a
    // soil to warn about.
    d.materials = {{"Clay", 18.5, 12.0, 24.0}};
    d.assumptions = {{"A1", "The river is at 4.5 m.", true}, {"R1", "Fill is loose.", true}};
    return d;
}

// Each case sets only what it is about. The zeros and empty lists expected elsewhere rest on the
// defaults of TmdCaseInputs. As the expectations show, a pore_mode left alone gives Dry, 1 the
// water table and 2 Ru.
std::vector<tarvelo::TmdCaseInputs> threeCases() {
    tarvelo::TmdCaseInputs dry;
    dry.name = "Dry";
    tarvelo::TmdCaseInputs flood;
    flood.name = "Flood";
    flood.pore_mode = 1;
    flood.water_line = {{0.0, 4.5}, {10.0, 4.5}};
    flood.live_loads = {{2.0, 6.0, 10.0}};
    tarvelo::TmdCaseInputs quake;
    quake.name = "Quake";
    quake.pore_mode = 2;
    quake.ru = 0.25;
    quake.kh = 0.15;
    quake.kv = -0.05;
    return {dry, flood, quake};
}

} // namespace

class TstTmdCasesApply : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }

    void soilsNotesAndCases() {
        ProjectDocument document;
        fillSection(document);
        // Maps the old name to the new one. Clay has no entry and must keep its name.
        const QMap<QString, QString> renaming{{QStringLiteral("Fill"), QStringLiteral("Rock fill")}};
        const QString note = tarvelo::applyTmdCasesToDocument(document, description(), threeCases(), &renaming);
        // The note speaks of Fill, the name before the renaming, although the material is called
        // Rock fill afterwards.
        QCOMPARE(note, QStringLiteral("the soil properties of Fill are the template's placeholders: set the real "
                                      "values in the Materials table."));
        QVERIFY(!document.loadingCase());

        const auto &cases = document.cases();
        QCOMPARE(cases.size(), size_t(3));
        QCOMPARE(cases[0].name, QStringLiteral("Dry"));
        QCOMPARE(cases[1].name, QStringLiteral("Flood"));
        QCOMPARE(cases[2].name, QStringLiteral("Quake"));
        // New cases come ticked and without a result, since nothing has been computed for them
        // yet.
        for (const auto &c : cases)
            QVERIFY(c.checked && !c.hasResult());
        QCOMPARE(document.openCaseIndex(), 0);

        struct Expect {
            tarvelo::PorePressureMode mode;
            size_t waterPoints;
            size_t loads;
            double ru;
            double kh;
            double kv;
            QString analysis;
        };
        // One row per case, in the order of threeCases(), because the loop uses the same index for
        // both.
        const Expect expected[] = {
            {tarvelo::PorePressureMode::Dry, 0, 0, 0.0, 0.0, 0.0, QStringLiteral("Dry")},
            {tarvelo::PorePressureMode::WaterTable, 2, 1, 0.0, 0.0, 0.0, QStringLiteral("Flood")},
            {tarvelo::PorePressureMode::Ru, 0, 0, 0.25, 0.15, -0.05, QStringLiteral("Quake")}};
        // Case 0 is open at first, so counting down loads case 2, then 1, then 0. Case 0 is thus
        // checked after a real switch back to it, which would show values left over from the
        // others.
        for (int i = 2; i >= 0; --i) {
            if (i != document.openCaseIndex())
                document.applyCaseState(i);
            const tarvelo::ProjectState &s = document.state();
            const Expect &e = expected[i];
            QCOMPARE(s.water.mode, e.mode);
            QCOMPARE(s.water.waterTablePoints.size(), e.waterPoints);
            QCOMPARE(s.liveLoads.size(), e.loads);
            QCOMPARE(s.water.ru, e.ru);
            QCOMPARE(s.seismic.kh, e.kh);
            QCOMPARE(s.seismic.kv, e.kv);
            QCOMPARE(s.importSource.analysis, e.analysis);
            // Every case carries the described soils and the new names.
            QCOMPARE(s.materials.size(), size_t(2));
            QCOMPARE(s.materials[0].name, QStringLiteral("Clay"));
            QCOMPARE(s.materials[0].unitWeight, 18.5);
            QCOMPARE(s.materials[0].c, 12.0);
            QCOMPARE(s.materials[0].phi, 24.0);
            // The described values must reach the region as well as its material, as both keep
            // their own copy of the soil figures.
            QCOMPARE(s.regions[0].unit_weight, 18.5);
            QCOMPARE(s.regions[0].phi_deg, 24.0);
            QCOMPARE(s.materials[1].name, QStringLiteral("Rock fill"));
            // Renaming touches the name only: Fill had no described values, so its weight stays at
            // 17.
            QCOMPARE(s.materials[1].unitWeight, 17.0);
            QCOMPARE(s.regions[1].unit_weight, 17.0);
            // This description has no sourceFile, so its title stands in as the file. The second
            // test sets one and expects that instead.
            QCOMPARE(s.importSource.file, QStringLiteral("River bank at km 4"));
            // The origin comes first, then one line per assumption in the order of the
            // description.
            QCOMPARE(s.importSource.notes,
                     QStringList({QStringLiteral("From a model description (.tmd.json): River bank at km 4"),
                                  QStringLiteral("Assumption A1 (made by the AI): The river is at 4.5 m."),
                                  QStringLiteral("Assumption R1 (made by the AI): Fill is loose.")}));
        }
    }

    void everySoilDescribedAndTheSourceFileNamed() {
        ProjectDocument document;
        fillSection(document);
        tarvelo::TmdDescription d = description();
        // With Fill described too, no placeholder is left, and the note changes from the warning
        // to the plain confirmation.
        d.materials.push_back({"Fill", 20.0, 0.0, 32.0});
        d.sourceFile = "bank.tmd.json";
        // A null renaming is allowed and leaves the material names alone, so the second one is
        // still Fill.
        const QString note = tarvelo::applyTmdCasesToDocument(document, d, threeCases(), nullptr);
        QCOMPARE(note, QStringLiteral("with the soil properties as described."));
        QCOMPARE(document.state().materials[1].name, QStringLiteral("Fill"));
        QCOMPARE(document.state().materials[1].phi, 32.0);
        QCOMPARE(document.state().importSource.file, QStringLiteral("bank.tmd.json"));
    }

private:
    PrivateSettings settings_;
};

QTEST_MAIN(TstTmdCasesApply)
#include "tst_tmdcasesapply.moc"
